// The audio back-channel: packets built from stored frames, then the talk
// exchange and caller-fed audio against the scripted RTSP server.
#include "rtsp_test_util.h"
#include "talk_packets.h"
#include "talkback_handler.h"
#include "kv_buffer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using namespace rtsptest;
using rtsp::rtsp_client::packetize_talk_frame;
using rtsp::rtsp_client::talk_frame_result;
using rtsp::rtsp_client::talk_packet_state;

namespace {

constexpr int kTalkWaitMs = 15000;
// GStreamer's server starts a pipeline per session: generous on loaded machines.
constexpr int kGstTalkWaitMs = 60000;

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

const char kTalkSdp[] = "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=cam\r\nt=0 0\r\n"
                        "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:trackID=0\r\n"
                        "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:trackID=4\r\na=sendonly\r\n";
const char kNoBackchannelSdp[] = "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=cam\r\nt=0 0\r\n"
                                 "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:trackID=0\r\n"
                                 "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:trackID=1\r\n"
                                 "a=recvonly\r\n";

QJsonObject talk_replies(const QString &sdp = kTalkSdp)
{
    QJsonObject r;
    r["OPTIONS"] = make_reply("200 OK", {{"Public", "OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN, GET_PARAMETER"}});
    r["DESCRIBE"] = make_reply(
        "200 OK", {{"Content-Type", "application/sdp"}, {"Content-Base", "rtsp://127.0.0.1:{port}/cam/"}}, sdp);
    r["SETUP"] = make_reply("200 OK", {{"Session", "T1;timeout=60"},
                                       {"Transport", "RTP/AVP/TCP;unicast;interleaved=4-5;ssrc=0000BEEF"}});
    r["PLAY"] = make_reply("200 OK", {{"Session", "T1"}});
    return r;
}

// The replies of a camera whose back-channel session times out after
// timeout_s seconds, as its SETUP reply says.
QJsonObject talk_replies_timing_out(int timeout_s, const QString &public_methods)
{
    QJsonObject r = talk_replies();
    r["OPTIONS"] = make_reply("200 OK", {{"Public", public_methods}});
    r["SETUP"] = make_reply("200 OK", {{"Session", QString("T1;timeout=%1").arg(timeout_s)},
                                       {"Transport", "RTP/AVP/TCP;unicast;interleaved=4-5;ssrc=0000BEEF"}});
    return r;
}

class TalkPeer : public ::testing::Test {
protected:
    void start_server(const QJsonObject &scenario)
    {
        ASSERT_TRUE(m_dir.isValid());
        QFile f(m_dir.filePath("scenario.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(scenario).toJson());
        f.close();
        ASSERT_TRUE(m_server->start("rtsp_script_server.py", {m_dir.filePath("scenario.json")}))
            << m_server->errors().toStdString();
    }
    // A fresh server and result list for the next row of a table.
    void restart_server(const QJsonObject &scenario)
    {
        m_server = std::make_unique<py_peer>();
        m_results = std::make_shared<result_list>();
        start_server(scenario);
    }
    boost::shared_ptr<rtsp::rtsp_client::talkback_handler> make_handler(int32_t transport = 0,
                                                                        const std::string &password = "right")
    {
        rtsp::client::connect_param p;
        p.host = "127.0.0.1";
        p.port = m_server->port();
        p.path = "/cam";
        p.user = "admin";
        p.password = password;
        p.transport = transport;
        m_handler = boost::make_shared<rtsp::rtsp_client::talkback_handler>(m_channel, 0, p, result_callback());
        m_handler->set_caller_fed(m_channel == 0); // channel 0: audio handed in by the test
        return m_handler;
    }
    // Records the talk results into the current result list.
    hl::strand::callback<void(rtsp::client::talkback_result_type)> result_callback()
    {
        auto list = m_results;
        return hl::strand::bind<hl::strand::__global_tag>(
            m_callbacks, nullptr,
            std::function<void(rtsp::client::talkback_result_type)>([list](rtsp::client::talkback_result_type r) {
                std::lock_guard<std::mutex> l(list->mutex);
                list->list.push_back(r);
            }));
    }
    std::vector<int> results()
    {
        std::lock_guard<std::mutex> l(m_results->mutex);
        return m_results->list;
    }
    bool wait_results(std::size_t n)
    {
        return kvtest::waitUntil([&] { return results().size() >= n; }, kTalkWaitMs);
    }
    // A row of a table: a fresh server on the scenario and a handler started
    // on it (m_handler); true once its first result arrived.
    bool start_row(const QJsonObject &scenario)
    {
        restart_server(scenario);
        make_handler()->start();
        return wait_results(1);
    }
    // The results once n arrived: they come through the callback strand,
    // which runs on its own and may deliver after the server saw the audio.
    std::vector<int> results_after(std::size_t n)
    {
        wait_results(n);
        return results();
    }
    std::vector<QString> methods()
    {
        std::vector<QString> out;
        for (const QJsonObject &o : m_server->events("request"))
            out.push_back(o["method"].toString());
        return out;
    }
    void TearDown() override
    {
        if (!m_handler)
            return;
        m_handler->stop(false);
        // The stop ends the camera's session on the handler's strand (a
        // TEARDOWN, bounded): the case ends once nothing but this holds the
        // handler, so that no talk of it is still under way in the next case
        // or while the program ends.
        EXPECT_TRUE(kvtest::waitUntil([&] { return m_handler.use_count() == 1; }, kTalkWaitMs))
            << "the talk still ends after its stop";
    }

    struct result_list {
        std::mutex mutex;
        std::vector<int> list;
    };
    QTemporaryDir m_dir;
    std::unique_ptr<py_peer> m_server = std::make_unique<py_peer>();
    hl::strand::global_strand m_callbacks;
    std::shared_ptr<result_list> m_results = std::make_shared<result_list>();
    boost::shared_ptr<rtsp::rtsp_client::talkback_handler> m_handler;
    int32_t m_channel = 0;
};

hl::shared_buffer talk_buffer(const bytes &b)
{
    auto owner = boost::make_shared<bytes>(b);
    hl::shared_buffer s;
    s.data = owner->data();
    s.size = owner->size();
    s.owner = owner;
    return s;
}

TEST_F(TalkPeer, caller_fed_frames_wait_for_play_and_go_out_in_order)
{
    start_server(QJsonObject{{"replies", talk_replies()}});
    auto h = make_handler();
    h->set_payload_type(0); // PCMU, as handed in by the caller
    // Handed in before the back-channel runs: they wait for PLAY.
    const std::vector<bytes> frames = {make_talk_frame(160, 160, 1000000, 1), make_talk_frame(160, 160, 1020000, 2),
                                       make_talk_frame(200, 64, 0, 3), // not whole blocks: skipped
                                       make_talk_frame(160, 160, 1040000, 4)};
    h->send(talk_buffer(frames[0]), -1);
    h->send(talk_buffer(frames[1]), 8);
    h->start();
    h->send(talk_buffer(frames[2]), -1);
    h->send(talk_buffer(frames[3]), -1);
    h->start(); // a second start does nothing

    ASSERT_TRUE(kvtest::waitUntil([&] { return m_server->events("interleaved").size() >= 3; }, kTalkWaitMs))
        << m_server->errors().toStdString();
    EXPECT_EQ(results_after(1), (std::vector<int>{rtsp::client::talk_ready}));
    EXPECT_EQ(m_server->events("connect").size(), 1u);

    const auto req = m_server->events("request");
    ASSERT_EQ(methods(), (std::vector<QString>{"OPTIONS", "DESCRIBE", "SETUP", "PLAY"}));
    EXPECT_EQ(req[1]["require"].toString(), "www.onvif.org/ver20/backchannel");
    EXPECT_EQ(req[2]["transport"].toString(), "RTP/AVP/TCP;unicast;interleaved=4-5");
    EXPECT_TRUE(req[2]["uri"].toString().endsWith("trackID=4")) << req[2]["uri"].toString().toStdString();

    const auto pk = m_server->events("interleaved");
    ASSERT_EQ(pk.size(), 3u);
    const int sent[] = {0, 1, 3};
    const int types[] = {0, 8, 0};
    const uint32_t stamps[] = {8000, 8160, 8320};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const bytes b = from_hex(pk[i]["hex"].toString().toLatin1().constData());
        ASSERT_EQ(b.size(), 16u + 160u);
        EXPECT_EQ(pk[i]["channel"].toInt(), 4);
        EXPECT_EQ(b[5], 0x80 | types[i]);
        EXPECT_EQ(talk_be(&b[6], 2), (talk_be(&from_hex(pk[0]["hex"].toString().toLatin1().constData())[6], 2) + i) & 0xFFFF);
        EXPECT_EQ(talk_be(&b[8], 4), stamps[i]);
        EXPECT_EQ(talk_be(&b[12], 4), 0xBEEFu);
        EXPECT_EQ(bytes(b.begin() + 16, b.end()), bytes(frames[sent[i]].begin() + 40, frames[sent[i]].end()));
    }
}

// A server that grants other interleaved channels than the 4-5 asked for
// reads the audio there.
TEST_F(TalkPeer, audio_goes_on_the_channel_the_server_granted)
{
    QJsonObject replies = talk_replies();
    replies["SETUP"] = make_reply("200 OK", {{"Session", "T1;timeout=60"},
                                             {"Transport", "RTP/AVP/TCP;unicast;interleaved=6-7;ssrc=0000BEEF"}});
    start_server(QJsonObject{{"replies", replies}});
    auto h = make_handler();
    h->start();
    ASSERT_TRUE(wait_results(1));
    const bytes f = make_talk_frame(160, 160, 1000000, 1);
    h->send(talk_buffer(f), -1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !m_server->events("interleaved").empty(); }, kTalkWaitMs))
        << m_server->errors().toStdString();
    EXPECT_EQ(m_server->events("interleaved").front()["channel"].toInt(), 6);
    EXPECT_EQ(results_after(1), (std::vector<int>{rtsp::client::talk_ready}));
}

