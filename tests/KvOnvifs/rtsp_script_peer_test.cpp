// Sessions against a scripted RTSP server (rtsp_script_server.py) for exact
// replies and faults; the script checks every Authorization value by its own
// computation.
#include "rtsp_script_fixture.h"
#include "KvTestSupport.h"

#include "kv_buffer.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>
#include <chrono>

using namespace rtsptest;

namespace {

struct auth_row {
    const char *name;
    const char *challenges; // '|' between WWW-Authenticate values
    bool stale_once;
    const char *stale_on = nullptr; // a method whose every answer is called stale once
    int stale_in_a_row = 1;         // ... and the answers to the new nonces after it, this many in all
};

class ScriptAuth : public ScriptPeer, public ::testing::WithParamInterface<auth_row> {};

TEST_P(ScriptAuth, answers_as_the_server_computes)
{
    QJsonArray challenges;
    for (const QString &c : QString(GetParam().challenges).split('|'))
        challenges.append(c);
    QJsonObject scenario{{"replies", standard_replies()},
                         {"auth", QJsonObject{{"user", "admin"},
                                              {"password", "right"},
                                              {"challenges", challenges},
                                              {"stale_once", GetParam().stale_once}}},
                         // Each Digest uri must be the Request-URI of its own request.
                         {"check_uri", true}};
    if (GetParam().stale_on)
        scenario["stale_on"] = QJsonObject{
            {"methods", QJsonArray{GetParam().stale_on}}, {"every", 1}, {"in_a_row", GetParam().stale_in_a_row}};
    start(scenario, small_stream(4));
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= 3; }, kScriptWaitMs)) << m_server.errors().toStdString();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !m_c.state_list().empty(); }, kScriptWaitMs));
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
    const auto requests = events("request");
    ASSERT_GE(requests.size(), 5u);
    EXPECT_TRUE(requests.front()["authorization"].toString().isEmpty()) << "credentials only when asked";
    int answered = 0;
    for (const QJsonObject &r : requests) {
        if (r["authorization"].toString().isEmpty())
            continue;
        ++answered;
        EXPECT_TRUE(r["auth_ok"].toBool()) << r["method"].toString().toStdString() << " "
                                           << r["authorization"].toString().toStdString();
    }
    EXPECT_GE(answered, 4);
    if (GetParam().stale_once) {
        bool saw_stale = false;
        for (const QJsonObject &r : requests)
            saw_stale = saw_stale || r["stale"].toBool();
        EXPECT_TRUE(saw_stale);
    }
    EXPECT_TRUE(events("uri_mismatch").empty()) << m_server.lines().join('\n').toStdString();
    if (GetParam().stale_on) {
        EXPECT_EQ(int(events("stale").size()), GetParam().stale_in_a_row);
        EXPECT_EQ(m_client->owner()->sessions_started(), 1) << "a stale nonce is no failed login";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptAuth,
    ::testing::Values(
        auth_row{"basic", "Basic realm=\"cam\"", false},
        auth_row{"both_offered", "Basic realm=\"cam\"|Digest realm=\"cam\", nonce=\"{nonce}\"", false},
        auth_row{"digest_qop_opaque", "Digest realm=\"cam\", nonce=\"{nonce}\", qop=\"auth\", opaque=\"op1\"", false},
        auth_row{"userhash", "Digest realm=\"cam\", nonce=\"{nonce}\", qop=\"auth\", userhash=true", false},
        auth_row{"sha256", "Digest realm=\"cam\", nonce=\"{nonce}\", algorithm=MD5|"
                           "Digest realm=\"cam\", nonce=\"{nonce}\", algorithm=SHA-256, qop=\"auth\"",
                 false},
        auth_row{"md5_sess", "Digest realm=\"cam\", nonce=\"{nonce}\", algorithm=MD5-sess, qop=\"auth\"", false},
        auth_row{"stale_nonce", "Digest realm=\"cam\", nonce=\"{nonce}\", qop=\"auth\"", true},
        auth_row{"stale_on_setup", "Digest realm=\"cam\", nonce=\"{nonce}\", qop=\"auth\"", false, "SETUP"},
        auth_row{"stale_on_play", "Digest realm=\"cam\", nonce=\"{nonce}\"", false, "PLAY"},
        // Three and more in a row: the third ended the session as unauthorized for good.
        auth_row{"three_stale_in_a_row_on_setup", "Digest realm=\"cam\", nonce=\"{nonce}\", qop=\"auth\"", false,
                 "SETUP", 3},
        auth_row{"six_stale_in_a_row_on_describe", "Digest realm=\"cam\", nonce=\"{nonce}\"", false, "DESCRIBE",
                 6}),
    [](const ::testing::TestParamInfo<auth_row> &i) { return std::string(i.param.name); });

// A camera at an IPv6 address is asked by URLs that name it in brackets, the
// Digest answers computed over those same URLs, and it plays.
TEST_F(ScriptPeer, an_ipv6_camera_is_asked_by_bracketed_urls_and_plays)
{
    QJsonObject replies = standard_replies();
    // No Content-Base: every URL of the session is the client's own.
    replies["DESCRIBE"] = make_reply("200 OK", {{"Content-Type", "application/sdp"}}, kSdp);
    start(QJsonObject{{"replies", replies},
                      {"listen_host", "::1"},
                      {"auth", QJsonObject{{"user", "admin"},
                                           {"password", "right"},
                                           {"challenges", QJsonArray{"Digest realm=\"cam\", nonce=\"{nonce}\""}}}},
                      {"check_uri", true}},
          small_stream(4));
    m_client = boost::make_shared<rtsp::client>();
    m_param = make_param(m_cp, m_server.port(), "/cam", "admin", "right");
    m_param.host = "::1";
    m_client->connect(m_param);
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= 3; }, kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    const QString base = QString::fromStdString("rtsp://[::1]:" + m_server.port() + "/cam");
    const auto requests = events("request");
    ASSERT_GE(requests.size(), 4u);
    for (const QJsonObject &r : requests)
        EXPECT_TRUE(r["uri"].toString().startsWith(base)) << r["method"].toString().toStdString() << " "
                                                          << r["uri"].toString().toStdString();
    EXPECT_EQ(request_uris("DESCRIBE").front(), base);
    EXPECT_TRUE(events("uri_mismatch").empty()) << m_server.lines().join('\n').toStdString();
}

TEST_F(ScriptPeer, wrong_password_reports_auth_failed_once_and_never_retries)
{
    QJsonObject scenario{{"replies", standard_replies()},
                         {"auth", QJsonObject{{"user", "admin"},
                                              {"password", "right"},
                                              {"challenges", QJsonArray{"Digest realm=\"cam\", nonce=\"{nonce}\""}}}}};
    start(scenario);
    connect("admin", "wrong");
    ASSERT_TRUE(wait_state(rtsp::client::auth_failed));
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_client->owner() && m_client->owner()->closed_for_good(); }, kScriptWaitMs));
    EXPECT_EQ(m_c.state_list(), std::vector<int>{rtsp::client::auth_failed});
    EXPECT_EQ(m_client->owner()->sessions_started(), 1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("OPTIONS") >= 2; }, kScriptWaitMs));
    EXPECT_EQ(events("connect").size(), 1u);
    EXPECT_EQ(count_requests("OPTIONS"), 2);
    EXPECT_EQ(count_requests("DESCRIBE"), 0);
}

TEST_F(ScriptPeer, describe_551_twice_ends_with_request_refused_and_retries)
{
    QJsonObject replies = standard_replies();
    replies["DESCRIBE"] = make_reply("551 Option not supported");
    start(QJsonObject{{"replies", replies}});
    connect();
    ASSERT_TRUE(wait_state(rtsp::client::disconnected));
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("DESCRIBE", 1) >= 2; }, kScriptWaitMs));
    EXPECT_EQ(count_requests("DESCRIBE", 1), 2);
    EXPECT_EQ(count_requests("SETUP", 1), 0);
    // Error 6 is retried, 5 s later, by a new session on a new connection.
    ASSERT_TRUE(kvtest::waitUntil([&] { return events("connect").size() >= 2; }, kScriptWaitMs));
    EXPECT_FALSE(m_client->owner()->closed_for_good());
}

// DESCRIBE replies a session cannot use: each ends the session before any
// SETUP as "disconnected" and is tried again on a new connection; a large
// description that still fits the receive buffer plays.
struct describe_row {
    const char *name;
    QJsonObject reply;
    bool plays;
};

// A description padded with attribute lines the client ignores, to size bytes.
QString padded_sdp(int size)
{
    QString sdp = kSdp;
    const QString line = "a=x-pad:" + QString(90, 'p') + "\r\n";
    while (sdp.size() + line.size() <= size)
        sdp += line;
    return sdp;
}

QJsonObject describe_reply(const QString &sdp)
{
    return make_reply("200 OK", {{"Content-Type", "application/sdp"}}, sdp);
}

class ScriptDescribe : public ScriptPeer, public ::testing::WithParamInterface<describe_row> {};

TEST_P(ScriptDescribe, an_unusable_description_ends_the_session_before_setup)
{
    QJsonObject replies = standard_replies();
    replies["DESCRIBE"] = GetParam().reply;
    start(QJsonObject{{"replies", replies}}, small_stream(3));
    connect();
    if (GetParam().plays) {
        ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= 2; }, kScriptWaitMs))
            << m_server.errors().toStdString();
        EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
        return;
    }
    ASSERT_TRUE(wait_state(rtsp::client::disconnected)) << m_server.errors().toStdString();
    EXPECT_EQ(m_c.state_list(), std::vector<int>{rtsp::client::disconnected});
    EXPECT_EQ(count_requests("DESCRIBE", 1), 1);
    EXPECT_EQ(count_requests("SETUP"), 0);
    EXPECT_EQ(m_c.frame_count(), 0u);
    ASSERT_TRUE(kvtest::waitUntil([&] { return events("connect").size() >= 2; }, kScriptWaitMs));
    EXPECT_FALSE(m_client->owner()->closed_for_good());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptDescribe,
    ::testing::Values(
        // The receive buffer before PLAY is 204800 bytes and does not grow.
        describe_row{"larger_than_the_receive_buffer", describe_reply(padded_sdp(210000)), false},
        describe_row{"large_but_fitting", describe_reply(padded_sdp(150000)), true},
        describe_row{"mpeg4_video_only",
                     describe_reply("v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=cam\r\nt=0 0\r\n"
                                    "m=video 0 RTP/AVP 96\r\na=rtpmap:96 MP4V-ES/90000\r\na=control:trackID=0\r\n"),
                     false},
        describe_row{"no_media_section", describe_reply("v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=cam\r\nt=0 0\r\n"), false},
        describe_row{"not_a_description", describe_reply("<html>not found</html>\r\n"), false},
        describe_row{"not_an_rtsp_reply", QJsonObject{{"raw", "HTTP/1.0 200 OK\r\nCSeq: {cseq}\r\n\r\n"}}, false},
        describe_row{"status_without_reason_text", QJsonObject{{"raw", "RTSP/1.0 200\r\nCSeq: {cseq}\r\n\r\n"}}, false},
        // The blank after the code, with nothing behind it, is a whole status line.
        describe_row{"status_with_an_empty_reason_text", make_reply("200 ", {{"Content-Type", "application/sdp"}}, kSdp),
                     true},
        describe_row{"another_cseq", QJsonObject{{"status", "200 OK"}, {"cseq", "77"}}, false}),
    [](const ::testing::TestParamInfo<describe_row> &i) { return std::string(i.param.name); });

