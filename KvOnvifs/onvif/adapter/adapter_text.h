#pragma once
// Text rules of the ONVIF adapter: time-zone texts, the channel status
// report, replay addresses and the parts of a stream address.
#include <cstdint>
#include <string>
#include <vector>

struct KvNetRecordTime;

namespace kv_onvifs {

// Seconds east of UTC, at the instant utc_seconds (seconds since 1970 UTC),
// of a POSIX time-zone text as ONVIF's TimeZone.TZ carries it: the offset is
// the one to add to local time to get UTC, so "CST-8" is eight hours ahead of
// UTC (28800) and "GMT+03" three hours behind (-10800); a zone with daylight
// saving ("EST5EDT,M3.2.0,M11.1.0") gives the offset in force at that instant.
// False for a text that is not a POSIX zone.
bool posix_time_zone_offset(const char *text, long long utc_seconds, int &east);

// The device's offset from its clock's time-zone text (posix_time_zone_offset
// at utc_seconds); a text without a usable zone gives local_offset.
int parse_time_zone(const char *text, int local_offset, long long utc_seconds);

// The computer's current offset from UTC in seconds.
int local_utc_offset();

// "+HH:MM" / "-HH:MM" of an offset in seconds; empty for 0.
std::string offset_text(int seconds);

// {"data":[{"ChnStatus":2 or 0},...]} for channels 1..count; used holds the
// 1-based numbers of the channels that have profiles.
std::string channel_status_json(int count, const std::vector<int> &used);

// The replay address of a replay URI for the given times: the URI up to
// "&starttime" followed by "&starttime=Y-M-DTh:m:sZ&endtime=...Z"; empty when
// the URI carries no well-formed start and end time.
std::string replay_address(const std::string &uri, const KvNetRecordTime &begin, const KvNetRecordTime &end);

// The RTSP Range of a replay between two times (UTC), as ONVIF replay names
// them: "clock=20261201T030405Z-20261201T040000Z".
std::string replay_clock_range(const KvNetRecordTime &begin, const KvNetRecordTime &end);

// The parts of an RTSP address used to connect.
struct rtsp_address {
    std::string host;       // empty when the address names none
    std::string port;       // "554" when it names none
    std::string target;     // path, then "?" and the query when there is one
};
// False when the text does not parse as a URI reference.
bool split_rtsp_address(const std::string &text, rtsp_address &out);

} // namespace kv_onvifs
