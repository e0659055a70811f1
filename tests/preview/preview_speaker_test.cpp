// What a live window does with the IP speaker related to its camera
// (intercom, voice broadcast, the speaker's statuses, the queue of
// interrupted broadcasts), with its picture parameters and with the fisheye
// dialog. The speaker subsystem is a recording fake behind its stand-ins.
#include "PreviewFixture.h"

#include "Dialog_Base.h"
#include "FisheyeWidget.h"
#include "KvClientSvgPushBtn.h"
#include "KvFisheyeModeWidget.h"
#include "KvDialogRunner.h"
#include "KvEquipmentModel.h"
#include "KvIpSpeakerFacade.h"
#include "KvPreview.h"
#include "KvVideoscreenVoiceEdit.h"
#include "KvWidgetAction.h"
#include "KvVideoScreen.h"
#include "KvAppSettings.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "previewTalkWidget.h"
#include "VideoControlBarManager.h"
#include "kvpopupwidget.h"

#include <QCursor>
#include <QApplication>
#include <QMouseEvent>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <cstring>

using namespace pvtest;

namespace {

// The speaker library and configuration as a recording fake.
struct FakeSpeakers {
    // The related-speaker lookup hands out this device only for the channel held in `camera`, and
    // null for any other channel. A test can therefore take the speaker away by clearing `camera`
    // and need not touch the window.
    DeviceIteminfo *speaker = nullptr;
    kvChannelData *camera = nullptr;
    // Makes both start calls return false. They still record the call, the channel and the
    // receiver first, so a refused start shows up in `calls` just like an accepted one.
    bool refuse = false;
    QString error;
    // Handed out for every text, and the fake writes no file there. An empty path stands for a
    // text that could not be turned into audio.
    QString audioPath = QStringLiteral("/tmp/spoken.wav");
    QStringList alarmTexts;
    // Every backend call except the two lookups is appended here in the order it arrives. Tests
    // compare the whole list, so it checks order and the absence of extra calls as well as
    // presence.
    QStringList calls;
    // The number of plays the last broadcast start asked for. The initial -1 is also the value an
    // endless broadcast passes, so a test that expects -1 has to put another number here first.
    int plays = -1;
    QString playedPath;
    qint64 channelId = -1;
    // The object the start call named as the target of status signals. Tests check it because a
    // window reacts only to statuses that carry its own address.
    QObject *receiver = nullptr;

    // The stored functions capture `this`, so the fake must outlive its installation. The fixtures
    // put a default backend back in TearDown, while the fake member still exists.
    void install()
    {
        KvIpSpeakerBackend b;
        b.relatedSpeaker = [this](kvChannelData *ch) { return ch == camera ? speaker : nullptr; };
        b.startIntercom = [this](DeviceIteminfo *, qint64 ch, QString &err, QObject *r) {
            calls << QStringLiteral("startIntercom");
            channelId = ch;
            receiver = r;
            // The error text is copied whether or not the start is refused, so a test sets `error`
            // together with `refuse` when it wants a message to be shown.
            err = error;
            return !refuse;
        };
        b.stopIntercom = [this](DeviceIteminfo *) { calls << QStringLiteral("stopIntercom"); };
        b.startPlayAudioFile = [this](DeviceIteminfo *, qint64 ch, QString &err, const QString &path, int n, QObject *r) {
            calls << QStringLiteral("startPlay");
            channelId = ch;
            playedPath = path;
            plays = n;
            receiver = r;
            err = error;
            return !refuse;
        };
        b.stopPlayAudioFile = [this](DeviceIteminfo *) { calls << QStringLiteral("stopPlay"); };
        b.textToAudioFile = [this](const QString &t) {
            calls << QStringLiteral("speak:") + t;
            return audioPath;
        };
        b.removeText = [this](const QString &t) { calls << QStringLiteral("remove:") + t; };
        b.existedAudioText = [this](const QString &t) { return alarmTexts.contains(t); };
        IPSpeakerManager::setBackend(b);
    }
};

class Speaker : public Preview {
protected:
    void SetUp() override
    {
        Preview::SetUp();
        // The open-talk counter is static and shared by all windows, so a count left by an earlier
        // test would make this window believe that another one is talking.
        PreviewVideo::m_nOpenTalk = 0;
        DeviceIteminfo *dev = addDevice(1, 4, 2);
        // The camera and its speaker are two separate devices. The speaker is added under id 9,
        // the number the offline tests later put into the device model's signals.
        fake.camera = addChannel(dev, 0);
        fake.speaker = addDevice(9, 4, 1);
        fake.install();
        frame = std::make_unique<PreviewVideoFrame>(nullptr, false);
        frame->resize(320, 240);
        frame->setChannel(fake.camera, true, true);
        // Starting the channel needs the device worker, so the playing state is only checked once
        // the worker has settled.
        settleWorker();
        ASSERT_TRUE(frame->video()->isPlaying());
        // The last broadcast is static and the offline queue is a singleton. Both survive a test,
        // so they are emptied before each one as well.
        KvVideoscreenVoiceEditWidget::s_BroadcastInfo = BroadcastInfo();
        ipspeakerOfflineTaskManager::getOfflineManager()->clear();
    }
    void TearDown() override
    {
        // The window goes first, while the recording backend is still installed, so that a stop it
        // sends on its way out reaches a fake that is still alive. Only then is the backend
        // replaced.
        frame.reset();
        IPSpeakerManager::setBackend(KvIpSpeakerBackend());
        ipspeakerOfflineTaskManager::getOfflineManager()->clear();
        PreviewVideo::m_nOpenTalk = 0;
        Preview::TearDown();
    }
    PreviewVideo *video() { return frame->video(); }
    // Plays the part of the speaker library by emitting the manager's status signal. Without an
    // explicit receiver the status is addressed to the window under test; passing another object
    // checks the filtering.
    void report(int status, const QString &text = QString(), int played = 0, int total = 0, QObject *receiver = nullptr)
    {
        emit IPSpeakerManager::getIPSpeakerManager()->ipSpeakerStatusSig(receiver ? receiver : video(), fake.speaker,
                                                                         status, text, played, total);
    }
    // `total` counts the plays of the whole broadcast, those already done included. With total 5
    // and played 2 the window should ask the speaker for 3 more.
    static BroadcastInfo spoken(const char *text, int total = 3, int played = 0)
    {
        BroadcastInfo b;
        b.content = QString::fromLatin1(text);
        b.playCount = total;
        b.playedCount = played;
        return b;
    }

