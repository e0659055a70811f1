#!/usr/bin/python3
"""HTTP device with one account, for the device password tests.

The device of http_peers.py (Digest login, cookie and CSRF token, login
range with --first-login and --password-enc) plus the account interface:
password rules, transport keys (a 32-byte salt with its sequence number and
iteration count, and an X25519 public key), the first password, the
recovery set-up, the certificate export and recovery by answers,
certificate or super code, and the users of the device. Once a recovery
set-up with a way switched on succeeded, the login range reports
set_recover_password_flag, as the device keeps the ways.

Salt proofs are checked with hashlib's PBKDF2-HMAC-SHA256 and base-X
ciphers opened with python3-cryptography (X25519, HKDF-Expand with the info
"expand key", AES-256-GCM with the nonce read from the message): the peer is
the referee of the client's crypto. Every secret it opened is logged as
{"opened": path, "field": name, "secret": text}; a cipher that does not
open is logged as {"refused": path, "field": name} and answered with
"verify_failed".

--salt-only leaves the base-X key out of TransKey replies (a device that
takes new passwords in clear). --salt-bytes N and --salt-iter N change the
salt's length and iteration count, --x-key-bytes N gives a base-X key of N
random bytes in place of the device's X25519 key (keys no client can use). --fail PATH=phrase answers PATH with {"result": "failed", "error_code":
phrase, "reason": phrase}; --empty-keys answers TransKey requests with an
empty "Key_lists"; --silent PATH never answers PATH; --range-delay-ms N answers
/API/Login/Range N ms late (after the login reply); --delay PATH=N answers
PATH N ms late. Prints the port on the
first line, serves until killed; requests are logged as JSON lines to --log.
"""
import argparse
import base64
import gzip
import hashlib
import json
import os
import ssl
import sys
import threading

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDFExpand

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import http_peers  # noqa: E402

ACCOUNT = {}
LOCK = threading.Lock()
KEYS = {"salt_seq": 0, "x_seq": 0}
SALT = bytes(range(1, 33))
ITER = 1000
PRIVATE = X25519PrivateKey.generate()
STOP = threading.Event()
RULES = {"min_length": 8, "max_length": 16, "character_combinations_num": 2,
         "character_combinations": ["digit", "alpha", "ALPHA"], "not_same_username": True,
         "deny_password": ["Password123"], "special": ""}


def key_string(raw):
    return "0" + base64.b64encode(raw).decode()


def public_key_string():
    return key_string(PRIVATE.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw))


def open_cipher(obj):
    """The secret of a base-X object {"seq", "peer_key", "cipher"}, or None."""
    try:
        if obj.get("seq") != KEYS["x_seq"]:
            return None
        peer = base64.b64decode(obj["peer_key"][1:], validate=True)
        data = base64.b64decode(obj["cipher"][1:], validate=True)
        if obj["peer_key"][0] != "0" or obj["cipher"][0] != "0" or len(data) < 29:
            return None
        shared = PRIVATE.exchange(X25519PublicKey.from_public_bytes(peer))
        key = HKDFExpand(hashes.SHA256(), 32, b"expand key").derive(shared)
        text, nonce, tag = data[:-28], data[-28:-16], data[-16:]
        return AESGCM(key).decrypt(nonce, text + tag, None).decode()
    except Exception:  # noqa: BLE001 - any malformed cipher is a refusal
        return None


def salt_proof(secret):
    return base64.b64encode(hashlib.pbkdf2_hmac("sha256", secret.encode(), SALT, ITER, 32)).decode()


def salt_ok(obj, secrets):
    ciphers = obj.get("cipher")
    ciphers = ciphers if isinstance(ciphers, list) else [ciphers]
    return (obj.get("seq") == KEYS["salt_seq"] and len(ciphers) == len(secrets)
            and all(c == salt_proof(s) for c, s in zip(ciphers, secrets)))


