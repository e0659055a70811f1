// The flat request calls against the simulated device: the message numbers,
// sub-numbers and payloads each call sends, how replies reach the caller's
// records and callbacks, results for refusals, requests before the login,
// asynchronous request numbers and their stops, and the calls that open a
// socket of their own (log query, parameter export and import).
#include "ApiSim.h"
#include "KvNetApi.h"
#include "kvnet_api_requests.h"
#include "live_preview.h"
#include "media_param.h"
#include "media_session_util.h"

#include <atomic>
#include <chrono>
#include <cstring>

KV_TEST_ENVIRONMENT(kvnettest::Env);

using namespace mediatest;

namespace {

constexpr std::uint16_t main_json = 870;
// Replies to list requests are looked up only for the list family of
// message numbers; the asynchronous JSON requests use one of them.
constexpr std::uint16_t main_json_list = 710;
constexpr std::uint32_t page_message = 518;

struct Texts {
    std::mutex mutex;
    std::vector<std::string> texts;
    int nulls = 0;
    static void on_text(const char *text, int length, void *user)
    {
        auto *t = static_cast<Texts *>(user);
        std::lock_guard<std::mutex> lock(t->mutex);
        if (!text) {
            ++t->nulls;
            return;
        }
        // The text must be terminated where its length says.
        t->texts.emplace_back(text, std::size_t(length));
        EXPECT_EQ(std::strlen(text), std::size_t(length));
    }
    std::size_t size()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return texts.size();
    }
};

KvNetAsyncJsonParam json_request(const char *text, Texts *sink)
{
    KvNetAsyncJsonParam p{};
    p.message = main_json;
    p.json = text;
    p.json_length = std::uint32_t(std::strlen(text));
    p.callback = Texts::on_text;
    p.user = sink;
    return p;
}

std::vector<std::uint8_t> bytes_of(const char *text) { return std::vector<std::uint8_t>(text, text + std::strlen(text)); }

bool last_of(Device &d, std::uint16_t main, devsim::Received &out)
{
    auto all = d.messages(main);
    if (all.empty())
        return false;
    out = all.back();
    return true;
}

// ---------------------------------------------------------------------------
// Before the login.

TEST(OpsApiRequests, json_query_on_a_connection_not_logged_in_answers_0_at_once)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start()); // never answers the login
    const KvNetConnectionParamV1 p = kvnettest::loopback_param(sim.port());
    void *handle = KvNetConnectionStartV1(&p);
    ASSERT_NE(handle, nullptr);
    Texts sink;
    const KvNetAsyncJsonParam req = json_request("{}", &sink);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(KvNetQueryParamJson(handle, &req), 0);
    EXPECT_EQ(KvNetAsyncStartQueryParamJson(handle, &req), 0u);
    KvNetQueryParamParam q{};
    q.message = page_message;
    EXPECT_EQ(KvNetQueryParam(handle, &q), 0);
    // Far less than any request time-out (seconds long) passed.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(2000));
    for (const auto &m : sim.received()) {
        EXPECT_NE(m.head.main, main_json);
        EXPECT_NE(m.head.main, 211);
    }
    KvNetConnectionStop(&handle);
}

// ---------------------------------------------------------------------------
// JSON requests.

class OpsApiLoggedIn : public ::testing::TestWithParam<LinkForm> {
protected:
    void SetUp() override { ASSERT_TRUE(dev.login(GetParam())); }
    Device dev;
};

TEST_P(OpsApiLoggedIn, json_query_hands_the_reply_text_to_the_callback_and_maps_acks)
{
    struct Row {
        std::uint16_t ack;
        int result;
        std::size_t texts;
    };
    const Row rows[] = {{0, 1, 1}, {50, 2, 0}, {7, 0, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.ack);
        dev.sim.on(main_json, [row](const devsim::Received &msg, devsim::Link &) {
            return devsim::Action::answer(msg, row.ack, bytes_of("{\"value\":42}"));
        });
        Texts sink;
        const KvNetAsyncJsonParam req = json_request("{\"get\":1}", &sink);
        EXPECT_EQ(KvNetQueryParamJson(dev.handle, &req), row.result);
        ASSERT_EQ(sink.size(), row.texts);
        if (row.texts) {
            EXPECT_EQ(sink.texts[0], "{\"value\":42}");
        }
        devsim::Received sent;
        ASSERT_TRUE(last_of(dev, main_json, sent));
        EXPECT_EQ(sent.head.sub, 0);
        EXPECT_EQ(std::string(sent.payload.begin(), sent.payload.end()), "{\"get\":1}");
    }
    dev.sim.on(main_json, [](const devsim::Received &msg, devsim::Link &) {
        return devsim::Action::answer(msg, 0);
    });
    Texts sink;
    const KvNetAsyncJsonParam req = json_request("{}", &sink);
    EXPECT_EQ(KvNetSetParamJson(dev.handle, &req), 1);
    // A running connection has a supervisor to hand the extension to.
    EXPECT_EQ(KvNetSetEvenCheck(dev.handle, "{\"ext\":1}"), 0);
}

TEST_P(OpsApiLoggedIn, async_json_returns_the_whole_request_number_beyond_255)
{
    // The device stays silent: each list request stays open and only
    // consumes its number.
    dev.sim.on(main_json, [](const devsim::Received &, devsim::Link &) { return devsim::Action::silence(); });
    Texts sink;
    const KvNetAsyncJsonParam req = json_request("{\"a\":1}", &sink);
    std::uint32_t seq = 0;
    std::vector<std::uint32_t> numbers;
    while (seq < 300) {
        seq = KvNetAsyncStartSetParamJson(dev.handle, &req);
        ASSERT_NE(seq, 0u);
        numbers.push_back(seq);
    }
    ASSERT_TRUE(wait_until([&] { return dev.messages(main_json).size() == numbers.size(); }));
    // Each number is the one the device saw in the request's head.
    const auto sent = dev.messages(main_json);
    EXPECT_EQ(sent.back().head.seq, seq);
    EXPECT_GE(seq, 300u);
    for (std::uint32_t n : numbers)
        KvNetAsyncStopSetParamJson(dev.handle, int(n));
    EXPECT_EQ(kvnet::api_async_pending(), 0u);
}

