// LAN search and modification and the remote tests of the wrapper without a
// network: the variant codes, the JSON report of a search answer (as the GUI
// compares it), the change and range records, the search's result function,
// the binary requests of the remote tests and the JSON of their answers.
#include "CKvDevice.h"
#include "CParamRemoteTest.h"
#include "remote_test_format.h"
#include "search_modify.h"
#include "wrap_test_util.h"
#include "KvWideLetters.h"

#include "kv_sdk_wrapper.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <arpa/inet.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using kvwrap::build_remote_test_request;
using kvwrap::remote_test_answer;
using kvwrap::remote_test_call;

namespace {

using kvwraptest::parse;

// Uses the default settings of the writer: tabs, line breaks and a space on both sides of the
// colon, the form the GUI compares with.
std::string styled(const Json::Value &v)
{
    Json::StreamWriterBuilder b;
    return Json::writeString(b, v);
}

// An empty indentation removes line breaks and spaces, so an expected answer fits on one line.
// Keys come out sorted, so the expected texts list them alphabetically and not in record order.
std::string compact(const Json::Value &v)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

// Clears the field first and then copies at most its width: a shorter text is followed by zeros, a
// text as long as the field has no terminator. r is passed only to show which record the field
// belongs to.
void put(SearchDevRsp &r, char *field, std::size_t width, const std::string &text)
{
    (void)r;
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

// Several numbers are chosen so that a wrong signedness changes the report: device_id 4000000000
// does not fit a signed 32-bit number, rtsp_port 65000 does not fit a signed 16-bit one, and
// net_interface and analog_channel_num are negative.
SearchDevRsp full_answer()
{
    SearchDevRsp r;
    std::memset(&r, 0, sizeof r);
    put(r, r.ip, sizeof r.ip, "192.168.1.64");
    put(r, r.host_name, sizeof r.host_name, "nvr-hall");
    put(r, r.netmask, sizeof r.netmask, "255.255.255.0");
    put(r, r.gateway, sizeof r.gateway, "192.168.1.1");
    put(r, r.dns1, sizeof r.dns1, "8.8.8.8");
    put(r, r.dns2, sizeof r.dns2, "8.8.4.4");
    r.media_port = 9000;
    r.web_port = 80;
    r.net_mode = 2;
    put(r, r.device_type, sizeof r.device_type, "NVR");
    // Equals 18364758544493064720 in decimal, which is above the largest signed 64-bit number, so
    // it has to be reported as unsigned.
    r.device_type_ull = 0xFEDCBA9876543210ULL;
    put(r, r.device_version, sizeof r.device_version, "V8.2.4");
    r.device_id = 4000000000u;
    put(r, r.device_name, sizeof r.device_name, "Hall");
    put(r, r.mac_addr, sizeof r.mac_addr, "00:23:63:AA:BB:CC");
    r.channel_num = 16;
    r.version = 200;
    r.net_interface = -2;
    put(r, r.p2p_id, sizeof r.p2p_id, "RSV123456789");
    put(r, r.manufacturer, sizeof r.manufacturer, "Lumi");
    r.rtsp_port = 65000;
    r.analog_channel_num = -1;
    r.sys_year = 2024;
    r.sys_month = 5;
    r.sys_day = 6;
    r.sys_hour = 23;
    r.sys_minute = 59;
    r.sys_second = 0;
    r.first_login = 1;
    r.sys_channel_num = 32;
    return r;
}

using Reports = kvwraptest::ReportTexts;

} // namespace

TEST(LanWrapper, oem_type_texts_map_exactly)
{
    // Several texts share a code, for example "qiv" and "B09". The match is exact: another case, a
    // trailing space or an empty text falls back to 0, the code of "default".
    const struct {
        const char *text;
        int code;
    } rows[] = {{"default", 0}, {"qiv", 2},  {"B09", 2},  {"plumvane", 3}, {"B29", 3},  {"welgar", 4},
                {"B14", 4},     {"sorbell", 6}, {"B25", 6}, {"nuvix", 7},    {"B07", 7},  {"qel", 8},
                {"C61", 8},     {"Z52", 11}, {"E41-6", 12}, {"V18", 13},     {"B06", 15}, {"b14", 0},
                {"e41-6", 0},   {"QIV", 0},  {"", 0},     {"B14 ", 0}};
    for (const auto &r : rows)
        EXPECT_EQ(search_modify::oem_code(r.text), r.code) << r.text;
}

TEST(LanWrapper, device_report_text_as_the_gui_compares_it)
{
    // net_mode 2 appears here as "static", and month 5 and day 6 are padded to two digits. The
    // keys are in the writer's alphabetical order, so a renamed key also moves its line.
    const std::string expected =
        "{\n"
        "\t\"analogy channel number\" : -1,\n"
        "\t\"channel number\" : 16,\n"
        "\t\"device id\" : 4000000000,\n"
        "\t\"device name\" : \"Hall\",\n"
        "\t\"device type\" : \"NVR\",\n"
        "\t\"device type ull\" : 18364758544493064720,\n"
        "\t\"device version\" : \"V8.2.4\",\n"
        "\t\"dns1\" : \"8.8.8.8\",\n"
        "\t\"dns2\" : \"8.8.4.4\",\n"
        "\t\"gateway\" : \"192.168.1.1\",\n"
        "\t\"host name\" : \"nvr-hall\",\n"
        "\t\"ip\" : \"192.168.1.64\",\n"
        "\t\"mac addr\" : \"00:23:63:AA:BB:CC\",\n"
        "\t\"manufacture\" : \"Lumi\",\n"
        "\t\"media port\" : 9000,\n"
        "\t\"net interface\" : -2,\n"
        "\t\"netmask\" : \"255.255.255.0\",\n"
        "\t\"network mode\" : \"static\",\n"
        "\t\"p2p id\" : \"RSV123456789\",\n"
        "\t\"rtsp port\" : 65000,\n"
        "\t\"sys_channel_num\" : 32,\n"
        "\t\"system time\" : \"2024-05-06 23:59:00\",\n"
        "\t\"version\" : 200,\n"
        "\t\"web port\" : 80\n"
        "}";
    EXPECT_EQ(styled(search_modify::device_report(full_answer())), expected);
}

TEST(LanWrapper, system_time_only_when_plausible_and_modes_by_number)
{
    // Each row marked false breaks one limit and keeps the other fields valid: month 13 and 0, day
    // 0 and 32, hour 24, minute 60, second 60. The two true rows are the highest and lowest
    // accepted values.
    const struct {
        int month, day, hour, minute, second;
        bool present;
    } rows[] = {{13, 1, 0, 0, 0, false}, {0, 1, 0, 0, 0, false}, {1, 0, 0, 0, 0, false},  {1, 32, 0, 0, 0, false},
                {1, 31, 24, 0, 0, false}, {1, 31, 23, 60, 0, false}, {1, 31, 23, 59, 60, false},
                {12, 31, 23, 59, 59, true}, {1, 1, 0, 0, 0, true}};
    for (const auto &row : rows) {
        SearchDevRsp r = full_answer();
        r.sys_year = 0; // the year is not checked
        r.sys_month = std::uint8_t(row.month);
        r.sys_day = std::uint8_t(row.day);
        r.sys_hour = std::uint8_t(row.hour);
        r.sys_minute = std::uint8_t(row.minute);
        r.sys_second = std::uint8_t(row.second);
        const Json::Value j = search_modify::device_report(r);
        EXPECT_EQ(j.isMember("system time"), row.present) << row.month << "/" << row.day << " " << row.hour;
    }
    const char *modes[] = {"dhcp", "pppoe", "static", "unknown", "unknown"};
    for (std::uint32_t m = 0; m < 5; ++m) {
        SearchDevRsp r = full_answer();
        // Turns the loop index into the mode to try: 0, 1 and 2 stand for themselves, 3 becomes 5
        // and 4 becomes the largest 32-bit number. The last two must both read as unknown.
        r.net_mode = m == 4 ? 0xFFFFFFFFu : m + (m == 3 ? 2 : 0);
        EXPECT_EQ(search_modify::device_report(r)["network mode"].asString(), modes[m]) << m;
    }
    // A MAC text that fills its field is reported whole.
    SearchDevRsp r = full_answer();
    // With all 36 bytes filled there is no terminator, so the report has to stop at the width of
    // the field instead of searching for a zero.
    std::memset(r.mac_addr, 'M', sizeof r.mac_addr);
    EXPECT_EQ(search_modify::device_report(r)["mac addr"].asString(), std::string(36, 'M'));
}

TEST(LanWrapper, modify_record_from_the_request)
{
    const Json::Value req = parse(R"({"user":"admin","password":"pw12345","original ip":"192.168.1.64",
        "change ip":"192.168.1.65","netmask":"255.255.255.0","gateway":"192.168.1.1","dns1":"8.8.8.8",
        "dns2":"1.1.1.1","mac addr":"00:23:63:AA:BB:CC","device type ull":18364758544493064720,
        "media port":9000,"web port":8080,"network mode":"pppoe","point to point":true})");
    const KvNetNewDevInfo info = search_modify::modify_record(req);
    // Compared over 16 bytes, not as a C string, so that the zeros after "12" are checked too.
    EXPECT_EQ(std::string(info.head, 16), std::string("12") + std::string(14, '\0'));
    EXPECT_STREQ(info.user, "admin");
    EXPECT_STREQ(info.password, "pw12345");
    // inet_addr gives the address in network byte order, and the record is expected to hold it
    // that way, without a swap.
    EXPECT_EQ(info.original_ip, inet_addr("192.168.1.64"));
    EXPECT_EQ(info.new_ip, inet_addr("192.168.1.65"));
    EXPECT_EQ(info.netmask, inet_addr("255.255.255.0"));
    EXPECT_EQ(info.gateway, inet_addr("192.168.1.1"));
    EXPECT_EQ(info.dns1, inet_addr("8.8.8.8"));
    EXPECT_EQ(info.dns2, inet_addr("1.1.1.1"));
    EXPECT_STREQ(info.mac_addr, "00:23:63:AA:BB:CC");
    EXPECT_EQ(info.device_type_ull, 18364758544493064720ULL);
    EXPECT_EQ(info.media_port, 9000);
    EXPECT_EQ(info.web_port, 8080);
    EXPECT_EQ(info.net_mode, 1);
    EXPECT_EQ(info.fixed1, 1);
    EXPECT_EQ(info.fixed2, 0);
    EXPECT_EQ(info.point_to_point, 1);
    const auto *b = reinterpret_cast<const std::uint8_t *>(&info);
    // The bytes from 228 to the end have no key in the request, so they must be zero and not carry
    // whatever was in memory.
    for (std::size_t i = 228; i < sizeof info; ++i)
        ASSERT_EQ(b[i], 0) << "byte " << i;
}

