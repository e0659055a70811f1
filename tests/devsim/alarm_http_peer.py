#!/usr/bin/python3
"""HTTP(S) device for the alarm request tests.

The device of http_peers.py (Digest login, cookie and CSRF token, device
information, event check) plus the AI alarm long poll "/API/AI/processAlarm/Get".
Replies to the long poll come from --script, a JSON list of
{"status": int, "body": text, "close": bool}, one per request in order; after
the list the device answers {"data": {}} after a short wait (its own wait
ending without reports). Prints the port on the first line, serves until
killed; requests are logged as JSON lines to --log.
"""
import argparse
import json
import os
import ssl
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import http_peers  # noqa: E402

SCRIPT = []
SCRIPT_LOCK = threading.Lock()
POLL_PATH = "/API/AI/processAlarm/Get"


class AlarmHandler(http_peers.Handler):
    def role_device(self, method, body):
        if self.path != POLL_PATH:
            return super().role_device(method, body)
        with SCRIPT_LOCK:
            step = SCRIPT.pop(0) if SCRIPT else None
        if step is None:
            threading.Event().wait(0.05)
            return self.reply(200, json.dumps({"data": {}}))
        headers = {}
        if step.get("close"):
            headers["Connection"] = "close"
            self.close_connection = True
        return self.reply(int(step.get("status", 200)), step.get("body", ""), headers)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--script", required=True)
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--user", default="admin")
    ap.add_argument("--password", default="pw")
    ap.add_argument("--log")
    args = ap.parse_args()
    with open(args.script) as f:
        SCRIPT.extend(json.load(f))
    http_peers.ARGS = argparse.Namespace(role="device", cert=args.cert, key=args.key, user=args.user,
                                         password=args.password, target_port=0, refuse="", log=args.log,
                                         lan="127.0.0.1", wan="", cgi_new="", cgi_old="")
    srv = http_peers.Server(("127.0.0.1", 0), AlarmHandler)
    if args.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.cert, args.key)
        srv.socket = ctx.wrap_socket(srv.socket, server_side=True)
    print(srv.server_address[1], flush=True)
    srv.serve_forever()


if __name__ == "__main__":
    main()
