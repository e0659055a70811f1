// Paging requests to the current device and the compare picture list.
#include "FaceOpsTestAids.h"

using namespace faceops;

namespace {

QList<QJsonObject> snaps(int n, int withImageFrom = -1)
{
    QList<QJsonObject> out;
    for (int i = 0; i < n; ++i) {
        QJsonObject r{{"UUId", i}, {"Chn", i % 2}};
        if (withImageFrom >= 0 && i >= withImageFrom)
            r.insert("FaceImage", "img");
        out << r;
    }
    return out;
}

QList<int> ids(const QJsonObject &data, const char *key)
{
    QList<int> out;
    for (const QJsonValue &v : data.value(QLatin1String(key)).toArray())
        out << v.toInt();
    return out;
}

QList<int> range(int first, int last)
{
    QList<int> out;
    for (int i = first; i <= last; ++i)
        out << i;
    return out;
}

} // namespace

TEST_F(FaceOpsTest, stepping_counts_split_the_remaining_total)
{
    own->OnOperateRsp(QJsonObject(), device.get());
    sent.clear();
    own->m_nAttendRemain = 450;
    for (int i = 0; i < 4; ++i)
        own->getSnapFacePics();
    own->m_nFeatureRemain = 120;
    for (int i = 0; i < 3; ++i)
        own->getSnapedFeaturesId();
    QList<int> counts;
    for (const QJsonObject &s : sent)
        counts << s.value("data").toObject().value("Count").toInt();
    EXPECT_EQ(counts, (QList<int>{200, 200, 50, 50, 50, 20}));
    EXPECT_EQ(own->m_nAttendRemain, 0);
    EXPECT_EQ(own->m_nFeatureRemain, 0);
    EXPECT_EQ(sent.first().value("msgType").toString(), QStringLiteral("AI_getSnapedFaces"));
    EXPECT_EQ(sent.first().value("data").toObject().value("MsgId").toString(), QStringLiteral("On_Attendanceget_VMS"));
    EXPECT_EQ(sent.first().value("data").toObject().value("WithBackgroud"), QJsonValue(1));
    own->m_nRepeatRemain = -5;
    own->getSnapedFaceByPage();
    EXPECT_EQ(own->m_nRepeatRemain, 0);
    EXPECT_EQ(sent.size(), 6);
}

TEST_F(FaceOpsTest, page_origins_follow_the_sort_order)
{
    own->OnOperateRsp(QJsonObject(), device.get());
    sent.clear();
    own->m_lstSnapedFaces = snaps(100);
    struct Case {
        int sort, start, first, last;
    } const cases[] = {{1, 0, 72, 99}, {0, 0, 0, 27}, {1, 84, 0, 27}, {0, 84, 84, 99}, {1, 28, 44, 71}};
    for (const Case &c : cases) {
        own->m_nFaceSortIndex = c.sort;
        EXPECT_TRUE(own->getPicForPage(c.start));
        EXPECT_EQ(ids(lastData(), "UUIds"), range(c.first, c.last)) << c.sort << " " << c.start;
    }
    EXPECT_EQ(sent.last().value("msgType").toString(), QStringLiteral("AI_getSnapedFacesById"));
    EXPECT_EQ(lastData().value("WithFeature"), QJsonValue(1));
}

TEST_F(FaceOpsTest, complete_page_is_shown_without_a_request)
{
    own->OnOperateRsp(QJsonObject(), device.get());
    sent.clear();
    QSignalSpy ready(own, &FaceOperateObj::updatePicForPageReq);
    own->m_lstSnapedFaces = snaps(40, 0);
    EXPECT_FALSE(own->getPicForPage(0));
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(own->m_lstFacePage.size(), 28);
    EXPECT_TRUE(sent.isEmpty());
    // Half complete: only the missing ones are asked for.
    own->m_lstSnapedFaces = snaps(28, 14);
    EXPECT_TRUE(own->getPicForPage(0));
    EXPECT_EQ(ids(lastData(), "UUIds"), range(0, 13));
    EXPECT_EQ(own->m_lstFacePage.size(), 14);
}

TEST_F(FaceOpsTest, group_page_beyond_the_end_sends_empty_ids)
{
    own->OnOperateRsp(QJsonObject(), device.get());
    sent.clear();
    own->m_lstGrpFaceIds = {5000000000LL, 2, 3};
    own->getGrpFacePicForPage(1);
    EXPECT_EQ(lastData().value("FacesId").toArray(), (QJsonArray{2, 3}));
    own->getGrpFacePicForPage(28);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(lastData().value("FacesId").toArray().isEmpty());
    EXPECT_EQ(lastData().value("MsgId").toString(), QStringLiteral("selDev_VMS"));
}

