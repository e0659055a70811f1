// The search page's device side with one recorder on the media port (a
// session logged in through the real wrapper and network SDK to the
// simulated device, whose parameter channel answers the AI texts) beside an
// HTTP recorder (the device role of http_peers.py): each gets its requests on
// its own road. A page playing a hit of the media recorder refuses another
// device tab; a hit of the media recorder plays its recording in the page's
// player and full size, pictures decoded and drawn.
#include "AiPeerAids.h"
#include "AiTestAids.h"
#include "AlarmSim.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "FaceIdPageAids.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvXPComboBox.h"
#include "KvClientSvgPushBtn.h"
#include "KvFaceImageWidget.h"
#include "KvFacePlaybackWidget.h"
#include "KvSearchPicWidget.h"
#include "KvSettingsInstall.h"
#include "KvSnapshotPlaybackPopups.h"
#include "MediaRecorderAids.h"
#include "FaceOperateObj.h"
#include "FaceOperateServices.h"
#include "KvDeviceHooks.h"
#include "KvFaceSearchSession.h"
#include "Model_ServiceLocator.h"
#include "RecorderSim.h"
#include "SessionE2eFixture.h"
#include "Widget_Playback_Fisheye.h"
#include "Widget_Playback_Video.h"
#include "Widget_Video.h"
#include "kvChannelData.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QPushButton>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

KV_WRAPPER_TEST_ENVIRONMENTS();

using namespace kvfacesearch;

namespace {

constexpr int kWaitMs = 20000;
constexpr int kSnaps = 30;

struct FaceHooks : KvDeviceHooks {
    QObject *sharedFaceOperate(DeviceIteminfo *) override { return Model_ServiceLocator::getFaceOperateObj(); }
};

void writeJson(const QString &path, const QJsonObject &content)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QJsonDocument(content).toJson(QJsonDocument::Compact));
}

QJsonObject catalogue(const QString &prefix)
{
    QJsonArray faces;
    const QDateTime first(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < kSnaps; ++i)
        faces.append(QJsonObject{{"UUId", prefix + QString::number(i)},
                                 {"Chn", 0},
                                 {"StartTime", double(first.addSecs(60 * i).toSecsSinceEpoch())},
                                 {"EndTime", double(first.addSecs(60 * i + 2).toSecsSinceEpoch())},
                                 {"FaceImage", "aGVsbG8="}});
    return {{"faces", faces}};
}

class FaceSearchMediaTest : public kve2e::SessionE2e {
protected:
    void SetUp() override
    {
        SessionE2e::SetUp();
        qRegisterMetaType<QJsonObject>();
        ASSERT_TRUE(dir.isValid());
        kvfaceops::installServices();
        DeviceIteminfo::setHooks(&hooks);
        owner = std::make_unique<QObject>();
        Model_ServiceLocator::getFaceOperateObj(owner.get());
        const QString mediaCatalogue = dir.filePath("media.json");
        writeJson(mediaCatalogue, catalogue("m"));
        alarm.set_ai_catalogue(mediaCatalogue.toStdString());
        alarm.set_echo_heartbeats(true);

        ASSERT_TRUE(login()) << device.status().joined();
        media = std::make_unique<DeviceIteminfo>(nullptr);
        ASSERT_TRUE(aitest::attachMediaRecorder(media.get(), dev, alarm));

        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
        const QString httpCatalogue = dir.filePath("http.json");
        httpLog = dir.filePath("http.jsonl");
        writeJson(httpCatalogue, catalogue("h"));
        const int port = aitest::startAiDevicePeer(peer, httpCatalogue, httpLog);
        ASSERT_GT(port, 0);
        http = std::make_unique<DeviceIteminfo>(nullptr);
        aitest::openHttpSession(http.get(), port);
        http->m_faceOperate = new FaceOperateObj(http.get());

        for (DeviceIteminfo *d : {media.get(), http.get()}) {
            QObject::connect(static_cast<FaceOperateObj *>(d->m_faceOperate), &FaceOperateObj::FaceID_Req,
                             [this, d](const QJsonObject &reply) { replies[d] << reply; });
        }
    }
    void TearDown() override
    {
        aitest::releaseMediaAndHttp(peer, http, media, manager, owner);
        SessionE2e::TearDown();
    }

