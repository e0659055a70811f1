"""Cross-counting scenario store of the device role of http_peers.py.

Reads the member "scene" of the AI catalogue (KV_AI_CATALOGUE, see
http_ai_peer.py), again for every request; a catalogue without it leaves
every path to the other AI answers. Members of "scene":
  "range", "config": the "data" of /API/AI/Scenario/CC/Config/Range and /Get
    (a Config/Set replaces "config" for the Gets that follow);
  "channel_info": the "data"/"channel_info" of /API/AI/Setup/CrossCount/Get
    (members "CH<n>" and "IP_CH<n>"; left out of the answer when absent);
  "cc_range": the "data" of /API/AI/Setup/CrossCount/Range; with it the store
    also answers CrossCount/Set, whose channels replace those of
    "channel_info" for the Gets that follow (per catalogue file);
  "cc_refuse": a "ch_error_code" array: CrossCount/Set is refused with it;
  "realtime": the "data" of /API/AI/Scenario/CC/RealTime/Get (with
    "CCScenarioRTInfo");
  "statistics": the "data" of Statistics/Set; without it the answer holds,
    for every asked channel and group, the slots of the asked "ReportType":
    24 hours of a "Day", 7 days (Monday first) of a "Week", the days of the
    month of "Date" for a "Month", 12 months of a "Year" (any other type, or
    none, a day). The live enter, exit and stay figures stand in one slot,
    zeros elsewhere: hour "stats_hour" (default 9) of a day, and for the
    other types the slot holding "Date" ("yyyy-MM-dd"; an unreadable date
    gives slot 0, and a month of 31 days);
  "walk": steps of a scripted walk, one applied before each RealTime/Get
    answer: {"ChnId": n, "enter": e, "exit": x} adds to the channel's
    figures and to those of every group whose "ChnDetail" lists it (stay
    = enter - exit, available = "Capacity" of the group or channel - stay);
    RealTime/Set clears ("clear_type" "Channel" with "chnId", "Group" with
    "groupId", "All Channels", "All Groups") zero the figures and answer
    with the live snapshot;
  "map": the "data" of MapConfig/Get for every group; a MapConfig/Set
    stores its "data" for its "GroupId" (a Set without "MapImage" keeps the
    stored picture) and the Gets that follow answer with it;
  "images": name -> Base64 text, the pictures the device starts with
    (ImageManage keeps them, with what AddImage adds, for the life of the
    process, per catalogue file);
  "missing": names that GetImageList lists but GetImageData answers with
    "Image not exist!";
  "delete_status": name -> the status text DeleteImage reports for that name
    (null: the name is left out of the answer);
  "faults": key -> how to answer instead: "failed" ("result" "failed" with
    a "reason" and an empty "data"), "null" ("data" null), "silent" (no answer; the connection
    is held until the client gives up) or "raw" (a body that is not JSON).
    The key is the path, or for ImageManage the path, "#" and the operation.
Every request is in the device role's request log with its body.
"""
import calendar
import datetime
import json
import os
import threading
import time

import http_ai_peer

LOCK = threading.Lock()
IMAGES = {}   # catalogue path -> {name: Base64 text}, in insertion order
CONFIGS = {}  # catalogue path -> the "data" of the last Config/Set
LIVE = {}     # catalogue path -> {"rt": live "data", "step": next walk step}
MAPS = {}     # catalogue path -> group id -> the "data" of the last MapConfig/Set
COUNT_KEYS = ("EnterCnt", "ExitCnt", "StayCnt")

SCENARIO = "/API/AI/Scenario/CC/"
CROSS_COUNT_GET = "/API/AI/Setup/CrossCount/Get"
CROSS_COUNT_RANGE = "/API/AI/Setup/CrossCount/Range"
CROSS_COUNT_SET = "/API/AI/Setup/CrossCount/Set"
CC_CHANNELS = {}  # catalogue path -> channel key -> the channel object last set
IMAGE_PATH = SCENARIO + "Config/ImageManage"
SILENCE_SECONDS = 120


def _success(data):
    return {"result": "success", "data": data}


def _images(key, scene):
    with LOCK:
        if key not in IMAGES:
            start = scene.get("images")
            IMAGES[key] = dict(start) if isinstance(start, dict) else {}
        return IMAGES[key]


def _image_manage(key, scene, data):
    operate = data.get("operate")
    images = _images(key, scene)
    missing = scene.get("missing") if isinstance(scene.get("missing"), list) else []
    if operate == "GetImageList":
        with LOCK:
            names = list(images.keys())
        names += [m for m in missing if m not in names]
        return _success({"image_list": names})
    if operate == "GetImageData":
        name = data.get("image_name")
        with LOCK:
            value = images.get(name) if name not in missing else None
        if value is None:
            return {"result": "failed", "reason": "Image not exist!"}
        return _success({"image_name": name, "image_data": value})
    if operate == "AddImage":
        name, value = data.get("image_name"), data.get("image_data")
        if not isinstance(name, str) or not name or not isinstance(value, str) or not value:
            return {"result": "failed", "reason": "The request data error!"}
        with LOCK:
            images[name] = value
        return _success({})
    if operate == "DeleteImage":
        names = data.get("image_list")
        if not isinstance(names, list):
            return {"result": "failed", "reason": "The request data error!"}
        told = scene.get("delete_status") if isinstance(scene.get("delete_status"), dict) else {}
        out = {}
        with LOCK:
            for name in names:
                if name in told:
                    if told[name] is not None:
                        out[name] = told[name]
                    continue
                if isinstance(name, str) and name in images:
                    del images[name]
                    out[name] = "Delete success!"
                else:
                    out[name] = "File not exist!"
        return _success(out)
    return {"result": "failed", "reason": "The request data error!"}


