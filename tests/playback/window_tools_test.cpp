// The playback window's tools on the recording fake of the device SDK
// wrapper: the motion-area selector, digital zoom and cut-out snapshot (and
// the draw hooks that read them from the player's thread), the smart-search
// selector wiring, record tags, the repair of workstation files, and the
// download time editor.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FakeSdk.h"
#include "KvAppSettings.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "PlaybackFakeDevice.h"
#include "PlayStrategyEditions.h"
#include "KvClientSvgPushBtn.h"
#include "KvPreviewEnv.h"
#include "Widget_Playback_Controlbar.h"
#include "Widget_Video_Controlbar.h"
#include "KvDevParamWrap.h"
#include "KvDialogRunner.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "DbTestSupport.h"
#include "KvTagWidget.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PreviewTestEnv.h"
#include "Widget_Playback_TimeCtrl.h"
#include "Widget_Playback_Video.h"
#include "Widget_Video.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvChannelOperationLog.h"
#include "kvDevThread.h"
#include "kvModifyDownloadTime.h"
#include "kv_sdk_wrapper.h"
#include "KvRecordWriteFailure.h"
#include "KvSmallDisk.h"
#include "RefusingRecordFolders.h"
#include "KvWriteFolder.h"
#include "repairRecFile.h"
#include "widget_playback_SmartRect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using Region = widget_playback_SmartRect::Region;

// Builds an expected selection from pairs of row number and bit mask, with bit n standing for
// column n. Rows that are not named stay 0, so {{0, 3}, {1, 3}} means columns 0 and 1 in the two
// top rows and nothing else. A row must lie in 0..14, as the index is not checked.
Region rows(std::initializer_list<std::pair<int, quint32>> set)
{
    Region r{};
    for (const auto &p : set)
        r[size_t(p.first)] = p.second;
    return r;
}

// Plays a whole gesture straight on the selector, without mouse events. The cells are read after
// the release, so a test that wants to look at an unfinished drag has to call the steps itself.
void drag(widget_playback_SmartRect &s, QPoint from, QPoint to)
{
    s.mousePress(from);
    s.mouseMove(to);
    s.mouseRelease();
}

// ---- motion-area selector ----

TEST(SmartSelector, grid_geometry_of_common_picture_sizes)
{
    struct Case {
        QSize size;
        int cellW, cellH, lastColW, lastRowH;
    };
    // The last column and row take up what integer division leaves over. At 704 x 480, 21 columns
    // of 31 px plus a last one of 51 make 702, and 14 rows of 32 px plus a last one of 30 make
    // 478, two less than the picture each way. At 640 x 360 the sums are 638 and 358 in the same
    // manner.
    const Case cases[] = {{{704, 480}, 31, 32, 51, 30}, {{640, 360}, 29, 24, 29, 22}};
    for (const Case &c : cases) {
        const auto g = widget_playback_SmartRect::gridFor(c.size);
        EXPECT_EQ(g.cellWidth, c.cellW);
        EXPECT_EQ(g.cellHeight, c.cellH);
        EXPECT_EQ(g.cellRect(0, 21).width(), c.lastColW);
        EXPECT_EQ(g.cellRect(14, 0).height(), c.lastRowH);
        // The wide column still starts on the regular grid, at 21 * 31 = 651 for the first size;
        // its extra width lies to the right of that.
        EXPECT_EQ(g.cellRect(14, 21).left(), 21 * c.cellW);
    }
}

TEST(SmartSelector, drags_mark_cells_as_row_bit_masks)
{
    struct Step {
        QPoint from, to;
    };
    struct Case {
        const char *name;
        std::vector<Step> drags;
        Region expected;
    };
    const quint32 full = widget_playback_SmartRect::kFullRow;
    Region everything{};
    for (int r = 0; r < 15; ++r)
        everything[size_t(r)] = full;
    // Row 0 is full and the rows below have bit 0 alone: the union of a drag along the top and one
    // down the left side. Their shared corner cell must stay marked, so a second drag adds to the
    // first and does not toggle it.
    Region topAndLeft = rows({{0, full}});
    for (int r = 1; r < 15; ++r)
        topAndLeft[size_t(r)] = 1;
    // With cells of 31 x 32 px, a drag between (40, 40) and (100, 100) covers columns 40 / 31 = 1
    // to 100 / 31 = 3 and rows 1 to 3, hence the mask 0b1110 in three rows, whichever corner it
    // starts from. A position past the grid is held at the last cell: 690 / 31 gives 22, which
    // counts as column 21.
    const Case cases[] = {
        {"top-left cell", {{{2, 2}, {20, 20}}}, rows({{0, 1}})},
        {"whole bottom row", {{{0, 470}, {704, 479}}}, rows({{14, full}})},
        {"every cell", {{{0, 0}, {704, 480}}}, everything},
        {"top row then left column", {{{3, 3}, {700, 10}}, {{3, 3}, {10, 478}}}, topAndLeft},
        {"bottom right to top left", {{{100, 100}, {40, 40}}}, rows({{1, 0b1110}, {2, 0b1110}, {3, 0b1110}})},
        {"top left to bottom right", {{{40, 40}, {100, 100}}}, rows({{1, 0b1110}, {2, 0b1110}, {3, 0b1110}})},
        // The wide last column (x 682..704) is column 21, not a column 22 that marks nothing.
        {"inside the wide last column", {{{684, 5}, {703, 20}}}, rows({{0, 1u << 21}})},
        {"below the last full row", {{{5, 472}, {20, 479}}}, rows({{14, 1}})},
        {"beyond the picture is clamped", {{{690, 470}, {5000, 5000}}}, rows({{14, 1u << 21}})},
    };
    for (const Case &c : cases) {
        // A new selector for every case, because marks add up over drags and would otherwise leak
        // into the next row of the table.
        widget_playback_SmartRect s;
        s.resize(QSize(704, 480));
        for (const Step &d : c.drags)
            drag(s, d.from, d.to);
        EXPECT_EQ(s.regionWords(), c.expected) << c.name;
    }
}

TEST(SmartSelector, a_click_selects_and_marks_nothing)
{
    widget_playback_SmartRect s;
    s.resize(QSize(704, 480));
    // A press and release at nearly the same spot is a click and is told through systree; the cell
    // under the mouse stays unmarked. The move of one pixel each way shows that a slightly shaking
    // hand does not turn a click into a drag.
    QSignalSpy selected(&s, &widget_playback_SmartRect::systree);
    s.mousePress(QPoint(50, 50));
    s.mouseMove(QPoint(51, 49)); // within one pixel
    s.mouseRelease();
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(s.regionWords(), Region{});
}

TEST(SmartSelector, a_drag_from_the_corner_marks_and_clear_unmarks)
{
    widget_playback_SmartRect s;
    s.resize(QSize(640, 360));
    drag(s, QPoint(0, 0), QPoint(30, 30));
    // Cells are 29 x 24 px at this size, so (30, 30) lies in column 1 and row 1: the drag covers
    // two columns in two rows, mask 3 in each.
    EXPECT_EQ(s.regionWords(), rows({{0, 3}, {1, 3}}));
    s.resize(QSize(320, 180)); // a new size keeps the cells
    EXPECT_EQ(s.regionWords(), rows({{0, 3}, {1, 3}}));
    s.clearRect();
    EXPECT_EQ(s.regionWords(), Region{});
}

TEST(SmartSelector, tiny_selectors_divide_by_nothing)
{
    // At 10 x 10 and 22 x 14 the 15 rows do not even get one pixel each, so the cell height is 0
    // by integer division. The other two sizes have no area at all. The drag and the painting must
    // get through without dividing by such a cell size.
    for (const QSize size : {QSize(10, 10), QSize(0, 0), QSize(22, 14), QSize(-1, -1)}) {
        widget_playback_SmartRect s;
        s.resize(size);
        drag(s, QPoint(1, 1), QPoint(9, 9));
        // For a positive width the first cell must be marked. For 0 and -1 the value is compared
        // with itself, so those sizes check just that the drag comes to an end.
        EXPECT_EQ(s.regionWords()[0] & 1u, size.width() > 0 ? 1u : s.regionWords()[0] & 1u);
        s.grab(); // paints with zero-sized cells
    }
}

TEST(SmartSelector, a_resize_drops_the_corners_of_a_drag_in_progress)
{
    widget_playback_SmartRect s;
    s.resize(QSize(704, 480));
    s.mousePress(QPoint(100, 100));
    s.mouseMove(QPoint(200, 200));
    EXPECT_TRUE(s.isDragging());
    // The size is unchanged, yet the call still ends the drag. Had the corners survived, the
    // release would have marked columns 3 to 6 and rows 3 to 6 (100 / 31 = 3 and 200 / 31 = 6, 100
    // / 32 = 3 and 200 / 32 = 6).
    s.resize(QSize(704, 480));
    s.mouseRelease();
    EXPECT_EQ(s.regionWords(), Region{});
}

// ---- a playing window over the fake wrapper ----

