// An attendance record played end to end: the recorder of the tree answers
// the person and snap requests over HTTP (the device role of http_peers.py)
// and holds a media-port session, logged in through the real wrapper and
// network SDK to the simulated device, whose recordings the playback
// searches. The record page lists the check-ins; a row's play button asks
// the device's day search around the check-in and runs the recording found
// in the page's playback dialog, on the check-in's channel.
#include "AttendanceRulesAids.h"
#include "KvTestSupport.h"
#include "DbTestSupport.h"
#include "DeviceIteminfo.h"
#include "KvAttendanceDataModel.h"
#include "KvAttendanceRecordOrCalculation.h"
#include "KvDateTimeEdit.h"
#include "KvDbSchema.h"
#include "KvSharedModelServices.h"
#include "MediaRecorderAids.h"
#include "PlateSearchAids.h"
#include "PlaybackDialogAids.h"
#include "RecorderSim.h"
#include "SessionE2eFixture.h"
#include "kvAttendanceConfigTable.h"
#include "kvAttendanceDataAnalysis.h"
#include "kvAttendanceRequests.h"

#include <QTableView>
#include <QTest>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

const QDateTime kMonday(QDate(2024, 3, 4), QTime(8, 40), Qt::UTC);

QJsonObject person(int id, const QString &name)
{
    return QJsonObject{{"Id", id}, {"GrpId", 1}, {"Name", name}, {"Age", 30}, {"Sex", 0}};
}

QJsonObject checkIn(int faceId, const QDateTime &at, int channel, int n)
{
    return QJsonObject{{"UUId", QStringLiteral("c%1").arg(n)}, {"MatchedFaceId", faceId}, {"GrpId", 1},
                       {"Chn", channel}, {"StartTime", double(at.toSecsSinceEpoch())},
                       {"EndTime", double(at.toSecsSinceEpoch() + 3)}};
}

class AttendanceRecordMedia : public kve2e::SessionE2e {
protected:
    void SetUp() override
    {
        SessionE2e::SetUp();
        rulestest::useEnglish();
        qRegisterMetaType<QJsonObject>();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(dbs.ok());
        ASSERT_TRUE(KvDbSchema::repairBaseDB());
        // Channel 0 recorded around Ana's check-in; channel 1 never.
        recordings.add(0, aitest::scheduledRecording(kMonday.addSecs(-10 * 60), 20));
        recordings.install(device.sim());
        ASSERT_TRUE(login()) << device.status().joined();

        kvsharedmodels::installRegistryModels();
        tree = std::make_unique<platesearch::PlateTree>();
        tree->services->createUserServices();
        store = std::make_unique<kvAttendanceConfigTable>();
        storeLease.lend(Model_ServiceLocator::attendanceConfig, store.get());
        ASSERT_TRUE(store->insertBasicRulesData(rulestest::dayShift(QTime(7, 0), QTime(20, 0))));
        Model_ServiceLocator::s_IsGetPersonnelManagement = false;

        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
        peer = std::make_unique<platesearch::Peer>(dir.path(), QStringLiteral("door"));
        ASSERT_GT(peer->port, 0);
        const QJsonArray faces{person(11, "Ana"), person(12, "Ben")};
        const QJsonObject group{{"Id", 1}, {"Name", "Staff"}};
        platesearch::writeJson(peer->catalogue,
                               {{"face_store", QJsonObject{{"groups", QJsonArray{group}}, {"faces", faces}}},
                                {"added", faces},
                                {"faces", QJsonArray{checkIn(11, kMonday, 0, 1), checkIn(12, kMonday, 1, 2)}}});
        door = tree->a;
        aitest::openHttpSession(door, peer->port);
        door->m_supportFaceOp = true;
        door->m_faceGroups.insert(1, group);
        door->m_faceOperate = new FaceOperateObj(door);
        // The device object takes the media session (and ends it).
        door->m_conn = dev;
        dev = nullptr;
        kvattendancerequests::setDeviceSource([this] { return QList<DeviceIteminfo *>{door}; });
        window = std::make_unique<kvAttendanceDataAnalysis>();
        window->resize(1650, 560);
        window->show();
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        window.reset();
        kvattendancerequests::setDeviceSource(nullptr);
        storeLease.giveBack();
        store.reset();
        peer.reset();
        tree.reset();
        kvhttp::setSharedManager(nullptr);
        manager.reset();
        SessionE2e::TearDown();
    }