TEST_F(ScriptPeer, close_inside_frame_callback_returns_and_no_later_frame_arrives)
{
    start(QJsonObject{{"replies", standard_replies()}}, small_stream(30));
    auto client = boost::make_shared<rtsp::client>();
    rtsp::client::connect_param p = make_param(m_cp, m_server.port(), "/cam");
    std::atomic<int> calls{0};
    std::atomic<bool> returned{false};
    rtsp::client *raw = client.get();
    auto c = m_cp;
    p.frame_callback = [&, raw, c](const rtsp::frame_views &v) {
        ++calls;
        {
            std::lock_guard<std::mutex> l(c->mutex);
            c->frames.push_back(copy_frame(v));
        }
        raw->close(); // from the session's own strand: must neither block nor deadlock
        returned = true;
    };
    client->connect(p);
    ASSERT_TRUE(kvtest::waitUntil([&] { return returned.load(); }, kScriptWaitMs));
    ASSERT_TRUE(kvtest::waitUntil([&] { return !events("closed").empty(); }, kScriptWaitMs)) << "the connection ends";
    ASSERT_TRUE(kvtest::waitUntil([&] { return client->owner()->closed_for_good(); }, kScriptWaitMs));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(m_c.frame_count(), 1u);
}

struct fault_row {
    const char *name;
    const char *method; // the reply replaced
    QJsonObject replacement;
    const char *never_sent; // a request that must not follow
};

class ScriptFault : public ScriptPeer, public ::testing::WithParamInterface<fault_row> {};

TEST_P(ScriptFault, ends_the_session_as_disconnected)
{
    QJsonObject replies = standard_replies();
    replies[GetParam().method] = GetParam().replacement;
    start(QJsonObject{{"replies", replies}});
    connect();
    ASSERT_TRUE(wait_state(rtsp::client::disconnected));
    EXPECT_EQ(m_c.state_list().front(), rtsp::client::disconnected);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !events("closed").empty(); }, kScriptWaitMs));
    EXPECT_EQ(count_requests(GetParam().never_sent, 1), 0);
    EXPECT_EQ(m_c.frame_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptFault,
    ::testing::Values(
        fault_row{"sdp_without_usable_video", "DESCRIBE",
                  make_reply("200 OK", {{"Content-Type", "application/sdp"}},
                        "v=0\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 MP4V-ES/90000\r\na=control:t0\r\n"),
                  "SETUP"},
        fault_row{"reply_to_another_cseq", "OPTIONS", QJsonObject{{"status", "200 OK"}, {"cseq", "77"}}, "DESCRIBE"},
        fault_row{"not_rtsp", "OPTIONS", QJsonObject{{"raw", "HTTP/1.0 200 OK\r\nCSeq: {cseq}\r\n\r\n"}}, "DESCRIBE"},
        fault_row{"setup_without_session", "SETUP", make_reply("200 OK", {{"Transport", "RTP/AVP/TCP;interleaved=0-1"}}),
                  "PLAY"},
        fault_row{"malformed_head", "OPTIONS", QJsonObject{{"raw", "RTSP/1.0 200 OK\r\nCSeq {cseq}\r\n\r\n"}},
                  "DESCRIBE"}),
    [](const ::testing::TestParamInfo<fault_row> &i) { return std::string(i.param.name); });

struct line_end_row {
    const char *name;
    const char *line_end;
};

class ScriptLineEnds : public ScriptPeer, public ::testing::WithParamInterface<line_end_row> {};

// A server whose reply lines end in LF or CR alone (RFC 2326 section 4: a
// receiver takes them as line ends too) is played, its keep-alive replies
// between the packets are read, and the session is never begun again.
TEST_P(ScriptLineEnds, plays_and_keeps_the_session)
{
    QJsonObject replies = standard_replies();
    replies["SETUP"] = make_reply("200 OK", {{"Session", "S1;timeout=2"}, {"Transport", "RTP/AVP/TCP;unicast;interleaved=0-1"}});
    start(QJsonObject{{"replies", replies}, {"line_end", GetParam().line_end}}, small_stream(4));
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= 3; }, kScriptWaitMs)) << m_server.errors().toStdString();
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("GET_PARAMETER") >= 2; }, kScriptWaitMs));
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
    EXPECT_EQ(events("connect").size(), 1u);
    EXPECT_EQ(count_requests("DESCRIBE"), 1);
    EXPECT_EQ(m_c.frame_list()[0].payload, (bytes{0, 0, 0, 1, 0x65, 0x88, 0x80}));
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptLineEnds,
                         ::testing::Values(line_end_row{"lf", "\n"}, line_end_row{"cr", "\r"}),
                         [](const ::testing::TestParamInfo<line_end_row> &i) { return std::string(i.param.name); });

// A camera that sends one key picture and then nothing (its first picture,
// a still scene at a low rate, a pause): the picture is handed over when the
// wait for a packet that would tell whether it goes on ends, not held until
// the camera sends again or the silence watch ends the session.
TEST_F(ScriptPeer, a_key_picture_with_nothing_after_it_is_handed_over)
{
    start(QJsonObject{{"replies", standard_replies()}}, small_stream(1));
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= 1; }, kScriptWaitMs));
    EXPECT_EQ(events("connect").size(), 1u) << "handed over by the first session";
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
    const frame f = m_c.frame_list()[0];
    EXPECT_EQ(f.head[4], 'I');
    EXPECT_EQ(f.payload, (bytes{0, 0, 0, 1, 0x65, 0x88, 0x80}));
}

// The standard description with its video named `encoding` ("H264", "H265").
QString sdp_of(const char *encoding)
{
    QString sdp = kSdp;
    sdp.replace("H264/90000", QString(encoding) + "/90000");
    return sdp;
}

// Appends picture i of H.265, one whole NAL unit (of a key picture or not)
// in one packet stamped i * stamp_step, marked or not; returns the picture
// as the frame carries it.
bytes append_h265_picture(bytes &stream, int i, bool key, uint32_t stamp_step, bool marked)
{
    const bytes nal = {static_cast<uint8_t>(key ? 0x26 : 0x02), 0x01, static_cast<uint8_t>(0x80 | i), 0x55,
                       static_cast<uint8_t>(i + 1)};
    append(stream, interleave({0, 96, static_cast<uint16_t>(i), stamp_step * static_cast<uint32_t>(i), 0x1234, marked,
                               nal}));
    bytes annexb = {0, 0, 0, 1};
    append(annexb, nal);
    return annexb;
}

// The frames are the pictures, in order, each a key frame where its index is
// a multiple of key_every.
void expect_pictures(const std::vector<frame> &frames, const std::vector<bytes> &pictures, std::size_t key_every)
{
    ASSERT_EQ(frames.size(), pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_EQ(frames[i].payload, pictures[i]) << i;
        EXPECT_EQ(frames[i].type(), i % key_every == 0 ? 'I' : 'P') << i;
    }
}

struct unmarked_row {
    const char *name;
    const char *encoding;
};

class ScriptUnmarked : public ScriptPeer, public ::testing::WithParamInterface<unmarked_row> {};

// A camera that never sets the RTP marker bit on video (RFC 6184 5.1 makes
// it a hint): every picture plays, each whole, ended by the next picture's
// timestamp, and the last one by the end of the wait for a packet after it.
TEST_P(ScriptUnmarked, every_picture_plays)
{
    constexpr int kPictures = 30;
    const bool h265 = std::string(GetParam().encoding) == "H265";
    std::vector<bytes> pictures;
    bytes stream;
    if (h265) {
        for (int i = 0; i < kPictures; ++i)
            pictures.push_back(append_h265_picture(stream, i, i % 10 == 0, 3000, false));
    } else {
        const fu_stream sent = make_fu_stream(kPictures, 10, 3, 0, {}, 40, false);
        for (const bytes &p : sent.packets)
            append(stream, p);
        for (const fu_stream::picture &p : sent.pictures)
            pictures.push_back(p.annexb);
    }
    start(QJsonObject{{"replies", standard_replies(sdp_of(GetParam().encoding))}}, stream);
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= static_cast<std::size_t>(kPictures); },
                                  kScriptWaitMs))
        << m_c.frame_count() << " frames";
    ASSERT_NO_FATAL_FAILURE(expect_pictures(m_c.frame_list(), pictures, 10));
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptUnmarked,
                         ::testing::Values(unmarked_row{"h264", "H264"}, unmarked_row{"h265", "H265"}),
                         [](const ::testing::TestParamInfo<unmarked_row> &i) { return std::string(i.param.name); });

struct key_only_row {
    const char *name;
    const char *encoding;
    bool pairs_share; // pictures 2k and 2k + 1 on one RTP timestamp
    bool described;   // the description names the frame rate (25, as the timestamps show)
};

class ScriptKeyOnly : public ScriptPeer, public ::testing::WithParamInterface<key_only_row> {};

// The time from the server's start of sending picture index to the client's
// hand-over of frame, in milliseconds (both read the steady clock).
double picture_delay_ms(const std::vector<QJsonObject> &sent, std::size_t index, const frame &f)
{
    for (const QJsonObject &o : sent)
        if (o["index"].toInt() == static_cast<int>(index))
            return (static_cast<double>(f.arrived_us) - o["at"].toDouble() * 1e6) / 1000.0;
    return -1;
}

// A camera that sends key pictures alone, stamped 25 a second, each in
// fragments marked on its last one, and pauses after each picture for longer
// than the longest wait for the packet after a picture (250 ms). Every
// picture plays, each whole, also where two share a timestamp; none but the
// first is handed over by the wait's bound: the first waits for the next
// packet, which shows that the marker ends pictures, and each after it comes
// at its marker. The first one's wait is bounded by half the frame gap the
// description names (20 ms), or by the longest wait where nothing names it
// yet; the time it took is printed. Counted, not timed, so a slow machine
// cannot fail it.
TEST_P(ScriptKeyOnly, every_picture_comes_at_its_marker)
{
    constexpr int kPictures = 20;
    constexpr int kPauseMs = 300;
    const key_only_row &row = GetParam();
    const fu_stream sent = make_key_stream(std::string(row.encoding) == "H265", kPictures, 3, row.pairs_share);
    bytes stream;
    for (const bytes &p : sent.packets)
        append(stream, p);
    QString sdp = sdp_of(row.encoding);
    if (row.described)
        sdp += "a=framerate:25\r\n";
    // Each picture goes out at once: the time printed is the client's, not
    // that of a server holding its first picture back until its PLAY reply
    // is acknowledged (Nagle's algorithm against a delayed acknowledgement).
    start(QJsonObject{{"replies", standard_replies(sdp)}, {"nodelay", true}}, stream, "hold", {}, 0,
          QJsonObject{{"picture_pause_ms", kPauseMs}});
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() > 0; }, kScriptWaitMs));
    const auto &figures = m_client->owner()->figures();
    // Its figures are counted before a frame is handed over.
    const uint64_t first_by_wait = figures.frames_by_wait.load();
    EXPECT_LE(first_by_wait, 1u);
    EXPECT_EQ(figures.wait_bound_us.load(), row.described ? 20000u : 250000u) << "the first picture's wait";
    const double first_ms = picture_delay_ms(events("picture"), 0, m_c.frame_list()[0]);
    std::printf("first picture of the key-only stream: handed over %.1f ms after the server began sending it\n",
                first_ms);
    RecordProperty("first_picture_ms", QString::number(first_ms, 'f', 1).toStdString());
    ASSERT_TRUE(kvtest::waitUntil([&] { return !events("pictures_end").empty(); }, kScriptWaitMs + kPictures * kPauseMs));
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= static_cast<std::size_t>(kPictures); },
                                  kScriptWaitMs))
        << m_c.frame_count() << " frames";
    const auto frames = m_c.frame_list();
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(kPictures));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].payload, sent.pictures[i].annexb) << i;
        EXPECT_EQ(frames[i].type(), 'I') << i;
    }
    EXPECT_EQ(figures.frames_by_wait.load(), first_by_wait) << "pictures after the first waited for the bound";
    EXPECT_EQ(figures.frames_dropped.load() + figures.packets_late.load(), 0u);
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptKeyOnly,
                         ::testing::Values(key_only_row{"h264", "H264", false, false},
                                           key_only_row{"h265", "H265", false, false},
                                           key_only_row{"h264_described", "H264", false, true},
                                           key_only_row{"h265_described", "H265", false, true},
                                           key_only_row{"h264_pairs_on_one_timestamp", "H264", true, true},
                                           key_only_row{"h265_pairs_on_one_timestamp", "H265", true, true}),
                         [](const ::testing::TestParamInfo<key_only_row> &i) { return std::string(i.param.name); });

