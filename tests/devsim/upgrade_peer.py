#!/usr/bin/python3
"""Loopback device for the firmware upgrade tests, over HTTP or HTTPS.

/API/Maintenance/TransKey/Get      gives out the salts of --salt-keys
                                   ("Key_lists", possibly empty).
/API/Maintenance/SystemUpgrade/Token
                                   checks the second proof: the PBKDF2-HMAC-
                                   SHA256 digest of --password under the first
                                   salt ("base_secondary_authentication"), or
                                   the password itself ("secondary_
                                   authentication", refused with --password-enc),
                                   and the upgrade head against nothing but its
                                   length (1024 integers 0..255, as many as the
                                   file has when "file_size" is smaller);
                                   issues a new token.
/API/Maintenance/SystemUpgrade/Upgrade
                                   needs the token of the last token reply in
                                   X-Upgrade-Token; reads the body by its
                                   Content-Length and keeps the bytes; their
                                   SHA-256 and size are logged, and whether
                                   they begin with the token request's head.
The /API/switch/Maintenance/SystemUpgrade/... paths act the same.
/API/Maintenance/ParamManagement/Get, /FtpUpgrade/Upgrade, /FtpUpgrade/Progress
and /AutoUpgrade/Set give small fixed answers.

--error STEP=CODE[:STATUS]   answers the step (transkey, token or upload) with
                             {"error_code": CODE} and STATUS (400 unless given).
--fault                      slow (no answer to JSON requests for --slow-ms),
                             html500 (token: status 500 and an HTML page),
                             json500 (token: status 500 and a JSON object
                             without "error_code"), json500-upload (the same
                             answer to the upload),
                             no-token (token reply without "upgrade_token"),
                             close-after-upload (closes without an answer once
                             the file is in), split (head and body of each
                             answer in separate writes).
--gzip                       reads request bodies sent with "Content-Encoding:
                             gzip" through gzip and answers in gzip (with
                             "Content-Encoding: gzip") when the request accepts
                             it; each log line says what was done ("gzip_in",
                             "gzip_out").
--fault gzip-cut|gzip-bad    with --gzip: answers with the gzip stream cut in
                             half, or with a damaged check sum.
--self-signed                HTTPS with a certificate made at start (openssl),
                             TLS 1.2 or later only.
--cert FILE --key FILE       with --self-signed: the certificate (PEM) and key
                             to present instead of a new one.

Prints the chosen port on the first line of standard output, then serves until
killed. Every request is logged as one JSON line to --log when given (bodies
of uploads as their size and SHA-256; the proof as received).
"""
import argparse
import base64
import gzip
import hashlib
import http.server
import json
import os
import secrets
import socketserver
import ssl
import subprocess
import tempfile
import threading
import time

ARGS = None
LOG_LOCK = threading.Lock()
TOKEN = [""]
HEAD = [[]]  # the upgrade head of the last token request
TLS_CONTEXT = [None]
HEAD_BYTES = 1024


def log(entry):
    if not ARGS.log:
        return
    with LOG_LOCK:
        with open(ARGS.log, "a") as f:
            f.write(json.dumps(entry) + "\n")


def step_error(step):
    for item in ARGS.error:
        name, _, rest = item.partition("=")
        if name == step:
            code, _, status = rest.partition(":")
            return code, int(status or 400)
    return None


def salt_digest(key):
    salt = base64.b64decode(key["key"])
    raw = hashlib.pbkdf2_hmac("sha256", ARGS.password.encode(), salt, int(key["iter"]), 32)
    return base64.b64encode(raw).decode()