    FakeSpeakers fake;
    std::unique_ptr<PreviewVideoFrame> frame;
};

// The talk bar shows the speaker icon only in the grey live-view edition and
// only while the camera's related speaker is online.
TEST_F(Speaker, the_talk_bar_shows_the_speaker_icon_in_the_grey_edition_for_an_online_speaker)
{
    EditionScope edition("NORMAL");
    struct Row {
        const char *edition;
        int speakerStatus;
        const char *icon;
    };
    // Statuses 1 and 18 both count as online for the icon and 2 does not. In the other edition
    // even an online speaker leaves the talk icon, so the rows vary one condition at a time.
    for (const Row &r : {Row{"EDITIONR", 1, "preview/ipspeakerShow"}, Row{"EDITIONR", 18, "preview/ipspeakerShow"},
                         Row{"EDITIONR", 2, "preview/talkShow"}, Row{"NORMAL", 1, "preview/talkShow"}}) {
        SCOPED_TRACE(std::string(r.edition) + " speaker status " + std::to_string(r.speakerStatus));
        edition.set(r.edition);
        fake.speaker->m_connectStatus = r.speakerStatus;
        video()->openIpSpeakerTalk();
        ASSERT_TRUE(video()->isIpSpeakerTalkOpen());
        EXPECT_EQ(previewTalkWidget::GetInstance()->showIconName(), QLatin1String(r.icon));
        // The same call closes what the first one opened, so each row starts with no intercom and
        // the bar has to choose its icon afresh.
        video()->openIpSpeakerTalk();
        ASSERT_FALSE(video()->isIpSpeakerTalkOpen());
    }
    // A camera without a related speaker keeps the talk icon in that edition.
    edition.set("EDITIONR");
    fake.speaker->m_connectStatus = 1;
    // The new channel is not the fake's `camera`, so the lookup returns null for it although the
    // speaker itself is online.
    previewTalkWidget::GetInstance()->setChannel(addChannel(addDevice(3, 4, 1), 0));
    EXPECT_EQ(previewTalkWidget::GetInstance()->showIconName(), QLatin1String("preview/talkShow"));
    // The talk bar is a singleton, so it is made to let go of the channel this test created before
    // the fixture is torn down.
    previewTalkWidget::GetInstance()->setChannel(nullptr);
}

TEST_F(Speaker, intercom_opens_with_the_camera_channel_and_closes_on_the_second_call)
{
    video()->openIpSpeakerTalk();
    EXPECT_TRUE(video()->isIpSpeakerTalkOpen());
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 1);
    EXPECT_EQ(fake.channelId, qint64(fake.camera->getID()));
    EXPECT_EQ(fake.receiver, video());
    EXPECT_EQ(previewTalkWidget::GetInstance()->channel(), fake.camera);
    // There is no separate close call: the method toggles, and the counter must return to 0 with
    // it.
    video()->openIpSpeakerTalk();
    EXPECT_FALSE(video()->isIpSpeakerTalkOpen());
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
    EXPECT_EQ(fake.calls, (QStringList{"startIntercom", "stopIntercom"}));
}

TEST_F(Speaker, no_related_speaker_starts_nothing)
{
    // The window keeps its channel, but the lookup no longer matches it. The empty call list also
    // shows that the text is not even turned into audio before the speaker is looked up.
    fake.camera = nullptr;
    video()->openIpSpeakerTalk();
    video()->openOrCloseVoiceBroadcast(spoken("hello"));
    EXPECT_FALSE(video()->isIpSpeakerTalkOpen());
    EXPECT_FALSE(video()->isBroadcastOpen());
    EXPECT_TRUE(fake.calls.isEmpty());
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
}

TEST_F(Speaker, refused_intercom_shows_the_managers_error_and_counts_nothing)
{
    // The refusal and its text come from the backend together, and the window must pass that text
    // on unchanged. The counter may rise only after an accepted start.
    fake.refuse = true;
    fake.error = QStringLiteral("speaker busy");
    clearMessage();
    video()->openIpSpeakerTalk();
    EXPECT_FALSE(video()->isIpSpeakerTalkOpen());
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
    EXPECT_EQ(lastMessage(), QStringLiteral("speaker busy"));
    // A refused start leaves no status connection behind.
    report(2, QStringLiteral("ended"));
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
}

TEST_F(Speaker, text_broadcast_speaks_the_text_plays_what_is_left_and_drops_the_file_at_the_end)
{
    video()->openOrCloseVoiceBroadcast(spoken("leave the area", 5, 2));
    ASSERT_TRUE(video()->isBroadcastOpen());
    EXPECT_EQ(fake.playedPath, fake.audioPath);
    // 5 plays in total less the 2 already done leaves 3. The progress starts at 2, before any
    // status has arrived, so the bar goes on from where the broadcast was cut.
    EXPECT_EQ(fake.plays, 3);
    EXPECT_EQ(video()->broadcastText(), QStringLiteral("leave the area"));
    EXPECT_EQ(previewTalkWidget::GetInstance()->getReportProgress(), 2);
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 1);
    // While a broadcast is open, the next call closes it whatever it is given, so an empty
    // description is enough.
    video()->openOrCloseVoiceBroadcast(BroadcastInfo());
    EXPECT_FALSE(video()->isBroadcastOpen());
    EXPECT_TRUE(video()->broadcastText().isEmpty());
    // The order matters at both ends: the audio must exist before the start, and the speaker is
    // stopped before the file's use is given back.
    EXPECT_EQ(fake.calls, (QStringList{"speak:leave the area", "startPlay", "stopPlay", "remove:leave the area"}));
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
}

// The window gives back the use of a spoken file it was handed, an alarm
// text's too: whether the file stays (other users, the alarm rows) is the
// speech files' own count. A file broadcast has no use to give back.
TEST_F(Speaker, a_text_broadcast_gives_its_use_of_the_file_back_and_a_file_broadcast_has_none)
{
    // The fake now reports this text as one that belongs to an alarm. The window is still expected
    // to send its remove call, because it does not decide itself whether the file stays.
    fake.alarmTexts << QStringLiteral("alarm text");
    video()->openOrCloseVoiceBroadcast(spoken("alarm text"));
    video()->openOrCloseVoiceBroadcast(BroadcastInfo());
    EXPECT_EQ(fake.calls.filter(QStringLiteral("remove:")), QStringList{"remove:alarm text"});
    BroadcastInfo file;
    // With this flag `content` is the path itself. It goes to the speaker unchanged, so neither a
    // "speak:" nor a "remove:" entry may appear in the final list.
    file.isAudioFile = true;
    file.content = QStringLiteral("/data/chime.wav");
    file.playCount = 1;
    fake.calls.clear();
    video()->openOrCloseVoiceBroadcast(file);
    EXPECT_EQ(fake.playedPath, QStringLiteral("/data/chime.wav"));
    video()->openOrCloseVoiceBroadcast(BroadcastInfo());
    EXPECT_EQ(fake.calls, (QStringList{"startPlay", "stopPlay"}));
}

