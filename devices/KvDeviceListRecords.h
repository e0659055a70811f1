#pragma once
// Import records of device list files: every reader (XML, workbook, JSON)
// fills them and the device table merges them into the device list.
#include <QString>

struct kvDevInfo {
    QString name;
    QString address; // IP address, domain name or P2P identifier
    QString deviceType;
    int port = 0;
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
