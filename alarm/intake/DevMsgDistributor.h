#pragma once
// The client's intake of device alarms (GUI thread). Alarms wait in a bounded,
// per-device queue; every 500 ms at most 50 go to the linkage engine, devices
// in turn. Every alarm's log row is written, also when its linkage was dropped
// in a storm; drops are counted and reported at most once per second.
#include "AlarmCache.h"
#include "KvAlarmIntakeQueue.h"
#include "KvAlarmLogValues.h"
#include "KvReportSinks.h"

#include <QObject>
#include <QVector>

#include <functional>

class QTimer;
class DeviceIteminfo;
class devBase;

// What the intake hands alarms to: the linkage engine and its log rows.
class KvAlarmLinkage {
public:
    virtual ~KvAlarmLinkage() = default;
    // Runs the linkage of one alarm; returns its alarm-log row (may be null).
    virtual KvAlarmLogValues addAlarm(DeviceIteminfo *device, const AlarmCache &alarm) = 0;
    // Lists a device log alarm without linkage.
    virtual void addCurDevJsonAlarm(DeviceIteminfo *device, const AlarmCache &alarm) = 0;
    // The alarm-log row of an alarm whose linkage was dropped.
    virtual KvAlarmLogValues logText(DeviceIteminfo *device, const AlarmCache &alarm) = 0;
};

class DevMsgDistributor : public QObject, public KvAlarmDistributor {
    Q_OBJECT
public:
    static constexpr int kDrainIntervalMs = 500;
    static constexpr qint64 kDropWarningIntervalMs = 1000;

    struct Hooks {
        KvAlarmLinkage *linkage = nullptr;
        // Writes one batch of alarm-log rows (not called in direct device login).
        std::function<void(const QVector<KvAlarmLogValues> &)> writeLog;
        // Tells the live windows of a channel that its video was lost or is back.
        std::function<void(DeviceIteminfo *, int channel, bool lost)> videoLoss;
        // Hands a processed alarm message back to the device object.
        std::function<void(quint64 deviceId, int kind, const QJsonObject &json)> handBack;
        std::function<bool()> directLogin;
        std::function<bool()> restrictAlarmTypes;
        std::function<qint64()> clockMs;
        bool noAudioOutput = false;
    };

    explicit DevMsgDistributor(Hooks hooks, QObject *parent = nullptr);
    ~DevMsgDistributor() override;

    void distributeAlarm(DeviceIteminfo *device, int type, int channel, int state,
                         const QDateTime &time) override;
    void insertJsonAlarmData(DeviceIteminfo *device, const QJsonObject &json);
    void insertFRLPRAlarmData(DeviceIteminfo *device, int channel, const QJsonObject &json, int type);
    void videoLossRsp(DeviceIteminfo *device, int channel, bool lost);
    bool isoverlimit() const { return m_queue.isFull(); }
    void removeAlarmDev(DeviceIteminfo *device);
    void StopTimer();

    void alarmSoundControl(bool on) { m_soundOn = on; }
    bool getAlarmSoundSwitch() const { return m_soundOn && !m_hooks.noAudioOutput; }
    void alarmPopupControl(bool on) { m_popupOn = on; }
    bool getAlarmPopupSwitch() const { return m_popupOn; }
    // Switches the sound of one play session of a device session object
    // (1 on, 0 off); nothing without a session object.
    void openSound(devBase *device, void *const &session, int on);
    void closeSound() { emit closeSoundRequest(); }

    int cachedCount() const { return m_queue.size(); }
    quint64 linkageDropped() const { return m_queue.droppedCount(); }

    // The types that pass when the edition restricts alarm types.
    static bool isRestrictedTypeAllowed(int type);

public slots:
    void processAlarmCache();
    void disturbuteAlarm(quint64 deviceId, int kind, const QJsonObject &json);

signals:
    void closeSoundRequest();
    // The running count of alarms whose linkage was dropped (for the alarm bar).
    void linkageDroppedChanged(quint64 total);

private:
    void enqueue(DeviceIteminfo *device, const AlarmCache &alarm);
    void reportDrops();

    Hooks m_hooks;
    KvAlarmIntakeQueue m_queue;
    QTimer *m_drainTimer = nullptr;
    QVector<KvAlarmLogValues> m_droppedLogs; // log rows of dropped alarms, written with the next batch
    quint64 m_reportedDrops = 0;
    qint64 m_lastDropWarningMs = -1;
    bool m_soundOn = false;
    bool m_popupOn = false;
};
