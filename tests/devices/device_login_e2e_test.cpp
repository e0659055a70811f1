// The direct device login against the account device of
// tests/devsim/account_peer.py over HTTP: a device without a password gets
// its first password from the login dialog, in clear or sealed with the
// device's key, and the dialog then logs in with it.
#include "../Equipmentmanagement/DeviceLeftovers.h"
#include "DbTestSupport.h"
#include "DevicesE2eAids.h"
#include "DeviceIteminfo.h"
#include "DeviceLoginAids.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvClock.h"
#include "KvDevForCMSLoginTable.h"
#include "KvDevForCMSLogins.h"
#include "KvDeviceLoginPage.h"
#include "KvEquipmentModelHooks.h"
#include "Widget_Device_Add.h"
#include "WrapperTestDevice.h"
#include "KvDeviceOpsServices.h"
#include "KvDialogRunner.h"
#include "KvPasswordDialogs.h"
#include "kvLineEdit.h"
#include "recoverPswUsePage.h"
#include "widget_ChangePwd.h"
#include "Dialog_Base.h"
#include "KvXPComboBox.h"
#include "KvShownMessage.h"
#include "CXmlLanguage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kLoginWaitMs = 60000;

class DeviceLoginE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        ASSERT_TRUE(dir.isValid());
        prepareDevicePages();
        oldSettingsPath = *GlobalArg::settingConfigPath();
        *GlobalArg::settingConfigPath() = dir.filePath(QStringLiteral("settings.ini"));
        KvAppSettingItemBase::closeSettings();
        http = std::make_unique<SharedHttpManager>();
        KvEquipmentModelHooks::install();
        Widget_Device_Add::installLoginKindRules();
        kv::setTimeScale(10);
    }
    void TearDown() override
    {
        kvtest::releaseLoginServices(page, services, oldSettingsPath);
    }
    // The peer as a remembered HTTP login, then the registry and the page.
    void openPage(const AccountPeer &peer)
    {
        {
            KvDevForCMSLogins logins;
            auto *e = new KvDevForCMSLogin;
            e->IP = QStringLiteral("127.0.0.1");
            e->port = peer.port();
            e->user = QStringLiteral("admin");
            e->loginPortType = 0;
            e->webPort = peer.port();
            e->mediaPort = peer.port();
            e->lastLogin = true;
            ASSERT_TRUE(logins.addDev(e));
        }
        services = kvtest::makeLoginServices();
        page = std::make_unique<KvDeviceLoginPage>();
        ASSERT_EQ(page->portField()->text(), QString::number(peer.port()));
        QObject::connect(page.get(), &KvDeviceLoginPane::loginAccepted, [this] { ++accepted; });
    }
    bool passwordPageShown()
    {
        return kvtest::waitUntil([&] { return page->currentPage() == KvDeviceLoginPage::kPasswordPage; },
                                 kLoginWaitMs);
    }
    bool loggedIn()
    {
        return kvtest::waitUntil([&] { return accepted == 1; }, kLoginWaitMs);
    }
    void typeNewPassword(const QString &password)
    {
        widget_ChangePwd *setup = page->passwordPage();
        setup->m_pEdtNewPwd->setText(password);
        setup->m_pEdtConPwd->setText(password);
        setup->m_pBtnOK->click();
    }

    dbtest::Databases dbs;
    QTemporaryDir dir;
    QString oldSettingsPath;
    std::unique_ptr<SharedHttpManager> http;
    std::unique_ptr<Model_ServiceLocator> services;
    std::unique_ptr<KvDeviceLoginPage> page;
    int accepted = 0;
};

TEST_F(DeviceLoginE2e, first_password_in_clear_then_logs_in_with_it)
{
    AccountPeer peer({QStringLiteral("--first-login")});
    ASSERT_NE(peer.port(), 0);
    openPage(peer);
    page->passwordField()->setText(QStringLiteral("anything"));
    page->loginButton()->click();
    ASSERT_TRUE(passwordPageShown());
    typeNewPassword(QStringLiteral("Fresh-pass1"));
    ASSERT_TRUE(loggedIn())
        << page->tipLabel()->text().toStdString();
    const QList<QJsonObject> sets = peer.requests(QStringLiteral("/API/FirstLogin/Password/Set"));
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets.at(0).value(QStringLiteral("data")).toObject().value(QStringLiteral("password")).toString(),
              QStringLiteral("Fresh-pass1"));
    EXPECT_EQ(page->passwordField()->text(), QStringLiteral("Fresh-pass1"));
    EXPECT_EQ(page->currentPage(), KvDeviceLoginPage::kDevicePage);
}

