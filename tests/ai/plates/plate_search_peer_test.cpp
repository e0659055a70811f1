// The plate capture search page end to end: two devices of the tree, each
// with its own device role of http_peers.py holding a capture store, reached
// through the devices' HTTP clients and request queues; the page as the
// operator drives it (tree marks, search, paging, sort, ticks, details).
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvClientSvgPushBtn.h"
#include "KvComboBox.h"
#include "KvDateTimeEdit.h"
#include "KvDialogRunner.h"
#include "KvExportFacePicDlg.h"
#include "KvFaceImageWidget.h"
#include "KvOperatorFont.h"
#include "KvXPComboBox.h"
#include "License_Plate_Dection.h"
#include "PlateSearchAids.h"
#include "KvSearchPicWidget.h"
#include "PopupListWidget.h"
#include "kvBaseLineEdit.h"
#include "kvWaitingDialog.h"
#include "KvAppSettings.h"
#include "KvCalendars.h"
#include "kvTreeModelProxy.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <optional>
#include <QElapsedTimer>

using namespace platesearch;

namespace {

// Each test gets a tree with devices a and b, a peer process behind each one, and a fresh page. A
// test writes what a peer holds into its catalogue, marks channels in the tree, drives the page's
// own widgets, and then compares the tiles with the peer's log of requests. The log shows what
// really left the page, the tiles show what came back.
class PlateSearchPeerTest : public ::testing::Test {
protected:
    // The order matters: the network manager has to be shared before the sessions open, and the
    // sessions need the ports of running peers. The page is built last, on a tree whose devices
    // can already be asked.
    void SetUp() override
    {
        loadLanguage();
        qRegisterMetaType<QJsonObject>();
        // This scale shortens the time limits, so that a test that waits for one stays quick.
        // Tests that need a longer limit set their own scale, and TearDown puts it back to 1 for
        // whatever runs next.
        kv::setTimeScale(searchTimeScale());
        ASSERT_TRUE(dir.isValid());
        tree = std::make_unique<PlateTree>();
        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
        peerA = std::make_unique<Peer>(dir.path(), QStringLiteral("a"));
        peerB = std::make_unique<Peer>(dir.path(), QStringLiteral("b"));
        // A peer that did not start has no port. Stopping here names the cause, where a later wait
        // would only run out.
        ASSERT_GT(peerA->port, 0);
        ASSERT_GT(peerB->port, 0);
        aitest::openHttpSession(tree->a, peerA->port);
        aitest::openHttpSession(tree->b, peerB->port);
        // Replies with a parameter (the month search) as a login connects them.
        for (DeviceIteminfo *d : {tree->a, tree->b})
            QObject::connect(d->m_httpObj, &httpObj::httpRespWithParam, d, &DeviceIteminfo::recHttpRespWithParam);
        // The groups go straight into device a's own map, so its group list is filled without a
        // request. Device b gets none, which lets the group notice test watch them arrive from the
        // peer.
        tree->a->m_plateGroups.insert(1, QJsonObject{{"Id", 1}, {"Name", "Staff"}});
        tree->a->m_plateGroups.insert(2, QJsonObject{{"Id", 2}, {"Name", "Visitors"}});
        page = std::make_unique<License_Plate_Dection>();
        page->resize(1153, 753);
        page->show();
        // Drops any notice raised while the page was built, so that lastNotice() speaks of the
        // test's own steps.
        clearNotice();
    }
    void TearDown() override
    {
        // The page goes first because it points at devices of the tree. The shared pointer to the
        // manager is cleared before the manager itself is freed, so nothing can pick up a dead one
        // in between.
        page.reset();
        peerA.reset();
        peerB.reset();
        tree.reset();
        kvhttp::setSharedManager(nullptr);
        manager.reset();
        kv::setTimeScale(1);
    }
    // The peer is already running when this is called, so the captures have to be written before
    // the search that should find them. The knobs name single captures that the peer answers badly
    // or late.
    void writeCaptures(Peer &peer, const QJsonArray &caps, const QJsonObject &knobs = {})
    {
        writeJson(peer.catalogue, {{"captures", caps}, {"capture_knobs", knobs}});
    }
    // A search as the operator starts it; the page is shown once every
    // capture of the first page has been answered.
    void search()
    {
        // The click does not always return at once: while the page waits for the search answer it
        // runs an event loop, so timers and replies are handled inside this call.
        page->form().searchButton->click();
    }
    // Both conditions are needed. The number of tiles can be right while a capture is still out,
    // and nothing is outstanding before the first tile has come. A capture that failed counts as
    // answered, so a page with gaps also ends the wait.
    bool pageShown(int tiles) { return waitFor([&] { return tileIds(page->form().tiles).size() == tiles && page->outstanding() == 0; }); }
    // Setting the text alone does not make a line edit report an entry; the Return key does, as
    // when the operator types.
    void typePage(const QString &text)
    {
        page->form().pageEdit->setText(text);
        QTest::keyClick(page->form().pageEdit, Qt::Key_Return);
    }
    // The start times come in the order of the page's records, as decimal texts. Tests that sort
    // them turn them back into numbers first, since as texts "10" would come before "9".
    QStringList times() const
    {
        QStringList out;
        for (const PlatesImage &r : page->pageRecords())
            out << QString::number(r.startTime);
        return out;
    }

