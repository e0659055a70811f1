#!/usr/bin/python3
"""Stand-in for the P2P relay helper "RiZ2EDururu", for the controller tests.

Takes one JSON argument like the real helper and serves HTTP/1.1 (keep-alive)
on 127.0.0.1 at the argument's "port". Every start appends
{"pid", "argv"} to $KV_FAKE_HELPER_DIR/starts.jsonl; every request appends
{"path", "body"} to requests.jsonl there.

KV_FAKE_HELPER_MODE: "serve" (default) or "exit:N" (record the start, then
exit at once with code N).

For the route tests, which start the fake themselves:
  "port" 0       listen on a free port and print it on the first line of stdout;
  KV_FAKE_HELPER_TUNNEL_PORT  the port every /StartP2P names (the device's);
  KV_FAKE_HELPER_PROTOCOL     the protocol it names (else the request's);
  KV_FAKE_HELPER_EVENTS       a file whose lines answer the /EventCheck requests
                 one by one, read anew at each request (a test adds lines as it
                 goes): a JSON object {"status": N (200), "location": "..." (sent
                 as a Location field), "body": object or text}. Without a line
                 left the answer is a heartbeat, after a pause. Each answer is
                 noted in answers.jsonl as {"line": index or -1, "peer": the
                 client's port, one per connection of the event stream}.

  POST /Check      {"ip or id", "web port", "p2p type"} -> {"media_port": web port + 1}
  POST /StartP2P   -> {"type": "p2p_result", "p2p_seq", "port", "protocol", ...}
  POST /EventCheck -> {"type": "heartbeat"}
  POST /StopP2P    {"p2p_seq"} -> {"result": "success"} or {"result": "unknown p2p_seq"}
  POST /Stop       -> {"result": "success"}
  POST /Exit?code=N  answers, then exits with code N (test control only)
Bodies that are not JSON objects get 400; other paths 404.
"""
import http.server
import json
import os
import socketserver
import sys
import threading
import urllib.parse

OUT = os.environ.get('KV_FAKE_HELPER_DIR', '.')
LOCK = threading.Lock()
SEQS = set()
NEXT_SEQ = [1]
EVENT_LINES_USED = [0]
HEARTBEAT_PAUSE_S = 0.2


def append(name, record):
    with LOCK:
        with open(os.path.join(OUT, name), 'a') as f:
            f.write(json.dumps(record) + '\n')


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def reply(self, status, obj, location=None):
        body = (obj if isinstance(obj, str) else json.dumps(obj)).encode()
        self.send_response(status)
        self.send_header('Content-Type', 'application/json')
        self.send_header('Content-Length', str(len(body)))
        if location is not None:
            self.send_header('Location', location)
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def do_POST(self):
        length = int(self.headers.get('Content-Length') or 0)
        raw = self.rfile.read(min(length, 1 << 20)) if length > 0 else b''
        url = urllib.parse.urlparse(self.path)
        append('requests.jsonl', {'path': url.path, 'body': raw.decode('utf-8', 'replace')})
        if url.path == '/Exit':
            code = int(urllib.parse.parse_qs(url.query).get('code', ['0'])[0])
            self.reply(200, {'result': 'success'})
            os._exit(code)
        try:
            body = json.loads(raw.decode('utf-8')) if raw else {}
            if not isinstance(body, dict):
                raise ValueError('not an object')
        except ValueError:
            self.reply(400, {'result': 'error', 'error': 'body is not a JSON object'})
            return
        if url.path == '/Check':
            self.reply(200, {'media_port': int(body.get('web port', 0)) + 1})
        elif url.path == '/StartP2P':
            with LOCK:
                seq = NEXT_SEQ[0]
                NEXT_SEQ[0] += 1
                SEQS.add(seq)
            tunnel = os.environ.get('KV_FAKE_HELPER_TUNNEL_PORT')
            self.reply(200, {'type': 'p2p_result', 'p2p_seq': seq,
                             'port': int(tunnel) if tunnel else 40000 + seq,
                             'protocol': os.environ.get('KV_FAKE_HELPER_PROTOCOL') or body.get('protocol', 'http'),
                             'p2p_mode': 'p2p', 'vid': 0, 'pid': 0, 'gid': 0})
        elif url.path == '/EventCheck':
            self.event_reply()
        elif url.path == '/StopP2P':
            seq = body.get('p2p_seq')
            with LOCK:
                known = seq in SEQS
                SEQS.discard(seq)
            self.reply(200, {'result': 'success' if known else 'unknown p2p_seq'})
        elif url.path == '/Stop':
            self.reply(200, {'result': 'success'})
        else:
            self.reply(404, {'result': 'error', 'error': 'unknown path'})


    def event_reply(self):
        script = os.environ.get('KV_FAKE_HELPER_EVENTS')
        event = None
        with LOCK:
            lines = []
            if script and os.path.exists(script):
                with open(script) as f:
                    lines = [l for l in f.read().split('\n') if l.strip()]
            line = EVENT_LINES_USED[0]
            if line < len(lines):
                event = json.loads(lines[line])
                EVENT_LINES_USED[0] += 1
        if event is None:
            if script:
                threading.Event().wait(HEARTBEAT_PAUSE_S)
            append('answers.jsonl', {'line': -1, 'peer': self.client_address[1]})
            self.reply(200, {'type': 'heartbeat'})
            return
        append('answers.jsonl', {'line': line, 'peer': self.client_address[1]})
        self.reply(int(event.get('status', 200)), event.get('body', {}), event.get('location'))


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    append('starts.jsonl', {'pid': os.getpid(), 'argv': sys.argv[1:]})
    mode = os.environ.get('KV_FAKE_HELPER_MODE', 'serve')
    if mode.startswith('exit:'):
        sys.exit(int(mode[5:]))
    arg = json.loads(sys.argv[1])
    server = Server(('127.0.0.1', int(arg['port'])), Handler)
    if int(arg['port']) == 0:
        print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == '__main__':
    main()
