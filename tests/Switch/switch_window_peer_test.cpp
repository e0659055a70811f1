// The switch settings window against the simulated switch (the switch part
// of http_peers.py): the pages read and save, the password changes and the
// client logs in again with it, and reset, reboot, upgrade and log
// download run end to end with the switch checking every proof.
#include "SwitchSettingsAids.h"
#include "SwitchWindowAids.h"
#include "KvAddressRules.h"
#include "KvAlarmConfigBtn.h"
#include "KvSmallDisk.h"
#include "KvWriteFolder.h"
#include "kvBaseLineEdit.h"
#include "kvRemoteSwitchSettingInfo.h"
#include "kvRemoteSwitchSettingNetWork.h"
#include "kvRemoteSwitchSettingSysMain.h"
#include "kvRemoteSwitchSettingUser.h"
#include "kvSwitchBtn.h"
#include "KvToolTipClear.h"

#include <QCryptographicHash>
#include <QMutex>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QToolTip>

#include <utility>

namespace {

using namespace switchtest;

const char *const kOldPassword = "Admin1234";
const char *const kNewPassword = "Neu4Pass!x";
const char *const kLogText = "2026-12-18 07:00:01 Anmeldung über Port 3 — 登录成功\n✓ done\n";

QJsonObject switchScript()
{
    return QJsonObject{
        {"password", kOldPassword},
        {"general", QJsonObject{{"data", QJsonObject{{"device_type", "PoE-18"}, {"port_num", 18},
                                                     {"firmware_version", "V2.1.0-20240101"},
                                                     {"mac", "00:11:22:AA:bb:cc"}}}}},
        {"info", fixture(QStringLiteral("config_18.json")).value("info")},
        // The address the switch reports of itself is not the one the client
        // reaches it at (the loopback address of the simulated switch), as
        // behind a forwarded port.
        {"net", QJsonObject{{"data", QJsonObject{{"wan", QJsonObject{{"dhcp", false}, {"ip_address", "192.168.1.20"},
                                                                     {"subnet_mask", "255.255.255.0"}}},
                                                 {"port", QJsonArray{QJsonObject{{"internal_port", 80}}}}}}}},
        {"user", QJsonObject{{"data", QJsonObject{{"user_info", QJsonObject{{"username", "admin"}}},
                                                  {"permission", QJsonObject{{"log_search", true},
                                                                             {"parameter", false},
                                                                             {"remote_reboot", true},
                                                                             {"remote_upgrade", false},
                                                                             {"remote_reset", true}}}}}}},
        {"rules", QJsonObject{{"min_length", 8}, {"max_length", 16}}},
        {"log_text", QString::fromUtf8(kLogText)},
    };
}

class SwitchWindowPeer : public SwitchWindowTest {
protected:
    void open(const QJsonObject &extra = QJsonObject())
    {
        QJsonObject script = switchScript();
        for (auto it = extra.begin(); it != extra.end(); ++it)
            script.insert(it.key(), it.value());
        openOnPeer(script, kModel18);
    }
    QJsonArray doneOf(const QString &op) const
    {
        QJsonArray out;
        for (const QJsonValue &d : done()) {
            if (d.toObject().value("op").toString() == op)
                out.append(d);
        }
        return out;
    }
    bool waitForOp(const QString &op, int count = 1)
    {
        return kvtest::waitUntil([&] { return doneOf(op).size() >= count; }, kPeerWaitMs);
    }
    // Opens the user page and changes the password there.
    void changePassword(const QString &password)
    {
        QSignalSpy replies(&sw, &DeviceIteminfo::sendGetPasswordRuleRes);
        window->CurItemWidget(entry(5));
        ASSERT_TRUE(waitForReply(replies, 169));
        ui()->m_UserA->m_pLinePassword->setText(password);
        ui()->m_UserA->m_pLineConfirm->setText(password);
        ui()->m_UserA->onSaveClicked();
    }
    QListWidgetItem *entry(int type) const
    {
        for (int i = 0; i < ui()->listWidget->count(); ++i) {
            if (ui()->listWidget->item(i)->type() == type)
                return ui()->listWidget->item(i);
        }
        return nullptr;
    }
    QString writeFirmware(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }
    void chooseFile(const QString &path)
    {
        KvFileDialog::setDialogRunner([path](KvMacFileDialog *d) {
            d->selectFile(path);
            return int(QDialog::Accepted);
        });
        ui()->m_System->onOpenFileClicked();
    }
    static QByteArray firmware(int size, char seed)
    {
        QByteArray b(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            b[i] = char(seed + i * 7);
        return b;
    }
    static QString sha(const QByteArray &b)
    {
        return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
    }

    QTemporaryDir files;
};

// The switch reports an address of its own that the client does not reach
// it at: a save that changes only its gateway keeps the login where it was,
// where it moved to the reported address and the switch went off line; a
// save that gives it another address moves the login there.
TEST_F(SwitchWindowPeer, the_pages_read_what_the_switch_serves_and_only_a_new_address_moves_the_login)
{
    open();
    QSignalSpy replies(&sw, &DeviceIteminfo::sendSwitchRemoteSetting);
    ASSERT_TRUE(waitForReply(replies, 152));
    ASSERT_TRUE(waitForReply(replies, 150));
    EXPECT_EQ(ui()->m_Information->m_pLabModel->text(), "PoE-18");
    EXPECT_EQ(ui()->m_Information->m_pLabMac->text(), "00:11:22:AA:bb:cc");
    EXPECT_EQ(ui()->m_Information->tableWidget->rowCount(), 18);
    savePagePicture(window.get(), QStringLiteral("window_information_peer"));

    window->CurItemWidget(entry(2));
    ASSERT_TRUE(waitForReply(replies, 159));
    EXPECT_EQ(ui()->m_General->m_pLineIPv4Address->text(), "192.168.1.20");
    EXPECT_EQ(ui()->m_General->m_pLinePort->text(), "80");
    savePagePicture(window.get(), QStringLiteral("window_network_peer"));
    ui()->m_General->m_pLineGateway->setText(QStringLiteral("192.168.1.254"));
    ui()->m_General->onSaveClicked();
    ASSERT_TRUE(waitForReply(replies, 160));
    EXPECT_EQ(nextNotice(), LoadStringFromID(222));
    const auto keptWan = [this] {
        return kept().value("net").toObject().value("data").toObject().value("wan").toObject();
    };
    EXPECT_EQ(keptWan().value("gateway"), "192.168.1.254");
    EXPECT_EQ(sw.m_address, "127.0.0.1");
    EXPECT_EQ(logins, QStringList{QStringLiteral("127.0.0.1|") + kOldPassword});
    EXPECT_EQ(saved, QStringList{QStringLiteral("127.0.0.1")});

    // The next save, on the page still open, reaches the switch.
    replies.clear();
    ui()->m_General->m_pLineIPv4Address->setText(QStringLiteral("192.168.1.30"));
    ui()->m_General->onSaveClicked();
    ASSERT_TRUE(waitForReply(replies, 160));
    EXPECT_EQ(nextNotice(), LoadStringFromID(222));
    EXPECT_EQ(keptWan().value("ip_address"), "192.168.1.30");
    EXPECT_EQ(sw.m_address, "192.168.1.30");
    EXPECT_EQ(logins.last(), QStringLiteral("192.168.1.30|") + kOldPassword);
    EXPECT_EQ(saved.last(), QStringLiteral("192.168.1.30"));
}

// A gateway outside the switch's subnet, an address no switch can have, a
// DNS server that is no address or one no DNS server can have (broadcast,
// multicast, loopback) or an IPv6 row that is no address is refused at the page and never reaches the switch (which
// took the gateway and dropped off its network, a DNS server as typed and a
// prefix that is no length as 0): the next save, with values that hold, is
// the one request the switch gets.
TEST_F(SwitchWindowPeer, a_gateway_outside_the_subnet_or_a_server_that_is_no_address_never_reaches_the_switch)
{
    open();
    QSignalSpy replies(&sw, &DeviceIteminfo::sendSwitchRemoteSetting);
    window->CurItemWidget(entry(2));
    ASSERT_TRUE(waitForReply(replies, 159));
    kvRemoteSwitchSettingNetWork &page = *ui()->m_General;
    page.m_pLineGateway->setText(QStringLiteral("10.0.0.1")); // the switch is 192.168.1.20/255.255.255.0
    page.onSaveClicked();
    // Addresses no switch can have, with a gateway of their own subnet.
    for (const auto &fixed : {std::make_pair("127.0.0.20", "127.0.0.1"), std::make_pair("224.0.1.20", "224.0.1.1")}) {
        page.m_pLineIPv4Address->setText(QLatin1String(fixed.first));
        page.m_pLineGateway->setText(QLatin1String(fixed.second));
        page.onSaveClicked();
    }
    page.m_pLineIPv4Address->setText(QStringLiteral("192.168.1.20"));
    page.m_pLineGateway->setText(QStringLiteral("192.168.1.254"));
    page.m_pLineDns1->setText(QStringLiteral("dns.example"));
    page.onSaveClicked();
    // Addresses no DNS server of the switch can have.
    for (const char *dns : {"255.255.255.255", "224.0.0.1", "127.0.0.1"}) {
        page.m_pLineDns1->setText(QLatin1String(dns));
        page.onSaveClicked();
    }
    page.m_pLineDns1->setText(QStringLiteral("192.168.1.53"));
    page.m_pLineIpv6Prefix->setText(QStringLiteral("abc"));
    page.onSaveClicked();
    page.m_pLineIpv6Prefix->setText(QStringLiteral("64"));
    page.m_pLineIpv6Gateway->setText(QStringLiteral("fe80::1::2"));
    page.onSaveClicked();
    page.m_pLineIpv6Gateway->setText(QStringLiteral("fe80::1"));
    page.onSaveClicked();
    ASSERT_TRUE(waitForReply(replies, 160));
    // One round trip more: a second answer to a save would be in by then.
    replies.clear();
    window->CurItemWidget(entry(2));
    ASSERT_TRUE(waitForReply(replies, 159));
    int sets = 0;
    for (const QList<QVariant> &r : replies)
        sets += r.at(0).toInt() == 160 ? 1 : 0;
    EXPECT_EQ(sets, 0);
    const QJsonObject wan = kept().value("net").toObject().value("data").toObject().value("wan").toObject();
    EXPECT_EQ(wan.value("gateway"), "192.168.1.254");
    EXPECT_EQ(wan.value("dns1"), "192.168.1.53");
    EXPECT_EQ(wan.value("ipv6_prefixlen").toInt(-1), 64);
    EXPECT_EQ(wan.value("ipv6_gateway"), "fe80::1");
}

// A switch on DHCP that no server answered reports 0.0.0.0 for its
// address, mask and gateway: DHCP turned off with nothing else changed is
// refused at the address, where the switch was sent 0.0.0.0 as its fixed
// address and dropped off the network. The next save, with an address that
// holds, is the one the switch gets.
TEST_F(SwitchWindowPeer, a_dhcp_address_made_fixed_is_checked_before_it_reaches_the_switch)
{
    open(QJsonObject{{"net", QJsonObject{{"data", QJsonObject{{"wan", QJsonObject{{"dhcp", true},
                                                                                 {"ip_address", "0.0.0.0"},
                                                                                 {"subnet_mask", "0.0.0.0"},
                                                                                 {"gateway", "0.0.0.0"}}},
                                                              {"port", QJsonArray{QJsonObject{{"internal_port", 80}}}}}}}}});
    QSignalSpy replies(&sw, &DeviceIteminfo::sendSwitchRemoteSetting);
    window->CurItemWidget(entry(2));
    ASSERT_TRUE(waitForReply(replies, 159));
    kvRemoteSwitchSettingNetWork &page = *ui()->m_General;
    ASSERT_EQ(page.m_pLineIPv4Address->text(), "0.0.0.0");
    page.m_pWidDHCP->setBtnStatus(false);
    kvtest::clearToolTip();
    page.onSaveClicked();
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            return QToolTip::text() == LoadStringFromID(4700);
        },
        kPeerWaitMs))
        << QToolTip::text().toStdString();
    kvtest::clearToolTip();
    page.m_pLineIPv4Address->setText(QStringLiteral("192.168.1.40"));
    page.m_pLineMaskAddress->setText(QStringLiteral("255.255.255.0"));
    page.m_pLineGateway->clear();
    page.onSaveClicked();
    ASSERT_TRUE(waitForReply(replies, 160));
    // One round trip more: a second answer to a save would be in by then.
    QSignalSpy again(&sw, &DeviceIteminfo::sendSwitchRemoteSetting);
    window->CurItemWidget(entry(2));
    ASSERT_TRUE(waitForReply(again, 159));
    int sets = 0;
    for (const QList<QVariant> &r : replies)
        sets += r.at(0).toInt() == 160 ? 1 : 0;
    EXPECT_EQ(sets, 1) << "the refused save never reached the switch";
    const QJsonObject wan = kept().value("net").toObject().value("data").toObject().value("wan").toObject();
    EXPECT_EQ(wan.value("dhcp"), false);
    EXPECT_EQ(wan.value("ip_address"), "192.168.1.40");
}

