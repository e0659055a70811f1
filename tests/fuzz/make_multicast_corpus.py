#!/usr/bin/python3
"""Writes the seed corpus of the multicast datagram fuzz target
(tests/fuzz/corpus/multicast_datagram): first byte the entry's mode, then a raw
datagram (even modes) or a DecReply for the entry to seal (odd modes)."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PROTO_DIR = os.path.join(HERE, "..", "..", "kvAdapter")
OUT = os.path.join(HERE, "corpus", "multicast_datagram")

gen = tempfile.mkdtemp(prefix="kvmc-pb-")
subprocess.run(["protoc", "-I", PROTO_DIR, "--python_out=" + gen, os.path.join(PROTO_DIR, "multicast.proto")],
               check=True)
sys.path.insert(0, gen)
import multicast_pb2 as pb  # noqa: E402

KEY = b"0" + b"A" * 43 + b"="


def envelope(fill):
    m = pb.Multicast()
    m.msg_uuids.append(b"11111111-2222-4333-8444-555555555555")
    m.public_key = KEY
    fill(m)
    return b"\x11\xaa" + m.SerializeToString()


def reply(fill, multi_id=b"fz"):
    r = pb.DecReply()
    r.multi_id = multi_id
    fill(r)
    return r.SerializeToString()


def search_answer(r):
    i = r.search.dev_info
    i.dev_type = "IPC"
    i.mac = "aa:bb:cc:00:11:22"
    i.wired_ip = "192.168.001.010"
    i.web_port = 65616
    i.dev_category = pb.SWITCH
    i.channel_number = 8
    p = r.search.dev_limit.password
    p.min_length = 8
    p.character_combinations.extend([1, 3, 7])
    r.search.aux_values.extend([1, 2])


def set_search(m):
    m.search.search_option = 200
    m.search.dev_categories.extend([2, 0, 1])


def set_request(m):
    p = m.request.pack_requests.add()
    p.multi_id = b"fz"
    p.sealed_request = b"0AAAA"


def set_reply(m):
    m.reply.sealed_reply = b"0" + b"A" * 40


def set_pwd(code):
    return lambda r: setattr(r.set_pwd, "err_code", code)


def update(code, nonce):
    def fill(r):
        r.update.err_code = code
        r.update.nonce = nonce
    return fill


def auth_op(r):
    r.auth_op.err_code = 1
    r.auth_op.ro_param = "params"


seeds = {
    "raw_short": b"\x00\x11\xaa",
    "raw_search": b"\x00" + envelope(set_search),
    "raw_request": b"\x00" + envelope(set_request),
    "raw_reply_unopenable": b"\x00" + envelope(set_reply),
    "raw_unknown_field": b"\x00" + envelope(set_reply) + b"\x4a\x01\x00",
    "sealed_search_answer": b"\x01" + reply(search_answer),
    "sealed_set_pwd_ok": b"\x03" + reply(set_pwd(0)),
    "sealed_set_pwd_activated_then_modify": b"\x0b" + reply(set_pwd(6)),
    "sealed_set_pwd_save_failed": b"\x03" + reply(set_pwd(7)),
    "sealed_set_pwd_other_id": b"\x03" + reply(set_pwd(0), b"FZ"),
    "sealed_update_nonce": b"\x05" + reply(update(0, b"\xa1\xb2\xc3")),
    "sealed_update_empty_nonce": b"\x05" + reply(update(2, b"")),
    "sealed_update_not_pending": b"\x01" + reply(update(4, b"")),
    "sealed_auth_op": b"\x01" + reply(auth_op),
    "sealed_bad_utf8": b"\x01" + reply(search_answer).replace(b"IPC", b"\xc3\x28C"),
}
os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
