// The alarm record index of Local.db: day tables named only from dates, open
// records that always end in a row, the day search and the oldest-first
// clean-up.
#include "DataBaseWrap.h"
#include "KvTestSupport.h"
#include "DbTestSupport.h"
#include "KvClock.h"
#include "KvCustomEvent.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalAlarmTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

using Table = KvLocalAlarmRecordFileInfoTable;

QStringList localRows(const QString &sql)
{
    QStringList out;
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([&](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        if (!q.exec(sql)) {
            out << QStringLiteral("<failed>");
            return;
        }
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << q.value(i).toString();
            out << cols.join(QLatin1Char(' '));
        }
    });
    return out;
}

void localExec(const QString &sql)
{
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([&](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    });
}

QDateTime at(const char *text) { return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

class DayReceiver : public QObject {
public:
    QList<QLocalPbDataEvent *> events;
    ~DayReceiver() override { qDeleteAll(events); }
    bool waitFor(int count)
    {
        QElapsedTimer t;
        t.start();
        while (events.size() < count && t.elapsed() < kvtest::deadlineMs(10000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return events.size() >= count;
    }

protected:
    void customEvent(QEvent *e) override
    {
        if (int(e->type()) == Table::kDaySearchEvent) {
            auto *src = static_cast<QLocalPbDataEvent *>(e);
            events << new QLocalPbDataEvent(src->type(), src->first, src->date, src->payload);
        }
    }
};

class LocalAlarmRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        ASSERT_TRUE(files.isValid());
        kv::setClock(&clock);
    }
    void TearDown() override
    {
        kv::setClock(nullptr);
        Table::setSpanReader(nullptr);
        Table::setChannelRegistrar(nullptr);
    }
    // A record file "<tmp>/Alarm Record/<day>/<name>" that exists.
    QString makeFile(const QString &day, const QString &name, bool create = true)
    {
        const QString dir = files.path() + QStringLiteral("/Alarm Record/") + day;
        QDir().mkpath(dir);
        const QString path = dir + QLatin1Char('/') + name;
        if (create) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("data");
        }
        return path;
    }
    KvLocalRecordFileInfo *record(quint64 channel, const QString &path, const QDateTime &start)
    {
        auto *r = new KvLocalRecordFileInfo;
        r->channelId = channel;
        r->deviceId = 9;
        r->path = path;
        r->start = start;
        r->saveStartTime = start;
        r->recordType = 3;
        return r;
    }

    dbtest::Databases dbs;
    QTemporaryDir files;
    kv::ManualClock clock{at("2024-03-05 10:00:00").toMSecsSinceEpoch()};
};

