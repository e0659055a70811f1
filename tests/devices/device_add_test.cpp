// Adding and editing devices: the login-kind rules, the add and edit dialog
// (check order, the record it writes, the masked password, the lock
// count-down, the TOLVA wait) and the adding pipeline of the device table
// down to base.db, the tree and the alarm configuration.
#include "KvAddressRules.h"
#include "DeviceAddAids.h"
#include "KvEquipmentmanagement.h"
#include "KvLoginKindRules.h"
#include "KvMulticastExchange.h"
#include "KvOnlineDevicesModel.h"
#include "kvCustomTreeWidget.h"
#include "onvif/onvif_client.h"
#include "KvToolTipClear.h"

#include <QTest>

#include <functional>

namespace {

struct RuleCase {
    const char *text;
    const char *edition;
    bool isAddress;
    int kind;
};

// Classifies text the way one caller reaches the rules.
using Classifier = std::function<void(bool &isAddress, int &kind, QString &text)>;

// Starts with isAddress true and kind -1 as the add dialog does; kind -1
// checks that the rules left the caller's kind alone.
void checkRule(const RuleCase &c, const Classifier &classify)
{
    SCOPED_TRACE(QStringLiteral("%1 / %2").arg(QLatin1String(c.text), QLatin1String(c.edition)).toStdString());
    KvAppSettings::instance()->company = QLatin1String(c.edition);
    bool isAddress = true;
    int kind = -1;
    QString text = QString::fromUtf8(c.text);
    classify(isAddress, kind, text);
    EXPECT_EQ(isAddress, c.isAddress);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(text, QString::fromUtf8(c.text).trimmed());
}

const QList<RuleCase> &generalRuleCases()
{
    static const QList<RuleCase> cases{
        {"  192.168.1.10  ", "", true, -1},
        {"cam.quiskddns.com", "", true, 12},
        {"cam.QUISKDDNS.com", "", true, -1},
        {"snabcdefghijk23456", "", false, 1},   // "sn" wins over the own-service form
        {"SNabcdef", "", false, 2},
        {"XYZabcdefghijk2345", "", false, 11},
        {"XYZabcdefghijl2345", "", false, 2},   // "l" is not in the alphabet
        {"XYZabcdefghij02345", "", false, 2},   // "0"
        {"XYZabcdefghij12345", "", false, 2},   // "1"
        {"XYZabcdefghijK2345", "", false, 2},   // capital letter
        {"ZEQ12345678901234567", "", false, 2}, // 20 characters before any prefix
        {"zeq123", "", false, 4},
        {"ZEQ12345678901234567890", "", false, 2},
        {"ZIW1", "", false, 4},
        {"ziw1", "", false, 2},
        {"gej1", "", false, 4},
        {"zumb1", "", false, 9},
        {"JZ12", "", false, 10},
        {"jz12", "", false, 2},
        {"kvv123", "", false, 5},
        {"KVV1234567890123456789012", "", false, 2},
        {"KVV1234567890123456789012", "PINDREL", false, 8},
        {"KVV1234567890123456789012", "SPRELK", false, 4},
        {"gux9", "", false, 5},
        {"qn77", "", false, 1},
        {"qez1", "", false, 2},
        {"", "", false, 2},
        {"", "PINDREL", false, 8},
        {"", "SPRELK", false, 4},
        {"other", "", false, 2},
        // An IPv6 address has no full stop and is no identifier: it stays
        // an address, whatever edition; a text of colons that is no address
        // is an identifier as before.
        {"::1", "", true, -1},
        {" fe80::1 ", "PINDREL", true, -1},
        {"2001:db8::7", "SPRELK", true, -1},
        {"2001:db8:0:0:0:0:0:7", "", true, -1},
        {"fe80::1%eth0", "", true, -1},
        {"gggg::1", "", false, 2},
    };
    return cases;
}

struct MiradCase {
    const char *text;
    bool isAddress;
    int kind;
};

// Start with isAddress false and kind 0.
const QList<MiradCase> &miradRuleCases()
{
    static const QList<MiradCase> cases{{"123456789012", false, 2},
                                        {"12345678901234567890", false, 2},
                                        {"123456789012345678", false, 5},
                                        {" 12345678901 ", false, 5},
                                        {" 1234567890 ", false, 2},
                                        {"10.0.0.1", false, 0},
                                        {"::1", false, 0},
                                        {"fe80::1%eth0", false, 0}};
    return cases;
}

} // namespace

// ---- login kind rules ----------------------------------------------------------------------

TEST(DeviceLoginRules, general_rules_by_text_and_edition)
{
    const QString kv18 = QStringLiteral("ABCabcdefghijk2345");
    for (const RuleCase &c : generalRuleCases())
        checkRule(c, [](bool &isAddress, int &kind, QString &text) {
            int a = 0, b = 0;
            Widget_Device_Add::setDeviceLoginType(isAddress, kind, a, b, text);
        });
    EXPECT_TRUE(Widget_Device_Add::isKvTypeP2P(kv18));
    EXPECT_FALSE(Widget_Device_Add::isKvTypeP2P(kv18 + QLatin1Char('a')));
    KvAppSettings::instance()->company.clear();
}

TEST(DeviceLoginRules, mirad_rules_count_blanks_and_leave_addresses)
{
    for (const MiradCase &c : miradRuleCases()) {
        SCOPED_TRACE(c.text);
        bool isAddress = false;
        int kind = 0;
        int a = 0, b = 0;
        Widget_Device_Add::setMIRADdevLoginType(isAddress, kind, a, b, QString::fromLatin1(c.text));
        EXPECT_EQ(isAddress, c.isAddress);
        EXPECT_EQ(kind, c.kind);
    }
}

// The login dialog's layer reaches the rules only through what start-up
// installs: nothing before, the same table after.
TEST(DeviceLoginRules, installed_seam_gives_the_same_table_as_the_rules)
{
    KvLoginKindRules::install(nullptr);
    bool isAddress = true;
    int kind = -1;
    QString text = QStringLiteral(" zumb1 ");
    EXPECT_FALSE(KvLoginKindRules::deviceLoginType(isAddress, kind, text));
    EXPECT_FALSE(KvLoginKindRules::miradDevLoginType(isAddress, kind, text));
    EXPECT_TRUE(isAddress);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(text, QStringLiteral(" zumb1 "));

    Widget_Device_Add::installLoginKindRules();
    ASSERT_NE(KvLoginKindRules::rules(), nullptr);
    for (const RuleCase &c : generalRuleCases())
        checkRule(c, [](bool &isAddress, int &kind, QString &text) {
            EXPECT_TRUE(KvLoginKindRules::deviceLoginType(isAddress, kind, text));
        });
    KvAppSettings::instance()->company.clear();
    for (const MiradCase &c : miradRuleCases()) {
        SCOPED_TRACE(c.text);
        bool address = false;
        int p2pKind = 0;
        EXPECT_TRUE(KvLoginKindRules::miradDevLoginType(address, p2pKind, QString::fromLatin1(c.text)));
        EXPECT_EQ(address, c.isAddress);
        EXPECT_EQ(p2pKind, c.kind);
    }
    KvLoginKindRules::install(nullptr);
}

// ---- the dialog ------------------------------------------------------------------------------