    // Declared first and so destroyed last: the peers keep their files in this directory.
    QTemporaryDir dir;
    std::unique_ptr<PlateTree> tree;
    std::unique_ptr<QNetworkAccessManager> manager;
    std::unique_ptr<Peer> peerA;
    std::unique_ptr<Peer> peerB;
    std::unique_ptr<License_Plate_Dection> page;
};

} // namespace

TEST_F(PlateSearchPeerTest, search_on_another_device_first_stops_the_one_searched_before)
{
    // The captures are spread over the channels, so with channel 0 marked alone just one of these
    // three is found.
    writeCaptures(*peerA, captures(3));
    writeCaptures(*peerB, captures(2));
    // Channel ids in the hundreds belong to device a, those in the two hundreds to device b. The
    // second argument is a check state: 2 marks the channel and 0 clears it.
    tree->mark(101, 2);
    ASSERT_EQ(page->currentDevice(), tree->a);
    // Every group of the device is listed ticked.
    QList<qint64> groups = page->groupPopup()->getSelectGrpId();
    // The order in which the popup returns its ids is not part of what is tested.
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(groups, (QList<qint64>{1, 2}));
    search();
    // Only the marked channel 0 is searched.
    ASSERT_TRUE(pageShown(1));
    EXPECT_TRUE(peerA->requests("/API/AI/SnapedObjects/StopSearch").isEmpty());
    // value(0) gives an empty entry when nothing was logged, so a missing request shows up as
    // failed comparisons and not as a crash.
    const QJsonObject asked = peerA->requests("/API/AI/SnapedObjects/SearchPlate").value(0).data;
    EXPECT_EQ(asked.value("Chn").toArray(), QJsonArray{0});
    // Nobody has touched the tolerance field here, so 3 is the value the page starts with.
    EXPECT_EQ(asked.value("MaxErrorCharCnt").toInt(), 3);
    // With no plate typed, the request still carries a list with one empty text, not an empty
    // list.
    EXPECT_EQ(asked.value("PlatesId").toArray(), QJsonArray{QString()});

    // Channel 101 stays marked, yet the page moves to the device marked last. Changing the device
    // must not send anything by itself.
    tree->mark(201, 2);
    ASSERT_EQ(page->currentDevice(), tree->b);
    // The earlier search stays shown until the next one.
    EXPECT_EQ(page->captureIds().size(), 1);
    EXPECT_TRUE(peerA->requests("/API/AI/SnapedObjects/StopSearch").isEmpty());
    search();
    ASSERT_TRUE(pageShown(1));
    const QList<Logged> stops = peerA->requests("/API/AI/SnapedObjects/StopSearch");
    // The stop goes to device a, which ran the search, although b is the current device by now. It
    // has to be exactly one.
    ASSERT_EQ(stops.size(), 1);
    EXPECT_EQ(stops.first().data.value("Engine").toArray(), QJsonArray{1});
    // Searching again on the same device needs no stop: b gets none, and the one sent to a is not
    // repeated.
    search();
    ASSERT_TRUE(pageShown(1));
    EXPECT_EQ(peerA->requests("/API/AI/SnapedObjects/StopSearch").size(), 1);
    EXPECT_TRUE(peerB->requests("/API/AI/SnapedObjects/StopSearch").isEmpty());
}

