#include "KvEquipmentModelHooks.h"

#include "DeviceIteminfo.h"
#include "KvEquipmentModel.h"
#include "Model_ServiceLocator.h"

void KvEquipmentModelHooks::install()
{
    static KvEquipmentModelHooks hooks;
    Model_ServiceLocator::setDeviceModelHooks(&hooks);
}

DeviceIteminfo *KvEquipmentModelHooks::createLoginDevice(QObject *parent) { return new DeviceIteminfo(parent); }

KvEquipmentModel *KvEquipmentModelHooks::createDevicesModel(QObject *parent) { return new KvEquipmentModel(parent); }

void KvEquipmentModelHooks::destroyDevice(DeviceIteminfo *device) { delete device; }

void KvEquipmentModelHooks::destroyDevicesModel(KvEquipmentModel *model) { delete model; }

void KvEquipmentModelHooks::InitData(KvEquipmentModel *model, QObject *receiver) { model->InitData(receiver); }

void KvEquipmentModelHooks::InitListParam(KvEquipmentModel *model) { model->InitListParam(); }

void KvEquipmentModelHooks::LoginAllDevice(KvEquipmentModel *model) { model->LoginAllDevice(); }

void KvEquipmentModelHooks::CompleteQueryDevInfo(KvEquipmentModel *model) { emit model->CompleteQueryDevInfo(); }
