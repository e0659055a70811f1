// The IP speaker library against GStreamer's RTSP server with an audio
// back-channel as the speaker: Digest login, the stream path, file plays
// paced in real time and their reports. What the server received is
// measured with ffprobe.
#include "KvIPsound.h"

#include "KvTestSupport.h"
#include "LibraryReports.h"
#include "PulseNullSink.h"
#include "rtsp_test_util.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;

using speakertest::Reports;

// Gives each test a speaker server, a folder and a one-second WAV of its own. Tests open the
// connection themselves through start(), which passes &reports as the callback's user data, so the
// statuses of a test collect in that one list.
class SpeakerLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        received = dir.filePath(QStringLiteral("received.ulaw"));
        ASSERT_TRUE(server.start(QStringLiteral("rtsp_gst_backchannel_server.py"),
                                 {received, QStringLiteral("/MainStream"), QStringLiteral("admin"),
                                  QStringLiteral("secret")}))
            << server.errors().toStdString();
        // The tests dial port 554 as for a real speaker; this leads them to the port the server
        // got. TearDown passes null to take the redirection back, since it would otherwise outlive
        // the test.
        KvIPsoundRedirectPort("554", server.port().c_str());
        // One second of a tone.
        wav = dir.filePath(QStringLiteral("tone.wav"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                               QStringLiteral("lavfi"), QStringLiteral("-i"),
                                               QStringLiteral("sine=frequency=440:duration=1:sample_rate=16000"), wav});
        ASSERT_TRUE(ffmpeg.waitForFinished(kvtest::deadlineMs(30000)));
        ASSERT_EQ(ffmpeg.exitCode(), 0);
    }
    void TearDown() override
    {
        if (handle)
            KvIPsoundStopTalk(handle);
        KvIPsoundRedirectPort("554", nullptr);
    }
    void *start(const char *password, bool playFile = true)
    {
        // The password travels in the URL as the hex MD5 of its text. The string is a member
        // because the record holds only its c_str(): the pointer stays valid after this returns,
        // until the next start() replaces it.
        url = "/MainStream?username=admin&password=" +
              QCryptographicHash::hash(QByteArray(password), QCryptographicHash::Md5).toHex().toStdString();
        IPSoundTalkParam p{"127.0.0.1", "554", "admin", password, url.c_str(), playFile, &Reports::record, &reports};
        return KvIPsoundStartTalk(&p);
    }
    // Seconds of mu-law audio the server wrote.
    double receivedSeconds()
    {
        QProcess probe;
        // Raw mu-law has no header, so format, rate and channels must be given. One byte is one
        // sample: 24000 bytes at 8000 a second come out as 3.0 seconds.
        probe.start(QStringLiteral("ffprobe"),
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("mulaw"),
                     QStringLiteral("-ar"), QStringLiteral("8000"), QStringLiteral("-ac"), QStringLiteral("1"),
                     QStringLiteral("-show_entries"), QStringLiteral("format=duration"), QStringLiteral("-of"),
                     QStringLiteral("default=nw=1:nk=1"), received});
        // A failed probe, such as one made before the file exists, gives -1, which keeps a wait
        // for a minimum length polling.
        if (!probe.waitForFinished(kvtest::deadlineMs(30000)) || probe.exitCode() != 0)
            return -1;
        return probe.readAllStandardOutput().trimmed().toDouble();
    }
    qint64 receivedBytes() const { return QFile(received).size(); }

    // Declared before the server and so destroyed after it: the folder outlasts the process that
    // writes into it.
    QTemporaryDir dir;
    QString received;
    QString wav;
    std::string url;
    rtsptest::py_peer server;
    Reports reports;
    // Set while a connection is open. A test that stops it sets it back to null, or TearDown would
    // stop it a second time; after a failed ASSERT TearDown does the stopping.
    void *handle = nullptr;
};

TEST_F(SpeakerLibrary, a_one_second_file_played_three_times_arrives_as_three_seconds_with_progress)
{
    handle = start("secret");
    ASSERT_NE(handle, nullptr) << server.errors().toStdString();
    const QByteArray path = wav.toUtf8();
    IPSoundPlayFileParam play{path.constData(), 3};
    // Handed over without waiting for the connection, yet the list below still expects report 1
    // ahead of the progress reports.
    ASSERT_EQ(KvIPsoundSendPlayFile(handle, &play), 0);
    // 100 reports the play's end, 2 and 102 report failures. Waiting for all three ends the wait
    // early on a failure, and the comparison below then shows which codes came.
    ASSERT_TRUE(kvtest::waitUntil([&] { return reports.has(100) || reports.has(2) || reports.has(102); }, kWaitMs))
        << server.errors().toStdString();
    EXPECT_EQ(reports.codes(), (std::vector<std::pair<int, int>>{{1, 0}, {101, 1}, {101, 2}, {101, 3}, {100, 0}}));
    // The server writes what it got; the first packets may be lost while
    // its back-channel pipeline starts.
    ASSERT_TRUE(kvtest::waitUntil([&] { return receivedSeconds() >= 2.5; }, kWaitMs));
    // Three passes of one second make 3.0 seconds. The lower bound of 2.5 allows for the lost
    // start; a fourth pass would give about 4 and fail here.
    EXPECT_LE(receivedSeconds(), 3.1);
    const auto before = reports.codes().size();
    KvIPsoundStopTalk(handle);
    handle = nullptr;
    EXPECT_EQ(reports.codes().size(), before) << "no report after the stop";
}