class AccountHandler(http_peers.Handler):
    def body(self):
        n = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(n) if n else b""
        if raw[:2] == b"\x1f\x8b":
            raw = gzip.decompress(raw)
        return raw.decode("utf-8", "replace")

    def reply(self, status, body="", headers=None):
        if body:
            headers = dict(headers or {}, **{"Content-Type": "application/json"})
        # A client that sends gzip reads the device's replies as gzip too.
        if self.headers.get("Content-Encoding") == "gzip" and body:
            data = body.encode() if isinstance(body, str) else body
            headers = dict(headers or {}, **{"Content-Encoding": "gzip"})
            return super().reply(status, gzip.compress(data), headers)
        return super().reply(status, body, headers)

    def answer(self, data=None):
        body = {"result": "success"}
        if data is not None:
            body["data"] = data
        return self.reply(200, json.dumps(body))

    def refuse(self, phrase):
        return self.reply(200, json.dumps({"result": "failed", "error_code": phrase, "reason": phrase}))

    def opened(self, field, obj):
        secret = open_cipher(obj) if isinstance(obj, dict) else None
        if secret is None:
            http_peers.log({"refused": self.api_path(), "field": field})
        else:
            http_peers.log({"opened": self.api_path(), "field": field, "secret": secret})
        return secret

    def api_path(self):
        # The client stamps its requests with a query; the route is the path.
        return self.path.split("?", 1)[0]

    def role_device(self, method, body):
        p = self.api_path()
        if p in ARGS.silent:
            STOP.wait(120)
            self.close_connection = True
            return None
        if p in ARGS.delay:
            STOP.wait(ARGS.delay[p] / 1000.0)
        if p in ARGS.fail:
            return self.refuse(ARGS.fail[p])
        if p == "/API/Login/Range" and ACCOUNT["fresh"] is False:
            http_peers.ARGS.first_login = False
        if p == "/API/Login/Range" and ARGS.range_delay_ms:
            STOP.wait(ARGS.range_delay_ms / 1000.0)
        handler = getattr(self, "api_" + p.strip("/").replace("/", "_"), None)
        if handler is None:
            # The device of http_peers.py routes by the path alone.
            self.path = p
            return super().role_device(method, body)
        try:
            req = json.loads(body or "{}")
        except ValueError:
            return self.reply(400, "")
        with LOCK:
            return handler(req.get("data") or {})

    def api_API_AccountRules_Get(self, data):
        return self.answer({"password": RULES})

    def trans_key(self, data):
        if ARGS.empty_keys:
            return self.answer({"Key_lists": []})
        keys = []
        for kind in data.get("type", []):
            if kind == "base_salt":
                KEYS["salt_seq"] += 1
                keys.append({"type": kind, "key": base64.b64encode(SALT).decode(), "seq": KEYS["salt_seq"],
                             "iter": ITER})
            elif kind == "base_x_public" and not ARGS.salt_only:
                KEYS["x_seq"] += 1
                key = key_string(os.urandom(ARGS.x_key_bytes)) if ARGS.x_key_bytes else public_key_string()
                keys.append({"type": kind, "key": key, "seq": KEYS["x_seq"]})
        if ARGS.keys_reversed:
            keys.reverse()
        return self.answer({"Key_lists": keys})

    api_API_Login_TransKey_Get = trans_key
    api_API_Maintenance_TransKey_Get = trans_key

    def api_API_FirstLogin_Password_Set(self, data):
        plain = "password" in data or "confirm_password" in data
        http_peers.log({"first_password_plain_fields": plain, "base_enc": "base_enc_password" in data})
        if "base_enc_password" in data:
            password = self.opened("base_enc_password", data["base_enc_password"])
            if password is None:
                return self.refuse("verify_failed")
        else:
            password = data.get("password", "")
            if not password or password != data.get("confirm_password"):
                return self.refuse("invalid_param")
        if isinstance(data.get("activation_pwd"), dict) and data["activation_pwd"].get("peer_key"):
            if self.opened("activation_pwd", data["activation_pwd"]) is None:
                return self.refuse("verify_failed")
        ACCOUNT["password"] = password
        ACCOUNT["fresh"] = False
        http_peers.ARGS.password = password
        return self.answer()

    def api_API_RecoverPassword_Range(self, data):
        return self.answer({"answer_flag": True, "certificate_flag": True, "super_pwd_flag": True,
                            "enc_answers": {"items": [{"min_len": 1, "max_len": 64}]},
                            "questions": {"items": [{"items": list(range(1, 16))}]}})

    def api_API_RecoverPassword_Set(self, data):
        ACCOUNT["flags"] = {k: bool(data.get(k)) for k in ("answer_flag", "certificate_flag", "super_pwd_flag")}
        if data.get("answer_flag"):
            questions = data.get("questions", [])
            if "enc_answers" in data:
                enc = data["enc_answers"]
                answers = [self.opened("enc_answers", {"seq": enc.get("seq"), "peer_key": enc.get("peer_key"),
                                                        "cipher": c}) for c in enc.get("cipher", [])]
            else:
                answers = data.get("answers", [])
            if len(questions) != 3 or len(answers) != 3 or None in answers:
                return self.refuse("verify_failed")
            ACCOUNT["questions"], ACCOUNT["answers"] = questions, answers
        # The device keeps the ways: its login range says they are set from now on.
        if any(ACCOUNT["flags"].values()):
            flags = [f for f in http_peers.ARGS.recover.split(",") if f]
            if "set_recover_password_flag" not in flags:
                http_peers.ARGS.recover = ",".join(flags + ["set_recover_password_flag"])
        return self.answer()

    def api_API_RecoverPassword_Certificate_Export(self, data):
        return self.answer({"certificate": ACCOUNT["certificate"]})

    def api_API_RecoverPassword_Authorization_Range(self, data):
        return self.answer({"mode": {"items": ["Answer", "Certificate", "SuperPwd"]},
                            "enc_answers": {"items": [{"min_len": 1, "max_len": 64}]},
                            "certificate": {"min_len": 1, "max_len": 128},
                            "super_pwd": {"min_len": 1, "max_len": 16}})

    def api_API_RecoverPassword_Authorization_Get(self, data):
        return self.answer({"mode": "Answer", "questions": ACCOUNT["questions"],
                            "mac_address": "00:11:22:33:44:55", "system_time": "2026-12-17 10:00:00"})

    def api_API_RecoverPassword_Authorization_Set(self, data):
        mode = data.get("mode")
        if mode == "Answer":
            ok = salt_ok(data.get("enc_answers") or {}, ACCOUNT["answers"])
        elif mode == "Certificate":
            ok = data.get("certificate") == ACCOUNT["certificate"]
        elif mode == "SuperPwd":
            ok = data.get("super_pwd") == ACCOUNT["super_code"]
        else:
            ok = False
        http_peers.log({"recover_mode": mode, "proof_ok": ok})
        if not ok:
            return self.refuse("verify_failed")
        # A sealed password is always opened; a device that does not ask for
        # sealed passwords (its login range) also takes the new one as it stands.
        if "base_enc_password" in data or ARGS.password_enc:
            password = self.opened("base_enc_password", data.get("base_enc_password"))
        else:
            password = data.get("password")
            if isinstance(password, str):
                http_peers.log({"plain_password": self.api_path(), "secret": password})
        if not isinstance(password, str) or not password:
            return self.refuse("verify_failed")
        ACCOUNT["password"] = password
        http_peers.ARGS.password = password
        return self.answer()

    def api_API_SystemConfig_User_Get(self, data):
        return self.answer({"user_info": ACCOUNT["users"]})

    def api_API_SystemConfig_User_Set(self, data):
        if data.get("type") == "SavePermission":
            # Rights go to a user the proven request before has enabled.
            for slot, entry in (data.get("user_info") or {}).items():
                user = ACCOUNT["users"].get(slot)
                if (not isinstance(entry, dict) or user is None or not user.get("user_enable")
                        or user.get("username") != entry.get("username")):
                    return self.refuse("invalid_param")
                user["permission"] = entry.get("permission")
                http_peers.log({"permission": slot, "rights": entry.get("permission")})
            return self.answer()
        if not salt_ok(data.get("base_secondary_authentication") or {}, [ACCOUNT["password"]]):
            http_peers.log({"admin_proof_ok": False})
            return self.refuse("verify_failed")
        http_peers.log({"admin_proof_ok": True, "type": data.get("type")})
        for slot, entry in (data.get("user_info") or {}).items():
            if not isinstance(entry, dict) or slot not in ACCOUNT["users"]:
                return self.refuse("invalid_param")
            if isinstance(entry.get("base_enc_password"), dict):
                http_peers.log({"user_plain_fields": "password" in entry or "confirm_password" in entry})
                if self.opened("base_enc_password", entry["base_enc_password"]) is None:
                    return self.refuse("verify_failed")
            elif entry.get("user_enable"):
                http_peers.log({"user_plain_fields": "password" in entry, "plain_password": entry.get("password")})
                if not entry.get("password") or entry.get("password") != entry.get("confirm_password"):
                    return self.refuse("invalid_param")
            ACCOUNT["users"][slot].update({k: v for k, v in entry.items()
                                           if k not in ("base_enc_password", "password", "confirm_password")})
            http_peers.log({"user_slot": slot, "user_enable": bool(entry.get("user_enable")),
                            "username": entry.get("username"), "login_num": entry.get("login_num")})
        return self.answer()


