#pragma once
// One alarm waiting in the intake: what the device reported and when.
#include <QDateTime>
#include <QJsonObject>

// The alarm type numbers the intake treats specially.
enum : int {
    kAlarmMotion = 0,
    kAlarmVideoLoss = 2,
    kAlarmDeviceLog = 15,
    kAlarmOffline = 17,
    kAlarmPlate = 34,
    kAlarmFace = 35,
};

struct AlarmCache {
    int type = 0;
    int channel = 0;
    int state = 0; // 1 begin, 0 end
    QDateTime time;
    QJsonObject json;
};
