#!/usr/bin/env bash
# Builds a Release tree of the benchmarks into its own folder, runs every
# benchmark under bench/ in interleaved rounds (round 1 of every benchmark,
# then round 2, ...) and prints one table: benchmark, figure, the median
# ratio of the rounds, their spread (min-max), goal, and whether the median
# meets the goal.
#
#   scripts/bench.sh                      every benchmark
#   KV_BENCH_CPUS=2,3 scripts/bench.sh    pinned to those cores (taskset), for steadier figures
#   scripts/bench.sh bench_decode --only h264-1080p --rounds 3
#                                         one benchmark, with its own arguments
#   scripts/bench.sh alarm_storm mux      these two (alarm_storm is bench_alarm_storm)
# Environment: KV_BENCH_BUILD_DIR (default build-bench), KV_BENCH_JOBS (default 4),
# KV_BENCH_ROUNDS (rounds of every benchmark, default 5), KV_BENCH_LOCK (a file:
# each benchmark run holds flock on it, so that benchmarks of several people on
# one machine never run at the same time), KV_BENCH_LOG_DIR (default
# <build>/bench-logs: runs of several benchmarks at once on other cores, from
# one build, each keep their own logs and table), KV_BENCH_PEER_CPUS (the cores
# where the benchmarks' simulated HTTP devices run, by default every core the
# benchmark is not pinned to: name cores apart from all the runs side by side).
# Every benchmark prints its figures as lines
#   @result<TAB>benchmark<TAB>figure<TAB>ratio<TAB>goal<TAB>met
# with a goal "<= x", "< x", ">= x" or "> x" (words may follow) or "-" (a figure
# without goal) and met "yes", "NO" or "-"; it exits 0 when every goal was met,
# 3 when one was missed, anything else when it could not measure. The script
# judges the median ratio against the goal; a figure also misses when a round
# said NO although its ratio met the goal by more than its rounding (a check
# besides the ratio failed, such as pictures that differ). A benchmark that
# fails or prints no result line fails the table.
# Benchmarks whose work has a size (their source calls kvbench::workScale) run
# twice in each round, as they are and with --scale 16 (KV_BENCH_SCALE), and
# print work lines
#   @work<TAB>work<TAB>scale<TAB>items<TAB>seconds
# (benchmarks too heavy for a 16x run print both scales in one run). The
# table ends with one growth row per work: the median time per item at 16x
# over that at 1x, goal <= 1.5 (KV_BENCH_GROWTH_GOAL): a cost that grows
# faster than the work, such as a search of a list per item, misses it.
# Full output of each run: <build>/bench-logs/<name>.<round>.log (the 16x run
# <name>.<round>.x16.log). Exit status 3 when a goal was missed, 1 when a
# benchmark failed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KV_BENCH_BUILD_DIR:-$here/build-bench}"
jobs="${KV_BENCH_JOBS:-4}"
rounds="${KV_BENCH_ROUNDS:-5}"
scale="${KV_BENCH_SCALE:-16}"
growth_goal="${KV_BENCH_GROWTH_GOAL:-1.5}"

bash "$here/scripts/setup.sh"

