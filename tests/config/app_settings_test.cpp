// KvAppSettings: the items and their defaults, the storage folders made by
// the constructor, and the folders of the current login kind.
#include "ConfigTestFixture.h"

#include "KvAppPaths.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>

namespace {

// Both the device and the mount point have to match. A bind mount or subvolume on the root device
// has a mount point of its own, so it counts as another volume here. The storage tests call this
// first, because the base folder they expect depends on the answer.
bool onRootVolume(const QString &path)
{
    const QStorageInfo volume(path);
    const QStorageInfo root = QStorageInfo::root();
    return volume.device() == root.device() && volume.rootPath() == root.rootPath();
}

bool isDir(const QString &path) { return QFileInfo(path).isDir(); }

// Takes the base without a trailing slash and checks each leaf folder, so a parent made without
// its subfolders fails. The expectations don't stop the loop, and the streamed name tells which of
// the folders is missing.
void expectStorageFolders(const QString &base)
{
    for (const char *sub : {"picture/Manual Capture", "picture/Alarm Capture", "picture/Download Capture",
                            "video/Manual Record", "video/Alarm Record", "video/Download Record", "config",
                            "log", "alarmConfig", "device/picture/Manual Capture",
                            "device/picture/Alarm Capture", "device/picture/Download Capture",
                            "device/video/Manual Record", "device/video/Alarm Record",
                            "device/video/Download Record"}) {
        EXPECT_TRUE(isDir(base + QStringLiteral("/") + QString::fromLatin1(sub))) << sub;
    }
    // Made later by their users, not by the settings object.
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/report")));
    // The spelling has to stay the same, letter for letter, as the end of facePicCachePath. With
    // any other name this check would pass even if the constructor did make the folder.
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/facePicChche")));
}

using AppSettings = ConfigFixture;

// Holding the expected value as a QVariant lets one loop compare numbers, booleans, strings, sizes
// and lists through valueVariant(), without knowing the type of each item.
struct DefaultCase
{
    const char *key;
    QVariant expected;
};

TEST_F(AppSettings, items_read_their_defaults_while_keys_are_absent)
{
    KvAppSettings s;
    const DefaultCase cases[] = {
        {"hotkey/LockScreen", 32},
        {"hotkey/RecordType", 12},
        {"hotkey/LocalRecord", 22},
        {"gen/cpuThreshold", 85},
        {"gen/sidebarautohide", -1},
        {"gen/liveviewstatus", true},
        {"gen/synchronize", false},
        {"gen/checkcputhreshold", false},
        {"file/DiskFree", 3000},
        {"file/RecordType", 2},
        {"file/VideoStorageTime", 365},
        {"file/LastCleanupTime", QStringLiteral("20230101")},
        {"function-customize/version", QStringLiteral("v1.0.0")},
        {"function-customize/LanguageMask", 1u},
        {"function-customize/AlarmPopupTIME", 6},
        {"function-customize/AlarmPopupPosition", -1},
        {"function-customize/WebLink", QString()},
        {"mainwindow/size", QSize(1024, 768)},
        {"Login/FirstAutoLoginDev", true},
        {"localRecord/durationDays", 30},
        {"alarmSubscribedDevice/values", QVariantList()},
        {"file/chosenMountPoints", QVariantList()},
        {"deviceid/sceneAttendance", qint64(-1)},
        {"alarm/ShowImage", true},
        {"sound/deviceexception", appDir() + QStringLiteral("/Alarm.WAV")},
        {"sound/regionexiting", appDir() + QStringLiteral("/Alarm.WAV")},
    };
    for (const DefaultCase &c : cases) {
        KvAppSettingItemBase *item = s.item(QString::fromLatin1(c.key));
        // item() gives null for a key it doesn't know, as the company_name check below shows, so
        // the test has to stop here before the pointer is used.
        ASSERT_NE(item, nullptr) << c.key;
        EXPECT_EQ(item->valueVariant(), c.expected) << c.key;
    }
    // 14 function-customize, 17 gen, 14 file, 27 sound, 11 hotkey, 17 others.
    EXPECT_EQ(s.itemKeys().size(), 100);
    // Read by start-up alone, before the object exists.
    EXPECT_EQ(s.item(QStringLiteral("function-customize/company_name")), nullptr);
}

// An absent key gives the default, but a present value that is no number goes through conversion
// and gives 0, not 85. One settings object lives through all three reads while the file is
// replaced under it, so an item that remembered its first value would fail at the second read.
TEST_F(AppSettings, malformed_cpu_threshold_reads_zero_while_missing_reads_85)
{
    KvAppSettings s;
    EXPECT_EQ(s.gen_cpuThreshold.value(), 85);
    writeSettingsText("[gen]\ncpuThreshold=abc\n");
    EXPECT_EQ(s.gen_cpuThreshold.value(), 0);
    writeSettingsText("[gen]\ncpuThreshold=70\n");
    EXPECT_EQ(s.gen_cpuThreshold.value(), 70);
}

TEST_F(AppSettings, file_name_and_sync_use_the_settings_file)
{
    KvAppSettings s;
    EXPECT_EQ(s.fileName(), settingsPath());
    // The value goes in through the shared handle, not through the item. QSettings may hold such a
    // change in memory for a while, so sync() has to come before the file is opened as plain text.
    KvAppSettingItemBase::settings()->setValue(s.hotkey_LockScreen.key, 5);
    s.sync();
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("LockScreen=5"));
}