TEST_P(OpsApiLoggedIn, async_json_reply_reaches_the_callback_until_stopped)
{
    std::atomic<int> replies{0};
    dev.sim.on(main_json_list, [&](const devsim::Received &msg, devsim::Link &) {
        ++replies;
        return devsim::Action::answer(msg, 0, bytes_of("{\"ok\":true}"));
    });
    Texts sink;
    const std::size_t pending_before = kvnet::api_async_pending();
    const std::string text = "{\"q\":2}";
    std::uint32_t seq = 0;
    {
        // The caller's record and text need not outlive the start.
        std::string scratch = text;
        KvNetAsyncJsonParam req = json_request(scratch.c_str(), &sink);
        req.message = main_json_list;
        seq = KvNetAsyncStartQueryParamJson(dev.handle, &req);
        std::memset(&req, 0xEE, sizeof req);
    }
    ASSERT_NE(seq, 0u);
    ASSERT_TRUE(wait_until([&] { return sink.size() == 1; }));
    EXPECT_EQ(sink.texts[0], "{\"ok\":true}");
    // The reply finished the request: its block goes without a stop.
    EXPECT_TRUE(wait_until([&] { return kvnet::api_async_pending() == pending_before; }));
    KvNetAsyncStopQueryParamJson(dev.handle, int(seq));
    KvNetAsyncStopQueryParamJson(dev.handle, int(seq)); // twice: nothing
    KvNetAsyncStopQueryParamJson(dev.handle, 0);
    KvNetAsyncStopQueryParamJson(nullptr, int(seq));
    EXPECT_EQ(kvnet::api_async_pending(), pending_before);
    EXPECT_EQ(sink.nulls, 0);
}

TEST_P(OpsApiLoggedIn, abandoned_async_request_gets_one_empty_call_when_the_device_drops)
{
    // The JSON page's request stays open after each reply; the device keeps
    // it unanswered, then drops the link at the next request.
    dev.sim.on(kvnet::main_list_429, [](const devsim::Received &, devsim::Link &) { return devsim::Action::silence(); });
    dev.sim.on(main_json_list, [](const devsim::Received &, devsim::Link &) { return devsim::Action::drop(); });
    Texts open;
    Texts sink;
    KvNetAsyncJsonParam page = json_request("{}", &open);
    page.message = kvnet::main_list_429;
    KvNetAsyncJsonParam req = json_request("{}", &sink);
    req.message = main_json_list;
    const std::size_t pending_before = kvnet::api_async_pending();
    const std::uint32_t pageSeq = KvNetAsyncStartQueryParamJson(dev.handle, &page);
    ASSERT_NE(pageSeq, 0u);
    ASSERT_TRUE(wait_until([&] { return !dev.messages(kvnet::main_list_429).empty(); }));
    const std::uint32_t seq = KvNetAsyncStartQueryParamJson(dev.handle, &req);
    ASSERT_NE(seq, 0u);
    ASSERT_TRUE(wait_until([&] {
        std::lock_guard<std::mutex> lock(sink.mutex);
        std::lock_guard<std::mutex> pageLock(open.mutex);
        return sink.nulls == 1 && open.nulls == 1;
    }));
    // The abandonment released both requests' blocks; a stop after it is harmless.
    EXPECT_TRUE(wait_until([&] { return kvnet::api_async_pending() == pending_before; }))
        << kvnet::api_async_pending() - pending_before << " blocks kept";
    KvNetAsyncStopQueryParamJson(dev.handle, int(seq));
    KvNetAsyncStopQueryParamJson(dev.handle, int(pageSeq));
    EXPECT_EQ(kvnet::api_async_pending(), pending_before);
    EXPECT_EQ(open.size(), 0u);
}

// ---------------------------------------------------------------------------
// Parameter requests: what goes out.

struct ListSink {
    std::vector<std::vector<std::uint8_t>> singles;
    std::vector<std::vector<std::uint8_t>> items;
    std::uint32_t single_size = 0;
    std::uint32_t item_size = 0;
    static void on_single(const void *r, void *u)
    {
        auto *s = static_cast<ListSink *>(u);
        auto *p = static_cast<const std::uint8_t *>(r);
        s->singles.emplace_back(p, p + s->single_size);
    }
    static void on_item(const void *r, void *u)
    {
        auto *s = static_cast<ListSink *>(u);
        auto *p = static_cast<const std::uint8_t *>(r);
        s->items.emplace_back(p, p + s->item_size);
    }
};

KvNetChannelMask all_channels()
{
    KvNetChannelMask m{};
    m.length = sizeof m;
    for (auto &w : m.mask)
        w = 0xFFFFFFFFu;
    return m;
}

std::vector<std::uint8_t> mask_payload(const KvNetChannelMask &m)
{
    std::vector<std::uint8_t> out(4 + sizeof m);
    kvnet::put_u32(out.data(), sizeof m);
    std::memcpy(out.data() + 4, &m, sizeof m);
    return out;
}

