// The tag tab against the device role of http_peers.py over loopback (its
// tag and month answers from a script): the search lists the tags with
// their channel numbers, the month answer marks its days, rename and
// delete change the row the device confirmed, and a tag plays with its
// span widened within its day.
#include "CXmlLanguage.h"
#include "DatePickAids.h"
#include "KvCalendars.h"
#include "KvDateTimeEdit.h"
#include "KvNetworkSerial.h"
#include "KvShownMessage.h"
#include "KvTestSupport.h"
#include "KvPersianDisplay.h"
#include "KvBaseCalendar.h"
#include "Model_MsgHelper.h"
#include "PlaybackDeviceFixture.h"
#include "httpObj.h"
#include "kvBaseLineEdit.h"
#include "widget_tag_playback.h"
#include "Dialog_Base.h"
#include "KvAppSettings.h"
#include "KvTagPlayBackWidget.h"
#include "KvTagWidget.h"
#include "Widget_Playback.h"
#include "Widget_Playback_Fisheye.h"
#include "kvChannelData.h"
#include "kvPBBackupRecordModel.h"
#include "kvPlayVideoBackupWidget.h"
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include "KvDialogRunner.h"
#include "Widget_DialogBase.h"

#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Upper limit for the peer's start, for each wait on an answer and for the peer's shutdown.
constexpr int kTagPeerWaitMs = 15000;

// Checks the static helpers of the tag tab on plain values, with no page and no peer.
TEST(TagHelpers, channel_numbers_month_days_and_play_span)
{
    // Channel numbers count from 0, so "IP_CH12" gives 11. Text without a number, or with number
    // 0, gives 0 and never -1. A numeric chNum is taken as it stands and beats the text: "IP_CH12"
    // with 4 gives 4. Undefined and null both count as no number, so "CH3" with null falls back to
    // its text and gives 2.
    struct Row {
        const char *text;
        QJsonValue chNum;
        int number;
    } rows[] = {{"IP_CH12", QJsonValue(QJsonValue::Undefined), 11}, {"CH1", QJsonValue(QJsonValue::Undefined), 0},
                {"CH0", QJsonValue(QJsonValue::Undefined), 0},      {"Door", QJsonValue(QJsonValue::Undefined), 0},
                {"IP_CH12", QJsonValue(4), 4},                      {"CH3", QJsonValue(QJsonValue::Null), 2}};
    for (const Row &r : rows)
        EXPECT_EQ(widget_tag_playback::tagChannelNumber(QLatin1String(r.text), r.chNum), r.number) << r.text;
    // One flag per day, index 0 being day 1; only days 1 and 31 are set, the two ends where an
    // index shifted by one would show.
    QJsonArray days;
    for (int i = 0; i < 31; ++i)
        days << (i == 0 || i == 30 ? 1 : 0);
    const QJsonObject reply{{"result", "success"}, {"data", QJsonObject{{"is_has_rec", days}}}};
    // The date passed in supplies year and month, and the flag's index supplies the day: index 30
    // becomes 31 March.
    EXPECT_EQ(widget_tag_playback::monthDays(reply, QDate(2024, 3, 1)),
              (QList<QDate>{QDate(2024, 3, 1), QDate(2024, 3, 31)}));
    EXPECT_EQ(widget_tag_playback::monthDays(reply, QDate(2024, 2, 1)), QList<QDate>{QDate(2024, 2, 1)}); // no 31 Feb
    // The result text is compared with its case, so "Success" does not count, and a second
    // argument other than 0 rejects even a reply that says "success".
    EXPECT_TRUE(widget_tag_playback::replyCounts(QJsonObject{{"result", "success"}}, 0));
    EXPECT_FALSE(widget_tag_playback::replyCounts(QJsonObject{{"result", "Success"}}, 0));
    EXPECT_FALSE(widget_tag_playback::replyCounts(QJsonObject{{"result", "success"}}, 2));
    // The span ends ten minutes after the tag, 00:04 giving 00:14, while its start stops at
    // midnight instead of reaching into the day before.
    const auto early = widget_tag_playback::playSpan(QDateTime(QDate(2024, 3, 5), QTime(0, 4, 0)));
    EXPECT_EQ(early.first, QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0)));
    EXPECT_EQ(early.second, QDateTime(QDate(2024, 3, 5), QTime(0, 14, 0)));
    // Ten minutes after 23:58 would be 00:08 of the next day, so the end is held at the last
    // second of the tag's own day.
    const auto late = widget_tag_playback::playSpan(QDateTime(QDate(2024, 3, 5), QTime(23, 58, 0)));
    EXPECT_EQ(late.second, QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
}

