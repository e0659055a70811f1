#include "KvAlarmRowEnv.h"

#include "CXmlLanguage.h"
#include "KvAlarmTypes.h"
#include "alarm_tablemodel.h"
#include "kvChannelData.h"

namespace {
KvAlarmRowEnv *g_env = nullptr;
} // namespace

QString KvAlarmRowEnv::text(int id)
{
    return id == kvalarmtypes::kNoText ? QString() : LoadStringFromID(id);
}

QString KvAlarmRowEnv::remoteLogOperation(int)
{
    // The names of device-log operations arrive with the logs service.
    return QString();
}

KvAlarmLogValues KvAlarmRowEnv::channelAlarmLog(int type, kvChannelData *channel, const QDateTime &time)
{
    KvAlarmLogValues values;
    values.subType = kvalarmtypes::logSubType(type);
    if (values.isNull())
        return values;
    values.time = time;
    if (channel) {
        values.groupId = channel->getGroupID();
        values.deviceId = channel->getDeviceID();
        values.channelId = channel->getID();
    }
    return values;
}

void KvAlarmRowEnv::refreshTable()
{
    alarm_tablemodel::getATModel()->RefreshTable();
}

void KvAlarmRowEnv::addDeviceAlarmLog(DeviceIteminfo *, int, const QDateTime &, const QString &)
{
    // Device-level rows are written by the alarm log table once it is installed.
}

KvAlarmRowEnv *KvAlarmRowEnv::get()
{
    static KvAlarmRowEnv defaults;
    return g_env ? g_env : &defaults;
}

void KvAlarmRowEnv::set(KvAlarmRowEnv *env)
{
    g_env = env;
}
