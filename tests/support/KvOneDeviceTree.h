// The device tree of a test that works on one device: the tree finds only
// that device, which has its own session object and a first channel
// "Gate". A fixture calls install() in its set-up and install(nullptr) of
// kvTreeEnv in its tear-down, after ending the session object.
#pragma once

#include "DeviceIteminfo.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvTreeEnv.h"

#include <QString>

namespace kvtest {

class OneDeviceTreeEnv : public kvTreeEnv {
public:
    explicit OneDeviceTreeEnv(quint64 id) : id(id) {}
    DeviceIteminfo *deviceById(quint64 asked) override { return asked == id ? device : nullptr; }
    int loginMode() override { return 0; }
    const quint64 id;
    DeviceIteminfo *device = nullptr;
};

// Puts `env` in place as the tree, with `device` under its id and `channel`
// as that device's channel 1.
inline void installOneDevice(OneDeviceTreeEnv &env, DeviceIteminfo &device, kvChannelData &channel)
{
    kvTreeEnv::install(&env);
    device.m_id = qlonglong(env.id);
    device.m_conn = devBase::createDev(0);
    env.device = &device;
    channel.m_deviceId = env.id;
    channel.m_no = 1;
    channel.m_name = QStringLiteral("Gate");
}

} // namespace kvtest
