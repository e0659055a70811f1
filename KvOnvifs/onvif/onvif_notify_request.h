#pragma once
// The notification listener's reading of one HTTP request (a WS-BaseNotification
// Notify POST): bytes in, a verdict out. No socket and no allocation.
#include <cstddef>

namespace event_server {

constexpr size_t kRequestBufferBytes = 10240; // received bytes are kept below this
constexpr size_t kMaxContentLength = 10240;

enum class RequestCheck {
    read_on = 1,  // incomplete: read more
    complete = 2, // headers and exactly Content-Length body bytes
    drop = 3,     // too large, no usable Content-Length, or more body than announced
};

// data holds count received bytes (NUL-terminated or not). A request that
// fills the buffer (count >= kRequestBufferBytes - 1) without being complete
// is dropped. Content-Length is looked for in the headers only, in any
// letter case, with leading blanks before a decimal value of 1..10240.
RequestCheck check_request(const char *data, size_t count);

// True when a complete request carries a WS-BaseNotification
// NotificationMessage element, known by its namespace (any prefix, the
// default namespace, or a prefix declared nowhere).
bool is_notification(const char *data, size_t count);

} // namespace event_server
