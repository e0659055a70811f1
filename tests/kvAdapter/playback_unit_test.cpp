// Record index, record copies, search and playback request building, and the
// remote playback's play-mode tables: no device and no player needed.
#include "playback_util.h"
#include "record_info.h"
#include "remote_playback.h"
#include "search_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

Json::Value parse(const char *text)
{
    Json::Value v;
    EXPECT_TRUE(pbutil::parse_object(text, v)) << text;
    return v;
}

// ---------------------------------------------------------------------------
// MurmurHash3 and the record index

struct MurmurCase {
    const char *text;
    uint32_t seed;
    uint32_t hash;
};

TEST(RecordIndex, murmur3_matches_the_reference_vectors)
{
    const MurmurCase cases[] = {
        {"", 0, 0},
        {"", 1, 0x514e28b7u},
        {"", 0xffffffffu, 0x81f16f39u},
        {"hello", 0, 0x248bfa47u},
        {"The quick brown fox jumps over the lazy dog", 0, 0x2e4ff723u},
        {"abc", 0, 0xb3dd93fau},
    };
    for (const auto &c : cases)
        EXPECT_EQ(murmur3_x86_32(c.text, std::strlen(c.text), c.seed), c.hash) << c.text;
    EXPECT_EQ(record_index_seed, uint32_t('K') | uint32_t('v') << 8 | uint32_t('F') << 16 | uint32_t('m') << 24);
}

std::vector<uint8_t> new_entry(uint8_t hour, uint32_t size, uint32_t stride = 76)
{
    std::vector<uint8_t> e(stride, 0);
    KvNetRecordFileEx r{};
    r.size = stride;
    r.start = KvNetRecordTime{2024, 5, 7, hour, 0, 0, 0};
    r.end = KvNetRecordTime{2024, 5, 7, uint8_t(hour + 1), 0, 0, 0};
    r.record_type = 2;
    r.file_size = size;
    r.record_id = 77;
    r.record_type_ex[0] = 5;
    r.lock = 1;
    std::memcpy(e.data(), &r, std::min<size_t>(stride, sizeof r));
    return e;
}

TEST(RecordIndex, index_is_the_hash_of_entry_identity_channel_and_port)
{
    record_info index;
    index.set_identity("10.0.0.5", 6036);
    detail_info *d = index.get_or_create(3);
    ASSERT_NE(d, nullptr);
    const auto e = new_entry(8, 1000);
    std::vector<uint32_t> got;
    ASSERT_TRUE(d->store(record_form_new, e.data(), 1, 1, got));
    ASSERT_EQ(got.size(), 1u);
    // The key block written out by hand: entry, 64 bytes of identity, channel, port.
    std::vector<uint8_t> key(148, 0);
    std::memcpy(key.data(), e.data(), 76);
    std::memcpy(key.data() + 76, "10.0.0.5", 8);
    key[140] = 3;
    key[144] = 6036 & 0xff;
    key[145] = 6036 >> 8;
    EXPECT_EQ(got[0], murmur3_x86_32(key.data(), key.size(), record_index_seed));
    EXPECT_EQ(d->count(), 1u);
    EXPECT_EQ(d->stream_type(), 1u);

    // Same identity, port, channel and entry elsewhere: the same key.
    record_info other;
    other.set_identity("10.0.0.5", 6036);
    std::vector<uint32_t> again;
    ASSERT_TRUE(other.get_or_create(3)->store(record_form_new, e.data(), 1, 1, again));
    EXPECT_EQ(again, got);
    // Another port, or another channel: another key.
    record_info port;
    port.set_identity("10.0.0.5", 6037);
    std::vector<uint32_t> p;
    port.get_or_create(3)->store(record_form_new, e.data(), 1, 1, p);
    EXPECT_NE(p, got);
    std::vector<uint32_t> ch;
    other.get_or_create(4)->store(record_form_new, e.data(), 1, 1, ch);
    EXPECT_NE(ch, got);
}

