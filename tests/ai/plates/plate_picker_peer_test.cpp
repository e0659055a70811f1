// The capture picker end to end against the capture store of the device
// role: day steps, channels, pages of 28, the Return key, ticks and OK, the
// failure kinds of a page and what the debug log may show of a reply.
#include "DeviceIteminfo.h"
#include "KvClientSvgPushBtn.h"
#include "KvDateTimeEdit.h"
#include "KvLpdPicDialog.h"
#include "KvXPComboBox.h"
#include "PlateSearchAids.h"
#include "PopupListWidget.h"
#include "SelChannelWidget.h"
#include "kvBaseLineEdit.h"

#include <QCheckBox>
#include <QLayout>
#include <QListWidget>
#include <QMutex>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace platesearch;

namespace {

// Guards g_log, because Qt calls the message handler on whichever thread logs.
QMutex g_logLock;
QStringList g_log;

// qInstallMessageHandler() takes a plain function pointer, so the collected lines have to live in
// globals instead of the fixture.
void keepLog(QtMsgType, const QMessageLogContext &, const QString &text)
{
    QMutexLocker lock(&g_logLock);
    g_log << text;
}

// Runs the real dialog on a device of the plate tree whose HTTP session leads to a local peer. A
// case writes the peer's catalogue through open(), works the dialog by clicks and keys, waits with
// shown(), and then compares the tiles with the requests the peer logged.
class PlatePickerPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loadLanguage();
        qRegisterMetaType<QJsonObject>();
        // The signal spies need this type registered to keep the result that doneRequest carries.
        qRegisterMetaType<ResultType>();
        // No picker case waits for a request's time-out, and on the fast
        // clock's 1 s limit a loaded machine's peer missed the plate groups'
        // answer: the picker's requests get a 5 s limit.
        kv::setTimeScale(4);
        ASSERT_TRUE(dir.isValid());
        tree = std::make_unique<PlateTree>();
        manager = std::make_unique<QNetworkAccessManager>();
        // The shared manager has to be in place before the dialog sends its first request, which
        // it does while opening.
        kvhttp::setSharedManager(manager.get());
        peer = std::make_unique<Peer>(dir.path(), QStringLiteral("picker"));
        ASSERT_GT(peer->port, 0);
        aitest::openHttpSession(tree->a, peer->port);
        // The last notice outlives a case, so one left by an earlier case is cleared.
        clearNotice();
    }
    // The dialog goes first, as it works on the tree's device. The shared pointer is cleared
    // before the manager it points to is deleted, and the time scale returns to 1 for the cases
    // that follow.
    void TearDown() override
    {
        dialog.reset();
        peer.reset();
        tree.reset();
        kvhttp::setSharedManager(nullptr);
        manager.reset();
        kv::setTimeScale(1);
    }
    void open(const QJsonArray &caps, const QJsonObject &knobs = {})
    {
        // Written before the dialog exists, because the dialog asks for the plate groups as it
        // opens.
        writeJson(peer->catalogue,
                  {{"captures", caps},
                   {"capture_knobs", knobs},
                   {"plate_groups", QJsonArray{QJsonObject{{"Id", 1}, {"Name", "Staff"}}}}});
        dialog = std::make_unique<KvLpdPicDialog>(tree->a);
        dialog->resize(1036, 766);
        dialog->show();
        // The list is complete at two entries: the one stored group and an entry the popup adds
        // itself. Waiting here keeps the group request out of the logs that cases clear later.
        ASSERT_TRUE(waitFor([&] { return dialog->groupPopup()->listWidget()->count() == 2; }));
    }
    bool shown(int tiles)
    {
        // The tile count alone could be right while replies are still on their way, so no request
        // may be outstanding either.
        return waitFor([&] { return tileIds(dialog->form().tiles).size() == tiles && dialog->outstanding() == 0; });
    }
    void searchAll() { dialog->form().search->click(); }

    QTemporaryDir dir;
    std::unique_ptr<PlateTree> tree;
    std::unique_ptr<QNetworkAccessManager> manager;
    std::unique_ptr<Peer> peer;
    std::unique_ptr<KvLpdPicDialog> dialog;
};

} // namespace

