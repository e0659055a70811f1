// The alarm row: its texts per type and state, display classes, identities,
// the alarm-log values it prepares or writes, direct login, rows without a
// channel node, device-log alarms and the snapshot path from a worker thread.
#include "DeviceIteminfo.h"
#include "KvChannelAlarmConfig.h"
#include "Model_ServiceLocator.h"
#include "alarm_modelitem.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One recorded addDeviceAlarmLog call. The device is kept as a plain pointer so a test can compare
// it with the fixture's own object; nothing here owns it.
struct DeviceLog {
    DeviceIteminfo *device;
    int subType;
    QDateTime time;
    QString text;
};

// Texts are "T<id>"; logs and refreshes are recorded.
class FakeRowEnv : public KvAlarmRowEnv {
public:
    // kNoText gives an empty string, so an empty expected text in the tables below stands for "no
    // text", while any other id shows up as its number, for example 144 as "T144".
    QString text(int id) override { return id == kvalarmtypes::kNoText ? QString() : QStringLiteral("T%1").arg(id); }
    QString remoteLogOperation(int operation) override { return QStringLiteral("op%1").arg(operation); }
    void addDeviceAlarmLog(DeviceIteminfo *device, int subType, const QDateTime &time, const QString &text) override
    {
        deviceLogs.push_back({device, subType, time, text});
    }
    void refreshTable() override { ++refreshes; }

    std::vector<DeviceLog> deviceLogs;
    int refreshes = 0;
};

// Rows report through a process-wide environment pointer and read a static login type, so the
// fixture sets both before a test and puts them back afterwards. The device and channel share ids,
// so one alarm fits both.
class AlarmRowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the first row is built: constructing a row can already write a device
        // log through this pointer.
        KvAlarmRowEnv::set(&env);
        Model_ServiceLocator::kv_nLoginType = 0;
        KvDeviceRecord record;
        record.m_id = 5;
        record.m_name = QStringLiteral("NVR-A");
        record.m_groupId = 3;
        device.setStored(record);
        // The four numbers differ from one another, so swapped fields in the prepared log values
        // would show. Device 5 and group 3 repeat the record above, and number 2 is the channel
        // that alarm() puts into its alarms.
        channel.setID(77);
        channel.setDeviceID(5);
        channel.setGroupID(3);
        channel.setNO(2);
        channel.setTreeItemName(QStringLiteral("Gate"));
    }
    void TearDown() override
    {
        // env is a member of the fixture, so the static pointer has to be cleared before the
        // fixture goes away.
        KvAlarmRowEnv::set(nullptr);
        Model_ServiceLocator::kv_nLoginType = 0;
    }

    // Builds an alarm for channel 2 at the fixed time. With the default empty json it carries no
    // logInfo member, which matters for device-log alarms.
    AlarmCache alarm(int type, int state, QJsonObject json = {}) const
    {
        AlarmCache a;
        a.type = type;
        a.channel = 2;
        a.state = state;
        a.time = when;
        a.json = json;
        return a;
    }

    FakeRowEnv env;
    DeviceIteminfo device;
    kvChannelData channel;
    // A fixed moment, so a log time equal to it must come from the alarm and not from the clock.
    const QDateTime when = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
};

// One alarm as it arrives (type, state) and what the row makes of it. stateAfter is separate from
// state because some types overwrite the incoming state.
struct TextCase {
    int type;
    int state;
    const char *description; // empty: none
    int stateAfter;
    int displayClass;
    const char *typeText;
    const char *detailText;
};

class AlarmRowTexts : public AlarmRowTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(AlarmRowTexts, description_class_and_type_texts_follow_the_type_table)
{
    const TextCase c = GetParam();
    // All the values checked below exist once the constructor returns; no further call is needed
    // to fill them.
    alarm_modelitem row(&device, alarm(c.type, c.state), &channel);
    // QString compares a null and an empty string as equal, so "" matches a row that never set a
    // description.
    EXPECT_EQ(row.m_alarmText, QString::fromLatin1(c.description));
    EXPECT_EQ(row.m_state, c.stateAfter);
    EXPECT_EQ(row.alarmType(), c.displayClass);
    EXPECT_EQ(row.getAlarmType(), QString::fromLatin1(c.typeText));
    EXPECT_EQ(row.getsubAlarmType(), QString::fromLatin1(c.detailText));
    EXPECT_TRUE(row.m_valid);
    EXPECT_EQ(row.m_devName, QStringLiteral("NVR-A"));
    EXPECT_EQ(row.m_time, when);
    EXPECT_EQ(row.m_channel, &channel);
}

