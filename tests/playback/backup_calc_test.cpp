// The arithmetic of downloads and backups: shares of record files in a span,
// size and free-space texts, the order of a cut's two time edits, free
// target names, the default clip with the ruler scrolled to fit it, the
// backup ruler's axis and the backup colours.
#include "kvBackupAxis.h"
#include "kvBackupCalc.h"
#include "kvRecordBars.h"
#include "kvTimeRuler.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace kvbackup;

namespace {

// Times are given as hh:mm:ss on a day of March 2024, by default the 5th; cases that cross
// midnight pass 4 or 6.
QDateTime at(const char *hms, int day = 5)
{
    return QDateTime(QDate(2024, 3, day), QTime::fromString(QString::fromLatin1(hms), QStringLiteral("hh:mm:ss")));
}

// One selection: the recorded files, the span asked for, and what must come back, namely the
// bytes, the narrowed span and how many files were taken.
struct ShareCase {
    const char *name;
    QVector<RecordSpan> files;
    const char *begin;
    const char *end;
    quint64 bytes;
    const char *narrowedBegin;
    const char *narrowedEnd;
    int taken;
};

class ShareTest : public ::testing::TestWithParam<ShareCase> {};

TEST_P(ShareTest, counts_the_recorded_part_and_narrows_the_span)
{
    const ShareCase c = GetParam();
    // selectFileShare() rewrites both ends in place, so they start as the span asked for and are
    // compared afterwards with the narrowed one.
    QDateTime b = at(c.begin);
    QDateTime e = at(c.end);
    QVector<int> taken;
    EXPECT_EQ(selectFileShare(c.files, b, e, &taken), c.bytes);
    EXPECT_EQ(b, at(c.narrowedBegin));
    EXPECT_EQ(e, at(c.narrowedEnd));
    EXPECT_EQ(taken.size(), c.taken);
}

// A file counts by the part of its length inside the span: 10:05 to 10:10 is 300 of 600 s, so 1000
// bytes give 500. For the 600000000-byte file, bytes times seconds is far beyond 32 bits. A file
// without length has no part to work out and counts whole when it lies in the span. With two
// files, half of each 1200 is added up, and the gap between them stays inside the span. The case
// names become test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Shares, ShareTest,
    ::testing::Values(
        ShareCase{"half_of_a_600_s_file", {{at("10:00:00"), at("10:10:00"), 1000}}, "10:05:00", "10:20:00", 500,
                  "10:05:00", "10:10:00", 1},
        ShareCase{"cut_over_the_tail_of_a_large_file", {{at("10:00:00"), at("10:10:00"), 600000000}}, "10:05:00",
                  "10:20:00", 300000000, "10:05:00", "10:10:00", 1},
        ShareCase{"search_over_the_second_half", {{at("09:00:00"), at("11:00:00"), 1200}}, "10:00:00", "12:00:00", 600,
                  "10:00:00", "11:00:00", 1},
        ShareCase{"file_inside_the_span_counts_whole", {{at("10:00:00"), at("10:10:00"), 777}}, "09:00:00", "11:00:00",
                  777, "10:00:00", "10:10:00", 1},
        ShareCase{"span_inside_the_file", {{at("10:00:00"), at("11:00:00"), 3600}}, "10:15:00", "10:45:00", 1800,
                  "10:15:00", "10:45:00", 1},
        ShareCase{"one_instant_touch_is_taken_with_0_bytes", {{at("09:00:00"), at("10:00:00"), 5000}}, "10:00:00",
                  "12:00:00", 0, "10:00:00", "10:00:00", 1},
        ShareCase{"file_outside_is_left_out_and_the_span_kept", {{at("08:00:00"), at("09:00:00"), 5000}}, "10:00:00",
                  "12:00:00", 0, "10:00:00", "12:00:00", 0},
        ShareCase{"zero_length_file_in_the_span_counts_whole", {{at("10:30:00"), at("10:30:00"), 4096}}, "10:00:00",
                  "11:00:00", 4096, "10:30:00", "10:30:00", 1},
        ShareCase{"zero_length_file_at_the_span_instant", {{at("10:30:00"), at("10:30:00"), 4096}}, "10:30:00",
                  "10:30:00", 4096, "10:30:00", "10:30:00", 1},
        ShareCase{"zero_length_file_outside_counts_nothing", {{at("12:30:00"), at("12:30:00"), 4096}}, "10:00:00",
                  "11:00:00", 0, "10:00:00", "11:00:00", 0},
        ShareCase{"two_files_narrow_to_first_and_last_recorded_moment",
                  {{at("09:50:00"), at("10:10:00"), 1200}, {at("10:40:00"), at("11:00:00"), 1200}}, "10:00:00",
                  "10:50:00", 1200, "10:00:00", "10:50:00", 2}),
    [](const ::testing::TestParamInfo<ShareCase> &i) { return std::string(i.param.name); });