TEST_F(PlateSearchPeerTest, thirty_captures_page_by_sort_index_and_tiles_follow_start_time)
{
    // The page at its own size in the font of the operator's desktop.
    const kvtest::OperatorFont font;
    // Device order differs from time order.
    writeCaptures(*peerA, captures(30, [](int n) { return (n * 7) % 30; }));
    tree->mark(101, 2);
    tree->mark(102, 2);
    tree->mark(103, 2);
    tree->mark(104, 2);
    // Sort 1 is chosen before the first search, so the search itself has to honour it.
    page->form().sortBox->setCurrentIndex(1);
    peerA->clearLog();
    search();
    // A page holds 28 captures, so thirty of them make one full page and a second one with two.
    ASSERT_TRUE(pageShown(28));
    // Every tile shows its whole date and time.
    QApplication::processEvents();
    for (KvFaceImageWidget *tile : page->findChild<KvSearchPicWidget *>()->plateTiles()) {
        // The tile sets a tool tip when its title had to be shortened, so an empty one means that
        // the text fits. The width check below proves the same from the font.
        EXPECT_TRUE(tile->m_pLabTime->toolTip().isEmpty()) << tile->m_pLabTime->toolTip().toStdString();
        const QLabel *title = tile->m_pLabTime;
        EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
    }
    savePicture(page.get(), "plate_search_first_page");
    // Captures are asked for by their index in the device's result, 0 to 27, whatever their times
    // are. Sorting by time happens afterwards, within the page.
    QStringList expected;
    for (int i = 0; i < 28; ++i)
        expected << uuid(i);
    EXPECT_EQ(peerA->askedIds(), expected);
    EXPECT_EQ(page->form().pageLabel->text(), "/2");
    // Descending start time.
    QStringList sorted = times();
    std::sort(sorted.begin(), sorted.end(), [](const QString &x, const QString &y) { return x.toUInt() > y.toUInt(); });
    EXPECT_EQ(times(), sorted);
    EXPECT_FALSE(page->form().prev->isEnabled());
    EXPECT_TRUE(page->form().next->isEnabled());

    peerA->clearLog();
    page->form().next->click();
    ASSERT_TRUE(pageShown(2));
    EXPECT_EQ(peerA->askedIds(), (QStringList{uuid(28), uuid(29)}));
    EXPECT_FALSE(page->form().next->isEnabled());
    EXPECT_FALSE(page->form().last->isEnabled());
    // A disabled button ignores click(), so no request may appear in the cleared log.
    peerA->clearLog();
    page->form().next->click();
    EXPECT_TRUE(peerA->askedIds().isEmpty());

    // Sort 0: the first page of the new order, the last ids first.
    peerA->clearLog();
    // A change of the sort order loads at once, without the search button, and leads back to the
    // first page. Counting down from index 29, 28 captures end at index 2, which leaves 1 and 0
    // for the last page.
    page->form().sortBox->setCurrentIndex(0);
    ASSERT_TRUE(pageShown(28));
    EXPECT_EQ(page->currentPage(), 0);
    EXPECT_EQ(peerA->askedIds().first(), uuid(29));
    EXPECT_EQ(peerA->askedIds().last(), uuid(2));
    sorted = times();
    std::sort(sorted.begin(), sorted.end(), [](const QString &x, const QString &y) { return x.toUInt() < y.toUInt(); });
    EXPECT_EQ(times(), sorted);
    peerA->clearLog();
    page->form().last->click();
    ASSERT_TRUE(pageShown(2));
    EXPECT_EQ(peerA->askedIds(), (QStringList{uuid(1), uuid(0)}));
    savePicture(page.get(), "plate_search_last_page");
}

// One entry in the page number box: how many captures exist, what is typed, whether it is refused,
// and how many tiles the page then shows. The tile count is not looked at when the entry is
// refused.
struct PageBoxCase {
    int captures;
    const char *typed;
    bool refused;
    int tiles;
};

class PlateSearchPageBox : public PlateSearchPeerTest, public ::testing::WithParamInterface<PageBoxCase> {};

TEST_P(PlateSearchPageBox, typed_page_numbers)
{
    const PageBoxCase c = GetParam();
    writeCaptures(*peerA, captures(c.captures));
    tree->mark(101, 2);
    tree->mark(102, 2);
    tree->mark(103, 2);
    tree->mark(104, 2);
    search();
    // Every row has more than 28 captures, so the first page is always full before a number is
    // typed.
    ASSERT_TRUE(pageShown(28));
    peerA->clearLog();
    clearNotice();
    typePage(QString::fromLatin1(c.typed));
    // A refused entry is settled during the key press, so there is nothing to wait for. The page
    // must stay at index 0 and ask for nothing.
    if (c.refused) {
        EXPECT_EQ(lastNotice(), LoadStringFromID(192));
        EXPECT_TRUE(peerA->askedIds().isEmpty());
        EXPECT_EQ(page->currentPage(), 0);
        return;
    }
    ASSERT_TRUE(pageShown(c.tiles));
    // With 56 captures the first and second page both have 28 tiles, so the tile count cannot tell
    // them apart. The log, cleared before typing, shows that a new page was really fetched.
    EXPECT_EQ(peerA->askedIds().size(), c.tiles);
    // The accepted rows all name the last page, where neither button has anywhere to go.
    EXPECT_FALSE(page->form().next->isEnabled());
    EXPECT_FALSE(page->form().last->isEnabled());
}