// Worked rows: motion has texts for states 1 and 0, while state 2 stays 2 and has no description.
// A disk alarm arriving with state 0 ends with state 1 and "T102". Offline with state 0 also ends
// with 1 but gets no description. Type 30 has no texts, and its display class is its own number.
INSTANTIATE_TEST_SUITE_P(
    Types, AlarmRowTexts,
    ::testing::Values(TextCase{ALARM_MOTION, 1, "T144", 1, 0, "T145", "T145"},
                      TextCase{ALARM_MOTION, 0, "T146", 0, 0, "T145", "T145"},
                      TextCase{ALARM_MOTION, 2, "", 2, 0, "T145", "T145"},
                      // Tamper's pair rises, unlike most types; its type text is video loss's.
                      TextCase{ALARM_VIDEO_TAMPER, 1, "T1131", 1, 9, "T304", "T306"},
                      TextCase{ALARM_VIDEO_TAMPER, 0, "T1132", 0, 9, "T304", "T306"},
                      TextCase{ALARM_VIDEO_LOSS, 0, "T307", 0, 2, "T304", "T305"},
                      TextCase{ALARM_HDD, 0, "T102", 1, 3, "T102", "T102"},
                      TextCase{ALARM_PIR, 1, "T189", 1, 8, "T187", "T187"},
                      TextCase{ALARM_PID, 0, "T184", 0, 4, "T3344", "T183"},
                      TextCase{ALARM_FACE, 0, "T918", 0, 4, "T918", "T918"},
                      TextCase{ALARM_PLATE, 1, "T2222", 1, 4, "T2222", "T2222"},
                      TextCase{ALARM_FIRE, 1, "T2676", 1, 48, "T2675", "T2675"},
                      TextCase{ALARM_TEMPERATURE, 0, "T2680", 0, 48, "T2678", "T2678"},
                      TextCase{ALARM_OFFLINE, 1, "T1720", 1, 17, "T1720", "T1720"},
                      TextCase{ALARM_OFFLINE, 0, "", 1, 17, "T1720", "T1720"},
                      TextCase{ALARM_SENSOR, 1, "", 1, 42, "", ""},
                      TextCase{30, 1, "", 1, 30, "", ""}));

