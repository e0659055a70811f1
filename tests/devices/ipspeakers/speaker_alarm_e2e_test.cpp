// A motion alarm on a camera related to an IP speaker, end to end: the
// relation and the alarm audio row saved, the client restarted on the same
// base.db and Alarm.db, then the alarm start goes through the alarm linkage
// (alarm_tablemodel::addAlarm) to the speaker: the configured text is spoken
// by espeak-ng and played by the speaker library on the simulated speaker
// (GStreamer's RTSP server with a back-channel). The speaker logs in through
// the speaker role of http_peers.py; once that role stops, the speaker is
// offline and an alarm plays nothing.
#include "SpeakerFixture.h"
#include "FakeSpeech.h"
#include "SpeakerLoginPeer.h"
#include "WrapperTestDevice.h"

#include "IPSpeakerManager.h"
#include "KvAlarmLinkageEnv.h"
#include "AlarmCache.h"
#include "KvIPsound.h"
#include "KvIpSpeakerLiveView.h"
#include "alarm_tablemodel.h"
#include "KvClientSvgPushBtn.h"
#include "KvXPComboBox.h"
#include "kvAlarmSpkAudioConfig.h"

#include "rtsp_test_util.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>

#include <string>
#include <vector>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using spktest::SpeakerTest;

constexpr int kPlayWaitMs = 60000;
constexpr int kMotionAlarm = ALARM_MOTION;
constexpr int kAudioFileRow = 1;
constexpr int kAudioTextRow = 2;

// The files the manager hands the speaker library, in order; the real
// library plays each.
struct SentFiles {
    SentFiles()
    {
        paths().clear();
        kvipsound::Calls calls;
        calls.sendPlayFile = &send;
        kvipsound::setCalls(calls);
    }
    ~SentFiles() { kvipsound::setCalls(kvipsound::Calls()); }
    static std::vector<std::string> &paths()
    {
        static std::vector<std::string> sent;
        return sent;
    }
    static int send(void *handle, IPSoundPlayFileParam *param)
    {
        paths().push_back(param->filePath);
        return KvIPsoundSendPlayFile(handle, param);
    }
    QStringList list() const
    {
        QStringList out;
        for (const std::string &p : paths())
            out << QString::fromStdString(p);
        return out;
    }
};

// A row of a speaker's alarm audio: a file or a text for an alarm type.
struct AlarmRow {
    int alarmType;
    int audioType; // kAudioFileRow or kAudioTextRow
    QString source;
    int playCount;
};

// The linkage of the client with the IP speaker features on: an alarm of the
// recorder's channel number reaches its tree node, which has no other action.
class SpeakerLinkageEnv : public KvAlarmLinkageEnv {
public:
    QList<kvChannelData *> channels(DeviceIteminfo *device, int number) override
    {
        QList<kvChannelData *> out;
        for (kvChannelData *node : nodes) {
            if (node->getDeviceID() == device->deviceId() && int(node->getNO()) == number)
                out << node;
        }
        return out;
    }
    const KvChannelAlarmConfig *config(kvChannelData *) override { return nullptr; }
    bool armed(const KvChannelAlarmConfig *, int, const QDateTime &) override { return false; }
    bool splashHidden() override { return true; }
    bool directLogin() override { return false; }
    int popupMode() override { return 0; }
    bool soundEnabled() override { return false; }
    QString soundFile(int) override { return QString(); }
    KvAlarmLinkageEdition edition() override
    {
        KvAlarmLinkageEdition e;
        e.ipSpeakerSupport = true;
        return e;
    }
    bool stopRecord() override { return true; }
    bool stopCapture() override { return true; }
    bool emailEnabled() override { return false; }
    bool deviceRecordsChannel(kvChannelData *) override { return false; }
    void playOnSpeaker(kvChannelData *node, int type) override { kvspeakercfg::playAlarmOnSpeaker(node, type); }
    QList<kvChannelData *> nodes;
};

