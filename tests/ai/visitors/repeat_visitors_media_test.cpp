// The repeat visitors page with its recorder on the media port: a session
// logged in through the real wrapper and network SDK to the simulated
// device, whose parameter channel answers the AI texts from the same
// catalogue as the HTTP tests. Both search modes reach page 1 with their
// pictures, each request being one text on the face session.
#include "AlarmSim.h"
#include "FaceOperateObj.h"
#include "FaceOperateServices.h"
#include "KvDateTimeEdit.h"
#include "KvDeviceHooks.h"
#include "KvDialogRunner.h"
#include "KvFaceImageWidget.h"
#include "KvRepeatVisitors.h"
#include "KvRepeatVisitorsTableModel.h"
#include "KvSearchPicWidget.h"
#include "KvSnapshotPlaybackPopups.h"
#include "Dialog_Base.h"
#include "Model_ServiceLocator.h"
#include "SessionE2eFixture.h"
#include "VisitorsCatalogue.h"
#include "VisitorsTestAids.h"
#include "kvBaseLineEdit.h"
#include "kvTreeEnv.h"

#include <QFile>
#include <QJsonDocument>
#include <QStackedWidget>
#include <QTemporaryDir>

KV_WRAPPER_TEST_ENVIRONMENTS();

using namespace visitorstest;

namespace {

constexpr int kWaitMs = 20000;

struct FaceHooks : KvDeviceHooks {
    QObject *sharedFaceOperate(DeviceIteminfo *) override { return Model_ServiceLocator::getFaceOperateObj(); }
};

class RepeatVisitorsMedia : public kve2e::SessionE2e {
protected:
    void SetUp() override
    {
        SessionE2e::SetUp();
        qRegisterMetaType<QJsonObject>();
        ASSERT_TRUE(dir.isValid());
        kvfaceops::installServices();
        KvRepeatVisitorsTableModel::installInRegistry();
        DeviceIteminfo::setHooks(&hooks);
        owner = std::make_unique<QObject>();
        Model_ServiceLocator::getFaceOperateObj(owner.get());
        const QString file = dir.filePath("media.json");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(catalogue()).toJson(QJsonDocument::Compact));
        f.close();
        alarm.set_ai_catalogue(file.toStdString());
        alarm.set_echo_heartbeats(true);

        ASSERT_TRUE(login()) << device.status().joined();
        media = std::make_unique<DeviceIteminfo>(nullptr);
        media->m_id = 1;
        media->m_name = QStringLiteral("Media recorder");
        media->m_realProtocol = kvTreeEnv::kMediaPortProtocol;
        media->m_connectStatus = 1;
        media->m_logined = true;
        media->m_conn = dev;
        dev = nullptr;
        media->m_faceOperate = new FaceOperateObj(media.get());
        media->m_faceParamHandle = media->m_conn->startHumanFaceParam(media.get(), media.get());
        ASSERT_NE(media->m_faceParamHandle, nullptr);
        ASSERT_TRUE(waitFor([&] { return !alarm.param_links().empty(); }));
        media->m_faceGroups.insert(1, QJsonObject{{"Id", 1}, {"Name", "Staff"}});

        KvRepeatVisitors::resetEnv();
        KvRepeatVisitors::Env &e = KvRepeatVisitors::env();
        e.message = [this](int id, bool) { messages << id; };
        e.startWait = [](QWidget *, int) {};
        e.stopWait = [] {};
        channel = std::make_unique<kvChannelData>();
        channel->setDeviceID(media->deviceId());
        channel->setNO(0);
        e.checkedChannels = [this] { return QList<kvChannelData *>{channel.get()}; };
        kvwidgets::setDialogRunner([this](Dialog_Base *d) {
            if (qobject_cast<KvRepeatVisitorsPlaybackWidget *>(d->contentWidget()))
                playbackRows << Model_ServiceLocator::getKvRepeatVisitorsTableModel()->rowCount();
            return 0;
        });

