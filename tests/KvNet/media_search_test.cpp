// Record search by month and day: over the HTTP API against the scripted
// peer (requests, replies, refusals, hostile replies, stop of a running
// request) and over the media port against the simulated device
// (size-prefixed records, truncated and hostile ones).
#include "kv_json.h"
#include "KvDecimalText.h"
#include "record_search.h"
#include "media_http_peer_util.h"
#include "media_session_util.h"

#include <atomic>

KV_TEST_ENVIRONMENT(kvnettest::Env);

using namespace mediatest;

namespace {

constexpr char month_path[] = "/API/Playback/SearchMonth/Get";
constexpr char day_path[] = "/API/Playback/SearchRecord/Search";

// Collects search results on the search's thread.
struct Results {
    std::mutex mutex;
    std::vector<KvNetRecordMonthDay> days;
    std::vector<std::vector<std::uint8_t>> records;
    std::vector<std::string> texts;
    // Counters are polled without the lock while callbacks run.
    std::atomic<int> ends{0};
    std::atomic<int> arrays{0};
    std::atomic<int> no_permission{0};

    static void on_day(const KvNetRecordMonthDay *r, void *u)
    {
        auto *s = static_cast<Results *>(u);
        std::lock_guard<std::mutex> lock(s->mutex);
        if (r)
            s->days.push_back(*r);
        else
            ++s->ends;
    }
    static void on_days(const KvNetRecordMonthDay *r, int n, void *u)
    {
        auto *s = static_cast<Results *>(u);
        std::lock_guard<std::mutex> lock(s->mutex);
        ++s->arrays;
        if (!r || n == 0)
            ++s->ends;
        for (int i = 0; r && i < n; ++i)
            s->days.push_back(r[i]);
    }
    static void on_denied(const void *status, void *u)
    {
        auto *s = static_cast<Results *>(u);
        std::lock_guard<std::mutex> lock(s->mutex);
        if (static_cast<const std::uint8_t *>(status)[0] == 1)
            ++s->no_permission;
    }
    template <std::size_t Size>
    static void on_record(const void *r, void *u)
    {
        auto *s = static_cast<Results *>(u);
        std::lock_guard<std::mutex> lock(s->mutex);
        if (!r) {
            ++s->ends;
            return;
        }
        const auto *b = static_cast<const std::uint8_t *>(r);
        s->records.emplace_back(b, b + Size);
    }
    template <std::size_t Size>
    static void on_records(const void *r, int n, void *u)
    {
        auto *s = static_cast<Results *>(u);
        std::lock_guard<std::mutex> lock(s->mutex);
        ++s->arrays;
        if (!r || n == 0) {
            ++s->ends;
            return;
        }
        const auto *b = static_cast<const std::uint8_t *>(r);
        for (int i = 0; i < n; ++i) {
            s->records.emplace_back(b + i * Size, b + (i + 1) * Size);
            if (Size == sizeof(KvNetRecordFileArr)) {
                const char *t = reinterpret_cast<const KvNetRecordFileArr *>(b + i * Size)->record_type_arr;
                s->texts.emplace_back(t ? t : "(null)");
            }
        }
    }
    bool done()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ends > 0 || no_permission > 0 || arrays > 0;
    }
};

// A connection logged in over HTTP with a session cookie and token.
struct HttpConnection {
    kvnet::DevConnection conn;
    explicit HttpConnection(uint16_t port, const char *ip = "127.0.0.1")
    {
        kvnet::login_info info;
        info.protocol = "http";
        info.ip = ip;
        info.port = port;
        info.cookie = "session=5f2c";
        info.token = "tok-81";
        info.log_tag = "[127.0.0.1:http]";
        conn.UpdateLoginState(1, &info);
        std::vector<std::string> names(256);
        names[0] = "ch-a";
        names[2] = "ch-\"c\"";
        names[5] = "ch-f";
        conn.SetChannelNames(names);
    }
};

std::string reply(int status, const std::string &body, double delay = 0)
{
    return "{\"status\":" + std::to_string(status) + ",\"body\":" + quoted(body) +
           (delay > 0 ? ",\"delay\":" + kvtext::general_text(delay) : std::string()) + "}";
}

Json::Value parse(const std::string &t)
{
    Json::Value v;
    kvnet::parse_json(t, v);
    return v;
}

