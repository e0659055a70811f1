#include "KvFolderAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>
#include <QTemporaryFile>

#include <mntent.h>
#include <pwd.h>
#include <sys/stat.h>

#include <vector>

namespace kv {

namespace {

constexpr unsigned kCreatedFileMode = 0666;
constexpr unsigned kPermissionBits = 07777;
constexpr unsigned kUsualUmask = 022;
constexpr size_t kAccountBufferBytes = 16384;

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
    if (folder.trimmed().isEmpty() || isUnderAbsentMount(folder))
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

// A mount point as /proc/self/mountinfo writes it: a blank, a tab, a line
// break and a backslash as three octal digits after a backslash.
QString unescapedMountPoint(const QByteArray &field)
{
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && code >= 0 && code < 0400) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field.at(i);
    }
    return QDir::cleanPath(QFile::decodeName(out));
}

// The folders something is mounted on now, as the system lists them for
// this process (a bind mount of a folder of the same disk included, which
// the devices of a folder and its parent do not tell). Unknown (false)
// where the list cannot be read.
bool mountPoints(QStringList *points)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4)
            *points << unescapedMountPoint(fields.at(4));
    }
    return !points->isEmpty();
}

// Where the list cannot be read: a folder whose device is not its
// parent's, or the root.
bool isMountedByDevice(const QString &folder)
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

// `path` with the links of the part of it that exists followed: a folder
// reached through a link to a mount point lies on that mount point.
QString resolvedPath(const QString &path)
{
    QString existing = path;
    QString rest;
    while (!QFileInfo::exists(existing)) {
        const QString up = QFileInfo(existing).absolutePath();
        if (up == existing)
            return path;
        rest = QFileInfo(existing).fileName() + (rest.isEmpty() ? QString() : QLatin1Char('/') + rest);
        existing = up;
    }
    const QString real = QFileInfo(existing).canonicalFilePath();
    if (real.isEmpty())
        return path;
    return rest.isEmpty() ? real : QDir::cleanPath(real + QLatin1Char('/') + rest);
}

// Whether `path` lies at or below a desktop's mount point of a removable
// disk under `base`: base/<account>/<disk>, the folder of an account of this
// system holding one folder per disk. A folder such as base/records is a
// folder of whatever disk `base` lies on.
bool inRemovableLayout(const QString &path, const QString &base)
{
    const QStringList parts = path.mid(base.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return false;
    const QByteArray account = QFile::encodeName(parts.first());
    struct passwd entry {};
    struct passwd *found = nullptr;
    std::vector<char> buffer(kAccountBufferBytes);
    return ::getpwnam_r(account.constData(), &entry, buffer.data(), buffer.size(), &found) == 0 && found;
}

} // namespace

namespace {

struct ChosenMountPoints
{
    QMutex mutex;
    QStringList folders;
    std::function<void(const QStringList &)> write;
};

ChosenMountPoints &chosenStore()
{
    static ChosenMountPoints store;
    return store;
}

QStringList chosenMountPoints()
{
    QMutexLocker lock(&chosenStore().mutex);
    return chosenStore().folders;
}

// The form the list keeps a folder in: absolute, clean, its links followed.
QString chosenForm(const QString &folder) { return resolvedPath(QDir::cleanPath(QDir(folder).absolutePath())); }

void noteChosen(const QString &folder, bool takeOut)
{
    if (folder.trimmed().isEmpty())
        return;
    const QString path = chosenForm(folder);
    const bool mounted = isMountPoint(path);
    QStringList changed;
    std::function<void(const QStringList &)> write;
    {
        ChosenMountPoints &store = chosenStore();
        QMutexLocker lock(&store.mutex);
        const bool listed = store.folders.contains(path);
        if (mounted && !listed)
            store.folders << path;
        else if (!mounted && listed && takeOut)
            store.folders.removeAll(path);
        else
            return;
        changed = store.folders;
        write = store.write;
    }
    if (write)
        write(changed);
}

} // namespace

void setChosenMountPoints(const QStringList &folders, std::function<void(const QStringList &)> write)
{
    QMutexLocker lock(&chosenStore().mutex);
    chosenStore().folders.clear();
    for (const QString &folder : folders)
        if (!folder.trimmed().isEmpty())
            chosenStore().folders << QDir::cleanPath(folder);
    chosenStore().write = std::move(write);
}

void noteChosenFolder(const QString &folder) { noteChosen(folder, true); }

void noteChosenFolderIfMounted(const QString &folder) { noteChosen(folder, false); }

bool isMountPoint(const QString &folder)
{
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        return false;
    const QString path = chosenForm(folder);
    QStringList mounted;
    return mountPoints(&mounted) ? mounted.contains(path) : isMountedByDevice(path);
}

bool isUnderAbsentMount(const QString &folder, const QString &fstab)
{
    if (folder.trimmed().isEmpty())
        return false;
    const QString path = resolvedPath(QDir::cleanPath(QDir(folder).absolutePath()));
    QStringList mounted;
    const bool listed = mountPoints(&mounted);
    const auto isMounted = [&](const QString &dir) {
        return listed ? mounted.contains(dir) : isMountedByDevice(dir);
    };
    // The system's table of disks and the folders chosen while they were
    // mount points name where a disk belongs.
    const QStringList fstabPoints = fstabMountPoints(fstab) + chosenMountPoints();
    // Removable disks are mounted on a folder of their own below these.
    QString removableBase;
    for (const QString base : {QStringLiteral("/media"), QStringLiteral("/run/media")})
        if (path.startsWith(base + QLatin1Char('/')))
            removableBase = base;
    // The folder itself and the folders above it, nearest first: the first
    // one mounted holds the folder (a disk mounted at /media itself too),
    // unless a mount point without its disk comes before it, or the walk
    // reaches the removable disks' folder from a desktop's mount point of a
    // disk with nothing mounted between.
    for (QString dir = path;; dir = QFileInfo(dir).absolutePath()) {
        if (isMounted(dir))
            return false;
        if (fstabPoints.contains(dir))
            return true;
        if (dir == removableBase)
            return inRemovableLayout(path, removableBase);
        if (dir == QLatin1String("/"))
            return false;
    }
}

bool isFolderThere(const QString &folder)
{
    return !folder.trimmed().isEmpty() && QFileInfo(folder).isDir() && !isUnderAbsentMount(folder);
}

bool makeFolderUnlessAway(const QString &folder)
{
    if (folder.trimmed().isEmpty() || isUnderAbsentMount(folder))
        return false;
    return QFileInfo(folder).isDir() || QDir().mkpath(folder);
}

bool makeFolderBelowKept(const QString &kept, const QString &folder)
{
    if (kept.trimmed().isEmpty() || !QFileInfo(kept).isDir())
        return false;
    return makeFolderUnlessAway(folder);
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
