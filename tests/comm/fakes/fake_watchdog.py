#!/usr/bin/python3
"""Stand-in for the watchdog "Corvix_Watchdog": appends its arguments and pid
to $KV_FAKE_WATCHDOG_DIR/watchdog_starts.jsonl and then waits (at most 60 s)
until the test ends it."""
import json
import os
import sys
import time

with open(os.path.join(os.environ.get('KV_FAKE_WATCHDOG_DIR', '.'), 'watchdog_starts.jsonl'), 'a') as f:
    f.write(json.dumps({'pid': os.getpid(), 'argv': sys.argv[1:]}) + '\n')
time.sleep(60)
