#include "onvif_notify_request.h"

#include "adapter/alarm_text.h"

#include <cstring>
#include <string_view>
#include <strings.h>

namespace event_server {

namespace {

const char kHeaderEnd[] = "\r\n\r\n";
const char kContentLength[] = "content-length:";

const char *find(const char *hay, size_t len, const char *needle, size_t needleLen)
{
    if (needleLen == 0 || len < needleLen)
        return nullptr;
    return static_cast<const char *>(memmem(hay, len, needle, needleLen));
}

// The value of the Content-Length header line within the header block, or 0
// when it is missing or not a decimal number of 1..kMaxContentLength.
size_t contentLength(const char *headers, size_t len)
{
    const size_t nameLen = sizeof(kContentLength) - 1;
    for (size_t i = 0; i + nameLen <= len; ++i) {
        const bool lineStart = i == 0 || headers[i - 1] == '\n';
        if (!lineStart || strncasecmp(headers + i, kContentLength, nameLen) != 0)
            continue;
        size_t p = i + nameLen;
        while (p < len && (headers[p] == ' ' || headers[p] == '\t'))
            ++p;
        size_t value = 0;
        size_t digits = 0;
        while (p < len && headers[p] >= '0' && headers[p] <= '9') {
            value = value * 10 + size_t(headers[p] - '0');
            ++p;
            if (++digits > 5)
                return 0;
        }
        while (p < len && (headers[p] == ' ' || headers[p] == '\t'))
            ++p;
        if (digits == 0 || p >= len || headers[p] != '\r')
            return 0;
        return value >= 1 && value <= kMaxContentLength ? value : 0;
    }
    return 0;
}

} // namespace

RequestCheck check_request(const char *data, size_t count)
{
    if (!data || count >= kRequestBufferBytes)
        return RequestCheck::drop;
    const char *end = find(data, count, kHeaderEnd, sizeof(kHeaderEnd) - 1);
    if (!end)
        return count >= kRequestBufferBytes - 1 ? RequestCheck::drop : RequestCheck::read_on;
    const size_t headerBytes = size_t(end - data) + sizeof(kHeaderEnd) - 1;
    // The header block with its final CRLF, so that the last line ends in "\r\n".
    const size_t want = contentLength(data, headerBytes - 2);
    if (want == 0)
        return RequestCheck::drop;
    const size_t body = count - headerBytes;
    if (body > want)
        return RequestCheck::drop;
    if (body < want)
        return count >= kRequestBufferBytes - 1 ? RequestCheck::drop : RequestCheck::read_on;
    return RequestCheck::complete;
}

bool is_notification(const char *data, size_t count)
{
    // By namespace, whatever prefix (or default namespace) the camera wrote.
    return data && !kv_onvifs::split_notify_body(std::string_view(data, count)).empty();
}

} // namespace event_server
