#pragma once
// The registry's device model as a plain one, for tests whose devices come
// from the tree's environment and are added to the model by the test; the
// model never owns them.
#include "KvDeviceModelHooks.h"
#include "KvEquipmentModel.h"

namespace kvtest {

class PlainDeviceHooks : public KvDeviceModelHooks {
public:
    DeviceIteminfo *createLoginDevice(QObject *) override { return nullptr; }
    KvEquipmentModel *createDevicesModel(QObject *) override { return new KvEquipmentModel; }
    void destroyDevice(DeviceIteminfo *) override {}
    void destroyDevicesModel(KvEquipmentModel *model) override { delete model; }
    void InitData(KvEquipmentModel *, QObject *) override {}
    void InitListParam(KvEquipmentModel *) override {}
    void LoginAllDevice(KvEquipmentModel *) override {}
    void CompleteQueryDevInfo(KvEquipmentModel *) override {}
};

} // namespace kvtest
