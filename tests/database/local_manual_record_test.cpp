// Manual recordings in TLocalManualRecordFileInfo and the alarm-and-manual
// schedule list of Local.db.
#include "DataBaseWrap.h"
#include "KvTestSupport.h"
#include "DbTestSupport.h"
#include "KvClock.h"
#include "KvCustomEvent.h"
#include "KvLocalManualRecordFileInfoTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QDateTime manualAt(const char *t) { return QDateTime::fromString(QLatin1String(t), QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

class ManualAnswers : public QObject {
public:
    QList<QList<KvLocalRecordFileInfo>> lists;
    QList<quint64> channels;

protected:
    void customEvent(QEvent *e) override
    {
        auto *ev = dynamic_cast<QLocalPbDataEvent *>(e);
        if (!ev)
            return;
        lists << ev->payload.value<QList<KvLocalRecordFileInfo>>();
        channels << ev->first;
    }
};

class ManualRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        kv::setClock(&clock);
        KvLocalManualRecordFileInfoTable::setChannelRegistrar([this](quint64 ch) { registered << ch; });
    }
    void TearDown() override
    {
        KvLocalManualRecordFileInfoTable::setChannelRegistrar(nullptr);
        KvLocalManualRecordFileInfoTable::setSpanReader(nullptr);
        kv::setClock(nullptr);
    }
    KvLocalRecordFileInfo *entry(quint64 ch, const char *name, const char *start, bool create = true)
    {
        auto *e = new KvLocalRecordFileInfo;
        e->channelId = ch;
        e->path = files.path() + QLatin1Char('/') + QLatin1String(name);
        if (create) {
            QFile f(e->path);
            f.open(QIODevice::WriteOnly);
            f.write("x");
        }
        if (start) {
            e->start = manualAt(start);
            e->saveStartTime = e->start;
        }
        return e;
    }

    dbtest::Databases dbs;
    QTemporaryDir files;
    kv::ManualClock clock{manualAt("2024-03-05 12:00:00").toMSecsSinceEpoch()};
    KvLocalManualRecordFileInfoTable table;
    QList<quint64> registered;
};

TEST_F(ManualRecordTest, recordings_are_stored_when_both_ends_are_known)
{
    table.AddLocalManualRecordToList(entry(1, "nostart.rf", nullptr));
    table.getChannelToDb(1, manualAt("2024-03-05 10:05:00")); // no start: dropped
    table.getChannelToDb(99, manualAt("2024-03-05 10:05:00")); // nothing pending: nothing at all
    table.AddLocalManualRecordToList(entry(2, "first.rf", "2024-03-05 10:00:00"));
    table.AddLocalManualRecordToList(entry(2, "second.rf", "2024-03-05 10:01:00")); // replaces
    table.getChannelToDb(2, manualAt("2024-03-05 10:06:00"));
    KvLocalRecordFileInfo *dev = entry(3, "device.rf", nullptr);
    table.AddLocalManualRecordToList(dev);
    EXPECT_FALSE(table.setWebportDevtimeToDb(3, manualAt("2024-03-05 11:00:00")));
    EXPECT_TRUE(table.setWebportDevtimeToDb(3, manualAt("2024-03-05 11:00:30")));
    EXPECT_EQ(table.pendingCount(), 0);
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT substr(filePath, -9) || '|' || StartTime || '|' || EndTime || '|' || SaveTime "
                                        "FROM TLocalManualRecordFileInfo ORDER BY ID")),
              (QStringList{QStringLiteral("second.rf|20240305 10:01:00|20240305 10:06:00|20240305 12:00:00"),
                           QStringLiteral("device.rf|20240305 11:00:00|20240305 11:00:30|20240305 11:00:30")}));
    EXPECT_EQ(registered, (QList<quint64>{1, 2, 3}));
}

TEST_F(ManualRecordTest, close_stores_every_pending_recording_in_channel_order)
{
    table.AddLocalManualRecordToList(entry(7, "seven.rf", "2024-03-05 10:00:00"));
    table.AddLocalManualRecordToList(entry(3, "three.rf", "2024-03-05 10:00:00"));
    table.getAllToDb();
    EXPECT_EQ(registered, (QList<quint64>{3, 7}));
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT ChannelId || ' ' || EndTime FROM TLocalManualRecordFileInfo ORDER BY ID")),
              (QStringList{QStringLiteral("3 20240305 12:00:00"), QStringLiteral("7 20240305 12:00:00")}));
}

