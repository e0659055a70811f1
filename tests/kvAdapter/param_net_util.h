#pragma once
// Helpers of the network, service and file page tests: device structures
// typed by hand from their offsets, and the table form of a structure save.
#include "param_fields.h"
#include "param_test_device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace nettest {

using paramtest::ParamDevice;

// Codes of kv_query_param and kv_set_param.
constexpr int no_right = -18;
constexpr int failed = -1;

// A structure of n zero bytes whose first u32 is n, written by offset.
struct Bytes {
    explicit Bytes(std::size_t n, bool sized = true) : b(n, 0)
    {
        if (sized && n >= 4)
            u32(0, uint32_t(n));
    }
    Bytes &u8(std::size_t at, uint8_t v)
    {
        b.at(at) = v;
        return *this;
    }
    Bytes &u16(std::size_t at, uint16_t v)
    {
        u8(at, uint8_t(v));
        return u8(at + 1, uint8_t(v >> 8));
    }
    Bytes &u32(std::size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            u8(at + std::size_t(i), uint8_t(v >> (8 * i)));
        return *this;
    }
    Bytes &text(std::size_t at, const std::string &s)
    {
        for (std::size_t i = 0; i < s.size(); ++i)
            u8(at + i, uint8_t(s[i]));
        return *this;
    }
    Bytes &fill(std::size_t at, std::size_t n, uint8_t v)
    {
        for (std::size_t i = 0; i < n; ++i)
            u8(at + i, v);
        return *this;
    }
    std::vector<uint8_t> b;
};

inline std::vector<uint8_t> repeat(std::size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }
inline std::vector<uint8_t> le32(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}
inline std::vector<uint8_t> join(std::vector<uint8_t> a, const std::vector<uint8_t> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One save of a structure page: the text saved after a query of the
// fixture, and the bytes the structure sent must carry at `at`.
struct HeadSave {
    const char *name;
    std::string text;
    std::size_t at;
    std::vector<uint8_t> bytes;
};

// For each row: the device holds `fixture`, the page queries it (type 1000)
// and saves the row's text; the structure sent is `size` bytes long and
// carries the row's bytes.
template <std::size_t N>
void expect_head_saves(ParamDevice &a, uint32_t message, const Bytes &fixture, const HeadSave (&rows)[N],
                       std::size_t size = 0)
{
    for (const HeadSave &row : rows) {
        SCOPED_TRACE(row.name);
        a.store.set_head(message, fixture.b);
        ASSERT_EQ(a.query(message, 1000), 0);
        ASSERT_EQ(a.save(message, row.text), 0);
        const std::vector<uint8_t> sent = a.last_head(message);
        ASSERT_EQ(sent.size(), size ? size : fixture.b.size());
        ASSERT_LE(row.at + row.bytes.size(), sent.size());
        EXPECT_EQ(paramtest::bytes(sent, row.at, row.bytes.size()), row.bytes);
    }
}

// The mains of the parameter requests of one message the device received
// (211 current, 217 default values, 216 set), in arrival order.
inline std::vector<uint16_t> mains_of(ParamDevice &a, uint32_t message)
{
    std::vector<uint16_t> out;
    for (const auto &m : a.dev.sim().received())
        if (m.head.sub == message && (m.head.main == 211 || m.head.main == 217 || m.head.main == 216))
            out.push_back(m.head.main);
    return out;
}

} // namespace nettest

namespace nettest {

// A query of type 900 with a data text; the answer text in *text when 0.
inline int query_with_data(ParamDevice &a, uint32_t message, const std::string &data, std::string *text = nullptr)
{
    Json::Value req(Json::objectValue);
    req["message"] = message;
    req["type"] = 900;
    req["data"] = data;
    std::vector<char> buffer(paramtest::answer_room, 0);
    const int r = kv_query_param(a.handle, kvparam::write(req).c_str(), buffer.data(), paramtest::answer_room);
    if (text)
        *text = r == 0 ? std::string(buffer.data()) : std::string();
    return r;
}

// The messages (subs) of the sets the device received, in arrival order.
inline std::vector<uint32_t> set_order(ParamDevice &a)
{
    std::vector<uint32_t> out;
    for (const auto &m : a.dev.sim().received())
        if (m.head.main == 216)
            out.push_back(m.head.sub);
    return out;
}

} // namespace nettest
