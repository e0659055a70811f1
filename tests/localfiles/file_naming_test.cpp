// Folders and names of local files: every kind, the unique-time form, the
// download folder rule, suffixes and the 64-bit time value.
#include "LocalFilesFixture.h"
#include "KvSmallDisk.h"

#include "KvAppSettings.h"
#include "KvAppSettingItem.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using FileNaming = LocalFilesFixture;

const QDateTime kTime(QDate(2024, 1, 2), QTime(3, 4, 5));

std::unique_ptr<kvChannelData> makeChannel(quint64 id, const QString &name)
{
    auto ch = std::make_unique<kvChannelData>();
    ch->setID(id);
    ch->setTreeItemName(name);
    return ch;
}

struct KindCase
{
    FileSearch::FileType kind;
    bool record;
    const char *typeFolder;
    int typeIndex;
    const char *typeName;
};

TEST_F(FileNaming, every_kind_lands_in_its_root_type_folder_and_date_folder)
{
    const KindCase cases[] = {
        {FileSearch::MainViewCapture, false, "Manual Capture", 0, "MainView Capture"},
        {FileSearch::MainViewRecord, true, "Manual Record", 1, "MainView Record"},
        {FileSearch::PlaybackCapture, false, "Manual Capture", 2, "Playback Capture"},
        {FileSearch::PlaybackRecord, true, "Manual Record", 3, "Playback Record"},
        {FileSearch::TimeCapture, false, "Manual Capture", 4, "Time Capture"},
        {FileSearch::TimeRecord, true, "Manual Record", 5, "Time Record"},
        {FileSearch::AlarmRecord, true, "Alarm Record", 6, "Alarm Record"},
        {FileSearch::AlarmCapture, false, "Alarm Capture", 7, "Alarm Capture"},
        {FileSearch::DownloadRecord, true, "Download Record", 8, "Download Record"},
        {FileSearch::VideoCapture, false, "Manual Capture", 9, "Video Capture"},
        {FileSearch::VideoRecord, true, "Manual Record", 10, "Video Record"},
        {FileSearch::LocalCapture, false, "Manual Capture", 11, "Local Captrue"},
    };
    auto ch = makeChannel(12, QStringLiteral("Door"));
    for (const KindCase &c : cases) {
        const QString root = c.record ? m_record : m_capture;
        const QString folder = root + QLatin1Char('/') + QString::fromLatin1(c.typeFolder) + QStringLiteral("/20240102");
        int index = -5;
        EXPECT_EQ(FileSearch::generateFilePath(kTime, c.kind, index, -1), folder) << c.typeFolder;
        EXPECT_EQ(index, c.typeIndex);
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_EQ(FileSearch::typeName(c.typeIndex), QString::fromLatin1(c.typeName));
        EXPECT_EQ(FileSearch::generateFileName(kTime, ch.get(), c.kind, false, 0, -1),
                  folder + QStringLiteral("/12_%1__Door_20240102030405_0").arg(c.typeIndex));
    }
    // An unknown kind: no type folder, the caller's index untouched.
    int index = 77;
    EXPECT_EQ(FileSearch::generateFilePath(kTime, FileSearch::FileType(0x4), index, -1),
              m_capture + QStringLiteral("/20240102"));
    EXPECT_EQ(index, 77);
    EXPECT_EQ(FileSearch::typeName(12), QStringLiteral("UNKNOWN_TYPE"));
}

