#pragma once
// Import records of device list files: every reader (XML, workbook, JSON)
// fills them and the device table merges them into the device list.
#include <QString>
#include <QVariant>

struct kvDevInfo {
    QString name;
    QString address; // IP address, domain name or P2P identifier
    QString deviceType;
    int port = 0; // as read: kvdevlist::readPort
    quint64 id = 0;
    quint64 groupId = 0;
    QString loginPortType; // "http", "https", "media" or "auto"
    QString userName;
    QString password;
    QString protocol;
};

struct kvGrpInfo {
    QString name;
    quint64 id = 0;
    quint64 parentId = 0;
};

struct kvChnInfo {
    quint64 index = 0;
    quint64 groupId = 0;
    quint64 deviceId = 0;
    quint64 number = 0;
    quint64 streamType = 0;
    QString name;
};

namespace kvdevlist {
// A port field of a list file, read whole: the number when it is a whole
// number from 0 to 65535 (an empty or absent field reads 0), otherwise -1.
// Cut to 16 bits, 70000 would be stored as another port, 4464.
int readPort(const QVariant &field);
// A device entry's own port names a port (1 to 65535); only an entry that
// logs in by P2P identifier may leave it 0, as the add dialog lets it.
bool devicePortFits(int port, bool byIdentifier);
// Whether a device entry's device can be reached at the address or
// identifier it logs in with: not at an address no host has (0.0.0.0 reaches
// this machine, the others no device), and an ONVIF camera (factory type) not
// at an address longer than its login takes, and not at a link-local IPv6
// address without its interface, which reaches no host. Kept, such an entry
// would be a device tried every few seconds for good.
enum class EntryAddress { Kept, NoHost, OnvifTooLong, LinkLocalWithoutZone };
EntryAddress entryAddress(const QString &reached, int factoryType);
} // namespace kvdevlist