    static bool waitFor(const std::function<bool()> &condition) { return kvtest::waitUntil(condition, kWaitMs); }
    // The HTTP recorder as the tree's gate, the media one as its yard; a page
    // searching channel 0 of both over 2024-03-01.
    void searchBothRecorders(faceidtest::TwoDeviceTree &tree, std::unique_ptr<KvFaceID> &page)
    {
        tree.adopt(faceidtest::kGateId, std::move(http));
        tree.adopt(faceidtest::kYardId, std::move(media));
        page = std::make_unique<KvFaceID>(true, nullptr);
        page->resize(1280, 800);
        page->show();
        ASSERT_TRUE(tree.check(101, true));
        ASSERT_TRUE(tree.check(201, true)); // channel 0, where the recorder's faces are
        QApplication::processEvents();
        page->form().m_pDateStart->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        page->form().m_pDateEnd->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59)));
        page->form().m_pBtnSearch->click();
    }
    QList<QJsonObject> mediaRequests(const char *msgType) const
    {
        QList<QJsonObject> out;
        for (const std::string &text : alarm.ai_requests()) {
            const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
            if (o.value("msgType").toString() == QLatin1String(msgType))
                out << o.value("data").toObject();
        }
        return out;
    }
    QList<QJsonObject> httpRequests(const QString &path) const
    {
        QList<QJsonObject> out;
        QFile f(httpLog);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value("ai").toString() == path)
                out << o.value("data").toObject();
        }
        return out;
    }
    // The media recorder holds channel 0's recording of 07:30 to 08:30 on
    // 2024-03-01 (unless not `recorded`) and plays the fixture's pictures
    // one frame time apart; the
    // page searched both recorders and shows the media recorder's first
    // page, whose first tile (m0, 08:00:00 to 08:00:02) is `tile`.
    struct RecordedYard {
        devsim::RecorderCatalog recordings;
        faceidtest::TwoDeviceTree tree;
        faceidtest::WaitCloser waits;
        std::unique_ptr<KvFaceID> page;
        KvFaceImageWidget *tile = nullptr;
    };
    void showRecordedYardHits(RecordedYard &yard, bool recorded = true)
    {
        devsim::RecorderCatalog &recordings = yard.recordings;
        faceidtest::TwoDeviceTree &tree = yard.tree;
        std::unique_ptr<KvFaceID> &page = yard.page;
        KvFaceImageWidget *&tile = yard.tile;
        pickertest::loadLanguage();
        const QDateTime hour(QDate(2024, 3, 1), QTime(7, 30), Qt::UTC);
        if (recorded)
            recordings.add(
                0, devsim::Recording{hour.toSecsSinceEpoch(), hour.addSecs(3600).toSecsSinceEpoch(), 2, 1 << 20});
        recordings.install(device.sim());
        SessionE2e::media.set_playback_timing(devsim::fixture_frame_interval_us, devsim::fixture_frame_interval_us);
        SessionE2e::media.script_playback(
            devsim::load_video_fixture(devsim::fixture_path("playback_25fps.h264"), false, 320, 240));
        ASSERT_NO_FATAL_FAILURE(searchBothRecorders(tree, page));
        ASSERT_TRUE(
            waitFor([&] { return page->session().m_faceResultMap.value(tree.yard).snapList.size() == kSnaps; }));
        page->devTabs()[1]->btnClicked();
        ASSERT_TRUE(waitFor([&] {
            const auto tiles = page->form().m_pSearchPic->faceTiles();
            tile = tiles.isEmpty() ? nullptr : tiles.first();
            return tile && page->form().m_pSearchPic->recordOf(tile).value("UUId").toString() == "m0";
        }));
    }
    // Whether a playback window plays and its player has drawn a decoded picture.
    static bool drawsPictures(Widget_Playback_Video *video)
    {
        auto *surface = qobject_cast<Widget_Video *>(video->videoView());
        return waitFor([&] { return video->isPlaying() && surface && surface->isRenderBySdk(); });
    }
    int repliesOf(DeviceIteminfo *d, const QString &msgId) const
    {
        int n = 0;
        for (const QJsonObject &r : replies.value(d))
            n += r.value("data").toObject().value("MsgId").toString() == msgId ? 1 : 0;
        return n;
    }

    devsim::AlarmDevice alarm{device.sim()};
    FaceHooks hooks;
    QTemporaryDir dir;
    std::unique_ptr<QObject> owner;
    std::unique_ptr<QNetworkAccessManager> manager;
    QProcess peer;
    QString httpLog;
    std::unique_ptr<DeviceIteminfo> media;
    std::unique_ptr<DeviceIteminfo> http;
    QMap<DeviceIteminfo *, QList<QJsonObject>> replies;
};

} // namespace

