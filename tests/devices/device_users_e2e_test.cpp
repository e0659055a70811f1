// Sub-users and the recovery set-up from the device table against account
// devices (tests/devsim/account_peer.py) logged in over HTTP: a batch adds a
// sub-user to three checked devices, one of them a camera that is refused,
// and deletes it again; failing devices end their lines with the reason; the
// row's recovery-way button checks the device password first; a device
// found on the LAN recovers its password over its web port.
#include "../Equipmentmanagement/DeviceLeftovers.h"
#include "CXmlLanguage.h"
#include "DbTestSupport.h"
#include "DevicesE2eAids.h"
#include "Dialog_Base.h"
#include "DeviceIteminfo.h"
#include "KvClock.h"
#include "KvDialogRunner.h"
#include "KvEquipmentDelegate.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentTable.h"
#include "KvThemeResources.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "StoredDevices.h"
#include "WrapperTestDevice.h"
#include "httpObj.h"
#include "devBase.h"
#include "kvBaseLineEdit.h"
#include "kvDevWrap.h"
#include "kvLineEdit.h"
#include "Httparam.h"
#include "KvMulticastExchange.h"
#include "kvModifyRecoverPwdPge.h"
#include "recoverPswInitPage.h"
#include "recoverPswUsePage.h"
#include "KvAppSettings.h"
#include "useRecoverPwdInfo.h"
#include "widget_device_setuser.h"
#include "widget_device_table.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>
#include <functional>
#include <memory>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kUsersWaitMs = 60000;

class UsersE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        prepareDevicePages();
        http = std::make_unique<SharedHttpManager>();
        model = std::make_unique<KvEquipmentModel>();
    }
    void TearDown() override
    {
        kv::setTimeScale(1);
        kvwidgets::setDialogRunner(nullptr);
        releaseDeviceModel(model);
    }
    // Stores one HTTP device per peer (named by the given names), loads them,
    // logs them in and waits until all are online.
    bool loginDevices(const QList<const AccountPeer *> &peers, const QStringList &names)
    {
        for (int i = 0; i < peers.size(); ++i) {
            if (peers.at(i)->port() == 0)
                return false;
            KvDeviceRecord record;
            record.m_name = names.at(i);
            record.m_address = QStringLiteral("127.0.0.1");
            record.m_port = peers.at(i)->port();
            record.m_mediaPort = peers.at(i)->port();
            record.m_webPort = peers.at(i)->port();
            record.m_loginPortType = 0;
            record.m_user = QStringLiteral("admin");
            record.m_password = QStringLiteral("pw");
            if (!kvtest::storeDevice(record))
                return false;
        }
        if (!kvtest::loadStoredDevices(*model) || model->rowCount() != peers.size())
            return false;
        model->LoginAllDevice();
        return kvtest::waitUntil(
            [&] {
                for (DeviceIteminfo *device : model->devices())
                    if (device->m_connectStatus != 1 || !device->m_logined)
                        return false;
                return true;
            },
            kUsersWaitMs);
    }
    DeviceIteminfo *device(const QString &name) const
    {
        for (DeviceIteminfo *d : model->devices())
            if (d->m_name == name)
                return d;
        return nullptr;
    }
    void checkAll()
    {
        for (int row = 0; row < model->rowCount(); ++row)
            model->setData(model->index(row, 0), true, Qt::CheckStateRole);
    }
    // The result and reason lines of the page, by device name.
    static QMap<QString, QStringList> lines(const widget_device_setuser &page)
    {
        QMap<QString, QStringList> out;
        for (int row = 0; row < page.m_pResultWidget->rowCount(); ++row)
            out.insert(page.m_pResultWidget->item(row, widget_device_setuser::kColName)->text(),
                       {page.m_pResultWidget->item(row, widget_device_setuser::kColResult)->text(),
                        page.m_pResultWidget->item(row, widget_device_setuser::kColReason)->text()});
        return out;
    }
    // The new user of the add tab: "sub1" with a password that passes.
    static void fillNewUser(widget_device_setuser *page)
    {
        page->m_pEdtUsername->setText(QStringLiteral("sub1"));
        page->m_pEdtNewPassword->setText(QStringLiteral("Sub2026x"));
        page->m_pEdtConfirmPwd->setText(QStringLiteral("Sub2026x"));
    }
    // Runs one batch on the page and waits until every line is final.
    static bool runBatch(widget_device_setuser *page)
    {
        page->m_pBtnOK->click();
        return kvtest::waitUntil([page] { return page->m_pBtnOK->isEnabled(); }, kUsersWaitMs);
    }
    // The table's sub-user button; page runs inside the dialog it opens.
    void withUsersPage(widget_device_table &tab, const std::function<void(widget_device_setuser *)> &page)
    {
        kvwidgets::setDialogRunner([page](Dialog_Base *dialog) {
            if (auto *users = qobject_cast<widget_device_setuser *>(dialog->contentWidget())) {
                dialog->show();
                page(users);
            }
            return int(ResultCancelled);
        });
        tab.m_pbtnSetSubUser->click();
    }

    dbtest::Databases dbs;
    std::unique_ptr<SharedHttpManager> http;
    std::unique_ptr<KvEquipmentModel> model;
};

