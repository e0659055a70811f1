// The media-port message codec: every mode round-trips through a second codec
// with the same key material; oversize, truncated, unauthenticated and
// malformed input is refused with its error and nothing is delivered.
#include "KvNetMsg.h"
#include "gcm_seal.h"
#include "kv_line_constants.h"
#include "kvnet_test_util.h"
#include "media_login.h"
#include "media_pack.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kvnet;

namespace {

// Fixed key bytes computed from the index, so two instances hold equal material and a sender and a
// receiver built from either one agree. The first key bytes are 7 and 38, the first iv bytes 3 and
// 20.
struct KeyMaterial {
    uint8_t key[1024];
    uint8_t iv[1024];
    KeyMaterial()
    {
        for (int i = 0; i < 1024; ++i) {
            key[i] = static_cast<uint8_t>(i * 31 + 7);
            iv[i] = static_cast<uint8_t>(i * 17 + 3);
        }
    }
};

// Only the two SRP modes take keys. A failed ASSERT_TRUE returns from this helper alone, so the
// calling test is marked failed but runs on with a codec that has no keys.
void setup(media_codec &c, int mode, const KeyMaterial &k)
{
    c.set_mode(mode);
    if (mode == mode_srp_ofb || mode == mode_srp_gcm) {
        ASSERT_TRUE(c.set_keys(k.key, sizeof k.key, k.iv, sizeof k.iv));
    }
}

// The head's size isn't set here: make_message fills it from the payload, which the tests below
// rely on when they read the size back. The payload runs 1, 14, 27 and so on, so a shifted or
// swapped byte shows up.
std::vector<uint8_t> message(uint16_t main, uint16_t sub, std::size_t payload_len, uint32_t seq = 0)
{
    std::vector<uint8_t> payload(payload_len);
    for (std::size_t i = 0; i < payload_len; ++i)
        payload[i] = static_cast<uint8_t>(i * 13 + 1);
    MsgHeadWrap h;
    h.main = main;
    h.sub = sub;
    h.seq = seq;
    return make_message(h, payload);
}

// Unpacks whatever whole messages the buffer holds and copies each one, head included, into its
// own vector. Messages that are still incomplete stay in the buffer for a later call. The result
// code is passed out only when the caller gives a place for it.
std::vector<std::vector<uint8_t>> drain(media_codec &rx, kv::buffer &in, int *rc = nullptr)
{
    std::vector<std::vector<uint8_t>> got;
    const int r = rx.unpack(in, [&](const uint8_t *m, std::size_t n) {
        got.emplace_back(m, m + n);
        return 0;
    });
    if (rc)
        *rc = r;
    return got;
}

struct RoundTripCase {
    int mode;
    std::size_t payload;
};

class CodecRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(CodecRoundTrip, delivers_the_message_unchanged)
{
    const KeyMaterial k;
    media_codec tx;
    media_codec rx;
    setup(tx, GetParam().mode, k);
    setup(rx, GetParam().mode, k);
    const std::vector<uint8_t> msg = message(211, 7, GetParam().payload);
    kv::buffer wire;
    uint32_t seq = 0;
    ASSERT_EQ(tx.pack(msg, wire, &seq), 0);
    // The counter starts at 0 and is raised before use, so the first message gets 1. That number
    // also replaces the 0 in the caller's head, as the check on the received head shows.
    EXPECT_EQ(seq, 1u);

    // Looks at the head while the message is still packed; peek_head undoes scrambling for its
    // result and leaves the wire bytes alone.
    const MsgHeadWrap outer = peek_head(wire.read_ptr());
    switch (GetParam().mode) {
    case mode_plain:
        EXPECT_EQ(outer.flags & flags_coding_mask, 0);
        EXPECT_EQ(outer.main, 211);
        break;
    case mode_scrambled:
        EXPECT_EQ(outer.flags & flags_coding_mask, flags_scrambled);
        EXPECT_EQ(outer.main, 211);
        // The raw field at offset 4 must differ from 211 although peek_head reports 211; otherwise
        // a codec that forgot to scramble would pass.
        EXPECT_NE(get_u16(wire.read_ptr() + 4), 211) << "head bytes travel scrambled";
        break;
    case mode_srp_ofb:
        EXPECT_EQ(outer.main, main_envelope);
        // This mode adds its block and nothing else: with a 5-byte payload the message is 21 bytes
        // and the outer size 400 + 21 = 421.
        EXPECT_EQ(outer.size, envelope_block_ofb + msg.size());
        EXPECT_EQ(outer.seq, 1u);
        break;
    default:
        EXPECT_EQ(outer.main, main_envelope);
        // Sealing adds 28 bytes beside the 272-byte block, so the same 5-byte payload gives 272 +
        // 21 + 28 = 321.
        EXPECT_EQ(outer.size, envelope_block_gcm + msg.size() + gcm_overhead);
        EXPECT_EQ(std::memcmp(wire.read_ptr() + 16 + envelope_gcm_magic_offset, "TEDDV1  ", 8), 0);
        break;
    }

