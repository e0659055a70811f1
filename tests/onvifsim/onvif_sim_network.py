"""Network settings of the simulated ONVIF camera (onvif_sim.py) that stay.

A SetDNS is kept: the next GetDNS answers what was set. With
"network_kept" set, SetNetworkDefaultGateway, SetNetworkInterfaces and
SetNetworkProtocols are kept too, so the next reads show a half-made change.

Two kinds of camera that refuse a part of a change:
- "gateway_in_subnet": a gateway outside the subnet of the interface the
  camera has at that moment is refused (InvalidGatewayAddress);
- "refused_interface_addresses": a SetNetworkInterfaces giving one of these
  manual addresses is refused (InvalidIPv4Address), after the camera may have
  taken a gateway, DNS server or port of the same change.
"""

import ipaddress

TDS = "http://www.onvif.org/ver10/device/wsdl"

DEFAULTS = {"network_kept": False, "gateway_in_subnet": False, "refused_interface_addresses": []}

sim = None


def register(module):
    global sim
    sim = module
    for k, v in DEFAULTS.items():
        module.DEFAULTS.setdefault(k, v)
    module.EXTENSION_REPLIES.append(network_reply)
    module.REQUEST_CHECKS.append(network_check)


def current_subnet(cfg):
    i = cfg["interface"]
    entry = i["from_dhcp"] if i["dhcp"] and i["from_dhcp"] else i["manual"]
    if not entry:
        return None
    return ipaddress.ip_network("%s/%s" % (entry["Address"], entry["PrefixLength"]), strict=False)


def network_check(cam, path, key, body):
    if key[0] != TDS:
        return None
    cfg = cam.cfg
    values = sim.flatten(body)
    if key[1] == "SetNetworkDefaultGateway" and cfg["gateway_in_subnet"]:
        subnet = current_subnet(cfg)
        for text in values.get("IPv4Address", []):
            try:
                inside = subnet is not None and ipaddress.IPv4Address(text) in subnet
            except ValueError:
                inside = False
            if not inside:
                return (400, "Sender", "InvalidGatewayAddress", "the gateway is outside the camera's subnet")
    if key[1] == "SetNetworkInterfaces":
        wanted = values.get("NetworkInterface/IPv4/Manual/Address", [])
        if any(a in cfg["refused_interface_addresses"] for a in wanted):
            return (400, "Sender", "InvalidIPv4Address", "the camera does not take that address")
    return None


def ok(cam, op):
    return cam.el("tds", op + "Response", "")


def network_reply(cam, service, op, body):
    if service != "tds":
        return None
    cfg = cam.cfg
    values = sim.flatten(body)
    if op == "SetDNS":
        with cam.lock:
            dns = dict(cfg["dns"])
            dns["FromDHCP"] = values.get("FromDHCP", ["false"])[0] == "true"
            dns["SearchDomain"] = values.get("SearchDomain", [])
            dns["DNSManual"] = [a for a in values.get("DNSManual/IPv4Address", []) + values.get(
                "DNSManual/IPv6Address", []) if a]
            cfg["dns"] = dns
        return ok(cam, op)
    if not cfg["network_kept"]:
        return None
    if op == "SetNetworkDefaultGateway":
        with cam.lock:
            cfg["gateway"] = (values.get("IPv4Address") or [""])[0]
        return ok(cam, op)
    if op == "SetNetworkInterfaces":
        with cam.lock:
            i = dict(cfg["interface"])
            dhcp = values.get("NetworkInterface/IPv4/DHCP", ["false"])[0] == "true"
            address = values.get("NetworkInterface/IPv4/Manual/Address", [])
            prefix = values.get("NetworkInterface/IPv4/Manual/PrefixLength", [])
            i["dhcp"] = dhcp
            if address:
                i["manual"] = {"Address": address[0], "PrefixLength": int(prefix[0]) if prefix else 24}
            if dhcp and not i["from_dhcp"]:
                i["from_dhcp"] = {"Address": "192.168.1.77", "PrefixLength": 24}
            cfg["interface"] = i
        return cam.el("tds", "SetNetworkInterfacesResponse", cam.el("tds", "RebootNeeded", "false"))
    if op == "SetNetworkProtocols":
        names = values.get("NetworkProtocols/Name", [])
        ports = values.get("NetworkProtocols/Port", [])
        with cam.lock:
            kept = [list(p) for p in cfg["protocols"]]
            for name, port in zip(names, ports):
                for p in kept:
                    if p[0] == name:
                        p[2] = [int(port)]
            cfg["protocols"] = kept
        return ok(cam, op)
    return None