TEST_F(TalkPeer, refused_exchanges_end_with_talk_failed)
{
    struct row {
        const char *name;
        QJsonObject scenario;
        std::vector<QString> expected_methods;
    };
    QJsonObject auth{{"user", "admin"}, {"password", "other"},
                     {"challenges", QJsonArray{"Digest realm=\"cam\", nonce=\"{nonce}\""}}};
    QJsonObject setup401 = talk_replies();
    setup401["SETUP"] = make_reply("401 Unauthorized", {{"WWW-Authenticate", "Digest realm=\"cam\", nonce=\"x\""}});
    QJsonObject no_bc = talk_replies(kNoBackchannelSdp);
    QJsonObject not_rtsp = talk_replies();
    not_rtsp["OPTIONS"] = QJsonObject{{"raw", "HTTP/1.0 200 OK\r\nCSeq: {cseq}\r\n\r\n"}};
    QJsonObject wrong_cseq = talk_replies();
    wrong_cseq["DESCRIBE"] = QJsonObject{{"raw", "RTSP/1.0 200 OK\r\nCSeq: 77\r\n\r\n"}};
    QJsonObject play_refused = talk_replies();
    play_refused["PLAY"] = make_reply("454 Session Not Found");
    const row rows[] = {
        {"OPTIONS refused twice for credentials", QJsonObject{{"replies", talk_replies()}, {"auth", auth}},
         {"OPTIONS", "OPTIONS"}},
        {"no sendonly audio track", QJsonObject{{"replies", no_bc}}, {"OPTIONS", "DESCRIBE"}},
        {"SETUP 401 is not retried", QJsonObject{{"replies", setup401}}, {"OPTIONS", "DESCRIBE", "SETUP"}},
        {"reply without RTSP prefix", QJsonObject{{"replies", not_rtsp}}, {"OPTIONS"}},
        {"reply with another CSeq", QJsonObject{{"replies", wrong_cseq}}, {"OPTIONS", "DESCRIBE"}},
        // The session SETUP opened is ended, as the media session's is.
        {"PLAY refused", QJsonObject{{"replies", play_refused}}, {"OPTIONS", "DESCRIBE", "SETUP", "PLAY", "TEARDOWN"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        restart_server(r.scenario);
        auto h = make_handler();
        h->send(talk_buffer(make_talk_frame(160, 160)), -1);
        h->start();
        ASSERT_TRUE(wait_results(1));
        EXPECT_EQ(results(), (std::vector<int>{rtsp::client::talk_failed}));
        // The server logs a request before it answers, so the log is complete
        // once it has been read.
        kvtest::waitUntil([&] { return methods().size() >= r.expected_methods.size(); }, kTalkWaitMs);
        EXPECT_EQ(methods(), r.expected_methods);
        EXPECT_TRUE(m_server->events("interleaved").empty());
        h->stop(true); // after a stop nothing more is reported
    }
    EXPECT_EQ(results().size(), 1u);
}

TEST_F(TalkPeer, tunnelled_session_fails_at_once_without_connecting)
{
    start_server(QJsonObject{{"replies", talk_replies()}});
    for (int transport : {1, 2}) {
        SCOPED_TRACE(transport);
        m_results = std::make_shared<result_list>();
        auto h = make_handler(transport);
        h->start();
        ASSERT_TRUE(wait_results(1));
        EXPECT_EQ(results(), (std::vector<int>{rtsp::client::talk_failed}));
    }
    // A plain handler afterwards reaches the server, so the tunnelled ones
    // would have been seen had they connected.
    m_results = std::make_shared<result_list>();
    make_handler(0)->start();
    ASSERT_TRUE(wait_results(1));
    ASSERT_TRUE(kvtest::waitUntil([&] { return !m_server->events("request").empty(); }, kTalkWaitMs));
    EXPECT_EQ(m_server->events("connect").size(), 1u);
}

TEST_F(TalkPeer, camera_closing_during_talk_fails_the_next_audio_write)
{
    QJsonObject sc{{"replies", talk_replies()}};
    sc["stream"] = QJsonObject{{"file", "/dev/null"}, {"then", "close"}};
    start_server(sc);
    auto h = make_handler();
    h->start();
    ASSERT_TRUE(wait_results(1));
    const bytes f = make_talk_frame(160, 160);
    // Writes to a closed peer fail once its reset has come back.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            h->send(talk_buffer(f), -1);
            return results().size() >= 2;
        },
        kTalkWaitMs));
    EXPECT_EQ(results(), (std::vector<int>{rtsp::client::talk_ready, rtsp::client::talk_send_failed}));
}

