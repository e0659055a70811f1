// A live window broadcasts a typed text to a simulated speaker (GStreamer's
// RTSP server with an audio back-channel) through the live view's speaker
// calls, the speaker manager, espeak-ng and the speaker library; the speaker
// drops during the broadcast and the rest is played once it is back.
#include "PreviewFixture.h"

#include "IPSpeakerManager.h"
#include "KvEquipmentModel.h"
#include "KvIPsound.h"
#include "KvIpSpeakerLiveView.h"
#include "KvIpSpeakerFacade.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "PulseNullSink.h"
#include "previewTalkWidget.h"
#include "rtsp_test_util.h"

#include <QFile>

using namespace pvtest;

namespace {

constexpr int kWaitMs = 60000;
constexpr int kSpeakerToneHz = 1000;
constexpr int kMicrophoneToneHz = 440;
constexpr double kToneHeard = 2000;
constexpr std::size_t kToneWindow = speakertest::kToneRate / 2;

class LiveBroadcast : public Preview {
protected:
    void SetUp() override
    {
        Preview::SetUp();
        PreviewVideo::m_nOpenTalk = 0;
        received = dir.path() + QStringLiteral("/received.ulaw");
        ASSERT_TRUE(server.start(QStringLiteral("rtsp_gst_backchannel_server.py"),
                                 {received, QStringLiteral("/MainStream"), QStringLiteral("admin"),
                                  QStringLiteral("secret"), QString::number(kSpeakerToneHz)}))
            << server.errors().toStdString();
        KvIPsoundRedirectPort("554", server.port().c_str());

        DeviceIteminfo *recorder = addDevice(1, 4, 2);
        camera = addChannel(recorder, 0);
        speaker = addDevice(9, 4, 1);
        speaker->m_devType = 1000;
        speaker->m_address = QStringLiteral("127.0.0.1");
        speaker->m_user = QStringLiteral("admin");
        speaker->m_password = QStringLiteral("secret");
        model = std::make_unique<KvEquipmentModel>();
        model->addDeviceInfo(speaker, false);
        manager = std::make_unique<kvspeaker::IPSpeakerManager>(model.get());

        KvIpSpeakerBackend b;
        b.relatedSpeaker = [this](kvChannelData *ch) { return ch == camera ? speaker : nullptr; };
        b.existedAudioText = [](const QString &) { return false; };
        IPSpeakerManager::setBackend(b);
        kvspeaker::installLiveViewSpeakers(manager.get());

        frame = std::make_unique<PreviewVideoFrame>(nullptr, false);
        frame->resize(320, 240);
        frame->setChannel(camera, true, true);
        frame->show();
        settleWorker();
        ipspeakerOfflineTaskManager::getOfflineManager()->clear();
    }
    void TearDown() override
    {
        frame.reset();
        manager.reset();
        model.reset();
        IPSpeakerManager::setBackend(KvIpSpeakerBackend());
        kvspeaker::installLiveViewSpeakers(nullptr);
        ipspeakerOfflineTaskManager::getOfflineManager()->clear();
        KvIPsoundRedirectPort("554", nullptr);
        PreviewVideo::m_nOpenTalk = 0;
        Preview::TearDown();
    }
    PreviewVideo *video() { return frame->video(); }
    qint64 receivedBytes() const { return QFile(received).size(); }
    static int progress() { return previewTalkWidget::GetInstance()->getReportProgress(); }

