#pragma once
// A device the SDK search found, as the network dialogs' tests start from.
#include "KvMulticastExchange.h"

// 192.168.1.20/24 behind 192.168.1.1, web port 80 and media port 9000, in
// the given network mode ("dhcp", "static", ...).
inline DevinceInfo foundBySdk(const char *mode)
{
    DevinceInfo d;
    d.ip = QStringLiteral("192.168.1.20");
    d.netmask = QStringLiteral("255.255.255.0");
    d.gateway = QStringLiteral("192.168.1.1");
    d.networkMode = QString::fromLatin1(mode);
    d.webPort = 80;
    d.mediaPort = 9000;
    return d;
}
