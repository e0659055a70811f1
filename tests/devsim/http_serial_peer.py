"""Serial part of the device role of http_peers.py: a recorder's serial port
and its built-in alarm outputs.

  /API/AlarmConfig/SerialTransport/Set  takes {"data": {"serial_info":
      {"data_type", "data_size", "data_buf"}}} and answers {"result": ...};
  /API/AlarmConfig/IOAlarmStatus/Get    answers {"data": {"ioalarm_states": [...]}};
  /API/AlarmConfig/IOAlarmStatus/Set    takes {"data": {"ioalarm_info":
      {"ioalarm_id", "ioalarm_state"}}} and, when accepted, changes that state.

How to answer comes from a JSON file named by the environment variable
KV_SERIAL_PEER, read again for every request (a test may rewrite it between
requests): "send" and "switch" are "success" (the default), "failed" (HTTP
200 with "result": "failed") or an HTTP status to answer with an empty body;
"states" is the initial list of output states ([0, 0, 0, 0] by default).
Each request is logged as {"serial": path, "data": <the request's "data">}.
"""
import json
import os
import threading

PATHS = ("/API/AlarmConfig/SerialTransport/Set", "/API/AlarmConfig/IOAlarmStatus/Get",
         "/API/AlarmConfig/IOAlarmStatus/Set")
LOCK = threading.Lock()
STATES = []
STATES_SET = [False]


def settings():
    path = os.environ.get("KV_SERIAL_PEER", "")
    if not path:
        return {}
    try:
        with open(path) as f:
            out = json.load(f)
        return out if isinstance(out, dict) else {}
    except (OSError, ValueError):
        return {}


def _json_reply(handler, status, obj):
    handler.reply(status, json.dumps(obj), {"Content-Type": "application/json"})


def _refused(handler, how):
    """True when `how` asked for something other than success and was answered."""
    if how == "failed":
        _json_reply(handler, 200, {"result": "failed"})
        return True
    if isinstance(how, int) and how != 200:
        handler.reply(how, "")
        return True
    return False


def answer(handler, path, body, log):
    """Answers a serial path on the handler; False for a path it does not serve."""
    if path not in PATHS:
        return False
    conf = settings()
    try:
        req = json.loads(body) if body else {}
    except ValueError:
        req = {}
    data = req.get("data") if isinstance(req, dict) and isinstance(req.get("data"), dict) else {}
    log({"serial": path, "data": data})
    with LOCK:
        if not STATES_SET[0]:
            STATES[:] = list(conf.get("states", [0, 0, 0, 0]))
            STATES_SET[0] = True
        if path.endswith("SerialTransport/Set"):
            if not _refused(handler, conf.get("send", "success")):
                _json_reply(handler, 200, {"result": "success"})
        elif path.endswith("IOAlarmStatus/Get"):
            _json_reply(handler, 200, {"result": "success", "data": {"ioalarm_states": STATES}})
        else:
            if not _refused(handler, conf.get("switch", "success")):
                info = data.get("ioalarm_info", {}) if isinstance(data.get("ioalarm_info"), dict) else {}
                index = info.get("ioalarm_id")
                if isinstance(index, int) and 0 <= index < len(STATES):
                    STATES[index] = 1 if info.get("ioalarm_state") else 0
                _json_reply(handler, 200, {"result": "success"})
    return True
