// Status marks of a live window: where each mark goes (a table of window
// sizes and states), which alarm kinds give marks, and the draw callback
// that the player calls on its rendering thread while the GUI thread
// changes the window or destroys it.
#include "PreviewFixture.h"

#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvPreview.h"
#include "KvVideoScreen.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "PreviewVideoMarks.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

using namespace pvtest;
using namespace kvmarks;

namespace {

// The four numbers are edges, and setCoords stores them unchanged. A mark from 251 to 283 is 32
// pixels wide by its edges, though QRect::width() would return 33. Building it with the (x, y,
// width, height) constructor would put the far edge one pixel lower and break the comparison.
QRect edges(int left, int top, int right, int bottom)
{
    QRect r;
    r.setCoords(left, top, right, bottom);
    return r;
}

// The name becomes part of the gtest test name, so it may hold just letters, digits and
// underscores and must differ from the other names in its table.
struct MarkCase {
    const char *name;
    // Filled by position in the table below: window width, height, alarm bits, number of pictures,
    // then the recording and stream settings. Reordering the fields of Input would change the
    // meaning of the rows, in places without a compile error.
    Input in;
    QList<Mark> expected;
};

class MarkPlaces : public ::testing::TestWithParam<MarkCase> {};

// QList compares element by element, so the order of the marks counts as well as their places.
TEST_P(MarkPlaces, places_the_marks)
{
    EXPECT_EQ(standardMarks(GetParam().in), GetParam().expected);
}

// The kPic values serve both as bit positions here and as indexes into a window's picture handles.
// Don't pass the -1 that alarmBit returns for a kind without a mark: a negative shift is
// undefined.
constexpr unsigned bit(int b) { return 1u << b; }

// Marks run leftwards from 5 pixels inside the right edge: at width 288 the first spans 283-32=251
// to 283 and the next 219 to 251. The expected sizes of smaller windows fit 32*W/288 and 32*H/147,
// rounded down and capped at 32: 180 by 120 gives 20 by 26, 250 by 140 gives 27 by 30, 250 by 150
// gives 27 by 32. In the tolva row the recording and stream marks move to the bottom (200-5-32=163
// to 195), but their columns continue after the motion mark instead of starting again at the right
// edge.
INSTANTIATE_TEST_SUITE_P(
    Table, MarkPlaces,
    ::testing::Values(
        MarkCase{"large_window_motion_and_io",
                 {288, 200, bit(kPicMotion) | bit(kPicIo), 8, false, 0, false, false},
                 {{kPicMotion, edges(251, 5, 283, 37)}, {kPicIo, edges(219, 5, 251, 37)}}},
        MarkCase{"recording_and_main_stream_follow_the_alarms",
                 {288, 200, bit(kPicMotion) | bit(kPicIo), 8, true, 0, true, false},
                 {{kPicMotion, edges(251, 5, 283, 37)},
                  {kPicIo, edges(219, 5, 251, 37)},
                  {kPicRecording, edges(187, 5, 219, 37)},
                  {kPicMainStream, edges(155, 5, 187, 37)}}},
        MarkCase{"small_window_has_narrow_marks",
                 {180, 120, bit(kPicMotion), 8, false, 0, false, false},
                 {{kPicMotion, edges(155, 5, 175, 31)}}},
        MarkCase{"low_window_is_small", {250, 140, bit(kPicMotion), 8, false, 0, false, false},
                 {{kPicMotion, edges(218, 5, 245, 35)}}},
        MarkCase{"just_large_enough", {250, 150, bit(kPicMotion), 8, false, 0, false, false},
                 {{kPicMotion, edges(218, 5, 245, 37)}}},
        MarkCase{"covered_is_the_rightmost", {288, 200, bit(kPicCovered) | bit(kPicPir), 8, false, 0, false, false},
                 {{kPicCovered, edges(251, 5, 283, 37)}, {kPicPir, edges(219, 5, 251, 37)}}},
        MarkCase{"tolva_puts_recording_and_stream_at_the_bottom",
                 {288, 200, bit(kPicMotion), 8, true, 1, true, true},
                 {{kPicMotion, edges(251, 5, 283, 37)},
                  {kPicRecording, edges(219, 163, 251, 195)},
                  {kPicSubStream, edges(187, 163, 219, 195)}}},
        MarkCase{"no_pictures_no_marks", {288, 200, bit(kPicMotion), 0, true, 0, true, false}, {}},
        MarkCase{"recording_needs_its_picture", {288, 200, 0, 4, true, 0, false, false}, {}}),
    [](const ::testing::TestParamInfo<MarkCase> &i) { return std::string(i.param.name); });

TEST(AlarmKinds, map_to_their_marks)
{
    EXPECT_EQ(alarmBit(9), kPicCovered);
    EXPECT_EQ(alarmBit(0), kPicMotion);
    EXPECT_EQ(alarmBit(8), kPicPir);
    EXPECT_EQ(alarmBit(1), kPicIo);
    // These kinds share one mark, so they can't be told apart on the picture.
    for (int k : {5, 6, 7, 10, 11, 12, 18, 23, 36, 39, 43, 45})
        EXPECT_EQ(alarmBit(k), kPicIntelligent) << k;
    // A result of -1 means that the kind has no mark. Zero can't play that part, because it would
    // be a valid bit position.
    for (int k : {2, 3, 4, 13, 17, 24, 35, 40, 46})
        EXPECT_EQ(alarmBit(k), -1) << k;
}

// ---- the Mirad edition's marks -------------------------------------------------------------

QRect slot(int s) { return edges(251 - 32 * s, 163, 283 - 32 * s, 195); } // 288 by 200

// The defaults describe the 288 by 200 window that slot() is computed for, so a row that changes
// the size has to spell out its edges. Lowering handles imitates a window that uploaded fewer
// pictures.
MiradInput mirad(int code, int handles = 9)
{
    MiradInput in;
    in.width = 288;
    in.height = 200;
    in.handles = handles;
    in.code = code;
    return in;
}

struct MiradCase {
    const char *name;
    MiradInput in;
    QList<Mark> expected;
};

class MiradPlaces : public ::testing::TestWithParam<MiradCase> {};

TEST_P(MiradPlaces, places_the_marks)
{
    EXPECT_EQ(miradMarks(GetParam().in), GetParam().expected);
}

// The input arrives by value, so the change works on a copy and a row can alter a few fields of a
// base input in place.
MiradInput with(MiradInput in, std::function<void(MiradInput &)> change)
{
    change(in);
    return in;
}

// Unlike the standard marks, these have fixed slots and leave gaps: motion or person 0, IO 1, PIR
// 2, continuous 3, disk 4. Code 1 therefore draws its single mark at slot 3, from 251-96=155 to
// 187, with nothing to its right. A red mark suppresses the continuous one. The disk mark needs
// diskAlarm of 2 or more, but under the first-channel rule firstDiskFlag decides and diskAlarm is
// ignored: flag 1 with alarm 5 draws nothing, flag 0 with alarm 0 draws the mark.
INSTANTIATE_TEST_SUITE_P(
    Table, MiradPlaces,
    ::testing::Values(
        MiradCase{"code_10_red_motion_io_pir_no_continuous", mirad(10),
                  {{kMiradRedMotion, slot(0)}, {kMiradRedIo, slot(1)}, {kMiradRedPir, slot(2)}}},
        MiradCase{"code_1_continuous_at_slot_3", mirad(1), {{kMiradContinuous, slot(3)}}},
        MiradCase{"code_6_red_person", mirad(6), {{kMiradRedPerson, slot(0)}}},
        MiradCase{"motion_state_active", with(mirad(0), [](MiradInput &i) { i.motionState = 2; }),
                  {{kMiradRedMotion, slot(0)}}},
        MiradCase{"green_io_and_pir_flags_no_continuous_without_recording",
                  with(mirad(0), [](MiradInput &i) { i.ioFlag = i.pirFlag = true; }),
                  {{kMiradGreenIo, slot(1)}, {kMiradGreenPir, slot(2)}}},
        MiradCase{"recording_state_gives_continuous", with(mirad(0), [](MiradInput &i) { i.recordState = 2; }),
                  {{kMiradContinuous, slot(3)}}},
        MiradCase{"red_mark_hides_continuous", with(mirad(1), [](MiradInput &i) { i.personState = 2; }),
                  {{kMiradRedPerson, slot(0)}}},
        MiradCase{"disk_alarm_two_or_more", with(mirad(0), [](MiradInput &i) { i.diskAlarm = 2; }),
                  {{kMiradRedHdd, slot(4)}}},
        MiradCase{"disk_alarm_one_is_no_alarm", with(mirad(0), [](MiradInput &i) { i.diskAlarm = 1; }), {}},
        MiradCase{"first_channel_rule_disk_flag_not_one",
                  with(mirad(0), [](MiradInput &i) { i.firstChannelDiskRule = true; i.firstDiskFlag = 0; i.diskAlarm = 0; }),
                  {{kMiradRedHdd, slot(4)}}},
        MiradCase{"first_channel_rule_disk_flag_one",
                  with(mirad(0), [](MiradInput &i) { i.firstChannelDiskRule = true; i.firstDiskFlag = 1; i.diskAlarm = 5; }),
                  {}},
        MiradCase{"small_window_180_by_300", with(mirad(3), [](MiradInput &i) { i.width = 180; i.height = 300; }),
                  {{kMiradRedMotion, edges(147, 263, 175, 295)}}},
        MiradCase{"missing_pictures_are_not_drawn", mirad(10, 4), {{kMiradRedMotion, slot(0)}, {kMiradRedIo, slot(1)}}},
        MiradCase{"no_pictures_no_marks", mirad(10, 0), {}}),
    [](const ::testing::TestParamInfo<MiradCase> &i) { return std::string(i.param.name); });

TEST(MiradCodes, sets_and_pictures)
{
    // Walking through the codes 0 to 19 also catches a code that wrongly joins a set; the streamed
    // number tells which one failed.
    for (int c = 0; c <= 19; ++c) {
        EXPECT_EQ(bNormal(c), c == 1) << c;
        EXPECT_EQ(bRedSmart(c), c == 6 || c == 14 || c == 18) << c;
    }
    // One code may raise several marks: 17 belongs to the motion, IO and PIR sets together.
    EXPECT_TRUE(bRedMotion(17) && bRedIo(17) && bRedPir(17));
    EXPECT_FALSE(bRedMotion(4) || bRedIo(3) || bRedPir(6));
    // The first argument is the slot, the second its state. State 0 gives -1, no picture, whereas
    // a pair that isn't listed falls back to index 0, which does draw.
    EXPECT_EQ(miradPicture(0, 0), -1);
    EXPECT_EQ(miradPicture(4, 1), kMiradRedHdd);
    EXPECT_EQ(miradPicture(3, 2), 0); // any other pair draws entry 0
}

// ---- on a live window --------------------------------------------------------------------

class Marks : public Preview {
protected:
    void SetUp() override
    {
        // The base fixture comes first. The overlay pictures and the upload script must be in
        // place before a page opens, since a playing window uploads its marks then.
        Preview::SetUp();
        Model_ServiceLocator::createOverlayPictures();
        // Returns a new handle for each upload, starting at 101, so a test can tell from the
        // handle alone which mark was drawn.
        FakeSdk::instance().script("kv_upload_picture_from_memory", [this](FakeCall &) { return ++nextPicture; });
    }
    // A page with `n` playing windows; the draw block of window i is
    // drawBlocks()[i].
    void openPage(KvPreview &page, int n)
    {
        DeviceIteminfo *dev = addDevice(1, 4, n);
        page.resize(1000, 700);
        page.show();
        for (int i = 0; i < n; ++i) {
            // openChannel puts the channel into the selected window, so selecting window i first
            // ties channel i to window i. With n = 0 the page has no playing window.
            page.grid()->setSelectedVideo(page.grid()->windows()[i]);
            page.grid()->openChannel(addChannel(dev, quint64(i)));
        }
        // Tests read handles and draw blocks straight after this helper, so the work queued by the
        // opening has to be finished here.
        settleWorker();
    }
    static std::vector<void *> drawBlocks()
    {
        std::vector<void *> out;
        // A call with a null callback pointer is left out, as it registers nothing. The fake keeps
        // its calls for the whole test, so blocks of closed windows stay in the list, and a test
        // that opens a second page must skip the older ones.
        for (const FakeCall &c : FakeSdk::instance().callsOf("kv_set_picture"))
            if (c.pointers.at(1))
                out.push_back(c.pointers.at(2));
        return out;
    }
    std::intptr_t nextPicture = 100;
};

TEST_F(Marks, a_playing_window_uploads_its_pictures_and_draws_its_alarm_marks)
{
    // Declared before the page so that it is destroyed after it: the draw script writes into it by
    // reference.
    std::vector<std::pair<long long, kv_rect>> drawn;
    KvPreview page;
    openPage(page, 1);
    PreviewVideo *v = page.grid()->windows()[0]->video();
    ASSERT_EQ(v->pictureHandles().size(), 8);
    // Kinds 0 and 1 have marks and kind 2 has none, so three alarms give a count of two.
    v->updatePreviewPic(0, 1);  // motion
    v->updatePreviewPic(2, 1);  // no mark for kind 2
    v->updatePreviewPic(1, 1);  // IO
    EXPECT_EQ(v->getCurAlarmCount(), 2);
    // The single form replaces the whole set, which drops motion and IO and leaves PIR. The multi
    // form then adds motion to it, so two marks are due.
    v->setSingleAarm(8, 1);
    EXPECT_EQ(v->getCurAlarmCount(), 1);
    v->setMultiAlarm(0, 1);
    FakeSdk::instance().script("kv_draw_picture", [&](FakeCall &c) {
        // The rectangle is copied during the call, because the pointer belongs to the caller and
        // need not stay valid once the call returns.
        drawn.push_back({c.numbers.at(0), *static_cast<const kv_rect *>(c.pointers.at(1))});
        return 0;
    });
    const std::vector<void *> blocks = drawBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    PreviewVideo::drawCallback(nullptr, blocks[0]);
    ASSERT_EQ(drawn.size(), 2u);
    // Motion comes first although PIR was raised first: the drawing order follows the kind of
    // mark, not the time of the alarm.
    EXPECT_EQ(drawn[0].first, v->pictureHandles().at(kPicMotion));
    EXPECT_EQ(drawn[1].first, v->pictureHandles().at(kPicPir));
    // The player gets each mark's pixel edges as fractions of the picture: the
    // m-th mark's right edge is W - 5 - m*step, a large window's marks run from
    // y 5 to 37, and neighbouring marks share an edge without overlapping.
    const int W = v->videoWidget()->width();
    const int H = v->videoWidget()->height();
    // Under 288 by 147 the marks shrink and the step of 32 below would no longer hold, so a small
    // widget stops the test here.
    ASSERT_GE(W, 288);
    ASSERT_GE(H, 147);
    const int step = 32;
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        const kv_rect &r = drawn[size_t(m)].second;
        // With a width of 500, for example, mark 1 would run from (500-5-32-32)/500 = 0.862 to
        // (500-5-32)/500 = 0.926.
        EXPECT_FLOAT_EQ(r.left, float(W - 5 - m * step - step) / W);
        EXPECT_FLOAT_EQ(r.top, 5.0f / H);
        EXPECT_FLOAT_EQ(r.right, float(W - 5 - m * step) / W);
        EXPECT_FLOAT_EQ(r.bottom, 37.0f / H);
    }
    EXPECT_FLOAT_EQ(drawn[1].second.right, drawn[0].second.left);
}