// The DESCRIBE reply's Content-Length is read as its run of digits, as the
// session reads it: a blank after the number, or a body that arrives in a
// later read, still gives the description and the talk runs.
TEST_F(TalkPeer, describe_reply_framed_by_its_content_length_digits)
{
    const std::string sdp = kTalkSdp;
    const std::string head = "RTSP/1.0 200 OK\r\nCSeq: {cseq}\r\nContent-Type: application/sdp\r\n"
                             "Content-Base: rtsp://127.0.0.1:{port}/cam/\r\n";
    struct row {
        const char *name;
        std::string length_line;
    } rows[] = {{"trailing blank", "Content-Length: " + std::to_string(sdp.size()) + " \r\n"},
                {"leading zero", "Content-Length: 0" + std::to_string(sdp.size()) + "\r\n"}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        QJsonObject replies = talk_replies();
        replies["DESCRIBE"] = QJsonObject{{"raw", QString::fromStdString(head + r.length_line + "\r\n" + sdp)}};
        ASSERT_TRUE(start_row(QJsonObject{{"replies", replies}})) << m_server->errors().toStdString();
        EXPECT_EQ(results(), (std::vector<int>{rtsp::client::talk_ready}));
        EXPECT_EQ(methods(), (std::vector<QString>{"OPTIONS", "DESCRIBE", "SETUP", "PLAY"}));
        m_handler->stop(false);
    }
}

// The back-channel's requests get what the session's get: a nonce called
// stale on SETUP or PLAY is answered with the new nonce (three times in a
// row on SETUP, where the second ended the talk), and a strict
// server's 404 to the container reading of a Content-Base without its
// trailing '/' is followed by the RFC 3986 reading.
TEST_F(TalkPeer, stale_nonces_and_a_strict_base_are_answered_as_the_session_does)
{
    struct row {
        const char *name;
        QJsonObject scenario;
        std::vector<QString> expected_methods;
    };
    const QJsonObject auth{{"user", "admin"},
                           {"password", "right"},
                           {"challenges", QJsonArray{"Digest realm=\"cam\", nonce=\"{nonce}\", qop=\"auth\""}}};
    QJsonObject strict = talk_replies();
    strict["DESCRIBE"] = make_reply(
        "200 OK", {{"Content-Type", "application/sdp"}, {"Content-Base", "rtsp://127.0.0.1:{port}/cam"}}, kTalkSdp);
    const row rows[] = {
        {"stale_on_setup_and_play",
         QJsonObject{{"replies", talk_replies()},
                     {"auth", auth},
                     {"stale_on", QJsonObject{{"methods", QJsonArray{"SETUP", "PLAY"}}, {"every", 1}}}},
         {"OPTIONS", "OPTIONS", "DESCRIBE", "SETUP", "SETUP", "PLAY", "PLAY"}},
        {"three_stale_in_a_row_on_setup",
         QJsonObject{{"replies", talk_replies()},
                     {"auth", auth},
                     {"stale_on", QJsonObject{{"methods", QJsonArray{"SETUP"}}, {"every", 1}, {"in_a_row", 3}}}},
         {"OPTIONS", "OPTIONS", "DESCRIBE", "SETUP", "SETUP", "SETUP", "SETUP", "PLAY"}},
        {"strict_base_without_slash",
         QJsonObject{{"replies", strict},
                     {"exact_urls", QJsonObject{{"SETUP", QJsonArray{"rtsp://127.0.0.1:{port}/trackID=4"}}}}},
         {"OPTIONS", "DESCRIBE", "SETUP", "SETUP", "PLAY"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(start_row(r.scenario));
        auto h = m_handler;
        EXPECT_EQ(results(), (std::vector<int>{rtsp::client::talk_ready})) << m_server->lines().join('\n').toStdString();
        EXPECT_EQ(methods(), r.expected_methods);
        for (const QJsonObject &o : m_server->events("request"))
            if (!o["authorization"].toString().isEmpty())
                EXPECT_TRUE(o["auth_ok"].toBool()) << o["method"].toString().toStdString();
        h->send(talk_buffer(make_talk_frame(160, 160)), -1);
        EXPECT_TRUE(kvtest::waitUntil([&] { return !m_server->events("interleaved").empty(); }, kTalkWaitMs));
        h->stop(false);
    }
}

// A talk that ends tears its back-channel session down on its own
// connection, with the session's id and, on a camera that asks, credentials;
// a talk whose SETUP was refused has no session to end.
TEST_F(TalkPeer, a_stopped_talk_tears_its_back_channel_session_down)
{
    struct row {
        const char *name;
        QJsonObject scenario;
        bool set_up;
    };
    const QJsonObject auth{{"user", "admin"},
                           {"password", "right"},
                           {"challenges", QJsonArray{"Digest realm=\"cam\", nonce=\"{nonce}\", qop=\"auth\""}}};
    QJsonObject refused = talk_replies();
    refused["SETUP"] = make_reply("461 Unsupported Transport");
    const row rows[] = {
        {"plain", QJsonObject{{"replies", talk_replies()}}, true},
        {"digest", QJsonObject{{"replies", talk_replies()}, {"auth", auth}, {"check_uri", true}}, true},
        {"setup_refused", QJsonObject{{"replies", refused}}, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(start_row(r.scenario));
        auto h = m_handler;
        if (r.set_up) {
            EXPECT_EQ(results(), (std::vector<int>{rtsp::client::talk_ready}));
            h->send(talk_buffer(make_talk_frame(160, 160)), -1);
            ASSERT_TRUE(kvtest::waitUntil([&] { return !m_server->events("interleaved").empty(); }, kTalkWaitMs));
            h->stop(false);
        }
        ASSERT_TRUE(kvtest::waitUntil([&] { return !m_server->events("closed").empty(); }, kTalkWaitMs))
            << m_server->lines().join('\n').toStdString();
        std::vector<QJsonObject> teardowns;
        for (const QJsonObject &o : m_server->events("request"))
            if (o["method"].toString() == "TEARDOWN")
                teardowns.push_back(o);
        if (!r.set_up) {
            EXPECT_TRUE(teardowns.empty());
            continue;
        }
        ASSERT_EQ(teardowns.size(), 1u) << m_server->lines().join('\n').toStdString();
        EXPECT_EQ(teardowns[0]["session"].toString(), "T1");
        EXPECT_EQ(teardowns[0]["uri"].toString(), QString("rtsp://127.0.0.1:%1/cam/").arg(m_server->port().c_str()));
        EXPECT_TRUE(teardowns[0]["auth_ok"].toBool());
        EXPECT_TRUE(m_server->events("uri_mismatch").empty());
        EXPECT_EQ(methods().back(), "TEARDOWN");
    }
}

// A camera of one talk slot that calls the nonce of a talk's TEARDOWN stale:
// the TEARDOWN goes out once more with the new nonce, as the media
// session's does, so the camera frees the slot and the next talk is set up
// at once instead of being refused until the old session times out.
TEST_F(TalkPeer, a_stale_nonce_on_the_teardown_is_answered_and_the_slot_is_freed)
{
    const QJsonObject auth{{"user", "admin"},
                           {"password", "right"},
                           {"challenges", QJsonArray{"Digest realm=\"cam\", nonce=\"{nonce}\", qop=\"auth\""}}};
    start_server(QJsonObject{{"replies", talk_replies()},
                             {"auth", auth},
                             {"session_limit", 1},
                             {"stale_on", QJsonObject{{"methods", QJsonArray{"TEARDOWN"}}, {"every", 1}}}});
    auto teardowns = [&] {
        std::vector<QJsonObject> out;
        for (const QJsonObject &o : m_server->events("request"))
            if (o["method"].toString() == "TEARDOWN")
                out.push_back(o);
        return out;
    };
    make_handler()->start();
    ASSERT_TRUE(wait_results(1));
    ASSERT_EQ(results(), (std::vector<int>{rtsp::client::talk_ready})) << m_server->lines().join('\n').toStdString();
    m_handler->stop(false);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !m_server->events("closed").empty(); }, kTalkWaitMs))
        << m_server->lines().join('\n').toStdString();
    const auto sent = teardowns();
    ASSERT_EQ(sent.size(), 2u) << m_server->lines().join('\n').toStdString();
    for (const QJsonObject &t : sent) {
        EXPECT_TRUE(t["auth_ok"].toBool());
        EXPECT_EQ(t["session"].toString(), "T1");
    }
    EXPECT_NE(sent[0]["authorization"].toString(), sent[1]["authorization"].toString());
    ASSERT_EQ(m_server->events("stale").size(), 1u);

    // The slot is free: the next talk is set up without waiting.
    m_results = std::make_shared<result_list>();
    make_handler()->start();
    ASSERT_TRUE(wait_results(1));
    EXPECT_EQ(results(), (std::vector<int>{rtsp::client::talk_ready})) << m_server->lines().join('\n').toStdString();
    EXPECT_TRUE(m_server->events("session_full").empty());
}

