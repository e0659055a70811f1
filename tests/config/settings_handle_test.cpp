// The client's one settings handle and its file: written whole or not at all
// on a disk that cannot take it, and merged with another writer's file.
#include "ConfigTestFixture.h"
#include "KvIniFile.h"
#include "KvKillDuringWrite.h"
#include "KvSmallDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// `count` keys "gen/k0000".. of 20 bytes a line ("k0000=value 1 00000\n"
// and the group), of one generation.
void putKeys(QSettings *s, int count, int generation)
{
    for (int i = 0; i < count; ++i)
        s->setValue(QStringLiteral("gen/k%1").arg(i, 4, 10, QLatin1Char('0')),
                    QStringLiteral("value %1 %2").arg(generation).arg(i, 5, 10, QLatin1Char('0')));
}

using SettingsHandle = ConfigFixture;

bool putFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

// On a 512 KiB disk a 20 KiB settings file rewritten as a 40 KiB one, with
// 36 or 40 KiB free (where QSettings' own sync reports no fault and leaves
// 32,768 or 36,864 bytes of the new file), and with none: every write of
// the handle (its own QSettings sync, the event-loop turn after a change,
// KvAppSettings::sync) leaves the file byte for byte as it was and nothing
// beside it, and says so; the handle keeps reading the changes, and the
// first write with room puts them in whole.
TEST_F(SettingsHandle, a_write_the_disk_cannot_take_keeps_the_file_before_and_the_changes_for_the_next)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    constexpr int kSmallKeys = 1000; // about 20 KiB
    constexpr int kLargeKeys = 2000; // about 40 KiB
    struct Case {
        const char *name;
        qint64 left;
    };
    const Case cases[] = {{"36-KiB-free", 36 << 10}, {"40-KiB-free", 40 << 10}, {"none-free", 0}};
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString disk = dir.filePath(QLatin1String(c.name));
        QString error;
        ASSERT_TRUE(kvtest::mountSmallDisk(disk, 512 << 10, &error)) << error.toStdString();
        const QString path = disk + QStringLiteral("/lumivest.ini");
        *GlobalArg::settingConfigPath() = path;
        KvAppSettingItemBase::closeSettings();
        putKeys(KvAppSettingItemBase::settings(), kSmallKeys, 1);
        ASSERT_TRUE(KvAppSettingItemBase::writeSettings());
        const QByteArray before = kvtest::fileBytes(path);
        ASSERT_GE(before.size(), 19 << 10);
        ASSERT_LE(before.size(), 21 << 10);
        ASSERT_TRUE(kvtest::fillDisk(disk, c.left));

        QSettings *handle = KvAppSettingItemBase::settings();
        putKeys(handle, kLargeKeys, 2);
        handle->sync();
        EXPECT_EQ(kvtest::fileBytes(path), before);
        QCoreApplication::processEvents();
        EXPECT_EQ(kvtest::fileBytes(path), before);
        EXPECT_FALSE(KvAppSettings::instance()->sync());
        EXPECT_FALSE(KvAppSettingItemBase::writeSettings());
        EXPECT_EQ(kvtest::fileBytes(path), before);
        // Beside the file only its mark of changes told as held (made at
        // the write that held, overwritten in place since).
        EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{".filler", ".lumivest.ini.unwritten", "lumivest.ini"}));
        EXPECT_EQ(handle->value(QStringLiteral("gen/k1999")).toString(), QStringLiteral("value 2 01999"));
        EXPECT_EQ(kv::readIniFile(path).size(), kSmallKeys);

        ASSERT_TRUE(QFile::remove(disk + QStringLiteral("/.filler")));
        EXPECT_TRUE(KvAppSettingItemBase::writeSettings());
        const QVariantMap after = kv::readIniFile(path);
        EXPECT_EQ(after.size(), kLargeKeys);
        EXPECT_EQ(after.value(QStringLiteral("gen/k0000")).toString(), QStringLiteral("value 2 00000"));
        EXPECT_EQ(after.value(QStringLiteral("gen/k1999")).toString(), QStringLiteral("value 2 01999"));
        EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{".lumivest.ini.unwritten", "lumivest.ini"}));
        KvAppSettingItemBase::closeSettings();
    }
    *GlobalArg::settingConfigPath() = settingsPath();
}

