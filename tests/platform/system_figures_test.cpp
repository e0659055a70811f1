/*
 * Checks how processor and memory figures are parsed from the kernel's text and turned into
 * percentages. Fixed samples give exact numbers, malformed text must give no value rather than
 * zeros, and the last case reads the running system, where only presence and a positive total can
 * be expected.
 */
#include "KvSystemFigures.h"
#include "KvTestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray fixture(const char *name)
{
    // A fixture that does not open fails the case here, and the empty text returned makes the
    // parsers' has_value assertions stop it.
    QFile f(kvtest::sourceDir() + "/platform/fixtures/" + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

} // namespace

TEST(SystemFigures, reads_aggregate_cpu_line_and_counts_iowait_as_idle)
{
    const auto t = kv::parseProcStat(fixture("proc_stat_sample"));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->totalTicks, 4705u + 356 + 584 + 3699176 + 23060 + 0 + 277);
    // Idle (3699176) and iowait (23060) are left out, which leaves 5922 busy ticks.
    EXPECT_EQ(t->busyTicks, 4705u + 356 + 584 + 277);
    EXPECT_EQ(t->userTicks, 4705u + 356) << "user and nice; system and interrupts are the rest";
}

TEST(SystemFigures, rejects_stat_without_cpu_line_or_with_garbage)
{
    // A single core's line does not stand in for the aggregate one.
    EXPECT_FALSE(kv::parseProcStat("cpu0 1 2 3 4\n").has_value());
    EXPECT_FALSE(kv::parseProcStat("cpu  1 2 x 4 5\n").has_value());
    EXPECT_FALSE(kv::parseProcStat("cpu  1 2\n").has_value());
    EXPECT_FALSE(kv::parseProcStat(QByteArray()).has_value());
}

TEST(SystemFigures, usage_between_samples)
{
    // Usage is the growth in busy ticks over the growth in total ticks: from 0/0 to 50/100 gives
    // 50. No growth in the total would divide by zero, and a falling busy count would go negative;
    // both give 0.
    struct Row { quint64 b0, t0, b1, t1; int pct; };
    const Row rows[] = {
        {0, 0, 50, 100, 50},
        {10, 100, 10, 200, 0},
        {0, 0, 100, 100, 100},
        {5, 100, 5, 100, 0},    // no time passed
        {50, 100, 40, 200, 0},  // counters went backwards (wrapped)
    };
    for (const Row &r : rows)
        EXPECT_EQ(kv::cpuUsagePercent({r.b0, r.t0}, {r.b1, r.t1}), r.pct);
}

TEST(SystemFigures, memory_prefers_memavailable)
{
    const auto m = kv::parseMeminfo(fixture("meminfo_sample"));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->totalKiB, 16384000u);
    EXPECT_EQ(m->availableKiB, 4096000u);
    // 16384000 - 4096000 leaves 12288000 in use, 75 percent of the total.
    EXPECT_EQ(kv::memoryUsagePercent(*m), 75);
}

TEST(SystemFigures, memory_falls_back_to_free_buffers_cached)
{
    const auto m = kv::parseMeminfo(fixture("meminfo_old_kernel"));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->availableKiB, 3000000u);
    EXPECT_EQ(kv::memoryUsagePercent(*m), 63);
}

TEST(SystemFigures, memory_without_total_is_an_error)
{
    EXPECT_FALSE(kv::parseMeminfo("MemFree: 10 kB\n").has_value());
    // A total of 0 is refused as well, since the percentage divides by it.
    EXPECT_FALSE(kv::parseMeminfo("MemTotal: 0 kB\nMemFree: 0 kB\n").has_value());
}

TEST(SystemFigures, reads_this_machine)
{
    const auto t = kv::readCpuTimes();
    ASSERT_TRUE(t.has_value());
    EXPECT_GT(t->totalTicks, 0u);
    const auto m = kv::readMemoryFigures();
    ASSERT_TRUE(m.has_value());
    EXPECT_GT(m->totalKiB, 0u);
    EXPECT_FALSE(kv::readCpuTimes("/nonexistent/stat").has_value());
}
