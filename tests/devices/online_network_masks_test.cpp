// The address, subnet mask and gateway of a fixed address, in both dialogs
// that send a found device its network settings: the SDK search's network
// dialog and the initialisation page of the multicast search, with the table
// every such page is tested with. A bad one is refused with the dialog's
// message and nothing goes to the device.
#include "FoundDeviceAids.h"
#include "KvNetworkRuleCases.h"
#include "KvAlarmConfigBtn.h"
#include "KvMulticastExchange.h"
#include "Model_MsgHelper.h"
#include "PasswordTestAids.h"
#include "kvBaseLineEdit.h"
#include "kvLineEdit.h"
#include "widget_Device_Initialize.h"
#include "widget_device_modify_new.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

using kvtest::NetworkRuleCase;

// The text a dialog says for a row of the table (empty: sent).
QString refusalOf(const NetworkRuleCase &c) { return LoadStringFromID(c.text); }

// A few more masks and gateways the dialogs take or refuse, beside the
// shared table (a device found at 192.168.1.20 of 255.255.255.0).
const NetworkRuleCase kDialogCases[] = {
    {"a mask 255.255.255.256", "192.168.1.20", "255.255.255.256", "192.168.1.1", kvaddress::NetworkProblem::Mask, 4480},
    {"a mask of three numbers", "192.168.1.20", "255.255.255", "192.168.1.1", kvaddress::NetworkProblem::Mask, 4480},
    {"a mask of text", "192.168.1.20", "mask", "192.168.1.1", kvaddress::NetworkProblem::Mask, 4480},
    {"no mask", "192.168.1.20", "", "192.168.1.1", kvaddress::NetworkProblem::Mask, 4480},
    {"a mask after a blank", "192.168.1.20", " 255.255.255.0", "192.168.1.1", kvaddress::NetworkProblem::Mask, 4480},
    {"no gateway", "192.168.1.20", "255.255.255.0", "", kvaddress::NetworkProblem::Gateway, 4481},
    {"a gateway of text", "192.168.1.20", "255.255.255.0", "gateway", kvaddress::NetworkProblem::Gateway, 4481},
    {"a gateway of three numbers", "192.168.1.20", "255.255.255.0", "192.168.1", kvaddress::NetworkProblem::Gateway, 4481},
    {"a mask of 65536 addresses", "192.168.1.20", "255.255.0.0", "192.168.1.1", kvaddress::NetworkProblem::None, 0},
};

std::vector<NetworkRuleCase> allCases()
{
    std::vector<NetworkRuleCase> all = kvtest::networkRuleCases();
    all.insert(all.end(), std::begin(kDialogCases), std::end(kDialogCases));
    return all;
}

class NetworkMasks : public PasswordPages, public ::testing::WithParamInterface<NetworkRuleCase> {
protected:
    void SetUp() override
    {
        PasswordPages::SetUp();
        clearMessage();
    }
    static void clearMessage()
    {
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
    }
    static QString shownMessage() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }
    static DevinceInfo found(const char *mode)
    {
        DevinceInfo d = foundBySdk(mode);
        d.activated = true;
        return d;
    }
};

// The SDK search's dialog: switched from DHCP to a fixed address, with the
// address, mask and gateway of the row.
TEST_P(NetworkMasks, network_dialog_sends_only_an_address_mask_and_gateway_the_rules_keep)
{
    const NetworkRuleCase c = GetParam();
    DevinceInfo d = found("dhcp");
    widget_device_modify_new dialog(nullptr, &d);
    QSignalSpy sent(&dialog, &widget_device_modify_new::ModifyOnlineDevRequest);
    dialog.dhcpBox()->setChecked(false);
    dialog.ipEdit()->setText(QString::fromLatin1(c.address));
    dialog.maskEdit()->setText(QString::fromLatin1(c.mask));
    dialog.gatewayEdit()->setText(QString::fromLatin1(c.gateway));
    dialog.passwordEdit()->setText(QStringLiteral("pw"));
    dialog.okButton()->click();
    const bool refused = c.problem != kvaddress::NetworkProblem::None;
    ASSERT_EQ(sent.count(), refused ? 0 : 1);
    if (!refused) {
        EXPECT_EQ(d.ip, QString::fromLatin1(c.address));
        EXPECT_EQ(d.netmask, QString::fromLatin1(c.mask));
        EXPECT_EQ(d.gateway, QString::fromLatin1(c.gateway));
        EXPECT_EQ(d.networkMode, QStringLiteral("static"));
        return;
    }
    EXPECT_EQ(shownMessage(), refusalOf(c));
    // The refusal leaves the record as found: the next opening starts from it.
    EXPECT_EQ(d.ip, QStringLiteral("192.168.1.20"));
    EXPECT_EQ(d.netmask, QStringLiteral("255.255.255.0"));
    EXPECT_EQ(d.gateway, QStringLiteral("192.168.1.1"));
    EXPECT_EQ(d.networkMode, QStringLiteral("dhcp"));
    // The same values on a device already on a fixed address, typed over.
    DevinceInfo fixed = found("static");
    widget_device_modify_new again(nullptr, &fixed);
    QSignalSpy sentAgain(&again, &widget_device_modify_new::ModifyOnlineDevRequest);
    again.ipEdit()->setText(QString::fromLatin1(c.address));
    again.maskEdit()->setText(QString::fromLatin1(c.mask));
    again.gatewayEdit()->setText(QString::fromLatin1(c.gateway));
    again.okButton()->click();
    EXPECT_EQ(sentAgain.count(), 0);
}

