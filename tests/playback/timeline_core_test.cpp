// The time line of the playback page without a widget: zoom around the play
// time, the time-pixel mapping, the record segments, the seek of a release,
// clipping of found records to the searched day, the record colours and the
// refused-channel list.
#include "kvRecordBars.h"
#include "kvTimeRuler.h"

#include <gtest/gtest.h>

using namespace kvrecordbars;

namespace {

// A head 1400 pixels wide: unit width (1400 - 200) / 12 = 100.
kvTimeRuler ruler100()
{
    kvTimeRuler r;
    r.setHeadWidth(1400);
    return r;
}

// Day 5 is the default because the clipping tests search 5 March 2024; days 4 and 6 give the
// neighbouring dates.
DateTime at(int h, int m, int s = 0, int day = 5)
{
    DateTime d;
    d.year = 2024;
    d.month = 3;
    d.day = quint8(day);
    d.hour = quint8(h);
    d.minute = quint8(m);
    d.second = quint8(s);
    return d;
}

// The bar and seek tests compare positions and times, not colours, so the default colour is merely
// a filler.
_recfile_info_t file(DateTime b, DateTime e, quint32 type, QRgb color = 0xff112233)
{
    _recfile_info_t f;
    f.detail.begin = b;
    f.detail.end = e;
    f.detail.type = type;
    f.fillColor = QColor::fromRgba(color);
    return f;
}

// One row of the zoom table: the play time, how many times to zoom, and the span expected
// afterwards in seconds since midnight.
struct ZoomCase {
    const char *name;
    QTime play;
    int level;
    QTime begin;
    int startSecond;
    int endSecond;
};

class RulerZoomTest : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(RulerZoomTest, button_zoom_centres_on_the_play_time_or_aligns_to_the_day_end)
{
    const ZoomCase c = GetParam();
    kvTimeRuler r = ruler100();
    // Each step must report that the level changed. The false flag takes the play time as the
    // point to zoom on instead of the mouse.
    for (int i = 0; i < c.level; ++i)
        ASSERT_TRUE(r.zoomFiner(c.play, false));
    EXPECT_EQ(r.zoomLevel(), c.level);
    EXPECT_EQ(r.beginTime(), c.begin);
    EXPECT_EQ(r.startSecond(), c.startSecond);
    EXPECT_EQ(r.endSecond(), c.endSecond);
    // Every level shows the same number of units; zooming changes how long a unit is.
    EXPECT_EQ(r.endUnit() - r.startUnit(), kvTimeRuler::kUnits);
}

// The span begins at the unit that holds the play time: at level 3 a unit is 15 minutes, so 10:25
// gives 10:15 to 13:15. If that would run past midnight, the span is moved back to end at 24:00:
// at level 2 it is six hours long, so 23:30 gives 18:00.
INSTANTIATE_TEST_SUITE_P(
    Table, RulerZoomTest,
    ::testing::Values(ZoomCase{"late_evening_level_2", QTime(23, 30), 2, QTime(18, 0), 18 * 3600, 24 * 3600},
                      ZoomCase{"morning_level_3", QTime(10, 25), 3, QTime(10, 15), 10 * 3600 + 900,
                               13 * 3600 + 900},
                      ZoomCase{"level_5_one_hour", QTime(7, 59, 59), 5, QTime(7, 55), 7 * 3600 + 55 * 60,
                               8 * 3600 + 55 * 60},
                      ZoomCase{"whole_day", QTime(12, 0), 0, QTime(0, 0), 0, 24 * 3600}),
    [](const ::testing::TestParamInfo<ZoomCase> &i) { return std::string(i.param.name); });

// The day's first and last second at every zoom level, the button zoom
// taken at each of them: the end of the day aligns the ruler to 24:00, the
// start keeps it at 00:00.
struct DayEdgeCase {
    int level;
    QTime endBegin;     // ruler begin when zoomed at 23:59:59
    QTime lastColumn;   // time at the last column (1319) then
};

class RulerDayEdges : public ::testing::TestWithParam<DayEdgeCase> {};

TEST_P(RulerDayEdges, first_and_last_second_of_the_day)
{
    const DayEdgeCase c = GetParam();
    kvTimeRuler late = ruler100();
    for (int i = 0; i < c.level; ++i)
        ASSERT_TRUE(late.zoomFiner(QTime(23, 59, 59), false));
    EXPECT_EQ(late.beginTime(), c.endBegin);
    EXPECT_EQ(late.endSecond(), 24 * 3600);
    EXPECT_EQ(late.endUnit(), late.unitsPerDay());
    // timeToPos counts from the left end of the ruler, while posToTime takes an x that includes
    // the 120 pixels of the label column. The last second therefore falls on 1199 here and on 1319
    // below.
    EXPECT_EQ(late.timeToPos(QTime(23, 59, 59)), 1199);
    QTime t(0, 0, 0);
    ASSERT_TRUE(late.posToTime(1319, t));
    EXPECT_EQ(t, c.lastColumn);
    late.scrollLater();
    EXPECT_EQ(late.beginTime(), c.endBegin) << "no day after this one";

    kvTimeRuler early = ruler100();
    for (int i = 0; i < c.level; ++i)
        ASSERT_TRUE(early.zoomFiner(QTime(0, 0, 0), false));
    EXPECT_EQ(early.beginTime(), QTime(0, 0));
    EXPECT_EQ(early.startSecond(), 0);
    EXPECT_EQ(early.timeToPos(QTime(0, 0, 0)), 0);
    QTime first(0, 0, 0);
    // Column 120 is the first one behind the label column and maps to the exact start of the span.
    ASSERT_TRUE(early.posToTime(120, first));
    EXPECT_EQ(first, QTime(0, 0, 0));
    early.scrollEarlier();
    EXPECT_EQ(early.beginTime(), QTime(0, 0)) << "no day before this one";
}

// The last column begins one pixel's worth of time before 24:00. The 1200 pixels cover 24 hours at
// level 0, so a pixel is 72 seconds and the column reads 23:58:48; at level 5 they cover one hour,
// 3 seconds each, giving 23:59:57.
INSTANTIATE_TEST_SUITE_P(Levels, RulerDayEdges,
                         ::testing::Values(DayEdgeCase{0, QTime(0, 0), QTime(23, 58, 48)},
                                           DayEdgeCase{1, QTime(12, 0), QTime(23, 59, 24)},
                                           DayEdgeCase{2, QTime(18, 0), QTime(23, 59, 42)},
                                           DayEdgeCase{3, QTime(21, 0), QTime(23, 59, 51)},
                                           DayEdgeCase{4, QTime(22, 0), QTime(23, 59, 54)},
                                           DayEdgeCase{5, QTime(23, 0), QTime(23, 59, 57)}),
                         [](const ::testing::TestParamInfo<DayEdgeCase> &i) {
                             return "level_" + std::to_string(i.param.level);
                         });

TEST(RulerZoom, level_4_starts_on_its_ten_minute_unit)
{
    kvTimeRuler r = ruler100();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(r.zoomFiner(QTime(10, 25), false));
    EXPECT_EQ(r.unitLength(), 10);
    EXPECT_EQ(r.beginTime(), QTime(10, 20));
    // Units are counted from midnight: 10:20 is 620 minutes, and 620 / 10 = 62.
    EXPECT_EQ(r.startUnit(), 62);
    EXPECT_EQ(r.startSecond(), 10 * 3600 + 20 * 60);
    EXPECT_EQ(r.endSecond(), 12 * 3600 + 20 * 60);
    // Two hours on 1200 pixels make 6 seconds a pixel, so the 300 seconds after 10:20 are 50
    // pixels.
    EXPECT_EQ(r.timeToPos(QTime(10, 25)), 50);
}

// At either end of the level range the call returns false and the level stays, so a caller can
// tell that nothing needs redrawing.
TEST(RulerZoom, limits_change_nothing)
{
    kvTimeRuler r = ruler100();
    EXPECT_FALSE(r.zoomCoarser(QTime(1, 0), false));
    for (int i = 0; i < 5; ++i)
        r.zoomFiner(QTime(1, 0), false);
    EXPECT_FALSE(r.zoomFiner(QTime(1, 0), false));
    EXPECT_EQ(r.zoomLevel(), 5);
}

TEST(RulerZoom, wheel_keeps_the_time_under_the_mouse)
{
    kvTimeRuler r = ruler100();
    QTime t(0, 0, 0);
    ASSERT_TRUE(r.posToTime(120 + 600, t)); // the middle of the day at level 0
    EXPECT_EQ(t, QTime(12, 0));
    // The play time is put far from the mouse on purpose. Zooming on 03:00 would start the ruler
    // there, and the same column would then read 09:00 instead of 12:00.
    ASSERT_TRUE(r.zoomFiner(QTime(3, 0), true));
    QTime again(0, 0, 0);
    ASSERT_TRUE(r.posToTime(120 + 600, again));
    EXPECT_EQ(again, QTime(12, 0));
}

// The play time matters only where the level is above 0, since it is used just for zooming; the
// level 0 rows leave it invalid.
struct PixelCase {
    const char *name;
    int level;
    QTime play;
    QTime time;
    int pixel;
};

class RulerPixelTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(RulerPixelTest, time_to_pixel)
{
    const PixelCase c = GetParam();
    kvTimeRuler r = ruler100();
    for (int i = 0; i < c.level; ++i)
        r.zoomFiner(c.play, false);
    EXPECT_EQ(r.timeToPos(c.time), c.pixel);
}

// A pixel is 72 seconds at level 0, so one hour is 50 pixels. At level 3 it is 9 seconds and the
// ruler begins at 10:15: 10:00 lies 900 seconds earlier and gives -100. Times before the span are
// not clamped to 0, so callers must expect negative positions.
INSTANTIATE_TEST_SUITE_P(Table, RulerPixelTest,
                         ::testing::Values(PixelCase{"one_hour_at_level_0", 0, QTime(), QTime(1, 0), 50},
                                           PixelCase{"day_end", 0, QTime(), QTime(23, 59, 59), 1199},
                                           PixelCase{"before_the_span", 3, QTime(10, 25), QTime(10, 0), -100},
                                           PixelCase{"inside_level_3", 3, QTime(10, 25), QTime(10, 22, 30), 50}),
                         [](const ::testing::TestParamInfo<PixelCase> &i) { return std::string(i.param.name); });

TEST(RulerPixel, pixel_to_time_and_off_the_ruler)
{
    kvTimeRuler r = ruler100();
    QTime t(0, 0, 0);
    ASSERT_TRUE(r.posToTime(1319, t));
    EXPECT_EQ(t, QTime(23, 58, 48));
    QTime off(0, 0, 0);
    // 119 and 1320 are the nearest columns outside the ruler, one on each side. A refused position
    // leaves the caller's time untouched.
    EXPECT_FALSE(r.posToTime(119, off));
    EXPECT_FALSE(r.posToTime(1320, off));
    EXPECT_EQ(off, QTime(0, 0, 0));
}

TEST(RulerNarrow, zero_unit_width_maps_nothing_and_never_divides_by_it)
{
    kvTimeRuler r;
    // The unit width is an integer division: (211 - 200) / 12 is 0, and 212 is the first width
    // that gives 1.
    r.setHeadWidth(211);
    EXPECT_EQ(r.unitWidth(), 0);
    QTime t(0, 0, 0);
    EXPECT_FALSE(r.posToTime(150, t));
    // Zooming needs no pixels, so it still moves the span to 10:00, while dragging has nothing to
    // convert and is refused.
    r.zoomFiner(QTime(10, 0), false);
    EXPECT_FALSE(r.drag(5));
    // The scroll buttons leave the span as it is while no pixel maps to a time.
    const QTime begin = r.beginTime();
    const int start = r.startSecond();
    r.scrollLater();
    EXPECT_EQ(r.beginTime(), begin);
    EXPECT_EQ(r.startSecond(), start);
    r.scrollEarlier();
    EXPECT_EQ(r.beginTime(), begin);
    // The start second must still agree with the begin time, 10:00 or 36000, after a scroll that
    // moved nothing.
    EXPECT_EQ(r.startSecond(), r.beginTime().hour() * 3600 + r.beginTime().minute() * 60);
    EXPECT_EQ(r.timeToPos(QTime(12, 0)), 0);
    r.setHeadWidth(212);
    EXPECT_EQ(r.unitWidth(), 1);
}

TEST(RulerScroll, day_limits)
{
    kvTimeRuler r = ruler100();
    r.scrollEarlier();
    EXPECT_EQ(r.beginTime(), QTime(0, 0));
    // Level 1 spans twelve hours, so 23:30 is aligned to the day's end and the ruler begins at
    // 12:00. It cannot scroll later from there, but one unit of 60 minutes earlier is possible.
    r.zoomFiner(QTime(23, 30), false);
    const QTime end = r.beginTime();
    r.scrollLater();
    EXPECT_EQ(r.beginTime(), end);
    r.scrollEarlier();
    EXPECT_EQ(r.beginTime(), end.addSecs(-3600));
}

TEST(RulerDrag, moves_pixel_by_pixel_and_steps_a_unit_at_the_boundary)
{
    kvTimeRuler r = ruler100();
    EXPECT_FALSE(r.drag(10)); // level 0 is never dragged
    r.zoomFiner(QTime(12, 0), false); // 12:00, units of 60 minutes
    // A drag to the right shows earlier times. At level 1 a pixel is 36 seconds, so 30 pixels move
    // the start to 11:42.
    ASSERT_TRUE(r.drag(30));
    EXPECT_EQ(r.rulerBeginPos(), 30);
    // The begin time names the unit at the offset and stays 12:00 until a whole unit has been
    // dragged; only the start second follows each pixel.
    EXPECT_EQ(r.beginTime(), QTime(12, 0));
    EXPECT_EQ(r.startSecond(), 12 * 3600 - 30 * 36);
    // 30 + 80 = 110 exceeds the unit width, so the begin time goes back one unit and the remaining
    // 10 pixels stay as offset.
    r.drag(80); // 110 > 100: one unit earlier
    EXPECT_EQ(r.beginTime(), QTime(11, 0));
    EXPECT_EQ(r.rulerBeginPos(), 10);
    // 10 - 20 = -10 is below zero, so the begin time goes forward one unit and the offset becomes
    // 100 - 10 = 90.
    r.drag(-20); // h < 0: one unit later
    EXPECT_EQ(r.beginTime(), QTime(12, 0));
    EXPECT_EQ(r.rulerBeginPos(), 90);
    // With the offset of 90 a thirteenth label would stand at 120 + 90 + 1200 = 1410, beyond the
    // ruler's end at 1320, so it is left out.
    EXPECT_EQ(r.labels().size(), 12);
}

// Twelve units have thirteen borders when the ruler is not shifted. The last label stands for
// 24:00 but is written as 00:00.
TEST(RulerLabels, level_0_shows_thirteen_labels_midnight_at_both_ends)
{
    const auto labels = ruler100().labels();
    ASSERT_EQ(labels.size(), 13);
    EXPECT_EQ(labels.first().text, "00:00");
    EXPECT_EQ(labels.last().text, "00:00");
    EXPECT_EQ(labels[1].text, "02:00");
    EXPECT_EQ(labels.last().x, 1320);
}

// Segments are pairs of left and right columns, with the label column's 120 pixels included.
struct BarCase {
    const char *name;
    QList<_recfile_info_t> files;
    QVector<QPair<int, int>> segments;
};

class RecordBarTest : public ::testing::TestWithParam<BarCase> {};

TEST_P(RecordBarTest, segments)
{
    const BarCase c = GetParam();
    const kvTimeRuler r = ruler100(); // 50 px per hour
    const auto got = barSegments(c.files, r);
    QVector<QPair<int, int>> spans;
    for (const auto &s : got)
        spans.push_back({s.left, s.right});
    EXPECT_EQ(spans, c.segments);
}

// At 50 pixels an hour, 08:00 is 120 + 400 = 520. A file that overlaps the one before it starts
// where that one ended, and one that lies wholly inside it adds no segment. Even an empty file
// stays visible as 520 to 521. In the last row both files begin in column 520, so the second is
// pushed to 521.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordBarTest,
    ::testing::Values(
        BarCase{"two_apart", {file(at(8, 0), at(9, 0), 2), file(at(10, 0), at(12, 0), 4)}, {{520, 570}, {620, 720}}},
        BarCase{"overlap_starts_at_the_earlier_end",
                {file(at(8, 0), at(10, 0), 2), file(at(9, 0), at(11, 0), 2)},
                {{520, 620}, {620, 670}}},
        BarCase{"contained_is_skipped", {file(at(8, 0), at(12, 0), 4), file(at(9, 0), at(10, 0), 8)}, {{520, 720}}},
        BarCase{"type_2_over_64", {file(at(8, 0), at(8, 30, 0), 2), file(at(8, 0), at(8, 0, 0), 64)}, {{520, 545}}},
        BarCase{"zero_length_is_two_pixels", {file(at(8, 0), at(8, 0), 4)}, {{520, 521}}},
        BarCase{"lower_priority_never_covers_the_last_segment",
                {file(at(8, 0), at(8, 0, 30), 2), file(at(8, 0, 10), at(9, 0), 64)},
                {{520, 521}, {521, 570}}}),
    [](const ::testing::TestParamInfo<BarCase> &i) { return std::string(i.param.name); });

