#!/usr/bin/python3
"""Loopback HTTP peer for the wrapper's HTTP client tests.

/token   200 with a JSON body, an "X-csrftoken" header and a Set-Cookie header
/plain   200 with a JSON body and no session headers
/empty   200 without body
/missing 404
/echo    200 with {"method": ..., "body": ...} of the request
/slow    200 after half a second

Prints the chosen port on the first line of standard output, then serves
until killed.
"""
import http.server
import json
import socketserver
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def reply(self, status, body=b"", headers=None):
        self.send_response(status)
        for k, v in (headers or {}).items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Content-Type", "application/json")
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self, method):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        if self.path == "/token":
            self.reply(200, b'{"result":"ok"}', {"X-csrftoken": "tok-7", "Set-Cookie": "session=abc"})
        elif self.path == "/plain":
            self.reply(200, b'{"result":"plain"}')
        elif self.path == "/empty":
            self.reply(200)
        elif self.path == "/slow":
            time.sleep(0.5)
            self.reply(200, b'{"result":"late"}')
        elif self.path == "/echo":
            self.reply(200, json.dumps({"method": method, "body": body}).encode())
        else:
            self.reply(404, b'{"error":"not found"}')

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    srv = Server(("127.0.0.1", 0), Handler)
    print(srv.server_address[1], flush=True)
    srv.serve_forever()


if __name__ == "__main__":
    main()
