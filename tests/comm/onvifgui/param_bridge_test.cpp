// The parameter bridge of an ONVIF device: requests of the parameter pages to
// the adapter's parameter messages and records, and the records back to
// {"data": {...}} replies; the dotted address texts.
#include "FakeOnvifCalls.h"
#include "GuiReceiver.h"
#include "onvif_connection.h"
#include "onvif_param_records.h"

#include "KvWideLetters.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <string>

namespace {

using namespace onvif_param;

// Each test gets its own fake adapter and a connection that is already logged in. The fake is
// declared before the connection, so it is built first and destroyed last.
struct ParamBridge : ::testing::Test {
    FakeOnvifCalls fake;
    onvif_connection conn;
    char buf[4096] = {};

    // An empty JSON object is enough for the login. If the assertion fails, gtest skips the test
    // body but still runs TearDown.
    void SetUp() override
    {
        device_login_param p{};
        p.json = "{}";
        ASSERT_EQ(conn.login(&p), 0);
    }
    // This also runs after a test that has logged out itself, so a second logout has to be
    // harmless.
    void TearDown() override { conn.logout(); }
    // The size defaults to the whole buffer; the test of the reply's limit passes a smaller one to
    // move the boundary without another buffer.
    int query(const std::string &json, int size = sizeof(buf)) { return conn.query_param(json.c_str(), buf, size); }
    // Replies are compared as compact text, so the expected strings list their keys in sorted
    // order, capitals before small letters ("WebPort" before "dns1").
    std::string reply() const { return GuiReceiver::compact(buf); }
};

TEST_F(ParamBridge, plain_queries_turn_answer_records_into_data)
{
    // The base information comes back through the single callback, the other two through the list
    // callback. The records are locals of this script, so the bridge has to take what it needs
    // before the callback returns.
    fake.query_script = [](const KvNetQueryParamParam &q) {
        if (q.message == kMsgBaseInfo) {
            base_info_502 r{};
            r.size = sizeof r;
            std::strcpy(r.DeviceName, "cam");
            std::strcpy(r.MacAddr, "00:11");
            std::strcpy(r.IpAddr, "127.0.0.5");
            r.WebPort = 8080;
            std::strcpy(r.SerialNumberEX, "SN1");
            q.single_callback(&r, q.user);
        } else if (q.message == kMsgLive) {
            live_573 r{};
            r.size = sizeof r;
            std::strcpy(r.ChnName, "door");
            // One byte carries both modes: the high four bits are the date mode and the low four
            // the time mode, so 0x31 must come back as DateMode 3 and TimeMode 1.
            r.DateTimeMode = 0x31;
            r.ChnNamePosX = 704;
            q.list_callback(&r, q.user);
        } else if (q.message == kMsgUpgrade) {
            upgrade_331 r{};
            r.size = sizeof r;
            // The value is above the 32-bit limit of 4294967295; cut to 32 bits it would come back
            // as 705032704.
            r.UploadDelay = 5000000000ull;
            std::strcpy(r.url, "http://x/fw");
            q.list_callback(&r, q.user);
        }
        return true;
    };
    // A request without a flag and one with flag 0 both take the plain query path, which the
    // script above serves.
    const struct {
        const char *request;
        uint32_t message;
        const char *want;
    } rows[] = {
        {R"({"type":"BaseParam"})", kMsgBaseInfo,
         R"({"data":{"DeviceName":"cam","HardwareVer":"","IpAddr":"127.0.0.5","MacAddr":"00:11","SerialNumberEX":"SN1","SoftwareVer":"","WebPort":8080}})"},
        {R"({"type":"LiveParam","flag":0})", kMsgLive,
         R"({"data":{"ChnName":"door","ChnNamePosX":704,"ChnNamePosY":0,"DateMode":3,"DateTimePosX":0,"DateTimePosY":0,"ShowChnNameFlag":0,"ShowDateTimeFlag":0,"TimeMode":1}})"},
        {R"({"type":"Upgrade"})", kMsgUpgrade,
         R"({"data":{"ExpectedDownTime":0,"UploadDelay":5000000000,"url":"http://x/fw"}})"},
    };
    for (const auto &row : rows) {
        ASSERT_EQ(query(row.request), 0) << row.request;
        EXPECT_EQ(fake.calls().back().numbers[0], long(row.message));
        EXPECT_EQ(reply(), row.want);
    }
}

TEST_F(ParamBridge, preset_answers_pass_through_as_data_and_a_non_object_gives_an_empty_reply)
{
    // The script holds this string by reference, so assigning to it further down changes what the
    // next query is answered.
    std::string answer = R"({"presets":[{"name":"p1","token":"5"}]})";
    fake.query_script = [&answer](const KvNetQueryParamParam &q) {
        // An item size of 0 goes with an answer that is JSON text and not a record of fixed size.
        EXPECT_EQ(q.list_item_size, 0u);
        q.list_callback(answer.c_str(), q.user);
        // A null item after the answer must not crash the bridge or wipe out the presets already
        // received.
        q.list_callback(nullptr, q.user);
        return true;
    };
    ASSERT_EQ(query(R"({"type":"PTZPreset"})"), 0);
    EXPECT_EQ(reply(), R"({"data":{"presets":[{"name":"p1","token":"5"}]}})");
    answer = "[1]";
    // The buffer is filled first, so an empty string afterwards proves that the bridge wrote the
    // terminating zero itself. The query still counts as a success.
    std::memset(buf, 'x', sizeof buf);
    ASSERT_EQ(query(R"({"type":"PTZPreset"})"), 0);
    EXPECT_STREQ(buf, "");
}

// The PTZ panel asks for the presets of its channel: the query names that
// channel in the line's 256-bit channel mask (bit c % 32 of word c / 32).
TEST_F(ParamBridge, a_query_names_the_requests_channel_in_its_mask)
{
    // The mask is copied while the query runs, so the checks do not depend on the request's
    // pointer after it returns.
    struct Seen {
        bool mask = false;
        uint32_t length = 0;
        uint32_t words[8] = {};
    } seen;
    fake.query_script = [&seen](const KvNetQueryParamParam &q) {
        // Start from nothing for each query; otherwise the mask of an earlier row could satisfy a
        // row that expects none.
        seen = Seen{};
        if (q.channels) {
            seen.mask = true;
            seen.length = q.channels->length;
            std::memcpy(seen.words, q.channels->mask, sizeof seen.words);
        }
        q.list_callback(R"({"presets":[]})", q.user);
        return true;
    };
    // Channel 255 is the last one the mask can name: 255 / 32 is word 7 and 255 % 32 is bit 31,
    // hence 0x80000000. A channel that is missing, out of range or given as text leads to a query
    // without a mask, not to a failure.
    const struct {
        const char *request;
        bool mask;
        int word;
        uint32_t bits;
    } rows[] = {
        {R"({"type":"PTZPreset","flag":0,"channel":0})", true, 0, 0x1u},
        {R"({"type":"PTZPreset","flag":0,"channel":3})", true, 0, 0x8u},
        {R"({"type":"PTZPreset","flag":0,"channel":31})", true, 0, 0x80000000u},
        {R"({"type":"PTZPreset","flag":0,"channel":32})", true, 1, 0x1u},
        {R"({"type":"PTZPreset","flag":0,"channel":255})", true, 7, 0x80000000u},
        {R"({"type":"PTZPreset","flag":0})", false, 0, 0},
        {R"({"type":"PTZPreset","flag":0,"channel":256})", false, 0, 0},
        {R"({"type":"PTZPreset","flag":0,"channel":-1})", false, 0, 0},
        {R"({"type":"PTZPreset","flag":0,"channel":"2"})", false, 0, 0},
    };
    for (const auto &row : rows) {
        ASSERT_EQ(query(row.request), 0) << row.request;
        ASSERT_EQ(seen.mask, row.mask) << row.request;
        if (!row.mask)
            continue;
        EXPECT_EQ(seen.length, uint32_t(sizeof(KvNetChannelMask))) << row.request;
        // The other seven words must be zero, or the query would name further channels as well.
        for (int w = 0; w < 8; ++w)
            EXPECT_EQ(seen.words[w], w == row.word ? row.bits : 0u) << row.request << " word " << w;
    }
}

TEST_F(ParamBridge, extended_queries_read_the_network_record_and_refusals_give_minus_one)
{
    // With flag 1 the answer is written straight into the caller's memory at q.single and no
    // callback is used. Returning false stands for a refusal, which the bridge reports as -1.
    fake.query_ex_script = [](KvNetQueryParamParamEx &q) {
        if (q.message != kMsgNetwork)
            return false;
        // The room has to be checked before the copy below, which writes a whole network record.
        EXPECT_GE(q.single_size, sizeof(network_511));
        network_511 r{};
        const uint8_t ip[4] = {192, 168, 1, 10};
        std::memcpy(r.IPAddr, ip, 4);
        r.NetMask[0] = 255;
        r.Port = 9000;
        r.WebPort = 80;
        r.EnableDHCP = 1;
        std::memcpy(q.single, &r, sizeof r);
        return true;
    };
    ASSERT_EQ(query(R"({"type":"NetworkParam","flag":1})"), 0);
    EXPECT_EQ(reply(),
              R"({"data":{"EnableDHCP":1,"GateWay":"0.0.0.0","IPAddr":"192.168.1.10","NetMask":"255.0.0.0","NetworkMode":0,"Port":9000,"WebPort":80,"dns1":"0.0.0.0"}})");
    // The adapter refuses the general settings; a missing flag takes the plain path (no such group there).
    EXPECT_EQ(query(R"({"type":"GeneralParam","flag":1})"), -1);
    EXPECT_EQ(query(R"({"type":"NetworkParam"})"), -1);
    EXPECT_EQ(query(R"({"type":"Nothing"})"), -1);
    // Text that does not parse gives -3, which keeps it apart from the -1 of a group that is
    // unknown or refused.
    EXPECT_EQ(query("not json"), -3);
}

TEST_F(ParamBridge, reply_must_fit_with_its_terminating_zero)
{
    // The script accepts the query and fills in nothing, as this test needs a reply of stable
    // length and not its content.
    fake.query_ex_script = [](KvNetQueryParamParamEx &) { return true; };
    ASSERT_EQ(query(R"({"type":"Other","flag":1})"), 0);
    const std::string text = buf;
    std::memset(buf, 'x', sizeof buf);
    // A size equal to the text's length leaves no place for the zero, so the result is -6 and the
    // buffer stays untouched; one byte more is enough.
    EXPECT_EQ(query(R"({"type":"Other","flag":1})", int(text.size())), -6);
    EXPECT_EQ(buf[0], 'x');
    EXPECT_EQ(query(R"({"type":"Other","flag":1})", int(text.size() + 1)), 0);
    EXPECT_EQ(std::string(buf), text);
}

TEST_F(ParamBridge, live_set_packs_name_and_modes_into_the_573_record)
{
    const std::string name30(30, 'n');
    // DateMode 17 is 0x11 and does not fit its four bits. Its low four bits, 1, are kept and
    // joined with TimeMode 1, which gives the 0x11 expected below.
    const std::string req = R"({"type":"LiveParam","ChnName":")" + name30 +
                            R"(","DateMode":17,"TimeMode":1,"ShowDateTimeFlag":1,"ChnNamePosX":12,"DateTimePosY":34})";
    ASSERT_EQ(conn.set_param(req.c_str(), nullptr), 0);
    EXPECT_EQ(fake.last_set.message, kMsgLive);
    // The live record travels as a list item, unlike the network record, which goes in the single
    // field. Its size is asserted before the bytes are copied into a struct.
    ASSERT_EQ(fake.last_set_items.size(), sizeof(live_573));
    live_573 r{};
    std::memcpy(&r, fake.last_set_items.data(), sizeof r);
    // Of the 30 letters 24 are kept, and reading the field as a C string relies on a zero
    // following them.
    EXPECT_EQ(std::string(r.ChnName), std::string(24, 'n'));
    EXPECT_EQ(r.DateTimeMode, 0x11);
    EXPECT_EQ(r.ShowDateTimeFlag, 1);
    EXPECT_EQ(r.ChnNamePosX, 12);
    EXPECT_EQ(r.DateTimePosY, 34);
}

