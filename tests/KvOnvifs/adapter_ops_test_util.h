#pragma once
// Helpers of the ONVIF adapter tests.
#include "KvNetSessions.h"
#include "OnvifSim.h"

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

// The operations of the requests the camera accepted (a Digest camera first
// refuses each exchange without credentials), from the index-th logged one.
inline QStringList acceptedOps(const OnvifSim &sim, int from = 0)
{
    QStringList out;
    const QList<QJsonObject> r = sim.requests();
    for (int i = from; i < r.size(); ++i)
        if (r[i].value(QStringLiteral("auth_ok")).toBool())
            out << r[i].value(QStringLiteral("op")).toString();
    return out;
}

} // namespace adapter_test
