#include "KvEquipmentModel.h"

#include "DeviceIteminfo.h"
#include "KvDbRecords.h"
#include "KvEquipmentTable.h"

KvEquipmentModel::~KvEquipmentModel() { qDeleteAll(m_loaded); }

void KvEquipmentModel::InitData(QObject *receiver)
{
    KvEquipmentTable table;
    table.getDevices(m_loaded, receiver);
}

void KvEquipmentModel::InitListParam()
{
    const QList<KvDeviceRecord *> loaded = m_loaded;
    m_loaded.clear();
    for (KvDeviceRecord *record : loaded) {
        auto *device = new DeviceIteminfo(true, this);
        device->setStored(*record);
        m_devices.append(device);
        delete record;
    }
    m_deviceMap.clear();
    for (DeviceIteminfo *device : qAsConst(m_devices))
        m_deviceMap.insert(device->deviceId(), device);
}

// Device logins come with the device object; until then no stored device has
// a session to start.
void KvEquipmentModel::LoginAllDevice() {}

void KvEquipmentModel::LogoutAllDevice()
{
    for (DeviceIteminfo *dev : m_devices)
        dev->logout(false, false, true, true);
}

void KvEquipmentModel::dataDevinfoChange(DeviceIteminfo *device, int column)
{
    if (device && m_devices.contains(device))
        emit devInfoChanged(device, column);
}

void KvEquipmentModel::sendDevConnectStatus(quint64 deviceId) { emit devConnectStatusChange(deviceId); }

void KvEquipmentModel::UpdateNumAndDevTypeRes(DeviceIteminfo *device, bool changed)
{
    if (!device || !changed || !m_devices.contains(device))
        return;
    KvEquipmentTable table;
    table.modifyDevice(*device);
}
