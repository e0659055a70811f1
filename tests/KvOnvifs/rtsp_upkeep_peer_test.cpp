// Session upkeep against the scripted RTSP server: keep-alive within the
// session time-out, a checked PLAY, TEARDOWN for a session-limited server,
// redirects and busy servers, requests of the server between packets, UTF-8
// header values, track URL forms and granted interleaved channels.
#include "process.h"
#include "KvTestSupport.h"
#include "request_context.h"
#include "rtsp_script_fixture.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace rtsptest;

namespace {

class Upkeep : public ScriptPeer {
protected:
    std::vector<QJsonObject> requests_of(const char *method)
    {
        std::vector<QJsonObject> out;
        for (const QJsonObject &o : events("request"))
            if (o["method"].toString() == method)
                out.push_back(o);
        return out;
    }
    int count_state(int state)
    {
        const auto s = m_c.state_list();
        return static_cast<int>(std::count(s.begin(), s.end(), state));
    }
    QString url(const char *path) { return QString("rtsp://127.0.0.1:%1%2").arg(m_server.port().c_str()).arg(path); }
};

QJsonObject setup_reply(const char *session, const char *interleaved = "0-1")
{
    return make_reply("200 OK", {{"Session", session}, {"Transport", QString("RTP/AVP/TCP;unicast;interleaved=") + interleaved}});
}

constexpr int request_context_answers = rtsp::rtsp_client::request_context::kMaxChallengeAnswers;

int env_int(const char *name, int fallback)
{
    const char *v = std::getenv(name);
    return v ? std::atoi(v) : fallback;
}

// ---- keep-alive -------------------------------------------------------------

struct keepalive_row {
    const char *name;
    const char *public_methods; // nullptr: no Public header
    const char *keepalive;      // the request expected
    bool stale = false;         // Digest, each keep-alive's nonce called stale once
};

class KeepAlive : public Upkeep, public ::testing::WithParamInterface<keepalive_row> {};

// The server drops a session that hears nothing for its time-out; the client
// keeps it with requests at half that period. KV_RTSP_UPKEEP_TIMEOUT and
// KV_RTSP_UPKEEP_COUNT make it a long run (10 and 18: 90 s).
TEST_P(KeepAlive, keeps_the_session_within_its_timeout)
{
    const int timeout = env_int("KV_RTSP_UPKEEP_TIMEOUT", 3);
    const int wanted = env_int("KV_RTSP_UPKEEP_COUNT", 4);
    QJsonObject replies = standard_replies();
    replies["OPTIONS"] = GetParam().public_methods ? make_reply("200 OK", {{"Public", GetParam().public_methods}})
                                                   : make_reply("200 OK");
    replies["SETUP"] = setup_reply(qPrintable(QString("S1;timeout=%1").arg(timeout)));
    QJsonObject scenario{{"replies", replies}, {"enforce_timeout", timeout}};
    if (GetParam().stale) {
        scenario["auth"] = QJsonObject{{"user", "admin"},
                                       {"password", "right"},
                                       {"challenges", QJsonArray{"Digest realm=\"cam\", nonce=\"{nonce}\", qop=\"auth\""}}};
        scenario["stale_on"] = QJsonObject{{"methods", QJsonArray{GetParam().keepalive}}, {"every", 1}};
        scenario["check_uri"] = true;
    }
    start(scenario, small_stream(3));
    connect();
    // One OPTIONS opens the session (three with a challenge and a stale
    // nonce); the keep-alives follow it.
    const int before = GetParam().keepalive == std::string("OPTIONS") ? (GetParam().stale ? 3 : 1) : 0;
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return count_requests(GetParam().keepalive) >= before + wanted || !events("expired").empty(); },
        (wanted + 2) * std::max(1, timeout / 2) * 1000 + kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    EXPECT_TRUE(events("expired").empty()) << "the server dropped the session";
    EXPECT_TRUE(events("closed").empty());
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
    EXPECT_EQ(m_c.frame_count(), 3u);
    const auto sent = requests_of(GetParam().keepalive);
    ASSERT_GE(static_cast<int>(sent.size()), before + wanted);
    for (std::size_t i = before; i < sent.size(); ++i)
        EXPECT_EQ(sent[i]["session"].toString(), "S1") << i;
    EXPECT_EQ(events("connect").size(), 1u);
    if (GetParam().stale) {
        // Every stale nonce was answered at once, on the same session.
        EXPECT_GE(static_cast<int>(events("stale").size()), wanted / 2);
        for (const QJsonObject &r : sent) {
            if (!r["authorization"].toString().isEmpty()) {
                EXPECT_TRUE(r["auth_ok"].toBool());
            }
        }
        EXPECT_TRUE(events("uri_mismatch").empty());
        EXPECT_EQ(m_client->owner()->sessions_started(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeepAlive,
    ::testing::Values(keepalive_row{"get_parameter", "OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN, GET_PARAMETER",
                                    "GET_PARAMETER"},
                      keepalive_row{"set_parameter", "DESCRIBE, SETUP, PLAY, SET_PARAMETER, GET_PARAMETER", "SET_PARAMETER"},
                      keepalive_row{"get_parameter_stale_nonce", "OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN, GET_PARAMETER",
                                    "GET_PARAMETER", true},
                      // Neither parameter method: OPTIONS naming the session keeps it. Without
                      // keep-alives such a server dropped the session at every time-out, and the
                      // seconds until the next session were lost from the video.
                      keepalive_row{"no_parameter_methods", "OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN", "OPTIONS"},
                      keepalive_row{"no_parameter_methods_stale_nonce", "OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN",
                                    "OPTIONS", true},
                      // Method names in any letter case: read as sent, such a camera
                      // was refused and asked again every 5 s without a picture.
                      keepalive_row{"lower_case_public", "options, describe, setup, play, teardown, set_parameter",
                                    "SET_PARAMETER"},
                      // No Public header: the session is tried and kept with OPTIONS;
                      // refusing it left such a camera unplayable.
                      keepalive_row{"no_public_header", nullptr, "OPTIONS"}),
    [](const ::testing::TestParamInfo<keepalive_row> &i) { return std::string(i.param.name); });

struct public_row {
    const char *name;
    const char *public_methods; // nullptr: no Public header
};

class OptionsRefused : public Upkeep, public ::testing::WithParamInterface<public_row> {};

// A Public list that lacks DESCRIBE, SETUP or PLAY in any letter case is a
// refusal: no DESCRIBE, and the next session asks again after 5 s.
TEST_P(OptionsRefused, a_reply_without_the_play_methods_ends_the_session_as_refused)
{
    QJsonObject replies = standard_replies();
    replies["OPTIONS"] = GetParam().public_methods ? make_reply("200 OK", {{"Public", GetParam().public_methods}})
                                                   : make_reply("200 OK");
    start(QJsonObject{{"replies", replies}}, small_stream(3));
    connect();
    ASSERT_TRUE(wait_state(rtsp::client::disconnected)) << m_server.lines().join('\n').toStdString();
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_client->owner()->retry_delay_s() != 0; }, kScriptWaitMs));
    EXPECT_EQ(m_client->owner()->retry_delay_s(), rtsp::rtsp_client::client_impl::kRetryDelayS);
    EXPECT_EQ(count_requests("DESCRIBE"), 0);
    EXPECT_EQ(m_c.frame_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, OptionsRefused,
                         ::testing::Values(public_row{"play_missing", "OPTIONS, DESCRIBE, SETUP, GET_PARAMETER"},
                                           public_row{"lower_case_setup_missing",
                                                      "options, describe, play, teardown, set_parameter"}),
                         [](const ::testing::TestParamInfo<public_row> &i) { return std::string(i.param.name); });

// ---- PLAY ----------------------------------------------------------------------

struct play_row {
    const char *name;
    const char *status;
};

class PlayRefused : public Upkeep, public ::testing::WithParamInterface<play_row> {};

TEST_P(PlayRefused, is_a_failure_and_the_session_is_torn_down)
{
    QJsonObject replies = standard_replies();
    replies["PLAY"] = make_reply(GetParam().status);
    start(QJsonObject{{"replies", replies}}, small_stream(3));
    connect();
    ASSERT_TRUE(wait_state(rtsp::client::disconnected));
    EXPECT_EQ(m_c.state_list(), std::vector<int>{rtsp::client::disconnected}) << "never connected";
    EXPECT_EQ(m_c.frame_count(), 0u);
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("TEARDOWN", 1) == 1; }, kScriptWaitMs));
    EXPECT_EQ(requests_of("TEARDOWN").front()["session"].toString(), "S1");
    EXPECT_FALSE(m_client->owner()->closed_for_good()) << "retried like any refusal";
}

INSTANTIATE_TEST_SUITE_P(Table, PlayRefused,
                         ::testing::Values(play_row{"session_not_found_454", "454 Session Not Found"},
                                           play_row{"server_error_500", "500 Internal Server Error"}),
                         [](const ::testing::TestParamInfo<play_row> &i) { return std::string(i.param.name); });

