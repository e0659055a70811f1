// The repeat visitors page with its recorder on the media port: a session
// logged in through the real wrapper and network SDK to the simulated
// device, whose parameter channel answers the AI texts from the same
// catalogue as the HTTP tests. Both search modes reach page 1 with their
// pictures, each request being one text on the face session. With the
// recorder in the device tree, a visitor's appearance plays: the day search
// of its channel around it finds the recording there and the player runs it.
#include "AlarmSim.h"
#include "FaceOperateObj.h"
#include "FaceOperateServices.h"
#include "KvDateTimeEdit.h"
#include "KvDeviceHooks.h"
#include "KvDialogRunner.h"
#include "KvFaceImageWidget.h"
#include "KvFacePicWidget.h"
#include "KvRepeatVisitors.h"
#include "KvRepeatVisitorsDetailInfomation.h"
#include "KvRepeatVisitorsTableModel.h"
#include "KvSearchPicWidget.h"
#include "KvSnapshotPlaybackPopups.h"
#include "Dialog_Base.h"
#include "FaceTreeMediaAids.h"
#include "RecorderSim.h"
#include "Widget_Playback_Fisheye.h"
#include "Widget_Playback_Video.h"
#include "kvRecordBars.h"
#include "Model_ServiceLocator.h"
#include "SessionE2eFixture.h"
#include "VisitorsCatalogue.h"
#include "VisitorsTestAids.h"
#include "kvBaseLineEdit.h"
#include "kvTreeEnv.h"
#include "MediaRecorderAids.h"

#include <QFile>
#include <QJsonDocument>
#include <QScrollBar>
#include <QTableView>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

KV_WRAPPER_TEST_ENVIRONMENTS();

using namespace visitorstest;

namespace {

constexpr int kWaitMs = 20000;

// Logs in to the simulated device, attaches that session to a device item and shows a page on it.
// The simulator keeps the requests it received, which the tests read by message type.
class RepeatVisitorsMedia : public kve2e::SessionE2e {
protected:
    void SetUp() override
    {
        // The base goes first, because the login below needs the simulated device it prepares.
        SessionE2e::SetUp();
        pickertest::loadLanguage();
        qRegisterMetaType<QJsonObject>();
        ASSERT_TRUE(dir.isValid());
        kvfaceops::installServices();
        KvRepeatVisitorsTableModel::installInRegistry();
        // The hooks are a member passed by raw pointer to a static setter, so TearDown sets them
        // back to null before the fixture ends.
        DeviceIteminfo::setHooks(&hooks);
        owner = std::make_unique<QObject>();
        Model_ServiceLocator::getFaceOperateObj(owner.get());
        const QString file = dir.filePath("media.json");
        ASSERT_TRUE(aitest::writeCatalogue(file, catalogue()));
        // The catalogue is in place before the login, so the simulator has it from the first AI
        // request on.
        alarm.set_ai_catalogue(file.toStdString());
        alarm.set_echo_heartbeats(true);

        ASSERT_TRUE(login()) << device.status().joined();
        media = std::make_unique<DeviceIteminfo>(nullptr);
        media->m_id = 1;
        media->m_name = QStringLiteral("Media recorder");
        // Needs the session of the login above, which is why a failed login ends SetUp first.
        ASSERT_TRUE(aitest::attachMediaRecorder(media.get(), dev, alarm));
        media->m_faceGroups.insert(1, QJsonObject{{"Id", 1}, {"Name", "Staff"}});

        KvRepeatVisitors::resetEnv();
        KvRepeatVisitors::Env &e = KvRepeatVisitors::env();
        e.message = [this](int id, bool) { messages << id; };
        e.startWait = [](QWidget *, int) {};
        e.stopWait = [] {};
        channel = std::make_unique<kvChannelData>();
        channel->setDeviceID(media->deviceId());
        channel->setNO(0);
        e.checkedChannels = [this] { return QList<kvChannelData *>{channel.get()}; };
        // Returns 0 without running the dialog. One row count is added per playback dialog, so the
        // list's length also tells how many were opened.
        kvwidgets::setDialogRunner([this](Dialog_Base *d) {
            if (qobject_cast<KvRepeatVisitorsPlaybackWidget *>(d->contentWidget()))
                playbackRows << Model_ServiceLocator::getKvRepeatVisitorsTableModel()->rowCount();
            return 0;
        });

        page = std::make_unique<KvRepeatVisitors>();
        page->resize(1100, 800);
        page->show();
        page->m_PicWidget->setFixedSize(1000, 700);
        page->onDeviceChosen(media.get());
        // The whole day of the catalogue, with 30 seconds as the interval that joins the two
        // captures of p2.
        page->m_pDateStart->setDateTime(QDateTime(kMorning.date(), QTime(0, 0)));
        page->m_pDateEnd->setDateTime(QDateTime(kMorning.date(), QTime(23, 59, 59)));
        page->m_pLineInterval->setText("30");
    }
    void TearDown() override
    {
        // The page goes while its device and session still exist, then the device item, and the
        // base ends the session last. Hooks, service locator entries and environments outlive a
        // test, so they are cleared for the next one.
        page.reset();
        kvwidgets::setDialogRunner(nullptr);
        media.reset();
        DeviceIteminfo::setHooks(nullptr);
        owner.reset();
        Model_ServiceLocator::setFaceReportSink(nullptr);
        Model_ServiceLocator::setFaceOperateMaker(nullptr);
        KvRepeatVisitors::resetEnv();
        FaceOperateObj::resetEnv();
        SessionE2e::TearDown();
    }
    static bool waitFor(const std::function<bool()> &condition) { return kvtest::waitUntil(condition, kWaitMs); }
    QList<QJsonObject> requests(const char *msgType) const { return aitest::mediaRequests(alarm, msgType); }
    int tiles() const { return page->m_pWidPic->faceTiles().size(); }
    // Keyed by library id. Strangers share the id -1, so insertMulti keeps an entry for each of
    // them where insert would leave just one.
    QMap<qint64, int> occurrencesByFace() const
    {
        QMap<qint64, int> out;
        for (const KvRepeatVisitorsObj &v : page->visitors())
            out.insertMulti(v.matchedFaceId, v.uuids.size());
        return out;
    }

