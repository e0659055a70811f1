// The picture tab without a network: pages of 30 over the media protocol
// (requests of the picture operation object, replies that fill the page),
// paging buttons and the page field, checks that survive paging, saving
// the checked pictures of every page, and workstation pictures re-paged
// after a deletion that really removed the files.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FakeSdk.h"
#include "FileManagementWork.h"
#include "KvCalendars.h"
#include "KvClientSvgPushBtn.h"
#include "Widget_Playback_Option.h"
#include "KvAppSettings.h"
#include "KvAppSettingItem.h"
#include "GlobalArg.h"
#include "KvDevParamWrap.h"
#include "KvDialogRunner.h"
#include "KvPicExportDlg.h"
#include "KvPicOperateObj.h"
#include "KvPicPlayBackWidget.h"
#include "KvShownMessage.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PicTestAids.h"
#include "PlaybackDeviceFixture.h"
#include "PreviewTestEnv.h"
#include "Widget_Playback.h"
#include "Widget_Playback_Image.h"
#include "devBase.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <QSettings>

namespace {

// Encodes a plain 32 by 24 picture in memory and returns it as base64 text, the form in which the
// replies here carry pictures. JPEG is lossy, so tests on the colour compare against a threshold
// and not an exact value.
QString jpegBase64(Qt::GlobalColor colour)
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return QString::fromLatin1(bytes.toBase64());
}

TEST(PicPageHelpers, channel_texts_and_page_counts)
{
    // A text without a channel number gives -1, which keeps it apart from "IP_CH0", where 0 is a
    // number that was read.
    struct Row {
        const char *text;
        int number;
    } rows[] = {{"IP_CH3", 3}, {"CH12", 12}, {"IP_CH0", 0}, {"Door", -1}, {"", -1}};
    for (const Row &r : rows)
        EXPECT_EQ(Widget_Playback_Image::channelTextNumber(QLatin1String(r.text)), r.number) << r.text;
    // The count rounds up: 30 pictures fill one page and the 31st opens a second. No pictures give
    // 0 pages, although the page label then shows "/1".
    struct Pages {
        int total;
        int pages;
    } pages[] = {{0, 0}, {1, 1}, {30, 1}, {31, 2}, {61, 3}};
    for (const Pages &p : pages)
        EXPECT_EQ(Widget_Playback_Image::pageCountOf(p.total), p.pages) << p.total;
}