// A camera that starts its media before it answers PLAY: the packets ahead
// of the reply are stream data, kept for the parser, and the session plays
// on its first connection.
struct early_row {
    const char *name;
    int early; // whole packets of the stream ahead of the PLAY reply; -1: all of them
};

class EarlyMedia : public Upkeep, public ::testing::WithParamInterface<early_row> {};

TEST_P(EarlyMedia, packets_before_the_play_reply_are_played)
{
    constexpr int kFrames = 6;
    const bytes stream = small_stream(kFrames);
    const int packet = static_cast<int>(stream.size()) / kFrames; // every packet is the same size
    const int early = GetParam().early < 0 ? static_cast<int>(stream.size()) : GetParam().early * packet;
    start(QJsonObject{{"replies", standard_replies()}}, stream, "hold", {}, early);
    connect();
    // Each picture is handed on once the next packet is there: all but the last.
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= kFrames - 1u; }, kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    ASSERT_EQ(events("early_media").size(), 1u);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !m_c.state_list().empty(); }, kScriptWaitMs));
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
    EXPECT_EQ(events("connect").size(), 1u);
    EXPECT_EQ(count_requests("PLAY"), 1);
    const auto frames = m_c.frame_list();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].payload.back(), 0x80) << "the key frame, sent first, is the first picture";
}

INSTANTIATE_TEST_SUITE_P(Table, EarlyMedia,
                         ::testing::Values(early_row{"one_packet", 1}, early_row{"three_packets", 3},
                                           early_row{"the_whole_stream", -1}),
                         [](const ::testing::TestParamInfo<early_row> &i) { return std::string(i.param.name); });

// A camera that sends 330 KB of its main stream before it answers PLAY (a
// few tenths of a second at 4 to 8 Mbit/s): more than the receive buffer
// starts with. The session plays on its first connection, every picture
// whole.
TEST_F(Upkeep, media_larger_than_the_buffer_before_the_play_reply_is_played)
{
    constexpr int kFrames = 8;
    constexpr std::size_t kPicture = 55000; // one packet each, 8 x 55 KB
    bytes stream;
    std::vector<bytes> pictures;
    for (int i = 0; i < kFrames; ++i) {
        bytes nal(kPicture);
        nal[0] = i == 0 ? 0x65 : 0x41;
        for (std::size_t k = 1; k < nal.size(); ++k)
            nal[k] = static_cast<uint8_t>((k * 13 + static_cast<std::size_t>(i)) & 0xFF);
        pictures.push_back(nal);
        append(stream, interleave({0, 96, static_cast<uint16_t>(i), 3000u * static_cast<uint32_t>(i), 0x1234, true, nal}));
    }
    // Six whole packets, 330 KB: a camera answers between packets.
    const int early = static_cast<int>(stream.size()) / kFrames * 6;
    ASSERT_GT(static_cast<std::size_t>(early), rtsp::rtsp_client::process::kInitialBuffer);
    start(QJsonObject{{"replies", standard_replies()}}, stream, "hold", {}, early);
    connect();
    // Each picture is handed on once the next packet is there: all but the last.
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= kFrames - 1u; }, kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !m_c.state_list().empty(); }, kScriptWaitMs));
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
    EXPECT_EQ(events("connect").size(), 1u);
    EXPECT_EQ(count_requests("PLAY"), 1);
    const auto frames = m_c.frame_list();
    for (int i = 0; i + 1 < kFrames; ++i) {
        bytes expected{0, 0, 0, 1};
        append(expected, pictures[static_cast<std::size_t>(i)]);
        EXPECT_TRUE(frames[static_cast<std::size_t>(i)].payload == expected) << "picture " << i;
    }
}

// Interleaved data may come at any time (RFC 2326 10.12), also in front of
// the reply to any request before PLAY: a camera's RTCP report, or the BYE
// of the session the client has just torn down (RFC 3550 6.6). It is passed
// over, and the reply behind it read, at every step.
const char kRtcpBye[] = "2401000881cb000100001234";     // '$', channel 1, a BYE of SSRC 0x1234
const char kRtcpReport[] = "2401000880c9000100001234"; // '$', channel 1, an empty receiver report

struct lead_row {
    const char *name;
    const char *method; // whose reply the unit comes in front of
};

class InterleavedLead : public Upkeep, public ::testing::WithParamInterface<lead_row> {};

TEST_P(InterleavedLead, is_passed_over_in_front_of_a_reply)
{
    start(QJsonObject{{"replies", standard_replies()},
                      {"lead", QJsonObject{{GetParam().method, QString(kRtcpReport) + kRtcpBye}}}},
          small_stream(4));
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= 3; }, kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    ASSERT_EQ(events("framed").size(), 1u);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !m_c.state_list().empty(); }, kScriptWaitMs));
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
    EXPECT_EQ(events("connect").size(), 1u);
    EXPECT_EQ(count_requests("PLAY"), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, InterleavedLead,
                         ::testing::Values(lead_row{"options", "OPTIONS"}, lead_row{"describe", "DESCRIBE"},
                                           lead_row{"setup", "SETUP"}, lead_row{"play", "PLAY"}),
                         [](const ::testing::TestParamInfo<lead_row> &i) { return std::string(i.param.name); });

// A camera of one session that kept the session of a connection it closed:
// the next connection tears it down before SETUP, and the camera sends that
// session's RTCP BYE after answering, cut across the TEARDOWN reply and the
// SETUP reply. The SETUP reply is read behind it, so the session goes on
// instead of ending with an id the client does not know (which the camera
// would hold against its limit until it timed out).
TEST_F(Upkeep, a_bye_after_the_teardown_answer_leaves_the_setup_reply_readable)
{
    const std::string bye(kRtcpBye);
    start(QJsonObject{{"replies", standard_replies()},
                      {"session_limit", 1},
                      {"trail", QJsonObject{{"TEARDOWN", QJsonObject{{"hex", QString::fromStdString(bye.substr(0, 10))},
                                                                     {"conn", 2}}}}},
                      {"lead", QJsonObject{{"SETUP", QJsonObject{{"hex", QString::fromStdString(bye.substr(10))},
                                                                 {"conn", 2}}}}}},
          small_stream(3), "close");
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_state(rtsp::client::connected) >= 2; }, 3 * kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    std::vector<QString> second;
    for (const QJsonObject &o : events("request"))
        if (o["conn"].toInt() == 2 && second.size() < 5)
            second.push_back(o["method"].toString());
    EXPECT_EQ(second, (std::vector<QString>{"OPTIONS", "DESCRIBE", "TEARDOWN", "SETUP", "PLAY"}));
    EXPECT_EQ(events("framed").size(), 2u);
    EXPECT_TRUE(events("session_full").empty()) << m_server.lines().join('\n').toStdString();
    const auto states = m_c.state_list();
    EXPECT_EQ(std::vector<int>(states.begin(), states.begin() + 3),
              (std::vector<int>{rtsp::client::connected, rtsp::client::disconnected, rtsp::client::connected}));
}

// ---- a session closed while it writes ---------------------------------------

// A server that takes the connection and never reads from it.
class DeafServer {
public:
    DeafServer()
    {
        m_listen = kvtest::bindLoopbackTcp(&m_port);
        if (m_listen >= 0 && ::listen(m_listen, 1) != 0)
            m_port = 0;
    }
    ~DeafServer()
    {
        if (m_peer >= 0)
            ::close(m_peer);
        if (m_listen >= 0)
            ::close(m_listen);
    }
    std::string port() const { return std::to_string(m_port); }
    bool ok() const { return m_port != 0; }
    // True once the client connected and its first bytes wait, unread.
    bool wait_for_bytes()
    {
        return kvtest::waitUntil(
            [&] {
                if (m_peer < 0) {
                    pollfd p{m_listen, POLLIN, 0};
                    if (::poll(&p, 1, 0) == 1)
                        m_peer = ::accept(m_listen, nullptr, nullptr);
                    return false;
                }
                int pending = 0;
                return ::ioctl(m_peer, FIONREAD, &pending) == 0 && pending > 0;
            },
            kScriptWaitMs);
    }

private:
    int m_listen = -1;
    int m_peer = -1;
    std::uint16_t m_port = 0;
};

// The request is larger than both ends' socket buffers, so its write never
// completes; closing the client then lets the session go (nothing it queued
// for that write keeps it alive).
TEST(SessionWrite, a_session_closed_during_a_write_is_let_go)
{
    using rtsp::rtsp_client::process;
    // The sessions of earlier cases may still wait for their TEARDOWN's answer.
    ASSERT_TRUE(kvtest::waitUntil([&] { return process::live_count() == 0; }, kScriptWaitMs))
        << process::live_count() << " sessions of earlier cases left";
    const int before = process::live_count();
    DeafServer server;
    ASSERT_TRUE(server.ok());
    auto c = std::make_shared<collector>();
    auto client = boost::make_shared<rtsp::client>();
    client->connect(make_param(c, server.port(), "/" + std::string(32u << 20, 'a')));
    ASSERT_TRUE(server.wait_for_bytes());
    EXPECT_EQ(process::live_count(), before + 1);
    client->close();
    client.reset();
    EXPECT_TRUE(kvtest::waitUntil([&] { return process::live_count() == before; }, kScriptWaitMs))
        << process::live_count() - before << " sessions left";
}

