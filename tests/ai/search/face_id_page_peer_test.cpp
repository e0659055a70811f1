// The face search page end to end on two recorders, each the device role of
// http_peers.py with its own catalogue and request log, reached through the
// devices' HTTP clients, request queues and AI request objects. The reply
// handlers of the page's other half are played by a small parser installed
// through the page's seam: a current search answer asks for the listing, a
// listing is stored.
#include "AiPeerAids.h"
#include "FaceIdPageAids.h"
#include "KvClientSvgPushBtn.h"
#include "KvXPComboBox.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

using namespace faceidtest;
using namespace kvfacesearch;

namespace {

constexpr int kPeerSnaps = 30;
const QDateTime kPeerFirst(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC);

QJsonObject peerCatalogue(const QString &prefix, double searchDelay)
{
    QJsonArray faces;
    for (int i = 0; i < kPeerSnaps; ++i)
        faces.append(QJsonObject{{"UUId", QStringLiteral("%1-%2").arg(prefix).arg(i)},
                                 {"Chn", 0},
                                 {"StartTime", double(kPeerFirst.addSecs(60 * i).toSecsSinceEpoch())},
                                 {"FaceImage", pickertest::picture(i)}});
    QJsonObject cat{{"faces", faces}};
    if (searchDelay > 0)
        cat.insert("knobs", QJsonObject{{kPathFaceSearch, QJsonObject{{"delay", searchDelay}}}});
    return cat;
}

class FaceIdPagePeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qRegisterMetaType<QJsonObject>();
        pickertest::loadLanguage();
        ASSERT_TRUE(dir.isValid());
        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
        KvFaceID::setReplyParser([this](KvFaceID *page, DeviceIteminfo *dev, const QJsonObject &data) {
            onReply(page, dev, data);
        });
    }
    void TearDown() override
    {
        page.reset();
        KvFaceID::setReplyParser(nullptr);
        for (QProcess *p : {&gatePeer, &yardPeer})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        // The devices' HTTP clients go before the network manager they use.
        for (DeviceIteminfo *d : {tree.gate, tree.yard}) {
            delete d->m_httpObj;
            d->m_httpObj = nullptr;
        }
        kvhttp::setSharedManager(nullptr);
        manager.reset();
    }
    void start(double searchDelay = 0)
    {
        pickertest::writeJson(dir.filePath("gate.json"), peerCatalogue("g", searchDelay));
        pickertest::writeJson(dir.filePath("yard.json"), peerCatalogue("y", searchDelay));
        const int gatePort = aitest::startAiDevicePeer(gatePeer, dir.filePath("gate.json"), dir.filePath("gate.log"));
        const int yardPort = aitest::startAiDevicePeer(yardPeer, dir.filePath("yard.json"), dir.filePath("yard.log"));
        ASSERT_GT(gatePort, 0);
        ASSERT_GT(yardPort, 0);
        aitest::openHttpSession(tree.gate, gatePort);
        aitest::openHttpSession(tree.yard, yardPort);
        page = std::make_unique<KvFaceID>(true, nullptr);
        page->show();
        ASSERT_TRUE(tree.check(101, true));
        ASSERT_TRUE(tree.check(103, true));
        ASSERT_TRUE(tree.check(201, true));
    }
    // The other half's handlers this test needs.
    void onReply(KvFaceID *p, DeviceIteminfo *dev, const QJsonObject &data)
    {
        const QString msgId = data.value("MsgId").toString();
        if (msgId == kMsgSearchFaces) {
            ++currentAnswers[dev];
            const QJsonObject listing{
                {"msgType", "AI_getSnapedFaces"},
                {"data", QJsonObject{{"MsgId", "FaceID_getSnapedFaces_VMS"}, {"StartIndex", 0},
                                     {"Count", data.value("Count").toInt()}, {"SimpleInfo", 1},
                                     {"MatchedFaces", 1}, {"WithFaceImage", 0}}}};
            FaceOperateObj::sendRequest(dev, listing, "/API/AI/SnapedFaces/GetByIndex", kMsgType, kTimeoutSec);
        } else if (msgId == "FaceID_getSnapedFaces_VMS") {
            QList<QJsonObject> snaps;
            for (const QJsonValue &v : data.value("SnapedFaceInfo").toArray()) {
                QJsonObject o = v.toObject();
                o.remove("FaceImage");
                snaps << o;
            }
            p->session().setListing(dev, snaps);
            if (dev == p->currentDevice())
                p->updatePageCountRsp(snaps.size());
        }
    }
    QList<QJsonObject> logged(const QString &name, const QString &path) const
    {
        QList<QJsonObject> out;
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value("ai").toString() == path)
                out << o;
        }
        return out;
    }
    bool waitFor(const std::function<bool()> &condition) { return pickertest::waitFor(condition); }

    QTemporaryDir dir;
    pickertest::FaceServices faceServices;
    TwoDeviceTree tree;
    WaitCloser waits;
    std::unique_ptr<QNetworkAccessManager> manager;
    QProcess gatePeer;
    QProcess yardPeer;
    std::unique_ptr<KvFaceID> page;
    QMap<DeviceIteminfo *, int> currentAnswers;
};

} // namespace

