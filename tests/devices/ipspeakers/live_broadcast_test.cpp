// A live window broadcasts a typed text to a simulated speaker (GStreamer's
// RTSP server with an audio back-channel) through the live view's speaker
// calls, the speaker manager, espeak-ng and the speaker library; the speaker
// drops during the broadcast and the rest is played once it is back. Two
// windows, or a window and the alarm audio page's try, speak one text into
// one file on two speakers.
#include "PreviewFixture.h"

#include "FakeSpeech.h"

#include "IPSpeakerManager.h"
#include "KvClientSvgPushBtn.h"
#include "KvEquipmentModel.h"
#include "KvIPsound.h"
#include "KvIpSpeakerLiveView.h"
#include "KvIpSpeakerFacade.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "PulseNullSink.h"
#include "KvXPComboBox.h"
#include "kvAlarmSpkAudioConfig.h"
#include "previewTalkWidget.h"
#include "rtsp_test_util.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>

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

        recorder = addDevice(1, 4, 2);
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
        // Its folder lies in this test's settings folder, which goes now.
        delete kvspeaker::textToAudioFileManager::instance();
        KvIPsoundRedirectPort("554", nullptr);
        PreviewVideo::m_nOpenTalk = 0;
        Preview::TearDown();
    }
    PreviewVideo *video() { return frame->video(); }
    qint64 receivedBytes() const { return QFile(received).size(); }
    static int progress() { return previewTalkWidget::GetInstance()->getReportProgress(); }
    // A text typed for broadcast, as the voice edit dialog leaves it.
    static BroadcastInfo typedForBroadcast(const QString &content)
    {
        BroadcastInfo info;
        info.content = content;
        KvVideoscreenVoiceEditWidget::s_BroadcastInfo = info;
        return info;
    }
    // No broadcast open, no talk counted and nothing reached the speaker.
    void expectNothingOpened()
    {
        EXPECT_EQ(manager->entry(speaker), nullptr);
        EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
        EXPECT_EQ(receivedBytes(), 0);
    }

    rtsptest::py_peer server;
    QString received;
    DeviceIteminfo *recorder = nullptr;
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
    // Opened once the text is spoken into its file.
    ASSERT_TRUE(kvtest::waitUntil([&] { return video()->isBroadcastOpen(); }, kWaitMs)) << server.errors().toStdString();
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

// The text is spoken while the live view goes on: the window's call returns
// at once, the GUI thread's timers keep firing while the speech program
// works for several idle bounds, and the broadcast opens at its end.
TEST_F(LiveBroadcast, a_slow_synthesis_leaves_the_window_running_and_the_broadcast_opens_at_its_end)
{
    speechtest::FakeSpeech fake(dir);
    BroadcastInfo info;
    info.content = QStringLiteral("Slowly spoken");
    info.playCount = 1;
    KvVideoscreenVoiceEditWidget::s_BroadcastInfo = info;
    speechtest::SlowRun slow(fake);
    video()->openOrCloseVoiceBroadcast(info);
    EXPECT_LT(slow.took.elapsed(), 1000) << "the window waited for the speech program";
    EXPECT_FALSE(video()->isBroadcastOpen());
    speechtest::Heartbeat heart;
    ASSERT_TRUE(kvtest::waitUntil([&] { return video()->isBroadcastOpen(); }, kWaitMs)) << server.errors().toStdString();
    EXPECT_EQ(fake.endedRuns(), 1);
    slow.expectEventLoopRan(heart);
    ASSERT_TRUE(kvtest::waitUntil([&] { return progress() >= 1 && receivedBytes() > 0; }, kWaitMs))
        << server.errors().toStdString();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !video()->isBroadcastOpen(); }, kWaitMs));
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
}

// A speech program that does nothing for the idle bound is ended: the
// operator is told that the text gave no audio and nothing is opened.
TEST_F(LiveBroadcast, a_hung_synthesis_is_ended_after_the_idle_bound_and_the_operator_told)
{
    const int idleBoundMs = kvtest::deadlineMs(1000);
    speechtest::IdleBound bound(idleBoundMs);
    speechtest::FakeSpeech fake(dir);
    fake.hang();
    clearMessage();
    const BroadcastInfo info = typedForBroadcast(QStringLiteral("Never spoken"));
    QElapsedTimer took;
    took.start();
    video()->openOrCloseVoiceBroadcast(info);
    EXPECT_LT(took.elapsed(), 1000);
    const QString told = LoadStringFromID(PreviewVideo::kMsgNoAudioFile);
    ASSERT_FALSE(told.isEmpty());
    ASSERT_TRUE(kvtest::waitUntil([&] { return lastMessage() == told; }, kWaitMs));
    EXPECT_GE(took.elapsed(), idleBoundMs);
    EXPECT_EQ(fake.startedRuns(), 1);
    EXPECT_FALSE(video()->isBroadcastOpen());
    expectNothingOpened();
}

