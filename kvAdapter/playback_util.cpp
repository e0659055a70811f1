#include "playback_util.h"

#include "KvTextCut.h"
#include "kv_wrapper_log.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <sstream>

namespace pbutil {

bool parse_object(const char *text, Json::Value &out)
{
    if (!text)
        return false;
    // The builders' settings are made once: building them is a JSON object
    // of its own, dearer than parsing a short message. Both are only read.
    static const Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    Json::Value value;
    const size_t n = std::strlen(text);
    if (!reader->parse(text, text + n, &value, &errors) || !value.isObject())
        return false;
    out = std::move(value);
    return true;
}

std::string write_styled(const Json::Value &value)
{
    static const Json::StreamWriterBuilder builder;
    return Json::writeString(builder, value);
}

std::string write_compact(const Json::Value &value)
{
    static const Json::StreamWriterBuilder builder = [] {
        Json::StreamWriterBuilder b;
        b["indentation"] = "";
        b["commentStyle"] = "None";
        return b;
    }();
    return Json::writeString(builder, value);
}

uint32_t get_uint(const Json::Value &obj, const char *key, uint32_t fallback)
{
    const Json::Value &v = obj[key];
    if (v.isNull())
        return fallback;
    if (v.isConvertibleTo(Json::uintValue))
        return v.asUInt();
    if (v.isConvertibleTo(Json::intValue))
        return uint32_t(v.asInt());
    return fallback;
}

int32_t get_int(const Json::Value &obj, const char *key, int32_t fallback)
{
    const Json::Value &v = obj[key];
    if (v.isNull())
        return fallback;
    if (v.isConvertibleTo(Json::intValue))
        return v.asInt();
    if (v.isConvertibleTo(Json::uintValue))
        return int32_t(v.asUInt());
    return fallback;
}

uint64_t get_uint64(const Json::Value &obj, const char *key)
{
    const Json::Value &v = obj[key];
    if (v.isUInt64())
        return v.asUInt64();
    if (v.isInt64())
        return uint64_t(v.asInt64());
    return 0;
}

bool get_bool(const Json::Value &obj, const char *key)
{
    const Json::Value &v = obj[key];
    return v.isConvertibleTo(Json::booleanValue) ? v.asBool() : false;
}

std::string get_string(const Json::Value &obj, const char *key)
{
    const Json::Value &v = obj[key];
    return v.isString() ? v.asString() : std::string();
}

bool read_uint(const Json::Value &obj, const char *key, uint32_t &out)
{
    const Json::Value &v = obj[key];
    if (v.isNull()) {
        out = 0;
        return true;
    }
    if (v.isString() || !v.isConvertibleTo(Json::uintValue))
        return false;
    out = v.asUInt();
    return true;
}

bool read_string(const Json::Value &obj, const char *key, std::string &out)
{
    const Json::Value &v = obj[key];
    if (v.isNull()) {
        out.clear();
        return true;
    }
    if (v.isArray() || v.isObject())
        return false;
    out = v.asString();
    return true;
}

uint32_t stream_type_code(const std::string &text)
{
    if (text == "sub stream")
        return 1;
    if (text == "mobile stream")
        return 2;
    if (text == "fourth stream")
        return 6;
    return 0;
}

void split_time_us(uint64_t time_us, int &year, int &month, int &day, int &hour, int &minute, int &second)
{
    const time_t t = time_t((time_us + 500000) / 1000000);
    struct tm tmv;
    std::memset(&tmv, 0, sizeof tmv);
    gmtime_r(&t, &tmv);
    year = tmv.tm_year + 1900;
    month = tmv.tm_mon + 1;
    day = tmv.tm_mday;
    hour = tmv.tm_hour;
    minute = tmv.tm_min;
    second = tmv.tm_sec;
}

std::string format_time_us(uint64_t time_us)
{
    int y, mo, d, h, mi, s;
    split_time_us(time_us, y, mo, d, h, mi, s);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    return buf;
}

bool is_leap_year(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

uint64_t time_text_to_us(const char *text)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (text)
        std::sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int64_t days = 0;
    for (int year = 1970; year < y; ++year)
        days += is_leap_year(year) ? 366 : 365;
    for (int m = 1; m < mo && m <= 12; ++m)
        days += kDays[m - 1] + (m == 2 && is_leap_year(y) ? 1 : 0);
    days += d - 1;
    const int64_t seconds = days * 86400 + int64_t(h) * 3600 + int64_t(mi) * 60 + s;
    return uint64_t(seconds * 1000000);
}

int file_entry_texts(char *path, size_t path_size, char *password, size_t password_size, const std::string &file,
                     const std::string &key, const char *call)
{
    if (!kvtext::copy_whole(path, path_size, file)) {
        kvwrap::log_line("[:] call <%s> error:kv_file_path_too_long (%zu bytes, the field holds %zu)\n", call,
                         file.size(), path_size - 1);
        return kv_file_path_too_long;
    }
    if (!kvtext::copy_whole(password, password_size, key)) {
        kvwrap::log_line("[:] call <%s> error:kv_password_too_long (%zu bytes, the field holds %zu)\n", call,
                         key.size(), password_size - 1);
        return kv_password_too_long;
    }
    return 0;
}

} // namespace pbutil

namespace pbutil {

std::string zoom_text(const void *info)
{
    int32_t v[6] = {};
    if (info)
        std::memcpy(v, info, sizeof v);
    Json::Value out(Json::objectValue);
    out["picture width"] = v[0];
    out["picture height"] = v[1];
    out["zoom left"] = v[2];
    out["zoom top"] = v[3];
    out["zoom width"] = v[4];
    out["zoom height"] = v[5];
    return write_styled(out);
}

std::string status_text(const char *text, bool withChannel, uint32_t channel)
{
    Json::Value out(Json::objectValue);
    if (withChannel)
        out["channel"] = channel;
    out["status"] = text ? text : "";
    return write_styled(out);
}

namespace {

// The play modes of an "operation type" text; the reverse speeds, last, are
// known to the remote playback only.
const struct {
    const char *text;
    int mode;
} kPlayModes[] = {
    {"normal", 1},           {"pause", 3},            {"single frame", 48},     {"16 times slower", 7},
    {"8 times slower", 6},   {"4 times slower", 5},   {"2 times slower", 4},    {"2 times faster", 16},
    {"4 times faster", 17},  {"8 times faster", 18},  {"16 times faster", 19},  {"1 times reverse", 50},
    {"2 times reverse", 51}, {"4 times reverse", 52}, {"8 times reverse", 53},  {"16 times reverse", 54},
};
constexpr size_t kReversePlayModes = 5;

int play_mode_in(const std::string &text, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (text == kPlayModes[i].text)
            return kPlayModes[i].mode;
    return 0;
}

} // namespace

int local_play_mode(const std::string &text)
{
    return play_mode_in(text, std::size(kPlayModes) - kReversePlayModes);
}

int remote_play_mode(const std::string &text) { return play_mode_in(text, std::size(kPlayModes)); }

int request_play_mode(const char *json)
{
    Json::Value req;
    if (!parse_object(json, req))
        return -3;
    const int mode = local_play_mode(get_string(req, "operation type"));
    return mode == 0 ? -1 : mode;
}

} // namespace pbutil
