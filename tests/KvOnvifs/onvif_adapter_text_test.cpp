// Text rules of the ONVIF adapter: device time zones, the workstation's
// offset text, the channel status report, replay addresses, stream address
// parts, and the reading of pushed and pulled notifications.
#include "KvOnvif.h"
#include "onvif/adapter/adapter_text.h"
#include "onvif/adapter/alarm_text.h"
#include "onvif/adapter/onvif_device_session.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <pthread.h>

namespace {

using namespace kv_onvifs;

// 4242 s is 1 h 10 min 42 s. No text of hours and minutes can give it, so a result equal to it
// shows that the fallback was returned and not a parsed offset.
constexpr int kLocal = 4242; // stands for the computer's own offset

// One text and the offset expected for it, in seconds with the sign to add to UTC. A row with
// kLocal here expects the text to be turned down as a whole.
struct ZoneCase {
    const char *text;
    int seconds;
};

class DeviceTimeZone : public ::testing::TestWithParam<ZoneCase> {};

// The offset follows the first '+' (else the first '-') of the text, the
// sign taken as written: hours, or hours and minutes after a colon.
TEST_P(DeviceTimeZone, reads_the_offset_with_the_sign_as_written)
{
    // The second argument is what the parser hands back when the text holds no usable offset.
    // Passing a fixed number keeps these rows independent of the zone of the machine that runs
    // them.
    EXPECT_EQ(parse_time_zone(GetParam().text, kLocal), GetParam().seconds) << GetParam().text;
}

// Worked rows: "UTC-1+05:45" gives 5 * 3600 + 45 * 60 = 20700. "GMT-00:59" gives -3540, so the
// sign has to reach the minutes even when the hours are 0. +14 is the last hour accepted (50400)
// and +15 falls back. In a quoted name the digits must be two or four: "<+0545>" is read, while
// "<+530>" falls back and does not try the -5:30 behind it.
INSTANTIATE_TEST_SUITE_P(
    Texts, DeviceTimeZone,
    ::testing::Values(ZoneCase{"GMT+08:00", 28800}, ZoneCase{"CST+8", 28800}, ZoneCase{"CST-8", -28800},
                      ZoneCase{"UTC-03:30", -12600}, ZoneCase{"GMT+08", 28800}, ZoneCase{"", kLocal},
                      // No sign, or an empty hour, minute or rest: the computer's own offset.
                      ZoneCase{"UTC", kLocal}, ZoneCase{"EST5EDT", kLocal}, ZoneCase{"GMT+:30", kLocal},
                      ZoneCase{"GMT+08:", kLocal}, ZoneCase{"GMT+", kLocal},
                      // The first '+' wins over an earlier '-'; digits end at the first other character.
                      ZoneCase{"UTC-1+05:45", 20700}, ZoneCase{"AEST-10AEDT,M10.1.0,M4.1.0/3", -36000},
                      ZoneCase{"IST-5:30", -19800}, ZoneCase{"CST-8:00:00", -28800}, ZoneCase{"GMT+14", 50400},
                      ZoneCase{"GMT-00:59", -3540},
                      // The offset ends at the summer zone's name: the 2:30 of its rule is no part of it
                      // (read as minutes it gave -30600).
                      ZoneCase{"CST-8CDT,M3.2.0/2:30:00,M11.1.0/2:00:00", -28800},
                      // A quoted name holds the offset east of UTC; the number after it counts west.
                      // Read from the first '+', "<+0530>-5:30" gave 530 hours (1,909,800 s).
                      ZoneCase{"<+0530>-5:30", 19800}, ZoneCase{"<-03>3", -10800}, ZoneCase{"<+0545>-5:45", 20700},
                      ZoneCase{"<+08>-8", 28800}, ZoneCase{"<-0330>3:30", -12600},
                      // Any other quoted name: the first sign of the text, as for every text.
                      ZoneCase{"<IST>-5:30", -19800}, ZoneCase{"<GMT+8>-8", 28800}, ZoneCase{"<UTC-3>3", -10800},
                      // A number that is no whole offset (hours above 14, minutes above 59, other
                      // characters in the hours) is none: hundreds of hours would put every time
                      // weeks off.
                      ZoneCase{"GMT+0800", kLocal}, ZoneCase{"GMT+15", kLocal}, ZoneCase{"GMT+08:60", kLocal},
                      ZoneCase{"GMT+8.5", kLocal}, ZoneCase{"UTC+05.30", kLocal}, ZoneCase{"GMT+99999999", kLocal},
                      ZoneCase{"<+0530", kLocal}, ZoneCase{"<+0575>-5", kLocal}, ZoneCase{"<+530>-5:30", kLocal},
                      ZoneCase{"<+15>-15", kLocal}, ZoneCase{"<+05x>-5", kLocal}, ZoneCase{"<+>0", kLocal}));

// The login reads the zone from the device clock record.
TEST(DeviceClockZone, the_clock_record_gives_the_offset)
{
    // Here kLocal is only a marker in the table. The conversion takes no fallback argument, so the
    // marker is swapped for the real offset of this machine when the result is compared.
    const struct {
        const char *tz;
        int offset; // kLocal: the workstation's own
    } rows[] = {{"CST-8", -28800},     {"GMT+08:00", 28800}, {"UTC-03:30", -12600}, {"", kLocal},
                {"GMT+", kLocal},      {"<+0530>-5:30", 19800}, {"GMT+0800", kLocal}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.tz);
        // The record starts zeroed, and snprintf bounds the copy to the field and ends it with a
        // zero, so the conversion reads a terminated text in each row, the empty one included.
        KvNet_SysTemDateAndTime_s clock{};
        std::snprintf(clock.timeZone, sizeof clock.timeZone, "%s", r.tz);
        clock.year = 26;
        clock.month = 7;
        clock.day = 1;
        clock.hour = 12;
        // No row lists an offset of 1, so a conversion that returns without writing its result
        // fails the comparison.
        int offset = 1;
        device::convert_device_time_zone(clock, offset);
        // For "GMT+" or "GMT+0800" the expected value is computed at run time, which lets the test
        // hold in whatever zone the machine is set to.
        EXPECT_EQ(offset, r.offset == kLocal ? local_utc_offset() : r.offset);
    }
}

