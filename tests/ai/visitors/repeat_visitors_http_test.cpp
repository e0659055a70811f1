// The repeat visitors page end to end over HTTP: a recorder is the device
// role of http_peers.py with a catalogue of snapped faces of a few people,
// reached through its HTTP client, request queue and AI request object.
// Free and group searches reach page 1 with their pictures; a visitor's
// appearances go to the playback dialog, its snaps to the exports and to
// the visitor's details dialog.
#include "AiPeerAids.h"
#include "KvTestSupport.h"
#include "AiTestAids.h"
#include "FaceOperateObj.h"
#include "FaceOperateServices.h"
#include "KvBackupFaceRecordWidget.h"
#include "KvDateTimeEdit.h"
#include "KvDialogRunner.h"
#include "KvExportFacePicDlg.h"
#include "KvFaceDevBtn.h"
#include "KvFaceImageWidget.h"
#include "KvFacePicWidget.h"
#include "KvRepeatVisitors.h"
#include "KvRepeatVisitorsDetailInfomation.h"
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
#include <QTest>

#include <optional>
#include <gtest/gtest.h>

using namespace visitorstest;

namespace {

constexpr int kWaitMs = 20000;

// Starts the peer process on a catalogue file, opens an HTTP session to it and shows a page set to
// the catalogue's day. Requests take the real path; a test sees them afterwards in the peer's log
// and sees dialogs through onDialog.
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
        // The manager is handed over as a raw pointer, so TearDown must clear it before the object
        // is destroyed.
        kvhttp::setSharedManager(manager.get());
        catalogueFile = dir.filePath("ai.json");
        logFile = dir.filePath("log.jsonl");
        QFile f(catalogueFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(visitorstest::catalogue()).toJson(QJsonDocument::Compact));
        // Closing flushes the catalogue to disk before the peer is started on it.
        f.close();
        const int port = aitest::startAiDevicePeer(peer, catalogueFile, logFile);
        ASSERT_GT(port, 0);
        dev = device(1, "Recorder A");
        aitest::openHttpSession(dev.get(), port);
        // Group 1 is entered before the page gets the device. A search without getGroupId({}) then
        // asks for AlarmGroup [1].
        dev->m_faceGroups.insert(1, QJsonObject{{"Id", 1}, {"Name", "Staff"}});

        // The real roads; only messages, the busy dialog and the tree are seen here.
        KvRepeatVisitors::resetEnv();
        KvRepeatVisitors::Env &e = KvRepeatVisitors::env();
        e.message = [this](int id, bool) { messages << id; };
        e.startWait = [](QWidget *, int) {};
        e.stopWait = [] {};
        // The tree is replaced by this one channel, number 0, which is the Chn of the catalogue's
        // captures. It is read through the fixture at call time, so creating the channel after
        // this line is fine.
        e.checkedChannels = [this] { return QList<kvChannelData *>{channel.get()}; };
        channel = std::make_unique<kvChannelData>();
        channel->setDeviceID(dev->deviceId());
        channel->setNO(0);
        // The runner returns 0 at once instead of running a modal loop, so a dialog cannot block
        // the test. It looks up onDialog at each call, which lets a test change the handler
        // midway.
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
        // The range spans the whole day; the captures start between 08:00 (c0) and 11:00 (c9).
        page->m_pDateStart->setDateTime(QDateTime(visitorstest::kMorning.date(), QTime(0, 0)));
        page->m_pDateEnd->setDateTime(QDateTime(visitorstest::kMorning.date(), QTime(23, 59, 59)));
        // With 30 seconds the two captures of p2, 10 s apart, count as one appearance, while those
        // of p0 and p1, 600 s apart, stay separate.
        page->m_pLineInterval->setText("30");
    }
    void TearDown() override
    {
        // The page goes first because it was given the device, and the device goes before the
        // network manager its session uses. The runner and the environment callbacks capture this
        // fixture, so both are reset before it ends.
        page.reset();
        look.reset();
        kvwidgets::setDialogRunner(nullptr);
        // TearDown also runs when an ASSERT in SetUp failed, so the peer may never have been
        // started.
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(kvtest::deadlineMs(10000));
        }
        dev.reset();
        kvhttp::setSharedManager(nullptr);
        manager.reset();
        KvRepeatVisitors::resetEnv();
        FaceOperateObj::resetEnv();
    }
    bool waitFor(const std::function<bool()> &condition) { return kvtest::waitUntil(condition, kWaitMs); }
    int tiles() const { return page->m_pWidPic->faceTiles().size(); }
    // Reads the peer's log, one JSON object per line, and keeps the requests for one path in log
    // order, so last() is the newest. A log that cannot be opened gives an empty list.
    QList<QJsonObject> logged(const QString &path) const
    {
        QList<QJsonObject> out;
        QFile f(logFile);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            // The empty piece after the final line break, or a line that is not complete JSON,
            // parses to an empty object and does not match the path.
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value("ai").toString() == path)
                out << o;
        }
        return out;
    }
    // Library faces are keyed by name, strangers (matchedFaceId -1) by the UUId of their key
    // capture. Captures are numbered straight through, c0 to c3 for p0, c4 to c6 for p1, c7 and c8
    // for p2 and c9 for p3, so the strangers show up as c7 and c9.
    QMap<QString, int> occurrencesByName() const
    {
        QMap<QString, int> out;
        for (const KvRepeatVisitorsObj &v : page->visitors())
            out.insert(v.matchedFaceId == -1 ? v.uuid.toString() : v.matchedFaceInfo.value("Name").toString(),
                       v.uuids.size());
        return out;
    }

    // The default does nothing, because calling an empty std::function would throw as soon as a
    // dialog opened.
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
    // A message ends the wait too, so a failed search is reported at once with its id rather than
    // after the full 20 seconds.
    ASSERT_TRUE(waitFor([&] { return tiles() > 0 || !messages.isEmpty(); }));
    ASSERT_TRUE(messages.isEmpty()) << messages.first();
    // p2's second capture lies within the 30 s interval: not an appearance.
    EXPECT_EQ(occurrencesByName(), (QMap<QString, int>{{"Person 0", 4}, {"Person 1", 3}, {"c7", 1}, {"c9", 1}}));
    // Two library faces and two strangers, one tile each.
    EXPECT_EQ(tiles(), 4);
    for (KvFaceImageWidget *tile : page->m_pWidPic->faceTiles())
        EXPECT_FALSE(page->m_pWidPic->recordOf(tile).value("FaceImage").toString().isEmpty());
    EXPECT_EQ(page->m_pLabPage->text(), "/1");
    // Filtering takes four requests, as many as there are people, while the match against the
    // library goes out once.
    EXPECT_EQ(logged("/API/AI/FilterSnapedFaces/Get").size(), 4);
    EXPECT_EQ(logged("/API/AI/MatchAddedFaces/Get").size(), 1);
    EXPECT_TRUE(page->m_pBtnSearch->isEnabled());
    aitest::savePicture(page.get(), "repeat_visitors_page");
}

