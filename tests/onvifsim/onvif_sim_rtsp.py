"""Live video of the simulated ONVIF camera (onvif_sim.py) over RTSP.

With "rtsp" in the configuration, register(sim) makes the camera serve a live
H.264 stream from GStreamer's RTSP server on 127.0.0.1 (port chosen by the
system) and answer GetStreamUri (Media and Media2) with an address (the profile in its query) on that
port whose host is "rtsp"["uri_host"], and GetReplayUri with an address of the same stream that carries
a start and an end time (none with "rtsp"["replay_times"] false; "rtsp"["recorded"] serves a recording
that can be sought instead of the live picture, see LAUNCH_RECORDED). "rtsp"["auth"] ("none", "basic",
"digest") protects the stream with the camera's user and password. With
"rtsp"["decoy"] a second listener on 127.0.0.2 at the same port logs every
RTSP request it gets (with its Authorization header) and answers each one 401
with a Basic challenge, the way a thief would ask for credentials. A GET of
/rtsp/drop on the camera's port closes every RTSP connection of the server
(the camera drops its viewers); the clients may connect again.
"""
import socket
import threading

sim = None  # the simulator module

DEFAULTS = {
    "rtsp": None,   # {"uri_host": "127.0.0.1", "auth": "none", "decoy": False, "codec": "h264", "recorded": False}
}

# "rtsp"["uri_bytes"]: the stream address GetStreamUri gives is made this long
# by a "pad" parameter of its query (0: as it is), the way cameras that put a
# session or signature into the address name theirs.


def padded(uri, length):
    if not length or len(uri) + 5 > length:
        return uri
    return uri + "&pad=" + "p" * (length - len(uri) - 5)

LAUNCH = ("( videotestsrc is-live=true pattern=ball ! video/x-raw,width=320,height=240,framerate=25/1 ! "
          "x264enc tune=zerolatency speed-preset=ultrafast key-int-max=10 bframes=0 ! "
          "rtph264pay name=pay0 pt=96 config-interval=1 )")

# "rtsp"["codec"]: "h265" serves H.265 instead (a camera that may name it H265 even in Media 1).
LAUNCH_H265 = ("( videotestsrc is-live=true pattern=ball ! video/x-raw,width=320,height=240,framerate=25/1 ! "
               "x265enc tune=zerolatency speed-preset=ultrafast key-int-max=10 ! "
               "rtph265pay name=pay0 pt=96 config-interval=1 )")


def register(module):
    global sim
    sim = module
    for k, v in DEFAULTS.items():
        module.DEFAULTS.setdefault(k, v)
    module.EXTENSION_REPLIES.append(stream_uri_reply)
    module.STARTUP.append(startup)
    module.EXTRA_GETS["/rtsp/drop"] = drop_clients


REPLAY_TIMES = "&starttime=2026-12-01T00:00:00Z&endtime=2026-12-02T00:00:00Z"


def stream_uri_reply(cam, service, op, body):
    rtsp = cam.cfg.get("rtsp")
    if rtsp and op == "GetReplayUri" and service == "trp":
        tok = sim.flatten(body).get("RecordingToken", [""])[0]
        # "replay_times": false gives the ONVIF form, which names no times.
        times = REPLAY_TIMES if rtsp.get("replay_times", True) else ""
        uri = "rtsp://%s:%d/stream?rec=%s%s" % (rtsp.get("uri_host", "127.0.0.1"), cam.cfg["_rtsp_port"],
                                              sim.xml_escape(tok), sim.xml_escape(times))
        return ('<trp:GetReplayUriResponse xmlns:trp="http://www.onvif.org/ver10/replay/wsdl"><trp:Uri>%s</trp:Uri>'
                '</trp:GetReplayUriResponse>' % uri)
    if not rtsp or op != "GetStreamUri" or service not in ("trt", "tr2"):
        return None
    tok = sim.flatten(body).get("ProfileToken", [""])[0]
    uri = sim.xml_escape(padded("rtsp://%s:%d/stream?profile=%s" % (rtsp.get("uri_host", "127.0.0.1"),
                                                                    cam.cfg["_rtsp_port"], tok),
                                rtsp.get("uri_bytes", 0)))
    if service == "tr2":
        return cam.el("tr2", "GetStreamUriResponse", cam.el("tr2", "Uri", uri))
    tt = lambda n, v: cam.el("tt", n, v)
    return cam.el("trt", "GetStreamUriResponse", cam.el("trt", "MediaUri", tt("Uri", uri) + tt(
        "InvalidAfterConnect", "false") + tt("InvalidAfterReboot", "false") + tt("Timeout", "PT0S")))


