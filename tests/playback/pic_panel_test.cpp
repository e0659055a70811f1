// The picture playback panel: tile sizes for the visible width, device tile
// times and channel labels, check states written back into the caller's
// objects, and downloads named from the parsed capture time (a device's
// time text never becomes part of a file name).
#include "CXmlLanguage.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvFacePicWidget.h"
#include "KvPicPlayBackWidget.h"
#include "KvSmallDisk.h"
#include "KvTestSupport.h"
#include "KvWidgetAction.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"
#include "kvpopupwidget.h"

#include <QApplication>
#include <QBuffer>
#include <QSettings>
#include <QVBoxLayout>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The expected numbers fit this arithmetic: take the most columns that hold the minimum width with
// 10 pixels between neighbours, then share the rest out. For 1000 and 150, six tiles need 6 * 150
// + 5 * 10 = 950 and seven need 1110, so there are 6 columns of (1000 - 50) / 6 = 158. Heights are
// three quarters of the width, rounded down: 158 gives 118 and 193 gives 144.
TEST(PicPanelSizes, columns_for_the_usable_width)
{
    struct Row {
        int usable;
        int minimum;
        int width;
        int height;
        int columns;
    } rows[] = {{1000, 150, 158, 118, 6}, {1000, 170, 192, 144, 5}, {600, 150, 193, 144, 3}, {300, 150, 150, 112, 6}};
    // The row for 300 is the narrow case: two tiles of 150 and a gap need 310, so a single one
    // fits. The answer is then the untouched minimum width with 6 columns, not one stretched tile.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.usable);
        const auto s = KvPicPlayBackWidget::calcPicSizeByUsable(r.usable, 10, r.minimum);
        EXPECT_EQ(s.width, r.width);
        EXPECT_EQ(s.height, r.height);
        EXPECT_EQ(s.columns, r.columns);
    }
}

TEST(PicPanelTiles, device_time_channel_and_names)
{
    // The device counts years from 2000, so 23 is 2023; the other five numbers are month, day,
    // hour, minute and second as they stand.
    EXPECT_EQ(KvPlayBackImageWidget::deviceTime({23, 5, 1, 12, 30, 45}),
              QDateTime(QDate(2023, 5, 1), QTime(12, 30, 45)));
    // Month 0 with the time of day left out has to give an invalid QDateTime, which callers can
    // test, and not a neighbouring date.
    EXPECT_FALSE(KvPlayBackImageWidget::deviceTime({23, 0, 1}).isValid());
    KvPlayBackImageWidget tile(QByteArray(), 0, QJsonArray{23, 5, 1, 12, 30, 45});
    // Channel numbers of device pictures start at 0 and the label at 1, so channel 0 reads
    // "[CH1]".
    EXPECT_EQ(tile.channelText(), "[CH1]");
    EXPECT_EQ(tile.captureTime(), QDateTime(QDate(2023, 5, 1), QTime(12, 30, 45)));
    // Eighteen characters are the longest name left whole. One more and the name is cut to 15
    // characters plus three dots, which is 18 again.
    EXPECT_EQ(KvPlayBackImageWidget::shortName(QString(18, 'a')), QString(18, 'a'));
    EXPECT_EQ(KvPlayBackImageWidget::shortName(QString(19, 'a')), QString(15, 'a') + "...");
    EXPECT_EQ(KvPlayBackImageWidget::downloadBaseName(QString(), QDateTime(QDate(2023, 5, 1), QTime(12, 30, 45))),
              "2023_05_01_12_30_45");
    // With neither text nor a valid time there is nothing to build a name from, and the
    // two-argument form says so with an empty string. The one-argument form below falls back to
    // the clock instead.
    EXPECT_EQ(KvPlayBackImageWidget::downloadBaseName(QString(), QDateTime()), QString());
    // The value changes from run to run, so the length is checked: a four-digit year and five
    // two-digit parts, each with a "_" before it, make 4 + 5 * 3 = 19.
    EXPECT_EQ(KvPlayBackImageWidget::downloadBaseName(QDateTime()).size(), 19); // the present time
}

