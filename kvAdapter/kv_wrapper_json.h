#pragma once
// JSON helpers of the wrapper: requests are parsed with the reader builder
// (a text that is not an object is refused), missing or mistyped keys read
// as null, 0, false or the empty text, and results are written with the
// stream writer's default settings (or compact).
#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include <json/json.h>

namespace kvwrap {

// True when text parses and its top level is an object.
inline bool parse_object(const char *text, Json::Value &out)
{
    if (!text)
        return false;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    Json::Value root;
    if (!Json::parseFromStream(builder, in, &root, &errors) || !root.isObject())
        return false;
    out = std::move(root);
    return true;
}

// Default stream writer: ascending keys, tab indentation, " : ".
inline std::string write_styled(const Json::Value &value)
{
    Json::StreamWriterBuilder builder;
    return Json::writeString(builder, value);
}

inline std::string write_compact(const Json::Value &value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["commentStyle"] = "None";
    return Json::writeString(builder, value);
}

inline std::string get_text(const Json::Value &obj, const char *key)
{
    const Json::Value &v = obj[key];
    return v.isString() ? v.asString() : std::string();
}

inline int64_t get_int(const Json::Value &obj, const char *key)
{
    const Json::Value &v = obj[key];
    if (v.isInt64())
        return v.asInt64();
    if (v.isUInt64())
        return int64_t(v.asUInt64());
    if (v.isDouble()) {
        // A number beyond the 64-bit range reads as the nearest end of it.
        const double d = v.asDouble();
        if (d >= 9223372036854775808.0)
            return std::numeric_limits<int64_t>::max();
        if (d < -9223372036854775808.0)
            return std::numeric_limits<int64_t>::min();
        return int64_t(d);
    }
    if (v.isBool())
        return v.asBool() ? 1 : 0;
    return 0;
}

inline bool get_bool(const Json::Value &obj, const char *key)
{
    const Json::Value &v = obj[key];
    if (v.isBool())
        return v.asBool();
    if (v.isNumeric())
        return v.asDouble() != 0;
    return false;
}

} // namespace kvwrap
