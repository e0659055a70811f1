#!/usr/bin/python3
"""GStreamer's ONVIF RTSP server with an audio back-channel, for the talk tests.

Serves /talk on 127.0.0.1 on a port the kernel picks and prints "PORT <n>" once
it listens. The media plays a small H.264 test picture and PCMU silence; what a client sends
on the back-channel (PCMU) is depayloaded and written to OUT unbuffered.
Ends on SIGTERM.

  rtsp_gst_backchannel_server.py OUT [MOUNT [USER PASSWORD [TONE_HZ]]]

MOUNT replaces /talk; with USER and PASSWORD the server asks for Digest.
With TONE_HZ the sound track carries a sine of that frequency, not silence.
"""
import signal
import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtsp", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtsp, GstRtspServer  # noqa: E402


def main():
    out = sys.argv[1]
    mount = sys.argv[2] if len(sys.argv) > 2 else "/talk"
    sound = "wave=sine freq=%d volume=0.5" % int(sys.argv[5]) if len(sys.argv) > 5 else "wave=silence"
    Gst.init(None)
    server = GstRtspServer.RTSPOnvifServer()
    server.set_address("127.0.0.1")
    server.set_service("0")
    factory = GstRtspServer.RTSPOnvifMediaFactory()
    # A talk client sets up only the back-channel: the tees keep the unlinked
    # picture and sound from stopping the sources with not-linked errors.
    factory.set_launch(
        "( videotestsrc is-live=true ! video/x-raw,format=I420,width=160,height=120,framerate=5/1 ! "
        "x264enc tune=zerolatency speed-preset=ultrafast key-int-max=5 ! tee allow-not-linked=true ! "
        "rtph264pay name=pay0 pt=96 "
        "audiotestsrc is-live=true %s ! audio/x-raw,rate=8000,channels=1 ! mulawenc ! "
        "tee allow-not-linked=true ! rtppcmupay name=pay1 )" % sound)
    factory.set_backchannel_launch(
        "( capsfilter caps=\"application/x-rtp, media=audio, payload=0, clock-rate=8000, "
        "encoding-name=PCMU\" name=depay_backchannel ! rtppcmudepay ! "
        "filesink location=%s buffer-mode=unbuffered async=false sync=false )" % out)
    # Without the ONVIF media type the server answers the back-channel with 400.
    factory.set_shared(False)
    factory.set_media_gtype(GstRtspServer.RTSPOnvifMedia)
    if len(sys.argv) > 4:
        auth = GstRtspServer.RTSPAuth()
        auth.set_supported_methods(GstRtsp.RTSPAuthMethod.DIGEST)
        token = GstRtspServer.RTSPToken()
        token.set_string("media.factory.role", "user")
        auth.add_digest(sys.argv[3], sys.argv[4], token)
        server.set_auth(auth)
        factory.add_role_from_structure(Gst.Structure.new_from_string(
            "user, media.factory.access=(boolean)true, media.factory.construct=(boolean)true"))
    server.get_mount_points().add_factory(mount, factory)
    if server.attach(None) == 0:
        print("ERROR attach", flush=True)
        return 1
    print("PORT %d" % server.get_bound_port(), flush=True)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
