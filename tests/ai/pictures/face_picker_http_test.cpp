// The face-picture dialog end to end over HTTP: the device role of
// http_peers.py answers the six AI paths from a catalogue the test writes,
// through the device's HTTP client, its request queue and its own AI
// request object; the dialog runs in its frame as a page runs it.
#include "AiPeerAids.h"
#include "KvTestSupport.h"
#include "FacePickerAids.h"
#include "KvDateTimeEdit.h"
#include "KvTreeView.h"
#include "KvXPComboBox.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvTreeModelProxy.h"
#include "kvWaitingDialog.h"
#include <QTimer>
#include "httpObj.h"
#include "SelChannelWidget.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <functional>

using namespace pickertest;

namespace {

constexpr quint64 kDevId = 7;

using Logged = aitest::LoggedRequest;

class FacePickerHttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loadLanguage();
        qRegisterMetaType<QJsonObject>();
        ASSERT_TRUE(dir.isValid());
        tree = std::make_unique<FaceTree>(kDevId);
        services = std::make_unique<FaceServices>();
        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
        catalogue = dir.filePath(QStringLiteral("ai.json"));
        logPath = dir.filePath(QStringLiteral("log.jsonl"));
        writeJson(catalogue, {});
        const int port = aitest::startAiDevicePeer(peer, catalogue, logPath);
        ASSERT_GT(port, 0);

        dev = tree->device;
        aitest::openHttpSession(dev, port);
        own = new FaceOperateObj(dev);
        dev->m_faceOperate = own;
        clearNotice();
    }
    void TearDown() override
    {
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(kvtest::deadlineMs(10000));
        }
        tree.reset();
        kvhttp::setSharedManager(nullptr);
        manager.reset();
        services.reset();
    }

    // The AI requests the device got, in order.
    QList<Logged> requests() const { return aitest::loggedRequests(logPath); }
    QList<Logged> requestsTo(const char *path) const { return aitest::loggedRequestsTo(logPath, QLatin1String(path)); }
    QModelIndex viewIndex(SelDevFacePicDialog *d, kvItemData *node) const
    {
        return d->proxy()->mapFromSource(tree->model->getModelIndex(node));
    }
    kvChannelData *groupEntry() const
    {
        kvGroupData *node = tree->model->faceDeviceGroups().value(kDevId);
        return node ? qobject_cast<kvChannelData *>(node->childAt(1)) : nullptr;
    }
    static QDateTime today(int h, int m, int s) { return QDateTime(QDate::currentDate(), QTime(h, m, s)); }
    // Runs start, which sends a search and waits for it, while the device
    // loses its web session inside the wait, so that what the answer asks for
    // next cannot leave. True when the wait still ran once the dialog had
    // handled the answer (the test then ends it, in place of its limit).
    bool waitOutlivesLostSession(const std::function<void()> &start)
    {
        kvWaitingDialog *waiting = Model_ServiceLocator::getWaitingDialog();
        if (!waiting) {
            ADD_FAILURE() << "no waiting window";
            return false;
        }
        httpObj *session = dev->m_httpObj;
        bool waited = false;
        bool answered = false;
        bool stillWaiting = false;
        QObject watcher;
        QTimer::singleShot(0, &watcher, [&] {
            waited = waiting->window()->isVisible();
            dev->m_httpObj = nullptr;
        });
        // Queued, on an object of its own: it runs once the dialog has handled
        // the answer, and choosing an entry (which remakes the dialog's
        // connections) leaves it in place.
        QObject::connect(
            own, &FaceOperateObj::SelDevPicDialog_Req, &watcher,
            [&] {
                if (answered)
                    return;
                answered = true;
                QTimer::singleShot(kvtest::deadlineMs(200), &watcher, [&] {
                    stillWaiting = waiting->window()->isVisible();
                    waiting->stopWaitForDialg();
                });
            },
            Qt::QueuedConnection);
        start();
        const bool ended = waitFor([&] { return answered && !waiting->window()->isVisible(); });
        QObject::disconnect(own, nullptr, &watcher, nullptr);
        dev->m_httpObj = session;
        EXPECT_TRUE(waited) << "the search was not waited for";
        EXPECT_TRUE(ended) << "no answer, or the wait never ended";
        return stillWaiting;
    }

    QTemporaryDir dir;
    std::unique_ptr<FaceTree> tree;
    std::unique_ptr<FaceServices> services;
    std::unique_ptr<QNetworkAccessManager> manager;
    QString catalogue;
    QString logPath;
    QProcess peer;
    DeviceIteminfo *dev = nullptr;
    FaceOperateObj *own = nullptr;
};

} // namespace

