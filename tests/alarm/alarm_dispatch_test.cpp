// The linkage engine's dispatch of one alarm: the plan of the node's settings
// carried out through the engine's seams, rows listed or discarded, begin
// times for the recorder's clip, the mail, the pop-up and the alarm sound queue.
#include "DeviceIteminfo.h"
#include "KvAlarmEventModel.h"
#include "KvAlarmLinkageEnv.h"
#include "KvAlarmLogIntake.h"
#include "KvChannelAlarmConfig.h"
#include "KvDevParamWrap.h"
#include "Model_ServiceLocator.h"
#include "alarm_modelitem.h"
#include "alarm_tablemodel.h"
#include "kvChannelData.h"
#include "kvTreeEnv.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// The tests feed alarms into alarm_tablemodel and observe it through fakes instead of real
// recording, mail, windows or sound. The fake environment and pop-up append a text line per
// recorded action, so comparing the lists checks both what ran and in which order. Fake sounds
// share a SoundLog, where a test marks a sound as finished before it polls the engine. The fixture
// installs the environments globally before a test and removes them after clearing the engine. Two
// standalone tests at the end check how log values become entries and how the real environment
// decides that a device records a channel.
class TextEnv : public KvAlarmRowEnv {
public:
    // A text id becomes "T" and its number, so expected mail text can be written without any
    // translation; kNoText gives an empty string.
    QString text(int id) override { return id == kvalarmtypes::kNoText ? QString() : QStringLiteral("T%1").arg(id); }
    void refreshTable() override {}
};

// Records every action as a line; the client's state is set by the test.
class FakeLinkageEnv : public KvAlarmLinkageEnv {
public:
    // Returns the nodes that carry this channel number, in list order. Two nodes may share a
    // number, and then one alarm is dispatched once per node.
    QList<kvChannelData *> channels(DeviceIteminfo *, int channel) override
    {
        QList<kvChannelData *> out;
        for (kvChannelData *node : nodes) {
            if (int(node->getNO()) == channel)
                out << node;
        }
        return out;
    }
    const KvChannelAlarmConfig *config(kvChannelData *node) override
    {
        // find() is used so that asking about a node without settings returns null and doesn't add
        // an empty entry to the map.
        auto it = configs.find(node->getID());
        return it == configs.end() ? nullptr : it->second.get();
    }
    bool armed(const KvChannelAlarmConfig *, int, const QDateTime &time) override
    {
        // Keeps the time the engine asked about, while the answer is fixed by the test.
        armedAt = time;
        return isArmed;
    }
    bool splashHidden() override { return splashGone; }
    bool directLogin() override { return direct; }
    int popupMode() override { return popup; }
    bool soundEnabled() override { return sound; }
    QString soundFile(int type) override { return QStringLiteral("sound%1").arg(type); }
    KvAlarmLinkageEdition edition() override { return editionFlags; }
    bool stopRecord() override { return false; }
    bool stopCapture() override { return false; }
    bool emailEnabled() override { return mail; }
    bool deviceRecordsChannel(kvChannelData *) override { return recorderRecords; }

    void playOnSpeaker(kvChannelData *n, int type) override { calls << QStringLiteral("speaker %1 %2").arg(n->getID()).arg(type); }
    void startRecord(kvChannelData *n, alarm_modelitem *) override { calls << QStringLiteral("record %1").arg(n->getID()); }
    QString capturePath(kvChannelData *n, int type, const QDateTime &) override
    {
        // The path is built from node id and type, so node 70 with type 0 gives /pics/70-0.jpg,
        // which the capture line then repeats from the row.
        return QStringLiteral("/pics/%1-%2.jpg").arg(n->getID()).arg(type);
    }
    void queueCapture(kvChannelData *n, alarm_modelitem *row) override
    {
        calls << QStringLiteral("capture %1 %2").arg(n->getID()).arg(row->m_capturePath);
        if (holdCaptures) {
            // Marks the snapshot as still running, which obliges the engine to keep the row alive
            // until releaseCapture(). Without holdCaptures the row isn't marked and may go at
            // once.
            row->m_capturePending = true;
            pending << row;
        }
    }
    void requestDownload(kvChannelData *n, const QDateTime &begin, const QDateTime &end, alarm_modelitem *) override
    {
        // The two-string arg() call fills %2 and %3 together. Just the time of day is written, so
        // expected lines need no date.
        calls << QStringLiteral("download %1 %2 %3").arg(n->getID()).arg(begin.toString("hh:mm:ss"), end.toString("hh:mm:ss"));
    }
    void endRecord(kvChannelData *n) override { calls << QStringLiteral("endRecord %1").arg(n->getID()); }
    void sendMail(const QString &subject, const QString &body) override { calls << subject + QStringLiteral("|") + body; }