TEST_F(PlatePickerPeerTest, opens_with_groups_unticked_and_searches_every_channel)
{
    open(captures(3));
    EXPECT_TRUE(dialog->groupPopup()->getSelectGrpId().isEmpty());
    EXPECT_EQ(dialog->form().pageLabel->text(), "/1");
    searchAll();
    ASSERT_TRUE(shown(3));
    // value(0) yields an empty record if no search arrived, so the checks below fail instead of
    // reading past the list.
    const QJsonObject asked = peer->requests("/API/AI/SnapedObjects/SearchPlate").value(0).data;
    EXPECT_EQ(asked.value("Chn").toArray(), (QJsonArray{0, 1, 2, 3}));
    EXPECT_EQ(asked.value("MaxErrorCharCnt").toInt(), 5);
    EXPECT_EQ(asked.value("SortType").toInt(), 0);
    EXPECT_EQ(asked.value("Engine").toInt(), 0);
    // No group is ticked, so the search must not carry a plate filter at all.
    EXPECT_FALSE(asked.contains("PlatesId"));
    // Earliest first.
    EXPECT_EQ(tileIds(dialog->form().tiles), (QStringList{uuid(0), uuid(1), uuid(2)}));
    savePicture(dialog.get(), "plate_capture_picker");
    // The top row's fields and buttons stand side by side, none over another.
    const auto &f = dialog->form();
    QWidget *startLabel = nullptr;
    QWidget *endLabel = nullptr;
    // These two labels are found by their language texts.
    for (QLabel *l : dialog->findChildren<QLabel *>()) {
        if (l->text() == LoadStringFromID(264))
            startLabel = l;
        else if (l->text() == LoadStringFromID(77))
            endLabel = l;
    }
    ASSERT_NE(startLabel, nullptr);
    ASSERT_NE(endLabel, nullptr);
    // Listed from left to right. QRect::right() is the last pixel inside the widget, so the strict
    // comparison lets neighbours touch but not share a pixel.
    const QList<QWidget *> row{startLabel, f.start, endLabel, f.end, f.dayPrev, f.days, f.dayNext,
                               f.channels, f.groups, f.search};
    for (int i = 1; i < row.size(); ++i)
        EXPECT_LT(row.at(i - 1)->geometry().right(), row.at(i)->geometry().left()) << i;
    EXPECT_LE(f.search->geometry().right(), dialog->width());
    // The day span box is at least 150 wide, and the row still fits the
    // dialog at its smallest size.
    EXPECT_GE(f.days->width(), 150);
    dialog->resize(dialog->minimumSize());
    // Applies the new size to the layout at once; otherwise the positions would be read before the
    // layout had moved anything.
    dialog->layout()->activate();
    EXPECT_EQ(dialog->width(), 1024);
    savePicture(dialog.get(), "plate_capture_picker_smallest");
    for (int i = 1; i < row.size(); ++i)
        EXPECT_LT(row.at(i - 1)->geometry().right(), row.at(i)->geometry().left()) << "at 1024: " << i;
    EXPECT_LE(f.search->geometry().right(), dialog->width());
    EXPECT_GE(f.days->width(), 150);
}

// The label is the page count beside the page field, and lastTiles the number of tiles on the last
// page.
struct PickerPages {
    int captures;
    const char *label;
    int lastTiles;
};

class PlatePickerPages : public PlatePickerPeerTest, public ::testing::WithParamInterface<PickerPages> {};