KvNetQueryRecordFileByMonthParam month_query(Results &r)
{
    KvNetQueryRecordFileByMonthParam q{};
    q.channel_mask[0] = 0x5; // channels 0 and 2
    q.stream = 1;
    q.start = KvNetRecordTime{2024, 5, 1, 0, 0, 0, 0};
    q.day_callback = &Results::on_day;
    q.user = &r;
    return q;
}

// The month search `q` on `connection`, run until it ends (its results in
// `r`, the query's user) and stopped.
void search_to_the_end(void *connection, const KvNetQueryRecordFileByMonthParam &q, Results &r)
{
    void *h = KvNetAsyncQueryRecordFileByMonthV1(connection, &q);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return r.done(); }));
    KvNetAsyncQueryRecordFileStopV1(connection, h);
}

KvNetQueryRecordFileByDayParam day_query(Results &r, int form)
{
    KvNetQueryRecordFileByDayParam q{};
    q.channel = 5;
    q.record_type = 0xFF;
    q.stream = 0;
    q.start = KvNetRecordTime{2024, 5, 7, 0, 0, 0, 0};
    q.end = KvNetRecordTime{2024, 5, 7, 23, 59, 59, 0};
    q.result_form = form;
    q.user = &r;
    return q;
}

TEST(RecordSearchHttp, month_search_sends_the_selected_channels_and_delivers_the_days)
{
    HttpPeer peer(std::string("{") + quoted(month_path) + ":" +
                  reply(200, R"({"data":{"is_has_rec":[0,1,0,1],"record_type":[0,5,0,261]}})") + "}");
    ASSERT_NE(peer.port(), 0);
    HttpConnection c(peer.port());
    Results r;
    KvNetQueryRecordFileByMonthParam q = month_query(r);
    ASSERT_NO_FATAL_FAILURE(search_to_the_end(&c.conn, q, r));

    ASSERT_EQ(r.days.size(), 2u);
    EXPECT_EQ(r.days[0].size, 12u);
    EXPECT_EQ(r.days[0].year, 2024);
    EXPECT_EQ(r.days[0].month, 5);
    EXPECT_EQ(r.days[0].day, 2);
    EXPECT_EQ(r.days[0].record_type, 5);
    EXPECT_EQ(r.days[1].day, 4);
    EXPECT_EQ(r.days[1].record_type, 5); // low 8 bits of 261
    EXPECT_EQ(r.ends, 1);

    const auto reqs = peer.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0]["method"].asString(), "POST");
    EXPECT_EQ(reqs[0]["path"].asString(), month_path);
    EXPECT_EQ(reqs[0]["headers"]["Cookie"].asString(), "session=5f2c");
    EXPECT_EQ(reqs[0]["headers"]["X-csrftoken"].asString(), "tok-81");
    const Json::Value body = parse(reqs[0]["body"].asString());
    ASSERT_TRUE(body["data"]["channel"].isArray());
    ASSERT_EQ(body["data"]["channel"].size(), 2u);
    EXPECT_EQ(body["data"]["channel"][0].asString(), "ch-a");
    // A quote in a channel name stays inside its JSON string.
    EXPECT_EQ(body["data"]["channel"][1].asString(), "ch-\"c\"");
    EXPECT_EQ(body["data"]["start_date"].asString(), "05/01/2024");
    EXPECT_EQ(body["data"]["stream_type"].asString(), "Substream");
    EXPECT_EQ(body["data"]["search_type"].asString(), "Record");
}

// A recorder logged in at an IPv6 address is searched there, its host named
// in brackets in the Host header.
TEST(RecordSearchHttp, a_recorder_at_an_ipv6_address_is_searched)
{
    HttpPeer peer(std::string("{") + quoted(month_path) + ":" +
                      reply(200, R"({"data":{"is_has_rec":[0,1],"record_type":[0,5]}})") + "}",
                  "::1");
    ASSERT_NE(peer.port(), 0);
    HttpConnection c(peer.port(), "::1");
    Results r;
    KvNetQueryRecordFileByMonthParam q = month_query(r);
    ASSERT_NO_FATAL_FAILURE(search_to_the_end(&c.conn, q, r));
    EXPECT_EQ(r.days.size(), 1u);
    const auto reqs = peer.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0]["headers"]["Host"].asString(), "[::1]");
}

