#!/usr/bin/python3
"""Scripted RTSP server for the RTSP client's error cases.

Table-driven: a JSON scenario names, per method, the replies to send (a list is
used one entry per request, its last entry repeating), optional authentication
that this script checks by its own computation (RFC 7617, RFC 7616, RFC 2069),
and the interleaved bytes to send after PLAY. Listens on 127.0.0.1 on a port
the kernel picks, prints "PORT <n>", then one JSON line per connection and per
request received:
  {"event": "connect", "conn": 1}
  {"event": "request", "conn": 1, "method": "OPTIONS", "cseq": "1",
   "authorization": "...", "auth_ok": true, "uri": "..."}

Scenario keys:
  replies: {"OPTIONS": reply or [reply, ...], ...}; a reply is
      {"status": "200 OK", "headers": {...}, "body": "...", "cseq": "<override>"}
      or {"raw": "<text sent as is>"} or {"silent": true} (no answer); "{port}" in texts
      is the listening port. Interleaved frames the client sends are logged as
      {"event": "interleaved", "channel": c, "length": n, "hex": "..."}.
  auth: {"user", "password", "challenges": ["Digest realm=...,nonce=\\"{nonce}\\"", ...],
         "stale_once": false, "fresh_nonce_each_401": false}
  stream: {"file": "<path>", "then": "hold" | "close",
           "inject": [{"after": <bytes of the file sent before>, "raw": "<a request of the server>"}],
           "early": n}  the first n bytes of the file go out before the PLAY reply
           (a camera that starts its media first), the rest after it
  session_limit: n   sessions a SETUP without a Session header may open; TEARDOWN
      ends one. A SETUP beyond the limit waits up to 3 s for a TEARDOWN, then is
      answered "453 Not Enough Bandwidth" ({"event": "session_full"}).
  enforce_timeout: t  a session whose client sends no request for t seconds is
      dropped: the connection closes ({"event": "expired"}).
  exact_urls: {"PLAY": ["rtsp://127.0.0.1:{port}/cam/", ...], ...}  a request whose
      Request-URI is not one of its method's list is answered "404 Not Found"
      ({"event": "not_found"}), as a server that matches URLs to the byte.
  check_uri: true  a Digest answer whose uri is not the Request-URI is answered
      "400 Bad Request" ({"event": "uri_mismatch"}).
  stale_on: {"methods": ["GET_PARAMETER", ...], "every": n, "in_a_row": k}  every
      n-th rightly answered request of those methods is told its nonce is stale (a
      401 with stale=true and a new nonce), and so are the k - 1 answers to the new
      nonces after it (1 without); the next answer is taken.
  loss: the video packets (channel 0; "channels": [...] for others, audio on 2
      included, each counted on its own) of the stream file are altered before
      sending, each alteration logged as {"event": "dropped"|"swapped", "seq": s,
      "channel": c}:
      {"every": n}  every n-th packet lost;  {"fragment_end_every": n}  every n-th
      packet that ends an FU-A fragment lost;  {"burst_at": i, "burst": k}  k
      packets lost from the i-th on;  {"reorder_every": n}  every n-th packet
      sent after the one that follows it.
  sender_reports: {"every": n, "ssrc": x}  an RTCP sender report on channel 1
      after every n video packets, with the wall clock as NTP time, logged as
      {"event": "sr", "lsr": <middle 32 bits of its NTP time>}.
  stream "inject" entries may give "hex" bytes instead of "raw" text, or
      "pause": seconds of silence at that point ({"event": "pause", "at": t}, then
      "resume"), t the monotonic clock as for "picture" below, or "touch": a path
      made as an empty file at that point (what went before is in the client's
      socket then), or "wait_for": a path the server waits for to exist (made by
      the test, at most "timeout" seconds, 60 without), logged as {"event":
      "waited", "found": true | false, "at": t}; entries at one point are taken
      in their order.
  stream "picture_pause_ms": n  the stream file goes out picture by picture, a picture
      ending at a video packet (channel 0) with the marker bit, with n ms of silence
      after each; logged before each as {"event": "picture", "index": k, "at": t}
      and after the last pause as {"event": "pictures_end", "at": t}, t the
      monotonic clock in seconds (CLOCK_MONOTONIC, the one a client's steady clock reads).
      "picture_end": "timestamp"  a picture ends instead at the video packet whose
      next video packet carries another RTP timestamp (a camera that marks every
      slice, or only some pictures' ends).
      "picture_wait_for": "<prefix>"  after picture k, before its pause, the server
      waits for the path <prefix><k> to exist (made by the test when the client
      handed picture k over), at most "picture_wait_s" seconds (60 without).
  stream "drip": {"hex": ["<a unit>", ...], "every_ms": n, "seconds": t}  after the
      stream file, the units in turn, one every n ms, for t seconds or until the
      client closes ({"event": "drip_end", "reason": "done" | "closed", "sent": k});
      "beside_requests": true  drips while the client's requests are read and answered.
  lead: {"SETUP": "<hex>", ...}  bytes sent in front of that method's reply
      (interleaved data a camera sends at any time, such as an RTCP BYE);
      trail: the same, sent right behind the reply in the same write. A value
      may be {"hex": "<hex>", "conn": n} to send it on connection n only.
  listen_port: n  listens on that port instead of one the kernel picks (554 in a
      private network namespace, where binding it needs no privilege).
  listen_host: "::1"  listens on IPv6 loopback instead of 127.0.0.1.
  nodelay: true  each write goes out at once (TCP_NODELAY), not held back by
      Nagle's algorithm until what went before is acknowledged.
  close_after: ["401", "DESCRIBE", ...] or ["*"]  the replies after which the server
      closes the connection, each carrying "Connection: close": "401" its
      challenges, a method name that method's replies, "*" every reply; a PLAY reply
      so closed sends no media ({"event": "closed_after", "conn": n, "method": m,
      "status": s, "header": true}).
  close_silently_after: the same kinds of replies, after which the server closes
      the connection without saying so (no "Connection: close"; logged as
      close_after, with "header": false).
  close_said: the same kinds of replies, which carry "Connection: close" while
      the server keeps the connection open (a PLAY reply so marked is followed
      by the stream as any other); logged as {"event": "close_said", "conn": n,
      "method": m}.
  line_end: "\n" or "\r"  the header lines of the generated replies end so
      instead of CR LF (a server whose replies end their lines in LF or CR alone).
Answers of the client to the server's requests are logged as
  {"event": "answer", "conn": 1, "status": "200", "cseq": "..", "session": ".."}.
Header lines go out in UTF-8.
"""
import base64
import hashlib
import itertools
import json
import os
import re
import socket
import sys
import threading
import time

