#include "KvPreviewStandIns.h"

#include "KvAppSettings.h"
#include "kvChannelData.h"

#include <QDir>

KvFaceAlarmReport::KvFaceAlarmReport(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("KvFaceAlarmReport"));
    setFixedWidth(kWidth);
}

namespace {
struct RecordIndexState {
    QList<KvLocalRecordFileInfo> entries;
    QList<QPair<QDate, quint64>> days;
};
RecordIndexState &recordIndex()
{
    static RecordIndexState state;
    return state;
}

QString localFileName(const QString &folder, const QDateTime &now, kvChannelData *channel, const char *ext)
{
    const QString name = QStringLiteral("%1_%2_%3.%4")
                             .arg(channel ? channel->getDeviceID() : 0)
                             .arg(channel ? channel->getNO() + 1 : 0)
                             .arg(now.toString(QStringLiteral("yyyyMMddhhmmsszzz")))
                             .arg(QLatin1String(ext));
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}
} // namespace

QString KvLocalRecordIndex::recordFileName(const QDateTime &now, kvChannelData *channel)
{
    return localFileName(KvAppSettings::instance()->getRecordPath(), now, channel, "mp4");
}

QString KvLocalRecordIndex::captureFileName(const QDateTime &now, kvChannelData *channel)
{
    return localFileName(KvAppSettings::instance()->getCapturePath(), now, channel, "jpg");
}

void KvLocalRecordIndex::AddLocalManualRecordToList(const KvLocalRecordFileInfo &info)
{
    recordIndex().entries.append(info);
}

bool KvLocalRecordIndex::closeChannelEntry(quint64 channelId, const QDateTime &now)
{
    for (int i = recordIndex().entries.size() - 1; i >= 0; --i) {
        KvLocalRecordFileInfo &e = recordIndex().entries[i];
        if (e.channelId == channelId && !e.end.isValid()) {
            e.end = now;
            return true;
        }
    }
    return false;
}

void KvLocalRecordIndex::touchDay(const QDate &day, quint64 channelId, int)
{
    const QPair<QDate, quint64> key(day, channelId);
    if (!recordIndex().days.contains(key))
        recordIndex().days.append(key);
}

QList<KvLocalRecordFileInfo> KvLocalRecordIndex::entries() { return recordIndex().entries; }
QList<QPair<QDate, quint64>> KvLocalRecordIndex::days() { return recordIndex().days; }

void KvLocalRecordIndex::clear()
{
    recordIndex().entries.clear();
    recordIndex().days.clear();
}
