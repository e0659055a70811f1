"""Recording search, replay, recording control, snapshot, firmware upload and
pushed notifications of the simulated ONVIF camera (onvif_sim.py).

register(sim) adds to the simulator: the operations (request rules, replies),
a Digest-protected snapshot (a JPEG made by ffmpeg) and firmware upload on
the camera's own port, a Notify POSTed to the consumer address after each
Subscribe (with the HTTP answer logged), and, with "decoy": true, a second
listener on 127.0.0.2 that logs every request it gets with its credentials.
"""
import hashlib
import http.client
import os
import re
import subprocess
import tempfile
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

TSE = "http://www.onvif.org/ver10/search/wsdl"
TRP = "http://www.onvif.org/ver10/replay/wsdl"
TRC = "http://www.onvif.org/ver10/recording/wsdl"

DEFAULTS = {
    # Recording search: the recordings GetRecordingSearchResults lists, each a
    # token (recorded from the video source of the profile at its place) or
    # {"token", "source", "source_in": "video" (VideoSourceToken) | "id"
    # (SourceId only) | "none"}; the SearchState of its replies in turn (the
    # last one repeats); "recording_handout" "all" lists every recording in
    # every reply, "incremental" each recording once, one per reply.
    "recordings": ["Rec_1", "Rec_2"],
    "recording_states": ["Completed"],
    "recording_handout": "all",
    # Event search: the SearchState of each GetEventSearchResults reply in
    # turn (the last repeats); "none" answers without a ResultList.
    "event_states": ["Searching", "Searching", "Completed"],
    "event_results": 2,          # results per reply
    "replay_faults": [],         # recording tokens whose GetReplayUri fails
    "information_faults": [],    # recording tokens whose GetRecordingInformation fails
    "summary": {"DataFrom": "2026-12-01T00:00:00Z", "DataUntil": "2026-12-15T10:04:05Z", "NumberRecordings": 2},
    # Snapshot: where GetSnapshotUri points ("self", "decoy" = 127.0.0.2, "name"
    # = a host name, or one of the forms of host_uri), how the picture is protected ("digest", "basic", "none")
    # and what it answers ("jpeg", "empty", "404").
    "snapshot_host": "self",
    "snapshot_auth": "digest",
    "snapshot_body": "jpeg",
    # Firmware: whether StartFirmwareUpgrade names an UploadUri, and where (as
    # the snapshot's).
    "upload_uri": True,
    "upload_host": "self",
    "upload_delay": "PT5S",
    "expected_down_time": "PT2M",
    "notify_on_subscribe": False,  # POST a Notify to the consumer address after Subscribe
    "decoy": False,
}

