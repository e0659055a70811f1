#pragma once
// The alarm processor as the session layer sees it: device alarms are handed
// over here and processed on the alarm worker. The alarm subsystem installs
// its processor at start-up; with none installed the alarms are dropped.
#include <QByteArray>
#include <QtGlobal>

class KvAlarmProcessor {
public:
    virtual ~KvAlarmProcessor() = default;
    // Queues one alarm (65502: HTTP alarm information JSON, 0: ONVIF alarm
    // status JSON, other kinds binary records) and returns at once.
    virtual void processAlarm(quint64 devId, int kind, const QByteArray &bytes) = 0;
    // Resets the device's per-channel alarm state after a login.
    virtual void refresh(quint64 devId, int channels, int analogChannels, int alarmChannels, int magicChannels,
                         int devType) = 0;
};

// Installs (or, with null, removes) the process-wide alarm processor.
void kvSetAlarmProcessor(KvAlarmProcessor *processor);
KvAlarmProcessor *kvAlarmProcessor();
