// The device model and the device table against simulated devices, through
// the real wrapper and network SDK: 40 devices stored in base.db are loaded,
// logged in paced, listed with their states, and two checked devices are
// deleted down to their base.db rows. HTTP devices show their first-login
// and blocked states from the device role of http_peers.py.
#include "../Equipmentmanagement/DeviceLeftovers.h"
#include "CXmlLanguage.h"
#include "DbTestSupport.h"
#include "Dialog_Base.h"
#include "DeviceIteminfo.h"
#include "KvDialogRunner.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentTable.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "ResFun.h"
#include "Model_ServiceLocator.h"
#include "StoredDevices.h"
#include "WrapperTestDevice.h"
#include "kvCustomTreeWidget.h"
#include "KvEquipmentDelegate.h"
#include "KvXPComboBox.h"
#include "kvBaseLineEdit.h"
#include "recoverPswInitPage.h"
#include "recoverPswUsePage.h"
#include "widget_ChangePwd.h"
#include "widget_device_table.h"
#include "httpObj.h"
#include "kvLineEdit.h"

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>

#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kDevices = 40;
constexpr int kWaitMs = 60000;

// The device objects' HTTP clients share one manager (start-up makes it).
class SharedHttpManager {
public:
    SharedHttpManager() { kvhttp::setSharedManager(&manager_); }
    ~SharedHttpManager() { kvhttp::setSharedManager(nullptr); }

private:
    QNetworkAccessManager manager_;
};

class DevicesE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
        if (QFile::exists(lang) && LoadStringFromID(1).isEmpty())
            InitXmlLanguage(lang);
        KvDbHooks::setStringSource([](int id) { return LoadStringFromID(id); });
        kvInitThemeResources();
        ResFun::SetCurTheme(0);
        DeviceIteminfo::s_bLogoutAllDev = false;
        Model_ServiceLocator::kv_nLoginType = 0;
        sim.login_json(); // the simulator listens from here on
        model = std::make_unique<KvEquipmentModel>();
        kvwidgets::setDialogRunner([](Dialog_Base *) { return int(ResultConfirmed); });
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        KvDbHooks::setStringSource(nullptr);
        qApp->setStyleSheet(QString());
        if (model) {
            for (DeviceIteminfo *device : model->devices())
                device->logout(false, false, false, true);
            QCoreApplication::processEvents();
            Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
            // The devices' channel rows answer their device objects: every
            // queued job runs before the objects go.
            DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](kvDataBase *) {});
            QCoreApplication::processEvents();
            // Channel nodes that no tree took (no tree runs here).
            for (DeviceIteminfo *device : model->findChildren<DeviceIteminfo *>())
                kvtest::releaseDeviceLeftovers(*device);
        }
        model.reset();
    }
    void store(const QString &name, quint16 port, int loginPortType)
    {
        KvDeviceRecord record;
        record.m_name = name;
        record.m_address = QStringLiteral("127.0.0.1");
        record.m_port = port;
        record.m_mediaPort = port;
        record.m_webPort = port;
        record.m_loginPortType = loginPortType;
        record.m_user = QString::fromLatin1(kvwraptest::WrapperTestDevice::user());
        record.m_password = QString::fromLatin1(kvwraptest::WrapperTestDevice::password());
        ASSERT_TRUE(kvtest::storeDevice(record));
    }
    void load(int expected)
    {
        ASSERT_TRUE(kvtest::loadStoredDevices(*model));
        ASSERT_EQ(model->rowCount(), expected);
    }
    static int storedRows() { return kvtest::storedDeviceNames().size(); }
    int online() const
    {
        int n = 0;
        for (DeviceIteminfo *device : model->devices())
            n += device->m_connectStatus == 1 ? 1 : 0;
        return n;
    }

    dbtest::Databases dbs;
    kvwraptest::WrapperTestDevice sim;
    std::unique_ptr<KvEquipmentModel> model;
    // Set by the tests whose devices talk HTTP through their own clients;
    // it outlives the devices' logout in TearDown.
    std::unique_ptr<SharedHttpManager> http;
};

} // namespace

