"""Face library of the AI device role: a face store that the face group
editor, the add-face and the delete-faces dialogs change over HTTP.

The store starts from the catalogue member "face_store" (KV_AI_CATALOGUE)
the first time a face path is asked:
  "groups": group records ("Id", "Name", "DetectType", "EnableChnAlarm");
  "faces": face records ("Id", "GrpId", "Name", "Age", "Sex", "Image1", ...);
  "extra": face id (as text) -> list of additional images ("Id", "Image");
  "generate": {"GrpId": g, "count": n, "first_id": i} adds n faces named
    "face<k>" to group g with ids from i (a big group without a big file).
Paths: AddedFaces/Search|GetByIndex|GetById, Faces/Add|Modify|Remove,
FDGroup/Add|Change|Get and ExtraFaces/Get|Add|Remove (added faces and extra
images get ids above every id in use, the faces' named in the reply's "Id";
removal goes by "Id"). The catalogue member "knobs"
(path -> knob) is read for every request: "Result" puts that value as
"data"/"Result" (the store is left alone), "no_result": true leaves
"Result" out, "raw" answers with that text, "delay" waits that many seconds
first (past the client's time-out: silence). When KV_AI_FACE_DUMP names a
file, the store is written there as JSON after every change.
"""
import json
import os
import threading
import time

import http_ai_peer

LOCK = threading.Lock()
STORE = None
SEARCHES = {}  # session -> ordered face ids of the last search

PATHS = (
    "/API/AI/AddedFaces/Search", "/API/AI/AddedFaces/GetByIndex", "/API/AI/AddedFaces/GetById",
    "/API/AI/Faces/Add", "/API/AI/Faces/Modify", "/API/AI/Faces/Remove",
    "/API/AI/FDGroup/Add", "/API/AI/FDGroup/Change", "/API/AI/FDGroup/Get", "/API/AI/ExtraFaces/Get",
    "/API/AI/ExtraFaces/Add", "/API/AI/ExtraFaces/Remove",
)


def _load(cat):
    seed = cat.get("face_store") if isinstance(cat.get("face_store"), dict) else {}
    groups = {g["Id"]: dict(g) for g in seed.get("groups", []) if isinstance(g, dict) and isinstance(g.get("Id"), int)}
    faces = {f["Id"]: dict(f) for f in seed.get("faces", []) if isinstance(f, dict) and isinstance(f.get("Id"), int)}
    gen = seed.get("generate")
    if isinstance(gen, dict):
        first = int(gen.get("first_id", 1))
        for k in range(int(gen.get("count", 0))):
            faces[first + k] = {"Id": first + k, "GrpId": int(gen.get("GrpId", 1)), "Name": "face%d" % (first + k),
                                "Age": 30, "Sex": 0, "Image1": ""}
    extra = seed.get("extra") if isinstance(seed.get("extra"), dict) else {}
    return {"groups": groups, "faces": faces, "extra": extra}


def _dump():
    path = os.environ.get("KV_AI_FACE_DUMP", "")
    if not path:
        return
    out = {"groups": list(STORE["groups"].values()), "faces": [STORE["faces"][k] for k in sorted(STORE["faces"])]}
    with open(path + ".part", "w") as f:
        json.dump(out, f)
    os.replace(path + ".part", path)


def _dicts(value):
    return [v for v in value if isinstance(v, dict)] if isinstance(value, list) else []


def _next_id(table):
    return max(table.keys(), default=0) + 1