// A pause of the camera long enough to tell a picture handed over during it
// from one held until the camera sends again, on a slowed machine too, and
// shorter than the ten seconds of silence that end a session (scaled as a
// deadline, a sanitized run's pause ended the session and the stream began
// anew).
double camera_pause_s() { return std::min(kvtest::deadlineMs(3000), 7000) / 1000.0; }

struct some_marked_row {
    const char *name;
    const char *encoding;
};

class ScriptSomeMarked : public ScriptPeer, public ::testing::WithParamInterface<some_marked_row> {};

// A camera that sets the marker bit on most of its pictures' last packets but
// not on all, and pauses (a still scene, an encoder that is set up anew)
// right after an unmarked one. A picture left unmarked before the next one
// ends at the next one's timestamp; the one before the pause is handed over
// while the camera is silent, when the wait for a packet after it ends, not
// when the camera sends again; the last one, before a silence that does not
// end, is handed over all the same. Every picture plays, each whole.
TEST_P(ScriptSomeMarked, the_unmarked_picture_before_a_pause_is_not_held)
{
    constexpr int kPictures = 10;
    const std::vector<int> unmarked = {2, 4, 9};
    constexpr int kBeforePause = 4;
    const bool h265 = std::string(GetParam().encoding) == "H265";
    std::vector<bytes> pictures;
    bytes stream;
    int pause_after = 0;
    const auto is_unmarked = [&](int i) { return std::find(unmarked.begin(), unmarked.end(), i) != unmarked.end(); };
    if (h265) {
        for (int i = 0; i < kPictures; ++i) {
            pictures.push_back(append_h265_picture(stream, i, i % 5 == 0, 3600, !is_unmarked(i)));
            if (i == kBeforePause)
                pause_after = static_cast<int>(stream.size());
        }
    } else {
        const fu_stream sent = make_fu_stream(kPictures, 5, 3);
        for (std::size_t k = 0; k < sent.packets.size(); ++k) {
            bytes p = sent.packets[k];
            const bool last = k + 1 == sent.packets.size() || sent.picture_of[k + 1] != sent.picture_of[k];
            if (last && is_unmarked(sent.picture_of[k]))
                p[5] &= 0x7F; // the RTP marker bit
            append(stream, p);
            if (last && sent.picture_of[k] == kBeforePause)
                pause_after = static_cast<int>(stream.size());
        }
        for (const fu_stream::picture &p : sent.pictures)
            pictures.push_back(p.annexb);
    }
    const double pause_s = camera_pause_s();
    start(QJsonObject{{"replies", standard_replies(sdp_of(GetParam().encoding))}}, stream, "hold",
          QJsonArray{QJsonObject{{"after", pause_after}, {"pause", pause_s}}});
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= static_cast<std::size_t>(kPictures); },
                                  kScriptWaitMs + static_cast<int>(pause_s * 1000)))
        << m_c.frame_count() << " frames";
    const auto frames = m_c.frame_list();
    ASSERT_NO_FATAL_FAILURE(expect_pictures(frames, pictures, 5));
    const auto &figures = m_client->owner()->figures();
    EXPECT_EQ(figures.frames_by_wait.load(), 2u) << "the pictures before the pause and before the silence";
    EXPECT_EQ(figures.frames_dropped.load() + figures.packets_late.load(), 0u);
    const auto resumed = events("resume");
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_LT(static_cast<double>(frames[kBeforePause].arrived_us), resumed[0]["at"].toDouble() * 1e6)
        << "the picture before the pause was held until the camera sent again";
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptSomeMarked,
                         ::testing::Values(some_marked_row{"h264_fragments", "H264"},
                                           some_marked_row{"h265_whole", "H265"}),
                         [](const ::testing::TestParamInfo<some_marked_row> &i) { return std::string(i.param.name); });

// Appends picture i of two H.264 slices, each in one packet marked as a
// camera that marks every slice sends it (every_slice false: a camera that
// marks its pictures' ends), stamped 25 pictures a second; returns the
// picture as the frame carries it.
bytes append_two_slice_picture(bytes &stream, uint16_t &seq, int i, bool key, bool every_slice = true)
{
    bytes annexb;
    for (int slice = 0; slice < 2; ++slice) {
        bytes nal = {static_cast<uint8_t>(key ? 0x65 : 0x41)};
        for (int b = 0; b < 12; ++b)
            nal.push_back(static_cast<uint8_t>((i * 29 + slice * 11 + b) | 1));
        // first_mb_in_slice 0, then 1; the picture's index below 64 beside it
        nal[1] = static_cast<uint8_t>(slice == 0 ? 0x80 | (i & 0x3F) : 0x40 | (i & 0x3F));
        append(stream, interleave({0, 96, seq++, 3600u * static_cast<uint32_t>(i), 0x1234, every_slice || slice == 1,
                                   nal}));
        append(annexb, bytes{0, 0, 0, 1});
        append(annexb, nal);
    }
    return annexb;
}

// Packets that came too late so far, 0 before the client's first session.
uint64_t late_so_far(const rtsp::client &c)
{
    const auto owner = c.owner();
    return owner ? owner->figures().packets_late.load() : 0;
}

// Makes the file prefix + k when the client hands video frame k over, for a
// server that waits for it before it sends on.
void touch_at_each_picture(rtsp::client::connect_param &param, const QString &prefix)
{
    const auto record = param.frame_callback;
    const std::string at = prefix.toStdString();
    auto count = std::make_shared<int>(0);
    param.frame_callback = [record, at, count](const rtsp::frame_views &v) {
        record(v);
        if (v[0].data[4] == 'A')
            return;
        if (std::FILE *f = std::fopen((at + std::to_string((*count)++)).c_str(), "w"))
            std::fclose(f);
    };
}

// A camera that sets the marker bit on every slice of its pictures of two
// slices, stamped 25 a second. Only the packet after a marked slice end
// tells whether the picture goes on, so each picture waits for it; the wait
// lasts half the frame gap its timestamps show (20 ms), so that a camera
// sending 25 pictures a second has each one handed over before it sends the
// next, not a picture late for the whole session (the longest wait, 250 ms,
// outlasted the gap). The server sends each picture once the client has
// handed the one before over: every picture is handed over by the wait's
// bound, in an order a busy machine can delay but not change, and the bound
// the session armed is its own figure. The delays are printed.
TEST_F(ScriptPeer, a_camera_that_marks_every_slice_is_not_a_picture_late)
{
    constexpr int kPictures = 12;
    bytes stream;
    std::vector<bytes> pictures;
    uint16_t seq = 0;
    for (int i = 0; i < kPictures; ++i)
        pictures.push_back(append_two_slice_picture(stream, seq, i, i % 6 == 0));
    start(QJsonObject{{"replies", standard_replies()}, {"nodelay", true}}, stream, "hold", {}, 0,
          QJsonObject{{"picture_wait_for", m_dir.filePath("handed_")},
                      {"picture_wait_s", kvtest::deadlineMs(5000) / 1000.0},
                      {"picture_end", "timestamp"}});
    m_client = boost::make_shared<rtsp::client>();
    m_param = make_param(m_cp, m_server.port(), "/cam", "admin", "right");
    touch_at_each_picture(m_param, m_dir.filePath("handed_"));
    m_client->connect(m_param);
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= static_cast<std::size_t>(kPictures); },
                                  kScriptWaitMs))
        << m_c.frame_count() << " frames";
    const auto frames = m_c.frame_list();
    ASSERT_NO_FATAL_FAILURE(expect_pictures(frames, pictures, 6));
    const auto &figures = m_client->owner()->figures();
    EXPECT_EQ(figures.frames_dropped.load() + figures.packets_late.load(), 0u);
    EXPECT_EQ(figures.wait_bound_us.load(), 20000u) << "half the gap of the timestamps";
    EXPECT_EQ(figures.frames_by_wait.load(), static_cast<uint64_t>(kPictures));
    const auto sent = events("picture");
    std::vector<double> delays;
    for (std::size_t i = 2; i < frames.size(); ++i) // the first two wait before the gap is known
        delays.push_back(picture_delay_ms(sent, i, frames[i]));
    std::sort(delays.begin(), delays.end());
    std::printf("a camera marking every slice: pictures handed over a median %.1f ms after the server began "
                "sending each\n",
                delays[delays.size() / 2]);
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
}

// The same camera, and a link that stalls between the two slices of one
// picture until the client has handed its first slice over by the wait's
// bound: the second slice comes late and the bound doubles (40 ms, the
// frame gap itself, each picture held until the next one began). Ten
// seconds of pictures after it (250, the stream sent at once) with no late
// slice bring it back to half the gap: the last picture, before the
// camera's silence, waits 20 ms again. Left doubled, every picture of the
// rest of the session came a frame late. The stall lasts as long as the
// client takes, so a slow machine cannot change what is judged.
TEST_F(ScriptPeer, a_doubled_wait_comes_back_to_half_the_gap_after_a_stall)
{
    constexpr int kStalled = 5;
    constexpr int kPictures = kStalled + 1 + 250 + 1; // the last one is handed over by the wait
    bytes stream;
    std::vector<bytes> pictures;
    uint16_t seq = 0;
    int stall_at = 0;
    for (int i = 0; i < kPictures; ++i) {
        const std::size_t before = stream.size();
        pictures.push_back(append_two_slice_picture(stream, seq, i, i == 0 || i == kStalled + 1));
        if (i == kStalled) // after its first slice: the two packets are of one size
            stall_at = static_cast<int>(before + (stream.size() - before) / 2);
    }
    // the first slice of the stalled picture alone, as its frame carries it
    const bytes cut(pictures[kStalled].begin(),
                    pictures[kStalled].begin() + static_cast<long>(pictures[kStalled].size() / 2));
    const QString handed = m_dir.filePath("handed_");
    start(QJsonObject{{"replies", standard_replies()}, {"nodelay", true}}, stream, "hold",
          QJsonArray{QJsonObject{{"after", stall_at},
                                 {"wait_for", handed + QString::number(kStalled)},
                                 {"timeout", kvtest::deadlineMs(5000) / 1000.0}}});
    m_client = boost::make_shared<rtsp::client>();
    m_param = make_param(m_cp, m_server.port(), "/cam", "admin", "right");
    touch_at_each_picture(m_param, handed);
    m_client->connect(m_param);
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= static_cast<std::size_t>(kPictures); },
                                  kScriptWaitMs))
        << m_c.frame_count() << " frames";
    const auto waited = events("waited");
    ASSERT_EQ(waited.size(), 1u);
    EXPECT_TRUE(waited[0]["found"].toBool());
    const auto frames = m_c.frame_list();
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(kPictures));
    for (int i = 0; i < kPictures; ++i)
        EXPECT_EQ(frames[static_cast<std::size_t>(i)].payload, i == kStalled ? cut : pictures[static_cast<std::size_t>(i)])
            << i;
    const auto &figures = m_client->owner()->figures();
    EXPECT_EQ(figures.packets_late.load(), 1u) << "the stalled picture's second slice";
    EXPECT_EQ(figures.frames_dropped.load(), 0u);
    EXPECT_EQ(figures.frames_by_wait.load(), 2u) << "the stalled picture and the last one";
    EXPECT_EQ(figures.wait_bound_us.load(), 20000u) << "half the gap again";
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
}