QStringList users(const AccountPeer &peer, bool enabled)
{
    QStringList out;
    for (const QJsonObject &o : peer.entries(QStringLiteral("user_slot")))
        if (o.value(QStringLiteral("user_enable")).toBool() == enabled)
            out << QStringLiteral("%1 %2 %3")
                       .arg(o.value(QStringLiteral("user_slot")).toString(), o.value(QStringLiteral("username")).toString())
                       .arg(o.value(QStringLiteral("login_num")).toInt());
    return out;
}

} // namespace

TEST_F(UsersE2e, checked_devices_gain_and_lose_a_sub_user_and_a_camera_is_refused)
{
    AccountPeer four({QStringLiteral("--users-enabled"), QStringLiteral("4")});
    AccountPeer reversed({QStringLiteral("--keys-reversed")});
    AccountPeer camera({});
    ASSERT_TRUE(loginDevices({&four, &reversed, &camera}, {"four users", "reversed keys", "camera"}));
    device(QStringLiteral("camera"))->m_devType = 4;
    checkAll();
    widget_device_table tab(nullptr, model.get());

    QMap<QString, QStringList> added;
    QMap<QString, QStringList> deleted;
    bool ran = false;
    withUsersPage(tab, [&](widget_device_setuser *page) {
        ran = true;
        fillNewUser(page);
        page->m_pChkSelectALL->click();
        page->m_rights.at(15)->click(); // no PTZ
        // The camera's line is final at once; OK waits for the other two.
        page->m_pBtnOK->click();
        EXPECT_FALSE(page->m_pBtnOK->isEnabled());
        ASSERT_TRUE(kvtest::waitUntil([page] { return page->m_pBtnOK->isEnabled(); }, kUsersWaitMs));
        added = lines(*page);
        page->window()->grab().save(kvtest::pictureDir() + QStringLiteral("/device_users_added.png"));
        page->m_tabWidget->setCurrentIndex(widget_device_setuser::kDeleteTab);
        page->m_pEdtDelUsername_2->setText(QStringLiteral("sub1"));
        ASSERT_TRUE(runBatch(page));
        deleted = lines(*page);
        page->window()->grab().save(kvtest::pictureDir() + QStringLiteral("/device_users_deleted.png"));
    });
    ASSERT_TRUE(ran);
    const QString failed = LoadStringFromID(2267);
    const QString succeeded = LoadStringFromID(2268);
    for (const auto *result : {&added, &deleted}) {
        EXPECT_EQ(result->value(QStringLiteral("four users")), QStringList({succeeded, QString()}));
        EXPECT_EQ(result->value(QStringLiteral("reversed keys")), QStringList({succeeded, QString()}));
        EXPECT_EQ(result->value(QStringLiteral("camera")), QStringList({failed, LoadStringFromID(3247)}));
    }
    // The first free slot and its login number; gone again after the delete.
    EXPECT_EQ(users(four, true), QStringList({"USER5 sub1 105"}));
    EXPECT_EQ(users(four, false), QStringList({"USER5 sub1 105"}));
    EXPECT_EQ(users(reversed, true), QStringList({"USER2 sub1 102"}));
    EXPECT_EQ(users(reversed, false), QStringList({"USER2 sub1 102"}));
    for (const AccountPeer *peer : {&four, &reversed}) {
        // Both changes carried the administrator's salt proof; the new
        // password arrived sealed only, and the device opened it.
        const QList<QJsonObject> proofs = peer->entries(QStringLiteral("admin_proof_ok"));
        ASSERT_EQ(proofs.size(), 2);
        for (const QJsonObject &p : proofs)
            EXPECT_TRUE(p.value(QStringLiteral("admin_proof_ok")).toBool());
        const QList<QJsonObject> opened = peer->entries(QStringLiteral("opened"));
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0].value(QStringLiteral("secret")).toString(), QStringLiteral("Sub2026x"));
        EXPECT_TRUE(peer->entries(QStringLiteral("refused")).isEmpty());
        const QList<QJsonObject> plain = peer->entries(QStringLiteral("user_plain_fields"));
        ASSERT_EQ(plain.size(), 1);
        EXPECT_FALSE(plain[0].value(QStringLiteral("user_plain_fields")).toBool());
        // Rights once, after the add only: all but PTZ, on every channel.
        const QList<QJsonObject> rights = peer->entries(QStringLiteral("permission"));
        ASSERT_EQ(rights.size(), 1);
        const QJsonObject granted = rights[0].value(QStringLiteral("rights")).toObject();
        for (const QString &key : widget_device_setuser::rightKeys())
            EXPECT_EQ(granted.value(key).toBool(), key != QLatin1String("ptz_enable")) << key.toStdString();
        EXPECT_TRUE(granted.value(QStringLiteral("live_channel")).isArray());
        // The delete asked for the salt only.
        const QList<QJsonObject> keys = peer->requests(QStringLiteral("/API/Maintenance/TransKey/Get"));
        ASSERT_EQ(keys.size(), 2);
        EXPECT_EQ(keys[1].value(QStringLiteral("data")).toObject().value(QStringLiteral("type")).toArray(),
                  QJsonArray({QStringLiteral("base_salt")}));
    }
    EXPECT_TRUE(camera.requests(QStringLiteral("/API/Maintenance/TransKey/Get")).isEmpty());
    EXPECT_TRUE(camera.requests(QStringLiteral("/API/SystemConfig/User/Set")).isEmpty());
}

