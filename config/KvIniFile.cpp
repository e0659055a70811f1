#include "KvIniFile.h"

#include "KvFolderAccess.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// The rename is on disk only once the folder is: a power loss right after it
// could otherwise bring the old name back.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool isTextByte(unsigned char c) { return c >= 0x20 ? c != 0x7f : (c == '\t' || c == '\r'); }

bool isIniLine(const QByteArray &raw)
{
    for (char c : raw)
        if (!isTextByte(static_cast<unsigned char>(c)))
            return false;
    const QByteArray line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
        return true;
    if (line.startsWith('['))
        return line.endsWith(']') && line.size() > 2;
    return line.indexOf('=') > 0;
}

// Whether the INI file QSettings wrote holds all of its `keys`, read as its
// bytes (another QSettings on the file would share the writer's cache): a
// line of its own for each key, and the last line, the last key's, ending
// with the line break QSettings ends each line with (a value's own breaks
// are written escaped). A file the disk took only part of lacks that break,
// or the lines after the cut.
bool holdsWhole(const QString &path, int keys)
{
    if (keys == 0)
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    if (!text.endsWith('\n'))
        return false;
    int keyLines = 0;
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.isEmpty() && !line.startsWith('[') && !line.startsWith(';') && !line.startsWith('#'))
            ++keyLines;
    }
    return keyLines == keys;
}

// QSettings takes a file it read before for unchanged while its size and its
// modification time in milliseconds are the same, and then serves what it
// read: a new file of the same size written in the millisecond of the one it
// replaces is given a modification time a millisecond after that one's, so
// that the times of the file's versions only grow.
void dateAfter(const QString &next, const QString &replaced)
{
    struct stat was {};
    struct stat now {};
    if (::stat(QFile::encodeName(replaced).constData(), &was) != 0
        || ::stat(QFile::encodeName(next).constData(), &now) != 0)
        return;
    constexpr qint64 kNsPerMs = 1000000;
    const auto ms = [](const struct timespec &t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / kNsPerMs; };
    if (ms(now.st_mtim) > ms(was.st_mtim))
        return;
    const qint64 after = ms(was.st_mtim) + 1;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(after / 1000);
    times[1].tv_nsec = long(after % 1000 * kNsPerMs);
    ::utimensat(AT_FDCWD, QFile::encodeName(next).constData(), times, 0);
}

} // namespace

bool writeIniFile(const QString &path, const std::function<void(QSettings &)> &fill)
{
    const QFileInfo target(path);
    // What an earlier write that a kill cut left beside the file.
    removeCutNewFiles(path);
    QTemporaryFile next(newFileTemplate(path));
    if (!next.open()) {
        qWarning() << "settings file: cannot write beside" << path;
        return false;
    }
    next.close();
    // The replaced file's mode, or a created file's (0666 less the umask), as
    // every file written whole gets; not the temporary file's owner-only one.
    ::chmod(QFile::encodeName(next.fileName()).constData(), mode_t(newFileMode(path)));
    {
        // QSettings itself writes the new file through a file of its own
        // that it renames; its sync can still return well with that file cut
        // (a disk that filled at its close), which the file is checked for.
        QSettings ini(next.fileName(), QSettings::IniFormat);
        fill(ini);
        ini.sync();
        if (ini.status() != QSettings::NoError || !holdsWhole(next.fileName(), ini.allKeys().size())) {
            qWarning() << "settings file: cannot write" << path;
            return false;
        }
    }
    dateAfter(next.fileName(), path);
    if (std::rename(QFile::encodeName(next.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        qWarning() << "settings file: cannot replace" << path;
        return false;
    }
    next.setAutoRemove(false);
    syncFolder(target.absolutePath());
    return true;
}

QVariantMap readIniFile(const QString &path)
{
    QVariantMap keys;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return keys;
    const QSettings ini(path, QSettings::IniFormat);
    for (const QString &key : ini.allKeys())
        keys.insert(key, ini.value(key));
    return keys;
}

bool updateIniFile(const QString &path, const std::function<void(QSettings &)> &change)
{
    const QVariantMap before = readIniFile(path);
    return writeIniFile(path, [&](QSettings &ini) {
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            ini.setValue(it.key(), it.value());
        change(ini);
    });
}

IniTextCheck checkIniText(const QString &path)
{
    IniTextCheck check;
    QFile file(path);
    check.exists = file.exists();
    if (!check.exists)
        return check;
    check.opened = file.open(QIODevice::ReadOnly);
    if (!check.opened)
        return check;
    const QList<QByteArray> lines = file.readAll().split('\n');
    bool continued = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        // A value may go on over the next line after a backslash.
        const bool wasContinued = continued;
        continued = line.endsWith('\\') || line.endsWith("\\\r");
        if (wasContinued)
            continue;
        if (!isIniLine(line)) {
            check.badLine = i + 1;
            break;
        }
    }
    return check;
}

} // namespace kv