    rtsptest::py_peer server;
    QString received;
    kvChannelData *camera = nullptr;
    DeviceIteminfo *speaker = nullptr;
    std::unique_ptr<KvEquipmentModel> model;
    std::unique_ptr<kvspeaker::IPSpeakerManager> manager;
    std::unique_ptr<PreviewVideoFrame> frame;
};

TEST_F(LiveBroadcast, a_typed_text_reaches_the_speaker_and_resumes_after_the_speaker_returns)
{
    BroadcastInfo info;
    info.content = QStringLiteral("Please leave the building");
    info.playCount = 3;
    KvVideoscreenVoiceEditWidget::s_BroadcastInfo = info;
    video()->openOrCloseVoiceBroadcast(info);
    ASSERT_TRUE(video()->isBroadcastOpen()) << server.errors().toStdString();
    ASSERT_TRUE(kvtest::waitUntil([&] { return progress() >= 1 && receivedBytes() > 0; }, kWaitMs))
        << server.errors().toStdString();

    // The speaker drops: the window ends its broadcast and keeps the rest.
    speaker->m_connectStatus = 0;
    emit model->devConnectStatusChange(9);
    EXPECT_FALSE(video()->isBroadcastOpen());
    const QList<offLineTask> tasks = ipspeakerOfflineTaskManager::getOfflineManager()->tasks();
    ASSERT_EQ(tasks.size(), 1);
    const int playedBefore = tasks.first().info.playedCount;
    EXPECT_GE(playedBefore, 1);
    EXPECT_LT(playedBefore, 3);
    EXPECT_EQ(manager->entry(speaker), nullptr) << "the window closed the connection";
    const qint64 bytesBefore = receivedBytes();

    // It comes back: the rest is played and counted on.
    speaker->m_connectStatus = 1;
    ipspeakerOfflineTaskManager::getOfflineManager()->implementOfflineTask();
    // The text is spoken again first, which a loaded machine takes its time over.
    ASSERT_TRUE(kvtest::waitUntil([&] { return video()->isBroadcastOpen(); }, kWaitMs)) << server.errors().toStdString();
    EXPECT_EQ(progress(), playedBefore);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !video()->isBroadcastOpen(); }, kWaitMs))
        << server.errors().toStdString();
    EXPECT_EQ(progress(), 3);
    EXPECT_GT(receivedBytes(), bytesBefore);
    EXPECT_TRUE(ipspeakerOfflineTaskManager::getOfflineManager()->tasks().isEmpty());
    EXPECT_EQ(manager->entry(speaker), nullptr);
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
}

// The window's intercom over the manager and the library: the operator's
// microphone (a tone played into a PulseAudio null sink) reaches the speaker,
// the speaker's sound reaches this machine's output, and closing the intercom
// from the window ends both.
TEST_F(LiveBroadcast, a_window_intercom_carries_sound_both_ways_until_the_window_closes_it)
{
    speakertest::PulseNullSink pulse;
    ASSERT_TRUE(pulse.start());
    ASSERT_TRUE(pulse.playTone(kMicrophoneToneHz));
    ASSERT_TRUE(pulse.record());
    auto lastHalfSecond = [](const std::vector<int16_t> &s, int hz) {
        return s.size() < kToneWindow ? 0.0 : speakertest::toneAmplitude(s, s.size() - kToneWindow, kToneWindow, hz);
    };

    video()->openIpSpeakerTalk();
    ASSERT_TRUE(video()->isIpSpeakerTalkOpen());
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 1);
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return lastHalfSecond(speakertest::decodeMulaw(received), kMicrophoneToneHz) > kToneHeard; }, kWaitMs))
        << server.errors().toStdString();
    ASSERT_TRUE(kvtest::waitUntil([&] { return lastHalfSecond(pulse.recorded(), kSpeakerToneHz) > kToneHeard; },
                                  kWaitMs));
    EXPECT_TRUE(video()->isIpSpeakerTalkOpen()) << "the connected report leaves the intercom open";

    video()->openIpSpeakerTalk();
    EXPECT_FALSE(video()->isIpSpeakerTalkOpen());
    EXPECT_EQ(manager->entry(speaker), nullptr);
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
    ASSERT_TRUE(speakertest::waitUntilFileStill(received, kWaitMs));
    const std::size_t stoppedAt = pulse.recorded().size();
    ASSERT_TRUE(kvtest::waitUntil([&] { return pulse.recorded().size() >= stoppedAt + 2 * kToneWindow; }, kWaitMs));
    EXPECT_LT(speakertest::toneAmplitude(pulse.recorded(), stoppedAt, 2 * kToneWindow, kSpeakerToneHz), 300);
}

} // namespace
