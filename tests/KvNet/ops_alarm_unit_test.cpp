// Alarm request and alarm parameter channel: reply parsing, message layouts
// and the argument checks of the C interface.
#include "DevConnection.h"
#include "KvNetAlarm.h"
#include "KvNetConnection.h"
#include "alarm_param_info.h"
#include "alarm_request.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// These tests call the parsing and message-building functions directly and compare the results
// with literal bytes and strings, without a simulated device. Most are tables whose rows pair an
// input with its expected outcome, and the row is printed or named on failure. Real connection
// handles appear only where the choice of sending in pieces depends on the login parameters. The
// last test passes null arguments to the C interface.
struct BodyCase {
    const char *name;
    const char *body;
    // When this is false, type and text are not compared, and their values in the row mean
    // nothing.
    bool delivered;
    int type;
    const char *text;
};

class AlarmBodyTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(AlarmBodyTest, reports_the_data_member_with_its_type)
{
    const BodyCase &c = GetParam();
    std::string text;
    std::uint8_t type = 0;
    EXPECT_EQ(kvnet::parse_alarm_body(c.body, text, type), c.delivered);
    if (c.delivered) {
        EXPECT_EQ(int(type), c.type);
        EXPECT_EQ(text, c.text);
    }
}

// The expected text is the data member written out again with tabs, not a copy of the body. Its
// members come out sorted by name, so FaceInfo stands before PlateInfo although the body has them
// the other way round. A null FaceInfo does not make the report a face, giving type 7 here, but it
// stays in the text. An empty object or array counts as no data.
INSTANTIATE_TEST_SUITE_P(
    Bodies, AlarmBodyTest,
    ::testing::Values(
        BodyCase{"face", R"({"data":{"FaceInfo":{"a":1}}})", true, 1, "{\n\t\"FaceInfo\" : \n\t{\n\t\t\"a\" : 1\n\t}\n}"},
        BodyCase{"object", R"({"data":{"SnapedObjInfo":[2]}})", true, 2, "{\n\t\"SnapedObjInfo\" : \n\t[\n\t\t2\n\t]\n}"},
        BodyCase{"plate", R"({"data":{"PlateInfo":"x"}})", true, 7, "{\n\t\"PlateInfo\" : \"x\"\n}"},
        BodyCase{"other", R"({"data":{"Other":1}})", true, 255, "{\n\t\"Other\" : 1\n}"},
        BodyCase{"face_and_plate", R"({"data":{"PlateInfo":1,"FaceInfo":2}})", true, 1,
                 "{\n\t\"FaceInfo\" : 2,\n\t\"PlateInfo\" : 1\n}"},
        BodyCase{"null_face_is_not_a_face", R"({"data":{"FaceInfo":null,"PlateInfo":1}})", true, 7,
                 "{\n\t\"FaceInfo\" : null,\n\t\"PlateInfo\" : 1\n}"},
        BodyCase{"data_null", R"({"data":null})", false, 0, ""},
        BodyCase{"data_empty_object", R"({"data":{}})", false, 0, ""},
        BodyCase{"data_empty_array", R"({"data":[]})", false, 0, ""},
        BodyCase{"no_data", R"({"other":1})", false, 0, ""},
        BodyCase{"not_json", "<html>busy</html>", false, 0, ""},
        BodyCase{"truncated_json", R"({"data":{"FaceInfo":)", false, 0, ""},
        BodyCase{"top_level_array", R"([{"data":1}])", false, 0, ""}),
    [](const ::testing::TestParamInfo<BodyCase> &i) { return std::string(i.param.name); });

TEST(AlarmMessages, subscription_payloads_have_the_device_layout)
{
    std::uint8_t p[kvnet::alarm_subscribe_payload_size];
    kvnet::build_alarm_subscribe_payload(0x11223344u, p);
    // The report kind 5 is at offset 4 and the login value at offset 8, low byte first: 0x11223344
    // becomes 44 33 22 11.
    const std::uint8_t want[12] = {0, 0, 0, 0, 5, 0, 0, 0, 0x44, 0x33, 0x22, 0x11};
    // The explicit length matters, as the zero bytes would otherwise end the strings at once.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(p), 12), std::string(reinterpret_cast<const char *>(want), 12));

    const auto s = kvnet::build_alarm_param_subscription(0xA1B2C3D4u);
    ASSERT_EQ(s.size(), 264u);
    // The message begins with its own total size, then the login value; the remaining 256 bytes
    // are zero.
    EXPECT_EQ(kvnet::get_u32(s.data()), 264u);
    EXPECT_EQ(kvnet::get_u32(s.data() + 4), 0xA1B2C3D4u);
    for (std::size_t i = 8; i < s.size(); ++i)
        ASSERT_EQ(s[i], 0) << i;
}

TEST(AlarmMessages, large_texts_go_in_pieces_only_by_identifier_without_ddns)
{
    // The limit itself still goes in one message: 102400 is sent whole and 102401 in pieces.
    // Without an identifier login even 200016 is sent whole.
    struct Row {
        bool id_without_ddns;
        std::size_t total;
        bool pieces;
    } rows[] = {
        {true, 200016, true}, {false, 200016, false}, {true, 102400, false}, {false, 102400, false},
        {true, 102401, true},
    };
    for (const Row &r : rows)
        EXPECT_EQ(kvnet::alarm_param_sent_in_pieces(r.id_without_ddns, r.total), r.pieces)
            << r.id_without_ddns << " " << r.total;
}