TEST_F(RepeatVisitorsHttp, group_search_reaches_page_one_and_a_visitor_plays_and_exports)
{
    // No getGroupId({}) here, so the search stays limited to the device's group.
    page->OnSearchClick();
    ASSERT_TRUE(waitFor([&] { return tiles() > 0 || !messages.isEmpty(); }));
    ASSERT_TRUE(messages.isEmpty()) << messages.first();
    const QList<QJsonObject> search = logged("/API/AI/SnapedFaces/Search");
    ASSERT_EQ(search.size(), 1);
    EXPECT_EQ(search.first().value("data").toObject().value("AlarmGroup"), (QJsonArray{1}));
    // Over HTTP the group search leaves Similarity out; on the media port the same search sends
    // 50.
    EXPECT_FALSE(search.first().value("data").toObject().contains("Similarity"));
    EXPECT_EQ(occurrencesByName(), (QMap<QString, int>{{"Person 0", 4}, {"Person 1", 3}}));
    // p2 and p3 are not in group 1, so their captures make no visitor.
    EXPECT_EQ(tiles(), 2);

    // Playback: the visitor's appearances fill the table in start order.
    QList<int> rows;
    onDialog = [&](QWidget *content) {
        // The table model is shared through the service locator and is read while the dialog is
        // up, when it holds the clicked visitor's rows.
        if (qobject_cast<KvRepeatVisitorsPlaybackWidget *>(content))
            rows << Model_ServiceLocator::getKvRepeatVisitorsTableModel()->rowCount();
    };
    const QVariant p0 = page->m_pWidPic->recordOf(page->m_pWidPic->faceTiles().first()).value("UUId").toVariant();
    // The tile's UUId is the key under which the page keeps the visitor. The dialog opens after
    // the click has returned, hence the wait for rows.
    page->onVisitorClicked(p0);
    ASSERT_TRUE(waitFor([&] { return !rows.isEmpty(); }));
    EXPECT_EQ(rows, (QList<int>{4}));
    EXPECT_FALSE(page->clickBusy());

    // Details, then the checked snaps go to the picture and video exports.
    page->onVisitorDoubleClicked(p0);
    // One tile for each capture of p0, c0 to c3.
    ASSERT_TRUE(waitFor([&] { return page->m_pDetail->faceTiles().size() == 4; }));
    page->m_pDetail->faceTiles().at(0)->setChkState(true);
    page->m_pDetail->faceTiles().at(2)->setChkState(true);
    int exportIds = 0;
    int videoRecords = 0;
    onDialog = [&](QWidget *content) {
        // The selection is counted while the export dialog is up, so it shows what the page offers
        // at that moment.
        if (qobject_cast<KvExportFacePicDlg *>(content))
            exportIds = page->detailSelection().size();
        if (qobject_cast<KvBackupFaceRecordWidget *>(content))
            ++videoRecords;
    };
    // Both clicks run their dialog before they return, so the counts can be checked without
    // waiting.
    page->onBackupClicked();
    page->onVideoBackupClicked();
    EXPECT_EQ(exportIds, 2);
    // Counts dialogs, not snaps: the two checked snaps share one video export.
    EXPECT_EQ(videoRecords, 1);
    aitest::savePicture(page.get(), "repeat_visitors_details");
    page->OnExitClick();
    EXPECT_EQ(page->m_PicWidget->currentIndex(), 0);
}