// A keep-alive of the back-channel whose nonce the camera calls stale is
// answered at once with the new nonce, so that the camera keeps the session.
TEST_F(TalkPeer, a_stale_nonce_on_a_keep_alive_is_answered)
{
    const QJsonObject replies = talk_replies_timing_out(12, "OPTIONS, DESCRIBE, SETUP, PLAY, SET_PARAMETER");
    const QJsonObject auth{{"user", "admin"},
                           {"password", "right"},
                           {"challenges", QJsonArray{"Digest realm=\"cam\", nonce=\"{nonce}\", qop=\"auth\""}}};
    start_server(QJsonObject{{"replies", replies},
                             {"auth", auth},
                             {"stale_on", QJsonObject{{"methods", QJsonArray{"SET_PARAMETER"}}, {"every", 1}}}});
    auto h = make_handler();
    h->start();
    ASSERT_TRUE(wait_results(1));
    // The first keep-alive goes out after 6 s, half the 12 s time-out.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            int n = 0;
            for (const QString &m : methods())
                n += m == "SET_PARAMETER";
            return n >= 2;
        },
        30000))
        << m_server->lines().join('\n').toStdString();
    const auto stale = m_server->events("stale");
    ASSERT_EQ(stale.size(), 1u);
    EXPECT_EQ(stale[0]["method"].toString(), "SET_PARAMETER");
    const auto req = m_server->events("request");
    EXPECT_EQ(req.back()["method"].toString(), "SET_PARAMETER");
    EXPECT_TRUE(req.back()["auth_ok"].toBool());
    EXPECT_EQ(results_after(1), (std::vector<int>{rtsp::client::talk_ready}));
}

// A camera that lists neither parameter method and drops a session that
// hears nothing for 15 s, as its SETUP reply says: OPTIONS naming the
// back-channel session, with credentials, keeps it every 7 s. Without a
// keep-alive the camera ended the talk at its time-out.
TEST_F(TalkPeer, a_camera_without_parameter_methods_is_kept_with_options)
{
    constexpr int kCameraTimeoutS = 15;
    const QJsonObject replies = talk_replies_timing_out(kCameraTimeoutS, "OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN");
    const QJsonObject auth{{"user", "admin"},
                           {"password", "right"},
                           {"challenges", QJsonArray{"Digest realm=\"cam\", nonce=\"{nonce}\", qop=\"auth\""}}};
    start_server(QJsonObject{{"replies", replies}, {"auth", auth}, {"enforce_timeout", kCameraTimeoutS}});
    make_handler()->start();
    ASSERT_TRUE(wait_results(1));
    const auto options_sent = [&] {
        std::vector<QJsonObject> out;
        for (const QJsonObject &o : m_server->events("request"))
            if (o["method"].toString() == "OPTIONS")
                out.push_back(o);
        return out;
    };
    // Two OPTIONS open the exchange (the second answers the challenge); two
    // keep-alives take the talk past the camera's time-out.
    ASSERT_TRUE(kvtest::waitUntil([&] { return options_sent().size() >= 4 || !m_server->events("expired").empty(); },
                                  3 * kCameraTimeoutS * 1000))
        << m_server->lines().join('\n').toStdString();
    EXPECT_TRUE(m_server->events("expired").empty()) << "the camera dropped the back-channel session";
    EXPECT_TRUE(m_server->events("closed").empty());
    const auto sent = options_sent();
    for (std::size_t i = 2; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i]["session"].toString(), "T1") << i;
        EXPECT_TRUE(sent[i]["auth_ok"].toBool()) << i;
    }
    EXPECT_EQ(results_after(1), (std::vector<int>{rtsp::client::talk_ready}));
}