_counter = itertools.count(1)
_lock = threading.Lock()
_sessions = threading.Condition()


def log(obj):
    with _lock:
        print(json.dumps(obj), flush=True)


def wait_for_file(path, seconds):
    """True once path exists, False when seconds passed first."""
    end = time.monotonic() + seconds
    while not os.path.exists(path):
        if time.monotonic() > end:
            return False
        time.sleep(0.001)
    return True


def parse_params(text):
    params = {}
    for m in re.finditer(r'([A-Za-z0-9_-]+)\s*=\s*("((?:[^"\\]|\\.)*)"|[^,\s]*)', text):
        value = m.group(3) if m.group(3) is not None else m.group(2)
        params[m.group(1)] = re.sub(r'\\(.)', r'\1', value)
    return params


def H(alg, text):
    if alg.upper().startswith("SHA-256"):
        return hashlib.sha256(text.encode()).hexdigest()
    return hashlib.md5(text.encode()).hexdigest()


def check_digest(auth, method, user, password, nonce, opaque):
    p = parse_params(auth[len("Digest"):])
    alg = p.get("algorithm", "MD5")
    realm = p.get("realm", "")
    if p.get("nonce") != nonce:
        return False
    if opaque is not None and p.get("opaque") != opaque:
        return False
    name = p.get("username", "")
    if p.get("userhash", "").lower() == "true":
        if name != H(alg, user + ":" + realm):
            return False
    elif name != user:
        return False
    ha1 = H(alg, user + ":" + realm + ":" + password)
    if alg.lower().endswith("-sess"):
        ha1 = H(alg, ha1 + ":" + nonce + ":" + p.get("cnonce", ""))
    qop = p.get("qop")
    a2 = method + ":" + p.get("uri", "")
    if qop == "auth-int":
        a2 += ":" + H(alg, "")  # the requests carry no body
    ha2 = H(alg, a2)
    if qop:
        expect = H(alg, ":".join([ha1, nonce, p.get("nc", ""), p.get("cnonce", ""), qop, ha2]))
    else:
        expect = H(alg, ha1 + ":" + nonce + ":" + ha2)
    return p.get("response") == expect


class ClosedAfterReply(Exception):
    """A reply said "Connection: close": the connection ends after it."""