// A double click on a snap of the details view opens the visitor's details
// dialog on that snap with its scene picture; a stranger added to a group
// there comes back to the visitor page as a library face.
TEST_F(RepeatVisitorsHttp, a_snap_of_the_details_view_opens_the_visitor_dialog_on_that_snap)
{
    // What the dialog showed, copied while it was up. page is the index of its stack: 0 for a
    // library face, 1 for a stranger, -1 until filled.
    struct Seen {
        QString name;
        QString faceId;
        QString start;
        int page = -1;
        int width = 0;
        bool body = false;
        bool editTab = false;
    };
    std::optional<Seen> seen;
    std::function<void(KvRepeatVisitorsDetailInfomation *)> act = [](KvRepeatVisitorsDetailInfomation *) {};
    onDialog = [&](QWidget *content) {
        auto *d = qobject_cast<KvRepeatVisitorsDetailInfomation *>(content);
        if (!d)
            return;
        // The two stack pages have their own start time and scene picture widgets, so the current
        // index decides which ones are read.
        seen = Seen{d->m_pLineName->text(),
                    d->m_pLineFaceId->text(),
                    d->m_StackMatchedAndSnaped->currentIndex() == 0 ? d->m_pLineStartTime->text()
                                                                   : d->m_pLineStartTimeSnaped->text(),
                    d->m_StackMatchedAndSnaped->currentIndex(),
                    d->width(),
                    !(d->m_StackMatchedAndSnaped->currentIndex() == 0 ? d->m_PicSnapedBody
                                                                      : d->m_PicSnapedBodyStrangerPage)
                         ->m_picData.isEmpty(),
                    !d->m_EditPage->isHidden()};
        aitest::savePicture(d, seen->page == 0 ? "repeat_visitor_dialog_from_details"
                                               : "repeat_visitor_stranger_from_details");
        // Runs after seen is filled, so whatever act changes in the dialog does not alter the
        // recorded values.
        act(d);
    };
    auto visitorNamed = [&](const QString &name) {
        for (const KvRepeatVisitorsObj &v : page->visitors())
            if ((v.matchedFaceId == -1 ? v.uuid.toString() : v.matchedFaceInfo.value("Name").toString()) == name)
                return v.uuid;
        // An invalid QVariant means that no visitor has this name.
        return QVariant();
    };
    // Opens a visitor's details, waits for the expected number of snaps and double clicks the one
    // at index. It returns that snap's record, or an empty object when there is no such tile.
    // EXPECT is used because ASSERT cannot stand in a lambda that returns a value.
    auto openSnap = [&](const QVariant &visitor, int snaps, int index) {
        page->onVisitorDoubleClicked(visitor);
        EXPECT_TRUE(waitFor([&] { return page->m_pDetail->faceTiles().size() == snaps; }));
        KvFaceImageWidget *tile = page->m_pDetail->faceTiles().value(index);
        if (!tile)
            return QJsonObject();
        const QJsonObject snap = page->m_pDetail->recordOf(tile);
        // Clears the result of an earlier dialog, which would otherwise end the wait below at
        // once.
        seen.reset();
        QTest::mouseDClick(tile, Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return seen.has_value(); }));
        return snap;
    };
    // The catalogue's times are UTC: c2 starts 2 * 600 s after 08:00 and gives "08:20:00". Callers
    // look for this inside the field's text, which may hold more than the time.
    auto utcTime = [](const QJsonObject &snap) {
        return QDateTime::fromSecsSinceEpoch(qint64(snap.value("StartTime").toDouble()), Qt::UTC)
            .toString("hh:mm:ss");
    };

    // A library face: its data beside the chosen snap (not the first one).
    page->OnSearchClick();
    ASSERT_TRUE(waitFor([&] { return tiles() > 0 || !messages.isEmpty(); }));
    ASSERT_TRUE(messages.isEmpty()) << messages.first();
    const QJsonObject third = openSnap(visitorNamed("Person 0"), 4, 2);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->name, "Person 0");
    // The face id field shows the snap's SnapId, not the library id; for c2 that is 72.
    EXPECT_EQ(seen->faceId, QString::number(third.value("SnapId").toInt()));
    EXPECT_TRUE(seen->start.contains(utcTime(third))) << seen->start.toStdString();
    EXPECT_EQ(seen->page, 0);
    EXPECT_EQ(seen->width, KvRepeatVisitorsDetailInfomation::kWidth);
    EXPECT_TRUE(seen->body) << "the scene picture was fetched for the dialog";
    EXPECT_TRUE(seen->editTab);
    // Earlier steps may have used the same path, so the newest entry is taken: one UUId, with the
    // scene picture asked for.
    const QJsonObject asked = logged("/API/AI/SnapedFaces/GetById").last().value("data").toObject();
    EXPECT_EQ(asked.value("UUIds"), (QJsonArray{third.value("UUId")}));
    EXPECT_EQ(asked.value("WithBackgroud"), 1);
    page->OnExitClick();

    // A stranger of a free search, added to group 1 from its dialog: the
    // device now keeps a face library that takes new faces.
    QJsonObject withLibrary = visitorstest::catalogue();
    // The library starts from the catalogue's own group and added faces, so p0 and p1 keep their
    // ids and still match in the next search.
    withLibrary.insert("face_store", QJsonObject{{"groups", withLibrary.value("groups")},
                                                 {"faces", withLibrary.value("added")}});
    QFile f(catalogueFile);
    // Same path the running peer was started with, so the next requests are answered from the new
    // content.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(withLibrary).toJson(QJsonDocument::Compact));
    f.close();
    page->getGroupId({});
    page->OnSearchClick();
    // Waits for exactly four tiles, since the two left from the group search would already satisfy
    // "more than none".
    ASSERT_TRUE(waitFor([&] { return tiles() == 4 || !messages.isEmpty(); }));
    ASSERT_TRUE(messages.isEmpty()) << messages.first();
    const QVariant stranger = visitorNamed("c9");
    ASSERT_TRUE(stranger.isValid());
    // Takes the place of the group choice: it writes group 1 and reports it as accepted. The hooks
    // are shared by all dialogs, so they are reset right after this one.
    KvRepeatVisitorsDetailInfomation::hooks().pickGroup = [](QWidget *, DeviceIteminfo *, qint64 &group) {
        group = 1;
        return true;
    };
    act = [&](KvRepeatVisitorsDetailInfomation *d) {
        d->OnBtnModifyStrangerClick();
        d->m_pLineNameEditPage->setText("Visitor Nine");
        // The save is answered later. Waiting for one more message inside the runner keeps the
        // dialog alive until the answer has arrived.
        const int before = messages.size();
        d->OnBtnSaveClick();
        EXPECT_TRUE(waitFor([&] { return messages.size() > before; }));
    };
    const QJsonObject only = openSnap(stranger, 1, 0);
    KvRepeatVisitorsDetailInfomation::resetHooks();
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->page, 1);
    EXPECT_EQ(seen->width, KvRepeatVisitorsDetailInfomation::kStrangerWidth);
    // Recorded before act pressed the modify button, so this is the state in which a stranger's
    // dialog opens.
    EXPECT_FALSE(seen->editTab);
    EXPECT_TRUE(seen->start.contains(utcTime(only)));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), 1172) << "the device took the new face";
    ASSERT_FALSE(logged("/API/AI/Faces/Add").isEmpty());
    const QJsonObject added = logged("/API/AI/Faces/Add").last().value("data").toObject();
    EXPECT_EQ(added.value("FaceInfo").toArray().first().toObject().value("Name"), "Visitor Nine");
    // The visitor is still found under its old key, c9, although it now has a library face.
    const KvRepeatVisitorsObj after = page->visitors().value(stranger);
    EXPECT_FALSE(after.isStranger);
    // The device gives out the new id, so the test asks just for a real one; -1 would mean no
    // match.
    EXPECT_GE(after.matchedFaceId, 1);
    EXPECT_EQ(after.matchedFaceInfo.value("Name"), "Visitor Nine");
    EXPECT_EQ(after.snapInfo.value("UUId"), only.value("UUId")) << "the visitor keeps its own snap";
    // Leaving the details view draws the visitor page again with the new face.
    page->OnExitClick();
    bool found = false;
    for (KvFaceImageWidget *tile : page->m_pWidPic->faceTiles())
        if (tile->id == stranger) {
            found = true;
            EXPECT_EQ(tile->faceId, after.matchedFaceId);
        }
    EXPECT_TRUE(found);
    // Still four: the stranger turned into a library face and no visitor was added.
    EXPECT_EQ(tiles(), 4);
}
