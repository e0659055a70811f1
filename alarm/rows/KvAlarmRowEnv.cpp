#include "KvAlarmRowEnv.h"

#include "CXmlLanguage.h"
#include "KvAlarmTypes.h"
#include "alarm_tablemodel.h"
#include "kvChannelData.h"

namespace {
KvAlarmRowEnv *g_env = nullptr;

KvAlarmRowEnv::LogServices &logServices()
{
    static KvAlarmRowEnv::LogServices services;
    return services;
}
} // namespace

QString KvAlarmRowEnv::text(int id)
{
    return id == kvalarmtypes::kNoText ? QString() : LoadStringFromID(id);
}

void KvAlarmRowEnv::setLogServices(LogServices services)
{
    logServices() = std::move(services);
}

QString KvAlarmRowEnv::remoteLogOperation(int operation)
{
    return logServices().operationName ? logServices().operationName(operation) : QString();
}

KvAlarmLogValues KvAlarmRowEnv::channelAlarmLog(int type, kvChannelData *channel, const QDateTime &time)
{
    KvAlarmLogValues values;
    values.subType = kvalarmtypes::logSubType(type);
    if (values.isNull())
        return values;
    values.content = kvalarmtypes::logContent(type);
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

void KvAlarmRowEnv::addDeviceAlarmLog(DeviceIteminfo *device, int subType, const QDateTime &time, const QString &text)
{
    if (logServices().deviceLog)
        logServices().deviceLog(device, subType, time, text);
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
