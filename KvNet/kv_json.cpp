#include "kv_json.h"

#include <sstream>

namespace kvnet {

bool parse_json(const std::string &text, Json::Value &out)
{
    if (text.empty())
        return false;
    Json::CharReaderBuilder rb;
    std::string errs;
    std::istringstream in(text);
    return Json::parseFromStream(rb, in, &out, &errs);
}

bool jbool(const Json::Value &o, const char *k)
{
    const Json::Value &v = o[k];
    if (v.isBool())
        return v.asBool();
    // asInt64 throws for a number above its range: each range is asked apart.
    if (v.isInt64())
        return v.asInt64() != 0;
    if (v.isUInt64())
        return v.asUInt64() != 0;
    return false;
}

std::uint64_t juint(const Json::Value &o, const char *k)
{
    const Json::Value &v = o[k];
    if (v.isUInt64())
        return v.asUInt64();
    if (v.isInt64() && v.asInt64() >= 0)
        return static_cast<std::uint64_t>(v.asInt64());
    return 0;
}

std::string jtext(const Json::Value &o, const char *k)
{
    const Json::Value &v = o[k];
    return v.isString() ? v.asString() : std::string();
}

} // namespace kvnet
