// The picture tab against the device role of http_peers.py over loopback:
// a day search lists the pictures and fetches one page of them (page 3 of
// 61 asks for one picture only), a picture's "IP_CH3" shows the name of
// tree channel 2, month answers mark their days, month changes while a
// month request is out lead to one request, and saved pictures decode
// (ffprobe as referee).
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvAppSettings.h"
#include "KvCalendars.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "KvPicExportDlg.h"
#include "KvPicPlayBackWidget.h"
#include <QCheckBox>
#include "KvShownMessage.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"
#include "PicTestAids.h"
#include "PlaybackDeviceFixture.h"
#include "Widget_Playback_Image.h"
#include "kvBaseLineEdit.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Upper limit in milliseconds for a wait. A wait ends once its condition holds, so the length
// costs time mainly when something fails.
constexpr int kPicPeerWaitMs = 15000;

// Tests call start() themselves because picture count and answers differ between them. The calls
// are wrapped in ASSERT_NO_FATAL_FAILURE: an ASSERT inside start() leaves just that helper, and
// without the wrapper the test would go on with a null page.
class PicTabPeer : public ::testing::Test {
protected:
    // The device peer listing `pictureCount` pictures; `scripted` replaces
    // the answers of its paths.
    void start(int pictureCount, const QStringList &more = {}, const QJsonObject &scripted = {})
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        Model_MsgHelper::setInstance(&helper);
        kvTreeEnv::install(&env);
        kvhttp::setSharedManager(&manager);
        // One flag per day, counted from 0: index 4 marks the 5th and index 30 the 31st. The month
        // tests rely on the 5th being marked and the 6th not.
        QJsonArray days;
        for (int i = 0; i < 31; ++i)
            days << (i == 4 || i == 30 ? 1 : 0);
        QJsonObject script{{"/API/Playback/SearchMonth/Get",
                            QJsonObject{{"result", "success"}, {"data", QJsonObject{{"is_has_rec", days}}}}}};
        // insert() replaces an existing key, so an answer given by the test wins over the month
        // answer above.
        for (auto it = scripted.begin(); it != scripted.end(); ++it)
            script.insert(it.key(), it.value());
        QFile f(dir.filePath("script.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(script).toJson());
        // Closing flushes the text to disk before the peer, a separate process, is started with
        // this path.
        f.close();
        const quint16 port = pbtest::startDevicePeer(
            peer,
            QStringList{QStringLiteral("--log"), dir.filePath("requests.log"), QStringLiteral("--script"),
                        dir.filePath("script.json"), QStringLiteral("--pictures"), QString::number(pictureCount)} +
                more,
            kPicPeerWaitMs);
        ASSERT_NE(port, 0);
        device = pbtest::makeDevice(env, 3);
        device.channels[2]->setTreeItemName(QStringLiteral("Gate"));
        // A search is refused before any request when the login data lacks this flag.
        QJsonObject login{{"support_ie_down_snap", true}};
        device.dev->m_paramWrap->init(1, login, 0, true);
        pbtest::attachHttpPeer(device.dev.get(), port);
        page = std::make_unique<Widget_Playback_Image>();
        // One checked channel, so the "channel" array of a request holds a single name.
        page->setCheckedChannelSource([this] { return QList<kvChannelData *>{device.channels[2].get()}; });
        page->resize(1164, 773);
        page->calendar()->setSelectDate(QDate(2024, 3, 5));
        // Counts the ends of waits since start(); the tests compare against running totals 1, 2,
        // 3.
        QObject::connect(page.get(), &Widget_Playback_Image::imgStopDialog, [this] { ++stops; });
    }
    void TearDown() override
    {
        // The page goes before the device, the network manager and the tree environment it works
        // with. The shared pointers are cleared afterwards because they refer to members of this
        // fixture, which die with it.
        kvwidgets::setDialogRunner(nullptr);
        page.reset();
        pbtest::endPeerTest(peer, device, kPicPeerWaitMs);
        kvhttp::setSharedManager(nullptr);
        kvTreeEnv::install(nullptr);
        Model_MsgHelper::setInstance(nullptr);
    }
    QList<QJsonObject> requests(const char *path) const { return pbtest::peerRequests(dir.filePath("requests.log"), path); }
    // The list search and the fetch of a single picture use the same path. A request that carries
    // "pic_info" counts as a fetch, so a full first page gives 30 here and the list request is
    // left out.
    int pictureRequests() const
    {
        int n = 0;
        for (const QJsonObject &r : requests("/API/Playback/Picture/Get"))
            n += r.contains("pic_info") ? 1 : 0;
        return n;
    }
    // The number is a total since start(), not an increase, and an extra stop does not make the
    // wait hang.
    bool waitStops(int n) { return kvtest::waitUntil([&] { return stops >= n; }, kPicPeerWaitMs); }

    // Declared first and therefore destroyed last, after the process object of the peer that logs
    // into this folder.
    QTemporaryDir dir;
    Model_MsgHelper helper;
    pvtest::Env env;
    QNetworkAccessManager manager;
    QProcess peer;
    pbtest::DeviceWithChannels device;
    std::unique_ptr<Widget_Playback_Image> page;
    int stops = 0;
};

TEST_F(PicTabPeer, sixty_one_pictures_make_three_pages_and_page_three_asks_for_one)
{
    ASSERT_NO_FATAL_FAILURE(start(61));
    page->searchRecFilesByDay();
    ASSERT_TRUE(waitStops(1));
    const QList<QJsonObject> lists = requests("/API/Playback/Picture/Get");
    ASSERT_FALSE(lists.isEmpty());
    // The request names the channel as the device knows it, through getBoardChName, and not by the
    // tree name "Gate" that the tiles show.
    EXPECT_EQ(lists[0].value("channel").toArray(), QJsonArray{device.dev->getBoardChName(2)});
    EXPECT_EQ(lists[0].value("start_date").toString(), "03/05/2024");
    EXPECT_EQ(lists[0].value("end_date").toString(), "03/05/2024");
    EXPECT_EQ(lists[0].value("msg_type").toString(), "PicPlayBack");
    // 61 pictures at 30 a page make two full pages and one with a single picture, hence 3.
    EXPECT_EQ(page->pageLabel()->text(), "/3");
    // The stop may come only after the pictures of the page were fetched; a stop right after the
    // list answer would leave fewer than 30 here.
    EXPECT_EQ(pictureRequests(), 30);
    const QList<KvPlayBackImageWidget *> tiles = page->pictureView()->tiles();
    ASSERT_EQ(tiles.size(), 30);
    EXPECT_EQ(tiles[0]->channelText(), "[Gate]"); // "IP_CH3": channel number 2
    EXPECT_TRUE(tiles[0]->captureTime().isValid());
    // The page is shown because the geometry comparison below needs tiles that were really laid
    // out.
    page->show();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->isVisible(); }, kPicPeerWaitMs));
    page->pictureView()->changePicSize();
    // The tiles keep to their columns once the view laid them out again.
    EXPECT_TRUE(kvtest::waitUntil([&] { return tiles[1]->geometry().left() > tiles[0]->geometry().right(); },
                                  kPicPeerWaitMs));
    page->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_picture_tab.png"));

    page->button("m_pBtnLast")->click();
    ASSERT_TRUE(waitStops(2));
    // The last page adds one fetch to the 30 before, since 61 - 60 = 1 picture is left for it.
    EXPECT_EQ(pictureRequests(), 31);
    EXPECT_EQ(page->pictureView()->tiles().size(), 1);

    // The checked pictures of two pages are saved and decode.
    page->pictureView()->tiles()[0]->checkBox()->click();
    page->button("m_pBtnFirst")->click();
    // tiles() belongs to the page on display, so index 3 means a picture of the first page only
    // once this third stop has come.
    ASSERT_TRUE(waitStops(3));
    page->pictureView()->tiles()[3]->checkBox()->click();
    QTemporaryDir out;
    // Has to be arranged before the click: the saved files are read right after click() returns,
    // with no wait between.
    pictest::saveInto(out.path(), "gate");
    page->button("m_pBtnBackup")->click();
    const QStringList saved = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    // The two pictures come from different pages but are numbered as one list: the first gets the
    // bare name, the second the suffix _1.
    ASSERT_EQ(saved, (QStringList{"gate.jpg", "gate_1.jpg"}));
    for (const QString &name : saved) {
        EXPECT_EQ(pictest::probe(out.filePath(name), kPicPeerWaitMs), "mjpeg,64,48") << name.toStdString();
    }
}