TEST(RecordIndex, equal_entries_share_one_index_and_the_map_holds_one)
{
    record_info index;
    detail_info *d = index.get_or_create(0);
    std::vector<uint8_t> three;
    for (auto e : {new_entry(8, 10), new_entry(8, 10), new_entry(9, 20)})
        three.insert(three.end(), e.begin(), e.end());
    std::vector<uint32_t> got;
    ASSERT_TRUE(d->store(record_form_new, three.data(), 3, 0, got));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_NE(got[0], got[2]);
    std::vector<uint8_t> found;
    ASSERT_TRUE(d->find(record_form_new, got[2], found));
    EXPECT_EQ(found, new_entry(9, 20));
    EXPECT_FALSE(d->find(record_form_old, got[2], found));
    EXPECT_FALSE(d->find(record_form_new, got[2] + 1, found));

    // A new result replaces the old one.
    const auto one = new_entry(10, 30);
    std::vector<uint32_t> next;
    ASSERT_TRUE(d->store(record_form_new, one.data(), 1, 0, next));
    EXPECT_FALSE(d->find(record_form_new, got[2], found));
    EXPECT_EQ(d->count(), 1u);
}

TEST(RecordIndex, shorter_device_entries_are_widened_and_keep_their_fields)
{
    record_info index;
    detail_info *d = index.get_or_create(1);
    // Entries of 40 bytes: the stride is the first entry's size member.
    std::vector<uint8_t> two;
    for (auto e : {new_entry(8, 10, 40), new_entry(9, 20, 40)})
        two.insert(two.end(), e.begin(), e.end());
    std::vector<uint32_t> got;
    ASSERT_TRUE(d->store(record_form_new, two.data(), 2, 0, got));
    std::vector<uint8_t> found;
    ASSERT_TRUE(d->find(record_form_new, got[1], found));
    KvNetRecordFileEx r;
    std::memcpy(&r, found.data(), sizeof r);
    EXPECT_EQ(r.size, 76u);
    EXPECT_EQ(r.file_size, 20u);
    EXPECT_EQ(r.start.hour, 9);
    EXPECT_EQ(r.record_id, 77u);
    EXPECT_EQ(r.record_type_ex[0], 0); // beyond the device's 40 bytes
    EXPECT_EQ(r.lock, 0);
    // A zero size member cannot be walked: nothing is stored.
    std::vector<uint8_t> zero(76, 0);
    EXPECT_FALSE(d->store(record_form_new, zero.data(), 1, 0, got));
}

TEST(RecordIndex, extern_entries_keep_their_own_copy_of_the_text)
{
    record_info index;
    detail_info *d = index.get_or_create(2);
    std::string text = R"({"record_type_arr":[1,2]})";
    KvNetRecordFileArr e{};
    e.file.size = 84;
    e.file.file_size = 5;
    e.record_type_arr = text.c_str();
    std::vector<uint32_t> got;
    ASSERT_TRUE(d->store(record_form_extern, &e, 1, 0, got));
    text.assign(text.size(), 'x'); // the SDK's text is gone after its callback
    std::vector<uint8_t> found;
    ASSERT_TRUE(d->find(record_form_extern, got[0], found));
    const char *kept = nullptr;
    std::memcpy(&kept, found.data() + record_extern_text_offset, sizeof kept);
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept, R"({"record_type_arr":[1,2]})");
}

TEST(RecordIndex, slots_channels_and_logout)
{
    record_info index;
    EXPECT_EQ(index.get(5), nullptr);
    EXPECT_EQ(index.get_or_create(256), nullptr);
    EXPECT_EQ(index.get_or_create(300), nullptr);
    index.set_identity(std::string(80, 'a'), 1);
    EXPECT_EQ(index.identity().size(), 63u);
    detail_info *d = index.get_or_create(255);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(index.get(255), d);
    const auto e = new_entry(8, 10);
    std::vector<uint32_t> before;
    d->store(record_form_new, e.data(), 1, 0, before);
    index.clear();
    EXPECT_EQ(index.identity(), "");
    EXPECT_EQ(index.port(), 0);
    EXPECT_EQ(d->count(), 0u);
    std::vector<uint8_t> found;
    EXPECT_FALSE(d->find(record_form_new, before[0], found));
    // The next login's identity is used for the slot that survived.
    index.set_identity("dev-b", 2);
    ASSERT_EQ(index.get_or_create(255), d);
    EXPECT_EQ(d->identity(), "dev-b");
    EXPECT_EQ(d->channel(), 255u);
    std::vector<uint32_t> after;
    d->store(record_form_new, e.data(), 1, 0, after);
    EXPECT_NE(after, before);
}