TEST_F(FacePickerHttpTest, opens_on_todays_snapped_faces_and_pages_them_one_request_per_picture)
{
    writeJson(catalogue, {{"faces", snappedFaces(57, today(8, 0, 0))}});
    const PickRun run = pick(dev, [&](SelDevFacePicDialog *d, Dialog_Base *frame) {
        // Nothing is chosen until the first turn of the event loop after 100 ms.
        EXPECT_EQ(d->currentItem(), nullptr);
        EXPECT_TRUE(d->form().m_pSearchPic->faceTiles().isEmpty());
        ASSERT_TRUE(waitFor([&] { return d->form().m_pSearchPic->faceTiles().size() == 28; }));
        kvChannelData *entry = d->currentItem();
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->isCapturedFacesEntry());
        EXPECT_TRUE(d->form().faceTree->isExpanded(viewIndex(d, tree->model->faceDeviceGroups().value(kDevId))));
        EXPECT_EQ(d->form().m_pRightStack->currentIndex(), 1);
        EXPECT_FALSE(d->form().m_pBtnSearch->isEnabled());

        // Today on every channel; the ids asked for in one slice, then one
        // request per picture of the page, each with its id as text.
        const QList<Logged> search = requestsTo("/API/AI/SnapedFaces/Search");
        ASSERT_EQ(search.size(), 1);
        EXPECT_EQ(search[0].data.value("StartTime").toString(), today(0, 0, 0).toString(kTimeFormat));
        EXPECT_EQ(search[0].data.value("EndTime").toString(), today(23, 59, 59).toString(kTimeFormat));
        EXPECT_EQ(search[0].data.value("Chn").toArray(), (QJsonArray{0, 1, 2, 3}));
        const QList<Logged> ids = requestsTo("/API/AI/SnapedFaces/GetByIndex");
        ASSERT_EQ(ids.size(), 1);
        EXPECT_EQ(ids[0].data.value("StartIndex").toInt(), 0);
        EXPECT_EQ(ids[0].data.value("Count").toInt(), 57);
        EXPECT_EQ(ids[0].data.value("Engine").toInt(), 1);
        EXPECT_EQ(ids[0].data.value("WithBackgroud").toInt(), 0);
        const QList<Logged> pictures = requestsTo("/API/AI/SnapedFaces/GetById");
        ASSERT_EQ(pictures.size(), 28);
        for (int i = 0; i < 28; ++i)
            EXPECT_EQ(pictures[i].data.value("UUIds").toArray(), QJsonArray{uuid(i)}) << i;
        EXPECT_EQ(gridIds(d).first(), uuid(0));
        EXPECT_EQ(gridIds(d).last(), uuid(27));
        // The dialog fills its grid without naming a device, so each tile
        // shows the bare channel number, though the tree names the channels.
        for (KvFaceImageWidget *tile : d->form().m_pSearchPic->faceTiles()) {
            const int chn = d->form().m_pSearchPic->recordOf(tile).value("Chn").toInt();
            const QLabel *ch = tile->m_pLabCh;
            EXPECT_EQ(ch->toolTip().isEmpty() ? ch->text() : ch->toolTip(), QStringLiteral("CH%1").arg(chn + 1));
        }

        EXPECT_EQ(d->form().m_pLabPage->text(), QStringLiteral("/3"));
        EXPECT_EQ(d->form().m_pEditPage->text(), QStringLiteral("1"));
        EXPECT_EQ(pageButtons(d), (PageButtons{false, false, true, true}));
        savePicture(d, frame, QStringLiteral("face_picker_snapped_page"));

        d->form().m_pBtnNext->click();
        EXPECT_EQ(gridIds(d).first(), uuid(28));
        EXPECT_EQ(d->form().m_pEditPage->text(), QStringLiteral("2"));
        EXPECT_EQ(pageButtons(d), (PageButtons{true, true, true, true}));
        EXPECT_EQ(requestsTo("/API/AI/SnapedFaces/GetById").size(), 56);

        // The last page holds the 57th face alone; next does nothing there.
        d->form().m_pBtnLast->click();
        EXPECT_EQ(gridIds(d), QStringList{uuid(56)});
        EXPECT_EQ(d->form().m_pEditPage->text(), QStringLiteral("3"));
        EXPECT_EQ(pageButtons(d), (PageButtons{true, true, false, false}));
        const int asked = requestsTo("/API/AI/SnapedFaces/GetById").size();
        d->form().m_pBtnNext->click();
        QApplication::processEvents();
        EXPECT_EQ(requestsTo("/API/AI/SnapedFaces/GetById").size(), asked);
        d->form().m_pBtnFirst->click();
        EXPECT_EQ(gridIds(d).first(), uuid(0));
        EXPECT_EQ(pageButtons(d), (PageButtons{false, false, true, true}));
    });
    EXPECT_FALSE(run.accepted) << "closed without OK";
    EXPECT_EQ(run.engineDuringRun, 1);
    EXPECT_EQ(FaceOperateObj::s_EngineType, 0);
}

