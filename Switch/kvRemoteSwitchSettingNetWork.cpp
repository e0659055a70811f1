#include "kvRemoteSwitchSettingNetWork.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAddressRules.h"
#include "KvAlarmConfigBtn.h"
#include "kvBaseLineEdit.h"
#include "kvSwitchPortTables.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>

#include <utility>

using namespace kvswitchports;

namespace {
constexpr int kNetFormWidth = 487;
constexpr int kNetFormHeight = 489;
const QSize kNetDhcpLabelMin(100, 35);
const QSize kNetLabelMin(100, 23);
const QSize kNetFieldMin(300, 35);
constexpr int kNetFieldMinHeight = 35;
constexpr int kNetInfoMinWidth = 110;
constexpr int kNetButtonRow = 10;
constexpr int kNetSpacerWidth = 46;
constexpr int kNetSpacerHeight = 20;
constexpr int kNetBottomSpacerHeight = 218;
const char *const kNetData = "data";
const char *const kNetWan = "wan";
const char *const kNetPort = "port";
constexpr int kNetBadIpv4Text = 3735;
constexpr int kNetBadIpv6Text = 4432;
constexpr int kNetBadPrefixText = 4433;
constexpr int kMaxIpv6Prefix = 128;
} // namespace

kvRemoteSwitchSettingNetWork::kvRemoteSwitchSettingNetWork(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kvRemoteSwitchSettingNetWork"));
    resize(kNetFormWidth, kNetFormHeight);
    setWindowTitle(QStringLiteral("Form"));
    auto *gridLayout_2 = new QGridLayout(this);
    auto *gridLayout = new QGridLayout;
    gridLayout_2->addLayout(gridLayout, 0, 0);
    gridLayout_2->addItem(new QSpacerItem(kNetSpacerWidth, kNetSpacerHeight, QSizePolicy::Expanding), 0, 1);
    gridLayout_2->addItem(new QSpacerItem(kNetSpacerHeight, kNetBottomSpacerHeight, QSizePolicy::Minimum,
                                          QSizePolicy::Expanding),
                          1, 0, 1, 2);
    struct Row {
        const char *label;
        QString text;
        const char *field;
        kvBaseLineEdit **target;
    };
    m_pLabDHCP = namedChild<QLabel>(this, "m_pLabDHCP", kNetDhcpLabelMin);
    m_pLabDHCP->setText(QStringLiteral("DHCP"));
    m_pWidDHCP = namedChild<KvAlarmConfigBtn>(this, "m_pWidDHCP");
    gridLayout->addWidget(m_pLabDHCP, 0, 0, 1, 2);
    gridLayout->addWidget(m_pWidDHCP, 0, 2);
    const Row rows[] = {
        {"m_pLabIPv4Address", LoadStringFromID(1998), "m_pLineIPv4Address", &m_pLineIPv4Address},
        {"m_pLabMaskAddress", LoadStringFromID(1999), "m_pLineMaskAddress", &m_pLineMaskAddress},
        {"m_pLabGateway", LoadStringFromID(725), "m_pLineGateway", &m_pLineGateway},
        {"m_pLabDns1", QStringLiteral("DNS1"), "m_pLineDns1", &m_pLineDns1},
        {"m_pLabDns2", QStringLiteral("DNS2"), "m_pLineDns2", &m_pLineDns2},
        {"m_pLabPort", LoadStringFromID(708), "m_pLinePort", &m_pLinePort},
        {"m_pLabIpv6Address", LoadStringFromID(2000), "m_pLineIpv6Address", &m_pLineIpv6Address},
        {"m_pLabIpv6Prefix", LoadStringFromID(2001), "m_pLineIpv6Prefix", &m_pLineIpv6Prefix},
        {"m_pLabIpv6Gateway", LoadStringFromID(2002), "m_pLineIpv6Gateway", &m_pLineIpv6Gateway},
    };
    int r = 1;
    for (const Row &row : rows) {
        const bool ipv6 = r > 6;
        auto *label = namedChild<QLabel>(this, row.label, ipv6 ? QSize() : kNetLabelMin);
        label->setText(row.text);
        // A caption wider than the least width is never cut.
        label->setMinimumWidth(qMax(label->minimumWidth(), label->sizeHint().width()));
        *row.target = namedChild<kvBaseLineEdit>(this, row.field, ipv6 ? QSize() : kNetFieldMin);
        (*row.target)->setMinimumHeight(kNetFieldMinHeight);
        gridLayout->addWidget(label, r, 0, 1, 2);
        gridLayout->addWidget(*row.target, r, 2);
        if (ipv6)
            m_ipv6Labels << label;
        ++r;
    }
    m_pLinePort->setReadOnly(true);
    auto *horizontalLayout = new QHBoxLayout;
    m_pBtnSave = namedChild<QPushButton>(this, "m_pBtnSave");
    m_pBtnRefresh = namedChild<QPushButton>(this, "m_pBtnRefresh");
    auto *info = namedChild<QLabel>(this, "m_pLabInfo");
    info->setMinimumWidth(kNetInfoMinWidth);
    horizontalLayout->addWidget(m_pBtnSave);
    horizontalLayout->addWidget(m_pBtnRefresh);
    horizontalLayout->addWidget(info);
    horizontalLayout->addStretch(1);
    gridLayout->addLayout(horizontalLayout, kNetButtonRow, 0, 1, 4);
    Init();
}

