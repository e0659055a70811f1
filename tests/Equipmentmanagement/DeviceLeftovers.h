#pragma once
// What a device object's test leaves outside the object when no database runs:
// new channel nodes that no tree took, and the connections its jobs registered.
#include "../database/DbTestSupport.h"
#include "DeviceIteminfo.h"
#include "kvChannelData.h"

namespace kvtest {

inline void releaseDeviceLeftovers(DeviceIteminfo &device)
{
    for (kvChannelData *channel : qAsConst(device.m_newChannels))
        if (channel && !channel->parent())
            delete channel;
    device.m_newChannels.clear();
    dbtest::releaseConnections();
}

} // namespace kvtest
