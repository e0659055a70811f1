// The playback window's native view (its two painting modes and its fill by
// edition), the window's title bar, selection with its frame and sound,
// seeks from the time line, the double click, the smart-search overlay under
// a real mouse and the player's reset message, over the recording fake of
// the device SDK wrapper.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FakeSdk.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvEditionLook.h"
#include "KvLocalRecordFileInfo.h"
#include "KvPreviewEnv.h"
#include "KvTestSupport.h"
#include "PlaybackFakeDevice.h"
#include "Widget_Playback_Controlbar.h"
#include "Widget_Playback_TimeCtrl.h"
#include "Widget_Playback_Videos.h"
#include "KvClientSvgPushBtn.h"
#include "KvWidgetAction.h"
#include "kvTimeHeadWidge.h"
#include "Widget_Playback_Video.h"
#include "Widget_Video_Controlbar.h"
#include "Widget_Video.h"
#include "kvTimeControlItem.h"
#include "kv_sdk_wrapper.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "widget_playback_SmartRect.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QGridLayout>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace {

// ---- the native view ----

// Sizes the view is given while it changes its mode.
class ResizeLog : public QObject {
public:
    // Sizes in the order Qt delivers them. A test clears the list between two mode changes, so
    // each expectation covers one change.
    std::vector<QSize> sizes;
    // Returns false so that the view still handles the event itself; returning true would swallow
    // the resize and change what is being tested.
    bool eventFilter(QObject *, QEvent *e) override
    {
        // The type is checked before the cast, because only an event of type Resize is known to be
        // a QResizeEvent.
        if (e->type() == QEvent::Resize)
            sizes.push_back(static_cast<QResizeEvent *>(e)->size());
        return false;
    }
};

// The takeover shows up as a pair of resize events: one pixel less each way, then the old size
// again. Because the view ends at the size it had, the final geometry alone could not prove that
// anything happened, which is why the events are logged.
TEST(NativeView, the_players_takeover_resizes_the_surface_once_and_qt_paints_nothing_then)
{
    QWidget host;
    host.resize(50, 50);
    auto *view = new Widget_Video(&host);
    view->setGeometry(0, 0, 1, 1);
    // The view is created before this call, so it is shown along with its host. Qt holds a resize
    // event back while a widget is hidden, and the log would then miss the steps of the takeover.
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    ResizeLog log;
    // Installed after the window is up, so that the events of the first layout and show do not
    // land in the log.
    view->installEventFilter(&log);
    view->RenderImageBySdk(true);
    EXPECT_EQ(log.sizes, (std::vector<QSize>{QSize(0, 0), QSize(1, 1)}));
    EXPECT_EQ(view->size(), QSize(1, 1));
    // With WA_PaintOnScreen set, a null paint engine is how a widget tells Qt that something else
    // draws on its surface.
    EXPECT_EQ(view->paintEngine(), nullptr);
    EXPECT_TRUE(view->testAttribute(Qt::WA_PaintOnScreen));
    EXPECT_TRUE(view->testAttribute(Qt::WA_NoSystemBackground));
    // The same mode again: the same resize, no harm.
    view->resize(40, 30);
    // The resize to 40 by 30 just above was logged as well. It has to go, or the list would hold
    // three sizes instead of the two of the takeover.
    log.sizes.clear();
    view->RenderImageBySdk(true);
    EXPECT_EQ(log.sizes, (std::vector<QSize>{QSize(39, 29), QSize(40, 30)}));
    EXPECT_EQ(view->size(), QSize(40, 30));
    log.sizes.clear();
    view->RenderImageBySdk(false);
    EXPECT_TRUE(log.sizes.empty()) << "Qt painting takes the surface as it is";
    EXPECT_FALSE(view->testAttribute(Qt::WA_PaintOnScreen));
    EXPECT_FALSE(view->testAttribute(Qt::WA_NoSystemBackground));
}

// One case of the fill test. The name becomes part of the test's name, so it must be unique and
// made of letters, digits and underscores.
struct FillRow {
    const char *name;
    const char *company;
    bool darkScheme;
    QRgb fill;
};

class NativeViewFill : public ::testing::TestWithParam<FillRow> {
protected:
    // The settings object is one instance shared by the whole process. GoogleTest runs TearDown
    // after a failed assertion too, so no row leaves its edition behind for the next test.
    void TearDown() override
    {
        KvAppSettings *s = KvAppSettings::instance();
        s->company.clear();
        s->darkSchemeEdition = false;
    }
};

// Checks which setting wins when several ask for a colour: the company is looked at before the
// dark scheme, and black is the fill when neither applies. The settings are in place before the
// view is built.
TEST_P(NativeViewFill, the_empty_view_takes_the_colour_of_the_first_edition_that_asks)
{
    const FillRow r = GetParam();
    KvAppSettings *s = KvAppSettings::instance();
    ASSERT_NE(s, nullptr);
    s->company = QLatin1String(r.company);
    s->darkSchemeEdition = r.darkScheme;
    Widget_Video view;
    // At 20 by 10 pixels the three points read below are the middle (10, 5), the first pixel (0,
    // 0) and the last one (19, 9), so a fill that stops short at an edge is noticed.
    view.resize(20, 10);
    const QImage picture = view.grab().toImage();
    EXPECT_EQ(picture.pixelColor(10, 5), QColor::fromRgb(r.fill));
    EXPECT_EQ(picture.pixelColor(0, 0), QColor::fromRgb(r.fill)) << "the whole rectangle";
    // One round trip through the player's mode. Going back must restore Qt's painting, which the
    // next grab shows by finding the fill again.
    view.RenderImageBySdk(true);
    EXPECT_EQ(view.paintEngine(), nullptr);
    view.RenderImageBySdk(false);
    EXPECT_EQ(view.grab().toImage().pixelColor(19, 9), QColor::fromRgb(r.fill)) << "painted again after the player";
}