// Runs a real tag page against a peer process that answers from a JSON script and logs what it is
// asked. Tests drive the page, wait with waitStops() for an operation to end, then compare the
// page's model with the logged requests. SetUp() needs its order: global objects first, then
// script, peer and device, and the page last. TearDown() starts with the page, which uses all the
// others.
class TagTabPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        // These three setters hand out pointers to members of this fixture; TearDown() sets each
        // back to null before the members are destroyed.
        Model_MsgHelper::setInstance(&helper);
        kvTreeEnv::install(&env);
        kvhttp::setSharedManager(&manager);
        // The same flags answer a search for any month, so a test gets day 1, and day 31 where the
        // month has one.
        QJsonArray days;
        for (int i = 0; i < 31; ++i)
            days << (i == 0 || i == 30 ? 1 : 0);
        // Builds one row of the tag answer. Both tags share their date and record_id, so label_id
        // is what tells them apart in a later set request.
        auto tag = [](const char *name, const char *channel, const char *time, int label) {
            return QJsonObject{{"tag_info", QJsonObject{{"Tag_name", name}, {"channel", channel}, {"Tag_date", "03/05/2024"},
                                                        {"Tag_time", time}, {"label_id", label}, {"record_id", 9}}}};
        };
        // Answers are fixed for each path and do not depend on the request: a search for "do"
        // still brings back "gate" as well as "door". What the page really asked for must
        // therefore be checked in the request log.
        const QJsonObject script{
            {"/API/Playback/Tag/Get",
             QJsonObject{{"result", "success"},
                         {"data", QJsonObject{{"all_tag_info", QJsonArray{tag("door", "IP_CH12", "00:04:00", 3),
                                                                          tag("gate", "CH1", "10:00:00", 4)}}}}}},
            {"/API/Playback/Tag/Set", QJsonObject{{"result", "success"}}},
            {"/API/Playback/SearchMonth/Get", QJsonObject{{"result", "success"}, {"data", QJsonObject{{"is_has_rec", days}}}}}};
        QFile f(dir.filePath("script.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(script).toJson());
        // Closing flushes the script to disk; the peer is another process and is given only the
        // file's path.
        f.close();
        const quint16 port = pbtest::startDevicePeer(
            peer, {QStringLiteral("--log"), dir.filePath("requests.log"), QStringLiteral("--script"), dir.filePath("script.json")},
            kTagPeerWaitMs);
        // Port 0 means that the peer did not start, and nothing after this could work without it.
        ASSERT_NE(port, 0);
        device = pbtest::makeDevice(env, 12);
        DeviceIteminfo *dev = device.dev.get();
        // Tag support is stated at two levels: here for the whole device, and below for each
        // channel through its abilityEx.
        QJsonObject login{{"ChannelNum", 12}, {"support_record_tag", true}};
        dev->m_paramWrap->init(1, login, 0, false);
        QJsonArray items;
        // All twelve channels are online, and only index 1 lacks the tag ability. It is among the
        // checked channels, so a search has to leave it out.
        for (int i = 0; i < 12; ++i)
            items << QJsonObject{{"connect_status", "Online"}, {"abilityEx", QJsonObject{{"tag", i != 1}}}};
        dev->m_paramWrap->initChnStatus(
            QJsonObject{{"result", "success"}, {"data", QJsonObject{{"channel_param", QJsonObject{{"items", items}}}}}});
        // The flag the page's refusal depends on; a_device_without_tags_is_refused clears it to
        // get the message instead of a request.
        dev->m_supportRecordTag = true;
        pbtest::attachHttpPeer(dev, port);
        // The client sets its style sheet before any page exists; calendars
        // choose their digits' colours when they are made.
        ASSERT_NO_FATAL_FAILURE(pbdates::applyClientStyleSheet());
        page = std::make_unique<widget_tag_playback>();
        // Asked through a callback, so the page gets channels 0, 1 and 11 without a channel tree.
        // Index 11 is the one that "IP_CH12" of the script leads to.
        page->setCheckedChannelSource([this] {
            return QList<kvChannelData *>{device.channels[0].get(), device.channels[1].get(), device.channels[11].get()};
        });
        // The whole of the scripted tags' day; tests that need other dates set the fields again.
        page->startField()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0)));
        page->endField()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
        // Each finished search, rename or delete adds one; the tests use this as their signal that
        // the answer has been handled.
        QObject::connect(page.get(), &widget_tag_playback::tagStopDialog, [this] { ++stops; });
    }
    // The page goes first because it works with the device and the global objects. The style sheet
    // belongs to the application and would otherwise stay for the next test.
    void TearDown() override
    {
        page.reset();
        qApp->setStyleSheet(QString());
        pbtest::endPeerTest(peer, device, kTagPeerWaitMs);
        kvhttp::setSharedManager(nullptr);
        kvTreeEnv::install(nullptr);
        Model_MsgHelper::setInstance(nullptr);
    }
    // Reads the peer's log, so it shows what reached the device, in order of arrival, and not what
    // the page meant to send.
    QList<QJsonObject> requests(const char *path) const
    {
        return pbtest::peerRequests(dir.filePath("requests.log"), path);
    }
    // n is the total since SetUp(), not the number of further stops: after a search that used 1, a
    // rename waits for 2 and a delete for 3.
    bool waitStops(int n) { return kvtest::waitUntil([&] { return stops >= n; }, kTagPeerWaitMs); }

    // Holds the script and the request log. Declared first, it is destroyed last, so the directory
    // outlives the peer process that uses it.
    QTemporaryDir dir;
    Model_MsgHelper helper;
    pvtest::Env env;
    QNetworkAccessManager manager;
    QProcess peer;
    // Owns the channels that the page receives as raw pointers, and is declared before the page so
    // that it outlives it.
    pbtest::DeviceWithChannels device;
    std::unique_ptr<widget_tag_playback> page;
    int stops = 0;
};

