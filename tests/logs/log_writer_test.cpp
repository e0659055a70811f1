// The log writer: its entry points, the alarm rows it hands on as values, the
// searches it starts, and the seams it fills for the layers below.
#include "DeviceIteminfo.h"
#include "KvTestSupport.h"
#include "KvAlarmLogTable.h"
#include "KvAlarmRowEnv.h"
#include "KvLog.h"
#include "KvLogServices.h"
#include "KvRemoteLogObj.h"
#include "LogTestSupport.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvTreeEnv.h"

#include <QDir>
#include <QMap>
#include <memory>

namespace {

using logtest::t;

// 2024-03-10 10:30:00 UTC.
constexpr qint64 kTenThirtyUtcMs = 1710066600000LL;

// Gives each test one channel, one group and one device that belong together: channel 12 and
// device 8 both lie in group 3, so the ids expected in the rows can be traced back to SetUp().
class LogWriter : public logtest::LogDb {
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the manual clock is then put in place before a test
        // writes its first row.
        LogDb::SetUp();
        kv::setClock(&clock);
        ch.setID(12);
        ch.m_groupId = 3;
        ch.m_deviceId = 8;
        ch.setTreeItemName(QStringLiteral("Gate"));
        group.setID(3);
        group.setTreeItemName(QStringLiteral("Yard"));
        device.m_id = 8;
        device.m_groupId = 3;
        // The quote in the name is deliberate data: it has to come back unchanged from the
        // operation log, which fails if the text is pasted into an SQL string without escaping.
        device.m_name = QStringLiteral("NVR'1");
    }
    KvLog &log() { return *KvLog::instance(); }

    // Rows store local time as text. With the zone held at UTC the clock value reads 10:30:00 on
    // any machine.
    logtest::ZoneGuard zone{"UTC"};
    kv::ManualClock clock{kTenThirtyUtcMs};
    kvChannelData ch;
    kvGroupData group;
    DeviceIteminfo device{nullptr};
};

TEST_F(LogWriter, channel_alarm_types_map_to_sub_type_and_content)
{
    // Client alarm type -> (sub-type, content code); types not listed log nothing.
    QMap<int, QPair<int, int>> expected{{0, {3, 3}}, {1, {5, 5}}, {2, {4, 2}}, {9, {4, 4}},  {13, {7, 7}},
                                        {14, {6, 6}}, {16, {21, 21}}, {17, {44, 44}}, {34, {58, 58}},
                                        {35, {59, 59}}, {42, {22, 22}}};
    // Each run of types has a constant distance to its code. Types 5 to 8 give 8 to 11, types 10
    // to 12 give 12 to 14, and types 18 to 23 go down by three to 15 to 20.
    for (int type = 5; type <= 8; ++type)
        expected[type] = {type + 3, type + 3};
    for (int type = 10; type <= 12; ++type)
        expected[type] = {type + 2, type + 2};
    for (int type = 18; type <= 23; ++type)
        expected[type] = {type - 3, type - 3};
    for (int type = 25; type <= 33; ++type)
        expected[type] = {type + 24, type + 24};
    for (int type = 36; type <= 39; ++type)
        expected[type] = {type + 9, type + 9};
    for (int type = 43; type <= 47; ++type)
        expected[type] = {type + 26, type + 26};
    // After this run the types 3, 4, 15, 24, 40, 41 and 48 are still absent from the map; they are
    // the gaps for which no row may be written.
    for (int type = 49; type <= 57; ++type)
        expected[type] = {type + 11, type + 11};
    const QDateTime when = QDateTime::fromString("2024-03-09 07:05:01", "yyyy-MM-dd hh:mm:ss");
    // The loop goes one step past both ends, so -1 and 58 are checked as unknown types too.
    for (int type = -1; type <= 58; ++type) {
        const KvAlarmLogEntry e = log().chAlarm(type, &ch, when);
        if (!expected.contains(type)) {
            // Level 0 marks an entry that is not to be logged, and the table turns it into an
            // empty statement. A caller can therefore pass on the result of chAlarm() without
            // checking the type itself.
            EXPECT_EQ(e.level, 0) << type;
            EXPECT_TRUE(KvAlarmLogTable::getAddQuery(e).sql.isEmpty()) << type;
            continue;
        }
        EXPECT_EQ(e.level, 5) << type;
        EXPECT_EQ(int(e.subType), expected[type].first) << type;
        // Sub-type and content are compared apart because they can differ: types 2 and 9 share
        // sub-type 4, but their contents are 2 and 4.
        EXPECT_EQ(int(e.content), expected[type].second) << type;
        EXPECT_EQ(e.groupId, 3u);
        EXPECT_EQ(e.deviceId, 8u);
        EXPECT_EQ(e.channelId, 12u);
        EXPECT_EQ(e.userId, 1);
        // The time is the one handed in, a day before the manual clock, so an alarm row keeps the
        // moment of the alarm and not that of the writing.
        EXPECT_EQ(e.time, "2024-03-09 07:05:01");
    }
    // The alarm rows' default services give the same values.
    const KvAlarmLogValues v = KvAlarmRowEnv::get()->channelAlarmLog(2, &ch, when);
    EXPECT_EQ(v.subType, 4);
    EXPECT_EQ(v.content, 2);
}