    int rc = 1;
    const auto got = drain(rx, wire, &rc);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(got.size(), 1u);
    const MsgHeadWrap h = MsgHeadWrap::read(got[0].data());
    EXPECT_EQ(h.main, 211);
    EXPECT_EQ(h.sub, 7);
    EXPECT_EQ(h.seq, 1u);
    EXPECT_EQ(h.size, GetParam().payload);
    // The comparison starts after the 16 head bytes, because pack rewrote the sequence number in
    // the head and the input still carries 0.
    EXPECT_TRUE(std::equal(got[0].begin() + 16, got[0].end(), msg.begin() + 16));
    EXPECT_EQ(wire.readable_bytes(), 0u);
}

// Empty payloads leave only a head to code, lengths 1 and 2 exercise the tail of the scrambling,
// and 200000 bytes make the buffers grow well past their small classes. The first number is the
// mode.
INSTANTIATE_TEST_SUITE_P(Modes, CodecRoundTrip,
                         ::testing::Values(RoundTripCase{0, 0}, RoundTripCase{0, 1000}, RoundTripCase{1, 0},
                                           RoundTripCase{1, 1}, RoundTripCase{1, 2}, RoundTripCase{1, 1000},
                                           RoundTripCase{2, 0}, RoundTripCase{2, 5}, RoundTripCase{2, 200000},
                                           RoundTripCase{4, 0}, RoundTripCase{4, 5}, RoundTripCase{4, 200000}));

class CodecStreaming : public ::testing::TestWithParam<int> {};

TEST_P(CodecStreaming, waits_for_whole_messages_fed_byte_by_byte)
{
    const KeyMaterial k;
    media_codec tx;
    media_codec rx;
    setup(tx, GetParam(), k);
    setup(rx, GetParam(), k);
    kv::buffer wire;
    // Payloads of 0, 37 and 74 bytes go into one buffer back to back, so the receiver has to find
    // each boundary from the heads alone.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(tx.pack(message(static_cast<uint16_t>(300 + i), 0, 37 * i), wire, nullptr), 0);
    const std::vector<uint8_t> bytes(wire.read_ptr(), wire.read_ptr() + wire.readable_bytes());
    kv::buffer in;
    std::vector<uint16_t> mains;
    std::vector<uint32_t> seqs;
    for (uint8_t b : bytes) {
        in.append(&b, 1);
        // Unpacking after every single byte means each call but three must deliver nothing and
        // report no message early. A premature or repeated delivery would add entries to the lists
        // compared below.
        for (const auto &m : drain(rx, in)) {
            mains.push_back(MsgHeadWrap::read(m.data()).main);
            seqs.push_back(MsgHeadWrap::read(m.data()).seq);
        }
    }
    EXPECT_EQ(mains, (std::vector<uint16_t>{300, 301, 302}));
    EXPECT_EQ(seqs, (std::vector<uint32_t>{1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(Modes, CodecStreaming, ::testing::Values(0, 1, 2, 4));

TEST(Codec, keeps_the_callers_seq_when_asked_and_counts_envelopes_separately)
{
    const KeyMaterial k;
    media_codec tx;
    setup(tx, mode_srp_gcm, k);
    kv::buffer wire;
    // The false argument keeps the caller's 77 and 78 in the inner heads. Message numbering then
    // stands still at 0, while the outer envelopes go on counting to 2.
    ASSERT_EQ(tx.pack(message(1, 0, 0, 77), wire, nullptr, false), 0);
    ASSERT_EQ(tx.pack(message(1, 0, 0, 78), wire, nullptr, false), 0);
    EXPECT_EQ(tx.message_counter(), 0u);
    EXPECT_EQ(tx.envelope_counter(), 2u);
    media_codec rx;
    setup(rx, mode_srp_gcm, k);
    const auto got = drain(rx, wire);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(MsgHeadWrap::read(got[1].data()).seq, 78u);
}

TEST(Codec, refuses_unknown_modes_and_missing_keys)
{
    kv::buffer wire;
    for (int mode : {3, 5, -1}) {
        media_codec c;
        c.set_mode(mode);
        EXPECT_EQ(c.pack(message(32, 0, 0), wire, nullptr), -1) << mode;
    }
    // These modes exist, but set_keys was not called, so pack has to fail instead of sending the
    // message in clear.
    for (int mode : {2, 4}) {
        media_codec c;
        c.set_mode(mode);
        EXPECT_EQ(c.pack(message(32, 0, 0), wire, nullptr), -1) << mode;
    }
    media_codec c;
    std::vector<uint8_t> lying = message(32, 0, 10);
    lying.pop_back(); // head says 10 payload bytes, 9 given
    EXPECT_EQ(c.pack(lying, wire, nullptr), -1);
    // The same buffer was offered to all six refused calls, so this one check shows that none of
    // them left partial output behind.
    EXPECT_EQ(wire.readable_bytes(), 0u);
}

TEST(Codec, rejects_a_message_above_16_MiB_before_it_arrives)
{
    media_codec rx;
    MsgHeadWrap h;
    h.main = 211;
    // The limit counts the head as well, so a size field equal to the limit makes a message 16
    // bytes too long.
    h.size = max_message_bytes; // + 16 head bytes: one too many
    uint8_t head[16];
    h.write(head);
    kv::buffer in;
    in.append(head, sizeof head);
    int rc = 0;
    // Only the 16 head bytes are in the buffer: the refusal comes from the size field, before
    // memory for the body is needed.
    EXPECT_TRUE(drain(rx, in, &rc).empty());
    EXPECT_EQ(rc, codec_err_too_big);
    // Head and payload now add up to exactly the limit. That is allowed, and an incomplete message
    // is no error: nothing is delivered and the code is 0.
    h.size = max_message_bytes - 16;
    h.write(head);
    kv::buffer ok;
    ok.append(head, sizeof head);
    EXPECT_TRUE(drain(rx, ok, &rc).empty());
    EXPECT_EQ(rc, 0) << "largest message: waits for its bytes";
}

TEST(Codec, envelope_on_a_link_without_srp_mode_is_refused)
{
    const KeyMaterial k;
    media_codec tx;
    setup(tx, mode_srp_gcm, k);
    kv::buffer wire;
    ASSERT_EQ(tx.pack(message(211, 0, 8), wire, nullptr), 0);
    media_codec rx; // mode 0
    int rc = 0;
    EXPECT_TRUE(drain(rx, wire, &rc).empty());
    // A receiver in mode 0 has its own error for this, distinct from the one for an envelope that
    // fails to open.
    EXPECT_EQ(rc, codec_err_no_srp_mode);
}

// One damaged byte per case. The return code is the same for each, so the printed text is what
// tells which check refused the envelope.
struct TamperCase {
    int mode;
    std::size_t offset_from_end; // byte flipped, counted from the end
    const char *printed;
};

class CodecTamper : public ::testing::TestWithParam<TamperCase> {};

TEST_P(CodecTamper, unauthenticated_envelope_is_refused_with_its_message)
{
    const KeyMaterial k;
    media_codec tx;
    media_codec rx;
    setup(tx, GetParam().mode, k);
    setup(rx, GetParam().mode, k);
    kv::buffer wire;
    ASSERT_EQ(tx.pack(message(211, 0, 64), wire, nullptr), 0);
    // Flips a single bit. With a 64-byte payload the mode-2 envelope body is 400 + 80 = 480 bytes,
    // so 280 from the end is byte 200 of the block, while 1 from the end is the last payload byte.
    wire.read_ptr()[wire.readable_bytes() - GetParam().offset_from_end] ^= 0x40;
    // googletest permits one stdout capture at a time, so each CaptureStdout needs its
    // GetCapturedStdout before the next one starts.
    testing::internal::CaptureStdout();
    int rc = 0;
    const auto got = drain(rx, wire, &rc);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(rc, codec_err_envelope);
    EXPECT_NE(out.find(GetParam().printed), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Cases, CodecTamper,
                         ::testing::Values(TamperCase{4, 1, "======aes256 msg decrypt failed"},      // tag
                                           TamperCase{4, 40, "======aes256 msg decrypt failed"},     // ciphertext
                                           TamperCase{2, 1, "======srp digest error"},               // inner payload
                                           TamperCase{2, 280, "======srp digest error"}));     // block tail

TEST(Codec, gcm_envelope_with_wrong_key_is_refused)
{
    KeyMaterial k;
    media_codec tx;
    setup(tx, mode_srp_gcm, k);
    kv::buffer wire;
    ASSERT_EQ(tx.pack(message(211, 0, 10), wire, nullptr), 0);
    // The message is already packed, so this changes the receiver's key only. Byte 0 lies within
    // the 32 bytes that are used as the GCM key.
    k.key[0] ^= 1;
    media_codec rx;
    setup(rx, mode_srp_gcm, k);
    testing::internal::CaptureStdout();
    int rc = 0;
    EXPECT_TRUE(drain(rx, wire, &rc).empty());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, codec_err_envelope);
}

// A mode-4 envelope built by hand, so that its fields can lie.
std::vector<uint8_t> gcm_envelope(const KeyMaterial &k, const std::vector<uint8_t> &inner, uint32_t block_len,
                                  uint32_t enc_field_delta)
{
    // For an inner message of 36 bytes the sealed part is 36 + 28 = 64, and the whole envelope 16
    // + 272 + 64 = 352 bytes.
    const std::size_t enc = inner.size() + gcm_overhead;
    std::vector<uint8_t> env(16 + 272 + enc, 0);
    uint8_t *block = env.data() + 16;
    // The block starts with its own length, and the length of the sealed part follows at offset 8.
    // The block still really takes 272 bytes, whatever block_len claims.
    put_u32(block, block_len);
    put_u32(block + 8, static_cast<uint32_t>(enc + enc_field_delta));
    MsgHeadWrap eh;
    eh.main = main_envelope;
    eh.size = static_cast<uint32_t>(272 + enc);
    eh.write(env.data());
    // Head and block go into the seal as additional data, so both need their final bytes before
    // this call. False values written earlier are therefore sealed in, and don't count as bytes
    // changed afterwards.
    EXPECT_EQ(gcm_encrypt(k.key, 32, inner.data(), inner.size(), block + 272, enc, {{env.data(), 16}, {block, 272}}),
              int(enc));
    return env;
}

// One false field per case. enc_delta is added to the true sealed length, and inner_too_long
// alters the inner head instead of the block.
struct EnvelopeLie {
    const char *name;
    uint32_t block_len;
    uint32_t enc_delta;
    bool inner_too_long;
    const char *printed;
};

class CodecEnvelopeFields : public ::testing::TestWithParam<EnvelopeLie> {};

TEST_P(CodecEnvelopeFields, lying_fields_are_refused)
{
    const KeyMaterial k;
    std::vector<uint8_t> inner = message(211, 0, 20);
    // This happens before sealing, so decryption succeeds and the check of the inner head has to
    // catch the mismatch; its printed text differs from that of a failed decryption.
    if (GetParam().inner_too_long)
        put_u32(inner.data() + 8, 21); // head claims one byte more than sealed
    const std::vector<uint8_t> env = gcm_envelope(k, inner, GetParam().block_len, GetParam().enc_delta);
    media_codec rx;
    setup(rx, mode_srp_gcm, k);
    kv::buffer in;
    in.append(env.data(), env.size());
    testing::internal::CaptureStdout();
    int rc = 0;
    EXPECT_TRUE(drain(rx, in, &rc).empty()) << GetParam().name;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, codec_err_envelope) << GetParam().name;
    EXPECT_NE(out.find(GetParam().printed), std::string::npos) << GetParam().name << ": " << out;
}

// The outer size is 272 + 64 = 336. A sealed length of 65 ends one byte beyond it, a block of 100
// is shorter than the fixed 272, and 5000 lies past the whole body.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodecEnvelopeFields,
    ::testing::Values(EnvelopeLie{"inner head too long", 272, 0, true, "======aes256 receive device msghead error"},
                      EnvelopeLie{"encrypted part past the end", 272, 1, false, "======aes256 msg decrypt failed"},
                      EnvelopeLie{"block too short", 100, 0, false, "======aes256 msg decrypt failed"},
                      EnvelopeLie{"block past the end", 5000, 0, false, "======aes256 msg decrypt failed"}));

// The same builder with honest fields: the refusals above are due to the lies.
TEST(CodecEnvelopeFieldsSanity, hand_built_envelope_opens)
{
    const KeyMaterial k;
    const std::vector<uint8_t> env = gcm_envelope(k, message(211, 0, 20), 272, 0);
    media_codec rx;
    setup(rx, mode_srp_gcm, k);
    kv::buffer in;
    in.append(env.data(), env.size());
    int rc = 1;
    EXPECT_EQ(drain(rx, in, &rc).size(), 1u);
    EXPECT_EQ(rc, 0);
}

TEST(Codec, ofb_envelope_with_a_bad_block_length_is_reported)
{
    // Encrypt a block whose length field is 10 with the mode-2 transform.
    const KeyMaterial k;
    media_codec tx;
    setup(tx, mode_srp_ofb, k);
    kv::buffer wire;
    ASSERT_EQ(tx.pack(message(211, 0, 4), wire, nullptr), 0);
    // Keystream byte 0 of the block: flip the length field's low byte from 400 (0x90) to 0x10.
    wire.read_ptr()[16] ^= 0x90 ^ 0x10;
    // In OFB a flipped ciphertext bit flips the same plaintext bit, so the field can be changed
    // without the keystream: 0x0190 with bits 0x0080 and 0x0100 inverted is 0x0010, or 16. The low
    // byte comes first on the wire.
    wire.read_ptr()[17] ^= 0x01; // 400 = 0x0190: clear the 0x01 too
    media_codec rx;
    setup(rx, mode_srp_ofb, k);
    testing::internal::CaptureStdout();
    int rc = 0;
    EXPECT_TRUE(drain(rx, wire, &rc).empty());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, codec_err_envelope);
    // The printed size of 16 shows that the block was decrypted and the altered length read from
    // it.
    EXPECT_NE(out.find("===vest srp error:size:16, main:10003"), std::string::npos) << out;
}

TEST(Scramble, head_with_extension_is_read_from_an_unscrambled_copy)
{
    // flags 0x06: scrambled, 4-byte extension.
    std::vector<uint8_t> msg(16 + 4 + 9);
    MsgHeadWrap h;
    // This flag makes ext_len() 4. The extension lies between head and payload and isn't part of
    // size, so a size of 9 gives 16 + 4 + 9 = 29 bytes in total.
    h.flags = 0x04;
    h.main = 365;
    h.sub = 2;
    h.size = 9;
    h.seq = 0x01020304;
    h.write(msg.data());
    for (int i = 0; i < 4; ++i)
        msg[16 + i] = static_cast<uint8_t>(0xE0 + i);
    for (int i = 0; i < 9; ++i)
        msg[20 + i] = static_cast<uint8_t>(i);
    media_codec tx;
    tx.set_mode(mode_scrambled);
    kv::buffer wire;
    ASSERT_EQ(tx.pack(msg, wire, nullptr, false), 0);
    // Pack added the scrambling flag to 0x04. This first byte stays readable on the wire, since a
    // receiver needs it to learn how the rest is coded.
    EXPECT_EQ(wire.read_ptr()[0], 0x06);
    const MsgHeadWrap peeked = peek_head(wire.read_ptr());
    EXPECT_EQ(peeked.ext_len(), 4u);
    EXPECT_EQ(peeked.size, 9u);
    // No mode is set here: unscrambling follows the flag in each message, not the receiver's own
    // mode. Envelopes differ, as they need a receiver in an SRP mode.
    media_codec rx;
    const auto got = drain(rx, wire);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(MsgHeadWrap::read(got[0].data()).seq, 0x01020304u);
    // Extension and payload are compared together, 13 bytes from offset 16.
    EXPECT_TRUE(std::equal(got[0].begin() + 16, got[0].end(), msg.begin() + 16));
}

TEST(Scramble, is_reversible_for_every_short_length_and_changes_the_bytes)
{
    // The short lengths cover odd and even tails as well as the empty input, where there is
    // nothing to change and the inequality check is skipped.
    for (std::size_t n = 0; n <= 10; ++n) {
        std::vector<uint8_t> data(n);
        for (std::size_t i = 0; i < n; ++i)
            data[i] = static_cast<uint8_t>(0x5A + 3 * i);
        std::vector<uint8_t> work = data;
        scramble(work.data(), n);
        if (n > 0) {
            EXPECT_NE(work, data) << n;
        }
        unscramble(work.data(), n);
        EXPECT_EQ(work, data) << n;
    }
    // A null pointer must be tolerated even with a length of 5, and a length of 0 must leave the
    // byte behind a valid pointer untouched.
    scramble(nullptr, 5);
    uint8_t one = 0x80;
    unscramble(&one, 0);
    EXPECT_EQ(one, 0x80);
}

TEST(LoginMessages, offer_and_credential_forms_have_their_layouts)
{
    login_request req;
    // Longer than the field on purpose: 36 bytes hold 35 characters and a terminator, so the basic
    // form below must cut the name to 35.
    req.user = std::string(40, 'u');
    req.password = "secret";
    req.login_value = 0x11223344;
    req.login_type_index = 2;
    req.client_kind = 0xAB;
    // With both arguments true the message is the longer form and leaves out the credentials,
    // though the request holds them.
    const auto offer = build_login_request(req, true, true);
    ASSERT_EQ(offer.size(), 16u + login_extended_size);
    const MsgHeadWrap h = MsgHeadWrap::read(offer.data());
    EXPECT_EQ(h.main, 31);
    EXPECT_EQ(h.size, login_extended_size);
    EXPECT_EQ(offer[16], 0);       // blank user
    EXPECT_EQ(offer[16 + 36], 0);  // blank password
    EXPECT_EQ(get_u32(offer.data() + 16 + 72), 0x11223344u);
    // client_kind fills the top byte of this word. The low part is 7 in this form and 5 in the
    // basic one.
    EXPECT_EQ(get_u32(offer.data() + 16 + 76), 0xAB000007u);
    EXPECT_EQ(get_u32(offer.data() + 16 + 80), 272u);
    EXPECT_EQ(std::memcmp(offer.data() + 16 + 84, "TEDD", 4), 0);
    EXPECT_EQ(get_u32(offer.data() + 16 + 88), 7u);

    req.login_type_index = 3;
    const auto basic = build_login_request(req, false);
    ASSERT_EQ(basic.size(), 16u + login_basic_size);
    EXPECT_EQ(MsgHeadWrap::read(basic.data()).main, 619);
    // Building the string stops at the first zero byte, so this checks the cut and the terminator
    // at once; without the terminator the text would run on into the password at offset 36.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(basic.data() + 16)), std::string(35, 'u'));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(basic.data() + 16 + 36)), "secret");
    EXPECT_EQ(get_u32(basic.data() + 16 + 76), 0xAB000005u);
}

TEST(LoginMessages, login_type_index_selects_the_main)
{
    // Position 0 belongs to index 1. Indexes 2, 5, 9 and 10 give 31, the same value as indexes
    // outside 1 to 16.
    const uint16_t expected[] = {617, 31, 619, 622, 31, 624, 627, 629, 31, 31, 637, 638, 641, 642, 645, 647};
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ(login_main_for_index(i), expected[i - 1]) << i;
    EXPECT_EQ(login_main_for_index(0), 31);
    EXPECT_EQ(login_main_for_index(17), 31);
    EXPECT_TRUE(is_login_main(647));
    EXPECT_FALSE(is_login_main(211));
}

struct ReplyCase {
    uint16_t ack;
    std::size_t len;
    uint16_t marker;
    bool ok;
};

class LoginReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(LoginReply, success_needs_ack_0_size_and_marker)
{
    std::vector<uint8_t> payload(GetParam().len, 0);
    // The marker takes payload bytes 6 and 7, so a reply shorter than 8 bytes can't hold one. The
    // 7-byte case goes in without it and must be refused.
    if (payload.size() >= 8)
        put_u16(payload.data() + 6, GetParam().marker);
    MsgHeadWrap h;
    h.ack = GetParam().ack;
    EXPECT_EQ(login_reply_ok(h, payload.data(), payload.size()), GetParam().ok);
}

// 2048 bytes is the longest accepted reply. The last case has a good length and marker and fails
// on its ack alone.
INSTANTIATE_TEST_SUITE_P(Cases, LoginReply,
                         ::testing::Values(ReplyCase{0, 100, device_line_marker, true},
                                           ReplyCase{0, 2048, device_line_marker, true},
                                           ReplyCase{0, 2049, device_line_marker, false},
                                           ReplyCase{0, 100, 0x1234, false}, ReplyCase{0, 7, 0, false},
                                           ReplyCase{10, 100, device_line_marker, false}));

TEST(SrpMessages, round_trip_and_refuse_every_truncation)
{
    const auto a_msg = build_srp_a("ABCDEF", "0123");
    const MsgHeadWrap h = MsgHeadWrap::read(a_msg.data());
    EXPECT_EQ(h.main, main_srp);
    EXPECT_EQ(h.sub, sub_srp_exchange_a);
    // The leading count covers both strings plus 14 fixed bytes, 24 here; for the single string of
    // the M1 message below it is 4 + 9 = 13.
    EXPECT_EQ(get_u32(a_msg.data() + 16), 6u + 4u + 14u);
    const uint8_t *p = a_msg.data() + 16;
    const std::size_t n = a_msg.size() - 16;
    std::string a, i;
    ASSERT_TRUE(parse_srp_a(p, n, a, i));
    EXPECT_EQ(a, "ABCDEF");
    EXPECT_EQ(i, "0123");
    // Every shorter prefix has to fail, including the empty one, so each length field must be
    // checked against the bytes that are left before it is used.
    for (std::size_t cut = 0; cut < n; ++cut)
        EXPECT_FALSE(parse_srp_a(p, cut, a, i)) << cut;

    const auto b_msg = build_srp_b("B0B0", "5A17");
    std::string b, s;
    ASSERT_TRUE(parse_srp_b(b_msg.data() + 16, b_msg.size() - 16, b, s));
    EXPECT_EQ(b, "B0B0");
    EXPECT_EQ(s, "5A17");
    for (std::size_t cut = 0; cut < b_msg.size() - 16; ++cut)
        EXPECT_FALSE(parse_srp_b(b_msg.data() + 16, cut, b, s)) << cut;

    const auto m1 = build_srp_m1("M1M1");
    EXPECT_EQ(get_u32(m1.data() + 16), 4u + 9u);
    std::string m;
    ASSERT_TRUE(parse_srp_m1(m1.data() + 16, m1.size() - 16, m));
    EXPECT_EQ(m, "M1M1");
    const auto m2 = build_srp_m2("ABCD");
    ASSERT_TRUE(parse_srp_m2(m2.data() + 16, m2.size() - 16, m));
    EXPECT_EQ(m, "ABCD");
    for (std::size_t cut = 0; cut < m2.size() - 16; ++cut)
        EXPECT_FALSE(parse_srp_m2(m2.data() + 16, cut, m)) << cut;
}

TEST(SrpMessages, identity_is_the_upper_case_sha256_of_the_user)
{
    // The identity is sent as 64 hex characters. Letter case matters, because the comparison is on
    // the text and not on the digest bytes.
    EXPECT_EQ(srp_identity_for_user("admin"), "8C6976E5B5410415BDE908BD4DEE15DFB167A9C873FC4BB8A81F6F2AB448A918");
}

TEST(SmallMessages, heartbeat_terminal_info_and_debug_record)
{
    const auto hb = build_heartbeat();
    ASSERT_EQ(hb.size(), 16u);
    EXPECT_EQ(MsgHeadWrap::read(hb.data()).main, main_heartbeat);
    const auto ti = build_terminal_info(std::string(100, 't'));
    ASSERT_EQ(ti.size(), 16u + 324u);
    EXPECT_EQ(MsgHeadWrap::read(ti.data()).main, 439);
    // The payload begins with its own length, and these 4 bytes are included in the 324.
    EXPECT_EQ(get_u32(ti.data() + 16), 324u);
    // The text field starts after that count and keeps 63 of the 100 characters, followed by a
    // terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(ti.data() + 20)), std::string(63, 't'));
    const auto dbg = build_p2p_debug_message("[conn] 9000 login");
    // This record has no 16-byte message head. It starts with 8 tag bytes and a length, and the
    // text follows at offset 12; 17 characters and the terminator make 18.
    EXPECT_EQ(std::string(dbg.begin(), dbg.begin() + 8), "KvP2PMSG");
    EXPECT_EQ(get_u32(dbg.data() + 8), 18u);
    EXPECT_EQ(dbg.size(), 12u + 18u);
    EXPECT_EQ(dbg.back(), 0);
}

// Builds a frame with a 40-byte head followed by data bytes that count up and wrap after 255. The
// head's length field covers the data only.
std::vector<uint8_t> frame(uint32_t data_len, uint32_t number = 0x55AA)
{
    std::vector<uint8_t> f(frame_head_size + data_len);
    std::memcpy(f.data(), "KvFm", 4);
    f[4] = 'I';
    put_u32(f.data() + frame_head_number_offset, number);
    put_u32(f.data() + frame_head_length_offset, data_len);
    for (uint32_t i = 0; i < data_len; ++i)
        f[frame_head_size + i] = static_cast<uint8_t>(i);
    return f;
}

TEST(Packs, frame_of_16384_bytes_travels_as_two_packs)
{
    // The 40 head bytes bring the frame to exactly 16384, or 2 x 8192, so both packs are full and
    // no short third one may follow.
    const auto f = frame(16384 - 40);
    std::vector<std::vector<uint8_t>> packs;
    ASSERT_TRUE(build_packs(f.data(), f.size(), [&](const uint8_t *p, std::size_t n) {
        packs.emplace_back(p, p + n);
        return true;
    }));
    ASSERT_EQ(packs.size(), 2u);
    for (std::size_t i = 0; i < packs.size(); ++i) {
        const PackHead h = PackHead::read(packs[i].data());
        EXPECT_EQ(h.flags, 1);
        EXPECT_EQ(h.PackNum, 2);
        EXPECT_EQ(h.PackNo, i);
        EXPECT_EQ(h.PackSize, 8192);
        EXPECT_EQ(h.frame_no, 0x55AAu);
        EXPECT_TRUE(datagram_pack_valid(packs[i].data(), packs[i].size()));
    }
    std::vector<uint8_t> joined;
    // Each pack carries a 12-byte head of its own, which has to go before the pieces are joined.
    for (const auto &p : packs)
        joined.insert(joined.end(), p.begin() + 12, p.end());
    EXPECT_EQ(joined, f);
    // One byte less than the 40 + 16344 that the frame head declares is refused.
    EXPECT_FALSE(build_packs(f.data(), f.size() - 1, [](const uint8_t *, std::size_t) { return true; }));
}

TEST(Packs, invalid_heads_are_reported)
{
    PackHead h;
    h.PackNum = 2;
    // Pack numbers start at 0, so with two packs only 0 and 1 are valid.
    h.PackNo = 2;
    h.PackSize = 10;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(pack_valid(h));
    h.PackNo = 1;
    // One byte over the largest pack size of 8192.
    h.PackSize = 8193;
    EXPECT_FALSE(pack_valid(h));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("***Invalid pack PackType:0, PackNum:2, PackNo:2, PackSize:10***"), std::string::npos);
    h.PackType = 3; // non-media packs skip the checks
    // PackSize is still 8193 here, so it is the type alone that lets this head pass.
    EXPECT_TRUE(pack_valid(h));
    uint8_t dgram[12 + 5] = {};
    PackHead d;
    d.PackNum = 1;
    d.PackSize = 5;
    d.write(dgram);
    EXPECT_TRUE(datagram_pack_valid(dgram, sizeof dgram));
    // The head promises 5 data bytes and only 4 are counted in, so a datagram has to hold all that
    // its head declares.
    EXPECT_FALSE(datagram_pack_valid(dgram, sizeof dgram - 1));
}

TEST(FrameEnvelope, clear_frame_sits_after_block_and_inner_head)
{
    const auto f = frame(100);
    std::vector<uint8_t> env;
    ASSERT_EQ(build_frame_envelope(f.data(), f.size(), 1, nullptr, 9, next_frame_inner_seq(), env), 0);
    const MsgHeadWrap eh = MsgHeadWrap::read(env.data());
    EXPECT_EQ(eh.main, main_envelope);
    EXPECT_EQ(eh.seq, 9u);
    EXPECT_EQ(get_u32(env.data() + 16 + 24), 1u);
    frame_envelope_view v;
    ASSERT_EQ(open_frame_envelope(env.data(), env.data() + 16, env.size() - 16, nullptr, v), 0);
    // The offset counts from the body, after the 16-byte outer head; the comparison below adds
    // those 16 bytes again.
    EXPECT_EQ(v.frame_offset, 272u + 16u);
    // A sealed length of 0 marks a body in clear, and then no key is needed to open it.
    EXPECT_EQ(v.encrypted_len, 0u);
    ASSERT_EQ(v.frame_len, f.size());
    EXPECT_TRUE(std::equal(f.begin(), f.end(), env.begin() + 16 + v.frame_offset));
}

TEST(FrameEnvelope, sealed_frame_opens_and_tampering_is_refused)
{
    const KeyMaterial k;
    const auto f = frame(3000);
    std::vector<uint8_t> env;
    ASSERT_EQ(build_frame_envelope(f.data(), f.size(), 4, k.key, 1, 2, env), 0);
    // Taken before opening, because open_frame_envelope decrypts in place: afterwards env holds
    // the clear frame and can't serve for the tampering check.
    std::vector<uint8_t> copy = env;
    frame_envelope_view v;
    ASSERT_EQ(open_frame_envelope(env.data(), env.data() + 16, env.size() - 16, k.key, v), 0);
    EXPECT_EQ(v.encrypted_len, 16u + f.size() + 28u);
    // The 28 bytes added by sealing lie in front of the clear text, so the frame starts at 272 +
    // 28 + 16 = 316.
    EXPECT_EQ(v.frame_offset, 272u + 28u + 16u);
    EXPECT_TRUE(std::equal(f.begin(), f.end(), env.begin() + 16 + v.frame_offset));

    copy[copy.size() - 100] ^= 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(open_frame_envelope(copy.data(), copy.data() + 16, copy.size() - 16, k.key, v), codec_err_envelope);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("======aes256 frame decrypt failed"), std::string::npos);
}

