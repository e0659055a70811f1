// The subnet mask and gateway of a fixed address, in both dialogs that send a
// found device its network settings: the SDK search's network dialog and the
// initialisation page of the multicast search. A bad one is refused with the
// dialog's message and nothing goes to the device.
#include "FoundDeviceAids.h"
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

constexpr int kBadMaskText = 4480;
constexpr int kBadGatewayText = 4481;

struct NetCase {
    const char *mask;
    const char *gateway;
    int textId; // 0: sent
};

std::ostream &operator<<(std::ostream &out, const NetCase &c)
{
    return out << "mask '" << c.mask << "' gateway '" << c.gateway << "'";
}

const NetCase kNetCases[] = {
    {"255.255.255.0", "192.168.1.1", 0},
    {"255.255.0.0", "192.168.1.1", 0},
    {"255.255.255.252", "192.168.1.1", 0},
    {"255.255.255.255", "192.168.1.1", 0},
    {"128.0.0.0", "10.0.0.1", 0},
    {"255.0.255.0", "192.168.1.1", kBadMaskText},
    {"255.255.255.253", "192.168.1.1", kBadMaskText},
    {"0.0.0.255", "192.168.1.1", kBadMaskText},
    {"0.0.0.0", "192.168.1.1", kBadMaskText},
    {"255.255.255.256", "192.168.1.1", kBadMaskText},
    {"255.255.255", "192.168.1.1", kBadMaskText},
    {"mask", "192.168.1.1", kBadMaskText},
    {"", "192.168.1.1", kBadMaskText},
    {" 255.255.255.0", "192.168.1.1", kBadMaskText},
    {"255.255.255.0", "", kBadGatewayText},
    {"255.255.255.0", "gateway", kBadGatewayText},
    {"255.255.255.0", "192.168.1.256", kBadGatewayText},
    {"255.255.255.0", "192.168.1", kBadGatewayText},
};

class NetworkMasks : public PasswordPages, public ::testing::WithParamInterface<NetCase> {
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
// mask and gateway of the row.
TEST_P(NetworkMasks, network_dialog_sends_only_a_mask_of_leading_ones_and_a_gateway_address)
{
    const NetCase c = GetParam();
    DevinceInfo d = found("dhcp");
    widget_device_modify_new dialog(nullptr, &d);
    QSignalSpy sent(&dialog, &widget_device_modify_new::ModifyOnlineDevRequest);
    dialog.dhcpBox()->setChecked(false);
    dialog.maskEdit()->setText(QString::fromLatin1(c.mask));
    dialog.gatewayEdit()->setText(QString::fromLatin1(c.gateway));
    dialog.passwordEdit()->setText(QStringLiteral("pw"));
    dialog.okButton()->click();
    ASSERT_EQ(sent.count(), c.textId == 0 ? 1 : 0);
    if (c.textId == 0) {
        EXPECT_EQ(d.netmask, QString::fromLatin1(c.mask));
        EXPECT_EQ(d.gateway, QString::fromLatin1(c.gateway));
        EXPECT_EQ(d.networkMode, QStringLiteral("static"));
        return;
    }
    EXPECT_EQ(shownMessage(), LoadStringFromID(c.textId));
    // The refusal leaves the record as found: the next opening starts from it.
    EXPECT_EQ(d.netmask, QStringLiteral("255.255.255.0"));
    EXPECT_EQ(d.gateway, QStringLiteral("192.168.1.1"));
    EXPECT_EQ(d.networkMode, QStringLiteral("dhcp"));
    // The same values on a device already on a fixed address, typed over.
    DevinceInfo fixed = found("static");
    widget_device_modify_new again(nullptr, &fixed);
    QSignalSpy sentAgain(&again, &widget_device_modify_new::ModifyOnlineDevRequest);
    again.maskEdit()->setText(QString::fromLatin1(c.mask));
    again.gatewayEdit()->setText(QString::fromLatin1(c.gateway));
    again.okButton()->click();
    EXPECT_EQ(sentAgain.count(), 0);
}

// The multicast search's initialisation page of an activated device, changing
// its network: what it accepts is what the tab sends.
TEST_P(NetworkMasks, initialisation_page_accepts_only_a_mask_of_leading_ones_and_a_gateway_address)
{
    const NetCase c = GetParam();
    DevinceInfo d = found("dhcp");
    widget_Device_Initialize page;
    page.setCurNet(&d);
    page.modifyNet();
    page.dhcpSwitch()->setBtnStatus(false);
    page.passwordEdit()->setText(QStringLiteral("current1"));
    page.ipEdit()->setText(QStringLiteral("192.168.1.30"));
    page.maskEdit()->setText(QString::fromLatin1(c.mask));
    page.gatewayEdit()->setText(QString::fromLatin1(c.gateway));
    QSignalSpy done(&page, &Widget_DialogBase::doneRequest);
    page.modifyButton()->click();
    const bool accepted = done.count() == 1 && done.at(0).at(0).value<ResultType>() == ResultAccepted;
    EXPECT_EQ(accepted, c.textId == 0);
    if (c.textId != 0) {
        EXPECT_EQ(shownMessage(), LoadStringFromID(c.textId));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NetworkMasks, ::testing::ValuesIn(kNetCases));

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

} // namespace