// A small one-colour JPEG made in memory, so the tests need no fixture file. The buffer writes
// straight into `bytes`, which is returned once the save is done.
QByteArray picJpeg()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// One picture in the shape the grid reads: everything lies under "data", the image as base64 text,
// the channel counted from 0 and the time as the device's number array.
QJsonObject devicePicture(const QJsonArray &time, int channel)
{
    return QJsonObject{{"data", QJsonObject{{"Image", QString::fromLatin1(picJpeg().toBase64())},
                                            {"Channel", channel},
                                            {"Time", time}}}};
}

TEST(PicPanelGrid, check_states_go_back_into_the_objects)
{
    KvPicPlayBackWidget grid;
    QList<int> states;
    int finished = 0;
    QObject::connect(&grid, &KvPicPlayBackWidget::picSelImageReq, [&](Qt::CheckState s) { states << int(s); });
    QObject::connect(&grid, &KvPicPlayBackWidget::addPicPlayBackFinish, [&] { ++finished; });
    // An empty page still reports: the finish signal comes once and the select-all state goes to
    // unchecked, so a listener waiting for the page is not left hanging.
    grid.AddPlayBackPicWidget({});
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(states, QList<int>{Qt::Unchecked});

    // The seconds run 47, 45, 46, so the objects are not in time order. The checks below therefore
    // avoid assuming which object a tile position belongs to.
    QJsonObject a = devicePicture({23, 5, 1, 12, 30, 47}, 0);
    QJsonObject b = devicePicture({23, 5, 1, 12, 30, 45}, 1);
    QJsonObject c = devicePicture({23, 5, 1, 12, 30, 46}, 2);
    states.clear();
    grid.AddPlayBackPicWidget({&a, &b, &c});
    ASSERT_EQ(grid.tiles().size(), 3);
    EXPECT_EQ(states, QList<int>{Qt::Unchecked});
    // The static selected tile belongs to the first object handed in (channel 0), wherever its
    // tile stands in the grid.
    EXPECT_EQ(KvPlayBackImageWidget::selectedTile()->channelText(), "[CH1]"); // made from the first object
    states.clear();
    // A real click, so the whole path runs: check box, tile, the caller's object, and the signal
    // with the state of the page. One tile of three makes that state partial.
    grid.tiles().at(1)->checkBox()->click();
    EXPECT_EQ(states, QList<int>{Qt::PartiallyChecked});
    // Counting the set flags proves that exactly one object was written without saying which one.
    // A missing "chk_state" reads as false and adds 0.
    const int checkedObjects = int(a.value("chk_state").toBool()) + int(b.value("chk_state").toBool()) +
                               int(c.value("chk_state").toBool());
    EXPECT_EQ(checkedObjects, 1);
    states.clear();
    // Setting the tiles from outside must not send the page state back, or a select-all box wired
    // to both sides would answer itself. The list was cleared just before, so anything in it would
    // come from this call.
    grid.setAllImageChkStates(true);
    EXPECT_TRUE(states.isEmpty());
    EXPECT_TRUE(a.value("chk_state").toBool() && b.value("chk_state").toBool() && c.value("chk_state").toBool());

    // A new page keeps the objects' states (select-all of one page leaves the others).
    QJsonObject d = devicePicture({23, 5, 2, 8, 0, 0}, 0);
    // The objects of the earlier page are no longer shown but still belong to the caller, and they
    // carry the check states from page to page. The new object has no "chk_state", so its tile
    // starts unchecked.
    grid.AddPlayBackPicWidget({&d});
    EXPECT_FALSE(grid.tiles().at(0)->isSelPic());
    EXPECT_TRUE(a.value("chk_state").toBool());
    // Paging back builds new tiles, which take their state from the objects. Both objects were
    // checked by select-all, so the first tile must be checked whichever of the two it shows.
    grid.AddPlayBackPicWidget({&a, &b});
    EXPECT_TRUE(grid.tiles().at(0)->isSelPic());
}

