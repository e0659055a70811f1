// The client's settings files on disk: whether a file can be read whole,
// the dated names under which damaged files are kept aside, and writes that
// a kill cannot leave half done.
#include "KvFileAside.h"
#include "KvIniFile.h"
#include "KvKillDuringWrite.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray randomBytes(quint32 seed, int n)
{
    QRandomGenerator rng(seed);
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out.append(char(rng.bounded(256)));
    return out;
}

struct TextCase {
    const char *name;
    QByteArray content;
    int badLine;
};

class IniText : public ::testing::TestWithParam<TextCase> {};

TEST_P(IniText, a_file_is_whole_only_when_every_line_is_a_setting_line)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lumivest.ini");
    ASSERT_TRUE(writeBytes(path, GetParam().content));
    const kv::IniTextCheck check = kv::checkIniText(path);
    EXPECT_TRUE(check.exists);
    EXPECT_TRUE(check.opened);
    EXPECT_EQ(check.badLine, GetParam().badLine);
    EXPECT_EQ(check.whole(), GetParam().badLine == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, IniText,
    ::testing::Values(
        TextCase{"written_by_qsettings",
                 "[function-customize]\r\ncomplete_version=true\r\ncompany_name=lumivest\r\n\r\n[gen]\r\nx=\"a=b\"\r\n", 0},
        TextCase{"comments_and_a_continued_value", "; note\n# note\n[a]\nlist=one, \\\n  two\n", 0},
        TextCase{"empty", "", 0},
        TextCase{"random_bytes", randomBytes(168, 4000), 1},
        TextCase{"letters_without_a_key", QByteArray(4000, 'q'), 1},
        TextCase{"cut_inside_a_key", "[function-customize]\ncomplete_version=true\ncompany_na", 3},
        TextCase{"zeros_after_the_settings", "[gen]\ncpuThreshold=70\n" + QByteArray(64, '\0'), 3},
        TextCase{"group_never_closed", "[function-customize\ncomplete_version=true\n", 1},
        TextCase{"key_missing_before_equals", "[gen]\n=70\n", 2}),
    [](const ::testing::TestParamInfo<TextCase> &info) { return std::string(info.param.name); });

TEST(IniText, a_missing_file_is_no_damage_and_one_that_cannot_be_read_is)
{
    QTemporaryDir dir;
    EXPECT_TRUE(kv::checkIniText(dir.filePath("none.ini")).whole());
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    const kv::IniTextCheck folder = kv::checkIniText(dir.filePath("folder.ini"));
    EXPECT_TRUE(folder.exists);
    EXPECT_FALSE(folder.whole());
}

TEST(FileAside, the_dated_name_keeps_the_suffix_and_never_takes_a_file_that_exists)
{
    QTemporaryDir dir;
    const QDateTime when(QDate(2024, 3, 5), QTime(9, 7, 3));
    const QString db = dir.filePath("base.db");
    EXPECT_EQ(kv::datedAsideName(db, when), dir.filePath("base-20240305-090703.db"));
    EXPECT_EQ(kv::datedAsideName(dir.filePath("statusConfig"), when), dir.filePath("statusConfig-20240305-090703"));
    ASSERT_TRUE(writeBytes(db, "damaged"));
    ASSERT_TRUE(writeBytes(dir.filePath("base-20240305-090703.db"), "earlier"));
    EXPECT_EQ(kv::copyAside(db, when), dir.filePath("base-20240305-090703-2.db"));
    EXPECT_EQ(kv::moveAside(db, when), dir.filePath("base-20240305-090703-3.db"));
    EXPECT_FALSE(QFile::exists(db));
    EXPECT_EQ(bytesOf(dir.filePath("base-20240305-090703.db")), "earlier");
    EXPECT_EQ(bytesOf(dir.filePath("base-20240305-090703-2.db")), "damaged");
    EXPECT_EQ(bytesOf(dir.filePath("base-20240305-090703-3.db")), "damaged");
    EXPECT_TRUE(kv::moveAside(db, when).isEmpty());
}

