"""AI part of the device role of http_peers.py: the /API/AI/ paths.

Answers come from a JSON catalogue that the tests write; its path is the
environment variable KV_AI_CATALOGUE, and it is read again for every request,
so a test may rewrite it between requests (unless KV_AI_CATALOGUE_STATIC is
set: a benchmark's catalogue is read once). Without the variable the device
answers from its own catalogue when the device role installed one
(set_own_catalogue: the AI recorder of --ai, http_ai_recorder_peer.py).
Members of the catalogue:
  "groups", "plate_groups": the group records of FDGroup/Get and PlateGroup/Get;
  "plates": plate database entries ("Id" the plate) of AddedPlates/GetById;
    Plates/Add and Plates/Modify take every record ("Result" 0 each);
  "faces", "objects", "added": snapped faces, snapped objects and added
    (database) faces, records as the device keeps them ("UUId" or "Id",
    "StartTime", "Chn", "GrpId", pictures as Base64 text);
  (/API/AI/VhdLogCount/Get counts them per asked "Type", faces as type 0);
  "knobs": path -> how to answer that path instead of the normal answer:
    "Result": put this value (a number, an array, ...) as "data"/"Result";
    "status": answer with this HTTP status and an empty body;
    "raw": answer 200 with this text as body (for example not JSON);
    "delay": seconds to wait before answering (past the client's time-out);
    "hold": while true the answer waits (the catalogue is read again until
      it is not, for two minutes at most);
    "count_over": add this to the "Count" of a page (more than the array holds);
    "duplicate": send the records of a page twice;
    "page_cap": send at most this many records of a page (short pages);
    "drop": leave these keys out of every record of the answer;
    "fail_ids": answer HTTP 500 to a request that asks for one of these ids
      ("UUIds" or "FacesId").
Repeat visitors: a snapped face may carry "Person" (who it is) and "FtId";
SnapedFeaturesId/Get slices the last face search into "UUIds" (and "FtIds"
when every face of the slice has one); FilterSnapedFaces/Get matches the
pending "FtIdSet"/"UUIds" of the reference's person, in time order, with
"Counting" 0 for a capture within "MinInterval" seconds of the last counted
one; MatchAddedFaces/Get gives per UUId the "Id" of the added face of the
same person, or -1; AddedFaces/GetId lists the faces of the asked "GrpId"
under "FaceIds" too; /API/Playback/SearchMonth/Get with "search_type"
"Repeat" or "FD" marks in "is_has_rec" the days of the month that hold a face
("PVD": a snapped object).
"CompareFaces/Add" returns the "FaceInfo" of the request (map tracking) with
the device's "Id" of each face. Every answer echoes "msgType" and "data"/"MsgId" verbatim. Searches are kept
per session (the request's cookie) and per kind, filtered by "StartTime" and
"EndTime", "Chn", "AlarmGroup", "Type" (of records that carry one) and
"FaceInfo" (a list of face ids), and sliced
by "StartIndex" and "Count" of the GetByIndex that follows ("MatchedFaces": 1
asks for the matches of a compare search, under "SnapedFaceInfo"); compare
faces in "FaceInfo" (objects, not ids) do not filter. Snapped faces by index
or by id come under "SnapedFaceInfo" (and "FaceInfo", unless "MatchedFaces"
is 1). Each request is
logged as {"ai": path, "msgType": ..., "data": ...}.
"""
import json
import os
import threading
import time

LOCK = threading.Lock()
SEARCHES = {}  # (session, kind) -> list of records


_STATIC = {}  # path -> catalogue, when KV_AI_CATALOGUE_STATIC says it never changes
_OWN = [{}]  # the device's own catalogue, answered when no file is named


def set_own_catalogue(value):
    _OWN[0] = value if isinstance(value, dict) else {}


def catalogue():
    path = os.environ.get("KV_AI_CATALOGUE", "")
    if not path:
        return _OWN[0]
    if os.environ.get("KV_AI_CATALOGUE_STATIC") and path in _STATIC:
        return _STATIC[path]
    try:
        with open(path) as f:
            value = json.load(f)
        value = value if isinstance(value, dict) else {}
        if os.environ.get("KV_AI_CATALOGUE_STATIC"):
            _STATIC[path] = value
        return value
    except (OSError, ValueError):
        return {}