class SpeakerAlarmEndToEnd : public SpeakerTest {
protected:
    void SetUp() override
    {
        SpeakerTest::SetUp();
        received = speech.path() + QStringLiteral("/received.ulaw");
        ASSERT_TRUE(server.start(QStringLiteral("rtsp_gst_backchannel_server.py"),
                                 {received, QStringLiteral("/MainStream"), QStringLiteral("admin"),
                                  QStringLiteral("secret")}))
            << server.errors().toStdString();
        KvIPsoundRedirectPort("554", server.port().c_str());
        DeviceIteminfo *speaker = device(9);
        speaker->m_user = QStringLiteral("admin");
        speaker->m_password = QStringLiteral("secret");
        ASSERT_TRUE(login.start(speaker->m_user, speaker->m_password));
        ASSERT_TRUE(login.login(speaker)) << "status " << speaker->m_connectStatus << " type " << speaker->m_devType;
        // The real manager and spoken texts behind the facade, and the alarm
        // rows' texts kept as the speaker configuration installs them.
        KvIpSpeakerBackend b;
        b.existedAudioText = &kvSpeakerAlarmConfig::existedAudioText;
        IPSpeakerManager::setBackend(b);
        manager = std::make_unique<kvspeaker::IPSpeakerManager>(equipment.get());
        kvspeaker::installLiveViewSpeakers(manager.get());
        linkage.nodes = tree->getmChannel().values();
        KvAlarmLinkageEnv::set(&linkage);
    }
    void TearDown() override
    {
        engine.clearList();
        KvAlarmLinkageEnv::set(nullptr);
        manager.reset();
        kvspeaker::installLiveViewSpeakers(nullptr);
        // Its folder lies in this test's settings folder, which goes now.
        delete kvspeaker::textToAudioFileManager::instance();
        spktest::SpeakerLoginPeer::logout(device(9));
        login.stop();
        KvIPsoundRedirectPort("554", nullptr);
        SpeakerTest::TearDown();
    }
    qint64 receivedBytes() const { return QFile(received).size(); }
    // The caches loaded, node 101 related to the speaker, and the speaker's
    // first rows speaking these texts for these alarm types.
    void relateAndSpeak(const QList<QPair<int, QString>> &texts)
    {
        QList<AlarmRow> rows;
        for (const auto &text : texts)
            rows.append({text.first, kAudioTextRow, text.second, 1});
        relateAndPlay(rows);
    }
    // The same with rows of either kind.
    void relateAndPlay(const QList<AlarmRow> &wanted)
    {
        startCaches();
        QString message;
        ASSERT_TRUE(kvSpeakerRelation::setRelationChannel(device(9), {channel(101)}, message));
        QList<speakerAlarmConfig> rows = kvSpeakerAlarmConfig::getSpeakerAlarmConfig(device(9));
        for (int i = 0; i < wanted.size(); ++i) {
            rows[i].AlarmType = wanted.at(i).alarmType;
            rows[i].Type = wanted.at(i).audioType;
            rows[i].Path = wanted.at(i).source;
            rows[i].PlayCount = wanted.at(i).playCount;
        }
        ASSERT_TRUE(kvSpeakerAlarmConfig::updateSpeakerAlarmConfig(device(9), rows));
    }
    // A sine of a second in a WAV file of this test's, made by ffmpeg.
    QString tone(const QString &name, int hz)
    {
        const QString path = speech.path() + QLatin1Char('/') + name;
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=%1:duration=1").arg(hz),
                      QStringLiteral("-ar"), QStringLiteral("8000"), QStringLiteral("-ac"), QStringLiteral("1"), path});
        if (!ffmpeg.waitForFinished(kvtest::deadlineMs(30000)) || ffmpeg.exitCode() != 0)
            return QString();
        return path;
    }
    // The files waiting on the speaker, in order.
    QStringList pendingFiles()
    {
        QStringList out;
        if (const kvspeaker::SpeakerTalkInfo *info = manager->entry(device(9))) {
            for (const kvspeaker::SpeakerPlayTask &task : info->tasks)
                out << (task.speech ? QStringLiteral("(spoken)") : task.filePath);
        }
        return out;
    }
    static bool isSpoken(const QString &path)
    {
        return QFileInfo(path).absolutePath() == kvspeaker::textToAudioFileManager::getTextToAudioFile()->folder();
    }
    // An alarm of recorder 1's first channel (node 101).
    void raise(int type, int state)
    {
        AlarmCache alarm;
        alarm.type = type;
        alarm.channel = 0;
        alarm.state = state;
        alarm.time = QDateTime::currentDateTime();
        engine.addAlarm(device(1), alarm);
    }

    spktest::SpeakerLoginPeer login;
    rtsptest::py_peer server;
    QString received;
    std::unique_ptr<kvspeaker::IPSpeakerManager> manager;
    SpeakerLinkageEnv linkage;
    alarm_tablemodel engine;
};