TEST_F(LogWriter, system_and_operation_rows_carry_the_account_and_the_time)
{
    log().UserLogin();
    log().AddUserAccountOperation(QStringLiteral("bob"));
    log().ModifyGroupOperation(&group);
    log().StartNetworkPreviewOperation(&ch);
    // A null channel is accepted and writes nothing: the operation log below holds three rows for
    // the four operation calls.
    log().StartNetworkPreviewOperation(nullptr);
    log().SetDeviceParameter(&device);
    EXPECT_EQ(sqlite("SELECT UserID, HappenTime, LogType, Content, Comment FROM TSystemLog ORDER BY ID"),
              (QStringList{"1|2024-03-10 10:30:00|1|1|", "1|2024-03-10 10:30:00|7|7|" + t(680) + ": bob"}));
    // Columns that do not apply stay neutral: the group and device rows carry -1 as channel id,
    // and only the name column of the object concerned is filled.
    EXPECT_EQ(sqlite("SELECT UserID, GroupID, GroupChannelID, LogType, Content, UserName, GroupName, ChannelName, "
                     "DeviceName FROM TOperationLog ORDER BY ID"),
              (QStringList{"1|3|-1|2|2|admin|Yard||", "1|3|12|5|3|admin||Gate|", "1|3|-1|4|5|admin|||NVR'1"}));
}

TEST_F(LogWriter, a_direct_device_login_writes_only_alarm_rows)
{
    // Login type 1 makes the system and operation entry points return without a row, while
    // addAlarmLog_dev() still writes.
    Model_ServiceLocator::kv_nLoginType = 1;
    log().UserLogin();
    log().Lock();
    log().AddGroupOperation(&group);
    log().StartNetworkPreviewOperation(&ch);
    log().AddDeviceOperation(&device);
    KvLog::addAlarmLog_dev(&device, 24, QDateTime::fromMSecsSinceEpoch(kTenThirtyUtcMs), QStringLiteral("disk 2"));
    // Both counts are added up, and as neither can be negative a sum of 0 proves both tables
    // empty.
    EXPECT_EQ(sqlite("SELECT (SELECT count(*) FROM TSystemLog) + (SELECT count(*) FROM TOperationLog)"),
              QStringList{"0"});
    // The group comes from the device's m_groupId. The empty second field is GroupDeviceID, for
    // which this call stores no value.
    EXPECT_EQ(sqlite("SELECT GroupID, GroupDeviceID, LogType, Content, Comment FROM TAlarmLog"),
              QStringList{"3||24|24|disk 2"});
}