struct MonthReplyCase {
    const char *name;
    int status;
    const char *body;
    bool array_form;
    int days;
    int ends;
    int no_permission;
};

class MonthReplyTest : public ::testing::TestWithParam<MonthReplyCase> {};

TEST_P(MonthReplyTest, delivers_or_ends_as_the_reply_says)
{
    const MonthReplyCase c = GetParam();
    HttpPeer peer(std::string("{") + quoted(month_path) + ":" + reply(c.status, c.body) + "}");
    HttpConnection conn(peer.port());
    Results r;
    KvNetQueryRecordFileByMonthParam q = month_query(r);
    q.channel_mask[0] = 0;
    std::fill(std::begin(q.channel_mask), std::end(q.channel_mask), 0xFFFFFFFFu);
    q.no_permission_callback = &Results::on_denied;
    if (c.array_form) {
        q.day_callback = nullptr;
        q.array_callback = &Results::on_days;
    }
    void *h = KvNetAsyncQueryRecordFileByMonthV1(&conn.conn, &q);
    ASSERT_TRUE(wait_until([&] { return peer.requests().size() == 1; }));
    // The search ends by itself (a plain refusal without any call).
    const bool silent = c.days == 0 && c.ends == 0 && c.no_permission == 0;
    if (silent)
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    else
        ASSERT_TRUE(wait_until([&] { return r.done(); }));
    KvNetAsyncQueryRecordFileStopV1(&conn.conn, h);
    EXPECT_EQ(int(r.days.size()), c.days);
    EXPECT_EQ(r.ends, c.ends);
    EXPECT_EQ(r.no_permission, c.no_permission);
    // All 256 channels: an empty channel list.
    EXPECT_EQ(parse(peer.requests()[0]["body"].asString())["data"]["channel"].size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, MonthReplyTest,
    ::testing::Values(
        MonthReplyCase{"days_per_call", 200, R"({"data":{"is_has_rec":[0,1,0],"record_type":[0,5,0]}})", false, 1, 1, 0},
        MonthReplyCase{"days_as_array", 200, R"({"data":{"is_has_rec":[0,1,0],"record_type":[0,5,0]}})", true, 1, 0, 0},
        MonthReplyCase{"no_days_as_array", 200, R"({"data":{"is_has_rec":[0,0],"record_type":[0,0]}})", true, 0, 1, 0},
        MonthReplyCase{"lengths_differ", 200, R"({"data":{"is_has_rec":[1,1],"record_type":[1]}})", false, 0, 1, 0},
        MonthReplyCase{"every_entry_is_a_day", 200,
                       R"({"data":{"is_has_rec":[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1],)"
                       R"("record_type":[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1]}})",
                       false, 32, 1, 0},
        MonthReplyCase{"data_not_an_object", 200, R"({"data":[1,2]})", false, 0, 1, 0},
        MonthReplyCase{"entries_not_numbers", 200, R"({"data":{"is_has_rec":["x"],"record_type":[{}]}})", false, 0, 1, 0},
        MonthReplyCase{"truncated_json", 200, R"({"data":{"is_has_rec":[0,1)", false, 0, 1, 0},
        MonthReplyCase{"no_permission", 400, R"({"error_code":"no_permission"})", false, 0, 0, 1},
        MonthReplyCase{"other_refusal", 400, R"({"error_code":"illegal_param"})", false, 0, 0, 0},
        MonthReplyCase{"server_error", 500, R"({"error_code":"no_permission"})", false, 0, 1, 0}),
    [](const ::testing::TestParamInfo<MonthReplyCase> &i) { return std::string(i.param.name); });

TEST(RecordSearchHttp, month_search_without_a_channel_identifier_ends_without_a_request)
{
    HttpPeer peer("{}");
    HttpConnection c(peer.port());
    Results r;
    KvNetQueryRecordFileByMonthParam q = month_query(r);
    q.channel_mask[0] = 0x2; // channel 1 has no identifier
    void *h = KvNetAsyncQueryRecordFileByMonthV1(&c.conn, &q);
    ASSERT_TRUE(wait_until([&] { return r.done(); }));
    KvNetAsyncQueryRecordFileStopV1(&c.conn, h);
    EXPECT_EQ(r.ends, 1);
    EXPECT_TRUE(peer.requests().empty());
}

TEST(RecordSearchHttp, day_search_body_and_records_per_call)
{
    const std::string body =
        R"({"data":{"record":[[],[{"start_date":"05/07/2024","start_time":"10:15:00","end_date":"05/07/2024",)"
        R"("end_time":"10:45:30","record_type":8,"size":4096,"record_id":17,"disk_event_id":3,)"
        R"("record_type_ex":[1,2,3,4,5,6],"lock":true,"new_record_type":"ABCDEFGHIJ"},)"
        R"({"start_date":"05/07/2024","start_time":"11:00:00","end_date":"05/07/2024","end_time":"11:10:00",)"
        R"("record_type":1,"size":10}]]}})";
    HttpPeer peer(std::string("{") + quoted(day_path) + ":" + reply(200, body) + "}");
    HttpConnection c(peer.port());
    Results r;
    KvNetQueryRecordFileByDayParam q = day_query(r, 2);
    q.callback = reinterpret_cast<void *>(&Results::on_record<sizeof(KvNetRecordFileEx)>);
    q.record_type_ex[1] = 9;
    q.smart_search = 1;
    q.smart_region[17] = 77;
    q.record_type_arr = R"(["motion","human"])";
    q.pos_search_detail = "{not json";
    void *h = KvNetAsyncQueryRecordFileByDayV1(&c.conn, &q);
    ASSERT_TRUE(wait_until([&] { return r.done(); }));
    KvNetAsyncQueryRecordFileStopV1(&c.conn, h);

    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.ends, 1);
    KvNetRecordFileEx e;
    std::memcpy(&e, r.records[0].data(), sizeof e);
    EXPECT_EQ(e.size, 76u);
    EXPECT_EQ(e.start.hour, 10);
    EXPECT_EQ(e.start.minute, 15);
    EXPECT_EQ(e.end.minute, 45);
    EXPECT_EQ(e.end.second, 30);
    EXPECT_EQ(e.record_type, 8u);
    EXPECT_EQ(e.file_size, 4096u);
    EXPECT_EQ(e.record_id, 17u);
    EXPECT_EQ(e.disk_event_id, 3u);
    EXPECT_EQ(e.record_type_ex[3], 4);
    EXPECT_EQ(e.lock, 1);
    EXPECT_EQ(std::string(e.new_record_type, 8), "ABCDEFGH");
    EXPECT_EQ(e.dst_flag, 0); // form 2 carries no DST flag

    const Json::Value sent = parse(peer.requests()[0]["body"].asString());
    EXPECT_EQ(sent["data"]["channel"][0].asString(), "ch-f");
    EXPECT_EQ(sent["data"]["start_time"].asString(), "00:00:00");
    EXPECT_EQ(sent["data"]["end_time"].asString(), "23:59:59");
    EXPECT_EQ(sent["data"]["stream_mode"].asString(), "Mainstream");
    ASSERT_EQ(sent["data"]["record_type_ex"].size(), 2u);
    EXPECT_EQ(sent["data"]["record_type_ex"][1].asUInt(), 9u);
    EXPECT_EQ(sent["data"]["smart_region"].size(), 18u);
    EXPECT_EQ(sent["data"]["smart_region"][17].asUInt(), 77u);
    EXPECT_EQ(sent["data"]["record_type_arr"][1].asString(), "human");
    EXPECT_FALSE(sent["data"].isMember("pos_search_detail"));
}