// The first two rows switch the dark scheme on as well, so they prove the order: if the scheme
// were asked first, both would give 77, 77, 77. The first and last rows expect the same black, but
// the last one gets it with nothing set.
INSTANTIATE_TEST_SUITE_P(
    Editions, NativeViewFill,
    ::testing::Values(FillRow{"black_video_wins_over_the_dark_scheme", Widget_Video::kBlackVideoEdition, true,
                              qRgb(0, 0, 0)},
                      FillRow{"ink_video", Widget_Video::kInkVideoEdition, true, qRgb(6, 8, 10)},
                      FillRow{"dark_scheme", "", true, qRgb(77, 77, 77)},
                      FillRow{"no_edition", "", false, qRgb(0, 0, 0)}),
    [](const ::testing::TestParamInfo<FillRow> &i) { return std::string(i.param.name); });

// ---- a window over the fake wrapper ----

class WindowStructure : public ::testing::Test {
protected:
    // The device comes first because the window is built with one of its channels. The host is
    // shown because visibility, mouse events and grabbed pictures in the tests depend on a real
    // window.
    void SetUp() override
    {
        device.setUp(2, 2);
        channel = device.channel();
        win.build(channel, 2);
        win.host->resize(704, 520);
        window = win.window;
        timeCtrl = win.timeCtrl;
        win.host->show();
        QTest::qWaitForWindowExposed(win.host.get());
        scriptSessionTime();
    }
    // The session tells `sessionTime` with the result `sessionTimeResult`
    // (again after a reset of the fake).
    void scriptSessionTime()
    {
        // The lambda reads the two members at the moment of the call, so a test can change the
        // session's answer between two title updates without scripting the fake again.
        FakeSdk::instance().script("kv_get_current_time", [this](FakeCall &call) {
            // The second pointer is the caller's text buffer and the first number its size.
            // qstrncpy copies at most one character less than that and ends the text with a zero.
            qstrncpy(static_cast<char *>(call.pointers.at(1)), sessionTime.constData(), size_t(call.numbers.at(0)));
            // The buffer is filled even when the result is not 0, so a window that looked at the
            // text without checking the result would be caught.
            return sessionTimeResult;
        });
    }
    // The windows go before the device, since they hold channels that belong to it. The date
    // format is a static member, so a format left over from one test would change the texts
    // expected in the next.
    void TearDown() override
    {
        KvDate::s_DateFormat = savedFormat;
        KvPreviewEnv::setRightSource(nullptr);
        win.host.reset();
        device.tearDown();
    }
    // Adds one bar to the given window's row of the time line. A second call for the same window
    // adds another bar beside the first, which is how the tests build recordings with a gap
    // between them.
    void addRecord(int wnd, const char *begin, const char *end)
    {
        _recfile_info_t f;
        f.detail.begin = Model_ServiceLocator::getDateTime(QLatin1String(begin));
        f.detail.end = Model_ServiceLocator::getDateTime(QLatin1String(end));
        f.fillColor = QColor(0, 128, 0);
        const unsigned int none[4] = {0, 0, 0, 0};
        timeCtrl->AddWndRecTime(wnd, f, 1, none, nullptr);
    }
    // The time asked for in the latest seek, read from the JSON text of the recorded call. It is
    // empty when no seek was sent, and the rows that expect no seek compare with that empty text.
    static QString lastSeek()
    {
        const auto calls = FakeSdk::instance().callsOf("kv_seek_by_time");
        return calls.empty() ? QString()
                             : QJsonDocument::fromJson(QByteArray(calls.back().texts.at(0).c_str()))
                                   .object()
                                   .value(QStringLiteral("curDateTime"))
                                   .toString();
    }

    pbtest::FakeDevice device;
    pbtest::WindowHost win;
    kvChannelData *channel = nullptr;
    Widget_Playback_Video *window = nullptr;
    Widget_Playback_TimeCtrl *timeCtrl = nullptr;
    QByteArray sessionTime = "2024-03-05 08:00:00";
    // The result the scripted call returns; 0 tells the window that the time in the buffer counts.
    std::intptr_t sessionTimeResult = 0;
    // Initialised while the fixture is constructed, before SetUp and the test body run, so it
    // holds the format from before the test's own changes.
    const QString savedFormat = KvDate::s_DateFormat;
};

