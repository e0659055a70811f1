// Routing of alarm reports to named messages and the per-channel tables:
// HTTP descriptions, video loss, device status and channel status reports
// (kind 611) from byte fixtures, malformed ones included.
#include "alarm_test_util.h"
#include "connection_messages.h"
#include "kv_connection.h"
#include "kv_wrapper_json.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace alarmwrap;
namespace cm = connection_messages;

struct Fixture {
    std::unique_ptr<connection_record> conn = std::make_unique<connection_record>();
    Callbacks cb;
    Fixture(int channels, int type, int analog = 0)
    {
        cb.attach(*conn);
        conn->channelCount = channels;
        set_device_type(*conn, type);
        put8(*conn, 245, uint8_t(analog));
    }
    void report(uint16_t kind, const std::vector<uint8_t> &bytes)
    {
        cm::route_alarm_report(*conn, kind, bytes.empty() ? nullptr : bytes.data(), uint32_t(bytes.size()));
    }
    void report_text(uint16_t kind, const std::string &text)
    {
        cm::route_alarm_report(*conn, kind, text.data(), uint32_t(text.size()));
    }
    // The online values of each "KvSDKChannelStatusEx" sent.
    std::vector<std::vector<int>> statuses()
    {
        std::vector<std::vector<int>> out;
        std::lock_guard<std::mutex> lock(cb.mutex);
        for (const Named &n : cb.named) {
            if (n.name != "KvSDKChannelStatusEx")
                continue;
            Json::Value v;
            EXPECT_TRUE(kvwrap::parse_object(n.text.c_str(), v));
            std::vector<int> one;
            for (const Json::Value &e : v["channel status"])
                one.push_back(e["online"].asInt());
            out.push_back(one);
        }
        return out;
    }
};

std::vector<uint8_t> u32s(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> b;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(w >> (8 * i)));
    return b;
}

// A kind-611 report of n entries of `entry` bytes each (entry >= 53).
std::vector<uint8_t> status_report(uint32_t entry, const std::vector<std::pair<int8_t, int8_t>> &states,
                                   const std::vector<uint32_t> &abilities = {})
{
    std::vector<uint8_t> b(entry * states.size(), 0);
    for (std::size_t i = 0; i < states.size(); ++i) {
        uint8_t *e = b.data() + i * entry;
        e[0] = uint8_t(entry);
        e[1] = uint8_t(entry >> 8);
        e[36] = uint8_t(states[i].first);   // CurChnState
        e[41] = uint8_t(states[i].second);  // VLossState
        if (i < abilities.size())
            for (int k = 0; k < 4; ++k)
                e[52 + k] = uint8_t(abilities[i] >> (8 * k));
    }
    return b;
}

TEST(AlarmRouting, forwarded_texts_reach_both_callbacks_unchanged)
{
    const struct {
        uint16_t kind;
        const char *name;
    } rows[] = {{287, "MsgAlarmJsonInfo"}, {65502, "MsgHttpAlarmInfo"}, {65503, "KvSDKSwitchAlarmStatusEx"},
                {65504, "MsgHttpLoginRangeInfo"}};
    for (const auto &row : rows) {
        Fixture f(4, 5);
        const std::string text = "{\"alarm\":\"motion\",\"chn\":2}";
        f.report_text(row.kind, text);
        std::lock_guard<std::mutex> lock(f.cb.mutex);
        ASSERT_EQ(f.cb.named.size(), 1u) << row.kind;
        EXPECT_EQ(f.cb.named[0].name, row.name);
        EXPECT_EQ(f.cb.named[0].text, text);
        ASSERT_EQ(f.cb.raw.size(), 1u);
        EXPECT_EQ(f.cb.raw[0].first, row.kind);
        EXPECT_EQ(f.cb.raw[0].second, text);
    }
}

TEST(AlarmRouting, nothing_reaches_the_caller_while_the_connection_is_closed)
{
    Fixture f(4, 3);
    f.conn->open = false;
    f.report_text(65502, "{}");
    f.report(611, status_report(312, {{2, 0}}));
    EXPECT_TRUE(f.cb.named.empty());
    EXPECT_TRUE(f.cb.raw.empty());
}

TEST(AlarmRouting, unknown_kinds_go_to_the_raw_callback_only)
{
    Fixture f(4, 3);
    f.report(4242, {1, 2, 3});
    EXPECT_TRUE(f.cb.named.empty());
    ASSERT_EQ(f.cb.raw.size(), 1u);
    EXPECT_EQ(f.cb.raw[0].second, std::string("\x01\x02\x03", 3));
}

