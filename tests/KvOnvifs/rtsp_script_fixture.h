#pragma once
// The scripted RTSP server (rtsp_script_server.py) as a test fixture: a
// scenario written to a file, the server started on it, a client connected,
// and what the server saw read back from its event lines.
#include "rtsp_test_util.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace rtsptest {

inline constexpr int kScriptWaitMs = 15000;

inline const char kSdp[] = "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=cam\r\nt=0 0\r\n"
                    "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:trackID=0\r\n";

inline QJsonObject standard_replies(const QString &sdp = kSdp)
{
    QJsonObject r;
    r["OPTIONS"] = make_reply("200 OK", {{"Public", "OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN, GET_PARAMETER"}});
    r["DESCRIBE"] = make_reply("200 OK", {{"Content-Type", "application/sdp"}, {"Content-Base", "rtsp://127.0.0.1:{port}/cam/"}},
                          sdp);
    r["SETUP"] = make_reply("200 OK", {{"Session", "S1;timeout=60"}, {"Transport", "RTP/AVP/TCP;unicast;interleaved=0-1"}});
    r["PLAY"] = make_reply("200 OK", {{"Session", "S1"}});
    return r;
}

// A few H.264 frames as interleaved packets: an IDR and P slices, one packet each.
inline bytes small_stream(int frames)
{
    bytes out;
    for (int i = 0; i < frames; ++i)
        append(out, interleave({0, 96, static_cast<uint16_t>(i), 3000u * static_cast<uint32_t>(i), 0x1234, true,
                                i == 0 ? bytes{0x65, 0x88, 0x80} : bytes{0x41, 0x9a, static_cast<uint8_t>(i)}}));
    return out;
}

// Starts the scripted server on a scenario, its files in dir. inject:
// requests of the server, each {"after": bytes of the stream, "raw": text};
// early: bytes of the stream sent ahead of the PLAY reply; more: further
// keys of the stream's scenario ("drip").
inline ::testing::AssertionResult start_script_server(py_peer &server, const QTemporaryDir &dir, QJsonObject scenario,
                                                      const bytes &stream = {}, const char *then = "hold",
                                                      const QJsonArray &inject = {}, int early = 0,
                                                      const QJsonObject &more = {})
{
    if (!dir.isValid())
        return ::testing::AssertionFailure() << "no temporary folder";
    if (!stream.empty()) {
        QFile f(dir.filePath("stream.bin"));
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(reinterpret_cast<const char *>(stream.data()), static_cast<qint64>(stream.size())) !=
                static_cast<qint64>(stream.size()))
            return ::testing::AssertionFailure() << "cannot write the stream file";
        QJsonObject st{{"file", dir.filePath("stream.bin")}, {"then", then}, {"inject", inject}, {"early", early}};
        for (auto it = more.begin(); it != more.end(); ++it)
            st[it.key()] = it.value();
        scenario["stream"] = st;
    }
    QFile f(dir.filePath("scenario.json"));
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(scenario).toJson()) < 0)
        return ::testing::AssertionFailure() << "cannot write the scenario";
    f.close();
    if (!server.start("rtsp_script_server.py", {dir.filePath("scenario.json")}))
        return ::testing::AssertionFailure() << server.errors().toStdString();
    return ::testing::AssertionSuccess();
}

class ScriptPeer : public ::testing::Test {
protected:
    void start(QJsonObject scenario, const bytes &stream = {}, const char *then = "hold", const QJsonArray &inject = {},
               int early = 0, const QJsonObject &more = {})
    {
        ASSERT_TRUE(start_script_server(m_server, m_dir, std::move(scenario), stream, then, inject, early, more));
    }
    void connect(const std::string &user = "admin", const std::string &password = "right")
    {
        m_client = boost::make_shared<rtsp::client>();
        m_param = make_param(m_cp, m_server.port(), "/cam", user, password);
        m_client->connect(m_param);
    }
    std::vector<QJsonObject> events(const char *kind)
    {
        return m_server.events(kind);
    }
    int count_requests(const char *method, int conn = 0)
    {
        int n = 0;
        for (const QJsonObject &o : events("request"))
            n += o["method"].toString() == method && (conn == 0 || o["conn"].toInt() == conn);
        return n;
    }
    // The Request-URIs of a method's requests, in order.
    std::vector<QString> request_uris(const char *method)
    {
        std::vector<QString> out;
        for (const QJsonObject &o : events("request"))
            if (o["method"].toString() == method)
                out.push_back(o["uri"].toString());
        return out;
    }
    bool wait_state(int state)
    {
        return kvtest::waitUntil(
            [&] {
                const auto s = m_c.state_list();
                return std::find(s.begin(), s.end(), state) != s.end();
            },
            kScriptWaitMs);
    }
    void TearDown() override
    {
        if (m_client)
            m_client->close();
    }

    QTemporaryDir m_dir;
    py_peer m_server;
    std::shared_ptr<collector> m_cp = std::make_shared<collector>();
    collector &m_c = *m_cp;
    rtsp::client::connect_param m_param;
    boost::shared_ptr<rtsp::client> m_client;
};

} // namespace rtsptest