mapfile -t all < <(sed -n 's/^add_executable(\([A-Za-z0-9_]*\).*/\1/p' "$here"/bench/*/CMakeLists.txt | sort)
# Leading arguments that name benchmarks choose them ("alarm_storm" names
# bench_alarm_storm); the arguments after them go to each benchmark.
names=()
while [[ $# -gt 0 ]]; do
  name="$1"
  [[ $name == bench_* ]] || name="bench_$name"
  printf '%s\n' "${all[@]}" | grep -qx "$name" || break
  names+=("$name")
  shift
done
[[ ${#names[@]} -gt 0 ]] || names=("${all[@]}")

# The benchmarks that take --scale: those whose source asks for it.
scaled=()
for dir in "$here"/bench/*/; do
  if grep -qs 'workScale(argc' "$dir"*.cpp; then
    scaled+=($(sed -n 's/^add_executable(\([A-Za-z0-9_]*\).*/\1/p' "$dir"CMakeLists.txt))
  fi
done
is_scaled() { printf '%s\n' "${scaled[@]}" | grep -qx "$1"; }

mkdir -p "$build"
cmake -G Ninja -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_BENCH=ON -DKV_BUILD_TESTS=ON \
  >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
if ! cmake --build "$build" -j "$jobs" --target "${names[@]}" >"$build/build.log" 2>&1; then
  grep -E 'error|FAILED' -A3 "$build/build.log" | head -60
  echo "build failed; full log: $build/build.log"
  exit 1
fi
# A benchmark the loader would refuse fails here, by name, not as a round without results.
python3 "$here/scripts/check-loads.py" "$build/bin" || exit 1

run=()
if [[ -n "${KV_BENCH_LOCK:-}" ]]; then
  run+=(flock "$KV_BENCH_LOCK")
fi
if [[ -n "${KV_BENCH_CPUS:-}" ]]; then
  run+=(taskset -c "$KV_BENCH_CPUS")
fi

logs="${KV_BENCH_LOG_DIR:-$build/bench-logs}"
mkdir -p "$logs"
results="$logs/results.tsv"
works="$logs/works.tsv"
: >"$results"
: >"$works"
failed=()
# One run of a benchmark: its result and work lines gathered, a failure noted.
run_one() {
  local name="$1" round="$2" log="$3"
  shift 3
  local rc=0
  "${run[@]}" "$build/bin/$name" "$@" >"$log" 2>&1 || rc=$?
  if [[ $rc -ne 0 && $rc -ne 3 ]]; then
    echo "$name failed in round $round (exit $rc); log: $log" >&2
    tail -5 "$log" >&2
    failed+=("$name")
  elif ! grep -q '^@result' "$log"; then
    echo "$name printed no result line in round $round; log: $log" >&2
    failed+=("$name")
  fi
  grep '^@result' "$log" | cut -f2- | sed "s/^/$round\t/" >>"$results" || true
  grep '^@work' "$log" | cut -f2- | sed "s/^/$round\t/" >>"$works" || true
}
for ((round = 1; round <= rounds; ++round)); do
  for name in "${names[@]}"; do
    echo "round $round/$rounds: $name ..." >&2
    run_one "$name" "$round" "$logs/$name.$round.log" "$@"
    if is_scaled "$name"; then
      echo "round $round/$rounds: $name at ${scale}x ..." >&2
      run_one "$name" "$round" "$logs/$name.$round.x$scale.log" "$@" --scale "$scale"
    fi
  done
done

echo
status=0
python3 - "$results" "$works" "$scale" "$growth_goal" <<'EOF' || status=$?
# Median of the rounds per figure, judged against its goal.
import re, sys

rows = {}  # benchmark -> list of (round, figure, ratio text, goal, met)
order = []
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    cells = line.rstrip("\n").split("\t")
    if len(cells) < 6:
        continue
    rnd, bench, figure, ratio, goal, met = cells[:6]
    if bench not in rows:
        rows[bench] = []
        order.append(bench)
    rows[bench].append((figure, ratio, goal, met))


def meets(value, goal):
    m = re.match(r"\s*(<=|>=|<|>)\s*(-?[0-9.]+)", goal)
    if not m:
        return None
    op, bound = m.group(1), float(m.group(2))
    return {"<=": value <= bound, "<": value < bound, ">=": value >= bound, ">": value > bound}[op]


def meets_beyond_rounding(text, goal):
    digits = len(text.split(".")[1]) if "." in text else 0
    half = 0.5 * 10 ** -digits
    value = float(text)
    return bool(meets(value - half, goal)) and bool(meets(value + half, goal))


table = [("benchmark", "figure (median round)", "ratio", "spread", "goal", "met", "rounds")]
missed = False
for bench in order:
    runs = rows[bench]
    values = []
    for figure, ratio, goal, met in runs:
        try:
            values.append((float(ratio), figure))
        except ValueError:
            pass
    goal = runs[-1][2]
    if not values:
        table.append((bench, runs[-1][0], runs[-1][1], "-", goal, "-" if goal == "-" else "NO", str(len(runs))))
        missed = missed or goal != "-"
        continue
    values.sort(key=lambda v: v[0])
    n = len(values)
    median, figure = values[n // 2] if n % 2 else values[n // 2 - 1]
    if n % 2 == 0:
        median = (values[n // 2 - 1][0] + values[n // 2][0]) / 2
    spread = "%.2f-%.2f" % (values[0][0], values[-1][0])
    if goal == "-":
        verdict = "-"
    else:
        judged = meets(median, goal)
        # A round that said NO although its ratio met the goal failed another check.
        # The ratio is printed rounded: a round whose exact ratio missed can read as meeting the goal, so
        # only a ratio that meets it by more than the rounding counts as such a failure.
        other = any(m == "NO" and meets_beyond_rounding(r, g) for _, r, g, m in runs if re.match(r"-?[0-9.]+$", r))
        if judged is None:
            judged = all(m == "yes" for *_, m in runs)
        verdict = "yes" if judged and not other else "NO"
        missed = missed or verdict == "NO"
    table.append((bench, figure, "%.2f" % median, spread, goal, verdict, str(len(runs))))

# Growth: per work, the median time per item at each scale over the rounds;
# the row judges the one at the large scale over the one at 1x.
big, growth_goal = int(sys.argv[3]), "<= " + sys.argv[4]
per_item = {}  # work -> scale -> [seconds per item]
work_order = []
for line in open(sys.argv[2], encoding="utf-8", errors="replace"):
    cells = line.rstrip("\n").split("\t")
    if len(cells) < 5:
        continue
    _, work, sc, items, secs = cells[:5]
    try:
        sc, items, secs = int(sc), float(items), float(secs)
    except ValueError:
        continue
    if items <= 0:
        continue
    if work not in per_item:
        per_item[work] = {}
        work_order.append(work)
    per_item[work].setdefault(sc, []).append(secs / items)


def median_of(values):
    values = sorted(values)
    n = len(values)
    return values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2


def per_item_text(seconds):
    return "%.3g us" % (seconds * 1e6) if seconds < 1e-3 else "%.3g ms" % (seconds * 1e3)


for work in work_order:
    scales = per_item[work]
    name = "%s growth %dx over 1x" % (work, big)
    if 1 not in scales or big not in scales or median_of(scales[1]) <= 0:
        table.append((name, "no run at 1x and %dx" % big, "-", "-", growth_goal, "NO", "0"))
        missed = True
        continue
    ratios = sorted(b / a for a, b in zip(scales[1], scales[big]) if a > 0)
    one, large = median_of(scales[1]), median_of(scales[big])
    value = large / one
    verdict = "yes" if meets(value, growth_goal) else "NO"
    missed = missed or verdict == "NO"
    spread = "%.2f-%.2f" % (ratios[0], ratios[-1]) if ratios else "-"
    table.append((name, "%s per item at 1x, %s at %dx" % (per_item_text(one), per_item_text(large), big),
                  "%.2f" % value, spread, growth_goal, verdict, str(min(len(scales[1]), len(scales[big])))))

widths = [max(len(r[i]) for r in table) for i in range(len(table[0]))]
for r in table:
    print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())
sys.exit(3 if missed else 0)
EOF
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "failed: $(printf '%s\n' "${failed[@]}" | sort -u | tr '\n' ' ')" >&2
  exit 1
fi
exit $status
