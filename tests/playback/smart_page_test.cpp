// The smart playback page over the recording fake of the wrapper: month
// marks of the smart-checked channel, the whole-picture day search and the
// area search with the 18 words of the marked cells, the refusals of the
// search button, and the hits drawn in one colour.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FakeSdk.h"
#include "PlaybackFakeDevice.h"
#include "KvCalendars.h"
#include "KvClientSvgPushBtn.h"
#include "KvDevParamWrap.h"
#include "KvPreviewEnv.h"
#include "KvVolumeWidget.h"
#include "kvPlaybackPopups.h"
#include "KvTestSupport.h"
#include "KvPersianDisplay.h"
#include "KvAppSettings.h"
#include "KvBaseCalendar.h"
#include "KvWidgetAction.h"
#include "Model_ServiceLocator.h"
#include "KvDeviceModelHooks.h"
#include "Widget_Playback.h"
#include "Widget_Playback_Videos.h"
#include "kvpopupwidget.h"
#include "Model_MsgHelper.h"
#include "PreviewTestEnv.h"
#include "Widget_Playback_Option.h"
#include "Widget_Playback_PlayControl.h"
#include "Widget_Playback_Smart.h"
#include "Widget_Playback_TimeCtrl.h"
#include "devBase.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kv_sdk_wrapper.h"
#include "widget_playback_SmartRect.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

class SmartPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        device.setUp(2, 0);
        // A device that reports no abilities is searched as if it could.
        delete device.dev->m_paramWrap;
        device.dev->m_paramWrap = nullptr;
        page = std::make_unique<Widget_Playback_Smart>();
        page->resize(1100, 800);
        page->setCheckedChannelSource([this] { return checked; });
        page->calendar()->setSelectDate(QDate(2024, 3, 5));
        FakeSdk::instance().script("kv_search_record_by_month", [](FakeCall &call) {
            auto cb = reinterpret_cast<kv_status_callback>(call.pointers.at(1));
            cb(R"({"day":5})", call.pointers.at(2));
            cb("{}", call.pointers.at(2));
            return std::intptr_t(0x4000);
        });
    }
    void TearDown() override
    {
        page.reset();
        device.tearDown();
    }
    void answerDays(const QList<QByteArray> &items)
    {
        FakeSdk::instance().script("kv_search_record_by_day", [items](FakeCall &call) {
            auto cb = reinterpret_cast<kv_status_callback>(call.pointers.at(1));
            for (const QByteArray &t : items)
                cb(t.constData(), call.pointers.at(2));
            cb("{}", call.pointers.at(2));
            return std::intptr_t(0x5000);
        });
    }
    void markMonth()
    {
        page->searchCalendarRecFilesByMonth();
        ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
    }
    bool dayDone()
    {
        return kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000);
    }
    static QJsonObject lastRequest(const char *name)
    {
        const auto calls = FakeSdk::instance().callsOf(name);
        return calls.empty() ? QJsonObject()
                             : QJsonDocument::fromJson(QByteArray(calls.back().texts.at(0).c_str())).object();
    }
    static QString lastMessage() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }
    static void clearMessage()
    {
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
    }
    static QByteArray hit(const char *time)
    {
        return QJsonDocument(QJsonObject{{QStringLiteral("time"), QLatin1String(time)},
                                         {QStringLiteral("type"), 16},
                                         {QStringLiteral("size"), 100}})
            .toJson(QJsonDocument::Compact);
    }

    pbtest::FakeDevice device;
    QList<kvChannelData *> checked;
    std::unique_ptr<Widget_Playback_Smart> page;
};

TEST_F(SmartPage, the_search_button_refuses_what_it_cannot_search)
{
    struct Case {
        const char *name;
        int channels;
        bool month;
        int message;
    };
    const Case cases[] = {
        {"no channel", 0, true, 1115},
        {"two channels", 2, true, 1263},
        {"no day marks in the month", 1, false, 767},
    };
    for (const Case &c : cases) {
        checked.clear();
        for (int i = 0; i < c.channels; ++i)
            checked << device.channel(i);
        page->calendar()->clearAllRecordFlag();
        if (c.month && c.channels == 1)
            markMonth();
        clearMessage();
        const int before = FakeSdk::instance().count("kv_search_record_by_day");
        page->searchRecFilesByDay();
        EXPECT_EQ(lastMessage(), LoadStringFromID(c.message)) << c.name;
        EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_day"), before) << c.name;
        EXPECT_TRUE(page->searchButton()->isEnabled()) << c.name;
    }
}