// A window closed while its text is spoken gets nothing: no broadcast, no
// connection to the speaker, no file kept for it.
TEST_F(LiveBroadcast, a_window_closed_during_the_synthesis_gets_nothing)
{
    speechtest::FakeSpeech fake(dir);
    fake.sleep(1);
    const BroadcastInfo info = typedForBroadcast(QStringLiteral("Spoken for a closed window"));
    video()->openOrCloseVoiceBroadcast(info);
    ASSERT_TRUE(kvtest::waitUntil([&] { return fake.startedRuns() == 1; }, kWaitMs));
    frame.reset();
    ASSERT_TRUE(kvtest::waitUntil([&] { return fake.endedRuns() == 1; }, kWaitMs));
    const QString folder = kvspeaker::textToAudioFileManager::getTextToAudioFile()->folder();
    ASSERT_TRUE(kvtest::waitUntil([&] { return QDir(folder).entryList(QDir::Files).isEmpty(); }, kWaitMs))
        << "the file was kept";
    ASSERT_TRUE(speechtest::turnEventLoop());
    expectNothingOpened();
}

// A second broadcast asked while the first text is still spoken replaces it:
// the first text's answer opens nothing and its file goes, the second opens.
TEST_F(LiveBroadcast, a_second_request_during_the_synthesis_replaces_the_first)
{
    speechtest::FakeSpeech fake(dir);
    fake.sleep(1);
    BroadcastInfo first;
    first.content = QStringLiteral("First thoughts");
    BroadcastInfo second;
    second.content = QStringLiteral("Second thoughts");
    KvVideoscreenVoiceEditWidget::s_BroadcastInfo = second;
    video()->openOrCloseVoiceBroadcast(first);
    video()->openOrCloseVoiceBroadcast(second);
    ASSERT_TRUE(kvtest::waitUntil([&] { return fake.endedRuns() >= 1; }, kWaitMs));
    ASSERT_TRUE(speechtest::turnEventLoop());
    if (fake.endedRuns() == 1)
        EXPECT_FALSE(video()->isBroadcastOpen()) << "the replaced text opened a broadcast";
    ASSERT_TRUE(kvtest::waitUntil([&] { return video()->isBroadcastOpen(); }, kWaitMs)) << server.errors().toStdString();
    EXPECT_EQ(fake.startedRuns(), 2);
    const QString folder = kvspeaker::textToAudioFileManager::getTextToAudioFile()->folder();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1) << "the replaced text's file was kept";
    video()->openOrCloseVoiceBroadcast(second);
    EXPECT_FALSE(video()->isBroadcastOpen());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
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

// The first use makes the speech files' manager on the GUI thread, which
// asks the program for its voices: a voice list that hangs holds neither
// the window nor the live view; after the idle bound the list is ended and
// the text is spoken in the program's own voice.
TEST_F(LiveBroadcast, a_hung_voice_list_at_first_use_holds_nothing_and_the_text_is_spoken_after_the_idle_bound)
{
    ASSERT_EQ(kvspeaker::textToAudioFileManager::instance(), nullptr) << "made before its first use";
    const int idleBoundMs = kvtest::deadlineMs(2000);
    speechtest::IdleBound bound(idleBoundMs);
    speechtest::FakeSpeech fake(dir);
    fake.hangVoiceList();
    BroadcastInfo info = typedForBroadcast(QStringLiteral("Spoken in the plain voice"));
    info.playCount = 1;
    KvVideoscreenVoiceEditWidget::s_BroadcastInfo = info;
    QElapsedTimer took;
    took.start();
    video()->openOrCloseVoiceBroadcast(info);
    EXPECT_LT(took.elapsed(), idleBoundMs) << "the window waited for the voice list";
    speechtest::Heartbeat heart;
    ASSERT_TRUE(kvtest::waitUntil([&] { return fake.voiceListRuns() == 1; }, kWaitMs));
    EXPECT_EQ(fake.startedRuns(), 0) << "spoken before the voices were known";
    ASSERT_TRUE(kvtest::waitUntil([&] { return video()->isBroadcastOpen(); }, kWaitMs)) << server.errors().toStdString();
    EXPECT_GE(took.elapsed(), idleBoundMs);
    EXPECT_GT(heart.beats, idleBoundMs / 20 / 10) << "the event loop stood still";
    EXPECT_EQ(fake.voiceListRuns(), 1);
    EXPECT_EQ(fake.startedRuns(), 1);
    EXPECT_TRUE(kvspeaker::textToAudioFileManager::getTextToAudioFile()->voice().isEmpty());
    ASSERT_TRUE(kvtest::waitUntil([&] { return receivedBytes() > 0; }, kWaitMs)) << server.errors().toStdString();
}

