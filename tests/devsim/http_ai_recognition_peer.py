"""Recognition database of the AI device role: "AI_maintainDB" on
"/API/AI/MaintainDB/Config" backs up and imports the device's database file.

Active when the catalogue (KV_AI_CATALOGUE) has a member "recognition":
  "db_file": the device's database file (made by the test, e.g. with sqlite3);
    a finished import replaces it with the bytes received;
  "knobs": "short_chunks": true delivers half of every backup chunk asked;
    "lower_md5": true gives the digest in lower-case hex; "bad_pos": n puts n
    as the first offset wanted by the start-upload reply; "stop_result": n
    answers the stop request with "Result" n whatever happened.
The import checks every chunk's offset and Base64 text and, at the stop
request, the digest announced by the start-upload request.

With "groups" and "plate_groups" (group records) in "recognition", the
group paths FDGroup/Get|Add|Modify|Remove and PlateGroup/Get|Add|Modify|Remove
keep a store of each kind: Add gives the next Id, "CanDel" 1, "Policy" 0 and
"Enabled" 1; Modify replaces known groups ("Result" one element per group,
1 for an unknown Id); Remove refuses groups whose "CanDel" is 0. A knob
under the path in "knobs" ({"Result": n} or {"no_result": true}) shapes the
reply and leaves the store alone.

With "models" ({"rows": [...], "auto_select_enable": b}) in "recognition",
"/API/AI/Model/Get" answers {"result": "success", "data": models} and
"/API/AI/Model/Set" keeps the "data" it is given; a knob {"result": text}
under the path answers that "result" instead.
"""
import base64
import binascii
import hashlib
import json
import os
import threading

import http_ai_peer

LOCK = threading.Lock()
UPLOAD = {"size": 0, "md5": "", "data": bytearray(), "ok": False}
PATH = "/API/AI/MaintainDB/Config"
GROUP_PATHS = tuple("/API/AI/%s/%s" % (kind, op) for kind in ("FDGroup", "PlateGroup")
                    for op in ("Get", "Add", "Modify", "Remove"))
GROUPS = {}  # kind -> {Id: group}
MODEL_PATHS = ("/API/AI/Model/Get", "/API/AI/Model/Set")
MODELS = {}


def _read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b""


def _int(value, default=0):
    return value if isinstance(value, int) and not isinstance(value, bool) else default


def _maintain(rec, data):
    knobs = rec.get("knobs") if isinstance(rec.get("knobs"), dict) else {}
    db_file = rec.get("db_file", "")
    op = _int(data.get("OpType"), -1)
    if op == 0:
        content = _read(db_file)
        digest = hashlib.md5(content).hexdigest()
        return {"Result": 0, "FileSize": len(content),
                "MD5": digest if knobs.get("lower_md5") else digest.upper()}
    if op == 1:
        content = _read(db_file)
        pos, size = _int(data.get("Pos"), -1), _int(data.get("Size"), -1)
        if pos < 0 or size < 0 or pos > len(content):
            return {"Result": [1], "Data": ""}
        if knobs.get("short_chunks"):
            size //= 2
        return {"Result": [0], "Data": base64.b64encode(content[pos:pos + size]).decode()}
    if op == 2:
        UPLOAD.update(size=_int(data.get("FileSize"), -1), md5=str(data.get("MD5", "")), data=bytearray(), ok=True)
        first = _int(knobs.get("bad_pos"), 0) if "bad_pos" in knobs else 0
        return {"Result": [0 if UPLOAD["size"] >= 0 else 1], "Pos": [first]}
    if op == 3:
        pos, size = _int(data.get("Pos"), -1), _int(data.get("Size"), -1)
        try:
            chunk = base64.b64decode(str(data.get("Data", "")), validate=True)
        except (binascii.Error, ValueError):
            chunk = None
        if not UPLOAD["ok"] or chunk is None or pos != len(UPLOAD["data"]) or size != len(chunk) \
                or pos + size > UPLOAD["size"]:
            UPLOAD["ok"] = False
            return {"Result": 1}
        UPLOAD["data"] += chunk
        return {"Result": 0, "Pos": pos + size, "Size": size}
    if op == 4:
        whole = bytes(UPLOAD["data"])
        good = UPLOAD["ok"] and len(whole) == UPLOAD["size"] \
            and hashlib.md5(whole).hexdigest().upper() == UPLOAD["md5"]
        if good and db_file:
            with open(db_file + ".part", "wb") as f:
                f.write(whole)
            os.replace(db_file + ".part", db_file)
        UPLOAD.update(ok=False, data=bytearray())
        result = _int(knobs.get("stop_result"), 0) if "stop_result" in knobs else (0 if good else 1)
        return {"Result": result}
    return {"Result": 1}