TEST_F(SpeakerAlarmEndToEnd, a_motion_alarm_on_a_related_camera_plays_the_configured_text_on_the_speaker)
{
    ASSERT_NO_FATAL_FAILURE(relateAndSpeak({{kMotionAlarm, QStringLiteral("Motion at the front door")}}));

    // A new start on the same databases.
    kvSpeakerRelation::s_RelationMap.clear();
    kvSpeakerAlarmConfig::s_speakerAlarmConfigMap.clear();
    raise(kMotionAlarm, 1);
    EXPECT_EQ(manager->entry(device(9)), nullptr) << "nothing plays before the load";
    startCaches();
    ASSERT_EQ(kvSpeakerRelation::getIpcRelationSpeaker(channel(101)), device(9));

    raise(ALARM_PIR, 1);
    EXPECT_EQ(manager->entry(device(9)), nullptr) << "no row for a PIR alarm";
    raise(kMotionAlarm, 1);
    // Queued once the text is spoken.
    ASSERT_TRUE(kvtest::waitUntil([&] { return manager->entry(device(9)) != nullptr; }, kPlayWaitMs));
    EXPECT_EQ(manager->entry(device(9))->playModel, kvspeaker::IPSpeaker_AlarmPlay);
    ASSERT_TRUE(kvtest::waitUntil([&] { return receivedBytes() > 0 && manager->entry(device(9)) == nullptr; },
                                  kPlayWaitMs))
        << server.errors().toStdString();
    // About 1.5 s of 8 kHz G.711 at least.
    EXPECT_GT(receivedBytes(), 8000);

    // The speaker goes away: offline, and the next alarm queues nothing.
    login.stop();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !device(9)->isOnlineDev(); }, spktest::kSpeakerLoginWaitMs));
    raise(kMotionAlarm, 1);
    EXPECT_EQ(manager->entry(device(9)), nullptr) << "no play on an offline speaker";
}

// An alarm whose audio is a text: the alarm is handled at once and the
// GUI thread goes on while the text is spoken (working for several idle
// bounds); the play is queued when the file is there. A hung speech program
// is ended after the idle bound and the operator told; nothing is queued.
TEST_F(SpeakerAlarmEndToEnd, an_alarm_text_is_spoken_while_the_alarms_go_on_and_queued_at_its_end)
{
    ASSERT_NO_FATAL_FAILURE(relateAndSpeak({{kMotionAlarm, QStringLiteral("Motion at the back door")},
                                            {ALARM_PIR, QStringLiteral("Somebody at the back door")}}));
    speechtest::FakeSpeech fake(speech);

    speechtest::SlowRun slow(fake);
    raise(kMotionAlarm, 1);
    EXPECT_LT(slow.took.elapsed(), 1000) << "the alarm waited for the speech program";
    // Its place is taken: the speaker waits for the file, with nothing open.
    const kvspeaker::SpeakerTalkInfo *waiting = manager->entry(device(9));
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(waiting->hasCurrent && waiting->current.speech != 0);
    EXPECT_EQ(waiting->handle, nullptr);
    speechtest::Heartbeat heart;
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return manager->entry(device(9)) != nullptr && manager->entry(device(9))->handle != nullptr; },
        kPlayWaitMs));
    slow.expectEventLoopRan(heart);
    ASSERT_TRUE(kvtest::waitUntil([&] { return receivedBytes() > 0 && manager->entry(device(9)) == nullptr; },
                                  kPlayWaitMs))
        << server.errors().toStdString();

    fake.speakAtOnce();
    fake.hang();
    alarmui::clearMessage();
    const QString told = LoadStringFromID(2815);
    ASSERT_FALSE(told.isEmpty());
    const qint64 bytesBefore = receivedBytes();
    slow.took.restart();
    raise(ALARM_PIR, 1);
    EXPECT_LT(slow.took.elapsed(), 1000);
    ASSERT_TRUE(kvtest::waitUntil([&] { return alarmui::lastMessage() == told; }, kPlayWaitMs));
    EXPECT_GE(slow.took.elapsed(), slow.idleBoundMs);
    EXPECT_EQ(manager->entry(device(9)), nullptr);
    EXPECT_EQ(receivedBytes(), bytesBefore);
}