// Takes one page through search, rename, play and delete. The steps build on each other: the stop
// counts, the row numbers and the list of set requests all carry over.
TEST_F(TagTabPeer, search_rename_delete_and_play)
{
    page->keywordField()->setText(QStringLiteral("do"));
    page->searchRecFilesByDay();
    ASSERT_TRUE(waitStops(1));
    const QList<QJsonObject> searches = requests("/API/Playback/Tag/Get");
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(searches[0].value("channel").toArray().size(), 2); // channel 1 keeps no tags
    // Dates travel as month/day/year, so 5 March is "03/05/2024"; the scripted tags use the same
    // form.
    EXPECT_EQ(searches[0].value("start_date").toString(), "03/05/2024");
    EXPECT_EQ(searches[0].value("end_time").toString(), "23:59:59");
    EXPECT_EQ(searches[0].value("Keyword").toString(), "do");
    ASSERT_EQ(page->model()->rowCount(), 2);
    // Rows keep the order of the answer, and the channel text is turned into an index: "IP_CH12"
    // gives 11 and "CH1" gives 0.
    EXPECT_EQ(page->model()->getCurRowInfo(0).chNum, 11);
    EXPECT_EQ(page->model()->getCurRowInfo(1).chNum, 0);

    // Replaces the editor dialog: the new name goes out through the pointer, and returning true
    // confirms it.
    page->setRenameAsker([](const tagDevInfo_ &tag, QString *name) {
        *name = tag.tagName + QStringLiteral(" east");
        return true;
    });
    // The arguments are the row and the operation: 5 plays the tag, 6 renames it and 7 deletes it.
    page->OperateRes(1, 6);
    ASSERT_TRUE(waitStops(2));
    EXPECT_EQ(page->model()->getCurRowInfo(1).tagName, "gate east");
    const QList<QJsonObject> sets = requests("/API/Playback/Tag/Set");
    ASSERT_EQ(sets.size(), 1);
    // On the wire a rename is operate 2 and a delete is operate 1, unlike the operation numbers of
    // OperateRes().
    EXPECT_EQ(sets[0].value("operate").toInt(), 2);
    EXPECT_EQ(sets[0].value("Tag_name").toString(), "gate east");
    // Label 4 is the "gate" tag of row 1, which shows that the request was built from the row
    // asked for; the channel goes back in the device's own spelling.
    EXPECT_EQ(sets[0].value("label_id").toInt(), 4);
    EXPECT_EQ(sets[0].value("channel").toArray(), QJsonArray{"CH1"});

    QList<QDateTime> played;
    QObject::connect(page.get(), &widget_tag_playback::playTagSig,
                     [&](kvChannelData *c, QDateTime, QDateTime from, QDateTime) {
                         // Only the right channel is recorded, so a signal for another one leaves
                         // the list empty and fails the comparison below.
                         if (c == device.channels[11].get())
                             played << from;
                     });
    page->OperateRes(0, 5);
    // The tag stands at 00:04:00 and its span is cut at midnight. The check follows without a
    // wait, so the signal has to come from within OperateRes().
    EXPECT_EQ(played, QList<QDateTime>{QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0))});

    // Deleting asks for confirmation in a dialog; this runner answers it at once, so the test does
    // not block.
    kvwidgets::setDialogRunner([](Dialog_Base *) { return int(ResultConfirmed); });
    page->OperateRes(0, 7);
    ASSERT_TRUE(waitStops(3));
    kvwidgets::setDialogRunner(nullptr);
    ASSERT_EQ(page->model()->rowCount(), 1);
    // With row 0 gone the renamed tag moves up, which also shows that the delete took the right
    // row.
    EXPECT_EQ(page->model()->getCurRowInfo(0).tagName, "gate east");
    // Index 1 is the second set request, after the rename. value() returns an empty object when
    // there is none, so a missing request fails the comparison without reading past the list.
    EXPECT_EQ(requests("/API/Playback/Tag/Set").value(1).value("operate").toInt(), 1);
}

