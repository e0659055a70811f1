// Fuzz entries of the notification listener's request reading and of the
// snapshot and upload URI reader.
#include "onvif_fuzz_entries.h"

#include "kv_fuzz_check.h"
#include "onvif/onvif_notify_request.h"
#include "onvif/onvif_transfer_uri.h"

#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <vector>

int kvfuzz_onvif_notify_request(const std::uint8_t *data, std::size_t size)
{
    // The listener's buffer: at most kRequestBufferBytes - 1 bytes and a NUL.
    const size_t count = std::min(size, event_server::kRequestBufferBytes - 1);
    // Copies the input and adds the zero byte, which count leaves out, so both searches by length
    // and text functions find their end.
    std::vector<char> buffer(data, data + count);
    buffer.push_back(0);
    const event_server::RequestCheck r = event_server::check_request(buffer.data(), count);
    kvfuzz::require(r == event_server::RequestCheck::read_on || r == event_server::RequestCheck::complete
                        || r == event_server::RequestCheck::drop,
                    "one of the three verdicts");
    if (r == event_server::RequestCheck::complete) {
        // Searches by length, because a request may hold zero bytes before its header end and a
        // text search would stop there.
        const char *end = static_cast<const char *>(memmem(buffer.data(), count, "\r\n\r\n", 4));
        kvfuzz::require(end != nullptr, "a complete request has its header end");
        kvfuzz::require(end + 4 < buffer.data() + count + 1, "and a body of at least one byte");
    }
    // With the buffer full there is no room for another byte, so a verdict to read on could never
    // be met. The check must then accept or drop the request.
    if (r == event_server::RequestCheck::read_on)
        kvfuzz::require(count < event_server::kRequestBufferBytes - 1, "a full buffer is never read on");
    // Called whatever the verdict was; the answer is not used, only that reading such bytes causes
    // no fault.
    event_server::is_notification(buffer.data(), count);
    return 0;
}

int kvfuzz_onvif_transfer_uri(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size); // cut at the first NUL by the reader
    // Whatever the text, a transfer with the device's credentials goes to the device.
    for (const char *device : {"10.0.0.5", "fd00::5"}) {
        // The buffer is left unset on purpose: a refusal has to write the empty text itself.
        char url[256];
        if (!nvc::transferUrl(text.c_str(), device, false, 80, url, sizeof(url))) {
            kvfuzz::require(url[0] == 0, "a refused URI leaves no URL");
            continue;
        }
        const std::string u(url);
        // A device address with colons is IPv6 and stands in brackets, so the colon after the host
        // can only introduce the port.
        const std::string host = strchr(device, ':') ? "[" + std::string(device) + "]" : std::string(device);
        // The colon ends the compared text. Without it, a longer host that merely begins with the
        // device's address would pass.
        kvfuzz::require(u.rfind("http://" + host + ":", 0) == 0 || u.rfind("https://" + host + ":", 0) == 0,
                        "any URI's URL names the device");
        // An @ before the path would turn the device's address into a user name and send the
        // request to the host after it. The search for the slash starts past the two of the
        // scheme; an @ later in the path is harmless.
        kvfuzz::require(u.find('@', 0) == std::string::npos || u.find('@') > u.find('/', u.find("//") + 2),
                        "no user part reaches the URL");
    }
    nvc::TransferUri t;
    if (!nvc::parseTransferUri(text.c_str(), &t)) {
        // Callers may look at the result after a refusal, so half-read parts must not remain.
        kvfuzz::require(t.host[0] == 0 && t.port == 0, "a refused URI leaves nothing behind");
        return 0;
    }
    in_addr a{};
    kvfuzz::require(inet_pton(AF_INET, t.host, &a) == 1, "the host is a dotted IPv4 address");
    kvfuzz::require(t.port >= 1 && t.port <= 65535, "the port is 1..65535");
    kvfuzz::require(t.path[0] == '/' && strnlen(t.path, sizeof(t.path)) < sizeof(t.path), "the path ends in its field");
    char url[256];
    // Tries a fixed device and then the URI's own host, so the case where both agree is covered.
    // The casts give the list one element type.
    for (const char *device : {static_cast<const char *>("10.0.0.5"), static_cast<const char *>(t.host)}) {
        // A refusal is a valid outcome here; only a URL that was made is checked.
        if (nvc::transferUrl(text.c_str(), device, false, 80, url, sizeof(url))) {
            const std::string u(url);
            kvfuzz::require(u.rfind("http://" + std::string(device) + ":", 0) == 0
                                || u.rfind("https://" + std::string(device) + ":", 0) == 0,
                            "the URL names the device");
        }
    }
    return 0;
}
