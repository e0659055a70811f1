// Rules of a playback window without widgets: following the hits of a
// smart search, the record-tag request, and how repaired workstation files
// are drawn (times and record-type colours).
#include "KvDevParamWrap.h"
#include "kvLocalRecordBars.h"
#include "kvPlaybackWindowRules.h"
#include "kvPopupSpan.h"
#include "kvRecordBars.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Text that does not fit the format gives an invalid QDateTime rather than an error. Callers with
// an optional time test for null themselves before calling.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Hits of 2024-03-05: 08:00-08:10, 08:10-08:20 (touching), 09:00-09:05.
QList<kvpbwin::SmartHit> dayHits()
{
    return {{at("2024-03-05 08:00:00"), at("2024-03-05 08:10:00")},
            {at("2024-03-05 08:10:00"), at("2024-03-05 08:20:00")},
            {at("2024-03-05 09:00:00"), at("2024-03-05 09:05:00")}};
}

// One call of the follow function: the play time passed in, and the answer and state expected
// after it.
struct FollowStep {
    const char *now;
    bool jumps;
    const char *jump;  // expected target when jumping
    int fileIndex;     // current hit afterwards
};

// The steps of a case run on one shared state, so a later step depends on the earlier ones.
struct FollowCase {
    const char *name;
    std::vector<FollowStep> steps;
};

TEST(SmartHits, follows_the_hits_of_a_day)
{
    // The current hit is chosen by time of day and then kept. At 08:10:00 the first call still
    // belongs to hit 0, and a second call with the same time moves on to hit 1, which starts at
    // that very second, so no jump is needed. At 08:20:00 the second call finds a gap and jumps to
    // 09:00:00. Index 0 is also what remains when nothing was found, as at 10:00:00, so it does
    // not prove that hit 0 is playing.
    const std::vector<FollowCase> cases = {
        {"before the first hit jumps to its start", {{"2024-03-05 07:00:00", true, "2024-03-05 08:00:00", 0}}},
        {"between hits jumps to the later one", {{"2024-03-05 08:30:00", true, "2024-03-05 09:00:00", 2}}},
        {"inside a hit keeps playing", {{"2024-03-05 08:05:00", false, nullptr, 0}}},
        {"after the last hit nothing", {{"2024-03-05 10:00:00", false, nullptr, 0}}},
        {"another day's time of day counts while no hit is current",
         {{"2024-03-09 08:12:00", false, nullptr, 1}}},
        {"touching hits pass without a jump",
         {{"2024-03-05 08:05:00", false, nullptr, 0},
          {"2024-03-05 08:10:00", false, nullptr, 0}, // the end is seen once
          {"2024-03-05 08:10:00", false, nullptr, 1}}},
        {"the end is seen twice, then the gap is jumped",
         {{"2024-03-05 08:15:00", false, nullptr, 1},
          {"2024-03-05 08:20:00", false, nullptr, 1},
          {"2024-03-05 08:20:00", true, "2024-03-05 09:00:00", 2}}},
        {"past the end of the last hit stays",
         {{"2024-03-05 09:01:00", false, nullptr, 2}, {"2024-03-05 09:06:00", false, nullptr, 2}}},
    };
    for (const FollowCase &c : cases) {
        // A new state for each case, kept across its steps; creating it inside the inner loop
        // would lose the memory of an end already seen.
        kvpbwin::SmartFollow state;
        const QList<kvpbwin::SmartHit> hits = dayHits();
        for (const FollowStep &s : c.steps) {
            QDateTime jump;
            EXPECT_EQ(kvpbwin::reviseSmartRecordPlay(state, hits, at(s.now), jump), s.jumps) << c.name << " " << s.now;
            // The jump target has a meaning only when the call returned true, so it is not looked
            // at otherwise.
            if (s.jumps)
                EXPECT_EQ(jump, at(s.jump)) << c.name;
            EXPECT_EQ(state.fileIndex, s.fileIndex) << c.name << " " << s.now;
        }
    }
}

