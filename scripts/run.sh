#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it. Without a display
# it runs under Xvfb (a virtual X server) and says so.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KV_BUILD_DIR:-$here/build}"

bash "$here/scripts/setup.sh"
cmake -G Ninja -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug >/dev/null
bash "$here/scripts/build-log.sh" "$build.build.log" cmake --build "$build" --target client -j "$(nproc)" || exit 1

program="$(cmake -L -N "$build" 2>/dev/null | sed -n 's/^KV_PROGRAM_NAME:STRING=//p')"
exe="$build/bin/${program:-Lumivest}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting the client under Xvfb (nothing will be visible)"
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$exe" "$@"
fi
exec "$exe" "$@"