TEST(PicPanelGrid, tile_borders_take_the_colour_of_the_edition)
{
    // Editions may share a colour: MEADOW and FERN have the same green.
    const struct {
        const char *edition;
        const char *colour;
    } rows[] = {{"", "#336ed3"},        {"SLATE", "#1b2026"},    {"MEADOW", "#00b450"}, {"FERN", "#00b450"},
                {"SAND", "#c99580"},    {"GRAPHITE", "#424242"}, {"VIOLET", "#9233d7"}, {"AMBER", "#f36c21"},
                {"TEAL", "#23a3a4"},    {"NORMAL", "#336ed3"}};
    // The settings object is shared by the whole process, so the edition found here is put back
    // after the loop for the tests that follow.
    KvAppSettings *settings = KvAppSettings::instance();
    const QString saved = settings->company;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.edition);
        // The edition is set before the grid and its tiles are made, and each row makes new ones,
        // so no colour is carried over from the row before.
        settings->company = QLatin1String(r.edition);
        KvPicPlayBackWidget grid;
        QJsonObject a = devicePicture({23, 5, 1, 12, 30, 47}, 0);
        QJsonObject b = devicePicture({23, 5, 1, 12, 30, 45}, 1);
        grid.AddPlayBackPicWidget({&a, &b});
        ASSERT_EQ(grid.tiles().size(), 2);
        // The selected tile has its own yellow border and would hide the edition's colour. With
        // two tiles, the one that is not selected shows it.
        KvPlayBackImageWidget *other = grid.tiles().at(0) == KvPlayBackImageWidget::selectedTile() ? grid.tiles().at(1)
                                                                                                  : grid.tiles().at(0);
        EXPECT_EQ(other->styleSheet(), QStringLiteral("KvPlayBackImageWidget {border:2px solid %1;}").arg(r.colour));
        EXPECT_EQ(KvPlayBackImageWidget::selectedTile()->styleSheet(),
                  QStringLiteral("KvPlayBackImageWidget {border:2px solid #ffd237;}"));
    }
    settings->company = saved;
}

// Gives each download test its own settings file and picture folder inside a temporary directory,
// so neither the user's settings nor the user's pictures are touched.
class PicDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        // Kept before the path is overwritten, since TearDown has nowhere else to get it from.
        m_oldPath = *GlobalArg::settingConfigPath();
        *GlobalArg::settingConfigPath() = dir.filePath("settings.ini");
        // Closing the settings after the path has changed makes the next access open the temporary
        // file. Without it, settings already open would go on using the old one, and the values
        // below would be written there.
        KvAppSettingItemBase::closeSettings();
        KvAppSettings *s = KvAppSettings::instance();
        // The client's start makes the kept folders it names.
        ASSERT_TRUE(QDir().mkpath(dir.filePath("pictures")));
        KvAppSettingItemBase::settings()->setValue(s->file_picture.key, dir.filePath("pictures"));
        // With this value the downloads are named ".jpg", which the name checks below rely on.
        KvAppSettingItemBase::settings()->setValue(s->file_CaptureType.key, 0);
    }
    void TearDown() override
    {
        // The same order as in SetUp: the temporary file is let go first, then the old path
        // returns. The directory itself goes later, with the fixture object, so it still exists
        // here.
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = m_oldPath;
    }
    QTemporaryDir dir;
    QString m_oldPath;
};

