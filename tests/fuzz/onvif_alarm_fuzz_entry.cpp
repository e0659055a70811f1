// Fuzz entry of the ONVIF adapter's alarm intake: one pushed HTTP request as
// the alarm server reads it (framing, the notification messages of its body,
// and the decoding of each into an alarm report).
#include "onvif_fuzz_entries.h"

#include "kv_fuzz_check.h"
#include "onvif/adapter/alarm_text.h"

#include <algorithm>
#include <vector>

int kvfuzz_onvif_alarm_push(const std::uint8_t *data, std::size_t size)
{
    const std::size_t count = std::min(size, kv_onvifs::kPushHeaderBytes + kv_onvifs::kPushBodyBytes);
    std::vector<char> buffer(data, data + count);
    std::string body;
    if (kv_onvifs::check_push_request(buffer.data(), count, body) != kv_onvifs::push_request::complete)
        return 0;
    kvfuzz::require(body.size() <= kv_onvifs::kPushBodyBytes && body.size() < count, "the body is bounded");
    for (const kv_onvifs::notification_text &n : kv_onvifs::split_notify_body(body)) {
        kvfuzz::require(n.message.empty() || n.message.front() == '<', "a message is an element");
        kvfuzz::require(kv_onvifs::source_token(n.message).size() < n.message.size() || n.message.empty(),
                        "a source token lies inside its message");
        uint16_t kind = 0;
        kv_onvifs::onvif_alarm_report report{};
        if (kv_onvifs::decode_notification(n.topic, n.message, kind, report)) {
            kvfuzz::require(kind != 0, "a decoded notification has a known kind");
            kvfuzz::require(report.state == 0 || report.state == 1, "the state is 0 or 1");
        }
    }
    return 0;
}
