#include "KvAddressRules.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <arpa/inet.h>

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

constexpr int kMaxQuadPart = 255;
constexpr int kMaxHostLength = 253;
constexpr int kMaxLabelLength = 63;
constexpr int kMaxLocalPartLength = 64;
// The first byte of every IPv6 multicast address (ff00::/8).
constexpr quint8 kIpv6MulticastByte = 0xFF;
constexpr int kNoHostAddressText = 4434;
constexpr int kNoDnsServerText = 4439;
constexpr int kDeviceItselfText = 4598;
constexpr int kLinkLocalZoneText = 4599;

bool allDigitsAndDots(const QString &text)
{
    for (const QChar c : text)
        if (!c.isDigit() && c != QLatin1Char('.'))
            return false;
    return true;
}

quint32 bitsOf(const QString &ipv4)
{
    quint32 bits = 0;
    for (const QString &part : ipv4.split(QLatin1Char('.')))
        bits = (bits << 8) | quint32(part.toUInt());
    return bits;
}

// A block of addresses: its first address and its prefix length.
struct Block {
    quint32 first;
    int prefix;
    bool holds(quint32 address) const
    {
        const quint32 mask = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
        return (address & mask) == first;
    }
};

// "This network", multicast and the reserved block with the broadcast of
// every network: no host has them.
constexpr Block kNoHostBlocks[] = {{0x00000000u, 8}, {0xE0000000u, 4}, {0xF0000000u, 4}};
// Beside those, loopback and link-local: a host's own, never a device's set
// address or the gateway it is sent.
constexpr Block kNoDeviceBlocks[] = {{0x7F000000u, 8}, {0xA9FE0000u, 16}};
// A device's own loopback: no server of another host.
constexpr Block kLoopbackBlock[] = {{0x7F000000u, 8}};

template <std::size_t N>
bool inAny(quint32 address, const Block (&blocks)[N])
{
    return std::any_of(std::begin(blocks), std::end(blocks), [address](const Block &b) { return b.holds(address); });
}

bool isHostIpv4Bits(quint32 address) { return !inAny(address, kNoHostBlocks); }

// The IPv4 address the system's resolver reads a text as, when it reads it
// as one: inet_aton takes one to four numbers, each decimal, octal (a
// leading 0) or hexadecimal (0x), so "0x0", "0" and "0xe0000001" are
// 0.0.0.0 and 224.0.0.1 to every program that connects by the text, and are
// never looked up as names.
bool resolverIpv4(const QString &text, quint32 &bits)
{
    const QByteArray latin = text.toLatin1();
    if (QString::fromLatin1(latin) != text)
        return false; // a letter outside Latin-1 is no number
    in_addr address{};
    if (inet_aton(latin.constData(), &address) == 0)
        return false;
    bits = ntohl(address.s_addr);
    return true;
}

bool isDeviceIpv4Bits(quint32 address) { return isHostIpv4Bits(address) && !inAny(address, kNoDeviceBlocks); }

// The names resolvers give the host itself (RFC 6761 for "localhost" and
// the names below it; the others are those of the hosts files of Debian and
// Red Hat systems), compared without letter case and the final dot.
bool isLoopbackName(const QString &text)
{
    QString name = text.toLower();
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    static const QStringList names{QStringLiteral("localhost"), QStringLiteral("localhost.localdomain"),
                                   QStringLiteral("localhost6"), QStringLiteral("localhost6.localdomain6"),
                                   QStringLiteral("ip6-localhost"), QStringLiteral("ip6-loopback")};
    return names.contains(name) || name.endsWith(QLatin1String(".localhost"));
}

// Loopback in every spelling a resolver reads: 127.0.0.0/8 (also "127.1" or
// "0x7f000001"), ::1 and IPv4 loopback mapped into IPv6, and the host's own names.
bool isLoopback(const QString &text)
{
    if (isLoopbackName(text))
        return true;
    if (text.contains(QLatin1Char(':'))) {
        QHostAddress address;
        return address.setAddress(text) && address.isLoopback();
    }
    quint32 bits = 0;
    return resolverIpv4(text, bits) && inAny(bits, kLoopbackBlock);
}

bool isHostName(const QString &text)
{
    QString name = text;
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    // An internationalised name is checked in the form it goes out in.
    const QString ace = QString::fromLatin1(QUrl::toAce(name));
    if (ace.isEmpty() || ace.size() > kMaxHostLength)
        return false;
    static const QRegularExpression label(QStringLiteral("\\A[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?\\z"));
    for (const QString &part : ace.split(QLatin1Char('.'))) {
        if (part.size() > kMaxLabelLength || !label.match(part).hasMatch())
            return false;
    }
    return true;
}

} // namespace

bool kvaddress::portFromText(const QString &text, int &port)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < kMinPort || value > kMaxPort)
        return false;
    port = value;
    return true;
}

