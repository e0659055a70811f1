#pragma once
// One row of the client's alarm list: one alarm on one channel node, with its
// texts, its alarm-log row and what the linkage did for it.
#include "AlarmCache.h"
#include "KvAlarmRowEnv.h"
#include "KvAlarmTypes.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>

class DeviceIteminfo;
class kvChannelData;

// A handling note of a row.
struct ProcessInfo {
    QString user;
    QString note;
    QString time;
};

class alarm_modelitem : public QObject {
    Q_OBJECT
public:
    alarm_modelitem(DeviceIteminfo *device, const AlarmCache &alarm, kvChannelData *channel,
                    QObject *parent = nullptr);
    // A parentless copy of every member, identity and notes included.
    explicit alarm_modelitem(const alarm_modelitem *other);

    void setAlarmInfo(DeviceIteminfo *device, const AlarmCache &alarm, kvChannelData *channel);

    int alarmType() const;
    QString getAlarmType() const;
    QString getsubAlarmType() const;
    static bool isAIType(int type);
    static QList<kvChannelData *> getChannel(DeviceIteminfo *device, int channel);

    void SetUpdataReordStatus(const QString &path, bool requested);
    void addProcessRecord(const ProcessInfo &info);

    QString m_devName;
    QString m_chName;
    kvChannelData *m_channel = nullptr;
    QDateTime m_time;
    qint32 m_type = ALARM_MOTION;
    QString m_alarmText;
    bool m_valid = true;
    qint32 m_state = 0;
    bool m_reserved = false;
    QString m_capturePath;
    QString m_recordPath;
    // The alarm-log row the intake writes in its batch (values, not SQL).
    KvAlarmLogValues m_logText;
    bool m_captureRequested = false;
    bool m_recordStatus = false;
    bool m_recordRequested = false;
    quint64 m_id = 0;
    qint32 m_level = 0;
    bool m_checkMark = false;
    bool m_capturePending = false;
    bool m_inList = false;
    QList<ProcessInfo> m_processRecords;

signals:
    void SendUpdataTab(QString path);

public slots:
    void RecUpdataTab(QString path);

private:
    void setDeviceLogInfo(DeviceIteminfo *device, const AlarmCache &alarm);
    void setDescription();

    static std::atomic<quint64> s_index;
};
