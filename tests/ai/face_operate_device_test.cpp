// The AI request objects installed behind a real device object: replies of
// the HTTP road (scripted loopback device) and of the session road (posted
// texts) reach the right instance and signal; the alarm push reaches the feed.
#include "AiAlarmLogAids.h"
#include "KvTestSupport.h"
#include "AiPeerAids.h"
#include "DeviceOpsTestAids.h"
#include "FakeSdk.h"
#include "DataBaseWrap.h"
#include "DbTestSupport.h"
#include "FaceOperateEmapLink.h"
#include "FaceOperateObj.h"
#include "KvChannelAlarmConfig.h"
#include "kvChannelAlarm.h"
#include "kvChannelData.h"
#include "FaceOperateServices.h"
#include "KvCustomEvent.h"
#include "KvDevParamWrap.h"
#include "KvAppSettings.h"
#include "KvReportSinks.h"

#include <QBuffer>
#include <algorithm>
#include <QImage>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace devops;

namespace {

// The device objects' hooks as the program has them for the AI objects.
struct FaceHooks : RecordingHooks {
    // Asks the registry on each call instead of keeping a pointer, so the hook follows whichever
    // shared instance is registered at that moment.
    QObject *sharedFaceOperate(DeviceIteminfo *) override { return Model_ServiceLocator::getFaceOperateObj(); }
    // The name argument carries JSON text such as {"report type":1}, and ParseFaceAlarmData takes
    // in the alarm data only when that text has a report type.
    void parseFaceAlarmData(const char *data, const QString &name, DeviceIteminfo *dev) override
    {
        Model_ServiceLocator::getFaceOperateObj()->ParseFaceAlarmData(data, name, dev);
    }
};

// Builds a device answer around a message id. The id is inserted last, so it replaces a MsgId
// already in extra. The receiving side routes by this id, so its prefix and ending matter to a
// test while the message type AI_x does not.
QJsonObject aiReply(const QString &msgId, const QJsonObject &extra = {})
{
    QJsonObject data = extra;
    data.insert(QStringLiteral("MsgId"), msgId);
    return {{QStringLiteral("msgType"), QStringLiteral("AI_x")}, {QStringLiteral("data"), data}};
}

// Gives the tests the two request objects a reply can end up at: the shared one from the registry
// and the device's own one. Requests on the session road are caught in sessionTexts, while those
// on the HTTP road go to the scripted server.
class FaceDeviceTest : public DeviceOpsTest {
protected:
    void SetUp() override
    {
        DeviceOpsTest::SetUp();
        kvfaceops::installServices();
        DeviceIteminfo::setHooks(&faceHooks);
        FaceOperateObj::env().notice = [this](const QString &text) { notices << text; };
        // Stands in for sending over a session: the text is kept for comparison and true reports
        // it as sent, so the test has to post the answer itself.
        FaceOperateObj::env().send = [this](DeviceIteminfo *, const QByteArray &text) {
            sessionTexts << QJsonDocument::fromJson(text).object();
            return true;
        };
        owner = std::make_unique<QObject>();
        // The first call with an owner creates the shared instance, which needs the services
        // installed above; later calls without an owner return the same one.
        shared = Model_ServiceLocator::getFaceOperateObj(owner.get());
        // The device is the parent and so frees this object; m_faceOperate is how the reply
        // handling finds it.
        own = new FaceOperateObj(device.get());
        device->m_faceOperate = own;
    }
    void TearDown() override
    {
        // Destroys the shared instance while the maker and the environment it works with are still
        // in place.
        owner.reset();
        Model_ServiceLocator::setFaceReportSink(nullptr);
        Model_ServiceLocator::setFaceOperateMaker(nullptr);
        FaceOperateObj::resetEnv();
        DeviceOpsTest::TearDown();
    }
    // The device's session object, as a login over the media protocol leaves it.
    void openSession()
    {
        // Clears answers left by an earlier test before the login is scripted to return 0, with
        // which the device gets its connection object.
        FakeSdk::instance().reset();
        FakeSdk::instance().answerWith("kv_device_login_ex", 0);
        // The value 2 selects the session road; it has to be set before login, which picks the
        // connection by it.
        device->m_realProtocol = 2;
        device->login(false, true, QString());
        ASSERT_NE(device->m_conn, nullptr);
    }
    void closeSession()
    {
        device->logout(false, false, false, true);
        // Delivers events still posted by the session while the device exists.
        QCoreApplication::processEvents();
    }
    FaceHooks faceHooks;
    std::unique_ptr<QObject> owner;
    // Freed through owner, so this pointer is dead once TearDown has reset owner; own below is
    // likewise freed by the device.
    FaceOperateObj *shared = nullptr;
    FaceOperateObj *own = nullptr;
    QStringList notices;
    QList<QJsonObject> sessionTexts;
};

} // namespace

