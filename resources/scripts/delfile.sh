#!/bin/sh
# Removes a folder once the client process that asked for it has ended.
# Usage: delfile.sh <process id> <folder>
pid="$1"
folder="$2"
case "$pid" in ''|*[!0-9]*) exit 2 ;; esac
# Never remove the root, the home folder or a relative path.
case "$folder" in ''|/|.|..|"$HOME"|"$HOME"/) exit 2 ;; /*) ;; *) exit 2 ;; esac
while kill -0 "$pid" 2>/dev/null; do
  sleep 1
done
rm -rf -- "$folder"