// The ten-second silence ends an unanswered PLAY, and the TEARDOWN sent to
// a server that does not answer adds nothing to it.
TEST_F(Upkeep, an_unanswered_play_is_left_after_ten_seconds)
{
    QJsonObject replies = standard_replies();
    replies["PLAY"] = QJsonObject{{"silent", true}};
    start(QJsonObject{{"replies", replies}});
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("PLAY") == 1; }, kScriptWaitMs));
    QElapsedTimer since_play;
    since_play.start();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !m_c.state_list().empty(); }, 20000));
    const qint64 reported_ms = since_play.elapsed();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !events("closed").empty(); }, 20000));
    const qint64 closed_ms = since_play.elapsed();
    EXPECT_EQ(m_c.state_list(), std::vector<int>{rtsp::client::disconnected});
    // Margins for a loaded machine: a second silence of ten seconds, or a
    // TEARDOWN awaited as long, would still show.
    EXPECT_LE(reported_ms, 14000);
    EXPECT_LE(closed_ms - reported_ms, 4000) << "the TEARDOWN held the connection";
    EXPECT_EQ(count_requests("TEARDOWN", 1), 1);
}

TEST_F(Upkeep, play_answered_401_is_answered_with_credentials)
{
    QJsonObject replies = standard_replies();
    replies["PLAY"] = QJsonArray{make_reply("401 Unauthorized", {{"WWW-Authenticate", "Basic realm=\"cam\""}}),
                                 make_reply("200 OK", {{"Session", "S1"}})};
    start(QJsonObject{{"replies", replies}}, small_stream(3));
    connect("admin", "right");
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= 3; }, kScriptWaitMs));
    ASSERT_TRUE(kvtest::waitUntil([&] { return !m_c.state_list().empty(); }, kScriptWaitMs));
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("PLAY") == 2; }, kScriptWaitMs));
    const auto plays = requests_of("PLAY");
    EXPECT_TRUE(plays[0]["authorization"].toString().isEmpty());
    EXPECT_EQ(plays[1]["authorization"].toString(), "Basic " + QByteArray("admin:right").toBase64());
}

// ---- TEARDOWN and a session limit -----------------------------------------------

TEST_F(Upkeep, a_server_of_one_session_accepts_three_reconnects_in_a_row)
{
    start(QJsonObject{{"replies", standard_replies()}, {"session_limit", 1}}, small_stream(3));
    connect();
    ASSERT_TRUE(wait_state(rtsp::client::connected));
    for (int i = 2; i <= 4; ++i) {
        m_client->connect(m_param);
        ASSERT_TRUE(kvtest::waitUntil([&] { return count_state(rtsp::client::connected) >= i; }, kScriptWaitMs))
            << "reconnect " << i - 1 << " " << m_server.lines().join('\n').toStdString();
    }
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("TEARDOWN") == 3; }, kScriptWaitMs));
    EXPECT_TRUE(events("session_full").empty());
    m_client->close();
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("TEARDOWN") == 4; }, kScriptWaitMs));
    for (const QJsonObject &t : requests_of("TEARDOWN")) {
        EXPECT_EQ(t["session"].toString(), "S1");
        EXPECT_EQ(t["uri"].toString(), url("/cam/")); // the Content-Base as written
    }
    EXPECT_EQ(m_c.state_list(), std::vector<int>(4, rtsp::client::connected));
}

// A server of one session that closes the connection but keeps its session
// (until a time-out of its own, which this one never reaches): the next
// connection first tears the old session down, naming its id, and its SETUP
// is taken at once instead of refused for want of room.
TEST_F(Upkeep, a_session_kept_after_the_server_closed_is_torn_down_before_the_next_setup)
{
    start(QJsonObject{{"replies", standard_replies()}, {"session_limit", 1}}, small_stream(3), "close");
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_state(rtsp::client::connected) >= 2; }, 3 * kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    EXPECT_TRUE(events("session_full").empty()) << m_server.lines().join('\n').toStdString();
    auto methods_of = [&](int conn) {
        std::vector<QString> out;
        for (const QJsonObject &o : events("request"))
            if (o["conn"].toInt() == conn && out.size() < 4)
                out.push_back(o["method"].toString());
        return out;
    };
    // Nothing was left before the first connection.
    EXPECT_EQ(methods_of(1), (std::vector<QString>{"OPTIONS", "DESCRIBE", "SETUP", "PLAY"}));
    EXPECT_EQ(methods_of(2), (std::vector<QString>{"OPTIONS", "DESCRIBE", "TEARDOWN", "SETUP"}));
    for (const QJsonObject &t : requests_of("TEARDOWN"))
        if (t["conn"].toInt() == 2) {
            EXPECT_EQ(t["session"].toString(), "S1");
            EXPECT_EQ(t["uri"].toString(), url("/cam/"));
        }
}

// A nonce the server calls stale on the TEARDOWN that ends a session: the
// TEARDOWN is answered once with the new nonce and the server ends the
// session there, so that a server of one session takes the next one at once
// instead of waiting for the old one's time-out.
TEST_F(Upkeep, a_stale_nonce_on_teardown_is_answered_and_the_session_ends)
{
    const QJsonObject auth{{"user", "admin"},
                           {"password", "right"},
                           {"challenges", QJsonArray{"Digest realm=\"cam\", nonce=\"{nonce}\", qop=\"auth\""}}};
    start(QJsonObject{{"replies", standard_replies()},
                      {"session_limit", 1},
                      {"auth", auth},
                      {"stale_on", QJsonObject{{"methods", QJsonArray{"TEARDOWN"}}, {"every", 1}}}},
          small_stream(3));
    connect();
    ASSERT_TRUE(wait_state(rtsp::client::connected));
    m_client->connect(m_param); // a new session; the old one is torn down
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_state(rtsp::client::connected) >= 2; }, kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    EXPECT_TRUE(events("session_full").empty()) << m_server.lines().join('\n').toStdString();
    const auto teardowns = requests_of("TEARDOWN");
    ASSERT_EQ(teardowns.size(), 2u) << m_server.lines().join('\n').toStdString();
    for (const QJsonObject &t : teardowns) {
        EXPECT_TRUE(t["auth_ok"].toBool());
        EXPECT_EQ(t["session"].toString(), "S1");
    }
    EXPECT_NE(teardowns[0]["authorization"].toString(), teardowns[1]["authorization"].toString());
    const auto stale = events("stale");
    ASSERT_EQ(stale.size(), 1u);
    EXPECT_EQ(stale[0]["method"].toString(), "TEARDOWN");
}

// A server that answers every TEARDOWN with another challenge is answered
// once: the session closes after two TEARDOWNs, whatever it asks then.
TEST_F(Upkeep, a_teardown_challenge_is_answered_at_most_once)
{
    QJsonObject replies = standard_replies();
    replies["TEARDOWN"] =
        QJsonArray{make_reply("401 Unauthorized", {{"WWW-Authenticate", "Digest realm=\"cam\", nonce=\"t1\""}}),
                   make_reply("401 Unauthorized", {{"WWW-Authenticate", "Digest realm=\"cam\", nonce=\"t2\", stale=true"}})};
    start(QJsonObject{{"replies", replies}}, small_stream(3));
    connect();
    ASSERT_TRUE(wait_state(rtsp::client::connected));
    m_client->close();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !events("closed").empty(); }, kScriptWaitMs));
    EXPECT_EQ(count_requests("TEARDOWN"), 2);
    EXPECT_FALSE(requests_of("TEARDOWN")[1]["authorization"].toString().isEmpty());
}

TEST_F(Upkeep, a_broken_session_is_torn_down_before_the_retry)
{
    bytes stream = small_stream(2);
    append(stream, {'x', 'x', 'x', 'x'});
    start(QJsonObject{{"replies", standard_replies()}, {"session_limit", 1}}, stream);
    m_client = boost::make_shared<rtsp::client>();
    m_param = make_param(m_cp, m_server.port(), "/cam");
    m_param.session_flags = rtsp::kFlagQuickRetry;
    m_client->connect(m_param);
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_state(rtsp::client::connected) >= 4; }, 3 * kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("TEARDOWN") >= 3; }, kScriptWaitMs));
    EXPECT_TRUE(events("session_full").empty());
}

// A server that forgets the session answers every keep-alive 454: no media
// will come on it, and answers a second apart would keep the silence check
// from ever ending it (a frozen picture), so the session ends as
// disconnected at the first 454,
// without a TEARDOWN of an id the server no longer knows, and the usual
// reconnect follows with a fresh session.
TEST_F(Upkeep, a_server_that_forgets_the_session_is_left_and_a_new_session_follows)
{
    QJsonObject replies = standard_replies();
    replies["SETUP"] = setup_reply("S1;timeout=2"); // a keep-alive every second
    replies["GET_PARAMETER"] = make_reply("454 Session Not Found");
    start(QJsonObject{{"replies", replies}}, small_stream(3));
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_state(rtsp::client::connected) >= 2; }, 2 * kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    const auto states = m_c.state_list();
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(std::vector<int>(states.begin(), states.begin() + 3),
              (std::vector<int>{rtsp::client::connected, rtsp::client::disconnected, rtsp::client::connected}));
    EXPECT_EQ(count_requests("GET_PARAMETER", 1), 1) << "the first 454 ends the session";
    EXPECT_EQ(count_requests("TEARDOWN", 1), 0);
    EXPECT_EQ(count_requests("TEARDOWN", 2), 0) << "the forgotten id is not named again";
    EXPECT_EQ(m_client->owner()->sessions_started(), 2);
}