// The tag list keeps its column widths on any page width; the last column
// takes what is left.
TEST_F(TagTabPeer, the_tag_list_keeps_its_column_widths)
{
    page->searchRecFilesByDay();
    ASSERT_TRUE(waitStops(1));
    page->resize(1400, 700);
    page->show();
    QCoreApplication::processEvents();
    QTableView *table = page->table();
    // Widths of columns 0 to 6, together 830 of the page's 1400 pixels; column 7 gets the rest, so
    // only a lower bound is checked for it.
    const int widths[] = {30, 200, 100, 150, 150, 100, 100};
    // The row number column is never narrower than its header text.
    EXPECT_EQ(table->columnWidth(0), qMax(widths[0], table->horizontalHeader()->minimumSectionSize()));
    for (int c = 1; c < 7; ++c)
        EXPECT_EQ(table->columnWidth(c), widths[c]) << c;
    EXPECT_GE(table->columnWidth(7), 50);
    page->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_tag_search_page.png"));
}

// Every operation of the tag list acts on one tag: a click selects one whole
// row, also with Ctrl or Shift held, and the list takes no keyboard focus.
TEST_F(TagTabPeer, the_tag_list_selects_one_whole_row_and_takes_no_focus)
{
    page->searchRecFilesByDay();
    ASSERT_TRUE(waitStops(1));
    page->resize(1400, 700);
    page->show();
    // The clicks below need a laid out table, since their positions come from visualRect().
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
    QTableView *table = page->table();
    ASSERT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(table->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(table->alternatingRowColors());
    EXPECT_TRUE(table->hasMouseTracking());
    EXPECT_TRUE(table->horizontalHeader()->hasMouseTracking());
    // Column 1 holds the name: no operation runs on a click there.
    auto cell = [&](int row) { return table->visualRect(table->model()->index(row, 1)).center(); };
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell(0));
    // Each pass starts with row 0 selected and clicks row 1. In a list with extended selection,
    // Ctrl would add the row and Shift would stretch the range, giving two rows; here only row 1
    // may remain.
    for (Qt::KeyboardModifier held : {Qt::ControlModifier, Qt::ShiftModifier}) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, held, cell(1));
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        ASSERT_EQ(rows.size(), 1) << held;
        EXPECT_EQ(rows.first().row(), 1) << held;
        // Back to row 0, so that the next modifier again starts from another row than the one it
        // clicks.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell(0));
    }
    // One selected index per column means exactly one full row.
    EXPECT_EQ(table->selectionModel()->selectedIndexes().size(), table->model()->columnCount());
    EXPECT_FALSE(table->hasFocus());
    for (const QSize size : {QSize(1600, 1000), QSize(1280, 800)}) {
        page->resize(size);
        QCoreApplication::processEvents();
        page->grab().save(kvtest::pictureDir() +
                          QStringLiteral("/playback_tag_list_%1x%2.png").arg(size.width()).arg(size.height()));
    }
}

