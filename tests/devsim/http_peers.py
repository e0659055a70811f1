#!/usr/bin/python3
"""Loopback peers for the SDK's login tests.

device:    the HTTP(S) JSON interface of a recorder (Digest login, cookie and
           CSRF token, device and channel information, event check, heartbeat,
           logout; basic, disk and channel information of the device report,
           with texts that hold quotes, commas and a leading "="); the Digest answer is checked with hashlib as a referee.
           /API/Login/Range reports the flags chosen by --password-enc,
           --first-login and --recover; --block refuses every login with
           login_failed_or_block and the attempts left and lock time.
           Parameter import: /API/Maintenance/TransKey/Get gives out the
           salts of --salt-keys, /API/Maintenance/ParamManagement/Set answers
           with --import-state.
           Channel settings (with --channel-config; 404 without it):
           /API/ChannelConfig/OSD/Get and /Set (name and
           date-time overlay), /API/ChannelConfig/Color/Range, /Get,
           /Default and /Set (Set refuses values outside the range with
           "failed"), /API/ChannelConfig/Deterrence/Control/Get and /Set
           (the ONVIF light object, {"channel_info": [...]}); one state per
           channel, members a Set does not know are kept as sent.
           Arming: /API/AlarmConfig/Disarming/Get and /Set and
           /API/AlarmConfig/IPCDisarming/Get and /Set keep one disarming
           state (--disarming, false by default); Set takes "disarming" or
           "enable" of its "data", Get reports it as both.
           Channel lights: /API/PreviewChannel/Floodlight2AudioAlarm/Get and
           /Set keep one light state per channel; /API/Maintenance/
           MobileDevInfo/Set switches the USB port and /Get reports its
           state (--mobile-dev, "1" by default); --answer success (the
           default), failed or silent (no answer) for these.
           --script FILE: a JSON object from path to the reply object that
           the device sends for it (device information pages
           /API/SystemInfo/*/Get, and /API/PreviewChannel/ManualAlarm/Get,
           whose "data" is the initial state of the alarm outputs that
           /API/PreviewChannel/ManualAlarm/Set then changes); --answer
           applies to the manual alarm too.
           PTZ: /API/PreviewChannel/PTZ/Range, Get, Control and
           Control/Progress, /API/SystemConfig/DateTime/Get, /API/Playback/
           Tag/Set and /API/PreviewChannel/ZeroChnState/Get and /Set;
           --ptz-panel chooses the capability answer, --ptz-answer success,
           failed (commands and settings refused with --ptz-reason) or
           silent.
           Audio volumes: /API/DeviceConfig/Audio/Get answers the volumes of
           the channels ("channel_info", one member per channel: "in_volume"
           and "out_volume", or "reason" for a channel without audio
           settings; --audio FILE gives them as JSON, by default CH1 7/3 and
           CH2 with a reason) beside one more member that a Set must send back;
           /Set takes "channel_info" of its "data" and keeps the volumes of
           the channels it knows (400 for a body that is no JSON object,
           "failed" for a channel it does not know or a volume outside 0-10).
           Device log: /API/Maintenance/Log/Search answers --log-rows
           records (3 by default) of the asked main type; --answer applies.
           Pictures: /API/Playback/Picture/Get lists --pictures names
           (spread over the asked channels in turn, ten seconds apart from
           the asked start time) when the body has no "pic_info", else
           answers that picture: the number of the asked channel name as
           "IP_CH<number>", its time as "yyyy/MM/dd hh:mm:ss" and the
           fixture fixtures/picture.jpg in Base64; an unknown name is
           "failed".
           --answer applies.
           Record locks: /API/Playback/SearchRecord/Set answers one
           element per asked record ({"res", "record_id", "disk_event_id"}),
           "res" false for the record ids of --lock-refuse (comma separated);
           --answer applies.
           Two switches act while it serves (HTTPS: --cert and --key, or
           --self-signed for a certificate made at start): SIGUSR1
           makes a new self-signed certificate that new connections get;
           SIGUSR2 ends every session (the next heartbeat or request with the
           old cookie gets 401; a new login gets a new cookie) and, with
           --password-after-end, changes the password (with
           --polls-after-refusal heartbeats and event checks of the first
           session pass until another request got its 401). Each switch is logged
           as {"control": ...} once it took effect.
           Refused sessions: --refuse-requests N answers the first N
           requests of the client's HTTP interface (the paths that carry its
           time stamp query; the log-out excluded) after the first login
           with 401 and a Digest challenge, as a device that ended the
           session does; "all" refuses every such request after every
           login. Each refusal is logged as {"refused": path}.
           Stale nonces: --stale-nonces N answers the first N right Digest
           answers to /API/Web/Login and /API/Test/Digest with 401 and a
           challenge that calls the answer's nonce stale (stale=true) and
           brings a new one ("all": every answer); while it is on, an answer
           to any other nonce than the last one given is refused (401 without
           stale). --stale-same-nonce calls the nonce stale and gives the same
           one again. Each stale challenge is logged as {"stale": path,
           "nonce": the new nonce}.
           Web interface (with --web-ui; without it these paths are as before), the device's own
           pages that the client shows in its embedded browser with the
           session it hands over as the cookies "session", "token" and "lg":
           "/" answers the interface page when both cookies match the
           session (401 otherwise): the device information and a settings
           form whose device name a POST to /web/settings (with the page's
           CSRF token as "csrf") keeps and the page then shows (logged as
           {"web_setting": ...}; every page served as {"web_page": ...});
           /web/csrf gives the page its CSRF token;
           /web/download/fw.bin is a download (attachment); /web/upload takes
           a POST only with the session cookies and the CSRF token. Every
           request is logged with its cookies.
           Serial port and built-in alarm outputs: http_serial_peer.py.
           Page menu: when the catalogue (KV_AI_CATALOGUE) has "device_page",
           /API/Login/DevicePage/Get answers its "main" as the menu's items;
           while its "hold" is true the answer waits (the catalogue is read
           again until it is not, for two minutes at most); "answer":
           "failed" answers HTTP 500 without JSON. Logged as
           {"device_page": path}.
speaker:   an IP speaker: the device role's login and session, described as
           "IP Speaker" (http_speaker_peer.py).
helper:    the P2P relay helper ("/StartP2P", "/EventCheck", "/StopP2P", "/Check").
directory: an ID directory answering "/queryinfo.php" and "/get_info" (LAN and WAN address
           as given).
ddns:      a DDNS name that redirects to the device.
upload:    a device's firmware upload address: POST /upgrade challenges with
           Digest (qop auth, checked with hashlib) or, with --upload-auth
           basic, only with Basic; an authorised upload is logged as
           {"upload": {"bytes", "sha256", "auth", "status", "host"}} and
           answered with --upload-status (200 by default). /redirect sends a
           307 to the same server under the name "localhost". HTTPS with
           --self-signed.

Prints the chosen port on the first line of standard output, then serves
until killed. Every request is logged as one JSON line to --log when given.
"""
import argparse
import base64
import datetime
import hashlib
import html
import http.server
import json
import os
import signal
import socket
import socketserver
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

import http_ai_peer
import http_ai_plates_peer
import http_ai_plate_db_peer
import http_switch_maint
import http_switch_peer
import http_serial_peer
import http_ai_setup_peer
import http_voice_peer
import http_ai_scene_peer
import http_ai_stats_peer
import http_ai_faces_peer
import http_ai_recognition_peer
import http_ai_alarm_peer
import http_ai_recorder_peer
import http_speaker_peer