TEST_F(UsersE2e, each_failing_device_ends_its_own_line_with_the_reason)
{
    AccountPeer refusing({QStringLiteral("--fail"), QStringLiteral("/API/SystemConfig/User/Set=user_exist")});
    AccountPeer noKeys({QStringLiteral("--empty-keys")});
    AccountPeer silent({QStringLiteral("--silent"), QStringLiteral("/API/Maintenance/TransKey/Get")});
    AccountPeer full({QStringLiteral("--users-enabled"), QStringLiteral("30")});
    ASSERT_TRUE(loginDevices({&refusing, &noKeys, &silent, &full}, {"refusing", "no keys", "silent", "full"}));
    checkAll();
    widget_device_table tab(nullptr, model.get());
    QMap<QString, QStringList> result;
    QMap<QString, QStringList> deleted;
    withUsersPage(tab, [&](widget_device_setuser *page) {
        fillNewUser(page);
        // The 20 s request time-out of the silent device, scaled down.
        kv::setTimeScale(20);
        ASSERT_TRUE(runBatch(page));
        result = lines(*page);
        page->window()->grab().save(kvtest::pictureDir() + QStringLiteral("/device_users_failures.png"));
        page->m_tabWidget->setCurrentIndex(widget_device_setuser::kDeleteTab);
        page->m_pEdtDelUsername_2->setText(QStringLiteral("nobody"));
        ASSERT_TRUE(runBatch(page));
        deleted = lines(*page);
    });
    const QString failed = LoadStringFromID(2267);
    EXPECT_EQ(result.value(QStringLiteral("refusing")), QStringList({failed, QStringLiteral("user_exist")}));
    EXPECT_EQ(result.value(QStringLiteral("no keys")), QStringList({failed, LoadStringFromID(1648)}));
    EXPECT_EQ(result.value(QStringLiteral("silent")), QStringList({failed, LoadStringFromID(1648)}));
    EXPECT_EQ(result.value(QStringLiteral("full")), QStringList({failed, LoadStringFromID(3288)}));
    // No user of that name: nothing is changed on any device.
    EXPECT_EQ(deleted.value(QStringLiteral("full")), QStringList({failed, LoadStringFromID(3289)}));
    for (const AccountPeer *peer : {&noKeys, &full})
        EXPECT_TRUE(peer->requests(QStringLiteral("/API/SystemConfig/User/Set")).isEmpty());
    EXPECT_TRUE(full.requests(QStringLiteral("/API/Maintenance/TransKey/Get")).isEmpty());
}

