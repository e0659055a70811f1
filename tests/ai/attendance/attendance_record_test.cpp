// The record table of an attendance search: one row per named capture.
#include "AttendanceTestAids.h"
#include "KvAttendanceDataModel.h"
#include "KvDate.h"

#include <QSignalSpy>

using namespace attendancetest;

namespace {

const QDate kDay(2023, 3, 6);

// Loads the language before each test; every test then builds its own model, so no records carry
// over.
class RecordTableTest : public ::testing::Test {
protected:
    void SetUp() override { loadLanguage(); }
};

TEST_F(RecordTableTest, only_named_captures_become_rows_and_calls_append)
{
    KvAttendanceDataModel m;
    EXPECT_EQ(m.columnCount(), 6);
    EXPECT_EQ(m.rowCount(), 0);
    // A capture without a channel must still become a row, with channel 0.
    QJsonObject noChannel = seen(kBigFace, kDay, QTime(8, 0));
    noChannel.remove(QStringLiteral("Chn"));
    // Four captures give two rows: ids 0 and 9 have no entry in the name map and are dropped, and
    // the kept ones stay in order.
    m.SetAttendanceRecord({seen(0, kDay, QTime(7, 0)), capture(7, kDay, QTime(8, 0), QTime(8, 1), 3),
                           seen(9, kDay, QTime(9, 0)), noChannel},
                          {{7, QStringLiteral("Ann")}, {kBigFace, QStringLiteral("Big")}});
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.records.at(0)->name, QStringLiteral("Ann"));
    EXPECT_EQ(m.records.at(0)->channel, 3);
    EXPECT_EQ(m.records.at(0)->startTime, QDateTime(kDay, QTime(8, 0), Qt::UTC));
    EXPECT_EQ(m.records.at(1)->name, QStringLiteral("Big")) << "face ids beyond 32 bits keep their name";
    EXPECT_EQ(m.records.at(1)->channel, 0);

    // The second call adds to the two rows already there. Column 1 counts from 1, so row index 2
    // shows 3.
    m.SetAttendanceRecord({seen(7, kDay, QTime(17, 0))}, {{7, QStringLiteral("Ann")}});
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.records.at(2)->startTime.time(), QTime(17, 0));
    EXPECT_EQ(m.data(m.index(2, 1)).toInt(), 3);
    m.ClearCurRecord();
    EXPECT_EQ(m.rowCount(), 0);
}

TEST_F(RecordTableTest, times_show_in_the_utc_calendar)
{
    KvAttendanceDataModel m;
    // The times are seconds since 1970 in UTC: 90000 s is 25 hours, so the end shows 01:00:00 on
    // the following day. A conversion to local time would shift both texts on a machine outside
    // UTC.
    QJsonObject zero{{"MatchedFaceId", 7}, {"StartTime", 0}, {"EndTime", 90000}};
    m.SetAttendanceRecord({zero}, {{7, QStringLiteral("Ann")}});
    ASSERT_EQ(m.rowCount(), 1);
    const QString format = KvDateTime::DisplayDateTimeFormat(0);
    EXPECT_EQ(m.data(m.index(0, 3)).toString(),
              KvDateTime::display(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC), format));
    EXPECT_TRUE(m.data(m.index(0, 3)).toString().contains(QStringLiteral("00:00:00")));
    EXPECT_TRUE(m.data(m.index(0, 4)).toString().contains(QStringLiteral("01:00:00")));
    // 132 is Qt::AlignCenter, 4 for horizontal plus 128 for vertical.
    EXPECT_EQ(m.data(m.index(0, 5), Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_EQ(m.data(m.index(0, 5)), QVariant());
}

TEST_F(RecordTableTest, check_boxes_report_their_summary)
{
    KvAttendanceDataModel m;
    m.SetAttendanceRecord({seen(7, kDay, QTime(8, 0)), seen(7, kDay, QTime(9, 0)), seen(7, kDay, QTime(10, 0))},
                          {{7, QStringLiteral("Ann")}});
    // Attached after the records are set, so only the signals of the check box changes are
    // counted.
    QSignalSpy summary(&m, &KvAttendanceDataModel::checkstatetoheadview);
    for (int r = 0; r < 3; ++r)
        m.setData(m.index(r, 0), 2, Qt::CheckStateRole);
    // One signal per change: 1 while one or two of the three rows are checked, 2 once all are.
    ASSERT_EQ(summary.size(), 3);
    EXPECT_EQ(summary.at(0).at(0).toInt(), 1);
    EXPECT_EQ(summary.at(1).at(0).toInt(), 1);
    EXPECT_EQ(summary.at(2).at(0).toInt(), 2);
    // Setting all rows from outside clears them without sending the summary back, so the count
    // stays at 3.
    m.oncheckstatechange(0);
    EXPECT_EQ(summary.size(), 3);
    EXPECT_EQ(m.data(m.index(1, 0), Qt::CheckStateRole).toInt(), 0);
}

} // namespace