    // Built on the simulator of the base's device; base members are constructed before this one,
    // so the reference is ready.
    devsim::AlarmDevice alarm{device.sim()};
    aitest::SharedFaceHooks hooks;
    QTemporaryDir dir;
    std::unique_ptr<QObject> owner;
    std::unique_ptr<DeviceIteminfo> media;
    std::unique_ptr<kvChannelData> channel;
    std::unique_ptr<KvRepeatVisitors> page;
    QList<int> messages;
    QList<int> playbackRows;
};

// 8589934593 does not fit in 32 bits. Cut to an int it would become 1, so a match on this value
// shows that the id stayed 64 bits wide all the way.
const qint64 kFace0 = (qint64(1) << 33) + 1;

// The recorder as a device of the tree (channels "Gate 1".."Gate 4"), on the
// media port, with the visitors' catalogue and recordings on channel 0 around
// the first and the last appearance of p0 (08:00 and 08:30) and one at noon.
class RepeatVisitorPlaybackMedia : public pickertest::FaceTreeMediaTest {
protected:
    void SetUp() override
    {
        FaceTreeMediaTest::SetUp();
        // An ASSERT in the base SetUp leaves that function and not this one, so the failure has to
        // be checked here.
        if (HasFatalFailure())
            return;
        // Inside this fixture the bare name is the path of the catalogue file and hides the
        // function, which therefore needs its namespace.
        ASSERT_TRUE(aitest::writeCatalogue(catalogue, visitorstest::catalogue()));
        KvRepeatVisitorsTableModel::installInRegistry();
        recorder->m_faceGroups.insert(1, QJsonObject{{"Id", 1}, {"Name", "Staff"}});
        tree->model->getChsForDev(kve2e::kDevId, channels, -1, 2);
        // The channel callback below calls first(), which must not be done on an empty list.
        ASSERT_FALSE(channels.isEmpty());

        KvRepeatVisitors::resetEnv();
        KvRepeatVisitors::Env &e = KvRepeatVisitors::env();
        e.message = [this](int id, bool) { messages << id; };
        e.startWait = [](QWidget *, int) {};
        e.stopWait = [] {};
        e.checkedChannels = [this] { return QList<kvChannelData *>{channels.first()}; };
        page = std::make_unique<KvRepeatVisitors>();
        page->resize(1100, 800);
        page->show();
        page->m_PicWidget->setFixedSize(1000, 700);
        page->onDeviceChosen(recorder);
        page->m_pDateStart->setDateTime(QDateTime(kMorning.date(), QTime(0, 0)));
        page->m_pDateEnd->setDateTime(QDateTime(kMorning.date(), QTime(23, 59, 59)));
        page->m_pLineInterval->setText("30");
    }
    void TearDown() override
    {
        page.reset();
        kvwidgets::setDialogRunner(nullptr);
        KvRepeatVisitors::resetEnv();
        FaceTreeMediaTest::TearDown();
    }
    void prepareDevice() override
    {
        // The starts come out as 07:58, 08:29 and 12:00. The noon recording is far from all
        // appearances of p0, so a search that is not limited to the time around one would return
        // it too.
        recordings.add(0, aitest::scheduledRecording(kMorning.addSecs(-2 * 60), 4));
        recordings.add(0, aitest::scheduledRecording(kMorning.addSecs(29 * 60), 4));
        recordings.add(0, aitest::scheduledRecording(kMorning.addSecs(4 * 3600), 10));
        recordings.install(device.sim());
    }
    // Waits until the widget's search of the row it plays has ended; the
    // begin times of the recordings it found.
    static QStringList playedSearch(KvRepeatVisitorsPlaybackWidget *w)
    {
        // If the wait times out, the list is read as it stands and the caller's checks on its size
        // and begin times fail.
        pickertest::waitFor([&] { return w->table()->isEnabled(); });
        QStringList found;
        for (const _recfile_info_t &f : w->playback()->foundFiles())
            found << kvrecordbars::dateTimeText(f.detail.begin);
        return found;
    }
    // Finds an appearance by its UUId, so the test does not depend on the order of the table; -1
    // if it is not there.
    static int rowOf(const KvRepeatVisitorsTableModel *model, const QString &uuid)
    {
        for (int i = 0; i < model->rows().size(); ++i)
            if (model->rows().at(i)->uuid.toString() == uuid)
                return i;
        return -1;
    }

