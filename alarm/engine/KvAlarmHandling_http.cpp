// The device's HTTP alarm and status push and its intelligent alarm items.
#include "KvAlarmHandling.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A member counts when it is present with a value other than null.
bool has(const QJsonObject &obj, const QString &key)
{
    const auto it = obj.constFind(key);
    return it != obj.constEnd() && !it.value().isNull();
}

// Both tables below are scanned from the top by case-insensitive comparison of the whole name, so
// "pd" cannot match "pd_vd" and the order of the entries does not affect the result.
struct NamedCode {
    const char *name;
    int code;
};

// These codes end up in the device's channelStatus list, one char per channel, so a new code has
// to fit a char and stay distinct from kUnknownStatus after narrowing. No entry uses 2.
const NamedCode kConnectStatus[] = {
    {"Offline", 0},       {"Online", 1},           {"Sleep", 3},        {"Connect", 4},
    {"Privacy_Mode", 5},  {"UnAuther", 6},         {"BandLimit", 7},    {"NotConfigured", 8},
    {"FailConnectNetwork", 9}, {"Connecting", 10}, {"NotActivate", 11}, {"NotPaired", 12},
    {"ResolutionExceed", 13}, {"ExceedLoginNumber", 14}, {"WeakPassword", 15}, {"LoginBlock", 16},
};

// The codes share one number space with the types set directly in processHttpAlarm and with those
// of alarmTypeOfKind. For example "pd_vd" and the plain member "pedestrian_alarm" both lead to
// type 18, and "pd" gives 10 just as media kind 248 does.
const NamedCode kIntSubtypes[] = {
    {"sod", 7},  {"lcd", 6},  {"pid", 5},  {"pd", 10},  {"fd", 11},  {"sound", 14},
    {"cc", 12},  {"video_tamper", 9}, {"pd_vd", 18}, {"cd", 19}, {"qd", 20}, {"lpd", 21},
    {"rsd", 22}, {"ad", 23},  {"tf", 36},  {"tp", 37},  {"tm", 39},  {"tl", 38},
    {"intrusion", 43}, {"region_entrance", 44}, {"region_exiting", 45}, {"fireDetect", 46},
    {"measure", 47},
};

// Narrowed to a char this becomes the bit pattern 0xFF, which processHttpAlarm sends out as -1.
const int kUnknownStatus = 255;

} // namespace

