#!/usr/bin/env python3
"""Writes the seed corpora of the OSD, mask, analytics and relay fuzz targets:
the simulated camera's replies to those operations (as HTTP replies, plain and
with foreign prefixes), and ActiveCells values and PackBits streams. Run from
anywhere: /usr/bin/python3 tests/fuzz/make_onvif_osd_corpus.py"""
import base64
import os
import sys
import xml.etree.ElementTree as ET

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "onvifsim"))
sys.path.insert(0, here)
import onvif_sim as sim  # noqa: E402
from make_onvif_corpus import http, write  # noqa: E402

OPS = [("trt", "GetOSDOptions"), ("trt", "GetOSDs"), ("trt", "GetOSD"), ("trt", "CreateOSD"),
       ("tr2", "GetMaskOptions"), ("tr2", "GetMasks"), ("tr2", "CreateMask"), ("tan", "GetSupportedRules"),
       ("tan", "GetRules"), ("tan", "GetAnalyticsModules"), ("tds", "GetRelayOutputs")]


def main():
    out = os.path.join(here, "corpus", "onvif_osd_analytics_reply")
    req = ET.fromstring('<x xmlns:t="%s" xmlns:m="%s" xmlns:m2="%s"><t:OSDToken>OSD_2</t:OSDToken>'
                        '<m:OSD token="OSD_2"/><m2:Mask token="Mask_1"/></x>' % (sim.TT, sim.TRT, sim.TR2))
    for variant in ([], ["prefix"]):
        cfg = dict(sim.DEFAULTS)
        cfg["variant"] = variant
        cfg["mask_points"] = 6
        cam = sim.Camera(cfg, os.devnull)
        tag = "-".join(variant) or "plain"
        for service, op in OPS:
            write(out, "%s_%s_%s" % (tag, service, op), http(cam.envelope(cam.reply(service, op, req))))

    out = os.path.join(here, "corpus", "onvif_active_cells")
    for name, raw in (("run_50", b"\xcf\xff"), ("literal_and_run", b"\x01\x01\x02\xfe\x03"),
                      ("nop_header", b"\x80\x00\x07"), ("cut_literal", b"\x05\x01")):
        write(out, "packed_" + name, raw)
        write(out, "base64_" + name, base64.b64encode(raw))
    write(out, "pattern", bytes(i * 7 % 5 for i in range(255)))


if __name__ == "__main__":
    main()