TEST_F(Speaker, a_text_that_gives_no_audio_file_says_so_and_starts_nothing)
{
    fake.audioPath.clear();
    clearMessage();
    video()->openOrCloseVoiceBroadcast(spoken("hello"));
    EXPECT_FALSE(video()->isBroadcastOpen());
    EXPECT_EQ(lastMessage(), LoadStringFromID(PreviewVideo::kMsgNoAudioFile));
    // Only the start is ruled out here. The attempt to speak the text is still recorded, so the
    // call list is not empty as it is when there is no related speaker.
    EXPECT_FALSE(fake.calls.contains(QStringLiteral("startPlay")));
}

TEST_F(Speaker, refused_text_broadcast_drops_its_audio_file)
{
    // The audio is made before the speaker is asked, so a refusal comes when the window already
    // holds a use of the file. Without the remove call that use would never be given back.
    fake.refuse = true;
    video()->openOrCloseVoiceBroadcast(spoken("hello"));
    EXPECT_FALSE(video()->isBroadcastOpen());
    EXPECT_TRUE(fake.calls.contains(QStringLiteral("remove:hello")));
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
}

struct StatusCase {
    const char *name;
    int status;
    // True when the status must close the intercom and show its text. False means the talk stays
    // open and no message appears.
    bool ends;
};

class SpeakerStatus : public Speaker, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(SpeakerStatus, end_statuses_close_the_intercom_once_others_leave_it)
{
    const StatusCase c = GetParam();
    video()->openIpSpeakerTalk();
    clearMessage();
    report(c.status, QStringLiteral("speaker says"));
    EXPECT_EQ(video()->isIpSpeakerTalkOpen(), !c.ends);
    // The talk was opened once, so the counter is 1 before the report. An end status takes it to 0
    // and any other status leaves it alone.
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, c.ends ? 0 : 1);
    EXPECT_EQ(lastMessage(), c.ends ? QStringLiteral("speaker says") : QString());
    // A second end status finds nothing open: the count stays at zero.
    report(c.status);
    // The check is a lower bound because the table mixes both kinds: a status that ends nothing
    // leaves the count at 1, an ending one leaves it at 0. Handling the same end twice would give
    // -1.
    EXPECT_GE(PreviewVideo::m_nOpenTalk, 0);
    // The queue is for broadcasts only, so even status 104, which queues an interrupted broadcast,
    // must leave it empty after an intercom.
    EXPECT_TRUE(ipspeakerOfflineTaskManager::getOfflineManager()->tasks().isEmpty());
}

// The progress status 101 has its own test and is left out here. The names become part of the test
// names, so they have to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, SpeakerStatus,
                         ::testing::Values(StatusCase{"s2", 2, true}, StatusCase{"s3", 3, true},
                                           StatusCase{"s4", 4, true}, StatusCase{"s100", 100, true},
                                           StatusCase{"s102", 102, true}, StatusCase{"s103", 103, true},
                                           StatusCase{"s104_intercom_is_not_queued", 104, true},
                                           StatusCase{"s1_other", 1, false}, StatusCase{"s105_other", 105, false}),
                         [](const ::testing::TestParamInfo<StatusCase> &i) { return std::string(i.param.name); });

TEST_F(Speaker, progress_adds_the_plays_done_before_to_the_stored_broadcast)
{
    KvVideoscreenVoiceEditWidget::s_BroadcastInfo = spoken("x", 10, 2);
    video()->openOrCloseVoiceBroadcast(spoken("x", 10, 2));
    // The speaker counts only within the run it was given: 3 of the 8 plays that were left of 10.
    // The 2 plays done before are added, which gives the 5 expected on the bar.
    report(101, QString(), 3, 8);
    EXPECT_EQ(previewTalkWidget::GetInstance()->getReportProgress(), 5);
    EXPECT_TRUE(video()->isBroadcastOpen());
}

TEST_F(Speaker, statuses_for_another_window_are_ignored)
{
    video()->openIpSpeakerTalk();
    QObject other;
    // The signal is shared by all windows, and the receiver it carries decides who reacts. Status
    // 2 would close this intercom if it were addressed to this window.
    report(2, QString(), 0, 0, &other);
    EXPECT_TRUE(video()->isIpSpeakerTalkOpen());
}

TEST_F(Speaker, a_speaker_gone_during_a_broadcast_queues_it_and_replays_it_once_back)
{
    KvVideoscreenVoiceEditWidget::s_BroadcastInfo = spoken("go", 10, 0);
    video()->openOrCloseVoiceBroadcast(spoken("go", 10, 0));
    // Four plays are reported before the speaker disappears. This progress is the only source of
    // the played count that the queued task carries later.
    report(101, QString(), 4, 10);
    fake.speaker->m_connectStatus = 0; // the speaker went away
    report(104);
    EXPECT_FALSE(video()->isBroadcastOpen());
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
    const QList<offLineTask> tasks = ipspeakerOfflineTaskManager::getOfflineManager()->tasks();
    ASSERT_EQ(tasks.size(), 1);
    // The task keeps the full count and the plays done, not the difference. The remainder, 10 - 4
    // = 6, is only worked out when the broadcast starts again.
    EXPECT_EQ(tasks[0].info.playedCount, 4);
    EXPECT_EQ(tasks[0].info.playCount, 10);
    EXPECT_EQ(tasks[0].window, video());
    // Away: nothing replays; back: the rest of the broadcast plays.
    frame->show();
    fake.speaker->m_connectStatus = 0;
    // No device model is attached in this fixture, so the queue is run by hand. A speaker that is
    // still away must leave the task queued for the next run.
    ipspeakerOfflineTaskManager::getOfflineManager()->implementOfflineTask();
    EXPECT_FALSE(video()->isBroadcastOpen());
    fake.speaker->m_connectStatus = 1;
    ipspeakerOfflineTaskManager::getOfflineManager()->implementOfflineTask();
    EXPECT_TRUE(video()->isBroadcastOpen());
    EXPECT_EQ(fake.plays, 6);
    EXPECT_TRUE(ipspeakerOfflineTaskManager::getOfflineManager()->tasks().isEmpty());
}