TEST_F(SmartPage, month_search_asks_for_smart_records_and_marks_the_days)
{
    checked << device.channel(0);
    markMonth();
    const QJsonObject month = lastRequest("kv_search_record_by_month");
    EXPECT_EQ(month.value(QStringLiteral("enable_smart_search")).toInt(), 1);
    EXPECT_EQ(month.value(QStringLiteral("time")).toString(), QStringLiteral("2024-03"));
    EXPECT_TRUE(page->calendar()->curMonthHasRecord());
}

// With two smart-checked channels in the tree no month is asked for either.
TEST_F(SmartPage, a_month_search_with_two_checked_channels_is_refused)
{
    checked << device.channel(0) << device.channel(1);
    clearMessage();
    EXPECT_FALSE(page->searchRecFilesByMonth(device.channel(0)));
    EXPECT_EQ(lastMessage(), LoadStringFromID(1263));
    EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_month"), 0);
}

TEST_F(SmartPage, whole_picture_then_the_marked_cells)
{
    checked << device.channel(0);
    page->show();
    markMonth();
    answerDays({hit("2024-03-05 08:00:00 - 2024-03-05 08:10:00"), R"({"status":"no authority"})",
                hit("2024-03-05 09:00:00 - 2024-03-05 09:05:00")});
    QSignalSpy started(page.get(), &Widget_Playback_Smart::smartStartDialog);
    page->searchRecFilesByDay();
    ASSERT_TRUE(dayDone());
    EXPECT_EQ(started.count(), 1);
    const QJsonObject whole = lastRequest("kv_search_record_by_day");
    EXPECT_EQ(whole.value(QStringLiteral("enable_smart_search")).toInt(), 1);
    const QJsonArray wholeRegion = whole.value(QStringLiteral("smart_region")).toArray();
    ASSERT_EQ(wholeRegion.size(), 18);
    for (const QJsonValue &v : wholeRegion)
        EXPECT_EQ(v.toDouble(), 4294967295.0);
    EXPECT_EQ(whole.value(QStringLiteral("begin time")).toString(), QStringLiteral("2024-03-05 00:00:00"));
    const QList<_recfile_info_t> *hits = page->timeControl()->getAllRecFiles(0);
    ASSERT_NE(hits, nullptr);
    ASSERT_EQ(hits->size(), 2);
    EXPECT_EQ(hits->at(0).fillColor.rgba(), Widget_Playback_Smart::kHitColour);
    EXPECT_TRUE(page->button(QStringLiteral("m_pBtnPlay"))->isEnabled());

    // The steps and sound wait for playback.
    EXPECT_FALSE(page->button(QStringLiteral("m_pBtnFaster"))->isEnabled());
    // Play shows the selector; the operator marks the top row and searches it.
    page->playOrPause();
    ASSERT_TRUE(page->window()->isPlaying());
    EXPECT_TRUE(page->button(QStringLiteral("m_pBtnFaster"))->isEnabled());
    page->button(QStringLiteral("m_pBtnFaster"))->click();
    EXPECT_EQ(page->window()->speed(), 6);
    EXPECT_EQ(page->playState(), 1);
    // The window reports its speed: the speed button shows it.
    emit page->window()->updateVideoSpeed(8);
    EXPECT_EQ(page->button(QStringLiteral("m_pBtnPlayControl"))->property("picture").toString(),
              QStringLiteral("playback/faster_8"));
    page->playOrPause(); // back to normal speed
    EXPECT_EQ(page->playState(), 2);
    EXPECT_EQ(page->button(QStringLiteral("m_pBtnPlayControl"))->property("picture").toString(),
              QStringLiteral("playback/faster_nor"));
    widget_playback_SmartRect *selector = page->window()->smartRect();
    ASSERT_TRUE(selector->isVisible());
    selector->mousePress(QPoint(1, 1));
    selector->mouseMove(QPoint(selector->width() - 1, 3));
    selector->mouseRelease();
    answerDays({hit("2024-03-05 08:02:00 - 2024-03-05 08:03:00")});
    page->button(QStringLiteral("smarttoolbtn"))->click();
    ASSERT_TRUE(dayDone());
    const QJsonArray area = lastRequest("kv_search_record_by_day").value(QStringLiteral("smart_region")).toArray();
    ASSERT_EQ(area.size(), 18);
    EXPECT_EQ(area.at(0).toDouble(), 4194303.0);
    for (int i = 1; i < 18; ++i)
        EXPECT_EQ(area.at(i).toDouble(), 0.0) << i;
    EXPECT_EQ(page->timeControl()->getAllRecFilesCount(0), 1);
    EXPECT_TRUE(kvtest::waitUntil([&] { return page->window()->isPlaying(); }, 5000));
    page->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_smart_page.png"));

    // Clearing the cells sends the whole-picture form again.
    page->button(QStringLiteral("ClearToolbtn"))->click();
    EXPECT_EQ(page->window()->getSmartRegion()[0], 0u);
    answerDays({hit("2024-03-05 08:02:00 - 2024-03-05 08:03:00")});
    page->button(QStringLiteral("smarttoolbtn"))->click();
    ASSERT_TRUE(dayDone());
    EXPECT_EQ(lastRequest("kv_search_record_by_day").value(QStringLiteral("smart_region")).toArray().at(0).toDouble(),
              4294967295.0);
}

