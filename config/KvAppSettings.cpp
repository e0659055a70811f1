/*
 * Builds the client's folder tree, picks the capture and record folders by login type, and turns
 * an edition name into flags, defaults and stored values. The first instance() call constructs the
 * shared object and makes the folders, so GlobalArg::programName must be filled before it.
 * InitCampany then looks the name up in the edition table and applies the entry's effects through
 * the item registry or the shared settings handle. The login type comes from a callback kept in a
 * separate global with its own mutex.
 */
#include "KvAppSettings.h"

#include "GlobalArg.h"
#include "KvAppPaths.h"
#include "KvFolderAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QGlobalStatic>
#include <QMutex>
#include <QSettings>
#include <QStorageInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct LoginTypeHook
{
    QMutex mutex;
    std::function<int()> source;
};

QString joinPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// Folders start-up could not make, with why (errno), for the operator.
using Unmade = QList<KvAppSettings::UnmadeFolder>;

// A folder below one already not made is not said again: its fault is the same.
void makeOne(const QString &path, Unmade *unmade)
{
    // A plain file of that name passes this test; mkdir then fails on it and the path is reported.
    if (QFileInfo::exists(path) && QFileInfo(path).isDir())
        return;
    // The added slash limits the match to real descendants: a failed "/a/video" hides "/a/video/x"
    // but not "/a/video2".
    for (const KvAppSettings::UnmadeFolder &u : qAsConst(*unmade))
        if (path.startsWith(u.path + QLatin1Char('/')))
            return;
    // mkdir makes one level only, so callers must make a parent before its children.
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return;
    unmade->append({path, errno});
}

void makeFolder(const QString &path, Unmade *unmade) { makeOne(path, unmade); }

// An existing folder is left as it is: its sub-folders are not examined.
void makeFolderWithSubfolders(const QString &path, const QStringList &subfolders, Unmade *unmade)
{
    if (QFileInfo(path).isDir())
        return;
    makeOne(path, unmade);
    // When the folder itself could not be made, makeOne drops these without adding an entry for
    // each.
    for (const QString &sub : subfolders)
        makeOne(joinPath(path, sub), unmade);
}

bool isOnRootVolume(const QString &path)
{
    const QStorageInfo volume(path);
    const QStorageInfo root = QStorageInfo::root();
    // Both must match: a volume mounted elsewhere from the same device, such as a subvolume
    // holding /home, does not count as the root volume.
    return volume.device() == root.device() && volume.rootPath() == root.rootPath();
}

const QStringList &captureSubfolders()
{
    static const QStringList names{QStringLiteral("Manual Capture"), QStringLiteral("Alarm Capture"),
                                   QStringLiteral("Download Capture")};
    return names;
}

const QStringList &recordSubfolders()
{
    static const QStringList names{QStringLiteral("Manual Record"), QStringLiteral("Alarm Record"),
                                   QStringLiteral("Download Record")};
    return names;
}

} // namespace

// Created on first use; after destruction at exit the accessors return nullptr, which instance()
// passes on to its callers.
Q_GLOBAL_STATIC(KvAppSettings, s_instance)
Q_GLOBAL_STATIC(LoginTypeHook, s_loginType)

KvAppSettings::KvAppSettings() : m_folders(prepareFolders())
{
    facePicCachePath = m_folders.facePicCache;
    // Gives the flags their no-edition values, which hold until InitCampany runs.
    clearEditionFlags();
}

KvAppSettings::~KvAppSettings() = default;

KvAppSettings *KvAppSettings::instance() { return s_instance(); }

// Replaces any earlier source; an empty function makes loginType() answer 0 again.
void KvAppSettings::setLoginTypeSource(std::function<int()> source)
{
    LoginTypeHook *hook = s_loginType();
    if (!hook)
        return;
    QMutexLocker lock(&hook->mutex);
    hook->source = std::move(source);
}

int KvAppSettings::loginType()
{
    LoginTypeHook *hook = s_loginType();
    if (!hook)
        return 0;
    // The source is copied under the lock and called outside it, so it may itself use these
    // functions without deadlocking on the non-recursive mutex. A source replaced meanwhile can
    // therefore still be running after setLoginTypeSource returns.
    std::function<int()> source;
    {
        QMutexLocker lock(&hook->mutex);
        source = hook->source;
    }
    return source ? source() : 0;
}

