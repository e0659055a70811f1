#!/usr/bin/env bash
# Builds a Release tree of the benchmarks into its own folder and runs every
# benchmark under bench/, then prints one table: benchmark, figure, ratio, goal.
#
#   scripts/bench.sh                      every benchmark
#   KV_BENCH_CPUS=2,3 scripts/bench.sh    pinned to those cores (taskset), for steadier figures
#   scripts/bench.sh bench_decode --only h264-1080p --rounds 3
#                                         one benchmark, with its own arguments
#   scripts/bench.sh alarm_storm          the same as bench_alarm_storm
# Environment: KV_BENCH_BUILD_DIR (default build-bench), KV_BENCH_JOBS (default 4).
# Full output of each benchmark: <build>/bench-logs/<name>.log. Exit status 3
# when a goal was missed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KV_BENCH_BUILD_DIR:-$here/build-bench}"
jobs="${KV_BENCH_JOBS:-4}"

bash "$here/scripts/setup.sh"

mapfile -t all < <(sed -n 's/^add_executable(\([A-Za-z0-9_]*\).*/\1/p' "$here"/bench/*/CMakeLists.txt | sort)
if [[ $# -gt 0 ]]; then
  # "alarm_storm" names bench_alarm_storm.
  names=("$1")
  [[ ${names[0]} == bench_* ]] || names=("bench_${names[0]}")
  shift
else
  names=("${all[@]}")
fi

mkdir -p "$build"
cmake -G Ninja -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_BENCH=ON -DKV_BUILD_TESTS=ON \
  >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
if ! cmake --build "$build" -j "$jobs" --target "${names[@]}" >"$build/build.log" 2>&1; then
  grep -E 'error|FAILED' -A3 "$build/build.log" | head -60
  echo "build failed; full log: $build/build.log"
  exit 1
fi

pin=()
if [[ -n "${KV_BENCH_CPUS:-}" ]]; then
  pin=(taskset -c "$KV_BENCH_CPUS")
fi

logs="$build/bench-logs"
mkdir -p "$logs"
results="$logs/results.tsv"
: >"$results"
status=0
for name in "${names[@]}"; do
  echo "running $name ..." >&2
  rc=0
  "${pin[@]}" "$build/bin/$name" "$@" >"$logs/$name.log" 2>&1 || rc=$?
  grep -v '^@result' "$logs/$name.log" >&2 || true
  grep '^@result' "$logs/$name.log" | cut -f2- >>"$results" || true
  if [[ $rc -eq 3 ]]; then
    status=3
  elif [[ $rc -ne 0 ]]; then
    echo "$name failed (exit $rc); log: $logs/$name.log" >&2
    status=1
  fi
done

echo
{
  printf 'benchmark\tfigure\tratio\tgoal\tmet\n'
  cat "$results"
} | awk -F'\t' '
  { for (i = 1; i <= NF; ++i) { cell[NR, i] = $i; if (length($i) > w[i]) w[i] = length($i) } n = NR; if (NF > m) m = NF }
  END { for (r = 1; r <= n; ++r) { line = ""; for (i = 1; i <= m; ++i) line = line sprintf("%-" w[i] "s  ", cell[r, i]); sub(/ +$/, "", line); print line } }'
exit $status
