// Folders the client would make for its files: one under the empty mount
// point of a disk that is away is told (its files would go onto the disk
// underneath), on small disks mounted in a private mount namespace.
#include "KvFolderAccess.h"
#include "KvSmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A mount point the system's table names (a static removable disk such as
// /mnt/usb), and the folders desktops mount removable disks under
// (/run/media/<account>/<disk>, as /media/<account>/<disk>), each with nothing
// mounted on it and with its disk.
TEST(AbsentMount, a_folder_to_make_under_an_empty_mount_point_is_told_and_one_under_a_mounted_disk_is_not)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    QTemporaryDir dir;
    const QString point = dir.filePath(QStringLiteral("mnt/usb"));
    ASSERT_TRUE(QDir().mkpath(point));
    const QString fstab = dir.filePath(QStringLiteral("fstab"));
    {
        QFile f(fstab);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("# the workstation's disks\nUUID=0123-4567  " + QFile::encodeName(point)
                + "  vfat  noauto,user  0  0\n/dev/sda1 / ext4 defaults 0 1\n");
    }
    // The removable disks' folder of this namespace only.
    QString error;
    const QString removable = kvtest::removableDisksFolder(&error);
    ASSERT_FALSE(removable.isEmpty()) << error.toStdString();
    ASSERT_TRUE(QDir().mkpath(removable + QStringLiteral("/usb1")));
    struct Case {
        const char *name;
        QString folder;
        bool away;
    };
    const QList<Case> before{
        {"below an unmounted table entry", point + QStringLiteral("/pictures"), true},
        {"deeper below it", point + QStringLiteral("/a/b/videos"), true},
        {"below a removable disk's empty folder", removable + QStringLiteral("/usb1/pictures"), true},
        {"below a removable disk's folder that is gone", removable + QStringLiteral("/usb2/pictures"), true},
        {"anywhere else", dir.filePath(QStringLiteral("home/pictures")), false},
        {"a folder that exists", dir.path(), false},
    };
    for (const Case &c : before) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kv::isUnderAbsentMount(c.folder, fstab), c.away);
    }
    // The disks come back.
    ASSERT_TRUE(kvtest::mountSmallDisk(point, 1 << 20, &error)) << error.toStdString();
    ASSERT_TRUE(kvtest::mountSmallDisk(removable + QStringLiteral("/usb1"), 1 << 20, &error)) << error.toStdString();
    EXPECT_FALSE(kv::isUnderAbsentMount(point + QStringLiteral("/pictures"), fstab));
    EXPECT_FALSE(kv::isUnderAbsentMount(removable + QStringLiteral("/usb1/pictures"), fstab));
    EXPECT_TRUE(kv::isUnderAbsentMount(removable + QStringLiteral("/usb2/pictures"), fstab));
}

// A folder of the disk that the removable disks' folder itself lies on is no
// unplugged disk: a plain folder there that no account's disk folder holds
// (/run/media/records, as /media/records), with or without a folder made
// below it, and, with a data disk mounted on the removable disks' folder
// itself, every folder of that disk, a desktop's disk folder of it too.
TEST(AbsentMount, a_plain_folder_there_or_a_disk_mounted_on_the_removable_disks_folder_is_not_away)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    QString error;
    const QString removable = kvtest::removableDisksFolder(&error);
    ASSERT_FALSE(removable.isEmpty()) << error.toStdString();
    const QString base = QFileInfo(removable).absolutePath();
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/records/pictures")));
    ASSERT_TRUE(QDir().mkpath(removable + QStringLiteral("/usb1")));
    struct Case {
        const char *name;
        QString folder;
        bool away;
    };
    const QList<Case> plain{
        {"a plain folder", base + QStringLiteral("/records"), false},
        {"a folder made in it", base + QStringLiteral("/records/pictures"), false},
        {"a folder to make in it", base + QStringLiteral("/records/videos"), false},
        {"a desktop's empty disk folder", removable + QStringLiteral("/usb1"), true},
    };
    for (const Case &c : plain) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kv::isUnderAbsentMount(c.folder), c.away);
        EXPECT_EQ(kv::makeFolderUnlessAway(c.folder + QStringLiteral("/day")), !c.away);
    }
    // A data disk mounted on the removable disks' folder itself.
    ASSERT_TRUE(kvtest::mountSmallDisk(base, 1 << 20, &error)) << error.toStdString();
    ASSERT_TRUE(QDir().mkpath(removable + QStringLiteral("/usb1")));
    for (const QString &folder : {base + QStringLiteral("/records"), removable + QStringLiteral("/usb1"),
                                  removable + QStringLiteral("/usb1/pictures")}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_FALSE(kv::isUnderAbsentMount(folder));
        EXPECT_TRUE(kv::makeFolderUnlessAway(folder + QStringLiteral("/day")));
    }
}