// An address typed and then DHCP turned on: the switch takes its address
// from the network, so the login stays where the client reaches it, where
// it moved to the typed address and the switch went off line.
TEST_F(SwitchWindowPeer, a_save_under_dhcp_keeps_the_login_where_it_was)
{
    open();
    QSignalSpy replies(&sw, &DeviceIteminfo::sendSwitchRemoteSetting);
    window->CurItemWidget(entry(2));
    ASSERT_TRUE(waitForReply(replies, 159));
    kvRemoteSwitchSettingNetWork &page = *ui()->m_General;
    page.m_pLineIPv4Address->setText(QStringLiteral("192.168.1.30"));
    page.m_pWidDHCP->setBtnStatus(true);
    page.onSaveClicked();
    ASSERT_TRUE(waitForReply(replies, 160));
    EXPECT_EQ(nextNotice(), LoadStringFromID(222));
    const QJsonObject wan = kept().value("net").toObject().value("data").toObject().value("wan").toObject();
    EXPECT_EQ(wan.value("dhcp"), true);
    EXPECT_EQ(sw.m_address, "127.0.0.1");
    EXPECT_EQ(logins, QStringList{QStringLiteral("127.0.0.1|") + kOldPassword});
    EXPECT_EQ(saved, QStringList{QStringLiteral("127.0.0.1")});
}