        page = std::make_unique<KvRepeatVisitors>();
        page->resize(1100, 800);
        page->show();
        page->m_PicWidget->setFixedSize(1000, 700);
        page->onDeviceChosen(media.get());
        page->m_pDateStart->setDateTime(QDateTime(kMorning.date(), QTime(0, 0)));
        page->m_pDateEnd->setDateTime(QDateTime(kMorning.date(), QTime(23, 59, 59)));
        page->m_pLineInterval->setText("30");
    }
    void TearDown() override
    {
        page.reset();
        kvwidgets::setDialogRunner(nullptr);
        media.reset();
        DeviceIteminfo::setHooks(nullptr);
        owner.reset();
        Model_ServiceLocator::setFaceReportSink(nullptr);
        Model_ServiceLocator::setFaceOperateMaker(nullptr);
        KvRepeatVisitors::resetEnv();
        FaceOperateObj::resetEnv();
        SessionE2e::TearDown();
    }
    static bool waitFor(const std::function<bool()> &condition) { return kvtest::waitUntil(condition, kWaitMs); }
    QList<QJsonObject> requests(const char *msgType) const
    {
        QList<QJsonObject> out;
        for (const std::string &text : alarm.ai_requests()) {
            const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
            if (o.value("msgType").toString() == QLatin1String(msgType))
                out << o.value("data").toObject();
        }
        return out;
    }
    int tiles() const { return page->m_pWidPic->faceTiles().size(); }
    QMap<qint64, int> occurrencesByFace() const
    {
        QMap<qint64, int> out;
        for (const KvRepeatVisitorsObj &v : page->visitors())
            out.insertMulti(v.matchedFaceId, v.uuids.size());
        return out;
    }

    devsim::AlarmDevice alarm{device.sim()};
    FaceHooks hooks;
    QTemporaryDir dir;
    std::unique_ptr<QObject> owner;
    std::unique_ptr<DeviceIteminfo> media;
    std::unique_ptr<kvChannelData> channel;
    std::unique_ptr<KvRepeatVisitors> page;
    QList<int> messages;
    QList<int> playbackRows;
};

const qint64 kFace0 = (qint64(1) << 33) + 1;

} // namespace

TEST_F(RepeatVisitorsMedia, free_search_reaches_page_one_on_the_face_session)
{
    page->getGroupId({});
    page->OnSearchClick();
    ASSERT_TRUE(waitFor([&] { return tiles() > 0 || !messages.isEmpty(); }));
    ASSERT_TRUE(messages.isEmpty()) << messages.first();
    EXPECT_EQ(tiles(), 4);
    EXPECT_EQ(requests("AI_filterSnapedFaces").size(), 4);
    EXPECT_EQ(requests("AI_getSnapedFeaturesId").size(), 1);
    EXPECT_EQ(requests("AI_matchAddedFaces").size(), 1);
    for (KvFaceImageWidget *tile : page->m_pWidPic->faceTiles())
        EXPECT_FALSE(page->m_pWidPic->recordOf(tile).value("FaceImage").toString().isEmpty());
    const QMap<qint64, int> found = occurrencesByFace();
    EXPECT_EQ(found.value(kFace0), 4);
    EXPECT_EQ(found.value(501), 3);
    EXPECT_EQ(found.values(-1), (QList<int>{1, 1}));
    // Every request carried the search number; each was answered once.
    for (const char *type : {"AI_searchSnapedFaces", "AI_filterSnapedFaces"})
        for (const QJsonObject &d : requests(type))
            EXPECT_TRUE(d.value("MsgId").toString().endsWith(QStringLiteral("#%1").arg(page->searchNumber()))) << type;
}

TEST_F(RepeatVisitorsMedia, group_search_reaches_page_one_and_a_visitor_plays)
{
    page->OnSearchClick();
    ASSERT_TRUE(waitFor([&] { return tiles() > 0 || !messages.isEmpty(); }));
    ASSERT_TRUE(messages.isEmpty()) << messages.first();
    ASSERT_EQ(requests("AI_getAddedFacesId").size(), 1);
    const QList<QJsonObject> search = requests("AI_searchSnapedFaces");
    ASSERT_EQ(search.size(), 1);
    EXPECT_EQ(search.first().value("count"), 2);
    EXPECT_EQ(search.first().value("FaceInfo").toArray().size(), 2);
    EXPECT_EQ(search.first().value("Similarity"), 50);
    EXPECT_EQ(occurrencesByFace(), (QMap<qint64, int>{{kFace0, 4}, {501, 3}}));
    EXPECT_EQ(tiles(), 2);
    // The key captures went as one request with every key.
    EXPECT_EQ(requests("AI_getSnapedFacesById").first().value("UUIds").toArray().size(), 2);

    const QVariant first = page->m_pWidPic->recordOf(page->m_pWidPic->faceTiles().first()).value("UUId").toVariant();
    page->onVisitorClicked(first);
    ASSERT_TRUE(waitFor([&] { return !playbackRows.isEmpty(); }));
    EXPECT_EQ(playbackRows, (QList<int>{4}));
    page.reset();
    ASSERT_TRUE(waitFor([&] { return requests("AI_stopSearchSnapedFaces").size() == 1; }));
}
