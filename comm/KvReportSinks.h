#pragma once
// Receivers of the device report analysis that live in higher layers (the
// alarm intake and the face data operations). They install themselves in the
// service registry; without one the reports are analysed but go nowhere.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

class DeviceIteminfo;
class QObject;

// The device a parameter wrapper reports for. The device object (a higher
// layer) implements it; a wrapper whose parent is no device reports nothing.
class KvReportingDevice {
public:
    virtual ~KvReportingDevice() = default;
    virtual DeviceIteminfo *reportingDevice() = 0;
    // The device that `parent` is, or null.
    static DeviceIteminfo *of(QObject *parent);
};

// The alarm intake of the client-side linkage (DevMsgDistributor).
class KvAlarmDistributor {
public:
    virtual ~KvAlarmDistributor() = default;
    virtual void distributeAlarm(DeviceIteminfo *device, int alarmKind, int channel, int value,
                                 const QDateTime &time) = 0;
};

// The face data operations (FaceOperateObj).
class KvFaceReportSink {
public:
    virtual ~KvFaceReportSink() = default;
    // AISceneShowPic on the device's own face-data object, when it has one.
    virtual void showScenePicture(DeviceIteminfo *device, int kind, const QJsonObject &report) = 0;
    // ParseNewFaceAlarmDatav1 on the process-wide face-data object.
    virtual void parseFaceAlarm(int kind, const QJsonArray &items, DeviceIteminfo *device) = 0;
};
