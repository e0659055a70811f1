#!/usr/bin/python3
"""RTSP-over-HTTP tunnel peer for the RTSP client's tests.

Listens on 127.0.0.1 (a port the kernel picks, printed as "PORT <n>"), plain
or with TLS (--cert/--key). Every request head it receives is printed as a JSON
line {"event": "head", "conn": n, "text": ...}. The GET reply is chosen by
--reply:
  ok        200 reply, then RTSP replies and a short H.264 stream on the GET
            connection for the requests decoded from the POST body
  extra     200 reply followed, in the same write, by the bytes "EXTRA-DATA"
  pieces    200 reply written in three pieces
  401       401 Unauthorized reply
  basic     401 with a Basic challenge unless the GET carries admin:pw, then as ok;
            a POST without them is refused ({"event": "post_refused"})
  overlong  4095 bytes of header lines without the blank line
  silent    no reply
Every decoded request prints {"event": "request", "method": ...}; a POST byte
outside the Base64 alphabet prints {"event": "raw"}; a failed TLS handshake
prints {"event": "tls_error"}; the end of a GET connection prints
{"event": "closed"}. Ends on SIGTERM.
"""
import argparse
import base64
import json
import signal
import socket
import ssl
import struct
import sys
import threading
import time

B64 = set(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=")
SDP = ("v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=cam\r\nt=0 0\r\n"
       "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:trackID=0\r\n")
OK_HEAD = b"HTTP/1.0 200 OK\r\nServer: tunnel\r\nContent-Type: application/x-rtsp-tunnelled\r\n\r\n"

lock = threading.Lock()
gets = {}  # cookie -> GET socket
counter = [0]


def say(obj):
    with lock:
        print(json.dumps(obj), flush=True)


def read_head(sock):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(4096)
        if not chunk:
            return None, b""
        data += chunk
    end = data.index(b"\r\n\r\n") + 4
    return data[:end].decode("latin-1"), data[end:]


def cookie_of(head):
    for line in head.split("\r\n"):
        if line.lower().startswith("x-sessioncookie:"):
            return line.split(":", 1)[1].strip()
    return ""


def interleaved(seq, ts, payload):
    rtp = struct.pack("!BBHII", 0x80, 0x80 | 96, seq, ts, 0x1234) + payload
    return b"$\x00" + struct.pack("!H", len(rtp)) + rtp


def reply(cseq, status="200 OK", headers=(), body=""):
    text = "RTSP/1.0 %s\r\nCSeq: %s\r\n" % (status, cseq)
    for k, v in headers:
        text += "%s: %s\r\n" % (k, v)
    if body:
        text += "Content-Length: %d\r\n" % len(body)
    return (text + "\r\n" + body).encode()


def answer(get, request, port):
    lines = request.split("\r\n")
    method = lines[0].split(" ")[0]
    cseq = "0"
    for line in lines[1:]:
        if line.lower().startswith("cseq:"):
            cseq = line.split(":", 1)[1].strip()
    say({"event": "request", "method": method, "cseq": cseq})
    if method == "OPTIONS":
        get.sendall(reply(cseq, headers=[("Public", "OPTIONS, DESCRIBE, SETUP, PLAY, GET_PARAMETER")]))
    elif method == "DESCRIBE":
        get.sendall(reply(cseq, headers=[("Content-Type", "application/sdp"),
                                          ("Content-Base", "rtsp://127.0.0.1:%d/cam/" % port)], body=SDP))
    elif method == "SETUP":
        get.sendall(reply(cseq, headers=[("Session", "S1;timeout=60"),
                                          ("Transport", "RTP/AVP/TCP;unicast;interleaved=0-1")]))
    elif method == "PLAY":
        out = reply(cseq, headers=[("Session", "S1")])
        for i in range(6):
            out += interleaved(i, 3000 * i, b"\x65\x88\x80" if i == 0 else bytes([0x41, 0x9a, i]))
        get.sendall(out)
    else:
        get.sendall(reply(cseq, headers=[("Session", "S1")]))


def serve_post(sock, rest, cookie, port):
    text = b""
    data = rest
    while True:
        if any(b not in B64 for b in data):
            say({"event": "raw"})
        text += data
        # Each write is Base64 by itself, padded to whole quads.
        usable = len(text) - len(text) % 4
        decoded = base64.b64decode(text[:usable]) if usable else b""
        text = text[usable:]
        serve_post.pending = getattr(serve_post, "pending", {})
        buf = serve_post.pending.get(cookie, b"") + decoded
        while True:
            if buf.startswith(b"$"):
                if len(buf) < 4:
                    break
                n = struct.unpack("!H", buf[2:4])[0]
                if len(buf) < 4 + n:
                    break
                say({"event": "rtcp", "size": n})
                buf = buf[4 + n:]
                continue
            end = buf.find(b"\r\n\r\n")
            if end < 0:
                break
            request = buf[:end + 4].decode("latin-1")
            buf = buf[end + 4:]
            with lock:
                get = gets.get(cookie)
            if get is not None:
                answer(get, request, port)
        serve_post.pending[cookie] = buf
        data = sock.recv(65536)
        if not data:
            return


def authorised(head):
    good = "Basic " + base64.b64encode(b"admin:pw").decode()
    return any(line.lower().startswith("authorization:") and line.split(":", 1)[1].strip() == good
               for line in head.split("\r\n"))


def serve(conn, mode, port):
    with lock:
        counter[0] += 1
        n = counter[0]
    head, rest = read_head(conn)
    if head is None:
        return
    say({"event": "head", "conn": n, "text": head})
    cookie = cookie_of(head)
    if mode == "basic":
        if not authorised(head):
            if not head.startswith("GET "):
                say({"event": "post_refused", "conn": n})
            conn.sendall(b"HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"tunnel\"\r\n\r\n")
            return
        mode = "ok"
    if head.startswith("GET "):
        if mode == "ok":
            with lock:
                gets[cookie] = conn
            conn.sendall(OK_HEAD)
        elif mode == "extra":
            conn.sendall(OK_HEAD + b"EXTRA-DATA")
        elif mode == "pieces":
            for piece in (OK_HEAD[:10], OK_HEAD[10:40], OK_HEAD[40:]):
                conn.sendall(piece)
                time.sleep(0.05)
        elif mode == "401":
            conn.sendall(b"HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n\r\n")
        elif mode == "overlong":
            line = b"X-Filler: " + b"a" * 88 + b"\r\n"
            body = b"HTTP/1.0 200 OK\r\n"
            while len(body) + len(line) <= 4095:
                body += line
            body += b"X" * (4095 - len(body))
            conn.sendall(body)
        while conn.recv(4096):
            pass
        say({"event": "closed", "conn": n})
    else:
        serve_post(conn, rest, cookie, port)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--reply", default="ok", choices=["ok", "extra", "pieces", "401", "basic", "overlong", "silent"])
    ap.add_argument("--cert")
    ap.add_argument("--key")
    args = ap.parse_args()

    tls = None
    if args.cert:
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(args.cert, args.key)
    lsock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    lsock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    lsock.bind(("127.0.0.1", 0))
    lsock.listen(16)
    port = lsock.getsockname()[1]
    signal.signal(signal.SIGTERM, lambda *a: sys.exit(0))
    print("PORT %d" % port, flush=True)

    def run(raw):
        conn = raw
        try:
            raw.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            if tls is not None:
                try:
                    conn = tls.wrap_socket(raw, server_side=True)
                except (ssl.SSLError, OSError):
                    say({"event": "tls_error"})
                    return
                say({"event": "tls"})
            serve(conn, args.reply, port)
        except OSError:
            pass
        finally:
            conn.close()

    while True:
        raw, _ = lsock.accept()
        threading.Thread(target=run, args=(raw,), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