TEST_F(DevicesE2e, forty_stored_devices_log_in_paced_and_two_checked_ones_are_deleted)
{
    for (int i = 1; i <= kDevices; ++i)
        store(QStringLiteral("sim %1").arg(i, 2, 10, QLatin1Char('0')), sim.sim().port(), 2);
    load(kDevices);

    model->LoginAllDevice();
    // More than 30: nothing at once, the ticks do the work.
    int started = 0;
    for (DeviceIteminfo *device : model->devices())
        started += device->m_conn ? 1 : 0;
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(model->loginTimer()->isActive());
    ASSERT_TRUE(kvtest::waitUntil([&] { return online() == kDevices; }, kWaitMs)) << "online " << online();
    // 20, 20, then a tick that finds the end and stops the timer.
    EXPECT_TRUE(kvtest::waitUntil([&] { return !model->loginTimer()->isActive(); }, kWaitMs));
    for (int row = 0; row < kDevices; ++row)
        EXPECT_TRUE(model->index(row, 0).data(KvEquipmentModel::DevLoginedRole).toBool()) << row;

    widget_device_table tab(nullptr, model.get());
    tab.resize(1500, 900);
    QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
    if (qss.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    tab.show();
    QCoreApplication::processEvents();
    const QImage picture = tab.grab().toImage();
    picture.save(kvtest::pictureDir() + QStringLiteral("/device_table_forty_online.png"));
    model->setData(model->index(3, 0), true, Qt::CheckStateRole);
    model->setData(model->index(17, 0), true, Qt::CheckStateRole);
    const quint64 gone1 = model->getDeviceByRow(3)->deviceId();
    const quint64 gone2 = model->getDeviceByRow(17)->deviceId();
    tab.m_pdeleteDevice->click(); // asks, then waits for base.db
    EXPECT_EQ(model->rowCount(), kDevices - 2);
    EXPECT_EQ(model->getDevItemByID(gone1), nullptr);
    EXPECT_EQ(model->getDevItemByID(gone2), nullptr);
    EXPECT_EQ(storedRows(), kDevices - 2);
    tab.close();
}

TEST_F(DevicesE2e, http_devices_show_online_first_login_and_blocked_states)
{
    kvnettest::Peer plain({QStringLiteral("device")});
    kvnettest::Peer fresh({QStringLiteral("device"), QStringLiteral("--first-login"), QStringLiteral("--recover"),
                           QStringLiteral("support_recover_password,use_recover_password")});
    kvnettest::Peer blocked({QStringLiteral("device"), QStringLiteral("--block"), QStringLiteral("3:25")});
    ASSERT_NE(plain.port(), 0);
    ASSERT_NE(fresh.port(), 0);
    ASSERT_NE(blocked.port(), 0);
    for (auto *peer : {&plain, &fresh, &blocked})
        store(QStringLiteral("http %1").arg(peer->port()), peer->port(), 0);
    load(3);
    for (DeviceIteminfo *device : model->devices()) {
        device->m_user = QStringLiteral("admin");
        device->m_password = QStringLiteral("pw");
    }
    model->LoginAllDevice(); // three: all at once
    auto status = [&](int row) { return model->index(row, 0).data(KvEquipmentModel::DevConnStatusRole).toInt(); };
    // The refused devices keep trying: their rows pass through "connecting"
    // again, so each state is latched when it shows.
    bool online = false, firstLogin = false, block = false, recoverSupport = false, blockedLoggedIn = false;
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            online = online || (status(0) == 1 && model->index(0, 0).data(KvEquipmentModel::DevLoginedRole).toBool());
            if (status(1) == 15 && model->index(1, 0).data(KvEquipmentModel::DevFirstLoginRole).toBool()) {
                firstLogin = true;
                recoverSupport = recoverSupport
                                 || model->index(1, 0).data(KvEquipmentModel::DevRecoverSupportRole).toBool();
            }
            if (status(2) == 16) {
                block = true;
                blockedLoggedIn = blockedLoggedIn || model->index(2, 0).data(KvEquipmentModel::DevLoginedRole).toBool();
            }
            return online && firstLogin && block;
        },
        kWaitMs))
        << online << firstLogin << block;
    EXPECT_FALSE(blockedLoggedIn);
    EXPECT_TRUE(recoverSupport);
}

// ---- first password against the account device --------------------------

namespace {

// The account device of tests/devsim/account_peer.py; prints its port.
class AccountPeer {
public:
    explicit AccountPeer(const QStringList &args)
        : log_(QDir::temp().filePath(QStringLiteral("kv_account_%1.log").arg(quintptr(this))))
    {
        QFile::remove(log_);
        proc_.start(kvtest::systemPython(),
                    QStringList{kvtest::sourceDir() + "/devsim/account_peer.py", "--log", log_} + args);
        if (proc_.waitForReadyRead(kWaitMs))
            port_ = static_cast<quint16>(proc_.readLine().trimmed().toUInt());
    }
    ~AccountPeer()
    {
        proc_.kill();
        proc_.waitForFinished(kWaitMs);
        QFile::remove(log_);
    }
    quint16 port() const { return port_; }
    // Whether a request for path arrived.
    bool saw(const QString &path) const
    {
        for (const QJsonObject &o : entries(QStringLiteral("path")))
            if (o.value(QStringLiteral("path")).toString().section(QLatin1Char('?'), 0, 0) == path)
                return true;
        return false;
    }
    // The log entries that carry the given member.
    QList<QJsonObject> entries(const QString &member) const
    {
        QList<QJsonObject> out;
        QFile f(log_);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.contains(member))
                out << o;
        }
        return out;
    }