// A server that goes silent mid-stream: after ten seconds the session ends,
// its TEARDOWN is written without waiting for an answer that will not come,
// and the next session does not name that id again (a server that has come
// back would answer 454, one that still holds it has the TEARDOWN already).
TEST_F(Upkeep, the_teardown_written_after_a_silence_is_not_sent_again)
{
    const bytes stream = small_stream(3);
    start(QJsonObject{{"replies", standard_replies()}}, stream, "hold",
          QJsonArray{QJsonObject{{"after", static_cast<int>(stream.size())}, {"pause", 40}}});
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("PLAY", 2) >= 1; }, 3 * kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    std::vector<QString> second;
    for (const QJsonObject &o : events("request"))
        if (o["conn"].toInt() == 2 && second.size() < 4)
            second.push_back(o["method"].toString());
    EXPECT_EQ(second, (std::vector<QString>{"OPTIONS", "DESCRIBE", "SETUP", "PLAY"}));
    const auto states = m_c.state_list();
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states[1], rtsp::client::disconnected);
}

// The session a TEARDOWN ended, or the server no longer knew, is forgotten:
// the next session of the stream starts without tearing it down again. One
// whose TEARDOWN went unanswered may still be held, and is torn down first.
struct teardown_row {
    const char *name;
    QJsonObject first_teardown_reply;
    bool torn_down_again;
};

class TornDown : public Upkeep, public ::testing::WithParamInterface<teardown_row> {};

TEST_P(TornDown, the_next_session_names_the_old_id_only_when_unanswered)
{
    QJsonObject replies = standard_replies();
    replies["TEARDOWN"] = QJsonArray{GetParam().first_teardown_reply, make_reply("200 OK")};
    bytes stream = small_stream(3);
    append(stream, {'x', 'x', 'x', 'x'}); // a broken stream: the session ends, and the next starts 1 s later
    start(QJsonObject{{"replies", replies}}, stream);
    m_client = boost::make_shared<rtsp::client>();
    m_param = make_param(m_cp, m_server.port(), "/cam");
    m_param.session_flags = rtsp::kFlagQuickRetry;
    m_client->connect(m_param);
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("PLAY", 2) >= 1; }, 2 * kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    m_client->close();
    std::vector<QString> second;
    for (const QJsonObject &o : events("request"))
        if (o["conn"].toInt() == 2 && second.size() < 4)
            second.push_back(o["method"].toString());
    EXPECT_EQ(count_requests("TEARDOWN", 1), 1);
    EXPECT_EQ(requests_of("TEARDOWN").front()["session"].toString(), "S1");
    if (GetParam().torn_down_again)
        EXPECT_EQ(second, (std::vector<QString>{"OPTIONS", "DESCRIBE", "TEARDOWN", "SETUP"}));
    else
        EXPECT_EQ(second, (std::vector<QString>{"OPTIONS", "DESCRIBE", "SETUP", "PLAY"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TornDown,
    ::testing::Values(teardown_row{"answered_200", make_reply("200 OK"), false},
                      teardown_row{"answered_454", make_reply("454 Session Not Found"), false},
                      teardown_row{"unanswered", QJsonObject{{"silent", true}}, true}),
    [](const ::testing::TestParamInfo<teardown_row> &i) { return std::string(i.param.name); });

// ---- redirects and busy servers ---------------------------------------------------

struct redirect_row {
    const char *name;
    const char *method;
    const char *status;
    const char *location;
    const char *followed_path; // the DESCRIBE of the new session
};

class Redirect : public Upkeep, public ::testing::WithParamInterface<redirect_row> {};

// A camera that moved its stream answers 301/302/303/307 with its new URL:
// the client plays it there. Taken as a refusal and asked again at the old
// URL every 5 s, such a camera was never played.
TEST_P(Redirect, is_followed_to_its_location)
{
    QJsonObject replies = standard_replies();
    const QJsonObject normal = replies[GetParam().method].toObject();
    replies[GetParam().method] = QJsonArray{make_reply(GetParam().status, {{"Location", GetParam().location}}), normal};
    start(QJsonObject{{"replies", replies}}, small_stream(3));
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= 3; }, kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected}) << "a redirect is no failure";
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("PLAY", 2) == 1; }, kScriptWaitMs));
    EXPECT_EQ(events("connect").size(), 2u);
    const auto describes = requests_of("DESCRIBE");
    ASSERT_FALSE(describes.empty());
    EXPECT_EQ(describes.back()["conn"].toInt(), 2);
    EXPECT_EQ(describes.back()["uri"].toString(), url(GetParam().followed_path));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Redirect,
    ::testing::Values(
        redirect_row{"describe_301", "DESCRIBE", "301 Moved Permanently", "rtsp://127.0.0.1:{port}/moved", "/moved"},
        redirect_row{"describe_302", "DESCRIBE", "302 Found", "rtsp://127.0.0.1:{port}/other?x=1", "/other?x=1"},
        redirect_row{"describe_303", "DESCRIBE", "303 See Other", "rtsp://127.0.0.1:{port}/seen", "/seen"},
        redirect_row{"describe_307", "DESCRIBE", "307 Temporary Redirect", "/relative", "/relative"},
        redirect_row{"options_302", "OPTIONS", "302 Found", "rtsp://127.0.0.1:{port}/first", "/first"}),
    [](const ::testing::TestParamInfo<redirect_row> &i) { return std::string(i.param.name); });

struct refused_row {
    const char *name;
    const char *location;
    std::size_t connections; // before the failure is reported
};

class RedirectRefused : public Upkeep, public ::testing::WithParamInterface<refused_row> {};

// A redirect loop ends after three hops, and a target this client cannot
// play (another scheme, rtsps without a TLS transport) is a failure, tried
// again later from the first URL.
TEST_P(RedirectRefused, ends_as_a_failure_retried_later)
{
    QJsonObject replies = standard_replies();
    replies["DESCRIBE"] = make_reply("302 Found", {{"Location", GetParam().location}});
    start(QJsonObject{{"replies", replies}});
    connect();
    ASSERT_TRUE(wait_state(rtsp::client::disconnected));
    ASSERT_TRUE(kvtest::waitUntil([&] { return events("connect").size() >= GetParam().connections; }, kScriptWaitMs));
    EXPECT_EQ(events("connect").size(), GetParam().connections);
    EXPECT_EQ(m_c.state_list(), std::vector<int>{rtsp::client::disconnected});
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_client->owner()->retry_delay_s() != 0; }, kScriptWaitMs));
    EXPECT_EQ(m_client->owner()->retry_delay_s(), rtsp::rtsp_client::client_impl::kRetryDelayS);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RedirectRefused,
    ::testing::Values(refused_row{"three_hops_at_most", "rtsp://127.0.0.1:{port}/loop", 4},
                      refused_row{"http_scheme", "http://127.0.0.1:{port}/web", 1},
                      refused_row{"rtsps_without_tls_transport", "rtsps://127.0.0.1:{port}/tls", 1}),
    [](const ::testing::TestParamInfo<refused_row> &i) { return std::string(i.param.name); });

// A redirect to another host gets no credentials: the camera's password
// must not go to a server the user never named.
TEST_F(Upkeep, credentials_follow_a_redirect_only_to_the_same_host)
{
    QJsonObject replies = standard_replies();
    replies["OPTIONS"] = QJsonArray{make_reply("302 Found", {{"Location", "rtsp://localhost:{port}/elsewhere"}}),
                                    replies["OPTIONS"].toObject()};
    start(QJsonObject{{"replies", replies},
                      {"auth", QJsonObject{{"user", "admin"}, {"password", "right"}, {"challenges", QJsonArray{"Basic realm=\"cam\""}}}}});
    connect("admin", "right");
    ASSERT_TRUE(wait_state(rtsp::client::auth_failed)) << m_server.lines().join('\n').toStdString();
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("OPTIONS", 2) >= 2; }, kScriptWaitMs));
    const QString secret = QByteArray("admin:right").toBase64();
    bool answered_first = false;
    for (const QJsonObject &r : events("request")) {
        if (r["conn"].toInt() == 1)
            answered_first = answered_first || r["authorization"].toString().contains(secret);
        else
            EXPECT_FALSE(r["authorization"].toString().contains(secret)) << "sent to another host";
    }
    EXPECT_TRUE(answered_first);
    EXPECT_GE(events("connect").size(), 2u);
}

struct busy_row {
    const char *name;
    const char *retry_after; // nullptr: none
    int delay_s;
};

class Busy : public Upkeep, public ::testing::WithParamInterface<busy_row> {};