TEST_F(SwitchWindowPeer, a_refused_network_change_only_says_so)
{
    open(QJsonObject{{"errors", QJsonObject{{"net_set", "network_changed"}}}});
    QSignalSpy replies(&sw, &DeviceIteminfo::sendSwitchRemoteSetting);
    ui()->m_General->onSaveClicked();
    ASSERT_TRUE(waitForReply(replies, 160));
    EXPECT_EQ(nextNotice(), LoadStringFromID(1976));
    EXPECT_TRUE(logins.isEmpty());
}

class SwitchPasswordChange : public SwitchWindowPeer, public ::testing::WithParamInterface<const char *> {};

TEST_P(SwitchPasswordChange, the_switch_opens_the_new_password_and_the_client_logs_in_with_it)
{
    open(QJsonObject{{"trans_key", QLatin1String(GetParam())}, {"errors", QJsonObject{{"user_set", "param_changed"}}}});
    QSignalSpy replies(&sw, &DeviceIteminfo::sendSwitchRemoteSetting);
    changePassword(QLatin1String(kNewPassword));
    ASSERT_TRUE(waitForReply(replies, 149));
    const QJsonObject change = doneOf("user_set").at(0).toObject();
    EXPECT_TRUE(change.value("auth_ok").toBool()) << "the old password's proof";
    EXPECT_TRUE(change.value("opened").toBool());
    EXPECT_EQ(kept().value("password").toString(), kNewPassword);
    // The permissions the switch reported go back unchanged.
    EXPECT_EQ(change.value("permission").toObject(),
              switchScript().value("user").toObject().value("data").toObject().value("permission").toObject());
    // Neither password leaves in clear: the old one only as its derivation,
    // the new one only sealed for the switch.
    const QString body = QString::fromUtf8(QJsonDocument(change.value("body").toObject()).toJson());
    EXPECT_FALSE(body.contains(QLatin1String(kOldPassword)));
    EXPECT_FALSE(body.contains(QLatin1String(kNewPassword)));
    EXPECT_EQ(nextNotice(), LoadStringFromID(222));
    EXPECT_EQ(sw.m_password, kNewPassword);
    EXPECT_EQ(logins, QStringList{QStringLiteral("127.0.0.1|") + kNewPassword});
    EXPECT_EQ(saved.size(), 1);

    // The next operation proves the new password: the switch accepts it.
    typedPassword = QLatin1String(kNewPassword);
    ui()->m_System->onRestoreClicked();
    ASSERT_TRUE(waitForOp("reset"));
    EXPECT_TRUE(doneOf("reset").at(0).toObject().value("auth_ok").toBool());
}