// A camera that marks only its pictures' ends, with pictures of two slices
// stamped 25 a second, and a link that stalls 100 ms between the two slices
// of one picture (a segment sent again after TCP's retransmission timeout,
// the jitter of a WAN, 4G or Wi-Fi link): longer than two frame gaps,
// shorter than the wait for the packet after an unmarked slice end. The
// picture stays one whole frame, and so do the ones after it. Half a frame
// gap (20 ms) handed its first slice over as the picture and dropped the
// second as late. A server whose pause outlasts the wait (a machine too
// busy to keep it) judges nothing.
TEST_F(ScriptPeer, a_picture_marked_at_its_end_stays_whole_across_a_stall_between_its_slices)
{
    constexpr int kPictures = 6;
    constexpr int kStalled = 3;
    constexpr double kStallS = 0.100;
    bytes stream;
    std::vector<bytes> pictures;
    uint16_t seq = 0;
    int stall_at = 0;
    for (int i = 0; i < kPictures; ++i) {
        bytes picture;
        pictures.push_back(append_two_slice_picture(picture, seq, i, i == 0, false));
        if (i == kStalled)
            stall_at = static_cast<int>(stream.size() + picture.size() / 2);
        append(stream, picture);
    }
    start(QJsonObject{{"replies", standard_replies()}, {"nodelay", true}}, stream, "hold",
          QJsonArray{QJsonObject{{"after", stall_at}, {"pause", kStallS}}});
    connect();
    // A slice too late ends it early: the pictures after the one cut wait for a key picture.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return m_c.frame_count() >= static_cast<std::size_t>(kPictures) || late_so_far(*m_client) > 0; },
        kScriptWaitMs))
        << m_c.frame_count() << " frames";
    const auto &figures = m_client->owner()->figures();
    const auto paused = events("pause");
    const auto resumed = events("resume");
    ASSERT_EQ(paused.size(), 1u);
    ASSERT_EQ(resumed.size(), 1u);
    const double stall_us = (resumed[0]["at"].toDouble() - paused[0]["at"].toDouble()) * 1e6;
    std::printf("the stall lasted %.1f ms, the wait %.1f ms\n", stall_us / 1000,
                static_cast<double>(figures.wait_bound_us.load()) / 1000);
    if (stall_us >= static_cast<double>(figures.wait_bound_us.load()))
        GTEST_SKIP() << "the server paused " << stall_us / 1000 << " ms: too busy a machine to judge";
    const auto frames = m_c.frame_list();
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(kPictures));
    for (int i = 0; i < kPictures; ++i)
        EXPECT_EQ(frames[static_cast<std::size_t>(i)].payload, pictures[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(figures.frames_dropped.load() + figures.packets_late.load(), 0u);
    EXPECT_EQ(figures.wait_bound_us.load(), 300000u) << "the wait after the unmarked end of the first slice";
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
}

// A camera whose stream loses a packet (picture 3 of one packet) and pauses
// right after three more pictures, a key picture first: those wait in the
// reorder window for the missing packet to come out of its turn, but not
// for the eight packets more that would fill the window, which the pause
// does not bring. They are handed over while the camera is silent, when the
// bound on that wait ends it; the pictures after the pause follow.
TEST_F(ScriptPeer, pictures_after_a_lost_packet_are_not_held_by_a_pause)
{
    constexpr int kPictures = 10;
    constexpr int kLost = 3;
    constexpr int kBeforePause = 6;
    bytes stream;
    std::vector<bytes> pictures; // those sent
    int pause_after = 0;
    for (int i = 0; i < kPictures; ++i) {
        const bytes nal = {static_cast<uint8_t>(i % 4 == 0 ? 0x65 : 0x41), 0x88, static_cast<uint8_t>(i)};
        if (i != kLost) {
            append(stream, interleave({0, 96, static_cast<uint16_t>(i), 3600u * static_cast<uint32_t>(i), 0x1234,
                                       true, nal}));
            bytes annexb = {0, 0, 0, 1};
            append(annexb, nal);
            pictures.push_back(annexb);
        }
        if (i == kBeforePause)
            pause_after = static_cast<int>(stream.size());
    }
    const double pause_s = camera_pause_s();
    start(QJsonObject{{"replies", standard_replies()}}, stream, "hold",
          QJsonArray{QJsonObject{{"after", pause_after}, {"pause", pause_s}}});
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= pictures.size(); },
                                  kScriptWaitMs + static_cast<int>(pause_s * 1000)))
        << m_c.frame_count() << " frames";
    const auto frames = m_c.frame_list();
    ASSERT_EQ(frames.size(), pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(frames[i].payload, pictures[i]) << i;
    const auto &figures = m_client->owner()->figures();
    EXPECT_EQ(figures.packets_lost.load(), 1u);
    EXPECT_EQ(figures.order_waits_ended.load(), 1u);
    EXPECT_EQ(figures.frames_dropped.load() + figures.packets_late.load(), 0u);
    const auto resumed = events("resume");
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_LT(static_cast<double>(frames[kBeforePause - 1].arrived_us), resumed[0]["at"].toDouble() * 1e6)
        << "the pictures after the lost packet were held until the camera sent again";
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
}

TEST_F(ScriptPeer, truncated_interleaved_frame_delivers_the_whole_ones_then_disconnects)
{
    bytes stream = small_stream(5);
    append(stream, {0x24, 0x00, 0x00, 0x40, 0x80, 0xE0}); // a packet cut off after 2 of 64 bytes
    start(QJsonObject{{"replies", standard_replies()}}, stream, "close");
    connect();
    ASSERT_TRUE(wait_state(rtsp::client::disconnected));
    EXPECT_EQ(m_c.state_list(), (std::vector<int>{rtsp::client::connected, rtsp::client::disconnected}));
    const auto frames = m_c.frame_list();
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[0].type(), 'I');
    EXPECT_EQ(frames[4].payload, (bytes{0, 0, 0, 1, 0x41, 0x9a, 4}));
}

TEST_F(ScriptPeer, second_connect_replaces_the_first_session_silently)
{
    start(QJsonObject{{"replies", standard_replies()}}, small_stream(4));
    connect();
    ASSERT_TRUE(wait_state(rtsp::client::connected));
    m_client->connect(m_param);
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.state_list().size() >= 2; }, kScriptWaitMs));
    ASSERT_TRUE(kvtest::waitUntil([&] { return !events("closed").empty(); }, kScriptWaitMs)) << "the first one ends";
    EXPECT_EQ(events("closed").front()["conn"].toInt(), 1);
    // The peer logs each connection on its own thread: wait for the second line.
    EXPECT_TRUE(kvtest::waitUntil([&] { return events("connect").size() >= 2; }, kScriptWaitMs));
    EXPECT_EQ(events("connect").size(), 2u);
    // The stopped session reports nothing: no disconnected between the two.
    EXPECT_EQ(m_c.state_list(), (std::vector<int>{rtsp::client::connected, rtsp::client::connected}));
}

TEST_F(ScriptPeer, idle_client_close_and_talk_without_session)
{
    auto client = boost::make_shared<rtsp::client>();
    client->close();
    EXPECT_FALSE(client->owner());
    hl::strand::global_strand s;
    std::atomic<int> result{-1};
    client->talk_start(hl::strand::bind<hl::strand::__global_tag>(
        s, nullptr, std::function<void(rtsp::client::talkback_result_type)>([&](rtsp::client::talkback_result_type r) {
            result = r;
        })));
    ASSERT_TRUE(kvtest::waitUntil([&] { return result.load() != -1; }, kScriptWaitMs));
    EXPECT_EQ(result.load(), rtsp::client::talk_failed);
}

TEST_F(ScriptPeer, a_frame_beyond_two_mebibytes_ends_the_session)
{
    bytes stream;
    append(stream, interleave({0, 96, 0, 0, 0x1234, false, {0x7C, 0x85, 1}}));
    for (uint16_t i = 1; i < 40; ++i) // fragments without an end: 40 x 60000 bytes
        append(stream, interleave({0, 96, i, 0, 0x1234, false, [] {
                                       bytes b(60000, 0x11);
                                       b[0] = 0x7C;
                                       b[1] = 0x05;
                                       return b;
                                   }()}));
    start(QJsonObject{{"replies", standard_replies()}}, stream);
    connect();
    ASSERT_TRUE(wait_state(rtsp::client::disconnected));
    EXPECT_EQ(m_c.state_list(), (std::vector<int>{rtsp::client::connected, rtsp::client::disconnected}));
    EXPECT_EQ(m_c.frame_count(), 0u);
}

// A key frame of 1.5 MB grows the receive buffer past 1 MiB; it arrives whole,
// and the small frames after it, read once the buffer has shrunk back, arrive
// unchanged in the same session.
TEST_F(ScriptPeer, a_large_key_frame_grows_the_buffer_and_the_frames_after_it_are_intact)
{
    constexpr int kFragments = 25;
    constexpr std::size_t kFragment = 60000;
    bytes stream;
    bytes key{0, 0, 0, 1, 0x65};
    for (int i = 0; i < kFragments; ++i) {
        bytes b(kFragment + 2);
        b[0] = 0x7C;
        b[1] = static_cast<uint8_t>((i == 0 ? 0x80 : i == kFragments - 1 ? 0x40 : 0x00) | 0x05);
        for (std::size_t k = 2; k < b.size(); ++k)
            b[k] = static_cast<uint8_t>((k * 7 + static_cast<std::size_t>(i)) & 0xFF);
        key.insert(key.end(), b.begin() + 2, b.end());
        append(stream, interleave({0, 96, static_cast<uint16_t>(i), 0, 0x1234, i == kFragments - 1, b}));
    }
    constexpr int kSmall = 10;
    for (int i = 1; i <= kSmall + 1; ++i)
        append(stream, interleave({0, 96, static_cast<uint16_t>(kFragments - 1 + i), 3000u * static_cast<uint32_t>(i),
                                   0x1234, true, bytes{0x41, 0x9a, static_cast<uint8_t>(i), 0x5a}}));
    start(QJsonObject{{"replies", standard_replies()}}, stream);
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= 1 + kSmall; }, kScriptWaitMs))
        << m_server.errors().toStdString();
    const std::vector<frame> got = m_c.frame_list();
    EXPECT_EQ(got[0].type(), 'I');
    EXPECT_EQ(got[0].payload.size(), key.size());
    EXPECT_TRUE(got[0].payload == key) << "the large frame arrives byte for byte";
    for (int i = 1; i <= kSmall; ++i) {
        const bytes expected{0, 0, 0, 1, 0x41, 0x9a, static_cast<uint8_t>(i), 0x5a};
        EXPECT_EQ(got[static_cast<std::size_t>(i)].payload, expected) << i;
    }
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
}

TEST_F(ScriptPeer, a_camera_that_stays_silent_ends_the_session_by_timeout)
{
    QJsonObject replies = standard_replies();
    replies["OPTIONS"] = QJsonObject{{"silent", true}};
    start(QJsonObject{{"replies", replies}});
    connect();
    // Ten one-second ticks without a byte received.
    ASSERT_TRUE(kvtest::waitUntil([&] { return !m_c.state_list().empty(); }, 20000));
    EXPECT_EQ(m_c.state_list(), std::vector<int>{rtsp::client::disconnected});
    EXPECT_EQ(count_requests("OPTIONS"), 1);
}

