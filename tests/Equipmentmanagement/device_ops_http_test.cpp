// The device's HTTP request queue and the dispatch of replies by command.
#include "DeviceOpsTestAids.h"

using namespace devops;

namespace {
const QString kPicPath = QStringLiteral("/API/AI/SnapedFaces/GetById");

QJsonObject aiBody(const QString &msgId)
{
    return QJsonObject{{QStringLiteral("msgType"), QStringLiteral("x")},
                       {QStringLiteral("data"), QJsonObject{{QStringLiteral("MsgId"), msgId}}}};
}
} // namespace

class DeviceQueueTest : public DeviceOpsTest {};

TEST_F(DeviceQueueTest, sends_one_request_at_a_time_and_moves_on_after_reply_or_timeout)
{
    silent << QStringLiteral("/API/A");
    QSignalSpy seq(device.get(), SIGNAL(sendGetPreviewTimeSeq(int, QJsonObject, int)));
    device->postAPI(QStringLiteral("/API/A"), QJsonObject(), 1001, 20);
    device->postAPI(QStringLiteral("/API/B"), QJsonObject(), 1002, 20);
    device->postAPI(QStringLiteral("/API/C"), QJsonObject(), 1003, 20);
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    settle();
    EXPECT_EQ(paths(), QStringList{QStringLiteral("/API/A")});
    EXPECT_EQ(device->m_networkSerial->size(), 3);

    // The silent head times out (status 2), then B and C follow one by one.
    advanceSeconds(22);
    ASSERT_TRUE(wait([&] { return seq.size() == 3; }));
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("/API/A"), QStringLiteral("/API/B"), QStringLiteral("/API/C")}));
    EXPECT_EQ(seq.at(0).at(0).toInt(), 1001);
    EXPECT_EQ(seq.at(0).at(2).toInt(), 2);
    EXPECT_EQ(seq.at(1).at(0).toInt(), 1002);
    EXPECT_EQ(seq.at(1).at(2).toInt(), 0);
    EXPECT_EQ(seq.at(2).at(0).toInt(), 1003);
    EXPECT_EQ(device->m_networkSerial->size(), 0);
}

// The device ended the session while requests waited behind the one in
// flight: the new login's log-out would drop them unanswered.
TEST_F(DeviceQueueTest, requests_waiting_behind_the_one_in_flight_end_as_failed_and_are_not_sent)
{
    silent << QStringLiteral("/API/A");
    QSignalSpy seq(device.get(), SIGNAL(sendGetPreviewTimeSeq(int, QJsonObject, int)));
    device->postAPI(QStringLiteral("/API/A"), QJsonObject(), 1001, 20);
    device->postAPI(QStringLiteral("/API/B"), QJsonObject(), 1002, 20);
    device->postAPI(QStringLiteral("/API/C"), QJsonObject(), 1003, 20);
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    device->m_networkSerial->failQueued(kvhttp::kErrSessionEnded);
    EXPECT_EQ(device->m_networkSerial->size(), 1);
    ASSERT_TRUE(wait([&] { return seq.size() == 2; }));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(seq.at(i).at(0).toInt(), 1002 + i);
        EXPECT_EQ(seq.at(i).at(2).toInt(), 1);
        EXPECT_EQ(seq.at(i).at(1).toJsonObject().value(QStringLiteral("client_error")).toString(),
                  QLatin1String(kvhttp::kErrSessionEnded));
    }
    settle();
    EXPECT_EQ(paths(), QStringList{QStringLiteral("/API/A")});
    EXPECT_EQ(device->m_networkSerial->size(), 1);
}