TEST_F(FacePickerHttpTest, day_steps_move_the_window_and_search_again)
{
    writeJson(catalogue, {{"faces", snappedFaces(3, QDateTime(QDate(2024, 5, 5), QTime(9, 0)))}});
    pick(dev, [&](SelDevFacePicDialog *d, Dialog_Base *frame) {
        ASSERT_TRUE(waitFor([&] { return gridIds(d).size() == 3; }));
        const SelDevFacePicDialogForm &f = d->form();
        QList<int> steps;
        for (int i = 0; i < f.m_pComDay->count(); ++i)
            steps << f.m_pComDay->itemData(i).toInt();
        EXPECT_EQ(steps, (QList<int>{1, 2, 3, 4, 5, 6, 7, 30}));
        EXPECT_EQ(f.m_pComDay->itemText(1), QStringLiteral("2 ") + LoadStringFromID(910));
        f.m_pComDay->setCurrentIndex(6);

        const QDateTime start(QDate(2024, 5, 10), QTime(0, 0, 0));
        const QDateTime end(QDate(2024, 5, 10), QTime(23, 59, 59));
        struct Step {
            QPushButton *button;
            const char *from;
            const char *to;
        } const cases[] = {
            {f.m_pBtnPrevDay, "2024-05-03 00:00:00", "2024-05-09 23:59:59"},
            {f.m_pBtnNextDay, "2024-05-11 00:00:00", "2024-05-17 23:59:59"},
        };
        for (const Step &c : cases) {
            f.m_pDateStart->setDateTime(start);
            f.m_pDateEnd->setDateTime(end);
            const int searches = requestsTo("/API/AI/SnapedFaces/Search").size();
            c.button->click();
            ASSERT_TRUE(waitFor([&] { return requestsTo("/API/AI/SnapedFaces/Search").size() == searches + 1; }));
            ASSERT_TRUE(waitFor([&] { return gridIds(d).size() == 3; })) << c.from;
            const Logged last = requestsTo("/API/AI/SnapedFaces/Search").last();
            EXPECT_EQ(last.data.value("StartTime").toString(), QLatin1String(c.from));
            EXPECT_EQ(last.data.value("EndTime").toString(), QLatin1String(c.to));
            EXPECT_EQ(f.m_pDateStart->getDateTime().toString(kTimeFormat), QLatin1String(c.from));
            EXPECT_EQ(f.m_pDateEnd->getDateTime().toString(kTimeFormat), QLatin1String(c.to));
        }
        // A search reply through another device's request object is not ours.
        FaceOperateObj other;
        QObject::connect(&other, &FaceOperateObj::SelDevPicDialog_Req, d,
                         &SelDevFacePicDialog::On_SelDevPicDialog_Req_Slot);
        emit other.SelDevPicDialog_Req(QJsonObject{
            {"data", QJsonObject{{"MsgId", "SelDevPicDialog_searchSnapedFaces_VMS"}, {"Count", 99}}}});
        EXPECT_EQ(f.m_pLabPage->text(), QStringLiteral("/1"));
        EXPECT_EQ(d->paging().total(), 3);

        // The channel pop-up opens just below its button, as wide as it,
        // with the device's channels; it hides with the dialog.
        f.m_pBtnChannels->click();
        SelChannelWidget *popup = d->channelPopup();
        ASSERT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->geometry().topLeft(), f.m_pBtnChannels->mapToGlobal(QPoint(0, f.m_pBtnChannels->height())));
        EXPECT_EQ(popup->geometry().size(), QSize(f.m_pBtnChannels->width(), 450));
        EXPECT_EQ(popup->list()->count(), kChannels);
        frame->hide();
        EXPECT_FALSE(popup->isVisible());
        frame->show();

        // No channel checked: a notice and no search.
        const int searches = requestsTo("/API/AI/SnapedFaces/Search").size();
        d->channelPopup()->selectAllBox()->click();
        f.m_pBtnNextDay->click();
        EXPECT_EQ(lastNotice(), LoadStringFromID(605));
        QApplication::processEvents();
        EXPECT_EQ(requestsTo("/API/AI/SnapedFaces/Search").size(), searches);
    });
}

