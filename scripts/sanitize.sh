#!/usr/bin/env bash
# Builds the tree with a sanitizer into its own folder and runs the whole
# suite (or the groups the ctest arguments choose) under it:
#
#   scripts/sanitize.sh asan|tsan [ctest args]
#
# asan: AddressSanitizer and UndefinedBehaviorSanitizer (-DKV_SANITIZE=ON)
# in build-asan/; tsan: ThreadSanitizer (-DKV_TSAN=ON) in build-tsan/.
# Prints the build time, the suite time and, for each group that failed, its
# first sanitizer report (or its first failure or its time-out); exits
# non-zero when the build or any group failed. The whole ctest output is kept
# in <folder>/sanitize-tests.log.
#
# Environment: KV_SANITIZE_BUILD_DIR (the build folder), KV_BUILD_JOBS
# (compile jobs, default the cores), KV_TEST_JOBS (groups at once, default the
# cores: sanitized groups keep their processor busy), KV_TEST_SLOWDOWN (the
# factor of the time-outs and deadlines, default 4 in these builds).
# Pin the whole run to some cores with taskset: the cores it counts are the
# ones it may use.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:-}"
case "$kind" in
  asan) option="-DKV_SANITIZE=ON" ;;
  tsan) option="-DKV_TSAN=ON" ;;
  *) echo "usage: scripts/sanitize.sh asan|tsan [ctest args]" >&2; exit 2 ;;
esac
shift
build="${KV_SANITIZE_BUILD_DIR:-$here/build-$kind}"
cores="$(nproc)"
build_jobs="${KV_BUILD_JOBS:-$cores}"
test_jobs="${KV_TEST_JOBS:-$cores}"
slowdown=()
[ -n "${KV_TEST_SLOWDOWN:-}" ] && slowdown=("-DKV_TEST_SLOWDOWN=$KV_TEST_SLOWDOWN")

bash "$here/scripts/setup.sh"

echo "sanitize: $kind build in $build, $build_jobs compile jobs, $test_jobs test jobs (load $(cut -d' ' -f1-3 /proc/loadavg))"
start=$(date +%s)
cmake -G Ninja -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKV_BUILD_TESTS=ON "$option" "${slowdown[@]}" \
  >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
bash "$here/scripts/build-log.sh" "$build.build.log" cmake --build "$build" -j "$build_jobs" || exit 1
echo "build: $(( $(date +%s) - start )) s with $build_jobs jobs (load $(cut -d' ' -f1-3 /proc/loadavg))"

cd "$build"
log="$build/sanitize-tests.log"
rm -f Testing/Temporary/LastTestsFailed*.log
start=$(date +%s)
rc=0
# GUI groups need an X server for OpenGL and WebEngine.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest -j "$test_jobs" --output-on-failure "$@" >"$log" 2>&1 || rc=$?
echo "tests: $(( $(date +%s) - start )) s with $test_jobs jobs (load $(cut -d' ' -f1-3 /proc/loadavg))"
grep -E '^[0-9]+% tests passed' "$log" || tail -5 "$log"

# Each failed group with the first report of its output: a sanitizer's
# report, else the first failed case, else ctest's verdict (a time-out).
# A clean run leaves no list of failed groups.
failed="$({ sed -nE 's/^[0-9]+:(.*)$/\1/p' Testing/Temporary/LastTestsFailed*.log 2>/dev/null || true; } | sort -u)"
if [ -n "$failed" ]; then
  echo "failed groups:"
  while read -r group; do
    [ -n "$group" ] || continue
    # The group's block of LastTest.log: from its command line to its end.
    out="$(awk -v g="$group" '
      /^[0-9]+\/[0-9]+ Testing: / { on = ($3 == g) }
      on { print }' Testing/Temporary/LastTest.log)"
    verdict="$(grep -E "^ *[0-9]+/[0-9]+ Test +#[0-9]+: $group " "$log" | tail -1 | sed -E 's/.*\*+//; s/^ +//')"
    echo "== $group: ${verdict:-failed}"
    report="$(awk '
      /^==[0-9]+==ERROR: |^WARNING: ThreadSanitizer|^SUMMARY: |: runtime error: / && !seen { seen = 1; n = 0 }
      seen && n < 40 { print; n++ }' <<<"$out")"
    if [ -z "$report" ]; then
      report="$(grep -m1 -B2 -A12 -E '^[^ ]*:[0-9]+: Failure|\[  FAILED  \]' <<<"$out" || true)"
    fi
    if [ -n "$report" ]; then
      sed 's/^/   /' <<<"$report"
    else
      tail -15 <<<"$out" | sed 's/^/   /'
    fi
  done <<<"$failed"
else
  echo "failed groups: none"
fi
exit "$rc"