TEST_F(Marks, alarms_the_channel_already_has_show_when_its_window_opens)
{
    struct Row {
        const char *name;
        bool normalWireless;
        int marks;
    };
    // Both rows raise the same alarms. The plain wireless camera must show none of them, neither
    // those raised before the opening nor a later one.
    const Row rows[] = {{"camera", false, 2}, {"plain wireless camera", true, 0}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        KvPreview page;
        page.resize(1000, 700);
        page.show();
        DeviceIteminfo *dev = addDevice(r.normalWireless ? 2 : 1, 4, 1);
        dev->m_paramWrap->m_bNormalWireless = r.normalWireless;
        kvChannelData *ch = addChannel(dev, 0);
        // The alarms enter the channel's list while no window shows it, so the count further down
        // can come from nowhere but the window reading that list as it opens.
        ch->updateAlarmList(0, true); // motion
        ch->updateAlarmList(2, true); // a kind without a mark
        ch->updateAlarmList(1, true); // IO
        page.grid()->setSelectedVideo(page.grid()->windows()[0]);
        page.grid()->openChannel(ch);
        settleWorker();
        PreviewVideo *v = page.grid()->windows()[0]->video();
        ASSERT_TRUE(v->isPlaying());
        EXPECT_EQ(v->getCurAlarmCount(), r.marks);
        v->updatePreviewPic(8, 1); // PIR
        EXPECT_EQ(v->getCurAlarmCount(), r.marks ? r.marks + 1 : 0) << "a new alarm follows the same rule";
    }
}