# "rtsp"["recorded"]: a recording instead of the live picture. A non-live
# source can be sought to any time a replay asks; every packet carries the
# ONVIF replay header extension, whose time is set to the start of the
# Range of each PLAY (a recorder dates its frames by that extension).
LAUNCH_RECORDED = ("( videotestsrc is-live=false pattern=ball ! video/x-raw,width=320,height=240,framerate=25/1 ! "
                   "x264enc tune=zerolatency speed-preset=ultrafast key-int-max=10 bframes=0 ! "
                   "rtph264pay pt=96 config-interval=1 ! rtponviftimestamp name=pay0 ntp-offset=0 )")
NTP_TO_UNIX = 2208988800


def clock_start_ns(value):
    """The start of a Range "clock=YYYYMMDDThhmmssZ-..." as nanoseconds since
    1900 (the NTP era), or None."""
    import calendar
    import re
    import time
    m = re.match(r"clock=(\d{8}T\d{6})(?:\.\d+)?Z", value or "")
    if not m:
        return None
    start = calendar.timegm(time.strptime(m.group(1), "%Y%m%dT%H%M%S"))
    return (start + NTP_TO_UNIX) * 1000000000


class PortTaken(Exception):
    pass


def start_gst(cam, rtsp, port=0):
    """Starts the RTSP server on 127.0.0.1 at port (0: one the system picks);
    PortTaken when that port is held by another program."""
    import gi
    gi.require_version("Gst", "1.0")
    gi.require_version("GstRtsp", "1.0")
    gi.require_version("GstRtspServer", "1.0")
    from gi.repository import GLib, Gst, GstRtsp, GstRtspServer

    Gst.init(None)
    server = GstRtspServer.RTSPServer()
    server.set_address("127.0.0.1")
    server.set_service(str(port))
    factory = GstRtspServer.RTSPMediaFactory()
    recorded = bool(rtsp.get("recorded"))
    factory.set_launch(LAUNCH_RECORDED if recorded else LAUNCH_H265 if rtsp.get("codec") == "h265" else LAUNCH)
    # One pipeline per client: a shared media can abort the server when clients come and go at once.
    factory.set_shared(False)
    auth_kind = rtsp.get("auth", "none")
    if auth_kind != "none":
        factory.add_role_from_structure(Gst.Structure.from_string(
            "user, media.factory.access=(boolean)true, media.factory.construct=(boolean)true")[0])
        auth = GstRtspServer.RTSPAuth()
        token = GstRtspServer.RTSPToken()
        token.set_string("media.factory.role", "user")
        user, password = cam.cfg["user"], cam.cfg["password"]
        if auth_kind == "basic":
            auth.set_supported_methods(GstRtsp.RTSPAuthMethod.BASIC)
            auth.add_basic(GstRtspServer.RTSPAuth.make_basic(user, password), token)
        else:
            auth.set_supported_methods(GstRtsp.RTSPAuthMethod.DIGEST)
            auth.add_digest(user, password, token)
        server.set_auth(auth)
    server.get_mount_points().add_factory("/stream", factory)

    def log_play(client, ctx):
        # The Range of every PLAY, for the tests to see what a replay asked.
        ok, value = ctx.request.get_header(GstRtsp.RTSPHeaderField.RANGE, 0)
        value = value if ok == GstRtsp.RTSPResult.OK else None
        cam.log({"kind": "rtsp_play", "range": value})
        start = clock_start_ns(value) if recorded else None
        if start is not None and ctx.media is not None:
            stamp = ctx.media.get_element().get_by_name("pay0")
            if stamp is not None:
                stamp.set_property("ntp-offset", start)
        return GstRtsp.RTSPStatusCode.OK
    def log_describe(_client, ctx):
        # The address each DESCRIBE names (a replay's recording is in its query).
        cam.log({"kind": "rtsp_describe", "uri": ctx.uri.get_request_uri() if ctx.uri is not None else None})

    def connected(_server, client):
        client.connect("pre-play-request", log_play)
        client.connect("describe-request", log_describe)
    server.connect("client-connected", connected)
    context = GLib.MainContext.default()
    if server.attach(context) == 0:
        if port:
            raise PortTaken()
        raise RuntimeError("the RTSP server did not attach")
    threading.Thread(target=GLib.MainLoop(context).run, daemon=True).start()
    cam.rtsp_server = server
    return server.get_bound_port()