TEST_F(DeviceQueueTest, reply_of_another_command_is_dispatched_but_leaves_the_queue)
{
    silent << QStringLiteral("/API/A");
    device->postAPI(QStringLiteral("/API/A"), QJsonObject(), 1001, 20);
    device->postAPI(QStringLiteral("/API/B"), QJsonObject(), 1002, 20);
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    QSignalSpy config(device.get(), SIGNAL(sendHttpObjSigConfig(int, QJsonObject, int)));
    device->recHttpResp(3, QJsonObject{{QStringLiteral("k"), 1}}, 0);
    EXPECT_EQ(config.size(), 1);
    EXPECT_EQ(device->m_networkSerial->size(), 2);
    settle();
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(DeviceQueueTest, clear_by_msgid_keeps_other_requests_of_the_command)
{
    silent << kPicPath;
    device->postAPI(kPicPath, aiBody(QStringLiteral("Head")), 101, 20);
    device->postAPI(kPicPath, aiBody(QStringLiteral("FaceID_getSnapedFacesById_VMS")), 100, 60);
    device->postAPI(kPicPath, aiBody(QStringLiteral("Other")), 100, 60);
    device->postAPI(kPicPath, aiBody(QStringLiteral("FaceID_getSnapedFacesById_VMS")), 100, 60);
    device->clearAPIReqs(100, QStringLiteral("FaceID_getSnapedFacesById_VMS"));
    const auto &left = device->m_networkSerial->requests();
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left.at(0)->command, 101);
    EXPECT_EQ(left.at(1)->body.value(QStringLiteral("data")).toObject().value(QStringLiteral("MsgId")).toString(),
              QStringLiteral("Other"));
    device->clearAPIReqs(100, QString());
    EXPECT_EQ(device->m_networkSerial->size(), 1);
}

TEST_F(DeviceQueueTest, removed_request_in_flight_lets_the_next_one_go_and_its_late_reply_completes_nothing)
{
    silent << kPicPath << QStringLiteral("/API/Third");
    device->postAPI(kPicPath, aiBody(QStringLiteral("A")), 100, 20);
    device->postAPI(QStringLiteral("/API/Next"), QJsonObject(), 101, 20);
    device->postAPI(QStringLiteral("/API/Third"), aiBody(QStringLiteral("C")), 100, 20);
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    device->clearAPIReqs(100, QStringLiteral("A"));
    // The next request goes at once and its own reply moves the queue on.
    ASSERT_TRUE(wait([&] { return server.requests.size() == 3; }));
    EXPECT_EQ(paths(), (QStringList{kPicPath, QStringLiteral("/API/Next"), QStringLiteral("/API/Third")}));
    ASSERT_EQ(device->m_networkSerial->size(), 1);
    // The late answer of the removed request does not complete the request in flight.
    device->recHttpResp(100, QJsonObject(), 2);
    EXPECT_EQ(device->m_networkSerial->size(), 1);
    device->recHttpResp(100, QJsonObject(), 0);
    EXPECT_EQ(device->m_networkSerial->size(), 0);
}

TEST_F(DeviceQueueTest, device_without_queue_or_on_media_port_drops_requests)
{
    DeviceIteminfo bare(nullptr);
    bare.postAPI(QStringLiteral("/API/A"), QJsonObject(), 1, 20);
    bare.PostHttpApi(230);
    bare.clearAPIReqs(1, QString());
    device->m_realProtocol = 2;
    device->postAPI(QStringLiteral("/API/A"), QJsonObject(), 1, 20);
    EXPECT_EQ(device->m_networkSerial->size(), 0);
    settle();
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(DeviceQueueTest, request_the_client_cannot_send_is_answered_as_failed)
{
    // Without a network manager the client sends nothing and never answers;
    // the queue must not stall on it.
    kvhttp::setSharedManager(nullptr);
    DeviceIteminfo dev(nullptr);
    dev.m_realProtocol = 0;
    attachHttp(&dev);
    QSignalSpy info(&dev, SIGNAL(SendHttpDevInfo(int, QJsonObject, int)));
    dev.PostHttpApi(230);
    dev.PostHttpApi(231);
    ASSERT_TRUE(wait([&] { return info.size() == 2; }));
    EXPECT_EQ(info.at(0).at(0).toInt(), 230);
    EXPECT_EQ(info.at(0).at(2).toInt(), 2);
    EXPECT_EQ(info.at(1).at(0).toInt(), 231);
    EXPECT_EQ(dev.m_networkSerial->size(), 0);
}

TEST_F(DeviceQueueTest, logout_of_all_devices_queues_without_sending_and_ignores_replies)
{
    DeviceIteminfo::s_bLogoutAllDev = true;
    device->postAPI(QStringLiteral("/API/A"), QJsonObject(), 1, 20);
    QSignalSpy config(device.get(), SIGNAL(sendHttpObjSigConfig(int, QJsonObject, int)));
    device->recHttpResp(1, QJsonObject(), 0);
    EXPECT_EQ(config.size(), 0);
    EXPECT_EQ(device->m_networkSerial->size(), 1);
    settle();
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(DeviceQueueTest, device_information_requests_by_number)
{
    device->PostHttpApi(231);
    device->PostHttpApi(234);
    device->GetDevHttpObjInfo(278, QJsonObject{{QStringLiteral("user_level"), QStringLiteral("u1")}});
    device->GetDevHttpObjInfo(5, QJsonObject());
    device->GetDevHttpObjInfo(0, QJsonObject());
    ASSERT_TRUE(wait([&] { return server.requests.size() == 3; }));
    settle();
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("/API/SystemInfo/Channel/Get"), QStringLiteral("/API/SystemConfig/User/Get"),
                                    QStringLiteral("/API/SystemInfo/Base/Get")}));
    EXPECT_EQ(body(0), (QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")},
                                    {QStringLiteral("data"), QJsonObject()}}));
    EXPECT_EQ(body(1), (QJsonObject{{QStringLiteral("user_level"), QStringLiteral("u1")}}));
}