// The silence watch runs for the whole session: a pause of a few seconds in
// the stream is ridden out, ten seconds without a byte end the session also
// after it has played.
TEST_F(ScriptPeer, a_short_stall_is_ridden_out_and_a_long_one_ends_the_session)
{
    // Three pauses of 4 s, after the 3rd, 6th and 9th frame: 12 s of session
    // in all, more than the ten ticks, with no silence of ten.
    const bytes stream = small_stream(12);
    QJsonArray pauses;
    std::size_t at = 0;
    for (int i = 1; i <= 9; ++i) {
        at += 4 + ((stream[at + 2] << 8) | stream[at + 3]);
        if (i % 3 == 0)
            pauses.append(QJsonObject{{"after", static_cast<int>(at)}, {"pause", 4}});
    }
    QJsonObject replies = standard_replies();
    replies["SETUP"] =
        make_reply("200 OK", {{"Session", "S1;timeout=90"}, {"Transport", "RTP/AVP/TCP;unicast;interleaved=0-1"}});
    start(QJsonObject{{"replies", replies}}, stream, "hold", pauses);
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return events("resume").size() >= 3; }, 3 * kScriptWaitMs));
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= 11; }, kScriptWaitMs));
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected}) << "the pauses did not end the session";
    EXPECT_EQ(events("connect").size(), 1u);
    // Then the server holds the connection and says nothing: the keep-alive
    // (every 30 s for time-out 90) comes too late to keep the session.
    ASSERT_TRUE(wait_state(rtsp::client::disconnected));
    EXPECT_EQ(m_c.state_list(), (std::vector<int>{rtsp::client::connected, rtsp::client::disconnected}));
    EXPECT_EQ(count_requests("GET_PARAMETER"), 0);
    // A timeout is retried.
    ASSERT_TRUE(kvtest::waitUntil([&] { return events("connect").size() >= 2; }, kScriptWaitMs));
}

// Receiver reports for a server that watches RTCP, filled from what was
// received and the server's last sender report; the RTSP keep-alive goes on
// beside them: a server that ignores RTCP dropped a session kept by reports
// only at its time-out.
TEST_F(ScriptPeer, rtcp_keepalive_sends_receiver_reports_and_keeps_the_rtsp_keepalive)
{
    QJsonObject replies = standard_replies();
    replies["SETUP"] = make_reply("200 OK", {{"Session", "S1;timeout=4"}, {"Transport", "RTP/AVP/TCP;unicast;interleaved=0-1"}});
    // The server drops a session that sends no request for 4 s, RTCP or not.
    start(QJsonObject{{"replies", replies},
                      {"sender_reports", QJsonObject{{"every", 1}, {"ssrc", 0x1234}}},
                      {"enforce_timeout", 4}},
          small_stream(3));
    m_client = boost::make_shared<rtsp::client>();
    m_param = make_param(m_cp, m_server.port(), "/cam");
    m_param.rtcp_keepalive = 1;
    m_client->connect(m_param);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !events("interleaved").empty(); }, kScriptWaitMs));
    const QJsonObject rr = events("interleaved").front();
    EXPECT_EQ(rr["channel"].toInt(), 1);
    EXPECT_EQ(rr["length"].toInt(), 64); // a 16-character random CNAME
    const QByteArray bytes = QByteArray::fromHex(rr["hex"].toString().toLatin1());
    ASSERT_EQ(bytes.size(), 64);
    EXPECT_EQ(static_cast<uint8_t>(bytes[5]), 201);
    EXPECT_EQ(bytes.mid(12, 4), QByteArray::fromHex("00001234")) << "the source of the packets received";
    EXPECT_EQ(bytes.mid(16, 4), QByteArray(4, '\0')) << "nothing lost";
    EXPECT_EQ(bytes.mid(20, 4), QByteArray::fromHex("00000002")) << "highest sequence 2, no wrap";
    EXPECT_EQ(bytes.mid(24, 4), QByteArray(4, '\0')) << "no jitter claimed";
    const auto srs = events("sr");
    ASSERT_EQ(srs.size(), 3u);
    const uint32_t lsr = static_cast<uint32_t>(srs.back()["lsr"].toDouble());
    const auto be32 = [&](int at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 | static_cast<uint8_t>(bytes[at + 3]);
    };
    EXPECT_EQ(be32(28), lsr) << "LSR of the last sender report";
    // About the 5 s from the report to the receiver report, in 1/65536 s.
    EXPECT_GT(be32(32), 65536u * 3);
    EXPECT_LT(be32(32), 65536u * 60);
    // The time-out of 4 s gets its RTSP keep-alive every 2 s all the same.
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("GET_PARAMETER") >= 2; }, kScriptWaitMs));
    EXPECT_TRUE(events("expired").empty());
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
}

// ---- loss and reordering ------------------------------------------------------

struct loss_row {
    const char *name;
    const char *loss; // the server's loss switches, as JSON
    bool all_delivered;
};

class ScriptLoss : public ScriptPeer, public ::testing::WithParamInterface<loss_row> {};

// 120 s of stream at 25 pictures a second, a key frame every second, three
// fragments a picture. Every picture delivered is one that was sent, byte for
// byte; a P picture only follows the one before it (playback resumes at the
// next key frame after a loss).
TEST_P(ScriptLoss, delivers_a_subset_of_the_sent_pictures_each_whole)
{
    const int frames = 3000;
    const fu_stream sent = make_fu_stream(frames, 25, 3);
    bytes stream;
    for (const bytes &p : sent.packets)
        append(stream, p);
    std::map<bytes, int> index_of;
    for (std::size_t i = 0; i < sent.pictures.size(); ++i)
        index_of[sent.pictures[i].annexb] = static_cast<int>(i);
    const QJsonObject loss = QJsonDocument::fromJson(GetParam().loss).object();
    start(QJsonObject{{"replies", standard_replies()}, {"loss", loss}}, stream);
    connect();
    // The server logs each loss before it sends the stream, so the count is
    // final once the first picture arrived.
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() > 0; }, kScriptWaitMs)) << m_server.errors().toStdString();
    const int lost_packets = static_cast<int>(events("dropped").size());
    const auto &figures = m_client->owner()->figures();
    // Without a loss every picture comes. With losses the last packets may
    // wait in the reorder window behind a gap, so the wait ends once the
    // pictures reach the last second and every loss but one is counted; a
    // loaded machine may still be handing pictures on when the last second
    // begins.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            if (GetParam().all_delivered)
                return static_cast<int>(m_c.frame_count()) >= frames;
            const auto f = m_c.frame_list();
            return !f.empty() && index_of.count(f.back().payload) && index_of[f.back().payload] >= frames - 25 &&
                   static_cast<int>(figures.packets_lost.load()) >= lost_packets - 1;
        },
        kScriptWaitMs * 2))
        << m_c.frame_count() << " frames, " << figures.packets_lost.load() << " of " << lost_packets
        << " losses counted";
    const auto delivered = m_c.frame_list();
    int previous = -1;
    for (const frame &f : delivered) {
        auto it = index_of.find(f.payload);
        ASSERT_NE(it, index_of.end()) << "a damaged picture of " << f.payload.size() << " bytes after " << previous;
        const int i = it->second;
        ASSERT_GT(i, previous) << "in order, each once";
        if (!sent.pictures[static_cast<std::size_t>(i)].key) {
            ASSERT_EQ(i, previous + 1) << "a P picture without the one before it";
        }
        EXPECT_EQ(f.type(), sent.pictures[static_cast<std::size_t>(i)].key ? 'I' : 'P');
        previous = i;
    }
    // A loss among the last packets still waits in the reorder window, uncounted.
    EXPECT_LE(static_cast<int>(figures.packets_lost.load()), lost_packets);
    EXPECT_GE(static_cast<int>(figures.packets_lost.load()), lost_packets - 1);
    if (GetParam().all_delivered) {
        EXPECT_EQ(static_cast<int>(delivered.size()), frames);
        EXPECT_EQ(figures.frames_dropped.load(), 0u);
    } else {
        EXPECT_GT(lost_packets, 0);
        EXPECT_GT(figures.frames_dropped.load(), 0u);
        const double per_packet = static_cast<double>(frames - static_cast<int>(delivered.size())) / lost_packets;
        RecordProperty("frames_lost_per_packet_lost", QString::number(per_packet, 'f', 2).toStdString());
        std::printf("%s: %d packets lost, %zu of %d pictures delivered, %.2f pictures lost per packet lost\n",
                    GetParam().name, lost_packets, delivered.size(), frames, per_packet);
    }
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptLoss,
    ::testing::Values(loss_row{"every_50th_packet", R"({"every": 50})", false},
                      loss_row{"every_20th_fragment_end", R"({"fragment_end_every": 20})", false},
                      loss_row{"burst_of_30", R"({"burst_at": 1000, "burst": 30})", false},
                      loss_row{"every_50th_reordered", R"({"reorder_every": 50})", true},
                      loss_row{"one_percent_lost_and_one_percent_reordered", R"({"every": 100, "reorder_every": 97})",
                               false}),
    [](const ::testing::TestParamInfo<loss_row> &i) { return std::string(i.param.name); });

struct retry_row {
    const char *name;
    int32_t session_flags;
    std::vector<int> states; // before the next session's connected
    uint8_t talk_mark = 0;
};

class ScriptRetry : public ScriptPeer, public ::testing::WithParamInterface<retry_row> {};

TEST_P(ScriptRetry, broken_stream_data_ends_the_session_and_a_new_one_follows)
{
    bytes stream = small_stream(2);
    append(stream, {'x', 'x', 'x', 'x'}); // where a unit must start
    start(QJsonObject{{"replies", standard_replies()}}, stream);
    m_client = boost::make_shared<rtsp::client>();
    m_param = make_param(m_cp, m_server.port(), "/cam");
    m_param.session_flags = GetParam().session_flags;
    m_param.talk_mark = GetParam().talk_mark;
    m_client->connect(m_param);
    ASSERT_TRUE(kvtest::waitUntil([&] { return events("connect").size() >= 2; }, kScriptWaitMs));
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.state_list().size() > GetParam().states.size(); }, kScriptWaitMs));
    EXPECT_TRUE(kvtest::waitUntil([&] { return count_requests("SETUP") >= 2; }, kScriptWaitMs))
        << "each session sets up its video track";
    std::vector<int> first = m_c.state_list();
    first.resize(GetParam().states.size());
    EXPECT_EQ(first, GetParam().states);
    EXPECT_EQ(m_c.state_list()[GetParam().states.size()], rtsp::client::connected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptRetry,
    ::testing::Values(retry_row{"reported", 0, {rtsp::client::connected, rtsp::client::disconnected}},
                      // Quick retry: nothing reported, the next session 1 s later.
                      retry_row{"quick_retry", rtsp::kFlagQuickRetry, {rtsp::client::connected}},
                      // The talk mark is carried, not read: an ordinary session.
                      retry_row{"with_the_talk_mark", 0, {rtsp::client::connected, rtsp::client::disconnected}, 1}),
    [](const ::testing::TestParamInfo<retry_row> &i) { return std::string(i.param.name); });

