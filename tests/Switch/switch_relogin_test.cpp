// A simulated PoE switch logged in over HTTPS through the real wrapper and
// network SDK: its password changed in the settings window, the device logs
// in again by itself with the new password (no stand-in for the login).
#include "../devices/DevicesE2eAids.h"
#include "DbTestSupport.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvShownMessage.h"
#include "KvThemeResources.h"
#include "Model_MsgHelper.h"
#include "StoredDevices.h"
#include "SwitchLoginAids.h"
#include "SwitchPeer.h"
#include "WrapperTestDevice.h"
#include "kvLineEdit.h"
#include "kvRemoteSwitchSetting.h"
#include "kvRemoteSwitchSettingUser.h"
#include "kvVerifyPassWord.h"

#include <QApplication>
#include <QListWidget>
#include <QSignalSpy>

#include <gtest/gtest.h>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

// Upper limit for one wait, not for the whole test: the first login, the password rules, the
// password change and the second login each get a minute.
constexpr int kReloginWaitMs = 60000;
// Both passwords fit the length rules scripted below, 8 to 16 characters: they have 9 and 10.
const char kFirstPassword[] = "Admin1234";
const char kNextPassword[] = "Neu4Pass!x";
const char kTypeCode[] = "5437541296697706753"; // the 8-port model
constexpr int kUserEntry = 5;               // the user page in the window's list

// The switch's script: its ports, its password and user page, and the
// login information spliced in as text (the 64-bit type keeps every digit).
QByteArray scriptText()
{
    QJsonObject script = switchtest::fixture("ports_8.json");
    script.insert("password", kFirstPassword);
    script.insert("user", QJsonObject{{"data", QJsonObject{{"user_info", QJsonObject{{"username", "admin"}}},
                                                           {"permission", QJsonObject{{"log_search", true},
                                                                                      {"parameter", true},
                                                                                      {"remote_reboot", true},
                                                                                      {"remote_upgrade", true},
                                                                                      {"remote_reset", true}}}}}});
    script.insert("rules", QJsonObject{{"min_length", 8}, {"max_length", 16}});
    script.insert("errors", QJsonObject{{"user_set", "param_changed"}});
    QByteArray text = QJsonDocument(script).toJson(QJsonDocument::Compact);
    // The compact form ends exactly with the closing brace. Cutting it off lets device_info be
    // appended as one more member, and the last brace of the appended text closes the object
    // again. The leading comma needs at least one member before it, which the inserts above
    // provide.
    text.chop(1);
    text += QByteArray(",\"device_info\":{\"channel_num\":10,\"analog_channel_num\":0,\"dev_type\":") + kTypeCode
            + ",\"mac_addr\":\"00:11:22:33:44:66\"}}";
    return text;
}

class SwitchRelogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        prepareDevicePages();
        kvInitThemeResources();
        Model_MsgHelper::setInstance(&helper);
        // Takes the place of the modal loop, which would wait for a user. The password check is
        // answered with the first password, which the switch still holds when the change is saved,
        // and the result follows m_bAccepted. Any other dialog counts as cancelled.
        kvwidgets::setDialogRunner([this](Dialog_Base *frame) {
            auto *verify = qobject_cast<kvVerifyPassWord *>(frame->contentWidget());
            if (!verify)
                return int(ResultCancelled);
            verify->m_pLinePassword->setText(QLatin1String(kFirstPassword));
            verify->onOKClicked();
            return verify->m_bAccepted ? int(ResultAccepted) : int(ResultCancelled);
        });
        model = std::make_unique<KvEquipmentModel>();
    }
    void TearDown() override
    {
        // The window was built on a device of the model, so it goes first. The runner is cleared
        // because its lambda captures this fixture, and the helper pointer because it points at a
        // member.
        window.reset();
        releaseDeviceModel(model);
        peer.stop();
        kvwidgets::setDialogRunner(nullptr);
        Model_MsgHelper::setInstance(nullptr);
    }
    // Successful logins the switch answered, as the Authorization it checked.
    int loginsSeen() const
    {
        // Reads the log from the start at each call, one JSON object per line. A login request
        // without a Digest header is not counted, nor is the empty piece after the last newline,
        // which parses to an empty object. A log that cannot be opened counts as 0.
        int n = 0;
        QFile f(peer.logPath());
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value("path").toString().startsWith("/API/Web/Login")
                && o.value("authorization").toString().startsWith("Digest "))
                ++n;
        }
        return n;
    }
    QString peerLog() const
    {
        // Gives the last 4000 bytes of the log, enough to explain a failed wait without printing
        // the whole run.
        QFile f(peer.logPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(4000)) : QString();
    }
    // The password column of the switch's row, as stored.
    static QString storedPassword()
    {
        // The lambda fills this local by reference, so the query has to be done when sendSqlexec()
        // returns. Only the first row is read, which is enough with one stored device. The text is
        // still encrypted; the caller decrypts it.
        QString stored;
        DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([&](kvDataBase *db) {
            QSqlQuery query(*db->getDB());
            if (query.exec(QStringLiteral("SELECT Password FROM TDevice")) && query.next())
                stored = query.value(0).toString();
        });
        return stored;
    }
    QJsonObject kept() const
    {
        // Opens the script file again at each call, so the result shows what the switch has
        // written there since the start.
        QFile f(peer.scriptPath());
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }

    // Members are destroyed in reverse order: the window and the model go before the databases,
    // which are declared first.
    dbtest::Databases dbs;
    SharedHttpManager http;
    Model_MsgHelper helper;
    switchtest::SwitchPeer peer;
    std::unique_ptr<KvEquipmentModel> model;
    std::unique_ptr<kvRemoteSwitchSetting> window;
};

