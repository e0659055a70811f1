// The attendance scene's cycle on both transports from one catalogue: a
// recorder on the media port (the simulated device through the real wrapper
// and network SDK, whose parameter channel answers the AI texts) and an HTTP
// recorder (the device role of http_peers.py) give the same counters, group
// counts and face cards.
#include "AiPeerAids.h"
#include "FaceOperateServices.h"
#include "MediaRecorderAids.h"
#include "SessionE2eFixture.h"
#include "kvAISceneEnv.h"
#include "kvAttendanceSceneCycle.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using aitest::kMediaWaitMs;
// 4294967303, which would shrink to 7 if an id passed through 32 bits, so a lookup that narrows
// the id would not find Ann.
constexpr qint64 kAnn = (qint64(1) << 32) + 7;
const QDate kMediaDay(2026, 5, 6);

QJsonObject person(qint64 id, int group, const QString &name)
{
    return {{"Id", id}, {"GrpId", group}, {"Name", name}, {"Image1", "anBn"}};
}

// Builds one sighting that lasts three seconds. The clock time is read as UTC, and the cards are
// expected to show the same hour: a sighting at 08:01 must come back as 08:01.
QJsonObject seen(const QString &uuid, qint64 face, int group, const QTime &utc)
{
    const qint64 s = QDateTime(kMediaDay, utc, Qt::UTC).toSecsSinceEpoch();
    return {{"UUId", uuid}, {"MatchedFaceId", face}, {"GrpId", group}, {"StartTime", s}, {"EndTime", s + 3},
            {"Chn", 0}};
}

// Staff (1): Ann, Bo; Guests (2): Ann, Cy; Ann seen twice, Cy once.
QJsonObject attendanceCatalogue()
{
    // Ann is entered once per group under the same id. That makes four entries for three persons,
    // which lets the test tell a count of persons from a count of entries.
    return {{"groups", QJsonArray{QJsonObject{{"Id", 1}, {"Name", "Staff"}}, QJsonObject{{"Id", 2}, {"Name", "Guests"}}}},
            {"added", QJsonArray{person(kAnn, 1, "Ann"), person(22, 1, "Bo"), person(kAnn, 2, "Ann"),
                                 person(33, 2, "Cy")}},
            {"faces", QJsonArray{seen("a1", kAnn, 1, QTime(8, 1)), seen("c1", 33, 2, QTime(9, 0)),
                                 seen("a2", kAnn, 1, QTime(17, 30))}}};
}

class AttendanceMedia : public kve2e::SessionE2e {
protected:
    // The order matters: the clock and the catalogue file are ready before either recorder is
    // opened, because the simulated device and the HTTP peer are both given the same path. A fatal
    // failure here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        SessionE2e::SetUp();
        qRegisterMetaType<QJsonObject>();
        ASSERT_TRUE(dir.isValid());
        kvfaceops::installServices();
        DeviceIteminfo::setHooks(&hooks);
        owner = std::make_unique<QObject>();
        Model_ServiceLocator::getFaceOperateObj(owner.get());
        // Pins the clock to noon of the day the sightings carry, so the result does not depend on
        // the day the test is run.
        kvaiscene::env().now = [] { return QDateTime(kMediaDay, QTime(12, 0)); };
        const QString catalogue = dir.filePath("ai.json");
        ASSERT_TRUE(aitest::writeCatalogue(catalogue, attendanceCatalogue()));
        alarm.set_ai_catalogue(catalogue.toStdString());
        alarm.set_echo_heartbeats(true);

