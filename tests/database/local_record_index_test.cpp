// The day tables of scheduled recordings in Local.db: listing by GLOB on
// eight digits, searches whose results travel in their answer event, month
// masks over scheduled, alarm and manual recordings, and the oldest-file queries.
#include "DataBaseWrap.h"
#include "KvTestSupport.h"
#include "DbTestSupport.h"
#include "KvClock.h"
#include "KvCustomEvent.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalRecordFileInfoTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

using Index = KvLocalRecordFileInfoTable;

void execLocal(const QString &sql)
{
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([&](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    });
}

QDateTime atTime(const char *text) { return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

class Answers : public QObject {
public:
    struct Answer {
        int type;
        quint64 first;
        quint64 second;
        QDate date;
        QList<KvLocalRecordFileInfo> rows;
    };
    QList<Answer> got;
    bool waitFor(int n)
    {
        QElapsedTimer t;
        t.start();
        while (got.size() < n && t.elapsed() < kvtest::deadlineMs(10000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return got.size() >= n;
    }

protected:
    void customEvent(QEvent *e) override
    {
        auto *ev = dynamic_cast<QLocalPbDataEvent *>(e);
        if (!ev)
            return;
        got << Answer{int(e->type()), ev->first, ev->second, ev->date, ev->payload.value<QList<KvLocalRecordFileInfo>>()};
    }
};

class LocalRecordIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        kv::setClock(&clock);
    }
    void TearDown() override
    {
        kv::setClock(nullptr);
        Index::setOwnFormatTest(nullptr);
    }
    QString file(const char *day, const char *name, qint64 size = 4)
    {
        const QString dir = files.path() + QLatin1Char('/') + QLatin1String(day);
        QDir().mkpath(dir);
        const QString path = dir + QLatin1Char('/') + QLatin1String(name);
        if (size >= 0) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(int(size), 'x'));
        }
        return path;
    }
    quint64 add(const QString &path, quint64 channel, const char *saveStart, bool times = true, bool lock = false)
    {
        KvLocalRecordFileInfo r;
        r.channelId = channel;
        r.path = path;
        r.saveStartTime = atTime(saveStart);
        if (times) {
            r.start = r.saveStartTime;
            r.end = r.start.addSecs(60);
            r.saveTime = r.end;
        }
        r.lock = lock;
        EXPECT_TRUE(index.addRecordFile(r)) << path.toStdString();
        return r.id;
    }

    dbtest::Databases dbs;
    QTemporaryDir files;
    kv::ManualClock clock{atTime("2024-03-20 12:00:00").toMSecsSinceEpoch()};
    Index index;
};

TEST_F(LocalRecordIndexTest, only_eight_digit_day_tables_are_listed_named_or_dropped)
{
    // Decoys a LIKE 'TLocalRecordFileInfo_%' listing takes for the oldest table.
    execLocal(QStringLiteral("CREATE TABLE TLocalRecordFileInfoS (ID INTEGER PRIMARY KEY, GroupDevId INTEGER, ChannelId INTEGER, "
                        "filePath TEXT, SaveTime TEXT, StartTime TEXT, EndTime TEXT, Factory INTEGER, SaveStartTime TEXT, Lock BOOL)"));
    execLocal(QStringLiteral("INSERT INTO TLocalRecordFileInfoS (filePath) VALUES ('/decoy')"));
    execLocal(QStringLiteral("CREATE TABLE tlocalrecordfileinfo_20240101 (ID INTEGER PRIMARY KEY, filePath TEXT)"));
    add(file("20240305", "a.rf"), 1, "2024-03-05 08:00:00");

    struct Drop {
        const char *name;
        bool dropped;
    } drops[] = {
        {"TLocalRecordFileInfoS", false},
        {"tlocalrecordfileinfo_20240101", false},
        {"TLocalRecordFileInfo_20240305; DROP TABLE TLocalRecordFileInfoS", false},
        {"TLocalRecordFileInfo", false},
    };
    for (const Drop &d : drops)
        EXPECT_EQ(index.delTableByName(QLatin1String(d.name)), d.dropped) << d.name;
    EXPECT_FALSE(index.delRecordFileByID(QStringLiteral("TLocalRecordFileInfoS"), {1}));
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT count(*) FROM TLocalRecordFileInfoS")), QStringList{QStringLiteral("1")});

    bool allUnlocked = false;
    QList<KvLocalRecordFileInfo> out;
    EXPECT_EQ(index.getOldestRecordFile(out, 0, allUnlocked), QStringLiteral("TLocalRecordFileInfo_20240305"));
    ASSERT_EQ(out.size(), 1);
    EXPECT_TRUE(allUnlocked);

    // A folder that is no date gives no table, so no row.
    KvLocalRecordFileInfo bad;
    bad.path = file("20240305 --", "b.rf");
    EXPECT_FALSE(index.addRecordFile(bad));
    EXPECT_TRUE(index.delTableByName(QStringLiteral("TLocalRecordFileInfo_20240305")));
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'TLocalRecordFileInfo_20240305'")),
              QStringList{QStringLiteral("0")});
    // A file of the dropped day still gets its row: the table is made again.
    add(file("20240305", "c.rf"), 1, "2024-03-05 09:00:00");
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT count(*) FROM TLocalRecordFileInfo_20240305")),
              QStringList{QStringLiteral("1")});
}

