#pragma once
// What a device object's test leaves outside the object: sessions handed to
// the device worker at logout, new channel nodes that no tree took (no
// database runs) and the connections its jobs registered.
#include "../database/DbTestSupport.h"
#include "DeviceIteminfo.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvDevThread.h"

namespace kvtest {

inline void releaseDeviceLeftovers(DeviceIteminfo &device)
{
    // A blocking no-op job: every session end posted before it has run, so
    // none is still running when the process ends.
    Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
    for (kvChannelData *channel : qAsConst(device.m_newChannels))
        if (channel && !channel->parent())
            delete channel;
    device.m_newChannels.clear();
    dbtest::releaseConnections();
}

} // namespace kvtest
