// The first password of a device that reports it has none, from its row:
// in clear for devices without password encryption, otherwise checked
// against the device's rules and sealed under its transport key. Then the
// set-up of the password recovery ways, and the sub-users of the checked
// devices.
#include "widget_device_table.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvDialogRunner.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentTable.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "recoverPswInitPage.h"
#include "kvModifyRecoverPwdPge.h"
#include "widget_ChangePwd.h"
#include "widget_device_setuser.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>

#include <memory>

namespace {
constexpr int kRulesCommand = 169;
constexpr int kTransKeyCommand = 170;
constexpr int kFirstPasswordCommand = 146;
constexpr int kRequestTimeoutSec = 20;
constexpr int kNoRulesText = 2412;
constexpr int kTolvaText = 2776;
constexpr int kSealFailedText = 3290; // the password could not be sealed for the device
constexpr int kPopupMs = 3000;
constexpr int kRecoveryTitle = 1759;
constexpr int kRecoverySetText = 273;
constexpr int kSetRecoveryAfterFirst = 176;
constexpr int kSetRecoveryFromRow = 239;
constexpr int kRecoveryColumn = 12;
constexpr int kLoginRangeCommand = 166;
constexpr int kNoRecoveryText = 1822;
// Time-out, network error or an unreadable reply: 1822 would tell the
// operator that the device lacks recovery when it only did not answer.
constexpr int kNoAnswerText = 3615;
constexpr int kNoDeviceChecked = 621;
constexpr int kSubUserTitle = 3246;

void failure(const QString &text)
{
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(text, false, 0, false, kPopupMs);
}

QJsonObject sealed(const QString &cipher, const QString &peerKey, int seq)
{
    return QJsonObject{{QStringLiteral("cipher"), cipher}, {QStringLiteral("peer_key"), peerKey},
                       {QStringLiteral("seq"), seq}};
}

// Runs the dialog of a device's first password (470 x 430, empty title);
// the frame, and with it the page, lives as long as the caller's frame.
int runFirstPasswordDialog(Dialog_Base &dialog, widget_ChangePwd *page, DeviceIteminfo *device)
{
    page->setActivationPwd(device->m_activationPwd, device->m_synActivationPwdEnable,
                           device->m_hasDefaultConnectPwd);
    page->setFixedSize(widget_ChangePwd::kWidth, widget_ChangePwd::kHeight);
    dialog.activateWindow();
    dialog.raise();
    return kvwidgets::runDialog(&dialog);
}

// Runs a recovery set-up dialog of device. The model drops a deleted device
// from its list but keeps the object, so the list decides: a device deleted
// while the set-up is open ends it (its page asks the device nothing more),
// and *listed tells the caller whether the device is still there to be sent
// the set-up.
int runRecoverySetUp(Dialog_Base &dialog, KvEquipmentModel *model, DeviceIteminfo *device, bool *listed)
{
    const QPointer<DeviceIteminfo> guard(device);
    const qulonglong deviceId = device->deviceId();
    auto inList = [model, guard, deviceId] { return guard && model && model->getDevItemByID(deviceId) == guard; };
    if (model)
        QObject::connect(model, &KvEquipmentModel::devConnectStatusChange, &dialog, [&dialog, inList](qulonglong) {
            if (!inList())
                dialog.doneRequest(ResultCancelled);
        });
    const int result = inList() ? kvwidgets::runDialog(&dialog) : int(ResultCancelled);
    *listed = inList();
    return result;
}

// Still a device of the table's model: a reply for a device deleted since
// its request left starts nothing (no login, no stored password).
bool stillListed(const KvEquipmentModel *model, const DeviceIteminfo *device)
{
    return !model || model->getDevItemByID(device->deviceId()) == device;
}

} // namespace