private:
    QString log_;
    QProcess proc_;
    quint16 port_ = 0;
};

// Sets up the recovery ways: questions 7, 2 and 5 with their answers, the
// certificate exported to certificate, and the super code.
int answerRecoverySetUp(Dialog_Base *dialog, recoverPswInitPage *page, const QString &certificate)
{
    int result = ResultCancelled;
    QEventLoop loop;
    QObject::connect(page, &Widget_DialogBase::doneRequest, &loop, [&](ResultType r, QObject *) {
        result = r;
        loop.quit();
    });
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    page->m_pQuestionChk->click();
    const char *answers[] = {"Rex", "red", "Lyon"};
    const int questions[] = {7, 2, 5};
    for (int i = 0; i < 3; ++i) {
        page->m_pQuestionCombo[i]->setCurrentText(LoadStringFromID(1759 + questions[i]));
        page->m_pAnswerEdit[i]->setText(QString::fromLatin1(answers[i]));
    }
    page->m_pAuthChkBox->click();
    page->m_pSuperCodeChk->click();
    recoverPswInitPage::setFileChooser([certificate] { return certificate; });
    page->m_pExportButton->click();
    kvtest::waitUntil([page] { return page->certificateSaved(); }, kWaitMs);
    recoverPswInitPage::setFileChooser(nullptr);
    dialog->show();
    dialog->grab().save(kvtest::pictureDir() + "/recovery_set_up.png");
    page->m_pOkButton->click();
    if (result == ResultCancelled)
        loop.exec();
    return result;
}

// Answers the first-password dialog with the given password and saves its
// picture; a recovery set-up that follows is answered by answerRecoverySetUp.
void answerPasswordDialogs(const QString &password, const QString &picture, const QString &certificate = QString())
{
    kvwidgets::setDialogRunner([password, picture, certificate](Dialog_Base *dialog) {
        if (auto *setUp = qobject_cast<recoverPswInitPage *>(dialog->contentWidget()))
            return answerRecoverySetUp(dialog, setUp, certificate);
        auto *page = qobject_cast<widget_ChangePwd *>(dialog->contentWidget());
        if (!page)
            return int(ResultCancelled);
        int result = ResultCancelled;
        QObject::connect(page, &Widget_DialogBase::doneRequest, [&result](ResultType r, QObject *) { result = r; });
        page->m_pEdtNewPwd->setText(password);
        page->m_pEdtConPwd->setText(password);
        dialog->show();
        dialog->grab().save(kvtest::pictureDir() + "/" + picture);
        page->onBtnOKClicked();
        return result;
    });
}

} // namespace