// Without the administrator's proof (a salt that is not 32 bytes, an
// iteration count of 0) or with a new password that cannot be sealed for the
// device's key, a device's line fails with 3290 and the device is sent no
// change: an empty proof is never sent in place of the proof. The delete
// seals nothing, so only the proof stops it.
TEST_F(UsersE2e, device_without_a_proof_or_a_seal_fails_its_line_and_is_sent_no_change)
{
    AccountPeer shortSalt({QStringLiteral("--salt-bytes"), QStringLiteral("16"), QStringLiteral("--users-enabled"),
                           QStringLiteral("2")});
    AccountPeer noIterations({QStringLiteral("--salt-iter"), QStringLiteral("0"), QStringLiteral("--users-enabled"),
                              QStringLiteral("2")});
    AccountPeer badKey({QStringLiteral("--x-key-bytes"), QStringLiteral("16"), QStringLiteral("--users-enabled"),
                        QStringLiteral("2")});
    ASSERT_TRUE(loginDevices({&shortSalt, &noIterations, &badKey}, {"short salt", "no iterations", "bad key"}));
    checkAll();
    widget_device_table tab(nullptr, model.get());
    QMap<QString, QStringList> added;
    QMap<QString, QStringList> deleted;
    bool ran = false;
    withUsersPage(tab, [&](widget_device_setuser *page) {
        ran = true;
        fillNewUser(page);
        ASSERT_TRUE(runBatch(page));
        added = lines(*page);
        page->m_tabWidget->setCurrentIndex(widget_device_setuser::kDeleteTab);
        page->m_pEdtDelUsername_2->setText(QStringLiteral("user2"));
        ASSERT_TRUE(runBatch(page));
        deleted = lines(*page);
    });
    ASSERT_TRUE(ran);
    const QStringList unsealed({LoadStringFromID(2267), LoadStringFromID(3290)});
    for (const char *name : {"short salt", "no iterations", "bad key"})
        EXPECT_EQ(added.value(QString::fromLatin1(name)), unsealed) << name;
    EXPECT_EQ(deleted.value(QStringLiteral("short salt")), unsealed);
    EXPECT_EQ(deleted.value(QStringLiteral("no iterations")), unsealed);
    EXPECT_EQ(deleted.value(QStringLiteral("bad key")), QStringList({LoadStringFromID(2268), QString()}));
    for (const AccountPeer *peer : {&shortSalt, &noIterations}) {
        // Both batches reached the keys and stopped there.
        EXPECT_EQ(peer->requests(QStringLiteral("/API/Maintenance/TransKey/Get")).size(), 2);
        EXPECT_TRUE(peer->requests(QStringLiteral("/API/SystemConfig/User/Set")).isEmpty());
    }
    // The key device was sent the delete alone: no new user, no password.
    const QList<QJsonObject> sets = badKey.requests(QStringLiteral("/API/SystemConfig/User/Set"));
    ASSERT_EQ(sets.size(), 1);
    const QJsonObject user = sets[0].value(QStringLiteral("data")).toObject().value(QStringLiteral("user_info")).toObject()
                                 .value(QStringLiteral("USER2")).toObject();
    EXPECT_EQ(user.value(QStringLiteral("username")).toString(), QStringLiteral("user2"));
    EXPECT_FALSE(user.value(QStringLiteral("user_enable")).toBool());
    EXPECT_TRUE(users(badKey, true).isEmpty());
    EXPECT_TRUE(badKey.entries(QStringLiteral("opened")).isEmpty());
    EXPECT_TRUE(badKey.entries(QStringLiteral("refused")).isEmpty());
    EXPECT_TRUE(badKey.entries(QStringLiteral("user_plain_fields")).isEmpty());
}