TEST(LocalAlarmRecordNames, table_names_come_only_from_valid_eight_digit_days)
{
    struct Case {
        const char *path;
        const char *table;
    } cases[] = {
        {"/rec/Alarm Record/20240305/a.mp4", "TLocalAlarmRecordFileInfo_20240305"},
        {"/rec/Alarm Record/20240305/", "TLocalAlarmRecordFileInfo_20240305"},
        {"/rec/Alarm Record/20240305 --/a.mp4", ""},
        {"/rec/Alarm Record/20240305;DROP TABLE x/a.mp4", ""},
        {"/rec/Alarm Record/2024030/a.mp4", ""},
        {"/rec/Alarm Record/20241305/a.mp4", ""},
        {"/rec/Alarm Record/２０２４０３０５/a.mp4", ""},
        {"a.mp4", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Table::getTableName(QString::fromUtf8(c.path)), QLatin1String(c.table)) << c.path;

    struct Name {
        const char *name;
        bool day;
    } names[] = {
        {"TLocalAlarmRecordFileInfo_20240229", true},
        {"TLocalAlarmRecordFileInfo_20230229", false},
        {"TLocalAlarmRecordFileInfoS_20240305", false},
        {"tlocalalarmrecordfileinfo_20240305", false},
        {"TLocalAlarmRecordFileInfo_2024030a", false},
        {"TLocalAlarmRecordFileInfo_20240305x", false},
        {"TLocalAlarmRecordFileInfo", false},
    };
    for (const Name &n : names)
        EXPECT_EQ(Table::isDayTableName(QLatin1String(n.name)), n.day) << n.name;
}

TEST_F(LocalAlarmRecordTest, local_template_holds_the_manual_schedule_and_old_record_tables)
{
    EXPECT_EQ(localRows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name")),
              (QStringList{QStringLiteral("TAlarmAndManualSchedule"), QStringLiteral("TLocalManualRecordFileInfo"),
                           QStringLiteral("TLocalRecordFileInfo"), QStringLiteral("TLocalRecordSchedule"),
                           QStringLiteral("TLocalRecordStrategy")}));
    EXPECT_EQ(localRows(QStringLiteral("SELECT ChannelID, IsChecked, IsStart, 1 FROM TAlarmAndManualSchedule")), QStringList{});
    EXPECT_EQ(localRows(QStringLiteral("SELECT GroupDevId, ChannelId, filePath, StartTime, EndTime, Factory, SaveStartTime, "
                                       "SaveTime FROM TLocalManualRecordFileInfo")),
              QStringList{});
}

TEST_F(LocalAlarmRecordTest, retention_test_of_day_tables)
{
    struct Case {
        const char *table;
        int days;
        bool outdated;
    } cases[] = {
        {"TLocalAlarmRecordFileInfo_20240305", 0, true},  {"TLocalAlarmRecordFileInfo_20240305", 1, false},
        {"TLocalAlarmRecordFileInfo_20240304", 1, true},  {"TLocalAlarmRecordFileInfo_20240304", -1, false},
        {"", 0, false},
    };
    for (const Case &c : cases) {
        QDate d;
        EXPECT_EQ(Table::bOutdateTable(d, QLatin1String(c.table), c.days), c.outdated) << c.table << " " << c.days;
    }
}

TEST_F(LocalAlarmRecordTest, every_closed_replaced_or_open_record_gets_one_row_in_its_own_day_table)
{
    Table table;
    QList<quint64> registered;
    Table::setChannelRegistrar([&](quint64 ch) { registered << ch; });

    // No file path: nothing to index, nothing kept.
    table.AddLocalManualRecordToList(record(1, QString(), at("2024-03-05 10:00:00")));
    EXPECT_EQ(table.openRecordCount(), 0);

    // A replaced recording keeps its row.
    const QString first = makeFile(QStringLiteral("20240305"), QStringLiteral("first.mp4"));
    const QString second = makeFile(QStringLiteral("20240305"), QStringLiteral("second.mp4"));
    table.AddLocalManualRecordToList(record(1, first, at("2024-03-05 10:00:00")));
    clock.advanceMs(5000);
    table.AddLocalManualRecordToList(record(1, second, at("2024-03-05 10:00:05")));
    EXPECT_EQ(localRows(QStringLiteral("SELECT filePath, EndTime FROM TLocalAlarmRecordFileInfo_20240305")),
              QStringList{first + QStringLiteral(" 20240305 10:00:05")});

    // Begun before midnight, still open at close after midnight: each record
    // goes into the table of its own day folder.
    clock.advanceMs(qint64(14 * 3600 - 20) * 1000); // 2024-03-05 23:59:45
    const QString late = makeFile(QStringLiteral("20240305"), QStringLiteral("late.mp4"));
    table.AddLocalManualRecordToList(record(7, late, at("2024-03-05 23:59:45")));
    clock.advanceMs(30000); // 2024-03-06 00:00:15
    const QString early = makeFile(QStringLiteral("20240306"), QStringLiteral("early.mp4"));
    table.AddLocalManualRecordToList(record(8, early, at("2024-03-06 00:00:15")));
    table.getAllToDb();
    EXPECT_EQ(table.openRecordCount(), 0);

    EXPECT_EQ(localRows(QStringLiteral("SELECT filePath, AlarmType FROM TLocalAlarmRecordFileInfo_20240305 ORDER BY ID")),
              (QStringList{first + QStringLiteral(" 3"), second + QStringLiteral(" 3"), late + QStringLiteral(" 3")}));
    EXPECT_EQ(localRows(QStringLiteral("SELECT filePath, EndTime FROM TLocalAlarmRecordFileInfo_20240306")),
              QStringList{early + QStringLiteral(" 20240306 00:00:15")});
    EXPECT_EQ(registered, (QList<quint64>{1, 1, 7, 8}));
}

TEST_F(LocalAlarmRecordTest, a_file_left_empty_or_missing_gets_no_row_and_a_partly_written_one_does)
{
    Table table;
    struct Case {
        const char *name;
        QByteArray bytes; // null: no file
        bool indexed;
    } cases[] = {
        {"empty.mp4", QByteArray(""), false},
        {"missing.mp4", QByteArray(), false},
        {"partial.mp4", QByteArray(4096, 'x'), true},
    };
    quint64 channel = 1;
    for (const Case &c : cases) {
        const QString path = makeFile(QStringLiteral("20240305"), QLatin1String(c.name), false);
        if (!c.bytes.isNull()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        table.AddLocalManualRecordToList(record(channel, path, at("2024-03-05 10:00:00")));
        table.getChannelToDb(channel++);
        EXPECT_EQ(table.openRecordCount(), 0);
    }
    EXPECT_EQ(localRows(QStringLiteral("SELECT substr(filePath, -11) FROM TLocalAlarmRecordFileInfo_20240305")),
              QStringList{QStringLiteral("partial.mp4")});
}

TEST_F(LocalAlarmRecordTest, close_takes_the_span_from_the_file_and_device_clock_closes_in_two_steps)
{
    Table table;
    Table::setSpanReader([](const QString &, QDateTime &b, QDateTime &e) {
        b = at("2024-03-05 09:59:58");
        e = at("2024-03-05 10:01:58");
        return true;
    });
    const QString path = makeFile(QStringLiteral("20240305"), QStringLiteral("span.mp4"));
    KvLocalRecordFileInfo *r = record(2, path, at("2024-03-05 10:00:00"));
    table.AddLocalManualRecordToList(r);
    clock.advanceMs(30005);
    table.getChannelToDb(2);
    table.getChannelToDb(2); // no open record: nothing
    EXPECT_EQ(localRows(QStringLiteral("SELECT StartTime, EndTime, SaveStartTime, SaveTime FROM TLocalAlarmRecordFileInfo_20240305")),
              QStringList{QStringLiteral("20240305 09:59:58 20240305 10:01:58 20240305 10:00:00 20240305 10:02:00")});

    Table::setSpanReader(nullptr);
    KvLocalRecordFileInfo *dev = record(4, makeFile(QStringLiteral("20240305"), QStringLiteral("dev.mp4")), QDateTime());
    dev->saveStartTime = QDateTime();
    table.AddLocalManualRecordToList(dev);
    EXPECT_FALSE(table.setWebportDevtimeToDb(4, at("2024-03-05 11:00:00")));
    EXPECT_TRUE(table.setWebportDevtimeToDb(4, at("2024-03-05 11:00:30")));
    EXPECT_FALSE(table.setWebportDevtimeToDb(4, at("2024-03-05 11:00:40")));
    EXPECT_EQ(localRows(QStringLiteral("SELECT StartTime, EndTime, SaveTime FROM TLocalAlarmRecordFileInfo_20240305 WHERE ChannelId = 4")),
              QStringList{QStringLiteral("20240305 11:00:00 20240305 11:00:30 20240305 11:00:30")});
}

TEST_F(LocalAlarmRecordTest, day_search_sends_rows_in_the_event_and_drops_rows_of_deleted_files)
{
    Table table;
    EXPECT_FALSE(table.searchRecByDay({3}, 5, at("2024-03-05 00:00:00"), at("2024-03-06 00:00:00"), nullptr));

    struct Row {
        const char *name;
        const char *saveStart;
        bool onDisk;
        int type;
    } rows[] = {
        {"begin.mp4", "2024-03-05 08:00:00", true, 3},  // = begin: in
        {"inside.mp4", "2024-03-05 09:00:00", true, 3}, // in
        {"gone.mp4", "2024-03-05 09:30:00", false, 3},  // file deleted: row removed
        {"end.mp4", "2024-03-05 10:00:00", true, 3},    // = end: out
        {"other.mp4", "2024-03-05 09:10:00", true, 9},  // another type
    };
    for (const Row &r : rows) {
        KvLocalRecordFileInfo rec;
        rec.channelId = 5;
        rec.path = makeFile(QStringLiteral("20240305"), QLatin1String(r.name), r.onDisk);
        rec.saveStartTime = at(r.saveStart);
        rec.start = rec.saveStartTime;
        rec.end = rec.start.addSecs(30);
        rec.recordType = r.type;
        ASSERT_TRUE(table.addRecordFile(&rec));
    }
    DayReceiver receiver;
    ASSERT_TRUE(table.searchRecByDay({3, 4}, 5, at("2024-03-05 08:00:00"), at("2024-03-05 10:00:00"), &receiver));
    ASSERT_TRUE(table.searchRecByDay({}, 5, at("2024-03-05 08:00:00"), at("2024-03-05 10:00:00"), &receiver));
    ASSERT_TRUE(receiver.waitFor(2));
    const auto found = receiver.events[0]->payload.value<QList<KvLocalRecordFileInfo>>();
    QStringList names;
    for (const KvLocalRecordFileInfo &r : found) {
        names << QFileInfo(r.path).fileName();
        EXPECT_TRUE(r.hasTimes);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("begin.mp4"), QStringLiteral("inside.mp4")}));
    EXPECT_EQ(receiver.events[0]->first, 5u);
    EXPECT_TRUE(receiver.events[1]->payload.value<QList<KvLocalRecordFileInfo>>().isEmpty());
    EXPECT_EQ(localRows(QStringLiteral("SELECT count(*) FROM TLocalAlarmRecordFileInfo_20240305 WHERE filePath LIKE '%gone.mp4'")),
              QStringList{QStringLiteral("0")});
}

