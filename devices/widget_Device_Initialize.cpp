#include "widget_Device_Initialize.h"

#include "CXmlLanguage.h"
#include "KvAlarmConfigBtn.h"
#include "KvCameraPasswordRule.h"
#include "KvAddressRules.h"
#include "KvDeviceFieldRules.h"
#include "KvFormRows.h"
#include "KvMulticastExchange.h"
#include "Model_MsgHelper.h"
#include "Widget_CipherStrength.h"
#include "kvLineEdit.h"
#include "widget_syncipc_warning.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int kInitUserText = 734;
constexpr int kInitPasswordText = 174;
constexpr int kInitConfirmText = 2347;
constexpr int kInitIpText = 736;
constexpr int kInitMaskText = 2348;
constexpr int kInitGatewayText = 725;
constexpr int kInitCameraBoxText = 2825;
constexpr int kInitCameraPwdText = 2824;
constexpr int kInitOkText = 221;
constexpr int kInitEmptyText = 2349;
constexpr int kInitEmptyActivationText = 4370;
constexpr int kInitEmptyConfirmText = 2350;
constexpr int kInitConfirmDiffersText = 2351;
constexpr int kInitMessageMs = 3000;
constexpr int kInitPasswordBytesText = 4483;
constexpr int kClassIpc = 4;
constexpr int kClassSwitch = 7;
constexpr quint64 kClassShift = 40;
constexpr quint64 kClassMask = 0xF;
// Switch firmware up to this build date cannot take its address by DHCP
// from this page.
constexpr int kLastSwitchBuildWithoutDhcp = 20230624;
constexpr int kSwitchVersionParts = 2;
const char *const kInitStaticMode = "static";
const char *const kInitDhcpMode = "dhcp";

void refuse(const QString &text)
{
    Msg()->setMsg(text, false, 0, false, kInitMessageMs, true);
}
} // namespace

const QString &widget_Device_Initialize::placeholder()
{
    static const QString text(16, QLatin1Char('*'));
    return text;
}

widget_Device_Initialize::widget_Device_Initialize(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("widget_Device_Initialize"));
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(15);
    grid->setContentsMargins(30, 20, 30, 20);
    m_pLabUser = kvform::label(grid, 0, "m_pLabUser", LoadStringFromID(kInitUserText), this);
    m_pLineUser = kvform::field<QLineEdit>(grid, 0, "m_pLineUser", this);
    m_pLineUser->setText(QStringLiteral("admin"));
    m_pLineUser->setReadOnly(true);
    m_pLabPassword = kvform::label(grid, 1, "m_pLabPassword", LoadStringFromID(kInitPasswordText), this);
    m_pLinePassword = kvform::field<kvLineEdit>(grid, 1, "m_pLinePassword", this);
    m_pWidStrength = kvform::field<Widget_CipherStrength>(grid, 2, "m_pWidStrength", this);
    m_pLabconfirm = kvform::label(grid, 3, "m_pLabconfirm", LoadStringFromID(kInitConfirmText), this);
    m_pLineConfirm = kvform::field<kvLineEdit>(grid, 3, "m_pLineConfirm", this);
    m_pLabDHCP = kvform::label(grid, 4, "m_pLabDHCP", QStringLiteral("DHCP"), this);
    m_pWidisDHCP = kvform::field<KvAlarmConfigBtn>(grid, 4, "m_pWidisDHCP", this);
    m_pLabIp = kvform::label(grid, 5, "m_pLabIp", LoadStringFromID(kInitIpText), this);
    m_pLineIp = kvform::field<QLineEdit>(grid, 5, "m_pLineIp", this);
    m_pLabMask = kvform::label(grid, 6, "m_pLabMask", LoadStringFromID(kInitMaskText), this);
    m_pLineMask = kvform::field<QLineEdit>(grid, 6, "m_pLineMask", this);
    m_pLabGateway = kvform::label(grid, 7, "m_pLabGateway", LoadStringFromID(kInitGatewayText), this);
    m_pLineGateway = kvform::field<QLineEdit>(grid, 7, "m_pLineGateway", this);
    m_pChkActivation = new QCheckBox(LoadStringFromID(kInitCameraBoxText), this);
    m_pChkActivation->setObjectName(QStringLiteral("m_pChkActivation"));
    grid->addWidget(m_pChkActivation, 8, 0, 1, 2);
    m_pLabActivationPwd = kvform::label(grid, 9, "m_pLabActivationPwd", LoadStringFromID(kInitCameraPwdText), this);
    m_pLineActivationPwd = kvform::field<kvLineEdit>(grid, 9, "m_pLineActivationPwd", this);
    m_pBtnModify = new QPushButton(LoadStringFromID(kInitOkText), this);
    m_pBtnModify->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnModify->setMinimumSize(75, 25);
    grid->addWidget(m_pBtnModify, 10, 1, Qt::AlignRight);
    for (kvLineEdit *edit : {m_pLinePassword, m_pLineConfirm, m_pLineActivationPwd}) {
        edit->setMinimumHeight(25);
        edit->setEyesShow(true);
    }
    // The new password is also the one the device table keeps for the
    // device, in the stored-password form of 32 bytes.
    for (kvLineEdit *edit : {m_pLinePassword, m_pLineConfirm})
        edit->SetByteLength(kvdevicefields::kStoredCredentialBytes,
                            LoadStringFromID(kInitPasswordBytesText).arg(kvdevicefields::kStoredCredentialBytes));
    for (QLineEdit *edit : {m_pLineUser, m_pLineIp, m_pLineMask, m_pLineGateway})
        edit->setMinimumHeight(25);
    grid->setColumnMinimumWidth(1, 220);

    m_pChkActivation->hide();
    m_pLabActivationPwd->hide();
    m_pLineActivationPwd->hide();
    m_pLineActivationPwd->installEventFilter(this);

    connect(m_pWidisDHCP, &KvAlarmConfigBtn::statusChange, this, &widget_Device_Initialize::setDisableDHCP);
    connect(m_pLinePassword, &QLineEdit::textChanged, m_pWidStrength, &Widget_CipherStrength::onPasswordEditTextChange);
    connect(m_pBtnModify, &QPushButton::clicked, this, &widget_Device_Initialize::onModifyClicked);
    connect(m_pChkActivation, &QCheckBox::stateChanged, this, &widget_Device_Initialize::setStateChanged);
    connect(m_pLineActivationPwd, &QLineEdit::textEdited, this, [this] { m_bActivationEdited = true; });
}

