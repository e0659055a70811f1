// The basic remote playback page on a real X display (Xvfb) with the whole
// stack: session layer, device SDK wrapper, network SDK, player and GL
// renderers, against the simulated recorder whose catalogue holds the demo
// day 2024-03-05 and whose recordings play a 25 fps test pattern timed from
// the asked begin. Month and day search, record bars and their colours,
// play, seek by a release on the time line, speeds, pause, stop, and two
// channels played synchronously.
#include "PlaybackXcbFixture.h"
#include "KvPlayer.h"
#include "KvShownMessage.h"
#include "Model_MsgHelper.h"
#include "KvVideoScreenLayoutMenu.h"
#include "KvStallWatch.h"
#include "KvTestSlowdown.h"
#include "base_instance.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

#include <set>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace pbxcb;

TEST_F(PlaybackXcb, searches_the_day_draws_its_bars_and_plays_seeks_speeds_pauses_and_stops)
{
    searchDay({channel(0)});
    EXPECT_TRUE(page->calendar()->curDateHasRecord());
    // Two recordings: the schedule one in the default colour, the motion one yellow.
    const QList<_recfile_info_t> *files = page->timeControl()->getAllRecFiles(0);
    ASSERT_EQ(files->size(), 2);
    EXPECT_EQ(files->at(0).fillColor.rgba(), 0xff00ff00u);
    EXPECT_EQ(files->at(1).fillColor.rgba(), 0xffffff00u);
    Widget_Playback_Video *w = page->window(0);
    const pvscreen::Rgb empty = viewPixel(w, 0.5, 0.5);

    page->playOrPause();
    ASSERT_TRUE(w->isPlaying());
    ASSERT_TRUE(wait([&] {
        const pvscreen::Rgb p = viewPixel(w, 0.5, 0.5);
        return !pvscreen::near(p, empty);
    }));
    const pvscreen::Rgb first = viewPixel(w, 0.3, 0.7);
    ASSERT_TRUE(wait([&] { return playSecond(w) >= 8 * 3600 + 2; })) << w->titleTime().toStdString() << " pointer " << page->timeControl()->getCurPlayTime(0).toString().toStdString();
    EXPECT_TRUE(wait([&] {
        const pvscreen::Rgb p = viewPixel(w, 0.3, 0.7);
        return !pvscreen::near(p, first);
    }));
    EXPECT_NE(page->timeControl()->getCurPlayTime(0), QTime(0, 0, 0));
    savePage(QStringLiteral("playback_page_playing.png"));

    // A release on the bar at 09:45 reopens the recording there (zoomed to
    // units of 15 minutes, one pixel is 15 seconds here).
    EXPECT_EQ(reopenAt(0, QTime(9, 45)), devsim::utc_seconds(2024, 3, 5, 9, 45));
    ASSERT_TRUE(wait([&] { return playSecond(w) >= 9 * 3600 + 45 * 60 + 1; }));

    // 4x: the window shows the speed, the player paces at it (its pacing
    // per mode is the player's own tests' matter: a rate measured here would
    // follow the machine's load) and the play time goes on.
    page->fasterVideo();
    page->fasterVideo();
    EXPECT_EQ(w->speed(), 7);
    EXPECT_EQ(w->speedLabel(), QStringLiteral(">>4x"));
    base_instance *session = base_instance::from_handle(w->playHandle());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(KvPlayGetPlayMode(session->play_instance()), 17);
    const int fastFrom = playSecond(w);
    EXPECT_TRUE(wait([&] { return playSecond(w) >= fastFrom + 4; })) << fastFrom << " " << playSecond(w);

    // Pause holds the play time.
    page->pauseVideo(QStringLiteral("pause"));
    EXPECT_TRUE(w->isPaused());
    QTest::qWait(1500);
    const int held = playSecond(w);
    QTest::qWait(1500);
    EXPECT_EQ(playSecond(w), held);
    savePage(QStringLiteral("playback_page_paused.png"));

    page->stopAll();
    EXPECT_FALSE(w->isPlaying());
    EXPECT_TRUE(wait([&] { return media.open_playback_links() == 0; }));
}

