// Request payloads and reply deliveries of the media-port query-set, without
// a socket: record layouts, bounds of the caller's record and of device
// replies.
#include "KvNetMsg.h"
#include "KvNetSessions.h"
#include "query_set.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kvnet;

namespace {

struct NeedCase {
    int kind;
    size_t need;
};
class RecordSize : public ::testing::TestWithParam<NeedCase> {};

std::vector<uint8_t> payload_buffer(uint32_t n)
{
    std::vector<uint8_t> b(n, 0x5A);
    put_u32(b.data(), n);
    return b;
}

// Fills a record of the given size whose pointer fields (8, 16, 24) point at
// a valid length-prefixed buffer.
std::vector<uint8_t> record_of(size_t size, const std::vector<uint8_t> &buf)
{
    std::vector<uint8_t> r(size, 0);
    const void *p = buf.data();
    for (size_t off : {size_t(8), size_t(16)})
        if (off + sizeof p <= size)
            std::memcpy(r.data() + off, &p, sizeof p);
    if (size >= 20)
        put_u32(r.data() + 16, uint32_t(buf.size()));
    if (size >= 28)
        put_u32(r.data() + 24, 0);
    return r;
}

} // namespace

TEST_P(RecordSize, record_one_byte_short_of_its_layout_is_refused)
{
    const auto buf = payload_buffer(8);
    query_message msg;
    auto full = record_of(GetParam().need, buf);
    query_request req;
    req.record = full.data();
    req.record_size = full.size();
    EXPECT_TRUE(build_query_message(GetParam().kind, 111, 0, req, msg)) << GetParam().kind;
    req.record_size = GetParam().need - 1;
    EXPECT_FALSE(build_query_message(GetParam().kind, 111, 0, req, msg)) << GetParam().kind;
}

INSTANTIATE_TEST_SUITE_P(Kinds, RecordSize,
                         ::testing::Values(NeedCase{tt_ptz_control, 44}, NeedCase{tt_req_control, 40},
                                           NeedCase{tt_query_record, 156}, NeedCase{tt_query_record_ex, 204},
                                           NeedCase{tt_query_param, 60}, NeedCase{tt_query_param_ex, 52},
                                           NeedCase{tt_query_param_json, 20}, NeedCase{tt_sync_month, 176},
                                           NeedCase{tt_sync_day, 160}, NeedCase{tt_async_day, 160}));

TEST(QueryMessage, unknown_kind_and_null_record_are_refused)
{
    std::vector<uint8_t> r(256, 0);
    query_request req;
    query_message msg;
    EXPECT_FALSE(build_query_message(tt_query_record, 111, 0, req, msg));
    req.record = r.data();
    req.record_size = r.size();
    EXPECT_FALSE(build_query_message(0, 111, 0, req, msg));
    EXPECT_FALSE(build_query_message(24, 111, 0, req, msg));
}

TEST(QueryMessage, extended_record_search_adds_time_and_flags)
{
    std::vector<uint8_t> r(204, 0);
    put_u16(r.data(), 101);
    for (size_t i = 4; i < 156; ++i)
        r[i] = uint8_t(i);
    put_u64(r.data() + 184, 0x1122334455667788ULL);
    put_u32(r.data() + 200, 0xA0B0C0D0);
    query_request req;
    req.record = r.data();
    req.record_size = r.size();
    query_message msg;
    ASSERT_TRUE(build_query_message(tt_new_query_record_ex, 112, 0, req, msg));
    EXPECT_EQ(msg.main, 112);
    EXPECT_EQ(msg.sub, 101);
    ASSERT_EQ(msg.payload.size(), query_record_block);
    EXPECT_EQ(msg.payload[0], 4);
    // The u32 at 60 is written after the u64 at 56 and replaces its high half.
    EXPECT_EQ(get_u32(msg.payload.data() + 56), 0x55667788u);
    EXPECT_EQ(get_u32(msg.payload.data() + 60), 0xA0B0C0D0u);
    ASSERT_TRUE(build_query_message(tt_query_record, 111, 0, req, msg));
    EXPECT_EQ(msg.payload[56], 60); // plain search: record bytes as they are
}

