#!/usr/bin/python3
# Writes the seed inputs of the parser fuzz targets into corpus/<parser>/, in
# the layouts of parser_fuzz_entries.h, from the fixtures of the parsers' own
# tests: tests/smtp (scripted server), tests/devsim/http_peers.py and
# tests/KvNet/http_auth_test.cpp (device HTTP answers and challenges),
# tests/KvNet/media_search_parse_test.cpp, tests/KvNet/ops_lan_unit_test.cpp,
# tests/kvAdapter/alarm_*_test.cpp and the language fixtures of tests/app.
# Found inputs are kept beside the seeds; this script only rewrites seeds.
import json
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(HERE)


def write(parser, name, data):
    folder = os.path.join(HERE, 'corpus', parser)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data if isinstance(data, bytes) else data.encode())


# --- SMTP replies: byte 0 the read size -------------------------------------
SMTP = {
    'dialogue': b'220 scripted ESMTP\r\n250-scripted\r\n250-AUTH LOGIN PLAIN\r\n250 STARTTLS\r\n'
                b'334 VXNlcm5hbWU6\r\n334 UGFzc3dvcmQ6\r\n235 2.7.0 accepted\r\n250 sender ok\r\n'
                b'250 recipient ok\r\n354 go on\r\n250 queued\r\n221 bye\r\n',
    'multi_line_split': b'220-mail.test first\r\n220-second\r\n220 third\r\n',
    'bare_code': b'250-scripted\r\n250\r\n',
    'refusals': b'554 go away\r\n421 busy\r\n535 5.7.8 bad credentials\r\n',
    'partial_line': b'250-first\r\n250 la',
    'no_line_end': b'x' * 4097,
}
for name, reply in SMTP.items():
    write('smtp_reply', name, bytes([0]) + reply)
write('smtp_reply', 'byte_reads', bytes([1]) + SMTP['multi_line_split'])
write('smtp_reply', 'seven_byte_reads', bytes([7]) + SMTP['dialogue'])

# --- Digest challenges: byte 0 bit 0 Basic allowed, bit 1 POST ---------------
CHALLENGES = {
    'device': 'Digest realm="dev", qop="auth,auth-int", nonce="n0nce", opaque="op4que"',
    'rfc7616_sha256': 'Digest realm="http-auth@example.org", qop="auth, auth-int", algorithm=SHA-256, '
                      'nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", '
                      'opaque="FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS"',
    'nc_and_userhash': 'Digest realm="r", nonce="n", qop=auth, nc=00000005, algorithm=SHA-256, userhash=true',
    'stale_false': 'Digest realm="r", nonce="n", stale=false',
    'escaped_quote': 'Digest realm="a\\"b", nonce=n',
    'comma_in_opaque': 'Digest realm="r", nonce="n", opaque="o\\",response=\\"0"',
    'count_not_a_token': 'Digest realm="r", nonce="n", nc="1,realm=x"',
    'algorithm_not_a_token': 'Digest realm="r", nonce="n", algorithm="MD5, x"',
    'basic': 'Basic realm="device"',
}
for name, text in CHALLENGES.items():
    write('digest_challenge', name, bytes([3]) + text.encode())
write('digest_challenge', 'basic_on_plain_link', bytes([0]) + CHALLENGES['basic'].encode())


# --- HTTP responses: byte 0 where the two reads meet --------------------------
def response(status, reason, body=b'', headers=()):
    head = 'HTTP/1.1 %d %s\r\n' % (status, reason)
    for k, v in headers:
        head += '%s: %s\r\n' % (k, v)
    head += 'Content-Length: %d\r\n\r\n' % len(body)
    return head.encode() + body


