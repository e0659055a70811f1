"""Maintenance and settings paths of the simulated PoE switch (used by
http_switch_peer.py while KV_SWITCH_SCRIPT names a script file).

Script members read:
  "password": the switch's password (default "Admin1234"); the secondary
      authentication of reset, reboot, upgrade and password change must be
      PBKDF2-HMAC-SHA256 of it over the salt handed out;
  "general", "net", "user": answers of the General, NetBase and User Gets
      ("htt_status" is the client's own); "rules": the "password" object of
      /API/AccountRules/Get; "log": the entries of a log search;
      "log_text": the text a log download serves (UTF-8);
  "trans_key": "reversed" hands the keys out in reverse order, "salt_only"
      leaves out the X25519 key, "short_salt" hands out a 16-byte salt;
  "errors": {area: error_code}: the area ("user_set", "reset", "reboot",
      "upgrade_token", "upgrade", "net_set", "general_set", "log_search",
      "trans_key") is refused with status 400 and that code; a password
      change refused with "param_changed" is still applied, as a switch
      does before it ends the session.
Kept by writing into the script: "password" after a change; "done": one
record per maintenance request ({"op", "auth_ok", ...}; a password
change's record keeps the request as "body"); "salt_seq",
"x_seq"; "net" and "general" after their Sets.
"""
import base64
import hashlib
import json
import os

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDFExpand

JSON_TYPE = {"Content-Type": "application/json"}
SALT = bytes(range(7, 39))
ITER = 1200
PRIVATE = X25519PrivateKey.generate()
DEFAULT_PASSWORD = "Admin1234"
UPGRADE_TOKEN = "upg-5c1d"
DOWNLOAD_TOKEN = "dl-77e2"
PATHS = {
    "/API/switch/SystemConfig/General/Get": "general",
    "/API/switch/SystemConfig/General/Set": "general_set",
    "/API/switch/SystemConfig/User/Get": "user",
    "/API/switch/SystemConfig/User/Set": "user_set",
    "/API/AccountRules/Get": "rules",
    "/API/Maintenance/TransKey/Get": "trans_key",
    "/API/switch/Maintenance/Reset/Set": "reset",
    "/API/switch/Maintenance/DeviceReboot/Set": "reboot",
    "/API/switch/Maintenance/SystemUpgrade/Token": "upgrade_token",
    "/API/switch/Maintenance/SystemUpgrade/Upgrade": "upgrade",
    "/API/switch/Maintenance/Log/Search": "log_search",
    "/API/switch/NetworkConfig/NetBase/Get": "net",
    "/API/switch/NetworkConfig/NetBase/Set": "net_set",
    "/API/switch/Maintenance/Log/Token": "log_token",
    "/API/switch/Maintenance/Log/Download": "log_download",
}


def public_key_text():
    raw = PRIVATE.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)
    return "0" + base64.b64encode(raw).decode()


def open_password(obj, seq):
    """The password sealed in {"peer_key", "seq", "cipher"}, or None."""
    try:
        if obj.get("seq") != seq or obj["peer_key"][0] != "0" or obj["cipher"][0] != "0":
            return None
        peer = base64.b64decode(obj["peer_key"][1:], validate=True)
        data = base64.b64decode(obj["cipher"][1:], validate=True)
        shared = PRIVATE.exchange(X25519PublicKey.from_public_bytes(peer))
        key = HKDFExpand(hashes.SHA256(), 32, b"expand key").derive(shared)
        text, nonce, tag = data[:-28], data[-28:-16], data[-16:]
        return AESGCM(key).decrypt(nonce, text + tag, None).decode()
    except Exception:  # noqa: BLE001 - a malformed cipher is a refusal
        return None


def proof(password):
    return base64.b64encode(hashlib.pbkdf2_hmac("sha256", password.encode(), SALT, ITER, 32)).decode()


def auth_ok(s, data):
    auth = data.get("base_secondary_authentication", {}) if isinstance(data, dict) else {}
    return (isinstance(auth, dict) and auth.get("seq") == s.get("salt_seq")
            and auth.get("cipher") == proof(s.get("password", DEFAULT_PASSWORD)))


