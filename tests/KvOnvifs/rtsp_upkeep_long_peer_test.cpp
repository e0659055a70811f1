// A long session against the scripted RTSP server: a camera with a short
// session time-out whose Public list has neither parameter method streams for
// 90 s, and the client keeps that one session all the while.
#include "KvTestSupport.h"
#include "rtsp_script_fixture.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace rtsptest;

namespace {

// Time-out 10 s, no SET_PARAMETER or GET_PARAMETER listed, a picture every
// 500 ms for 90 s after the first three. OPTIONS naming the session every 5 s
// keeps it: without keep-alives such a camera dropped the session at every
// time-out, and the seconds until the next session were lost from the video.
TEST_F(ScriptPeer, a_ninety_second_stream_with_time_out_ten_and_no_parameter_methods_keeps_one_session)
{
    constexpr int kSeconds = 90;
    constexpr int kEveryMs = 500;
    constexpr int kTimeoutS = 10;
    QJsonArray drip;
    for (int i = 0; i < kSeconds * 1000 / kEveryMs + 20; ++i) {
        const uint16_t seq = static_cast<uint16_t>(3 + i);
        const bytes unit =
            interleave({0, 96, seq, 3000u * seq, 0x1234, true, {0x41, 0x9a, static_cast<uint8_t>(seq)}});
        drip.append(QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(unit.data()), static_cast<int>(unit.size())).toHex()));
    }
    QJsonObject replies = standard_replies();
    replies["OPTIONS"] = make_reply("200 OK", {{"Public", "OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN"}});
    replies["SETUP"] = make_reply("200 OK", {{"Session", QString("S1;timeout=%1").arg(kTimeoutS)},
                                             {"Transport", "RTP/AVP/TCP;unicast;interleaved=0-1"}});
    const QJsonObject stream{
        {"hex", drip}, {"every_ms", kEveryMs}, {"seconds", kSeconds}, {"beside_requests", true}};
    start(QJsonObject{{"replies", replies}, {"enforce_timeout", kTimeoutS}}, small_stream(3), "hold", {}, 0,
          QJsonObject{{"drip", stream}});
    connect();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !events("drip_end").empty() || !events("expired").empty(); },
                                  (kSeconds + 30) * 1000))
        << m_server.lines().join('\n').toStdString();
    EXPECT_TRUE(events("expired").empty()) << "the server dropped the session";
    const auto ends = events("drip_end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]["reason"].toString(), "done") << "the stream ran its 90 s";
    const int sent = ends[0]["sent"].toInt();
    EXPECT_GE(sent, kSeconds * 1000 / kEveryMs / 2);
    EXPECT_EQ(events("connect").size(), 1u);
    EXPECT_EQ(m_c.states_told(1), std::vector<int>{rtsp::client::connected});
    // The last picture may wait for the packet after it.
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_c.frame_count() + 1 >= static_cast<std::size_t>(3 + sent); }, kScriptWaitMs));
    // One OPTIONS opens the session; then one every 5 s (half the time-out),
    // each naming the session.
    std::vector<QJsonObject> options;
    for (const QJsonObject &o : events("request"))
        if (o["method"].toString() == "OPTIONS")
            options.push_back(o);
    EXPECT_GE(static_cast<int>(options.size()), 1 + kSeconds / (kTimeoutS / 2) - 2);
    for (std::size_t i = 1; i < options.size(); ++i)
        EXPECT_EQ(options[i]["session"].toString(), "S1") << i;
    EXPECT_EQ(count_requests("GET_PARAMETER") + count_requests("SET_PARAMETER"), 0);
}

} // namespace