HTTP = {
    'challenge': response(401, 'Unauthorized', headers=[('WWW-Authenticate', CHALLENGES['device'])]),
    'login': response(200, 'OK', json.dumps({'result': 'success'}).encode(),
                      [('Set-Cookie', 'session=5f2c1e9d'), ('X-csrftoken', 'tok-81af')]),
    'event_check': response(200, 'OK', json.dumps({'data': {'reader_id': 3, 'sequence': 9, 'lap_number': 1}}).encode()),
    'device_info': response(200, 'OK', json.dumps({'data': {'channel_num': 4, 'analog_channel_num': 0, 'dev_type': 5,
                                                            'mac_addr': '00:11:22:33:44:55'}}).encode()),
    'refused': response(400, 'Bad Request', json.dumps({'error_code': 'verify_failed'}).encode()),
    'redirect': response(302, 'Found', headers=[('Location', 'http://127.0.0.1:8080/')]),
    'chunked': b'HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{"a":\r\n2\r\n1}\r\n0\r\n\r\n',
}
for name, data in HTTP.items():
    write('http_response', name, bytes([128]) + data)
write('http_response', 'challenge_in_one_read', bytes([0]) + HTTP['challenge'])

# --- Record search replies: byte 0 bit 0 status 400, bits 1-7 the form --------
DAY = ('{"data":{"record":[[{"start_date":"01/02/2024","start_time":"03:04:05","end_date":"01/02/2024",'
       '"end_time":"03:04:06","record_type_ex":[1,2,3,4,5,6],"new_record_type":"0123456789"}]]}}')
DAY_FULL = ('{"data":{"record":[[],[{"start_date":"12/31/2023","start_time":"23:59:00","end_date":"01/01/2024",'
            '"end_time":"00:01:00","record_type":4,"size":1048576,"record_id":7,"disk_event_id":2,"lock":true,'
            '"dst_flag":1,"record_type_arr":["motion","human"]}]]}}')
MONTH = json.dumps({'data': {'is_has_rec': [0, 1, 1] + [0] * 26, 'record_type': [0, 4, 8] + [0] * 26}})
for form in range(1, 6):
    write('record_search', 'day_form%d' % form, bytes([(form - 1) << 1]) + DAY_FULL.encode())
write('record_search', 'day_extra_entries', bytes([0]) + DAY.encode())
write('record_search', 'month', bytes([0]) + MONTH.encode())
write('record_search', 'no_permission', bytes([1]) + b'{"error_code":"no_permission"}')
write('record_search', 'not_json', bytes([1]) + b'<html>')
# Integers beyond the 64-bit signed range where a flag or a type is read.
write('record_search', 'numbers_beyond_int64',
      bytes([2]) + DAY_FULL.replace('"lock":true', '"lock":18446744073709551615').encode())


# --- LAN search answers: byte 0 bit 0 checks seq 1 ----------------------------
def lan_answer(payload, size_field, seq=1, main=11, sub=0):
    return struct.pack('<BBHHHII', 0, 0, 0, main, sub, size_field, seq) + payload


def search_record():
    r = bytearray(452)
    def text(off, width, s):
        b = s.encode()[:width]
        r[off:off + len(b)] = b
    text(0, 16, '192.168.1.64')
    text(16, 36, 'recorder')
    text(52, 16, '255.255.255.0')
    text(68, 16, '192.168.1.1')
    struct.pack_into('<III', r, 116, 9000, 80, 2)
    text(128, 28, 'NVR')
    struct.pack_into('<Q', r, 156, 0x0000000A00000123)
    text(164, 36, 'V1.0.0')
    text(204, 36, 'front gate')
    text(240, 36, '00:11:22:33:44:55')
    struct.pack_into('<HBBBBB', r, 356, 2024, 5, 6, 10, 11, 12)
    return bytes(r)


write('lan_search', 'answer', bytes([1]) + lan_answer(search_record(), 452))
write('lan_search', 'head_only', bytes([0]) + lan_answer(b'', 0))
write('lan_search', 'longer_than_record', bytes([0]) + lan_answer(search_record() + b'\xAA' * 148, 600))
write('lan_search', 'size_beyond_bytes', bytes([0]) + lan_answer(search_record()[:100], 452))


