// The initialisation page of a found device: which rows a record shows, the
// checks of the entries, the camera activation password placeholder and
// what the page hands back to the tab.
#include "Dialog_Base.h"
#include "KvAlarmConfigBtn.h"
#include "KvMulticastExchange.h"
#include "Model_MsgHelper.h"
#include "KvTestSupport.h"
#include "PasswordTestAids.h"
#include "Widget_CipherStrength.h"
#include "kvLineEdit.h"
#include "widget_Device_Initialize.h"
#include "widget_syncipc_warning.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QFocusEvent>

namespace {

// Drives widget_Device_Initialize through its own controls: a test fills a DevinceInfo record,
// hands it over with setCurNet, types into the fields and, where acceptance matters, clicks OK.
// The verdict comes back through the doneRequest signal and the text of the shared message popup.
// The results come back through GetParamInfo, which also writes into the very record the page was
// given. Record and popup therefore outlive a single page, and what one page left in them is still
// there when the next one is built.
constexpr quint64 kRecorderCode = Q_UINT64_C(0x4B76030000000000);
constexpr quint64 kCameraCode = Q_UINT64_C(0x4B76040000000000);
constexpr quint64 kSwitch8Code = Q_UINT64_C(0x4B760700012F0901);
constexpr quint64 kSwitch16Code = Q_UINT64_C(0x4B76070001331802);

// The page keeps working on this record through the pointer given to setCurNet, so the record has
// to outlive the pages of a test. GoogleTest builds a new fixture object for each test, so a test
// may change the record freely without affecting the next one.
class DeviceInitialize : public PasswordPages {
protected:
    void SetUp() override
    {
        PasswordPages::SetUp();
        // A popup left over from an earlier test may still hold its text, and shownMessage() would
        // then report that text as if this test had raised it.
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        record.ip = QStringLiteral("192.168.1.64");
        record.netmask = QStringLiteral("255.255.255.0");
        record.gateway = QStringLiteral("192.168.1.1");
        record.networkMode = QStringLiteral("static");
        record.deviceTypeCode = kRecorderCode;
        // With this version the page accepts the device password without asking for a camera
        // password, as entry_checks_in_order relies on. Tests that need the camera rows switch the
        // version to V8.3.0.
        record.version = QStringLiteral("V5.1.0-20200101");
        // These four values form the rule the typed passwords are measured against. "abcd1234"
        // meets it with 8 characters of two types, while "abc" misses both the length and the
        // number of types.
        record.pwdMinLen = 8;
        record.pwdMaxLen = 16;
        record.pwdRuleCount = 2;
        record.pwdCharTypes = QStringList{QStringLiteral("alpha"), QStringLiteral("digit")};
    }
    // Without a popup the result is an empty string, so a test that waits for a message fails in
    // its comparison instead of crashing.
    static QString shownMessage() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }
    // Presses OK and tells whether the page accepted.
    static bool accepts(widget_Device_Initialize &page)
    {
        // The spy has to be connected before the click, because doneRequest is emitted while
        // click() is still running.
        QSignalSpy done(&page, &Widget_DialogBase::doneRequest);
        page.modifyButton()->click();
        // The count is tested first, so the argument is not read from an empty list when the page
        // refused. A second doneRequest for one click would also count as a failure.
        return done.count() == 1 && done.at(0).at(0).value<ResultType>() == ResultAccepted;
    }
    // What GetParamInfo returns through its reference arguments. The device pointer starts as
    // null, so a page that does not set it shows up when it is compared with the record.
    struct Collected {
        QString user;
        QString password;
        DevinceInfo *device = nullptr;
        bool changed = false;
    };
    // What the tab reads from the accepted page.
    static Collected collect(widget_Device_Initialize &page)
    {
        Collected c;
        // This is more than a read: the call also stores the address, the network mode, the camera
        // password and the synchronisation choice in the record, and the tests check them there
        // afterwards.
        page.GetParamInfo(c.user, c.password, c.device, c.changed);
        return c;
    }
    static void typePasswords(widget_Device_Initialize &page, const char *password, const char *confirmation)
    {
        page.passwordEdit()->setText(QString::fromLatin1(password));
        page.confirmEdit()->setText(QString::fromLatin1(confirmation));
    }