// An empty or unlisted text does not fail: it yields the unknown code, which is then stored and
// reported like any other status.
char KvAlarmHandling::connectStatusCode(const QString &text)
{
    for (const NamedCode &c : kConnectStatus) {
        if (text.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return char(c.code);
    }
    return char(kUnknownStatus);
}

// Returns -1 for an unlisted subtype. Zero could not serve as that marker, because 0 is itself an
// alarm type, the one used for "motion_alarm".
int KvAlarmHandling::alarmTypeOfSubtype(const QString &subtype)
{
    for (const NamedCode &c : kIntSubtypes) {
        if (subtype.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.code;
    }
    return -1;
}

// Finds the index by rebuilding the name of each channel in turn and comparing it with the given
// one. Returns -1 for an unknown device or name, so a result of 0 or more also proves that
// m_devices holds the device.
int KvAlarmHandling::getChannelIndex(quint64 devId, const QString &name) const
{
    const auto dev = m_devices.constFind(devId);
    if (dev == m_devices.cend())
        return -1;
    const AlarmDeviceInfo &info = *dev;
    const QString ch = QStringLiteral("CH%1");
    const QString ipCh = QStringLiteral("IP_CH%1");
    // Analog and magic channels come first and share the CH numbering; IP channels follow and
    // count from 1 again. With 4 of the former and channelNum 6, index 3 is "CH4", index 4 is
    // "IP_CH1" and "CH5" matches nothing.
    const int analog = info.analogChannelNum + info.magicChannelNum;
    for (int i = 0; i < info.channelNum; ++i) {
        QString own;
        // For these device types each channel is CHn, whatever the analog and magic counts say.
        if (info.deviceType == 0 || info.deviceType == 3 || info.deviceType == 4)
            own = ch.arg(i + 1);
        else if (analog > 0)
            own = i < analog ? ch.arg(i + 1) : ipCh.arg(i - analog + 1);
        else
            own = info.channelNum == 1 ? ch.arg(1) : ipCh.arg(i + 1);
        // The comparison is exact and case-sensitive, unlike the table lookups above. An empty
        // name, as read from a push without a channel member, equals none of the built names.
        if (own == name)
            return i;
    }
    return -1;
}

// Turns one intelligent alarm item into a pending state. It does not submit anything;
// processHttpAlarm does that once after its loops.
void KvAlarmHandling::analyzeIntAlarm(quint64 devId, const QJsonObject &item, int channel)
{
    const int type = alarmTypeOfSubtype(item.value(QStringLiteral("int_subtype")).toString());
    if (type < 0)
        return;
    // An item without a boolean alarm_val counts as raised; an explicit false is needed to clear
    // the state.
    const bool on = item.value(QStringLiteral("alarm_val")).toBool(true);
    setPending(devId, channel, type, on ? 1 : 0);
}

// Works through one push in a fixed order: stand-alone events first, then the alarm list, whose
// states are collected with setPending, then a single submitAlarm, and finally the ability and
// channel status events. The sections are independent, so one push can trigger several of them.
void KvAlarmHandling::processHttpAlarm(quint64 devId, const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // A text that parses but holds an array at the top is refused as well, since the rest reads
    // named members.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qWarning() << "alarm push of device" << devId << "refused:"
                   << (error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("no object"));
        return;
    }
    const QJsonObject top = doc.object();
    if (top.value(QStringLiteral("result")).toString() != QLatin1String("success")) {
        qDebug() << "eventcheck fail:" << top.value(QStringLiteral("reason")).toString();
        return;
    }
    // If data is missing or no object, this is empty: the sections below find nothing, yet
    // submitAlarm still runs.
    const QJsonObject data = top.value(QStringLiteral("data")).toObject();

    if (has(data, QStringLiteral("http_check_update")))
        emit processFinished(devId, EventUpgradeCheck, data.value(QStringLiteral("http_check_update")).toObject());

    if (has(data, QStringLiteral("logInfo"))) {
        const QJsonValue log = data.value(QStringLiteral("logInfo"));
        // Receivers find the entry under "logInfo" in both forms. An array is split into one event
        // per element, each wrapped anew, while for an object the whole of data is passed on,
        // sibling members included. Other value types are dropped.
        if (log.isArray()) {
            const QJsonArray items = log.toArray();
            for (const QJsonValue &v : items)
                emit processFinished(devId, EventLogInfo, QJsonObject{{QStringLiteral("logInfo"), v}});
            qInfo() << "--------------Array" << data;
        } else if (log.isObject()) {
            emit processFinished(devId, EventLogInfo, data);
            qInfo() << "--------------Object" << data;
        }
    }

    if (has(data, QStringLiteral("error_code")) && has(data, QStringLiteral("type"))) {
        QJsonObject notice;
        notice.insert(QStringLiteral("error_code"), data.value(QStringLiteral("error_code")));
        const QJsonValue reason = data.value(QStringLiteral("reason"));
        // Inserting an undefined value into a QJsonObject removes the key instead of storing it,
        // so a null takes its place and the notice keeps its "reason" member.
        notice.insert(QStringLiteral("reason"), reason.isUndefined() ? QJsonValue() : reason);
        notice.insert(QStringLiteral("type"), data.value(QStringLiteral("type")));
        emit processFinished(devId, EventNotice, notice);
    }

    if (has(data, QStringLiteral("ai_snap_picture")))
        emit processFinished(devId, EventAiSnap, data.value(QStringLiteral("ai_snap_picture")).toObject());

    if (has(data, QStringLiteral("autoOpenPreview"))) {
        emit processFinished(devId, EventAutoPreview,
                             QJsonObject{{QStringLiteral("autoOpenPreview"),
                                          data.value(QStringLiteral("autoOpenPreview")).toBool(false)}});
    }

    // Abilities and the status flag gather over all channels of all list entries, so that a push
    // causes at most one event of each kind.
    QJsonArray abilities;
    bool statusChanged = false;
    bool systemHandled = false;
    const QJsonArray alarmList = data.value(QStringLiteral("alarm_list")).toArray();
    for (const QJsonValue &lv : alarmList) {
        const QJsonObject l = lv.toObject();
        // Only the first list entry with a system_alarm member is used, and of its array only the
        // first element. The flag is set before the array is looked at, so an empty array uses up
        // the turn too.
        if (!systemHandled && has(l, QStringLiteral("system_alarm"))) {
            systemHandled = true;
            const QJsonArray system = l.value(QStringLiteral("system_alarm")).toArray();
            if (!system.isEmpty()) {
                const QJsonObject s = system.at(0).toObject();
                if (has(s, QStringLiteral("hdd")) || has(s, QStringLiteral("ndHdd"))) {
                    QJsonObject hdd = s.value(QStringLiteral("hdd")).toObject();
                    // "hdd" takes precedence; "ndHdd" is read only when the former is absent,
                    // empty or no object.
                    if (hdd.isEmpty())
                        hdd = s.value(QStringLiteral("ndHdd")).toObject();
                    emit processFinished(devId, EventHdd, hdd);
                    const QString t = hdd.value(QStringLiteral("hdd_alarm_type")).toString();
                    // Disk alarms have no channel and are kept under channel 0 as type 3. "error"
                    // is tested first, so a text holding both "error" and "ok" raises the alarm. A
                    // text with none of the three words leaves the state untouched.
                    if (t.contains(QLatin1String("error"), Qt::CaseInsensitive))
                        setPending(devId, 0, 3, 1);
                    else if (t.contains(QLatin1String("ok"), Qt::CaseInsensitive)
                             || t.contains(QLatin1String("yes"), Qt::CaseInsensitive))
                        setPending(devId, 0, 3, 0);
                }
            }
        }

        const QJsonArray channels = l.value(QStringLiteral("channel_alarm")).toArray();
        for (const QJsonValue &cv : channels) {
            if (cv.isNull())
                continue;
            const QJsonObject c = cv.toObject();
            const int index = getChannelIndex(devId, c.value(QStringLiteral("channel")).toString());
            // One unknown name skips just this entry; the remaining channels are still handled.
            if (index < 0) {
                qDebug() << "alarm push of device" << devId << "names no channel of it:" << c.value(QStringLiteral("channel"));
                continue;
            }

            // Declared outside the status block because the NotConfigured check further down needs
            // it; it stays empty when the push carries no status.
            QString statusText;
            if (has(c, QStringLiteral("camera_connect_status"))) {
                const QJsonObject cs = c.value(QStringLiteral("camera_connect_status")).toObject();
                if (has(cs, QStringLiteral("connect_status"))) {
                    statusText = cs.value(QStringLiteral("connect_status")).toString();
                    const char code = connectStatusCode(statusText);
                    // The subscript cannot create a device here, because getChannelIndex has
                    // already found devId in m_devices.
                    QList<char> &stored = m_devices[devId].channelStatus;
                    // The list may be shorter than the channel count, hence the bounds test.
                    // Comparing with the stored code keeps a repeated, unchanged status from
                    // causing another channel status event.
                    if (index < stored.size() && stored.at(index) != code) {
                        stored[index] = code;
                        statusChanged = true;
                    }
                }
                QJsonObject ability;
                for (const QString &key : {QStringLiteral("ability"), QStringLiteral("intelligent_ability")}) {
                    const QJsonValue v = cs.value(key);
                    if (v.isArray() && !v.toArray().isEmpty())
                        ability.insert(key, v);
                }
                // This member and abilityEx belong to the channel object, but they are considered
                // only when camera_connect_status is present.
                if (has(c, QStringLiteral("hide_instant_playback")))
                    ability.insert(QStringLiteral("hide_instant_playback"),
                                   c.value(QStringLiteral("hide_instant_playback")).toBool(false));
                if (has(c, QStringLiteral("abilityEx")))
                    ability.insert(QStringLiteral("abilityEx"), c.value(QStringLiteral("abilityEx")).toObject());
                if (!ability.isEmpty()) {
                    // The index is added after the emptiness test; added earlier, it would make
                    // each ability non-empty and report channels that have none.
                    ability.insert(QStringLiteral("channel"), index);
                    abilities.append(ability);
                }
            }

            if (has(c, QStringLiteral("record_flag"))) {
                const QJsonObject r = c.value(QStringLiteral("record_flag")).toObject();
                // The presence of a flag raises its type whatever its value, and its absence
                // clears nothing. Types 0, 8 and 1 occur again in the alarms table below, which is
                // applied after this one.
                const struct {
                    const char *flag;
                    int type;
                } flags[] = {{"s", 5}, {"m", 0}, {"p", 8}, {"i", 1}, {"t", 48}};
                for (const auto &f : flags) {
                    if (has(r, QLatin1String(f.flag)))
                        setPending(devId, index, f.type, 1);
                }
                const QString rec = r.value(QStringLiteral("r")).toString();
                // Unlike the flags above, type 41 is set in both directions: "SR" or "MR" gives 1,
                // while any other text or a missing "r" gives 0.
                const bool recording = has(r, QStringLiteral("r"))
                    && (rec == QLatin1String("SR") || rec == QLatin1String("MR"));
                setPending(devId, index, 41, recording ? 1 : 0);
            }

            const struct {
                const char *key;
                int type;
            } alarms[] = {{"motion_alarm", 0}, {"pedestrian_alarm", 18}, {"io_alarm", 1}, {"pir_alarm", 8},
                          {"videoloss", 2}};
            // Only members present in the push are touched. A false is recorded as 0, which
            // differs from a missing member, whose type is left alone.
            for (const auto &a : alarms) {
                if (has(c, QLatin1String(a.key)))
                    setPending(devId, index, a.type, c.value(QLatin1String(a.key)).toBool(false) ? 1 : 0);
            }

            // A channel that is not configured must not report video loss, so the pending entry of
            // type 2 is dropped. This has to follow the loop above, which may just have added it
            // from "videoloss".
            if (statusText.compare(QLatin1String("NotConfigured"), Qt::CaseInsensitive) == 0)
                m_states[devId].pending.remove(AlarmStateKey{qint16(index), 2});

            // Items may arrive as a list in alarm_state, as a single object in int_alarm, or both;
            // the single one is applied last.
            const QJsonArray items = c.value(QStringLiteral("alarm_state")).toArray();
            for (const QJsonValue &item : items)
                analyzeIntAlarm(devId, item.toObject(), index);
            if (has(c, QStringLiteral("int_alarm")))
                analyzeIntAlarm(devId, c.value(QStringLiteral("int_alarm")).toObject(), index);
        }
    }

    // Submitting waits until all entries are read, so that the removal for unconfigured channels
    // takes effect before the states go out.
    submitAlarm(devId);

    if (!abilities.isEmpty())
        emit processFinished(devId, EventAbility, QJsonObject{{QStringLiteral("channel ability"), abilities}});

    if (statusChanged) {
        QJsonArray status;
        // The event lists each stored channel in index order, not just the changed ones, since
        // receivers get no channel number. The cast through signed char makes the unknown code -1
        // on platforms where plain char is unsigned too.
        for (char code : qAsConst(m_devices[devId].channelStatus))
            status.append(QJsonObject{{QStringLiteral("online"), int(static_cast<signed char>(code))}});
        emit processFinished(devId, EventChannelStatus, QJsonObject{{QStringLiteral("channel status"), status}});
    }
}