TEST(LanWrapper, modify_record_defaults_and_bad_addresses)
{
    // "Static" with a capital gives mode 0, the same as "dhcp", as the match is case-sensitive. An
    // address must have four decimal parts up to 255: inet_addr alone would accept "10.0.0" and
    // "0x0a.0.0.7", so a stricter check has to come before it. A number instead of a text gives 0
    // as well.
    const struct {
        const char *json;
        std::uint8_t mode;
        std::uint8_t p2p;
        std::uint32_t original;
    } rows[] = {
        {R"({"network mode":"Static","original ip":"10.0.0.300"})", 0, 0, 0},
        {R"({"network mode":"dhcp","point to point":false,"original ip":"10.0.0"})", 0, 0, 0},
        {R"({"network mode":"static","point to point":true,"original ip":"10.0.0.7"})", 2, 1, inet_addr("10.0.0.7")},
        {R"({"original ip":"0x0a.0.0.7"})", 0, 0, 0},
        {R"({"original ip":7})", 0, 0, 0},
    };
    for (const auto &r : rows) {
        const KvNetNewDevInfo info = search_modify::modify_record(parse(r.json));
        EXPECT_EQ(info.net_mode, r.mode) << r.json;
        EXPECT_EQ(info.point_to_point, r.p2p) << r.json;
        EXPECT_EQ(info.original_ip, r.original) << r.json;
        EXPECT_EQ(info.fixed1, 1) << r.json;
    }
    // A field holds its text without terminator when full. A longer MAC
    // text is cut before the letter that does not fit whole; a longer user
    // name or password is not sent (cut, it would be another one): 名 and 😀
    // at N - 1, N and N + 1 bytes of the 64- and 40-byte fields.
    for (const std::string &letter : kvtest::wideLetters()) {
        for (int offset : {-1, 0, 1}) {
            SCOPED_TRACE(std::to_string(offset) + " byte(s) past the fields, letters of " + std::to_string(letter.size()));
            Json::Value req(Json::objectValue);
            req["user"] = kvtest::lettersOf(64 + offset, letter);
            req["password"] = kvtest::lettersOf(64 + offset, letter);
            req["mac addr"] = kvtest::lettersOf(40 + offset, letter);
            const KvNetNewDevInfo info = search_modify::modify_record(req);
            // At 63 and 64 bytes the text is expected unchanged; at 65 the field must be empty,
            // not shortened.
            const std::string whole = offset <= 0 ? kvtest::lettersOf(64 + offset, letter) : std::string();
            // strnlen is bounded by the field, since a text of 64 bytes leaves no terminator to
            // stop at.
            EXPECT_EQ(std::string(info.user, strnlen(info.user, 64)), whole);
            EXPECT_EQ(std::string(info.password, strnlen(info.password, 64)), whole);
            // Unlike the two fields above, a MAC text of 41 bytes is still sent, shortened to the
            // letters that fit whole into 40.
            EXPECT_EQ(std::string(info.mac_addr, strnlen(info.mac_addr, 40)), kvtest::keptOf(40 + offset, letter, 40));
            EXPECT_EQ(info.device_type_ull, 0u);
        }
    }
}