TEST(FrameEnvelope, refuses_empty_bodies_and_lying_frame_lengths)
{
    const auto f = frame(10);
    std::vector<uint8_t> env;
    ASSERT_EQ(build_frame_envelope(f.data(), f.size(), 0, nullptr, 1, 1, env), 0);
    frame_envelope_view v;
    // Nothing after the block.
    EXPECT_EQ(open_frame_envelope(env.data(), env.data() + 16, 272, nullptr, v), codec_err_envelope);
    // The frame head claims more data than arrived.
    put_u32(env.data() + 16 + 272 + 16 + frame_head_length_offset, 11);
    EXPECT_EQ(open_frame_envelope(env.data(), env.data() + 16, env.size() - 16, nullptr, v), codec_err_envelope);
    // Encrypted frame without a key.
    put_u32(env.data() + 16 + 8, 40);
    testing::internal::CaptureStdout();
    EXPECT_EQ(open_frame_envelope(env.data(), env.data() + 16, env.size() - 16, nullptr, v), codec_err_envelope);
    testing::internal::GetCapturedStdout();
}


// Stream events travel without a frame head: the inner message's main is the
// event and its size 0. A frame (inner main 0) must bring a whole frame head.
struct InnerCase {
    const char *name;
    std::uint16_t inner_main;
    bool sealed;
    std::size_t cut;          // bytes cut off the end of the inner message
    std::uint32_t size_field; // the inner head's size, when not 0
    bool ok;
};

