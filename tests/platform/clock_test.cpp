/*
 * Checks the replaceable clock and the two divisors that shorten waits, one for the client and one
 * for the network. Clock and scales belong to the whole process, so a case that changes them puts
 * them back at its end. What a process reads from its environment at start needs a fresh process:
 * the parameterized case runs this same binary again with chosen variables, and the disabled case
 * does the comparing inside that child.
 */
#include "KvClock.h"
#include "KvTestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

TEST(Clock, manual_clock_moves_only_when_told)
{
    kv::ManualClock manual(1000);
    kv::setClock(&manual);
    // The start value sets wall time only, monotonic time begins at 0; advancing moves both, so
    // 1000 + 250 gives 1250.
    EXPECT_EQ(kv::clock().monotonicMs(), 0);
    EXPECT_EQ(kv::clock().wallMs(), 1000);
    manual.advanceMs(250);
    EXPECT_EQ(kv::clock().monotonicMs(), 250);
    EXPECT_EQ(kv::clock().wallMs(), 1250);
    // Null brings the real clock back, which must happen before the local manual clock goes out of
    // scope.
    kv::setClock(nullptr);
    EXPECT_GT(kv::clock().wallMs(), 1000000000000LL);
}

TEST(Clock, time_scale_divides_waits_but_never_to_zero)
{
    const int saved = kv::timeScale();
    kv::setTimeScale(1);
    EXPECT_EQ(kv::scaledMs(3000), 3000);
    kv::setTimeScale(100);
    EXPECT_EQ(kv::scaledMs(3000), 30);
    // 50 / 100 is 0 in whole numbers and is raised to 1, so a short wait stays a wait; only a wait
    // of 0 stays 0.
    EXPECT_EQ(kv::scaledMs(50), 1);
    EXPECT_EQ(kv::scaledMs(0), 0);
    kv::setTimeScale(0); // invalid divisors fall back to real time
    EXPECT_EQ(kv::scaledMs(3000), 3000);
    kv::setTimeScale(saved);
}

// The scales a process reads from its environment at start: a child runs
// the case below with each row's variables.
struct ScaleRow {
    const char *name;
    const char *own;      // KV_TIME_SCALE, null: unset
    const char *network;  // KV_NET_TIME_SCALE, null: unset
    int ownMs;            // scaledMs(20000)
    int networkMs;        // netScaledMs(20000)
};

class ClockScales : public ::testing::TestWithParam<ScaleRow> {};

// Disabled because an ordinary run has no KV_CLOCK_EXPECT; the parent case sets it to the client's
// and the network's result, in that order.
TEST(ClockScalesChild, DISABLED_reads_its_environment)
{
    const QStringList expected = qEnvironmentVariable("KV_CLOCK_EXPECT").split(QLatin1Char(','));
    // Splitting an unset variable gives one empty item, so this must stop the case before
    // expected[1] is read.
    ASSERT_EQ(expected.size(), 2);
    EXPECT_EQ(kv::scaledMs(20000), expected[0].toInt());
    EXPECT_EQ(kv::netScaledMs(20000), expected[1].toInt());
}

TEST_P(ClockScales, the_network_scale_follows_its_own_variable_else_the_client_scale)
{
    const ScaleRow &row = GetParam();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Inherited values go first, so that a null in the row really means unset.
    env.remove(QStringLiteral("KV_TIME_SCALE"));
    env.remove(QStringLiteral("KV_NET_TIME_SCALE"));
    if (row.own)
        env.insert(QStringLiteral("KV_TIME_SCALE"), QString::fromLatin1(row.own));
    if (row.network)
        env.insert(QStringLiteral("KV_NET_TIME_SCALE"), QString::fromLatin1(row.network));
    env.insert(QStringLiteral("KV_CLOCK_EXPECT"), QStringLiteral("%1,%2").arg(row.ownMs).arg(row.networkMs));
    QProcess child;
    child.setProcessEnvironment(env);
    // Failed expectations of the child then show up in the message below, whichever channel they
    // were written to.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                kvtest::argumentsForOneCase(QStringLiteral("ClockScalesChild.DISABLED_reads_its_environment")));
    ASSERT_TRUE(kvtest::waitUntil([&] { return child.state() == QProcess::NotRunning; }, 60000));
    const QByteArray out = child.readAll();
    // The count matters: a filter that matched no case would report 0 tests passed.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
}

// A client under test runs its own waits a hundred times faster and keeps
// the real time a device has to answer.
INSTANTIATE_TEST_SUITE_P(Rows, ClockScales,
                         ::testing::Values(ScaleRow{"client_under_test", "100", "1", 200, 20000},
                                           ScaleRow{"one_scale_for_both", "100", nullptr, 200, 200},
                                           ScaleRow{"network_scale_alone", nullptr, "10", 20000, 2000},
                                           ScaleRow{"real_time", nullptr, nullptr, 20000, 20000},
                                           ScaleRow{"invalid_values_are_real_time", "0", "x", 20000, 20000}),
                         [](const ::testing::TestParamInfo<ScaleRow> &i) { return std::string(i.param.name); });

TEST(Clock, setting_the_scale_sets_the_network_scale_too)
{
    const int saved = kv::timeScale();
    kv::setTimeScale(50);
    // 20000 / 50 is 400, and 10 / 50 is raised from 0 to 1 as for the client's waits.
    EXPECT_EQ(kv::netScaledMs(20000), 400);
    EXPECT_EQ(kv::netScaledMs(10), 1);
    EXPECT_EQ(kv::netScaledMs(0), 0);
    kv::setTimeScale(saved);
}