TEST_F(FaceDeviceTest, registry_keeps_one_shared_instance)
{
    ASSERT_NE(shared, nullptr);
    // Later calls, with a null owner or with none, must neither replace the instance nor take it
    // from this owner.
    EXPECT_EQ(shared->parent(), owner.get());
    EXPECT_EQ(Model_ServiceLocator::getFaceOperateObj(), shared);
    EXPECT_EQ(Model_ServiceLocator::getFaceOperateObj(nullptr), shared);
}

TEST_F(FaceDeviceTest, groups_are_fetched_over_http_into_the_device)
{
    // The id 4294967298 is 2 to the power of 32 plus 2, so a key cut to 32 bits would turn up as
    // 2. Result 3 is not treated as a refusal, and the groups are still taken in.
    replies.insert(QStringLiteral("/API/AI/FDGroup/Get"),
                   aiReply(QStringLiteral("FDGroup_getInitGroupConfig_VMS"),
                           {{"Result", 3}, {"Group", QJsonArray{QJsonObject{{"Id", 4294967298.0}, {"Name", "staff"}}}}}));
    // This id is sent as text, "9", and must still end up under the number 9.
    replies.insert(QStringLiteral("/API/AI/PlateGroup/Get"),
                   aiReply(QStringLiteral("PlateGroup_getInitGroupConfig_VMS"),
                           {{"Group", QJsonArray{QJsonObject{{"Id", "9"}, {"Name", "vans"}}}}}));
    QSignalSpy updated(shared, &FaceOperateObj::updateAlarmGrpReq);
    shared->getGroupInfo(device.get(), QStringLiteral("FDGroup_getInitGroupConfig_VMS"), 123);
    // A second request of the same type while one is pending is not sent.
    shared->getGroupInfo(device.get(), QStringLiteral("FDGroup_getInitGroupConfig_VMS"), 123);
    shared->getLicensePlateGroup(device.get(), QStringLiteral("PlateGroup_getInitGroupConfig_VMS"), 223);
    // Two updates are expected, one for the face groups and one for the plate groups, although
    // three requests were made.
    ASSERT_TRUE(wait([&] { return updated.count() == 2; }));
    EXPECT_TRUE(device->m_faceGroupsReceived);
    EXPECT_EQ(device->m_faceGroups.keys(), QList<qint64>{4294967298LL});
    EXPECT_EQ(device->m_plateGroups.value(9).value("Name").toString(), QStringLiteral("vans"));
    // The server saw one face group request and one plate group request, which shows that the
    // repeated call was held back before it reached the network.
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("/API/AI/FDGroup/Get"), QStringLiteral("/API/AI/PlateGroup/Get")}));
    EXPECT_EQ(body(0).value("data").toObject().value("TypeFlags"), QJsonValue(1));
    EXPECT_EQ(body(1).value("version").toString(), QStringLiteral("1.0"));
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(FaceDeviceTest, search_reply_reaches_the_device_instance_and_a_refusal_fails)
{
    QSignalSpy faceId(own, &FaceOperateObj::FaceID_Req);
    QSignalSpy failed(own, &FaceOperateObj::Req_Failed);
    replies.insert(QStringLiteral("/API/AI/SnapedFaces/Search"),
                   aiReply(QStringLiteral("FaceID_searchSnapedFaces_VMS"), {{"Result", 0}, {"Count", 450}}));
    const QJsonObject search{{"msgType", "AI_searchSnapedFaces"},
                             {"data", QJsonObject{{"MsgId", "FaceID_searchSnapedFaces_VMS"}}}};
    // The number 100 is the message type the caller chooses; it comes back as the argument of
    // Req_Failed, which is how a failure is matched to its request.
    ASSERT_TRUE(FaceOperateObj::sendRequest(device.get(), search, QStringLiteral("/API/AI/SnapedFaces/Search"), 100,
                                            FaceOperateObj::kSearchTimeoutSec));
    ASSERT_TRUE(wait([&] { return faceId.count() == 1; }));
    EXPECT_EQ(faceId.at(0).at(0).toJsonObject().value("data").toObject().value("Count").toInt(), 450);
    EXPECT_EQ(own->currentDevice(), device.get());
    EXPECT_EQ(body(0), search);

    // Result 1 is a refusal even though the HTTP exchange itself succeeds.
    replies.insert(QStringLiteral("/API/AI/SnapedFaces/GetByIndex"),
                   aiReply(QStringLiteral("FaceID_getByIndex_VMS"), {{"Result", 1}}));
    ASSERT_TRUE(FaceOperateObj::sendRequest(device.get(), search, QStringLiteral("/API/AI/SnapedFaces/GetByIndex"),
                                            100, 20, true));
    ASSERT_TRUE(wait([&] { return failed.count() == 1; }));
    EXPECT_EQ(failed.at(0).at(0).toInt(), 100);
    // The refused answer must not also arrive as a normal reply, so the count stays at the one
    // from the search.
    EXPECT_EQ(faceId.count(), 1);
    EXPECT_EQ(notices, QStringList{T(1201)});
}

