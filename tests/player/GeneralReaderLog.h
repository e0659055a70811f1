#pragma once
// The lines a general (libavformat) reader prints to standard output.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace rectest {

// A general reader used before it was opened: read_frame, SeekByTime(2),
// GetTimeRange and stop each fail and print their line (want, in that order),
// and the range given to GetTimeRange (7 to 9) is left as it was.
template <class Demuxer>
void expectLinesBeforeOpen(const std::string &want)
{
    Demuxer d;
    uint64_t start = 7;
    uint64_t end = 9;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(d.read_frame().empty());
    EXPECT_FALSE(d.SeekByTime(2));
    EXPECT_FALSE(d.GetTimeRange(start, end));
    d.stop();
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), want);
    EXPECT_EQ(start, 7u);
    EXPECT_EQ(end, 9u);
}

} // namespace rectest
