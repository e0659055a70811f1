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

// The canonical form of a folder, with one trailing "/".
QString canonicalFolder(const QString &folder)
{
    const QString c = QFileInfo(folder).canonicalFilePath();
    if (c.isEmpty())
        return c;
    return c.endsWith(QLatin1Char('/')) ? c : c + QLatin1Char('/');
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

bool isRecordFileName(const QString &path)
{
    static const QStringList suffixes{QStringLiteral("mp4"), QStringLiteral("avi"), QStringLiteral("kf"),
                                      QStringLiteral("mf"),  QStringLiteral("rf"),  QStringLiteral("lf")};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

bool removeEmptyFolderInside(const QString &folder, const QStringList &roots)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || info.isSymLink() || !info.isDir())
        return false;
    const QString canonical = canonicalFolder(folder);
    bool inside = false;
    for (const QString &root : roots) {
        const QString r = canonicalFolder(root);
        // Strictly below a record folder: the record folder itself stays.
        if (!r.isEmpty() && canonical.startsWith(r) && canonical != r)
            inside = true;
    }
    if (!inside)
        return false;
    // rmdir refuses a folder that holds anything.
    return QDir().rmdir(canonical);
}

QString pictureOf(const QString &recordFile)
{
    const int dot = recordFile.lastIndexOf(QLatin1Char('.'));
    const int slash = recordFile.lastIndexOf(QLatin1Char('/'));
    return (dot > slash ? recordFile.left(dot) : recordFile) + QStringLiteral(".png");
}

bool deletableRecordFile(const QString &path, const QStringList &folders)
{
    const QFileInfo info(path);
    if (path.isEmpty() || info.isSymLink() || !info.isFile())
        return false;
    QString record = path;
    if (info.suffix().toLower() == QLatin1String("png")) {
        // A picture counts when a record file of the same base name may sit beside it.
        record = path.left(path.size() - 4) + QStringLiteral(".mp4");
    }
    if (!isRecordFileName(record))
        return false;
    // The file's own folder, resolved: a link anywhere on the way that leads
    // out of the configured folders is not followed.
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || canonical != QDir(info.canonicalPath()).filePath(info.fileName()))
        return false;
    for (const QString &folder : folders) {
        const QString root = canonicalFolder(folder);
        if (!root.isEmpty() && canonical.startsWith(root))
            return true;
    }
    return false;
}

bool deleteRecordFile(const QString &path, const QStringList &folders)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (!deletableRecordFile(path, folders))
        return false;
    if (!QFile::remove(path))
        return false;
    const QString picture = pictureOf(path);
    if (picture != path && deletableRecordFile(picture, folders))
        QFile::remove(picture);
    return true;
}

} // namespace kvlocaldisk