TEST_P(PlatePickerPages, twenty_eight_a_page)
{
    const PickerPages c = GetParam();
    open(captures(c.captures));
    searchAll();
    ASSERT_TRUE(shown(qMin(28, c.captures)));
    EXPECT_EQ(dialog->form().pageLabel->text(), c.label);
    // Cleared so that the ids found afterwards belong to the next click alone.
    peer->clearLog();
    dialog->form().next->click();
    // With exactly 28 captures there is no second page, so Next must ask for nothing.
    if (c.captures <= 28) {
        EXPECT_TRUE(peer->askedIds().isEmpty());
        // First on page 1 loads page 1 again.
        dialog->form().first->click();
        ASSERT_TRUE(shown(28));
        EXPECT_EQ(peer->askedIds().size(), 28);
        return;
    }
    // Of 29 captures one is left for page 2, and Next from there asks for nothing again.
    ASSERT_TRUE(shown(c.lastTiles));
    EXPECT_EQ(dialog->currentPage(), 2);
    peer->clearLog();
    dialog->form().next->click();
    EXPECT_TRUE(peer->askedIds().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Counts, PlatePickerPages,
                         ::testing::Values(PickerPages{28, "/1", 28}, PickerPages{29, "/2", 1}));

struct ReturnCase {
    const char *typed;
    int page;
};

class PlatePickerReturn : public PlatePickerPeerTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(PlatePickerReturn, out_of_range_goes_to_the_last_page)
{
    const ReturnCase c = GetParam();
    // That makes 137 captures: four pages of 28 are 112, and the fifth holds the other 25, so its
    // tile count tells it from a full page.
    QJsonArray caps = captures(5 * 28 - 3);
    open(caps);
    searchAll();
    ASSERT_TRUE(shown(28));
    ASSERT_EQ(dialog->pageCount(), 5);
    dialog->form().pageEdit->setText(QString::fromLatin1(c.typed));
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    ASSERT_TRUE(shown(c.page == 5 ? 25 : 28));
    EXPECT_EQ(dialog->currentPage(), c.page);
}

// Page 7 lies beyond the fifth page and an empty field names none; both lead to page 5, while 2 is
// in range and is taken as typed.
INSTANTIATE_TEST_SUITE_P(Typed, PlatePickerReturn,
                         ::testing::Values(ReturnCase{"7", 5}, ReturnCase{"", 5}, ReturnCase{"2", 2}));

TEST_F(PlatePickerPeerTest, return_with_one_page_does_nothing_and_day_steps_move_the_window)
{
    open(captures(2));
    searchAll();
    ASSERT_TRUE(shown(2));
    peer->clearLog();
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    EXPECT_TRUE(peer->askedIds().isEmpty());

    const QDate today = QDate::currentDate();
    // The window opens on today with a step of one day: one step back shows yesterday, and the two
    // steps forward after it end on tomorrow.
    dialog->form().dayPrev->click();
    EXPECT_EQ(dialog->form().start->getDateTime(), QDateTime(today.addDays(-1), QTime(0, 0, 0)));
    EXPECT_EQ(dialog->form().end->getDateTime(), QDateTime(today.addDays(-1), QTime(23, 59, 59)));
    dialog->form().dayNext->click();
    dialog->form().dayNext->click();
    EXPECT_EQ(dialog->form().start->getDateTime(), QDateTime(today.addDays(1), QTime(0, 0, 0)));
    EXPECT_EQ(dialog->form().end->getDateTime(), QDateTime(today.addDays(1), QTime(23, 59, 59)));
    dialog->form().days->setCurrentIndex(dialog->form().days->count() - 1); // 30 days
    // Read after the span is set to 30 days. The step back moves the start by 30 days and ends the
    // window one second before the old start, so the two windows adjoin without overlapping.
    const QDateTime oldStart = dialog->form().start->getDateTime();
    dialog->form().dayPrev->click();
    EXPECT_EQ(dialog->form().start->getDateTime(), oldStart.addDays(-30));
    EXPECT_EQ(dialog->form().end->getDateTime(), oldStart.addSecs(-1));
}

TEST_F(PlatePickerPeerTest, refusals_send_nothing)
{
    open(captures(2));
    peer->clearLog();
    // One second before the start: refused; equal times are searched.
    dialog->form().end->setDateTime(dialog->form().start->getDateTime().addSecs(-1));
    searchAll();
    EXPECT_EQ(lastNotice(), LoadStringFromID(473));
    EXPECT_TRUE(peer->requests().isEmpty());
    dialog->form().end->setDateTime(dialog->form().start->getDateTime());
    searchAll();
    ASSERT_TRUE(waitFor([&] { return !peer->requests("/API/AI/SnapedObjects/SearchPlate").isEmpty(); }));

    peer->clearLog();
    // Every channel is ticked when the dialog opens, so one click on the box for all of them
    // leaves none.
    dialog->channelPopup()->selectAllBox()->click();
    // Removes the notice of the refused times, so that the one read below comes from this search.
    clearNotice();
    searchAll();
    EXPECT_EQ(lastNotice(), LoadStringFromID(605));
    EXPECT_TRUE(peer->requests().isEmpty());
}

TEST_F(PlatePickerPeerTest, ok_hands_back_the_ticked_captures_of_the_page_shown)
{
    open(captures(40));
    searchAll();
    ASSERT_TRUE(shown(28));
    // A tick on page 1 does not survive the page change: OK later returns three captures, not
    // four.
    dialog->form().tiles->plateTiles().at(0)->setChkState(true);
    dialog->form().next->click();
    ASSERT_TRUE(shown(12));
    EXPECT_EQ(dialog->form().checkAll->checkState(), Qt::Unchecked);
    const QList<KvFaceImageWidget *> tiles = dialog->form().tiles->plateTiles();
    // Page 2 starts at capture 28, so tiles 1, 4 and 7 are captures 29, 32 and 35, with the
    // numbers KV1029, KV1032 and KV1035.
    for (int i : {1, 4, 7})
        tiles.at(i)->setChkState(true);
    EXPECT_EQ(dialog->form().checkAll->checkState(), Qt::PartiallyChecked);
    QSignalSpy done(dialog.get(), &Widget_DialogBase::doneRequest);
    dialog->form().ok->click();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.first().first().value<ResultType>(), ResultAccepted);
    ASSERT_EQ(dialog->m_listSelPlate.size(), 3);
    QStringList plates;
    for (const PlatesImage &p : dialog->m_listSelPlate) {
        plates << p.plate;
        EXPECT_FALSE(p.objectImage.isEmpty());
        // A picked capture brings only its plate picture, which must decode as JPEG; the
        // background stays empty.
        EXPECT_TRUE(p.background.isEmpty());
        EXPECT_FALSE(QImage::fromData(p.objectImage, "JPG").isNull());
    }
    EXPECT_EQ(plates, (QStringList{"KV1029", "KV1032", "KV1035"}));
}

