#include "kvRemoteParameterSettingNetWork.h"

#include "CXmlLanguage.h"
#include "KvAddressRules.h"
#include "KvXPComboBox.h"
#include "kvBaseLineEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolTip>

namespace {
constexpr int kNetLabelWidth = 180;
constexpr int kNetLabelHeight = 24;
constexpr int kNetFieldWidth = 180;
constexpr int kNetFieldHeight = 35;
constexpr int kNetModeAutomatic = 0;
constexpr int kNetModeFixed = 1;
constexpr int kNetBadPortText = 3790;
constexpr int kNetBadIpv4Text = 3735;

QLabel *pageLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setMinimumSize(kNetLabelWidth, kNetLabelHeight);
    return l;
}

// The field the device could not keep takes the focus and says why.
void refuseField(QWidget *field, int text)
{
    field->setFocus(Qt::OtherFocusReason);
    QToolTip::showText(field->mapToGlobal(QPoint(0, 0)), LoadStringFromID(text), field);
}

QSpacerItem *netSpacer() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }
} // namespace

kvRemoteParameterSettingNetWork::kvRemoteParameterSettingNetWork(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kvRemoteParameterSettingNetWork"));
    resize(673, 527);
    setWindowTitle(tr("Form"));
    auto *outer = new QGridLayout(this);
    auto *grid = new QGridLayout;
    int row = 0;
    auto add = [&](QLabel *&label, const char *name, QWidget *field) {
        label = pageLabel(this, name);
        field->setMinimumSize(kNetFieldWidth, kNetFieldHeight);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    m_pComType = new KvXPComboBox(this);
    m_pLineRTSPPort = new kvBaseLineEdit(this);
    m_pLineHTTPPort = new kvBaseLineEdit(this);
    m_pLineIPAddress = new kvBaseLineEdit(this);
    m_pLineSubnetMask = new kvBaseLineEdit(this);
    m_pLineGateway = new kvBaseLineEdit(this);
    m_pLineDNS1 = new kvBaseLineEdit(this);
    add(m_pLabType, "m_pLabType", m_pComType);
    add(m_pLabRTSPPort, "m_pLabRTSPPort", m_pLineRTSPPort);
    add(m_pLabHTTPPort, "m_pLabHTTPPort", m_pLineHTTPPort);
    add(m_pLabIPAddress, "m_pLabIPAddress", m_pLineIPAddress);
    add(m_pLabSubnetMask, "m_pLabSubnetMask", m_pLineSubnetMask);
    add(m_pLabGateway, "m_pLabGateway", m_pLineGateway);
    add(m_pLabDNS1, "m_pLabDNS1", m_pLineDNS1);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);
    m_pLabInformation = new QLabel(this);
    m_pLabInformation->setObjectName(QStringLiteral("m_pLabInformation"));
    outer->addLayout(grid, 0, 0);
    outer->addWidget(m_pLabInformation, 1, 0);
    init();
    connect(m_pComType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &kvRemoteParameterSettingNetWork::curTypeChange, Qt::UniqueConnection);
}

kvRemoteParameterSettingNetWork::~kvRemoteParameterSettingNetWork() { delete m_info; }

void kvRemoteParameterSettingNetWork::init()
{
    m_pLabType->setText(LoadStringFromID(481));
    m_pLabRTSPPort->setText(LoadStringFromID(1668));
    m_pLabHTTPPort->setText(LoadStringFromID(726));
    m_pLabIPAddress->setText(LoadStringFromID(727));
    m_pLabSubnetMask->setText(LoadStringFromID(729));
    m_pLabGateway->setText(LoadStringFromID(725));
    m_pLabDNS1->setText(LoadStringFromID(1669));
    m_pComType->addItem(LoadStringFromID(723), kNetModeAutomatic);
    m_pComType->addItem(LoadStringFromID(1670), kNetModeFixed);
    for (QWidget *w : {static_cast<QWidget *>(m_pLabRTSPPort), static_cast<QWidget *>(m_pLineRTSPPort),
                       static_cast<QWidget *>(m_pLabHTTPPort), static_cast<QWidget *>(m_pLineHTTPPort)})
        w->hide();
    hideSomeInfo(true);
}

void kvRemoteParameterSettingNetWork::hideSomeInfo(bool disable)
{
    for (QWidget *w : {m_pLineIPAddress, m_pLineSubnetMask, m_pLineGateway, m_pLineDNS1})
        w->setEnabled(!disable);
}

