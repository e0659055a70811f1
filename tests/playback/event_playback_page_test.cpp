// The event playback tab over the session layer on the recording fake of the
// device SDK wrapper: a search of two channels lists clipped records of the
// device's channels, earliest first, 20 a page; the page field and Return
// follow the page count; lock replies change only the rows the device
// accepted; workstation locks follow the record stores; a row plays with
// its span widened within its day.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FakeSdk.h"
#include "KvAppSettings.h"
#include "KvCalendars.h"
#include "KvDateTimeEdit.h"
#include "KvDevParamWrap.h"
#include "KvEventPlayBack.h"
#include "KvImageButtons.h"
#include "KvShownMessage.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"
#include "PlaybackDeviceFixture.h"
#include "PreviewTestEnv.h"
#include "Widget_Event_Playback.h"
#include "kvEventRecordFields.h"
#include "Widget_Playback_Option.h"
#include "Widget_Playback_Fisheye.h"
#include "Widget_Playback_Video.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "devBase.h"
#include "kvBaseLineEdit.h"
#include "KvTreeView.h"
#include "kvChannelData.h"
#include "kvDevThread.h"
#include "kv_sdk_wrapper.h"
#include "KvClientSvgPushBtn.h"

#include <QLocale>
#include <QCheckBox>
#include <QJsonDocument>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the whole event tab with the SDK calls answered by scripts. A test installs the answer
// for each channel, starts a search and polls until no search is outstanding; then it reads the
// result list, the table model, the shown message and the recorded requests. The script has to be
// in place before the search starts. The message helper, tree environment and application settings
// are reached through global pointers, so tests put back what they change. Modal dialogs go to a
// runner function that stands in for their event loop.
class EventPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        Model_MsgHelper::setInstance(&helper);
        kvTreeEnv::install(&env);
        device = pbtest::makeDevice(env, 2);
        page = pbtest::makeEventPage(device);
        page->resize(1160, 771);
    }
    void TearDown() override
    {
        // The page is destroyed before the device whose channels it works on, and queued events
        // are run after each of the two so that late deliveries are handled while the tree
        // environment and message helper are still installed. Those two are fixture members, so
        // their global pointers are cleared last, before the members themselves go.
        page.reset();
        pbtest::settle();
        device = {};
        pbtest::settle();
        kvTreeEnv::install(nullptr);
        Model_MsgHelper::setInstance(nullptr);
    }
    static void answerDays(std::function<QList<QByteArray>(quint64 channel)> items) { pbtest::answerDays(items); }
    // One answer item; "rsp" is the wrapper's key of its copy, written as an
    // exact 64-bit integer.
    static QByteArray item(const QString &time, int recordId, const char *typeName = "Motion", bool lock = false)
    {
        QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("time"), time},
                                                    {QStringLiteral("type"), 2},
                                                    {QStringLiteral("size"), 4096},
                                                    {QStringLiteral("record id"), recordId},
                                                    {QStringLiteral("disk event id"), 7},
                                                    {QStringLiteral("lock"), lock},
                                                    {QStringLiteral("new str record type"), QLatin1String(typeName)},
                                                    {QStringLiteral("union flag"), 1}})
                              .toJson(QJsonDocument::Compact);
        // The closing brace is cut off and written again after the key. The key is above the
        // signed 64-bit range and is not exactly representable as a double, so building it as a
        // JSON number could change its digits.
        text.chop(1);
        return text + ",\"rsp\":18364758544493064720}";
    }
    static QString span(int startMinute, int lengthMinutes)
    {
        // span(600, 10) gives 10:00:00 to 10:10:00 on 2024-03-05. The start has to stay below 1440
        // minutes, because QTime wraps at midnight and the date would not move on; the end is
        // computed on the full date and may run into the next day.
        const QDateTime s(QDate(2024, 3, 5), QTime(0, 0).addSecs(startMinute * 60));
        return QLocale::c().toString(s, "yyyy-MM-dd hh:mm:ss") + " - " +
               QLocale::c().toString(s.addSecs(lengthMinutes * 60), "yyyy-MM-dd hh:mm:ss");
    }
    void search()
    {
        page->searchRecFilesByDay();
        // A failed assertion here leaves only this helper. The test carries on with the failure
        // recorded, so after a timeout its later checks may fail as well.
        ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
    }
    // Reading takes the message away, so a second call without a new message returns an empty
    // text. Tests read it at each step to keep an old message from being taken for a new one.
    QString shown() { return kvtest::takeShownMessage(helper); }
    void pressReturn() { QTest::keyClick(page->pageField(), Qt::Key_Return); }
    // A day search in which the first channel has `count` records, 20 minutes apart.
    void searchRecordsOfTheFirstChannel(int count)
    {
        // The script receives the channel's number on the device, counted from 0, not its id.
        // Starting 20 minutes apart, even the 41st record begins at 13:20, well inside the day.
        // The second channel answers with no records.
        answerDays([count](quint64 channel) {
            QList<QByteArray> out;
            if (channel == 0)
                for (int i = 0; i < count; ++i)
                    out << item(span(i * 20, 10), 100 + i);
            return out;
        });
        search();
    }

    Model_MsgHelper helper;
    pvtest::Env env;
    pbtest::DeviceWithChannels device;
    std::unique_ptr<Widget_Event_Playback> page;
};