INSTANTIATE_TEST_SUITE_P(KeyOrder, SwitchPasswordChange, ::testing::Values("", "reversed"));

TEST_F(SwitchWindowPeer, the_same_password_again_logs_in_nowhere_but_keeps_the_row)
{
    open(QJsonObject{{"errors", QJsonObject{{"user_set", "param_changed"}}}});
    QSignalSpy replies(&sw, &DeviceIteminfo::sendSwitchRemoteSetting);
    changePassword(QLatin1String(kOldPassword));
    ASSERT_TRUE(waitForReply(replies, 149));
    EXPECT_EQ(nextNotice(), LoadStringFromID(222));
    EXPECT_TRUE(logins.isEmpty());
    EXPECT_EQ(saved.size(), 1);
}

TEST_F(SwitchWindowPeer, one_transfer_key_sends_the_empty_change_and_shows_the_refusal)
{
    open(QJsonObject{{"trans_key", "salt_only"}});
    QSignalSpy replies(&sw, &DeviceIteminfo::sendSwitchRemoteSetting);
    changePassword(QLatin1String(kNewPassword));
    ASSERT_TRUE(waitForReply(replies, 181));
    EXPECT_TRUE(ui()->m_UserA->getSendJsonObj(replies.last().at(1).toJsonObject()).isEmpty());
    // The page's empty request object still goes out; the switch's refusal
    // is the operator's answer.
    ASSERT_TRUE(waitForReply(replies, 149));
    EXPECT_EQ(peer.requests().count(QStringLiteral("/API/switch/SystemConfig/User/Set")), 1);
    const QJsonObject change = doneOf("user_set").at(0).toObject();
    // The empty object itself: no password, no derivation, no user.
    EXPECT_EQ(change.value("body").toObject(), QJsonObject());
    EXPECT_FALSE(change.value("auth_ok").toBool());
    EXPECT_FALSE(change.value("opened").toBool());
    EXPECT_EQ(nextNotice(), QStringLiteral("verify_failed"));
    EXPECT_EQ(kept().value("password").toString(), kOldPassword);
    EXPECT_EQ(sw.m_password, kOldPassword);
    EXPECT_TRUE(logins.isEmpty());
}