TEST_F(ManualRecordTest, searches_skip_missing_files_and_the_queued_one_answers_with_its_rows)
{
    struct Row {
        const char *name;
        const char *saveStart;
        bool onDisk;
    } rows[] = {{"a.rf", "2024-03-01 00:00:00", true}, {"b.rf", "2024-03-31 23:59:59", true},
                {"c.rf", "2024-04-01 00:00:00", true}, {"gone.rf", "2024-03-15 10:00:00", false}};
    for (const Row &r : rows) {
        std::unique_ptr<KvLocalRecordFileInfo> e(entry(4, r.name, r.saveStart, r.onDisk));
        e->end = e->start.addSecs(60);
        table.AddManualRecord(*e);
    }
    QStringList month;
    for (const KvLocalRecordFileInfo &r : table.GetManualRecordbyChid(4, QDate(2024, 3, 1), QDate(2024, 3, 31)))
        month << r.path.section(QLatin1Char('/'), -1);
    EXPECT_EQ(month, (QStringList{QStringLiteral("a.rf"), QStringLiteral("b.rf")}));

    ManualAnswers answers;
    table.GetManualRecordbyChid(4, manualAt("2024-03-15 00:00:00"), manualAt("2024-03-15 23:59:59"), &answers);
    QElapsedTimer t;
    t.start();
    while (answers.lists.isEmpty() && t.elapsed() < kvtest::deadlineMs(10000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(answers.lists.size(), 1);
    EXPECT_TRUE(answers.lists[0].isEmpty());
    EXPECT_EQ(answers.channels[0], 4u);
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT count(*) FROM TLocalManualRecordFileInfo WHERE filePath LIKE '%gone.rf'")),
              QStringList{QStringLiteral("0")});
}

TEST_F(ManualRecordTest, old_tables_get_the_save_time_columns_and_the_schedule_list_round_trips)
{
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        q.exec(QStringLiteral("DROP TABLE TLocalManualRecordFileInfo"));
        q.exec(QStringLiteral("CREATE TABLE TLocalManualRecordFileInfo (ID INTEGER PRIMARY KEY, GroupDevId INTEGER, "
                              "ChannelId INTEGER, filePath TEXT, StartTime TEXT, EndTime TEXT, Factory INTEGER)"));
        q.exec(QStringLiteral("INSERT INTO TLocalManualRecordFileInfo (filePath) VALUES ('/old.rf')"));
        for (int run = 0; run < 2; ++run)
            KvLocalManualRecordFileInfoTable::repairAlarmObjTable(&q);
    });
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT filePath || '|' || SaveStartTime || '|' || SaveTime FROM TLocalManualRecordFileInfo")),
              QStringList{QStringLiteral("/old.rf||")});

    kvAlarmAndManualSchedule schedule;
    EXPECT_TRUE(schedule.GetAlarmAndManualSchedule().isEmpty());
    KvLocalRecordPlan plan;
    plan.ChannelID = quint64(1) << 62;
    plan.IsChecked = true;
    schedule.AddAlarmAndManualSchedule(plan);
    plan.IsStart = true;
    schedule.modifyAlarmAndManualSchedule(plan);
    KvLocalRecordPlan other;
    other.ChannelID = 5;
    schedule.modifyAlarmAndManualSchedule(other); // no row: nothing
    const QList<KvLocalRecordPlan> plans = schedule.GetAlarmAndManualSchedule();
    ASSERT_EQ(plans.size(), 1);
    EXPECT_EQ(plans[0].ChannelID, quint64(1) << 62);
    EXPECT_TRUE(plans[0].IsChecked);
    EXPECT_TRUE(plans[0].IsStart);
}

// The device search, the deletion up to an end time and the deletion of
// every row of the manual record table.
TEST_F(ManualRecordTest, rows_are_found_by_device_and_deleted_by_end_time_or_all)
{
    struct Row {
        quint64 device;
        const char *name;
        const char *start;
    } rows[] = {{9, "a.rf", "2024-03-05 08:00:00"}, {9, "b.rf", "2024-03-05 09:00:00"},
                {9, "c.rf", "2024-03-05 10:00:00"}, {8, "d.rf", "2024-03-05 09:00:00"}};
    for (const Row &r : rows) {
        std::unique_ptr<KvLocalRecordFileInfo> e(entry(4, r.name, r.start, false)); // files are not looked at
        e->deviceId = r.device;
        e->end = e->start.addSecs(60);
        table.AddManualRecord(*e);
    }
    QStringList found;
    for (const KvLocalRecordFileInfo &r : table.GetManualRecordbyDevid(9, manualAt("2024-03-05 08:00:00"),
                                                                       manualAt("2024-03-05 09:00:00")))
        found << r.path.section(QLatin1Char('/'), -1);
    EXPECT_EQ(found, (QStringList{QStringLiteral("b.rf"), QStringLiteral("a.rf")})); // newest first, both bounds in

    table.DelManualRecord(manualAt("2024-03-05 09:01:00")); // the ends of a, b and d
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT substr(filePath, -4) FROM TLocalManualRecordFileInfo")),
              QStringList{QStringLiteral("c.rf")});
    EXPECT_TRUE(table.delAllRecordFiles());
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT count(*) FROM TLocalManualRecordFileInfo")),
              QStringList{QStringLiteral("0")});
}

} // namespace