TEST(RecordSearchHttp, day_search_forms_3_4_and_5_deliver_arrays)
{
    const std::string body =
        R"({"data":{"record":[[{"start_date":"05/07/2024","start_time":"10:15:00","end_date":"05/07/2024",)"
        R"("end_time":"10:45:30","record_type":8,"size":1,"dst_flag":true,"record_type_arr":["a",2]}]]}})";
    HttpPeer peer(std::string("{") + quoted(day_path) + ":" + reply(200, body) + "}");
    HttpConnection c(peer.port());
    {
        Results r;
        KvNetQueryRecordFileByDayParam q = day_query(r, 3);
        q.callback = reinterpret_cast<void *>(&Results::on_records<sizeof(KvNetRecordFile)>);
        void *h = KvNetAsyncQueryRecordFileByDayV1(&c.conn, &q);
        ASSERT_TRUE(wait_until([&] { return r.done(); }));
        KvNetAsyncQueryRecordFileStopV1(&c.conn, h);
        ASSERT_EQ(r.records.size(), 1u);
        EXPECT_EQ(kvnet::get_u32(r.records[0].data()), 56u);
        EXPECT_EQ(r.arrays, 1);
    }
    {
        Results r;
        KvNetQueryRecordFileByDayParam q = day_query(r, 4);
        q.callback = reinterpret_cast<void *>(&Results::on_records<sizeof(KvNetRecordFileEx)>);
        void *h = KvNetAsyncQueryRecordFileByDayV1(&c.conn, &q);
        ASSERT_TRUE(wait_until([&] { return r.done(); }));
        KvNetAsyncQueryRecordFileStopV1(&c.conn, h);
        ASSERT_EQ(r.records.size(), 1u);
        EXPECT_EQ(r.records[0][offsetof(KvNetRecordFileEx, dst_flag)], 1);
    }
    {
        Results r;
        KvNetQueryRecordFileByDayParam q = day_query(r, 5);
        q.callback = reinterpret_cast<void *>(&Results::on_records<sizeof(KvNetRecordFileArr)>);
        void *h = KvNetAsyncQueryRecordFileByDayV1(&c.conn, &q);
        ASSERT_TRUE(wait_until([&] { return r.done(); }));
        KvNetAsyncQueryRecordFileStopV1(&c.conn, h);
        ASSERT_EQ(r.records.size(), 1u);
        EXPECT_EQ(kvnet::get_u32(r.records[0].data()), 84u);
        EXPECT_EQ(r.records[0][offsetof(KvNetRecordFileEx, dst_flag)], 0);
        ASSERT_EQ(r.texts.size(), 1u);
        EXPECT_EQ(r.texts[0], R"({"record_type_arr":["a",2]})");
    }
}

