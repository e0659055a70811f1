#!/usr/bin/env bash
# Live video in two commands (clone, then this): installs what is missing,
# builds the client as scripts/run.sh does, starts the device simulator on
# 127.0.0.1, seeds a throw-away installation under build/demo/ with the
# simulated recorder and a full-screen live view of its four channels, and
# runs the client against it. With a display the client window opens there
# (close it to end the demo); without one it runs under Xvfb for
# KV_DEMO_SECONDS (15), a screenshot is saved as build/demo/screenshot.png,
# the client is closed and the connection drops of the run are counted. A
# second simulated recorder, reached over HTTP, brings AI abilities. Only
# the simulators and the client this script started are ended.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KV_BUILD_DIR:-$here/build}"
demo="$build/demo"
wait_s="${KV_DEMO_SECONDS:-15}"

bash "$here/scripts/setup.sh"
cmake -G Ninja -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug >/dev/null
bash "$here/scripts/build-log.sh" "$build.build.log" \
  cmake --build "$build" --target client kv_runtime_files devsim_server seed_install -j "$(nproc)" || exit 1

program="$(cmake -L -N "$build" 2>/dev/null | sed -n 's/^KV_PROGRAM_NAME:STRING=//p')"
program="${program:-Lumivest}"

# A fresh installation: the client and its data files, nothing of an earlier run.
rm -rf "$demo"
mkdir -p "$demo/app" "$demo/home"
cp -a "$build/bin/." "$demo/app/"

sim_pid=""
ai_pid=""
client_pid=""
cleanup() {
  if [ -n "$client_pid" ] && kill -0 "$client_pid" 2>/dev/null; then kill "$client_pid" 2>/dev/null || true; fi
  if [ -n "$ai_pid" ] && kill -0 "$ai_pid" 2>/dev/null; then kill "$ai_pid" 2>/dev/null || true; fi
  if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
# Waits until the simulator started as `pid` printed its line to <base>.out;
# one that ended shows <base>.err and ends the demo.
ready() {
  for _ in $(seq 1 100); do
    [ -s "$1.out" ] && return 0
    kill -0 "$2" 2>/dev/null || { cat "$1.err" >&2; exit 1; }
    sleep 0.1
  done
}

# Recordings of the last week up to now, so that today and yesterday play.
"$build/tests/bin/devsim_server" --channels 4 --recent-days 7 >"$demo/devsim.out" 2>"$demo/devsim.err" &
sim_pid=$!
ready "$demo/devsim" "$sim_pid"
read -r _ _ port _ user _ password _ <"$demo/devsim.out"
echo "demo: simulated recorder on 127.0.0.1:$port (user $user, password $password)"

# A second recorder, reached over its HTTP interface, with AI abilities:
# the AI Setup and AI Alarm Configuration windows list it, and its remote
# configuration shows the recorder's own web pages.
python3 "$here/tests/devsim/http_peers.py" device --ai --web-ui >"$demo/ai_recorder.out" 2>"$demo/ai_recorder.err" &
ai_pid=$!
ready "$demo/ai_recorder" "$ai_pid"
read -r ai_port <"$demo/ai_recorder.out"
# The user and password the HTTP simulator takes unless told others.
ai_user=admin
ai_password=pw
echo "demo: simulated AI recorder (HTTP) on 127.0.0.1:$ai_port (user $ai_user, password $ai_password)"

"$build/tests/bin/seed_install" --app "$demo/app" --port "$port" --user "$user" --password "$password" \
  --channels 4 --full-screen --http-recorder "$ai_port" --http-password "$ai_password" --program "$program" >"$demo/seed.out" 2>"$demo/seed.err" ||
  { cat "$demo/seed.err" >&2; exit 1; }
echo "demo: $(cat "$demo/seed.out")"

run_client() {
  (cd "$demo/app" && HOME="$demo/home" TMPDIR="$demo" exec "./$program") >"$demo/client.log" 2>&1
}

if [ -n "${DISPLAY:-}" ]; then
  echo "demo: starting the client; close its window (Esc leaves full screen) to end the demo"
  run_client
  exit 0
fi

echo "demo: no display found; running the client under Xvfb for ${wait_s}s and taking a screenshot"
export demo program wait_s
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  cd "$demo/app"
  HOME="$demo/home" TMPDIR="$demo" "./$program" >"$demo/client.log" 2>&1 &
  pid=$!
  sleep "$wait_s"
  ffmpeg -hide_banner -loglevel error -y -f x11grab -video_size 1280x1024 -i "$DISPLAY" -frames:v 1 "$demo/screenshot.png"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
'
echo "demo: screenshot in $demo/screenshot.png (client log: $demo/client.log)"
# A long run (KV_DEMO_SECONDS=3600) shows whether the recorder stayed connected.
drops="$(grep -c '] conn close' "$demo/client.log" || true)"
echo "demo: the recorder's connection dropped ${drops:-0} times in ${wait_s}s"