SNAPSHOT_PATH = "/onvif/snapshot.jpg"
UPLOAD_PATH = "/onvif/upload/firmware"
DATETIME = re.compile(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?(Z|[+-]\d\d:\d\d)?")
DURATION = re.compile(r"PT\d+(\.\d+)?S")

sim = None  # the simulator module


def register(module):
    global sim
    sim = module
    for k, v in DEFAULTS.items():
        module.DEFAULTS.setdefault(k, v)
    module.SERVICES.update({TSE: "tse", TRP: "trp", TRC: "trc"})
    results = ["SearchToken", "MinResults?", "MaxResults?", "WaitTime?"]
    module.REQUESTS.update({
        (TSE, "FindRecordings"): ["Scope", "MaxMatches?", "KeepAliveTime"],
        (TSE, "GetRecordingSearchResults"): results,
        (TSE, "FindEvents"): ["StartPoint", "EndPoint?", "Scope", "SearchFilter", "IncludeStartState", "MaxMatches?",
                              "KeepAliveTime"],
        (TSE, "GetEventSearchResults"): results,
        (TSE, "GetRecordingSummary"): [],
        (TSE, "GetRecordingInformation"): ["RecordingToken"],
        (TRP, "GetReplayUri"): ["StreamSetup", "RecordingToken"],
        (TRP, "GetReplayConfiguration"): [],
        (TRC, "ExportRecordedData"): ["StartPoint?", "EndPoint?", "SearchScope", "FileFormat",
                                     "StorageDestination?"],
        (module.TRT, "SetSynchronizationPoint"): ["ProfileToken"],
        (module.TR2, "SetSynchronizationPoint"): ["ProfileToken"],
        (module.TRT, "GetSnapshotUri"): ["ProfileToken"],
        (module.TR2, "GetSnapshotUri"): ["ProfileToken"],
        (module.TDS, "StartFirmwareUpgrade"): [],
    })
    for op in ("FindRecordings", "GetRecordingSearchResults", "FindEvents", "GetEventSearchResults",
               "GetRecordingSummary", "GetRecordingInformation"):
        module.EXTRA_REPLIES[("tse", op)] = search_reply
    for op in ("GetReplayUri", "GetReplayConfiguration"):
        module.EXTRA_REPLIES[("trp", op)] = replay_reply
    module.EXTRA_REPLIES[("trc", "ExportRecordedData")] = export_reply
    for service in ("trt", "tr2"):
        module.EXTRA_REPLIES[(service, "SetSynchronizationPoint")] = media_reply
        module.EXTRA_REPLIES[(service, "GetSnapshotUri")] = media_reply
    module.EXTRA_REPLIES[("tds", "StartFirmwareUpgrade")] = firmware_reply
    module.EXTRA_GETS[SNAPSHOT_PATH] = get_snapshot
    module.EXTRA_POSTS[UPLOAD_PATH] = post_upload
    module.AFTER_ANSWER["Subscribe"] = push_notify
    module.STARTUP.append(startup)


def wrap(prefix, ns, name, inner):
    return '<%s:%s xmlns:%s="%s" xmlns:tt="%s">%s</%s:%s>' % (prefix, name, prefix, ns, sim.TT, inner, prefix, name)


def fault_body(cam, reason):
    e, t = cam.p("env"), cam.p("ter")
    return ('<%s:Fault><%s:Code><%s:Value>%s:Receiver</%s:Value><%s:Subcode><%s:Value>%s:NoRecording</%s:Value>'
            '</%s:Subcode></%s:Code><%s:Reason><%s:Text xml:lang="en">%s</%s:Text></%s:Reason></%s:Fault>'
            % (e, e, e, e, e, e, e, t, e, e, e, e, e, sim.xml_escape(reason), e, e, e))


def tt(name, value):
    return "<tt:%s>%s</tt:%s>" % (name, value, name)


def next_state(cam, key, states):
    with cam.lock:
        n = cam.__dict__.setdefault(key, 0)
        cam.__dict__[key] = n + 1
    return states[min(n, len(states) - 1)]


def check_values(values, durations=(), times=()):
    for name in durations:
        for v in values.get(name, []):
            if not DURATION.fullmatch(v):
                raise sim.BadRequest("%s: %r is not a duration" % (name, v))
    for name in times:
        for v in values.get(name, []):
            if not DATETIME.fullmatch(v):
                raise sim.BadRequest("%s: %r is not a date and time" % (name, v))


def recording_info(cam, i, rec):
    """One RecordingInformation of the recording search, in schema order."""
    if not isinstance(rec, dict):
        profiles = cam.cfg["profiles"]
        source = profiles[i].get("source", "VideoSource_%d" % i) if i < len(profiles) else "VideoSource_%d" % i
        rec = {"token": rec, "source": source}
    where = rec.get("source_in", "video")
    source = sim.xml_escape(rec.get("source", ""))
    src = tt("SourceId", source if where == "id" else "src") + tt("Name", "cam") + tt("Location", "") + tt(
        "Description", "") + tt("Address", "")
    if where == "video":
        src += tt("VideoSourceToken", source)
    return tt("RecordingInformation", tt("RecordingToken", sim.xml_escape(rec["token"])) + tt("Source", src)
              + tt("Content", "") + tt("RecordingStatus", "Recording"))


def search_reply(cam, op, body):
    cfg = cam.cfg
    values = sim.flatten(body)
    check_values(values, durations=("KeepAliveTime", "WaitTime"), times=("StartPoint", "EndPoint"))
    if op == "FindRecordings":
        return wrap("tse", TSE, "FindRecordingsResponse", "<tse:SearchToken>RecordingSearch_1</tse:SearchToken>")
    if op == "FindEvents":
        if values.get("IncludeStartState", [""])[0] not in ("true", "false"):
            raise sim.BadRequest("IncludeStartState is not a boolean")
        return wrap("tse", TSE, "FindEventsResponse", "<tse:SearchToken>EventSearch_1</tse:SearchToken>")
    if op == "GetRecordingSearchResults":
        with cam.lock:
            poll = cam.__dict__.get("_recording_polls", 0)
        state = next_state(cam, "_recording_polls", cfg["recording_states"])
        listed = [recording_info(cam, i, r) for i, r in enumerate(cfg["recordings"])]
        if cfg["recording_handout"] == "incremental":
            listed = listed[poll:poll + 1] if state != "Completed" else listed[poll:]
        return wrap("tse", TSE, "GetRecordingSearchResultsResponse",
                    "<tse:ResultList>%s%s</tse:ResultList>" % (tt("SearchState", state), "".join(listed)))
    if op == "GetEventSearchResults":
        state = next_state(cam, "_event_polls", cfg["event_states"])
        if state == "none":
            return wrap("tse", TSE, "GetEventSearchResultsResponse", "")
        items = ""
        for i in range(cfg["event_results"]):
            event = ('<tt:Event xmlns:wsnt="%s"><wsnt:Topic Dialect="http://www.onvif.org/ver10/tev/topicExpression/'
                     'ConcreteSet">tns1:RecordingHistory/Track/State</wsnt:Topic><wsnt:Message><tt:Message '
                     'UtcTime="2026-12-15T10:00:0%dZ"><tt:Data><tt:SimpleItem Name="IsDataPresent" Value="true"/>'
                     '</tt:Data></tt:Message></wsnt:Message></tt:Event>' % (sim.WSNT, i))
            items += tt("Result", tt("RecordingToken", "Rec_%d" % (i + 1)) + tt("TrackToken", "VIDEO001")
                        + tt("Time", "2026-12-15T10:00:0%dZ" % i) + event + tt("StartStateEvent", "false"))
        return wrap("tse", TSE, "GetEventSearchResultsResponse",
                    "<tse:ResultList>%s%s</tse:ResultList>" % (tt("SearchState", state), items))
    if op == "GetRecordingSummary":
        s = cfg["summary"]
        return wrap("tse", TSE, "GetRecordingSummaryResponse", "<tse:Summary>%s%s%s</tse:Summary>" % (
            tt("DataFrom", s["DataFrom"]), tt("DataUntil", s["DataUntil"]),
            tt("NumberRecordings", s["NumberRecordings"])))
    token = values.get("RecordingToken", [""])[0]
    if token in cfg["information_faults"]:
        return fault_body(cam, "no such recording")
    return wrap("tse", TSE, "GetRecordingInformationResponse",
                "<tse:RecordingInformation>%s</tse:RecordingInformation>" % tt("RecordingToken", token))


def replay_reply(cam, op, body):
    if op == "GetReplayConfiguration":
        return wrap("trp", TRP, "GetReplayConfigurationResponse",
                    "<trp:Configuration>%s</trp:Configuration>" % tt("SessionTimeout", "PT60S"))
    token = sim.flatten(body).get("RecordingToken", [""])[0]
    if token in cam.cfg["replay_faults"]:
        return fault_body(cam, "no such recording")
    return wrap("trp", TRP, "GetReplayUriResponse",
                "<trp:Uri>rtsp://10.0.0.5:554/replay/%s</trp:Uri>" % sim.xml_escape(token))


def export_reply(cam, op, body):
    check_values(sim.flatten(body), times=("StartPoint", "EndPoint"))
    return wrap("trc", TRC, "ExportRecordedDataResponse",
                "<trc:OperationToken>Export_1</trc:OperationToken><trc:FileNames>a.mp4</trc:FileNames>")


def host_uri(cam, where, path):
    if where == "decoy":
        return "http://127.0.0.2:%d%s" % (cam.cfg["_decoy_port"], path)
    if where == "name":
        return "http://camera.invalid:%d%s" % (cam.cfg["_port"], path)
    # The other forms cameras write an address in: a path alone (with and
    # without its first slash), no scheme, a bracketed IPv6 host, a user part.
    if where == "path":
        return path
    if where == "relative":
        return path.lstrip("/")
    if where == "no_scheme":
        return "127.0.0.1:%d%s" % (cam.cfg["_port"], path)
    if where == "ipv6":
        return "http://[fd00::5]:8080%s" % path
    if where == "user":
        return "http://admin:secret@127.0.0.1:%d%s" % (cam.cfg["_port"], path)
    if where == "long":  # longer than any URL the client sends
        return "http://127.0.0.1:%d%s?pad=%s" % (cam.cfg["_port"], path, "a" * 300)
    if where == "user_at_decoy":
        return "http://admin:secret@127.0.0.2:%d%s" % (cam.cfg["_decoy_port"], path)
    return "http://127.0.0.1:%d%s" % (cam.cfg["_port"], path)


def media_reply(cam, op, body):
    service = "trt" if body.tag.startswith("{%s}" % sim.TRT) else "tr2"
    ns = sim.TRT if service == "trt" else sim.TR2
    if op == "SetSynchronizationPoint":
        return wrap(service, ns, "SetSynchronizationPointResponse", "")
    uri = sim.xml_escape(host_uri(cam, cam.cfg["snapshot_host"], SNAPSHOT_PATH))
    if service == "tr2":
        return wrap("tr2", ns, "GetSnapshotUriResponse", "<tr2:Uri>%s</tr2:Uri>" % uri)
    return wrap("trt", ns, "GetSnapshotUriResponse", "<trt:MediaUri>%s%s%s%s</trt:MediaUri>" % (
        tt("Uri", uri), tt("InvalidAfterConnect", "false"), tt("InvalidAfterReboot", "false"), tt("Timeout", "PT0S")))


def firmware_reply(cam, op, body):
    cfg = cam.cfg
    inner = ""
    if cfg["upload_uri"]:
        inner += "<tds:UploadUri>%s</tds:UploadUri>" % sim.xml_escape(host_uri(cam, cfg["upload_host"], UPLOAD_PATH))
    inner += "<tds:UploadDelay>%s</tds:UploadDelay>" % cfg["upload_delay"]
    inner += "<tds:ExpectedDownTime>%s</tds:ExpectedDownTime>" % cfg["expected_down_time"]
    return wrap("tds", sim.TDS, "StartFirmwareUpgradeResponse", inner)


# ---- plain HTTP on the camera's port ---------------------------------------------

def jpeg(cam):
    with cam.lock:
        if "_jpeg" not in cam.__dict__:
            folder = tempfile.mkdtemp()
            out = os.path.join(folder, "snap.jpg")
            subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=1",
                            "-frames:v", "1", "-y", out], check=True)
            with open(out, "rb") as f:
                cam._jpeg = f.read()
        return cam._jpeg