    // Plain pointers; the fixture's own vector owns the nodes. Tests remove entries here to hide a
    // node from the engine without deleting it.
    QList<kvChannelData *> nodes;
    // Keyed by node id, not by channel number, so two nodes on the same channel can have different
    // settings.
    std::map<quint64, std::unique_ptr<KvChannelAlarmConfig>> configs;
    bool isArmed = true;
    QDateTime armedAt;
    bool splashGone = true;
    bool direct = false;
    int popup = 0;
    bool sound = true;
    bool mail = false;
    bool recorderRecords = false;
    bool holdCaptures = false;
    KvAlarmLinkageEdition editionFlags;
    QStringList calls;
    QList<alarm_modelitem *> pending;
};

// Visibility changes just through showDialog() and hideDialog(), and the engine reads it back
// through dialogVisible(). The flag therefore carries over from one alarm to the next within a
// test.
class FakePopup : public KvAlarmPopupView {
public:
    bool hasMainWindow() override { return mainWindow; }
    void addFullScreenChannel(kvChannelData *n) override { calls << QStringLiteral("full %1").arg(n->getID()); }
    void addAlarmItem(const alarm_modelitem &row, const QJsonObject &json) override
    {
        // Writes "-" for an empty JSON object, so a line shows whether the alarm came with data
        // without spelling it out.
        calls << QStringLiteral("item %1 %2").arg(row.m_type).arg(json.isEmpty() ? "-" : "json");
    }
    bool dialogVisible() override { return visible; }
    void showDialog() override
    {
        visible = true;
        calls << QStringLiteral("show");
    }
    void hideDialog() override
    {
        visible = false;
        calls << QStringLiteral("hide");
    }
    void setChannelPreview(kvChannelData *n) override { calls << QStringLiteral("preview %1").arg(n->getID()); }
    void stopPreview() override { calls << QStringLiteral("stop"); }
    void forgetChannel(kvChannelData *n) override { calls << QStringLiteral("forget %1").arg(n->getID()); }
    void close() override { calls << QStringLiteral("close"); }
    bool mainWindow = true;
    bool visible = false;
    QStringList calls;
};

// Sounds that finish when the test says so; their lives are counted.
struct SoundLog {
    QStringList played;
    int alive = 0;
    std::map<QString, bool> finished;
};

class FakeSound : public KvAlarmSound {
public:
    FakeSound(SoundLog *log, QString file) : m_log(log), m_file(std::move(file)) { ++m_log->alive; }
    ~FakeSound() override { --m_log->alive; }
    void play() override { m_log->played << m_file; }
    // operator[] adds a missing entry as false, so a sound counts as still playing until the test
    // sets its file to true.
    bool isFinished() const override { return m_log->finished[m_file]; }

private:
    SoundLog *m_log;
    QString m_file;
};

class FakePlayer : public KvAlarmSoundPlayer {
public:
    explicit FakePlayer(SoundLog *log) : m_log(log) {}
    // The caller owns the sound, so SoundLog::alive falls when the engine lets go of it.
    std::unique_ptr<KvAlarmSound> make(const QString &file) override { return std::make_unique<FakeSound>(m_log, file); }

private:
    SoundLog *m_log;
};

class AlarmDispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Model_ServiceLocator::kv_nLoginType = 0;
        KvAlarmRowEnv::set(&texts);
        KvAlarmLinkageEnv::set(&env);
        KvDeviceRecord record;
        record.m_id = 5;
        record.m_name = QStringLiteral("NVR");
        device.setStored(record);
        // Both nodes, ids 70 and 71, get channel number 1, so one alarm on channel 1 visits two
        // nodes. Many expected lists below come in pairs for this reason.
        for (int i = 0; i < 2; ++i) {
            auto *n = new kvChannelData;
            n->setID(70 + i);
            n->setDeviceID(5);
            n->setGroupID(3);
            n->setNO(1);
            n->setTreeItemName(QStringLiteral("Gate%1").arg(i));
            // Ownership goes to the fixture's vector; the environment gets a plain pointer on the
            // next line.
            nodes.emplace_back(n);
            env.nodes << n;
        }
        engine.setPopupView(&popup);
        engine.setSoundPlayer(&player);
    }
    void TearDown() override
    {
        // The list is cleared while both environments are still installed, so anything the engine
        // asks while clearing still reaches the fakes.
        engine.clearList();
        KvAlarmLinkageEnv::set(nullptr);
        KvAlarmRowEnv::set(nullptr);
    }
    // Settings with the given triggers for the type, on both nodes.
    void configure(int type, const QString &triggers, int level = 2)
    {
        for (const auto &n : nodes) {
            std::unique_ptr<KvChannelAlarmConfig> &config = env.configs[n->getID()];
            // Existing settings are kept, so calls add up: configuring motion and then a disk
            // alarm leaves both triggers in place. A letter left out doesn't remove a trigger set
            // earlier.
            if (!config)
                config = std::make_unique<KvChannelAlarmConfig>(n->getID(), true);
            if (triggers.contains('R'))
                config->TriggerRecord.set(type);
            if (triggers.contains('C'))
                config->TriggerCapture.set(type);
            if (triggers.contains('P'))
                config->TriggerPopup.set(type);
            if (triggers.contains('S'))
                config->TriggerSound.set(type);
            if (triggers.contains('E'))
                config->TriggerEmail.set(type);
            if (triggers.contains('u'))
                config->Checkbox[type] = 0;
            // The level is set whichever triggers are given; the plan tests read it back from the
            // listed rows.
            config->AlarmLevel[type] = quint8(level);
        }
    }
    AlarmCache alarm(int type, int state, int second = 0, int channel = 1) const
    {
        AlarmCache a;
        a.type = type;
        a.channel = channel;
        a.state = state;
        // The date and hour are fixed and the second is chosen by the caller, so spans between a
        // begin and an end can be worked out exactly.
        a.time = QDateTime(QDate(2026, 5, 6), QTime(10, 0, second));
        return a;
    }

    TextEnv texts;
    FakeLinkageEnv env;
    FakePopup popup;
    SoundLog sounds;
    FakePlayer player{&sounds};
    DeviceIteminfo device;
    std::vector<std::unique_ptr<kvChannelData>> nodes;
    // Declared last and so destroyed first, while the fakes, the device and the nodes it points to
    // still exist.
    alarm_tablemodel engine;
};

// The schedules are the workstation's: a node's armed test asks at the
// workstation's clock, whatever time (or none) the device put on its report.
TEST_F(AlarmDispatchTest, the_armed_test_asks_at_the_workstation_clock_not_the_report_time)
{
    configure(ALARM_MOTION, QStringLiteral("R"));
    // One report time lies years in the past and the other is invalid; neither may reach armed().
    for (const QDateTime &reported : {QDateTime(QDate(2001, 1, 1), QTime(3, 0)), QDateTime()}) {
        AlarmCache a = alarm(ALARM_MOTION, 1);
        a.time = reported;
        // Reset on each pass, so a valid value afterwards proves that the engine asked again and
        // isn't left over from the first report.
        env.armedAt = QDateTime();
        const QDateTime before = QDateTime::currentDateTime();
        engine.addAlarm(&device, a);
        const QDateTime after = QDateTime::currentDateTime();
        ASSERT_TRUE(env.armedAt.isValid());
        // The engine reads the clock itself, so the exact value is unknown; it has to lie between
        // the readings taken just before and after the call.
        EXPECT_GE(env.armedAt, before);
        EXPECT_LE(env.armedAt, after);
    }
}