TEST_P(OpsApiLoggedIn, parameter_requests_send_their_message_numbers_and_payloads)
{
    const KvNetChannelMask mask = all_channels();
    const std::vector<std::uint8_t> single = devsim::sized_record(12, 0x11);
    const std::vector<std::uint8_t> item = devsim::sized_record(8, 0x22);
    const std::vector<std::uint8_t> raw = {1, 2, 3, 4, 5};
    std::vector<std::uint8_t> items_block;
    items_block.insert(items_block.end(), item.begin(), item.end());
    items_block.insert(items_block.end(), item.begin(), item.end());
    std::vector<std::uint8_t> set_payload = kvnet::MakeReqData(single.data(), items_block.data(), 2);
    std::vector<std::uint8_t> simple = devsim::sized_record(16, 0x33);

    KvNetQueryParamParam q{};
    q.message = page_message;
    q.channels = &mask;
    KvNetQueryParamParamEx qe{};
    qe.message = page_message;
    qe.channels = &mask;
    KvNetSetParamParam s{};
    s.message = page_message;
    s.single = single.data();
    s.items = items_block.data();
    s.item_count = 2;
    KvNetSetParamParamEx se{};
    se.main = 640;
    se.sub = 3;
    se.data = raw.data();
    se.data_size = std::uint32_t(raw.size());
    KvNetQueryTemporaryParamParam t{};
    std::uint8_t answer_area[32] = {};
    t.main = 650;
    t.sub = 0;
    t.list = raw.data();
    t.list_size = std::uint32_t(raw.size());
    t.data = answer_area;
    t.data_size = sizeof answer_area;
    KvNetReqControlParam c{};
    c.main = 660;
    c.sub = 4;
    c.data = raw.data();
    c.data_size = std::uint32_t(raw.size());
    KvNetSimpleCmdParam sc{};
    sc.main = 890;
    sc.sub = 611;
    sc.data = simple.data();
    sc.data_size = std::uint32_t(simple.size());
    KvNetPtzCommandParam ptz{};
    ptz.channel = 3;
    ptz.param[0] = 9;

    struct Row {
        const char *name;
        std::function<int()> call;
        std::uint16_t main;
        std::uint16_t sub;
        std::vector<std::uint8_t> payload;
    };
    std::vector<std::uint8_t> ptz_bytes(reinterpret_cast<const std::uint8_t *>(&ptz),
                                        reinterpret_cast<const std::uint8_t *>(&ptz) + sizeof ptz);
    const Row rows[] = {
        {"query", [&] { return KvNetQueryParam(dev.handle, &q); }, 211, page_message, mask_payload(mask)},
        {"default query", [&] { return KvNetQueryDefaultParam(dev.handle, &q, 217); }, 217, page_message,
         mask_payload(mask)},
        {"block query", [&] { return KvNetQueryParamEx(dev.handle, &qe); }, 211, page_message, mask_payload(mask)},
        {"default block query", [&] { return KvNetQueryDefaultParamEx(dev.handle, &qe, 217); }, 217, page_message,
         mask_payload(mask)},
        {"set", [&] { return KvNetSetParam(dev.handle, &s); }, 216, page_message, set_payload},
        {"set other message", [&] { return KvNetSetParamEx(dev.handle, &se); }, 640, 3, raw},
        {"temporary", [&] { return KvNetQueryTemporaryParam(dev.handle, &t); }, 650, 0, raw},
        {"control", [&] { return KvNetReqControl(dev.handle, &c); }, 660, 4, raw},
        {"ptz", [&] { return KvNetPTZControl(dev.handle, 21, &ptz); }, 101, 21, ptz_bytes},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        dev.sim.on(row.main, [](const devsim::Received &msg, devsim::Link &) {
            return devsim::Action::answer(msg, 50);
        });
        // Every request is answered "busy": the result is 2.
        EXPECT_EQ(row.call(), 2);
        devsim::Received sent;
        ASSERT_TRUE(last_of(dev, row.main, sent));
        EXPECT_EQ(sent.head.sub, row.sub);
        EXPECT_EQ(sent.payload, row.payload);
    }
    // The simple command returns at once; the device still gets it.
    KvNetSimpleCmd(dev.handle, &sc);
    ASSERT_TRUE(wait_until([&] { return !dev.messages(890).empty(); }));
    devsim::Received sent;
    ASSERT_TRUE(last_of(dev, 890, sent));
    EXPECT_EQ(sent.head.sub, 611);
    std::vector<std::uint8_t> want(4);
    kvnet::put_u32(want.data(), std::uint32_t(simple.size()));
    want.insert(want.end(), simple.begin(), simple.end());
    EXPECT_EQ(sent.payload, want);
}

TEST_P(OpsApiLoggedIn, list_form_query_delivers_the_structure_and_padded_items)
{
    const std::vector<std::uint8_t> device_single = devsim::sized_record(10, 0x5A);
    const std::vector<std::vector<std::uint8_t>> device_items = {devsim::sized_record(6, 0x01),
                                                                 devsim::sized_record(6, 0x02)};
    dev.sim.on(211, [&](const devsim::Received &msg, devsim::Link &) {
        return devsim::Action::answer(msg, 0, devsim::param_reply(device_single, device_items));
    });
    const KvNetChannelMask mask = all_channels();
    ListSink ls;
    ls.single_size = 16;
    ls.item_size = 12;
    KvNetQueryParamParam q{};
    q.message = page_message;
    q.channels = &mask;
    q.single_size = ls.single_size;
    q.single_callback = ListSink::on_single;
    q.list_item_size = ls.item_size;
    q.list_callback = ListSink::on_item;
    q.user = &ls;
    EXPECT_EQ(KvNetQueryParam(dev.handle, &q), 1);
    ASSERT_EQ(ls.singles.size(), 1u);
    EXPECT_EQ(kvnet::get_u32(ls.singles[0].data()), 16u);
    EXPECT_EQ(ls.singles[0][9], 0x5A);
    EXPECT_EQ(ls.singles[0][10], 0); // padded
    ASSERT_EQ(ls.items.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(kvnet::get_u32(ls.items[i].data()), 12u);
        EXPECT_EQ(ls.items[i][5], std::uint8_t(i + 1));
        EXPECT_EQ(ls.items[i][6], 0);
    }
}

