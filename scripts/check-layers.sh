#!/usr/bin/env bash
# Checks that the libraries link one way only: configures the tree (no build)
# in its own folder, asks CMake for the link graph (--graphviz) and each
# target's folder (file API), and fails, naming the libraries, on a link cycle
# or on a library that links one lying above it in the list of layers of docs/layers.md.
# Extra arguments go to the cmake configure (for example -DKV_BUILD_BENCH=OFF).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KV_LAYERS_BUILD_DIR:-$here/build-layers}"

bash "$here/scripts/setup.sh"

mkdir -p "$build/.cmake/api/v1/query" "$build/graph"
touch "$build/.cmake/api/v1/query/codemodel-v2"
# One graph file, without the per-target files CMake writes by default.
cat >"$build/CMakeGraphVizOptions.cmake" <<'EOF'
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
EOF
rm -f "$build/graph/links.dot"
if ! cmake -G Ninja -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKV_BUILD_TESTS=ON -DKV_BUILD_BENCH=ON \
     "$@" --graphviz="$build/graph/links.dot" >"$build/configure.log" 2>&1; then
  cat "$build/configure.log"
  echo "check-layers: the configure failed (log: $build/configure.log)"
  exit 1
fi

python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
exec "$python" "$here/scripts/check_layers.py" "$here" "$build" "$build/graph/links.dot"
