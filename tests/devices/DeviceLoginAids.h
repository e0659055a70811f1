#pragma once
// What the direct device login tests share: the registry with its spare
// devices and remembered logins, made and let go as start-up and the close do.
#include "../Equipmentmanagement/DeviceLeftovers.h"
#include "DeviceIteminfo.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvClock.h"
#include "KvDeviceLoginPage.h"
#include "Model_ServiceLocator.h"

#include <QCoreApplication>
#include <memory>

namespace kvtest {

// A registry with the two spare devices and the remembered logins read from base.db.
inline std::unique_ptr<Model_ServiceLocator> makeLoginServices()
{
    auto services = std::make_unique<Model_ServiceLocator>();
    Model_ServiceLocator::m_pthis = services.get();
    services->reSetDevLogin();
    services->initUserServices();
    return services;
}

// Lets the page, the spare device and the registry go, and restores the
// settings file and the time scale.
inline void releaseLoginServices(std::unique_ptr<KvDeviceLoginPage> &page,
                                 std::unique_ptr<Model_ServiceLocator> &services, const QString &settingsPath)
{
    page.reset();
    if (DeviceIteminfo *dev = Model_ServiceLocator::getDevForDevLogin()) {
        dev->logout(false, false, false, true);
        QCoreApplication::processEvents();
        releaseDeviceLeftovers(*dev);
    }
    Model_ServiceLocator::m_pthis = nullptr;
    services.reset();
    Model_ServiceLocator::setDeviceModelHooks(nullptr);
    Model_ServiceLocator::kv_nLoginType = 0;
    kv::setTimeScale(1);
    KvAppSettingItemBase::closeSettings();
    *GlobalArg::settingConfigPath() = settingsPath;
}

} // namespace kvtest