TEST_F(FacePickerHttpTest, page_box_jumps_to_a_page_and_keeps_the_largest_number_in_range)
{
    writeJson(catalogue, {{"faces", snappedFaces(130, today(1, 0, 0), 90)}});
    pick(dev, [&](SelDevFacePicDialog *d, Dialog_Base *) {
        ASSERT_TRUE(waitFor([&] { return d->form().m_pSearchPic->faceTiles().size() == 28; }));
        const SelDevFacePicDialogForm &f = d->form();
        EXPECT_EQ(f.m_pLabPage->text(), QStringLiteral("/5"));
        auto enter = [&](const QString &text) {
            clearNotice();
            f.m_pEditPage->setText(text);
            QTest::keyClick(f.m_pEditPage, Qt::Key_Return);
        };

        enter(QStringLiteral("3"));
        EXPECT_EQ(gridIds(d).first(), uuid(56));
        EXPECT_EQ(d->paging().currentPage(), 2);
        EXPECT_EQ(pageButtons(d), (PageButtons{true, true, true, true}));
        EXPECT_EQ(f.m_pEditPage->text(), QStringLiteral("3"));

        // The largest number the box takes: its first index stays exact; no
        // id there, so nothing is asked and the operator is told.
        const int asked = requestsTo("/API/AI/SnapedFaces/GetById").size();
        enter(QStringLiteral("666666666"));
        EXPECT_EQ(d->paging().currentPage(), 666666665);
        EXPECT_EQ(KvDevFacePicPaging::pageStart(d->paging().currentPage()), Q_INT64_C(18666666620));
        EXPECT_EQ(lastNotice(), LoadStringFromID(1193));
        EXPECT_EQ(f.m_pEditPage->text(), QStringLiteral("666666666"));
        EXPECT_EQ(pageButtons(d), (PageButtons{true, true, false, false}));
        EXPECT_EQ(requestsTo("/API/AI/SnapedFaces/GetById").size(), asked);
        EXPECT_EQ(gridIds(d).first(), uuid(56)) << "the page shown stays";

        for (const QString &bad : {QString(), QStringLiteral("0")}) {
            enter(bad);
            EXPECT_EQ(lastNotice(), LoadStringFromID(192)) << bad.toStdString();
            EXPECT_EQ(d->paging().currentPage(), 666666665);
        }
        // The validator refuses what the box cannot hold.
        f.m_pEditPage->clear();
        QTest::keyClicks(f.m_pEditPage, QStringLiteral("6666666667"));
        EXPECT_EQ(f.m_pEditPage->text(), QStringLiteral("666666666"));
    });
}

