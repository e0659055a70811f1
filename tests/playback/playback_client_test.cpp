// The built client in a throw-away installation on the X display, driven
// from outside as an operator drives it, against the simulated recorder of
// this test whose catalogue holds the demo day 2024-03-05: the operator
// opens remote playback from the home page, checks a channel in the
// playback tree, picks the day in the calendar, searches and plays.
#include "ClientUnderX.h"

#include "CXmlLanguage.h"
#include "RecorderSim.h"
#include "kvTimeRuler.h"

#include <QDateTime>

#include <algorithm>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace clientx;

constexpr int kTextSearch = 475;
// The playback check box of a tree row, from the row's left edge.
constexpr int kCheckOffset = 10;
// The login button at the right end of a device row.
constexpr int kLoginButton = 30;
// Three zoom steps give units of 15 minutes.
constexpr int kZoomClicks = 3;
// A playback window's frame and title row above its picture.
constexpr int kFramePx = 3;
constexpr int kTitlePx = 24;
constexpr int kUnitSeconds = 15 * 60;
// Between repeated clicks: longer than a double click.
constexpr int kRepeatDelayMs = 600;
constexpr std::uint32_t kFrameIntervalUs = 40000;
constexpr std::uint32_t kFramePaceUs = 10000;

class ClientPlayback : public ClientUnderX {
protected:
    void SetUp() override
    {
        ClientUnderX::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InitXmlLanguage(install.appDir() + QStringLiteral("/Language/ENU.xml"));
        const auto pattern = devsim::load_video_fixture(devsim::fixture_path("playback_25fps.h264"), false, 320, 240);
        ASSERT_EQ(pattern.size(), 50u);
        media.script_playback(pattern);
        // Frames timed from each open's begin (the fixture's own times are
        // of another day), sent four times as fast as recorded.
        media.set_playback_timing(kFrameIntervalUs, kFramePaceUs);
        catalog.add_demo_day(4);
        catalog.install(device.sim());
        media.set_playback_start(
            [this](std::uint32_t channel, std::int64_t begin_s) { return catalog.first_recorded_at(channel, begin_s); });
    }
    void TearDown() override
    {
        UnInitXmlLanguage();
        ClientUnderX::TearDown();
    }
    // The client's last output, and how it ended when it did.
    std::string tail()
    {
        std::string out = output().right(4000).toStdString();
        client.waitForFinished(0); // takes in an end that has not been noticed yet
        if (client.state() == QProcess::NotRunning)
            out += "\nclient ended: exit code " + std::to_string(client.exitCode()) +
                   (client.exitStatus() == QProcess::CrashExit ? " (crashed)" : "");
        return out;
    }
    std::string dump()
    {
        QFile f(geometryPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll().left(20000).toStdString() : std::string();
    }
    bool waitForName(const QString &name, Item *found)
    {
        return waitForItem([&](const Item &i) { return i.kind == QLatin1String("widget") && i.name == name; }, found);
    }
    bool waitForRow(const char *view, const QString &text, Item *row)
    {
        return waitForItem(
            [&](const Item &i) { return i.kind == QLatin1String("row") && i.cls == QLatin1String(view) && i.text == text; },
            row);
    }

    // The colours along the middle of a time line row, one letter a run:
    // G green, Y yellow (other colours are left out).
    QString barColours(const QRect &line)
    {
        QString out;
        const QImage row = grabRect(QRect(line.left(), line.center().y(), line.width(), 1));
        for (int x = kvTimeRuler::kOrigin; x < row.width() - kvTimeRuler::kRightColumns; ++x) {
            const QColor c = row.pixelColor(x, 0);
            QChar k;
            if (c.green() > 200 && c.red() < 60 && c.blue() < 60)
                k = QLatin1Char('G');
            else if (isYellow(c))
                k = QLatin1Char('Y');
            if (!k.isNull() && (out.isEmpty() || out.back() != k))
                out += k;
        }
        return out;
    }
    // Clicks at one place n times (a pointer moved onto the place where it
    // already is would wait for a move that never comes).
    bool clickTimes(const QPoint &p, int n)
    {
        return moveTo(p) && xdo({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(n),
                                 QStringLiteral("--delay"), QString::number(kRepeatDelayMs), QStringLiteral("1")});
    }
    std::string opensText()
    {
        QString out;
        for (const auto &o : media.playback_opens())
            out += QStringLiteral("ch%1/link%2/mode%3 ").arg(o.channel).arg(o.connection).arg(o.mode) +
                   QDateTime::fromSecsSinceEpoch(o.begin_s, Qt::UTC).toString(Qt::ISODate) + QLatin1Char(' ');
        return out.toStdString();
    }
    static bool isYellow(const QColor &c) { return c.red() > 200 && c.green() > 200 && c.blue() < 60; }
    // Second of the day where the zoomed ruler of `line` begins (a whole
    // unit), read from the yellow bar of 09:40-11:00; -1 without one.
    int rulerBegin(const QRect &line, int unitWidth)
    {
        const QImage row = grabRect(QRect(line.left(), line.center().y(), line.width(), 1));
        const int origin = kvTimeRuler::kOrigin;
        const int last = row.width() - kvTimeRuler::kRightColumns;
        int first = -1;
        int end = -1;
        for (int x = origin; x < last; ++x) {
            if (isYellow(row.pixelColor(x, 0))) {
                if (first < 0)
                    first = x;
                end = x + 1;
            }
        }
        if (first < 0 || unitWidth <= 0)
            return -1;
        const int edge = first > origin + 1 ? QTime(9, 40).msecsSinceStartOfDay() / 1000 - (first - origin) * kUnitSeconds / unitWidth
                                            : QTime(11, 0).msecsSinceStartOfDay() / 1000 - (end - origin) * kUnitSeconds / unitWidth;
        return (edge + kUnitSeconds / 2) / kUnitSeconds * kUnitSeconds;
    }
    devsim::RecorderCatalog catalog;
};

TEST_F(ClientPlayback, operator_searches_the_demo_day_and_plays_it_in_the_main_window)
{
    ASSERT_NO_FATAL_FAILURE(seedAndStart({QStringLiteral("--empty-grid"), QStringLiteral("--logged-out")}));
    // The home page's tab is the first of the title bar.
    Item firstTab;
    ASSERT_TRUE(waitForItem([](const Item &i) { return i.kind == QLatin1String("widget") && i.cls == QLatin1String("KvTab"); },
                            &firstTab))
        << tail();
    for (const Item &t : items([](const Item &i) { return i.cls == QLatin1String("KvTab"); }))
        if (t.rect.left() < firstTab.rect.left())
            firstTab = t;
    ASSERT_TRUE(click(firstTab.rect.center()));
    Item home;
    ASSERT_TRUE(waitForName(QStringLiteral("m_pBtnRemotePlayBack"), &home)) << dump() << tail();
    ASSERT_TRUE(click(home.rect.center()));

    // The recorder is logged out: the login button at the right end of its
    // row in the playback tree logs it in, and its row picture changes.
    Item recorder;
    ASSERT_TRUE(waitForRow("KvTreeView", QStringLiteral("Simulated recorder"), &recorder)) << dump() << tail();
    ASSERT_TRUE(moveTo(recorder.rect.center()));
    ASSERT_TRUE(click(QPoint(recorder.rect.right() - kLoginButton / 2, recorder.rect.center().y())));
    ASSERT_TRUE(waitFor([&] {
        return !items([&](const Item &i) {
                    return i.kind == QLatin1String("row") && i.text == recorder.text && i.icon != recorder.icon;
                }).isEmpty();
    })) << tail();
    // The playback tree lists the recorder's channels.
    Item camera;
    ASSERT_TRUE(waitForRow("KvTreeView", QStringLiteral("Camera 1"), &camera)) << dump() << tail();
    ASSERT_TRUE(click(QPoint(camera.rect.left() + kCheckOffset, camera.rect.center().y())));

    // The calendar to the demo day: year page, 2024, month page, March, the 5th.
    Item year;
    ASSERT_TRUE(waitForName(QStringLiteral("m_pYearButton"), &year)) << dump();
    ASSERT_TRUE(click(year.rect.center()));
    Item y2024;
    ASSERT_TRUE(waitForItem([](const Item &i) { return i.cls == QLatin1String("KvCalendarButton") && i.text == QLatin1String("2024"); },
                            &y2024))
        << dump();
    ASSERT_TRUE(click(y2024.rect.center()));
    ASSERT_TRUE(waitForItem([](const Item &i) { return i.name == QLatin1String("m_pYearButton") && i.text == QLatin1String("2024"); },
                            &y2024))
        << dump();
    Item month;
    ASSERT_TRUE(waitForName(QStringLiteral("m_pMonthButton"), &month)) << dump();
    ASSERT_TRUE(click(month.rect.center()));
    // The month page has buttons 1 to 12 only (a day page always shows a 13th).
    auto calendarButtons = [this](const char *text) {
        return items([text](const Item &i) { return i.cls == QLatin1String("KvCalendarButton") && i.text == QLatin1String(text); });
    };
    ASSERT_TRUE(waitFor([&] { return calendarButtons("13").isEmpty() && calendarButtons("3").size() == 1; })) << dump();
    ASSERT_TRUE(click(calendarButtons("3").first().rect.center()));
    Item title;
    ASSERT_TRUE(waitForItem(
        [](const Item &i) { return i.name == QLatin1String("m_pMonthButton") && i.text == QLatin1String("March"); }, &title))
        << dump();
    ASSERT_TRUE(waitFor([&] { return !calendarButtons("13").isEmpty(); }));
    QList<Item> fifths;
    ASSERT_TRUE(waitFor([&] {
        fifths = items([](const Item &i) { return i.cls == QLatin1String("KvCalendarButton") && i.text == QLatin1String("5"); });
        return !fifths.isEmpty();
    })) << dump();
    std::sort(fifths.begin(), fifths.end(), [](const Item &a, const Item &b) { return a.rect.top() < b.rect.top(); });
    ASSERT_TRUE(click(fifths.first().rect.center()));

    Item search;
    ASSERT_TRUE(waitForItem([](const Item &i) { return i.kind == QLatin1String("widget") && i.text == LoadStringFromID(kTextSearch); },
                            &search))
        << dump();
    ASSERT_TRUE(click(search.rect.center()));

    // Two bars on the first window's line: green (08:00-09:30, normal) then
    // yellow (09:40-11:00, motion).
    Item line;
    ASSERT_TRUE(waitForItem([](const Item &i) { return i.cls == QLatin1String("kvTimeControlItem"); }, &line)) << dump();
    QString colours;
    const bool bars = waitFor([&] {
        colours = barColours(line.rect);
        return colours == QLatin1String("GY");
    });
    if (!bars)
        saveScreen(QStringLiteral("playback_client_no_bars.png"));
    ASSERT_TRUE(bars) << "colours " << colours.toStdString() << tail();
    saveScreen(QStringLiteral("playback_client_searched.png"));

    // Play: the first window's picture leaves the empty fill and moves.
    Item play;
    ASSERT_TRUE(waitForName(QStringLiteral("m_pBtnPlay"), &play));
    Item window;
    ASSERT_TRUE(waitForItem([](const Item &i) { return i.cls == QLatin1String("Widget_Playback_Video"); }, &window));
    for (const Item &w : items([](const Item &i) { return i.cls == QLatin1String("Widget_Playback_Video"); }))
        if (w.rect.top() < window.rect.top() || (w.rect.top() == window.rect.top() && w.rect.left() < window.rect.left()))
            window = w;
    const QPoint probe(window.rect.left() + window.rect.width() / 3, window.rect.center().y());
    const pvscreen::Rgb empty = pixel(probe);
    ASSERT_TRUE(click(play.rect.center()));
    // Conditions on moving pictures are kept once seen: waitFor asks again
    // at its end, and a re-opened stream shows its first picture again.
    bool shown = false;
    ASSERT_TRUE(waitFor([&] { return shown = shown || !pvscreen::near(pixel(probe), empty); })) << tail();
    ASSERT_TRUE(waitFor([&] { return media.open_playback_links() == 1; }));
    const QRect picture = window.rect.adjusted(kFramePx, kTitlePx, -kFramePx, -kFramePx);
    const QImage first = grabRect(picture);
    bool moved = false;
    ASSERT_TRUE(waitFor([&] { return moved = moved || grabRect(picture) != first; })) << "the picture does not move" << tail();
    saveScreen(QStringLiteral("playback_client_playing.png"));

    // A release on the line at 09:45 (the ruler zoomed to 15-minute units,
    // 15 seconds a pixel) re-opens the recording there.
    Item zoomPlus;
    QList<Item> headButtons =
        items([&](const Item &i) { return i.cls == QLatin1String("KvClientSvgPushBtn") && i.rect.top() < line.rect.top() &&
                                          i.rect.top() > play.rect.bottom() && i.rect.left() >= line.rect.left(); });
    std::sort(headButtons.begin(), headButtons.end(), [](const Item &a, const Item &b) { return a.rect.left() < b.rect.left(); });
    ASSERT_EQ(headButtons.size(), 4) << dump();
    zoomPlus = headButtons[2];
    ASSERT_TRUE(clickTimes(zoomPlus.rect.center(), kZoomClicks));
    // Where the zoomed ruler begins, from the yellow bar (09:40-11:00): then
    // whole units earlier or later until it begins at 08:00.
    const int unitWidth = (line.rect.width() - kvTimeRuler::kSideColumns) / kvTimeRuler::kUnits;
    int beginSecond = -1;
    ASSERT_TRUE(waitFor([&] {
        beginSecond = rulerBegin(line.rect, unitWidth);
        return beginSecond >= 0;
    })) << "no yellow bar after zooming";
    const int wantedSecond = QTime(8, 0).msecsSinceStartOfDay() / 1000;
    // The earlier button for a ruler that begins later, the later one else;
    // clicks a loaded machine loses are given again once the ruler has
    // shown what the last ones did.
    ASSERT_TRUE(waitFor([&] {
        const int begin = rulerBegin(line.rect, unitWidth);
        if (begin < 0)
            return false;
        const int units = (begin - wantedSecond) / kUnitSeconds;
        if (units == 0)
            return true;
        clickTimes(headButtons[units > 0 ? 0 : 1].rect.center(), std::abs(units));
        kvtest::waitUntil([&] { return rulerBegin(line.rect, unitWidth) != begin; }, kRepeatDelayMs * std::abs(units) + 3000);
        return false;
    })) << rulerBegin(line.rect, unitWidth);
    const int at = QTime(8, 0).secsTo(QTime(9, 45)) * unitWidth / kUnitSeconds;
    const std::size_t opensBefore = media.playback_opens().size();
    ASSERT_TRUE(click(QPoint(line.rect.left() + kvTimeRuler::kOrigin + at, line.rect.center().y())));
    const std::int64_t wantedBegin = devsim::utc_seconds(2024, 3, 5, 9, 45);
    const bool reopened = waitFor([&] {
        const auto opens = media.playback_opens();
        for (std::size_t i = opensBefore; i < opens.size(); ++i)
            if (opens[i].channel == 0 && opens[i].begin_s == wantedBegin)
                return true;
        return false;
    });
    saveScreen(QStringLiteral("playback_client_released.png"));
    EXPECT_TRUE(reopened) << opensText() << tail();

    // Pause holds the picture; stop closes the link.
    Item pause;
    ASSERT_TRUE(waitForName(QStringLiteral("m_pBtnPlay"), &pause));
    ASSERT_TRUE(click(pause.rect.center()));
    bool held = false;
    ASSERT_TRUE(waitFor([&] {
        if (!held) {
            const QImage a = grabRect(picture);
            pace();
            pace();
            held = grabRect(picture) == a;
        }
        return held;
    })) << "the picture moves while paused" << tail();
    Item stop;
    ASSERT_TRUE(waitForName(QStringLiteral("m_pBtnStop"), &stop));
    ASSERT_TRUE(click(stop.rect.center()));
    EXPECT_TRUE(waitFor([&] { return media.open_playback_links() == 0; })) << tail();
    saveScreen(QStringLiteral("playback_client_stopped.png"));
}

} // namespace