TEST_F(FaceSearchMediaTest, a_search_on_a_media_and_an_http_recorder_each_on_its_own_road)
{
    KvFaceSearchSession session(true);
    const QDateTime start(QDate(2024, 3, 1), QTime(0, 0));
    const QJsonObject request = faceSearchRequest(start, start.addDays(1).addSecs(-1), {0}, {}, {});
    ASSERT_TRUE(session.sendSearch(media.get(), request));
    ASSERT_TRUE(session.sendSearch(http.get(), request));
    ASSERT_TRUE(waitFor([&] {
        return repliesOf(media.get(), kMsgSearchFaces) == 1 && repliesOf(http.get(), kMsgSearchFaces) == 1;
    }));
    ASSERT_EQ(mediaRequests("AI_searchSnapedFaces").size(), 1);
    EXPECT_EQ(mediaRequests("AI_searchSnapedFaces").first(), request.value("data").toObject());
    ASSERT_EQ(httpRequests(kPathFaceSearch).size(), 1);
    EXPECT_EQ(httpRequests(kPathFaceSearch).first(), request.value("data").toObject());
    for (DeviceIteminfo *d : {media.get(), http.get()}) {
        EXPECT_TRUE(session.searchAnswered(d));
        const QJsonObject reply = replies.value(d).first().value("data").toObject();
        EXPECT_EQ(reply.value("Count").toInt(), kSnaps);
    }

    // Page 2 of the 30 hits, newest first: entries 0 and 1, in one request
    // on the media port and one queued request each over HTTP.
    QList<QJsonObject> listingM;
    QList<QJsonObject> listingH;
    for (int i = 0; i < kSnaps; ++i) {
        listingM << QJsonObject{{"UUId", QStringLiteral("m%1").arg(i)}};
        listingH << QJsonObject{{"UUId", QStringLiteral("h%1").arg(i)}};
    }
    session.setListing(media.get(), listingM);
    ASSERT_TRUE(session.fetchPage(media.get(), kResultsPerPage, kSortNewestFirst));
    EXPECT_EQ(session.m_faceByIdPending, 1);
    session.setListing(http.get(), listingH);
    ASSERT_TRUE(session.fetchPage(http.get(), kResultsPerPage, kSortNewestFirst));
    EXPECT_EQ(session.m_faceByIdPending, 2);
    ASSERT_TRUE(waitFor([&] {
        return repliesOf(media.get(), kMsgFacesById) == 1 && repliesOf(http.get(), kMsgFacesById) == 2;
    }));
    ASSERT_EQ(mediaRequests("AI_getSnapedFacesById").size(), 1);
    EXPECT_EQ(mediaRequests("AI_getSnapedFacesById").first().value("UUIds").toArray(), (QJsonArray{"m0", "m1"}));
    QStringList httpAsked;
    for (const QJsonObject &d : httpRequests(kPathFaceById))
        httpAsked << d.value("UUIds").toArray().at(0).toString();
    EXPECT_EQ(httpAsked, (QStringList{"h0", "h1"}));

    // Closing the page: one stop per device, each on its own road.
    EXPECT_EQ(session.sendStopSearches({media.get(), http.get()}), 2);
    ASSERT_TRUE(waitFor([&] { return mediaRequests("AI_stopSearchSnapedFaces").size() == 1; }));
    EXPECT_EQ(mediaRequests("AI_stopSearchSnapedFaces").first(), stopSearchRequest(true).value("data").toObject());
    ASSERT_TRUE(waitFor([&] { return httpRequests(kPathFaceStop).size() == 1; }));
}

