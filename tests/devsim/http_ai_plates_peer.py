"""Plate captures of the device role of http_peers.py: the capture store that
the plate capture searches ask.

Active when the AI catalogue (KV_AI_CATALOGUE, see http_ai_peer.py) holds
"captures": capture records as the device keeps them ("UUId", "StartTime" and
"EndTime" in seconds since 1970, "Chn", "GrpId", "Plate", "MatchedPlate",
"SnapId", "StrChn", "Type", "ObjectImage" and "Background" as Base64 text).
  /API/AI/SnapedObjects/SearchPlate keeps, per session, the captures whose
    start lies in the asked span (the request's time texts read as UTC), whose
    "Chn" is asked (all when "Chn" is empty), whose "GrpId" is asked (all when
    "AlarmGroup" is empty) and whose plate differs from the asked one in at
    most "MaxErrorCharCnt" characters (edit distance, letter case ignored; an
    empty plate matches all); answers {"Count": n}.
  /API/AI/SnapedObjects/GetByIndex answers the kept ids ("StartIndex",
    "Count") without pictures; GetById the asked capture with the pictures the
    request asks for; StopSearch answers {} and forgets the session's search.
  /API/Playback/SearchMonth/Get answers "is_has_rec" for the month of
    "start_date" (MM/dd/yyyy) from "record_days": {"yyyy-MM": [days]}.
"capture_knobs" change answers: "fail_ids" (GetById answered HTTP 500),
"empty_ids" (answered with an empty "SnapedObjInfo"), "repeat_ids" (asked id ->
id whose record is answered instead), "delay_ids" (id -> seconds before the
answer), "search_status" (HTTP status of SearchPlate). Each request is logged as
{"ai": path, "msgType": ..., "data": ...}.
"""
import calendar
import json
import threading
import time

import http_ai_peer

LOCK = threading.Lock()
FOUND = {}  # session -> list of capture records

PATHS = ("/API/AI/SnapedObjects/SearchPlate", "/API/AI/SnapedObjects/GetByIndex",
         "/API/AI/SnapedObjects/GetById", "/API/AI/SnapedObjects/StopSearch", "/API/Playback/SearchMonth/Get")


def _distance(a, b):
    a, b = a.upper(), b.upper()
    row = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        prev, row[0] = row[0], i
        for j, cb in enumerate(b, 1):
            cur = min(row[j] + 1, row[j - 1] + 1, prev + (ca != cb))
            prev, row[j] = row[j], cur
    return row[len(b)]


def _utc_text(seconds):
    return time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(seconds)) if isinstance(seconds, (int, float)) else ""


def _search(captures, data):
    chns = http_ai_peer._list(data.get("Chn"))
    groups = http_ai_peer._list(data.get("AlarmGroup"))
    plates = http_ai_peer._list(data.get("PlatesId"))
    plate = plates[0] if plates and isinstance(plates[0], str) else ""
    tolerance = data.get("MaxErrorCharCnt", 0)
    tolerance = tolerance if isinstance(tolerance, int) else 0
    start, end = str(data.get("StartTime", "")), str(data.get("EndTime", ""))
    found = []
    for c in captures:
        when = _utc_text(c.get("StartTime"))
        if (start and when < start) or (end and when > end):
            continue
        if chns and c.get("Chn") not in chns:
            continue
        if groups and c.get("GrpId") not in groups:
            continue
        if plate and _distance(plate, str(c.get("Plate", ""))) > tolerance:
            continue
        found.append(c)
    return found


def _by_id(captures, data, knobs):
    ids = http_ai_peer._list(data.get("UUIds"))
    asked = ids[0] if ids else None
    if asked in http_ai_peer._list(knobs.get("empty_ids")):
        return []
    wanted = knobs.get("repeat_ids", {}).get(asked, asked) if isinstance(knobs.get("repeat_ids"), dict) else asked
    out = []
    for c in captures:
        if c.get("UUId") == wanted:
            r = dict(c)
            if data.get("WithObjectImage") != 1:
                r.pop("ObjectImage", None)
            if data.get("WithBackgroud") != 1:
                r.pop("Background", None)
            out.append(r)
    return out


def _month(cat, data):
    text = str(data.get("start_date", ""))
    try:
        month, _, year = (int(x) for x in text.split("/"))
        days = calendar.monthrange(year, month)[1]
    except (ValueError, calendar.IllegalMonthError):
        return {"is_has_rec": []}
    marked = cat.get("record_days", {}).get("%04d-%02d" % (year, month), []) if isinstance(
        cat.get("record_days"), dict) else []
    return {"is_has_rec": [1 if d + 1 in marked else 0 for d in range(days)]}


def answer(handler, path, body, log):
    """Answers a capture path when the catalogue keeps captures; False otherwise."""
    if path not in PATHS:
        return False
    cat = http_ai_peer.catalogue()
    if "captures" not in cat and "record_days" not in cat:
        return False
    try:
        req = json.loads(body) if body else {}
    except ValueError:
        req = {}
    req = req if isinstance(req, dict) else {}
    data = req.get("data") if isinstance(req.get("data"), dict) else {}
    log({"ai": path, "msgType": req.get("msgType"), "data": data})
    captures = [c for c in http_ai_peer._list(cat.get("captures")) if isinstance(c, dict)]
    knobs = cat.get("capture_knobs") if isinstance(cat.get("capture_knobs"), dict) else {}
    session = handler.headers.get("Cookie", "")
    asked = http_ai_peer._list(data.get("UUIds"))
    delays = knobs.get("delay_ids") if isinstance(knobs.get("delay_ids"), dict) else {}
    for i in asked:
        if isinstance(delays.get(i), (int, float)):
            time.sleep(delays[i])
    if path.endswith("/GetById") and any(i in http_ai_peer._list(knobs.get("fail_ids")) for i in asked):
        handler.reply(500, "")
        return True
    if path.endswith("/SearchPlate") and isinstance(knobs.get("search_status"), int):
        handler.reply(knobs["search_status"], "")
        return True
    if path.endswith("/SearchPlate"):
        found = _search(captures, data)
        with LOCK:
            FOUND[session] = found
        out = {"Count": len(found)}
    elif path.endswith("/GetByIndex"):
        with LOCK:
            found = FOUND.get(session, [])
        start = data.get("StartIndex", 0) if isinstance(data.get("StartIndex"), int) else 0
        count = data.get("Count", 0) if isinstance(data.get("Count"), int) else 0
        out = {"SnapedObjInfo": [{k: v for k, v in c.items() if k not in ("ObjectImage", "Background")}
                                 for c in found[start:start + count]]}
    elif path.endswith("/GetById"):
        out = {"SnapedObjInfo": _by_id(captures, data, knobs)}
    elif path.endswith("/StopSearch"):
        with LOCK:
            FOUND.pop(session, None)
        out = {}
    else:
        out = _month(cat, data)
    reply_data = {"MsgId": data.get("MsgId")}
    reply_data.update(out)
    handler.reply(200, json.dumps({"data": reply_data}), {"Content-Type": "application/json"})
    return True