void widget_device_table::getFirstLoginInfo(int row)
{
    const KvAppSettings *settings = Model_ServiceLocator::getSettings();
    if (settings && settings->isTolva) {
        failure(LoadStringFromID(kTolvaText));
        return;
    }
    DeviceIteminfo *device = m_pModel->getDeviceByRow(row);
    if (!device)
        return;
    if (device->m_passwordEnc) {
        m_initRow = row;
        GetPasswordRuleRes(row);
        return;
    }
    auto *page = new widget_ChangePwd;
    page->setPwdLength(device->m_pwdMaxLen, device->m_pwdMinLen);
    Dialog_Base dialog(page, QString(), this);
    if (runFirstPasswordDialog(dialog, page, device) != ResultAccepted)
        return;
    const QString password = page->m_strNewPwd;
    QJsonObject data{{QStringLiteral("password"), password},
                     {QStringLiteral("confirm_password"), password},
                     {QStringLiteral("syn_activation_pwd"), page->getActivationEnable()},
                     {QStringLiteral("bUse_default_connect_pwd"), page->getUseDefaultPwd()}};
    if (!page->getActivationEnable())
        data.insert(QStringLiteral("activation_pwd"), sealed(page->getActivationPwd(), page->getMyPbk(), page->getSeq()));
    postFirstPassword(device, QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}},
                      password);
}

void widget_device_table::GetPasswordRuleRes(int row)
{
    DeviceIteminfo *device = m_pModel->getDeviceByRow(row);
    if (!device || !device->m_httpObj)
        return;
    connect(device, &DeviceIteminfo::sendGetPasswordRuleRes, this, &widget_device_table::recvGetPasswordResSlot,
            Qt::UniqueConnection);
    device->m_httpObj->postAPI(QStringLiteral("/API/AccountRules/Get"),
                               QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}}, kRulesCommand,
                               kRequestTimeoutSec, -1);
}

void widget_device_table::recvGetPasswordResSlot(int index, QJsonObject obj, int res)
{
    if (auto *device = qobject_cast<DeviceIteminfo *>(sender()))
        disconnect(device, &DeviceIteminfo::sendGetPasswordRuleRes, this, &widget_device_table::recvGetPasswordResSlot);
    if (res != 0 || obj.isEmpty()) {
        qDebug() << "index:" << index << "get password Rules failed!";
        return;
    }
    m_vertifyInfo.reset();
    m_vertifyInfo.setPswObj(obj.value(QStringLiteral("data")).toObject().value(QStringLiteral("password")).toObject());
    SendSetPassWord(m_initRow);
}

void widget_device_table::SendSetPassWord(int row)
{
    if (!m_vertifyInfo.rulesReceived())
        failure(LoadStringFromID(kNoRulesText));
    m_pInitDevice = m_pModel->getDeviceByRow(row);
    if (!m_pInitDevice)
        return;
    auto *page = new widget_ChangePwd;
    page->setVinfo(&m_vertifyInfo);
    Dialog_Base dialog(page, QString(), this);
    if (runFirstPasswordDialog(dialog, page, m_pInitDevice) != ResultAccepted)
        return;
    m_newPassword = page->m_strNewPwd;
    m_activationPwd = page->getActivationPwd();
    m_bActivationEnable = page->getActivationEnable();
    m_bUseDefaultPwd = page->getUseDefaultPwd();
    getPublicKeyBaseX(kFirstPwdKind);
}

void widget_device_table::getPublicKeyBaseX(int pbkType)
{
    if (pbkType != kFirstPwdKind || !m_pInitDevice || !m_pInitDevice->m_httpObj)
        return;
    connect(m_pInitDevice.data(), &DeviceIteminfo::sendGetPublicKeyRes, this,
            &widget_device_table::recvBasexForInitPwd, Qt::UniqueConnection);
    const QJsonObject body{{QStringLiteral("version"), QStringLiteral("1.0")},
                           {QStringLiteral("data"),
                            QJsonObject{{QStringLiteral("type"), QJsonArray{QStringLiteral("base_x_public")}}}}};
    m_pInitDevice->m_httpObj->postAPI(QStringLiteral("/API/Login/TransKey/Get"), body, kTransKeyCommand,
                                      kRequestTimeoutSec, -1);
}