TEST_F(PicDownload, names_come_from_the_tiles_time_text)
{
    KvPlayBackImageWidget device(picJpeg(), 0, QJsonArray{23, 5, 1, 12, 30, 45});
    ASSERT_FALSE(device.timeText().isEmpty());
    const QString saved = device.DownLoadPic();
    ASSERT_FALSE(saved.isEmpty());
    const QFileInfo info(saved);
    // SetUp made just "pictures"; the "Download Capture" folder below it is made by the download
    // itself.
    const QString folder = QDir(dir.filePath("pictures/Download Capture")).absolutePath();
    EXPECT_EQ(info.absolutePath(), folder);
    // Builds the expected name from the tile's own time text, with the same three characters
    // turned into "_" as in the table below. What follows the next "_" is the milliseconds, which
    // cannot be foretold here.
    QString base = device.timeText();
    base.replace('/', '_').replace(':', '_').replace(' ', '_');
    EXPECT_TRUE(info.fileName().startsWith(base + "_")) << info.fileName().toStdString();
    EXPECT_TRUE(info.fileName().endsWith(".jpg"));
    EXPECT_FALSE(QImage(saved).isNull());

    // HTTP pictures: the device's time text, "/", ":" and blanks made "_",
    // whether or not it reads as a time; an empty one leaves "_" and the
    // milliseconds. The file stays inside the folder.
    const struct {
        // Names the case in a failure message; it plays no part in the download.
        const char *name;
        QString time;
        QString base;
    } cases[] = {
        {"time", QStringLiteral("2023/05/01 12:30:45"), QStringLiteral("2023_05_01_12_30_45")},
        {"other_pattern", QStringLiteral("2023-05-01T12:30:45"), QStringLiteral("2023-05-01T12_30_45")},
        {"empty", QString(), QString()},
        {"folders", QStringLiteral("../../x/y"), QStringLiteral(".._.._x_y")},
        {"non_ascii", QStringLiteral("Mañana 10:00"), QStringLiteral("Mañana_10_00")},
        {"nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("a_b")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // This constructor takes the channel name and the time as texts, so the time text can hold
        // anything at all, even path separators or a null character.
        KvPlayBackImageWidget api(picJpeg(), QStringLiteral("Gate"), c.time);
        // The clock is read on both sides of the download, so the milliseconds in the file name
        // can be held between two known values instead of being guessed.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const QString path = api.DownLoadPic();
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        ASSERT_FALSE(path.isEmpty());
        const QFileInfo file(path);
        // For "../../x/y" this is the point of the case: with the slashes gone, ".._.._x_y" is one
        // plain file name and cannot climb out of the folder.
        EXPECT_EQ(file.absolutePath(), folder);
        EXPECT_TRUE(file.exists());
        const QString name = file.fileName();
        // These two stop the test on failure, because the cut below counts on both the prefix and
        // the ending being there.
        ASSERT_TRUE(name.startsWith(c.base + "_")) << name.toStdString();
        ASSERT_TRUE(name.endsWith(".jpg")) << name.toStdString();
        // The 5 is the "_" before the number and the four characters of ".jpg". With base "a_b"
        // and a 13-digit stamp the name has 3 + 1 + 13 + 4 = 21 characters; the cut starts at 4
        // and takes 21 - 3 - 5 = 13. Text that is not a number gives 0 and fails the lower bound.
        const qint64 stamp = name.mid(c.base.size() + 1, name.size() - c.base.size() - 5).toLongLong();
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, after);
    }

    // A picture that does not decode saves nothing.
    KvPlayBackImageWidget broken(QByteArray("not a picture"), 0, QJsonArray{23, 5, 1, 12, 30, 45});
    EXPECT_TRUE(broken.DownLoadPic().isEmpty());
}

// A picture downloaded into a capture folder whose disk is full: nothing is
// kept of it (no cut-off file), and the operator is told that the disk is
// full rather than that the download failed. Device pictures and the
// workstation's own pictures alike.
class PicDownloadDisk : public PicDownload, public ::testing::WithParamInterface<bool> {};