def answer(handler, route, body, log, script, keep):
    """True when route is one of these paths and has been answered."""
    area = PATHS.get(route)
    if area is None:
        return False
    s = script
    log({"switch": route, "body": "<bytes>" if area == "upgrade" else body})
    refusal = s.get("errors", {}).get(area)
    if area == "upgrade":
        request = {}
    else:
        try:
            request = json.loads(body or "{}") if area != "log_download" else {}
        except ValueError:
            handler.reply(400, json.dumps({"error_code": "invalid_param"}), JSON_TYPE)
            return True
        if not isinstance(request, dict):
            handler.reply(400, json.dumps({"error_code": "invalid_param"}), JSON_TYPE)
            return True
    data = request.get("data", {})

    def refuse(code):
        handler.reply(400, json.dumps({"error_code": code}), JSON_TYPE)

    def done(record):
        s.setdefault("done", []).append(record)
        keep(s)

    if area in ("general", "net", "user"):
        handler.reply(200, json.dumps(s.get(area, {})), JSON_TYPE)
    elif area == "rules":
        handler.reply(200, json.dumps({"data": {"password": s.get("rules", {})}}), JSON_TYPE)
    elif area == "log_search":
        if refusal:
            return refuse(refusal) or True
        done({"op": "log_search", "request": data})
        handler.reply(200, json.dumps({"data": {"log": s.get("log", [])}}), JSON_TYPE)
    elif area == "trans_key":
        if refusal:
            return refuse(refusal) or True
        keys = []
        mode = s.get("trans_key", "")
        for kind in data.get("type", []) if isinstance(data, dict) else []:
            if kind == "base_salt":
                s["salt_seq"] = s.get("salt_seq", 0) + 1
                salt = SALT[:16] if mode == "short_salt" else SALT
                keys.append({"type": kind, "key": base64.b64encode(salt).decode(), "seq": s["salt_seq"],
                             "iter": ITER})
            elif kind == "base_x_public" and mode != "salt_only":
                s["x_seq"] = s.get("x_seq", 0) + 1
                keys.append({"type": kind, "key": public_key_text(), "seq": s["x_seq"]})
        if mode == "reversed":
            keys.reverse()
        keep(s)
        handler.reply(200, json.dumps({"data": {"Key_lists": keys}}), JSON_TYPE)
    elif area in ("reset", "reboot"):
        done({"op": area, "auth_ok": auth_ok(s, data)})
        if refusal:
            return refuse(refusal) or True
        handler.reply(200, json.dumps({"result": "success"}), JSON_TYPE)
    elif area == "upgrade_token":
        head = data.get("upgrade_head", [])
        done({"op": area, "auth_ok": auth_ok(s, data), "file_name": data.get("file_name"),
              "file_size": data.get("file_size"), "head_len": len(head) if isinstance(head, list) else -1,
              "head_sha256": hashlib.sha256(bytes(head)).hexdigest() if isinstance(head, list) else ""})
        if refusal:
            return refuse(refusal) or True
        handler.reply(200, json.dumps({"data": {"upgrade_token": UPGRADE_TOKEN}}), JSON_TYPE)
    elif area == "upgrade":
        raw = getattr(handler, "raw_body", b"")
        done({"op": area, "token_ok": handler.headers.get("X-Upgrade-Token") == UPGRADE_TOKEN,
              "size": len(raw), "sha256": hashlib.sha256(raw).hexdigest()})
        if refusal:
            return refuse(refusal) or True
        handler.reply(200, json.dumps({"result": "success"}), JSON_TYPE)
    elif area == "user_set":
        user_info = data.get("user_info", {}) if isinstance(data, dict) else {}
        sealed = user_info.get("base_enc_password", {}) if isinstance(user_info, dict) else {}
        new_password = open_password(sealed, s.get("x_seq")) if isinstance(sealed, dict) else None
        ok = auth_ok(s, data)
        done({"op": area, "auth_ok": ok, "opened": new_password is not None,
              "username": user_info.get("username") if isinstance(user_info, dict) else None,
              "permission": data.get("permission"), "body": request})
        if not ok or new_password is None:
            return refuse("verify_failed") or True
        s["password"] = new_password
        keep(s)
        if refusal:
            return refuse(refusal) or True
        handler.reply(200, json.dumps({"result": "success"}), JSON_TYPE)
    elif area in ("net_set", "general_set"):
        if refusal:
            return refuse(refusal) or True
        target = "net" if area == "net_set" else "general"
        s[target] = {"data": data}
        keep(s)
        handler.reply(200, json.dumps({"result": "success"}), JSON_TYPE)
    elif area == "log_token":
        handler.reply(200, json.dumps({}), dict(JSON_TYPE, **{"x-download-token": DOWNLOAD_TOKEN}))
    elif area == "log_download":
        raw = getattr(handler, "raw_body", b"")
        if raw != ("x-download-token:" + DOWNLOAD_TOKEN).encode():
            return refuse("invalid_token") or True
        done({"op": area})
        handler.reply(200, s.get("log_text", "").encode("utf-8"), {"Content-Type": "text/plain; charset=utf-8"})
    return True


def current_password():
    """The password a login must give while a script is active, or None."""
    path = os.environ.get("KV_SWITCH_SCRIPT", "")
    if not path:
        return None
    try:
        with open(path) as f:
            return json.load(f).get("password")
    except (OSError, ValueError, AttributeError):
        return None