// A busy camera's 503 Retry-After is waited for (capped at 60 s): asked again
// after 5 s, a camera that asked for 30 refused every try.
TEST_P(Busy, waits_what_retry_after_asks)
{
    QJsonObject replies = standard_replies();
    QJsonObject headers;
    if (GetParam().retry_after)
        headers["Retry-After"] = GetParam().retry_after;
    replies["DESCRIBE"] = QJsonArray{make_reply("503 Service Unavailable", headers), replies["DESCRIBE"].toObject()};
    start(QJsonObject{{"replies", replies}}, small_stream(3));
    connect();
    ASSERT_TRUE(wait_state(rtsp::client::disconnected));
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_client->owner()->retry_delay_s() != 0; }, kScriptWaitMs));
    EXPECT_EQ(m_client->owner()->retry_delay_s(), GetParam().delay_s);
    if (GetParam().delay_s <= 2) {
        ASSERT_TRUE(wait_state(rtsp::client::connected));
        ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("PLAY") == 1; }, kScriptWaitMs));
        EXPECT_EQ(events("connect").size(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Busy,
                         ::testing::Values(busy_row{"retry_after_1", "1", 1}, busy_row{"retry_after_capped", "3600", 60},
                                           busy_row{"without_retry_after", nullptr, 5},
                                           busy_row{"retry_after_date", "Fri, 31 Dec 1999 23:59:59 GMT", 5}),
                         [](const ::testing::TestParamInfo<busy_row> &i) { return std::string(i.param.name); });

TEST_F(Upkeep, a_challenge_that_cannot_be_answered_ends_as_auth_failed)
{
    start(QJsonObject{{"replies", standard_replies()},
                      {"auth", QJsonObject{{"user", "admin"},
                                           {"password", "right"},
                                           {"challenges", QJsonArray{"Digest realm=\"r\x01\", nonce=\"{nonce}\""}}}}});
    connect();
    ASSERT_TRUE(wait_state(rtsp::client::auth_failed));
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_client->owner()->closed_for_good(); }, kScriptWaitMs));
    EXPECT_LE(count_requests("OPTIONS"), 1 + request_context_answers);
}

// The Digest-only flag (set for hosts other than the camera's) meeting a
// server that offers only Basic: no empty Authorization header, one
// authentication failure, no second try.
TEST_F(Upkeep, digest_only_against_a_basic_only_server_is_one_auth_failure)
{
    start(QJsonObject{{"replies", standard_replies()},
                      {"auth", QJsonObject{{"user", "admin"}, {"password", "right"},
                                           {"challenges", QJsonArray{"Basic realm=\"cam\""}}}}});
    m_client = boost::make_shared<rtsp::client>();
    m_param = make_param(m_cp, m_server.port(), "/cam", "admin", "right");
    m_param.session_flags |= rtsp::kFlagNoBasic;
    m_client->connect(m_param);
    ASSERT_TRUE(wait_state(rtsp::client::auth_failed));
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_client->owner()->closed_for_good(); }, kScriptWaitMs));
    EXPECT_EQ(m_c.state_list(), std::vector<int>{rtsp::client::auth_failed});
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("OPTIONS") >= 1; }, kScriptWaitMs));
    EXPECT_EQ(count_requests("OPTIONS"), 1);
    for (const QJsonObject &r : events("request"))
        EXPECT_FALSE(r["has_authorization"].toBool()) << r["method"].toString().toStdString();
}

// ---- requests of the server ------------------------------------------------------

// Stream bytes of the first n packets of small_stream.
int stream_bytes(int n) { return static_cast<int>(small_stream(n).size()); }

// Requests of the server between packets are answered and the stream goes on
// in the same session: ending it on them would break live view and lose the
// recording's seconds each time the server asks.
TEST_F(Upkeep, requests_of_the_server_mid_stream_are_answered_and_the_stream_goes_on)
{
    const QJsonArray inject{
        QJsonObject{{"after", stream_bytes(2)}, {"raw", "OPTIONS rtsp://127.0.0.1:{port}/cam RTSP/1.0\r\nCSeq: 101\r\n\r\n"}},
        QJsonObject{{"after", stream_bytes(2)},
                    {"raw", "SET_PARAMETER rtsp://127.0.0.1:{port}/cam RTSP/1.0\r\nCSeq: 102\r\nSession: S1\r\n"
                            "Content-Type: text/parameters\r\nContent-Length: 9\r\n\r\nbarparam\n"}},
        QJsonObject{{"after", stream_bytes(4)},
                    {"raw", "GET_PARAMETER rtsp://127.0.0.1:{port}/cam RTSP/1.0\r\nCSeq: 104\r\nSession: S1\r\n\r\n"}},
        QJsonObject{{"after", stream_bytes(6)},
                    {"raw", "ANNOUNCE rtsp://127.0.0.1:{port}/cam RTSP/1.0\r\nCSeq: 103\r\n\r\n"}}};
    start(QJsonObject{{"replies", standard_replies()}}, small_stream(7), "hold", inject);
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return events("answer").size() >= 4 && m_c.frame_count() >= 7; }, kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    const auto answers = events("answer");
    ASSERT_EQ(answers.size(), 4u);
    const char *expected[][2] = {{"101", "200"}, {"102", "200"}, {"104", "200"}, {"103", "501"}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(answers[i]["cseq"].toString(), expected[i][0]);
        EXPECT_EQ(answers[i]["status"].toString(), expected[i][1]);
        EXPECT_EQ(answers[i]["session"].toString(), "S1");
    }
    EXPECT_TRUE(answers[0]["public"].toString().contains("GET_PARAMETER"));
    const auto frames = m_c.frame_list();
    ASSERT_EQ(frames.size(), 7u);
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ(frames[i].payload, (bytes{0, 0, 0, 1, 0x41, 0x9a, static_cast<uint8_t>(i)})) << i;
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
    EXPECT_EQ(events("connect").size(), 1u);
}

// A REDIRECT of the server mid-stream is answered 200 and followed: the old
// session is torn down and the stream goes on at the new URL. Answered 501,
// the camera stopped sending on the old session and the picture froze.
TEST_F(Upkeep, a_redirect_request_of_the_server_moves_the_session)
{
    const QJsonArray inject{QJsonObject{
        {"after", stream_bytes(2)},
        {"raw", "REDIRECT rtsp://127.0.0.1:{port}/cam RTSP/1.0\r\nCSeq: 201\r\nLocation: rtsp://127.0.0.1:{port}/moved\r\n\r\n"}}};
    start(QJsonObject{{"replies", standard_replies()}}, small_stream(3), "hold", inject);
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_state(rtsp::client::connected) >= 2; }, kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !events("answer").empty(); }, kScriptWaitMs));
    const auto answers = events("answer");
    EXPECT_EQ(answers[0]["cseq"].toString(), "201");
    EXPECT_EQ(answers[0]["status"].toString(), "200");
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("TEARDOWN", 1) == 1; }, kScriptWaitMs));
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("DESCRIBE") == 2; }, kScriptWaitMs));
    const auto describes = requests_of("DESCRIBE");
    EXPECT_EQ(describes[1]["uri"].toString(), url("/moved"));
    EXPECT_EQ(count_state(rtsp::client::disconnected), 0) << "a redirect is no failure";
}

// ---- header values, track URLs, channels --------------------------------------------

TEST_F(Upkeep, utf8_server_name_and_realm_pass_unchanged)
{
    QJsonObject replies = standard_replies();
    replies["OPTIONS"] = make_reply("200 OK", {{"Public", "OPTIONS, DESCRIBE, SETUP, PLAY, GET_PARAMETER"},
                                               {"Server", QString::fromUtf8("Kamera-\xC3\x9C" "berwachung \xE2\x9C\x93")}});
    start(QJsonObject{{"replies", replies},
                      {"auth", QJsonObject{{"user", "admin"},
                                           {"password", "right"},
                                           {"challenges", QJsonArray{QString::fromUtf8("Digest realm=\"Kamera S\xC3\xBC" "d\", "
                                                                                       "nonce=\"{nonce}\", qop=\"auth\"")}}}}},
          small_stream(3));
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= 3; }, kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !m_c.state_list().empty(); }, kScriptWaitMs));
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
    for (const QJsonObject &r : events("request"))
        if (!r["authorization"].toString().isEmpty())
            EXPECT_TRUE(r["auth_ok"].toBool()) << r["method"].toString().toStdString();
}

struct control_row {
    const char *name;
    const char *content_base;    // nullptr: none
    const char *session_control; // nullptr: none
    const char *control;
    const char *setup_path;
    const char *aggregate_path; // PLAY, keep-alive and TEARDOWN
};

class ControlForm : public Upkeep, public ::testing::WithParamInterface<control_row> {};