TEST_F(FacePickerHttpTest, strip_keeps_picks_across_entries_and_ok_returns_them_in_strip_order)
{
    QJsonArray added;
    for (int n = 1; n <= 3; ++n)
        added.append(groupFace(n));
    writeJson(catalogue, {{"faces", snappedFaces(30, today(10, 0, 0))}, {"added", added}});
    const PickRun run = pick(dev, [&](SelDevFacePicDialog *d, Dialog_Base *frame) {
        const SelDevFacePicDialogForm &f = d->form();
        ASSERT_TRUE(waitFor([&] { return f.m_pSearchPic->faceTiles().size() == 28; }));
        EXPECT_EQ(f.m_pChkAllEx->checkState(), Qt::Unchecked);
        for (int n : {4, 1, 9})
            checkTile(d, uuid(n), true);
        EXPECT_EQ(stripIds(d), (QStringList{uuid(4), uuid(1), uuid(9)}));
        EXPECT_EQ(f.m_pChkAllEx->checkState(), Qt::PartiallyChecked);
        checkTile(d, uuid(1), false);
        EXPECT_EQ(stripIds(d), (QStringList{uuid(4), uuid(9)}));
        f.m_pChkAllEx->click();
        EXPECT_EQ(f.m_pChkAllEx->checkState(), Qt::Checked);
        EXPECT_EQ(stripIds(d).size(), 28) << "each face once";
        EXPECT_EQ(stripIds(d).mid(0, 3), (QStringList{uuid(4), uuid(9), uuid(0)}));
        checkTile(d, uuid(0), false);
        EXPECT_EQ(f.m_pChkAllEx->checkState(), Qt::PartiallyChecked);
        f.m_pChkAllEx->click();
        EXPECT_EQ(f.m_pChkAllEx->checkState(), Qt::Checked);
        f.m_pChkAllEx->click();
        EXPECT_EQ(f.m_pChkAllEx->checkState(), Qt::Unchecked);
        EXPECT_TRUE(stripIds(d).isEmpty());
        for (int n : {4, 9})
            checkTile(d, uuid(n), true);

        // The group entry: its faces replace the grid; the strip stays.
        kvChannelData *group = groupEntry();
        ASSERT_NE(group, nullptr);
        const QRect row = f.faceTree->visualRect(viewIndex(d, group));
        QTest::mouseClick(f.faceTree->viewport(), Qt::LeftButton, {}, row.center());
        const QStringList groupFaces{QStringLiteral("901"), QStringLiteral("902"), QStringLiteral("903")};
        ASSERT_TRUE(waitFor([&] { return gridIds(d) == groupFaces; }));
        EXPECT_EQ(d->currentItem(), group);
        EXPECT_EQ(f.m_pRightStack->currentIndex(), 0);
        EXPECT_TRUE(f.m_pBtnSearch->isEnabled());
        EXPECT_EQ(requestsTo("/API/AI/AddedFaces/Search").last().data.value("FaceInfo").toArray(),
                  (QJsonArray{QJsonObject{{"GrpId", kStaffGroup}}}));
        EXPECT_EQ(requestsTo("/API/AI/AddedFaces/GetById").last().data.value("FacesId").toArray(),
                  (QJsonArray{901, 902, 903}));
        EXPECT_EQ(stripIds(d), (QStringList{uuid(4), uuid(9)}));
        checkTile(d, QStringLiteral("902"), true);
        f.m_pEditName->setText(QStringLiteral("staff 2"));
        savePicture(d, frame, QStringLiteral("face_picker_group_and_strip"));

        // OK hands the picks back and stores nothing: it does not read as the
        // save buttons do.
        EXPECT_EQ(f.m_pBtnOK->text(), QStringLiteral("OK"));
        EXPECT_NE(f.m_pBtnOK->text(), LoadStringFromID(221));

        // With every strip picture unchecked OK and the remove button do nothing.
        f.m_pChkSelAll->click();
        f.m_pBtnCancel->click();
        EXPECT_EQ(stripIds(d).size(), 3);
        f.m_pBtnOK->click();
        EXPECT_TRUE(frame->isVisible());
        f.m_pChkSelAll->click();
        f.m_pBtnOK->click();
    });
    ASSERT_TRUE(run.accepted);
    EXPECT_EQ(idsOf(run.picked), (QStringList{uuid(4), uuid(9), QStringLiteral("902")}));
    EXPECT_TRUE(run.picked[0].value("bFaceImage").toBool());
    EXPECT_FALSE(run.picked[2].value("bFaceImage").toBool());
}