TEST(QueryMessage, month_query_maps_the_record_fields)
{
    std::vector<uint8_t> r(176, 0);
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = uint8_t(i);
    const auto p = build_month_query(r.data(), r.size());
    ASSERT_EQ(p.size(), query_record_block);
    EXPECT_EQ(get_u32(p.data()), get_u32(r.data()));
    EXPECT_EQ(0, std::memcmp(p.data() + 4, r.data() + 116, 16));
    EXPECT_EQ(0, std::memcmp(p.data() + 24, r.data() + 4, 28));
    EXPECT_EQ(get_u32(p.data() + 20), get_u32(r.data() + 32));
    EXPECT_EQ(p[56], r[36]);
    EXPECT_EQ(p[57], r[43]);
    EXPECT_EQ(get_u32(p.data() + 60), get_u32(r.data() + 168));
    EXPECT_EQ(0, std::memcmp(p.data() + 64, r.data() + 44, 64));
    EXPECT_EQ(get_u64(p.data() + 128), get_u64(r.data() + 108));
    // All of 4..31 zero: the block at 24 stays zero.
    std::vector<uint8_t> z(176, 0);
    z[36] = 1;
    const auto q = build_month_query(z.data(), z.size());
    EXPECT_EQ(q[56], 1);
    for (size_t i = 24; i < 52; ++i)
        EXPECT_EQ(q[i], 0);
}

TEST(QueryMessage, day_query_maps_the_record_fields_and_picks_its_sub)
{
    std::vector<uint8_t> r(160, 0);
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = uint8_t(i + 1);
    query_request req;
    req.record = r.data();
    req.record_size = r.size();
    query_message msg;
    ASSERT_TRUE(build_query_message(tt_sync_day, 111, 0, req, msg));
    EXPECT_EQ(msg.sub, sub_record_day_ext);
    const auto &p = msg.payload;
    EXPECT_EQ(0, std::memcmp(p.data() + 4, r.data() + 88, 16));
    EXPECT_EQ(get_u32(p.data() + 20), get_u32(r.data() + 4));
    EXPECT_EQ(p[56], r[8]);
    EXPECT_EQ(p[57], r[15]);
    EXPECT_EQ(get_u16(p.data() + 58), get_u16(r.data() + 140));
    EXPECT_EQ(get_u32(p.data() + 60), get_u32(r.data() + 136));
    EXPECT_EQ(0, std::memcmp(p.data() + 64, r.data() + 16, 64));
    EXPECT_EQ(get_u64(p.data() + 128), get_u64(r.data() + 80));
    EXPECT_EQ(0, std::memcmp(p.data() + 136, r.data() + 144, 16));
    put_u16(r.data() + 140, 0);
    ASSERT_TRUE(build_query_message(tt_async_day, 112, 0, req, msg));
    EXPECT_EQ(msg.sub, sub_record_detail);
    EXPECT_EQ(msg.main, 112);
}

TEST(QueryMessage, time_outs_come_from_the_record_or_the_defaults)
{
    std::vector<uint8_t> r(64, 0);
    query_request req;
    req.record = r.data();
    req.record_size = r.size();
    EXPECT_EQ(query_timeout_ms(tt_req_control, req), query_default_timeout_ms);
    put_u32(r.data() + 36, 700);
    put_u32(r.data() + 56, 800);
    EXPECT_EQ(query_timeout_ms(tt_req_control, req), 700u);
    EXPECT_EQ(query_timeout_ms(tt_query_param, req), 800u);
    EXPECT_EQ(query_timeout_ms(tt_query_temporary_param, req), query_long_timeout_ms);
    EXPECT_EQ(query_timeout_ms(tt_query_param_json, req), query_long_timeout_ms);
    EXPECT_EQ(query_timeout_ms(tt_ptz_control, req), query_default_timeout_ms);
}

namespace {
struct Collected {
    std::vector<query_delivery> calls;
    std::vector<std::vector<uint8_t>> data;
};
query_request collecting(Collected &c, uint32_t layout)
{
    query_request req;
    req.record_layout = layout;
    req.callback = [&c](const query_delivery &d) {
        c.calls.push_back(d);
        c.data.emplace_back(d.data, d.data + d.length);
    };
    return req;
}

struct LayoutCase {
    const char *name;
    uint16_t request_sub;
    uint32_t layout;
    size_t reply_bytes;
    size_t calls;          // calls to the callback
    size_t first_length;   // bytes in the first call
};
class Layout : public ::testing::TestWithParam<LayoutCase> {};
} // namespace