TEST_F(DeviceAddTest, checks_stop_at_the_first_failing_step_in_order)
{
    DeviceIteminfo *other = addDevice(7, QStringLiteral("Lobby"));
    other->m_address = QStringLiteral("192.168.1.10");
    other->m_port = 9000;
    DeviceIteminfo *p2p = addDevice(8, QStringLiteral("Gate"));
    p2p->m_loginType = 2;
    p2p->m_p2pId = QStringLiteral("ABCDEFGHIJ0123456789");

    struct Case {
        const char *name;
        const char *address;
        const char *port;
        const char *user;
        int protocolIndex; // 0 own, 1 ONVIF
        int loginIndex;    // 0 by address, 1 by P2P id
        int tip;           // string id of the tool tip (0 none)
        int message;       // string id of the message (0 none)
        const char *prefix; // the clashing device's name before the tip
        bool accepted;
    };
    const QList<Case> cases{
        {"", "", "", "", 0, 0, 573, 0, "", false},
        {"a'b", "", "", "admin", 0, 0, 574, 0, "", false},
        {"a'b", "1.2.3.4", "80", "", 0, 0, 576, 0, "", false},
        {"a'b", "1.2.3.4", "80", "admin", 0, 0, 0, 577, "", false},
        {"Lobby", "1.2.3.4", "80", "admin", 0, 0, 578, 0, "", false},
        {"lobby", "1.2.3.4", "80", "admin", 0, 0, 0, 0, "", true},
        {"n", "192.168.001.010", "9000", "admin", 0, 0, 579, 0, "Lobby", false},
        {"n", " 192.168.1.010 ", "9000", "admin", 0, 0, 579, 0, "Lobby", false},
        {"n", "192.168.1.10", "9001", "admin", 0, 0, 0, 0, "", true},
        {"n", "hostname", "80", "admin", 1, 0, 0, 2339, "", false},
        {"n", "1.2.3", "80", "admin", 1, 0, 0, 2339, "", false},
        {"n", "1.2.3.256", "80", "admin", 1, 0, 0, 2339, "", false},
        {"n", "1.2.x.4", "80", "admin", 1, 0, 0, 0, "", true},
        {"n", "ABCDEFGHIJ0123456789", "80", "admin", 0, 1, 579, 0, "Gate", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + c.address);
        hideMessage();
        kvtest::clearToolTip();
        Widget_Device_Add dialog(nullptr, nullptr);
        dialog.setModel(model.get());
        QPointer<DeviceIteminfo> record = dialog.device;
        dialog.show();
        dialog.m_pAgreementType->setCurrentIndex(c.protocolIndex);
        dialog.m_pLoginType->setCurrentIndex(c.loginIndex);
        fill(dialog, QString::fromUtf8(c.name), QString::fromUtf8(c.address), QString::fromLatin1(c.port),
             QString::fromLatin1(c.user));
        QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
        dialog.m_pAddDevice->click();
        EXPECT_EQ(done.size(), c.accepted ? 1 : 0);
        if (c.tip)
            EXPECT_EQ(QToolTip::text(), QString::fromUtf8(c.prefix) + LoadStringFromID(c.tip));
        if (c.message)
            EXPECT_EQ(lastMessage(), LoadStringFromID(c.message));
        if (!c.tip && !c.message && !c.accepted)
            ADD_FAILURE() << "case without outcome";
        if (c.accepted) {
            // The table takes the record: the dialog no longer frees it.
            delete record.data();
        }
    }
    hideMessage();
}

TEST_F(DeviceAddTest, accepted_record_carries_the_fields_and_p2p_kinds)
{
    // A device by address needs its port; a P2P device keeps an empty port
    // field as port 0.
    struct Case {
        int loginIndex;
        const char *typed;
        const char *port;
        int kind;
        const char *address;
        const char *p2pId;
        int storedPort;
    };
    for (const Case &c : QList<Case>{{0, " 10.0.0.5 ", "80", 0, "10.0.0.5", "", 80},
                                     {1, "cam.example.com", "65535", 0, "cam.example.com", "", 65535},
                                     {1, "cam.quiskddns.com", "", 12, "", "cam.quiskddns.com", 0},
                                     {1, " XYZabcdefghijk2345 ", "", 11, "", "XYZabcdefghijk2345", 0}}) {
        SCOPED_TRACE(c.typed);
        Widget_Device_Add dialog(nullptr, nullptr);
        dialog.setModel(model.get());
        dialog.m_pLoginType->setCurrentIndex(c.loginIndex);
        fill(dialog, QStringLiteral(" Cam "), QString::fromLatin1(c.typed), QString::fromLatin1(c.port),
             QStringLiteral(" u "), QStringLiteral(" p "));
        QObject *result = nullptr;
        QObject::connect(&dialog, &Widget_DialogBase::doneRequest, [&](ResultType r, QObject *o) {
            EXPECT_EQ(r, ResultAccepted);
            result = o;
        });
        dialog.m_pAddDevice->click();
        std::unique_ptr<DeviceIteminfo> device(qobject_cast<DeviceIteminfo *>(result));
        ASSERT_TRUE(device);
        EXPECT_EQ(device->m_name, QStringLiteral(" Cam "));
        EXPECT_EQ(device->m_loginType, c.kind);
        EXPECT_EQ(device->m_address, QLatin1String(c.address));
        EXPECT_EQ(device->m_p2pId, QLatin1String(c.p2pId));
        EXPECT_EQ(device->m_port, c.storedPort);
        EXPECT_EQ(device->m_user, QStringLiteral(" u "));
        EXPECT_EQ(device->m_password, QStringLiteral(" p "));
        EXPECT_EQ(device->m_factoryType, 0);
        EXPECT_EQ(device->m_agreementType, LoadStringFromID(567));
        EXPECT_EQ(device->m_p2pIdChecked, c.kind != 0);
    }
}