TEST_F(DevicesE2e, device_awaiting_its_first_password_gets_it_plain_and_sealed)
{
    http = std::make_unique<SharedHttpManager>();
    AccountPeer sealedPeer({QStringLiteral("--first-login"), QStringLiteral("--password-enc")});
    AccountPeer plainPeer({QStringLiteral("--first-login")});
    ASSERT_NE(sealedPeer.port(), 0);
    ASSERT_NE(plainPeer.port(), 0);
    store(QStringLiteral("sealed"), sealedPeer.port(), 0);
    store(QStringLiteral("plain"), plainPeer.port(), 0);
    load(2);
    for (DeviceIteminfo *device : model->devices()) {
        device->m_user = QStringLiteral("admin");
        device->m_password = QStringLiteral("pw");
    }
    model->LoginAllDevice();
    auto status = [&](int row) { return model->index(row, 0).data(KvEquipmentModel::DevConnStatusRole).toInt(); };
    const int sealedRow = model->devices().indexOf(
        *std::find_if(model->devices().begin(), model->devices().end(),
                      [](DeviceIteminfo *d) { return d->m_name == QLatin1String("sealed"); }));
    const int plainRow = 1 - sealedRow;
    DeviceIteminfo *sealedDevice = model->getDeviceByRow(sealedRow);
    DeviceIteminfo *plainDevice = model->getDeviceByRow(plainRow);
    widget_device_table tab(nullptr, model.get());
    // Both keep trying to log in: each state is latched when it shows.
    bool awaiting[2] = {false, false};
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            for (int row : {0, 1})
                awaiting[row] = awaiting[row] || status(row) == 15;
            return awaiting[0] && awaiting[1];
        },
        kWaitMs));

    // A password the rules refuse (no digit) is neither sent nor kept.
    answerPasswordDialogs(QStringLiteral("abcdefgh"), QStringLiteral("first_password_refused.png"));
    int keyReplies = 0;
    QObject::connect(sealedDevice, &DeviceIteminfo::sendGetPublicKeyRes, &tab, [&keyReplies] { ++keyReplies; });
    emit tab.delegate()->GetPasswordRuleSig(sealedRow);
    // The table has handled the key reply (its slot runs first) and refused the password.
    ASSERT_TRUE(kvtest::waitUntil([&] { return keyReplies == 1; }, kWaitMs));
    EXPECT_TRUE(sealedPeer.entries(QStringLiteral("opened")).isEmpty());
    EXPECT_EQ(sealedDevice->m_password, QStringLiteral("pw"));

    answerPasswordDialogs(QStringLiteral("Abcdefg1"), QStringLiteral("first_password_sealed.png"));
    emit tab.delegate()->GetPasswordRuleSig(sealedRow);
    ASSERT_TRUE(kvtest::waitUntil([&] { return sealedDevice->m_password == QLatin1String("Abcdefg1"); },
                                  kWaitMs));
    const QList<QJsonObject> opened = sealedPeer.entries(QStringLiteral("opened"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].value(QStringLiteral("secret")).toString(), QStringLiteral("Abcdefg1"));
    const QList<QJsonObject> sets = sealedPeer.entries(QStringLiteral("first_password_plain_fields"));
    ASSERT_EQ(sets.size(), 1);
    EXPECT_FALSE(sets[0].value(QStringLiteral("first_password_plain_fields")).toBool());

    answerPasswordDialogs(QStringLiteral("Plain2026"), QStringLiteral("first_password_plain.png"));
    emit tab.delegate()->GetPasswordRuleSig(plainRow);
    ASSERT_TRUE(kvtest::waitUntil([&] { return plainDevice->m_password == QLatin1String("Plain2026"); },
                                  kWaitMs));
    EXPECT_TRUE(plainPeer.entries(QStringLiteral("first_password_plain_fields")).value(0)
                    .value(QStringLiteral("first_password_plain_fields")).toBool());
    // Both log in again with their new passwords.
    EXPECT_TRUE(kvtest::waitUntil([&] { return sealedDevice->m_connectStatus == 1 && plainDevice->m_connectStatus == 1; }, kWaitMs));
}

TEST_F(DevicesE2e, refused_first_password_keeps_the_old_one)
{
    http = std::make_unique<SharedHttpManager>();
    AccountPeer peer({QStringLiteral("--first-login"), QStringLiteral("--fail"),
                      QStringLiteral("/API/FirstLogin/Password/Set=invalid_param")});
    ASSERT_NE(peer.port(), 0);
    store(QStringLiteral("refusing"), peer.port(), 0);
    load(1);
    model->devices().at(0)->m_user = QStringLiteral("admin");
    model->devices().at(0)->m_password = QStringLiteral("pw");
    model->LoginAllDevice();
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return model->index(0, 0).data(KvEquipmentModel::DevConnStatusRole).toInt() == 15; }, kWaitMs));
    widget_device_table tab(nullptr, model.get());
    answerPasswordDialogs(QStringLiteral("Plain2026"), QStringLiteral("first_password_refusal.png"));
    emit tab.delegate()->GetPasswordRuleSig(0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return peer.saw(QStringLiteral("/API/FirstLogin/Password/Set")); }, kWaitMs));
    // The reply is in once the refusal's pop-up has been asked for; the
    // device object and its stored record keep the old password.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(model->devices().at(0)->m_password, QStringLiteral("pw"));
}