// The back-channel session is kept by the rule of every session: a camera
// whose SETUP reply names a time-out of 6 s, and that drops a session
// hearing nothing for that long, gets a keep-alive every 3 s. The fixed
// 11 s of before let it end the talk at its time-out.
TEST_F(TalkPeer, a_short_back_channel_time_out_is_kept_within_it)
{
    constexpr int kCameraTimeoutS = 6;
    const QJsonObject replies =
        talk_replies_timing_out(kCameraTimeoutS, "OPTIONS, DESCRIBE, SETUP, PLAY, SET_PARAMETER");
    start_server(QJsonObject{{"replies", replies}, {"enforce_timeout", kCameraTimeoutS}});
    make_handler()->start();
    ASSERT_TRUE(wait_results(1));
    const auto keepalives = [&] {
        int n = 0;
        for (const QString &m : methods())
            n += m == "SET_PARAMETER";
        return n;
    };
    // Three keep-alives take the talk past twice the camera's time-out.
    ASSERT_TRUE(kvtest::waitUntil([&] { return keepalives() >= 3 || !m_server->events("expired").empty(); },
                                  4 * kCameraTimeoutS * 1000))
        << m_server->lines().join('\n').toStdString();
    EXPECT_TRUE(m_server->events("expired").empty()) << "the camera dropped the back-channel session";
    EXPECT_TRUE(m_server->events("closed").empty());
    EXPECT_EQ(results_after(1), (std::vector<int>{rtsp::client::talk_ready}));
}

// A back-channel whose SETUP reply names a long time-out (60 s) is still
// kept every 11 s: the talk session's keep-alive is never longer than that,
// where a third of the time-out (20 s) left a camera that ends a quiet talk
// sooner than its session without a word.
TEST_F(TalkPeer, a_long_back_channel_time_out_is_still_kept_every_eleven_seconds)
{
    start_server(QJsonObject{{"replies", talk_replies_timing_out(60, "OPTIONS, DESCRIBE, SETUP, PLAY, SET_PARAMETER")}});
    make_handler()->start();
    ASSERT_TRUE(wait_results(1));
    const auto at = [&](const QString &method) {
        for (const QJsonObject &o : m_server->events("request"))
            if (o["method"].toString() == method)
                return o["at"].toDouble();
        return -1.0;
    };
    ASSERT_TRUE(kvtest::waitUntil([&] { return at("SET_PARAMETER") >= 0; }, 60000))
        << m_server->lines().join('\n').toStdString();
    const double after = at("SET_PARAMETER") - at("PLAY");
    // A late timer only makes it later; a third of the time-out is 20 s.
    EXPECT_GE(after, 10.5);
    EXPECT_LT(after, 17.0);
}

TEST_F(TalkPeer, keep_alive_and_audio_share_the_connection_without_mixing)
{
    start_server(QJsonObject{{"replies", talk_replies_timing_out(12, "OPTIONS, DESCRIBE, SETUP, PLAY, SET_PARAMETER")}});
    auto h = make_handler();
    h->start();
    ASSERT_TRUE(wait_results(1));
    // Audio keeps flowing until the keep-alive (every 6 s) has gone out
    // between the packets and a few more packets follow it.
    const bytes f = make_talk_frame(1600, 160, 1000000);
    std::size_t packets_at_keepalive = 0;
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            h->send(talk_buffer(f), -1);
            if (packets_at_keepalive == 0 && methods().size() == 5)
                packets_at_keepalive = m_server->events("interleaved").size();
            return packets_at_keepalive != 0 && m_server->events("interleaved").size() > packets_at_keepalive + 3;
        },
        30000));
    const auto req = m_server->events("request");
    ASSERT_EQ(req.size(), 5u);
    EXPECT_EQ(req[4]["method"].toString(), "SET_PARAMETER");
    EXPECT_EQ(results_after(1), (std::vector<int>{rtsp::client::talk_ready}));
    // Every packet arrived whole: the server framed each one by its length.
    for (const QJsonObject &p : m_server->events("interleaved")) {
        EXPECT_EQ(p["channel"].toInt(), 4);
        EXPECT_EQ(p["length"].toInt(), 4 + 12 + 1600);
    }
}

// The talk stream of a channel in the frame buffer, as the program writes it.
struct talk_stream {
    explicit talk_stream(int channel)
    {
        kv_buffer::init(1 << 20, {});
        rapidjson::Document d;
        d.Parse(("{\"type\":\"dualtalk\",\"id\":{\"talkType\":\"cam-write\",\"channel\":" +
                 std::to_string(channel) + "}}")
                    .c_str());
        ok = writer.start(d);
    }
    void write(const bytes &f)
    {
        const hl::buffer_view v{f.data(), f.size()};
        writer.write(&v, 1);
    }
    // The talk reader opens right after talk_ready, at the newest frame then:
    // writes the frame again until sent says that a packet came out.
    bool write_until(const bytes &f, const std::function<bool()> &sent)
    {
        return kvtest::waitUntil(
            [&] {
                write(f);
                return sent();
            },
            kTalkWaitMs);
    }
    kv_buffer::sync_write writer;
    bool ok = false;
};