TEST_F(FaceSearchMediaTest, compare_pictures_reach_the_media_recorder_too)
{
    KvFaceSearchSession session(true);
    int complete = 0;
    for (DeviceIteminfo *d : {media.get(), http.get()}) {
        QObject::connect(static_cast<FaceOperateObj *>(d->m_faceOperate), &FaceOperateObj::FaceID_Req, [&, d](const QJsonObject &reply) {
            const QJsonObject data = reply.value("data").toObject();
            if (data.value("MsgId").toString() == kMsgAddCompare && session.takeCompareAnswer(d, data))
                ++complete;
        });
    }
    QMap<kvFaceIdString, QJsonObject> pictures;
    for (int i = 0; i < 2; ++i)
        pictures.insert(session.addLocalPicture(), QJsonObject{{"Id", -1}, {"GrpId", 1}, {"Image1", "aGk="},
                                                               {"UIid", i}});
    ASSERT_TRUE(session.uploadComparePictures(pictures, {media.get(), http.get()}, kMsgAddCompare, http.get()));
    ASSERT_TRUE(waitFor([&] { return complete == 1; }));
    EXPECT_EQ(mediaRequests("AI_addCompareFaces").size(), 1);
    EXPECT_EQ(httpRequests(kPathCompareAdd).size(), 1);
    for (const kvFaceIdString &key : pictures.keys())
        EXPECT_EQ(session.m_comparePicMap.value(key).size(), 2);
}

// The page itself on the two recorders: the HTTP one in the Gate place of the
// device tree, the media one in the Yard place.
TEST_F(FaceSearchMediaTest, the_page_searches_both_recorders_on_their_roads_and_stops_both_when_closed)
{
    faceidtest::TwoDeviceTree tree;
    faceidtest::WaitCloser waits;
    tree.adopt(faceidtest::kGateId, std::move(http));
    tree.adopt(faceidtest::kYardId, std::move(media));
    // (The fixture already collects the replies of both devices.)
    auto page = std::make_unique<KvFaceID>(true, nullptr);
    ASSERT_TRUE(tree.check(101, true));
    ASSERT_TRUE(tree.check(202, true));
    page->form().m_pDateStart->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    page->form().m_pDateEnd->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59)));
    page->form().m_pBtnSearch->click();
    ASSERT_TRUE(waitFor([&] {
        return repliesOf(tree.yard, kMsgSearchFaces) == 1 && repliesOf(tree.gate, kMsgSearchFaces) == 1;
    }));
    ASSERT_EQ(mediaRequests("AI_searchSnapedFaces").size(), 1);
    EXPECT_EQ(mediaRequests("AI_searchSnapedFaces").first().value("Chn").toArray(), QJsonArray{1});
    ASSERT_EQ(httpRequests(kPathFaceSearch).size(), 1);
    EXPECT_EQ(httpRequests(kPathFaceSearch).first().value("Chn").toArray(), QJsonArray{0});
    EXPECT_EQ(httpRequests(kPathFaceSearch).first().value("StartTime").toString(), "2024-03-01 00:00:00");
    // Page 2 of 30, newest first, on the media recorder: one request with
    // entries 0 and 1.
    QList<QJsonObject> listing;
    for (int i = 0; i < kSnaps; ++i)
        listing << QJsonObject{{"UUId", QStringLiteral("m%1").arg(i)}};
    page->session().setListing(tree.yard, listing);
    page->form().m_pSortComboBox->setCurrentIndex(kSortNewestFirst);
    ASSERT_TRUE(page->Get_PicInfo_By_Page(tree.yard, kResultsPerPage));
    ASSERT_TRUE(waitFor([&] { return repliesOf(tree.yard, kMsgFacesById) == 1; }));
    EXPECT_EQ(mediaRequests("AI_getSnapedFacesById").first().value("UUIds").toArray(), (QJsonArray{"m0", "m1"}));
    page.reset();
    ASSERT_TRUE(waitFor([&] {
        return mediaRequests("AI_stopSearchSnapedFaces").size() == 1 && httpRequests(kPathFaceStop).size() == 1;
    }));
}

