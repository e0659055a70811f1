#!/usr/bin/python3
"""Writes the seed corpora of the RTSP fuzz targets (corpus/rtsp_*)."""
import base64
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    d = os.path.join(here, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("latin-1"))


SDP = ("v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=cam\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n"
       "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=Z0IAHpWoKA9puAgICBA=,aM48gA==\r\n"
       "a=control:trackID=0\r\nm=audio 0 RTP/AVP 97\r\na=rtpmap:97 MPEG4-GENERIC/44100/2\r\n"
       "a=fmtp:97 streamtype=5;config=1210\r\na=control:trackID=1\r\n")

put("rtsp_reply", "options", "RTSP/1.0 200 OK\r\nCSeq: 1\r\nPublic: OPTIONS, DESCRIBE, SETUP, PLAY, GET_PARAMETER\r\n\r\n")
put("rtsp_reply", "unauthorized",
    "RTSP/1.0 401 Unauthorized\r\nCSeq: 1\r\nWWW-Authenticate: Digest realm=\"cam\", nonce=\"abc\", qop=\"auth\", "
    "opaque=\"x\"\r\nWWW-Authenticate: Basic realm=\"cam\"\r\n\r\n")
put("rtsp_reply", "describe", "RTSP/1.0 200 OK\r\nCSeq: 1\r\nContent-Base: rtsp://127.0.0.1/live/\r\n"
    "Content-Length: %d\r\n\r\n%s" % (len(SDP), SDP))
put("rtsp_reply", "setup", "RTSP/1.0 200 OK\r\nCSeq: 1\r\nSession: A1B2;timeout=60\r\n"
    "Transport: RTP/AVP/TCP;unicast;interleaved=0-1;ssrc=1A2B3C4D\r\n\r\n")
put("rtsp_reply", "request", "DESCRIBE rtsp://cam/a%20b?x=1&y=%41#top RTSP/1.0\r\nCSeq: 2\r\n\r\n")
put("rtsp_reply", "lower_length", "RTSP/1.0 200 OK\r\ncontent-length: 5\r\nCSeq: 1\r\n\r\nabcde")
put("rtsp_reply", "redirect", "RTSP/1.0 302 Found\r\nCSeq: 1\r\nLocation: ../other/./cam?x=1\r\n\r\n")
put("rtsp_reply", "busy", "RTSP/1.0 503 Service Unavailable\r\nCSeq: 1\r\nRetry-After: 120\r\n\r\n")
put("rtsp_reply", "utf8_server", "RTSP/1.0 200 OK\r\nCSeq: 1\r\nServer: Kamera \xc3\x9c\r\n\r\n")

put("rtsp_sdp", "h264_aac", b"\x00rtsp://127.0.0.1/live/\x00" + SDP.encode())
put("rtsp_sdp", "h265_backchannel",
    b"\x01/live\x00m=video 0 RTP/AVP 96\r\na=rtpmap:96 H265/90000\r\n"
    b"a=fmtp:96 sprop-vps=QAEMAf//;sprop-sps=QgEBAWAAAAMAAAMAAAMAAAMAlqAFAgFx8uSV;sprop-pps=RAHA8vA8kA==\r\n"
    b"a=control:v\r\nm=audio 0 RTP/AVP 0 8\r\na=rtpmap:0 PCMU/8000\r\na=rtpmap:8 PCMA/8000\r\n"
    b"a=sendonly\r\na=control:back\r\n")
put("rtsp_sdp", "jpeg_static", b"\x00\x00m=video 0 RTP/AVP 26\r\na=control:v\r\nm=audio 0 RTP/AVP 97\r\n"
    b"a=rtpmap:97 G726-32/8000\r\na=control:a\r\n")


def rtp(channel, pt, seq, ts, marker, payload, ssrc=0x1234):
    pkt = struct.pack(">BBHII", 0x80, (0x80 if marker else 0) | pt, seq, ts, ssrc) + payload
    return struct.pack(">BBH", 0x24, channel, len(pkt)) + pkt