    DevinceInfo record;
};

// The rows appear for a device that is not yet activated, has neither a camera nor a switch code,
// and whose version passes the camera password rule. A type code of 0 does not exclude a device.
TEST_F(DeviceInitialize, camera_rows_follow_class_version_and_activation)
{
    struct Case {
        quint64 code;
        const char *version;
        bool activated;
        bool shown;
    };
    const Case cases[] = {
        {kRecorderCode, "V8.2.4.1", false, true},    {kRecorderCode, "V8.2.3", false, false},
        {kRecorderCode, "V8.3.0", false, true},      {kRecorderCode, "V8.10", false, false},
        {kRecorderCode, "V5.1-jx-200101", false, true}, // the marker without regard to case
        {kRecorderCode, "V5.1.0-240105", false, true}, {kRecorderCode, "V5.1.0-231201", false, false},
        {kRecorderCode, "V8.3.0", true, false},      {kCameraCode, "V8.3.0-JX", false, false},
        {kSwitch16Code, "V8.3.0-JX", false, false},  {0, "V8.3.0", false, true},
        // The batch marker is not the marker of this page.
        {kRecorderCode, "V5.1-QZ-200101", false, false},
    };
    for (const Case &c : cases) {
        record.deviceTypeCode = c.code;
        record.version = QString::fromLatin1(c.version);
        record.activated = c.activated;
        widget_Device_Initialize page;
        page.setCurNet(&record);
        // isHidden() is asked instead of isVisible(), because the page is never shown here and
        // isVisible() is false for any child of a window that is not shown.
        EXPECT_EQ(!page.activationBox()->isHidden(), c.shown) << c.version << " " << std::hex << c.code;
        EXPECT_EQ(!page.activationPwdEdit()->isHidden(), c.shown) << c.version;
        EXPECT_EQ(!page.activationPwdLabel()->isHidden(), c.shown) << c.version;
    }
}

TEST_F(DeviceInitialize, old_small_switch_firmware_hides_dhcp)
{
    struct Case {
        quint64 code;
        const char *version;
        bool hidden;
    };
    // The limit is 20230625: for the small switch, 20230624 hides the DHCP row and the next day
    // shows it. The text "build" counts as 0, which lies below the limit. With dashes in place of
    // the dots the row stays, however old the date, and the two other device types keep it as
    // well.
    const Case cases[] = {
        {kSwitch8Code, "V1.0.0-20230624", true},  {kSwitch8Code, "V1.0.0-20230625", false},
        {kSwitch8Code, "V1-0-0-20230101", false}, {kSwitch8Code, "V1.0.0-build", true}, // not a number: 0
        {kSwitch16Code, "V1.0.0-20230101", false}, {kRecorderCode, "V1.0.0-20230101", false},
    };
    for (const Case &c : cases) {
        record.deviceTypeCode = c.code;
        record.version = QString::fromLatin1(c.version);
        widget_Device_Initialize page;
        page.setCurNet(&record);
        EXPECT_EQ(page.dhcpSwitch()->isHidden(), c.hidden) << c.version;
        EXPECT_EQ(page.dhcpLabel()->isHidden(), c.hidden) << c.version;
    }
}

