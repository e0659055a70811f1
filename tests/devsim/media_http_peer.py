#!/usr/bin/python3
"""Scripted HTTP/1.1 peer for the SDK's record search and HTTP client tests.

--script FILE: JSON object mapping a request path (with its query) to a
reply {"status": int, "body": str, "headers": {name: value}, "delay": s};
other paths get 404. Every request is appended to --log as one JSON line
(method, path, headers, body). --bind: the address to listen on (127.0.0.1;
"::1" for a device reached by an IPv6 address). Prints the chosen port on the
first line of standard output, then serves until killed.
"""
import argparse
import http.server
import json
import socket
import socketserver
import sys
import threading
import time

ARGS = None
SCRIPT = {}
LOCK = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        with LOCK:
            with open(ARGS.log, "a") as f:
                f.write(json.dumps({"method": self.command, "path": self.path,
                                    "headers": {k: v for k, v in self.headers.items()},
                                    "body": body}) + "\n")
        reply = SCRIPT.get(self.path, {"status": 404, "body": ""})
        if reply.get("delay"):
            time.sleep(reply["delay"])
        out = reply.get("body", "").encode("utf-8")
        self.send_response(reply.get("status", 200))
        for k, v in reply.get("headers", {}).items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(out)))
        self.end_headers()
        self.wfile.write(out)

    do_GET = handle_any
    do_POST = handle_any


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class Server6(Server):
    address_family = socket.AF_INET6


def main():
    global ARGS, SCRIPT
    p = argparse.ArgumentParser()
    p.add_argument("--script", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--bind", default="127.0.0.1")
    ARGS = p.parse_args()
    with open(ARGS.script) as f:
        SCRIPT = json.load(f)
    srv = (Server6 if ":" in ARGS.bind else Server)((ARGS.bind, 0), Handler)
    print(srv.server_address[1], flush=True)
    srv.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
