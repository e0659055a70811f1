// The data cycle of the attendance scene over the media route: the requests
// it writes to the device session, the replies it takes (only the awaited
// MsgId), its paging of snapshots and face ids, the filing of times, the
// rebuilt counters and cards, and the live lookups.
#include "AiTestAids.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvAttendanceObj.h"
#include "kvAISceneEnv.h"
#include "kvAttendanceSceneCycle.h"
#include "kvChannelData.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kIds = QStringLiteral("Attendance_GetAddedFacesId_VMS");
const QString kSearch = QStringLiteral("Attendance_SearchSnapedFaces_VMS");
const QString kSnaps = QStringLiteral("Attendance_GetSnapedFaces_VMS");
const QString kInfo = QStringLiteral("Attendance_GetAddedFacesById_VMS");
const QString kLive = QStringLiteral("Attendance_NewGetAddedFacesById_VMS");
// An id above 2^32: the requests carry it whole, where one cut to a 32-bit
// int would ask the device for another face.
constexpr qint64 kBig = (qint64(1) << 32) + 5;

qint64 secs(const QDateTime &utc) { return utc.toSecsSinceEpoch(); }

class AttendanceCycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        aitest::loadNumberedTexts();
        FaceOperateObj::env().send = [this](DeviceIteminfo *, const QByteArray &text) {
            sent << QJsonDocument::fromJson(text).object();
            return true;
        };
        kvaiscene::env().now = [] { return QDateTime(QDate(2026, 5, 6), QTime(10, 0)); };
        kvaiscene::env().channels = [this](quint64) { return channels; };
        device = std::make_unique<DeviceIteminfo>(nullptr);
        device->m_id = 7;
        device->m_realProtocol = 2;
        device->m_loginResult = 0;
        own = new FaceOperateObj(device.get());
        device->m_faceOperate = own;
        for (qint64 g : {1, 2, 3, 4})
            device->m_faceGroups.insert(g, QJsonObject{{"Id", g}, {"Name", QStringLiteral("G%1").arg(g)}});
        for (int no : {0, 2}) {
            auto *c = new kvChannelData;
            c->m_no = quint64(no);
            c->m_deviceId = 7;
            channels << c;
        }
        cycle.setDevice(device.get());
        QObject::connect(own, &FaceOperateObj::Attendance_Req, &cycle, &kvAttendanceSceneCycle::Attendance_rspSlot);
        QObject::connect(&cycle, &kvAttendanceSceneCycle::summaryChanged,
                         [this](int t, int p, int a) { summary = {t, p, a}; });
    }
    void TearDown() override
    {
        device.reset();
        qDeleteAll(channels);
        FaceOperateObj::resetEnv();
        kvaiscene::resetEnv();
    }
    // The device answers through the session: the face object routes it.
    void reply(const QString &msgId, QJsonObject data = {})
    {
        data.insert("MsgId", msgId);
        own->analyseMsgid(QJsonObject{{"msgType", "AI_reply"}, {"data", data}}, device.get(), 0, true, -1);
    }
    QJsonObject last() const { return sent.isEmpty() ? QJsonObject() : sent.last().value("data").toObject(); }
    QString lastMsg() const { return last().value("MsgId").toString(); }
    static QJsonObject snap(qint64 face, const QDateTime &utc, int chn = 0)
    {
        return {{"MatchedFaceId", face}, {"StartTime", secs(utc)}, {"EndTime", secs(utc) + 2}, {"Chn", chn},
                {"UUId", QStringLiteral("u%1").arg(secs(utc))}};
    }
    static QJsonObject info(qint64 id, qint64 group, const QString &name)
    {
        return {{"Id", id}, {"GrpId", group}, {"Name", name}, {"Image1", QString::fromLatin1(QByteArray("jpg").toBase64())}};
    }
    // Runs the walk over `groups` answering each with its face ids.
    void walk(const QList<int> &groups, const QList<QJsonArray> &ids)
    {
        cycle.m_groupIds = groups;
        cycle.setcurGroupdata();
        cycle.startCycle();
        for (const QJsonArray &a : ids) {
            ASSERT_EQ(lastMsg(), kIds);
            reply(kIds, {{"FaceIds", a}});
        }
    }

    std::unique_ptr<DeviceIteminfo> device;
    FaceOperateObj *own = nullptr;
    QList<kvChannelData *> channels;
    kvAttendanceSceneCycle cycle;
    QList<QJsonObject> sent;
    QList<int> summary;
};