TEST_F(EventPage, a_relayed_device_of_the_mirad_edition_refuses_the_main_stream_search_of_each_channel)
{
    KvAppSettings *s = KvAppSettings::instance();
    const bool was = s->isMirad;
    s->isMirad = true;
    device.dev->m_relayMode = true;
    page->searchRecFilesByDay();
    // The settings object is shared by the whole process, so the edition flag is put back right
    // after the call and before the checks. This works because the search is refused within the
    // call itself: the message is there without waiting, no request was made and the button is
    // enabled again.
    s->isMirad = was;
    device.dev->m_relayMode = false;
    EXPECT_EQ(shown(), LoadStringFromID(1338));
    EXPECT_TRUE(FakeSdk::instance().callsOf("kv_search_record_by_day").empty());
    EXPECT_TRUE(page->searchButton()->isEnabled());
}

TEST_F(EventPage, two_channels_list_clipped_records_earliest_first_and_drop_foreign_ones)
{
    // Record 2 begins the day before and is clipped, record 3 lies wholly in the day before and is
    // dropped, and the status object from the second channel is not a record. That leaves 2 at
    // 00:00, 4 at 05:00 and 1 at 10:00, an order that mixes the two channels and so shows that the
    // merged list is sorted.
    answerDays([](quint64 channel) {
        if (channel == 0)
            return QList<QByteArray>{item(span(600, 10), 1),
                                     item("2024-03-04 23:50:00 - 2024-03-05 00:10:00", 2),
                                     item("2024-03-04 10:00:00 - 2024-03-04 11:00:00", 3)};
        return QList<QByteArray>{item(span(300, 10), 4), R"({"status":"no authority"})"};
    });
    search();
    const QList<recordInfo> &r = page->results();
    ASSERT_EQ(r.size(), 3); // the one of the day before is not listed
    EXPECT_EQ(r[0].recordId, 2);
    EXPECT_EQ(r[0].startTimeText, "00:00:00"); // from 23:50 of the day before
    EXPECT_EQ(r[0].endTimeText, "00:10:00");
    EXPECT_EQ(r[0].dateText, "05/03/2024");
    EXPECT_EQ(r[1].recordId, 4);
    EXPECT_EQ(r[1].channel, 1);
    EXPECT_EQ(r[2].recordId, 1);
    EXPECT_EQ(page->model()->rowCount(), 3);
    // Each entry knows the device it was found on, the search that found it
    // and the record type that search asked for.
    const qint64 asked = qint64(page->searchConfig()->getRecordType(device.dev->m_devType == 4));
    for (const recordInfo &entry : r) {
        EXPECT_EQ(kveventrec::extra(entry, kveventrec::DeviceId), qint64(device.dev->deviceId()));
        EXPECT_EQ(kveventrec::extra(entry, kveventrec::Session), 0x2000);
        EXPECT_EQ(kveventrec::extra(entry, kveventrec::SearchedType), asked);
    }
    // "rsp" stays the wrapper's exact key and reaches the backup task.
    QMultiMap<kvChannelData *, recordInfo> saved;
    // r[2] is record 1 of the first channel, the one that starts at 10:00:00, which is the begin
    // time the backup task has to carry.
    saved.insert(device.channels[0].get(), r[2]);
    const auto tasks = Widget_Event_Playback::toBackupRecords(saved);
    ASSERT_EQ(tasks.size(), 1);
    // Doubles of this size are 2048 apart and this key is not one of them, so a single pass
    // through a double anywhere between the answer and the task would make the comparison fail.
    EXPECT_EQ(tasks.first().rsp, 18364758544493064720ull);
    EXPECT_EQ(tasks.first().beginTime, "10:00:00");
    EXPECT_EQ(tasks.first().date, "05/03/2024");
    EXPECT_FALSE(page->table()->isColumnHidden(KvEventPlayBackModel::ColLock)); // the device names its types
    EXPECT_TRUE(page->searchButton()->isEnabled());
    // Both requests ask for the span of the two fields.
    const auto calls = FakeSdk::instance().callsOf("kv_search_record_by_day");
    ASSERT_EQ(calls.size(), 2u);
    const QJsonObject request = QJsonDocument::fromJson(QByteArray(calls[0].texts.at(0).c_str())).object();
    EXPECT_EQ(request.value("begin time").toString(), "2024-03-05 00:00:00");
    EXPECT_EQ(request.value("end time").toString(), "2024-03-05 23:59:59");
    page->show();
    QApplication::processEvents();
    page->grab().save(kvtest::pictureDir() + QStringLiteral("/event_playback_page.png"));
}