class WindowTools : public ::testing::Test {
protected:
    // Builds a window over a fake device. The SDK call that sets the shown part of the picture is
    // scripted before the window exists, so areas collects every such call from the start on;
    // tests that look at a single step clear it first.
    void SetUp() override
    {
        device.setUp(1, 2);
        dev = device.dev.get();
        dev->m_realProtocol = 2; // the media port, as most recorders
        channel = device.channel();
        FakeSdk::instance().script("kv_adjust_render_frame_rect", [this](FakeCall &c) {
            // Stores a copy of the rectangle, since the pointer belongs to the caller and need not
            // be valid after the call returns.
            areas.push_back(*static_cast<const kv_rect *>(c.pointers.at(1)));
            return std::intptr_t(0);
        });

        win.build(channel, 2);
        host = win.host.get();
        host->resize(704, 520);
        timeCtrl = win.timeCtrl;
        window = win.window;
        host->show();
        // Waits until the host is on screen, so that the view has its laid-out size when tests
        // compute positions from it.
        QTest::qWaitForWindowExposed(host, kvtest::deadlineMs(5000));
    }
    // The hooks are process-wide and several of them capture locals of the test body, which are
    // gone by now. They are cleared before the host is destroyed, so that a window going down
    // cannot call into them. The device goes last, as the windows use its channel.
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        Widget_Playback_Video::setZoomClock(nullptr);
        Widget_Playback_Video::setShotGrab(nullptr);
        KvPreviewEnv::setRightSource(nullptr);
        kvchlog::setSink(nullptr);
        win.host.reset();
        device.tearDown();
    }
    // Puts one recording on the time bar of window 0, both as parsed times and as the text they
    // came from. Both arguments need the form "yyyy-MM-dd hh:mm:ss".
    void addRecord(const char *begin, const char *end)
    {
        _recfile_info_t f;
        f.detail.begin = Model_ServiceLocator::getDateTime(QLatin1String(begin));
        f.detail.end = Model_ServiceLocator::getDateTime(QLatin1String(end));
        f.beginText = QLatin1String(begin);
        f.endText = QLatin1String(end);
        f.fillColor = QColor(0, 128, 0);
        const unsigned int none[4] = {0, 0, 0, 0};
        timeCtrl->AddWndRecTime(0, f, 1, none, nullptr);
    }
    // The usual start of a test: one hour of recording and a running session. The assertion is
    // fatal, but leaves this helper alone and not the calling test, so a test that must not go on
    // has to check isPlaying() itself or wrap the call.
    void playDay()
    {
        addRecord("2024-03-05 08:00:00", "2024-03-05 09:00:00");
        ASSERT_TRUE(window->play());
    }
    QWidget *view() const { return window->videoView(); }
    // The button that changed and the buttons still held are passed apart, as Qt reports them: a
    // move has no changed button but the left one held, and a release has the left one changed and
    // none held. Code that looks at buttons() during a drag depends on this.
    void press(QPoint p) { send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    void move(QPoint p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void release(QPoint p) { send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
    // sendEvent handles the event before it returns, so the effect of a press, move or release can
    // be checked on the next line.
    void send(QEvent::Type t, QPoint p, Qt::MouseButton b, Qt::MouseButtons bs)
    {
        QMouseEvent e(t, QPointF(p), view()->mapToGlobal(p), b, bs, Qt::NoModifier);
        QCoreApplication::sendEvent(view(), &e);
    }
    void dragOnView(QPoint from, QPoint to)
    {
        press(from);
        move(to);
        release(to);
    }
    // Text of the message popup, or an empty string while there is no popup. The text stays until
    // something replaces it, so a test that expects a new message, or none, has to clear the label
    // first.
    static QString lastMessage()
    {
        return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString();
    }

    // Static, so that clock() can be handed to setZoomClock as a plain function. Tests move the
    // time on by hand, which makes the rule about two quick releases independent of the machine's
    // speed.
    static qint64 s_nowMs;
    static qint64 clock() { return s_nowMs; }

    // The order of these members matters: win is destroyed before device, and selection below
    // refers into win, which therefore has to be declared above it.
    pbtest::FakeDevice device;
    pbtest::WindowHost win;
    KvIndexObject &selection = win.selection;
    DeviceIteminfo *dev = nullptr;
    kvChannelData *channel = nullptr;
    QWidget *host = nullptr;
    Widget_Playback_TimeCtrl *timeCtrl = nullptr;
    Widget_Playback_Video *window = nullptr;
    std::vector<kv_rect> areas;
};

qint64 WindowTools::s_nowMs = 0;

// Areas are fractions of the picture from 0 to 1, worked out from pixels, so they are compared
// with a small tolerance and not for equality.
bool sameArea(const kv_rect &a, float l, float t, float r, float b)
{
    return qAbs(a.left - l) < 1e-5f && qAbs(a.top - t) < 1e-5f && qAbs(a.right - r) < 1e-5f &&
           qAbs(a.bottom - b) < 1e-5f;
}

TEST_F(WindowTools, the_painter_switch_a_given_area_and_the_overlay_s_channel_reach_their_targets)
{
    auto *v = qobject_cast<Widget_Video *>(view());
    ASSERT_NE(v, nullptr);
    window->SwitchPainter(false);
    EXPECT_TRUE(v->isRenderBySdk());
    window->SwitchPainter(true);
    EXPECT_FALSE(v->isRenderBySdk());

    const kv_rect area{0.25f, 0.125f, 0.75f, 0.5f};
    window->SetArea(&area);
    EXPECT_TRUE(areas.empty()) << "no session, nothing to show";
    playDay();
    // Starting the session may send an area of its own; clearing here makes the count below speak
    // of SetArea alone.
    areas.clear();
    window->SetArea(&area);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_TRUE(sameArea(areas.back(), 0.25f, 0.125f, 0.75f, 0.5f));
    // A null area is ignored: it neither reaches the player nor resets the picture, so the count
    // stays at 1.
    window->SetArea(nullptr);
    EXPECT_EQ(areas.size(), 1u);

    // A channel dropped on the smart-search overlay asks for a search in this window.
    window->setSmartSearchEnable(true);
    ASSERT_NE(window->smartRect(), nullptr);
    // The selector knows just the dropped channel. The window adds itself and the drag flag, so
    // the receiver can tell which window is to show the search.
    std::vector<std::tuple<kvChannelData *, QWidget *, bool>> asked;
    QObject::connect(window, &Widget_Playback_Video::searhRequest, window,
                     [&](kvChannelData *c, QWidget *w, bool drag) { asked.emplace_back(c, w, drag); });
    emit window->smartRect()->SendSearchVideoSig(channel);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(std::get<0>(asked[0]), channel);
    EXPECT_EQ(std::get<1>(asked[0]), window);
    EXPECT_TRUE(std::get<2>(asked[0]));
}

TEST_F(WindowTools, zoom_and_cut_out_need_a_session)
{
    window->videoZoom();
    EXPECT_FALSE(window->isZoomMode());
    EXPECT_EQ(lastMessage(), LoadStringFromID(787));
    // Empties the text, as the next check expects the same message 787 and would otherwise pass on
    // the one left by the zoom attempt.
    if (Msg()->popup())
        if (Widget_Popup *shown = Msg()->popup())
        shown->textLabel()->clear();
    window->videoScreenShot(false);
    EXPECT_FALSE(window->isScreenShotMode());
    EXPECT_EQ(lastMessage(), LoadStringFromID(787));
}

// Drives one window through a chain of drags in which each step starts from the zoom the previous
// one left. The rows cannot be reordered: the refused drag needs the 4 x 4 view before it, and the
// last row needs a release shortly before its own.
TEST_F(WindowTools, zoom_drags_follow_the_zoom_rules)
{
    playDay();
    Widget_Playback_Video::setZoomClock(&WindowTools::clock);
    window->videoZoom();
    ASSERT_TRUE(window->isZoomMode());
    const QSize v = view()->size();
    struct Step {
        const char *name;
        QPoint from, to;
        qint64 msSinceLast;
        bool sends;  // a new view area goes to the player
        bool whole;  // that area is the whole picture
        QRect zoom;  // the shown part afterwards (null: whole picture)
    };
    // From (100, 100) to (104, 104) makes a 4 x 4 part, the smallest size taken here; a side of 3
    // px already counts as a click. Inside this view any further part is at most 4 px wide, below
    // the 10 px a deeper zoom needs, so the second step is refused and leaves the view as it was.
    const QRect first(100, 100, 4, 4);
    const std::vector<Step> steps = {
        {"a first zoom takes 4 x 4", {100, 100}, {104, 104}, 1000, true, false, first},
        {"deeper results under 10 px are refused", {0, 0}, {200, 200}, 1000, false, false, first},
        {"a click returns to the whole picture", {50, 50}, {50, 50}, 1000, true, true, QRect()},
        {"a drag of 3 px in one direction is a click", {50, 50}, {53, 80}, 1000, true, true, QRect()},
        {"a second zoom in the whole picture", {0, 0}, {v.width() / 2, v.height() / 2}, 1000, true, false,
         QRect(0, 0, v.width() / 2, v.height() / 2)},
        {"two releases within 300 ms return to the whole picture", {10, 10}, {200, 200}, 100, true, true, QRect()},
    };
    for (const Step &s : steps) {
        areas.clear();
        // The clock stands at 1000, 2000 and so on up to 5000 at the first five releases and at
        // 5100 at the last. That final gap of 100 ms is under 300, so the release returns to the
        // whole picture although the drag itself spans 190 px.
        s_nowMs += s.msSinceLast;
        dragOnView(s.from, s.to);
        // Fatal, because areas.back() below must not be read from an empty list.
        ASSERT_EQ(!areas.empty(), s.sends) << s.name;
        // The whole picture is sent as the area 0, 0, 1, 1, while the window itself keeps a null
        // rectangle for it; both forms are checked.
        if (s.sends && s.whole)
            EXPECT_TRUE(sameArea(areas.back(), 0, 0, 1, 1)) << s.name;
        if (s.sends && !s.whole)
            EXPECT_FALSE(sameArea(areas.back(), 0, 0, 1, 1)) << s.name;
        EXPECT_EQ(window->zoomRect(), s.zoom) << s.name;
        EXPECT_TRUE(window->zoomDragRect().isNull()) << s.name;
        EXPECT_TRUE(window->isZoomMode()) << s.name;
    }
}

// Follows one window from zoom to cut-out, back to zoom and on to the quiet cut-out. Entering a
// mode leaves the other, tells the new one by number (1 for cut-out, 2 for zoom), and gives the
// player the whole picture back when a zoom ends.
TEST_F(WindowTools, zoom_and_cut_out_exclude_each_other)
{
    playDay();
    QSignalSpy switched(window, &Widget_Playback_Video::sendSetScreenShotorZoom);
    QSignalSpy pause(window, &Widget_Playback_Video::pauseOrStartPreview);
    window->videoZoom();
    // Whatever area entering the zoom sent is dropped here, so the one found below comes from
    // leaving it.
    areas.clear();
    window->videoScreenShot(false);
    EXPECT_TRUE(window->isScreenShotMode());
    EXPECT_FALSE(window->isZoomMode());
    ASSERT_EQ(switched.count(), 1);
    EXPECT_EQ(switched.at(0).at(0).toInt(), 1);
    ASSERT_FALSE(areas.empty());
    EXPECT_TRUE(sameArea(areas.back(), 0, 0, 1, 1));
    ASSERT_EQ(pause.count(), 1);
    EXPECT_FALSE(pause.at(0).at(0).toBool()); // the mode begins
    window->videoZoom();
    EXPECT_TRUE(window->isZoomMode());
    EXPECT_FALSE(window->isScreenShotMode());
    ASSERT_EQ(switched.count(), 2);
    EXPECT_EQ(switched.at(1).at(0).toInt(), 2);
    window->videoScreenShot(true); // the quiet form emits nothing
    // One signal for the start of the cut-out mode and one for its end when the zoom took over
    // make 2. The quiet call in between adds none.
    EXPECT_EQ(pause.count(), 2);
    window->stop();
    EXPECT_FALSE(window->isZoomMode());
    EXPECT_FALSE(window->isScreenShotMode());
}

TEST_F(WindowTools, cut_out_grabs_inside_its_frame_and_small_frames_are_dropped)
{
    playDay();
    QRect grabbed;
    // The hook is a lambda without captures, so it reaches the test's rectangle through a static
    // pointer.
    static QRect *s_grabbed = nullptr;
    s_grabbed = &grabbed;
    Widget_Playback_Video::setShotGrab([](QWidget *, const QRect &area) {
        *s_grabbed = area;
        QPixmap p(area.size());
        p.fill(Qt::red);
        return p;
    });
    int dialogs = 0;
    QSize shown;
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        ++dialogs;
        auto *pic = qobject_cast<KvPlayBackScreenShotPic *>(d->contentWidget());
        // The size is taken while the dialog is open, as its widget need not outlive the runner.
        if (pic && pic->imageLabel()->pixmap())
            shown = pic->imageLabel()->pixmap()->size();
        return int(ResultCancelled); // the operator leaves with Exit: nothing is written
    });
    window->videoScreenShot(false);
    // 8 px wide and 190 px high: one narrow side is enough to drop the frame, and no viewer opens
    // for it.
    dragOnView(QPoint(10, 10), QPoint(18, 200)); // 8 px wide
    EXPECT_TRUE(window->screenShotRect().isNull());
    dragOnView(QPoint(20, 30), QPoint(5000, 5000)); // stops at the window's edges
    // The viewer opens some time after the release, so the test has to run the event loop for it.
    // One dialog after two drags also shows that the narrow frame opened none.
    ASSERT_TRUE(kvtest::waitUntil([&] { return dialogs == 1; }, 10000));
    // The drag to (5000, 5000) is held at the window's width and 20 px above its lower edge.
    const int right = window->width();
    const int bottom = window->height() - 20;
    // The grab lies 2 px inside the frame on every side, so the frame's own line is not in the
    // picture: it begins at 22 and 32 instead of 20 and 30, and both sides are 4 px shorter. A
    // window 704 px wide gives 704 - 20 - 4 = 680.
    EXPECT_EQ(grabbed, QRect(22, 32, right - 20 - 4, bottom - 30 - 4));
    // expandedTo takes the larger value of each side, so this holds exactly when the shown picture
    // is at least 300 wide and 300 high. It fails for an unset size too, which is -1 x -1.
    EXPECT_EQ(shown, QSize(300, 300).expandedTo(shown)); // fills the picture label
    EXPECT_TRUE(window->screenShotRect().isNull());
    EXPECT_TRUE(window->isScreenShotMode()); // ready for the next frame
}