TEST_F(AttendanceCycle, the_walk_asks_each_group_then_counts_distinct_people_and_group_totals)
{
    ASSERT_NO_FATAL_FAILURE(walk({1, 2, 3}, {QJsonArray{1, 2}, QJsonArray{2, 3}, QJsonArray{}}));
    QJsonArray asked;
    for (const QJsonObject &s : sent.mid(0, 3))
        asked << s.value("data").toObject().value("GrpId").toArray().first();
    EXPECT_EQ(asked, (QJsonArray{1, 2, 3}));
    EXPECT_EQ(sent.first().value("msgType").toString(), "AI_getAddedFacesId");
    EXPECT_EQ(cycle.m_faceIds, (QJsonArray{1, 2, 3}));
    EXPECT_EQ(summary, (QList<int>{3, 0, 3}));
    ASSERT_EQ(cycle.m_groupList.size(), 3);
    EXPECT_EQ(cycle.m_groupList[0]->total, 2);
    EXPECT_EQ(cycle.m_groupList[1]->total, 2);
    EXPECT_EQ(cycle.m_groupList[2]->total, 0);
    EXPECT_EQ(cycle.m_groupList[1]->name, "G2");

    // The search of the media route lists the faces by 64-bit id.
    const QJsonObject search = last();
    EXPECT_EQ(search.value("MsgId").toString(), kSearch);
    EXPECT_EQ(search.value("StartTime").toString(), "2026-05-06 00:00:00");
    EXPECT_EQ(search.value("EndTime").toString(), "2026-05-06 23:59:59");
    EXPECT_EQ(search.value("Chn").toArray(), (QJsonArray{0, 2}));
    EXPECT_EQ(search.value("FaceInfo").toArray(),
              (QJsonArray{QJsonObject{{"Id", 1}}, QJsonObject{{"Id", 2}}, QJsonObject{{"Id", 3}}}));
    EXPECT_EQ(search.value("count").toInt(), 3);
    EXPECT_FALSE(search.contains("AlarmGroup"));
}

TEST_F(AttendanceCycle, a_person_in_two_groups_counts_once_in_all_and_once_in_each_group)
{
    ASSERT_NO_FATAL_FAILURE(walk({1, 2}, {QJsonArray{kBig}, QJsonArray{kBig, 9}}));
    EXPECT_EQ(summary, (QList<int>{2, 0, 2}));
    EXPECT_EQ(cycle.m_groupStructs.value(1)->total, 1);
    EXPECT_EQ(cycle.m_groupStructs.value(2)->total, 2);
    EXPECT_EQ(last().value("FaceInfo").toArray().first().toObject().value("Id").toVariant().toLongLong(), kBig);
}