TEST(SizeTexts, selected_and_free_space_texts)
{
    // The limit where MiB turns into GiB is a parameter because the two dialogs switch at
    // different sizes. The limit itself still reads in M: 1000.0 stays "1000.00M", while 1000.5 /
    // 1024 gives "0.98G". In the file dialog 900 stays in M and 901 / 1024 gives "0.88G".
    struct Row {
        double mib;
        double gibAbove;
        const char *text;
    } rows[] = {{1000.0, kCutDialogGiBAbove, "1000.00M"}, {1000.5, kCutDialogGiBAbove, "0.98G"},
                {900.0, kFileDialogGiBAbove, "900.00M"},  {901.0, kFileDialogGiBAbove, "0.88G"},
                {0.0, kFileDialogGiBAbove, "0.00M"}};
    for (const Row &r : rows)
        EXPECT_EQ(selectSizeText(r.mib, r.gibAbove), QString::fromLatin1(r.text)) << r.mib;

    // Whole MiB are padded to two digits, so 5 reads "05M". Rounding to two decimals lets 1023 /
    // 1024 = 0.999 read "1.00G".
    struct Free {
        quint64 mib;
        const char *text;
    } frees[] = {{1000, "1000M"}, {1001, "0.98G"}, {5, "05M"}, {1023, "1.00G"}, {2048, "2.00G"}};
    for (const Free &f : frees)
        EXPECT_EQ(freeSpaceText(f.mib), QString::fromLatin1(f.text)) << f.mib;
    // Above 1000 MiB always two decimals, never whole GiB: 1001 to 1023 MiB
    // would read "00G", a disk that looks full.
    const Free above[] = {{1001, "0.98G"}, {1022, "1.00G"}, {1024, "1.00G"}, {2047, "2.00G"}, {10240, "10.00G"}};
    for (const Free &f : above)
        EXPECT_EQ(freeSpaceText(f.mib), QString::fromLatin1(f.text)) << f.mib;
}

TEST(SizeTexts, free_space_must_exceed_the_selection_by_more_than_10_MiB)
{
    // The margin is strict: 110 - 100 leaves exactly 10 MiB and is refused, 111 passes. An empty
    // selection needs the margin too, so a disk with 0 MiB free is refused even for 0.0.
    EXPECT_FALSE(diskSufficient(110, 100.0));
    EXPECT_TRUE(diskSufficient(111, 100.0));
    EXPECT_FALSE(diskSufficient(0, 0.0));
}