TEST_F(WindowStructure, the_title_bar_names_the_window_and_shows_the_time_in_the_users_format)
{
    const QLabel *number = window->findChild<QLabel *>(QStringLiteral("window"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->parentWidget()->objectName(), QStringLiteral("titlebar"));
    EXPECT_EQ(number->parentWidget()->height(), 20);
    // Indexes start at 0 and the label at 1, so index 0 reads "Window 1" and index 6 "Window 7".
    window->setWndIndex(0);
    EXPECT_EQ(window->windowLabel(), QStringLiteral("Window 1"));
    window->setWndIndex(6);
    EXPECT_EQ(window->windowLabel(), QStringLiteral("Window 7"));
    // Time and speed both answer to "datetime", so one style sheet rule styles them.
    EXPECT_EQ(window->findChildren<QLabel *>(QStringLiteral("datetime")).size(), 2);
    EXPECT_EQ(window->timeLabel(), QStringLiteral("0000-00-00 00:00:00"));

    struct Row {
        const char *format;
        const char *empty;
        const char *playing;
    };
    // The empty time follows the user's date format with a 0 for each digit and the separators
    // kept: "dd.MM.yyyy" gives "00.00.0000". The session answers in year-month-day order in all
    // three rows, so the playing text is converted.
    const Row rows[] = {{"yyyy-MM-dd", "0000-00-00 00:00:00", "2024-03-05 08:00:00"},
                        {"MM/dd/yyyy", "00/00/0000 00:00:00", "03/05/2024 08:00:00"},
                        {"dd.MM.yyyy", "00.00.0000 00:00:00", "05.03.2024 08:00:00"}};
    window->setWndIndex(0);
    addRecord(0, "2024-03-05 08:00:00", "2024-03-05 09:00:00");
    for (const Row &r : rows) {
        SCOPED_TRACE(r.format);
        KvDate::s_DateFormat = QLatin1String(r.format);
        EXPECT_EQ(Widget_Playback_Video::emptyTimeText(), QLatin1String(r.empty));
        ASSERT_TRUE(window->play());
        // Called by hand in place of the periodic tick, so the test does not have to wait for a
        // timer.
        window->SetTitelTime();
        EXPECT_EQ(window->timeLabel(), QLatin1String(r.playing));
        EXPECT_EQ(window->titleTime(), QStringLiteral("2024-03-05 08:00:00")) << "file names keep one format";
        window->stop();
        EXPECT_EQ(window->timeLabel(), QLatin1String(r.empty));
    }
    KvDate::s_DateFormat = savedFormat;
    // A session answering anything but 0 leaves the title as it was.
    ASSERT_TRUE(window->play());
    window->SetTitelTime();
    // A later time together with a failing result: had the window used the 08:30:00, both the
    // label and the pointer on the time line would move. Both are expected to stay at 08:00:00.
    sessionTime = "2024-03-05 08:30:00";
    sessionTimeResult = 1;
    window->SetTitelTime();
    EXPECT_EQ(window->timeLabel(), QStringLiteral("2024-03-05 08:00:00"));
    EXPECT_EQ(timeCtrl->getCurPlayTime(0), QTime(8, 0, 0));
    window->setSyncPlaySpeed(QStringLiteral(">>2x"));
    // The picture is for looking at; no check reads it. The speed is set just before so that it
    // shows up there.
    win.host->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_window_title.png"));
    window->stop();
}

// The title's time is the session's, asked once a second: until the first
// tick a window that starts playing still shows the empty time, and a tick
// the session cannot answer leaves it so.
TEST_F(WindowStructure, the_title_shows_the_session_time_from_the_first_tick)
{
    window->setWndIndex(0);
    addRecord(0, "2024-03-05 08:00:00", "2024-03-05 09:00:00");
    // The span starts at 07:45:10 and the recording at 08:00:00. Neither may appear in the title,
    // which goes straight from the empty time to the 08:12:30 the session tells.
    window->setStartRecoedInfo(QStringLiteral("2024-03-05 07:45:10"), QStringLiteral("2024-03-05 23:59:59"),
                               QStringLiteral("main stream"), 0xFFFFFFFFu, QJsonArray());
    struct Row {
        const char *session;
        std::intptr_t result;
        bool shown;
    };
    // Two different ways to have no time: the second row has a good text with a failing result,
    // the third a good result with a text that is no date. Either one leaves the empty time
    // standing.
    const Row rows[] = {{"2024-03-05 08:12:30", 0, true}, {"2024-03-05 08:12:30", 1, false}, {"not a time", 0, false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.session);
        sessionTime = r.session;
        sessionTimeResult = r.result;
        ASSERT_TRUE(window->play());
        EXPECT_EQ(window->timeLabel(), Widget_Playback_Video::emptyTimeText());
        window->SetTitelTime();
        EXPECT_EQ(window->timeLabel(), r.shown ? QStringLiteral("2024-03-05 08:12:30") : Widget_Playback_Video::emptyTimeText());
        window->stop();
        EXPECT_EQ(window->timeLabel(), Widget_Playback_Video::emptyTimeText());
    }
}

// Two windows share one selection object, whose m_pCurWnd names the selected one. Selecting a
// window therefore has to reach back to the one selected before, to turn its frame black and its
// sound off, and has to bring the right bar forward on the time line.
TEST_F(WindowStructure, selection_moves_the_frame_and_never_keeps_the_sound_of_the_window_left)
{
    // Given the same selection object as the fixture's window; with one of its own it would know
    // nothing of the other window. The host is its parent and deletes it.
    auto *other = new Widget_Playback_Video(win.host.get(), &win.selection);
    other->setWndIndex(1);
    other->setTimeControl(timeCtrl);
    other->setChannel(device.channel(1));
    other->setStartRecoedInfo(QStringLiteral("2024-03-05 00:00:00"), QStringLiteral("2024-03-05 23:59:59"),
                              QStringLiteral("main stream"), 0xFFFFFFFFu, QJsonArray());
    addRecord(0, "2024-03-05 08:00:00", "2024-03-05 09:00:00");
    addRecord(1, "2024-03-05 08:00:00", "2024-03-05 09:00:00");
    ASSERT_TRUE(window->play());
    ASSERT_TRUE(other->play());
    const QString orange = QStringLiteral("QFrame#Widget_Playback_Video{border:1px solid rgb(255,153,0);}");
    const QString black = QStringLiteral("QFrame#Widget_Playback_Video{border:1px solid rgb(0,0,0);}");
    // A new window keeps its plain frame until the selection first changes.
    EXPECT_EQ(other->styleSheet(), QString());

    window->setSelected(true);
    EXPECT_EQ(window->styleSheet(), orange);
    window->openSound();
    ASSERT_TRUE(window->isSoundOn());
    // The spies start after the first selection and the first openSound, so their counts belong to
    // the repeated selection alone.
    QSignalSpy sound(window, &Widget_Playback_Video::updateVideoSound);
    QSignalSpy current(window, &Widget_Playback_Video::curIndexChanged);
    // Selected again: the sound goes off all the same.
    window->setSelected(true);
    EXPECT_TRUE(window->isSelected());
    EXPECT_FALSE(window->isSoundOn());
    ASSERT_EQ(sound.count(), 1);
    EXPECT_FALSE(sound.at(0).at(0).toBool());
    // The change is announced even though the selected window is the same one as before, so
    // receivers must cope with a repeated announcement.
    EXPECT_EQ(current.count(), 1);
    EXPECT_EQ(window->styleSheet(), orange);

    // Sound is switched on once more, since the repeated selection turned it off; otherwise the
    // check after the change of window would prove nothing.
    window->openSound();
    other->setSelected(true);
    EXPECT_FALSE(window->isSoundOn());
    EXPECT_EQ(window->styleSheet(), black);
    EXPECT_EQ(other->styleSheet(), orange);
    EXPECT_EQ(win.selection.m_pCurWnd, other);
    // isVisibleTo asks whether the bar would show if the time control did, so the answer does not
    // depend on the control itself being on screen.
    EXPECT_TRUE(timeCtrl->getTimeItemWidget(1)->isVisibleTo(timeCtrl)) << "the time line shows the selected bar";
    EXPECT_FALSE(timeCtrl->getTimeItemWidget(0)->isVisibleTo(timeCtrl));
    // false on a window that is not the selected one still leaves no window selected.
    window->setSelected(false);
    EXPECT_EQ(win.selection.m_pCurWnd, nullptr);
    EXPECT_FALSE(other->isSelected());
    EXPECT_EQ(other->styleSheet(), black);

    // The window of the pop-up playback window is never selected.
    other->setInPopup(true);
    other->setSelected(true);
    EXPECT_FALSE(other->isSelected());
    EXPECT_EQ(win.selection.m_pCurWnd, nullptr);
    other->stop();
    window->stop();
}

TEST_F(WindowStructure, stream_numbers_and_a_channel_kept_by_a_search)
{
    struct Row {
        const char *stream;
        const char *number;
    };
    // The comparison is exact, including case: "Main stream" gives an empty text, as does a stream
    // that is neither of the two known names. Callers must not take that empty text for stream 0.
    const Row rows[] = {{"main stream", "0"}, {"sub stream", "1"}, {"Main stream", ""}, {"mobile stream", ""}, {"", ""}};
    for (const Row &r : rows) {
        window->setStartRecoedInfo(QString(), QString(), QLatin1String(r.stream), 0, QJsonArray());
        EXPECT_EQ(window->StringToInt(), QLatin1String(r.number)) << r.stream;
    }
    // The state of the control bar doubles as the note that a search found recordings. While it is
    // on, clearChannel leaves the channel alone; once it is off, the same call removes it.
    window->showVideoCtrlBar(true);
    window->clearChannel();
    EXPECT_EQ(window->getChannel(), channel) << "recordings were found for it";
    window->showVideoCtrlBar(false);
    window->clearChannel();
    EXPECT_EQ(window->getChannel(), nullptr);
}

// A stopped window accepts a time from the begin of its first recording to the end of its last,
// both included. With bars from 08:00 to 09:00 and 09:40 to 11:00 that is 08:00:00 to 11:00:00, so
// one second outside either end starts nothing and sends no seek.
TEST_F(WindowStructure, a_seek_starts_a_stopped_window_but_only_inside_its_recordings)
{
    addRecord(0, "2024-03-05 08:00:00", "2024-03-05 09:00:00");
    addRecord(0, "2024-03-05 09:40:00", "2024-03-05 11:00:00");
    // The time control's seek requests reach the window as the page passes them on.
    QObject::connect(timeCtrl, &Widget_Playback_TimeCtrl::SendChangePos, window,
                     [this](QTime t, int, bool) { window->changeVideoPlayTime(t); });
    struct Row {
        QTime at;
        bool plays;
        const char *seek;
    };
    const Row rows[] = {{QTime(7, 59, 59), false, ""},
                        {QTime(11, 0, 1), false, ""},
                        {QTime(23, 59, 59), false, ""},
                        {QTime(0, 0, 0), false, ""},
                        {QTime(8, 0, 0), true, "2024-03-05 08:00:00"},
                        {QTime(9, 35, 0), true, "2024-03-05 09:35:00"}, // gaps are not tested
                        {QTime(11, 0, 0), true, "2024-03-05 11:00:00"}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.at.toString().toStdString());
        // Forgets the calls of the previous row, so that the counts and the last seek belong to
        // this row.
        FakeSdk::instance().reset();
        emit timeCtrl->SendChangePos(r.at, 0, true);
        EXPECT_EQ(window->isPlaying(), r.plays);
        EXPECT_EQ(FakeSdk::instance().count("kv_start_remote_playback"), r.plays ? 1 : 0);
        EXPECT_EQ(lastSeek(), QLatin1String(r.seek));
        // Each row has to begin with a stopped window, since a playing one takes the other path,
        // tested after the loop.
        window->stop();
    }
    // A playing window seeks without a second start.
    ASSERT_TRUE(window->play());
    FakeSdk::instance().reset();
    const QTime before = timeCtrl->getCurPlayTime(0);
    window->changeVideoPlayTime(QTime(10, 15, 0));
    EXPECT_EQ(FakeSdk::instance().count("kv_start_remote_playback"), 0);
    EXPECT_EQ(lastSeek(), QStringLiteral("2024-03-05 10:15:00"));
    // The pointer stays until the next title update puts it at the time the
    // session then plays, which may differ from the one asked.
    EXPECT_EQ(timeCtrl->getCurPlayTime(0), before);
    // The resets above also dropped the scripted session time, so it has to be set up again before
    // the title asks for it.
    scriptSessionTime();
    sessionTime = "2024-03-05 10:15:02";
    window->SetTitelTime();
    EXPECT_EQ(timeCtrl->getCurPlayTime(0), QTime(10, 15, 2));
    window->stop();
}