TEST(RecordCopies, numbers_are_registry_keys_and_unknown_numbers_find_nothing)
{
    record_copy c;
    c.channel = 7;
    c.streamType = 1;
    c.form = 2;
    c.entry = new_entry(8, 10);
    const uint64_t set = open_record_copies();
    const uint64_t a = add_record_copy(c, set);
    const uint64_t b = add_record_copy(c, set);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    record_copy out;
    ASSERT_TRUE(find_record_copy(a, out));
    EXPECT_EQ(out.channel, 7u);
    EXPECT_EQ(out.streamType, 1u);
    EXPECT_EQ(out.entry, c.entry);
    // Numbers the wrapper never gave out, the address of a real copy among them.
    for (uint64_t n : {uint64_t(0), b + 1000000, uint64_t(reinterpret_cast<uintptr_t>(&out)), ~uint64_t(0)})
        EXPECT_FALSE(find_record_copy(n, out)) << n;

    record_copy x;
    x.form = 3;
    x.entry.assign(84, 0);
    x.text = R"({"record_type_arr":[3]})";
    const uint64_t k = add_record_copy(x, set);
    record_copy got;
    ASSERT_TRUE(find_record_copy(k, got));
    const char *p = nullptr;
    std::memcpy(&p, got.entry.data() + record_extern_text_offset, sizeof p);
    EXPECT_EQ(p, got.text.c_str());
    close_record_copies(set); // a search without device: released at its end
    EXPECT_FALSE(find_record_copy(a, out));
}

// One day search after another: a device's numbers stay named until its
// logout, and a recording reported again keeps its number.
TEST(RecordCopies, a_device_s_numbers_stay_named_until_its_logout)
{
    const int devA = 0, devB = 0;
    const size_t start = record_copy_count();
    auto copyOf = [](uint32_t channel, uint32_t second) {
        record_copy c;
        c.channel = channel;
        c.form = 2;
        c.entry = new_entry(8, second);
        return c;
    };
    auto search = [&](const void *device, const std::vector<record_copy> &found) {
        const uint64_t set = open_record_copies(device);
        std::vector<uint64_t> keys;
        for (const record_copy &c : found)
            keys.push_back(add_record_copy(c, set));
        close_record_copies(set);
        return keys;
    };
    auto named = [](const std::vector<uint64_t> &keys) {
        record_copy out;
        for (uint64_t k : keys)
            if (!find_record_copy(k, out))
                return false;
        return !keys.empty();
    };
    const auto a1 = search(&devA, {copyOf(1, 10), copyOf(1, 20)});
    EXPECT_TRUE(named(a1)) << "a stopped search's copies stay named for a download";
    const auto a2 = search(&devA, {copyOf(2, 10)});
    const auto b1 = search(&devB, {copyOf(1, 10)});
    search(&devA, {});
    const auto a1again = search(&devA, {copyOf(1, 20), copyOf(1, 30)});
    EXPECT_TRUE(named(a1)) << "the same channel searched again leaves the list another page shows";
    EXPECT_EQ(a1again[0], a1[1]) << "a recording found again keeps its number";
    EXPECT_NE(a1again[1], a1[0]);
    EXPECT_NE(a2[0], a1[0]) << "the channel is part of the copy";
    EXPECT_NE(b1[0], a1[0]) << "each device keeps its own";
    EXPECT_EQ(record_copy_count(), start + 3 + 1 + 1) << "one copy per recording";

    // A report after its search ended keeps nothing.
    const uint64_t late = open_record_copies(&devA);
    close_record_copies(late);
    EXPECT_EQ(add_record_copy(copyOf(3, 10), late), 0u);
    EXPECT_EQ(add_record_copy(copyOf(3, 10), 0), 0u);

    release_record_copies_of(&devA);
    EXPECT_FALSE(named({a1[0]}));
    EXPECT_FALSE(named(a1again));
    EXPECT_FALSE(named(a2));
    EXPECT_TRUE(named(b1));
    release_record_copies_of(&devB);
    EXPECT_EQ(record_copy_count(), start);
    // Numbers are never given out twice: an old one names nothing new.
    const auto fresh = search(&devA, {copyOf(1, 10)});
    EXPECT_GT(fresh[0], a1again.back());
    release_record_copies_of(&devA);
}

