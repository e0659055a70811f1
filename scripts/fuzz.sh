#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/ and runs each one for the given
# minutes (default 5) from its seed corpus, a few at a time, with a time-out
# of 10 s per input and a memory limit. Prints one line per target (runs,
# coverage, findings) and exits non-zero when any target crashed, leaked,
# timed out or ran out of memory; the input that did it is kept under
# build-fuzz/fuzz-findings/<target>/, the log under build-fuzz/fuzz-logs/.
#
#   scripts/fuzz.sh [minutes] [target ...]
#
# Environment: KV_FUZZ_JOBS (targets at once, default half the cores),
# KV_FUZZ_RSS_MB (memory limit of a target in MB, default 2048),
# KV_FUZZ_BUILD_JOBS (compile jobs, default half the cores).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build-fuzz"
minutes="${1:-5}"
[ "$#" -gt 0 ] && shift
case "$minutes" in
  ''|*[!0-9]*) echo "usage: scripts/fuzz.sh [minutes] [target ...]" >&2; exit 2 ;;
esac
half=$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))
jobs="${KV_FUZZ_JOBS:-$half}"
rss="${KV_FUZZ_RSS_MB:-2048}"

bash "$here/scripts/setup.sh"

echo "fuzz: building the targets into $build"
CC=clang CXX=clang++ cmake -G Ninja -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKV_FUZZ=ON -DKV_SANITIZE=ON >"$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
if ! cmake --build "$build" --target kv_fuzzers -j "${KV_FUZZ_BUILD_JOBS:-$half}" >"$build.build.log" 2>&1; then
  grep -E 'error|FAILED' -A3 "$build.build.log" | head -80
  echo "fuzz: build failed; full log: $build.build.log"
  exit 1
fi

# name, program, seed corpus and dictionary (if any): one line per target,
# written by tests/fuzz/CMakeLists.txt.
declare -A program seeds dict
names=()
while read -r name exe corpus words; do
  [ -n "$name" ] || continue
  if [ "$#" -eq 0 ] || printf '%s\n' "$@" | grep -qx "$name"; then
    names+=("$name")
    program[$name]="$exe"
    seeds[$name]="$corpus"
    dict[$name]="${words:+-dict=$words}"
  fi
done <"$build/fuzz-targets.txt"
[ "${#names[@]}" -gt 0 ] || { echo "fuzz: no such target: $*" >&2; exit 2; }

logs="$build/fuzz-logs"
findings="$build/fuzz-findings"
work="$build/fuzz-corpus"
mkdir -p "$logs" "$findings" "$work"
# Allocation stacks come from the fast (frame pointer) unwinder: the slow one
# spent most of every run in the unwinder itself, on each allocation, and left
# many targets below 100 inputs a second. Qt's libraries have no frame
# pointers, so a leak inside Qt is known by its library there (see
# tests/fuzz/lsan.supp).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:fast_unwind_on_malloc=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/tests/fuzz/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen

seconds=$(( minutes * 60 ))
run_one() {
  local name="$1"
  rm -rf "${findings:?}/$name"
  mkdir -p "$findings/$name" "$work/$name"
  # New inputs go to the work corpus; the seeds in the tree stay as they are.
  # The outer time-out catches a run that libFuzzer itself cannot end.
  set +e
  timeout --signal=KILL $(( seconds + 300 )) "${program[$name]}" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb="$rss" -print_final_stats=1 -close_fd_mask=3 \
    ${dict[$name]} -artifact_prefix="$findings/$name/" "$work/$name" "${seeds[$name]}" >"$logs/$name.log" 2>&1
  echo "$?" >"$logs/$name.rc"
  set -e
}

echo "fuzz: ${#names[@]} targets, $minutes min each, $jobs at a time, -timeout=10 -rss_limit_mb=$rss"
for name in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  run_one "$name" &
done
wait

failed=0
printf '%-18s %12s %8s %8s  %s\n' target runs cov ft result
for name in "${names[@]}"; do
  log="$logs/$name.log"
  rc="$(cat "$logs/$name.rc" 2>/dev/null || echo 1)"
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)"
  last="$(grep -E '^#[0-9]+' "$log" | tail -1 || true)"
  [ -n "$runs" ] || runs="$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$last")"
  cov="$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")"
  ft="$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")"
  found="$(find "$findings/$name" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) | sort)"
  if [ -n "$found" ]; then
    result="$(for f in $found; do printf '%s ' "${f#"$here"/}"; done)"
    failed=1
  elif [ "$rc" != 0 ]; then
    result="exit $rc, see ${log#"$here"/}"
    failed=1
  else
    result="no finding"
  fi
  printf '%-18s %12s %8s %8s  %s\n' "$name" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$result"
done
exit "$failed"
