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

template <class F>
void setHook(F &slot, F f)
{
    QMutexLocker l(&g_hookMutex);
    slot = std::move(f);
}

// A copy taken under the lock, so the hook runs without holding it.
template <class F>
F hook(const F &slot)
{
    QMutexLocker l(&g_hookMutex);
    return slot;
}

// The factory runs under the lock, so it cannot be swapped while it builds.
template <class T, class F>
T *make(const F &factory)
{
    QMutexLocker l(&g_hookMutex);
    return factory ? factory() : new T;
}
} // namespace

namespace KvDbHooks {

void setDeviceFactory(DeviceFactory f) { setHook(g_deviceFactory, std::move(f)); }
void setGroupFactory(GroupFactory f) { setHook(g_groupFactory, std::move(f)); }
void setChannelFactory(ChannelFactory f) { setHook(g_channelFactory, std::move(f)); }
void setStringSource(StringSource f) { setHook(g_strings, std::move(f)); }
void setAlarmConfigRemover(AlarmConfigRemover f) { setHook(g_alarmRemover, std::move(f)); }

KvDeviceRecord *newDevice() { return make<KvDeviceRecord>(g_deviceFactory); }
KvGroupRecord *newGroup() { return make<KvGroupRecord>(g_groupFactory); }
KvChannelRecord *newChannel() { return make<KvChannelRecord>(g_channelFactory); }
QString loadString(int id)
{
    const StringSource s = hook(g_strings);
    return s ? s(id) : QString::number(id);
}
void removeAlarmConfig(const QList<quint64> &ids, bool channels)
{
    const AlarmConfigRemover r = hook(g_alarmRemover);
    if (r)
        r(ids, channels);
}

} // namespace KvDbHooks
