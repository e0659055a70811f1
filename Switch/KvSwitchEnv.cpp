#include "KvSwitchEnv.h"

namespace {
KvSwitchEnv::PageOpen &openHook()
{
    static KvSwitchEnv::PageOpen hook;
    return hook;
}
KvSwitchEnv::PortList &listHook()
{
    static KvSwitchEnv::PortList hook;
    return hook;
}
} // namespace

void KvSwitchEnv::setTopologyOpen(PageOpen open) { openHook() = std::move(open); }
void KvSwitchEnv::setPortList(PortList list) { listHook() = std::move(list); }
bool KvSwitchEnv::topologyOpen() { return openHook() && openHook()(); }

QMap<int, _PortdevInfo> KvSwitchEnv::getPortList(const QString &mac, int ports)
{
    if (!topologyOpen() || !listHook())
        return {};
    return listHook()(mac, ports);
}