// 56 captures fill exactly two pages, so page 3 is refused and page 2 is full. One more capture
// opens page 3 with a single tile. An empty entry is refused as well.
INSTANTIATE_TEST_SUITE_P(Pages, PlateSearchPageBox,
                         ::testing::Values(PageBoxCase{56, "3", true, 0}, PageBoxCase{56, "", true, 0},
                                           PageBoxCase{56, "2", false, 28}, PageBoxCase{57, "3", false, 1}));

TEST_F(PlateSearchPeerTest, ticks_persist_across_pages_and_select_all_covers_every_page)
{
    writeCaptures(*peerA, captures(30));
    for (quint64 ch : {101, 102, 103, 104})
        tree->mark(ch, 2);
    search();
    ASSERT_TRUE(pageShown(28));
    ASSERT_TRUE(page->form().checkAll->isVisible());
    // These pointers are good for the page shown now; after paging the tiles are fetched again.
    const QList<KvFaceImageWidget *> tiles = page->form().tiles->plateTiles();
    for (KvFaceImageWidget *t : tiles)
        t->setChkState(true);
    EXPECT_EQ(page->tickedIds().size(), 28);
    // All 28 tiles in view are ticked, but the search found 30, so the box for all may only be
    // partly checked.
    EXPECT_EQ(page->form().checkAll->checkState(), Qt::PartiallyChecked);
    // A click on the partly checked box ticks everything, including the two captures of page 2
    // that have not been loaded yet. Ticks are therefore kept by id and not by tile.
    page->form().checkAll->click();
    EXPECT_EQ(page->form().checkAll->checkState(), Qt::Checked);
    EXPECT_EQ(page->tickedIds().size(), 30);
    page->form().next->click();
    ASSERT_TRUE(pageShown(2));
    for (KvFaceImageWidget *t : page->form().tiles->plateTiles())
        EXPECT_TRUE(t->isSel());
    // Taking one tick away on page 2 leaves 29 of 30 and must turn the box back to partly checked.
    page->form().tiles->plateTiles().first()->setChkState(false);
    EXPECT_EQ(page->form().checkAll->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(page->tickedIds().size(), 29);
    // The picture export takes the ticks of every page: with none it refuses.
    page->form().checkAll->click(); // partly → all
    page->form().checkAll->click(); // all → none
    EXPECT_TRUE(page->tickedIds().isEmpty());
    clearNotice();
    // The slot is called directly; with no ticks left it ends in a notice and opens no dialog.
    page->onBtnExportClicked();
    EXPECT_EQ(lastNotice(), LoadStringFromID(1122));
}

TEST_F(PlateSearchPeerTest, picture_export_gets_the_ticks_of_both_pages_and_the_backup_those_shown)
{
    writeCaptures(*peerA, captures(30));
    for (quint64 ch : {101, 102, 103, 104})
        tree->mark(ch, 2);
    search();
    ASSERT_TRUE(pageShown(28));
    // One tick on each page, at different positions, so a tick kept by position and not by id
    // would be noticed.
    page->form().tiles->plateTiles().at(3)->setChkState(true);
    page->form().next->click();
    ASSERT_TRUE(pageShown(2));
    page->form().tiles->plateTiles().at(1)->setChkState(true);
    ASSERT_EQ(page->tickedIds().size(), 2);

    QString counted;
    bool workbookOffered = false;
    // The runner takes the place of the modal loop. It reads the dialog while it exists and
    // returns at once, so the click on the export button comes back without anybody closing a
    // window.
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        if (auto *dlg = qobject_cast<KvExportFacePicDlg *>(d->contentWidget())) {
            counted = dlg->countLabel()->text();
            // The dialog is never put on screen here, so isVisible() would be false for each of
            // its buttons. isHidden() only tells whether the button was hidden on purpose.
            workbookOffered = !dlg->xlsxButton()->isHidden();
        }
        return -1;
    });
    page->form().exportButton->click();
    // None exported yet out of two, although one of the two ticks belongs to a page that is no
    // longer shown.
    EXPECT_EQ(counted, "0/2");
    EXPECT_TRUE(workbookOffered);
    // The record backup works on the ticked tiles of the page shown only.
    EXPECT_EQ(page->form().tiles->getSelPlateImage().size(), 1);
    // The runner holds references to locals of this test and has to be gone before they are.
    kvwidgets::setDialogRunner(nullptr);
}

