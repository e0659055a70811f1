#pragma once
// What the topology page keeps of the switches' neighbour replies: the
// devices per port, the further devices, the route key (switch MAC, port)
// and one record per answering switch.
#include "KvSwitchEnv.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

class DeviceIteminfo;
class kvRectItem;

struct _otherdevInfo {
    QString strIp;
    QString strMac;
    QString strName;
    QString strVer;
    int nDevType = 0;
    int nPort = 0;
    int nActivated = 2;
};

struct KvRoute_index {
    QString strSwitchMac;
    int nPort = 0;

    bool operator<(const KvRoute_index &other) const
    {
        if (strSwitchMac != other.strSwitchMac)
            return strSwitchMac < other.strSwitchMac;
        return nPort < other.nPort;
    }
    bool operator==(const KvRoute_index &other) const
    {
        return strSwitchMac == other.strSwitchMac && nPort == other.nPort;
    }
};

struct _SwitchdevInfo {
    QString strName;
    QString strMac;
    QString strIp;
    kvRectItem *pItem = nullptr; // not owned
    QMap<int, QList<_PortdevInfo>> mapPortDev;
    QList<_otherdevInfo> listOtherDev;
};

namespace kvtopology {

// Node kinds of the picture.
enum NodeKind : int {
    kKindBase = 0,
    kKindSwitch = 1,
    kKindNvr = 2,
    kKindDvr = 3,
    kKindCamera = 4,
    kKindUnknownSwitch = 5,
    kKindGroup = 6,
    kKindOther = 7,
};
// Node states.
enum NodeState : int { kStateNormal = 0, kStateAlarm = 1, kStateOffline = 2 };

// Node kind of a 64-bit device type code: 0 other device, else by the
// class nibble (bits 40 to 43).
int devTypeOf(quint64 code);
// The reply's MAC text with every ":" replaced by "-".
QString dashMac(const QString &mac);
// Whether two MAC texts name the same address whatever their separators
// (":" or "-") and letter case.
bool sameMac(const QString &a, const QString &b);
// One element of "port_dev" / "other_dev" of a neighbour reply.
_PortdevInfo portDevFromJson(const QJsonObject &element);
_otherdevInfo otherDevFromJson(const QJsonObject &element);
_otherdevInfo otherDevOf(const _PortdevInfo &info);
// The fixed short name of a recorder or camera kind ("NVR", "DVR", "IPC");
// empty for the other kinds.
QString recorderOrCameraName(int kind);
// The placeholder MAC of the devices behind one switch port.
QString groupMac(const QString &switchMac, int port);
// The accent colour of the picture: "#6e95fa", the Maroon edition "#932900".
QString accentColour();
// The configured devices in the device model's list order; the source can be
// replaced (tests). byId: sorted by ascending device id.
using DeviceSource = std::function<QList<DeviceIteminfo *>()>;
void setDeviceSource(DeviceSource source);
QList<DeviceIteminfo *> devices(bool byId = false);
DeviceIteminfo *deviceByMac(const QString &mac);

} // namespace kvtopology
