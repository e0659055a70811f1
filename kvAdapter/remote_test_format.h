#pragma once
// Binary requests and answers of the remote tests: the JSON keys of a test
// type become the device's request payload, and the device's answer record
// becomes a JSON object. Plain functions over bytes, no device and no SDK.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

namespace kvwrap {

// How a request goes to the network SDK.
enum class remote_test_call {
    plain,       // KvNetRemoteTest
    start_ex,    // KvNetRemoteTestEx; the e-mail test handle is kept
    stop_ex,     // KvNetRemoteTestStopEx with the kept handle
};

// A text of the request longer than its field of the payload: the field
// holds the letters that fit whole, and the request is not sent, since the
// device would test another value than the one asked (a login of 40 bytes
// tested as its first 36). Empty key: every text fits.
struct remote_test_misfit {
    std::string key;         // the JSON key ("modeParam.param" for an element's)
    std::size_t bytes = 0;   // bytes of UTF-8 of its text
    std::size_t width = 0;   // bytes its field holds
};

struct remote_test_request {
    std::uint16_t type = 0;              // 0: the all-zero request of an unknown type
    std::vector<std::uint8_t> payload;   // empty: no payload
    std::uint32_t timeout_ms = 0;
    bool with_callback = false;          // false only for the all-zero request
    remote_test_call call = remote_test_call::plain;
    remote_test_misfit misfit;           // the first text that did not fit
};

// The request of a test type from its JSON keys.
remote_test_request build_remote_test_request(int type, const Json::Value &keys);

// The JSON object of an answer of `type` (length bytes at data).
Json::Value remote_test_answer(unsigned type, const std::uint8_t *data, std::size_t length);

// Answer size of a type (0 for the types that read the whole answer).
std::size_t remote_test_answer_size(unsigned type);

} // namespace kvwrap