// A server that matches URLs to the byte answers 404 to any other: the
// session plays, is kept alive and is torn down only with the exact URLs.
TEST_P(ControlForm, every_request_goes_to_its_exact_url)
{
    const control_row &c = GetParam();
    QString sdp = "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=cam\r\nt=0 0\r\n";
    if (c.session_control)
        sdp += QString("a=control:") + c.session_control + "\r\n";
    sdp += QString("m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:") + c.control + "\r\n";
    QJsonObject replies = standard_replies(sdp);
    QJsonObject describe = replies["DESCRIBE"].toObject();
    QJsonObject headers{{"Content-Type", "application/sdp"}};
    if (c.content_base)
        headers["Content-Base"] = c.content_base;
    describe["headers"] = headers;
    replies["DESCRIBE"] = describe;
    replies["SETUP"] = setup_reply("S1;timeout=2");
    const QString port = "rtsp://127.0.0.1:{port}";
    const QJsonArray aggregate{port + c.aggregate_path};
    const QJsonObject exact{{"OPTIONS", QJsonArray{port + "/cam"}},
                            {"DESCRIBE", QJsonArray{port + "/cam"}},
                            {"SETUP", QJsonArray{port + c.setup_path}},
                            {"PLAY", aggregate},
                            {"GET_PARAMETER", aggregate},
                            {"TEARDOWN", aggregate}};
    start(QJsonObject{{"replies", replies}, {"exact_urls", exact}}, small_stream(3));
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= 3; }, kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("GET_PARAMETER") >= 2; }, kScriptWaitMs));
    m_client->close();
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("TEARDOWN") == 1; }, kScriptWaitMs));
    EXPECT_TRUE(events("not_found").empty()) << m_server.lines().join('\n').toStdString();
    EXPECT_EQ(requests_of("SETUP")[0]["uri"].toString(), url(c.setup_path));
    EXPECT_EQ(requests_of("PLAY")[0]["uri"].toString(), url(c.aggregate_path));
    EXPECT_EQ(count_requests("SETUP"), 1);
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
}

INSTANTIATE_TEST_SUITE_P(
    Table, ControlForm,
    ::testing::Values(
        control_row{"relative_base_with_slash", "rtsp://127.0.0.1:{port}/base/", nullptr, "trackID=0", "/base/trackID=0",
                    "/base/"},
        control_row{"relative_without_content_base", nullptr, nullptr, "trackID=0", "/cam/trackID=0", "/cam"},
        control_row{"relative_base_without_slash", "rtsp://127.0.0.1:{port}/base", nullptr, "video", "/base/video",
                    "/base"},
        control_row{"absolute", "rtsp://127.0.0.1:{port}/base/", nullptr, "rtsp://127.0.0.1:{port}/abs/v", "/abs/v",
                    "/base/"},
        control_row{"star", "rtsp://127.0.0.1:{port}/agg/", nullptr, "*", "/agg/", "/agg/"},
        control_row{"session_star", "rtsp://127.0.0.1:{port}/agg/", "*", "trackID=0", "/agg/trackID=0", "/agg/"},
        control_row{"session_absolute", "rtsp://127.0.0.1:{port}/cam/", "rtsp://127.0.0.1:{port}/whole", "trackID=0",
                    "/cam/trackID=0", "/whole"},
        control_row{"session_absolute_without_content_base", nullptr, "rtsp://127.0.0.1:{port}/whole", "v", "/cam/v",
                    "/whole"},
        control_row{"base_with_query", "rtsp://127.0.0.1:{port}/cam/realmonitor?channel=1&subtype=0/", nullptr,
                    "trackID=0", "/cam/realmonitor?channel=1&subtype=0/trackID=0",
                    "/cam/realmonitor?channel=1&subtype=0/"},
        control_row{"absolute_path", "rtsp://127.0.0.1:{port}/base/", nullptr, "/media/v", "/media/v", "/base/"}),
    [](const ::testing::TestParamInfo<control_row> &i) { return std::string(i.param.name); });

struct strict_base_row {
    const char *name;
    bool content_base;      // "rtsp://127.0.0.1:<port>/stream", else none
    const char *path;       // of the request URL
    const char *setup_path; // the only track URL the server takes
    int first_setups;       // SETUPs of the first session
};

class StrictBase : public Upkeep, public ::testing::WithParamInterface<strict_base_row> {};

// A base without its trailing '/' (a Content-Base, or the request URL of a
// camera that sends none) under a server that matches URLs to the byte: the
// container reading (most servers' and players') is tried first, and on a
// 404 the RFC 3986 reading; the session plays with the one the server
// takes, and the next session of the stream starts with it.
TEST_P(StrictBase, plays_with_the_reading_the_server_takes)
{
    const strict_base_row &c = GetParam();
    QJsonObject replies = standard_replies();
    QJsonObject describe = replies["DESCRIBE"].toObject();
    QJsonObject headers{{"Content-Type", "application/sdp"}};
    if (c.content_base)
        headers["Content-Base"] = "rtsp://127.0.0.1:{port}/stream";
    describe["headers"] = headers;
    describe["body"] = "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=cam\r\nt=0 0\r\n"
                       "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:trackID=1\r\n";
    replies["DESCRIBE"] = describe;
    const QString port = "rtsp://127.0.0.1:{port}";
    const char *aggregate_path = c.content_base ? "/stream" : c.path;
    const QJsonArray aggregate{port + aggregate_path};
    const QJsonObject exact{{"SETUP", QJsonArray{port + c.setup_path}}, {"PLAY", aggregate},
                            {"TEARDOWN", aggregate}};
    // A broken stream after its frames: the owner starts the next session at once.
    bytes stream = small_stream(3);
    append(stream, {'x', 'x', 'x', 'x'});
    start(QJsonObject{{"replies", replies}, {"exact_urls", exact}}, stream);
    m_client = boost::make_shared<rtsp::client>();
    m_param = make_param(m_cp, m_server.port(), c.path);
    m_param.session_flags = rtsp::kFlagQuickRetry;
    m_client->connect(m_param);
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_state(rtsp::client::connected) >= 2; }, 2 * kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    m_client->close();
    const auto setups = requests_of("SETUP");
    ASSERT_GE(setups.size(), static_cast<std::size_t>(c.first_setups + 1));
    EXPECT_EQ(setups[0]["uri"].toString(), url(c.content_base ? "/stream/trackID=1" : "/live/trackID=1"));
    EXPECT_EQ(setups[static_cast<std::size_t>(c.first_setups) - 1]["uri"].toString(), url(c.setup_path));
    // The second session goes to the URL the server took, at once.
    EXPECT_EQ(setups[static_cast<std::size_t>(c.first_setups)]["uri"].toString(), url(c.setup_path));
    EXPECT_EQ(events("not_found").size(), static_cast<std::size_t>(c.first_setups - 1));
    for (const QJsonObject &p : requests_of("PLAY"))
        EXPECT_EQ(p["uri"].toString(), url(aggregate_path));
    EXPECT_GE(m_c.frame_count(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Table, StrictBase,
                         ::testing::Values(strict_base_row{"container_reading", true, "/stream", "/stream/trackID=1", 1},
                                           strict_base_row{"rfc_reading", true, "/stream", "/trackID=1", 2},
                                           strict_base_row{"no_content_base", false, "/live", "/live/trackID=1", 1},
                                           strict_base_row{"no_content_base_rfc_reading", false, "/live", "/trackID=1",
                                                           2}),
                         [](const ::testing::TestParamInfo<strict_base_row> &i) { return std::string(i.param.name); });

// A server that knows neither reading refuses both: the session fails once
// each, never more.
TEST_F(Upkeep, a_server_that_knows_neither_reading_is_refused_as_any_404)
{
    QJsonObject replies = standard_replies();
    QJsonObject describe = replies["DESCRIBE"].toObject();
    describe["headers"] = QJsonObject{{"Content-Type", "application/sdp"},
                                      {"Content-Base", "rtsp://127.0.0.1:{port}/stream"}};
    replies["DESCRIBE"] = describe;
    start(QJsonObject{{"replies", replies},
                      {"exact_urls", QJsonObject{{"SETUP", QJsonArray{"rtsp://127.0.0.1:{port}/nowhere"}}}}});
    connect();
    ASSERT_TRUE(wait_state(rtsp::client::disconnected));
    EXPECT_EQ(count_requests("SETUP", 1), 2);
    EXPECT_EQ(count_requests("PLAY", 1), 0);
}

// ---- replay of a recording ------------------------------------------------------

struct replay_row {
    const char *name;
    const char *start; // nullptr: live
    const char *end;
    double scale;
    const char *range;     // the PLAY's Range
    const char *scale_hdr; // the PLAY's Scale, "" for none
};

class Replay : public Upkeep, public ::testing::WithParamInterface<replay_row> {};

// A replay asks for the recording by clock time and speed, and each frame
// carries the recording's time from its packets' replay extension; a live
// stream asks for neither and carries the time it arrived, also when its
// packets have the extension.
TEST_P(Replay, asks_for_the_recording_and_dates_frames_by_it)
{
    const replay_row &c = GetParam();
    const uint64_t utc = 1704164645; // 2024-01-02 03:04:05 UTC
    bytes stream;
    for (int i = 0; i < 3; ++i) {
        // Picture i was recorded at utc + i seconds + a quarter second.
        const uint64_t ntp = ((utc + 2208988800u + static_cast<uint64_t>(i)) << 32) | 0x40000000u;
        const rtp_packet p{0, 96, static_cast<uint16_t>(i), 3000u * static_cast<uint32_t>(i), 0x1234, true,
                           i == 0 ? bytes{0x65, 0x88, 0x80} : bytes{0x41, 0x9a, static_cast<uint8_t>(i)}};
        append(stream, interleave(p, replay_extension(ntp)));
    }
    start(QJsonObject{{"replies", standard_replies()}}, stream);
    m_client = boost::make_shared<rtsp::client>();
    m_param = make_param(m_cp, m_server.port(), "/cam");
    if (c.start) {
        m_param.replay_start = c.start;
        m_param.replay_end = c.end;
        m_param.replay_scale = c.scale;
    }
    m_client->connect(m_param);
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= 3; }, kScriptWaitMs));
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("PLAY") == 1; }, kScriptWaitMs));
    const QJsonObject play = requests_of("PLAY")[0];
    EXPECT_EQ(play["range"].toString(), c.range);
    EXPECT_EQ(play["scale"].toString(), c.scale_hdr);
    const bool replaying = QString(c.range).startsWith("clock=");
    const QString require = replaying ? "onvif-replay" : "";
    EXPECT_EQ(play["require"].toString(), require);
    EXPECT_EQ(requests_of("SETUP")[0]["require"].toString(), require);
    const auto frames = m_c.frame_list();
    for (int i = 0; i < 3; ++i) {
        const uint64_t at = frames[static_cast<std::size_t>(i)].u64(16);
        if (replaying) {
            const qint64 t = static_cast<qint64>(utc) + i;
            const qint64 local = t + QDateTime::fromSecsSinceEpoch(t).offsetFromUtc();
            EXPECT_EQ(at, static_cast<uint64_t>(local) * 1000000u + 250000u) << i;
        } else {
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            const qint64 local = now + QDateTime::fromSecsSinceEpoch(now).offsetFromUtc();
            EXPECT_NEAR(static_cast<double>(at) / 1e6, static_cast<double>(local), 60.0) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Replay,
    ::testing::Values(replay_row{"live", nullptr, nullptr, 1.0, "npt=0.000-", ""},
                      replay_row{"recording", "20240102T030405Z", "20240102T040000Z", 1.0,
                                 "clock=20240102T030405Z-20240102T040000Z", "1.0"},
                      replay_row{"four_times_as_fast", "20240102T030405.250Z", "20240102T040000Z", 4.0,
                                 "clock=20240102T030405.250Z-20240102T040000Z", "4.0"},
                      replay_row{"backwards_at_half_speed", "20240102T030405Z", "", -0.5,
                                 "clock=20240102T030405Z-", "-0.5"},
                      // A time that is no clock time never reaches the request text.
                      replay_row{"malformed_time_is_live", "20240102T030405Z\r\nX: y", "", 1.0, "npt=0.000-", ""}),
    [](const ::testing::TestParamInfo<replay_row> &i) { return std::string(i.param.name); });

// A server without ONVIF replay refuses the Require with 551: the replay
// address is played without it.
TEST_F(Upkeep, a_server_without_onvif_replay_plays_the_address_plainly)
{
    QJsonObject replies = standard_replies();
    replies["SETUP"] = QJsonArray{make_reply("551 Option not supported", {{"Unsupported", "onvif-replay"}}),
                                  setup_reply("S1")};
    start(QJsonObject{{"replies", replies}}, small_stream(3));
    m_client = boost::make_shared<rtsp::client>();
    m_param = make_param(m_cp, m_server.port(), "/cam");
    m_param.replay_start = "20240102T030405Z";
    m_client->connect(m_param);
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= 3; }, kScriptWaitMs));
    ASSERT_TRUE(kvtest::waitUntil([&] { return count_requests("PLAY") == 1; }, kScriptWaitMs));
    const auto setups = requests_of("SETUP");
    ASSERT_EQ(setups.size(), 2u);
    EXPECT_EQ(setups[0]["require"].toString(), "onvif-replay");
    EXPECT_EQ(setups[1]["require"].toString(), "");
    EXPECT_EQ(requests_of("PLAY")[0]["range"].toString(), "npt=0.000-");
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
}

