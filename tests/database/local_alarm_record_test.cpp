// The alarm record index of Local.db: day tables named only from dates, open
// records that always end in a row, the day search and the oldest-first
// clean-up.
#include "DataBaseWrap.h"
#include "KvTestSupport.h"
#include "DbTestSupport.h"
#include "KvClock.h"
#include "KvCustomEvent.h"
#include "KvLocalAlarmRecordFileInfoTable.h"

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