// A cut-out kept (Save in its viewer) onto a picture folder whose disk
// cannot take it whole (no room left: the picture fails at its close): the
// picture folder is named full and no cut picture is left.
TEST_F(WindowTools, a_cut_out_the_disk_cannot_take_whole_names_the_full_folder_and_leaves_no_cut_picture)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    QSettings *ini = KvAppSettingItemBase::settings();
    ASSERT_NE(ini, nullptr);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString disk = root.path() + QStringLiteral("/disk");
    // A disk of 4 MiB, big enough for the folders and small enough to be filled up quickly.
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 4LL << 20));
    const QString folder = disk + QStringLiteral("/picture");
    ini->setValue(QStringLiteral("file/picture"), folder);
    playDay();
    Widget_Playback_Video::setShotGrab([](QWidget *, const QRect &area) {
        // Colours that change from pixel to pixel, so that the encoded picture does not shrink to
        // next to nothing as a flat area would.
        QImage noise(area.size(), QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
        return QPixmap::fromImage(noise);
    });
    int dialogs = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *) {
        ++dialogs;
        // The day's folder is there by now: only the picture finds the disk full.
        kvtest::fillDisk(disk, 0);
        return int(ResultConfirmed);
    });
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    window->videoScreenShot(false);
    dragOnView(QPoint(20, 30), QPoint(300, 240));
    ASSERT_TRUE(kvtest::waitUntil([&] { return dialogs == 1; }, 10000));
    // The message comes after the dialog has closed, so it is awaited separately; the label was
    // emptied above, so any text is new.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return Msg()->popup() && !Msg()->popup()->textLabel()->text().isEmpty(); }, 10000));
    EXPECT_EQ(Msg()->popup()->textLabel()->text(),
              QStringLiteral("Snapshot not saved: %1 is on a full disk.").arg(kvwritefolder::shortPath(folder)));
    QStringList left;
    // Hidden files have to be listed too, since the filler's name begins with a dot. Finding that
    // file alone proves that no partly written picture stayed behind.
    for (QDirIterator it(disk, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        left << QFileInfo(it.next()).fileName();
    EXPECT_EQ(left, QStringList{QStringLiteral(".filler")});
    // The setting outlives the test, while the folder it names goes with the temporary directory.
    ini->remove(QStringLiteral("file/picture"));
}

TEST_F(WindowTools, draw_hooks_read_the_modes_while_the_gui_changes_them)
{
    playDay();
    std::atomic<bool> done{false};
    // Stands in for the player, whose own thread calls the draw hooks. It keeps reading the modes
    // and rectangles while the loop below changes them, so this part checks by getting through and
    // asserts no values.
    std::thread player([&] {
        while (!done.load()) {
            window->drawRectForZoom();
            window->drawRectForScreenShot();
        }
    });
    // Each round zooms with a complete drag, switches to cut-out, and leaves that mode in the
    // middle of a drag. The thread thus meets modes that end while a rubber band is still up.
    for (int i = 0; i < 40; ++i) {
        window->videoZoom();
        press(QPoint(10, 10));
        move(QPoint(60 + i, 60 + i));
        release(QPoint(60 + i, 60 + i));
        window->videoScreenShot(true);
        press(QPoint(10, 10));
        move(QPoint(70, 70 + i));
        window->videoScreenShot(true);
    }
    // Must be set before join(), or the thread's loop would not end.
    done = true;
    player.join();
    // A rubber band drawn while it was dragged reaches the player in red.
    window->videoZoom();
    press(QPoint(0, 0));
    move(QPoint(view()->width() / 2, view()->height() / 2));
    // Counted after the thread has ended, so the one call more can come from this thread alone.
    // The drag is left without a release because the rubber band exists only while the button is
    // down.
    const int before = FakeSdk::instance().count("kv_draw_rect");
    window->drawRectForZoom();
    EXPECT_EQ(FakeSdk::instance().count("kv_draw_rect"), before + 1);
    window->drawRectForScreenShot(); // not in cut-out mode: nothing
    EXPECT_EQ(FakeSdk::instance().count("kv_draw_rect"), before + 1);
}

TEST_F(WindowTools, clip_and_snapshot_send_their_requests)
{
    playDay();
    // The player refuses the start: the window must stay out of recording and report false, so
    // that a record button does not stay lit.
    FakeSdk::instance().answerWith("kv_start_record", -1);
    QSignalSpy recording(window, &Widget_Playback_Video::updateVideoRecord);
    window->record();
    EXPECT_FALSE(window->isRecording());
    ASSERT_EQ(FakeSdk::instance().count("kv_start_record"), 1);
    const QJsonObject request =
        QJsonDocument::fromJson(QByteArray(FakeSdk::instance().callsOf("kv_start_record").back().texts.at(0).c_str()))
            .object();
    const QString clip = request.value(QStringLiteral("file name")).toString();
    EXPECT_FALSE(clip.isEmpty());
    // The still picture of a clip has the clip's name with the last suffix replaced, so "x.mp4"
    // would go with "x.png".
    EXPECT_EQ(request.value(QStringLiteral("picture name")).toString(),
              clip.left(clip.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".png"));
    EXPECT_TRUE(request.contains(QStringLiteral("max single file size")));
    ASSERT_EQ(recording.count(), 1);
    EXPECT_FALSE(recording.at(0).at(0).toBool());

    FakeSdk::instance().answerWith("kv_start_record", 0);
    window->record();
    EXPECT_TRUE(window->isRecording());
    window->stop(); // the clip ends with the session
    EXPECT_FALSE(window->isRecording());
    // One stop for two starts: the refused one opened nothing that would need closing.
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_record_ex"), 1);
    EXPECT_TRUE(channel->getHasRecord());
}

// A clip the player could not start in its record folder names the folder
// and why, whether saved paths are shown or not: "could not be started"
// alone, or nothing at all with the paths hidden, left the operator
// guessing at a full disk or a missing folder.
TEST_F(WindowTools, a_clip_that_cannot_be_started_names_its_folder_and_the_reason)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    QSettings *ini = KvAppSettingItemBase::settings();
    ASSERT_NE(ini, nullptr);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    playDay();
    // The player refuses the start, as it does on such a folder.
    FakeSdk::instance().answerWith("kv_start_record", -1);
    // Run for each refusing folder. The expected text comes from the folder's row and is filled
    // with the shortened path; record() leaves the window out of recording, so the next call is
    // again a start and not a stop.
    auto tryClip = [this](const pbtest::RefusingRecordFolder &c, const QString &folder) {
        window->record();
        EXPECT_FALSE(window->isRecording());
        EXPECT_EQ(lastMessage(), LoadStringFromID(c.text).arg(kvwritefolder::shortPath(folder)));
    };
    auto afterBoth = [](const pbtest::RefusingRecordFolder &c, const QString &) {
        if (Msg()->popup())
            kvtest::savePicture(Msg()->popup()->grab().toImage(),
                                QStringLiteral("playback_clip_not_started_%1.png").arg(QLatin1String(c.name)));
    };
    // A fatal failure inside the helper would otherwise let this test go on, since it ends just
    // the function it happens in.
    ASSERT_NO_FATAL_FAILURE(pbtest::tryClipsInRefusingFolders(ini, root.path(), tryClip, afterBoth));
    ini->remove(QStringLiteral("gen/showsavepath"));
    pbtest::releaseRecordFolders(root.path());
}

// A snapshot's file name ends in the channel's stream type, as the file
// page's search and the other snapshot writers name theirs.
TEST_F(WindowTools, a_snapshot_is_named_with_the_channels_stream_type)
{
    playDay();
    channel->setStreamType(1);
    window->capture();
    ASSERT_EQ(FakeSdk::instance().count("kv_capture_picture"), 1);
    const QString path =
        QJsonDocument::fromJson(QByteArray(FakeSdk::instance().callsOf("kv_capture_picture").back().texts.at(0).c_str()))
            .object()
            .value(QStringLiteral("picture name"))
            .toString();
    // completeBaseName cuts off the last suffix alone, so what remains ends in the stream type:
    // "_1" after setStreamType(1). The name begins with the channel's ID and an underscore.
    const QString base = QFileInfo(path).completeBaseName();
    EXPECT_TRUE(base.endsWith(QStringLiteral("_1"))) << qPrintable(path);
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QString::number(channel->getID()) + QLatin1Char('_')))
        << qPrintable(path);
}

// Clips saved in a folder of fresh databases and listed in the client's
// manual record table; the session's play time is unscripted afterwards.
struct ManualClips {
    dbtest::Databases dbs;
    KvLocalManualRecordFileInfoTable manual;
    // Read when the object is made, before the constructor body changes the default, so it holds
    // the value the destructor has to put back.
    const QString savedVideo = KvAppSettings::instance()->file_video.defaultValue();
    ManualClips()
    {
        // The video folder is there, as the client's start makes its own.
        QDir().mkpath(dbs.dir() + QStringLiteral("/video"));
        KvAppSettings::instance()->file_video.setDefaultValue(dbs.dir() + QStringLiteral("/video"));
        Model_ServiceLocator::setManualRecordFile(&manual);
    }
    // Runs at the end of the test body, ahead of the fixture's TearDown. The table is unregistered
    // before the member itself is destroyed, and the time script is replaced because the tests'
    // scripts refer to locals that end with the body; a window asked for its time later gets a
    // plain failure.
    ~ManualClips()
    {
        KvAppSettings::instance()->file_video.setDefaultValue(savedVideo);
        Model_ServiceLocator::setManualRecordFile(nullptr);
        FakeSdk::instance().script("kv_get_current_time", [](FakeCall &) { return std::intptr_t(-1); });
    }
};

TEST_F(WindowTools, the_manual_record_spans_the_sessions_own_play_times)
{
    ManualClips clips;
    ASSERT_TRUE(clips.dbs.ok());
    KvLocalManualRecordFileInfoTable &manual = clips.manual;
    playDay();
    // The title shows a time the session has since left behind: the clip
    // takes its start and end from the session, not from the title.
    QByteArray sessionTime = "2024-03-05 08:00:00";
    int answer = 0;
    FakeSdk::instance().script("kv_get_current_time", [&](FakeCall &call) {
        // The call passes a buffer and its size. qstrncpy keeps to that size and ends the text
        // with a null, which a plain copy of a longer text would not.
        char *buf = static_cast<char *>(call.pointers.at(1));
        qstrncpy(buf, sessionTime.constData(), size_t(call.numbers.at(0)));
        return std::intptr_t(answer);
    });
    window->SetTitelTime();
    ASSERT_EQ(window->titleTime(), QStringLiteral("2024-03-05 08:00:00"));
    // The title still says 08:00:00 when the clip starts. The stored row must begin at 08:20:17
    // and end at 08:21:42, the times the session gives at the two record() calls.
    sessionTime = "2024-03-05 08:20:17";
    window->record();
    ASSERT_TRUE(window->isRecording());
    // The fake player writes nothing: the clip file stands in for it.
    QDir().mkpath(QFileInfo(window->recordFilePath()).path());
    // Opened and closed at once: an empty file is enough for the clip to be found at its path.
    QFile clip(window->recordFilePath());
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    clip.close();
    sessionTime = "2024-03-05 08:21:42";
    window->record();
    ASSERT_FALSE(window->isRecording());
    QList<KvLocalRecordFileInfo> rows;
    // The row is written after record() has returned, so the table is asked again until it shows
    // up.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            rows = manual.GetManualRecordbyChid(channel->getID(), QDate(2024, 3, 5), QDate::currentDate());
            return !rows.isEmpty();
        },
        10000));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].start, QDateTime(QDate(2024, 3, 5), QTime(8, 20, 17)));
    EXPECT_EQ(rows[0].end, QDateTime(QDate(2024, 3, 5), QTime(8, 21, 42)));

    // A session that cannot tell its time gives the wall clock.
    answer = -1;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QDateTime now = window->getCurRemoteTime();
    EXPECT_GE(now, before);
    EXPECT_LE(now, QDateTime::currentDateTime().addSecs(1));
}

