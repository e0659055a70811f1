// The AI requests and face alarms of a device object end to end: the session
// handle logged in through the real wrapper and network SDK to the simulated
// device (its alarm side answers AI texts on the parameter channel from a
// catalogue file and pushes face report frames), or to the HTTP device of
// tests/devsim/alarm_http_peer.py whose alarm long poll carries the reports.
// Alarm.db comes from the template, in a temporary folder.
#include "AiAlarmLogAids.h"
#include "KvTestSupport.h"
#include "AiPeerAids.h"
#include "AlarmSim.h"
#include "DataBaseWrap.h"
#include "DbTestSupport.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "FaceOperateServices.h"
#include "KvAppSettings.h"
#include "KvChannelAlarmConfig.h"
#include "KvDeviceHooks.h"
#include "MediaRecorderAids.h"
#include "Model_ServiceLocator.h"
#include "SessionE2eFixture.h"
#include "kvChannelAlarm.h"
#include "kvChannelData.h"
#include "kvnet_peer_util.h"
#include "task_pool.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <thread>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using kve2e::kDevId;
using kve2e::kWaitMs;

constexpr quint64 kNodeId = 501;
constexpr int kChannel = 0;

// The device objects' hooks as the program has them for the AI objects.
struct FaceHooks : KvDeviceHooks {
    QObject *sharedFaceOperate(DeviceIteminfo *) override { return Model_ServiceLocator::getFaceOperateObj(); }
    void parseFaceAlarmData(const char *data, const QString &name, DeviceIteminfo *dev) override
    {
        Model_ServiceLocator::getFaceOperateObj()->ParseFaceAlarmData(data, name, dev);
    }
};

QJsonObject request(const char *msgType, const QString &msgId, const QJsonObject &params = {})
{
    QJsonObject data = params;
    data.insert(QStringLiteral("MsgId"), msgId);
    return {{QStringLiteral("msgType"), QLatin1String(msgType)}, {QStringLiteral("data"), data}};
}