struct DayHostileCase {
    const char *name;
    int status;
    const char *body;
};

class DayHostileTest : public ::testing::TestWithParam<DayHostileCase> {};

TEST_P(DayHostileTest, ends_with_the_end_call_and_no_records)
{
    HttpPeer peer(std::string("{") + quoted(day_path) + ":" + reply(GetParam().status, GetParam().body) + "}");
    HttpConnection c(peer.port());
    Results r;
    KvNetQueryRecordFileByDayParam q = day_query(r, 1);
    q.callback = reinterpret_cast<void *>(&Results::on_record<sizeof(KvNetRecordFile)>);
    void *h = KvNetAsyncQueryRecordFileByDayV1(&c.conn, &q);
    ASSERT_TRUE(wait_until([&] { return r.done(); }));
    KvNetAsyncQueryRecordFileStopV1(&c.conn, h);
    EXPECT_TRUE(r.records.empty());
    EXPECT_EQ(r.ends, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, DayHostileTest,
    ::testing::Values(DayHostileCase{"empty_record_arrays", 200, R"({"data":{"record":[[],[]]}})"},
                      DayHostileCase{"record_not_an_object", 200, R"({"data":{"record":[[7]]}})"},
                      DayHostileCase{"date_not_text", 200,
                                     R"({"data":{"record":[[{"start_date":5,"start_time":"1:2:3","end_date":"1/1/2024","end_time":"1:2:3"}]]}})"},
                      DayHostileCase{"month_13", 200,
                                     R"({"data":{"record":[[{"start_date":"13/01/2024","start_time":"01:02:03","end_date":"01/01/2024","end_time":"01:02:03"}]]}})"},
                      DayHostileCase{"null_data", 200, R"({"data":null})"},
                      DayHostileCase{"empty_body", 200, ""},
                      DayHostileCase{"garbage", 200, "\x01\x02not json"},
                      DayHostileCase{"refusal_without_callback", 400, R"({"error_code":"no_permission"})"}),
    [](const ::testing::TestParamInfo<DayHostileCase> &i) { return std::string(i.param.name); });

TEST(RecordSearchHttp, stop_ends_a_running_request_with_the_end_call)
{
    HttpPeer peer(std::string("{") + quoted(day_path) + ":" + reply(200, "{}", 5.0) + "}");
    HttpConnection c(peer.port());
    Results r;
    KvNetQueryRecordFileByDayParam q = day_query(r, 1);
    q.callback = reinterpret_cast<void *>(&Results::on_record<sizeof(KvNetRecordFile)>);
    void *h = KvNetAsyncQueryRecordFileByDayV1(&c.conn, &q);
    ASSERT_TRUE(wait_until([&] { return peer.requests().size() == 1; }));
    const auto t0 = std::chrono::steady_clock::now();
    KvNetAsyncQueryRecordFileStopV1(&c.conn, h);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(4));
    EXPECT_EQ(r.ends, 1);
    EXPECT_TRUE(r.records.empty());
}