TEST_P(OpsApiLoggedIn, block_form_query_fills_the_buffers_and_drops_items_beyond_capacity)
{
    const std::vector<std::vector<std::uint8_t>> device_items = {
        devsim::sized_record(8, 0x01), devsim::sized_record(8, 0x02), devsim::sized_record(8, 0x03)};
    dev.sim.on(217, [&](const devsim::Received &msg, devsim::Link &) {
        return devsim::Action::answer(msg, 0, devsim::param_reply(devsim::sized_record(8, 0x77), device_items));
    });
    const KvNetChannelMask mask = all_channels();
    std::uint8_t single[8] = {};
    std::uint8_t list[2 * 8 + 8];
    std::memset(list, 0xCC, sizeof list);
    KvNetQueryParamParamEx q{};
    q.message = page_message;
    q.channels = &mask;
    q.single = single;
    q.single_size = sizeof single;
    q.list = list;
    q.list_item_size = 8;
    q.list_count = 2;
    EXPECT_EQ(KvNetQueryDefaultParamEx(dev.handle, &q, 217), 1);
    EXPECT_EQ(single[7], 0x77);
    EXPECT_EQ(list[7], 0x01);
    EXPECT_EQ(list[15], 0x02);
    EXPECT_EQ(list[16], 0xCC); // the third item had no room
}

TEST_P(OpsApiLoggedIn, malformed_parameter_reply_fails_and_delivers_nothing)
{
    dev.sim.on(211, [](const devsim::Received &msg, devsim::Link &) {
        // The length word claims more bytes than the payload holds.
        std::vector<std::uint8_t> bad = devsim::param_reply(devsim::sized_record(8, 1), {});
        kvnet::put_u32(bad.data(), 400);
        return devsim::Action::answer(msg, 0, bad);
    });
    ListSink ls;
    ls.single_size = 8;
    const KvNetChannelMask mask = all_channels();
    KvNetQueryParamParam q{};
    q.message = page_message;
    q.channels = &mask;
    q.single_size = 8;
    q.single_callback = ListSink::on_single;
    q.user = &ls;
    EXPECT_EQ(KvNetQueryParam(dev.handle, &q), 0);
    EXPECT_TRUE(ls.singles.empty());
}

TEST_P(OpsApiLoggedIn, control_and_temporary_replies_land_in_the_callers_buffers)
{
    dev.sim.on(660, [](const devsim::Received &msg, devsim::Link &) {
        return devsim::Action::answer(msg, 0, std::vector<std::uint8_t>{9, 8, 7, 6, 5, 4});
    });
    std::uint8_t reply[4] = {};
    KvNetReqControlParam c{};
    c.main = 660;
    c.reply = reply;
    c.reply_capacity = sizeof reply;
    EXPECT_EQ(KvNetReqControl(dev.handle, &c), 1);
    EXPECT_EQ(c.reply_length, 4u); // cut to the capacity
    EXPECT_EQ(reply[0], 9);
    EXPECT_EQ(reply[3], 6);

    dev.sim.on(650, [](const devsim::Received &msg, devsim::Link &) {
        return devsim::Action::answer(msg, 0, std::vector<std::uint8_t>(40, 0xAB));
    });
    std::uint8_t area[16] = {};
    KvNetQueryTemporaryParamParam t{};
    t.main = 650;
    t.sub = 2;
    t.data = area;
    t.data_size = sizeof area;
    EXPECT_EQ(KvNetQueryTemporaryParam(dev.handle, &t), 1);
    EXPECT_EQ(area[15], 0xAB);
    devsim::Received sent;
    ASSERT_TRUE(last_of(dev, 650, sent));
    EXPECT_TRUE(sent.payload.empty()); // no list given
}

TEST_P(OpsApiLoggedIn, temporary_query_hands_each_record_of_the_answer_to_the_record_list)
{
    // Three 408-byte records one after the other, as a recorder lists the
    // cameras it found.
    std::vector<std::uint8_t> answer;
    for (std::uint8_t k = 1; k <= 3; ++k) {
        std::vector<std::uint8_t> r = devsim::sized_record(408, 0);
        r[4] = k;
        r[407] = std::uint8_t(0xF0 + k);
        answer.insert(answer.end(), r.begin(), r.end());
    }
    dev.sim.on(310, [&](const devsim::Received &msg, devsim::Link &) { return devsim::Action::answer(msg, 0, answer); });
    struct Sizes {
        std::uint32_t asked;
        std::size_t last_byte; // of a delivered record, compared with the device's
    };
    for (const Sizes &size : {Sizes{408, 407}, Sizes{200, 199}, Sizes{500, 407}}) {
        SCOPED_TRACE(size.asked);
        ListSink ls;
        ls.item_size = size.asked;
        const std::uint32_t key = 0xA1B2C3D4u;
        KvNetQueryTemporaryParamParam t{};
        t.main = 310;
        t.list = &key;
        t.list_size = sizeof key;
        t.record_size = size.asked;
        t.record_callback = ListSink::on_item;
        t.user = &ls;
        EXPECT_EQ(KvNetQueryTemporaryParam(dev.handle, &t), 1);
        ASSERT_EQ(ls.items.size(), 3u);
        for (std::uint8_t k = 0; k < 3; ++k) {
            EXPECT_EQ(kvnet::get_u32(ls.items[k].data()), size.asked);
            EXPECT_EQ(ls.items[k][4], k + 1);
            EXPECT_EQ(ls.items[k][size.last_byte], size.asked >= 408 ? 0xF1 + k : 0);
        }
        devsim::Received sent;
        ASSERT_TRUE(last_of(dev, 310, sent));
        EXPECT_EQ(sent.payload, (std::vector<std::uint8_t>{0xD4, 0xC3, 0xB2, 0xA1}));
    }
    // A buffer given as well keeps the buffer form.
    std::uint8_t area[8] = {};
    ListSink ls;
    KvNetQueryTemporaryParamParam t{};
    t.main = 310;
    t.data = area;
    t.data_size = sizeof area;
    t.record_size = 408;
    t.record_callback = ListSink::on_item;
    t.user = &ls;
    KvNetQueryTemporaryParam(dev.handle, &t);
    EXPECT_TRUE(ls.items.empty());
}

