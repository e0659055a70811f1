#pragma once
// Text rules of the ONVIF adapter: time-zone texts, the channel status
// report, replay addresses and the parts of a stream address.
#include <cstdint>
#include <string>
#include <vector>

struct KvNetRecordTime;

namespace kv_onvifs {

// Seconds east of UTC of a device clock's time-zone text, the sign taken as
// written ("GMT+08:00" and "CST+8" give 28800, "CST-8" gives -28800,
// "UTC-03:30" gives -12600); a text that begins with a quoted name holding an
// offset gives that ("<+0530>-5:30" gives 19800). A text without a usable
// offset (none, no sign, an empty hour or minute, hours above 14, minutes
// above 59, other characters in the hours) gives local_offset.
int parse_time_zone(const char *text, int local_offset);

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
