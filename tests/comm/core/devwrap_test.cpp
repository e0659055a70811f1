// Parameter worker: tasks run one at a time in posting order; receivers and
// devices that go away get nothing.
#include "FakeSdk.h"
#include "KvTestSupport.h"
#include "TestReceiver.h"
#include "kvDevWrap.h"
#include "kv_sdk_wrapper.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// A call of the fake SDK that holds the worker inside it until released.
struct HeldCall {
    QSemaphore entered;
    QSemaphore release;
    std::atomic<bool> ended{false};
    void script(const char *name, std::intptr_t result = 0)
    {
        FakeSdk::instance().script(name, [this, result](FakeCall &) {
            entered.release();
            release.acquire();
            ended = true;
            return result;
        });
    }
};

class DevWrapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeSdk::instance().reset();
        wrap = kvDevWrap::getDevWrap();
        ASSERT_NE(wrap, nullptr);
    }
    void TearDown() override
    {
        // Wait for the worker to finish whatever a test left.
        kvtest::waitUntil([&] { return !wrap->existDevId(&device); }, 5000);
        // A dropped task may still sit in the worker's queue, and the next test's
        // device may get the same address: the worker runs its queue in order,
        // so once a last temporary query has reached the device, nothing is left.
        int barrier = 0;
        const int before = FakeSdk::instance().count("kv_query_simple_command");
        wrap->postQueryTempMsg(&barrier, 0, 0, nullptr, 0, 0, nullptr, nullptr, 0);
        EXPECT_TRUE(kvtest::waitUntil(
            [&] { return FakeSdk::instance().count("kv_query_simple_command") > before; }, 5000));
        wrap->RemoveWebRemoteMap(&receiver);
    }
    kvDevWrap *wrap = nullptr;
    TestReceiver receiver;
    int device = 0;
};

TEST_F(DevWrapTest, queries_run_in_order_each_with_its_own_number)
{
    FakeSdk::instance().script("kv_query_param", [](FakeCall &call) {
        std::strcpy(static_cast<char *>(call.pointers.at(1)), call.texts.at(0).c_str());
        return std::intptr_t(0);
    });
    for (int number : {501, 502, 503})
        wrap->postQueryMsgToDev(0, &device, number, QStringLiteral("{\"q\":%1}").arg(number), &receiver);
    ASSERT_TRUE(kvtest::waitUntil([&] { return receiver.events.size() == 3; }, 5000));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(receiver.events.at(i).type, int(kvevent::ParamQueryResult));
        EXPECT_EQ(receiver.events.at(i).value1, 501 + i);
        EXPECT_EQ(receiver.events.at(i).value2, 0);
        EXPECT_EQ(receiver.events.at(i).data, QStringLiteral("{\"q\":%1}").arg(501 + i).toUtf8());
        EXPECT_EQ(receiver.events.at(i).user, nullptr);
    }
}

TEST_F(DevWrapTest, task_of_a_removed_device_is_dropped_unrun)
{
    QSemaphore entered;
    QSemaphore release;
    FakeSdk::instance().script("kv_query_param", [&](FakeCall &call) {
        if (call.texts.at(0) == "block") {
            entered.release();
            release.acquire();
        }
        return std::intptr_t(0);
    });
    int other = 0;
    wrap->postQueryMsgToDev(0, &other, 1, QStringLiteral("block"), &receiver);
    ASSERT_TRUE(entered.tryAcquire(1, 5000));
    wrap->postQueryMsgToDev(0, &device, 2, QStringLiteral("dropped"), &receiver);
    wrap->RemoveDevIdMap(&device);
    release.release();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !wrap->existDevId(&other); }, 5000));
    QCoreApplication::processEvents();
    ASSERT_EQ(receiver.events.size(), 1);
    EXPECT_EQ(receiver.events.at(0).value1, 1);
    EXPECT_EQ(FakeSdk::instance().count("kv_query_param"), 1);
}