TEST_F(WindowTools, the_title_update_moves_the_pointer_and_stops_at_the_end_of_the_span)
{
    struct Case {
        const char *now;
        bool playing;
    };
    // The span ends at 10:00:00, and play stops from one second before it: 09:59:58 still plays,
    // 09:59:59 does not. A time beyond the end stops as well, for a player that skips the last
    // second.
    const Case cases[] = {{"2024-03-05 09:59:57", true},
                          {"2024-03-05 09:59:58", true},
                          {"2024-03-05 09:59:59", false},
                          {"2024-03-05 10:00:05", false}};
    QByteArray sessionTime;
    FakeSdk::instance().script("kv_get_current_time", [&](FakeCall &call) {
        qstrncpy(static_cast<char *>(call.pointers.at(1)), sessionTime.constData(), size_t(call.numbers.at(0)));
        return std::intptr_t(0);
    });
    addRecord("2024-03-05 08:00:00", "2024-03-05 10:00:00");
    window->setStartRecoedInfo(QStringLiteral("2024-03-05 00:00:00"), QStringLiteral("2024-03-05 10:00:00"),
                               QStringLiteral("main stream"), 0xFFFFFFFFu, QJsonArray());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now);
        // The row for 09:59:59 has stopped the window, so the row after it needs a new session.
        if (!window->isPlaying())
            ASSERT_TRUE(window->play());
        sessionTime = c.now;
        window->SetTitelTime();
        EXPECT_EQ(window->isPlaying(), c.playing);
        // The first 11 characters are the date and a blank; what follows is the time, such as
        // "09:59:57".
        if (c.playing)
            EXPECT_EQ(timeCtrl->getCurPlayTime(0), QTime::fromString(QLatin1String(c.now + 11), QStringLiteral("hh:mm:ss")));
    }
    // A session that cannot tell its time leaves title and pointer alone.
    ASSERT_TRUE(window->play());
    sessionTime = "2024-03-05 08:30:00";
    window->SetTitelTime();
    // Unlike getCurRemoteTime(), which then falls back to the wall clock, the title update does
    // nothing on a failure. Title and pointer keep the 08:30:00 of the update before, and the
    // session goes on.
    FakeSdk::instance().script("kv_get_current_time", [](FakeCall &) { return std::intptr_t(-1); });
    window->SetTitelTime();
    EXPECT_TRUE(window->isPlaying());
    EXPECT_EQ(window->titleTime(), QStringLiteral("2024-03-05 08:30:00"));
    EXPECT_EQ(timeCtrl->getCurPlayTime(0), QTime(8, 30, 0));
    window->stop();
}

// ---- smart search wiring ----

// In smart-search playback the title update skips the gaps between the
// hits: the pointer goes to the next hit, that position is reported through
// the time control (whose seek requests the page follows), and a jump to or
// past the end of the span ends the play.
TEST_F(WindowTools, smart_playback_reports_the_jump_over_a_gap_between_hits)
{
    QByteArray sessionTime;
    FakeSdk::instance().script("kv_get_current_time", [&](FakeCall &call) {
        qstrncpy(static_cast<char *>(call.pointers.at(1)), sessionTime.constData(), size_t(call.numbers.at(0)));
        return std::intptr_t(0);
    });
    window->setSmartSearchEnable(true);
    addRecord("2024-03-05 08:00:00", "2024-03-05 08:10:00");
    addRecord("2024-03-05 09:00:00", "2024-03-05 09:10:00");
    struct Case {
        const char *spanEnd;
        bool playing;
    } cases[] = {{"2024-03-05 23:59:59", true}, {"2024-03-05 09:00:00", false}};
    // Both rows jump from 08:30 to the second hit at 09:00:00. With the span open until the end of
    // the day the play goes on there; with a span that ends at exactly 09:00:00 the jump lands on
    // its end and the play is over. The jump is reported in both.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.spanEnd);
        window->setStartRecoedInfo(QStringLiteral("2024-03-05 00:00:00"), QLatin1String(c.spanEnd),
                                   QStringLiteral("main stream"), 0xFFFFFFFFu, QJsonArray());
        ASSERT_TRUE(window->play());
        // Made anew in each pass, so the counts start at zero again.
        QSignalSpy reported(timeCtrl, &Widget_Playback_TimeCtrl::SendChangePos);
        sessionTime = "2024-03-05 08:05:00"; // inside the first hit: no jump
        window->SetTitelTime();
        EXPECT_EQ(reported.count(), 0);
        EXPECT_EQ(timeCtrl->getCurPlayTime(0), QTime(8, 5, 0));
        sessionTime = "2024-03-05 08:30:00"; // in the gap
        window->SetTitelTime();
        ASSERT_EQ(reported.count(), 1);
        EXPECT_EQ(reported.at(0).at(0).toTime(), QTime(9, 0, 0));
        EXPECT_EQ(reported.at(0).at(1).toInt(), 0);
        EXPECT_FALSE(reported.at(0).at(2).toBool());
        EXPECT_EQ(window->isPlaying(), c.playing);
        if (c.playing)
            EXPECT_EQ(timeCtrl->getCurPlayTime(0), QTime(9, 0, 0));
        window->stop();
    }
    // A window given another time control reports there only.
    Widget_Playback_TimeCtrl other(nullptr, 1);
    // The window passes its position signal on to the time control it was given last. The old one
    // must be disconnected, or a page would follow the same jump twice.
    window->setTimeControl(&other);
    window->setStartRecoedInfo(QStringLiteral("2024-03-05 00:00:00"), QStringLiteral("2024-03-05 23:59:59"),
                               QStringLiteral("main stream"), 0xFFFFFFFFu, QJsonArray());
    QSignalSpy old(timeCtrl, &Widget_Playback_TimeCtrl::SendChangePos);
    QSignalSpy moved(&other, &Widget_Playback_TimeCtrl::SendChangePos);
    emit window->SendChangeSmartRecordPos(QTime(9, 0, 0), 0, false);
    EXPECT_EQ(old.count(), 0);
    EXPECT_EQ(moved.count(), 1);
    // Needed before the test returns: the other control is a local and ends here, while the window
    // lives on until TearDown.
    window->setTimeControl(timeCtrl);
}

// Takes a smart-search window from no recordings (message 1271) over recordings without play
// (1272) to a running session, the one state in which its selector can be used, and back again.
TEST_F(WindowTools, smart_window_shows_its_selector_while_playing_and_forwards_drags)
{
    window->setSmart(true);
    window->setSmartSearchEnable(true);
    ASSERT_NE(window->smartRect(), nullptr);
    EXPECT_FALSE(window->isCanOperateSmartSearch());
    EXPECT_EQ(lastMessage(), LoadStringFromID(1271));
    addRecord("2024-03-05 08:00:00", "2024-03-05 09:00:00");
    EXPECT_FALSE(window->isCanOperateSmartSearch());
    EXPECT_EQ(lastMessage(), LoadStringFromID(1272));
    QSignalSpy overlay(window, &Widget_Playback_Video::SmartPlaySig);
    bool shownAtSignal = false;
    // Looks at the overlay during the signal and not after it, so a signal sent before the overlay
    // is shown would be noticed.
    QObject::connect(window, &Widget_Playback_Video::SmartPlaySig, window,
            [&](bool on) { shownAtSignal = on && window->smartRect()->isVisible(); });
    ASSERT_TRUE(window->play());
    ASSERT_EQ(overlay.count(), 1);
    EXPECT_TRUE(overlay.at(0).at(0).toBool());
    EXPECT_TRUE(shownAtSignal) << "the overlay is up when its signal goes";
    EXPECT_TRUE(window->isCanOperateSmartSearch());
    EXPECT_TRUE(window->smartRect()->isVisible());
    EXPECT_EQ(window->smartRect()->geometry(), view()->geometry());
    // The events go to the video view and not to the overlay, so the window has to hand them on.
    // The drag runs through the top row from the first to the last column, which fills row 0.
    dragOnView(QPoint(1, 1), QPoint(view()->width() - 1, 5));
    EXPECT_EQ(window->getSmartRegion()[0], widget_playback_SmartRect::kFullRow);
    host->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_smart_selector.png"));
    window->updateSmartWndRect(1);
    EXPECT_EQ(window->getSmartRegion()[0], 0u);
    // Ends the play as well as the selector: the overlay is hidden and its signal comes a second
    // time, now with false.
    window->updateSmartWndState();
    EXPECT_FALSE(window->isPlaying());
    EXPECT_FALSE(window->smartRect()->isVisible());
    ASSERT_EQ(overlay.count(), 2);
    EXPECT_FALSE(overlay.at(1).at(0).toBool());
}

// ---- record tags ----

TEST_F(WindowTools, a_cancelled_tag_dialog_posts_nothing_and_a_named_one_asks_first)
{
    playDay();
    int dialogs = 0;
    QString timeShown;
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        ++dialogs;
        auto *tag = qobject_cast<KvTagWidget *>(d->contentWidget());
        if (!tag)
            return int(ResultCancelled);
        if (auto *time = tag->findChild<QLabel *>(QStringLiteral("lab_Time")))
            timeShown = time->text();
        tag->nameEdit()->setText(QStringLiteral("gate"));
        return int(ResultCancelled);
    });
    QSignalSpy asked(window, &Widget_Playback_Video::AddTagSig);
    // The dialog shows the tag's moment in the operator's date format.
    const QString savedFormat = KvDate::s_DateFormat;
    KvDate::s_DateFormat = QStringLiteral("dd.MM.yyyy");
    window->AddTagPlayRecord(false);
    KvDate::s_DateFormat = savedFormat;
    EXPECT_EQ(dialogs, 1);
    // The signal is sent although the dialog was cancelled, so it tells that a tag was asked for
    // and not that one was made.
    EXPECT_EQ(asked.count(), 1);
    // The date is fixed by the window's day, 2024-03-05 in the format set above; the time of day
    // is matched by its shape alone.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^05\\.03\\.2024 \\d\\d:\\d\\d:\\d\\d$")).match(timeShown).hasMatch())
        << timeShown.toStdString();
    window->AddTagPlayRecord(true); // no dialog
    EXPECT_EQ(dialogs, 1);
}

// ---- workstation files ----

