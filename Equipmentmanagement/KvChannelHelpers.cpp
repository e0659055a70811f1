// The registry's channel helpers that need the channel node and its device.
#include "DeviceIteminfo.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"

namespace {
constexpr int kUnknownFactory = 4;
} // namespace

QString Model_ServiceLocator::getChName(kvChannelData *channel)
{
    // A null channel and a channel without a device both end as a null device, so the single test
    // below covers both.
    DeviceIteminfo *device = channel ? channel->getDevice() : nullptr;
    if (!device)
        return QStringLiteral("Ch");
    return device->defaultChannelName(qint64(channel->getNO()));
}

bool Model_ServiceLocator::isSupportVideoZoom(kvChannelData *channel)
{
    DeviceIteminfo *device = channel ? channel->getDevice() : nullptr;
    return device && device->isSupportVideoZoom();
}

int Model_ServiceLocator::getChFactoryType(kvChannelData *channel)
{
    DeviceIteminfo *device = channel ? channel->getDevice() : nullptr;
    // Without a device the answer is 4 rather than 0, the value the rights check compares a
    // device's factory type with.
    return device ? int(device->m_factoryType) : kUnknownFactory;
}