TEST_F(LogWriter, searches_pick_the_code_at_the_selector_position)
{
    EXPECT_TRUE(KvLog::getLogSubTypeList(3).isEmpty());
    EXPECT_EQ(KvLog::getLogSubTypeList(2).size(), 8);
    log().UserLogin();
    log().Lock();
    logtest::RowSink sink;
    // System rows belong to no channel, so an empty selection is enough for these searches.
    QList<kvChannelData *> none;
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(kTenThirtyUtcMs).addDays(-1);
    const QDateTime to = from.addDays(2);
    // The selector position is looked up in the system list 8, 1, 2, 3 and so on, so position 3
    // means code 3, while position 0 means code 8, which stands for every system row.
    KvLog::getLogs(nullptr, none, false, 3, from, to, 2, &sink); // system position 3: lock
    KvLog::getLogs(nullptr, none, false, 0, from, to, 3, &sink); // no such main type: nothing
    KvLog::getLogs(nullptr, none, false, 0, from, to, 2, &sink); // all system rows
    ASSERT_TRUE(sink.waitEvents(2));
    // Waiting for two events alone would not notice a third. The queue is drained and the pending
    // events are run before the count is checked again.
    drain();
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.events, 2);
    // One lock row from the first search plus the login and lock rows from the last one make
    // three.
    EXPECT_EQ(sink.rows.size(), 3);
    EXPECT_EQ(sink.rows[0]->m_typeName, t(685));
}

TEST_F(LogWriter, an_alarm_search_delivers_alarm_records)
{
    // chAlarm() only builds the entry; it reaches the database through addAlarmLog().
    KvAlarmLogTable().addAlarmLog(log().chAlarm(0, &ch, QDateTime::fromMSecsSinceEpoch(kTenThirtyUtcMs)));
    logtest::RowSink sink;
    QList<kvChannelData *> chosen{&ch};
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(kTenThirtyUtcMs).addSecs(-60);
    // The window runs from 10:29:00 to 10:31:00, with the alarm in its middle.
    KvLog::getLogs(nullptr, chosen, false, 0, from, from.addSecs(120), 0, &sink);
    ASSERT_TRUE(sink.waitEvents(1));
    ASSERT_EQ(sink.rows.size(), 1);
    // The sink holds base class pointers. The cast gives null for another record class, so it
    // proves that an alarm search makes KvAlarmLog objects, which alone carry the sub-type read
    // here.
    auto *row = qobject_cast<KvAlarmLog *>(sink.rows[0]);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(int(row->m_subType), 3);
    EXPECT_EQ(row->m_channelName, "Gate");
    EXPECT_EQ(row->m_time, "2024-03-10 10:30:00");
}

TEST_F(LogWriter, the_seams_below_write_through_the_writer)
{
    // Connects the tree and the alarm rows to the writer; the calls below go through those two
    // layers and never name KvLog. The operation texts need initOpert() as well.
    kvlogs::installServices();
    KvRemoteLogObj::initOpert();
    kvTreeEnv::instance()->logGroup(kvTreeEnv::LogModify, &group);
    kvTreeEnv::instance()->logChannel(kvTreeEnv::LogDel, &ch);
    KvAlarmRowEnv::get()->addDeviceAlarmLog(&device, 37, QDateTime::fromMSecsSinceEpoch(kTenThirtyUtcMs), "op");
    EXPECT_EQ(KvAlarmRowEnv::get()->remoteLogOperation(5), t(359));
    // Code 128 lies outside the operation table and gives an empty text, not an error.
    EXPECT_EQ(KvAlarmRowEnv::get()->remoteLogOperation(128), QString());
    // This row takes its time from the argument, hence 09:00:00 below although the clock stands at
    // 10:30:00.
    kvlogs::writeAccountRow(3, 1, QStringLiteral("2024-03-10 09:00:00"), QString());
    EXPECT_EQ(sqlite("SELECT LogType, Content FROM TOperationLog ORDER BY ID"), (QStringList{"2|2", "3|1"}));
    EXPECT_EQ(sqlite("SELECT LogType, Comment FROM TAlarmLog"), QStringList{"37|op"});
    EXPECT_EQ(sqlite("SELECT HappenTime, LogType FROM TSystemLog"), QStringList{"2024-03-10 09:00:00|3"});
    // The hooks are static and outlive the test, so they are taken out again; otherwise later
    // tests would write rows through them.
    kvTreeEnv::setLogHooks(nullptr, nullptr);
    KvAlarmRowEnv::setLogServices({});
}