// An alarm whose audio is a text keeps its turn: a later alarm with a sound
// file on the same speaker waits behind it while the text is spoken, and
// plays after it. A text that gives no file (a hung speech program) gives
// its turn up to the file behind it, and the operator is told.
TEST_F(SpeakerAlarmEndToEnd, an_alarm_text_plays_before_a_later_alarm_file_on_the_same_speaker)
{
    const QString chime = tone(QStringLiteral("chime.wav"), 1000);
    ASSERT_FALSE(chime.isEmpty());
    ASSERT_NO_FATAL_FAILURE(relateAndPlay({{kMotionAlarm, kAudioTextRow, QStringLiteral("Motion at the side door"), 1},
                                           {ALARM_PIR, kAudioFileRow, chime, 1},
                                           {ALARM_IO, kAudioTextRow, QStringLiteral("Gate left open"), 1}}));
    speechtest::FakeSpeech fake(speech);
    SentFiles sent;
    speechtest::SlowRun slow(fake);
    raise(kMotionAlarm, 1);
    raise(ALARM_PIR, 1);
    EXPECT_EQ(pendingFiles(), QStringList{chime}) << "the file waits behind the text being spoken";
    ASSERT_TRUE(kvtest::waitUntil([&] { return sent.list().size() == 2; }, 2 * kPlayWaitMs))
        << server.errors().toStdString();
    const QStringList order = sent.list();
    EXPECT_TRUE(isSpoken(order.at(0))) << order.at(0).toStdString();
    EXPECT_EQ(order.at(1), chime);
    EXPECT_EQ(fake.endedRuns(), 1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return manager->entry(device(9)) == nullptr; }, kPlayWaitMs));

    fake.speakAtOnce();
    fake.hang();
    alarmui::clearMessage();
    const QString told = LoadStringFromID(2815);
    ASSERT_FALSE(told.isEmpty());
    raise(ALARM_IO, 1);
    raise(ALARM_PIR, 1);
    EXPECT_EQ(pendingFiles(), QStringList{chime});
    ASSERT_TRUE(kvtest::waitUntil([&] { return sent.list().size() == 3; }, 2 * kPlayWaitMs))
        << server.errors().toStdString();
    EXPECT_EQ(sent.list().at(2), chime);
    EXPECT_EQ(alarmui::lastMessage(), told);
    EXPECT_EQ(fake.startedRuns(), 2);
    ASSERT_TRUE(kvtest::waitUntil([&] { return manager->entry(device(9)) == nullptr; }, kPlayWaitMs));
}

// A full queue drops the same alarm whether its audio is a text still being
// spoken or a file: with two waiting, the older goes. Here the text is the
// older of three queued behind a long play.
TEST_F(SpeakerAlarmEndToEnd, a_full_queue_drops_an_alarm_text_as_it_would_drop_an_alarm_file)
{
    const QString bell = tone(QStringLiteral("bell.wav"), 600);
    const QString chime = tone(QStringLiteral("chime.wav"), 1000);
    const QString horn = tone(QStringLiteral("horn.wav"), 400);
    ASSERT_FALSE(bell.isEmpty() || chime.isEmpty() || horn.isEmpty());
    ASSERT_NO_FATAL_FAILURE(relateAndPlay({{ALARM_IO, kAudioFileRow, bell, 99},
                                           {kMotionAlarm, kAudioTextRow, QStringLiteral("Motion at the gate"), 1},
                                           {ALARM_PIR, kAudioFileRow, chime, 1},
                                           {ALARM_VIDEO_LOSS, kAudioFileRow, horn, 1}}));
    speechtest::FakeSpeech fake(speech);
    SentFiles sent;
    raise(ALARM_IO, 1);
    ASSERT_EQ(sent.list(), QStringList{bell});
    fake.sleep(1);
    raise(kMotionAlarm, 1);
    raise(ALARM_PIR, 1);
    raise(ALARM_VIDEO_LOSS, 1);
    EXPECT_EQ(pendingFiles(), (QStringList{chime, horn}));
    // The dropped text's answer finds no place.
    ASSERT_TRUE(kvtest::waitUntil([&] { return fake.endedRuns() == 1; }, kPlayWaitMs));
    ASSERT_TRUE(speechtest::turnEventLoop());
    EXPECT_EQ(pendingFiles(), (QStringList{chime, horn}));
    EXPECT_EQ(sent.list(), QStringList{bell});
}

// The alarm audio page tries a text on the speaker: the text is spoken
// while the page goes on (its thread's timers keep firing), and the try
// starts on the speaker when the file is there.
class SpeakerPageTry : public SpeakerAlarmEndToEnd {
protected:
    void SetUp() override
    {
        SpeakerAlarmEndToEnd::SetUp();
        if (HasFatalFailure())
            return;
        page = std::make_unique<kvAlarmSpkAudioConfig>();
        page->show();
        page->setCurIpSpeaker(device(9));
        page->audioTypeBox(2)->setCurrentText(LoadStringFromID(2809));
    }
    void TearDown() override
    {
        page.reset();
        SpeakerAlarmEndToEnd::TearDown();
    }
    std::unique_ptr<kvAlarmSpkAudioConfig> page;
};