TEST_F(DevicesE2e, first_password_leads_to_the_recovery_set_up_with_sealed_answers_and_certificate)
{
    http = std::make_unique<SharedHttpManager>();
    AccountPeer peer({QStringLiteral("--first-login"), QStringLiteral("--password-enc"), QStringLiteral("--recover"),
                      QStringLiteral("support_recover_password")});
    ASSERT_NE(peer.port(), 0);
    store(QStringLiteral("recovering"), peer.port(), 0);
    load(1);
    DeviceIteminfo *device = model->devices().at(0);
    device->m_user = QStringLiteral("admin");
    device->m_password = QStringLiteral("pw");
    model->LoginAllDevice();
    ASSERT_TRUE(kvtest::waitUntil([&] { return device->m_connectStatus == 15; }, kWaitMs));
    QTemporaryDir dir;
    // Another extension is replaced by ".txt".
    answerPasswordDialogs(QStringLiteral("Abcdefg1"), QStringLiteral("first_password_recovering.png"),
                          dir.filePath(QStringLiteral("device.cert")));
    widget_device_table tab(nullptr, model.get());
    emit tab.delegate()->GetPasswordRuleSig(0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return device->m_setRecoverPwdFlag; }, kWaitMs));
    QStringList answers;
    for (const QJsonObject &o : peer.entries(QStringLiteral("opened")))
        if (o.value(QStringLiteral("field")).toString() == QLatin1String("enc_answers"))
            answers << o.value(QStringLiteral("secret")).toString();
    // Sorted by question id: 2, 5, 7.
    EXPECT_EQ(answers, QStringList({"red", "Lyon", "Rex"}));
    EXPECT_TRUE(peer.entries(QStringLiteral("refused")).isEmpty());
    QFile certificate(dir.filePath(QStringLiteral("device.txt")));
    ASSERT_TRUE(certificate.open(QIODevice::ReadOnly));
    EXPECT_EQ(certificate.readAll(), QByteArray("CERT-7f3a-19c2-ab44"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return device->m_connectStatus == 1; }, kWaitMs));

    // The password is then recovered by each way the device offers.
    useRecoverPwdInfo record;
    record.AnalysisAuthRange(QJsonDocument::fromJson(R"({"data":{"mode":{"items":["Answer","Certificate","SuperPwd"]},
        "enc_answers":{"items":[{"min_len":1,"max_len":64}]},"certificate":{"min_len":1,"max_len":128},
        "super_pwd":{"min_len":1,"max_len":16}}})").object());
    record.AnalysisAuthGet(QJsonDocument::fromJson(R"({"data":{"mode":"Answer","questions":[2,5,7],
        "mac_address":"00:11:22:33:44:55","system_time":"2026-12-17 10:00:00"}})").object());
    recoverPswUsePage::setFileChooser([&dir] { return dir.filePath(QStringLiteral("device.txt")); });
    const struct {
        int mode;
        const char *password;
    } ways[] = {{0, "Answer2026"}, {1, "Certif2026"}, {2, "Super2026"}};
    for (const auto &way : ways) {
        auto *page = new recoverPswUsePage;
        page->m_pDevice = device;
        page->setUinfo(record);
        Dialog_Base dialog(page, LoadStringFromID(1759));
        page->m_pModeCombo->setCurrentIndex(way.mode);
        const char *answers[] = {"red", "Lyon", "Rex"};
        for (int q = 0; q < 3; ++q)
            page->m_pAnswerEdit[q]->setText(QString::fromLatin1(answers[q]));
        page->m_pImport->click();
        page->m_pSuperCodeEdit->setText(QStringLiteral("SC-2468"));
        page->m_pNewPwdEdit[way.mode]->setText(QString::fromLatin1(way.password));
        page->m_pComfirmPwdEdit[way.mode]->setText(QString::fromLatin1(way.password));
        bool done = false;
        QObject::connect(page, &Widget_DialogBase::doneRequest, [&done](ResultType r, QObject *) { done = r == ResultAccepted; });
        dialog.show();
        dialog.grab().save(kvtest::pictureDir() + QStringLiteral("/recover_password_%1.png").arg(way.mode));
        page->m_pOkButton->click();
        ASSERT_TRUE(kvtest::waitUntil([&] { return done; }, kWaitMs)) << way.mode;
        EXPECT_EQ(page->m_strNewPwd, QString::fromLatin1(way.password));
        device->m_httpObj->postAPI(QStringLiteral("/API/RecoverPassword/Authorization/Set"), page->m_jsonObj, 180, 20);
        ASSERT_TRUE(kvtest::waitUntil([&] { return peer.entries(QStringLiteral("recover_mode")).size() > way.mode; },
                                      kWaitMs));
        EXPECT_TRUE(peer.entries(QStringLiteral("recover_mode")).at(way.mode).value(QStringLiteral("proof_ok")).toBool())
            << way.mode;
        ASSERT_TRUE(kvtest::waitUntil([&] { return peer.entries(QStringLiteral("opened")).last()
                                                       .value(QStringLiteral("secret")).toString()
                                                   == QLatin1String(way.password); }, kWaitMs)) << way.mode;
    }
    recoverPswUsePage::setFileChooser(nullptr);
}
