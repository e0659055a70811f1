// Devices on the local network: the address field and the segment filter
// dialog of the online tab.
#include "IPAddress.h"
#include "Model_MsgHelper.h"
#include "PasswordTestAids.h"
#include "Widget_Device_Online_NetFilter.h"
#include "FoundDeviceAids.h"
#include "KvMulticastExchange.h"
#include "kvBaseLineEdit.h"
#include "kvLineEdit.h"
#include "widget_device_modify_new.h"

#include <QCheckBox>
#include <QPushButton>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// Exercises three widgets through their fields and buttons: the four-part IPAddress, the segment
// filter built from two of them, and the dialog for the network settings of a found device.
// Entries pass up to three stages: what a field lets the user type, what the dialog checks on its
// button, and what it then hands out as a range or writes into the record. A refusal is recognised
// by a missing signal together with the text of the shared popup. The fixture therefore empties
// that popup before a test, so an old message cannot be taken for a new one.
class LanFilter : public PasswordPages {
protected:
    void SetUp() override
    {
        PasswordPages::SetUp();
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
    }
    static QString shownMessage() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }
};

TEST_F(LanFilter, part_field_accepts_only_address_parts)
{
    IPAddress address;
    struct Case {
        const char *typed;
        const char *kept;
    };
    // Keystrokes that cannot lead to a part of 0 to 255 are refused.
    const Case cases[] = {{"255", "255"}, {"256", "25"}, {"07", "07"}, {"199", "199"},
                          {"1000", "100"}, {"2a", "2"}, {"300", "30"}};
    for (const Case &c : cases) {
        QLineEdit *part = address.part(0);
        part->clear();
        // Real key events are needed here, since a validator or input filter of QLineEdit does not
        // hold back text given through setText().
        QTest::keyClicks(part, QString::fromLatin1(c.typed));
        EXPECT_EQ(part->text(), QString::fromLatin1(c.kept)) << c.typed;
    }
}

TEST_F(LanFilter, address_text_follows_parts_and_set_ip_needs_four_pieces)
{
    IPAddress address;
    // With all four parts empty the result is an empty text and not "...". As soon as one part is
    // filled, the dots appear, as in ".12..".
    EXPECT_TRUE(address.getIp().isEmpty());
    QSignalSpy changed(&address, &IPAddress::iptextChange);
    QTest::keyClicks(address.part(1), QStringLiteral("12"));
    EXPECT_EQ(address.getIp(), QStringLiteral(".12.."));
    EXPECT_EQ(changed.last().at(0).toString(), QStringLiteral(".12.."));

    address.setIp(QStringLiteral("10.1.2.3"));
    EXPECT_EQ(address.getIp(), QStringLiteral("10.1.2.3"));
    address.setIp(QStringLiteral("1.2.3"));
    address.setIp(QStringLiteral("1.2.3.4.5"));
    EXPECT_EQ(address.getIp(), QStringLiteral("10.1.2.3"));
    address.setIp(QStringLiteral("1.2..4"));
    EXPECT_EQ(address.getIp(), QStringLiteral("1.2..4"));
    EXPECT_TRUE(address.part(2)->text().isEmpty());
}

TEST_F(LanFilter, dot_and_return_move_focus_forward_only)
{
    IPAddress address;
    address.show();
    // hasFocus() can be true only in the active window, so the widget is shown and activated
    // before the focus is followed.
    QApplication::setActiveWindow(&address);
    for (int key : {int(Qt::Key_Period), int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        address.part(1)->setFocus();
        QTest::keyClick(address.part(1), Qt::Key(key));
        EXPECT_TRUE(address.part(2)->hasFocus()) << key;
        // The last part has no successor, so the keys must leave the focus where it is and not
        // wrap round to the first part.
        address.part(3)->setFocus();
        QTest::keyClick(address.part(3), Qt::Key(key));
        EXPECT_TRUE(address.part(3)->hasFocus()) << key;
    }
    // The dot itself never reaches the part's text.
    EXPECT_TRUE(address.part(1)->text().isEmpty());
}

TEST_F(LanFilter, new_dialog_returns_default_range)
{
    Widget_Device_Online_NetFilter filter;
    QSignalSpy done(&filter, &Widget_DialogBase::doneRequest);
    // Nothing is typed first: the dialog has to open with a range that passes its own check, the
    // whole of 192.168.1.
    filter.searchButton()->click();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultAccepted);
    EXPECT_EQ(filter.range(), (QStringList{QStringLiteral("192.168.1.0"), QStringLiteral("192.168.1.255")}));
}

