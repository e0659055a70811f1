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
  "advanced": the answer to /API/switch/advancedConfig/Get;
  "fail": paths ("status", "info", "clear", "info_set", "advanced",
      "advanced_set") answered with status 500;
  "broadcast": the answer to /API/switch/broadcast/Get (the devices the
      switch sees behind its ports); "broadcast_delay": seconds it waits
      before answering it (a switch that stays silent past the client's
      time-out).
/API/switch/portConfig/status/Clear answers {"result": "success"}.
/API/switch/portConfig/info/Set and /API/switch/advancedConfig/Set keep what
they get, as a switch does, by writing it into the script file: the port
settings by "index" into "info" (and "port_mirror" whole); the advanced
settings by their "msgType": none sets the switches, 0 adds the VLANs sent,
1 replaces the VLANs sent (by "vlan_id"), 2 removes them; "portAttrs" and
the switches sent replace the kept ones. Both answer {"result": "success"}.
Every request is logged as {"switch": path, "body": ...}. The maintenance
and the other settings paths are answered by http_switch_maint.py.
"""
import json
import os
import threading

import http_switch_maint

LOCK = threading.Lock()
DELIVERED = [0]
JSON_TYPE = {"Content-Type": "application/json"}
PATHS = {
    "/API/switch/portConfig/status/Get": "status",
    "/API/switch/portConfig/info/Get": "info",
    "/API/switch/portConfig/status/Clear": "clear",
    "/API/switch/portConfig/info/Set": "info_set",
    "/API/switch/advancedConfig/Get": "advanced",
    "/API/switch/advancedConfig/Set": "advanced_set",
    "/API/switch/broadcast/Get": "broadcast",
}
ADVANCED_SWITCHES = ("storm_switch", "vlan_switch", "link_aggregation_switch", "igmp_switch")
VLAN_ADD, VLAN_MODIFY, VLAN_DELETE = 0, 1, 2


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
        with LOCK:
            return http_switch_maint.answer(handler, route, body, log, s, keep)
    log({"switch": route, "body": body})
    if key == "broadcast" and s.get("broadcast_delay"):
        threading.Event().wait(float(s["broadcast_delay"]))
    if key in s.get("fail", []):
        handler.reply(500, json.dumps({"error_code": "busy"}), JSON_TYPE)
    elif key == "clear":
        handler.reply(200, json.dumps({"result": "success"}), JSON_TYPE)
    elif key in ("info_set", "advanced_set"):
        try:
            request = json.loads(body or "{}")
        except ValueError:
            request = None
        if not isinstance(request, dict) or not isinstance(request.get("data", {}), dict):
            handler.reply(400, json.dumps({"error_code": "invalid_param"}), JSON_TYPE)
            return True
        with LOCK:
            kept = script() or {}
            if key == "info_set":
                kept["info"] = merge_ports(kept.get("info", {}), request.get("data", {}))
            else:
                kept["advanced"] = apply_advanced(kept.get("advanced", {}),
                                                  request.get("data", {}).get("advance_config", {}))
            keep(kept)
        handler.reply(200, json.dumps({"result": "success"}), JSON_TYPE)
    else:
        handler.reply(200, json.dumps(s.get(key, {})), JSON_TYPE)
    return True


def keep(kept):
    """Replaces the script file whole, so no reader sees half of it."""
    path = os.environ["KV_SWITCH_SCRIPT"]
    with open(path + ".kept", "w") as f:
        json.dump(kept, f, indent=1)
    os.replace(path + ".kept", path)


def merge_ports(info, sent):
    data = info.setdefault("data", {})
    ports = data.setdefault("port", [])
    for change in sent.get("port", []):
        for port in ports:
            if port.get("index") == change.get("index"):
                port.update(change)
                break
    if isinstance(sent.get("port_mirror"), dict):
        data["port_mirror"] = sent["port_mirror"]
    return info


def apply_advanced(advanced, sent):
    config = advanced.setdefault("data", {}).setdefault("advance_config", {})
    for name in ADVANCED_SWITCHES + ("portAttrs",):
        if name in sent:
            config[name] = sent[name]
    if "vlan_member" in sent:
        members = config.setdefault("vlan_member", [])
        kind = sent.get("msgType")
        for vlan in sent["vlan_member"]:
            same = [i for i, m in enumerate(members) if m.get("vlan_id") == vlan.get("vlan_id")]
            if kind == VLAN_DELETE:
                members[:] = [m for m in members if m.get("vlan_id") != vlan.get("vlan_id")]
            elif same:
                members[same[0]] = vlan
            elif kind == VLAN_ADD:
                members.append(vlan)
    return advanced