TEST_F(DeviceInitialize, dhcp_switch_follows_mode_and_locks_address_rows)
{
    struct Case {
        const char *mode;
        bool on;
    };
    // The comparison is exact: "static" alone turns the switch off. "Static" with a capital letter
    // already counts as DHCP and locks the address fields.
    for (const Case &c : {Case{"static", false}, Case{"dhcp", true}, Case{"DHCP", true}, Case{"Static", true}}) {
        record.networkMode = QString::fromLatin1(c.mode);
        widget_Device_Initialize page;
        page.setCurNet(&record);
        EXPECT_EQ(page.dhcpSwitch()->getBtnStatus(), c.on) << c.mode;
        EXPECT_EQ(page.ipEdit()->isEnabled(), !c.on) << c.mode;
        EXPECT_EQ(page.gatewayEdit()->isEnabled(), !c.on) << c.mode;
    }
    widget_Device_Initialize page;
    record.networkMode = QStringLiteral("static");
    page.setCurNet(&record);
    // The fields must follow the switch at once, without a second setCurNet. A page that set their
    // state just once while loading the record would fail here.
    page.dhcpSwitch()->setBtnStatus(true);
    EXPECT_FALSE(page.maskEdit()->isEnabled());
    page.dhcpSwitch()->setBtnStatus(false);
    EXPECT_TRUE(page.maskEdit()->isEnabled());
    EXPECT_EQ(page.passwordEdit()->toolTip(), page.confirmEdit()->toolTip());
    // Equal tool tips alone would also be found if both were empty, so the text itself is checked
    // too.
    EXPECT_FALSE(page.passwordEdit()->toolTip().isEmpty());
}

// Each row gets past the checks that come before the one it is meant for, so the message id tells
// which check stopped it: empty password 2349, empty confirmation 2350, differing entries 2351,
// then the password rule.
TEST_F(DeviceInitialize, entry_checks_in_order)
{
    struct Case {
        const char *password;
        const char *confirmation;
        bool activated;
        int textId; // 0: accepted; -1: the rule's own message
    };
    // "abcd1234" against "ABCD1234" differs in case alone, so the confirmation is compared with
    // regard to case. "abc" twice is filled in and equal, and so gets as far as the password rule.
    const Case cases[] = {
        {"", "", false, 2349},          {"", "", true, 2349},
        {"x", "", true, 0},             // an activated device checks its password itself
        {"abcd1234", "", false, 2350},  {"abcd1234", "ABCD1234", false, 2351},
        {"abc", "abc", false, -1},      {"abcd1234", "abcd1234", false, 0},
    };
    for (const Case &c : cases) {
        record.activated = c.activated;
        widget_Device_Initialize page;
        page.setCurNet(&record);
        // modifyNet() turns the loaded page into the one for an activated device, where "x" passes
        // without a confirmation. It follows setCurNet, which supplies the record first.
        if (c.activated)
            page.modifyNet();
        typePasswords(page, c.password, c.confirmation);
        // Cleared right before the click, so that any text found afterwards belongs to this case.
        // The check for the rule's own message asks merely for a text that is not empty and would
        // otherwise be satisfied by the message of the row before.
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        EXPECT_EQ(accepts(page), c.textId == 0) << c.password << "/" << c.confirmation;
        if (c.textId > 0)
            EXPECT_EQ(shownMessage(), LoadStringFromID(c.textId)) << c.password;
        if (c.textId < 0)
            EXPECT_FALSE(shownMessage().isEmpty());
    }
}

TEST_F(DeviceInitialize, modify_net_hides_confirmation_and_meter)
{
    record.activated = true;
    record.networkMode = QStringLiteral("dhcp");
    widget_Device_Initialize page;
    page.setCurNet(&record);
    page.modifyNet();
    EXPECT_TRUE(page.confirmEdit()->isHidden());
    EXPECT_TRUE(page.strength()->isHidden());
    // modifyNet() must not unlock the address fields: the record says "dhcp", and the lock set
    // while loading it stays.
    EXPECT_FALSE(page.ipEdit()->isEnabled());

    widget_Device_Initialize unwired;
    unwired.setCurNet(&record);
    // This variant takes away the address rows and the DHCP switch but leaves the password, so the
    // page can still be used for the password alone.
    unwired.noIswireConnect();
    EXPECT_TRUE(unwired.ipEdit()->isHidden());
    EXPECT_TRUE(unwired.dhcpSwitch()->isHidden());
    EXPECT_FALSE(unwired.passwordEdit()->isHidden());
}