// The knob makes the peer spoil the answer for one capture; incomplete tells whether the dialog
// must then show its notice.
struct PickerFailure {
    const char *name;
    const char *knob;
    int tiles;
    bool incomplete;
};

class PlatePickerFailures : public PlatePickerPeerTest, public ::testing::WithParamInterface<PickerFailure> {};

TEST_P(PlatePickerFailures, the_page_still_shows_what_came)
{
    const PickerFailure c = GetParam();
    QJsonObject knobs;
    // This knob maps an asked id to the id answered instead, so it takes an object; the others
    // take a list of ids. Capture 1 is answered as capture 0, which is already there, so two tiles
    // remain.
    if (QLatin1String(c.knob) == QLatin1String("repeat_ids"))
        knobs.insert(c.knob, QJsonObject{{uuid(1), uuid(0)}});
    else
        knobs.insert(c.knob, QJsonArray{uuid(1)});
    open(captures(3), knobs);
    searchAll();
    ASSERT_TRUE(shown(c.tiles)) << c.name;
    EXPECT_FALSE(tileIds(dialog->form().tiles).contains(uuid(1))) << c.name;
    // Comparing the two truth values checks both directions: the HTTP error must raise the notice,
    // while an empty or repeated answer must not.
    EXPECT_EQ(lastNotice() == QLatin1String("Incomplete image search"), c.incomplete) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlatePickerFailures,
                         ::testing::Values(PickerFailure{"http 500", "fail_ids", 2, true},
                                           PickerFailure{"empty", "empty_ids", 2, false},
                                           PickerFailure{"repeated", "repeat_ids", 2, false}));

TEST_F(PlatePickerPeerTest, the_log_holds_each_reply_as_it_came)
{
    open(captures(2));
    {
        // The inner block releases the lock before the handler is installed. QMutex is not
        // recursive, so a message logged on this thread while it was held would block forever.
        QMutexLocker lock(&g_logLock);
        g_log.clear();
    }
    const QtMessageHandler old = qInstallMessageHandler(keepLog);
    searchAll();
    const bool ok = shown(2);
    // The old handler is put back before the assertion, since a failed ASSERT leaves the case at
    // once and would keep keepLog installed.
    qInstallMessageHandler(old);
    ASSERT_TRUE(ok);
    QMutexLocker lock(&g_logLock);
    const QString all = g_log.join('\n');
    EXPECT_TRUE(all.contains("RecLpdHttpRes"));
    EXPECT_TRUE(all.contains("KvLpdPicDialog_GetById_VMS"));
    // KV1000 is the plate number of capture 0, so the log must contain the reply's content and not
    // just its kind.
    EXPECT_TRUE(all.contains("KV1000"));
}

TEST_F(PlatePickerPeerTest, replies_of_other_pages_change_nothing_and_closing_stops_the_search)
{
    open(captures(2));
    // Sent straight from the device object with another page's MsgId. It carries a capture, so a
    // tile would appear if the dialog took replies without looking at that id.
    emit tree->a->getPlateByIdRes(205, QJsonObject{{"data", QJsonObject{{"MsgId", "LicensePlateDection_GetById_VMS"},
                                                                     {"SnapedObjInfo", captures(1)}}}},
                                  0);
    EXPECT_TRUE(tileIds(dialog->form().tiles).isEmpty());
    peer->clearLog();
    // Destroying the dialog is what sends StopSearch, even though no search was started here. The
    // manager belongs to the fixture, so the request can still go out after the dialog is gone.
    dialog.reset();
    ASSERT_TRUE(waitFor([&] { return !peer->requests("/API/AI/SnapedObjects/StopSearch").isEmpty(); }));
    // StopSearch names its engines as an array, whereas the search itself sends a single number.
    EXPECT_EQ(peer->requests("/API/AI/SnapedObjects/StopSearch").first().data.value("Engine").toArray(),
              QJsonArray{0});
}
