// The device login page: a device that must get a new password before it can
// be used (a first password, or a default administrator password), and the
// recovery of a forgotten device password.
#include "KvDeviceLoginPage.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvCustomEvent.h"
#include "KvDialogRunner.h"
#include "KvRecoverErrors.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"
#include "kvLineEdit.h"
#include "recoverPswUsePage.h"
#include "widget_ChangePwd.h"
#include "KvComboBox.h"

#include <QDebug>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

namespace devloginpwd {
constexpr int kIdleLoginText = 2160;
constexpr int kDoneText = 273;
constexpr int kSealFailedText = 3290; // the password could not be sealed for the device
constexpr int kRecoverTitleText = 1759;
constexpr int kPopupMs = 3000;
constexpr int kRequestTimeoutSec = 20;
constexpr int kRulesCommand = 169;
constexpr int kPublicKeyCommand = 170;
constexpr int kFirstPasswordCommand = 146;
constexpr int kRecoverRangeCommand = 173;
constexpr int kAuthRangeCommand = 177;
constexpr int kAuthGetCommand = 178;
constexpr int kAuthSetCommand = 180;
constexpr int kMediaProtocol = 2;
constexpr int kQueryType = 1000;
constexpr int kSetType = 2000;
constexpr int kRecoverReplies = 2;

QJsonObject version() { return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}}; }

void popup(const QString &text, bool success)
{
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(text, success, 0, false, kPopupMs, true);
}

// A request to the device's HTTP interface; nothing without one.
bool post(DeviceIteminfo *dev, const QString &path, const QJsonObject &body, int command)
{
    if (!dev || !dev->m_httpObj)
        return false;
    dev->postAPI(path, body, command, kRequestTimeoutSec);
    return true;
}

QString paramMessage(int type)
{
    const QJsonObject request{{QStringLiteral("data"), QString()},
                              {QStringLiteral("type"), type},
                              {QStringLiteral("message"), KvDeviceLoginPage::kUserListMessage}};
    return QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact));
}
} // namespace devloginpwd

using namespace devloginpwd;

void KvDeviceLoginPage::showPasswordPage()
{
    m_pages->setCurrentIndex(kPasswordPage);
    emit loginTypeButtonsEnabled(false);
}

void KvDeviceLoginPage::showDevicePage()
{
    m_pages->setCurrentIndex(kDevicePage);
    emit loginTypeButtonsEnabled(true);
}

void KvDeviceLoginPage::encMiradInitPasswordApi(int)
{
    DeviceIteminfo *dev = device();
    if (!dev)
        return;
    if (dev->m_passwordEnc)
        GetPasswordRuleRes();
    else
        showPasswordPage();
}

void KvDeviceLoginPage::GetPasswordRuleRes()
{
    DeviceIteminfo *dev = device();
    if (!dev || !dev->m_httpObj)
        return;
    connect(dev, &DeviceIteminfo::sendGetPasswordRuleRes, this, &KvDeviceLoginPage::recvGetPasswordResSlot,
            Qt::UniqueConnection);
    post(dev, QStringLiteral("/API/AccountRules/Get"), version(), kRulesCommand);
}

void KvDeviceLoginPage::recvGetPasswordResSlot(int type, QJsonObject answer, int status)
{
    if (DeviceIteminfo *dev = device())
        disconnect(dev, &DeviceIteminfo::sendGetPasswordRuleRes, this, &KvDeviceLoginPage::recvGetPasswordResSlot);
    if (status != 0 || answer.isEmpty()) {
        qDebug() << "recvGetPasswordResSlot" << "index:" << type << "accept range or set password failed";
        return;
    }
    m_vinfo.setPswObj(answer.value(QStringLiteral("data")).toObject().value(QStringLiteral("password")).toObject());
    m_changePwd->setVinfo(&m_vinfo);
    showPasswordPage();
}

void KvDeviceLoginPage::recvEncryPwdChange(QString password, QString)
{
    m_newPassword = password;
    getPublicKeyBaseX(device());
}