TEST_F(LocalRecordIndexTest, rows_are_read_by_id_and_day_tables_named_oldest_or_newest_first)
{
    QString name = QStringLiteral("unchanged");
    index.getTableNameList(name, QStringLiteral("ASC"));
    EXPECT_EQ(name, QStringLiteral("unchanged")); // no day table yet
    add(file("20240307", "a.rf"), 1, "2024-03-07 08:00:00");
    const quint64 locked = add(file("20240303", "b.rf"), 2, "2024-03-03 09:00:00", true, true);
    add(file("20240305", "c.rf"), 3, "2024-03-05 10:00:00", false);
    const struct {
        const char *order;
        const char *first;
    } orders[] = {{"ASC", "TLocalRecordFileInfo_20240303"},
                  {"DESC", "TLocalRecordFileInfo_20240307"},
                  {"asc", "kept"},
                  {"ASC; DROP TABLE TLocalRecordFileInfo_20240303", "kept"}};
    for (const auto &o : orders) {
        name = QStringLiteral("kept");
        index.getTableNameList(name, QLatin1String(o.order));
        EXPECT_EQ(name, QLatin1String(o.first)) << o.order;
    }

    KvLocalRecordFileInfo row;
    index.getRecordFileByID(QStringLiteral("TLocalRecordFileInfo_20240303"), locked, row);
    EXPECT_EQ(row.id, locked);
    EXPECT_EQ(row.channelId, 2u);
    EXPECT_EQ(row.saveStartTime, atTime("2024-03-03 09:00:00"));
    EXPECT_TRUE(row.lock);
    EXPECT_TRUE(row.hasTimes);
    KvLocalRecordFileInfo untouched;
    untouched.channelId = 77;
    index.getRecordFileByID(QStringLiteral("TLocalRecordFileInfo_20240303"), locked + 1000, untouched);
    index.getRecordFileByID(QStringLiteral("TLocalRecordFileInfo_20240399"), locked, untouched);
    EXPECT_EQ(untouched.channelId, 77u);

    // A row without times reads back without the times-complete flag.
    const QList<KvLocalRecordFileInfo> day = index.getAllRecordFilesEx(QStringLiteral("TLocalRecordFileInfo_20240305"));
    ASSERT_EQ(day.size(), 1);
    EXPECT_FALSE(day[0].hasTimes);
    EXPECT_TRUE(day[0].start.isNull());
}

TEST_F(LocalRecordIndexTest, the_older_single_table_is_emptied_and_day_tables_stay)
{
    execLocal(QStringLiteral("CREATE TABLE IF NOT EXISTS TLocalRecordFileInfo (ID INTEGER PRIMARY KEY, filePath TEXT)"));
    execLocal(QStringLiteral("INSERT INTO TLocalRecordFileInfo (filePath) VALUES ('/old/a'), ('/old/b')"));
    add(file("20240305", "a.rf"), 1, "2024-03-05 08:00:00");
    EXPECT_TRUE(index.delAllRecordFiles());
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT count(*) FROM TLocalRecordFileInfo")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT count(*) FROM TLocalRecordFileInfo_20240305")),
              QStringList{QStringLiteral("1")});
    execLocal(QStringLiteral("DROP TABLE TLocalRecordFileInfo"));
    EXPECT_FALSE(index.delAllRecordFiles());
}