ARGS = None
LOG_LOCK = threading.Lock()
LIGHTS = {}
LIGHTS_LOCK = threading.Lock()
SCRIPT = {}
EVENTS = []
EVENT_LOCK = threading.Lock()
CHANNEL_CONFIG = {}  # (kind, channel) -> state of the channel settings paths
COLOR_RANGE = {"hue": {"min": 0, "max": 100}, "ruvozi": {"min": 0, "max": 100}, "contrast": {"min": 0, "max": 100},
               "saturation": {"min": 0, "max": 100}, "sharpness": {"min": 0, "max": 100}, "palette": {}}
COLOR_DEFAULT = {"hue": 50, "ruvozi": 50, "contrast": 50, "saturation": 50, "sharpness": 50, "palette": "White Hot",
                 "support_default": True}
OSD_DEFAULT = {"name": {"text": "", "pos": {"x": 0, "y": 0}, "show": True},
               "datetime": {"date_format": "MM/DD/YYYY", "time_format": 24, "pos": {"x": 100, "y": 500},
                            "show": True},
               "osd_invert": False}
DETERRENCE_DEFAULT = {"light_switch": False, "alarmlight_switch": False, "flood_light_value": 50,
                      "strobe_frequency": 0, "flood_light_mode": 0, "siren_alarm_switch": False, "siren_value": 3}
MANUAL = {}
AUDIO = {"CH1": {"in_volume": 7, "out_volume": 3}, "CH2": {"reason": "not_support"}}
AUDIO_PATHS = ("/API/DeviceConfig/Audio/Get", "/API/DeviceConfig/Audio/Set")
ARMING = {"disarming": False}
ARMING_PATHS = ("/API/AlarmConfig/Disarming/Get", "/API/AlarmConfig/Disarming/Set",
                "/API/AlarmConfig/IPCDisarming/Get", "/API/AlarmConfig/IPCDisarming/Set")
SESSION_COOKIE = "session=5f2c1e9d"
CSRF_TOKEN = "tok-81af"
# The device's JSON answers say what they are (the client reads only JSON typed so as JSON).
JSON_TYPE = {"Content-Type": "application/json"}
# How long a held page menu waits at most for the catalogue to let it go.
DEVICE_PAGE_HOLD_LIMIT_S = 120
SESSION_GENERATION = [0]
REFUSED_AFTER_END = threading.Event()  # an ordinary request met the ended session
TLS_CONTEXT = [None]  # the context that new connections are wrapped with
LOGGED_IN = threading.Event()  # a login succeeded (--refuse-requests counts from there)
REFUSE_LOCK = threading.Lock()
REFUSED = [0]  # requests refused by --refuse-requests
STALE_LOCK = threading.Lock()
STALE = [0]  # answers called stale by --stale-nonces
NONCES = {}  # path -> the nonce its last challenge gave


PTZ_PATHS = ("/API/SystemConfig/DateTime/Get", "/API/Playback/Tag/Set", "/API/PreviewChannel/ZeroChnState/Get",
             "/API/PreviewChannel/ZeroChnState/Set")
# Capability answers of the three PTZ panels.
PTZ_RANGES = {
    "v2": {"ptz_version": "2.0", "ptz_direction_control": {"items": ["up"]}, "speed": {"min": 1, "max": 10},
           "zoom_minus_add": {}, "focus_minus_add": {}, "iris_minus_add": {},
           "advanced_mode": {"items": ["Mode_Preset_Point", "Mode_Trace"]},
           "quick_use": {"items": ["Ptz_QuickUse_3DPosition", "Ptz_QuickUse_AutoFocus"]},
           "x1": {"min": 0, "max": 800}, "y1": {"min": 0, "max": 600},
           "trace_interval": {"min": 5, "max": 8, "default_value": 6}},
    "lens": {"zoom_minus_add": {}, "zoom_step": {"items": [1, 5, 20]}, "zoom_slider": {"min": 0, "max": 100},
             "focus_step": {"items": [1, 5, 20]}, "focus_slider": {"min": 0, "max": 100},
             "btn_refresh": {"a": 1}},
    "old": {"ptz_direction_control": {"items": ["up"]}, "speed": {"min": 1, "max": 8}, "preset_point": {"a": 1}},
}


HELPER_EVENTS_SENT = [0]


def next_helper_event():
    """helper --event-file: the next line of the file not yet answered to an
    /EventCheck, or None (the file is read anew each time, so a test can add
    events while the tunnel runs)."""
    path = opt("event_file")
    if not path or not os.path.exists(path):
        return None
    with open(path) as f:
        lines = [l.strip() for l in f if l.strip()]
    if HELPER_EVENTS_SENT[0] >= len(lines):
        return None
    HELPER_EVENTS_SENT[0] += 1
    return lines[HELPER_EVENTS_SENT[0] - 1]


def session_cookie():
    """The cookie of the current session; ending the sessions makes a new one."""
    gen = SESSION_GENERATION[0]
    return SESSION_COOKIE if gen == 0 else "%s-%d" % (SESSION_COOKIE, gen)


def opt(name, default=""):
    """An option of the device role; peers that reuse the handler with their
    own arguments (alarm_http_peer.py) leave the newer ones out."""
    return getattr(ARGS, name, default)


def log(entry):
    if not ARGS.log:
        return
    with LOG_LOCK:
        with open(ARGS.log, "a") as f:
            f.write(json.dumps(entry) + "\n")


def parse_digest(value):
    out = {}
    rest = value[len("Digest "):]
    i = 0
    while i < len(rest):
        while i < len(rest) and rest[i] in " ,":
            i += 1
        eq = rest.find("=", i)
        if eq < 0:
            break
        name = rest[i:eq].strip()
        i = eq + 1
        if i < len(rest) and rest[i] == '"':
            end = rest.find('"', i + 1)
            out[name] = rest[i + 1:end]
            i = end + 1
        else:
            end = rest.find(",", i)
            end = len(rest) if end < 0 else end
            out[name] = rest[i:end].strip()
            i = end
    return out


def digest_ok(auth, method, uri="/API/Web/Login"):
    p = parse_digest(auth)
    h = hashlib.sha256 if p.get("algorithm") == "SHA-256" else hashlib.md5
    H = lambda s: h(s.encode()).hexdigest()
    # A switch script's password is the one its own pages change.
    password = http_switch_maint.current_password() or ARGS.password
    ha1 = H("%s:%s:%s" % (ARGS.user, p.get("realm", ""), password))
    ha2 = H("%s:%s" % (method, p.get("uri", "")))
    want = H(":".join([ha1, p.get("nonce", ""), p.get("nc", ""), p.get("cnonce", ""), p.get("qop", ""), ha2]))
    return (p.get("username") == ARGS.user and p.get("response") == want and p.get("opaque") == "op4que"
            and p.get("qop") == "auth" and p.get("uri") == uri)


WEB_LOCK = threading.Lock()
WEB_SETTINGS = {"device_name": "AI NVR"}  # what the web interface's settings form keeps
WEB_NAME_MAX = 63
WEB_STYLE = ("body{font-family:sans-serif;margin:24px 32px;background:#f3f5f7;color:#1d2125}"
             "h1{font-size:22px;margin:0 0 16px}h2{font-size:17px;margin:24px 0 8px}"
             "td{padding:4px 24px 4px 0}input{font-size:15px;padding:4px;width:260px}"
             "button{font-size:15px;padding:4px 16px;margin-left:8px}input,button{font-family:inherit}"
             "#saved{color:#1b7a36}")