struct PlanCase {
    const char *name;
    int type;
    const char *triggers; // R record, C capture, P pop-up, S sound, E mail, u unticked; null: no settings
    bool armed;
    bool splashGone;
    bool requireTicked;
    int popupMode;
    int rowsListed;
    QStringList calls; // engine-wide, both nodes
    int queuedSounds;  // sounds waiting or playing
    quint64 logChannel; // the channel of the alarm's log row
};

class AlarmDispatchPlans : public AlarmDispatchTest, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(AlarmDispatchPlans, carries_out_the_plan_of_each_node)
{
    const PlanCase c = GetParam();
    // A null trigger string skips configure() entirely, so config() returns null, which differs
    // from settings that have no triggers.
    if (c.triggers)
        configure(ALARM_MOTION, QString::fromLatin1(c.triggers));
    env.isArmed = c.armed;
    env.splashGone = c.splashGone;
    env.popup = c.popupMode;
    // Mail is on in all cases, so settings and gates decide. In popup_before_splash_hides the E
    // trigger is set, yet no mail line is expected, because the row is discarded before that step.
    env.mail = true;
    env.editionFlags.requireAlarmTypeChecked = c.requireTicked;

    const KvAlarmLogValues log = engine.addAlarm(&device, alarm(ALARM_MOTION, 1));
    EXPECT_EQ(env.calls, c.calls);
    EXPECT_EQ(engine.rows().size(), c.rowsListed);
    // The playing sound isn't part of the queue, so it is added as one. Two motion rows still give
    // 1, as a type that is already playing isn't queued again.
    EXPECT_EQ(engine.queuedSounds() + (engine.currentSoundType() >= 0 ? 1 : 0), c.queuedSounds);
    // Whatever the plan did with the rows, the alarm is logged.
    EXPECT_EQ(log.subType, 3);
    EXPECT_EQ(log.channelId, c.logChannel);
    // Rows take the level from the settings, 2 by default in configure(), and 0 when the node has
    // none.
    for (const alarm_modelitem *row : engine.rows())
        EXPECT_EQ(row->m_level, c.triggers ? 2 : 0);
}

// The last value shows how far the engine got: 71 when both nodes were visited, 70 when the first
// node's row was discarded and the loop ended there. With pop-up mode 0 the P trigger opens
// nothing, so the splash state doesn't matter and both rows stay listed.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlarmDispatchPlans,
    ::testing::Values(
        PlanCase{"no_settings", 0, nullptr, true, true, false, 1, 2, {}, 0, 71},
        PlanCase{"armed_record_capture_sound", 0, "RCS", true, true, false, 0, 2,
                 {"record 70", "capture 70 /pics/70-0.jpg", "record 71", "capture 71 /pics/71-0.jpg"}, 1, 71},
        PlanCase{"not_armed", 0, "RCSP", false, true, false, 1, 2, {}, 0, 71},
        // The first node's row is discarded and the second node is not visited; the alarm is still logged.
        PlanCase{"unticked_with_required_tick", 0, "RCu", true, true, true, 0, 0, {}, 0, 70},
        PlanCase{"unticked_without_required_tick", 0, "Ru", true, true, false, 0, 2, {"record 70", "record 71"}, 0, 71},
        PlanCase{"popup_before_splash_hides", 0, "RCPSE", true, false, false, 1, 0,
                 {"record 70", "capture 70 /pics/70-0.jpg"}, 0, 70},
        PlanCase{"popup_mode_zero_before_splash", 0, "RP", true, false, false, 0, 2, {"record 70", "record 71"}, 0, 71}),
    [](const ::testing::TestParamInfo<PlanCase> &info) { return std::string(info.param.name); });