// A release on the time line at a time the recorder refuses to play from:
// the window tells it and plays on from where it was.
TEST_F(PlaybackXcb, a_seek_the_recorder_refuses_is_told_and_play_goes_on_where_it_was)
{
    kvtest::OwnMessageHelper helper; // the messages the case's page shows
    const std::int64_t refused = devsim::utc_seconds(2024, 3, 5, 9, 45);
    media.set_playback_refusal([refused](std::uint32_t, std::int64_t begin_s) -> std::uint16_t {
        return begin_s == refused ? 1 : 0;
    });
    searchDay({channel(0)});
    Widget_Playback_Video *w = page->window(0);
    page->playOrPause();
    ASSERT_TRUE(w->isPlaying());
    ASSERT_TRUE(wait([&] { return playSecond(w) >= 8 * 3600 + 2; }));
    const std::size_t opensBefore = media.playback_opens().size();
    reopenAt(0, QTime(9, 45));
    ASSERT_TRUE(wait([&] { return helper.popup() != nullptr; })) << "not told";
    EXPECT_EQ(helper.popup()->getUrlText(), LoadStringFromID(4527));
    helper.popup()->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_seek_refused_notice.png"));
    // Opened again at the place shown, and playing on from there.
    ASSERT_TRUE(wait([&] { return media.playback_opens().size() >= opensBefore + 2; }));
    const auto opens = media.playback_opens();
    EXPECT_EQ(opens[opensBefore].begin_s, refused);
    EXPECT_LT(opens.back().begin_s, refused);
    const int at = playSecond(w);
    EXPECT_LT(at, 9 * 3600 + 45 * 60);
    EXPECT_TRUE(wait([&] { return playSecond(w) >= at + 2; })) << at << " " << playSecond(w);
    EXPECT_LT(playSecond(w), 9 * 3600 + 45 * 60);
    page->stopAll();
}

using StallWatch = KvStallWatch;

// A recorder slow to answer a seek (3 s, times the slowdown but well inside
// the stream's 15 s limit, which runs on the protocol's clock and is not
// stretched on a slowed machine), or one that never answers it: the
// window's thread does not wait for it. The protocol clock runs at real
// time for the slow one (the stream's 15 s limit lies beyond its answer)
// and at a third for the silent one (its 15 s limit is 5 s; more on a
// slowed machine): the seek used to hold the whole client that long. The
// bound lies well under both.
constexpr int kStreamLimitMs = 15000;
const int kSlowAnswerMs = kvtest::slowPeerMs(3000, kStreamLimitMs / 2);
// What the simulator is told: it multiplies its delay by the slowdown.
const int kSlowAnswerSimMs = kSlowAnswerMs / kvtest::slowdownFactor();
const int kSilentClock = std::max(1, 3 / kvtest::slowdownFactor());

TEST_F(PlaybackXcb, a_recorder_slow_to_answer_a_seek_leaves_the_window_responsive_and_plays_the_new_place)
{
    kvnettest::TimeScale realClock{1};
    const std::int64_t sought = devsim::utc_seconds(2024, 3, 5, 9, 45);
    media.set_playback_answer_delay([sought](std::uint32_t, std::int64_t begin_s) {
        return begin_s == sought ? kSlowAnswerSimMs : 0;
    });
    searchDay({channel(0)});
    Widget_Playback_Video *w = page->window(0);
    page->playOrPause();
    ASSERT_TRUE(w->isPlaying());
    ASSERT_TRUE(wait([&] { return playSecond(w) >= 8 * 3600 + 2; }));
    StallWatch watch;
    EXPECT_EQ(reopenAt(0, QTime(9, 45)), sought);
    ASSERT_TRUE(wait([&] { return playSecond(w) >= 9 * 3600 + 45 * 60; })) << w->titleTime().toStdString();
    EXPECT_LT(watch.longestMs(), kvtest::stallBoundMs(kSlowAnswerMs)) << "the window's longest stall, ms";
    EXPECT_TRUE(w->isPlaying());
    page->stopAll();
}