def web_page(language, settings, saved):
    """The device's own web interface: its information and its settings form."""
    esc = html.escape
    rows = [("Device name", settings["device_name"], "shown_name"), ("Model", "NVR-AI 4", "model"),
            ("Channels", "4", "channels"), ("MAC address", "00:11:22:33:44:55", "mac")]
    table = "".join("<tr><td>%s</td><td id='%s'>%s</td></tr>" % (esc(k), i, esc(v)) for k, v, i in rows)
    return ("<!DOCTYPE html><html><head><meta charset='utf-8'><title>Device web interface</title>"
            "<style>%s</style></head><body><h1>Device web interface</h1><p>Language: <span id='lg'>%s</span></p>"
            "<h2>Device information</h2><table id='info'>%s</table>"
            "<h2>Settings</h2><form id='settings' method='post' action='/web/settings'>"
            "<input type='hidden' name='csrf' value='%s'><label for='device_name'>Device name</label> "
            "<input id='device_name' name='device_name' maxlength='%d' value='%s' autofocus>"
            "<button id='save' type='submit'>Save</button></form>%s"
            "<h2>Maintenance</h2><a id='download' href='/web/download/fw.bin'>firmware</a> "
            "<a id='away' href='file:///etc/hosts'>hosts</a></body></html>"
            % (WEB_STYLE, esc(language), table, CSRF_TOKEN, WEB_NAME_MAX, esc(settings["device_name"], quote=True),
               "<p id='saved'>Saved.</p>" if saved else ""))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out in two writes: without this the body waits for
    # the client's delayed acknowledgement of the headers (some 40 ms a reply).
    disable_nagle_algorithm = True

    def log_message(self, *a):
        pass

    def body(self):
        n = int(self.headers.get("Content-Length") or 0)
        self.raw_body = self.rfile.read(n) if n else b""
        return self.raw_body.decode("utf-8", "replace")

    def reply(self, status, body="", headers=None):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        # A list of pairs may name one field twice (two challenges).
        for k, v in (headers.items() if isinstance(headers, dict) else headers or []):
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def device_page(self, path):
        """The page menu of the catalogue's "device_page"."""
        log({"device_page": path})
        deadline = time.monotonic() + DEVICE_PAGE_HOLD_LIMIT_S
        page = {}
        while time.monotonic() < deadline:
            # A catalogue read while the test rewrites it has no "device_page": still held.
            page = http_ai_peer.catalogue().get("device_page")
            if isinstance(page, dict) and not page.get("hold"):
                break
            page = {}
            time.sleep(0.02)
        if page.get("answer") == "failed":
            return self.reply(500, "no menu")
        main = page.get("main") if isinstance(page.get("main"), list) else []
        return self.reply(200, json.dumps({"result": "success", "data": {"main": main}}), JSON_TYPE)

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")

    def handle_any(self, method):
        body = self.body()
        log({"role": ARGS.role, "time": round(time.time(), 3), "method": method, "path": self.path, "body": body,
             "cookie": self.headers.get("Cookie", ""), "token": self.headers.get("X-csrftoken", ""),
             "authorization": self.headers.get("Authorization", ""), "host": self.headers.get("Host", "")})
        getattr(self, "role_" + ARGS.role)(method, body)

    # --- device -----------------------------------------------------------
    def authed(self):
        return self.headers.get("Cookie") == session_cookie() and self.headers.get("X-csrftoken") == CSRF_TOKEN

    @staticmethod
    def challenges(scheme, digest):
        """The WWW-Authenticate fields of a 401: Digest, Basic, or both (Basic first)."""
        basic = ("WWW-Authenticate", 'Basic realm="dev"')
        return {"digest": [("WWW-Authenticate", digest)], "basic": [basic],
                "both": [basic, ("WWW-Authenticate", digest)]}[scheme]

    @staticmethod
    def auth_ok(auth, method, uri, scheme):
        """Basic credentials pass only where Basic alone is offered."""
        if scheme == "basic":
            return auth == "Basic " + base64.b64encode(("%s:%s" % (ARGS.user, ARGS.password)).encode()).decode()
        return auth.startswith("Digest ") and digest_ok(auth, method, uri)

    def send_error(self, code, message=None, explain=None):
        # A device's web port does not answer bytes that are not HTTP; the
        # media-port probe of the route negotiation must see a silent close.
        if ARGS.role in ("device", "speaker"):
            self.close_connection = True
            return
        super().send_error(code, message, explain)

    # --- device: the web interface the embedded browser shows ----------------
    def web_cookies(self):
        jar = {}
        for part in (self.headers.get("Cookie") or "").split(";"):
            name, _, value = part.strip().partition("=")
            if name:
                jar[name] = value
        return jar

    def web_ui(self, method, p, body):
        jar = self.web_cookies()
        session = session_cookie().partition("=")[2]
        if jar.get("session") != session or jar.get("token") != CSRF_TOKEN:
            return self.reply(401, "<html><body>login needed</body></html>", {"Content-Type": "text/html"})
        if p == "/":
            query = urllib.parse.parse_qs(self.path.partition("?")[2])
            with WEB_LOCK:
                settings = dict(WEB_SETTINGS)
            log({"web_page": settings})
            return self.reply(200, web_page(jar.get("lg", ""), settings, "saved" in query),
                              {"Content-Type": "text/html; charset=utf-8"})
        if p == "/web/settings" and method == "POST":
            form = urllib.parse.parse_qs(body)
            name = (form.get("device_name") or [""])[0].strip()
            if (form.get("csrf") or [""])[0] != CSRF_TOKEN:
                return self.reply(403)
            if not 0 < len(name) <= WEB_NAME_MAX:
                return self.reply(400, "<html><body>The device name takes 1 to %d characters.</body></html>"
                                  % WEB_NAME_MAX, {"Content-Type": "text/html; charset=utf-8"})
            with WEB_LOCK:
                WEB_SETTINGS["device_name"] = name
            log({"web_setting": {"device_name": name}})
            # Back to the page, which shows what the device now keeps.
            return self.reply(303, "", {"Location": "/?saved=1"})
        if p == "/web/csrf":
            return self.reply(200, json.dumps({"csrf": CSRF_TOKEN}), {"Content-Type": "application/json"})
        if p == "/web/download/fw.bin":
            return self.reply(200, b"FIRMWARE" * 64, {"Content-Type": "application/octet-stream",
                                                      "Content-Disposition": 'attachment; filename="fw.bin"'})
        if p == "/web/upload" and method == "POST":
            if self.headers.get("X-csrftoken") != CSRF_TOKEN:
                return self.reply(403)
            return self.reply(200, json.dumps({"result": "success", "bytes": len(body)}))
        return self.reply(404)

    def role_speaker(self, method, body):
        route = self.path.split("?", 1)[0]
        if self.authed() and http_speaker_peer.answer(self, route, log):
            return
        return self.role_device(method, body)

    def role_device(self, method, body):
        # The client makes each request unique with a query; the path decides.
        p = self.path.split("?", 1)[0]
        if opt("web_ui", False) and (p == "/" or p.startswith("/web/")):
            return self.web_ui(method, p, body)
        # Without a status given the device has no such page: 404, as the
        # route probe of an "auto" login expects of an HTTP(S) device.
        for path, answer in (("/new-cgi-bin/mediaport.cgi", ARGS.cgi_new), ("/cgi-bin/mediaport.cgi", ARGS.cgi_old)):
            if p == path:
                status, _, port = (answer or "404").partition(":")
                return self.reply(int(status), "<port>%s</port>" % port if port else "")
        if p == "/API/Login/Range":
            data = {"http_api_version": "1.0", "password_enc": bool(opt("password_enc", False)),
                    "default_username": json.loads('"%s"' % opt("default_user", "admin"))}
            if opt("first_login", False):
                data["first_login_flag"] = True
            for flag in opt("recover").split(",") if opt("recover") else []:
                data[flag] = True
            return self.reply(200, json.dumps({"data": data}))
        if p == "/API/Web/Login":
            auth = self.headers.get("Authorization", "")
            if self.stale_nonce(auth, method, p, 'Digest realm="dev", qop="auth,auth-int", nonce="%s", '
                                                 'opaque="op4que"', "stale=true"):
                return
            if not self.auth_ok(auth, method, p, opt("login_auth", "digest")):
                if ARGS.refuse == "verify_failed" and auth:
                    return self.reply(400, json.dumps({"error_code": "verify_failed"}))
                return self.reply(401, "", self.challenges(opt("login_auth", "digest"),
                                                           'Digest realm="dev", qop="auth,auth-int", nonce="n0nce", '
                                                           'opaque="op4que"'))
            if opt("block"):
                count, _, seconds = opt("block").partition(":")
                return self.reply(400, json.dumps({"error_code": "login_failed_or_block",
                                                   "data": {"loginlimitcount": int(count),
                                                            "times": int(seconds or 30)}}))
            if ARGS.refuse:
                return self.reply(400, json.dumps({"error_code": ARGS.refuse}))
            LOGGED_IN.set()
            return self.reply(200, json.dumps({"result": "success"}),
                              {"Set-Cookie": session_cookie(), "X-csrftoken": CSRF_TOKEN})
        if p in ("/API/Test/Basic", "/API/Test/Both"):
            scheme = "basic" if p == "/API/Test/Basic" else "both"
            if not self.auth_ok(self.headers.get("Authorization", ""), method, p, scheme):
                return self.reply(401, "", self.challenges(scheme, 'Digest realm="dev", qop="auth", nonce="n2", '
                                                                   'opaque="op4que"'))
            return self.reply(200, json.dumps({"ok": True}))
        if p == "/API/Test/Digest":
            auth = self.headers.get("Authorization", "")
            # The flag in capitals: it is case-insensitive.
            if self.stale_nonce(auth, method, p, 'Digest realm="dev", qop="auth", nonce="%s", opaque="op4que"',
                                'STALE=TRUE'):
                return
            if not auth.startswith("Digest ") or not digest_ok(auth, method, p):
                return self.reply(401, "", {"WWW-Authenticate":
                                            'Digest realm="dev", qop="auth", nonce="n1", opaque="op4que"'})
            return self.reply(200, json.dumps({"ok": True}))
        if p in [m for m in opt("missing").split(",") if m]:
            return self.reply(404, "")
        if http_voice_peer.answer(self, p, method, body, log):
            return
        polls = ("/API/Login/Heartbeat", "/API/Event/Check")
        if self.refuse_session(p):
            return
        if not self.authed():
            if opt("polls_after_refusal", False):
                # The heartbeat and event polls of the ended session still pass
                # until another request met the end first.
                if p in polls and not REFUSED_AFTER_END.is_set() and self.headers.get("Cookie") == SESSION_COOKIE:
                    return self.reply(200, "{}")
                REFUSED_AFTER_END.set()
            return self.reply(401, "")
        route = p.split("?", 1)[0]  # the client appends a time stamp as query
        # A catalogue with a scenario store answers its own paths first
        # (it serves the cross-counting setup read of the scene window).
        if http_ai_scene_peer.answer(self, route, body, log):
            return
        if http_ai_stats_peer.answer(self, route, body, log):
            return
        if http_ai_faces_peer.answer(self, route, body, log):
            return
        if http_ai_alarm_peer.answer(self, route, body, log):
            return
        if http_ai_recognition_peer.answer(self, route, body, log):
            return
        if http_ai_plates_peer.answer(self, route, body, log):
            return
        if http_ai_plate_db_peer.answer(self, route, body, log):
            return
        if route.startswith(("/API/AI/Setup/", "/API/Schedules/AI/")) and http_ai_setup_peer.answer(self, route, body, log):
            return
        if (route.startswith("/API/AI/") or route == "/API/Playback/SearchMonth/Get") and http_ai_peer.answer(
                self, route, body, log):
            return
        if http_switch_peer.answer(self, route, body, log):
            return
        if http_serial_peer.answer(self, route, body, log):
            return
        if route.startswith("/API/PreviewChannel/ManualAlarm/"):
            return self.manual_alarm(route, body)
        if route in ARMING_PATHS:
            return self.arming(route, body)
        if route in SCRIPT:
            return self.reply(200, json.dumps(SCRIPT[route]), JSON_TYPE)
        if p == "/API/Web/Get_Private_Key":
            return self.reply(200, json.dumps({"id_keys": [{"id": "k-id-1", "key": "k-secret-1"}]}))
        if p == "/API/Login/DeviceInfo/Get":
            data = {"channel_num": 4, "analog_channel_num": 0, "dev_type": 5, "mac_addr": "00:11:22:33:44:55"}
            if opt("ai", False):
                data.update({"support_face_config": True, "support_human_vehicle_search": True})
                data.update(http_ai_recorder_peer.ABILITIES)
            return self.reply(200, json.dumps({"data": data}))
        if p == "/API/Login/DevicePage/Get" and isinstance(http_ai_peer.catalogue().get("device_page"), dict):
            return self.device_page(p)
        if p == "/API/Login/DevicePage/Get" and opt("ai", False):
            # The AI menu: the alarm and the setup pages of every AI function.
            pages = ["chn_ai_fd", "chn_ai_pvd", "chn_ai_pid", "chn_ai_lcd", "chn_ai_cc", "chn_heat_map", "chn_ai_cd",
                     "chn_ai_qd", "chn_ai_lpd", "chn_ai_rsd", "ai_schedules"]
            ai = {"title": "AI", "sub": [http_ai_recorder_peer.alarm_menu(),
                                         {"title": "Setup", "pages": [{"page": k} for k in pages]}]}
            return self.reply(200, json.dumps({"result": "success", "data": {"main": [ai]}}), JSON_TYPE)
        if p == "/API/Login/ChannelInfo/Get":
            items = [{"channel": "CH%d" % i} for i in range(1, 5)]
            return self.reply(200, json.dumps({"data": {"channel_param": {"items": items}}}))
        if route == "/API/SystemInfo/Base/Get":
            # Device texts that a report must carry unchanged: quotes, commas, a leading "=".
            return self.reply(200, json.dumps({"result": "success", "data": {
                "device_name": 'Gate "North", 2', "software_version": "=1+2", "ie_client_version": "-v3",
                "ip_address": "127.0.0.1", "mac_address": "@00:11:22:33:44:55", "hdd_volume": "2"}}), JSON_TYPE)
        if route == "/API/StorageConfig/Disk/Get":
            return self.reply(200, json.dumps({"result": "success", "data": {"disk_info": [
                {"id": 1, "serial_no": 'SN "7", x', "model": "+HDD", "free_size": 1048576, "total_size": 2097152,
                 "free_time": 7199, "total_time": 36000}, {}]}}), JSON_TYPE)
        if route == "/API/SystemInfo/Channel/Get":
            return self.reply(200, json.dumps({"result": "success", "data": {"channel_info": {
                "CH10": {"alias": "=cmd|' /c calc'!A0", "state": "Online", "mainstream": "1920x1080,25fps",
                         "substream": "704x576,15", "mobile_stream": "352x288"},
                "CH2": {"alias": 'Door "B"', "state": "Offline", "mainstream": "", "substream": "",
                        "mobile_stream": ""},
                "CH1": {"alias": "Lobby, east", "state": "Online", "mainstream": "2560x1440",
                        "substream": "640x360", "mobile_stream": ""}}}}), JSON_TYPE)
        if p == "/API/Event/Check":
            # --event-script: the push bodies of the first checks, one per check, in order.
            with EVENT_LOCK:
                pushed = EVENTS.pop(0) if EVENTS else None
            if pushed is not None:
                return self.reply(200, json.dumps(pushed), JSON_TYPE)
            threading.Event().wait(0.2)
            return self.reply(200, json.dumps({"data": {"reader_id": 3, "sequence": 9, "lap_number": 1}}))
        if opt("channel_config", False) and route.startswith(
                ("/API/ChannelConfig/OSD/Get", "/API/ChannelConfig/OSD/Set", "/API/ChannelConfig/Color/",
                 "/API/ChannelConfig/Deterrence/Control/")):
            return self.channel_config(route, body)
        if route.startswith("/API/PreviewChannel/Floodlight2AudioAlarm/") or route == "/API/Maintenance/MobileDevInfo/Set":
            return self.device_setting(route, body)
        if route == "/API/Maintenance/MobileDevInfo/Get":
            return self.mobile_dev_info()
        if route.startswith("/API/PreviewChannel/PTZ/") or route in PTZ_PATHS:
            return self.ptz(route, body)
        if route == "/API/Maintenance/TransKey/Get":
            # The salt of the parameter import: --salt-keys is the JSON list of
            # {"key", "seq", "iter"} given out ([] for none).
            return self.reply(200, json.dumps({"result": "success",
                                               "data": {"Key_lists": json.loads(opt("salt_keys", "[]") or "[]")}}),
                              JSON_TYPE)
        if route == "/API/Maintenance/ParamManagement/Set":
            return self.reply(200, json.dumps({"result": "success", "data": {"state": opt("import_state", "Success")}}),
                              JSON_TYPE)
        if route == "/API/Maintenance/Log/Search":
            return self.log_search(body)
        if route in AUDIO_PATHS:
            return self.audio(route, body)
        if route == "/API/Playback/SearchRecord/Set":
            return self.record_lock(body)
        if route == "/API/Playback/Picture/Get":
            return self.playback_picture(body)
        if p == "/API/Login/Heartbeat":
            return self.reply(200, "{}")
        if p == "/API/Web/Logout":
            return self.reply(200, "{}")
        return self.reply(404, "")

    def stale_nonce(self, auth, method, p, challenge, flag):
        """--stale-nonces: True when this answer got a 401 (its nonce called
        stale, or an answer to a nonce no longer given refused)."""
        budget = opt("stale_nonces")
        if not budget:
            return False
        if not auth:
            # A new login starts from the plain challenge and its nonce.
            with STALE_LOCK:
                NONCES.pop(p, None)
        if not auth.startswith("Digest ") or not digest_ok(auth, method, p):
            return False
        used = parse_digest(auth).get("nonce", "")
        with STALE_LOCK:
            given = NONCES.get(p)
            if given is not None and used != given:
                stale = None
            elif budget != "all" and STALE[0] >= int(budget):
                return False
            else:
                STALE[0] += 1
                stale = used if opt("stale_same_nonce", False) else "st4le%d" % STALE[0]
                NONCES[p] = stale
        if stale is None:
            log({"old_nonce": p, "nonce": used})
            self.reply(401, "", {"WWW-Authenticate": challenge % given})
            return True
        log({"stale": p, "nonce": stale})
        self.reply(401, "", {"WWW-Authenticate": challenge % stale + ", " + flag})
        return True

    def refuse_session(self, p):
        """--refuse-requests: True when this request got the refusal."""
        budget = opt("refuse_requests")
        if not budget or "?" not in self.path or p == "/API/Web/Logout" or not LOGGED_IN.is_set():
            return False
        with REFUSE_LOCK:
            if budget != "all":
                if REFUSED[0] >= int(budget):
                    return False
                REFUSED[0] += 1
        log({"refused": p})
        self.reply(401, "", {"WWW-Authenticate": 'Digest realm="dev", qop="auth", nonce="n2", opaque="op4que"'})
        return True

    def answer_override(self, headers=None):
        """--answer silent or failed: True when the request got that answer."""
        answer = opt("answer", "success")
        if answer == "silent":
            threading.Event().wait(30)
            self.close_connection = True
            return True
        if answer == "failed":
            self.reply(200, json.dumps({"result": "failed"}), headers)
            return True
        return False

    def request_data(self, body):
        """The "data" of a JSON request body; None, after a 400 answer, when the body is no JSON."""
        try:
            return json.loads(body or "{}").get("data", {})
        except ValueError:
            self.reply(400, json.dumps({"result": "failed"}), JSON_TYPE)
            return None

    def log_search(self, body):
        """The device's own log: --log-rows records of the asked main type
        ("Alarm" for "All"), one a second from 10:00:00 on the start date."""
        if self.answer_override(JSON_TYPE):
            return None
        data = self.request_data(body)
        if data is None:
            return None
        main = data.get("main_type", "All")
        rows = [{"main_type": "Alarm" if main == "All" else main, "sub_type": "MotionStart",
                 "channel": "CH%d" % (i % 4 + 1), "start_date": data.get("start_date", ""),
                 "start_time": "10:%02d:%02d" % (i // 60 % 60, i % 60), "end_time": "", "record": i % 2 == 0,
                 "user": "admin", "result_code": "operate_success", "access_source": "", "ip": "127.0.0.1"}
                for i in range(int(opt("log_rows", 3)))]
        return self.reply(200, json.dumps({"result": "success", "data": {"log": rows}}), JSON_TYPE)

    def record_lock(self, body):
        """Locks or unlocks the asked records: "res" per record, false for --lock-refuse."""
        if self.answer_override(JSON_TYPE):
            return None
        data = self.request_data(body)
        if data is None:
            return None
        refused = {int(x) for x in opt("lock_refuse", "").split(",") if x.strip()}
        result = [{"res": int(r.get("record_id", -1)) not in refused, "record_id": r.get("record_id"),
                   "disk_event_id": r.get("disk_event_id")} for r in data.get("record", [])]
        return self.reply(200, json.dumps({"result": "success", "data": {"result": result}}), JSON_TYPE)

    def playback_picture(self, body):
        """The picture list of a day search, or one picture by its "pic_info" (see above)."""
        if self.answer_override(JSON_TYPE):
            return None
        data = self.request_data(body)
        if data is None:
            return None
        if "pic_info" not in data:
            channels = data.get("channel") or ["CH1"]
            start = "%s %s" % (data.get("start_date", "01/01/2024"), data.get("start_time", "00:00:00"))
            names = []
            for i in range(opt("pictures", 0)):
                names.append({"pic_info": "%s|%s|%d" % (channels[i % len(channels)], start, i)})
            return self.reply(200, json.dumps({"result": "success",
                                               "data": {"all_pic_num": len(names), "all_pic_info": names}}),
                              JSON_TYPE)
        channel, _, rest = str(data["pic_info"]).partition("|")
        start, _, index = rest.partition("|")
        try:
            when = datetime.datetime.strptime(start, "%m/%d/%Y %H:%M:%S") + datetime.timedelta(seconds=10 * int(index))
        except ValueError:
            return self.reply(200, json.dumps({"result": "failed", "reason": "no such picture"}), JSON_TYPE)
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "picture.jpg"), "rb") as f:
            image = base64.b64encode(f.read()).decode()
        number = "".join(ch for ch in channel if ch.isdigit()) or "1"
        picture = {"channel": "IP_CH" + number, "time": when.strftime("%Y/%m/%d %H:%M:%S"), "image": image}
        return self.reply(200, json.dumps({"result": "success", "data": {"picture": picture}}), JSON_TYPE)

    def device_setting(self, p, body):
        if self.answer_override(JSON_TYPE):
            return None
        data = self.request_data(body)
        if data is None:
            return None
        channel = str(data.get("channel", "CH1"))
        with LIGHTS_LOCK:
            state = LIGHTS.setdefault(channel, {"channel": channel, "floodlight_switch": False,
                                                "audioAlarm_switch": False, "redBlueLight_switch": False})
            if p.endswith("/Set"):
                for key in ("floodlight_switch", "audioAlarm_switch", "redBlueLight_switch", "floodlight_value",
                            "audioAlarm_value"):
                    if key in data:
                        state[key] = data[key]
            reply = dict(state)
        return self.reply(200, json.dumps({"result": "success", "data": reply}), JSON_TYPE)

    def channel_config(self, p, body):
        """Name overlay, colour and deterrence settings of the channels."""
        if self.answer_override(JSON_TYPE):
            return None
        try:
            request = json.loads(body or "{}")
        except ValueError:
            return self.json_reply(400, json.dumps({"result": "failed"}))
        if not isinstance(request, dict):
            return self.json_reply(400, json.dumps({"result": "failed"}))
        data = request.get("data", {}) if isinstance(request.get("data", {}), dict) else {}
        kind, _, action = p.rpartition("/")
        with LIGHTS_LOCK:
            if kind == "/API/ChannelConfig/Deterrence/Control":
                state = CHANNEL_CONFIG.setdefault(("deterrence", "CH1"), dict(DETERRENCE_DEFAULT))
                if action == "Set":
                    items = request.get("channel_info")
                    if not isinstance(items, list) or not items or not isinstance(items[0], dict):
                        return self.json_reply(400, json.dumps({"result": "failed"}))
                    state.update(items[0])
                    return self.json_reply(200, json.dumps({"status": "success"}))
                return self.json_reply(200, json.dumps({"status": "success", "http_body": json.dumps(
                    {"channel_info": [dict(state)], "version": "1.0"})}))
            osd = kind == "/API/ChannelConfig/OSD"
            default = OSD_DEFAULT if osd else COLOR_DEFAULT
            if action == "Set":
                info = data.get("channel_info")
                if not isinstance(info, dict) or not info:
                    return self.json_reply(400, json.dumps({"result": "failed"}))
                for channel, values in info.items():
                    if not isinstance(values, dict):
                        return self.json_reply(200, json.dumps({"result": "failed"}))
                    if not osd:
                        for key, limits in COLOR_RANGE.items():
                            value = values.get(key)
                            if "max" in limits and value is not None and not (
                                    isinstance(value, int) and limits["min"] <= value <= limits["max"]):
                                return self.json_reply(200, json.dumps({"result": "failed"}))
                    state = CHANNEL_CONFIG.setdefault((kind, channel), json.loads(json.dumps(default)))
                    state.update(values)
                return self.json_reply(200, json.dumps({"result": "success"}))
            channels = data.get("channel", [])
            channels = channels if isinstance(channels, list) else [channels]
            if action == "Range":
                items = {str(c): {"items": COLOR_RANGE} for c in channels}
                return self.json_reply(200, json.dumps({"result": "success",
                                                         "data": {"channel_info": {"items": items}}}))
            info = {}
            for channel in channels:
                key = (kind, str(channel))
                if action == "Default" or key not in CHANNEL_CONFIG:
                    CHANNEL_CONFIG[key] = json.loads(json.dumps(default))
                    if osd:
                        CHANNEL_CONFIG[key]["name"]["text"] = str(channel)
                info[str(channel)] = CHANNEL_CONFIG[key]
            return self.json_reply(200, json.dumps({"result": "success", "data": {"channel_info": info}}))

    def manual_alarm(self, p, body):
        if self.answer_override(JSON_TYPE):
            return None
        with LIGHTS_LOCK:
            if p.endswith("/Set"):
                try:
                    data = json.loads(body or "{}").get("data", {})
                except ValueError:
                    return self.reply(400, json.dumps({"result": "failed"}), JSON_TYPE)
                MANUAL.update({k: bool(v) for k, v in data.items()})
                return self.reply(200, json.dumps({"result": "success"}), JSON_TYPE)
            return self.reply(200, json.dumps({"result": "success", "data": dict(MANUAL)}), JSON_TYPE)

    def arming(self, p, body):
        with LIGHTS_LOCK:
            if p.endswith("/Set"):
                try:
                    data = json.loads(body or "{}").get("data", {})
                except ValueError:
                    return self.reply(400, json.dumps({"result": "failed"}), JSON_TYPE)
                key = "enable" if "IPCDisarming" in p else "disarming"
                if not isinstance(data.get(key), bool):
                    return self.reply(200, json.dumps({"result": "failed"}), JSON_TYPE)
                ARMING["disarming"] = data[key]
                return self.reply(200, json.dumps({"result": "success"}), JSON_TYPE)
            state = ARMING["disarming"]
            return self.reply(200, json.dumps({"result": "success", "data": {"disarming": state, "enable": state}}),
                              JSON_TYPE)

    def audio(self, p, body):
        """The input and output volumes of the channels."""
        with LIGHTS_LOCK:
            if p.endswith("/Get"):
                data = {"channel_info": json.loads(json.dumps(AUDIO)), "audio_mode": "kept"}
                return self.json_reply(200, json.dumps({"result": "success", "data": data}))
            try:
                request = json.loads(body or "{}")
            except ValueError:
                request = None
            if not isinstance(request, dict) or not isinstance(request.get("data", {}), dict):
                return self.json_reply(400, json.dumps({"result": "failed"}))
            info = request.get("data", {}).get("channel_info", {})
            if not isinstance(info, dict):
                return self.json_reply(400, json.dumps({"result": "failed"}))
            for channel, values in info.items():
                known = AUDIO.get(channel)
                if known is None or "reason" in known or not isinstance(values, dict):
                    return self.json_reply(200, json.dumps({"result": "failed"}))
                for key in ("in_volume", "out_volume"):
                    value = values.get(key, known[key])
                    if not isinstance(value, int) or not 0 <= value <= 10:
                        return self.json_reply(200, json.dumps({"result": "failed"}))
            for channel, values in info.items():
                AUDIO[channel].update({k: values[k] for k in ("in_volume", "out_volume") if k in values})
            return self.json_reply(200, json.dumps({"result": "success"}))

    def mobile_dev_info(self):
        if self.answer_override(JSON_TYPE):
            return None
        state = opt("mobile_dev", "1")
        data = {} if state == "none" else {"MobileDevEnable": state}
        return self.reply(200, json.dumps({"result": "success", "data": data}), JSON_TYPE)

    def json_reply(self, status, text):
        return self.reply(status, text, JSON_TYPE)

    def ptz(self, p, body):
        """PTZ, device time, tags and the zero channel: --ptz-panel picks the
        capability answer, --ptz-answer success, failed (commands and
        settings refused with --ptz-reason) or silent (no answer)."""
        answer = opt("ptz_answer", "success")
        if answer == "silent":
            threading.Event().wait(30)
            self.close_connection = True
            return None
        try:
            data = json.loads(body or "{}").get("data", {})
        except ValueError:
            return self.json_reply(400, json.dumps({"result": "failed", "reason": "bad body"}))
        if answer == "failed" and (p.endswith("/Control") or p.endswith("/Set")):
            return self.json_reply(200, json.dumps({"result": "failed", "reason": opt("ptz_reason", "refused")}))
        channel = data.get("channel", "CH1") if isinstance(data, dict) else "CH1"
        if p == "/API/PreviewChannel/PTZ/Range":
            return self.json_reply(200, json.dumps({"result": "success", "data": dict(PTZ_RANGES[opt("ptz_panel", "v2")],
                                                                                  channel=channel)}))
        if p == "/API/PreviewChannel/PTZ/Get":
            return self.json_reply(200, json.dumps({"result": "success", "data": {
                "channel": channel, "speed": 4, "current_cruise_mode": "No_Cruise",
                "preset_point_obj": [{"no": 1, "name": "Gate", "add": True, "time": 10},
                                     {"no": 2, "name": "Yard", "add": False}],
                "zoom_slider": 30, "focus_slider": 60}}))
        if p == "/API/PreviewChannel/PTZ/Control/Progress":  # the lens has finished: control accepted again
            return self.json_reply(200, json.dumps({"result": "success", "data": {"channel": channel, "isctl": True}}))
        if p == "/API/SystemConfig/DateTime/Get":
            return self.json_reply(200, json.dumps({"result": "success", "data": {
                "date": opt("device_date", "31/12/2023"), "time": "23:59:58",
                "date_format": opt("date_format", "DD/MM/YYYY")}}))
        if p == "/API/PreviewChannel/ZeroChnState/Get":
            return self.json_reply(200, json.dumps({"result": "success", "data": {
                "split_mode": 4, "preview_mode": 0, "chn_list": [1, 2]}}))
        return self.json_reply(200, json.dumps({"result": "success", "data": {"channel": channel}}))

    # --- P2P relay helper -------------------------------------------------
    def role_helper(self, method, body):
        if self.path in ("/StartP2P", "/EventCheck"):
            if self.path == "/StartP2P":
                return self.reply(200, json.dumps({"p2p_seq": 7, "port": ARGS.target_port,
                                                   "protocol": opt("helper_protocol", "media"),
                                                   "p2p_mode": "relay", "vid": 1, "pid": 2, "gid": 3,
                                                   "type": "p2p_result"}))
            event = next_helper_event()
            if event:
                return self.reply(200, event)
            threading.Event().wait(0.3)
            return self.reply(200, json.dumps({"type": "heartbeat"}))
        if self.path == "/Check":  # the media port of a device behind a switch port: --target-port
            return self.reply(200, json.dumps({"result": "success", "media_port": ARGS.target_port}))
        return self.reply(200, "{}")

    # --- ID directory -----------------------------------------------------
    def role_directory(self, method, body):
        # "/queryinfo.php" for the "id" kind, "/get_info" for "quarn qn".
        if self.path.startswith("/queryinfo.php?DevID=") or self.path.startswith("/get_info?dev_id="):
            wan = "<RemoteIP>%s</RemoteIP>" % ARGS.wan if ARGS.wan else ""
            xml = ("<Info><LocalIP>%s</LocalIP><HttpPort>%d</HttpPort><MediaPort>%d</MediaPort>%s</Info>"
                   % (ARGS.lan, ARGS.target_port, ARGS.target_port, wan))
            return self.reply(200, xml)
        return self.reply(404, "")

    # --- DDNS name --------------------------------------------------------
    def role_ddns(self, method, body):
        return self.reply(302, "", {"Location": "http://127.0.0.1:%d/" % ARGS.target_port})


    # --- firmware upload -------------------------------------------------
    def role_upload(self, method, body):
        p = self.path.split("?", 1)[0]
        if p == "/redirect":
            # Another host name for the same server: the client must not follow.
            return self.reply(307, "", {"Location": "http://localhost:%d/upgrade" % self.server.server_address[1]})
        if method != "POST" or p != "/upgrade":
            return self.reply(404)
        auth = self.headers.get("Authorization", "")
        if ARGS.upload_auth == "basic":
            want = "Basic " + base64.b64encode(("%s:%s" % (ARGS.user, ARGS.password)).encode()).decode()
            scheme, ok = "basic", auth == want
            challenge = 'Basic realm="upload"'
        else:
            scheme, ok = "digest", auth.startswith("Digest ") and digest_ok(auth, "POST", self.path)
            challenge = ('Digest realm="upload", qop="auth", nonce="%s", opaque="op4que", algorithm=MD5'
                         % UPLOAD_NONCE)
        if not ok:
            return self.reply(401, "", {"WWW-Authenticate": challenge})
        status = ARGS.upload_status
        log({"upload": {"bytes": len(self.raw_body), "sha256": hashlib.sha256(self.raw_body).hexdigest(),
                        "auth": scheme, "status": status, "host": self.headers.get("Host", "")}})
        return self.reply(status, json.dumps({"result": "success" if status == 200 else "failed"}))