def authorized(handler, method):
    """Checks the request's credentials by the snapshot_auth rule; logs the scheme used."""
    cam = handler.camera
    header = handler.headers.get("Authorization") or ""
    mode = cam.cfg["snapshot_auth"]
    if mode == "none":
        return True, header.split(" ", 1)[0]
    if mode == "basic":
        want = "Basic " + __import__("base64").b64encode(
            ("%s:%s" % (cam.cfg["user"], cam.cfg["password"])).encode()).decode()
        return header == want, header.split(" ", 1)[0]
    return cam.check_digest(header, method, handler.path), header.split(" ", 1)[0]


def challenge(handler):
    cam = handler.camera
    if cam.cfg["snapshot_auth"] == "basic":
        return 'Basic realm="%s"' % cam.realm
    return 'Digest realm="%s", nonce="%s", algorithm=MD5, qop="auth"' % (cam.realm, cam.nonce)


def plain_answer(handler, status, data, ctype="text/plain", extra=None):
    handler.send_response(status)
    handler.send_header("Content-Type", ctype)
    for k, v in (extra or {}).items():
        handler.send_header(k, v)
    handler.send_header("Content-Length", str(len(data)))
    handler.send_header("Connection", "close")
    handler.end_headers()
    handler.wfile.write(data)
    handler.close_connection = True