TEST_F(AttendanceCycle, snapshots_come_in_pages_of_fifty_by_returned_count_and_faces_in_pages_of_fifty)
{
    ASSERT_NO_FATAL_FAILURE(walk({1}, {QJsonArray{1}}));
    reply(kSearch, {{"Count", 120}});
    const QDateTime base(QDate(2026, 5, 6), QTime(1, 0), Qt::UTC);
    QList<int> starts, counts;
    qint64 face = kBig;
    // The device returns one snapshot fewer than asked on every page.
    for (int page = 0; page < 3; ++page) {
        ASSERT_EQ(lastMsg(), kSnaps);
        starts << last().value("StartIndex").toInt();
        counts << last().value("Count").toInt();
        EXPECT_EQ(last().value("MatchedFaces").toInt(), 1);
        EXPECT_EQ(last().value("WithFaceImage").toInt(), 0);
        QJsonArray snaps;
        for (int i = 0; i < counts.last() - 1; ++i)
            snaps << snap(face++, base.addSecs(i));
        reply(kSnaps, {{"Count", snaps.size()}, {"SnapedFaceInfo", snaps}});
    }
    EXPECT_EQ(counts, (QList<int>{50, 50, 20}));
    EXPECT_EQ(starts, (QList<int>{0, 49, 98}));
    ASSERT_EQ(cycle.m_attendanceObjs.size(), 117);

    // 117 people: face information in pages of 50, 50 and 17, ids as 64-bit numbers.
    QList<int> sizes;
    for (int page = 0; page < 3; ++page) {
        ASSERT_EQ(lastMsg(), kInfo);
        const QJsonArray ids = last().value("FacesId").toArray();
        sizes << ids.size();
        EXPECT_EQ(ids.first().toVariant().toLongLong(), kBig + page * 50);
        EXPECT_EQ(last().value("WithImage").toInt(), 1);
        QJsonArray infos;
        for (const QJsonValue &id : ids)
            infos << info(id.toVariant().toLongLong(), 1, QStringLiteral("p%1").arg(id.toVariant().toLongLong()));
        reply(kInfo, {{"FaceInfo", infos}});
    }
    EXPECT_EQ(sizes, (QList<int>{50, 50, 17}));
    EXPECT_EQ(cycle.m_picInfos.size(), 117);
    EXPECT_EQ(summary, (QList<int>{1, 117, -116}));
}

TEST_F(AttendanceCycle, first_and_last_times_are_the_utc_times_of_the_first_and_last_snapshot_filed)
{
    ASSERT_NO_FATAL_FAILURE(walk({1, 2}, {QJsonArray{11}, QJsonArray{12}}));
    reply(kSearch, {{"Count", 3}});
    const QDate day(2026, 5, 5);
    // 23:30 UTC is already the next day in Tokyo: it is filed under the UTC date.
    const QJsonArray snaps{snap(11, QDateTime(day, QTime(8, 1), Qt::UTC)),
                           snap(11, QDateTime(day, QTime(17, 30), Qt::UTC)),
                           snap(12, QDateTime(day, QTime(23, 30), Qt::UTC)), snap(0, QDateTime(day, QTime(9, 0), Qt::UTC))};
    reply(kSnaps, {{"Count", 4}, {"SnapedFaceInfo", snaps}});
    ASSERT_TRUE(cycle.m_attendanceObjs.contains(12));
    EXPECT_EQ(cycle.m_attendanceObjs.value(12)->records.firstKey(), day);
    EXPECT_FALSE(cycle.m_attendanceObjs.contains(0)) << "a snapshot without a match is not filed";
    reply(kInfo, {{"FaceInfo", QJsonArray{info(11, 1, "Ann"), info(12, 2, "Bo")}}});
    ASSERT_EQ(cycle.m_picInfos.size(), 2);
    // Latest last time first: Bo (23:30), then Ann (08:01 to 17:30).
    EXPECT_EQ(cycle.m_picInfos[0]->firstText, "Bo");
    EXPECT_EQ(cycle.m_picInfos[0]->firstTime, QTime(23, 30));
    EXPECT_EQ(cycle.m_picInfos[0]->lastTime, QTime(23, 30));
    EXPECT_EQ(cycle.m_picInfos[1]->firstTime, QTime(8, 1));
    EXPECT_EQ(cycle.m_picInfos[1]->lastTime, QTime(17, 30));
    EXPECT_EQ(cycle.m_picInfos[1]->secondText, "G1");
    EXPECT_EQ(cycle.m_picInfos[1]->picture, QByteArray("jpg"));
    EXPECT_EQ(summary, (QList<int>{2, 2, 0}));
    EXPECT_EQ(cycle.m_groupStructs.value(1)->present, 1);
    EXPECT_EQ(cycle.m_groupStructs.value(1)->absent, 0);
}