// The answer depends on the two pointers alone: 0 when both are given, -1 when either is null. An
// empty text still counts as given, and the number between them does not change the answer, as the
// row with 7 shows.
TEST(RecordEventHook, answers_whether_text_and_user_are_given)
{
    int user = 0;
    EXPECT_EQ(device::eventCallback("<tt:Message/>", 0, &user), 0);
    EXPECT_EQ(device::eventCallback("", 7, &user), 0);
    EXPECT_EQ(device::eventCallback(nullptr, 0, &user), -1);
    EXPECT_EQ(device::eventCallback("<tt:Message/>", 0, nullptr), -1);
    EXPECT_EQ(device::eventCallback(nullptr, 0, nullptr), -1);
}

// A value for the TZ variable and the text expected from it. The signs are opposite: POSIX counts
// hours west of UTC, the written text counts east. Plain UTC is expected as an empty text.
struct LocalZoneCase {
    const char *tz;
    const char *text;
};

class LocalTimeZone : public ::testing::TestWithParam<LocalZoneCase> {};

// TZ belongs to the whole process, so each case must put the old value back before it ends, or
// later tests that use local time would run in the wrong zone.
TEST_P(LocalTimeZone, writes_the_workstation_offset)
{
    // The text is copied because the pointer from getenv may no longer be valid after setenv. The
    // pointer itself is kept only to tell "was set" from "was not set"; an empty TZ and a missing
    // one are different settings.
    const char *old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", GetParam().tz, 1);
    // tzset makes the C library take up the changed variable. Without it, local time conversions
    // may go on using the zone read earlier.
    tzset();
    char buf[16];
    // With the buffer zeroed, the UTC row reads as an empty string whether the function writes an
    // empty text or leaves the buffer alone.
    std::memset(buf, 0, sizeof buf);
    // This is an EXPECT and not an ASSERT: an ASSERT would leave the test at once on failure and
    // skip the restoring of TZ below.
    EXPECT_EQ(KvOnvifGetLocalTimeZone(buf), 0);
    // The old zone comes back before the text is compared. A variable that was absent is removed
    // again and not set to an empty text.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    // For "<-0030>0:30" the hour part is 0, so the minus in "-00:30" has to come from the whole
    // offset; taken from the hour alone it would be lost.
    EXPECT_STREQ(buf, GetParam().text) << GetParam().tz;
}

// POSIX zone texts: the offset is west of UTC, so "<-0330>3:30" lies 3.5 hours behind.
INSTANTIATE_TEST_SUITE_P(Zones, LocalTimeZone,
                         ::testing::Values(LocalZoneCase{"<-0330>3:30", "-03:30"}, LocalZoneCase{"<+0530>-5:30", "+05:30"},
                                           LocalZoneCase{"<-05>5", "-05:00"}, LocalZoneCase{"<+08>-8", "+08:00"},
                                           LocalZoneCase{"UTC0", ""},
                                           // Less than an hour from UTC: written, never shown as UTC.
                                           LocalZoneCase{"<-0030>0:30", "-00:30"}));

// A system that can make no more threads: the adapter's start ends the
// program with its fatal text (the I/O thread, like the device threads).
TEST(AdapterThreads, a_thread_that_cannot_be_made_is_fatal_with_its_text)
{
    // In this style the child process starts the test program anew and runs just this test up to
    // the death statement. A plain fork would copy a process in which other threads may be holding
    // locks.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The lambda runs in the child only, so the changed default stack size never reaches the
    // process that runs the other tests.
    const auto start_without_threads = [] {
        // Every new thread asks for a stack larger than any address space, so
        // the system refuses it (EAGAIN) for any user: a process limit binds
        // no superuser, and giving up root needs a right that containers and
        // CI users may lack.
        pthread_attr_t huge;
        // The size of 2^62 bytes is accepted as an attribute and fails only when a thread is
        // really created. pthread_setattr_default_np is a GNU extension that sets the default for
        // threads created without attributes of their own. If the setup fails, the child leaves
        // with code 3 and without the awaited text, so the death test fails and does not pass for
        // the wrong reason.
        if (pthread_attr_init(&huge) != 0 || pthread_attr_setstacksize(&huge, std::size_t(1) << 62) != 0
            || pthread_setattr_default_np(&huge) != 0)
            std::_Exit(3);
        KvOnvifInit();
    };
    // The check needs both an abnormal end of the child and this text on its standard error. It
    // also fails if the start simply returns.
    EXPECT_DEATH(start_without_threads(), "thread constructor failed");
}