TEST(RecordSearchHttp, no_session_means_no_request)
{
    HttpPeer peer("{}");
    kvnet::DevConnection conn;
    kvnet::login_info info;
    info.protocol = "http";
    info.ip = "127.0.0.1";
    info.port = peer.port();
    conn.UpdateLoginState(1, &info); // no cookie or token
    conn.SetChannelNames(std::vector<std::string>(256, "x"));
    Results r;
    KvNetQueryRecordFileByMonthParam q = month_query(r);
    void *h = KvNetAsyncQueryRecordFileByMonthV1(&conn, &q);
    ASSERT_TRUE(wait_until([&] { return r.done(); }));
    KvNetAsyncQueryRecordFileStopV1(&conn, h);
    EXPECT_EQ(r.ends, 1);
    EXPECT_TRUE(peer.requests().empty());
    KvNetAsyncQueryRecordFileStopV1(&conn, nullptr);
    EXPECT_EQ(KvNetAsyncQueryRecordFileByMonthV1(nullptr, &q), nullptr);
}

// ---------------------------------------------------------------------------
// Media port

std::vector<std::uint8_t> month_record(std::uint32_t size, std::uint8_t day, std::uint8_t type)
{
    std::vector<std::uint8_t> r(12, 0);
    kvnet::put_u32(r.data(), size);
    kvnet::put_u16(r.data() + 4, 2024);
    r[6] = 5;
    r[7] = day;
    r[11] = type;
    return r;
}

struct MediaMonthCase {
    const char *name;
    std::vector<std::uint8_t> payload;
    bool array_form;
    std::vector<int> days;
};

std::vector<std::uint8_t> join(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class MediaMonthTest : public ::testing::TestWithParam<MediaMonthCase> {};

TEST_P(MediaMonthTest, parses_the_size_prefixed_records)
{
    const MediaMonthCase c = GetParam();
    Device d;
    const std::vector<std::uint8_t> payload = c.payload;
    d.sim.on(kvnet::main_record_query, [payload](const devsim::Received &msg, devsim::Link &) {
        return devsim::Action::answer(msg, 0, payload);
    });
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Results r;
    KvNetQueryRecordFileByMonthParam q = month_query(r);
    if (c.array_form) {
        q.day_callback = nullptr;
        q.array_callback = &Results::on_days;
    }
    ASSERT_NO_FATAL_FAILURE(search_to_the_end(d.handle, q, r));
    std::vector<int> days;
    for (const auto &x : r.days) {
        days.push_back(x.day);
        EXPECT_EQ(x.size, 12u);
    }
    EXPECT_EQ(days, c.days);
    const auto asked = d.messages(kvnet::main_record_query);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].head.sub, kvnet::sub_record_outline);
}

INSTANTIATE_TEST_SUITE_P(
    Records, MediaMonthTest,
    ::testing::Values(
        MediaMonthCase{"two_days", join({month_record(12, 3, 1), month_record(12, 9, 2)}), false, {3, 9}},
        MediaMonthCase{"truncated_tail", join({month_record(12, 3, 1), {1, 2, 3, 4, 5}}), false, {3}},
        MediaMonthCase{"empty", {}, false, {}},
        MediaMonthCase{"array_form", join({month_record(12, 3, 1), month_record(12, 4, 1)}), true, {3, 4}},
        MediaMonthCase{"array_with_longer_device_records",
                       join({month_record(16, 3, 1), {0, 0, 0, 0}, month_record(16, 4, 1), {0, 0, 0, 0}}), true,
                       {3, 4}},
        MediaMonthCase{"array_with_hostile_size", join({month_record(0xFFFFFFF0u, 3, 1)}), true, {}},
        MediaMonthCase{"array_with_tiny_size", join({month_record(2, 3, 1)}), true, {}}),
    [](const ::testing::TestParamInfo<MediaMonthCase> &i) { return std::string(i.param.name); });