    devsim::RecorderCatalog recordings;
    QList<kvChannelData *> channels;
    std::unique_ptr<KvRepeatVisitors> page;
    QList<int> messages;
};

} // namespace

TEST_F(RepeatVisitorsMedia, free_search_reaches_page_one_on_the_face_session)
{
    // An empty group list makes this a free search, so the strangers are found as well.
    page->getGroupId({});
    page->OnSearchClick();
    ASSERT_TRUE(waitFor([&] { return tiles() > 0 || !messages.isEmpty(); }));
    ASSERT_TRUE(messages.isEmpty()) << messages.first();
    EXPECT_EQ(tiles(), 4);
    // The same counts as over HTTP: four filter requests and one match for all.
    EXPECT_EQ(requests("AI_filterSnapedFaces").size(), 4);
    EXPECT_EQ(requests("AI_getSnapedFeaturesId").size(), 1);
    EXPECT_EQ(requests("AI_matchAddedFaces").size(), 1);
    for (KvFaceImageWidget *tile : page->m_pWidPic->faceTiles())
        EXPECT_FALSE(page->m_pWidPic->recordOf(tile).value("FaceImage").toString().isEmpty());
    const QMap<qint64, int> found = occurrencesByFace();
    // Strangers sit under -1, one appearance each: p2, whose captures were joined, and p3.
    EXPECT_EQ(found.value(kFace0), 4);
    EXPECT_EQ(found.value(501), 3);
    EXPECT_EQ(found.values(-1), (QList<int>{1, 1}));
    // Every request carried the search number; each was answered once.
    for (const char *type : {"AI_searchSnapedFaces", "AI_filterSnapedFaces"})
        for (const QJsonObject &d : requests(type))
            EXPECT_TRUE(d.value("MsgId").toString().endsWith(QStringLiteral("#%1").arg(page->searchNumber()))) << type;
}

