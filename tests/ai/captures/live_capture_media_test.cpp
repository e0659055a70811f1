// A captured face end to end over the media port: the recorder of the device
// tree holds a session logged in through the real wrapper and network SDK to
// the simulated device, which pushes a face alarm (a matched face, report
// type 1) on its report link; the alarm becomes the live column's entry,
// whose details window shows the capture beside the library face and its
// extra pictures (asked over the parameter channel), and whose playback finds
// the recording around the capture with the device's day search and plays it
// in the list's dialog, the player drawing the decoded pictures.
#include "AiTestAids.h"
#include "Dialog_Base.h"
#include "FaceItemInfo.h"
#include "FaceTreeMediaAids.h"
#include "KvComparePicWidget.h"
#include "KvDate.h"
#include "KvDialogRunner.h"
#include "PreViewFaceList.h"
#include "PreViewFaceListItem.h"
#include "RecorderSim.h"
#include "Widget_Playback_Fisheye.h"
#include "Widget_Playback_Video.h"
#include "Widget_Video.h"
#include "kvChannelData.h"
#include "kvRecordBars.h"
#include "kvnet_peer_util.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTest>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kCaptureChannel = 0;
constexpr std::uint32_t kSnapId = 41;
constexpr qint64 kFaceId = 42;

// The report's capture is dated 2024-01-15 00:00:00 on the device's clock.
const QDateTime kCapturedAt(QDate(2024, 1, 15), QTime(0, 0), Qt::UTC);

class LiveCaptureMedia : public pickertest::FaceTreeMediaTest {
protected:
    void SetUp() override
    {
        FaceTreeMediaTest::SetUp();
        if (HasFatalFailure())
            return;
        const QJsonArray library{QJsonObject{{"Id", kFaceId}, {"GrpId", pickertest::kStaffGroup}, {"Name", "Ann"},
                                             {"Age", 30}, {"Image1", pickertest::picture(5)}}};
        const QJsonArray extra{QJsonObject{{"Id", 5}, {"Image1", pickertest::picture(3)}},
                               QJsonObject{{"Id", 6}, {"Image1", pickertest::picture(4)}}};
        ASSERT_TRUE(aitest::writeCatalogue(catalogue,
                                           QJsonObject{{"added", library},
                                                       {"face_store", QJsonObject{{"extra", QJsonObject{{"42", extra}}}}}}));
        recorder->m_faceGroups.insert(pickertest::kStaffGroup, QJsonObject{{"Name", "Staff"}});
        recorder->m_faceAlarmHandle = recorder->m_conn->startHumanFaceAlarmReport(recorder);
        ASSERT_NE(recorder->m_faceAlarmHandle, nullptr);

        kvlivefaces::Env &e = kvlivefaces::env();
        e.findDevice = [this](quint64 id) { return id == kve2e::kDevId ? recorder : nullptr; };
        e.runMenu = [](QMenu *, const QPoint &) {};
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        kvlivefaces::resetEnv();
        FaceItemInfo::resetHooks();
        FaceTreeMediaTest::TearDown();
    }
    // Channel 0 recorded across the capture (over midnight) and later that
    // morning; channel 1 recorded at the capture's time too.
    void prepareDevice() override
    {
        recordings.add(0, aitest::scheduledRecording(kCapturedAt.addSecs(-10 * 60), 20));
        recordings.add(0, aitest::scheduledRecording(kCapturedAt.addSecs(9 * 3600), 10));
        recordings.add(1, aitest::scheduledRecording(kCapturedAt.addSecs(-10 * 60), 20));
        recordings.install(device.sim());
        media.set_playback_timing(devsim::fixture_frame_interval_us, devsim::fixture_frame_interval_us);
        media.script_playback(devsim::load_video_fixture(devsim::fixture_path("playback_25fps.h264"), false, 320, 240));
    }
    // The face alarm as the device pushes it: report type 1, whose text the
    // wrapper passes on as it stands.
    static std::vector<std::uint8_t> faceAlarm()
    {
        const QJsonObject face{{"Chn", kCaptureChannel}, {"SnapId", double(kSnapId)}, {"Id", double(kFaceId)},
                               {"GrpId", double(pickertest::kStaffGroup)}, {"Name", "Ann"}, {"Similarity", 93.5},
                               {"StartTime", double(kCapturedAt.toSecsSinceEpoch())},
                               {"EndTime", double(kCapturedAt.toSecsSinceEpoch())},
                               {"Image2", pickertest::picture(1)}, {"Image1", pickertest::picture(2)}};
        const QByteArray text = QJsonDocument(QJsonObject{{"FaceInfo", QJsonArray{face}}}).toJson(QJsonDocument::Compact);
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }
    // Pushes the face alarm on a report link the client has just opened: the
    // client drops a silent link at its receive timeout (scaled down in these
    // tests) and subscribes again, so an older link may be gone.
    bool pushFaceInto(PreViewFaceList &list)
    {
        const std::uint8_t head[8] = {1, 2, 0, 0, 0, 0, 0, 0};
        for (int attempt = 0; attempt < 3 && list.count() == 0; ++attempt) {
            const std::size_t seen = alarm.report_links().size();
            if (!pickertest::waitFor([&] { return alarm.report_links().size() > seen; }))
                return false;
            if (device.sim().send_frame(alarm.report_links().back(),
                                        devsim::AlarmDevice::report_frame('I', std::uint32_t(attempt + 1), head, faceAlarm())))
                kvtest::waitUntil([&] { return list.count() > 0; }, 3000);
        }
        return list.count() == 1;
    }
    // The list's entry `row` becomes its current one, as a right press makes it.
    static void makeCurrent(PreViewFaceList &list, int row)
    {
        QApplication::processEvents();
        const QPoint at = list.entryAt(row)->mapTo(list.viewport(), QPoint(5, 5));
        QTest::mousePress(list.viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, at);
    }