KvLocalRecordFileInfo localFile(const QString &path, const char *start, const char *end, int type)
{
    KvLocalRecordFileInfo f;
    f.path = path;
    f.start = QDateTime::fromString(QLatin1String(start), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    f.end = QDateTime::fromString(QLatin1String(end), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    f.saveStartTime = f.start;
    f.saveTime = f.end;
    f.recordType = type;
    f.hasTimes = true;
    return f;
}

// The window in local mode with one workstation file of the day, repaired.
void loadWorkstationFile(Widget_Playback_Video *window)
{
    window->setPlayMode(false);
    window->setLocalFiles({localFile(QStringLiteral("/rec/a.mp4"), "2024-03-05 08:00:00", "2024-03-05 08:10:00", 41)});
    QSignalSpy finished(window, &Widget_Playback_Video::repairFileFinish);
    window->resetTimeCtrlBarRespone();
    ASSERT_TRUE(kvtest::waitUntil([&] { return finished.count() == 1; }, 10000));
}

TEST_F(WindowTools, repaired_workstation_files_become_bars_and_a_dropped_list_is_ignored)
{
    QSignalSpy finished(window, &Widget_Playback_Video::repairFileFinish);
    // An empty list finishes within the call itself, which is why the count is checked without
    // waiting.
    window->resetTimeCtrlBarRespone(); // nothing to repair
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(window->keepsChannel());

    // Given out of order and with paths that do not exist: every file still counts as repaired,
    // and the bars come out sorted as 08:00, 10:00 and 12:00. The sorted bars are thus of the
    // types 47, 46 and 41.
    const QList<KvLocalRecordFileInfo> files{
        localFile(QStringLiteral("/nonexistent/b.rf"), "2024-03-05 10:00:00", "2024-03-05 10:30:00", 46),
        localFile(QStringLiteral("/nonexistent/a.rf"), "2024-03-05 08:00:00", "2024-03-05 08:30:00", 47),
        localFile(QStringLiteral("/nonexistent/c.rf"), "2024-03-05 12:00:00", "2024-03-05 12:30:00", 41)};
    window->setLocalFiles(files);
    window->resetTimeCtrlBarRespone();
    ASSERT_TRUE(kvtest::waitUntil([&] { return finished.count() == 2; }, 10000));
    EXPECT_EQ(window->repairedCount(), 3);
    EXPECT_TRUE(window->keepsChannel()) << "shown recordings open the control bar and the menu";
    const QList<_recfile_info_t> *bars = timeCtrl->getAllRecFiles(0);
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->size(), 3);
    EXPECT_EQ(bars->at(0).beginText, QStringLiteral("2024-03-05 08:00:00")); // ordered by start
    EXPECT_EQ(bars->at(0).fillColor, bars->at(1).fillColor);                // types 46 and 47
    EXPECT_EQ(bars->at(2).fillColor.rgba(), qRgb(0, 128, 0));

    // The channel changes while the worker repairs: its answer is dropped.
    timeCtrl->ClearWndRecFile(0);
    window->setLocalFiles(files);
    window->resetTimeCtrlBarRespone();
    auto *worker = window->findChild<repairRecFile *>();
    ASSERT_NE(worker, nullptr);
    QSignalSpy repaired(worker, &repairRecFile::spanRepaired);
    // Dropping the channel while the worker is busy makes its coming answer stale. If it were
    // still taken, the bars of the old files would appear in a window that has no channel any
    // more.
    window->clearChannel();
    ASSERT_TRUE(kvtest::waitUntil([&] { return repaired.count() == 1; }, 10000));
    // Gives a queued answer the chance to arrive, so the counts below mean that it was dropped and
    // not that it is still on its way.
    QCoreApplication::processEvents();
    EXPECT_EQ(timeCtrl->getAllRecFilesCount(0), 0);
    EXPECT_EQ(finished.count(), 2);
    EXPECT_TRUE(window->shownLocalFiles().isEmpty());
}

// ---- the tool strip ----

class ControlBar : public WindowTools {
protected:
    // Adds a second window next to the fixture's own, with the same channel and time control but
    // index 1, and one tool strip for both. The strip is an event filter on each window and learns
    // from their enter and leave events where the mouse is. The base SetUp has to run first, as it
    // builds the host and sets the protocol that is changed here.
    void SetUp() override
    {
        WindowTools::SetUp();
        dev->m_realProtocol = 0; // not the media port: tags may show
        QJsonObject reply{{QStringLiteral("support_record_tag"), true}};
        second = new Widget_Playback_Video(host, &selection);
        second->setWndIndex(1);
        second->setTimeControl(timeCtrl);
        second->setChannel(channel);
        second->setStartRecoedInfo(QStringLiteral("2024-03-05 00:00:00"), QStringLiteral("2024-03-05 23:59:59"),
                                   QStringLiteral("main stream"), 0xFFFFFFFFu, QJsonArray());
        static_cast<QVBoxLayout *>(host->layout())->insertWidget(1, second, 1);
        bar = new Widget_Playback_Controlbar(host);
        bar->hide();
        bar->setParent1(host);
        for (Widget_Playback_Video *w : {window, second}) {
            w->installEventFilter(bar);
            w->showVideoCtrlBar(true);
        }
        // Lets the layout place both windows, since the tests aim the mouse at their geometry.
        QCoreApplication::processEvents();
        addRecord("2024-03-05 08:00:00", "2024-03-05 09:00:00");
        addRecordTo(1, "2024-03-05 08:00:00", "2024-03-05 09:00:00");
        ASSERT_TRUE(window->play());
        ASSERT_TRUE(second->play());
    }
    // Like addRecord(), for the window with the given index; the texts and the colour are left at
    // their defaults, as the strip's tests do not look at them.
    void addRecordTo(int index, const char *begin, const char *end)
    {
        _recfile_info_t f;
        f.detail.begin = Model_ServiceLocator::getDateTime(QLatin1String(begin));
        f.detail.end = Model_ServiceLocator::getDateTime(QLatin1String(end));
        const unsigned int none[4] = {0, 0, 0, 0};
        timeCtrl->AddWndRecTime(index, f, 1, none, nullptr);
    }
    // The mouse moves into a window: Qt's enter event with the cursor there.
    void enter(Widget_Playback_Video *w)
    {
        QCursor::setPos(host->mapToGlobal(w->geometry().center()));
        QEvent e(QEvent::Enter);
        QCoreApplication::sendEvent(w, &e);
    }
    // The cursor is moved before the event is sent, so whoever handles the leave event finds the
    // mouse at its new place already.
    void leaveTo(Widget_Playback_Video *w, QPoint globalPos)
    {
        QCursor::setPos(globalPos);
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(w, &e);
    }
    Widget_Video_Controlbar *strip() const { return bar->getVideoControlbar(); }

    Widget_Playback_Video *second = nullptr;
    Widget_Playback_Controlbar *bar = nullptr;
};

TEST_F(ControlBar, follows_the_mouse_from_window_to_window_and_hides_after_leaving)
{
    enter(window);
    EXPECT_EQ(bar->currentWindow(), window);
    EXPECT_EQ(strip()->parentWidget(), window);
    EXPECT_TRUE(strip()->isVisible());
    EXPECT_TRUE(window->isControlBarOver());
    // The strip leaves 1 px free at the left, the right and the bottom, so the window's border
    // stays visible: a window 352 px wide would get a strip of 350 px at x = 1.
    EXPECT_EQ(strip()->width(), window->width() - 2);
    EXPECT_EQ(strip()->x(), 1);
    EXPECT_EQ(strip()->y() + strip()->height(), window->height() - 1);
    // The buttons are filled in some time after the strip is shown, so the picture is taken once
    // they are there.
    ASSERT_TRUE(kvtest::waitUntil([&] { return !strip()->rowButtons().isEmpty(); }, 5000));
    QCoreApplication::processEvents();
    host->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_tool_strip.png"));

    leaveTo(window, host->mapToGlobal(second->geometry().center()));
    enter(second);
    EXPECT_FALSE(window->isControlBarOver());
    EXPECT_EQ(bar->currentWindow(), second);
    EXPECT_EQ(strip()->parentWidget(), second);
    EXPECT_TRUE(strip()->isVisible());

    // Onto the strip: the window stays current and the strip stays.
    leaveTo(second, strip()->mapToGlobal(strip()->rect().center()));
    // Calls the tick by hand instead of waiting for the timer. Leaving a window does not hide the
    // strip at once, as the mouse may just be moving onto the strip, which lies inside that
    // window.
    bar->hideTick();
    EXPECT_TRUE(strip()->isVisible());
    EXPECT_EQ(bar->currentWindow(), second);

    // Away from both: the next tick hides it.
    QCursor::setPos(host->mapToGlobal(QPoint(-50, -50)));
    bar->hideTick();
    EXPECT_FALSE(strip()->isVisible());
    EXPECT_EQ(bar->currentWindow(), nullptr);
    EXPECT_FALSE(second->isControlBarOver());
}

// Two different ways of showing nothing: a window that does not play is not taken as the current
// one at all, whereas a smart-search window becomes the current one and just keeps the strip
// hidden.
TEST_F(ControlBar, windows_that_do_not_play_or_search_smart_do_not_show_it)
{
    second->stop();
    enter(second);
    EXPECT_EQ(bar->currentWindow(), nullptr);
    EXPECT_FALSE(strip()->isVisible());
    window->setSmartSearchEnable(true);
    enter(window);
    EXPECT_EQ(bar->currentWindow(), window);
    EXPECT_FALSE(strip()->isVisible());
}

TEST_F(ControlBar, tag_buttons_need_the_ability_and_no_media_port)
{
    struct Case {
        const char *name;
        int protocol;
        int loginType;
        bool shown;
    };
    // The first two rows each change a single value, the protocol or the login type; the last
    // leaves both at 0.
    const Case cases[] = {
        {"media port", 2, 0, false},
        {"device login", 0, 1, false},
        {"no tag ability", 0, 0, false},
    };
    for (const Case &c : cases) {
        dev->m_realProtocol = c.protocol;
        Model_ServiceLocator::kv_nLoginType = c.loginType;
        bar->setCurVideoWidget(window);
        bar->updateButtonStatus();
        // isVisibleTo asks whether the button would show if the strip did, since the strip need
        // not be on screen here.
        EXPECT_EQ(bar->defaultTagButton()->isVisibleTo(strip()), c.shown) << c.name;
        EXPECT_EQ(bar->customTagButton()->isVisibleTo(strip()), c.shown) << c.name;
    }
    Model_ServiceLocator::kv_nLoginType = 0;
    Widget_Playback_Video empty(host, &selection); // a window without channel shows both
    bar->setCurVideoWidget(&empty);
    bar->updateButtonStatus();
    EXPECT_TRUE(bar->defaultTagButton()->isVisibleTo(strip()));
    EXPECT_TRUE(bar->customTagButton()->isVisibleTo(strip()));
    // The empty window is a local that ends with this test, so the strip must let go of it first.
    bar->setCurVideoWidget(nullptr);
}

// The zoom button asks before it takes over from cut-out or de-warping. On yes the old mode ends
// and the zoom begins; on no all stays as it was; with nothing on, no question is put.
TEST_F(ControlBar, switching_between_zoom_cut_out_and_fisheye_asks_first)
{
    struct Case {
        const char *name;
        bool cutOut;      // cut-out on before the press
        bool dewarping;   // de-warping on before the press
        bool confirm;
        bool zoomAfter;
        bool cutOutAfter;
        int questions;
    };
    const Case cases[] = {
        {"cut-out, yes", true, false, true, true, false, 1},
        {"cut-out, no", true, false, false, false, true, 1},
        {"nothing on", false, false, true, true, false, 0},
        {"de-warping, no", false, true, false, false, false, 1},
        {"de-warping, yes", false, true, true, true, false, 1},
    };
    for (const Case &c : cases) {
        // The same window serves all rows and keeps its modes, so each row first turns off
        // whatever the one before left on. The quiet form of the cut-out switch is used, which
        // sends no signal.
        if (window->isZoomMode())
            window->videoZoom();
        if (window->isScreenShotMode())
            window->videoScreenShot(true);
        window->openFisheyeMode(false, false);
        if (c.cutOut)
            window->videoScreenShot(true);
        if (c.dewarping)
            window->setFisheyeModeRsp(3);
        int questions = 0;
        QString asked;
        kvwidgets::setDialogRunner([&](Dialog_Base *d) {
            ++questions;
            if (auto *box = qobject_cast<Widget_ConfirmBox *>(d->contentWidget()))
                asked = box->messageLabel()->text();
            return int(c.confirm ? ResultConfirmed : ResultCancelled);
        });
        bar->setCurVideoWidget(window);
        bar->zoomButton()->click();
        EXPECT_EQ(questions, c.questions) << c.name;
        EXPECT_EQ(window->isZoomMode(), c.zoomAfter) << c.name;
        EXPECT_EQ(window->isScreenShotMode(), c.cutOutAfter) << c.name;
        // A click flips a checkable button by itself, so after a "no" the strip has to set it back
        // to match the window.
        EXPECT_EQ(bar->zoomButton()->isChecked(), window->isZoomMode()) << c.name;
        if (c.dewarping)
            EXPECT_EQ(asked, LoadStringFromID(2856).arg(LoadStringFromID(88), LoadStringFromID(315))) << c.name;
        if (c.dewarping && c.confirm)
            EXPECT_FALSE(window->isFisheyeMode()) << c.name;
    }
}

// The picker is held by one window at a time: entering another window with the mouse hands it
// over. The zoom of the entered window is ended on the way, as the two would compete for the same
// drags.
TEST_F(ControlBar, the_fisheye_picker_moves_to_the_entered_window_and_ends_its_zoom)
{
    window->setFisheyePicker(true);
    enter(window);
    second->videoZoom();
    ASSERT_TRUE(second->isZoomMode());
    leaveTo(window, host->mapToGlobal(second->geometry().center()));
    enter(second);
    EXPECT_TRUE(second->isFisheyePicker());
    EXPECT_FALSE(window->isFisheyePicker());
    EXPECT_FALSE(second->isZoomMode());
}

// The same button starts and stops the clip, and its image is read back by name after each click,
// so it must follow the window's state in both directions.
TEST_F(ControlBar, the_record_image_follows_the_window)
{
    bar->setCurVideoWidget(window);
    bar->recordButton()->click();
    EXPECT_TRUE(window->isRecording());
    EXPECT_EQ(bar->recordImage(), QStringLiteral("playback/Controlbar_recording"));
    bar->recordButton()->click();
    EXPECT_FALSE(window->isRecording());
    EXPECT_EQ(bar->recordImage(), QStringLiteral("playback/Controlbar_record"));
}

// While the disk manager stops snapshots and clips (their disk is full),
// the strip's refusal names the login's folder, as the disk manager's own
// notice does; text 1130 alone said only "disk is full.".
TEST_F(ControlBar, refusals_of_a_full_disk_name_the_folder)
{
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    Model_ServiceLocator services;
    // The flags set below live in the services' record path, so the services have to be created
    // before getRecordPath() can be asked for it.
    services.createServices();
    RecordPath *stop = Model_ServiceLocator::getRecordPath();
    ASSERT_NE(stop, nullptr);
    QSettings *ini = KvAppSettingItemBase::settings();
    ASSERT_NE(ini, nullptr);
    QTemporaryDir folders;
    ASSERT_TRUE(folders.isValid());
    ini->setValue(QStringLiteral("file/picture"), folders.path() + QStringLiteral("/picture"));
    ini->setValue(QStringLiteral("file/video"), folders.path() + QStringLiteral("/video"));
    // Sets the stop flags directly instead of filling a disk. They are cleared again at the end of
    // the test.
    stop->m_bStopCapAccount = stop->m_bStopRecordAccount = true;
    bar->setCurVideoWidget(window);
    bar->snapButton()->click();
    EXPECT_EQ(lastMessage(), kvwritefolder::shortPath(folders.path() + QStringLiteral("/picture")) + QLatin1Char(' ') +
                                 LoadStringFromID(1130));
    bar->recordButton()->click();
    EXPECT_FALSE(window->isRecording());
    EXPECT_EQ(lastMessage(), kvwritefolder::shortPath(folders.path() + QStringLiteral("/video")) + QLatin1Char(' ') +
                                 LoadStringFromID(1130));
    QLabel *label = Msg()->popup()->textLabel();
    // The folder's path makes the text longer; a label lower than the height its wrapped text
    // needs would cut off the end of the message.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    stop->m_bStopCapAccount = stop->m_bStopRecordAccount = false;
}

// A snapshot of a played back window that its folder cannot take names the
// picture folder and why, as live view's does; the bare "could not be
// taken" left a full disk or a folder that is not there unsaid. It is told
// whether saved paths are shown or not.
TEST_F(ControlBar, a_snapshot_its_folder_cannot_take_names_the_folder_and_the_reason)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    QSettings *ini = KvAppSettingItemBase::settings();
    ASSERT_NE(ini, nullptr);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString disk = root.path() + QStringLiteral("/disk");
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 16LL << 20));
    ASSERT_TRUE(kvtest::fillDisk(disk, 1LL << 20));
    const QString blocked = root.path() + QStringLiteral("/blocked");
    {
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("x"), 1);
    }
    struct Case {
        const char *name;
        QString folder;
        int text;
        bool pathsShown;
    };
    const Case cases[] = {
        {"full", disk + QStringLiteral("/picture"), kvwritefolder::kSnapshotDiskFull, true},
        // A file where the folder should be: it cannot be made.
        {"not_a_folder", blocked, kvwritefolder::kSnapshotNoFolder, true},
        {"full_paths_hidden", disk + QStringLiteral("/picture"), kvwritefolder::kSnapshotDiskFull, false},
    };
    // The player fails to write, as it does on such a folder.
    FakeSdk::instance().answerWith("kv_capture_picture", -1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ini->setValue(QStringLiteral("gen/showsavepath"), c.pathsShown);
        ini->setValue(QStringLiteral("file/picture"), c.folder);
        // With the old popup hidden, a visible one after the click must belong to this row.
        if (Msg()->popup())
            Msg()->popup()->hide();
        bar->setCurVideoWidget(window);
        bar->snapButton()->click();
        ASSERT_TRUE(Msg()->popup() && Msg()->popup()->isVisible());
        EXPECT_EQ(lastMessage(), LoadStringFromID(c.text).arg(kvwritefolder::shortPath(c.folder)));
        ASSERT_TRUE(Msg()->popup());
        QLabel *label = Msg()->popup()->textLabel();
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    }
    kvtest::savePicture(Msg()->popup()->grab().toImage(), QStringLiteral("playback_snapshot_not_saved.png"));
    ini->remove(QStringLiteral("file/picture"));
    ini->setValue(QStringLiteral("gen/showsavepath"), true);
}