KvAppSettings::Folders KvAppSettings::prepareFolders()
{
    Folders f;
    const QString *programName = GlobalArg::programName();
    const QString homeBase = joinPath(QDir::homePath(), programName ? *programName : QString());
    // An installation on another volume (an external disk) keeps its files
    // beside the executable instead of on the system disk.
    const QString appDir = kv::appDir();
    f.base = isOnRootVolume(appDir) ? homeBase : appDir;
    // The home folder of the program is made all the same; only when it
    // holds the files is its failure said.
    {
        Unmade home;
        makeFolder(homeBase, &home);
        if (f.base == homeBase)
            f.unmade = home;
    }
    // A base folder that is there but cannot be written (a read-only disk)
    // is said once, not for each folder below it.
    if (f.unmade.isEmpty() && QFileInfo(f.base).isDir() && ::access(QFile::encodeName(f.base).constData(), W_OK) != 0)
        f.unmade.append({f.base, errno});

    f.picture = joinPath(f.base, QStringLiteral("picture"));
    f.video = joinPath(f.base, QStringLiteral("video"));
    f.report = joinPath(f.base, QStringLiteral("report"));
    const QString config = joinPath(f.base, QStringLiteral("config"));
    f.log = joinPath(f.base, QStringLiteral("log"));
    const QString alarmConfig = joinPath(f.base, QStringLiteral("alarmConfig"));
    // This path and the report path are only computed here; neither folder is made by this
    // function.
    f.facePicCache = joinPath(f.base, QStringLiteral("facePicChche"));

    makeFolderWithSubfolders(f.picture, captureSubfolders(), &f.unmade);
    makeFolderWithSubfolders(f.video, recordSubfolders(), &f.unmade);
    makeFolder(config, &f.unmade);
    makeFolder(f.log, &f.unmade);
    makeFolder(alarmConfig, &f.unmade);

    const QString deviceBase = joinPath(f.base, QStringLiteral("device"));
    // Must come before the two folders below it, which need it as their parent.
    makeFolder(deviceBase, &f.unmade);
    f.devicePicture = joinPath(deviceBase, QStringLiteral("picture"));
    f.deviceVideo = joinPath(deviceBase, QStringLiteral("video"));
    makeFolderWithSubfolders(f.devicePicture, captureSubfolders(), &f.unmade);
    makeFolderWithSubfolders(f.deviceVideo, recordSubfolders(), &f.unmade);

    const QString exe = kv::appFilePath();
    // The +1 keeps the slash: "/opt/kv/client" has its last one at index 7, so left(8) gives
    // "/opt/kv/" and the result is "/opt/kv/Alarm.WAV". The sound stays beside the executable even
    // when f.base is in the home folder.
    f.alarmSound = exe.left(exe.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("Alarm.WAV");
    return f;
}

void KvAppSettings::clearEditionFlags()
{
    // Clears the flags of every table entry through member pointers; flags that no entry lists
    // have to be reset by hand below. Item defaults and stored values changed by an earlier
    // edition are not undone.
    for (const Edition &edition : editions()) {
        for (bool KvAppSettings::*flag : edition.flags)
            this->*flag = false;
    }
    isOrsandVariant = false;
    isEdition75 = false;
    ipSpeakerEnabled = false;
    showTableViews = true;
    faceAlarmEnabled = true;
}

QList<KvAppSettings::UnmadeFolder> KvAppSettings::unmadeFolders() const { return m_folders.unmade; }

QString KvAppSettings::fileName() const { return KvAppSettingItemBase::settingsFile(); }

QString KvAppSettings::configFolder()
{
    QString file = KvAppSettingItemBase::settingsFile();
    // Empty when the handle was opened without a path or is already destroyed at exit; the
    // configured path is tried next, then the executable's folder.
    if (file.isEmpty()) {
        const QString *named = GlobalArg::settingConfigPath();
        if (named && !named->isEmpty())
            file = QFileInfo(*named).absoluteFilePath();
    }
    return file.isEmpty() ? QDir::cleanPath(QDir(kv::appDir()).absolutePath()) : QFileInfo(file).absolutePath();
}

bool KvAppSettings::sync() { return KvAppSettingItemBase::writeSettings(); }

void KvAppSettings::keepMountedFolders()
{
    // Read as a list of texts: the settings file gives back a list of one
    // folder as that one text.
    const QString key = file_chosenMountPoints.key;
    QSettings *handle = KvAppSettingItemBase::settings();
    // The callback captures only the key, by value, and fetches the handle anew at each call,
    // since closeSettings() may have replaced it or exit destroyed it.
    kv::setChosenMountPoints(handle ? handle->value(key).toStringList() : QStringList(), [key](const QStringList &folders) {
        if (QSettings *settings = KvAppSettingItemBase::settings())
            settings->setValue(key, folders);
    });
    for (const KvAppSettingItem<QString> *folder : {&file_picture, &file_video, &file_device_picture, &file_device_video})
        kv::noteChosenFolderIfMounted(folder->value());
}

QString KvAppSettings::getCapturePath() const
{
    // Asked afresh at each call, so the answer changes with the login type: 0, also the result
    // when no source is set, selects the local folder, any other number the device one.
    return loginType() != 0 ? file_device_picture.value() : file_picture.value();
}

QString KvAppSettings::getRecordPath() const
{
    return loginType() != 0 ? file_device_video.value() : file_video.value();
}

QString KvAppSettings::getdefaultCapturePath() const
{
    // Ignores a folder the operator has stored; getCapturePath() is the one that honours it.
    return loginType() != 0 ? file_device_picture.defaultValue() : file_picture.defaultValue();
}

QString KvAppSettings::getdefaultRecordPath() const
{
    return loginType() != 0 ? file_device_video.defaultValue() : file_video.defaultValue();
}

KvAppSettingItemBase *KvAppSettings::item(const QString &key) const { return m_registry.find(key); }

QStringList KvAppSettings::itemKeys() const { return m_registry.keys(); }

void KvAppSettings::InitCampany(const QString &companyName, const QString &versionText, bool alarmSound,
                                bool isCompleteVersion)
{
    Q_UNUSED(alarmSound)
    // One edition per process: a second call (tests) leaves no flag of the first.
    clearEditionFlags();
    const Edition *chosen = nullptr;
    for (const Edition &edition : editions()) {
        // Exact, case-sensitive match; the first entry of that name wins.
        if (edition.name == companyName) {
            chosen = &edition;
            break;
        }
    }
    if (chosen) {
        for (bool KvAppSettings::*flag : chosen->flags)
            this->*flag = true;
        // Runs after the flags are set, so ClearOrsandVariant can take back a flag from the same
        // entry. Effects apply in table order, and a later StoreIfReads sees what earlier ones
        // changed.
        for (const EditionEffect &effect : chosen->effects)
            applyEffect(effect);
    } else {
        // Reached for a name the table does not hold: the flags stay as cleared and only this
        // default changes.
        gen_synchronize.setDefaultValue(true);
    }
    company = companyName;
    version = versionText;
    completeVersion = isCompleteVersion;
}

void KvAppSettings::applyEffect(const EditionEffect &effect)
{
    switch (effect.kind) {
    case EditionEffect::SetDefault: {
        KvAppSettingItemBase *target = item(effect.key);
        Q_ASSERT(target);
        // A default shows only while the key is absent from the settings, so a stored choice wins
        // over the edition's.
        if (target)
            target->setDefaultVariant(effect.value);
        break;
    }
    case EditionEffect::Store:
        // Overwrites whatever is stored each time the edition is applied; the key need not belong
        // to a registered item.
        if (QSettings *handle = KvAppSettingItemBase::settings())
            handle->setValue(effect.key, effect.value);
        break;
    case EditionEffect::StoreIfReads: {
        KvAppSettingItemBase *target = item(effect.key);
        Q_ASSERT(target);
        QSettings *handle = KvAppSettingItemBase::settings();
        // Compares the converted value, default included. With condition 0 and value 5, an int
        // item that stores "0", or is absent with default 0, becomes 5, while a stored 3 stays.
        if (target && handle && target->valueVariant() == effect.condition)
            handle->setValue(effect.key, effect.value);
        break;
    }
    case EditionEffect::HideTableViews:
        showTableViews = false;
        break;
    case EditionEffect::EnableIpSpeaker:
        ipSpeakerEnabled = true;
        break;
    case EditionEffect::ClearOrsandVariant:
        isOrsandVariant = false;
        break;
    }
}