// The offline tasks over a device model that reports the speaker's status.
class OfflineSpeaker : public Speaker {
protected:
    void SetUp() override
    {
        Speaker::SetUp();
        fake.speaker->m_devType = 1000;
        model = std::make_unique<KvEquipmentModel>();
        model->addDeviceInfo(fake.speaker, false);
        // With a model attached the manager reacts to its signals: a status change runs the queue
        // and a deleted device removes its tasks. The tests of this fixture can therefore emit
        // signals where the one above calls the manager.
        ipspeakerOfflineTaskManager::getOfflineManager()->setDevicesModel(model.get());
        frame->show();
    }
    void TearDown() override
    {
        // The manager is a singleton and outlives the test, so it is detached before the model it
        // points to is deleted.
        ipspeakerOfflineTaskManager::getOfflineManager()->setDevicesModel(nullptr);
        model.reset();
        Speaker::TearDown();
    }
    // A broadcast of five plays cut by the speaker going offline after two.
    void cutAfterTwo()
    {
        KvVideoscreenVoiceEditWidget::s_BroadcastInfo = spoken("exit now", 5, 0);
        video()->openOrCloseVoiceBroadcast(spoken("exit now", 5, 0));
        report(101, QString(), 2, 5);
        fake.speaker->m_connectStatus = 0;
        report(104);
        // A failed ASSERT in a helper only leaves the helper and the calling test goes on, so
        // later failures in a test may simply follow from one reported here.
        ASSERT_FALSE(video()->isBroadcastOpen());
        ASSERT_EQ(tasks().size(), 1);
        // The calls made up to the interruption are forgotten, so that a "startPlay" found
        // afterwards can only come from a replay.
        fake.calls.clear();
    }
    void speakerBack()
    {
        // The status is changed before the signal goes out, because the queue looks at the
        // speaker's current status when it runs. The signal carries only the device id.
        fake.speaker->m_connectStatus = 1;
        emit model->devConnectStatusChange(9);
    }
    static QList<offLineTask> tasks() { return ipspeakerOfflineTaskManager::getOfflineManager()->tasks(); }

    std::unique_ptr<KvEquipmentModel> model;
};

TEST_F(OfflineSpeaker, five_plays_cut_after_two_resume_three_from_two_when_the_speaker_is_back)
{
    cutAfterTwo();
    // The signal alone is not enough: it says that something changed, and the speaker's status
    // decides whether the task may run.
    emit model->devConnectStatusChange(9); // still offline
    EXPECT_FALSE(video()->isBroadcastOpen());
    speakerBack();
    ASSERT_TRUE(video()->isBroadcastOpen());
    // 5 - 2 = 3 plays are asked for and the bar starts at 2. When the speaker then reports 1 of 3,
    // the bar must show 2 + 1 = 3, so the stored broadcast has to carry the old count too.
    EXPECT_EQ(fake.plays, 3);
    EXPECT_EQ(previewTalkWidget::GetInstance()->getReportProgress(), 2);
    EXPECT_EQ(KvVideoscreenVoiceEditWidget::s_BroadcastInfo.playedCount, 2);
    report(101, QString(), 1, 3);
    EXPECT_EQ(previewTalkWidget::GetInstance()->getReportProgress(), 3);
    EXPECT_TRUE(tasks().isEmpty());
}

// A broadcast without a count resumes without one: the plays done before
// are not taken from the "no count" value.
TEST_F(OfflineSpeaker, an_endless_broadcast_cut_after_two_resumes_endless)
{
    // Moves the recorded number away from its initial -1, so that the -1 expected below must come
    // from a real start call. The same is done again before the replay.
    fake.plays = 0;
    KvVideoscreenVoiceEditWidget::s_BroadcastInfo = spoken("exit now", -1, 0);
    video()->openOrCloseVoiceBroadcast(spoken("exit now", -1, 0));
    EXPECT_EQ(fake.plays, -1);
    report(101, QString(), 2, -1);
    fake.speaker->m_connectStatus = 0;
    report(104);
    ASSERT_EQ(tasks().size(), 1);
    EXPECT_EQ(tasks()[0].info.playedCount, 2);
    fake.calls.clear();
    fake.plays = 0;
    speakerBack();
    ASSERT_TRUE(video()->isBroadcastOpen());
    // Subtracting the two finished plays would ask for -1 - 2 = -3. The finished plays still count
    // for the progress shown, which starts at 2.
    EXPECT_EQ(fake.plays, -1);
    EXPECT_EQ(previewTalkWidget::GetInstance()->getReportProgress(), 2);
}

TEST_F(OfflineSpeaker, an_open_talk_keeps_the_task_until_a_later_trigger)
{
    cutAfterTwo();
    // Raising the shared counter is enough to imitate a talk in some other window. The queue then
    // has to keep the task, not drop it as it does for a hidden window.
    PreviewVideo::m_nOpenTalk = 1; // another window talks
    speakerBack();
    EXPECT_FALSE(video()->isBroadcastOpen());
    EXPECT_EQ(tasks().size(), 1);
    PreviewVideo::m_nOpenTalk = 0;
    // Putting the counter back sends no signal, so the waiting task needs a new trigger, given
    // here by hand.
    ipspeakerOfflineTaskManager::getOfflineManager()->implementOfflineTask();
    EXPECT_TRUE(video()->isBroadcastOpen());
}

TEST_F(OfflineSpeaker, a_status_change_of_a_cell_gives_a_waiting_broadcast_its_turn)
{
    cutAfterTwo();
    PreviewVideo::m_nOpenTalk = 1; // another window talks
    speakerBack();
    ASSERT_EQ(tasks().size(), 1);
    PreviewVideo::m_nOpenTalk = 0; // that talk ended elsewhere
    int cellChanges = 0;
    QObject::connect(frame.get(), &PreviewVideoFrame::videoStatusChanged, [&cellChanges] { ++cellChanges; });
    // Sound is used only as a simple way to make the window report a change. That report, passed
    // on by the cell, must run the queue with no status signal from the speaker.
    video()->openSound(); // the cell's window changes its status
    EXPECT_GE(cellChanges, 1) << "the cell relays its window's status";
    EXPECT_TRUE(video()->isBroadcastOpen());
    EXPECT_EQ(fake.plays, 3);
    EXPECT_TRUE(tasks().isEmpty());
}

