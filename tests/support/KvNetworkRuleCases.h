#pragma once
// The one table of fixed addresses every page that sends a device its
// address, subnet mask and gateway is tested with: the found devices'
// network dialog, the initialisation page, the ONVIF remote settings'
// network page, the recorder's Network page of the client's own device
// pages and the PoE switch's network page. Each row says which part is
// wrong, as the rules (kvaddress) name it, and the client's text that says
// why; a page refuses such a row at that field with that text and sends
// nothing, and sends the others.
#include "KvAddressRules.h"

#include <ostream>
#include <vector>

namespace kvtest {

struct NetworkRuleCase {
    const char *what;
    const char *address;
    const char *mask;
    const char *gateway;
    kvaddress::NetworkProblem problem;
    // The client's text the page shows at the field (0 for none): an
    // address of a block no device can have names the block.
    int text;
    // The text is not four numbers from 0 to 255: a page that reads the
    // numbers itself (the device pages) refuses it for that.
    bool notFourNumbers = false;
};

inline std::ostream &operator<<(std::ostream &out, const NetworkRuleCase &c)
{
    return out << c.what << ": " << c.address << " / " << c.mask << " via " << c.gateway;
}

inline const std::vector<NetworkRuleCase> &networkRuleCases()
{
    using P = kvaddress::NetworkProblem;
    static const std::vector<NetworkRuleCase> cases{
        {"a subnet of 256", "192.168.1.100", "255.255.255.0", "192.168.1.1", P::None, 0},
        {"a subnet of four", "192.168.1.5", "255.255.255.252", "192.168.1.6", P::None, 0},
        {"a class A subnet", "10.1.2.3", "255.0.0.0", "10.200.0.1", P::None, 0},
        {"a subnet of 65536", "172.16.5.4", "255.255.0.0", "172.16.0.1", P::None, 0},
        {"a gateway outside the subnet", "192.168.1.100", "255.255.255.0", "10.0.0.1", P::GatewayOutside, 4555},
        {"the gateway is the device's own address", "192.168.1.100", "255.255.255.0", "192.168.1.100",
         P::GatewayOutside, 4555},
        {"the gateway is the subnet's broadcast", "192.168.1.100", "255.255.255.0", "192.168.1.255",
         P::GatewayNotHost, 4430},
        {"the gateway is the subnet's own address", "192.168.1.100", "255.255.255.0", "192.168.1.0",
         P::GatewayNotHost, 4430},
        {"a gateway no address", "192.168.1.100", "255.255.255.0", "192.168.1.256", P::Gateway, 4481, true},
        {"a /31 mask", "192.168.1.100", "255.255.255.254", "192.168.1.101", P::MaskTooNarrow, 4554},
        {"a /32 mask", "192.168.1.100", "255.255.255.255", "192.168.1.1", P::MaskTooNarrow, 4554},
        {"a mask whose ones do not come first", "192.168.1.100", "255.0.255.0", "192.168.1.1", P::Mask, 4480},
        {"a mask of no ones", "192.168.1.100", "0.0.0.0", "192.168.1.1", P::Mask, 4480},
        {"the address 0.0.0.0", "0.0.0.0", "255.255.255.0", "192.168.1.1", P::Address, 4700},
        {"the address 255.255.255.255", "255.255.255.255", "255.255.255.0", "192.168.1.1", P::Address, 4704},
        {"the subnet's own address", "192.168.1.0", "255.255.255.0", "192.168.1.1", P::Address, 4705},
        {"the subnet's broadcast", "192.168.1.255", "255.255.255.0", "192.168.1.1", P::Address, 4705},
        {"an address of no numbers", "192.168.1.300", "255.255.255.0", "192.168.1.1", P::Address, 2410, true},
        // The blocks no device can be given: "this network", loopback,
        // link-local, multicast and the reserved block (255.255.255.255 in
        // it), each with a gateway of its own subnet, and their edges.
        {"an address of the network 0", "0.1.2.3", "255.0.0.0", "0.0.0.1", P::Address, 4700},
        {"a loopback address", "127.0.0.10", "255.255.255.0", "127.0.0.1", P::Address, 4701},
        {"the last loopback address", "127.255.255.254", "255.255.255.0", "127.255.255.1", P::Address, 4701},
        {"a link-local address", "169.254.3.10", "255.255.0.0", "169.254.0.1", P::Address, 4702},
        {"a multicast address", "224.0.1.10", "255.255.255.0", "224.0.1.1", P::Address, 4703},
        {"the last multicast address", "239.255.255.250", "255.255.255.0", "239.255.255.1", P::Address, 4703},
        {"a reserved address", "240.0.0.10", "255.255.255.0", "240.0.0.1", P::Address, 4704},
        {"the address before the loopback block", "126.255.255.10", "255.255.255.0", "126.255.255.1", P::None, 0},
        {"the address after the loopback block", "128.0.0.10", "255.255.255.0", "128.0.0.1", P::None, 0},
        {"an address beside the link-local block", "169.253.3.10", "255.255.0.0", "169.253.0.1", P::None, 0},
        {"the last address before multicast", "223.255.255.10", "255.255.255.0", "223.255.255.1", P::None, 0},
        {"the first address after the network 0", "1.0.0.10", "255.0.0.0", "1.0.0.1", P::None, 0},
        // A wide subnet around a block holds a gateway in it.
        {"a gateway in the network 0", "1.0.0.10", "254.0.0.0", "0.0.0.1", P::Gateway, 4700},
        {"a loopback gateway", "126.0.0.10", "254.0.0.0", "127.0.0.1", P::Gateway, 4701},
        {"a link-local gateway", "169.253.0.10", "255.252.0.0", "169.254.0.1", P::Gateway, 4702},
        {"a multicast gateway", "223.0.0.10", "192.0.0.0", "224.0.0.1", P::Gateway, 4703},
    };
    return cases;
}

// What a device reports while it takes its address from DHCP, made fixed by
// the operator with nothing else changed: the rules judge it as typed, for
// it was never the device's fixed address. The first two are what a device
// reports when no DHCP server answered (a switch's 0.0.0.0, a link-local
// address): sent as its fixed address, the device leaves the network; a
// leased address may be kept. A page reached with one of the refused rows
// refuses it at the address field with the rule's text and sends nothing.
inline const std::vector<NetworkRuleCase> &dhcpReportedCases()
{
    using P = kvaddress::NetworkProblem;
    static const std::vector<NetworkRuleCase> cases{
        {"no address while no DHCP server answered", "0.0.0.0", "0.0.0.0", "0.0.0.0", P::Address, 4700},
        {"the link-local address of no DHCP answer", "169.254.3.10", "255.255.0.0", "0.0.0.0", P::Address, 4702},
        {"a leased address", "192.168.1.50", "255.255.255.0", "192.168.1.1", P::None, 0},
    };
    return cases;
}

} // namespace kvtest