// Each person's card is made from the first face information with their id,
// however the informations came (out of id order, an id answered twice, one
// of nobody seen); a person without one gets no card; cards of one last time
// keep the ascending order of their ids.
TEST_F(AttendanceCycle, each_card_takes_the_first_face_information_of_its_person)
{
    ASSERT_NO_FATAL_FAILURE(walk({1, 2}, {QJsonArray{11, kBig}, QJsonArray{12, 13}}));
    reply(kSearch, {{"Count", 4}});
    const QDate day(2026, 5, 6);
    reply(kSnaps, {{"Count", 4},
                   {"SnapedFaceInfo", QJsonArray{snap(kBig, QDateTime(day, QTime(7, 0), Qt::UTC)),
                                                 snap(13, QDateTime(day, QTime(9, 0), Qt::UTC)),
                                                 snap(12, QDateTime(day, QTime(9, 30), Qt::UTC)),
                                                 snap(11, QDateTime(day, QTime(9, 0), Qt::UTC))}}});
    ASSERT_EQ(lastMsg(), kInfo);
    reply(kInfo, {{"FaceInfo", QJsonArray{info(kBig, 2, "Di"), info(13, 2, "Cy"), info(99, 1, "Nobody"),
                                          info(11, 1, "Ann"), info(11, 2, "Ann again")}}});
    auto shown = [&] {
        QStringList cards;
        for (const AttendancePicInfo *card : qAsConst(cycle.m_picInfos))
            cards << QStringLiteral("%1/%2/%3").arg(card->firstText, card->secondText, card->lastTime.toString());
        return cards.join(QStringLiteral(", ")).toStdString();
    };
    const std::string expected = "Ann/G1/09:00:00, Cy/G2/09:00:00, Di/G2/07:00:00";
    EXPECT_EQ(shown(), expected);
    EXPECT_EQ(summary, (QList<int>{4, 4, 0}));
    EXPECT_EQ(cycle.m_groupStructs.value(1)->present, 1);
    EXPECT_EQ(cycle.m_groupStructs.value(1)->absent, 1);
    EXPECT_EQ(cycle.m_groupStructs.value(2)->present, 2);
    // A later answer for a person already shown changes nothing of the card.
    reply(kLive, {{"FaceInfo", QJsonArray{info(13, 1, "Cy later")}}});
    EXPECT_EQ(shown(), expected);
}

// A late reply of another step (here an earlier cycle's search) would start
// a second chain beside the running one on the same counters and pages and
// garble the counts; each step takes only the reply it waits for.
TEST_F(AttendanceCycle, each_step_takes_only_the_reply_it_waits_for)
{
    ASSERT_NO_FATAL_FAILURE(walk({1}, {QJsonArray{1, 2}}));
    ASSERT_EQ(lastMsg(), kSearch);
    // A new cycle starts; the earlier cycle's search reply comes late.
    cycle.startCycle();
    const int before = sent.size();
    reply(kSearch, {{"Count", 5}});
    reply(kSnaps, {{"Count", 1}, {"SnapedFaceInfo", QJsonArray{snap(1, QDateTime::currentDateTimeUtc())}}});
    reply(kInfo, {{"FaceInfo", QJsonArray{info(1, 1, "Ann")}}});
    reply(kIds.toLower(), {{"FaceIds", QJsonArray{7}}}); // letter case differs
    EXPECT_EQ(sent.size(), before) << "no step ran";
    EXPECT_TRUE(cycle.m_attendanceObjs.isEmpty());
    EXPECT_TRUE(cycle.m_picInfos.isEmpty());
    reply(kIds, {{"FaceIds", QJsonArray{1, 2}}});
    EXPECT_EQ(lastMsg(), kSearch);

    // A failed reply never reaches the cycle: the face object reports 1201.
    QStringList notices;
    FaceOperateObj::env().notice = [&](const QString &t) { notices << t; };
    reply(kSearch, {{"Result", 1}, {"Count", 3}});
    EXPECT_EQ(notices, QStringList{aitest::T(1201)});
    EXPECT_EQ(lastMsg(), kSearch) << "the cycle stopped";
}

