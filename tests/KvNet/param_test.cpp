// Parameter request payloads and reply parsers: records normalised to the
// caller's length, lists bounded by the payload, malformed replies refused
// before anything is delivered.
#include "KvNetMsg.h"
#include "media_param.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kvnet;

namespace {

std::vector<uint8_t> record(uint32_t len, uint8_t fill)
{
    std::vector<uint8_t> r(len, fill);
    put_u32(r.data(), len);
    return r;
}

// Reply: u32 payload length - 4, the record, optional list (u32 length, elements).
std::vector<uint8_t> reply(const std::vector<uint8_t> &rec, const std::vector<std::vector<uint8_t>> *list = nullptr)
{
    std::vector<uint8_t> p(4);
    p.insert(p.end(), rec.begin(), rec.end());
    if (list) {
        std::vector<uint8_t> elems;
        for (const auto &e : *list) {
            uint8_t n[4];
            put_u32(n, static_cast<uint32_t>(e.size()));
            elems.insert(elems.end(), n, n + 4);
            elems.insert(elems.end(), e.begin(), e.end());
        }
        uint8_t n[4];
        put_u32(n, static_cast<uint32_t>(elems.size()));
        p.insert(p.end(), n, n + 4);
        p.insert(p.end(), elems.begin(), elems.end());
    }
    put_u32(p.data(), static_cast<uint32_t>(p.size() - 4));
    return p;
}

// Mimics a caller array of fixed capacity: further elements are dropped.
struct Collector {
    std::vector<std::vector<uint8_t>> records;
    std::vector<std::vector<uint8_t>> list;
    std::size_t capacity = 100;
    static void on_record(const void *r, uint32_t len, void *user)
    {
        auto *c = static_cast<Collector *>(user);
        const auto *p = static_cast<const uint8_t *>(r);
        c->records.emplace_back(p, p + len);
    }
    static void on_list(const void *r, uint32_t len, void *user)
    {
        auto *c = static_cast<Collector *>(user);
        if (c->list.size() >= c->capacity)
            return;
        const auto *p = static_cast<const uint8_t *>(r);
        c->list.emplace_back(p, p + len);
    }
};

TEST(ParseRspData, short_device_record_is_padded_to_the_callers_length)
{
    const auto p = reply(record(40, 0x11));
    uint8_t dest[56];
    std::memset(dest, 0xEE, sizeof dest);
    ASSERT_EQ(ParseRspData(p.data(), p.size(), dest, 56, nullptr, 0, nullptr, nullptr, 211), 1);
    EXPECT_EQ(get_u32(dest), 56u);
    EXPECT_EQ(dest[39], 0x11);
    for (int i = 40; i < 56; ++i)
        EXPECT_EQ(dest[i], 0) << i;
}

TEST(ParseRspData, long_device_record_is_cut_to_the_callers_length)
{
    const auto p = reply(record(80, 0x22));
    Collector c;
    ASSERT_EQ(ParseRspData(p.data(), p.size(), nullptr, 56, Collector::on_record, 0, nullptr, &c, 211), 1);
    ASSERT_EQ(c.records.size(), 1u);
    EXPECT_EQ(c.records[0].size(), 56u);
    EXPECT_EQ(get_u32(c.records[0].data()), 56u);
}

TEST(ParseRspData, message_524_keeps_the_devices_length_in_padded_records)
{
    const auto p = reply(record(40, 0x33));
    uint8_t dest[56];
    ASSERT_EQ(ParseRspData(p.data(), p.size(), dest, 56, nullptr, 0, nullptr, nullptr, 524), 1);
    EXPECT_EQ(get_u32(dest), 40u);
}

TEST(ParseRspData, list_elements_beyond_the_callers_capacity_are_dropped)
{
    std::vector<std::vector<uint8_t>> list;
    for (int i = 0; i < 6; ++i)
        list.push_back(record(24, static_cast<uint8_t>(i)));
    const auto p = reply(record(8, 0), &list);
    Collector c;
    c.capacity = 4;
    ASSERT_EQ(ParseRspData(p.data(), p.size(), nullptr, 8, Collector::on_record, 32, Collector::on_list, &c, 211), 1);
    ASSERT_EQ(c.list.size(), 4u);
    EXPECT_EQ(c.list[3].size(), 32u);
    EXPECT_EQ(get_u32(c.list[3].data()), 32u);
    EXPECT_EQ(c.list[3][23], 3);
    EXPECT_EQ(c.list[3][24], 0);
}

struct Malformed {
    const char *name;
    std::vector<uint8_t> payload;
};

std::vector<Malformed> malformed_replies()
{
    std::vector<Malformed> cases;
    auto good = reply(record(16, 1));
    cases.push_back({"empty", {}});
    cases.push_back({"four bytes", {0, 0, 0, 0}});
    auto wrong_total = good;
    put_u32(wrong_total.data(), static_cast<uint32_t>(good.size()));
    cases.push_back({"total off by one", wrong_total});
    auto zero_total = good;
    put_u32(zero_total.data(), 0);
    cases.push_back({"total zero", zero_total});
    auto long_record = good;
    put_u32(long_record.data() + 4, 17);
    cases.push_back({"record past the end", long_record});
    auto tiny_record = good;
    put_u32(tiny_record.data() + 4, 3);
    cases.push_back({"record below 4 bytes", tiny_record});
    std::vector<std::vector<uint8_t>> list{record(12, 9)};
    auto with_list = reply(record(8, 0), &list);
    auto long_list = with_list;
    put_u32(long_list.data() + 12, 100);
    cases.push_back({"list past the end", long_list});
    auto long_elem = with_list;
    put_u32(long_elem.data() + 16, 13);
    cases.push_back({"element past the list", long_elem});
    auto big_rec = with_list;
    put_u32(big_rec.data() + 20, 13);
    cases.push_back({"element record longer than element", big_rec});
    auto cut_list = with_list;
    cut_list.resize(14);
    put_u32(cut_list.data(), static_cast<uint32_t>(cut_list.size() - 4));
    cases.push_back({"list length cut", cut_list});
    return cases;
}

TEST(ParseRspData, malformed_replies_deliver_nothing)
{
    for (const Malformed &m : malformed_replies()) {
        Collector c;
        EXPECT_EQ(ParseRspData(m.payload.data(), m.payload.size(), nullptr, 16, Collector::on_record, 16,
                               Collector::on_list, &c, 211),
                  0)
            << m.name;
        EXPECT_TRUE(c.records.empty()) << m.name;
        EXPECT_TRUE(c.list.empty()) << m.name;
    }
}

TEST(ParseRspDataEx, copies_the_record_and_the_trailing_bytes_the_caller_has_room_for)
{
    std::vector<uint8_t> p(4);
    put_u32(p.data(), 12);
    const auto rec = record(12, 0x44);
    p.insert(p.end(), rec.begin(), rec.end());
    for (int i = 0; i < 10; ++i)
        p.push_back(static_cast<uint8_t>(0xA0 + i));
    // Caller: 16-byte record, then u32 room for trailing data, then the room.
    std::vector<uint8_t> dest(16 + 4 + 6, 0xEE);
    put_u32(dest.data() + 16, 6);
    ASSERT_EQ(ParseRspDataEx(p.data(), p.size(), dest.data(), 16, nullptr, 0, nullptr, nullptr), 1);
    EXPECT_EQ(get_u32(dest.data()), 16u);
    EXPECT_EQ(dest[11], 0x44);
    EXPECT_EQ(dest[12], 0);
    EXPECT_EQ(dest[20], 0xA0);
    EXPECT_EQ(dest[25], 0xA5);
}

TEST(ParseRspDataEx, run_of_records_goes_to_the_callback)
{
    std::vector<uint8_t> p;
    for (int i = 0; i < 3; ++i) {
        const auto r = record(20, static_cast<uint8_t>(i));
        p.insert(p.end(), r.begin(), r.end());
    }
    Collector c;
    ASSERT_EQ(ParseRspDataEx(p.data(), p.size(), nullptr, 24, Collector::on_record, 0, nullptr, &c), 1);
    ASSERT_EQ(c.records.size(), 3u);
    EXPECT_EQ(c.records[2].size(), 24u);
    EXPECT_EQ(c.records[2][19], 2);
    p.pop_back(); // no longer a multiple of the record length
    Collector d;
    EXPECT_EQ(ParseRspDataEx(p.data(), p.size(), nullptr, 24, Collector::on_record, 0, nullptr, &d), 0);
    EXPECT_TRUE(d.records.empty());
}

TEST(ParseRspDataEx, refuses_records_longer_than_the_caller_expects)
{
    std::vector<uint8_t> p(4);
    put_u32(p.data(), 20);
    p.resize(24, 1);
    uint8_t dest[16 + 4];
    EXPECT_EQ(ParseRspDataEx(p.data(), p.size(), dest, 16, nullptr, 0, nullptr, nullptr), 0);
    put_u32(p.data(), 0);
    EXPECT_EQ(ParseRspDataEx(p.data(), p.size(), dest, 16, nullptr, 0, nullptr, nullptr), 0);
    put_u32(p.data(), 16);
    p.resize(10);
    EXPECT_EQ(ParseRspDataEx(p.data(), p.size(), dest, 16, nullptr, 0, nullptr, nullptr), 0);
}

TEST(RequestPayloads, length_prefixed_copy_and_record_with_list)
{
    const auto rec = record(12, 5);
    const auto lp = length_prefixed(rec.data());
    ASSERT_EQ(lp.size(), 16u);
    EXPECT_EQ(get_u32(lp.data()), 12u);
    EXPECT_EQ(get_u32(lp.data() + 4), 12u);

    std::vector<uint8_t> elems;
    for (int i = 0; i < 2; ++i) {
        const auto e = record(8, static_cast<uint8_t>(i + 1));
        elems.insert(elems.end(), e.begin(), e.end());
    }
    const auto req = MakeReqData(rec.data(), elems.data(), 2);
    // total | record(12) | list length | (4 + 8) x 2
    ASSERT_EQ(req.size(), 4u + 12u + 4u + 24u);
    EXPECT_EQ(get_u32(req.data()), req.size() - 4);
    EXPECT_EQ(get_u32(req.data() + 16), 24u);
    EXPECT_EQ(get_u32(req.data() + 20), 8u);
    EXPECT_EQ(req[31], 1);
    EXPECT_EQ(req[43], 2);

    const auto list_only = MakeReqData(nullptr, elems.data(), 2);
    EXPECT_EQ(get_u32(list_only.data() + 4), 4u); // stand-in record holding only 4
    std::vector<uint8_t> bad(4, 0);
    put_u32(bad.data(), 2); // a record cannot be shorter than its length field
    EXPECT_TRUE(MakeReqData(bad.data(), nullptr, 0).empty());
    EXPECT_TRUE(length_prefixed(nullptr).empty());
}

} // namespace