TEST_F(RepeatVisitorsMedia, group_search_reaches_page_one_and_a_visitor_plays)
{
    page->OnSearchClick();
    ASSERT_TRUE(waitFor([&] { return tiles() > 0 || !messages.isEmpty(); }));
    ASSERT_TRUE(messages.isEmpty()) << messages.first();
    // On this port the group is first turned into its face ids with one request. The search then
    // carries the two faces themselves, hence count 2, where the HTTP search sends the group
    // number.
    ASSERT_EQ(requests("AI_getAddedFacesId").size(), 1);
    const QList<QJsonObject> search = requests("AI_searchSnapedFaces");
    ASSERT_EQ(search.size(), 1);
    EXPECT_EQ(search.first().value("count"), 2);
    EXPECT_EQ(search.first().value("FaceInfo").toArray().size(), 2);
    EXPECT_EQ(search.first().value("Similarity"), 50);
    EXPECT_EQ(occurrencesByFace(), (QMap<qint64, int>{{kFace0, 4}, {501, 3}}));
    EXPECT_EQ(tiles(), 2);
    // The key captures went as one request with every key.
    EXPECT_EQ(requests("AI_getSnapedFacesById").first().value("UUIds").toArray().size(), 2);

    // The UUId on the tile is the key of the visitor in the page's list.
    const QVariant first = page->m_pWidPic->recordOf(page->m_pWidPic->faceTiles().first()).value("UUId").toVariant();
    page->onVisitorClicked(first);
    ASSERT_TRUE(waitFor([&] { return !playbackRows.isEmpty(); }));
    EXPECT_EQ(playbackRows, (QList<int>{4}));

    // A snap of the details view opens the visitor's dialog on that snap,
    // its scene picture asked over the face session.
    QString shownName;
    bool body = false;
    // Takes the place of the fixture's runner, so playbackRows keeps its single entry, 4, which
    // the wait for the details tiles uses.
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        if (auto *visitor = qobject_cast<KvRepeatVisitorsDetailInfomation *>(d->contentWidget())) {
            shownName = visitor->m_pLineName->text();
            body = !visitor->m_PicSnapedBody->m_picData.isEmpty();
        }
        return 0;
    });
    page->onVisitorDoubleClicked(first);
    ASSERT_TRUE(waitFor([&] { return page->m_pDetail->faceTiles().size() == playbackRows.first(); }));
    // The last tile rather than the first, so the dialog has to follow the chosen snap.
    KvFaceImageWidget *snapTile = page->m_pDetail->faceTiles().last();
    const QVariant snapId = page->m_pDetail->recordOf(snapTile).value("UUId").toVariant();
    QTest::mouseDClick(snapTile, Qt::LeftButton);
    // The name and the picture flag are set in the same runner call, so body is final once the
    // name is there.
    ASSERT_TRUE(waitFor([&] { return !shownName.isEmpty(); }));
    EXPECT_EQ(shownName, page->visitors().value(first).matchedFaceInfo.value("Name").toString());
    EXPECT_TRUE(body);
    const QJsonObject asked = requests("AI_getSnapedFacesById").last();
    EXPECT_EQ(asked.value("UUIds"), (QJsonArray{QJsonValue::fromVariant(snapId)}));
    EXPECT_EQ(asked.value("WithBackgroud"), 1);
    // The page is destroyed here, while the session is still up, because its end is what sends the
    // stop request. The later reset in TearDown then finds a null pointer and does nothing.
    page.reset();
    ASSERT_TRUE(waitFor([&] { return requests("AI_stopSearchSnapedFaces").size() == 1; }));
}