sps = bytes.fromhex("6742001e95a8280f69b808080810")
pps = bytes.fromhex("68ce3c80")
h264 = (b"RTSP/1.0 200 OK\r\nCSeq: 5\r\nSession: S\r\n\r\n" + rtp(0, 96, 1, 0, False, sps) + rtp(0, 96, 2, 0, False, pps)
        + rtp(0, 96, 3, 0, False, b"\x7c\x85\x11\x22") + rtp(0, 96, 4, 0, True, b"\x7c\x45\x33")
        + rtp(2, 97, 1, 0, True, b"\x00\x10\x00\x18\x21\x22\x23")
        + rtp(0, 96, 5, 3600, True, b"\x41\x9a\x01") + rtp(1, 72, 1, 0, False, b"\x00" * 20))
put("rtsp_interleaved", "h264_aac", bytes([0x00 | (5 << 2) | 0x40 | 0x80, 0]) + h264)
put("rtsp_interleaved", "h264_bytewise", bytes([0x00, 1]) + h264)
stap = b"\x18" + struct.pack(">H", len(sps)) + sps + struct.pack(">H", 4) + pps + struct.pack(">H", 3) + b"\x65\x88\x84"
put("rtsp_interleaved", "h264_stap", bytes([0x20, 7]) + rtp(0, 96, 1, 0, True, stap) + rtp(0, 96, 2, 9, True, b"\x41\x01"))
ap = b"\x60\x01" + struct.pack(">H", 3) + b"\x40\x01\x0c" + struct.pack(">H", 4) + b"\x2a\x01\xaf\x10"
put("rtsp_interleaved", "h265_ap", bytes([0x01, 0]) + rtp(0, 96, 1, 0, True, ap)
    + rtp(0, 96, 2, 3000, False, b"\x62\x01\x81\x55") + rtp(0, 96, 3, 3000, True, b"\x62\x01\x41\x66"))
jpeg = rtp(0, 26, 1, 0, False, bytes([0, 0, 0, 0, 1, 50, 40, 30]) + b"\x11" * 20) \
    + rtp(0, 26, 2, 0, True, bytes([0, 0, 0, 20, 1, 50, 40, 30]) + b"\x22" * 10) \
    + rtp(0, 26, 3, 3600, True, bytes([0, 0, 0, 0, 65, 255, 40, 30, 0, 8, 0, 0, 0, 0, 0, 128]) + bytes(range(128)) + b"\x33")
put("rtsp_interleaved", "jpeg", bytes([0x02 | (2 << 2), 3]) + jpeg)
put("rtsp_interleaved", "g711", bytes([0x00 | (1 << 2), 0]) + rtp(2, 8, 1, 0, False, b"\xd5" * 160)
    + rtp(2, 8, 2, 160, False, b"\xd5" * 160))

put("rtsp_interleaved", "server_requests", bytes([0x00, 5]) + h264[:40]
    + b"OPTIONS rtsp://c/ RTSP/1.0\r\nCSeq: 9\r\n\r\n"
    + b"SET_PARAMETER rtsp://c/ RTSP/1.0\r\nCSeq: 10\r\nContent-Length: 3\r\n\r\nabc" + h264[40:])

# Found by fuzzing: a high-profile SPS whose scaling-list delta is near 2^31.
put("rtsp_interleaved", "sps_scaling_delta_overflow",
    base64.b64decode("IAckAAAogOAAAQQAAAAyGAAOZ4cAAACoABIYAA5nQv////8h//8AAAAB////NEE0AQ=="))

OK_HEAD = "HTTP/1.0 200 OK\r\nContent-Type: application/x-rtsp-tunnelled\r\n\r\n"
put("rtsp_tunnel_reply", "ok_whole", "\x00" + OK_HEAD + "RTSP/1.0 200 OK\r\n")
put("rtsp_tunnel_reply", "ok_in_pieces", "\x07" + OK_HEAD)
put("rtsp_tunnel_reply", "unauthorized", "\x00HTTP/1.0 401 Unauthorized\r\nX-Note: 200 OK\r\n\r\n")
put("rtsp_tunnel_reply", "challenge", "\x00HTTP/1.0 401 Unauthorized\r\nwww-authenticate: Basic realm=\"t\"\r\n"
    "WWW-Authenticate: Digest realm=\"t\", nonce=\"n\"\r\n\r\n")
put("rtsp_tunnel_reply", "overlong", "\x40HTTP/1.0 200 OK\r\n" + "a" * 4100)