TEST_F(FaceSearchMediaTest, the_chain_runs_on_both_roads_and_a_tab_shows_its_devices_page)
{
    faceidtest::TwoDeviceTree tree;
    faceidtest::WaitCloser waits;
    std::unique_ptr<KvFaceID> page;
    ASSERT_NO_FATAL_FAILURE(searchBothRecorders(tree, page));
    // Count, then the listing in one slice from index 0, on each road.
    ASSERT_TRUE(waitFor([&] { return mediaRequests("AI_getSnapedFaces").size() == 1; }));
    EXPECT_EQ(mediaRequests("AI_getSnapedFaces").first().value("StartIndex").toInt(), 0);
    EXPECT_EQ(mediaRequests("AI_getSnapedFaces").first().value("Count").toInt(), kSnaps);
    ASSERT_TRUE(waitFor([&] { return httpRequests(kPathFaceListing).size() == 1; }));
    auto shown = [&] {
        QStringList out;
        for (KvFaceImageWidget *t : page->form().m_pSearchPic->faceTiles())
            out << page->form().m_pSearchPic->recordOf(t).value("UUId").toString();
        return out;
    };
    // The selected HTTP recorder's first page (the listing carries pictures).
    ASSERT_TRUE(waitFor([&] { return shown().size() == 28 && shown().first().startsWith('h'); }));
    ASSERT_TRUE(waitFor([&] { return page->session().m_faceResultMap.value(tree.yard).snapList.size() == kSnaps; }));
    // The media recorder's tab shows its own first page.
    page->devTabs()[1]->btnClicked();
    ASSERT_TRUE(waitFor([&] { return shown().size() == 28 && shown().first().startsWith('m'); }));
    QStringList captions;
    for (KvFaceDevBtn *b : page->devTabs())
        captions << b->caption();
    EXPECT_EQ(captions, (QStringList{"Gate NVR[30]", "Yard NVR[30]"}));
}

// While the page's player plays a hit of the media recorder, another device
// tab is refused with its notice and the playing tab stays selected. The
// recording plays for as long as the hit's span asks, one picture a frame
// time: a recording without pictures would end at once, and the player
// would stop before the wait saw it play.
TEST_F(FaceSearchMediaTest, another_tab_is_refused_while_the_player_plays)
{
    pickertest::loadLanguage();
    ASSERT_FALSE(LoadStringFromID(1260).isEmpty());
    devsim::RecorderCatalog recordings;
    const QDateTime day(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC);
    recordings.add(0, devsim::Recording{day.toSecsSinceEpoch(), day.addDays(1).toSecsSinceEpoch() - 1, 2, 1 << 20});
    recordings.install(device.sim());
    SessionE2e::media.set_playback_timing(devsim::fixture_frame_interval_us, devsim::fixture_frame_interval_us);
    SessionE2e::media.script_playback(
        devsim::load_video_fixture(devsim::fixture_path("playback_25fps.h264"), false, 320, 240));

    faceidtest::TwoDeviceTree tree;
    faceidtest::WaitCloser waits;
    std::unique_ptr<KvFaceID> page;
    ASSERT_NO_FATAL_FAILURE(searchBothRecorders(tree, page));
    ASSERT_TRUE(waitFor([&] { return page->session().m_faceResultMap.value(tree.yard).snapList.size() == kSnaps; }));
    page->devTabs()[1]->btnClicked();
    ASSERT_TRUE(waitFor([&] {
        const auto tiles = page->form().m_pSearchPic->faceTiles();
        return !tiles.isEmpty() && page->form().m_pSearchPic->recordOf(tiles.first()).value("UUId").toString() == "m0";
    }));
    page->picClickRsp(QVariant("m0"));
    page->form().m_pVideo->OnPlayBtnClick();
    ASSERT_TRUE(waitFor([&] { return page->form().m_pVideo->isPlaying(); }));

    pickertest::clearNotice();
    page->devTabs()[0]->btnClicked();
    EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(1260));
    EXPECT_TRUE(page->devTabs()[1]->isSelectedEx());
    EXPECT_FALSE(page->devTabs()[0]->isSelectedEx());
    // A new search is refused too: the shown hits and the player stay.
    const int shownHits = page->form().m_pSearchPic->faceTiles().size();
    ASSERT_GT(shownHits, 0);
    pickertest::clearNotice();
    page->form().m_pBtnSearch->click();
    EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(1260));
    EXPECT_EQ(page->form().m_pSearchPic->faceTiles().size(), shownHits);
    EXPECT_TRUE(page->form().m_pVideo->isPlaying());
    // Stopped, the same click switches.
    page->form().m_pVideo->OnStopBtnClick();
    page->devTabs()[0]->btnClicked();
    EXPECT_TRUE(page->devTabs()[0]->isSelectedEx());
}