TEST_F(DeviceLoginE2e, late_range_reply_still_leads_to_the_first_password)
{
    // The login is refused before the device says it has no password yet:
    // the refusal must not show as a wrong password.
    AccountPeer peer({QStringLiteral("--first-login"), QStringLiteral("--range-delay-ms"), QStringLiteral("300")});
    ASSERT_NE(peer.port(), 0);
    openPage(peer);
    page->passwordField()->setText(QStringLiteral("anything"));
    page->loginButton()->click();
    ASSERT_TRUE(passwordPageShown())
        << page->tipLabel()->text().toStdString();
    EXPECT_FALSE(peer.saw(QStringLiteral("/API/FirstLogin/Password/Set")));
}

TEST_F(DeviceLoginE2e, first_password_sealed_with_the_device_key)
{
    AccountPeer peer({QStringLiteral("--first-login"), QStringLiteral("--password-enc")});
    ASSERT_NE(peer.port(), 0);
    openPage(peer);
    page->loginButton()->click();
    // The page shows only once the device's rules arrived.
    ASSERT_TRUE(passwordPageShown());
    EXPECT_TRUE(peer.saw(QStringLiteral("/API/AccountRules/Get")));
    typeNewPassword(QStringLiteral("Sealed-pass2"));
    ASSERT_TRUE(loggedIn())
        << page->tipLabel()->text().toStdString();
    bool opened = false;
    for (const QJsonObject &o : peer.entries(QStringLiteral("opened")))
        opened = opened || o.value(QStringLiteral("secret")).toString() == QLatin1String("Sealed-pass2");
    EXPECT_TRUE(opened) << "the device opened the sealed password";
    const QList<QJsonObject> sets = peer.requests(QStringLiteral("/API/FirstLogin/Password/Set"));
    ASSERT_EQ(sets.size(), 1);
    const QJsonObject sealed =
        sets.at(0).value(QStringLiteral("data")).toObject().value(QStringLiteral("base_enc_password")).toObject();
    EXPECT_TRUE(sealed.contains(QStringLiteral("cipher")));
    EXPECT_TRUE(sealed.contains(QStringLiteral("seq")));
    EXPECT_TRUE(sealed.contains(QStringLiteral("peer_key")));
    EXPECT_FALSE(sets.at(0).value(QStringLiteral("data")).toObject().contains(QStringLiteral("password")));
}

// A device that wants its first password sealed but gives no key the client
// can use (none at all, or a key of the wrong length): OK sends nothing and
// says so with 3290; the page stays, and OK again asks for the key again.
class DeviceLoginUnsealable : public DeviceLoginE2e, public ::testing::WithParamInterface<QStringList> {};

TEST_P(DeviceLoginUnsealable, first_password_without_a_usable_key_is_not_sent_and_the_page_says_so)
{
    QStringList args({QStringLiteral("--first-login"), QStringLiteral("--password-enc")});
    args += GetParam();
    AccountPeer peer(args);
    ASSERT_NE(peer.port(), 0);
    Model_MsgHelper messages(nullptr);
    Model_MsgHelper::setInstance(&messages);
    const std::unique_ptr<void, void (*)(void *)> uninstall(&messages,
                                                            [](void *) { Model_MsgHelper::setInstance(nullptr); });
    openPage(peer);
    page->loginButton()->click();
    ASSERT_TRUE(passwordPageShown());
    const QString keys = QStringLiteral("/API/Login/TransKey/Get");
    QString shown;
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        typeNewPassword(QStringLiteral("Sealed-pass2"));
        EXPECT_TRUE(kvtest::waitUntil(
            [&] {
                if (shown.isEmpty())
                    shown = kvtest::takeShownMessage(messages);
                return !shown.isEmpty();
            },
            kLoginWaitMs));
        EXPECT_EQ(shown, LoadStringFromID(3290));
        EXPECT_EQ(peer.requests(keys).size(), press);
        EXPECT_EQ(page->currentPage(), KvDeviceLoginPage::kPasswordPage);
        shown.clear();
    }
    EXPECT_TRUE(peer.requests(QStringLiteral("/API/FirstLogin/Password/Set")).isEmpty());
    EXPECT_EQ(accepted, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, DeviceLoginUnsealable,
                         ::testing::Values(QStringList({QStringLiteral("--empty-keys")}),
                                           QStringList({QStringLiteral("--x-key-bytes"), QStringLiteral("16")}),
                                           QStringList({QStringLiteral("--x-key-bytes"), QStringLiteral("33")})));