def _list(value):
    return value if isinstance(value, list) else []


def _matches(record, query):
    start, end = query.get("StartTime"), query.get("EndTime")
    when = record.get("StartTime", "")
    # Records with times in seconds (the map tracking answers) are not
    # filtered by the request's time text.
    if isinstance(when, str) and isinstance(start, str) and start and when < start:
        return False
    if isinstance(when, str) and isinstance(end, str) and end and when > end:
        return False
    chns = query.get("Chn")
    if isinstance(chns, list) and chns and record.get("Chn") not in chns:
        return False
    groups = query.get("AlarmGroup")
    if isinstance(groups, list) and groups and record.get("GrpId") not in groups:
        return False
    # Snapped objects carrying a "Type" code answer only a search for it.
    types = query.get("Type")
    if isinstance(types, list) and types and "Type" in record and record.get("Type") not in types:
        return False
    faces = query.get("FaceInfo")
    faces = [f for f in faces if not isinstance(f, dict)] if isinstance(faces, list) else faces
    if isinstance(faces, list) and faces and record.get("Id", record.get("UUId")) not in faces:
        return False
    return True


def _ident(record):
    return record.get("UUId", record.get("Id"))


class _Ai:
    def __init__(self, cat, data, session):
        self.cat, self.data, self.session = cat, data, session

    def search(self, kind):
        found = [r for r in _list(self.cat.get(kind)) if isinstance(r, dict) and _matches(r, self.data)]
        with LOCK:
            SEARCHES[(self.session, kind)] = found
        return {"Count": len(found)}

    def page(self, kind, key):
        with LOCK:
            found = SEARCHES.get((self.session, kind), [])
        start = self.data.get("StartIndex", 0)
        count = self.data.get("Count", 0)
        start = start if isinstance(start, int) and start >= 0 else 0
        count = count if isinstance(count, int) and count >= 0 else 0
        return {key: found[start:start + count]}

    def by_id(self, kind, key, ids_key):
        ids = _list(self.data.get(ids_key))
        records = _list(self.cat.get(kind))
        table = _ident_table(records) if os.environ.get("KV_AI_CATALOGUE_STATIC") else None
        if table is None:
            return {key: [r for r in records if isinstance(r, dict) and _ident(r) in ids]}
        at = sorted({p for i in ids if isinstance(i, (str, int, float)) for p in table.get(i, [])})
        return {key: [records[p] for p in at]}


_IDENT_TABLES = {}  # id of a catalogue list that never changes -> {ident: [positions]}


def _ident_table(records):
    """Positions of the records by ident, built once per unchanging catalogue list."""
    table = _IDENT_TABLES.get(id(records))
    if table is None:
        table = {}
        for p, r in enumerate(records):
            ident = _ident(r) if isinstance(r, dict) else None
            if isinstance(ident, (str, int, float)):
                table.setdefault(ident, []).append(p)
        _IDENT_TABLES[id(records)] = table
    return table


def _faces_by_uuid(cat):
    return {r.get("UUId"): r for r in _list(cat.get("faces")) if isinstance(r, dict)}


def _seconds(record):
    when = record.get("StartTime", 0)
    return when if isinstance(when, (int, float)) else 0


def _feature_ids(ai):
    page = ai.page("faces", "F")["F"]
    out = {"UUIds": [r.get("UUId") for r in page]}
    if page and all("FtId" in r for r in page):
        out["FtIds"] = [r["FtId"] for r in page]
    return out


def _filter_faces(cat, data):
    """One filter step: the pending captures of the reference's person."""
    faces = _faces_by_uuid(cat)
    ftset = data.get("FtIdSet") if isinstance(data.get("FtIdSet"), dict) else {}
    pending = _list(ftset.get("UUIds"))
    ref = (data.get("Filter") or {}).get("UUId") if isinstance(data.get("Filter"), dict) else None
    person = faces.get(ref, {}).get("Person")
    same = [u for u in pending if u == ref or (person is not None and faces.get(u, {}).get("Person") == person)]
    same.sort(key=lambda u: _seconds(faces.get(u, {})))
    gap = data.get("MinInterval", 0) if isinstance(data.get("MinInterval"), int) else 0
    counting, last = [], None
    for u in same:
        t = _seconds(faces.get(u, {}))
        counts = last is None or t - last >= gap
        counting.append(1 if counts else 0)
        last = t if counts else last
    return {"MatchedIds": same, "Counting": counting, "Count": len(same)}