UPLOAD_NONCE = "n0nce-upl0ad"


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def get_request(self):
        sock, addr = super().get_request()
        if TLS_CONTEXT[0] is not None:
            # The handshake runs in the connection's thread, at its first read.
            sock = TLS_CONTEXT[0].wrap_socket(sock, server_side=True, do_handshake_on_connect=False)
        return sock, addr


def make_certificate(name):
    """A fresh self-signed certificate: its TLS context and SHA-256 fingerprint."""
    folder = tempfile.mkdtemp(prefix="http_peer_cert")
    cert = os.path.join(folder, "cert.pem")
    key = os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-days", "2", "-subj", "/CN=" + name, "-keyout", key, "-out", cert],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)
    with open(cert) as f:
        der = ssl.PEM_cert_to_DER_cert(f.read())
    return ctx, hashlib.sha256(der).hexdigest()


def new_certificate():
    """Switches new connections to a freshly made certificate."""
    TLS_CONTEXT[0], sha = make_certificate("device-renewed")
    log({"control": "new-cert", "sha256": sha})


def end_sessions():
    REFUSED_AFTER_END.clear()
    SESSION_GENERATION[0] += 1
    if opt("password_after_end"):
        ARGS.password = opt("password_after_end")
    log({"control": "end-sessions"})