void kvRemoteParameterSettingNetWork::curTypeChange(int index) { hideSomeInfo(index == kNetModeAutomatic); }

void kvRemoteParameterSettingNetWork::setNetworkInfo(NetworkInfo *info)
{
    if (!info)
        return;
    if (info != m_info)
        delete m_info;
    m_info = info;
    m_pLineDNS1->setText(info->dns1);
    m_pComType->setCurrentIndex(info->NetworkMode);
    m_pLineGateway->setText(info->GateWay);
    m_pLineSubnetMask->setText(info->NetMask);
    m_pLineHTTPPort->setText(QString::number(info->WebPort));
    m_pLineRTSPPort->setText(QString::number(info->Port));
    m_pLineIPAddress->setText(info->IPAddr);
}

NetworkInfo *kvRemoteParameterSettingNetWork::getNetworkInfo()
{
    if (!m_info)
        return nullptr;
    // A port that is not from 1 to 65535 or an address that is not IPv4 is
    // refused at its field, and nothing is sent: sent as typed, the device
    // would take 0 for a port or a garbled address and could drop off the
    // network. The ports' rows are hidden, so the device's own values go
    // back as they came; the addresses are checked when the operator can
    // edit them (fixed address), gateway and DNS server may stay empty (a
    // DNS server of 0.0.0.0 is none too).
    int webPort = m_info->WebPort;
    int port = m_info->Port;
    const auto portKept = [](kvBaseLineEdit *field, int received, int &value) {
        if (field->text() == QString::number(received))
            return true;
        if (kvaddress::portFromText(field->text(), value))
            return true;
        refuseField(field, kNetBadPortText);
        return false;
    };
    if (!portKept(m_pLineHTTPPort, m_info->WebPort, webPort) || !portKept(m_pLineRTSPPort, m_info->Port, port))
        return nullptr;
    if (m_pComType->currentIndex() == kNetModeFixed) {
        // The address, mask and gateway follow the rules every page that
        // sends a fixed address keeps; a camera may be left without a
        // gateway, and a fixed address it reported and nobody changed stays
        // its own. What it reported under DHCP is the network's (a
        // link-local address where no server answered): made fixed, it is
        // checked as typed.
        const bool gateway = !m_pLineGateway->text().isEmpty();
        const bool reported = m_info->NetworkMode == kNetModeFixed && m_pLineIPAddress->text() == m_info->IPAddr
                              && m_pLineSubnetMask->text() == m_info->NetMask
                              && m_pLineGateway->text() == m_info->GateWay;
        const kvaddress::NetworkProblem problem = reported ? kvaddress::NetworkProblem::None : kvaddress::fixedNetworkProblem(
            m_pLineIPAddress->text(), m_pLineSubnetMask->text(), m_pLineGateway->text(),
            kvaddress::kAddressPart | kvaddress::kMaskPart | (gateway ? kvaddress::kGatewayPart : 0u));
        if (problem != kvaddress::NetworkProblem::None) {
            kvBaseLineEdit *wrong = problem == kvaddress::NetworkProblem::Address ? m_pLineIPAddress
                                    : problem == kvaddress::NetworkProblem::Mask
                                            || problem == kvaddress::NetworkProblem::MaskTooNarrow
                                        ? m_pLineSubnetMask
                                        : m_pLineGateway;
            refuseField(wrong, kvaddress::networkProblemTextId(problem, m_pLineIPAddress->text(), m_pLineGateway->text()));
            return nullptr;
        }
        // A DNS server the camera reported and nobody changed stays its own.
        const kvaddress::HostProblem dns = m_pLineDNS1->text() == m_info->dns1
                                               ? kvaddress::HostProblem::None
                                               : kvaddress::dnsServerProblem(m_pLineDNS1->text());
        if (dns != kvaddress::HostProblem::None) {
            refuseField(m_pLineDNS1, dns == kvaddress::HostProblem::NoHostAddress ? kvaddress::noDnsServerTextId()
                                                                                  : kNetBadIpv4Text);
            return nullptr;
        }
    }
    m_info->dns1 = m_pLineDNS1->text();
    m_info->GateWay = m_pLineGateway->text();
    m_info->NetMask = m_pLineSubnetMask->text();
    m_info->WebPort = webPort;
    m_info->Port = port;
    m_info->IPAddr = m_pLineIPAddress->text();
    m_info->NetworkMode = m_pComType->currentIndex();
    return m_info;
}