TEST_F(UsersE2e, new_user_password_goes_in_clear_only_to_a_device_without_a_key)
{
    AccountPeer saltOnly({QStringLiteral("--salt-only")});
    ASSERT_TRUE(loginDevices({&saltOnly}, {"salt only"}));
    checkAll();
    widget_device_table tab(nullptr, model.get());
    QMap<QString, QStringList> result;
    withUsersPage(tab, [&](widget_device_setuser *page) {
        fillNewUser(page);
        ASSERT_TRUE(runBatch(page));
        result = lines(*page);
    });
    EXPECT_EQ(result.value(QStringLiteral("salt only")), QStringList({LoadStringFromID(2268), QString()}));
    const QList<QJsonObject> plain = saltOnly.entries(QStringLiteral("user_plain_fields"));
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain[0].value(QStringLiteral("plain_password")).toString(), QStringLiteral("Sub2026x"));
    EXPECT_EQ(users(saltOnly, true), QStringList({"USER2 sub1 102"}));
}

TEST_F(UsersE2e, recovery_way_button_checks_the_device_password_first)
{
    AccountPeer allowed({QStringLiteral("--recover"), QStringLiteral("support_recover_password")});
    AccountPeer locked({QStringLiteral("--recover"),
                        QStringLiteral("support_recover_password,recover_password_need_authentication")});
    ASSERT_TRUE(loginDevices({&allowed, &locked}, {"allowed", "locked"}));
    widget_device_table tab(nullptr, model.get());
    const int allowedRow = model->devices().indexOf(device(QStringLiteral("allowed")));
    const int lockedRow = 1 - allowedRow;

    // A device that wants authentication for the set-up: no dialog at all.
    int dialogs = 0;
    kvwidgets::setDialogRunner([&dialogs](Dialog_Base *) { return ++dialogs, int(ResultCancelled); });
    const int ranges = locked.requests(QStringLiteral("/API/Login/Range")).size();
    int replies = 0;
    QObject::connect(device(QStringLiteral("locked")), &DeviceIteminfo::sendGetRangeRes, &tab, [&replies] { ++replies; });
    emit tab.delegate()->setRecoverWay(lockedRow);
    ASSERT_TRUE(kvtest::waitUntil([&] { return replies == 1; }, kUsersWaitMs));
    EXPECT_EQ(locked.requests(QStringLiteral("/API/Login/Range")).size(), ranges + 1);
    EXPECT_EQ(dialogs, 0);

    // A wrong password keeps the check page; closing it there sends nothing.
    bool checked = false;
    kvwidgets::setDialogRunner([&checked](Dialog_Base *dialog) {
        auto *page = qobject_cast<kvModifyRecoverPwdPge *>(dialog->contentWidget());
        if (!page)
            return int(ResultCancelled);
        page->m_pPasswordEdit->setText(QStringLiteral("wrong"));
        page->m_pVerifyButton->click();
        checked = !page->getvalidatestate();
        return int(ResultCancelled);
    });
    emit tab.delegate()->setRecoverWay(allowedRow);
    ASSERT_TRUE(kvtest::waitUntil([&] { return checked; }, kUsersWaitMs));

    // The right password shows the set-up page; closing it there switches
    // every recovery way off (message 239).
    bool shown = false;
    kvwidgets::setDialogRunner([&shown](Dialog_Base *dialog) {
        auto *page = qobject_cast<kvModifyRecoverPwdPge *>(dialog->contentWidget());
        if (!page)
            return int(ResultCancelled);
        page->m_pPasswordEdit->setText(QStringLiteral("pw"));
        page->m_pVerifyButton->click();
        shown = kvtest::waitUntil([page] { return page->getvalidatestate(); }, kUsersWaitMs);
        dialog->show();
        dialog->grab().save(kvtest::pictureDir() + QStringLiteral("/recovery_set_up_from_row.png"));
        return int(ResultCancelled);
    });
    emit tab.delegate()->setRecoverWay(allowedRow);
    ASSERT_TRUE(kvtest::waitUntil([&] { return shown; }, kUsersWaitMs));
    DeviceIteminfo *dev = device(QStringLiteral("allowed"));
    ASSERT_TRUE(kvtest::waitUntil([dev] { return dev->m_setRecoverPwdFlag; }, kUsersWaitMs));
    const QList<QJsonObject> sets = allowed.requests(QStringLiteral("/API/RecoverPassword/Set"));
    ASSERT_EQ(sets.size(), 1);
    const QJsonObject flags = sets[0].value(QStringLiteral("data")).toObject();
    EXPECT_EQ(flags, QJsonObject({{"answer_flag", false}, {"email_flag", false}, {"certificate_flag", false},
                                  {"super_pwd_flag", false}}));
    EXPECT_FALSE(locked.saw(QStringLiteral("/API/RecoverPassword/Range")));
}