// Input the device could not be reached with is refused at the field it is
// typed in, with what is wrong, in the add and in the edit dialog; the edited
// device keeps what it had. The port is typed as an operator types it (its
// validator lets 70000 through while it is typed).
TEST_F(DeviceAddTest, unreachable_input_is_refused_with_what_is_wrong_and_the_device_kept)
{
    DeviceIteminfo *edited = addDevice(5, QStringLiteral("Hall"));
    enum Field { None, Name, Address, Port };
    struct Case {
        bool edit;
        const char *name;
        int loginIndex;  // 0 by address, 1 by P2P id
        int protocol;    // protocol data: 0 own, 3 ONVIF
        const char *address;
        const char *port;
        Field field;     // where the refusal is shown (None: accepted)
        int tip;
        int storedPort;
    };
    const QList<Case> cases{
        {false, "n", 0, 0, "127.0.0.9", "70000", Port, 3790, 0},
        {false, "n", 0, 0, "127.0.0.9", "65536", Port, 3790, 0},
        {false, "n", 0, 0, "127.0.0.9", "0", Port, 3790, 0},
        {false, "n", 0, 0, "127.0.0.9", "", Port, 3790, 0},
        {false, "n", 0, 0, "127.0.0.9", "65535", None, 0, 65535},
        {false, "n", 0, 0, "127.0.0.9", "1", None, 0, 1},
        {false, "n", 1, 0, "XYZabcdefghijk2345", "70000", Port, 3790, 0},
        {false, "n", 1, 0, "XYZabcdefghijk2345", "", None, 0, 0},
        {false, "n", 0, 0, "999.999.999.999", "80", Address, 3791, 0},
        {false, "n", 0, 0, "1.2.3", "80", Address, 3791, 0},
        {false, "n", 0, 0, "1.2.3.4.5", "80", Address, 3791, 0},
        {false, "n", 0, 0, "cam_1.example.com", "80", Address, 3791, 0},
        {false, "n", 0, 0, "cam .example.com", "80", Address, 3791, 0},
        {false, "n", 0, 0, "-cam.example.com", "80", Address, 3791, 0},
        // A link-local address names a host only with its interface: without
        // one no connection can be made, and the device was tried for good.
        {false, "n", 0, 0, "fe80::1:2", "80", Address, 4599, 0},
        {false, "n", 0, 0, "fe80::1:2%lo", "80", None, 0, 80},
        {false, "n", 0, 0, "2001:db8::7", "80", None, 0, 80},
        {false, "n", 0, 0, "gggg::1", "80", Address, 3791, 0},
        {false, "n", 0, 0, "cam-7.example.com", "80", None, 0, 80},
        {false, "n", 0, 0, "recorder", "80", None, 0, 80},
        {false, "n", 0, 0, "\xe5\x90\x8d\xe5\x89\x8d.example", "80", None, 0, 80},
        {false, "n", 1, 0, "999.999.999.999", "80", Address, 3791, 0}, // a dot makes it an address
        // So does an IPv6 address, which went to the P2P service as an identifier.
        {false, "n", 1, 0, "2001:db8::7", "80", None, 0, 80},
        {false, "n", 1, 0, "fe80::1", "80", Address, 4599, 0},
        {false, "n", 0, 3, "1.2.x.4", "80", None, 0, 80},
        // Addresses no device has: "this network", the broadcast of every
        // network, multicast and reserved, IPv6's none and multicast. A
        // device added there was tried every few seconds for good (0.0.0.0
        // reaches this machine). Loopback and link-local are hosts' own.
        {false, "n", 0, 0, "0.0.0.0", "80", Address, 4434, 0},
        {false, "n", 0, 0, "0.0.0.9", "80", Address, 4434, 0},
        {false, "n", 0, 0, "255.255.255.255", "80", Address, 4434, 0},
        {false, "n", 0, 0, "224.0.0.251", "80", Address, 4434, 0},
        {false, "n", 0, 0, "240.1.2.3", "80", Address, 4434, 0},
        {false, "n", 0, 0, "::", "80", Address, 4434, 0},
        {false, "n", 0, 0, "ff02::1", "80", Address, 4434, 0},
        {false, "n", 0, 0, "::ffff:255.255.255.255", "80", Address, 4434, 0},
        {false, "n", 0, 3, "0.0.0.0", "80", Address, 4434, 0},
        {false, "n", 0, 0, "223.255.255.254", "80", None, 0, 80},
        {false, "n", 0, 0, "1.0.0.1", "80", None, 0, 80},
        {false, "n", 0, 0, "169.254.10.20", "80", None, 0, 80},
        {false, "n", 0, 0, "::1", "80", None, 0, 80},
        // Spellings the system's resolver reads as an IPv4 address (one to
        // four numbers, octal or hexadecimal): judged as the address they
        // mean, where "0x0" and "0xe0000001" were taken as host names and
        // reached 0.0.0.0 and 224.0.0.1. Another spelling of a host's
        // address is no name either.
        {false, "n", 0, 0, "0x0", "80", Address, 4434, 0},
        {false, "n", 0, 0, "0xe0000001", "80", Address, 4434, 0},
        {false, "n", 0, 0, "0XFFFFFFFF", "80", Address, 4434, 0},
        {false, "n", 0, 0, "0", "80", Address, 4434, 0},
        {false, "n", 0, 0, "4294967295", "80", Address, 4434, 0},
        {false, "n", 0, 0, "0x0.0", "80", Address, 4434, 0},
        {false, "n", 0, 0, "0340.1", "80", Address, 4434, 0},
        {false, "n", 0, 0, "1.2", "80", Address, 3791, 0},
        {false, "n", 0, 0, "0x7f.1", "80", Address, 3791, 0},
        {false, "n", 0, 0, "0xa000001", "80", Address, 3791, 0},
        {false, "n", 0, 0, "0x1e.example", "80", None, 0, 80},
        {false, "n", 0, 0, "cafe0x0", "80", None, 0, 80},
        {true, "Hall", 0, 0, "0.0.0.0", "9000", Address, 4434, 0},
        {false, "   ", 0, 0, "127.0.0.9", "80", Name, 3792, 0},
        {true, "Hall", 0, 0, "10.0.0.6", "70000", Port, 3790, 0},
        {true, "Hall", 0, 0, "999.999.999.999", "9000", Address, 3791, 0},
        {true, "  ", 0, 0, "10.0.0.6", "9000", Name, 3792, 0},
        {true, "Hall", 0, 0, "10.0.0.7", "8000", None, 0, 8000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4")
                         .arg(c.edit ? "edit" : "add", QString::fromUtf8(c.name), QString::fromUtf8(c.address),
                              QLatin1String(c.port))
                         .toStdString());
        kvtest::clearToolTip();
        const QString nameBefore = edited->m_name;
        const QString addressBefore = edited->m_address;
        const quint16 portBefore = edited->m_port;
        Widget_Device_Add dialog(c.edit ? edited : nullptr, nullptr);
        dialog.setModel(model.get());
        QPointer<DeviceIteminfo> record = dialog.device;
        dialog.show();
        dialog.m_pAgreementType->setCurrentIndex(dialog.m_pAgreementType->findData(c.protocol));
        dialog.m_pLoginType->setCurrentIndex(c.loginIndex);
        dialog.m_pDeviceName->setText(QString::fromUtf8(c.name));
        dialog.m_pIpAddress->setText(QString::fromUtf8(c.address));
        dialog.m_pPort->clear();
        QTest::keyClicks(dialog.m_pPort, QLatin1String(c.port));
        ASSERT_EQ(dialog.m_pPort->text(), QLatin1String(c.port)) << "the field did not take the typed port";
        dialog.m_pUserName->setText(QStringLiteral("admin"));
        QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
        dialog.m_pAddDevice->click();
        if (c.field == None) {
            ASSERT_EQ(done.size(), 1);
            EXPECT_EQ(dialog.device->m_port, c.storedPort);
            if (kvaddress::isIpv6Address(QString::fromUtf8(c.address))) {
                EXPECT_EQ(dialog.device->m_loginType, 0);
                EXPECT_EQ(dialog.device->m_address, QString::fromUtf8(c.address));
            }
            if (!c.edit)
                delete record.data();
            continue;
        }
        EXPECT_EQ(done.size(), 0);
        EXPECT_EQ(QToolTip::text(), LoadStringFromID(c.tip));
        QWidget *field = c.field == Name ? static_cast<QWidget *>(dialog.m_pDeviceName)
                         : c.field == Address ? static_cast<QWidget *>(dialog.m_pIpAddress)
                                              : static_cast<QWidget *>(dialog.m_pPort);
        EXPECT_EQ(dialog.focusWidget(), field);
        // The dialog keeps what was typed, the device what it had.
        EXPECT_EQ(dialog.m_pPort->text(), QLatin1String(c.port));
        EXPECT_EQ(edited->m_name, nameBefore);
        EXPECT_EQ(edited->m_address, addressBefore);
        EXPECT_EQ(edited->m_port, portBefore);
    }
}