// A device that offers password recovery: after its first password the
// recovery set-up is asked for; cancelled, it is still sent with every
// method off, and the dialog then logs in with the new password.
TEST_F(DeviceLoginE2e, first_password_then_a_cancelled_recovery_set_up_then_the_login)
{
    AccountPeer peer({QStringLiteral("--first-login"), QStringLiteral("--recover"),
                      QStringLiteral("support_recover_password")});
    ASSERT_NE(peer.port(), 0);
    // As start-up installs them before the login dialog.
    KvPasswordDialogs::install();
    int asked = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *) {
        ++asked;
        return -1;
    });
    openPage(peer);
    page->loginButton()->click();
    ASSERT_TRUE(passwordPageShown());
    typeNewPassword(QStringLiteral("Fresh-pass3"));
    const bool done = loggedIn();
    kvwidgets::setDialogRunner(nullptr);
    kvdeviceops::setDialogs(nullptr);
    ASSERT_TRUE(done) << page->tipLabel()->text().toStdString();
    ASSERT_TRUE(peer.saw(QStringLiteral("/API/RecoverPassword/Range")));
    EXPECT_EQ(asked, 1) << "the recovery set-up was offered once";
    const QList<QJsonObject> sets = peer.requests(QStringLiteral("/API/RecoverPassword/Set"));
    ASSERT_EQ(sets.size(), 1);
    const QJsonObject flags = sets.at(0).value(QStringLiteral("data")).toObject();
    for (const char *flag : {"answer_flag", "email_flag", "certificate_flag", "super_pwd_flag"})
        EXPECT_EQ(flags.value(QLatin1String(flag)), QJsonValue(false)) << flag;
    EXPECT_EQ(page->passwordField()->text(), QStringLiteral("Fresh-pass3"));
}

// A forgotten device password: a refused login of a device that offers
// recovery shows the recover link; the recovery by the device's super code
// sets a new password (sealed for the device), and the dialog logs in with it.
TEST_F(DeviceLoginE2e, a_forgotten_password_is_recovered_by_the_super_code_and_the_login_follows)
{
    // The device takes new passwords sealed with its key ("password_enc").
    AccountPeer peer({QStringLiteral("--recover"), QStringLiteral("support_recover_password,use_recover_password"),
                      QStringLiteral("--password-enc")});
    ASSERT_NE(peer.port(), 0);
    openPage(peer);
    page->passwordField()->setText(QStringLiteral("forgotten"));
    page->loginButton()->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !page->loggingIn(); }, kLoginWaitMs));
    EXPECT_EQ(accepted, 0);
    ASSERT_TRUE(page->recoverLink()->isVisibleTo(page.get())) << page->tipLabel()->text().toStdString();

    bool shown = false;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        auto *usePage = dialog->findChild<recoverPswUsePage *>();
        if (!usePage)
            return int(ResultCancelled);
        shown = true;
        // Both answers were in before the page opened: it offers the modes.
        for (int i = 0; i < usePage->m_pModeCombo->count()
                        && usePage->stackedWidget->currentWidget() != usePage->m_pSuperCodePage;
             ++i)
            usePage->m_pModeCombo->setCurrentIndex(i);
        usePage->m_pSuperCodeEdit->setText(QStringLiteral("SC-2468"));
        usePage->m_pNewPwdEdit[2]->setText(QStringLiteral("Recovered1"));
        usePage->m_pComfirmPwdEdit[2]->setText(QStringLiteral("Recovered1"));
        bool done = false;
        QObject::connect(usePage, &Widget_DialogBase::doneRequest,
                         [&done](ResultType r, QObject *) { done = r == ResultAccepted; });
        usePage->m_pOkButton->click();
        return kvtest::waitUntil([&] { return done; }, kLoginWaitMs) ? int(ResultAccepted) : int(ResultCancelled);
    });
    emit page->recoverLink()->linkActivated(QStringLiteral("recover"));
    const bool done = loggedIn();
    kvwidgets::setDialogRunner(nullptr);
    ASSERT_TRUE(done) << page->tipLabel()->text().toStdString();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(peer.saw(QStringLiteral("/API/RecoverPassword/Authorization/Range")));
    EXPECT_TRUE(peer.saw(QStringLiteral("/API/RecoverPassword/Authorization/Get")));
    const QList<QJsonObject> proofs = peer.entries(QStringLiteral("proof_ok"));
    ASSERT_EQ(proofs.size(), 1);
    EXPECT_TRUE(proofs.at(0).value(QStringLiteral("proof_ok")).toBool());
    bool opened = false;
    for (const QJsonObject &o : peer.entries(QStringLiteral("opened")))
        opened = opened || o.value(QStringLiteral("secret")).toString() == QLatin1String("Recovered1");
    EXPECT_TRUE(opened) << "the device opened the new password";
    EXPECT_EQ(page->passwordField()->text(), QStringLiteral("Recovered1"));
}

} // namespace
