// Repair of record files whose index row never got its times: the start-up
// pass over the newest day table and the span pass of a playback window.
#include "../database/DbTestSupport.h"
#include "KvTestSupport.h"
#include "KvClock.h"
#include "KvLocalRecordFileInfoTable.h"
#include "repairRecFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Text that doesn't match the pattern gives an invalid QDateTime, not an error.
QDateTime when(const char *text) { return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

// gtest builds a new fixture for each test, so rows, files and clock don't carry over from one
// test to the next.
class RecordRepairTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body.
        ASSERT_TRUE(dbs.ok());
        kv::setClock(&clock);
    }
    // The clock is a member of the fixture, so the global pointer has to be dropped before the
    // fixture is destroyed.
    void TearDown() override { kv::setClock(nullptr); }
    // The day reaches the index only through the directory in the path: saveStartTime is
    // 2024-03-05 even for a row filed under 20240304.
    QString addRow(const char *day, const QString &name, bool times)
    {
        const QString dir = files.path() + QLatin1Char('/') + QLatin1String(day);
        QDir().mkpath(dir);
        const QString path = dir + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(200000, 'x'));
        KvLocalRecordFileInfo r;
        r.channelId = 1;
        r.path = path;
        r.saveStartTime = when("2024-03-05 08:00:00");
        if (times) {
            r.start = r.saveStartTime;
            r.end = r.start.addSecs(60);
        }
        // ASSERT_TRUE can't be used here, because it needs a function returning void.
        EXPECT_TRUE(KvLocalRecordFileInfoTable().addRecordFile(r));
        return path;
    }
    // Runs the event loop so that queued signals arrive while waiting. The condition is evaluated
    // once more at the end, so a timeout returns false.
    static bool wait(const std::function<bool()> &done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < kvtest::deadlineMs(20000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    dbtest::Databases dbs;
    QTemporaryDir files;
    // Stands still at the moment expected as SaveTime of the repaired rows, which lets that column
    // be compared as exact text.
    kv::ManualClock clock{when("2024-03-06 09:00:00").toMSecsSinceEpoch()};
};

TEST_F(RecordRepairTest, startup_pass_repairs_the_readable_rows_of_the_newest_table_and_counts_them)
{
    addRow("20240304", QStringLiteral("older.rf"), false); // not the newest table: left alone
    // Gives r1, r2x, r3, r4x and r5; the x marks the files the span reader below refuses.
    for (int i = 1; i <= 5; ++i)
        addRow("20240305", QStringLiteral("r%1%2.rf").arg(i).arg(i == 2 || i == 4 ? "x" : ""), false);
    repairRecFile repair;
    repair.setSpanRead([](const QString &path, QDateTime &b, QDateTime &e) {
        if (path.endsWith(QLatin1String("x.rf")))
            return false;
        b = when("2024-03-05 08:00:01");
        e = when("2024-03-05 08:30:00");
        return true;
    });
    // The spies must be attached before the pass starts, or early signals would be missed.
    QSignalSpy count(&repair, &repairRecFile::repairNullFsCount);
    QSignalSpy progress(&repair, &repairRecFile::repairCurNullFsNumber);
    QSignalSpy done(&repair, &repairRecFile::sendRepairFishToUI);
    repair.repairLocalRecFiles();
    ASSERT_TRUE(wait([&] { return done.count() == 1; }));
    ASSERT_EQ(count.count(), 1);
    EXPECT_EQ(count[0][0].toInt(), 5);
    QList<int> steps;
    for (const QList<QVariant> &s : progress)
        steps << s[0].toInt();
    // The count covers all five rows found, but the progress number moves only for a repaired one:
    // r2x and r4x don't advance it, so it ends at 3.
    EXPECT_EQ(steps, (QList<int>{1, 2, 3}));
    // Six characters keep the slash of "/r1.rf" but not that of "r2x.rf". The three trailing
    // blanks of an unreadable row are the separators around empty times; a NULL column would turn
    // the whole SQLite concatenation into NULL.
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT substr(filePath, -6) || ' ' || StartTime || ' ' || EndTime || ' ' || SaveTime "
                                  "FROM TLocalRecordFileInfo_20240305 ORDER BY ID")),
              (QStringList{QStringLiteral("/r1.rf 20240305 08:00:01 20240305 08:30:00 20240306 09:00:00"),
                           QStringLiteral("r2x.rf   "),
                           QStringLiteral("/r3.rf 20240305 08:00:01 20240305 08:30:00 20240306 09:00:00"),
                           QStringLiteral("r4x.rf   "),
                           QStringLiteral("/r5.rf 20240305 08:00:01 20240305 08:30:00 20240306 09:00:00")}));
    EXPECT_EQ(dbtest::localColumn(QStringLiteral("SELECT StartTime FROM TLocalRecordFileInfo_20240304")), QStringList{QString()});

    // Nothing left to repair: done at once, no count.
    repair.setSpanRead([](const QString &, QDateTime &, QDateTime &) { return false; });
    // Spies accumulate. Without clearing, the first pass's signal would satisfy the wait below at
    // once.
    count.clear();
    done.clear();
    repair.repairLocalRecFiles();
    ASSERT_TRUE(wait([&] { return done.count() == 1; }));
    // Rows 2 and 4 are still found, and still unreadable.
    EXPECT_EQ(count.count(), 1);
}