TEST(LanWrapper, range_record_copies_at_most_64_bytes_per_address)
{
    int context = 0;
    // The start address has 70 characters, 6 more than the field. The 64 that fit are read back
    // with an explicit length, because they leave no terminator.
    const KvNetSearchDevPoint2PointParam p =
        search_modify::point_to_point_record(std::string(70, '1'), "10.0.0.9", 12, &context);
    EXPECT_EQ(p.callback, &search_modify::KvNetSearchDevCallbackFun);
    EXPECT_EQ(p.user, &context);
    EXPECT_EQ(p.kind, 12);
    EXPECT_EQ(std::string(p.start_ip, 64), std::string(64, '1'));
    EXPECT_STREQ(p.stop_ip, "10.0.0.9");
    EXPECT_EQ(p.wait_ms, 0);
    const auto *b = reinterpret_cast<const std::uint8_t *>(&p);
    // The OR is zero only if all three bytes are, so a single stray byte after the kind fails the
    // check.
    EXPECT_EQ(b[17] | b[18] | b[19], 0);
}

TEST(LanWrapper, requests_that_are_not_objects_are_refused)
{
    // An array and a plain string are valid JSON but not objects, and they get the same -3 as text
    // that cannot be parsed, like the object that breaks off after its key.
    for (const char *bad : {"", "[1]", "nope", "\"text\"", "{\"a\":"}) {
        EXPECT_EQ(kv_search_device(bad, &Reports::on_text, nullptr), -3) << bad;
        EXPECT_EQ(kv_modify_device(bad), -3) << bad;
    }
    EXPECT_EQ(kv_search_device(nullptr, &Reports::on_text, nullptr), -3);
    EXPECT_EQ(kv_modify_device(nullptr), -3);
    // The request itself is well formed here, so -4 stands for the null device and differs from
    // the -3 of a bad request.
    EXPECT_EQ(kv_remote_test(nullptr, 309, "{}", nullptr, nullptr), -4);
}

TEST(LanWrapper, result_function_reports_then_ends_once)
{
    EXPECT_EQ(search_modify::KvNetSearchDevCallbackFun(nullptr, nullptr), 1);
    // A search context as kv_search_device makes it: only through a search.
    // Its shape is private, so the result function is driven through the
    // network SDK's own result context with a range that runs no task.
    Reports reports;
    // The start address is above the stop address, so the range is empty. The reports are read
    // without waiting, so the end has to be reported before the call returns.
    ASSERT_EQ(kv_search_device(R"({"start ip":"10.0.0.9","stop ip":"10.0.0.1"})", &Reports::on_text, &reports), 0);
    EXPECT_TRUE(reports.texts.empty());
    EXPECT_EQ(reports.ends, 1);
    // Without a callback the search still ends (and lets its context go).
    ASSERT_EQ(kv_search_device(R"({"start ip":"10.0.0.9","stop ip":"10.0.0.1"})", nullptr, nullptr), 0);
}

// ---------------------------------------------------------------------------
// Remote tests: requests

namespace {

// Puts the number together from single bytes, lowest first, so it does not depend on the host's
// byte order. at() throws on a payload that is too short, which fails the test instead of reading
// past the end.
std::uint32_t lan_u32_at(const std::vector<std::uint8_t> &p, std::size_t off)
{
    return std::uint32_t(p.at(off)) | std::uint32_t(p.at(off + 1)) << 8 | std::uint32_t(p.at(off + 2)) << 16 |
           std::uint32_t(p.at(off + 3)) << 24;
}

// Returns the full width including zeros, so leftovers behind a short text are seen. The range is
// not checked: the caller must keep off + width within the payload.
std::string text_at(const std::vector<std::uint8_t> &p, std::size_t off, std::size_t width)
{
    return std::string(p.begin() + long(off), p.begin() + long(off + width));
}

// Builds what a text field should hold: the text cut to the width, or filled with zeros up to it.
// Compared with text_at it checks the text and the rest of the field together.
std::string padded(const std::string &s, std::size_t width)
{
    std::string out = s.substr(0, width);
    out.resize(width, '\0');
    return out;
}

} // namespace

TEST(LanRemoteTestRequest, sizes_time_outs_and_calls_by_type)
{
    // The size can depend on the keys as well as on the type: 321 sends nothing without its text
    // and 504 bytes with it, 4 before the text and 500 for it. 436 sends 16 bytes for subType 0
    // and 261152 for subType 1, a head of 32 and a parameter text of 261120.
    const struct {
        int type;
        const char *json;
        std::size_t size;
        std::uint32_t timeout;
        remote_test_call call;
    } rows[] = {
        {301, "{}", 308, 60000, remote_test_call::start_ex},
        {413, "{}", 308, 60000, remote_test_call::start_ex},
        {412, "{}", 308, 60000, remote_test_call::stop_ex},
        {427, "{}", 1044, 60000, remote_test_call::start_ex},
        {302, "{}", 252, 12000, remote_test_call::plain},
        {303, "{}", 0, 0, remote_test_call::plain},
        {309, "{}", 20, 10000, remote_test_call::plain},
        {312, "{}", 0, 10000, remote_test_call::plain},
        {321, "{}", 0, 30000, remote_test_call::plain},
        {321, R"({"RetMsgInfo":"x"})", 504, 30000, remote_test_call::plain},
        {323, "{}", 128, 60000, remote_test_call::plain},
        {327, "{}", 0, 6000, remote_test_call::plain},
        {329, "{}", 48, 10000, remote_test_call::plain},
        {330, "{}", 48, 10000, remote_test_call::plain},
        {333, "{}", 0, 10000, remote_test_call::plain},
        {334, "{}", 144, 6000, remote_test_call::plain},
        {336, "{}", 32, 10000, remote_test_call::plain},
        {337, "{}", 32, 10000, remote_test_call::plain},
        {365, "{}", 72, 10000, remote_test_call::plain},
        {366, "{}", 0, 30000, remote_test_call::plain},
        {367, "{}", 0, 10000, remote_test_call::plain},
        {403, "{}", 0, 60000, remote_test_call::plain},
        {420, "{}", 0, 60000, remote_test_call::plain},
        {421, "{}", 236, 60000, remote_test_call::plain},
        {422, "{}", 24, 60000, remote_test_call::plain},
        {425, "{}", 0, 60000, remote_test_call::plain},
        {436, R"({"subType":0})", 16, 12000, remote_test_call::plain},
        {436, R"({"subType":1})", 261152, 12000, remote_test_call::plain},
        {438, "{}", 0, 10000, remote_test_call::plain},
        {626, "{}", 0, 12000, remote_test_call::plain},
        {710, "{}", 24, 10000, remote_test_call::plain},
        {723, "{}", 36, 10000, remote_test_call::plain},
    };
    for (const auto &r : rows) {
        // The requests are only built and not sent, so no device is needed to check them.
        const auto req = build_remote_test_request(r.type, parse(r.json));
        EXPECT_EQ(req.type, r.type) << r.type << " " << r.json;
        EXPECT_EQ(req.payload.size(), r.size) << r.type << " " << r.json;
        EXPECT_EQ(req.timeout_ms, r.timeout) << r.type;
        EXPECT_EQ(req.call, r.call) << r.type;
        EXPECT_TRUE(req.with_callback) << r.type;
    }
    // Unknown types and a type-436 request of another subType: the all-zero request.
    for (const auto &r : {std::make_pair(999, "{}"), std::make_pair(436, R"({"subType":2})"), std::make_pair(0, "{}")}) {
        const auto req = build_remote_test_request(r.first, parse(r.second));
        EXPECT_EQ(req.type, 0) << r.first;
        EXPECT_TRUE(req.payload.empty()) << r.first;
        EXPECT_EQ(req.timeout_ms, 0u) << r.first;
        EXPECT_FALSE(req.with_callback) << r.first;
    }
}

