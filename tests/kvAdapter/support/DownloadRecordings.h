#pragma once
// Recordings the download simulator serves and the day-search entry that
// reports one of them, shared by the download tests of the wrapper and of
// the backup task queue.
#include "DownloadSim.h"
#include "MediaSim.h"

#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

namespace kvwraptest {

// A UTC time of the fixture's clock as the SDK's record time.
inline KvNetRecordTime record_time(uint64_t us)
{
    const std::time_t s = static_cast<std::time_t>(us / 1000000);
    std::tm tm{};
    gmtime_r(&s, &tm);
    return KvNetRecordTime{uint16_t(tm.tm_year + 1900), uint8_t(tm.tm_mon + 1), uint8_t(tm.tm_mday),
                           uint8_t(tm.tm_hour), uint8_t(tm.tm_min), uint8_t(tm.tm_sec), 0};
}

// The fixture repeated reps times, numbers and times running on.
inline devsim::DownloadRecording recording(int reps)
{
    const auto base = devsim::load_video_fixture(devsim::fixture_path("media_live.h264"), false, 96, 64);
    devsim::DownloadRecording r;
    uint32_t n = 1;
    for (int i = 0; i < reps; ++i)
        for (const auto &f : base) {
            devsim::Frame c = f;
            std::memcpy(c.data() + 8, &n, 4);
            const uint64_t t = devsim::fixture_base_time_us + uint64_t(n - 1) * devsim::fixture_frame_interval_us;
            std::memcpy(c.data() + 16, &t, 8);
            r.frames.push_back(c);
            ++n;
        }
    r.end = record_time(devsim::fixture_base_time_us + 60ull * 1000000ull);
    return r;
}

// The day search's entry (new form, 76 bytes) of a recording: from the
// fixture's start to its end, type 1, record id 4242 on disk 17.
inline std::vector<uint8_t> day_search_entry(const devsim::DownloadRecording &rec)
{
    std::vector<uint8_t> entry(76, 0);
    const uint32_t size = 76, type = 1, id = 4242, disk = 17;
    uint32_t bytes = 0;
    for (const auto &f : rec.frames)
        bytes += uint32_t(f.size());
    const KvNetRecordTime begin = record_time(devsim::fixture_base_time_us);
    std::memcpy(entry.data(), &size, 4);
    std::memcpy(entry.data() + 4, &begin, 8);
    std::memcpy(entry.data() + 12, &rec.end, 8);
    std::memcpy(entry.data() + 20, &type, 4);
    std::memcpy(entry.data() + 24, &bytes, 4);
    std::memcpy(entry.data() + 28, &id, 4);
    std::memcpy(entry.data() + 32, &disk, 4);
    return entry;
}

} // namespace kvwraptest
