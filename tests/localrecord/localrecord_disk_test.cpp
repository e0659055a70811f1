// The record folders' disks: the file system and room of a folder measured
// at the folder (small tmpfs disks in a private mount namespace), the
// default reserve and its text, and the guard on deleting record files.
#include "KvLocalDisk.h"
#include "KvSmallDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

bool touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x", 1) == 1;
}

TEST(RecordDisks, a_folder_is_measured_on_its_own_file_system)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.path() + QStringLiteral("/mnt/a");
    const QString b = dir.path() + QStringLiteral("/mnt/b");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(a, 64LL * 1024 * 1024, &error)) << error.toStdString();
    ASSERT_TRUE(kvtest::mountSmallDisk(b, 32LL * 1024 * 1024, &error)) << error.toStdString();
    // Each disk is its own, though all paths begin with the same folder.
    EXPECT_EQ(kvlocaldisk::totalMiB(a), 64u);
    EXPECT_EQ(kvlocaldisk::totalMiB(b), 32u);
    EXPECT_FALSE(kvlocaldisk::sameVolume(a, b));
    EXPECT_FALSE(kvlocaldisk::sameVolume(a, dir.path()));
    // A folder not made yet is measured where it will be.
    EXPECT_TRUE(kvlocaldisk::sameVolume(a + QStringLiteral("/20240305/later"), a));
    EXPECT_EQ(kvlocaldisk::volumeOf(a + QStringLiteral("/x/y")).root, a);
    ASSERT_TRUE(kvtest::fillDisk(b, 8LL * 1024 * 1024));
    EXPECT_LE(kvlocaldisk::freeMiB(b), 8u);
    EXPECT_GE(kvlocaldisk::freeMiB(a), 60u);
}

TEST(RecordDisks, the_nearest_existing_folder_is_where_a_path_is_measured)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(kvlocaldisk::nearestExistingFolder(dir.path() + QStringLiteral("/not/yet/there")), dir.path());
    EXPECT_EQ(kvlocaldisk::nearestExistingFolder(dir.path()), dir.path());
    ASSERT_TRUE(touch(dir.path() + QStringLiteral("/file")));
    EXPECT_EQ(kvlocaldisk::nearestExistingFolder(dir.path() + QStringLiteral("/file/below")), dir.path());
    EXPECT_TRUE(kvlocaldisk::nearestExistingFolder(QString()).isEmpty());
    EXPECT_EQ(kvlocaldisk::freeMiB(QString()), 0u);
}

TEST(RecordDisks, default_reserve_and_sizes_in_gb_with_three_decimals)
{
    struct Case {
        quint64 available;
        quint64 reserve;
    };
    for (const Case &c : {Case{20000, 9216}, Case{12288, 9216}, Case{12287, 11263}, Case{2048, 1024}, Case{1024, 1025},
                          Case{0, 1}}) {
        EXPECT_EQ(kvlocaldisk::defaultReserveMiB(c.available), c.reserve) << c.available;
        // Only a disk with 1 GiB or less starts full.
        EXPECT_EQ(kvlocaldisk::defaultReserveMiB(c.available) >= c.available, c.available <= 1024) << c.available;
    }
    EXPECT_EQ(kvlocaldisk::gbText(8976), QStringLiteral("8.766"));
    EXPECT_EQ(kvlocaldisk::gbText(9216), QStringLiteral("9.000"));
    EXPECT_EQ(kvlocaldisk::gbText(3072), QStringLiteral("3.000"));
    EXPECT_EQ(kvlocaldisk::gbText(1), QStringLiteral("0.001"));
}

TEST(RecordDisks, only_record_files_and_their_pictures_inside_the_folders_are_deleted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString rec = dir.path() + QStringLiteral("/rec");
    const QString outside = dir.path() + QStringLiteral("/outside");
    const QStringList folders{rec, dir.path() + QStringLiteral("/rec-b/")};
    ASSERT_TRUE(touch(outside + QStringLiteral("/victim.mp4")));
    ASSERT_TRUE(touch(dir.path() + QStringLiteral("/rec2/sibling.mp4")));
    ASSERT_TRUE(QDir().mkpath(rec + QStringLiteral("/20240305")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/victim.mp4"), rec + QStringLiteral("/20240305/link.mp4")));
    ASSERT_TRUE(QFile::link(outside, rec + QStringLiteral("/linkdir")));
    struct Case {
        const char *path; // below the temporary folder
        bool create;
        bool deletable;
    };
    for (const Case &c : {
             Case{"/rec/20240305/57_A_20240305140709.mp4", true, true},
             Case{"/rec/20240305/57_A_20240305140709.png", true, true},
             Case{"/rec-b/20240305/1_B.kf", true, true},
             Case{"/rec/20240305/notes.txt", true, false},
             Case{"/rec/Local.db", true, false},
             Case{"/outside/victim.mp4", false, false},
             Case{"/rec/../outside/victim.mp4", false, false},
             Case{"/rec2/sibling.mp4", false, false},
             Case{"/rec/20240305/link.mp4", false, false},
             Case{"/rec/linkdir/victim.mp4", false, false},
         }) {
        const QString path = dir.path() + QLatin1String(c.path);
        if (c.create)
            ASSERT_TRUE(touch(path)) << c.path;
        EXPECT_EQ(kvlocaldisk::deletableRecordFile(path, folders), c.deletable) << c.path;
        EXPECT_EQ(kvlocaldisk::deleteRecordFile(path, folders), c.deletable) << c.path;
        EXPECT_EQ(QFileInfo::exists(path), !c.deletable) << c.path;
    }
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/victim.mp4")));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/rec2/sibling.mp4")));
    // A record file goes with its picture; a missing file counts as gone.
    const QString file = rec + QStringLiteral("/20240305/9_C_20240305000000.mp4");
    ASSERT_TRUE(touch(file));
    ASSERT_TRUE(touch(kvlocaldisk::pictureOf(file)));
    EXPECT_TRUE(kvlocaldisk::deleteRecordFile(file, folders));
    EXPECT_FALSE(QFileInfo::exists(kvlocaldisk::pictureOf(file)));
    EXPECT_TRUE(kvlocaldisk::deleteRecordFile(file, folders));
    EXPECT_EQ(kvlocaldisk::pictureOf(QStringLiteral("/a.b/file")), QStringLiteral("/a.b/file.png"));
}

} // namespace