class FaceSessionE2e : public kve2e::SessionE2e {
protected:
    void SetUp() override
    {
        SessionE2e::SetUp();
        ASSERT_TRUE(dir.isValid());
        catalogue = dir.filePath(QStringLiteral("ai.json"));
        writeCatalogue(QJsonObject());
        alarm.set_ai_catalogue(catalogue.toStdString());
        alarm.set_echo_heartbeats(true);
        kvfaceops::installServices();
        DeviceIteminfo::setHooks(&hooks);
        owner = std::make_unique<QObject>();
        shared = Model_ServiceLocator::getFaceOperateObj(owner.get());
        FaceOperateObj::env().notice = [this](const QString &text) { notices << text; };
        settings = Model_ServiceLocator::getSettings();
        ASSERT_NE(settings, nullptr);
        faceAlarmWasEnabled = settings->faceAlarmEnabled;
        settings->faceAlarmEnabled = true;
    }
    void TearDown() override
    {
        // The device object ends its sessions and its handle.
        recorder.reset();
        if (settings)
            settings->faceAlarmEnabled = faceAlarmWasEnabled;
        if (config) {
            kvChannelAlarm::m_alarmChs.remove(kvChannelAlarm::Key(kNodeId, true));
            delete config;
            DataBaseWrap::releaseDB(QStringLiteral("Alarm"));
        }
        DeviceIteminfo::setHooks(nullptr);
        owner.reset();
        Model_ServiceLocator::setFaceReportSink(nullptr);
        Model_ServiceLocator::setFaceOperateMaker(nullptr);
        FaceOperateObj::resetEnv();
        SessionE2e::TearDown();
    }
    void writeCatalogue(const QJsonObject &content)
    {
        QFile f(catalogue);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(content).toJson(QJsonDocument::Compact));
    }
    // The logged-in handle becomes the connection of a device object with
    // its own AI request object.
    void attach(int protocol)
    {
        recorder = std::make_unique<DeviceIteminfo>(nullptr);
        recorder->m_id = qint64(kDevId);
        recorder->m_name = QStringLiteral("sim recorder");
        recorder->m_realProtocol = protocol;
        recorder->m_conn = dev;
        dev = nullptr;
        own = new FaceOperateObj(recorder.get());
        recorder->m_faceOperate = own;
    }
    // A media-port login whose device object holds the parameter channel.
    void openParamSession()
    {
        ASSERT_TRUE(login()) << device.status().joined();
        attach(2);
        aitest::FaceParamReady subscribed(recorder.get());
        recorder->m_faceParamHandle = recorder->m_conn->startHumanFaceParam(recorder.get(), recorder.get());
        ASSERT_NE(recorder->m_faceParamHandle, nullptr);
        // The media-port fixtures' wait: it only bounds a hang.
        ASSERT_TRUE(kvtest::waitUntil([&] { return !alarm.param_links().empty() && subscribed.ready(); },
                                      aitest::kMediaWaitMs));
    }
    // Channel 0 of the device is node 501, whose alarm settings capture face
    // alarms; Alarm.db from the template.
    void prepareAlarmLog()
    {
        dbtest::loadPlugins();
        ASSERT_FALSE(dbtest::copyTemplate(QStringLiteral("Alarm.db"), dir.path()).isEmpty());
        DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->setDBpath(dir.path() + QStringLiteral("/Alarm.db"));
        node.setID(kNodeId);
        node.setDeviceID(kDevId);
        config = new KvChannelAlarmConfig(kNodeId, true);
        config->TriggerCapture.set(FaceOperateObj::kFaceAlarmType);
        kvChannelAlarm::m_alarmChs.insert(kvChannelAlarm::Key(kNodeId, true), config);
        FaceOperateObj::Env &e = FaceOperateObj::env();
        e.channelNode = [this](quint64 id, int no) -> kvChannelData * {
            return id == kDevId && no == kChannel ? &node : nullptr;
        };
        e.armed = [](const KvChannelAlarmConfig *, int, const QDateTime &) { return true; };
        e.logEntry = &aitest::alarmLogRow;
    }
    static QStringList logRows()
    {
        QStringList out;
        DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->sendSqlexec([&](kvDataBase *db) {
            QSqlQuery q(*db->getDB());
            q.exec(QStringLiteral("SELECT GroupDeviceID, GroupChannelID, LogType FROM TAlarmLog"));
            while (q.next())
                out << QStringLiteral("%1|%2|%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        });
        return out;
    }
    bool waitFor(const std::function<bool()> &condition) { return kvtest::waitUntil(condition, kWaitMs); }

    devsim::AlarmDevice alarm{device.sim()};
    FaceHooks hooks;
    QTemporaryDir dir;
    QString catalogue;
    std::unique_ptr<QObject> owner;
    FaceOperateObj *shared = nullptr;
    FaceOperateObj *own = nullptr;
    std::unique_ptr<DeviceIteminfo> recorder;
    KvAppSettings *settings = nullptr;
    bool faceAlarmWasEnabled = true;
    kvChannelData node;
    KvChannelAlarmConfig *config = nullptr;
    QStringList notices;
};

// Runs each network task on a thread of its own and returns only once the
// channel's "success" has reached the device object (or a deadline passed):
// the start call is still running when the channel reports.
aitest::FaceParamReady *g_heldUntil = nullptr;
int startAndHoldUntilReported(kvnet::task_function fn, void *arg)
{
    std::thread(fn, arg).detach();
    if (g_heldUntil)
        kvtest::waitUntil([] { return g_heldUntil->ready(); }, kWaitMs);
    return 0;
}

} // namespace

// The channel reports its subscription from its own receive task, which often
// runs before the start call has returned: that report still reaches the
// device object, which shows the link as up.
TEST_F(FaceSessionE2e, a_channel_that_reports_before_its_start_call_returns_is_heard)
{
    ASSERT_TRUE(login()) << device.status().joined();
    attach(2);
    aitest::FaceParamReady subscribed(recorder.get());
    QSignalSpy linkStatus(recorder.get(), &DeviceIteminfo::faceLinkStatus);
    g_heldUntil = &subscribed;
    kvnet::set_task_add_hook(&startAndHoldUntilReported);
    recorder->m_faceParamHandle = recorder->m_conn->startHumanFaceParam(recorder.get(), recorder.get());
    kvnet::set_task_add_hook(nullptr);
    g_heldUntil = nullptr;
    ASSERT_NE(recorder->m_faceParamHandle, nullptr);
    ASSERT_EQ(alarm.param_links().size(), 1u);
    EXPECT_TRUE(waitFor([&] { return subscribed.ready() && !linkStatus.isEmpty(); }));
    ASSERT_FALSE(linkStatus.isEmpty());
    EXPECT_EQ(linkStatus.first().first().toJsonObject().value(QStringLiteral("status")).toString(),
              QStringLiteral("success"));
}

TEST_F(FaceSessionE2e, search_chain_over_the_session_reaches_face_search_and_a_refusal_fails)
{
    QJsonArray faces;
    for (int i = 0; i < 6; ++i)
        faces.append(QJsonObject{{"UUId", QStringLiteral("u%1").arg(i)},
                                 {"Chn", i % 2},
                                 {"StartTime", QStringLiteral("2024-03-05 08:%1:00").arg(i, 2, 10, QLatin1Char('0'))}});
    writeCatalogue({{"faces", faces}});
    ASSERT_NO_FATAL_FAILURE(openParamSession());

    QSignalSpy found(own, &FaceOperateObj::FaceID_Req);
    QSignalSpy failed(own, &FaceOperateObj::Req_Failed);
    const QJsonObject search = request("AI_searchSnapedFaces", QStringLiteral("FaceID_searchSnapedFaces_VMS"),
                                       {{"Chn", QJsonArray{1}}});
    ASSERT_TRUE(FaceOperateObj::sendRequest(recorder.get(), search, QStringLiteral("/API/AI/SnapedFaces/Search"), 100,
                                            FaceOperateObj::kSearchTimeoutSec));
    ASSERT_TRUE(waitFor([&] { return found.count() == 1; }));
    EXPECT_EQ(found.at(0).at(0).toJsonObject().value("data").toObject().value("Count").toInt(), 3);
    EXPECT_EQ(own->currentDevice(), recorder.get());

    const QJsonObject page = request("AI_getSnapedFaces", QStringLiteral("FaceID_getSnapedFaces_VMS"),
                                     {{"StartIndex", 1}, {"Count", 5}});
    ASSERT_TRUE(FaceOperateObj::sendRequest(recorder.get(), page, QStringLiteral("/API/AI/SnapedFaces/GetByIndex"), 100));
    ASSERT_TRUE(waitFor([&] { return found.count() == 2; }));
    const QJsonObject pageData = found.at(1).at(0).toJsonObject().value("data").toObject();
    const QJsonArray records = pageData.value("FaceInfo").toArray();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.at(0).toObject().value("UUId").toString(), QStringLiteral("u3"));
    EXPECT_EQ(records.at(1).toObject().value("UUId").toString(), QStringLiteral("u5"));
    EXPECT_EQ(pageData.value("MsgId").toString(), QStringLiteral("FaceID_getSnapedFaces_VMS"));

    // The device got the envelopes as compact JSON texts, as sent.
    const std::vector<std::string> texts = alarm.ai_requests();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(texts[0])).object(), search);
    EXPECT_EQ(texts[1], QJsonDocument(page).toJson(QJsonDocument::Compact).toStdString());

    // A refusal fails with the session's message type and is not routed; a
    // "Result" that is no whole number is not a refusal.
    const struct {
        const char *knob;
        bool fails;
    } cases[] = {{R"({"Result": 2})", true}, {R"({"Result": [1]})", false}};
    for (const auto &c : cases) {
        writeCatalogue({{"faces", faces},
                        {"knobs", QJsonObject{{"/API/AI/SnapedFaces/Search", QJsonDocument::fromJson(c.knob).object()}}}});
        const int before = found.count() + failed.count();
        ASSERT_TRUE(FaceOperateObj::sendRequest(recorder.get(), search, QStringLiteral("/API/AI/SnapedFaces/Search"),
                                                100));
        ASSERT_TRUE(waitFor([&] { return found.count() + failed.count() == before + 1; })) << c.knob;
        EXPECT_EQ(failed.count(), 1) << c.knob;
        if (c.fails)
            EXPECT_EQ(failed.last().at(0).toInt(), -1);
    }
    EXPECT_EQ(found.count(), 3);
    EXPECT_EQ(notices.size(), 1);
}