TEST_F(ScriptPeer, hand_off_writes_channel_frame_rate_and_video_flags)
{
    start(QJsonObject{{"replies", standard_replies()}}, small_stream(3));
    m_client = boost::make_shared<rtsp::client>();
    m_param = make_param(m_cp, m_server.port(), "/cam");
    m_param.channel = 0x85;
    m_param.frame_rate = 12;
    m_param.video_flag_a = true;
    m_client->connect(m_param);
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= 2; }, kScriptWaitMs));
    const frame f = m_c.frame_list()[1];
    EXPECT_EQ(std::string(f.head.begin(), f.head.begin() + 4), "KvFm");
    EXPECT_EQ(f.u16(6), 0x05) << "the low 7 bits of the channel, the rest 0";
    EXPECT_EQ(f.head[36], 12);
    EXPECT_EQ(f.head[38] & 0x02, 0x02);
    EXPECT_EQ(f.head[39] & 0x20, 0x20) << "a size not known yet (0 x 0) counts as square";
    EXPECT_EQ(f.u32(8), 1u);
    EXPECT_EQ(f.u32(12), f.payload.size());
}

// One second of a 440 Hz tone at 8 kHz, encoded by ffmpeg with the given
// output options into name in dir; empty when ffmpeg fails.
QByteArray ffmpeg_tone(const QTemporaryDir &dir, QStringList output, const QString &name)
{
    QProcess ff;
    ff.start("ffmpeg", QStringList{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000", "-t",
                                   "1"} + output << dir.filePath(name));
    if (!ff.waitForFinished(kvtest::deadlineMs(60000)) || ff.exitCode() != 0)
        return {};
    QFile src(dir.filePath(name));
    return src.open(QIODevice::ReadOnly) ? src.readAll() : QByteArray();
}

// The replies of a camera that sets up a second, audio, track on channels 2-3.
QJsonObject replies_with_audio(const QString &sdp)
{
    QJsonObject replies = standard_replies(sdp);
    replies["SETUP"] = QJsonArray{
        make_reply("200 OK", {{"Session", "S1;timeout=60"}, {"Transport", "RTP/AVP/TCP;unicast;interleaved=0-1"}}),
        make_reply("200 OK", {{"Session", "S1;timeout=60"}, {"Transport", "RTP/AVP/TCP;unicast;interleaved=2-3"}})};
    return replies;
}

// Waits until at least n audio frames arrived; audio: those, in order.
bool wait_audio_frames(collector &c, int n, std::vector<frame> &audio)
{
    return kvtest::waitUntil(
        [&] {
            audio.clear();
            for (const frame &f : c.frame_list())
                if (f.type() == 'A')
                    audio.push_back(f);
            return static_cast<int>(audio.size()) >= n;
        },
        kScriptWaitMs);
}

TEST_F(ScriptPeer, g726_audio_arrives_unchanged_and_decodes)
{
    QTemporaryDir dir;
    const QByteArray g726 = ffmpeg_tone(dir, {"-c:a", "g726le", "-b:a", "32k", "-f", "g726le"}, "src.g726");
    ASSERT_GT(g726.size(), 3000);
    bytes stream;
    uint16_t seq = 0;
    constexpr int kBlock = 80; // 20 ms at 32 kbit/s
    for (int off = 0; off + kBlock <= g726.size(); off += kBlock, ++seq)
        append(stream, interleave({2, 97, seq, static_cast<uint32_t>(off * 2), 0x55, true,
                                   bytes(g726.begin() + off, g726.begin() + off + kBlock)}));
    append(stream, small_stream(2));
    const QString sdp = QString(kSdp) + "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 G726-32/8000\r\na=control:trackID=1\r\n";
    start(QJsonObject{{"replies", replies_with_audio(sdp)}}, stream);
    connect();
    const int blocks = g726.size() / kBlock;
    std::vector<frame> audio;
    ASSERT_TRUE(wait_audio_frames(m_c, blocks, audio));
    EXPECT_EQ(count_requests("SETUP"), 2);
    bytes got;
    for (std::size_t i = 0; i < audio.size(); ++i) {
        EXPECT_EQ(audio[i].codec(), 6);
        EXPECT_EQ(audio[i].head[37], 32);
        EXPECT_EQ(audio[i].u64(24), i * 20000u) << i; // 160 samples at 8000 Hz
        got.insert(got.end(), audio[i].payload.begin() + 4, audio[i].payload.end());
    }
    EXPECT_EQ(0, std::memcmp(got.data(), g726.constData(), got.size()));
    QFile dump(dir.filePath("dump.g726"));
    ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
    dump.write(reinterpret_cast<const char *>(got.data()), static_cast<qint64>(got.size()));
    dump.close();
    QProcess dec;
    dec.start("ffmpeg", {"-v", "error", "-f", "g726le", "-code_size", "4", "-ar", "8000", "-i", dir.filePath("dump.g726"),
                         "-f", "null", "-"});
    ASSERT_TRUE(dec.waitForFinished(kvtest::deadlineMs(60000)));
    EXPECT_EQ(dec.exitCode(), 0);
    EXPECT_TRUE(dec.readAllStandardError().isEmpty());
}

// ---- descriptions with two video or two audio sections ----------------------

const char kSdpHead[] = "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=cam\r\nt=0 0\r\n";
const char kMainSps[] = "Z0IAKeKQFAe2AtwEBAaQeJEV";
const char kMainPps[] = "aM48gA==";

QByteArray decoded(const char *base64) { return QByteArray::fromBase64(base64); }

struct two_video_row {
    const char *name;
    const char *second; // the section after the main stream's
};

class ScriptTwoVideo : public ScriptPeer, public ::testing::WithParamInterface<two_video_row> {};

// The main stream is listed first: it is set up and played as H.264 with
// its own parameter sets, whatever section follows it.
TEST_P(ScriptTwoVideo, the_first_section_is_set_up_and_played)
{
    const QString sdp = QString(kSdpHead) + "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n" +
                        "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=" + kMainSps + "," + kMainPps + "\r\n" +
                        "a=control:trackID=0\r\n" + GetParam().second;
    start(QJsonObject{{"replies", standard_replies(sdp)}}, small_stream(4));
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= 3; }, kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    const std::vector<QString> setups = request_uris("SETUP");
    ASSERT_EQ(setups.size(), 1u);
    EXPECT_TRUE(setups[0].endsWith("/cam/trackID=0")) << setups[0].toStdString();
    const std::vector<frame> frames = m_c.frame_list();
    for (const frame &f : frames)
        EXPECT_EQ(f.codec(), 2) << "H.264";
    ASSERT_EQ(frames[0].type(), 'I');
    bytes expected{0, 0, 0, 1};
    const QByteArray sps = decoded(kMainSps);
    expected.insert(expected.end(), sps.begin(), sps.end());
    ASSERT_GE(frames[0].payload.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frames[0].payload.begin()))
        << "the key frame carries the first section's parameter sets";
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptTwoVideo,
    ::testing::Values(two_video_row{"then_jpeg", "m=video 0 RTP/AVP 26\r\na=control:trackID=1\r\n"},
                      two_video_row{"then_a_second_h264",
                                    "m=video 0 RTP/AVP 97\r\na=rtpmap:97 H264/90000\r\n"
                                    "a=fmtp:97 packetization-mode=1;sprop-parameter-sets=Z2QAH6zZQFAFuwEQ,aOvjyyLA\r\n"
                                    "a=control:trackID=1\r\n"},
                      two_video_row{"then_metadata",
                                    "m=video 0 RTP/AVP 107\r\na=rtpmap:107 vnd.onvif.metadata/90000\r\n"
                                    "a=control:trackID=1\r\n"}),
    [](const ::testing::TestParamInfo<two_video_row> &i) { return std::string(i.param.name); });

// ffmpeg's reading of G.711 bytes as the codec a frame head names (1 A-law,
// 2 mu-law), as 16-bit samples; empty when it fails.
QByteArray g711_as_pcm(const QTemporaryDir &dir, const QByteArray &g711, int codec)
{
    QFile in(dir.filePath("in.g711"));
    if (!in.open(QIODevice::WriteOnly) || in.write(g711) != g711.size())
        return {};
    in.close();
    QProcess ff;
    ff.start("ffmpeg", {"-v", "error", "-f", codec == 1 ? "alaw" : "mulaw", "-ar", "8000", "-ac", "1", "-i",
                        in.fileName(), "-f", "s16le", "-"});
    if (!ff.waitForFinished(kvtest::deadlineMs(60000)) || ff.exitCode() != 0)
        return {};
    return ff.readAllStandardOutput();
}

// A camera that offers A-law and then mu-law: the A-law section is set up,
// and its frames are labelled A-law, so they decode to the sound sent.
TEST_F(ScriptPeer, pcma_then_pcmu_sets_up_and_decodes_a_law)
{
    QTemporaryDir dir;
    const QByteArray alaw = ffmpeg_tone(dir, {"-c:a", "pcm_alaw", "-f", "alaw"}, "src.alaw");
    ASSERT_EQ(alaw.size(), 8000);
    constexpr int kBlock = 160; // 20 ms
    bytes stream;
    uint16_t seq = 0;
    for (int off = 0; off + kBlock <= alaw.size(); off += kBlock, ++seq)
        append(stream, interleave({2, 8, seq, static_cast<uint32_t>(off), 0x55, true,
                                   bytes(alaw.begin() + off, alaw.begin() + off + kBlock)}));
    append(stream, small_stream(2));
    const QString sdp = QString(kSdp) + "m=audio 0 RTP/AVP 8\r\na=rtpmap:8 PCMA/8000\r\na=control:trackID=1\r\n" +
                        "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:trackID=2\r\n";
    start(QJsonObject{{"replies", replies_with_audio(sdp)}}, stream);
    connect();
    const int blocks = alaw.size() / kBlock;
    std::vector<frame> audio;
    ASSERT_TRUE(wait_audio_frames(m_c, blocks, audio)) << audio.size() << " of " << blocks << " audio frames";
    const std::vector<QString> setups = request_uris("SETUP");
    ASSERT_EQ(setups.size(), 2u);
    EXPECT_TRUE(setups[1].endsWith("/cam/trackID=1")) << setups[1].toStdString();
    QByteArray got;
    for (const frame &f : audio) {
        ASSERT_GT(f.payload.size(), 4u);
        got.append(reinterpret_cast<const char *>(f.payload.data()) + 4, static_cast<int>(f.payload.size() - 4));
    }
    ASSERT_EQ(got, alaw) << "the bytes arrive unchanged";
    const int codec = audio.front().codec();
    EXPECT_EQ(codec, 1) << "A-law";
    const QByteArray heard = g711_as_pcm(dir, got, codec);
    const QByteArray sent = g711_as_pcm(dir, alaw, 1);
    ASSERT_EQ(sent.size(), 16000);
    EXPECT_TRUE(heard == sent) << "decoded as the frames say, the sound is the one sent";
}

// ---- a camera that changes its source ---------------------------------------

// An interleaved RTP unit moved to another source: its SSRC, and its
// numbering and timestamps from bases of their own.
bytes with_source(bytes unit, uint32_t ssrc, uint16_t seq_shift, uint32_t ts_shift)
{
    uint8_t *p = unit.data() + 4;
    const uint16_t seq = static_cast<uint16_t>(((p[2] << 8) | p[3]) + seq_shift);
    const uint32_t ts = ((static_cast<uint32_t>(p[4]) << 24) | (static_cast<uint32_t>(p[5]) << 16) |
                         (static_cast<uint32_t>(p[6]) << 8) | p[7]) + ts_shift;
    p[2] = static_cast<uint8_t>(seq >> 8);
    p[3] = static_cast<uint8_t>(seq);
    for (int i = 0; i < 4; ++i) {
        p[4 + i] = static_cast<uint8_t>(ts >> (24 - 8 * i));
        p[8 + i] = static_cast<uint8_t>(ssrc >> (24 - 8 * i));
    }
    return unit;
}

