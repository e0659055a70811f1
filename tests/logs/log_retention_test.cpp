// Retention: the cut-off per kept-days index, the purge of the three tables
// around it, and the midnight timer.
#include "KvAlarmLogTable.h"
#include "KvLog.h"
#include "KvLogTables.h"
#include "KvLogTimer.h"
#include "LogTestSupport.h"

namespace {

const char kFormat[] = "yyyy-MM-dd hh:mm:ss.zzz";

QDateTime local(const char *text) { return QDateTime::fromString(QString::fromLatin1(text), kFormat); }
QString text(const QDateTime &t) { return t.toString(kFormat); }

TEST(LogRetention, cut_off_keeps_today_and_the_days_before_it)
{
    struct Case {
        const char *zone;
        const char *now;
        int index;
        const char *cutOff;
    };
    const Case cases[] = {
        {"UTC", "2024-03-10 10:30:00.000", 0, "2024-03-04 00:00:00.000"},
        {"UTC", "2024-03-10 10:30:00.000", 1, "2024-02-25 00:00:00.000"},
        {"UTC", "2024-03-10 10:30:00.000", 2, "2024-02-10 00:00:00.000"},
        {"UTC", "2024-03-10 10:30:00.000", 5, "2024-03-04 00:00:00.000"},
        {"UTC", "2024-03-10 10:30:00.000", -1, "2024-03-04 00:00:00.000"},
        // Daylight saving starts in Berlin on 2024-03-31 at 02:00.
        {"Europe/Berlin", "2024-04-01 10:30:00.000", 0, "2024-03-26 00:00:00.000"},
        {"Europe/Berlin", "2024-03-31 03:30:00.000", 0, "2024-03-25 00:00:00.000"},
    };
    for (const Case &c : cases) {
        logtest::ZoneGuard zone(c.zone);
        EXPECT_EQ(text(KvLog::cutOff(local(c.now), c.index)), c.cutOff) << c.zone << " " << c.now << " " << c.index;
    }
    EXPECT_EQ(KvLog::getDaysFromIndex(0), 7);
    EXPECT_EQ(KvLog::getDaysFromIndex(1), 15);
    EXPECT_EQ(KvLog::getDaysFromIndex(2), 30);
    EXPECT_EQ(KvLog::getDaysFromIndex(3), 7);
    EXPECT_EQ(KvLog::getDaysFromIndex(-1), 7);
}

TEST(LogRetention, the_timer_is_armed_for_the_next_midnight_at_least_a_second_ahead)
{
    struct Case {
        const char *zone;
        const char *now;
        qint64 ms;
    };
    const Case cases[] = {
        {"UTC", "2024-03-10 23:00:00.000", 3600000},
        {"UTC", "2024-03-10 10:30:00.000", 48600000},
        {"UTC", "2024-03-10 23:59:59.000", 1000},
        // A firing a little before midnight must not re-arm with 0 (a purge loop).
        {"UTC", "2024-03-10 23:59:59.900", 1000},
        {"UTC", "2024-03-10 23:59:58.100", 2000},
        {"Europe/Berlin", "2024-03-30 23:00:00.000", 3600000},
        {"Europe/Berlin", "2024-03-31 00:30:00.000", 81000000}, // a 23-hour day
    };
    for (const Case &c : cases) {
        logtest::ZoneGuard zone(c.zone);
        EXPECT_EQ(KvLog::msToNextMidnight(local(c.now)), c.ms) << c.zone << " " << c.now;
    }
}

class LogPurge : public logtest::LogDb {};

// The purge removes every row at or before the cut-off, that row included:
// only rows after it stay.
TEST_F(LogPurge, rows_at_or_before_the_cut_off_go_from_every_table)
{
    logtest::ZoneGuard zone("UTC");
    for (const char *time : {"2024-03-03 23:59:59", "2024-03-04 00:00:00", "2024-03-04 00:00:01"}) {
        sqliteExec(QStringLiteral("INSERT INTO TSystemLog(UserID, HappenTime, LogType, Content, Comment) "
                                  "VALUES(1, '%1', 1, '1', '')").arg(time));
        sqliteExec(QStringLiteral("INSERT INTO TOperationLog(UserID, GroupID, GroupChannelID, HappenTime, LogType, "
                                  "Content) VALUES(1, 1, 1, '%1', 5, '3')").arg(time));
        sqliteExec(QStringLiteral("INSERT INTO TAlarmLog(UserID, GroupID, HappenTime, LogType, Content, Comment) "
                                  "VALUES(1, 1, '%1', 3, 3, '')").arg(time));
    }
    kv::ManualClock clock(local("2024-03-10 10:30:00.000").toMSecsSinceEpoch());
    kv::setClock(&clock);
    KvLog::delLogsAndSetLogTimer();
    const QStringList kept{"2024-03-04 00:00:01"};
    for (const char *table : {"TSystemLog", "TOperationLog", "TAlarmLog"})
        EXPECT_EQ(sqlite(QStringLiteral("SELECT HappenTime FROM %1 ORDER BY HappenTime").arg(table)), kept) << table;
    ASSERT_TRUE(KvLogTimer::instance()->timer()->isActive());
    EXPECT_EQ(KvLogTimer::instance()->timer()->interval(), 48600000);
    EXPECT_FALSE(KvLogTimer::instance()->timer()->isSingleShot());

    // A firing at 23:59:59.9 purges once and waits past midnight.
    clock.advanceMs(local("2024-03-10 23:59:59.900").toMSecsSinceEpoch() - clock.wallMs());
    KvLogTimer::instance()->autoDelLogs();
    EXPECT_EQ(KvLogTimer::instance()->timer()->interval(), 1000);
    KvLogTimer::instance()->timer()->stop();
    EXPECT_EQ(sqlite("SELECT count(*) FROM TSystemLog"), QStringList{"1"});
}

} // namespace