// The faults of the device's replies reach the operator mended: a repeated
// record, a count past the array, a failed last request, a large result.
TEST_F(FacePickerHttpTest, repeats_short_arrays_and_failed_requests_still_show_the_page)
{
    QJsonArray added;
    for (int n = 1; n <= 3; ++n)
        added.append(groupFace(n));
    QJsonObject content{{"faces", snappedFaces(28, today(6, 0, 0))}, {"added", added}};
    content.insert("knobs", QJsonObject{{"/API/AI/SnapedFaces/GetById",
                                         QJsonObject{{"duplicate", true}, {"fail_ids", QJsonArray{uuid(27)}}}},
                                        {"/API/AI/AddedFaces/GetByIndex", QJsonObject{{"count_over", 2}}},
                                        {"/API/AI/AddedFaces/GetById", QJsonObject{{"count_over", 2}}}});
    writeJson(catalogue, content);
    pick(dev, [&](SelDevFacePicDialog *d, Dialog_Base *) {
        // Each reply repeats its record and the last request fails: the 27
        // faces that came show, each once, and the failure is told.
        ASSERT_TRUE(waitFor([&] { return requestsTo("/API/AI/SnapedFaces/GetById").size() == 28; }));
        ASSERT_TRUE(waitFor([&] { return gridIds(d).size() == 27; }));
        EXPECT_EQ(gridIds(d).last(), uuid(26));
        EXPECT_EQ(d->paging().pendingRequests(), 0);
        EXPECT_EQ(services->notices, QStringList{LoadStringFromID(1201)});

        // A group whose replies count two faces more than they hold.
        kvChannelData *group = groupEntry();
        d->doTreeItemClicked(tree->model->getModelIndex(group));
        const QStringList groupFaces{QStringLiteral("901"), QStringLiteral("902"), QStringLiteral("903")};
        ASSERT_TRUE(waitFor([&] { return gridIds(d) == groupFaces; }));
        EXPECT_EQ(requestsTo("/API/AI/AddedFaces/GetById").last().data.value("FacesId").toArray(),
                  (QJsonArray{901, 902, 903}));
    });
}