TEST(RecordSearchMedia, day_search_uses_message_112_for_the_new_forms_and_clears_device_pointers)
{
    Device d;
    std::vector<std::uint8_t> rec(84, 0xAB);
    kvnet::put_u32(rec.data(), 84);
    d.sim.on(kvnet::main_record_query_new, [rec](const devsim::Received &msg, devsim::Link &) {
        return devsim::Action::answer(msg, 0, rec);
    });
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Results r;
    KvNetQueryRecordFileByDayParam q = day_query(r, 5);
    q.callback = reinterpret_cast<void *>(&Results::on_records<sizeof(KvNetRecordFileArr)>);
    void *h = KvNetAsyncQueryRecordFileByDayV1(d.handle, &q);
    ASSERT_TRUE(wait_until([&] { return r.done(); }));
    KvNetAsyncQueryRecordFileStopV1(d.handle, h);
    ASSERT_EQ(r.records.size(), 1u);
    ASSERT_EQ(r.texts.size(), 1u);
    EXPECT_EQ(r.texts[0], "(null)");
    const auto asked = d.messages(kvnet::main_record_query_new);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].head.sub, kvnet::sub_record_detail);
    EXPECT_EQ(kvnet::get_u32(asked[0].payload.data()), 5u);
}

// The DST flag reaches the caller only in the form that carries it (4); the
// extended record without it (2) and the new record (5) have it 0 whatever
// the device put there.
struct MediaDstCase {
    const char *name;
    int form;
    std::size_t device_size;
    std::uint8_t want_dst;
};
class MediaDstTest : public ::testing::TestWithParam<MediaDstCase> {};

TEST_P(MediaDstTest, the_dst_flag_is_the_forms)
{
    const MediaDstCase c = GetParam();
    Device d;
    std::vector<std::uint8_t> rec(c.device_size, 0);
    kvnet::put_u32(rec.data(), std::uint32_t(c.device_size));
    rec[offsetof(KvNetRecordFileEx, dst_flag)] = 1;
    rec[offsetof(KvNetRecordFileEx, record_id)] = 0x42;
    d.sim.on(kvnet::main_record_query_new, [rec](const devsim::Received &msg, devsim::Link &) {
        return devsim::Action::answer(msg, 0, rec);
    });
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Results r;
    KvNetQueryRecordFileByDayParam q = day_query(r, c.form);
    if (c.form == 2)
        q.callback = reinterpret_cast<void *>(&Results::on_record<sizeof(KvNetRecordFileEx)>);
    else if (c.form == 4)
        q.callback = reinterpret_cast<void *>(&Results::on_records<sizeof(KvNetRecordFileEx)>);
    else
        q.callback = reinterpret_cast<void *>(&Results::on_records<sizeof(KvNetRecordFileArr)>);
    void *h = KvNetAsyncQueryRecordFileByDayV1(d.handle, &q);
    ASSERT_TRUE(wait_until([&] { return r.done(); }));
    KvNetAsyncQueryRecordFileStopV1(d.handle, h);
    ASSERT_EQ(r.records.size(), 1u);
    EXPECT_EQ(r.records[0][offsetof(KvNetRecordFileEx, dst_flag)], c.want_dst);
    EXPECT_EQ(r.records[0][offsetof(KvNetRecordFileEx, record_id)], 0x42); // the rest is the device's
}

INSTANTIATE_TEST_SUITE_P(Forms, MediaDstTest,
                         ::testing::Values(MediaDstCase{"extended_without_dst", 2, 76, 0},
                                           MediaDstCase{"extended_with_dst", 4, 76, 1},
                                           MediaDstCase{"new_record", 5, 84, 0}),
                         [](const ::testing::TestParamInfo<MediaDstCase> &i) { return std::string(i.param.name); });