// A group or device dropped on the window: the page searches the whole
// picture of its one channel, and refuses what it cannot search.
TEST_F(SmartPage, drops_of_groups_search_their_one_channel_or_are_refused)
{
    struct Case {
        const char *name;
        QList<int> channels;
        bool smartSupport;
        bool right;
        QString message;
        bool searched;
    };
    const Case cases[] = {
        {"one channel", {0}, true, true, QString(), true},
        {"two channels", {0, 1}, true, true, LoadStringFromID(1263), false},
        {"no smart search", {1}, false, true, LoadStringFromID(1316), false},
        {"no playback right", {1}, true, false,
         LoadStringFromID(279) + QStringLiteral("camera 2 ") + LoadStringFromID(180), false},
        {"empty group", {}, true, true, QString(), false},
    };
    kvGroupData group;
    for (const Case &c : cases) {
        if (!c.smartSupport) {
            device.dev->m_paramWrap = new KvDevParamWrap(device.dev.get());
            QJsonObject reply;
            device.dev->m_paramWrap->init(1, reply, 0, false);
        }
        KvPreviewEnv::setRightSource([&c](KvPreviewEnv::Right, kvChannelData *) { return c.right; });
        device.channel(1)->setTreeItemName(QStringLiteral("camera 2"));
        page->setGroupChannelSource([&](kvGroupData *g) {
            EXPECT_EQ(g, &group);
            QList<kvChannelData *> out;
            for (int i : c.channels)
                out << device.channel(i);
            return out;
        });
        answerDays({hit("2024-03-05 08:00:00 - 2024-03-05 08:10:00")});
        clearMessage();
        const int before = FakeSdk::instance().count("kv_search_record_by_day");
        emit page->window()->openDragDev(&group);
        ASSERT_TRUE(dayDone()) << c.name;
        EXPECT_EQ(lastMessage(), c.message) << c.name;
        EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_day"), before + (c.searched ? 1 : 0)) << c.name;
        if (c.searched) {
            const QJsonArray region =
                lastRequest("kv_search_record_by_day").value(QStringLiteral("smart_region")).toArray();
            ASSERT_EQ(region.size(), 18) << c.name;
            EXPECT_EQ(region.at(0).toDouble(), 4294967295.0) << c.name;
            EXPECT_EQ(page->window()->getChannel(), device.channel(c.channels.first())) << c.name;
            EXPECT_EQ(page->timeControl()->getAllRecFilesCount(0), 1) << c.name;
            page->stopVideo();
        }
        delete device.dev->m_paramWrap;
        device.dev->m_paramWrap = nullptr;
    }
    KvPreviewEnv::setRightSource(nullptr);
}