TEST(LanRemoteTestRequest, email_forms)
{
    const std::string smtp40 = "smtp.example-mail-server.com.longer.txt";
    // Makes sure of the numbers below: 39 characters and the "!" of the request make 40, which is
    // 4 more than the field holds.
    ASSERT_EQ(smtp40.size(), 39u);
    const Json::Value keys = parse(R"({"SSLSwitch":1,"Port":465,"SMTP":"smtp.example-mail-server.com.longer.txt!",
        "SendEmail":"a@b.c","RecvEmail":"r@b.c","SendEmailPW":"pw","TestType":2,"StopTest":1,
        "RecvEmail_1":"r1@b.c","RecvEmail_2":"r2@b.c","username":"user"})");
    // The whole request is kept, not just its payload: a text that does not fit still leaves a cut
    // payload behind, and misfit is what tells the sender not to use it.
    const auto request = build_remote_test_request(301, keys);
    // A text longer than its field would be tested cut: the request says
    // which, and is not sent (below, the whole table of text fields).
    EXPECT_EQ(request.misfit.key, "SMTP");
    EXPECT_EQ(request.misfit.bytes, 40u);
    EXPECT_EQ(request.misfit.width, 36u);
    const auto s = request.payload;
    EXPECT_EQ(s[0], 1);
    // The port is two bytes, low byte first: 465 is 0x01D1, so byte 2 holds 0xD1 and byte 3 holds
    // 0x01.
    EXPECT_EQ(s[2] | s[3] << 8, 465);
    EXPECT_EQ(text_at(s, 4, 36), (smtp40 + "!").substr(0, 36)); // cut, no terminator
    EXPECT_EQ(text_at(s, 40, 36), padded("a@b.c", 36));
    EXPECT_EQ(text_at(s, 76, 36), padded("r@b.c", 36));
    EXPECT_EQ(text_at(s, 112, 36), padded("pw", 36));
    EXPECT_EQ(s[148], 2);
    EXPECT_EQ(s[149], 1);
    EXPECT_EQ(text_at(s, 150, 14), std::string(14, '\0'));
    // RecvEmail is stored twice, at 76 and again here as the first of three receivers, followed by
    // RecvEmail_1 at 200 and RecvEmail_2 at 236.
    EXPECT_EQ(text_at(s, 164, 36), padded("r@b.c", 36));
    EXPECT_EQ(text_at(s, 200, 36), padded("r1@b.c", 36));
    EXPECT_EQ(text_at(s, 236, 36), padded("r2@b.c", 36));
    EXPECT_EQ(text_at(s, 272, 36), padded("user", 36));

    // The large form has the same order with fields of 128 bytes. RecvEmail starts at 4 + 2 * 128
    // = 260, TestType follows the four texts at 516, the receivers start again at 532, and
    // username at 532 + 3 * 128 = 916 ends the record at 1044.
    const auto l = build_remote_test_request(427, parse(R"({"SMTP":"0123456789","RecvEmail":"r@b.c","TestType":3,
        "username":"u"})")).payload;
    EXPECT_EQ(text_at(l, 4, 128), padded("0123456789", 128));
    EXPECT_EQ(text_at(l, 260, 128), padded("r@b.c", 128));
    EXPECT_EQ(l[516], 3);
    EXPECT_EQ(text_at(l, 532, 128), padded("r@b.c", 128));
    EXPECT_EQ(text_at(l, 916, 128), padded("u", 128));
}