TEST(PicExport, names_follow_positions_and_never_overwrite)
{
    QTemporaryDir dir;
    // Occupies gate.jpg. The first export writes gate.png beside it without a clash; the second
    // one asks for jpg and has to step aside.
    QFile taken(dir.filePath("gate.jpg"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("kept");
    taken.close();
    const QString local = dir.filePath("source_local.jpg");
    QImage(8, 8, QImage::Format_RGB32).save(local, "JPG");
    // The picture text is found under "Image" as well as under "image".
    const QList<QJsonObject> pictures{QJsonObject{{"Image", jpegBase64(Qt::red)}},
                                      QJsonObject{{"image", jpegBase64(Qt::blue)}},
                                      QJsonObject{{"image", "bm90IGEgcGljdHVyZQ=="}}}; // no picture
    // The suffix follows the position, with device pictures first and local files after them. The
    // third entry is not written but keeps its number, so gate_2 is missing and the local file at
    // position 3 becomes gate_3. That file stays a jpg although png was asked for.
    const QStringList written = KvPicExportDlg::exportTo(dir.path(), "gate", "png", pictures, {local});
    EXPECT_EQ(written, (QStringList{dir.filePath("gate.png"), dir.filePath("gate_1.png"), dir.filePath("gate_3.jpg")}));
    // The colours show that each name holds the picture of its own position: red was first and
    // blue second.
    EXPECT_GT(QImage(dir.filePath("gate_1.png")).pixelColor(4, 4).blue(), 200);
    EXPECT_GT(QImage(dir.filePath("gate.png")).pixelColor(4, 4).red(), 200);
    // A second save of the same name keeps the first files.
    const QStringList again = KvPicExportDlg::exportTo(dir.path(), "gate", "jpg", pictures.mid(0, 1), {});
    EXPECT_EQ(again, QStringList{dir.filePath("gate (1).jpg")});
    // Reads the content back, since a file that had been overwritten would still exist under this
    // name.
    QFile kept(dir.filePath("gate.jpg"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));
}

// The dialog writes only into the chosen folder: names that climb out of
// it, empty names and missing folders write nothing and keep it open.
TEST(PicExport, dialog_refuses_names_and_folders_it_cannot_write_into)
{
    InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    QTemporaryDir dir;
    // Only "inner" is created. "../escape" would land in the folder above it, which exists, so the
    // write fails because the name is refused and not because the target is missing.
    QDir(dir.path()).mkdir("inner");
    struct Row {
        QString folder;
        QString name;
        int written;
    } rows[] = {{dir.filePath("inner"), "../escape", 0}, {dir.filePath("inner"), "", 0}, {dir.filePath("inner"), "..", 0},
                {dir.filePath("missing"), "day", 0},     {dir.filePath("inner"), "day", 1}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name.toStdString() + " in " + r.folder.toStdString());
        KvPicExportDlg dialog({QJsonObject{{"image", jpegBase64(Qt::red)}}}, {});
        int done = 0;
        // doneRequest stands for the closing of the dialog. A refused save must not emit it, and a
        // successful one emits it once, which is why it is compared with the number of written
        // files.
        QObject::connect(&dialog, &Widget_DialogBase::doneRequest, [&](ResultType, QObject *) { ++done; });
        dialog.folderField()->setText(r.folder);
        dialog.nameField()->setText(r.name);
        dialog.save();
        EXPECT_EQ(dialog.written().size(), r.written);
        EXPECT_EQ(done, r.written);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("escape.jpg")));
    EXPECT_TRUE(QFile::exists(dir.filePath("inner/day.jpg")));
    Dialog_Base framed(new KvPicExportDlg({}, {}), LoadStringFromID(2276), nullptr, true, 0);
    framed.show();
    framed.grab().save(kvtest::pictureDir() + QStringLiteral("/playback_picture_export.png"));
}