TEST_F(FileNaming, example_snapshot_and_recording_of_channel_12)
{
    setSetting("file/CaptureType", 0);
    setSetting("file/RecordType", 2);
    auto ch = makeChannel(12, QStringLiteral("Door"));
    // The device name comes from the channel's device; the name fields are
    // checked with an explicit device name below.
    EXPECT_EQ(FileSearch::composeFileName(12, 0, QStringLiteral("NVR1"), QStringLiteral("Door"),
                                          FileSearch::createFileName(kTime), 0),
              QStringLiteral("12_0_NVR1_Door_20240102030405_0"));
    EXPECT_EQ(FileSearch::getCaptureFileName(kTime, ch.get(), FileSearch::MainViewCapture, 0, false, false, -1),
              m_capture + QStringLiteral("/Manual Capture/20240102/12_0__Door_20240102030405_0.jpg"));
    EXPECT_EQ(FileSearch::getRecordFileName(kTime, ch.get(), FileSearch::MainViewRecord, 0, true, false),
              m_record + QStringLiteral("/Manual Record/20240102/12_1__Door_20240102030405_1.mp4"));
    EXPECT_EQ(FileSearch::getRecordPathName(kTime, ch.get(), FileSearch::DownloadRecord, 0, false),
              m_record + QStringLiteral("/Download Record/20240102/12_8__Door_20240102030405_0"));
    // Alarm snapshots: always JPEG, below the alarm type folder.
    setSetting("file/CaptureType", 1);
    EXPECT_EQ(FileSearch::getCaptureFileName(kTime, ch.get(), FileSearch::AlarmCapture, 1, false, false, 43),
              m_capture + QStringLiteral("/Alarm Capture/20240102/43/12_7__Door_20240102030405_1.jpg"));
}

TEST_F(FileNaming, unsafe_characters_in_names_become_underscores_and_ids_keep_64_bits)
{
    struct Case
    {
        quint64 id;
        QString device;
        QString channel;
        QString expected;
    };
    const Case cases[] = {
        {12, QStringLiteral("NVR/1"), QStringLiteral("Door:A"), QStringLiteral("12_0_NVR_1_Door_A_20240102030405_0")},
        {12, QStringLiteral("a\\b*c"), QStringLiteral("<d>|e\"f?"), QStringLiteral("12_0_a_b_c__d__e_f__20240102030405_0")},
        {12, QStringLiteral("x\ny\rz\tw"), QStringLiteral("Back_Door"), QStringLiteral("12_0_x_y_z_w_Back_Door_20240102030405_0")},
        {4294967297ull, QString(), QStringLiteral("C"), QStringLiteral("4294967297_0__C_20240102030405_0")},
        {18446744073709551615ull, QStringLiteral("D"), QStringLiteral("C"),
         QStringLiteral("18446744073709551615_0_D_C_20240102030405_0")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FileSearch::composeFileName(c.id, 0, c.device, c.channel, FileSearch::createFileName(kTime), 0),
                  c.expected);
    }
    // Folder separators in a channel name never leave the date folder.
    auto ch = makeChannel(9, QStringLiteral("../up/x"));
    const QString path = FileSearch::generateFileName(kTime, ch.get(), FileSearch::MainViewCapture, false, 0, -1);
    EXPECT_EQ(QFileInfo(path).absolutePath(), m_capture + QStringLiteral("/Manual Capture/20240102"));
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("9_0__.._up_x_20240102030405_0"));
}

// The login's picture or video folder is not made for a file under the
// empty mount point of a removable disk that is away (/run/media/<account>/<disk>
// with nothing mounted on it): the snapshot or recording gets no path
// instead of a folder made on the disk underneath. Once the disk is back
// with the folder, its type and day folders are made as before.
TEST_F(FileNaming, a_login_folder_under_the_empty_mount_point_of_a_disk_that_is_away_is_not_made)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    QString error;
    const QString removable = kvtest::removableDisksFolder(&error);
    ASSERT_FALSE(removable.isEmpty()) << error.toStdString();
    const QString mountPoint = removable + QStringLiteral("/usb1");
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    setSetting("file/picture", mountPoint + QStringLiteral("/pictures"));
    setSetting("file/video", mountPoint + QStringLiteral("/videos"));
    auto ch = makeChannel(12, QStringLiteral("Door"));
    int index = 0;
    EXPECT_TRUE(FileSearch::generateFilePath(kTime, FileSearch::MainViewCapture, index, -1).isEmpty());
    EXPECT_TRUE(FileSearch::generateFilePath(kTime, FileSearch::MainViewRecord, index, -1).isEmpty());
    EXPECT_TRUE(FileSearch::generateFileName(kTime, ch.get(), FileSearch::MainViewCapture, false, 0, -1).isEmpty());
    EXPECT_EQ(QDir(mountPoint).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // Back in place with its picture folder, the disk takes the type and day folders.
    ASSERT_TRUE(kvtest::mountSmallDisk(mountPoint, 1 << 20, &error)) << error.toStdString();
    ASSERT_TRUE(QDir().mkpath(mountPoint + QStringLiteral("/pictures")));
    EXPECT_EQ(FileSearch::generateFilePath(kTime, FileSearch::MainViewCapture, index, -1),
              mountPoint + QStringLiteral("/pictures/Manual Capture/20240102"));
}