// Channel numbers count from 1: channel 2 of 3 marks the second entry, and {1, 2} fills both
// entries of two. A marked entry holds 2, another one 0, and a count of 0 still gives a valid
// object with an empty array.
TEST(ChannelStatus, marks_the_channels_that_have_profiles)
{
    EXPECT_EQ(channel_status_json(3, {2}), R"({"data":[{"ChnStatus":0},{"ChnStatus":2},{"ChnStatus":0}]})");
    EXPECT_EQ(channel_status_json(2, {1, 2}), R"({"data":[{"ChnStatus":2},{"ChnStatus":2}]})");
    EXPECT_EQ(channel_status_json(0, {}), R"({"data":[]})");
}

// A replay address as a device gives it and the same address with the requested times in place.
struct ReplayCase {
    const char *uri;
    const char *address; // empty: refused
};

class ReplayAddress : public ::testing::TestWithParam<ReplayCase> {};

// The begin time has one-digit parts on purpose: they are expected without padding, as
// "2020-1-2T3:4:5Z". The seventh field of the time does not show in the address.
TEST_P(ReplayAddress, puts_the_requested_times_into_the_uri)
{
    KvNetRecordTime begin{2020, 1, 2, 3, 4, 5, 0};
    KvNetRecordTime end{2020, 1, 2, 4, 0, 0, 0};
    EXPECT_EQ(replay_address(GetParam().uri, begin, end), GetParam().address) << GetParam().uri;
}

// Only the two time values change; "ch=1" and the order of the parts stay. Both times must be
// there for the address to be accepted: a missing endtime, a starttime that is no time
// ("yesterday") or neither of them gives an empty string, not a half-changed address.
INSTANTIATE_TEST_SUITE_P(
    Uris, ReplayAddress,
    ::testing::Values(
        ReplayCase{"rtsp://10.1.1.1/replay?ch=1&starttime=2019-12-01T00:00:00Z&endtime=2019-12-02T00:00:00Z",
                   "rtsp://10.1.1.1/replay?ch=1&starttime=2020-1-2T3:4:5Z&endtime=2020-1-2T4:0:0Z"},
        ReplayCase{"rtsp://10.1.1.1/replay?ch=1&starttime=2019-12-01T00:00:00Z", ""},
        ReplayCase{"rtsp://10.1.1.1/replay?ch=1&starttime=yesterday&endtime=2019-12-02T00:00:00Z", ""},
        ReplayCase{"rtsp://10.1.1.1/replay?ch=1", ""}, ReplayCase{"&endtime=", ""}));

// In contrast to the rewritten address, this form pads each part to a fixed width: 2020, 1, 2 and
// 3, 4, 5 become 20200102T030405Z. The two ends are joined by a single '-'.
TEST(ReplayAddress, the_onvif_form_names_the_times_in_a_clock_range)
{
    EXPECT_EQ(replay_clock_range(KvNetRecordTime{2020, 1, 2, 3, 4, 5, 0}, KvNetRecordTime{2020, 12, 31, 23, 59, 59, 0}),
              "clock=20200102T030405Z-20201231T235959Z");
}

// An address and its three expected parts. The port is kept as text, and the target is the path
// together with its query.
struct AddressCase {
    const char *text;
    const char *host;
    const char *port;
    const char *target;
};

class StreamAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(StreamAddress, splits_host_port_and_target)
{
    rtsp_address a;
    // The ASSERT stops the case when the text is refused, as the parts are only worth comparing
    // after a successful split.
    ASSERT_TRUE(split_rtsp_address(GetParam().text, a)) << GetParam().text;
    EXPECT_EQ(a.host, GetParam().host);
    EXPECT_EQ(a.port, GetParam().port);
    EXPECT_EQ(a.target, GetParam().target);
}

// Port 554, the RTSP default, stands in both when there is no port and when the colon has nothing
// after it. A '?' without a query is dropped, so "/p?" gives "/p". A bare path is accepted too,
// with an empty host that the caller has to fill from elsewhere.
INSTANTIATE_TEST_SUITE_P(Addresses, StreamAddress,
                         ::testing::Values(AddressCase{"rtsp://10.0.0.5:8554/p?a=1", "10.0.0.5", "8554", "/p?a=1"},
                                           AddressCase{"rtsp://10.0.0.5/p", "10.0.0.5", "554", "/p"},
                                           AddressCase{"rtsp://10.0.0.5:/p?", "10.0.0.5", "554", "/p"},
                                           AddressCase{"/stream/1", "", "554", "/stream/1"}));

// The blank in the host makes the text no valid URI, and the split must say so by its return
// value.
TEST(StreamAddress, refuses_a_text_that_is_no_uri)
{
    rtsp_address a;
    EXPECT_FALSE(split_rtsp_address("rtsp://bad host/p", a));
}

// ---- notifications ------------------------------------------------------------

std::string message(const char *time, const char *value, const char *source = "")
{
    // The arguments go in as they are, without XML escaping, so callers pass plain values. source
    // is markup, not a name: it holds whole items, or nothing for an empty Source element. The
    // prefixes are not declared here, just as in a message that has been cut out of its envelope.
    return std::string("<wsnt:Message><tt:Message UtcTime=\"") + time + "\"><tt:Source>" + source +
           "</tt:Source><tt:Data><tt:SimpleItem Name=\"State\" Value=\"" + value +
           "\"/></tt:Data></tt:Message></wsnt:Message>";
}

// One notification and what it should decode to. When kept is false the remaining fields have no
// meaning and are not compared.
struct DecodeCase {
    const char *topic;
    std::string message;
    bool kept;
    uint16_t kind;
    int state;
    int channel;
};