TEST_F(DevWrapTest, wait_after_removal_returns_once_the_running_task_ended)
{
    // The device is freed right after this wait: a task still using it must
    // have ended by then.
    HeldCall held;
    held.script("kv_query_param");
    wrap->postQueryMsgToDev(0, &device, 1, QStringLiteral("running"), &receiver);
    ASSERT_TRUE(held.entered.tryAcquire(1, 5000));
    std::atomic<bool> endedAtRemoval{false};
    std::thread remover([&] {
        wrap->RemoveDevIdMap(&device);
        wrap->WaitDevTaskEnd(&device);
        endedAtRemoval = held.ended.load();
    });
    held.release.release();
    remover.join();
    EXPECT_TRUE(endedAtRemoval.load());
    EXPECT_FALSE(wrap->existDevId(&device));
    EXPECT_EQ(FakeSdk::instance().count("kv_query_param"), 1);
}

// A caller's own job (a PTZ command of a live window) is a task like the
// others: in turn behind the tasks before it, dropped unrun once its device
// was removed, and waited for while it runs before the device is freed.
TEST_F(DevWrapTest, a_callers_job_runs_in_turn_and_is_dropped_or_waited_for_with_its_device)
{
    HeldCall held;
    held.script("kv_query_param");
    int other = 0;
    wrap->postQueryMsgToDev(0, &other, 1, QStringLiteral("first"), &receiver);
    ASSERT_TRUE(held.entered.tryAcquire(1, kvtest::deadlineMs(5000)));
    std::atomic<int> ran{0};
    std::atomic<bool> ranBeforeFirstEnded{false};
    wrap->postDevJob(
        &device, nullptr,
        [&](QByteArray &) {
            ran = 1;
            return 0;
        },
        [](int, const QByteArray &) {});
    wrap->RemoveDevIdMap(&device);
    int kept = 0;
    wrap->postDevJob(
        &kept, nullptr,
        [&](QByteArray &) {
            ranBeforeFirstEnded = !held.ended.load();
            ran = ran + 10;
            return 0;
        },
        [](int, const QByteArray &) {});
    held.release.release();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !wrap->existDevId(&kept); }, 5000));
    EXPECT_EQ(ran.load(), 10) << "the removed device's job never ran; the other's did";
    EXPECT_FALSE(ranBeforeFirstEnded.load()) << "a job waits for the task before it";

    // A job running while its device goes: the removal's wait returns only
    // after it ended.
    QSemaphore entered;
    QSemaphore release;
    std::atomic<bool> ended{false};
    wrap->postDevJob(
        &device, nullptr,
        [&](QByteArray &) {
            entered.release();
            release.acquire();
            ended = true;
            return 0;
        },
        [](int, const QByteArray &) {});
    ASSERT_TRUE(entered.tryAcquire(1, kvtest::deadlineMs(5000)));
    std::atomic<bool> endedAtRemoval{false};
    std::thread remover([&] {
        wrap->RemoveDevIdMap(&device);
        wrap->WaitDevTaskEnd(&device);
        endedAtRemoval = ended.load();
    });
    release.release();
    remover.join();
    EXPECT_TRUE(endedAtRemoval.load());
    EXPECT_FALSE(wrap->existDevId(&device));
}

TEST_F(DevWrapTest, removed_receiver_gets_nothing_but_the_device_is_asked)
{
    HeldCall held;
    held.script("kv_set_param", -2);
    wrap->postSetMsgToDev(0, &device, 7, QStringLiteral("{}"), QStringLiteral("{\"v\":1}"), &receiver);
    ASSERT_TRUE(held.entered.tryAcquire(1, 5000));
    EXPECT_TRUE(wrap->isExecutingTask(&device));
    wrap->RemoveWebRemoteMap(&receiver);
    held.release.release();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !wrap->existDevId(&device); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(wrap->isExecutingTask(&device));
    EXPECT_TRUE(receiver.events.isEmpty());
    EXPECT_EQ(FakeSdk::instance().count("kv_set_param"), 1);
    EXPECT_EQ(FakeSdk::instance().callsOf("kv_set_param").at(0).texts.at(1), "{\"v\":1}");
}

