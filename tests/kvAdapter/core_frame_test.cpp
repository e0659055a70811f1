// The frame of the kv_* interface without a device: start-up JSON, log
// set-up and log lines, version text, global calls, null handles, and the
// tables of the login request (protocol mode, P2P and OEM numbers).
#include "kv_sdk_wrapper.h"

#include "CKvDevice.h"
#include "kv_connection.h"

#include "KvNet.h"
#include "KvPlayer.h"
#include "global_config.h"
#include "kv_net_log.h"
#include "play/PlayInstance.h"
#include "play/VideoDecoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A recognisable P2P configuration and player cache folder: a start-up call
// that hands nothing on leaves them as they are.
constexpr uint8_t sentinel_region = 77;
constexpr char sentinel_cache[] = "/sentinel/player/cache";

void set_sentinels()
{
    KvNetP2PServerInfo info{};
    info.region_us = sentinel_region;
    KvNetInitP2PServerInfo(&info);
    KvPlayInitMoreInfoParam more{};
    more.cache_folder = sentinel_cache;
    KvPlayInitMoreInfo(&more);
}

KvNetP2PServerInfo stored_p2p() { return kvnet::global_config::instance().p2p_server_info(); }
std::string player_cache() { return kvplay::global_config::instance().cacheFolder(); }
bool p2p_untouched() { return stored_p2p().region_us == sentinel_region; }

} // namespace

TEST(WrapperInit, empty_object_hands_nothing_on)
{
    set_sentinels();
    EXPECT_EQ(kv_sdk_wrapper_init("{}"), 0);
    EXPECT_TRUE(p2p_untouched());
    EXPECT_EQ(player_cache(), sentinel_cache);
}

TEST(WrapperInit, refuses_text_that_is_not_an_object)
{
    set_sentinels();
    for (const char *bad : {"not json", "[]", "[{\"region\": \"region_us\"}]", "\"region_us\"", "{\"region\": "}) {
        EXPECT_EQ(kv_sdk_wrapper_init(bad), -3) << bad;
        _wrapper_init_param_ p{};
        p.json = bad;
        p.value1 = 5;
        EXPECT_EQ(kv_sdk_wrapper_init_v1(&p), -3) << bad;
    }
    EXPECT_TRUE(p2p_untouched());
    EXPECT_EQ(player_cache(), sentinel_cache);
}

TEST(WrapperInit, null_record_and_null_text)
{
    set_sentinels();
    EXPECT_EQ(kv_sdk_wrapper_init_v1(nullptr), 0);
    EXPECT_EQ(kv_sdk_wrapper_init(nullptr), 0);
    EXPECT_TRUE(p2p_untouched());

    // A null text with a first value: only the two values are handed on.
    _wrapper_init_param_ p{};
    p.value1 = 0x1122334455667788ull;
    p.value2 = 42;
    EXPECT_EQ(kv_sdk_wrapper_init_v1(&p), 0);
    const KvNetP2PServerInfo info = stored_p2p();
    EXPECT_EQ(info.init_value1, 0x1122334455667788ull);
    EXPECT_EQ(info.init_value2, 42u);
    EXPECT_EQ(info.region_us, 0);
    EXPECT_EQ(player_cache(), sentinel_cache);
}

// One row: the init text and what the stored P2P record then holds.
struct InitRow {
    const char *json;
    bool handedOn;           // the P2P record was handed to the network SDK
    uint8_t edition;         // OEM mode byte
    uint8_t regionUs;
    uint8_t p2pOff;
    const char *mainServer;
    int32_t mainPort;
    const char *subServer;
    int32_t subPort;
};

class WrapperInitTable : public ::testing::TestWithParam<InitRow> {};

