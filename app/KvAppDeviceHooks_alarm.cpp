// The device objects' alarm reports reach the intake; a device that logs
// out ends its linkage; immediate alarms reach the urgent alarm list.
#include "DevMsgDistributor.h"
#include "KvAppAlarmEngine.h"
#include "KvAppDeviceHooks.h"
#include "Dialog_Alarm.h"
#include "KvWindBase.h"
#include "alarm_tablemodel.h"

void KvAppDeviceHooks::insertJsonAlarmData(DeviceIteminfo *device, const QJsonObject &json)
{
    if (DevMsgDistributor *intake = kvappalarm::intake())
        intake->insertJsonAlarmData(device, json);
}

void KvAppDeviceHooks::videoLossRsp(DeviceIteminfo *device, int channel, bool lost)
{
    if (DevMsgDistributor *intake = kvappalarm::intake())
        intake->videoLossRsp(device, channel, lost);
}

void KvAppDeviceHooks::processDelRealDev(DeviceIteminfo *device, bool unused)
{
    // Its waiting alarms stay: they are still dispatched and logged.
    alarm_tablemodel::getATModel()->processDelRealDev(device, unused);
}

bool KvAppDeviceHooks::hasAlarmDialog() const { return KvWindBase::Alarmdialog != nullptr; }

void KvAppDeviceHooks::addUrgentAlarm(const QString &time, const QString &deviceName, const QString &kind,
                                      const QString &content, DeviceIteminfo *device)
{
    Dialog_Alarm *list = KvWindBase::Alarmdialog;
    if (!list)
        return;
    emit list->urgentAlarmSig();
    EagerAlarm alarm;
    alarm.time = time;
    alarm.devName = deviceName;
    alarm.alarmType = kind;
    alarm.alarmInfo = content;
    alarm.device = device;
    list->inSertAlarmList(alarm);
}
