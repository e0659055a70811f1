#include "KvPortStatistics.h"

#include "KvEquipment.h"

#include <QJsonArray>
#include <QVariant>

#include <cmath>

namespace kvSwitchPorts {

namespace {
constexpr double kTwoTo64 = 18446744073709551616.0;

int readInt(const QJsonObject &object, const char *key) { return object.value(QLatin1String(key)).toInt(); }
QString readText(const QJsonObject &object, const char *key) { return object.value(QLatin1String(key)).toString(); }
bool readBool(const QJsonObject &object, const char *key) { return object.value(QLatin1String(key)).toBool(); }
quint64 readCounter(const QJsonObject &object, const char *key) { return readU64(object.value(QLatin1String(key))); }

QJsonArray dataArray(const QJsonObject &reply, const char *key)
{
    return reply.value(QStringLiteral("data")).toObject().value(QLatin1String(key)).toArray();
}
} // namespace

quint64 readU64(const QJsonValue &value)
{
    if (value.isString()) {
        bool ok = false;
        const quint64 number = value.toString().trimmed().toULongLong(&ok, 10);
        return ok ? number : 0;
    }
    if (value.isDouble()) {
        // A whole number within 63 bits is kept exactly; only larger ones
        // and fractions come as a double, whose 53 bits would round it.
        const QVariant exact = value.toVariant();
        if (exact.type() == QVariant::LongLong) {
            const qint64 number = exact.toLongLong();
            return number < 0 ? 0 : quint64(number);
        }
        const double number = value.toDouble();
        if (!std::isfinite(number) || number < 0 || number >= kTwoTo64)
            return 0;
        return quint64(number);
    }
    return 0;
}

QString devTypeText(quint64 code)
{
    return code == 0 ? QStringLiteral("Unknown") : KvEquipment::classText(code);
}

int httpStatus(const QJsonObject &reply) { return reply.value(QStringLiteral("htt_status")).toInt(); }

void mergePortInfo(KvPortStatisticsMap &map, const QJsonObject &reply)
{
    for (const QJsonValue &item : dataArray(reply, "port")) {
        const QJsonObject port = item.toObject();
        const int index = readInt(port, "index");
        _KvPortStatistics &record = map[index];
        record.nIndex = index;
        record.nPortRate = readInt(port, "port_rate");
        record.nPortDuplex = readInt(port, "port_duplex");
        record.bPoeSwitch = readBool(port, "poe_switch");
        record.bFlowCtrl = readBool(port, "flow_ctrl");
        record.strPortName = readText(port, "port_name");
        record.strPortCategory = readText(port, "port_category");
        record.strLinkState = readText(port, "link_state");
    }
}

void mergePortStatus(KvPortStatisticsMap &map, const QJsonObject &reply)
{
    for (const QJsonValue &item : dataArray(reply, "port_info")) {
        const QJsonObject port = item.toObject();
        const int index = readInt(port, "index");
        _KvPortStatistics &record = map[index];
        record.nIndex = index;
        record.strAlias = readText(port, "alias");
        record.strIp = readText(port, "ip");
        record.strOutputPower = readText(port, "output_power");
        record.strDevType = devTypeText(readU64(port.value(QStringLiteral("device_type"))));
        record.nSendBytes = readCounter(port, "send_bytes");
        record.nSendRate = readCounter(port, "send_rate");
        record.nSendRatePeak = readCounter(port, "sendrate_peak");
        record.nSendMessages = readCounter(port, "send_messages");
        record.nReceiveMessages = readCounter(port, "receive_messages");
        record.nReceiveBytes = readCounter(port, "receive_bytes");
        record.nReceiveRate = readCounter(port, "receive_rate");
        record.nReceiveRatePeak = readCounter(port, "receiverate_peak");
    }
}

void clearCounters(KvPortStatisticsMap &map)
{
    for (_KvPortStatistics &record : map) {
        record.nSendBytes = 0;
        record.nSendRate = 0;
        record.nSendRatePeak = 0;
        record.nSendMessages = 0;
        record.nReceiveMessages = 0;
        record.nReceiveBytes = 0;
        record.nReceiveRate = 0;
        record.nReceiveRatePeak = 0;
    }
}

QString counterText(quint64 value)
{
    QString digits = QString::number(value);
    for (int at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

QString rateText(quint64 bytesPerSecond)
{
    constexpr quint64 kKilo = 1024;
    constexpr quint64 kMega = 1048576;
    constexpr quint64 kGiga = 1073741824;
    const quint64 bits = bytesPerSecond * 8; // wraps as the switch's unsigned arithmetic does
    if (bits == 0)
        return QStringLiteral("--");
    if (bits > kGiga)
        return QStringLiteral("%1Gbps").arg(double(bits) / double(kGiga), 0, 'f', 2);
    if (bits > kMega)
        return QStringLiteral("%1Mbps").arg(double(bits) / double(kMega), 0, 'f', 2);
    if (bits > kKilo)
        return QStringLiteral("%1Kbps").arg(double(bits) / double(kKilo), 0, 'f', 2);
    return QString::number(bits);
}

} // namespace kvSwitchPorts