TEST_P(WrapperInitTable, stores_what_the_keys_set)
{
    const InitRow &row = GetParam();
    set_sentinels();
    ASSERT_EQ(kv_sdk_wrapper_init(row.json), 0);
    const KvNetP2PServerInfo info = stored_p2p();
    if (!row.handedOn) {
        EXPECT_EQ(info.region_us, sentinel_region);
        return;
    }
    EXPECT_EQ(info.edition_code, row.edition);
    EXPECT_EQ(info.region_us, row.regionUs);
    EXPECT_EQ(info.p2p_mode_off, row.p2pOff);
    EXPECT_STREQ(info.main_server, row.mainServer);
    EXPECT_EQ(info.main_port, row.mainPort);
    EXPECT_STREQ(info.second_server, row.subServer);
    EXPECT_EQ(info.second_port, row.subPort);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WrapperInitTable,
    ::testing::Values(
        InitRow{R"({"oem type": "mirad"})", true, 9, 0, 0, "", 0, "", 0},
        InitRow{R"({"oem type": "B02"})", true, 9, 0, 0, "", 0, "", 0},
        // Other texts, letter case or an added blank: no OEM byte (the region
        // key makes the record go out so that the byte can be seen).
        InitRow{R"({"oem type": "Mirad", "region": "region_us"})", true, 0, 1, 0, "", 0, "", 0},
        InitRow{R"({"oem type": "B02 ", "region": "region_us"})", true, 0, 1, 0, "", 0, "", 0},
        InitRow{R"({"oem type": "b02", "region": "region_us"})", true, 0, 1, 0, "", 0, "", 0},
        InitRow{R"({"oem type": "mira"})", false, 0, 0, 0, "", 0, "", 0},
        InitRow{R"({"region": "region_eu"})", false, 0, 0, 0, "", 0, "", 0},
        InitRow{R"({"disable_tutk_p2p_mode": true})", true, 0, 0, 1, "", 0, "", 0},
        InitRow{R"({"disable_tutk_p2p_mode": false})", false, 0, 0, 0, "", 0, "", 0},
        // Server pairs: taken only when both halves are set; the sub pair
        // only after the main pair.
        InitRow{R"({"vv main server addr": "relay.example", "vv main server port": 0})", false, 0, 0, 0, "", 0,
                "", 0},
        InitRow{R"({"vv main server addr": "relay.example", "vv main server port": 0, "region": "region_us"})",
                true, 0, 1, 0, "", 0, "", 0},
        InitRow{R"({"vv main server addr": "", "vv main server port": 8000})", false, 0, 0, 0, "", 0, "", 0},
        InitRow{R"({"vv main server addr": "m.example", "vv main server port": 8000,
                    "vv sub server addr": "s.example", "vv sub server port": 8001})",
                true, 0, 0, 0, "m.example", 8000, "s.example", 8001},
        InitRow{R"({"vv main server addr": "m.example", "vv main server port": 8000,
                    "vv sub server addr": "s.example"})",
                true, 0, 0, 0, "m.example", 8000, "", 0},
        InitRow{R"({"vv sub server addr": "s.example", "vv sub server port": 8001, "region": "region_us"})", true,
                0, 1, 0, "", 0, "", 0},
        // "cache_directory" given as a number is ignored.
        InitRow{R"({"cache_directory": 12})", false, 0, 0, 0, "", 0, "", 0},
        InitRow{R"({"kv iot router": ""})", false, 0, 0, 0, "", 0, "", 0}));

TEST(WrapperInit, server_address_longer_than_its_field_is_not_taken)
{
    set_sentinels();
    const std::string fits(127, 'a');
    const std::string tooLong(128, 'b');
    const std::string json = "{\"vv main server addr\": \"" + tooLong +
                             "\", \"vv main server port\": 9000, \"region\": \"region_us\"}";
    ASSERT_EQ(kv_sdk_wrapper_init(json.c_str()), 0);
    EXPECT_STREQ(stored_p2p().main_server, "");
    EXPECT_EQ(stored_p2p().main_port, 0);
    const std::string json2 = "{\"vv main server addr\": \"" + fits + "\", \"vv main server port\": 9000}";
    ASSERT_EQ(kv_sdk_wrapper_init(json2.c_str()), 0);
    EXPECT_EQ(std::string(stored_p2p().main_server), fits);
}

TEST(WrapperInit, texts_and_player_settings)
{
    set_sentinels();
    ASSERT_EQ(kv_sdk_wrapper_init(R"({"cache_directory": "/tmp/kvcache", "kv iot router": "10.1.2.3",
                                      "windows dll path": "/opt/libs", "max hardware decode num": 3,
                                      "enable hw render": true})"),
              0);
    EXPECT_EQ(kvnet::global_config::instance().cache_folder(), "/tmp/kvcache");
    EXPECT_EQ(kvnet::global_config::instance().iot_router(), "10.1.2.3");
    EXPECT_EQ(kvnet::global_config::instance().library_folder(), "/opt/libs");
    EXPECT_EQ(player_cache(), "/tmp/kvcache");
    EXPECT_EQ(CFFmpegDecoderBase::s_ffmpeg_max_hardware_decode_num, 3);
    {
        auto &cfg = kvplay::global_config::instance();
        std::lock_guard<std::mutex> lock(cfg.mutex);
        EXPECT_TRUE(cfg.hardware_render);
    }
    // A later call changes only what its text sets.
    ASSERT_EQ(kv_sdk_wrapper_init(R"({"enable hw render": false, "max hardware decode num": null})"), 0);
    EXPECT_EQ(CFFmpegDecoderBase::s_ffmpeg_max_hardware_decode_num, 3);
    {
        auto &cfg = kvplay::global_config::instance();
        std::lock_guard<std::mutex> lock(cfg.mutex);
        EXPECT_FALSE(cfg.hardware_render);
    }
    EXPECT_EQ(player_cache(), "/tmp/kvcache");
}