struct DispatchRow {
    int command;
    const char *signal; // nullptr: no page signal
};

class DeviceDispatchTest : public DeviceOpsTest, public ::testing::WithParamInterface<DispatchRow> {};

TEST_P(DeviceDispatchTest, routes_reply_to_its_page_signal)
{
    const DispatchRow row = GetParam();
    const QStringList all{SIGNAL(sendHttpObjSigConfig(int, QJsonObject, int)),
                          SIGNAL(sendHttpObjSigAlarmWidget(int, QJsonObject, int)),
                          SIGNAL(sendHttpObjSigSetupWidget(int, QJsonObject, int)),
                          SIGNAL(sendHttpObjSigCognition(int, QJsonObject, int)),
                          SIGNAL(sendHttpObjSigPreviewPTZ(int, QJsonObject, int)),
                          SIGNAL(sendSwitchRemoteSetting(int, QJsonObject, int)),
                          SIGNAL(SendHttpDevInfo(int, QJsonObject, int)),
                          SIGNAL(sendGetPreviewTimeSeq(int, QJsonObject, int)),
                          SIGNAL(sendAddTagName(int, QJsonObject, int)),
                          SIGNAL(SendScheduleEmail(int, QJsonObject, int)),
                          SIGNAL(sendUserResq(DeviceIteminfo *, int, QJsonObject, int)),
                          SIGNAL(getRecoverPwdRangeRes(int, QJsonObject, int)),
                          SIGNAL(recvSetRecoverPwd(int, QJsonObject, int))};
    QList<QSharedPointer<QSignalSpy>> spies;
    for (const QString &s : all)
        spies << QSharedPointer<QSignalSpy>::create(device.get(), s.toLatin1().constData());
    const QJsonObject reply{{QStringLiteral("result"), QStringLiteral("x")}};
    device->recHttpResp(row.command, reply, 0);
    for (int i = 0; i < all.size(); ++i) {
        const bool expected = row.signal && all.at(i).contains(QLatin1String(row.signal));
        EXPECT_EQ(spies.at(i)->size(), expected ? 1 : 0) << row.command << " " << qPrintable(all.at(i));
        if (expected && spies.at(i)->size() == 1) {
            const QList<QVariant> args = spies.at(i)->first();
            const int commandArg = all.at(i).contains(QLatin1String("sendUserResq")) ? 1 : 0;
            EXPECT_EQ(args.at(commandArg).toInt(), row.command);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, DeviceDispatchTest,
                         ::testing::Values(DispatchRow{1, "sendHttpObjSigConfig"}, DispatchRow{7, "sendHttpObjSigConfig"},
                                           DispatchRow{9, "sendHttpObjSigAlarmWidget"},
                                           DispatchRow{74, "sendHttpObjSigSetupWidget"},
                                           DispatchRow{190, "sendHttpObjSigCognition"},
                                           DispatchRow{254, "sendHttpObjSigPreviewPTZ"},
                                           DispatchRow{242, "sendSwitchRemoteSetting"},
                                           DispatchRow{230, "SendHttpDevInfo"}, DispatchRow{253, "SendHttpDevInfo"},
                                           DispatchRow{139, "sendAddTagName"}, DispatchRow{281, "SendScheduleEmail"},
                                           DispatchRow{270, "sendUserResq"},
                                           DispatchRow{173, "getRecoverPwdRangeRes"},
                                           DispatchRow{239, "recvSetRecoverPwd"},
                                           DispatchRow{1005, "sendGetPreviewTimeSeq"}, DispatchRow{300, nullptr},
                                           DispatchRow{-3, nullptr}, DispatchRow{144, nullptr},
                                           DispatchRow{256, nullptr}));

TEST_F(DeviceQueueTest, storage_reply_reaches_pages_and_updates_storage_texts)
{
    QSignalSpy info(device.get(), SIGNAL(SendHttpDevInfo(int, QJsonObject, int)));
    const QJsonObject disk{{QStringLiteral("free_size"), 1048576}, {QStringLiteral("total_size"), 2097152},
                           {QStringLiteral("free_time"), 7200}, {QStringLiteral("total_time"), 36000}};
    const QJsonObject reply{{QStringLiteral("data"), QJsonObject{{QStringLiteral("disk_info"), QJsonArray{disk}}}}};
    device->recHttpResp(230, reply, 0);
    EXPECT_TRUE(device->m_diskCapacityText.isEmpty());
    device->recHttpResp(253, reply, 0);
    EXPECT_EQ(info.size(), 2);
    EXPECT_EQ(device->m_diskCapacityText, QStringLiteral("1024G/2048G; "));
    EXPECT_EQ(device->m_diskTimeText, QStringLiteral("2Hour/10Hour; "));
}

TEST_F(DeviceQueueTest, face_replies_go_to_the_face_service_by_command)
{
    device->recHttpResp(99, QJsonObject(), 0);
    device->recHttpResp(103, QJsonObject(), 1);
    device->recHttpResp(223, QJsonObject(), 0);
    device->recHttpResp(147, QJsonObject(), 0);
    EXPECT_EQ(face.calls, (QStringList{QStringLiteral("analyseMsgid 0 1 -1 0"), QStringLiteral("analyseMsgid 1 1 103 1"),
                                       QStringLiteral("analyseMsgid 0 0 -1 0"), QStringLiteral("analyseSwitch 0 147")}));
}

TEST_F(DeviceQueueTest, osd_set_reply_after_page_request_is_emitted_once)
{
    QSignalSpy res(device.get(), SIGNAL(SendOSDChannelRes(QJsonObject, int)));
    QSignalSpy info(device.get(), SIGNAL(SendOSDChannelInfo(QJsonObject, int)));
    device->SetDevChInfo(QJsonObject());
    device->recHttpResp(96, QJsonObject(), 0);
    device->recHttpResp(96, QJsonObject(), 0);
    EXPECT_EQ(res.size(), 1);
    device->querydevchinfo(QJsonObject(), true);
    device->recHttpResp(95, QJsonObject(), 0);
    EXPECT_EQ(info.size(), 1);
    EXPECT_FALSE(device->m_osdPageRequest);
}

TEST_F(DeviceQueueTest, replies_with_caller_value_route_by_command)
{
    QSignalSpy month(device.get(), SIGNAL(sendGetPicRecordByMonth(int, QJsonObject, int, qlonglong)));
    QSignalSpy face(device.get(), SIGNAL(FaceMonthSearchReq(int, QJsonObject, int, qlonglong)));
    QSignalSpy preview(device.get(), SIGNAL(sendGetPreviewTime(int, QJsonObject, int, qlonglong)));
    device->recHttpRespWithParam(144, QJsonObject(), 0, 77);
    device->recHttpRespWithParam(251, QJsonObject(), 2, 5);
    device->recHttpRespWithParam(142, QJsonObject(), 0, 9);
    device->recHttpRespWithParam(143, QJsonObject(), 0, 1);
    ASSERT_EQ(month.size(), 1);
    EXPECT_EQ(month.first().at(3).toLongLong(), 77);
    ASSERT_EQ(face.size(), 1);
    EXPECT_EQ(face.first().at(2).toInt(), 2);
    EXPECT_EQ(preview.size(), 1);
    DeviceIteminfo::s_bLogoutAllDev = true;
    device->recHttpRespWithParam(144, QJsonObject(), 0, 1);
    EXPECT_EQ(month.size(), 1);
}

TEST_F(DeviceQueueTest, direct_login_recovery_range_runs_dialog_and_sends_flags_when_cancelled)
{
    Model_ServiceLocator::kv_nLoginType = 1;
    const QJsonObject range{{QStringLiteral("answer_flag"), true}};
    device->recHttpResp(173, QJsonObject{{QStringLiteral("data"), range}}, 0);
    ASSERT_EQ(dialogs.recoverRanges.size(), 1);
    EXPECT_EQ(dialogs.recoverRanges.first(), range);
    EXPECT_EQ(dialogs.recoverTitles.first(), T(1759));
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    EXPECT_EQ(paths().first(), QStringLiteral("/API/RecoverPassword/Set"));
    const QJsonObject flags{{QStringLiteral("answer_flag"), false}, {QStringLiteral("email_flag"), false},
                            {QStringLiteral("certificate_flag"), false}, {QStringLiteral("super_pwd_flag"), false}};
    EXPECT_EQ(body(0), (QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), flags}}));
    // Failed replies and empty ranges open nothing.
    device->recHttpResp(173, QJsonObject{{QStringLiteral("data"), range}}, 2);
    device->recHttpResp(173, QJsonObject{{QStringLiteral("data"), QJsonObject()}}, 0);
    EXPECT_EQ(dialogs.recoverRanges.size(), 1);
}

