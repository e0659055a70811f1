// Activation of found devices: batch mode, the checks of the typed password,
// the camera-password offer for recorders, one set-password request per
// device and the handling of the answers.
#include "Widget_Device_Online.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvCameraPasswordRule.h"
#include "KvDialogRunner.h"
#include "KvEquipment.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentTable.h"
#include "KvOnlineDevicesModel.h"
#include "KvOnlineFoundList.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PSW_Vertify_info.h"
#include "kvBaseLineEdit.h"
#include "kvLineEdit.h"
#include "widget_syncIpc_password.h"

#include <QDebug>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr int kEmptyUserOrPassword = 2349;
constexpr int kEmptyConfirmation = 2350;
constexpr int kConfirmationDiffers = 2351;
constexpr int kSyncTitle = 2826;
constexpr int kActivationMessageMs = 3000;
constexpr quint64 kKindShift = 40;
constexpr quint64 kKindMask = 0xF;
constexpr quint64 kKindIpc = 4;
constexpr quint64 kKindSwitch = 7;

void failure(int textId)
{
    Msg()->setMsg(LoadStringFromID(textId), false, 0, false, kActivationMessageMs, true);
}

quint64 kindOf(quint64 code)
{
    return (code >> kKindShift) & kKindMask;
}
} // namespace

void Widget_Device_Online::OnBtnBatchActivateClicked()
{
    m_bBatchMode = !m_bBatchMode;
    if (m_bBatchMode) {
        m_pWidgetActivate->show();
        m_pModel->setSortAllowed(true);
        m_pTable->sortByColumn(KvOnlineDevicesModel::kActivationColumn, Qt::AscendingOrder);
    } else {
        m_pWidgetActivate->hide();
    }
    for (QWidget *w : {static_cast<QWidget *>(m_pBtnRefresh), static_cast<QWidget *>(m_pBtnFlilterSearch),
                       static_cast<QWidget *>(m_pBtnAddDevice), static_cast<QWidget *>(m_pBtnCancel),
                       static_cast<QWidget *>(m_pComDevType)})
        w->setEnabled(!m_bBatchMode);
}

void Widget_Device_Online::onBtnActivateClicked()
{
    if (DeviceIteminfo::getVendor(m_nProtocolType) != 0)
        return;
    const QString user = m_pLineUser->text();
    const QString password = m_pLinePassword->text();
    const QString confirmation = m_pLineConfirm->text();
    if (user.isEmpty() || password.isEmpty()) {
        failure(kEmptyUserOrPassword);
        return;
    }
    if (confirmation.isEmpty()) {
        failure(kEmptyConfirmation);
        return;
    }
    if (password != confirmation) {
        failure(kConfirmationDiffers);
        return;
    }
    const QList<KvEquipment *> rows = m_pModel->getCheckInActivated();
    if (rows.isEmpty())
        return;

    // Recorders whose firmware can pass a password on to their cameras.
    QList<KvEquipment *> candidates;
    for (KvEquipment *row : rows) {
        const quint64 kind = kindOf(row->deviceTypeWord);
        if (kind != kKindIpc && kind != kKindSwitch
            && kvcamerapwd::supported(row->deviceVersion, QString::fromLatin1(kvcamerapwd::batchMarker()),
                                      kvcamerapwd::kBatchMarkerCase))
            candidates.append(row);
    }
    bool syncCameras = false;
    QString cameraPassword;
    if (!candidates.isEmpty()) {
        auto *content = new widget_syncIpc_password;
        content->setDeviceInfoList(candidates);
        Dialog_Base dialog(content, LoadStringFromID(kSyncTitle), this);
        if (kvwidgets::runDialog(&dialog) != ResultAccepted)
            return;
        syncCameras = content->getEnableActivation();
        cameraPassword = content->getActivationPwd();
    }

    ensureMulticast();
    m_addList.clear();
    m_activateList = rows;
    m_actUser = user;
    m_actPassword = password;
    m_bChange = false;
    for (KvEquipment *row : rows) {
        DevinceInfo *record = m_found->findByMac(row->macAddress);
        if (!record || record->activated) {
            m_activateList.removeOne(row);
            continue;
        }
        PSW_Vertify_info rule;
        rule.initData(record);
        rule.setPassWord(password);
        QString tips;
        if (!rule.isPassWordOk(tips)) {
            row->showActivateTips(tips);
            m_activateList.removeOne(row);
            continue;
        }
        // The lock is taken before the request goes out; one that cannot be
        // sealed or sent is dropped, and the lock timer gives the page back.
        m_pModel->setOperationLocked(true);
        m_pBtnActivate->setEnabled(false);
        if (!m_pActivateLockTimer->isActive())
            m_pActivateLockTimer->start();
        if (m_exchange->set_pwd(*record, user, password, syncCameras, cameraPassword)) {
            m_pBtnRefresh->setEnabled(false);
            m_pBtnFlilterSearch->setEnabled(false);
            m_pBtnBatchActivate->setEnabled(false);
        } else {
            m_activateList.removeOne(row);
        }
    }
    m_pTable->viewport()->update();
}

