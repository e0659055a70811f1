// The AI envelope over the session, the failure check and the routing of
// replies by the words of their MsgId.
#include "FaceOpsTestAids.h"

using namespace faceops;

namespace {

// Every route's word in test order, with the signal it reaches.
struct RouteCase {
    const char *msgId;
    int route;
};

} // namespace

TEST(FaceOperateRoutes, words_route_in_order_and_first_match_wins)
{
    const RouteCase cases[] = {
        {"FaceID_searchSnapedFaces_VMS", 1},
        {"SelDevPicDialog_getAddedFaces_VMS", 2},
        {"Repeat_GetSnapedFaces_VMS", 3},
        {"Attendance_GetSnapedFaces_VMS", 4},
        {"FaceConfigAddFaceDialog_Add_VMS", 5},
        {"DataBase_Backup_VMS", 6},
        {"FaceConfigDeviceDialog_Apply_VMS", 7},
        {"Recognition_Query_VMS", 8},
        {"FaceConfigImage_Get_VMS", 9},
        {"FaceItemInfo_Get_VMS", 10},
        {"PersonnelManagement_GetAddedFaces_VMS", 11},
        {"Clock_GetSnapedFaces_VMS", 12},
        {"Calculat_SearchSnapedFaces_VMS", 13},
        {"getCurModel_GetAddedFaces_VMS", 14},
        {"FDGroup_getGroupConfig_VMS", 15},
        {"PlateGroup_getInitGroupConfig_VMS", 16},
        {"EmapTracking_SnapedFacesCompare_VMS", 17},
        // Two words: the earlier row decides.
        {"Attendance_FaceID_VMS", 1},
        {"EmapTracking_Repeat_VMS", 3},
        // No word: dropped.
        {"VMS", 0},
        {"selDev_VMS", 0},
        {"faceid_VMS", 0},
        {"", 0},
    };
    for (const RouteCase &c : cases)
        EXPECT_EQ(FaceOperateObj::routeOf(QString::fromLatin1(c.msgId), -1), c.route) << c.msgId;
    EXPECT_EQ(FaceOperateObj::routeOf(QStringLiteral("VMS"), 104), 6);
}

TEST(FaceOperateRoutes, failure_check_by_status_and_result)
{
    struct Case {
        const char *data;
        int status;
        bool failed;
    } const cases[] = {
        {R"({"Result":0})", 0, false},
        {R"({"Result":2})", 0, true},
        {R"({"Result":-1})", 0, true},
        {R"({"Result":2.5})", 0, false},
        {R"({"Result":[1]})", 0, false},
        {R"({"Result":"1"})", 0, false},
        {R"({"Result":true})", 0, false},
        {R"({"Result":null})", 0, false},
        {R"({})", 0, false},
        {R"({"Result":0})", 1, true},
        {R"({})", 404, true},
    };
    for (const Case &c : cases) {
        const QJsonObject data = QJsonDocument::fromJson(QByteArray(c.data)).object();
        EXPECT_EQ(FaceOperateObj::replyFailed(data, c.status), c.failed) << c.data << " status " << c.status;
    }
}

TEST_F(FaceOpsTest, session_reply_reaches_its_signal_and_a_refused_one_fails)
{
    QSignalSpy faceId(own, &FaceOperateObj::FaceID_Req);
    QSignalSpy failedSpy(own, &FaceOperateObj::Req_Failed);
    const QByteArray ok = QJsonDocument(reply(QStringLiteral("FaceID_getSnapedFaces_VMS"), {{"Result", 0}, {"Count", 3}}))
                              .toJson(QJsonDocument::Compact);
    own->ParseJsonData(ok.constData(), ok.size(), device.get());
    ASSERT_EQ(faceId.count(), 1);
    EXPECT_EQ(faceId.at(0).at(0).toJsonObject().value("data").toObject().value("Count").toInt(), 3);
    EXPECT_EQ(own->currentDevice(), device.get());

    const QByteArray refused =
        QJsonDocument(reply(QStringLiteral("FaceID_getSnapedFaces_VMS"), {{"Result", 2}})).toJson(QJsonDocument::Compact);
    own->ParseJsonData(refused.constData(), refused.size(), device.get());
    EXPECT_EQ(faceId.count(), 1);
    ASSERT_EQ(failedSpy.count(), 1);
    EXPECT_EQ(failedSpy.at(0).at(0).toInt(), -1);
    EXPECT_EQ(notices, QStringList{QStringLiteral("T1201")});

    own->ParseJsonData("abc", 3, device.get());
    ASSERT_EQ(failedSpy.count(), 2);
    EXPECT_EQ(failedSpy.at(1).at(0).toInt(), 0);
    EXPECT_EQ(notices.size(), 2);
}