// The operator picks the demo day in both pop-ups of a page that opened on
// today; the search asks the device for that whole day and lists its tags.
TEST_F(TagTabPeer, the_demo_day_picked_in_both_pop_ups_is_searched)
{
    // Starting from today makes the pop-ups matter: the search can carry 5 March only if both
    // picks took effect.
    const QDate today = QDate::currentDate();
    page->startField()->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    page->endField()->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    page->resize(1280, 800);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
    // A fatal failure inside a helper leaves only the helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(pbdates::pickDay(page->startField(), QDate(2024, 3, 5), QStringLiteral("tag_picker_start.png")));
    ASSERT_NO_FATAL_FAILURE(pbdates::pickDay(page->endField(), QDate(2024, 3, 5), QStringLiteral("tag_picker_end.png")));
    page->searchRecFilesByDay();
    // Kept in a variable so that the style sheet is cleared whether or not the search ended in
    // time.
    const bool stopped = waitStops(1);
    qApp->setStyleSheet(QString());
    ASSERT_TRUE(stopped);
    const QList<QJsonObject> searches = requests("/API/Playback/Tag/Get");
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(searches[0].value("start_date").toString(), "03/05/2024");
    EXPECT_EQ(searches[0].value("end_date").toString(), "03/05/2024");
    // Picking a day changes only the date; the times set above, 00:00:00 and 23:59:59, have to
    // survive it.
    EXPECT_EQ(searches[0].value("start_time").toString(), "00:00:00");
    EXPECT_EQ(searches[0].value("end_time").toString(), "23:59:59");
    EXPECT_EQ(page->model()->rowCount(), 2);
}

// One request covers the month, and its answer reaches the calendar of the field that was passed
// in.
TEST_F(TagTabPeer, month_answer_marks_its_days)
{
    // Day 1 is flagged in the script, so curDateHasRecord() turns true on this date once the
    // answer is in.
    page->endField()->GetCalendar()->setSelectDate(QDate(2024, 3, 1));
    page->searchTagCalendarRecbyMonth(QDate(2024, 3, 1), page->endField(), 1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->endField()->curDateHasRecord(); }, kTagPeerWaitMs));
    const QList<QJsonObject> months = requests("/API/Playback/SearchMonth/Get");
    ASSERT_EQ(months.size(), 1);
    EXPECT_EQ(months[0].value("search_type").toString(), "RecordTag");
    EXPECT_EQ(months[0].value("start_date").toString(), "03/01/2024");
}