TEST_F(FaceIdPagePeerTest, a_search_on_two_recorders_sends_the_logged_bodies_and_page_two_fetches_the_oldest_two)
{
    start();
    page->form().m_pSortComboBox->setCurrentIndex(kSortNewestFirst); // no results yet: nothing fetched
    page->form().m_pBtnSearch->click();
    ASSERT_TRUE(waitFor([&] {
        return !logged("gate.log", kPathFaceSearch).isEmpty() && !logged("yard.log", kPathFaceSearch).isEmpty();
    }));
    const QJsonObject gate = logged("gate.log", kPathFaceSearch).first();
    const QJsonObject yard = logged("yard.log", kPathFaceSearch).first();
    EXPECT_EQ(gate.value("msgType").toString(), "AI_searchSnapedFaces");
    EXPECT_EQ(gate.value("data").toObject().value("Chn").toArray(), (QJsonArray{0, 2}));
    EXPECT_EQ(yard.value("data").toObject().value("Chn").toArray(), QJsonArray{0});
    EXPECT_EQ(gate.value("data").toObject().value("MsgId").toString(), kMsgSearchFaces);
    ASSERT_TRUE(waitFor([&] {
        return page->session().m_faceResultMap.value(tree.gate).snapList.size() == kPeerSnaps &&
               page->session().m_faceResultMap.value(tree.yard).snapList.size() == kPeerSnaps;
    }));
    EXPECT_EQ(page->facePageCount(), 2);
    page->form().m_pBtnNext->click();
    ASSERT_TRUE(waitFor([&] { return logged("gate.log", kPathFaceById).size() == 2; }));
    const QList<QJsonObject> byId = logged("gate.log", kPathFaceById);
    EXPECT_EQ(byId[0].value("data").toObject().value("UUIds").toArray(), QJsonArray{"g-0"});
    EXPECT_EQ(byId[1].value("data").toObject().value("UUIds").toArray(), QJsonArray{"g-1"});
    EXPECT_TRUE(logged("yard.log", kPathFaceById).isEmpty());
}

TEST_F(FaceIdPagePeerTest, of_two_quick_searches_the_second_leaves_only_after_the_first_is_answered)
{
    start(0.5);
    int searchAnswers = 0;
    QObject::connect(tree.ops(tree.gate), &FaceOperateObj::FaceID_Req, [&](const QJsonObject &r) {
        searchAnswers += r.value("data").toObject().value("MsgId").toString() == kMsgSearchFaces ? 1 : 0;
    });
    page->form().m_pBtnSearch->click();
    page->form().m_pBtnSearch->click();
    EXPECT_TRUE(page->session().searchWaiting(tree.gate));
    ASSERT_TRUE(waitFor([&] { return searchAnswers == 1; }));
    // The first answer let the second search leave; only its answer counts.
    ASSERT_TRUE(waitFor([&] { return searchAnswers == 2; }));
    EXPECT_EQ(logged("gate.log", kPathFaceSearch).size(), 2);
    EXPECT_EQ(currentAnswers.value(tree.gate), 1);
    EXPECT_FALSE(page->session().searchInFlight(tree.gate));
}

TEST_F(FaceIdPagePeerTest, compare_pictures_reach_every_tab_device_and_closing_the_page_stops_each_search)
{
    start();
    QMap<kvFaceIdString, QJsonObject> pictures;
    pictures.insert(page->session().addLocalPicture(),
                    QJsonObject{{"Id", -1}, {"GrpId", 1}, {"Image1", pickertest::picture(3)}, {"UIid", 1}});
    page->OnFillComparePicJson(pictures, {tree.gate, tree.yard}, true, kMsgAddCompare);
    ASSERT_TRUE(waitFor([&] {
        return page->session().m_comparePicMap.value(pictures.firstKey()).size() == 2 &&
               page->session().awaitedUploadAnswers() == 0;
    }));
    for (const char *log : {"gate.log", "yard.log"}) {
        const QList<QJsonObject> adds = logged(log, kPathCompareAdd);
        ASSERT_EQ(adds.size(), 1) << log;
        EXPECT_EQ(adds[0].value("data").toObject().value("Count").toInt(), 1);
    }
    page.reset();
    ASSERT_TRUE(waitFor([&] {
        return logged("gate.log", kPathFaceStop).size() == 1 && logged("yard.log", kPathFaceStop).size() == 1;
    }));
    EXPECT_EQ(logged("gate.log", kPathFaceStop)[0].value("msgType").toString(), "AI_stopSearchSnapedFaces");
}