TEST(CutEdits, the_two_edits_stay_in_order_and_within_their_bounds)
{
    // A default QTime is invalid, which stands for "no bound" in the limit column.
    const QTime none;
    // The limit is a lower bound when the start was edited and an upper bound when the end was.
    // The column "other" holds the edit that was not touched. When both times meet, the edited one
    // gives way by a second, as 11:00:00 becomes 10:59:59. Where that second would wrap past
    // midnight, the other one moves instead: a start of 00:00:00 pushes the end to 00:00:01.
    struct Row {
        const char *name;
        bool startEdited;
        QTime t;
        QTime limit;
        QTime other;
        QTime start;
        QTime end;
    } rows[] = {
        {"start_before_end_kept", true, {10, 0, 0}, none, {11, 0, 0}, {10, 0, 0}, {11, 0, 0}},
        {"start_below_its_bound", true, {9, 0, 0}, {9, 30, 0}, {11, 0, 0}, {9, 30, 0}, {11, 0, 0}},
        {"start_at_the_end_moves_one_second_before", true, {11, 0, 0}, none, {11, 0, 0}, {10, 59, 59}, {11, 0, 0}},
        {"start_never_wraps_before_midnight_end", true, {0, 0, 0}, none, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}},
        {"end_above_its_bound", false, {12, 0, 0}, {11, 30, 0}, {10, 0, 0}, {10, 0, 0}, {11, 30, 0}},
        {"end_at_the_start_moves_one_second_after", false, {10, 0, 0}, none, {10, 0, 0}, {10, 0, 0}, {10, 0, 1}},
        {"end_never_wraps_after_last_second_start", false, {23, 59, 59}, none, {23, 59, 59}, {23, 59, 58},
         {23, 59, 59}},
    };
    for (const Row &r : rows) {
        const EditPair p = r.startEdited ? orderAfterStartEdit(r.t, r.limit, r.other)
                                         : orderAfterEndEdit(r.t, r.limit, r.other);
        EXPECT_EQ(p.start, r.start) << r.name;
        EXPECT_EQ(p.end, r.end) << r.name;
        // Checked for each row on its own, since a cut of no length or a reversed one must not
        // come out of either edit.
        EXPECT_LT(p.start, p.end) << r.name;
    }
}

TEST(TargetNames, a_taken_path_gets_the_next_free_number)
{
    QSet<QString> used{QStringLiteral("/d/CH1_20240305094000.mp4"), QStringLiteral("/d/CH1_20240305094000(1).mp4")};
    // The set is captured by reference, so a path inserted later in this test counts as taken too.
    const auto taken = [&](const QString &p) { return used.contains(p); };
    EXPECT_EQ(freeTargetPath(QStringLiteral("/d/CH2.mp4"), taken), QStringLiteral("/d/CH2.mp4"));
    // The plain name and (1) are both in use, so the search goes on to (2); the number goes before
    // the extension.
    EXPECT_EQ(freeTargetPath(QStringLiteral("/d/CH1_20240305094000.mp4"), taken),
              QStringLiteral("/d/CH1_20240305094000(2).mp4"));
    // Without an extension the number goes at the very end of the path.
    used.insert(QStringLiteral("/d/noext"));
    EXPECT_EQ(freeTargetPath(QStringLiteral("/d/noext"), taken), QStringLiteral("/d/noext(1)"));
}

TEST(ClipPoints, default_clip_is_thirty_minutes_ending_by_the_last_second)
{
    // From 23:45:00 thirty minutes would run into the next day, so the end stops at 23:59:59. A
    // start of 23:29:59 is the last one that still gets its full half hour.
    struct Row {
        QTime play;
        QTime start;
        QTime end;
    } rows[] = {{{10, 10, 20}, {10, 10, 20}, {10, 40, 20}},
                {{23, 45, 0}, {23, 45, 0}, {23, 59, 59}},
                {{23, 29, 58}, {23, 29, 58}, {23, 59, 58}},
                {{23, 29, 59}, {23, 29, 59}, {23, 59, 59}},
                {{0, 0, 0}, {0, 0, 0}, {0, 30, 0}}};
    for (const Row &r : rows) {
        const ClipSpan c = defaultClip(r.play);
        EXPECT_EQ(c.start, r.start) << r.play.toString().toStdString();
        EXPECT_EQ(c.end, r.end) << r.play.toString().toStdString();
        // A wrapped end would be earlier than the start, and QTime carries no date that could show
        // it.
        EXPECT_FALSE(c.end < c.start);
    }
}

// A ruler of 100-pixel units at zoom level 2 (30-minute units) from 08:00.
kvTimeRuler rulerAt0800()
{
    kvTimeRuler r;
    r.setHeadWidth(1400);
    r.zoomFiner(QTime(11, 0, 0), false);
    r.zoomFiner(QTime(11, 0, 0), false);
    // Scrolls back to 08:00 or before and then forward to 08:00 or after, so the start does not
    // depend on where zooming around 11:00 left the ruler. It is exactly 08:00 only if the scroll
    // steps land on it, which the first block of the next test asserts.
    while (r.startSecond() > 8 * 3600)
        r.scrollEarlier();
    while (r.startSecond() < 8 * 3600)
        r.scrollLater();
    return r;
}