    devsim::RecorderCatalog recordings;
};

} // namespace

TEST_F(LiveCaptureMedia, a_pushed_face_opens_its_details_and_plays_the_recording_around_it)
{
    PreViewFaceList list;
    list.resize(300, 600);
    list.show();
    ASSERT_TRUE(pushFaceInto(list));
    PreViewFaceListItem *entry = list.entryAt(0);
    EXPECT_EQ(entry->m_pDevice, recorder);
    EXPECT_EQ(entry->m_nItemMode, 1); // matched
    EXPECT_EQ(entry->getObj().value("SnapId").toInt(), int(kSnapId));
    EXPECT_EQ(entry->label(QStringLiteral("m_pLabSimilarValue"))->text(), QStringLiteral("93.50%"));
    EXPECT_EQ(entry->label(QStringLiteral("m_pLabGroupValue"))->text(), QStringLiteral("Staff"));
    makeCurrent(list, 0);
    ASSERT_EQ(list.currentEntry(), entry);

    // Details: the capture's device, channel, snapshot id and time.
    QMap<QString, QString> shown;
    QList<int> extraIds;
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        auto *info = frame->findChild<FaceItemInfo *>();
        EXPECT_NE(info, nullptr);
        if (!info)
            return int(ResultCancelled);
        for (const char *name : {"m_LeftEdtSnapDev", "m_LeftEdtSnapCh", "m_LeftEdtSnapId", "m_LeftEdtSnapStartTime",
                                 "m_LeftEdtSimilarity", "m_EdtGroup"})
            if (auto *edit = qobject_cast<QLineEdit *>(info->field(QLatin1String(name))))
                shown.insert(QLatin1String(name), edit->text());
        shown.insert(QStringLiteral("mode"), QString::number(info->mode()));
        // The frame gives the window the height its rows need (no row under the picture).
        EXPECT_GE(info->height(), info->minimumSizeHint().height());
        // The library face and its extra pictures, asked on the parameter
        // channel, fill the right side.
        auto *name = qobject_cast<QLineEdit *>(info->field(QStringLiteral("m_EdtName")));
        pickertest::waitFor([&] { return info->strip()->tiles().size() == 2 && name && !name->text().isEmpty(); });
        if (name)
            shown.insert(QStringLiteral("m_EdtName"), name->text());
        for (const QJsonObject &p : info->extraFaces())
            extraIds << p.value(QStringLiteral("Id")).toInt();
        frame->show();
        QApplication::processEvents();
        aitest::savePicture(frame, QStringLiteral("capture_media_face_details"));
        return int(ResultCancelled);
    });
    list.slotShowInfo();
    EXPECT_EQ(shown.value("mode"), QString::number(FaceItemInfo::LiveFace));
    EXPECT_EQ(shown.value("m_LeftEdtSnapDev"), recorder->m_name);
    EXPECT_EQ(shown.value("m_LeftEdtSnapCh"), QStringLiteral("Gate 1"));
    EXPECT_EQ(shown.value("m_LeftEdtSnapId"), QString::number(kSnapId));
    EXPECT_EQ(shown.value("m_LeftEdtSnapStartTime"),
              KvDateTime::display(kCapturedAt, KvDateTime::DisplayDateTimeFormat(0)));
    EXPECT_EQ(shown.value("m_LeftEdtSimilarity"), QStringLiteral("93.50%"));
    EXPECT_EQ(shown.value("m_EdtGroup"), QStringLiteral("Staff"));
    EXPECT_EQ(shown.value("m_EdtName"), QStringLiteral("Ann"));
    EXPECT_EQ(extraIds, (QList<int>{5, 6}));
    EXPECT_EQ(aitest::mediaRequests(alarm, "AI_getAddedFacesById").size(), 1);
    const QList<QJsonObject> asked = aitest::mediaRequests(alarm, "AI_getExtraFaces");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().value("FaceId").toVariant().toLongLong(), kFaceId);

    // Playback: the day search of the capture's channel around its time
    // finds the one recording there, which plays in the list's own dialog:
    // the device streams it and the player draws its pictures.
    int runs = 0;
    bool drew = false;
    const std::size_t opensBefore = media.playback_opens().size();
    QStringList found;
    kvChannelData *playing = nullptr;
    const int searchesBefore = recordings.searches();
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        ++runs;
        EXPECT_EQ(list.playbackDialog(), frame);
        if (auto *w = frame->findChild<Widget_Playback_Fisheye *>()) {
            for (const _recfile_info_t &f : w->foundFiles())
                found << kvrecordbars::dateTimeText(f.detail.begin);
            playing = w->video()->getChannel();
            auto *surface = qobject_cast<Widget_Video *>(w->video()->videoView());
            drew = pickertest::waitFor([&] { return w->video()->isPlaying() && surface && surface->isRenderBySdk(); });
        }
        return int(ResultCancelled);
    });
    makeCurrent(list, 0);
    list.slotPlayback();
    ASSERT_TRUE(pickertest::waitFor([&] { return runs == 1; }));
    EXPECT_GE(recordings.searches(), searchesBefore + 1);
    ASSERT_EQ(found.size(), 1) << found.join(", ").toStdString();
    EXPECT_TRUE(found.first().contains(QStringLiteral("23:50:00"))) << found.first().toStdString(); // the recording as listed
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(playing->getNO(), quint64(kCaptureChannel));
    EXPECT_EQ(playing->getDevice(), recorder);
    EXPECT_TRUE(drew);
    const auto opens = media.playback_opens();
    ASSERT_GT(opens.size(), opensBefore);
    EXPECT_EQ(opens.back().channel, std::uint32_t(kCaptureChannel));
    EXPECT_EQ(list.playbackDialog(), nullptr);
}
