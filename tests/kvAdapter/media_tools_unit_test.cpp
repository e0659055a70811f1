// Remote upgrade and playback thumbnails of the wrapper without a device:
// report texts, request reading, and the refusals of the start steps.
#include "record_info.h"
#include "remote_playback_thumbnails.h"
#include "upgrade.h"
#include "local_playback_thumbnails.h"

#include "kv_sdk_wrapper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::vector<uint8_t> camera_record(int32_t channel, uint8_t state, uint8_t percent)
{
    std::vector<uint8_t> r(12, 0);
    r[0] = 12;
    std::memcpy(r.data() + 4, &channel, 4);
    r[8] = state;
    r[9] = percent;
    return r;
}

// A 76-byte new-form entry.
std::vector<uint8_t> entry(int y, int mo, int d, int h, int mi, int s, int dur_s, uint32_t type, uint32_t size)
{
    std::vector<uint8_t> e(76, 0);
    e[0] = 76;
    auto put_time = [&](std::size_t at, int hh, int mm, int ss) {
        e[at] = uint8_t(y & 0xFF);
        e[at + 1] = uint8_t(y >> 8);
        e[at + 2] = uint8_t(mo);
        e[at + 3] = uint8_t(d);
        e[at + 4] = uint8_t(hh);
        e[at + 5] = uint8_t(mm);
        e[at + 6] = uint8_t(ss);
    };
    put_time(4, h, mi, s);
    const int end = h * 3600 + mi * 60 + s + dur_s;
    put_time(12, end / 3600, end / 60 % 60, end % 60);
    std::memcpy(e.data() + 20, &type, 4);
    std::memcpy(e.data() + 24, &size, 4);
    return e;
}

} // namespace

