// Activation and network change of one found device over multicast, as the
// initialisation dialog asked, and what a changed device means for the
// device list: a device already listed takes the new address and password
// and logs in again, a new one is handed to the page; a clash of the new
// address with another listed device writes nothing. Either way the tab
// searches again after 8 s.
#include "Widget_Device_Online.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvEquipment.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentTable.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"

#include <QDebug>
#include <QPushButton>

namespace {
constexpr int kChangeMessageMs = 3000;
const char *const kChangeDhcpMode = "dhcp";
} // namespace

KvEquipmentModel *Widget_Device_Online::devicesModel() const
{
    return m_devices ? m_devices : Model_ServiceLocator::getDevicesModel();
}

void Widget_Device_Online::modifyPassword(const QString &user, const QString &password, DevinceInfo *info,
                                          bool bchange)
{
    if (!info)
        return;
    ensureMulticast();
    // A request that cannot be sealed or sent changes nothing of the page.
    if (info->activated) {
        if (encodeModify_net(info->multicastId, user, password, info))
            m_bChange = bchange;
        return;
    }
    if (!m_exchange->set_pwd(*info, user, password, info->ipcSyncEnabled, info->ipcPassword, bchange))
        return;
    m_actUser = user;
    m_actPassword = password;
    m_bChange = bchange;
    m_pActDevice = info;
    m_pBtnRefresh->setEnabled(false);
    m_pBtnFlilterSearch->setEnabled(false);
    m_pBtnBatchActivate->setEnabled(false);
}

bool Widget_Device_Online::encodeModify_net(const QByteArray &id, const QString &usr, const QString &pwd,
                                            DevinceInfo *dev)
{
    if (!dev)
        return false;
    ensureMulticast();
    DevinceInfo target = *dev;
    target.multicastId = id;
    if (!m_exchange->encodeModify_net(target, usr, pwd))
        return false;
    m_pActDevice = dev;
    m_actUser = usr;
    m_actPassword = pwd;
    m_pBtnRefresh->setEnabled(false);
    m_pBtnFlilterSearch->setEnabled(false);
    m_pBtnBatchActivate->setEnabled(false);
    return true;
}

void Widget_Device_Online::hasUdpInfo(const QByteArray &multiId, bool success, int textId)
{
    qDebug() << "hasUdpInfo" << (success ? "changed" : "failed") << multiId;
    if (!success) {
        if (textId != 0)
            Msg()->setMsg(LoadStringFromID(textId), false, 0, false, kChangeMessageMs, true);
        enableSearchControls();
        return;
    }
    if (m_pEditDevice && m_pActDevice && !takeChangedDevice())
        return;
    refresh(true);
}

// False when the new address clashes with another listed device: nothing is
// written and the delayed search has begun.
bool Widget_Device_Online::takeChangedDevice()
{
    KvEquipment *row = m_pEditDevice;
    row->ipAddress = m_pActDevice->ip;
    row->networkMode = m_pActDevice->networkMode;
    const bool dhcp = row->networkMode == QLatin1String(kChangeDhcpMode);
    KvEquipmentModel *devices = devicesModel();
    DeviceIteminfo *same = nullptr;
    if (devices) {
        for (DeviceIteminfo *device : devices->devices()) {
            if (!device)
                continue;
            if (device->m_macAddr == row->macAddress) {
                same = device;
                continue;
            }
            const bool samePlace = device->m_address == row->ipAddress
                                   && (device->m_port == row->mediaPort || device->m_port == row->webPort);
            if (samePlace || (!device->m_p2pId.isEmpty() && device->m_p2pId == row->p2pId)) {
                qDebug() << "hasUdpInfo address in use by another device";
                refresh(true);
                return false;
            }
        }
    }
    if (same) {
        if (!dhcp) {
            same->m_address = row->ipAddress;
            same->m_password = m_actPassword;
            same->ResetLoginCurDev(false, false, true);
            KvEquipmentTable().modifyDevice(*same);
        }
        return true;
    }
    row->password = m_actPassword;
    row->user = m_actUser;
    if (!dhcp) {
        m_addList = {row};
        emit AddOnlineDeviceRequest();
    }
    return true;
}