// The window hands the device's session the recordings its time line holds
// for it, so that the player tells a still stretch inside one from the time
// between two.
TEST_F(WindowStructure, play_hands_the_session_the_recordings_of_the_time_line)
{
    addRecord(0, "2024-03-05 08:00:00", "2024-03-05 09:00:00");
    addRecord(0, "2024-03-05 09:40:00", "2024-03-05 11:00:00");
    addRecord(1, "2024-03-05 12:00:00", "2024-03-05 13:00:00"); // the other window's
    QJsonObject request;
    // The request is parsed while the call is running, because the parameter structure belongs to
    // the caller. The variable is overwritten at each start, so every check sees the request of
    // the latest play().
    FakeSdk::instance().script("kv_start_remote_playback", [&](FakeCall &call) {
        request = QJsonDocument::fromJson(QByteArray(static_cast<const remote_playback_param *>(call.pointers.at(0))->json))
                      .object();
        return std::intptr_t(0x3000);
    });
    ASSERT_TRUE(window->play());
    // JSON arrays compare element by element, so this also fixes the order by time and the absence
    // of the other window's 12:00 recording.
    const QJsonArray want{
        QJsonObject{{QStringLiteral("begin time"), QStringLiteral("2024-03-05 08:00:00")},
                    {QStringLiteral("end time"), QStringLiteral("2024-03-05 09:00:00")}},
        QJsonObject{{QStringLiteral("begin time"), QStringLiteral("2024-03-05 09:40:00")},
                    {QStringLiteral("end time"), QStringLiteral("2024-03-05 11:00:00")}}};
    EXPECT_EQ(request.value(QStringLiteral("recordings")).toArray(), want)
        << QJsonDocument(request).toJson().toStdString();
    window->stop();

    // A session narrower than the time line: the recordings in its own span
    // only, cut to its begin and end (a new list for a new span).
    window->setStartRecoedInfo(QStringLiteral("2024-03-05 08:30:00"), QStringLiteral("2024-03-05 10:00:00"),
                               QStringLiteral("main stream"), 0xFFFFFFFFu, QJsonArray());
    // It begins exactly where the span ends, so nothing of it lies inside. It must be left out,
    // not sent as an entry that begins and ends at 10:00:00.
    addRecord(0, "2024-03-05 10:00:00", "2024-03-05 10:30:00");
    ASSERT_TRUE(window->play());
    // Cut to the span of 08:30 to 10:00, the first recording (08:00 to 09:00) loses its first half
    // hour and the second (09:40 to 11:00) its last hour.
    const QJsonArray inSpan{
        QJsonObject{{QStringLiteral("begin time"), QStringLiteral("2024-03-05 08:30:00")},
                    {QStringLiteral("end time"), QStringLiteral("2024-03-05 09:00:00")}},
        QJsonObject{{QStringLiteral("begin time"), QStringLiteral("2024-03-05 09:40:00")},
                    {QStringLiteral("end time"), QStringLiteral("2024-03-05 10:00:00")}}};
    EXPECT_EQ(request.value(QStringLiteral("recordings")).toArray(), inSpan)
        << QJsonDocument(request).toJson().toStdString();
    window->stop();
}