TEST(ChannelDescription, connect_states_names_and_abilities)
{
    Fixture f(3, 5);
    f.report_text(65501, R"({"data":{"channel_param":{"items":[
        {"connect_status":"Sleep","channel":"Front door camera 01","ability":["Mainstream","Ptz","Bogus"]},
        {"connect_status":"Online","channel":"Yard"},
        {"connect_status":"Exploded"}]}}})");
    ASSERT_EQ(f.statuses(), (std::vector<std::vector<int>>{{3, 1, -1}}));
    std::lock_guard<std::mutex> lock(f.conn->tables.mutex);
    EXPECT_STREQ(f.conn->tables.channels[0].name, "Front door came");
    EXPECT_EQ(f.conn->tables.abilities.channels[0].Mainstream, 1);
    EXPECT_EQ(f.conn->tables.abilities.channels[0].Ptz, 1);
    EXPECT_EQ(f.conn->tables.abilities.channels[0].Substream, 0);
    EXPECT_EQ(f.conn->tables.abilities.channels[1].Mainstream, 0);
}

TEST(ChannelDescription, stores_at_most_256_items_and_ignores_malformed_texts)
{
    Fixture f(256, 5);
    Json::Value items(Json::arrayValue);
    for (int i = 0; i < 300; ++i) {
        Json::Value it;
        it["connect_status"] = "Online";
        it["channel"] = "C" + std::to_string(i);
        items.append(it);
    }
    Json::Value doc;
    doc["data"]["channel_param"]["items"] = items;
    f.report_text(65501, kvwrap::write_compact(doc));
    const auto st = f.statuses();
    ASSERT_EQ(st.size(), 1u);
    EXPECT_EQ(st[0].size(), 256u);
    EXPECT_STREQ(f.conn->tables.channels[255].name, "C255");

    for (const char *bad : {"not json", "[1,2]", R"({"data":[]})", R"({"data":{"channel_param":{"items":[]}}})"}) {
        Fixture g(4, 5);
        g.report_text(65501, bad);
        EXPECT_TRUE(g.statuses().empty()) << bad;
    }
}

TEST(DeviceDescription, sets_counts_type_and_device_abilities)
{
    Fixture f(0, 0);
    f.report_text(65500, R"({"data":{"channel_num":300,"analog_channel_num":4,"preview_num":9,
        "dev_type":123456789012,"support_playback_new_rec_detail":true,"talkback":"TalkFull",
        "device_preview_AI_item":["face"]}})");
    EXPECT_EQ(f.conn->channelCount, 256) << "capped to the tables' 256 channels";
    EXPECT_EQ(f.conn->deviceInfo[166], 255);
    EXPECT_EQ(f.conn->deviceInfo[245], 4);
    EXPECT_EQ(f.conn->deviceInfo[430], 9);
    uint64_t word = 0;
    std::memcpy(&word, f.conn->deviceInfo, 8);
    EXPECT_EQ(word, 123456789012ull);
    const auto &a = f.conn->tables.abilities;
    EXPECT_EQ(a.new_rec_detail, 1);
    EXPECT_EQ(a.new_rec_download, 0);
    EXPECT_EQ(a.talk_full, 1);
    EXPECT_EQ(a.talk_half, 0);
    EXPECT_EQ(a.ai_pic_report, 1);
    EXPECT_TRUE(f.cb.named.empty());
}

// Numbers beyond the 64-bit range (no integer can hold them) count as its ends.
TEST(DeviceDescription, counts_beyond_the_64_bit_range_are_clamped)
{
    Fixture f(0, 0);
    f.report_text(65500, R"({"data":{"channel_num":1e300,"analog_channel_num":-1e300,"preview_num":2e19}})");
    EXPECT_EQ(f.conn->channelCount, 256);
    EXPECT_EQ(f.conn->deviceInfo[245], 0);
    EXPECT_EQ(f.conn->deviceInfo[430], 255);
}

TEST(VideoLoss, only_type_6_devices_update_their_analogue_channels)
{
    // Channels 0..35 present, channel 1 and channel 33 lost.
    std::vector<uint8_t> rec = u32s({0xFFFFFFFFu, 0x2u});
    rec.resize(616, 0);
    rec[28] = 0x0F;   // presence of channels 32..35
    rec[60] = 0x02;   // state of channel 33
    Fixture type4(36, 4, 36);
    type4.report(189, rec);
    EXPECT_TRUE(type4.statuses().empty());

    Fixture type6(36, 6, 34);
    type6.report(189, rec);
    const auto st = type6.statuses();
    ASSERT_EQ(st.size(), 1u);
    EXPECT_EQ(st[0][1], 1);
    EXPECT_EQ(st[0][33], 1);
    EXPECT_EQ(st[0][0], 0);
    EXPECT_EQ(type6.conn->tables.videoLoss[33], 1);

    // No analogue channel: video-loss table only, no message.
    Fixture digital(36, 6, 0);
    digital.report(189, u32s({0x3u, 0x2u}));   // truncated record: zero-padded
    EXPECT_TRUE(digital.statuses().empty());
    EXPECT_EQ(digital.conn->tables.videoLoss[1], 1);
}