TEST_F(LocalRecordIndexTest, day_search_answers_with_the_rows_in_the_event_and_forgets_deleted_files)
{
    EXPECT_FALSE(index.searchRecByDay(1, atTime("2024-03-06 00:00:00"), atTime("2024-03-07 00:00:00"), nullptr));
    add(file("20240305", "begin.rf"), 1, "2024-03-05 08:00:00");
    add(file("20240305", "gone.rf", -1), 1, "2024-03-05 09:00:00");
    add(file("20240305", "open.rf"), 1, "2024-03-05 09:10:00", false); // never finished: no times
    add(file("20240305", "end.rf"), 1, "2024-03-05 10:00:00");
    add(file("20240305", "other.rf"), 2, "2024-03-05 09:00:00");

    Answers answers;
    ASSERT_TRUE(index.searchRecByDay(1, atTime("2024-03-05 08:00:00"), atTime("2024-03-05 10:00:00"), &answers));
    ASSERT_TRUE(answers.waitFor(1));
    const Answers::Answer &a = answers.got[0];
    EXPECT_EQ(a.type, Index::kDayFilesEvent);
    EXPECT_EQ(a.first, 1u);
    ASSERT_EQ(a.rows.size(), 1);
    EXPECT_EQ(QFileInfo(a.rows[0].path).fileName(), QStringLiteral("begin.rf"));
    EXPECT_TRUE(a.rows[0].hasTimes);
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT count(*) FROM TLocalRecordFileInfo_20240305 WHERE filePath LIKE '%gone.rf'")),
              QStringList{QStringLiteral("0")});
}

TEST_F(LocalRecordIndexTest, month_mask_merges_scheduled_alarm_and_manual_recordings_with_existing_files)
{
    add(file("20240301", "s.rf"), 7, "2024-03-01 08:00:00");
    add(file("20240302", "missing.rf", -1), 7, "2024-03-02 08:00:00"); // file gone: no bit
    add(file("20240331", "other.rf"), 8, "2024-03-31 08:00:00");        // other channel
    KvLocalAlarmRecordFileInfoTable alarms;
    KvLocalRecordFileInfo alarm;
    alarm.channelId = 7;
    alarm.path = file("20240315", "alarm.mp4");
    ASSERT_TRUE(alarms.addRecordFile(&alarm));
    const QString manual = file("manual", "m.rf");
    execLocal(QStringLiteral("INSERT INTO TLocalManualRecordFileInfo (ChannelId, filePath, StartTime, EndTime) VALUES "
                        "(7, '%1', '20240331 23:00:00', '20240331 23:30:00'), "
                        "(7, '%1', '20240401 00:00:00', '20240401 00:10:00'), "
                        "(7, '/nowhere.rf', '20240310 10:00:00', '20240310 10:10:00')")
             .arg(manual));

    Answers answers;
    index.searchRecByMon(7, QDate(2024, 3, 1), QDate(2024, 3, 31), &answers);
    index.searchRecByMon(9, QDate(2024, 3, 1), QDate(2024, 3, 31), &answers);
    ASSERT_TRUE(answers.waitFor(2));
    EXPECT_EQ(answers.got[0].type, Index::kMonthDaysEvent);
    EXPECT_EQ(answers.got[0].first, 7u);
    EXPECT_EQ(answers.got[0].second, quint64((1 << 0) | (1 << 14) | (1 << 30)));
    EXPECT_EQ(answers.got[1].second, 0u);
}

TEST_F(LocalRecordIndexTest, null_file_scan_lists_large_own_files_of_the_newest_table_without_times)
{
    Index::setOwnFormatTest([](const QString &path) { return !path.contains(QLatin1String("hik")); });
    add(file("20240304", "older.rf", 200000), 1, "2024-03-04 08:00:00", false);
    const quint64 want = add(file("20240305", "cut.rf", 200000), 1, "2024-03-05 08:00:00", false);
    add(file("20240305", "small.rf", 102400), 1, "2024-03-05 08:10:00", false);
    add(file("20240305", "x_hik.rf", 200000), 1, "2024-03-05 08:20:00", false);
    add(file("20240305", "done.rf", 200000), 1, "2024-03-05 08:30:00", true);
    Answers answers;
    index.searchAllNullRecFile(&answers);
    ASSERT_TRUE(answers.waitFor(1));
    ASSERT_EQ(answers.got[0].rows.size(), 1);
    EXPECT_EQ(answers.got[0].rows[0].id, want);
    EXPECT_FALSE(answers.got[0].rows[0].hasTimes);
    EXPECT_EQ(answers.got[0].date, QDate(2024, 3, 5));

    RecFileInfo rec;
    rec.tableName = Index::dayTableName(QDate(2024, 3, 5));
    rec.id = want;
    rec.startTime = atTime("2024-03-05 08:00:01");
    rec.endTime = atTime("2024-03-05 08:30:00");
    rec.saveTime = atTime("2024-03-20 12:00:00");
    index.updateRecordFile(QList<RecFileInfo>{rec});
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT StartTime || '|' || EndTime || '|' || SaveTime FROM TLocalRecordFileInfo_20240305 WHERE ID = %1").arg(want)),
              QStringList{QStringLiteral("20240305 08:00:01|20240305 08:30:00|20240320 12:00:00")});
}