TEST(SmartHits, no_hits_never_jump_and_reset_starts_a_new_walk)
{
    kvpbwin::SmartFollow state;
    QDateTime jump;
    // An empty hit list is a valid input and must not be indexed, although the state's index
    // starts at 0.
    EXPECT_FALSE(kvpbwin::reviseSmartRecordPlay(state, {}, at("2024-03-05 08:00:00"), jump));
    const QList<kvpbwin::SmartHit> hits = dayHits();
    EXPECT_FALSE(kvpbwin::reviseSmartRecordPlay(state, hits, at("2024-03-05 09:02:00"), jump));
    EXPECT_EQ(state.fileIndex, 2);
    // Reset forgets that hit 2 is current, so the next call searches by time again: 07:59:59 lies
    // before hit 0 and jumps to 08:00:00.
    state.reset();
    EXPECT_TRUE(kvpbwin::reviseSmartRecordPlay(state, hits, at("2024-03-05 07:59:59"), jump));
    EXPECT_EQ(jump, at("2024-03-05 08:00:00"));
}

TEST(SmartHits, record_file_times_are_read_as_local_date_times)
{
    DateTime ok;
    ok.year = 2024;
    ok.month = 3;
    ok.day = 5;
    ok.hour = 8;
    ok.minute = 1;
    ok.second = 2;
    EXPECT_EQ(kvpbwin::constructRecordFileTime(ok), at("2024-03-05 08:01:02"));
    // 30 February has every number in its usual range but is no date. It must come out invalid
    // rather than roll over into March, and a default DateTime must come out invalid too.
    DateTime impossible = ok;
    impossible.month = 2;
    impossible.day = 30;
    EXPECT_FALSE(kvpbwin::constructRecordFileTime(impossible).isValid());
    EXPECT_FALSE(kvpbwin::constructRecordFileTime(DateTime()).isValid());
}

TEST(RecordTag, request_body_names_the_board_channel_and_the_time)
{
    const QJsonObject o = kvpbwin::tagRequest(QStringLiteral("CH03"), QStringLiteral("door"), at("2024-03-05 08:07:09"));
    // Objects are compared by keys and values, so the order of keys in the text is irrelevant, but
    // a missing or extra key fails. The date goes out month first and apart from the time, and a
    // new tag carries 0 for both ids and for operate.
    const QJsonObject expected = QJsonDocument::fromJson(R"({"version":"1.0","data":{"channel":["CH03"],
        "Tag_name":"door","Tag_date":"03/05/2024","Tag_time":"08:07:09","label_id":0,"record_id":0,"operate":0}})")
                                     .object();
    EXPECT_EQ(o, expected);
}

TEST(RecordTag, rename_and_delete_requests)
{
    // The name argument selects the operation: a name gives operate 2 and is sent as Tag_name.
    const QJsonObject rename = kvpbwin::tagEditRequest(QStringLiteral("CH2"), 5, 9, QStringLiteral("gate"));
    EXPECT_EQ(rename, QJsonDocument::fromJson(R"({"version":"1.0","data":{"channel":["CH2"],"label_id":5,
        "record_id":9,"operate":2,"Tag_name":"gate"}})").object());
    // A null QString means delete: operate becomes 1 and Tag_name is left out altogether. Code
    // that calls this must therefore keep null and empty strings apart.
    const QJsonObject del = kvpbwin::tagEditRequest(QStringLiteral("CH2"), 5, 9, QString());
    EXPECT_EQ(del, QJsonDocument::fromJson(R"({"version":"1.0","data":{"channel":["CH2"],"label_id":5,
        "record_id":9,"operate":1}})").object());
    // An empty (not null) name is still a rename.
    EXPECT_EQ(kvpbwin::tagEditRequest(QStringLiteral("CH2"), 5, 9, QLatin1String(""))
                  .value(QStringLiteral("data")).toObject().value(QStringLiteral("operate")).toInt(), 2);
    // Reads back the month-first form that tagRequest writes. Day 15 cannot be a month, so swapped
    // fields would show up here; the year-first form is rejected as invalid.
    EXPECT_EQ(kvpbwin::tagMoment(QStringLiteral("03/15/2024"), QStringLiteral("12:00:00")), at("2024-03-15 12:00:00"));
    EXPECT_FALSE(kvpbwin::tagMoment(QStringLiteral("2024-03-15"), QStringLiteral("12:00:00")).isValid());
}

