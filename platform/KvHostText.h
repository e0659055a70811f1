#pragma once
// A device's or server's host as it stands in a URL's authority or an HTTP
// Host header, for every layer: an IPv6 address goes in brackets, a host
// name or IPv4 address as it is. "http://2001:db8::7:80/" is no URL (Qt
// calls its host invalid) and "Host: 2001:db8::7" no header a server reads.
#include <string>

namespace kvtext {

// "[2001:db8::7]" for "2001:db8::7" (a zone stays as written, "[fe80::1%eth0]");
// a text already in brackets, a name or an IPv4 address unchanged.
std::string url_host(const std::string &host);

} // namespace kvtext

#ifdef QT_CORE_LIB
#include <QString>

namespace kvtext {

inline QString url_host(const QString &host) { return QString::fromStdString(url_host(host.toStdString())); }

} // namespace kvtext
#endif