// The options panel opens beside its button; the volume pop-up opens above
// the sound button only while the window plays, closes on a second click and
// when playing stops.
TEST_F(SmartPage, options_and_volume_pop_ups)
{
    checked << device.channel(0);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
    QPushButton *options = page->searchOptionsButton();
    ASSERT_NE(options, nullptr);
    options->click();
    ASSERT_TRUE(page->options()->isVisible());
    // The placement, on a plain frameless panel beside the same button.
    QWidget panel(nullptr, Qt::FramelessWindowHint);
    panel.resize(200, 120);
    kvpbpop::showSearchOptions(&panel, options);
    const QPoint at = options->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(panel.pos(), QPoint(at.x() + options->width() + 7, at.y() + 85 - 120));
    page->options()->hide();

    KvVolumeWidget *volume = page->volumePopup();
    KvClientSvgPushBtn *sound = page->button(QStringLiteral("m_pBtnSound"));
    sound->setEnabled(true);
    sound->click(); // not playing: nothing opens
    EXPECT_FALSE(volume->isVisible());

    markMonth();
    answerDays({hit("2024-03-05 08:00:00 - 2024-03-05 08:10:00")});
    page->searchRecFilesByDay();
    ASSERT_TRUE(dayDone());
    page->playOrPause();
    ASSERT_TRUE(page->window()->isPlaying());
    sound->click();
    ASSERT_TRUE(volume->isVisible());
    EXPECT_TRUE(volume->isOpen());
    const QPoint top = sound->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(volume->pos(), QPoint(top.x(), top.y() - 1 - volume->height()));
    sound->click();
    EXPECT_FALSE(volume->isVisible());
    sound->click();
    ASSERT_TRUE(volume->isVisible());

    // The speed pop-up below its (normally hidden) button sets the speed.
    KvClientSvgPushBtn *speedButton = page->button(QStringLiteral("m_pBtnPlayControl"));
    EXPECT_FALSE(speedButton->isVisible());
    speedButton->show();
    ASSERT_TRUE(speedButton->isEnabled());
    speedButton->click();
    Widget_Playback_PlayControl *speeds = page->speedPopup();
    ASSERT_TRUE(speeds->isVisible());
    EXPECT_EQ(speeds->pos(), speedButton->mapToGlobal(QPoint(0, speedButton->height() + 5)));
    speeds->button(9)->click();
    EXPECT_EQ(page->window()->speed(), 9);
    EXPECT_EQ(page->playState(), 1);
    EXPECT_EQ(speedButton->property("picture").toString(), QStringLiteral("playback/faster_16"));
    // A speed the device refuses leaves the window's speed, and the button shows that.
    FakeSdk::instance().script("kv_set_play_mode", [](FakeCall &) { return std::intptr_t(-1); });
    speeds->button(7)->click();
    FakeSdk::instance().script("kv_set_play_mode", nullptr);
    EXPECT_EQ(page->window()->speed(), 9);
    EXPECT_EQ(speedButton->property("picture").toString(), QStringLiteral("playback/faster_16"));
    // Normal speed shows the pause picture in state 1; a speed picked after
    // it, even one the device refuses, shows the play picture in state 1 (the
    // play button then returns to normal play), as on the basic page.
    speeds->button(Widget_Playback_PlayControl::kNormal)->click();
    ASSERT_EQ(page->window()->speed(), Widget_Playback_PlayControl::kNormal);
    EXPECT_EQ(page->playState(), 1);
    EXPECT_EQ(page->button(QStringLiteral("m_pBtnPlay"))->toolTip(), LoadStringFromID(175));
    const QString normalPicture = speedButton->property("picture").toString();
    FakeSdk::instance().script("kv_set_play_mode", [](FakeCall &) { return std::intptr_t(-1); });
    speeds->button(9)->click();
    FakeSdk::instance().script("kv_set_play_mode", nullptr);
    EXPECT_EQ(page->window()->speed(), Widget_Playback_PlayControl::kNormal);
    EXPECT_EQ(page->playState(), 1);
    EXPECT_EQ(page->button(QStringLiteral("m_pBtnPlay"))->toolTip(), LoadStringFromID(190));
    EXPECT_EQ(speedButton->property("picture").toString(), normalPicture);
    page->playOrPause(); // state 1: back to normal play
    EXPECT_EQ(page->playState(), 2);
    EXPECT_EQ(page->button(QStringLiteral("m_pBtnPlay"))->toolTip(), LoadStringFromID(175));
    speedButton->click();
    EXPECT_FALSE(speeds->isVisible());

    page->stopVideo();
    EXPECT_FALSE(volume->isVisible());
    EXPECT_FALSE(volume->isOpen());
}

