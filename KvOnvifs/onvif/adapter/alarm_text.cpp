#include "alarm_text.h"

#include "onvif/onvif_text.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <string>
#include <utility>

namespace kv_onvifs {

namespace {

struct topic_kind {
    const char *topic;
    uint16_t kind;
};

constexpr topic_kind kTopicTable[] = {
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

// A UtcTime written with an offset from UTC, taken to UTC: 20:21:22+08:00
// is 12:21:22 UTC. The seconds (s, as read) stay: offsets are whole minutes.
void to_utc(const std::string &time, int s, int &y, int &mo, int &d, int &h, int &mi)
{
    int64_t utc = 0;
    int east = 0;
    if (!nvc::dateTimeSeconds(time.c_str(), &utc, &east) || east == 0)
        return;
    const std::time_t minute = std::time_t(utc - s);
    std::tm u{};
    if (!gmtime_r(&minute, &u))
        return;
    y = u.tm_year + 1900;
    mo = u.tm_mon + 1;
    d = u.tm_mday;
    h = u.tm_hour;
    mi = u.tm_min;
}

constexpr std::string_view kWsnt = "http://docs.oasis-open.org/wsn/b-2";
constexpr std::string_view kTopics = "http://www.onvif.org/ver10/topics";

// One open element of a scan: its qualified name and the namespace
// declarations it made.
struct open_element {
    std::string_view qname;
    std::size_t bindings; // the size of the binding list before this element's own
    std::size_t open;
    std::size_t open_end;
    bool bound;           // its prefix is declared in scope, to uri
    std::string_view uri;
};

struct binding {
    std::string_view prefix; // empty: the default namespace
    std::string_view uri;
};

// The namespace of prefix in scope (the latest declaration still open);
// found is false when the prefix is declared nowhere in scope.
std::string_view resolve(const std::vector<binding> &bindings, std::string_view prefix, bool &found)
{
    for (auto it = bindings.rbegin(); it != bindings.rend(); ++it)
        if (it->prefix == prefix) {
            found = true;
            return it->uri;
        }
    found = false;
    return {};
}

std::string_view prefix_of(std::string_view qname)
{
    const std::size_t colon = qname.find(':');
    return colon == std::string_view::npos ? std::string_view{} : qname.substr(0, colon);
}

std::string_view local_of(std::string_view qname)
{
    const std::size_t colon = qname.find(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

// A topic whose prefix is bound to the ONVIF topic namespace, written with
// the prefix the topic table uses ("ns2:VideoSource/MotionAlarm" gives
// "tns1:VideoSource/MotionAlarm"); any other topic as it stands.
std::string topic_name(std::string_view text, const std::vector<binding> &bindings)
{
    std::size_t a = 0;
    std::size_t b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1])))
        --b;
    text = text.substr(a, b - a);
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::string(text);
    bool found = false;
    const std::string_view uri = resolve(bindings, text.substr(0, colon), found);
    if (found && uri == kTopics)
        return "tns1" + std::string(text.substr(colon));
    // Bound elsewhere: no ONVIF topic, whatever its prefix looks like.
    if (found)
        return "{" + std::string(uri) + "}" + std::string(text.substr(colon + 1));
    return std::string(text);
}

// Walks the tags of a text in order with the namespace declarations in
// scope, so that an element is known by its namespace whatever prefix (or
// default namespace) the writer chose.
class tag_scan {
public:
    explicit tag_scan(std::string_view text) : m_text(text) {}