void KvDeviceLoginPage::getPublicKeyBaseX(DeviceIteminfo *dev)
{
    if (!dev || !dev->m_httpObj)
        return;
    connect(dev, &DeviceIteminfo::sendGetPublicKeyRes, this, &KvDeviceLoginPage::recvGetPublicKeySlot,
            Qt::UniqueConnection);
    QJsonObject body = version();
    body.insert(QStringLiteral("data"),
                QJsonObject{{QStringLiteral("type"), QJsonArray{QStringLiteral("base_x_public")}}});
    post(dev, QStringLiteral("/API/Login/TransKey/Get"), body, kPublicKeyCommand);
}

void KvDeviceLoginPage::recvGetPublicKeySlot(int type, QJsonObject answer, int status)
{
    if (DeviceIteminfo *dev = device())
        disconnect(dev, &DeviceIteminfo::sendGetPublicKeyRes, this, &KvDeviceLoginPage::recvGetPublicKeySlot);
    if (status != 0 || answer.isEmpty()) {
        qDebug() << "recvGetPublicKeySlot" << "index:" << type << "accept range or set password failed";
        return;
    }
    const QJsonObject key = answer.value(QStringLiteral("data"))
                                .toObject()
                                .value(QStringLiteral("Key_lists"))
                                .toArray()
                                .first()
                                .toObject();
    m_vinfo.setPublicKeyAndSeq(key.value(QStringLiteral("key")).toString().toStdString(),
                               key.value(QStringLiteral("seq")).toInt());
    setPassword();
}

void KvDeviceLoginPage::setPassword()
{
    const QString cipher = m_vinfo.setPassWord(m_newPassword);
    QString message;
    if (!m_vinfo.isPassWordOk(message)) {
        popup(message, false);
        return;
    }
    // Without a usable key of the device the password cannot be sealed; it is
    // never sent in another form, and the operator is told so.
    if (cipher.isEmpty()) {
        popup(LoadStringFromID(kSealFailedText), false);
        return;
    }
    const QJsonObject sealed{{QStringLiteral("cipher"), cipher},
                             {QStringLiteral("seq"), m_vinfo.m_seq},
                             {QStringLiteral("peer_key"), QString::fromStdString(m_vinfo.getMypbk())}};
    QJsonObject body = version();
    body.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("base_enc_password"), sealed}});
    post(device(), QStringLiteral("/API/FirstLogin/Password/Set"), body, kFirstPasswordCommand);
}

void KvDeviceLoginPage::recieveChangepwd(QString password)
{
    DeviceIteminfo *dev = device();
    if (password.isEmpty()) {
        showDevicePage();
        if (dev && dev->m_conn)
            dev->logout(false, false, true, true);
        return;
    }
    if (!dev)
        return;
    dev->m_password = password;
    if (dev->m_realProtocol != kMediaProtocol) {
        if (dev->m_passwordEnc)
            return;
        m_newPassword = password;
        QJsonObject body = version();
        body.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("password"), password},
                                                        {QStringLiteral("confirm_password"), password}});
        post(dev, QStringLiteral("/API/FirstLogin/Password/Set"), body, kFirstPasswordCommand);
        return;
    }
    if (m_users.isEmpty()) {
        showDevicePage();
        return;
    }
    QJsonObject user = m_users.first().toObject();
    if (dev->m_loginRsp.value(QStringLiteral("c32PasswordFlag")).toInt() == 1) {
        user.insert(QStringLiteral("c32Password"), password);
    } else {
        user.insert(QStringLiteral("Password"), password);
        user.insert(QStringLiteral("Password2"), password);
    }
    m_users.replace(0, user);
    if (m_connection)
        m_connection->setParam(paramMessage(kSetType),
                               QString::fromUtf8(QJsonDocument(m_users).toJson(QJsonDocument::Compact)),
                               kUserListMessage, this);
}

