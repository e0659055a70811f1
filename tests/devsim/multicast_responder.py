#!/usr/bin/python3
"""Devices of the line as they answer the multicast discovery exchange.

Listens on UDP (--bind/--port, port 0 picks a free one; with --group it also
joins that multicast group on the interface of --iface-addr) and answers every
datagram to its sender:

  search   one sealed search answer per scripted device (twice with
           "duplicate"); with "junk" in the script first a short datagram, a
           datagram that does not parse, a reply with a bad key text and a
           reply with 28 sealed bytes;
  request  opens each PackRequest with the device's key and the sender's
           public key, logs what it found as one JSON line to --log, and
           answers: set_pwd with "set_pwd_code"; the first network-change
           step with "nonce" (hex) and "nonce_code"; the second step with
           "update_code" when pwd_digest is SHA-256(password + nonce), else
           AUTH_FAILED; a nonce other than the one handed out is AUTH_FAILED
           too. A successful set_pwd marks the device activated and a
           successful update gives it the new address, mask, gateway and DHCP
           flag, so that the next search shows them. "answer_twice" sends each
           answer twice, "late_ms" delays it, "wrong_key" seals it for a key
           that is not the client's, "silent" logs requests but never answers.

The messages come from the same multicast.proto as the client, compiled by
Debian's protoc at start; sealing is python3-cryptography's X25519, HKDF-Expand
(SHA-256) and AES-256-GCM with a random IV per message, so it referees the
client's own sealing. Prints the port on the first line, then serves until
killed.

Script (JSON): {"junk": bool, "devices": [{"multi_id": text, "info": DeviceInfo
as JSON, "limit": DeviceInfoLimit as JSON, "password": text, ...}]}.
"""
import argparse
import base64
import hashlib
import json
import os
import socket
import struct
import subprocess
import sys
import tempfile
import threading

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDFExpand
from cryptography.hazmat.primitives.serialization import Encoding, PublicFormat

HERE = os.path.dirname(os.path.abspath(__file__))
PROTO_DIR = os.path.join(HERE, "..", "..", "kvAdapter")
PREFIX = b"\x11\xaa"
# HKDF-Expand info texts of the line's sealed messages (KvNet/kv_line_constants.h).
INFO_KEY = b"expand key"
INFO_IV = b"expand iv"
IV_SIZE = 12
MARKER = "0"

ARGS = None
LOG_LOCK = threading.Lock()
pb = None


def load_messages():
    out = tempfile.mkdtemp(prefix="kvmc-pb-")
    subprocess.run(["protoc", "-I", PROTO_DIR, "--python_out=" + out,
                    os.path.join(PROTO_DIR, "multicast.proto")], check=True)
    sys.path.insert(0, out)
    import multicast_pb2
    return multicast_pb2


def key_text(private):
    raw = private.public_key().public_bytes(Encoding.Raw, PublicFormat.Raw)
    return (MARKER + base64.b64encode(raw).decode()).encode()


def aes_key(private, peer_text):
    text = peer_text.decode("ascii")
    if not text.startswith(MARKER):
        raise ValueError("bad key marker")
    raw = base64.b64decode(text[1:], validate=True)
    secret = private.exchange(X25519PublicKey.from_public_bytes(raw))
    return HKDFExpand(hashes.SHA256(), 32, INFO_KEY).derive(secret)


def seal(private, peer_text, plain):
    iv = os.urandom(IV_SIZE)
    ct_tag = AESGCM(aes_key(private, peer_text)).encrypt(iv, plain, None)
    body = ct_tag[:-16] + iv + ct_tag[-16:]
    return (MARKER + base64.b64encode(body).decode()).encode()


def open_sealed(private, peer_text, sealed):
    text = sealed.decode("ascii")
    if not text.startswith(MARKER):
        raise ValueError("bad sealed marker")
    body = base64.b64decode(text[1:], validate=True)
    if len(body) <= IV_SIZE + 16:
        raise ValueError("short sealed data")
    ct, iv, tag = body[:-28], body[-28:-16], body[-16:]
    return AESGCM(aes_key(private, peer_text)).decrypt(iv, ct + tag, None), iv


def log(entry):
    if not ARGS.log:
        return
    with LOG_LOCK:
        with open(ARGS.log, "a") as f:
            f.write(json.dumps(entry) + "\n")


class Device:
    def __init__(self, spec):
        from google.protobuf import json_format
        self.spec = spec
        self.multi_id = spec["multi_id"].encode()
        self.key = X25519PrivateKey.generate()
        self.password = spec.get("password", "")
        self.info = pb.DeviceInfo()
        json_format.ParseDict(spec.get("info", {}), self.info)
        self.limit = None
        if "limit" in spec:
            self.limit = pb.DeviceInfoLimit()
            json_format.ParseDict(spec["limit"], self.limit)
        self.nonce = bytes.fromhex(spec.get("nonce", ""))

    def envelope(self, client_key, reply):
        sealing_key = X25519PrivateKey.generate() if self.spec.get("wrong_key") else self.key
        message = pb.Multicast()
        message.msg_uuids.append(b"00000000-0000-4000-8000-000000000000")
        # A reply sealed with another key still names this device's key.
        message.public_key = key_text(self.key)
        message.reply.sealed_reply = seal(sealing_key, client_key, reply.SerializeToString())
        return PREFIX + message.SerializeToString()


def send(sock, data, addr, spec, times=1):
    def go():
        for _ in range(times):
            sock.sendto(data, addr)
    delay = spec.get("late_ms", 0) / 1000.0
    if delay > 0:
        threading.Timer(delay, go).start()
    else:
        go()


