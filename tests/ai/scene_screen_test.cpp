// The scene preview windows and their paged screen, on a recorded session.
#include "SceneViewAids.h"
#include "KvTestSupport.h"

#include "KvDevParamWrap.h"
#include "KvVideoScreenLayout.h"
#include "kvAISceneScreen.h"
#include "kvScenePreview.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace sceneview;

namespace {

// Drives the paged preview screen, and then single preview windows, against a recorded session, so
// stream traffic can be counted without real video. A start is appended to the session's starts,
// while its open list holds the streams running now; comparing both around an action shows whether
// it opened, closed or restarted anything. Windows are bound to channel nodes owned by rec, so a
// device is made before any channel is bound. Layout 0, fetched here from the shared manager,
// shows one window per page; without a setLayout call a channel list is paged in fours.
KvVideoScreenLayout &layoutAt(int index) { return *KvVideoScreenLayoutManager::instance()->getLayout(index); }

// Gives its tests an eight-channel device and a shown screen that has neither channels nor a
// layout yet, so a test's first setChannelVideo call also exercises the default grid.
class SceneScreen : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        makeDevice(8);
        screen = std::make_unique<kvAISceneScreen>();
        screen->resize(800, 600);
        screen->show();
    }
    void TearDown() override
    {
        // The screen's windows still point at channels of rec, so they are destroyed before the
        // base class tears down its part.
        screen.reset();
        ViewTest::TearDown();
    }
    // Returns positions in the window list, which match the values of pageStart. isVisible is
    // false for a child of a hidden parent, so the result depends on SetUp having shown the
    // screen.
    QList<int> shownWindows() const
    {
        QList<int> out;
        for (int i = 0; i < screen->windows().size(); ++i)
            if (screen->windows()[i]->isVisible())
                out << i;
        return out;
    }
    std::unique_ptr<kvAISceneScreen> screen;
};

TEST_F(SceneScreen, three_channels_fill_the_quad_grid_with_one_empty_window_and_one_page)
{
    QSignalSpy pages(screen.get(), &kvAISceneScreen::updatePageInfoRequest);
    screen->setChannelVideo(rec->channels({0, 1, 2}));
    // Three channels are rounded up to the four cells of the grid, and the spare cell gets a
    // window with a null channel.
    ASSERT_EQ(screen->windows().size(), 4);
    EXPECT_EQ(screen->windows()[3]->getCurChannel(), nullptr);
    EXPECT_EQ(screen->screenPageCount(), 1);
    EXPECT_EQ(rec->session->openChannels(), (QList<int>{0, 1, 2}));
    // With one page, stepping forward and back both land on the page already shown. A needless
    // re-layout would reopen the streams and show up as a higher start count.
    const int starts = rec->session->starts.size();
    screen->nextScreenPage();
    screen->lastScreenPage();
    EXPECT_EQ(rec->session->starts.size(), starts) << "no re-layout on the only page";
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(pages.last(), (QList<QVariant>{0, 1}));
    // Every stream went into its own window's video area.
    for (const StreamSession::Stream &s : rec->session->open)
        EXPECT_EQ(s.window, reinterpret_cast<void *>(screen->windows()[s.channel]->videoArea()->winId()));
}

