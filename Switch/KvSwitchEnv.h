#pragma once
// What the switch views ask of the pages above them: whether the network
// topology page is open and the devices it found on a switch's ports. The
// main window installs both at start-up; without them the topology counts
// as closed and every port list is empty.
#include <QMap>
#include <QString>

#include <functional>

// A device the topology found on one switch port.
struct _PortdevInfo {
    quint64 nDevType = 0; // 1 switch, 2 NVR, 3 DVR, 4 IPC, 5 unknown switch
    int nPort = 0;
    QString strIp;
    QString strName;
    QString strMac;
};

class KvSwitchEnv {
public:
    using PageOpen = std::function<bool()>;
    using PortList = std::function<QMap<int, _PortdevInfo>(const QString &mac, int ports)>;

    static void setTopologyOpen(PageOpen open);
    static void setPortList(PortList list);

    static bool topologyOpen();
    static QMap<int, _PortdevInfo> getPortList(const QString &mac, int ports);
};