class DecodeNotification : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeNotification, gives_the_kind_state_and_channel)
{
    const DecodeCase &c = GetParam();
    uint16_t kind = 0;
    onvif_alarm_report r;
    // The report is filled with 0xff first, so that a field the decoder forgets to write cannot
    // pass as a correct 0. This also gives the check of the reserved bytes its force: they have to
    // be cleared by the decoder itself.
    std::memset(&r, 0xff, sizeof r);
    ASSERT_EQ(decode_notification(c.topic, c.message, kind, r), c.kept) << c.topic;
    // A refused notification ends here, since no promise is tested about what the report holds
    // after a refusal.
    if (!c.kept)
        return;
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(r.state, c.state);
    EXPECT_EQ(r.channel, c.channel);
    for (uint8_t b : r.reserved)
        ASSERT_EQ(b, 0);
}

// The two items carry different numbers, 7 and 3. The row that uses them expects channel 3, which
// shows that the number comes from the VideoSourceToken and not from the item that stands first.
const char kSource[] = "<tt:SimpleItem Name=\"VideoSourceConfigurationToken\" Value=\"VSC_7\"/>"
                       "<tt:SimpleItem Name=\"VideoSourceToken\" Value=\"VideoSource_3\"/>";

// Two motion topics share kind 191, and signal loss is 189. The state is 1 for "true" in lower
// case; "True" is kept but gives 0. Topics must match exactly: a trailing '/' is enough to be
// dropped. A date without a time, an empty topic and an empty message are dropped as well. Without
// source items the channel is 0.
INSTANTIATE_TEST_SUITE_P(
    Notifications, DecodeNotification,
    ::testing::Values(
        DecodeCase{"tns1:VideoSource/MotionAlarm", message("2024-02-29T23:59:58Z", "true"), true, 191, 1, 0},
        DecodeCase{"tns1:RuleEngine/CellMotionDetector/Motion", message("2024-02-29T23:59:58Z", "false"), true, 191,
                   0, 0},
        DecodeCase{"tns1:VideoSource/MotionAlarm", message("2024-02-29T23:59:58Z", "True"), true, 191, 0, 0},
        DecodeCase{"tns1:VideoSource/SignalLoss", message("2024-02-29T23:59:58Z", "true", kSource), true, 189, 1, 3},
        DecodeCase{"tns1:VideoSource/MotionAlarm/", message("2024-02-29T23:59:58Z", "true"), false, 0, 0, 0},
        DecodeCase{"tns1:VideoSource/Unknown", message("2024-02-29T23:59:58Z", "true"), false, 0, 0, 0},
        DecodeCase{"tns1:VideoSource/MotionAlarm", message("2024-02-29", "true"), false, 0, 0, 0},
        DecodeCase{"", message("2024-02-29T23:59:58Z", "true"), false, 0, 0, 0},
        DecodeCase{"tns1:VideoSource/MotionAlarm", "", false, 0, 0, 0}));

// 29 February exists only in a leap year, so this date also checks that the day passes through
// unchanged.
TEST(DecodeNotification, reads_the_utc_time_fields)
{
    uint16_t kind = 0;
    onvif_alarm_report r{};
    ASSERT_TRUE(decode_notification("tns1:VideoSource/MotionAlarm", message("2024-02-29T23:59:58Z", "true"), kind, r));
    EXPECT_EQ(r.year, 2024);
    EXPECT_EQ(r.month, 2);
    EXPECT_EQ(r.day, 29);
    EXPECT_EQ(r.hour, 23);
    EXPECT_EQ(r.minute, 59);
    EXPECT_EQ(r.second, 58);
}

// A UtcTime text and the six date parts expected in the report after the offset has been applied.
struct UtcTimeCase {
    const char *text;
    int year, month, day, hour, minute, second;
};

class NotificationTime : public ::testing::TestWithParam<UtcTimeCase> {};

// A UtcTime is an xs:dateTime: an offset from UTC is taken away, so the
// report tells UTC; a time without a zone is taken as it reads.
TEST_P(NotificationTime, is_reported_in_utc)
{
    const UtcTimeCase &c = GetParam();
    uint16_t kind = 0;
    onvif_alarm_report r{};
    // The topic and value are fixed and known to be accepted, so a failure here points to the time
    // text. A time with an unusable zone must still be accepted, as a refusal would lose the
    // alarm.
    ASSERT_TRUE(decode_notification("tns1:VideoSource/MotionAlarm", message(c.text, "true"), kind, r)) << c.text;
    EXPECT_EQ(r.year, c.year) << c.text;
    EXPECT_EQ(r.month, c.month) << c.text;
    EXPECT_EQ(r.day, c.day) << c.text;
    EXPECT_EQ(r.hour, c.hour) << c.text;
    EXPECT_EQ(r.minute, c.minute) << c.text;
    EXPECT_EQ(r.second, c.second) << c.text;
}