struct source_change_row {
    const char *name;
    bool audio; // an A-law track beside the picture, its source changing too
    bool video_named = true; // the video SETUP reply names the old source (ssrc=)
    bool audio_named = true; // ... and the audio one
};

// The Transport of a SETUP reply, with the source named or not.
QString transport(const char *channels, const char *ssrc, bool named)
{
    return QString("RTP/AVP/TCP;unicast;interleaved=%1").arg(channels) + (named ? QString(";ssrc=%1").arg(ssrc) : "");
}

class ScriptSourceChange : public ScriptPeer, public ::testing::WithParamInterface<source_change_row> {};

// 30 s of stream at 25 pictures a second, a key frame every second; at 10 s
// the camera's encoder restarts with new sources. The SETUP replies named
// the old ones, or did not. The change costs nothing: every picture and
// every 20 ms of sound arrives (the new source's first packets wait out its
// probation and are taken then), media time goes on from the old source's
// one picture or one sound packet a step, and the session never drops.
TEST_P(ScriptSourceChange, the_picture_and_the_sound_go_on_with_nothing_lost)
{
    constexpr int kFrames = 750;
    constexpr int kChangeAt = 250;
    const fu_stream sent = make_fu_stream(kFrames, 25, 3);
    std::map<bytes, int> index_of;
    for (std::size_t i = 0; i < sent.pictures.size(); ++i)
        index_of[sent.pictures[i].annexb] = static_cast<int>(i);
    bytes stream;
    uint16_t audio_seq = 0;
    int audio_after_change = 0;
    for (std::size_t k = 0; k < sent.packets.size(); ++k) {
        const int picture = sent.picture_of[k];
        const bool changed = picture >= kChangeAt;
        append(stream, changed ? with_source(sent.packets[k], 0x00C0FFEE, 40000, 0x40000000) : sent.packets[k]);
        // Two 20 ms A-law packets per picture, after its last fragment.
        if (GetParam().audio && (k + 1 == sent.packets.size() || sent.picture_of[k + 1] != picture))
            for (int a = 0; a < 2; ++a, ++audio_seq) {
                const bytes unit = interleave({2, 8, audio_seq, 160u * audio_seq, 0x55, true, bytes(160, 0xD5)});
                append(stream, changed ? with_source(unit, 0x00BEEF00, 7000, 0x12345678) : unit);
                audio_after_change += changed;
            }
    }
    QString sdp = kSdp;
    QJsonObject replies = standard_replies();
    QJsonArray setups{make_reply(
        "200 OK", {{"Session", "S1;timeout=60"}, {"Transport", transport("0-1", "00001234", GetParam().video_named)}})};
    if (GetParam().audio) {
        sdp += "m=audio 0 RTP/AVP 8\r\na=rtpmap:8 PCMA/8000\r\na=control:trackID=1\r\n";
        setups.append(make_reply(
            "200 OK", {{"Session", "S1;timeout=60"}, {"Transport", transport("2-3", "00000055", GetParam().audio_named)}}));
        replies = standard_replies(sdp);
    }
    replies["SETUP"] = setups;
    start(QJsonObject{{"replies", replies}}, stream);
    m_client = boost::make_shared<rtsp::client>();
    m_param = make_param(m_cp, m_server.port(), "/cam");
    m_param.with_audio = GetParam().audio;
    m_client->connect(m_param);
    // The last picture, and the sound sent behind it.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            const auto f = m_c.frame_list();
            const auto sounds = std::count_if(f.begin(), f.end(), [](const frame &x) { return x.type() == 'A'; });
            if (sounds < static_cast<long>(audio_seq))
                return false;
            for (auto it = f.rbegin(); it != f.rend(); ++it)
                if (it->type() != 'A')
                    return index_of.count(it->payload) && index_of[it->payload] == kFrames - 1;
            return false;
        },
        kScriptWaitMs))
        << m_c.frame_count() << " frames";
    std::vector<int> pictures;
    std::vector<uint64_t> times;
    int audio_frames = 0;
    std::vector<uint64_t> audio_times;
    for (const frame &f : m_c.frame_list()) {
        if (f.type() == 'A') {
            ++audio_frames;
            EXPECT_EQ(f.codec(), 1);
            audio_times.push_back(f.u64(24));
            continue;
        }
        auto it = index_of.find(f.payload);
        ASSERT_NE(it, index_of.end()) << "a damaged picture after " << (pictures.empty() ? -1 : pictures.back());
        pictures.push_back(it->second);
        times.push_back(f.u64(24));
    }
    const auto first_new = std::find_if(pictures.begin(), pictures.end(), [](int i) { return i >= kChangeAt; });
    ASSERT_NE(first_new, pictures.end());
    EXPECT_EQ(first_new - pictures.begin(), kChangeAt) << "every picture of the first source arrived";
    EXPECT_EQ(*first_new, kChangeAt) << "the new source's first picture arrived";
    for (auto it = first_new + 1; it != pictures.end(); ++it)
        EXPECT_EQ(*it, *(it - 1) + 1) << "every picture of the new source from then on";
    constexpr uint64_t kPictureUs = 40000;
    for (std::size_t i = 1; i < times.size(); ++i) {
        ASSERT_GT(times[i], times[i - 1]) << "media time goes on across the change, picture " << pictures[i];
        // Reckoned from the old source's timestamps, the new source's would
        // jump by their difference of bases: hours.
        ASSERT_LE(times[i] - times[i - 1], uint64_t(pictures[i] - pictures[i - 1]) * kPictureUs + 1)
            << "picture " << pictures[i];
    }
    constexpr uint64_t kSoundPacketUs = 20000;
    for (std::size_t i = 1; i < audio_times.size(); ++i)
        ASSERT_EQ(audio_times[i] - audio_times[i - 1], kSoundPacketUs) << "audio frame " << i;
    if (GetParam().audio) {
        EXPECT_EQ(audio_frames, static_cast<int>(audio_seq));
        EXPECT_GT(audio_after_change, 0);
    }
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
    EXPECT_EQ(events("connect").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptSourceChange,
                         ::testing::Values(source_change_row{"video", false}, source_change_row{"video_and_audio", true},
                                           source_change_row{"video_without_ssrc", false, false},
                                           source_change_row{"audio_setup_without_ssrc", true, true, false},
                                           source_change_row{"neither_setup_with_ssrc", true, false, false}),
                         [](const ::testing::TestParamInfo<source_change_row> &i) { return std::string(i.param.name); });

struct skipped_row {
    const char *name;
    int32_t flags;
    uint8_t payload_type;
    uint32_t ssrc;
};

class ScriptSkippedOnly : public ScriptPeer, public ::testing::WithParamInterface<skipped_row> {};

// After a few pictures the camera sends only packets the stream skips
// (another payload type, or a source that never comes in sequence): that is
// no live stream, and the silence watch ends the session while they still
// come, as it does for a camera that says nothing.
TEST_P(ScriptSkippedOnly, ends_the_session_by_its_silence_watch)
{
    QJsonArray drip;
    for (int i = 0; i < 16; ++i) {
        const bytes unit = interleave({0, GetParam().payload_type, static_cast<uint16_t>(i * 977), 0, GetParam().ssrc,
                                       true, {0x41, 0x9a, 1}});
        drip.append(QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(unit.data()), static_cast<int>(unit.size())).toHex()));
    }
    QJsonObject replies = standard_replies();
    replies["SETUP"] = make_reply(
        "200 OK", {{"Session", "S1;timeout=60"}, {"Transport", "RTP/AVP/TCP;unicast;interleaved=0-1;ssrc=00001234"}});
    // The packets come on far longer than the watch's ten silent seconds.
    const int seconds = kvtest::deadlineMs(60000) / 1000;
    start(QJsonObject{{"replies", replies}}, small_stream(3), "hold", {}, 0,
          QJsonObject{{"drip", QJsonObject{{"hex", drip}, {"every_ms", 100}, {"seconds", seconds}}}});
    m_client = boost::make_shared<rtsp::client>();
    m_param = make_param(m_cp, m_server.port(), "/cam");
    m_param.with_audio = false;
    m_param.session_flags = GetParam().flags;
    m_client->connect(m_param);
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= 2; }, kScriptWaitMs));
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            const auto s = m_c.state_list();
            return std::find(s.begin(), s.end(), rtsp::client::disconnected) != s.end();
        },
        30000))
        << "still connected after " << (events("drip_end").empty() ? "a drip that goes on" : "the drip ended");
    EXPECT_EQ(m_c.state_list(), (std::vector<int>{rtsp::client::connected, rtsp::client::disconnected}));
    const auto ends = events("drip_end");
    for (const QJsonObject &e : ends)
        EXPECT_NE(e["reason"].toString(), "done") << "the packets were still coming when the session ended";
    EXPECT_EQ(m_c.frame_count(), 3u) << "no skipped packet became a picture";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptSkippedOnly,
    ::testing::Values(skipped_row{"another_payload_type", rtsp::kFlagPayloadTypeFilter, 100, 0x1234},
                      skipped_row{"a_source_never_in_sequence", 0, 96, 0x9999}),
    [](const ::testing::TestParamInfo<skipped_row> &i) { return std::string(i.param.name); });

// Without a frame callback the session writes every frame into the frame
// buffer through the writer of its parameters.
TEST_F(ScriptPeer, frames_go_to_the_frame_buffer_writer_without_a_frame_callback)
{
    start(QJsonObject{{"replies", standard_replies()}}, small_stream(4));
    kv_buffer::init(1 << 20, {});
    rapidjson::Document w;
    w.Parse(R"({"type":"avmain","id":{"cam":"script-writer"}})");
    static kv_buffer::sync_write writer; // outlives the session, which may still write after close
    ASSERT_TRUE(writer.start(w));
    boost::asio::io_context io;
    kv_buffer::asyn_read reader(io);
    rapidjson::Document r;
    r.Parse(R"({"type":"avmain","id":{"cam":"script-writer"},"info":{"reader":"check"}})");
    ASSERT_TRUE(reader.start(r, {}));
    m_client = boost::make_shared<rtsp::client>();
    m_param = make_param(m_cp, m_server.port(), "/cam", "admin", "right");
    m_param.frame_callback = nullptr;
    m_param.main_writer = &writer;
    m_client->connect(m_param);
    std::vector<bytes> got;
    for (int i = 0; i < 3; ++i) {
        bool done = false;
        reader.read([&](const kv_buffer::weak_buffer &b) {
            const kv_buffer::shared_view v = kv_buffer::lock(b.part1);
            got.emplace_back(v.data, v.data + v.size);
            done = true;
        });
        ASSERT_TRUE(kvtest::waitUntil(
            [&] {
                io.restart();
                io.poll();
                return done;
            },
            kScriptWaitMs))
            << i;
    }
    m_client->close();
    ASSERT_EQ(got.size(), 3u);
    const char kinds[] = {'I', 'P', 'P'};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_GT(got[i].size(), 40u);
        EXPECT_EQ(std::string(got[i].begin(), got[i].begin() + 4), "KvFm");
        EXPECT_EQ(got[i][4], kinds[i]);
        EXPECT_EQ(got[i][36], 25); // the frame rate of the parameters
        const bytes start_code = {0, 0, 0, 1};
        EXPECT_EQ(bytes(got[i].begin() + 40, got[i].begin() + 44), start_code);
    }
    EXPECT_TRUE(m_c.frame_list().empty());
}