// A picture or video folder on a disk mounted by hand (neither in the
// system's table nor under /media) that is unmounted again: the kept folder
// is gone, and it is not made again on the disk underneath the mount point;
// its type and day folders are made while it is there, and again once the
// disk is back.
TEST_F(FileNaming, a_kept_folder_whose_disk_was_unmounted_anywhere_is_not_made_again)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    QString error;
    const QString mountPoint = m_install.root() + QStringLiteral("/hand-mounted");
    ASSERT_TRUE(kvtest::mountSmallDisk(mountPoint, 1 << 20, &error)) << error.toStdString();
    ASSERT_TRUE(QDir().mkpath(mountPoint + QStringLiteral("/pictures")));
    ASSERT_TRUE(QDir().mkpath(mountPoint + QStringLiteral("/videos")));
    setSetting("file/picture", mountPoint + QStringLiteral("/pictures"));
    setSetting("file/video", mountPoint + QStringLiteral("/videos"));
    int index = 0;
    EXPECT_EQ(FileSearch::generateFilePath(kTime, FileSearch::MainViewCapture, index, -1),
              mountPoint + QStringLiteral("/pictures/Manual Capture/20240102"));

    QProcess umount;
    umount.start(QStringLiteral("umount"), {mountPoint});
    ASSERT_TRUE(umount.waitForFinished(kvtest::deadlineMs(10000)));
    ASSERT_EQ(umount.exitCode(), 0) << umount.readAllStandardError().constData();
    auto ch = makeChannel(12, QStringLiteral("Door"));
    EXPECT_TRUE(FileSearch::generateFilePath(kTime, FileSearch::MainViewCapture, index, -1).isEmpty());
    EXPECT_TRUE(FileSearch::generateFilePath(kTime, FileSearch::MainViewRecord, index, -1).isEmpty());
    EXPECT_TRUE(FileSearch::generateFileName(kTime, ch.get(), FileSearch::MainViewCapture, false, 0, -1).isEmpty());
    EXPECT_EQ(QDir(mountPoint).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

    // Any other kept folder that is gone is not made either.
    setSetting("file/picture", m_install.root() + QStringLiteral("/new/pictures"));
    EXPECT_TRUE(FileSearch::generateFilePath(kTime, FileSearch::MainViewCapture, index, -1).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_install.root() + QStringLiteral("/new")));
}

