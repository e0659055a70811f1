#pragma once
// An alarm processor that records what the session layer hands it.
#include "KvAlarmProcessor.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

// Called on the SDK's threads: every access is locked, readers take copies.
class RecordingProcessor : public KvAlarmProcessor {
public:
    struct Alarm {
        quint64 devId;
        int kind;
        QByteArray bytes;
    };
    struct Refresh {
        quint64 devId;
        int channels, analog, alarm, magic, type;
    };
    void processAlarm(quint64 devId, int kind, const QByteArray &bytes) override
    {
        QMutexLocker lock(&m_mutex);
        m_alarms.append({devId, kind, bytes});
    }
    void refresh(quint64 devId, int channels, int analog, int alarm, int magic, int type) override
    {
        QMutexLocker lock(&m_mutex);
        m_refreshes.append({devId, channels, analog, alarm, magic, type});
    }
    QList<Alarm> alarms() const
    {
        QMutexLocker lock(&m_mutex);
        return m_alarms;
    }
    QList<Refresh> refreshes() const
    {
        QMutexLocker lock(&m_mutex);
        return m_refreshes;
    }

private:
    mutable QMutex m_mutex;
    QList<Alarm> m_alarms;
    QList<Refresh> m_refreshes;
};