TEST_F(Upkeep, media_and_reports_use_the_granted_channels)
{
    const QString sdp = QString(kSdp) + "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:trackID=1\r\n";
    QJsonObject replies = standard_replies(sdp);
    replies["SETUP"] = QJsonArray{setup_reply("S1;timeout=60", "10-11"), setup_reply("S1;timeout=60", "12-13")};
    bytes stream;
    for (int i = 0; i < 3; ++i) {
        append(stream, interleave({10, 96, static_cast<uint16_t>(i), 3000u * static_cast<uint32_t>(i), 0x1234, true,
                                   i == 0 ? bytes{0x65, 0x88, 0x80} : bytes{0x41, 0x9a, static_cast<uint8_t>(i)}}));
        append(stream, interleave({12, 0, static_cast<uint16_t>(i), 160u * static_cast<uint32_t>(i), 0x5678, true,
                                   bytes(160, 0xFF)}));
    }
    start(QJsonObject{{"replies", replies}}, stream);
    m_client = boost::make_shared<rtsp::client>();
    m_param = make_param(m_cp, m_server.port(), "/cam");
    m_param.rtcp_keepalive = 1;
    m_client->connect(m_param);
    ASSERT_TRUE(kvtest::waitUntil([&] { return events("interleaved").size() >= 2; }, kScriptWaitMs))
        << m_server.lines().join('\n').toStdString();
    const auto reports = events("interleaved");
    EXPECT_EQ(reports[0]["channel"].toInt(), 11);
    EXPECT_EQ(reports[1]["channel"].toInt(), 13);
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= 6; }, kScriptWaitMs));
    EXPECT_EQ(requests_of("SETUP").size(), 2u);
    int video = 0;
    int audio = 0;
    for (const frame &f : m_c.frame_list())
        (f.type() == 'A' ? audio : video) += 1;
    EXPECT_EQ(video, 3);
    EXPECT_EQ(audio, 3);
}

// ---- audio under loss and reordering ---------------------------------------------

struct audio_order_row {
    const char *name;
    QJsonObject loss; // the script server's alteration of the audio channel
    int frames;       // audio frames handed on
    uint64_t lost;    // packets counted lost
};

class AudioOrder : public Upkeep, public ::testing::WithParamInterface<audio_order_row> {};

// Audio goes through the same reorder window and loss accounting as video:
// its frames come in their sequence order, so their media time never steps
// back, and what the server never sent is counted lost.
TEST_P(AudioOrder, frames_come_in_sequence_and_losses_are_counted)
{
    const audio_order_row &c = GetParam();
    constexpr int kPackets = 40;
    const QString sdp = QString(kSdp) + "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:trackID=1\r\n";
    QJsonObject replies = standard_replies(sdp);
    replies["SETUP"] = QJsonArray{setup_reply("S1;timeout=60", "0-1"), setup_reply("S1;timeout=60", "2-3")};
    bytes stream;
    for (int i = 0; i < kPackets; ++i) {
        if (i % 4 == 0)
            append(stream, interleave({0, 96, static_cast<uint16_t>(i / 4), 3000u * static_cast<uint32_t>(i / 4), 0x1234,
                                       true, i == 0 ? bytes{0x65, 0x88, 0x80} : bytes{0x41, 0x9a, 0x01}}));
        // 20 ms of PCMU each, numbered from near the wrap of the sequence.
        append(stream, interleave({2, 0, static_cast<uint16_t>(65530 + i), 160u * static_cast<uint32_t>(i), 0x5678,
                                   true, bytes(160, static_cast<uint8_t>(i))}));
    }
    QJsonObject loss = c.loss;
    loss["channels"] = QJsonArray{2};
    start(QJsonObject{{"replies", replies}, {"loss", loss}}, stream);
    m_client = boost::make_shared<rtsp::client>();
    m_param = make_param(m_cp, m_server.port(), "/cam");
    m_client->connect(m_param);
    auto audio = [&] {
        std::vector<uint64_t> times;
        for (const frame &f : m_c.frame_list())
            if (f.type() == 'A')
                times.push_back(f.u64(24));
        return times;
    };
    // The last packets wait in the window until it is full or the next comes:
    // all but the window's worth have come through.
    const int expected = c.frames - static_cast<int>(rtsp::rtsp_client::stream_handler::kReorderWindow);
    ASSERT_TRUE(kvtest::waitUntil([&] { return static_cast<int>(audio().size()) >= expected; }, kScriptWaitMs))
        << audio().size() << "\n" << m_server.lines().join('\n').toStdString();
    const std::vector<uint64_t> times = audio();
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GT(times[i], times[i - 1]) << "frame " << i;
    EXPECT_LE(static_cast<int>(times.size()), c.frames);
    EXPECT_EQ(m_client->owner()->figures().packets_late.load(), 0u);
    if (c.lost == 0) {
        EXPECT_EQ(m_client->owner()->figures().packets_lost.load(), 0u);
    } else {
        // Losses are counted as the window moves past them.
        EXPECT_TRUE(kvtest::waitUntil([&] { return m_client->owner()->figures().packets_lost.load() > 0; },
                                      kScriptWaitMs));
        EXPECT_LE(m_client->owner()->figures().packets_lost.load(), c.lost);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AudioOrder,
    ::testing::Values(audio_order_row{"reordered", QJsonObject{{"reorder_every", 3}}, 40, 0},
                      audio_order_row{"lost", QJsonObject{{"every", 5}}, 32, 8},
                      audio_order_row{"lost_and_reordered", QJsonObject{{"every", 7}, {"reorder_every", 4}}, 35, 5}),
    [](const ::testing::TestParamInfo<audio_order_row> &i) { return std::string(i.param.name); });

} // namespace

