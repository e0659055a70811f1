#pragma once
// What the client takes as a network address or a mail address in the
// fields where an operator types one.
#include <QString>

namespace kvaddress {

// Four numbers from 0 to 255 (one to three digits each) joined by full stops.
bool isIpv4(const QString &text);

// An IPv4 or IPv6 address, or a host name (letters, digits and hyphens in
// labels of at most 63 characters, internationalised names included). A text
// of numbers and full stops only is taken as an IPv4 address and must be one.
bool isHostAddressOrName(const QString &text);

// local-part@domain: a local part of at most 64 characters without blanks,
// angle brackets, quotes or other characters a mail address cannot hold
// unquoted, and a domain that is a host name.
bool isMailAddress(const QString &text);

} // namespace kvaddress