def main():
    global ARGS
    ap = argparse.ArgumentParser()
    ap.add_argument("role", choices=["device", "speaker", "helper", "directory", "ddns", "upload"])
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--user", default="admin")
    ap.add_argument("--password", default="pw")
    ap.add_argument("--target-port", type=int, default=0)
    ap.add_argument("--refuse", default="")
    ap.add_argument("--log")
    ap.add_argument("--lan", default="127.0.0.1")
    ap.add_argument("--bind", default="127.0.0.1", help="the address to listen on (\"::1\": a device at an IPv6 address)")
    ap.add_argument("--wan", default="")
    ap.add_argument("--cgi-new", default="", help="status[:port] of /new-cgi-bin/mediaport.cgi (default 404)")
    ap.add_argument("--cgi-old", default="", help="status[:port] of /cgi-bin/mediaport.cgi (default 404)")
    ap.add_argument("--ai", action="store_true",
                    help="/API/Login/DeviceInfo/Get reports the AI abilities (face configuration, human and vehicle, "
                         "face attributes, PID/LCD, cross counting, face attendance), /API/Login/DevicePage/Get the "
                         "AI menu with the alarm and setup pages of every AI function, and without KV_AI_CATALOGUE "
                         "the device keeps its own AI alarm settings and face groups (http_ai_recorder_peer.py)")
    ap.add_argument("--password-enc", action="store_true", help="/API/Login/Range reports password_enc")
    ap.add_argument("--first-login", action="store_true", help="/API/Login/Range reports first_login_flag")
    ap.add_argument("--default-user", default="admin",
                    help="default_username that /API/Login/Range reports (JSON escapes such as \\u540d read)")
    ap.add_argument("--recover", default="",
                    help="comma-separated recovery flags /API/Login/Range reports true (support_recover_password, "
                         "use_recover_password, recover_password_need_authentication, set_recover_password_enable, "
                         "set_recover_password_flag)")
    ap.add_argument("--block", default="",
                    help="count[:seconds]: refuse the login with login_failed_or_block, the attempts left and the lock time")
    ap.add_argument("--answer", default="success", choices=["success", "failed", "silent"],
                    help="answer of the light and USB settings and of the USB state query")
    ap.add_argument("--log-rows", type=int, default=3, help="records of /API/Maintenance/Log/Search")
    ap.add_argument("--mobile-dev", default="1", help="MobileDevEnable that /API/Maintenance/MobileDevInfo/Get reports (none: its data lacks the value)")
    ap.add_argument("--web-ui", action="store_true", help="serve the device's web interface (see above)")
    ap.add_argument("--channel-config", action="store_true",
                    help="serve the channel settings paths (OSD, Color, Deterrence); without it they answer 404")
    ap.add_argument("--disarming", default="false", choices=["true", "false"],
                    help="the disarming state the arming paths start with")
    ap.add_argument("--ptz-panel", default="v2", choices=["v2", "lens", "old"], help="PTZ capability answer")
    ap.add_argument("--ptz-answer", default="success", choices=["success", "failed", "silent"],
                    help="answer of the PTZ, device time, tag and zero-channel requests")
    ap.add_argument("--ptz-reason", default="refused", help="the reason of a failed PTZ answer")
    ap.add_argument("--date-format", default="DD/MM/YYYY", help="date_format of the device time")
    ap.add_argument("--device-date", default="31/12/2023", help="date of the device time")
    ap.add_argument("--self-signed", action="store_true", help="HTTPS with a certificate made at start")
    ap.add_argument("--script", default="", help="JSON file: path to the reply the device sends for it")
    ap.add_argument("--event-script", default="",
                    help="JSON file: a list of bodies answered to the first /API/Event/Check requests, in order")
    ap.add_argument("--polls-after-refusal", action="store_true",
                    help="once SIGUSR2 ended the sessions, heartbeats and event checks are answered only after "
                         "another request was refused")
    ap.add_argument("--password-after-end", default="",
                    help="the password that holds once SIGUSR2 ended the sessions")
    ap.add_argument("--salt-keys", default="[]",
                    help="JSON list of the salts /API/Maintenance/TransKey/Get gives out")
    ap.add_argument("--import-state", default="Success",
                    help='"state" of the /API/Maintenance/ParamManagement/Set answer')
    ap.add_argument("--audio", default="", help="JSON file: the channel_info of /API/DeviceConfig/Audio/Get")
    ap.add_argument("--upload-auth", default="digest", choices=["digest", "basic"],
                    help="upload: the one scheme /upgrade challenges with")
    ap.add_argument("--upload-status", type=int, default=200, help="upload: status of an authorised upload")
    ap.add_argument("--refuse-requests", default="",
                    help="N or all: client requests answered 401 with a Digest challenge after the first login")
    ap.add_argument("--stale-nonces", default="",
                    help="N or all: right Digest answers to the login and /API/Test/Digest called stale (see above)")
    ap.add_argument("--stale-same-nonce", action="store_true",
                    help="with --stale-nonces: the stale challenge gives the answered nonce again")
    ap.add_argument("--pictures", type=int, default=0, help="pictures /API/Playback/Picture/Get lists")
    ap.add_argument("--lock-refuse", default="", help="record ids whose lock /API/Playback/SearchRecord/Set refuses")
    ap.add_argument("--event-file", default="",
                    help="helper: lines of this file answer the /EventCheck requests one by one (status events)")
    ap.add_argument("--login-auth", default="digest", choices=["digest", "basic", "both"],
                    help="device: the challenges /API/Web/Login answers 401 with (both: Basic, then Digest)")
    ap.add_argument("--helper-protocol", default="media",
                    help="helper: the protocol /StartP2P names for the tunnel (media, http or https)")
    ap.add_argument("--missing", default="",
                    help="comma-separated paths the device answers 404 (for a heartbeat path the device lacks)")
    ARGS = ap.parse_args()
    if ARGS.audio:
        with open(ARGS.audio) as f:
            AUDIO.clear()
            AUDIO.update(json.load(f))
    if ARGS.event_script:
        with open(ARGS.event_script) as f:
            EVENTS.extend(json.load(f))
    if ARGS.script:
        with open(ARGS.script) as f:
            SCRIPT.update(json.load(f))
        MANUAL.update(SCRIPT.get("/API/PreviewChannel/ManualAlarm/Get", {}).get("data", {}))
    ARMING["disarming"] = opt("disarming", "false") == "true"
    if ARGS.ai and not os.environ.get("KV_AI_CATALOGUE"):
        http_ai_peer.set_own_catalogue(http_ai_recorder_peer.catalogue())
    if ":" in ARGS.bind:
        Server.address_family = socket.AF_INET6
    srv = Server((ARGS.bind, 0), Handler)
    if ARGS.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(ARGS.cert, ARGS.key)
        TLS_CONTEXT[0] = ctx
    elif ARGS.self_signed:
        TLS_CONTEXT[0], sha = make_certificate("device")
        log({"control": "cert", "sha256": sha})
    if TLS_CONTEXT[0] is not None:
        signal.signal(signal.SIGUSR1, lambda *a: new_certificate())
    signal.signal(signal.SIGUSR2, lambda *a: end_sessions())
    print(srv.server_address[1], flush=True)
    srv.serve_forever()


if __name__ == "__main__":
    main()