TEST_F(Marks, deleting_the_marks_stops_the_drawing_before_the_pictures_go)
{
    bool drawingDuringDelete = false;
    KvPreview page;
    openPage(page, 1);
    PreviewVideo *v = page.grid()->windows()[0]->video();
    // Without an active alarm the callback would have nothing to draw, and the check inside the
    // delete script would pass whatever the order of the steps.
    v->setMultiAlarm(0, 1);
    const void *block = drawBlocks().at(0);
    // Every picture delete checks that no frame draws at that moment.
    FakeSdk::instance().script("kv_delete_picture", [&](FakeCall &) {
        // Compares the draw count around a frame that is forced in the middle of the delete. The
        // callback runs on the deleting thread, so a non-recursive lock that it needs must not be
        // held across the picture delete, or this would hang.
        const int before = FakeSdk::instance().count("kv_draw_picture");
        PreviewVideo::drawCallback(nullptr, const_cast<void *>(block));
        // Accumulated with OR, so a drawing frame during one of the eight deletes isn't forgotten
        // by the later ones.
        drawingDuringDelete = drawingDuringDelete || FakeSdk::instance().count("kv_draw_picture") != before;
        return 0;
    });
    v->deleteRecordLogo();
    EXPECT_EQ(FakeSdk::instance().count("kv_delete_picture"), 8);
    EXPECT_FALSE(drawingDuringDelete);
    EXPECT_TRUE(v->pictureHandles().isEmpty());
    EXPECT_TRUE(v->marksHidden());
}