// ---------------------------------------------------------------------------
// Record searches.

TEST_P(OpsApiLoggedIn, day_search_kind_picks_the_message_and_unknown_kinds_send_nothing)
{
    dev.sim.on(111, [](const devsim::Received &, devsim::Link &) { return devsim::Action::silence(); });
    dev.sim.on(112, [](const devsim::Received &, devsim::Link &) { return devsim::Action::silence(); });
    KvNetQueryRecordFileByDayParam q{};
    q.channel = 1;
    q.result_form = 3;
    EXPECT_EQ(KvNetSyncQueryRecordFileByDay(dev.handle, &q), 0);
    q.result_form = 9;
    EXPECT_EQ(KvNetAsyncQueryRecordFileByDay(dev.handle, &q), 0u);
    EXPECT_TRUE(dev.messages(111).empty());
    EXPECT_TRUE(dev.messages(112).empty());

    const std::pair<int, std::uint16_t> rows[] = {{1, 111}, {2, 112}, {3, 111}, {4, 112}, {5, 112}};
    std::vector<std::uint32_t> ids;
    for (const auto &row : rows) {
        q.result_form = row.first;
        const std::size_t before = dev.messages(row.second).size();
        const std::uint32_t id = KvNetAsyncQueryRecordFileByDay(dev.handle, &q);
        ASSERT_NE(id, 0u) << row.first;
        ids.push_back(id);
        ASSERT_TRUE(wait_until([&] { return dev.messages(row.second).size() == before + 1; })) << row.first;
        EXPECT_EQ(dev.messages(row.second).back().head.sub, 101);
    }
    for (std::uint32_t id : ids)
        KvNetAsyncQueryRecordFileStop(dev.handle, id);
    EXPECT_EQ(kvnet::api_async_pending(), 0u);
}

struct DaySink {
    std::mutex mutex;
    std::vector<KvNetRecordMonthDay> days;
    int arrays = 0;
    static void on_days(const KvNetRecordMonthDay *r, int n, void *u)
    {
        auto *s = static_cast<DaySink *>(u);
        std::lock_guard<std::mutex> lock(s->mutex);
        ++s->arrays;
        for (int i = 0; r && i < n; ++i)
            s->days.push_back(r[i]);
    }
};

TEST_P(OpsApiLoggedIn, synchronous_month_search_gives_one_array_before_returning)
{
    dev.sim.on(111, [](const devsim::Received &msg, devsim::Link &) {
        std::vector<std::uint8_t> p;
        for (std::uint8_t day : {3, 17}) {
            std::vector<std::uint8_t> r(12, 0);
            kvnet::put_u32(r.data(), 12);
            kvnet::put_u16(r.data() + 4, 2026);
            r[6] = 12;
            r[7] = day;
            p.insert(p.end(), r.begin(), r.end());
        }
        return devsim::Action::answer(msg, 0, p);
    });
    DaySink sink;
    KvNetQueryRecordFileByMonthParam q{};
    q.channel_mask[0] = 1;
    q.array_callback = DaySink::on_days;
    q.user = &sink;
    EXPECT_EQ(KvNetSyncQueryRecordFileByMonth(dev.handle, &q), 1);
    EXPECT_EQ(sink.arrays, 1);
    ASSERT_EQ(sink.days.size(), 2u);
    EXPECT_EQ(sink.days[0].day, 3);
    EXPECT_EQ(sink.days[1].day, 17);
    EXPECT_EQ(dev.messages(111).back().head.sub, 102);
}

struct RecordSink {
    std::mutex mutex;
    std::vector<KvNetRecordFile> records;
    int ends = 0;
    int busy = 0;
    static void on_record(const void *r, void *u)
    {
        auto *s = static_cast<RecordSink *>(u);
        std::lock_guard<std::mutex> lock(s->mutex);
        if (!r) {
            ++s->ends;
            return;
        }
        KvNetRecordFile f;
        std::memcpy(&f, r, sizeof f);
        s->records.push_back(f);
    }
    static void on_busy(const void *status, void *u)
    {
        auto *s = static_cast<RecordSink *>(u);
        std::lock_guard<std::mutex> lock(s->mutex);
        if (static_cast<const std::uint8_t *>(status)[0] == 1)
            ++s->busy;
    }
};