TEST_F(PlateSearchPeerTest, recent_plate_numbers_keep_twenty_with_letter_case_and_ignore_return)
{
    writeCaptures(*peerA, captures(3));
    tree->mark(101, 2);
    KvComboBox *box = page->form().plateBox;
    page->form().tolerance->setValue(5);
    // The numbers run from kv1000 to kv1020, one more than the list keeps. The size grows to 20 in
    // round i = 19 and stays there in round 20, when the oldest entry makes room.
    for (int i = 0; i < 21; ++i) {
        box->setEditText(QStringLiteral("kv%1").arg(1000 + i));
        search();
        ASSERT_TRUE(waitFor([&] { return page->recentPlates().size() == qMin(i + 1, 20); })) << i;
    }
    EXPECT_EQ(page->recentPlates().size(), 20);
    EXPECT_FALSE(page->recentPlates().contains("kv1000"));
    EXPECT_EQ(page->recentPlates().last(), "kv1020");
    EXPECT_EQ(box->count(), 20);
    // The same number in capitals is an entry of its own; the list does not fold letter case.
    box->setEditText(QStringLiteral("KV1020"));
    search();
    ASSERT_TRUE(waitFor([&] { return page->recentPlates().contains("KV1020"); }));
    EXPECT_TRUE(page->recentPlates().contains("kv1020"));
    const int before = box->count();
    box->setEditText(QStringLiteral("NEW1"));
    // An editable combo box normally adds its text to the list on Return. Here only a search may
    // add a number, so neither the box nor the remembered list may change.
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(box->count(), before);
    EXPECT_FALSE(page->recentPlates().contains("NEW1"));
}

TEST_F(PlateSearchPeerTest, plate_group_notice_for_another_device_is_ignored)
{
    writeJson(peerB->catalogue, {{"plate_groups", QJsonArray{QJsonObject{{"Id", 5}, {"Name", "Yard staff"}}}}});
    tree->mark(201, 2);
    ASSERT_EQ(page->currentDevice(), tree->b);
    page->form().groupButton->click();
    FaceOperateObj *faces = Model_ServiceLocator::getFaceOperateObj();
    ASSERT_NE(faces, nullptr);
    // The notice names device a while the page shows b. It is sent right after the click, before
    // the answer of b can have been handled, so the list must still hold nothing but its first
    // row.
    emit faces->updateAlarmGrpReq(tree->a->deviceId());
    EXPECT_EQ(page->groupPopup()->listWidget()->count(), 1);
    // Row 0 is not a group, so the one group of the catalogue makes two rows and stands at index
    // 1.
    ASSERT_TRUE(waitFor([&] { return page->groupPopup()->listWidget()->count() == 2; }));
    EXPECT_EQ(page->groupPopup()->listWidget()->item(1)->text(), "Yard staff");
    // A group that arrives later is ticked on arrival, like those known from the start.
    EXPECT_EQ(page->groupPopup()->getSelectGrpId(), QList<qint64>{5});
    const QJsonObject asked = peerB->requests("/API/AI/PlateGroup/Get").value(0).data;
    EXPECT_EQ(asked.value("MsgId").toString(), "PlateGroup_getInitGroupConfig_VMS");
}

TEST_F(PlateSearchPeerTest, details_open_with_the_capture_and_both_pictures)
{
    writeCaptures(*peerA, captures(2));
    tree->mark(101, 2);
    tree->mark(102, 2);
    search();
    ASSERT_TRUE(pageShown(2));
    QStringList titles;
    // The title is noted when the dialog would run, and the runner returns at once. That the title
    // exists at all shows that the answer with the pictures has come.
    kvwidgets::setDialogRunner([&titles](Dialog_Base *d) {
        titles << d->getDialogTitle()->title();
        return -1;
    });
    // The click on a picture only hands over the capture's id; the dialog is then asked for with
    // the id already set.
    emit page->form().tiles->picClickReq(QVariant(uuid(1)));
    page->ShowInfoDialog();
    ASSERT_TRUE(waitFor([&] { return !titles.isEmpty(); }));
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_EQ(titles.first(), LoadStringFromID(920));
    // The last request of this kind is the one for the details. It names the single clicked
    // capture and asks for the background picture along with it.
    const QJsonObject asked = peerA->requests("/API/AI/SnapedObjects/GetById").last().data;
    EXPECT_EQ(asked.value("MsgId").toString(), "LicensePlateDection_GetInfoById_VMS");
    EXPECT_EQ(asked.value("WithBackgroud").toInt(), 1);
    EXPECT_EQ(asked.value("UUIds").toArray(), QJsonArray{uuid(1)});
}

// One way for a single capture to go wrong: the knob is the key the peer looks up, tiles is what
// remains of four captures, and incomplete tells whether the operator is told about the gap.
struct FailureRow {
    const char *name;
    const char *knob;
    int tiles;
    bool incomplete;
};