TEST_F(SceneScreen, paging_opens_only_the_streams_of_the_shown_page)
{
    screen->setChannelVideo(rec->channels({0, 1, 2, 3, 4}));
    EXPECT_EQ(rec->session->openChannels(), (QList<int>{0, 1, 2, 3}));
    screen->nextScreenPage();
    // pageStart is the index of the first window shown, not a page number: page 2 of a four-window
    // grid starts at 4.
    EXPECT_EQ(screen->pageStart(), 4);
    EXPECT_EQ(rec->session->openChannels(), (QList<int>{4}));
    // Windows are kept for whole pages, so five channels are rounded up to eight windows.
    ASSERT_EQ(screen->windows().size(), 8) << "page 2: window 4 and three empty windows";
    EXPECT_EQ(shownWindows(), (QList<int>{4, 5, 6, 7}));
    screen->nextScreenPage();
    EXPECT_EQ(screen->pageStart(), 0) << "wraps to the first page";
    EXPECT_EQ(rec->session->openChannels(), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(screen->windows().size(), 8) << "paging keeps the windows";
}

TEST_F(SceneScreen, one_window_layout_pages_wrap_both_ways)
{
    screen->setChannelVideo(rec->channels({0, 1, 2, 3, 4}));
    // One window per page makes the page start equal to the page number minus one, and five
    // channels give five pages.
    screen->setLayout(layoutAt(0));
    EXPECT_EQ(screen->screenPageCount(), 5);
    // Stepping back from the first page wraps to the fifth, whose start is 4.
    screen->lastScreenPage();
    EXPECT_EQ(screen->pageStart(), 4);
    EXPECT_EQ(rec->session->openChannels(), (QList<int>{4}));
    screen->nextScreenPage();
    EXPECT_EQ(screen->pageStart(), 0);
    // Page 3 starts at 3 - 1 = 2 and page 5, the last one, at 4. Page 9 is tried right after page
    // 3, so the fall-back to the first page is a visible move from 2 to 0.
    struct Case {
        int page;
        int start;
    };
    // Page numbers count from 1; outside the pages the first page shows.
    for (const Case c : {Case{3, 2}, Case{9, 0}, Case{0, 0}, Case{-4, 0}, Case{5, 4}}) {
        screen->jumpScreenPage(c.page);
        EXPECT_EQ(screen->pageStart(), c.start) << c.page;
    }
}

TEST_F(SceneScreen, an_empty_channel_list_closes_every_stream_and_leaves_four_empty_windows)
{
    // Five channels make eight windows, so finding four afterwards proves that the second page's
    // windows were dropped. Window 1 is selected to give the clearing a selection to lose.
    screen->setChannelVideo(rec->channels({0, 1, 2, 3, 4}));
    screen->setSelectedVideo(screen->windows()[1]);
    // Both spies are attached after the list and the selection are set, so they record just what
    // clearing the list emits.
    QSignalSpy pages(screen.get(), &kvAISceneScreen::updatePageInfoRequest);
    QSignalSpy changed(screen.get(), &kvAISceneScreen::curSelVideoChange);
    screen->setChannelVideo({});
    EXPECT_TRUE(rec->session->open.isEmpty());
    ASSERT_EQ(screen->windows().size(), 4);
    for (kvScenePreview *w : screen->windows())
        EXPECT_EQ(w->getCurChannel(), nullptr);
    EXPECT_EQ(screen->getCurFrame(), nullptr);
    EXPECT_GE(changed.size(), 1);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(pages.last(), (QList<QVariant>{0, 1}));
}

TEST_F(SceneScreen, the_same_channels_in_another_order_keep_windows_and_streams)
{
    screen->setChannelVideo(rec->channels({0, 1, 2}));
    // auto makes a copy of the list here, so the old window pointers stay available for comparison
    // after the screen has changed its own list.
    const auto before = screen->windows();
    const int starts = rec->session->starts.size();
    screen->setChannelVideo(rec->channels({2, 0, 1}));
    EXPECT_EQ(screen->windows(), before);
    EXPECT_EQ(rec->session->starts.size(), starts);
    // Channel 5 in place of channel 2 changes the set, not merely the order, and that is what
    // makes the screen build new windows.
    screen->setChannelVideo(rec->channels({0, 1, 5}));
    EXPECT_NE(screen->windows(), before);
    EXPECT_EQ(rec->session->openChannels(), (QList<int>{0, 1, 5}));
}

TEST_F(SceneScreen, a_press_selects_the_window_then_the_screen_relays_its_counts_once)
{
    screen->setChannelVideo(rec->channels({0, 1, 2}));
    kvScenePreview *w = screen->windows()[2];
    // The counts are put into the bar before the press, because the relayed signal carries what
    // the window's bar holds: the 5 given here comes back as available.
    w->m_pNumbar->setNumber(record(2, 5, 1, 0, 1));
    QSignalSpy relayed(screen.get(), &kvAISceneScreen::sendnumberSig);
    // The click is a press and a release, yet one relay is expected, so the release must not emit
    // a second one.
    QTest::mouseClick(w, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(screen->getCurFrame(), w);
    ASSERT_EQ(relayed.size(), 1);
    EXPECT_EQ(relayed.at(0).at(0).value<displayNumbar>().available, 5);
    EXPECT_EQ(w->styleSheet(), QStringLiteral(".QWidget{border:2px solid #ffd237;} "));
    QTest::mouseClick(w, Qt::MiddleButton, {}, QPoint(20, 20));
    EXPECT_EQ(relayed.size(), 1) << "a middle press emits nothing";
    // Selecting another window has to take the highlight off the old one, which goes back to the
    // black border.
    screen->setSelectedVideo(screen->windows()[0]);
    EXPECT_EQ(w->styleSheet(), QStringLiteral(".QWidget{border: 2px solid rgb(0,0,0); }"));
}

TEST_F(SceneScreen, selecting_a_window_of_another_page_turns_to_it)
{
    screen->setChannelVideo(rec->channels({0, 1, 2, 3, 4, 5}));
    // With the border flag off, the selection below must leave the style sheet empty, where a
    // selected window would otherwise get the yellow border.
    screen->setIsAtten(false, false);
    // The record selects by its channel. Channel 5 sits in window 5, which belongs to the page
    // starting at 4, so the screen has to turn from page 1.
    screen->setCurSelVideo(record(5, 0, 0, 0, 0));
    EXPECT_EQ(screen->getCurFrame(), screen->windows()[5]);
    EXPECT_EQ(screen->pageStart(), 4);
    EXPECT_TRUE(screen->windows()[5]->styleSheet().isEmpty()) << "no border without the border flag";
    screen->setCurSelVideo(record(7, 0, 0, 0, 0));
    EXPECT_EQ(screen->getCurFrame(), screen->windows()[5]) << "no window of channel 7";
}

TEST_F(SceneScreen, counts_reach_the_bar_of_their_channel_and_the_last_record_wins)
{
    screen->setChannelVideo(rec->channels({0, 3}));
    // Records are matched by channel and not by position: channel 3 is in window 1. The record for
    // channel 9 has no window and is dropped, and of the two for channel 3 the later one, with 7,
    // replaces the 1.
    screen->setnumber({record(3, 1, 2, 3, 4), record(9, 9, 9, 9, 9), record(3, 7, 7, 7, 7)});
    EXPECT_EQ(screen->windows()[1]->m_pNumbar->getNumber().available, 7);
    EXPECT_EQ(screen->windows()[0]->m_pNumbar->getNumber().available, 0);
}

TEST_F(SceneScreen, the_add_button_of_an_empty_cell_asks_for_the_setup)
{
    screen->setChannelVideo(rec->channels({0}));
    QSignalSpy setup(screen.get(), &kvAISceneScreen::toSetupWidgetSig);
    // Window 3 has no channel, so its button leads to the setup; window 0 was made for a channel
    // and its click must leave the count at 1.
    screen->windows()[3]->addButton()->click();
    EXPECT_EQ(setup.size(), 1);
    screen->windows()[0]->addButton()->click();
    EXPECT_EQ(setup.size(), 1) << "windows made for channels do not relay it";
}

TEST_F(SceneScreen, display_bars_follow_the_flag_and_stop_all_closes_the_streams)
{
    screen->setChannelVideo(rec->channels({0, 1}));
    screen->setdisplaybar(true);
    kvScenePreview *w = screen->windows()[1];
    EXPECT_TRUE(w->m_pNumbar->isVisible());
    EXPECT_FALSE(w->m_pNumbar->isWindow()) << "the bar is part of the window, below the picture";
    EXPECT_GT(w->m_pNumbar->geometry().top(), w->videoArea()->geometry().top());
    // Channel ids count from 0 and labels from 1, so the window of channel 1 is labelled with a 2.
    EXPECT_EQ(w->m_pChannelLabel->text(), QStringLiteral("T1051") + QStringLiteral("2"));
    screen->setHideInfo(true);
    EXPECT_FALSE(w->m_pNumbar->isVisible());
    // The hiding is lifted before the bar flag is cleared, so that the bar's absence below is due
    // to the flag alone.
    screen->setHideInfo(false);
    screen->setdisplaybar(false);
    EXPECT_FALSE(w->m_pNumbar->isVisible());
    EXPECT_FALSE(w->m_pChannelLabel->isVisible());
    screen->stopAllVideo();
    EXPECT_TRUE(rec->session->open.isEmpty());
    EXPECT_TRUE(screen->channels().isEmpty());
    EXPECT_EQ(w->getCurChannel(), rec->nodes[1].get()) << "windows keep their channels";
}

TEST_F(SceneScreen, page_operations_without_a_layout_do_nothing)
{
    kvAISceneScreen bare;
    bare.nextScreenPage();
    bare.lastScreenPage();
    bare.jumpScreenPage(3);
    bare.updatePageInfo();
    EXPECT_TRUE(bare.windows().isEmpty());
    // Even without windows the page count is 1 and not 0.
    EXPECT_EQ(bare.screenPageCount(), 1);
}

// ---- one preview window ----

class ScenePreviewWindow : public ViewTest {
protected:
    // No screen is made here; the tests create their windows themselves and bind them to one of
    // the four channels.
    void SetUp() override
    {
        ViewTest::SetUp();
        makeDevice(4);
    }
};

TEST_F(ScenePreviewWindow, stream_type_follows_the_sub_stream_ability)
{
    kvScenePreview w;
    w.setCurChannel(rec->nodes[1].get());
    EXPECT_EQ(w.streamType(), QStringLiteral("sub stream")) << "no ability wrapper";
    KvDevParamWrap wrap;
    // A default wrapper reports no sub stream, so the window must fall back to the main stream; a
    // null wrapper, as above, leaves the sub stream in use.
    rec->device.m_paramWrap = &wrap;
    kvScenePreview plain;
    plain.setCurChannel(rec->nodes[1].get());
    EXPECT_EQ(plain.streamType(), QStringLiteral("main stream"));
    EXPECT_FALSE(plain.setStreamType(false)) << "no sub stream to switch to";
    EXPECT_EQ(plain.streamType(), QStringLiteral("main stream"));
    EXPECT_FALSE(plain.isSupportSubStream());
    // The wrapper is a local variable while the device lives on in the fixture, so the pointer is
    // cleared before the wrapper goes out of scope.
    rec->device.m_paramWrap = nullptr;
}

TEST_F(ScenePreviewWindow, a_window_whose_device_and_channel_went_uses_neither)
{
    kvScenePreview w;
    w.m_bDisplaybar = true;
    w.setCurChannel(rec->nodes[1].get());
    w.setShowdisplaybar(true);
    w.resize(320, 240);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, kvtest::deadlineMs(5000)));
    EXPECT_EQ(w.m_pChannelLabel->text(), QStringLiteral("T1051") + QStringLiteral("2"));
    // The tree drops the device with its channels while the window shows them.
    tree.devices.remove(rec->device.deviceId());
    // Both the tree's entry and the fixture's record are released, after which the window has to
    // report null for device and channel instead of the old addresses.
    rec.reset();
    EXPECT_EQ(w.device(), nullptr);
    EXPECT_EQ(w.getCurChannel(), nullptr);
    w.resize(400, 300); // a shown window's resize names its channel again
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.m_pNumbar->isVisible());
    // Stopping must also work with no device left to ask.
    w.stopPreview();
    EXPECT_FALSE(w.isPlaying());
}