TEST_F(AttendanceCycle, a_search_without_result_rebuilds_at_once_and_no_face_ids_ends_the_walk)
{
    ASSERT_NO_FATAL_FAILURE(walk({1}, {QJsonArray{}}));
    EXPECT_EQ(lastMsg(), kIds) << "no face ids: no search";
    ASSERT_NO_FATAL_FAILURE(walk({1}, {QJsonArray{4}}));
    QSignalSpy cards(&cycle, &kvAttendanceSceneCycle::cardsChanged);
    reply(kSearch, {{"Count", 0}});
    EXPECT_EQ(cards.size(), 1);
    EXPECT_EQ(summary, (QList<int>{1, 0, 1}));
}

TEST_F(AttendanceCycle, live_events_move_a_known_card_and_queue_unknown_people_for_one_lookup)
{
    ASSERT_NO_FATAL_FAILURE(walk({1, 2}, {QJsonArray{11}, QJsonArray{12, 13}}));
    reply(kSearch, {{"Count", 2}});
    const QDate day(2026, 5, 6);
    reply(kSnaps, {{"Count", 2},
                   {"SnapedFaceInfo", QJsonArray{snap(11, QDateTime(day, QTime(8, 0), Qt::UTC)),
                                                 snap(12, QDateTime(day, QTime(9, 0), Qt::UTC))}}});
    reply(kInfo, {{"FaceInfo", QJsonArray{info(11, 1, "Ann"), info(12, 2, "Bo")}}});
    ASSERT_EQ(cycle.m_picInfos[0]->firstText, "Bo");
    const auto event = [&](qint64 id, qint64 group, const QString &name, const QTime &t) {
        return QJsonObject{{"StartTime", secs(QDateTime(day, t, Qt::UTC))},
                           {"EndTime", secs(QDateTime(day, t, Qt::UTC))},
                           {"GrpId", group}, {"Id", id}, {"Name", name}, {"Chn", 0}, {"SnapId", 3}};
    };
    QSignalSpy cards(&cycle, &kvAttendanceSceneCycle::cardsChanged);
    cycle.curDeviceattendanceChange(event(11, 1, "Ann", QTime(10, 15)));
    EXPECT_EQ(cards.size(), 1);
    EXPECT_EQ(cycle.m_picInfos[0]->firstText, "Ann") << "the latest last time comes first";
    EXPECT_EQ(cycle.m_picInfos[0]->lastTime, QTime(10, 15));

    // Dropped: a face of nobody, a foreign group, an empty event.
    cycle.curDeviceattendanceChange(event(-1, 1, "x", QTime(11, 0)));
    cycle.curDeviceattendanceChange(event(99, 4, "x", QTime(11, 0)));
    cycle.curDeviceattendanceChange({});
    EXPECT_FALSE(cycle.faceInfoTimer()->isActive());
    EXPECT_TRUE(cycle.m_waitingFaceIds.isEmpty());

    // Unknown people: the timer runs once and one request asks them together.
    const int before = sent.size();
    cycle.curDeviceattendanceChange(event(13, 2, "Cy", QTime(11, 0)));
    cycle.curDeviceattendanceChange(event(kBig, 2, "Di", QTime(11, 1)));
    EXPECT_TRUE(cycle.faceInfoTimer()->isActive());
    EXPECT_EQ(cycle.faceInfoTimer()->interval(), 5000);
    EXPECT_EQ(sent.size(), before);
    cycle.onFaceInfoTimeout();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(lastMsg(), kLive);
    EXPECT_EQ(last().value("FacesId").toArray(), (QJsonArray{13, kBig}));
    cycle.onFaceInfoTimeout();
    EXPECT_EQ(sent.size(), before + 1) << "nobody waits";
    reply(kLive, {{"FaceInfo", QJsonArray{info(13, 2, "Cy")}}});
    EXPECT_EQ(cycle.m_picInfos.size(), 3);
    EXPECT_EQ(cycle.m_picInfos[0]->firstText, "Cy");
    EXPECT_EQ(summary, (QList<int>{3, 4, -1}));
}