TEST_F(LocalRecordIndexTest, oldest_queries_skip_locked_rows_and_other_drives)
{
    add(file("20240301", "locked.rf"), 1, "2024-03-01 08:00:00", true, true);
    add(file("20240302", "free.rf"), 1, "2024-03-02 08:00:00");
    add(file("20240319", "young.rf"), 1, "2024-03-19 08:00:00");

    bool allUnlocked = true;
    QList<KvLocalRecordFileInfo> out;
    EXPECT_EQ(index.getOldestRecordFile(out, 0, allUnlocked), QStringLiteral("TLocalRecordFileInfo_20240301"));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(allUnlocked);

    out.clear();
    EXPECT_EQ(index.getOldestRecordFile(out, 2, QStringList{QStringLiteral("/")}, allUnlocked),
              QStringLiteral("TLocalRecordFileInfo_20240302"));
    ASSERT_EQ(out.size(), 1);
    EXPECT_TRUE(out[0].path.endsWith(QLatin1String("free.rf")));
    out.clear();
    EXPECT_TRUE(index.getOldestRecordFile(out, 2, QStringList{QStringLiteral("D")}, allUnlocked).isEmpty());
    // Folders, not first characters: a folder whose name only begins like
    // the record folder's holds none of its files.
    struct Folders {
        QString folder;
        bool listed;
    };
    for (const Folders &f : {Folders{files.path(), true}, Folders{files.path() + QStringLiteral("/"), true},
                             Folders{files.path() + QStringLiteral("/20240302"), true},
                             Folders{files.path() + QStringLiteral("/2024030"), false},
                             Folders{files.path() + QStringLiteral("x"), false}, Folders{QString(), false}}) {
        out.clear();
        const QString table = index.getOldestRecordFile(out, 2, QStringList{f.folder}, allUnlocked);
        EXPECT_EQ(table.isEmpty(), !f.listed) << f.folder.toStdString();
        EXPECT_EQ(out.size(), f.listed ? 1 : 0) << f.folder.toStdString();
    }
    // Younger than the retention: not listed.
    out.clear();
    EXPECT_EQ(index.getOldestRecordFile(out, 30, allUnlocked), QStringLiteral("TLocalRecordFileInfo_20240301"));
    EXPECT_TRUE(out.isEmpty());
}

// Overwrite on a full record folder's disk: the oldest recording on that
// disk goes also when its folder is no longer listed (kept, it would never
// be overwritten and hold the disk full); a recording whose folder is gone
// lies on no disk known here (its disk may be unplugged) and is not listed.
TEST_F(LocalRecordIndexTest, the_overwrite_query_lists_recordings_anywhere_on_the_full_folders_disk)
{
    const QString listed = files.path() + QStringLiteral("/listed");
    ASSERT_TRUE(QDir().mkpath(listed));
    const QString gone = files.path() + QStringLiteral("/unplugged/20240229/gone.rf");
    add(gone, 1, "2024-02-29 08:00:00");
    const QString former = files.path() + QStringLiteral("/former/20240301/old.rf");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(former).absolutePath()));
    QFile f(former);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    add(former, 1, "2024-03-01 08:00:00");
    bool allUnlocked = false;
    QList<KvLocalRecordFileInfo> out;
    EXPECT_EQ(index.getOldestRecordFile(out, 0, QStringList{listed}, allUnlocked),
              QStringLiteral("TLocalRecordFileInfo_20240301"));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].path, former);
    EXPECT_TRUE(allUnlocked);
}

} // namespace