TEST_F(SpeakerPageTry, a_slow_synthesis_leaves_the_page_running_and_the_try_starts_at_its_end)
{
    speechtest::FakeSpeech fake(speech);
    page->textEdit(2)->setText(QStringLiteral("Try me slowly"));
    speechtest::SlowRun slow(fake);
    page->remoteButton(2)->click();
    EXPECT_LT(slow.took.elapsed(), 1000) << "the page waited for the speech program";
    EXPECT_EQ(page->runningRemoteTry(), nullptr);
    speechtest::Heartbeat heart;
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->runningRemoteTry() == page->remoteButton(2); }, kPlayWaitMs));
    slow.expectEventLoopRan(heart);
    ASSERT_NE(manager->entry(device(9)), nullptr);
    ASSERT_TRUE(kvtest::waitUntil([&] { return receivedBytes() > 0; }, kPlayWaitMs)) << server.errors().toStdString();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->runningRemoteTry() == nullptr; }, kPlayWaitMs));
}

// A hung speech program is ended after the idle bound and the operator told
// that the text gave no audio; nothing plays.
TEST_F(SpeakerPageTry, a_hung_synthesis_is_ended_after_the_idle_bound_and_the_operator_told)
{
    const int idleBoundMs = kvtest::deadlineMs(1000);
    speechtest::IdleBound bound(idleBoundMs);
    speechtest::FakeSpeech fake(speech);
    fake.hang();
    page->textEdit(2)->setText(QStringLiteral("Never said"));
    alarmui::clearMessage();
    const QString told = LoadStringFromID(2815);
    ASSERT_FALSE(told.isEmpty());
    QElapsedTimer took;
    took.start();
    page->remoteButton(2)->click();
    EXPECT_LT(took.elapsed(), 1000);
    ASSERT_TRUE(kvtest::waitUntil([&] { return alarmui::lastMessage() == told; }, kPlayWaitMs));
    EXPECT_GE(took.elapsed(), idleBoundMs);
    EXPECT_EQ(fake.startedRuns(), 1);
    EXPECT_EQ(page->runningRemoteTry(), nullptr);
    EXPECT_EQ(manager->entry(device(9)), nullptr);
}

// Gone, hidden or stopped while its text is spoken: the page starts nothing.
struct GoneCase {
    const char *name;
    void (*leave)(std::unique_ptr<kvAlarmSpkAudioConfig> &page);
};

class SpeakerPageGone : public SpeakerPageTry, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(SpeakerPageGone, a_page_that_went_during_the_synthesis_starts_nothing)
{
    speechtest::FakeSpeech fake(speech);
    fake.sleep(1);
    page->textEdit(2)->setText(QStringLiteral("Said to nobody"));
    page->remoteButton(2)->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return fake.startedRuns() == 1; }, kPlayWaitMs));
    GetParam().leave(page);
    ASSERT_TRUE(kvtest::waitUntil([&] { return fake.endedRuns() == 1; }, kPlayWaitMs));
    // The program's end reaches the client a while after it marked it (the
    // process's exit, then the answer queued to the page), later on a loaded
    // machine: the file goes with that answer, which would also start a try.
    const QString folder = kvspeaker::textToAudioFileManager::getTextToAudioFile()->folder();
    EXPECT_TRUE(kvtest::waitUntil([&] { return QDir(folder).entryList(QDir::Files).isEmpty(); }, kPlayWaitMs))
        << "the file was kept";
    ASSERT_TRUE(speechtest::turnEventLoop());
    EXPECT_EQ(manager->entry(device(9)), nullptr);
    if (page)
        EXPECT_EQ(page->runningRemoteTry(), nullptr);
    EXPECT_EQ(receivedBytes(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Leaving, SpeakerPageGone,
    ::testing::Values(GoneCase{"closed", [](std::unique_ptr<kvAlarmSpkAudioConfig> &p) { p.reset(); }},
                      GoneCase{"hidden", [](std::unique_ptr<kvAlarmSpkAudioConfig> &p) { p->hide(); }},
                      GoneCase{"stopped", [](std::unique_ptr<kvAlarmSpkAudioConfig> &p) { p->remoteButton(2)->click(); }}),
    [](const ::testing::TestParamInfo<GoneCase> &info) { return std::string(info.param.name); });

} // namespace