TEST(WrapperGlobal, dynamic_config)
{
    EXPECT_EQ(kv_play_dynamic_config(nullptr), 0);
    EXPECT_EQ(kv_play_dynamic_config("{ bad"), -3);
    ASSERT_EQ(kv_play_dynamic_config(R"({"max hardware decode num": 5})"), 0);
    EXPECT_EQ(CFFmpegDecoderBase::s_ffmpeg_max_hardware_decode_num, 5);
    ASSERT_EQ(kv_play_dynamic_config(R"({"other": 1})"), 0);
    EXPECT_EQ(CFFmpegDecoderBase::s_ffmpeg_max_hardware_decode_num, 5);
}

TEST(WrapperGlobal, small_calls_answer_zero)
{
    EXPECT_EQ(kv_clear_resources_shortage(), 0);
    EXPECT_EQ(kv_enable_tutk_many_connection(true), 0);
    EXPECT_EQ(kv_enable_tutk_many_connection(false), 0);
    EXPECT_EQ(kv_destroy_p2p_resource_enter_background(), 0);
    EXPECT_EQ(kv_sdk_wrapper_uninit(nullptr), 0);
    EXPECT_EQ(kv_sdk_wrapper_uninit("ignored"), 0);
}

TEST(WrapperGlobal, sdk_version_buffer_sizes)
{
    char buf[16];
    EXPECT_EQ(kv_get_sdk_version(nullptr, 16), -14);
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(kv_get_sdk_version(buf, 0), -14);
    EXPECT_EQ(buf[0], 'x');

    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(kv_get_sdk_version(buf, 5), -6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(buf[i], 0) << i;
    EXPECT_EQ(buf[5], 'x'); // nothing past the given length

    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(kv_get_sdk_version(buf, 6), 0);
    EXPECT_STREQ(buf, "1.3.9");
    EXPECT_EQ(buf[6], 'x');

    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(kv_get_sdk_version(buf, 16), 0);
    EXPECT_STREQ(buf, "1.3.9");
    EXPECT_EQ(buf[15], 0);
}

TEST(WrapperGlobal, null_device_handles)
{
    EXPECT_EQ(kv_get_device_type(nullptr), -1);
    EXPECT_EQ(kv_get_channel_number(nullptr), -1);
    EXPECT_EQ(kv_get_analogy_channel_number(nullptr), -1);
    EXPECT_EQ(kv_device_logout(nullptr), -4);
    EXPECT_EQ(kv_reset_connection(nullptr), -4);
    EXPECT_EQ(kv_device_login(nullptr, "{}", nullptr, nullptr, nullptr), -4);
    EXPECT_EQ(kv_device_login_ex(nullptr), -4);
    device_login_param p{};
    p.json = "{}";
    EXPECT_EQ(kv_device_login_ex(&p), -4);
    cms_register_callback_param cms{};
    EXPECT_EQ(kv_cms_register_callback(nullptr, &cms), -5);
    EXPECT_EQ(kv_destroy_device(nullptr), 0);
}

TEST(WrapperDevice, fresh_device_reads_zero)
{
    void *dev = kv_create_device();
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(kv_get_device_type(dev), 0);
    EXPECT_EQ(kv_get_channel_number(dev), 0);
    EXPECT_EQ(kv_get_analogy_channel_number(dev), 0);
    EXPECT_EQ(kv_device_logout(dev), 0);
    EXPECT_EQ(kv_reset_connection(dev), 0);
    EXPECT_EQ(kv_destroy_device(dev), 0);
}

// ---- the wrapper's log ----

namespace {
std::mutex g_lines_mutex;
std::vector<std::string> g_lines;
void collect_line(const char *line, int zero)
{
    std::lock_guard<std::mutex> lock(g_lines_mutex);
    g_lines.push_back(std::string(line) + (zero == 0 ? "" : "<nonzero>"));
}
std::vector<std::string> take_lines()
{
    std::lock_guard<std::mutex> lock(g_lines_mutex);
    std::vector<std::string> out;
    out.swap(g_lines);
    return out;
}
// Installs the line receiver without touching the log files.
void install_receiver(void (*cb)(const char *, int))
{
    init_log_ex_param p{};
    p.log_callback = cb;
    EXPECT_EQ(kv_init_log_ex(&p), -1); // no text: -1, the receiver is installed all the same
}
} // namespace

TEST(WrapperLog, lines_reach_the_receiver_with_time_prefix)
{
    EXPECT_EQ(kv_init_log_ex(nullptr), -1);
    install_receiver(&collect_line);
    take_lines();
    void *dev = kv_create_device();
    EXPECT_EQ(kv_device_login(dev, "[1, 2]", nullptr, nullptr, nullptr), -3);
    EXPECT_EQ(kv_device_login(dev, "{\"ip or id\": ", nullptr, nullptr, nullptr), -3);
    kv_destroy_device(dev);
    const auto lines = take_lines();
    ASSERT_EQ(lines.size(), 2u);
    const std::regex form(R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] \[\] call <connection login> error:kv_parse_json_error
)");
    for (const auto &l : lines)
        EXPECT_TRUE(std::regex_match(l, form)) << l;
    install_receiver(nullptr);
}