bool kvaddress::isIpv4(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    static const QRegularExpression number(QStringLiteral("\\A[0-9]{1,3}\\z"));
    for (const QString &part : parts) {
        if (!number.match(part).hasMatch() || part.toInt() > kMaxQuadPart)
            return false;
    }
    return true;
}

kvaddress::HostProblem kvaddress::hostProblem(const QString &text)
{
    if (text.isEmpty())
        return HostProblem::NotAHost;
    if (text.contains(QLatin1Char(':'))) {
        QHostAddress address;
        if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv6Protocol)
            return HostProblem::NotAHost;
        bool mapped = false;
        const quint32 ipv4 = address.toIPv4Address(&mapped);
        if (mapped)
            return isHostIpv4Bits(ipv4) ? HostProblem::None : HostProblem::NoHostAddress;
        const bool none = address == QHostAddress(QHostAddress::AnyIPv6);
        const bool multicast = address.toIPv6Address()[0] == kIpv6MulticastByte;
        if (none || multicast)
            return HostProblem::NoHostAddress;
        return isLinkLocalIpv6WithoutZone(text) ? HostProblem::LinkLocalWithoutZone : HostProblem::None;
    }
    // What the resolver reads as an address is judged as the address it
    // means; only its four decimal numbers are taken as its spelling.
    quint32 meant = 0;
    if (resolverIpv4(text, meant)) {
        if (!isHostIpv4Bits(meant))
            return HostProblem::NoHostAddress;
        return isIpv4(text) ? HostProblem::None : HostProblem::NotAHost;
    }
    if (allDigitsAndDots(text))
        return HostProblem::NotAHost;
    return isHostName(text) ? HostProblem::None : HostProblem::NotAHost;
}

bool kvaddress::isHostAddressOrName(const QString &text) { return hostProblem(text) == HostProblem::None; }

bool kvaddress::isLinkLocalIpv6WithoutZone(const QString &text)
{
    QHostAddress address;
    if (!text.contains(QLatin1Char(':')) || !address.setAddress(text))
        return false;
    return address.protocol() == QAbstractSocket::IPv6Protocol && address.isLinkLocal() && address.scopeId().isEmpty();
}

bool kvaddress::isIpv6Address(const QString &text)
{
    QHostAddress address;
    return text.contains(QLatin1Char(':')) && address.setAddress(text)
           && address.protocol() == QAbstractSocket::IPv6Protocol;
}

int kvaddress::noHostAddressTextId() { return kNoHostAddressText; }

int kvaddress::hostProblemTextId(HostProblem problem, int notAHostText)
{
    switch (problem) {
    case HostProblem::NotAHost: return notAHostText;
    case HostProblem::NoHostAddress: return kNoHostAddressText;
    case HostProblem::Loopback: return kDeviceItselfText;
    case HostProblem::LinkLocalWithoutZone: return kLinkLocalZoneText;
    case HostProblem::None: break;
    }
    return 0;
}

kvaddress::HostProblem kvaddress::dnsServerProblem(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String("0.0.0.0"))
        return HostProblem::None;
    const HostProblem server = deviceServerProblem(text);
    if (server == HostProblem::NoHostAddress || server == HostProblem::Loopback)
        return HostProblem::NoHostAddress;
    return isIpv4(text) ? HostProblem::None : HostProblem::NotAHost;
}

kvaddress::HostProblem kvaddress::deviceServerProblem(const QString &text)
{
    const HostProblem problem = hostProblem(text);
    if (problem != HostProblem::None)
        return problem;
    return isLoopback(text) ? HostProblem::Loopback : HostProblem::None;
}

int kvaddress::noDnsServerTextId() { return kNoDnsServerText; }

bool kvaddress::isDeviceIpv4(const QString &text) { return isIpv4(text) && isDeviceIpv4Bits(bitsOf(text)); }

bool kvaddress::isMailAddress(const QString &text)
{
    const int at = text.lastIndexOf(QLatin1Char('@'));
    if (at <= 0 || at == text.size() - 1)
        return false;
    const QString local = text.left(at);
    const QString domain = text.mid(at + 1);
    if (local.size() > kMaxLocalPartLength || local.startsWith(QLatin1Char('.')) || local.endsWith(QLatin1Char('.'))
        || local.contains(QStringLiteral("..")))
        return false;
    // The characters of an unquoted local part; letters of any script count.
    static const QRegularExpression localPart(QStringLiteral("\\A[\\p{L}\\p{N}!#$%&'*+/=?^_`{|}~.-]+\\z"));
    if (!localPart.match(local).hasMatch())
        return false;
    // A domain is a name: an address (also one the resolver reads in
    // another spelling, "0x0") is none.
    quint32 meant = 0;
    return !allDigitsAndDots(domain) && !resolverIpv4(domain, meant) && isHostName(domain);
}