// The parameter chooses the kind of tile: true makes a device picture from bytes, false a local
// one from a file. Everything after that is the same for both.
TEST_P(PicDownloadDisk, a_picture_saved_onto_a_full_disk_is_told_as_a_full_disk_and_leaves_no_file)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    // A picture of about a megabyte: noise does not compress.
    QImage image(1024, 768, QImage::Format_RGB32);
    // The fixed seed gives the same noise, and so the same picture, on every run.
    QRandomGenerator noise(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, noise.generate());
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPG", 95));
    // Makes sure the picture is well over the 64 KiB given to fillDisk below. A picture small
    // enough to fit would be saved and the test would prove nothing.
    ASSERT_GT(jpeg.size(), 256 * 1024);
    // The source of the local tile lies outside the small disk, so filling that disk does not get
    // in the way of reading it.
    const QString local = dir.filePath("local.jpg");
    {
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(jpeg) == jpeg.size());
    }
    const QString disk = dir.filePath("small");
    QString error;
    // 16LL << 20 is 16 MiB, room for the folder and the filling but quickly used up.
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 16LL << 20, &error)) << error.toStdString();
    KvAppSettingItemBase::settings()->setValue(KvAppSettings::instance()->file_picture.key, disk);
    // The download folder is made while there is still room. The failure then has to come from
    // writing the picture, not from making the folder.
    const QString folder = disk + QStringLiteral("/Download Capture");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(kvtest::fillDisk(disk, 64 * 1024));

    std::unique_ptr<KvPlayBackImageWidget> tile =
        GetParam() ? std::make_unique<KvPlayBackImageWidget>(jpeg, 0, QJsonArray{23, 5, 1, 12, 30, 45})
                   : std::make_unique<KvPlayBackImageWidget>(local);
    // The pop-up is shared and may still hold the text of an earlier test, or may not exist yet.
    // Emptying it ties the text found below to this download.
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    EXPECT_TRUE(tile->DownLoadPic().isEmpty());
    // An empty list also rules out a file that was opened and cut short, which the empty return
    // value alone would not show.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
    ASSERT_TRUE(Msg()->popup() && Msg()->popup()->isVisible());
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(4460));
    kvtest::savePicture(Msg()->popup()->grab().toImage(),
                        GetParam() ? QStringLiteral("picture_download_disk_full_device.png")
                                   : QStringLiteral("picture_download_disk_full_local.png"));
}

// The capture folder is the mount point the system's table names for a
// removable disk that is unplugged (the empty folder is there): the download
// makes no folder and keeps no picture on the disk underneath, and says which
// folder cannot be written rather than that it saved. With the disk back the
// picture is kept on it.
TEST_F(PicDownload, a_picture_for_the_empty_mount_point_of_an_unplugged_disk_is_not_saved_and_told)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString point = dir.filePath("mnt/kvusb");
    // The mount point exists as an ordinary empty folder, so checking that the folder is there
    // cannot tell that the disk is away. The table set up next is what tells it.
    ASSERT_TRUE(QDir().mkpath(point));
    QString error;
    ASSERT_TRUE(kvtest::useFstab(dir.filePath("fstab"), {point}, &error)) << error.toStdString();
    KvAppSettingItemBase::settings()->setValue(KvAppSettings::instance()->file_picture.key, point);
    KvPlayBackImageWidget tile(picJpeg(), 0, QJsonArray{23, 5, 1, 12, 30, 45});
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    EXPECT_TRUE(tile.DownLoadPic().isEmpty());
    // Folders and hidden entries are listed too, so a "Download Capture" folder or a hidden
    // temporary file left behind would be noticed.
    EXPECT_EQ(QDir(point).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    ASSERT_TRUE(Msg()->popup() && Msg()->popup()->isVisible());
    // The message has two lines: the general text, then the text naming the folder, given in its
    // shortened form.
    EXPECT_EQ(Msg()->popup()->textLabel()->text(),
              LoadStringFromID(1113) + QLatin1Char('\n') + LoadStringFromID(4581).arg(kvwritefolder::shortPath(point)));
    kvtest::savePicture(Msg()->popup()->grab().toImage(), QStringLiteral("picture_download_disk_away.png"));

    const QString disk = dir.filePath("usb-disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    // Another directory is bound over the mount point and stands in for the disk coming back. The
    // setting and the tile stay as they are, so the retry shows that the earlier refusal was not
    // remembered.
    ASSERT_TRUE(kvtest::bindOver(disk, point, &error)) << error.toStdString();
    const QString saved = tile.DownLoadPic();
    ASSERT_FALSE(saved.isEmpty());
    // Looked up through the directory behind the mount point, not through the point itself. This
    // shows that the picture went to the disk and not into the folder underneath.
    EXPECT_TRUE(QFileInfo::exists(disk + QStringLiteral("/Download Capture/") + QFileInfo(saved).fileName()));
}

// A kept picture folder that is gone (a disk mounted by hand and unmounted,
// in no fstab and not under the removable disks' folder) is not made again
// on the disk underneath: the picture is not saved, and the folder is said.
TEST_F(PicDownload, a_picture_for_a_kept_folder_that_is_gone_is_not_saved_and_told)
{
    // Neither "gone" nor "pictures" inside it exists. Checking the upper one below catches a path
    // that was made even in part.
    const QString kept = dir.filePath("gone/pictures");
    KvAppSettingItemBase::settings()->setValue(KvAppSettings::instance()->file_picture.key, kept);
    KvPlayBackImageWidget tile(picJpeg(), 0, QJsonArray{23, 5, 1, 12, 30, 45});
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    EXPECT_TRUE(tile.DownLoadPic().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("gone")));
    ASSERT_TRUE(Msg()->popup() && Msg()->popup()->isVisible());
    EXPECT_EQ(Msg()->popup()->textLabel()->text(),
              LoadStringFromID(1113) + QLatin1Char('\n') + LoadStringFromID(4581).arg(kvwritefolder::shortPath(kept)));

    // Back, it takes the picture in its download folder.
    ASSERT_TRUE(QDir().mkpath(kept));
    // The same tile tries again. The kept folder must already be there, while its "Download
    // Capture" folder may be made by the download.
    const QString saved = tile.DownLoadPic();
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/Download Capture/") + QFileInfo(saved).fileName()));
}