TEST_F(ScenePreviewWindow, a_stream_type_change_restarts_only_a_running_stream)
{
    kvScenePreview w;
    w.setCurChannel(rec->nodes[2].get());
    w.setShowdisplaybar(true);
    ASSERT_TRUE(w.isPlaying());
    // The window is not shown in this test, so isVisible would be false either way; isVisibleTo
    // tells whether the button would appear along with its window.
    EXPECT_FALSE(w.addButton()->isVisibleTo(&w));
    const int starts = rec->session->starts.size();
    EXPECT_TRUE(w.setStreamType(false)) << "already the sub stream";
    EXPECT_EQ(rec->session->starts.size(), starts);
    // True selects the main stream. A running stream is closed and started again, hence one more
    // start but still a single open stream.
    EXPECT_TRUE(w.setStreamType(true));
    ASSERT_EQ(rec->session->starts.size(), starts + 1);
    EXPECT_EQ(rec->session->starts.last().type, QStringLiteral("main stream"));
    EXPECT_EQ(rec->session->open.size(), 1);
    w.stopPreview();
    EXPECT_TRUE(w.setStreamType(false));
    EXPECT_EQ(rec->session->starts.size(), starts + 1) << "a stopped window stays stopped";
    EXPECT_TRUE(w.addButton()->isVisibleTo(&w));
}

