#!/usr/bin/env bash
# What a build costs: configures a clean tree in its own folder, builds it with
# the given number of jobs (default 2) and prints the wall time, then a table
# from Ninja's log: seconds of work per kind of step and the costliest targets.
#
#   scripts/build-cost.sh [jobs] [source-dir]
#
# source-dir defaults to this checkout; another checkout can be measured the
# same way (its scripts/setup.sh runs first). The build goes to
# <source-dir>/build-cost (or $KV_COST_BUILD_DIR). For a cold figure run it
# with CCACHE_DISABLE=1 or a fresh CCACHE_DIR.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${1:-2}"
src="$(cd "${2:-$here}" && pwd)"
build="${KV_COST_BUILD_DIR:-$src/build-cost}"
case "$jobs" in ''|*[!0-9]*) echo "usage: $0 [jobs] [source-dir]" >&2; exit 2 ;; esac

bash "$src/scripts/setup.sh"
rm -rf "$build"
mkdir -p "$build"
log="$build/build-cost.log"

echo "build-cost: $src -> $build, $jobs jobs, ccache $([ -n "${CCACHE_DISABLE:-}" ] && echo off || echo "${CCACHE_DIR:-default dir}")"
cmake -G Ninja -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKV_BUILD_TESTS=ON >"$log" 2>&1 \
  || { tail -40 "$log"; exit 1; }
TIMEFORMAT='%R %U %S'
times_file="$build/build-cost.times"
{ time cmake --build "$build" -j "$jobs" >>"$log" 2>&1; } 2>"$times_file" \
  || { grep -E 'error|FAILED' -A3 "$log" | head -60; echo "build failed; full log: $log"; exit 1; }
read -r wall user sys <"$times_file"
disk="$(du -sm "$build" | cut -f1)"

python3 - "$build/.ninja_log" "$wall" "$user" "$sys" "$jobs" "$disk" <<'EOF'
import re, sys
from collections import defaultdict

log, wall, user, sys_t, jobs = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
disk_mb = int(sys.argv[6])

# One edge of the build may write several outputs; Ninja logs each with the
# same times and command hash, so an edge is counted once.
edges = {}
with open(log) as f:
    for line in f:
        if line.startswith('#'):
            continue
        parts = line.rstrip('\n').split('\t')
        if len(parts) != 5:
            continue
        start, end, _, out, cmdhash = parts
        key = (start, end, cmdhash)
        edges.setdefault(key, []).append(out)

def kind(outs):
    o = outs[0]
    if any(x.endswith(('.gch', '.pch')) for x in outs):
        return 'precompiled header'
    if '_autogen' in o and not o.endswith('.o') or any(re.search(r'(^|/)qrc_[^/]*\.cpp$', x) for x in outs):
        return 'moc/uic/rcc/autogen'
    if o.endswith('.o'):
        if re.search(r'(mocs_compilation|/qrc_[^/]*|/moc_[^/]*)\.cpp\.o$', o):
            return 'compile moc/rcc output'
        return 'compile'
    if o.endswith('.a'):
        return 'archive (static library)'
    if o.endswith('.so') or '.so.' in o or '/bin/' in o or re.search(r'(^|/)[^./]+$', o):
        return 'link'
    return 'other (generators, copies)'

def target(outs):
    o = outs[0]
    m = re.search(r'CMakeFiles/([^/]+)\.dir/', o)
    if m:
        return m.group(1)
    m = re.search(r'([^/]+)_autogen', o)
    if m:
        return m.group(1)
    base = o.rsplit('/', 1)[-1]
    base = re.sub(r'\.(a|so)(\..*)?$', '', base)
    if base.startswith('lib') and (o.endswith('.a') or '.so' in o):
        base = base[3:]
    return base

per_kind = defaultdict(lambda: [0.0, 0])
per_target = defaultdict(lambda: [0.0, 0])
total = 0.0
for (start, end, _), outs in edges.items():
    secs = (int(end) - int(start)) / 1000.0
    k = kind(outs)
    per_kind[k][0] += secs
    per_kind[k][1] += 1
    t = target(outs)
    per_target[t][0] += secs
    per_target[t][1] += 1
    total += secs

print()
print(f"wall time {wall:.0f} s with {jobs} jobs; CPU user {user:.0f} s, system {sys_t:.0f} s")
print(f"build folder {disk_mb / 1024:.1f} GB")
print()
print(f"{'kind of step':<28} {'steps':>6} {'seconds':>9} {'share':>6}")
for k, (secs, n) in sorted(per_kind.items(), key=lambda kv: -kv[1][0]):
    print(f"{k:<28} {n:>6} {secs:>9.0f} {100 * secs / total if total else 0:>5.0f}%")
print(f"{'all steps':<28} {len(edges):>6} {total:>9.0f}")
print()
print("ten longest steps")
longest = sorted(((int(end) - int(start)) / 1000.0, outs[0]) for (start, end, _), outs in edges.items())[-10:]
for secs, out in reversed(longest):
    print(f"{secs:>7.0f} s  {out}")
print()
print("ten costliest targets (all their steps)")
print(f"{'target':<40} {'steps':>6} {'seconds':>9}")
for t, (secs, n) in sorted(per_target.items(), key=lambda kv: -kv[1][0])[:10]:
    print(f"{t:<40} {n:>6} {secs:>9.0f}")
EOF
