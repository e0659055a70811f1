#!/bin/sh
# Starts the client again once its previous process has ended.
# Usage: v.sh <process id> <application name> <application folder>
pid="$1"
name="$2"
dir="$3"
case "$pid" in ''|*[!0-9]*) exit 2 ;; esac
case "$name" in ''|*/*) exit 2 ;; esac
[ -x "$dir/$name" ] || exit 2
while kill -0 "$pid" 2>/dev/null; do
  sleep 1
done
cd "$dir" || exit 2
exec nohup "./$name" >/dev/null 2>&1 </dev/null
