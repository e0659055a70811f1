// Face tracking on a picture map over the real face link: the tracking page
// talks to two devices' own AI request objects, which post to the device
// role of http_peers.py; the compare face, the search and the fetch of the
// matches travel over loopback HTTP and come back as one merged track.
#include "AiPeerAids.h"
#include "EmapTestSupport.h"
#include "EmapTreeSupport.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "FaceOperateServices.h"
#include "KvClientSvgPushBtn.h"
#include "KvDateTimeEdit.h"
#include "KvEMapsModel.h"
#include "KvEmapFaceLink.h"
#include "KvEmapTrackData.h"
#include "KvEmapTracking.h"
#include "KvEmapTreeModel.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Model_ServiceLocator.h"
#include "httpObj.h"
#include "kvWaitingDialog.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QEvent>
#include <memory>

namespace {

// Draws a one-colour image in memory and returns it encoded as PNG, so the face file that SetUp
// writes holds real image data.
QByteArray picture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(90, 140, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into bytes, so the array is complete once save returns and the
    // buffer can simply go out of scope.
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// Counts how often a window is shown.
struct ShowCounter : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Show events alone are counted; returning false afterwards passes the event on, so
        // watching the window does not change how it behaves.
        count += e->type() == QEvent::Show ? 1 : 0;
        return false;
    }
};

// Sets up two devices, NVR-1 and NVR-2, that both talk to one peer process, a tree with one
// channel for each device, and one map with a hot spot for each channel. As both devices read the
// same catalogue, a matching sighting comes back twice, once from each.
class RealFaceTracking : public emaptest::Fixture
{
protected:
    void SetUp() override
    {
        emaptest::Fixture::SetUp();
        kvInitThemeResources();
        const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
        if (QFile::exists(lang) && LoadStringFromID(1).isEmpty())
            InitXmlLanguage(lang);
        qRegisterMetaType<DeviceIteminfo *>();
        kvfaceops::installServices();
        // The lambda holds this fixture, so it must not outlive it; TearDown resets the
        // environment for that reason.
        FaceOperateObj::env().notice = [this](const QString &text) { notices << text; };
        ASSERT_NE(KvEmapFaceLink::instance(), nullptr);

        // Each device's sightings: channel numbers and times in seconds.
        const QJsonArray sightings{
            QJsonObject{{"UUId", "a"}, {"Chn", 0}, {"StartTime", 1000}, {"EndTime", 1005}},
            QJsonObject{{"UUId", "b"}, {"Chn", 0}, {"StartTime", 900}, {"EndTime", 910}},
            QJsonObject{{"UUId", "c"}, {"Chn", 3}, {"StartTime", 800}, {"EndTime", 801}}};
        catalogue = dir.filePath(QStringLiteral("ai.json"));
        QFile f(catalogue);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"faces", sightings}}).toJson(QJsonDocument::Compact));
        // Closing flushes the JSON to disk before the peer, a separate process, is started on it.
        f.close();
        const int port = aitest::startAiDevicePeer(peer, catalogue);
        ASSERT_GT(port, 0);

        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
        kvTreeEnv::install(&env);
        // The value 9 + d gives 10 and 11, the same ids that the device group rows and the channel
        // rows below use, which ties device, group and channel together.
        for (quint64 d = 1; d <= 2; ++d) {
            DeviceIteminfo *dev = env.addDevice(d, 9 + d, QStringLiteral("NVR-%1").arg(d));
            // The stored record is a local copy here, so the changes count for the device once
            // setStored hands them back.
            KvDeviceRecord r = dev->stored();
            r.m_supportFaceOp = true;
            r.m_address = QStringLiteral("127.0.0.1");
            dev->setStored(r);
            dev->m_connectStatus = 1;
            dev->m_realProtocol = 0;
            dev->m_realIp = dev->m_address = QStringLiteral("127.0.0.1");
            aitest::usePeerSession(dev, port);
            dev->m_httpObj = new httpObj(dev, dev);
            // Connects the answers of this device's HTTP client to the device's own receive
            // functions; without both connections a reply would get no further than the client.
            QObject::connect(dev->m_httpObj, &httpObj::HttpResp, dev, &DeviceIteminfo::recHttpResp);
            QObject::connect(dev->m_httpObj, &httpObj::httpRespWithParam, dev, &DeviceIteminfo::recHttpRespWithParam);
            dev->m_faceOperate = new FaceOperateObj(dev);
            env.online << d;
            devices << dev;
        }
        env.storedGroups = {treetest::groupRow(1, QStringLiteral("Devices"), 0)};
        for (quint64 d = 1; d <= 2; ++d)
            env.storedGroups.append(treetest::groupRow(9 + d, QStringLiteral("NVR-%1").arg(d), 1));
        // Channel 101 belongs to group 10 and device 1, channel 201 to group 11 and device 2.
        env.storedChannels.append(treetest::channelRow(101, QStringLiteral("Lobby"), 10, 1, 0));
        env.storedChannels.append(treetest::channelRow(201, QStringLiteral("Gate"), 11, 2, 0));
        tree = emaptest::loadedTree();
        maps = std::make_unique<KvEMapsModel>();
        maps->setTreeModel(tree.get());
        maps->getRootItemEmap();
        mapTree = std::make_unique<KvEmapTreeModel>(nullptr, false, maps.get());
        floor = emaptest::addFloorMap(mapTree.get(), emapDir());
        ASSERT_NE(floor, nullptr);
        // The hot spots land at x 40 and x 160, so they do not share a position on the map.
        int x = 40;
        for (quint64 ch : {101, 201}) {
            auto *o = hotSpot(floor->getID(), ch, x, 60);
            o->setParent(maps.get());
            ASSERT_TRUE(maps->addemapObject(o));
            x += 120;
        }
        facePicture = dbs->dir() + QStringLiteral("/face.png");
        QFile face(facePicture);
        ASSERT_TRUE(face.open(QIODevice::WriteOnly));
        // The file object closes when SetUp returns, which flushes the picture before the test
        // body uploads it.
        face.write(picture(100, 120));
    }
    void TearDown() override
    {
        // The page goes first because it was given plain pointers to the three models; the models
        // then go in the reverse of the order they were built in.
        page.reset();
        mapTree.reset();
        maps.reset();
        tree.reset();
        kvTreeEnv::install(nullptr);
        // The HTTP clients go before the shared network manager they use.
        for (DeviceIteminfo *dev : devices) {
            delete dev->m_httpObj;
            dev->m_httpObj = nullptr;
        }
        kvhttp::setSharedManager(nullptr);
        manager.reset();
        peer.kill();
        // Waiting for the end of the process keeps the QProcess member from being destroyed while
        // its child is still running.
        peer.waitForFinished(kvtest::deadlineMs(10000));
        Model_ServiceLocator::setFaceReportSink(nullptr);
        Model_ServiceLocator::setFaceOperateMaker(nullptr);
        FaceOperateObj::resetEnv();
        emaptest::Fixture::TearDown();
    }

    treetest::FakeEnv env;
    // Borrowed pointers: TearDown goes through them to delete the HTTP clients, not the devices
    // themselves.
    QList<DeviceIteminfo *> devices;
    std::unique_ptr<kvTreeModel> tree;
    std::unique_ptr<KvEMapsModel> maps;
    std::unique_ptr<KvEmapTreeModel> mapTree;
    KvEmap *floor = nullptr;
    QString facePicture;
    QTemporaryDir dir;
    QString catalogue;
    QProcess peer;
    std::unique_ptr<QNetworkAccessManager> manager;
    QStringList notices;
    // Made in the test body rather than in SetUp, so it is still null in TearDown if an ASSERT
    // stopped SetUp early.
    std::unique_ptr<KvEmapTracking> page;
};

} // namespace

