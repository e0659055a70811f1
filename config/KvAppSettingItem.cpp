#include "KvAppSettingItem.h"

#include "GlobalArg.h"
#include "KvIniFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGlobalStatic>
#include <QMutex>
#include <QRecursiveMutex>
#include <QSettings>
#include <QThread>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The handle keeps its keys in memory only, under a name below a device
// (no folder), which QSettings can neither read nor make: its own writes,
// at a sync, at an event-loop turn or at its deletion, find no file and
// write nothing. Qt's own write of a settings file reports a disk that took
// only part of it as sound (its last buffer goes at a close it does not
// check), so the file is written whole by kv::writeIniFile instead.
const char kNoFolder[] = "/dev/null/settings-in-memory";

QString inMemoryName(const QString &path) { return QLatin1String(kNoFolder) + path; }

// What tells another writer's file from the one last read or written here:
// a file renamed into place is a new inode.
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const FileStamp &o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size
            && modifiedNs == o.modifiedNs;
    }
    bool operator!=(const FileStamp &o) const { return !(*this == o); }
};

FileStamp stampOf(const QString &path)
{
    FileStamp stamp;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

QVariantMap keysOf(const QSettings &handle)
{
    QVariantMap keys;
    for (const QString &key : handle.allKeys())
        keys.insert(key, handle.value(key));
    return keys;
}

// Changes held since the file was read or written (`base`) go over what the
// file holds now: set keys replace the file's, removed keys go.
QVariantMap mergedOver(QVariantMap file, const QVariantMap &base, const QVariantMap &now)
{
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const auto was = base.constFind(it.key());
        if (was == base.cend() || was.value() != it.value())
            file.insert(it.key(), it.value());
    }
    for (auto it = base.cbegin(); it != base.cend(); ++it) {
        if (!now.contains(it.key()))
            file.remove(it.key());
    }
    return file;
}

struct SettingsHolder;
bool writeHeld(SettingsHolder &holder);

// Beside the settings file, one byte that says whether the operator was told
// of changes the file has not taken yet ('1') or not ('0'): a run killed
// meanwhile leaves '1' for the next start to tell. The byte is made while
// the file takes a write (there is room then) and later only overwritten in
// place, which needs no room on a full disk.
const char kMarkerClear = '0';
const char kMarkerHeld = '1';

QString markerPath(const QString &settingsPath)
{
    const QFileInfo info(settingsPath);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".unwritten");
}

char readMarker(const QString &settingsPath)
{
    QFile marker(markerPath(settingsPath));
    if (!marker.open(QIODevice::ReadOnly))
        return kMarkerClear;
    const QByteArray byte = marker.read(1);
    return byte.isEmpty() ? kMarkerClear : byte.at(0);
}