// An ONVIF camera's login names its address in 39 bytes: a longer one is
// refused at the field, as the user name and password are, where it was
// taken and the camera then refused at every login, never on line and with
// nothing said. A device of the client's own protocol takes longer names.
TEST_F(DeviceAddTest, an_onvif_address_longer_than_its_login_takes_is_refused_at_the_field)
{
    struct Case {
        int protocol;
        const char *address;
        bool accepted;
    };
    const QList<Case> cases{
        {3, "camera-0123456789abc.lobby.site.example", true},   // 39 bytes
        {3, "camera-0123456789abcd.lobby.site.example", false}, // 40
        {3, "camera-0123456789abcdefghijklmnopqrstuvwxyz.lobby.site.example", false},
        // 23 letters, 41 bytes
        {3, "\xe5\x90\x8d\xe5\x89\x8d\xe5\x90\x8d\xe5\x89\x8d\xe5\x90\x8d\xe5\x89\x8d\xe5\x90\x8d\xe5\x89\x8d"
            "\xe5\x90\x8d.lobby.site.ex",
         false},
        // 22 letters, 38 bytes
        {3, "\xe5\x90\x8d\xe5\x89\x8d\xe5\x90\x8d\xe5\x89\x8d\xe5\x90\x8d\xe5\x89\x8d\xe5\x90\x8d\xe5\x89\x8d"
            ".lobby.site.ex",
         true},
        {0, "camera-0123456789abcd.lobby.site.example", true},
    };
    // The field's limit is the login record's: its address and the end.
    static_assert(sizeof(KvNet_Onvif_t::address) == kvaddress::kOnvifAddressBytes + 1, "the ONVIF login's address");
    ASSERT_EQ(QByteArray("camera-0123456789abc.lobby.site.example").size(), kvaddress::kOnvifAddressBytes);
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.protocol).arg(QString::fromUtf8(c.address)).toStdString());
        kvtest::clearToolTip();
        Widget_Device_Add dialog(nullptr, nullptr);
        dialog.setModel(model.get());
        QPointer<DeviceIteminfo> record = dialog.device;
        dialog.show();
        dialog.m_pAgreementType->setCurrentIndex(dialog.m_pAgreementType->findData(c.protocol));
        fill(dialog, QStringLiteral("Cam"), QString::fromUtf8(c.address), QStringLiteral("80"), QStringLiteral("admin"));
        QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
        dialog.m_pAddDevice->click();
        if (c.accepted) {
            ASSERT_EQ(done.size(), 1);
            EXPECT_EQ(dialog.device->m_address, QString::fromUtf8(c.address));
            delete record.data();
            continue;
        }
        EXPECT_EQ(done.size(), 0);
        EXPECT_EQ(QToolTip::text(), LoadStringFromID(4431).arg(39));
        EXPECT_EQ(dialog.focusWidget(), dialog.m_pIpAddress);
    }
}

TEST_F(DeviceAddTest, p2p_login_type_selects_the_own_protocol_and_port_kind_sets_defaults)
{
    Widget_Device_Add dialog(nullptr, nullptr);
        dialog.setModel(model.get());
    dialog.m_pAgreementType->setCurrentIndex(dialog.m_pAgreementType->findData(3));
    dialog.m_pLoginType->setCurrentIndex(1);
    EXPECT_EQ(dialog.m_pAgreementType->currentData().toInt(), 0);
    EXPECT_FALSE(dialog.m_pAgreementType->isEnabled());
    EXPECT_EQ(dialog.labIp->text(), LoadStringFromID(580));
    struct Case {
        const char *edition;
        int kind;
        const char *port;
        int label;
    };
    for (const Case &c : QList<Case>{{"", 2, "9000", 582}, {"PURVANE", 2, "9555", 582}, {"", 1, "443", 2604},
                                     {"", 0, "80", 2030}, {"TOLVA", 0, "85", 2030}}) {
        SCOPED_TRACE(c.edition);
        settings()->company = QLatin1String(c.edition);
        dialog.changePortLabText(c.kind);
        EXPECT_EQ(dialog.m_pPort->text(), QLatin1String(c.port));
        EXPECT_EQ(dialog.labPort->text(), LoadStringFromID(c.label));
    }
}

// The first edit keeps the letters the operator typed wherever the cursor
// stood, not the last letter of the whole text: a new password typed after
// Home took the stored password's last letter in place of its first ("x",
// Home, "abc" gave "xbc"), and the device then refused the login.
TEST_F(DeviceAddTest, the_first_edit_keeps_the_letters_typed_wherever_the_cursor_was)
{
    const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80");
    struct Case {
        const char *why;
        const char *stored;
        QList<Qt::Key> moves; // before typing
        QString typed;
        QString left;
    };
    const QList<Case> cases{
        {"after Home", "x", {Qt::Key_Home}, QStringLiteral("abc"), QStringLiteral("abc")},
        {"after Home, a longer password", "secret", {Qt::Key_Home}, QStringLiteral("abc"), QStringLiteral("abc")},
        {"inside", "secret", {Qt::Key_Home, Qt::Key_Right, Qt::Key_Right}, QStringLiteral("Zq"), QStringLiteral("Zq")},
        {"at the end", "secret", {Qt::Key_End}, QStringLiteral("ab"), QStringLiteral("ab")},
        {"the stored letter again", "x", {Qt::Key_Home}, QStringLiteral("x"), QStringLiteral("x")},
        {"a letter of two units after Home", "secret", {Qt::Key_Home}, smile, smile},
        // A deletion starts afresh; what is typed then is the operator's own.
        {"a deletion first", "secret", {Qt::Key_End, Qt::Key_Backspace}, QStringLiteral("ab"), QStringLiteral("ab")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        DeviceIteminfo *device = addDevice(3, QStringLiteral("Hall %1").arg(c.why));
        device->m_password = QLatin1String(c.stored);
        Widget_Device_Add dialog(device, nullptr);
        dialog.setModel(model.get());
        dialog.show();
        kvLineEdit *field = dialog.m_plinepassword;
        ASSERT_EQ(field->text(), QLatin1String(c.stored));
        field->setFocus();
        for (Qt::Key key : c.moves)
            QTest::keyClick(field, key);
        for (int i = 0; i < c.typed.size(); ++i) {
            // A letter of two UTF-16 units comes as one key event.
            const bool pair = c.typed.at(i).isHighSurrogate() && i + 1 < c.typed.size();
            const QString letter = c.typed.mid(i, pair ? 2 : 1);
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, letter, Qt::NoModifier);
            i += pair ? 1 : 0;
        }
        EXPECT_EQ(field->text(), c.left);
    }
}