// A plus offset is subtracted and a minus offset added: 20:21:22 at -05:30 is 25:51:22, that is
// 01:51:22 on the next day. 05:44:10 at +05:45 is one minute short of midnight, so it falls on 29
// February 2024 at 23:59:10. Fractions of a second are dropped. An offset counts only as sign, two
// digits, colon, two digits, with nothing after it and not above 14 hours.
INSTANTIATE_TEST_SUITE_P(
    Times, NotificationTime,
    ::testing::Values(UtcTimeCase{"2027-01-02T20:21:22Z", 2027, 1, 2, 20, 21, 22},
                      UtcTimeCase{"2027-01-02T20:21:22+08:00", 2027, 1, 2, 12, 21, 22},
                      UtcTimeCase{"2027-01-02T20:21:22-05:30", 2027, 1, 3, 1, 51, 22},
                      UtcTimeCase{"2027-01-02T20:21:22+00:00", 2027, 1, 2, 20, 21, 22},
                      UtcTimeCase{"2027-01-02T20:21:22.250+08:00", 2027, 1, 2, 12, 21, 22},
                      // The offset carries the date back over a year's end, a leap day and a month's end.
                      UtcTimeCase{"2027-01-01T03:00:00+08:00", 2026, 12, 31, 19, 0, 0},
                      UtcTimeCase{"2024-03-01T05:44:10+05:45", 2024, 2, 29, 23, 59, 10},
                      UtcTimeCase{"2026-04-30T22:00:00-14:00", 2026, 5, 1, 12, 0, 0},
                      // No zone, or a text after the seconds that is none: as it reads.
                      UtcTimeCase{"2027-01-02T20:21:22", 2027, 1, 2, 20, 21, 22},
                      UtcTimeCase{"2027-01-02T20:21:22+08", 2027, 1, 2, 20, 21, 22},
                      UtcTimeCase{"2027-01-02T20:21:22+0800", 2027, 1, 2, 20, 21, 22},
                      UtcTimeCase{"2027-01-02T20:21:22+15:00", 2027, 1, 2, 20, 21, 22},
                      UtcTimeCase{"2027-01-02T20:21:22+08:00x", 2027, 1, 2, 20, 21, 22}));

// The prefix x is not declared anywhere, so the elements must be found by their local names. The
// item is called IsMotion where the other tests use State, so its value is not tied to one item
// name.
TEST(DecodeNotification, reads_data_whatever_its_prefix)
{
    const std::string m = "<b:Message><x:Message UtcTime=\"2026-12-15T10:04:05Z\"><x:Data><x:SimpleItem "
                          "Name=\"IsMotion\" Value=\"true\"/></x:Data></x:Message></b:Message>";
    uint16_t kind = 0;
    onvif_alarm_report r{};
    ASSERT_TRUE(decode_notification("tns1:VideoSource/MotionAlarm", m, kind, r));
    EXPECT_EQ(r.state, 1);
}

// The prefix is written with its colon, as "wsnt:", so that it can be put straight before an
// element name and be empty as well.
struct SplitCase {
    const char *prefix; // "" for no prefix
};

class SplitNotify : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitNotify, finds_every_message_in_order)
{
    const std::string p = GetParam().prefix;
    // Builds one complete notification with the chosen prefix. The inner tt:Message keeps its own
    // prefix, so with an empty prefix the outer and inner Message elements differ only by "tt:".
    auto one = [&](const char *topic, const char *value) {
        return "<" + p + "NotificationMessage><" + p + "Topic Dialect=\"d\">" + topic + "</" + p + "Topic><" + p +
               "Message><tt:Message UtcTime=\"2026-12-15T10:04:05Z\"><tt:Data><tt:SimpleItem Name=\"S\" Value=\"" +
               value + "\"/></tt:Data></tt:Message></" + p + "Message></" + p + "NotificationMessage>";
    };
    const std::string body = "<env:Envelope><env:Body><" + p + "Notify>" + one("tns1:VideoSource/MotionAlarm", "true") +
                             one("tns1:VideoSource/SignalLoss", "false") + "</" + p + "Notify></env:Body></env:Envelope>";
    const auto found = split_notify_body(body);
    // Both entries are indexed below, so the test must stop here if the count is wrong.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].topic, "tns1:VideoSource/MotionAlarm");
    EXPECT_EQ(found[1].topic, "tns1:VideoSource/SignalLoss");
    // Each cut must include the message's own tags. "<" and "Message>" are 9 characters, so with
    // "wsnt:" the first 14 are compared; the closing tag has one more for its '/'. An end found at
    // the inner "</tt:Message>" would fail the second check.
    EXPECT_EQ(found[0].message.substr(0, p.size() + 9), "<" + p + "Message>");
    EXPECT_EQ(found[1].message.substr(found[1].message.size() - p.size() - 10), "</" + p + "Message>");
    uint16_t kind = 0;
    onvif_alarm_report r{};
    // The cut piece goes into the decoder unchanged, the way the two functions are meant to be
    // chained: split first, then decode each entry.
    ASSERT_TRUE(decode_notification(found[0].topic, found[0].message, kind, r));
    EXPECT_EQ(r.state, 1);
}

// None of these bodies declares a namespace, so an undeclared prefix, or none at all, must not
// keep a message from being found.
INSTANTIATE_TEST_SUITE_P(Prefixes, SplitNotify,
                         ::testing::Values(SplitCase{"wsnt:"}, SplitCase{"b:"}, SplitCase{""}));

// A notification whose end tag has not been seen yields no entry, not a partial one, and an empty
// body yields an empty list.
TEST(SplitNotify, ignores_an_unclosed_message)
{
    EXPECT_TRUE(split_notify_body("<wsnt:NotificationMessage><wsnt:Topic>t</wsnt:Topic>").empty());
    EXPECT_TRUE(split_notify_body("").empty());
}