def get_snapshot(handler):
    cam = handler.camera
    ok, scheme = authorized(handler, "GET")
    cam.log({"kind": "http", "op": "snapshot", "path": handler.path, "auth_scheme": scheme, "auth_ok": ok})
    if not ok:
        plain_answer(handler, 401, b"unauthorized", extra={"WWW-Authenticate": challenge(handler)})
        return
    body = cam.cfg["snapshot_body"]
    if body == "404":
        plain_answer(handler, 404, b"<html>no picture</html>", "text/html")
    else:
        plain_answer(handler, 200, jpeg(cam) if body == "jpeg" else b"", "image/jpeg")


def post_upload(handler):
    cam = handler.camera
    data = handler.read_body()
    ok, scheme = authorized(handler, "POST")
    record = {"kind": "http", "op": "upload", "path": handler.path, "auth_scheme": scheme, "auth_ok": ok,
              "bytes": len(data), "sha256": hashlib.sha256(data).hexdigest(),
              "content_type": handler.headers.get("Content-Type"), "expect": handler.headers.get("Expect")}
    cam.log(record)
    if not ok:
        plain_answer(handler, 401, b"unauthorized", extra={"WWW-Authenticate": challenge(handler)})
        return
    plain_answer(handler, 200, b"upgrade accepted")


