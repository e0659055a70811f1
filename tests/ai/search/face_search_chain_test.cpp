// The reply chain of a search on the session: the listing asked in slices,
// the page records with their repeats and matches, failed page requests and
// the stored faces matched by a page.
#include "SearchTestAids.h"

using namespace kvfacesearch;
using namespace searchtest;

namespace {

using Step = KvFaceSearchSession::PageStep;
using Listing = KvFaceSearchSession::ListingStep;

QJsonObject listingReply(const QList<QJsonObject> &entries, bool faces = true)
{
    QJsonArray info;
    for (const QJsonObject &o : entries)
        info.append(o);
    return {{faces ? "SnapedFaceInfo" : "SnapedObjInfo", info}};
}

QJsonObject recordsReply(const QStringList &ids, bool faces = true)
{
    QJsonArray info;
    for (const QString &id : ids)
        info.append(QJsonObject{{"UUId", id}, {"FaceImage", "img-" + id}, {"Similarity", 1}});
    return {{faces ? "SnapedFaceInfo" : "SnapedObjInfo", info}};
}

class ChainTest : public ::testing::Test {
protected:
    RecordingTransport wire;
    DeviceIteminfo dev{nullptr};
};

} // namespace

TEST_F(ChainTest, a_large_listing_is_asked_in_slices_by_start_index)
{
    struct Case {
        int count;
        QList<QPair<int, int>> slices; // (StartIndex, Count) asked in turn
    };
    const QList<Case> cases = {
        {0, {{0, 0}}},
        {25, {{0, 25}}},
        {10000, {{0, 10000}}},
        {23456, {{0, 10000}, {10000, 10000}, {20000, 3456}}},
    };
    for (const Case &c : cases) {
        for (bool faces : {true, false}) {
            wire.sent.clear();
            KvFaceSearchSession s(faces, wire.transport());
            ASSERT_TRUE(s.requestListing(&dev, c.count));
            QList<QJsonObject> all = listing(c.count);
            Listing step = Listing::Ignored;
            for (int i = 0; i < c.slices.size(); ++i) {
                ASSERT_EQ(wire.sent.size(), i + 1) << c.count;
                const QJsonObject d = wire.sent.last().data();
                EXPECT_EQ(d.value("StartIndex").toInt(), c.slices[i].first);
                EXPECT_EQ(d.value("Count").toInt(), c.slices[i].second);
                EXPECT_EQ(wire.sent.last().path, faces ? kPathFaceListing : kPathObjectListing);
                EXPECT_EQ(d.value("MsgId").toString(), faces ? kMsgFaceListing : kMsgObjectListing);
                step = s.takeListing(&dev, listingReply(all.mid(c.slices[i].first, c.slices[i].second), faces));
            }
            EXPECT_EQ(wire.sent.size(), c.slices.size());
            EXPECT_EQ(step, c.count ? Listing::Stored : Listing::Empty);
            const QList<QJsonObject> stored =
                faces ? s.m_faceResultMap.value(&dev).snapList : s.m_hvResultMap.value(&dev).snapList;
            ASSERT_EQ(stored.size(), c.count);
            if (c.count)
                EXPECT_EQ(stored.last().value("UUId").toString(), QStringLiteral("u%1").arg(c.count - 1));
        }
    }
}

TEST_F(ChainTest, a_short_slice_ends_the_listing_with_what_arrived)
{
    KvFaceSearchSession s(true, wire.transport());
    s.requestListing(&dev, 15000);
    EXPECT_EQ(s.takeListing(&dev, listingReply(listing(9000))), Listing::Stored);
    EXPECT_EQ(wire.sent.size(), 1);
    EXPECT_EQ(s.m_faceResultMap.value(&dev).snapList.size(), 9000);
}

TEST_F(ChainTest, the_listing_request_carries_the_keys_a_device_reads)
{
    KvFaceSearchSession s(true, wire.transport());
    s.requestListing(&dev, 5, 1);
    const QJsonObject d = wire.sent.last().data();
    EXPECT_EQ(wire.sent.last().request.value("msgType").toString(), "AI_getSnapedFaces");
    EXPECT_EQ(d.value("Engine").toInt(), 1);
    EXPECT_EQ(d.value("MatchedFaces").toInt(), 1);
    EXPECT_EQ(d.value("SimpleInfo").toInt(), 1);
    EXPECT_EQ(d.value("WithBackgroud").toInt(), 0);
    EXPECT_FALSE(wire.sent.last().queued);
}

TEST_F(ChainTest, an_empty_listing_empties_face_results_but_keeps_object_results)
{
    for (bool faces : {true, false}) {
        KvFaceSearchSession s(faces, wire.transport());
        s.setListing(&dev, listing(3));
        s.requestListing(&dev, 0);
        EXPECT_EQ(s.takeListing(&dev, listingReply({}, faces)), Listing::Empty);
        const int left = faces ? s.m_faceResultMap.value(&dev).snapList.size() : s.m_hvResultMap.value(&dev).snapList.size();
        EXPECT_EQ(left, faces ? 0 : 3);
    }
}