// The device side is played by hand. Requests end up in the call list of the fake SDK, where
// askedRanges() reads them, and answer() puts the reply text straight into the picture operation
// object, so a page is filled when answer() returns and needs no waiting.
class PicPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        Model_MsgHelper::setInstance(&helper);
        kvTreeEnv::install(&env);
        pictures = KvPicOperateObj::installService(&registry);
        device = pbtest::makeDevice(env, 3);
        DeviceIteminfo *dev = device.dev.get();
        // The refusal test initialises the parameters again without this flag; with it the device
        // passes the picture support check.
        QJsonObject login{{"support_ie_down_snap", true}};
        dev->m_paramWrap->init(1, login, 0, true);
        // This protocol value sends page requests through the picture operation object. That
        // object needs the open handle of the next line as well and refuses to send without it.
        dev->m_realProtocol = Widget_Playback_Image::kMediaProtocol;
        dev->m_faceParamHandle = dev->m_conn->startHumanFaceParam(dev, dev);
        page = std::make_unique<Widget_Playback_Image>();
        page->setCheckedChannelSource([this] { return device.all(); });
        page->resize(1164, 773);
        QObject::connect(page.get(), &Widget_Playback_Image::imgStartDialog, [this] { ++starts; });
    }
    void TearDown() override
    {
        // Undoes SetUp from the page downwards. The handle is closed while the connection it
        // belongs to still exists, pending events are let through before and after the device
        // goes, and the picture operation object is deleted after the device it was aimed at.
        kvwidgets::setDialogRunner(nullptr);
        page.reset();
        if (device.dev && device.dev->m_faceParamHandle)
            device.dev->m_conn->stopHumanFaceParam(device.dev->m_faceParamHandle);
        pbtest::settle();
        device = {};
        pbtest::settle();
        delete pictures;
        kvTreeEnv::install(nullptr);
        Model_MsgHelper::setInstance(nullptr);
    }
    // The picture index ranges the page asked the device for, in order.
    static QList<QPair<int, int>> askedRanges()
    {
        QList<QPair<int, int>> out;
        // Just the requests that reached the SDK are listed, so an empty or unchanged list proves
        // that nothing was sent.
        for (const FakeCall &c : FakeSdk::instance().callsOf("kv_send_human_face_param")) {
            const QJsonObject d =
                QJsonDocument::fromJson(QByteArray(c.texts.at(0).c_str())).object().value("data").toObject();
            out << qMakePair(d.value("PicStartIndex").toInt(), d.value("PicEndIndex").toInt());
        }
        return out;
    }
    // The device's answer to a page request: `count` pictures of the search's `total`.
    void answer(int total, int count)
    {
        QJsonArray list;
        // Channels rotate through 0, 1, 2 and the seconds count up, so the pictures differ: number
        // 7 belongs to channel 1 and was taken at 10:00:07. With at most 30 pictures the seconds
        // stay in range.
        for (int i = 0; i < count; ++i)
            list << QJsonObject{{"Image", jpegBase64(Qt::green)}, {"Channel", i % 3}, {"Time", QJsonArray{24, 3, 5, 10, 0, i}}};
        const QJsonObject reply{{"msgType", "PIC_getPicture"},
                                {"data", QJsonObject{{"Result", 0}, {"Count", total}, {"Picture", list}}}};
        const QByteArray text = QJsonDocument(reply).toJson(QJsonDocument::Compact);
        // Goes past the device's event routing. The total and the number of pictures in the list
        // are independent, as answer(61, 1) for the last page needs.
        pictures->ParseJsonData(text.constData(), text.size(), nullptr);
    }
    // The key goes to the page and not to the page field, so the page itself has to handle Return.
    void press(Qt::Key key) { QTest::keyClick(page.get(), key); }

    Model_MsgHelper helper;
    pvtest::Env env;
    QObject registry;
    KvPicOperateObj *pictures = nullptr;
    pbtest::DeviceWithChannels device;
    std::unique_ptr<Widget_Playback_Image> page;
    int starts = 0;
};

TEST_F(PicPage, media_protocol_pages_of_thirty)
{
    page->searchRecFilesByDay();
    EXPECT_EQ(starts, 1);
    ASSERT_EQ(askedRanges(), (QList<QPair<int, int>>{{0, 30}}));
    // The total of 61 decides the number of pages, while the 30 pictures in the list become the
    // tiles.
    answer(61, 30);
    EXPECT_EQ(page->pageCount(), 3);
    EXPECT_EQ(page->pageLabel()->text(), "/3");
    EXPECT_EQ(page->pictureView()->tiles().size(), 30);
    EXPECT_FALSE(page->button("m_pBtnPrev")->isEnabled());
    EXPECT_TRUE(page->button("m_pBtnNext")->isEnabled());
    EXPECT_TRUE(page->selectAllBox()->isVisibleTo(page.get()));

    // Next asks for 30-60; Last for 60-90; the one picture of page 3 shows.
    page->button("m_pBtnNext")->click();
    // Pressed while page 2 is still unanswered: the request for 60 to 90 goes out all the same,
    // and the single answer below fills page 3.
    page->button("m_pBtnLast")->click();
    EXPECT_EQ(askedRanges(), (QList<QPair<int, int>>{{0, 30}, {30, 60}, {60, 90}}));
    answer(61, 1);
    // The request reached up to 90, but the pictures end at 61, so the reply holds one picture and
    // the page shows one tile.
    EXPECT_EQ(page->pictureView()->tiles().size(), 1);
    EXPECT_EQ(page->pageField()->text(), "3");
    EXPECT_FALSE(page->button("m_pBtnNext")->isEnabled());
    // Next on the last page and Prev on the first do nothing.
    page->button("m_pBtnNext")->click();
    // click() on a disabled button has no effect, so the list stays at three requests.
    EXPECT_EQ(askedRanges().size(), 3);
    page->pictureView()->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_picture_page3.png"));
}

