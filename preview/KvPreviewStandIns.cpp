#include "KvPreviewStandIns.h"

#include "KvAppSettings.h"
#include "kvChannelData.h"

#include <QDir>

namespace {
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
