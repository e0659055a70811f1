// Record download without a device: calendar seconds, split names, refusal
// codes, percentages, the stream client's request, the relay of the stream
// client's statuses, argument checks and a stop while the connection is
// logged out.
#include "DevConnection.h"
#include "KvNetDownload.h"
#include "ops_test_util.h"
#include "record_download.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace {

using kvnet::download_percent;

struct SecondsCase {
    KvNetRecordTime t;
};

class TimeToSecondsTest : public ::testing::TestWithParam<SecondsCase> {};

// The C library works out the expected value, so each date is checked against an independent
// calendar rather than a number written by hand.
TEST_P(TimeToSecondsTest, matches_the_utc_calendar)
{
    const KvNetRecordTime t = GetParam().t;
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so 2024-03 goes in as 124 and 2.
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // timegm reads the fields as UTC, which keeps the test independent of the host's time zone.
    // The cast matters for 2100-03-01: its 4107542400 seconds exceed a 32-bit int, and both sides
    // must wrap to the same negative number.
    EXPECT_EQ(kvnet::DevDownloadRecordImpl::TimeToSeconds(t), int(timegm(&tm)));
}

// The dates sit around the leap rules: 2000 has a 29 February, while 2100 has none. For 1970-03-01
// 00:00:01 the sum is 31 + 28 days and one second, 5097601.
INSTANTIATE_TEST_SUITE_P(Dates, TimeToSecondsTest,
                         ::testing::Values(SecondsCase{{1970, 1, 1, 0, 0, 0, 0}}, SecondsCase{{1970, 3, 1, 0, 0, 1, 0}},
                                           SecondsCase{{2000, 2, 29, 23, 59, 59, 0}},
                                           SecondsCase{{2000, 3, 1, 0, 0, 0, 0}}, SecondsCase{{2100, 3, 1, 0, 0, 0, 0}},
                                           SecondsCase{{2024, 3, 5, 10, 15, 30, 0}},
                                           SecondsCase{{2023, 12, 31, 23, 59, 59, 0}}));

TEST(TimeToSeconds, years_before_1970_add_no_year_days_and_odd_months_stay_in_range)
{
    // A year before 1970 adds nothing, so only the one full day before 2 January counts.
    EXPECT_EQ(kvnet::download_time_to_seconds(KvNetRecordTime{1969, 1, 2, 0, 0, 0, 0}), 86400);
    // Month 13 gives 334 days, the length of January to November (365 - 31), and not the 365 that
    // twelve whole months would add.
    EXPECT_EQ(kvnet::download_time_to_seconds(KvNetRecordTime{1970, 13, 1, 0, 0, 0, 0}), 334 * 86400);
    // Month 0 and day 0 give 0 instead of going negative.
    EXPECT_EQ(kvnet::download_time_to_seconds(KvNetRecordTime{1970, 0, 0, 0, 0, 0, 0}), 0);
}

TEST(SplitPath, is_named_by_the_frame_time_rounded_to_the_nearest_second)
{
    // 2024-03-05 10:15:30 UTC
    const std::uint64_t t = 1709633730ull * 1000000ull;
    // The frame time is in microseconds, so 400000 is 0.4 s and rounds down to second 30, while
    // the 600000 of the next check rounds up to 31.
    EXPECT_EQ(kvnet::download_split_path("/x/rec.avi", t + 400000), "/x/rec_2024-03-05_10-15-30.avi");
    EXPECT_EQ(kvnet::download_split_path("/x/rec.avi", t + 600000), "/x/rec_2024-03-05_10-15-31.avi");
    // The stamp goes in before the last dot of the name. The dot in the directory "/x.y" must not
    // be taken for the start of the extension.
    EXPECT_EQ(kvnet::download_split_path("/x.y/rec.mp4x", t), "/x.y/rec_2024-03-05_10-15-30.mp4x");
}