// Edit Device tells why a device whose host name did not resolve is off
// line (the name server did not know it, or did not answer), with the name,
// as the device tree does; a device that was reached keeps its state text.
TEST_F(DeviceAddTest, edit_device_names_a_host_name_that_did_not_resolve)
{
    using Lookup = DeviceIteminfo::NameLookup;
    struct Case {
        const char *name;
        Lookup lookup;
        bool logined;
        int connectStatus;
        int text;
        bool withName;
    };
    const Case cases[] = {
        {"not known", Lookup::NotKnown, false, 7, 4745, true},
        {"name server silent", Lookup::NoAnswer, false, 7, 4746, true},
        {"resolved, off line", Lookup::Held, false, 7, 64, false},
        {"resolved, logged in", Lookup::Held, true, 1, 68, false},
    };
    DeviceIteminfo *device = addDevice(3, QStringLiteral("Gate"));
    device->m_address = QStringLiteral("gate.cameras.test");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device->m_nameLookup = c.lookup;
        device->m_logined = c.logined;
        device->m_connectStatus = c.connectStatus;
        Widget_Device_Add dialog(device, nullptr);
        dialog.setModel(model.get());
        dialog.show();
        const QString said = c.withName ? LoadStringFromID(c.text).arg(device->m_address) : LoadStringFromID(c.text);
        EXPECT_EQ(dialog.m_pDevLoginStatus->text(), said);
        if (c.lookup == Lookup::NotKnown)
            save(dialog, "device_edit_host_not_known");
    }
    device->m_nameLookup = Lookup::Held;
    device->m_logined = false;
}

TEST_F(DeviceAddTest, edit_mode_masks_the_password_until_the_first_edit)
{
    DeviceIteminfo *device = addDevice(3, QStringLiteral("Hall"));
    device->m_password = QStringLiteral("secret");
    device->m_connectStatus = 1;
    struct Case {
        const char *edited;
        const char *left;
    };
    for (const Case &c : QList<Case>{{"secretx", "x"}, {"secre", ""}, {"z", ""}}) {
        SCOPED_TRACE(c.edited);
        Widget_Device_Add dialog(device, nullptr);
        dialog.setModel(model.get());
        dialog.show();
        EXPECT_EQ(dialog.m_plinepassword->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog.m_plinepassword->text(), QStringLiteral("secret"));
        EXPECT_FALSE(dialog.eyeAction()->isVisible());
        EXPECT_EQ(dialog.m_pAddDevice->text(), LoadStringFromID(2112));
        EXPECT_EQ(dialog.m_pDevLoginStatus->text(), LoadStringFromID(68));
        dialog.m_plinepassword->setText(QLatin1String(c.edited));
        emit dialog.m_plinepassword->textEdited(QLatin1String(c.edited));
        EXPECT_EQ(dialog.m_plinepassword->text(), QLatin1String(c.left));
        EXPECT_TRUE(dialog.eyeAction()->isVisible());
        // Later edits are the operator's own.
        dialog.m_plinepassword->setText(QStringLiteral("ab"));
        emit dialog.m_plinepassword->textEdited(QStringLiteral("ab"));
        EXPECT_EQ(dialog.m_plinepassword->text(), QStringLiteral("ab"));
        dialog.ShowpassWord();
        EXPECT_EQ(dialog.m_plinepassword->echoMode(), QLineEdit::Normal);
        dialog.ShowpassWord();
        EXPECT_EQ(dialog.m_plinepassword->echoMode(), QLineEdit::Password);
    }
    // Its own name is no clash; the name-changed flag follows the field.
    Widget_Device_Add dialog(device, nullptr);
        dialog.setModel(model.get());
    QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
    dialog.m_pAddDevice->click();
    ASSERT_EQ(done.size(), 1);
    EXPECT_FALSE(dialog.m_bNameChanged);
    Widget_Device_Add renamed(device, nullptr);
    renamed.setModel(model.get());
    renamed.m_pDeviceName->setText(QStringLiteral("Hall 2"));
    renamed.m_pAddDevice->click();
    EXPECT_TRUE(renamed.m_bNameChanged);
    EXPECT_EQ(device->m_name, QStringLiteral("Hall 2"));
}

TEST_F(DeviceAddTest, blocked_device_counts_down_in_the_status_line)
{
    DeviceIteminfo *device = addDevice(4, QStringLiteral("Locked"));
    device->m_connectStatus = Widget_Device_Add::kLockedState;
    device->m_loginLimitCount = QStringLiteral("5");
    device->m_lockSeconds = QStringLiteral("2");
    Widget_Device_Add dialog(device, nullptr);
        dialog.setModel(model.get());
    ASSERT_TRUE(dialog.lockTimer()->isActive());
    save(dialog, "device_edit_locked");
    QStringList lines;
    for (int i = 0; i < 3; ++i) {
        QMetaObject::invokeMethod(dialog.lockTimer(), "timeout");
        lines << dialog.m_pDevLoginStatus->text();
    }
    const QString text = LoadStringFromID(1192);
    EXPECT_EQ(lines, (QStringList{text.arg(QStringLiteral("5"), QStringLiteral("2")),
                                  text.arg(QStringLiteral("5"), QStringLiteral("1")),
                                  text.arg(QStringLiteral("5"), QStringLiteral("0"))}));
    EXPECT_FALSE(dialog.lockTimer()->isActive());
    EXPECT_EQ(device->m_lockSeconds, QStringLiteral("0"));
}

TEST_F(DeviceAddTest, tolva_add_waits_thirty_ticks_then_fails)
{
    settings()->company = QStringLiteral("TOLVA");
    Widget_Device_Add dialog(nullptr, nullptr);
        dialog.setModel(model.get());
    EXPECT_EQ(dialog.m_pLoginType->currentIndex(), 1);
    fill(dialog, QStringLiteral("T1"), QStringLiteral("XYZabcdefghijk2345"), QStringLiteral("85"));
    QSignalSpy handed(&dialog, &Widget_Device_Add::SendAddDevSig);
    QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
    dialog.m_pAddDevice->click();
    ASSERT_EQ(handed.size(), 1);
    std::unique_ptr<DeviceIteminfo> record(dialog.device); // the table would own it
    EXPECT_FALSE(dialog.m_pAddDevice->isEnabled());
    EXPECT_EQ(dialog.m_labtime->text(), LoadStringFromID(2778));
    EXPECT_TRUE(dialog.waitTimer()->isActive());
    save(dialog, "device_add_tolva_waiting");
    hideMessage();
    for (int i = 0; i < Widget_Device_Add::kWaitTicks - 1; ++i)
        dialog.ShowCountDown();
    EXPECT_TRUE(done.isEmpty());
    dialog.ShowCountDown();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultCancelled);
    EXPECT_EQ(lastMessage(), LoadStringFromID(2775));
    EXPECT_FALSE(dialog.waitTimer()->isActive());
    hideMessage();
}

TEST_F(DeviceAddTest, tolva_add_ends_with_zero_when_the_device_comes_online)
{
    settings()->company = QStringLiteral("TOLVA");
    Widget_Device_Add dialog(nullptr, nullptr);
        dialog.setModel(model.get());
    fill(dialog, QStringLiteral("T2"), QStringLiteral("XYZabcdefghijk2346"), QStringLiteral("85"));
    QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
    dialog.m_pAddDevice->click();
    std::unique_ptr<DeviceIteminfo> record(dialog.device);
    emit record->webConnectstatus(0); // still connecting, no error: keep waiting
    EXPECT_TRUE(done.isEmpty());
    record->m_connectStatus = 1;
    emit record->webConnectstatus(1);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultConfirmed);
}