// A null argument leaves that time as an invalid QDateTime, which is how the tests express a file
// whose times are unreadable or that has no save time. Note that saveEnd goes into the field
// called saveTime.
KvLocalRecordFileInfo localFile(const char *start, const char *end, const char *saveStart, const char *saveEnd,
                                int type)
{
    KvLocalRecordFileInfo f;
    f.start = start ? at(start) : QDateTime();
    f.end = end ? at(end) : QDateTime();
    f.saveStartTime = saveStart ? at(saveStart) : QDateTime();
    f.saveTime = saveEnd ? at(saveEnd) : QDateTime();
    f.recordType = type;
    return f;
}

TEST(LocalBars, record_types_have_their_type_value_and_colour)
{
    struct Case {
        int recordType;
        bool mirad;
        unsigned type;
        QRgb colour;
    };
    // Several record types share one look: 46 equals 47, and 7 equals -1. For record type 1 the
    // mirad flag changes the colour from 255,55,55 to 255,0,0 but leaves the type value at 8.
    const Case cases[] = {
        {0, false, 4, qRgb(255, 255, 0)},       {1, false, 8, qRgb(255, 55, 55)},
        {1, true, 8, qRgb(255, 0, 0)},          {8, false, 0x10000, qRgb(158, 51, 255)},
        {40, false, 0x40000, qRgb(122, 201, 67)}, {41, false, 1, qRgb(0, 128, 0)},
        {46, false, 3, qRgb(252, 105, 137)},    {47, false, 3, qRgb(252, 105, 137)},
        {7, false, 128, qRgb(0, 180, 255)},     {-1, false, 128, qRgb(0, 180, 255)},
    };
    for (const Case &c : cases) {
        const kvlocalbars::TypeLook look = kvlocalbars::lookOf(c.recordType, c.mirad);
        EXPECT_EQ(look.type, c.type) << c.recordType;
        // rgba() includes the alpha channel and qRgb sets it to 255, so a translucent colour would
        // fail as well.
        EXPECT_EQ(look.colour.rgba(), c.colour) << c.recordType;
    }
}

TEST(LocalBars, live_recordings_are_drawn_at_their_time_stamps)
{
    // The save times differ from the time stamps by only +5 and -10 seconds. That is not taken for
    // a recording made from playback, so the bars keep the files' own start and end.
    QList<KvLocalRecordFileInfo> files{
        localFile("2024-03-05 08:00:00", "2024-03-05 08:10:00", "2024-03-05 08:00:05", "2024-03-05 08:10:05", 41),
        localFile("2024-03-05 09:00:00", "2024-03-05 09:10:00", "2024-03-05 08:59:50", "2024-03-05 09:09:50", 40)};
    QList<bool> playable;
    const kvlocalbars::Result r = kvlocalbars::arrange(files, playable, true, false);
    EXPECT_FALSE(r.timeShifted);
    EXPECT_FALSE(r.dayExceeded);
    ASSERT_EQ(r.bars.size(), 2);
    EXPECT_EQ(r.bars[0].begin, at("2024-03-05 08:00:00"));
    EXPECT_EQ(r.bars[1].end, at("2024-03-05 09:10:00"));
}

