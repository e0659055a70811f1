#include "KvNet.h"
#include "kv_net_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// 2023-11-14 22:13:20.123 UTC
constexpr std::int64_t fixed_ms = 1700000000123LL;
std::int64_t fixed_clock() { return fixed_ms; }
constexpr const char stamp[] = "[2023-11-14 22:13:20.123] ";

std::string read_file(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A throw-away executable folder for KvNet.ini, forgotten afterwards.
class SdkLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
        char tmpl[] = "/tmp/kvnet-log-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        home_ = tmpl;
        kvnet::set_executable_folder_override(home_);
        kvnet::close_log();
        kvnet::reset_log_switches();
        kvnet::set_log_time_source(fixed_clock);
    }
    void TearDown() override
    {
        kvnet::close_log();
        kvnet::reset_log_switches();
        kvnet::set_log_time_source(nullptr);
        kvnet::set_executable_folder_override(std::string());
        std::system(("rm -rf '" + home_ + "'").c_str());
    }
    void write_ini(const std::string &text) { std::ofstream(home_ + "/KvNet.ini") << text; }
    std::string log_path() const { return home_ + "/sdk.log"; }

    std::string home_;
};

TEST_F(SdkLog, missing_ini_keeps_everything_off_but_important_lines_reach_stdout)
{
    kvnet::read_log_config();
    for (int i = 0; i < kvnet::log_switch_count; ++i)
        EXPECT_FALSE(*kvnet::log_switch(i)) << kvnet::log_switch_name(i);
    EXPECT_EQ(gKvNetLogFile, nullptr);
    testing::internal::CaptureStdout();
    kvnet::log_status(kvnet::log_info, 1, "wrapper line\n");
    kvnet::log_status(kvnet::log_info, 9, "cert line\n");
    kvnet::log_status(kvnet::log_info, 12, "important line\n");
    kvnet::log_status(kvnet::log_info, 2, "live line\n");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[wrapper ] wrapper line"), std::string::npos);
    EXPECT_NE(out.find("[cert    ] cert line"), std::string::npos);
    EXPECT_NE(out.find("[important] important line"), std::string::npos);
    EXPECT_EQ(out.find("live line"), std::string::npos);
}

TEST_F(SdkLog, reads_switches_from_their_sections_only)
{
    write_ini("[KvNetLogConig]\n"
              "log_path = " + log_path() + "\n"
              "gEnableLoginStatus = true\n"
              "gEnableHttpStatus = 1\n"
              "gEnableHttpStreamHeartBeatStatus = true\n"
              "[KvNetLogConfig]\n"
              "gEnableNetErr = true\n"
              "gEnablePreviewStatus = true\n");
    kvnet::read_log_config();
    EXPECT_TRUE(gEnableLoginStatus);
    EXPECT_TRUE(gEnableHttpStatus);
    EXPECT_FALSE(gEnableNetErr);                    // wrong section
    EXPECT_FALSE(gEnablePreviewStatus);             // wrong section
    EXPECT_FALSE(gEnableHttpStreamHeartBeatStatus); // read only from KvNetLogConfig
    ASSERT_NE(gKvNetLogFile, nullptr);
    kvnet::log_status(kvnet::log_warn, 4, "login %d\n", 7);
    kvnet::close_log();
    EXPECT_EQ(read_file(log_path()), std::string(stamp) + "[warn] [local   ] login 7\n");
}

TEST_F(SdkLog, heartbeat_switch_lives_in_the_second_section)
{
    write_ini("[KvNetLogConfig]\ngEnableHttpStreamHeartBeatStatus = yes\n");
    kvnet::read_log_config();
    EXPECT_TRUE(gEnableHttpStreamHeartBeatStatus);
}

TEST_F(SdkLog, syntax_error_leaves_logging_off)
{
    write_ini("[KvNetLogConig]\nlog_path = " + log_path() + "\ngEnableLoginStatus = true\nthis line is broken\n");
    kvnet::read_log_config();
    EXPECT_FALSE(gEnableLoginStatus);
    EXPECT_EQ(gKvNetLogFile, nullptr);
    EXPECT_NE(access(log_path().c_str(), F_OK), 0);
}

struct BoolCase {
    const char *text;
    bool value;
};

class IniBoolean : public SdkLog, public ::testing::WithParamInterface<BoolCase> {};