// The multicast search's initialisation page of an activated device, changing
// its network: what it accepts is what the tab sends.
TEST_P(NetworkMasks, initialisation_page_accepts_only_an_address_mask_and_gateway_the_rules_keep)
{
    const NetworkRuleCase c = GetParam();
    DevinceInfo d = found("dhcp");
    widget_Device_Initialize page;
    page.setCurNet(&d);
    page.modifyNet();
    page.dhcpSwitch()->setBtnStatus(false);
    page.passwordEdit()->setText(QStringLiteral("current1"));
    page.ipEdit()->setText(QString::fromLatin1(c.address));
    page.maskEdit()->setText(QString::fromLatin1(c.mask));
    page.gatewayEdit()->setText(QString::fromLatin1(c.gateway));
    QSignalSpy done(&page, &Widget_DialogBase::doneRequest);
    page.modifyButton()->click();
    const bool accepted = done.count() == 1 && done.at(0).at(0).value<ResultType>() == ResultAccepted;
    EXPECT_EQ(accepted, c.problem == kvaddress::NetworkProblem::None);
    if (c.problem != kvaddress::NetworkProblem::None) {
        EXPECT_EQ(shownMessage(), refusalOf(c));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NetworkMasks, ::testing::ValuesIn(allCases()));

class NetworkDialogs : public PasswordPages {};

// DHCP sends no fixed address: its mask and gateway are not the operator's.
TEST_F(NetworkDialogs, network_dialogs_leave_mask_and_gateway_alone_under_dhcp_and_as_the_device_reported_them)
{
    DevinceInfo d = foundBySdk("dhcp");
    d.netmask = QString();
    d.gateway = QString();
    widget_device_modify_new dialog(nullptr, &d);
    QSignalSpy sent(&dialog, &widget_device_modify_new::ModifyOnlineDevRequest);
    dialog.okButton()->click();
    EXPECT_EQ(sent.count(), 1);
    // A bad address typed at the initialisation page is refused like the mask.
    d.activated = true;
    d.networkMode = QStringLiteral("static");
    d.netmask = QStringLiteral("255.255.255.0");
    d.gateway = QStringLiteral("192.168.1.1");
    widget_Device_Initialize page;
    page.setCurNet(&d);
    page.modifyNet();
    page.passwordEdit()->setText(QStringLiteral("current1"));
    page.ipEdit()->setText(QStringLiteral("192.168.1.300"));
    QSignalSpy done(&page, &Widget_DialogBase::doneRequest);
    page.modifyButton()->click();
    EXPECT_EQ(done.count(), 0);
    page.ipEdit()->setText(QStringLiteral("192.168.1.30"));
    page.modifyButton()->click();
    EXPECT_EQ(done.count(), 1);
}

// What a device on DHCP reported, made fixed with nothing else typed, is
// checked in both dialogs as typed: 0.0.0.0 or a link-local address, which
// it reports when no DHCP server answered, never goes as its fixed address.
TEST_F(NetworkDialogs, a_dhcp_address_made_fixed_is_checked_as_typed)
{
    for (const NetworkRuleCase &c : kvtest::dhcpReportedCases()) {
        SCOPED_TRACE(c.what);
        const bool refused = c.problem != kvaddress::NetworkProblem::None;
        DevinceInfo d = foundBySdk("dhcp");
        d.activated = true;
        d.ip = QString::fromLatin1(c.address);
        d.netmask = QString::fromLatin1(c.mask);
        d.gateway = QString::fromLatin1(c.gateway);
        widget_device_modify_new dialog(nullptr, &d);
        ASSERT_EQ(dialog.ipEdit()->text(), d.ip);
        QSignalSpy sent(&dialog, &widget_device_modify_new::ModifyOnlineDevRequest);
        dialog.dhcpBox()->setChecked(false);
        dialog.passwordEdit()->setText(QStringLiteral("pw"));
        dialog.okButton()->click();
        EXPECT_EQ(sent.count(), refused ? 0 : 1) << "the found devices' network dialog";

        DevinceInfo found = foundBySdk("dhcp");
        found.activated = true;
        found.ip = QString::fromLatin1(c.address);
        found.netmask = QString::fromLatin1(c.mask);
        found.gateway = QString::fromLatin1(c.gateway);
        widget_Device_Initialize page;
        page.setCurNet(&found);
        page.modifyNet();
        ASSERT_EQ(page.ipEdit()->text(), found.ip);
        page.dhcpSwitch()->setBtnStatus(false);
        page.passwordEdit()->setText(QStringLiteral("current1"));
        QSignalSpy done(&page, &Widget_DialogBase::doneRequest);
        page.modifyButton()->click();
        const bool accepted = done.count() == 1 && done.at(0).at(0).value<ResultType>() == ResultAccepted;
        EXPECT_EQ(accepted, !refused) << "the initialisation page";
    }
}

} // namespace
