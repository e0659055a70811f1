#pragma once
// What an alarm row needs from the services around it: UI texts, the alarm
// log and the row list. The application installs the real services; tests
// install recording fakes.
#include "KvAlarmLogValues.h"

#include <QDateTime>
#include <QString>
#include <functional>

class DeviceIteminfo;
class kvChannelData;

class KvAlarmRowEnv {
public:
    virtual ~KvAlarmRowEnv() = default;
    virtual QString text(int id);
    // Name of a device-log operation, empty for an unknown operation.
    virtual QString remoteLogOperation(int operation);
    // The channel alarm's log row, null for types that log nothing.
    virtual KvAlarmLogValues channelAlarmLog(int type, kvChannelData *channel, const QDateTime &time);
    // Writes one device-level alarm-log row at once.
    virtual void addDeviceAlarmLog(DeviceIteminfo *device, int subType, const QDateTime &time, const QString &text);
    // Asks the row list to show the rows again.
    virtual void refreshTable();

    // What the log subsystem lends the default services: the names of
    // device-log operations and the writer of device-level alarm rows.
    struct LogServices {
        std::function<QString(int operation)> operationName;
        std::function<void(DeviceIteminfo *, int subType, const QDateTime &, const QString &)> deviceLog;
    };
    static void setLogServices(LogServices services);

    // The installed services (null restores the defaults).
    static KvAlarmRowEnv *get();
    static void set(KvAlarmRowEnv *env);
};
