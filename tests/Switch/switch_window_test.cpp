// The switch settings window without a switch: replies handed to the
// dispatcher go to their pages, refusals become notices, the navigation
// follows the model, and the network save moves the switch.
#include "KvAlarmConfigBtn.h"
#include "KvSettingsInstall.h"
#include "KvTestSupport.h"
#include "KvWheelProbe.h"
#include "SwitchSettingsAids.h"
#include "SwitchWindowAids.h"
#include "kvBaseLineEdit.h"
#include "kvRemoteSwitchSettingAdvancedConfig.h"
#include "kvRemoteSwitchSettingAttriConfig.h"
#include "kvRemoteSwitchSettingInfo.h"
#include "kvRemoteSwitchSettingLog.h"
#include "kvRemoteSwitchSettingLongDistance.h"
#include "kvRemoteSwitchSettingNetWork.h"
#include "kvRemoteSwitchSettingPOEportConfig.h"
#include "kvRemoteSwitchSettingPortIsolation.h"
#include "kvRemoteSwitchSettingPortMirroring.h"
#include "kvRemoteSwitchSettingSysMain.h"
#include "kvRemoteSwitchSettingUser.h"
#include "kvSwitchBtn.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>

#include <functional>
#include <utility>
#include <vector>

namespace {

using namespace switchtest;

// Shared fixture for the window tests below, including the parameterised ones. It adds a way to
// put the System page into its upgrade look without a real upgrade, and a way to ask whether that
// look is still on. The tests feed replies straight to AnalyseSwitchInfo and read the outcome from
// the widgets, the notice and the recorded logins and saves.
class SwitchWindow : public SwitchWindowTest {
protected:
    // The System page as it is while an upgrade runs.
    void startUpgradeDisplay()
    {
        // The same call locks the device tabs in the navigation test. The timer is started by hand
        // because no upgrade request has been made that would start it.
        ui()->m_System->disabled(true);
        ui()->m_System->progressTimer.start();
    }
    // The state is read from the upgrade button: disabled means the display runs. A test that
    // expects the display to have ended must therefore call startUpgradeDisplay() first, or the
    // check passes without proving anything.
    bool upgradeDisplayRuns() const { return !ui()->m_System->m_pBtnUpgrade->isEnabled(); }
};

// One model and what its window must look like: the number of navigation entries, and whether the
// mirroring and isolation tabs are offered. One flag covers both tabs, as they are expected to
// appear and vanish together.
struct ModelRow {
    quint64 model;
    int entries;
    bool mirroring;
};

class SwitchWindowModels : public SwitchWindow, public ::testing::WithParamInterface<ModelRow> {};

TEST_P(SwitchWindowModels, the_list_and_the_port_tabs_follow_the_model)
{
    openWindow(GetParam().model);
    EXPECT_EQ(ui()->listWidget->count(), GetParam().entries);
    // type() is the number an entry carries, not its row in the list. The window has to open with
    // entry 1 current.
    EXPECT_EQ(ui()->listWidget->currentItem()->type(), 1);
    // Every entry shows its theme picture.
    for (int row = 0; row < ui()->listWidget->count(); ++row) {
        const QListWidgetItem *item = ui()->listWidget->item(row);
        EXPECT_FALSE(item->icon().pixmap(ui()->listWidget->iconSize()).isNull()) << item->text().toStdString();
    }
    // isVisible() is false for a child of a window that is not shown, and for a widget on a stack
    // page that is not the current one. Without showing the window and turning to page 2 first,
    // the rows that expect hidden tabs would pass for the wrong reason and the attribute tab check
    // would fail.
    window->show();
    ui()->stackedWidget_2->setCurrentIndex(2);
    EXPECT_EQ(ui()->m_pWidPortMirroring->isVisible(), GetParam().mirroring);
    EXPECT_EQ(ui()->m_pWidPortIsolation->isVisible(), GetParam().mirroring);
    EXPECT_TRUE(ui()->m_pWidAttribute->isVisible());
    savePagePicture(window.get(), QStringLiteral("window_ports_%1").arg(GetParam().entries));
    ui()->stackedWidget_2->setCurrentIndex(0);
    savePagePicture(window.get(), QStringLiteral("window_information_%1").arg(GetParam().entries));
}

// kModel18 is the one row with a sixth entry and with the mirroring and isolation tabs. The last
// row gives its model as a plain number and expects the same window as the two rows without those
// tabs.
INSTANTIATE_TEST_SUITE_P(Models, SwitchWindowModels,
                         ::testing::Values(ModelRow{kModel5, 5, false}, ModelRow{kModel9, 5, false},
                                           ModelRow{kModel18, 6, true}, ModelRow{0x4B76070001000001ULL, 5, false}));

TEST_F(SwitchWindow, a_port_reply_fills_six_views_and_only_pending_pages_say_refreshed)
{
    openWindow(kModel18);
    const QJsonObject ports = portReply(QStringLiteral("config_18.json"));
    // The first argument is the reply's type, here 152 for the port list. The last is 0 where the
    // switch answered; the time-out test passes 2. One port reply has to fill the information,
    // attribute, long distance, PoE, mirroring and isolation views.
    window->AnalyseSwitchInfo(152, ports, 0);
    EXPECT_EQ(ui()->m_Information->tableWidget->rowCount(), 18);
    EXPECT_EQ(ui()->m_Attribute->model()->rowCount(), 18);
    EXPECT_FALSE(ui()->m_LongDistance->rows().isEmpty());
    EXPECT_FALSE(ui()->m_POEportA->rows().isEmpty());
    EXPECT_FALSE(ui()->m_PortMirroring->rows().isEmpty());
    EXPECT_FALSE(ui()->m_PortIsolation->rows().isEmpty());
    // No page had asked for a refresh, so the data arrives silently.
    EXPECT_TRUE(notice().isEmpty());

    // The PoE tab asks again: only that page says so.
    emit ui()->m_pWidPOEport->btnClicked();
    // The flag goes up with the click, before an answer exists. It is what later tells an answer
    // the operator asked for from one that merely arrived.
    EXPECT_TRUE(ui()->m_POEportA->refreshPending);
    EXPECT_TRUE(ui()->m_pWidPOEport->isSelected());
    EXPECT_FALSE(ui()->m_pWidAttribute->isSelected());
    // This is the inner stack that holds the port tabs, not stackedWidget_2, which switches the
    // main pages.
    EXPECT_EQ(ui()->stackedWidget->currentIndex(), 2);
    window->AnalyseSwitchInfo(152, ports, 0);
    EXPECT_EQ(notice(), LoadStringFromID(209));
    // The reply that reports the refresh also takes the flag down. The same reply handed in once
    // more therefore says nothing, so one click yields one notice.
    EXPECT_FALSE(ui()->m_POEportA->refreshPending);
    window->AnalyseSwitchInfo(152, ports, 0);
    EXPECT_TRUE(notice().isEmpty());
}

// Scrolling a settings page with the pointer over a box changes no choice
// that a save would then send: every box of every page, filled from the
// port and advanced replies.
TEST_F(SwitchWindow, the_wheel_over_any_box_of_any_page_changes_nothing)
{
    openWindow(kModel18);
    // The boxes are filled before the wheel is tried, because a box with no entries cannot change
    // its choice and would pass untested.
    window->AnalyseSwitchInfo(152, portReply(QStringLiteral("config_18.json")), 0);
    window->AnalyseSwitchInfo(241, advancedReply(), 0);
    window->AnalyseSwitchInfo(
        158, replyOfType(158, 200, QJsonObject{{"data", QJsonObject{{"log", QJsonArray{QJsonObject{{"sub_type", "Login"}}}}}}}),
        0);
    window->show();
    // Counts the boxes the probe reached. An empty list of moved boxes would also come from a
    // probe that found no boxes at all, so the count needs a lower bound of its own.
    int tried = 0;
    EXPECT_EQ(kvtest::comboBoxesMovedByWheel(window.get(), &tried), QStringList());
    // The page boxes and the per-port boxes of the 18-port tables.
    EXPECT_GE(tried, 100);
}

// Hands in one reply of each of five types and looks for a value from it on the page concerned.
// The values differ from reply to reply, so a reply sent to the wrong page shows up as a missing
// text.
TEST_F(SwitchWindow, each_reply_type_reaches_its_page)
{
    openWindow(kModel18);
    window->AnalyseSwitchInfo(150, replyOfType(150, 200, QJsonObject{{"data", QJsonObject{{"device_type", "SW-18"},
                                                                                          {"port_num", 18},
                                                                                          {"mac", "aa:BB:cc:00:11:22"}}}}),
                              0);
    EXPECT_EQ(ui()->m_Information->m_pLabModel->text(), "SW-18");
    EXPECT_EQ(ui()->m_Information->m_pLabMac->text(), "aa:BB:cc:00:11:22");
    window->AnalyseSwitchInfo(
        159,
        replyOfType(159, 200, QJsonObject{{"data", QJsonObject{{"wan", QJsonObject{{"ip_address", "10.1.2.3"}}}}}}),
        0);
    EXPECT_EQ(ui()->m_General->m_pLineIPv4Address->text(), "10.1.2.3");
    window->AnalyseSwitchInfo(
        148,
        replyOfType(148, 200, QJsonObject{{"data", QJsonObject{{"user_info", QJsonObject{{"username", "admin"}}}}}}),
        0);
    EXPECT_EQ(ui()->m_UserA->m_pLineUser->text(), "admin");
    window->AnalyseSwitchInfo(
        169, replyOfType(169, 200, QJsonObject{{"data", QJsonObject{{"password", QJsonObject{{"min_length", 9}, {"max_length", 20}}}}}}),
        0);
    // The page puts the length rule into the tooltip. The 9 can come from min_length alone, since
    // the maximum of 20 has no such digit.
    EXPECT_TRUE(ui()->m_UserA->m_pLinePassword->toolTip().contains("9")) << ui()->m_UserA->m_pLinePassword->toolTip().toStdString();
    window->AnalyseSwitchInfo(
        158, replyOfType(158, 200, QJsonObject{{"data", QJsonObject{{"log", QJsonArray{QJsonObject{{"sub_type", "Login"}}}}}}}),
        0);
    EXPECT_EQ(ui()->m_LogA->keptRecords().size(), 1);
}

// One refused reply and its expected effect. upgradeStops matters for types 156 and 157 alone; for
// other types the test expects the upgrade display to go on whatever the flag says.
struct RefusalRow {
    int index;
    const char *code;
    int noticeId;     // 0: the code itself, -1: none
    bool success;
    bool upgradeStops;
};

class SwitchWindowRefusals : public SwitchWindow, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(SwitchWindowRefusals, a_refusal_shows_its_notice_and_stops_the_upgrade_unless_a_conflict)
{
    const RefusalRow &row = GetParam();
    openWindow(kModel18);
    // The display is started for every row, also for replies that have nothing to do with an
    // upgrade, so that those rows prove such a refusal leaves it running.
    startUpgradeDisplay();
    window->AnalyseSwitchInfo(row.index, refusal(row.index, QLatin1String(row.code)), 0);
    const QString shown = notice();
    // Three cases. A negative id wants silence, as for param_changed on 156. Zero wants the
    // switch's own code, so 153 with "busy" shows "busy". A positive id wants that string, so
    // param_changed on 154 shows string 1974.
    if (row.noticeId < 0)
        EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
    else
        EXPECT_EQ(shown, row.noticeId ? LoadStringFromID(row.noticeId) : QLatin1String(row.code));
    const bool upgradeIndex = row.index == 156 || row.index == 157;
    // For 157 with no_permission this gives !(true && true), so the display must have ended. For
    // 157 with Vlan_mutex_Isolate it gives !(true && false), so it must still run. For 154 with
    // param_changed it gives !(false && true), so it runs although the row's flag is set.
    EXPECT_EQ(upgradeDisplayRuns(), !(upgradeIndex && row.upgradeStops));
}

// The same code can need different handling by reply type, so some codes appear more than once. An
// empty code gives string 17 for the five saves 149, 151, 153, 160 and 242, but silence for 152
// and 157. The codes with "mutex" in them are the conflicts that leave an upgrade running.
INSTANTIATE_TEST_SUITE_P(
    Codes, SwitchWindowRefusals,
    ::testing::Values(RefusalRow{157, "no_permission", 1972, false, true},
                      RefusalRow{156, "farswitch_is_open", 1973, false, true},
                      RefusalRow{154, "param_changed", 1974, true, true},
                      RefusalRow{156, "param_changed", -1, false, true},
                      RefusalRow{157, "Vlan_mutex_Isolate", 2467, false, false},
                      RefusalRow{156, "LinkAggregation_mutex_PortMirror", 2468, false, false},
                      RefusalRow{157, "PortMirror_mutex_LinkAggregation", 2469, false, false},
                      RefusalRow{157, "Link_mutex_Fluidics", 2568, false, false},
                      RefusalRow{156, "Link_mutex_Speed", 2569, false, false},
                      RefusalRow{157, "disk_full", 0, false, true},
                      // A refused network save is told with its code, where
                      // only "network_changed" said anything.
                      RefusalRow{160, "disk_full", 0, false, false},
                      // A save refused without a code is told failed.
                      RefusalRow{160, "", 17, false, false},
                      RefusalRow{151, "", 17, false, false},
                      RefusalRow{153, "", 17, false, false},
                      RefusalRow{242, "", 17, false, false},
                      RefusalRow{149, "", 17, false, false},
                      RefusalRow{152, "", -1, false, false},
                      RefusalRow{160, "network_changed", 1976, false, false},
                      RefusalRow{157, "", -1, false, true},
                      RefusalRow{153, "busy", 0, false, false}));

TEST_F(SwitchWindow, a_vlan_conflict_reloads_the_advanced_settings_without_the_refreshed_notice_once)
{
    openWindow(kModel18);
    window->AnalyseSwitchInfo(242, refusal(242, "Link_mutex_Vlan"), 0);
    EXPECT_EQ(notice(), LoadStringFromID(2567));
    // This stands for the answer to the reload that the conflict set off. It stays silent so that
    // the conflict notice is not followed at once by a "refreshed" one. The suppression is used up
    // here, and the next reply of the same type announces itself again.
    window->AnalyseSwitchInfo(241, advancedReply(), 0);
    EXPECT_TRUE(notice().isEmpty());
    window->AnalyseSwitchInfo(241, advancedReply(), 0);
    EXPECT_EQ(notice(), LoadStringFromID(209));
}

TEST_F(SwitchWindow, a_network_save_moves_the_switch_and_logs_in_there_unless_the_switch_says_changed)
{
    openWindow(kModel18);
    // The address the client uses for the switch is set apart from the one typed into the page, so
    // a move from .10 to .77 can be seen.
    sw.m_address = QStringLiteral("192.0.2.10");
    ui()->m_General->m_pLineIPv4Address->setText(QStringLiteral("192.0.2.77"));
    ui()->m_General->m_pLineMaskAddress->setText(QStringLiteral("255.255.255.0"));
    QSignalSpy saves(ui()->m_General, &kvRemoteSwitchSettingNetWork::SaveNetworkInfo);
    ui()->m_General->onSaveClicked();
    // The page must really have sent its save. If it held the save back, the replies below would
    // be answers to nothing, hence the assertion that ends the test.
    ASSERT_EQ(saves.size(), 1);
    window->AnalyseSwitchInfo(160, refusal(160, "network_changed"), 0);
    EXPECT_EQ(notice(), LoadStringFromID(1976));
    // A refused save must leave the stored address alone, start no login and store nothing. The
    // refusal is tried before the success because afterwards the address would already have moved.
    EXPECT_EQ(sw.m_address, "192.0.2.10");
    EXPECT_TRUE(logins.isEmpty());
    EXPECT_TRUE(saved.isEmpty());

    // This reply carries no address, so the new one must come from what the page saved. It also
    // shows that the earlier refusal did not make the window forget that save.
    window->AnalyseSwitchInfo(160, replyOfType(160, 200), 0);
    EXPECT_EQ(notice(), LoadStringFromID(222));
    EXPECT_EQ(sw.m_address, "192.0.2.77");
    // A login is recorded as address, bar, password. The login goes to the new address with the
    // password already stored for the switch.
    EXPECT_EQ(logins, QStringList{"192.0.2.77|Admin1234"});
    EXPECT_EQ(saved, QStringList{"192.0.2.77"});
    // A later login clears the System page's status line.
    ui()->m_System->showStatus(QStringLiteral("waiting"));
    emit sw.loginSuccess();
    EXPECT_TRUE(ui()->m_System->m_pLabRestart->text().isEmpty());
}

// A save that keeps the address the switch reported (only its gateway
// changed) keeps the address the client reaches it at, a name here: moved
// to the reported address, a switch behind a name, a forwarded port or
// another interface went off line.
TEST_F(SwitchWindow, a_network_save_that_keeps_the_switch_s_address_keeps_where_the_client_reaches_it)
{
    openWindow(kModel18);
    sw.m_address = QStringLiteral("poe-switch.example");
    ui()->m_General->setcurNetworkInfo(replyOfType(
        159, 200,
        QJsonObject{{"data", QJsonObject{{"wan", QJsonObject{{"dhcp", false}, {"ip_address", "192.168.1.20"},
                                                             {"subnet_mask", "255.255.255.0"},
                                                             {"gateway", "192.168.1.1"}}}}}}));
    // Under DHCP too the address field holds the one the switch reported.
    for (bool dhcp : {false, true}) {
        SCOPED_TRACE(dhcp);
        // The record of logins grows with each save, so without clearing it the DHCP round would
        // find two entries where one is expected.
        logins.clear();
        ui()->m_General->m_pWidDHCP->setBtnStatus(dhcp);
        ui()->m_General->m_pLineGateway->setText(QStringLiteral("192.168.1.254"));
        QSignalSpy saves(ui()->m_General, &kvRemoteSwitchSettingNetWork::SaveNetworkInfo);
        ui()->m_General->onSaveClicked();
        ASSERT_EQ(saves.size(), 1);
        window->AnalyseSwitchInfo(160, replyOfType(160, 200), 0);
        EXPECT_EQ(notice(), LoadStringFromID(222));
        EXPECT_EQ(sw.m_address, "poe-switch.example");
        EXPECT_EQ(logins, QStringList{"poe-switch.example|Admin1234"});
    }
}

// A save the switch's session cannot send (no session: logged out, or in
// the middle of logging in again) is told, where nothing was said and the
// operator waited for an answer that never came.
TEST_F(SwitchWindow, a_network_save_the_session_cannot_send_is_told)
{
    openWindow(kModel18);
    // The precondition of the whole test: with no HTTP object there is no session to send through.
    ASSERT_EQ(sw.m_httpObj, nullptr);
    QSignalSpy saves(ui()->m_General, &kvRemoteSwitchSettingNetWork::SaveNetworkInfo);
    ui()->m_General->onSaveClicked();
    // The page does send out its save signal, so the notice comes from the handling behind it and
    // not from the page rejecting its input.
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(notice(), LoadStringFromID(1199));
}

// The General, Port and Advanced Saves the session cannot send are told,
// as the network save's is, where nothing was said.
TEST_F(SwitchWindow, every_save_the_session_cannot_send_is_told)
{
    openWindow(kModel18);
    ASSERT_EQ(sw.m_httpObj, nullptr);
    // Each entry pairs a name for the failure trace with the signal its page sends on saving.
    // Emitting the signals directly skips the pages' own checks of their fields, and the empty
    // object for the advanced page is enough since nothing leaves the client.
    const std::vector<std::pair<const char *, std::function<void()>>> saves = {
        {"general", [this] { emit ui()->m_Information->SaveDevInfoSig(); }},
        {"port attributes", [this] { emit ui()->m_Attribute->SaveAttriConfigInfo(); }},
        {"PoE", [this] { emit ui()->m_POEportA->SavePOEportInfo(); }},
        {"advanced", [this] { emit ui()->m_advancedConfigA->SaveAdvanceConfigInfo(QJsonObject()); }},
    };
    for (const auto &save : saves) {
        SCOPED_TRACE(save.first);
        save.second();
        EXPECT_EQ(notice(), LoadStringFromID(1199));
    }
}

// A save the switch does not answer in time (the client's HTTP layer hands
// on a reply of no status) is told, where it was silent; a read that times
// out stays silent.
TEST_F(SwitchWindow, a_save_that_times_out_is_told)
{
    openWindow(kModel18);
    // These are the types of saves. An empty reply with 2 as the last argument is how a time-out
    // reaches the window, so the type is all that tells a save from a read.
    for (int index : {149, 151, 153, 160, 242}) {
        SCOPED_TRACE(index);
        window->AnalyseSwitchInfo(index, QJsonObject(), 2);
        EXPECT_EQ(notice(), LoadStringFromID(4597));
    }
    // The reads get exactly the same empty reply. Their silence therefore rests on the reply type
    // alone.
    for (int index : {150, 152, 159}) {
        SCOPED_TRACE(index);
        window->AnalyseSwitchInfo(index, QJsonObject(), 2);
        EXPECT_TRUE(notice().isEmpty());
    }
}

TEST_F(SwitchWindow, a_password_change_answered_with_200_stores_the_new_password_too)
{
    openWindow(kModel18);
    sw.m_address = QStringLiteral("192.0.2.5");
    // The answer does not repeat the password, so the new one has to be taken from this field.
    ui()->m_UserA->m_pLinePassword->setText(QStringLiteral("Fresh5678"));
    window->AnalyseSwitchInfo(149, replyOfType(149, 200), 0);
    EXPECT_EQ(notice(), LoadStringFromID(222));
    EXPECT_EQ(sw.m_password, "Fresh5678");
    // The login after the change must already use the new password; with the old one it would fail
    // on the switch. The address stays as it was.
    EXPECT_EQ(logins, QStringList{"192.0.2.5|Fresh5678"});
    EXPECT_EQ(saved.size(), 1);
}

TEST_F(SwitchWindow, a_refused_key_for_an_upgrade_ends_the_upgrade_display_and_forgets_the_operation)
{
    openWindow(kModel18);
    // Asking for a key notes which operation it is for. The refusal below has type 181, that of
    // the key reply, so this note is what links it to the upgrade 156.
    window->getencryption(156);
    startUpgradeDisplay();
    window->AnalyseSwitchInfo(181, refusal(181, "busy"), 0);
    EXPECT_FALSE(upgradeDisplayRuns());
    // -1 means that no operation waits for a key. If 156 were kept, a later key reply could be
    // taken for this upgrade's.
    EXPECT_EQ(window->pendingOperation(), -1);
}

// One reason why the token request cannot be made. Each row spoils a single requirement and keeps
// the others usable where it can, so a failure points at its cause. The field "why" becomes part
// of the test's name.
struct UnsentUpgradeRow {
    const char *why;
    const char *storedPassword;
    QJsonArray keys;
};

class SwitchUnsentUpgrade : public SwitchWindow, public ::testing::WithParamInterface<UnsentUpgradeRow> {};

// A key reply that cannot lead to the token request (no stored password, no
// key, a salt the derivation refuses) sends nothing and shows nothing; the
// upgrade display would otherwise run for ever with the tabs disabled.
TEST_P(SwitchUnsentUpgrade, a_key_reply_that_sends_no_token_request_ends_the_upgrade_display)
{
    openWindow(kModel18);
    // Set after openWindow() so that the row's value is the one in force when the key reply
    // arrives.
    sw.m_password = QLatin1String(GetParam().storedPassword);
    window->getencryption(156);
    startUpgradeDisplay();
    // Makes sure the tabs are locked at this point; otherwise finding them enabled at the end
    // would say nothing.
    ASSERT_FALSE(ui()->m_pWidSystem->isEnabled());
    // The reply itself succeeds with status 200. The display has to end because of what the key
    // list holds, not because of a refusal.
    window->AnalyseSwitchInfo(
        181, replyOfType(181, 200, QJsonObject{{"data", QJsonObject{{"Key_lists", GetParam().keys}}}}), 0);
    EXPECT_FALSE(upgradeDisplayRuns());
    EXPECT_TRUE(ui()->m_pWidInformation->isEnabled());
    EXPECT_TRUE(ui()->m_pWidSystem->isEnabled());
    EXPECT_TRUE(notice().isEmpty());
}

// A usable salt of 32 bytes. It is paired with the empty password, so the missing password is what
// stops that row.
const QJsonObject kSalt32{{"type", "base_salt"}, {"key", QString::fromLatin1(QByteArray(32, 'k').toBase64())},
                          {"seq", 3}, {"iter", 1000}};
// Differs from kSalt32 in its length alone, 16 bytes, and goes with a stored password, so the
// length is what the derivation refuses.
const QJsonObject kSalt16{{"type", "base_salt"}, {"key", QString::fromLatin1(QByteArray(16, 'k').toBase64())},
                          {"seq", 3}, {"iter", 1000}};

// The last argument names the cases after their reason. GoogleTest accepts only letters, digits
// and underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, SwitchUnsentUpgrade,
                         ::testing::Values(UnsentUpgradeRow{"no_key", "Admin1234", QJsonArray{}},
                                           UnsentUpgradeRow{"short_salt", "Admin1234", QJsonArray{kSalt16}},
                                           UnsentUpgradeRow{"no_stored_password", "", QJsonArray{kSalt32}}),
                         [](const ::testing::TestParamInfo<UnsentUpgradeRow> &info) { return info.param.why; });