TEST_F(PicPage, page_field_accepts_only_existing_pages)
{
    page->show();
    page->searchRecFilesByDay();
    answer(61, 30);
    // The field counts pages from 1 and currentPage() from 0. With 3 pages "0" and "4" are out of
    // range and leave page 0 on display; "2" leads to page 1 and the range 30 to 60.
    struct Row {
        const char *text;
        QString message; // empty: the page is fetched
        int page;
    } rows[] = {{"0", LoadStringFromID(192), 0}, {"4", LoadStringFromID(192), 0}, {"2", QString(), 1}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        // Takes away a message left by the row before, so the comparison below sees just the one
        // this row caused. The last row expects none.
        kvtest::takeShownMessage(helper);
        page->pageField()->setText(QLatin1String(r.text));
        press(Qt::Key_Return);
        EXPECT_EQ(kvtest::takeShownMessage(helper), r.message);
        EXPECT_EQ(page->currentPage(), r.page);
    }
    EXPECT_EQ(askedRanges().last(), qMakePair(30, 60));
}

TEST_F(PicPage, a_search_without_pictures_says_so)
{
    page->searchRecFilesByDay();
    kvtest::takeShownMessage(helper);
    answer(0, 0);
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(1114));
    // The label does not fall to "/0", although the page count for 0 pictures is 0.
    EXPECT_EQ(page->pageLabel()->text(), "/1");
    EXPECT_FALSE(page->button("m_pBtnNext")->isEnabled());
    // Called directly because the paging button is disabled and a click would not get here. The
    // message has to appear again and no second request may follow.
    page->OnPicPageBtnClick(); // a page change without pages
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(1114));
    EXPECT_EQ(askedRanges().size(), 1);
}

TEST_F(PicPage, checks_survive_paging_and_save_collects_every_page)
{
    page->searchRecFilesByDay();
    answer(61, 30);
    // Counts checks in the picture list of the whole search, with the end index left out, and not
    // in the tiles. Pictures of pages not fetched so far count as unchecked.
    auto checkedIn = [this](int first, int last) {
        int n = 0;
        for (int i = first; i < last; ++i)
            n += page->picture(i).value("chk_state").toBool() ? 1 : 0;
        return n;
    };
    page->pictureView()->tiles().at(4)->checkBox()->click();
    EXPECT_EQ(checkedIn(0, 30), 1);
    // The box describes the page on display: one of 30 tiles is checked, hence the partial state.
    EXPECT_EQ(page->selectAllBox()->checkState(), Qt::PartiallyChecked);
    page->button("m_pBtnNext")->click();
    answer(61, 30);
    // Picture 4 is still checked on page 1, but the box now speaks for page 2, where nothing is.
    EXPECT_EQ(page->selectAllBox()->checkState(), Qt::Unchecked);
    // Selecting the page must leave the others alone: page 1 keeps its single check and page 3
    // gets none.
    page->selectAllBox()->click(); // all of page 2
    EXPECT_EQ(page->selectAllBox()->checkState(), Qt::Checked);
    EXPECT_EQ(checkedIn(0, 30), 1);
    EXPECT_EQ(checkedIn(30, 60), 30);
    EXPECT_EQ(checkedIn(60, 61), 0);
    // 1 picture of page 1 plus 30 of page 2, although the tiles of page 1 are no longer on
    // display.
    EXPECT_EQ(page->getSelPlayBackImage().size(), 31);

    QTemporaryDir dir;
    // Prepared before the click, because the files are counted as soon as click() returns.
    pictest::saveInto(dir.path(), "day");
    page->button("m_pBtnBackup")->click();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 31);
    // 31 pictures are named day.jpg and then day_1 to day_30, so this is the last of them.
    EXPECT_FALSE(QImage(dir.filePath("day_30.jpg")).isNull());

    // Nothing checked: nothing to save.
    page->searchRecFilesByDay();
    answer(61, 30);
    kvtest::takeShownMessage(helper);
    page->button("m_pBtnBackup")->click();
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(1122));
}