TEST_F(AlarmRowTest, channel_alarm_prepares_its_log_values_in_normal_login)
{
    // The -1 is compared with the row itself too, so it is also the sub type a row holds when it
    // has nothing to log.
    struct Case {
        int type;
        int subType; // -1: no log row
    };
    // Video loss and tamper share sub type 4. Disk, face and type 30 prepare nothing even though a
    // channel node is present.
    const Case cases[] = {{ALARM_MOTION, 3}, {ALARM_VIDEO_LOSS, 4}, {ALARM_VIDEO_TAMPER, 4}, {ALARM_SENSOR, 22},
                          {ALARM_TEMPERATURE, 73}, {ALARM_HDD, -1}, {ALARM_FACE, -1}, {30, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        alarm_modelitem row(&device, alarm(c.type, 1), &channel);
        EXPECT_EQ(row.m_logText.subType, c.subType);
        // The ids and the time are checked just for rows that have log values to prepare.
        if (c.subType >= 0) {
            EXPECT_EQ(row.m_logText.channelId, 77u);
            EXPECT_EQ(row.m_logText.deviceId, 5u);
            EXPECT_EQ(row.m_logText.groupId, 3u);
            EXPECT_EQ(row.m_logText.time, when);
        }
    }
    // Channel alarms leave their log values in m_logText for later use; building the rows wrote
    // nothing through the environment.
    EXPECT_TRUE(env.deviceLogs.empty());
}

TEST_F(AlarmRowTest, offline_writes_one_device_log_row_without_comment)
{
    // Offline takes the other route: the constructor writes to the device log at once, and
    // m_logText stays null, so the event is not logged a second time as a channel alarm.
    alarm_modelitem row(&device, alarm(ALARM_OFFLINE, 1), &channel);
    // ASSERT rather than EXPECT, because the lines below index element 0.
    ASSERT_EQ(env.deviceLogs.size(), 1u);
    EXPECT_EQ(env.deviceLogs[0].device, &device);
    EXPECT_EQ(env.deviceLogs[0].subType, 44);
    EXPECT_EQ(env.deviceLogs[0].time, when);
    // Written while the description is still empty: the log page then shows
    // the content text of sub type 44, not the row's description.
    EXPECT_TRUE(env.deviceLogs[0].text.isEmpty());
    EXPECT_EQ(row.m_alarmText, QStringLiteral("T1720"));
    EXPECT_TRUE(row.m_logText.isNull());
}

TEST_F(AlarmRowTest, direct_login_logs_nothing)
{
    Model_ServiceLocator::kv_nLoginType = 1;
    // The logInfo object is present on purpose. Without it a device-log alarm logs nothing in
    // normal login either, and the check would prove nothing about direct login.
    const QJsonObject log{{QStringLiteral("logInfo"), QJsonObject{{QStringLiteral("Operation"), 20}}}};
    // One alarm for each logging route: values prepared on the row (motion), a write without text
    // (offline) and a write with the operation text (device log).
    for (const AlarmCache &a : {alarm(ALARM_MOTION, 1), alarm(ALARM_OFFLINE, 1), alarm(ALARM_DEVICE_LOG, 1, log)}) {
        alarm_modelitem row(&device, a, &channel);
        EXPECT_TRUE(row.m_logText.isNull()) << a.type;
    }
    EXPECT_TRUE(env.deviceLogs.empty());
}

TEST_F(AlarmRowTest, row_without_channel_node_is_valid_only_for_hdd_and_device_log)
{
    // With no node the row stops before its description and log values are filled, so a caller has
    // to look at m_valid before using it.
    alarm_modelitem motion(&device, alarm(ALARM_MOTION, 1), nullptr);
    EXPECT_FALSE(motion.m_valid);
    EXPECT_TRUE(motion.m_alarmText.isEmpty());
    EXPECT_TRUE(motion.m_logText.isNull());

    // The missing node does not cut the work short here: the state is still raised from 0 to 1 and
    // the description is set.
    alarm_modelitem hdd(&device, alarm(ALARM_HDD, 0), nullptr);
    EXPECT_TRUE(hdd.m_valid);
    EXPECT_EQ(hdd.m_alarmText, QStringLiteral("T102"));
    EXPECT_EQ(hdd.m_state, 1);

    // This alarm has no logInfo either, and the row is valid all the same; validity does not
    // depend on there being something to log.
    alarm_modelitem log(&device, alarm(ALARM_DEVICE_LOG, 1), nullptr);
    EXPECT_TRUE(log.m_valid);
    EXPECT_EQ(log.m_channel, nullptr);
}

TEST_F(AlarmRowTest, hdd_row_keeps_its_node_but_shows_no_channel_name)
{
    // The node pointer and the shown name are separate for disk alarms: m_chName stays empty
    // although m_channel points to "Gate". Code that needs the name to display has to read
    // m_chName and not ask the node.
    alarm_modelitem hdd(&device, alarm(ALARM_HDD, 1), &channel);
    EXPECT_EQ(hdd.m_channel, &channel);
    EXPECT_TRUE(hdd.m_chName.isEmpty());
    alarm_modelitem motion(&device, alarm(ALARM_MOTION, 1), &channel);
    EXPECT_EQ(motion.m_chName, QStringLiteral("Gate"));
}

TEST_F(AlarmRowTest, device_log_alarm_maps_its_operation_to_a_log_sub_type)
{
    struct Case {
        // A QJsonValue can hold an object, null or undefined, which lets one table cover a filled,
        // a null and an absent logInfo.
        QJsonValue logInfo; // undefined: no member
        int subType;        // -1: no log row
        const char *text;
    };
    auto info = [](int main, int sub, int op) {
        return QJsonObject{{QStringLiteral("MainType"), main}, {QStringLiteral("SubType"), sub},
                           {QStringLiteral("Operation"), op}};
    };
    // With main type 0, sub types 8 and 9 give 37 and 38. Main type 1 with the same sub type 8
    // gives 40, so the main type counts first. Under main type 2, operation 22 gives 43, while 23
    // and 18 give 39. An empty object reads its numbers as 0, falls to 39 and still logs "op0";
    // null and undefined log nothing.
    const Case cases[] = {
        {info(0, 8, 5), 37, "op5"},   {info(0, 9, 5), 38, "op5"},  {info(1, 8, 19), 40, "op19"},
        {info(2, 2, 22), 43, "op22"}, {info(2, 2, 23), 39, "op23"}, {info(2, 2, 18), 39, "op18"},
        {QJsonObject{}, 39, "op0"},   {QJsonValue(QJsonValue::Null), -1, ""},
        {QJsonValue(QJsonValue::Undefined), -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.subType);
        // The recorder lives as long as the test, so it is emptied to make the count of 1 below
        // hold for this case alone.
        env.deviceLogs.clear();
        QJsonObject json;
        // An undefined logInfo is left out of the object, which keeps "no member" apart from
        // "member is null".
        if (!c.logInfo.isUndefined())
            json.insert(QStringLiteral("logInfo"), c.logInfo);
        alarm_modelitem row(&device, alarm(ALARM_DEVICE_LOG, 1, json), nullptr);
        EXPECT_TRUE(row.m_valid);
        EXPECT_EQ(row.m_alarmText, QString::fromLatin1(c.text));
        if (c.subType < 0) {
            EXPECT_TRUE(env.deviceLogs.empty());
            continue;
        }
        ASSERT_EQ(env.deviceLogs.size(), 1u);
        EXPECT_EQ(env.deviceLogs[0].subType, c.subType);
        // Unlike the offline alarm, the operation text is known before the log is written, so the
        // log and the row's description agree.
        EXPECT_EQ(env.deviceLogs[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(env.deviceLogs[0].time, when);
    }
}

TEST_F(AlarmRowTest, rows_take_rising_identities_and_copies_keep_everything)
{
    alarm_modelitem first(&device, alarm(ALARM_MOTION, 1), &channel);
    alarm_modelitem second(&device, alarm(ALARM_IO, 0), &channel);
    // Only the difference is checked, because the counter is shared by all rows of the process and
    // its start depends on the tests that ran before.
    EXPECT_EQ(second.m_id, first.m_id + 1);

    second.m_level = 3;
    second.m_capturePending = true;
    // Records are put in front: after "first" and then "second", front() is bob's and back() is
    // ann's.
    second.addProcessRecord({QStringLiteral("ann"), QStringLiteral("first"), QStringLiteral("t1")});
    second.addProcessRecord({QStringLiteral("bob"), QStringLiteral("second"), QStringLiteral("t2")});
    ASSERT_EQ(second.m_processRecords.size(), 2);
    EXPECT_EQ(second.m_processRecords.front().note, QStringLiteral("second"));

    QObject parent;
    second.setParent(&parent);
    // The copy is made from a pointer while the source has a parent, to show that the parent is
    // the one thing not taken over. The unique_ptr can then own the copy alone.
    std::unique_ptr<alarm_modelitem> copy(new alarm_modelitem(&second));
    // parent is declared after second and so is destroyed first. A QObject deletes its children,
    // and second lives on the stack, so the link has to be cut before the scope ends.
    second.setParent(nullptr);
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->m_id, second.m_id);
    EXPECT_EQ(copy->m_alarmText, second.m_alarmText);
    EXPECT_EQ(copy->m_logText.subType, second.m_logText.subType);
    EXPECT_EQ(copy->m_level, 3);
    EXPECT_TRUE(copy->m_capturePending);
    ASSERT_EQ(copy->m_processRecords.size(), 2);
    EXPECT_EQ(copy->m_processRecords.back().user, QStringLiteral("ann"));

    alarm_modelitem third(&device, alarm(ALARM_MOTION, 1), &channel);
    // A copy keeps its source's identity and uses up no number: with first at n, second and its
    // copy are n + 1 and third is n + 2.
    EXPECT_EQ(third.m_id, second.m_id + 1);
}

TEST_F(AlarmRowTest, ai_types_follow_the_edition)
{
    // The edition is global, so it is saved here and put back at the end. The loop uses EXPECT,
    // which lets a failing case still reach the restore.
    const KvChannelAlarmConfig::Edition saved = KvChannelAlarmConfig::edition();
    struct Case {
        int type;
        bool ai;
        bool aiWithFacePlatePopup;
    };
    // The values sit on the borders of the groups 24 to 35 and 49 to 57. Types 34 and 35 count as
    // AI types until the face and plate popup is switched on.
    const Case cases[] = {{23, false, false}, {24, true, true},  {33, true, true},  {34, true, false},
                          {35, true, false},  {36, false, false}, {48, false, false}, {49, true, true},
                          {57, true, true},   {58, false, false}, {0, false, false}};
    for (const Case &c : cases) {
        // Starts from the saved edition, so the popup flag is the one setting that differs between
        // the two checks.
        KvChannelAlarmConfig::Edition e = saved;
        e.facePlateAlarmPopup = false;
        KvChannelAlarmConfig::setEdition(e);
        EXPECT_EQ(alarm_modelitem::isAIType(c.type), c.ai) << c.type;
        e.facePlateAlarmPopup = true;
        KvChannelAlarmConfig::setEdition(e);
        EXPECT_EQ(alarm_modelitem::isAIType(c.type), c.aiWithFacePlatePopup) << c.type;
    }
    KvChannelAlarmConfig::setEdition(saved);
}

TEST_F(AlarmRowTest, record_status_and_snapshot_path_refresh_the_list)
{
    alarm_modelitem row(&device, alarm(ALARM_MOTION, 1), &channel);
    // Success stores the path and sets both flags. Each call refreshes the table once, the failed
    // one below included, which makes two refreshes in all.
    row.SetUpdataReordStatus(QStringLiteral("/rec/a.mp4"), true);
    EXPECT_TRUE(row.m_recordRequested);
    EXPECT_TRUE(row.m_recordStatus);
    EXPECT_EQ(row.m_recordPath, QStringLiteral("/rec/a.mp4"));
    // A failed download keeps the file it had and only clears the status.
    row.SetUpdataReordStatus(QStringLiteral("/rec/b.mp4"), false);
    EXPECT_TRUE(row.m_recordRequested);
    EXPECT_FALSE(row.m_recordStatus);
    EXPECT_EQ(row.m_recordPath, QStringLiteral("/rec/a.mp4"));
    EXPECT_EQ(env.refreshes, 2);
}

TEST_F(AlarmRowTest, snapshot_path_from_a_worker_thread_is_stored_on_the_row_thread)
{
    alarm_modelitem row(&device, alarm(ALARM_MOTION, 1), &channel);
    // The signal is emitted on the worker, but the row belongs to the test's thread. The lambda
    // holds a reference to the row, so the row must outlive the worker.
    std::unique_ptr<QThread> worker(QThread::create([&row] { emit row.SendUpdataTab(QStringLiteral("/snap/1.jpg")); }));
    worker->start();
    // Waiting first makes sure the emission is over, so the empty path below means "queued" and
    // not "not sent yet".
    ASSERT_TRUE(worker->wait(10000));
    // Queued: nothing changed until the row's thread runs its events.
    EXPECT_TRUE(row.m_capturePath.isEmpty());
    EXPECT_EQ(env.refreshes, 0);
    // Delivers the queued call on this thread; the path is stored and the table refreshed in this
    // step.
    QCoreApplication::processEvents();
    EXPECT_EQ(row.m_capturePath, QStringLiteral("/snap/1.jpg"));
    EXPECT_EQ(env.refreshes, 1);
}

TEST_F(AlarmRowTest, channel_nodes_of_an_alarm_come_from_the_tree_or_the_device)
{
    // The group model is a global pointer; the local tree replaces it for the block below, and the
    // old one is put back afterwards.
    kvTreeModel *saved = kvTreeModel::getGroupModel();
    {
        kvTreeModel tree;
        kvTreeModel::setGroupModel(&tree);
        kvChannelData other; // channel 3 of the same device
        other.setID(78);
        other.setDeviceID(5);
        other.setNO(3);
        kvChannelData foreign; // channel 2 of another device
        foreign.setID(79);
        foreign.setDeviceID(6);
        foreign.setNO(2);
        // The two extra nodes each match the wanted one in a single key: other has device 5 with
        // number 3, foreign has number 2 with device 6. Finding just channel for (5, 2) therefore
        // needs both keys.
        for (kvChannelData *node : {&channel, &other, &foreign})
            tree.UpdateDevChannelMap(node, true);
        EXPECT_EQ(alarm_modelitem::getChannel(&device, 2), QList<kvChannelData *>{&channel});
        EXPECT_EQ(alarm_modelitem::getChannel(&device, 3), QList<kvChannelData *>{&other});
        // An unknown number and a null device both give an empty list.
        EXPECT_TRUE(alarm_modelitem::getChannel(&device, 9).isEmpty());
        EXPECT_TRUE(alarm_modelitem::getChannel(nullptr, 2).isEmpty());
    }
    kvTreeModel::setGroupModel(saved);

    // Direct login: the device's own channel list, no tree.
    Model_ServiceLocator::kv_nLoginType = 1;
    // Creates the device's own channels. Of these four, number 2 is found and number 4 is already
    // outside; the nodes carry device id 5 from the stored record.
    ASSERT_TRUE(device.updateGroupChannels(4, 0));
    const QList<kvChannelData *> nodes = alarm_modelitem::getChannel(&device, 2);
    ASSERT_EQ(nodes.size(), 1);
    EXPECT_EQ(nodes.front()->getNO(), 2u);
    EXPECT_EQ(nodes.front()->getDeviceID(), 5u);
    EXPECT_TRUE(alarm_modelitem::getChannel(&device, 4).isEmpty());
}

} // namespace