bool kvaddress::isSubnetMask(const QString &text)
{
    if (!isIpv4(text))
        return false;
    quint32 bits = 0;
    for (const QString &part : text.split(QLatin1Char('.')))
        bits = (bits << 8) | quint32(part.toUInt());
    if (bits == 0)
        return false;
    // The ones first: inverted, the zeros form 2^k - 1.
    const quint32 zeros = ~bits;
    return (zeros & (zeros + 1)) == 0;
}

namespace {

constexpr int kBadAddressText = 2410;
constexpr int kBadMaskText = 4480;
constexpr int kBadGatewayText = 4481;
constexpr int kNarrowMaskText = 4554;
constexpr int kGatewayOutsideText = 4555;
constexpr int kGatewayNotHostText = 4430;
constexpr int kAddressNotHostText = 4705;
// The text of each block no device can have, in the order of kBlockTexts.
constexpr Block kTextBlocks[] = {{0x00000000u, 8}, {0x7F000000u, 8}, {0xA9FE0000u, 16}, {0xE0000000u, 4},
                                 {0xF0000000u, 4}};
constexpr int kBlockTexts[] = {4700, 4701, 4702, 4703, 4704};
static_assert(sizeof kTextBlocks / sizeof kTextBlocks[0] == sizeof kBlockTexts / sizeof kBlockTexts[0],
              "a text for each block");

// The text of the block an IPv4 address no device can have lies in; 0 for
// a text that is no IPv4 address, and for an address of none of them.
int blockTextId(const QString &text)
{
    if (!kvaddress::isIpv4(text))
        return 0;
    const quint32 bits = bitsOf(text);
    for (std::size_t i = 0; i < std::size(kTextBlocks); ++i)
        if (kTextBlocks[i].holds(bits))
            return kBlockTexts[i];
    return 0;
}
// The widest mask that leaves a subnet room for a device and its gateway
// beside the subnet's own address and its broadcast: /30.
constexpr int kMaxHostPrefix = 30;

int prefixOf(quint32 mask)
{
    int n = 0;
    for (quint32 m = mask; m & 0x80000000u; m <<= 1)
        ++n;
    return n;
}

// Neither the subnet's own address (host bits all zero) nor its broadcast (all one).
bool isHostOfSubnet(quint32 address, quint32 mask)
{
    const quint32 host = address & ~mask;
    return host != 0 && host != ~mask;
}

} // namespace

kvaddress::NetworkProblem kvaddress::fixedNetworkProblem(const QString &address, const QString &mask,
                                                         const QString &gateway, unsigned parts)
{
    const bool hasAddress = parts & kAddressPart;
    const bool hasMask = parts & kMaskPart;
    const bool hasGateway = parts & kGatewayPart;
    if (hasAddress && !isDeviceIpv4(address))
        return NetworkProblem::Address;
    if (hasMask && !isSubnetMask(mask))
        return NetworkProblem::Mask;
    if (hasMask && prefixOf(bitsOf(mask)) > kMaxHostPrefix)
        return NetworkProblem::MaskTooNarrow;
    if (hasGateway && !isDeviceIpv4(gateway))
        return NetworkProblem::Gateway;
    if (!hasMask)
        return NetworkProblem::None;
    const quint32 m = bitsOf(mask);
    if (hasAddress && !isHostOfSubnet(bitsOf(address), m))
        return NetworkProblem::Address;
    if (hasAddress && hasGateway) {
        const quint32 a = bitsOf(address);
        const quint32 g = bitsOf(gateway);
        if ((a & m) != (g & m) || g == a)
            return NetworkProblem::GatewayOutside;
        if (!isHostOfSubnet(g, m))
            return NetworkProblem::GatewayNotHost;
    }
    return NetworkProblem::None;
}

int kvaddress::networkProblemTextId(NetworkProblem problem, const QString &address, const QString &gateway)
{
    switch (problem) {
    case NetworkProblem::Address:
        // A device's address of none of the blocks is refused as its
        // subnet's own address or broadcast.
        if (const int block = blockTextId(address))
            return block;
        return isDeviceIpv4(address) ? kAddressNotHostText : kBadAddressText;
    case NetworkProblem::Mask: return kBadMaskText;
    case NetworkProblem::MaskTooNarrow: return kNarrowMaskText;
    case NetworkProblem::Gateway:
        if (const int block = blockTextId(gateway))
            return block;
        return kBadGatewayText;
    case NetworkProblem::GatewayOutside: return kGatewayOutsideText;
    case NetworkProblem::GatewayNotHost: return kGatewayNotHostText;
    case NetworkProblem::None: break;
    }
    return 0;
}

unsigned kvaddress::networkProblemPart(NetworkProblem problem)
{
    switch (problem) {
    case NetworkProblem::Address: return kAddressPart;
    case NetworkProblem::Mask:
    case NetworkProblem::MaskTooNarrow: return kMaskPart;
    case NetworkProblem::Gateway:
    case NetworkProblem::GatewayOutside:
    case NetworkProblem::GatewayNotHost: return kGatewayPart;
    case NetworkProblem::None: break;
    }
    return 0;
}
