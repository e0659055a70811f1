#pragma once
// A logged-in simulated device with its parameter store for the parameter
// page tests, and the table form of their save checks.
#include "ApiSim.h"
#include "MediaSim.h"
#include "ParamStore.h"
#include "WrapperTestDevice.h"
#include "kv_sdk_wrapper.h"
#include "wrap_test_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace paramtest {

constexpr int answer_room = 1 << 22;

using Records = std::vector<devsim::ParamStore::Record>;

inline std::string request(uint32_t message, int type)
{
    return "{\"message\":" + std::to_string(message) + ",\"type\":" + std::to_string(type) + "}";
}

// One simulated device with its parameter store, logged in.
struct ParamDevice {
    explicit ParamDevice(kvwraptest::DeviceFacts facts = kvwraptest::DeviceFacts())
        : dev(facts), store(dev.sim())
    {
    }
    bool load(const char *fixture)
    {
        std::string error;
        const bool ok = store.load_file(devsim::fixture_path(std::string("params/") + fixture), &error);
        EXPECT_TRUE(ok) << fixture << ": " << error;
        return ok;
    }
    void *login()
    {
        handle = dev.login();
        EXPECT_NE(handle, nullptr) << dev.status().joined();
        return handle;
    }
    int query(uint32_t message, int type, std::string *text = nullptr)
    {
        std::vector<char> buffer(answer_room, 0);
        const int r = kv_query_param(handle, request(message, type).c_str(), buffer.data(), answer_room);
        if (text)
            *text = r == 0 ? std::string(buffer.data()) : std::string();
        return r;
    }
    Json::Value query_json(uint32_t message, int type)
    {
        std::string text;
        EXPECT_EQ(query(message, type, &text), 0);
        return kvwraptest::parse(text);
    }
    int save(uint32_t message, const std::string &text, int type = 2000)
    {
        return kv_set_param(handle, request(message, type).c_str(), text.c_str());
    }
    // The head and the records of the last set the device received.
    void last_payload(uint32_t message, std::vector<uint8_t> &head, Records &records)
    {
        const auto sets = store.sets(message);
        EXPECT_FALSE(sets.empty());
        if (!sets.empty()) {
            EXPECT_TRUE(devsim::split_set_payload(sets.back(), head, records));
        }
    }
    Records last_set(uint32_t message)
    {
        std::vector<uint8_t> head;
        Records records;
        last_payload(message, head, records);
        return records;
    }
    std::vector<uint8_t> last_head(uint32_t message)
    {
        std::vector<uint8_t> head;
        Records records;
        last_payload(message, head, records);
        return head;
    }
    // Copies the current records of one message to another number.
    void mirror(uint32_t from, uint32_t to) { store.set_records(to, store.records(from)); }

    kvwraptest::WrapperTestDevice dev;
    devsim::ParamStore store;
    void *handle = nullptr;
};

inline kvwraptest::DeviceFacts with_alarm_outputs(int n)
{
    kvwraptest::DeviceFacts f;
    f.alarm_outputs = n;
    return f;
}

// n bytes of r from at.
inline std::vector<uint8_t> bytes(const std::vector<uint8_t> &r, std::size_t at, std::size_t n)
{
    return std::vector<uint8_t>(r.begin() + std::ptrdiff_t(at), r.begin() + std::ptrdiff_t(at + n));
}

inline std::vector<uint8_t> text_bytes(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

inline uint32_t u32_at(const devsim::ParamStore::Record &r, std::size_t at)
{
    return uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 3]) << 24;
}

// One save of a table: the text saved after a fresh query of the fixture's
// records, and the bytes that record `record` must carry at `at` in the set.
struct SavedBytes {
    const char *name;
    const char *text;
    std::size_t record;
    std::size_t at;
    std::vector<uint8_t> bytes;
};

template <std::size_t N>
void expect_saved_bytes(ParamDevice &a, uint32_t message, std::size_t size, const char *fixture,
                        const SavedBytes (&rows)[N], std::size_t records = 2, uint32_t sent_as = 0)
{
    for (const SavedBytes &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(a.load(fixture)); // the previous row's set replaced the device's records
        ASSERT_EQ(a.query(message, 1000), 0);
        ASSERT_EQ(a.save(message, row.text), 0);
        const Records sent = a.last_set(sent_as ? sent_as : message);
        ASSERT_EQ(sent.size(), records); // every held record goes out
        ASSERT_EQ(sent[row.record].size(), size);
        EXPECT_EQ(std::vector<uint8_t>(sent[row.record].begin() + std::ptrdiff_t(row.at),
                                       sent[row.record].begin() + std::ptrdiff_t(row.at + row.bytes.size())),
                  row.bytes);
    }
}

} // namespace paramtest
