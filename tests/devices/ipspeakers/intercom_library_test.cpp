// The speaker library's intercom against GStreamer's RTSP server with an
// audio back-channel as the speaker and a private PulseAudio null sink as
// this machine's sound: a tone heard by the microphone reaches the speaker
// (the back-channel's mu-law, decoded by ffmpeg), the speaker's tone reaches
// the loudspeaker (a recording of the sink's monitor), and the stop ends both.
#include "KvIPsound.h"

#include "KvTestSupport.h"
#include "LibraryReports.h"
#include "PulseNullSink.h"
#include "rtsp_test_util.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr int kIntercomWaitMs = 60000;
constexpr int kMicrophoneHz = 440;
constexpr int kSpeakerHz = 1000;
constexpr double kHeardAmplitude = 2000; // the tones are played at about 16000
constexpr double kSilentAmplitude = 300;
constexpr std::size_t kWindow = speakertest::kToneRate / 2; // half a second

class SpeakerIntercom : public ::testing::Test {
protected:
    // One sound server for the suite: the desktop sound system connects once.
    static void SetUpTestSuite()
    {
        s_pulse = new speakertest::PulseNullSink;
        s_pulseRunning = s_pulse->start();
    }
    static void TearDownTestSuite()
    {
        delete s_pulse;
        s_pulse = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_pulseRunning) << "pulseaudio did not start";
        ASSERT_TRUE(dir.isValid());
        received = dir.filePath(QStringLiteral("received.ulaw"));
        ASSERT_TRUE(server->start(QStringLiteral("rtsp_gst_backchannel_server.py"),
                                  {received, QStringLiteral("/MainStream"), QStringLiteral("admin"),
                                   QStringLiteral("secret"), QString::number(kSpeakerHz)}))
            << server->errors().toStdString();
        KvIPsoundRedirectPort("554", server->port().c_str());
    }
    void TearDown() override
    {
        if (handle)
            KvIPsoundStopTalk(handle);
        KvIPsoundRedirectPort("554", nullptr);
        s_pulse->stopTone();
        s_pulse->stopRecording();
    }
    void *startIntercom(const char *password)
    {
        url = "/MainStream?username=admin&password=" +
              QCryptographicHash::hash(QByteArray(password), QCryptographicHash::Md5).toHex().toStdString();
        IPSoundTalkParam p{"127.0.0.1", "554", "admin", password, url.c_str(), false, &speakertest::Reports::record,
                           &reports};
        return KvIPsoundStartTalk(&p);
    }
    // The microphone's tone in the last half second the speaker received.
    double speakerHeard(int hz)
    {
        const std::vector<int16_t> got = speakertest::decodeMulaw(received);
        return got.size() < kWindow ? 0 : speakertest::toneAmplitude(got, got.size() - kWindow, kWindow, hz);
    }
    // The tone in the last half second the loudspeaker played.
    static double loudspeakerPlayed(int hz)
    {
        const std::vector<int16_t> &got = s_pulse->recorded();
        return got.size() < kWindow ? 0 : speakertest::toneAmplitude(got, got.size() - kWindow, kWindow, hz);
    }
    std::vector<int> codes()
    {
        std::vector<int> out;
        for (const auto &c : reports.codes())
            out.push_back(c.first);
        return out;
    }

    static speakertest::PulseNullSink *s_pulse;
    static bool s_pulseRunning;
    QTemporaryDir dir;
    QString received;
    std::string url;
    std::unique_ptr<rtsptest::py_peer> server = std::make_unique<rtsptest::py_peer>();
    speakertest::Reports reports;
    void *handle = nullptr;
};

speakertest::PulseNullSink *SpeakerIntercom::s_pulse = nullptr;
bool SpeakerIntercom::s_pulseRunning = false;

TEST_F(SpeakerIntercom, sound_travels_both_ways_until_the_intercom_stops)
{
    ASSERT_TRUE(s_pulse->playTone(kMicrophoneHz));
    ASSERT_TRUE(s_pulse->record());
    handle = startIntercom("secret");
    ASSERT_NE(handle, nullptr) << server->errors().toStdString();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !codes().empty(); }, kIntercomWaitMs))
        << server->errors().toStdString();
    EXPECT_EQ(codes(), std::vector<int>{1});

    // Microphone → speaker: the tone played into the capture side.
    ASSERT_TRUE(kvtest::waitUntil([&] { return speakerHeard(kMicrophoneHz) > kHeardAmplitude; }, kIntercomWaitMs))
        << "the speaker heard " << speakerHeard(kMicrophoneHz) << "; " << server->errors().toStdString();
    // Speaker → loudspeaker: the server's tone, played on this machine.
    ASSERT_TRUE(kvtest::waitUntil([&] { return loudspeakerPlayed(kSpeakerHz) > kHeardAmplitude; }, kIntercomWaitMs))
        << "the loudspeaker played " << loudspeakerPlayed(kSpeakerHz);

    KvIPsoundStopTalk(handle);
    handle = nullptr;
    const std::vector<int> atStop = codes();
    // The loudspeaker falls silent: a second of recording after the stop,
    // past what the sound server still held, carries none of the tone.
    const std::size_t stoppedAt = s_pulse->recorded().size();
    ASSERT_TRUE(kvtest::waitUntil([&] { return s_pulse->recorded().size() >= stoppedAt + 3 * kWindow; },
                                  kIntercomWaitMs));
    EXPECT_LT(speakertest::toneAmplitude(s_pulse->recorded(), stoppedAt + kWindow, 2 * kWindow, kSpeakerHz),
              kSilentAmplitude);
    // The speaker hears no more: the back-channel's file stops growing
    // while the microphone's tone still plays.
    ASSERT_TRUE(speakertest::waitUntilFileStill(received, kIntercomWaitMs));
    EXPECT_EQ(codes(), atStop) << "no report after the stop";
}

TEST_F(SpeakerIntercom, the_speaker_going_away_is_reported_as_closed_by_the_peer)
{
    handle = startIntercom("secret");
    ASSERT_NE(handle, nullptr) << server->errors().toStdString();
    ASSERT_TRUE(kvtest::waitUntil([&] { return reports.has(1); }, kIntercomWaitMs)) << server->errors().toStdString();
    server.reset(); // ended by its process id
    ASSERT_TRUE(kvtest::waitUntil([&] { return codes().size() >= 2; }, kIntercomWaitMs));
    EXPECT_EQ(codes(), (std::vector<int>{1, 3}));
}

TEST_F(SpeakerIntercom, a_wrong_password_is_a_connect_failure)
{
    handle = startIntercom("wrong");
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !codes().empty(); }, kIntercomWaitMs));
    EXPECT_EQ(codes(), std::vector<int>{2});
}

} // namespace
