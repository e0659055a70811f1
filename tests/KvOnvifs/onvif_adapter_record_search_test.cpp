// How the record search turns recording state events into the days of a
// month and the recorded ranges of a day, and how it reads event times.
#include "onvif/adapter/record_search.h"

#include "adapter_ops_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <string>
#include <vector>

namespace adapter_record_search_test {

using namespace kv_onvifs;

// Wraps the value in a message whose one item is IsRecording. The value goes in unescaped, so it
// must be non-null and free of quotes and markup.
std::string item(const char *value)
{
    return std::string("<tt:Message UtcTime=\"x\"><tt:Data><tt:SimpleItem Name=\"IsRecording\" Value=\"") + value
           + "\"/></tt:Data></tt:Message>";
}

// Seconds since 1970 of a UTC time.
int64_t utc(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    // Zeroed first, so the fields not set below hold no garbage. tm_year counts from 1900 and
    // tm_mon from 0: December 2026 becomes 126 and 11. timegm takes the fields as UTC whatever
    // zone the machine is in, which mktime would not.
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return int64_t(timegm(&t));
}

KvNetRecordTime local(int64_t seconds)
{
    return adapter_test::localRecordTime(seconds);
}

// Compares the calendar fields down to the second; any other member is ignored, so a size has to
// be checked separately.
bool same(const KvNetRecordTime &a, const KvNetRecordTime &b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute
           && a.second == b.second;
}

TEST(AdapterRecordSearch, the_is_recording_value_is_read_from_its_item)
{
    struct Row {
        std::string message;
        std::string value;
    };
    // The value comes back as written, even "maybe"; judging it is left to the caller. An empty
    // string stands for a missing item as well as for an item without a value.
    const std::vector<Row> rows = {
        {item("true"), "true"},
        {item("false"), "false"},
        {item("maybe"), "maybe"},
        {"<tt:SimpleItem Name=\"IsDataPresent\" Value=\"true\"/>", ""},
        {"<tt:SimpleItem Name=\"IsRecording\"/>", ""},
        {"<tt:SimpleItem Name=\"IsRecording\" Value=\"true\"></tt:SimpleItem>", ""}, // no closing quote and slash
        // The value after the item counts, not one before it.
        {"<tt:SimpleItem Name=\"IsDataPresent\" Value=\"true\"/>" + item("false"), "false"},
        {"", ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.message);
        EXPECT_EQ(is_recording_value(r.message), r.value);
    }
}

TEST(AdapterRecordSearch, day_ranges_run_from_a_start_to_the_next_stop)
{
    const int64_t t0 = utc(2026, 12, 15, 12);
    struct Row {
        const char *name;
        std::vector<const char *> values;
        std::vector<std::pair<int, int>> ranges; // event indexes of start and end
    };
    // A second "true" does not restart an open range, and a value that is neither true nor false
    // leaves it open. A stop with no start before it gives nothing, and neither does a start that
    // no stop follows.
    const std::vector<Row> rows = {
        {"true true false", {"true", "true", "false"}, {{0, 2}}},
        {"false true", {"false", "true"}, {}},
        {"two ranges", {"true", "false", "true", "false"}, {{0, 1}, {2, 3}}},
        {"open at the end", {"true", "false", "true"}, {{0, 1}}},
        {"other values skipped", {"true", "unknown", "false"}, {{0, 2}}},
    };
    std::atomic<bool> running{true};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<record_event> events;
        // Events lie ten minutes apart, so the pair {0, 2} means 12:00 to 12:20 UTC.
        for (size_t i = 0; i < r.values.size(); ++i)
            events.push_back({t0 + int64_t(i) * 600, item(r.values[i])});
        const std::vector<KvOnvifDayRange_t> got = day_ranges(events, running);
        // Must stop the test on a mismatch, because the loop below indexes the expected ranges by
        // the position in the result.
        ASSERT_EQ(got.size(), r.ranges.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].size, 12u);
            EXPECT_TRUE(same(got[i].start, local(events[size_t(r.ranges[i].first)].time)));
            EXPECT_TRUE(same(got[i].end, local(events[size_t(r.ranges[i].second)].time)));
        }
    }
}