// Another writer replaced the file after the handle read it (the start's
// merge of an older installation's settings): its keys stay, and the
// changes made through the handle since go over them, removals too.
TEST_F(SettingsHandle, keys_another_writer_put_in_the_file_stay_under_the_changes_made_here)
{
    writeSettingsText("[gen]\na=1\nb=1\nc=1\n");
    QSettings *handle = KvAppSettingItemBase::settings();
    ASSERT_EQ(handle->value(QStringLiteral("gen/b")).toInt(), 1);
    handle->setValue(QStringLiteral("gen/a"), 2);
    handle->remove(QStringLiteral("gen/c"));
    ASSERT_TRUE(kv::updateIniFile(settingsPath(), [](QSettings &ini) {
        ini.setValue(QStringLiteral("gen/a"), 9);
        ini.setValue(QStringLiteral("gen/b"), 3);
        ini.setValue(QStringLiteral("gen/d"), 4);
    }));
    EXPECT_TRUE(KvAppSettingItemBase::writeSettings());
    const QVariantMap file = kv::readIniFile(settingsPath());
    EXPECT_EQ(file.keys(), (QStringList{"gen/a", "gen/b", "gen/d"}));
    EXPECT_EQ(file.value(QStringLiteral("gen/a")).toInt(), 2);
    EXPECT_EQ(file.value(QStringLiteral("gen/b")).toInt(), 3);
    EXPECT_EQ(file.value(QStringLiteral("gen/d")).toInt(), 4);
    EXPECT_EQ(handle->value(QStringLiteral("gen/b")).toInt(), 3);
    EXPECT_EQ(handle->value(QStringLiteral("gen/d")).toInt(), 4);
    EXPECT_FALSE(handle->contains(QStringLiteral("gen/c")));
}

// Another QSettings opened on the settings file only to read it (start-up's
// reads, the database's key, the merge) writes nothing: QSettings shares
// one state per file in a process, so a reader opened while the handle held
// changes wrote them with QSettings' own write (the one a full disk cuts)
// and said nothing. The reader sees the file as it is.
TEST_F(SettingsHandle, a_reader_of_the_settings_file_writes_nothing_of_the_handles_changes)
{
    const QByteArray text = "[gen]\na=1\n";
    writeSettingsText(text);
    KvAppSettingItemBase::settings()->setValue(QStringLiteral("gen/a"), 2);
    KvAppSettingItemBase::settings()->setValue(QStringLiteral("gen/b"), 3);
    {
        const QSettings reader(settingsPath(), QSettings::IniFormat);
        EXPECT_EQ(reader.value(QStringLiteral("gen/a")).toInt(), 1);
        EXPECT_FALSE(reader.contains(QStringLiteral("gen/b")));
    }
    EXPECT_EQ(kvtest::fileBytes(settingsPath()), text);
    EXPECT_TRUE(KvAppSettingItemBase::writeSettings());
    EXPECT_EQ(kv::readIniFile(settingsPath()).value(QStringLiteral("gen/b")).toInt(), 3);
}