namespace {

// ---- ffmpeg as the referee ------------------------------------------------------

QString run_ffmpeg(const QStringList &args, bool &ok)
{
    QProcess p;
    p.start("ffmpeg", QStringList{"-v", "error", "-nostdin"} + args);
    ok = p.waitForStarted(kvtest::deadlineMs(5000)) && p.waitForFinished(kvtest::deadlineMs(120000)) && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput());
}

std::vector<std::string> md5_column(const QString &framemd5)
{
    std::vector<std::string> out;
    for (const QString &line : framemd5.split('\n'))
        if (!line.startsWith('#') && !line.trimmed().isEmpty())
            out.push_back(line.section(',', -1).trimmed().toStdString());
    return out;
}

// An Annex-B H.264 file as interleaved RTP on one channel: one picture per
// slice NAL unit, parameter sets ahead of it, FU-A above 1400 bytes.
bytes rtp_of_annexb(const QByteArray &es, int channel)
{
    std::vector<std::pair<int, int>> nals; // offset, size
    int i = 0;
    auto start_at = [&](int k) { return k + 3 <= es.size() && es[k] == 0 && es[k + 1] == 0 && es[k + 2] == 1; };
    while (i < es.size() && !start_at(i))
        ++i;
    while (i < es.size()) {
        const int begin = i + 3;
        int j = begin;
        while (j < es.size() && !start_at(j))
            ++j;
        int end = j;
        while (end > begin && es[end - 1] == 0)
            --end;
        nals.emplace_back(begin, end - begin);
        i = j;
    }
    bytes out;
    uint16_t seq = 0;
    uint32_t ts = 0;
    for (const auto &n : nals) {
        const uint8_t *p = reinterpret_cast<const uint8_t *>(es.constData()) + n.first;
        const int type = p[0] & 0x1F;
        const bool slice = type == 1 || type == 5;
        if (n.second <= 1400) {
            append(out, interleave({channel, 96, seq++, ts, 0x4242, slice, bytes(p, p + n.second)}));
        } else {
            for (int off = 1; off < n.second; off += 1400) {
                const int len = std::min(1400, n.second - off);
                bytes fu{static_cast<uint8_t>((p[0] & 0xE0) | 28),
                         static_cast<uint8_t>((off == 1 ? 0x80 : 0) | (off + len == n.second ? 0x40 : 0) | type)};
                fu.insert(fu.end(), p + off, p + off + len);
                append(out, interleave({channel, 96, seq++, ts, 0x4242, slice && off + len == n.second, fu}));
            }
        }
        if (slice)
            ts += 3600;
    }
    return out;
}

const char kFfmpegSdp[] = "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=cam\r\nt=0 0\r\nm=video 0 RTP/AVP 96\r\n"
                          "a=rtpmap:96 H264/90000\r\na=fmtp:96 packetization-mode=1\r\na=control:trackID=0\r\n";

// ffmpeg's test picture at 25 pictures a second, a key frame every 10: the
// stream as interleaved RTP on a channel, and the MD5 of each source picture.
struct test_video {
    bytes stream;
    std::vector<std::string> source;
};

test_video encode_test_video(const QTemporaryDir &dir, const char *size, int seconds, int channel)
{
    test_video v;
    bool ok = false;
    run_ffmpeg({"-y", "-f", "lavfi", "-i", QString("testsrc=size=%1:rate=25").arg(size), "-t", QString::number(seconds),
                "-c:v", "libx264", "-g", "10", "-bf", "0", "-pix_fmt", "yuv420p", "-bsf:v", "h264_mp4toannexb", "-f",
                "h264", dir.filePath("src.h264")},
               ok);
    QFile src(dir.filePath("src.h264"));
    if (!ok || !src.open(QIODevice::ReadOnly))
        return v;
    v.stream = rtp_of_annexb(src.readAll(), channel);
    v.source = md5_column(run_ffmpeg({"-i", dir.filePath("src.h264"), "-f", "framemd5", "-"}, ok));
    return v;
}

// Requests of the server between packets and channels other than 0-1: the
// client delivers every picture, and they decode as ffmpeg decodes the same
// session.
TEST_F(Upkeep, frames_equal_what_ffmpeg_receives_from_the_same_server)
{
    QTemporaryDir dir;
    bool ok = false;
    const test_video v = encode_test_video(dir, "320x240", 1, 10);
    ASSERT_EQ(v.source.size(), 25u);
    const bytes &stream = v.stream;
    const std::vector<std::string> &source = v.source;
    QJsonObject replies = standard_replies(kFfmpegSdp);
    replies["SETUP"] = setup_reply("S1;timeout=60", "10-11");
    // The server's requests come between two packets near the middle.
    std::size_t boundary = 0;
    while (boundary < stream.size() / 2)
        boundary += 4 + ((stream[boundary + 2] << 8) | stream[boundary + 3]);
    const int after = static_cast<int>(boundary);
    const QJsonArray inject{
        QJsonObject{{"after", after}, {"raw", "OPTIONS rtsp://127.0.0.1:{port}/cam RTSP/1.0\r\nCSeq: 301\r\n\r\n"}},
        QJsonObject{{"after", after},
                    {"raw", "SET_PARAMETER rtsp://127.0.0.1:{port}/cam RTSP/1.0\r\nCSeq: 302\r\nSession: S1\r\n"
                            "Content-Length: 4\r\n\r\nx: 1"}}};
    start(QJsonObject{{"replies", replies}}, stream, "close", inject);

    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() >= 25; }, kScriptWaitMs))
        << m_c.frame_count() << " " << m_server.lines().join('\n').toStdString();
    QFile got(dir.filePath("client.h264"));
    ASSERT_TRUE(got.open(QIODevice::WriteOnly));
    for (const frame &f : m_c.frame_list())
        got.write(reinterpret_cast<const char *>(f.payload.data()), static_cast<qint64>(f.payload.size()));
    got.close();
    const std::vector<std::string> client = md5_column(run_ffmpeg({"-i", dir.filePath("client.h264"), "-f", "framemd5", "-"}, ok));
    EXPECT_EQ(client, source);

    const std::vector<std::string> referee = md5_column(
        run_ffmpeg({"-rtsp_transport", "tcp", "-i", url("/cam"), "-f", "framemd5", "-"}, ok));
    EXPECT_EQ(referee, source) << "ffmpeg keeps the same session";
    EXPECT_EQ(client, referee);
}

// Real H.264 with packets lost and reordered: every picture the client
// hands on decodes to a picture of the source, in order, with no decoder
// error (ffmpeg decodes both).
TEST_F(Upkeep, pictures_after_loss_decode_to_source_pictures)
{
    QTemporaryDir dir;
    const test_video v = encode_test_video(dir, "640x480", 4, 0);
    ASSERT_EQ(v.source.size(), 100u);
    const std::vector<std::string> &source = v.source;
    start(QJsonObject{{"replies", standard_replies(kFfmpegSdp)},
                      {"loss", QJsonObject{{"every", 23}, {"reorder_every", 11}}}},
          v.stream);
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !events("dropped").empty() && m_c.frame_count() >= 20; }, kScriptWaitMs));
    const std::vector<frame> frames = m_c.frame_list();
    QFile got(dir.filePath("client.h264"));
    ASSERT_TRUE(got.open(QIODevice::WriteOnly));
    for (const frame &f : frames)
        got.write(reinterpret_cast<const char *>(f.payload.data()), static_cast<qint64>(f.payload.size()));
    got.close();
    QProcess decode;
    decode.start("ffmpeg", {"-v", "error", "-nostdin", "-i", dir.filePath("client.h264"), "-f", "framemd5", "-"});
    ASSERT_TRUE(decode.waitForStarted(kvtest::deadlineMs(5000)) && decode.waitForFinished(kvtest::deadlineMs(120000)));
    EXPECT_EQ(decode.exitCode(), 0);
    EXPECT_TRUE(decode.readAllStandardError().trimmed().isEmpty()) << "the decoder met a damaged picture";
    const std::vector<std::string> client = md5_column(QString::fromUtf8(decode.readAllStandardOutput()));
    EXPECT_EQ(client.size(), frames.size()) << "each frame one whole picture";
    std::size_t at = 0;
    for (const std::string &md5 : client) {
        while (at < source.size() && source[at] != md5)
            ++at;
        ASSERT_LT(at, source.size()) << "a picture that is not the source's, or out of order";
        ++at;
    }
    EXPECT_LT(client.size(), source.size());
    std::printf("%zu of %zu pictures delivered with %zu packets lost\n", client.size(), source.size(),
                events("dropped").size());
}

} // namespace