TEST(RefusalCodes, the_device_acks_map_to_their_status_codes)
{
    // Each pair is a device ack and the status wanted for it. Acks 50 and 407 share status 310; 0,
    // 1, 69 and 409 have no status and give 0.
    const std::vector<std::pair<std::uint16_t, std::uint32_t>> table = {
        {50, 310}, {407, 310}, {68, 308}, {322, 306}, {325, 307}, {360, 311}, {0, 0}, {1, 0}, {69, 0}, {409, 0}};
    for (const auto &row : table)
        EXPECT_EQ(kvnet::download_refusal_status(row.first), row.second) << row.first;
}

TEST(Percent, by_size_by_duration_and_the_edges)
{
    // The base is the size to measure against. The frame and start times are in microseconds but
    // the duration is in seconds: (31500000 - 1500000) us is 30 s, which is 50 % of 60. That
    // reckoning by time is used only when by_time is set and the base is 0.
    struct Row {
        bool by_time;
        std::uint64_t received, base, frame_us, start_us;
        std::uint32_t duration;
        std::uint32_t want;
    };
    // Results are cut to whole percents and held between 0 and 100. In the last row, multiplying
    // the received count by 100 before dividing would wrap around 64 bits.
    const std::vector<Row> rows = {
        {false, 996, 1000, 0, 0, 0, 99},        // 99.6 % is 99
        {false, 1000, 1000, 0, 0, 0, 100},
        {false, 5000, 1000, 0, 0, 0, 100},      // more than announced
        {false, 500, 0, 0, 0, 0, 0},            // size 0: no progress
        {true, 250, 1000, 0, 0, 60, 25},        // expected size wins
        {true, 250, 0, 31500000, 1500000, 60, 50},
        {true, 250, 0, 1000000, 1500000, 60, 0}, // frame before the start
        {true, 250, 0, 31500000, 1500000, 0, 0}, // no duration
        {true, 250, 0, 200000000, 0, 60, 100},
        {false, UINT64_MAX / 2, 3, 0, 0, 0, 100}, // no overflow
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        EXPECT_EQ(download_percent(r.by_time, r.received, r.base, r.frame_us, r.start_us, r.duration), r.want)
            << "row " << i;
    }
}

// ---------------------------------------------------------------------------

kvnet::login_info login()
{
    kvnet::login_info info;
    info.ip = "192.0.2.7";
    info.port = 9008;
    return info;
}

TEST(StreamRequest, by_file_carries_the_entry_identifiers_and_its_size)
{
    // The entry is handed over as raw bytes, and list type 2 goes with this longer layout, which
    // has the record and disk event identifiers.
    KvNetRecordFileEx e{};
    e.size = 76;
    e.start = KvNetRecordTime{2024, 5, 7, 10, 15, 0, 0};
    e.end = KvNetRecordTime{2024, 5, 7, 10, 16, 0, 0};
    e.record_type = 4;
    e.file_size = 123456;
    e.record_id = 77;
    e.disk_event_id = 9;
    e.record_type_ex[0] = 1;
    // Setting the first and the last of the four values shows that the whole array is carried over
    // in order.
    e.record_type_ex[3] = 8;
    kvnet::download_stream_request r;
    r.id = "kid";
    r.key = "k";
    r.session_index = 3;
    r.channel = 2;
    r.stream_type = 6;
    r.list_type = 2;
    // The request holds only a pointer to the entry, so the entry has to stay alive until the JSON
    // is built.
    r.entry = reinterpret_cast<const std::uint8_t *>(&e);
    r.file_name = "/tmp/a.avi";
    r.password = "pw";
    r.record_type_arr = "[1,2]";
    const Json::Value j = kvnet::download_stream_json(r, login(), "[dev]");
    EXPECT_EQ(j["id"].asString(), "kid");
    EXPECT_EQ(j["ip"].asString(), "192.0.2.7");
    EXPECT_EQ(j["media port"].asUInt(), 9008u);
    EXPECT_EQ(j["version"].asString(), "v1");
    EXPECT_EQ(j["channel"].asInt(), 2);
    EXPECT_EQ(j["stream type"].asString(), "fourth stream");
    EXPECT_EQ(j["record type"].asUInt(), 4u);
    EXPECT_EQ(j["begin time"].asString(), "2024-05-07 10:15:00");
    EXPECT_EQ(j["end time"].asString(), "2024-05-07 10:16:00");
    EXPECT_EQ(j["request frame count"].asInt(), 200);
    EXPECT_EQ(j["file name"].asString(), "/tmp/a.avi");
    EXPECT_EQ(j["session_index"].asUInt(), 3u);
    EXPECT_EQ(j["file size"].asUInt64(), 123456u);
    EXPECT_EQ(j["disk event id"].asUInt(), 9u);
    EXPECT_EQ(j["record id"].asUInt(), 77u);
    EXPECT_EQ(j["password"].asString(), "pw");
    // Optional members are left out when the request does not set them, rather than sent empty or
    // as 0.
    EXPECT_FALSE(j.isMember("exe name"));
    EXPECT_FALSE(j.isMember("max single file size"));
    ASSERT_EQ(j["record_type_ex"].size(), 4u);
    EXPECT_EQ(j["record_type_ex"][3].asUInt(), 8u);
    // The text "[1,2]" must arrive as a parsed JSON array; passed on as a string it would fail
    // here.
    ASSERT_TRUE(j["record_type_arr"].isArray());
    EXPECT_EQ(j["record_type_arr"][1].asInt(), 2);
}