TEST_F(LogWriter, a_group_rename_and_a_disk_alarm_come_back_after_a_restart)
{
    kvlogs::installServices();
    group.setTreeItemName(QStringLiteral("Yard 2"));
    kvTreeEnv::instance()->logGroup(kvTreeEnv::LogModify, &group);
    KvAlarmRowEnv::get()->addDeviceAlarmLog(&device, 24, QDateTime::fromMSecsSinceEpoch(kTenThirtyUtcMs),
                                            QStringLiteral("disk 1 full"));
    // Order matters: the queued writes finish first, then the database object is released and a
    // new one is pointed at the same path. What the searches find has therefore been stored in the
    // file.
    drain();
    DataBaseWrap::releaseDB(QStringLiteral("Alarm"));
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->setDBpath(dbPath);

    logtest::RowSink sink;
    QList<kvChannelData *> chosen{&ch};
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(kTenThirtyUtcMs).addSecs(-60);
    KvLog::getLogs(nullptr, chosen, false, 2, from, from.addSecs(120), 1, &sink); // operation position 2: groups
    KvLog::getLogs(nullptr, chosen, false, 0, from, from.addSecs(120), 0, &sink); // every alarm of the channel's group
    ASSERT_TRUE(sink.waitEvents(2));
    ASSERT_EQ(sink.rows.size(), 2);
    EXPECT_EQ(sink.rows[0]->m_groupName, "Yard 2");
    // The content is put together from the user name and the operation text when the row is read.
    EXPECT_EQ(sink.rows[0]->m_content, "admin: Modify group");
    EXPECT_EQ(sink.rows[1]->m_comment, "disk 1 full");
    EXPECT_EQ(int(qobject_cast<KvAlarmLog *>(sink.rows[1])->m_subType), 24);
    kvTreeEnv::setLogHooks(nullptr, nullptr);
    KvAlarmRowEnv::setLogServices({});
}

TEST_F(LogWriter, an_alarm_db_of_an_earlier_version_gets_the_log_tables)
{
    DataBaseWrap::releaseDB(QStringLiteral("Alarm"));
    const QString old = dir.path() + QStringLiteral("/old/Alarm.db");
    QDir().mkpath(dir.path() + QStringLiteral("/old"));
    QProcess make;
    // The old database has an alarm table with nothing but an id and lacks the other two tables,
    // which is the state the repair has to cope with.
    make.start(QStringLiteral("sqlite3"), {old, QStringLiteral("CREATE TABLE TAlarmLog(ID INTEGER PRIMARY KEY)")});
    ASSERT_TRUE(make.waitForFinished(kvtest::deadlineMs(30000)));
    // The path of the fixture moves along with that of the database, so both name the same file.
    dbPath = old;
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->setDBpath(old);
    EXPECT_TRUE(kvlogs::repairLogTables());
    EXPECT_TRUE(kvlogs::repairLogTables()); // a second start changes nothing
    log().UserLogin();
    EXPECT_EQ(sqlite("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'T%Log' ORDER BY name"),
              (QStringList{"TAlarmLog", "TOperationLog", "TSystemLog"}));
    // The login row shows that the added table can be written to, not only that its name exists.
    EXPECT_EQ(sqlite("SELECT count(*) FROM TSystemLog"), QStringList{"1"});
}

} // namespace
