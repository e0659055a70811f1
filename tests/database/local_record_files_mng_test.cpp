// The record file manager of scheduled recording: open files per channel,
// finished with their times or dropped when too small or gone.
#include "DataBaseWrap.h"
#include "DbTestSupport.h"
#include "KvClock.h"
#include "KvLocalAlarmTable.h"
#include "KvLocalRecordFileInfosMng.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RecordFilesMngTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        kv::setClock(&clock);
        QDir().mkpath(files.path() + QStringLiteral("/20240305"));
    }
    void TearDown() override { kv::setClock(nullptr); }
    QString path(const char *name) { return files.path() + QStringLiteral("/20240305/") + QLatin1String(name); }
    void write(const QString &p, qint64 bytes)
    {
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(int(bytes), 'x'));
    }

    dbtest::Databases dbs;
    QTemporaryDir files;
    kv::ManualClock clock{QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0)).toMSecsSinceEpoch()};
    KvLocalRecordFileInfosMng mng;
};

TEST_F(RecordFilesMngTest, a_file_of_101_kib_keeps_its_row_and_times_a_smaller_or_missing_one_loses_it)
{
    struct Case {
        const char *name;
        qint64 bytes; // negative: deleted before it closes
        bool kept;
    } cases[] = {{"small.rf", 103423, false}, {"enough.rf", 103424, true}, {"gone.rf", -1, false}};
    quint64 ch = 1;
    for (const Case &c : cases) {
        ASSERT_TRUE(mng.addRecordFile(ch, 9, 0, path(c.name)));
        if (c.bytes >= 0)
            write(path(c.name), c.bytes);
        mng.updateVideoTimes(ch, quint64(1709625600) * 1000000 + 499999, quint64(1709625660) * 1000000 + 500000);
        EXPECT_FALSE(mng.hasOpenFile(ch));
        ++ch;
    }
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT substr(filePath, -9) || ' ' || StartTime || ' ' || EndTime FROM TLocalRecordFileInfo_20240305")),
              QStringList{QStringLiteral("enough.rf ") + KvLocalRecordFileInfosMng::fromMicroseconds(quint64(1709625600) * 1000000).toString(QStringLiteral("yyyyMMdd hh:mm:ss"))
                          + QLatin1Char(' ') + KvLocalRecordFileInfosMng::fromMicroseconds(quint64(1709625661) * 1000000).toString(QStringLiteral("yyyyMMdd hh:mm:ss"))});
    // No open file: nothing written, nothing listed.
    mng.updateVideoTimes(77, QDateTime(), QDateTime());
    mng.addStopFiles(77, QDateTime(), QDateTime());
    EXPECT_EQ(mng.stopFileCount(), 0);
}

TEST_F(RecordFilesMngTest, files_stopped_together_are_written_at_once_and_a_replaced_open_file_keeps_null_times)
{
    ASSERT_TRUE(mng.addRecordFile(1, 9, 0, path("first.rf")));
    ASSERT_TRUE(mng.addRecordFile(1, 9, 0, path("second.rf"))); // replaces the open file
    ASSERT_TRUE(mng.addRecordFile(2, 9, 0, path("third.rf")));
    write(path("second.rf"), 200000);
    write(path("third.rf"), 200000);
    const QDateTime start(QDate(2024, 3, 5), QTime(10, 0, 0));
    mng.addStopFiles(1, start, start.addSecs(60));
    mng.addStopFiles(2, start, start.addSecs(90));
    EXPECT_EQ(mng.stopFileCount(), 2);
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT count(*) FROM TLocalRecordFileInfo_20240305 WHERE EndTime <> ''")), QStringList{QStringLiteral("0")});
    mng.saveStopFile();
    EXPECT_EQ(mng.stopFileCount(), 0);
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT substr(filePath, -9) || ' ' || EndTime FROM TLocalRecordFileInfo_20240305 ORDER BY ID")),
              (QStringList{QStringLiteral("/first.rf "), QStringLiteral("second.rf 20240305 10:01:00"),
                           QStringLiteral("/third.rf 20240305 10:01:30")}));
}

TEST_F(RecordFilesMngTest, dropping_a_day_table_clears_its_scheduled_marks)
{
    KvLocalAlarmTable flags;
    mng.setDayFlags(&flags);
    flags.updateLocalAlarm(QDate(2024, 3, 5), 1, 41, MonVideo);
    flags.updateLocalAlarm(QDate(2024, 3, 5), 1, 40, MonVideo);
    ASSERT_TRUE(mng.addRecordFile(1, 9, 0, path("a.rf")));
    EXPECT_TRUE(mng.delTableByName(QStringLiteral("TLocalRecordFileInfo_20240305")));
    EXPECT_FALSE(mng.delTableByName(QStringLiteral("TLocalRecordFileInfo_2024x305")));
    QByteArray cell;
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([&](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        if (q.exec(QStringLiteral("SELECT day5 FROM TLocalAlarm202403 WHERE ChannelID = 1")) && q.next())
            cell = q.value(0).toByteArray();
    });
    EXPECT_EQ(KvLocalAlarmTable::byteArrayToFlag(cell).video.low, quint64(1) << 40);
}

// A row deleted through the manager leaves its channel without an open
// file; the table of a path goes only once it holds no row.
TEST_F(RecordFilesMngTest, rows_and_emptied_day_tables_go_through_the_manager)
{
    KvLocalAlarmTable flags;
    mng.setDayFlags(&flags);
    flags.updateLocalAlarm(QDate(2024, 3, 5), 1, 41, MonVideo);
    KvLocalRecordFileInfo a;
    a.channelId = 1;
    a.path = path("a.rf");
    ASSERT_TRUE(mng.addRecordFile(a));
    KvLocalRecordFileInfo b;
    b.channelId = 2;
    b.path = path("b.rf");
    ASSERT_TRUE(mng.addRecordFile(b));
    ASSERT_TRUE(mng.hasOpenFile(1));
    KvLocalRecordFileInfo elsewhere = a;
    elsewhere.path = files.path() + QStringLiteral("/20240306/a.rf");
    EXPECT_FALSE(mng.delRecordFile(elsewhere)); // that day has no table
    EXPECT_TRUE(mng.delRecordFile(a));
    EXPECT_FALSE(mng.hasOpenFile(1));
    EXPECT_TRUE(mng.hasOpenFile(2));
    // The table still holds b's row: it stays, and so do the day's marks.
    EXPECT_FALSE(mng.delTableByPath(path("any.rf")));
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT substr(filePath, -4) FROM TLocalRecordFileInfo_20240305")),
              QStringList{QStringLiteral("b.rf")});
    EXPECT_TRUE(mng.delRecordFile(b));
    EXPECT_TRUE(mng.delTableByPath(path("any.rf")));
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT count(*) FROM TLocalRecordFileInfo_20240305")),
              QStringList{QStringLiteral("<failed>")});
    EXPECT_FALSE(mng.delTableByPath(path("any.rf"))); // gone already
    QByteArray cell;
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([&](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        if (q.exec(QStringLiteral("SELECT day5 FROM TLocalAlarm202403 WHERE ChannelID = 1")) && q.next())
            cell = q.value(0).toByteArray();
    });
    EXPECT_EQ(KvLocalAlarmTable::byteArrayToFlag(cell).video.low, quint64(0));
}

} // namespace