// The face groups asked for at login travel the session too; their 64-bit
// ids and ids given as text reach the device's group map.
TEST_F(FaceSessionE2e, face_groups_asked_over_the_session_fill_the_device_group_map)
{
    writeCatalogue({{"groups", QJsonArray{QJsonObject{{"Id", 4294967298.0}, {"Name", "guests"}},
                                          QJsonObject{{"Id", "7"}, {"Name", "staff"}}}}});
    ASSERT_NO_FATAL_FAILURE(openParamSession());
    QSignalSpy updated(own, &FaceOperateObj::updateAlarmGrpReq);
    shared->getGroupInfo(recorder.get(), QStringLiteral("FDGroup_getInitGroupConfig_VMS"), 123);
    ASSERT_TRUE(waitFor([&] { return updated.count() == 1; }));
    EXPECT_EQ(updated.at(0).at(0).toULongLong(), kDevId);
    EXPECT_TRUE(recorder->m_faceGroupsReceived);
    EXPECT_EQ(recorder->m_faceGroups.keys(), (QList<qint64>{7, 4294967298LL}));
    EXPECT_EQ(recorder->m_faceGroups.value(4294967298LL).value("Name").toString(), QStringLiteral("guests"));
    const std::vector<std::string> texts = alarm.ai_requests();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(texts[0])).object().value("msgType").toString(),
              QStringLiteral("AI_getGroupConfig"));
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(FaceSessionE2e, pushed_face_report_reaches_the_live_feed_and_one_alarm_log_row)
{
    ASSERT_NO_FATAL_FAILURE(prepareAlarmLog());
    ASSERT_TRUE(login()) << device.status().joined();
    attach(2);
    recorder->m_faceAlarmHandle = recorder->m_conn->startHumanFaceAlarmReport(recorder.get());
    ASSERT_NE(recorder->m_faceAlarmHandle, nullptr);
    ASSERT_TRUE(waitFor([&] { return !alarm.report_links().empty(); }));

    QSignalSpy shown(shared, &FaceOperateObj::previewFaceAlarm);
    QSignalSpy scene(own, &FaceOperateObj::AISceneShowPic);
    ASSERT_TRUE(alarm.push_face_report(alarm.report_links().back(), 1, devsim::AlarmDevice::face_block({kChannel}, 41)));
    ASSERT_TRUE(waitFor([&] { return shown.count() == 1; }));
    const QJsonObject record = shown.at(0).at(0).toJsonObject();
    EXPECT_EQ(record.value("SnapId").toInt(), 41);
    EXPECT_EQ(record.value("Chn").toInt(), kChannel);
    EXPECT_EQ(record.value("devId").toString(), QString::number(kDevId));
    EXPECT_EQ(record.value("alarmType").toString(), QStringLiteral("FaceInfo"));
    EXPECT_EQ(record.value("DeviceName").toString(), QStringLiteral("sim recorder"));
    EXPECT_EQ(scene.count(), 1);

    // The 5 s batch writes one row, and a batch with nothing waiting none.
    shared->addAIAlarmLog();
    shared->addAIAlarmLog();
    const QString expected = QStringLiteral("%1|%2|%3").arg(kDevId).arg(kNodeId).arg(FaceOperateObj::kFaceAlarmType);
    ASSERT_TRUE(waitFor([&] { return !logRows().isEmpty(); }));
    EXPECT_EQ(logRows(), QStringList{expected});
}