// A job of the caller's own runs after the tasks posted before it and is
// answered on the application's thread with its result and reply.
TEST_F(DevWrapTest, a_callers_job_runs_in_order_and_is_answered_on_the_applications_thread)
{
    HeldCall held;
    held.script("kv_query_param");
    wrap->postQueryMsgToDev(0, &device, 1, QStringLiteral("first"), &receiver);
    ASSERT_TRUE(held.entered.tryAcquire(1, 5000));
    std::atomic<bool> ranAfterFirst{false};
    int result = 0;
    QByteArray reply;
    QThread *answeredOn = nullptr;
    wrap->postDevJob(
        &device, &receiver,
        [&](QByteArray &out) {
            ranAfterFirst = held.ended.load();
            out = "reply";
            return 7;
        },
        [&](int r, const QByteArray &text) {
            result = r;
            reply = text;
            answeredOn = QThread::currentThread();
        });
    held.release.release();
    ASSERT_TRUE(kvtest::waitUntil([&] { return answeredOn != nullptr; }, 5000));
    EXPECT_TRUE(ranAfterFirst.load());
    EXPECT_EQ(result, 7);
    EXPECT_EQ(reply, QByteArray("reply"));
    EXPECT_EQ(answeredOn, QCoreApplication::instance()->thread());
    EXPECT_TRUE(kvtest::waitUntil([&] { return !wrap->existDevId(&device); }, 5000));
}

// A job of a device removed before it began does not run and is answered
// as such; one whose receiver went is not answered at all.
TEST_F(DevWrapTest, a_callers_job_of_a_removed_device_is_not_run_and_one_of_a_gone_receiver_is_not_answered)
{
    HeldCall held;
    held.script("kv_query_param");
    int other = 0;
    wrap->postQueryMsgToDev(0, &other, 1, QStringLiteral("block"), &receiver);
    ASSERT_TRUE(held.entered.tryAcquire(1, 5000));
    std::atomic<int> runs{0};
    int result = 0;
    bool answered = false;
    wrap->postDevJob(
        &device, &receiver, [&](QByteArray &) { return ++runs; },
        [&](int r, const QByteArray &) {
            result = r;
            answered = true;
        });
    wrap->RemoveDevIdMap(&device);
    auto *goes = new QObject;
    bool goneAnswered = false;
    wrap->postDevJob(&other, goes, [&](QByteArray &) { return ++runs; }, [&](int, const QByteArray &) { goneAnswered = true; });
    delete goes;
    held.release.release();
    ASSERT_TRUE(kvtest::waitUntil([&] { return answered && !wrap->existDevId(&other); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(result, kvDevWrap::kJobNotRun);
    EXPECT_EQ(runs.load(), 1) << "the job of the device still there runs";
    EXPECT_FALSE(goneAnswered);
}

// A task the caller runs on its own thread holds the device: the wait before
// the device is freed returns once it ended. One given up before it began
// leaves nothing listed.
TEST_F(DevWrapTest, a_task_on_the_callers_thread_holds_the_device_until_it_ended)
{
    wrap->addDevTask(&device);
    wrap->addDevTask(&device);
    wrap->dropDevTask(&device);
    ASSERT_TRUE(wrap->ExecutingTask(&device));
    EXPECT_FALSE(wrap->ExecutingTask(&device)) << "the task given up is gone";
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        wrap->RemoveDevIdMap(&device);
        wrap->WaitDevTaskEnd(&device);
        removed = true;
    });
    EXPECT_FALSE(kvtest::waitUntil([&] { return removed.load(); }, 300)) << "freed while the task ran";
    wrap->ExecuComplete(&device);
    remover.join();
    EXPECT_FALSE(wrap->existDevId(&device));
}

TEST_F(DevWrapTest, simple_command_zero_sends_890_and_reports_the_parameter)
{
    quint32 command = 0;
    FakeSdk::instance().script("kv_send_simple_command", [&](FakeCall &call) {
        command = static_cast<simple_command_param *>(call.pointers.at(1))->command;
        return std::intptr_t(0);
    });
    wrap->postSimpleMsgToDev(0, &device, 0, 610, &receiver);
    ASSERT_TRUE(kvtest::waitUntil([&] { return receiver.events.size() == 1; }, 5000));
    EXPECT_EQ(command, 890u);
    EXPECT_EQ(receiver.events.at(0).type, int(kvevent::SimpleCommandResult));
    EXPECT_EQ(receiver.events.at(0).value1, 610);
}

TEST_F(DevWrapTest, set_simple_text_stops_at_the_data_length)
{
    // The device fills the buffer without a terminator: the text is bounded by the length.
    static char data[8];
    std::memset(data, 'A', sizeof data);
    FakeSdk::instance().script("kv_send_simple_command", [](FakeCall &call) {
        auto *p = static_cast<simple_command_param *>(call.pointers.at(1));
        std::memset(p->data, 'R', p->data_length);
        return std::intptr_t(0);
    });
    wrap->postSetSimpleMsgToDev(0, &device, 320, 5, data, 8, &receiver);
    ASSERT_TRUE(kvtest::waitUntil([&] { return receiver.events.size() == 1; }, 5000));
    EXPECT_EQ(receiver.events.at(0).data, QByteArray(8, 'R'));
}

TEST_F(DevWrapTest, a_posted_record_is_sent_as_it_was_when_its_caller_has_let_go)
{
    // The worker is held by an earlier task while the caller changes and
    // drops its record: the task sends the bytes as they were posted.
    HeldCall held;
    held.script("kv_query_param");
    QByteArray seen;
    FakeSdk::instance().script("kv_send_simple_command", [&](FakeCall &call) {
        auto *p = static_cast<simple_command_param *>(call.pointers.at(1));
        seen = QByteArray(static_cast<const char *>(p->data), int(p->data_length));
        return std::intptr_t(0);
    });
    int other = 0;
    wrap->postQueryMsgToDev(0, &other, 1, QStringLiteral("block"), &receiver);
    ASSERT_TRUE(held.entered.tryAcquire(1, 5000));
    {
        QByteArray record("ABCDEFGH");
        wrap->postSetSimpleMsgToDev(0, &device, 320, 5, record, &receiver);
        record.fill('X');
    }
    held.release.release();
    ASSERT_TRUE(kvtest::waitUntil([&] { return receiver.events.size() == 2; }, 5000));
    EXPECT_EQ(seen, QByteArray("ABCDEFGH"));
}

TEST_F(DevWrapTest, temporary_query_runs_without_task_entry_on_vendor_zero)
{
    static char data[16] = "reply";
    wrap->postQueryTempMsg(&device, 12, 3, data, 16, 99, &receiver, nullptr, 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return receiver.events.size() == 1; }, 5000));
    EXPECT_EQ(FakeSdk::instance().count("kv_query_simple_command"), 1);
    EXPECT_EQ(receiver.events.at(0).value1, 99);
    EXPECT_EQ(receiver.events.at(0).data, QByteArray("reply"));
    // The entry it had while it waited and ran goes once it has run.
    EXPECT_TRUE(kvtest::waitUntil([&] { return !wrap->existDevId(&device); }, 5000));
}