// Request 5 carries every waiting id (no limit of 50, 64-bit numbers), and
// every answer to it rebuilds the cards.
TEST_F(AttendanceCycle, people_seen_live_are_asked_together_in_one_request_and_each_answer_rebuilds)
{
    cycle.m_groupIds = {1};
    QJsonArray expected;
    for (int i = 0; i < 120; ++i) {
        cycle.m_waitingFaceIds << kBig + i;
        expected << QJsonValue(kBig + i);
    }
    const int before = sent.size();
    cycle.onFaceInfoTimeout();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(lastMsg(), kLive);
    EXPECT_EQ(last().value("FacesId").toArray(), expected);
    EXPECT_TRUE(cycle.m_waitingFaceIds.isEmpty());
    cycle.onFaceInfoTimeout();
    EXPECT_EQ(sent.size(), before + 1) << "nobody waits";
    QSignalSpy cards(&cycle, &kvAttendanceSceneCycle::cardsChanged);
    reply(kLive, {{"FaceInfo", QJsonArray{QJsonObject{}, info(1, 1, "Ann")}}});
    reply(kLive, {{"FaceInfo", QJsonArray{info(2, 1, "Bo")}}});
    EXPECT_EQ(cards.size(), 2);
    ASSERT_EQ(cycle.m_faceInfos.size(), 2) << "empty objects are not kept";
    EXPECT_EQ(cycle.m_faceInfos.last().value("Name"), "Bo");
}

} // namespace

namespace {

// A live lookup whose answer never reaches the cycle (refused or timed out:
// the face object drops it) holds up no later lookup, and its people are not
// asked again until an event queues them anew; after a change of device the
// next lookups go to the new device.
TEST_F(AttendanceCycle, an_unanswered_live_lookup_holds_up_no_later_one_and_is_not_asked_again)
{
    cycle.m_groupIds = {1};
    const auto lookups = [this] {
        QList<QJsonArray> out;
        for (const QJsonObject &r : sent)
            if (r.value("data").toObject().value("MsgId").toString() == kLive)
                out << r.value("data").toObject().value("FacesId").toArray();
        return out;
    };
    cycle.m_waitingFaceIds << 13;
    cycle.onFaceInfoTimeout();
    cycle.m_waitingFaceIds << 14;
    cycle.onFaceInfoTimeout();
    cycle.onFaceInfoTimeout();
    EXPECT_EQ(lookups(), (QList<QJsonArray>{QJsonArray{13}, QJsonArray{14}}));

    auto other = std::make_unique<DeviceIteminfo>(nullptr);
    other->m_id = 8;
    other->m_realProtocol = 2;
    other->m_faceOperate = new FaceOperateObj(other.get());
    QList<DeviceIteminfo *> to;
    FaceOperateObj::env().send = [&](DeviceIteminfo *d, const QByteArray &text) {
        to << d;
        sent << QJsonDocument::fromJson(text).object();
        return true;
    };
    cycle.setDevice(other.get());
    cycle.m_waitingFaceIds << 16;
    cycle.onFaceInfoTimeout();
    ASSERT_EQ(lookups().size(), 3);
    EXPECT_EQ(lookups().last(), QJsonArray{16});
    EXPECT_EQ(to, QList<DeviceIteminfo *>{other.get()});
    cycle.setDevice(device.get());
}

// Without a current device the ids stay waiting; with one, they are asked
// and the list is emptied, also when the session does not take the request.
TEST_F(AttendanceCycle, waiting_people_stay_without_a_device_and_are_asked_once_with_one)
{
    cycle.m_groupIds = {1};
    int offered = 0;
    FaceOperateObj::env().send = [&](DeviceIteminfo *, const QByteArray &) {
        ++offered;
        return false;
    };
    cycle.m_waitingFaceIds << 21 << 22;
    cycle.setDevice(nullptr);
    cycle.onFaceInfoTimeout();
    EXPECT_EQ(offered, 0);
    EXPECT_EQ(cycle.m_waitingFaceIds, (QList<qint64>{21, 22}));
    cycle.setDevice(device.get());
    cycle.onFaceInfoTimeout();
    EXPECT_EQ(offered, 1);
    EXPECT_TRUE(cycle.m_waitingFaceIds.isEmpty());
    cycle.onFaceInfoTimeout();
    EXPECT_EQ(offered, 1);
}

} // namespace