TEST_F(PlaybackXcb, a_recorder_that_never_answers_a_seek_leaves_the_window_responsive_and_it_plays_on_where_it_was)
{
    kvnettest::TimeScale thirdClock{kSilentClock};
    kvtest::OwnMessageHelper helper; // the messages the case's page shows
    const std::int64_t sought = devsim::utc_seconds(2024, 3, 5, 9, 45);
    media.set_playback_answer_delay([sought](std::uint32_t, std::int64_t begin_s) { return begin_s == sought ? -1 : 0; });
    searchDay({channel(0)});
    Widget_Playback_Video *w = page->window(0);
    page->playOrPause();
    ASSERT_TRUE(w->isPlaying());
    ASSERT_TRUE(wait([&] { return playSecond(w) >= 8 * 3600 + 2; }));
    StallWatch watch;
    EXPECT_EQ(reopenAt(0, QTime(9, 45)), sought);
    ASSERT_TRUE(wait([&] { return helper.popup() != nullptr; })) << "not told";
    EXPECT_EQ(helper.popup()->getUrlText(), LoadStringFromID(4527));
    EXPECT_LT(watch.longestMs(), kvtest::stallBoundMs(kStreamLimitMs / kSilentClock)) << "the window's longest stall, ms";
    const int at = playSecond(w);
    EXPECT_LT(at, 9 * 3600 + 45 * 60);
    EXPECT_TRUE(wait([&] { return playSecond(w) >= at + 2; })) << at << " " << playSecond(w);
    page->stopAll();
}

// Two channels played synchronously from a recorder slow to answer: the
// seek asks both at once, so the window's thread waits for neither (it
// used to wait for each in turn).
TEST_F(PlaybackXcb, a_synchronous_seek_on_a_slow_recorder_leaves_the_window_responsive)
{
    kvnettest::TimeScale realClock{1};
    searchDay({channel(0), channel(1)});
    page->setSyncMode(true);
    page->playOrPause();
    ASSERT_NE(page->syncSession(), nullptr);
    ASSERT_TRUE(wait([&] { return media.playback_opens().size() >= 2; }));
    // Both windows drawn and playing before the watch: their mapping and
    // first pictures are no part of a stall.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(wait([&] { return playSecond(page->window(i)) >= 8 * 3600 + 2; })) << "window " << i;
    const std::size_t opensBefore = media.playback_opens().size();
    media.set_playback_answer_delay([](std::uint32_t, std::int64_t) { return kSlowAnswerSimMs; });
    StallWatch watch;
    const QTime released = releaseAt(1, QTime(10, 30));
    ASSERT_TRUE(released.isValid());
    ASSERT_TRUE(wait([&] { return media.playback_opens().size() >= opensBefore + 2; }));
    const int releasedSecond = released.msecsSinceStartOfDay() / 1000;
    EXPECT_TRUE(wait([&] {
        return playSecond(page->window(0)) >= releasedSecond && playSecond(page->window(1)) >= releasedSecond;
    })) << playSecond(page->window(0)) << " " << playSecond(page->window(1));
    EXPECT_LT(watch.longestMs(), kvtest::stallBoundMs(kSlowAnswerMs)) << "the window's longest stall, ms";
    page->stopAll();
}