TEST_F(LocalAlarmRecordTest, oldest_deletion_skips_locked_rows_other_drives_and_decoy_tables)
{
    Table table;
    // Decoys that a LIKE pattern would list before the real tables.
    localExec(QStringLiteral("CREATE TABLE \"TLocalAlarmRecordFileInfoS\" (ID INTEGER PRIMARY KEY, filePath TEXT, Lock BOOL)"));
    localExec(QStringLiteral("INSERT INTO \"TLocalAlarmRecordFileInfoS\" (filePath, Lock) VALUES ('/decoy', 0)"));
    localExec(QStringLiteral("CREATE TABLE \"TLocalAlarmRecordFileInfo_0\" (ID INTEGER PRIMARY KEY, filePath TEXT, Lock BOOL)"));
    localExec(QStringLiteral("INSERT INTO \"TLocalAlarmRecordFileInfo_0\" (filePath, Lock) VALUES ('/decoy0', 0)"));

    auto add = [&](const char *day, const char *name, bool lock) {
        KvLocalRecordFileInfo rec;
        rec.channelId = 1;
        rec.path = makeFile(QLatin1String(day), QLatin1String(name));
        rec.lock = lock;
        EXPECT_TRUE(table.addRecordFile(&rec));
        return rec.id;
    };
    add("20240301", "locked.mp4", true);
    add("20240302", "old1.mp4", false);
    const quint64 toLock = add("20240302", "old2.mp4", false);
    ASSERT_TRUE(table.lockRecordFile(QDate(2024, 3, 2), {toLock}, true));
    EXPECT_FALSE(table.lockRecordFile(QDate(2024, 2, 1), {1}, true));
    add("20240305", "t1.mp4", false);
    add("20240305", "t2.mp4", false);
    add("20240305", "t3.mp4", false);

    // A folder on another file system: nothing (every path starts with "/",
    // so a first-character test would take them all).
    EXPECT_TRUE(table.deleteOldestRecordFile(0, QStringLiteral("/proc"), 1).isEmpty());

    const QString folder = files.path();
    QStringList got = table.deleteOldestRecordFile(0, folder, 2);
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got[0].endsWith(QLatin1String("20240302/old1.mp4")));
    // Only locked rows left before today; today's table gives at most `limit`.
    got = table.deleteOldestRecordFile(0, folder, 2);
    ASSERT_EQ(got.size(), 2);
    EXPECT_TRUE(got[0].endsWith(QLatin1String("t1.mp4")));
    EXPECT_TRUE(got[1].endsWith(QLatin1String("t2.mp4")));
    // Today is not outdated with a day count of 1.
    EXPECT_TRUE(table.deleteOldestRecordFile(1, folder, 2).isEmpty());

    EXPECT_EQ(localRows(QStringLiteral("SELECT count(*) FROM \"TLocalAlarmRecordFileInfoS\"")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(localRows(QStringLiteral("SELECT count(*) FROM \"TLocalAlarmRecordFileInfo_0\"")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(localRows(QStringLiteral("SELECT count(*) FROM TLocalAlarmRecordFileInfo_20240301")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(localRows(QStringLiteral("SELECT count(*) FROM TLocalAlarmRecordFileInfo_20240302")), QStringList{QStringLiteral("1")});
}

TEST_F(LocalAlarmRecordTest, startup_repair_adds_missing_columns_once_and_locks_earlier_rows)
{
    localExec(QStringLiteral("DROP TABLE IF EXISTS TLocalAlarmRecordFileInfo"));
    localExec(QStringLiteral("CREATE TABLE TLocalAlarmRecordFileInfo (ID INTEGER PRIMARY KEY, filePath TEXT)"));
    localExec(QStringLiteral("INSERT INTO TLocalAlarmRecordFileInfo (filePath) VALUES ('/a'), ('/b')"));
    for (int run = 0; run < 2; ++run) {
        DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([](kvDataBase *db) {
            QSqlQuery q(*db->getDB());
            Table::repairAlarmObjTable(&q);
        });
        EXPECT_EQ(localRows(QStringLiteral("SELECT filePath, SaveStartTime, SaveTime, Lock FROM TLocalAlarmRecordFileInfo ORDER BY ID")),
                  (QStringList{QStringLiteral("/a   1"), QStringLiteral("/b   1")}))
            << "run " << run;
    }
}

} // namespace

namespace {

class MonthReceiver : public QObject {
public:
    QList<QPair<quint64, quint64>> answers; // channel, day mask
    bool waitFor(int count)
    {
        QElapsedTimer t;
        t.start();
        while (answers.size() < count && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return answers.size() >= count;
    }

protected:
    void customEvent(QEvent *e) override
    {
        if (int(e->type()) != Table::kMonthSearchEvent)
            return;
        auto *month = static_cast<QLocalPbDataEvent *>(e);
        EXPECT_EQ(month->user, this);
        answers << qMakePair(month->first, month->second);
    }
};

} // namespace

// Row deletions by record and by ids, and the drop of a day table: only
// day tables are touched; a missing table or an empty list does nothing.
TEST_F(LocalAlarmRecordTest, rows_go_by_record_or_ids_and_only_day_tables_are_dropped)
{
    Table table;
    QList<KvLocalRecordFileInfo> added;
    for (const char *name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"}) {
        KvLocalRecordFileInfo rec;
        rec.channelId = 5;
        rec.path = makeFile(QStringLiteral("20240305"), QLatin1String(name));
        ASSERT_TRUE(table.addRecordFile(&rec));
        added << rec;
    }
    const auto names = [] {
        return localRows(QStringLiteral("SELECT replace(filePath, rtrim(filePath, replace(filePath, '/', '')), '') "
                                        "FROM TLocalAlarmRecordFileInfo_20240305 ORDER BY ID"));
    };
    EXPECT_TRUE(table.delRecordFile(added[1]));
    EXPECT_TRUE(QFileInfo::exists(added[1].path)); // the file stays
    KvLocalRecordFileInfo elsewhere = added[0];
    elsewhere.path = makeFile(QStringLiteral("20240306"), QStringLiteral("a.mp4"));
    EXPECT_FALSE(table.delRecordFile(elsewhere)); // no table for that day
    EXPECT_FALSE(table.delRecordFileByID(QStringLiteral("TLocalAlarmRecordFileInfo_20240305"), {}));
    EXPECT_FALSE(table.delRecordFileByID(QStringLiteral("TLocalAlarmRecordFileInfo_20240306"), {added[0].id}));
    EXPECT_TRUE(table.delRecordFileByID(QStringLiteral("TLocalAlarmRecordFileInfo_20240305"), {added[0].id, added[3].id}));
    EXPECT_EQ(names(), QStringList{QStringLiteral("c.mp4")});

    localExec(QStringLiteral("CREATE TABLE \"TLocalAlarmRecordFileInfoS\" (ID INTEGER PRIMARY KEY)"));
    EXPECT_FALSE(table.delTableByName(QStringLiteral("TLocalAlarmRecordFileInfoS")));
    EXPECT_FALSE(table.delTableByName(QStringLiteral("TLocalManualRecordFileInfo")));
    EXPECT_TRUE(table.delTableByName(QStringLiteral("TLocalAlarmRecordFileInfo_20240305")));
    EXPECT_FALSE(table.isExistingForTableName(QStringLiteral("TLocalAlarmRecordFileInfo_20240305")));
    EXPECT_FALSE(table.delTableByName(QStringLiteral("TLocalAlarmRecordFileInfo_20240305"))); // gone already
    EXPECT_EQ(localRows(QStringLiteral("SELECT count(*) FROM \"TLocalAlarmRecordFileInfoS\"")), QStringList{QStringLiteral("0")});
}

// Days whose alarm record tables were deleted lose their alarm video marks;
// the manual and scheduled marks and the alarm types from 64 stay.
TEST_F(LocalAlarmRecordTest, removed_day_tables_clear_the_days_alarm_video_marks)
{
    Table table;
    KvLocalAlarmTable flags;
    table.setDayFlags(&flags);
    const QDate day(2024, 3, 5);
    for (int type : {3, 40, 41, 66})
        flags.updateLocalAlarm(day, 7, type, 1);
    flags.updateLocalAlarm(day, 7, 3, 0); // a picture mark
    emit table.removeFinished({QStringLiteral("TLocalAlarmRecordFileInfo_20240305"), QStringLiteral("TLocalAlarmRecordFileInfo_x")});
    localflag cell;
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([&](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        if (q.exec(QStringLiteral("SELECT day5 FROM TLocalAlarm202403 WHERE ChannelID = 7")) && q.next())
            cell = KvLocalAlarmTable::byteArrayToFlag(q.value(0).toByteArray());
    });
    EXPECT_EQ(cell.video.low, (quint64(1) << 40) | (quint64(1) << 41));
    EXPECT_EQ(cell.video.high, quint64(1) << 2);
    EXPECT_EQ(cell.pictures.low, quint64(1) << 3);
}

// The readers of whole tables, one row, the alarm types of a span and the
// oldest and newest day tables.
TEST_F(LocalAlarmRecordTest, readers_give_rows_of_a_table_a_row_a_span_and_the_oldest_tables)
{
    Table table;
    QString name = QStringLiteral("untouched");
    table.getTableNameList(name, QStringLiteral("ASC"));
    EXPECT_EQ(name, QStringLiteral("untouched")); // no day table yet
    QList<KvLocalRecordFileInfo> none;
    EXPECT_TRUE(table.getOldestRecordFile(none, 0).isEmpty());

    struct Row {
        const char *day;
        const char *name;
        const char *saveStart;
        int type;
        quint64 channel;
    } rows[] = {
        {"20240303", "late.mp4", "2024-03-03 11:00:00", 3, 5},
        {"20240303", "early.mp4", "2024-03-03 08:00:00", 7, 5},
        {"20240303", "other.mp4", "2024-03-03 09:00:00", 3, 6},
        {"20240304", "next.mp4", "2024-03-04 09:00:00", 3, 5},
    };
    quint64 lateId = 0;
    for (const Row &r : rows) {
        KvLocalRecordFileInfo rec;
        rec.channelId = r.channel;
        rec.path = makeFile(QLatin1String(r.day), QLatin1String(r.name));
        rec.saveStartTime = at(r.saveStart);
        rec.start = rec.saveStartTime;
        rec.end = rec.start.addSecs(30);
        rec.saveTime = rec.end;
        rec.recordType = r.type;
        ASSERT_TRUE(table.addRecordFile(&rec));
        if (QLatin1String(r.name) == QLatin1String("late.mp4"))
            lateId = rec.id;
    }
    const auto fileNames = [](const QList<KvLocalRecordFileInfo> &list) {
        QStringList out;
        for (const KvLocalRecordFileInfo &r : list)
            out << QFileInfo(r.path).fileName();
        return out;
    };
    QList<KvLocalRecordFileInfo> all;
    table.getAllRecordFilesEx(all, QStringLiteral("TLocalAlarmRecordFileInfo_20240303"));
    EXPECT_EQ(fileNames(all), (QStringList{QStringLiteral("early.mp4"), QStringLiteral("other.mp4"), QStringLiteral("late.mp4")}));
    QList<KvLocalRecordFileInfo> missing;
    table.getAllRecordFilesEx(missing, QStringLiteral("TLocalAlarmRecordFileInfo_20240309"));
    EXPECT_TRUE(missing.isEmpty());

    KvLocalRecordFileInfo one;
    table.getRecordFileByID(QStringLiteral("TLocalAlarmRecordFileInfo_20240303"), lateId, one);
    EXPECT_EQ(QFileInfo(one.path).fileName(), QStringLiteral("late.mp4"));
    EXPECT_EQ(one.recordType, 3);
    EXPECT_EQ(one.saveStartTime, at("2024-03-03 11:00:00"));
    KvLocalRecordFileInfo unchanged;
    unchanged.path = QStringLiteral("kept");
    table.getRecordFileByID(QStringLiteral("TLocalAlarmRecordFileInfo_20240303"), 9999, unchanged);
    EXPECT_EQ(unchanged.path, QStringLiteral("kept"));

    // Channel 5, types 3 and 9, saving begun in [08:00, 11:00): "late" starts at the end.
    QList<KvLocalRecordFileInfo> typed;
    table.getRecordFileByAlarmType(typed, 5, at("2024-03-03 08:00:00"), at("2024-03-03 11:00:00"), {3, 9},
                                   QStringLiteral("TLocalAlarmRecordFileInfo_20240303"));
    EXPECT_TRUE(typed.isEmpty());
    table.getRecordFileByAlarmType(typed, 5, at("2024-03-03 08:00:00"), at("2024-03-03 11:00:01"), {3, 7},
                                   QStringLiteral("TLocalAlarmRecordFileInfo_20240303"));
    EXPECT_EQ(fileNames(typed), (QStringList{QStringLiteral("early.mp4"), QStringLiteral("late.mp4")}));
    QList<KvLocalRecordFileInfo> noTypes;
    table.getRecordFileByAlarmType(noTypes, 5, at("2024-03-03 00:00:00"), at("2024-03-04 00:00:00"), {},
                                   QStringLiteral("TLocalAlarmRecordFileInfo_20240303"));
    EXPECT_TRUE(noTypes.isEmpty());

    table.getTableNameList(name, QStringLiteral("ASC"));
    EXPECT_EQ(name, QStringLiteral("TLocalAlarmRecordFileInfo_20240303"));
    table.getTableNameList(name, QStringLiteral("DESC"));
    EXPECT_EQ(name, QStringLiteral("TLocalAlarmRecordFileInfo_20240304"));
    table.getTableNameList(name, QStringLiteral("DESC; DROP TABLE x"));
    EXPECT_EQ(name, QStringLiteral("TLocalAlarmRecordFileInfo_20240304"));

    // Today is 2024-03-05: the oldest table is two days old.
    QList<KvLocalRecordFileInfo> oldest;
    EXPECT_EQ(table.getOldestRecordFile(oldest, 3), QStringLiteral("TLocalAlarmRecordFileInfo_20240303"));
    EXPECT_TRUE(oldest.isEmpty()); // not outdated: the name only
    EXPECT_EQ(table.getOldestRecordFile(oldest, 2), QStringLiteral("TLocalAlarmRecordFileInfo_20240303"));
    EXPECT_EQ(oldest.size(), 3);
    QList<KvLocalRecordFileInfo> onDisk;
    EXPECT_TRUE(table.getOldestRecordFile(onDisk, 0, {QStringLiteral("/proc")}).isEmpty());
    EXPECT_EQ(table.getOldestRecordFile(onDisk, 0, {files.path()}), QStringLiteral("TLocalAlarmRecordFileInfo_20240303"));
    EXPECT_EQ(onDisk.size(), 3);
}

// The month search marks day d as bit d - 1: the 1st and the 31st give bits 0
// and 30; another channel's rows and days outside the range give none.
TEST_F(LocalAlarmRecordTest, month_search_marks_the_days_with_rows_of_the_channel)
{
    Table table;
    for (const char *day : {"20240301", "20240331", "20240315", "20240401"}) {
        KvLocalRecordFileInfo rec;
        rec.channelId = QLatin1String(day) == QLatin1String("20240315") ? 6 : 5;
        rec.path = makeFile(QLatin1String(day), QStringLiteral("r.mp4"));
        ASSERT_TRUE(table.addRecordFile(&rec));
    }
    MonthReceiver receiver;
    table.searchRecByMon(5, QDate(2024, 3, 1), QDate(2024, 3, 31), &receiver);
    table.searchRecByMon(5, QDate(2024, 3, 2), QDate(2024, 4, 30), &receiver);
    table.searchRecByMon(6, QDate(2024, 3, 1), QDate(2024, 3, 31), &receiver);
    ASSERT_TRUE(receiver.waitFor(3));
    EXPECT_EQ(receiver.answers[0], qMakePair(quint64(5), (quint64(1) << 0) | (quint64(1) << 30)));
    // The 1st of April merges into the mask with the 31st of March.
    EXPECT_EQ(receiver.answers[1], qMakePair(quint64(5), (quint64(1) << 0) | (quint64(1) << 30)));
    EXPECT_EQ(receiver.answers[2], qMakePair(quint64(6), quint64(1) << 14));
}
