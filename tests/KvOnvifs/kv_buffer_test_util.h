#pragma once
// What the frame-buffer tests share: a clock the test moves, frames with a
// frame head, request documents, and a collector of read callbacks that runs
// on an io_context the test polls.
#include "buffer_internal.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace kvbuftest {

using bytes = std::vector<uint8_t>;

inline std::atomic<int64_t> &fake_us()
{
    static std::atomic<int64_t> us{1000000000};
    return us;
}
inline std::chrono::steady_clock::time_point fake_now()
{
    return std::chrono::steady_clock::time_point(std::chrono::microseconds(fake_us().load()));
}
inline void advance_us(int64_t us) { fake_us() += us; }

constexpr std::size_t kTestPool = 64 * 1024;

// One pool for the whole test program, and the clock the tests move.
inline void use_test_library()
{
    kv_buffer::set_clock(&fake_now);
    kv_buffer::init(kTestPool, {});
}

inline rapidjson::Document doc(const std::string &json)
{
    rapidjson::Document d;
    d.Parse(json.c_str());
    EXPECT_FALSE(d.HasParseError()) << json;
    return d;
}

inline std::string text(const rapidjson::Value &v)
{
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    v.Accept(w);
    return sb.GetString();
}

// A frame head of the given kind and codec, pts and time, then payload bytes
// (byte i is (i + seed) & 0xFF).
inline bytes frame(char kind, std::size_t payload, uint64_t pts = 0, uint8_t seed = 0, uint8_t codec = 2)
{
    bytes f(kv_buffer::kFrameHeadSize + payload, 0);
    std::memcpy(f.data(), "KvFm", 4);
    f[4] = static_cast<uint8_t>(kind);
    f[5] = codec;
    std::memcpy(&f[16], &pts, 8); // wall-clock time: the same value keeps tests short
    std::memcpy(&f[24], &pts, 8);
    const uint32_t len = static_cast<uint32_t>(payload);
    std::memcpy(&f[12], &len, 4);
    for (std::size_t i = 0; i < payload; ++i)
        f[kv_buffer::kFrameHeadSize + i] = static_cast<uint8_t>(i + seed);
    return f;
}

inline void write(kv_buffer::sync_write &w, const bytes &f)
{
    const hl::buffer_view v{f.data(), f.size()};
    w.write(&v, 1);
}

// What a read callback received.
struct received {
    bytes first; // empty when part1 no longer locked
    std::string info;
    uint64_t time = 0;
    char kind() const { return first.size() > 4 ? static_cast<char>(first[4]) : 0; }
    uint64_t pts() const
    {
        uint64_t v = 0;
        if (first.size() >= 32)
            std::memcpy(&v, &first[24], 8);
        return v;
    }
};

struct collector {
    boost::asio::io_context io;
    std::vector<received> got;
    std::vector<kv_buffer::weak_buffer> held; // buffers the consumer keeps
    bool keep = false;

    kv_buffer::read_callback callback()
    {
        return [this](const kv_buffer::weak_buffer &b) {
            received r;
            const kv_buffer::shared_view l = kv_buffer::lock(b.part1);
            if (l.data)
                r.first.assign(l.data, l.data + l.size);
            r.info = b.info && !b.info->IsNull() ? text(*b.info) : "";
            r.time = b.time;
            got.push_back(r);
            if (keep)
                held.push_back(b);
        };
    }
    // Runs what the library posted.
    std::size_t poll()
    {
        io.restart();
        return io.poll();
    }
};

} // namespace kvbuftest