TEST_F(RealFaceTracking, compare_face_search_and_fetch_over_the_devices_make_one_track)
{
    KvEmapTrackingModels m;
    m.channels = tree.get();
    m.maps = maps.get();
    m.tree = mapTree.get();
    page = std::make_unique<KvEmapTracking>(nullptr, m);
    page->resize(1280, 800);
    page->show();
    QCoreApplication::processEvents();
    page->OpenSelEmap(floor);
    page->startEdit()->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0, 0)));
    page->endEdit()->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)));

    // The upload and the search each run under the client's waiting window,
    // which the last answer closes: both calls return with every answer in.
    kvWaitingDialog *waiting = Model_ServiceLocator::getWaitingDialog();
    ShowCounter shown;
    // Installed before the upload, so the showing for the upload and the one for the search are
    // both counted, which makes the 2 expected below. If an ASSERT leaves the test early, Qt drops
    // the destroyed counter from the window's filters.
    waiting->window()->installEventFilter(&shown);
    ASSERT_TRUE(page->addComparePicture(facePicture));
    EXPECT_FALSE(page->uploading());
    ASSERT_TRUE(page->searchButton()->isEnabled());

    // The search sets the face operations' shared search and engine type.
    FaceOperateObj::s_SearchType = 0;
    // Both values start as the opposite of what is expected after the search, 0 against 1 and 1
    // against 0, so a search that left them untouched would fail the checks.
    FaceOperateObj::s_EngineType = 1;
    page->OnBtnSearchClicked();
    EXPECT_FALSE(page->searching());
    EXPECT_EQ(FaceOperateObj::s_SearchType, 1);
    EXPECT_EQ(FaceOperateObj::s_EngineType, 0);
    // The static search type outlives this test, so it is put back to 0; the engine type was
    // already left at 0 by the search.
    FaceOperateObj::s_SearchType = 0;
    waiting->window()->removeEventFilter(&shown);
    EXPECT_EQ(shown.count, 2);
    EXPECT_FALSE(waiting->window()->isVisible());
    // A timer still running here could report a timeout for a search that has already ended.
    EXPECT_FALSE(waiting->timeoutTimer().isActive());
    EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();

    // Each device is asked for its map channel (0) only, so the sighting on
    // channel 3 stays out; both devices' two sightings merge by start second.
    const KvEmapTrack t = page->track(floor);
    // Two devices with two matching sightings give four entries. The track keeps equal keys side
    // by side: 900 comes from both devices and is listed twice, where a map that overwrote equal
    // keys would hold two entries.
    ASSERT_EQ(t.size(), 4);
    EXPECT_EQ(t.keys(), (QList<quint64>{900, 900, 1000, 1000}));
    QSet<quint64> channels;
    // An entry without a channel adds 0 to the set, so a face that lost its channel makes the
    // comparison fail instead of crashing the loop.
    for (const KvEmapFaceData &d : t)
        channels.insert(d.channel ? d.channel->getID() : 0);
    EXPECT_EQ(channels, (QSet<quint64>{101, 201}));
    // Saves the page as a picture to look at; the outcome of the save does not affect the test.
    page->grab().save(kvtest::pictureDir() + QStringLiteral("/emap_tracking_real_link.png"));
}