class Conn(threading.Thread):
    def __init__(self, sock, scenario, number, port, state):
        super().__init__(daemon=True)
        self.sock, self.sc, self.n, self.port, self.state = sock, scenario, number, port, state
        self.used = {}
        # Replies and a drip beside requests go out whole, never one inside the other.
        self.send_lock = threading.Lock()
        self.method = None  # of the request being answered

    def reply_for(self, method):
        r = self.sc.get("replies", {}).get(method, {"status": "200 OK"})
        if isinstance(r, list):
            with _lock:
                i = self.state["uses"].get(method, 0)
                self.state["uses"][method] = i + 1
            r = r[min(i, len(r) - 1)]
        return r

    def framing(self, key, method):
        """The lead or trail bytes of a method's reply on this connection."""
        v = self.sc.get(key, {}).get(method)
        if isinstance(v, dict):
            return bytes.fromhex(v["hex"]) if v.get("conn", self.n) == self.n else b""
        return bytes.fromhex(v) if v else b""

    def send_reply(self, r, cseq, extra=None, method=None):
        lead = self.framing("lead", method) if method else b""
        trail = self.framing("trail", method) if method else b""
        if lead or trail:
            log({"event": "framed", "conn": self.n, "method": method, "lead": len(lead), "trail": len(trail)})
        if "raw" in r:
            with self.send_lock:
                self.sock.sendall(lead + r["raw"].replace("{cseq}", cseq).replace("{port}", str(self.port)).encode(
                    "latin-1") + trail)
            return
        body = r.get("body", "").replace("{port}", str(self.port)).encode("latin-1")
        lines = ["RTSP/1.0 " + r.get("status", "200 OK"), "CSeq: " + r.get("cseq", cseq)]
        for k, v in list(r.get("headers", {}).items()) + list((extra or {}).items()):
            for one in (v if isinstance(v, list) else [v]):
                lines.append(k + ": " + one.replace("{port}", str(self.port)))
        if body:
            lines.append("Content-Length: %d" % len(body))
        status = r.get("status", "200 OK")
        closing = self.named_in("close_after", status)
        silently = self.named_in("close_silently_after", status)
        said = self.named_in("close_said", status)
        if closing or said:
            lines.append("Connection: close")
        eol = self.sc.get("line_end", "\r\n")
        with self.send_lock:
            self.sock.sendall(lead + (eol.join(lines) + eol + eol).encode("utf-8") + body + trail)
        if said and not closing:
            log({"event": "close_said", "conn": self.n, "method": self.method})
        if closing or silently:
            log({"event": "closed_after", "conn": self.n, "method": self.method, "status": status,
                 "header": closing})
            raise ClosedAfterReply()

    def named_in(self, key, status):
        """Whether the scenario's list under key names the reply of that status to the request being answered."""
        kinds = self.sc.get(key, [])
        return "*" in kinds or self.method in kinds or (status.startswith("401") and "401" in kinds)

    def open_session(self):
        """True when a SETUP may open one more session (waits for a TEARDOWN)."""
        limit = self.sc.get("session_limit")
        if limit is None:
            return True
        with _sessions:
            if not _sessions.wait_for(lambda: self.state["open"] < limit, timeout=3.0):
                return False
            self.state["open"] += 1
            return True

    def close_session(self):
        if self.sc.get("session_limit") is None:
            return
        with _sessions:
            self.state["open"] = max(0, self.state["open"] - 1)
            _sessions.notify_all()

    def stale_due(self, method):
        st = self.sc.get("stale_on")
        if not st or method not in st.get("methods", []):
            return False
        with _lock:
            left = self.state.get("stale_left", 0)
            if left > 0:
                self.state["stale_left"] = left - 1
                return True  # the answer to the new nonce is called stale in its turn
            if self.state.pop("just_stale", False):
                return False  # the answer to the new nonce is taken
            self.state["stale_count"] = self.state.get("stale_count", 0) + 1
            due = self.state["stale_count"] % max(1, st.get("every", 1)) == 0
            self.state["just_stale"] = due
            if due:
                self.state["stale_left"] = st.get("in_a_row", 1) - 1
            return due

    def altered(self, data):
        """The stream with the loss, reordering and sender reports the scenario asks for."""
        loss = self.sc.get("loss")
        srs = self.sc.get("sender_reports")
        if not loss and not srs:
            return data
        loss = loss or {}
        units, i = [], 0
        while i + 4 <= len(data) and data[i] == 0x24:
            n = 4 + int.from_bytes(data[i + 2:i + 4], "big")
            units.append(data[i:i + n])
            i += n
        tail = data[i:]
        channels = loss.get("channels", [0])
        out, held, counts, fu_ends = [], {}, {}, 0
        for u in units:
            if u[1] not in channels or len(u) < 17:
                out.append(u)
                if u[1] == 0 and len(u) >= 17 and srs:
                    counts[0] = counts.get(0, 0) + 1
                    if counts[0] % srs.get("every", 50) == 0:
                        out.append(self.sender_report(srs.get("ssrc", 0x1234)))
                continue
            ch = u[1]
            counts[ch] = n = counts.get(ch, 0) + 1
            seq = int.from_bytes(u[6:8], "big")
            payload = u[4 + 12 + 4 * (u[4] & 0x0F):]
            if u[4] & 0x10:
                payload = payload[4 + 4 * int.from_bytes(payload[2:4], "big"):]
            fu_end = ch == 0 and len(payload) >= 2 and (payload[0] & 0x1F) == 28 and (payload[1] & 0x40) != 0
            fu_ends += fu_end
            drop = (loss.get("every") and n % loss["every"] == 0) or \
                (fu_end and loss.get("fragment_end_every") and fu_ends % loss["fragment_end_every"] == 0) or \
                ("burst_at" in loss and loss["burst_at"] <= n < loss["burst_at"] + loss.get("burst", 1))
            if drop:
                log({"event": "dropped", "seq": seq, "channel": ch})
            elif held.get(ch) is not None:
                out.append(u)
                out.append(held.pop(ch))
            elif loss.get("reorder_every") and n % loss["reorder_every"] == 0:
                log({"event": "swapped", "seq": seq, "channel": ch})
                held[ch] = u
            else:
                out.append(u)
            if srs and ch == 0 and n % srs.get("every", 50) == 0:
                out.append(self.sender_report(srs.get("ssrc", 0x1234)))
        out.extend(held.values())
        return b"".join(out) + tail

    @staticmethod
    def sender_report(ssrc):
        now = time.time() + 2208988800
        ntp = (int(now) << 32) | int((now % 1) * (1 << 32))
        body = bytes([0x80, 200, 0, 6]) + ssrc.to_bytes(4, "big") + ntp.to_bytes(8, "big") + bytes(12)
        log({"event": "sr", "lsr": (ntp >> 16) & 0xFFFFFFFF})
        return bytes([0x24, 1]) + len(body).to_bytes(2, "big") + body

    def stream_data(self, st):
        with open(st["file"], "rb") as f:
            return self.altered(f.read())

    @staticmethod
    def picture_ends(data, at, by_timestamp):
        """The offsets in data[at:] after which a picture ends."""
        video = []  # (end offset, marker, timestamp) of each video packet
        while at + 4 <= len(data) and data[at] == 0x24:
            n = 4 + int.from_bytes(data[at + 2:at + 4], "big")
            if data[at + 1] == 0 and n >= 16:
                video.append((at + n, bool(data[at + 5] & 0x80), data[at + 8:at + 12]))
            at += n
        if not by_timestamp:
            return [end for end, marker, _ in video if marker]
        return [v[0] for i, v in enumerate(video) if i + 1 == len(video) or video[i + 1][2] != v[2]]

    def send_pictures(self, data, at, pause, by_timestamp=False, wait_for=None, wait_s=60):
        """Sends data[at:] picture by picture, each followed by pause seconds of silence
        (after the file wait_for + its index exists, when wait_for is given)."""
        index, start = 0, at
        for end in self.picture_ends(data, at, by_timestamp):
            log({"event": "picture", "index": index, "at": time.monotonic()})
            self.sock.sendall(data[start:end])
            if wait_for is not None:
                wait_for_file(wait_for + str(index), wait_s)
            time.sleep(pause)
            index, start = index + 1, end
        self.sock.sendall(data[start:])
        log({"event": "pictures_end", "at": time.monotonic()})

    def send_stream(self, st, data, at=0):
        if "picture_pause_ms" in st or "picture_wait_for" in st:
            self.send_pictures(data, at, st.get("picture_pause_ms", 0) / 1000.0, st.get("picture_end") == "timestamp",
                               st.get("picture_wait_for"), st.get("picture_wait_s", 60))
            return
        for inj in sorted(st.get("inject", []), key=lambda i: i["after"]):
            self.sock.sendall(data[at:inj["after"]])
            at = max(at, inj["after"])
            if "pause" in inj:
                log({"event": "pause", "seconds": inj["pause"], "at": time.monotonic()})
                time.sleep(inj["pause"])
                log({"event": "resume", "at": time.monotonic()})
            elif "touch" in inj:
                open(inj["touch"], "w").close()
            elif "wait_for" in inj:
                found = wait_for_file(inj["wait_for"], inj.get("timeout", 60))
                log({"event": "waited", "found": found, "at": time.monotonic()})
            elif "hex" in inj:
                self.sock.sendall(bytes.fromhex(inj["hex"]))
            else:
                self.sock.sendall(inj["raw"].replace("{port}", str(self.port)).encode("utf-8"))
        self.sock.sendall(data[at:])

    def drip(self, d):
        if d.get("beside_requests"):
            d = dict(d, beside_requests=False)
            threading.Thread(target=self.drip_beside, args=(d,), daemon=True).start()
            return
        units = [bytes.fromhex(h) for h in d["hex"]]
        every = d.get("every_ms", 100) / 1000.0
        end = time.monotonic() + d.get("seconds", 60)
        sent = 0
        try:
            while time.monotonic() < end:
                with self.send_lock:
                    self.sock.sendall(units[sent % len(units)])
                sent += 1
                time.sleep(every)
        except OSError:
            log({"event": "drip_end", "conn": self.n, "reason": "closed", "sent": sent})
            raise
        log({"event": "drip_end", "conn": self.n, "reason": "done", "sent": sent})

    def drip_beside(self, d):
        try:
            self.drip(d)
        except OSError:
            pass

    def challenges(self):
        a = self.sc["auth"]
        return [c.replace("{nonce}", self.state["nonce"]) for c in a["challenges"]]

    def authorised(self, method, auth):
        a = self.sc.get("auth")
        if not a:
            return True
        if auth.startswith("Basic "):
            good = base64.b64encode((a["user"] + ":" + a["password"]).encode()).decode()
            return any(c.startswith("Basic") for c in a["challenges"]) and auth[6:] == good
        if auth.startswith("Digest "):
            opaque = parse_params(" ".join(self.challenges())).get("opaque")
            return check_digest(auth, method, a["user"], a["password"], self.state["nonce"], opaque)
        return False

    def run(self):
        buf = b""
        timeout = self.sc.get("enforce_timeout")
        last_request = time.monotonic()
        try:
            while True:
                while buf[:1] == b"$" or b"\r\n\r\n" not in buf:
                    if buf[:1] == b"$" and len(buf) >= 4 and len(buf) >= 4 + int.from_bytes(buf[2:4], "big"):
                        n = 4 + int.from_bytes(buf[2:4], "big")
                        log({"event": "interleaved", "conn": self.n, "channel": buf[1], "length": n,
                             "hex": buf[:n].hex()})
                        buf = buf[n:]
                        continue
                    if timeout is not None and self.state.get("playing", {}).get(self.n):
                        left = timeout - (time.monotonic() - last_request)
                        if left <= 0:
                            log({"event": "expired", "conn": self.n})
                            return
                        self.sock.settimeout(left)
                    try:
                        chunk = self.sock.recv(65536)
                    except socket.timeout:
                        continue
                    finally:
                        self.sock.settimeout(None)
                    if not chunk:
                        log({"event": "closed", "conn": self.n})
                        return
                    buf += chunk
                head, buf = buf.split(b"\r\n\r\n", 1)
                last_request = time.monotonic()
                try:
                    lines = head.decode("utf-8").split("\r\n")  # a UTF-8 realm comes back as sent
                except UnicodeDecodeError:
                    lines = head.decode("latin-1").split("\r\n")
                if lines[0].startswith("RTSP/"):
                    fields = {}
                    for line in lines[1:]:
                        k, _, v = line.partition(":")
                        fields[k.strip().lower()] = v.strip()
                    log({"event": "answer", "conn": self.n, "status": lines[0].split(" ")[1],
                         "cseq": fields.get("cseq", ""), "session": fields.get("session", ""),
                         "public": fields.get("public", "")})
                    continue
                method, uri = lines[0].split(" ")[0], lines[0].split(" ")[1]
                self.method = method
                headers = {}
                for line in lines[1:]:
                    k, _, v = line.partition(":")
                    headers[k.strip().lower()] = v.strip()
                cseq = headers.get("cseq", "")
                auth = headers.get("authorization", "")
                ok = self.authorised(method, auth)
                a = self.sc.get("auth")
                if ok and a and a.get("stale_once") and not self.state.get("stale_done") and auth:
                    # The answer was right, but to a nonce this server now calls stale.
                    self.state["stale_done"] = True
                    self.state["nonce"] = "n%d" % next(_counter)
                    log({"event": "request", "conn": self.n, "method": method, "cseq": cseq, "uri": uri,
                         "authorization": auth, "auth_ok": True, "stale": True})
                    stale = [c + ', stale=true' if c.startswith("Digest") else c for c in self.challenges()]
                    self.send_reply({"status": "401 Unauthorized"}, cseq, {"WWW-Authenticate": stale})
                    continue
                log({"event": "request", "conn": self.n, "method": method, "cseq": cseq, "uri": uri,
                     "authorization": auth, "auth_ok": ok, "require": headers.get("require", ""),
                     "transport": headers.get("transport", ""), "session": headers.get("session", ""),
                     "range": headers.get("range", ""), "scale": headers.get("scale", ""),
                     "has_authorization": "authorization" in headers, "at": time.monotonic()})
                if ok and a and auth and self.stale_due(method):
                    self.state["nonce"] = "n%d" % next(_counter)
                    log({"event": "stale", "conn": self.n, "method": method, "cseq": cseq})
                    stale = [c + ', stale=true' if c.startswith("Digest") else c for c in self.challenges()]
                    self.send_reply({"status": "401 Unauthorized"}, cseq, {"WWW-Authenticate": stale})
                    continue
                if self.sc.get("check_uri") and auth.startswith("Digest ") and \
                        parse_params(auth[len("Digest"):]).get("uri") != uri:
                    log({"event": "uri_mismatch", "conn": self.n, "method": method, "uri": uri,
                         "digest_uri": parse_params(auth[len("Digest"):]).get("uri")})
                    self.send_reply({"status": "400 Bad Request"}, cseq)
                    continue
                exact = self.sc.get("exact_urls", {}).get(method)
                if exact is not None and uri not in [u.replace("{port}", str(self.port)) for u in exact]:
                    log({"event": "not_found", "conn": self.n, "method": method, "uri": uri})
                    self.send_reply({"status": "404 Not Found"}, cseq)
                    continue
                if not ok:
                    if a.get("fresh_nonce_each_401"):
                        self.state["nonce"] = "n%d" % next(_counter)
                    self.send_reply({"status": "401 Unauthorized"}, cseq, {"WWW-Authenticate": self.challenges()})
                    continue
                if method == "SETUP" and not headers.get("session") and not self.open_session():
                    log({"event": "session_full", "conn": self.n})
                    self.send_reply({"status": "453 Not Enough Bandwidth"}, cseq)
                    continue
                if method == "TEARDOWN":
                    self.close_session()
                r = self.reply_for(method)
                if r.get("silent"):
                    continue  # no answer at all
                streams = method == "PLAY" and "stream" in self.sc and r.get("status", "200 OK").startswith("2")
                early = 0
                if streams:
                    st = self.sc["stream"]
                    data = self.stream_data(st)
                    early = min(st.get("early", 0), len(data))
                    if early:
                        log({"event": "early_media", "conn": self.n, "bytes": early})
                        self.sock.sendall(data[:early])
                self.send_reply(r, cseq, method=method)
                if method == "PLAY" and r.get("status", "200 OK").startswith("2"):
                    self.state.setdefault("playing", {})[self.n] = True
                if streams:
                    self.send_stream(st, data, early)
                    if "drip" in st:
                        self.drip(st["drip"])
                    if st.get("then", "hold") == "close":
                        return
        except (OSError, ClosedAfterReply):
            return
        finally:
            try:
                self.sock.close()
            except OSError:
                pass


def main():
    with open(sys.argv[1]) as f:
        scenario = json.load(f)
    host = scenario.get("listen_host", "127.0.0.1")
    srv = socket.socket(socket.AF_INET6 if ":" in host else socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind((host, scenario.get("listen_port", 0)))
    srv.listen(8)
    port = srv.getsockname()[1]
    state = {"uses": {}, "nonce": "n0", "open": 0}
    print("PORT %d" % port, flush=True)
    number = 0
    while True:
        sock, _ = srv.accept()
        if scenario.get("nodelay"):
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        number += 1
        log({"event": "connect", "conn": number})
        Conn(sock, scenario, number, port, state).start()


if __name__ == "__main__":
    main()
