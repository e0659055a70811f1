#include "kv_net_log.h"

#include "KvTextCut.h"

#include <INIReader.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <unistd.h>

bool gEnableNetErr = false;
bool gEnableBroadcastStatus = false;
bool gEnableConnStatus = false;
bool gEnableLoginStatus = false;
bool gEnableMsgStatus = false;
bool gEnablePreviewStatus = false;
bool gEnableFrameData = false;
bool gEnableRecordPlayStatus = false;
bool gEnableDualtalkStatus = false;
bool gEnableDownloadRecordStatus = false;
bool gEnableRemoteUpgradeStatus = false;
bool gEnableRemoteParamImportStatus = false;
bool gEnableP2PStatus = false;
bool gEnableHttpStatus = false;
bool gEnableHttpStreamHeartBeatStatus = false;

std::FILE *gKvNetLogFile = nullptr;

namespace kvnet {

namespace {

// Serialises every write to the log file and its opening and closing.
std::mutex &log_mutex()
{
    static std::mutex m;
    return m;
}

struct switch_entry {
    const char *name;
    bool *flag;
};

const switch_entry switch_table[log_switch_count] = {
    {"gEnableNetErr", &gEnableNetErr},
    {"gEnableBroadcastStatus", &gEnableBroadcastStatus},
    {"gEnableConnStatus", &gEnableConnStatus},
    {"gEnableLoginStatus", &gEnableLoginStatus},
    {"gEnableMsgStatus", &gEnableMsgStatus},
    {"gEnablePreviewStatus", &gEnablePreviewStatus},
    {"gEnableFrameData", &gEnableFrameData},
    {"gEnableRecordPlayStatus", &gEnableRecordPlayStatus},
    {"gEnableDualtalkStatus", &gEnableDualtalkStatus},
    {"gEnableDownloadRecordStatus", &gEnableDownloadRecordStatus},
    {"gEnableRemoteUpgradeStatus", &gEnableRemoteUpgradeStatus},
    {"gEnableRemoteParamImportStatus", &gEnableRemoteParamImportStatus},
    {"gEnableP2PStatus", &gEnableP2PStatus},
    {"gEnableHttpStatus", &gEnableHttpStatus},
    {"gEnableHttpStreamHeartBeatStatus", &gEnableHttpStreamHeartBeatStatus},
};

// The section name is spelled this way in every KvNet.ini in the field; the last
// switch alone lives in the correctly spelled section.
constexpr const char *ini_section = "KvNetLogConig";
constexpr const char *ini_section_heartbeat = "KvNetLogConfig";
constexpr const char *ini_file_name = "/KvNet.ini";

std::atomic<wall_ms_source> g_time_source{nullptr};

std::int64_t now_wall_ms()
{
    if (wall_ms_source source = g_time_source.load())
        return source();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

struct stamp {
    std::tm tm{};
    int ms = 0;
};

stamp local_stamp()
{
    const std::int64_t ms = now_wall_ms();
    std::int64_t secs = ms / 1000;
    int rest = static_cast<int>(ms % 1000);
    if (rest < 0) {
        rest += 1000;
        --secs;
    }
    stamp s;
    const std::time_t t = static_cast<std::time_t>(secs);
    localtime_r(&t, &s.tm);
    s.ms = rest;
    return s;
}

void write_to_file(const char *line)
{
    std::lock_guard<std::mutex> lock(log_mutex());
    if (gKvNetLogFile) {
        std::fputs(line, gKvNetLogFile);
        std::fflush(gKvNetLogFile);
    }
}

// Tag of a status category and whether its switch lets the line through.
const char *category_tag(unsigned category, bool &enabled)
{
    enabled = true;
    switch (category) {
    case log_cat_wrapper: return "wrapper ";
    case log_cat_live: enabled = gEnablePreviewStatus; return "live    ";
    case log_cat_remote: enabled = gEnableRecordPlayStatus; return "remote  ";
    case log_cat_local: enabled = gEnableLoginStatus; return "local   ";
    case log_cat_download: enabled = gEnableDownloadRecordStatus; return "download";
    case log_cat_talk: enabled = gEnableDualtalkStatus; return "talk    ";
    case log_cat_play: enabled = gEnableLoginStatus; return "play    ";
    case log_cat_lan: enabled = gEnableBroadcastStatus; return "lan     ";
    case log_cat_cert: return "cert    ";
    case log_cat_devconn: enabled = gEnableHttpStatus; return "devconn ";
    case log_cat_http_cli: enabled = gEnableHttpStatus; return "http cli";
    case log_cat_important: return "important";
    default: return "unknown ";
    }
}

const char *level_name(int level)
{
    switch (level) {
    case log_info: return "info";
    case log_warn: return "warn";
    case log_err: return "err ";
    default: return "unknown";
    }
}

} // namespace

bool *log_switch(int index)
{
    return index >= 0 && index < log_switch_count ? switch_table[index].flag : nullptr;
}

const char *log_switch_name(int index)
{
    return index >= 0 && index < log_switch_count ? switch_table[index].name : nullptr;
}

namespace {
std::mutex &folder_mutex()
{
    static std::mutex m;
    return m;
}
std::string &folder_override()
{
    static std::string folder;
    return folder;
}
} // namespace

void set_executable_folder_override(const std::string &folder)
{
    std::lock_guard<std::mutex> lock(folder_mutex());
    folder_override() = folder;
}

// Despite its name this is the folder of the running executable, where the
// SDK's KvNet.ini lies beside the client.
std::string get_ios_home_path()
{
    {
        std::lock_guard<std::mutex> lock(folder_mutex());
        if (!folder_override().empty())
            return folder_override();
    }
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return std::string();
    const std::string exe(buf, size_t(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

std::string get_ios_boardcast_addr() { return "255.255.255.255"; }

void read_log_config()
{
    {
        std::lock_guard<std::mutex> lock(log_mutex());
        if (gKvNetLogFile)
            return;
    }
    const std::string home = get_ios_home_path();
    if (home.empty())
        return;
    INIReader reader(home + ini_file_name);
    if (reader.ParseError() != 0)
        return;
    const std::string path = reader.Get(ini_section, "log_path", "");
    for (int i = 0; i < log_switch_count - 1; ++i)
        *switch_table[i].flag = reader.GetBoolean(ini_section, switch_table[i].name, false);
    *switch_table[log_switch_count - 1].flag = reader.GetBoolean(
        ini_section_heartbeat, switch_table[log_switch_count - 1].name, false);
    if (!path.empty()) {
        std::lock_guard<std::mutex> lock(log_mutex());
        if (!gKvNetLogFile)
            gKvNetLogFile = std::fopen(path.c_str(), "a");
    }
}

void close_log()
{
    std::lock_guard<std::mutex> lock(log_mutex());
    if (gKvNetLogFile) {
        std::fclose(gKvNetLogFile);
        gKvNetLogFile = nullptr;
    }
}

void reset_log_switches()
{
    for (const switch_entry &e : switch_table)
        *e.flag = false;
}

void open_log_file_if_none(const char *path)
{
    std::lock_guard<std::mutex> lock(log_mutex());
    if (!gKvNetLogFile && path && *path)
        gKvNetLogFile = std::fopen(path, "a");
}

bool log_file_open()
{
    std::lock_guard<std::mutex> lock(log_mutex());
    return gKvNetLogFile != nullptr;
}

void set_log_time_source(wall_ms_source source) { g_time_source.store(source); }

namespace {

// The whole text of fmt and its arguments; empty when it cannot be made.
std::string formatted(const char *fmt, va_list ap)
{
    va_list copy;
    va_copy(copy, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0)
        return {};
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(&out[0], out.size(), fmt, ap);
    out.pop_back();
    return out;
}

// Puts text after the prefix of line, at most room bytes of it, cut at the
// end of a whole UTF-8 letter (a log line never ends in half a letter);
// gives the line's length.
std::size_t put_cut(char *line, std::size_t prefix, const std::string &text, std::size_t room)
{
    const std::size_t kept = kvtext::utf8_cut(text, room);
    std::memcpy(line + prefix, text.data(), kept);
    line[prefix + kept] = 0;
    return prefix + kept;
}

} // namespace

void log_net_error(const char *fmt, ...)
{
    char line[net_error_line_size] = {};
    const stamp s = local_stamp();
    const int prefix = std::snprintf(line, sizeof line, "[%04d-%02d-%02d %02d:%02d:%02d.%03d] ",
                                     s.tm.tm_year + 1900, s.tm.tm_mon + 1, s.tm.tm_mday,
                                     s.tm.tm_hour, s.tm.tm_min, s.tm.tm_sec, s.ms);
    if (prefix <= 0 || static_cast<std::size_t>(prefix) >= sizeof line)
        return;
    va_list ap;
    va_start(ap, fmt);
    const std::string msg = formatted(fmt, ap);
    va_end(ap);
    constexpr std::size_t max_chars = net_error_line_size - 1; // 1023
    const std::size_t at = static_cast<std::size_t>(prefix);
    if (at + msg.size() >= max_chars) {
        // A longer message keeps max_chars - 1 bytes at most, and a newline.
        const std::size_t len = put_cut(line, at, msg, max_chars - 1 - at);
        line[len] = '\n';
        line[len + 1] = 0;
    } else {
        const std::size_t len = put_cut(line, at, msg, msg.size());
        if (len == 0 || line[len - 1] != '\n') {
            line[len] = '\n';
            line[len + 1] = 0;
        }
    }
    write_to_file(line);
}

void log_status(int level, unsigned category, const char *fmt, ...)
{
    bool enabled = true;
    const char *tag = category_tag(category, enabled);
    if (!enabled)
        return;
    char line[status_line_size] = {};
    const stamp s = local_stamp();
    const int prefix = std::snprintf(line, status_line_limit,
                                     "[%04d-%02d-%02d %02d:%02d:%02d.%03d] [%s] [%s] ",
                                     s.tm.tm_year + 1900, s.tm.tm_mon + 1, s.tm.tm_mday,
                                     s.tm.tm_hour, s.tm.tm_min, s.tm.tm_sec, s.ms,
                                     level_name(level), tag);
    if (prefix <= 0 || static_cast<std::size_t>(prefix) >= status_line_limit - 1)
        return;
    va_list ap;
    va_start(ap, fmt);
    const std::string msg = formatted(fmt, ap);
    va_end(ap);
    if (msg.empty())
        return;
    // At most status_line_limit - 1 characters fit; the newline makes the 510th.
    const std::size_t at = static_cast<std::size_t>(prefix);
    std::size_t len = put_cut(line, at, msg, status_line_limit - 1 - at);
    if (len == 0 || line[len - 1] != '\n') {
        line[len] = '\n';
        line[len + 1] = 0;
    }
    write_to_file(line);
    std::fputs(line, stdout);
    std::fflush(stdout);
}

} // namespace kvnet
