#pragma once
// One local file search request: a plain record passed by value through
// queued signals (registered as the meta type "KvFileSearch").
#include "KvDevParamWrap.h"

#include <QList>
#include <QMetaType>
#include <QtGlobal>

struct KvFileSearch
{
    static constexpr quint32 kMaxChannels = 2048;

    qint32 selectType = 0;   // 0 listed channels only, 1 channels not listed
    qint32 fileType = 0;     // 0 all, 1 manual, 2 download, 3 alarm, 4 alarm snapshots by type
    qint32 searchWidget = 0; // 0 snapshots, 1 recordings
    quint32 channelCount = 0;
    DateTime endTime;
    DateTime beginTime;
    quint64 channelIds[kMaxChannels] = {};
    quint64 alarmTypeMask[2] = {0, 0};

    // Fills channelIds and channelCount; false (record unchanged) when the
    // list does not fit, so that a caller refuses the search instead of
    // writing past the array.
    bool setChannels(const QList<quint64> &ids);
    // The first channelCount ids; empty when channelCount is out of range.
    QList<quint64> channels() const;
    void setAlarmType(int type);
    bool hasAlarmType(int type) const;
};

Q_DECLARE_METATYPE(KvFileSearch)