TEST_F(SpeakerLibrary, stopping_ends_a_play_without_count)
{
    handle = start("secret");
    ASSERT_NE(handle, nullptr);
    const QByteArray path = wav.toUtf8();
    // A count of -1 repeats the file until the connection is stopped, so report 100 must not come.
    IPSoundPlayFileParam play{path.constData(), -1};
    ASSERT_EQ(KvIPsoundSendPlayFile(handle, &play), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return reports.has(101); }, kWaitMs)) << server.errors().toStdString();
    KvIPsoundStopTalk(handle);
    handle = nullptr;
    // Once the bytes in flight have landed, nothing more comes.
    ASSERT_TRUE(speakertest::waitUntilFileStill(received, kWaitMs));
    // The stop follows the first progress report, so far less than three passes can have arrived.
    EXPECT_LT(receivedSeconds(), 2.5);
    EXPECT_FALSE(reports.has(100));
}

TEST_F(SpeakerLibrary, an_mp3_plays_and_a_file_that_is_no_audio_is_a_send_failure)
{
    const QString mp3 = dir.filePath(QStringLiteral("tone.mp3"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), wav, mp3});
    ASSERT_TRUE(ffmpeg.waitForFinished(kvtest::deadlineMs(30000)));
    ASSERT_EQ(ffmpeg.exitCode(), 0);
    const QString junk = dir.filePath(QStringLiteral("junk.wav"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not audio");
    // Closing flushes the buffered text to disk before the library opens the file.
    f.close();

    const struct {
        QString path;
        std::vector<std::pair<int, int>> codes;
    } cases[] = {{mp3, {{1, 0}, {101, 1}, {100, 0}}},
                 {junk, {{1, 0}, {102, 0}}},
                 {dir.filePath(QStringLiteral("missing.mp3")), {{1, 0}, {102, 0}}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        {
            // Reports are recorded from the library's threads, hence the lock. Without the
            // clearing, the wait for report 1 would be met at once by the previous case's entry,
            // and the comparison would see both cases' codes.
            std::lock_guard<std::mutex> guard(reports.lock);
            reports.list.clear();
        }
        handle = start("secret");
        ASSERT_NE(handle, nullptr);
        // The connection is up before the file is handed over, so the order
        // of the reports is fixed.
        ASSERT_TRUE(kvtest::waitUntil([&] { return reports.has(1); }, kWaitMs)) << server.errors().toStdString();
        const QByteArray path = c.path.toUtf8();
        IPSoundPlayFileParam play{path.constData(), 1};
        // The call returns 0 even for the junk and missing files; their failure comes later as
        // report 102, with no 101 before it.
        ASSERT_EQ(KvIPsoundSendPlayFile(handle, &play), 0);
        ASSERT_TRUE(kvtest::waitUntil([&] { return reports.has(100) || reports.has(102); }, kWaitMs));
        EXPECT_EQ(reports.codes(), c.codes);
        KvIPsoundStopTalk(handle);
        handle = nullptr;
    }
}

TEST_F(SpeakerLibrary, a_closed_port_gives_no_handle)
{
    // Listening for a moment lets the system pick a free port; once closed, nothing answers there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const std::string closed = std::to_string(probe.serverPort());
    probe.close();
    KvIPsoundRedirectPort("554", closed.c_str());
    // With no connection at all the start itself fails: the caller learns it from the null handle,
    // and no report follows.
    EXPECT_EQ(start("secret"), nullptr);
    EXPECT_TRUE(reports.codes().empty());
}

TEST_F(SpeakerLibrary, a_wrong_password_is_reported_as_a_connect_failure)
{
    handle = start("wrong");
    // The server accepts the connection and only the login fails, so the start still gives a
    // handle and the failure arrives as report 2.
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !reports.codes().empty(); }, kWaitMs));
    EXPECT_EQ(reports.codes().front().first, 2);
    EXPECT_FALSE(reports.has(1));
}

} // namespace
