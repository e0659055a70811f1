#pragma once
// The records that the simplified remote settings window decodes from the
// device's JSON groups and hands to its pages (the page takes ownership).
#include <QString>
#include <QtGlobal>

// "BaseParam": the Info page.
struct DeviceInfo {
    QString DeviceName;
    QString SoftwareVer;
    QString HardwareVer;
    QString SerialNumberEX;
    QString IpAddr;
    qint32 WebPort = 0;
    QString MacAddr;
};

// "LiveParam": the Live page. Positions are in the device's 704 x 576 overlay space.
struct InfoShow {
    QString ChnName;
    qint32 DateMode = 0;
    qint32 TimeMode = 0;
    qint32 ShowDateTimeFlag = 0;
    qint32 ShowChnNameFlag = 0;
    qint32 ChnNamePosX = 0;
    qint32 ChnNamePosY = 0;
    qint32 DateTimePosX = 0;
    qint32 DateTimePosY = 0;
};

// "NetworkParam": the Network page.
struct NetworkInfo {
    QString NetMask;
    QString IPAddr;
    qint32 EnableDHCP = 0;
    qint32 NetworkMode = 0;
    QString dns1;
    QString GateWay;
    qint32 WebPort = 0;
    qint32 Port = 0;
};

// "GeneralParam": the General page. Second comes before Minute.
struct SysTemDateAndTime {
    QString TimeZone;
    quint8 DateTimeType = 0;
    quint8 DaylightSavings = 0;
    quint16 SyncTime = 0;
    qint32 Year = 0;
    qint8 Month = 0;
    qint8 Day = 0;
    qint8 Hour = 0;
    qint8 Second = 0;
    qint8 Minute = 0;
    quint8 HostMode = 0;
    QString NTPServer;
};
