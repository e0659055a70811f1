#include "KvFileSearch.h"

bool KvFileSearch::setChannels(const QList<quint64> &ids)
{
    if (ids.size() > int(kMaxChannels))
        return false;
    channelCount = quint32(ids.size());
    for (int i = 0; i < ids.size(); ++i)
        channelIds[i] = ids.at(i);
    return true;
}

QList<quint64> KvFileSearch::channels() const
{
    QList<quint64> out;
    if (channelCount > kMaxChannels)
        return out;
    out.reserve(int(channelCount));
    for (quint32 i = 0; i < channelCount; ++i)
        out.append(channelIds[i]);
    return out;
}

void KvFileSearch::setAlarmType(int type)
{
    if (type < 0)
        return;
    alarmTypeMask[type < 64 ? 0 : 1] |= quint64(1) << (type % 64);
}

bool KvFileSearch::hasAlarmType(int type) const
{
    if (type < 0)
        return false;
    return (alarmTypeMask[type < 64 ? 0 : 1] >> (type % 64)) & 1u;
}
