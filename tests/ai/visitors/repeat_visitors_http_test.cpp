// The repeat visitors page end to end over HTTP: a recorder is the device
// role of http_peers.py with a catalogue of snapped faces of a few people,
// reached through its HTTP client, request queue and AI request object.
// Free and group searches reach page 1 with their pictures; a visitor's
// appearances go to the playback dialog and its snaps to the exports.
#include "AiPeerAids.h"
#include "AiTestAids.h"
#include "FaceOperateObj.h"
#include "FaceOperateServices.h"
#include "KvBackupFaceRecordWidget.h"
#include "KvDateTimeEdit.h"
#include "KvDialogRunner.h"
#include "KvExportFacePicDlg.h"
#include "KvFaceImageWidget.h"
#include "KvRepeatVisitors.h"
#include "KvRepeatVisitorsTableModel.h"
#include "KvSearchPicWidget.h"
#include "KvSnapshotPlaybackPopups.h"
#include "Model_ServiceLocator.h"
#include "VisitorsCatalogue.h"
#include "VisitorsTestAids.h"
#include "Dialog_Base.h"
#include "kvBaseLineEdit.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace visitorstest;

namespace {

constexpr int kWaitMs = 20000;

class RepeatVisitorsHttp : public ::testing::Test {
protected:
    void SetUp() override
    {
        qRegisterMetaType<QJsonObject>();
        aitest::loadNumberedTexts();
        ASSERT_TRUE(dir.isValid());
        kvfaceops::installServices();
        KvRepeatVisitorsTableModel::installInRegistry();
        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
        catalogueFile = dir.filePath("ai.json");
        logFile = dir.filePath("log.jsonl");
        QFile f(catalogueFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(visitorstest::catalogue()).toJson(QJsonDocument::Compact));
        f.close();
        const int port = aitest::startAiDevicePeer(peer, catalogueFile, logFile);
        ASSERT_GT(port, 0);
        dev = device(1, "Recorder A");
        aitest::openHttpSession(dev.get(), port);
        dev->m_faceGroups.insert(1, QJsonObject{{"Id", 1}, {"Name", "Staff"}});

        // The real roads; only messages, the busy dialog and the tree are seen here.
        KvRepeatVisitors::resetEnv();
        KvRepeatVisitors::Env &e = KvRepeatVisitors::env();
        e.message = [this](int id, bool) { messages << id; };
        e.startWait = [](QWidget *, int) {};
        e.stopWait = [] {};
        e.checkedChannels = [this] { return QList<kvChannelData *>{channel.get()}; };
        channel = std::make_unique<kvChannelData>();
        channel->setDeviceID(dev->deviceId());
        channel->setNO(0);
        kvwidgets::setDialogRunner([this](Dialog_Base *d) {
            onDialog(d->contentWidget());
            return 0;
        });

        // The client's English texts and look, for the pictures.
        look = std::make_unique<aitest::EnglishThemeLook>();
        page = std::make_unique<KvRepeatVisitors>();
        page->resize(1100, 800);
        page->show();
        page->m_PicWidget->setFixedSize(1000, 700);
        page->onDeviceChosen(dev.get());
        page->m_pDateStart->setDateTime(QDateTime(visitorstest::kMorning.date(), QTime(0, 0)));
        page->m_pDateEnd->setDateTime(QDateTime(visitorstest::kMorning.date(), QTime(23, 59, 59)));
        page->m_pLineInterval->setText("30");
    }
    void TearDown() override
    {
        page.reset();
        look.reset();
        kvwidgets::setDialogRunner(nullptr);
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(10000);
        }
        dev.reset();
        kvhttp::setSharedManager(nullptr);
        manager.reset();
        KvRepeatVisitors::resetEnv();
        FaceOperateObj::resetEnv();
    }
    bool waitFor(const std::function<bool()> &condition) { return kvtest::waitUntil(condition, kWaitMs); }
    int tiles() const { return page->m_pWidPic->faceTiles().size(); }
    QList<QJsonObject> logged(const QString &path) const
    {
        QList<QJsonObject> out;
        QFile f(logFile);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value("ai").toString() == path)
                out << o;
        }
        return out;
    }
    QMap<QString, int> occurrencesByName() const
    {
        QMap<QString, int> out;
        for (const KvRepeatVisitorsObj &v : page->visitors())
            out.insert(v.matchedFaceId == -1 ? v.uuid.toString() : v.matchedFaceInfo.value("Name").toString(),
                       v.uuids.size());
        return out;
    }

    std::function<void(QWidget *)> onDialog = [](QWidget *) {};
    QTemporaryDir dir;
    QString catalogueFile;
    QString logFile;
    QProcess peer;
    std::unique_ptr<QNetworkAccessManager> manager;
    std::unique_ptr<DeviceIteminfo> dev;
    std::unique_ptr<kvChannelData> channel;
    std::unique_ptr<aitest::EnglishThemeLook> look;
    std::unique_ptr<KvRepeatVisitors> page;
    QList<int> messages;
};

} // namespace

