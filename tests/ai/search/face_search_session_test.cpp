// Searches in flight, the page fetch by UUId, compare uploads and the stop
// requests, on a transport that records what each device would be sent.
#include "SearchTestAids.h"

using namespace kvfacesearch;
using namespace searchtest;

namespace {

// Each test gets a fresh transport and three device objects built on a null pointer; only their
// addresses matter, as keys for the session and the transport. The names don't decide how a device
// is treated: a test has to put &media into wire.media for it to count as a media device, and
// without that it is just one more device.
class SessionTest : public ::testing::Test {
protected:
    RecordingTransport wire;
    DeviceIteminfo http{nullptr};
    DeviceIteminfo http2{nullptr};
    DeviceIteminfo media{nullptr};

    // Filters the transport's one log by device and keeps the order of sending, so last() on the
    // result is the newest request that device was sent.
    QList<Sent> sentTo(DeviceIteminfo *dev) const
    {
        QList<Sent> out;
        for (const Sent &s : wire.sent)
            if (s.dev == dev)
                out << s;
        return out;
    }
};

// A one-hour search from midnight of the given day in March 2024. The day shows up in StartTime,
// so a test can tell which of several searches left: search(3) starts at "2024-03-03 00:00:00".
QJsonObject search(int day)
{
    const QDateTime start(QDate(2024, 3, day), QTime(0, 0));
    return faceSearchRequest(start, start.addSecs(3600), {0}, {}, {});
}

// Adds the pictures to the session itself, so the keys are registered there before the upload.
// Numbering goes on from earlier calls: after pictures(s, 2), pictures(s, 1) returns only the key
// L:3.
QMap<kvFaceIdString, QJsonObject> pictures(KvFaceSearchSession &s, int n)
{
    QMap<kvFaceIdString, QJsonObject> out;
    for (int i = 0; i < n; ++i)
        out.insert(s.addLocalPicture(), QJsonObject{{"Id", -1}, {"GrpId", 1}, {"UIid", i}});
    return out;
}

// The reply carries names but no picture keys. The session can match a record to its picture only
// by its position in FaceInfo.
QJsonObject answer(const QStringList &names)
{
    QJsonArray info;
    for (const QString &n : names)
        info.append(QJsonObject{{"Name", n}});
    return {{"MsgId", kMsgAddCompare}, {"FaceInfo", info}};
}

} // namespace

TEST_F(SessionTest, http_page_fetch_queues_one_request_per_missing_uuid)
{
    KvFaceSearchSession s(true, wire.transport());
    // The entries u0 to u4 still need fetching, the other two of the seven don't, so five requests
    // are expected and not seven.
    s.setListing(&http, listing(7, 5));
    EXPECT_TRUE(s.fetchPage(&http, 0, kSortOldestFirst));
    EXPECT_EQ(s.m_faceByIdPending, 5);
    ASSERT_EQ(wire.sent.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(wire.sent.at(i).queued);
        EXPECT_EQ(wire.sent.at(i).path, kPathFaceById);
        EXPECT_EQ(wire.sent.at(i).data().value("UUIds").toArray(), QJsonArray{QStringLiteral("u%1").arg(i)});
        EXPECT_EQ(wire.sent.at(i).data().value("WithFeature").toInt(), 1);
    }
    // Older by-id requests are dropped once per page fetch, not once per UUId sent.
    ASSERT_EQ(wire.dropped.size(), 1);
    EXPECT_EQ(wire.dropped.first().second, kMsgFacesById);
}

TEST_F(SessionTest, media_page_fetch_sends_every_uuid_at_once_keeping_its_type)
{
    // Membership in this list is what switches the fetch from queued single requests to one direct
    // request.
    wire.media << &media;
    KvFaceSearchSession s(true, wire.transport());
    QList<QJsonObject> l = listing(5);
    // One UUId is a number among strings. QJsonValue compares by type, so the check below fails if
    // 77 comes back as "77".
    l[2].insert("UUId", 77);
    s.setListing(&media, l);
    EXPECT_TRUE(s.fetchPage(&media, 0, kSortOldestFirst));
    // The counter holds open requests, not UUIds: one here for five entries, while the HTTP device
    // above has five.
    EXPECT_EQ(s.m_faceByIdPending, 1);
    ASSERT_EQ(wire.sent.size(), 1);
    EXPECT_FALSE(wire.sent.first().queued);
    EXPECT_EQ(wire.sent.first().data().value("UUIds").toArray(), (QJsonArray{"u0", "u1", 77, "u3", "u4"}));
}

