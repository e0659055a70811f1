#include "KvEquipmentModel.h"

#include "DeviceIteminfo.h"

void KvEquipmentModel::LogoutAllDevice()
{
    for (DeviceIteminfo *dev : m_devices)
        dev->logout(false, false, true, true);
}