// A logout clears the logged-in flag before its link abandons what it still
// holds: a search stopped in between must have left the link by then, so its
// callback is never called once its stop has returned.
TEST(RecordSearchMedia, a_search_stopped_while_its_login_ends_gets_no_call_after_the_stop)
{
    Device d;
    d.sim.on(kvnet::main_record_query, [](const devsim::Received &, devsim::Link &) {
        return devsim::Action::silence();
    });
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Results r;
    KvNetQueryRecordFileByMonthParam q = month_query(r);
    void *h = KvNetAsyncQueryRecordFileByMonthV1(d.handle, &q);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return d.messages(kvnet::main_record_query).size() == 1; }));
    d.conn()->UpdateLoginState(0, nullptr); // the flag of a logout that has begun
    KvNetAsyncQueryRecordFileStopV1(d.handle, h);
    const int ends_at_stop = r.ends;
    KvNetConnectionStop(&d.handle); // the link now abandons whatever it still holds
    EXPECT_EQ(r.ends, ends_at_stop);
    EXPECT_TRUE(r.days.empty());
}

// A search asked of a media login whose device is gone (the link waits to
// reconnect) cannot be sent; it still ends with the end call of its form, so
// that the caller's search does not wait for ever. A day search of an unknown
// result form gets no call at all.
struct LostLinkCase {
    const char *name;
    bool month;
    int form; // day search: result form; month search: 1 per-day, 3 array
    int ends;
};

class RecordSearchLostLink : public ::testing::TestWithParam<LostLinkCase> {};

TEST_P(RecordSearchLostLink, search_that_cannot_be_sent_ends_with_its_end_call)
{
    const LostLinkCase c = GetParam();
    Device d;
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    d.sim.stop();
    ASSERT_TRUE(wait_until([&] { return !d.conn()->logged_in(); }));
    ASSERT_TRUE(d.conn()->IsMediaConnection());
    Results r;
    void *h = nullptr;
    if (c.month) {
        KvNetQueryRecordFileByMonthParam q = month_query(r);
        if (c.form == 3) {
            q.day_callback = nullptr;
            q.array_callback = &Results::on_days;
        }
        h = KvNetAsyncQueryRecordFileByMonthV1(d.handle, &q);
    } else {
        KvNetQueryRecordFileByDayParam q = day_query(r, c.form);
        q.callback = c.form <= 2 ? reinterpret_cast<void *>(&Results::on_record<sizeof(KvNetRecordFile)>)
                                 : reinterpret_cast<void *>(&Results::on_records<sizeof(KvNetRecordFile)>);
        h = KvNetAsyncQueryRecordFileByDayV1(d.handle, &q);
    }
    ASSERT_NE(h, nullptr);
    if (c.ends > 0) {
        EXPECT_TRUE(wait_until([&] { return r.ends.load() >= c.ends; }));
    }
    KvNetAsyncQueryRecordFileStopV1(d.handle, h);
    // The stop waited for the search's thread: nothing more can arrive.
    EXPECT_EQ(r.ends.load(), c.ends);
    EXPECT_TRUE(r.days.empty());
    EXPECT_TRUE(r.records.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, RecordSearchLostLink,
    ::testing::Values(LostLinkCase{"month_per_day", true, 1, 1}, LostLinkCase{"month_array", true, 3, 1},
                      LostLinkCase{"day_form_1", false, 1, 1}, LostLinkCase{"day_form_2", false, 2, 1},
                      LostLinkCase{"day_form_4", false, 4, 1}, LostLinkCase{"day_form_5", false, 5, 1},
                      LostLinkCase{"day_form_6_gets_no_call", false, 6, 0}),
    [](const ::testing::TestParamInfo<LostLinkCase> &i) { return std::string(i.param.name); });

TEST(RecordSearchMedia, busy_device_reaches_the_no_permission_callback)
{
    Device d;
    d.sim.on(kvnet::main_record_query, [](const devsim::Received &msg, devsim::Link &) {
        return devsim::Action::answer(msg, kvnet::ack_busy);
    });
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Results r;
    KvNetQueryRecordFileByMonthParam q = month_query(r);
    q.no_permission_callback = &Results::on_denied;
    void *h = KvNetAsyncQueryRecordFileByMonthV1(d.handle, &q);
    ASSERT_TRUE(wait_until([&] { return r.no_permission > 0; }));
    KvNetAsyncQueryRecordFileStopV1(d.handle, h);
    EXPECT_TRUE(r.days.empty());
}

} // namespace