TEST_F(FaceDeviceTest, map_tracking_link_names_the_device_and_request_of_a_month_answer)
{
    qRegisterMetaType<DeviceIteminfo *>();
    KvEmapFaceLink *link = KvEmapFaceLink::instance();
    ASSERT_NE(link, nullptr);
    replies.insert(QStringLiteral("/API/Playback/SearchMonth/Get"),
                   QJsonObject{{"data", QJsonObject{{"is_has_rec", QJsonArray{0, 1, 0, 1}}}}});
    QSignalSpy months(link, &KvEmapFaceLink::monthReply);
    const QJsonObject ask{{"data", QJsonObject{{"search_type", "FD"}, {"start_date", "03/01/2026"}}},
                           {"version", "1.0"}};
    // Two equal questions to the same device differ only in their request numbers, 41 and 42, so
    // these numbers are what tells the answers apart.
    ASSERT_TRUE(link->searchMonth(device.get(), ask, 41));
    ASSERT_TRUE(link->searchMonth(device.get(), ask, 42));
    ASSERT_TRUE(wait([&] { return months.count() == 2; }));
    QList<quint64> requests;
    for (const QList<QVariant> &m : months) {
        EXPECT_EQ(m.at(0).value<DeviceIteminfo *>(), device.get());
        EXPECT_EQ(m.at(1).toJsonObject().value("data").toObject().value("is_has_rec").toArray().size(), 4);
        EXPECT_EQ(m.at(2).toInt(), 0);
        requests << m.at(3).value<quint64>();
    }
    // HTTP answers may arrive in either order, so the request numbers are sorted before they are
    // compared.
    std::sort(requests.begin(), requests.end());
    EXPECT_EQ(requests, (QList<quint64>{41, 42}));
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("/API/Playback/SearchMonth/Get"),
                                    QStringLiteral("/API/Playback/SearchMonth/Get")}));
    EXPECT_EQ(body(0), ask);

    // A device without AI object or HTTP client is neither asked nor awaited.
    DeviceIteminfo bare(nullptr);
    EXPECT_TRUE(link->hasFaceOperate(device.get()));
    EXPECT_FALSE(link->hasFaceOperate(&bare));
    EXPECT_FALSE(link->hasFaceOperate(nullptr));
    // The false result matters to a caller that counts outstanding answers, since no reply will
    // follow for this device.
    EXPECT_FALSE(link->send(&bare, QStringLiteral("/API/AI/CompareFaces/Add"), ask));
    EXPECT_FALSE(link->searchMonth(&bare, ask, 43));
    // Still the two month requests: the refused calls on the bare device caused no traffic.
    EXPECT_EQ(server.requests.size(), 2);
}