// A recorder that answers the open of a playback with a code the client does
// not know: the stream would ask again every second while the window sat
// black, counted as playing. The window tells it and stops.
TEST_F(PlaybackXcb, a_playback_the_recorder_refuses_with_an_unknown_answer_is_told_and_stops)
{
    kvtest::OwnMessageHelper helper; // the messages the case's page shows
    constexpr std::uint16_t kUnknownAnswer = 1;
    media.set_playback_refusal([](std::uint32_t, std::int64_t) { return kUnknownAnswer; });
    searchDay({channel(0)});
    Widget_Playback_Video *w = page->window(0);
    const int linksBefore = device.sim().connection_count();
    page->playOrPause();
    ASSERT_TRUE(wait([&] { return helper.popup() != nullptr; })) << "not told";
    EXPECT_EQ(helper.popup()->getUrlText().toStdString(), LoadStringFromID(4641).toStdString());
    helper.popup()->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_stream_not_opened_notice.png"));
    EXPECT_TRUE(wait([&] { return !w->isPlaying() && !page->VideoisPlaying(); }));
    EXPECT_EQ(w->playHandle(), nullptr);
    // Every link the client made before the stop is the recorder's once it
    // took one the case makes now: a listening socket hands its links over
    // in order.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, device.sim().port());
    ASSERT_TRUE(probe.waitForConnected(kvtest::deadlineMs(kWaitMs)));
    int probeLink = -1;
    ASSERT_TRUE(wait([&] {
        for (int c = linksBefore; c < device.sim().connection_count() && probeLink < 0; ++c)
            if (device.sim().peer_port(c) == probe.localPort())
                probeLink = c;
        return probeLink >= 0;
    }));
    // The stop closes the stream's links. Once the recorder has seen each
    // closed it has read all the client sent on it before the stop, so an
    // open it gets afterwards was sent after the stop.
    for (int c = linksBefore; c < probeLink; ++c)
        EXPECT_TRUE(device.sim().wait_closed(c, kWaitMs)) << "link " << c << " stays open after the stop";
    const std::size_t opens = media.playback_opens().size();
    EXPECT_FALSE(kvtest::waitUntil([&] { return media.playback_opens().size() > opens; }, 1500)) << "asked again";
}