TEST(AdapterRecordSearch, every_recording_start_reports_its_day)
{
    // Five events give three days: the "false" and the message without an IsRecording item add
    // none, and the two starts on the 15th add one each.
    const std::vector<record_event> events = {
        {utc(2026, 12, 15, 11), item("true")},
        {utc(2026, 12, 15, 12), item("false")},
        {utc(2026, 12, 15, 13), item("true")}, // the same day again: not merged
        {utc(2026, 12, 17, 12), item("true")},
        {utc(2026, 12, 18, 12), "<tt:SimpleItem Name=\"IsDataPresent\" Value=\"true\"/>"},
    };
    std::atomic<bool> running{true};
    const std::vector<KvNetRecordMonthDay> days = month_days(events, running);
    ASSERT_EQ(days.size(), 3u);
    const int64_t times[] = {events[0].time, events[2].time, events[3].time};
    for (size_t i = 0; i < days.size(); ++i) {
        // The expected day is taken from the converted time, not from the UTC date, since the two
        // can differ with the time zone.
        const KvNetRecordTime want = local(times[i]);
        EXPECT_EQ(days[i].size, 12u);
        EXPECT_EQ(days[i].year, want.year);
        EXPECT_EQ(days[i].month, want.month);
        EXPECT_EQ(days[i].day, want.day);
    }
    // With the flag cleared, both functions return nothing for events that gave three days above
    // and that hold a full range from 11:00 to 12:00.
    running = false;
    EXPECT_TRUE(month_days(events, running).empty());
    EXPECT_TRUE(day_ranges(events, running).empty());
}

TEST(AdapterRecordSearch, event_times_are_read_as_utc_with_their_offset)
{
    struct Row {
        const char *text;
        int64_t seconds;
    };
    const int64_t base = utc(2026, 12, 15, 10, 0, 1);
    // An offset is subtracted to reach UTC: 11:30:01 less 01:30, and 08:00:01 plus 02:00, are both
    // 10:00:01. A fraction is dropped, and a time without a zone counts as UTC. Text that does not
    // fit the form as a whole gives -1, be it a month 13, missing seconds, a point without digits
    // or trailing characters.
    const std::vector<Row> rows = {
        {"2026-12-15T10:00:01Z", base},
        {"2026-12-15T10:00:01.250Z", base},
        {"2026-12-15T10:00:01", base},
        {"2026-12-15T11:30:01+01:30", base},
        {"2026-12-15T08:00:01-02:00", base},
        {"2026-13-15T10:00:01Z", -1},
        {"2026-12-15 10:00:01Z", -1},
        {"2026-12-15T10:00Z", -1},
        {"2026-12-15T10:00:01Zjunk", -1},
        {"2026-12-15T10:00:01.Z", -1},
        {"", -1},
        {nullptr, -1},
    };
    for (const Row &r : rows) {
        // Only the label replaces the null pointer; event_time below is still called with null
        // itself.
        SCOPED_TRACE(r.text ? r.text : "(null)");
        EXPECT_EQ(event_time(r.text), r.seconds);
    }
}

TEST(AdapterRecordSearch, the_last_day_of_a_month_follows_the_calendar)
{
    struct Row {
        int year, month, last;
    };
    // 2000 is a leap year because 400 divides it, while 1900 is divisible by 100 only and keeps 28
    // days. Months outside 1 to 12 give 1.
    const std::vector<Row> rows = {
        {2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29}, {2024, 1, 31}, {2024, 4, 30},
        {2024, 11, 30}, {2024, 12, 31}, {2024, 0, 1}, {2024, 13, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.year << "-" << r.month);
        EXPECT_EQ(last_day_of_month(r.year, r.month), r.last);
    }
}

} // namespace adapter_record_search_test