def send_junk(sock, addr, client_key):
    sock.sendto(b"\x11\xaa", addr)
    sock.sendto(PREFIX + b"\xff\xff\xff", addr)
    bad_key = pb.Multicast()
    bad_key.public_key = b"0not-base64!"
    bad_key.reply.sealed_reply = b"0AAAA"
    sock.sendto(PREFIX + bad_key.SerializeToString(), addr)
    short = pb.Multicast()
    short.public_key = key_text(X25519PrivateKey.generate())
    short.reply.sealed_reply = (MARKER + base64.b64encode(bytes(28)).decode()).encode()
    sock.sendto(PREFIX + short.SerializeToString(), addr)


def on_search(sock, addr, message, devices, script):
    client_key = message.public_key
    log({"kind": "search", "uuids": [u.decode() for u in message.msg_uuids],
         "search": message.search.SerializeToString().hex()})
    if script.get("junk"):
        send_junk(sock, addr, client_key)
    for dev in devices:
        reply = pb.DecReply()
        reply.multi_id = dev.multi_id
        reply.search.dev_info.CopyFrom(dev.info)
        if dev.limit is not None:
            reply.search.dev_limit.CopyFrom(dev.limit)
        data = dev.envelope(client_key, reply)
        send(sock, data, addr, {}, 2 if dev.spec.get("duplicate") else 1)


def on_request(sock, addr, message, devices):
    client_key = message.public_key
    for pack in message.request.pack_requests:
        dev = next((d for d in devices if d.multi_id == pack.multi_id), None)
        entry = {"kind": "request", "multi_id": pack.multi_id.decode(errors="replace"),
                 "sealed": pack.sealed_request.decode(errors="replace")}
        if dev is None:
            entry["error"] = "unknown device"
            log(entry)
            continue
        try:
            plain, iv = open_sealed(dev.key, client_key, pack.sealed_request)
        except Exception as e:  # noqa: BLE001 - any failure to open is logged
            entry["error"] = "open failed: %s" % e
            log(entry)
            continue
        request = pb.DecRequest()
        request.ParseFromString(plain)
        entry["iv"] = iv.hex()
        entry["plain"] = plain.hex()
        reply = pb.DecReply()
        reply.multi_id = dev.multi_id
        which = request.WhichOneof("msg")
        entry["op"] = which
        if which == "set_pwd":
            dev.password = request.set_pwd.password
            entry["conn_ipc_enable"] = request.set_pwd.conn_ipc_enable
            entry["conn_ipc_pwd"] = request.set_pwd.conn_ipc_pwd
            reply.set_pwd.err_code = dev.spec.get("set_pwd_code", 0)
            if reply.set_pwd.err_code == 0:
                dev.info.activated = True
        elif which == "update":
            update = request.update
            entry["username"] = update.username
            if not update.pwd_digest and not update.nonce and not update.update_fields:
                entry["step"] = 1
                reply.update.err_code = dev.spec.get("nonce_code", 0)
                reply.update.nonce = dev.nonce
            else:
                entry["step"] = 2
                # The digest must be over the nonce this device handed out.
                expected = hashlib.sha256(dev.password.encode() + dev.nonce).digest()
                entry["digest_ok"] = update.pwd_digest == expected
                entry["nonce_ok"] = update.nonce == dev.nonce
                entry["fields"] = list(update.update_fields)
                entry["wired_ip"] = update.dst_dev_info.wired_ip
                entry["wired_mask"] = update.dst_dev_info.wired_mask
                entry["wired_gw"] = update.dst_dev_info.wired_gw
                entry["dhcp"] = update.dst_dev_info.dhcp
                ok = entry["digest_ok"] and entry["nonce_ok"]
                reply.update.err_code = dev.spec.get("update_code", 0) if ok else 3
                if ok and reply.update.err_code == 0:
                    dev.info.wired_ip = update.dst_dev_info.wired_ip
                    dev.info.wired_mask = update.dst_dev_info.wired_mask
                    dev.info.wired_gw = update.dst_dev_info.wired_gw
                    dev.info.dhcp = update.dst_dev_info.dhcp
        else:
            log(entry)
            continue
        # The result of step 2 never carries the nonce; the step-1 answer
        # always names the update operation, even when every field is empty.
        if which == "update":
            reply.update.SetInParent()
        log(entry)
        if dev.spec.get("silent"):
            continue
        data = dev.envelope(client_key, reply)
        send(sock, data, addr, dev.spec, 2 if dev.spec.get("answer_twice") else 1)


def main():
    global ARGS, pb
    parser = argparse.ArgumentParser()
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--group", default="")
    parser.add_argument("--iface-addr", default="")
    parser.add_argument("--script", required=True)
    parser.add_argument("--log", default="")
    ARGS = parser.parse_args()
    pb = load_messages()
    with open(ARGS.script) as f:
        script = json.load(f)
    devices = [Device(d) for d in script.get("devices", [])]

    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind((ARGS.bind, ARGS.port))
    if ARGS.group:
        mreq = struct.pack("4s4s", socket.inet_aton(ARGS.group), socket.inet_aton(ARGS.iface_addr))
        sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, mreq)
    print(sock.getsockname()[1], flush=True)
    while True:
        data, addr = sock.recvfrom(65536)
        if len(data) < 3:
            continue
        message = pb.Multicast()
        try:
            message.ParseFromString(data[2:])
        except Exception:  # noqa: BLE001 - a datagram that does not parse is dropped
            continue
        which = message.WhichOneof("msg")
        if which == "search":
            on_search(sock, addr, message, devices, script)
        elif which == "request":
            on_request(sock, addr, message, devices)


if __name__ == "__main__":
    main()
