// LAN datagrams without a network: the search command by kind, the wait
// limits, the request body, the reading of answers, the cutting of address
// ranges, the change bodies in both layouts, the result context of the
// synchronous search and the argument checks of the C entries.
#include "KvNetLan.h"
#include "KvNetMsg.h"
#include "modify_device.h"
#include "search_device.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace kvnet;

namespace {

std::uint32_t ip(const char *text)
{
    std::uint32_t v = 0;
    EXPECT_TRUE(parse_ipv4(text, v)) << text;
    return v;
}

// Sets TZ for one test and restores the previous value.
class ScopedTz {
public:
    explicit ScopedTz(const char *tz)
    {
        const char *old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTz()
    {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool had_ = false;
    std::string old_;
};

std::vector<std::uint8_t> answer(std::uint16_t main, std::uint16_t sub, std::uint32_t seq,
                                 const std::vector<std::uint8_t> &payload, std::uint32_t size_field)
{
    MsgHeadWrap h;
    h.main = main;
    h.sub = sub;
    h.seq = seq;
    std::vector<std::uint8_t> m = make_message(h, payload);
    put_u32(m.data() + 8, size_field);
    return m;
}

struct Collected {
    std::vector<std::string> macs;
    int ends = 0;
    static int on_result(const SearchDevRsp *rsp, void *user)
    {
        auto *c = static_cast<Collected *>(user);
        if (rsp)
            c->macs.push_back(field_text(rsp->mac_addr, sizeof rsp->mac_addr));
        else
            ++c->ends;
        return 1;
    }
};

SearchDevRsp with_mac(const char *mac)
{
    SearchDevRsp r;
    std::memset(&r, 0, sizeof r);
    std::strncpy(r.mac_addr, mac, sizeof r.mac_addr);
    return r;
}

} // namespace

TEST(LanSearchCommand, kind_selects_the_message_number)
{
    const struct {
        int kind;
        std::uint16_t command;
    } rows[] = {{255, 631}, {0, 11},   {1, 618},  {2, 11},   {3, 620},  {4, 623},  {5, 11},
                {6, 625},   {7, 628},  {8, 630},  {9, 11},   {10, 11},  {11, 636}, {12, 639},
                {13, 640},  {14, 643}, {15, 644}, {16, 646}, {17, 11},  {18, 11},  {200, 11}};
    for (const auto &r : rows)
        EXPECT_EQ(search_command(std::uint8_t(r.kind)), r.command) << "kind " << r.kind;
}

TEST(LanSearchCommand, wait_limits_of_both_searches)
{
    EXPECT_EQ(sync_search_wait_ms(0), 250u);
    EXPECT_EQ(sync_search_wait_ms(1), 1u);
    EXPECT_EQ(sync_search_wait_ms(60000), 60000u);
    EXPECT_EQ(sync_search_wait_ms(65535), 60000u);
    EXPECT_EQ(async_search_idle_ms(0), 1000u);
    EXPECT_EQ(async_search_idle_ms(999), 1000u);
    EXPECT_EQ(async_search_idle_ms(5000), 5000u);
    EXPECT_EQ(async_search_idle_ms(100000), 60000u);
}

TEST(LanSearchRequest, body_carries_zone_and_local_time_only)
{
    ScopedTz tz("UTC");
    // 2024-05-06 10:11:12 UTC
    const std::time_t when = 1714990272;
    const auto m = build_search_request(631, 77, when);
    ASSERT_EQ(m.size(), 760u);
    const MsgHeadWrap h = MsgHeadWrap::read(m.data());
    EXPECT_EQ(h.main, 631);
    EXPECT_EQ(h.sub, 0);
    EXPECT_EQ(h.size, 744u);
    EXPECT_EQ(h.seq, 77u);
    EXPECT_EQ(get_u32(m.data()), 0u);
    const std::uint8_t *b = m.data() + 16;
    EXPECT_EQ(std::int32_t(get_u32(b + 228)), 0);
    EXPECT_EQ(get_u16(b + 232), 2024);
    EXPECT_EQ(b[234], 5);
    EXPECT_EQ(b[235], 6);
    EXPECT_EQ(b[236], 10);
    EXPECT_EQ(b[237], 11);
    EXPECT_EQ(b[238], 12);
    for (std::size_t i = 0; i < 744; ++i) {
        if (i < 228 || i >= 239) {
            ASSERT_EQ(b[i], 0) << "byte " << i;
        }
    }
}

TEST(LanSearchRequest, zone_offset_in_whole_hours)
{
    const struct {
        const char *tz;
        int hours;
    } rows[] = {{"UTC", 0}, {"CST-8", 8}, {"EST5", -5}, {"IST-5:30", 5}, {"NZST-12", 12}, {"XXX11", -11}};
    for (const auto &r : rows) {
        ScopedTz tz(r.tz);
        EXPECT_EQ(utc_offset_hours(), r.hours) << r.tz;
        const auto m = build_search_request(11, 0, 0);
        EXPECT_EQ(std::int32_t(get_u32(m.data() + 16 + 228)), r.hours) << r.tz;
    }
}

TEST(LanSearchAnswer, only_matching_heads_are_answers)
{
    std::vector<std::uint8_t> payload(452, 0);
    std::memcpy(payload.data() + 240, "00:11:22:33:44:55", 17);
    SearchDevRsp r;
    const struct {
        const char *name;
        std::vector<std::uint8_t> bytes;
        bool check_seq;
        bool valid;
    } rows[] = {
        {"valid", answer(631, 0, 9, payload, 452), true, true},
        {"shorter than a head", std::vector<std::uint8_t>(15, 0), false, false},
        {"other main", answer(11, 0, 9, payload, 452), false, false},
        {"sub not 0", answer(631, 1, 9, payload, 452), false, false},
        {"other seq", answer(631, 0, 8, payload, 452), true, false},
        {"other seq not checked", answer(631, 0, 8, payload, 452), false, true},
        {"head only", answer(631, 0, 9, {}, 0), true, true},
    };
    for (const auto &row : rows)
        EXPECT_EQ(read_search_answer(row.bytes.data(), row.bytes.size(), 631, row.check_seq, 9, r), row.valid)
            << row.name;
}

TEST(LanSearchAnswer, payload_is_cut_and_padded_to_the_record)
{
    SearchDevRsp r;
    // Longer than the record: the bytes beyond 452 are dropped.
    std::vector<std::uint8_t> longer(600, 0xAB);
    auto m = answer(11, 0, 1, longer, 600);
    ASSERT_TRUE(read_search_answer(m.data(), m.size(), 11, false, 0, r));
    EXPECT_EQ(reinterpret_cast<const std::uint8_t *>(&r)[451], 0xAB);
    // Shorter: zero-filled behind the bytes received.
    std::vector<std::uint8_t> shorter(20, 0xCD);
    m = answer(11, 0, 1, shorter, 20);
    ASSERT_TRUE(read_search_answer(m.data(), m.size(), 11, false, 0, r));
    EXPECT_EQ(reinterpret_cast<const std::uint8_t *>(&r)[19], 0xCD);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t *>(&r)[20], 0);
    // A size field below the bytes received limits the payload.
    m = answer(11, 0, 1, longer, 10);
    ASSERT_TRUE(read_search_answer(m.data(), m.size(), 11, false, 0, r));
    EXPECT_EQ(reinterpret_cast<const std::uint8_t *>(&r)[9], 0xAB);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t *>(&r)[10], 0);
    // A size field above the bytes received takes only what arrived.
    m = answer(11, 0, 1, shorter, 100000);
    ASSERT_TRUE(read_search_answer(m.data(), m.size(), 11, false, 0, r));
    EXPECT_EQ(reinterpret_cast<const std::uint8_t *>(&r)[20], 0);
}