TEST_F(AlarmDispatchTest, mail_names_the_device_and_channel_or_the_device_alone)
{
    env.mail = true;
    configure(ALARM_MOTION, QStringLiteral("E"));
    configure(ALARM_HDD, QStringLiteral("E"));
    engine.addAlarm(&device, alarm(ALARM_MOTION, 1));
    // One mail goes out per node, hence two for the two nodes on channel 1.
    ASSERT_EQ(env.calls.size(), 2);
    // The fake puts the bar between subject and body. Start and end are compared separately, which
    // leaves out the part of the body after "T11: ".
    EXPECT_TRUE(env.calls[0].startsWith(QStringLiteral("T4|T12: T145 \r\nT11: "))) << env.calls[0].toStdString();
    EXPECT_TRUE(env.calls[0].endsWith(QStringLiteral(" \r\nT10: NVR Gate0 \r\n"))) << env.calls[0].toStdString();
    env.calls.clear();
    // A disk alarm names the device only (its rows are per channel node of channel 0).
    nodes[0]->setNO(0);
    engine.addAlarm(&device, alarm(ALARM_HDD, 1, 0, 0));
    ASSERT_EQ(env.calls.size(), 1);
    EXPECT_TRUE(env.calls[0].endsWith(QStringLiteral(" \r\nT10: NVR \r\n"))) << env.calls[0].toStdString();
    env.calls.clear();
    env.mail = false;
    engine.addAlarm(&device, alarm(ALARM_MOTION, 1));
    EXPECT_TRUE(env.calls.isEmpty()) << "mail switched off";
}

TEST_F(AlarmDispatchTest, end_asks_the_recorder_clip_from_ten_seconds_before_the_stored_begin)
{
    configure(ALARM_MOTION, QStringLiteral("R"));
    // With this flag and a recorder that records the channel, the R trigger leads to a download
    // request when the alarm ends, instead of a local recording when it begins.
    env.editionFlags.deviceAlarmRecordDownload = true;
    env.recorderRecords = true;
    env.nodes.removeLast();
    engine.addAlarm(&device, alarm(ALARM_MOTION, 1, 20));
    EXPECT_TRUE(env.calls.isEmpty()) << "the recorder keeps the clip: no local recording";
    engine.addAlarm(&device, alarm(ALARM_MOTION, 0, 50));
    // The begin was 10:00:20, so ten seconds earlier is 10:00:10; the end is the time of the end
    // report, 10:00:50.
    EXPECT_EQ(env.calls, QStringList{"download 70 10:00:10 10:00:50"});
    env.calls.clear();
    // The begin was taken: a second end has no span to fetch.
    engine.addAlarm(&device, alarm(ALARM_MOTION, 0, 55));
    EXPECT_TRUE(env.calls.isEmpty());
}

TEST_F(AlarmDispatchTest, a_row_discarded_with_its_snapshot_queued_lives_until_the_snapshot_ends)
{
    configure(ALARM_MOTION, QStringLiteral("CP"));
    env.popup = 1;
    env.splashGone = false; // the pop-up gate discards the row after its snapshot was queued
    env.holdCaptures = true;
    env.nodes.removeLast();
    // The C trigger queues the snapshot first and the P trigger then discards the row, so the row
    // has left the list while the environment still holds a pointer to it.
    engine.addAlarm(&device, alarm(ALARM_MOTION, 1));
    ASSERT_EQ(env.pending.size(), 1);
    EXPECT_TRUE(engine.rows().isEmpty());
    // A QPointer turns null when its object is deleted, so the test can check the row's life
    // without touching freed memory.
    QPointer<alarm_modelitem> row = env.pending[0];
    ASSERT_FALSE(row.isNull()) << "deleted while its snapshot was queued";
    EXPECT_EQ(row->m_capturePath, QStringLiteral("/pics/70-0.jpg"));
    // The row is expected to be null right after this call, with no event loop running, so its
    // deletion can't be put off with deleteLater().
    engine.releaseCapture(row);
    EXPECT_TRUE(row.isNull()) << "not released when the snapshot ended";
}