void Widget_Device_Online::enableSearchControls()
{
    m_pBtnRefresh->setEnabled(true);
    m_pBtnFlilterSearch->setEnabled(true);
    m_pBtnBatchActivate->setEnabled(true);
}

void Widget_Device_Online::hasSetPwd(const QByteArray &multiId, bool success, int textId)
{
    KvEquipment *row = m_found->getDevFromId(multiId);
    // The network change that follows this activation is on its way: the
    // controls stay locked until its final answer.
    const bool changeWaits = success && m_bChange && m_exchange && m_exchange->awaitingNonce();
    if (!success || !row || row->activated) {
        if (!changeWaits)
            enableSearchControls();
        if (textId != 0)
            failure(textId);
    } else {
        row->user = m_actUser;
        row->password = m_actPassword;
        KvEquipmentModel *devices = devicesModel();
        if (devices
            && devices->getDeviceAddStatus(row->p2pId, row->ipAddress, row->mediaPort, row->webPort, row->macAddress)) {
            // A device already in the list keeps its place and logs in with
            // the new password, which its stored row keeps for the next start.
            for (DeviceIteminfo *device : devices->devices()) {
                if (device && device->m_macAddr == row->macAddress) {
                    device->m_password = m_actPassword;
                    device->ResetLoginCurDev(false, false, true);
                    KvEquipmentTable().modifyDevice(*device);
                }
            }
        } else if (!m_bChange) {
            m_addList.append(row);
        }
        row->activated = true;
        if (DevinceInfo *record = m_found->getDevInfoFromId(multiId))
            record->activated = true;
        if (!changeWaits)
            enableSearchControls();
    }
    if (row)
        m_activateList.removeOne(row);
    if (!m_activateList.isEmpty())
        return;
    if (!m_bChange) {
        m_pActivateLockTimer->stop();
        m_pModel->setOperationLocked(false);
        emit AddOnlineDeviceRequest();
    }
    if (changeWaits) {
        m_pTable->viewport()->update();
        return;
    }
    if (!m_bBatchMode) {
        for (QPushButton *b : {m_pBtnRefresh, m_pBtnFlilterSearch, m_pBtnAddDevice, m_pBtnCancel})
            b->setEnabled(true);
    }
    if (m_pComDevType->currentData().toInt() == kProtocolLine) {
        m_pBtnActivate->setEnabled(true);
        m_pBtnBatchActivate->setEnabled(true);
    }
    m_pTable->viewport()->update();
}

void Widget_Device_Online::onActivateLockExpired()
{
    m_pActivateLockTimer->stop();
    m_pModel->setOperationLocked(false);
    m_pBtnBatchActivate->setEnabled(true);
    m_pBtnActivate->setEnabled(true);
    if (!m_bBatchMode) {
        for (QPushButton *b : {m_pBtnRefresh, m_pBtnFlilterSearch, m_pBtnAddDevice, m_pBtnCancel})
            b->setEnabled(true);
    }
}