TEST_P(Layout, delivers_whole_records_of_the_layout)
{
    const auto &c = GetParam();
    std::vector<uint8_t> reply(c.reply_bytes, 0);
    if (reply.size() >= 4)
        put_u32(reply.data(), 20); // device record length of counted arrays
    Collected got;
    auto req = collecting(got, c.layout);
    deliver_records(req, c.layout, 111, c.request_sub, 111, c.request_sub, 0, reply.data(), reply.size());
    ASSERT_EQ(got.calls.size(), c.calls);
    EXPECT_EQ(got.calls[0].length, c.first_length);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, Layout,
    ::testing::Values(LayoutCase{"outline_one_by_one", 102, 2, 30, 3, 12},
                      LayoutCase{"outline_counted_array", 102, 6, 45, 1, 40},
                      LayoutCase{"counted_array_with_zero_length_is_end_only", 102, 6, 3, 1, 0},
                      LayoutCase{"detail_56", 101, 1, 120, 3, 56},
                      LayoutCase{"detail_76_short_is_end_only", 104, 4, 75, 1, 0},
                      LayoutCase{"ext_84_array", 106, 10, 170, 1, 168},
                      LayoutCase{"empty_reply_is_end_only", 101, 1, 0, 1, 0},
                      LayoutCase{"status_105_raw", 105, 0, 9, 1, 9}),
    [](const auto &info) { return std::string(info.param.name); });

// The new record detail ends in a text pointer of the client's: the device's
// bytes at 76..83 must not reach a caller, the rest of each record must.
TEST(Delivery, new_record_detail_clears_its_pointer_field)
{
    std::vector<uint8_t> reply(2 * 84, 0xEE);
    put_u32(reply.data(), 84);
    put_u32(reply.data() + 84, 84);
    Collected got;
    auto req = collecting(got, 10);
    deliver_records(req, 10, 112, 106, 112, 106, 0, reply.data(), reply.size());
    ASSERT_EQ(got.calls.size(), 1u);
    EXPECT_EQ(got.calls[0].count, 2u);
    EXPECT_EQ(got.calls[0].record_length, 84u);
    ASSERT_EQ(got.data[0].size(), 2u * 84);
    for (size_t r = 0; r < 2; ++r) {
        const uint8_t *rec = got.data[0].data() + r * 84;
        EXPECT_EQ(get_u32(rec), 84u);
        for (size_t i = 4; i < 76; ++i)
            ASSERT_EQ(rec[i], 0xEE) << "record " << r << " byte " << i;
        for (size_t i = 76; i < 84; ++i)
            ASSERT_EQ(rec[i], 0) << "record " << r << " byte " << i;
    }
    EXPECT_EQ(reply[76], 0xEE); // the device's reply itself stays as received
}

TEST(Delivery, busy_reply_first_gets_the_status_record)
{
    Collected got;
    auto req = collecting(got, 1);
    req.busy_callback = true;
    deliver_records(req, 1, 111, 101, 111, 101, ack_busy, nullptr, 0);
    ASSERT_EQ(got.calls.size(), 2u);
    EXPECT_TRUE(got.calls[0].busy);
    ASSERT_EQ(got.data[0].size(), busy_record_size);
    EXPECT_EQ(got.data[0][0], 1);
    EXPECT_TRUE(got.calls[1].end);
}

namespace {
struct StatusCase {
    const char *name;
    uint16_t ack;
    size_t payload_bytes;
};
class Status367 : public ::testing::TestWithParam<StatusCase> {};
} // namespace

// The record is 72 bytes: u32 72, u32 the reply's ack, zeros; the device's own
// payload (none, short, or long with other bytes at 4..7) never shows through.
TEST_P(Status367, delivers_the_clients_record_whatever_the_payload)
{
    const auto &c = GetParam();
    std::vector<uint8_t> reply(c.payload_bytes, 0xEE);
    Collected got;
    auto req = collecting(got, 0);
    deliver_records(req, 0, 367, 0, 367, 0, c.ack, reply.empty() ? nullptr : reply.data(), reply.size());
    ASSERT_EQ(got.calls.size(), 1u);
    EXPECT_FALSE(got.calls[0].end);
    EXPECT_EQ(got.calls[0].main, 367);
    std::vector<uint8_t> want(72, 0);
    put_u32(want.data(), 72);
    put_u32(want.data() + 4, c.ack);
    EXPECT_EQ(got.data[0], want);
}

