// The face, object and plate alarm intake: group switches, channel settings,
// the bounded live queue and its feed, the batched alarm log.
#include "FaceOpsTestAids.h"
#include "KvTestSupport.h"

using namespace faceops;

namespace {

// Builds n records on channel 0 that share one key and value and differ in Seq, so a test can tell
// which records were kept and in which order. For example, records(2, "Type", 1) gives two objects
// of type 1 with Seq 0 and 1. Image3 is there so that its removal can be checked.
QJsonArray records(int n, const QString &key = QStringLiteral("GrpId"), int value = 1)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(QJsonObject{{key, value}, {"Chn", 0}, {"Seq", i}, {"Image3", "x"}});
    return out;
}

} // namespace

TEST(FaceOperateAlarm, object_types_map_to_alarm_types)
{
    // Rows are pairs of object type and alarm type. Types 11 to 19 map in step, the alarm type
    // being the object type plus 38, while 1 to 9 follow no such order. The last four rows cover
    // the gap at 10 and values outside the range, which give 0 for no alarm type.
    const int expected[][2] = {{1, 31},  {2, 32},  {3, 25},  {4, 26},  {5, 28},  {6, 29},  {7, 33},
                               {8, 27},  {9, 30},  {11, 49}, {12, 50}, {13, 51}, {14, 52}, {15, 53},
                               {16, 54}, {17, 55}, {18, 56}, {19, 57}, {0, 0},   {10, 0},  {20, 0}, {-1, 0}};
    for (const auto &row : expected)
        EXPECT_EQ(FaceOperateObj::objectAlarmType(row[0]), row[1]) << row[0];
}

TEST_F(FaceOpsTest, switched_off_group_is_neither_queued_nor_logged)
{
    addChannels(1);
    configure(0);
    // Group 2 is switched off and group 3 is not listed. An unlisted group counts as switched on,
    // so one of the two faces is queued.
    device->m_faceAlarm = {{2, false}};
    QSignalSpy attendance(own, &FaceOperateObj::UpdataAttendancePic);
    const QJsonArray faces{QJsonObject{{"GrpId", 2}, {"Chn", 0}}, QJsonObject{{"GrpId", 3}, {"Chn", 0}}};
    shared->ParseNewFaceAlarmDatav1(1, faces, device.get());
    // The attendance signal comes from the device's own object and is sent for both faces, as the
    // group switch does not hold it back.
    EXPECT_EQ(attendance.count(), 2);
    EXPECT_EQ(shared->queuedAlarms(), 1);
    EXPECT_EQ(shared->waitingLogRows(), 1);
    // Plates look at their own switches: group 3 is now off and group 2 passes although it is off
    // for faces, which takes the queue from 1 to 2.
    device->m_lpAlarm = {{3, false}};
    shared->ParseNewFaceAlarmDatav1(7, faces, device.get());
    EXPECT_EQ(shared->queuedAlarms(), 2);
}

TEST_F(FaceOpsTest, queued_record_carries_device_fields_and_loses_image3)
{
    QSignalSpy shown(shared.get(), &FaceOperateObj::previewFaceAlarm);
    shared->ParseNewFaceAlarmDatav1(0, records(1, QStringLiteral("Type"), 10), device.get());
    // Calling the feed step directly sends one queued record at once, without waiting for the
    // timer.
    shared->onFacePicShow();
    ASSERT_EQ(shown.count(), 1);
    const QJsonObject r = shown.at(0).at(0).toJsonObject();
    EXPECT_EQ(r.value("devId"), QJsonValue(QStringLiteral("12")));
    EXPECT_EQ(r.value("alarmType").toString(), QStringLiteral("SnapedObjInfo"));
    EXPECT_EQ(r.value("DeviceName").toString(), QStringLiteral("gate"));
    EXPECT_FALSE(r.contains("Image3"));
    // The queue is empty by now, so this step must send nothing and the count stays at 1.
    shared->onFacePicShow();
    EXPECT_EQ(shown.count(), 1);
}

TEST_F(FaceOpsTest, channel_settings_decide_the_log_row)
{
    addChannels(1);
    KvChannelAlarmConfig *config = configure(0);
    // Type 10 has no alarm type: queued, never logged.
    shared->ParseNewFaceAlarmDatav1(0, records(1, QStringLiteral("Type"), 10), device.get());
    EXPECT_EQ(shared->queuedAlarms(), 1);
    EXPECT_EQ(shared->waitingLogRows(), 0);
    // Type 1 (alarm 31) is logged at the injected time.
    shared->ParseNewFaceAlarmDatav1(0, records(1, QStringLiteral("Type"), 1), device.get());
    ASSERT_EQ(shared->waitingLogRows(), 1);
    EXPECT_EQ(shared->m_vecAlarmLogSql.first().content, 31u);
    EXPECT_EQ(shared->m_vecAlarmLogSql.first().time, QStringLiteral("2026-03-05 08:30:00"));
    // Outside its schedule or without the capture bit the record is dropped.
    unarmed.insert(35);
    shared->ParseNewFaceAlarmDatav1(1, records(1), device.get());
    config->TriggerCapture = big_uint();
    shared->ParseNewFaceAlarmDatav1(0, records(1, QStringLiteral("Type"), 1), device.get());
    // Still the two records queued earlier: the face was stopped by its unarmed alarm type 35, the
    // object by the emptied capture mask, which no longer holds 31.
    EXPECT_EQ(shared->queuedAlarms(), 2);
    // A channel without settings is queued without a row.
    shared->ParseNewFaceAlarmDatav1(1, QJsonArray{QJsonObject{{"Chn", 4}}}, device.get());
    // Alarm type 35 is still unarmed here, yet the record gets through, because there are no
    // channel settings to check it against.
    EXPECT_EQ(shared->queuedAlarms(), 3);
    EXPECT_EQ(shared->waitingLogRows(), 1);
}