// The peer answers but lists zero pictures. The wait must still end, and the label and the page
// field show 1 although there is no page to fetch.
TEST_F(PicTabPeer, failed_search_and_no_pictures)
{
    ASSERT_NO_FATAL_FAILURE(start(0));
    page->searchRecFilesByDay();
    ASSERT_TRUE(waitStops(1));
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(1114));
    EXPECT_EQ(page->pageLabel()->text(), "/1");
    EXPECT_EQ(page->pageField()->text(), "1");
    EXPECT_FALSE(page->button("m_pBtnNext")->isEnabled());
    // isVisibleTo tells whether the button would show together with the page; the page itself is
    // hidden in this test, so isVisible would be false.
    EXPECT_TRUE(page->button("m_pBtnBackup")->isVisibleTo(page.get()));
}

TEST_F(PicTabPeer, failed_answers_stop_the_wait_and_show_the_reason)
{
    ASSERT_NO_FATAL_FAILURE(start(5, {QStringLiteral("--answer"), QStringLiteral("failed")}));
    page->searchRecFilesByDay();
    ASSERT_TRUE(waitStops(1));
    // A failed search tells so, not "nothing was found".
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(4042));
    // The peer was started with 5 pictures, so a count other than 0 would mean that a failed
    // answer had been used.
    EXPECT_EQ(page->pictureCount(), 0);
}