// Logged in to one device, the page lists its channels as check boxes of
// which one may be checked; the checked one is searched.
TEST_F(SmartPage, device_login_check_boxes_select_the_one_channel)
{
    page->setCheckedChannelSource(nullptr);
    page->addDevLoginChannels(device.dev.get());
    // The login device plays with the speed pop-up, not the step buttons.
    EXPECT_FALSE(page->filterField()->isVisibleTo(page.get()));
    EXPECT_TRUE(page->button(QStringLiteral("m_pBtnPlayControl"))->isVisibleTo(page.get()));
    for (const char *name : {"m_pBtnSlower", "m_pBtnFaster", "m_pBtnReverse"})
        EXPECT_FALSE(page->button(QLatin1String(name))->isVisibleTo(page.get())) << name;
    const QVector<QCheckBox *> &boxes = page->channelBoxes();
    ASSERT_EQ(boxes.size(), 2);
    const int months = FakeSdk::instance().count("kv_search_record_by_month");
    boxes[1]->click();
    EXPECT_TRUE(boxes[1]->isChecked());
    EXPECT_EQ(device.channel(1)->checkState(kvTree::SmartPlaybackRole), 2);
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
    EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_month"), months + 1);
    clearMessage();
    boxes[0]->click(); // a second channel is refused
    EXPECT_FALSE(boxes[0]->isChecked());
    EXPECT_EQ(lastMessage(), LoadStringFromID(1263));
    EXPECT_TRUE(page->calendar()->curMonthHasRecord()); // the refused box leaves the marks
    EXPECT_EQ(page->getDevLoginCkChannel(), QList<kvChannelData *>{device.channel(1)});
    answerDays({hit("2024-03-05 08:00:00 - 2024-03-05 08:10:00")});
    page->searchRecFilesByDay();
    ASSERT_TRUE(dayDone());
    EXPECT_EQ(lastRequest("kv_search_record_by_day").value(QStringLiteral("channel")).toInt(),
              int(device.channel(1)->getNO()));
    boxes[1]->click();
    EXPECT_EQ(device.channel(1)->checkState(kvTree::SmartPlaybackRole), 0);
    EXPECT_TRUE(page->getDevLoginCkChannel().isEmpty());
    // Unchecking the channel takes its day marks away.
    EXPECT_FALSE(page->calendar()->curMonthHasRecord());
}

TEST_F(SmartPage, area_search_needs_hits_and_playback)
{
    checked << device.channel(0);
    clearMessage();
    page->button(QStringLiteral("smarttoolbtn"))->click();
    EXPECT_EQ(lastMessage(), LoadStringFromID(1271));
    EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_day"), 0);
}

TEST_F(SmartPage, only_refusals_found_means_no_record)
{
    checked << device.channel(0);
    markMonth();
    answerDays({R"({"status":"no authority"})"});
    clearMessage();
    page->searchRecFilesByDay();
    ASSERT_TRUE(dayDone());
    EXPECT_EQ(lastMessage(), LoadStringFromID(152));
    EXPECT_EQ(page->timeControl()->getAllRecFilesCount(0), 0);
}


// The days the calendar marks, in the order its cells show them.
QList<QDate> markedDays(KvCalendar *calendar)
{
    QList<QDate> out;
    for (KvCalendarButton *b : calendar->inner()->dayButtons())
        if (b->GetHasRecord())
            out << b->GetDate();
    return out;
}

struct SmartMonthCase {
    const char *name;
    bool persian;
    QStringList months;
    QList<QDate> marks;
};

class SmartMonths : public SmartPage, public ::testing::WithParamInterface<SmartMonthCase> {};