TEST(LocalBars, one_file_from_playback_moves_every_file_to_its_save_times)
{
    // The second file was saved ten hours after its own time stamps, and this one file switches
    // the whole list to save times. Even the first file, just 5 seconds off, then starts at
    // 08:00:05.
    QList<KvLocalRecordFileInfo> files{
        localFile("2024-03-05 08:00:00", "2024-03-05 08:10:00", "2024-03-05 08:00:05", "2024-03-05 08:10:05", 41),
        // Recorded at 12:00 from a playback of 02:00-02:20; its save end is recomputed.
        localFile("2024-03-05 02:00:00", "2024-03-05 02:20:00", "2024-03-05 12:00:00", "2024-03-05 12:00:01", 40),
        // No save start: still drawn at its time stamps.
        localFile("2024-03-05 13:00:00", "2024-03-05 13:05:00", nullptr, nullptr, 46),
        // Unreadable times: dropped and marked unplayable.
        localFile(nullptr, nullptr, "2024-03-05 14:00:00", nullptr, 47)};
    QList<bool> playable;
    const kvlocalbars::Result r = kvlocalbars::arrange(files, playable, true, false);
    EXPECT_TRUE(r.timeShifted);
    EXPECT_TRUE(r.dayExceeded);
    // arrange changes the list it is given: the save end becomes the save start plus the file's
    // own length, 12:00:00 + 20 minutes, replacing the stored 12:00:01.
    EXPECT_EQ(files[1].saveTime, at("2024-03-05 12:20:00"));
    // Four files give three bars, so a bar's index need not be its file's index, while playable
    // keeps one entry for each file.
    ASSERT_EQ(r.bars.size(), 3);
    EXPECT_EQ(r.bars[0].begin, at("2024-03-05 08:00:05"));
    EXPECT_EQ(r.bars[0].end, at("2024-03-05 08:10:05"));
    EXPECT_EQ(r.bars[1].begin, at("2024-03-05 12:00:00"));
    EXPECT_EQ(r.bars[1].end, at("2024-03-05 12:20:00"));
    EXPECT_EQ(r.bars[2].begin, at("2024-03-05 13:00:00"));
    // The bar comes from the file of type 46; type 47 has the same colour, so either may be used
    // for the comparison.
    EXPECT_EQ(r.bars[2].look.colour, kvlocalbars::lookOf(47, false).colour);
    ASSERT_EQ(playable.size(), 4);
    EXPECT_FALSE(playable[3]);
}

TEST(LocalBars, outside_local_mode_the_times_are_never_shifted)
{
    // The same ten hour difference as the file that causes the shift in local mode. With the third
    // argument false it has no effect, and the bar stays at 02:00.
    QList<KvLocalRecordFileInfo> files{
        localFile("2024-03-05 02:00:00", "2024-03-05 02:20:00", "2024-03-05 12:00:00", "2024-03-05 12:00:01", 40)};
    QList<bool> playable;
    const kvlocalbars::Result r = kvlocalbars::arrange(files, playable, false, false);
    EXPECT_FALSE(r.timeShifted);
    ASSERT_EQ(r.bars.size(), 1);
    EXPECT_EQ(r.bars[0].begin, at("2024-03-05 02:00:00"));
}

TEST(LocalBars, seeks_go_into_the_file_recorded_then_or_on_at_the_next_one)
{
    // Three files of one day; the second was recorded from playback: its
    // own times (02:00) differ from when it was saved (10:00).
    const QList<KvLocalRecordFileInfo> files{
        localFile("2024-03-05 08:00:00", "2024-03-05 08:10:00", "2024-03-05 08:00:00", "2024-03-05 08:10:00", 41),
        localFile("2024-03-05 02:00:00", "2024-03-05 02:10:00", "2024-03-05 10:00:00", "2024-03-05 10:10:00", 40),
        localFile("2024-03-05 12:00:00", "2024-03-05 12:10:00", "2024-03-05 12:00:00", "2024-03-05 12:10:00", 41)};
    struct Case {
        const char *wall;
        int index;
        const char *fileTime;
    };
    // The wall time is matched against the save times, and the answer is given in the file's own
    // time. For 10:04:30 the offset into the second file is 4:30, so the result is 02:00:00 + 4:30
    // = 02:04:30. A file's start belongs to it and its end does not, which is why 10:10:00 already
    // goes on to the third file.
    const Case cases[] = {
        {"2024-03-05 07:00:00", 0, "2024-03-05 08:00:00"},  // before the first: its start
        {"2024-03-05 08:05:00", 0, "2024-03-05 08:05:00"},  // inside
        {"2024-03-05 09:00:00", 1, "2024-03-05 02:00:00"},  // in a gap: the next file's start
        {"2024-03-05 10:04:30", 1, "2024-03-05 02:04:30"},  // inside, in the file's own time
        {"2024-03-05 10:10:00", 2, "2024-03-05 12:00:00"},  // the end belongs to the next
        {"2024-03-05 13:00:00", -1, nullptr},               // after the last
    };
    for (const Case &c : cases) {
        const kvlocalbars::Seek s = kvlocalbars::seekTarget(files, at(c.wall));
        EXPECT_EQ(s.index, c.index) << c.wall;
        // With index -1 there is no file, so no file time is expected.
        if (c.fileTime)
            EXPECT_EQ(s.fileTime, at(c.fileTime)) << c.wall;
    }
    // The way back from a file's own time to the wall clock: 02:04:30 is 4:30 after the file's
    // start, and 10:00:00 + 4:30 gives 10:04:30.
    EXPECT_EQ(kvlocalbars::wallTimeOf(files[1], at("2024-03-05 02:04:30")), at("2024-03-05 10:04:30"));
}

