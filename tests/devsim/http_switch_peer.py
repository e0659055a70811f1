"""PoE switch part of the device role of http_peers.py.

Active only while the environment variable KV_SWITCH_SCRIPT names a JSON file;
the file is read again for every request, so a test may rewrite it while the
client runs. Members:
  "device_info": the answer to /API/Login/DeviceInfo/Get (the switch's
      "dev_type", whole 64-bit integers, and "mac_addr");
  "status", "info": the answers to /API/switch/portConfig/status/Get and
      /API/switch/portConfig/info/Get ("htt_status" is the client's own);
  "reports": the bodies of /API/switch/Event/Check, handed out in order, each
      once; a test appends to the list to push more. With none left the
      check waits 0.2 s and answers {"data": {}};
  "fail": paths ("status", "info", "clear") answered with status 500.
/API/switch/portConfig/status/Clear answers {"result": "success"}.
Every request is logged as {"switch": path, "body": ...}.
"""
import json
import os
import threading

LOCK = threading.Lock()
DELIVERED = [0]
JSON_TYPE = {"Content-Type": "application/json"}
PATHS = {
    "/API/switch/portConfig/status/Get": "status",
    "/API/switch/portConfig/info/Get": "info",
    "/API/switch/portConfig/status/Clear": "clear",
}


def script():
    path = os.environ.get("KV_SWITCH_SCRIPT", "")
    if not path:
        return None
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def answer(handler, route, body, log):
    """True when the request was a switch request and has been answered."""
    s = script()
    if s is None:
        return False
    if route == "/API/Login/DeviceInfo/Get" and "device_info" in s:
        log({"switch": route})
        handler.reply(200, json.dumps({"data": s["device_info"]}), JSON_TYPE)
        return True
    if route == "/API/switch/Event/Check":
        with LOCK:
            reports = s.get("reports", [])
            pushed = reports[DELIVERED[0]] if DELIVERED[0] < len(reports) else None
            if pushed is not None:
                DELIVERED[0] += 1
        if pushed is None:
            threading.Event().wait(0.2)
            pushed = {"data": {}}
        else:
            log({"switch": route, "report": DELIVERED[0]})
        handler.reply(200, json.dumps(pushed), JSON_TYPE)
        return True
    key = PATHS.get(route)
    if key is None:
        return False
    log({"switch": route, "body": body})
    if key in s.get("fail", []):
        handler.reply(500, json.dumps({"error_code": "busy"}), JSON_TYPE)
    elif key == "clear":
        handler.reply(200, json.dumps({"result": "success"}), JSON_TYPE)
    else:
        handler.reply(200, json.dumps(s.get(key, {})), JSON_TYPE)
    return True