TEST_F(WindowStructure, a_double_click_asks_for_one_window_except_in_smart_search_and_fisheye_modes)
{
    // The spy counts over the whole test. The 1 from the first double click staying a 1 later on
    // is what shows that the clicks in the two other modes ask for nothing.
    QSignalSpy asked(window, &Widget_Playback_Video::mouseDoubleClickSignal);
    QWidget *view = window->videoView();
    // The click goes to the video view, the child that covers the picture, and the request still
    // has to come out of the window.
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(asked.count(), 1);
    addRecord(0, "2024-03-05 08:00:00", "2024-03-05 09:00:00");
    ASSERT_TRUE(window->play());
    window->setFisheyeModeRsp(5);
    ASSERT_TRUE(window->isFisheyeMode());
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(asked.count(), 1);
    window->setFisheyeModeRsp(41);
    window->setSmartSearchEnable(true);
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(asked.count(), 1);
    window->stop();
}

// A real mouse over the smart-search overlay: the drag marks the region on
// the overlay (not a window drag) and the press does not select the window.
TEST_F(WindowStructure, the_mouse_on_the_smart_search_overlay_draws_the_region)
{
    window->setSmart(true);
    window->setSmartSearchEnable(true);
    addRecord(0, "2024-03-05 08:00:00", "2024-03-05 09:00:00");
    ASSERT_TRUE(window->play());
    widget_playback_SmartRect *overlay = window->smartRect();
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_FALSE(window->isSelected());
    const QPoint from(2, 2);
    // The drag runs from near the left edge to near the right edge while y goes only from 2 to 6.
    // It therefore crosses every column but stays in the first row, and entry 0 of the region must
    // have the whole row marked.
    const QPoint to(overlay->width() - 2, 6);
    QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, from);
    // Built by hand so that the left button is among the buttons held while no button is named as
    // the cause, as in a real drag. The position is also given in global coordinates.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), overlay->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the move is handled before the release.
    // It also leaves ownership with the caller, which an event on the stack needs.
    QCoreApplication::sendEvent(overlay, &move);
    QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(window->getSmartRegion()[0], widget_playback_SmartRect::kFullRow);
    EXPECT_FALSE(window->isSelected()) << "drawing the region selects nothing";
    window->stop();
}

TEST_F(WindowStructure, the_players_reset_message_resets_the_session_of_either_source)
{
    addRecord(0, "2024-03-05 08:00:00", "2024-03-05 09:00:00");
    ASSERT_TRUE(window->play());
    // Kept while the session is open, so the handle passed to the reset can be compared with it.
    void *remote = window->playHandle();
    // Only message 2 asks for a reset; message 1 travels the same way and must leave the session
    // alone.
    emit window->sendvideomsg(1);
    EXPECT_EQ(FakeSdk::instance().count("kv_play_reset"), 0);
    emit window->sendvideomsg(2);
    ASSERT_EQ(FakeSdk::instance().count("kv_play_reset"), 1);
    EXPECT_EQ(FakeSdk::instance().callsOf("kv_play_reset").back().pointers.at(0), remote);
    FakeSdk::instance().answerWith("kv_get_volume", 60);
    EXPECT_EQ(window->getRemoteVolume(), 60);
    window->stop();
    // The fake would still answer 60, so the 0 shows that a window without a session does not pass
    // on the session's volume.
    EXPECT_EQ(window->getRemoteVolume(), 0);
    emit window->sendvideomsg(2);
    EXPECT_EQ(FakeSdk::instance().count("kv_play_reset"), 1) << "no session, nothing to reset";

    // A handle value of its own, so that the check below can tell a reset of the local session
    // from one of the remote session.
    FakeSdk::instance().script("kv_start_local_playback", [](FakeCall &) { return std::intptr_t(0x7100); });
    // From here on the window plays local files: the next play() goes through
    // kv_start_local_playback and takes the files given to setLocalFiles.
    window->setPlayMode(false);
    KvLocalRecordFileInfo f;
    f.path = QStringLiteral("/rec/a.mp4");
    f.start = f.saveStartTime = QDateTime(QDate(2024, 3, 5), QTime(8, 0));
    f.end = f.saveTime = QDateTime(QDate(2024, 3, 5), QTime(8, 10));
    window->setLocalFiles({f});
    ASSERT_TRUE(window->play());
    emit window->sendvideomsg(2);
    // The count has run since the start of the test: one reset for the remote session, this one
    // for the local session, none for the message sent in between.
    ASSERT_EQ(FakeSdk::instance().count("kv_play_reset"), 2);
    EXPECT_EQ(FakeSdk::instance().callsOf("kv_play_reset").back().pointers.at(0), reinterpret_cast<void *>(0x7100));
    window->stop();
}

} // namespace

