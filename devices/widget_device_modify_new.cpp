#include "widget_device_modify_new.h"

#include "KvAddressRules.h"

#include "CXmlLanguage.h"
#include "KvFormRows.h"
#include "KvMulticastExchange.h"
#include "Model_MsgHelper.h"
#include "kvBaseLineEdit.h"
#include "kvLineEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace {
constexpr int kModifyDhcpText = 723;
constexpr int kModifyMediaPortText = 724;
constexpr int kHttpPortText = 726;
constexpr int kIpText = 727;
constexpr int kMaskText = 729;
constexpr int kGatewayText = 725;
constexpr int kModifyUserText = 728;
constexpr int kModifyPasswordText = 174;
constexpr int kModifyOkText = 2112;
constexpr int kModifyBadAddressText = 2410;
constexpr int kSamePortsText = 2408;
constexpr int kModifyBadPortText = 3790;
constexpr int kModifyMessageMs = 3000;
constexpr int kModifyMaxPort = kvaddress::kMaxPort;
const char *const kModifyStaticMode = "static";
const char *const kModifyDhcpMode = "dhcp";
} // namespace

widget_device_modify_new::widget_device_modify_new(QWidget *parent, DevinceInfo *info)
    : Widget_DialogBase(parent)
    , m_info(info)
{
    setObjectName(QStringLiteral("Mydialogwidget"));
    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    m_dhcp = new QCheckBox(LoadStringFromID(kModifyDhcpText), this);
    m_dhcp->setObjectName(QStringLiteral("checkBox"));
    grid->addWidget(m_dhcp, 0, 1);
    kvform::label(grid, 1, "ClientPort", LoadStringFromID(kModifyMediaPortText), this);
    m_mediaPort = kvform::field<kvBaseLineEdit>(grid, 1, "ClientPortEdit", this);
    kvform::label(grid, 2, "HTTPPort", LoadStringFromID(kHttpPortText), this);
    m_httpPort = kvform::field<kvBaseLineEdit>(grid, 2, "HTTPPortEdit", this);
    kvform::label(grid, 3, "IPAddress", LoadStringFromID(kIpText), this);
    m_ip = kvform::field<kvBaseLineEdit>(grid, 3, "IPAddressEdit", this);
    kvform::label(grid, 4, "SubnetMask", LoadStringFromID(kMaskText), this);
    m_mask = kvform::field<kvBaseLineEdit>(grid, 4, "SubnetMaskEdit", this);
    kvform::label(grid, 5, "GateWay", LoadStringFromID(kGatewayText), this);
    m_gateway = kvform::field<kvBaseLineEdit>(grid, 5, "GateWayEdit", this);
    kvform::label(grid, 6, "UserName", LoadStringFromID(kModifyUserText), this);
    m_user = kvform::field<kvBaseLineEdit>(grid, 6, "UserNameEdit", this);
    kvform::label(grid, 7, "PassWord", LoadStringFromID(kModifyPasswordText), this);
    m_password = kvform::field<kvLineEdit>(grid, 7, "PassWordEdit", this);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setEyesShow(true);
    outer->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(LoadStringFromID(kModifyOkText), this);
    m_ok->setDefault(true);
    m_ok->setObjectName(QStringLiteral("tablebtn"));
    buttons->addWidget(m_ok);
    outer->addLayout(buttons);
    auto *ports = new QIntValidator(0, kModifyMaxPort, this);
    m_mediaPort->setValidator(ports);
    m_httpPort->setValidator(ports);

    if (m_info) {
        m_dhcp->setChecked(m_info->networkMode != QLatin1String(kModifyStaticMode));
        OnChechBoxStateChanged(m_dhcp->checkState());
        m_mediaPort->setText(QString::number(m_info->mediaPort));
        m_httpPort->setText(QString::number(m_info->webPort));
        m_ip->setText(m_info->ip);
        m_mask->setText(m_info->netmask);
        m_gateway->setText(m_info->gateway);
        m_user->setText(QStringLiteral("admin"));
        m_info->originalIp = m_info->ip;
    }
    connect(m_ok, &QPushButton::clicked, this, &widget_device_modify_new::ModifyOnlineDevInfo);
    connect(m_dhcp, &QCheckBox::stateChanged, this, &widget_device_modify_new::OnChechBoxStateChanged);
}

void widget_device_modify_new::OnChechBoxStateChanged(int state)
{
    const bool fixed = state == Qt::Unchecked;
    m_ip->setEnabled(fixed);
    m_mask->setEnabled(fixed);
    m_gateway->setEnabled(fixed);
}

void widget_device_modify_new::ModifyOnlineDevInfo()
{
    if (!m_info)
        return;
    // Both checks come before the record changes: a refused address must
    // not become the address the next opening starts from.
    static const QRegularExpression address(QStringLiteral(
        "\\A\\b(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\b\\z"));
    if (!address.match(m_ip->text()).hasMatch()) {
        Msg()->setMsg(LoadStringFromID(kModifyBadAddressText), false, 0, false, kModifyMessageMs, true);
        return;
    }
    // A fixed address goes to the device with this mask and gateway: an
    // address no device can have, a mask whose ones do not come first or
    // that leaves no room, or a gateway outside the subnet can leave it
    // unreachable. What it reported and nobody changed stays its own.
    const bool reported = m_info->networkMode == QLatin1String(kModifyStaticMode) && m_ip->text() == m_info->ip
                          && m_mask->text() == m_info->netmask && m_gateway->text() == m_info->gateway;
    if (!m_dhcp->isChecked() && !reported) {
        const kvaddress::NetworkProblem problem =
            kvaddress::fixedNetworkProblem(m_ip->text(), m_mask->text(), m_gateway->text());
        if (problem != kvaddress::NetworkProblem::None) {
            QLineEdit *wrong = problem == kvaddress::NetworkProblem::Address ? m_ip
                               : problem == kvaddress::NetworkProblem::Mask
                                       || problem == kvaddress::NetworkProblem::MaskTooNarrow
                                   ? m_mask
                                   : m_gateway;
            wrong->setFocus(Qt::OtherFocusReason);
            Msg()->setMsg(LoadStringFromID(kvaddress::networkProblemTextId(problem, m_ip->text(), m_gateway->text())), false, 0, false,
                          kModifyMessageMs, true);
            return;
        }
    }
    const uint httpPort = m_httpPort->text().toUInt();
    const uint mediaPort = m_mediaPort->text().toUInt();
    if (httpPort == mediaPort) {
        Msg()->setMsg(LoadStringFromID(kSamePortsText), false, 0, false, kModifyMessageMs, true);
        return;
    }
    // Both ports go to the device as 16-bit numbers: 70000 would become 4464.
    int checked = 0;
    if (!kvaddress::portFromText(m_httpPort->text(), checked) || !kvaddress::portFromText(m_mediaPort->text(), checked)) {
        Msg()->setMsg(LoadStringFromID(kModifyBadPortText), false, 0, false, kModifyMessageMs, true);
        return;
    }
    m_info->networkMode = QLatin1String(m_dhcp->isChecked() ? kModifyDhcpMode : kModifyStaticMode);
    m_info->ip = m_ip->text();
    m_info->webPort = quint16(httpPort);
    m_info->mediaPort = quint16(mediaPort);
    m_info->userName = m_user->text();
    m_info->password = m_password->text();
    m_info->gateway = m_gateway->text();
    m_info->netmask = m_mask->text();
    emit ModifyOnlineDevRequest(m_info);
}

void widget_device_modify_new::CloseSetDevDlg(ResultType result, QObject *obj)
{
    emit doneRequest(result, obj);
}