void widget_device_table::recvBasexForInitPwd(int index, QJsonObject obj, int res)
{
    if (auto *device = qobject_cast<DeviceIteminfo *>(sender()))
        disconnect(device, &DeviceIteminfo::sendGetPublicKeyRes, this, &widget_device_table::recvBasexForInitPwd);
    if (res != 0 || obj.isEmpty()) {
        qDebug() << "index:" << index << "get public key basex failed!";
        return;
    }
    const QJsonObject first =
        obj.value(QStringLiteral("data")).toObject().value(QStringLiteral("Key_lists")).toArray().first().toObject();
    m_vertifyInfo.setPublicKeyAndSeq(first.value(QStringLiteral("key")).toString().toStdString(),
                                     first.value(QStringLiteral("seq")).toInt());
    setPassword();
}

void widget_device_table::setPassword()
{
    if (!m_pInitDevice)
        return;
    const QString cipher = m_vertifyInfo.setPassWord(m_newPassword);
    QString message;
    if (!m_vertifyInfo.isPassWordOk(message)) {
        failure(message);
        return;
    }
    // Without a transport key the password cannot be sealed; nothing is sent.
    if (cipher.isEmpty()) {
        failure(LoadStringFromID(kSealFailedText));
        m_vertifyInfo.reset();
        return;
    }
    const int seq = m_vertifyInfo.m_seq;
    QJsonObject data{{QStringLiteral("base_enc_password"),
                      sealed(cipher, QString::fromStdString(m_vertifyInfo.getMypbk()), seq)},
                     {QStringLiteral("syn_activation_pwd"), m_bActivationEnable}};
    if (!m_bActivationEnable && m_pInitDevice->m_activationPwd) {
        // The activation password travels under a key pair of its own.
        m_vertifyInfo.resetNewPublic();
        const QString activation = m_vertifyInfo.setPassWord(m_activationPwd);
        if (activation.isEmpty()) {
            failure(LoadStringFromID(kSealFailedText));
            m_vertifyInfo.reset();
            return;
        }
        data.insert(QStringLiteral("activation_pwd"),
                    sealed(activation, QString::fromStdString(m_vertifyInfo.getMypbk()), seq));
    }
    data.insert(QStringLiteral("bUse_default_connect_pwd"), m_bUseDefaultPwd);
    postFirstPassword(m_pInitDevice, QJsonObject{{QStringLiteral("data"), data}, {QStringLiteral("version"), QStringLiteral("1.0")}},
                      m_newPassword);
    m_vertifyInfo.reset();
}

void widget_device_table::postFirstPassword(DeviceIteminfo *device, const QJsonObject &body, const QString &newPassword)
{
    if (!device || !device->m_httpObj)
        return;
    m_pendingPasswords.insert(device, newPassword);
    connect(device, &DeviceIteminfo::SetEncyPwdSuccess, this, &widget_device_table::recoverPasswordSetSlot,
            Qt::UniqueConnection);
    connect(device, &QObject::destroyed, this, [this, device] { m_pendingPasswords.remove(device); },
            Qt::UniqueConnection);
    device->m_httpObj->postAPI(QStringLiteral("/API/FirstLogin/Password/Set"), body, kFirstPasswordCommand,
                               kRequestTimeoutSec, -1);
}

