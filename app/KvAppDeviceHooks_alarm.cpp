// The device objects' alarm reports reach the intake; a device that logs
// out ends its linkage.
#include "DevMsgDistributor.h"
#include "KvAppAlarmEngine.h"
#include "KvAppDeviceHooks.h"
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