# --- Login reply: device information record, device and channel texts --------
def device_info():
    d = bytearray(1232)
    struct.pack_into('<Q', d, 0, 0x00000A4500000123)
    for off, s in ((8, 'V1.2.3'), (44, 'N' * 36), (80, '00:11:22:33:44:55'), (588, 'NVR-16'),
                   (624, 'SN0001'), (192, 'ProdX'), (248, 'P2PID123'), (736, 'Second name'), (876, '1.0')):
        b = s.encode()
        d[off:off + len(b)] = b
    struct.pack_into('<IIII', d, 116, 0x11223344, 0x55667788, 0x80000001, 3)
    struct.pack_into('<I', d, 228, 0x8F1E0202)
    d[232] = 0x5A
    d[234] = 52
    d[245] = 4
    d[247] = 0x04
    return bytes(d)


DEVICE = json.dumps({'data': {'channel_num': 4, 'analog_channel_num': 1, 'preview_num': 9, 'dev_type': 123456789012,
                              'support_playback_new_rec_detail': True, 'talkback': 'TalkFull',
                              'device_preview_AI_item': ['face'], 'magic_channel': [1, 2],
                              'client_ai_playback_streamtype': 1, 'autoOpenPreview': False}})
CHANNELS = json.dumps({'data': {'channel_param': {'items': [
    {'connect_status': 'Sleep', 'channel': 'Front door camera 01', 'ability': ['Mainstream', 'Ptz', 'Bogus']},
    {'connect_status': 'Online', 'channel': 'Yard'}, {'connect_status': 'Exploded'}]}}})
write('login_reply', 'record_only', device_info())
write('login_reply', 'http_login', device_info() + DEVICE.encode() + b'\0' + CHANNELS.encode())
write('login_reply', 'short_record', device_info()[:300])
write('login_reply', 'counts_beyond_int64', device_info() + DEVICE.replace('"channel_num": 4', '"channel_num": 1e300')
      .replace('"preview_num": 9', '"preview_num": -1e300').encode())


# --- Channel status reports: type, channels, analog channels, flag byte -------
def status_report(entry, states, abilities=()):
    b = bytearray(entry * len(states))
    for i, (state, loss) in enumerate(states):
        e = i * entry
        struct.pack_into('<H', b, e, entry)
        b[e + 36] = state & 0xFF
        b[e + 41] = loss & 0xFF
        if i < len(abilities):
            struct.pack_into('<I', b, e + 52, abilities[i])
    return bytes(b)


def reports(*items):
    out = b''
    for kind, data in items:
        out += bytes([kind]) + struct.pack('<H', len(data)) + data
    return out


write('channel_status', 'type6_video_loss',
      bytes([6, 3, 1, 0]) + reports((0, status_report(312, [(2, 1), (2, 1), (3, 0)], [0, 0, 1 << 25])),
                                     (1, struct.pack('<II', 1, 1))))
write('channel_status', 'type3_device_status', bytes([3, 4, 0, 4]) + reports((2, struct.pack('<II', 1, 3)),
                                                                            (0, status_report(60, [(2, 0), (2, 0)]))))
write('channel_status', 'entry_size_huge', bytes([3, 2, 0, 0]) + reports((0, struct.pack('<III', 0xFFFFFFF0, 1, 2))))
write('channel_status', 'large_entries', bytes([3, 2, 0, 0]) + reports((0, status_report(400, [(2, 0), (2, 0)]))))


# --- Face reports --------------------------------------------------------------
def face_record(version, kind=0, sub_kind=0, pic1=b'img2', pic2=b'img3', feature=b'ABCDEFGHIJ', pic4=b'img4'):
    h = bytearray(112)
    struct.pack_into('<IIII', h, 0, 112, 1, len(pic1), len(pic2))
    struct.pack_into('<I', h, 16, 77)
    struct.pack_into('<HBBBBB', h, 36, 24, 1, 15, 0, 0, 0)
    h[54] = kind
    h[56] = 90
    h[57] = sub_kind
    struct.pack_into('<II', h, 64, len(feature), len(pic4))
    struct.pack_into('<fff', h, 72, 31.9, 80.2, 0)
    struct.pack_into('<ffff', h, 92, -1.5, 2.0, 1.0, 0.0)
    struct.pack_into('<f', h, 108, 1.0)
    out = bytes(h) + pic1 + pic2
    if version >= 3:
        out += feature
    if version >= 4:
        out += pic4
    return out


