#include "KvDbRecords.h"

#include <QVariant>
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex g_hookMutex;
KvDbHooks::DeviceFactory g_deviceFactory;
KvDbHooks::GroupFactory g_groupFactory;
KvDbHooks::ChannelFactory g_channelFactory;
KvDbHooks::StringSource g_strings;
KvDbHooks::AlarmConfigRemover g_alarmRemover;
} // namespace

namespace KvDbHooks {

void setDeviceFactory(DeviceFactory f)
{
    QMutexLocker l(&g_hookMutex);
    g_deviceFactory = std::move(f);
}
void setGroupFactory(GroupFactory f)
{
    QMutexLocker l(&g_hookMutex);
    g_groupFactory = std::move(f);
}
void setChannelFactory(ChannelFactory f)
{
    QMutexLocker l(&g_hookMutex);
    g_channelFactory = std::move(f);
}
void setStringSource(StringSource f)
{
    QMutexLocker l(&g_hookMutex);
    g_strings = std::move(f);
}
void setAlarmConfigRemover(AlarmConfigRemover f)
{
    QMutexLocker l(&g_hookMutex);
    g_alarmRemover = std::move(f);
}

KvDeviceRecord *newDevice()
{
    QMutexLocker l(&g_hookMutex);
    return g_deviceFactory ? g_deviceFactory() : new KvDeviceRecord;
}
KvGroupRecord *newGroup()
{
    QMutexLocker l(&g_hookMutex);
    return g_groupFactory ? g_groupFactory() : new KvGroupRecord;
}
KvChannelRecord *newChannel()
{
    QMutexLocker l(&g_hookMutex);
    return g_channelFactory ? g_channelFactory() : new KvChannelRecord;
}
QString loadString(int id)
{
    StringSource s;
    {
        QMutexLocker l(&g_hookMutex);
        s = g_strings;
    }
    return s ? s(id) : QString::number(id);
}
void removeAlarmConfig(const QList<quint64> &ids, bool channels)
{
    AlarmConfigRemover r;
    {
        QMutexLocker l(&g_hookMutex);
        r = g_alarmRemover;
    }
    if (r)
        r(ids, channels);
}

} // namespace KvDbHooks