TEST(StreamRequest, by_time_carries_the_expected_size_and_limit_and_skips_bad_texts)
{
    KvNetRecordFileEx e{};
    e.start = KvNetRecordTime{2024, 5, 7, 10, 15, 0, 0};
    e.end = KvNetRecordTime{2024, 5, 7, 11, 0, 0, 0};
    kvnet::download_stream_request r;
    r.entry = reinterpret_cast<const std::uint8_t *>(&e);
    r.by_time = true;
    // This size does not fit in 32 bits: cut down, it would come out as 705032704. It also has to
    // take the place of the entry's own file size, which is 0 here.
    r.expected_size = 5000000000ull;
    r.max_file_size_mib = 64;
    r.version_v0 = true;
    r.stream_type = 9;
    r.exe_name = "player.exe";
    // A record type text that does not parse is dropped, and the rest of the request is still
    // built.
    r.record_type_arr = "{not json";
    const Json::Value j = kvnet::download_stream_json(r, login(), "[dev]");
    EXPECT_EQ(j["version"].asString(), "v0");
    // Stream type 9 gets no name of its own and is sent as the sub stream.
    EXPECT_EQ(j["stream type"].asString(), "sub stream");
    EXPECT_EQ(j["file size"].asUInt64(), 5000000000ull);
    EXPECT_EQ(j["max single file size"].asInt(), 64);
    EXPECT_FALSE(j.isMember("disk event id"));
    EXPECT_EQ(j["exe name"].asString(), "player.exe");
    EXPECT_FALSE(j.isMember("record_type_arr"));
}

TEST(StreamRequest, the_56_byte_form_has_no_identifiers_and_its_own_type_values)
{
    KvNetRecordFile e{};
    e.size = 56;
    e.file_size = 10;
    e.record_type_ex[0] = 5;
    e.record_type_ex[1] = 6;
    kvnet::download_stream_request r;
    // List type 1 has the entry read in the shorter layout. That layout has no record id or disk
    // event id, so both are reported as 0.
    r.list_type = 1;
    r.entry = reinterpret_cast<const std::uint8_t *>(&e);
    const Json::Value j = kvnet::download_stream_json(r, login(), "[dev]");
    EXPECT_EQ(j["record id"].asUInt(), 0u);
    EXPECT_EQ(j["disk event id"].asUInt(), 0u);
    EXPECT_EQ(j["record_type_ex"][0].asUInt(), 5u);
    EXPECT_EQ(j["record_type_ex"][1].asUInt(), 6u);
}