// An HTTP-interface device: the face report subscription is the alarm long
// poll, whose answers carry the three record kinds.
TEST_F(FaceSessionE2e, http_long_poll_reports_reach_the_live_feed)
{
    const QJsonArray bodies{
        QJsonObject{{"FaceInfo", QJsonArray{QJsonObject{{"Chn", 0}, {"GrpId", 1}, {"Name", "Ann"}},
                                            QJsonObject{{"Chn", 0}, {"GrpId", 2}, {"Name", "Bob"}}}}},
        QJsonObject{{"SnapedObjInfo", QJsonArray{QJsonObject{{"Chn", 1}, {"Type", 3}}}}},
        QJsonObject{{"PlateInfo", QJsonArray{QJsonObject{{"Chn", 0}, {"GrpId", 5}, {"Plate", "AB1"}}}}}};
    QJsonArray script;
    for (const QJsonValue &b : bodies)
        script.append(QJsonObject{{"status", 200},
                                  {"body", QString::fromUtf8(QJsonDocument(QJsonObject{{"data", b}}).toJson())}});
    QFile scriptFile(dir.filePath(QStringLiteral("script.json")));
    ASSERT_TRUE(scriptFile.open(QIODevice::WriteOnly));
    scriptFile.write(QJsonDocument(script).toJson());
    scriptFile.close();
    const QString log = dir.filePath(QStringLiteral("peer.jsonl"));
    QProcess peer;
    peer.setProgram(kvtest::systemPython());
    peer.setArguments({kvtest::sourceDir() + QStringLiteral("/devsim/alarm_http_peer.py"), "--script",
                       scriptFile.fileName(), "--log", log, "--user", kvnettest::user, "--password",
                       kvnettest::password});
    peer.start();
    const int port = kvtest::readFirstLine(peer, kWaitMs).toInt();
    ASSERT_GT(port, 0);

    ASSERT_EQ(startConnect("{\"port\": " + std::to_string(port) + ", \"real_protocol\": \"http\"}"), 0);
    ASSERT_TRUE(waitForStatus("\"status\" : \"success\"")) << device.status().joined();
    attach(0);
    // Group 2's face alarms are switched off on this device.
    recorder->m_faceAlarm = {{2, false}};
    QSignalSpy shown(shared, &FaceOperateObj::previewFaceAlarm);
    recorder->m_faceAlarmHandle = recorder->m_conn->startHumanFaceAlarmReport(recorder.get());
    ASSERT_NE(recorder->m_faceAlarmHandle, nullptr);
    ASSERT_TRUE(waitFor([&] { return shown.count() == 3; }));
    QStringList kinds;
    for (const QList<QVariant> &s : shown)
        kinds << s.at(0).toJsonObject().value("alarmType").toString();
    EXPECT_EQ(kinds, (QStringList{"FaceInfo", "SnapedObjInfo", "PlateInfo"}));
    EXPECT_EQ(shown.at(0).at(0).toJsonObject().value("Name").toString(), QStringLiteral("Ann"));
    EXPECT_EQ(shown.at(2).at(0).toJsonObject().value("Plate").toString(), QStringLiteral("AB1"));
    for (const QList<QVariant> &s : shown)
        EXPECT_EQ(s.at(0).toJsonObject().value("devId").toString(), QString::number(kDevId));

    recorder.reset();
    QFile requests(log);
    ASSERT_TRUE(requests.open(QIODevice::ReadOnly));
    EXPECT_TRUE(requests.readAll().contains("/API/AI/processAlarm/Get"));
    peer.kill();
    peer.waitForFinished(kvtest::deadlineMs(kWaitMs));
}