// A Persian calendar month holds the end of one Gregorian month and the
// start of the next: both are asked, and the days of both are marked.
TEST_P(SmartMonths, month_search_asks_each_gregorian_month_of_the_calendar_month)
{
    std::unique_ptr<kvtest::PersianDisplay> persian;
    if (GetParam().persian)
        persian = std::make_unique<kvtest::PersianDisplay>();
    Widget_Playback_Smart shown;
    shown.setCheckedChannelSource([this] { return QList<kvChannelData *>{device.channel(0)}; });
    shown.calendar()->setSelectDate(QDate(2024, 3, 5));
    // Each month has recordings on one day of its own.
    FakeSdk::instance().script("kv_search_record_by_month", [](FakeCall &call) {
        const QString month =
            QJsonDocument::fromJson(QByteArray(call.texts.at(0).c_str())).object().value("time").toString();
        auto cb = reinterpret_cast<kv_status_callback>(call.pointers.at(1));
        cb(month == QLatin1String("2024-02") ? R"({"day":25})" : R"({"day":5})", call.pointers.at(2));
        cb("{}", call.pointers.at(2));
        return std::intptr_t(0x4000);
    });
    shown.searchCalendarRecFilesByMonth();
    ASSERT_TRUE(kvtest::waitUntil([&] { return shown.outstandingSearches() == 0; }, kvtest::deadlineMs(5000)));
    QStringList months;
    for (const FakeCall &c : FakeSdk::instance().callsOf("kv_search_record_by_month")) {
        const QJsonObject request = QJsonDocument::fromJson(QByteArray(c.texts.at(0).c_str())).object();
        months << request.value("time").toString();
        EXPECT_EQ(request.value("enable_smart_search").toInt(), 1);
    }
    EXPECT_EQ(months, GetParam().months);
    EXPECT_EQ(markedDays(shown.calendar()), GetParam().marks);
}

INSTANTIATE_TEST_SUITE_P(Table, SmartMonths,
                         ::testing::Values(SmartMonthCase{"gregorian", false, {"2024-03"}, {QDate(2024, 3, 5)}},
                                           SmartMonthCase{"persian", true, {"2024-03", "2024-02"},
                                                          {QDate(2024, 2, 25), QDate(2024, 3, 5)}}),
                         [](const ::testing::TestParamInfo<SmartMonthCase> &i) { return std::string(i.param.name); });

// The page's one window fills the page's own grid, which has no margins.
// The page has no stream choice: in the Mirad edition a relayed device gets
// a notice about the main stream, and the search goes on with that stream.
TEST_F(SmartPage, a_relayed_device_in_the_mirad_edition_is_told_and_searched_on_the_main_stream)
{
    struct Case {
        const char *name;
        bool mirad;
        bool relay;
        int notice; // 0: none
    };
    const Case cases[] = {
        {"mirad over a relay", true, true, 4130},
        {"mirad, direct connection", true, false, 0},
        {"other edition over a relay", false, true, 0},
    };
    checked << device.channel(0);
    markMonth();
    KvAppSettings *settings = KvAppSettings::instance();
    const bool mirad = settings->isMirad;
    for (const Case &c : cases) {
        settings->isMirad = c.mirad;
        device.dev->m_relayMode = c.relay;
        answerDays({hit("2024-03-05 08:00:00 - 2024-03-05 08:10:00")});
        clearMessage();
        const int before = FakeSdk::instance().count("kv_search_record_by_day");
        page->searchRecFilesByDay();
        EXPECT_EQ(lastMessage(), c.notice ? LoadStringFromID(c.notice) : QString()) << c.name;
        if (c.notice)
            kvtest::savePicture(Msg()->popup()->grab().toImage(), QStringLiteral("playback_smart_relay_notice.png"));
        ASSERT_TRUE(dayDone()) << c.name;
        EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_day"), before + 1) << c.name;
        EXPECT_EQ(lastRequest("kv_search_record_by_day").value(QStringLiteral("stream type")).toString(),
                  QStringLiteral("main stream"))
            << c.name;
    }
    settings->isMirad = mirad;
    device.dev->m_relayMode = false;
}

TEST_F(SmartPage, the_window_fills_the_page_s_grid)
{
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
    auto *grid = qobject_cast<QGridLayout *>(page->videoGrid()->layout());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->horizontalSpacing(), 1);
    EXPECT_EQ(grid->verticalSpacing(), 1);
    EXPECT_EQ(grid->contentsMargins(), QMargins());
    EXPECT_GE(grid->indexOf(page->window()), 0);
    EXPECT_EQ(page->window()->geometry(), page->videoGrid()->rect());
}

// The search button shows the search picture beside its text, as the other
// search pages' buttons do.
TEST_F(SmartPage, the_search_button_shows_the_search_picture)
{
    QPushButton *search = page->searchButton();
    EXPECT_FALSE(search->icon().isNull());
    EXPECT_FALSE(search->icon().pixmap(20, 20).isNull());
    EXPECT_EQ(search->iconSize(), QSize(20, 20));
    EXPECT_EQ(search->objectName(), QStringLiteral("tablebtn"));
}