TEST_F(PicTabPeer, a_device_playing_back_locally_says_so)
{
    ASSERT_NO_FATAL_FAILURE(start(
        5, {},
        QJsonObject{{"/API/Playback/Picture/Get",
                     QJsonObject{{"result", "failed"}, {"reason", "Local device is playing back, try later"}}}}));
    page->searchRecFilesByDay();
    ASSERT_TRUE(waitStops(1));
    // The reason sent here goes on after "playing back", while the HTTP test of the page uses a
    // shorter text and expects the same message, so the match cannot depend on the whole sentence.
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(2289));
    EXPECT_EQ(page->pictureCount(), 0);
}

TEST_F(PicTabPeer, month_marks_and_one_request_for_changes_while_busy)
{
    ASSERT_NO_FATAL_FAILURE(start(0));
    page->calendar()->setSelectDate(QDate(2024, 3, 1));
    // Shortens the delay so that the postponed request follows soon.
    page->monthDelayTimer()->setInterval(50);
    // The first refresh is sent at once: the page is busy on the next line, before the event loop
    // has run.
    page->DelayImageSearch();
    EXPECT_TRUE(page->monthSearchBusy());
    // Two more refreshes while the first request is out: one delayed request.
    page->DelayImageSearch();
    page->DelayImageSearch();
    EXPECT_TRUE(page->monthDelayTimer()->isActive());
    ASSERT_TRUE(kvtest::waitUntil([&] { return requests("/API/Playback/SearchMonth/Get").size() == 2; }, kPicPeerWaitMs));
    ASSERT_TRUE(kvtest::waitUntil([&] { return !page->monthSearchBusy(); }, kPicPeerWaitMs));
    const QList<QJsonObject> months = requests("/API/Playback/SearchMonth/Get");
    // Counted again after the page went idle, so a third request sent in the meantime would fail
    // the test.
    ASSERT_EQ(months.size(), 2);
    EXPECT_EQ(months[0].value("search_type").toString(), "Picture");
    EXPECT_EQ(months[0].value("start_date").toString(), "03/01/2024");
    EXPECT_EQ(months[0].value("channel").toArray(), QJsonArray{device.dev->getBoardChName(2)});
    EXPECT_EQ(months[0].value("stream_type").toString(), "Mainstream");
    // The peer's flags are 1 at index 4 and 0 at index 5, which makes 5 March marked and 6 March
    // not.
    page->calendar()->setSelectDate(QDate(2024, 3, 5));
    EXPECT_TRUE(page->calendar()->curDateHasRecord());
    page->calendar()->setSelectDate(QDate(2024, 3, 6));
    EXPECT_FALSE(page->calendar()->curDateHasRecord());
}

// Persian months span two Gregorian ones: the answer for the calendar's
// month asks for the month before, whose answer keeps the first marks.
TEST_F(PicTabPeer, persian_month_asks_the_month_before_too)
{
    auto &language = KvAppSettings::instance()->function_customize_LanguageCurrent;
    const uint saved = language.defaultValue();
    // Must be in place before start(), which builds the page and its calendar. The value is set
    // back right after that, and the page goes on with the month handling it took when it was
    // built.
    language.setDefaultValue(0x200000u);
    ASSERT_NO_FATAL_FAILURE(start(0));
    language.setDefaultValue(saved);
    page->DelayImageSearch();
    // A single refresh leads to both requests; the second follows from the first answer.
    ASSERT_TRUE(kvtest::waitUntil([&] { return requests("/API/Playback/SearchMonth/Get").size() == 2; }, kPicPeerWaitMs));
    ASSERT_TRUE(kvtest::waitUntil([&] { return !page->monthSearchBusy(); }, kPicPeerWaitMs));
    const QList<QJsonObject> months = requests("/API/Playback/SearchMonth/Get");
    // The selected 5 March 2024 is day 15 of a Persian month that runs from 20 February to 19
    // March. The requests start on the first of the two Gregorian months it touches, with the
    // selected date's month first.
    EXPECT_EQ(months[0].value("start_date").toString(), "03/01/2024");
    EXPECT_EQ(months[1].value("start_date").toString(), "02/01/2024");
    EXPECT_TRUE(page->calendar()->curDateHasRecord()); // 2024-03-05 stays marked
}

} // namespace