// The row's recovery-way button on a device that no longer answers says so,
// not that the device lacks recovery, and opens nothing.
TEST_F(UsersE2e, recovery_way_button_on_a_device_that_does_not_answer_says_so)
{
    auto peer = std::make_unique<AccountPeer>(QStringList{QStringLiteral("--recover"),
                                                          QStringLiteral("support_recover_password")});
    ASSERT_TRUE(loginDevices({peer.get()}, {"gone"}));
    widget_device_table tab(nullptr, model.get());
    int dialogs = 0;
    kvwidgets::setDialogRunner([&dialogs](Dialog_Base *) { return ++dialogs, int(ResultCancelled); });
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    int status = -1;
    QObject::connect(device(QStringLiteral("gone")), &DeviceIteminfo::sendGetRangeRes, &tab,
                     [&status](int, QJsonObject, int res) { status = res; });
    peer.reset(); // the device leaves the network
    emit tab.delegate()->setRecoverWay(0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return status != -1; }, kUsersWaitMs));
    EXPECT_NE(status, 0); // refused or timed out: no reply of the device
    EXPECT_EQ(Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(), LoadStringFromID(3615));
    EXPECT_EQ(dialogs, 0);
}

// The device of an open recovery set-up is deleted from the list: the set-up
// ends, and the device is neither asked for its key nor sent a set-up.
TEST_F(UsersE2e, device_deleted_while_its_recovery_set_up_is_open_is_neither_used_nor_sent_to)
{
    constexpr int kSetRecoveryFromRow = 239; // the table's message type of the set-up request
    AccountPeer peer({QStringLiteral("--recover"), QStringLiteral("support_recover_password")});
    ASSERT_TRUE(loginDevices({&peer}, {"going"}));
    widget_device_table tab(nullptr, model.get());
    QPointer<DeviceIteminfo> going = device(QStringLiteral("going"));
    ASSERT_TRUE(going);
    bool ran = false;
    bool deleted = false;
    bool closed = false;
    bool stillSent = false;
    int keysBefore = -1;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        auto *page = qobject_cast<kvModifyRecoverPwdPge *>(dialog->contentWidget());
        if (!page)
            return int(ResultCancelled);
        ran = true;
        page->m_pPasswordEdit->setText(QStringLiteral("pw"));
        page->m_pVerifyButton->click();
        if (!kvtest::waitUntil([page] { return page->getvalidatestate(); }, kUsersWaitMs))
            return int(ResultCancelled);
        dialog->show();
        int result = int(ResultAccepted);
        const QMetaObject::Connection finished
            = QObject::connect(dialog, &QDialog::finished, [&](int code) { closed = true, result = code; });
        // The information query that follows the login may still be under
        // way on a slow machine, and a device busy with a query is only
        // marked for a later deletion: this case deletes it at once.
        auto queried = [&] { return !going->m_conn || !kvDevWrap::getDevWrap()->existDevId(going->m_conn->m_devHandle); };
        if (!kvtest::waitUntil(queried, kUsersWaitMs))
            return int(ResultCancelled);
        keysBefore = peer.requests(QStringLiteral("/API/Login/TransKey/Get")).size();
        deleted = model->deleteDeviceInfo(0, &tab, going);
        // An operator who still had the page would confirm the super code.
        if (!closed) {
            page->m_pInitPage->m_pSuperCodeChk->setChecked(true);
            page->m_pInitPage->m_pOkButton->click();
        }
        stillSent = going && going->m_httpObj && going->m_httpObj->isExistHttpApi(recoverPswInitPage::kTransKeyType);
        QObject::disconnect(finished);
        return result;
    });
    emit tab.delegate()->setRecoverWay(0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return ran && deleted; }, kUsersWaitMs))
        << "set-up shown " << ran << ", deleted " << deleted;
    EXPECT_TRUE(closed);
    EXPECT_FALSE(stillSent);
    // The flow has ended: no set-up request is under way, none arrived.
    ASSERT_TRUE(going);
    EXPECT_FALSE(going->m_httpObj && going->m_httpObj->isExistHttpApi(kSetRecoveryFromRow));
    ASSERT_TRUE(kvtest::waitUntil([&] { return peer.saw(QString::fromLatin1(kvhttp::kLogoutPath)); }, kUsersWaitMs));
    EXPECT_FALSE(peer.saw(QStringLiteral("/API/RecoverPassword/Set")));
    EXPECT_EQ(peer.requests(QStringLiteral("/API/Login/TransKey/Get")).size(), keysBefore);
}