INSTANTIATE_TEST_SUITE_P(Pictures, PicDownloadDisk, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             // The text becomes the end of the test's name, so it has to differ
                             // between the two values and hold just letters, digits and
                             // underscores.
                             return std::string(info.param ? "device_picture" : "local_picture");
                         });

// A local tile's right-click menu is the client's pop-up menu with its one
// reveal row; device tiles have none.
TEST(PicPanelTiles, local_tiles_offer_the_reveal_row_in_the_client_menu)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("101_8_dev_cam_20230501123045.png"));
    QImage still(64, 48, QImage::Format_RGB32);
    still.fill(Qt::darkCyan);
    ASSERT_TRUE(still.save(path));
    KvPlayBackImageWidget local(path);
    kvPopMenuWidget *menu = local.menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_GE(menu->minimumWidth(), 30);
    // The least and the greatest height are both 40, so the menu is fixed to one row of that
    // height.
    EXPECT_EQ(menu->minimumHeight(), 40);
    EXPECT_EQ(menu->maximumHeight(), 40);
    ASSERT_NE(local.revealAction(), nullptr);
    EXPECT_EQ(local.revealAction()->text(), LoadStringFromID(1056));
    ASSERT_NE(local.revealAction()->actionWidget(), nullptr);
    const KvWidgetActionWidget *row = local.revealAction()->actionWidget();
    // Icon and label share a width of 240 between them, so widening one means narrowing the other.
    EXPECT_EQ(row->iconButton()->maximumWidth() + row->label()->maximumWidth(), 240);
    EXPECT_EQ(row->label()->maximumHeight(), 40);
    EXPECT_TRUE(menu->actions().contains(local.revealAction()));
    // This tile has no picture bytes either; being a device tile is enough for it to have no menu.
    KvPlayBackImageWidget remote(QByteArray(), 0, QJsonArray{23, 5, 1, 12, 30, 45});
    EXPECT_EQ(remote.menu(), nullptr);
}

