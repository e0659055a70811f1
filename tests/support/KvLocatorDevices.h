#pragma once
// The registry's device model as start-up makes it (through the device model
// hooks), for pages that find the model in the registry, and the burst of
// connection changes a whole site coming back on line sends through it.
#include "KvConnectionBurst.h"
#include "KvEquipmentModel.h"
#include "KvPlainDeviceHooks.h"
#include "Model_ServiceLocator.h"

#include <functional>
#include <memory>

namespace kvtest {

class LocatorDevices {
public:
    // On a registry of its own, or on the test's registry (which then ends
    // the model with itself).
    explicit LocatorDevices(Model_ServiceLocator *registry = nullptr)
    {
        Model_ServiceLocator::setDeviceModelHooks(&m_hooks);
        if (!registry) {
            m_services = std::make_unique<Model_ServiceLocator>();
            registry = m_services.get();
        }
        registry->createServices();
    }
    ~LocatorDevices()
    {
        m_services.reset();
        Model_ServiceLocator::setDeviceModelHooks(nullptr);
    }
    LocatorDevices(const LocatorDevices &) = delete;
    LocatorDevices &operator=(const LocatorDevices &) = delete;
    KvEquipmentModel *model() const { return Model_ServiceLocator::getDevicesModel(); }

    // Sends changes connection changes, one after the other; change(i) makes
    // the i-th change on its device and gives the device's ID.
    void burst(int changes, const std::function<quint64(int)> &change) const { kvtest::burst(model(), changes, change); }

private:
    // The model is the registry's child: a registry that outlives these
    // hooks still ends it.
    struct Hooks : PlainDeviceHooks {
        KvEquipmentModel *createDevicesModel(QObject *registry) override { return new KvEquipmentModel(registry); }
    };
    Hooks m_hooks;
    std::unique_ptr<Model_ServiceLocator> m_services;
};

} // namespace kvtest
