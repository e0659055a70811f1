#include "kv_wrapper_log.h"

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <mutex>

extern "C" {
kv_log_line_callback global_bugly_callback = nullptr;
}

namespace {
std::mutex g_log_mutex;
// The wrapper log file; no call of the interface opens it, uninit closes it.
FILE *kv_sdk_wrapper_log_file = nullptr;
} // namespace

namespace kvwrap {

void set_log_callback(kv_log_line_callback callback)
{
    std::lock_guard<std::mutex> lock(g_log_mutex);
    global_bugly_callback = callback;
}

void close_log_file()
{
    std::lock_guard<std::mutex> lock(g_log_mutex);
    if (kv_sdk_wrapper_log_file) {
        std::fclose(kv_sdk_wrapper_log_file);
        kv_sdk_wrapper_log_file = nullptr;
    }
}

void log_line(const char *fmt, ...)
{
    std::lock_guard<std::mutex> lock(g_log_mutex);
    if (!global_bugly_callback && !kv_sdk_wrapper_log_file)
        return;
    char line[log_line_max + 1];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    int n = std::snprintf(line, sizeof line, "[%04d-%02d-%02d %02d:%02d:%02d] ", tm.tm_year + 1900, tm.tm_mon + 1,
                          tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    if (n < 0)
        return;
    if (n < int(sizeof line)) {
        va_list args;
        va_start(args, fmt);
        std::vsnprintf(line + n, sizeof line - std::size_t(n), fmt, args);
        va_end(args);
    }
    if (global_bugly_callback)
        global_bugly_callback(line, 0);
    if (kv_sdk_wrapper_log_file) {
        std::fputs(line, kv_sdk_wrapper_log_file);
        std::fflush(kv_sdk_wrapper_log_file);
    }
}

} // namespace kvwrap
