#include "KvLocalDiskInfo.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/statfs.h>

namespace {

constexpr int kMiBShift = 20;

void reportFailure()
{
    qDebug() << "ERROR: Call to GetDiskFreeSpaceEx() failed.";
}

bool queryVolume(const QString &path, struct statfs *out)
{
    return ::statfs(path.toUtf8().constData(), out) == 0;
}

} // namespace

KvLocalDiskInfo::KvLocalDiskInfo(QObject *parent) : QObject(parent) {}

KvLocalDiskInfo *KvLocalDiskInfo::instance()
{
    static KvLocalDiskInfo *s_instance = new KvLocalDiskInfo(nullptr);
    return s_instance;
}

quint64 KvLocalDiskInfo::getDiskFreeSpace(const QString &path) const
{
    struct statfs info {};
    if (!queryVolume(path, &info)) {
        reportFailure();
        return 0;
    }
    return (quint64(info.f_bfree) * quint64(info.f_bsize)) >> kMiBShift;
}

QString KvLocalDiskInfo::volumeProbePath(const QString &path)
{
    // "/data" and other paths without a second slash are asked whole.
    if (path.indexOf(QLatin1Char('/'), 1) < 0)
        return path;
    // A record folder on a disk mounted below /media/<user>/ must report
    // that disk, not the root volume: ask the folder itself, or the nearest
    // folder above it that exists.
    QString probe = QDir::cleanPath(path);
    while (!probe.isEmpty() && !QFileInfo::exists(probe)) {
        const int cut = probe.lastIndexOf(QLatin1Char('/'));
        if (cut < 0)
            return path;
        probe = cut == 0 ? QStringLiteral("/") : probe.left(cut);
    }
    return probe.isEmpty() ? path : probe;
}

bool KvLocalDiskInfo::getDiskSizeInfo(const QString &path, quint64 &totalMiB, quint64 &freeMiB) const
{
    struct statfs info {};
    if (!queryVolume(volumeProbePath(path), &info)) {
        reportFailure();
        return false;
    }
    totalMiB = (quint64(info.f_blocks) * quint64(info.f_bsize)) >> kMiBShift;
    freeMiB = (quint64(info.f_bavail) * quint64(info.f_bsize)) >> kMiBShift;
    return true;
}
