#!/usr/bin/python3
"""Checks Authorization values the way a server does (RFC 7617, RFC 7616, RFC 2069).

Reads JSON lines {"authorization", "method", "user", "password", "nonce",
"opaque"} on stdin and prints "ok" or "bad" for each.
"""
import base64
import json
import sys

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from rtsp_script_server import check_digest  # noqa: E402

for line in sys.stdin:
    c = json.loads(line)
    a = c["authorization"]
    if a.startswith("Basic "):
        ok = a[6:] == base64.b64encode((c["user"] + ":" + c["password"]).encode()).decode()
    else:
        ok = check_digest(a, c["method"], c["user"], c["password"], c["nonce"], c.get("opaque"))
    print("ok" if ok else "bad", flush=True)