TEST_F(EventPage, record_type_names_go_with_the_search_unless_the_device_speaks_the_media_port)
{
    // 0 HTTP, 1 HTTPS, 2 media port.
    for (int protocol : {0, 1, 2}) {
        device.dev->m_realProtocol = protocol;
        // The recorded calls are cleared in each round, so calls[0] is the request made under the
        // protocol being tested. The answer is scripted again after the reset, before the search
        // needs it.
        FakeSdk::instance().reset();
        answerDays([](quint64) { return QList<QByteArray>{}; });
        search();
        const auto calls = FakeSdk::instance().callsOf("kv_search_record_by_day");
        ASSERT_FALSE(calls.empty());
        const QJsonObject request = QJsonDocument::fromJson(QByteArray(calls[0].texts.at(0).c_str())).object();
        EXPECT_EQ(request.contains(QStringLiteral("fusion type")), protocol != 2) << protocol;
        EXPECT_EQ(request.contains(QStringLiteral("record type arr")), protocol != 2) << protocol;
    }
}

TEST_F(EventPage, a_record_of_a_channel_the_device_lacks_is_not_listed)
{
    answerDays([](quint64 channel) {
        return channel == 0 ? QList<QByteArray>{item(span(60, 10), 1)} : QList<QByteArray>{};
    });
    // The device's list holds plain pointers, and the fixture still owns the channel object.
    // Taking the entry out therefore models a channel the device no longer has without leaving the
    // page a freed object.
    device.dev->m_channels.removeAt(0);
    search();
    EXPECT_TRUE(page->results().isEmpty());
    EXPECT_EQ(shown(), LoadStringFromID(152));
}

