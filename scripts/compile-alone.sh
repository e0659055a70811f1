#!/usr/bin/env bash
# Compiles each C++ source a change touched on its own: no precompiled header,
# no unity batch, as the sanitizer builds compile it. A source that fails here
# builds today only because the precompiled header or a neighbour in its batch
# brought in what it uses.
#
#   scripts/compile-alone.sh [BASE]   (sources changed since BASE, default main,
#                                      and the uncommitted ones)
#
# KV_ALONE_BUILD_DIR: the build folder (default build-alone/); KV_BUILD_JOBS.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
base="${1:-main}"
build="${KV_ALONE_BUILD_DIR:-$here/build-alone}"
cd "$here"
mapfile -t sources < <({ git diff --name-only "$base" -- ; git ls-files --others --exclude-standard; } \
  | grep -E '\.(cpp|cc|cxx)$' | sort -u | while read -r f; do [ -f "$f" ] && echo "$f"; done)
if [ "${#sources[@]}" -eq 0 ]; then
  echo "compile-alone: no changed C++ source since $base"
  exit 0
fi
cmake -G Ninja -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKV_BUILD_TESTS=ON -DKV_BUILD_BENCH=ON \
  -DKV_UNITY=OFF -DKV_PCH=OFF >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
# `ninja FILE^` builds what FILE is compiled into: its object alone (and the
# generated headers it needs).
# Sources no target compiles (test fixtures that are read as data) are left out.
compiled="$(ninja -C "$build" -t compdb | grep -o '"file": "[^"]*"' | sed 's/"file": "//;s/"$//' | sed "s|^\.\./|$here/|" | sort -u)"
targets=()
for f in "${sources[@]}"; do
  grep -qxF "$here/$f" <<<"$compiled" && targets+=("$here/$f^")
done
echo "compile-alone: ${#targets[@]} compiled sources since $base"
ninja -C "$build" -k 0 -j "${KV_BUILD_JOBS:-$(nproc)}" "${targets[@]}"