int widget_Device_Initialize::getDeviceType(quint64 code)
{
    return int((code >> kClassShift) & kClassMask);
}

void widget_Device_Initialize::setCurNet(DevinceInfo *device)
{
    m_device = device;
    if (!device)
        return;
    m_rule.initData(device);
    m_pLineIp->setText(device->ip);
    m_pWidisDHCP->setBtnStatus(device->networkMode != QLatin1String(kInitStaticMode));
    m_pLineMask->setText(device->netmask);
    m_pLineGateway->setText(device->gateway);
    const QString tips = m_rule.getTips();
    for (QWidget *w : {m_pLinePassword, m_pLineConfirm, m_pLineActivationPwd})
        w->setToolTip(tips);

    if (KvMulticastExchange::isSmallSwitchCode(device->deviceTypeCode)) {
        const QStringList parts = device->version.split(QLatin1Char('-'));
        if (parts.size() == kSwitchVersionParts && parts.at(1).toLongLong() <= kLastSwitchBuildWithoutDhcp) {
            m_pWidisDHCP->hide();
            m_pLabDHCP->hide();
        }
    }

    const int kind = getDeviceType(device->deviceTypeCode);
    if (!device->activated && kind != kClassIpc && kind != kClassSwitch
        && kvcamerapwd::supported(device->version, QString::fromLatin1(kvcamerapwd::initMarker()),
                                  kvcamerapwd::kInitMarkerCase)) {
        m_pChkActivation->show();
        m_pLabActivationPwd->show();
        m_pLineActivationPwd->show();
        if (device->ipcPwdPresent)
            m_pLineActivationPwd->setText(placeholder());
    }
}

void widget_Device_Initialize::setAddressRowsEnabled(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(m_pLabIp), static_cast<QWidget *>(m_pLineIp),
                       static_cast<QWidget *>(m_pLabMask), static_cast<QWidget *>(m_pLineMask),
                       static_cast<QWidget *>(m_pLabGateway), static_cast<QWidget *>(m_pLineGateway)})
        w->setEnabled(enabled);
}

void widget_Device_Initialize::setAddressRowsVisible(bool visible)
{
    for (QWidget *w : {static_cast<QWidget *>(m_pLabIp), static_cast<QWidget *>(m_pLineIp),
                       static_cast<QWidget *>(m_pLabMask), static_cast<QWidget *>(m_pLineMask),
                       static_cast<QWidget *>(m_pLabGateway), static_cast<QWidget *>(m_pLineGateway),
                       static_cast<QWidget *>(m_pLabDHCP), static_cast<QWidget *>(m_pWidisDHCP)})
        w->setVisible(visible);
}

void widget_Device_Initialize::noIswireConnect()
{
    setAddressRowsVisible(false);
}

void widget_Device_Initialize::modifyNet()
{
    setAddressRowsEnabled(!m_pWidisDHCP->getBtnStatus());
    m_pWidStrength->hide();
    m_pLabconfirm->hide();
    m_pLineConfirm->hide();
}

void widget_Device_Initialize::setDisableDHCP(bool on)
{
    setAddressRowsEnabled(!on);
}

bool widget_Device_Initialize::passwordAccepted(const QString &password)
{
    m_rule.setPassWord(password);
    QString message;
    if (m_rule.isPassWordOk(message))
        return true;
    refuse(message);
    return false;
}