// ---------------------------------------------------------------------------

using opstest::Texts;

// The request only points at the given Texts, which therefore must outlive the download started
// with it.
KvNetDownloadByTimeParam time_request(Texts &t)
{
    KvNetDownloadByTimeParam p{};
    p.start = KvNetRecordTime{2024, 5, 7, 10, 0, 0, 0};
    p.end = KvNetRecordTime{2024, 5, 7, 11, 0, 0, 0};
    std::snprintf(p.file_name, sizeof p.file_name, "/tmp/never.avi");
    p.end_marks = 1;
    p.status_callback = &Texts::on_status;
    p.json_status_callback = &Texts::on_json;
    p.user = &t;
    return p;
}

TEST(StreamStatus, the_stream_clients_texts_reach_the_caller_as_the_download_says)
{
    struct Row {
        const char *in;
        std::vector<std::string> out;
    };
    // Either end text turns into two statuses, ok and then close. The port report, text that is
    // not JSON and JSON that is not an object are swallowed. Other statuses pass through
    // unchanged, down to the space after the comma.
    const std::vector<Row> rows = {
        {"{\"status\":\"file play end\"}", {"{\"status\":\"download ok\"}", "{\"status\":\"download close\"}"}},
        {"{\"status\":\"file net end\"}", {"{\"status\":\"download ok\"}", "{\"status\":\"download close\"}"}},
        {"{\"local_tcp_port\":40000}", {}},
        {"{\"status\":\"network closed\",\"session_index\":0}", {"{\"status\":\"network closed\",\"session_index\":0}"}},
        {"{\"status\":\"download percent\", \"percent\":40}", {"{\"status\":\"download percent\", \"percent\":40}"}},
        {"not json", {}},
        {"[1,2]", {}},
    };
    kvnet::DevConnection conn; // never started: the worker waits for a login
    KvNetDownloadResumeInfo resume{};
    for (const Row &row : rows) {
        // Fresh texts for each row keep the statuses of one row out of the next. Declared before
        // the download, they are also destroyed after it.
        Texts t;
        kvnet::DevDownloadRecordImpl s(&conn, &resume);
        const KvNetDownloadByTimeParam p = time_request(t);
        ASSERT_TRUE(s.StartByTime(&p, false));
        // The callback is called directly, standing in for the stream client, so no network is
        // involved.
        kvnet::DevDownloadRecordImpl::http_status_callback_fun(row.in, &s);
        // The download is stopped before the texts are read, because they are compared here
        // without a lock.
        s.Stop(0);
        EXPECT_EQ(t.texts, row.out) << row.in;
        EXPECT_TRUE(t.codes.empty());
    }
}

TEST(StreamStatus, the_data_callback_decides_or_takes_every_frame_without_one)
{
    kvnet::DevConnection conn;
    KvNetDownloadResumeInfo resume{};
    kvnet::DevDownloadRecordImpl s(&conn, &resume);
    // A result of 1 takes the frame. Without a data callback it is the default, and a null user
    // pointer gives the same.
    EXPECT_EQ(kvnet::DevDownloadRecordImpl::http_data_callback_fun("x", 1, &s, 'I'), 1);
    EXPECT_EQ(kvnet::DevDownloadRecordImpl::http_data_callback_fun("x", 1, nullptr, 'I'), 1);
}