TEST_F(OfflineSpeaker, a_hidden_window_or_another_channel_drops_the_task)
{
    // Both rounds share one fixture, so the end of the loop shows the window again and restores
    // the original camera. The speaker is online again by then as well, ready for the next cut.
    for (const bool hidden : {true, false}) {
        SCOPED_TRACE(hidden);
        cutAfterTwo();
        kvChannelData *other = nullptr;
        if (hidden) {
            frame->hide();
        } else {
            other = addChannel(devices.front().get(), 1);
            // The task remembers the camera it was queued for. Replaying it after the window has
            // moved on would send the broadcast for a view that is no longer there.
            frame->setChannel(other, true, true);
            settleWorker();
        }
        speakerBack();
        EXPECT_FALSE(video()->isBroadcastOpen());
        // The task is gone, not just held back: showing the window again later must not bring an
        // old broadcast to life.
        EXPECT_TRUE(tasks().isEmpty());
        EXPECT_FALSE(fake.calls.contains(QStringLiteral("startPlay")));
        frame->show();
        frame->setChannel(fake.camera, true, true);
        settleWorker();
    }
}

TEST_F(OfflineSpeaker, deleting_the_speaker_or_the_window_removes_its_tasks)
{
    cutAfterTwo();
    emit model->delDevForVMSOpReq(1); // another device
    EXPECT_EQ(tasks().size(), 1);
    emit model->delDevForVMSOpReq(9);
    EXPECT_TRUE(tasks().isEmpty());

    // The first cut left the speaker offline, so it is put back online for a second broadcast. No
    // signal is sent, as nothing is queued at this point.
    fake.speaker->m_connectStatus = 1;
    cutAfterTwo();
    // A task holds a plain pointer to its window, so the window's end has to take the task with
    // it. From here on `video()` must not be called, since the frame is gone.
    frame.reset();
    EXPECT_TRUE(tasks().isEmpty());
}

TEST_F(Speaker, closing_every_talk_with_only_a_broadcast_stops_the_speaker_and_counts_down_once)
{
    video()->openOrCloseVoiceBroadcast(spoken("x"));
    fake.calls.clear();
    video()->closeCHTalk(true);
    EXPECT_FALSE(video()->isBroadcastOpen());
    // Closing all talks takes another path than the toggle: the speaker gets "stopIntercom" and no
    // "stopPlay", even though only a broadcast was open. The use of the spoken file is still given
    // back.
    EXPECT_EQ(fake.calls, (QStringList{"stopIntercom", "remove:x"}));
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
    // The status connection went with the talk.
    video()->openIpSpeakerTalk();
    video()->closeCHTalk(true);
    // An end status that arrives after the close must find no listener. If it were still handled,
    // the counter would fall from 0 to -1.
    report(2);
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
}

TEST_F(Speaker, stopping_the_window_ends_its_intercom)
{
    video()->openIpSpeakerTalk();
    // Stopping the picture must end the talk too, because the intercom belongs to the window's
    // camera and would otherwise go on with nothing on screen to close it.
    frame->stopPreview(true, false);
    settleWorker();
    EXPECT_FALSE(video()->isIpSpeakerTalkOpen());
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
    EXPECT_TRUE(fake.calls.contains(QStringLiteral("stopIntercom")));
}

// ---- picture parameters ------------------------------------------------------------------

class PictureParams : public Speaker {
protected:
    // Scripts the next parameter query: the request and the buffer size are kept for the test, the
    // text is copied into the caller's buffer and `result` becomes the return code. The text is
    // held by pointer only, so it must still exist when the query runs, as a string literal does.
    void answer(int result, const char *text)
    {
        FakeSdk::instance().script("kv_query_param", [this, result, text](FakeCall &c) {
            request = QJsonDocument::fromJson(QByteArray::fromStdString(c.texts.at(0))).object();
            auto *buf = static_cast<char *>(const_cast<void *>(c.pointers.at(1)));
            bufferBytes = c.numbers.at(0);
            std::strcpy(buf, text);
            return std::intptr_t(result);
        });
    }
    // The query's outcome once the device answered (on the device worker).
    bool read()
    {
        // The spy is in place before the query, so a signal sent at once is not missed. That is
        // also why the list is checked before waiting: `wait` notices only signals that arrive
        // after it has begun.
        QSignalSpy told(video(), &PreviewVideo::rgbInfoRead);
        video()->queryRgbInfo();
        if (told.isEmpty() && !told.wait(kvtest::deadlineMs(5000)))
            return false;
        // Exactly one signal is expected per query. False therefore covers a failed answer and a
        // repeated signal, and the line above returns it for a timeout.
        return told.size() == 1 && told.at(0).at(0).toBool();
    }
    QJsonObject request;
    long long bufferBytes = 0;
};

TEST_F(PictureParams, query_reads_the_six_values_and_packs_mode_rule_and_default)
{
    // The query needs a device handle and the fake SDK answers for it, so a made-up value that is
    // not null will do.
    fake.camera->getDevice()->m_conn->m_devHandle = reinterpret_cast<void *>(0x77);
    answer(0, "{\"Chroma\":10,\"Ruvoziness\":20,\"contrast\":30,\"saturation\":40,\"Sharpness\":50,"
              "\"ColorMode\":7,\"DisplayRule\":21,\"ShowDefault\":3,\"Gamma\":60}");
    ASSERT_TRUE(read());
    EXPECT_EQ(request, (QJsonObject{{"message", 508}, {"type", 0}, {"data", ""}}));
    EXPECT_EQ(bufferBytes, PreviewVideo::kParamAnswerBytes);
    const PreviewVideo::RgbInfo info = video()->rgbInfo();
    EXPECT_EQ((std::vector<int>{info.chroma, info.ruvoziness, info.contrast, info.saturation, info.sharpness,
                                info.packed & 3}),
              (std::vector<int>{10, 20, 30, 40, 50, 3}));
    EXPECT_EQ(info.gamma, 60);
    // Mode, rule and default share one byte. Each input is wider than its place: 7 keeps 3, 21
    // keeps 5 and 3 keeps 1. The byte is 3 + (5 << 2) + (1 << 6) = 3 + 20 + 64 = 87, so a value
    // that is not masked would spill into its neighbour.
    EXPECT_EQ(info.packed, uchar(3 | (5 << 2) | (1 << 6)));
}

