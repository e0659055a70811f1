// Requests of a logged-in media-port connection against the device
// simulator: single requests and their results, time-outs on the scaled
// clock, list requests that stay open, stop and abandonment, hostile replies.
#include "DeviceSim.h"
#include "DevConnection.h"
#include "KvNetConnection.h"
#include "conn_media.h"
#include "io_context_pool.h"
#include "kv_time.h"
#include "media_login.h"
#include "kv_line_constants.h"
#include "query_set.h"

#include "KvTestSupport.h"
#include "kvnet_peer_util.h"

#include <gtest/gtest.h>

#include <boost/asio/post.hpp>

#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

KV_TEST_ENVIRONMENT(kvnettest::Env);

using namespace kvnet;
using namespace kvnettest;

namespace {

// A device logged in over the media port.
struct Device {
    devsim::DeviceSim sim;
    KvNetConnectionParamV1 p{};
    void *handle = nullptr;

    bool login()
    {
        if (!sim.start())
            return false;
        script_login(sim);
        // The link stays up however long a case waits for a time-out; only
        // the requests a case scripts go unanswered.
        sim.on(main_heartbeat, [](const devsim::Received &m, devsim::Link &) { return devsim::Action::answer(m, 0); });
        p.ip_or_id = "127.0.0.1";
        p.port = sim.port();
        p.user = user;
        p.password = password;
        p.protocol_mask = 1;
        p.has_real_protocol = 1;
        handle = KvNetConnectionStartV1(&p);
        return handle && kvtest::waitUntil([this] { return conn()->logged_in(); }, wait_ms);
    }
    DevConnection *conn() { return static_cast<DevConnection *>(handle); }
    ~Device() { KvNetConnectionStop(&handle); }

    // The last message of this main the device received.
    bool last(uint16_t main, devsim::Received &out)
    {
        for (const auto &m : sim.received())
            if (m.head.main == main) {
                out = m;
                return true;
            }
        return false;
    }
};

// Collects deliveries (they arrive on the SDK's I/O thread).
struct Sink {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> records;
    std::vector<uint16_t> mains;
    int ends = 0;
    int busy = 0;
    query_callback callback()
    {
        return [this](const query_delivery &d) {
            std::lock_guard<std::mutex> lock(mutex);
            if (d.busy)
                ++busy;
            else if (d.end)
                ++ends;
            else {
                records.emplace_back(d.data, d.data + d.length);
                mains.push_back(d.main);
            }
        };
    }
    // A request over `rec` that delivers here.
    query_request request(std::vector<uint8_t> &rec)
    {
        query_request req;
        req.record = rec.data();
        req.record_size = rec.size();
        req.callback = callback();
        return req;
    }
    int end_count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ends;
    }
    size_t record_count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return records.size();
    }
};

std::vector<uint8_t> search_record(uint16_t sub)
{
    std::vector<uint8_t> r(204, 0);
    put_u16(r.data(), sub);
    for (size_t i = 4; i < 156; ++i)
        r[i] = uint8_t(i);
    put_u64(r.data() + 184, 0x1122334455667788ULL);
    put_u32(r.data() + 200, 0xA0B0C0D0);
    return r;
}

} // namespace

TEST(QuerySet, request_before_login_answers_zero)
{
    DevConnection c;
    std::vector<uint8_t> rec = search_record(101);
    query_request req;
    req.record = rec.data();
    req.record_size = rec.size();
    EXPECT_EQ(c._QuerySet(&req, 111, tt_query_record, 0), 0u);
}

struct ReplyCase {
    const char *name;
    uint16_t ack;
    uint32_t want;
};
class SingleReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(SingleReply, ack_decides_the_result)
{
    Device d;
    ASSERT_TRUE(d.login());
    const uint16_t ack = GetParam().ack;
    std::vector<uint8_t> answer(40);
    for (size_t i = 0; i < answer.size(); ++i)
        answer[i] = uint8_t(0xA0 + i);
    d.sim.on(101, [ack, answer](const devsim::Received &m, devsim::Link &) {
        devsim::Received r = m;
        r.head.sub = ptz_reply_sub;
        return devsim::Action::answer(r, ack, answer);
    });
    std::vector<uint8_t> ptz(ptz_record_size, 0x11);
    query_request req;
    req.record = ptz.data();
    req.record_size = ptz.size();
    EXPECT_EQ(d.conn()->_QuerySet(&req, 101, tt_ptz_control, 7), GetParam().want);
    devsim::Received sent;
    ASSERT_TRUE(d.last(101, sent));
    EXPECT_EQ(sent.head.sub, 7);
    EXPECT_EQ(sent.payload, std::vector<uint8_t>(ptz_record_size, 0x11));
    if (GetParam().want == 1) {
        // Up to 32 reply bytes land at offset 4 of the caller's record.
        EXPECT_EQ(ptz[3], 0x11);
        EXPECT_EQ(ptz[4], 0xA0);
        EXPECT_EQ(ptz[35], 0xA0 + 31);
        EXPECT_EQ(ptz[36], 0x11);
    } else {
        EXPECT_EQ(ptz[4], 0x11); // a refusal delivers nothing
    }
}

