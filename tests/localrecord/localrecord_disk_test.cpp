// The record folders' disks: the file system and room of a folder measured
// at the folder (small tmpfs disks in a private mount namespace), the
// default reserve and its text, and the deleting of record files.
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

// Measured on the folder's own disk, not on the one its path starts on:
// otherwise a full record disk counts as having room and recording stops on
// it instead of moving on to the next folder.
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

// A recording goes with the picture beside it (the path up to its last "."
// and ".png", or the path and ".png" without a "."); a missing file counts as
// gone. An emptied day folder goes when its parent exists; one that holds
// anything stays.
TEST(RecordDisks, a_recording_goes_with_its_picture_and_an_emptied_folder_with_it)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString day = dir.path() + QStringLiteral("/rec/20240305");
    struct Case {
        const char *file;    // below the day folder
        const char *picture; // beside it
    };
    for (const Case &c : {Case{"57_A_20240305140709.mp4", "57_A_20240305140709.png"}, Case{"1_B.kf", "1_B.png"},
                          Case{"no_dot", "no_dot.png"}}) {
        const QString file = day + QLatin1Char('/') + QLatin1String(c.file);
        const QString picture = day + QLatin1Char('/') + QLatin1String(c.picture);
        ASSERT_TRUE(touch(file)) << c.file;
        ASSERT_TRUE(touch(picture)) << c.file;
        EXPECT_EQ(kvlocaldisk::pictureOf(file), picture) << c.file;
        EXPECT_TRUE(kvlocaldisk::deleteRecordFile(file)) << c.file;
        EXPECT_FALSE(QFileInfo::exists(file)) << c.file;
        EXPECT_FALSE(QFileInfo::exists(picture)) << c.file;
        EXPECT_TRUE(kvlocaldisk::deleteRecordFile(file)) << c.file << " (already gone)";
    }
    EXPECT_EQ(kvlocaldisk::pictureOf(QStringLiteral("/a.b/file")), QStringLiteral("/a.b/file.png"));

    ASSERT_TRUE(touch(day + QStringLiteral("/notes.txt")));
    EXPECT_FALSE(kvlocaldisk::removeEmptyFolder(day));
    EXPECT_TRUE(QFileInfo::exists(day + QStringLiteral("/notes.txt")));
    ASSERT_TRUE(QFile::remove(day + QStringLiteral("/notes.txt")));
    EXPECT_TRUE(kvlocaldisk::removeEmptyFolder(day));
    EXPECT_FALSE(QFileInfo::exists(day));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/rec")));
    EXPECT_FALSE(kvlocaldisk::removeEmptyFolder(day)) << "a folder that is gone";
}

} // namespace