// Under the Persian calendar the answer for the shown month asks for the
// Gregorian month before too, whose answer asks nothing more; the days of
// both are marked.
TEST_F(TagTabPeer, a_persian_month_asks_the_month_before_once)
{
    // The page is built anew while the Persian display is in force, so its calendars are made
    // under it. The new page has none of SetUp()'s connections, so the channel source and the stop
    // counter are set again.
    page.reset();
    const kvtest::PersianDisplay persian;
    page = std::make_unique<widget_tag_playback>();
    page->setCheckedChannelSource([this] { return QList<kvChannelData *>{device.channels[0].get()}; });
    QObject::connect(page.get(), &widget_tag_playback::tagStopDialog, [this] { ++stops; });
    KvDateTimeEdit *field = page->endField();
    // Farvardin 1403 runs from 20 March to 19 April 2024.
    field->GetCalendar()->setSelectDate(QDate(2024, 3, 25));
    // The shown month spans two Gregorian ones. The calendar reports 1 April, the first of a month
    // that lies within it, although 25 March is selected, and the first request is made for that
    // date.
    const QDate shown = field->GetCalendar()->GetCurrentDate();
    ASSERT_EQ(shown, QDate(2024, 4, 1));
    page->searchTagCalendarRecbyMonth(shown, field, 1);
    // Lists the marked cells in button order, so the comparison below checks the order of the days
    // too.
    auto marked = [field] {
        QList<QDate> out;
        for (KvCalendarButton *b : field->GetCalendar()->inner()->dayButtons())
            if (b->GetHasRecord())
                out << b->GetDate();
        return out;
    };
    // Days 1 and 31 of each month have tags: 1 April, and 31 March from the
    // month before (1 March lies outside the shown month's cells).
    ASSERT_TRUE(kvtest::waitUntil([&] { return marked().contains(QDate(2024, 3, 31)); }, kTagPeerWaitMs));
    // April has no day 31, so its answer adds 1 April alone.
    EXPECT_EQ(marked(), (QList<QDate>{QDate(2024, 3, 31), QDate(2024, 4, 1)}));
    // A later request's answer shows that no third month was asked.
    page->startField()->setDateTime(QDateTime(QDate(2024, 3, 25), QTime(0, 0, 0)));
    page->endField()->setDateTime(QDateTime(QDate(2024, 3, 25), QTime(23, 59, 59)));
    page->searchRecFilesByDay();
    // An empty text shows that the search was not refused, so a request is on its way.
    EXPECT_EQ(kvtest::takeShownMessage(helper), QString());
    ASSERT_TRUE(waitStops(1));
    const QList<QJsonObject> months = requests("/API/Playback/SearchMonth/Get");
    ASSERT_EQ(months.size(), 2);
    // The shown month is asked first, and the month before follows from its answer.
    EXPECT_EQ(months[0].value("start_date").toString(), "04/01/2024");
    EXPECT_EQ(months[1].value("start_date").toString(), "03/01/2024");
}

// Two separate reasons lead to the same message: a device without tag support, and a device on the
// other protocol. In both cases the page stops before sending anything.
TEST_F(TagTabPeer, a_device_without_tags_is_refused)
{
    device.dev->m_supportRecordTag = false;
    page->searchRecFilesByDay();
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(1685));
    // Support is switched on again so that the second refusal can come only from the protocol.
    device.dev->m_supportRecordTag = true;
    device.dev->m_realProtocol = 2; // the media protocol
    page->searchRecFilesByDay();
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(1685));
    EXPECT_TRUE(requests("/API/Playback/Tag/Get").isEmpty());
}

// Without an asker of its own the tab renames through the tag editor, and a
// played tag opens its playback window: the channel's window around the tag,
// or in the Tolva edition the tag playback window with the whole list.
TEST_F(TagTabPeer, the_tag_editor_renames_and_a_played_tag_opens_its_playback_window)
{
    page->searchRecFilesByDay();
    ASSERT_TRUE(waitStops(1));
    ASSERT_EQ(page->model()->rowCount(), 2);
    QString shownName;
    // Takes the place of the dialog's own loop: it works on the editor as an operator would and
    // returns the result code. Any dialog that does not hold the tag editor is cancelled.
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        auto *editor = qobject_cast<KvTagWidget *>(d->contentWidget());
        if (!editor)
            return int(ResultCancelled);
        shownName = editor->nameEdit()->text();
        editor->nameEdit()->setText(QStringLiteral("north gate"));
        return int(ResultConfirmed);
    });
    page->OperateRes(1, 6);
    ASSERT_TRUE(waitStops(2));
    // The editor opens with the tag's present name.
    EXPECT_EQ(shownName, "gate");
    const QList<QJsonObject> sets = requests("/API/Playback/Tag/Set");
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets[0].value("Tag_name").toString(), "north gate");
    EXPECT_EQ(page->model()->getCurRowInfo(1).tagName, "north gate");

    // A cancelled editor sends nothing.
    kvwidgets::setDialogRunner([](Dialog_Base *) { return int(ResultCancelled); });
    page->OperateRes(1, 6);
    QCoreApplication::processEvents();
    // Still the one request from the confirmed rename.
    EXPECT_EQ(requests("/API/Playback/Tag/Set").size(), 1);

    page->OperateRes(1, 5);
    // The window is created as a child of the page, and is there as soon as OperateRes() returns.
    auto *window = page->findChild<Widget_Playback_Fisheye *>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->type(), Widget_Playback_Fisheye::Tag);
    EXPECT_EQ(window->size(), QSize(1028, 768));
    // This window opens 30 s to either side of the tag: 10:00:00 gives 09:59:30 to 10:00:30, much
    // narrower than the span from playSpan().
    EXPECT_EQ(window->span().begin, QDateTime(QDate(2024, 3, 5), QTime(9, 59, 30)));
    EXPECT_EQ(window->span().end, QDateTime(QDate(2024, 3, 5), QTime(10, 0, 30)));
    // It shows only once its search found something.
    EXPECT_FALSE(window->isVisible());
    delete window;

    KvAppSettings *s = KvAppSettings::instance();
    // The settings object is shared by the whole process, so the old value is put back right after
    // the one call that reads it, before an assertion can end the test.
    const bool was = s->isTolva;
    s->isTolva = true;
    page->OperateRes(0, 5);
    s->isTolva = was;
    QPointer<KvTagPlayBackWidget> tolva;
    // This window is looked for among the application's top-level widgets, not among the page's
    // children.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<KvTagPlayBackWidget *>(w))
            tolva = t;
    ASSERT_FALSE(tolva.isNull());
    EXPECT_EQ(tolva->size(), QSize(1280, 768));
    // The window shows the tab's own model, not a copy, so it is deleted below while the page
    // still exists.
    EXPECT_EQ(tolva->table()->model(), page->model());
    // "door" is at 00:04:00, and 30 s before it is 00:03:30.
    EXPECT_EQ(tolva->player()->span().tagBegin, QDateTime(QDate(2024, 3, 5), QTime(0, 3, 30)));
    EXPECT_FALSE(tolva->isVisible());
    delete tolva.data();
    kvwidgets::setDialogRunner(nullptr);
}