// With a length of 10, the head alone and 5 bytes ask for more, 10 bytes are complete and 11 are
// bad: nothing may follow the body. A length of 0 and a request without a length are bad at once,
// since waiting for more bytes could not turn them into a notification.
TEST(PushRequest, waits_for_the_whole_body_and_refuses_bad_framing)
{
    const std::string head = "POST /onvif_notify_server HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n";
    std::string body;
    EXPECT_EQ(check_push_request(head.data(), head.size(), body), push_request::read_more);
    const std::string partial = head + "01234";
    EXPECT_EQ(check_push_request(partial.data(), partial.size(), body), push_request::read_more);
    const std::string whole = head + "0123456789";
    ASSERT_EQ(check_push_request(whole.data(), whole.size(), body), push_request::complete);
    EXPECT_EQ(body, "0123456789");
    const std::string longer = whole + "x";
    EXPECT_EQ(check_push_request(longer.data(), longer.size(), body), push_request::bad);
    const std::string zero = "POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n";
    EXPECT_EQ(check_push_request(zero.data(), zero.size(), body), push_request::bad);
    const std::string none = "POST / HTTP/1.1\r\nHost: x\r\n\r\nabc";
    EXPECT_EQ(check_push_request(none.data(), none.size(), body), push_request::bad);
}

// Chunked bodies, bounds and bad framing: what the bytes received so far give.
struct FramingCase {
    const char *name;
    std::string request;
    push_request verdict;
    // Compared only for the verdict complete; rows with another verdict leave it empty.
    std::string body; // when complete
};

class PushFraming : public ::testing::TestWithParam<FramingCase> {};

TEST_P(PushFraming, gives_the_verdict_and_the_joined_body)
{
    const FramingCase &c = GetParam();
    // The old content must be replaced. A check that appended the chunks to what it was given
    // would return "stalehello world" in the first row.
    std::string body = "stale";
    EXPECT_EQ(check_push_request(c.request.data(), c.request.size(), body), c.verdict) << c.name;
    if (c.verdict == push_request::complete) {
        EXPECT_EQ(body, c.body) << c.name;
    }
}

// The header name is in lower case and its value has a capital, because both are to be compared
// without regard to case.
const std::string kChunkedHead = "POST /onvif_notify_server HTTP/1.1\r\nHost: x\r\ntransfer-encoding: Chunked\r\n\r\n";

std::string lengthHead(std::size_t n)
{
    // The blanks before and after the number are deliberate: they belong to the header line, not
    // to the value, and must be skipped when the length is read.
    return "POST / HTTP/1.1\r\nCONTENT-LENGTH:  " + std::to_string(n) + " \r\n\r\n";
}

// Chunk sizes are hexadecimal: "a" promises 10 bytes, so 5 of them mean read_more. Sizes 5 and 6
// join to the 11 characters "hello world", with the extension after ';' left out. For size 2 with
// "abc", a line end is due where 'c' stands, so it is bad. In the bound row 0x80000 + 0x80001 make
// 1,048,577 bytes, refused on the announced size before any data of the second chunk has arrived.
// A body of exactly kPushBodyBytes is still accepted, one byte more is not.
INSTANTIATE_TEST_SUITE_P(
    Requests, PushFraming,
    ::testing::Values(
        FramingCase{"two chunks", kChunkedHead + "5\r\nhello\r\n6;ext=1\r\n world\r\n0\r\n\r\n",
                    push_request::complete, "hello world"},
        FramingCase{"trailer lines", kChunkedHead + "3\r\nabc\r\n0\r\nX-Sum: 1\r\n\r\n", push_request::complete,
                    "abc"},
        FramingCase{"chunk cut in its data", kChunkedHead + "a\r\n01234", push_request::read_more, ""},
        FramingCase{"no last chunk yet", kChunkedHead + "3\r\nabc\r\n", push_request::read_more, ""},
        FramingCase{"last chunk without its blank line", kChunkedHead + "3\r\nabc\r\n0\r\n", push_request::read_more, ""},
        FramingCase{"size that is no hex number", kChunkedHead + "zz\r\nabc\r\n0\r\n\r\n", push_request::bad, ""},
        FramingCase{"chunk longer than its size", kChunkedHead + "2\r\nabc\r\n0\r\n\r\n", push_request::bad, ""},
        FramingCase{"bytes after the last chunk", kChunkedHead + "3\r\nabc\r\n0\r\n\r\nGET", push_request::bad, ""},
        FramingCase{"other transfer coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\nabc",
                    push_request::bad, ""},
        FramingCase{"chunks beyond the body bound",
                    kChunkedHead + "80000\r\n" + std::string(0x80000, 'a') + "\r\n80001\r\n", push_request::too_large,
                    ""},
        FramingCase{"length header in capitals with blanks", lengthHead(3) + "abc", push_request::complete, "abc"},
        FramingCase{"a body of the largest size", lengthHead(kPushBodyBytes) + std::string(kPushBodyBytes, 'n'),
                    push_request::complete, std::string(kPushBodyBytes, 'n')},
        FramingCase{"a length beyond the body bound", lengthHead(kPushBodyBytes + 1), push_request::too_large, ""},
        FramingCase{"a length that is no number", "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n1x",
                    push_request::bad, ""},
        FramingCase{"headers without end beyond their bound", "POST / HTTP/1.1\r\nX: " + std::string(kPushHeaderBytes, 'h'),
                    push_request::too_large, ""}));

// The video source a message names, by the standard item names.
struct SourceCase {
    // Markup made of whole items, as it goes between the Source tags, and not a single value.
    std::string source; // the Source element's items
    const char *token;
};