TEST(RecordBarCut, files_outside_the_zoomed_span_are_cut_at_both_ends)
{
    kvTimeRuler r = ruler100();
    r.zoomFiner(QTime(10, 0), false); // 10:00 to 22:00, 100 px per hour
    // Uncut, the file would reach from -80 to 1420; both ends are held to the ruler's 120 and
    // 1320.
    const auto got = barSegments({file(at(8, 0), at(23, 0), 2)}, r);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].left, 120);
    EXPECT_EQ(got[0].right, 1320);
}

// The x of a row is written as 120 plus the position on the ruler, so that it can be converted at
// 72 seconds a pixel.
struct SeekCase {
    const char *name;
    int x;
    bool seeks;
    QTime time;
};

class ReleaseSeekTest : public ::testing::TestWithParam<SeekCase> {};

TEST_P(ReleaseSeekTest, release)
{
    const SeekCase c = GetParam();
    kvTimeRuler r = ruler100();
    // The two files leave a gap of ten minutes, from 09:30 to 09:40, in which one of the releases
    // falls.
    const QList<_recfile_info_t> files{file(at(8, 0), at(9, 30), 2), file(at(9, 40), at(11, 0), 4)};
    QTime t;
    EXPECT_EQ(releaseSeek(files, r, c.x, t), c.seeks);
    // The time is compared only for a seek; a refused release makes no promise about it here.
    if (c.seeks)
        EXPECT_EQ(t, c.time);
}