TEST_F(SessionTest, newest_first_page_two_of_thirty_fetches_the_two_oldest)
{
    KvFaceSearchSession s(true, wire.transport());
    s.setListing(&http, listing(30));
    // The offset counts entries, not pages. Page one takes the 28 newest of 30, u29 down to u2,
    // which leaves two. They are asked for in listing order, u0 before u1, although the view is
    // sorted newest first.
    EXPECT_TRUE(s.fetchPage(&http, kResultsPerPage, kSortNewestFirst));
    QStringList asked;
    for (const Sent &sent : wire.sent)
        asked << sent.data().value("UUIds").toArray().at(0).toString();
    EXPECT_EQ(asked, (QStringList{"u0", "u1"}));
    wire.sent.clear();
    // An offset behind the last entry gives false and sends nothing. The log was cleared just
    // before, so it shows this call alone.
    EXPECT_FALSE(s.fetchPage(&http, 2 * kResultsPerPage, kSortNewestFirst));
    EXPECT_TRUE(wire.sent.isEmpty());
}

TEST_F(SessionTest, object_page_fetch_skips_entries_with_pictures)
{
    KvFaceSearchSession s(false, wire.transport());
    s.setListing(&http, listing(4, 2, "ObjectImage"));
    // A leftover entry is planted here to prove that the fetch replaces the page list and doesn't
    // append to it.
    s.m_hvResultMap[&http].pageList << QJsonObject{{"UUId", "old"}};
    EXPECT_TRUE(s.fetchPage(&http, 0, kSortOldestFirst));
    // The old page is gone; entries that carry their picture are on the new one.
    EXPECT_EQ(uuids(s.m_hvResultMap.value(&http).pageList), range(2, 3));
    // An object session counts u0 and u1 in its own counter, separate from the m_faceByIdPending
    // of a face session.
    EXPECT_EQ(s.m_hvByIdPending, 2);
    ASSERT_EQ(wire.sent.size(), 2);
    EXPECT_EQ(wire.sent.first().path, kPathObjectById);
    EXPECT_EQ(wire.sent.first().msgId(), kMsgObjectsById);
    EXPECT_EQ(wire.dropped.first().second, kMsgObjectsById);
}

TEST_F(SessionTest, a_newer_search_waits_for_the_older_reply)
{
    KvFaceSearchSession s(true, wire.transport());
    // True means that the search was accepted, either sent or kept waiting. All three calls return
    // it though only the first goes out.
    ASSERT_TRUE(s.sendSearch(&http, search(1)));
    ASSERT_TRUE(s.sendSearch(&http, search(2)));
    ASSERT_TRUE(s.sendSearch(&http, search(3)));
    // Searches are held per device, so the open search of http does not delay http2.
    ASSERT_TRUE(s.sendSearch(&http2, search(3)));
    // Only the first left; the newest waits in place of the second.
    EXPECT_EQ(sentTo(&http).size(), 1);
    EXPECT_EQ(sentTo(&http2).size(), 1);
    EXPECT_TRUE(s.searchWaiting(&http));

    // Taking a reply does two things: it tells whether the reply belongs to the newest search, and
    // it sends the one that waited. Day 3 leaves here; day 2 was replaced and is never sent.
    EXPECT_FALSE(s.searchAnswered(&http)) << "the reply of the first search is not current";
    ASSERT_EQ(sentTo(&http).size(), 2);
    EXPECT_EQ(sentTo(&http).last().data().value("StartTime").toString(), "2024-03-03 00:00:00");
    EXPECT_EQ(sentTo(&http).last().path, kPathFaceSearch);
    EXPECT_TRUE(s.searchAnswered(&http));
    EXPECT_FALSE(s.searchInFlight(&http));
    EXPECT_TRUE(s.searchAnswered(&http2));
}

TEST_F(SessionTest, a_failed_search_lets_the_waiting_one_leave)
{
    KvFaceSearchSession s(false, wire.transport());
    ASSERT_TRUE(s.sendSearch(&http, search(1)));
    ASSERT_TRUE(s.sendSearch(&http, search(2)));
    // A failure frees the device just as a reply does, so the search of day 2 leaves now. The
    // second failure below finds nothing waiting and leaves the device idle.
    s.searchFailed(&http);
    ASSERT_EQ(wire.sent.size(), 2);
    EXPECT_EQ(wire.sent.last().path, kPathObjectSearch);
    EXPECT_TRUE(s.searchInFlight(&http));
    s.searchFailed(&http);
    EXPECT_FALSE(s.searchInFlight(&http));
    // A refused search holds nothing up.
    wire.refusing << &http2;
    EXPECT_FALSE(s.sendSearch(&http2, search(1)));
    EXPECT_FALSE(s.searchInFlight(&http2));
}