// A device whose session ends (its window open at the client's close, the
// serial commands page's query still queued) is freed right after its
// removal: a temporary query queued for it is not run on it any more, and
// one that runs is waited for.
TEST_F(DevWrapTest, temporary_query_of_a_removed_device_is_dropped_unrun)
{
    HeldCall held;
    held.script("kv_query_param");
    int other = 0;
    wrap->postQueryMsgToDev(0, &other, 1, QStringLiteral("block"), &receiver);
    ASSERT_TRUE(held.entered.tryAcquire(1, 5000));
    static char data[16] = "reply";
    const int before = FakeSdk::instance().count("kv_query_simple_command");
    wrap->postQueryTempMsg(&device, 12, 3, data, 16, 99, &receiver, nullptr, 0);
    wrap->RemoveDevIdMap(&device);
    held.release.release();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !wrap->existDevId(&other); }, 5000));
    QCoreApplication::processEvents();
    ASSERT_EQ(receiver.events.size(), 1);
    EXPECT_EQ(receiver.events.at(0).value1, 1);
    EXPECT_EQ(FakeSdk::instance().count("kv_query_simple_command"), before);
}

TEST_F(DevWrapTest, wait_after_removal_returns_once_a_running_temporary_query_ended)
{
    HeldCall held;
    held.script("kv_query_simple_command");
    wrap->postQueryTempMsg(&device, 12, 3, nullptr, 0, 99, &receiver, nullptr, 0);
    ASSERT_TRUE(held.entered.tryAcquire(1, 5000));
    std::atomic<bool> endedAtRemoval{false};
    std::thread remover([&] {
        wrap->RemoveDevIdMap(&device);
        wrap->WaitDevTaskEnd(&device);
        endedAtRemoval = held.ended.load();
    });
    held.release.release();
    remover.join();
    EXPECT_TRUE(endedAtRemoval.load());
    // The next test's barrier query is not held.
    FakeSdk::instance().reset();
}

} // namespace