TEST_F(PictureParams, failed_or_unreadable_answers_leave_every_value_zero)
{
    fake.camera->getDevice()->m_conn->m_devHandle = reinterpret_cast<void *>(0x77);
    answer(0, "{\"Chroma\":10}");
    // A good answer comes first so that chroma holds 10, otherwise the zero checked later would
    // prove nothing. It also shows that missing keys do not make an answer unreadable.
    ASSERT_TRUE(read());
    // The text is valid this time and only the return code fails, so the body must not be used.
    answer(-1, "{\"Chroma\":10}");
    EXPECT_FALSE(read());
    EXPECT_EQ(video()->rgbInfo().chroma, 0);
    answer(0, "not json");
    EXPECT_FALSE(read());
    fake.camera->getDevice()->m_conn->m_devHandle = nullptr;
    EXPECT_FALSE(read());
}

// ---- fisheye dialog ------------------------------------------------------------------------

class FisheyeDialog : public Speaker {
protected:
    void TearDown() override
    {
        // The hooks and the dialog runner are global, and the tests' lambdas refer to local
        // variables of the test. They are removed here before another test could call them.
        PreviewVideo::setFisheyeWindowHooks({});
        kvwidgets::setDialogRunner(nullptr);
        Speaker::TearDown();
    }
};

TEST_F(FisheyeDialog, the_window_pauses_for_the_dialog_and_plays_again_with_its_sound)
{
    kvChannelData *asked = nullptr;
    int mountIn = -1;
    // The first hook builds the dialog's content and receives the window's current selector state.
    // The second is asked for the chosen state once the dialog has ended, and that result replaces
    // the window's own.
    PreviewVideo::setFisheyeWindowHooks({[&](kvChannelData *ch, const btnStatus_s &buttons) {
                                             asked = ch;
                                             mountIn = buttons.mountIdx;
                                             return new QWidget;
                                         },
                                         [](QWidget *) {
                                             btnStatus_s chosen;
                                             chosen.mountIdx = 2;
                                             chosen.combIdx[2] = 5;
                                             return chosen;
                                         }});
    bool playingDuringDialog = true;
    // The runner stands in for the modal dialog, so it runs exactly while the dialog would be on
    // screen. That makes it the place to see whether the window has paused.
    kvwidgets::setDialogRunner([&](Dialog_Base *) {
        playingDuringDialog = video()->isPlaying();
        return 0;
    });
    fake.camera->setStreamType(1);
    video()->openSound();
    ASSERT_TRUE(video()->isSoundOn());
    // The picture's first start is already recorded, so the later check compares against this
    // number and allows exactly one new start for the resume.
    const size_t startsBefore = starts().size();
    video()->openFisheye();
    settleWorker();
    EXPECT_EQ(asked, fake.camera);
    EXPECT_EQ(mountIn, 0);
    EXPECT_FALSE(playingDuringDialog);
    EXPECT_EQ(video()->fisheyeButtonStatus().mountIdx, 2);
    EXPECT_EQ(video()->fisheyeButtonStatus().combIdx[2], 5);
    EXPECT_TRUE(video()->isPlaying());
    EXPECT_TRUE(video()->isSoundOn());
    ASSERT_EQ(starts().size(), startsBefore + 1);
    EXPECT_EQ(starts().back().request.value("stream type").toString(), QStringLiteral("main stream"));
}

// Without a test window the line's own fisheye window opens, gets the
// window's selector state and hands the chosen one back.
TEST_F(FisheyeDialog, the_fisheye_window_gets_and_returns_the_selector_state)
{
    bool shown = false;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        auto *window = qobject_cast<FisheyeWidget *>(dialog->contentWidget());
        // Records that the content really is the fisheye window. With any other content the click
        // is skipped and the test fails here, not on a null pointer.
        shown = window != nullptr;
        if (window)
            window->modeWidget()->m_mountBtnList.at(1)->click();
        return 0;
    });
    video()->openFisheye();
    settleWorker();
    EXPECT_TRUE(shown);
    EXPECT_EQ(video()->fisheyeButtonStatus().mountIdx, 1);
    EXPECT_TRUE(video()->isPlaying());
}

// A view picked for one mount leaves the views the other mounts had: the
// window hands back every mount's choice.
TEST_F(FisheyeDialog, picking_one_mount_s_view_keeps_the_other_mounts_views)
{
    const auto pick = [&](int mount, int view) {
        // The runner stays installed after `pick` returns, so it copies both numbers instead of
        // referring to them. The mount is clicked before the view, because the views belong to the
        // selected mount.
        kvwidgets::setDialogRunner([mount, view](Dialog_Base *dialog) {
            if (auto *window = qobject_cast<FisheyeWidget *>(dialog->contentWidget())) {
                window->modeWidget()->m_mountBtnList.at(mount)->click();
                window->modeWidget()->combinations(mount).at(view)->click();
            }
            return 0;
        });
        video()->openFisheye();
        settleWorker();
    };
    pick(1, 3); // wall, fourth view
    EXPECT_EQ(video()->fisheyeButtonStatus().mountIdx, 1);
    EXPECT_EQ(video()->fisheyeButtonStatus().combIdx[1], 3);
    pick(0, 4); // ceiling, fifth view
    EXPECT_EQ(video()->fisheyeButtonStatus().mountIdx, 0);
    EXPECT_EQ(video()->fisheyeButtonStatus().combIdx[0], 4);
    // The ceiling was picked last, so this holds only if the window hands back the choices of all
    // mounts and not just the selected one.
    EXPECT_EQ(video()->fisheyeButtonStatus().combIdx[1], 3) << "the wall view stays";

    // Opened again, the selector shows the wall view it had.
    int wallView = -1;
    // This runner only looks and clicks nothing, so the checked button shows what the window
    // passed in. The index stays -1 if no wall view is checked.
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        if (auto *window = qobject_cast<FisheyeWidget *>(dialog->contentWidget())) {
            const QList<KvClientSvgPushBtn *> wall = window->modeWidget()->combinations(1);
            for (int i = 0; i < wall.size(); ++i)
                if (wall.at(i)->isChecked())
                    wallView = i;
        }
        return 0;
    });
    video()->openFisheye();
    settleWorker();
    EXPECT_EQ(wallView, 3);
}

TEST_F(FisheyeDialog, another_makers_camera_is_refused_with_a_message)
{
    bool made = false;
    PreviewVideo::setFisheyeWindowHooks({[&](kvChannelData *, const btnStatus_s &) {
                                             made = true;
                                             return new QWidget;
                                         },
                                         nullptr});
    // The refusal has to come before the window is built and before the picture is paused. That is
    // why the hook must stay unused and the window is still playing right after the call.
    fake.camera->getDevice()->m_factoryType = 4;
    clearMessage();
    video()->openFisheye();
    EXPECT_FALSE(made);
    EXPECT_EQ(lastMessage(), LoadStringFromID(PreviewVideo::kMsgFisheyeOtherMaker));
    EXPECT_TRUE(video()->isPlaying());
}

} // namespace

