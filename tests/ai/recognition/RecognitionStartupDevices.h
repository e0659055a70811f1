#pragma once
// The service registry with an empty device tree whose device model is made
// as start-up makes it (through the equipment model hooks), for pages that
// follow the connection changes of the registry's model; undone when it goes.
#include "KvEquipmentModel.h"
#include "KvEquipmentModelHooks.h"
#include "Model_ServiceLocator.h"
#include "RecognitionTestAids.h"

namespace recogtest {

class StartupDevices {
public:
    KvEquipmentModel *model() const { return Model_ServiceLocator::getDevicesModel(); }

private:
    // Installed before the registry makes its model, taken away after the
    // registry has gone.
    struct Hooks {
        Hooks() { KvEquipmentModelHooks::install(); }
        ~Hooks() { Model_ServiceLocator::setDeviceModelHooks(nullptr); }
    };
    Hooks m_hooks;
    TreeServices m_services;
};

} // namespace recogtest
