#pragma once
// Lenient readers of the JSON that devices and the relay helper send: a
// missing or mistyped member reads as empty, zero or false.
#include <json/json.h>

#include <cstdint>
#include <string>

namespace kvnet {

// False for an empty or malformed text.
bool parse_json(const std::string &text, Json::Value &out);
// A boolean member; devices send it as true/false or as 0/1.
bool jbool(const Json::Value &o, const char *k);
// An unsigned member; a negative or non-integral value reads as 0.
std::uint64_t juint(const Json::Value &o, const char *k);
// A string member; any other type reads as "".
std::string jtext(const Json::Value &o, const char *k);

} // namespace kvnet