INSTANTIATE_TEST_SUITE_P(Replies, Status367,
                         ::testing::Values(StatusCase{"refusal_without_payload", 5, 0},
                                           StatusCase{"accepted_without_payload", 0, 0},
                                           StatusCase{"short_payload", 0, 20},
                                           StatusCase{"long_payload", 7, 100}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Delivery, list_stays_open_only_for_its_continuing_mains)
{
    query_request req;
    EXPECT_TRUE(list_stays_open(req, 309, 309));
    EXPECT_TRUE(list_stays_open(req, 211, 429));
    EXPECT_FALSE(list_stays_open(req, 111, 111));
    req.end_flag = true;
    EXPECT_FALSE(list_stays_open(req, 211, 429));
}

TEST(Delivery, replies_route_by_main)
{
    EXPECT_EQ(route_of_reply(111, 0), reply_route::single_then_list);
    EXPECT_EQ(route_of_reply(211, 723), reply_route::single_then_list);
    EXPECT_EQ(route_of_reply(211, 0), reply_route::single);
    EXPECT_EQ(route_of_reply(367, 0), reply_route::list);
    EXPECT_EQ(route_of_reply(304, 0), reply_route::single);
}

TEST(SingleReply, control_reply_is_cut_to_the_callers_capacity)
{
    std::vector<uint8_t> r(40, 0);
    uint8_t out[4] = {};
    query_request req;
    req.record = r.data();
    req.record_size = r.size();
    req.reply_buffer = out;
    req.reply_capacity = sizeof out;
    const uint8_t reply[] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(handle_single_reply(tt_req_control, req, 300, 0, 0, reply, sizeof reply, 0), 1u);
    EXPECT_EQ(req.reply_length, 4u);
    EXPECT_EQ(out[3], 4);
    EXPECT_EQ(handle_single_reply(tt_req_control, req, 300, 0, ack_busy, reply, sizeof reply, 0), 2u);
    EXPECT_EQ(handle_single_reply(tt_req_control, req, 300, 0, 3, reply, sizeof reply, 0), 0u);
}

TEST(SingleReply, malformed_parameter_reply_fails)
{
    std::vector<uint8_t> r(64, 0);
    uint8_t dest[32] = {};
    query_request req;
    req.record = r.data();
    req.record_size = r.size();
    req.destination = dest;
    req.record_len = sizeof dest;
    const uint8_t truncated[] = {0xFF, 0xFF, 0, 0, 1};
    EXPECT_EQ(handle_single_reply(tt_query_param, req, 211, 0, 0, truncated, sizeof truncated, 0), 0u);
}

// Commands and parameter queries without a buffer go out with an empty
// payload (the login's start-up commands, whole-block parameter pages); a
// buffer that is given must still be a valid length-prefixed record.
TEST(QueryMessage, requests_without_a_buffer_send_an_empty_payload)
{
    for (int kind : {tt_simple_cmd, tt_query_param, tt_query_param_ex}) {
        std::vector<uint8_t> r(64, 0);
        put_u32(r.data(), 890);
        put_u16(r.data() + 4, 611);
        query_request req;
        req.record = r.data();
        req.record_size = r.size();
        query_message msg;
        ASSERT_TRUE(build_query_message(kind, 890, 0, req, msg)) << kind;
        EXPECT_TRUE(msg.payload.empty()) << kind;
        if (kind == tt_simple_cmd)
            EXPECT_EQ(msg.sub, 611);

        std::vector<uint8_t> bad(8, 0); // claims a length of 0: not a record
        const void *p = bad.data();
        std::memcpy(r.data() + 8, &p, sizeof p);
        EXPECT_FALSE(build_query_message(kind, 890, 0, req, msg)) << kind;
    }
}

// The synchronous day search delivers records of the size its search kind
// asks for (kind 2: 76 bytes), whatever the channel.
TEST(Delivery, synchronous_day_search_record_size_follows_the_search_kind)
{
    for (uint32_t channel : {0u, 1u, 2u, 7u}) {
        for (int form : {1, 2}) {
            KvNetQueryRecordFileByDayParam p{};
            p.channel = channel;
            p.result_form = form;
            query_request req;
            req.record = &p;
            req.record_size = sizeof p;
            std::vector<size_t> sizes;
            req.callback = [&](const query_delivery &d) {
                if (!d.end && d.data)
                    sizes.push_back(d.record_length);
            };
            const size_t rec = form == 2 ? 76 : 56;
            std::vector<uint8_t> payload(2 * rec, 0);
            EXPECT_EQ(handle_single_reply(tt_sync_day, req, form == 2 ? 112 : 111, 101, 0, payload.data(),
                                          payload.size(), 101),
                      1u);
            EXPECT_EQ(sizes, std::vector<size_t>(2, rec)) << "channel " << channel << " form " << form;
        }
    }
}