TEST_F(AlarmDispatchTest, rows_reach_the_event_model_and_emap_rows_are_announced)
{
    QSignalSpy emap(&engine, &alarm_tablemodel::sendAlarmInfoForEmap);
    // Just the second node is on the map and online. Both nodes get an event row, but one
    // announcement is expected, for channel id 71.
    nodes[1]->setOnMap(true);
    nodes[1]->setOnline(true);
    engine.addAlarm(&device, alarm(ALARM_IO, 1));
    EXPECT_EQ(engine.eventModel()->rowCount(), 2);
    ASSERT_EQ(emap.size(), 1);
    EXPECT_EQ(emap[0][1].toULongLong(), 71u);
    EXPECT_EQ(nodes[0]->alarmList(), QList<int>{ALARM_IO});
    // The end is a new alarm with state 0; it takes the type out of the node's list of active
    // alarms.
    engine.addAlarm(&device, alarm(ALARM_IO, 0));
    EXPECT_TRUE(nodes[0]->alarmList().isEmpty()) << "the end leaves the node's alarm list";
}

TEST_F(AlarmDispatchTest, log_rows_of_dispatched_and_dropped_alarms_carry_the_content_code)
{
    env.nodes.removeLast();
    struct Case { int type; int subType; int content; };
    // Video loss and tampering share sub type 4, so the content code, 2 or 4, is what tells their
    // log rows apart.
    const Case cases[] = {{ALARM_VIDEO_LOSS, 4, 2}, {ALARM_VIDEO_TAMPER, 4, 4}, {ALARM_MOTION, 3, 3}};
    for (const Case &c : cases) {
        const KvAlarmLogValues dispatched = engine.addAlarm(&device, alarm(c.type, 1));
        // logText() builds the log values without dispatching the alarm. Both ways must agree, or
        // a dropped alarm would be logged differently from a dispatched one.
        const KvAlarmLogValues dropped = engine.logText(&device, alarm(c.type, 1));
        for (const KvAlarmLogValues &v : {dispatched, dropped}) {
            EXPECT_EQ(v.subType, c.subType) << c.type;
            EXPECT_EQ(v.contentCode(), c.content) << c.type;
            EXPECT_EQ(v.channelId, 70u);
        }
    }
}

TEST_F(AlarmDispatchTest, direct_login_queues_the_sound_without_settings)
{
    env.direct = true;
    // No settings are configured, so the sound comes from direct login alone. Two nodes are
    // visited, yet sound0 is played once.
    engine.addAlarm(&device, alarm(ALARM_MOTION, 1));
    EXPECT_EQ(engine.currentSoundType(), int(ALARM_MOTION));
    EXPECT_EQ(sounds.played, QStringList{"sound0"});
}

TEST_F(AlarmDispatchTest, a_removed_node_ends_its_processing_once)
{
    configure(ALARM_MOTION, QStringLiteral("R"));
    engine.addAlarm(&device, alarm(ALARM_MOTION, 1));
    ASSERT_TRUE(engine.hasProcess(nodes[0].get()));
    env.calls.clear();
    engine.processDelGroupChannel(nodes[0].get());
    // The second call finds nothing left to end, so the recording is ended once and the pop-up is
    // told once.
    engine.processDelGroupChannel(nodes[0].get());
    EXPECT_EQ(env.calls, QStringList{"endRecord 70"});
    EXPECT_EQ(popup.calls, QStringList{"forget 70"});
    EXPECT_FALSE(engine.hasProcess(nodes[0].get()));
    // Rows may remain after the node is gone, but none may still point to it, since the caller is
    // free to delete the node next.
    for (const alarm_modelitem *row : engine.rows())
        EXPECT_NE(row->m_channel, nodes[0].get()) << "a row keeps a node that went away";
    // A logging-out device ends the processing of its other nodes.
    env.calls.clear();
    // Node 70 has already been ended above, so the device's logout has just node 71 left.
    engine.processDelRealDev(&device);
    EXPECT_EQ(env.calls, QStringList{"endRecord 71"});
}

