// The folder a refused or failed write names, and why: the path shortened
// for the small message window (its start and its end kept), and the fault
// found at the folder itself or at the nearest folder that exists; files
// written whole or not at all, on a disk that fills before they are whole.
#include "KvSmallDisk.h"
#include "KvWriteFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The text as read: without the invisible break and no-break marks.
QString read(QString shown)
{
    shown.remove(QChar(0x200B));
    shown.remove(QChar(0x2060));
    return shown;
}

TEST(WriteFolder, a_long_path_keeps_its_disk_and_its_last_folders)
{
    struct Case {
        const char *path;
        const char *shown;
    } cases[] = {
        {"/home/op/picture", "/home/op/picture"},
        {"/home/op/picture/", "/home/op/picture"},
        {"/media/usb1/cameras/front/Manual Capture", "/media/usb1/\u2026/Manual Capture"},
        {"/media/usb1/cameras/site-north/b/c/d/e", "/media/usb1/\u2026/site-north/b/c/d/e"},
        {"/tmp/localconfig_database_tests-abcdef/x/full/base.bin", "/tmp/\u2026/x/full/base.bin"},
        // One long last folder: nothing to leave out, so no ellipsis.
        {"/srv/a-folder-name-that-is-too-long-for-one-line", "/srv/a-folder-name-that-is-too-long-for-one-line"},
    };
    for (const Case &c : cases) {
        const QString shown = read(kvwritefolder::shortPath(QString::fromUtf8(c.path)));
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.path;
    }
    // It may wrap after a folder, never after the leading "/".
    const QString marked = kvwritefolder::shortPath(QStringLiteral("/home/op/picture"));
    EXPECT_EQ(marked, QStringLiteral("/\u2060home/\u200Bop/\u200Bpicture"));
}

TEST(WriteFolder, a_missing_folder_or_a_file_in_its_place_is_missing_an_existing_one_is_fine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(kvwritefolder::problemOf(dir.path()), kvwritefolder::Problem::None);
    EXPECT_EQ(kvwritefolder::problemOf(dir.path() + QStringLiteral("/not/yet")), kvwritefolder::Problem::Missing);
    QFile file(dir.path() + QStringLiteral("/blocked"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(kvwritefolder::problemOf(file.fileName()), kvwritefolder::Problem::Missing);
    EXPECT_EQ(kvwritefolder::problemOf(QString()), kvwritefolder::Problem::Missing);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot); // the filler is hidden
}

TEST(WholeFile, a_file_that_exists_is_kept_or_replaced_as_asked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("screen.xml"));
    QFile before(target);
    ASSERT_TRUE(before.open(QIODevice::WriteOnly) && before.write("before") == 6);
    before.close();
    EXPECT_EQ(kvwritefolder::writeWhole(target, "new"), kvwritefolder::WholeFile::NotWritten);
    EXPECT_EQ(readAll(target), QByteArray("before"));
    EXPECT_EQ(kvwritefolder::writeWhole(target, "new", kvwritefolder::Existing::Replace),
              kvwritefolder::WholeFile::Saved);
    EXPECT_EQ(readAll(target), QByteArray("new"));
    // A folder under the name is no file to replace.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    EXPECT_EQ(kvwritefolder::writeWhole(dir.filePath(QStringLiteral("folder")), "x", kvwritefolder::Existing::Replace),
              kvwritefolder::WholeFile::NotWritten);
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("screen.xml")});
}

// A disk with 300 KiB left: a file of 200 KiB is written whole; one of
// 400 KiB, in one piece or in parts, fails as a full disk, leaves no file
// of its own and keeps the file it was to replace.
TEST(WholeFile, a_file_the_disk_cannot_take_whole_leaves_nothing_and_keeps_the_one_before)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString disk = dir.filePath(QStringLiteral("small"));
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 4LL << 20, &error)) << error.toStdString();
    const QString target = disk + QStringLiteral("/kept.bin");
    const QByteArray old(100 * 1024, 'o');
    ASSERT_EQ(kvwritefolder::writeWhole(target, old), kvwritefolder::WholeFile::Saved);
    ASSERT_TRUE(kvtest::fillDisk(disk, 300 * 1024));

    const QByteArray fits(200 * 1024, 'f');
    EXPECT_EQ(kvwritefolder::writeWhole(disk + QStringLiteral("/fits.bin"), fits), kvwritefolder::WholeFile::Saved);
    EXPECT_EQ(readAll(disk + QStringLiteral("/fits.bin")), fits);
    QFile::remove(disk + QStringLiteral("/fits.bin"));

    const QByteArray big(400 * 1024, 'b');
    EXPECT_EQ(kvwritefolder::writeWhole(target, big, kvwritefolder::Existing::Replace), kvwritefolder::WholeFile::DiskFull);
    EXPECT_EQ(readAll(target), old);
    EXPECT_EQ(kvwritefolder::writeWhole(disk + QStringLiteral("/new.bin"), big), kvwritefolder::WholeFile::DiskFull);
    EXPECT_EQ(filesIn(disk), QStringList{QStringLiteral("kept.bin")});

    {
        kvwritefolder::WholeFileWriter parts(target, kvwritefolder::Existing::Replace);
        ASSERT_TRUE(parts.open());
        int taken = 0;
        while (taken < 4 && parts.write(QByteArray(120 * 1024, char('0' + taken))))
            ++taken;
        // The part that did not fit is the one told, not the commit.
        EXPECT_EQ(taken, 2);
        EXPECT_EQ(parts.outcome(), kvwritefolder::WholeFile::DiskFull);
        EXPECT_EQ(parts.commit(), kvwritefolder::WholeFile::DiskFull);
    }
    EXPECT_EQ(readAll(target), old);
    EXPECT_EQ(filesIn(disk), QStringList{QStringLiteral("kept.bin")});

    // Parts that fit replace the file at the commit, not before.
    {
        kvwritefolder::WholeFileWriter parts(target, kvwritefolder::Existing::Replace);
        ASSERT_TRUE(parts.open());
        ASSERT_TRUE(parts.write(QByteArray(50 * 1024, 'a')) && parts.write(QByteArray(50 * 1024, 'b')));
        EXPECT_EQ(readAll(target), old);
        EXPECT_EQ(parts.commit(), kvwritefolder::WholeFile::Saved);
    }
    EXPECT_EQ(readAll(target), QByteArray(50 * 1024, 'a') + QByteArray(50 * 1024, 'b'));
    // A writer that goes uncommitted leaves nothing.
    {
        kvwritefolder::WholeFileWriter parts(disk + QStringLiteral("/left.bin"));
        ASSERT_TRUE(parts.open());
        ASSERT_TRUE(parts.write("half"));
    }
    EXPECT_EQ(filesIn(disk), QStringList{QStringLiteral("kept.bin")});
}

} // namespace
