#pragma once
// Helpers of the ONVIF adapter tests.
#include "KvNetSessions.h"

#include <cstdint>
#include <ctime>

namespace adapter_test {

// A time (seconds since 1970) as the line's record time in local time.
inline KvNetRecordTime localRecordTime(int64_t seconds)
{
    const time_t t = time_t(seconds);
    struct tm lt {};
    localtime_r(&t, &lt);
    KvNetRecordTime r{};
    r.year = uint16_t(lt.tm_year + 1900);
    r.month = uint8_t(lt.tm_mon + 1);
    r.day = uint8_t(lt.tm_mday);
    r.hour = uint8_t(lt.tm_hour);
    r.minute = uint8_t(lt.tm_min);
    r.second = uint8_t(lt.tm_sec);
    return r;
}

} // namespace adapter_test
