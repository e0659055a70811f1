#pragma once
// The device model as the service registry and the session layer see it
// (KvDeviceModelHooks): they sit below the device model and reach the device
// table and the device objects only through this.
#include "KvDeviceModelHooks.h"

class KvEquipmentModelHooks final : public KvDeviceModelHooks {
public:
    // Installs one process-wide instance in the registry; start-up calls it
    // before the registry makes its services.
    static void install();

    DeviceIteminfo *createLoginDevice(QObject *parent) override;
    KvEquipmentModel *createDevicesModel(QObject *parent) override;
    void destroyDevice(DeviceIteminfo *device) override;
    void destroyDevicesModel(KvEquipmentModel *model) override;
    void fillLoginDevice(DeviceIteminfo *device, const LoginFields &fields, bool clearDdnsServer) override;
    void InitData(KvEquipmentModel *model, QObject *receiver) override;
    void InitListParam(KvEquipmentModel *model) override;
    void LoginAllDevice(KvEquipmentModel *model) override;
    void CompleteQueryDevInfo(KvEquipmentModel *model) override;
};