// The camera password is checked after the device password: with everything empty the message is
// 2349, and 4370 appears once the device password is in order.
TEST_F(DeviceInitialize, camera_password_required_checked_and_placeholder_never_checked)
{
    record.version = QStringLiteral("V8.3.0");
    {
        widget_Device_Initialize page;
        page.setCurNet(&record);
        // Nothing typed: the user name and password come first.
        EXPECT_FALSE(accepts(page));
        EXPECT_EQ(shownMessage(), LoadStringFromID(2349));
        // User name and password typed, the camera password left empty: the
        // message names the field that is empty.
        typePasswords(page, "abcd1234", "abcd1234");
        EXPECT_FALSE(accepts(page));
        EXPECT_EQ(shownMessage(), LoadStringFromID(4370));
        if (Msg()->popup())
            Msg()->popup()->grab().save(kvtest::pictureDir() + QStringLiteral("/lan_initialize_no_activation_password.png"));
        // A typed camera password meets the same rule.
        page.activationPwdEdit()->setText(QStringLiteral("abc"));
        // QLineEdit emits textEdited for typing by the user but not for setText(), so the signal
        // is sent by hand to make the page take the text as an entry and not as its own filling.
        emit page.activationPwdEdit()->textEdited(QStringLiteral("abc"));
        EXPECT_TRUE(page.activationPwdEdited());
        EXPECT_FALSE(accepts(page));
        page.activationPwdEdit()->setText(QStringLiteral("cams5678"));
        EXPECT_TRUE(accepts(page));
        const Collected c = collect(page);
        EXPECT_EQ(c.device, &record);
        EXPECT_EQ(record.ipcPassword, QStringLiteral("cams5678"));
        EXPECT_FALSE(record.ipcSyncEnabled);
        // A new camera password does not count as a change: the flag stays false because the
        // network settings were left as they were.
        EXPECT_FALSE(c.changed);
    }
    // The recorder keeps its camera password: the placeholder goes through unchecked and yields nothing.
    record.ipcPwdPresent = true;
    widget_Device_Initialize page;
    page.setCurNet(&record);
    EXPECT_EQ(page.activationPwdEdit()->text(), widget_Device_Initialize::placeholder());
    typePasswords(page, "abcd1234", "abcd1234");
    // The placeholder is never held against the password rule, because nobody edited the field.
    // The device password is still required, which is why it was typed first.
    EXPECT_TRUE(accepts(page));
    const Collected c = collect(page);
    EXPECT_EQ(c.user, QStringLiteral("admin"));
    EXPECT_EQ(c.password, QStringLiteral("abcd1234"));
    // The record still held "cams5678" from the first page, so an empty value here proves that
    // collecting overwrites the old password and does not just leave it alone.
    EXPECT_TRUE(record.ipcPassword.isEmpty());
}

TEST_F(DeviceInitialize, placeholder_cleared_on_focus_and_restored_on_leave)
{
    record.version = QStringLiteral("V8.3.0");
    record.ipcPwdPresent = true;
    widget_Device_Initialize page;
    page.setCurNet(&record);
    kvLineEdit *field = page.activationPwdEdit();
    // The page is not shown and cannot receive real focus, so the event is sent straight to the
    // field.
    QFocusEvent focusIn(QEvent::FocusIn);
    QCoreApplication::sendEvent(field, &focusIn);
    EXPECT_TRUE(field->text().isEmpty());
    field->setText(QStringLiteral("typed"));
    emit field->textEdited(QStringLiteral("typed"));
    EXPECT_TRUE(page.activationPwdEdited());
    // Leaving a field that still holds text changes nothing.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(field, &leave);
    EXPECT_EQ(field->text(), QStringLiteral("typed"));
    // Emptied and shown in clear: the placeholder comes back masked.
    field->clear();
    field->ShowpassWord();
    // Without this check the later test for masked text could pass simply because the field had
    // never been switched to clear text.
    ASSERT_EQ(field->echoMode(), QLineEdit::Normal);
    QCoreApplication::sendEvent(field, &leave);
    EXPECT_EQ(field->text(), widget_Device_Initialize::placeholder());
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    // The flag has to fall back together with the text. If it stayed set, the restored placeholder
    // would look like a password the user had entered.
    EXPECT_FALSE(page.activationPwdEdited());
}