kvRemoteParameterSettingMotion::kvRemoteParameterSettingMotion(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kvRemoteParameterSettingMotion"));
    resize(1108, 441);
    setWindowTitle(tr("Form"));
    auto *outer = new QGridLayout(this);
    auto *top = new QHBoxLayout;
    m_pLabChannel = pageLabel(this, "m_pLabChannel");
    m_pComChannel = new KvXPComboBox(this);
    m_pComChannel->setMinimumSize(kNetFieldWidth, kNetFieldHeight);
    top->addWidget(m_pLabChannel);
    top->addWidget(m_pComChannel);
    top->addItem(netSpacer());
    groupBox = new QGroupBox(this);
    auto *box = new QGridLayout(groupBox);
    m_pLabSensitive = pageLabel(groupBox, "m_pLabSensitive");
    m_pComSensitive = new KvXPComboBox(groupBox);
    m_pComSensitive->setMinimumSize(kNetFieldWidth, kNetFieldHeight);
    m_pChkSendEmail = new QCheckBox(groupBox);
    m_pChkSendEmail->setMinimumSize(kNetLabelWidth, kNetLabelHeight);
    auto *row = new QHBoxLayout;
    m_pBtnCheckAll = new QPushButton(groupBox);
    m_pBtnCheckAll->setMinimumSize(150, 24);
    widget = new QWidget(groupBox);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumSize(350, 260);
    m_pBtnClear = new QPushButton(groupBox);
    m_pBtnClear->setMinimumSize(150, 24);
    row->addItem(netSpacer());
    row->addWidget(m_pBtnCheckAll);
    row->addWidget(widget);
    row->addItem(netSpacer());
    row->addWidget(m_pBtnClear);
    row->addItem(netSpacer());
    box->addWidget(m_pLabSensitive, 0, 0);
    box->addWidget(m_pComSensitive, 0, 1);
    box->addWidget(m_pChkSendEmail, 1, 0, 1, 2);
    box->addLayout(row, 2, 0, 1, 3);
    m_pLabInformation = new QLabel(this);
    outer->addLayout(top, 0, 0);
    outer->addWidget(groupBox, 1, 0);
    outer->addWidget(m_pLabInformation, 2, 0);
    m_pLabChannel->setText(QStringLiteral("Channel"));
    m_pLabSensitive->setText(QStringLiteral("Sensitive"));
    m_pChkSendEmail->setText(QStringLiteral("Send Email"));
    m_pBtnCheckAll->setText(QStringLiteral("Check All"));
    m_pBtnClear->setText(QStringLiteral("Clear"));
    m_pLabInformation->setText(QStringLiteral("Motion:Configure motion detection settings(e.g.motion detect areas)"));
    m_pBtnCheckAll->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnClear->setObjectName(QStringLiteral("tablebtn"));
}

kvRemoteParameterSettingUsers::kvRemoteParameterSettingUsers(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kvRemoteParameterSettingUsers"));
    resize(562, 409);
    setWindowTitle(tr("Form"));
    auto *outer = new QGridLayout(this);
    auto *grid = new QGridLayout;
    int r = 0;
    auto add = [&](QLabel *&label, const char *name, QLineEdit *&edit, bool password) {
        label = pageLabel(this, name);
        edit = new QLineEdit(this);
        edit->setMinimumSize(200, 24);
        if (password)
            edit->setEchoMode(QLineEdit::Password);
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
        ++r;
    };
    add(m_pLabUserName, "m_pLabUserName", m_pLineUserName, false);
    add(m_pLabPassword, "m_pLabPassword", m_pLinePassword, true);
    add(m_pLabConfirmPassword, "m_pLabConfirmPassword", m_pLineConfirmPassword, true);
    grid->setRowStretch(r, 1);
    m_pLabInformation = new QLabel(this);
    outer->addLayout(grid, 0, 0);
    outer->addWidget(m_pLabInformation, 1, 0);
    m_pLabUserName->setText(QStringLiteral("User Name"));
    m_pLabPassword->setText(QStringLiteral("Password"));
    m_pLabConfirmPassword->setText(QStringLiteral("Confirm Password"));
    m_pLabInformation->setText(QStringLiteral("Users:Configure user accounts and passwords for the DVR"));
}