// A hit of the media recorder, clicked, fills the detail panel and readies
// the page's player for the recording around it; played, the simulated
// device streams that span of its channel and the player draws the decoded
// pictures. The tile's playback button then plays the hit full size: the
// page's player stops, the window searches the channel's day around the
// hit, finds the recording and plays it in its dialog; closed, the dialog
// is gone and no playback window is left counted.
TEST_F(FaceSearchMediaTest, a_hit_plays_its_recording_in_the_page_and_full_size)
{
    RecordedYard yard;
    ASSERT_NO_FATAL_FAILURE(showRecordedYardHits(yard));
    faceidtest::TwoDeviceTree &tree = yard.tree;
    std::unique_ptr<KvFaceID> &page = yard.page;
    KvFaceImageWidget *tile = yard.tile;

    // The click: m0 was snapped at 08:00:00 to 08:00:02 on channel 0.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(10, 40));
    const KvFaceIDForm &form = page->form();
    EXPECT_EQ(form.m_pEditDevNameEx->text(), QStringLiteral("Yard NVR"));
    EXPECT_EQ(form.m_pEditChEx->text(), QStringLiteral("Yard 1(CH1)"));
    const QDateTime start(QDate(2024, 3, 1), QTime(7, 59, 50), Qt::UTC);
    EXPECT_EQ(form.m_pEditStartEx->text(), KvDateTime::display(start, KvDateTime::DisplayDateTimeFormat(0)));
    KvFacePlaybackWidget *player = form.m_pVideo;
    ASSERT_TRUE(player->isVisibleTo(page.get()));
    QApplication::processEvents();
    aitest::savePicture(page.get(), QStringLiteral("face_search_media_hit_details"));

    // The page's player: the hit's span widened by 5 s either side.
    const std::size_t opensBefore = SessionE2e::media.playback_opens().size();
    EXPECT_FALSE(player->videoArea()->isRenderBySdk());
    player->playButton()->click();
    ASSERT_TRUE(waitFor([&] { return player->isPlaying() && player->videoArea()->isRenderBySdk(); }));
    auto opens = SessionE2e::media.playback_opens();
    ASSERT_GT(opens.size(), opensBefore);
    EXPECT_EQ(opens[opensBefore].channel, 0u);
    EXPECT_EQ(opens[opensBefore].begin_s, start.addSecs(-5).toSecsSinceEpoch());
    EXPECT_EQ(opens[opensBefore].end_s, QDateTime(QDate(2024, 3, 1), QTime(8, 0, 7), Qt::UTC).toSecsSinceEpoch());
    // While it plays, another hit is refused with its notice and the details stay.
    pickertest::clearNotice();
    QTest::mouseClick(page->form().m_pSearchPic->faceTiles().at(1), Qt::LeftButton, {}, QPoint(10, 40));
    EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(1260));
    EXPECT_EQ(form.m_pEditStartEx->text(), KvDateTime::display(start, KvDateTime::DisplayDateTimeFormat(0)));
    EXPECT_EQ(page->currentPicJson().value("UUId").toString(), "m0");

    // Full size from the tile's own button.
    int runs = 0;
    bool drew = false;
    bool pagePlayerStopped = false;
    QStringList found;
    kvChannelData *played = nullptr;
    std::size_t fullOpens = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        ++runs;
        pagePlayerStopped = !player->isPlaying();
        auto *window = frame->findChild<Widget_Playback_Fisheye *>();
        EXPECT_NE(window, nullptr);
        if (!window)
            return int(ResultCancelled);
        EXPECT_EQ(page->playDialogCount(), 1);
        for (const _recfile_info_t &f : window->foundFiles())
            found << f.beginText;
        played = window->video()->getChannel();
        drew = drawsPictures(window->video());
        fullOpens = SessionE2e::media.playback_opens().size();
        return int(ResultCancelled);
    });
    const std::size_t searchesBefore = std::size_t(yard.recordings.searches());
    tile->m_BtnPlayBack->click();
    ASSERT_TRUE(waitFor([&] { return runs == 1; }));
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_TRUE(pagePlayerStopped);
    EXPECT_GT(std::size_t(yard.recordings.searches()), searchesBefore);
    EXPECT_EQ(found.size(), 1) << found.join(", ").toStdString();
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->getNO(), 0u);
    EXPECT_EQ(played->getDevice(), tree.yard);
    EXPECT_TRUE(drew);
    opens = SessionE2e::media.playback_opens();
    ASSERT_GE(fullOpens, opensBefore + 2);
    EXPECT_EQ(opens[fullOpens - 1].channel, 0u);
    EXPECT_EQ(opens[fullOpens - 1].begin_s, start.toSecsSinceEpoch()); // from the hit's own start
    EXPECT_EQ(page->playDialogCount(), 0);
}