TEST(AlarmMessages, poll_request_carries_cookie_and_token_only_together)
{
    struct Row {
        const char *cookie;
        const char *token;
        bool sent;
    } rows[] = {{"session=1", "tok", true}, {"", "tok", false}, {"session=1", "", false}, {"", "", false}};
    for (const Row &r : rows) {
        const auto req = kvnet::build_alarm_poll_request("192.168.1.20", r.cookie, r.token);
        EXPECT_EQ(req.method(), boost::beast::http::verb::post);
        EXPECT_EQ(std::string(req.target()), "/API/AI/processAlarm/Get");
        EXPECT_EQ(std::string(req[boost::beast::http::field::host]), "192.168.1.20");
        EXPECT_EQ(std::string(req[boost::beast::http::field::user_agent]), "Boost.Beast/266");
        EXPECT_EQ(req.count(boost::beast::http::field::cookie), r.sent ? 1u : 0u) << r.cookie << "|" << r.token;
        EXPECT_EQ(req.count("X-csrftoken"), r.sent ? 1u : 0u) << r.cookie << "|" << r.token;
        // The poll is a POST without a body, so it has neither of the two content headers.
        EXPECT_EQ(req.count(boost::beast::http::field::content_type), 0u);
        EXPECT_EQ(req.count(boost::beast::http::field::content_length), 0u);
    }
}

// A device at an IPv6 address is named in brackets, as a Host header writes
// it; "Host: 2001:db8::7" is no header a server reads.
TEST(AlarmMessages, poll_request_names_an_ipv6_host_in_brackets)
{
    // The colons of an IPv6 address call for the brackets, and a zone such as %eth0 stays inside
    // them. Host names pass unchanged, as IPv4 addresses do.
    const struct {
        const char *ip;
        const char *host;
    } rows[] = {{"192.168.1.20", "192.168.1.20"}, {"2001:db8::7", "[2001:db8::7]"}, {"fe80::1%eth0", "[fe80::1%eth0]"},
                {"recorder.example", "recorder.example"}};
    for (const auto &r : rows)
        EXPECT_EQ(std::string(kvnet::build_alarm_poll_request(r.ip, "", "")[boost::beast::http::field::host]), r.host);
}

// No device has to answer: the start gives a handle, and the check is made without waiting for a
// login. A missing directory server is not enough for pieces, as login types 0 and 23 have none
// either and expect false; type 2 without one expects true.
TEST(AlarmMessages, pieces_only_for_identifier_logins_without_a_directory_server)
{
    struct Row {
        const char *name;
        uint32_t login_type;
        const char *address;
        const char *ddns;
        bool want;
    } rows[] = {
        {"by_address", 0, "192.168.1.20", nullptr, false},
        {"identifier_without_ddns", 2, "DEV-UID-1", nullptr, true},
        {"identifier_with_directory", 1, "DEV-UID-1", "dir.example", false},
        {"ddns_name", 23, "cam.ddns.example", nullptr, false},
    };
    for (const Row &r : rows) {
        KvNetConnectionParamV1 p{};
        p.ip_or_id = r.address;
        p.port = 9000;
        p.user = "admin";
        p.password = "x";
        p.login_type = r.login_type;
        p.ddns_id_server_addr = r.ddns;
        void *h = KvNetConnectionStartV1(&p);
        ASSERT_NE(h, nullptr) << r.name;
        // EXPECT rather than ASSERT lets a wrong row go on to the stop below, so its connection is
        // not left running.
        EXPECT_EQ(kvnet::connection_id_without_ddns(static_cast<kvnet::DevConnection *>(h)), r.want) << r.name;
        KvNetConnectionStop(&h);
    }
}

void no_data(const char *, int, void *) {}

TEST(AlarmInterface, null_arguments_are_refused_without_effect)
{
    AlarmRequestInfo info{};
    // Its address serves as a non-null handle that is no connection. That works only because the
    // interface checks the other arguments before it uses the handle.
    int dummy = 0;
    EXPECT_EQ(KvNetStartAlarmRequestInfo(nullptr, &info), nullptr);
    EXPECT_EQ(KvNetStartAlarmRequestInfo(&dummy, nullptr), nullptr);
    KvNetStopAlarmRequestInfo(nullptr);
    void *none = nullptr;
    KvNetStopAlarmRequestInfo(&none);

    AlarmParamInfo pinfo{};
    EXPECT_EQ(KvNetStartAlarmParamInfo(&dummy, &pinfo), nullptr) << "the data callback is required";
    // With the callback set, the next two refusals can come only from the null argument.
    pinfo.data_callback = &no_data;
    EXPECT_EQ(KvNetStartAlarmParamInfo(nullptr, &pinfo), nullptr);
    EXPECT_EQ(KvNetStartAlarmParamInfo(&dummy, nullptr), nullptr);
    KvNetSendAlarmParamJson(nullptr, nullptr);
    KvNetStopAlarmParamInfo(nullptr);
    KvNetStopAlarmParamInfo(&none);
    KvNetAlarmSubscribe(nullptr, 1);
}

} // namespace