void widget_device_table::recoverPasswordSetSlot(int, QJsonObject obj, int res)
{
    auto *device = qobject_cast<DeviceIteminfo *>(sender());
    const bool pending = device && m_pendingPasswords.contains(device);
    const QString password = pending ? m_pendingPasswords.take(device) : QString();
    if (res != 0) {
        qDebug() << "first login set password failed";
        return;
    }
    // A device deleted while its password was being set is done with: its
    // record is gone, and a login now would hold a session in the
    // background that nobody sees or ends.
    if (!device || !stillListed(m_pModel, device))
        return;
    if (obj.value(QStringLiteral("result")).toString() != QLatin1String("success")) {
        // The device kept its old password: so do its object and its record.
        failure(obj.value(QStringLiteral("reason")).toString());
        return;
    }
    if (pending) {
        device->m_password = password;
        KvDeviceRecord record = device->stored();
        KvEquipmentTable().modifyDevice(record);
    }
    if (!device->m_recoverPwdNeedAuth && device->m_supportRecoverPwd) {
        getRecoverPwdRange(device);
        return;
    }
    device->ResetDelayLogin();
}

void widget_device_table::getRecoverPwdRange(DeviceIteminfo *device)
{
    if (!device || !device->m_httpObj)
        return;
    connect(device, &DeviceIteminfo::getRecoverPwdRangeRes, this, &widget_device_table::recvRecoverPswRange,
            Qt::UniqueConnection);
    device->m_httpObj->postAPI(QStringLiteral("/API/RecoverPassword/Range"), QJsonObject(),
                               recoverPswInitPage::kRangeType, kRequestTimeoutSec, -1);
}

void widget_device_table::askRangeInNewSession(DeviceIteminfo *device)
{
    if (device->m_logined && device->m_connectStatus == 1) {
        getRecoverPwdRange(device);
        return;
    }
    // Once, at the next successful login; the connection goes with the device.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(device, &DeviceIteminfo::sendConnectStatus, this, [this, device, once](int status, bool, int) {
        if (status != 1)
            return;
        disconnect(*once);
        getRecoverPwdRange(device);
    });
    connect(device, &QObject::destroyed, this, [this, device] { m_rangeAskedAgain.remove(device); });
}

void widget_device_table::recvRecoverPswRange(int, QJsonObject obj, int res)
{
    auto *device = qobject_cast<DeviceIteminfo *>(sender());
    if (device)
        disconnect(device, &DeviceIteminfo::getRecoverPwdRangeRes, this, &widget_device_table::recvRecoverPswRange);
    if (res != 0) {
        // With its first password set the device is logged in again, and a
        // request that went out on the session that login replaced meets its
        // end: the range is asked once more in the new session.
        if (device && !m_rangeAskedAgain.contains(device)) {
            m_rangeAskedAgain.insert(device);
            askRangeInNewSession(device);
            return;
        }
        m_rangeAskedAgain.remove(device);
        qDebug() << "Get recover password range failed!";
        return;
    }
    m_rangeAskedAgain.remove(device);
    const QJsonObject data = obj.value(QStringLiteral("data")).toObject();
    if (device && !data.isEmpty())
        showInitRecoverPwdPage(device, data);
}

void widget_device_table::showInitRecoverPwdPage(DeviceIteminfo *device, const QJsonObject &range)
{
    auto *page = new recoverPswInitPage(device);
    page->setRinfo(range);
    Dialog_Base dialog(page, LoadStringFromID(kRecoveryTitle), this);
    dialog.setWindowModality(Qt::WindowModal);
    bool listed = false;
    const int result = runRecoverySetUp(dialog, m_pModel, device, &listed);
    if (listed)
        ParseInitPageRes(device, page->m_jsonResult, result, true);
}

void widget_device_table::ParseInitPageRes(DeviceIteminfo *device, QJsonObject result, int dialogResult,
                                           bool afterFirstPassword)
{
    if (dialogResult != ResultAccepted)
        result = QJsonObject{{QStringLiteral("answer_flag"), false},
                             {QStringLiteral("email_flag"), false},
                             {QStringLiteral("certificate_flag"), false},
                             {QStringLiteral("super_pwd_flag"), false}};
    if (!device || !device->m_httpObj)
        return;
    connect(device, &DeviceIteminfo::recvSetRecoverPwd, this, &widget_device_table::recvSetRecoverPwdSlot,
            Qt::UniqueConnection);
    device->m_httpObj->postAPI(QStringLiteral("/API/RecoverPassword/Set"),
                               QJsonObject{{QStringLiteral("data"), result}, {QStringLiteral("version"), QStringLiteral("1.0")}},
                               afterFirstPassword ? kSetRecoveryAfterFirst : kSetRecoveryFromRow, kRequestTimeoutSec, -1);
}