// `create`: made when absent (only where there is room).
bool writeMarker(const QString &settingsPath, char state, bool create)
{
    if (settingsPath.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(markerPath(settingsPath));
    const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    if (fd < 0)
        return false;
    const bool ok = ::pwrite(fd, &state, 1, 0) == 1 && ::fdatasync(fd) == 0;
    ::close(fd);
    return ok;
}

QMutex s_markerMutex;
QString s_markerFile;       // the settings file whose marker is known
char s_markerState = 0;     // what its marker holds; 0: unknown
QString s_lostFolder;       // lostByEarlierRun()

void setMarker(const QString &settingsPath, char state, bool create)
{
    QMutexLocker lock(&s_markerMutex);
    if (s_markerFile == settingsPath && s_markerState == state && QFileInfo::exists(markerPath(settingsPath)))
        return;
    if (writeMarker(settingsPath, state, create)) {
        s_markerFile = settingsPath;
        s_markerState = state;
    }
}

// At the first opening of a settings file: what the run before left.
void readEarlierRun(const QString &settingsPath)
{
    if (settingsPath.isEmpty())
        return;
    const bool lost = readMarker(settingsPath) == kMarkerHeld;
    {
        QMutexLocker lock(&s_markerMutex);
        if (lost)
            s_lostFolder = QFileInfo(settingsPath).absolutePath();
        s_markerFile.clear();
        s_markerState = 0;
    }
    if (lost)
        setMarker(settingsPath, kMarkerClear, false);
}

// Who hears of a failed write that nobody asked for, and whether it was told
// since the file last took the handle's keys.
QMutex s_failureMutex;
std::function<void(const QString &)> s_failureTeller;
std::function<void()> s_writtenTeller;
bool s_failureTold = false;

void noteWrite(bool ok, const QString &path)
{
    if (ok && QFileInfo::exists(path))
        setMarker(path, kMarkerClear, true);
    std::function<void()> written;
    {
        QMutexLocker lock(&s_failureMutex);
        if (!ok || !s_failureTold)
            return;
        s_failureTold = false;
        written = s_writtenTeller;
    }
    if (written)
        written();
}

// A write of the handle's own: the operator hears once that the changes wait
// for room, since nothing else would say it before the end.
void writeUnasked()
{
    if (KvAppSettingItemBase::writeSettings())
        return;
    const QString file = KvAppSettingItemBase::settingsFile();
    std::function<void(const QString &)> tell;
    {
        QMutexLocker lock(&s_failureMutex);
        if (s_failureTold || !s_failureTeller || file.isEmpty())
            return;
        s_failureTold = true;
        tell = s_failureTeller;
    }
    // Told now, written later: a kill before that is said at the next start.
    setMarker(file, kMarkerHeld, true);
    tell(QFileInfo(file).absolutePath());
}

// The process's settings handle: where QSettings would write its file after
// a change at the next event-loop turn, the file is written whole.
class SettingsHandle : public QSettings
{
public:
    explicit SettingsHandle(const QString &path) : QSettings(inMemoryName(path), QSettings::IniFormat) {}

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            writeUnasked();
        return QSettings::event(event);
    }
};

struct SettingsHolder
{
    QRecursiveMutex mutex;
    std::unique_ptr<SettingsHandle> handle;
    QString path;        // the settings file, absolute; empty: none
    QVariantMap written; // the keys as the file held them when last read or written here
    FileStamp stamp;     // the file then

    ~SettingsHolder()
    {
        QMutexLocker lock(&mutex);
        writeHeld(*this);
    }
};

// True when the file holds every key of the handle (written now when it
// did not).
bool writeHeld(SettingsHolder &holder)
{
    if (!holder.handle)
        return true;
    if (holder.path.isEmpty())
        return false;
    QVariantMap now = keysOf(*holder.handle);
    const FileStamp disk = stampOf(holder.path);
    if (disk != holder.stamp) {
        // Another writer replaced the file since (the start's merge of an
        // older installation's settings): its keys are taken, with the
        // changes made here since over them, as QSettings merges.
        const QVariantMap file = kv::readIniFile(holder.path);
        const QVariantMap merged = mergedOver(file, holder.written, now);
        for (auto it = merged.cbegin(); it != merged.cend(); ++it) {
            const auto held = now.constFind(it.key());
            if (held == now.cend() || held.value() != it.value())
                holder.handle->setValue(it.key(), it.value());
        }
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (!merged.contains(it.key()))
                holder.handle->remove(it.key());
        }
        holder.written = file;
        holder.stamp = disk;
        now = merged;
    }
    if (now == holder.written && (disk.exists || now.isEmpty()))
        return true;
    const bool ok = kv::writeIniFile(holder.path, [&now](QSettings &ini) {
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            ini.setValue(it.key(), it.value());
    });
    if (ok) {
        holder.written = now;
        holder.stamp = stampOf(holder.path);
    }
    return ok;
}

void load(SettingsHolder &holder)
{
    holder.stamp = stampOf(holder.path);
    holder.written = kv::readIniFile(holder.path);
    for (auto it = holder.written.cbegin(); it != holder.written.cend(); ++it)
        holder.handle->setValue(it.key(), it.value());
}

} // namespace

// Deleted at exit, when it writes what is still to be written.
Q_GLOBAL_STATIC(SettingsHolder, s_settings)