TEST_F(EventPage, forty_one_results_page_by_twenty)
{
    searchRecordsOfTheFirstChannel(41);
    EXPECT_EQ(page->pageCount(), 3);
    EXPECT_EQ(page->pageLabel()->text(), "/3");
    EXPECT_FALSE(page->previousButton()->isEnabled());
    page->lastButton()->click();
    EXPECT_EQ(page->currentPage(), 3);
    ASSERT_EQ(page->model()->rowCount(), 1);
    // Row numbers run on across pages: the single row of page 3 is result 41, although it is row 0
    // of the model.
    EXPECT_EQ(page->model()->data(page->model()->index(0, KvEventPlayBackModel::ColNumber), Qt::DisplayRole).toInt(), 41);
    EXPECT_FALSE(page->nextButton()->isEnabled());
    EXPECT_FALSE(page->lastButton()->isEnabled());
    EXPECT_TRUE(page->firstButton()->isEnabled());
    EXPECT_TRUE(page->previousButton()->isEnabled());

    struct Row {
        const char *typed;
        const char *shown;
        int page;
        int message;
    } rows[] = {{"7", "3", 3, 0}, {"0", "1", 1, 0}, {"2", "2", 2, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        page->pageField()->clear();
        QTest::keyClicks(page->pageField(), QString::fromLatin1(row.typed));
        // Typed keys are corrected as they arrive, so 7 already reads 3 before Return is pressed.
        // Return then finds a valid page, which is why no message follows even for the values out
        // of range.
        EXPECT_EQ(page->pageField()->text(), QString::fromLatin1(row.shown));
        pressReturn();
        EXPECT_EQ(page->currentPage(), row.page);
        EXPECT_TRUE(shown().isEmpty());
    }
}

TEST_F(EventPage, return_with_no_pages_says_so)
{
    answerDays([](quint64) { return QList<QByteArray>{}; });
    search();
    // The empty search reports its own message, which has to be taken here before Return is tested
    // for a different one.
    EXPECT_EQ(shown(), LoadStringFromID(152));
    EXPECT_EQ(page->pageLabel()->text(), "/0");
    pressReturn();
    EXPECT_EQ(shown(), LoadStringFromID(1114));
}

// A source switch empties the table through the first-page step: no pages
// are left (Return says so), the label reads "/1" and the header's box is
// cleared with the rows it checked.
TEST_F(EventPage, a_source_switch_leaves_no_pages_and_an_unchecked_header)
{
    searchRecordsOfTheFirstChannel(25);
    ASSERT_EQ(page->pageCount(), 2);
    auto *header = qobject_cast<KvEventPlayBackHeaderView *>(page->table()->horizontalHeader());
    ASSERT_NE(header, nullptr);
    // The box is checked through the header's own slot, so that the later unchecked state proves a
    // reset and not just the starting value.
    header->onCheckStateChangeToTable(Qt::Checked);
    page->setPlaybackState(false);
    EXPECT_TRUE(page->results().isEmpty());
    EXPECT_EQ(page->model()->rowCount(), 0);
    EXPECT_EQ(page->pageLabel()->text(), "/1");
    EXPECT_EQ(page->pageField()->text(), "1");
    EXPECT_EQ(page->pageCount(), 0);
    EXPECT_EQ(header->checkState(), int(Qt::Unchecked));
    // With no pages left, the last button must not move to page 0; the current page stays 1.
    page->lastButton()->click();
    EXPECT_EQ(page->currentPage(), 1);
    pressReturn();
    EXPECT_EQ(shown(), LoadStringFromID(1114));
}

// Return or Enter on the page itself, not only in the page field, jumps to
// the field's page.
TEST_F(EventPage, return_on_the_page_jumps_to_the_field_s_page)
{
    searchRecordsOfTheFirstChannel(41);
    page->pageField()->setText("3");
    QTest::keyClick(page.get(), Qt::Key_Enter);
    EXPECT_EQ(page->currentPage(), 3);
    // Text set from code does not get the correction that typed keys get, so Return reads the 9
    // itself and refuses it. Page 3 would also be the result if 9 had been lowered to 3; the
    // message is what tells the two apart.
    page->pageField()->setText("9");
    QTest::keyClick(page.get(), Qt::Key_Return);
    EXPECT_EQ(page->currentPage(), 3);
    EXPECT_EQ(shown(), LoadStringFromID(192));
}

// The check and number columns keep 20 and 40 px; every other result
// column, the date's too, takes an equal share of the rest.
TEST_F(EventPage, the_result_columns_stretch_beside_the_fixed_check_and_number_columns)
{
    QHeaderView *header = page->table()->horizontalHeader();
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(header->sectionResizeMode(1), QHeaderView::Fixed);
    EXPECT_EQ(header->sectionSize(0), 20);
    EXPECT_EQ(header->sectionSize(1), 40);
    // The loop takes its limit from the model, so a column added later is expected to stretch too.
    for (int column = 2; column < page->model()->columnCount(); ++column)
        EXPECT_EQ(header->sectionResizeMode(column), QHeaderView::Stretch) << column;
}

TEST_F(EventPage, lock_reply_changes_only_the_accepted_rows)
{
    answerDays([](quint64 channel) {
        return channel == 0 ? QList<QByteArray>{item(span(60, 5), 1), item(span(70, 5), 2), item(span(80, 5), 3)}
                            : QList<QByteArray>{};
    });
    search();
    ASSERT_EQ(page->model()->rowCount(), 3);
    struct Row {
        // Each case starts with three unlocked rows. The first accepts records 1 and 3, the second
        // accepts nothing, and the third carries an acceptance of record 2 that must be ignored
        // because the exchange itself ended with status -1.
        const char *name;
        const char *reply;
        int status;
        QList<bool> locks;
        int message;
    } rows[] = {
        {"two_of_three",
         R"({"data":{"result":[{"res":true,"record_id":1,"disk_event_id":7},{"res":false,"record_id":2,"disk_event_id":7},
             {"res":true,"record_id":3,"disk_event_id":7}]}})",
         0, {true, false, true}, 2502},
        {"none_accepted", R"({"data":{"result":[{"res":false,"record_id":2,"disk_event_id":7}]}})", 0,
         {false, false, false}, 2500},
        {"exchange_failed", R"({"data":{"result":[{"res":true,"record_id":2,"disk_event_id":7}]}})", -1,
         {false, false, false}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Every row unlocked first.
        page->EventLock(page->model()->getRecinfoList(), false);
        page->SetLockState(244, QJsonDocument::fromJson(R"({"data":{"result":[{"res":true,"record_id":1,"disk_event_id":7},
             {"res":true,"record_id":2,"disk_event_id":7},{"res":true,"record_id":3,"disk_event_id":7}]}})").object(), 0);
        // Besides checking the preparation, this takes its message away. Otherwise the failed
        // exchange, which is expected to show nothing, would find the message of the unlock.
        ASSERT_EQ(shown(), LoadStringFromID(2502));
        page->EventLock(page->model()->getRecinfoList(), true);
        page->SetLockState(244, QJsonDocument::fromJson(row.reply).object(), row.status);
        for (int i = 0; i < 3; ++i) {
            // The model holds the rows of the shown page and results() the whole list, so both are
            // checked: a flag changed in only one of them would be lost or reappear when the page
            // is drawn again.
            EXPECT_EQ(page->model()->getCurRowInfo(i).lock, row.locks[i]) << i;
            EXPECT_EQ(page->results()[i].lock, row.locks[i]) << i;
        }
        EXPECT_EQ(shown(), row.message ? LoadStringFromID(row.message) : QString());
    }
}