void widget_device_table::recvSetRecoverPwdSlot(int index, QJsonObject obj, int res)
{
    if (res != 0) {
        qDebug() << "set recover password failed!";
        return;
    }
    auto *device = qobject_cast<DeviceIteminfo *>(sender());
    if (!device)
        return;
    disconnect(device, &DeviceIteminfo::recvSetRecoverPwd, this, &widget_device_table::recvSetRecoverPwdSlot);
    if (!stillListed(m_pModel, device))
        return;
    if (index == kSetRecoveryAfterFirst && !device->isOnlineDev())
        device->ResetDelayLogin();
    if (obj.value(QStringLiteral("result")).toString() != QLatin1String("success")) {
        failure(obj.value(QStringLiteral("reason")).toString());
        return;
    }
    device->m_setRecoverPwdFlag = true;
    device->m_setRecoverPwdEnable = false;
    m_pModel->dataDevinfoChange(device, kRecoveryColumn);
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(LoadStringFromID(kRecoverySetText), true, 0, false, kPopupMs);
}

void widget_device_table::addRecoverWay(int row)
{
    m_initRow = row;
    queryLoginRange(row);
}

void widget_device_table::queryLoginRange(int row)
{
    DeviceIteminfo *device = m_pModel->getDeviceByRow(row);
    if (!device || !device->m_httpObj)
        return;
    connect(device, &DeviceIteminfo::sendGetRangeRes, this, &widget_device_table::recvGetRangeSlot,
            Qt::UniqueConnection);
    device->m_httpObj->postAPI(QStringLiteral("/API/Login/Range"), QJsonObject(), kLoginRangeCommand,
                               kRequestTimeoutSec, -1);
}

void widget_device_table::recvGetRangeSlot(int index, QJsonObject obj, int res)
{
    auto *device = qobject_cast<DeviceIteminfo *>(sender());
    if (device)
        disconnect(device, &DeviceIteminfo::sendGetRangeRes, this, &widget_device_table::recvGetRangeSlot);
    if (!device || res != 0 || obj.isEmpty() || index != kLoginRangeCommand) {
        failure(LoadStringFromID(kNoAnswerText));
        return;
    }
    const QJsonObject data = obj.value(QStringLiteral("data")).toObject();
    const bool allowed = data.value(QStringLiteral("support_recover_password")).toBool()
                         && !(data.value(QStringLiteral("recover_password_need_authentication")).toBool()
                              && !data.value(QStringLiteral("set_recover_password_enable")).toBool());
    if (!allowed) {
        failure(LoadStringFromID(kNoRecoveryText));
        return;
    }
    auto *page = new kvModifyRecoverPwdPge(device);
    Dialog_Base dialog(page, LoadStringFromID(kRecoveryTitle), this);
    bool listed = false;
    const int result = runRecoverySetUp(dialog, m_pModel, device, &listed);
    // Nothing is sent unless the operator passed the password check, nor
    // to a device deleted while the dialog was open.
    if (listed && page->getvalidatestate())
        ParseInitPageRes(device, page->getObj(), result, false);
}

void widget_device_table::setDeviceSubUser()
{
    const QList<DeviceIteminfo *> devices = m_pModel ? m_pModel->getSelectDevice() : QList<DeviceIteminfo *>();
    if (devices.isEmpty()) {
        failure(LoadStringFromID(kNoDeviceChecked));
        return;
    }
    auto *page = new widget_device_setuser(this);
    page->setDeviceList(devices);
    Dialog_Base dialog(page, LoadStringFromID(kSubUserTitle), this);
    dialog.activateWindow();
    dialog.raise();
    kvwidgets::runDialog(&dialog);
}
