#include "adapter_text.h"

#include "KvNetSessions.h"

#include <boost/url/parse.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace kv_onvifs {

namespace {

// ---- POSIX time-zone texts (TZ, as ONVIF's TimeZone.TZ carries them) ------------

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long days_from_civil(long long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

bool leap_year(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

struct tz_cursor {
    const char *p;
    bool digit() const { return *p >= '0' && *p <= '9'; }
    // Decimal number of at most max_digits digits.
    bool number(int &out, int max_digits = 3)
    {
        if (!digit())
            return false;
        int v = 0;
        int n = 0;
        while (digit() && n < max_digits) {
            v = v * 10 + (*p++ - '0');
            ++n;
        }
        if (digit())
            return false;
        out = v;
        return true;
    }
};

// A zone name: three or more letters, or any text in angle brackets ("<+0330>").
bool tz_name(tz_cursor &c)
{
    if (*c.p == '<') {
        const char *end = std::strchr(c.p, '>');
        if (!end || end - c.p < 4)
            return false;
        c.p = end + 1;
        return true;
    }
    const char *start = c.p;
    while ((*c.p >= 'A' && *c.p <= 'Z') || (*c.p >= 'a' && *c.p <= 'z'))
        ++c.p;
    return c.p - start >= 3;
}

// [+|-]hh[:mm[:ss]] in seconds, the sign as written (POSIX: positive is west).
// Fault change: taking that sign as east put a "CST-8" camera sixteen hours
// off; POSIX counts it west of UTC, so the caller turns it round.
bool tz_time(tz_cursor &c, int &seconds, int max_hours)
{
    int sign = 1;
    if (*c.p == '+' || *c.p == '-')
        sign = *c.p++ == '-' ? -1 : 1;
    int h = 0;
    int m = 0;
    int s = 0;
    if (!c.number(h, 3) || h > max_hours)
        return false;
    if (*c.p == ':') {
        ++c.p;
        if (!c.number(m, 2) || m > 59)
            return false;
        if (*c.p == ':') {
            ++c.p;
            if (!c.number(s, 2) || s > 59)
                return false;
        }
    }
    seconds = sign * (h * 3600 + m * 60 + s);
    return true;
}

// One transition rule: Jn, n or Mm.w.d, then an optional /time (02:00 when absent).
struct tz_rule {
    char kind = 'M'; // 'J', 'N' (zero-based day) or 'M'
    int day = 0;
    int week = 0;
    int month = 0;
    int time = 7200;
};

bool tz_rule_text(tz_cursor &c, tz_rule &r)
{
    if (*c.p == 'J') {
        ++c.p;
        r.kind = 'J';
        if (!c.number(r.day) || r.day < 1 || r.day > 365)
            return false;
    } else if (*c.p == 'M') {
        ++c.p;
        r.kind = 'M';
        if (!c.number(r.month, 2) || r.month < 1 || r.month > 12 || *c.p++ != '.' || !c.number(r.week, 1)
            || r.week < 1 || r.week > 5 || *c.p++ != '.' || !c.number(r.day, 1) || r.day > 6)
            return false;
    } else {
        r.kind = 'N';
        if (!c.number(r.day) || r.day > 365)
            return false;
    }
    if (*c.p == '/') {
        ++c.p;
        if (!tz_time(c, r.time, 167))
            return false;
    }
    return true;
}

// Seconds from the start of the year (local time) to the transition.
long long tz_rule_seconds(const tz_rule &r, long long year)
{
    long long yday = 0;
    if (r.kind == 'J')
        yday = r.day - 1 + (leap_year(year) && r.day >= 60 ? 1 : 0);
    else if (r.kind == 'N')
        yday = r.day;
    else {
        static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const long long first = days_from_civil(year, unsigned(r.month), 1);
        const int weekday_first = static_cast<int>(((first % 7) + 11) % 7); // 1970-01-01 was a Thursday (4)
        int mday = 1 + (r.day - weekday_first + 7) % 7 + (r.week - 1) * 7;
        const int length = kDays[r.month - 1] + (r.month == 2 && leap_year(year) ? 1 : 0);
        while (mday > length)
            mday -= 7;
        yday = first - days_from_civil(year, 1, 1) + mday - 1;
    }
    return yday * 86400 + r.time;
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

bool posix_time_zone_offset(const char *text, long long utc_seconds, int &east)
{
    if (!text)
        return false;
    tz_cursor c{text};
    int std_west = 0;
    if (!tz_name(c) || !tz_time(c, std_west, 24))
        return false;
    if (!*c.p) {
        east = -std_west;
        return true;
    }
    if (!tz_name(c))
        return false;
    int dst_west = std_west - 3600;
    if (*c.p && *c.p != ',' && !tz_time(c, dst_west, 24))
        return false;
    tz_rule start;
    tz_rule end;
    if (!*c.p) { // no rules: the ones POSIX systems assume (second Sunday of March to first Sunday of November)
        start.month = 3;
        start.week = 2;
        end.month = 11;
        end.week = 1;
    } else if (*c.p++ != ',' || !tz_rule_text(c, start) || *c.p++ != ',' || !tz_rule_text(c, end) || *c.p)
        return false;
    // The year of the instant in standard time, then whether it lies between the transitions.
    const long long local_std = utc_seconds - std_west;
    long long days = local_std >= 0 ? local_std / 86400 : (local_std - 86399) / 86400;
    long long year = 1970 + days / 366;
    while (days_from_civil(year + 1, 1, 1) <= days)
        ++year;
    while (days_from_civil(year, 1, 1) > days)
        --year;
    const long long year_start = days_from_civil(year, 1, 1) * 86400;
    const long long dst_from = year_start + tz_rule_seconds(start, year) + std_west; // as UTC
    const long long dst_until = year_start + tz_rule_seconds(end, year) + dst_west;
    const bool in_dst = dst_from < dst_until ? utc_seconds >= dst_from && utc_seconds < dst_until
                                             : !(utc_seconds >= dst_until && utc_seconds < dst_from);
    east = in_dst ? -dst_west : -std_west;
    return true;
}

int parse_time_zone(const char *text, int local_offset, long long utc_seconds)
{
    int east = 0;
    return posix_time_zone_offset(text, utc_seconds, east) ? east : local_offset;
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