TEST_F(FaceOpsTest, log_is_written_in_one_batch_and_not_when_empty)
{
    addChannels(1);
    configure(0);
    // With no rows waiting, the call must not produce a batch, not even an empty one.
    shared->addAIAlarmLog();
    EXPECT_TRUE(batches.isEmpty());
    shared->ParseNewFaceAlarmDatav1(1, records(3), device.get());
    shared->addAIAlarmLog();
    ASSERT_EQ(batches.size(), 1);
    EXPECT_EQ(batches.first().size(), 3);
    EXPECT_EQ(shared->waitingLogRows(), 0);
}

TEST_F(FaceOpsTest, queue_keeps_the_200_newest_and_feeds_oldest_first)
{
    QSignalSpy shown(shared.get(), &FaceOperateObj::previewFaceAlarm);
    shared->ParseNewFaceAlarmDatav1(1, records(250), device.get());
    EXPECT_EQ(shared->queuedAlarms(), 200);
    shared->onFacePicShow();
    ASSERT_EQ(shown.count(), 1);
    // Of Seq 0 to 249 the 50 oldest, 0 to 49, were pushed out, so the feed starts at 50.
    EXPECT_EQ(shown.at(0).at(0).toJsonObject().value("Seq").toInt(), 50);
}

TEST_F(FaceOpsTest, paused_feed_keeps_queueing_and_restarts)
{
    EXPECT_TRUE(shared->feedRunning());
    shared->PauseFaceTimer();
    EXPECT_FALSE(shared->feedRunning());
    shared->ParseNewFaceAlarmDatav1(1, records(3), device.get());
    EXPECT_EQ(shared->queuedAlarms(), 3);
    // The spy is in place before the restart, so the first record sent by the timer is counted
    // too.
    QSignalSpy shown(shared.get(), &FaceOperateObj::previewFaceAlarm);
    shared->RestartFaceTimer();
    EXPECT_TRUE(shared->feedRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 3; }, kvtest::deadlineMs(20000)));
}

TEST_F(FaceOpsTest, edition_hands_faces_and_plates_to_the_linkage)
{
    shared->ParseNewFaceAlarmDatav1(1, records(1), device.get());
    EXPECT_TRUE(linked.isEmpty());
    edition = true;
    shared->ParseNewFaceAlarmDatav1(1, records(1), device.get());
    shared->ParseNewFaceAlarmDatav1(7, records(1), device.get());
    shared->ParseNewFaceAlarmDatav1(0, records(1, QStringLiteral("Type"), 1), device.get());
    // Two entries for three calls: the face and the plate are handed on with alarm types 35 and
    // 34, and the object record is not.
    EXPECT_EQ(linked, (QStringList{QStringLiteral("0 35 FaceInfo"), QStringLiteral("0 34 PlateInfo")}));
}

TEST_F(FaceOpsTest, session_alarm_message_needs_a_report_type)
{
    QSignalSpy scene(own, &FaceOperateObj::AISceneShowPic);
    const QByteArray message = QJsonDocument(QJsonObject{{"FaceInfo", records(1)},
                                                         {"SnapedObjInfo", records(2, "Type", 1)},
                                                         {"PlateInfo", records(1)}})
                                   .toJson(QJsonDocument::Compact);
    // Three inputs that must leave the queue empty: a report text without a type, a report text
    // that is not JSON, and a message that is not JSON.
    shared->ParseFaceAlarmData(message.constData(), QStringLiteral("{}"), device.get());
    shared->ParseFaceAlarmData(message.constData(), QStringLiteral("not json"), device.get());
    shared->ParseFaceAlarmData("not json", QStringLiteral(R"({"report type":1})"), device.get());
    EXPECT_EQ(shared->queuedAlarms(), 0);
    shared->ParseFaceAlarmData(message.constData(), QStringLiteral(R"({"report type":1})"), device.get());
    // One face, two objects and one plate make four. This message differs from the refused ones in
    // having both valid JSON and a report type.
    EXPECT_EQ(shared->queuedAlarms(), 4);
    // The scene signal is sent once for each kind, not for each record: first 1 for faces, then 0
    // for the two objects together. The plate sends none.
    ASSERT_EQ(scene.count(), 2);
    EXPECT_EQ(scene.at(0).at(0).toInt(), 1);
    EXPECT_EQ(scene.at(1).at(0).toInt(), 0);
}