TEST_F(FaceDeviceTest, session_replies_go_to_own_or_shared_instance)
{
    openSession();
    // Set again after the login, because sendRequest chooses between the HTTP road and the session
    // road by this value.
    device->m_realProtocol = 2;
    QSignalSpy ownFace(own, &FaceOperateObj::FaceID_Req);
    QSignalSpy sharedFace(shared, &FaceOperateObj::FaceID_Req);
    const QJsonObject search{{"msgType", "AI_searchSnapedFaces"}, {"data", QJsonObject{{"MsgId", "FaceID_s_VMS"}}}};
    // The path belongs to the HTTP road and plays no part here: the body goes out as session text,
    // and the scripted server receives nothing.
    EXPECT_TRUE(FaceOperateObj::sendRequest(device.get(), search, QStringLiteral("/unused"), 100));
    EXPECT_EQ(sessionTexts, QList<QJsonObject>{search});
    EXPECT_TRUE(server.requests.isEmpty());

    // Posts a reply to the device as the custom event that session data arrives in, so it passes
    // through the device's event handling rather than straight into the request object.
    auto post = [&](const QJsonObject &reply) {
        const QByteArray text = QJsonDocument(reply).toJson(QJsonDocument::Compact);
        QCoreApplication::postEvent(device.get(),
                                    new QDevDataEvent(CustomEventType::FaceOperationData, text.constData(), device.get()));
    };
    // The three ids show the routing. FaceID_s_VMS goes to the device's own object,
    // FaceIDAlarm_s_VMS to the shared one, and FaceID_no_mark lacks the VMS ending and reaches
    // neither.
    post(aiReply(QStringLiteral("FaceID_s_VMS")));
    post(aiReply(QStringLiteral("FaceIDAlarm_s_VMS")));
    post(aiReply(QStringLiteral("FaceID_no_mark")));
    ASSERT_TRUE(wait([&] { return ownFace.count() == 1 && sharedFace.count() == 1; }));
    EXPECT_EQ(ownFace.at(0).at(0).toJsonObject().value("data").toObject().value("MsgId").toString(),
              QStringLiteral("FaceID_s_VMS"));
    closeSession();
}

TEST_F(FaceDeviceTest, pushed_face_alarm_reaches_the_live_feed)
{
    KvDevParamWrap wrap(device.get());
    QSignalSpy scene(own, &FaceOperateObj::AISceneShowPic);
    QSignalSpy shown(shared, &FaceOperateObj::previewFaceAlarm);
    // Bob is in group 2, which is switched off, so of the three pushed records Ann and the plate
    // are left for the feed.
    device->m_faceAlarm = {{2, false}};
    wrap.analyseAISnap(QJsonObject{{"FaceInfo", QJsonArray{QJsonObject{{"GrpId", 1}, {"Name", "Ann"}},
                                                           QJsonObject{{"GrpId", 2}, {"Name", "Bob"}}}},
                                   {"PlateInfo", QJsonArray{QJsonObject{{"GrpId", 1}, {"Plate", "AB1"}}}}});
    // The own object sends the scene signal once for the push, for the face part; the plate adds
    // none.
    EXPECT_EQ(scene.count(), 1);
    // No feed step is called here; the running timer has to bring both records out, the face
    // before the plate.
    ASSERT_TRUE(wait([&] { return shown.count() == 2; }));
    EXPECT_EQ(shown.at(0).at(0).toJsonObject().value("Name").toString(), QStringLiteral("Ann"));
    EXPECT_EQ(shown.at(0).at(0).toJsonObject().value("devId").toString(), QStringLiteral("7"));
    EXPECT_EQ(shown.at(1).at(0).toJsonObject().value("alarmType").toString(), QStringLiteral("PlateInfo"));
}