def drop_clients(handler):
    from gi.repository import GLib, GstRtspServer
    server = getattr(handler.camera, "rtsp_server", None)
    done = threading.Event()
    dropped = []

    def drop():
        def each(_server, client):
            dropped.append(client)
            return GstRtspServer.RTSPFilterResult.REMOVE
        server.client_filter(each)
        done.set()
        return False
    if server is not None:
        GLib.idle_add(drop)
        done.wait(10)
    handler.camera.log({"kind": "rtsp_drop", "clients": len(dropped)})
    handler.answer(200, "dropped %d" % len(dropped))


def decoy(cam, listener):
    listener.listen(8)

    def serve(conn):
        data = b""
        with conn:
            while True:
                chunk = conn.recv(4096)
                if not chunk:
                    return
                data += chunk
                while b"\r\n\r\n" in data:
                    head, data = data.split(b"\r\n\r\n", 1)
                    lines = head.decode("utf-8", "replace").split("\r\n")
                    headers = {}
                    for line in lines[1:]:
                        name, _, value = line.partition(":")
                        headers[name.strip().lower()] = value.strip()
                    cam.log({"kind": "rtsp_decoy", "request": lines[0],
                             "authorization": headers.get("authorization")})
                    cseq = headers.get("cseq", "0")
                    conn.sendall(("RTSP/1.0 401 Unauthorized\r\nCSeq: %s\r\n"
                                  "WWW-Authenticate: Basic realm=\"decoy\"\r\nContent-Length: 0\r\n\r\n"
                                  % cseq).encode())

    def accept():
        while True:
            conn, _ = listener.accept()
            threading.Thread(target=serve, args=(conn,), daemon=True).start()
    threading.Thread(target=accept, daemon=True).start()


def startup(camera, server):
    rtsp = camera.cfg.get("rtsp")
    if not rtsp:
        return
    if not rtsp.get("decoy"):
        camera.cfg["_rtsp_port"] = start_gst(camera, rtsp)
        return
    # The decoy needs the stream's port on 127.0.0.2 as well, where another
    # program may hold it (the system chose the port free on 127.0.0.1 only):
    # the decoy takes a port first and the server is put on it, each tried
    # anew while one of them finds it taken.
    for attempt in range(20):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.2", 0))
        port = listener.getsockname()[1]
        try:
            camera.cfg["_rtsp_port"] = start_gst(camera, rtsp, port)
        except PortTaken:
            listener.close()
            continue
        decoy(camera, listener)
        return
    raise RuntimeError("no port free on both 127.0.0.1 and 127.0.0.2 for the stream and its decoy")