TEST(UpgradeReports, texts_of_the_status_codes)
{
    const struct {
        uint32_t code;
        intptr_t value;
        const char *text;
    } rows[] = {
        {390, 0, "{\n\t\"status\" : \"upgrade close\"\n}"},
        {391, 0, "{\n\t\"status\" : \"upgrade ok\"\n}"},
        {392, 0, "{\n\t\"status\" : \"read file error\"\n}"},
        {393, 0, "{\n\t\"status\" : \"invalid file\"\n}"},
        {394, 57, "{\n\t\"percent\" : 57,\n\t\"status\" : \"percent\"\n}"},
        {395, 0, "{\n\t\"status\" : \"version error\"\n}"},
        {396, 0, "{\n\t\"status\" : \"upgrading\"\n}"},
        {397, 0, "{\n\t\"status\" : \"version same\"\n}"},
        {398, 0, "{\n\t\"status\" : \"language error\"\n}"},
        {399, 0, "{\n\t\"status\" : \"user interface\"\n}"},
        {764, 0, "{\n\t\"status\" : \"write flash progress\"\n}"},
        {500, 0, "{\n\t\"status\" : \"unknown error\"\n}"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(upgrade::report(r.code, reinterpret_cast<void *>(r.value)), r.text);
    }
}

TEST(UpgradeReports, camera_records)
{
    const struct {
        uint8_t state;
        const char *text;
    } rows[] = {
        {0, "{\n\t\"channel\" : 2,\n\t\"percent\" : 40,\n\t\"status\" : \"ipc upgrade percent\"\n}"},
        {1, "{\n\t\"channel\" : 2,\n\t\"status\" : \"ipc upgrade success\"\n}"},
        {254, "{\n\t\"channel\" : 2,\n\t\"status\" : \"ipc upgrade error\"\n}"},
        {255, "{\n\t\"channel\" : 2,\n\t\"status\" : \"ipc upgrade fail\"\n}"},
        {7, "{\n\t\"channel\" : 2,\n\t\"status\" : \"ipc upgrade unknown error\"\n}"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(int(r.state));
        const auto rec = camera_record(2, r.state, 40);
        EXPECT_EQ(upgrade::report(402, rec.data()), r.text);
    }
}

TEST(UpgradeRequest, file_types_and_channel_masks)
{
    EXPECT_EQ(upgrade::kind_of("normal"), 3);
    EXPECT_EQ(upgrade::kind_of("quarn ipc"), 4);
    EXPECT_EQ(upgrade::kind_of("kv ipc"), 5);
    EXPECT_EQ(upgrade::kind_of("lumivest ipc"), 5);
    EXPECT_EQ(upgrade::kind_of("98c"), 6);
    EXPECT_EQ(upgrade::kind_of("srp6"), 7);
    EXPECT_EQ(upgrade::kind_of("Normal"), 0);
    EXPECT_EQ(upgrade::kind_of(""), 0);

    uint32_t w0 = 0, words[8] = {};
    ASSERT_TRUE(upgrade::channel_mask("0 5 33", w0, words));
    EXPECT_EQ(w0, 0x21u);
    EXPECT_EQ(words[0], 0x2u);
    uint32_t v0 = 0, vw[8] = {};
    ASSERT_TRUE(upgrade::channel_mask("287 288 1000 -3 x", v0, vw));
    EXPECT_EQ(vw[7], 0x80000000u);
    EXPECT_EQ(v0, 1u);   // "x" reads as 0, as atoi reads it
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(vw[i], 0u);
    uint32_t a0 = 0, aw[8] = {};
    EXPECT_FALSE(upgrade::channel_mask("all", a0, aw));
    EXPECT_FALSE(upgrade::channel_mask("", a0, aw));
}

TEST(UpgradeRequest, start_step_refusals)
{
    const struct {
        const char *json;
        int result;
    } rows[] = {
        {"not json", -3},
        {"[1, 2]", -3},
        {"{\"file type\": \"normal\"}", -1},
        {"{\"file name\": \"/tmp/fw.bin\", \"file type\": \"other\"}", -1},
        {"{\"file name\": \"/tmp/fw.bin\", \"file type\": \"quarn ipc\", \"channel\": \"all\"}", -14},
        {"{\"file name\": \"/tmp/fw.bin\", \"file type\": \"kv ipc\"}", -14},
        // Valid, but no connection: the network SDK refuses the start.
        {"{\"file name\": \"/tmp/fw.bin\", \"file type\": \"normal\", \"channel\": \"\"}", -1},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.json);
        upgrade u(nullptr, "dev", nullptr);
        EXPECT_EQ(u.start(r.json, nullptr, nullptr), r.result);
        EXPECT_FALSE(u.is_active());
        EXPECT_EQ(u.stop(), 0);
    }
    EXPECT_EQ(kv_start_upgrade(nullptr, "{}", nullptr, nullptr), nullptr);
    EXPECT_EQ(kv_stop_upgrade(nullptr), -5);
}

TEST(ThumbnailTexts, time_text_and_begin_seconds)
{
    const auto e = entry(2024, 5, 7, 10, 15, 0, 90, 1, 4096);
    EXPECT_EQ(remote_playback_thumbnails::time_text(e.data()), "2024-05-07 10:15:00 - 2024-05-07 10:16:30");
    EXPECT_EQ(remote_playback_thumbnails::begin_seconds(e.data()), 1715076900);
}

TEST(ThumbnailRequests, remote_start_refusals)
{
    const char *rows[] = {
        "not json",
        "{\"channel\": 1, \"end time\": \"2024-05-07 23:59:59\"}",
        "{\"channel\": 1, \"begin time\": \"2024-05-07 00:00:00\"}",
        "{\"channel\": \"one\", \"begin time\": \"2024-05-07 00:00:00\", \"end time\": \"2024-05-07 23:59:59\"}",
        "{\"reverse callback\": 3, \"begin time\": \"2024-05-07 00:00:00\", \"end time\": \"2024-05-07 23:59:59\"}",
    };
    for (const char *json : rows) {
        SCOPED_TRACE(json);
        remote_playback_thumbnails t(nullptr, "dev", nullptr, nullptr);
        EXPECT_EQ(t.start(json, nullptr, nullptr), -3);
        EXPECT_FALSE(t.is_active());
    }
    remote_playback_thumbnails t(nullptr, "dev", nullptr, nullptr);
    EXPECT_EQ(t.start("{\"begin time\": \"2024-05-07 00:00:00\", \"end time\": \"2024-05-07 23:59:59\"}", nullptr,
                      nullptr),
              -1);
}

TEST(ThumbnailRequests, index_start_finds_entries_of_the_record_index)
{
    record_info index;
    index.set_identity("10.0.0.5", 9000);
    detail_info *d = index.get_or_create(2);
    ASSERT_NE(d, nullptr);
    std::vector<uint8_t> entries = entry(2024, 5, 7, 10, 0, 0, 60, 1, 100);
    const auto second = entry(2024, 5, 7, 11, 0, 0, 60, 1, 200);
    entries.insert(entries.end(), second.begin(), second.end());
    std::vector<uint32_t> indexes;
    ASSERT_TRUE(d->store(record_form_new, entries.data(), 2, 0, indexes));
    ASSERT_EQ(indexes.size(), 2u);

    remote_playback_thumbnails empty(nullptr, "dev", nullptr, &index);
    EXPECT_EQ(empty.start_index("{\"channel\": 2, \"index\": []}", nullptr, nullptr), -14);
    EXPECT_EQ(empty.start_index("{\"channel\": 2}", nullptr, nullptr), -14);
    EXPECT_EQ(empty.start_index("{\"channel\": 2, \"index\": 5}", nullptr, nullptr), -3);
    remote_playback_thumbnails unknown(nullptr, "dev", nullptr, &index);
    EXPECT_EQ(unknown.start_index("{\"channel\": 2, \"index\": [1, 2, 3]}", nullptr, nullptr), -7);
    remote_playback_thumbnails other_channel(nullptr, "dev", nullptr, &index);
    const std::string wanted = "{\"channel\": 3, \"index\": [" + std::to_string(indexes[0]) + "]}";
    EXPECT_EQ(other_channel.start_index(wanted.c_str(), nullptr, nullptr), -7);
    // Known indexes: the fetch is asked for, and without a connection refused.
    remote_playback_thumbnails known(nullptr, "dev", nullptr, &index);
    const std::string ok = "{\"channel\": 2, \"index\": [" + std::to_string(indexes[1]) + ", 77]}";
    EXPECT_EQ(known.start_index(ok.c_str(), nullptr, nullptr), -1);
    EXPECT_FALSE(known.is_active());
}

TEST(ThumbnailRequests, delete_refusals_without_a_day_answer)
{
    remote_playback_thumbnails t(nullptr, "dev", nullptr, nullptr);
    EXPECT_EQ(t.delete_playback_thumbnails("nope"), -3);
    EXPECT_EQ(t.delete_playback_thumbnails("{\"index\": []}"), -14);
    EXPECT_EQ(t.delete_playback_thumbnails("{\"index\": [11]}"), -7);
    EXPECT_EQ(kv_delete_playback_thumbnails(nullptr, "{}"), -5);
    EXPECT_EQ(kv_stop_playback_thumbnails(nullptr), -5);
}

TEST(LocalThumbnails, status_texts_and_refusals)
{
    const struct {
        unsigned code;
        const char *text;
    } rows[] = {{1, "net file not enough"},   {11, "file play end"},      {21, "create decoder failed"},
                {31, "file create failed"},   {32, "file write failed"},  {5, "unknown error"}};
    for (const auto &r : rows)
        EXPECT_EQ(local_playback_thumbnails::status_text(r.code),
                  std::string("{\n\t\"status\" : \"") + r.text + "\"\n}");
    EXPECT_EQ(kv_start_local_playback_thumbnails("oops", nullptr, nullptr), nullptr);
    EXPECT_EQ(kv_input_local_playback_time(nullptr, 5), -5);
    EXPECT_EQ(kv_stop_local_playback_thumbnails(nullptr), -5);
    local_playback_thumbnails idle;
    EXPECT_EQ(idle.input_local_playback_time(5), -1);
    EXPECT_EQ(idle.stop(), 0);
}