def _match_added(cat, data):
    faces = _faces_by_uuid(cat)
    added = {a.get("Person"): a.get("Id") for a in _list(cat.get("added")) if isinstance(a, dict) and "Person" in a}
    return {"FaceIds": [added.get(faces.get(u, {}).get("Person"), -1) if faces.get(u, {}).get("Person") is not None
                        else -1 for u in _list(data.get("UUIds"))]}


def _month(cat, data):
    """Days of the asked month that hold a snapped face (UTC)."""
    import calendar
    import datetime
    try:
        first = datetime.datetime.strptime(str(data.get("start_date", "")), "%m/%d/%Y")
    except ValueError:
        return None
    days = calendar.monthrange(first.year, first.month)[1]
    marks = [0] * days
    for r in _list(cat.get("objects" if data.get("search_type") == "PVD" else "faces")):
        if isinstance(r, dict) and isinstance(r.get("StartTime"), (int, float)):
            d = datetime.datetime.utcfromtimestamp(r["StartTime"])
            if (d.year, d.month) == (first.year, first.month):
                marks[d.day - 1] = 1
    return {"is_has_rec": marks}


def _compare_faces(data):
    """Compare faces as the device keeps them: a request with "FaceInfo" (map
    tracking) gets its faces back, each with the device's own "Id" from 1."""
    faces = [f for f in _list(data.get("FaceInfo")) if isinstance(f, dict)]
    if not faces:
        return {"Count": len(_list(data.get("Faces")))}
    return {"Count": len(faces), "FaceInfo": [dict(f, Id=i + 1) for i, f in enumerate(faces)]}


def _snapped(out):
    """Snapped faces travel under "SnapedFaceInfo", as the device sends them;
    "FaceInfo" keeps the same records for the readers of the first form."""
    if "SnapedFaceInfo" not in out:
        out["SnapedFaceInfo"] = out["FaceInfo"]
    return out


def _log_count(cat, data):
    """The logged objects of each asked "Type" in the asked span and channels:
    snapped faces count as type 0, snapped objects by their "Type"."""
    query = {k: data.get(k) for k in ("StartTime", "EndTime", "Chn")}
    records = [dict(r, Type=0) for r in _list(cat.get("faces")) if isinstance(r, dict)]
    records += [r for r in _list(cat.get("objects")) if isinstance(r, dict)]
    found = [r for r in records if _matches(r, query)]
    return {"Count": [sum(1 for r in found if r.get("Type") == t) for t in _list(data.get("Type"))]}


def _added_ids(cat, data):
    """The ids of the added faces, of the asked "GrpId" groups when named,
    under both spellings the clients read."""
    groups = _list(data.get("GrpId"))
    ids = [_ident(r) for r in _list(cat.get("added")) if isinstance(r, dict) and _matches(r, data)
           and (not groups or r.get("GrpId") in groups)]
    return {"FacesId": ids, "FaceIds": ids}


def _plates_saved(data):
    """Plates/Add and Plates/Modify: every plate record of the request is taken."""
    n = len(_list(data.get("PlateInfo")))
    return {"Count": n, "Result": [0] * n}