TEST_F(EventPage, workstation_locks_follow_the_record_stores)
{
    page->setPlaybackState(false);
    // Without record stores installed every store with rows fails.
    recordInfo manual(0, 0, "/rec/a.rf");
    manual.recordType = 40;
    recordInfo alarmRow(0, 0, "/rec/b.rf");
    alarmRow.recordType = 5;
    alarmRow.extraNumbers << 12;
    // The rows are put straight into the model, without a search, so no files or database entries
    // stand behind them.
    page->model()->setRecInfo({manual, alarmRow}, 1);

    // A manual record needs neither store, so it can be locked even though no store is installed.
    page->EventLock({manual}, true);
    EXPECT_TRUE(page->model()->getCurRowInfo(0).lock);
    EXPECT_EQ(shown(), LoadStringFromID(2502));

    // The alarm row now needs a store, and that store fails. The manual row could have been
    // unlocked alone, but with no ordinary row in the selection the whole operation counts as
    // failed, so it keeps its lock.
    page->EventLock({alarmRow, manual}, false);
    EXPECT_TRUE(page->model()->getCurRowInfo(0).lock); // nothing changes
    EXPECT_EQ(shown(), LoadStringFromID(2500));
}

TEST_F(EventPage, a_row_plays_its_span_widened_within_the_day)
{
    // The first record runs from 00:05 to 00:20: ten minutes earlier would be the day before, so
    // playback starts at midnight and ends at 00:30. The second, 10:00 to 10:30, has room on both
    // sides and becomes 09:50 to 10:40.
    answerDays([](quint64 channel) {
        return channel == 1 ? QList<QByteArray>{item(span(5, 15), 1), item(span(600, 30), 2)} : QList<QByteArray>{};
    });
    search();
    struct Played {
        kvChannelData *channel;
        QDateTime from;
        QDateTime to;
        bool remote;
    };
    QList<Played> played;
    QObject::connect(page.get(), &Widget_Event_Playback::playRecordSig,
                     [&](kvChannelData *c, recordInfo, QDateTime from, QDateTime to, bool remote, KvLocalRecordFileInfo *) {
                         played << Played{c, from, to, remote};
                     });
    struct Row {
        int row;
        const char *from;
        const char *to;
    } rows[] = {{0, "2024-03-05 00:00:00", "2024-03-05 00:30:00"}, {1, "2024-03-05 09:50:00", "2024-03-05 10:40:00"}};
    // The pop-up window searches that span itself and, having found the
    // recording, runs in the page's modal dialog until it closes.
    QList<QPair<qint64, kvChannelData *>> shown;
    // The runner replaces the modal loop: it notes the window's type and channel and returns at
    // once as cancelled. While it runs, eventDialog() has to return this very dialog; after it has
    // returned, the pointer has to be null again.
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        if (auto *w = dialog->findChild<Widget_Playback_Fisheye *>())
            shown << qMakePair(w->type(), w->video()->getChannel());
        EXPECT_EQ(Widget_Event_Playback::eventDialog(), dialog);
        return int(ResultCancelled);
    });
    for (const Row &r : rows) {
        // The pop-up makes a search of its own, so the number of requests is noted first. A larger
        // number afterwards shows that the last recorded request is the pop-up's and not the one
        // that filled the list.
        const auto searchesBefore = FakeSdk::instance().callsOf("kv_search_record_by_day").size();
        page->OperateRes(r.row, 8);
        // The signal is emitted before OperateRes returns, so it can be checked directly. The
        // dialog opens only after the pop-up's search has been answered, which is why that part is
        // waited for.
        ASSERT_EQ(played.size(), 1);
        const Played p = played.takeFirst();
        EXPECT_EQ(p.channel, device.channels[1].get());
        EXPECT_EQ(QLocale::c().toString(p.from, "yyyy-MM-dd hh:mm:ss"), QLatin1String(r.from));
        EXPECT_EQ(QLocale::c().toString(p.to, "yyyy-MM-dd hh:mm:ss"), QLatin1String(r.to));
        EXPECT_TRUE(p.remote);
        ASSERT_TRUE(kvtest::waitUntil([&] { return shown.size() == 1; }, 5000));
        const auto popup = shown.takeFirst();
        EXPECT_EQ(popup.first, qint64(Widget_Playback_Fisheye::Event));
        EXPECT_EQ(popup.second, device.channels[1].get());
        EXPECT_EQ(Widget_Event_Playback::eventDialog(), nullptr);
        const auto searches = FakeSdk::instance().callsOf("kv_search_record_by_day");
        ASSERT_GT(searches.size(), searchesBefore);
        const QJsonObject asked = QJsonDocument::fromJson(QByteArray(searches.back().texts.at(0).c_str())).object();
        EXPECT_EQ(asked.value("begin time").toString(), QLatin1String(r.from));
        EXPECT_EQ(asked.value("end time").toString(), QLatin1String(r.to));
    }
    // The runner refers to local variables of this test, so it must not stay installed after they
    // go out of scope.
    kvwidgets::setDialogRunner(nullptr);
}