TEST_P(OpsApiLoggedIn, older_search_sends_the_query_block_and_reports_records_then_the_end)
{
    dev.sim.on(111, [](const devsim::Received &msg, devsim::Link &) {
        std::vector<std::uint8_t> p(2 * 56, 0);
        kvnet::put_u32(p.data(), 56);
        kvnet::put_u32(p.data() + 56, 56);
        p[24] = 0x10;
        p[56 + 24] = 0x20;
        return devsim::Action::answer(msg, 0, p);
    });
    RecordSink sink;
    KvNetQueryRecordParam q{};
    q.query_type = 101;
    for (std::size_t i = 0; i < sizeof q.request; ++i)
        q.request[i] = std::uint8_t(i);
    q.result_layout = 1;
    q.callback = reinterpret_cast<void *>(&RecordSink::on_record);
    q.user = &sink;
    EXPECT_EQ(KvNetQueryRecord(dev.handle, &q), 1);
    ASSERT_EQ(sink.records.size(), 2u);
    EXPECT_EQ(sink.records[0].file_size & 0xFF, 0x10u);
    EXPECT_EQ(sink.records[1].file_size & 0xFF, 0x20u);
    EXPECT_EQ(sink.ends, 1);
    const devsim::Received sent = dev.messages(111).back();
    EXPECT_EQ(sent.head.sub, 101);
    ASSERT_EQ(sent.payload.size(), 152u);
    EXPECT_EQ(sent.payload[151], 151);

    // An asynchronous search answered "busy" reaches the status callback.
    dev.sim.on(111, [](const devsim::Received &msg, devsim::Link &) { return devsim::Action::answer(msg, 50); });
    q.status_callback = RecordSink::on_busy;
    const std::uint32_t id = KvNetAsyncQueryRecord(dev.handle, &q);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(wait_until([&] {
        std::lock_guard<std::mutex> lock(sink.mutex);
        return sink.busy == 1;
    }));
    KvNetAsyncQueryRecordStop(dev.handle, id);
    KvNetAsyncQueryRecordStop(dev.handle, 0);
    KvNetQueryOrDelPictureStop(nullptr, id);
    EXPECT_EQ(kvnet::api_async_pending(), 0u);
}

struct RawSink {
    std::vector<std::uint8_t> data;
    std::uint16_t main = 0;
    std::uint16_t ack = 0;
    int calls = 0;
    static void on_raw(uint16_t main, uint16_t ack, const void *data, uint32_t length, void *user)
    {
        auto *s = static_cast<RawSink *>(user);
        ++s->calls;
        s->main = main;
        s->ack = ack;
        const auto *p = static_cast<const std::uint8_t *>(data);
        s->data.assign(p, p + (p ? length : 0));
    }
};

TEST_P(OpsApiLoggedIn, extended_searches_carry_their_two_extra_values_and_raw_replies)
{
    dev.sim.on(112, [](const devsim::Received &msg, devsim::Link &) {
        return devsim::Action::answer(msg, 0, std::vector<std::uint8_t>{1, 2, 3});
    });
    dev.sim.on(111, [](const devsim::Received &msg, devsim::Link &) {
        return devsim::Action::answer(msg, 0, std::vector<std::uint8_t>{4, 5});
    });
    RawSink raw;
    KvNetQueryRecordParam q{};
    q.query_type = 105;
    std::memset(q.request, 0xAA, sizeof q.request);
    q.result_layout = 0;
    q.callback = reinterpret_cast<void *>(&RawSink::on_raw);
    q.user = &raw;
    q.ex_value = 0x1122334455667788ull;
    q.ex_value2 = 0x99AABBCCu;
    EXPECT_EQ(KvNetNewQueryRecordEx(dev.handle, &q), 1);
    const devsim::Received sent = dev.messages(112).back();
    ASSERT_EQ(sent.payload.size(), 152u);
    EXPECT_EQ(sent.head.sub, 105);
    // The u64 at 56 is overwritten in its upper half by the u32 at 60.
    EXPECT_EQ(kvnet::get_u32(sent.payload.data() + 56), 0x55667788u);
    EXPECT_EQ(kvnet::get_u32(sent.payload.data() + 60), 0x99AABBCCu);
    EXPECT_EQ(sent.payload[64], 0xAA);
    EXPECT_EQ(raw.calls, 1);
    EXPECT_EQ(raw.main, 112);
    EXPECT_EQ(raw.data, (std::vector<std::uint8_t>{1, 2, 3}));

    // The plain form sends the block unchanged.
    EXPECT_EQ(KvNetQueryRecord(dev.handle, &q), 1);
    const devsim::Received plain = dev.messages(111).back();
    EXPECT_EQ(kvnet::get_u32(plain.payload.data() + 56), 0xAAAAAAAAu);
    EXPECT_EQ(raw.data, (std::vector<std::uint8_t>{4, 5}));
}

TEST_P(OpsApiLoggedIn, ptz_reply_of_sub_52_overwrites_the_parameter_area)
{
    dev.sim.on(101, [](const devsim::Received &msg, devsim::Link &) {
        kvnet::MsgHeadWrap h;
        h.main = msg.head.main;
        h.sub = 52;
        h.seq = msg.head.seq;
        return devsim::Action::reply(kvnet::make_message(h, std::vector<std::uint8_t>(40, 0x44)));
    });
    KvNetPtzCommandParam ptz{};
    ptz.channel = 2;
    EXPECT_EQ(KvNetPTZControl(dev.handle, 7, &ptz), 1);
    EXPECT_EQ(ptz.param[31], 0x44);
    EXPECT_EQ(ptz.param[32], 0);
}

// ---------------------------------------------------------------------------
// Requests over a socket of their own.

struct Chunks {
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> data;
    static void on_data(const void *d, uint32_t len, void *u)
    {
        auto *c = static_cast<Chunks *>(u);
        std::lock_guard<std::mutex> lock(c->mutex);
        auto *p = static_cast<const std::uint8_t *>(d);
        c->data.emplace_back(p, p + (p ? len : 0));
    }
};