    using Played = aitest::PlaybackSeen;
    // Lists the check-ins of the day, then presses the play button of the
    // row on `channel`: what the playback dialog showed.
    // `also` sees the playback dialog first.
    Played play(int channel, std::function<void(Dialog_Base *)> also = {})
    {
        Played out;
        KvAttendanceRecordOrCalculation *records = window->recordPage();
        records->StartDateTimeEdit->setDate(kMonday.date());
        records->EndDateTimeEdit->setDate(kMonday.date());
        window->setCurDevice(door);
        KvAttendanceDataModel *model = records->recordModel();
        if (!QTest::qWaitFor([&] { return model->rowCount() == 2; }, kvtest::deadlineMs(20000))) {
            ADD_FAILURE() << "no check-ins listed";
            return out;
        }
        int row = -1;
        for (int r = 0; r < model->records.size(); ++r)
            if (model->records.at(r)->channel == channel)
                row = r;
        if (row < 0) {
            ADD_FAILURE() << "no check-in on channel " << channel;
            return out;
        }
        const int searchesBefore = recordings.searches();
        aitest::watchPlaybackDialogs(out, also);
        QTableView *table = records->AttendanceTable;
        const QRect cell = table->visualRect(model->index(row, model->columnCount() - 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        // The window of a playback that found nothing goes away unseen.
        QTest::qWaitFor(
            [&] {
                return out.runs == 1 || (recordings.searches() > searchesBefore &&
                                         records->findChildren<Widget_Playback_Fisheye *>().isEmpty());
            }, kvtest::deadlineMs(20000));
        out.searches = recordings.searches() - searchesBefore;
        return out;
    }

    QTemporaryDir dir;
    dbtest::Databases dbs;
    devsim::RecorderCatalog recordings;
    std::unique_ptr<platesearch::PlateTree> tree;
    std::unique_ptr<kvAttendanceConfigTable> store;
    kvtest::SlotLease<kvAttendanceConfigTable> storeLease;
    std::unique_ptr<QNetworkAccessManager> manager;
    std::unique_ptr<platesearch::Peer> peer;
    std::unique_ptr<kvAttendanceDataAnalysis> window;
    DeviceIteminfo *door = nullptr;
};

} // namespace

TEST_F(AttendanceRecordMedia, a_check_in_plays_the_recording_around_it_on_its_channel)
{
    const Played p = play(0);
    ASSERT_EQ(p.runs, 1);
    EXPECT_EQ(p.title, LoadStringFromID(422));
    EXPECT_GE(p.searches, 1);
    // The device's times are wall-clock times: the recording is listed as
    // the device has it.
    const QString begins = kMonday.addSecs(-10 * 60).toString(QStringLiteral("hh:mm:ss"));
    ASSERT_EQ(p.found.size(), 1) << p.found.join(", ").toStdString();
    EXPECT_TRUE(p.found.first().contains(begins)) << p.found.first().toStdString() << " " << begins.toStdString();
    ASSERT_NE(p.channel, nullptr);
    EXPECT_EQ(p.channel->getNO(), 0u);
    EXPECT_EQ(p.channel->getDevice(), door);
    // The dialog closed with its player.
    EXPECT_TRUE(window->recordPage()->findChildren<Widget_Playback_Fisheye *>().isEmpty());
}

TEST_F(AttendanceRecordMedia, a_check_in_without_a_recording_opens_no_playback)
{
    rulestest::clearNotice();
    const Played p = play(1);
    EXPECT_GE(p.searches, 1);
    EXPECT_EQ(p.runs, 0);
    EXPECT_EQ(rulestest::lastNotice(), LoadStringFromID(151)); // nothing found
    EXPECT_TRUE(window->recordPage()->findChildren<Widget_Playback_Fisheye *>().isEmpty());
}

TEST_F(AttendanceRecordMedia, the_playback_dialog_shows_the_pictures_of_the_recording_around_the_check_in)
{
    // The device streams its 25 fps test pattern from where the player opens.
    const auto pattern = devsim::load_video_fixture(devsim::fixture_path("playback_25fps.h264"), false, 320, 240);
    ASSERT_FALSE(pattern.empty());
    media.script_playback(pattern);
    media.set_playback_timing(40000, 10000);

    std::vector<kv::RecordedPicture> shown;
    void *played = nullptr;
    const Played p = play(0, [&](Dialog_Base *frame) {
        auto *w = frame->findChild<Widget_Playback_Fisheye *>();
        ASSERT_NE(w, nullptr);
        frame->show();
        void *window = reinterpret_cast<void *>(w->video()->videoView()->winId());
        played = w->getPlayID();
        // Several pictures, so that the stream goes on past its first one.
        QTest::qWaitFor([&] { return picturesIn(window) >= 5; }, kvtest::deadlineMs(20000));
        shown = aitest::picturesOf(renderers, window);
        rulestest::savePicture(frame, "attendance_record_playback_dialog");
    });
    ASSERT_EQ(p.runs, 1);
    EXPECT_NE(played, nullptr);
    ASSERT_GE(shown.size(), 5u);

    aitest::expectTestPattern(shown.back(), QStringLiteral("attendance_record_playback_picture"));

    // The player opened the check-in's channel, from ten minutes before the
    // check-in to ten minutes after its tag.
    const auto opens = media.playback_opens();
    ASSERT_FALSE(opens.empty());
    EXPECT_EQ(opens.back().channel, 0u);
    const qint64 at = kMonday.toSecsSinceEpoch();
    EXPECT_LE(opens.back().begin_s, at);
    EXPECT_GE(opens.back().end_s, at + 3);
}