// The channel name goes to the camera as the overlay's text, at most 24
// bytes of it: of 名 and 😀 23 and 24 bytes go whole, one byte more is cut
// before the letter that does not fit (the Live page's field takes no more
// than 24, so this is what a request from elsewhere gets), never inside it.
TEST_F(ParamBridge, live_set_never_sends_half_a_letter_of_the_name)
{
    constexpr std::size_t room = 24;
    for (const std::string &letter : kvtest::wideLetters()) {
        for (std::size_t bytes : {room - 1, room, room + 1}) {
            SCOPED_TRACE(std::to_string(letter.size()) + "-byte letters, " + std::to_string(bytes) + " bytes");
            Json::Value req(Json::objectValue);
            req["type"] = "LiveParam";
            // The JSON writer builds this request, so the wide letters are quoted correctly
            // whatever their bytes are.
            req["ChnName"] = kvtest::lettersOf(bytes, letter);
            ASSERT_EQ(conn.set_param(Json::writeString(Json::StreamWriterBuilder(), req).c_str(), nullptr), 0);
            ASSERT_EQ(fake.last_set_items.size(), sizeof(live_573));
            live_573 r{};
            std::memcpy(&r, fake.last_set_items.data(), sizeof r);
            EXPECT_EQ(std::string(r.ChnName), kvtest::keptOf(bytes, letter, room));
        }
    }
}