TEST_F(SwitchRelogin, a_changed_password_logs_the_switch_in_again_with_it)
{
    ASSERT_TRUE(peer.startText(scriptText(), {QStringLiteral("--self-signed")}));
    // The device goes through the database instead of straight into the model, so there is a
    // stored row in which the new password can be checked at the end.
    ASSERT_TRUE(kvtest::storeDevice(switchtest::httpsSwitchRecord(peer.port, QLatin1String(kFirstPassword))));
    ASSERT_TRUE(kvtest::loadStoredDevices(*model));
    ASSERT_EQ(model->rowCount(), 1);
    DeviceIteminfo *sw = model->devices().first();
    model->LoginAllDevice();
    ASSERT_TRUE(kvtest::waitUntil([&] { return sw->m_connectStatus == 1 && sw->m_logined; }, kReloginWaitMs))
        << peerLog().toStdString();
    // Taken after the first login has finished. Without this number the first login alone would
    // satisfy the wait at the end.
    const int firstLogins = loginsSeen();

    window = std::make_unique<kvRemoteSwitchSetting>(sw, nullptr);
    // Created before the user page is opened, so the rules reply cannot slip by between opening
    // and waiting.
    QSignalSpy rules(sw, &DeviceIteminfo::sendGetPasswordRuleRes);
    QListWidgetItem *user = nullptr;
    // Looks for the entry by its item type, so the test does not depend on the entry's position in
    // the list.
    for (int i = 0; i < window->form()->listWidget->count(); ++i) {
        if (window->form()->listWidget->item(i)->type() == kUserEntry)
            user = window->form()->listWidget->item(i);
    }
    ASSERT_NE(user, nullptr);
    window->CurItemWidget(user);
    // The rules must have arrived before the new password is typed and saved.
    ASSERT_TRUE(kvtest::waitUntil([&] { return !rules.isEmpty(); }, kReloginWaitMs));
    window->form()->m_UserA->m_pLinePassword->setText(QLatin1String(kNextPassword));
    window->form()->m_UserA->m_pLineConfirm->setText(QLatin1String(kNextPassword));
    window->form()->m_UserA->onSaveClicked();

    // The switch holds the new password; the device goes offline and comes
    // back through a login of its own that the switch accepted.
    ASSERT_TRUE(kvtest::waitUntil([&] { return sw->m_password == QLatin1String(kNextPassword); }, kReloginWaitMs));
    EXPECT_EQ(kept().value("password").toString(), kNextPassword);
    // The three conditions belong together: connected and logged in may still describe the old
    // session, and the higher login count proves a new one.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return loginsSeen() > firstLogins && sw->m_connectStatus == 1 && sw->m_logined; }, kReloginWaitMs))
        << "status " << sw->m_connectStatus << ", logins " << loginsSeen() << "\n" << peerLog().toStdString();
    EXPECT_EQ(sw->m_password, kNextPassword);
    EXPECT_EQ(KvEquipmentTable::MDecrypt(storedPassword()), kNextPassword) << "the stored row";
}

} // namespace