TEST_F(PicPage, refusals_before_any_request)
{
    struct Row {
        const char *name;
        std::function<void()> arrange;
        int message;
    } rows[] = {
        {"no channel", [this] { page->setCheckedChannelSource([] { return QList<kvChannelData *>(); }); }, 1115},
        {"no picture support",
         [this] {
             // The row before left the page without channels. They have to come back first, or
             // that refusal would answer here again and the missing picture support would go
             // untested.
             page->setCheckedChannelSource([this] { return device.all(); });
             // An empty login object takes away the flag that SetUp had given the device.
             QJsonObject login;
             device.dev->m_paramWrap->init(1, login, 0, true);
         },
         1116},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        r.arrange();
        kvtest::takeShownMessage(helper);
        page->searchRecFilesByDay();
        EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(r.message));
    }
    EXPECT_TRUE(askedRanges().isEmpty());
    // A refused search must not announce a wait, because no answer would come to end it.
    EXPECT_EQ(starts, 0);
}

TEST_F(PicPage, workstation_pictures_deleted_and_re_paged)
{
    QTemporaryDir dir;
    QStringList paths;
    // 31 files are one more than a page holds, so deleting two of them takes the list from 2 pages
    // down to 1.
    for (int i = 0; i < 31; ++i) {
        // Two digits with a leading zero keep the order of names equal to the order of numbers:
        // pic_02 sorts before pic_10.
        paths << dir.filePath(QStringLiteral("pic_%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        QImage(8, 8, QImage::Format_RGB32).save(paths.last(), "JPG");
    }
    page->onBtnSwitchClicked();
    ASSERT_TRUE(page->isLocalSource());
    // The file worker's answer is played here instead of the capture folder's.
    QObject::disconnect(page->fileWorker(), &FileManagementWork::searchFinishedRequest, page.get(), nullptr);
    // Empty callbacks for opening and closing, so the file worker brings up no busy dialog during
    // the test.
    page->fileWorker()->setBusyDialog({[](QObject *, QPoint, int) {}, [] {}});
    // The search runs as usual, but its result no longer reaches the page; the list handed over on
    // the next line takes its place.
    page->searchRecFilesByDay();
    page->searchFinishedRsp(paths);
    EXPECT_EQ(page->pageCount(), 2);
    EXPECT_TRUE(page->button("m_pBtnDelete")->isVisibleTo(page.get()));
    page->pictureView()->tiles().at(0)->checkBox()->click();
    page->pictureView()->tiles().at(7)->checkBox()->click();
    const QStringList chosen = page->getSelLocalBackImage();
    ASSERT_EQ(chosen.size(), 2);

    int confirms = 0;
    // Takes the place of the confirmation dialog and answers at once, so it has to be set before
    // the delete button is clicked. The counter shows that one confirmation covers both files.
    kvwidgets::setDialogRunner([&](Dialog_Base *) {
        ++confirms;
        return int(ResultConfirmed);
    });
    bool removed = false;
    QObject::connect(page->fileWorker(), &FileManagementWork::removeFileFinished, [&] { removed = true; });
    kvtest::takeShownMessage(helper);
    page->button("m_pBtnDelete")->click();
    // Files are removed by the worker in the background, so the counts below hold only after its
    // finished signal.
    ASSERT_TRUE(kvtest::waitUntil([&] { return removed; }, 15000));
    EXPECT_EQ(confirms, 1);
    // 31 - 2 = 29. List, tiles and folder are compared separately, because entries could vanish
    // from the page while the files stay on disk.
    EXPECT_EQ(page->pictureCount(), 29);
    EXPECT_EQ(page->pageCount(), 1);
    EXPECT_EQ(page->pageLabel()->text(), "/1");
    EXPECT_EQ(page->pictureView()->tiles().size(), 29);
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(615));
    EXPECT_FALSE(QFile::exists(chosen.at(0)));
    EXPECT_FALSE(QFile::exists(chosen.at(1)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 29);
    // The right two entries must be gone, not just any two: no remaining path may be one of the
    // chosen ones.
    for (int i = 0; i < page->pictureCount(); ++i)
        EXPECT_FALSE(chosen.contains(page->picture(i).value("data").toObject().value("path").toString()));

    // Cancelled confirmation and an empty selection delete nothing.
    kvwidgets::setDialogRunner([](Dialog_Base *) { return int(ResultCancelled); });
    page->pictureView()->tiles().at(0)->checkBox()->click();
    page->button("m_pBtnDelete")->click();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 29);
    // The cancelled attempt left the tile checked, so this second click unchecks it and the next
    // delete meets an empty selection.
    page->pictureView()->tiles().at(0)->checkBox()->click();
    page->button("m_pBtnDelete")->click();
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(1200));
}

