// The built client under a window manager (openbox) against the simulated
// recorder, whose catalogue holds the demo day 2024-03-05: every entry of a
// playback window's right-click menu is pressed once, on the remote
// playback page while the window plays the day. Each window an entry opens shows on the screen, is pictured, stays
// open a while with the client alive, and is closed again; the walk's
// report lists what each entry did.
#include "ClientMenuWalk.h"
#include "KvTestSupport.h"
#include "RecorderSim.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace clientx;

// The playback check box of a tree row, from the row's left edge.
constexpr int kCheckOffset = 10;
// How long a run of a recording's colour on the time line is at least.
constexpr int kRecordRunPx = 3;
constexpr std::uint32_t kFrameIntervalUs = 40000;
constexpr std::uint32_t kFramePaceUs = 10000;

class PlaybackMenuWalk : public ClientMenuWalk {
protected:
    void SetUp() override
    {
        ClientMenuWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const auto pattern = devsim::load_video_fixture(devsim::fixture_path("playback_25fps.h264"), false, 320, 240);
        ASSERT_EQ(pattern.size(), 50u);
        media.script_playback(pattern);
        media.set_playback_timing(kFrameIntervalUs, kFramePaceUs);
        catalog.add_demo_day(4);
        catalog.install(device.sim());
        media.set_playback_start(
            [this](std::uint32_t channel, std::int64_t begin_s) { return catalog.first_recorded_at(channel, begin_s); });
    }
    bool named(const QString &name, Item *found)
    {
        return waitForItem([&](const Item &i) { return i.window == mainId && i.name == name; }, found);
    }
    // The calendar's buttons with that text in one reading of the client's
    // geometry (`all`), or in a new one: a test that asks about two texts
    // reads once, or the page can change between its two readings.
    static QList<Item> calendarButtons(const QList<Item> &all, const QString &text)
    {
        QList<Item> out;
        for (const Item &i : all)
            if (i.cls == QLatin1String("KvCalendarButton") && i.text == text)
                out << i;
        return out;
    }
    QList<Item> calendarButtons(const QString &text) const { return calendarButtons(items(), text); }
    // The calendar to the demo day: year page, 2024, month page, March, the 5th.
    void pickDemoDay()
    {
        Item b;
        ASSERT_TRUE(named(QStringLiteral("m_pYearButton"), &b));
        ASSERT_TRUE(click(b.rect.center()));
        ASSERT_TRUE(waitFor([&] { return calendarButtons(QStringLiteral("2024")).size() == 1; }));
        ASSERT_TRUE(click(calendarButtons(QStringLiteral("2024")).first().rect.center()));
        // The month button is pressed once the year page has gone: pressed on
        // a slow client before, it lands on the year page.
        ASSERT_TRUE(waitFor([&] { return calendarButtons(QStringLiteral("2024")).isEmpty(); }));
        ASSERT_TRUE(named(QStringLiteral("m_pMonthButton"), &b));
        ASSERT_TRUE(click(b.rect.center()));
        // The month page has buttons 1 to 12 only (a day page always shows a 13th).
        QList<Item> march;
        ASSERT_TRUE(waitFor([&] {
            const QList<Item> all = items();
            march = calendarButtons(all, QStringLiteral("3"));
            return calendarButtons(all, QStringLiteral("13")).isEmpty() && march.size() == 1;
        }));
        ASSERT_TRUE(click(march.first().rect.center()));
        // The 5th of the day page, not May of a month page read just before.
        QList<Item> fifths;
        ASSERT_TRUE(waitFor([&] {
            const QList<Item> all = items();
            fifths = calendarButtons(all, QStringLiteral("5"));
            return !calendarButtons(all, QStringLiteral("13")).isEmpty() && !fifths.isEmpty();
        }));
        std::sort(fifths.begin(), fifths.end(), [](const Item &a, const Item &b) { return a.rect.top() < b.rect.top(); });
        const QRect fifth = fifths.first().rect;
        // The 5th is pressed until it shows as the picked day, with the
        // pointer moved off it so that its hover look does not count.
        bool picked = false;
        for (int tries = 0; tries < 3 && !picked; ++tries) {
            ASSERT_TRUE(click(fifth.center()));
            ASSERT_TRUE(moveTo(QPoint(fifth.left(), fifth.top() - 2 * fifth.height())));
            picked = waitFor([&] { return dayShownPicked(fifth); }, kPictureMs / 2);
        }
        if (!picked)
            saveWholeScreen(QStringLiteral("menu_walk_playback_day_not_picked_%1.png").arg(sizeText()));
        ASSERT_TRUE(picked);
    }
    // The picked day's button is filled with the calendar's picked colour:
    // inside its left edge it differs from both neighbours in its row, the
    // 4th and the 6th (only one day is picked, so at most one of them looks
    // the same way).
    bool dayShownPicked(const QRect &day)
    {
        const QList<Item> all = items();
        const auto inRow = [&](const QString &text) {
            for (const Item &b : calendarButtons(all, text))
                if (b.rect.top() == day.top())
                    return b.rect;
            return QRect();
        };
        const auto fill = [&](const QRect &r) {
            const QImage px = r.isValid() ? grabRect(QRect(r.left() + 3, r.center().y(), 1, 1)) : QImage();
            return px.isNull() ? QColor() : px.pixelColor(0, 0);
        };
        const auto apart = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 60;
        };
        const QColor own = fill(day);
        const QColor before = fill(inRow(QStringLiteral("4")));
        const QColor after = fill(inRow(QStringLiteral("6")));
        return own.isValid() && before.isValid() && after.isValid() && apart(own, before) && apart(own, after);
    }
    // The first line of the time line shows a recording: a run of green
    // (normal) or yellow (motion) along its middle.
    bool timeLineShowsRecords()
    {
        QList<Item> lines = items([&](const Item &i) { return i.window == mainId && i.cls == QLatin1String("kvTimeControlItem"); });
        if (lines.isEmpty())
            return false;
        const QRect line = std::min_element(lines.begin(), lines.end(), [](const Item &a, const Item &b) {
                               return a.rect.top() < b.rect.top();
                           })->rect;
        const QImage row = grabRect(QRect(line.left(), line.center().y(), line.width(), 1));
        int run = 0;
        for (int x = 0; x < row.width(); ++x) {
            const QColor c = row.pixelColor(x, 0);
            run = c.green() > 200 && c.blue() < 60 && (c.red() < 60 || c.red() > 200) ? run + 1 : 0;
            if (run >= kRecordRunPx)
                return true;
        }
        return false;
    }
    // The top-left playback window of the main window.
    bool firstWindow(const QString &cls, Item *found)
    {
        return waitFor([&] {
            const QList<Item> all = items([&](const Item &i) { return i.window == mainId && i.cls == cls; });
            if (all.isEmpty())
                return false;
            *found = *std::min_element(all.begin(), all.end(), [](const Item &a, const Item &b) {
                return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
            });
            return true;
        });
    }
    void openTile(const QString &name)
    {
        Item home;
        ASSERT_TRUE(waitFor([&] { return homeTab(&home); }));
        ASSERT_TRUE(click(home.rect.center()));
        Item tile;
        const bool found = named(name, &tile);
        if (!found)
            saveWholeScreen(QStringLiteral("menu_walk_no_%1_%2.png").arg(name, sizeText()));
        ASSERT_TRUE(found) << output().right(4000).constData();
        ASSERT_TRUE(click(tile.rect.center()));
    }
    void expectWalked(const QString &menu, const QStringList &wanted)
    {
        QStringList walked;
        for (const Outcome &o : outcomes)
            if (o.menu == menu)
                walked << o.entry;
        for (const QString &entry : wanted)
            EXPECT_TRUE(walked.contains(entry)) << entry.toStdString() << " in " << walked.join(QLatin1Char(',')).toStdString();
    }

    devsim::RecorderCatalog catalog;
};