TEST_F(DeviceQueueTest, direct_login_recovery_range_sends_accepted_answer)
{
    Model_ServiceLocator::kv_nLoginType = 1;
    dialogs.recoverAccept = true;
    dialogs.recoverAnswer = QJsonObject{{QStringLiteral("email_flag"), true}};
    device->recHttpResp(173, QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("x"), 1}}}}, 0);
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    EXPECT_EQ(body(0).value(QStringLiteral("data")).toObject(), dialogs.recoverAnswer);
}

// The question of the recorder's time (command 167): each question gets one
// answer, the device clock in the device's date format, or an invalid time
// when the answer is a failure or its date format is unknown.
TEST_F(DeviceQueueTest, recorder_time_question_answers_the_device_clock_once)
{
    const QDateTime clock(QDate(2024, 3, 5), QTime(11, 0, 30));
    struct Case {
        const char *reply;
        bool valid;
    };
    const Case cases[] = {
        {R"({"result":"success","data":{"date":"2024-03-05","time":"11:00:30","date_format":"YYYY-MM-DD"}})", true},
        {R"({"result":"success","data":{"date":"05/03/2024","time":"11:00:30","date_format":"DD/MM/YYYY"}})", true},
        {R"({"result":"success","data":{"date":"2024/03/05","time":"11:00:30","date_format":"YYYY/MM/DD"}})", false},
        {R"({"result":"failed","reason":"busy"})", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        replies["/API/SystemConfig/DateTime/Get"] = QJsonDocument::fromJson(c.reply).object();
        server.requests.clear();
        QObject context;
        QList<QDateTime> answers;
        ASSERT_TRUE(device->askRecorderTime(&context, [&](const QDateTime &t) { answers << t; }));
        ASSERT_TRUE(wait([&] { return answers.size() == 1; }));
        EXPECT_EQ(paths(), QStringList{QStringLiteral("/API/SystemConfig/DateTime/Get")});
        EXPECT_EQ(answers[0].isValid(), c.valid);
        if (c.valid)
            EXPECT_EQ(answers[0], clock);
        // A later answer to another question of the same context is not this one's.
        QList<QDateTime> second;
        ASSERT_TRUE(device->askRecorderTime(&context, [&](const QDateTime &t) { second << t; }));
        ASSERT_TRUE(wait([&] { return second.size() == 1; }));
        EXPECT_EQ(answers.size(), 1);
    }
    // Over the media port nothing is asked.
    device->m_realProtocol = 2;
    server.requests.clear();
    QObject context;
    EXPECT_FALSE(device->askRecorderTime(&context, [](const QDateTime &) {}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests.isEmpty());
}
