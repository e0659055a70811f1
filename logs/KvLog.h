#pragma once
// The writer of the client's own logs: system rows (log-ins, locks, log
// searches and exports, account changes), operation rows (devices, groups,
// channels, previews, playback) and alarm rows, stamped with the current
// account and the time; the retention purge; the searches of the log page.
// Every entry point runs on the GUI thread.
#include "KvAlarmLogTable.h"
#include "KvLogRecords.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>

class DeviceIteminfo;
class KvUser;
class kvChannelData;
class kvGroupData;

class KvLog : public QObject
{
    Q_OBJECT
public:
    explicit KvLog(QObject *parent = nullptr);

    // The one writer; null once it has been destroyed at process exit.
    static KvLog *instance();

    // ---- operation log ----
    void AddDeviceOperation(DeviceIteminfo *device);
    void ModifyDeviceOperation(DeviceIteminfo *device);
    void DelDeviceOperation(DeviceIteminfo *device);
    void SetDeviceParameter(DeviceIteminfo *device);
    void AddGroupOperation(kvGroupData *group);
    void ModifyGroupOperation(kvGroupData *group);
    void DelGroupOperation(kvGroupData *group);
    void AddGroupChannelOperation(kvChannelData *channel);
    void ModifyGroupChannelOperation(kvChannelData *channel);
    void DelGroupChannelOperation(kvChannelData *channel);
    void StartNetworkPreviewOperation(kvChannelData *channel);
    void StopNetworkPreviewOperation(kvChannelData *channel);
    void PtzCtr(kvChannelData *channel);
    void SetCameraParameter(kvChannelData *channel);
    void StartRemotePlaybackOperation(kvChannelData *channel);
    void StopRemotePlaybackOperation(kvChannelData *channel);
    void StartLocalPlaybackOperation(kvChannelData *channel);
    void StopLocalPlaybackOperation(kvChannelData *channel);

    // ---- system log ----
    void UserLogin();
    void UserLogoff();
    void Lock();
    void Unlock();
    bool LogSearchOperation();
    void LogBackupOperation();
    void AddUserAccountOperation(const QString &name);
    void ModifyUserAccountOperation(const QString &name);
    void DelUserAccountOperation(const QString &name);

    // ---- alarm log ----
    // The channel-level row of a client alarm type, as values for the alarm
    // log table (which binds them); level 0 (nothing to write) for a type
    // that is not logged.
    KvAlarmLogEntry chAlarm(int alarmType, kvChannelData *channel, const QDateTime &time);
    // Writes a group-level row for the device at once.
    static void addAlarmLog_dev(DeviceIteminfo *device, int subType, const QDateTime &time, const QString &text);
    // A device row with the given level and content code, as values.
    KvAlarmLogEntry devAlarm(DeviceIteminfo *device, int subType, int level, const QDateTime &time, int contentCode);

    // ---- searches and retention ----
    static QStringList getLogSubTypeList(int mainType);
    // Starts a search; the rows reach the receiver later as one QlogEvent.
    static void getLogs(KvUser *user, QList<kvChannelData *> &channels, bool flag, int typeIndex,
                        const QDateTime &from, const QDateTime &to, int mainType, QObject *receiver);
    static int getDaysFromIndex(int index);
    // Purges the rows past the retention and arms the timer for the next midnight.
    static void delLogsAndSetLogTimer();
    // Deletes every alarm, operation and system row dated strictly before `time`.
    static void deleteLogsByTime(const QDateTime &time);
    // The first kept moment for a retention index at `now` (midnight that
    // keeps today and the 6, 14 or 29 days before it).
    static QDateTime cutOff(const QDateTime &now, int index);
    // Milliseconds from `now` to the next midnight, at least one second.
    static qint64 msToNextMidnight(const QDateTime &now);
    // The current local time (the process clock).
    static QDateTime now();

private:
    void addOperationLog_internalForDev(DeviceIteminfo *device, KvOperationLog::OperationSubType type,
                                        KvOperationLog::OperationManner manner, KvLogBaseClass::LogLevel level);
    void addOperationLog_internalForGrp(kvGroupData *group, KvOperationLog::OperationSubType type,
                                        KvOperationLog::OperationManner manner, KvLogBaseClass::LogLevel level);
    void addOperationLog_internalForCh(kvChannelData *channel, KvOperationLog::OperationSubType type,
                                       KvOperationLog::OperationManner manner, KvLogBaseClass::LogLevel level);
    void addSystemLog_internal(KvSystemLog::SystemSubType type, const QString &comment);
    static bool autoAssignment(KvOperationLog &log);
    static void store(KvOperationLog &log, KvOperationLog::OperationSubType type,
                      KvOperationLog::OperationManner manner, KvLogBaseClass::LogLevel level);
};