// A picture or video folder kept from before counts only while it exists:
// one that is gone is away, and nothing is made or probed for it.
TEST(KeptFolder, a_kept_folder_that_is_gone_cannot_be_written_and_nothing_is_made_for_it)
{
    QTemporaryDir dir;
    const QString gone = dir.filePath(QStringLiteral("usb1/pictures"));
    EXPECT_TRUE(kv::canWriteInto(gone));
    EXPECT_FALSE(kv::canWriteIntoKept(gone));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    ASSERT_TRUE(QDir().mkpath(gone));
    EXPECT_TRUE(kv::canWriteIntoKept(gone));
}

// A mount point the system's table names with nothing mounted on it is away
// itself, not only for the folders still to be made under it: a picture
// folder kept as the mount point, one made under it on the disk underneath
// while the disk was away, and a link to it all are; a disk mounted there
// (a folder of the same disk bound on it too, which the devices of the folder
// and its parent do not tell) takes them again. The client's own check of a
// kept folder reads the system's table.
TEST(AbsentMount, an_empty_mount_point_is_away_itself_and_with_what_was_made_under_it)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    QTemporaryDir dir;
    const QString point = dir.filePath(QStringLiteral("mnt/kvusb"));
    const QString madeUnder = point + QStringLiteral("/pictures");
    ASSERT_TRUE(QDir().mkpath(madeUnder));
    const QString link = dir.filePath(QStringLiteral("home-pictures"));
    ASSERT_TRUE(QFile::link(point, link));
    QString error;
    ASSERT_TRUE(kvtest::useFstab(dir.filePath(QStringLiteral("fstab")), {point}, &error)) << error.toStdString();
    const QString removable = kvtest::removableDisksFolder(&error);
    ASSERT_FALSE(removable.isEmpty()) << error.toStdString();
    ASSERT_TRUE(QDir().mkpath(removable + QStringLiteral("/usb1/pictures")));
    struct Case {
        const char *name;
        QString folder;
    };
    const QList<Case> kept{
        {"the mount point itself", point},
        {"a folder made under it", madeUnder},
        {"a link to it", link},
        {"below a link to it", link + QStringLiteral("/videos")},
        {"a removable disk's empty folder", removable + QStringLiteral("/usb1")},
        {"a folder made under a removable disk's one", removable + QStringLiteral("/usb1/pictures")},
    };
    for (const Case &c : kept) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(kv::isUnderAbsentMount(c.folder));
        EXPECT_FALSE(kv::canWriteIntoKept(c.folder));
        EXPECT_FALSE(kv::makeFolderUnlessAway(c.folder + QStringLiteral("/day")));
        EXPECT_FALSE(QFileInfo::exists(c.folder + QStringLiteral("/day")));
    }
    EXPECT_FALSE(kv::isUnderAbsentMount(dir.path()));
    EXPECT_TRUE(kv::canWriteIntoKept(dir.path()));

    // A folder of the same disk bound on each: on line again.
    const QString store = dir.filePath(QStringLiteral("store"));
    ASSERT_TRUE(QDir().mkpath(store + QStringLiteral("/pictures")));
    ASSERT_TRUE(kvtest::bindOver(store, point, &error)) << error.toStdString();
    ASSERT_TRUE(kvtest::bindOver(store, removable + QStringLiteral("/usb1"), &error)) << error.toStdString();
    for (const Case &c : kept) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(kv::isUnderAbsentMount(c.folder));
        EXPECT_TRUE(kv::makeFolderUnlessAway(c.folder + QStringLiteral("/day")));
        EXPECT_TRUE(kv::canWriteIntoKept(c.folder + QStringLiteral("/day")));
    }
}

} // namespace