TEST_F(ParamBridge, network_set_converts_addresses_and_refuses_one_that_is_no_address)
{
    ASSERT_EQ(conn.set_param(R"({"type":"NetworkParam","IPAddr":"10.1.2.3","NetMask":"255.255.255.0",
        "GateWay":"10.1.2.1","dns1":"8.8.8.8","NetworkMode":1,"WebPort":80,"Port":9000})", nullptr), 0);
    ASSERT_EQ(fake.last_set_single.size(), sizeof(network_511));
    network_511 r{};
    std::memcpy(&r, fake.last_set_single.data(), sizeof r);
    EXPECT_EQ(onvif_connection::byteToQString(r.IPAddr, 4), "10.1.2.3");
    EXPECT_EQ(onvif_connection::byteToQString(r.NetMask, 4), "255.255.255.0");
    EXPECT_EQ(onvif_connection::byteToQString(r.dns1, 4), "8.8.8.8");
    EXPECT_EQ(r.NetworkMode, 1);
    EXPECT_EQ(r.Port, 9000u);

    // 300 would be stored as 44: the camera would move to another address.
    const int sets = fake.count("set_param");
    // The count of adapter calls is compared before and after, since a refused address must stop
    // the whole request before anything is sent. In the second request a valid IPAddr does not
    // save the bad gateway.
    EXPECT_EQ(conn.set_param(R"({"type":"NetworkParam","IPAddr":"300.1.1.1"})", nullptr), -3);
    EXPECT_EQ(conn.set_param(R"({"type":"NetworkParam","IPAddr":"1.1.1.1","GateWay":"1.-2.1.1"})", nullptr), -3);
    EXPECT_EQ(fake.count("set_param"), sets);
}

