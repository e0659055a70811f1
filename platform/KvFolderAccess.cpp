#include "KvFolderAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryFile>

#include <mntent.h>
#include <sys/stat.h>

namespace kv {

namespace {

constexpr unsigned kCreatedFileMode = 0666;
constexpr unsigned kPermissionBits = 07777;
constexpr unsigned kUsualUmask = 022;

// The umask as /proc tells it: umask() itself can only be read by setting
// it, which other threads making files at that moment would get.
unsigned processUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            const unsigned mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return mask & 0777;
        }
    }
    return kUsualUmask;
}

} // namespace

bool canWriteInto(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return false;
    QString dir = QDir::cleanPath(QDir(folder).absolutePath());
    while (!QFileInfo::exists(dir)) {
        const QString up = QFileInfo(dir).absolutePath();
        if (up == dir)
            return false;
        dir = up;
    }
    if (!QFileInfo(dir).isDir())
        return false;
    QTemporaryFile probe(dir + QStringLiteral("/.kv-write-probe-XXXXXX"));
    return probe.open();
}

bool canWriteIntoKept(const QString &folder)
{
    return !folder.trimmed().isEmpty() && QFileInfo(folder).isDir() && canWriteInto(folder);
}

namespace {

// A folder something is mounted on: its device is not its parent's.
bool isMounted(const QString &folder)
{
    struct stat self {};
    struct stat parent {};
    const QString up = QFileInfo(folder).absolutePath();
    if (::stat(QFile::encodeName(folder).constData(), &self) != 0)
        return false;
    if (up == folder || ::stat(QFile::encodeName(up).constData(), &parent) != 0)
        return true;
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

QStringList fstabMountPoints(const QString &fstab)
{
    QStringList points;
    FILE *table = ::setmntent(QFile::encodeName(fstab).constData(), "r");
    if (!table)
        return points;
    while (const struct mntent *entry = ::getmntent(table)) {
        const QString point = QDir::cleanPath(QFile::decodeName(entry->mnt_dir));
        if (point.startsWith(QLatin1Char('/')) && point != QLatin1String("/"))
            points << point;
    }
    ::endmntent(table);
    return points;
}

} // namespace

bool isUnderAbsentMount(const QString &folder, const QString &fstab)
{
    if (folder.trimmed().isEmpty())
        return false;
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (QFileInfo::exists(path))
        return false;
    // The folders above it, nearest first.
    QStringList above;
    for (QString dir = QFileInfo(path).absolutePath(); ; dir = QFileInfo(dir).absolutePath()) {
        above << dir;
        if (dir == QLatin1String("/"))
            break;
    }
    for (const QString &point : fstabMountPoints(fstab))
        if (above.contains(point) && (!QFileInfo(point).isDir() || !isMounted(point)))
            return true;
    for (const QString base : {QStringLiteral("/media"), QStringLiteral("/run/media")}) {
        if (!path.startsWith(base + QLatin1Char('/')))
            continue;
        for (const QString &dir : above) {
            if (dir == base)
                return true;
            if (QFileInfo(dir).isDir() && isMounted(dir))
                return false;
        }
    }
    return false;
}

namespace {

const QLatin1String kNewFileMark(".kvnew-");
constexpr int kTemporaryLetters = 6;

QString newFilePrefix(const QFileInfo &target) { return QLatin1Char('.') + target.fileName() + kNewFileMark; }

bool isCutNewFile(const QString &name, const QString &prefix)
{
    const int end = prefix.size() + kTemporaryLetters;
    if (!name.startsWith(prefix) || name.size() < end)
        return false;
    for (int i = prefix.size(); i < end; ++i) {
        const QChar c = name.at(i);
        if (c.unicode() > 0x7f || !c.isLetterOrNumber())
            return false;
    }
    return name.size() == end || (name.at(end) == QLatin1Char('.') && name.size() > end + 1);
}

} // namespace

QString newFileTemplate(const QString &target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QLatin1Char('/') + newFilePrefix(info) + QStringLiteral("XXXXXX");
}

void removeCutNewFiles(const QString &target)
{
    const QFileInfo info(target);
    QDir folder(info.absolutePath());
    const QString prefix = newFilePrefix(info);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (isCutNewFile(name, prefix))
            folder.remove(name);
}

unsigned newFileMode(const QString &target)
{
    struct stat st {};
    if (!target.isEmpty() && ::stat(QFile::encodeName(target).constData(), &st) == 0 && S_ISREG(st.st_mode))
        return unsigned(st.st_mode) & kPermissionBits;
    return kCreatedFileMode & ~processUmask();
}

} // namespace kv