// Each tile shows its picture stretched over the whole picture view, the
// client's picture control without the play mark of a clip: device and API
// tiles from their bytes, local tiles from their file.
TEST(PicPanelTiles, the_picture_fills_the_view_without_a_play_mark)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The pixels are compared exactly further down, so both the file and the bytes are PNG, which
    // is lossless. JPEG could shift the colour by a step or two.
    const QColor colour(200, 40, 60);
    QImage still(64, 48, QImage::Format_RGB32);
    still.fill(colour);
    const QString path = dir.filePath(QStringLiteral("101_8_dev_cam_20230501123045.png"));
    ASSERT_TRUE(still.save(path));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    still.save(&buffer, "PNG");

    std::unique_ptr<KvPlayBackImageWidget> tiles[] = {
        std::make_unique<KvPlayBackImageWidget>(png, 0, QJsonArray{23, 5, 1, 12, 30, 45}),
        std::make_unique<KvPlayBackImageWidget>(png, QStringLiteral("Gate"), QStringLiteral("2023/05/01 12:30:45")),
        std::make_unique<KvPlayBackImageWidget>(path)};
    for (auto &tile : tiles) {
        SCOPED_TRACE(tile->isRemote() ? "remote" : "local");
        // The view is found by its object name, so renaming it in the tile breaks this lookup.
        auto *view = tile->findChild<KvFacePicWidget *>(QStringLiteral("m_pPlayBackPic"));
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(view->m_isVideo);
        // QWIDGETSIZE_MAX is Qt's value for no limit: a smaller maximum would keep the view from
        // growing with its tile.
        EXPECT_EQ(view->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        // The tile has to be shown and its events handled before the view is measured, since the
        // layout gives the view its size at that point.
        tile->setFixedSize(240, 180);
        tile->show();
        QApplication::processEvents();
        // The view must be clearly larger than the points tested below, so that the corners and
        // the middle are really different places.
        ASSERT_GT(view->width(), 100);
        ASSERT_GT(view->height(), 60);
        const QImage shown = view->grab().toImage();
        // The rectangle a clip's play mark would take in a view of this size. Its centre is
        // tested, so a mark drawn by mistake would show as another colour.
        const QRect mark = KvFacePicWidget::playMarkRect(view->size());
        // Corners and centre alike: stretched, with nothing drawn in the middle.
        for (const QPoint p : {QPoint(1, 1), QPoint(shown.width() - 2, shown.height() - 2), mark.center()})
            EXPECT_EQ(QColor(shown.pixel(p)), colour) << p.x() << "," << p.y();
    }
}

TEST(PicPanelGrid, tiles_fill_the_visible_width)
{
    QScrollArea area;
    // The content follows the width of the visible part, which is what the tiles are fitted to.
    // Otherwise it would keep its own size when the area changes.
    area.setWidgetResizable(true);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *grid = new KvPicPlayBackWidget(content);
    layout->addWidget(grid);
    area.setWidget(content);
    area.resize(1000, 600);
    area.show();
    QApplication::processEvents();
    QList<QJsonObject> objects;
    for (int i = 0; i < 8; ++i)
        objects << devicePicture({23, 5, 1, 12, 30, i}, i % 4);
    // The grid takes pointers to the objects, so the list is filled first: adding to it later
    // could move the elements and leave these pointers hanging.
    QList<QJsonObject *> page;
    for (QJsonObject &o : objects)
        page << &o;
    grid->AddPlayBackPicWidget(page);
    // One pixel more is enough to send a resize through the area once the tiles exist, so the
    // sizes below are those of the resize path.
    area.resize(1001, 600);
    QApplication::processEvents();
    // Asked after the resize, so the tiles are compared with the size for the present width, not
    // with fixed numbers that would depend on the style's frame and scroll bar.
    const auto expected = grid->calcPicSize();
    EXPECT_GE(expected.columns, 3);
    for (KvPlayBackImageWidget *t : grid->tiles())
        EXPECT_EQ(t->size(), QSize(expected.width, expected.height));
    area.grab().save(kvtest::pictureDir() + QStringLiteral("/picture_playback_panel.png"));
}

} // namespace