TEST_F(DeviceInitialize, refused_warning_unchecks_the_camera_box_once)
{
    record.version = QStringLiteral("V8.3.0");
    int warnings = 0;
    // Replaces the modal run of dialogs, so setChecked() below returns at once instead of waiting
    // for a user. Warnings are told from other dialogs by their content widget, and the answer is
    // a refusal whatever the dialog.
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        if (qobject_cast<widget_syncipc_warning *>(dialog->contentWidget()))
            ++warnings;
        return int(ResultCancelled);
    });
    widget_Device_Initialize page;
    page.setCurNet(&record);
    page.activationPwdEdit()->setText(QStringLiteral("cams5678"));
    page.activationBox()->setChecked(true);
    // The refusal makes the page uncheck the box itself. That second change of state must not
    // raise the warning again, hence exactly one.
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(page.activationBox()->isChecked());
    EXPECT_TRUE(page.activationPwdEdit()->isEnabled());
    // The password typed before the box was checked is gone after the refusal, so the user has to
    // enter it again.
    EXPECT_TRUE(page.activationPwdEdit()->text().isEmpty());

    kvwidgets::setDialogRunner([](Dialog_Base *) { return int(ResultAccepted); });
    page.activationBox()->setChecked(true);
    EXPECT_FALSE(page.activationPwdEdit()->isEnabled());
    typePasswords(page, "abcd1234", "abcd1234");
    // The cameras take the device password: no camera password needed.
    EXPECT_TRUE(accepts(page));
    // Called for its effect on the record: ipcSyncEnabled is read from there on the next line.
    collect(page);
    EXPECT_TRUE(record.ipcSyncEnabled);
}

TEST_F(DeviceInitialize, collected_settings_and_change_flag)
{
    struct Case {
        const char *mode;
        bool switchOn;
        const char *ip;
        bool changed;
        const char *newMode;
    };
    const Case cases[] = {
        {"static", false, "192.168.1.64", false, "static"},
        {"static", false, "192.168.1.70", true, "static"},
        {"static", true, "192.168.1.64", true, "dhcp"},
        {"dhcp", true, "192.168.1.64", false, "dhcp"},
        // Upper-case DHCP shows the switch on, but the record's mode is not exactly "dhcp".
        {"DHCP", true, "192.168.1.64", true, "dhcp"},
        // Addresses go on as typed.
        {"static", false, "192.168.1.700", true, "static"},
    };
    for (const Case &c : cases) {
        DevinceInfo r = record;
        r.networkMode = QString::fromLatin1(c.mode);
        widget_Device_Initialize page;
        page.setCurNet(&r);
        page.dhcpSwitch()->setBtnStatus(c.switchOn);
        page.ipEdit()->setText(QString::fromLatin1(c.ip));
        EXPECT_EQ(collect(page).changed, c.changed) << c.mode << " " << c.ip;
        EXPECT_EQ(r.networkMode, QString::fromLatin1(c.newMode)) << c.mode;
        EXPECT_EQ(r.ip, QString::fromLatin1(c.ip));
    }
}

TEST_F(DeviceInitialize, pictures_of_page)
{
    record.version = QStringLiteral("V8.3.0");
    auto *activation = new widget_Device_Initialize;
    activation->setCurNet(&record);
    picture(activation, LoadStringFromID(74), QStringLiteral("lan_initialize_activation.png"));
    // The page is deleted by the test, so picture() has to give it back alive. It also has to go
    // before the record it points to is changed for the next picture.
    delete activation;
    record.activated = true;
    auto *network = new widget_Device_Initialize;
    network->setCurNet(&record);
    network->modifyNet();
    picture(network, LoadStringFromID(74), QStringLiteral("lan_initialize_network.png"));
    delete network;
}

} // namespace