// The grid's staged removal takes the record logos window by window (an
// empty cell is skipped) and then tells the page, which gives its easy-mode
// button back.
TEST_F(Marks, the_grid_removes_the_record_logos_window_by_window_and_says_when_done)
{
    KvPreview page;
    openPage(page, 3);
    KvVideoScreen *grid = page.grid();
    const QList<PreviewVideoFrame *> windows = grid->windows();
    // The fourth window must exist and be empty; otherwise the run would never meet a cell that it
    // has to skip.
    ASSERT_GT(windows.size(), 3);
    ASSERT_EQ(windows[3]->channel(), nullptr);
    auto *easy = page.button(QStringLiteral("m_peasyMode"));
    ASSERT_NE(easy, nullptr);
    // Disabled by the test itself, so that the check at the end can see the page enable it again.
    easy->setEnabled(false);
    int finished = 0;
    // Connected before the start, so that the signal can't be missed however soon the run ends.
    QObject::connect(grid, &KvVideoScreen::sendHideFinished, grid, [&] { ++finished; });
    grid->hideRecordLogosStepwise();
    // The removal goes on in later steps after the call returns, so the test has to wait for the
    // signal before it looks at the windows.
    ASSERT_TRUE(kvtest::waitUntil([&] { return finished > 0; }, 20000));
    EXPECT_EQ(finished, 1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(windows[i]->video()->pictureHandles().isEmpty());
        EXPECT_TRUE(windows[i]->video()->marksHidden());
    }
    EXPECT_EQ(FakeSdk::instance().count("kv_delete_picture"), 3 * 8);
    EXPECT_TRUE(easy->isEnabled());
    // A second run starts from the first window again.
    grid->hideRecordLogosStepwise();
    ASSERT_TRUE(kvtest::waitUntil([&] { return finished > 1; }, 20000));
    // The second run signals its end again but deletes nothing: the handle lists are already
    // empty, so the count stays at 24.
    EXPECT_EQ(FakeSdk::instance().count("kv_delete_picture"), 3 * 8);
}

TEST_F(Marks, a_stopped_or_destroyed_window_draws_nothing)
{
    KvPreview page;
    openPage(page, 2);
    // Fetched while the windows still play. The player may call back with a block it was given
    // earlier, even after that window has stopped.
    const std::vector<void *> blocks = drawBlocks();
    ASSERT_EQ(blocks.size(), 2u);
    PreviewVideoFrame *first = page.grid()->windows()[0];
    // The alarm gives the first window something to draw, so the unchanged count at the end is due
    // to the stop.
    first->video()->setMultiAlarm(0, 1);
    first->stopPreview(true, true);
    settleWorker();
    EXPECT_FALSE(PreviewVideo::isDrawing(first->video()));
    const int before = FakeSdk::instance().count("kv_draw_picture");
    PreviewVideo::drawCallback(nullptr, blocks[0]);
    EXPECT_EQ(FakeSdk::instance().count("kv_draw_picture"), before);
}