TEST_F(SessionTest, every_device_gets_its_record_of_every_picture)
{
    KvFaceSearchSession s(true, wire.transport());
    const auto pics = pictures(s, 3);
    EXPECT_EQ(s.m_comparePicIds.first().toString(), "L:1");
    ASSERT_TRUE(s.uploadComparePictures(pics, {&http, &media}, kMsgAddCompare, &http));
    ASSERT_EQ(wire.sent.size(), 2);
    const QJsonObject d = wire.sent.first().data();
    EXPECT_EQ(wire.sent.first().request.value("msgType").toString(), "AI_addCompareFaces");
    EXPECT_EQ(wire.sent.first().path, kPathCompareAdd);
    EXPECT_EQ(d.value("Count").toInt(), 3);
    EXPECT_EQ(d.value("FaceInfo").toArray().size(), 3);
    EXPECT_EQ(s.m_pCompareDev, &http);
    // False because media still has to answer. The fourth name has no picture at its position and
    // adds no record, so each key ends up with exactly two.
    EXPECT_FALSE(s.takeCompareAnswer(&http, answer({"h1", "h2", "h3", "extra"})));
    // The last awaited answer makes the result true, which marks the upload as complete.
    EXPECT_TRUE(s.takeCompareAnswer(&media, answer({"m1", "m2", "m3"})));
    for (const kvFaceIdString &key : pics.keys()) {
        // The inner map runs from device to record. The bSelOnUi flag is not part of the replies;
        // the session adds it.
        const auto records = s.m_comparePicMap.value(key);
        ASSERT_EQ(records.size(), 2) << key.toString().toStdString();
        for (const QJsonObject &r : records)
            EXPECT_TRUE(r.value("bSelOnUi").toBool());
    }
    EXPECT_EQ(s.m_comparePicMap.value(pics.keys().at(2)).value(&media).value("Name").toString(), "m3");
    // A device that did not upload anything is not taken as answering.
    EXPECT_FALSE(s.takeCompareAnswer(&http2, answer({"x"})));
}

TEST_F(SessionTest, an_older_uploads_answer_fills_its_own_keys)
{
    KvFaceSearchSession s(true, wire.transport());
    const auto first = pictures(s, 2);
    ASSERT_TRUE(s.uploadComparePictures(first, {&http}, kMsgAddCompare, &http));
    // Holds only L:3, so the session has two uploads of different length open for the same device.
    const auto second = pictures(s, 1);
    ASSERT_TRUE(s.uploadComparePictures(second, {&http}, kMsgAddCompare, &http));
    // The first answer belongs to L:1 and L:2, not to the newer L:3.
    EXPECT_FALSE(s.takeCompareAnswer(&http, answer({"a", "b"})));
    EXPECT_EQ(s.m_comparePicMap.value(kvFaceIdString::fromString("L:1")).value(&http).value("Name"), "a");
    EXPECT_EQ(s.m_comparePicMap.value(kvFaceIdString::fromString("L:2")).value(&http).value("Name"), "b");
    EXPECT_TRUE(s.m_comparePicMap.value(kvFaceIdString::fromString("L:3")).isEmpty());
    // Answers are used up in the order of the uploads. The first returned false because this one
    // was still open; now nothing is.
    EXPECT_TRUE(s.takeCompareAnswer(&http, answer({"c"})));
    EXPECT_EQ(s.m_comparePicMap.value(kvFaceIdString::fromString("L:3")).value(&http).value("Name"), "c");
}

TEST_F(SessionTest, a_device_not_reached_is_not_awaited)
{
    wire.refusing << &media;
    KvFaceSearchSession s(true, wire.transport());
    const auto pics = pictures(s, 1);
    // One device that takes the upload is enough for success. Only that device is awaited,
    // otherwise the upload could never complete.
    ASSERT_TRUE(s.uploadComparePictures(pics, {&http, &media}, kMsgAddCompare, &http));
    EXPECT_EQ(s.awaitedUploadAnswers(), 1);
    EXPECT_TRUE(s.takeCompareAnswer(&http, answer({"h"})));

    KvFaceSearchSession none(true, wire.transport());
    wire.refusing << &http;
    // Now both devices refuse, as media is still on the list from above: the upload fails and
    // leaves nothing to wait for.
    EXPECT_FALSE(none.uploadComparePictures(pictures(none, 1), {&http, &media}, kMsgAddCompare, nullptr));
    EXPECT_EQ(none.awaitedUploadAnswers(), 0);
}

