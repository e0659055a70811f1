// The search page's device side end to end over HTTP: two recorders, each the
// device role of http_peers.py with its own catalogue and request log, reached
// through their HTTP clients, request queues and AI request objects. The
// reply handlers of the page's other half are played here by a small driver
// that asks for the listing and stores it, as they will.
#include "AiPeerAids.h"
#include "KvTestSupport.h"
#include "FaceOperateObj.h"
#include "FaceOperateServices.h"
#include "KvFaceSearchSession.h"
#include "Model_ServiceLocator.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace kvfacesearch;

namespace {

constexpr int kWaitMs = 20000;
constexpr int kSnaps = 30;
const QDateTime kFirstSnap(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC);

QString jpeg(int n)
{
    QImage image(32, 40, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 41) % 360, 150, 210));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return QString::fromLatin1(bytes.toBase64());
}

void writeJson(const QString &path, const QJsonObject &content)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QJsonDocument(content).toJson(QJsonDocument::Compact));
}

// 30 snapped faces and objects, one a minute, with their pictures.
QJsonObject catalogueOf(int device)
{
    QJsonArray faces;
    QJsonArray objects;
    for (int i = 0; i < kSnaps; ++i) {
        const double when = double(kFirstSnap.addSecs(60 * i).toSecsSinceEpoch());
        const QString uuid = QStringLiteral("d%1-%2").arg(device).arg(i);
        faces.append(QJsonObject{{"UUId", uuid}, {"Chn", 0}, {"StartTime", when}, {"FaceImage", jpeg(i)}});
        objects.append(QJsonObject{{"UUId", uuid}, {"Chn", 0}, {"StartTime", when}, {"ObjectImage", jpeg(i)}});
    }
    return {{"faces", faces}, {"objects", objects}};
}

struct Recorder {
    QProcess peer;
    QString catalogue;
    QString log;
    std::unique_ptr<DeviceIteminfo> dev;
    FaceOperateObj *own = nullptr;
    QList<QJsonObject> replies;

    QList<QJsonObject> logged(const QString &path) const
    {
        QList<QJsonObject> out;
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value("ai").toString() == path)
                out << o;
        }
        return out;
    }
    int repliesOf(const QString &msgId) const
    {
        int n = 0;
        for (const QJsonObject &r : replies)
            n += r.value("data").toObject().value("MsgId").toString() == msgId ? 1 : 0;
        return n;
    }
};

class FaceSearchHttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qRegisterMetaType<QJsonObject>();
        ASSERT_TRUE(dir.isValid());
        kvfaceops::installServices();
        FaceOperateObj::env().notice = [this](const QString &text) { notices << text; };
        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
        for (int i = 0; i < 2; ++i) {
            auto r = std::make_unique<Recorder>();
            r->catalogue = dir.filePath(QStringLiteral("ai%1.json").arg(i));
            r->log = dir.filePath(QStringLiteral("log%1.jsonl").arg(i));
            writeJson(r->catalogue, catalogueOf(i));
            const int port = aitest::startAiDevicePeer(r->peer, r->catalogue, r->log);
            ASSERT_GT(port, 0);
            r->dev = std::make_unique<DeviceIteminfo>(nullptr);
            r->dev->m_name = QStringLiteral("Recorder %1").arg(i);
            aitest::openHttpSession(r->dev.get(), port);
            r->own = new FaceOperateObj(r->dev.get());
            r->dev->m_faceOperate = r->own;
            Recorder *raw = r.get();
            QObject::connect(r->own, &FaceOperateObj::FaceID_Req,
                             [this, raw](const QJsonObject &reply) { onReply(raw, reply); });
            recorders.push_back(std::move(r));
        }
    }
    void TearDown() override
    {
        for (auto &r : recorders) {
            if (r->peer.state() != QProcess::NotRunning) {
                r->peer.kill();
                r->peer.waitForFinished(kvtest::deadlineMs(10000));
            }
        }
        recorders.clear();
        kvhttp::setSharedManager(nullptr);
        manager.reset();
        Model_ServiceLocator::setFaceReportSink(nullptr);
        Model_ServiceLocator::setFaceOperateMaker(nullptr);
        FaceOperateObj::resetEnv();
    }

    // What the page's reply handlers do with the replies this test needs: a
    // current search reply asks for the listing, a listing is stored and the
    // page of `pageStart` fetched, picture replies are collected.
    void onReply(Recorder *r, const QJsonObject &reply)
    {
        r->replies << reply;
        const QJsonObject data = reply.value("data").toObject();
        const QString msgId = data.value("MsgId").toString();
        DeviceIteminfo *dev = r->dev.get();
        if (msgId == kMsgSearchFaces || msgId == kMsgSearchObjects) {
            if (!session->searchAnswered(dev))
                return;
            const bool faces = session->faces();
            const QJsonObject listing{
                {"msgType", faces ? "AI_getSnapedFaces" : "AI_getSnapedObjects"},
                {"data", QJsonObject{{"MsgId", faces ? "FaceID_getSnapedFaces_VMS" : "FaceID_GetSnapedObjects_VMS"},
                                     {"StartIndex", 0},
                                     {"Count", data.value("Count").toInt()},
                                     {"SimpleInfo", 1},
                                     {"MatchedFaces", 1},
                                     {"WithFaceImage", 0}}}};
            FaceOperateObj::sendRequest(dev, listing,
                                        faces ? "/API/AI/SnapedFaces/GetByIndex" : "/API/AI/SnapedObjects/GetByIndex",
                                        kMsgType, kTimeoutSec);
        } else if (msgId == "FaceID_getSnapedFaces_VMS" || msgId == "FaceID_GetSnapedObjects_VMS") {
            QList<QJsonObject> snaps;
            const QString key = session->faces() ? "SnapedFaceInfo" : "SnapedObjInfo";
            for (const QJsonValue &v : data.value(key).toArray()) {
                QJsonObject o = v.toObject();
                // The listing carries simple information only.
                o.remove("FaceImage");
                o.remove("ObjectImage");
                snaps << o;
            }
            session->setListing(dev, snaps);
            if (pageStart >= 0)
                session->fetchPage(dev, pageStart, sortIndex);
        } else if (msgId == kMsgFacesById || msgId == kMsgObjectsById) {
            int &pending = session->faces() ? session->m_faceByIdPending : session->m_hvByIdPending;
            pending = std::max(0, pending - 1);
            const QString key = session->faces() ? "SnapedFaceInfo" : "SnapedObjInfo";
            for (const QJsonValue &v : data.value(key).toArray()) {
                if (session->faces())
                    session->m_faceResultMap[dev].pageList << v.toObject();
                else
                    session->m_hvResultMap[dev].pageList << v.toObject();
            }
        } else if (msgId == kMsgAddCompare) {
            if (session->takeCompareAnswer(dev, data))
                ++uploadsComplete;
        }
    }

    bool waitFor(const std::function<bool()> &condition) { return kvtest::waitUntil(condition, kWaitMs); }
    QList<DeviceIteminfo *> devices() const
    {
        QList<DeviceIteminfo *> out;
        for (const auto &r : recorders)
            out << r->dev.get();
        return out;
    }
    static QJsonObject daySearch(int day)
    {
        const QDateTime start(QDate(2024, 3, day), QTime(0, 0));
        return faceSearchRequest(start, start.addDays(1).addSecs(-1), {0}, {}, {});
    }

    QTemporaryDir dir;
    std::unique_ptr<QNetworkAccessManager> manager;
    std::vector<std::unique_ptr<Recorder>> recorders;
    std::unique_ptr<KvFaceSearchSession> session = std::make_unique<KvFaceSearchSession>(true);
    QStringList notices;
    int pageStart = -1;
    int sortIndex = kSortOldestFirst;
    int uploadsComplete = 0;
};

