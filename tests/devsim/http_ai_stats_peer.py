"""Statistics answers of the device role of http_peers.py (the data analysis
pages).

Reads the member "stats" of the AI catalogue (KV_AI_CATALOGUE, see
http_ai_peer.py), again for every request; a catalogue without it leaves
every path to the other answers. Members of "stats":
  "ability": the "data" of the cross-counting ability query
    (/API/AI/CCStatistics/Get and /API/Intelligent/IntelligentAnalysis/Get);
  "cross": board name -> list of counts: the "report" of each channel in the
    answer to /API/AI/CCStatistics/Set and /API/Intelligent/IntelligentAnalysis/Set
    (only the channels the request names are answered);
  "heat_ability": the "data" of /API/AI/HeatMapStatistics/Get;
  "heat": board name -> the channel's entry in the answer to
    /API/AI/HeatMapStatistics/Set ("heat_map_type", "time_heat_map" or
    "background", "heat_map_width", "heat_map_height", "space_heat_map");
  "objects": the "data" of /API/AI/ObjectStatistics/Get (human and vehicle
    counts: "Result", "ObjectCount");
  "faces": the face records of /API/AI/FaceStatistics/Search and /Get:
    "Records" (objects with "Time" and "Group"), "Count" (the total the
    search reports, the number of records when absent), "Result" of the
    search and "RecordResult" of every record window (0 when absent). A
    window answers "Count" = what of the total lies in ["StartIndex",
    "StartIndex" + "Count") and the records of that range that the list holds;
  "faults": path -> how to answer instead: "failed" ("result" "failed" with
    the reason "Search failed!"), "no_data" ("error_code" "no_data_in_time"),
    "no_data_in_time" (the same with the reason "Search failed!"),
    "refused" ("result" "failed" without data), "raw" (a body that is not JSON) or "silent" (no answer; the connection is
    held until the client gives up).
Every request is in the device role's request log with its body.
"""
import json
import time

import http_ai_peer

ABILITY_PATHS = ("/API/AI/CCStatistics/Get", "/API/Intelligent/IntelligentAnalysis/Get")
CROSS_PATHS = ("/API/AI/CCStatistics/Set", "/API/Intelligent/IntelligentAnalysis/Set")
HEAT_ABILITY = "/API/AI/HeatMapStatistics/Get"
HEAT_PATH = "/API/AI/HeatMapStatistics/Set"
OBJECT_PATH = "/API/AI/ObjectStatistics/Get"
FACE_SEARCH = "/API/AI/FaceStatistics/Search"
FACE_RECORDS = "/API/AI/FaceStatistics/Get"
PATHS = ABILITY_PATHS + CROSS_PATHS + (HEAT_ABILITY, HEAT_PATH, OBJECT_PATH, FACE_SEARCH, FACE_RECORDS)
SILENCE_SECONDS = 120


def _requested_channels(body):
    try:
        req = json.loads(body) if body else {}
    except ValueError:
        return {}
    data = req.get("data") if isinstance(req, dict) else None
    info = data.get("channel_info") if isinstance(data, dict) else None
    return info if isinstance(info, dict) else {}


def _request_data(body):
    try:
        req = json.loads(body) if body else {}
    except ValueError:
        return {}
    data = req.get("data") if isinstance(req, dict) else None
    return data if isinstance(data, dict) else {}


def _whole(value):
    return value if isinstance(value, int) and not isinstance(value, bool) and value > 0 else 0


def _face_answer(path, faces, body):
    records = faces.get("Records")
    records = records if isinstance(records, list) else []
    total = faces.get("Count", len(records))
    total = _whole(total)
    if path == FACE_SEARCH:
        return {"Result": faces.get("Result", 0), "Count": total}
    data = _request_data(body)
    start = _whole(data.get("StartIndex"))
    count = max(0, min(_whole(data.get("Count")), total - start))
    return {"Result": faces.get("RecordResult", 0), "Count": count, "Statistics": records[start:start + count]}


def _answer(path, stats, body):
    if path in (FACE_SEARCH, FACE_RECORDS):
        faces = stats.get("faces")
        return {"result": "success", "data": _face_answer(path, faces if isinstance(faces, dict) else {}, body)}
    if path == OBJECT_PATH:
        objects = stats.get("objects")
        return {"result": "success", "data": objects if isinstance(objects, dict) else {}}
    if path in ABILITY_PATHS or path == HEAT_ABILITY:
        ability = stats.get("ability" if path in ABILITY_PATHS else "heat_ability")
        return {"result": "success", "data": ability if isinstance(ability, dict) else {}}
    heat = path == HEAT_PATH
    table = stats.get("heat" if heat else "cross")
    table = table if isinstance(table, dict) else {}
    channels = {}
    for name in _requested_channels(body):
        value = table.get(name)
        if heat and isinstance(value, dict):
            channels[name] = value
        elif not heat and isinstance(value, list):
            channels[name] = {"report": value}
    return {"result": "success", "data": {"channel_info": channels}}


def answer(handler, path, body, log):
    """Answers a statistics path on the handler; False for a path it leaves to others."""
    if path not in PATHS:
        return False
    stats = http_ai_peer.catalogue().get("stats")
    if not isinstance(stats, dict):
        return False
    faults = stats.get("faults") if isinstance(stats.get("faults"), dict) else {}
    fault = faults.get(path)
    if fault == "silent":
        time.sleep(SILENCE_SECONDS)
        handler.close_connection = True
        return True
    if fault == "raw":
        handler.reply(200, "<html>busy</html>", {"Content-Type": "text/html"})
        return True
    if fault == "failed":
        out = {"result": "failed", "reason": "Search failed!"}
    elif fault == "no_data":
        out = {"result": "failed", "error_code": "no_data_in_time"}
    elif fault == "no_data_in_time":
        out = {"result": "failed", "reason": "Search failed!", "error_code": "no_data_in_time"}
    elif fault == "refused":
        out = {"result": "failed"}
    else:
        out = _answer(path, stats, body)
    handler.reply(200, json.dumps(out), {"Content-Type": "application/json"})
    return True