TEST(WrapperLog, long_lines_are_cut_to_255_characters)
{
    install_receiver(&collect_line);
    take_lines();
    void *dev = kv_create_device();
    // An identity that the SDK refuses to start with is still the log name.
    const std::string name(400, 'n');
    const std::string json = "{\"ip or id\": \"" + name + "\", \"port\": 1, \"p2p type\": \"ip\"}";
    kv_device_login(dev, json.c_str(), nullptr, nullptr, nullptr);
    kv_destroy_device(dev);
    const auto lines = take_lines();
    ASSERT_FALSE(lines.empty());
    for (const auto &l : lines)
        EXPECT_LE(l.size(), 255u);
    EXPECT_EQ(lines.front().size(), 255u);
    EXPECT_EQ(lines.front().substr(22, 5), "[nnnn");
    install_receiver(nullptr);
}

TEST(WrapperLog, init_log_refuses_non_objects_and_applies_the_size_rule)
{
    EXPECT_EQ(kv_init_log(nullptr), -3);
    EXPECT_EQ(kv_init_log("[]"), -3);
    EXPECT_EQ(kv_init_log("nope"), -3);

    char dirTemplate[] = "/tmp/kvwrap_log_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::string dir = dirTemplate;
    const std::string playLog = dir + "/KvPlayLog.txt";
    {
        std::ofstream f(playLog);
        f << std::string(100, 'o');
    }
    const std::string json = "{\"directory\": \"" + dir + "\", \"max size\": 10}";
    EXPECT_EQ(kv_init_log(json.c_str()), 0);
    struct stat st {};
    // The old file went away; the player may have opened a new, short one.
    if (::stat(playLog.c_str(), &st) == 0) {
        EXPECT_LT(st.st_size, 100);
    }
    // A file below the limit stays.
    const std::string keep = dir + "/KvNetLog.txt";
    {
        std::ofstream f(keep, std::ios::app);
        f << "12345";
    }
    const std::string json2 = "{\"directory\": \"" + dir + "\", \"max size\": 1000}";
    EXPECT_EQ(kv_init_log(json2.c_str()), 0);
    ASSERT_EQ(::stat(keep.c_str(), &st), 0);
    EXPECT_GE(st.st_size, 5);
    kvnet::close_log();
    kvnet::reset_log_switches();
}

TEST(WrapperLog, init_log_hands_the_switches_and_path_to_the_network_sdk)
{
    // Each key turns on exactly one switch byte of the SDK's log record.
    const struct {
        const char *key;
        int index;
    } rows[] = {{"enable net log", 0}, {"enable main loop log", 3}, {"enable p2p log", 12}, {"enable http log", 13}};
    for (const auto &r : rows) {
        kvnet::close_log();
        kvnet::reset_log_switches();
        char dirTemplate[] = "/tmp/kvwrap_netlog_XXXXXX";
        ASSERT_NE(mkdtemp(dirTemplate), nullptr);
        const std::string dir = dirTemplate;
        const std::string json = "{\"directory\": \"" + dir + "\", \"" + r.key + "\": true}";
        ASSERT_EQ(kv_init_log(json.c_str()), 0);
        EXPECT_TRUE(kvnet::log_file_open());
        struct stat st {};
        EXPECT_EQ(::stat((dir + "/KvNetLog.txt").c_str(), &st), 0);
        for (int i = 0; i < kvnet::log_switch_count; ++i)
            EXPECT_EQ(*kvnet::log_switch(i), i == r.index) << r.key << " " << kvnet::log_switch_name(i);
    }
    kvnet::close_log();
    kvnet::reset_log_switches();
}