TEST(ClipPoints, the_ruler_scrolls_until_the_clip_fits)
{
    {
        kvTimeRuler r = rulerAt0800();
        ASSERT_EQ(r.startSecond(), 8 * 3600);
        ASSERT_EQ(r.endSecond(), 14 * 3600);
        // The clip 10:10:20 to 10:40:20 already lies within 08:00 to 14:00, so the ruler must not
        // move. The return value is the number of scroll steps made.
        EXPECT_EQ(fitRulerToClip(r, QTime(10, 10, 20)), 0);
        EXPECT_EQ(r.endSecond(), 14 * 3600);
    }
    {
        kvTimeRuler r = rulerAt0800();
        // The clip ends at 14:20, past the visible 14:00. Two half-hour steps are expected, which
        // bring the ruler's end to 15:00 rather than just to 14:30.
        EXPECT_EQ(fitRulerToClip(r, QTime(13, 50, 0)), 2);
        EXPECT_EQ(r.endSecond(), 15 * 3600);
    }
    {
        kvTimeRuler r = rulerAt0800();
        // The other direction: a clip that starts before the visible span pulls the ruler back to
        // 07:00 or earlier.
        fitRulerToClip(r, QTime(7, 10, 0));
        EXPECT_LE(r.startSecond(), 7 * 3600);
    }
}

TEST(ClipPoints, scrolling_ends_without_a_unit_width)
{
    // With no unit width, scrolling may never bring the clip into view, so the number of steps has
    // to be bounded. The two calls try a clip near each end of the day.
    kvTimeRuler r; // never laid out: unit width 0
    r.zoomFiner(QTime(12, 0, 0), false);
    r.zoomFiner(QTime(12, 0, 0), false);
    EXPECT_LE(fitRulerToClip(r, QTime(23, 50, 0)), kvTimeRuler::kMinutesPerDay + 1);
    EXPECT_LE(fitRulerToClip(r, QTime(0, 0, 0)), kvTimeRuler::kMinutesPerDay + 1);
}

// A ruler 1240 pixels wide: a span of 1000 pixels for one day.
kvBackupAxis axis1000()
{
    kvBackupAxis a;
    // The axis keeps 120 pixels free on each side, so 1240 - 2 * 120 leaves 1000 for the day.
    a.setWidth(1240);
    a.setCurrentDate(QDate(2024, 3, 5));
    return a;
}

TEST(BackupAxis, columns_and_times_over_the_visible_span)
{
    kvBackupAxis a = axis1000();
    ASSERT_EQ(a.dayWidth(), 1000);
    // Columns in the margins have no time. The span runs from column 120 to column 1120 with both
    // included, and the last one is already midnight of the next day.
    EXPECT_FALSE(a.dateTimeAt(119).isValid());
    EXPECT_FALSE(a.dateTimeAt(1240 - 119).isValid());
    EXPECT_EQ(a.dateTimeAt(120), at("00:00:00"));
    EXPECT_EQ(a.dateTimeAt(1120), at("00:00:00", 6));
    const QDateTime from = a.dateTimeAt(400);
    const QDateTime to = a.dateTimeAt(500);
    // 100 of 1000 pixels are a tenth of a day, 2 h 24 min.
    EXPECT_EQ(from.secsTo(to), 2 * 3600 + 24 * 60);
    // Noon is half the span after the left margin: 120 + 500.
    EXPECT_EQ(a.column(at("12:00:00")), 620);
}

