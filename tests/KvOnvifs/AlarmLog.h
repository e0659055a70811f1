#pragma once
// What the adapter's alarm tests read back: the motion alarms by channel, and
// the simulator's log records counted by kind, for failure messages.
#include "OnvifAdapterEvents.h"
#include "OnvifSim.h"

#include "onvif/adapter/alarm_text.h"

#include <cstring>
#include <map>
#include <string>

namespace onvif_adapter_test {

// Motion alarms by the channel of their report (under the events' lock).
inline std::map<int, int> byChannel(Events &e)
{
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