class InnerMessageTest : public ::testing::TestWithParam<InnerCase> {};

TEST_P(InnerMessageTest, events_open_without_a_frame_head_and_short_frames_fail)
{
    const InnerCase c = GetParam();
    const KeyMaterial k;
    const std::uint8_t *key = c.sealed ? k.key : nullptr;
    // The inner message in clear: its head and, for a frame, a 40-byte head
    // and 10 data bytes, cut as the case says.
    std::vector<uint8_t> inner(16, 0);
    if (c.inner_main == 0) {
        const auto f = frame(10);
        inner.insert(inner.end(), f.begin(), f.end());
    }
    // A full frame message is 16 + 50 = 66 bytes. Cutting 50 leaves the inner head alone, cutting
    // 30 leaves 20 of the 40 frame head bytes, and cutting 4 leaves a whole head with 6 of its 10
    // data bytes.
    inner.resize(inner.size() - c.cut);
    MsgHeadWrap ih;
    ih.main = c.inner_main;
    // The size follows the cut length, so inner head and bytes agree and the short frame is the
    // only thing wrong. A nonzero size_field breaks that agreement on purpose.
    ih.size = c.size_field ? c.size_field : std::uint32_t(inner.size() - 16);
    ih.write(inner.data());
    std::vector<uint8_t> env;
    ASSERT_EQ(build_event_envelope(1, 4, nullptr, 5, 6, env), 0);
    // The event envelope serves only for its outer head and filled block; its own inner message is
    // dropped here and replaced below.
    env.resize(16 + 272);
    const std::size_t enc = c.sealed ? inner.size() + 28 : 0;
    put_u32(env.data() + 16 + 8, std::uint32_t(enc));
    MsgHeadWrap eh = MsgHeadWrap::read(env.data());
    eh.size = std::uint32_t(272 + (c.sealed ? enc : inner.size()));
    eh.write(env.data());
    // The head is written and the vector has its full size before sealing: the seal covers the
    // head, writes into the new space, and takes pointers that a later resize could invalidate.
    env.resize(16 + eh.size);
    if (c.sealed)
        ASSERT_EQ(gcm_encrypt(k.key, 32, inner.data(), inner.size(), env.data() + 16 + 272, enc,
                              {{env.data(), 16}, {env.data() + 16, 272}}),
                  int(enc));
    else
        std::copy(inner.begin(), inner.end(), env.begin() + 16 + 272);
    frame_envelope_view v;
    testing::internal::CaptureStdout();
    const int rc = open_frame_envelope(env.data(), env.data() + 16, env.size() - 16, key, v);
    testing::internal::GetCapturedStdout();
    // After a refusal only the code is checked, since the view's fields mean something only when
    // opening succeeded.
    if (!c.ok) {
        EXPECT_EQ(rc, codec_err_envelope);
        return;
    }
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(v.inner_main, c.inner_main);
    EXPECT_EQ(v.inner_size, ih.size);
    EXPECT_EQ(v.encrypted_len, enc);
    EXPECT_EQ(v.frame_offset, 272u + 16u + (c.sealed ? 28u : 0u));
    // A frame is 40 head bytes and 10 data bytes; an event has no frame at all.
    EXPECT_EQ(v.frame_len, c.inner_main == 0 ? 50u : 0u);
}

