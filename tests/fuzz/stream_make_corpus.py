#!/usr/bin/python3
# Writes the seed inputs of the stream-frame fuzz target into
# corpus/stream_frame/. Byte 0: client kind (0 live, 1 playback, 2 download,
# 3 talk) plus 4 for plain mode; byte 1: read size (0 all at once); then the
# device's bytes. Keys and layout as the fuzz entry and the protocol use them.
import json, os, struct
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

KEY = bytes(range(0xA0, 0xC0))
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus', 'stream_frame')


def seal(data, aad):
    iv = os.urandom(12)
    ct = AESGCM(KEY).encrypt(iv, data, aad)
    return ct[:-16] + iv + ct[-16:]


def msg(head, body, payload=b'', seal_n=0, plain=False):
    h = json.dumps(head).encode()
    b = json.dumps(body).encode()
    if not plain:
        b = seal(b, h)
    if seal_n:
        payload = seal(payload[:seal_n], h) + payload[seal_n:]
    return struct.pack('<IIII', 0x6754504D, len(h), len(b), len(h) + len(b) + len(payload)) + h + b + payload


def frame(kind, number, time_us, size):
    data = bytes((i * 7 + number) & 0xFF for i in range(size))
    return b'KvFm' + kind.encode() + b'\x02\x00\x00' + struct.pack('<IIQQ', number, size, time_us, 0) + b'\x00' * 8 + data


def frame_msg(fr, seal_n, plain=False, extra=None):
    body = {'encrypt_length': seal_n + 28 if seal_n else 0}
    body.update(extra or {})
    return msg({'msg_type': 8}, body, fr, seal_n, plain)


def session(plain=False):
    return msg({'msg_type': 10}, {'check_id': 'c', 'session_id': 's'}, plain=plain)


def answer(t, plain=False, **extra):
    body = {'result': 200}
    body.update(extra)
    return msg({'msg_type': t}, body, plain=plain)


def small(t, plain=False):
    return msg({'msg_type': t}, {'check_id': 'c'}, plain=plain)


seeds = {
    'live_sealed': bytes([0, 0]) + session() + answer(1) + frame_msg(frame('I', 1, 1000000, 200), 64,
                   extra={'index_time': 1000000}) + frame_msg(frame('P', 2, 1040000, 120), 160) + small(9),
    'live_plain_chunked': bytes([4, 7]) + session(True) + answer(1, True) + frame_msg(frame('I', 1, 1000000, 90), 0, True),
    'playback_resync': bytes([1, 0]) + session() + answer(2) + frame_msg(frame('P', 4, 4000000, 50), 0) +
                       frame_msg(frame('I', 6, 6000000, 50), 32) + small(4) + small(7),
    'playback_reverse_pause': bytes([5, 0]) + session(True) + answer(2, True) + small(4, True) + small(9, True),
    'download_plain': bytes([6, 0]) + session(True) + answer(3, True) + frame_msg(frame('I', 7, 7000000, 64), 0, True) +
                      frame_msg(frame('A', 8, 7100000, 32), 0, True) + small(6, True),
    'talk_sealed': bytes([3, 0]) + session() + answer(11, encrypt_length=1) + frame_msg(frame('A', 1, 1000, 160), 200),
    'total_too_big': bytes([0, 0]) + struct.pack('<IIII', 0x6754504D, 4, 4, 0xFFFFF0),
    'head_beyond_total': bytes([4, 0]) + struct.pack('<IIII', 0x6754504D, 100, 100, 50),
    'bad_frame_magic': bytes([4, 0]) + session(True) + answer(1, True) + frame_msg(b'KvFx' + frame('I', 1, 1, 64)[4:], 0, True),
    'frame_longer_than_declared': bytes([4, 0]) + session(True) + answer(1, True) +
                                  frame_msg(frame('I', 1, 1, 64)[:60], 0, True),
    'result_403': bytes([0, 0]) + session() + answer(1)[:0] + msg({'msg_type': 1}, {'result': 403}),
}

os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), 'wb') as f:
        f.write(data)
