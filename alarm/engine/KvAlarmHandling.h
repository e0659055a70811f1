#pragma once
// The alarm engine: device sessions hand it alarm and status reports from SDK
// threads; it queues them, decodes them on its own worker thread into
// per-channel alarm state, finds alarm starts and ends and emits them as alarm
// JSON (processFinished, queued to the receivers' threads).
#include "KvAlarmProcessor.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>

class kvDiskWorkThreadWrap;

// What the engine knows of one connected device.
struct AlarmDeviceInfo {
    int channelNum = 0;
    int analogChannelNum = 0;
    int magicChannelNum = 0;
    int alarmChannelsFlag = 0;
    int deviceType = 0;
    QList<char> channelStatus;
};

struct AlarmStateKey {
    qint16 channel = 0;
    qint16 alarmType = 0;
    bool operator<(const AlarmStateKey &o) const
    {
        return channel != o.channel ? channel < o.channel : alarmType < o.alarmType;
    }
};

struct DeviceAlarmState {
    QMap<AlarmStateKey, char> pending;
    QMap<AlarmStateKey, qint64> active;
};

struct AlarmReportItem {
    quint64 devId = 0;
    int kind = 0;
    QByteArray data;
};

struct AiAlarmItem {
    quint64 devId = 0;
    qint16 alarmType = 0;
    qint16 channel = 0;
    char state = 0;
};

class KvAlarmHandling : public QObject, public KvAlarmProcessor {
    Q_OBJECT
public:
    // Report kinds that are not binary records.
    static constexpr int kKindOnvifStatus = 0;
    static constexpr int kKindHttpPush = 65502;
    // processFinished types.
    enum EventType {
        EventAlarmList = 0,
        EventChannelStatus = 1,
        EventNotice = 2,
        EventHdd = 4,
        EventAbility = 5,
        EventUpgradeCheck = 6,
        EventLogInfo = 7,
        EventAiSnap = 10,
        EventAutoPreview = 11,
    };
    static constexpr int kCacheIntervalMs = 1000;
    static constexpr int kTimeoutTickMs = 10000;
    // An alarm still on this long after its start ends at the next tick.
    static constexpr qint64 kAlarmLifetimeMs = 89999;
    // Safety bound of each queue while nothing drains it; drops are counted.
    static constexpr int kMaxQueuedItems = 100000;
    // Channels the engine keeps per device (a device cannot announce more).
    static constexpr int kMaxChannels = 1024;
    // Record sizes of the two binary forms and the channels the bitmap covers.
    static constexpr int kBitmapRecordBytes = 104;
    static constexpr int kSingleRecordBytes = 28;
    static constexpr int kBitmapChannels = 288;

    // Makes the engine and starts its worker and cache timer at once, so that
    // reports queued before the first login are drained.
    explicit KvAlarmHandling(QObject *parent = nullptr);
    ~KvAlarmHandling() override;

    // The process-wide engine, made on first call (in the GUI thread) and
    // installed as the session layer's alarm processor; null after exit.
    static KvAlarmHandling *instance();

    // Starts the worker when none runs (after stopThread a new one).
    void init();
    void refresh(quint64 devId, int channels, int analogChannels, int alarmChannels, int magicChannels,
                 int devType) override;
    void deleteDevice(quint64 devId);
    void processAlarm(quint64 devId, int kind, const QByteArray &data) override;
    void processAlarmByAI(quint64 devId, int alarmType, int channel, char state);
    // Stops the worker (shut-down); queued reports stay undrained.
    void stopThread();

    // The worker, or null while none runs.
    kvDiskWorkThreadWrap *workerThread() const { return m_alarmThread.load(); }
    // A worker runs or is still ending after stopThread (the closing screen waits for it).
    bool isWorkerRunning() const;
    // Reports and AI items dropped by the queue bound.
    qint64 droppedItems() const { return m_dropped.load(); }

    // Adds the JSON key of one alarm type with its state; other types leave obj unchanged.
    static void getAlarmJson(int alarmType, char state, QJsonObject &obj);
    // The JSON key of an alarm type, empty for types without one.
    static QString alarmJsonKey(int alarmType);
    // The alarm type of a binary record kind (sub-type flags for kind 251), -1 for none.
    static int alarmTypeOfKind(int kind, quint32 flags);
    // The alarm type of an intelligent sub-type, -1 for none.
    static int alarmTypeOfSubtype(const QString &subtype);
    // The connect status code of a "connect_status" text.
    static char connectStatusCode(const QString &text);

public slots:
    void checkAlarmTimeout();
    void cacheTimeout();

signals:
    void processFinished(quint64 devID, int type, QJsonObject json);

private:
    void drain();
    void submitAlarm(quint64 devId);
    void setPending(quint64 devId, int channel, int alarmType, char state);
    void emitAlarmList(quint64 devId, const QJsonArray &list, qint64 nowMs);

    void processHttpAlarm(quint64 devId, const QByteArray &text);
    int getChannelIndex(quint64 devId, const QString &name) const;
    void analyzeIntAlarm(quint64 devId, const QJsonObject &item, int channel);

    void processMediaAlarm(quint64 devId, int kind, const QByteArray &record);
    void fillAlarmStatus(quint64 devId, int kind, char state, int channel, quint32 flags);
    void processClientAlarm(quint64 devId, const QByteArray &text);

    // Worker thread only.
    QMap<quint64, AlarmDeviceInfo> m_devices;
    QMap<quint64, DeviceAlarmState> m_states;
    // Guarded by m_queueMutex.
    QList<AlarmReportItem> m_reports;
    QList<AiAlarmItem> m_aiItems;
    QTimer m_cacheTimer;
    QMutex m_queueMutex;
    // Read on SDK threads while stopThread clears it: m_threadMutex keeps the
    // worker alive for a post made under it.
    std::atomic<kvDiskWorkThreadWrap *> m_alarmThread{nullptr};
    QMutex m_threadMutex;
    // The worker handed over by stopThread, until it has ended (GUI thread).
    QPointer<kvDiskWorkThreadWrap> m_endingThread;
    std::atomic<qint64> m_dropped{0};
};
