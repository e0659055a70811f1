#!/usr/bin/python3
"""Stand-in for the cloud object store and its OAuth 2.0 token endpoint.

  fake_cloud_store.py --port N --out DIR --public-key PEM --bucket B [--no-token]

POST /token       form grant_type + assertion; the JWT is checked with PyJWT
                  (RS256, audience = this endpoint's URL). Valid: 200
                  {"access_token": "tok-<n>", ...}; invalid or --no-token: 400.
POST /upload/storage/v1/b/<bucket>/o?uploadType=media&name=<object>
GET  /download/storage/v1/b/<bucket>/o/<object>?alt=media
                  need "Authorization: Bearer tok-<n>"; objects live in memory.
Every request appends {"method", "raw_path", "authorization", "jwt", "body_size"}
to DIR/requests.jsonl. Prints READY once listening; stops when stdin closes.
"""
import argparse
import http.server
import json
import os
import socketserver
import sys
import threading
import urllib.parse

import jwt

args = None
OBJECTS = {}
TOKENS = set()
LOCK = threading.Lock()


def record(entry):
    with LOCK:
        with open(os.path.join(args.out, 'requests.jsonl'), 'a') as f:
            f.write(json.dumps(entry) + '\n')


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *a):
        pass

    def send(self, status, body, content_type='application/json'):
        if isinstance(body, dict):
            body = json.dumps(body).encode()
        self.send_response(status)
        self.send_header('Content-Type', content_type)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def authorised(self):
        auth = self.headers.get('Authorization', '')
        return auth.startswith('Bearer ') and auth[7:] in TOKENS

    def handle_any(self, method):
        length = int(self.headers.get('Content-Length') or 0)
        body = self.rfile.read(length) if length else b''
        url = urllib.parse.urlsplit(self.path)
        entry = {'method': method, 'raw_path': self.path, 'authorization': self.headers.get('Authorization'),
                 'content_type': self.headers.get('Content-Type'), 'body_size': len(body)}
        prefix_up = '/upload/storage/v1/b/%s/o' % args.bucket
        prefix_down = '/download/storage/v1/b/%s/o/' % args.bucket
        if method == 'POST' and url.path == '/token':
            form = urllib.parse.parse_qs(body.decode('latin-1'))
            entry['grant_type'] = form.get('grant_type', [''])[0]
            try:
                audience = 'http://127.0.0.1:%d/token' % args.port
                claims = jwt.decode(form.get('assertion', [''])[0], args.key, algorithms=['RS256'],
                                    audience=audience)
                entry['jwt'] = claims
            except Exception as e:  # noqa: BLE001 - any failure is a refused grant
                entry['jwt_error'] = str(e)
                claims = None
            record(entry)
            if claims is None or args.no_token or \
                    entry['grant_type'] != 'urn:ietf:params:oauth:grant-type:jwt-bearer':
                self.send(400, {'error': 'invalid_grant'})
                return
            with LOCK:
                token = 'tok-%d' % (len(TOKENS) + 1)
                TOKENS.add(token)
            self.send(200, {'access_token': token, 'expires_in': 3600, 'token_type': 'Bearer'})
            return
        record(entry)
        if method == 'POST' and url.path == prefix_up:
            if not self.authorised():
                self.send(401, {'error': 'unauthorised'})
                return
            name = urllib.parse.parse_qs(url.query).get('name', [''])[0]
            OBJECTS[name] = body
            self.send(200, {'name': name, 'size': str(len(body))})
        elif method == 'GET' and url.path.startswith(prefix_down):
            if not self.authorised():
                self.send(401, {'error': 'unauthorised'})
                return
            name = urllib.parse.unquote(url.path[len(prefix_down):])
            if name not in OBJECTS:
                self.send(404, {'error': 'no such object'})
                return
            self.send(200, OBJECTS[name], 'application/octet-stream')
        else:
            self.send(404, {'error': 'unknown path'})

    def do_POST(self):
        self.handle_any('POST')

    def do_GET(self):
        self.handle_any('GET')


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    global args
    p = argparse.ArgumentParser()
    p.add_argument('--port', type=int, required=True)
    p.add_argument('--out', required=True)
    p.add_argument('--public-key', required=True)
    p.add_argument('--bucket', required=True)
    p.add_argument('--no-token', action='store_true')
    args = p.parse_args()
    with open(args.public_key, 'rb') as f:
        args.key = f.read()
    server = Server(('127.0.0.1', args.port), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print('READY', flush=True)
    sys.stdin.read()
    server.shutdown()


if __name__ == '__main__':
    main()