QStringList askedUuids(const Recorder &r, const QString &path)
{
    QStringList out;
    for (const QJsonObject &o : r.logged(path))
        for (const QJsonValue &v : o.value("data").toObject().value("UUIds").toArray())
            out << v.toString();
    return out;
}

} // namespace

TEST_F(FaceSearchHttpTest, a_search_on_two_recorders_sends_the_logged_bodies_and_pages_newest_first)
{
    pageStart = kResultsPerPage;
    sortIndex = kSortNewestFirst;
    for (DeviceIteminfo *dev : devices())
        ASSERT_TRUE(session->sendSearch(dev, daySearch(1)));
    for (const auto &r : recorders) {
        ASSERT_TRUE(waitFor([&] { return r->logged(kPathFaceById).size() == 2 && r->repliesOf(kMsgFacesById) == 2; }))
            << r->dev->m_name.toStdString();
        const QList<QJsonObject> searches = r->logged(kPathFaceSearch);
        ASSERT_EQ(searches.size(), 1);
        EXPECT_EQ(searches.first().value("msgType").toString(), "AI_searchSnapedFaces");
        EXPECT_EQ(searches.first().value("data").toObject(), daySearch(1).value("data").toObject());
        // Page 2 of 30 hits, newest first: the listing's entries 0 and 1, one
        // queued request each.
        const int device = r.get() == recorders.front().get() ? 0 : 1;
        EXPECT_EQ(askedUuids(*r, kPathFaceById),
                  (QStringList{QStringLiteral("d%1-0").arg(device), QStringLiteral("d%1-1").arg(device)}));
        EXPECT_EQ(session->m_faceResultMap.value(r->dev.get()).snapList.size(), kSnaps);
    }
    EXPECT_EQ(session->m_faceByIdPending, 0);
    QList<QJsonObject> shown = session->m_faceResultMap.value(recorders.back()->dev.get()).pageList;
    facePicSortByTime(shown, kSortNewestFirst);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.first().value("UUId").toString(), "d1-1");
    EXPECT_TRUE(shown.first().contains("FaceImage"));
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(FaceSearchHttpTest, of_two_quick_searches_the_second_leaves_after_the_first_is_answered)
{
    Recorder &r = *recorders.front();
    // The recorder holds its search answers until the test lets them go: a
    // merely delayed answer could be in and the second search out before a
    // loaded machine let the test look.
    QJsonObject cat = catalogueOf(0);
    cat.insert("knobs", QJsonObject{{kPathFaceSearch, QJsonObject{{"hold", true}}}});
    writeJson(r.catalogue, cat);
    ASSERT_TRUE(session->sendSearch(r.dev.get(), daySearch(1)));
    ASSERT_TRUE(session->sendSearch(r.dev.get(), daySearch(2)));
    ASSERT_TRUE(waitFor([&] { return r.logged(kPathFaceSearch).size() == 1; }));
    // With the first answer held, the second search stays with the client.
    EXPECT_FALSE(kvtest::waitUntil([&] { return r.logged(kPathFaceSearch).size() > 1; }, kvtest::deadlineMs(1000)));
    EXPECT_EQ(r.repliesOf(kMsgSearchFaces), 0);
    writeJson(r.catalogue, catalogueOf(0));
    ASSERT_TRUE(waitFor([&] { return r.repliesOf(kMsgSearchFaces) == 2; }));
    const QList<QJsonObject> searches = r.logged(kPathFaceSearch);
    ASSERT_EQ(searches.size(), 2);
    EXPECT_EQ(searches.at(0).value("data").toObject().value("StartTime").toString(), "2024-03-01 00:00:00");
    EXPECT_EQ(searches.at(1).value("data").toObject().value("StartTime").toString(), "2024-03-02 00:00:00");
    // Only the newer search asked for a listing.
    ASSERT_TRUE(waitFor([&] { return r.repliesOf("FaceID_getSnapedFaces_VMS") == 1; }));
    EXPECT_EQ(r.logged("/API/AI/SnapedFaces/GetByIndex").size(), 1);
    EXPECT_FALSE(session->searchInFlight(r.dev.get()));
}

