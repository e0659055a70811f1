#!/usr/bin/env bash
# Runs the built suite (or the part the ctest arguments select) N times at
# once while stress-ng keeps twice as many CPU workers busy as there are cores,
# then lists every group that failed with the number of rounds it failed in.
#
#   scripts/stress-tests.sh N [ctest args]      e.g. scripts/stress-tests.sh 5 -R 'devices_'
#   taskset -c 0,1 scripts/stress-tests.sh 2    the same on two cores
#
# The build folder is KV_BUILD_DIR (default build/); it must be built already.
# KV_STRESS_JOBS sets the ctest jobs of each round (default: cores / N, at
# least 1). Exits 1 when any group failed in any round.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KV_BUILD_DIR:-$here/build}"

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 N [ctest args]" >&2
  exit 2
fi
rounds="$1"
shift
[ -f "$build/CTestTestfile.cmake" ] || { echo "stress: no test tree in $build (configure and build first)" >&2; exit 2; }
command -v stress-ng >/dev/null || { echo "stress: stress-ng is missing (bash scripts/setup.sh)" >&2; exit 2; }

# The cores this shell may run on (taskset narrows them).
cores="$(nproc)"
jobs="${KV_STRESS_JOBS:-$(( cores / rounds ))}"
[ "$jobs" -ge 1 ] || jobs=1
logs="$(mktemp -d "${TMPDIR:-/tmp}/kv-stress.XXXXXX")"

stress-ng --cpu "$(( cores * 2 ))" --cpu-method all --quiet >"$logs/stress-ng.log" 2>&1 &
load_pid=$!
round_pids=()
stop_all() {
  for p in "${round_pids[@]}"; do kill -- "$p" 2>/dev/null; done
  kill -- "$load_pid" 2>/dev/null
  wait "$load_pid" 2>/dev/null
}
trap 'stop_all; exit 130' INT TERM

echo "stress: $rounds rounds of ctest -j $jobs $* on $cores cores under $(( cores * 2 )) stress-ng CPU workers; logs in $logs"
# Each round gets an X server number of its own, picked here above the range
# `xvfb-run -a` searches: rounds started together with -a can pick the same
# free number, and the round whose server then fails to start runs its GUI
# groups on the other round's server, which refuses them ("Authorization
# required").
# Two stress runs at once (say one on two cores beside one on all) start from
# numbers of their own.
display=$(( 500 + ($$ % 400) * 8 ))
start=$(date +%s)
for r in $(seq 1 "$rounds"); do
  while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$(( display + 1 )); done
  # Each round gets a temporary folder of its own; the tests make theirs below it.
  mkdir -p "$logs/tmp$r"
  ( cd "$build" && TMPDIR="$logs/tmp$r" exec xvfb-run -n "$display" -s "-screen 0 1280x1024x24 -noreset" \
      ctest -j "$jobs" --output-on-failure --timeout 600 "$@" ) >"$logs/round$r.log" 2>&1 &
  round_pids+=("$!")
  display=$(( display + 1 ))
done
for p in "${round_pids[@]}"; do wait "$p"; done
round_pids=()
kill -- "$load_pid" 2>/dev/null
wait "$load_pid" 2>/dev/null
trap - INT TERM

# ctest's summary names each failed group as "<number> - <group> (<reason>)".
declare -A failed=()
ran=0
for r in $(seq 1 "$rounds"); do
  log="$logs/round$r.log"
  grep -q 'tests passed\|tests failed' "$log" && ran=$(( ran + 1 ))
  while read -r name; do
    [ -n "$name" ] && failed["$name"]=$(( ${failed["$name"]:-0} + 1 ))
  done < <(sed -n '/The following tests FAILED:/,$p' "$log" | sed -n 's/^[[:space:]]*[0-9][0-9]* - \([^ ]*\) (.*/\1/p')
  echo "round $r: $(grep -E 'tests passed|tests failed' "$log" | tail -1)"
done
echo "stress: $ran of $rounds rounds finished in $(( $(date +%s) - start )) s"
if [ "${#failed[@]}" -eq 0 ] && [ "$ran" -eq "$rounds" ]; then
  echo "stress: no group failed"
  exit 0
fi
for name in "${!failed[@]}"; do
  echo "FAILED ${failed[$name]}/$rounds  $name"
done | sort -k2,2nr
[ "$ran" -eq "$rounds" ] || echo "stress: $(( rounds - ran )) rounds ended without a summary (see $logs)"
exit 1