TEST_P(OpsApiLoggedIn, export_hands_the_answer_to_the_callback_and_busy_gives_2_without_callback)
{
    devsim::TransferSim transfer(dev.sim);
    transfer.set_payload({1, 2, 3, 4, 5, 6, 7});
    Chunks chunks;
    KvNetExportBackupParam e{};
    e.user = &chunks;
    e.callback = Chunks::on_data;
    EXPECT_EQ(KvNetExportBackupNew(dev.handle, &e), 1);
    ASSERT_EQ(chunks.data.size(), 1u);
    EXPECT_EQ(chunks.data[0], (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7}));
    const devsim::Received sent = dev.messages(415).back();
    EXPECT_EQ(sent.payload.size(), 8u);
    EXPECT_EQ(kvnet::get_u32(sent.payload.data() + 4), 0u);
    // The request came over a link of its own.
    EXPECT_NE(sent.connection, 0);

    transfer.set_open_ack(50);
    EXPECT_EQ(KvNetExportBackupNew(dev.handle, &e), 2);
    transfer.set_open_ack(9);
    EXPECT_EQ(KvNetExportBackupNew(dev.handle, &e), 0);
    EXPECT_EQ(chunks.data.size(), 1u);
    EXPECT_EQ(KvNetExportBackupNew(dev.handle, nullptr), 0);
    EXPECT_EQ(KvNetExportBackup(dev.handle, &e), 0);
}

TEST_P(OpsApiLoggedIn, import_opens_then_sends_the_block_with_its_total_length)
{
    devsim::TransferSim transfer(dev.sim);
    auto block = std::make_unique<KvNetRemoteParamImportBlock>();
    std::memset(block.get(), 0, sizeof *block);
    block->size = sizeof *block;
    block->length = 100;
    for (std::uint32_t i = 0; i < block->length; ++i)
        block->data[i] = std::uint8_t(i + 1);
    EXPECT_EQ(KvNetRemoteParamImportNew(dev.handle, block.get()), 1);
    const auto imports = transfer.imports();
    ASSERT_EQ(imports.size(), 2u);
    EXPECT_EQ(imports[0].payload.size(), 8u);
    ASSERT_EQ(imports[1].payload.size(), 140u);
    EXPECT_EQ(kvnet::get_u32(imports[1].payload.data()), 140u);
    EXPECT_EQ(kvnet::get_u32(imports[1].payload.data() + 4), 100u);
    EXPECT_EQ(imports[1].payload[40], 1);
    EXPECT_EQ(imports[1].payload[139], 100);
    EXPECT_EQ(imports[0].connection, imports[1].connection);

    struct Row {
        std::uint16_t open_ack;
        std::uint16_t block_ack;
        int result;
        std::size_t messages;
    };
    const Row rows[] = {{50, 0, 2, 1}, {3, 0, 0, 1}, {0, 5, 0, 2}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.open_ack * 100 + row.block_ack);
        devsim::TransferSim t(dev.sim);
        t.set_open_ack(row.open_ack);
        t.set_block_ack(row.block_ack);
        EXPECT_EQ(KvNetRemoteParamImportNew(dev.handle, block.get()), row.result);
        EXPECT_EQ(t.imports().size(), row.messages);
    }
    // A length beyond the data area is refused before anything is sent.
    devsim::TransferSim t(dev.sim);
    block->length = KvNetImportDataCapacity + 1;
    EXPECT_EQ(KvNetRemoteParamImportNew(dev.handle, block.get()), 0);
    EXPECT_TRUE(t.imports().empty());
}