namespace {

// ---- editions ----

// Editions without fisheye functions: the tool strip has no fisheye button
// (also after it is renewed) and the grid's menu no fisheye entry.
TEST(PlaybackEditions, without_fisheye_functions_neither_the_strip_nor_the_grid_menu_offers_fisheye)
{
    KvAppSettings *s = KvAppSettings::instance();
    ASSERT_NE(s, nullptr);
    for (bool mirad : {false, true}) {
        SCOPED_TRACE(mirad ? "Mirad" : "default");
        // Set before the widgets are built, because the strip decides in its constructor where the
        // button goes and the first check comes before any renewal.
        s->isMirad = mirad;
        QWidget host;
        auto *grid = new Widget_Playback_Videos(&host);
        auto *bar = new Widget_Playback_Controlbar(&host);
        // Outside the strip the button stays with the hidden controller.
        EXPECT_EQ(bar->fisheyeButton()->parentWidget() == bar, mirad);
        bar->ReNewControlbar();
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->fisheyeButton()->parentWidget() == bar, mirad);
        EXPECT_EQ(bar->fisheyeButton()->parentWidget() == bar->getVideoControlbar(), !mirad);
        EXPECT_EQ(bar->fisheyeButton()->isHidden(), mirad);
        EXPECT_EQ(grid->action(KvPlaybackGridBase::Fisheye)->isVisible(), !mirad);
    }
    // Put back by hand, as a plain TEST has no TearDown. The loop uses only EXPECT checks, which
    // do not end the test, so this line is reached after a failure too.
    s->isMirad = false;
}

TEST(PlaybackEditions, a_strip_renewed_without_fisheye_keeps_the_button_it_had)
{
    KvAppSettings *s = KvAppSettings::instance();
    ASSERT_NE(s, nullptr);
    QWidget host;
    auto *bar = new Widget_Playback_Controlbar(&host);
    // A QPointer turns null when its object is deleted, so the loss of the button shows as a
    // failed check and not as a read through a dangling pointer.
    QPointer<KvClientSvgPushBtn> fisheye = bar->fisheyeButton();
    ASSERT_EQ(fisheye->parentWidget(), bar->getVideoControlbar());
    s->isMirad = true;
    bar->ReNewControlbar();
    QCoreApplication::processEvents();
    // processEvents() does not carry out deleteLater() requests made at this level, so they are
    // sent explicitly. Whatever the renewal scheduled for deletion is then really gone when the
    // button is looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Restored before the next assertion, which could end the test early. The strip keeps its
    // present form until it is renewed, so the checks up to then still see the one without
    // fisheye.
    s->isMirad = false;
    ASSERT_FALSE(fisheye.isNull()) << "the old strip took the button with it";
    EXPECT_EQ(fisheye->parentWidget(), bar);
    EXPECT_TRUE(fisheye->isHidden());
    // Renewed with the functions back, the strip must return the kept button to the new
    // controller; this works only because the button outlived the old one.
    bar->ReNewControlbar();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(fisheye.isNull());
    EXPECT_EQ(fisheye->parentWidget(), bar->getVideoControlbar());
}

// The grid's own layout: a grid without spacing or margins. A page's grid
// takes its place with the page's spacing, and the grid keeps only that one.
TEST(PlaybackGrid, its_layout_is_a_tight_grid_that_a_page_replaces)
{
    Widget_Playback_Videos grid;
    auto *own = qobject_cast<QGridLayout *>(grid.layout());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->horizontalSpacing(), 0);
    EXPECT_EQ(own->verticalSpacing(), 0);
    EXPECT_EQ(own->contentsMargins(), QMargins());
    // Null straight after the call, with no event processed in between, means that the old layout
    // is deleted inside replaceLayout. QWidget::setLayout refuses a new layout while an old one is
    // still installed.
    QPointer<QLayout> old = own;
    QGridLayout *page = grid.replaceLayout(1);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(grid.layout(), page);
    EXPECT_EQ(page->horizontalSpacing(), 1);
    EXPECT_EQ(page->verticalSpacing(), 1);
    EXPECT_EQ(page->contentsMargins(), QMargins());
}

// Back from full screen the current window's smart-search overlay lies on
// its view again as soon as the grid is home, before any resize arrives.
TEST(PlaybackGrid, leaving_full_screen_fits_the_current_window_s_smart_overlay)
{
    QWidget top;
    auto *column = new QVBoxLayout(&top);
    auto *stack = new QStackedWidget(&top);
    column->addWidget(stack);
    auto *grid = new Widget_Playback_Videos(stack);
    stack->addWidget(grid);
    KvIndexObject selection;
    auto *window = new Widget_Playback_Video(grid, &selection);
    window->setGeometry(0, 0, 320, 240);
    window->setSmart(true);
    window->setSmartSearchEnable(true);
    ASSERT_NE(window->smartRect(), nullptr);
    top.resize(400, 300);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    grid->setCurSelWnd(window);
    // The same call switches both ways: the first enters full screen, the second one below leaves
    // it.
    grid->doFullscreen();
    ASSERT_TRUE(grid->isFullScreen());
    // Puts the overlay where it does not belong, so that a match at the end can only come from
    // leaving full screen. setFixedSize also limits the size to 10 by 10, and a plain resize could
    // not enlarge the overlay past that.
    window->smartRect()->setFixedSize(10, 10);
    window->smartRect()->move(50, 50);
    grid->doFullscreen();
    ASSERT_FALSE(grid->isFullScreen());
    // No events are processed since the call, so the overlay must have been fitted within
    // doFullscreen itself.
    EXPECT_EQ(window->smartRect()->geometry(), window->videoView()->geometry());
}

// The colour schemes of the playback tab's page and time line.
struct SchemeRow {
    const char *name;
    // Points to one of the bool members of the settings, so a single test body can switch on
    // whichever scheme the row names. Null stands for no scheme and must be checked before use.
    bool KvAppSettings::*scheme;
    QRgb page;
    const char *scrollSheet;
};