// ---- the control bar's IP-speaker button -------------------------------------------------

namespace barspeaker {

BroadcastInfo spokenInfo()
{
    BroadcastInfo b;
    b.content = QStringLiteral("earlier");
    b.playCount = 2;
    return b;
}

class BarSpeaker : public Preview {
protected:
    void SetUp() override
    {
        Preview::SetUp();
        PreviewVideo::m_nOpenTalk = 0;
        KvVideoscreenVoiceEditWidget::s_BroadcastInfo = BroadcastInfo();
        DeviceIteminfo *dev = addDevice(1, 4, 2);
        fake.camera = addChannel(dev, 0);
        fake.speaker = addDevice(9, 4, 1);
        fake.install();
        page = std::make_unique<KvPreview>();
        page->resize(1000, 700);
        page->show();
        // The first cell is selected before the channel is opened so that the camera lands there;
        // the fixture then checks that this very cell is playing.
        page->grid()->setSelectedVideo(page->grid()->windows()[0]);
        page->grid()->openChannel(fake.camera);
        settleWorker();
        frame = page->grid()->windows()[0];
        ASSERT_TRUE(frame->video()->isPlaying());
        QCursor::setPos(frame->mapToGlobal(frame->rect().center()));
        // The enter event is sent by hand so that the hover state does not depend on when, or
        // whether, the window system delivers one for the moved cursor.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(frame, &enter);
        bar = page->grid()->controlBar();
        menu = bar->findChild<KvVideoScreenIntercomMenu *>();
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        // The page owns the cell, the bar and the menu, so the plain pointers below are invalid
        // after this. It goes while the fake backend is still installed, for the sake of a talk
        // that is still open.
        page.reset();
        IPSpeakerManager::setBackend(KvIpSpeakerBackend());
        ipspeakerOfflineTaskManager::getOfflineManager()->clear();
        PreviewVideo::m_nOpenTalk = 0;
        Preview::TearDown();
    }
    FakeSpeakers fake;
    std::unique_ptr<KvPreview> page;
    PreviewVideoFrame *frame = nullptr;
    VideoControlBarManager *bar = nullptr;
    KvVideoScreenIntercomMenu *menu = nullptr;
};

TEST_F(BarSpeaker, the_menu_starts_the_intercom_and_the_button_ends_it_without_the_menu)
{
    // The button's effect depends on the window: with nothing open it shows the menu, with a talk
    // running it ends that talk directly and the menu stays hidden.
    bar->OnSpeakerTalkBtnClick();
    ASSERT_TRUE(menu->isVisible());
    menu->grab().save(kvtest::pictureDir() + QStringLiteral("/preview_intercom_menu.png"));
    menu->intercomButton()->click();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(frame->video()->isIpSpeakerTalkOpen());
    bar->OnSpeakerTalkBtnClick();
    EXPECT_FALSE(frame->video()->isIpSpeakerTalkOpen());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
}

TEST_F(BarSpeaker, broadcast_is_edited_in_a_dialog_and_kept_as_the_last_one)
{
    KvVideoscreenVoiceEditWidget::s_BroadcastInfo = spokenInfo();
    QString preset;
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        // Any other dialog content is cancelled, so an unexpected dialog cannot start a broadcast
        // by accident.
        auto *edit = qobject_cast<KvVideoscreenVoiceEditWidget *>(d->contentWidget());
        if (!edit)
            return int(ResultCancelled);
        preset = edit->textEdit()->text();
        edit->textEdit()->setText(QStringLiteral("please leave"));
        edit->playsEdit()->setValue(4);
        d->grab().save(kvtest::pictureDir() + QStringLiteral("/preview_broadcast_dialog.png"));
        return int(ResultConfirmed);
    });
    bar->OnSpeakerTalkBtnClick();
    menu->broadcastButton()->click();
    EXPECT_EQ(preset, QStringLiteral("earlier"));
    ASSERT_TRUE(frame->video()->isBroadcastOpen());
    EXPECT_EQ(fake.plays, 4);
    EXPECT_EQ(frame->video()->broadcastText(), QStringLiteral("please leave"));
    // The confirmed text replaces the stored broadcast, which is also where the preset came from.
    // The next dialog would therefore open with this text.
    EXPECT_EQ(KvVideoscreenVoiceEditWidget::s_BroadcastInfo.content, QStringLiteral("please leave"));
    bar->OnSpeakerTalkBtnClick();
    EXPECT_FALSE(frame->video()->isBroadcastOpen());
    // A cancelled dialog starts nothing.
    kvwidgets::setDialogRunner([](Dialog_Base *) { return int(ResultCancelled); });
    bar->OnSpeakerTalkBtnClick();
    menu->broadcastButton()->click();
    EXPECT_FALSE(frame->video()->isBroadcastOpen());
}

TEST_F(BarSpeaker, a_queued_broadcast_waits_for_the_device_talk_to_end)
{
    // The task is put together by hand, with no interruption before it. Its channel is the one the
    // window shows and the window is visible, so the device talk is the only thing that can hold
    // it back.
    offLineTask task;
    task.channel = fake.camera;
    task.speaker = fake.speaker;
    task.window = frame->video();
    task.info = spokenInfo();
    ipspeakerOfflineTaskManager::getOfflineManager()->insertOfflineTask(task);
    page->openDevTalkForDev(devices[0].get());
    ASSERT_TRUE(KvPreview::s_bOpenDevTalk);
    ipspeakerOfflineTaskManager::getOfflineManager()->implementOfflineTask();
    EXPECT_FALSE(frame->video()->isBroadcastOpen()) << "not while a device talk runs";
    // The queue is not run by hand here: ending the talk has to trigger the waiting broadcast
    // itself.
    page->closeCHTalk();
    EXPECT_TRUE(frame->video()->isBroadcastOpen());
    EXPECT_TRUE(ipspeakerOfflineTaskManager::getOfflineManager()->tasks().isEmpty());
}

