#pragma once
// What the client takes as a network address or a mail address in the
// fields where an operator types one.
#include <QString>

namespace kvaddress {

constexpr int kMinPort = 1;
constexpr int kMaxPort = 65535;
// Bytes of UTF-8 an ONVIF camera's address may have: the login names it in a
// record of 40 bytes with its terminating zero, and refuses a longer one.
constexpr int kOnvifAddressBytes = 39;

// The port a field's text names, when it is a whole number from 1 to 65535
// (blanks around it allowed). A line edit's integer validator lets larger
// numbers through while they are typed, and 16 bits would keep 70000 as 4464.
bool portFromText(const QString &text, int &port);

// Four numbers from 0 to 255 (one to three digits each) joined by full stops.
bool isIpv4(const QString &text);

// An IPv4 address whose one bits all come before its zero bits, with at
// least one of them: 255.255.255.0 is a mask, 255.0.255.0 and 0.0.0.0 are not.
bool isSubnetMask(const QString &text);

// What is wrong with a fixed address a page sends a device: its address,
// subnet mask and gateway. Every page that takes the three checks them here
// (the device pages ask through the web channel), so that they refuse alike.
enum class NetworkProblem {
    None = 1,
    Address,        // no IPv4 address a device can have (see isDeviceIpv4), or its
                    // subnet's own address or broadcast
    Mask,           // no mask: its ones do not all come first, or it has none
    MaskTooNarrow,  // /31 and /32: no room for the device and a gateway beside the subnet's own addresses
    Gateway,        // no IPv4 address a device can use as its gateway (see isDeviceIpv4)
    GatewayOutside, // outside the device's subnet, or the device's own address
    GatewayNotHost, // the subnet's own address or its broadcast
};
// An IPv4 address a device may be given as its own or as its gateway: none
// of "this network" (0.0.0.0/8), loopback (127.0.0.0/8), link-local
// (169.254.0.0/16, which a device takes for itself only when no address is
// set), multicast (224.0.0.0/4) and the reserved block that holds the
// broadcast of every network (240.0.0.0/4). A device sent one of them leaves
// the network as with 0.0.0.0.
bool isDeviceIpv4(const QString &text);

// The parts a page has: one it does not have (a device that reports no
// gateway) is neither checked nor compared.
enum NetworkPart : unsigned {
    kAddressPart = 1,
    kMaskPart = 2,
    kGatewayPart = 4,
    kAllNetworkParts = kAddressPart | kMaskPart | kGatewayPart,
};
// The first problem, in the order address, mask, gateway; each part alone
// first, then the rules between them.
NetworkProblem fixedNetworkProblem(const QString &address, const QString &mask, const QString &gateway,
                                   unsigned parts = kAllNetworkParts);
// The client's text of a problem found in the address and gateway (0 for
// None). An address or gateway of a block no device can have says which
// block (this network, loopback, link-local, multicast, reserved and the
// broadcast of every network), and a device address that is its subnet's
// own or its broadcast says so: the operator learns what to change.
int networkProblemTextId(NetworkProblem problem, const QString &address, const QString &gateway);
// The part whose field a problem is shown at (0 for None).
unsigned networkProblemPart(NetworkProblem problem);

// A link-local IPv6 address (fe80::/10) without the interface it is on
// ("fe80::1%eth0"): it names a host on every link at once, and no
// connection can be made to it.
bool isLinkLocalIpv6WithoutZone(const QString &text);
// An IPv6 address as written in a field (a zone allowed, "fe80::1%eth0";
// no brackets): never a P2P identifier, which has no colon.
bool isIpv6Address(const QString &text);

// What is wrong with a text typed as the address of a device or server the
// client or a device reaches (a device to add, a mail, time or DDNS server).
enum class HostProblem {
    None = 1,
    NotAHost,      // neither an IPv4 or IPv6 address nor a host name
    NoHostAddress, // an address no host has: IPv4 0.0.0.0/8, multicast
                   // 224.0.0.0/4 and 240.0.0.0/4 with 255.255.255.255;
                   // IPv6 :: and multicast ff00::/8 (also as mapped IPv4)
    Loopback,      // (deviceServerProblem only) 127.0.0.0/8 or ::1, in any
                   // spelling, or a name every resolver gives the host itself
                   // ("localhost"): on a device it names the device itself
    LinkLocalWithoutZone, // fe80::/10 without its interface (isLinkLocalIpv6WithoutZone)
};
// An IPv4 or IPv6 address, or a host name (letters, digits and hyphens in
// labels of at most 63 characters, internationalised names included). A text
// of numbers and full stops only is taken as an IPv4 address and must be one.
// A text the system's resolver reads as an IPv4 address in another spelling
// (inet_aton: "0x0", "0", "0xe0000001", "1.2", "0x7f.1") is no host name: it
// is judged as the address it means, an address no host has or else
// NotAHost (an address is written as four decimal numbers).
// Loopback and link-local addresses are hosts' own and taken; an IPv6
// link-local one only with the interface it is on.
HostProblem hostProblem(const QString &text);
bool isHostAddressOrName(const QString &text);
// The client's text of an address no host has (NoHostAddress); a field
// says NotAHost with its own text.
int noHostAddressTextId();
// The client's text of a problem: NotAHost is said with the field's own
// text `notAHostText`; 0 for None.
int hostProblemTextId(HostProblem problem, int notAHostText);

// What is wrong with a text typed as a server a device must reach (its
// time, mail, DDNS or DNS server): what hostProblem refuses, and loopback,
// which on the device names the device itself, whose clock and mails would
// then fail without a word: 127.0.0.0/8 and ::1 in any spelling, and the
// names resolvers give the host itself ("localhost" and the names below
// it, "localhost.localdomain", "localhost6", "ip6-localhost",
// "ip6-loopback"), in any letter case, with or without the final dot. The
// client's own mail server may be on this machine: its page asks hostProblem.
HostProblem deviceServerProblem(const QString &text);

// What is wrong with a text typed as a DNS server a device is given: empty
// and 0.0.0.0 are none and taken; otherwise an IPv4 address (NotAHost when
// it is not four numbers) that a server other than the device can have:
// neither an address no host has nor loopback (the rule of
// deviceServerProblem; both NoHostAddress here).
HostProblem dnsServerProblem(const QString &text);
// The client's text of a DNS server at an address no DNS server can be
// reached at (NoHostAddress); NotAHost is said with the field's text of an
// IPv4 address.
int noDnsServerTextId();

// local-part@domain: a local part of at most 64 characters without blanks,
// angle brackets, quotes or other characters a mail address cannot hold
// unquoted, and a domain that is a host name (no address, in any spelling
// the resolver reads as one).
bool isMailAddress(const QString &text);

} // namespace kvaddress