TEST_F(RepeatVisitorsHttp, free_search_reaches_page_one_with_pictures)
{
    page->getGroupId({}); // no group: the device clusters the captures
    page->OnSearchClick();
    ASSERT_TRUE(waitFor([&] { return tiles() > 0 || !messages.isEmpty(); }));
    ASSERT_TRUE(messages.isEmpty()) << messages.first();
    // p2's second capture lies within the 30 s interval: not an appearance.
    EXPECT_EQ(occurrencesByName(), (QMap<QString, int>{{"Person 0", 4}, {"Person 1", 3}, {"c7", 1}, {"c9", 1}}));
    EXPECT_EQ(tiles(), 4);
    for (KvFaceImageWidget *tile : page->m_pWidPic->faceTiles())
        EXPECT_FALSE(page->m_pWidPic->recordOf(tile).value("FaceImage").toString().isEmpty());
    EXPECT_EQ(page->m_pLabPage->text(), "/1");
    EXPECT_EQ(logged("/API/AI/FilterSnapedFaces/Get").size(), 4);
    EXPECT_EQ(logged("/API/AI/MatchAddedFaces/Get").size(), 1);
    EXPECT_TRUE(page->m_pBtnSearch->isEnabled());
    aitest::savePicture(page.get(), "repeat_visitors_page");
}

TEST_F(RepeatVisitorsHttp, group_search_reaches_page_one_and_a_visitor_plays_and_exports)
{
    page->OnSearchClick();
    ASSERT_TRUE(waitFor([&] { return tiles() > 0 || !messages.isEmpty(); }));
    ASSERT_TRUE(messages.isEmpty()) << messages.first();
    const QList<QJsonObject> search = logged("/API/AI/SnapedFaces/Search");
    ASSERT_EQ(search.size(), 1);
    EXPECT_EQ(search.first().value("data").toObject().value("AlarmGroup"), (QJsonArray{1}));
    EXPECT_FALSE(search.first().value("data").toObject().contains("Similarity"));
    EXPECT_EQ(occurrencesByName(), (QMap<QString, int>{{"Person 0", 4}, {"Person 1", 3}}));
    EXPECT_EQ(tiles(), 2);

    // Playback: the visitor's appearances fill the table in start order.
    QList<int> rows;
    onDialog = [&](QWidget *content) {
        if (qobject_cast<KvRepeatVisitorsPlaybackWidget *>(content))
            rows << Model_ServiceLocator::getKvRepeatVisitorsTableModel()->rowCount();
    };
    const QVariant p0 = page->m_pWidPic->recordOf(page->m_pWidPic->faceTiles().first()).value("UUId").toVariant();
    page->onVisitorClicked(p0);
    ASSERT_TRUE(waitFor([&] { return !rows.isEmpty(); }));
    EXPECT_EQ(rows, (QList<int>{4}));
    EXPECT_FALSE(page->clickBusy());

    // Details, then the checked snaps go to the picture and video exports.
    page->onVisitorDoubleClicked(p0);
    ASSERT_TRUE(waitFor([&] { return page->m_pDetail->faceTiles().size() == 4; }));
    page->m_pDetail->faceTiles().at(0)->setChkState(true);
    page->m_pDetail->faceTiles().at(2)->setChkState(true);
    int exportIds = 0;
    int videoRecords = 0;
    onDialog = [&](QWidget *content) {
        if (qobject_cast<KvExportFacePicDlg *>(content))
            exportIds = page->detailSelection().size();
        if (qobject_cast<KvBackupFaceRecordWidget *>(content))
            ++videoRecords;
    };
    page->onBackupClicked();
    page->onVideoBackupClicked();
    EXPECT_EQ(exportIds, 2);
    EXPECT_EQ(videoRecords, 1);
    aitest::savePicture(page.get(), "repeat_visitors_details");
    page->OnExitClick();
    EXPECT_EQ(page->m_PicWidget->currentIndex(), 0);
}