def face_block(version, records, shared=None):
    b = struct.pack('<IIH', 16, len(records) + (1 if shared is not None else 0), version) + bytes([1 if shared else 0])
    b += bytes(16 - len(b))
    for r in records:
        b += r
    if shared is not None:
        b += struct.pack('<IIII', 16, 0, len(shared), 0) + shared
    return b


write('face_report', 'face_v5', face_block(5, [face_record(5)]))
write('face_report', 'face_and_object_v4', face_block(4, [face_record(4), face_record(4, kind=3, sub_kind=1)]))
write('face_report', 'shared_picture_v2', face_block(2, [face_record(2, kind=1, pic2=b'')], shared=b'background'))
negative = bytearray(face_block(3, [face_record(3)]))
struct.pack_into('<i', negative, 16 + 8, -5)  # the first picture's length
write('face_report', 'part_length_negative', bytes(negative))

# --- Media messages: byte 0 the link mode (& 3), byte 1 the read size; the
# rest goes through the codec and, whole, through the frame envelope. Stream
# events travel as envelopes whose inner message has main = the event, size 0
# and no frame head; a frame (inner main 0) must bring its whole head.
FUZZ_KEY = bytes((i * 31 + 7) & 0xFF for i in range(32))


def envelope(inner_main, payload=b'', seal=False, size=None, seq=1):
    from cryptography.hazmat.primitives.ciphers.aead import AESGCM
    inner = struct.pack('<BBHHHII', 0, 0, 0, inner_main, 0, len(payload) if size is None else size, seq) + payload
    enc_len = len(inner) + 28 if seal else 0
    block = bytearray(272)
    struct.pack_into('<III', block, 0, 272, seq, enc_len)
    block[16:24] = b'TEDDV1  '
    struct.pack_into('<I', block, 24, 4)
    body_len = 272 + (enc_len if seal else len(inner))
    head = struct.pack('<BBHHHII', 0, 0, 0, 10003, 0, body_len, seq)
    if seal:
        iv = bytes(range(12))
        sealed = AESGCM(FUZZ_KEY).encrypt(iv, inner, head + bytes(block))
        inner = sealed[:-16] + iv + sealed[-16:]
    return head + bytes(block) + inner


def media_frame(kind, number, data):
    return b'KvFm' + bytes([ord(kind), 1, 0, 0]) + struct.pack('<II', number, len(data)) + bytes(24) + data


write('media_msg', 'event_end_of_recording_clear', bytes([3, 64]) + envelope(4))
write('media_msg', 'event_end_mark_sealed', bytes([3, 64]) + envelope(3, seal=True))
write('media_msg', 'event_size_beyond_bytes', bytes([3, 64]) + envelope(2, size=8))
write('media_msg', 'frame_sealed', bytes([3, 64]) + envelope(0, media_frame('I', 1, bytes(range(32))), seal=True))
write('media_msg', 'frame_head_cut_short', bytes([3, 64]) + envelope(0, media_frame('P', 2, b'')[:20]))
write('media_msg', 'event_then_frame', bytes([3, 7]) + envelope(4) + envelope(0, media_frame('I', 3, b'\x65' * 16)))

# --- Language files: the fixtures of the language reader's tests ---------------
FIXTURES = os.path.join(TESTS, 'app', 'fixtures')
for name in ('nested.xml', 'child_element.xml', 'empty_and_attribute.xml', 'latin1.xml', 'malformed.xml'):
    with open(os.path.join(FIXTURES, name), 'rb') as f:
        write('language_xml', name[:-4], f.read())
write('language_xml', 'entities', b'<?xml version="1.0"?>\n<!DOCTYPE language [<!ENTITY a "aa"><!ENTITY b "&a;&a;">]>\n'
                                  b'<language><string>&b;&b;</string><string>&#x263A; &lt;</string></language>\n')