TEST_F(FaceOpsTest, paging_sends_nothing_once_the_device_is_gone)
{
    own->OnOperateRsp(QJsonObject(), device.get());
    sent.clear();
    auto *page = new FaceOperateObj;
    page->OnOperateRsp(QJsonObject(), device.get());
    sent.clear();
    page->m_lstSnapedFaces = snaps(10);
    page->m_nAttendRemain = 10;
    shared.reset();
    device.reset();
    EXPECT_EQ(page->currentDevice(), nullptr);
    EXPECT_TRUE(page->getPicForPage(0));
    page->getSnapFacePics();
    EXPECT_TRUE(sent.isEmpty());
    delete page;
}

TEST_F(FaceOpsTest, empty_counts_show_empty_pages)
{
    QSignalSpy face(own, &FaceOperateObj::updatePicForPageReq);
    QSignalSpy faceEx(own, &FaceOperateObj::updatePicForPageReqEx);
    QSignalSpy hv(own, &FaceOperateObj::updateHVPicForPageReq);
    own->m_lstFacePage = snaps(2);
    own->getAllPicUUID(0);
    FaceOperateObj::s_EngineType = 1;
    own->getAllPicUUID(0);
    own->getAllHVPicUUID(0);
    EXPECT_EQ(face.count(), 1);
    EXPECT_EQ(faceEx.count(), 1);
    EXPECT_EQ(hv.count(), 1);
    EXPECT_TRUE(own->m_lstFacePage.isEmpty());
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(FaceOpsTest, compare_list_adds_selects_and_deletes_by_ui_id)
{
    QSignalSpy added(own, &FaceOperateObj::addComparePicFinish);
    const QJsonObject a{{"UIid", 1}, {"Name", "a"}};
    const QJsonObject a2{{"UIid", 1}, {"Name", "other"}};
    const QJsonObject b{{"UIid", 2}};
    own->AddComparePicInfo({a, b, a, a2});
    EXPECT_EQ(own->m_lstComparePic, (QList<QJsonObject>{a, b, a2}));
    own->AddComparePicInfo({});
    ASSERT_EQ(added.count(), 2);
    EXPECT_EQ(added.at(1).at(0).toInt(), 0);

    EXPECT_TRUE(own->getSelComparePic(b).value("bSelOnUi").toBool());
    EXPECT_TRUE(own->getSelComparePic(QJsonObject{{"UIid", 9}}).isEmpty());
    EXPECT_FALSE(own->m_lstComparePic.at(0).value("bSelOnUi").toBool());
    own->switchComparePicSel({QJsonObject{{"UIid", 1}}});
    EXPECT_TRUE(own->m_lstComparePic.at(0).value("bSelOnUi").toBool());
    EXPECT_FALSE(own->m_lstComparePic.at(1).value("bSelOnUi").toBool());
    own->switchComparePicSel({});
    for (const QJsonObject &e : own->m_lstComparePic)
        EXPECT_FALSE(e.value("bSelOnUi").toBool());

    QList<QJsonObject> fresh{QJsonObject{{"UIid", 7}}};
    own->checkPiclsExist({a2, b}, fresh);
    EXPECT_EQ(fresh.size(), 1);
    own->checkPiclsExist({QJsonObject{{"UIid", 3}}}, fresh);
    EXPECT_EQ(fresh.size(), 2);

    // Both entries with UIid 1 go.
    own->delSelComparePic({QJsonObject{{"UIid", 1}}});
    EXPECT_EQ(own->m_lstComparePic.size(), 1);
    own->m_lstComparePic.clear();
    own->m_lstComparePicEx = {a, b};
    own->delSelComparePic({b});
    EXPECT_EQ(own->m_lstComparePicEx, QList<QJsonObject>{a});
}

TEST_F(FaceOpsTest, lookups_by_uuid_and_channel)
{
    addChannels(2);
    own->m_lstSnapedFaces = snaps(3);
    own->m_lstLookup = {QJsonObject{{"UUId", "u-9"}, {"Chn", 1}}};
    own->m_lstHVPage = {QJsonObject{{"UUId", 4}, {"Chn", 1}}};
    EXPECT_EQ(own->getJsonObjForID(2, 0).value("UUId").toInt(), 2);
    EXPECT_TRUE(own->getJsonObjForID(2, 1).isEmpty());
    EXPECT_TRUE(own->getJsonObjForID(99, 0).isEmpty());
    EXPECT_TRUE(own->getJsonObjForID(2, 5).isEmpty());
    EXPECT_EQ(own->getJsonObjForID(QStringLiteral("u-9"), 2).value("Chn").toInt(), 1);
    EXPECT_EQ(own->getChByPicID(1, 0, 0), nullptr); // no current device yet
    own->OnOperateRsp(QJsonObject(), device.get());
    EXPECT_EQ(own->getChByPicID(1, 0, 0), channels.at(1));
    EXPECT_EQ(own->getChByPicID(4, 1, 0), channels.at(1));
    EXPECT_EQ(own->getChByPicID(4, 3, 0), channels.at(0));
    EXPECT_EQ(lookups.last(), QStringLiteral("12 0 2"));
    EXPECT_TRUE(FaceOperateObj::CleanArray(QJsonArray{1, 2}).isEmpty());
}
