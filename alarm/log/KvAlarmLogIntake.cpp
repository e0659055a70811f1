#include "KvAlarmLogIntake.h"

#include "KvDate.h"

namespace {
constexpr int kChannelLevel = 5;
const char kLogTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
} // namespace

namespace kvalarmlog {

QVector<KvAlarmLogEntry> channelEntries(const QVector<KvAlarmLogValues> &values, qint64 userId)
{
    QVector<KvAlarmLogEntry> entries;
    entries.reserve(values.size());
    for (const KvAlarmLogValues &v : values) {
        if (v.isNull())
            continue;
        KvAlarmLogEntry e;
        e.level = kChannelLevel;
        e.userId = userId;
        e.groupId = v.groupId;
        e.deviceId = v.deviceId;
        e.channelId = v.channelId;
        e.time = KvDateTime::toString(v.time, QLatin1String(kLogTimeFormat));
        e.subType = quint8(v.subType);
        e.content = quint32(v.contentCode());
        e.comment = v.comment;
        entries << e;
    }
    return entries;
}

void writeIntakeBatch(const QVector<KvAlarmLogValues> &values, qint64 userId)
{
    const QVector<KvAlarmLogEntry> entries = channelEntries(values, userId);
    if (entries.isEmpty())
        return;
    KvAlarmLogTable table;
    table.addAlarmLog(entries);
}

} // namespace kvalarmlog