        ASSERT_TRUE(login()) << device.status().joined();
        media = std::make_unique<DeviceIteminfo>(nullptr);
        media->m_id = 1;
        ASSERT_TRUE(aitest::attachMediaRecorder(media.get(), dev, alarm));

        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
        const int port = aitest::startAiDevicePeer(peer, catalogue, dir.filePath("http.jsonl"));
        ASSERT_GT(port, 0);
        http = std::make_unique<DeviceIteminfo>(nullptr);
        aitest::openHttpSession(http.get(), port);
        http->m_id = 2;
        http->m_faceOperate = new FaceOperateObj(http.get());
    }
    void TearDown() override
    {
        aitest::releaseMediaAndHttp(peer, http, media, manager, owner);
        kvaiscene::resetEnv();
        SessionE2e::TearDown();
    }
    // One cycle over Staff and Guests on the device: summary, then per group
    // total/present, then each card's name, first and last time.
    QStringList runCycle(DeviceIteminfo *d)
    {
        // No page drives the cycle here, so the device's group map, keyed by group id, is filled
        // by hand before the cycle is given the device.
        for (const QJsonValue &g : attendanceCatalogue().value("groups").toArray())
            d->m_faceGroups.insert(g.toObject().value("Id").toInt(), g.toObject());
        kvAttendanceSceneCycle cycle;
        cycle.setDevice(d);
        QObject::connect(static_cast<FaceOperateObj *>(d->m_faceOperate), &FaceOperateObj::Attendance_Req, &cycle,
                         &kvAttendanceSceneCycle::Attendance_rspSlot);
        QStringList out;
        // Each summary replaces the whole list. The group and card lines are therefore appended
        // after the wait, once the counters are in place.
        QObject::connect(&cycle, &kvAttendanceSceneCycle::summaryChanged,
                         [&](int t, int p, int a) { out = QStringList{QStringLiteral("%1 %2 %3").arg(t).arg(p).arg(a)}; });
        bool rebuilt = false;
        QObject::connect(&cycle, &kvAttendanceSceneCycle::cardsChanged, [&] { rebuilt = true; });
        // The group ids are set first, then the group data is prepared from them, and the requests
        // start last.
        cycle.m_groupIds = {1, 2};
        cycle.setcurGroupdata();
        cycle.startCycle();
        // On a timeout the returned text differs from the expected list, so the comparison fails
        // with a readable reason instead of a partly filled result.
        if (!kvtest::waitUntil([&] { return rebuilt; }, kMediaWaitMs))
            return {QStringLiteral("no rebuild")};
        for (const AttendanceStruct *g : cycle.m_groupList)
            out << QStringLiteral("%1 %2/%3").arg(g->name).arg(g->present).arg(g->total);
        for (const AttendancePicInfo *c : cycle.m_picInfos)
            out << c->firstText + c->firstTime.toString(" hh:mm") + c->lastTime.toString(" hh:mm");
        return out;
    }

    devsim::AlarmDevice alarm{device.sim()};
    aitest::SharedFaceHooks hooks;
    QTemporaryDir dir;
    std::unique_ptr<QObject> owner;
    std::unique_ptr<QNetworkAccessManager> manager;
    QProcess peer;
    std::unique_ptr<DeviceIteminfo> media;
    std::unique_ptr<DeviceIteminfo> http;
};

TEST_F(AttendanceMedia, both_transports_give_the_same_counters_groups_and_cards)
{
    // Ann, Bo and Cy make 3 persons; Ann and Cy were seen, so 2 are present and 1 is absent. Ann's
    // sightings carry group 1, so Guests counts her in its total of 2 but has only Cy present. Cy
    // was seen once, so the first and last times are equal.
    const QStringList expected{"3 2 1", "Staff 1/2", "Guests 1/2", "Ann 08:01 17:30", "Cy 09:00 09:00"};
    EXPECT_EQ(runCycle(http.get()), expected);
    EXPECT_EQ(runCycle(media.get()), expected);
    // The media route lists the faces of the search by their 64-bit ids.
    const QList<QJsonObject> searches = aitest::mediaRequests(alarm, "AI_searchSnapedFaces");
    // The recorded searches must not be empty before last() is called on them.
    ASSERT_FALSE(searches.isEmpty());
    EXPECT_TRUE(searches.last().value("FaceInfo").toArray().contains(QJsonObject{{"Id", kAnn}}));
}

} // namespace