class PlateSearchFailures : public PlateSearchPeerTest, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(PlateSearchFailures, a_page_completes_with_what_came)
{
    const FailureRow row = GetParam();
    QJsonObject knobs;
    // Each kind of knob has its own form: a repeat maps the capture to the one answered in its
    // place, a delay maps it to seconds, and the others just list the ids.
    if (QLatin1String(row.knob) == QLatin1String("repeat_ids"))
        knobs.insert(row.knob, QJsonObject{{uuid(2), uuid(1)}});
    else if (QLatin1String(row.knob) == QLatin1String("delay_ids")) {
        // The other captures must be answered within the request limit while
        // this one outlasts it: on the suite's fast clock the limit is 1 s,
        // which a loaded machine's peer missed for the others too. This row
        // runs with the limit at 5 s and a delay of 8 s.
        kv::setTimeScale(4);
        knobs.insert(row.knob, QJsonObject{{uuid(2), 8.0}});
    }
    else
        knobs.insert(row.knob, QJsonArray{uuid(2)});
    writeCaptures(*peerA, captures(4), knobs);
    for (quint64 ch : {101, 102, 103, 104})
        tree->mark(ch, 2);
    search();
    // The failed capture must not keep the page waiting: the count of outstanding requests has to
    // reach zero without it.
    ASSERT_TRUE(pageShown(row.tiles)) << row.name;
    EXPECT_FALSE(tileIds(page->form().tiles).contains(uuid(2))) << row.name;
    // The operator is told when a request failed or ran out of time. An empty or repeated answer
    // is an answer, so its tile is left out without a word.
    EXPECT_EQ(lastNotice() == QLatin1String("Incomplete image search"), row.incomplete) << row.name;
    EXPECT_TRUE(page->form().checkAll->isVisible());

    // The next page batch is not joined by anything of the one before.
    clearNotice();
    // The new sort order starts a second batch with the same bad capture. A late or repeated
    // record from the first batch would make the page longer than expected.
    page->form().sortBox->setCurrentIndex(1);
    ASSERT_TRUE(pageShown(row.tiles)) << row.name;
    EXPECT_EQ(page->pageRecords().size(), row.tiles) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlateSearchFailures,
                         ::testing::Values(FailureRow{"http 500", "fail_ids", 3, true},
                                           FailureRow{"empty", "empty_ids", 3, false},
                                           FailureRow{"repeated", "repeat_ids", 3, false},
                                           FailureRow{"time-out", "delay_ids", 3, true}));

TEST_F(PlateSearchPeerTest, nothing_found_and_device_without_http_client)
{
    writeCaptures(*peerA, captures(3));
    page->form().plateBox->setEditText(QStringLiteral("ZZ9999"));
    // With no tolerance a near match cannot slip in, so the search really finds nothing. No
    // capture may be asked for after that.
    page->form().tolerance->setValue(0);
    tree->mark(101, 2);
    search();
    ASSERT_TRUE(waitFor([&] { return lastNotice() == LoadStringFromID(1114); }));
    EXPECT_TRUE(peerA->requests("/API/AI/SnapedObjects/GetByIndex").isEmpty());

    tree->mark(101, 0);
    delete tree->b->m_httpObj;
    // The page tests this pointer, so it has to be null and not merely point at a deleted client.
    tree->b->m_httpObj = nullptr;
    tree->mark(201, 2);
    ASSERT_EQ(page->currentDevice(), tree->b);
    search();
    EXPECT_TRUE(peerB->requests().isEmpty());
    EXPECT_TRUE(page->captureIds().isEmpty());
    // Picking a day in the calendar also asks the device, and it must cope with the missing client
    // in the same way.
    page->onCalenderDateChange(QDate::currentDate());
    EXPECT_TRUE(peerB->requests().isEmpty());
}

// A search that cannot leave opens no wait; a search answered while the
// device lost its session (the ids cannot be asked for) ends its wait with
// the answer, long before the wait's own time-out.
TEST_F(PlateSearchPeerTest, a_search_whose_next_step_cannot_leave_ends_its_wait)
{
    // At the real scale the wait has its full time-out, so a wait that ends early is clearly told
    // from one that merely ran out.
    kv::setTimeScale(1);
    QWidget *waitWindow = Model_ServiceLocator::getWaitingDialog()->window();
    writeCaptures(*peerA, captures(3));
    tree->mark(101, 2);
    ASSERT_EQ(page->currentDevice(), tree->a);
    // Filled inside the timer below but kept out here, so the session stays away for the second
    // search too.
    std::optional<aitest::WebSessionTakenAway> away;
    bool waited = false;
    // The timer can only fire once an event loop runs, which is the one of the wait. At that point
    // the search has left but its answer has not been handled: the wait is seen open, then the
    // session goes, and the next step can no longer be sent.
    QTimer::singleShot(0, page.get(), [&] {
        waited = waitWindow->isVisible();
        away.emplace(tree->a);
    });
    QElapsedTimer clock;
    clock.start();
    search();
    EXPECT_TRUE(waited);
    // Five seconds below the time-out leave no doubt about what closed the wait.
    EXPECT_LT(clock.elapsed(), kvWaitingDialog::kDefaultTimeoutMs - 5000) << "closed by its time-out";
    EXPECT_FALSE(waitWindow->isVisible());
    EXPECT_EQ(peerA->requests("/API/AI/SnapedObjects/SearchPlate").size(), 1);
    EXPECT_TRUE(peerA->requests("/API/AI/SnapedObjects/GetByIndex").isEmpty());

    // Now nothing leaves at all: no wait opens.
    waited = false;
    // If a wait does open, the timer closes it, so the test fails quickly and does not sit through
    // the time-out.
    QTimer::singleShot(0, page.get(), [&] {
        waited = waitWindow->isVisible();
        if (waited)
            Model_ServiceLocator::getWaitingDialog()->stopWaitForDialg();
    });
    search();
    // When no wait opens, no event loop has run yet. This lets the timer fire and look.
    QApplication::processEvents();
    EXPECT_FALSE(waited);
    EXPECT_EQ(peerA->requests("/API/AI/SnapedObjects/SearchPlate").size(), 1);
}