TEST_F(FaceSearchHttpTest, compare_pictures_reach_every_tab_device)
{
    QMap<kvFaceIdString, QJsonObject> pictures;
    for (int i = 0; i < 3; ++i)
        pictures.insert(session->addLocalPicture(), QJsonObject{{"Id", -1}, {"GrpId", 1}, {"Image1", jpeg(i)},
                                                                {"UIid", i}});
    ASSERT_TRUE(session->uploadComparePictures(pictures, devices(), kMsgAddCompare, devices().first()));
    ASSERT_TRUE(waitFor([&] { return uploadsComplete == 1; }));
    for (const auto &r : recorders) {
        const QList<QJsonObject> sent = r->logged(kPathCompareAdd);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.first().value("msgType").toString(), "AI_addCompareFaces");
        EXPECT_EQ(sent.first().value("data").toObject().value("FaceInfo").toArray().size(), 3);
    }
    for (const kvFaceIdString &key : pictures.keys()) {
        const auto records = session->m_comparePicMap.value(key);
        EXPECT_EQ(records.size(), 2) << key.toString().toStdString();
        for (const QJsonObject &rec : records)
            EXPECT_TRUE(rec.value("bSelOnUi").toBool());
    }
}

TEST_F(FaceSearchHttpTest, closing_the_page_sends_one_stop_search_per_tab_device)
{
    for (bool faces : {true, false}) {
        KvFaceSearchSession page(faces);
        EXPECT_EQ(page.sendStopSearches(devices()), 2);
    }
    for (const auto &r : recorders) {
        ASSERT_TRUE(waitFor([&] {
            return r->logged(kPathFaceStop).size() == 1 && r->logged(kPathObjectStop).size() == 1;
        }));
        EXPECT_EQ(r->logged(kPathFaceStop).first().value("data").toObject(),
                  stopSearchRequest(true).value("data").toObject());
        EXPECT_EQ(r->logged(kPathObjectStop).first().value("msgType").toString(), "AI_stopSearchSnapedObjects");
    }
}

TEST_F(FaceSearchHttpTest, object_search_pages_by_uuid_and_failures_release_the_device)
{
    session = std::make_unique<KvFaceSearchSession>(false);
    pageStart = 0;
    Recorder &r = *recorders.front();
    const QDateTime start(QDate(2024, 3, 1), QTime(0, 0));
    const QJsonObject request = objectSearchRequest(start, start.addDays(1), {0}, objectTypeCodes(true, true, false, 0));
    ASSERT_TRUE(session->sendSearch(r.dev.get(), request));
    ASSERT_TRUE(waitFor([&] { return r.repliesOf(kMsgObjectsById) == kResultsPerPage; }));
    EXPECT_EQ(r.logged(kPathObjectSearch).first().value("data").toObject().value("Type").toArray(),
              (QJsonArray{1, 2}));
    EXPECT_EQ(session->m_hvResultMap.value(r.dev.get()).pageList.size(), kResultsPerPage);

    // A recorder that fails the search does not hold the next one up.
    QJsonObject cat = catalogueOf(0);
    cat.insert("knobs", QJsonObject{{kPathObjectSearch, QJsonObject{{"status", 500}}}});
    writeJson(r.catalogue, cat);
    int failures = 0;
    QObject::connect(r.own, &FaceOperateObj::Req_Failed, [&](int) {
        ++failures;
        session->searchFailed(r.dev.get());
    });
    ASSERT_TRUE(session->sendSearch(r.dev.get(), request));
    ASSERT_TRUE(waitFor([&] { return failures == 1; }));
    EXPECT_FALSE(session->searchInFlight(r.dev.get()));
    EXPECT_FALSE(notices.isEmpty());
}