TEST_F(SessionTest, deleted_and_cleared_pictures)
{
    KvFaceSearchSession s(true, wire.transport());
    const auto pics = pictures(s, 3);
    ASSERT_TRUE(s.uploadComparePictures(pics, {&http}, kMsgAddCompare, &http));
    s.deleteComparePictures({kvFaceIdString::fromString("L:2")});
    EXPECT_EQ(s.m_comparePicIds.size(), 2);
    EXPECT_FALSE(s.m_comparePicMap.contains(kvFaceIdString::fromString("L:2")));
    // A late answer does not bring a deleted picture back.
    EXPECT_TRUE(s.takeCompareAnswer(&http, answer({"a", "b", "c"})));
    EXPECT_FALSE(s.m_comparePicMap.contains(kvFaceIdString::fromString("L:2")));
    const int before = wire.sent.size();
    // Clearing is local to the session: no request goes out, the compare device is reset and the
    // numbering starts again at L:1.
    s.clearComparePictures();
    EXPECT_EQ(wire.sent.size(), before);
    EXPECT_EQ(s.m_pCompareDev, nullptr);
    EXPECT_TRUE(s.m_comparePicMap.isEmpty());
    EXPECT_EQ(s.addLocalPicture().toString(), "L:1");
}

TEST_F(SessionTest, compare_page_asks_only_for_records_the_compare_device_lacks)
{
    KvFaceSearchSession s(true, wire.transport());
    s.m_pCompareDev = &http;
    s.m_comparePicIds << kvFaceIdString::fromString("G:123") << kvFaceIdString::fromString("L:5");
    // operator[] creates an empty record map: the picture is known, but no device has a record of
    // it yet.
    s.m_comparePicMap[kvFaceIdString::fromString("G:123")];
    s.m_comparePicMap[kvFaceIdString::fromString("L:5")].insert(&http, QJsonObject{{"Id", 9}});
    // L:5 is left out because the compare device has its record. The key G:123 is asked for as the
    // number 123, not as text.
    EXPECT_EQ(s.missingCompareIds(comparePage(2, 1)), QJsonArray{123});
    s.m_comparePicMap[kvFaceIdString::fromString("G:123")].insert(&http, QJsonObject{{"Id", 8}});
    EXPECT_TRUE(s.missingCompareIds(comparePage(2, 0)).isEmpty());
}

TEST_F(SessionTest, teardown_stops_every_tab_device_on_its_own_road)
{
    wire.media << &media;
    wire.refusing << &http2;
    KvFaceSearchSession faces(true, wire.transport());
    // The result counts the devices that took the request: two of three, since http2 refuses.
    EXPECT_EQ(faces.sendStopSearches({&http, &media, &http2}), 2);
    ASSERT_EQ(wire.sent.size(), 2);
    for (const Sent &sent : wire.sent) {
        EXPECT_EQ(sent.path, kPathFaceStop);
        EXPECT_EQ(sent.request, stopSearchRequest(true));
        // Stop requests go out directly for both kinds of device, also for http, whose page
        // requests are queued.
        EXPECT_FALSE(sent.queued);
    }
    KvFaceSearchSession objects(false, wire.transport());
    EXPECT_EQ(objects.sendStopSearches({&http}), 1);
    EXPECT_EQ(wire.sent.last().path, kPathObjectStop);
}

TEST_F(SessionTest, a_device_leaving_the_page_is_no_longer_awaited)
{
    KvFaceSearchSession s(true, wire.transport());
    ASSERT_TRUE(s.uploadComparePictures(pictures(s, 1), {&http, &http2}, kMsgAddCompare, &http));
    ASSERT_TRUE(s.sendSearch(&http2, search(1)));
    // Leaves http2 with one search in flight and one waiting, so that forgetting it has both to
    // remove.
    ASSERT_TRUE(s.sendSearch(&http2, search(2)));
    EXPECT_FALSE(s.takeCompareAnswer(&http, answer({"h"})));
    // True has the same meaning as for an answer: http has replied already, so nothing is awaited
    // once http2 is gone.
    EXPECT_TRUE(s.forgetDevice(&http2)) << "the last awaited device left: the upload is complete";
    EXPECT_FALSE(s.searchInFlight(&http2));
    EXPECT_FALSE(s.searchWaiting(&http2));
    EXPECT_FALSE(s.takeCompareAnswer(&http2, answer({"late"})));
    // A device that was never awaited completes nothing.
    EXPECT_FALSE(s.forgetDevice(&media));
}
