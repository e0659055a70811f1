#pragma once
// Reading of pushed and pulled ONVIF event notifications: the topics the
// adapter knows, the alarm report of one notification, and the notification
// messages of a Notify body. Bytes in, records out; no socket.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv_onvifs {

// The record handed to the alarm callback (616 bytes).
#pragma pack(push, 1)
struct onvif_alarm_report {
    int32_t channel;
    int32_t state;          // 1 when the data value is "true"
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t reserved[601];
};
#pragma pack(pop)
static_assert(sizeof(onvif_alarm_report) == 616, "alarm report layout");

constexpr uint16_t kAlarmMotion = 191;

// Alarm kind of a notification topic (its whole text, or its path after any
// prefix, since a pulled topic comes without its declarations); 0 when unknown.
uint16_t alarm_kind(std::string_view topic);

// Decodes one notification (topic text and the whole Message element). False
// (drop) for an empty part, an unknown topic or an incomplete UtcTime. A
// UtcTime written with an offset ("+08:00") is reported in UTC.
bool decode_notification(std::string_view topic, std::string_view message, uint16_t &kind,
                         onvif_alarm_report &report);

// The token that names a notification's video source: the value of the first
// SimpleItem of its Source element named VideoSourceConfigurationToken,
// VideoSourceToken or Source (looked for in that order); empty when none.
std::string_view source_token(std::string_view message);

struct notification_text {
    std::string topic;          // an ONVIF topic with the prefix tns1, whatever the sender's
    std::string_view message;   // the Message element, both tags included
};

// The WS-BaseNotification NotificationMessage elements of a Notify body in
// order, read by namespace with the declarations in scope: any prefix the
// sender bound the namespace to, the default namespace, or a prefix declared
// nowhere; an element of that name in another namespace is not one.
std::vector<notification_text> split_notify_body(std::string_view body);

// Verdict on the bytes of one pushed HTTP request received so far.
enum class push_request {
    read_more = 1,
    complete = 2,   // body: the Content-Length bytes after the headers, or the chunks joined
    bad = 3,        // no usable length, malformed chunks, or a longer body
    too_large = 4,  // headers or body beyond their bounds
};
// A Notify may carry many messages: its body may hold up to this many bytes.
constexpr std::size_t kPushBodyBytes = 1024 * 1024;
constexpr std::size_t kPushHeaderBytes = 16 * 1024;
push_request check_push_request(const char *data, std::size_t count, std::string &body);

} // namespace kv_onvifs
