#!/usr/bin/python3
"""Loopback HTTPS identifier-exchange service for the device login tests.

GET /v1/exchange?uid=U answers {"id": ID} for every --map U=ID and 404
otherwise; --no-id answers 200 with {"other": 1}. The certificate is made at
start for 127.0.0.1 (self-signed, python3-cryptography) and written to
--cert-out as PEM, so that a test may or may not trust it. Requests are
logged as JSON lines {"path": ..., "uid": ...} to --log. Prints the port on
the first line, serves until killed.
"""
import argparse
import datetime
import ipaddress
import json
import os
import ssl
import tempfile
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID

ARGS = None
LOCK = threading.Lock()


def make_certificate(cert_path, key_path):
    key = ec.generate_private_key(ec.SECP256R1())
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "127.0.0.1")])
    now = datetime.datetime.utcnow()
    cert = (x509.CertificateBuilder().subject_name(name).issuer_name(name).public_key(key.public_key())
            .serial_number(x509.random_serial_number()).not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=2))
            .add_extension(x509.SubjectAlternativeName([x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]),
                           critical=False)
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
            .sign(key, hashes.SHA256()))
    with open(cert_path, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(key_path, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        uid = urllib.parse.parse_qs(url.query).get("uid", [None])[0]
        with LOCK, open(ARGS.log, "a") as f:
            f.write(json.dumps({"path": url.path, "uid": uid}) + "\n")
        mapping = dict(m.split("=", 1) for m in ARGS.map)
        if url.path != "/v1/exchange" or uid not in mapping:
            return self.reply(404, {"error": "unknown uid"})
        self.reply(200, {"other": 1} if ARGS.no_id else {"id": mapping[uid]})

    def reply(self, code, obj):
        body = json.dumps(obj).encode()
        self.send_response(code)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def main():
    global ARGS
    ap = argparse.ArgumentParser()
    ap.add_argument("--cert-out", required=True)
    ap.add_argument("--log", required=True)
    ap.add_argument("--map", action="append", default=[])
    ap.add_argument("--no-id", action="store_true")
    ARGS = ap.parse_args()
    key_path = os.path.join(tempfile.mkdtemp(), "key.pem")
    make_certificate(ARGS.cert_out, key_path)
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(ARGS.cert_out, key_path)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