TEST(DownloadStop, returns_promptly_while_the_worker_waits_for_a_login)
{
    kvnet::DevConnection conn;
    Texts t;
    KvNetDownloadByTimeParam p = time_request(t);
    void *h = KvNetStartDownloadByTime(&conn, &p);
    ASSERT_NE(h, nullptr);
    // The pause gives the worker time to reach its wait for a login, so that the stop has to wake
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto begin = std::chrono::steady_clock::now();
    // The stop takes the address of the handle and sets the handle to null.
    KvNetStopDownloadFile(&h);
    EXPECT_EQ(h, nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
    EXPECT_TRUE(t.codes.empty());
    KvNetStopDownloadFile(&h); // a second stop finds null and does nothing
    KvNetStopDownloadFile(nullptr);
}

TEST(DownloadStart, refuses_missing_or_malformed_requests)
{
    kvnet::DevConnection conn;
    KvNetRecordFileEx entry{};
    char names[KvNetDownloadNameSize] = "/tmp/x.avi";
    // Each refusal below changes one field of a copy of this request, so a null result can be put
    // down to that field.
    KvNetDownloadByFileParam good{};
    good.list_type = 2;
    good.entries = &entry;
    good.names = names;
    good.count = 1;

    EXPECT_EQ(KvNetStartDownloadByFile(nullptr, &good), nullptr);
    EXPECT_EQ(KvNetStartDownloadByFile(&conn, nullptr), nullptr);
    EXPECT_EQ(KvNetStartDownloadByTime(nullptr, nullptr), nullptr);
    KvNetDownloadByFileParam p = good;
    p.count = 0;
    EXPECT_EQ(KvNetStartDownloadByFile(&conn, &p), nullptr);
    p = good;
    p.count = -3;
    EXPECT_EQ(KvNetStartDownloadByFile(&conn, &p), nullptr);
    p = good;
    p.entries = nullptr;
    EXPECT_EQ(KvNetStartDownloadByFile(&conn, &p), nullptr);
    p = good;
    p.names = nullptr;
    EXPECT_EQ(KvNetStartDownloadByFile(&conn, &p), nullptr);
    for (int type : {0, 4, -1}) {
        p = good;
        p.list_type = type;
        EXPECT_EQ(KvNetStartDownloadByFile(&conn, &p), nullptr) << type;
    }
    // The unchanged request is accepted, even though the connection is not logged in: the download
    // starts and waits.
    void *h = KvNetStartDownloadByFile(&conn, &good);
    ASSERT_NE(h, nullptr);
    KvNetStopDownloadFile(&h);

    // The older forms have no function here.
    EXPECT_EQ(KvNetStartDownloadRecord(&conn, &good), nullptr);
    EXPECT_EQ(KvNetStartDownloadRecordEx(&conn, &good), nullptr);
    EXPECT_EQ(KvNetStartNewDownloadRecordEx(&conn, &good), nullptr);
    KvNetStopDownloadRecord(&h);
}

TEST(DownloadStart, the_request_is_copied_so_the_callers_memory_may_go)
{
    kvnet::DevConnection conn;
    auto entries = std::make_unique<KvNetRecordFileEx[]>(2);
    // The names are one flat block with a slot of KvNetDownloadNameSize bytes for each entry.
    // make_unique zeroes it, so both names are empty here.
    auto names = std::make_unique<char[]>(2 * KvNetDownloadNameSize);
    std::string password = "secret";
    KvNetDownloadByFileParam p{};
    p.list_type = 2;
    p.entries = entries.get();
    p.names = names.get();
    p.count = 2;
    p.password = password.c_str();
    void *h = KvNetStartDownloadByFile(&conn, &p);
    ASSERT_NE(h, nullptr);
    // The caller's buffers are released while the worker still waits for a login. A download that
    // had kept the pointers would read freed memory from here on.
    entries.reset();
    names.reset();
    password.assign(100, 'x');
    KvNetPauseDownloadFile(&h);
    KvNetResumeDownloadFile(&h);
    KvNetStopDownloadFile(&h);
    EXPECT_EQ(h, nullptr);
    // After the stop the handle is null, and pausing or resuming it, or passing no handle address
    // at all, must do nothing.
    KvNetPauseDownloadFile(&h);
    KvNetResumeDownloadFile(&h);
    KvNetPauseDownloadFile(nullptr);
}

} // namespace