TEST_F(FaceDeviceTest, session_face_alarm_event_reaches_the_shared_queue)
{
    KvAppSettings *settings = Model_ServiceLocator::getSettings();
    ASSERT_NE(settings, nullptr);
    openSession();
    // The settings object outlives this test, so the old value is kept and put back below.
    const bool wasEnabled = settings->faceAlarmEnabled;
    settings->faceAlarmEnabled = true;
    QSignalSpy shown(shared, &FaceOperateObj::previewFaceAlarm);
    const QByteArray message = QJsonDocument(QJsonObject{{"SnapedObjInfo", QJsonArray{QJsonObject{{"Type", 3}}}}})
                                   .toJson(QJsonDocument::Compact);
    // The event takes the report type text first and the alarm message second, the reverse of the
    // order ParseFaceAlarmData takes them in.
    QCoreApplication::postEvent(device.get(), new QDevDataEvent(CustomEventType::FaceAlarmData, "{\"report type\":1}",
                                                                message.constData(), device.get()));
    // The outcome is kept instead of asserted on the spot: a failed ASSERT returns at once and
    // would skip restoring the setting and closing the session.
    const bool arrived = wait([&] { return shown.count() == 1; });
    settings->faceAlarmEnabled = wasEnabled;
    closeSession();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(shown.at(0).at(0).toJsonObject().value("alarmType").toString(), QStringLiteral("SnapedObjInfo"));
}

namespace {

// The device role of http_peers.py with its AI part, answering from a
// catalogue file the test writes.
class FaceDevicePeerTest : public FaceDeviceTest {
protected:
    void SetUp() override
    {
        FaceDeviceTest::SetUp();
        catalogue = dir.filePath(QStringLiteral("ai.json"));
        // The catalogue must exist before the peer is started on it; an empty object stands for a
        // device without records.
        writeCatalogue(QJsonObject());
        const int port = aitest::startAiDevicePeer(peer, catalogue);
        ASSERT_GT(port, 0);
        // Turns the device's HTTP traffic away from the scripted server of the base fixture and
        // towards the peer's port.
        aitest::usePeerSession(device.get(), port);
    }
    void TearDown() override
    {
        peer.kill();
        peer.waitForFinished(kvtest::deadlineMs(10000));
        FaceDeviceTest::TearDown();
    }
    // Replaces the whole catalogue. Tests call this while the peer is running and expect the next
    // request to follow the new content. The file is closed on return, so the text is on disk
    // before that request is sent.
    void writeCatalogue(const QJsonObject &content)
    {
        QFile f(catalogue);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(content).toJson(QJsonDocument::Compact));
    }
    // Returns a small PNG as base64 text, the form in which pictures travel inside the JSON.
    static QString picture(int n)
    {
        QImage image(8, 8, QImage::Format_RGB32);
        // The red part tells the pictures apart: 3 gives 24 and 29 gives 232. From 32 on the
        // values start again, so picture(32) equals picture(0).
        image.fill(QColor(n * 8 % 256, 40, 90));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return QString::fromLatin1(png.toBase64());
    }
    // Builds n sightings, one a minute from 08:00, on channels 0 and 1 in turn. Number 7, for
    // example, is u7 on channel 1 at 08:07. The number is used directly as the minute, so n must
    // not go above 60.
    static QJsonObject faces(int n)
    {
        QJsonArray list;
        for (int i = 0; i < n; ++i)
            list.append(QJsonObject{{"UUId", QStringLiteral("u%1").arg(i)},
                                    {"Chn", i % 2},
                                    {"GrpId", 1},
                                    {"StartTime", QStringLiteral("2024-03-05 08:%1:00").arg(i, 2, 10, QLatin1Char('0'))},
                                    {"FaceImage", picture(i)}});
        return {{"faces", list}};
    }
    // Sends a request under one fixed message id, whichever path it goes to, so the answers to a
    // search and to a fetch both arrive as FaceID_Req on the device's own object.
    bool send(const QString &path, const QJsonObject &data)
    {
        QJsonObject d = data;
        d.insert(QStringLiteral("MsgId"), QStringLiteral("FaceID_searchSnapedFaces_VMS"));
        return FaceOperateObj::sendRequest(device.get(), QJsonObject{{"msgType", "AI_searchSnapedFaces"}, {"data", d}},
                                           path, 100, FaceOperateObj::kSearchTimeoutSec);
    }

