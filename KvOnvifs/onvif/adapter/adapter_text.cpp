#include "adapter_text.h"

#include "KvNetSessions.h"

#include <boost/url/parse.hpp>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace kv_onvifs {

namespace {

constexpr int kMaxOffsetHours = 14; // UTC+14 is the farthest zone from UTC
constexpr int kMaxOffsetMinutes = 59;
constexpr std::size_t kNameHoursSize = 3;        // "+hh"
constexpr std::size_t kNameHoursMinutesSize = 5; // "+hhmm"

// The decimal digits of s from at on (none: false); at moves past them.
// Values beyond a day are refused, so that no sum of them can overflow.
bool read_number(const std::string &s, std::size_t &at, int &out)
{
    if (at >= s.size() || s[at] < '0' || s[at] > '9')
        return false;
    long v = 0;
    for (; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at) {
        v = v * 10 + (s[at] - '0');
        if (v > 100000)
            return false;
    }
    out = static_cast<int>(v);
    return true;
}

bool whole_offset(int hours, int minutes) { return hours <= kMaxOffsetHours && minutes <= kMaxOffsetMinutes; }

// Where an offset's hours may end without minutes: the end of the text, the
// name of the summer zone (a letter, or '<' for a quoted one), the end of a
// quoted name ('>'), the start of its rule (',') or a blank. A colon further
// on belongs to that rule.
bool ends_offset(const std::string &s, std::size_t at)
{
    if (at >= s.size())
        return true;
    const unsigned char c = static_cast<unsigned char>(s[at]);
    return std::isalpha(c) || std::isspace(c) || c == '<' || c == '>' || c == ',';
}

// The offset east of UTC that a quoted POSIX zone name such as "+0530" or
// "-03" holds: a sign, two digits of hours, optionally two of minutes.
bool quoted_name_offset(const std::string &name, int &offset)
{
    if (name.size() != kNameHoursSize && name.size() != kNameHoursMinutesSize)
        return false;
    std::size_t at = 1;
    int digits = 0;
    if (!read_number(name, at, digits) || at != name.size())
        return false;
    const bool with_minutes = name.size() == kNameHoursMinutesSize;
    const int hours = with_minutes ? digits / 100 : digits;
    const int minutes = with_minutes ? digits % 100 : 0;
    if (!whole_offset(hours, minutes))
        return false;
    offset = hours * 3600 + minutes * 60;
    if (name[0] == '-')
        offset = -offset;
    return true;
}

} // namespace

int local_utc_offset()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    std::tm utc{};
    if (!localtime_r(&now, &local) || !gmtime_r(&now, &utc))
        return 0;
    // Both broken-down times read back as local times: their difference is the offset.
    local.tm_isdst = 0;
    utc.tm_isdst = 0;
    return static_cast<int>(std::difftime(std::mktime(&local), std::mktime(&utc)));
}

int parse_time_zone(const char *text, int local_offset)
{
    if (!text || !*text)
        return local_offset;
    const std::string tz(text);
    // Fault change: "<+0530>-5:30" read from its first '+' gave 530 hours
    // ("0530>-5"), 22 days off; a quoted name holding a signed offset is the
    // offset. Any other text is read from its first sign as before.
    if (tz[0] == '<' && (tz[1] == '+' || tz[1] == '-')) {
        const std::size_t close = tz.find('>');
        if (close != std::string::npos) {
            int offset = 0;
            return quoted_name_offset(tz.substr(1, close - 1), offset) ? offset : local_offset;
        }
    }
    std::size_t sign = tz.find('+');
    if (sign == std::string::npos)
        sign = tz.find('-');
    if (sign == std::string::npos)
        return local_offset;
    std::size_t at = sign + 1;
    int hours = 0;
    int minutes = 0;
    if (!read_number(tz, at, hours))
        return local_offset;
    if (at < tz.size() && tz[at] == ':') {
        ++at;
        if (!read_number(tz, at, minutes))
            return local_offset;
    } else if (!ends_offset(tz, at)) {
        return local_offset;
    }
    // Fault change: a number that is no whole offset ("+0800", "+8.5",
    // "+08:75") is no offset at all, rather than hundreds of hours.
    if (!whole_offset(hours, minutes))
        return local_offset;
    const int offset = hours * 3600 + minutes * 60;
    return tz[sign] == '-' ? -offset : offset;
}

std::string offset_text(int seconds)
{
    const int hours = seconds / 3600;
    const int minutes = seconds / 60 - hours * 60;
    // Fault change: a zone less than an hour from UTC (-00:30) is written
    // too; writing nothing for it would show the workstation as UTC.
    if (hours == 0 && minutes == 0)
        return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", seconds < 0 ? '-' : '+', std::abs(hours), std::abs(minutes));
    return buf;
}

std::string channel_status_json(int count, const std::vector<int> &used)
{
    std::string out = "{\"data\":[";
    for (int ch = 1; ch <= count; ++ch) {
        bool on = false;
        for (int u : used)
            on = on || u == ch;
        if (ch > 1)
            out += ',';
        out += on ? "{\"ChnStatus\":2}" : "{\"ChnStatus\":0}";
    }
    out += "]}";
    return out;
}

std::string replay_address(const std::string &uri, const KvNetRecordTime &begin, const KvNetRecordTime &end)
{
    if (uri.size() < 10)
        return {};
    const std::size_t start = uri.find("&starttime");
    if (start == std::string::npos)
        return {};
    const std::size_t stop = uri.find("&endtime", start);
    if (stop == std::string::npos)
        return {};
    const std::size_t startValue = start + std::strlen("&starttime=");
    const std::size_t endValue = stop + std::strlen("&endtime=");
    if (startValue > stop || endValue > uri.size())
        return {};
    int v[6];
    const std::string a = uri.substr(startValue, stop - startValue);
    const std::string b = uri.substr(endValue);
    if (std::sscanf(a.c_str(), "%d-%d-%dT%d:%d:%dZ", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6 ||
        std::sscanf(b.c_str(), "%d-%d-%dT%d:%d:%dZ", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6)
        return {};
    char times[128];
    std::snprintf(times, sizeof times, "&starttime=%d-%d-%dT%d:%d:%dZ&endtime=%d-%d-%dT%d:%d:%dZ", begin.year,
                  begin.month, begin.day, begin.hour, begin.minute, begin.second, end.year, end.month, end.day,
                  end.hour, end.minute, end.second);
    return uri.substr(0, start) + times;
}

std::string replay_clock_range(const KvNetRecordTime &begin, const KvNetRecordTime &end)
{
    char text[80];
    std::snprintf(text, sizeof text, "clock=%04d%02d%02dT%02d%02d%02dZ-%04d%02d%02dT%02d%02d%02dZ", begin.year,
                  begin.month, begin.day, begin.hour, begin.minute, begin.second, end.year, end.month, end.day, end.hour,
                  end.minute, end.second);
    return text;
}

bool split_rtsp_address(const std::string &text, rtsp_address &out)
{
    auto parsed = boost::urls::parse_uri_reference(text);
    if (!parsed)
        return false;
    const boost::urls::url_view &u = *parsed;
    out.host = u.has_authority() ? std::string(u.host_address()) : std::string();
    out.port = u.has_port() && !u.port().empty() ? std::string(u.port()) : std::string("554");
    out.target = std::string(u.encoded_path());
    if (u.has_query() && !u.encoded_query().empty())
        out.target += "?" + std::string(u.encoded_query());
    return true;
}

} // namespace kv_onvifs
