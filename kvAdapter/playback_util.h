#pragma once
// JSON and time helpers shared by the record search and playback sessions.
#include <cstdint>
#include <string>

#include <json/json.h>

namespace pbutil {

// Parses a request; false when the text is null, not JSON or not an object.
bool parse_object(const char *text, Json::Value &out);
// The stream writer at its default settings (sorted keys, tabs, " : ").
std::string write_styled(const Json::Value &value);
// Compact: no indentation, no comments.
std::string write_compact(const Json::Value &value);

// Lenient readers: a missing key or a value of another type reads as the default.
uint32_t get_uint(const Json::Value &obj, const char *key, uint32_t fallback = 0);
int32_t get_int(const Json::Value &obj, const char *key, int32_t fallback = 0);
uint64_t get_uint64(const Json::Value &obj, const char *key);
bool get_bool(const Json::Value &obj, const char *key);
std::string get_string(const Json::Value &obj, const char *key);

// Strict readers: false when the value cannot be read as the type (a null
// value reads as 0 or the empty text).
bool read_uint(const Json::Value &obj, const char *key, uint32_t &out);
bool read_string(const Json::Value &obj, const char *key, std::string &out);

// Stream type text of a playback or search: "main stream" 0, "sub stream" 1,
// "mobile stream" 2, "fourth stream" 6, anything else 0.
uint32_t stream_type_code(const std::string &text);

// A wall-clock time in microseconds, rounded to whole seconds and broken
// down as UTC: "YYYY-MM-DD hh:mm:ss".
std::string format_time_us(uint64_t time_us);
// Breaks a microsecond time down as UTC, rounded to whole seconds.
void split_time_us(uint64_t time_us, int &year, int &month, int &day, int &hour, int &minute, int &second);
// "%d-%d-%d %d:%d:%d" as microseconds of a wall clock taken as UTC (fields
// the text does not supply read as 0; years before 1970 add no days).
uint64_t time_text_to_us(const char *text);
bool is_leap_year(int year);

// Results of a local file's path or password that its list entry cannot
// hold whole (cut, the path would name another file and the password would
// be another one).
constexpr int kv_file_path_too_long = -22;
constexpr int kv_password_too_long = -23;
// The path and the password of one local file into the player's entry
// fields (`path` and `password` of PlayFileListInfoV1, of `path_size` and
// `password_size` bytes), whole: 0, or one of the results above, logged
// with the call's name.
int file_entry_texts(char *path, size_t path_size, char *password, size_t password_size, const std::string &file,
                     const std::string &key, const char *call);
template <class Entry>
int file_entry_texts(Entry &e, const std::string &file, const std::string &key, const char *call)
{
    return file_entry_texts(e.path, sizeof e.path, e.password, sizeof e.password, file, key, call);
}

} // namespace pbutil

namespace pbutil {
// The zoom JSON of a play window: six integers (picture width, picture
// height, zoom left, zoom top, zoom width, zoom height).
std::string zoom_text(const void *info);
// {"status": text}, or {"channel": n, "status": text} when withChannel.
std::string status_text(const char *text, bool withChannel = false, uint32_t channel = 0);
// The play mode of an "operation type" text of the local and synchronous
// playback; 0 for an unknown text.
int local_play_mode(const std::string &text);
// The same for the remote playback, which also knows "1 times reverse" (50)
// to "16 times reverse" (54).
int remote_play_mode(const std::string &text);
// The play mode of a set-play-mode request (its "operation type"): -3 when
// the request is not a JSON object, -1 for an unknown text.
int request_play_mode(const char *json);
} // namespace pbutil