// Every text field of the remote tests' requests, with 名 and 😀 of one
// byte less than the field, as many bytes as the field and one byte more:
// the first two go whole and the request may go; one byte more is cut
// before the letter that does not fit, never inside it, and the request
// names the text that did not fit, so it is not sent tested cut (the FTP
// page keeps 64 bytes of a login that the FTP test's record holds 36 of).
TEST(LanRemoteTestRequest, every_text_field_holds_what_fits_and_a_longer_text_is_named_and_not_sent)
{
    // One row is one text field: the request type, the keys that select the layout, the key under
    // test, and the place and width of its bytes in the payload.
    struct Field {
        int type;
        const char *base; // the other keys of the request
        const char *key;  // "modeParam.param": the first element's "param"
        std::size_t offset;
        std::size_t width;
    };
    // A key can need company to be written at all: caption depends on the mode, and the 436 texts
    // depend on type. There the bytes from 24 hold paramAlgName for type 3 but the first mode
    // parameter for type 1, so each row carries its own base.
    const Field fields[] = {
        {301, "{}", "SMTP", 4, 36},          {301, "{}", "SendEmail", 40, 36},
        {301, "{}", "RecvEmail", 76, 36},    {301, "{}", "SendEmailPW", 112, 36},
        {301, "{}", "RecvEmail_1", 200, 36}, {301, "{}", "RecvEmail_2", 236, 36},
        {301, "{}", "username", 272, 36},    {413, "{}", "SendEmail", 40, 36},
        {412, "{}", "SMTP", 4, 36},          {427, "{}", "SMTP", 4, 128},
        {427, "{}", "SendEmail", 132, 128},  {427, "{}", "SendEmailPW", 388, 128},
        {427, "{}", "username", 916, 128},   {302, "{}", "HostName", 1, 36},
        {302, "{}", "UserName", 37, 36},     {302, "{}", "UserPW", 73, 36},
        {302, "{}", "s8UserUrl", 124, 128},  {321, "{}", "RetMsgInfo", 4, 500},
        {323, "{}", "FtpIpAddr", 0, 36},     {323, "{}", "FtpLoginName", 40, 36},
        {323, "{}", "FtpLoginPwd", 76, 36},  {334, R"({"mode":1})", "caption", 8, 128},
        {334, R"({"mode":0})", "caption", 8, 128}, {365, "{}", "IP", 8, 32},
        {421, "{}", "ssid", 0, 36},          {421, "{}", "pskValue", 200, 36},
        {436, R"({"subType":1,"type":0})", "CtrlAlgName", 16, 8},
        {436, R"({"subType":1,"type":3})", "paramAlgName", 24, 8},
        {436, R"({"subType":1,"type":1})", "modeParam.param", 24, 512},
    };
    for (const Field &f : fields) {
        for (const std::string &letter : kvtest::wideLetters()) {
            // A field no wider than one letter could not keep a whole one, so such a pair would
            // say nothing about where the cut falls.
            if (letter.size() >= f.width)
                continue;
            for (std::size_t bytes : {f.width - 1, f.width, f.width + 1}) {
                SCOPED_TRACE(std::to_string(f.type) + " " + f.key + " of " + std::to_string(f.width) + " bytes, " +
                             std::to_string(bytes) + " bytes of " + std::to_string(letter.size()) + "-byte letters");
                Json::Value keys = parse(f.base);
                const std::string text = kvtest::lettersOf(bytes, letter);
                // The dotted name is not a key of its own. It stands for the first element of an
                // array, which is built here by assigning to index 0.
                if (std::string(f.key) == "modeParam.param")
                    keys["modeParam"][0]["param"] = text;
                else
                    keys[f.key] = text;
                const auto req = build_remote_test_request(f.type, keys);
                // Checked before the size is looked at, so it holds for the text that is too long
                // as well. Since the padding is compared too, a first byte of the dropped letter
                // left in the field would be found.
                EXPECT_EQ(padded(kvtest::keptOf(bytes, letter, f.width), f.width), text_at(req.payload, f.offset, f.width));
                if (bytes <= f.width) {
                    EXPECT_TRUE(req.misfit.key.empty()) << req.misfit.key;
                    continue;
                }
                // The misfit gives the length of the text as it was requested, not as it was cut,
                // together with the room it had.
                EXPECT_EQ(req.misfit.key, f.key);
                EXPECT_EQ(req.misfit.bytes, bytes);
                EXPECT_EQ(req.misfit.width, f.width);
            }
        }
    }
    // The AI parameter text of 261120 bytes: its length word tells the
    // bytes the field holds, and a longer text is named too.
    Json::Value keys = parse(R"({"subType":1,"type":3})");
    // One byte more than the 261120 the field holds, made of three-byte letters. Had the length
    // word been taken from the request, it would say 261121 and count bytes that are not in the
    // field.
    keys["algParam"] = kvtest::lettersOf(261121, "\xe5\x90\x8d");
    const auto req = build_remote_test_request(436, keys);
    EXPECT_EQ(lan_u32_at(req.payload, 16), kvtest::keptOf(261121, "\xe5\x90\x8d", 261120).size());
    EXPECT_EQ(req.misfit.key, "algParam");
}