TEST(BackupAxis, stepping_and_dragging_cross_midnight_by_whole_days)
{
    kvBackupAxis a; // a span of 1200 pixels: ticks 100 pixels apart
    a.setWidth(1440);
    a.setCurrentDate(QDate(2024, 3, 5));
    a.stepEarlier();
    EXPECT_EQ(a.currentDate(), QDate(2024, 3, 5));
    // One tick of 100 pixels in 1200 is two hours. The view now begins on the 4th, but the current
    // date stays until a whole day has been crossed.
    EXPECT_EQ(a.dateTimeAt(120), at("22:00:00", 4));
    // With the first step these make twelve, 24 hours in all, so the offset folds back to 0 and
    // the date changes instead.
    for (int i = 0; i < 11; ++i)
        a.stepEarlier();
    EXPECT_EQ(a.currentDate(), QDate(2024, 3, 4));
    EXPECT_EQ(a.offset(), 0);
    kvBackupAxis b = axis1000();
    // Of the 1500 pixels, 1000 are one day and go into the date; the other 500 stay as the offset,
    // half a day, so the left edge shows noon of the 6th.
    b.move(-1500);
    EXPECT_EQ(b.currentDate(), QDate(2024, 3, 6));
    EXPECT_EQ(b.offset(), -500);
    EXPECT_EQ(b.dateTimeAt(120), at("12:00:00", 6));
}

TEST(BackupAxis, zoom_steps_and_the_anchor_keeps_its_column)
{
    kvBackupAxis a = axis1000();
    // A new axis is at its coarsest level already. Five finer steps exist, and a sixth must report
    // that nothing changed.
    EXPECT_FALSE(a.zoomCoarser());
    const QDateTime anchor = at("15:00:00");
    const int before = a.column(anchor);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(a.zoomFiner(anchor));
    EXPECT_FALSE(a.zoomFiner(anchor));
    EXPECT_EQ(a.dayWidth(), 24000);
    // Columns are whole pixels, so the anchor may shift by one through rounding.
    EXPECT_NEAR(a.column(anchor), before, 1);
    a.setRuleType(7);
    EXPECT_EQ(a.interval(), 120);
}

TEST(BackupAxis, a_record_rectangle_is_cut_at_the_margins)
{
    kvBackupAxis a = axis1000();
    QRectF r;
    // The part before midnight is cut off at the left margin. The six hours left are a quarter of
    // the day, 250 pixels. Records wholly before or after the visible day give no rectangle.
    ASSERT_TRUE(a.rectOf(at("23:00:00", 4), at("06:00:00"), r));
    EXPECT_DOUBLE_EQ(r.left(), 120.0);
    EXPECT_DOUBLE_EQ(r.right(), 120.0 + 250.0);
    EXPECT_FALSE(a.rectOf(at("20:00:00", 4), at("22:00:00", 4), r));
    EXPECT_FALSE(a.rectOf(at("01:00:00", 6), at("02:00:00", 6), r));
}

TEST(BackupAxis, no_width_gives_no_times_and_no_crash)
{
    kvBackupAxis a;
    // A width of 0 is less than the two margins together. Moving and stepping come first because
    // they too must cope with having no pixels per day.
    a.setWidth(0);
    a.move(50);
    a.stepLater();
    EXPECT_FALSE(a.dateTimeAt(120).isValid());
}

TEST(BackupColours, record_types_and_name_lists)
{
    using kvrecordbars::ColorTable;
    // Four words go along with the record type, and the first can change the colour. Type 8 shows
    // this: with 2 in that word it is pink, while with the flag set and no word it is red.
    const quint32 none[4] = {0, 0, 0, 0};
    const quint32 ext4[4] = {4, 0, 0, 0};
    const quint32 ext2[4] = {2, 0, 0, 0};
    EXPECT_EQ(kvrecordbars::fillColorByType(2, none, false, ColorTable::Backup), QColor(0, 255, 0));
    EXPECT_EQ(kvrecordbars::fillColorByType(1, ext4, false, ColorTable::Backup), QColor(0, 180, 255));
    EXPECT_EQ(kvrecordbars::fillColorByType(3, none, false, ColorTable::Backup), QColor(0, 255, 0));
    EXPECT_EQ(kvrecordbars::fillColorByType(8, ext2, false, ColorTable::Backup), QColor(252, 105, 137));
    EXPECT_EQ(kvrecordbars::fillColorByType(2048, none, false, ColorTable::Backup), QColor(0, 255, 0));
    EXPECT_EQ(kvrecordbars::fillColorByType(8, none, true, ColorTable::Backup), QColor(255, 0, 0));
    // The names come as the text of a JSON array. An unknown name and an empty text both give an
    // invalid QColor, which does not compare equal to black, so "no colour" can be told from a
    // real one.
    struct Row {
        const char *names;
        QColor color;
    } rows[] = {{R"(["nor","md"])", QColor(255, 255, 0)},   {R"(["manual","netbreak"])", QColor(122, 201, 67)},
                {R"(["pedestrian"])", QColor(0, 180, 255)}, {R"(["xyz"])", QColor()},
                {"", QColor()}};
    for (const Row &r : rows)
        EXPECT_EQ(kvrecordbars::fillColorByNames(QString::fromLatin1(r.names), false, ColorTable::Backup), r.color)
            << r.names;
}