// A picture and a video folder that are themselves the mount points of
// disks mounted by hand (/mnt/<disk>, /media/usb0), kept from before and
// seen mounted at the start: once unmounted each folder is still there,
// empty, on the system disk, and a snapshot, a manual recording and a clip
// download get no file there (a start after that is not fooled either);
// with the disks back they are written there again.
TEST_F(FileNaming, a_kept_folder_that_was_a_mount_point_is_away_once_its_disk_is_unmounted)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString pictures = m_install.root() + QStringLiteral("/mnt/pictures");
    const QString videos = m_install.root() + QStringLiteral("/media/usb0");
    QString error;
    for (const QString &disk : {pictures, videos})
        ASSERT_TRUE(kvtest::mountSmallDisk(disk, 1 << 20, &error)) << error.toStdString();
    setSetting("file/picture", pictures);
    setSetting("file/video", videos);
    Model_ServiceLocator::setPlaybackVideoPath(QString());
    // As start-up does once the settings are read.
    KvAppSettings::instance()->keepMountedFolders();
    auto ch = makeChannel(12, QStringLiteral("Door"));
    struct Case {
        const char *what;
        std::function<QString()> name;
        QString folder;
    };
    const Case cases[] = {
        {"snapshot",
         [&] { return FileSearch::getCaptureFileName(kTime, ch.get(), FileSearch::MainViewCapture, 0, false, false, -1); },
         pictures + QStringLiteral("/Manual Capture/20240102")},
        {"manual recording",
         [&] { return FileSearch::getRecordFileName(kTime, ch.get(), FileSearch::MainViewRecord, 0, true, false); },
         videos + QStringLiteral("/Manual Record/20240102")},
        {"clip download",
         [&] { return FileSearch::getRecordPathName(kTime, ch.get(), FileSearch::DownloadRecord, 0, false); },
         videos + QStringLiteral("/Download Record/20240102")},
    };
    const auto allWritten = [&] {
        for (const Case &c : cases)
            EXPECT_EQ(QFileInfo(c.name()).absolutePath(), c.folder) << c.what;
    };
    allWritten();
    const auto unmount = [](const QString &disk) {
        QProcess umount;
        umount.start(QStringLiteral("umount"), {disk});
        return umount.waitForFinished(kvtest::deadlineMs(10000)) && umount.exitCode() == 0;
    };
    for (const QString &disk : {pictures, videos})
        ASSERT_TRUE(unmount(disk));
    for (bool laterStart : {false, true}) {
        if (laterStart) {
            KvAppSettingItemBase::closeSettings();
            KvAppSettings::instance()->keepMountedFolders();
        }
        for (const Case &c : cases)
            EXPECT_TRUE(c.name().isEmpty()) << c.what << (laterStart ? ", after a start" : "");
        for (const QString &disk : {pictures, videos}) {
            ASSERT_TRUE(QFileInfo(disk).isDir()) << "the mount point stays, on the disk underneath";
            EXPECT_EQ(QDir(disk).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        }
    }
    for (const QString &disk : {pictures, videos})
        ASSERT_TRUE(kvtest::mountSmallDisk(disk, 1 << 20, &error)) << error.toStdString();
    allWritten();
}

TEST_F(FileNaming, download_folder_rule)
{
    auto ch = makeChannel(3, QStringLiteral("C"));
    const QString other = m_install.root() + QStringLiteral("/downloads");
    ASSERT_TRUE(QDir().mkpath(other));
    struct Case
    {
        QString playbackFolder;
        QString expectedFolder;
        bool message;
    };
    const Case cases[] = {
        {QString(), m_record + QStringLiteral("/Download Record/20240102"), false},
        {m_record, m_record + QStringLiteral("/Download Record/20240102"), false},
        {other, other, false},
        {QStringLiteral(""), QString(), true},
    };
    for (const Case &c : cases) {
        m_messages.clear();
        Model_ServiceLocator::setPlaybackVideoPath(c.playbackFolder);
        const QString name = FileSearch::getRecordPathName(kTime, ch.get(), FileSearch::DownloadRecord, 0, false);
        if (c.expectedFolder.isEmpty()) {
            EXPECT_TRUE(name.isEmpty());
        } else {
            EXPECT_EQ(QFileInfo(name).absolutePath(), c.expectedFolder);
        }
        ASSERT_EQ(m_messages.size(), c.message ? 1 : 0) << c.playbackFolder.toStdString();
        if (c.message) {
            EXPECT_EQ(m_messages.first().text, KvLocalFilesHooks::text(616));
        }
    }
    Model_ServiceLocator::setPlaybackVideoPath(QString());
}

TEST_F(FileNaming, an_unwritable_root_gives_no_name)
{
    const QString blocker = m_install.root() + QStringLiteral("/blocker");
    writeFile(blocker);
    setSetting("file/picture", blocker + QStringLiteral("/pics"));
    auto ch = makeChannel(1, QStringLiteral("C"));
    EXPECT_TRUE(FileSearch::getCaptureFileName(kTime, ch.get(), FileSearch::MainViewCapture, 0, false, false, -1)
                    .isEmpty());
}

