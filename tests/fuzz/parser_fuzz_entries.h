#pragma once
// Fuzz entries of the parsers of device replies, mail server replies and
// language files; shared by the libFuzzer programs and the corpus replay
// (fuzz_parser_corpus_tests). Each returns 0; a broken property of a parser's
// result throws kvfuzz::broken_property. make_parser_corpus.py writes the
// seeds in the layouts below.
#include <cstddef>
#include <cstdint>

// Byte 0: size of the socket reads (0: all at once); the rest: what the mail
// server sends. Read line by line as the SMTP client does.
int kvfuzz_smtp_reply(const std::uint8_t *data, std::size_t size);

// Byte 0: bit 0 lets Basic through (an encrypted link), bit 1 POST for GET;
// the rest: a WWW-Authenticate value, answered for a fixed user.
int kvfuzz_digest_challenge(const std::uint8_t *data, std::size_t size);

// Byte 0: where the bytes are cut into two reads (0 to 255 parts of 256); the
// rest: an HTTP response to the SDK, parsed with its limits and used as its
// clients use it (challenge, cookie and token, report, event check).
int kvfuzz_http_response(const std::uint8_t *data, std::size_t size);

// Byte 0: bit 0 status 400 for 200, bits 1-7 the day reply form (1 to 5); the
// rest: the reply body, read as a month reply and as a day reply.
int kvfuzz_record_search(const std::uint8_t *data, std::size_t size);

// One answer datagram of the Wi-Fi broadcast tool (after its message head),
// turned into the tool's JSON report.
int kvfuzz_tool_answer(const std::uint8_t *data, std::size_t size);

// Byte 0: bit 0 checks the sequence number (1); the rest: one datagram
// answering a LAN search, read and turned into the wrapper's report.
int kvfuzz_lan_search(const std::uint8_t *data, std::size_t size);

// 1232 bytes of the device information record (zero-filled when short), then
// the device description of an HTTP login, a zero byte and its channel
// description: the wrapper's login reply and HTTP login tables.
int kvfuzz_login_reply(const std::uint8_t *data, std::size_t size);

// Bytes 0-3: device type (low nibble), channel count, analog channel count,
// alarm flag byte of the device information; then reports, each a kind byte
// (0: channel status 611, 1: video loss 189, 2: device status 190), a 2-byte
// little-endian length and the record bytes.
int kvfuzz_channel_status(const std::uint8_t *data, std::size_t size);

// A binary face and object report block (report type 0).
int kvfuzz_face_report(const std::uint8_t *data, std::size_t size);

// A language file.
int kvfuzz_language_xml(const std::uint8_t *data, std::size_t size);

// A device list workbook.
int kvfuzz_workbook(const std::uint8_t *data, std::size_t size);

// A custom layout file (screen.xml).
int kvfuzz_screen_layouts(const std::uint8_t *data, std::size_t size);

// A window-state file (statusConfig.ini), whole or cut off anywhere.
int kvfuzz_window_state(const std::uint8_t *data, std::size_t size);

// Byte 0: seeds the sizes (1 to 64 bytes) of the socket reads; the rest: what
// a device answers the firmware upgrade, read reply by reply, each body and
// the whole input inflated as a gzip answer.
int kvfuzz_upgrade_reply(const std::uint8_t *data, std::size_t size);

// The opened header text of a client database export file ("base.bin"):
// sizes and picture names as the import reads them, checked against the
// bytes that would follow.
int kvfuzz_export_header(const std::uint8_t *data, std::size_t size);
int kvfuzz_mp4_journal(const std::uint8_t *data, std::size_t size);