TEST(LocalBars, files_are_ordered_by_save_start_or_first_frame)
{
    // The sort keys are 10:00, 07:00 and 09:00: a save start wins over the file's own start, which
    // is used when there is no save start. The file stamped 11:00 therefore comes first.
    QList<KvLocalRecordFileInfo> files{
        localFile("2024-03-05 10:00:00", nullptr, nullptr, nullptr, 41),
        localFile("2024-03-05 11:00:00", nullptr, "2024-03-05 07:00:00", nullptr, 41),
        localFile("2024-03-05 09:00:00", nullptr, nullptr, nullptr, 41)};
    kvlocalbars::orderByStart(files);
    EXPECT_EQ(files[0].start, at("2024-03-05 11:00:00"));
    EXPECT_EQ(files[1].start, at("2024-03-05 09:00:00"));
    EXPECT_EQ(files[2].start, at("2024-03-05 10:00:00"));
}

// ---- the pop-up window's clip span and colours ----

TEST(PopupSpan, a_point_plays_30_seconds_either_side_within_its_day)
{
    struct Case {
        const char *begin;
        const char *end; // null: a point in time
        const char *spanBegin;
        const char *spanEnd;
    };
    // A missing end and an end equal to the begin both mean a point, widened by 30 seconds each
    // way and cut at the day's limits. 00:00:10 would begin on the day before and is held at
    // 00:00:00; 23:59:50 would end on the next day and is held at 23:59:59. A real range is taken
    // unchanged.
    const Case cases[] = {
        {"2024-03-05 00:00:10", nullptr, "2024-03-05 00:00:00", "2024-03-05 00:00:40"},
        {"2024-03-05 23:59:50", nullptr, "2024-03-05 23:59:20", "2024-03-05 23:59:59"},
        {"2024-03-05 10:00:30", "2024-03-05 10:00:30", "2024-03-05 10:00:00", "2024-03-05 10:01:00"},
        {"2024-03-05 10:00:00", "2024-03-05 10:05:00", "2024-03-05 10:00:00", "2024-03-05 10:05:00"},
    };
    for (const Case &c : cases) {
        const kvpopup::Span s = kvpopup::spanForTag(at(c.begin), c.end ? at(c.end) : QDateTime());
        EXPECT_EQ(s.begin, at(c.spanBegin)) << c.begin;
        EXPECT_EQ(s.end, at(c.spanEnd)) << c.begin;
    }
}