// Empty results, for snapped faces and for a face group: one empty page,
// every page button off, and the waiting window closed by the reply rather
// than by its time-out.
TEST_F(FacePickerHttpTest, empty_results_show_one_empty_page_and_close_the_waiting_window)
{
    writeJson(catalogue, {{"faces", snappedFaces(30, today(7, 0, 0))}, {"added", QJsonArray()}});
    pick(dev, [&](SelDevFacePicDialog *d, Dialog_Base *) {
        const SelDevFacePicDialogForm &f = d->form();
        ASSERT_TRUE(waitFor([&] { return gridIds(d).size() == 28; }));
        kvWaitingDialog *waiting = Model_ServiceLocator::getWaitingDialog();
        ASSERT_NE(waiting, nullptr);
        f.m_pBtnNext->click();
        ASSERT_EQ(f.m_pEditPage->text(), QStringLiteral("2"));
        kvChannelData *snapped = d->currentItem();
        ASSERT_NE(snapped, nullptr);
        auto emptyPage = [&](const char *what) {
            SCOPED_TRACE(what);
            EXPECT_TRUE(gridIds(d).isEmpty());
            EXPECT_EQ(f.m_pLabPage->text(), QStringLiteral("/1"));
            EXPECT_EQ(f.m_pEditPage->text(), QStringLiteral("1"));
            EXPECT_EQ(pageButtons(d), (PageButtons{false, false, false, false}));
            EXPECT_FALSE(waiting->window()->isVisible());
        };

        // A group without faces: its ids and its page are still asked for,
        // with a count of 0 and no id, and that page's fill empties the grid.
        QElapsedTimer clock;
        clock.start();
        d->doTreeItemClicked(tree->model->getModelIndex(groupEntry()));
        ASSERT_TRUE(waitFor([&] { return !requestsTo("/API/AI/AddedFaces/GetById").isEmpty(); }));
        ASSERT_TRUE(waitFor([&] { return gridIds(d).isEmpty() && !waiting->window()->isVisible(); }));
        EXPECT_LT(clock.elapsed(), kvWaitingDialog::kDefaultTimeoutMs - 5000) << "closed by its time-out";
        EXPECT_EQ(requestsTo("/API/AI/AddedFaces/GetByIndex").last().data.value("Count").toInt(), 0);
        EXPECT_EQ(requestsTo("/API/AI/AddedFaces/GetById").last().data.value("FacesId").toArray(), QJsonArray());
        emptyPage("group");

        // Snapped faces: a count of 0 ends the chain at the search.
        d->doTreeItemClicked(tree->model->getModelIndex(snapped));
        ASSERT_TRUE(waitFor([&] { return gridIds(d).size() == 28; }));
        f.m_pBtnNext->click();
        writeJson(catalogue, {{"faces", QJsonArray()}});
        const int searches = requestsTo("/API/AI/SnapedFaces/Search").size();
        const int idRequests = requestsTo("/API/AI/SnapedFaces/GetByIndex").size();
        clock.restart();
        f.m_pBtnPrevDay->click();
        ASSERT_TRUE(waitFor([&] {
            return requestsTo("/API/AI/SnapedFaces/Search").size() == searches + 1
                   && f.m_pLabPage->text() == QStringLiteral("/1") && !waiting->window()->isVisible();
        }));
        EXPECT_LT(clock.elapsed(), kvWaitingDialog::kDefaultTimeoutMs - 5000) << "closed by its time-out";
        QApplication::processEvents();
        EXPECT_EQ(requestsTo("/API/AI/SnapedFaces/GetByIndex").size(), idRequests) << "no ids asked for 0 faces";
        EXPECT_TRUE(d->paging().snapIds().isEmpty());
        emptyPage("snapped faces");
        // No result: no page button and no page-box number fetches anything.
        const int asked = requests().size();
        for (QPushButton *b : {f.m_pBtnFirst, f.m_pBtnPrev, f.m_pBtnNext, f.m_pBtnLast})
            QMetaObject::invokeMethod(b, "clicked");
        QApplication::processEvents();
        EXPECT_EQ(requests().size(), asked);
    });
}

// The search is answered, but the ids it asks for next cannot leave (the
// device lost its web session while the search was out): nothing ends the
// wait early, so the waiting window is still up once the answer has been
// handled, and only its limit (cut short here by the test) would close it.
TEST_F(FacePickerHttpTest, a_search_whose_ids_cannot_be_asked_for_leaves_the_wait_to_its_limit)
{
    writeJson(catalogue, {{"faces", snappedFaces(30, today(7, 0, 0))}});
    pick(dev, [&](SelDevFacePicDialog *d, Dialog_Base *) {
        ASSERT_TRUE(waitFor([&] { return gridIds(d).size() == 28; }));
        const int idRequests = requestsTo("/API/AI/SnapedFaces/GetByIndex").size();
        EXPECT_TRUE(waitOutlivesLostSession([&] {
            d->form().m_pBtnSearch->setEnabled(true);
            d->form().m_pBtnSearch->click();
        })) << "the wait ended before its limit";
        EXPECT_EQ(requestsTo("/API/AI/SnapedFaces/GetByIndex").size(), idRequests);
    });
}