TEST_F(SwitchWindow, saving_isolation_with_an_isolated_port_turns_the_vlans_off)
{
    openWindow(kModel18);
    window->AnalyseSwitchInfo(241, advancedReply(), 0);
    // The VLANs are switched on first, so that finding them off at the end is a change made by the
    // isolation save.
    ui()->m_advancedConfigA->enableVlan(true);
    QJsonArray ports;
    // Builds 18 ports of which port 4 alone is isolated. Ports 1 to 16 are "poe", 17 and 18
    // "uplink". One isolated port must be enough to turn the VLANs off.
    for (int i = 1; i <= 18; ++i)
        ports.append(QJsonObject{{"index", i}, {"port_isolate_switch", i == 4}, {"port_category", i > 16 ? "uplink" : "poe"}});
    window->AnalyseSwitchInfo(152, portsReply(ports), 0);
    emit ui()->m_PortIsolation->SavePortIsolationInfo();
    EXPECT_FALSE(ui()->m_advancedConfigA->m_pWidVlan->getBtnStatus());
}

TEST_F(SwitchWindow, the_edition_string_picks_the_switch_pages_colours)
{
    // The edition is written to settings in a temporary installation, which has to be in use
    // before the first edition is selected.
    kvtest::TempInstall install;
    ASSERT_NE(kvtest::useSettingsOf(install), nullptr);
    const struct {
        const char *edition;
        const char *listSelected;
        const char *tabName;
        const char *divider;
        const char *advancedDivider;
        // A tab's name not selected, under the pointer and after it (hover colouring on).
        const char *tabPlain;
        const char *tabHover;
        const char *tabLeft;
    } rows[] = {
        {"lumivest", "#0f4cb2", "#336ed3", "#336ed3", "#336ed3", "#9fc3d6", "#5c9ae0", "#9fc3dc"},
        {"QUARN", "#16272f", "#16272f", "#16272f", "#16272f", "#9fc3d6", "#5c9ae0", "#9fc3dc"},
        {"CRIMSON", "#ae2424", "#336ed3", "#336ed3", "#336ed3", "#9fc3d6", "#5c9ae0", "#9fc3dc"},
        {"TAN", "#932900", "#c99580", "#c99580", "#c99580", "#9fc3d6", "#5c9ae0", "#9fc3dc"},
        {"GREY", "#dddddd", "#dddddd", "#dddddd", "#dddddd", "#dddddd", "#dddddd", "#dddddd"},
        {"VIOLET", "#0f4cb2", "#8f32d2", "#8f32d2", "#8f32d2", "#c3a4db", "#ae65e2", "#c7a3e0"},
        {"ORANGE", "#0f4cb2", "#f36c21", "#336ed3", "#336ed3", "#9fc3d6", "#5c9ae0", "#9fc3dc"},
        {"TEAL", "#0f4cb2", "#23a3a4", "#23a4a4", "#23a3a4", "#9fc3d6", "#5c9ae0", "#9fc3dc"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edition);
        // The edition is chosen before the window is opened, as the pages take their colours while
        // they are built.
        kvtest::selectEdition(row.edition);
        openWindow(kModel18);
        // %1 is the background and %2 the text colour. For TAN the rule reads background:#ffffff;
        // color:#932900, while GREY has the darker background #6b6b6b.
        EXPECT_TRUE(ui()->listWidget->styleSheet().contains(
            QStringLiteral("item:selected{border:0px;background:#%1; color:%2; }")
                .arg(QLatin1String(QByteArray(row.edition) == "GREY" ? "6b6b6b" : "ffffff"),
                     QLatin1String(row.listSelected))))
            << ui()->listWidget->styleSheet().toStdString();
        kvSwitchBtn tab;
        tab.setSelectedEx(true, true);
        EXPECT_EQ(tab.label()->styleSheet(), QStringLiteral("color: %1;").arg(QLatin1String(row.tabName)));
        const bool grey = QByteArray(row.edition) == "GREY";
        // Builds the style of a tab that is not selected. For lumivest it is "color: #9fc3d6;"
        // followed by the transparent background; GREY has the colour alone.
        auto plain = [grey](const char *colour) {
            return QStringLiteral("color: %1;").arg(QLatin1String(colour)) +
                   (grey ? QString() : QStringLiteral("background-color: rgba(0, 0, 0, 0);"));
        };
        tab.setSelectedEx(false, true);
        EXPECT_EQ(tab.label()->styleSheet(), plain(row.tabPlain));
        // Hover colouring is switched on before the events are sent, since the colours checked
        // next depend on it.
        tab.hoverColorChange(true);
        QEvent enter(QEvent::Enter);
        // sendEvent delivers the event before it returns, so the style can be checked at once and
        // no real pointer is needed.
        QApplication::sendEvent(&tab, &enter);
        EXPECT_EQ(tab.label()->styleSheet(), plain(row.tabHover));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&tab, &leave);
        // The colour after the pointer has left is not the one from before it came. For VIOLET the
        // tab goes from #c3a4db to #ae65e2 and then to #c7a3e0.
        EXPECT_EQ(tab.label()->styleSheet(), plain(row.tabLeft));
        // %1 stands here twice, and a single arg() call fills both places with the same colour.
        const QString divider = QStringLiteral("border-top: 4px solid %1; background-color: %1;");
        auto *line = ui()->m_Information->findChild<QFrame *>(QStringLiteral("line"));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->styleSheet(), divider.arg(QLatin1String(row.divider)));
        auto *advanced = window->findChild<kvRemoteSwitchSettingAdvancedConfig *>();
        ASSERT_NE(advanced, nullptr);
        // Both pages have a frame named "line", so the search starts from the page concerned and
        // not from the window.
        auto *advancedLine = advanced->findChild<QFrame *>(QStringLiteral("line"));
        ASSERT_NE(advancedLine, nullptr);
        EXPECT_EQ(advancedLine->styleSheet(), divider.arg(QLatin1String(row.advancedDivider)));
        auto *bar = ui()->m_System->findChild<QProgressBar *>(QStringLiteral("m_pPgBar"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->styleSheet(), grey ? QStringLiteral("border:1px solid #dddddd;background: #282828;")
                                          : QStringLiteral("border:1px solid #808080;background: #f5f7f8;"));
        // Closes this edition's window before the next edition is selected, and on the last round
        // before the settings are dropped.
        window.reset();
    }
    kvtest::dropSettings();
}