// The grid's right-click menu: channel talk, the IP speaker's intercom and
// voice broadcast, and the rule that picks the entries.
class MenuSpeaker : public BarSpeaker {
protected:
    void SetUp() override
    {
        BarSpeaker::SetUp();
        // A camera with audio (right bit 9) and two-way talk.
        QJsonObject reply{{"UserSetRight", 1 << 9}, {"DualtalkShowTag", 1}};
        // The rights are loaded into the first device, the camera's, as that one was added before
        // the speaker. The talk entry can only be tested as enabled with them in place.
        devices[0]->m_paramWrap->init(4, reply, 0, false);
        wasEnabled = KvAppSettings::instance()->ipSpeakerEnabled;
    }
    void TearDown() override
    {
        KvAppSettings::instance()->ipSpeakerEnabled = wasEnabled;
        // Some tests raise this static flag directly without opening a real talk, so nothing else
        // would lower it again for the next test.
        KvPreview::s_bOpenDevTalk = false;
        BarSpeaker::TearDown();
    }
    KvWidgetAction *entry(const char *name) { return page->grid()->action(QString::fromLatin1(name)); }
    // The entries' texts and states are brought up to date when the menu opens, so tests call this
    // after each change and before reading them. The event is delivered synchronously, and the
    // menu is hidden again at once.
    void openMenu()
    {
        QMouseEvent right(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(page->grid(), &right);
        page->grid()->popMenu()->hide();
    }
    bool wasEnabled = false;
};

TEST_F(MenuSpeaker, the_talk_entry_opens_and_closes_the_channel_talk_of_the_selected_window)
{
    entry("talk")->trigger();
    EXPECT_TRUE(frame->video()->isTalkOpen());
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 1);
    // Triggering the entry does not need the open menu, but its text does: 270 is expected while
    // the talk runs and 263 once it has ended.
    openMenu();
    EXPECT_EQ(entry("talk")->text(), LoadStringFromID(270));
    EXPECT_TRUE(entry("talk")->isEnabled());
    entry("talk")->trigger();
    EXPECT_FALSE(frame->video()->isTalkOpen());
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
    openMenu();
    EXPECT_EQ(entry("talk")->text(), LoadStringFromID(263));
}

TEST_F(MenuSpeaker, intercom_and_broadcast_entries_start_the_speaker_and_the_speaker_entry_ends_it)
{
    entry("intercom")->trigger();
    EXPECT_TRUE(frame->video()->isIpSpeakerTalkOpen());
    // While the intercom runs, the speaker entry itself is the way to end it. The intercom and
    // broadcast entries are only used for starting.
    entry("speakerTalk")->trigger();
    EXPECT_FALSE(frame->video()->isIpSpeakerTalkOpen());
    EXPECT_EQ(fake.calls, (QStringList{"startIntercom", "stopIntercom"}));

    int dialogs = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        auto *edit = qobject_cast<KvVideoscreenVoiceEditWidget *>(d->contentWidget());
        if (!edit)
            return int(ResultCancelled);
        // Counted after the content check, so only a real broadcast dialog adds to the number.
        ++dialogs;
        EXPECT_EQ(d->parentWidget(), nullptr);
        edit->textEdit()->setText(QStringLiteral("doors close"));
        return int(ResultConfirmed);
    });
    entry("broadcast")->trigger();
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(frame->video()->isBroadcastOpen());
    EXPECT_EQ(frame->video()->broadcastText(), QStringLiteral("doors close"));
    entry("speakerTalk")->trigger();
    EXPECT_FALSE(frame->video()->isBroadcastOpen());
    kvwidgets::setDialogRunner([](Dialog_Base *) { return int(ResultCancelled); });
    entry("broadcast")->trigger();
    EXPECT_FALSE(frame->video()->isBroadcastOpen()) << "a cancelled dialog starts nothing";
}

TEST_F(MenuSpeaker, the_speaker_entry_replaces_channel_talk_while_a_related_speaker_is_online)
{
    // Each row sets three conditions and lists what the menu must show. Channel talk and the
    // speaker entry are never visible together. The submenu is there only while nothing runs,
    // because with an open intercom the entry acts as the button that ends it.
    struct Row {
        const char *name;
        bool feature;
        bool speakerOnline;
        bool intercomOpen;
        bool talkShown;
        bool speakerShown;
        int speakerText;
        bool speakerMenu;
    } const rows[] = {
        {"edition_without_speakers", false, true, false, true, false, 263, true},
        {"speaker_online", true, true, false, false, true, 263, true},
        {"speaker_offline", true, false, false, true, false, 263, true},
        {"intercom_running", true, true, true, false, true, 270, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        KvAppSettings::instance()->ipSpeakerEnabled = r.feature;
        fake.speaker->m_connectStatus = r.speakerOnline ? 1 : 0;
        // The intercom is opened after the speaker's status is set and before the menu, so that
        // the menu is built with the talk already running.
        if (r.intercomOpen)
            frame->video()->openIpSpeakerTalk();
        openMenu();
        EXPECT_EQ(entry("talk")->isVisible(), r.talkShown);
        EXPECT_EQ(entry("speakerTalk")->isVisible(), r.speakerShown);
        EXPECT_EQ(entry("speakerTalk")->text(), LoadStringFromID(r.speakerText));
        EXPECT_EQ(entry("speakerTalk")->menu() != nullptr, r.speakerMenu);
        if (r.speakerShown)
            EXPECT_TRUE(entry("speakerTalk")->isEnabled());
        if (r.intercomOpen)
            frame->video()->closeCHTalk(true);
    }
}

TEST_F(MenuSpeaker, an_open_device_talk_names_the_entry_to_close_it_and_locks_the_others)
{
    // The flag and the device id imitate a running device talk without starting one; these two
    // values are all the menu has to go by here.
    KvPreview::s_bOpenDevTalk = true;
    KvPreview::s_devTalkDeviceId = devices[0]->deviceId();
    openMenu();
    EXPECT_EQ(entry("devTalk")->text(), LoadStringFromID(2573));
    EXPECT_FALSE(entry("talk")->isEnabled());
    // The talk now belongs to the speaker's device, not to the selected camera's. The entry goes
    // back to its opening text and is disabled, since this window cannot close a talk it does not
    // own.
    KvPreview::s_devTalkDeviceId = devices[1]->deviceId(); // another device's talk
    openMenu();
    EXPECT_EQ(entry("devTalk")->text(), LoadStringFromID(2572));
    EXPECT_FALSE(entry("devTalk")->isEnabled());
    // The device id is left as it was: once the flag is down, an old id must no longer lock the
    // talk entry.
    KvPreview::s_bOpenDevTalk = false;
    openMenu();
    EXPECT_TRUE(entry("talk")->isEnabled());
}

} // namespace barspeaker