TEST(LanRemoteTestRequest, payload_layouts)
{
    // 302 without the optional keys leaves their bytes zero.
    auto p = build_remote_test_request(302, parse(R"({"ServerAddr":3,"HostName":"h","UserName":"u","UserPW":"p",
        "s8C112UseLoginFlag":1,"s8UseDDNS":1})")).payload;
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(text_at(p, 1, 36), padded("h", 36));
    EXPECT_EQ(text_at(p, 37, 36), padded("u", 36));
    EXPECT_EQ(text_at(p, 73, 36), padded("p", 36));
    EXPECT_EQ(p[110], 1);
    EXPECT_EQ(p[111], 1);
    EXPECT_EQ(text_at(p, 112, 140), std::string(140, '\0'));
    p = build_remote_test_request(302, parse(R"({"s8IpType":2,"s8UserUrl":"http://x"})")).payload;
    EXPECT_EQ(p[112], 2);
    EXPECT_EQ(text_at(p, 124, 128), padded("http://x", 128));

    p = build_remote_test_request(309, parse(R"({"HddBitmap":5,"ChBitmap":4294967295})")).payload;
    // A bitmap with all 32 bits set must arrive as it is; read as a signed number it would be out
    // of range.
    EXPECT_EQ(lan_u32_at(p, 0), 5u);
    EXPECT_EQ(lan_u32_at(p, 4), 0xFFFFFFFFu);

    p = build_remote_test_request(321, parse(R"({"RetMsgInfo":"hello"})")).payload;
    EXPECT_EQ(lan_u32_at(p, 0), 0u);
    EXPECT_EQ(text_at(p, 4, 500), padded("hello", 500));

    p = build_remote_test_request(323, parse(R"({"FtpIpAddr":"10.0.0.1","FtpPort":21,"FtpLoginName":"f",
        "FtpLoginPwd":"g"})")).payload;
    EXPECT_EQ(text_at(p, 0, 36), padded("10.0.0.1", 36));
    // The port takes four bytes here, between the address that ends at 36 and the login that
    // starts at 40.
    EXPECT_EQ(lan_u32_at(p, 36), 21u);
    EXPECT_EQ(text_at(p, 40, 36), padded("f", 36));
    EXPECT_EQ(text_at(p, 76, 36), padded("g", 36));
    EXPECT_EQ(text_at(p, 112, 16), std::string(16, '\0'));

    p = build_remote_test_request(329, parse(R"({"ChannelMask":7})")).payload;
    // The first word is the size of the record itself, and it has to agree with the payload
    // length. Types 334, 422 and 723 begin the same way, with 144, 24 and 36.
    EXPECT_EQ(lan_u32_at(p, 0), 48u);
    EXPECT_EQ(lan_u32_at(p, 4), 7u);
    EXPECT_EQ(text_at(p, 8, 40), std::string(40, '\0'));
    // The extended mask is an array of words from byte 16. The fraction of 1.9 is dropped and not
    // rounded, and the words without an element stay zero up to the end at 48.
    p = build_remote_test_request(329, parse(R"({"ChannelMask_EX":[1.9, 2]})")).payload;
    EXPECT_EQ(lan_u32_at(p, 16), 1u);
    EXPECT_EQ(lan_u32_at(p, 20), 2u);
    EXPECT_EQ(text_at(p, 24, 24), std::string(24, '\0'));

    // For mode 5 just the size and the mode are written. The caption and the mask are given on
    // purpose, and the 139 bytes after the mode must stay zero.
    p = build_remote_test_request(334, parse(R"({"mode":5,"caption":"c","ChannelMask":9})")).payload;
    EXPECT_EQ(lan_u32_at(p, 0), 144u);
    EXPECT_EQ(p[4], 5);
    EXPECT_EQ(text_at(p, 5, 139), std::string(139, '\0'));
    // Mode 2 puts the channel mask at byte 8, where modes 0 and 1 have the caption. The mode
    // therefore decides how the same bytes are read.
    p = build_remote_test_request(334, parse(R"({"mode":2,"ChannelMask":9,"type":4})")).payload;
    EXPECT_EQ(lan_u32_at(p, 8), 9u);
    EXPECT_EQ(p[12], 4);
    p = build_remote_test_request(334, parse(R"({"mode":1,"caption":"cap","EquipMaintain":6,"MaintainRes":7})")).payload;
    EXPECT_EQ(text_at(p, 8, 128), padded("cap", 128));
    EXPECT_EQ(p[136], 6);
    EXPECT_EQ(p[137], 7);
    // Bytes 136 and 137 come from RepaireType and ErrorType in mode 0, but from EquipMaintain and
    // MaintainRes in mode 1. EquipMaintain is given here too and must not replace the 8.
    p = build_remote_test_request(334, parse(R"({"mode":0,"caption":"c","RepaireType":8,"ErrorType":9,
        "EquipMaintain":6})")).payload;
    EXPECT_EQ(p[136], 8);
    EXPECT_EQ(p[137], 9);

    p = build_remote_test_request(337, parse(R"({"ReqType":1,"ReqSubType":2})")).payload;
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 2);
    p = build_remote_test_request(365, parse(R"({"IP":"192.168.1.9"})")).payload;
    EXPECT_EQ(text_at(p, 0, 8), std::string(8, '\0'));
    EXPECT_EQ(text_at(p, 8, 32), padded("192.168.1.9", 32));
    p = build_remote_test_request(421, parse(R"({"ssid":"home","pskValue":"secret"})")).payload;
    EXPECT_EQ(text_at(p, 0, 36), padded("home", 36));
    EXPECT_EQ(text_at(p, 200, 36), padded("secret", 36));
    p = build_remote_test_request(422, parse(R"({"channel":-3})")).payload;
    EXPECT_EQ(lan_u32_at(p, 0), 24u);
    // The channel is signed, so -3 has to survive the way through the unsigned word.
    EXPECT_EQ(std::int32_t(lan_u32_at(p, 4)), -3);

    p = build_remote_test_request(710, parse(R"({"startTime":"2024-05-06 10:00:00","alarmType":1,"reportType":2,
        "censusType":3,"channel":5})")).payload;
    // The year takes two bytes, low byte first, then month and day one byte each. The time of day
    // does not go into the request: bytes 4 to 15 are zero although the text says 10:00:00.
    EXPECT_EQ(p[0] | p[1] << 8, 2024);
    EXPECT_EQ(p[2], 5);
    EXPECT_EQ(p[3], 6);
    EXPECT_EQ(text_at(p, 4, 12), std::string(12, '\0'));
    EXPECT_EQ(p[16], 1);
    EXPECT_EQ(p[17], 2);
    EXPECT_EQ(p[18], 3);
    EXPECT_EQ(p[19], 0);
    EXPECT_EQ(lan_u32_at(p, 20), 5u);

    p = build_remote_test_request(723, parse("{}")).payload;
    EXPECT_EQ(lan_u32_at(p, 0), 36u);
    // After the size word all 32 bytes are 0xFF, so each bit of them is set without a key in the
    // request asking for it.
    EXPECT_EQ(text_at(p, 4, 32), std::string(32, '\xFF'));
}

TEST(LanRemoteTestRequest, algorithm_requests)
{
    auto p = build_remote_test_request(436, parse(R"({"subType":0,"type":7})")).payload;
    EXPECT_EQ(lan_u32_at(p, 8), 7u);
    // ORing the words checks at once that the type at byte 8 is the only number set.
    EXPECT_EQ(lan_u32_at(p, 0) | lan_u32_at(p, 4) | lan_u32_at(p, 12), 0u);

    p = build_remote_test_request(436, parse(R"({"subType":1,"type":0,"CtrlAlgName":"faceDetect","CtrlAlgEnable":1})")).payload;
    EXPECT_EQ(lan_u32_at(p, 8), 0u);
    EXPECT_EQ(p[12], 1);
    // "faceDetect" has 10 bytes and the field 8, so it ends after "faceDete". The switch right
    // behind it at 24 must not be overwritten by the rest.
    EXPECT_EQ(text_at(p, 16, 8), "faceDete");
    EXPECT_EQ(p[24], 1);

    // The parameter is itself JSON but is handed on as text, unparsed. Its 7 bytes start at 32,
    // after the name, and are counted in the word at 16.
    p = build_remote_test_request(436, parse(R"({"subType":1,"type":3,"paramAlgName":"pd","algParam":"{\"a\":1}"})")).payload;
    EXPECT_EQ(lan_u32_at(p, 16), 7u);
    EXPECT_EQ(text_at(p, 24, 8), padded("pd", 8));
    EXPECT_EQ(text_at(p, 32, 7), "{\"a\":1}");

    p = build_remote_test_request(436, parse(R"({"subType":1,"type":1,"modeParam":[{"type":1,"param":"a"},{"type":2,"param":"b"},
        {"type":3,"param":"c"},{"type":4,"param":"d"}]})")).payload;
    // An element takes 520 bytes: two words and 512 bytes of parameter text. The last one has its
    // type at 20 + 3 * 520 = 1580 and its text at 1584.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lan_u32_at(p, 20 + 520 * i), i + 1);
        EXPECT_EQ(p[24 + 520 * i], 'a' + i);
    }
    // A parameter text longer than its field is cut, and so is its length.
    Json::Value big = parse(R"({"subType":1,"type":3})");
    big["algParam"] = std::string(261200, 'z');
    p = build_remote_test_request(436, big).payload;
    EXPECT_EQ(lan_u32_at(p, 16), 261120u);
    // The text starts at 32 and fills its 261120 bytes, so it reaches the last byte of the payload
    // and leaves no room for a terminator.
    EXPECT_EQ(p.back(), 'z');
}

// ---------------------------------------------------------------------------
// Remote tests: answers

namespace {

// Hands over the vector's own size as the length of the answer, so a test makes an answer short or
// long by resizing the vector.
std::string answer_text(unsigned type, const std::vector<std::uint8_t> &a)
{
    return compact(remote_test_answer(type, a.data(), a.size()));
}

// The counterpart of lan_u32_at: writes the lowest byte first and throws when the word would go
// past the end.
void put32(std::vector<std::uint8_t> &a, std::size_t off, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        a.at(off + std::size_t(i)) = std::uint8_t(v >> (8 * i));
}

} // namespace

