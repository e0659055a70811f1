// The general-purpose worker thread: jobs, the periodic task and the day tick.
#include "KvClock.h"
#include "KvTestSupport.h"
#include "kvDiskWorkThreadWrap.h"

#include <QDateTime>
#include <QMutex>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>

TEST(DiskWorker, jobs_run_in_order_on_the_worker_and_send_waits_for_its_job)
{
    kvDiskWorkThreadWrap worker;
    worker.startWork(0, {}, false);
    QList<int> order;
    QThread *ran = nullptr;
    for (int i = 1; i <= 3; ++i)
        worker.postWork([&order, i] { order << i; });
    bool sent = false;
    ASSERT_TRUE(worker.sendWork([&] {
        ran = QThread::currentThread();
        QThread::msleep(20);
        sent = true;
    }));
    EXPECT_TRUE(sent); // written on the worker, read here only after sendWork returned
    EXPECT_EQ(order, (QList<int>{1, 2, 3}));
    EXPECT_NE(ran, QThread::currentThread());
    // A job sent from the worker itself runs at once instead of waiting for itself.
    bool nested = false;
    worker.sendWork([&] { worker.sendWork([&] { nested = true; }); });
    EXPECT_TRUE(nested);
}

TEST(DiskWorker, interval_zero_never_runs_the_task)
{
    kvDiskWorkThreadWrap worker;
    std::atomic<int> runs{0};
    worker.startWork(0, [&] { ++runs; }, true);
    for (int i = 0; i < 3; ++i)
        worker.sendWork({});
    EXPECT_EQ(runs.load(), 0);
    EXPECT_TRUE(worker.isThreadRun());
}

TEST(DiskWorker, task_runs_at_start_only_when_asked)
{
    for (bool atStart : {true, false}) {
        kvDiskWorkThreadWrap worker;
        std::atomic<int> runs{0};
        std::atomic<QThread *> where{nullptr};
        worker.startWork(600000, [&] { ++runs; where = QThread::currentThread(); }, atStart);
        worker.sendWork({}); // the timer start was posted first
        EXPECT_EQ(runs.load(), atStart ? 1 : 0) << atStart;
        if (atStart)
            EXPECT_NE(where.load(), QThread::currentThread());
    }
}

TEST(DiskWorker, periodic_task_repeats_and_stop_ends_the_thread)
{
    kvDiskWorkThreadWrap worker;
    std::atomic<int> runs{0};
    worker.startWork(5, [&] { ++runs; }, false);
    EXPECT_TRUE(kvtest::waitUntil([&] { return runs.load() >= 3; }, 5000));
    worker.stopWork();
    EXPECT_TRUE(kvtest::waitUntil([&] { return !worker.isThreadRun(); }, 5000));
    const int after = runs.load();
    worker.postWork([&] { ++runs; }); // dropped: not running
    EXPECT_EQ(runs.load(), after);
    EXPECT_FALSE(worker.sendWork({}));
    // A stopped worker starts again, with its timer.
    worker.startWork(5, [&] { ++runs; }, false);
    EXPECT_TRUE(kvtest::waitUntil([&] { return runs.load() >= after + 2; }, 5000));
}

TEST(DiskWorker, day_tick_comes_once_after_midnight_and_not_when_the_clock_goes_back)
{
    const qint64 lateEvening = QDateTime(QDate(2026, 3, 1), QTime(23, 59, 58)).toMSecsSinceEpoch();
    kv::ManualClock clock(lateEvening);
    kv::setClock(&clock);
    {
        kvDiskWorkThreadWrap worker;
        QSignalSpy days(&worker, &kvDiskWorkThreadWrap::timeoutoneday);
        std::atomic<int> ticks{0};
        worker.startWork(5, [&] { ++ticks; }, true);
        ASSERT_TRUE(kvtest::waitUntil([&] { return ticks.load() >= 2; }, 5000));
        EXPECT_EQ(days.count(), 0); // never on the first tick, nor within a day
        clock.advanceMs(3000); // 00:00:01 the next day
        int seen = ticks.load();
        ASSERT_TRUE(kvtest::waitUntil([&] { return ticks.load() >= seen + 3 && days.count() >= 1; }, 5000));
        EXPECT_EQ(days.count(), 1);
        // Three days skipped: still one tick; back by a day: none.
        clock.advanceMs(3LL * 24 * 3600 * 1000);
        seen = ticks.load();
        ASSERT_TRUE(kvtest::waitUntil([&] { return ticks.load() >= seen + 3 && days.count() >= 2; }, 5000));
        clock.advanceMs(-24LL * 3600 * 1000);
        seen = ticks.load();
        ASSERT_TRUE(kvtest::waitUntil([&] { return ticks.load() >= seen + 3; }, 5000));
        QCoreApplication::processEvents();
        EXPECT_EQ(days.count(), 2);
    }
    kv::setClock(nullptr);
}