def _answer(path, cat, data, session):
    ai = _Ai(cat, data, session)
    routes = {
        "/API/AI/FDGroup/Get": lambda: {"Count": len(_list(cat.get("groups"))), "Group": _list(cat.get("groups"))},
        "/API/AI/PlateGroup/Get": lambda: {"Count": len(_list(cat.get("plate_groups"))),
                                           "Group": _list(cat.get("plate_groups"))},
        "/API/AI/SnapedFaces/Search": lambda: ai.search("faces"),
        "/API/AI/VhdLogCount/Get": lambda: _log_count(cat, data),
        "/API/AI/SnapedFaces/GetByIndex": lambda: _snapped(ai.page("faces", "SnapedFaceInfo"
                                                                   if data.get("MatchedFaces") == 1 else "FaceInfo")),
        "/API/AI/SnapedFaces/GetById": lambda: _snapped(ai.by_id("faces", "FaceInfo", "UUIds")),
        "/API/AI/SnapedFaces/StopSearch": lambda: {},
        "/API/AI/SnapedObjects/Search": lambda: ai.search("objects"),
        "/API/AI/SnapedObjects/GetByIndex": lambda: ai.page("objects", "SnapedObjInfo"),
        "/API/AI/SnapedObjects/GetById": lambda: ai.by_id("objects", "SnapedObjInfo", "UUIds"),
        "/API/AI/SnapedObjects/StopSearch": lambda: {},
        "/API/AI/AddedFaces/GetId": lambda: _added_ids(cat, data),
        "/API/AI/SnapedFeaturesId/Get": lambda: _feature_ids(ai),
        "/API/AI/FilterSnapedFaces/Get": lambda: _filter_faces(cat, data),
        "/API/AI/MatchAddedFaces/Get": lambda: _match_added(cat, data),
        "/API/Playback/SearchMonth/Get": lambda: _month(cat, data) if data.get("search_type") in ("Repeat", "FD", "PVD")
        else None,
        "/API/AI/AddedFaces/GetById": lambda: ai.by_id("added", "FaceInfo", "FacesId"),
        "/API/AI/AddedFaces/Search": lambda: ai.search("added"),
        "/API/AI/AddedFaces/GetByIndex": lambda: ai.page("added", "FaceInfo"),
        "/API/AI/CompareFaces/Add": lambda: _compare_faces(data),
        "/API/AI/AddedPlates/GetById": lambda: {"PlateInfo": [p for p in _list(cat.get("plates")) if isinstance(p, dict)
                                                              and p.get("Id") in _list(data.get("PlatesId"))]},
        "/API/AI/Plates/Add": lambda: _plates_saved(data),
        "/API/AI/Plates/Modify": lambda: _plates_saved(data),
    }
    route = routes.get(path)
    return route() if route else None


def answer(handler, path, body, log):
    """Answers an /API/AI/ path on the handler; False for a path it does not serve."""
    cat = catalogue()
    try:
        req = json.loads(body) if body else {}
    except ValueError:
        req = {}
    req = req if isinstance(req, dict) else {}
    data = req.get("data") if isinstance(req.get("data"), dict) else {}
    out = _answer(path, cat, data, handler.headers.get("Cookie", ""))
    if out is None:
        return False
    log({"ai": path, "msgType": req.get("msgType"), "data": data})
    knob = cat.get("knobs", {}).get(path, {}) if isinstance(cat.get("knobs"), dict) else {}
    if isinstance(knob.get("delay"), (int, float)):
        time.sleep(knob["delay"])
    # A held answer waits until the test rewrites the catalogue, which lets
    # it look at the client while the request is surely unanswered.
    held_until = time.monotonic() + 120
    while knob.get("hold") is True and time.monotonic() < held_until:
        time.sleep(0.02)
        cat = catalogue()
        knob = cat.get("knobs", {}).get(path, {}) if isinstance(cat.get("knobs"), dict) else {}
    asked = _list(data.get("UUIds")) + _list(data.get("FacesId"))
    if isinstance(knob.get("fail_ids"), list) and any(i in knob["fail_ids"] for i in asked):
        handler.reply(500, "")
        return True
    if isinstance(knob.get("status"), int) and knob["status"] != 200:
        handler.reply(knob["status"], "")
        return True
    if isinstance(knob.get("raw"), str):
        handler.reply(200, knob["raw"])
        return True
    for key, records in list(out.items()):
        if isinstance(records, list) and key != "Group":
            if knob.get("duplicate"):
                out[key] = records = records + records
            if isinstance(knob.get("drop"), list):
                out[key] = records = [{k: v for k, v in r.items() if k not in knob["drop"]}
                                      if isinstance(r, dict) else r for r in records]
            if isinstance(knob.get("page_cap"), int) and key != "FaceIds":
                out[key] = records = records[:max(knob["page_cap"], 0)]
            if key in ("FaceInfo", "SnapedFaceInfo", "SnapedObjInfo") and "Count" not in out:
                out["Count"] = len(records) + int(knob.get("count_over", 0))
    reply_data = {"MsgId": data.get("MsgId")}
    reply_data.update(out)
    if "Result" in knob:
        reply_data["Result"] = knob["Result"]
    reply = {"data": reply_data}
    if "msgType" in req:
        reply["msgType"] = req["msgType"]
    handler.reply(200, json.dumps(reply), {"Content-Type": "application/json"})
    return True