// The page going while its pop-up playback dialog runs takes the dialog
// with it; the opener does not touch the freed dialog after its loop.
TEST_F(EventPage, a_page_closed_while_its_pop_up_runs_frees_the_pop_up)
{
    answerDays([](quint64 channel) {
        return channel == 1 ? QList<QByteArray>{item(span(5, 15), 1)} : QList<QByteArray>{};
    });
    search();
    bool ran = false;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        // A QPointer turns null when its object is destroyed, so it can be asked after the page is
        // gone, where the plain dialog pointer may no longer be used.
        QPointer<Dialog_Base> alive(dialog);
        // The page is destroyed from inside the dialog's run, as if it were closed while the
        // pop-up is open. The fixture's later reset then finds an empty pointer and does nothing.
        page.reset();
        EXPECT_TRUE(alive.isNull());
        EXPECT_EQ(Widget_Event_Playback::eventDialog(), nullptr);
        ran = true;
        return int(ResultCancelled);
    });
    page->OperateRes(0, 8);
    ASSERT_TRUE(kvtest::waitUntil([&] { return ran; }, 5000));
    // Queued events are run once more after the opener has resumed, so that work left over from
    // the freed page or dialog would show up within this test.
    pbtest::settle();
    EXPECT_EQ(Widget_Event_Playback::eventDialog(), nullptr);
    kvwidgets::setDialogRunner(nullptr);
}

