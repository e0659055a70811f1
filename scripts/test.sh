#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through ctest.
# Extra arguments go to ctest (for example: -L unit, -R settings).
# KV_BUILD_DIR: the build folder (default build/); KV_TEST_JOBS: how many test
# groups run at once (default: twice the cores, at most 16). Prints the build time and the test time.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KV_BUILD_DIR:-$here/build}"
jobs="$(nproc)"
# Most test time is spent waiting on peers, timers and the X server, not on
# the processor: twice as many groups as cores keep the cores busy.
test_jobs="${KV_TEST_JOBS:-$(( jobs * 2 < 16 ? jobs * 2 : 16 ))}"

bash "$here/scripts/setup.sh"

start=$(date +%s)
cmake -G Ninja -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKV_BUILD_TESTS=ON >"$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
# Progress on the terminal, the whole output in the log.
bash "$here/scripts/build-log.sh" "$build.build.log" cmake --build "$build" -j "$jobs" || exit 1
echo "build: $(( $(date +%s) - start )) s with $jobs jobs"

cd "$build"
# GUI tests need an X server for OpenGL and WebEngine: run the suite under Xvfb.
start=$(date +%s)
rc=0
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest -j "$test_jobs" --output-on-failure --timeout 600 "$@" || rc=$?
echo "tests: $(( $(date +%s) - start )) s with $test_jobs jobs"
exit "$rc"