TEST(LanRemoteTestAnswer, fixed_records)
{
    std::vector<std::uint8_t> a(16, 0);
    a[0] = 1;
    a[1] = 50;
    a[2] = 255;
    // State is read as unsigned, so 255 stays 255. The two bytes at the start of type 321 below
    // are signed: 0xFF gives -1 and 0x80 gives -128.
    EXPECT_EQ(answer_text(309, a), R"({"HddNO":1,"Process":50,"State":255})");

    a.assign(504, 0);
    a[0] = 0xFF;
    a[1] = 0x80;
    std::memcpy(a.data() + 4, "done", 4);
    EXPECT_EQ(answer_text(321, a), R"({"ErrCode":-128,"InfoFlag":-1,"RetMsg":"done"})");

    a.assign(40, 0);
    a[4] = 4;
    a[5] = 1;
    // Each byte holds its own position, so the value 31 in the last place shows that the list has
    // its full length and keeps its order.
    for (std::size_t i = 8; i < 40; ++i)
        a[i] = std::uint8_t(i - 8);
    const Json::Value layout = remote_test_answer(336, a.data(), a.size());
    EXPECT_EQ(layout["SplitMode"].asUInt(), 4u);
    EXPECT_EQ(layout["PreviewMode"].asUInt(), 1u);
    ASSERT_EQ(layout["ChnList"].size(), 32u);
    EXPECT_EQ(layout["ChnList"][31].asUInt(), 31u);

    a.assign(8, 0);
    a[0] = 2;
    a[1] = 3;
    put32(a, 4, std::uint32_t(-5));
    EXPECT_EQ(answer_text(337, a), R"({"MainType":2,"RetValue":-5,"SubType":3})");
    a.assign(8, 0);
    // The same eight bytes are read by five types. 365 and 438 take the word as unsigned and give
    // 4294967295, while 367, 422 and 626 take it as signed and give -1.
    put32(a, 4, 0xFFFFFFFFu);
    EXPECT_EQ(answer_text(365, a), R"({"ipValid":4294967295})");
    EXPECT_EQ(answer_text(367, a), R"({"RetVal":-1})");
    EXPECT_EQ(answer_text(438, a), R"({"RetVal":4294967295})");
    EXPECT_EQ(answer_text(422, a), R"({"ErrorCode":-1})");
    EXPECT_EQ(answer_text(626, a), R"({"status":-1})");

    a.assign(40, 0);
    std::memcpy(a.data(), "busy", 4);
    // The code follows the 36 bytes of the message, so here the text comes before the number, the
    // other way round from type 321.
    put32(a, 36, 12);
    EXPECT_EQ(answer_text(403, a), R"({"ErrCode":12,"RetMsg":"busy"})");

    a.assign(24, 0);
    // The total is a 64-bit number with its low word at 8 and its high word at 12: 0 and 1 make
    // 4294967296. Both bandwidths are reported as floating point, hence the ".0" in the text.
    put32(a, 8, 0);
    put32(a, 12, 1); // 2^32
    put32(a, 16, 1000);
    EXPECT_EQ(answer_text(425, a), R"({"TotalBandWidth":4294967296.0,"UsedBandWidth":1000.0})");

    // The ten bytes are not zero, yet no key appears in the result.
    EXPECT_EQ(answer_text(366, std::vector<std::uint8_t>(10, 1)), "{}");
    // A type without a row of its own, and an answer longer than its record.
    a.assign(600, 'x');
    // The zero at byte 6 ends the text, so the letters that follow up to byte 600 are not
    // reported.
    put32(a, 0, 7);
    a[4] = 'o';
    a[5] = 'k';
    a[6] = 0;
    EXPECT_EQ(answer_text(323, a), R"({"RetMsg":"ok","RetVal":7})");
    a.assign(600, 'x');
    // There is no zero after the number now, so the text runs until its limit: 500 bytes, although
    // 596 are there.
    put32(a, 0, 0);
    EXPECT_EQ(remote_test_answer(999, a.data(), a.size())["RetMsg"].asString().size(), 500u);
}

TEST(LanRemoteTestAnswer, wifi_list_counts_whole_records)
{
    // Two records of 236 bytes each. In a record the network name is at 0, the mac at 36, the
    // security at 68, the signal at 196 and the key at 200, and the second record starts at 236.
    std::vector<std::uint8_t> a(472, 0);
    std::memcpy(a.data(), "net1", 4);
    std::memcpy(a.data() + 36, "aa:bb", 5);
    std::memcpy(a.data() + 68, "WPA2", 4);
    put32(a, 196, std::uint32_t(-60));
    std::memcpy(a.data() + 200, "k1", 2);
    std::memcpy(a.data() + 236, "net2", 4);
    EXPECT_EQ(answer_text(420, a),
              R"({"COUNT":2,"DATA":[{"mac":"aa:bb","pskValue":"k1","rssi":-60,"security":"WPA2","ssid":"net1"},)"
              R"({"mac":"","pskValue":"","rssi":0,"security":"","ssid":"net2"}]})");
    // 100 bytes are less than one record, so nothing is counted and DATA is left out altogether
    // instead of being an empty array.
    EXPECT_EQ(answer_text(420, std::vector<std::uint8_t>(100, 1)), R"({"COUNT":0})");
    // The buffer still holds two records but the length says 0, so the length must decide and not
    // the contents. The next two types give their keys with zero values in the same case.
    EXPECT_EQ(compact(remote_test_answer(420, a.data(), 0)), R"({"COUNT":0})");
    EXPECT_EQ(compact(remote_test_answer(425, a.data(), 0)), R"({"TotalBandWidth":0.0,"UsedBandWidth":0.0})");
    EXPECT_EQ(compact(remote_test_answer(333, a.data(), 0)), R"({"RetMsg":"","RetVal":0})");
}

TEST(LanRemoteTestAnswer, pir_flags_and_reports)
{
    std::vector<std::uint8_t> a(300, 0);
    // The first word is the distance between the flags, which start at 280. With 7 they are at
    // 280, 287 and 294, and the next one, 301, is past the 300 bytes.
    put32(a, 0, 7);
    a[280] = 1;
    a[287] = 2;
    a[294] = 3;
    EXPECT_EQ(answer_text(723, a), R"({"PirFlag":[1,2,3]})");
    // A distance of 0 would read the same flag without end and a negative one would walk
    // backwards, so both must give an empty list. So must the last answer, whose two bytes cannot
    // even hold the distance.
    put32(a, 0, 0);
    EXPECT_EQ(answer_text(723, a), R"({"PirFlag":[]})");
    put32(a, 0, std::uint32_t(-4));
    EXPECT_EQ(answer_text(723, a), R"({"PirFlag":[]})");
    EXPECT_EQ(answer_text(723, std::vector<std::uint8_t>(2, 9)), R"({"PirFlag":[]})");

    a.assign(296, 0);
    a[0] = 3;
    a[1] = 1;
    put32(a, 4, 6);
    put32(a, 8, 11);
    // The last of 32 words is at 8 + 124 = 132, directly before the second list at 136. The -1
    // there and the 22 behind it show that the two lists do not overlap.
    put32(a, 8 + 4 * 31, std::uint32_t(-1));
    put32(a, 136, 22);
    const Json::Value j = remote_test_answer(710, a.data(), a.size());
    EXPECT_EQ(j["alarmType"].asUInt(), 3u);
    EXPECT_EQ(j["version"].asUInt(), 1u);
    EXPECT_EQ(j["channel"].asUInt(), 6u);
    EXPECT_TRUE(j["filename"].asBool());
    ASSERT_EQ(j["report"].size(), 32u);
    EXPECT_EQ(j["report"][0].asInt(), 11);
    EXPECT_EQ(j["report"][31].asInt(), -1);
    EXPECT_EQ(j["reportExt"][0].asInt(), 22);
}