// In the Tolva edition the tile's playback button plays the hit in the
// snapshot playback pop-up: it searches the channel around the hit by its
// own before and after choices, lists the recording, plays it with pictures
// drawn, and goes with its dialog.
TEST_F(FaceSearchMediaTest, in_the_tolva_edition_a_hit_plays_full_size_in_the_snapshot_pop_up)
{
    kvtest::EditionSettings editions;
    ASSERT_TRUE(editions.isValid());
    editions.select("TOLVA");
    RecordedYard yard;
    ASSERT_NO_FATAL_FAILURE(showRecordedYardHits(yard));
    faceidtest::TwoDeviceTree &tree = yard.tree;
    std::unique_ptr<KvFaceID> &page = yard.page;
    KvFaceImageWidget *tile = yard.tile;

    int runs = 0;
    bool drew = false;
    int listed = -1;
    kvChannelData *played = nullptr;
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        ++runs;
        auto *pop = frame->findChild<KvFacePlaybackPopWidget *>();
        EXPECT_NE(pop, nullptr);
        if (!pop)
            return int(ResultCancelled);
        EXPECT_EQ(page->playDialogCount(), 1);
        listed = pop->table()->rowCount();
        played = pop->playback()->video()->getChannel();
        drew = drawsPictures(pop->playback()->video());
        return int(ResultCancelled);
    });
    const std::size_t opensBefore = SessionE2e::media.playback_opens().size();
    tile->m_BtnPlayBack->click();
    ASSERT_TRUE(waitFor([&] { return runs == 1; }));
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_EQ(listed, 1);
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->getNO(), 0u);
    EXPECT_EQ(played->getDevice(), tree.yard);
    EXPECT_TRUE(drew);
    const auto opens = SessionE2e::media.playback_opens();
    ASSERT_GT(opens.size(), opensBefore);
    EXPECT_EQ(opens.back().channel, 0u);
    EXPECT_EQ(page->playDialogCount(), 0);
}

// A hit whose channel holds no recording around it: the full-size window's
// day search on the recorder finds nothing, and the window goes unseen and
// uncounted.
TEST_F(FaceSearchMediaTest, a_hit_without_a_recording_opens_no_playback_dialog)
{
    RecordedYard yard;
    ASSERT_NO_FATAL_FAILURE(showRecordedYardHits(yard, false));
    int runs = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *) {
        ++runs;
        return int(ResultCancelled);
    });
    const int searchesBefore = yard.recordings.searches();
    yard.tile->m_BtnPlayBack->click();
    ASSERT_TRUE(waitFor([&] { return yard.recordings.searches() > searchesBefore; }));
    EXPECT_TRUE(waitFor([&] { return yard.page->playDialogCount() == 0; }));
    QApplication::processEvents();
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(yard.page->faceDialog(), nullptr);
}