def _groups(rec, kind):
    if kind not in GROUPS:
        seed = rec.get("groups" if kind == "FDGroup" else "plate_groups")
        GROUPS[kind] = {g["Id"]: dict(g) for g in (seed if isinstance(seed, list) else [])
                        if isinstance(g, dict) and _int(g.get("Id"), None) is not None}
    return GROUPS[kind]


def _group_answer(rec, kind, op, data):
    store = _groups(rec, kind)
    sent = [g for g in data.get("Group", []) if isinstance(g, dict)] if isinstance(data.get("Group"), list) else []
    if op == "Get":
        return {"Result": 0, "Group": [store[k] for k in sorted(store)]}
    if op == "Add":
        added = []
        for g in sent:
            new_id = max(store.keys(), default=0) + 1
            group = dict(g, Id=new_id, CanDel=1, Policy=0, Enabled=1)
            store[new_id] = group
            added.append(group)
        return {"Result": 0, "Group": added}
    if op == "Modify":
        results = []
        for g in sent:
            gid = _int(g.get("Id"), None)
            if gid in store:
                store[gid] = dict(g)
                results.append(0)
            else:
                results.append(1)
        return {"Result": results}
    if op == "Remove":
        ids = [_int(g.get("Id"), None) for g in sent]
        if any(i not in store or not store[i].get("CanDel") for i in ids):
            return {"Result": 1}
        for i in ids:
            del store[i]
        return {"Result": 0}
    return {"Result": 1}


def _group_reply(handler, path, body, log, rec):
    try:
        req = json.loads(body) if body else {}
    except ValueError:
        req = {}
    req = req if isinstance(req, dict) else {}
    data = req.get("data") if isinstance(req.get("data"), dict) else {}
    log({"ai": path, "data": data})
    knobs = rec.get("knobs") if isinstance(rec.get("knobs"), dict) else {}
    knob = knobs.get(path) if isinstance(knobs.get(path), dict) else {}
    _, kind, op = path.rsplit("/", 2)
    with LOCK:
        out = {} if ("Result" in knob or knob.get("no_result")) else _group_answer(rec, kind, op, data)
    reply_data = {"MsgId": data.get("MsgId")} if "MsgId" in data else {}
    reply_data.update(out)
    if "Result" in knob:
        reply_data["Result"] = knob["Result"]
    if knob.get("no_result"):
        reply_data.pop("Result", None)
    handler.reply(200, json.dumps({"data": reply_data}), {"Content-Type": "application/json"})
    return True


def _model_reply(handler, path, body, log, rec):
    try:
        req = json.loads(body) if body else {}
    except ValueError:
        req = {}
    req = req if isinstance(req, dict) else {}
    log({"ai": path, "data": req.get("data", {})})
    knobs = rec.get("knobs") if isinstance(rec.get("knobs"), dict) else {}
    knob = knobs.get(path) if isinstance(knobs.get(path), dict) else {}
    with LOCK:
        if "data" not in MODELS:
            MODELS["data"] = rec.get("models") if isinstance(rec.get("models"), dict) else {}
        if "result" in knob:
            out = {"result": knob["result"]}
        elif path.endswith("/Get"):
            out = {"result": "success", "data": MODELS["data"]}
        else:
            MODELS["data"] = req.get("data") if isinstance(req.get("data"), dict) else {}
            out = {"result": "success"}
    handler.reply(200, json.dumps(out), {"Content-Type": "application/json"})
    return True


def answer(handler, path, body, log):
    """Answers the recognition paths; False for any other path."""
    if path != PATH and path not in GROUP_PATHS and path not in MODEL_PATHS:
        return False
    rec = http_ai_peer.catalogue().get("recognition")
    if not isinstance(rec, dict):
        return False
    if path in MODEL_PATHS:
        if "models" not in rec:
            return False
        return _model_reply(handler, path, body, log, rec)
    if path in GROUP_PATHS:
        if "groups" not in rec and "plate_groups" not in rec:
            return False
        return _group_reply(handler, path, body, log, rec)
    try:
        req = json.loads(body) if body else {}
    except ValueError:
        req = {}
    req = req if isinstance(req, dict) else {}
    data = req.get("data") if isinstance(req.get("data"), dict) else {}
    logged = {k: v for k, v in data.items() if k != "Data"}
    log({"ai": path, "msgType": req.get("msgType"), "data": logged})
    with LOCK:
        out = _maintain(rec, data) if req.get("msgType") == "AI_maintainDB" else {"Result": 1}
    reply_data = {"MsgId": data.get("MsgId")} if "MsgId" in data else {}
    reply_data.update(out)
    reply = {"data": reply_data, "msgType": req.get("msgType")}
    handler.reply(200, json.dumps(reply), {"Content-Type": "application/json"})
    return True