TEST(LanRemoteTestAnswer, algorithm_answers)
{
    std::vector<std::uint8_t> a(261152, 0);
    put32(a, 8, 2);
    a[12] = 0;
    put32(a, 16, 8);
    for (std::size_t i = 0; i < 8; ++i) {
        // Without a terminator in any name, a reader that is not bounded to 8 bytes would run on
        // into the next name, and from the last one into the status words at 88.
        std::memcpy(a.data() + 24 + 8 * i, "ABCDEFGH", 8); // fills its 8 bytes
        put32(a, 88 + 4 * i, std::uint32_t(i));
    }
    Json::Value j = remote_test_answer(436, a.data(), a.size());
    EXPECT_EQ(j["alg_num"].asInt(), 8);
    ASSERT_EQ(j["statusParam"].size(), 8u);
    EXPECT_EQ(j["statusParam"][7]["alg_list"].asString(), "ABCDEFGH");
    EXPECT_EQ(j["statusParam"][7]["alg_status"].asInt(), 7);

    a.assign(261152, 0);
    put32(a, 8, 1);
    // The elements lie 520 bytes apart as in the request, but the answer also uses the word at 16,
    // in front of the type, which is reported as isSet. The fourth text is 'p' + 3, which is "s".
    for (std::size_t i = 0; i < 4; ++i) {
        put32(a, 16 + 520 * i, 1);
        put32(a, 20 + 520 * i, std::uint32_t(i));
        a[24 + 520 * i] = std::uint8_t('p' + i);
    }
    j = remote_test_answer(436, a.data(), a.size());
    ASSERT_EQ(j["modeParam"].size(), 4u);
    EXPECT_EQ(compact(j["modeParam"][3]), R"({"isSet":1,"param":"s","type":3})");

    // 64 bytes are far less than the full record of 261152 and are still read. The length word at
    // 16 is zero here, yet the text "{}" is reported.
    a.assign(64, 0);
    put32(a, 8, 3);
    std::memcpy(a.data() + 24, "pd", 2);
    std::memcpy(a.data() + 32, "{}", 2);
    EXPECT_EQ(answer_text(436, a), R"({"algParam":"{}","paramAlgName":"pd","subType":0,"type":3})");
    // With subType 1 the name and the parameter are still in the bytes but are no longer reported;
    // just the two numbers remain.
    a[12] = 1;
    EXPECT_EQ(answer_text(436, a), R"({"subType":1,"type":3})");
    // The zeros make this type 0, where the name is at 16 and its switch at 24. In the type 3
    // answer above, 24 was the start of the name.
    a.assign(32, 0);
    std::memcpy(a.data() + 16, "det", 3);
    a[24] = 1;
    EXPECT_EQ(answer_text(436, a), R"({"CtrlAlgEnable":1,"CtrlAlgName":"det","subType":0,"type":0})");
}

namespace {

// Has no lock, so it suits answers that are raised on the test's own thread, as the direct calls
// below do.
struct Delivered {
    std::vector<std::pair<unsigned, std::string>> items;
    static void on_test(unsigned type, const char *json, void *user)
    {
        static_cast<Delivered *>(user)->items.emplace_back(type, json ? json : "(null)");
    }
};

} // namespace

TEST(LanRemoteTestAnswer, dropped_and_reported_answers_of_a_device)
{
    void *dev = kv_create_device();
    ASSERT_NE(dev, nullptr);
    Delivered got;
    // Not logged in: the request is refused, but the callback is kept.
    EXPECT_EQ(kv_remote_test(dev, 309, "{}", &Delivered::on_test, &got), -1);
    // An e-mail test is started whatever the SDK says.
    EXPECT_EQ(kv_remote_test(dev, 301, "{}", &Delivered::on_test, &got), 0);
    // Asks with a null callback on purpose: the request is refused as no object before the
    // callback is stored, so the answers further down must still reach got.
    EXPECT_EQ(kv_remote_test(dev, 309, "[]", nullptr, nullptr), -3);
    CParamRemoteTest *rt = CKvDevice::get_device(dev)->remote_test_object();
    ASSERT_NE(rt, nullptr);
    const char empty = 0;
    // Null data is dropped even though the length says 16, and an empty answer of type 309 is
    // dropped too; both give 0. An empty answer of type 420 is different: it means that no network
    // was found, so it is reported and gives 1.
    EXPECT_EQ(rt->RemoteTestEventProcess(309, nullptr, 16), 0);
    EXPECT_EQ(rt->RemoteTestEventProcess(309, &empty, 0), 0);
    EXPECT_EQ(rt->RemoteTestEventProcess(420, &empty, 0), 1);
    CParamRemoteTest::KvRemoteTestCallback(425, &empty, 0, nullptr); // no object: nothing
    // Goes the way the SDK calls, with the object as user pointer. Type 425 is also reported when
    // it is empty, with both bandwidths zero.
    CParamRemoteTest::KvRemoteTestCallback(425, &empty, 0, rt);
    ASSERT_EQ(got.items.size(), 2u) << "the -3 request left the callback in place";
    EXPECT_EQ(got.items[0].first, 420u);
    EXPECT_EQ(got.items[0].second, "{\n\t\"COUNT\" : 0\n}");
    EXPECT_EQ(got.items[1].first, 425u);
    EXPECT_EQ(got.items[1].second, "{\n\t\"TotalBandWidth\" : 0.0,\n\t\"UsedBandWidth\" : 0.0\n}");
    // rt was obtained from this device, so it is not used after this line. got is still alive at
    // this point, which matters because the device keeps a pointer to it.
    EXPECT_EQ(kv_destroy_device(dev), 0);

    // An object without a device cannot send and answers -1. It has no callback either, but an
    // answer with data is still taken and gives 1, so a missing callback is not treated like a
    // dropped answer.
    CParamRemoteTest orphan(nullptr);
    EXPECT_EQ(orphan.ParamRemoteTest(309, Json::Value(Json::objectValue)), -1);
    EXPECT_EQ(orphan.RemoteTestEventProcess(309, &empty, 1), 1);
}