TEST(BackupChannels, refused_channels_text_ignores_numbers_beyond_255)
{
    kvrecordbars::ChannelSet set;
    // Channels are counted from 0 but shown from 1, so 40 reads CH41. Negative numbers and those
    // from 256 up are dropped without disturbing the others, and each entry ends in a comma, the
    // last one too.
    for (qint64 n : {40LL, 70LL, 256LL, 1000LL, -1LL})
        kvrecordbars::markChannel(set, n);
    EXPECT_EQ(kvrecordbars::channelList(set), QStringLiteral("CH41,CH71,"));
}

} // namespace

// A found record and what clipping must leave of it. Only the end has a day of its own, for
// records that run past midnight. The last three fields are not looked at when the record is
// dropped.
struct SearchClipCase {
    const char *name;
    const char *begin, *end;
    int endDay;
    quint32 size;
    bool kept;
    const char *keptBegin, *keptEnd;
    quint32 keptSize;
};

class SearchClipTest : public ::testing::TestWithParam<SearchClipCase> {};

// A found record against a search of 10:00 to 12:00.
TEST_P(SearchClipTest, found_records_are_clipped_to_the_search_span)
{
    const SearchClipCase &c = GetParam();
    // The ends and the size are all changed in place by clipRecordToSpan(), so the test works on
    // copies of the row's values.
    QDateTime begin = at(c.begin);
    QDateTime end = at(c.end, c.endDay);
    quint32 size = c.size;
    ASSERT_EQ(clipRecordToSpan(begin, end, size, at("10:00:00"), at("12:00:00")), c.kept);
    if (!c.kept)
        return;
    EXPECT_EQ(begin, at(c.keptBegin));
    EXPECT_EQ(end, at(c.keptEnd));
    EXPECT_EQ(size, c.keptSize);
}

// The size shrinks with the length: one of two hours leaves 600 of 1200, and one of the fourteen
// hours up to 01:00 the next day leaves 100 of 1400. Two results differ from selectFileShare()
// above: a record that only touches the span is dropped here, not taken with 0 bytes, and a record
// without length is kept but with size 0, not with its whole size.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchClipTest,
    ::testing::Values(SearchClipCase{"begins_before", "09:00:00", "11:00:00", 5, 1200, true, "10:00:00", "11:00:00", 600},
                      SearchClipCase{"inside", "10:30:00", "10:40:00", 5, 777, true, "10:30:00", "10:40:00", 777},
                      SearchClipCase{"both_ends_cut", "09:00:00", "13:00:00", 5, 4000, true, "10:00:00", "12:00:00",
                                     2000},
                      SearchClipCase{"ends_at_search_begin", "09:00:00", "10:00:00", 5, 100, false, "", "", 0},
                      SearchClipCase{"begins_at_search_end", "12:00:00", "12:30:00", 5, 100, false, "", "", 0},
                      SearchClipCase{"end_before_begin", "11:00:00", "10:30:00", 5, 100, false, "", "", 0},
                      SearchClipCase{"no_length", "11:00:00", "11:00:00", 5, 100, true, "11:00:00", "11:00:00", 0},
                      SearchClipCase{"next_day_end", "11:00:00", "01:00:00", 6, 1400, true, "11:00:00", "12:00:00",
                                     100}),
    [](const ::testing::TestParamInfo<SearchClipCase> &i) { return std::string(i.param.name); });