TEST_F(EventPage, offline_device_refuses_the_search_and_operations)
{
    device.dev->m_connectStatus = 0;
    device.dev->m_logined = false;
    page->searchRecFilesByDay();
    // The refusal comes within the call: the message can be read without waiting, and no request
    // has reached the SDK.
    EXPECT_EQ(shown(), LoadStringFromID(1720));
    EXPECT_TRUE(FakeSdk::instance().callsOf("kv_search_record_by_day").empty());
}

} // namespace

namespace {

TEST_F(EventPage, a_month_change_asks_once_for_all_checked_channels_and_marks_the_days)
{
    FakeSdk::instance().script("kv_search_record_by_month", [](FakeCall &call) {
        // The callback and its user pointer are the second and third pointer arguments of the
        // call. The days are delivered before the session number is returned, so the answer
        // arrives while the month call is still running.
        auto cb = reinterpret_cast<kv_status_callback>(call.pointers.at(1));
        void *user = call.pointers.at(2);
        cb(R"({"day":5})", user);
        cb(R"({"day":40})", user); // no such day
        cb("{}", user);
        return std::intptr_t(0x2100);
    });
    // The operator turns the end field's calendar to March 2024.
    page->endField()->GetCalendar()->setSelectDate(QDate(2024, 3, 5));
    // Both fields stand on the same day, so the two checks at the end differ only by field: the
    // one whose month changed gets the mark and the other does not.
    page->startField()->GetCalendar()->setSelectDate(QDate(2024, 3, 5));
    emit page->endField()->monthChanged(QDate(2024, 3, 1));
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
    const auto calls = FakeSdk::instance().callsOf("kv_search_record_by_month");
    ASSERT_EQ(calls.size(), 1u);
    const QJsonObject request = QJsonDocument::fromJson(QByteArray(calls[0].texts.at(0).c_str())).object();
    // Both checked channels travel in one request, as channel numbers separated by a space, so
    // there is a single call to expect however many channels are checked.
    EXPECT_EQ(request.value("channel").toString(), "0 1");
    EXPECT_EQ(request.value("time").toString(), "2024-03");
    // The value is 2 to the power of 32 minus 1, with all 32 bits set. It does not fit an int, so
    // toInt() would return its default of 0; hence the comparison as a double.
    EXPECT_EQ(request.value("record type").toDouble(), 4294967295.0);
    EXPECT_FALSE(request.contains("record type ex"));
    EXPECT_TRUE(page->endField()->curDateHasRecord()); // 2024-03-05 is marked
    EXPECT_FALSE(page->startField()->curDateHasRecord());
}

// Normal login: the channel tree sits under the filter. Device-login mode:
// the filter and the source switch go, check boxes of the login device's
// channels choose at most four channels, and the search takes them.
TEST_F(EventPage, channel_tree_or_device_login_boxes)
{
    EXPECT_TRUE(page->treeView() && page->treeView()->isVisibleTo(page.get()));
    EXPECT_TRUE(page->channelBoxes().isEmpty());

    // The login type is a static shared by the whole process. The destructor puts it back on every
    // way out, including an ASSERT that leaves the test early.
    struct LoginType {
        int before = Model_ServiceLocator::kv_nLoginType;
        ~LoginType() { Model_ServiceLocator::kv_nLoginType = before; }
    } restore;
    Model_ServiceLocator::kv_nLoginType = 1;
    device.dev->m_channelNum = 6;
    // The fixture already made channels 0 and 1, so the loop adds numbers 2 to 5 with ids 103 to
    // 106. The device's list gets the plain pointer first, and then ownership moves to the
    // fixture; after the move ch is empty, so the order matters.
    for (int i = 2; i < 6; ++i) {
        auto ch = std::make_unique<kvChannelData>();
        ch->setID(quint64(101 + i));
        ch->setDeviceID(1);
        ch->setNO(quint64(i));
        ch->setTreeItemName(QStringLiteral("camera %1").arg(i + 1));
        device.dev->m_channels << ch.get();
        device.channels.push_back(std::move(ch));
    }
    const pbtest::DeviceWithChannels &six = device;
    // A second page is built here because the login type has to be set before the constructor
    // runs: the new page has no tree from the start, while the fixture's page keeps the one it was
    // made with.
    auto login = std::make_unique<Widget_Event_Playback>();
    EXPECT_EQ(login->treeView(), nullptr);
    EXPECT_FALSE(login->filterField()->isVisibleTo(login.get()));
    EXPECT_FALSE(login->sourceButton()->isVisibleTo(login.get()));
    login->addDevLoginChannels(device.dev.get());
    ASSERT_EQ(login->channelBoxes().size(), 6);
    EXPECT_EQ(login->channelBoxes()[1]->text(), QStringLiteral("camera 2"));
    // Messages from the set-up are dropped, so the one read after the clicks belongs to the
    // refused fifth box.
    kvtest::takeShownMessage(helper);
    // Four clicks fill the limit. The fifth box springs back to unchecked and the message appears,
    // while the four chosen before it stay checked.
    for (int i = 0; i < 5; ++i)
        login->channelBoxes()[i]->click();
    EXPECT_FALSE(login->channelBoxes()[4]->isChecked());
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(282));
    // The choice is kept on the channel object under the event playback role, where 2 is checked
    // and 0 unchecked. The refused channel must stay at 0 there as well, not just in its box.
    EXPECT_EQ(six.channels[0]->checkState(kvTree::EventPlaybackRole), 2);
    EXPECT_EQ(six.channels[4]->checkState(kvTree::EventPlaybackRole), 0);
    EXPECT_EQ(login->getDevLoginCkChannel().size(), 4);
    // A click on a checked box takes the channel out again, both from its stored state and from
    // the list the search uses, which goes from 4 to 3.
    login->channelBoxes()[0]->click();
    EXPECT_EQ(six.channels[0]->checkState(kvTree::EventPlaybackRole), 0);
    EXPECT_EQ(login->getDevLoginCkChannel().size(), 3);
    login->resize(1160, 771);
    login->show();
    login->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_event_login_boxes.png"));
    login.reset();
}

} // namespace