TEST_P(OpsApiLoggedIn, log_query_sends_the_session_and_query_bytes)
{
    devsim::TransferSim transfer(dev.sim);
    transfer.set_payload({0xA0, 0xA1});
    std::uint8_t query[24];
    for (std::size_t i = 0; i < sizeof query; ++i)
        query[i] = std::uint8_t(0x30 + i);
    Chunks chunks;
    KvNetQueryLogParam l{};
    l.query = query;
    l.user = &chunks;
    l.callback = Chunks::on_data;
    EXPECT_EQ(KvNetQueryLog(dev.handle, &l), 1);
    ASSERT_EQ(chunks.data.size(), 1u);
    EXPECT_EQ(chunks.data[0], (std::vector<std::uint8_t>{0xA0, 0xA1}));
    const devsim::Received sent = dev.messages(328).back();
    ASSERT_EQ(sent.payload.size(), 32u);
    EXPECT_EQ(sent.payload[8], 0x30);
    EXPECT_EQ(sent.payload[23], 0x30 + 15);
    EXPECT_EQ(sent.payload[24], 0x30 + 16);
    EXPECT_EQ(sent.payload[31], 0x30 + 23);
    EXPECT_EQ(sent.payload[4], 0);

    // Without a callback the answer is not delivered: 0.
    l.callback = nullptr;
    EXPECT_EQ(KvNetQueryLog(dev.handle, &l), 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, OpsApiLoggedIn, ::testing::Values(LinkForm::Plain, LinkForm::Sealed),
                         [](const ::testing::TestParamInfo<LinkForm> &i) { return std::string(form_name(i.param)); });

// ---------------------------------------------------------------------------
// Live view, older request form.

TEST(OpsApiLegacyPreview, older_request_opens_the_stream_and_shares_it)
{
    const std::vector<Frame> fixture =
        devsim::load_video_fixture(devsim::fixture_path("media_live.h264"), false, 96, 64);
    ASSERT_GE(fixture.size(), 4u);
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_live(fixture, 50);
    ASSERT_TRUE(d.login(LinkForm::Plain));

    Sink first;
    Sink second;
    KvNetPreviewParamLegacy p{};
    p.channel = 3;
    p.stream_type = 1;
    p.auto_reconnect = 1;
    p.data_callback = &Sink::on_frame;
    p.status_callback = &Sink::on_status;
    p.user = &first;
    void *a = KvNetStartPreview(d.handle, &p);
    ASSERT_NE(a, nullptr);
    p.user = &second;
    void *b = KvNetStartPreview(d.handle, &p);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(wait_until([&] { return first.frame_count() >= 2 && second.frame_count() >= 2; }));
    EXPECT_GE(first.count(202), 1);
    // One stream for both requests, of the channel and stream type asked for.
    const auto opens = d.messages(kvnet::main_preview_open);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(kvnet::get_u32(opens[0].payload.data()), 3u);
    EXPECT_EQ(opens[0].payload[4], 1);
    KvNetStopPreview(d.handle, &a);
    KvNetStopPreview(d.handle, &b);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    media.stop();
    EXPECT_EQ(KvNetGetPreviewBitRate(d.handle, nullptr), 0);
    EXPECT_EQ(KvNetForceIFrame(d.handle, nullptr), 0);
}

// ---------------------------------------------------------------------------
// Connection calls and fixed results.

TEST(OpsApiConnection, idle_connections_event_check_and_null_arguments)
{
    int dummy = 0;
    void *push = KvNetStartSendPushParam(&dummy);
    ASSERT_NE(push, nullptr);
    // Never started: no supervisor to hand the text to.
    EXPECT_EQ(KvNetSetEvenCheck(push, "{}"), -1);
    EXPECT_EQ(KvNetSetEvenCheck(nullptr, "{}"), -1);
    EXPECT_EQ(KvNetSetEvenCheck(push, nullptr), -1);
    EXPECT_EQ(KvNetSetAutoReconect(push, 1), 1);
    EXPECT_EQ(KvNetSetAutoReconect(nullptr, 1), 0);
    KvNetStopSendPushParam(&push);
    EXPECT_EQ(push, nullptr);
    KvNetStopSendPushParam(&push); // second stop: nothing
    EXPECT_EQ(KvNetStartSendPushParam(nullptr), nullptr);
    void *pw = KvNetStartSavePasword(&dummy);
    ASSERT_NE(pw, nullptr);
    KvNetStopSavePasword(&pw);
    EXPECT_EQ(pw, nullptr);

    void *value = &dummy;
    void *null_value = nullptr;
    EXPECT_EQ(KvNetSetIPAndPort(&value), 1);
    EXPECT_EQ(KvNetSetIPAndPort(&null_value), 0);
    EXPECT_EQ(KvNetSetIPAndPort(nullptr), 0);

    KvNetPtzCommandParam ptz{};
    KvNetQueryRecordParam q{};
    KvNetAsyncJsonParam j{};
    EXPECT_EQ(KvNetPTZControl(nullptr, 1, &ptz), 0);
    EXPECT_EQ(KvNetQueryRecord(nullptr, &q), 0);
    EXPECT_EQ(KvNetAsyncQueryRecordEx(nullptr, &q), 0u);
    EXPECT_EQ(KvNetQueryParamJson(nullptr, &j), 0);
    EXPECT_EQ(KvNetAsyncStartSetParamJson(nullptr, &j), 0u);
    EXPECT_EQ(KvNetQueryParam(nullptr, nullptr), 0);
    EXPECT_EQ(KvNetQueryLog(nullptr, nullptr), 0);
    EXPECT_EQ(KvNetRemoteParamImportNew(nullptr, nullptr), 0);
    EXPECT_EQ(KvNetStartPreview(nullptr, nullptr), nullptr);
    KvNetSimpleCmd(nullptr, nullptr);
    KvNetAsyncQueryRecordFileStop(nullptr, 0);
}

TEST(OpsApiConnection, fixed_result_calls)
{
    struct Row {
        const char *name;
        int result;
        int expected;
    };
    int dummy = 0;
    void *handle = &dummy;
    const Row rows[] = {
        {"check p2p", KvNetCheckP2POnlineStatus(&dummy, &dummy), -1},
        {"register p2p", KvNetRegisterP2PProcessCallback(nullptr, nullptr), -1},
        {"init p2p", KvNetInitP2P(2), -1},
        {"pause preview", KvNetPausePreview(nullptr, nullptr), -1},
        {"resume preview", KvNetResumePreview(nullptr, nullptr), -1},
        {"pause play", KvNetPauseRecordPlay(nullptr), -1},
        {"resume play", KvNetResumeRecordPlay(nullptr), -1},
        {"network changed", KvNetNetworkStatusChanged(1), 0},
        {"plmn", KvNetSetOperatorPlmn("46000"), 0},
        {"tutk", KvNetEnableTutkManyConnection(1), 0},
        {"bit rate", KvNetGetPreviewBitRate(nullptr, nullptr), 0},
        {"i frame", KvNetForceIFrame(nullptr, nullptr), 0},
        {"reverse", KvNetReverseRecordData(nullptr), 0},
        {"set dev info", KvNetSetDevInfo(nullptr, nullptr), 0},
        {"export old", KvNetExportBackup(nullptr, nullptr), 0},
        {"import old", KvNetRemoteParamImport(nullptr, nullptr), 0},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.result, row.expected) << row.name;
    EXPECT_EQ(KvNetStartP2PTunnel(&dummy), nullptr);
    EXPECT_EQ(KvNetHttpReqDevStart(&dummy, &dummy), nullptr);
    KvNetStopP2PTunnel(&handle);
    EXPECT_EQ(handle, &dummy); // does nothing
    KvNetP2PEnterBackgroundDestroy();
    KvNetHttpReqDev(nullptr, nullptr);
    KvNetHttpReqDevStop(&handle);
}

} // namespace