def _answer(path, data, session):
    """The reply members of a path and whether the store changed."""
    faces, groups = STORE["faces"], STORE["groups"]
    if path == "/API/AI/FDGroup/Get":
        return {"Count": len(groups), "Group": list(groups.values())}, False
    if path == "/API/AI/AddedFaces/Search":
        wanted = [f.get("GrpId") for f in _dicts(data.get("FaceInfo")) if "GrpId" in f]
        ids = [k for k in sorted(faces) if not wanted or faces[k].get("GrpId") in wanted]
        SEARCHES[session] = ids
        return {"Result": 0, "Count": len(ids)}, False
    if path == "/API/AI/AddedFaces/GetByIndex":
        ids = SEARCHES.get(session, [])
        start, count = data.get("StartIndex", 0), data.get("Count", 0)
        start = start if isinstance(start, int) and start >= 0 else 0
        count = count if isinstance(count, int) and count >= 0 else 0
        return {"Result": 0, "FaceInfo": [{"Id": k} for k in ids[start:start + count]]}, False
    if path == "/API/AI/AddedFaces/GetById":
        ids = data.get("FacesId") if isinstance(data.get("FacesId"), list) else []
        return {"Result": 0, "FaceInfo": [faces[k] for k in ids if k in faces]}, False
    if path == "/API/AI/Faces/Add":
        added = _dicts(data.get("FaceInfo"))
        ids = []
        for face in added:
            new = dict(face, Id=_next_id(faces))
            faces[new["Id"]] = new
            ids.append(new["Id"])
        # The new faces' ids, as the device names them in "Id".
        return {"Result": [0] * max(1, len(added)), "Id": ids}, bool(added)
    if path == "/API/AI/Faces/Modify":
        result = []
        for face in _dicts(data.get("FaceInfo")):
            known = face.get("Id") in faces
            if known:
                faces[face["Id"]] = dict(face)
            result.append(0 if known else -1)
        return {"Result": result or [0]}, True
    if path == "/API/AI/Faces/Remove":
        result = []
        for face in _dicts(data.get("FaceInfo")):
            result.append(0 if faces.pop(face.get("Id"), None) is not None else -1)
        return {"Result": result or [0]}, True
    if path == "/API/AI/FDGroup/Add":
        made = []
        for g in _dicts(data.get("Group")):
            new = {"Id": _next_id(groups), "Name": g.get("Name", ""), "DetectType": 0, "EnableChnAlarm": []}
            groups[new["Id"]] = new
            made.append(new)
        return {"Result": [0], "Group": made}, True
    if path == "/API/AI/FDGroup/Change":
        target = data.get("Group")
        result = []
        for face in _dicts(data.get("FaceInfo")):
            known = face.get("Id") in faces and target in groups
            if known:
                faces[face["Id"]]["GrpId"] = target
            result.append(0 if known else -1)
        return {"Result": result or [0]}, True
    if path == "/API/AI/ExtraFaces/Get":
        extra = _dicts(STORE["extra"].get(str(data.get("FaceId")), []))
        return {"Result": 0, "Count": len(extra), "ExtFaceInfo": extra}, False
    if path == "/API/AI/ExtraFaces/Add":
        return _extra_add(faces, STORE["extra"], _dicts(data.get("ExtFaceInfo")))
    if path == "/API/AI/ExtraFaces/Remove":
        return _extra_remove(STORE["extra"], _dicts(data.get("ExtFaceInfo")))
    return None, False


def _extra_add(faces, extra, pictures):
    """Each picture of a known face gets a new id (Result 0); others -1."""
    used = [p.get("Id") for lst in extra.values() for p in _dicts(lst) if isinstance(p.get("Id"), int)]
    next_id = max(used, default=0) + 1
    result, ids = [], []
    for pic in pictures:
        owner = pic.get("FaceId")
        if owner not in faces or not isinstance(pic.get("Image"), str):
            result.append(-1)
            ids.append(-1)
            continue
        # The strip pages read "Image", the details window "Image1".
        extra.setdefault(str(owner), []).append({"Id": next_id, "Image": pic["Image"], "Image1": pic["Image"]})
        result.append(0)
        ids.append(next_id)
        next_id += 1
    return {"Result": result, "Id": ids, "Count": len(pictures)}, 0 in result


def _extra_remove(extra, pictures):
    """Each id found in a face's extra images leaves (Result 0); others -1."""
    result = []
    for pic in pictures:
        found = False
        for owner, lst in extra.items():
            kept = [p for p in _dicts(lst) if p.get("Id") != pic.get("Id")]
            if len(kept) != len(_dicts(lst)):
                extra[owner] = kept
                found = True
        result.append(0 if found else -1)
    return {"Result": result, "Count": len(pictures)}, bool(pictures)


def answer(handler, path, body, log):
    """Answers a face library path; False for any other path."""
    global STORE
    if path not in PATHS:
        return False
    cat = http_ai_peer.catalogue()
    if "face_store" not in cat:
        return False
    try:
        req = json.loads(body) if body else {}
    except ValueError:
        req = {}
    req = req if isinstance(req, dict) else {}
    data = req.get("data") if isinstance(req.get("data"), dict) else {}
    log({"ai": path, "msgType": req.get("msgType"), "data": data})
    knobs = cat.get("knobs") if isinstance(cat.get("knobs"), dict) else {}
    knob = knobs.get(path) if isinstance(knobs.get(path), dict) else {}
    if isinstance(knob.get("delay"), (int, float)):
        time.sleep(knob["delay"])
    if isinstance(knob.get("raw"), str):
        handler.reply(200, knob["raw"])
        return True
    with LOCK:
        if STORE is None:
            STORE = _load(cat)
        if "Result" in knob or knob.get("no_result"):
            out, changed = {}, False
        else:
            out, changed = _answer(path, data, handler.headers.get("Cookie", ""))
        if changed:
            _dump()
    reply_data = {"MsgId": data.get("MsgId")} if "MsgId" in data else {}
    reply_data.update(out or {})
    if "Result" in knob:
        reply_data["Result"] = knob["Result"]
    if knob.get("no_result"):
        reply_data.pop("Result", None)
    reply = {"data": reply_data}
    if "msgType" in req:
        reply["msgType"] = req["msgType"]
    handler.reply(200, json.dumps(reply), {"Content-Type": "application/json"})
    return True