def damaged(gz):
    if "gzip-cut" in ARGS.fault:
        return gz[:len(gz) // 2]
    if "gzip-bad" in ARGS.fault:
        # The CRC-32 of the trailer no longer matches the data.
        return gz[:-8] + bytes([gz[-8] ^ 0xff]) + gz[-7:]
    return gz


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    gzip_out = False

    def log_message(self, *a):
        pass

    def reply(self, status, body, content_type="application/json"):
        data = body.encode() if isinstance(body, str) else body
        if self.gzip_out:
            data = damaged(gzip.compress(data))
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if self.gzip_out:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if "split" in ARGS.fault:
            # The head goes alone; the body follows in a later write.
            self.wfile.flush()
            time.sleep(0.05)
        self.wfile.write(data)
        self.wfile.flush()

    def json_reply(self, obj, status=200):
        self.reply(status, json.dumps(obj))

    def error_reply(self, step):
        found = step_error(step)
        if not found:
            return False
        code, status = found
        self.json_reply({"error_code": code}, status)
        return True

    def do_POST(self):
        n = int(self.headers.get("Content-Length") or 0)
        data = self.rfile.read(n) if n else b""
        path = self.path.split("?", 1)[0]
        entry = {"path": path, "cookie": self.headers.get("Cookie", ""),
                 "csrf": self.headers.get("X-csrftoken", ""), "upgrade_token": self.headers.get("X-Upgrade-Token")}
        gzip_in = ARGS.gzip and self.headers.get("Content-Encoding", "") == "gzip"
        self.gzip_out = ARGS.gzip and "gzip" in self.headers.get("Accept-Encoding", "")
        entry.update({"gzip_in": gzip_in, "gzip_out": self.gzip_out, "wire_size": len(data)})
        if gzip_in:
            try:
                data = gzip.decompress(data)
            except (OSError, EOFError):
                entry["bad_gzip"] = True
                log(entry)
                self.json_reply({"error_code": "bad_gzip"}, 400)
                return
        if path.endswith("/SystemUpgrade/Upgrade"):
            entry.update({"size": len(data), "sha256": hashlib.sha256(data).hexdigest(),
                          "head_matches": list(data[:len(HEAD[0])]) == HEAD[0]})
        else:
            entry["body"] = data.decode("utf-8", "replace")
        log(entry)
        if "slow" in ARGS.fault and not path.endswith("/SystemUpgrade/Upgrade"):
            time.sleep(ARGS.slow_ms / 1000.0)
        if path == "/API/Maintenance/TransKey/Get":
            if not self.error_reply("transkey"):
                self.json_reply({"result": "success", "data": {"Key_lists": json.loads(ARGS.salt_keys)}})
        elif path.endswith("/SystemUpgrade/Token"):
            self.token(data)
        elif path.endswith("/SystemUpgrade/Upgrade"):
            self.upload(data)
        elif path == "/API/Maintenance/ParamManagement/Get":
            self.json_reply({"result": "success", "data": {"file": base64.b64encode(b"params").decode()}})
        elif path in ("/API/Maintenance/FtpUpgrade/Upgrade", "/API/Maintenance/AutoUpgrade/Set"):
            self.json_reply({"result": "success"})
        elif path == "/API/Maintenance/FtpUpgrade/Progress":
            self.json_reply({"result": "success", "data": {"progress": 100}})
        else:
            self.json_reply({"error_code": "not_found"}, 404)

    def token(self, raw):
        if self.error_reply("token"):
            return
        if "html500" in ARGS.fault:
            self.reply(500, "<html><body>Internal Server Error</body></html>", "text/html")
            return
        if "json500" in ARGS.fault:
            self.json_reply({"result": "failed"}, 500)
            return
        data = json.loads(raw or b"{}").get("data", {})
        head = data.get("upgrade_head", [])
        size = data.get("file_size")
        want = min(HEAD_BYTES, size) if isinstance(size, int) and size >= 0 else HEAD_BYTES
        head_ok = len(head) == want and all(isinstance(b, int) and 0 <= b <= 255 for b in head)
        keys = json.loads(ARGS.salt_keys)
        salted = data.get("base_secondary_authentication")
        if salted is not None:
            proof_ok = bool(keys) and salted.get("seq") == keys[0]["seq"] and salted.get("cipher") == salt_digest(keys[0])
        else:
            proof_ok = not ARGS.password_enc and data.get("secondary_authentication") == ARGS.password
        if not proof_ok:
            self.json_reply({"error_code": "current_pwd_error"}, 401)
            return
        if not head_ok:
            self.json_reply({"error_code": "file_invalid"}, 400)
            return
        HEAD[0] = head
        TOKEN[0] = "" if "no-token" in ARGS.fault else secrets.token_hex(8)
        reply = {} if "no-token" in ARGS.fault else {"upgrade_token": TOKEN[0]}
        self.json_reply({"result": "success", "data": reply})

    def upload(self, data):
        if self.error_reply("upload"):
            return
        if "json500-upload" in ARGS.fault:
            self.json_reply({"result": "failed"}, 500)
            return
        if not TOKEN[0] or self.headers.get("X-Upgrade-Token") != TOKEN[0]:
            self.json_reply({"error_code": "token_invalid"}, 403)
            return
        if ARGS.save:
            with open(ARGS.save, "wb") as f:
                f.write(data)
        if "close-after-upload" in ARGS.fault:
            self.close_connection = True
            return
        self.json_reply({"result": "success"})
        # The device restarts with the new firmware.
        self.close_connection = True


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def get_request(self):
        sock, addr = super().get_request()
        if TLS_CONTEXT[0] is not None:
            sock = TLS_CONTEXT[0].wrap_socket(sock, server_side=True, do_handshake_on_connect=False)
        return sock, addr


def make_context():
    cert, key = ARGS.cert, ARGS.key
    if not (cert and key):
        folder = tempfile.mkdtemp(prefix="upgrade_peer_cert")
        cert = os.path.join(folder, "cert.pem")
        key = os.path.join(folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-days", "2", "-subj", "/CN=upgrade-device", "-keyout", key, "-out", cert],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.minimum_version = ssl.TLSVersion.TLSv1_2
    ctx.load_cert_chain(cert, key)
    return ctx


def main():
    global ARGS
    ap = argparse.ArgumentParser()
    ap.add_argument("--password", default="Upgrade#1")
    ap.add_argument("--password-enc", action="store_true", help="refuse the password in clear")
    ap.add_argument("--salt-keys", default="[]", help="JSON list of the salts TransKey/Get gives out")
    ap.add_argument("--error", action="append", default=[], help="STEP=CODE[:STATUS]")
    ap.add_argument("--fault", action="append", default=[],
                    choices=["slow", "html500", "json500", "json500-upload", "no-token", "close-after-upload", "split",
                             "gzip-cut", "gzip-bad"])
    ap.add_argument("--slow-ms", type=int, default=3000)
    ap.add_argument("--gzip", action="store_true", help="read gzip bodies and answer in gzip")
    ap.add_argument("--self-signed", action="store_true")
    ap.add_argument("--cert", default="", help="PEM certificate to present (with --key)")
    ap.add_argument("--key", default="", help="PEM key of --cert")
    ap.add_argument("--save", default="", help="file that receives the uploaded bytes")
    ap.add_argument("--log")
    ARGS = ap.parse_args()
    srv = Server(("127.0.0.1", 0), Handler)
    if ARGS.self_signed:
        TLS_CONTEXT[0] = make_context()
    print(srv.server_address[1], flush=True)
    srv.serve_forever()


if __name__ == "__main__":
    main()