// The configuration folder, where the files that go with the settings lie
// (spoken texts, e-maps, layouts, the external command page's file): the
// settings file's folder whether or not the handle holds it, and the
// program's folder while no file is named; never empty.
struct ConfigFolderCase
{
    const char *name;
    const char *named; // the settings file below the installation's root; none when empty
    bool held;
    const char *expected; // below the root
};

// The cases without a held handle reach configFolder() with the handle just closed, so the answer
// has to come from the path in GlobalArg or, when that is empty, from the program's folder. For
// example, "etc/lumivest.ini" gives the root plus "/etc" in both states.
TEST_F(AppSettings, the_configuration_folder_is_the_settings_files_or_else_the_programs)
{
    const ConfigFolderCase cases[] = {
        {"beside the program, held", "app/lumivest.ini", true, "app"},
        {"elsewhere, held", "etc/lumivest.ini", true, "etc"},
        {"elsewhere, not yet held", "etc/lumivest.ini", false, "etc"},
        {"none named, held", "", true, "app"},
        {"none named", "", false, "app"},
    };
    const QString root = QDir(m_install.root()).absolutePath();
    for (const ConfigFolderCase &c : cases) {
        const QString named = QString::fromLatin1(c.named);
        *GlobalArg::settingConfigPath() = named.isEmpty() ? QString() : root + QLatin1Char('/') + named;
        // The path has to change before the handle is closed and reopened, since a handle still
        // open from the case before would belong to that case's file.
        KvAppSettingItemBase::closeSettings();
        // Opening the handle is expected to work even while no settings file is named, which is
        // what the "none named, held" case relies on.
        if (c.held)
            ASSERT_NE(KvAppSettingItemBase::settings(), nullptr) << c.name;
        EXPECT_EQ(KvAppSettings::configFolder().toStdString(),
                  (root + QLatin1Char('/') + QLatin1String(c.expected)).toStdString())
            << c.name;
    }
}

// The base folder is the home folder plus the program name set in SetUp, and the last check makes
// sure that nothing was put beside the executable as well. On a machine whose temporary folder is
// a separate mount the constructor takes the other branch, hence the skip.
TEST_F(AppSettings, executable_on_root_volume_keeps_files_in_home_program_folder)
{
    if (!onRootVolume(appDir()))
        GTEST_SKIP() << "the temporary folder is not on the root volume";
    KvAppSettings s;
    const QString base = home() + QStringLiteral("/Lumivest");
    expectStorageFolders(base);
    EXPECT_EQ(s.file_picture.defaultValue(), base + QStringLiteral("/picture"));
    EXPECT_EQ(s.file_video.defaultValue(), base + QStringLiteral("/video"));
    EXPECT_EQ(s.file_report.defaultValue(), base + QStringLiteral("/report"));
    EXPECT_EQ(s.file_log.defaultValue(), base + QStringLiteral("/log"));
    EXPECT_EQ(s.file_device_picture.defaultValue(), base + QStringLiteral("/device/picture"));
    EXPECT_EQ(s.file_device_video.defaultValue(), base + QStringLiteral("/device/video"));
    EXPECT_EQ(s.facePicCachePath, base + QStringLiteral("/facePicChche"));
    EXPECT_FALSE(QFileInfo::exists(appDir() + QStringLiteral("/picture")));
}

