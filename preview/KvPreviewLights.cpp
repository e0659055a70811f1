#include "KvPreviewLights.h"

namespace {
const QString kData = QStringLiteral("data");
const QString kSuccess = QStringLiteral("success");

bool isSuccess(const QJsonObject &reply, int status)
{
    return status == 0 && reply.value(QStringLiteral("result")).toString() == kSuccess;
}
} // namespace

QJsonObject KvPreviewLights::readBody(const QString &channel)
{
    return QJsonObject{{kData, QJsonObject{{QStringLiteral("channel"), channel}}}};
}

bool KvPreviewLights::analyseLightInfo(quint64 device, const QJsonObject &reply, int status, QString *channel)
{
    const QJsonObject data = reply.value(kData).toObject();
    if (!isSuccess(reply, status) || data.isEmpty())
        return false;
    const QString ch = data.value(QStringLiteral("channel")).toString();
    if (ch.isEmpty())
        return false;
    m_lightInfo.insert(Key(device, ch), reply);
    if (channel)
        *channel = ch;
    return true;
}

bool KvPreviewLights::hasInfo(quint64 device, const QString &channel) const
{
    return m_lightInfo.contains(Key(device, channel));
}

QJsonObject KvPreviewLights::info(quint64 device, const QString &channel) const
{
    return m_lightInfo.value(Key(device, channel));
}

KvPreviewLights::Switches KvPreviewLights::switches(quint64 device, const QString &channel) const
{
    const QJsonObject data = info(device, channel).value(kData).toObject();
    return {data.value(QStringLiteral("floodlight_switch")).toBool(), data.value(QStringLiteral("audioAlarm_switch")).toBool(),
            data.value(QStringLiteral("redBlueLight_switch")).toBool()};
}

bool KvPreviewLights::hasLightValue(quint64 device, const QString &channel) const
{
    const QJsonValue v = info(device, channel).value(kData).toObject().value(QStringLiteral("floodlight_value"));
    return !v.isUndefined() && !v.isNull();
}

bool KvPreviewLights::hasAudioAlarmValue(quint64 device, const QString &channel) const
{
    const QJsonValue v = info(device, channel).value(kData).toObject().value(QStringLiteral("audioAlarm_value"));
    return !v.isUndefined() && !v.isNull();
}

QJsonObject KvPreviewLights::writeStored(quint64 device, const QString &channel, const QString &key,
                                         const QJsonValue &value, const QString &operation)
{
    auto it = m_lightInfo.find(Key(device, channel));
    if (it == m_lightInfo.end() || it->isEmpty())
        return QJsonObject();
    QJsonObject data = it->value(kData).toObject();
    data.insert(key, value);
    data.insert(QStringLiteral("operation_type"), operation);
    it->insert(kData, data);
    return *it;
}

QJsonObject KvPreviewLights::writeRedBlue(quint64 device, const QString &channel, bool on) const
{
    QJsonObject data = info(device, channel).value(kData).toObject();
    data.insert(QStringLiteral("redBlueLight_switch"), on);
    data.insert(QStringLiteral("operation_type"), QStringLiteral("RedBlueLight"));
    return QJsonObject{{kData, data}};
}

void KvPreviewLights::mergeSwitches(quint64 device, const QString &channel, bool light, bool siren, bool redBlue)
{
    auto it = m_lightInfo.find(Key(device, channel));
    if (it == m_lightInfo.end())
        return;
    QJsonObject data = it->value(kData).toObject();
    data.insert(QStringLiteral("floodlight_switch"), light);
    data.insert(QStringLiteral("audioAlarm_switch"), siren);
    data.insert(QStringLiteral("redBlueLight_switch"), redBlue);
    it->insert(kData, data);
}

bool KvPreviewLights::writeSucceeded(const QJsonObject &reply, int status) { return isSuccess(reply, status); }