TEST(PopupSpan, the_picker_dialog_opens_at_the_windows_bottom_left_within_the_screen)
{
    const QRect screen(0, 0, 1920, 1080); // right 1919, bottom 1079: usable up to 1916, 1076
    struct Case {
        const char *name;
        QRect holder;
        int height;
        QPoint expected;
    };
    // The top is the holder's bottom minus the dialog's height, and QRect::bottom() is top +
    // height - 1: 100 + 600 - 1 - 200 = 499. The left edge is the holder's. Each coordinate is
    // then kept between 0 and the usable limit: 109 - 300 = -191 becomes 0, and 1299 - 100 = 1199
    // becomes 1076. The limit applies to the dialog's top left corner.
    const Case cases[] = {
        {"inside", QRect(100, 100, 800, 600), 200, QPoint(100, 499)},
        {"left of the screen", QRect(-50, 100, 800, 600), 200, QPoint(0, 499)},
        {"taller than the window above the screen", QRect(100, 10, 800, 100), 300, QPoint(100, 0)},
        {"below the usable bottom", QRect(100, 900, 800, 400), 100, QPoint(100, 1076)},
        {"right of the usable edge", QRect(1918, 100, 800, 600), 200, QPoint(1916, 499)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kvpopup::pickerPosition(c.holder, c.height, screen), c.expected) << c.name;
}

TEST(PopupSpan, records_are_clipped_to_the_span)
{
    const kvpopup::Span s = kvpopup::spanForTag(at("2024-03-05 10:00:00"), at("2024-03-05 10:05:00"));
    struct Case {
        const char *begin, *end;
        bool kept;
        const char *clippedBegin, *clippedEnd;
    };
    // A record that merely touches the span, ending at its begin or starting at its end, has no
    // length inside it and is rejected. The others lose just the part that sticks out.
    const Case cases[] = {
        {"2024-03-05 09:00:00", "2024-03-05 10:00:00", false, nullptr, nullptr},
        {"2024-03-05 10:05:00", "2024-03-05 11:00:00", false, nullptr, nullptr},
        {"2024-03-05 09:00:00", "2024-03-05 10:01:00", true, "2024-03-05 10:00:00", "2024-03-05 10:01:00"},
        {"2024-03-05 10:02:00", "2024-03-05 12:00:00", true, "2024-03-05 10:02:00", "2024-03-05 10:05:00"},
    };
    for (const Case &c : cases) {
        QDateTime b = at(c.begin);
        QDateTime e = at(c.end);
        // clipToSpan changes both times in place, hence the local copies; they are checked only
        // when the record was kept.
        ASSERT_EQ(kvpopup::clipToSpan(s, b, e), c.kept) << c.begin;
        if (c.kept) {
            EXPECT_EQ(b, at(c.clippedBegin));
            EXPECT_EQ(e, at(c.clippedEnd));
        }
    }
}

TEST(PopupSpan, jumps_stay_inside_and_widening_stops_at_600_seconds)
{
    // Span 10:00:00-10:01:00 of a point tag at 10:00:30, play time 10:00:20.
    kvpopup::Span s = kvpopup::spanForTag(at("2024-03-05 10:00:30"), QDateTime());
    // A jump back of 30 seconds from 10:00:20 would land before the span's begin, so it is refused
    // until the span has been widened.
    EXPECT_FALSE(kvpopup::canJumpBack(s.begin.time(), QTime(10, 0, 20)));
    ASSERT_TRUE(kvpopup::widenBack(s));
    EXPECT_EQ(s.begin, at("2024-03-05 09:59:30"));
    EXPECT_TRUE(kvpopup::canJumpBack(s.begin.time(), QTime(10, 0, 20))); // to 09:59:50
    int widened = 1;
    // Ends because widenBack returns false at the limit. Every success moves the begin by 30
    // seconds, and from 10:00:00 to 09:50:30 is 570 seconds, so 19 successes including the one
    // above.
    while (kvpopup::widenBack(s))
        ++widened;
    EXPECT_EQ(s.begin, at("2024-03-05 09:50:30")); // 600 s before the tag end; 30 s more would be 630
    EXPECT_EQ(widened, 19);

    struct Forward {
        const char *current;
        const char *newEnd;
    };
    // Both new ends equal the later of the old end plus 30 seconds and the play time plus 45
    // seconds. From 10:00:55 that is 10:01:40 rather than 10:01:30; from 10:00:40 it is 10:01:30
    // rather than 10:01:25.
    const Forward forward[] = {{"10:00:55", "2024-03-05 10:01:40"}, {"10:00:40", "2024-03-05 10:01:30"}};
    for (const Forward &f : forward) {
        // Each play time starts from a new span, since widening changes the span it is given.
        kvpopup::Span t = kvpopup::spanForTag(at("2024-03-05 10:00:30"), QDateTime());
        const QTime current = QTime::fromString(QLatin1String(f.current), QStringLiteral("hh:mm:ss"));
        EXPECT_FALSE(kvpopup::canJumpForward(current, t.end.time(), kvpopup::kForwardMarginSeconds));
        ASSERT_TRUE(kvpopup::widenForward(t, current));
        EXPECT_EQ(t.end, at(f.newEnd)) << f.current;
    }
    kvpopup::Span late = kvpopup::spanForTag(at("2024-03-05 23:59:50"), QDateTime());
    // The span already ended at 23:59:59, yet the call succeeds. A true result therefore does not
    // prove that the end has moved.
    ASSERT_TRUE(kvpopup::widenForward(late, QTime(23, 59, 40)));
    EXPECT_EQ(late.end, at("2024-03-05 23:59:59")); // not into the next day
    kvpopup::Span wide = kvpopup::spanForTag(at("2024-03-05 10:00:00"), at("2024-03-05 10:09:50"));
    // The span is 590 seconds long and 30 more would exceed 600. The call refuses as a whole
    // instead of adding the 10 seconds left, and the end stays as it was.
    EXPECT_FALSE(kvpopup::widenForward(wide, QTime(10, 9, 45)));
    EXPECT_EQ(wide.end, at("2024-03-05 10:09:50"));
}

TEST(PopupColours, record_type_names_and_types)
{
    using kvrecordbars::ColorTable;
    struct Names {
        const char *names;
        QRgb colour;
    };
    // The order of names inside the list does not matter: md and io give the same colour either
    // way round.
    const Names names[] = {
        {R"(["md","io"])", qRgb(255, 55, 55)}, {R"(["io","md"])", qRgb(255, 55, 55)},
        {R"(["nonvehicle"])", qRgb(0, 180, 255)}, {R"(["pedestrian"])", qRgb(0, 180, 255)},
        {"", qRgb(0, 128, 0)}, {R"(["manual"])", qRgb(122, 201, 67)}, {R"(["anr"])", qRgb(255, 127, 80)},
    };
    for (const Names &n : names)
        EXPECT_EQ(kvrecordbars::fillColorByNames(QLatin1String(n.names), false, ColorTable::Popup).rgba(), n.colour)
            << n.names;
    EXPECT_EQ(kvrecordbars::fillColorByNames(QStringLiteral(R"(["io"])"), true, ColorTable::Popup).rgba(),
              qRgb(255, 0, 0));
    struct Types {
        quint64 type;
        quint32 ext;
        bool mirad;
        QRgb colour;
    };
    // The second number goes into the first word of the extension array; type 1 with 4 there gets
    // the colour that nonvehicle and pedestrian have by name. Types 2048 and 999 get the same
    // colour as type 2, and the mirad flag gives type 2 a different one.
    const Types types[] = {
        {2, 0, false, qRgb(0, 128, 0)},   {2, 0, true, qRgb(0, 129, 199)},   {1, 4, false, qRgb(0, 180, 255)},
        {2048, 0, false, qRgb(0, 128, 0)}, {999, 0, false, qRgb(0, 128, 0)}, {262144, 0, false, qRgb(122, 201, 67)},
        {32768, 0, false, qRgb(255, 120, 0)},
    };
    for (const Types &t : types) {
        // The function takes the extension as an array of four words, so the unused ones are
        // filled with zeros.
        const quint32 ext[4] = {t.ext, 0, 0, 0};
        EXPECT_EQ(kvrecordbars::fillColorByType(t.type, ext, t.mirad, ColorTable::Popup).rgba(), t.colour) << t.type;
    }
}

} // namespace