// The TOLVA add waits for the device's login: one that failed because its
// host name did not resolve ends with the cause and the name, not the bare
// failure, also when the retry that ran out the wait was still looking the
// name up; a retry that reached the device and was refused, or a device
// never looked up by name, ends with the failure as before.
TEST_F(DeviceAddTest, tolva_add_of_a_host_name_that_did_not_resolve_ends_with_the_cause)
{
    struct Case {
        const char *name;
        const char *host;
        QStringList statuses; // as the device's login reports them, in order
        int text;
        bool withName;
        const char *picture;
    };
    const Case cases[] = {
        {"not known", "front-door.cameras.test", {"connecting", "host not found", "connect fail"}, 4745, true,
         "device_add_tolva_host_not_known"},
        {"not known, a long name", "nvr01.headquartersbuilding.example.com",
         {"connecting", "host not found", "connect fail"}, 4745, true, "device_add_tolva_long_host_not_known"},
        {"name server silent, retry still looking", "front-door.cameras.test",
         {"connecting", "name server no answer", "connect fail", "connecting"}, 4746, true,
         "device_add_tolva_name_server_silent"},
        {"resolved on the retry, refused", "front-door.cameras.test",
         {"connecting", "host not found", "connect fail", "connecting", "user or password error"}, 2775, false,
         nullptr},
        {"resolved, never reached", "front-door.cameras.test", {"connecting", "connect fail"}, 2775, false, nullptr},
    };
    settings()->company = QStringLiteral("TOLVA");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString host = QLatin1String(c.host);
        hideMessage();
        Widget_Device_Add dialog(nullptr, nullptr);
        dialog.setModel(model.get());
        dialog.m_pLoginType->setCurrentIndex(0);
        fill(dialog, QStringLiteral("Front door"), host, QStringLiteral("9000"));
        QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
        dialog.m_pAddDevice->click();
        ASSERT_TRUE(dialog.waitTimer()->isActive()) << lastMessage().toStdString();
        std::unique_ptr<DeviceIteminfo> record(dialog.device); // the table would own it
        ASSERT_EQ(record->m_address, host);
        for (const QString &status : c.statuses)
            record->updateInfoByOthers(status, nullptr);
        for (int i = 0; done.isEmpty() && i < Widget_Device_Add::kWaitTicks; ++i)
            dialog.ShowCountDown();
        ASSERT_EQ(done.size(), 1);
        EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultCancelled);
        const QString said = c.withName ? LoadStringFromID(c.text).arg(host) : LoadStringFromID(c.text);
        // What the operator reads (the name may break after its dots).
        EXPECT_EQ(lastMessage().remove(QChar(0x200B)), said);
        if (c.picture) {
            Model_MsgHelper *m = Msg();
            ASSERT_TRUE(m && m->popup());
            save(*m->popup(), c.picture);
            QLabel *label = m->popup()->textLabel();
            const QRect used = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 10000),
                                                                 Qt::TextWordWrap | Qt::AlignHCenter, label->text());
            EXPECT_LE(used.width(), label->width()) << "the text runs past the message's edge";
            EXPECT_LE(used.height(), label->height()) << "the text's end is cut";
            EXPECT_LE(label->geometry().bottom(), m->popup()->height()) << "the text's end is cut";
        }
        hideMessage();
    }
}

TEST_F(DeviceAddTest, cancelled_add_frees_its_record_and_pictures_show_the_forms)
{
    QPointer<DeviceIteminfo> record;
    {
        Widget_Device_Add dialog(nullptr, nullptr);
        dialog.setModel(model.get());
        record = dialog.device;
        save(dialog, "device_add_dialog");
        for (QLabel *label : dialog.findChildren<QLabel *>()) {
            if (!label->text().isEmpty() && !label->wordWrap())
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
        }
        QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
        dialog.m_pCancel->click();
        ASSERT_EQ(done.size(), 1);
        EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultCancelled);
    }
    EXPECT_TRUE(record.isNull());
    DeviceIteminfo *device = addDevice(5, QStringLiteral("Edit me"));
    device->m_checkSelPortType = true;
    device->m_loginPortType = 2;
    device->m_connectStatus = 15;
    Widget_Device_Add edit(device, nullptr);
    edit.setModel(model.get());
    EXPECT_TRUE(edit.m_pComPortType->isVisibleTo(&edit));
    EXPECT_EQ(edit.labPort->text(), LoadStringFromID(582));
    EXPECT_EQ(edit.m_pDevLoginStatus->text(), LoadStringFromID(1693));
    save(edit, "device_edit_dialog");
}

// The port's label says what the dialog knows of the port: in the add dialog
// (the port is tried as either kind until a login tells) the plain label, in
// the edit dialog the kind the device's login found; the port-kind check box
// stands beside its label, where the fields begin.
struct PortLabelCase {
    const char *name;
    bool edit;
    int loginPortType;
    int label;
};

class PortLabel : public DeviceAddTest, public ::testing::WithParamInterface<PortLabelCase> {};

TEST_P(PortLabel, says_the_kind_the_dialog_knows)
{
    const PortLabelCase &c = GetParam();
    DeviceIteminfo *device = nullptr;
    if (c.edit) {
        device = addDevice(7, QStringLiteral("Simulated recorder"));
        device->m_loginPortType = c.loginPortType;
        device->m_checkSelPortType = false;
    }
    Widget_Device_Add dialog(device, nullptr);
    dialog.setModel(model.get());
    save(dialog, (std::string("device_port_label_") + c.name).c_str());
    EXPECT_EQ(dialog.labPort->text(), LoadStringFromID(c.label));
    if (c.edit) {
        ASSERT_TRUE(dialog.m_ChePortType->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.m_pComPortType->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.m_ChePortType->geometry().left(), dialog.m_pPort->geometry().left());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PortLabel,
                         ::testing::Values(PortLabelCase{"add", false, 3, 1753},
                                           PortLabelCase{"edit_media", true, 2, 582},
                                           PortLabelCase{"edit_https", true, 1, 2604},
                                           PortLabelCase{"edit_http", true, 0, 2030},
                                           PortLabelCase{"edit_untold", true, 3, 1753}),
                         [](const ::testing::TestParamInfo<PortLabelCase> &i) { return std::string(i.param.name); });

// ---- the adding pipeline -----------------------------------------------------------------------


TEST_F(PipelineTest, dialog_device_lands_in_base_db_tree_and_model_with_its_channels)
{
    widget_device_table::setDeviceDialogFactory([](DeviceIteminfo *device, QWidget *parent) {
        return new Widget_Device_Add(device, parent);
    });
    kvwidgets::setDialogRunner([](Dialog_Base *dialog) {
        auto *add = qobject_cast<Widget_Device_Add *>(dialog->contentWidget());
        if (!add)
            return int(ResultCancelled);
        add->m_pDeviceName->setText(QStringLiteral("Front"));
        add->m_pIpAddress->setText(QStringLiteral("127.0.0.1"));
        add->m_pPort->setText(QStringLiteral("9000"));
        add->m_pUserName->setText(QStringLiteral("admin"));
        add->device->m_channelNum = 8;
        add->device->m_analogNum = 4;
        add->m_pAddDevice->click();
        return dialog->result();
    });
    widget_device_table tab(nullptr, model.get());
    ASSERT_TRUE(tab.addDevice());
    ASSERT_TRUE(waitDone(tab));
    widget_device_table::setDeviceDialogFactory(nullptr);

    ASSERT_EQ(model->devices().size(), 1);
    DeviceIteminfo *device = model->devices().first();
    EXPECT_NE(device->m_id, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT Name, Address, Port FROM TDevice")),
              QStringList{QStringLiteral("Front|127.0.0.1|9000")});
    const QStringList groups = rows(QStringLiteral("SELECT ID, Name, ParentID FROM TGroup WHERE Name = 'Front'"));
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.first(), QStringLiteral("%1|Front|1").arg(device->m_groupId));
    const QStringList channels =
        rows(QStringLiteral("SELECT Name, NO, GroupID, DeviceID FROM TGroupChannel ORDER BY NO"));
    QStringList expected;
    for (int i = 0; i < 8; ++i)
        expected << QStringLiteral("%1%2|%3|%4|%5")
                        .arg(LoadStringFromID(i < 4 ? 1051 : 1052))
                        .arg(i < 4 ? i + 1 : i - 3)
                        .arg(i)
                        .arg(device->m_groupId)
                        .arg(device->m_id);
    EXPECT_EQ(channels, expected);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM TChannelRight")), QStringList{QStringLiteral("16")});
    // The tree holds the group and its channels; the alarm step ran after the model took the device.
    kvGroupData *group = tree->getGroupByGrpID(device->m_groupId);
    ASSERT_NE(group, nullptr);
    device->m_devType = 1; // typed as after its login: the tree lists its channels
    EXPECT_EQ(tree->getAllChannel(kvTreeModel::chType(0)).size(), 8);
    QMutexLocker lock(&hooks.mutex);
    EXPECT_EQ(hooks.calls, 1);
    EXPECT_TRUE(hooks.dbGiven);
    EXPECT_EQ(hooks.channelIds.size(), 8);
    EXPECT_FALSE(hooks.channelIds.contains(0));
    EXPECT_EQ(hooks.modelRowsAtCall, 1);
    EXPECT_EQ(hooks.loginsAtCall, 1); // one device logs in at once
}