TEST_F(AlarmDispatchTest, popup_modes_and_a_visible_dialog_keep_their_channel)
{
    configure(ALARM_MOTION, QStringLiteral("P"));
    configure(ALARM_VIDEO_LOSS, QStringLiteral("P"));
    env.nodes.removeLast();
    struct Step {
        int mode;
        int type;
        bool mainWindow;
        QStringList calls;
    };
    // The steps depend on each other through the dialog's visibility. The second step shows it, so
    // the third adds its item without a new show or preview. Mode 2 leaves the dialog alone:
    // motion goes to the full-screen view and video loss does nothing.
    const Step steps[] = {
        {1, ALARM_MOTION, false, {}},
        {1, ALARM_MOTION, true, {"item 0 -", "show", "preview 70"}},
        {1, ALARM_MOTION, true, {"item 0 -"}}, // the dialog shows: its channel stays
        {2, ALARM_VIDEO_LOSS, true, {}},
        {2, ALARM_MOTION, true, {"full 70"}},
    };
    for (const Step &s : steps) {
        popup.calls.clear();
        env.popup = s.mode;
        popup.mainWindow = s.mainWindow;
        engine.addAlarm(&device, alarm(s.type, 1));
        EXPECT_EQ(popup.calls, s.calls) << "mode " << s.mode << " type " << s.type;
    }
    popup.calls.clear();
    engine.OnAllPopupPreviewStop();
    // The first call hid the dialog, so the second has nothing to hide and leaves no line.
    engine.OnAllPopupPreviewStop();
    EXPECT_EQ(popup.calls, QStringList{"hide"});
}

// Sound queue: (node index, type, begin) steps with the playing type and queue length after each.
struct SoundStep {
    int node;
    int type;
    int state; // 1 begin, 0 end, -1 the current sound finishes and the poll runs
    // Expected type of the playing sound after the step; -1 means that nothing plays.
    int playing;
    int queued;
};

TEST_F(AlarmDispatchTest, sound_queue_plays_one_sound_per_type_in_turn)
{
    // The queue's state carries over from step to step, so the order matters. Motion, type 0,
    // plays while PIR and IO wait; IO's end removes it, and motion's end lets PIR, type 8, start
    // without a poll.
    const SoundStep steps[] = {
        {0, ALARM_MOTION, 1, 0, 0},
        {1, ALARM_MOTION, 1, 0, 0}, // a second motion while motion plays is not queued
        {0, ALARM_PIR, 1, 0, 1},
        {0, ALARM_IO, 1, 0, 2},
        {1, ALARM_PIR, 0, 0, 2},    // type matches, channel differs: nothing
        {0, ALARM_IO, 0, 0, 1},     // a queued entry leaves
        {0, ALARM_MOTION, 0, 8, 0}, // the playing alarm ends: PIR starts at once
        {0, 0, -1, -1, 0},          // PIR finishes: idle
    };
    for (const SoundStep &s : steps) {
        if (s.state < 0) {
            // The file name is derived from the type now playing, so this finishes that sound and
            // not the motion sound that was ended earlier.
            sounds.finished[QStringLiteral("sound%1").arg(engine.currentSoundType())] = true;
            engine.pollSound();
        } else {
            // A fresh row is built for each step and dies with it, so a begin and its end can't be
            // matched by row address. Type and node decide; the channel number wouldn't do, as
            // both nodes have number 1.
            alarm_modelitem row(&device, alarm(s.type, s.state), nodes[s.node].get());
            engine.emitAlarmSound(&row, s.state == 1);
        }
        EXPECT_EQ(engine.currentSoundType(), s.playing) << "type " << s.type << " state " << s.state;
        EXPECT_EQ(engine.queuedSounds(), s.queued) << "type " << s.type << " state " << s.state;
    }
    // IO's sound is absent because its alarm ended while it was still waiting.
    EXPECT_EQ(sounds.played, (QStringList{"sound0", "sound8"}));
    // The ended motion sound played to its end before it was let go.
    EXPECT_EQ(sounds.alive, 1);
    // The PIR sound was released by the last step's poll, so the one still alive is sound0. This
    // poll shows that an ended sound is released even when nothing is playing.
    sounds.finished[QStringLiteral("sound0")] = true;
    engine.pollSound();
    EXPECT_EQ(sounds.alive, 0);
}

