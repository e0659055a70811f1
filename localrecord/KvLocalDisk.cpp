#include "KvLocalDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

namespace kvlocaldisk {

QString nearestExistingFolder(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QString current = QDir::cleanPath(QDir(path).absolutePath());
    for (;;) {
        const QFileInfo info(current);
        if (info.exists() && info.isDir())
            return current;
        const QString parent = info.absolutePath();
        if (parent == current)
            return QString();
        current = parent;
    }
}

Volume volumeOf(const QString &folder)
{
    Volume v;
    const QString at = nearestExistingFolder(folder);
    if (at.isEmpty())
        return v;
    const QStorageInfo storage(at);
    if (!storage.isValid())
        return v;
    v.root = storage.rootPath();
    v.device = storage.device();
    v.valid = true;
    return v;
}

bool sameVolume(const QString &a, const QString &b)
{
    const Volume va = volumeOf(a);
    const Volume vb = volumeOf(b);
    return va.valid && vb.valid && va.root == vb.root && va.device == vb.device;
}

namespace {
constexpr quint64 kMiB = 1024 * 1024;

QStorageInfo storageAt(const QString &folder)
{
    const QString at = nearestExistingFolder(folder);
    return at.isEmpty() ? QStorageInfo() : QStorageInfo(at);
}
} // namespace

quint64 freeMiB(const QString &folder)
{
    const QStorageInfo s = storageAt(folder);
    return s.isValid() && s.isReady() ? quint64(qMax<qint64>(s.bytesAvailable(), 0)) / kMiB : 0;
}

quint64 totalMiB(const QString &folder)
{
    const QStorageInfo s = storageAt(folder);
    return s.isValid() && s.isReady() ? quint64(qMax<qint64>(s.bytesTotal(), 0)) / kMiB : 0;
}

quint64 defaultReserveMiB(quint64 availableMiB)
{
    if (availableMiB >= 12288)
        return 9216;
    if (availableMiB > 1024)
        return availableMiB - 1024;
    return availableMiB + 1;
}

QString gbText(quint64 mib) { return QLocale::c().toString(double(mib) / 1024.0, 'f', 3); }

bool removeEmptyFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || !QFileInfo(info.absolutePath()).isDir())
        return false;
    // rmdir refuses a folder that holds anything.
    return QDir().rmdir(folder);
}

QString pictureOf(const QString &recordFile)
{
    const int dot = recordFile.lastIndexOf(QLatin1Char('.'));
    const int slash = recordFile.lastIndexOf(QLatin1Char('/'));
    return (dot > slash ? recordFile.left(dot) : recordFile) + QStringLiteral(".png");
}

bool deleteRecordFile(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return true;
    if (!QFile::remove(path))
        return false;
    const QString picture = pictureOf(path);
    if (picture != path)
        QFile::remove(picture);
    return true;
}

} // namespace kvlocaldisk