// ---- workstation recordings played by the window ----

TEST_F(WindowTools, workstation_files_play_in_one_request_and_seeks_into_a_gap_go_on_at_the_next)
{
    QByteArray request;
    FakeSdk::instance().script("kv_start_local_playback", [&request](FakeCall &c) {
        // Copies the request, as the pointer belongs to the caller's parameter block and is read
        // after the call has returned.
        request = QByteArray(static_cast<_local_playback_param_ *>(c.pointers.at(0))->json);
        return std::intptr_t(0x7000);
    });
    window->setPlayMode(false);
    window->setLocalFiles({localFile(QStringLiteral("/rec/a.mp4"), "2024-03-05 08:00:00", "2024-03-05 08:10:00", 41),
                           localFile(QStringLiteral("/rec/b.mp4"), "2024-03-05 09:00:00", "2024-03-05 09:10:00", 41),
                           localFile(QStringLiteral("/rec/c.mp4"), "2024-03-05 10:00:00", "2024-03-05 10:10:00", 40)});
    QSignalSpy finished(window, &Widget_Playback_Video::repairFileFinish);
    window->resetTimeCtrlBarRespone();
    ASSERT_TRUE(kvtest::waitUntil([&] { return finished.count() == 1; }, 10000));
    ASSERT_EQ(timeCtrl->getAllRecFilesCount(0), 3);
    ASSERT_TRUE(window->play());
    const QJsonArray list = QJsonDocument::fromJson(request).object().value(QStringLiteral("file list")).toArray();
    // One request holds all three files, and the player is given the whole list at once; nothing
    // is asked of the device.
    ASSERT_EQ(list.size(), 3) << request.toStdString();
    EXPECT_EQ(list.at(1).toObject().value(QStringLiteral("path")).toString(), QStringLiteral("/rec/b.mp4"));
    EXPECT_EQ(FakeSdk::instance().count("kv_start_remote_playback"), 0);

    // 08:30 lies between the first and the second file.
    window->changeVideoPlayTime(QTime(8, 30));
    ASSERT_EQ(FakeSdk::instance().count("kv_seek_by_time_v1"), 1);
    const QJsonObject seek =
        QJsonDocument::fromJson(QByteArray(FakeSdk::instance().callsOf("kv_seek_by_time_v1").back().texts.at(0).c_str()))
            .object();
    EXPECT_EQ(seek.value(QStringLiteral("index")).toInt(), 1);
    EXPECT_EQ(seek.value(QStringLiteral("time")).toString(), QStringLiteral("2024-03-05 09:00:00"));
    EXPECT_EQ(window->localFileIndex(), 1);
    // A seek by mouse clears the play time first: the walk starts again at
    // the first file.
    window->clearTime();
    EXPECT_EQ(window->localFileIndex(), 0);
    // A move the player refuses (a file it cannot move in) leaves it in the
    // file it plays, and the title time is mapped through that file still.
    FakeSdk::instance().answerWith("kv_seek_by_time_v1", -1);
    // 09:30 lies in the gap before the third file. Had the player taken the move, the index would
    // be 2; after the refusal it stays at 0.
    window->changeVideoPlayTime(QTime(9, 30));
    ASSERT_EQ(FakeSdk::instance().count("kv_seek_by_time_v1"), 2);
    EXPECT_EQ(window->localFileIndex(), 0);
    FakeSdk::instance().answerWith("kv_seek_by_time_v1", 0);
    window->changeVideoPlayTime(QTime(8, 30));
    EXPECT_EQ(window->localFileIndex(), 1);

    // The player reports moving on and then the end of the last file.
    QDevDataEvent next(kvevent::LocalPlayStatus, R"({"status":"file play next"})", nullptr);
    QCoreApplication::sendEvent(window, &next);
    EXPECT_EQ(window->localFileIndex(), 2);
    // The next title update puts the pointer at the start of the file the
    // player went on with, whatever time the player still reports; the one
    // after follows the player again.
    QByteArray playerTime = "2024-03-05 09:10:00";
    FakeSdk::instance().script("kv_get_current_time", [&](FakeCall &call) {
        qstrncpy(static_cast<char *>(call.pointers.at(1)), playerTime.constData(), size_t(call.numbers.at(0)));
        return std::intptr_t(0);
    });
    // That start is reported as the position to go on from.
    QSignalSpy reported(timeCtrl, &Widget_Playback_TimeCtrl::SendChangePos);
    window->SetTitelTime();
    EXPECT_EQ(timeCtrl->getCurPlayTime(0), QTime(10, 0, 0));
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(reported.at(0).at(0).toTime(), QTime(10, 0, 0));
    EXPECT_EQ(reported.at(0).at(1).toInt(), 0);
    EXPECT_FALSE(reported.at(0).at(2).toBool());
    playerTime = "2024-03-05 10:00:03";
    window->SetTitelTime();
    EXPECT_EQ(timeCtrl->getCurPlayTime(0), QTime(10, 0, 3));
    // Still the one report from the change of file: following the player in the ordinary way does
    // not count as a jump.
    EXPECT_EQ(reported.count(), 1);
    FakeSdk::instance().script("kv_get_current_time", [](FakeCall &) { return std::intptr_t(-1); });
    QSignalSpy ended(window, &Widget_Playback_Video::curWndPlayFileEnd);
    QDevDataEvent end(kvevent::LocalPlayStatus, R"({"status":"file play end"})", nullptr);
    QCoreApplication::sendEvent(window, &end);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(window->isPlaying());

    // The workstation player draws at once; a failed decoder ends the play,
    // says so and frees the own player's decoders.
    ASSERT_TRUE(window->play());
    EXPECT_TRUE(qobject_cast<Widget_Video *>(view())->isRenderBySdk());
    const int clears = FakeSdk::instance().count("kv_clear_resources_shortage");
    QDevDataEvent failed(kvevent::LocalPlayStatus, R"({"status":"create decoder failed"})", nullptr);
    QCoreApplication::sendEvent(window, &failed);
    // The spy has been counting since before the second play, so 2 means one end from the last
    // file and one from the failed decoder.
    EXPECT_EQ(ended.count(), 2);
    EXPECT_FALSE(window->isPlaying());
    EXPECT_EQ(lastMessage(), LoadStringFromID(Widget_Playback_Video::kMsgDecoderFailed));
    EXPECT_EQ(FakeSdk::instance().count("kv_clear_resources_shortage"), clears + 1);
}