// The registry's spare device of a direct login, made as start-up makes it.
class LoginDeviceHooks : public KvDeviceModelHooks {
public:
    DeviceIteminfo *createLoginDevice(QObject *parent) override { return new DeviceIteminfo(parent); }
    KvEquipmentModel *createDevicesModel(QObject *) override { return nullptr; }
    void destroyDevice(DeviceIteminfo *device) override { delete device; }
    void destroyDevicesModel(KvEquipmentModel *) override {}
    void InitData(KvEquipmentModel *, QObject *) override {}
    void InitListParam(KvEquipmentModel *) override {}
    void LoginAllDevice(KvEquipmentModel *) override {}
    void CompleteQueryDevInfo(KvEquipmentModel *) override {}
};

// Logged in straight to a device whose interface type is 3, the options are
// the compact panel; any other login or interface has the usual one.
TEST_F(SmartPage, the_options_panel_follows_the_login_and_the_device_interface)
{
    struct Case {
        int loginType;
        int uiType;
        bool compact;
    };
    const Case cases[] = {{0, 3, false}, {1, 0, false}, {1, 3, true}};
    const int savedLogin = Model_ServiceLocator::kv_nLoginType;
    LoginDeviceHooks hooks;
    Model_ServiceLocator::setDeviceModelHooks(&hooks);
    for (const Case &c : cases) {
        Model_ServiceLocator services;
        services.reSetDevLogin();
        DeviceIteminfo *login = Model_ServiceLocator::getDevForDevLogin();
        ASSERT_NE(login, nullptr);
        QJsonObject reply{{"UiType", c.uiType}};
        login->m_paramWrap = new KvDevParamWrap(login);
        login->m_paramWrap->init(1, reply, 0, false);
        Model_ServiceLocator::kv_nLoginType = c.loginType;
        {
            Widget_Playback_Smart smart;
            ASSERT_NE(smart.options(), nullptr);
            EXPECT_EQ(qobject_cast<Widget_Playback_Optionl *>(smart.options()) != nullptr, c.compact)
                << c.loginType << " " << c.uiType;
            EXPECT_FALSE(smart.options()->isVisible());
        }
        Model_ServiceLocator::kv_nLoginType = savedLogin;
    }
    Model_ServiceLocator::setDeviceModelHooks(nullptr);
}

// The playback tab's smart page holds its window in the grid container in
// smart mode: a right click on the window opens the grid's menu, which
// offers neither fisheye nor full screen, while play and stop drive the window.
TEST_F(SmartPage, the_window_menu_of_the_tab_s_smart_page_offers_no_fisheye_or_full_screen)
{
    using A = KvPlaybackGridBase;
    Widget_Playback tab;
    tab.resize(1280, 800);
    Widget_Playback_Smart *smart = tab.smartPage();
    ASSERT_NE(smart, nullptr);
    tab.showPage(smart);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab, kvtest::deadlineMs(5000)));
    smart->setCheckedChannelSource([this] { return QList<kvChannelData *>{device.channel(0)}; });
    smart->calendar()->setSelectDate(QDate(2024, 3, 5));
    Widget_Playback_Videos *grid = smart->videoGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(smart->window()->parentWidget(), grid);
    smart->searchCalendarRecFilesByMonth();
    ASSERT_TRUE(kvtest::waitUntil([&] { return smart->outstandingSearches() == 0; }, kvtest::deadlineMs(5000)));
    answerDays({hit("2024-03-05 08:00:00 - 2024-03-05 08:10:00")});
    smart->searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil([&] { return smart->outstandingSearches() == 0; }, kvtest::deadlineMs(5000)));
    smart->playOrPause();
    ASSERT_TRUE(smart->window()->isPlaying());

    QMap<int, bool> enabled;
    bool opened = false;
    QTimer::singleShot(0, grid, [&] {
        opened = grid->menu()->isVisible();
        for (int a : {A::Play, A::Stop, A::Snap, A::Record, A::Fisheye, A::Full})
            enabled[a] = grid->action(a)->isEnabled();
        grid->menu()->hide();
    });
    const QPoint inside = smart->window()->rect().center();
    QTest::mouseRelease(smart->window(), Qt::RightButton, Qt::NoModifier, inside);
    EXPECT_TRUE(opened) << "a right click on the window reaches the grid";
    EXPECT_FALSE(enabled.value(A::Fisheye, true));
    EXPECT_FALSE(enabled.value(A::Full, true));
    EXPECT_TRUE(enabled.value(A::Stop, false));
    EXPECT_FALSE(enabled.value(A::Play, true));
    for (const QSize size : {QSize(1600, 1000), QSize(1280, 800)}) {
        tab.resize(size);
        QCoreApplication::processEvents();
        tab.grab().save(kvtest::pictureDir() + QStringLiteral("/playback_smart_tab_%1x%2.png")
                                                   .arg(size.width())
                                                   .arg(size.height()));
    }
    grid->action(A::Stop)->trigger();
    EXPECT_FALSE(smart->window()->isPlaying());
    tab.hide();
}