// Position 487 is 487 * 72 = 35064 seconds, or 09:44:24. A release in the gap seeks to the time
// under the mouse, 09:33:36, and is not moved to the next file. Position 300 is 06:00 and 600 is
// 12:00, before the first and after the last file, so neither seeks.
INSTANTIATE_TEST_SUITE_P(Table, ReleaseSeekTest,
                         ::testing::Values(SeekCase{"inside_a_file", 120 + 450 + 37, true, QTime(9, 44, 24)},
                                           SeekCase{"in_the_gap", 120 + 478, true, QTime(9, 33, 36)},
                                           SeekCase{"before_the_first", 120 + 300, false, QTime()},
                                           SeekCase{"on_the_label_column", 60, false, QTime()},
                                           SeekCase{"after_the_last", 120 + 600, false, QTime()}),
                         [](const ::testing::TestParamInfo<SeekCase> &i) { return std::string(i.param.name); });

TEST(ReleaseSeek, no_files_no_seek)
{
    kvTimeRuler r = ruler100();
    QTime t;
    // Column 500 is a valid time, 07:36, so the refusal comes from the empty list and not from the
    // position.
    EXPECT_FALSE(releaseSeek({}, r, 500, t));
}

struct ClipCase {
    const char *name;
    DateTime begin;
    DateTime end;
    quint32 size;
    QTime spanBegin;
    QTime spanEnd;
    bool kept;
    DateTime wantBegin;
    DateTime wantEnd;
    quint32 wantSize;
};

class ClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipTest, clips_to_the_searched_day)
{
    const ClipCase c = GetParam();
    RecordDetailRsp d;
    d.begin = c.begin;
    d.end = c.end;
    d.fileSize = c.size;
    // Whether the record is kept decides if the rest is meaningful: dropped rows carry empty
    // wanted values, which must not be compared.
    ASSERT_EQ(clipToDay(d, QDate(2024, 3, 5), c.spanBegin, c.spanEnd), c.kept);
    if (!c.kept)
        return;
    EXPECT_EQ(compareTime(d.begin, c.wantBegin), 0);
    EXPECT_EQ(compareTime(d.end, c.wantEnd), 0);
    EXPECT_EQ(d.fileSize, c.wantSize);
}

// A cut at the searched span scales the size with the remaining time: two hours cut to 30 minutes
// leave 250 of 1000. A record from the day before is cut at midnight but keeps its full 1000. One
// that ends on the next day is dropped, not cut. A record of zero length is kept with size 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ClipTest,
    ::testing::Values(
        ClipCase{"from_the_night_before", at(23, 50, 0, 4), at(0, 10), 1000, QTime(0, 0), QTime(23, 59, 59), true,
                 at(0, 0), at(0, 10), 1000},
        ClipCase{"ends_the_next_day", at(23, 50), at(0, 10, 0, 6), 1000, QTime(0, 0), QTime(23, 59, 59), false, {},
                 {}, 0},
        ClipCase{"half_in_the_span", at(9, 0), at(11, 0), 1000, QTime(10, 0), QTime(23, 59, 59), true, at(10, 0),
                 at(11, 0), 500},
        ClipCase{"end_held_at_the_span_end", at(9, 0), at(11, 0), 1000, QTime(0, 0), QTime(9, 30), true, at(9, 0),
                 at(9, 30), 250},
        ClipCase{"zero_length_has_no_size", at(9, 0), at(9, 0), 1000, QTime(0, 0), QTime(23, 59, 59), true,
                 at(9, 0), at(9, 0), 0},
        ClipCase{"before_the_span_is_dropped", at(7, 0), at(8, 0), 1000, QTime(9, 0), QTime(23, 59, 59), false, {}, {},
                 0},
        ClipCase{"after_the_span_is_dropped", at(21, 0), at(22, 0), 1000, QTime(0, 0), QTime(20, 0), false, {}, {}, 0}),
    [](const ::testing::TestParamInfo<ClipCase> &i) { return std::string(i.param.name); });

