// Device worker thread: jobs run in order on the worker, outcomes come back
// queued when the reference asks for them, and stopping is clean.
#include "DeviceIteminfo.h"
#include "KvTestSupport.h"
#include "kvDevThread.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QList>
#include <QMutex>

#include <gtest/gtest.h>

namespace {

struct Report {
    int kind;
    bool result;
    // Shares ownership, so the reference can still be compared after the worker has let go of it.
    QSharedPointer<kvconRef> ref;
};

class DevThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The flag is static and outlives a test, and while it is set jobs are dropped, so it is
        // cleared both before and after each test.
        DeviceIteminfo::s_bLogoutAllDev = false;
        thread = new kvDevThread;
        // These lambdas have no receiver object, so Qt calls them directly on the thread that
        // emits the signal. They write to the fixture, which is why TearDown deletes the thread
        // while the fixture still exists.
        QObject::connect(thread, &kvDevThread::finishedSig,
                         [this](int kind, bool result, QSharedPointer<kvconRef> ref) { reports.append({kind, result, ref}); });
        QObject::connect(thread, &kvDevThread::resetWorkSig, [this] { ++resets; });
    }
    void TearDown() override
    {
        delete thread;
        DeviceIteminfo::s_bLogoutAllDev = false;
    }
    kvDevThread *thread = nullptr;
    QList<Report> reports;
    int resets = 0;
};

TEST_F(DevThreadTest, job_with_empty_reference_runs_without_report)
{
    // Atomic because the worker writes it while the test thread polls it.
    QAtomicInt ran(0);
    thread->postWork([&] { ran.storeRelease(1); return true; }, QSharedPointer<kvconRef>());
    ASSERT_TRUE(kvtest::waitUntil([&] { return ran.loadAcquire() == 1; }, 5000));
    // Gives a queued report the chance to arrive before the list is checked to be empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(DevThreadTest, only_notify_one_is_reported_with_the_records_kind)
{
    auto quiet = QSharedPointer<kvconRef>::create();
    quiet->notify.storeRelease(0);
    auto other = QSharedPointer<kvconRef>::create();
    other->notify.storeRelease(2);
    // Keeps its defaults, which are notify 1 and kind -1. It is posted last on purpose: jobs run
    // in order, so once its report is in, the two unreported jobs have already run.
    auto loud = QSharedPointer<kvconRef>::create();
    thread->postWork([] { return true; }, quiet);
    thread->postWork([] { return true; }, other);
    thread->postWork([] { return false; }, loud);
    ASSERT_TRUE(kvtest::waitUntil([&] { return reports.size() == 1; }, 5000));
    EXPECT_EQ(reports.at(0).kind, -1);
    EXPECT_FALSE(reports.at(0).result);
    EXPECT_EQ(reports.at(0).ref, loud);
}

TEST_F(DevThreadTest, jobs_run_in_posting_order_on_the_worker_thread)
{
    auto ref = QSharedPointer<kvconRef>::create();
    ref->kind = 10;
    QMutex mutex;
    QList<int> order;
    QList<QThread *> threads;
    for (int i = 0; i < 5; ++i) {
        // The number is captured by value, since the loop moves on before the worker gets to the
        // job. The results alternate from true at 0, which ties each report to its own job.
        thread->postWork(
            [&, i] {
                QMutexLocker lock(&mutex);
                order.append(i);
                threads.append(QThread::currentThread());
                return i % 2 == 0;
            },
            ref);
    }
    // Five reports mean five finished jobs, so both lists can be read below without the mutex.
    ASSERT_TRUE(kvtest::waitUntil([&] { return reports.size() == 5; }, 5000));
    EXPECT_EQ(order, (QList<int>{0, 1, 2, 3, 4}));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(reports.at(i).kind, 10);
        EXPECT_EQ(reports.at(i).result, i % 2 == 0);
        EXPECT_NE(threads.at(i), QThread::currentThread());
    }
}

TEST_F(DevThreadTest, empty_job_is_not_run_and_signals_reset)
{
    // The reference asks for a report by default, so the empty list shows that an empty job yields
    // the reset signal instead of an outcome.
    thread->postWork(kvDevCallback(), QSharedPointer<kvconRef>::create());
    ASSERT_TRUE(kvtest::waitUntil([&] { return resets == 1; }, 5000));
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(DevThreadTest, jobs_after_logout_all_are_dropped)
{
    DeviceIteminfo::s_bLogoutAllDev = true;
    bool called = false;
    thread->postWork([&] { called = true; return true; }, QSharedPointer<kvconRef>::create());
    thread->sendWork([&] { called = true; return true; }, QSharedPointer<kvconRef>::create());
    // Waiting for the thread to end makes sure the queue was worked off before `called` is read;
    // checked earlier, it could be false merely because nothing had run yet.
    thread->stopWork();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !thread->isDevThreadRun(); }, 5000));
    EXPECT_FALSE(called);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(DevThreadTest, send_work_returns_after_the_job_ran)
{
    QThread *ranOn = nullptr;
    // No wait follows and a plain pointer is enough, because the call blocks until the worker has
    // run the job.
    thread->sendWork([&] { ranOn = QThread::currentThread(); return true; }, QSharedPointer<kvconRef>());
    EXPECT_NE(ranOn, nullptr);
    EXPECT_NE(ranOn, QThread::currentThread());
}

TEST_F(DevThreadTest, stop_runs_the_queued_jobs_first_and_is_idempotent)
{
    QAtomicInt ran(0);
    // The short sleep keeps jobs queued while the stop is requested, so a count of 3 shows that
    // the stop did not discard them.
    for (int i = 0; i < 3; ++i)
        thread->postWork([&] { QThread::msleep(5); ran.fetchAndAddOrdered(1); return true; }, QSharedPointer<kvconRef>());
    thread->stopWork();
    thread->stopWork();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !thread->isDevThreadRun(); }, 5000));
    EXPECT_EQ(ran.loadAcquire(), 3);
    // Sending to a stopped thread returns instead of waiting forever.
    bool called = false;
    thread->sendWork([&] { called = true; return true; }, QSharedPointer<kvconRef>());
    EXPECT_FALSE(called);
}

} // namespace