def _cross_count_get(key, scene):
    out = {"page_type": "ChannelConfig"}
    channels = dict(scene["channel_info"]) if isinstance(scene.get("channel_info"), dict) else None
    with LOCK:
        stored = dict(CC_CHANNELS.get(key, {}))
    if stored:
        channels = dict(channels or {})
        channels.update(stored)
    if channels is not None:
        out["channel_info"] = channels
    return _success(out)


def _cross_count_set(key, scene, data):
    """Keeps the channels of a Set for later Gets; None leaves the path to others."""
    if not isinstance(scene.get("cc_range"), dict):
        return None
    refuse = scene.get("cc_refuse")
    if isinstance(refuse, list):
        return {"result": "failed", "ch_error_code": refuse}
    channels = data.get("channel_info")
    if not isinstance(channels, dict):
        return {"result": "failed", "reason": "The request data error!"}
    with LOCK:
        CC_CHANNELS.setdefault(key, {}).update(channels)
    return _success({})


def _live(key, scene):
    """The live real-time data of the catalogue (LOCK held)."""
    if key not in LIVE:
        start = scene.get("realtime", {"CCScenarioRTInfo": []})
        LIVE[key] = {"rt": json.loads(json.dumps(start)), "step": 0}
    return LIVE[key]


def _infos(rt):
    infos = rt.get("CCScenarioRTInfo")
    return [i for i in infos if isinstance(i, dict)] if isinstance(infos, list) else []


def _recount(obj, enter, exit_):
    obj["EnterCnt"] = int(obj.get("EnterCnt", 0)) + enter
    obj["ExitCnt"] = int(obj.get("ExitCnt", 0)) + exit_
    obj["StayCnt"] = obj["EnterCnt"] - obj["ExitCnt"]
    if "Capacity" in obj:
        obj["AvailableCnt"] = max(0, int(obj["Capacity"]) - obj["StayCnt"])


def _zero(obj):
    for k in COUNT_KEYS:
        obj[k] = 0
    if "Capacity" in obj:
        obj["AvailableCnt"] = int(obj["Capacity"])


def _walk(key, scene):
    walk = scene.get("walk") if isinstance(scene.get("walk"), list) else []
    with LOCK:
        live = _live(key, scene)
        if live["step"] < len(walk):
            step = walk[live["step"]]
            live["step"] += 1
            chn = step.get("ChnId")
            for info in _infos(live["rt"]):
                for c in info.get("Channels", []):
                    if isinstance(c, dict) and c.get("ChnId") == chn:
                        _recount(c, step.get("enter", 0), step.get("exit", 0))
                for g in info.get("Groups", []):
                    details = [d for d in g.get("ChnDetail", []) if isinstance(d, dict) and d.get("ChnId") == chn]
                    if details and isinstance(g, dict):
                        _recount(g, step.get("enter", 0), step.get("exit", 0))
                        for d in details:
                            d["EnterCnt"] = int(d.get("EnterCnt", 0)) + step.get("enter", 0)
                            d["ExitCnt"] = int(d.get("ExitCnt", 0)) + step.get("exit", 0)
        return json.loads(json.dumps(live["rt"]))


def _clear(key, scene, data):
    kind = data.get("clear_type")
    if data.get("msgType") != "clear_CCScenario_RTData" or kind not in (
            "Channel", "Group", "All Channels", "All Groups"):
        return {"result": "failed", "reason": "The request data error!"}
    with LOCK:
        live = _live(key, scene)
        for info in _infos(live["rt"]):
            if kind in ("Channel", "All Channels"):
                for c in info.get("Channels", []):
                    if isinstance(c, dict) and (kind == "All Channels" or c.get("ChnId") == data.get("chnId")):
                        _zero(c)
            else:
                for g in info.get("Groups", []):
                    if isinstance(g, dict) and (kind == "All Groups" or g.get("GroupId") == data.get("groupId")):
                        _zero(g)
                        for d in g.get("ChnDetail", []):
                            if isinstance(d, dict):
                                d["EnterCnt"] = d["ExitCnt"] = 0
        return _success(json.loads(json.dumps(live["rt"])))