// One row serves both colour functions: the names column chooses between them, and the type
// columns count only when it is null.
struct ColorCase {
    const char *name;
    quint64 type;
    quint32 firstNew;
    const char *names; // null: colour by type
    bool mirad;
    QRgb color;
};

class RecordColorTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(RecordColorTest, colour)
{
    const ColorCase c = GetParam();
    // The function takes four words of new types; the table varies the first and leaves the others
    // zero.
    const quint32 newTypes[4] = {c.firstNew, 0, 0, 0};
    const QColor got = c.names ? fillColorByNames(QString::fromLatin1(c.names), c.mirad)
                               : fillColorByType(c.type, newTypes, c.mirad);
    EXPECT_EQ(got.rgba(), c.color) << std::hex << got.rgba();
}

// The order of the names does not decide: "manual" wins although "md" is listed too. A new type
// can override an old one, as type 8 turns from 0xffff3737 to 0xff00b4ff when the first word is 2,
// yet type 4 stays yellow with 3. The mirad flag gives sensor and schedule records other colours.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordColorTest,
    ::testing::Values(ColorCase{"manual_after_md", 0, 0, R"(["manual","md"])", false, 0xff7ac943},
                      ColorCase{"md_alone", 0, 0, R"(["md"])", false, 0xffffff00},
                      ColorCase{"intrusion_contains_io", 0, 0, R"(["intrusion"])", false, 0xff00b4ff},
                      ColorCase{"io_mirad", 0, 0, R"(["io"])", true, 0xffff0000},
                      ColorCase{"no_names", 0, 0, "", false, 0xff008000},
                      ColorCase{"sensor_with_new_type_2", 8, 2, nullptr, false, 0xff00b4ff},
                      ColorCase{"sensor", 8, 0, nullptr, false, 0xffff3737},
                      ColorCase{"sensor_mirad", 8, 0, nullptr, true, 0xffff0000},
                      ColorCase{"type_64", 64, 0, nullptr, false, 0xff00ff00},
                      ColorCase{"schedule", 2, 0, nullptr, false, 0xff00ff00},
                      ColorCase{"schedule_mirad", 2, 0, nullptr, true, 0xff0081c7},
                      ColorCase{"motion", 4, 3, nullptr, false, 0xffffff00},
                      ColorCase{"manual_type", 262144, 0, nullptr, false, 0xff7ac943}),
    [](const ::testing::TestParamInfo<ColorCase> &i) { return std::string(i.param.name); });

TEST(RefusedChannels, lists_marked_channels_and_ignores_numbers_beyond_255)
{
    ChannelSet set;
    markChannel(set, 70);
    markChannel(set, 40);
    markChannel(set, 256);
    markChannel(set, -1);
    markChannel(set, 1000000);
    // The list is in ascending order whatever the order of marking, counts channels from one, so
    // 40 becomes CH41, and ends each entry with a comma. The three numbers out of range leave no
    // trace.
    EXPECT_EQ(channelList(set), "CH41,CH71,");
    // 255 is the highest number accepted and is listed as CH256, so the limit itself is still
    // inside the range.
    markChannel(set, 255);
    EXPECT_TRUE(channelList(set).endsWith("CH256,"));
}

} // namespace
