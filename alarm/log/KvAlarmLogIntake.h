#pragma once
// The intake's alarm-log rows into TAlarmLog: each batch of channel alarm
// rows (values) becomes one transaction of bound inserts.
#include "KvAlarmLogTable.h"
#include "KvAlarmLogValues.h"

namespace kvalarmlog {
// Level-5 rows (user, group, device, channel) of the values, in order; null
// values are left out.
QVector<KvAlarmLogEntry> channelEntries(const QVector<KvAlarmLogValues> &values, qint64 userId);
// Queues one batch on the "Alarm" worker; returns at once.
void writeIntakeBatch(const QVector<KvAlarmLogValues> &values, qint64 userId);
} // namespace kvalarmlog
