#include "alarm_text.h"

#include "onvif/onvif_notify_request.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace kv_onvifs {

namespace {

struct topic_kind {
    const char *topic;
    uint16_t kind;
};

constexpr topic_kind kTopics[] = {
    {"tns1:RuleEngine/CellMotionDetector/Motion", kAlarmMotion},
    {"tns1:VideoSource/MotionAlarm", kAlarmMotion},
    {"tns1:VideoSource/SignalLoss", 189},
    {"tns1:Monitoring/ProcessorUsage", 287},
    {"tns1:IntelligentAnalysis/FDAlarm", 249},
    {"tns1:Device/HardwareFailure/StorageFull", 202},
    {"tns1:IntelligentAnalysis/CCAlarm", 250},
    {"tns1:IntelligentAnalysis/PDAlarm", 194},
    {"tns1:IntelligentAnalysis/OSCAlarm", 194},
    {"tns1:IntelligentAnalysis/PerimeterAlarm", 215},
    {"tns1:Ruvozi/ImagingService", 207},
};

bool name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == ':';
}

// One element found by its local name: [open, open_end) the start tag,
// [close, close_end) the end tag.
struct element {
    std::size_t open = std::string_view::npos;
    std::size_t open_end = 0;
    std::size_t close = 0;
    std::size_t close_end = 0;
    bool found() const { return open != std::string_view::npos; }
};

// The first element at or after pos whose local name is local, with any
// prefix, and its matching end tag (nested elements of the same qualified
// name are counted).
element find_element(std::string_view text, std::size_t pos, std::string_view local)
{
    element e;
    while (pos < text.size()) {
        const std::size_t lt = text.find('<', pos);
        if (lt == std::string_view::npos || lt + 1 >= text.size())
            return e;
        pos = lt + 1;
        if (text[pos] == '/' || text[pos] == '?' || text[pos] == '!')
            continue;
        std::size_t end = pos;
        while (end < text.size() && name_char(text[end]))
            ++end;
        const std::string_view qname = text.substr(pos, end - pos);
        const std::size_t colon = qname.rfind(':');
        const std::string_view name = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
        if (name != local || end >= text.size())
            continue;
        const std::size_t gt = text.find('>', end);
        if (gt == std::string_view::npos)
            return e;
        if (text[gt - 1] == '/') // an empty element: no content
            continue;
        // Matching end tag of the same qualified name.
        const std::string open_tag = "<" + std::string(qname);
        const std::string close_tag = "</" + std::string(qname) + ">";
        int depth = 1;
        std::size_t scan = gt + 1;
        while (depth > 0) {
            const std::size_t next_close = text.find(close_tag, scan);
            if (next_close == std::string_view::npos)
                return e;
            std::size_t next_open = text.find(open_tag, scan);
            while (next_open != std::string_view::npos && next_open < next_close) {
                const std::size_t after = next_open + open_tag.size();
                if (after < text.size() && !name_char(text[after])) {
                    const std::size_t ogt = text.find('>', after);
                    if (ogt != std::string_view::npos && text[ogt - 1] != '/')
                        ++depth;
                }
                next_open = text.find(open_tag, after);
            }
            --depth;
            scan = next_close + close_tag.size();
            if (depth == 0) {
                e.open = lt;
                e.open_end = gt + 1;
                e.close = next_close;
                e.close_end = scan;
                return e;
            }
        }
        return e;
    }
    return e;
}

// The value of attribute name="..." at or after pos (empty when missing);
// pos_out is set after the closing quote.
std::string_view attribute(std::string_view text, std::size_t pos, std::string_view name, std::size_t *pos_out)
{
    const std::string key = std::string(name) + "=\"";
    std::size_t at = text.find(key, pos);
    // The name must stand alone (not the tail of a longer attribute name).
    while (at != std::string_view::npos && at > 0 && name_char(text[at - 1]) && text[at - 1] != ':')
        at = text.find(key, at + 1);
    if (at == std::string_view::npos)
        return {};
    const std::size_t start = at + key.size();
    const std::size_t quote = text.find('"', start);
    if (quote == std::string_view::npos)
        return {};
    if (pos_out)
        *pos_out = quote + 1;
    return text.substr(start, quote - start);
}