// A second camera related to a second speaker beside the first, its window
// and the alarm audio page.
class SharedSpokenFile : public LiveBroadcast {
protected:
    void SetUp() override
    {
        LiveBroadcast::SetUp();
        if (HasFatalFailure())
            return;
        camera2 = addChannel(recorder, 1);
        speaker2 = addDevice(8, 4, 1);
        speaker2->m_devType = 1000;
        speaker2->m_address = speaker->m_address;
        speaker2->m_user = speaker->m_user;
        speaker2->m_password = speaker->m_password;
        model->addDeviceInfo(speaker2, false);
        KvIpSpeakerBackend b = IPSpeakerManager::backend();
        b.relatedSpeaker = [this](kvChannelData *ch) {
            return ch == camera ? speaker : ch == camera2 ? speaker2 : nullptr;
        };
        IPSpeakerManager::setBackend(b);
        frame2 = std::make_unique<PreviewVideoFrame>(nullptr, false);
        frame2->resize(320, 240);
        frame2->setChannel(camera2, true, true);
        frame2->show();
        settleWorker();
    }
    void TearDown() override
    {
        page.reset();
        frame2.reset();
        LiveBroadcast::TearDown();
    }
    static QStringList spokenFiles()
    {
        return QDir(kvspeaker::textToAudioFileManager::getTextToAudioFile()->folder()).entryList(QDir::Files);
    }
    static BroadcastInfo endless(const QString &text)
    {
        BroadcastInfo info;
        info.content = text;
        info.playCount = -1;
        return info;
    }

    kvChannelData *camera2 = nullptr;
    DeviceIteminfo *speaker2 = nullptr;
    std::unique_ptr<PreviewVideoFrame> frame2;
    std::unique_ptr<kvAlarmSpkAudioConfig> page;
};

// Two windows broadcast one text, asked while it is spoken: one run, one
// file on both speakers. The one that ends first leaves the file to the
// other's speaker, which still plays it; it goes with the last.
TEST_F(SharedSpokenFile, two_windows_broadcasting_one_text_keep_its_file_until_both_have_ended)
{
    speechtest::FakeSpeech fake(dir);
    fake.sleep(1);
    const BroadcastInfo info = endless(QStringLiteral("Both halls please"));
    KvVideoscreenVoiceEditWidget::s_BroadcastInfo = info;
    video()->openOrCloseVoiceBroadcast(info);
    frame2->video()->openOrCloseVoiceBroadcast(info);
    ASSERT_TRUE(kvtest::waitUntil([&] { return video()->isBroadcastOpen() && frame2->video()->isBroadcastOpen(); },
                                  kWaitMs))
        << server.errors().toStdString();
    EXPECT_EQ(fake.startedRuns(), 1);
    const QStringList files = spokenFiles();
    ASSERT_EQ(files.size(), 1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return receivedBytes() > 0; }, kWaitMs)) << server.errors().toStdString();

    frame2->video()->openOrCloseVoiceBroadcast(info);
    EXPECT_FALSE(frame2->video()->isBroadcastOpen());
    EXPECT_EQ(manager->entry(speaker2), nullptr);
    ASSERT_TRUE(speechtest::turnEventLoop());
    EXPECT_TRUE(video()->isBroadcastOpen());
    ASSERT_NE(manager->entry(speaker), nullptr);
    EXPECT_EQ(spokenFiles(), files) << "the other window's speaker still plays it";

    video()->openOrCloseVoiceBroadcast(info);
    EXPECT_FALSE(video()->isBroadcastOpen());
    EXPECT_TRUE(spokenFiles().isEmpty()) << "kept after its last user";
}

// The alarm audio page tries on its speaker the text a window broadcasts on
// another: the try plays once and ends; the window's speaker still has the
// file, which goes when the window's broadcast ends.
TEST_F(SharedSpokenFile, the_alarm_page_trying_a_text_a_window_broadcasts_leaves_the_window_its_file)
{
    const QString text = QStringLiteral("Tried and broadcast");
    video()->openOrCloseVoiceBroadcast(endless(text));
    ASSERT_TRUE(kvtest::waitUntil([&] { return video()->isBroadcastOpen(); }, kWaitMs)) << server.errors().toStdString();
    const QStringList files = spokenFiles();
    ASSERT_EQ(files.size(), 1);

    page = std::make_unique<kvAlarmSpkAudioConfig>();
    page->show();
    page->setCurIpSpeaker(speaker2);
    page->audioTypeBox(2)->setCurrentText(LoadStringFromID(2809));
    page->textEdit(2)->setText(text);
    page->remoteButton(2)->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->runningRemoteTry() == page->remoteButton(2); }, kWaitMs));
    EXPECT_EQ(spokenFiles(), files) << "the try was handed the window's file";
    // Played once by the library to its end.
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->runningRemoteTry() == nullptr; }, kWaitMs))
        << server.errors().toStdString();
    EXPECT_EQ(manager->entry(speaker2), nullptr);
    EXPECT_TRUE(video()->isBroadcastOpen());
    EXPECT_EQ(spokenFiles(), files) << "the window's speaker still plays it";

    video()->openOrCloseVoiceBroadcast(endless(text));
    EXPECT_FALSE(video()->isBroadcastOpen());
    EXPECT_TRUE(spokenFiles().isEmpty());
}

} // namespace