TEST_F(TalkPeer, frame_buffer_talk_sends_the_channel_stream_from_talk_ready_on)
{
    start_server(QJsonObject{{"replies", talk_replies()}});
    m_channel = 5;
    talk_stream stream(5);
    ASSERT_TRUE(stream.ok);
    const bytes early = make_talk_frame(160, 160, 500000, 9); // the newest frame when the reader opens
    stream.write(early);
    auto h = make_handler();
    h->start();
    ASSERT_TRUE(wait_results(1));
    ASSERT_EQ(results(), (std::vector<int>{rtsp::client::talk_ready}));
    // The reader opens right after talk_ready and starts at the newest frame
    // present then; this one may or may not be it, so wait for its packet
    // before writing the frames whose order is checked.
    const bytes first = make_talk_frame(160, 160, 1000000, 1);
    ASSERT_TRUE(stream.write_until(first, [&] { return !m_server->events("interleaved").empty(); }));
    const std::size_t before = m_server->events("interleaved").size();
    bytes other = make_talk_frame(160, 160, 0, 4);
    other[4] = 'O'; // not talk audio: the reader passes over it
    const std::vector<bytes> frames = {make_talk_frame(124, 124, 2000000, 2), other,
                                       make_talk_frame(200, 64, 0, 3), // not whole blocks: skipped
                                       make_talk_frame(164, 164, 3000000, 5)};
    add_talk_block_headers(const_cast<bytes &>(frames[0]), 124);
    for (const bytes &f : frames)
        stream.write(f);
    // Copies of the first frame may still arrive ahead of them.
    auto payload_of = [](const QJsonObject &o) {
        const bytes p = from_hex(o["hex"].toString().toLatin1().constData());
        return bytes(p.begin() + 16, p.end());
    };
    auto index_of = [&](const bytes &payload) {
        const auto pk = m_server->events("interleaved");
        for (std::size_t i = before; i < pk.size(); ++i)
            if (payload_of(pk[i]) == payload)
                return i;
        return std::size_t(0);
    };
    const bytes last_payload = expected_talk_payload(frames[3], 164, 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return index_of(last_payload) != 0; }, kTalkWaitMs));
    const auto pk = m_server->events("interleaved");
    const std::size_t ia = index_of(expected_talk_payload(frames[0], 124, 4));
    ASSERT_NE(ia, 0u);
    ASSERT_EQ(index_of(last_payload), ia + 1); // 'O' and the broken frame sent nothing
    ASSERT_EQ(pk.size(), ia + 2);
    // The reader starts at the newest frame present when it opens: the early
    // one, or a copy of the first.
    for (std::size_t i = 0; i < ia; ++i) {
        const bytes p = payload_of(pk[i]);
        EXPECT_TRUE(p == bytes(first.begin() + 40, first.end()) || (i == 0 && p == bytes(early.begin() + 40, early.end())))
            << i;
    }
    const bytes a = from_hex(pk[ia]["hex"].toString().toLatin1().constData());
    const bytes b = from_hex(pk[ia + 1]["hex"].toString().toLatin1().constData());
    // 164-byte frame, block 124 with its header: payload 120, length field 132.
    EXPECT_EQ(talk_be(&a[2], 2), 132u);
    EXPECT_EQ(bytes(a.begin() + 16, a.end()), expected_talk_payload(frames[0], 124, 4));
    EXPECT_EQ(talk_be(&a[8], 4), 16000u);
    EXPECT_EQ(a[5], 0x80 | 8); // PCMA unless set otherwise
    // 204-byte frame, block 164 without header: payload 164, length 176.
    EXPECT_EQ(talk_be(&b[2], 2), 176u);
    EXPECT_EQ(bytes(b.begin() + 16, b.end()), expected_talk_payload(frames[3], 164, 0));
    EXPECT_EQ(talk_be(&b[6], 2), (talk_be(&a[6], 2) + 1) & 0xFFFF);
    EXPECT_EQ(results_after(1), (std::vector<int>{rtsp::client::talk_ready}));

    // A second talk on the same channel cannot read the stream and fails.
    m_results = std::make_shared<result_list>();
    auto keep = m_handler;
    auto second = make_handler();
    second->start();
    ASSERT_TRUE(wait_results(2));
    EXPECT_EQ(results(), (std::vector<int>{rtsp::client::talk_ready, rtsp::client::talk_failed}));
    keep->stop(false);
    // Stopped (it stops on its own strand: wait until every connection so
    // far has closed): the stream's reader is gone, so a new talk reads it again.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return m_server->events("closed").size() >= m_server->events("connect").size(); }, kTalkWaitMs));
    m_results = std::make_shared<result_list>();
    auto third = make_handler();
    third->start();
    ASSERT_TRUE(wait_results(1));
    const std::size_t sent = m_server->events("interleaved").size();
    ASSERT_TRUE(stream.write_until(first, [&] { return m_server->events("interleaved").size() > sent; }));
    EXPECT_EQ(results_after(1), (std::vector<int>{rtsp::client::talk_ready}));
}

// A session through the client: talk on the running session reads the
// frame buffer; a talk-only session sends what the caller hands in.
class TalkClient : public TalkPeer {
protected:
    rtsp::client::connect_param session_param()
    {
        rtsp::client::connect_param p;
        p.host = "127.0.0.1";
        p.port = m_server->port();
        p.path = "/cam";
        p.user = "admin";
        p.password = "right";
        return p;
    }
    std::vector<QJsonObject> packets_of(int conn)
    {
        std::vector<QJsonObject> out;
        for (const QJsonObject &o : m_server->events("interleaved"))
            if (o["conn"].toInt() == conn)
                out.push_back(o);
        return out;
    }
    boost::shared_ptr<rtsp::client> m_client = boost::make_shared<rtsp::client>();
    void TearDown() override
    {
        m_client->close();
        TalkPeer::TearDown();
    }
};

TEST_F(TalkClient, talk_start_without_a_session_fails_at_once)
{
    m_client->talk_start(result_callback());
    ASSERT_TRUE(wait_results(1));
    EXPECT_EQ(results(), (std::vector<int>{rtsp::client::talk_failed}));
    m_client->talk_start({}); // no callback: nothing to report
}

TEST_F(TalkClient, talk_on_a_running_session_reads_the_channel_stream)
{
    QJsonObject sc{{"replies", talk_replies()}};
    sc["stream"] = QJsonObject{{"file", "/dev/null"}, {"then", "hold"}};
    start_server(sc);
    talk_stream stream(7);
    ASSERT_TRUE(stream.ok);
    auto p = session_param();
    p.channel = 7;
    auto connected = std::make_shared<std::atomic<int>>(0);
    p.state_callback = hl::strand::bind<hl::strand::__global_tag>(
        m_callbacks, nullptr, std::function<void(rtsp::client::connect_state)>([connected](rtsp::client::connect_state s) {
            if (s == rtsp::client::connected)
                ++*connected;
        }));
    m_client->connect(p);
    ASSERT_TRUE(kvtest::waitUntil([&] { return connected->load() == 1; }, kTalkWaitMs)) << m_server->errors().toStdString();
    m_client->talk_start(result_callback());
    ASSERT_TRUE(wait_results(1));
    EXPECT_EQ(results_after(1), (std::vector<int>{rtsp::client::talk_ready}));
    const bytes f = make_talk_frame(160, 160, 1000000, 6);
    ASSERT_TRUE(stream.write_until(f, [&] { return !packets_of(2).empty(); }));
    const bytes b = from_hex(packets_of(2)[0]["hex"].toString().toLatin1().constData());
    EXPECT_EQ(bytes(b.begin() + 16, b.end()), bytes(f.begin() + 40, f.end()));
    EXPECT_TRUE(packets_of(1).empty()); // nothing on the session's own connection

    // talk_stop ends the handler without a report; the session plays on.
    m_client->talk_stop();
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            for (const QJsonObject &o : m_server->events("closed"))
                if (o["conn"].toInt() == 2)
                    return true;
            return false;
        },
        kTalkWaitMs));
    EXPECT_EQ(results().size(), 1u);
    EXPECT_EQ(connected->load(), 1);
}