// The player's rendering thread draws every window at 200 frames a second
// while the GUI thread toggles zoom and marks and destroys windows. Under
// ThreadSanitizer (the tsan build) a data race or a use after free fails it.
TEST_F(Marks, rendering_thread_and_gui_changes_do_not_race)
{
    // Held by pointer so that the page can be destroyed at a chosen moment, while the rendering
    // thread is still running.
    auto page = std::make_unique<KvPreview>();
    openPage(*page, 4);
    // The rendering thread reads this vector without a lock, so it must not change once the thread
    // has started.
    const std::vector<void *> blocks = drawBlocks();
    ASSERT_EQ(blocks.size(), 4u);
    for (PreviewVideoFrame *f : page->grid()->windows())
        if (f->video()->isPlaying())
            f->video()->setMultiAlarm(0, 1);
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    // From here to the join no ASSERT may return early: destroying a thread that can still be
    // joined ends the process through std::terminate.
    std::thread render([&] {
        while (!stop.load()) {
            for (void *b : blocks)
                PreviewVideo::drawCallback(nullptr, b);
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // Counts passes over the four windows. The pass already under way may have begun before the
    // latest change, so waiting for one proves just an overlap; waiting for two guarantees a whole
    // pass after the change.
    auto waitFrames = [&](int n) {
        const int target = frames.load() + n;
        while (frames.load() < target)
            QThread::yieldCurrentThread();
    };
    QList<PreviewVideoFrame *> windows = page->grid()->windows();
    for (int round = 0; round < 20; ++round) {
        PreviewVideo *v = windows[round % 4]->video();
        v->Zoom();
        // Rounds and windows share their parity, so windows 0 and 2 get true here and alarm state
        // 0 below, while windows 1 and 3 get false and 1. Zoom is toggled five times per window
        // and thus ends switched on.
        v->setShowOrHideLogo(round % 2 == 0);
        v->setMultiAlarm(1, round % 2);
        waitFrames(1);
    }
    // Two smaller teardowns, pictures and then playback, meet the running renderer before the
    // whole page goes.
    windows[0]->video()->deleteRecordLogo();
    windows[1]->stopPreview(true, true);
    waitFrames(2);
    page.reset(); // every window goes while frames are drawn
    waitFrames(2);
    stop = true;
    // The thread uses the blocks and both atomics by reference, so it has to end before they leave
    // scope.
    render.join();
    // The waits alone ask for 20 + 2 + 2 = 24 passes, so a lower count would mean that the
    // renderer didn't run along with the changes.
    EXPECT_GT(frames.load(), 20);
}

} // namespace

// ---- digital zoom ------------------------------------------------------------------------

namespace zoomcases {

using namespace kvzoom;

TEST(ZoomDrag, short_drags_draw_nothing_and_directions_follow_the_pointer)
{
    // A drag must be long enough on both axes: 3 pixels across by 50 down is refused, and so is 50
    // across by 3 up.
    EXPECT_FALSE(dragRect({100, 100}, {103, 150}).valid);
    EXPECT_FALSE(dragRect({100, 100}, {150, 97}).valid);
    const Drag upLeft = dragRect({200, 200}, {100, 140});
    ASSERT_TRUE(upLeft.valid);
    // Directions are 0 down-right, 1 up-right, 2 up-left and 3 down-left. Whatever the direction,
    // the selection is normalised to start at its top left corner, and its size is the pointer's
    // distance: 200-100=100 by 200-140=60.
    EXPECT_EQ(upLeft.direction, 2);
    EXPECT_EQ(upLeft.selection, QRect(100, 140, 100, 60));
    EXPECT_EQ(dragRect({10, 10}, {50, 50}).direction, 0);
    EXPECT_EQ(dragRect({10, 50}, {50, 10}).direction, 1);
    EXPECT_EQ(dragRect({50, 10}, {10, 50}).direction, 3);
    EXPECT_EQ(dragRect({50, 10}, {10, 50}).selection.topLeft(), QPoint(10, 10));
}

TEST(ZoomStep, zooming_inside_a_zoomed_picture_scales_the_selection)
{
    // The shown part is 200 by 150 in a 400 by 300 widget, so the selection is halved and moved by
    // (100, 75). Its left edge becomes 100+200/2=200 and its right edge 100+399/2=299, rounded
    // down. The view divides these corners by the widget size, hence 299/400=0.7475 and not 0.75.
    const QRect last(QPoint(100, 75), QPoint(299, 224));
    const Step s = nextZoom(last, QRect(QPoint(200, 150), QPoint(399, 299)), 400, 300);
    ASSERT_TRUE(s.apply);
    EXPECT_EQ(s.zoom, QRect(QPoint(200, 150), QPoint(299, 224)));
    EXPECT_FLOAT_EQ(s.view.left, 0.5f);
    EXPECT_FLOAT_EQ(s.view.top, 0.5f);
    EXPECT_FLOAT_EQ(s.view.right, 0.7475f);
    EXPECT_FLOAT_EQ(s.view.bottom, 224.0f / 300.0f);
}

TEST(ZoomStep, a_second_zoom_under_ten_pixels_keeps_the_previous_one)
{
    const QRect last(QPoint(100, 75), QPoint(139, 104)); // 40 x 30
    // 60 widget pixels shrink to 60*40/400=6 across and 60*30/300=6 down, both under ten. The step
    // then returns the old zoom with apply unset, so the caller has no new view to send.
    const Step s = nextZoom(last, QRect(0, 0, 60, 60), 400, 300);
    EXPECT_TRUE(s.tooSmall);
    EXPECT_FALSE(s.apply);
    EXPECT_EQ(s.zoom, last);
}

TEST(ZoomStep, a_selection_at_the_origin_edge_is_refused)
{
    // QRect(0, 0, 1, 1) has right() and bottom() equal to 0, so the four corner values are all
    // zero.
    const Step s = nextZoom(QRect(), QRect(0, 0, 1, 1), 400, 300);
    EXPECT_FALSE(s.apply);
}

} // namespace zoomcases

TEST_F(Marks, positioning_mode_shows_its_cursor_and_leaving_it_keeps_the_zoom_cursor)
{
    KvPreview page;
    openPage(page, 1);
    PreviewVideo *v = page.grid()->windows()[0]->video();
    QWidget *view = v->videoWidget();
    ASSERT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    v->setBoolPtzRect(true);
    // Qt reports BitmapCursor for a cursor made from a picture.
    EXPECT_EQ(view->cursor().shape(), Qt::BitmapCursor) << "the positioning cursor of the theme";
    v->setBoolPtzRect(false);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    v->Zoom();
    ASSERT_TRUE(v->isZoom());
    // Zoom and positioning share one cursor, so leaving positioning may restore the arrow only
    // when zoom is off. Here the two modes overlap to check that.
    v->setBoolPtzRect(true);
    v->setBoolPtzRect(false);
    EXPECT_NE(view->cursor().shape(), Qt::ArrowCursor) << "zoom still runs: no arrow";
    v->Zoom();
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Marks, drag_zooms_and_a_quick_second_click_shows_the_whole_picture)
{
    // What the scripts fill outlives the page, which still calls them as it goes.
    qint64 now = 1000;
    std::vector<kv_rect> views;
    KvPreview page;
    openPage(page, 1);
    PreviewVideo *v = page.grid()->windows()[0]->video();
    // The clock is static and shared by every window, and the lambda refers to a local variable,
    // so it has to be reset before the test returns.
    PreviewVideo::setClock([&] { return now; });
    FakeSdk::instance().script("kv_adjust_render_frame_rect", [&](FakeCall &c) {
        views.push_back(*static_cast<const kv_rect *>(c.pointers.at(1)));
        return 0;
    });
    v->Zoom();
    ASSERT_TRUE(v->isZoom());
    QWidget *w = v->videoWidget();
    auto mouse = [&](QEvent::Type t, QPoint p) {
        // Qt's convention for a drag: a move names no button as its cause but lists the left one
        // as held.
        QMouseEvent e(t, p, t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    // Emptied so that the count after the release covers the drag alone.
    views.clear();
    mouse(QEvent::MouseButtonPress, {10, 10});
    mouse(QEvent::MouseMove, {110, 90});
    EXPECT_EQ(v->selection(), QRect(10, 10, 100, 80));
    mouse(QEvent::MouseButtonRelease, {110, 90});
    // Moving just updates the selection. The view is sent once, on release, which also clears the
    // selection and records the zoom.
    ASSERT_EQ(views.size(), 1u);
    EXPECT_FLOAT_EQ(views[0].left, 10.0f / w->width());
    EXPECT_EQ(v->lastZoom(), QRect(10, 10, 100, 80));
    EXPECT_TRUE(v->selection().isNull());
    // A press and a moved release 200 ms later count as a click: full picture.
    now += 200;
    // At 40 by 40 pixels this drag is long enough to zoom. The clock stands still between press
    // and release here, as it did in the first drag, so what makes it a quick click is the 200 ms
    // since that drag.
    mouse(QEvent::MouseButtonPress, {50, 50});
    mouse(QEvent::MouseMove, {90, 90});
    mouse(QEvent::MouseButtonRelease, {90, 90});
    ASSERT_EQ(views.size(), 2u);
    EXPECT_FLOAT_EQ(views[1].left, 0.0f);
    EXPECT_FLOAT_EQ(views[1].right, 1.0f);
    EXPECT_TRUE(v->lastZoom().isNull());
    PreviewVideo::setClock(nullptr);
}

namespace {
// A Qt message handler is a plain function pointer and can't capture anything, so the target list
// is reached through this static. While it is null, messages are dropped.
QStringList *s_logged = nullptr;
void keepLog(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (s_logged)
        s_logged->append(text);
}
} // namespace

// A zoom inside the zoomed part that would show under ten pixels keeps the
// zoom it had and says so in the log: the refused part, then the kept one.
TEST_F(Marks, a_too_small_second_zoom_keeps_the_first_and_logs_both_parts)
{
    qint64 now = 1000;
    KvPreview page;
    openPage(page, 1);
    PreviewVideo *v = page.grid()->windows()[0]->video();
    PreviewVideo::setClock([&] { return now; });
    v->Zoom();
    ASSERT_TRUE(v->isZoom());
    QWidget *w = v->videoWidget();
    ASSERT_GT(w->width(), 40);
    ASSERT_GT(w->height(), 40);
    auto drag = [&](QPoint from, QPoint to) {
        // A second between drags keeps the next one from counting as a quick second click, which
        // would reset the zoom instead of refining it.
        now += 1000;
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease}) {
            const QPoint p = t == QEvent::MouseButtonPress ? from : to;
            QMouseEvent e(t, p, t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
            QCoreApplication::sendEvent(w, &e);
        }
    };
    drag({10, 10}, {20, 20});
    const QRect first = v->lastZoom();
    // Ten pixels each way is enough for a first zoom and gives the smallest part that the next
    // step can be measured against.
    ASSERT_EQ(first, QRect(10, 10, 10, 10));
    QStringList logged;
    s_logged = &logged;
    // Installed just around the second drag, so that messages from opening the page and from the
    // first zoom don't enter the counts.
    const QtMessageHandler previous = qInstallMessageHandler(keepLog);
    // Nearly the whole widget, scaled into a 10-pixel part: under ten pixels.
    drag({2, 2}, {w->width() - 3, w->height() - 3});
    // The handler goes back first and the pointer is cleared next, since the list it points to is
    // local to this test.
    qInstallMessageHandler(previous);
    s_logged = nullptr;
    EXPECT_EQ(v->lastZoom(), first);
    // The order matters: the refused part is logged before the kept one.
    const QStringList parts = logged.filter(QStringLiteral("m_RectLastZoom"));
    ASSERT_EQ(parts.size(), 2) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(parts[0].startsWith(QStringLiteral("AAAAAAAAAAAAAAAAAAAA m_RectLastZoom")));
    EXPECT_TRUE(parts[1].startsWith(QStringLiteral("SSSSSSSSSSSSSSSSSSSSS m_RectLastZoom")));
    EXPECT_EQ(logged.filter(QStringLiteral("-------------")).size(), 1);
    PreviewVideo::setClock(nullptr);
}

TEST_F(Marks, display_scale_after_leaving_zoom_keeps_the_picture_proportion)
{
    KvPreview page;
    openPage(page, 1);
    PreviewVideo *v = page.grid()->windows()[0]->video();
    // The first call enters zoom and the second leaves it; the scale is changed after that.
    v->Zoom();
    v->Zoom();
    v->swtichDisplayScale(2);
    // Opening the window may have sent proportions of its own, so the last call is the one that
    // counts.
    const std::vector<FakeCall> calls = FakeSdk::instance().callsOf("kv_set_video_proportion");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(calls.back().texts.at(0))).object().value("proportion"),
              QJsonValue("picture proportion"));
    // The argument and the stored scale are different numbers: after the call with 2,
    // displayScale() reads 1.
    EXPECT_EQ(v->displayScale(), 1);
}

TEST_F(Marks, dewarping_hands_the_mouse_to_the_player_until_mode_41)
{
    KvPreview page;
    openPage(page, 1);
    PreviewVideo *v = page.grid()->windows()[0]->video();
    QWidget *w = v->videoWidget();
    auto move = [&](QPoint p) {
        QMouseEvent e(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, Qt::NoModifier); // a drag
        return QCoreApplication::sendEvent(w, &e);
    };
    v->setFisheyeModeRsp(3);
    // The mode is kept on the channel as well as sent to the player.
    EXPECT_EQ(page.grid()->windows()[0]->channel()->getPreviewFishMode(), 3);
    EXPECT_EQ(FakeSdk::instance().count("kv_set_fishsye_mode"), 1);
    move({v->width() / 2, v->height() / 4});
    ASSERT_EQ(FakeSdk::instance().count("kv_fisheye_mouse_control"), 1);
    const QJsonObject sent = QJsonDocument::fromJson(QByteArray::fromStdString(
                                                         FakeSdk::instance().callsOf("kv_fisheye_mouse_control")[0].texts.at(0)))
                                 .object();
    EXPECT_EQ(sent.value("mouse flag").toString(), "mouse move");
    // The player gets the position as a fraction of the window. The tolerance absorbs the rounding
    // of the integer halves and quarters above.
    EXPECT_NEAR(sent.value("mouse x").toDouble(), 0.5, 0.01);
    EXPECT_NEAR(sent.value("mouse y").toDouble(), 0.25, 0.01);
    v->setFisheyeModeRsp(PreviewVideo::kFisheyeNone);
    move({10, 10});
    // The count stays at one, so the second move was not passed on.
    EXPECT_EQ(FakeSdk::instance().count("kv_fisheye_mouse_control"), 1);
}

// Digital zoom and the 3D rectangle leave de-warping on: a drag and the wheel
// still turn the fisheye view and draw no zoom rectangle.
TEST_F(Marks, dewarping_keeps_the_mouse_and_the_wheel_under_zoom_and_the_3d_rectangle)
{
    for (const bool zoom : {true, false}) {
        SCOPED_TRACE(zoom ? "digital zoom" : "3D rectangle");
        KvPreview page;
        openPage(page, 1);
        PreviewVideo *v = page.grid()->windows()[0]->video();
        QWidget *w = v->videoWidget();
        // The fake's call list grows over both passes of the loop, so each pass counts from the
        // number it found at its start.
        const int mouseBefore = FakeSdk::instance().count("kv_fisheye_mouse_control");
        auto sentTexts = [&] {
            std::vector<std::string> out;
            const std::vector<FakeCall> calls = FakeSdk::instance().callsOf("kv_fisheye_mouse_control");
            for (size_t i = size_t(mouseBefore); i < calls.size(); ++i)
                out.push_back(calls[i].texts.at(0));
            return out;
        };
        // Taken before the mode is switched on, so the later comparison also requires that
        // entering zoom or de-warping sends no view.
        const int viewsBefore = FakeSdk::instance().count("kv_adjust_render_frame_rect");
        if (zoom)
            v->Zoom();
        else
            v->setBoolPtzRect(true);
        // Turned on after the other mode, which stays active underneath and gets the mouse back at
        // the end without being switched on again.
        v->setFisheyeModeRsp(3);
        QSignalSpy bound(v, &PreviewVideo::ptzBoundRect);
        auto mouse = [&](QEvent::Type t, QPoint p) {
            QMouseEvent e(t, p, t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &e);
        };
        mouse(QEvent::MouseButtonPress, {10, 10});
        mouse(QEvent::MouseMove, {110, 90});
        EXPECT_TRUE(v->selection().isNull()) << "no zoom rectangle is drawn";
        mouse(QEvent::MouseButtonRelease, {110, 90});
        // An angle delta of 120 is one notch of an ordinary mouse wheel in Qt. It must reach the
        // player unchanged.
        QWheelEvent wheel(QPointF(50, 50), w->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &wheel);
        const std::vector<std::string> sent = sentTexts();
        QStringList flags;
        for (const std::string &j : sent)
            flags << QJsonDocument::fromJson(QByteArray::fromStdString(j)).object().value("mouse flag").toString();
        EXPECT_EQ(flags, QStringList({"mouse lbutton down", "mouse move", "mouse lbutton up", "mouse wheel"}));
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(sent[3])).object().value("mouse delta").toInt(), 120);
        EXPECT_EQ(FakeSdk::instance().count("kv_adjust_render_frame_rect"), viewsBefore) << "the drag zoomed nothing";
        // Checked before the last drag, which belongs to the rectangle again and is free to report
        // a position.
        EXPECT_EQ(bound.count(), 0) << "the drag positions no camera";
        // Undistorted again: the drag is zoom's or the rectangle's once more.
        v->setFisheyeModeRsp(PreviewVideo::kFisheyeNone);
        mouse(QEvent::MouseButtonPress, {10, 10});
        mouse(QEvent::MouseMove, {110, 90});
        EXPECT_EQ(v->selection(), QRect(10, 10, 100, 80));
        mouse(QEvent::MouseButtonRelease, {110, 90});
        // The last drag went to the selection, so the player still has just the four earlier
        // messages.
        EXPECT_EQ(sentTexts().size(), 4u);
    }
}

