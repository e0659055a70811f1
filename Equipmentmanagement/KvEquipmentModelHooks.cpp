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

void KvEquipmentModelHooks::fillLoginDevice(DeviceIteminfo *device, const LoginFields &fields, bool clearDdnsServer)
{
    if (!device)
        return;
    device->m_address = fields.address;
    device->m_p2pId = fields.address;
    device->m_port = quint16(fields.port);
    device->m_user = fields.user;
    device->m_password = fields.password;
    device->m_loginType = fields.loginType;
    device->m_factoryType = 0;
    device->m_loginPortType = fields.loginPortType;
    device->m_webPort = quint16(fields.webPort);
    device->m_mediaPort = quint16(fields.mediaPort);
    if (clearDdnsServer)
        device->m_ddnsServerAddr.clear();
}

void KvEquipmentModelHooks::InitData(KvEquipmentModel *model, QObject *receiver) { model->InitData(receiver); }

void KvEquipmentModelHooks::InitListParam(KvEquipmentModel *model) { model->InitListParam(); }

void KvEquipmentModelHooks::LoginAllDevice(KvEquipmentModel *model) { model->LoginAllDevice(); }

void KvEquipmentModelHooks::CompleteQueryDevInfo(KvEquipmentModel *model) { emit model->CompleteQueryDevInfo(); }
