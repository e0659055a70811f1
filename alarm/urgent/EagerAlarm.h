#pragma once
// One immediate alarm of a device (disk or storage-card fault, alarm
// information over HTTP, address conflict), shown in the urgent alarm list.
#include <QString>

class DeviceIteminfo;

struct EagerAlarm {
    QString time;      // "yyyy-MM-dd hh:mm:ss"
    QString devName;
    QString alarmType; // kind text
    QString alarmInfo; // description
    DeviceIteminfo *device = nullptr; // not owned
};