// A commit that fails (another connection holds base.db, past the client's
// wait for it) adds nothing: no row, no device in the table or the tree, no
// login, and the operator is told. The next add, once the file is free,
// goes through on the same connection.
TEST_F(PipelineTest, a_device_whose_commit_fails_is_not_added_and_the_operator_is_told)
{
    widget_device_table::setDeviceDialogFactory([](DeviceIteminfo *device, QWidget *parent) {
        return new Widget_Device_Add(device, parent);
    });
    QString typedName;
    kvwidgets::setDialogRunner([&typedName](Dialog_Base *dialog) {
        auto *add = qobject_cast<Widget_Device_Add *>(dialog->contentWidget());
        if (!add)
            return int(ResultCancelled);
        add->m_pDeviceName->setText(typedName);
        add->m_pIpAddress->setText(QStringLiteral("127.0.0.1"));
        add->m_pPort->setText(typedName == QLatin1String("Held") ? QStringLiteral("9000") : QStringLiteral("9001"));
        add->m_pUserName->setText(QStringLiteral("admin"));
        add->device->m_channelNum = 2;
        add->m_pAddDevice->click();
        return dialog->result();
    });
    widget_device_table tab(nullptr, model.get());
    const int loginsBefore = FakeSdk::instance().count("kv_device_login_ex");

    // A reader's open transaction keeps the commit from taking the file.
    holdBase();
    hideMessage();
    typedName = QStringLiteral("Held");
    ASSERT_TRUE(tab.addDevice());
    ASSERT_TRUE(kvtest::waitUntil([&] { return tab.pendingDevices().isEmpty(); }, 30000));
    EXPECT_EQ(lastMessage(), LoadStringFromID(3788));
    releaseBase();

    EXPECT_TRUE(model->devices().isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("SELECT Name FROM TDevice")).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("SELECT Name FROM TGroup WHERE Name = 'Held'")).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("SELECT NO FROM TGroupChannel")).isEmpty());
    EXPECT_EQ(tree->getAllChannel(kvTreeModel::chType(0)).size(), 0);
    EXPECT_EQ(FakeSdk::instance().count("kv_device_login_ex"), loginsBefore);
    {
        QMutexLocker lock(&hooks.mutex);
        EXPECT_TRUE(hooks.channelIds.isEmpty());
    }

    hideMessage();
    typedName = QStringLiteral("Free");
    ASSERT_TRUE(tab.addDevice());
    ASSERT_TRUE(waitDone(tab));
    widget_device_table::setDeviceDialogFactory(nullptr);
    EXPECT_NE(lastMessage(), LoadStringFromID(3788));
    ASSERT_EQ(model->devices().size(), 1);
    EXPECT_NE(model->devices().first()->m_id, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT Name, Port FROM TDevice")), QStringList{QStringLiteral("Free|9001")});
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM TGroupChannel")), QStringList{QStringLiteral("2")});
}

// One device typed by address and one by P2P identifier through the dialog:
// each shows as a row of the device table, a group with its channels in the
// tree and its rows in base.db.
TEST_F(PipelineTest, devices_added_by_address_and_by_p2p_id_show_in_table_tree_and_base_db)
{
    struct Typed {
        const char *name;
        int loginIndex;
        const char *address;
        int channels;
    };
    const QList<Typed> typed{{"Front", 0, "127.0.0.7", 3}, {"Yard", 1, " XYZabcdefghijk2345 ", 2}};
    widget_device_table::setDeviceDialogFactory([](DeviceIteminfo *device, QWidget *parent) {
        return new Widget_Device_Add(device, parent);
    });
    widget_device_table tab(nullptr, model.get());
    for (const Typed &t : typed) {
        SCOPED_TRACE(t.name);
        kvwidgets::setDialogRunner([&t](Dialog_Base *dialog) {
            auto *add = qobject_cast<Widget_Device_Add *>(dialog->contentWidget());
            if (!add)
                return int(ResultCancelled);
            add->m_pLoginType->setCurrentIndex(t.loginIndex);
            add->m_pDeviceName->setText(QString::fromLatin1(t.name));
            add->m_pIpAddress->setText(QString::fromLatin1(t.address));
            add->m_pPort->setText(QStringLiteral("9000"));
            add->m_pUserName->setText(QStringLiteral("admin"));
            add->device->m_channelNum = t.channels;
            add->m_pAddDevice->click();
            return dialog->result();
        });
        ASSERT_TRUE(tab.addDevice());
        ASSERT_TRUE(waitDone(tab));
    }
    widget_device_table::setDeviceDialogFactory(nullptr);

    EXPECT_EQ(rows(QStringLiteral("SELECT Name, Address, P2PID, LoginType FROM TDevice ORDER BY Name")),
              (QStringList{QStringLiteral("Front|127.0.0.7||0"), QStringLiteral("Yard||XYZabcdefghijk2345|11")}));
    ASSERT_EQ(tab.proxy()->rowCount(), 2);
    QStringList tableNames;
    for (int row = 0; row < tab.proxy()->rowCount(); ++row)
        tableNames << tab.proxy()->index(row, KvEquipmentModel::ColName).data().toString();
    tableNames.sort();
    EXPECT_EQ(tableNames, (QStringList{QStringLiteral("Front"), QStringLiteral("Yard")}));
    for (const Typed &t : typed) {
        SCOPED_TRACE(t.name);
        DeviceIteminfo *device = nullptr;
        for (DeviceIteminfo *d : model->devices())
            if (d->m_name == QLatin1String(t.name))
                device = d;
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(rows(QStringLiteral("SELECT Name, ParentID FROM TGroup WHERE ID = %1").arg(device->m_groupId)),
                  QStringList{QStringLiteral("%1|1").arg(QLatin1String(t.name))});
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM TGroupChannel WHERE GroupID = %1 AND DeviceID = %2")
                           .arg(device->m_groupId)
                           .arg(device->m_id)),
                  QStringList{QString::number(t.channels)});
        kvGroupData *group = tree->getGroupByGrpID(device->m_groupId);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->itemName(), QLatin1String(t.name));
        int channels = 0;
        for (kvItemData *child : group->children())
            channels += qobject_cast<kvChannelData *>(child) ? 1 : 0;
        EXPECT_EQ(channels, t.channels);
    }
}