struct ResetRow {
    const char *refusal;
    int noticeId;
};

class SwitchReset : public SwitchWindowPeer, public ::testing::WithParamInterface<ResetRow> {};

TEST_P(SwitchReset, a_reset_reports_success_and_a_later_key_reply_sends_nothing)
{
    QJsonObject extra;
    if (*GetParam().refusal)
        extra.insert("errors", QJsonObject{{"reset", GetParam().refusal}});
    open(extra);
    QSignalSpy replies(&sw, &DeviceIteminfo::sendSwitchRemoteSetting);
    ui()->m_System->onRestoreClicked();
    ASSERT_TRUE(waitForReply(replies, 154));
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(doneOf("reset").at(0).toObject().value("auth_ok").toBool());
    EXPECT_EQ(nextNotice(), LoadStringFromID(GetParam().noticeId));
    // The key reply again, as a stray reply of that type arrives.
    QJsonObject key;
    for (const QList<QVariant> &r : replies) {
        if (r.at(0).toInt() == 181)
            key = r.at(1).toJsonObject();
    }
    window->AnalyseSwitchInfo(181, key, 0);
    QSignalSpy later(&sw, &DeviceIteminfo::sendSwitchRemoteSetting);
    window->GetSwitchInfo(2); // a request after it, to wait for
    ASSERT_TRUE(waitForReply(later, 148));
    EXPECT_EQ(peer.requests().count(QStringLiteral("/API/switch/Maintenance/Reset/Set")), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, SwitchReset, ::testing::Values(ResetRow{"", 1974}, ResetRow{"param_changed", 1974}));

TEST_F(SwitchWindowPeer, a_wrong_password_starts_nothing)
{
    open();
    typedPassword = QStringLiteral("wrong");
    ui()->m_System->onRestoreClicked();
    ui()->m_System->onRebootClicked();
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(window->pendingOperation(), -1);
    EXPECT_TRUE(ui()->m_System->m_pBtnReboot->isEnabled());
}

TEST_F(SwitchWindowPeer, a_salt_that_is_not_32_bytes_sends_no_reset)
{
    open(QJsonObject{{"trans_key", "short_salt"}});
    QSignalSpy replies(&sw, &DeviceIteminfo::sendSwitchRemoteSetting);
    ui()->m_System->onRestoreClicked();
    ASSERT_TRUE(waitForReply(replies, 181));
    window->GetSwitchInfo(2);
    ASSERT_TRUE(waitForReply(replies, 148));
    EXPECT_EQ(peer.requests().count(QStringLiteral("/API/switch/Maintenance/Reset/Set")), 0);
}

TEST_F(SwitchWindowPeer, a_reboot_counts_down_from_60_and_then_logs_in_again)
{
    open();
    QSignalSpy replies(&sw, &DeviceIteminfo::sendSwitchRemoteSetting);
    ui()->m_System->countdownTimer.setInterval(24 * 3600 * 1000); // the test steps it
    ui()->m_System->onRebootClicked();
    ASSERT_TRUE(waitForReply(replies, 155));
    EXPECT_TRUE(doneOf("reboot").at(0).toObject().value("auth_ok").toBool());
    EXPECT_EQ(ui()->m_System->m_pLabRestart->text(), LoadStringFromID(1662));
    EXPECT_TRUE(notice().isEmpty());
    EXPECT_FALSE(ui()->m_pWidInformation->isEnabled());
    QStringList shown;
    for (int step = 0; step < 60; ++step) {
        ui()->m_System->countdownStep();
        shown << ui()->m_System->m_pLabCountdown->text();
    }
    EXPECT_EQ(shown.first(), "60");
    EXPECT_EQ(shown.last(), "1");
    EXPECT_TRUE(logins.isEmpty());
    ui()->m_System->countdownStep();
    EXPECT_EQ(logins.size(), 1);
    EXPECT_TRUE(ui()->m_pWidInformation->isEnabled());
    EXPECT_FALSE(ui()->m_System->countdownTimer.isActive());
}

struct UpgradeRow {
    int size;
    int head;
};

class SwitchUpgrade : public SwitchWindowPeer, public ::testing::WithParamInterface<UpgradeRow> {};

TEST_P(SwitchUpgrade, the_firmware_goes_whole_with_its_head_and_a_replaced_file_is_read_again)
{
    open();
    QSignalSpy replies(&sw, &DeviceIteminfo::sendSwitchRemoteSetting);
    const QByteArray first = firmware(GetParam().size, 'a');
    const QString path = writeFirmware(QStringLiteral("switch.sw"), first);
    chooseFile(path);
    ui()->m_System->onUpgradeClicked();
    ASSERT_TRUE(waitForReply(replies, 157));
    const QJsonObject token = doneOf("upgrade_token").at(0).toObject();
    EXPECT_TRUE(token.value("auth_ok").toBool());
    EXPECT_EQ(token.value("file_name").toString(), "switch.sw");
    EXPECT_EQ(token.value("file_size").toInt(), GetParam().size);
    EXPECT_EQ(token.value("head_len").toInt(), GetParam().head);
    EXPECT_EQ(token.value("head_sha256").toString(), sha(first.left(GetParam().head)));
    const QJsonObject upload = doneOf("upgrade").at(0).toObject();
    EXPECT_TRUE(upload.value("token_ok").toBool());
    EXPECT_EQ(upload.value("sha256").toString(), sha(first));
    EXPECT_EQ(ui()->m_System->m_pLabRestart->text(), LoadStringFromID(2004));
    EXPECT_EQ(ui()->m_System->m_pPgBar->value(), 100);
    ui()->m_System->stopSwUpgrade();

    // The same path with other bytes of another size: the new bytes go out.
    const QByteArray second = firmware(GetParam().size + 3, 'k');
    writeFirmware(QStringLiteral("switch.sw"), second);
    chooseFile(path);
    ui()->m_System->onUpgradeClicked();
    ASSERT_TRUE(waitForOp("upgrade", 2));
    EXPECT_EQ(doneOf("upgrade").at(1).toObject().value("sha256").toString(), sha(second));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SwitchUpgrade, ::testing::Values(UpgradeRow{1500, 1024}, UpgradeRow{100, 100}));

TEST_F(SwitchWindowPeer, an_empty_firmware_file_is_refused_and_a_refused_upload_stops_the_display)
{
    open(QJsonObject{{"errors", QJsonObject{{"upgrade", "no_permission"}}}});
    ui()->m_System->onUpgradeClicked();
    // The notice's long text (no file, or an unusable one) wraps whole inside
    // its pop-up.
    Widget_Popup *popup = helper.popup();
    ASSERT_TRUE(popup && popup->isVisible());
    QLabel *text = popup->textLabel();
    EXPECT_LE(text->heightForWidth(text->width()), text->height());
    EXPECT_LE(text->geometry().bottom(), popup->height());
    kvtest::savePicture(popup->grab().toImage(), QStringLiteral("switch_upgrade_no_file_notice.png"));
    EXPECT_EQ(nextNotice(), LoadStringFromID(1665));
    // A file chosen but empty (0 bytes) is refused with the same notice.
    chooseFile(writeFirmware(QStringLiteral("empty.sw"), QByteArray()));
    ui()->m_System->onUpgradeClicked();
    EXPECT_EQ(nextNotice(), LoadStringFromID(1665));
    EXPECT_EQ(questions, 0);

    QSignalSpy replies(&sw, &DeviceIteminfo::sendSwitchRemoteSetting);
    chooseFile(writeFirmware(QStringLiteral("good.sw"), firmware(2000, 'x')));
    ui()->m_System->onUpgradeClicked();
    EXPECT_FALSE(ui()->m_System->m_pBtnUpgrade->isEnabled());
    // While the file goes up the status says so, not that the switch restarts.
    EXPECT_EQ(ui()->m_System->m_pLabRestart->text(), LoadStringFromID(4055));
    ASSERT_TRUE(waitForReply(replies, 157));
    EXPECT_EQ(nextNotice(), LoadStringFromID(1972));
    EXPECT_TRUE(ui()->m_System->m_pBtnUpgrade->isEnabled());
    EXPECT_TRUE(ui()->m_System->m_pLabRestart->text().isEmpty());
}

struct LogFileRow {
    const char *chosen;
    const char *written;
};

class SwitchLogDownload : public SwitchWindowPeer, public ::testing::WithParamInterface<LogFileRow> {};

TEST_P(SwitchLogDownload, the_log_is_written_as_the_switch_sent_it)
{
    open();
    ASSERT_TRUE(QDir(files.path()).mkpath(QStringLiteral("logs.d")));
    const QString chosen = files.filePath(QLatin1String(GetParam().chosen));
    KvFileDialog::setDialogRunner([chosen](KvMacFileDialog *d) {
        d->selectFile(chosen);
        return int(QDialog::Accepted);
    });
    QSignalSpy replies(&sw, &DeviceIteminfo::sendSwitchRemoteSetting);
    ui()->m_System->onDownLoadLogClicked();
    ASSERT_TRUE(waitForReply(replies, 163));
    QFile written(files.filePath(QLatin1String(GetParam().written)));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << written.fileName().toStdString();
    EXPECT_EQ(QString::fromUtf8(written.readAll()), QString::fromUtf8(kLogText));
    EXPECT_TRUE(notice().contains(written.fileName()));
}

INSTANTIATE_TEST_SUITE_P(Names, SwitchLogDownload,
                         ::testing::Values(LogFileRow{"switch.log.old", "switch.log.txt"},
                                           LogFileRow{"switchlog", "switchlog.txt"},
                                           LogFileRow{"logs.d/today", "logs.d/today.txt"}));

// The log saved over an earlier one on a disk that cannot take it whole: a
// short log on a disk with no room left (the write fails at its close) and
// a log of 256 KiB on a disk with 240 KiB left. The disk is told full, the
// earlier log stays as it was and no part of the new one is left.
struct LogDiskRow {
    const char *name;
    int logBytes; // 0: the short log
    qint64 leftBytes;
};

class SwitchLogDisk : public SwitchWindowPeer, public ::testing::WithParamInterface<LogDiskRow> {};

TEST_P(SwitchLogDisk, a_log_the_disk_cannot_take_whole_is_told_and_keeps_the_one_before)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    QString log = QString::fromUtf8(kLogText);
    while (log.toUtf8().size() < GetParam().logBytes)
        log += QStringLiteral("2026-12-18 07:00:02 port %1 link up\n").arg(log.size());
    open(QJsonObject{{"log_text", log}});
    const QString disk = files.filePath(QStringLiteral("small"));
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 4LL << 20, &error)) << error.toStdString();
    const QString saved = disk + QStringLiteral("/switch.txt");
    const QByteArray before = "the log saved yesterday\n";
    {
        QFile earlier(saved);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly) && earlier.write(before) == before.size());
    }
    ASSERT_TRUE(kvtest::fillDisk(disk, GetParam().leftBytes));
    KvFileDialog::setDialogRunner([saved](KvMacFileDialog *d) {
        d->selectFile(saved);
        return int(QDialog::Accepted);
    });
    notice();
    QSignalSpy replies(&sw, &DeviceIteminfo::sendSwitchRemoteSetting);
    ui()->m_System->onDownLoadLogClicked();
    ASSERT_TRUE(waitForReply(replies, 163));
    EXPECT_EQ(nextNotice(), kvwritefolder::diskFullText(disk));
    QFile kept(saved);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
    EXPECT_EQ(QDir(disk).entryList(QDir::Files), QStringList{QStringLiteral("switch.txt")}); // the filler is hidden
}