TEST_F(PlaybackMenuWalk, every_entry_of_the_playback_window_menu_opens_with_the_client_alive)
{
    ASSERT_NO_FATAL_FAILURE(leaveFullScreen());
    ASSERT_NO_FATAL_FAILURE(openTile(QStringLiteral("m_pBtnRemotePlayBack")));
    Item camera;
    ASSERT_TRUE(waitForItem(
        [&](const Item &i) {
            return i.window == mainId && i.kind == QLatin1String("row") && i.cls == QLatin1String("KvTreeView") &&
                   i.text == QLatin1String("Camera 1");
        },
        &camera))
        << output().right(4000).constData();
    ASSERT_TRUE(click(QPoint(camera.rect.left() + kCheckOffset, camera.rect.center().y())));
    // The demo day searched until its recordings show on the time line: a
    // click a loaded machine loses leaves another day picked, which has none.
    bool recorded = false;
    for (int tries = 0; tries < 2 && !recorded; ++tries) {
        ASSERT_NO_FATAL_FAILURE(pickDemoDay());
        Item search;
        ASSERT_TRUE(waitForItem(
            [&](const Item &i) { return i.window == mainId && i.kind == QLatin1String("widget") && i.text == QLatin1String("Search"); },
            &search));
        const int searchesBefore = catalog.searches();
        ASSERT_TRUE(click(search.rect.center()));
        ASSERT_TRUE(waitFor([&] { return catalog.searches() > searchesBefore; })) << output().right(4000).constData();
        recorded = waitFor([&] { return timeLineShowsRecords(); });
    }
    if (!recorded)
        saveWholeScreen(QStringLiteral("menu_walk_playback_no_records_%1.png").arg(sizeText()));
    ASSERT_TRUE(recorded) << output().right(4000).constData();
    settled();
    Item play;
    ASSERT_TRUE(named(QStringLiteral("m_pBtnPlay"), &play));
    // On a loaded machine the search's answer may still be on its way when
    // Play is pressed, and the press finds nothing to play: pressed again
    // once the first had all the time a window needs to open.
    bool opened = false;
    for (int tries = 0; tries < 2 && !opened; ++tries) {
        ASSERT_TRUE(click(play.rect.center()));
        opened = waitFor([&] { return !media.playback_opens().empty(); });
    }
    ASSERT_TRUE(opened) << output().right(4000).constData();
    Item remote;
    ASSERT_TRUE(firstWindow(QStringLiteral("Widget_Playback_Video"), &remote));
    const QPoint at = remote.rect.center();
    // Stopping the window takes away what the others act on.
    ASSERT_NO_FATAL_FAILURE(walkMenu(
        QStringLiteral("remote playback window"), [&] { return rightClick(at); }, {QStringLiteral("Stop")},
        [&] { backToMain(); }));

    const QStringList entries = {QStringLiteral("Play"),     QStringLiteral("Stop"),    QStringLiteral("Snapshot"),
                                 QStringLiteral("Record"),   QStringLiteral("Fisheye"), QStringLiteral("Full screen")};
    expectWalked(QStringLiteral("remote playback window"), entries);
}

} // namespace
