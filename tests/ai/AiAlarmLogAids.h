#pragma once
// The alarm-log row the AI alarm tests have written for a face alarm on a
// channel node (the client's wording of the row is not what they test).
#include "KvAlarmLogTable.h"
#include "kvChannelData.h"

#include <QDateTime>

namespace aitest {

inline KvAlarmLogEntry alarmLogRow(int type, kvChannelData *node, const QDateTime &time)
{
    KvAlarmLogEntry row;
    row.level = 5;
    row.groupId = 3;
    row.deviceId = node->getDeviceID();
    row.channelId = node->getID();
    row.subType = quint8(type);
    row.content = quint32(type);
    row.time = time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return row;
}

} // namespace aitest