TEST_F(AlarmDispatchTest, sound_switched_off_queues_nothing_until_switched_on)
{
    env.sound = false;
    alarm_modelitem motion(&device, alarm(ALARM_MOTION, 1), nodes[0].get());
    engine.emitAlarmSound(&motion, true);
    EXPECT_EQ(engine.currentSoundType(), -1);
    env.sound = true;
    // The begin sent while sound was off isn't remembered, so the same alarm has to be sent again
    // to be heard.
    engine.emitAlarmSound(&motion, true);
    EXPECT_EQ(engine.currentSoundType(), int(ALARM_MOTION));
}

TEST(AlarmLogIntake, values_become_level_5_rows_with_the_content_code_and_time_text)
{
    KvAlarmLogValues loss;
    loss.subType = 4;
    loss.content = 2;
    loss.groupId = 3;
    loss.deviceId = 5;
    loss.channelId = 70;
    loss.time = QDateTime(QDate(2026, 5, 6), QTime(10, 0, 7));
    KvAlarmLogValues tamper = loss;
    // -1 stands for no content code of its own, so the entry falls back to sub type 4, while the
    // copy it was made from keeps its code 2.
    tamper.content = -1;
    // The default-constructed value in the middle is skipped, so three values give two entries in
    // their original order, both with user id 9.
    const QVector<KvAlarmLogEntry> rows = kvalarmlog::channelEntries({loss, KvAlarmLogValues(), tamper}, 9);
    ASSERT_EQ(rows.size(), 2) << "null values write nothing";
    EXPECT_EQ(rows[0].level, 5);
    EXPECT_EQ(rows[0].userId, 9);
    EXPECT_EQ(rows[0].content, 2u);
    EXPECT_EQ(rows[1].content, 4u) << "without its own code the content is the sub type";
    EXPECT_EQ(rows[0].time, QStringLiteral("2026-05-06 10:00:07"));
    EXPECT_EQ(rows[0].channelId, 70u);
}

// The device of the test's nodes.
class OneDeviceTree : public kvTreeEnv {
public:
    // Gives null for an unknown id and also while no device is set.
    DeviceIteminfo *deviceById(quint64 id) override { return dev && dev->deviceId() == id ? dev : nullptr; }
    DeviceIteminfo *dev = nullptr;
};

TEST(AlarmLinkageEnvDefaults, only_a_recording_channel_of_the_devices_status_counts_as_recorded_by_the_device)
{
    DeviceIteminfo device;
    // The id must equal the node's device id set below, or the tree finds no device and channel 1
    // couldn't count as recorded.
    device.m_id = 5;
    auto *wrap = new KvDevParamWrap(&device);
    QJsonObject reply{{"ChannelNum", 2}};
    wrap->init(1, reply, 0, false);
    device.m_paramWrap = wrap;
    OneDeviceTree tree;
    tree.dev = &device;
    kvTreeEnv::install(&tree);
    // Has to stop the test on a wrong size, because the next line indexes entry 1 directly.
    ASSERT_EQ(wrap->m_chnInfoList.size(), 2);
    // Marks channel 1 alone as recording; channel 0 keeps the state that init() gave it.
    wrap->m_chnInfoList[1]->recState = 1;
    kvChannelData node;
    node.setDeviceID(5);
    KvAlarmLinkageEnv env;
    struct Case { quint64 channel; bool recorded; };
    // A channel outside the status list (-1) is not a recording channel.
    const Case cases[] = {{0, false}, {1, true}, {7, false}};
    for (const Case &c : cases) {
        node.setNO(c.channel);
        EXPECT_EQ(env.deviceRecordsChannel(&node), c.recorded) << c.channel;
    }
    // The tree is a local object, so the global pointer to it is cleared before it goes out of
    // scope.
    kvTreeEnv::install(nullptr);
}

} // namespace