# ---- Notify pushed to the consumer -------------------------------------------------

NOTIFY = ('<?xml version="1.0" encoding="UTF-8"?><env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope" '
          'xmlns:wsnt="%s" xmlns:tt="%s" xmlns:tns1="http://www.onvif.org/ver10/topics"><env:Body><wsnt:Notify>'
          '<wsnt:NotificationMessage><wsnt:Topic Dialect="http://www.onvif.org/ver10/tev/topicExpression/ConcreteSet">'
          'tns1:VideoSource/MotionAlarm</wsnt:Topic><wsnt:Message><tt:Message UtcTime="2026-12-15T10:04:05Z">'
          '<tt:Data><tt:SimpleItem Name="State" Value="true"/></tt:Data></tt:Message></wsnt:Message>'
          '</wsnt:NotificationMessage></wsnt:Notify></env:Body></env:Envelope>')


def push_notify(cam, body):
    if not cam.cfg["notify_on_subscribe"]:
        return
    address = body.findtext("{%s}ConsumerReference/{%s}Address" % (sim.WSNT, sim.WSA5)) or ""

    def post():
        record = {"kind": "notify", "to": address}
        try:
            u = urllib.parse.urlsplit(address)
            conn = http.client.HTTPConnection(u.hostname, u.port or 80, timeout=30)
            data = (NOTIFY % (sim.WSNT, sim.TT)).encode()
            conn.request("POST", u.path or "/", data, {"Content-Type": "application/soap+xml; charset=utf-8"})
            resp = conn.getresponse()
            record.update(status=resp.status, content_length=resp.getheader("Content-Length"),
                          body=resp.read().decode("utf-8", "replace"))
            conn.close()
        except Exception as e:  # logged for the test to see
            record["failure"] = repr(e)
        cam.log(record)
    threading.Thread(target=post, daemon=True).start()


# ---- the second listener on 127.0.0.2 --------------------------------------------

def startup(camera, server):
    camera.cfg["_port"] = server.server_address[1]
    if not camera.cfg["decoy"]:
        return

    class Decoy(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def handle_any(self):
            length = int(self.headers.get("Content-Length", "0") or 0)
            if length:
                self.rfile.read(length)
            camera.log({"kind": "decoy", "method": self.command, "path": self.path,
                        "authorization": self.headers.get("Authorization")})
            # Asks for credentials the way a thief would: any method.
            if not self.headers.get("Authorization"):
                plain_answer(self, 401, b"", extra={"WWW-Authenticate": 'Basic realm="x"'})
            else:
                plain_answer(self, 200, b"decoy", "image/jpeg")

        do_GET = do_POST = handle_any

    decoy = ThreadingHTTPServer(("127.0.0.2", 0), Decoy)
    decoy.daemon_threads = True
    camera.cfg["_decoy_port"] = decoy.server_address[1]
    threading.Thread(target=decoy.serve_forever, daemon=True).start()