// One edition never offers the super code, even to a device that has it.
TEST_F(UsersE2e, the_edition_without_super_code_offers_only_the_other_ways)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    const QString company = settings->company;
    useRecoverPwdInfo record;
    record.AnalysisAuthRange(QJsonDocument::fromJson(R"({"data":{"mode":{"items":["Answer","SuperPwd"]},
        "enc_answers":{"items":[{"min_len":1,"max_len":64}]},"super_pwd":{"min_len":1,"max_len":16}}})").object());
    const struct {
        const char *edition;
        QStringList ways;
    } rows[] = {
        {"NORMAL", {LoadStringFromID(1775), LoadStringFromID(1777)}},
        {"NOSUPERCODE", {LoadStringFromID(1775)}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edition);
        settings->company = QString::fromLatin1(row.edition);
        auto *page = new recoverPswUsePage;
        page->setUinfo(record);
        Dialog_Base dialog(page, LoadStringFromID(1759));
        QStringList shown;
        for (int i = 0; i < page->m_pModeCombo->count(); ++i)
            shown << page->m_pModeCombo->itemText(i);
        EXPECT_EQ(shown, row.ways);
    }
    settings->company = company;
}

TEST_F(UsersE2e, found_device_recovers_its_password_by_super_code_over_its_web_port)
{
    AccountPeer peer({});
    ASSERT_NE(peer.port(), 0);
    DevinceInfo found;
    found.ip = QStringLiteral("127.0.0.1");
    found.webPort = peer.port();
    found.passwordEnc = true;
    useRecoverPwdInfo record;
    record.AnalysisAuthRange(QJsonDocument::fromJson(R"({"data":{"mode":{"items":["SuperPwd"]},
        "super_pwd":{"min_len":1,"max_len":16}}})").object());
    auto *page = new recoverPswUsePage;
    page->m_pFoundDevice = &found;
    page->setUinfo(record);
    Dialog_Base dialog(page, LoadStringFromID(1759));
    page->m_pSuperCodeEdit->setText(QStringLiteral("SC-2468"));
    page->m_pNewPwdEdit[2]->setText(QStringLiteral("Found2026"));
    page->m_pComfirmPwdEdit[2]->setText(QStringLiteral("Found2026"));
    bool done = false;
    QObject::connect(page, &Widget_DialogBase::doneRequest, [&done](ResultType r, QObject *) { done = r == ResultAccepted; });
    page->m_pOkButton->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return done; }, kUsersWaitMs));
    // Keys and rules came from the found device's own address.
    EXPECT_EQ(peer.requests(QStringLiteral("/API/Login/TransKey/Get")).size(), 2);
    EXPECT_EQ(peer.requests(QStringLiteral("/API/AccountRules/Get")).size(), 1);
    const QJsonObject data = page->m_jsonObj.value(QStringLiteral("data")).toObject();
    EXPECT_FALSE(data.contains(QStringLiteral("password")));
    ASSERT_TRUE(data.contains(QStringLiteral("base_enc_password")));

    // The opener sends the object; the device takes the super code and opens the password.
    Httparam sender;
    bool answered = false;
    QObject::connect(&sender, &Httparam::HttpResp, [&answered](QString, int failed, HttparamContext *, int, QJsonObject) {
        answered = failed == 0;
    });
    HttparamContext context;
    sender.post_http(QStringLiteral("http://127.0.0.1:%1/API/RecoverPassword/Authorization/Set").arg(peer.port()),
                     page->m_jsonObj, &context, 180);
    ASSERT_TRUE(kvtest::waitUntil([&] { return answered; }, kUsersWaitMs));
    const QList<QJsonObject> opened = peer.entries(QStringLiteral("opened"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].value(QStringLiteral("secret")).toString(), QStringLiteral("Found2026"));

    // A found device without a web port is not asked at all.
    found.webPort = 0;
    done = false;
    page->m_pOkButton->click();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(done);
    EXPECT_EQ(peer.requests(QStringLiteral("/API/AccountRules/Get")).size(), 1);
}