INSTANTIATE_TEST_SUITE_P(Disks, SwitchLogDisk,
                         ::testing::Values(LogDiskRow{"short_log_no_room", 0, 0},
                                           LogDiskRow{"long_log_16k_over", 256 * 1024, 240 * 1024}),
                         [](const ::testing::TestParamInfo<LogDiskRow> &info) { return std::string(info.param.name); });

QMutex g_logLock;
QStringList g_logged;

void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    QMutexLocker lock(&g_logLock);
    g_logged << text;
}

TEST_F(SwitchWindowPeer, no_password_cipher_or_token_reaches_the_log)
{
    open(QJsonObject{{"errors", QJsonObject{{"user_set", "param_changed"}}}});
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    QSignalSpy replies(&sw, &DeviceIteminfo::sendSwitchRemoteSetting);
    changePassword(QLatin1String(kNewPassword));
    ASSERT_TRUE(waitForReply(replies, 149));
    typedPassword = QLatin1String(kNewPassword);
    chooseFile(writeFirmware(QStringLiteral("fw.sw"), firmware(1200, 'q')));
    ui()->m_System->onUpgradeClicked();
    ASSERT_TRUE(waitForReply(replies, 157));
    KvFileDialog::setDialogRunner([this](KvMacFileDialog *d) {
        d->selectFile(files.filePath(QStringLiteral("log")));
        return int(QDialog::Accepted);
    });
    ui()->m_System->onDownLoadLogClicked();
    ASSERT_TRUE(waitForReply(replies, 163));
    qInstallMessageHandler(previous);
    QMutexLocker lock(&g_logLock);
    const QString all = g_logged.join(QLatin1Char('\n'));
    EXPECT_FALSE(g_logged.isEmpty());
    for (const char *secret : {kOldPassword, kNewPassword, "upg-5c1d", "dl-77e2", "base_secondary", "cipher"})
        EXPECT_FALSE(all.contains(QLatin1String(secret))) << secret;
}

} // namespace