// A fixed address typed here goes to the device as typed: an address no
// device can have, a mask whose ones do not come first or that leaves no
// room, or a gateway outside the subnet, can leave it
// unreachable. What the device reported and nobody changed stays its own.
bool widget_Device_Initialize::networkAccepted()
{
    if (m_pLineIp->isHidden() || m_pWidisDHCP->getBtnStatus())
        return true;
    if (m_device && m_pLineIp->text() == m_device->ip && m_pLineMask->text() == m_device->netmask
        && m_pLineGateway->text() == m_device->gateway && m_device->networkMode == QLatin1String(kInitStaticMode))
        return true;
    const kvaddress::NetworkProblem problem =
        kvaddress::fixedNetworkProblem(m_pLineIp->text(), m_pLineMask->text(), m_pLineGateway->text());
    if (problem == kvaddress::NetworkProblem::None)
        return true;
    QLineEdit *wrong = problem == kvaddress::NetworkProblem::Address ? m_pLineIp
                       : problem == kvaddress::NetworkProblem::Mask || problem == kvaddress::NetworkProblem::MaskTooNarrow
                           ? m_pLineMask
                           : m_pLineGateway;
    wrong->setFocus(Qt::OtherFocusReason);
    refuse(LoadStringFromID(kvaddress::networkProblemTextId(problem, m_pLineIp->text(), m_pLineGateway->text())));
    return false;
}

void widget_Device_Initialize::onModifyClicked()
{
    const QString user = m_pLineUser->text();
    const QString password = m_pLinePassword->text();
    if (user.isEmpty() || password.isEmpty()) {
        refuse(LoadStringFromID(kInitEmptyText));
        return;
    }
    if (!networkAccepted())
        return;
    // An activated device checks its current password itself.
    if (m_device && m_device->activated) {
        emit doneRequest(ResultAccepted, nullptr);
        return;
    }
    const QString confirmation = m_pLineConfirm->text();
    if (confirmation.isEmpty()) {
        refuse(LoadStringFromID(kInitEmptyConfirmText));
        return;
    }
    if (password != confirmation) {
        refuse(LoadStringFromID(kInitConfirmDiffersText));
        return;
    }
    if (!m_pChkActivation->isChecked() && !m_pLineActivationPwd->isHidden() && m_pLineActivationPwd->text().isEmpty()) {
        refuse(LoadStringFromID(kInitEmptyActivationText));
        return;
    }
    if (!passwordAccepted(password))
        return;
    if (!m_pChkActivation->isHidden() && !m_pChkActivation->isChecked() && m_bActivationEdited
        && !passwordAccepted(m_pLineActivationPwd->text()))
        return;
    emit doneRequest(ResultAccepted, nullptr);
}

void widget_Device_Initialize::setStateChanged(int)
{
    widget_syncipc_warning::onActivationBox(m_pChkActivation, m_pLineActivationPwd, m_pLabActivationPwd, this);
}

bool widget_Device_Initialize::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pLineActivationPwd && m_device && m_device->ipcPwdPresent) {
        if (event->type() == QEvent::Leave && m_pLineActivationPwd->text().isEmpty()) {
            m_pLineActivationPwd->setText(placeholder());
            if (m_pLineActivationPwd->echoMode() == QLineEdit::Normal)
                m_pLineActivationPwd->ShowpassWord();
            m_pBtnModify->setFocus(Qt::OtherFocusReason);
            m_bActivationEdited = false;
        } else if (event->type() == QEvent::FocusIn && m_pLineActivationPwd->text() == placeholder()) {
            m_pLineActivationPwd->clear();
        }
    }
    return Widget_DialogBase::eventFilter(watched, event);
}

void widget_Device_Initialize::GetParamInfo(QString &user, QString &password, DevinceInfo *&device, bool &changed)
{
    user = m_pLineUser->text();
    password = m_pLinePassword->text();
    changed = false;
    const bool dhcpOn = m_pWidisDHCP->getBtnStatus();
    if (m_device) {
        changed = m_pLineIp->text() != m_device->ip || m_pLineMask->text() != m_device->netmask
                  || m_pLineGateway->text() != m_device->gateway
                  || dhcpOn != (m_device->networkMode == QLatin1String(kInitDhcpMode));
        m_device->networkMode = QLatin1String(dhcpOn ? kInitDhcpMode : kInitStaticMode);
        m_device->ipcSyncEnabled = m_pChkActivation->isChecked();
        const QString cameraPwd = m_pLineActivationPwd->text();
        m_device->ipcPassword = (!m_bActivationEdited && cameraPwd == placeholder()) ? QString() : cameraPwd;
        m_device->ip = m_pLineIp->text();
        m_device->netmask = m_pLineMask->text();
        m_device->gateway = m_pLineGateway->text();
    }
    device = m_device;
}