TEST_F(AppSettings, executable_on_other_volume_keeps_files_beside_it)
{
    // On Linux /dev/shm is normally a memory file system with its own mount, which gives a second
    // volume without special rights. Where it is absent or not writable the test is skipped.
    QTemporaryDir other(QStringLiteral("/dev/shm/kvtest-XXXXXX"));
    if (!other.isValid() || onRootVolume(other.path()))
        GTEST_SKIP() << "no writable folder on another volume";
    // The override is in force only while the constructor runs. The checks come after it is put
    // back, so they also show that the folders and the default sound path were fixed during
    // construction and don't follow the program folder later.
    kv::setAppDirOverride(other.path(), other.path() + QStringLiteral("/Lumivest"));
    KvAppSettings s;
    kv::setAppDirOverride(appDir(), appDir() + QStringLiteral("/Lumivest"));

    expectStorageFolders(other.path());
    EXPECT_EQ(s.file_picture.defaultValue(), other.path() + QStringLiteral("/picture"));
    EXPECT_EQ(s.sound_intrusion.defaultValue(), other.path() + QStringLiteral("/Alarm.WAV"));
    // The home folder of the program is made all the same, but stays empty.
    EXPECT_TRUE(isDir(home() + QStringLiteral("/Lumivest")));
    EXPECT_TRUE(QDir(home() + QStringLiteral("/Lumivest")).isEmpty());
}

// The decision is taken for each kind of folder, not for each leaf. Since "picture" exists, its
// two other subfolders are left out, and the empty "device/video" gets none at all.
// "device/picture" is still made in full although its parent "device" exists. The folders have to
// be there before the settings object is built.
TEST_F(AppSettings, existing_picture_folder_is_not_completed)
{
    if (!onRootVolume(appDir()))
        GTEST_SKIP() << "the temporary folder is not on the root volume";
    const QString base = home() + QStringLiteral("/Lumivest");
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/picture/Manual Capture")));
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/device/video")));

    KvAppSettings s;
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/picture/Alarm Capture")));
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/picture/Download Capture")));
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/device/video/Manual Record")));
    // Folders that were missing are made in full.
    EXPECT_TRUE(isDir(base + QStringLiteral("/video/Alarm Record")));
    EXPECT_TRUE(isDir(base + QStringLiteral("/device/picture/Alarm Capture")));
}

TEST_F(AppSettings, device_login_uses_the_device_folders)
{
    KvAppSettings s;
    // Stored values that differ from the defaults tell the two kinds of getter apart:
    // getCapturePath() follows the stored value, while getdefaultCapturePath() still returns the
    // item's default.
    KvAppSettingItemBase::settings()->setValue(s.file_picture.key, QStringLiteral("/changed/picture"));
    KvAppSettingItemBase::settings()->setValue(s.file_video.key, QStringLiteral("/changed/video"));

    EXPECT_EQ(s.getCapturePath(), QStringLiteral("/changed/picture"));
    EXPECT_EQ(s.getRecordPath(), QStringLiteral("/changed/video"));
    EXPECT_EQ(s.getdefaultCapturePath(), s.file_picture.defaultValue());

    int loginKind = 1;
    // The variable is captured by reference, so assigning to loginKind later switches the folders
    // without a new source. TearDown clears the source, which keeps later tests from calling a
    // lambda whose variable is gone.
    KvAppSettings::setLoginTypeSource([&loginKind] { return loginKind; });
    // Nothing is stored under the device keys yet, so the device defaults are returned, and the
    // changed ordinary folders must not show through.
    EXPECT_EQ(s.getCapturePath(), s.file_device_picture.defaultValue());
    EXPECT_EQ(s.getRecordPath(), s.file_device_video.defaultValue());
    EXPECT_EQ(s.getdefaultCapturePath(), s.file_device_picture.defaultValue());
    EXPECT_EQ(s.getdefaultRecordPath(), s.file_device_video.defaultValue());

    KvAppSettingItemBase::settings()->setValue(s.file_device_picture.key, QStringLiteral("/dev-pics"));
    EXPECT_EQ(s.getCapturePath(), QStringLiteral("/dev-pics"));

    loginKind = 0;
    EXPECT_EQ(s.getCapturePath(), QStringLiteral("/changed/picture"));
}

// The other tests here build their own object, so their results don't depend on which test was the
// first to call instance().
TEST_F(AppSettings, instance_is_one_object_for_the_process)
{
    KvAppSettings *first = KvAppSettings::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(KvAppSettings::instance(), first);
}

} // namespace