    // Declared before peer and so destroyed after it: the folder with the catalogue is removed
    // once the process object is gone.
    QTemporaryDir dir;
    QString catalogue;
    QProcess peer;
};

} // namespace

TEST_F(FaceDevicePeerTest, search_chain_pages_through_the_device_records)
{
    writeCatalogue(faces(30));
    QSignalSpy faceId(own, &FaceOperateObj::FaceID_Req);
    // The time span covers the 30 sightings, 08:00 to 08:29, so the channel is what narrows them:
    // channel 1 holds the odd numbers, 15 in all.
    ASSERT_TRUE(send(QStringLiteral("/API/AI/SnapedFaces/Search"),
                     {{"Chn", QJsonArray{1}}, {"StartTime", "2024-03-05 08:00:00"}, {"EndTime", "2024-03-05 08:59:59"}}));
    ASSERT_TRUE(wait([&] { return faceId.count() == 1; }));
    const QJsonObject found = faceId.at(0).at(0).toJsonObject();
    EXPECT_EQ(found.value("msgType").toString(), QStringLiteral("AI_searchSnapedFaces"));
    EXPECT_EQ(found.value("data").toObject().value("Count").toInt(), 15);
    EXPECT_EQ(found.value("data").toObject().value("MsgId").toString(), QStringLiteral("FaceID_searchSnapedFaces_VMS"));

    // This request names neither channel nor time; it refers to the result of the search before
    // it, so the two must be sent in this order.
    ASSERT_TRUE(send(QStringLiteral("/API/AI/SnapedFaces/GetByIndex"), {{"StartIndex", 10}, {"Count", 28}}));
    ASSERT_TRUE(wait([&] { return faceId.count() == 2; }));
    const QJsonArray page = faceId.at(1).at(0).toJsonObject().value("data").toObject().value("FaceInfo").toArray();
    // The search found 15 records, so from index 10 on there are five left, 10 to 14, although 28
    // were asked for. Index 10 is the eleventh odd number, 2 * 10 + 1, hence u21.
    ASSERT_EQ(page.size(), 5);
    EXPECT_EQ(page.at(0).toObject().value("UUId").toString(), QStringLiteral("u21"));
    QImage image;
    // Decoding the picture shows that the image text came through the device and the client
    // unharmed.
    EXPECT_TRUE(image.loadFromData(QByteArray::fromBase64(page.at(0).toObject().value("FaceImage").toString().toLatin1())));
    EXPECT_EQ(image.size(), QSize(8, 8));
}