kvRemoteSwitchSettingNetWork::~kvRemoteSwitchSettingNetWork() = default;

void kvRemoteSwitchSettingNetWork::Init()
{
    setupPageButtons(m_pBtnSave, m_pBtnRefresh);
    for (QLabel *l : qAsConst(m_ipv6Labels))
        l->hide();
    m_pLineIpv6Address->hide();
    m_pLineIpv6Prefix->hide();
    m_pLineIpv6Gateway->hide();
    connect(m_pBtnSave, &QPushButton::clicked, this, &kvRemoteSwitchSettingNetWork::onSaveClicked);
    connect(m_pBtnRefresh, &QPushButton::clicked, this, [this] {
        refreshPending = true;
        emit refreshNetwork();
    });
    connect(m_pWidDHCP, &KvAlarmConfigBtn::statusChange, this, &kvRemoteSwitchSettingNetWork::setDisableDHCP);
}

QList<kvBaseLineEdit *> kvRemoteSwitchSettingNetWork::fields() const
{
    return {m_pLineIPv4Address, m_pLineMaskAddress, m_pLineGateway, m_pLineDns1,        m_pLineDns2,
            m_pLinePort,        m_pLineIpv6Address, m_pLineIpv6Prefix, m_pLineIpv6Gateway};
}

void kvRemoteSwitchSettingNetWork::setCurDevice(DeviceIteminfo *device)
{
    m_device = device;
    if (!device)
        return;
    if (device->m_devSubType == kFourPortModel || device->m_devSubType == kEightPortModel) {
        const QStringList parts = device->m_version.split(QLatin1Char('-'));
        if (parts.size() == 2 && parts.at(1).toInt() <= kLastDateWithoutDhcp) {
            m_pLabDHCP->hide();
            m_pWidDHCP->hide();
        }
    } else if (device->m_devSubType == kSixteenPortModel) {
        m_pLabDHCP->show();
        m_pWidDHCP->show();
    }
}

void kvRemoteSwitchSettingNetWork::setcurNetworkInfo(QJsonObject reply)
{
    if (reply.isEmpty())
        return;
    showRefreshNotice(refreshPending);
    const QJsonObject data = reply.value(QLatin1String(kNetData)).toObject();
    const QJsonObject wan = data.value(QLatin1String(kNetWan)).toObject();
    m_reportedWan = wan;
    m_ports = data.value(QLatin1String(kNetPort)).toArray();
    const bool dhcp = wan.value(QStringLiteral("dhcp")).toBool();
    m_pWidDHCP->setBtnStatus(dhcp);
    setDisableDHCP(dhcp);
    m_pLineIPv4Address->setText(wan.value(QStringLiteral("ip_address")).toString());
    m_pLineMaskAddress->setText(wan.value(QStringLiteral("subnet_mask")).toString());
    m_pLineGateway->setText(wan.value(QStringLiteral("gateway")).toString());
    m_pLineDns1->setText(wan.value(QStringLiteral("dns1")).toString());
    m_pLineDns2->setText(wan.value(QStringLiteral("dns2")).toString());
    m_pLineIpv6Address->setText(wan.value(QStringLiteral("ipv6_address")).toString());
    m_pLineIpv6Prefix->setText(QString::number(wan.value(QStringLiteral("ipv6_prefixlen")).toInt()));
    m_pLineIpv6Gateway->setText(wan.value(QStringLiteral("ipv6_gateway")).toString());
    const int internalPort = m_ports.isEmpty() ? 0 : m_ports.last().toObject().value(QStringLiteral("internal_port")).toInt();
    m_pLinePort->setText(QString::number(internalPort));
}

void kvRemoteSwitchSettingNetWork::setDisableDHCP(bool dhcp)
{
    for (kvBaseLineEdit *f : fields())
        f->setEnabled(!dhcp);
}

