"""AI setup part of the device role of http_peers.py: /API/AI/Setup/<function>/
Range, Get and Set and /API/Schedules/AI/Range, Get and Set.

Range and Get answers come from tests/devsim/ai_setup/<name>_range.json and
<name>_get.json (name: fd, pvd, pid, lcd, cc, heatmap, cd, qd, lpd, rsd,
schedule; LPD falls back to the PVD files and QD to the CD files, as the
queue length page has the crowd density page's shapes); a function without
files answers
a small generic table of four channels. A Set is kept: the next Get of the
function answers the channels it carried with the values it carried.

The catalogue of http_ai_peer.py (KV_AI_CATALOGUE) may hold "setup", read
again for every request:
  "reason_channels": channels every Get (and the FD Get that a copy asks a
    target for its channel list) answers as {"reason": "offline"};
  "knobs": path -> how to answer that path instead:
    "failed": answer {"result": "failed", "ch_error_code": <value>};
    "silence": never answer (the client's time-out ends the request);
    "raw": answer 200 with this text (for example not JSON);
    "status": answer with this HTTP status and an empty body.
Every request is logged as {"ai_setup": path, "body": the request body}.
"""
import copy
import json
import os
import threading

import http_ai_peer

HERE = os.path.dirname(os.path.abspath(__file__))
LOCK = threading.Lock()
STORED = {}  # function name -> channel_info of the last Set
SILENCE = threading.Event()

FUNCTIONS = {"FD": "fd", "PVD": "pvd", "PID": "pid", "LCD": "lcd", "CrossCount": "cc", "HeatMap": "heatmap",
             "CD": "cd", "QD": "qd", "LPD": "lpd", "RSD": "rsd"}
FALLBACK = {"lpd": "pvd", "qd": "cd"}
CHANNELS = ["CH1", "CH2", "CH3", "CH4"]


def _fixture(name, kind):
    for candidate in (name, FALLBACK.get(name)):
        if not candidate:
            continue
        path = os.path.join(HERE, "ai_setup", "%s_%s.json" % (candidate, kind))
        if os.path.exists(path):
            with open(path) as f:
                return json.load(f)
    return None


def _generic(name, kind):
    if name == "schedule":
        types = ["fd", "pvd"]
        if kind == "range":
            item = {"items": {"category": {"items": [{"schedule_type": {"items": types}}]}}}
            return {"result": "success", "data": {"channel_info": {"items": {c: item for c in CHANNELS}}}}
        week = [{"day": d, "time": [0] * 48} for d in ("Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat")]
        cat = [{"schedule_type": t, "week": copy.deepcopy(week)} for t in types]
        return {"result": "success", "data": {"channel_info": {c: {"category": copy.deepcopy(cat)} for c in CHANNELS}}}
    if kind == "range":
        item = {"items": {"switch": {"type": "bool"}, "sensitivity": {"min": 1, "max": 100}}}
        return {"result": "success", "data": {"page_type": "ChannelConfig",
                                              "channel_info": {"items": {c: item for c in CHANNELS}}}}
    return {"result": "success", "data": {"page_type": "ChannelConfig",
                                          "channel_info": {c: {"switch": True, "sensitivity": 50} for c in CHANNELS}}}


def _route(path):
    """(function file name, kind) of a served path, or None."""
    parts = path.strip("/").split("/")
    if len(parts) == 4 and parts[:2] == ["API", "Schedules"] and parts[2] == "AI":
        return "schedule", parts[3]
    if len(parts) == 5 and parts[:3] == ["API", "AI", "Setup"] and parts[3] in FUNCTIONS:
        return FUNCTIONS[parts[3]], parts[4]
    return None


def _get(name, reasons):
    out = _fixture(name, "get") or _generic(name, "get")
    info = out.setdefault("data", {}).setdefault("channel_info", {})
    with LOCK:
        stored = copy.deepcopy(STORED.get(name, {}))
    for channel, values in stored.items():
        info[channel] = values
    for channel in reasons:
        info[channel] = {"reason": "offline"}
    return out


def answer(handler, path, body, log):
    """Answers an AI setup path on the handler; False for a path it does not serve."""
    route = _route(path)
    if route is None or route[1] not in ("Range", "Get", "Set"):
        return False
    name, kind = route
    try:
        req = json.loads(body) if body else {}
    except ValueError:
        req = {}
    req = req if isinstance(req, dict) else {}
    log({"ai_setup": path, "body": req})
    setup = http_ai_peer.catalogue().get("setup", {})
    setup = setup if isinstance(setup, dict) else {}
    knobs = setup.get("knobs", {}) if isinstance(setup.get("knobs"), dict) else {}
    knob = knobs.get(path, {}) if isinstance(knobs.get(path), dict) else {}
    reasons = [c for c in setup.get("reason_channels", []) if isinstance(c, str)]
    if knob.get("silence"):
        # Held until the peer ends; the client gives up first.
        SILENCE.wait(60)
        return True
    if isinstance(knob.get("status"), int) and knob["status"] != 200:
        handler.reply(knob["status"], "")
        return True
    if isinstance(knob.get("raw"), str):
        handler.reply(200, knob["raw"])
        return True
    if "failed" in knob:
        handler.reply(200, json.dumps({"result": "failed", "ch_error_code": knob["failed"]}),
                      {"Content-Type": "application/json"})
        return True
    if kind == "Range":
        out = _fixture(name, "range") or _generic(name, "range")
    elif kind == "Get":
        out = _get(name, reasons)
    else:
        data = req.get("data") if isinstance(req.get("data"), dict) else {}
        info = data.get("channel_info") if isinstance(data.get("channel_info"), dict) else {}
        with LOCK:
            STORED.setdefault(name, {}).update(copy.deepcopy(info))
        out = {"result": "success"}
    handler.reply(200, json.dumps(out), {"Content-Type": "application/json"})
    return True