// The playback tab holds the picture tab between the smart and the tag tab,
// except when the operator is logged in to one device directly.
TEST(PicTab, host_holds_the_picture_tab_except_in_device_login)
{
    InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    pvtest::Env env;
    kvTreeEnv::install(&env);
    // Saves the login type when created and puts it back in its destructor, so the shared value is
    // restored even when an ASSERT leaves the test early.
    struct LoginType {
        int before = Model_ServiceLocator::kv_nLoginType;
        ~LoginType() { Model_ServiceLocator::kv_nLoginType = before; }
    } restore;
    for (int login : {0, 1}) {
        SCOPED_TRACE(login);
        // Set before the tab widget is built, since the set of tabs is settled then; each round
        // therefore builds a new one.
        Model_ServiceLocator::kv_nLoginType = login;
        Widget_Playback tab;
        QStringList titles;
        for (int i = 0; i < tab.tabWidget()->count(); ++i)
            titles << tab.tabWidget()->tabText(i);
        const int at = titles.indexOf(LoadStringFromID(2363));
        if (login == 0) {
            // Index 2 is the place after the smart tab and before the tag tab. The check is fatal
            // because widget(at) below would be of no use with another index.
            ASSERT_EQ(at, 2);
            // The tab holds the page in a tab page of its own.
            EXPECT_EQ(tab.tabWidget()->widget(at), tab.imagePage()->parentWidget());
        } else {
            EXPECT_EQ(at, -1);
            // With a device login the page is not even created, so code that uses imagePage() has
            // to expect null.
            EXPECT_EQ(tab.imagePage(), nullptr);
        }
    }
    kvTreeEnv::install(nullptr);
}