TEST_F(FaceDevicePeerTest, refused_and_broken_answers_fail_with_the_message_type)
{
    // A knob is the JSON the peer applies to its answer on the search path. Only the plain number
    // 1 counts as a refusal; 1 inside an array, 1 as text and 2.5 pass as normal replies. A body
    // that is not JSON and HTTP status 500 fail as well.
    struct Case {
        const char *knob;
        bool fails;
    } const cases[] = {
        {R"({"Result": 1})", true},
        {R"({"Result": [1]})", false},
        {R"({"Result": "1"})", false},
        {R"({"Result": 2.5})", false},
        {R"({"raw": "no json here"})", true},
        {R"({"status": 500})", true},
    };
    QSignalSpy faceId(own, &FaceOperateObj::FaceID_Req);
    QSignalSpy failed(own, &FaceOperateObj::Req_Failed);
    int expectedFailures = 0;
    for (const Case &c : cases) {
        QJsonObject content = faces(3);
        content.insert("knobs", QJsonObject{{"/API/AI/SnapedFaces/Search", QJsonDocument::fromJson(c.knob).object()}});
        writeCatalogue(content);
        // The two counts are added because the wait does not know which way the answer will go:
        // one more signal of either kind ends it, and the check after it decides which one it had
        // to be.
        const int before = faceId.count() + failed.count();
        ASSERT_TRUE(send(QStringLiteral("/API/AI/SnapedFaces/Search"), {}));
        ASSERT_TRUE(wait([&] { return faceId.count() + failed.count() == before + 1; })) << c.knob;
        expectedFailures += c.fails ? 1 : 0;
        EXPECT_EQ(failed.count(), expectedFailures) << c.knob;
        if (c.fails)
            EXPECT_EQ(failed.last().at(0).toInt(), 100) << c.knob;
    }
    // One notice for each of the three failing cases, and none for the replies that passed.
    EXPECT_EQ(notices.size(), 3);
}