ARGS = None


def users(enabled=1, count=30):
    """USER1 is the administrator; USER2 to USER<enabled> are users "user<i>"."""
    return {"USER%d" % i: {"user_enable": i <= enabled, "username": ("admin" if i == 1 else "user%d" % i)
                           if i <= enabled else "", "login_num": 100 + i}
            for i in range(1, count + 1)}


def main():
    global ARGS, SALT, ITER
    ap = argparse.ArgumentParser()
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--password", default="pw")
    ap.add_argument("--first-login", action="store_true")
    ap.add_argument("--password-enc", action="store_true")
    ap.add_argument("--recover", default="")
    ap.add_argument("--certificate", default="CERT-7f3a-19c2-ab44")
    ap.add_argument("--super-code", default="SC-2468")
    ap.add_argument("--questions", default="2,5,7")
    ap.add_argument("--answers", default="red,Lyon,Rex")
    ap.add_argument("--fail", action="append", default=[], help="PATH=error phrase")
    ap.add_argument("--silent", action="append", default=[], help="PATH never answered")
    ap.add_argument("--delay", action="append", default=[], help="PATH=ms answered this late")
    ap.add_argument("--empty-keys", action="store_true")
    ap.add_argument("--salt-only", action="store_true", help="TransKey requests get no base_x_public entry")
    ap.add_argument("--users-enabled", type=int, default=1, help="slots USER1 to USER<n> hold users")
    ap.add_argument("--keys-reversed", action="store_true", help="Key_lists lists base_x_public first")
    ap.add_argument("--salt-bytes", type=int, default=len(SALT), help="length of the salt the device gives")
    ap.add_argument("--salt-iter", type=int, default=ITER, help="iteration count the device gives")
    ap.add_argument("--x-key-bytes", type=int, default=0, help="random base-X key of this many bytes")
    ap.add_argument("--range-delay-ms", type=int, default=0, help="answer /API/Login/Range this late")
    ap.add_argument("--log")
    ap.add_argument("--open", nargs=3, metavar=("PRIVATE_HEX", "PEER_KEY", "CIPHER"),
                    help="open one cipher with the given device key, print the secret and exit")
    ARGS = ap.parse_args()
    if ARGS.open:
        global PRIVATE
        PRIVATE = X25519PrivateKey.from_private_bytes(bytes.fromhex(ARGS.open[0]))
        secret = open_cipher({"seq": 0, "peer_key": ARGS.open[1], "cipher": ARGS.open[2]})
        print(secret if secret is not None else "<refused>", flush=True)
        return
    ARGS.fail = dict(item.split("=", 1) for item in ARGS.fail)
    ARGS.delay = {path: int(ms) for path, ms in (item.split("=", 1) for item in ARGS.delay)}
    SALT = bytes(range(1, ARGS.salt_bytes + 1))
    ITER = ARGS.salt_iter
    ACCOUNT.update({"password": ARGS.password, "fresh": ARGS.first_login, "certificate": ARGS.certificate,
                    "super_code": ARGS.super_code, "questions": [int(q) for q in ARGS.questions.split(",")],
                    "answers": ARGS.answers.split(","), "users": users(ARGS.users_enabled)})
    http_peers.ARGS = argparse.Namespace(role="device", cert=ARGS.cert, key=ARGS.key, user="admin",
                                         password=ARGS.password, target_port=0, refuse="", log=ARGS.log,
                                         lan="127.0.0.1", wan="", cgi_new="", cgi_old="",
                                         password_enc=ARGS.password_enc, first_login=ARGS.first_login,
                                         recover=ARGS.recover, block="")
    srv = http_peers.Server(("127.0.0.1", 0), AccountHandler)
    if ARGS.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(ARGS.cert, ARGS.key)
        srv.socket = ctx.wrap_socket(srv.socket, server_side=True)
    print(srv.server_address[1], flush=True)
    srv.serve_forever()


if __name__ == "__main__":
    main()
