// The search and paging state of picking face pictures from a device: the
// six requests, page counts and buttons, id slices, ids that stop at the
// reply's array, repeats skipped one by one, and a page shown once every
// request is answered or failed.
#include "KvDevFacePicPaging.h"
#include "PictureTestAids.h"

#include <limits>

using pictest::PictureTest;
using Paging = KvDevFacePicPaging;

namespace {

QJsonObject snapIdsReply(int from, int n)
{
    QJsonArray info;
    for (int i = 0; i < n; ++i)
        info.append(QJsonObject{{"UUId", QStringLiteral("u%1").arg(from + i)}});
    return QJsonObject{{"MsgId", Paging::msgId(Paging::GetSnapedFaces)}, {"SnapedFaceInfo", info}};
}

QJsonObject snapRecord(int i) { return QJsonObject{{"UUId", QStringLiteral("u%1").arg(i)}, {"Chn", i}}; }

} // namespace

TEST_F(PictureTest, paging_requests_carry_their_ids_paths_and_members)
{
    const QJsonObject search = Paging::searchSnapedFaces(QDateTime(QDate(2024, 5, 10), QTime(0, 0)),
                                                         QDateTime(QDate(2024, 5, 16), QTime(23, 59, 59)), {0, 3});
    EXPECT_EQ(search.value("msgType").toString(), QStringLiteral("AI_searchSnapedFaces"));
    const QJsonObject d = search.value("data").toObject();
    EXPECT_EQ(d.value("MsgId").toString(), QStringLiteral("SelDevPicDialog_searchSnapedFaces_VMS"));
    EXPECT_EQ(d.value("StartTime").toString(), QStringLiteral("2024-05-10 00:00:00"));
    EXPECT_EQ(d.value("EndTime").toString(), QStringLiteral("2024-05-16 23:59:59"));
    EXPECT_EQ(d.value("Chn").toArray(), (QJsonArray{0, 3}));
    EXPECT_EQ(d.value("Similarity").toInt(), -1);

    struct Case {
        QJsonObject request;
        Paging::Step step;
        const char *path;
        QJsonObject members;
    };
    const Case cases[] = {
        {Paging::getSnapedFaces(10000, 5, 1, 0), Paging::GetSnapedFaces, "/API/AI/SnapedFaces/GetByIndex",
         {{"StartIndex", 10000}, {"Count", 5}, {"Engine", 1}, {"WithBackgroud", 0}, {"SimpleInfo", 1}}},
        {Paging::getSnapedFaces(0, 5, 0, 1), Paging::GetSnapedFaces, "/API/AI/SnapedFaces/GetByIndex",
         {{"MatchedFaces", 1}, {"WithBackgroud", 1}}},
        {Paging::getSnapedFacesById({"u1"}, 1), Paging::GetSnapedFacesById, "/API/AI/SnapedFaces/GetById",
         {{"UUIds", QJsonArray{"u1"}}, {"WithFaceImage", 1}, {"WithFeature", 1}}},
        {Paging::searchAddedFaces(7), Paging::SearchAddedFaces, "/API/AI/AddedFaces/Search",
         {{"FaceInfo", QJsonArray{QJsonObject{{"GrpId", 7}}}}}},
        {Paging::getAddedFaces(0, 3), Paging::GetAddedFaces, "/API/AI/AddedFaces/GetByIndex",
         {{"StartIndex", 0}, {"Count", 3}, {"SimpleInfo", 1}}},
        {Paging::getAddedFacesById({5, 9}), Paging::GetAddedFacesById, "/API/AI/AddedFaces/GetById",
         {{"FacesId", QJsonArray{5, 9}}, {"WithImage", 1}, {"SimpleInfo", 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const QJsonObject data = c.request.value("data").toObject();
        EXPECT_EQ(Paging::stepOf(data), int(c.step));
        EXPECT_EQ(Paging::path(c.step), QLatin1String(c.path));
        for (auto it = c.members.begin(); it != c.members.end(); ++it)
            EXPECT_EQ(data.value(it.key()), it.value()) << it.key().toStdString();
    }
    // The group steps spell "Get" with a capital; one letter's case differs: no step.
    EXPECT_EQ(Paging::stepOf({{"MsgId", "SelDevPicDialog_getAddedFaces_VMS"}}), 0);
    EXPECT_EQ(Paging::stepOf({{"MsgId", "SelDevPicDialog_GetAddedFaces_VMS"}}), int(Paging::GetAddedFaces));
}

TEST_F(PictureTest, paging_counts_pages_and_moves_within_them)
{
    struct Case {
        qint64 total;
        const char *label;
        qint64 pages;
    };
    for (const Case &c : {Case{0, "/1", 0}, Case{28, "/1", 1}, Case{29, "/2", 2}, Case{56, "/2", 2},
                          Case{57, "/3", 3}}) {
        SCOPED_TRACE(c.total);
        Paging p;
        p.setTotal(c.total);
        EXPECT_EQ(p.pageLabel(), QLatin1String(c.label));
        EXPECT_EQ(p.pageCount(), c.pages);
        EXPECT_EQ(p.currentPage(), 0);
        EXPECT_FALSE(p.firstEnabled());
        EXPECT_EQ(p.nextEnabled(), c.pages > 1);
    }
    Paging none;
    none.setTotal(0);
    for (auto m : {Paging::First, Paging::Prev, Paging::Next, Paging::Last})
        EXPECT_FALSE(none.move(m));

    Paging p;
    p.setTotal(5 * 28);
    EXPECT_FALSE(p.move(Paging::Prev));
    EXPECT_TRUE(p.move(Paging::Last));
    EXPECT_EQ(p.currentPage(), 4);
    EXPECT_FALSE(p.move(Paging::Next));
    EXPECT_TRUE(p.jumpTo(QStringLiteral("3")));
    EXPECT_EQ(p.currentPage(), 2);
    EXPECT_EQ(Paging::pageStart(p.currentPage()), 56);
    EXPECT_TRUE(p.firstEnabled());
    EXPECT_TRUE(p.nextEnabled());
    for (const char *bad : {"0", "", "x", "666666667", "-2"})
        EXPECT_FALSE(p.jumpTo(QLatin1String(bad))) << bad;
    // The largest page box value: its start index needs 64 bits.
    EXPECT_TRUE(p.jumpTo(QStringLiteral("666666666")));
    EXPECT_EQ(Paging::pageStart(p.currentPage()), qint64(666666665) * 28);
    EXPECT_GT(Paging::pageStart(p.currentPage()), qint64(std::numeric_limits<int>::max()));
    EXPECT_FALSE(p.nextEnabled());
}

// One request for every id of a large result would make one huge reply that
// the device and the client must hold whole: slices of 10000 instead.
TEST_F(PictureTest, paging_asks_for_ids_in_slices_by_start_index)
{
    Paging p;
    p.setTotal(25000);
    QList<QPair<int, int>> slices;
    int start = 0;
    int count = 0;
    while (p.nextIdSlice(start, count)) {
        slices << qMakePair(start, count);
        p.takeSnapIds(snapIdsReply(start, count));
    }
    EXPECT_EQ(slices, (QList<QPair<int, int>>{{0, 10000}, {10000, 10000}, {20000, 5000}}));
    EXPECT_TRUE(p.allIdsReceived());
    ASSERT_EQ(p.snapIds().size(), 25000);
    EXPECT_EQ(p.snapIds().at(10000), QVariant("u10000"));
    // The last page holds what is left.
    p.setTotal(57);
    p.takeSnapIds(snapIdsReply(0, 57));
    EXPECT_EQ(p.snapPageIds(56), QList<QVariant>{"u56"});
    EXPECT_TRUE(p.snapPageIds(84).isEmpty());
    EXPECT_EQ(p.snapPageIds(0).size(), 28);
}

// A count past the array's end adds no face with id 0 and no empty tile
// (faces the device never sent), and a count far past it fills no memory.
TEST_F(PictureTest, paging_group_ids_and_faces_stop_at_the_array_end)
{
    Paging p;
    p.setTotal(3);
    p.takeGroupIds({{"Count", 3}, {"FaceInfo", QJsonArray{QJsonObject{{"Id", 11}}, QJsonObject{{"Id", 12}}}}});
    EXPECT_EQ(p.groupIds(), (QList<qint64>{11, 12})); // no face with id 0
    p.startPage(1);
    EXPECT_TRUE(p.takeGroupRecords({{"Count", 5}, {"FaceInfo", QJsonArray{QJsonObject{{"Id", 11}}}}}));
    EXPECT_EQ(p.pageFaces(), (QList<QJsonObject>{QJsonObject{{"Id", 11}}}));
    p.setTotal(2000000000);
    p.takeGroupIds({{"Count", 2000000000}, {"FaceInfo", QJsonArray{QJsonObject{{"Id", 13}}}}});
    EXPECT_EQ(p.groupIds(), QList<qint64>{13});
    p.startPage(1);
    EXPECT_TRUE(p.takeGroupRecords({{"Count", 2000000000}, {"FaceInfo", QJsonArray{QJsonObject{{"Id", 13}}}}}));
    EXPECT_EQ(p.pageFaces().size(), 1);
    // A group with no faces: an empty page.
    p.setTotal(0);
    EXPECT_TRUE(p.groupPageIds(0).isEmpty());
    p.startPage(1);
    EXPECT_TRUE(p.takeGroupRecords({{"Count", 0}}));
    EXPECT_TRUE(p.pageFaces().isEmpty());
}

TEST_F(PictureTest, paging_page_is_shown_when_every_request_is_answered_or_failed)
{
    Paging p;
    p.setTotal(3);
    p.takeSnapIds(snapIdsReply(0, 3));
    p.startPage(3);
    const auto reply = [](const QList<QJsonObject> &records) {
        QJsonArray arr;
        for (const QJsonObject &r : records)
            arr.append(r);
        return QJsonObject{{"SnapedFaceInfo", arr}};
    };
    EXPECT_FALSE(p.takeSnapRecords(reply({snapRecord(0)})));
    // A repeat is skipped; the other record of the same reply still counts.
    EXPECT_FALSE(p.takeSnapRecords(reply({snapRecord(0), snapRecord(1), snapRecord(9)})));
    EXPECT_EQ(p.pageFaces(), (QList<QJsonObject>{snapRecord(0), snapRecord(1)}));
    EXPECT_EQ(p.pendingRequests(), 1);
    // The last request fails: what arrived is shown.
    EXPECT_TRUE(p.takeFailure());
    EXPECT_EQ(p.pageFaces().size(), 2);
    // Late replies never drive the count below zero.
    EXPECT_TRUE(p.takeFailure());
    EXPECT_EQ(p.pendingRequests(), 0);

    // The media road: one request for the whole page.
    p.startPage(1);
    EXPECT_TRUE(p.takeSnapRecords(reply({snapRecord(2), snapRecord(1)})));
    EXPECT_EQ(p.pageFaces(), (QList<QJsonObject>{snapRecord(2), snapRecord(1)}));
}