// A write with nothing changed leaves the file as it is (another program's
// comments and layout included), as QSettings' own did.
TEST_F(SettingsHandle, a_write_with_nothing_changed_leaves_the_file_untouched)
{
    const QByteArray text = "; kept by hand\n[gen]\na=1\n";
    writeSettingsText(text);
    ASSERT_EQ(KvAppSettingItemBase::settings()->value(QStringLiteral("gen/a")).toInt(), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(KvAppSettingItemBase::writeSettings());
    EXPECT_EQ(kvtest::fileBytes(settingsPath()), text);
    EXPECT_EQ(KvAppSettings::instance()->fileName(), settingsPath());
}

// Files beside the settings file that an administrator or an editor keeps
// (copies made by hand, whatever they are called) are no leftovers of a
// write: a write of the handle leaves every one of them as it was, and
// removes only what a write of its own left when a kill cut it (its hidden
// new file, with the lock file and the new file QSettings made for that).
TEST_F(SettingsHandle, a_write_leaves_the_files_beside_the_settings_file_and_removes_what_a_cut_write_left)
{
    writeSettingsText("[gen]\na=1\n");
    const QDir folder = QFileInfo(settingsPath()).absoluteDir();
    const QStringList kept{
        "lumivest.ini.backup",          "lumivest.ini.before",          "lumivest.ini.v1.txt",
        "lumivest.ini.bak",             "lumivest.ini.AbC123",          "lumivest.ini.AbC123.lock",
        "lumivest.ini.kvnew-AbC123",    ".lumivest.ini.swp",            ".lumivest.ini.kvnew-",
        ".lumivest.ini.kvnew-AbC12",    ".lumivest.ini.kvnew-notes.txt", ".lumivest.ini.kvnew-Ab-123",
        ".lumivest.ini.kvnew-AbC123.",  ".other.ini.kvnew-AbC123",      ".lumivest.ini.kvnew-AbC123x",
    };
    const QStringList cut{".lumivest.ini.kvnew-AbC123", ".lumivest.ini.kvnew-AbC123.lock",
                          ".lumivest.ini.kvnew-xyZ789.QrS456"};
    for (const QString &name : kept + cut)
        ASSERT_TRUE(putFile(folder.filePath(name), "kept " + name.toUtf8() + "\n")) << name.toStdString();

    KvAppSettingItemBase::settings()->setValue(QStringLiteral("gen/a"), 2);
    ASSERT_TRUE(KvAppSettingItemBase::writeSettings());
    EXPECT_EQ(kv::readIniFile(settingsPath()).value(QStringLiteral("gen/a")).toInt(), 2);
    for (const QString &name : kept)
        EXPECT_EQ(kvtest::fileBytes(folder.filePath(name)), "kept " + name.toUtf8() + "\n") << name.toStdString();
    for (const QString &name : cut)
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(name))) << name.toStdString();
}

// Writes of the settings file killed at moments nobody chose: what each left
// beside the file goes at the next write of the handle, and the folder then
// holds what it held before the writes (an administrator's copy included).
TEST_F(SettingsHandle, what_a_killed_write_left_beside_the_settings_file_goes_at_the_next_write)
{
    constexpr int kRounds = 12;
    constexpr int kKeys = 400;
    writeSettingsText("[gen]\na=1\n");
    const QDir folder = QFileInfo(settingsPath()).absoluteDir();
    ASSERT_TRUE(putFile(folder.filePath("lumivest.ini.backup"), "[gen]\na=0\n"));
    const auto names = [&folder] {
        return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    };
    // The handle's first write makes its mark of held changes beside the
    // file, which stays there.
    ASSERT_NE(KvAppSettingItemBase::settings(), nullptr);
    ASSERT_TRUE(KvAppSettingItemBase::writeSettings());
    const QStringList before = names();
    ASSERT_TRUE(before.contains(QStringLiteral("lumivest.ini")));
    ASSERT_TRUE(before.contains(QStringLiteral(".lumivest.ini.unwritten")));
    const QString path = settingsPath();
    int leftSomething = 0;
    int round = 0;
    const QString failed = kvtest::killDuringWrites(
        path, kRounds,
        [&path](int write) {
            kv::writeIniFile(path, [write](QSettings &ini) {
                for (int k = 0; k < kKeys; ++k)
                    ini.setValue(QStringLiteral("gen/key%1").arg(k), QStringLiteral("value %1 of write %2").arg(k).arg(write));
            });
        },
        [&](const QByteArray &) {
            if (names() != before)
                ++leftSomething;
            KvAppSettingItemBase::settings()->setValue(QStringLiteral("gen/a"), ++round + 1);
            if (!KvAppSettingItemBase::writeSettings())
                return false;
            const QStringList after = names();
            EXPECT_EQ(after, before) << "round " << round;
            return after == before;
        });
    EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
    // The kills fell inside writes often enough to leave something.
    EXPECT_GT(leftSomething, 0);
}

} // namespace