// The lambda turns each name into part of the test name, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, InnerMessageTest,
    ::testing::Values(InnerCase{"end_of_recording_clear", 4, false, 0, 0, true},
                      InnerCase{"end_of_recording_sealed", 4, true, 0, 0, true},
                      InnerCase{"end_mark_sealed", 3, true, 0, 0, true},
                      InnerCase{"frame_sealed", 0, true, 0, 0, true},
                      InnerCase{"event_size_beyond_the_bytes", 2, false, 0, 8, false},
                      InnerCase{"frame_without_a_head", 0, false, 50, 0, false},
                      InnerCase{"frame_head_cut_short_clear", 0, false, 30, 0, false},
                      InnerCase{"frame_head_cut_short_sealed", 0, true, 30, 0, false},
                      InnerCase{"frame_data_cut_short", 0, true, 4, 0, false}),
    [](const ::testing::TestParamInfo<InnerCase> &i) { return std::string(i.param.name); });

TEST(FrameEnvelope, an_event_envelope_carries_the_event_as_inner_main_with_size_0)
{
    const KeyMaterial k;
    // The casts give both list elements one type; a bare nullptr beside an array would leave the
    // loop's list type undeducible.
    for (const std::uint8_t *key : {static_cast<const std::uint8_t *>(nullptr), static_cast<const std::uint8_t *>(k.key)}) {
        std::vector<uint8_t> env;
        ASSERT_EQ(build_event_envelope(4, 4, key, 3, 8, env), 0);
        // An event has no payload, so the size is 304 bytes in clear and 332 sealed.
        EXPECT_EQ(env.size(), 16u + 272u + 16u + (key ? 28u : 0u));
        frame_envelope_view v;
        ASSERT_EQ(open_frame_envelope(env.data(), env.data() + 16, env.size() - 16, key, v), 0);
        EXPECT_EQ(v.inner_main, 4);
        EXPECT_EQ(v.inner_size, 0u);
        EXPECT_EQ(v.frame_len, 0u);
    }
    std::vector<uint8_t> env;
    EXPECT_EQ(build_event_envelope(0, 4, nullptr, 1, 1, env), -1); // 0 is a frame, not an event
}

} // namespace