TEST_F(Marks, an_idle_window_paints_its_plain_background)
{
    KvPreview page;
    openPage(page, 0);
    PreviewVideo *v = page.grid()->windows()[0]->video();
    ASSERT_FALSE(v->isPlaying());
    // grab() renders the widget through its own painting, so this reads what an idle window really
    // paints and not a stored colour setting.
    const QImage shot = v->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() / 2), PreviewVideo::kIdleColour);
}

// The grey live-view edition: idle windows in grey, and the stream-type mark
// (main or sub) drawn by a playing window at the right of the alarm marks.
TEST_F(Marks, the_grey_live_view_edition_paints_grey_idle_windows_and_the_stream_mark)
{
    EditionScope edition("NORMAL");
    struct Row {
        const char *edition;
        QRgb idle;
        bool streamMark;
    };
    for (const Row &r : {Row{"NORMAL", PreviewVideo::kIdleColour, false},
                         Row{"EDITIONR", PreviewVideo::kIdleColourGrey, true}}) {
        SCOPED_TRACE(r.edition);
        // The edition is set before the page is built, so its windows are created under it.
        edition.set(r.edition);
        // Blocks of the previous pass are still in the fake's list. This number is therefore the
        // index of the new page's first block, for example 2 in the second pass after two windows
        // in the first.
        const size_t before = drawBlocks().size();
        KvPreview page;
        openPage(page, 2);
        PreviewVideo *idle = page.grid()->windows()[3]->video();
        ASSERT_FALSE(idle->isPlaying());
        const QImage shot = idle->grab().toImage();
        EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() / 2), r.idle);
        PreviewVideo *v = page.grid()->windows()[0]->video();
        ASSERT_TRUE(v->isPlaying());
        v->updatePreviewPic(0, 1); // motion
        std::vector<std::pair<long long, kv_rect>> drawn;
        FakeSdk::instance().script("kv_draw_picture", [&](FakeCall &c) {
            drawn.push_back({c.numbers.at(0), *static_cast<const kv_rect *>(c.pointers.at(1))});
            return 0;
        });
        const std::vector<void *> blocks = drawBlocks();
        ASSERT_GT(blocks.size(), before);
        // Refreshes the state that the callback reads, so that the frame below draws from the
        // current settings.
        v->publishDrawState();
        PreviewVideo::drawCallback(nullptr, blocks[before]);
        ASSERT_EQ(v->pictureHandles().size(), 8);
        const long long mark = v->pictureHandles().at(v->streamType() != 0 ? kPicSubStream : kPicMainStream);
        // Searched by handle, since the upload script never gives the same handle twice.
        auto it = std::find_if(drawn.begin(), drawn.end(), [&](const auto &d) { return d.first == mark; });
        EXPECT_EQ(it != drawn.end(), r.streamMark);
        if (r.streamMark && it != drawn.end()) {
            // One step left of the motion mark.
            const int w = v->videoWidget()->width();
            ASSERT_FALSE(drawn.empty());
            EXPECT_LT(it->second.right, drawn[0].second.right);
            // At full size the motion mark ends at W-5 and the stream mark at W-37, 32 pixels
            // apart. The limit of 40 accepts one step and rejects two, which would be 64.
            EXPECT_GT(it->second.right * w, drawn[0].second.right * w - 40);
        }
        // Saved for viewing by a person; no check depends on it.
        page.grid()->windows()[3]->grab().save(kvtest::pictureDir() + QStringLiteral("/grey_edition_") +
                                               QString::fromLatin1(r.edition) + QStringLiteral(".png"));
    }
}

