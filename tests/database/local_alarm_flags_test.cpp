// The month tables of day marks in Local.db: one 32-byte cell per channel and
// day, picture and video halves, pending recordings flagged when they end.
#include "DataBaseWrap.h"
#include "KvTestSupport.h"
#include "DbTestSupport.h"
#include "KvCustomEvent.h"
#include "KvLocalAlarmTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

class MonthAnswers : public QObject {
public:
    QList<QList<localflag>> lists;
    QList<QDate> months;
    bool waitFor(int n)
    {
        QElapsedTimer t;
        t.start();
        while (lists.size() < n && t.elapsed() < kvtest::deadlineMs(10000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return lists.size() >= n;
    }

protected:
    void customEvent(QEvent *e) override
    {
        if (int(e->type()) != KvLocalAlarmTable::kMonthFlagsEvent)
            return;
        auto *ev = static_cast<QLocalPbDataEvent *>(e);
        lists << ev->payload.value<QList<localflag>>();
        months << ev->date;
    }
};

class LocalAlarmFlagsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dbs.ok()); }
    // Waits for the queued tasks, then reads the month of a channel.
    QList<localflag> month(const QDate &m, quint64 channel)
    {
        MonthAnswers answers;
        flags.searchFlagsByMon(m, channel, &answers);
        EXPECT_TRUE(answers.waitFor(1));
        EXPECT_EQ(answers.months.value(0), m);
        return answers.lists.value(0);
    }
    dbtest::Databases dbs;
    KvLocalAlarmTable flags;
};

TEST_F(LocalAlarmFlagsTest, february_2024_table_has_29_day_cells_and_each_kind_its_bit)
{
    const QDate day(2024, 2, 29);
    flags.updateLocalAlarm(day, 5, 40, MonPicture);
    flags.updateLocalAlarm(day, 5, 7, MonPicture);
    flags.updateLocalAlarm(day, 5, 70, MonVideo);
    flags.addRecordToDB(5, 41); // nothing pending: nothing
    flags.addRecordToList(day, 5, 41);
    flags.addRecordToDB(5, 41);

    const QList<localflag> cells = month(QDate(2024, 2, 1), 5);
    ASSERT_EQ(cells.size(), 29);
    const localflag &c = cells[28];
    EXPECT_EQ(c.pictures.low, (quint64(1) << 40) | (quint64(1) << 7));
    EXPECT_EQ(c.pictures.high, 0u);
    EXPECT_EQ(c.video.low, quint64(1) << 41);
    EXPECT_EQ(c.video.high, quint64(1) << 6);
    EXPECT_EQ(cells[0].pictures.low | cells[0].video.low, 0u);

    int columns = 0;
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([&](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        if (q.exec(QStringLiteral("SELECT * FROM TLocalAlarm202402 LIMIT 1")))
            columns = q.record().count();
    });
    EXPECT_EQ(columns, 1 + 29);
    EXPECT_TRUE(month(QDate(2024, 3, 1), 5).isEmpty()); // no table for March
}

TEST_F(LocalAlarmFlagsTest, a_recording_is_flagged_on_the_day_it_began)
{
    flags.addRecordToList(QDate(2024, 3, 31), 9, 41);
    flags.addRecordToDB(9, 41); // ended on 1 April
    EXPECT_TRUE(month(QDate(2024, 3, 31), 9)[30].video.test(41));
    EXPECT_TRUE(month(QDate(2024, 4, 1), 9).isEmpty());
}

TEST_F(LocalAlarmFlagsTest, delete_and_clear_touch_only_their_bits)
{
    const QDate day(2024, 3, 5);
    for (int type : {3, 40, 41})
        flags.updateLocalAlarm(day, 1, type, MonVideo);
    flags.updateLocalAlarm(day, 1, 66, MonVideo);
    flags.updateLocalAlarm(day, 1, 3, MonPicture);

    flags.deleteLocalAlarm(day, 0);
    localflag c = month(day, 1)[4];
    EXPECT_EQ(c.video.low, (quint64(1) << 40) | (quint64(1) << 41));
    EXPECT_EQ(c.video.high, quint64(1) << 2);
    EXPECT_EQ(c.pictures.low, quint64(1) << 3);

    flags.deleteLocalAlarm(day, 41);
    EXPECT_EQ(month(day, 1)[4].video.low, quint64(1) << 40);

    big_uint types;
    types.set(40);
    types.set(3);
    flags.clearLocalAlarm(day, {1}, types, MonVideo);
    c = month(day, 1)[4];
    EXPECT_EQ(c.video.low, 0u);
    EXPECT_EQ(c.pictures.low, quint64(1) << 3); // the picture half is not touched
    flags.clearLocalAlarm(day, {1}, types, MonPicture);
    EXPECT_EQ(month(day, 1)[4].pictures.low, 0u);
}

} // namespace