TEST_P(IniBoolean, accepts_the_usual_spellings)
{
    write_ini(std::string("[KvNetLogConig]\ngEnableP2PStatus = ") + GetParam().text + "\n");
    kvnet::read_log_config();
    EXPECT_EQ(gEnableP2PStatus, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Spellings, IniBoolean,
                         ::testing::Values(BoolCase{"true", true}, BoolCase{"TRUE", true}, BoolCase{"yes", true},
                                           BoolCase{"On", true}, BoolCase{"1", true}, BoolCase{"false", false},
                                           BoolCase{"No", false}, BoolCase{"off", false}, BoolCase{"0", false},
                                           BoolCase{"maybe", false}));

struct StatusCase {
    int level;
    unsigned category;
    bool *needed_switch; // null: always written
    const char *prefix;
};

class StatusLine : public SdkLog, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusLine, tags_and_switches)
{
    const StatusCase &c = GetParam();
    testing::internal::CaptureStdout();
    kvnet::log_status(c.level, c.category, "x\n");
    std::string out = testing::internal::GetCapturedStdout();
    if (c.needed_switch) {
        EXPECT_EQ(out, "");
        *c.needed_switch = true;
        testing::internal::CaptureStdout();
        kvnet::log_status(c.level, c.category, "x\n");
        out = testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(out, std::string(stamp) + c.prefix + "x\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, StatusLine,
    ::testing::Values(StatusCase{1, 1, nullptr, "[info] [wrapper ] "},
                      StatusCase{2, 2, &gEnablePreviewStatus, "[warn] [live    ] "},
                      StatusCase{3, 3, &gEnableRecordPlayStatus, "[err ] [remote  ] "},
                      StatusCase{1, 4, &gEnableLoginStatus, "[info] [local   ] "},
                      StatusCase{1, 5, &gEnableDownloadRecordStatus, "[info] [download] "},
                      StatusCase{1, 6, &gEnableDualtalkStatus, "[info] [talk    ] "},
                      StatusCase{1, 7, &gEnableLoginStatus, "[info] [play    ] "},
                      StatusCase{1, 8, &gEnableBroadcastStatus, "[info] [lan     ] "},
                      StatusCase{1, 9, nullptr, "[info] [cert    ] "},
                      StatusCase{1, 10, &gEnableHttpStatus, "[info] [devconn ] "},
                      StatusCase{1, 11, &gEnableHttpStatus, "[info] [http cli] "},
                      StatusCase{0, 12, nullptr, "[unknown] [important] "},
                      StatusCase{4, 13, nullptr, "[unknown] [unknown ] "}));

TEST_F(SdkLog, play_category_follows_the_login_switch_only)
{
    gEnableLoginStatus = true;
    gEnablePreviewStatus = false;
    testing::internal::CaptureStdout();
    kvnet::log_status(1, 7, "shown\n");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("shown"), std::string::npos);
}

TEST_F(SdkLog, status_line_gets_one_newline_and_treats_text_as_data)
{
    testing::internal::CaptureStdout();
    kvnet::log_status(1, 12, "no newline");
    kvnet::log_status(1, 12, "one newline\n");
    kvnet::log_status(1, 12, "%s", "50%s done %d\n");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string p = std::string(stamp) + "[info] [important] ";
    EXPECT_EQ(out, p + "no newline\n" + p + "one newline\n" + p + "50%s done %d\n");
}

TEST_F(SdkLog, long_status_message_is_cut_to_509_characters_and_newline)
{
    testing::internal::CaptureStdout();
    kvnet::log_status(1, 12, "%s", std::string(2000, 'm').c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(out.size(), 510u);
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(out[508], 'm');
}

TEST_F(SdkLog, error_line_goes_to_the_file_only)
{
    KvNetLogParam param{};
    std::snprintf(param.log_path, sizeof param.log_path, "%s", log_path().c_str());
    KvNetInitLog(&param);
    ASSERT_NE(gKvNetLogFile, nullptr);
    testing::internal::CaptureStdout();
    kvnet::log_net_error("type=%u size=%u", 3u, 40u);
    kvnet::log_net_error("already\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    kvnet::close_log();
    EXPECT_EQ(read_file(log_path()), std::string(stamp) + "type=3 size=40\n" + stamp + "already\n");
}

TEST_F(SdkLog, error_message_of_exactly_the_room_left_is_cut_to_1023_characters)
{
    KvNetLogParam param{};
    std::snprintf(param.log_path, sizeof param.log_path, "%s", log_path().c_str());
    KvNetInitLog(&param);
    const std::size_t room = 1023 - std::strlen(stamp);
    kvnet::log_net_error("%s", std::string(room, 'e').c_str());
    kvnet::log_net_error("%s", std::string(5000, 'f').c_str());
    kvnet::close_log();
    const std::string text = read_file(log_path());
    const std::size_t first = text.find('\n');
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(first + 1, 1023u);
    EXPECT_EQ(text.size(), 2u * 1023u);
    EXPECT_EQ(text.back(), '\n');
}

// A line cut to its room ends before the first letter that does not fit
// whole, never inside a UTF-8 letter: a status line of at most 509 bytes
// and a newline, an error line of at most 1022 bytes and a newline.
TEST_F(SdkLog, long_lines_are_cut_at_a_whole_letter)
{
    const std::string status_prefix = std::string(stamp) + "[info] [important] ";
    const std::size_t status_room = 509 - status_prefix.size();
    const std::size_t error_room = 1022 - std::strlen(stamp);
    KvNetLogParam param{};
    std::snprintf(param.log_path, sizeof param.log_path, "%s", log_path().c_str());
    KvNetInitLog(&param);
    // A 3-byte letter starting one, two and three bytes before the end of the room.
    for (const std::size_t before : {1u, 2u, 3u}) {
        const std::string status = std::string(status_room - before, 'm') + "\xe4\xb8\xad" + std::string(10, 'z');
        testing::internal::CaptureStdout();
        kvnet::log_status(1, 12, "%s", status.c_str());
        const std::string out = testing::internal::GetCapturedStdout();
        const std::size_t kept = before == 3 ? status_room : status_room - before;
        EXPECT_EQ(out, status_prefix + status.substr(0, kept) + "\n") << before;
        const std::string error = std::string(error_room - before, 'e') + "\xe4\xb8\xad" + std::string(10, 'z');
        kvnet::log_net_error("%s", error.c_str());
    }
    kvnet::close_log();
    const std::string text = read_file(log_path());
    std::string expected;
    for (const std::size_t before : {1u, 2u, 3u}) {
        const std::string error = std::string(error_room - before, 'e') + "\xe4\xb8\xad" + std::string(10, 'z');
        const std::size_t kept = before == 3 ? error_room : error_room - before;
        // The status lines go to the file too.
        const std::string status = std::string(status_room - before, 'm') + "\xe4\xb8\xad" + std::string(10, 'z');
        expected += status_prefix + status.substr(0, before == 3 ? status_room : status_room - before) + "\n";
        expected += std::string(stamp) + error.substr(0, kept) + "\n";
    }
    EXPECT_EQ(text, expected);
}

TEST_F(SdkLog, init_log_copies_switch_bytes_and_ignores_a_second_setup)
{
    KvNetLogParam param{};
    std::snprintf(param.log_path, sizeof param.log_path, "%s", log_path().c_str());
    param.switches[0] = 1;  // gEnableNetErr
    param.switches[14] = 7; // gEnableHttpStreamHeartBeatStatus
    KvNetInitLog(nullptr);
    EXPECT_FALSE(gEnableNetErr);
    KvNetInitLog(&param);
    EXPECT_TRUE(gEnableNetErr);
    EXPECT_TRUE(gEnableHttpStreamHeartBeatStatus);
    EXPECT_FALSE(gEnableBroadcastStatus);
    KvNetLogParam second{};
    second.switches[1] = 1;
    KvNetInitLog(&second); // a log file is open: no effect
    EXPECT_FALSE(gEnableBroadcastStatus);
}

TEST_F(SdkLog, unopenable_log_path_writes_nothing_but_keeps_stdout)
{
    write_ini("[KvNetLogConig]\nlog_path = " + home_ + "/missing/dir/sdk.log\ngEnableLoginStatus = on\n");
    kvnet::read_log_config();
    EXPECT_EQ(gKvNetLogFile, nullptr);
    EXPECT_TRUE(gEnableLoginStatus);
    testing::internal::CaptureStdout();
    kvnet::log_status(1, 4, "still here\n");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("still here"), std::string::npos);
}

} // namespace
