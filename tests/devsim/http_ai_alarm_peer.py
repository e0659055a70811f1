"""AI alarm configuration answers of the device role of http_peers.py.

Active when the catalogue (KV_AI_CATALOGUE) has a member "alarm":
  "functions": word -> {"range": {channel: {key: range object}},
                        "values": {channel: {key: value}}}
    for the words AttributeDetect (/API/AI/Alarm/AttributeDetect/*) and PVD,
    PID, LCD, CrossCount, CD, QD, LPD, RSD (/API/AI/Setup/<word>/* with the
    body's "page_type" "AlarmConfig"; other page types go to the setup
    answers). A word without an entry answers two channels CH1 and CH2 that
    offer every linkage key (buzzer ... alarm_out).
  "attendance": {"range": {key: range object}, "values": {key: value}} for
    /API/AI/FDAttendance/Range, Get and Set ("fd_atd_info").
  "knobs": path -> how to answer that path instead (also /API/AI/FDGroup/*):
    {"result": text}: answer {"result": text} (a Set that fails, or "Success");
    {"silence": true}: never answer (the client's time-out ends the request);
    {"empty": true}: answer an empty JSON object.
A Set is kept: the next Get answers the channels (or attendance values) it
carried. Face groups (/API/AI/FDGroup/Get and Modify) are served by the
recognition answers ("recognition": {"groups": [...]}).
Every request is logged as {"ai_alarm": path, "body": the request body}.
"""
import copy
import json
import threading

import http_ai_peer

LOCK = threading.Lock()
STORED = {}  # word -> {channel: values}; "attendance" -> values
SILENCE = threading.Event()
WORDS = ("PVD", "PID", "LCD", "CrossCount", "CD", "QD", "LPD", "RSD")
DURATIONS = ["0", "10", "30", "60", "90", "3600"]


def _generic_range():
    item = {
        "buzzer": {"items": DURATIONS}, "latch_time": {"items": DURATIONS},
        "post_recording": {"items": DURATIONS}, "alarm_type": {},
        "send_email": {}, "show_message": {}, "full_screen": {}, "ftp_picture_upload": {},
        "ftp_video_upload": {}, "picture_to_cloud": {}, "video_to_cloud": {}, "record_enable": {},
        "record_channel": {"items": {"items": ["CH1", "CH2", "CH3", "CH4"]}},
        "alarm_out": {"items": {"items": ["Local->1", "CH1->1"]}},
    }
    return {c: copy.deepcopy(item) for c in ("CH1", "CH2")}


def _generic_values():
    value = {"buzzer": "10", "latch_time": "30", "post_recording": "60", "alarm_type": "Close",
             "send_email": True, "show_message": False, "full_screen": False, "ftp_picture_upload": False,
             "ftp_video_upload": False, "picture_to_cloud": False, "video_to_cloud": False,
             "record_enable": True, "record_channel": ["CH1"], "alarm_out": ["Local->1"]}
    return {c: copy.deepcopy(value) for c in ("CH1", "CH2")}


def _route(path, req):
    """(store word, step) of a served path, or None."""
    parts = path.strip("/").split("/")
    data = req.get("data") if isinstance(req.get("data"), dict) else {}
    if len(parts) == 5 and parts[:4] == ["API", "AI", "Alarm", "AttributeDetect"]:
        return "AttributeDetect", parts[4]
    if len(parts) == 5 and parts[:3] == ["API", "AI", "Setup"] and parts[3] in WORDS \
            and data.get("page_type") == "AlarmConfig":
        return parts[3], parts[4]
    if len(parts) == 4 and parts[:3] == ["API", "AI", "FDAttendance"]:
        return "attendance", parts[3]
    return None


def _function(alarm, word, step, req):
    functions = alarm.get("functions") if isinstance(alarm.get("functions"), dict) else {}
    entry = functions.get(word) if isinstance(functions.get(word), dict) else None
    if step == "Range":
        rng = entry.get("range", {}) if entry is not None else _generic_range()
        items = {c: {"items": v} for c, v in rng.items()}
        return {"result": "success", "data": {"page_type": "AlarmConfig", "channel_info": {"items": items}}}
    with LOCK:
        if word not in STORED:
            STORED[word] = copy.deepcopy(entry.get("values", {}) if entry is not None else _generic_values())
        if step == "Set":
            data = req.get("data") if isinstance(req.get("data"), dict) else {}
            info = data.get("channel_info") if isinstance(data.get("channel_info"), dict) else {}
            for channel, values in info.items():
                if isinstance(values, dict):
                    STORED[word][channel] = {k: v for k, v in values.items() if k != "chn_index"}
            return {"result": "success"}
        return {"result": "success", "data": {"page_type": "AlarmConfig",
                                              "channel_info": copy.deepcopy(STORED[word])}}


def _attendance(alarm, step, req):
    entry = alarm.get("attendance") if isinstance(alarm.get("attendance"), dict) else {}
    if step == "Range":
        return {"result": "success", "data": {"fd_atd_info": {"items": entry.get("range", {})}}}
    with LOCK:
        if "attendance" not in STORED:
            STORED["attendance"] = copy.deepcopy(entry.get("values", {}))
        if step == "Set":
            data = req.get("data") if isinstance(req.get("data"), dict) else {}
            info = data.get("fd_atd_info")
            if isinstance(info, dict):
                STORED["attendance"] = copy.deepcopy(info)
            return {"result": "success"}
        return {"result": "success", "data": {"fd_atd_info": copy.deepcopy(STORED["attendance"])}}


def answer(handler, path, body, log):
    """Answers an AI alarm configuration path; False for any other path."""
    alarm = http_ai_peer.catalogue().get("alarm")
    if not isinstance(alarm, dict):
        return False
    try:
        req = json.loads(body) if body else {}
    except ValueError:
        req = {}
    req = req if isinstance(req, dict) else {}
    route = _route(path, req)
    knobs = alarm.get("knobs") if isinstance(alarm.get("knobs"), dict) else {}
    knob = knobs.get(path) if isinstance(knobs.get(path), dict) else {}
    # A knob also shapes the face group paths, which the recognition answers serve otherwise.
    if (route is None or route[1] not in ("Range", "Get", "Set")) and not (knob and path.startswith("/API/AI/FDGroup/")):
        return False
    log({"ai_alarm": path, "body": req})
    if knob.get("silence"):
        SILENCE.wait(60)  # held until the peer ends; the client gives up first
        return True
    if knob.get("empty"):
        out = {}
    elif "result" in knob:
        out = {"result": knob["result"]}
    elif route[0] == "attendance":
        out = _attendance(alarm, route[1], req)
    else:
        out = _function(alarm, route[0], route[1], req)
    handler.reply(200, json.dumps(out), {"Content-Type": "application/json"})
    return True
