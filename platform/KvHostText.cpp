#include "KvHostText.h"

namespace kvtext {

// Every IPv6 address has a colon, in its full form too (2001:db8:1:2:3:4:5:6),
// and no host name or IPv4 address has one.
std::string url_host(const std::string &host)
{
    const bool bareIpv6 = !host.empty() && host[0] != '[' && host.find(':') != std::string::npos;
    return bareIpv6 ? "[" + host + "]" : host;
}

} // namespace kvtext