TEST(LanSearchAnswer, text_filling_its_field_is_taken_whole)
{
    char field[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    EXPECT_EQ(field_text(field, sizeof field), "abcdefgh");
    field[3] = 0;
    EXPECT_EQ(field_text(field, sizeof field), "abc");
}

TEST(LanRange, blocks_of_both_searches)
{
    using blocks = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    const std::uint32_t a = ip("192.168.1.1");
    EXPECT_EQ(sync_blocks(a, ip("192.168.1.25")), (blocks{{a, 10}, {a + 10, 10}, {a + 20, 5}}));
    EXPECT_EQ(async_blocks(a, ip("192.168.1.25")), (blocks{{a, 10}, {a + 10, 10}, {a + 20, 5}}));
    EXPECT_EQ(async_blocks(a, ip("192.168.1.21")), (blocks{{a, 10}, {a + 10, 11}}));
    EXPECT_EQ(sync_blocks(a, ip("192.168.1.21")), (blocks{{a, 10}, {a + 10, 10}, {a + 20, 1}}));
    EXPECT_EQ(async_blocks(a, a), (blocks{{a, 1}}));
    EXPECT_TRUE(sync_blocks(a, a - 1).empty());
    EXPECT_TRUE(async_blocks(a, a - 1).empty());
    // The top of the address space does not wrap.
    EXPECT_EQ(sync_blocks(0xFFFFFFFEu, 0xFFFFFFFFu), (blocks{{0xFFFFFFFEu, 2}}));
    EXPECT_EQ(async_blocks(0xFFFFFFF0u, 0xFFFFFFFFu), (blocks{{0xFFFFFFF0u, 10}, {0xFFFFFFFAu, 6}}));
}

TEST(LanRange, destinations_never_sent_to)
{
    EXPECT_TRUE(skipped_destination(ip("0.0.0.5")));
    EXPECT_TRUE(skipped_destination(ip("1.2.3.4")));
    EXPECT_TRUE(skipped_destination(ip("255.0.0.1")));
    EXPECT_FALSE(skipped_destination(ip("2.0.0.1")));
    EXPECT_FALSE(skipped_destination(ip("127.0.0.1")));
    EXPECT_FALSE(skipped_destination(ip("254.255.255.255")));
}

TEST(LanRange, only_dotted_ipv4_texts_parse)
{
    std::uint32_t v = 0;
    for (const char *bad : {"", "1.2.3", "1.2.3.256", "::1", "1.2.3.4.5", "a.b.c.d", "1.2.3.4 "})
        EXPECT_FALSE(parse_ipv4(bad, v)) << bad;
    EXPECT_FALSE(parse_ipv4(nullptr, v));
    ASSERT_TRUE(parse_ipv4("10.1.2.3", v));
    EXPECT_EQ(v, 0x0A010203u);
}

namespace {

KvNetNewDevInfo sample_change()
{
    KvNetNewDevInfo info;
    std::memset(&info, 0, sizeof info);
    std::strcpy(info.head, "12");
    std::strcpy(info.user, "admin");
    std::strcpy(info.password, "secret");
    auto *b = reinterpret_cast<std::uint8_t *>(&info);
    for (int i = 0; i < 24; ++i)
        b[144 + i] = std::uint8_t(0x40 + i); // addresses and DNS servers
    for (int i = 0; i < 40; ++i)
        b[168 + i] = std::uint8_t('A' + (i % 26)); // MAC text and the value behind it
    info.device_type_ull = 0x1122334455667788ULL;
    info.media_port = 9000;
    info.web_port = 70000; // wider than the older 16-bit field
    info.net_mode = 2;
    info.fixed1 = 1;
    info.fixed2 = 0;
    info.point_to_point = 1;
    return info;
}

} // namespace

TEST(LanChange, short_form_is_built_by_the_table)
{
    const KvNetNewDevInfo info = sample_change();
    const auto *n = reinterpret_cast<const std::uint8_t *>(&info);
    const auto s = build_short_form(info);
    ASSERT_EQ(s.size(), 116u);
    const struct {
        std::size_t to;
        std::size_t from;
        std::size_t width;
    } copies[] = {{0, 0, 16},   {16, 16, 10}, {26, 80, 14}, {40, 144, 16}, {56, 160, 4},  {60, 164, 4},
                  {80, 168, 32}, {112, 200, 4}, {72, 208, 8}, {68, 224, 1},  {69, 225, 1}, {70, 226, 1}};
    std::vector<bool> set(116, false);
    for (const auto &c : copies) {
        EXPECT_EQ(std::memcmp(s.data() + c.to, n + c.from, c.width), 0) << "field at " << c.to;
        for (std::size_t i = 0; i < c.width; ++i)
            set[c.to + i] = true;
    }
    EXPECT_EQ(get_u16(s.data() + 64), 9000);
    EXPECT_EQ(get_u16(s.data() + 66), std::uint16_t(70000));
    set[64] = set[65] = set[66] = set[67] = true;
    for (std::size_t i = 0; i < 116; ++i) {
        if (!set[i]) {
            EXPECT_EQ(s[i], 0) << "byte " << i;
        }
    }
}

TEST(LanChange, older_record_becomes_the_full_body)
{
    KvNetOldDevInfo old;
    std::memset(&old, 0, sizeof old);
    std::strcpy(old.head, "12");
    std::memcpy(old.user, "abcdefghij", 10);          // fills its field: no terminator
    std::memcpy(old.password, "PQRSTUVWXYZ123", 14);  // fills its field
    old.original_ip = 0x0500007F;
    old.new_ip = 0x0600007F;
    old.dns1 = 0x08080808;
    old.dns2 = 0x04040808;
    old.media_port = 9000;
    old.web_port = 65535;
    old.net_mode = 1;
    old.fixed1 = 1;
    old.device_type_ull = 42;
    std::memcpy(old.mac_addr, "00:11:22:33:44:55", 17);
    old.mac_tail = 0x0102030405060708ULL;
    const KvNetNewDevInfo n = new_form_from_old(old);
    EXPECT_STREQ(n.head, "12");
    // The texts keep their own widths; nothing of the next field follows.
    EXPECT_EQ(std::string(n.user), "abcdefghij");
    EXPECT_EQ(std::string(n.password), "PQRSTUVWXYZ123");
    EXPECT_EQ(n.original_ip, old.original_ip);
    EXPECT_EQ(n.new_ip, old.new_ip);
    EXPECT_EQ(n.dns1, old.dns1);
    EXPECT_EQ(n.dns2, old.dns2);
    EXPECT_EQ(n.media_port, 9000);
    EXPECT_EQ(n.web_port, 65535);
    EXPECT_EQ(n.net_mode, 1);
    EXPECT_EQ(n.fixed1, 1);
    EXPECT_EQ(n.device_type_ull, 42u);
    EXPECT_EQ(std::string(n.mac_addr, 17), "00:11:22:33:44:55");
    EXPECT_EQ(get_u64(reinterpret_cast<const std::uint8_t *>(&n) + 200), 0x0102030405060708ULL);
    EXPECT_EQ(n.point_to_point, 0); // an older record is always broadcast
    const auto *b = reinterpret_cast<const std::uint8_t *>(&n);
    for (std::size_t i = 227; i < 744; ++i)
        ASSERT_EQ(b[i], 0) << "byte " << i;
}

TEST(LanChange, short_form_only_for_short_texts)
{
    const struct {
        const char *user;
        const char *password;
        bool short_form;
    } rows[] = {{"admin", "0123456789abcdef", true},
                {"123456789", "0123456789abcdef", true},
                {"1234567890", "0123456789abcdef", false},
                {"1234567890", "0123456789abc", true},
                {"1234567890", "0123456789abcd", false}};
    for (const auto &r : rows) {
        KvNetNewDevInfo info = sample_change();
        std::memset(info.user, 0, sizeof info.user);
        std::memset(info.password, 0, sizeof info.password);
        std::strcpy(info.user, r.user);
        std::strcpy(info.password, r.password);
        EXPECT_EQ(needs_short_form(info), r.short_form) << r.user << " / " << r.password;
    }
}

TEST(LanChange, answers_count_by_head_and_leading_text)
{
    const std::vector<std::uint8_t> body12 = {'1', '2', 0, 0};
    const std::vector<std::uint8_t> body99 = {'9', '9', 0, 0};
    auto with_ack = [](std::vector<std::uint8_t> m, std::uint16_t ack) {
        put_u16(m.data() + 2, ack);
        return m;
    };
    const struct {
        const char *name;
        std::vector<std::uint8_t> bytes;
        int verdict;
    } rows[] = {
        {"confirmed", answer(13, 0, 5, body12, 4), 1},
        {"refused by result code", with_ack(answer(13, 0, 5, body12, 4), 3), 0},
        {"other leading text", answer(13, 0, 5, body99, 4), -1},
        {"body shorter than the text", answer(13, 0, 5, {'1'}, 1), -1},
        {"other seq", answer(13, 0, 6, body12, 4), -1},
        {"other main", answer(12, 0, 5, body12, 4), -1},
        {"sub not 0", answer(13, 2, 5, body12, 4), -1},
        {"shorter than a head", std::vector<std::uint8_t>(10, 0), -1},
    };
    for (const auto &r : rows)
        EXPECT_EQ(modify_answer_verdict(r.bytes.data(), r.bytes.size(), 13, 5, "12"), r.verdict) << r.name;
    // A head text of sixteen characters is compared over all sixteen.
    const char full[17] = "0123456789ABCDEF";
    std::vector<std::uint8_t> b(full, full + 16);
    EXPECT_EQ(modify_answer_verdict(answer(13, 0, 5, b, 16).data(), 32, 13, 5, full), 1);
    b[15] = 'x';
    EXPECT_EQ(modify_answer_verdict(answer(13, 0, 5, b, 16).data(), 32, 13, 5, full), -1);
}

TEST(LanSearchContext, duplicates_by_mac_are_reported_once_then_the_end)
{
    Collected c;
    {
        auto ctx = std::make_shared<KvNetSearchDevParamWrapper>(&Collected::on_result, &c, 0, 0);
        ctx->add({with_mac("AA"), with_mac("BB")});
        ctx->add({with_mac("AA")});
        EXPECT_TRUE(c.macs.empty()); // nothing before the last owner lets go
    }
    EXPECT_EQ(c.macs, (std::vector<std::string>{"AA", "BB"}));
    EXPECT_EQ(c.ends, 1);
}

TEST(LanSearchContext, empty_macs_count_as_one_and_nothing_found_still_ends)
{
    Collected c;
    {
        KvNetSearchDevParamWrapper ctx(&Collected::on_result, &c, 0, 0);
        ctx.add({with_mac(""), with_mac(""), with_mac("CC")});
    }
    EXPECT_EQ(c.macs, (std::vector<std::string>{"", "CC"}));
    EXPECT_EQ(c.ends, 1);
    Collected none;
    { KvNetSearchDevParamWrapper ctx(&Collected::on_result, &none, 0, 0); }
    EXPECT_TRUE(none.macs.empty());
    EXPECT_EQ(none.ends, 1);
}

TEST(LanEntries, refused_arguments)
{
    KvNetBoardCastToolParam tool{"{\"ssid\":\"x\",\"ssid_password\":\"y\"}", nullptr, nullptr};
    EXPECT_EQ(KvNetStartBoardCastTool(&tool), nullptr) << "no callback";
    EXPECT_EQ(KvNetStartBoardCastTool(nullptr), nullptr);
    void *h = nullptr;
    KvNetStopBoardCastTool(&h);
    EXPECT_EQ(h, nullptr);
    KvNetStopBoardCastTool(nullptr);

    void *none = nullptr;
    KvNetStopSearchDevice(&none);
    KvNetStopSearchDevice(nullptr);
    EXPECT_EQ(KvNetStartSearchDevice(nullptr), nullptr);

    lan_overrides o;
    o.use_interfaces = true;
    o.interfaces = {htonl(0x7F000001)};
    set_lan_overrides(o);
    Collected c;
    KvNetSearchDeviceParam p{};
    p.start_ip = "127.0.0.2";
    p.end_ip = "127.0.0.5";
    EXPECT_EQ(KvNetStartSearchDevice(&p), nullptr) << "no callback";
    p.callback = &Collected::on_result;
    p.user = &c;
    p.start_ip = "127.0.0.300";
    EXPECT_EQ(KvNetStartSearchDevice(&p), nullptr) << "invalid text";
    p.start_ip = "::1";
    EXPECT_EQ(KvNetStartSearchDevice(&p), nullptr) << "IPv6";
    p.start_ip = "127.0.0.9";
    EXPECT_EQ(KvNetStartSearchDevice(&p), nullptr) << "end below start";
    p.start_ip = "127.0.0.1";
    p.end_ip = "127.1.0.0";
    EXPECT_EQ(KvNetStartSearchDevice(&p), nullptr) << "range too wide";
    o.interfaces.clear();
    set_lan_overrides(o);
    p.end_ip = "127.0.0.5";
    EXPECT_EQ(KvNetStartSearchDevice(&p), nullptr) << "no local address";
    clear_lan_overrides();

    EXPECT_EQ(KvNetSetNewDevInfoEx(nullptr), 0);
    EXPECT_EQ(KvNetSetNewDevInfo(nullptr), 0);
    KvNetSearchDev(nullptr);
    KvNetSearchDevPoint2Point(nullptr);
    KvNetRemoteTestParam t{};
    EXPECT_EQ(KvNetRemoteTest(nullptr, &t), 0);
    EXPECT_EQ(KvNetRemoteTestEx(nullptr, &t), 0u);
    KvNetRemoteTestStopEx(nullptr, &t, 5);
    EXPECT_TRUE(c.macs.empty());
    EXPECT_EQ(c.ends, 0);
}

TEST(LanTool, settings_from_the_json_text)
{
    struct Case {
        const char *json;
        const char *ssid;
        const char *password;
        int interval;
    };
    const Case cases[] = {
        {"{\"ssid\":\"home\",\"ssid_password\":\"secret\",\"send_interval_millisecond\":200}", "home", "secret", 200},
        {"{\"ssid\":\"a\",\"ssid_password\":\"b\",\"send_interval_millisecond\":-5}", "a", "b", 1000},
        {"{\"ssid\":\"a\",\"send_interval_millisecond\":0}", "a", "", 0},
        // An integer is taken as one: absent reads as 0, a fraction as its integer part.
        {"{\"ssid\":\"a\",\"send_interval_millisecond\":250.7}", "a", "", 250},
        {"{\"ssid\":7,\"ssid_password\":[1]}", "", "", 0},
        // No number at all (its reading would throw): repeated as a negative interval is.
        {"{\"ssid\":\"a\",\"send_interval_millisecond\":\"fast\"}", "a", "", 1000},
        // A text that does not parse leaves everything empty and 0.
        {"{\"ssid\":", "", "", 0},
        {"[1,2]", "", "", 0},
    };
    for (const Case &c : cases) {
        const tool_settings t = parse_tool_settings(c.json);
        EXPECT_EQ(t.ssid, c.ssid) << c.json;
        EXPECT_EQ(t.password, c.password) << c.json;
        EXPECT_EQ(t.interval_ms, c.interval) << c.json;
    }
}

TEST(LanTool, body_takes_names_of_one_to_36_bytes)
{
    const std::string n36(36, 'n');
    const std::string n37(37, 'm');
    const std::vector<std::uint8_t> b = build_tool_body(n36, "pw");
    ASSERT_EQ(b.size(), 76u);
    EXPECT_EQ(get_u32(b.data()), 76u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(b.data() + 4), 36), n36) << "no terminator";
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(b.data() + 40)), "pw");
    const std::vector<std::uint8_t> c = build_tool_body(n37, n37);
    EXPECT_EQ(std::vector<std::uint8_t>(c.begin() + 4, c.end()), std::vector<std::uint8_t>(72, 0));
}

