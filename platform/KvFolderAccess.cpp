#include "KvFolderAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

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

unsigned newFileMode(const QString &target)
{
    struct stat st {};
    if (!target.isEmpty() && ::stat(QFile::encodeName(target).constData(), &st) == 0 && S_ISREG(st.st_mode))
        return unsigned(st.st_mode) & kPermissionBits;
    return kCreatedFileMode & ~processUmask();
}

} // namespace kv
