#pragma once
// What the adapter's alarm tests read back: the motion alarms by channel, and
// the simulator's log records counted by kind, for failure messages.
#include "OnvifAdapterEvents.h"
#include "OnvifSim.h"

#include "KvOnvif.h"
#include "onvif/adapter/alarm_text.h"
#include "onvif/adapter/onvif_device_session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace onvif_adapter_test {

// Motion alarms by the channel of their report.
inline std::map<int, int> byChannel(Events &e)
{
    std::lock_guard<std::recursive_mutex> lock(e.m);
    std::map<int, int> out;
    for (const auto &[kind, data] : e.alarms) {
        if (kind != kv_onvifs::kAlarmMotion || data.size() != sizeof(kv_onvifs::onvif_alarm_report))
            continue;
        kv_onvifs::onvif_alarm_report r;
        std::memcpy(&r, data.data(), sizeof r);
        ++out[r.channel];
    }
    return out;
}

// Waits (up to ms) until both channels 0 and 1 reported at least n motion alarms.
inline bool bothChannels(Events &e, int n, int ms)
{
    return e.wait(
        [&] {
            std::map<int, int> now = byChannel(e);
            return now[0] >= n && now[1] >= n;
        },
        ms);
}

// A profile of the simulated camera on the given video source.
inline QJsonObject sourcedProfile(const char *token, const char *source)
{
    return QJsonObject{{"token", token}, {"name", token}, {"encoding", "H264"}, {"width", 1920}, {"height", 1080},
                       {"source", source}};
}

// A suite of the adapter whose alarm threads run Scale times faster.
template <class Param, unsigned Scale> class ScaledAlarmSuite : public ::testing::TestWithParam<Param> {
protected:
    static void SetUpTestSuite()
    {
        KvOnvifInit();
        kv_onvifs::set_alarm_time_scale(Scale);
    }
    static void TearDownTestSuite()
    {
        kv_onvifs::set_alarm_time_scale(1);
        KvOnvifRelease();
    }
};

// The last round of events the camera raised (0 before the first).
inline int lastRound(const OnvifSim &sim)
{
    const QList<QJsonObject> raised = sim.ofKind("raised");
    return raised.isEmpty() ? 0 : raised.last().value(QStringLiteral("round")).toInt();
}

// How many log records of each kind, for a failure message.
inline std::string summary(const OnvifSim &sim)
{
    std::map<std::string, int> kinds;
    for (const QJsonObject &o : sim.requests())
        ++kinds[(o.value(QStringLiteral("kind")).toString() + QLatin1Char('/') + o.value(QStringLiteral("op")).toString())
                    .toStdString()];
    std::string out;
    for (const auto &[kind, n] : kinds)
        out += kind + " " + std::to_string(n) + "; ";
    return out;
}

} // namespace onvif_adapter_test