void KvDeviceLoginPage::recvSetEncyPwdSuccess(int, QJsonObject answer, int status)
{
    if (status != 0) {
        qDebug() << "recvSetEncyPwdSuccess" << "set password failed";
        return;
    }
    m_changePwd->restoreTips();
    if (answer.value(QStringLiteral("result")).toString() != QLatin1String("success")) {
        const QJsonValue reason = answer.value(QStringLiteral("reason"));
        if (!reason.isUndefined() && !reason.isNull())
            m_changePwd->setTips(reason.toString());
        return;
    }
    DeviceIteminfo *dev = device();
    if (!dev)
        return;
    dev->m_password = m_newPassword;
    if (dev->m_supportRecoverPwd && !dev->m_recoverPwdNeedAuth) {
        getRecoverPwdRange();
    } else {
        delayLogin();
        popup(LoadStringFromID(kDoneText), true);
    }
    m_EdtDevicePwd->setText(dev->m_password);
    refillDevice();
}

// The spare device takes the form again with the device's new password.
void KvDeviceLoginPage::refillDevice()
{
    Model_ServiceLocator *services = Model_ServiceLocator::m_pthis;
    DeviceIteminfo *dev = device();
    if (!services || !dev)
        return;
    const int loginPortType = dev->m_loginPortType;
    const int webPort = dev->m_webPort;
    const int mediaPort = dev->m_mediaPort;
    const QString password = dev->m_password;
    services->reSetDevLogin();
    services->fillDevParam(m_EdtDeviceIP->currentText(), m_EdtDevicePort->text().toInt(), m_EdtDeviceName->text(),
                           password, loginPortType, webPort, mediaPort);
}

void KvDeviceLoginPage::getRecoverPwdRange()
{
    m_recoverSetupAsked = true;
    if (!post(device(), QStringLiteral("/API/RecoverPassword/Range"), QJsonObject(), kRecoverRangeCommand))
        onRecoverSetupOver();
}

// The device also offers its recovery set-up after other logins; only the
// one asked for after a first password leads to the new login.
void KvDeviceLoginPage::onRecoverSetupOver()
{
    if (!m_recoverSetupAsked)
        return;
    m_recoverSetupAsked = false;
    if (DeviceIteminfo *dev = device())
        m_EdtDevicePwd->setText(dev->m_password);
    delayLogin();
}

void KvDeviceLoginPage::OnDevLoginCancel(void *connection)
{
    if (!connection)
        return;
    m_pBtnDeviceLogin->setText(LoadStringFromID(kIdleLoginText));
    m_loginTimer->stop();
    m_lockTimer->stop();
    m_progressTimer->stop();
    setFieldsEnabled(true);
    m_connection = static_cast<devBase *>(connection);
    m_connection->queryParam(paramMessage(kQueryType), kUserListMessage, this);
}

void KvDeviceLoginPage::customEvent(QEvent *event)
{
    if (event->type() != QEvent::Type(kvevent::ParamQueryResult)
        && event->type() != QEvent::Type(kvevent::ParamSetResult)) {
        KvDeviceLoginPane::customEvent(event);
        return;
    }
    auto *answer = static_cast<QDevDataEvent *>(event);
    if (answer->value1 != kUserListMessage)
        return;
    if (event->type() == QEvent::Type(kvevent::ParamQueryResult)) {
        if (!device())
            return;
        const QByteArray text(answer->data ? answer->data : "", answer->data ? answer->length : 0);
        m_users = QJsonDocument::fromJson(text).array();
        showPasswordPage();
        return;
    }
    if (answer->value2 != 0) {
        qDebug() << "set user pwd error!";
        return;
    }
    showDevicePage();
    DeviceIteminfo *dev = device();
    if (dev && dev->m_conn)
        dev->logout(false, false, true, true);
}

void KvDeviceLoginPage::delayLogin()
{
    m_progressTimer->start();
    showDevicePage();
    m_changePwd->restoreTips();
    if (DeviceIteminfo *dev = device())
        dev->ResetDelayLogin();
}

void KvDeviceLoginPage::OnRecoverPwdClicked(const QString &)
{
    DeviceIteminfo *dev = device();
    m_recoverReplies = 0;
    m_useRecover.reset();
    m_useRecover.m_bNeedKeys = dev && dev->m_passwordEnc;
    m_pLabRecoverPwd->setEnabled(false);
    getRecoverPwdAuthRange(dev);
    getRecoverPwdAuth(dev);
}