// A camera that marks every slice, with a sound track. The first slice of a
// picture comes with a sound frame right behind it, whose hand-over keeps
// the session busy (a slow frame callback, as on a busy machine) past the
// bound of the wait for the packet after that slice, until the second
// slice lies in the client's socket: the server sends it only once the
// sound frame is being handed over. The wait ends only once what came has
// been read, and the picture is whole: ended by the bound at once, it lost
// its second slice, which then came too late. The order is the server's and
// the frame callback's, and the callback outlasts the bound the session
// armed, whatever the machine's pace.
TEST_F(ScriptPeer, a_wait_does_not_end_before_what_came_meanwhile_is_read)
{
    bytes stream;
    std::vector<bytes> pictures;
    uint16_t seq = 0;
    for (int i = 0; i < 3; ++i)
        pictures.push_back(append_two_slice_picture(stream, seq, i, i == 0));
    bytes last;
    pictures.push_back(append_two_slice_picture(last, seq, 3, false));
    const std::size_t slice_bytes = last.size() / 2;
    append(stream, bytes(last.begin(), last.begin() + static_cast<long>(slice_bytes)));
    append(stream, interleave({2, 0, 0, 0, 0x55, true, bytes(160, 0xD5)}));
    const int sound = static_cast<int>(stream.size());
    append(stream, bytes(last.begin() + static_cast<long>(slice_bytes), last.end()));
    pictures.push_back(append_two_slice_picture(stream, seq, 4, false));
    const QString handing = m_dir.filePath("sound_handed_over");
    const QString sent = m_dir.filePath("second_slice_sent");
    const QJsonArray inject{QJsonObject{{"after", sound}, {"wait_for", handing}},
                            QJsonObject{{"after", static_cast<int>(stream.size())}, {"touch", sent}}};
    const QString sdp = QString(kSdp) + "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:trackID=1\r\n";
    start(QJsonObject{{"replies", replies_with_audio(sdp)}, {"nodelay", true}}, stream, "hold", inject);
    m_client = boost::make_shared<rtsp::client>();
    m_param = make_param(m_cp, m_server.port(), "/cam", "admin", "right");
    const auto record = m_param.frame_callback;
    const std::string handing_path = handing.toStdString();
    const std::string sent_path = sent.toStdString();
    const int busy_ms = kvtest::deadlineMs(kScriptWaitMs);
    const int margin_ms = kvtest::deadlineMs(50);
    rtsp::client *client = m_client.get();
    m_param.frame_callback = [record, handing_path, sent_path, busy_ms, margin_ms, client](const rtsp::frame_views &v) {
        record(v);
        if (v[0].data[4] != 'A')
            return;
        const auto begun = std::chrono::steady_clock::now();
        // The wait for the packet after the first slice is armed by now: it
        // began when the slice came.
        const auto bound = std::chrono::microseconds(client->owner()->figures().wait_bound_us.load());
        if (std::FILE *f = std::fopen(handing_path.c_str(), "w"))
            std::fclose(f);
        const auto until = begun + std::chrono::milliseconds(busy_ms);
        while ((::access(sent_path.c_str(), F_OK) != 0 ||
                std::chrono::steady_clock::now() < begun + bound + std::chrono::milliseconds(margin_ms)) &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    m_client->connect(m_param);
    // A slice too late ends it early: the picture after the one cut waits for a key picture.
    std::vector<frame> video;
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            video.clear();
            for (const frame &f : m_c.frame_list())
                if (f.type() != 'A')
                    video.push_back(f);
            return video.size() >= pictures.size() || late_so_far(*m_client) > 0;
        },
        kScriptWaitMs))
        << video.size() << " pictures";
    const auto &figures = m_client->owner()->figures();
    EXPECT_EQ(figures.packets_late.load() + figures.frames_dropped.load(), 0u);
    ASSERT_EQ(video.size(), pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(video[i].payload, pictures[i]) << i;
    EXPECT_EQ(figures.wait_bound_us.load(), 20000u);
    const auto waited = events("waited");
    ASSERT_EQ(waited.size(), 1u);
    EXPECT_TRUE(waited[0]["found"].toBool()) << "the sound frame was not handed over before the second slice";
}

} // namespace

namespace {

struct close_row {
    const char *name;
    const char *close_after; // '|' between the replies the server closes after
    bool digest;
    bool header = true; // the replies it closes after say "Connection: close"
};

QJsonArray close_kinds(const char *list)
{
    QJsonArray kinds;
    for (const QString &k : QString(list).split('|'))
        kinds.append(k);
    return kinds;
}

QJsonObject digest_auth()
{
    return QJsonObject{{"user", "admin"},
                       {"password", "right"},
                       {"challenges", QJsonArray{"Digest realm=\"cam\", nonce=\"{nonce}\", qop=\"auth\""}}};
}

// A row's server (with Digest where the row asks) and the client connected to it.
class ScriptCloseRow : public ScriptPeer, public ::testing::WithParamInterface<close_row> {
protected:
    void play(QJsonObject scenario)
    {
        if (GetParam().digest)
            scenario["auth"] = digest_auth();
        start(scenario, small_stream(4));
        connect();
    }
};

class ScriptConnectionClose : public ScriptCloseRow {};

// A server may close the connection after any reply (RFC 2326 12.10), with
// "Connection: close" or without a word: the next request goes on a new
// connection, in the same session, with the Digest answers still right, and
// the stream plays on the connection of its PLAY. Without the header the
// request went out on the closed connection, and the session failed before
// PLAY at every try.
TEST_P(ScriptConnectionClose, the_next_request_goes_on_a_new_connection_and_frames_arrive)
{
    play(QJsonObject{{"replies", standard_replies()},
                     {GetParam().header ? "close_after" : "close_silently_after", close_kinds(GetParam().close_after)}});
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= 3; }, kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
    EXPECT_EQ(m_client->owner()->sessions_started(), 1);
    const auto closed = events("closed_after");
    ASSERT_FALSE(closed.empty());
    int play_conn = 0;
    for (const QJsonObject &r : events("request")) {
        if (!r["authorization"].toString().isEmpty())
            EXPECT_TRUE(r["auth_ok"].toBool()) << r["method"].toString().toStdString();
        if (r["method"].toString() == "PLAY") {
            play_conn = r["conn"].toInt();
            EXPECT_EQ(r["session"].toString(), "S1");
        }
    }
    EXPECT_GT(play_conn, 1) << "the session went on after the close";
    EXPECT_EQ(count_requests("OPTIONS"), GetParam().digest ? 2 : 1) << "no new start from OPTIONS";
    for (const QJsonObject &c : closed)
        EXPECT_EQ(c["header"].toBool(), GetParam().header);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptConnectionClose,
    ::testing::Values(close_row{"after_its_digest_challenge", "401", true},
                      close_row{"after_describe", "DESCRIBE", false},
                      close_row{"after_describe_with_digest", "DESCRIBE", true},
                      close_row{"after_every_reply_before_the_media", "OPTIONS|DESCRIBE|SETUP|401", true},
                      close_row{"silently_after_options", "OPTIONS", false, false},
                      close_row{"silently_after_its_digest_challenge", "401", true, false},
                      close_row{"silently_after_setup_with_digest", "SETUP", true, false},
                      close_row{"silently_after_every_reply_before_the_media", "OPTIONS|DESCRIBE|SETUP|401", true,
                                false}),
    [](const ::testing::TestParamInfo<close_row> &i) { return std::string(i.param.name); });

class ScriptCloseAfterPlay : public ScriptCloseRow {};

// The media is interleaved on the connection of the PLAY: a server that
// says it closes it after its PLAY reply, and does, sends none. The session
// is never taken for playing, and the server is told to end its session at
// once, on a new connection, before any new session starts.
TEST_P(ScriptCloseAfterPlay, the_session_is_refused_and_torn_down_on_a_new_connection)
{
    play(QJsonObject{{"replies", standard_replies()}, {"close_after", close_kinds(GetParam().close_after)}});
    ASSERT_TRUE(wait_state(rtsp::client::disconnected)) << m_server.lines().join('\n').toStdString();
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("TEARDOWN") >= 1; }, kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    EXPECT_EQ(m_c.state_list().front(), rtsp::client::disconnected) << "never connected";
    EXPECT_EQ(m_c.frame_count(), 0u);
    int play_conn = 0, teardown_conn = 0, options_after_play = 0;
    for (const QJsonObject &r : events("request")) {
        const QString m = r["method"].toString();
        if (m == "PLAY")
            play_conn = r["conn"].toInt();
        else if (m == "TEARDOWN" && teardown_conn == 0) {
            teardown_conn = r["conn"].toInt();
            EXPECT_EQ(r["session"].toString(), "S1");
            EXPECT_EQ(options_after_play, 0) << "torn down before a new session starts";
            if (!r["authorization"].toString().isEmpty())
                EXPECT_TRUE(r["auth_ok"].toBool());
        } else if (m == "OPTIONS" && play_conn != 0)
            ++options_after_play;
    }
    EXPECT_GT(teardown_conn, play_conn);
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptCloseAfterPlay,
                         ::testing::Values(close_row{"after_play", "PLAY", false},
                                           close_row{"after_every_reply", "*", true}),
                         [](const ::testing::TestParamInfo<close_row> &i) { return std::string(i.param.name); });

class ScriptCloseSaid : public ScriptCloseRow {};

// A server whose PLAY reply says "Connection: close" and that streams on
// all the same is played: the header alone refuses nothing, what counts is
// whether the connection closes or media comes. The session is taken for
// playing once media came, and its keep-alives go on the same connection.
// It was refused at once, and tried again every 5 s for ever.
TEST_P(ScriptCloseSaid, on_a_play_reply_that_streams_on_the_media_plays)
{
    QJsonObject replies = standard_replies();
    replies["SETUP"] =
        make_reply("200 OK", {{"Session", "S1;timeout=2"}, {"Transport", "RTP/AVP/TCP;unicast;interleaved=0-1"}});
    play(QJsonObject{{"replies", replies}, {"close_said", close_kinds(GetParam().close_after)}});
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= 3; }, kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    // A keep-alive (every second for time-out 2) on the connection of the PLAY.
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("GET_PARAMETER") >= 1; }, kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
    EXPECT_EQ(m_client->owner()->sessions_started(), 1);
    int play_conn = 0;
    for (const QJsonObject &r : events("request"))
        if (r["method"].toString() == "PLAY")
            play_conn = r["conn"].toInt();
    ASSERT_GT(play_conn, 0);
    EXPECT_EQ(count_requests("GET_PARAMETER", play_conn), count_requests("GET_PARAMETER"));
    EXPECT_EQ(count_requests("TEARDOWN"), 0);
    EXPECT_FALSE(events("close_said").empty());
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptCloseSaid,
                         ::testing::Values(close_row{"by_the_play_reply", "PLAY", false},
                                           close_row{"by_every_reply_with_digest", "*", true}),
                         [](const ::testing::TestParamInfo<close_row> &i) { return std::string(i.param.name); });

// A PLAY reply that says "Connection: close", and then neither the close nor
// any media: the session is never taken for playing and ends by the silence
// watch (ten seconds without a byte), then is tried again.
TEST_F(ScriptPeer, a_play_reply_that_says_close_and_sends_nothing_ends_by_the_silence_watch)
{
    start(QJsonObject{{"replies", standard_replies()}, {"close_said", QJsonArray{"PLAY"}}});
    const auto began = std::chrono::steady_clock::now();
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !m_c.state_list().empty(); }, 20000))
        << m_server.lines().join('\n').toStdString();
    // Not at the reply: after seconds of silence (ten ticks of one second).
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::seconds(5)) << "refused at the PLAY reply";
    EXPECT_EQ(m_c.state_list(), std::vector<int>{rtsp::client::disconnected}) << "never connected";
    EXPECT_EQ(m_c.frame_count(), 0u);
    EXPECT_EQ(count_requests("PLAY"), 1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return events("connect").size() >= 2; }, kScriptWaitMs));
}

} // namespace