// The workstation files of a channel whose device is not found (no longer
// among the devices) play with the own player, which goes on to the next
// file by itself: the window follows it there, so the title and the
// pointer take the next file's wall-clock times instead of reading them
// against the previous file's span.
TEST_F(WindowTools, workstation_files_of_a_channel_without_its_device_follow_the_player_to_the_next_file)
{
    kvChannelData orphan;
    orphan.setID(901);
    orphan.setDeviceID(77); // no such device
    orphan.setNO(0);
    ASSERT_EQ(orphan.getDevice(), nullptr);
    window->setPlayMode(false);
    window->setChannel(&orphan);
    window->setLocalFiles({localFile(QStringLiteral("/rec/a.mp4"), "2024-03-05 08:00:00", "2024-03-05 08:10:00", 41),
                           localFile(QStringLiteral("/rec/b.mp4"), "2024-03-05 09:00:00", "2024-03-05 09:10:00", 41)});
    QSignalSpy finished(window, &Widget_Playback_Video::repairFileFinish);
    window->resetTimeCtrlBarRespone();
    ASSERT_TRUE(kvtest::waitUntil([&] { return finished.count() == 1; }, 10000));
    ASSERT_TRUE(window->play());
    ASSERT_EQ(window->localFileIndex(), 0);
    QDevDataEvent next(kvevent::LocalPlayStatus, R"({"status":"file play next"})", nullptr);
    QCoreApplication::sendEvent(window, &next);
    EXPECT_EQ(window->localFileIndex(), 1);
    FakeSdk::instance().script("kv_get_current_time", [](FakeCall &call) {
        // 08:10:00 is the end of the first file. The pointer must show 09:00:00, the start of the
        // second, which works only if the window has moved its file index along with the player.
        qstrncpy(static_cast<char *>(call.pointers.at(1)), "2024-03-05 08:10:00", size_t(call.numbers.at(0)));
        return std::intptr_t(0);
    });
    window->SetTitelTime();
    EXPECT_EQ(timeCtrl->getCurPlayTime(0), QTime(9, 0, 0)) << "at the start of the file the player went on with";
    window->stop();
    // The channel is a local of this test and ends before the window does, so the window has to
    // let go of it here.
    window->setChannel(nullptr);
}

// The player could not write the clip's file any more, of a device
// recording or of workstation files alike: the clip ends at once with the
// notice that says so instead of the saved one, told once however often the
// player repeats it, and its row is stored as at any end.
TEST_F(WindowTools, a_clip_file_that_stops_taking_data_ends_the_clip_with_its_notice)
{
    ManualClips clips;
    ASSERT_TRUE(clips.dbs.ok());
    KvLocalManualRecordFileInfoTable &manual = clips.manual;
    FakeSdk::instance().script("kv_start_local_playback", [](FakeCall &) { return std::intptr_t(0x7000); });
    // The session's play time, which the clip's row takes as its span.
    FakeSdk::instance().script("kv_get_current_time", [](FakeCall &call) {
        qstrncpy(static_cast<char *>(call.pointers.at(1)), "2024-03-05 08:00:05", size_t(call.numbers.at(0)));
        return std::intptr_t(0);
    });
    const struct {
        const char *source;
        bool remote;
        int statusEvent;
    } sources[] = {{"device recording", true, kvevent::RemotePlaybackStatus},
                   {"workstation files", false, kvevent::LocalPlayStatus}};
    // Counts over both passes: the SDK's stop calls and the rows in the table add up, so after the
    // second source both are expected to be 2.
    int stops = 0;
    for (const auto &c : sources) {
        SCOPED_TRACE(c.source);
        window->setPlayMode(c.remote);
        if (c.remote) {
            playDay();
        } else {
            window->setLocalFiles({localFile(QStringLiteral("/rec/a.mp4"), "2024-03-05 08:00:00", "2024-03-05 08:10:00", 41)});
            QSignalSpy finished(window, &Widget_Playback_Video::repairFileFinish);
            window->resetTimeCtrlBarRespone();
            ASSERT_TRUE(kvtest::waitUntil([&] { return finished.count() == 1; }, 10000));
            ASSERT_TRUE(window->play());
        }
        FakeSdk::instance().answerWith("kv_start_record", 0);
        window->record();
        ASSERT_TRUE(window->isRecording());
        const QString clip = window->recordFilePath();
        // The fake player writes nothing: the clip file stands in for it.
        QDir().mkpath(QFileInfo(clip).path());
        QFile file(clip);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        QSignalSpy recording(window, &Widget_Playback_Video::updateVideoRecord);
        // The event is given a plain pointer into this array, which therefore has to stay alive
        // until the event has been sent a second time below.
        const QByteArray json = QJsonDocument(QJsonObject{{"status", QStringLiteral("file write failed")}}).toJson();
        QDevDataEvent failed(c.statusEvent, json.constData(), nullptr);
        QCoreApplication::sendEvent(window, &failed);
        EXPECT_FALSE(window->isRecording());
        EXPECT_EQ(FakeSdk::instance().count("kv_stop_record_ex"), ++stops);
        ASSERT_EQ(recording.count(), 1);
        EXPECT_FALSE(recording.at(0).at(0).toBool());
        // This folder has room: the file could not be written for another reason.
        EXPECT_EQ(lastMessage(), LoadStringFromID(KvRecordWriteFailure::kNotWrittenText));
        // Just the clip ends. The session itself has no fault and goes on playing.
        EXPECT_TRUE(window->isPlaying());
        QList<KvLocalRecordFileInfo> rows;
        ASSERT_TRUE(kvtest::waitUntil(
            [&] {
                rows = manual.GetManualRecordbyChid(channel->getID(), QDate(2000, 1, 1), QDate::currentDate());
                // Rows of the earlier pass are still in the table, hence the comparison with stops
                // and not with 1; the last row must be this pass's clip.
                return rows.size() == stops;
            },
            10000));
        EXPECT_EQ(rows.last().path, clip);
        // Told once: the player repeats it for each frame and at the close.
        Msg()->popup()->textLabel()->clear();
        QCoreApplication::sendEvent(window, &failed);
        EXPECT_EQ(lastMessage(), QString());
        EXPECT_EQ(FakeSdk::instance().count("kv_stop_record_ex"), stops);
        window->stop();
    }
}

// The title of a workstation file names the second of the picture on
// screen: the session's time text rounds to the nearest second, so late in
// a second it names the next one; the time in milliseconds is cut to its
// second, and the text serves a session that tells no milliseconds.
TEST_F(WindowTools, a_workstation_file_late_in_a_second_titles_the_second_of_its_picture)
{
    struct Case {
        const char *name;
        unsigned long long ms;
        const char *text;
        const char *title;
    };
    // 08:00:02.700 as milliseconds, counted as if the wall-clock time were UTC. The text for the
    // same moment rounds up to 08:00:03, while cutting off the 700 ms gives 08:00:02, the second
    // the picture belongs to. A value of 0 stands for a session that tells no milliseconds.
    const unsigned long long late =
        (unsigned long long)QDateTime(QDate(2024, 3, 5), QTime(8, 0, 2, 700), Qt::UTC).toMSecsSinceEpoch();
    const Case cases[] = {{"late in a second", late, "2024-03-05 08:00:03", "2024-03-05 08:00:02"},
                          {"no milliseconds", 0, "2024-03-05 08:00:03", "2024-03-05 08:00:03"}};
    FakeSdk::instance().script("kv_start_local_playback", [](FakeCall &) { return std::intptr_t(0x7000); });
    ASSERT_NO_FATAL_FAILURE(loadWorkstationFile(window));
    ASSERT_TRUE(window->play());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSdk::instance().answerWith("kv_get_current_time_millisecond", std::intptr_t(c.ms));
        // Captured by value in the script below, since the script stays in place after this round
        // of the loop has ended.
        const QByteArray text = c.text;
        FakeSdk::instance().script("kv_get_current_time", [text](FakeCall &call) {
            qstrncpy(static_cast<char *>(call.pointers.at(1)), text.constData(), size_t(call.numbers.at(0)));
            return std::intptr_t(0);
        });
        window->SetTitelTime();
        EXPECT_EQ(window->titleTime().toStdString(), c.title);
    }
    // Both answers are set back before the window is stopped, so nothing later sees the times of
    // this test.
    FakeSdk::instance().answerWith("kv_get_current_time_millisecond", 0);
    FakeSdk::instance().script("kv_get_current_time", [](FakeCall &) { return std::intptr_t(-1); });
    window->stop();
}

// The five-minute limit of a short "KvV" relay ends device recordings only:
// a workstation file of a camera on that relay plays on past the limit.
TEST_F(WindowTools, the_p2p_limit_ends_device_recordings_and_leaves_workstation_files_playing)
{
    dev->m_p2pId = QStringLiteral("KvV0123456789");
    dev->m_logined = true;
    FakeSdk::instance().script("kv_start_local_playback", [](FakeCall &) { return std::intptr_t(0x7000); });
    ASSERT_NO_FATAL_FAILURE(loadWorkstationFile(window));
    ASSERT_TRUE(window->play());
    EXPECT_FALSE(window->limitTimer()->isActive());
    // Starting the timer by hand with 0 ms makes it fire in the next pass of the event loop. The
    // window must take no notice of it, as it plays a workstation file.
    window->limitTimer()->start(0); // the five minutes are over
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isPlaying());
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_playback"), 0);
    window->stop();

    // The same device's own recording stops when the limit runs out.
    window->setPlayMode(true);
    playDay();
    ASSERT_TRUE(window->limitTimer()->isActive());
    // 5 * 60 * 1000 ms. This has to be read before the next line, because start(0) also replaces
    // the interval.
    EXPECT_EQ(window->limitTimer()->interval(), 300000);
    window->limitTimer()->start(0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !window->isPlaying(); }, 5000));
}

// Play refuses a channel the account may not play back (workstation
// recordings ask their own right), logs start and stop by source, and
// sends the edition's key-frame strategy; de-warping and its mouse go to
// the workstation player for workstation recordings.
TEST_F(WindowTools, play_asks_the_right_of_its_source_logs_by_source_and_sends_the_edition_strategy)
{
    using Op = kvchlog::Operation;
    std::vector<Op> logged;
    kvchlog::setSink([&logged](Op op, kvChannelData *) { logged.push_back(op); });
    QByteArray request;
    FakeSdk::instance().script("kv_start_local_playback", [&request](FakeCall &c) {
        request = QByteArray(static_cast<_local_playback_param_ *>(c.pointers.at(0))->json);
        return std::intptr_t(0x7000);
    });
    KvPreviewEnv::Right denied = KvPreviewEnv::Playback;
    // Grants every right except the one held in denied. The variable is captured by reference, so
    // assigning to it changes the answer for the next play without a new hook.
    KvPreviewEnv::setRightSource([&denied](KvPreviewEnv::Right r, kvChannelData *) { return r != denied; });

    addRecord("2024-03-05 08:00:00", "2024-03-05 09:00:00");
    EXPECT_FALSE(window->play());
    EXPECT_FALSE(window->isPlaying());
    EXPECT_EQ(FakeSdk::instance().count("kv_start_remote_playback"), 0);
    EXPECT_EQ(lastMessage(), LoadStringFromID(252));
    denied = KvPreviewEnv::LocalPlayback;
    ASSERT_TRUE(window->play()) << "the workstation right does not bind device recordings";
    window->stop();
    // The refused play must leave no entry: the log holds just the one session that really ran.
    EXPECT_EQ(logged, (std::vector<Op>{Op::StartRemotePlayback, Op::StopRemotePlayback}));

    ASSERT_NO_FATAL_FAILURE(loadWorkstationFile(window));
    // The refusal below shows the same text 252 as the first one, so the old text has to go.
    if (Widget_Popup *shown = Msg()->popup())
        shown->textLabel()->clear();
    EXPECT_FALSE(window->play());
    EXPECT_EQ(FakeSdk::instance().count("kv_start_local_playback"), 0);
    EXPECT_EQ(lastMessage(), LoadStringFromID(252));
    denied = KvPreviewEnv::Playback;
    // Drops the entries so far, so the log counted after the loop belongs to the strategy cases
    // alone.
    logged.clear();

    KvAppSettings *s = KvAppSettings::instance();
    ASSERT_NE(s, nullptr);
    for (const pbstrategy::Case &c : pbstrategy::kCases) {
        pbstrategy::apply(s, c);
        ASSERT_TRUE(window->play());
        // A request without the strategy reads as -1 and cannot be taken for a strategy of 0.
        EXPECT_EQ(QJsonDocument::fromJson(request).object().value(QStringLiteral("strategy")).toInt(-1), c.strategy)
            << request.toStdString();
        window->stop();
    }
    pbstrategy::reset(s);
    // A start and a stop are logged for each case, so ten entries belong to five cases.
    ASSERT_EQ(logged.size(), 10u);
    EXPECT_EQ(logged.front(), Op::StartLocalPlayback);
    EXPECT_EQ(logged.back(), Op::StopLocalPlayback);

    // De-warping of workstation recordings is the channel's local playback
    // mode; the device recordings' mode stays.
    const int remoteMode = channel->getPlayBackFishMode();
    ASSERT_TRUE(window->play());
    window->setFisheyeModeRsp(3);
    EXPECT_EQ(channel->getLocalPlayBackFishMode(), 3);
    EXPECT_EQ(channel->getPlayBackFishMode(), remoteMode);
    ASSERT_FALSE(FakeSdk::instance().callsOf("kv_set_fishsye_mode").empty());
    // 0x7000 is the handle the scripted start returned, so the de-warping call went to the
    // workstation player's session.
    EXPECT_EQ(FakeSdk::instance().callsOf("kv_set_fishsye_mode").back().pointers.at(0),
              reinterpret_cast<const void *>(0x7000));
    const int mouse = FakeSdk::instance().count("kv_fisheye_mouse_control");
    press(QPoint(10, 10));
    EXPECT_EQ(FakeSdk::instance().count("kv_fisheye_mouse_control"), mouse + 1);
    window->stop();
}