// The tab going while its playback dialog runs takes the dialog with it;
// the opener does not touch the freed dialog after its loop.
TEST_F(TagTabPeer, a_tab_closed_while_its_playback_dialog_runs_frees_the_dialog)
{
    page->searchRecFilesByDay();
    ASSERT_TRUE(waitStops(1));
    page->OperateRes(1, 5);
    auto *window = page->findChild<Widget_Playback_Fisheye *>();
    ASSERT_NE(window, nullptr);
    bool ran = false;
    // Runs in place of the dialog's loop and destroys the page from inside it, so the code that
    // opened the dialog returns to a page and a dialog that are both gone.
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        // A QPointer turns null when its object is destroyed, so the check after page.reset() does
        // not touch freed memory.
        QPointer<Dialog_Base> alive(dialog);
        EXPECT_EQ(widget_tag_playback::playbackDialog(), dialog);
        page.reset();
        EXPECT_TRUE(alive.isNull());
        EXPECT_EQ(widget_tag_playback::playbackDialog(), nullptr);
        ran = true;
        return int(ResultCancelled);
    });
    // Emitted by hand in place of the window's own search result; success is what makes the dialog
    // run.
    emit window->getRecSuccess(true);
    ASSERT_TRUE(kvtest::waitUntil([&] { return ran; }, kTagPeerWaitMs));
    // Lets events still queued after the page's end be handled, so that a late use of the freed
    // dialog would show up here.
    QCoreApplication::processEvents();
    EXPECT_EQ(widget_tag_playback::playbackDialog(), nullptr);
    kvwidgets::setDialogRunner(nullptr);
}

// The tab's cut of a played tag lands in the backup page's tasks.
TEST_F(TagTabPeer, a_cut_of_the_tag_tab_is_queued_on_the_backup_page)
{
    // A complete playback page with its own tag and backup tabs; the fixture only supplies the
    // channel. As a local it is destroyed before TearDown() ends the device.
    Widget_Playback playback;
    ASSERT_NE(playback.tagPage(), nullptr);
    KvDownload_Cut cut;
    cut.channel = device.channels[0].get();
    cut.files << KvBackupRecordFile{};
    // Sends the signal of the tag tab directly, with one target path mapped to its cut; only the
    // connection to the backup page is tested, not the cutting itself.
    emit playback.tagPage()->SendTagBackupByTimeSig({{QStringLiteral("/tmp/tag.mp4"), cut}}, false);
    EXPECT_EQ(playback.backupPage()->model()->tasks().size(), 1);
}

} // namespace