TEST(DeviceStatus, records_follow_the_online_rule_and_end_markers_send_nothing)
{
    struct Row {
        const char *name;
        int type;
        bool getAlarmChns;
        std::vector<uint8_t> record;
        bool sent;
        int channel;
        int online;
    } rows[] = {
        {"channel_end_marker", 3, false, u32s({0xFFFFFFFFu, 2}), false, 0, 0},
        {"status_end_marker", 3, false, u32s({1, 0xFFFFFFFFu}), false, 0, 0},
        {"channel_out_of_range", 3, false, u32s({4, 2}), false, 0, 0},
        {"type_3_sleep_state", 3, false, u32s({1, 2}), true, 1, 1},
        {"type_3_offline", 3, false, u32s({2, 5}), true, 2, 0},
        {"type_5_without_alarm_channels", 5, false, u32s({1, 2}), false, 0, 0},
        {"type_5_with_alarm_channels", 5, true, u32s({1, 3}), true, 1, 1},
        {"type_4_keeps_its_value", 4, true, u32s({1, 3}), true, 1, 0},
        {"truncated_record", 3, false, {1, 0, 0}, true, 1, 0},
    };
    for (const Row &r : rows) {
        Fixture f(4, r.type);
        if (r.getAlarmChns)
            put8(*f.conn, 247, 0x04);
        f.report(190, r.record);
        const auto st = f.statuses();
        ASSERT_EQ(st.size(), r.sent ? 1u : 0u) << r.name;
        if (r.sent)
            EXPECT_EQ(st[0][r.channel], r.online) << r.name;
    }
}

TEST(ChannelStatusReport, type_6_analogue_channel_with_video_loss_is_offline)
{
    Fixture f(3, 6, 1);
    f.report(611, status_report(312, {{2, 1}, {2, 1}, {3, 0}}, {0, 0, 1u << 25}));
    ASSERT_EQ(f.statuses(), (std::vector<std::vector<int>>{{0, 1, 3}}));
    RemoteChnStatusRpt rpt;
    cm::channel_status_report(*f.conn, 2, &rpt);
    EXPECT_EQ(rpt.size, 312u);
    EXPECT_EQ(rpt.CurChnState, 3);
    EXPECT_EQ(rpt.Abilities, 1u << 25);
    EXPECT_EQ(f.conn->tables.videoLoss[0], 1);
}

struct ReportCase {
    const char *name;
    std::vector<uint8_t> bytes;
    int channels;
    std::size_t copied;       // entries with their size member set
    bool message;
};

class ChannelStatusReportBytes : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ChannelStatusReportBytes, copies_only_what_the_bytes_hold)
{
    const ReportCase &c = GetParam();
    Fixture f(c.channels, 3);
    f.report(611, c.bytes);
    EXPECT_EQ(f.statuses().size(), c.message ? 1u : 0u);
    std::size_t copied = 0;
    for (int ch = 0; ch < c.channels; ++ch) {
        RemoteChnStatusRpt rpt;
        cm::channel_status_report(*f.conn, ch, &rpt);
        copied += rpt.size != 0;
    }
    EXPECT_EQ(copied, c.copied);
    ASSERT_EQ(f.cb.raw.size(), 1u) << "the raw record still goes to the caller";
}

std::vector<uint8_t> cut(std::vector<uint8_t> b, std::size_t n)
{
    b.resize(n);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ChannelStatusReportBytes,
    ::testing::Values(
        ReportCase{"two_whole_entries", status_report(312, {{2, 0}, {2, 0}}), 2, 2, true},
        ReportCase{"second_entry_truncated", cut(status_report(312, {{2, 0}, {2, 0}}), 312 + 100), 2, 1, true},
        ReportCase{"more_entries_than_channels", status_report(312, {{2, 0}, {2, 0}, {2, 0}}), 2, 2, true},
        ReportCase{"small_entries", status_report(60, {{2, 0}, {2, 0}}), 2, 2, true},
        ReportCase{"large_entries_cut_to_312", status_report(400, {{2, 0}, {2, 0}}), 2, 2, true},
        ReportCase{"entry_size_zero", u32s({0, 0, 0, 0}), 2, 0, true},
        ReportCase{"entry_size_huge", u32s({0xFFFFFFF0u, 1, 2}), 2, 0, true},
        ReportCase{"shorter_than_its_size_member", {0x38, 0x01}, 2, 0, true},
        ReportCase{"empty", {}, 2, 0, true},
        ReportCase{"no_channels", status_report(312, {{2, 0}}), 0, 0, false}),
    [](const ::testing::TestParamInfo<ReportCase> &i) { return std::string(i.param.name); });

TEST(ChannelStatusReport, other_device_types_keep_the_table_without_a_message)
{
    Fixture f(2, 4);
    f.report(611, status_report(312, {{2, 0}, {3, 0}}));
    EXPECT_TRUE(f.statuses().empty());
    RemoteChnStatusRpt rpt;
    cm::channel_status_report(*f.conn, 1, &rpt);
    EXPECT_EQ(rpt.CurChnState, 3);
    cm::channel_status_report(*f.conn, 2, &rpt);
    EXPECT_EQ(rpt.size, 0u) << "beyond the channel count: zeros";
    cm::release_tables(*f.conn);
    cm::channel_status_report(*f.conn, 1, &rpt);
    EXPECT_EQ(rpt.size, 0u);
}

} // namespace