TEST_F(PlateSearchPeerTest, start_not_before_end_is_refused_after_the_resets)
{
    writeCaptures(*peerA, captures(2));
    tree->mark(101, 2);
    tree->mark(102, 2);
    search();
    ASSERT_TRUE(pageShown(2));
    // Start and end are now equal, which is already refused: the start has to be earlier.
    page->form().startEdit->setDateTime(page->form().endEdit->getDateTime());
    clearNotice();
    search();
    EXPECT_EQ(lastNotice(), LoadStringFromID(473));
    // The ids of the old search are dropped before the times are checked, while its two tiles stay
    // in view. The request count below shows that nothing was sent.
    EXPECT_TRUE(page->captureIds().isEmpty());
    EXPECT_EQ(tileIds(page->form().tiles).size(), 2);
    EXPECT_EQ(peerA->requests("/API/AI/SnapedObjects/SearchPlate").size(), 1);
    // No device: nothing at all.
    tree->mark(101, 0);
    tree->mark(102, 0);
    EXPECT_EQ(page->currentDevice(), nullptr);
    clearNotice();
    search();
    EXPECT_EQ(lastNotice(), LoadStringFromID(474));
    clearNotice();
    page->onBtnGrpClicked();
    EXPECT_EQ(lastNotice(), LoadStringFromID(605));
}


namespace {

// The edit can only be asked about its current day, so the day is selected first. The calendar is
// left on that day afterwards.
bool marked(KvDateTimeEdit *edit, const QDate &day)
{
    edit->GetCalendar()->setSelectDate(day);
    return edit->curDateHasRecord();
}

} // namespace

// The months are the dates the page is expected to ask for, in that order, written as month, day
// and year.
struct MonthRow {
    const char *name;
    uint language;
    QStringList months;
};

class PlateSearchMonths : public PlateSearchPeerTest, public ::testing::WithParamInterface<MonthRow> {};

TEST_P(PlateSearchMonths, month_change_marks_the_days_with_recordings)
{
    const MonthRow row = GetParam();
    // No time-out is waited for here: the month answers get the real request
    // limit (on the fast clock, 1 s, which a loaded machine's peer missed).
    kv::setTimeScale(1);
    auto &language = KvAppSettings::instance()->function_customize_LanguageCurrent;
    const uint saved = language.defaultValue();
    // The page reads the language while it is being built, so the changed default is needed for
    // that one line only and is put back right after, before another test could see it.
    language.setDefaultValue(row.language);
    page = std::make_unique<License_Plate_Dection>();
    language.setDefaultValue(saved);
    // The store has recordings on two days in March and one in February; the checks below depend
    // on which days are missing as much as on those present.
    writeJson(peerA->catalogue, {{"record_days", QJsonObject{{"2024-03", QJsonArray{5, 10}}, {"2024-02", QJsonArray{25}}}}});
    tree->mark(101, 2);
    peerA->clearLog();
    KvDateTimeEdit *start = page->form().startEdit;
    // The calendar shows the month it asks for, as after a step to it: a day
    // is marked only in the month shown, whenever the answer comes.
    start->GetCalendar()->setSelectDate(QDate(2024, 3, 7));
    // Day 7 is marked by hand although the store has nothing for it, so that the month change has
    // something to clear.
    start->setRecordFlag(QDate(2024, 3, 7));
    ASSERT_TRUE(start->curDateHasRecord());
    emit start->monthChanged(QDate(2024, 3, 1));
    // 1 March 2024 lies in a Persian month that begins in February, so that calendar needs two
    // Gregorian months to fill one page. The Gregorian calendar needs just one.
    ASSERT_TRUE(waitFor([&] { return peerA->requests("/API/Playback/SearchMonth/Get").size() == row.months.size(); }))
        << row.name;
    QStringList months;
    for (const Logged &l : peerA->requests("/API/Playback/SearchMonth/Get"))
        months << l.data.value("start_date").toString();
    EXPECT_EQ(months, row.months) << row.name;
    if (row.months.size() == 2)
        return; // the Persian calendar's days are checked by its own tests
    // The days of a month come in one answer, so once day 10 is marked the others can be checked
    // without waiting.
    ASSERT_TRUE(waitFor([&] { return marked(start, QDate(2024, 3, 10)); })) << row.name;
    EXPECT_TRUE(marked(start, QDate(2024, 3, 5)));
    EXPECT_FALSE(marked(start, QDate(2024, 3, 7))); // cleared by the month change
    EXPECT_FALSE(marked(start, QDate(2024, 3, 6)));
    // Only the field whose month changed gets marks.
    EXPECT_FALSE(marked(page->form().endEdit, QDate(2024, 3, 5)));
}