TEST_F(TalkClient, talk_only_session_sends_caller_audio_and_reports_its_status)
{
    QJsonObject sc{{"replies", talk_replies()}};
    sc["stream"] = QJsonObject{{"file", "/dev/null"}, {"then", "hold"}};
    start_server(sc);
    struct seen {
        std::mutex mutex;
        std::vector<int> status;
        std::vector<std::string> formats;
    };
    auto log = std::make_shared<seen>();
    rtsp::client::connect_param_talk t;
    t.host = "127.0.0.1";
    t.port = m_server->port();
    t.path = "/cam";
    t.user = "admin";
    t.password = "right";
    t.talk_option = 0; // PCMU
    t.channel = 3;
    t.talk_status_callback = [log](int s) {
        std::lock_guard<std::mutex> l(log->mutex);
        log->status.push_back(s);
    };
    t.talk_formats_callback = [log](const std::vector<rtsp::rtsp_client::backchannel_codec> &c) {
        std::lock_guard<std::mutex> l(log->mutex);
        for (const auto &k : c)
            log->formats.push_back(std::to_string(k.payload_type) + " " + k.encoding + "/" +
                                   std::to_string(k.clock_rate));
        log->status.push_back(-1); // marks when the formats came
    };
    const bytes early = make_talk_frame(160, 160, 1000000, 1);
    m_client->connect_talkonly(t);
    m_client->talkonly_send(talk_buffer(early), -1); // before talk runs: waits or is dropped with no handler
    auto status = [&] {
        std::lock_guard<std::mutex> l(log->mutex);
        return log->status;
    };
    ASSERT_TRUE(kvtest::waitUntil([&] { return status().size() >= 2; }, kTalkWaitMs)) << m_server->errors().toStdString();
    EXPECT_EQ(status(), (std::vector<int>{-1, rtsp::client::talk_running}));
    {
        std::lock_guard<std::mutex> l(log->mutex);
        EXPECT_EQ(log->formats, (std::vector<std::string>{"0 PCMU/8000"}));
    }
    // The session itself sets up no video track.
    for (const QJsonObject &r : m_server->events("request")) {
        if (r["conn"].toInt() == 1 && r["method"].toString() == "SETUP") {
            EXPECT_FALSE(r["uri"].toString().endsWith("trackID=0")) << r["uri"].toString().toStdString();
        }
    }

    const bytes f1 = make_talk_frame(160, 160, 2000000, 2);
    const bytes f2 = make_talk_frame(160, 160, 2020000, 3);
    m_client->talkonly_send(talk_buffer(f1), -1);
    m_client->talkonly_send(talk_buffer(f2), 8);
    ASSERT_TRUE(kvtest::waitUntil([&] { return packets_of(2).size() >= 2; }, kTalkWaitMs));
    const auto pk = packets_of(2);
    const bytes b1 = from_hex(pk[pk.size() - 2]["hex"].toString().toLatin1().constData());
    const bytes b2 = from_hex(pk[pk.size() - 1]["hex"].toString().toLatin1().constData());
    EXPECT_EQ(b1[5], 0x80 | 0);
    EXPECT_EQ(b2[5], 0x80 | 8);
    EXPECT_EQ(bytes(b1.begin() + 16, b1.end()), bytes(f1.begin() + 40, f1.end()));
    EXPECT_EQ(bytes(b2.begin() + 16, b2.end()), bytes(f2.begin() + 40, f2.end()));

    // Talk stops first, then the session: it ends as stopped, with no status.
    m_client->talkonly_stop();
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_server->events("closed").size() >= 2; }, kTalkWaitMs));
    EXPECT_EQ(status(), (std::vector<int>{-1, rtsp::client::talk_running}));
}

TEST_F(TalkClient, talk_only_session_refused_reports_status_once)
{
    QJsonObject auth{{"user", "admin"}, {"password", "other"},
                     {"challenges", QJsonArray{"Digest realm=\"cam\", nonce=\"{nonce}\""}}};
    start_server(QJsonObject{{"replies", talk_replies()}, {"auth", auth}});
    auto log = std::make_shared<result_list>();
    rtsp::client::connect_param_talk t;
    t.host = "127.0.0.1";
    t.port = m_server->port();
    t.path = "/cam";
    t.user = "admin";
    t.password = "right";
    t.talk_status_callback = [log](int s) {
        std::lock_guard<std::mutex> l(log->mutex);
        log->list.push_back(s);
    };
    m_client->connect_talkonly(t);
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            std::lock_guard<std::mutex> l(log->mutex);
            return !log->list.empty();
        },
        kTalkWaitMs));
    // No second session follows a talk-only one.
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_client->owner() && m_client->owner()->closed_for_good(); }, kTalkWaitMs));
    ASSERT_TRUE(kvtest::waitUntil([&] { return !m_server->events("connect").empty(); }, kTalkWaitMs));
    EXPECT_EQ(m_server->events("connect").size(), 1u);
    std::lock_guard<std::mutex> l(log->mutex);
    EXPECT_EQ(log->list, (std::vector<int>{rtsp::client::talk_auth_failed}));
}

// The camera's own sound reaches talk_audio_callback while talk runs.
TEST_F(TalkClient, talk_only_session_hands_the_camera_audio_to_its_callback)
{
    const QString sdp = QString(kTalkSdp) +
                        "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:trackID=1\r\na=recvonly\r\n";
    QJsonObject replies = talk_replies(sdp);
    // The session's audio SETUP first, then the back-channel's on the talk connection.
    replies["SETUP"] = QJsonArray{
        make_reply("200 OK", {{"Session", "S1;timeout=60"}, {"Transport", "RTP/AVP/TCP;unicast;interleaved=2-3"}}),
        make_reply("200 OK", {{"Session", "T1;timeout=60"},
                              {"Transport", "RTP/AVP/TCP;unicast;interleaved=4-5;ssrc=0000BEEF"}})};
    bytes stream;
    constexpr int kPackets = 10;
    for (int i = 0; i < kPackets; ++i) {
        bytes payload(160);
        for (std::size_t k = 0; k < payload.size(); ++k)
            payload[k] = static_cast<uint8_t>(k + i);
        append(stream, interleave({2, 0, static_cast<uint16_t>(i), 160u * static_cast<uint32_t>(i), 0x55, true, payload}));
    }
    ASSERT_TRUE(m_dir.isValid());
    QFile file(m_dir.filePath("camera_audio.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char *>(stream.data()), static_cast<qint64>(stream.size()));
    file.close();
    QJsonObject sc{{"replies", replies}};
    sc["stream"] = QJsonObject{{"file", file.fileName()}, {"then", "hold"}};
    start_server(sc);

    auto audio = std::make_shared<result_list>(); // frame kinds
    rtsp::client::connect_param_talk t;
    t.host = "127.0.0.1";
    t.port = m_server->port();
    t.path = "/cam";
    t.talk_audio_callback = [audio](const rtsp::frame_views &v) {
        std::lock_guard<std::mutex> l(audio->mutex);
        audio->list.push_back(v.at(0).data[4]);
    };
    m_client->connect_talkonly(t);
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            std::lock_guard<std::mutex> l(audio->mutex);
            return audio->list.size() >= kPackets - 1; // the last frame may wait for its successor
        },
        kTalkWaitMs))
        << m_server->errors().toStdString();
    std::lock_guard<std::mutex> l(audio->mutex);
    for (int kind : audio->list)
        EXPECT_EQ(kind, 'A');
}