    // The next start or end tag; false at the end or on a tag that does not close.
    bool next()
    {
        if (m_empty) // the declarations of an empty element end with it
            m_bindings.resize(m_current.bindings);
        m_empty = false;
        for (;;) {
            const std::size_t lt = m_text.find('<', m_pos);
            if (lt == std::string_view::npos || lt + 1 >= m_text.size())
                return false;
            // Comments and character data hold no tags.
            bool skipped = false;
            for (const auto &[open, close] : {std::pair<std::string_view, std::string_view>{"<!--", "-->"},
                                              std::pair<std::string_view, std::string_view>{"<![CDATA[", "]]>"}}) {
                if (m_text.compare(lt, open.size(), open) != 0)
                    continue;
                const std::size_t end = m_text.find(close, lt + open.size());
                if (end == std::string_view::npos)
                    return false;
                m_pos = end + close.size();
                skipped = true;
            }
            if (skipped)
                continue;
            const std::size_t gt = tag_end(lt + 1);
            if (gt == std::string_view::npos)
                return false;
            m_pos = gt + 1;
            const char first = m_text[lt + 1];
            if (first == '?' || first == '!')
                continue;
            m_tag_open = lt;
            m_tag_end = gt + 1;
            if (first == '/') {
                m_closing = true;
                m_qname = name_at(lt + 2);
                // An end tag closes the innermost element of its name; one
                // that closes nothing open is passed over.
                bool open = false;
                for (const open_element &o : m_stack)
                    open = open || o.qname == m_qname;
                if (!open)
                    continue;
                while (!m_stack.empty()) {
                    const open_element top = m_stack.back();
                    m_stack.pop_back();
                    m_bindings.resize(top.bindings);
                    if (top.qname == m_qname) {
                        m_current = top;
                        break;
                    }
                }
                return true;
            }
            m_closing = false;
            m_qname = name_at(lt + 1);
            m_empty = m_text[gt - 1] == '/';
            m_current = open_element{m_qname, m_bindings.size(), lt, gt + 1, false, {}};
            read_declarations(lt + 1 + m_qname.size(), gt);
            m_current.uri = resolve(m_bindings, prefix_of(m_qname), m_current.bound);
            if (!m_empty)
                m_stack.push_back(m_current);
            return true;
        }
    }

    bool closing() const { return m_closing; }
    bool empty() const { return m_empty; }
    std::string_view local() const { return local_of(m_qname); }
    std::size_t tag_open() const { return m_tag_open; }
    std::size_t tag_end() const { return m_tag_end; }
    std::size_t depth() const { return m_stack.size(); }
    // The start tag an end tag closed.
    const open_element &closed() const { return m_current; }
    const std::vector<binding> &bindings() const { return m_bindings; }

    // Whether the current start or end tag is of namespace uri; an element
    // whose prefix is declared nowhere counts as one of it (some senders
    // leave declarations out).
    bool of_namespace(std::string_view uri) const { return !m_current.bound || m_current.uri == uri; }

private:
    // The '>' that ends the tag whose name starts at pos, quotes skipped.
    std::size_t tag_end(std::size_t pos) const
    {
        char quote = 0;
        for (; pos < m_text.size(); ++pos) {
            const char c = m_text[pos];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return pos;
            }
        }
        return std::string_view::npos;
    }

    std::string_view name_at(std::size_t pos) const
    {
        std::size_t end = pos;
        while (end < m_text.size() && name_char(m_text[end]))
            ++end;
        return m_text.substr(pos, end - pos);
    }

