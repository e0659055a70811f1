#pragma once
// The one table of fixed addresses every page that sends a device its
// address, subnet mask and gateway is tested with: the found devices'
// network dialog, the initialisation page, the ONVIF remote settings'
// network page, the recorder's Network page of the client's own device
// pages and the PoE switch's network page. Each row says which part is wrong, as the rules (kvaddress) name
// it; a page refuses such a row at that field with that rule's text and
// sends nothing, and sends the others.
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
        {"a subnet of 256", "192.168.1.100", "255.255.255.0", "192.168.1.1", P::None},
        {"a subnet of four", "192.168.1.5", "255.255.255.252", "192.168.1.6", P::None},
        {"a class A subnet", "10.1.2.3", "255.0.0.0", "10.200.0.1", P::None},
        {"a subnet of 65536", "172.16.5.4", "255.255.0.0", "172.16.0.1", P::None},
        {"a gateway outside the subnet", "192.168.1.100", "255.255.255.0", "10.0.0.1", P::GatewayOutside},
        {"the gateway is the device's own address", "192.168.1.100", "255.255.255.0", "192.168.1.100",
         P::GatewayOutside},
        {"the gateway is the subnet's broadcast", "192.168.1.100", "255.255.255.0", "192.168.1.255",
         P::GatewayOutside},
        {"the gateway is the subnet's own address", "192.168.1.100", "255.255.255.0", "192.168.1.0",
         P::GatewayOutside},
        {"a gateway no address", "192.168.1.100", "255.255.255.0", "192.168.1.256", P::Gateway, true},
        {"a /31 mask", "192.168.1.100", "255.255.255.254", "192.168.1.101", P::MaskTooNarrow},
        {"a /32 mask", "192.168.1.100", "255.255.255.255", "192.168.1.1", P::MaskTooNarrow},
        {"a mask whose ones do not come first", "192.168.1.100", "255.0.255.0", "192.168.1.1", P::Mask},
        {"a mask of no ones", "192.168.1.100", "0.0.0.0", "192.168.1.1", P::Mask},
        {"the address 0.0.0.0", "0.0.0.0", "255.255.255.0", "192.168.1.1", P::Address},
        {"the address 255.255.255.255", "255.255.255.255", "255.255.255.0", "192.168.1.1", P::Address},
        {"the subnet's own address", "192.168.1.0", "255.255.255.0", "192.168.1.1", P::Address},
        {"the subnet's broadcast", "192.168.1.255", "255.255.255.0", "192.168.1.1", P::Address},
        {"an address of no numbers", "192.168.1.300", "255.255.255.0", "192.168.1.1", P::Address, true},
    };
    return cases;
}

} // namespace kvtest