// GStreamer's ONVIF server with a back-channel that writes what it receives.
TEST_F(TalkPeer, caller_fed_pcmu_reaches_gstreamer_back_channel_byte_for_byte)
{
    ASSERT_TRUE(m_dir.isValid());
    const QString out = m_dir.filePath("backchannel.ulaw");
    ASSERT_TRUE(m_server->start("rtsp_gst_backchannel_server.py", {out})) << m_server->errors().toStdString();
    rtsp::client::connect_param p;
    p.host = "127.0.0.1";
    p.port = m_server->port();
    p.path = "/talk";
    m_handler = boost::make_shared<rtsp::rtsp_client::talkback_handler>(0, 0, p, result_callback());
    m_handler->set_caller_fed(true);
    m_handler->set_payload_type(0); // PCMU, what the back-channel offers
    m_handler->start();
    ASSERT_TRUE(wait_results(1));
    ASSERT_EQ(results(), (std::vector<int>{rtsp::client::talk_ready})) << m_server->errors().toStdString();
    // The server's back-channel pipeline may still be starting after PLAY and
    // drop what comes first: frames of one constant byte go out until bytes
    // arrive, then the frames compared.
    QFile file(out);
    uint64_t pts = 1000000;
    bytes warm = make_talk_frame(160, 160);
    std::fill(warm.begin() + 40, warm.end(), 0x7F);
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            std::memcpy(&warm[24], &pts, 8);
            pts += 20000;
            m_handler->send(talk_buffer(warm), -1);
            return file.size() > 0;
        },
        kGstTalkWaitMs))
        << m_server->errors().toStdString();
    bytes expected;
    constexpr int kFrames = 50;
    for (int i = 0; i < kFrames; ++i) {
        const bytes f = make_talk_frame(160, 160, pts, static_cast<uint8_t>(i));
        pts += 20000;
        expected.insert(expected.end(), f.begin() + 40, f.end());
        m_handler->send(talk_buffer(f), -1);
    }
    bytes got;
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            QFile f(out);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            const QByteArray all = f.readAll();
            got.assign(all.begin(), all.end());
            return got.size() >= expected.size() &&
                   std::equal(expected.end() - 160, expected.end(), got.end() - 160);
        },
        kGstTalkWaitMs))
        << "received " << got.size() << " bytes";
    ASSERT_GE(got.size(), expected.size());
    const std::size_t warm_bytes = got.size() - expected.size();
    EXPECT_EQ(bytes(got.begin() + static_cast<long>(warm_bytes), got.end()), expected);
    EXPECT_EQ(warm_bytes % 160, 0u);
    EXPECT_TRUE(std::all_of(got.begin(), got.begin() + static_cast<long>(warm_bytes), [](uint8_t b) { return b == 0x7F; }));
    EXPECT_EQ(results_after(1), (std::vector<int>{rtsp::client::talk_ready}));
}

} // namespace

namespace {

struct talk_close_row {
    const char *name;
    const char *close_after; // '|' between the replies the camera closes after
    bool talks;              // the back-channel runs (else the close after PLAY leaves it none)
    // The scenario key: "close_after" (closes, saying so), "close_silently_after"
    // (closes without a word) or "close_said" (says so and keeps the connection).
    const char *how = "close_after";
};

class TalkConnectionClose : public TalkPeer, public ::testing::WithParamInterface<talk_close_row> {};

// A camera that closes the connection after a reply (RFC 2326 12.10), with
// "Connection: close" or without a word, gets the next request on a new
// connection, with its Digest answers still right; the audio goes on the
// connection of the PLAY. One that closes after PLAY leaves the interleaved
// audio no connection: the talk fails when the connection closes, and the
// back-channel session is torn down on a new connection. One whose PLAY
// reply only says so takes the talk. Without the header the request went
// out on the closed connection and the talk failed at every try; with the
// header alone after PLAY the talk failed at once.
TEST_P(TalkConnectionClose, the_next_request_goes_on_a_new_connection)
{
    QJsonArray kinds;
    for (const QString &k : QString(GetParam().close_after).split('|'))
        kinds.append(k);
    start_server(QJsonObject{{"replies", talk_replies()},
                             {GetParam().how, kinds},
                             {"auth", QJsonObject{{"user", "admin"},
                                                  {"password", "right"},
                                                  {"challenges", QJsonArray{"Digest realm=\"cam\", nonce=\"{nonce}\""}}}}});
    auto h = make_handler();
    h->start();
    ASSERT_TRUE(wait_results(1)) << m_server->lines().join('\n').toStdString();
    int play_conn = 0;
    for (const QJsonObject &r : m_server->events("request")) {
        if (!r["authorization"].toString().isEmpty())
            EXPECT_TRUE(r["auth_ok"].toBool()) << r["method"].toString().toStdString();
        if (r["method"].toString() == "PLAY")
            play_conn = r["conn"].toInt();
    }
    ASSERT_GT(play_conn, 0) << m_server->lines().join('\n').toStdString();
    if (!GetParam().talks) {
        ASSERT_TRUE(kvtest::waitUntil(
            [&] { return !results().empty() && results().back() == rtsp::client::talk_failed; }, kTalkWaitMs))
            << testing::PrintToString(results());
        ASSERT_TRUE(kvtest::waitUntil(
            [&] {
                for (const QJsonObject &r : m_server->events("request"))
                    if (r["method"].toString() == "TEARDOWN" && r["conn"].toInt() > play_conn &&
                        r["session"].toString() == "T1")
                        return true;
                return false;
            },
            kTalkWaitMs))
            << m_server->lines().join('\n').toStdString();
        return;
    }
    if (std::string(GetParam().how) != "close_said")
        EXPECT_GT(play_conn, 1) << "the talk went on after the close";
    EXPECT_EQ(results(), (std::vector<int>{rtsp::client::talk_ready}));
    h->send(talk_buffer(make_talk_frame(160, 160, 1000000, 1)), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !m_server->events("interleaved").empty(); }, kTalkWaitMs))
        << m_server->lines().join('\n').toStdString();
    EXPECT_EQ(m_server->events("interleaved").front()["conn"].toInt(), play_conn);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TalkConnectionClose,
    ::testing::Values(talk_close_row{"after_its_digest_challenge", "401", true},
                      talk_close_row{"after_describe", "DESCRIBE", true},
                      talk_close_row{"after_every_reply_before_the_talk", "OPTIONS|DESCRIBE|SETUP|401", true},
                      talk_close_row{"after_play", "PLAY", false},
                      talk_close_row{"silently_after_describe", "DESCRIBE", true, "close_silently_after"},
                      talk_close_row{"silently_after_every_reply_before_the_talk", "OPTIONS|DESCRIBE|SETUP|401", true,
                                     "close_silently_after"},
                      talk_close_row{"said_by_the_play_reply", "PLAY", true, "close_said"}),
    [](const ::testing::TestParamInfo<talk_close_row> &i) { return std::string(i.param.name); });

} // namespace