TEST_F(ParamBridge, set_groups_and_their_results)
{
    // The row before the unknown type leaves kMsgRestore behind as the last message, so finding 0
    // there shows that an unknown type is still passed on, with message 0.
    const struct {
        const char *request;
        bool answer;
        int want;
        uint32_t message;
    } rows[] = {
        {R"({"type":"Reboot"})", true, 0, kMsgReboot},
        {R"({"type":"Restore"})", true, 0, kMsgRestore},
        {R"({"type":"Restore"})", false, -1, kMsgRestore},
        {R"({"type":"Unknown"})", false, -1, 0},
    };
    for (const auto &row : rows) {
        fake.set_answer = row.answer;
        EXPECT_EQ(conn.set_param(row.request, nullptr), row.want) << row.request;
        EXPECT_EQ(fake.last_set.message, row.message);
        // These commands carry no record, so the adapter must see a null pointer.
        EXPECT_EQ(fake.last_set.single, nullptr);
    }
    // A JSON array parses but is no request object, so it gives -3. After the logout even
    // well-formed requests give -1.
    EXPECT_EQ(conn.set_param("[]", nullptr), -3);
    conn.logout();
    EXPECT_EQ(conn.set_param(R"({"type":"Reboot"})", nullptr), -1);
    EXPECT_EQ(conn.query_param(R"({"type":"BaseParam"})", buf, sizeof buf), -1);
}

TEST(AddressText, dotted_text_to_four_bytes)
{
    const struct {
        const char *text;
        bool ok;
        uint8_t want[4];
    } rows[] = {
        {"192.168.1.10", true, {192, 168, 1, 10}},
        {"192.168.1", true, {192, 168, 1, 9}},      // the fourth byte stays as it was
        {"a.b.c.d", true, {0, 0, 0, 0}},
        {"1.2.3.4.5", true, {1, 2, 3, 4}},
        {"300.1.1.1", false, {9, 9, 9, 9}},
        {"1.2.3.256", false, {9, 9, 9, 9}},
        {"1.2.3.-1", false, {9, 9, 9, 9}},
    };
    for (const auto &row : rows) {
        uint8_t out[4] = {9, 9, 9, 9};
        EXPECT_EQ(onvif_connection::QStringTobyte(row.text, out), row.ok) << row.text;
        EXPECT_EQ(0, std::memcmp(out, row.want, 4)) << row.text;
    }
    const uint8_t bytes[4] = {192, 168, 1, 10};
    EXPECT_EQ(onvif_connection::byteToQString(bytes, 4), "192.168.1.10");
    EXPECT_EQ(onvif_connection::byteToQString(bytes, 0), "");
}

} // namespace