TEST_F(RepeatVisitorPlaybackMedia, an_appearance_plays_the_recording_around_it)
{
    page->getGroupId({});
    page->OnSearchClick();
    ASSERT_TRUE(pickertest::waitFor([&] { return page->m_pWidPic->faceTiles().size() > 0 || !messages.isEmpty(); }));
    ASSERT_TRUE(messages.isEmpty()) << messages.first();
    QVariant key;
    // Looks p0 up by its library id, as the order of the visitors is not relied on.
    for (const KvRepeatVisitorsObj &v : page->visitors())
        if (v.matchedFaceId == kFace0)
            key = v.uuid;
    ASSERT_TRUE(key.isValid());

    int runs = 0;
    QStringList first;
    QStringList last;
    QList<kvChannelData *> playing;
    QList<void *> handles;
    int rows = 0;
    // Baseline for the search count, so that just the searches from here on are measured.
    const int searchesBefore = recordings.searches();
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        ++runs;
        auto *w = qobject_cast<KvRepeatVisitorsPlaybackWidget *>(frame->contentWidget());
        // EXPECT with a return, because ASSERT cannot be used in a lambda that returns a value.
        EXPECT_NE(w, nullptr);
        if (!w)
            return 0;
        auto *model = Model_ServiceLocator::getKvRepeatVisitorsTableModel();
        rows = model->rowCount();
        // The clicked appearance plays first.
        first = playedSearch(w);
        // Channel and play handle are collected after each search and checked once the runner has
        // ended, the first pair for the clicked appearance and the second for c3.
        playing << w->playback()->video()->getChannel();
        handles << w->playback()->getPlayID();
        // Another appearance of the same visitor, chosen in the table.
        const int row = rowOf(model, QStringLiteral("c3"));
        EXPECT_GE(row, 0);
        // c3 starts 3 * 600 s after 08:00, at 08:30, so the recording that begins at 08:29 should
        // be found for it.
        w->PlayVideo(row);
        last = playedSearch(w);
        playing << w->playback()->video()->getChannel();
        handles << w->playback()->getPlayID();
        // The frame has to be shown and its events handled before the checks: widths are settled
        // by the layout, and a scroll bar in a hidden dialog is never visible, so that check would
        // pass without proving anything.
        frame->show();
        QApplication::processEvents();
        // The table and the player fit the dialog: no cell or control cut off.
        EXPECT_GE(w->width(), w->minimumSizeHint().width());
        EXPECT_FALSE(w->table()->horizontalScrollBar()->isVisible());
        aitest::savePicture(frame, QStringLiteral("repeat_visitor_playback_media"));
        return 0;
    });
    page->onVisitorClicked(key);
    // The runner waits for both searches itself, so by the time this wait is over the values it
    // collected are complete.
    ASSERT_TRUE(pickertest::waitFor([&] { return runs == 1; }));
    EXPECT_EQ(rows, 4);
    // At least one search for each of the two appearances played.
    EXPECT_GE(recordings.searches(), searchesBefore + 2);
    // Exactly one file: the search around 08:00 must bring neither the 08:29 nor the noon
    // recording.
    ASSERT_EQ(first.size(), 1) << first.join(", ").toStdString();
    EXPECT_TRUE(first.first().contains(QStringLiteral("07:58:00"))) << first.first().toStdString();
    ASSERT_EQ(last.size(), 1) << last.join(", ").toStdString();
    EXPECT_TRUE(last.first().contains(QStringLiteral("08:29:00"))) << last.first().toStdString();
    ASSERT_EQ(playing.size(), 2);
    for (kvChannelData *c : playing) {
        ASSERT_NE(c, nullptr);
        // Channel 0 holds the recordings, and it has to be the channel of the tree's own recorder.
        EXPECT_EQ(c->getNO(), quint64(0));
        EXPECT_EQ(c->getDevice(), recorder);
    }
    // A null handle would mean that the file was found but no player was started for it.
    for (void *h : handles)
        EXPECT_NE(h, nullptr);
}