TEST_F(FileNaming, suffixes_lists_and_filters)
{
    EXPECT_EQ(FileSearch::getsuffix(3, false), QStringLiteral(".exe"));
    EXPECT_EQ(FileSearch::getsuffix(3, true), QStringLiteral(".rf"));
    EXPECT_EQ(FileSearch::getsuffix(1, false), QStringLiteral(".avi"));
    EXPECT_EQ(FileSearch::getsuffix(2, false), QStringLiteral(".mp4"));
    EXPECT_EQ(FileSearch::getsuffix(7, false), QStringLiteral(".rf"));
    EXPECT_EQ(FileSearch::getsuffix(0, false), QStringLiteral(".rf"));
    EXPECT_EQ(FileSearch::getsuffix(-1, false), QStringLiteral(".mp4")); // default record type 2
    EXPECT_FALSE(FileSearch::isrfType());
    setSetting("file/RecordType", 0);
    EXPECT_EQ(FileSearch::getsuffix(-1, false), QStringLiteral(".rf"));
    EXPECT_TRUE(FileSearch::isrfType());
    KvAppSettings::instance()->isMirad = true;
    EXPECT_EQ(FileSearch::getsuffix(0, false), QStringLiteral(".lf"));
    EXPECT_FALSE(FileSearch::isrfType());
    KvAppSettings::instance()->isMirad = false;

    const std::pair<int, const char *> capture[] = {{0, ".jpg"}, {1, ".bmp"}, {2, ".png"}, {9, ".png"}};
    for (const auto &c : capture) {
        setSetting("file/CaptureType", c.first);
        EXPECT_EQ(FileSearch::getLocalCaptureFileType(), QString::fromLatin1(c.second));
    }
    EXPECT_EQ(FileSearch::captureFilter(), QStringLiteral("*.jpg *.png *.bmp *.tiff *.jpeg "));
    EXPECT_EQ(FileSearch::recordFilter(), QStringLiteral("*.rf *.mp4 *.avi *.lf "));
    EXPECT_EQ(FileSearch::fileSuffixs().size(), 9);

    const std::tuple<const char *, bool, bool> tests[] = {
        {"a.MP4", false, true}, {"jpg", true, false},      {"x.JPG", true, false}, {"x.tiff", true, false},
        {"x.exe", false, false}, {"x.lf", false, true},    {"x.rf.png", true, false}, {"x.mp4.txt", false, false},
    };
    for (const auto &t : tests) {
        EXPECT_EQ(FileSearch::IsPictureFile(QString::fromLatin1(std::get<0>(t))), std::get<1>(t)) << std::get<0>(t);
        EXPECT_EQ(FileSearch::IsRecordFile(QString::fromLatin1(std::get<0>(t))), std::get<2>(t)) << std::get<0>(t);
    }
    EXPECT_EQ(FileSearch::getRecordSnapName(QStringLiteral("/a.b/c.rf"), false), QStringLiteral("/a.b/c.png"));
    EXPECT_EQ(FileSearch::getRecordSnapName(QStringLiteral("/a.b/c.mp4"), true), QStringLiteral("/a.b/c.jpg"));
}

TEST_F(FileNaming, snapshot_of_a_local_recording_keeps_its_fields_and_adds_the_capture_time)
{
    const QString source = writeFile(m_record + QStringLiteral("/x/12_3_NVR1_Door_20240102030405_1.rf"));
    EXPECT_EQ(FileSearch::getLocalCaptureFileName(source, QStringLiteral("2024-01-05 10:00:00")),
              m_capture + QStringLiteral("/Manual Capture/20240105/12_11_NVR1_Door_20240102030405_1_20240105100000.png"));
    // A name with a date-time range in the second-last field loses its last field.
    const QString ranged = writeFile(m_record + QStringLiteral("/x/5_3_D_C_2024-01-02_7.rf"));
    EXPECT_EQ(QFileInfo(FileSearch::getLocalCaptureFileName(ranged, QStringLiteral("2024-01-05 10:00:00"))).fileName(),
              QStringLiteral("5_11_D_C_2024-01-02_20240105100000.png"));
    // A foreign name with no "_" is kept whole.
    const QString foreign = writeFile(m_record + QStringLiteral("/x/holiday.mp4"));
    EXPECT_EQ(QFileInfo(FileSearch::getLocalCaptureFileName(foreign, QStringLiteral("2024-01-05 10:00:00"))).fileName(),
              QStringLiteral("holiday_20240105100000.png"));
    EXPECT_TRUE(FileSearch::getLocalCaptureFileName(m_record + QStringLiteral("/gone.rf"),
                                                    QStringLiteral("2024-01-05 10:00:00")).isEmpty());
}

