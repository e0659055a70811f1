// A recording that runs past midnight (UTC) tells its owner once, a few frames
// late at most, so the owner can start the next day's file; the file itself
// stays whole across the change of day.
#include "RecordTestUtil.h"

#include <gtest/gtest.h>

using namespace rectest;

namespace {
// 2023-11-15 00:00:00 UTC.
constexpr uint64_t kMidnightUs = 1700006400ull * 1000000ull;

struct DayCase {
    const char *name;
    const char *extension;
    uint64_t stepUs; // 1 s: the hour goes 23 -> 0; 1 h: only the day of the year tells
};

class RecordDay : public ::testing::TestWithParam<DayCase> {};

std::vector<Frame> framesAcrossMidnight(uint64_t stepUs)
{
    // Every MJPEG frame is a key frame, so every format examines every frame.
    std::vector<Frame> frames = videoFrames(fixture("mjpeg"), 4, kMidnightUs - 7 * stepUs, stepUs);
    frames.resize(18);
    return frames;
}
} // namespace

TEST_P(RecordDay, a_stream_past_midnight_reports_the_new_day_once_and_stays_readable)
{
    const DayCase c = GetParam();
    const std::vector<Frame> frames = framesAcrossMidnight(c.stepUs);
    const std::string out = tempPath(std::string("day_") + c.name + "." + c.extension);
    std::remove(out.c_str());
    std::unique_ptr<CBaseRecordFile> rf = CBaseRecordFile::CreateForPath(out.c_str());
    ASSERT_TRUE(rf);
    ASSERT_EQ(rf->Open(out.c_str(), false), 0);
    std::vector<size_t> newDay;
    for (size_t i = 0; i < frames.size(); ++i) {
        std::vector<uint8_t> copy = frames[i].bytes;
        int size = int(copy.size());
        const int rc = rf->WriteFrame(copy.data(), size);
        ASSERT_GE(rc, 0) << i;
        if (rc == 2)
            newDay.push_back(i);
    }
    ASSERT_EQ(rf->Close(), 0);
    // Frame 7 is the first of the new day; the time is looked at on every fifth
    // frame (4, 9, 14), so the news comes with frame 9 and never again.
    EXPECT_EQ(newDay, std::vector<size_t>{9});

    std::unique_ptr<CBaseRecordFile> reader = CBaseRecordFile::CreateForPath(out.c_str());
    ASSERT_EQ(reader->Open(out.c_str(), true), 0);
    uint64_t start = 0, end = 0;
    ASSERT_EQ(reader->GetTimeRange(start, end), 0);
    EXPECT_EQ(start, frames.front().head().time_stamp);
    EXPECT_EQ(end, frames.back().head().time_stamp);
    EXPECT_EQ(readHeads(*reader).size(), frames.size());
}

TEST(RecordDay, a_stream_within_one_day_never_reports_a_new_day)
{
    // 18 frames a second apart ending just before midnight.
    std::vector<Frame> frames = videoFrames(fixture("mjpeg"), 4, kMidnightUs - 20 * 1000000ull, 1000000);
    frames.resize(18);
    for (const char *ext : {"mp4", "avi", "rec"}) {
        const std::string out = tempPath(std::string("one_day.") + ext);
        std::remove(out.c_str());
        std::unique_ptr<CBaseRecordFile> rf = CBaseRecordFile::CreateForPath(out.c_str());
        ASSERT_EQ(rf->Open(out.c_str(), false), 0);
        for (const Frame &f : frames) {
            std::vector<uint8_t> copy = f.bytes;
            int size = int(copy.size());
            EXPECT_EQ(rf->WriteFrame(copy.data(), size), 0) << ext;
        }
        EXPECT_EQ(rf->Close(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RecordDay,
                         ::testing::Values(DayCase{"mp4_hour", "mp4", 1000000}, DayCase{"avi_hour", "avi", 1000000},
                                           DayCase{"private_hour", "rec", 1000000},
                                           DayCase{"mp4_day", "mp4", 3600000000ull},
                                           DayCase{"avi_day", "avi", 3600000000ull},
                                           DayCase{"private_day", "rec", 3600000000ull}),
                         [](const auto &info) { return std::string(info.param.name); });