// The window's menu stops the playing window: the bar's play button then
// plays it again (and a play from the menu lets the bar's button pause it).
// The time line shows the search's hits, not the recordings, while the
// session plays the whole searched span: the session is told of no
// recordings, so that the time between two hits plays as recorded and is not
// gone through as a hole.
TEST_F(SmartPage, the_session_is_told_of_no_recordings_but_the_hits)
{
    checked << device.channel(0);
    page->show();
    markMonth();
    answerDays({hit("2024-03-05 08:00:00 - 2024-03-05 08:10:00"), hit("2024-03-05 09:00:00 - 2024-03-05 09:05:00")});
    page->searchRecFilesByDay();
    ASSERT_TRUE(dayDone());
    ASSERT_EQ(page->timeControl()->getAllRecFilesCount(0), 2);
    QJsonObject request;
    FakeSdk::instance().script("kv_start_remote_playback", [&](FakeCall &call) {
        request = QJsonDocument::fromJson(QByteArray(static_cast<const remote_playback_param *>(call.pointers.at(0))->json))
                      .object();
        return std::intptr_t(0x3000);
    });
    page->playOrPause();
    ASSERT_TRUE(page->window()->isPlaying());
    EXPECT_EQ(request.value(QStringLiteral("begin time")).toString(), QStringLiteral("2024-03-05 00:00:00"));
    EXPECT_FALSE(request.contains(QStringLiteral("recordings"))) << QJsonDocument(request).toJson().toStdString();
    page->button(QStringLiteral("m_pBtnStop"))->click();
}

TEST_F(SmartPage, after_the_window_menu_s_stop_the_bar_s_play_plays_again)
{
    using A = KvPlaybackGridBase;
    checked << device.channel(0);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
    markMonth();
    answerDays({hit("2024-03-05 08:00:00 - 2024-03-05 08:10:00")});
    page->searchRecFilesByDay();
    ASSERT_TRUE(dayDone());
    KvClientSvgPushBtn *play = page->button(QStringLiteral("m_pBtnPlay"));
    play->click();
    ASSERT_TRUE(page->window()->isPlaying());
    Widget_Playback_Videos *grid = page->videoGrid();
    grid->prepareMenu();
    ASSERT_TRUE(grid->action(A::Stop)->isEnabled());
    grid->action(A::Stop)->trigger();
    ASSERT_FALSE(page->window()->isPlaying());
    EXPECT_EQ(page->playState(), 0);
    EXPECT_TRUE(page->calendar()->isEnabled());
    EXPECT_EQ(play->toolTip(), LoadStringFromID(190));

    ASSERT_TRUE(play->isEnabled());
    play->click();
    EXPECT_TRUE(page->window()->isPlaying());
    EXPECT_FALSE(page->window()->isPaused());
    EXPECT_EQ(page->playState(), 2);
    EXPECT_FALSE(page->calendar()->isEnabled());

    // Stopped from the bar, played from the menu: the bar's button pauses.
    page->button(QStringLiteral("m_pBtnStop"))->click();
    ASSERT_FALSE(page->window()->isPlaying());
    grid->prepareMenu();
    ASSERT_TRUE(grid->action(A::Play)->isEnabled());
    grid->action(A::Play)->trigger();
    ASSERT_TRUE(page->window()->isPlaying());
    EXPECT_EQ(page->playState(), 2);
    EXPECT_EQ(play->toolTip(), LoadStringFromID(175));
    play->click();
    EXPECT_TRUE(page->window()->isPaused());
    page->button(QStringLiteral("m_pBtnStop"))->click();
}

} // namespace