TEST(IniWrite, a_new_file_replaces_the_old_one_with_its_permissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("statusConfig.ini");
    ASSERT_TRUE(writeBytes(path, "[old]\nkey=1\n"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QFile::Permissions before = QFile::permissions(path);
    ASSERT_TRUE(kv::writeIniFile(path, [](QSettings &ini) { ini.setValue("new/key", 2); }));
    QSettings back(path, QSettings::IniFormat);
    EXPECT_EQ(back.allKeys(), QStringList{"new/key"});
    EXPECT_EQ(QFile::permissions(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"statusConfig.ini"});
}

// A settings file written where there was none gets the mode the system
// gives a file it creates (0666 less the umask), as QSaveFile gives every
// export: another account's reader of the workstation may read it, as it
// could read the file QSettings made before. (The new file is made as a
// temporary file first, which is the owner's alone.)
TEST(IniWrite, a_file_written_where_there_was_none_gets_the_mode_of_a_created_file)
{
    QTemporaryDir dir;
    struct Case {
        mode_t umask;
        QFile::Permissions expected;
    };
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    const Case cases[] = {
        {022, owner | QFile::ReadGroup | QFile::ReadOther},
        {027, owner | QFile::ReadGroup},
        {077, owner},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.umask);
        const QString path = dir.filePath(QStringLiteral("new-%1.ini").arg(c.umask, 3, 8, QLatin1Char('0')));
        const mode_t was = ::umask(c.umask);
        const bool written = kv::writeIniFile(path, [](QSettings &ini) { ini.setValue("gen/key", 1); });
        ::umask(was);
        ASSERT_TRUE(written);
        EXPECT_EQ(QFile::permissions(path), c.expected);
    }
}

// A reader QSettings of this process takes a file it read before for
// unchanged while its size and modification time (in milliseconds) are the
// same: a new file of the same size written in the millisecond of the one it
// replaced was read as the old one (seen as a merge test that failed once
// in a few runs). Each new file dates after the one it replaces, here one
// dated ten seconds ahead, and the reader sees the new keys.
TEST(IniWrite, a_new_file_dates_after_the_one_it_replaces_so_that_a_reader_sees_it)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("client.ini"));
    ASSERT_TRUE(kv::writeIniFile(path, [](QSettings &ini) { ini.setValue("gen/language", 2); }));
    {
        const QSettings reader(path, QSettings::IniFormat);
        ASSERT_EQ(reader.value("gen/language").toInt(), 2);
    }
    const QDateTime ahead = QFileInfo(path).lastModified().addSecs(10);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(ahead, QFileDevice::FileModificationTime));
    }
    {
        const QSettings reader(path, QSettings::IniFormat); // reads the file dated ahead
        ASSERT_EQ(reader.value("gen/language").toInt(), 2);
    }
    ASSERT_TRUE(kv::writeIniFile(path, [](QSettings &ini) { ini.setValue("gen/language", 4); }));
    EXPECT_GT(QFileInfo(path).lastModified(), ahead);
    const QSettings reader(path, QSettings::IniFormat);
    EXPECT_EQ(reader.value("gen/language").toInt(), 4);
}

// QSettings' own sync, which every settings file's new copy is written by
// (kv::writeIniFile): Qt writes a new file and renames it, so a kill during
// its sync leaves the old or the new file as well.
TEST(IniWrite, a_kill_during_the_settings_store_s_sync_leaves_the_old_or_the_new_file_whole)
{
    constexpr int kRounds = 16;
    constexpr int kKeys = 400;
    QTemporaryDir dir;
    const QString path = dir.filePath("lumivest.ini");
    auto fill = [&](int round) {
        // A kill while QSettings made its lock file leaves it empty, which
        // QSettings waits out for 30 s; start-up removes it (no other client
        // runs then), and so does each new writer here.
        if (round == 0)
            QFile::remove(path + QStringLiteral(".lock"));
        QSettings ini(path, QSettings::IniFormat);
        for (int k = 0; k < kKeys; ++k)
            ini.setValue(QStringLiteral("gen/key%1").arg(k), QStringLiteral("value %1 of write %2").arg(k).arg(round % 2));
        ini.sync();
    };
    QByteArray bytes[2];
    for (int i = 0; i < 2; ++i) {
        fill(i);
        bytes[i] = bytesOf(path);
    }
    const QString failed = kvtest::killDuringWrites(
        path, kRounds, fill, [&](const QByteArray &found) { return found == bytes[0] || found == bytes[1]; });
    EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
}

} // namespace