TEST_F(FileNaming, unique_time_counts_within_a_second_and_moves_on_after_999)
{
    const QDateTime t(QDate(2024, 6, 1), QTime(10, 0, 0, 250));
    // Start from a second no other test used.
    FileSearch::createGeneralFileName(t.addSecs(-7));
    EXPECT_EQ(FileSearch::createGeneralFileName(t), QStringLiteral("_20240601100000"));
    EXPECT_EQ(FileSearch::createGeneralFileName(t), QStringLiteral("_20240601100000_001"));
    EXPECT_EQ(FileSearch::createGeneralFileName(t), QStringLiteral("_20240601100000_002"));
    QString last;
    for (int i = 3; i <= 999; ++i)
        last = FileSearch::createGeneralFileName(t);
    EXPECT_EQ(last, QStringLiteral("_20240601100000_999"));
    EXPECT_EQ(FileSearch::createGeneralFileName(t), QStringLiteral("_20240601100001"));
    // Later names of the full second, and of the second moved into, keep
    // counting there instead of starting the full second again.
    EXPECT_EQ(FileSearch::createGeneralFileName(t), QStringLiteral("_20240601100001_001"));
    EXPECT_EQ(FileSearch::createGeneralFileName(t.addSecs(1)), QStringLiteral("_20240601100001_002"));
    EXPECT_EQ(FileSearch::createGeneralFileName(t.addSecs(2)), QStringLiteral("_20240601100002"));
    // Plain names of one second are equal: only the unique form tells them apart.
    EXPECT_EQ(FileSearch::createFileName(t), FileSearch::createFileName(t));
}

TEST_F(FileNaming, unique_time_never_hands_one_name_to_two_threads)
{
    const QDateTime t(QDate(2024, 6, 2), QTime(11, 0, 0));
    FileSearch::createGeneralFileName(t.addSecs(-3));
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::vector<QStringList> names(kThreads);
    std::vector<std::thread> runs;
    for (int i = 0; i < kThreads; ++i) {
        runs.emplace_back([t, &names, i]() {
            for (int k = 0; k < kEach; ++k)
                names[size_t(i)].append(FileSearch::createGeneralFileName(t));
        });
    }
    for (std::thread &r : runs)
        r.join();
    QSet<QString> all;
    for (const QStringList &list : names) {
        for (const QString &n : list)
            all.insert(n);
    }
    EXPECT_EQ(all.size(), kThreads * kEach);
}

TEST_F(FileNaming, time_value_round_trip_and_invalid_time)
{
    const QDateTime summer(QDate(2024, 7, 1), QTime(12, 0, 0), Qt::LocalTime);
    const quint64 v = FileSearch::changeQDateTimeToQuint64(summer);
    // Wall clock taken as UTC, whatever the local zone's offset.
    EXPECT_EQ(v, quint64(1719835200) * 1000000 - 500000);
    const QDateTime back = FileSearch::changeQuint64ToTime(v);
    EXPECT_EQ(back.timeSpec(), Qt::UTC);
    EXPECT_EQ(back.date(), summer.date());
    EXPECT_EQ(back.time(), summer.time());
    // The value is half a second early: it rounds to the nearest second.
    EXPECT_EQ(FileSearch::changeQuint64ToTime(v + 999999).time(), QTime(12, 0, 0));
    EXPECT_EQ(FileSearch::changeQuint64ToTime(v + 1000000).time(), QTime(12, 0, 1));
    EXPECT_EQ(FileSearch::changeQuint64ToTime(v - 1).time(), QTime(11, 59, 59));
    EXPECT_EQ(FileSearch::changeQDateTimeToQuint64(QDateTime()), quint64(4294967295u) * 1000000 - 500000);
}

} // namespace