// The channel of a notification: the digits of the value of its
// VideoSourceToken item (Name="VideoSourceToken" Value="VideoSource_3" gives 3).
int read_channel(std::string_view message)
{
    const std::size_t token = message.find("\"VideoSourceToken\"");
    if (token == std::string_view::npos)
        return 0;
    const std::size_t end = message.find('>', token);
    const std::string_view item = message.substr(token, end == std::string_view::npos ? message.npos : end - token);
    const std::string_view value = attribute(item, 0, "Value", nullptr);
    std::size_t i = 0;
    while (i < value.size() && (value[i] < '0' || value[i] > '9'))
        ++i;
    int n = 0;
    bool any = false;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9' && n < 100000; ++i) {
        n = n * 10 + (value[i] - '0');
        any = true;
    }
    return any ? n : 0;
}

} // namespace

uint16_t alarm_kind(std::string_view topic)
{
    for (const topic_kind &t : kTopics)
        if (topic == t.topic)
            return t.kind;
    return 0;
}

bool decode_notification(std::string_view topic, std::string_view message, uint16_t &kind,
                         onvif_alarm_report &report)
{
    if (topic.empty() || message.empty())
        return false;
    kind = alarm_kind(topic);
    if (kind == 0)
        return false;
    const std::string time(attribute(message, 0, "UtcTime", nullptr));
    std::string_view value;
    const element data = find_element(message, 0, "Data");
    if (data.found()) {
        const std::string_view inner = message.substr(data.open, data.close_end - data.open);
        std::size_t after_name = 0;
        if (!attribute(inner, 0, "Name", &after_name).empty() || after_name != 0)
            value = attribute(inner, after_name, "Value", nullptr);
    }
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (time.empty() || std::sscanf(time.c_str(), "%04d-%02d-%02dT%02d:%02d:%02dZ", &y, &mo, &d, &h, &mi, &s) != 6)
        return false;
    std::memset(&report, 0, sizeof report);
    report.channel = read_channel(message);
    report.state = value == "true" ? 1 : 0;
    report.year = static_cast<uint16_t>(y);
    report.month = static_cast<uint8_t>(mo);
    report.day = static_cast<uint8_t>(d);
    report.hour = static_cast<uint8_t>(h);
    report.minute = static_cast<uint8_t>(mi);
    report.second = static_cast<uint8_t>(s);
    return true;
}

std::vector<notification_text> split_notify_body(std::string_view body)
{
    std::vector<notification_text> out;
    std::size_t pos = 0;
    while (pos < body.size()) {
        const element msg = find_element(body, pos, "NotificationMessage");
        if (!msg.found())
            break;
        const std::string_view inner = body.substr(msg.open_end, msg.close - msg.open_end);
        notification_text n;
        const element topic = find_element(inner, 0, "Topic");
        if (topic.found())
            n.topic = inner.substr(topic.open_end, topic.close - topic.open_end);
        const element message = find_element(inner, 0, "Message");
        if (message.found())
            n.message = inner.substr(message.open, message.close_end - message.open);
        out.push_back(n);
        pos = msg.close_end;
    }
    return out;
}

push_request check_push_request(const char *data, std::size_t count, std::string_view &body)
{
    switch (event_server::check_request(data, count)) {
    case event_server::RequestCheck::read_on:
        return push_request::read_more;
    case event_server::RequestCheck::drop:
        return push_request::bad;
    case event_server::RequestCheck::complete:
        break;
    }
    const std::string_view text(data, count);
    const std::size_t blank = text.find("\r\n\r\n");
    if (blank == std::string_view::npos)
        return push_request::bad;
    body = text.substr(blank + 4);
    return push_request::complete;
}

} // namespace kv_onvifs