def _slot_span(data, hour):
    """The slot count of the asked report type and the slot of the live figures."""
    kind = data.get("ReportType")
    if kind not in ("Week", "Month", "Year"):
        return 24, hour
    try:
        day = datetime.date.fromisoformat(str(data.get("Date", "")))
    except ValueError:
        day = None
    if kind == "Week":
        return 7, day.weekday() if day else 0
    if kind == "Year":
        return 12, day.month - 1 if day else 0
    if day is None:
        return 31, 0
    return calendar.monthrange(day.year, day.month)[1], day.day - 1


def _statistics(key, scene, data):
    if isinstance(scene.get("statistics"), dict):
        return _success(scene["statistics"])
    hour = scene.get("stats_hour", 9)
    with LOCK:
        rt = json.loads(json.dumps(_live(key, scene)["rt"]))
    figures = {}
    for info in _infos(rt):
        for c in info.get("Channels", []):
            if isinstance(c, dict):
                figures[("c", c.get("ChnId"))] = c
        for g in info.get("Groups", []):
            if isinstance(g, dict):
                figures[("g", g.get("GroupId"))] = g

    count, live = _slot_span(data, hour)

    def slots(obj):
        return [{k: int(obj.get(k, 0)) if h == live else 0 for k in COUNT_KEYS} for h in range(count)]

    out = {"Channels": [], "Groups": []}
    for chn in data.get("Channels", []) if isinstance(data.get("Channels"), list) else []:
        out["Channels"].append({"ChnId": chn, "Num": slots(figures.get(("c", chn), {}))})
    for grp in data.get("Groups", []) if isinstance(data.get("Groups"), list) else []:
        out["Groups"].append({"GroupId": grp, "Num": slots(figures.get(("g", grp), {}))})
    return _success(out)


def _map_get(key, scene, data):
    with LOCK:
        stored = MAPS.get(key, {}).get(data.get("GroupId"))
    return _success(stored if stored is not None else scene.get("map", {}))


def _map_set(key, scene, data):
    group = data.get("GroupId")
    if not isinstance(group, int) or not isinstance(data.get("CamPos"), list):
        return {"result": "failed", "reason": "The request data error!"}
    with LOCK:
        before = MAPS.setdefault(key, {}).get(group)
        if before is None:
            before = scene.get("map", {})
        stored = dict(data)
        if "MapImage" not in stored and "MapImage" in before:
            stored["MapImage"] = before["MapImage"]
        MAPS[key][group] = stored
    return _success({})


def _answer(path, key, scene, data):
    if path == SCENARIO + "Config/Range":
        return _success(scene.get("range", {}))
    if path == SCENARIO + "Config/Get":
        with LOCK:
            config = CONFIGS.get(key)
        return _success(config if config is not None else scene.get("config", {}))
    if path == SCENARIO + "Config/Set":
        with LOCK:
            CONFIGS[key] = data
        return _success({})
    if path == CROSS_COUNT_GET:
        return _cross_count_get(key, scene)
    if path == CROSS_COUNT_RANGE:
        return _success(scene["cc_range"]) if isinstance(scene.get("cc_range"), dict) else None
    if path == CROSS_COUNT_SET:
        return _cross_count_set(key, scene, data)
    if path == SCENARIO + "RealTime/Get":
        return _success(_walk(key, scene))
    if path == SCENARIO + "RealTime/Set":
        return _clear(key, scene, data)
    if path == SCENARIO + "Statistics/Set":
        return _statistics(key, scene, data)
    if path == SCENARIO + "MapConfig/Get":
        return _map_get(key, scene, data)
    if path == SCENARIO + "MapConfig/Set":
        return _map_set(key, scene, data)
    if path == IMAGE_PATH:
        return _image_manage(key, scene, data)
    return None


def answer(handler, path, body, log):
    """Answers a scenario path on the handler; False for a path it leaves to others."""
    if not (path.startswith(SCENARIO) or path in (CROSS_COUNT_GET, CROSS_COUNT_RANGE, CROSS_COUNT_SET)):
        return False
    cat = http_ai_peer.catalogue()
    scene = cat.get("scene")
    if not isinstance(scene, dict):
        return False
    try:
        req = json.loads(body) if body else {}
    except ValueError:
        req = {}
    data = req.get("data") if isinstance(req, dict) and isinstance(req.get("data"), dict) else {}
    faults = scene.get("faults") if isinstance(scene.get("faults"), dict) else {}
    fault = faults.get(path + "#" + str(data.get("operate"))) if path == IMAGE_PATH else None
    fault = fault or faults.get(path)
    if fault == "silent":
        time.sleep(SILENCE_SECONDS)
        handler.close_connection = True
        return True
    if fault == "raw":
        handler.reply(200, "<html>busy</html>", {"Content-Type": "text/html"})
        return True
    if fault == "failed":
        # A refusal still carries a "data" object, as the devices send it.
        out = {"result": "failed", "reason": "device busy", "data": {}}
    elif fault == "null":
        out = {"result": "success", "data": None}
    else:
        out = _answer(path, os.environ.get("KV_AI_CATALOGUE", ""), scene, data)
    if out is None:
        return False
    handler.reply(200, json.dumps(out), {"Content-Type": "application/json"})
    return True