// A repeated record used to end the reply's handling: the page was never
// shown and the wait ran to its limit.
TEST_F(ChainTest, page_records_skip_a_repeat_and_keep_the_rest_of_the_reply)
{
    KvFaceSearchSession s(true, wire.transport());
    QList<QJsonObject> l = listing(4);
    l[1].insert("Similarity", 85);
    l[1].insert("MatchedId", 7);
    s.setListing(&dev, l);
    ASSERT_TRUE(s.fetchPage(&dev, 0, kSortOldestFirst));
    ASSERT_EQ(s.m_faceByIdPending, 4);
    EXPECT_EQ(s.takePageRecords(&dev, recordsReply({"u0"})), Step::Waiting);
    // The device repeats u0 beside two new faces, and sends a face not listed.
    EXPECT_EQ(s.takePageRecords(&dev, recordsReply({"u0", "u1", "u2", "zz"})), Step::Waiting);
    EXPECT_EQ(s.takePageRecords(&dev, recordsReply({"u3"})), Step::Waiting);
    EXPECT_EQ(s.takePageRecords(&dev, recordsReply({"u3"})), Step::Complete);
    const QList<QJsonObject> page = s.m_faceResultMap.value(&dev).pageList;
    EXPECT_EQ(uuids(page), range(0, 3));
    // The listing's similarity and match id win over the record's own.
    EXPECT_EQ(page[1].value("Similarity").toInt(), 85);
    EXPECT_EQ(page[1].value("MatchedId").toInt(), 7);
    EXPECT_EQ(page[0].value("Similarity").toInt(), 1);
    EXPECT_FALSE(page[0].contains("MatchedId"));
    // Replies after the page is complete are ignored.
    EXPECT_EQ(s.takePageRecords(&dev, recordsReply({"u2"})), Step::Ignored);
    EXPECT_EQ(wire.dropped.last().second, kMsgFacesById);
}

TEST_F(ChainTest, a_failed_page_request_counts_for_the_pages_own_kind_and_never_completes_the_page)
{
    for (bool faces : {true, false}) {
        KvFaceSearchSession s(faces, wire.transport());
        s.setListing(&dev, listing(3));
        ASSERT_TRUE(s.fetchPage(&dev, 0, kSortOldestFirst));
        int &mine = faces ? s.m_faceByIdPending : s.m_hvByIdPending;
        int &other = faces ? s.m_hvByIdPending : s.m_faceByIdPending;
        other = 5; // whatever the other kind holds stays
        DeviceIteminfo *shown = nullptr;
        EXPECT_EQ(s.takePageRecords(&dev, recordsReply({"u0"}, faces)), Step::Waiting);
        EXPECT_EQ(s.pageRequestFailed(shown), Step::Waiting);
        EXPECT_EQ(mine, 1);
        EXPECT_EQ(other, 5);
        EXPECT_EQ(s.pageRequestFailed(shown), Step::Waiting);
        EXPECT_EQ(shown, nullptr);
        EXPECT_EQ(mine, 0);
        EXPECT_EQ(s.pageRequestFailed(shown), Step::Ignored);
        // Nothing awaited any more: a late reply completes nothing either.
        EXPECT_EQ(s.takePageRecords(&dev, recordsReply({"u1"}, faces)), Step::Ignored);
    }
}

TEST_F(ChainTest, matched_faces_are_asked_for_the_sorted_page_and_paired_by_position)
{
    struct Case {
        int start;
        int sort;
        QStringList matched;
    };
    // Every face is matched except those whose match id is 0 or whose MD5 is
    // missing (u3 and u5).
    const QList<Case> cases = {
        {0, kSortNewestFirst, QStringList{range(2, 2)} + range(4, 4) + range(6, 29)},
        {28, kSortNewestFirst, range(0, 1)},
        {28, kSortOldestFirst, range(28, 29)},
    };
    for (const Case &c : cases) {
        wire.sent.clear();
        KvFaceSearchSession s(true, wire.transport());
        QList<QJsonObject> l = listing(30);
        for (int i = 0; i < l.size(); ++i) {
            l[i].insert("MatchedFaceId", i == 3 ? 0 : 100 + i);
            if (i != 5)
                l[i].insert("MatchedMD5", "m");
        }
        s.setListing(&dev, l);
        ASSERT_TRUE(s.requestMatchedFaces(&dev, c.start, c.sort));
        ASSERT_EQ(wire.sent.size(), 1);
        EXPECT_EQ(wire.sent[0].path, kPathAddedFacesById);
        const QJsonArray ids = wire.sent[0].data().value("FacesId").toArray();
        ASSERT_EQ(ids.size(), c.matched.size());
        EXPECT_EQ(ids.first().toInt(), 100 + c.matched.first().mid(1).toInt());
        QStringList matched;
        for (const QVariant &v : s.m_faceResultMap.value(&dev).matchedIds)
            matched << v.toString();
        EXPECT_EQ(matched, c.matched);
        // The reply pairs by position; a short array leaves empty records.
        QJsonArray info;
        info.append(QJsonObject{{"Name", "first"}});
        s.takeMatchedFaces(&dev, {{"FaceInfo", info}});
        const auto map = s.m_faceResultMap.value(&dev).matchedFaceMap;
        EXPECT_EQ(map.value(c.matched.first()).value("Name").toString(), "first");
        EXPECT_TRUE(map.contains(c.matched.last()));
        EXPECT_TRUE(map.value(c.matched.last()).isEmpty() || c.matched.size() == 1);
    }
}

