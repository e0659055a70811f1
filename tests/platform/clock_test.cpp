#include "KvClock.h"

#include <gtest/gtest.h>

TEST(Clock, manual_clock_moves_only_when_told)
{
    kv::ManualClock manual(1000);
    kv::setClock(&manual);
    EXPECT_EQ(kv::clock().monotonicMs(), 0);
    EXPECT_EQ(kv::clock().wallMs(), 1000);
    manual.advanceMs(250);
    EXPECT_EQ(kv::clock().monotonicMs(), 250);
    EXPECT_EQ(kv::clock().wallMs(), 1250);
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
    EXPECT_EQ(kv::scaledMs(50), 1);
    EXPECT_EQ(kv::scaledMs(0), 0);
    kv::setTimeScale(0); // invalid divisors fall back to real time
    EXPECT_EQ(kv::scaledMs(3000), 3000);
    kv::setTimeScale(saved);
}