class SourceToken : public ::testing::TestWithParam<SourceCase> {};

TEST_P(SourceToken, is_read_from_the_source_items_by_name)
{
    const std::string m = message("2026-12-15T10:04:05Z", "true", GetParam().source.c_str());
    EXPECT_EQ(source_token(m), GetParam().token) << GetParam().source;
}

std::string item(const char *name, const char *value)
{
    // Writes Name before Value. The reversed order of the attributes is covered by a row that
    // spells its item out by hand.
    return std::string("<tt:SimpleItem Name=\"") + name + "\" Value=\"" + value + "\"/>";
}

// The item name decides, not its position: VSC_b wins although VS_a stands first. A value may hold
// a blank ("cam back") and is returned whole. Names must match in full, so "MySource" does not
// count as "Source", and with no known name the token is empty.
INSTANTIATE_TEST_SUITE_P(
    Items, SourceToken,
    ::testing::Values(
        SourceCase{item("VideoSourceConfigurationToken", "VSC_front") + item("VideoAnalyticsConfigurationToken", "VAC_1") +
                       item("Rule", "MyMotionDetectorRule"),
                   "VSC_front"},
        SourceCase{item("Rule", "R9") + item("VideoSourceToken", "cam back"), "cam back"},
        SourceCase{item("Source", "VideoSource_2"), "VideoSource_2"},
        // The configuration token names the channel best, wherever it stands.
        SourceCase{item("Source", "VS_a") + item("VideoSourceConfigurationToken", "VSC_b"), "VSC_b"},
        SourceCase{"<tt:SimpleItem Value=\"VS_rev\" Name=\"VideoSourceToken\"/>", "VS_rev"},
        SourceCase{item("InputToken", "DI_1") + item("MySource", "x"), ""},
        // A cut item without its "<" and without a Value: nothing, and no throw.
        SourceCase{"Name=\"VideoSourceToken\"/>", ""},
        SourceCase{"", ""}));

// The same item that names a source inside the Source element is ignored inside Data, so the
// search must stay within the bounds of that one element.
TEST(SourceToken, is_not_taken_from_the_data)
{
    const std::string m = "<wsnt:Message><tt:Message UtcTime=\"2026-12-15T10:04:05Z\"><tt:Data>" +
                          item("VideoSourceToken", "VS_9") + "</tt:Data></tt:Message></wsnt:Message>";
    EXPECT_EQ(source_token(m), "");
}

TEST(SplitNotify, takes_only_messages_of_the_notification_namespace)
{
    const std::string wsnt = "http://docs.oasis-open.org/wsn/b-2";
    // The prefix is a parameter here so that one body can mix three bindings of the same element
    // names.
    auto one = [](const std::string &p, const char *topic) {
        return "<" + p + "NotificationMessage><" + p + "Topic>" + topic + "</" + p + "Topic><" + p +
               "Message><tt:Message UtcTime=\"2026-12-15T10:04:05Z\"/></" + p + "Message></" + p +
               "NotificationMessage>";
    };
    // The notification namespace bound to n: and as the default; a vendor
    // element of the same name in its own namespace is no message.
    const std::string body = "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:n=\"" + wsnt +
                             "\" xmlns:v=\"urn:vendor\"><e:Body><n:Notify>" + one("n:", "tns1:A") +
                             one("v:", "tns1:Vendor") + "<Extra xmlns=\"" + wsnt + "\">" + one("", "tns1:B") +
                             "</Extra></n:Notify></e:Body></e:Envelope>";
    const auto found = split_notify_body(body);
    // Three elements are called NotificationMessage but two entries are expected. "tns1:A" and
    // "tns1:B" must keep their order in the document, with the vendor's one left out between them.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].topic, "tns1:A");
    EXPECT_EQ(found[1].topic, "tns1:B");
}

struct NamespaceCase {
    const char *name;
    const char *body;
};

class NotifyNamespaces : public ::testing::TestWithParam<NamespaceCase> {};

// Cameras write the same Notify with the default namespace, numbered
// prefixes or declarations on inner elements: each gives both messages, with
// the ONVIF topic named as the topic table names it.
TEST_P(NotifyNamespaces, gives_both_messages_whatever_the_prefixes)
{
    // The rows differ only in how they write their namespaces, so a single set of expectations
    // serves them all. A new way of writing needs just another row with the same two topics and
    // items.
    const auto found = split_notify_body(GetParam().body);
    ASSERT_EQ(found.size(), 2u) << GetParam().name;
    // The second and third rows write these topics with the prefixes ns2 and t. The splitter has
    // to translate them by the namespace they are bound to, because the topics are compared with
    // the prefix tns1.
    EXPECT_EQ(found[0].topic, "tns1:VideoSource/MotionAlarm");
    EXPECT_EQ(found[1].topic, "tns1:RuleEngine/CellMotionDetector/Motion");
    for (const notification_text &n : found) {
        uint16_t kind = 0;
        onvif_alarm_report r{};
        // The message is decoded on its own, without the envelope that declared its prefixes, so
        // reading the state and the source may not depend on those declarations.
        ASSERT_TRUE(decode_notification(n.topic, n.message, kind, r)) << n.message;
        EXPECT_EQ(kind, kAlarmMotion);
        EXPECT_EQ(r.state, 1);
        EXPECT_EQ(source_token(n.message), "VS_2");
    }
}

