#!/usr/bin/env python3
"""Writes the seed corpora of the ONVIF fuzz targets: the simulated camera's
replies to every operation the client calls (as HTTP replies, with variants),
ProbeMatches datagrams, and texts for the scanners. Run from anywhere:
/usr/bin/python3 tests/fuzz/make_onvif_corpus.py"""
import os
import sys
import xml.etree.ElementTree as ET

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "onvifsim"))
import onvif_sim as sim  # noqa: E402

OPS = [("tds", "GetCapabilities"), ("tds", "GetServices"), ("tds", "GetSystemDateAndTime"),
       ("tds", "GetDeviceInformation"), ("tds", "GetDNS"), ("tds", "GetHostname"),
       ("tds", "GetNetworkDefaultGateway"), ("tds", "GetNetworkInterfaces"), ("tds", "GetNetworkProtocols"),
       ("tds", "GetUsers"), ("tds", "SetNetworkInterfaces"), ("trt", "GetServiceCapabilities"),
       ("trt", "GetProfiles"), ("trt", "GetStreamUri"), ("tr2", "GetServiceCapabilities"), ("tr2", "GetProfiles"),
       ("tr2", "GetStreamUri")]


def http(body, status="200 OK"):
    data = body.encode()
    return (b"HTTP/1.1 " + status.encode() + b"\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"
            b"Date: Tue, 15 Dec 2026 10:04:05 GMT\r\nContent-Length: " + str(len(data)).encode() + b"\r\n\r\n" + data)


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    out = os.path.join(here, "corpus", "onvif_reply")
    for variant in ([], ["prefix"], ["soap11", "mustUnderstand"]):
        cfg = dict(sim.DEFAULTS)
        cfg["variant"] = variant
        cfg["media2"] = True
        cam = sim.Camera(cfg, os.devnull)
        req = ET.fromstring('<x xmlns:t="%s"><t:ProfileToken>Profile_1</t:ProfileToken></x>' % sim.TT)
        tag = "-".join(variant) or "plain"
        for service, op in OPS:
            write(out, "%s_%s_%s" % (tag, service, op), http(cam.envelope(cam.reply(service, op, req))))
    cam = sim.Camera(dict(sim.DEFAULTS), os.devnull)
    write(out, "fault_not_authorized", http(cam.fault("Sender", "NotAuthorized", "Sender not Authorized"),
                                            "400 Bad Request"))
    write(out, "digest_challenge", b"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\", "
                                   b"nonce=\"n\", qop=\"auth\"\r\nContent-Length: 0\r\n\r\n")
    # auth-int alone: the Digest plugin hashes the reply's body as it reads it.
    write(out, "digest_challenge_auth_int", b"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\", "
                                            b"nonce=\"n\", qop=\"auth-int\"\r\nContent-Length: 7\r\n\r\n<x></x>")

    out = os.path.join(here, "corpus", "onvif_probe_matches")
    for i, (xaddrs, scopes, ep) in enumerate([
            ("http://192.168.1.20/onvif/device_service", "onvif://www.onvif.org/name/Cam1 "
             "onvif://www.onvif.org/hardware/HW2", "urn:uuid:2419d68a-2dd2-21b2-a205-001a2b3c4d5e"),
            ("http://[fe80::1]:8080/onvif/device_service http://192.168.1.20:8080/onvif/device_service",
             "onvif://www.onvif.org/manufacturer/Acme onvif://www.onvif.org/vender/V", "urn:uuid:a-b"),
            ("https://10.0.0.7:8443/x", "", "urn:uuid:x-001122334455")]):
        text = sim.PROBE_MATCH % {"mid": "1", "rel": "uuid:2", "ep": ep, "scopes": scopes, "xaddrs": xaddrs}
        write(out, "match_%d" % i, text.encode())
        write(out, "fields_%d" % i, ("%s\n%s\n%s" % (xaddrs, scopes, ep)).encode())

    out = os.path.join(here, "corpus", "onvif_text")
    write(out, "find", b"Channels=4;Relays=1\nchannels=\n;\n192.168.1.10")
    write(out, "tokens", b"Profile_101\nMediaProfile100\ntoken:1/2/3/4/2/main\nfe80::1")
    write(out, "date", b"HTTP/1.1 401 x\r\nDate: Tue, 15 Dec 2026 10:04:05 GMT\r\n\r\n")
    write(out, "endpoint", b"http://10.0.0.5:8080/onvif/Media http://[fe80::2]/onvif/Media\nProfileToken3\n"
                           b"protoken_0_sub\ncam.local")
    # The forms cameras write addresses in: a path alone, a user part, no
    # scheme, a scheme without a host; a device given as full-form IPv6.
    write(out, "endpoint_path_alone", b"/onvif/media_service\n\n\n2001:db8:1:2:3:4:5:6")
    write(out, "endpoint_user_part", b"http://admin:p@ss@10.0.0.5:8081/onvif/events\n\n\n192.168.1.10")
    write(out, "endpoint_no_scheme", b"10.0.0.5:8081/onvif/events\n\n\n192.168.1.10")
    write(out, "endpoint_scheme_without_host", b"http:/@10.0.0.5:8080/onvif/Media2\n\n\n192.168.1.10")

    out = os.path.join(here, "corpus", "onvif_attr_lists")
    write(out, "rates", b"30 25  15 0 12.5")
    write(out, "profiles", b"Baseline Main Extended High High10")
    write(out, "range", b" 1   150 ")
    write(out, "long", b"123456789012 -5 +7 0x10 1e3 " * 8)


if __name__ == "__main__":
    main()
