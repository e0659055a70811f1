#pragma once
// Reader of the snapshot URI that a camera names, and the rule for where the
// client may send the camera's credentials with a snapshot or an upload. No network: text
// in, fields out, every read bounded by the text.
#include <cstddef>
#include <cstdint>

namespace nvc {

struct TransferUri {
    char host[256]; // dotted IPv4
    char path[256]; // from the first '/' behind host and port ("/" when none)
    uint32_t port;  // explicit, else 443 for https and 80 for http
    bool https;
};

// Reads "http[s]://<dotted IPv4>[:port][/path]". False (out cleared) for any
// other scheme, a host name, IPv6 or user information, a port outside
// 1..65535, or a text of 256 bytes or more.
bool parseTransferUri(const char *uri, TransferUri *out);

// The URL a transfer with the device's credentials goes to (outSize bytes),
// of a URI in any form splitAddress takes (a path alone, no scheme, a host
// name, an IPv6 host, a user part, which is never sent): the URI's scheme,
// host and port when it names the device's address, else the URI's path at
// the device's address, scheme and port. False (out empty) for a scheme other
// than HTTP(S), a port that cannot be read, a text of 256 bytes or more, no
// device address, or a URL that does not fit.
bool transferUrl(const char *uri, const char *deviceAddress, bool deviceHttps, uint32_t devicePort, char *out,
                 size_t outSize);

} // namespace nvc