class PlaybackSchemes : public ::testing::TestWithParam<SchemeRow> {
protected:
    // Resets only the flag this row switched on; the row without a scheme changed nothing.
    void TearDown() override
    {
        if (GetParam().scheme)
            KvAppSettings::instance()->*GetParam().scheme = false;
    }
};

TEST_P(PlaybackSchemes, the_page_and_the_time_line_take_the_schemes_greys)
{
    const SchemeRow r = GetParam();
    if (r.scheme)
        KvAppSettings::instance()->*r.scheme = true;
    // Built after the flag is set, since the colours are read right after construction and nothing
    // tells an existing time line that the scheme has changed.
    Widget_Playback_TimeCtrl line(nullptr, 2);
    EXPECT_EQ(line.palette().color(QPalette::Window), QColor::fromRgb(r.page));
    EXPECT_EQ(line.scrollArea()->styleSheet(), QLatin1String(r.scrollSheet));
    EXPECT_EQ(kvSchemeBackground(), QColor::fromRgb(r.page)) << "the page's own window colour";
}

// Where a row has a style sheet, it repeats the grey of the page: #777777 is 119 in each channel
// and #535353 is 83. The silver and graphite schemes colour the page but leave the scroll area
// without a sheet.
INSTANTIATE_TEST_SUITE_P(
    Editions, PlaybackSchemes,
    ::testing::Values(SchemeRow{"none", nullptr, qRgb(245, 247, 248), ""},
                      SchemeRow{"grey", &KvAppSettings::greySchemeEdition, qRgb(119, 119, 119), "background-color:#777777;"},
                      SchemeRow{"silver", &KvAppSettings::silverSchemeEdition, qRgb(185, 185, 185), ""},
                      SchemeRow{"graphite", &KvAppSettings::graphiteSchemeEdition, qRgb(73, 73, 73), ""},
                      SchemeRow{"dark", &KvAppSettings::darkSchemeEdition, qRgb(83, 83, 83), "background-color:#535353;"}),
    [](const ::testing::TestParamInfo<SchemeRow> &i) { return std::string(i.param.name); });

// The shared pointer of synchronous play and the clip points carry the
// pointer mark just above the bars, in a colour that stands out.
TEST(PlaybackPointerMark, the_shared_pointer_shows_its_mark_above_the_bars)
{
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    auto *line = new Widget_Playback_TimeCtrl(&host, 2);
    column->addWidget(line);
    host.resize(1400, 60);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    line->ShowPointer(0, true, true);
    line->SetPointerPos(0, 12, 0, 0, true);
    QCoreApplication::processEvents();
    // The ruler counts from its own left edge, which lies 120 pixels into the time line, so the
    // offset turns its position for noon into a column of the grabbed picture. The ruler is asked
    // because the width depends on the layout.
    const int x = line->head()->ruler().timeToPos(QTime(12, 0)) + 120;
    const QImage picture = line->grab().toImage();
    line->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_shared_pointer.png"));
    const QColor back = line->palette().color(QPalette::Window);
    int marked = 0;
    // Looks at 9 columns by 5 rows around the pointer, just above the bars. A pixel counts when
    // its channel differences from the background add up to more than 120: 40 in each channel is
    // not enough, 41 in each (123) is. Four such pixels of the 45 will do.
    for (int dx = -4; dx <= 4; ++dx)
        for (int y = 25; y < 30; ++y) {
            const QColor c = picture.pixelColor(x + dx, y);
            if (qAbs(c.red() - back.red()) + qAbs(c.green() - back.green()) + qAbs(c.blue() - back.blue()) > 120)
                ++marked;
        }
    EXPECT_GE(marked, 4) << "the mark stands out from the time line's background";
    EXPECT_TRUE(line->sharedPointerLine()->isVisible());
    EXPECT_EQ(line->sharedPointerLine()->x(), x);
}

} // namespace