namespace miradlive {

class MiradWindow : public Marks {
protected:
    void TearDown() override
    {
        // The setting lives in a process-wide instance, so it is reset here, where it also runs
        // after a failed ASSERT. Otherwise later tests would run as this edition.
        KvAppSettings::instance()->isMirad = false;
        Marks::TearDown();
    }
};

TEST_F(MiradWindow, draws_the_edition_marks_only_once_frames_arrive)
{
    KvAppSettings::instance()->isMirad = true;
    // SetUp made the pictures before the edition flag was set, so they are made again under it.
    // Both steps have to come before the page opens and uploads them.
    Model_ServiceLocator::createOverlayPictures();
    std::vector<long long> drawn;
    KvPreview page;
    openPage(page, 1);
    PreviewVideo *v = page.grid()->windows()[0]->video();
    ASSERT_EQ(v->pictureHandles().size(), Model_ServiceLocator::getMiradPicList().size());
    DeviceIteminfo *dev = v->device();
    // The device's status record of channel 0 (the wrap frees it).
    if (dev->m_paramWrap->m_chnInfoList.isEmpty())
        dev->m_paramWrap->m_chnInfoList.append(new ChnStatusInfo);
    dev->m_paramWrap->m_chnInfoList[0]->motionFlag = kMiradAlarmActive;
    // Serves as the trigger for reading the record again. The motion mark comes from motionFlag,
    // not from this alarm, as the count of 0 at the end shows.
    v->updatePreviewPic(0, 1); // the status changed: the window republishes
    FakeSdk::instance().script("kv_draw_picture", [&](FakeCall &c) {
        drawn.push_back(c.numbers.at(0));
        return 0;
    });
    const std::vector<void *> blocks = drawBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    PreviewVideo::drawCallback(nullptr, blocks[0]);
    EXPECT_TRUE(drawn.empty()) << "no marks before the first frame";
    ASSERT_FALSE(starts().empty());
    // The text is matched as a string, so its spelling has to stay exactly as it is.
    status(starts().back(), QStringLiteral("network frame arrieved"));
    PreviewVideo::drawCallback(nullptr, blocks[0]);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], v->pictureHandles().at(kMiradRedMotion));
    EXPECT_EQ(v->getCurAlarmCount(), 0) << "the standard alarm set stays unused";
}

TEST_F(Marks, only_the_window_of_channel_0_keeps_the_disk_alarm)
{
    KvPreview page;
    openPage(page, 3);
    PreviewVideo *first = page.grid()->windows()[0]->video();
    PreviewVideo *third = page.grid()->windows()[2]->video();
    ASSERT_EQ(third->channel()->getNO(), 2u);
    // The three windows belong to channels of one device and share this wrap, so the signal
    // concerns them all and the channel number decides who keeps the value. It is read right after
    // the emit, so the value has to be stored before the emit returns.
    emit first->device()->m_paramWrap->hddAlaramSig(3, false);
    EXPECT_EQ(first->diskAlarmValue(), 3);
    EXPECT_EQ(third->diskAlarmValue(), 0);
}

} // namespace miradlive