namespace {

SettingsHolder *holder()
{
    // Qt's caches of settings files are made before the holder, so that they
    // are destroyed after it: the holder's last write at exit needs them.
    static const bool qtCachesFirst = [] {
        const QSettings probe(QLatin1String(kNoFolder), QSettings::IniFormat);
        return probe.allKeys().isEmpty();
    }();
    Q_UNUSED(qtCachesFirst)
    return s_settings();
}

// The end of the application object, before the process's static objects
// go: what is still to be written is written while everything still runs.
void writeAtApplicationEnd() { writeUnasked(); }

} // namespace

QSettings *KvAppSettingItemBase::settings()
{
    SettingsHolder *held = holder();
    if (!held)
        return nullptr;
    QMutexLocker lock(&held->mutex);
    if (!held->handle) {
        const QString *path = GlobalArg::settingConfigPath();
        held->path = path && !path->isEmpty() ? QFileInfo(*path).absoluteFilePath() : QString();
        held->handle = std::make_unique<SettingsHandle>(held->path);
        // Its changes are written at the turns of the application's event
        // loop, whichever thread opened it.
        if (QCoreApplication *app = QCoreApplication::instance()) {
            if (held->handle->thread() != app->thread())
                held->handle->moveToThread(app->thread());
            static QCoreApplication *endWatched = nullptr;
            if (endWatched != app) {
                endWatched = app;
                qAddPostRoutine(writeAtApplicationEnd);
            }
        }
        load(*held);
        readEarlierRun(held->path);
    }
    return held->handle.get();
}

bool KvAppSettingItemBase::writeSettings()
{
    SettingsHolder *held = holder();
    if (!held)
        return false;
    QMutexLocker lock(&held->mutex);
    const bool ok = writeHeld(*held);
    noteWrite(ok, held->path);
    if (!ok && !held->path.isEmpty())
        qWarning() << "settings: the file keeps its keys before, the changes are held to be written again" << held->path;
    return ok;
}

QString KvAppSettingItemBase::settingsFile()
{
    SettingsHolder *held = holder();
    if (!held)
        return QString();
    settings();
    QMutexLocker lock(&held->mutex);
    return held->path;
}

void KvAppSettingItemBase::closeSettings()
{
    SettingsHolder *held = holder();
    if (!held)
        return;
    QMutexLocker lock(&held->mutex);
    writeHeld(*held);
    held->handle.reset();
    held->written.clear();
    held->stamp = FileStamp();
    held->path.clear();
}

void KvAppSettingItemBase::dropHeldChanges()
{
    SettingsHolder *held = holder();
    if (!held)
        return;
    QString path;
    {
        QMutexLocker lock(&held->mutex);
        if (!held->handle)
            return;
        held->handle->clear();
        for (auto it = held->written.cbegin(); it != held->written.cend(); ++it)
            held->handle->setValue(it.key(), it.value());
        path = held->path;
    }
    // The operator knows: the next start has nothing to tell.
    setMarker(path, kMarkerClear, false);
}

QString KvAppSettingItemBase::lostByEarlierRun()
{
    settings();
    QMutexLocker lock(&s_markerMutex);
    return s_lostFolder;
}

void KvAppSettingItemBase::forgetLostByEarlierRun()
{
    QMutexLocker lock(&s_markerMutex);
    s_lostFolder.clear();
}

void KvAppSettingItemBase::setUnreportedWriteFailure(std::function<void(const QString &folder)> tell,
                                                     std::function<void()> written)
{
    QMutexLocker lock(&s_failureMutex);
    s_failureTeller = std::move(tell);
    s_writtenTeller = std::move(written);
    s_failureTold = false;
}

KvAppSettingItemBase::KvAppSettingItemBase(const QString &key) : key(key) {}

KvAppSettingItemBase::~KvAppSettingItemBase() = default;

QVariant KvAppSettingItemBase::readStored(const QVariant &fallback) const
{
    QSettings *handle = settings();
    if (!handle)
        return fallback;
    return handle->value(key, fallback);
}

void KvAppSettingItemRegistry::add(KvAppSettingItemBase *item)
{
    Q_ASSERT_X(!m_items.contains(item->key), "KvAppSettingItemRegistry", "duplicate key");
    m_items.insert(item->key, item);
}

KvAppSettingItemBase *KvAppSettingItemRegistry::find(const QString &key) const
{
    return m_items.value(key, nullptr);
}