bool kvRemoteSwitchSettingNetWork::addressKept()
{
    if (m_pWidDHCP->getBtnStatus())
        return true; // the switch takes its address from the network
    const QString address = m_pLineIPv4Address->text();
    const QString mask = m_pLineMaskAddress->text();
    const QString gateway = m_pLineGateway->text();
    // A fixed address the switch reported and nobody changed stays its own;
    // what it reported under DHCP (0.0.0.0 while no server answered, or a
    // link-local address) is checked once it is to be kept fixed.
    if (!m_reportedWan.value(QStringLiteral("dhcp")).toBool()
        && address == m_reportedWan.value(QStringLiteral("ip_address")).toString()
        && mask == m_reportedWan.value(QStringLiteral("subnet_mask")).toString()
        && gateway == m_reportedWan.value(QStringLiteral("gateway")).toString())
        return true;
    const kvaddress::NetworkProblem problem = kvaddress::fixedNetworkProblem(
        address, mask, gateway,
        kvaddress::kAddressPart | kvaddress::kMaskPart | (gateway.isEmpty() ? 0u : unsigned(kvaddress::kGatewayPart)));
    if (problem == kvaddress::NetworkProblem::None)
        return true;
    kvBaseLineEdit *wrong = problem == kvaddress::NetworkProblem::Address ? m_pLineIPv4Address
                            : problem == kvaddress::NetworkProblem::Mask || problem == kvaddress::NetworkProblem::MaskTooNarrow
                                ? m_pLineMaskAddress
                                : m_pLineGateway;
    refuse(wrong, kvaddress::networkProblemTextId(problem, address, gateway));
    return false;
}

void kvRemoteSwitchSettingNetWork::refuse(kvBaseLineEdit *field, int textId)
{
    field->setFocus(Qt::OtherFocusReason);
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), LoadStringFromID(textId), field);
}

bool kvRemoteSwitchSettingNetWork::othersKept()
{
    // What the switch reported and nobody changed goes back as its own. An
    // empty server or address is none (a DNS server of 0.0.0.0 too); a
    // prefix that is no length would have gone as 0.
    const auto changed = [this](kvBaseLineEdit *field, const char *key) {
        const QJsonValue reported = m_reportedWan.value(QLatin1String(key));
        const QString was = reported.isDouble() ? QString::number(reported.toInt()) : reported.toString();
        return field->text() != was;
    };
    for (const auto &dns : {std::make_pair(m_pLineDns1, "dns1"), std::make_pair(m_pLineDns2, "dns2")}) {
        const kvaddress::HostProblem problem = kvaddress::dnsServerProblem(dns.first->text());
        if (changed(dns.first, dns.second) && problem != kvaddress::HostProblem::None) {
            refuse(dns.first, problem == kvaddress::HostProblem::NoHostAddress ? kvaddress::noDnsServerTextId()
                                                                               : kNetBadIpv4Text);
            return false;
        }
    }
    for (const auto &v6 : {std::make_pair(m_pLineIpv6Address, "ipv6_address"),
                           std::make_pair(m_pLineIpv6Gateway, "ipv6_gateway")}) {
        if (changed(v6.first, v6.second) && !v6.first->text().isEmpty() && !kvaddress::isIpv6Address(v6.first->text())) {
            refuse(v6.first, kNetBadIpv6Text);
            return false;
        }
    }
    bool number = false;
    const int prefix = m_pLineIpv6Prefix->text().toInt(&number);
    if (changed(m_pLineIpv6Prefix, "ipv6_prefixlen") && (!number || prefix < 0 || prefix > kMaxIpv6Prefix)) {
        refuse(m_pLineIpv6Prefix, kNetBadPrefixText);
        return false;
    }
    return true;
}

bool kvRemoteSwitchSettingNetWork::lastSaveChangedAddress() const
{
    // Under DHCP the switch takes its address from the network: the one in
    // the greyed field is not where it will be.
    if (m_savedWan.value(QStringLiteral("dhcp")).toBool())
        return false;
    const QLatin1String key("ip_address");
    return m_savedWan.value(key).toString() != m_reportedWan.value(key).toString();
}

void kvRemoteSwitchSettingNetWork::onSaveClicked()
{
    // A fixed address the rules refuse would take the switch off the
    // network, where its page sent any address as typed; a DNS server or
    // IPv6 row that is none would be taken as typed or as 0.
    if (!addressKept() || !othersKept())
        return;
    QJsonObject wan;
    wan.insert(QStringLiteral("dhcp"), m_pWidDHCP->getBtnStatus());
    wan.insert(QStringLiteral("ip_address"), m_pLineIPv4Address->text());
    wan.insert(QStringLiteral("subnet_mask"), m_pLineMaskAddress->text());
    wan.insert(QStringLiteral("gateway"), m_pLineGateway->text());
    wan.insert(QStringLiteral("dns1"), m_pLineDns1->text());
    wan.insert(QStringLiteral("dns2"), m_pLineDns2->text());
    wan.insert(QStringLiteral("ipv6_address"), m_pLineIpv6Address->text());
    wan.insert(QStringLiteral("ipv6_prefixlen"), m_pLineIpv6Prefix->text().toInt());
    wan.insert(QStringLiteral("ipv6_gateway"), m_pLineIpv6Gateway->text());
    m_savedWan = wan;
    QJsonObject data{{QLatin1String(kNetWan), wan}, {QLatin1String(kNetPort), m_ports}};
    emit SaveNetworkInfo(QJsonObject{{QLatin1String(kNetData), data}});
}