TEST_F(ChainTest, a_page_without_matches_asks_nothing_and_empties_the_old_matches)
{
    KvFaceSearchSession s(true, wire.transport());
    s.setListing(&dev, listing(3));
    FaceSearchResult r = s.m_faceResultMap.value(&dev);
    r.matchedIds = {QVariant("u9")};
    s.m_faceResultMap.insert(&dev, r);
    EXPECT_FALSE(s.requestMatchedFaces(&dev, 0, kSortOldestFirst));
    EXPECT_TRUE(wire.sent.isEmpty());
    EXPECT_TRUE(s.m_faceResultMap.value(&dev).matchedIds.isEmpty());
    DeviceIteminfo other{nullptr};
    EXPECT_FALSE(s.requestMatchedFaces(&other, 0, kSortOldestFirst));
    EXPECT_TRUE(s.m_faceResultMap.contains(&other));
}

TEST_F(ChainTest, a_forgotten_device_loses_its_results_and_its_listing_in_progress)
{
    KvFaceSearchSession s(true, wire.transport());
    s.setListing(&dev, listing(3));
    s.requestListing(&dev, 20000);
    s.forgetDevice(&dev);
    EXPECT_FALSE(s.m_faceResultMap.contains(&dev));
    // A late slice is taken as a listing nobody asked for: complete as is.
    EXPECT_EQ(s.takeListing(&dev, listingReply(listing(2))), Listing::Stored);
    EXPECT_EQ(wire.sent.size(), 1);
}

TEST(FaceIdStringOrder, letters_first_then_numbers_by_value)
{
    QList<kvFaceIdString> keys = {kvFaceIdString::fromString("L:1"), kvFaceIdString::fromString("G:10"),
                                  kvFaceIdString::fromString("G:9")};
    std::sort(keys.begin(), keys.end());
    QStringList text;
    for (const kvFaceIdString &k : keys)
        text << k.toString();
    EXPECT_EQ(text, (QStringList{"G:9", "G:10", "L:1"}));
}

TEST(MonthContext, date_and_kind_travel_in_the_user_value)
{
    for (const QDate &d : {QDate(2024, 3, 15), QDate(1999, 12, 31), QDate(2100, 1, 1)})
        for (int kind : {1, 2}) {
            const MonthContext c = unpackMonthContext(packMonthContext(d, kind));
            EXPECT_TRUE(c.valid());
            EXPECT_EQ(c.date, d);
            EXPECT_EQ(c.kind, kind);
        }
    EXPECT_FALSE(unpackMonthContext(0).valid());
    EXPECT_FALSE(unpackMonthContext(-5).valid());
    EXPECT_EQ(markedDays(QJsonArray{0, 1, 0, 2}), (QList<int>{2, 4}));
    EXPECT_EQ(markedDays(QJsonArray{"1", 0, "0"}), QList<int>{1});
}

TEST_F(ChainTest, a_month_search_posts_the_kind_of_the_page_with_its_context)
{
    for (bool faces : {true, false}) {
        wire.sent.clear();
        KvFaceSearchSession s(faces, wire.transport());
        ASSERT_TRUE(s.sendMonthSearch(&dev, QDate(2024, 3, 15), 1));
        ASSERT_EQ(wire.sent.size(), 1);
        const Sent &m = wire.sent[0];
        EXPECT_EQ(m.path, kPathMonthSearch);
        EXPECT_EQ(m.msgType, faces ? 250 : 251);
        EXPECT_EQ(m.request,
                  (QJsonObject{{"version", "1.0"},
                               {"data", QJsonObject{{"channel", QJsonArray()},
                                                    {"search_type", faces ? "FD" : "PVD"},
                                                    {"start_date", "03/15/2024"},
                                                    {"stream_type", "Mainstream"}}}}));
        EXPECT_EQ(unpackMonthContext(m.param).date, QDate(2024, 3, 15));
        wire.refusing << &dev;
        EXPECT_FALSE(s.sendMonthSearch(&dev, QDate(2024, 3, 15), 1));
        wire.refusing.clear();
    }
}
