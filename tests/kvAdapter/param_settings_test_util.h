#pragma once
// What the setting page tests share beyond param_test_device.h.
#include "param_fields.h"
#include "param_test_device.h"

#include <string>
#include <vector>

namespace paramtest {

// A query of type 900 with a data text; the answer in text when it is 0.
inline int query_with_data(ParamDevice &a, uint32_t message, const std::string &data, std::string *text = nullptr)
{
    Json::Value req(Json::objectValue);
    req["message"] = message;
    req["type"] = 900;
    req["data"] = data;
    std::vector<char> buffer(answer_room, 0);
    const int r = kv_query_param(a.handle, kvparam::write(req).c_str(), buffer.data(), answer_room);
    if (text)
        *text = r == 0 ? std::string(buffer.data()) : std::string();
    return r;
}

} // namespace paramtest