// The workstation source searched for real: the page's request reaches the
// file worker, which walks the capture folder of a temporary settings file;
// only the checked channels' pictures of the day and span come back.
TEST_F(PicPage, workstation_search_walks_the_capture_folder)
{
    QTemporaryDir dir;
    // Keeps the shared path so that it can be put back once the search is over.
    const QString oldPath = *GlobalArg::settingConfigPath();
    *GlobalArg::settingConfigPath() = dir.filePath("settings.ini");
    // Closes the open settings, so that the next settings() call opens the file at the new path.
    KvAppSettingItemBase::closeSettings();
    KvAppSettings *s = KvAppSettings::instance();
    const QString capture = dir.filePath("pictures");
    KvAppSettingItemBase::settings()->setValue(s->file_picture.key, capture);
    // Writes a small picture below the capture folder, creating the folders on the way, and
    // returns its absolute path for the comparison at the end.
    auto picture = [&](const QString &relative) {
        const QString path = capture + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage(8, 8, QImage::Format_RGB32).save(path, "JPG");
        return QFileInfo(path).absoluteFilePath();
    };
    // The name carries the channel's number in front and the capture time behind, here 11:00:00 on
    // 5 March 2024. The two files that must not be found differ from this one in a single respect:
    // 105 instead of 101, or the 6th instead of the 5th.
    const QString motion = picture("Alarm Capture/20240305/0/101_7_D_C_20240305110000_0.jpg");
    const QString manual = picture("Manual Capture/20240305/102_0_D_C_20240305100000_0.jpg");
    picture("Alarm Capture/20240305/0/105_7_D_C_20240305110000_0.jpg"); // a channel not checked
    picture("Alarm Capture/20240306/0/101_7_D_C_20240306110000_0.jpg"); // another day
    // Checks the starting point: if one of the two kinds were not selected, its picture would be
    // missing for a reason that has nothing to do with the folder walk.
    const QPair<quint64, quint64> masks = page->localOptions()->getLocalType();
    EXPECT_TRUE(masks.first & 1u) << "motion pictures are searched";
    // The cast is needed because 1 is an int, and shifting a 32-bit int by 40 places is undefined.
    EXPECT_TRUE(masks.first & (quint64(1) << 40)) << "manual snapshots are searched";

    page->fileWorker()->setBusyDialog({[](QObject *, QPoint, int) {}, [] {}});
    page->onBtnSwitchClicked();
    page->calendar()->setSelectDate(QDate(2024, 3, 5));
    page->searchRecFilesByDay();
    // The outcome is kept and asserted further down, after the settings path is back, so a timeout
    // cannot leave later tests working on the temporary file.
    const bool found = kvtest::waitUntil([&] { return page->pictureCount() > 0; }, 15000);
    // Closed before the path changes back, so the next access opens the settings at the old path
    // again.
    KvAppSettingItemBase::closeSettings();
    *GlobalArg::settingConfigPath() = oldPath;
    ASSERT_TRUE(found);
    QStringList paths;
    for (int i = 0; i < page->pictureCount(); ++i)
        paths << QFileInfo(page->picture(i).value("data").toObject().value("path").toString()).absoluteFilePath();
    // The order in which the folders are walked is not part of the expectation. Sorted by path,
    // "Alarm Capture" comes before "Manual Capture", so the motion picture is first.
    paths.sort();
    EXPECT_EQ(paths, (QStringList{motion, manual}));
    EXPECT_EQ(page->pictureView()->tiles().size(), 2);
    EXPECT_EQ(page->pageLabel()->text(), "/1");
}

} // namespace

// A day search over HTTP that failed (no answer in time, or a refusal) ends
// the wait and says that it failed; only a device playing back names that.
TEST_F(PicPage, a_failed_http_search_says_it_failed)
{
    // Status 2 with an empty reply is the request that timed out; with status 0 the body decides.
    // An answer with "success" and 0 pictures must lead to a different message than a failed one.
    struct Row {
        const char *name;
        QJsonObject reply;
        int status;
        int message;
    } rows[] = {
        {"timed out", QJsonObject{}, 2, 4042},
        {"refused", QJsonObject{{"result", "failed"}, {"reason", "busy"}}, 0, 4042},
        {"playing back", QJsonObject{{"result", "failed"}, {"reason", "Local device is playing back"}}, 0, 2289},
        {"no pictures", QJsonObject{{"result", "success"}, {"data", QJsonObject{{"all_pic_num", 0}}}}, 0, 1114},
    };
    for (const Row &r : rows) {
        int stops = 0;
        // The connection is cut at the end of the round, because the lambda refers to a counter
        // that lives for this round only.
        const QMetaObject::Connection c =
            QObject::connect(page.get(), &Widget_Playback_Image::imgStopDialog, [&stops] { ++stops; });
        // The reply is handed straight to the page's handler, so no peer and no search are needed.
        page->AnalysePlayBackInfo(131, r.reply, r.status);
        QObject::disconnect(c);
        // Exactly one stop is expected whatever the outcome: none would leave the wait on screen,
        // and a second would mean the end was announced twice.
        EXPECT_EQ(stops, 1) << r.name;
        EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(r.message)) << r.name;
    }
}