// The /x/ files are never created; the two callbacks answer for them.
TEST_F(RecordRepairTest, span_pass_reads_incomplete_records_and_clamps_to_the_last_day)
{
    KvLocalRecordFileInfo complete;
    complete.path = QStringLiteral("/x/complete.rf");
    complete.start = when("2024-03-05 10:00:00");
    complete.end = when("2024-03-06 01:00:00");
    complete.saveTime = when("2024-03-06 01:00:00");
    complete.hasTimes = true;
    KvLocalRecordFileInfo late;
    late.path = QStringLiteral("/x/late.rf");
    KvLocalRecordFileInfo foreign;
    foreign.path = QStringLiteral("/x/cam_hik.rf");

    repairRecFile repair;
    QStringList read;
    repair.setReadable([](const QString &p) { return !p.contains(QLatin1String("hik")); });
    repair.setSpanRead([&read](const QString &p, QDateTime &b, QDateTime &e) {
        read << p;
        b = when("2024-03-05 23:00:00");
        e = when("2024-03-06 00:30:00");
        return true;
    });
    QSignalSpy result(&repair, &repairRecFile::spanRepaired);
    repair.repairFile({complete, late, foreign}, when("2024-03-05 00:00:00"), when("2024-03-05 23:59:59"));
    ASSERT_TRUE(wait([&] { return result.count() == 1; }));
    const auto out = result[0][0].value<QList<KvLocalRecordFileInfo>>();
    // A failed QVariant conversion yields an empty list, so this must stop the test before the
    // indexing below.
    ASSERT_EQ(out.size(), 3);
    // The complete record already has its times and the foreign one is turned down by the readable
    // check, so neither reaches the span reader.
    EXPECT_EQ(read, QStringList{QStringLiteral("/x/late.rf")});
    // 01:00 on 6 March is cut to the last second of the window, and saveTime with it.
    EXPECT_EQ(out[0].end, when("2024-03-05 23:59:59"));
    EXPECT_EQ(out[0].saveTime, when("2024-03-05 23:59:59"));
    EXPECT_FALSE(out[1].hasTimes); // its file ends after the span
    EXPECT_EQ(out[1].start, when("2024-03-05 23:00:00"));
    // The reader's 00:30 end is clamped too, while the 23:00 start stays. Both are filled in
    // although hasTimes is false.
    EXPECT_EQ(out[1].end, when("2024-03-05 23:59:59"));
    // An unreadable record keeps its place in the result, just without times.
    EXPECT_FALSE(out[2].start.isValid());
}

} // namespace