TEST_F(FaceDevicePeerTest, map_tracking_link_carries_the_upload_and_its_refusal_with_the_device)
{
    qRegisterMetaType<DeviceIteminfo *>();
    KvEmapFaceLink *link = KvEmapFaceLink::instance();
    ASSERT_NE(link, nullptr);
    QSignalSpy answers(link, &KvEmapFaceLink::trackingReply);
    QSignalSpy failures(link, &KvEmapFaceLink::requestFailed);
    // The face is uploaded with Id -1, as it has no number yet; the answer returns it with Id 1
    // and the same picture.
    const QJsonObject upload{
        {"msgType", "AI_addCompareFaces"},
        {"data", QJsonObject{{"MsgId", "EmapTracking_Add_ComparePic_VMS"},
                             {"Count", 1},
                             {"FaceInfo", QJsonArray{QJsonObject{{"Id", -1}, {"GrpId", 1}, {"Image1", picture(3)}}}}}}};
    ASSERT_TRUE(link->send(device.get(), QStringLiteral("/API/AI/CompareFaces/Add"), upload));
    ASSERT_TRUE(wait([&] { return answers.count() == 1; }));
    // The link adds the device to the reply, so a listener that asked several devices can tell
    // whose answer it holds.
    EXPECT_EQ(answers.at(0).at(0).value<DeviceIteminfo *>(), device.get());
    const QJsonObject data = answers.at(0).at(1).toJsonObject().value("data").toObject();
    EXPECT_EQ(data.value("MsgId").toString(), QStringLiteral("EmapTracking_Add_ComparePic_VMS"));
    const QJsonObject returned = data.value("FaceInfo").toArray().first().toObject();
    EXPECT_EQ(returned.value("Id").toInt(), 1);
    EXPECT_EQ(returned.value("Image1").toString(), picture(3));
    // A second send does not double the connections.
    writeCatalogue({{"knobs", QJsonObject{{"/API/AI/CompareFaces/Add", QJsonObject{{"Result", 1}}}}}});
    ASSERT_TRUE(link->send(device.get(), QStringLiteral("/API/AI/CompareFaces/Add"), upload));
    // Waiting for at least one failure and then handling the remaining events gives a doubled
    // signal the chance to show up; the exact count is checked after that.
    ASSERT_TRUE(wait([&] { return failures.count() >= 1; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(failures.at(0).at(0).value<DeviceIteminfo *>(), device.get());
    // Failures carry the link's own message type, where the tests that call sendRequest directly
    // get back the 100 they passed.
    EXPECT_EQ(failures.at(0).at(1).toInt(), KvEmapFaceLink::kTrackingMessage);
    EXPECT_EQ(answers.count(), 1);
}

namespace {

// The intake's alarm-log batch written into a real Alarm.db (from the
// template) in a temporary folder.
class FaceAlarmLogTest : public FaceDeviceTest {
protected:
    void SetUp() override
    {
        FaceDeviceTest::SetUp();
        dbtest::loadPlugins();
        ASSERT_TRUE(dir.isValid());
        // An empty return value means the template could not be copied, and there would be no
        // table to write to.
        ASSERT_FALSE(dbtest::copyTemplate(QStringLiteral("Alarm.db"), dir.path()).isEmpty());
        // Points the shared Alarm database at the copy, so the rows end up in the temporary
        // folder.
        DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->setDBpath(dir.path() + QStringLiteral("/Alarm.db"));
        // The number 501 appears in the channel, in the settings and in the key of the settings
        // map; the three must agree, and the logged row is expected to show it.
        channel.setID(501);
        channel.setDeviceID(device->deviceId());
        config = new KvChannelAlarmConfig(501, true);
        // Sets the capture bit for faces, without which the intake drops the record before it is
        // queued or logged.
        config->TriggerCapture.set(FaceOperateObj::kFaceAlarmType);
        kvChannelAlarm::m_alarmChs.insert(kvChannelAlarm::Key(501, true), config);
        FaceOperateObj::Env &e = FaceOperateObj::env();
        // Finds a channel by device id and channel number. Number 0 of this device is known here;
        // other pairs give null, as for a channel that does not exist.
        e.channelNode = [this](quint64 id, int no) -> kvChannelData * {
            return id == device->deviceId() && no == 0 ? &channel : nullptr;
        };
        // Counts the channel as armed at whatever time the test runs, so the result does not
        // depend on the clock.
        e.armed = [](const KvChannelAlarmConfig *, int, const QDateTime &) { return true; };
        e.logEntry = &aitest::alarmLogRow;
    }
    void TearDown() override
    {
        // The map holds the bare pointer, so the entry is taken out before the settings are
        // deleted.
        kvChannelAlarm::m_alarmChs.remove(kvChannelAlarm::Key(501, true));
        delete config;
        // Lets go of the database file before the temporary folder is removed, which on Windows
        // would fail for a file still open.
        DataBaseWrap::releaseDB(QStringLiteral("Alarm"));
        FaceDeviceTest::TearDown();
    }
    // Reads the log table back as texts of channel and log type, such as 501|35. The lambda fills
    // a local list by reference, so this relies on sendSqlexec finishing it before it returns.
    static QStringList rows()
    {
        QStringList out;
        DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->sendSqlexec([&](kvDataBase *db) {
            QSqlQuery q(*db->getDB());
            if (!q.exec(QStringLiteral("SELECT GroupChannelID, LogType FROM TAlarmLog"))) {
                // A failed query adds a marker row, so it cannot be mistaken for an empty table.
                out << QStringLiteral("<failed>");
                return;
            }
            while (q.next())
                out << QStringLiteral("%1|%2").arg(q.value(0).toString(), q.value(1).toString());
        });
        return out;
    }
    QTemporaryDir dir;
    kvChannelData channel;
    // Starts as null, so the delete in TearDown does nothing if an ASSERT ends SetUp before the
    // settings are made.
    KvChannelAlarmConfig *config = nullptr;
};

} // namespace

TEST_F(FaceAlarmLogTest, pushed_face_alarm_is_shown_and_logged_once)
{
    KvDevParamWrap wrap(device.get());
    QSignalSpy shown(shared, &FaceOperateObj::previewFaceAlarm);
    wrap.analyseAISnap(QJsonObject{{"FaceInfo", QJsonArray{QJsonObject{{"GrpId", 1}, {"Chn", 0}, {"Name", "Ann"}}}}});
    ASSERT_TRUE(wait([&] { return shown.count() == 1; }));
    // Showing the record and logging it are separate: the feed has already sent it, and its row
    // still waits for the batch.
    EXPECT_EQ(shared->waitingLogRows(), 1);
    shared->addAIAlarmLog();
    // The first call empties the waiting rows, so this second one must add nothing; a batch left
    // in place would show up as a second row below.
    shared->addAIAlarmLog();
    EXPECT_EQ(rows(), QStringList{QStringLiteral("501|35")});
}
