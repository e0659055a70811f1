#pragma once
// What the switch views ask of the pages above them: whether the network
// topology page is open and the devices it found on a switch's ports. The
// main window installs both at start-up; without them the topology counts
// as closed and every port list is empty.
#include <QMap>
#include <QString>

#include <functional>

// A device that a switch reports on one of its ports (also what the
// topology treats as attached to a port).
struct _PortdevInfo {
    int nIndex = 0; // port number on the reporting switch, 1 = first
    QString strPortName;
    QString strIp;
    QString strMac; // every ":" replaced by "-"
    QString strName;
    QString strVer;
    int nDevType = 0; // node kind: 1 switch, 2 NVR, 3 DVR, 4 IPC, 5 unknown switch, 6 group, 7 other
    int nPort = 0;    // the device's service port
    int nActivated = 2; // 1 activated, 0 not, 2 not reported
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