QStringList KvAppSettingItemRegistry::keys() const
{
    QStringList all = m_items.keys();
    all.sort();
    return all;
}

namespace kvsettings {
namespace {

bool isText(const QVariant &v)
{
    const int type = v.userType();
    return type == QMetaType::QString || type == QMetaType::QByteArray;
}

bool isSignedInteger(int type)
{
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Short
        || type == QMetaType::Long || type == QMetaType::SChar || type == QMetaType::Char;
}

bool isUnsignedInteger(int type)
{
    return type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::UShort
        || type == QMetaType::ULong || type == QMetaType::UChar;
}

// Whole decimal numbers only: "12.5", "0x10" and "" are not integers here.
bool toSigned(const QVariant &v, qint64 min, qint64 max, qint64 *out)
{
    bool ok = false;
    qint64 n = 0;
    const int type = v.userType();
    if (isText(v)) {
        n = v.toString().trimmed().toLongLong(&ok, 10);
    } else if (type == QMetaType::Bool) {
        n = v.toBool() ? 1 : 0;
        ok = true;
    } else if (isSignedInteger(type)) {
        n = v.toLongLong(&ok);
    } else if (isUnsignedInteger(type)) {
        const qulonglong u = v.toULongLong(&ok);
        ok = ok && u <= static_cast<qulonglong>(std::numeric_limits<qint64>::max());
        n = static_cast<qint64>(u);
    }
    if (!ok || n < min || n > max)
        return false;
    *out = n;
    return true;
}

bool toUnsigned(const QVariant &v, quint64 max, quint64 *out)
{
    bool ok = false;
    quint64 n = 0;
    const int type = v.userType();
    if (isText(v)) {
        const QString text = v.toString().trimmed();
        // toULongLong would wrap a leading minus sign round to a huge value.
        if (!text.startsWith(QLatin1Char('-')))
            n = text.toULongLong(&ok, 10);
    } else if (type == QMetaType::Bool) {
        n = v.toBool() ? 1 : 0;
        ok = true;
    } else if (isUnsignedInteger(type)) {
        n = v.toULongLong(&ok);
    } else if (isSignedInteger(type)) {
        const qlonglong s = v.toLongLong(&ok);
        ok = ok && s >= 0;
        n = static_cast<quint64>(s);
    }
    if (!ok || n > max)
        return false;
    *out = n;
    return true;
}

template <typename T>
bool viaQVariant(const QVariant &in, int typeId, T *out)
{
    QVariant copy(in);
    if (!copy.isValid() || !copy.convert(typeId))
        return false;
    *out = copy.value<T>();
    return true;
}

} // namespace

template <>
bool convertSetting<bool>(const QVariant &in, bool *out)
{
    if (in.userType() == QMetaType::Bool) {
        *out = in.toBool();
        return true;
    }
    if (isText(in)) {
        // QVariant would call any non-empty text other than "0"/"false" true.
        const QString text = in.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            *out = true;
            return true;
        }
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            *out = false;
            return true;
        }
    }
    qint64 n = 0;
    if (!toSigned(in, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), &n))
        return false;
    *out = n != 0;
    return true;
}

template <>
bool convertSetting<int>(const QVariant &in, int *out)
{
    qint64 n = 0;
    if (!toSigned(in, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &n))
        return false;
    *out = static_cast<int>(n);
    return true;
}

template <>
bool convertSetting<uint>(const QVariant &in, uint *out)
{
    quint64 n = 0;
    if (!toUnsigned(in, std::numeric_limits<uint>::max(), &n))
        return false;
    *out = static_cast<uint>(n);
    return true;
}

template <>
bool convertSetting<qint64>(const QVariant &in, qint64 *out)
{
    return toSigned(in, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), out);
}

template <>
bool convertSetting<QString>(const QVariant &in, QString *out)
{
    return viaQVariant(in, QMetaType::QString, out);
}

template <>
bool convertSetting<QVariantList>(const QVariant &in, QVariantList *out)
{
    return viaQVariant(in, QMetaType::QVariantList, out);
}

template <>
bool convertSetting<QSize>(const QVariant &in, QSize *out)
{
    return viaQVariant(in, QMetaType::QSize, out);
}

} // namespace kvsettings