// The same for a face group: its search is answered, its ids cannot leave,
// and the wait still runs once the answer has been handled.
TEST_F(FacePickerHttpTest, a_group_whose_ids_cannot_be_asked_for_leaves_the_wait_to_its_limit)
{
    QJsonArray added;
    for (int n = 1; n <= 3; ++n)
        added.append(groupFace(n));
    writeJson(catalogue, {{"faces", snappedFaces(30, today(7, 0, 0))}, {"added", added}});
    pick(dev, [&](SelDevFacePicDialog *d, Dialog_Base *) {
        ASSERT_TRUE(waitFor([&] { return gridIds(d).size() == 28; }));
        kvChannelData *group = groupEntry();
        ASSERT_NE(group, nullptr);
        const int searches = requestsTo("/API/AI/AddedFaces/Search").size();
        const int idRequests = requestsTo("/API/AI/AddedFaces/GetByIndex").size();
        EXPECT_TRUE(waitOutlivesLostSession([&] { d->doTreeItemClicked(tree->model->getModelIndex(group)); }))
            << "the wait ended before its limit";
        EXPECT_EQ(requestsTo("/API/AI/AddedFaces/Search").size(), searches + 1);
        EXPECT_EQ(requestsTo("/API/AI/AddedFaces/GetByIndex").size(), idRequests);
    });
}

// Through the device: no single reply carries more than 10000 ids.
TEST_F(FacePickerHttpTest, a_large_result_asks_for_its_ids_in_slices)
{
    writeJson(catalogue, {{"faces", snappedFaces(10030, today(0, 0, 0), 40)}});
    pick(dev, [&](SelDevFacePicDialog *d, Dialog_Base *) {
        ASSERT_TRUE(waitFor([&] { return gridIds(d).size() == 28; }));
        EXPECT_EQ(d->form().m_pLabPage->text(), QStringLiteral("/359"));
        const QList<Logged> ids = requestsTo("/API/AI/SnapedFaces/GetByIndex");
        ASSERT_EQ(ids.size(), 2);
        EXPECT_EQ(ids[0].data.value("StartIndex").toInt(), 0);
        EXPECT_EQ(ids[0].data.value("Count").toInt(), 10000);
        EXPECT_EQ(ids[1].data.value("StartIndex").toInt(), 10000);
        EXPECT_EQ(ids[1].data.value("Count").toInt(), 30);
        EXPECT_EQ(d->paging().snapIds().size(), 10030);
        EXPECT_EQ(gridIds(d).first(), uuid(0));
    });
}

TEST_F(FacePickerHttpTest, a_device_without_a_face_node_chooses_nothing)
{
    writeJson(catalogue, {{"faces", snappedFaces(5, today(9, 0, 0))}});
    tree->env.online.remove(kDevId);
    pick(dev, [&](SelDevFacePicDialog *d, Dialog_Base *) {
        d->InitGrpList();
        EXPECT_EQ(d->currentItem(), nullptr);
        EXPECT_EQ(d->proxy()->rowCount(), 0);
        EXPECT_TRUE(d->form().m_pSearchPic->faceTiles().isEmpty());
        EXPECT_FALSE(d->form().m_pBtnSearch->isEnabled());
        // No entry: the page box cannot fetch, and the buttons of an empty
        // result do nothing.
        d->form().m_pEditPage->setText(QStringLiteral("1"));
        QTest::keyClick(d->form().m_pEditPage, Qt::Key_Return);
        EXPECT_EQ(lastNotice(), LoadStringFromID(1193));
        d->form().m_pBtnLast->click();
        EXPECT_EQ(d->paging().currentPage(), 0);
    });
    EXPECT_TRUE(requests().isEmpty());
}