TEST_F(LanFilter, first_three_parts_mirror_between_addresses)
{
    Widget_Device_Online_NetFilter filter;
    filter.startAddress()->part(0)->clear();
    QTest::keyClicks(filter.startAddress()->part(0), QStringLiteral("10"));
    EXPECT_EQ(filter.endAddress()->getIp(), QStringLiteral("10.168.1.255"));
    // The mirror works in both directions and also for setText(), not just for typing. The fourth
    // parts stay apart, here 0 and 255, because they span the range.
    filter.endAddress()->part(2)->setText(QStringLiteral("7"));
    EXPECT_EQ(filter.startAddress()->getIp(), QStringLiteral("10.168.7.0"));

    // Presetting with differing prefixes: the end's prefix wins.
    filter.setIp(QStringLiteral("172.16.0.5"), QStringLiteral("172.17.0.9"));
    // The second part changes from 16 to 17 while the last parts 5 and 9 stay as given. A caller
    // that passes two different prefixes therefore loses the one of the start address.
    EXPECT_EQ(filter.startAddress()->getIp(), QStringLiteral("172.17.0.5"));
    EXPECT_EQ(filter.endAddress()->getIp(), QStringLiteral("172.17.0.9"));
}

// checkRange returns the id of the message to show, or 0 for a usable range. Id 2410 stands for an
// address that cannot be used and 2411 for a start behind the end.
TEST_F(LanFilter, range_check_table)
{
    struct Case {
        const char *start;
        const char *end;
        int textId;
    };
    const Case cases[] = {
        {"192.168.1.5", "192.168.1.5", 0},     {"192.168.1.200", "192.168.1.100", 2411},
        {"192.168.1.07", "192.168.1.9", 2410}, {"192.168..1", "192.168.1.9", 2410},
        {"192.168.1.1", "192.168.1.256", 2410}, {"10.0.0.1", "9.0.0.2", 2411},
    };
    for (const Case &c : cases) {
        QStringList range;
        EXPECT_EQ(Widget_Device_Online_NetFilter::checkRange(QString::fromLatin1(c.start),
                                                             QString::fromLatin1(c.end), &range),
                  c.textId)
            << c.start << " " << c.end;
    }
}

TEST_F(LanFilter, refused_range_keeps_dialog_open_with_message)
{
    Widget_Device_Online_NetFilter filter;
    QSignalSpy done(&filter, &Widget_DialogBase::doneRequest);
    filter.setIp(QStringLiteral("192.168.1.200"), QStringLiteral("192.168.1.100"));
    filter.searchButton()->click();
    EXPECT_EQ(done.size(), 0);
    EXPECT_EQ(shownMessage(), LoadStringFromID(2411));
    // The refused entry stays in the field, so the user can correct it and press the button again.
    EXPECT_EQ(filter.startAddress()->getIp(), QStringLiteral("192.168.1.200"));

    // setText() brings in the leading zero. The message changes from 2411 to 2410, which shows
    // that the second click was checked anew.
    filter.startAddress()->part(3)->setText(QStringLiteral("07"));
    filter.searchButton()->click();
    EXPECT_EQ(done.size(), 0);
    EXPECT_EQ(shownMessage(), LoadStringFromID(2410));

    filter.startAddress()->part(3)->setText(QStringLiteral("7"));
    filter.searchButton()->click();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(filter.range(), (QStringList{QStringLiteral("192.168.1.7"), QStringLiteral("192.168.1.100")}));
}

TEST_F(LanFilter, picture_of_filter_dialog)
{
    auto *filter = new Widget_Device_Online_NetFilter;
    // The dialog is deleted by the test afterwards, so picture() must not keep or destroy it.
    picture(filter, LoadStringFromID(588), QStringLiteral("lan_segment_filter.png"));
    delete filter;
}

} // namespace