// A move while paused: the title names the second of the new place once its
// picture is drawn, without waiting for its once-a-second update (held off
// here, so only the move can bring it).
TEST_F(PlaybackXcb, a_move_while_paused_names_the_new_second_once_its_picture_is_drawn)
{
    searchDay({channel(0)});
    Widget_Playback_Video *w = page->window(0);
    page->playOrPause();
    ASSERT_TRUE(w->isPlaying());
    ASSERT_TRUE(wait([&] { return playSecond(w) >= 8 * 3600 + 2; }));
    page->pauseVideo(QStringLiteral("pause"));
    ASSERT_TRUE(w->isPaused());
    for (QTimer *t : w->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
        if (t->interval() == 1000)
            t->stop();
    EXPECT_EQ(reopenAt(0, QTime(9, 45)), devsim::utc_seconds(2024, 3, 5, 9, 45));
    EXPECT_TRUE(wait([&] { return playSecond(w) >= 9 * 3600 + 45 * 60; }))
        << w->titleTime().toStdString();
    EXPECT_LT(playSecond(w), 9 * 3600 + 45 * 60 + 2) << "paused there";
    EXPECT_TRUE(w->isPaused());
    page->stopAll();
}

TEST_F(PlaybackXcb, two_channels_play_in_one_synchronous_session_and_seek_together)
{
    searchDay({channel(0), channel(1)});
    page->setSyncMode(true);
    ASSERT_TRUE(page->isSyncMode());
    page->playOrPause();
    ASSERT_NE(page->syncSession(), nullptr);
    ASSERT_TRUE(page->window(0)->isPlaying());
    ASSERT_TRUE(page->window(1)->isPlaying());
    ASSERT_TRUE(wait([&] { return media.playback_opens().size() >= 2; }));
    // Both windows show pictures.
    const pvscreen::Rgb empty{30, 30, 30};
    EXPECT_TRUE(wait([&] {
        return !pvscreen::near(viewPixel(page->window(0), 0.5, 0.5), empty) &&
               !pvscreen::near(viewPixel(page->window(1), 0.5, 0.5), empty);
    }));
    const std::size_t opensBefore = media.playback_opens().size();
    const QTime released = releaseAt(1, QTime(10, 30));
    ASSERT_TRUE(released.isValid());
    EXPECT_LE(qAbs(released.secsTo(QTime(10, 30))), 180) << "the column of 10:30";
    ASSERT_TRUE(wait([&] { return media.playback_opens().size() >= opensBefore + 2; }));
    const auto opens = media.playback_opens();
    std::set<std::uint32_t> channels;
    for (std::size_t i = opensBefore; i < opens.size(); ++i) {
        EXPECT_EQ(opens[i].begin_s,
                  devsim::utc_seconds(2024, 3, 5, released.hour(), released.minute(), released.second()));
        channels.insert(opens[i].channel);
    }
    EXPECT_EQ(channels, (std::set<std::uint32_t>{0, 1}));
    savePage(QStringLiteral("playback_page_sync.png"));
    page->stopAll();
    EXPECT_EQ(page->syncSession(), nullptr);
    EXPECT_TRUE(wait([&] { return media.open_playback_links() == 0; }));
}

// A synchronous seek that the recorder refuses for one of the channels: the
// page tells it; that channel plays on from where it was.
TEST_F(PlaybackXcb, a_synchronous_seek_refused_for_one_channel_is_told)
{
    kvtest::OwnMessageHelper helper; // the messages the case's page shows
    const std::int64_t from = devsim::utc_seconds(2024, 3, 5, 10, 0);
    media.set_playback_refusal([from](std::uint32_t channel, std::int64_t begin_s) -> std::uint16_t {
        return channel == 1 && begin_s >= from ? 1 : 0;
    });
    searchDay({channel(0), channel(1)});
    page->setSyncMode(true);
    page->playOrPause();
    ASSERT_NE(page->syncSession(), nullptr);
    ASSERT_TRUE(wait([&] { return media.playback_opens().size() >= 2; }));
    // Both windows drawn and playing before the watch: their mapping and
    // first pictures are no part of a stall.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(wait([&] { return playSecond(page->window(i)) >= 8 * 3600 + 2; })) << "window " << i;
    const std::size_t opensBefore = media.playback_opens().size();
    ASSERT_TRUE(releaseAt(1, QTime(10, 30)).isValid());
    ASSERT_TRUE(wait([&] { return helper.popup() != nullptr; })) << "not told";
    EXPECT_EQ(helper.popup()->getUrlText(), LoadStringFromID(4527));
    // Channel 1 asked at the new time, refused, and opened again before it.
    ASSERT_TRUE(wait([&] { return media.playback_opens().size() >= opensBefore + 3; }));
    std::vector<std::int64_t> channelOne;
    for (const auto &o : media.playback_opens())
        if (o.channel == 1)
            channelOne.push_back(o.begin_s);
    ASSERT_GE(channelOne.size(), 3u);
    EXPECT_GE(channelOne[channelOne.size() - 2], from);
    EXPECT_LT(channelOne.back(), from);
    page->stopAll();
}

// A synchronous seek the recorder refuses for every channel: the time
// line's pointer stays where play goes on, never at the time asked for.
TEST_F(PlaybackXcb, a_synchronous_seek_refused_for_every_channel_leaves_the_pointer_where_play_goes_on)
{
    kvtest::OwnMessageHelper helper; // the messages the case's page shows
    const std::int64_t from = devsim::utc_seconds(2024, 3, 5, 10, 0);
    media.set_playback_refusal([from](std::uint32_t, std::int64_t begin_s) -> std::uint16_t {
        return begin_s >= from ? 1 : 0;
    });
    searchDay({channel(0), channel(1)});
    page->setSyncMode(true);
    page->playOrPause();
    ASSERT_NE(page->syncSession(), nullptr);
    ASSERT_TRUE(wait([&] { return page->timeControl()->getCurPlayTime(0) >= QTime(8, 0, 1); }));
    ASSERT_TRUE(releaseAt(1, QTime(10, 30)).isValid());
    EXPECT_LT(page->timeControl()->getCurPlayTime(0), QTime(10, 0)) << "moved at the release";
    ASSERT_TRUE(wait([&] { return helper.popup() != nullptr; })) << "not told";
    EXPECT_EQ(helper.popup()->getUrlText().toStdString(), LoadStringFromID(4527).toStdString());
    // A few of the page's once-a-second updates later, still where play goes on.
    const QTime pointerAt = page->timeControl()->getCurPlayTime(0);
    EXPECT_TRUE(wait([&] { return page->timeControl()->getCurPlayTime(0) >= pointerAt.addSecs(2); }));
    EXPECT_LT(page->timeControl()->getCurPlayTime(0), QTime(10, 0));
    page->stopAll();
}

// Sixteen windows and six channels searched: the first layout shows four
// windows, and the layout button's menu offers the layouts up to sixteen
// windows, whose larger grids show the windows of channels 5 and 6 too.
class PlaybackXcbSixteen : public PlaybackXcb {
protected:
    PlaybackXcbSixteen() : PlaybackXcb(kSixChannels, kSixteenWindows) {}
    static constexpr int kSixChannels = 6;
    static constexpr int kSixteenWindows = 16;
};

TEST_F(PlaybackXcbSixteen, the_layout_button_shows_the_windows_beyond_the_first_four)
{
    QList<kvChannelData *> all;
    for (int i = 0; i < kSixChannels; ++i)
        all << channel(i);
    searchDay(all);
    for (int i = 0; i < kSixChannels; ++i)
        EXPECT_EQ(page->window(i)->getChannel(), channel(i)) << i;
    const auto shown = [&] {
        QList<int> out;
        for (int i = 0; i < kSixteenWindows; ++i)
            if (page->window(i)->isVisible())
                out << i;
        return out;
    };
    ASSERT_EQ(shown(), (QList<int>{0, 1, 2, 3}));
    // The shown windows drawn on the display, for the pictures.
    const auto drawn = [&] {
        QCoreApplication::processEvents();
        for (int i : shown()) {
            QWindow *native = page->window(i)->windowHandle();
            if (!native || !native->isExposed())
                return false;
        }
        return true;
    };

    KvClientSvgPushBtn *button = page->layoutButton();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->toolTip(), LoadStringFromID(118));
    KvVideoScreenLayoutMenu *menu = page->layoutMenu();
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(wait([&] { return menu->isVisible(); }));
    // One menu width left of the button, 150 px above it.
    const QPoint at = button->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(menu->geometry().topLeft(), QPoint(at.x() - menu->width(), at.y() - 150));
    // The layouts of up to sixteen windows, none larger.
    for (const char *key : {"1", "4", "6", "8", "9", "10", "16"})
        EXPECT_TRUE(menu->layoutButton(QLatin1String(key))->isVisibleTo(menu)) << key;
    for (const char *key : {"17", "25", "64"})
        EXPECT_FALSE(menu->layoutButton(QLatin1String(key))->isVisibleTo(menu)) << key;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, kvtest::deadlineMs(5000)));
    menu->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_page_layout_menu.png"));

    QTest::mouseClick(menu->layoutButton(QStringLiteral("9")), Qt::LeftButton);
    ASSERT_TRUE(wait([&] { return !menu->isVisible(); }));
    ASSERT_TRUE(wait([&] { return shown() == QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8}); })) << shown().size();
    for (int i : {4, 5}) {
        EXPECT_EQ(page->window(i)->getChannel(), channel(i));
        EXPECT_EQ(page->timeControl()->getAllRecFilesCount(i), 2) << i;
    }
    EXPECT_TRUE(wait(drawn));
    savePage(QStringLiteral("playback_page_nine_windows.png"));

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(wait([&] { return menu->isVisible(); }));
    QTest::mouseClick(menu->layoutButton(QStringLiteral("16")), Qt::LeftButton);
    ASSERT_TRUE(wait([&] { return shown().size() == kSixteenWindows; })) << shown().size();
    EXPECT_TRUE(wait(drawn));
    savePage(QStringLiteral("playback_page_sixteen_windows.png"));
}

} // namespace