INSTANTIATE_TEST_SUITE_P(Calendars, PlateSearchMonths,
                         ::testing::Values(MonthRow{"gregorian", 1u, {"03/01/2024"}},
                                           MonthRow{"persian", 0x200000u, {"03/01/2024", "02/01/2024"}}));

TEST_F(PlateSearchPeerTest, record_backup_needs_ticks_a_device_and_the_device_online)
{
    writeCaptures(*peerA, captures(2));
    tree->mark(101, 2);
    tree->mark(102, 2);
    search();
    ASSERT_TRUE(pageShown(2));
    clearNotice();
    page->OnExportRecord();
    EXPECT_EQ(lastNotice(), LoadStringFromID(1122));
    page->form().tiles->plateTiles().first()->setChkState(true);
    // The device is set offline directly. With a tick in place, the connection is the next thing
    // the backup can refuse.
    tree->a->m_connectStatus = 0;
    clearNotice();
    page->OnExportRecord();
    EXPECT_EQ(lastNotice(), LoadStringFromID(1720));
    // The picture export takes the ticked ids to the export dialog.
    QStringList titles;
    kvwidgets::setDialogRunner([&titles](Dialog_Base *d) {
        titles << d->getDialogTitle()->title();
        return -1;
    });
    // The device is still offline, yet the picture export opens its dialog: it needs ticks, but
    // not the connection check of the backup.
    page->onBtnExportClicked();
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_EQ(titles, QStringList{LoadStringFromID(2276)});
}

namespace {

// Collects the names depth first, each parent before its children. Given the proxy, it sees only
// the rows that pass the filter.
QStringList shownNames(const QAbstractItemModel *m, const QModelIndex &parent = QModelIndex())
{
    QStringList out;
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        out << i.data().toString();
        out << shownNames(m, i);
    }
    return out;
}

} // namespace

TEST_F(PlateSearchPeerTest, tree_filter_is_a_fixed_text_without_letter_case)
{
    for (DeviceIteminfo *d : {tree->a, tree->b})
        tree->model->updateGrpIconStatusForDev(d);
    // The names are read straight after the text is set, so the filter has to act on the change
    // itself and not on a later event.
    page->form().filterEdit->setText(QStringLiteral("YARD 2"));
    const QStringList upper = shownNames(page->treeProxy());
    page->form().filterEdit->setText(QStringLiteral("yard 2"));
    EXPECT_EQ(shownNames(page->treeProxy()), upper);
    EXPECT_TRUE(upper.contains("Yard 2")) << upper.join(",").toStdString();
    EXPECT_FALSE(upper.contains("Gate 2"));
    // As a pattern this would match every name. Taken as plain text it is part of none of the
    // channel names, so they all have to vanish.
    page->form().filterEdit->setText(QStringLiteral(".*"));
    for (const QString &name : shownNames(page->treeProxy()))
        EXPECT_FALSE(name.startsWith("Gate ") || name.startsWith("Yard ")) << name.toStdString();
}

// The start and end time fields line up under each other, whichever of
// their labels is the longer.
TEST_F(PlateSearchPeerTest, the_time_fields_start_at_the_same_place)
{
    // Positions are only final once the pending layout events have been handled.
    QCoreApplication::processEvents();
    const QWidget *start = page->form().startEdit;
    const QWidget *end = page->form().endEdit;
    // Both fields are mapped to the page, so they can be compared even if their direct parents
    // differ.
    EXPECT_EQ(start->mapTo(page.get(), QPoint(0, 0)).x(), end->mapTo(page.get(), QPoint(0, 0)).x());
    EXPECT_EQ(start->width(), end->width());
}