// ---- session statuses ----

// What each status of a remote session does to its window, alone and in
// synchronous playback, where the page owns the session.
TEST_F(WindowTools, remote_statuses_end_switch_or_keep_the_session)
{
    struct Row {
        const char *status;
        bool sync;
        bool playing;   // the window still plays afterwards
        int message;    // 0: none
        int ended;      // otherClientPbNow emitted
    };
    // Outside synchronous playback a status that ends the session also emits the signal once; in
    // synchronous playback the window goes on and leaves the decision to the page. Too little
    // bandwidth is the exception: it ends the play in both cases and emits nothing. The last two
    // rows show that other statuses change nothing.
    const Row rows[] = {
        {"not enough bandwidth", false, false, 1318, 0},
        {"not enough bandwidth", true, false, 1318, 0},
        {"file play end", false, false, 0, 1},
        {"file play end", true, true, 0, 0},
        // The device has nothing to send: a window left "playing" would
        // show a failed session as a running one.
        {"record no data", false, false, 0, 1},
        {"record no data", true, true, 0, 0},
        {"device playback", false, false, 1038, 1},
        {"device playback", true, true, 1038, 0},
        {"create decoder failed", false, false, 1117, 1},
        {"create decoder failed", true, true, 1117, 0},
        {"network frame arrieved", false, true, 0, 0},
        {"a status nobody knows", false, true, 0, 0},
    };
    addRecord("2024-03-05 08:00:00", "2024-03-05 09:00:00");
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.status) + (r.sync ? " sync" : ""));
        if (Msg()->popup())
            if (Widget_Popup *shown = Msg()->popup())
        shown->textLabel()->clear();
        window->setSyncPlay(r.sync);
        ASSERT_TRUE(window->play());
        // Kept from before the event, because the window forgets the handle when it lets the
        // session go.
        void *const session = window->playHandle();
        QSignalSpy ended(window, &Widget_Playback_Video::otherClientPbNow);
        const QByteArray json = QJsonDocument(QJsonObject{{"status", QString::fromLatin1(r.status)}}).toJson();
        QDevDataEvent e(kvevent::RemotePlaybackStatus, json.constData(), nullptr);
        QCoreApplication::sendEvent(window, &e);
        EXPECT_EQ(window->isPlaying(), r.playing);
        EXPECT_EQ(ended.count(), r.ended);
        EXPECT_EQ(lastMessage(), r.message ? LoadStringFromID(r.message) : QString());
        // A synchronous session the window let go is ended by its page,
        // which this test stands in for.
        if (r.sync && !window->playHandle())
            dev->m_conn->stopRemotePlay(session);
        window->setSyncPlay(false);
        window->stop();
    }
}

// As long as Qt paints the view it shows black. Once the player renders into the view, Qt must
// keep its hands off, or it would paint over the picture; after the stop the view has to go back
// to Qt without changing its size.
TEST_F(WindowTools, the_view_is_painted_until_the_player_renders_into_it)
{
    auto *view = qobject_cast<Widget_Video *>(this->view());
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isRenderBySdk());
    const QImage idle = view->grab().toImage();
    EXPECT_EQ(idle.pixelColor(idle.width() / 2, idle.height() / 2), QColor(0, 0, 0));
    playDay();
    // Starting the play is not enough for this device: the switch waits for its "render picture"
    // status.
    EXPECT_FALSE(view->isRenderBySdk()) << "the line's own device says when it renders";
    QDevDataEvent render(kvevent::RemotePlaybackStatus, R"({"status":"render picture"})", nullptr);
    QCoreApplication::sendEvent(window, &render);
    EXPECT_TRUE(view->isRenderBySdk());
    EXPECT_EQ(view->paintEngine(), nullptr) << "Qt paints nothing over the player";
    EXPECT_TRUE(view->testAttribute(Qt::WA_PaintOnScreen));
    const QSize size = view->size();
    window->stop();
    EXPECT_FALSE(view->isRenderBySdk());
    EXPECT_FALSE(view->testAttribute(Qt::WA_PaintOnScreen)) << "Qt paints the view again";
    EXPECT_EQ(view->size(), size);
    // Another maker's player draws from its first frame.
    dev->m_factoryType = 1;
    ASSERT_TRUE(window->play());
    EXPECT_TRUE(view->isRenderBySdk());
    window->stop();
}

TEST_F(WindowTools, a_portrait_frame_keeps_the_picture_proportion_and_does_nothing_else)
{
    playDay();
    const int before = FakeSdk::instance().count("kv_set_video_proportion");
    // The status value is itself a JSON text inside the JSON, hence the escaped quotes, and has to
    // be parsed a second time to reach the frame size.
    QDevDataEvent landscape(kvevent::RemotePlaybackStatus,
                            R"({"status":"{\"frame_info\":{\"width\":1920,\"height\":1080}}"})", nullptr);
    QCoreApplication::sendEvent(window, &landscape);
    EXPECT_EQ(FakeSdk::instance().count("kv_set_video_proportion"), before);
    QDevDataEvent portrait(kvevent::RemotePlaybackStatus,
                           R"({"status":"{\"frame_info\":{\"width\":1080,\"height\":1920}}"})", nullptr);
    QCoreApplication::sendEvent(window, &portrait);
    EXPECT_TRUE(window->isPlaying());
    // 1080 x 1920 is higher than wide and leads to one call; the 1920 x 1080 frame before it led
    // to none.
    EXPECT_EQ(FakeSdk::instance().count("kv_set_video_proportion"), before + 1);
    window->swtichDisplayScale(0);
    // Even after a change of the display scale the last request still names the picture
    // proportion.
    const std::string last = FakeSdk::instance().callsOf("kv_set_video_proportion").back().texts.at(0);
    EXPECT_NE(last.find("picture proportion"), std::string::npos) << last;
}

// ---- download time editor ----

TEST(DownloadTimeEditor, bounds_of_start_and_end)
{
    struct Case {
        bool editStart;
        const char *start;
        const char *end;
        QTime lower, upper;
        QTime t;
        int refusal;
    };
    const QTime eight(8, 0, 0), nine(9, 0, 0), ten(10, 0, 0);
    // The outer bounds may be used themselves: a start of 08:00:00 and an end of 10:00:00 pass,
    // while a second beyond them is refused with 1137 or 1138. Start and end must differ, though:
    // a start equal to the end gives 1140, an end equal to the start 1139, and one second apart is
    // enough.
    const Case cases[] = {
        {true, "08:00:00", "09:00:00", eight, ten, QTime(7, 59, 59), 1137},
        {true, "08:00:00", "09:00:00", eight, ten, eight, 0},
        {true, "08:00:00", "09:00:00", eight, ten, QTime(8, 59, 59), 0},
        {true, "08:00:00", "09:00:00", eight, ten, nine, 1140},
        {false, "08:00:00", "09:00:00", eight, ten, eight, 1139},
        {false, "08:00:00", "09:00:00", eight, ten, QTime(8, 0, 1), 0},
        {false, "08:00:00", "09:00:00", eight, ten, ten, 0},
        {false, "08:00:00", "09:00:00", eight, ten, QTime(10, 0, 1), 1138},
        // An empty end is the upper bound.
        {true, "08:00:00", "", eight, ten, QTime(9, 59, 59), 0},
        {true, "08:00:00", "", eight, ten, ten, 1140},
        // An unreadable start lets any end up to the upper bound pass.
        {false, "xx", "09:00:00", eight, ten, QTime(0, 0, 0), 0},
    };
    for (const Case &c : cases) {
        kvModifyDownloadTime editor(QLatin1String(c.start), QLatin1String(c.end), c.lower, c.upper, c.editStart);
        EXPECT_EQ(editor.refusalFor(c.t), c.refusal) << c.start << "-" << c.end << " " << c.t.toString().toStdString();
    }
}

TEST(DownloadTimeEditor, ok_ends_only_an_accepted_time_and_cancel_rejects)
{
    // There is no fixture here, so the texts that LoadStringFromID returns are loaded by the test
    // itself.
    InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    // The end is left empty, so the label shows the upper bound, 09:00:00, in its place.
    kvModifyDownloadTime editor(QStringLiteral("08:00:00"), QString(), QTime(8, 0, 0), QTime(9, 0, 0), true);
    EXPECT_EQ(editor.endLabel()->text(), QStringLiteral("09:00:00"));
    EXPECT_EQ(editor.rangeLabel()->text(), QStringLiteral("08:00:00~09:00:00"));
    EXPECT_EQ(editor.getTime(), QStringLiteral("08:00:00"));
    QSignalSpy done(&editor, &Widget_DialogBase::doneRequest);
    editor.SetTime(QTime(7, 59, 59));
    editor.okButton()->click();
    // A refused time keeps the editor open: the message is shown, and no result goes to the dialog
    // around it.
    EXPECT_EQ(done.count(), 0);
    ASSERT_NE(Msg()->popup(), nullptr);
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(1137));
    editor.SetTime(QTime(8, 30, 0));
    editor.okButton()->click();
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultAccepted);
    EXPECT_EQ(editor.getTime(), QStringLiteral("08:30:00"));
    editor.cancelButton()->click();
    // The spy counts on from the accepted OK, so cancel is the second result.
    ASSERT_EQ(done.count(), 2);
    EXPECT_EQ(done.at(1).at(0).value<ResultType>(), ResultCancelled);
    editor.show();
    editor.grab().save(kvtest::pictureDir() + QStringLiteral("/playback_download_time_editor.png"));
}

TEST(CutOutViewer, stretches_the_picture_over_its_label)
{
    InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    KvPlayBackScreenShotPic viewer;
    // Shown before the picture is set, so the label has its final size when the picture is fitted
    // to it.
    viewer.show();
    QPixmap wide(400, 100);
    wide.fill(Qt::blue);
    viewer.showshotPic(wide);
    ASSERT_NE(viewer.imageLabel()->pixmap(), nullptr);
    // The picture is four times as wide as high, yet ends up in exactly the label's size: the
    // proportion is not kept.
    EXPECT_EQ(viewer.imageLabel()->pixmap()->size(), viewer.imageLabel()->geometry().size());
    QSignalSpy done(&viewer, &Widget_DialogBase::doneRequest);
    viewer.saveButton()->click();
    viewer.exitButton()->click();
    // Both buttons report on the same viewer, as the widget just sends a result and leaves the
    // closing to the dialog that holds it. Save gives ResultConfirmed, on which the window writes
    // the picture, and Exit gives ResultCancelled.
    ASSERT_EQ(done.count(), 2);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultConfirmed);
    EXPECT_EQ(done.at(1).at(0).value<ResultType>(), ResultCancelled);
    viewer.grab().save(kvtest::pictureDir() + QStringLiteral("/playback_cut_out_viewer.png"));
}

} // namespace
