// The registry's channel helpers that need the channel node and its device.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvDevParamWrap.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"

namespace {
constexpr int kChannelText = 1051;
constexpr int kIpChannelText = 1052;
constexpr int kUnknownFactory = 4;
} // namespace

QString Model_ServiceLocator::getChName(kvChannelData *channel)
{
    DeviceIteminfo *device = channel ? channel->getDevice() : nullptr;
    if (!device)
        return QStringLiteral("Ch");
    const int n = int(channel->getNO());
    if (device->m_paramWrap && device->m_paramWrap->isZeroChn(n))
        return QStringLiteral("Zero Ch");
    // Analog and "magic" channels count first; IP channels count again from 1.
    const int local = int(device->m_analogNum) + device->m_magicChNum;
    if (n < local)
        return QStringLiteral("%1%2").arg(LoadStringFromID(kChannelText)).arg(n + 1);
    return QStringLiteral("%1%2").arg(LoadStringFromID(kIpChannelText)).arg(n - local + 1);
}

bool Model_ServiceLocator::isSupportVideoZoom(kvChannelData *channel)
{
    DeviceIteminfo *device = channel ? channel->getDevice() : nullptr;
    return device && device->isSupportVideoZoom();
}

int Model_ServiceLocator::getChFactoryType(kvChannelData *channel)
{
    DeviceIteminfo *device = channel ? channel->getDevice() : nullptr;
    return device ? int(device->m_factoryType) : kUnknownFactory;
}