// The log paths are kept in fields of 255 characters: a folder whose paths
// fit gets its log files; one a byte longer opens none (-2, said in the
// wrapper's log), and no file is made under a cut path.
TEST(WrapperLog, init_log_refuses_a_folder_whose_paths_would_be_cut)
{
    install_receiver(&collect_line);
    take_lines();
    const std::string play = "/KvPlayLog.txt";
    for (const std::size_t length : {std::size_t(255), std::size_t(256)}) {
        kvnet::close_log();
        kvnet::reset_log_switches();
        char dirTemplate[] = "/tmp/kvwrap_long_XXXXXX";
        ASSERT_NE(mkdtemp(dirTemplate), nullptr);
        std::string dir = dirTemplate;
        while (dir.size() + play.size() < length) {
            dir += "/" + std::string(std::min<std::size_t>(100, length - play.size() - dir.size() - 1), 'd');
            ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0) << dir;
        }
        ASSERT_EQ(dir.size() + play.size(), length);
        const std::string json = "{\"directory\": \"" + dir + "\", \"enable net log\": true}";
        const bool fits = length <= 255;
        EXPECT_EQ(kv_init_log(json.c_str()), fits ? 0 : -2) << length;
        EXPECT_EQ(kvnet::log_file_open(), fits) << length;
        struct stat st {};
        EXPECT_EQ(::stat((dir + "/KvNetLog.txt").c_str(), &st) == 0, fits) << length;
        const std::string cut = (dir + play).substr(0, 255);
        if (!fits) {
            EXPECT_NE(::stat(cut.c_str(), &st), 0) << cut;
            const auto lines = take_lines();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("call <init log> error"), std::string::npos) << lines[0];
        }
    }
    kvnet::close_log();
    kvnet::reset_log_switches();
    install_receiver(nullptr);
}

// ---- tables of the login request and the status messages ----

TEST(WrapperLoginTables, protocol_mode)
{
    const struct {
        const char *text;
        int mode;
    } rows[] = {
        {"https", 4}, {"http", 2}, {"media", 1}, {"media http", 3}, {"media,https", 5}, {"media https http", 7},
        {"auto", 7},  {"http auto", 7}, {"HTTPS", 0}, {"", 0}, {"httpshttp", 6}, {"https https", 6},
    };
    for (const auto &r : rows)
        EXPECT_EQ(connection::protocol_mode(r.text), r.mode) << r.text;
}

TEST(WrapperLoginTables, p2p_and_oem_numbers)
{
    const struct {
        const char *text;
        uint32_t number;
    } p2p[] = {{"ip", 0},   {"id", 1},       {"tutk", 2},  {"TUTK", 0},  {"mirad", 4},  {"B02", 4},
               {"vv", 5},   {"kvvv", 7},     {"velmor", 10}, {"A02", 10}, {"quarn qn", 11}, {"B03", 11},
               {"RUV", 14}, {"ombry", 21},   {"ddns", 23}, {"shangyun v2", 9}, {"kv", 24}, {"kv ", 0}, {"", 0}};
    for (const auto &r : p2p)
        EXPECT_EQ(connection::p2p_type_number(r.text), r.number) << r.text;
    const struct {
        const char *text;
        int number;
    } oem[] = {{"default", 0}, {"qiv", 2},   {"B09", 2},  {"plumvane", 3}, {"B29", 3}, {"welgar", 4},
               {"B14", 4},     {"sorbell", 6}, {"B25", 6}, {"nuvix", 7},   {"B07", 7}, {"qel", 8},
               {"C61", 8},     {"Z52", 11},  {"E41-6", 12}, {"V18", 13},   {"B06", 15}, {"b06", 0}, {"QIV", 0}};
    for (const auto &r : oem)
        EXPECT_EQ(connection::oem_type_number(r.text), r.number) << r.text;
}