namespace {

TEST_F(LanFilter, network_dialog_opens_with_the_record_and_dhcp_by_mode)
{
    for (const char *mode : {"dhcp", "DHCP", "", "static"}) {
        DevinceInfo d = foundBySdk(mode);
        widget_device_modify_new dialog(nullptr, &d);
        // Everything but the exact text "static" counts as DHCP, even an empty mode, so a record
        // without a mode opens with the address locked.
        const bool dhcp = QByteArray(mode) != "static";
        EXPECT_EQ(dialog.dhcpBox()->isChecked(), dhcp) << mode;
        EXPECT_EQ(dialog.ipEdit()->isEnabled(), !dhcp) << mode;
        EXPECT_EQ(dialog.ipEdit()->text(), QStringLiteral("192.168.1.20"));
        EXPECT_EQ(dialog.httpPortEdit()->text(), QStringLiteral("80"));
        EXPECT_EQ(dialog.userEdit()->text(), QStringLiteral("admin"));
        EXPECT_EQ(d.originalIp, QStringLiteral("192.168.1.20"));
        dialog.dhcpBox()->setChecked(false);
        EXPECT_TRUE(dialog.gatewayEdit()->isEnabled());
    }
}

TEST_F(LanFilter, network_dialog_checks_address_and_ports)
{
    struct Case {
        const char *ip;
        const char *media;
        const char *http;
        int textId; // 0: sent
    };
    // Two empty ports are equal and give 2408, as 8000 twice does, while one empty port gives
    // 3790. Cut to 16 bits, 70000 would become 4464 and 65536 would become 0. The ends 65535 and 1
    // are accepted. Unlike the segment filter, this dialog takes leading zeros.
    const Case cases[] = {{"192.168.1.300", "9000", "80", 2410}, {"192.168.1", "9000", "80", 2410},
                          {"192.168.001.010", "9000", "80", 0},  {"192.168.1.30", "", "", 2408},
                          {"192.168.1.30", "8000", "8000", 2408}, {"192.168.1.30", "8000", "8080", 0},
                          // Ports the device cannot take, refused before 16 bits would cut them.
                          {"192.168.1.30", "70000", "80", 3790},  {"192.168.1.30", "9000", "65536", 3790},
                          {"192.168.1.30", "0", "80", 3790},      {"192.168.1.30", "9000", "", 3790},
                          {"192.168.1.30", "65535", "1", 0}};
    for (const Case &c : cases) {
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        DevinceInfo d = foundBySdk("dhcp");
        widget_device_modify_new dialog(nullptr, &d);
        QSignalSpy sent(&dialog, &widget_device_modify_new::ModifyOnlineDevRequest);
        // The address is checked and taken even while DHCP leaves it disabled.
        dialog.ipEdit()->setText(QString::fromLatin1(c.ip));
        dialog.mediaPortEdit()->setText(QString::fromLatin1(c.media));
        dialog.httpPortEdit()->setText(QString::fromLatin1(c.http));
        dialog.passwordEdit()->setText(QStringLiteral("pw"));
        dialog.okButton()->click();
        // Counted before the second click below, so the number belongs to this one attempt.
        EXPECT_EQ(sent.count(), c.textId == 0 ? 1 : 0) << c.ip;
        if (c.textId != 0) {
            EXPECT_EQ(shownMessage(), LoadStringFromID(c.textId)) << c.ip;
            // A refusal leaves the record as found, also after a switch to
            // a fixed address: the next opening starts from it again.
            dialog.dhcpBox()->setChecked(false);
            // The faulty entries are still in the fields, so this click is refused as well, now
            // with DHCP off. A dialog that wrote the mode before checking the entries would leave
            // "static" in the record.
            dialog.okButton()->click();
            EXPECT_EQ(d.ip, QStringLiteral("192.168.1.20")) << c.ip;
            EXPECT_EQ(d.networkMode, QStringLiteral("dhcp")) << c.ip;
            EXPECT_EQ(d.webPort, 80) << c.ip;
            EXPECT_EQ(d.mediaPort, 9000) << c.ip;
            EXPECT_TRUE(d.password.isEmpty()) << c.ip;
            // Opening a second dialog on the same record shows that the refused text did not
            // survive anywhere it would be loaded from.
            widget_device_modify_new again(nullptr, &d);
            EXPECT_EQ(again.ipEdit()->text(), QStringLiteral("192.168.1.20")) << c.ip;
            EXPECT_TRUE(again.dhcpBox()->isChecked()) << c.ip;
            EXPECT_EQ(d.originalIp, QStringLiteral("192.168.1.20")) << c.ip;
        } else {
            EXPECT_EQ(d.ip, QString::fromLatin1(c.ip));
            EXPECT_EQ(d.webPort, QString::fromLatin1(c.http).toUInt());
            EXPECT_EQ(d.password, QStringLiteral("pw"));
            EXPECT_EQ(d.networkMode, QStringLiteral("dhcp"));
        }
    }
}

TEST_F(LanFilter, picture_of_network_dialog)
{
    DevinceInfo d = foundBySdk("static");
    auto *dialog = new widget_device_modify_new(nullptr, &d);
    picture(dialog, LoadStringFromID(74), QStringLiteral("lan_network_settings.png"));
    delete dialog;
}

} // namespace