TEST_F(SwitchWindow, navigation_entries_show_their_pages)
{
    openWindow(kModel18);
    struct Step {
        int entry;
        int mainPage;
    };
    // Entry n leads to main page n - 1. Entry 1 comes last because the window opens on it; tried
    // first, it would pass without any change of page.
    for (const Step s : {Step{2, 1}, Step{3, 2}, Step{4, 3}, Step{5, 4}, Step{6, 5}, Step{1, 0}}) {
        QListWidgetItem *item = nullptr;
        for (int i = 0; i < ui()->listWidget->count(); ++i) {
            // Entries are found by type and not by row, so the test does not depend on their order
            // in the list.
            if (ui()->listWidget->item(i)->type() == s.entry)
                item = ui()->listWidget->item(i);
        }
        ASSERT_NE(item, nullptr);
        // Called directly in place of a click on the entry.
        window->CurItemWidget(item);
        EXPECT_EQ(ui()->stackedWidget_2->currentIndex(), s.mainPage) << s.entry;
    }
    // The ports entry selects the attribute tab when none is selected yet.
    EXPECT_TRUE(ui()->m_pWidAttribute->isSelected());
    // The System tab shows the maintenance page; an upgrade locks both device tabs.
    emit ui()->m_pWidSystem->btnClicked();
    EXPECT_EQ(ui()->stackedWidget_3->currentIndex(), 1);
    // Locking and releasing go through the same call that startUpgradeDisplay() uses, here without
    // the timer.
    ui()->m_System->disabled(true);
    EXPECT_FALSE(ui()->m_pWidInformation->isEnabled());
    ui()->m_System->disabled(false);
    EXPECT_TRUE(ui()->m_pWidSystem->isEnabled());
}

} // namespace