void KvDeviceLoginPage::getRecoverPwdAuthRange(DeviceIteminfo *dev)
{
    if (!dev || !dev->m_httpObj)
        return;
    connect(dev, &DeviceIteminfo::getRecoverPwdAuthRangeRes, this, &KvDeviceLoginPage::recvRecoverPswAuthRange,
            Qt::UniqueConnection);
    post(dev, QStringLiteral("/API/RecoverPassword/Authorization/Range"), QJsonObject(), kAuthRangeCommand);
}

void KvDeviceLoginPage::getRecoverPwdAuth(DeviceIteminfo *dev)
{
    if (!dev || !dev->m_httpObj)
        return;
    connect(dev, &DeviceIteminfo::RecoverPwdAuthRes, this, &KvDeviceLoginPage::recvRecoverPswAuth,
            Qt::UniqueConnection);
    post(dev, QStringLiteral("/API/RecoverPassword/Authorization/Get"), QJsonObject(), kAuthGetCommand);
}

void KvDeviceLoginPage::recvRecoverPswAuthRange(int, QJsonObject answer, int status)
{
    if (status != 0) {
        qDebug() << "recvRecoverPswAuthRange" << "get recover password range failed!";
        m_pLabRecoverPwd->setEnabled(true);
        return;
    }
    ++m_recoverReplies;
    m_useRecover.AnalysisAuthRange(answer);
    if (DeviceIteminfo *dev = device())
        disconnect(dev, &DeviceIteminfo::getRecoverPwdAuthRangeRes, this,
                   &KvDeviceLoginPage::recvRecoverPswAuthRange);
    if (m_recoverReplies == kRecoverReplies)
        showUseRecoverPwdPage(device());
}

void KvDeviceLoginPage::recvRecoverPswAuth(int, QJsonObject answer, int status)
{
    if (status != 0) {
        qDebug() << "recvRecoverPswAuth" << "recover password get failed";
        m_pLabRecoverPwd->setEnabled(true);
        return;
    }
    m_useRecover.AnalysisAuthGet(answer);
    ++m_recoverReplies;
    if (DeviceIteminfo *dev = device())
        disconnect(dev, &DeviceIteminfo::RecoverPwdAuthRes, this, &KvDeviceLoginPage::recvRecoverPswAuth);
    if (m_recoverReplies == kRecoverReplies)
        showUseRecoverPwdPage(device());
}

void KvDeviceLoginPage::showUseRecoverPwdPage(DeviceIteminfo *dev)
{
    auto *page = new recoverPswUsePage;
    page->m_pDevice = dev;
    page->setUinfo(m_useRecover);
    Dialog_Base dialog(page, LoadStringFromID(kRecoverTitleText), this);
    if (kvwidgets::runDialog(&dialog) == ResultAccepted && dev) {
        m_newPassword = page->m_strNewPwd;
        qDebug() << "auth set obj: " << "(" << page->m_jsonObj.keys() << ")";
        connect(dev, &DeviceIteminfo::SetRecoverPwdAuthRes, this, &KvDeviceLoginPage::recvRecoverPswAuthSet,
                Qt::UniqueConnection);
        post(dev, QStringLiteral("/API/RecoverPassword/Authorization/Set"), page->m_jsonObj, kAuthSetCommand);
    }
    m_pLabRecoverPwd->setEnabled(true);
}

void KvDeviceLoginPage::recvRecoverPswAuthSet(int, QJsonObject answer, int)
{
    auto *dev = qobject_cast<DeviceIteminfo *>(sender());
    if (!dev)
        return;
    disconnect(dev, &DeviceIteminfo::SetRecoverPwdAuthRes, this, &KvDeviceLoginPage::recvRecoverPswAuthSet);
    if (answer.value(QStringLiteral("result")).toString() == QLatin1String("success")) {
        dev->m_password = m_newPassword;
        m_EdtDevicePwd->setText(m_newPassword);
        m_pLabRecoverPwd->hide();
        delayLogin();
        popup(LoadStringFromID(kDoneText), true);
        return;
    }
    const int text = kvrecover::errorTextId(answer.value(QStringLiteral("error_code")).toString(), false);
    if (text != 0)
        popup(LoadStringFromID(text), false);
}