    // xmlns="..." and xmlns:p="..." of the start tag between pos and gt.
    void read_declarations(std::size_t pos, std::size_t gt)
    {
        while (pos < gt) {
            while (pos < gt && !name_char(m_text[pos]))
                ++pos;
            const std::string_view name = name_at(pos);
            if (name.empty())
                return;
            pos += name.size();
            while (pos < gt && (m_text[pos] == ' ' || m_text[pos] == '='))
                ++pos;
            if (pos >= gt || (m_text[pos] != '"' && m_text[pos] != '\''))
                continue;
            const char quote = m_text[pos];
            const std::size_t close = m_text.find(quote, pos + 1);
            if (close == std::string_view::npos || close > gt)
                return;
            const std::string_view value = m_text.substr(pos + 1, close - pos - 1);
            if (name == "xmlns")
                m_bindings.push_back(binding{{}, value});
            else if (name.substr(0, 6) == "xmlns:")
                m_bindings.push_back(binding{name.substr(6), value});
            pos = close + 1;
        }
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::vector<open_element> m_stack;
    std::vector<binding> m_bindings;
    std::string_view m_qname;
    bool m_closing = false;
    bool m_empty = false;
    std::size_t m_tag_open = 0;
    std::size_t m_tag_end = 0;
    open_element m_current{}; // the start tag just read, or the one an end tag closed

};

// Hex digits of a chunk size line; -1 when there are none or too many.
long long chunk_size(std::string_view line)
{
    long long n = 0;
    std::size_t i = 0;
    for (; i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])); ++i) {
        if (i >= 8)
            return -1;
        const char c = line[i];
        n = n * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    if (i == 0)
        return -1;
    // Only blanks or a chunk extension may follow.
    if (i < line.size() && line[i] != ';' && line[i] != ' ' && line[i] != '\t')
        return -1;
    return n;
}

// The header value of name (case-insensitive) in the header block; false when missing.
bool header_value(std::string_view headers, std::string_view name, std::string_view &value)
{
    std::size_t pos = 0;
    while (pos < headers.size()) {
        std::size_t eol = headers.find("\r\n", pos);
        if (eol == std::string_view::npos)
            eol = headers.size();
        const std::string_view line = headers.substr(pos, eol - pos);
        if (line.size() > name.size() && line[name.size()] == ':'
            && strncasecmp(line.data(), name.data(), name.size()) == 0) {
            std::size_t a = name.size() + 1;
            std::size_t b = line.size();
            while (a < b && (line[a] == ' ' || line[a] == '\t'))
                ++a;
            while (b > a && (line[b - 1] == ' ' || line[b - 1] == '\t'))
                --b;
            value = line.substr(a, b - a);
            return true;
        }
        pos = eol + 2;
    }
    return false;
}

// Joins the chunks of a chunked body; read_more until the last chunk and its trailers are in.
push_request join_chunks(std::string_view rest, std::string &body)
{
    body.clear();
    std::size_t pos = 0;
    for (;;) {
        const std::size_t eol = rest.find("\r\n", pos);
        if (eol == std::string_view::npos)
            return rest.size() - pos > 64 ? push_request::bad : push_request::read_more;
        const long long size = chunk_size(rest.substr(pos, eol - pos));
        if (size < 0)
            return push_request::bad;
        pos = eol + 2;
        if (size == 0) {
            // Trailer lines up to an empty one; nothing may follow it.
            for (;;) {
                const std::size_t end = rest.find("\r\n", pos);
                if (end == std::string_view::npos)
                    return push_request::read_more;
                if (end == pos)
                    return end + 2 == rest.size() ? push_request::complete : push_request::bad;
                pos = end + 2;
            }
        }
        if (body.size() + std::size_t(size) > kPushBodyBytes)
            return push_request::too_large;
        if (rest.size() < pos + std::size_t(size) + 2)
            return push_request::read_more;
        if (rest.substr(pos + std::size_t(size), 2) != "\r\n")
            return push_request::bad;
        body.append(rest.data() + pos, std::size_t(size));
        pos += std::size_t(size) + 2;
    }
}

} // namespace

std::string_view source_token(std::string_view message)
{
    const element source = find_element(message, 0, "Source");
    if (!source.found())
        return {};
    const std::string_view inner = message.substr(source.open_end, source.close - source.open_end);
    for (const char *wanted : {"VideoSourceConfigurationToken", "VideoSourceToken", "Source"}) {
        std::size_t pos = 0;
        for (;;) {
            std::size_t after = 0;
            const std::string_view name = attribute(inner, pos, "Name", &after);
            if (after == 0)
                break;
            if (name == wanted) {
                // The Value of the same item (before its end).
                const std::size_t item_end = inner.find('>', after);
                std::string_view item = inner.substr(after, item_end == std::string_view::npos ? inner.npos
                                                                                                 : item_end - after);
                std::string_view value = attribute(item, 0, "Value", nullptr);
                if (value.empty()) {
                    // Value written before Name: look back to the start of the item.
                    // An item without its "<" (a cut or malformed message) starts the text.
                    std::size_t lt = inner.rfind('<', after);
                    if (lt == std::string_view::npos)
                        lt = 0;
                    item = inner.substr(lt, (item_end == std::string_view::npos ? inner.size() : item_end) - lt);
                    value = attribute(item, 0, "Value", nullptr);
                }
                if (!value.empty())
                    return value;
            }
            pos = after;
        }
    }
    return {};
}