TEST_F(PipelineTest, thirty_one_found_devices_wait_for_the_paced_login_and_get_free_names)
{
    addDevice(900, QStringLiteral("Cam"));
    QList<KvEquipment *> found;
    for (int i = 0; i < 31; ++i) {
        auto *item = new KvEquipment;
        item->deviceName = i < 3 ? QStringLiteral("Cam") : QStringLiteral("Dev%1").arg(i);
        item->ipAddress = QStringLiteral("127.0.1.%1").arg(i + 1);
        item->webPort = 80;
        item->mediaPort = 9000;
        item->factoryType = i == 3 ? 1 : 0;
        item->channelNumber = 1;
        item->user = QStringLiteral("admin");
        found << item;
    }
    widget_device_table tab(nullptr, model.get());
    tab.addOnlineDevice(found, QPoint(10, 10));
    ASSERT_TRUE(waitDone(tab));
    qDeleteAll(found);

    EXPECT_EQ(model->devices().size(), 32);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM TDevice")), QStringList{QStringLiteral("31")});
    EXPECT_EQ(rows(QStringLiteral("SELECT Name FROM TDevice WHERE Name LIKE 'Cam%' ORDER BY ID")),
              (QStringList{QStringLiteral("Cam(1)"), QStringLiteral("Cam(2)"), QStringLiteral("Cam(3)")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Port FROM TDevice WHERE Address = '127.0.1.4'")),
              QStringList{QStringLiteral("9000")});
    EXPECT_EQ(rows(QStringLiteral("SELECT Port FROM TDevice WHERE Address = '127.0.1.5'")),
              QStringList{QStringLiteral("80")});
    QMutexLocker lock(&hooks.mutex);
    EXPECT_EQ(hooks.loginsAtCall, 0); // none logged in at operation 4
    EXPECT_EQ(hooks.modelRowsAtCall, 32);
    EXPECT_TRUE(model->loginTimer()->isActive());
    model->loginTimer()->stop();
}

// Found devices that reported a P2P ID log in by it in the TOLVA edition (the
// online model marks them), by address elsewhere; the stored login type is
// the P2P kind of the ID.
TEST_F(PipelineTest, found_devices_with_a_p2p_id_are_stored_with_its_kind_in_the_tolva_edition)
{
    struct Case {
        const char *name;
        bool tolva;
        QStringList rows; // Name|P2PID|LoginType, by name
    };
    const QList<Case> cases{
        {"tolva", true, {"Gate|XYZabcdefghijk2345|11", "Yard||0"}},
        {"other", false, {"Gate|XYZabcdefghijk2345|0", "Yard||0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings()->isTolva = c.tolva;
        KvOnlineDevicesModel online; // takes the edition from the settings
        DevinceInfo gate;
        gate.ip = QStringLiteral("127.0.2.1");
        gate.name = QStringLiteral("Gate");
        gate.p2pId = QStringLiteral("XYZabcdefghijk2345");
        gate.mediaPort = 9000;
        gate.channelNum = 1;
        DevinceInfo yard = gate;
        yard.ip = QStringLiteral("127.0.2.2");
        yard.name = QStringLiteral("Yard");
        yard.p2pId.clear();
        online.addDevice(&gate);
        online.addDevice(&yard);
        {
            // The tab goes before the profile's model does.
            widget_device_table tab(nullptr, model.get());
            tab.addOnlineDevice(online.toList(), QPoint(10, 10));
            ASSERT_TRUE(waitDone(tab));
            EXPECT_EQ(rows(QStringLiteral("SELECT Name, P2PID, LoginType FROM TDevice ORDER BY Name")), c.rows);
        }
        settings()->isTolva = false;
        endProfile();
        startProfile();
    }
}

// The start-up wizard's add in the TOLVA edition: the dialog adds the device
// itself and the table opens its live view once, or removes it again; the
// wizard opens nothing more.
TEST_F(PipelineTest, tolva_wizard_add_opens_the_live_view_of_the_added_device_once)
{
    struct Case {
        const char *name;
        bool online; // the device comes online; else the wait runs out
        int opened;
        int listed;
    };
    const QList<Case> cases{{"online", true, 1, 1}, {"silent", false, 0, 0}};
    widget_device_table::setDeviceDialogFactory([](DeviceIteminfo *device, QWidget *parent) {
        return new Widget_Device_Add(device, parent);
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings()->company = QStringLiteral("TOLVA");
        settings()->isTolva = true;
        QList<DeviceIteminfo *> opened;
        KvEquipmentmanagement::setLiveViewOpener([&opened](DeviceIteminfo *device) { opened << device; });
        DeviceIteminfo *handed = nullptr;
        kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
            auto *add = qobject_cast<Widget_Device_Add *>(dialog->contentWidget());
            if (!add)
                return int(ResultCancelled);
            fill(*add, QStringLiteral("Porch"), QStringLiteral("XYZabcdefghijk2399"), QStringLiteral("85"));
            add->m_pAddDevice->click();
            handed = add->device;
            // The dialog follows the device once the list holds it.
            kvtest::waitUntil([&] { return model->devices().contains(handed); }, 10000);
            if (c.online) {
                handed->m_connectStatus = 1;
                emit handed->webConnectstatus(1);
            } else {
                for (int i = 0; i < Widget_Device_Add::kWaitTicks; ++i)
                    add->ShowCountDown();
            }
            return dialog->result();
        });
        {
            KvEquipmentmanagement page(nullptr, model.get());
            page.OpenWizard(false);
            ASSERT_NE(handed, nullptr);
            EXPECT_EQ(opened.size(), c.opened);
            if (!opened.isEmpty()) {
                EXPECT_EQ(opened.first(), handed);
            }
            ASSERT_TRUE(kvtest::waitUntil([&] { return model->devices().size() == c.listed; }, 10000));
        }
        hideMessage();
        kvwidgets::setDialogRunner(nullptr);
        KvEquipmentmanagement::setLiveViewOpener(nullptr);
        settings()->isTolva = false;
        settings()->company.clear();
        endProfile();
        startProfile();
    }
    widget_device_table::setDeviceDialogFactory(nullptr);
}