INSTANTIATE_TEST_SUITE_P(Acks, SingleReply,
                         ::testing::Values(ReplyCase{"success", 0, 1}, ReplyCase{"busy", ack_busy, 2},
                                           ReplyCase{"refused", 7, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(QuerySet, silent_device_times_out_with_zero_and_late_reply_is_dropped)
{
    Device d;
    ASSERT_TRUE(d.login());
    std::vector<uint8_t> rec(20, 0);
    const char text[] = "{\"a\":1}";
    const void *ptr = text;
    std::memcpy(rec.data() + 8, &ptr, sizeof ptr);
    put_u32(rec.data() + 16, sizeof text - 1);
    Sink sink;
    query_request req = sink.request(rec);
    // 30000 ms on the scaled clock.
    EXPECT_EQ(d.conn()->_QuerySet(&req, 211, tt_query_param_json, 0), 0u);
    devsim::Received sent;
    ASSERT_TRUE(d.last(211, sent));
    EXPECT_EQ(std::string(sent.payload.begin(), sent.payload.end()), "{\"a\":1}");
    // The answer that comes too late finds no request.
    ASSERT_TRUE(d.sim.send(0, make_message([&] {
        MsgHeadWrap h;
        h.main = 211;
        h.seq = sent.head.seq;
        return h;
    }(), std::vector<uint8_t>{'x'})));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sink.record_count(), 0u);
    EXPECT_TRUE(d.conn()->logged_in());
}

TEST(QuerySet, month_search_delivers_whole_twelve_byte_records_only)
{
    Device d;
    ASSERT_TRUE(d.login());
    // 2 whole records and 5 stray bytes.
    std::vector<uint8_t> reply(2 * outline_record_size + 5);
    for (size_t i = 0; i < reply.size(); ++i)
        reply[i] = uint8_t(i);
    d.sim.on(111, [reply](const devsim::Received &m, devsim::Link &) { return devsim::Action::answer(m, 0, reply); });
    std::vector<uint8_t> rec(176, 0);
    put_u32(rec.data(), 3);
    Sink sink;
    query_request req = sink.request(rec);
    EXPECT_EQ(d.conn()->_QuerySet(&req, 111, tt_sync_month, 0), 1u);
    devsim::Received sent;
    ASSERT_TRUE(d.last(111, sent));
    EXPECT_EQ(sent.head.sub, sub_record_outline);
    ASSERT_EQ(sent.payload.size(), query_record_block);
    EXPECT_EQ(get_u32(sent.payload.data()), 3u);
    ASSERT_EQ(sink.record_count(), 2u);
    EXPECT_EQ(sink.records[1][0], outline_record_size);
    EXPECT_EQ(sink.end_count(), 1);
}

TEST(QuerySet, list_request_returns_its_seq_and_takes_replies_until_stopped)
{
    Device d;
    ASSERT_TRUE(d.login());
    std::vector<uint8_t> rec(20, 0);
    put_u16(rec.data(), 429);
    Sink sink;
    query_request req = sink.request(rec);
    const uint32_t seq = d.conn()->_QuerySet(&req, 429, tt_remote_test, 0);
    ASSERT_NE(seq, 0u);
    devsim::Received sent;
    ASSERT_TRUE(kvtest::waitUntil([&] { return d.last(429, sent); }, wait_ms));
    EXPECT_EQ(sent.head.seq, seq);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(d.sim.send(0, make_message([&] {
            MsgHeadWrap h;
            h.main = 429;
            h.seq = seq;
            return h;
        }(), std::vector<uint8_t>{uint8_t(i)})));
    ASSERT_TRUE(kvtest::waitUntil([&] { return sink.record_count() == 3; }, wait_ms));
    d.conn()->RemoteTestStop(seq, rec.data());
    // The stop message is a bare head with the record's message number.
    ASSERT_TRUE(kvtest::waitUntil([&] { return d.sim.received().back().head.main == 429 &&
                                       d.sim.received().back().payload.empty(); }, wait_ms));
    ASSERT_TRUE(d.sim.send(0, make_message([&] {
        MsgHeadWrap h;
        h.main = 429;
        h.seq = seq;
        return h;
    }(), std::vector<uint8_t>{9})));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sink.record_count(), 3u);
}

TEST(QuerySet, stop_abandons_pending_requests)
{
    auto d = std::make_unique<Device>();
    ASSERT_TRUE(d->login());
    std::vector<uint8_t> month(176, 0);
    Sink sink;
    query_request list;
    list.record = month.data();
    list.record_size = month.size();
    list.callback = sink.callback();
    ASSERT_NE(d->conn()->_QuerySet(&list, 111, tt_async_month, 0), 0u);
    std::vector<uint8_t> rec = search_record(101);
    query_request single;
    single.record = rec.data();
    single.record_size = rec.size();
    auto pending = std::async(std::launch::async, [&] { return d->conn()->_QuerySet(&single, 111, tt_query_record, 0); });
    ASSERT_TRUE(kvtest::waitUntil([&] { return d->sim.received().size() >= 2 && d->sim.received().back().head.main == 111 &&
                                       d->sim.received().back().head.sub == 101; }, wait_ms));
    KvNetConnectionStop(&d->handle);
    EXPECT_EQ(pending.get(), 0u);
    EXPECT_EQ(sink.end_count(), 1);
    EXPECT_EQ(sink.record_count(), 0u);
}

TEST(QuerySet, truncated_remote_test_reply_delivers_only_the_end)
{
    Device d;
    ASSERT_TRUE(d.login());
    // Announces 100 chunk bytes but carries 12.
    std::vector<uint8_t> bad(20, 0);
    put_u32(bad.data() + 4, 100);
    std::vector<uint8_t> good(8 + 8 + 3 + 8 + 2, 0);
    put_u32(good.data() + 4, 8 + 3 + 8 + 2);
    put_u32(good.data() + 12, 3);
    std::memcpy(good.data() + 16, "abc", 3);
    put_u32(good.data() + 19, 1);
    put_u32(good.data() + 23, 2);
    std::memcpy(good.data() + 27, "de", 2);
    for (int round = 0; round < 2; ++round) {
        const std::vector<uint8_t> payload = round == 0 ? bad : good;
        d.sim.on(211, [payload](const devsim::Received &m, devsim::Link &) {
            return devsim::Action::answer(m, 0, payload);
        });
        std::vector<uint8_t> inner(8, 0);
        put_u32(inner.data(), 8);
        std::vector<uint8_t> rec(20, 0);
        put_u16(rec.data(), sub_remote_test);
        const void *ptr = inner.data();
        std::memcpy(rec.data() + 8, &ptr, sizeof ptr);
        Sink sink;
        query_request req = sink.request(rec);
        ASSERT_NE(d.conn()->_QuerySet(&req, 211, tt_remote_test, 0), 0u);
        ASSERT_TRUE(kvtest::waitUntil([&] { return sink.end_count() + int(sink.record_count()) > 0; }, wait_ms));
        if (round == 0) {
            EXPECT_EQ(sink.record_count(), 0u);
            EXPECT_EQ(sink.end_count(), 1);
        } else {
            ASSERT_EQ(sink.record_count(), 1u);
            EXPECT_EQ(std::string(sink.records[0].begin(), sink.records[0].end()), "abcde");
            EXPECT_EQ(sink.mains[0], sub_remote_test);
        }
    }
    EXPECT_TRUE(d.conn()->logged_in());
}

TEST(QuerySet, waiting_request_from_the_io_thread_is_refused_and_list_request_is_not)
{
    Device d;
    ASSERT_TRUE(d.login());
    std::vector<uint8_t> rec = search_record(101);
    query_request single;
    single.record = rec.data();
    single.record_size = rec.size();
    std::vector<uint8_t> month(176, 0);
    Sink sink;
    query_request list;
    list.record = month.data();
    list.record_size = month.size();
    list.callback = sink.callback();
    std::promise<std::pair<uint32_t, uint32_t>> results;
    auto *conn = d.conn();
    boost::asio::post(conn->io().asio(), [&] {
        // A reply or a time-out could only be delivered by this very thread.
        const uint32_t a = conn->_QuerySet(&single, 111, tt_query_record, 0);
        const uint32_t b = conn->_QuerySet(&list, 111, tt_async_month, 0);
        results.set_value({a, b});
    });
    const auto r = results.get_future().get();
    EXPECT_EQ(r.first, 0u);
    EXPECT_NE(r.second, 0u);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !d.sim.received().empty() && d.sim.received().back().head.sub == 102; },
                                  wait_ms));
    for (const auto &m : d.sim.received())
        EXPECT_FALSE(m.head.main == 111 && m.head.sub == 101); // the refused request never went out
}