namespace {

std::vector<std::uint8_t> tool_answer(std::int32_t own_length, const char *mac)
{
    std::vector<std::uint8_t> p(96, 0);
    put_u32(p.data(), std::uint32_t(own_length));
    const std::uint8_t ip4[4] = {192, 168, 1, 23};
    std::memcpy(p.data() + 4, ip4, 4);
    std::memcpy(p.data() + 8, mac, std::min<std::size_t>(std::strlen(mac), 16));
    std::strcpy(reinterpret_cast<char *>(p.data() + 24), "IPC-X");
    std::strcpy(reinterpret_cast<char *>(p.data() + 60), "V2.1");
    return p;
}

} // namespace

TEST(LanTool, report_holds_what_the_answer_carries)
{
    const auto full = tool_answer(96, "0011-2233-4455");
    EXPECT_EQ(tool_report(full.data(), 96),
              "{\n\t\"device type\" : \"IPC-X\",\n\t\"device version\" : \"V2.1\",\n\t\"ip\" : "
              "\"192.168.1.23\",\n\t\"mac addr\" : \"0011-2233-4455\"\n}");
    // The record's own length of 60 stops before the version field.
    const std::string cut = tool_report(tool_answer(60, "AA").data(), 96);
    EXPECT_NE(cut.find("\"device type\" : \"IPC-X\""), std::string::npos);
    EXPECT_EQ(cut.find("device version"), std::string::npos);
    // No MAC, and a negative own length takes nothing but still reports.
    const std::string none = tool_report(tool_answer(-1, "").data(), 96);
    EXPECT_EQ(none, "{\n\t\"ip\" : \"0.0.0.0\"\n}");
    // Raw MAC bytes are written in the colon form.
    auto raw = tool_answer(96, "");
    const std::uint8_t mac[6] = {0x00, 0x1a, 0xff, 0x02, 0x03, 0x04};
    raw[8] = 0x9c;
    std::memcpy(raw.data() + 9, mac + 1, 5);
    EXPECT_NE(tool_report(raw.data(), 96).find("\"mac addr\" : \"9C:1A:FF:02:03:04\""), std::string::npos);
    // A payload shorter than the length field is taken as it is.
    EXPECT_EQ(tool_report(raw.data(), 2), "{\n\t\"ip\" : \"0.0.0.0\"\n}");
}

TEST(LanInterfaces, loopback_one_is_never_a_source)
{
    for (std::uint32_t a : get_local_interfaces()) {
        in_addr x{};
        x.s_addr = a;
        EXPECT_STRNE(inet_ntoa(x), "127.0.0.1");
    }
}
