// Fuzz entry of the texts the ONVIF adapter reads from a camera's replies:
// the IsRecording value of an event message, an event's time, a dotted IPv4
// address, a device clock's time-zone text, and the days and ranges made from
// a run of events. Each input line is one event: "<time text> <message text>";
// the whole line is also read as a time-zone text.
#include "onvif_adapter_ops_fuzz_entry.h"

#include "kv_fuzz_check.h"
#include "onvif/adapter/adapter_text.h"
#include "onvif/adapter/param_ops.h"
#include "onvif/adapter/record_search.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
// No offset a time-zone text can give: the fallback is known when it comes.
constexpr int kNoOffset = 999999;
constexpr int kMostOffsetSeconds = 14 * 3600 + 59 * 60;
} // namespace

int kvfuzz_onvif_adapter_texts(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<kv_onvifs::record_event> events;
    size_t from = 0;
    while (from <= text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(from, end - from);
        const size_t blank = line.find(' ');
        const std::string when = line.substr(0, blank);
        const std::string message = blank == std::string::npos ? std::string() : line.substr(blank + 1);

        const std::string value = kv_onvifs::is_recording_value(message);
        kvfuzz::require(value.empty() || message.find(value) != std::string::npos, "the value comes from the message");
        const int64_t t = kv_onvifs::event_time(when.c_str());
        events.push_back({t < 0 ? 0 : t, message});

        uint8_t ip[4] = {1, 2, 3, 4};
        if (kv_onvifs::param_ops::parse_ipv4(when.c_str(), ip)) {
            char again[16];
            snprintf(again, sizeof(again), "%u.%u.%u.%u", ip[0], ip[1], ip[2], ip[3]);
            uint8_t twice[4] = {};
            kvfuzz::require(kv_onvifs::param_ops::parse_ipv4(again, twice) && memcmp(ip, twice, 4) == 0,
                            "an address read is written back the same");
        } else {
            const uint8_t untouched[4] = {1, 2, 3, 4};
            kvfuzz::require(memcmp(ip, untouched, 4) == 0, "a refused address leaves the bytes");
        }
        const int zone = kv_onvifs::parse_time_zone(line.c_str(), kNoOffset);
        kvfuzz::require(zone == kNoOffset || (zone >= -kMostOffsetSeconds && zone <= kMostOffsetSeconds && zone % 60 == 0),
                        "a time zone is a whole offset of at most 14:59, or none");
        from = end + 1;
    }
    const std::atomic<bool> running{true};
    const auto days = kv_onvifs::month_days(events, running);
    const auto ranges = kv_onvifs::day_ranges(events, running);
    kvfuzz::require(days.size() <= events.size(), "at most one day per event");
    kvfuzz::require(ranges.size() * 2 <= events.size(), "a range takes two events");
    for (const auto &d : days)
        kvfuzz::require(d.size == 12 && d.month >= 1 && d.month <= 12, "a day record is whole");
    return 0;
}
