#pragma once
// One alarm waiting in the intake: what the device reported and when.
#include <QDateTime>
#include <QJsonObject>
#include <QtGlobal>

// The client's alarm type numbers.
enum ALARM_TYPE : qint32 {
    ALARM_MOTION = 0,
    ALARM_IO = 1,
    ALARM_VIDEO_LOSS = 2,
    ALARM_HDD = 3,
    ALARM_INTELLIGENT = 4,
    ALARM_PID = 5,
    ALARM_LCD = 6,
    ALARM_SOD = 7,
    ALARM_PIR = 8,
    ALARM_VIDEO_TAMPER = 9,
    ALARM_PD = 10,
    ALARM_FD = 11,
    ALARM_CC = 12,
    ALARM_CHMODE = 13,
    ALARM_SOUND_DETECT = 14,
    ALARM_DEVICE_LOG = 15,
    ALARM_PERSON = 16,
    ALARM_OFFLINE = 17,
    ALARM_PVD = 18,
    ALARM_CD = 19,
    ALARM_QD = 20,
    ALARM_LPD = 21,
    ALARM_RSD = 22,
    ALARM_AD = 23,
    ALARM_PLATE = 34,
    ALARM_FACE = 35,
    ALARM_TF = 36,
    ALARM_TP = 37,
    ALARM_TL = 38,
    ALARM_TM = 39,
    ALARM_MANUAL_RECORD = 40,
    ALARM_SCHEDULE_RECORD = 41,
    ALARM_SENSOR = 42,
    ALARM_INTRUSION = 43,
    ALARM_REGION_ENTRANCE = 44,
    ALARM_REGION_EXITING = 45,
    ALARM_FIRE = 46,
    ALARM_TEMPERATURE = 47,
    ALARM_THERMAL = 48,
    ALARM_TYPE_LAST = 57,
};

// The alarm types the intake treats specially.
constexpr int kAlarmMotion = ALARM_MOTION;
constexpr int kAlarmVideoLoss = ALARM_VIDEO_LOSS;
constexpr int kAlarmDeviceLog = ALARM_DEVICE_LOG;
constexpr int kAlarmOffline = ALARM_OFFLINE;
constexpr int kAlarmPlate = ALARM_PLATE;
constexpr int kAlarmFace = ALARM_FACE;

struct AlarmCache {
    int type = 0;
    int channel = 0;
    int state = 0; // 1 begin, 0 end
    QDateTime time;
    QJsonObject json;
};
