#include "kvTopologyRecords.h"

#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvPortStatistics.h"
#include "KvEquipmentModel.h"
#include "Model_ServiceLocator.h"

#include <QByteArray>
#include <QJsonValue>

#include <algorithm>

namespace kvtopology {

namespace {

constexpr int kClassShift = 40;
constexpr quint64 kClassMask = 15;

bool present(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return !v.isUndefined() && !v.isNull();
}

// Whole numbers only; a text, a fraction or a missing member reads as 0.
qint64 wholeNumber(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // Outside the 64-bit range the conversion itself would be undefined.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
        return 0;
    return d == double(qint64(d)) ? qint64(d) : 0;
}

// A number only (a text reads as 0), kept exact: its class nibble sits above
// the 53 bits a double holds.
quint64 typeCode(const QJsonValue &v) { return v.isDouble() ? kvSwitchPorts::readU64(v) : 0; }

int portValue(const QJsonObject &o, const char *key) { return int(quint32(wholeNumber(o.value(QLatin1String(key))))); }

int activated(const QJsonObject &o)
{
    if (!present(o, "is_activated"))
        return 2;
    return o.value(QStringLiteral("is_activated")).toBool() ? 1 : 0;
}

QString name(const QJsonObject &o)
{
    return QString::fromUtf8(QByteArray::fromBase64(o.value(QStringLiteral("dev_name")).toString().toLatin1()));
}

} // namespace

int devTypeOf(quint64 code)
{
    if (code == 0)
        return kKindOther;
    switch ((code >> kClassShift) & kClassMask) {
    case 3:
        return kKindNvr;
    case 4:
        return kKindCamera;
    case 7:
        return kKindSwitch;
    default:
        return kKindDvr;
    }
}

QString dashMac(const QString &mac)
{
    QString out = mac;
    return out.replace(QLatin1Char(':'), QLatin1Char('-'));
}

bool sameMac(const QString &a, const QString &b)
{
    auto bare = [](QString mac) {
        return mac.remove(QLatin1Char(':')).remove(QLatin1Char('-')).toCaseFolded();
    };
    const QString left = bare(a);
    return !left.isEmpty() && left == bare(b);
}

namespace {
// The members both lists have; the port precedence differs between them.
template <class Info>
Info deviceFromJson(const QJsonObject &e, const char *firstPort, const char *secondPort)
{
    Info info;
    info.strIp = e.value(QStringLiteral("dev_ip")).toString();
    info.strMac = dashMac(e.value(QStringLiteral("dev_mac")).toString());
    info.strName = name(e);
    info.strVer = e.value(QStringLiteral("dev_ver")).toString();
    info.nDevType = devTypeOf(typeCode(e.value(QStringLiteral("dev_type"))));
    info.nPort = present(e, firstPort) ? portValue(e, firstPort) : portValue(e, secondPort);
    info.nActivated = activated(e);
    return info;
}
} // namespace

_PortdevInfo portDevFromJson(const QJsonObject &e)
{
    // On a port the web port names the device's service; in the further list the media port.
    _PortdevInfo info = deviceFromJson<_PortdevInfo>(e, "web_port", "media_port");
    info.nIndex = int(wholeNumber(e.value(QStringLiteral("index"))));
    info.strPortName = e.value(QStringLiteral("port_name")).toString();
    return info;
}

_otherdevInfo otherDevFromJson(const QJsonObject &e) { return deviceFromJson<_otherdevInfo>(e, "media_port", "web_port"); }

_otherdevInfo otherDevOf(const _PortdevInfo &p)
{
    _otherdevInfo o;
    o.strIp = p.strIp;
    o.strMac = p.strMac;
    o.strName = p.strName;
    o.strVer = p.strVer;
    o.nDevType = p.nDevType;
    o.nPort = p.nPort;
    o.nActivated = p.nActivated;
    return o;
}

QString recorderOrCameraName(int kind)
{
    switch (kind) {
    case kKindNvr:
        return QStringLiteral("NVR");
    case kKindDvr:
        return QStringLiteral("DVR");
    case kKindCamera:
        return QStringLiteral("IPC");
    default:
        return QString();
    }
}

QString groupMac(const QString &switchMac, int port)
{
    return QStringLiteral("%1_%2_UNKNOWN").arg(switchMac).arg(port);
}

QString accentColour()
{
    // The Maroon edition draws the picture in its dark-red accent.
    const KvAppSettings *settings = KvAppSettings::instance();
    return settings && settings->isMaroon ? QStringLiteral("#932900") : QStringLiteral("#6e95fa");
}

namespace {
DeviceSource &deviceSource()
{
    static DeviceSource source;
    return source;
}
} // namespace

void setDeviceSource(DeviceSource source) { deviceSource() = std::move(source); }

QList<DeviceIteminfo *> devices(bool byId)
{
    QList<DeviceIteminfo *> list;
    if (deviceSource())
        list = deviceSource()();
    else if (KvEquipmentModel *model = Model_ServiceLocator::getDevicesModel())
        list = model->devices();
    list.removeAll(nullptr);
    if (byId)
        std::stable_sort(list.begin(), list.end(),
                         [](const DeviceIteminfo *a, const DeviceIteminfo *b) { return a->m_id < b->m_id; });
    return list;
}

DeviceIteminfo *deviceByMac(const QString &mac)
{
    for (DeviceIteminfo *dev : devices()) {
        if (dev->m_macAddr == mac)
            return dev;
    }
    return nullptr;
}

} // namespace kvtopology
