// mirrorSettingsFiles: the settings file (program name in lower case) and the
// old database are equalised with their "Ex" copies at start.
#include "KvSettingsMirror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

using Files = std::map<std::string, std::string>; // file name -> content

Files readFolder(const QString &dir)
{
    Files files;
    for (const QFileInfo &fi : QDir(dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        QFile f(fi.absoluteFilePath());
        if (f.open(QIODevice::ReadOnly))
            files[fi.fileName().toStdString()] = f.readAll().toStdString();
    }
    return files;
}

void writeFile(const QString &path, const std::string &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content.data(), static_cast<qint64>(content.size()));
}

struct MirrorCase
{
    const char *name;
    Files before;
    Files after;
};

std::ostream &operator<<(std::ostream &os, const MirrorCase &c) { return os << c.name; }

class Mirror : public ::testing::TestWithParam<MirrorCase>
{
};

TEST_P(Mirror, equalises_pairs)
{
    const MirrorCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto &file : c.before)
        writeFile(dir.filePath(QString::fromStdString(file.first)), file.second);
    EXPECT_TRUE(kv::mirrorSettingsFiles(dir.path(), QStringLiteral("Client")));
    EXPECT_EQ(readFolder(dir.path()), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, Mirror,
    ::testing::Values(
        MirrorCase{"only_settings_file_is_copied_to_ex", {{"client.ini", "[gen]\na=1\n"}},
                   {{"client.ini", "[gen]\na=1\n"}, {"ClientEx.ini", "[gen]\na=1\n"}}},
        MirrorCase{"only_ex_restores_deleted_settings_file", {{"ClientEx.ini", "[gen]\na=2\n"}},
                   {{"client.ini", "[gen]\na=2\n"}, {"ClientEx.ini", "[gen]\na=2\n"}}},
        MirrorCase{"both_present_are_left_alone", {{"client.ini", "new"}, {"ClientEx.ini", "old"}},
                   {{"client.ini", "new"}, {"ClientEx.ini", "old"}}},
        MirrorCase{"neither_present_makes_nothing", {}, {}},
        MirrorCase{"only_database_is_copied_to_ex", {{"Client.db", "db"}}, {{"Client.db", "db"}, {"ClientEx.db", "db"}}},
        MirrorCase{"only_ex_database_restores_database", {{"ClientEx.db", "db2"}},
                   {{"Client.db", "db2"}, {"ClientEx.db", "db2"}}},
        MirrorCase{"pairs_are_independent",
                   {{"client.ini", "s"}, {"ClientEx.db", "d"}},
                   {{"client.ini", "s"}, {"ClientEx.ini", "s"}, {"Client.db", "d"}, {"ClientEx.db", "d"}}},
        // The file the client reads is the lower-case one; a file spelled like
        // the program plays no part on a case-sensitive file system.
        MirrorCase{"lower_case_settings_file_is_the_one_mirrored",
                   {{"client.ini", "real"}, {"Client.ini", "stale"}},
                   {{"client.ini", "real"}, {"Client.ini", "stale"}, {"ClientEx.ini", "real"}}},
        MirrorCase{"program_cased_settings_file_alone_is_not_mirrored", {{"Client.ini", "stale"}},
                   {{"Client.ini", "stale"}}}),
    [](const ::testing::TestParamInfo<MirrorCase> &info) { return std::string(info.param.name); });

TEST(MirrorFailure, failed_copy_leaves_both_files_as_they_were)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder in the place of the copy cannot be read as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ClientEx.ini")));
    writeFile(dir.filePath(QStringLiteral("Client.db")), "db");

    EXPECT_FALSE(kv::mirrorSettingsFiles(dir.path(), QStringLiteral("Client")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("client.ini"))));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("ClientEx.ini"))).isDir());
    // The other pair is still handled.
    EXPECT_EQ(readFolder(dir.path()), (Files{{"Client.db", "db"}, {"ClientEx.db", "db"}}));
}

// Start-up leaves the settings pair alone when the settings file is damaged:
// copied into a missing mirror, the damage would outlive the repair. The
// database pair is still handled.
TEST(MirrorWithoutSettings, only_the_database_is_mirrored)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("client.ini")), "\x01\x02 garbled");
    writeFile(dir.filePath(QStringLiteral("Client.db")), "db");
    EXPECT_TRUE(kv::mirrorSettingsFiles(dir.path(), QStringLiteral("Client"), false));
    EXPECT_EQ(readFolder(dir.path()),
              (Files{{"client.ini", "\x01\x02 garbled"}, {"Client.db", "db"}, {"ClientEx.db", "db"}}));
}

TEST(MirrorFailure, copy_into_missing_folder_fails_without_trace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("a.ini")), "x");
    EXPECT_FALSE(kv::mirrorFilePair(dir.filePath(QStringLiteral("a.ini")),
                                    dir.filePath(QStringLiteral("missing/b.ini"))));
    EXPECT_EQ(readFolder(dir.path()), (Files{{"a.ini", "x"}}));
}

} // namespace