// These macros expand to string literals, which the compiler joins with the literals next to them;
// a std::string or const char pointer could not be used in that way.
#define KV_WSNT "http://docs.oasis-open.org/wsn/b-2"
#define KV_TT "http://www.onvif.org/ver10/schema"
#define KV_TNS "http://www.onvif.org/ver10/topics"
// p has to be a literal as well, with its colon: "ns3:" gives <ns3:Source>, and "" gives <Source>
// for use under a default namespace.
#define KV_ITEMS(p) "<" p "Source><" p "SimpleItem Name=\"VideoSourceToken\" Value=\"VS_2\"/></" p "Source><" p  \
    "Data><" p "SimpleItem Name=\"State\" Value=\"true\"/></" p "Data>"

// The second row also has blanks around its topic, which must be trimmed before the lookup. In the
// third, a NotificationMessage start tag inside an XML comment must not be counted. The lambda
// turns each row's name into part of the test name, so names have to be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Writers, NotifyNamespaces,
    ::testing::Values(
        NamespaceCase{"default_namespace",
                      "<Envelope xmlns=\"http://www.w3.org/2003/05/soap-envelope\"><Body>"
                      "<Notify xmlns=\"" KV_WSNT "\" xmlns:tns1=\"" KV_TNS "\"><NotificationMessage>"
                      "<Topic Dialect=\"d\">tns1:VideoSource/MotionAlarm</Topic><Message>"
                      "<Message xmlns=\"" KV_TT "\" UtcTime=\"2026-12-15T10:04:05Z\">" KV_ITEMS("")
                      "</Message></Message></NotificationMessage><NotificationMessage>"
                      "<Topic Dialect=\"d\">tns1:RuleEngine/CellMotionDetector/Motion</Topic><Message>"
                      "<Message xmlns=\"" KV_TT "\" UtcTime=\"2026-12-15T10:04:06Z\">" KV_ITEMS("")
                      "</Message></Message></NotificationMessage></Notify></Body></Envelope>"},
        NamespaceCase{"numbered_prefixes",
                      "<ns0:Envelope xmlns:ns0=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:ns1=\"" KV_WSNT
                      "\" xmlns:ns2=\"" KV_TNS "\" xmlns:ns3=\"" KV_TT "\"><ns0:Body><ns1:Notify>"
                      "<ns1:NotificationMessage><ns1:Topic Dialect=\"d\"> ns2:VideoSource/MotionAlarm </ns1:Topic>"
                      "<ns1:Message><ns3:Message UtcTime=\"2026-12-15T10:04:05Z\">" KV_ITEMS("ns3:")
                      "</ns3:Message></ns1:Message></ns1:NotificationMessage><ns1:NotificationMessage>"
                      "<ns1:Topic Dialect=\"d\">ns2:RuleEngine/CellMotionDetector/Motion</ns1:Topic><ns1:Message>"
                      "<ns3:Message UtcTime=\"2026-12-15T10:04:06Z\">" KV_ITEMS("ns3:")
                      "</ns3:Message></ns1:Message></ns1:NotificationMessage></ns1:Notify></ns0:Body></ns0:Envelope>"},
        // The prefix n is bound to the schema inside the first message only:
        // the second message's n is the notification namespace again.
        NamespaceCase{"a_prefix_rebound_inside_a_message",
                      "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:n=\"" KV_WSNT
                      "\" xmlns:t=\"" KV_TNS "\"><e:Body><n:Notify><n:NotificationMessage>"
                      "<n:Topic>t:VideoSource/MotionAlarm</n:Topic><n:Message>"
                      "<n:Message xmlns:n=\"" KV_TT "\" UtcTime=\"2026-12-15T10:04:05Z\">" KV_ITEMS("n:")
                      "</n:Message></n:Message></n:NotificationMessage><!-- <n:NotificationMessage> -->"
                      "<n:NotificationMessage><n:Topic>t:RuleEngine/CellMotionDetector/Motion</n:Topic><n:Message>"
                      "<m:Message xmlns:m=\"" KV_TT "\" UtcTime=\"2026-12-15T10:04:06Z\">" KV_ITEMS("m:")
                      "</m:Message></n:Message></n:NotificationMessage></n:Notify></e:Body></e:Envelope>"}),
    [](const ::testing::TestParamInfo<NamespaceCase> &i) { return std::string(i.param.name); });

// The path is that of a real motion topic, so only the binding of v to another namespace can make
// the difference. The message itself is still returned; it is the lookup of its kind that gives 0,
// the value for no known alarm.
TEST(NotifyNamespaces, a_topic_bound_to_another_namespace_is_no_onvif_topic)
{
    const std::string body = "<n:Notify xmlns:n=\"" KV_WSNT "\" xmlns:v=\"urn:vendor\"><n:NotificationMessage>"
                             "<n:Topic>v:VideoSource/MotionAlarm</n:Topic><n:Message><tt:Message "
                             "UtcTime=\"2026-12-15T10:04:05Z\"/></n:Message></n:NotificationMessage></n:Notify>";
    const auto found = split_notify_body(body);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(alarm_kind(found[0].topic), 0);
    // A pulled topic has no declarations: its path decides.
    EXPECT_EQ(alarm_kind("ns5:VideoSource/MotionAlarm"), kAlarmMotion);
    // A colon with nothing before it is not a prefix, so this text is not matched by its path,
    // unlike the unknown but present prefix ns5.
    EXPECT_EQ(alarm_kind(":VideoSource/MotionAlarm"), 0);
}

} // namespace
