#pragma once
// The in-memory alarm linkage settings of every channel and device, the
// schedules the linkage arms by, and the armed test of one alarm.
#include "KvChannelAlarmConfigTable.h"
#include "KvStartupServices.h"
#include "ScheduleInfo.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QPair>

#include <atomic>
#include <functional>

class kvChannelData;

class kvChannelAlarm : public QObject,
                       public KvStartupChannelAlarm,
                       public KvScheduleStore,
                       public KvChannelAlarmSink {
    Q_OBJECT
public:
    using Key = QPair<quint64, bool>; // (owner id, channel level)
    static constexpr int kSavedText = 690;
    static constexpr int kSaveFailedText = 691;
    static constexpr int kSaveWaitSeconds = 35;
    static constexpr int kSaveMessageMs = 3000;

    explicit kvChannelAlarm(QObject *parent = nullptr);
    ~kvChannelAlarm() override;

    // The stored records (GUI thread); owned here.
    static QMap<Key, KvChannelAlarmConfig *> m_alarmChs;
    // Channel ids of a device (for device records in the alarm recording count).
    static void setDeviceChannels(std::function<QList<quint64>(quint64)> lookup);

    // KvStartupChannelAlarm
    void readAlarmConfig(QObject *receiver) override;
    void checkChannelAlarm(const QMap<quint64, kvChannelData *> &channels) override;

    // KvScheduleStore: loads the schedules (blocking) on first use, so a
    // schedule list made at any time holds the user's schedules.
    QList<const ScheduleInfo *> loadedSchedules() const override;
    bool addAlarmSchedule(ScheduleInfo *info) override;
    bool modifyAlarmSchedule(ScheduleInfo *info) override;
    bool delAlarmSchedule(ScheduleInfo *info) override;
    void resetDelSchedule(const QList<quint64> &ids) override;

    // KvChannelAlarmSink (database worker): queued to the GUI thread.
    void addAlarmConfigs(const QList<KvChannelAlarmConfig *> &records) override;
    void delAlarmConfigs(const QList<quint64> &ids, bool isChannel) override;
    void modifyAlarmConfigs(bool ok) override;

    // Saves every modified record (copies taken here, on the GUI thread).
    void saveAlarmConfig();

    // Whether the record's schedule arms the alarm type at time (the time of the alarm).
    static bool checkAlarmConfig(const KvChannelAlarmConfig *config, int alarmType, const QDateTime &time);
    // Channels that record on alarm; kept on the GUI thread, read from any thread.
    static int getalarmChsCount() { return s_alarmChsCount.load(); }
    void recountAlarmChannels();

signals:
    void StopWaitreq();
    void addChnConfig(const QList<KvChannelAlarmConfig *> &records);
    void delChnConfig(const QList<quint64> &ids, bool isChannel);
    void ModifyChnConfigReq(bool ok);
    // A save ended (after the message); for callers that wait on it.
    void saveFinished(bool ok);

private slots:
    void addChnConfigRes(const QList<KvChannelAlarmConfig *> &records);
    void delChnConfigRes(const QList<quint64> &ids, bool isChannel);
    void getDBnotify(bool ok);
    void StopWaitingRes();

private:
    void ensureSchedules() const;

    KvChannelAlarmConfigTable m_table;
    mutable QList<ScheduleInfo *> m_schedules;
    mutable bool m_schedulesLoaded = false;
    static std::atomic<int> s_alarmChsCount;
};