TEST_F(ScenePreviewWindow, logout_of_its_own_device_stops_it_other_reports_do_not)
{
    kvScenePreview w;
    w.setCurChannel(rec->nodes[0].get());
    // Binding the same channel a second time is deliberate: doubled signal connections would show
    // below as two starts for one videoState signal.
    w.setCurChannel(rec->nodes[0].get());
    w.setShowdisplaybar(true);
    struct Case {
        quint64 device;
        int channel;
        bool stops;
    };
    // The device's id is 41. A logout with channel 0 concerns a single channel and is ignored,
    // while -1 stands for the whole device and stops the window. That case comes last, so the
    // window is stopped when the video state is tried.
    for (const Case c : {Case{99, -1, false}, Case{41, 0, false}, Case{41, -1, true}}) {
        w.setShowdisplaybar(true);
        emit rec->device.DevLogout(c.device, c.channel);
        EXPECT_EQ(w.isPlaying(), !c.stops) << c.device << " " << c.channel;
    }
    // The channel's video state drives the stream, counted once per bind.
    const int starts = rec->session->starts.size();
    // False starts the stream and true stops it.
    emit rec->nodes[0]->videoState(false);
    EXPECT_EQ(rec->session->starts.size(), starts + 1);
    emit rec->nodes[0]->videoState(true);
    EXPECT_FALSE(w.isPlaying());
}

TEST_F(ScenePreviewWindow, a_refused_or_out_of_range_stream_leaves_the_placeholder)
{
    rec->session->refuse = true;
    kvScenePreview w;
    w.setCurChannel(rec->nodes[3].get());
    w.setShowdisplaybar(true);
    EXPECT_FALSE(w.isPlaying());
    EXPECT_TRUE(w.addButton()->isVisibleTo(&w));
    rec->session->refuse = false;
    // Channel ids run from 0, so with a total of 2 the window's channel 3 is out of range and the
    // start count must not move.
    rec->session->total = 2;
    const int starts = rec->session->starts.size();
    w.startPreview();
    EXPECT_EQ(rec->session->starts.size(), starts) << "channel 3 of a 2-channel device is not asked for";
    // The wish for a preview survives the failed start, separately from isPlaying.
    EXPECT_TRUE(w.previewWanted());
}

} // namespace