uint16_t alarm_kind(std::string_view topic)
{
    // A pulled topic comes without its namespace declarations: it is known
    // by its path whatever prefix the camera wrote (tns1:, ns2:, ...).
    const std::size_t colon = topic.find(':');
    const std::string_view path = colon == std::string_view::npos ? topic : topic.substr(colon + 1);
    for (const topic_kind &t : kTopicTable) {
        const std::string_view known(t.topic);
        if (topic == known || (colon != std::string_view::npos && colon > 0 && path == known.substr(5)))
            return t.kind;
    }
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
    to_utc(time, s, y, mo, d, h, mi);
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
    tag_scan scan(body);
    // The depth inside the current NotificationMessage (0: outside one), and
    // the topic's bindings where its text starts.
    std::size_t message_depth = 0;
    notification_text current;
    std::vector<binding> topic_bindings;
    while (scan.next()) {
        const bool wsnt = scan.of_namespace(kWsnt);
        if (!scan.closing()) {
            if (scan.empty())
                continue;
            if (message_depth == 0) {
                if (wsnt && scan.local() == "NotificationMessage") {
                    message_depth = scan.depth();
                    current = notification_text{};
                }
            } else if (scan.depth() == message_depth + 1 && wsnt && scan.local() == "Topic") {
                topic_bindings = scan.bindings();
            }
            continue;
        }
        if (message_depth == 0)
            continue;
        const open_element &e = scan.closed();
        const std::size_t depth_of_closed = scan.depth() + 1;
        if (depth_of_closed == message_depth) {
            out.push_back(current);
            message_depth = 0;
        } else if (depth_of_closed == message_depth + 1 && wsnt && scan.local() == "Topic") {
            current.topic = topic_name(body.substr(e.open_end, scan.tag_open() - e.open_end), topic_bindings);
        } else if (depth_of_closed == message_depth + 1 && wsnt && scan.local() == "Message") {
            current.message = body.substr(e.open, scan.tag_end() - e.open);
        }
    }
    return out;
}

push_request check_push_request(const char *data, std::size_t count, std::string &body)
{
    body.clear();
    const std::string_view text(data, data ? count : 0);
    const std::size_t blank = text.find("\r\n\r\n");
    if (blank == std::string_view::npos)
        return text.size() > kPushHeaderBytes ? push_request::too_large : push_request::read_more;
    if (blank > kPushHeaderBytes)
        return push_request::too_large;
    const std::string_view headers = text.substr(0, blank + 2);
    const std::string_view rest = text.substr(blank + 4);
    std::string_view value;
    if (header_value(headers, "Transfer-Encoding", value)) {
        if (value.size() != 7 || strncasecmp(value.data(), "chunked", 7) != 0)
            return push_request::bad;
        return join_chunks(rest, body);
    }
    if (!header_value(headers, "Content-Length", value) || value.empty() || value.size() > 9)
        return push_request::bad;
    std::size_t want = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return push_request::bad;
        want = want * 10 + std::size_t(c - '0');
    }
    if (want == 0)
        return push_request::bad;
    if (want > kPushBodyBytes)
        return push_request::too_large;
    if (rest.size() < want)
        return push_request::read_more;
    if (rest.size() > want)
        return push_request::bad;
    body.assign(rest.data(), rest.size());
    return push_request::complete;
}

} // namespace kv_onvifs