namespace {

// ---- speeds, both ways ----

QStringList playModesSent()
{
    QStringList out;
    for (const FakeCall &c : FakeSdk::instance().callsOf("kv_set_play_mode"))
        out << QJsonDocument::fromJson(QByteArray(c.texts.at(0).c_str())).object().value("operation type").toString();
    return out;
}

TEST_F(WindowStructure, every_speed_code_sends_its_operation_and_shows_its_label)
{
    addRecord(0, "2024-03-05 08:00:00", "2024-03-05 09:00:00");
    ASSERT_TRUE(window->play());
    struct Row {
        unsigned char code;
        const char *operation; // nullptr: refused, nothing sent
        const char *label;
    };
    // Codes 1 to 4 slow down from 16 times to 2 times, 5 is normal and 6 to 9 speed up from 2
    // times to 16 times. 10 is normal as well, and anything outside 1 to 10 is refused.
    const Row rows[] = {{1, "16 times slower", ">>1/16"}, {2, "8 times slower", ">>1/8"}, {3, "4 times slower", ">>1/4"},
                        {4, "2 times slower", ">>1/2"},   {5, "normal", ""},              {6, "2 times faster", ">>2x"},
                        {7, "4 times faster", ">>4x"},    {8, "8 times faster", ">>8x"},  {9, "16 times faster", ">>16x"},
                        {10, "normal", ""},               {0, nullptr, ""},               {11, nullptr, ""},
                        {255, nullptr, ""}};
    for (const Row &r : rows) {
        SCOPED_TRACE(int(r.code));
        // Taken before the request, so that a refused code can be shown to change nothing: 0 comes
        // right after 10 in the table, and the speed must still be 10 afterwards.
        const unsigned char before = window->speed();
        const int stateBefore = window->playState();
        const int sent = playModesSent().size();
        window->setVideoSpeed(r.code);
        if (!r.operation) {
            EXPECT_EQ(playModesSent().size(), sent);
            EXPECT_EQ(window->speed(), before);
            continue;
        }
        EXPECT_EQ(playModesSent().last(), QLatin1String(r.operation));
        EXPECT_EQ(window->speedLabel(), QLatin1String(r.label));
        EXPECT_EQ(window->speed(), r.code);
        // Normal speed from the speed bar leaves the play state as it was.
        EXPECT_EQ(window->playState(), r.code == 5 ? stateBefore : 1);
    }
    window->stop();
}

// Each ladder has four steps and is climbed five times, so the fifth label shows it coming round
// to the first. Changing from one ladder to another without normal play in between also begins at
// the first step: ">>2x" is followed by ">>1/2".
TEST_F(WindowStructure, the_ladders_step_round_in_both_directions)
{
    QJsonObject reply{{QStringLiteral("ControlBit2"), 2}}; // bit 1: backwards play
    // Given to the device before playing, because backwards play is an ability the device reports
    // and reverse() is expected to succeed below.
    device.dev->m_paramWrap->init(1, reply, 0, false);
    addRecord(0, "2024-03-05 08:00:00", "2024-03-05 09:00:00");
    ASSERT_TRUE(window->play());
    QStringList labels;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(window->faster(), 0);
        labels << window->speedLabel();
    }
    EXPECT_EQ(labels, (QStringList{">>2x", ">>4x", ">>8x", ">>16x", ">>2x"}));
    labels.clear();
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(window->slower(), 0);
        labels << window->speedLabel();
    }
    EXPECT_EQ(labels, (QStringList{">>1/2", ">>1/4", ">>1/8", ">>1/16", ">>1/2"}));
    labels.clear();
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(window->reverse(), 0);
        labels << window->speedLabel();
    }
    EXPECT_EQ(labels, (QStringList{"<<2x", "<<4x", "<<8x", "<<16x", "<<2x"}));
    // The five faster and five slower steps sent one operation each, so the reverse ones begin at
    // index 10.
    EXPECT_EQ(playModesSent().mid(10), (QStringList{"2 times reverse", "4 times reverse", "8 times reverse",
                                                    "16 times reverse", "2 times reverse"}));
    // After normal play every ladder starts again at its first step.
    ASSERT_EQ(window->normalPlay(), 0);
    ASSERT_EQ(window->reverse(), 0);
    EXPECT_EQ(window->speedLabel(), QStringLiteral("<<2x"));
    ASSERT_EQ(window->normalPlay(), 0);
    ASSERT_EQ(window->slower(), 0);
    EXPECT_EQ(window->speedLabel(), QStringLiteral(">>1/2"));
    ASSERT_EQ(window->single(), 0);
    EXPECT_EQ(window->speedLabel(), QStringLiteral(">>>"));
    ASSERT_EQ(window->faster(), 0);
    EXPECT_EQ(window->speedLabel(), QStringLiteral(">>2x")) << "leaving single frame restarts the ladder";
    window->stop();
}

// ---- the time line for grids of every size ----

class TimeLineWindows : public ::testing::TestWithParam<int> {};

// The parameter is the number of windows. It sets the height of the bars' area, the bits of the
// clip mask and the range of valid indexes, and each is tested at its last valid value and, where
// there is one, just past it.
TEST_P(TimeLineWindows, per_window_rows_hold_for_every_grid_size)
{
    const int n = GetParam();
    Widget_Playback_TimeCtrl line(nullptr, n);
    line.resize(1400, 60);
    // The bars' area reaches down to the last window's row.
    EXPECT_TRUE(line.isrcvalidBottomArea(QPoint(121, n * 30 + 28)));
    EXPECT_FALSE(line.isrcvalidBottomArea(QPoint(121, n * 30 + 29)));
    // At y 40 even the area of a single window, which reaches down to 58, is not left, so these
    // two checks test the side edges alone: x must be more than 120 and less than 1319 at this
    // width.
    EXPECT_FALSE(line.isrcvalidBottomArea(QPoint(120, 40)));
    EXPECT_FALSE(line.isrcvalidBottomArea(QPoint(1400 - 81, 40)));
    line.setVideoClipModel(true);
    line.getTimeItemWidget(0)->SetCheckStatus(false);
    // With one window this is the same item as in the line above, and the later call wins, so the
    // expected mask is 1.
    line.getTimeItemWidget(n - 1)->SetCheckStatus(true);
    if (n > 2)
        line.getTimeItemWidget(2)->SetCheckStatus(true);
    // GetCutCheckCount returns a mask with one bit per ticked window, not a number of windows. The
    // index is taken modulo 32 to stay within the 32 bits: with 36 windows the last index, 35,
    // gives bit 3, which with window 2 makes 8 + 4 = 12.
    unsigned int expected = 1u << ((n - 1) % 32);
    if (n > 2)
        expected |= 1u << 2;
    EXPECT_EQ(line.GetCutCheckCount(), expected);
    // Taking over the clip settings also clears the ticks, so the mask is 0 afterwards.
    line.setVideoClipArgument();
    EXPECT_EQ(line.GetCutCheckCount(), 0u);
    // The last window is a window; the next index is none.
    line.setCurSelWnd(n - 1);
    EXPECT_TRUE(line.getTimeItemWidget(n - 1)->isVisibleTo(&line));
    // An index past the end yields a null pointer, which callers have to check for.
    EXPECT_EQ(line.getTimeItemWidget(n), nullptr);
    line.SetPointerPos(n - 1, 23, 59, 59, false);
    EXPECT_EQ(line.getCurPlayTime(n - 1), QTime(23, 59, 59));
    EXPECT_EQ(line.getCurPlayTime(-1), QTime(23, 59, 59)) << "-1 is the selected window";
    line.SetPointerPos(n, 1, 0, 0, false);
    // The position set for the window that does not exist is dropped, and reading it gives
    // midnight, not an invalid QTime. A caller cannot tell this from a pointer that really stands
    // at 00:00:00.
    EXPECT_EQ(line.getCurPlayTime(n), QTime(0, 0, 0));
}

// 1 leaves out the extra tick on window 2, and 36 is the one size with more windows than the mask
// has bits.
INSTANTIATE_TEST_SUITE_P(GridSizes, TimeLineWindows, ::testing::Values(1, 4, 5, 6, 7, 9, 16, 36),
                         [](const ::testing::TestParamInfo<int> &i) { return std::to_string(i.param) + "_windows"; });

} // namespace
