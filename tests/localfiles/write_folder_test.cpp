// The folder a refused or failed write names, and why: the path shortened
// for the small message window (its start and its end kept), and the fault
// found at the folder itself or at the nearest folder that exists.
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

} // namespace
