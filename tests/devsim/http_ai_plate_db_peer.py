"""Plate database of the device role of http_peers.py: the plates of each
plate group, kept in memory and changed by the requests.

Active when the AI catalogue (KV_AI_CATALOGUE, see http_ai_peer.py) holds
"plate_db": {"plates": [plate objects with "Id" and "GrpId"], "capacity": n,
"group_limit": m (plates one group may hold; no limit when absent)}.
The plates are read from the catalogue at the first request (and again when
the catalogue's "plate_db"."generation" changes).
  AddedPlates/GetId {"GrpId": [g]} -> {"Result": 0, "PlatesId": ids of group g in stored order}
  AddedPlates/GetById {"PlatesId": [...]} -> {"Result": 0, "PlateInfo": those plates}
  Plates/Add -> "Result" per plate: 0 taken, -1 for a number it holds, -12 past the group
    limit (the limit refusal of this device line, as for faces), -28 past the capacity
  Plates/Modify -> 0 per plate it holds, -1 otherwise; Plates/Remove -> 0 / -1 per plate
  Plates/ChangeGroup {"PlateInfo": [{"Id"}], "Group": g} -> 0 / -1 per plate
"plate_db_knobs": path -> {"status": code} (empty body), {"raw": text} (200 with that
body), {"delay": seconds}. Each request is logged as {"ai": path, "plates": n,
"data": data without the plate objects' owner details}.
"""
import json
import threading
import time

import http_ai_peer

LOCK = threading.Lock()
STATE = {"generation": None, "plates": [], "capacity": 10 ** 6, "group_limit": None}

PATHS = ("/API/AI/AddedPlates/GetId", "/API/AI/AddedPlates/GetById", "/API/AI/Plates/Add",
         "/API/AI/Plates/Modify", "/API/AI/Plates/Remove", "/API/AI/Plates/ChangeGroup")


def _load(db):
    gen = db.get("generation", 0)
    if STATE["generation"] != gen:
        STATE["generation"] = gen
        STATE["plates"] = [dict(p) for p in http_ai_peer._list(db.get("plates")) if isinstance(p, dict)]
        cap = db.get("capacity")
        STATE["capacity"] = cap if isinstance(cap, int) else 10 ** 6
        limit = db.get("group_limit")
        STATE["group_limit"] = limit if isinstance(limit, int) else None


def _find(pid):
    for p in STATE["plates"]:
        if p.get("Id") == pid:
            return p
    return None


def _group_full(group):
    limit = STATE["group_limit"]
    return limit is not None and sum(1 for p in STATE["plates"] if p.get("GrpId") == group) >= limit


def _apply(path, data):
    plates = [p for p in http_ai_peer._list(data.get("PlateInfo")) if isinstance(p, dict)]
    if path.endswith("/GetId"):
        groups = http_ai_peer._list(data.get("GrpId"))
        return {"Result": 0, "PlatesId": [p["Id"] for p in STATE["plates"] if p.get("GrpId") in groups]}
    if path.endswith("/GetById"):
        ids = http_ai_peer._list(data.get("PlatesId"))
        return {"Result": 0, "PlateInfo": [p for i in ids for p in STATE["plates"] if p.get("Id") == i]}
    results = []
    for p in plates:
        held = _find(p.get("Id"))
        if path.endswith("/Add"):
            if held is not None:
                results.append(-1)
            elif _group_full(p.get("GrpId")):
                results.append(-12)
            elif len(STATE["plates"]) >= STATE["capacity"]:
                results.append(-28)
            else:
                STATE["plates"].append(dict(p))
                results.append(0)
        elif path.endswith("/Modify"):
            if held is None:
                results.append(-1)
            else:
                held.update(p)
                results.append(0)
        elif path.endswith("/Remove"):
            if held is None:
                results.append(-1)
            else:
                STATE["plates"].remove(held)
                results.append(0)
        else:
            if held is None:
                results.append(-1)
            else:
                held["GrpId"] = data.get("Group")
                results.append(0)
    return {"Result": results}


def answer(handler, path, body, log):
    """Answers a plate database path when the catalogue keeps a plate database."""
    if path not in PATHS:
        return False
    cat = http_ai_peer.catalogue()
    db = cat.get("plate_db")
    if not isinstance(db, dict):
        return False
    try:
        req = json.loads(body) if body else {}
    except ValueError:
        req = {}
    data = req.get("data") if isinstance(req, dict) and isinstance(req.get("data"), dict) else {}
    plates = http_ai_peer._list(data.get("PlateInfo"))
    logged = {k: v for k, v in data.items() if k != "PlateInfo"}
    logged["PlateIds"] = [p.get("Id") for p in plates if isinstance(p, dict)]
    logged["AlarmKeys"] = all(isinstance(p, dict) and "EnableChnAlarm" in p and "Enablechannelarray" in p
                              for p in plates) if plates and path.endswith(("/Add", "/Modify")) else None
    log({"ai": path, "plates": len(plates), "data": logged})
    knobs = cat.get("plate_db_knobs") if isinstance(cat.get("plate_db_knobs"), dict) else {}
    knob = knobs.get(path) if isinstance(knobs.get(path), dict) else {}
    if isinstance(knob.get("delay"), (int, float)):
        time.sleep(knob["delay"])
    if isinstance(knob.get("status"), int):
        handler.reply(knob["status"], "")
        return True
    if isinstance(knob.get("raw"), str):
        handler.reply(200, knob["raw"])
        return True
    with LOCK:
        _load(db)
        out = _apply(path, data)
    handler.reply(200, json.dumps({"data": out}), {"Content-Type": "application/json"})
    return True
