// The audio back-channel: packets built from stored frames, then the talk
// exchange and caller-fed audio against the scripted RTSP server.
#include "rtsp_test_util.h"
#include "talk_packets.h"
#include "talkback_handler.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <atomic>

using namespace rtsptest;
using rtsp::rtsp_client::packetize_talk_frame;
using rtsp::rtsp_client::talk_frame_result;
using rtsp::rtsp_client::talk_packet_state;

namespace {

constexpr int kTalkWaitMs = 15000;

// A stored frame: 40-byte head with presentation time and block length, then
// the payload; byte i of the payload is (i * 7 + seed) & 0xFF.
bytes make_talk_frame(std::size_t payload, uint16_t block, uint64_t pts = 0, uint8_t seed = 1)
{
    bytes f(40 + payload, 0);
    std::memcpy(f.data(), "KvFm", 4);
    f[4] = 'A';
    for (int i = 0; i < 8; ++i)
        f[24 + i] = static_cast<uint8_t>(pts >> (8 * i));
    f[38] = static_cast<uint8_t>(block);
    f[39] = static_cast<uint8_t>(block >> 8);
    for (std::size_t i = 0; i < payload; ++i)
        f[40 + i] = static_cast<uint8_t>(i * 7 + seed);
    return f;
}

// Each block starts with its 4-byte block header.
void add_talk_block_headers(bytes &f, std::size_t block)
{
    for (std::size_t at = 40; at < f.size(); at += block) {
        f[at] = 0x00;
        f[at + 1] = 0x01;
        f[at + 2] = static_cast<uint8_t>((block - 4) / 2);
        f[at + 3] = static_cast<uint8_t>(((block - 4) / 2) >> 8);
    }
}

uint32_t talk_be(const uint8_t *p, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

struct talk_parsed_packet {
    int channel;
    uint32_t length;
    int pt;
    bool marker;
    uint16_t seq;
    uint32_t ts;
    uint32_t ssrc;
    bytes payload;
};

std::vector<talk_parsed_packet> split_talk_packets(const bytes &out)
{
    std::vector<talk_parsed_packet> v;
    std::size_t at = 0;
    while (at + 16 <= out.size()) {
        const uint8_t *p = out.data() + at;
        EXPECT_EQ(p[0], 0x24);
        EXPECT_EQ(p[4], 0x80);
        talk_parsed_packet k{p[1], talk_be(p + 2, 2), p[5] & 0x7F, (p[5] & 0x80) != 0, static_cast<uint16_t>(talk_be(p + 6, 2)),
                        talk_be(p + 8, 4), talk_be(p + 12, 4), {}};
        k.payload.assign(p + 16, p + 4 + k.length);
        v.push_back(k);
        at += 4 + k.length;
    }
    EXPECT_EQ(at, out.size());
    return v;
}

// The payload bytes a packet carries: every block without its header bytes.
bytes expected_talk_payload(const bytes &f, std::size_t block, std::size_t header)
{
    bytes out;
    for (std::size_t at = 40; at < f.size(); at += block)
        out.insert(out.end(), f.begin() + static_cast<long>(at + header), f.begin() + static_cast<long>(at + block));
    return out;
}

TEST(TalkPackets, blocks_headers_and_skipped_frames)
{
    struct row {
        const char *name;
        std::size_t payload;
        uint16_t block;
        bool block_header;
        bool sent;
        std::size_t expect_payload;
    };
    const row rows[] = {
        {"one block with header", 124, 124, true, true, 120},
        {"one block without header", 164, 164, false, true, 164},
        {"two blocks with headers", 2 * 84, 84, true, true, 160},
        {"not a whole number of blocks", 160, 64, false, false, 0},
        {"block length 0", 160, 0, false, false, 0},
        {"shorter than the head", 0, 64, false, false, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        bytes f = make_talk_frame(r.payload, r.block);
        if (r.block_header)
            add_talk_block_headers(f, r.block);
        if (std::string(r.name) == "shorter than the head")
            f.resize(39);
        talk_packet_state st{100, 0xA1B2C3D4};
        bytes out = {0xEE}; // what was there stays
        const auto res = packetize_talk_frame(f.data(), f.size(), 0, st, out);
        if (!r.sent) {
            EXPECT_EQ(res, talk_frame_result::skipped);
            EXPECT_EQ(out.size(), 1u);
            EXPECT_EQ(st.sequence, 100u);
            continue;
        }
        ASSERT_EQ(res, talk_frame_result::sent);
        out.erase(out.begin());
        const auto pk = split_talk_packets(out);
        ASSERT_EQ(pk.size(), 1u);
        EXPECT_EQ(pk[0].channel, 4);
        EXPECT_EQ(pk[0].length, r.expect_payload + 12);
        EXPECT_EQ(pk[0].payload, expected_talk_payload(f, r.block, r.block_header ? 4 : 0));
        EXPECT_EQ(pk[0].ssrc, 0xA1B2C3D4u);
        EXPECT_TRUE(pk[0].marker);
        EXPECT_EQ(pk[0].seq, 100);
        EXPECT_EQ(st.sequence, 101u);
    }
}

TEST(TalkPackets, header_value_must_match_block_length)
{
    // 0x00 0x01 followed by a value other than (block - 4) / 2 is audio, not a header.
    bytes f = make_talk_frame(124, 124);
    f[40] = 0x00;
    f[41] = 0x01;
    f[42] = 0x3B;
    f[43] = 0x00;
    talk_packet_state st;
    bytes out;
    ASSERT_EQ(packetize_talk_frame(f.data(), f.size(), 8, st, out), talk_frame_result::sent);
    EXPECT_EQ(split_talk_packets(out).at(0).payload.size(), 124u);
}

TEST(TalkPackets, empty_frame_time_stamp_sequence_and_payload_type)
{
    talk_packet_state st{0xFFFF, 0};
    bytes out;
    EXPECT_EQ(packetize_talk_frame(nullptr, 0, 8, st, out), talk_frame_result::empty);

    const bytes a = make_talk_frame(160, 160, 1000000);
    // The top three bits of the presentation time are flags, not time.
    const bytes b = make_talk_frame(160, 160, (uint64_t(5) << 61) | 2000000);
    ASSERT_EQ(packetize_talk_frame(a.data(), a.size(), 0x80 | 0, st, out), talk_frame_result::sent);
    ASSERT_EQ(packetize_talk_frame(b.data(), b.size(), 97, st, out), talk_frame_result::sent);
    const auto pk = split_talk_packets(out);
    ASSERT_EQ(pk.size(), 2u);
    EXPECT_EQ(pk[0].ts, 8000u);
    EXPECT_EQ(pk[1].ts, 16000u);
    EXPECT_EQ(pk[0].seq, 0xFFFF);
    EXPECT_EQ(pk[1].seq, 0); // the low 16 bits wrap
    EXPECT_EQ(pk[0].pt, 0);
    EXPECT_EQ(pk[1].pt, 97);
    EXPECT_TRUE(pk[0].marker && pk[1].marker);
}

TEST(TalkPackets, long_payloads_split_at_block_boundaries)
{
    struct row {
        const char *name;
        std::size_t blocks;
        uint16_t block;
        bool block_header;
        std::vector<std::size_t> packet_payloads;
    };
    const row rows[] = {
        {"exactly the largest packet", 1, 65523, false, {65523}},
        {"three blocks of 30000", 3, 30000, false, {60000, 30000}},
        {"headers dropped before counting", 2, 32765, true, {65522}},
        {"many small blocks", 1000, 164, true, {65440, 65440, 29120}},
        {"one block too long for a packet", 1, 65524, false, {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        bytes f = make_talk_frame(r.blocks * r.block, r.block, 1000000, 3);
        if (r.block_header)
            add_talk_block_headers(f, r.block);
        talk_packet_state st{7, 9};
        bytes out;
        const auto res = packetize_talk_frame(f.data(), f.size(), 8, st, out);
        if (r.packet_payloads.empty()) {
            EXPECT_EQ(res, talk_frame_result::skipped);
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(res, talk_frame_result::sent);
        const auto pk = split_talk_packets(out);
        ASSERT_EQ(pk.size(), r.packet_payloads.size());
        bytes joined;
        for (std::size_t i = 0; i < pk.size(); ++i) {
            EXPECT_EQ(pk[i].payload.size(), r.packet_payloads[i]) << i;
            EXPECT_LE(pk[i].length, 65535u);
            EXPECT_EQ(pk[i].seq, 7 + i);
            EXPECT_EQ(pk[i].ts, 8000u);
            joined.insert(joined.end(), pk[i].payload.begin(), pk[i].payload.end());
        }
        EXPECT_EQ(joined, expected_talk_payload(f, r.block, r.block_header ? 4 : 0));
    }
}

} // namespace