TEST_F(FaceOpsTest, check_is_off_for_group_replies_database_and_type_104)
{
    QSignalSpy failedSpy(shared.get(), &FaceOperateObj::Req_Failed);
    QSignalSpy db(shared.get(), &FaceOperateObj::DBOperatRespondProcess);
    QSignalSpy groups(shared.get(), &FaceOperateObj::updateAlarmGrpReq);
    QSignalSpy repeat(shared.get(), &FaceOperateObj::RepeatVisitor_rsp);

    // Types 123/223 come with the check off: a refusal is still routed.
    shared->analyseMsgid(reply(QStringLiteral("FDGroup_getGroupConfig_VMS"), {{"Result", 5}}), device.get(), 0, false, -1);
    // The initial face group reply is never failed.
    shared->analyseMsgid(reply(QStringLiteral("FDGroup_getInitGroupConfig_VMS"), {{"Result", 5}}), device.get(), 1, true, -1);
    EXPECT_EQ(groups.count(), 2);
    // Database replies and type 104 hand their status on.
    shared->analyseMsgid(reply(QStringLiteral("DataBase_Backup_VMS"), {{"Result", 3}}), device.get(), 0, true, 100);
    shared->analyseMsgid(QJsonObject{{"htt_status", 500}}, device.get(), 1, true, 104);
    ASSERT_EQ(db.count(), 2);
    EXPECT_EQ(db.at(1).at(1).toInt(), 1);
    // Type 101 with an unreadable body fails with its type.
    shared->analyseMsgid(reply(QStringLiteral("Repeat_GetSnapedFaces_VMS")), device.get(), 1, true, 101);
    EXPECT_EQ(repeat.count(), 0);
    ASSERT_EQ(failedSpy.count(), 1);
    EXPECT_EQ(failedSpy.at(0).at(0).toInt(), 101);
}

TEST_F(FaceOpsTest, session_event_is_read_from_the_posted_text)
{
    QSignalSpy tracking(own, &FaceOperateObj::EmapTracking_Rsp);
    const QByteArray text = QJsonDocument(reply(QStringLiteral("EmapTracking_SnapedFacesCompare_VMS"), {{"Result", 0}}))
                                .toJson(QJsonDocument::Compact);
    QDevDataEvent event(CustomEventType::FaceOperationData, text.constData(), device.get());
    QCoreApplication::sendEvent(own, &event);
    EXPECT_EQ(tracking.count(), 1);
}

TEST_F(FaceOpsTest, switch_replies_only_for_type_147)
{
    QSignalSpy spy(shared.get(), &FaceOperateObj::SwitchBroadcastInfo_Req);
    shared->analyseSwitch(QJsonObject{{"a", 1}}, device.get(), 0, 146);
    shared->analyseSwitch(QJsonObject{{"a", 1}}, device.get(), 2, 147);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(2).toInt(), 2);
}

TEST_F(FaceOpsTest, sending_writes_compact_envelope_and_reports_the_session_answer)
{
    const QJsonObject envelope{{"msgType", "AI_getSnapedFaces"}, {"data", QJsonObject{{"MsgId", "FaceID_x_VMS"}}}};
    EXPECT_TRUE(own->OnOperateRsp(envelope, device.get()));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first(), envelope);
    sessionAccepts = false;
    EXPECT_FALSE(own->OnOperateRsp(envelope, device.get()));
    // Without a device nothing is sent and the current device is cleared.
    EXPECT_FALSE(own->OnOperateRsp(envelope));
    EXPECT_EQ(sent.size(), 2);
    EXPECT_EQ(own->currentDevice(), nullptr);
}

TEST_F(FaceOpsTest, real_session_without_face_session_refuses)
{
    FaceOperateObj::resetEnv();
    EXPECT_FALSE(own->OnOperateRsp(QJsonObject{{"msgType", "AI_x"}}, device.get()));
}