// ---------------------------------------------------------------------------
// Search requests

TEST(SearchRequest, days_in_month)
{
    const struct {
        int year, month, days;
    } cases[] = {{2024, 2, 29}, {2100, 2, 28}, {2023, 2, 28}, {2000, 2, 29}, {2023, 1, 31},
                 {2023, 4, 30}, {2023, 12, 31}, {2023, 0, 0},  {2023, 13, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(search_record::get_days_in_month(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST(SearchRequest, month_record_spans_the_whole_month)
{
    const struct {
        const char *time;
        int lastDay;
    } cases[] = {{"2024-2", 29}, {"2100-02", 28}, {"2023-2", 28}, {"2000-2", 29}, {"2023-11", 30}};
    for (const auto &c : cases) {
        KvNetQueryRecordFileByMonthParam p;
        Json::Value req(Json::objectValue);
        req["time"] = c.time;
        req["stream type"] = "sub stream";
        req["record type"] = 12;
        ASSERT_TRUE(search_record::build_month_param(req, p)) << c.time;
        EXPECT_EQ(p.start.day, 1);
        EXPECT_EQ(p.start.hour + p.start.minute + p.start.second, 0);
        EXPECT_EQ(p.end.day, c.lastDay) << c.time;
        EXPECT_EQ(p.end.hour, 23);
        EXPECT_EQ(p.end.minute, 59);
        EXPECT_EQ(p.end.second, 59);
        EXPECT_EQ(p.start.month, p.end.month);
        EXPECT_EQ(p.stream, 1);
        EXPECT_EQ(p.record_type, 12u);
        EXPECT_EQ(p.day_callback, nullptr);
        EXPECT_NE(p.array_callback, nullptr);
        EXPECT_NE(p.no_permission_callback, nullptr);
    }
}

TEST(SearchRequest, month_channel_mask)
{
    const struct {
        const char *json;
        std::vector<uint32_t> words;
    } cases[] = {
        {R"({"time":"2024-5","channel":"all"})", std::vector<uint32_t>(8, 0xffffffffu)},
        {R"({"time":"2024-5","channel":""})", std::vector<uint32_t>(8, 0xffffffffu)},
        {R"({"time":"2024-5"})", std::vector<uint32_t>(8, 0xffffffffu)},
        {R"({"time":"2024-5","channel":"0 5 32"})", {0x21, 1, 0, 0, 0, 0, 0, 0}},
        {R"({"time":"2024-5","channel":"255 256 300 -1 x"})", {0, 0, 0, 0, 0, 0, 0, 0x80000000u}},
        {R"({"time":"2024-5","channel":7})", {0x80, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        KvNetQueryRecordFileByMonthParam p;
        ASSERT_TRUE(search_record::build_month_param(parse(c.json), p)) << c.json;
        EXPECT_EQ(std::vector<uint32_t>(p.channel_mask, p.channel_mask + 8), c.words) << c.json;
    }
}

TEST(SearchRequest, unreadable_month_requests_are_refused)
{
    for (const char *json : {R"({})", R"({"time":""})", R"({"time":"May"})", R"({"time":"2024-13"})",
                             R"({"time":["2024-5"]})", R"({"time":"2024-5","record type":"x"})",
                             R"({"time":"2024-5","channel":[1]})"}) {
        KvNetQueryRecordFileByMonthParam p;
        EXPECT_FALSE(search_record::build_month_param(parse(json), p)) << json;
    }
}

struct DayFormCase {
    const char *json;
    bool newDetail;
    int32_t form;
};

TEST(SearchRequest, day_result_form_follows_fusion_count_and_device)
{
    const char *span = R"("begin time":"2024-5-7 0:0:0","end time":"2024-5-7 23:59:59")";
    const DayFormCase cases[] = {
        {"\"fusion type\":1", false, 5}, {"\"fusion type\":1,\"count\":10", true, 5},
        {"\"count\":10", false, 4},      {"\"count\":0", true, 4},
        {"\"count\":0", false, 3},       {"\"fusion type\":2", false, 3},
    };
    for (const auto &c : cases) {
        search_record s(nullptr, "", nullptr, c.newDetail);
        const std::string json = std::string("{") + span + "," + c.json + "}";
        KvNetQueryRecordFileByDayParam p;
        ASSERT_TRUE(s.build_day_param(parse(json.c_str()), p)) << json;
        EXPECT_EQ(p.result_form, c.form) << json;
        EXPECT_NE(p.callback, nullptr);
    }
}

TEST(SearchRequest, day_record_members)
{
    search_record s(nullptr, "", nullptr, false);
    KvNetQueryRecordFileByDayParam p;
    ASSERT_TRUE(s.build_day_param(parse(R"({"begin time":"2024-5-7 1:2:3","end time":"2024-05-07 22:33:44",
        "channel":9,"stream type":"fourth stream","record type":65535,"count":3,
        "record type ex":[1,2,3,4,5,6],"record type arr":[{"a":1}, 2],
        "enable_smart_search":true,"smart_region":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]})"),
                                  p));
    EXPECT_EQ(p.start.year, 2024);
    EXPECT_EQ(p.start.hour, 1);
    EXPECT_EQ(p.start.second, 3);
    EXPECT_EQ(p.end.minute, 33);
    EXPECT_EQ(p.channel, 9u);
    EXPECT_EQ(s.channel(), 9u);
    EXPECT_EQ(p.stream, 6);
    EXPECT_EQ(p.record_type, 65535u);
    EXPECT_EQ(p.search_value, 3u);
    EXPECT_EQ(std::vector<uint32_t>(p.record_type_ex, p.record_type_ex + 4), (std::vector<uint32_t>{1, 2, 3, 4}));
    ASSERT_NE(p.record_type_arr, nullptr);
    EXPECT_STREQ(p.record_type_arr, R"([{"a":1},2])");
    EXPECT_EQ(p.smart_search, 1);
    EXPECT_EQ(p.smart_region[17], 18u);
    EXPECT_NE(p.no_permission_callback, nullptr);

    // Smart search without a region is turned off again.
    ASSERT_TRUE(s.build_day_param(
        parse(R"({"begin time":"2024-5-7 0:0:0","end time":"2024-5-7 1:0:0","enable_smart_search":true})"), p));
    EXPECT_EQ(p.smart_search, 0);
    EXPECT_EQ(p.record_type_arr, nullptr);

    for (const char *bad : {R"({"end time":"2024-5-7 1:0:0"})", R"({"begin time":"2024-5-7","end time":"2024-5-7 1:0:0"})",
                            R"({"begin time":"2024-5-7 0:0:0","end time":"2024-5-7 1:0:0","channel":"3"})",
                            R"({"begin time":"2024-5-7 0:0:0","end time":"2024-5-7 1:0:0","count":[1]})"})
        EXPECT_FALSE(s.build_day_param(parse(bad), p)) << bad;
}

// ---------------------------------------------------------------------------
// Remote playback tables

TEST(RemotePlaybackTables, time_text)
{
    KvNetRecordTime t;
    ASSERT_TRUE(remote_playback::parse_time_text("2023-07-01 08:05:09", t));
    EXPECT_EQ(t.year, 2023);
    EXPECT_EQ(t.month, 7);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.hour, 8);
    EXPECT_EQ(t.minute, 5);
    EXPECT_EQ(t.second, 9);
    EXPECT_EQ(t.reserved, 0);
    for (const char *bad : {"2023-07-01T08:05:09", "2023-07-01 08:05", "2023/07/01 08:05:09", ""})
        EXPECT_FALSE(remote_playback::parse_time_text(bad, t)) << bad;
}

TEST(RemotePlaybackTables, speed_codes)
{
    const struct {
        int mode, capability;
        uint32_t strategy;
        int last, code;
    } cases[] = {
        {3, 2, 0, 4, 4},    {48, 0, 0, 5, 5},   {17, 2, 0, 0, 2},  {17, 2, 2, 0, 0},   {17, 1, 0, 0, 1},
        {17, 1, 2, 0, 0},   {18, 2, 0, 0, 4},   {18, 2, 2, 0, 1},  {18, 1, 0, 0, 1},   {19, 2, 0, 0, 5},
        {19, 2, 2, 0, 2},   {19, 1, 0, 0, 1},   {19, 0, 0, 0, 0},  {50, 2, 0, 0, 20},  {51, 2, 0, 0, 20},
        {52, 2, 0, 0, 21},  {53, 2, 0, 0, 22},  {54, 2, 0, 0, 23}, {54, 1, 0, 0, 0},   {16, 2, 0, 9, 0},
        {1, 2, 0, 9, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(remote_playback::speed_code(c.mode, c.capability, c.strategy, c.last), c.code)
            << c.mode << " cap " << c.capability << " s " << c.strategy;
}

TEST(RemotePlaybackTables, reopen_rule)
{
    const struct {
        int from, to, capability;
        uint32_t strategy;
        bool reopen;
    } cases[] = {
        {1, 17, 2, 0, true},    // normal -> fast
        {17, 18, 2, 0, true},   // both fast with capability 2
        {17, 18, 1, 0, false},  // both fast with capability 1, codes 1 and 1
        {1, 4, 2, 0, false},    // normal class, both code 0
        {1, 17, 0, 0, false},   // capability 0: all codes 0
        {50, 51, 2, 0, false},  // 1x and 2x reverse
        {51, 52, 2, 0, true},   // both reverse with capability 2
        {1, 50, 1, 0, true},    // normal -> reverse
        {1, 17, 1, 2, false},   // 17 has no class with strategy 2 and code 0
        {1, 18, 1, 2, true},
        {1, 1, 2, 0, false},
        {17, 3, 2, 0, false},   // pause keeps the last speed code
    };
    for (const auto &c : cases)
        EXPECT_EQ(remote_playback::must_reopen(c.from, c.to, c.capability, c.strategy,
                                               remote_playback::speed_code(c.from, c.capability, c.strategy, 0)),
                  c.reopen)
            << c.from << " -> " << c.to << " cap " << c.capability << " s " << c.strategy;
}

TEST(RemotePlaybackTables, texts)
{
    EXPECT_STREQ(remote_playback::stream_status_text(300), "preivew closed");
    EXPECT_STREQ(remote_playback::stream_status_text(324), "network frame arrieved");
    EXPECT_STREQ(remote_playback::stream_status_text(325), "max playback number");
    EXPECT_EQ(remote_playback::stream_status_text(302), nullptr);
    EXPECT_STREQ(remote_playback::stream_status_text(312), "unknown error");
    EXPECT_EQ(remote_playback::player_message_text(1), nullptr);
    EXPECT_EQ(remote_playback::player_message_text(33), nullptr);
    EXPECT_STREQ(remote_playback::player_message_text(11), "file play end");
    EXPECT_STREQ(remote_playback::player_message_text(36), "unknown error");
    EXPECT_EQ(remote_playback::play_mode_of("4 times faster"), 17);
    EXPECT_EQ(remote_playback::play_mode_of("16 times reverse"), 54);
    EXPECT_EQ(remote_playback::play_mode_of("Normal"), 0);
    EXPECT_EQ(pbutil::local_play_mode("1 times reverse"), 0);
    EXPECT_EQ(pbutil::local_play_mode("single frame"), 48);
    EXPECT_EQ(pbutil::status_text("file play end", true, 0xffffffffu),
              "{\n\t\"channel\" : 4294967295,\n\t\"status\" : \"file play end\"\n}");
}

// ---------------------------------------------------------------------------
// Time texts

TEST(PlaybackTime, local_seek_text_to_microseconds)
{
    EXPECT_EQ(pbutil::time_text_to_us("1970-01-02 00:00:01"), 86401000000ull);
    struct tm t {};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 1;
    EXPECT_EQ(pbutil::time_text_to_us("2024-03-01 00:00:00"), uint64_t(timegm(&t)) * 1000000ull);
    t.tm_year = 2100 - 1900;
    EXPECT_EQ(pbutil::time_text_to_us("2100-03-01 00:00:00"), uint64_t(timegm(&t)) * 1000000ull);
    // Missing fields read as 0; years before 1970 add nothing.
    EXPECT_EQ(pbutil::time_text_to_us("1970-01-01"), 0u);
    EXPECT_EQ(pbutil::time_text_to_us("1969-01-01 00:00:10"), 10000000u);
}

TEST(PlaybackTime, played_time_text_rounds_to_whole_seconds)
{
    EXPECT_EQ(pbutil::format_time_us(1689000000499999ull), "2023-07-10 14:40:00");
    EXPECT_EQ(pbutil::format_time_us(1689000000500000ull), "2023-07-10 14:40:01");
}

} // namespace
