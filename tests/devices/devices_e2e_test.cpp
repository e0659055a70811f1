// The device model and the device table against simulated devices, through
// the real wrapper and network SDK: 40 devices stored in base.db are loaded,
// logged in paced, listed with their states, and two checked devices are
// deleted down to their base.db rows. HTTP devices show their first-login
// and blocked states from the device role of http_peers.py.
#include "../Equipmentmanagement/DeviceLeftovers.h"
#include "DevicesE2eAids.h"
#include "CXmlLanguage.h"
#include "DbTestSupport.h"
#include "Dialog_Base.h"
#include "DeviceIteminfo.h"
#include "devBase.h"
#include "kvDevWrap.h"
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
#include "KvFileDialog.h"
#include "KvXPComboBox.h"
#include "kvBaseLineEdit.h"
#include "recoverPswInitPage.h"
#include "recoverPswUsePage.h"
#include "widget_ChangePwd.h"
#include "widget_device_table.h"
#include "httpObj.h"
#include "session_p2p.h"
#include "kvLineEdit.h"
#include "KvCertStore.h"
#include "KvCertTrustBox.h"
#include "KvClock.h"
#include "Model_MsgHelper.h"

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QMap>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QFileInfo>
#include <QJsonArray>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <QJsonObject>
#include <QLabel>
#include <csignal>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kDevices = 40;
constexpr int kWaitMs = 60000;

// The SDK's protocol clock at real speed for one case. A case that counts
// the device's logins, or waits for a login to hold, needs it: on the fast
// test clock a whole login has some 320 ms and each answer 300 ms, so one
// late answer of a loaded machine drops the link and the SDK logs in again.
struct SdkRealTime {
    kvnettest::TimeScale scale{1};
};

class DevicesE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        prepareDevicePages();
        sim.login_json(); // the simulator listens from here on
        model = std::make_unique<KvEquipmentModel>();
        kvwidgets::setDialogRunner([](Dialog_Base *) { return int(ResultConfirmed); });
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        qApp->setStyleSheet(QString());
        releaseDeviceModel(model);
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
    // The one HTTPS device of `peer`, stored, loaded and logged in; the
    // states it shows from then on are collected in `states` when given.
    DeviceIteminfo *loginHttpsDevice(const kvnettest::Peer &peer, QList<int> *states = nullptr)
    {
        DeviceIteminfo *device = peer.port() == 0 ? nullptr : loadHttpsDevice(peer.port(), states);
        if (!device)
            return nullptr;
        model->LoginAllDevice();
        const bool online =
            kvtest::waitUntil([&] { return device->m_connectStatus == 1 && device->m_logined; }, kWaitMs);
        return online ? device : nullptr;
    }
    // The one HTTPS device on port with the peer's account, stored and
    // loaded, not logged in; the states it shows are collected in `states`
    // when given. Null when the list does not hold it.
    DeviceIteminfo *loadHttpsDevice(quint16 port, QList<int> *states)
    {
        store(QStringLiteral("https"), port, 1);
        if (!kvtest::loadStoredDevices(*model) || model->rowCount() != 1)
            return nullptr;
        DeviceIteminfo *device = model->devices().first();
        device->m_user = QStringLiteral("admin");
        device->m_password = QStringLiteral("pw");
        if (states)
            QObject::connect(device, &DeviceIteminfo::sendConnectStatus,
                             [states](int s, bool, int) { states->append(s); });
        return device;
    }
    // Logs the HTTPS device of `peer` in with the store at storeFile (its
    // first certificate pinned there), logs it out again and ends this run's
    // stores, as a program that stops. Returns the pinned fingerprint (empty
    // on failure) and the device.
    QString pinCertificateAndStop(const kvnettest::Peer &peer, const QString &log, const QString &storeFile,
                                  DeviceIteminfo **device);
    void load(int expected)
    {
        ASSERT_TRUE(kvtest::loadStoredDevices(*model));
        ASSERT_EQ(model->rowCount(), expected);
    }
    // The one device of the list, on peer, logged in until it reports that
    // it awaits its first password; null when it never does.
    DeviceIteminfo *awaitingFirstPassword(const AccountPeer &peer, const QString &name)
    {
        if (peer.port() == 0)
            return nullptr;
        store(name, peer.port(), 0);
        if (!kvtest::loadStoredDevices(*model) || model->rowCount() != 1)
            return nullptr;
        DeviceIteminfo *device = model->devices().at(0);
        device->m_user = QStringLiteral("admin");
        device->m_password = QStringLiteral("pw");
        model->LoginAllDevice();
        return kvtest::waitUntil([&] { return device->m_connectStatus == 15; }, kWaitMs) ? device : nullptr;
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
    // A device busy with a request is kept back from a deletion; the queries
    // that follow a login may still run on a loaded machine.
    auto busy = [&](quint64 id) {
        DeviceIteminfo *device = model->getDevItemByID(id);
        return device && device->m_conn && kvDevWrap::getDevWrap()->isExecutingTask(device->m_conn->m_devHandle);
    };
    ASSERT_TRUE(kvtest::waitUntil([&] { return !busy(gone1) && !busy(gone2); }, kWaitMs));
    tab.m_pdeleteDevice->click(); // asks, then waits for base.db
    EXPECT_EQ(model->rowCount(), kDevices - 2);
    EXPECT_EQ(model->getDevItemByID(gone1), nullptr);
    EXPECT_EQ(model->getDevItemByID(gone2), nullptr);
    EXPECT_EQ(storedRows(), kDevices - 2);
    tab.close();
}

namespace {
// The Velmor kind's TCP directory on loopback: it answers each query with
// the simulator's address and ports and keeps the queries it saw.
class VelmorDirectory {
public:
    explicit VelmorDirectory(quint16 target) : m_target(target)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *c = m_server.nextPendingConnection()) {
                QObject::connect(c, &QTcpSocket::readyRead, c, [this, c] {
                    m_pending[c] += c->readAll();
                    if (!m_pending[c].contains("\r\n\r\n\r\n"))
                        return;
                    queries << QString::fromLatin1(m_pending.take(c));
                    c->write(QStringLiteral("IP: 127.0.0.1\r\nWEB_PORT: %1\r\nSTREAM_PORT: %1\r\n\r\n")
                                 .arg(m_target)
                                 .toLatin1());
                    c->disconnectFromHost();
                });
                QObject::connect(c, &QTcpSocket::disconnected, c, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QStringList queries;

private:
    quint16 m_target;
    QTcpServer m_server;
    QMap<QTcpSocket *, QByteArray> m_pending;
};
} // namespace

// Devices logged in by their ID through a directory: the kinds "id",
// "velmor" and "quarn qn" need the DDNS server host, which comes from the
// edition settings as start-up reads them; each finds the simulator through
// its directory and logs in.
TEST_F(DevicesE2e, id_logins_find_the_device_through_the_configured_ddns_host)
{
    SdkRealTime realTime;
    const DeviceIteminfo::EditionRules savedRules = DeviceIteminfo::editionRules();
    kvnettest::Peer lookup({QStringLiteral("directory"), QStringLiteral("--target-port"),
                            QString::number(sim.sim().port())});
    ASSERT_NE(lookup.port(), 0);
    VelmorDirectory velmor(quint16(sim.sim().port()));
    ASSERT_NE(velmor.port(), 0);
    kvnet::set_lookup_http_port(quint16(lookup.port()));
    kvnet::set_lookup_tcp_port(velmor.port());
    kvnet::set_velmor_ddns_hosts({"127.0.0.1"});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QSettings ini(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("edition/ddnsServerHost"), QStringLiteral("127.0.0.1"));
        ini.sync();
        DeviceIteminfo::readEditionRules(ini);
    }
    const struct {
        int loginType;
        const char *id;
    } kinds[] = {{1, "ID-KIND-1"}, {6, "VEL-KIND-6"}, {7, "QN-KIND-7"}};
    for (const auto &k : kinds) {
        KvDeviceRecord record;
        record.m_name = QString::fromLatin1(k.id);
        record.m_address = QString::fromLatin1(k.id);
        record.m_p2pId = QString::fromLatin1(k.id);
        record.m_loginType = k.loginType;
        record.m_port = 0;
        record.m_loginPortType = 2;
        record.m_user = QString::fromLatin1(kvwraptest::WrapperTestDevice::user());
        record.m_password = QString::fromLatin1(kvwraptest::WrapperTestDevice::password());
        ASSERT_TRUE(kvtest::storeDevice(record));
    }
    load(3);
    for (DeviceIteminfo *device : model->devices())
        EXPECT_EQ(device->m_ddnsServerAddr, QStringLiteral("127.0.0.1")) << device->m_name.toStdString();
    model->LoginAllDevice();
    EXPECT_TRUE(kvtest::waitUntil([&] { return online() == 3; }, kWaitMs)) << "online " << online();
    for (DeviceIteminfo *device : model->devices())
        EXPECT_TRUE(device->m_logined) << device->m_name.toStdString();
    ASSERT_FALSE(velmor.queries.isEmpty());
    EXPECT_EQ(velmor.queries.first(), QStringLiteral("DIRGETSVRINFO BMSP/0.3\r\nID:VEL-KIND-6\r\n\r\n\r\n"));
    releaseDeviceModel(model);
    kvnet::set_lookup_http_port(0);
    kvnet::set_lookup_tcp_port(0);
    kvnet::set_velmor_ddns_hosts({});
    DeviceIteminfo::editionRules() = savedRules;
}

TEST_F(DevicesE2e, http_devices_show_online_first_login_and_blocked_states)
{
    const SdkRealTime realTime;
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
    auto status = [&](int row) { return model->index(row, 0).data(KvEquipmentModel::DevConnStatusRole).toInt(); };
    // The refused devices keep trying: their rows pass through "connecting"
    // again, so each state is latched when it shows, at every change of the
    // rows as well as while waiting (a loaded machine may not poll within a
    // short-lived state).
    bool online = false, firstLogin = false, block = false, recoverSupport = false, blockedLoggedIn = false;
    auto latch = [&] {
        online = online || (status(0) == 1 && model->index(0, 0).data(KvEquipmentModel::DevLoginedRole).toBool());
        if (status(1) == 15 && model->index(1, 0).data(KvEquipmentModel::DevFirstLoginRole).toBool()) {
            firstLogin = true;
            recoverSupport = recoverSupport || model->index(1, 0).data(KvEquipmentModel::DevRecoverSupportRole).toBool();
        }
        if (status(2) == 16) {
            block = true;
            blockedLoggedIn = blockedLoggedIn || model->index(2, 0).data(KvEquipmentModel::DevLoginedRole).toBool();
        }
        return online && firstLogin && block;
    };
    const QMetaObject::Connection changes = QObject::connect(model.get(), &QAbstractItemModel::dataChanged, latch);
    model->LoginAllDevice(); // three: all at once
    ASSERT_TRUE(kvtest::waitUntil(latch, kWaitMs)) << online << firstLogin << block;
    QObject::disconnect(changes);
    EXPECT_FALSE(blockedLoggedIn);
    EXPECT_TRUE(recoverSupport);
}

// ---- first password against the account device --------------------------

namespace {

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
    // The client's file dialog asks where the certificate goes, saving a text file.
    QStringList filters;
    int acceptMode = -1;
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        filters = d->nameFilters();
        acceptMode = int(d->acceptMode());
        if (certificate.isEmpty())
            return int(QDialog::Rejected);
        d->selectFile(certificate);
        return int(QDialog::Accepted);
    });
    page->m_pExportButton->click();
    kvtest::waitUntil([page] { return page->certificateSaved(); }, kWaitMs);
    KvFileDialog::setDialogRunner(nullptr);
    EXPECT_EQ(filters, QStringList({".txt"}));
    EXPECT_EQ(acceptMode, int(QFileDialog::AcceptSave));
    dialog->show();
    dialog->grab().save(kvtest::pictureDir() + "/recovery_set_up.png");
    page->m_pOkButton->click();
    if (result == ResultCancelled)
        loop.exec();
    return result;
}

// Answers the first-password dialog with the given password and saves its
// picture; a recovery set-up that follows is answered by setUp when given,
// else by answerRecoverySetUp.
using SetUpAnswer = std::function<int(Dialog_Base *, recoverPswInitPage *)>;
void answerPasswordDialogs(const QString &password, const QString &picture, const QString &certificate = QString(),
                           SetUpAnswer setUpAnswer = SetUpAnswer())
{
    kvwidgets::setDialogRunner([password, picture, certificate, setUpAnswer](Dialog_Base *dialog) {
        if (auto *setUp = qobject_cast<recoverPswInitPage *>(dialog->contentWidget()))
            return setUpAnswer ? setUpAnswer(dialog, setUp) : answerRecoverySetUp(dialog, setUp, certificate);
        auto *page = qobject_cast<widget_ChangePwd *>(dialog->contentWidget());
        if (!page)
            return int(ResultCancelled);
        int result = ResultCancelled;
        // The page outlives this call: its later answers must not reach this frame.
        const QMetaObject::Connection answered = QObject::connect(
            page, &Widget_DialogBase::doneRequest, [&result](ResultType r, QObject *) { result = r; });
        page->m_pEdtNewPwd->setText(password);
        page->m_pEdtConPwd->setText(password);
        dialog->show();
        dialog->grab().save(kvtest::pictureDir() + "/" + picture);
        page->onBtnOKClicked();
        QObject::disconnect(answered);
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
    DeviceIteminfo *device = awaitingFirstPassword(peer, QStringLiteral("recovering"));
    ASSERT_NE(device, nullptr);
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
    // Online again with the new password; the new login's range says the
    // ways are set, and the row keeps showing it.
    ASSERT_TRUE(kvtest::waitUntil([&] { return device->m_connectStatus == 1; }, kWaitMs));
    EXPECT_TRUE(device->m_setRecoverPwdFlag);

    // The password is then recovered by each way the device offers.
    useRecoverPwdInfo record;
    record.AnalysisAuthRange(QJsonDocument::fromJson(R"({"data":{"mode":{"items":["Answer","Certificate","SuperPwd"]},
        "enc_answers":{"items":[{"min_len":1,"max_len":64}]},"certificate":{"min_len":1,"max_len":128},
        "super_pwd":{"min_len":1,"max_len":16}}})").object());
    record.AnalysisAuthGet(QJsonDocument::fromJson(R"({"data":{"mode":"Answer","questions":[2,5,7],
        "mac_address":"00:11:22:33:44:55","system_time":"2026-12-17 10:00:00"}})").object());
    // The certificate is imported through the client's file dialog, for text files.
    QStringList importFilters;
    KvFileDialog::setDialogRunner([&dir, &importFilters](KvMacFileDialog *d) {
        importFilters = d->nameFilters();
        d->selectFile(dir.filePath(QStringLiteral("device.txt")));
        return int(QDialog::Accepted);
    });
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
        ASSERT_TRUE(kvtest::waitUntil(
            [&] {
                // The peer's log may not hold the line yet.
                const QList<QJsonObject> opened = peer.entries(QStringLiteral("opened"));
                return !opened.isEmpty()
                       && opened.last().value(QStringLiteral("secret")).toString() == QLatin1String(way.password);
            },
            kWaitMs))
            << way.mode;
    }
    KvFileDialog::setDialogRunner(nullptr);
    EXPECT_EQ(importFilters, QStringList({"*.txt"}));
}

namespace {

// The lines of the peer's request log that follow its last line holding
// `after`; none while that line is not there yet.
QList<QJsonObject> peerLog(const QString &path, const QString &after)
{
    QList<QJsonObject> lines;
    bool seen = false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        if (line.contains(after.toUtf8())) {
            seen = true;
            lines.clear();
        } else if (seen) {
            lines.append(QJsonDocument::fromJson(line).object());
        }
    }
    return lines;
}

// The fingerprint a switch of the peer logged (its last line holding `control`).
QString controlSha(const QString &path, const char *control)
{
    QString sha;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return sha;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.contains(control))
            sha = QJsonDocument::fromJson(line).object().value(QStringLiteral("sha256")).toString();
    }
    return sha;
}

int countPath(const QList<QJsonObject> &lines, const char *path, bool withAuthorization = false)
{
    int n = 0;
    for (const QJsonObject &l : lines)
        n += l.value("path").toString() == QLatin1String(path)
                     && (!withAuthorization || !l.value("authorization").toString().isEmpty())
                 ? 1
                 : 0;
    return n;
}

} // namespace

QString DevicesE2e::pinCertificateAndStop(const kvnettest::Peer &peer, const QString &log, const QString &storeFile,
                                          DeviceIteminfo **device)
{
    // The SDK's log-out must reach the device on real time: on the SDK's fast
    // test clock a loaded machine lets it time out before it is sent.
    const kvnettest::TimeScale realTime(1);
    KvCertStore::install(storeFile);
    *device = loginHttpsDevice(peer);
    const QString sha = controlSha(log, "\"cert\"");
    if (!*device || sha.isEmpty() || !kvtest::waitUntil([&] { return QFile(storeFile).size() > 0; }, kWaitMs)) {
        ADD_FAILURE() << "no pinned login: device " << bool(*device) << ", certificate logged " << !sha.isEmpty();
        return QString();
    }
    (*device)->logout(false, false, false, true);
    // The log-out request still travels over the trusted link: let it arrive
    // before the device changes its certificate.
    const bool loggedOut = kvtest::waitUntil(
        [&] { return countPath(peerLog(log, QStringLiteral("\"cert\"")), "/API/Web/Logout") > 0; }, kWaitMs);
    if (!loggedOut) {
        QStringList paths;
        for (const QJsonObject &l : peerLog(log, QStringLiteral("\"cert\"")))
            paths << l.value(QStringLiteral("path")).toString();
        ADD_FAILURE() << "no log-out reached the device; it saw: " << paths.join(' ').toStdString();
    }
    kvnet::set_cert_pin_store(nullptr);
    kvhttp::setCertPinStore(nullptr);
    return loggedOut ? sha : QString();
}

// The device is deleted while the recovery set-up after its first password
// is open: the set-up ends, and the device is asked for no key and sent no
// set-up, not even the one that switches every way off.
TEST_F(DevicesE2e, device_deleted_during_the_set_up_after_its_first_password_is_sent_no_set_up)
{
    constexpr int kSetRecoveryAfterFirst = 176; // the table's message type of that set-up request
    http = std::make_unique<SharedHttpManager>();
    AccountPeer peer({QStringLiteral("--first-login"), QStringLiteral("--password-enc"), QStringLiteral("--recover"),
                      QStringLiteral("support_recover_password")});
    DeviceIteminfo *device = awaitingFirstPassword(peer, QStringLiteral("going"));
    ASSERT_NE(device, nullptr);
    widget_device_table tab(nullptr, model.get());
    bool deleted = false;
    bool closed = false;
    int keysBefore = -1;
    answerPasswordDialogs(QStringLiteral("Abcdefg1"), QStringLiteral("first_password_then_deleted.png"), QString(),
                          [&](Dialog_Base *dialog, recoverPswInitPage *setUp) {
                              int result = ResultAccepted;
                              const QMetaObject::Connection finished = QObject::connect(
                                  dialog, &QDialog::finished, [&](int code) { closed = true, result = code; });
                              keysBefore = peer.requests(QStringLiteral("/API/Login/TransKey/Get")).size();
                              deleted = model->deleteDeviceInfo(0, &tab, device);
                              // An operator who still had the page would confirm the super code.
                              if (!closed) {
                                  setUp->m_pSuperCodeChk->click();
                                  setUp->m_pOkButton->click();
                              }
                              QObject::disconnect(finished);
                              return result;
                          });
    emit tab.delegate()->GetPasswordRuleSig(0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return deleted; }, kWaitMs));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(device->m_httpObj && device->m_httpObj->isExistHttpApi(recoverPswInitPage::kTransKeyType));
    EXPECT_FALSE(device->m_httpObj && device->m_httpObj->isExistHttpApi(kSetRecoveryAfterFirst));
    ASSERT_TRUE(kvtest::waitUntil([&] { return peer.saw(QString::fromLatin1(kvhttp::kLogoutPath)); }, kWaitMs));
    EXPECT_FALSE(peer.saw(QStringLiteral("/API/RecoverPassword/Set")));
    EXPECT_EQ(peer.requests(QStringLiteral("/API/Login/TransKey/Get")).size(), keysBefore);
}

// A device deleted while its first password is on its way: the device's
// answer (a success) comes after the deletion, and starts nothing: no login
// waits for its delay, so the removed device holds no session in the
// background, and its new password is kept nowhere.
TEST_F(DevicesE2e, a_first_password_answer_after_the_device_was_deleted_logs_nothing_in)
{
    http = std::make_unique<SharedHttpManager>();
    AccountPeer peer({QStringLiteral("--first-login"), QStringLiteral("--delay"),
                      QStringLiteral("/API/FirstLogin/Password/Set=1500")});
    DeviceIteminfo *device = awaitingFirstPassword(peer, QStringLiteral("removed"));
    ASSERT_NE(device, nullptr);
    widget_device_table tab(nullptr, model.get());
    answerPasswordDialogs(QStringLiteral("Plain2026"), QStringLiteral("first_password_removed.png"));
    int answers = 0;
    QObject::connect(device, &DeviceIteminfo::SetEncyPwdSuccess, &tab, [&answers] { ++answers; });
    emit tab.delegate()->GetPasswordRuleSig(0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return peer.saw(QStringLiteral("/API/FirstLogin/Password/Set")); }, kWaitMs));
    ASSERT_EQ(answers, 0) << "the answer is late";
    ASSERT_TRUE(model->deleteDeviceInfo(0, &tab, device));
    ASSERT_TRUE(kvtest::waitUntil([&] { return answers == 1; }, kWaitMs)) << "the late answer came";
    // The table's handler ran (it was connected first).
    EXPECT_FALSE(device->m_delayLoginTimer && device->m_delayLoginTimer->isActive())
        << "a removed device waits for no login";
    EXPECT_EQ(device->m_password, QStringLiteral("pw"));
    EXPECT_EQ(storedRows(), 0);
}

// The same for the recovery set-up that follows a first password: its
// answer, after the deletion, logs the removed device in nowhere.
TEST_F(DevicesE2e, a_recovery_set_up_answer_after_the_device_was_deleted_logs_nothing_in)
{
    http = std::make_unique<SharedHttpManager>();
    AccountPeer peer({QStringLiteral("--first-login"), QStringLiteral("--password-enc"), QStringLiteral("--recover"),
                      QStringLiteral("support_recover_password"), QStringLiteral("--delay"),
                      QStringLiteral("/API/RecoverPassword/Set=1500")});
    DeviceIteminfo *device = awaitingFirstPassword(peer, QStringLiteral("removed"));
    ASSERT_NE(device, nullptr);
    QTemporaryDir dir;
    answerPasswordDialogs(QStringLiteral("Abcdefg1"), QStringLiteral("recovery_then_removed.png"),
                          dir.filePath(QStringLiteral("device.cert")));
    widget_device_table tab(nullptr, model.get());
    int answers = 0;
    QObject::connect(device, &DeviceIteminfo::recvSetRecoverPwd, &tab, [&answers] { ++answers; });
    emit tab.delegate()->GetPasswordRuleSig(0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return peer.saw(QStringLiteral("/API/RecoverPassword/Set")); }, kWaitMs));
    ASSERT_EQ(answers, 0) << "the answer is late";
    ASSERT_TRUE(model->deleteDeviceInfo(0, &tab, device));
    ASSERT_TRUE(kvtest::waitUntil([&] { return answers == 1; }, kWaitMs)) << "the late answer came";
    EXPECT_FALSE(device->m_delayLoginTimer && device->m_delayLoginTimer->isActive())
        << "a removed device waits for no login";
    EXPECT_FALSE(device->m_setRecoverPwdFlag);
    EXPECT_EQ(storedRows(), 0);
}

// The device ends the session of a logged-in client (401 to the next
// heartbeat): one login with the stored credentials, no password error.
TEST_F(DevicesE2e, an_ended_session_logs_in_again_quietly_and_stays_online)
{
    const SdkRealTime realTime;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("requests.log"));
    kvnettest::Peer peer({QStringLiteral("device"), QStringLiteral("--self-signed"), QStringLiteral("--log"), log});
    QList<int> states;
    DeviceIteminfo *device = loginHttpsDevice(peer, &states);
    ASSERT_NE(device, nullptr);
    auto online = [&] { return device->m_connectStatus == 1 && device->m_logined; };

    ASSERT_TRUE(peer.signal(SIGUSR2));
    // The refused heartbeat, then a new login (with its Digest answer) that succeeds.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            const QList<QJsonObject> after = peerLog(log, QStringLiteral("end-sessions"));
            return countPath(after, "/API/Login/Heartbeat") >= 1 && countPath(after, "/API/Login/ChannelInfo/Get") >= 1
                   && online();
        },
        kWaitMs));
    const QList<QJsonObject> after = peerLog(log, QStringLiteral("end-sessions"));
    EXPECT_EQ(countPath(after, "/API/Web/Login", true), 1);
    EXPECT_FALSE(states.contains(5)) << "a password error was shown";
    EXPECT_TRUE(online());
}

// The device ends the session and the next ordinary request meets it (401)
// before any heartbeat does: one quiet login follows. The request queued
// behind the refused one goes with the ended session: the logout answers it
// as refused (its page would otherwise wait for ever) and it is never sent.
TEST_F(DevicesE2e, a_request_refused_after_the_session_ended_logs_in_again_quietly)
{
    const SdkRealTime realTime;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("requests.log"));
    // The heartbeat and event polls of the ended session are answered only
    // once a request met the end, whenever their timers fire.
    kvnettest::Peer peer({QStringLiteral("device"), QStringLiteral("--self-signed"), QStringLiteral("--log"), log,
                          QStringLiteral("--polls-after-refusal")});
    http = std::make_unique<SharedHttpManager>();
    QList<int> states;
    DeviceIteminfo *device = loginHttpsDevice(peer, &states);
    ASSERT_NE(device, nullptr);
    ASSERT_NE(device->m_httpObj, nullptr);
    auto online = [&] { return device->m_connectStatus == 1 && device->m_logined; };
    constexpr int kBaseInfo = 230;
    QList<int> answers;
    QObject::connect(device->m_httpObj, &httpObj::HttpResp, [&](int type, const QJsonObject &obj, int) {
        if (type == kBaseInfo)
            answers.append(obj.value(QStringLiteral("htt_status")).toInt());
    });
    // Caller requests answer through the device under their own commands,
    // also those the queue answers itself.
    constexpr int kMet = 1101;
    constexpr int kBehind = 1102;
    QMap<int, QJsonObject> callers;
    QObject::connect(device, &DeviceIteminfo::sendGetPreviewTimeSeq,
                     [&](int index, const QJsonObject &obj, int) { callers.insert(index, obj); });
    // The heartbeat that followed the login leaves ten seconds before the next one.
    device->PostHttpApi(kBaseInfo);
    ASSERT_TRUE(kvtest::waitUntil([&] { return answers.size() == 1; }, kWaitMs));
    ASSERT_EQ(answers[0], 200);
    const QString oldCookie = device->sessionCookie();

    ASSERT_TRUE(peer.signal(SIGUSR2));
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            QFile f(log);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("end-sessions");
        },
        kWaitMs));
    const QString basePath = QStringLiteral("/API/SystemInfo/Base/Get");
    device->postAPI(basePath, QJsonObject(), kMet, 20);
    device->postAPI(basePath, QJsonObject(), kBehind, 20);
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            const QList<QJsonObject> after = peerLog(log, QStringLiteral("end-sessions"));
            return callers.size() == 2 && countPath(after, "/API/Login/ChannelInfo/Get") >= 1 && online();
        },
        kWaitMs))
        << "answers " << callers.size() << ", online " << online() << ", requests after the end: "
        << [&] {
               QStringList paths;
               for (const QJsonObject &o : peerLog(log, QStringLiteral("end-sessions")))
                   paths << o.value(QStringLiteral("path")).toString() + QLatin1Char(' ') +
                                QString::number(o.value(QStringLiteral("status")).toInt());
               return paths.join(QStringLiteral(", ")).toStdString();
           }();
    // The first met the end; the second was answered as refused by the
    // logout and never reached the device.
    EXPECT_EQ(callers.value(kMet).value(QStringLiteral("htt_status")).toInt(), 401);
    EXPECT_EQ(callers.value(kBehind).value(QStringLiteral("htt_status")).toInt(), 401);
    EXPECT_EQ(callers.value(kBehind).value(QStringLiteral("client_error")).toString(),
              QLatin1String(kvhttp::kErrSessionEnded));
    const QList<QJsonObject> after = peerLog(log, QStringLiteral("end-sessions"));
    EXPECT_EQ(countPath(after, "/API/Web/Login", true), 1);
    const auto baseInfoSent = std::count_if(after.cbegin(), after.cend(), [](const QJsonObject &o) {
        return o.value(QStringLiteral("path")).toString().startsWith(QLatin1String("/API/SystemInfo/Base/Get"));
    });
    EXPECT_EQ(baseInfoSent, 1);
    // The polls of the old session passed: the first other request after the
    // end is the refused one, and the new login follows it.
    int firstLogin = -1;
    int firstOther = -1;
    for (int i = 0; i < after.size(); ++i) {
        const QString path = after[i].value(QStringLiteral("path")).toString();
        if (firstLogin < 0 && path == QLatin1String("/API/Web/Login"))
            firstLogin = i;
        if (firstOther < 0 && path != QLatin1String("/API/Login/Heartbeat")
            && path != QLatin1String("/API/Event/Check"))
            firstOther = i;
    }
    ASSERT_GE(firstLogin, 0);
    ASSERT_GE(firstOther, 0);
    EXPECT_TRUE(after[firstOther].value(QStringLiteral("path")).toString().startsWith(
        QLatin1String("/API/SystemInfo/Base/Get")));
    EXPECT_LT(firstOther, firstLogin);
    EXPECT_FALSE(states.contains(5)) << "a password error was shown";
    EXPECT_NE(device->sessionCookie(), oldCookie);

    // The new session works: its requests are answered.
    device->PostHttpApi(kBaseInfo);
    ASSERT_TRUE(kvtest::waitUntil([&] { return answers.size() == 2; }, kWaitMs));
    EXPECT_EQ(answers[1], 200);
    EXPECT_EQ(countPath(peerLog(log, QStringLiteral("end-sessions")), "/API/Web/Login", true), 1);
    EXPECT_TRUE(online());
}

// After an ended session the password no longer holds: the one new login is
// refused and the row shows the password error once, with no login loop.
TEST_F(DevicesE2e, a_wrong_password_after_an_ended_session_shows_the_error_once)
{
    // On the fast clock the replaced session tries again 100 ms after the
    // device refused it, before its log-out reaches the SDK on a loaded
    // machine; on real time it would wait 5 s.
    const SdkRealTime realTime;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("requests.log"));
    kvnettest::Peer peer({QStringLiteral("device"), QStringLiteral("--self-signed"), QStringLiteral("--log"), log,
                          QStringLiteral("--password-after-end"), QStringLiteral("changed")});
    QList<int> states;
    DeviceIteminfo *device = loginHttpsDevice(peer, &states);
    ASSERT_NE(device, nullptr);

    ASSERT_TRUE(peer.signal(SIGUSR2));
    ASSERT_TRUE(kvtest::waitUntil([&] { return states.contains(5); }, kWaitMs));
    // Long enough for a second login attempt to have shown in the log: a
    // session the SDK kept would try again 5 s after the refusal.
    kvtest::waitUntil([] { return false; }, 8000);
    EXPECT_EQ(states.count(5), 1);
    EXPECT_EQ(device->m_connectStatus, 5);
    EXPECT_FALSE(device->m_logined);
    const QList<QJsonObject> after = peerLog(log, QStringLiteral("end-sessions"));
    EXPECT_EQ(countPath(after, "/API/Web/Login", true), 1) << "one login with the stored password, then none";
}

// A device that shows a new certificate after the client started again on
// the same data folder is refused (no request goes out), shows the state of
// its own with both fingerprints, and logs in once the operator trusts it.
TEST_F(DevicesE2e, a_changed_certificate_after_a_restart_is_refused_until_trusted)
{
    const SdkRealTime realTime;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("requests.log"));
    const QString storeFile = dir.filePath(KvCertStore::defaultFileName());
    kvnettest::Peer peer({QStringLiteral("device"), QStringLiteral("--self-signed"), QStringLiteral("--log"), log});
    DeviceIteminfo *device = nullptr;
    const QString startSha = pinCertificateAndStop(peer, log, storeFile, &device);
    ASSERT_FALSE(startSha.isEmpty());
    auto online = [&] { return device->m_connectStatus == 1 && device->m_logined; };
    const std::string key = "127.0.0.1:" + std::to_string(peer.port());

    // The program starts again on the same folder; the device made a new certificate.
    auto restarted = KvCertStore::install(storeFile);
    ASSERT_TRUE(peer.signal(SIGUSR1));
    ASSERT_TRUE(kvtest::waitUntil([&] { return !controlSha(log, "new-cert").isEmpty(); }, kWaitMs));
    const QString newSha = controlSha(log, "new-cert");
    std::string pinned;
    ASSERT_TRUE(restarted->get(key, pinned));
    EXPECT_EQ(QString::fromStdString(pinned), startSha) << "the pin survived the restart";

    device->login(false, true, QString());
    ASSERT_TRUE(kvtest::waitUntil([&] { return device->m_connectStatus == 20; }, kWaitMs));
    EXPECT_FALSE(device->m_logined);
    EXPECT_EQ(device->certificateKey(), QString::fromStdString(key));
    EXPECT_EQ(device->newCertificateFingerprint(), newSha);
    EXPECT_EQ(device->pinnedCertificateFingerprint(), startSha);
    {
        QStringList sent;
        for (const QJsonObject &l : peerLog(log, QStringLiteral("new-cert")))
            sent << l.value(QStringLiteral("path")).toString();
        EXPECT_TRUE(sent.isEmpty()) << "nothing is sent before the choice: " << sent.join(' ').toStdString();
    }
    EXPECT_EQ(model->index(0, 0).data(KvEquipmentModel::DevConnStatusRole).toInt(), 20);

    // Keep refusing: nothing changes.
    kvwidgets::setDialogRunner([](Dialog_Base *) { return int(ResultCancelled); });
    EXPECT_FALSE(KvCertTrustBox::askAndApply(device, nullptr));
    EXPECT_EQ(device->pinnedCertificateFingerprint(), startSha);

    // Trust: the dialog shows both fingerprints; its picture is kept for review.
    QString shownOld, shownNew;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        auto *box = qobject_cast<KvCertTrustBox *>(dialog->contentWidget());
        if (!box)
            return int(ResultCancelled);
        shownOld = box->pinnedLabel()->text();
        shownNew = box->newLabel()->text();
        dialog->show();
        QCoreApplication::processEvents();
        dialog->grab().save(kvtest::pictureDir() + QStringLiteral("/device_certificate_trust.png"));
        int result = int(ResultCancelled) - 1; // no answer
        const QMetaObject::Connection answered
            = QObject::connect(box, &Widget_DialogBase::doneRequest, [&](ResultType r, QObject *) { result = int(r); });
        box->trustButton()->click();
        QObject::disconnect(answered);
        return result;
    });
    EXPECT_TRUE(KvCertTrustBox::askAndApply(device, nullptr));
    EXPECT_EQ(shownOld, KvCertTrustBox::displayFingerprint(startSha));
    EXPECT_EQ(shownNew, KvCertTrustBox::displayFingerprint(newSha));
    ASSERT_TRUE(kvtest::waitUntil(online, kWaitMs));
    EXPECT_EQ(countPath(peerLog(log, QStringLiteral("new-cert")), "/API/Login/ChannelInfo/Get"), 1);

    // And the next start keeps the new pin.
    KvCertStore again(storeFile);
    ASSERT_TRUE(again.load());
    ASSERT_TRUE(again.get(key, pinned));
    EXPECT_EQ(QString::fromStdString(pinned), newSha);
    kvnet::set_cert_pin_store(nullptr);
    kvhttp::setCertPinStore(nullptr);
}

// The device report end to end: the ticked HTTP device is asked for its basic,
// disk and channel information by the device table's export, and the CSV file
// read back by Python's csv module carries the device's texts (quotes, commas,
// a leading "=") unchanged, cells that a spreadsheet would run defused.
TEST_F(DevicesE2e, device_report_of_an_http_device_reads_back_as_its_texts)
{
    http = std::make_unique<SharedHttpManager>();
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("requests.log"));
    kvnettest::Peer peer({QStringLiteral("device"), QStringLiteral("--log"), log});
    ASSERT_NE(peer.port(), 0);
    store(QStringLiteral("report"), peer.port(), 0);
    load(1);
    DeviceIteminfo *device = model->devices().first();
    device->m_user = QStringLiteral("admin");
    device->m_password = QStringLiteral("pw");
    device->m_p2pId = QStringLiteral("P2P-7");
    model->LoginAllDevice();
    ASSERT_TRUE(kvtest::waitUntil([&] { return device->m_connectStatus == 1 && device->m_logined; }, kWaitMs));
    device->m_checked = true;

    const QString path = dir.filePath(QStringLiteral("report.csv"));
    widget_device_table::setFileChooser([path](bool save, const QStringList &) { return save ? path : QString(); });
    {
        widget_device_table tab(nullptr, model.get());
        tab.exportDeviceInfoMore();
        ASSERT_TRUE(kvtest::waitUntil([&] { return QFileInfo(path).size() > 0; }, kWaitMs));
    }
    widget_device_table::setFileChooser(nullptr);
    // One request of each kind, in the report's order (the client adds the time as a query).
    QStringList asked;
    for (const QJsonObject &line : peerLog(log, QStringLiteral("/API/Web/Login"))) {
        const QString bare = line.value(QStringLiteral("path")).toString().section(QLatin1Char('?'), 0, 0);
        if (line.value(QStringLiteral("body")).toString().contains(QLatin1String("\"version\":\"1.0\""))
            && (bare.startsWith(QLatin1String("/API/SystemInfo/")) || bare.startsWith(QLatin1String("/API/Storage"))))
            asked << bare;
    }
    EXPECT_EQ(asked, (QStringList{"/API/SystemInfo/Base/Get", "/API/StorageConfig/Disk/Get",
                                  "/API/SystemInfo/Channel/Get"}));

    QProcess reader;
    reader.start(kvtest::systemPython(),
                 {kvtest::sourceDir() + QStringLiteral("/devices/device_lists_peer.py"), QStringLiteral("read-csv"), path});
    ASSERT_TRUE(reader.waitForFinished(kvtest::deadlineMs(kWaitMs)));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    QList<QStringList> lines;
    for (const QJsonValue &line : QJsonDocument::fromJson(reader.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue &cell : line.toArray())
            cells << cell.toString();
        lines << cells;
    }
    // The texts tests/devsim/http_peers.py's device role serves.
    const QList<QStringList> expected{
        {"Information: "},
        {"Device Name", "Gate \"North\", 2"},
        {"Software Version", "'=1+2"},
        {"IE Client Version", "'-v3"},
        {"IP Address", "127.0.0.1"},
        {"P2P ID", "P2P-7"}, // not in the reply: the device's own
        {"MAC", "'@00:11:22:33:44:55"},
        {"HDD Volume", "2"},
        {},
        {"Disk: "},
        {"No.", "Serial No.", "Model", "Free/Total", "Free/Total Time"},
        {"1", "SN \"7\", x", "'+HDD", "1024G/2048G", "1Hour/10Hour"},
        {},
        {"Channel Information: "},
        {"Channel", "Alias", "State", "Mainstream", "Substream", "Mobilestream"},
        {"CH1", "Lobby, east", "Online", "2560x1440", "640x360", ""},
        {"CH2", "Door \"B\"", "Offline", "", "", ""},
        {"CH10", "'=cmd|' /c calc'!A0", "Online", "1920x108025fps", "704x57615", "352x288"},
        {},
        {},
    };
    EXPECT_EQ(lines, expected);
}

namespace {
// What the first client process hands the second one.
const char kRestartDir[] = "KV_RESTART_DATA_DIR";
const char kRestartPort[] = "KV_RESTART_PORT";
const char kRestartLog[] = "KV_RESTART_PEER_LOG";
const char kRestartOldSha[] = "KV_RESTART_OLD_SHA";
} // namespace

// A second client process on the same data folder: the pin the first one
// stored is in force, so the device's new certificate is refused; the login
// message links to the trust dialog, and trusting there completes the login.
TEST_F(DevicesE2e, a_second_client_process_refuses_a_changed_certificate_until_trusted)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("requests.log"));
    const QString storeFile = dir.filePath(KvCertStore::defaultFileName());
    kvnettest::Peer peer({QStringLiteral("device"), QStringLiteral("--self-signed"), QStringLiteral("--log"), log});
    DeviceIteminfo *device = nullptr;
    const QString startSha = pinCertificateAndStop(peer, log, storeFile, &device);
    ASSERT_FALSE(startSha.isEmpty());
    ASSERT_TRUE(peer.signal(SIGUSR1));
    ASSERT_TRUE(kvtest::waitUntil([&] { return !controlSha(log, "new-cert").isEmpty(); }, kWaitMs));

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kRestartDir), dir.path());
    env.insert(QString::fromLatin1(kRestartPort), QString::number(peer.port()));
    env.insert(QString::fromLatin1(kRestartLog), log);
    env.insert(QString::fromLatin1(kRestartOldSha), startSha);
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=DevicesE2e.DISABLED_second_process_on_the_same_data_folder")});
    ASSERT_TRUE(second.waitForStarted(kvtest::deadlineMs(kWaitMs)));
    // The parent's event loop stays free while the second process works.
    ASSERT_TRUE(kvtest::waitUntil([&] { return second.state() == QProcess::NotRunning; }, 3 * kWaitMs));
    const QByteArray output = second.readAll();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();

    // The second process left the new pin for the next start.
    KvCertStore again(storeFile);
    ASSERT_TRUE(again.load());
    std::string pinned;
    ASSERT_TRUE(again.get("127.0.0.1:" + std::to_string(peer.port()), pinned));
    EXPECT_EQ(QString::fromStdString(pinned), controlSha(log, "new-cert"));
}

// The second process of the test above; it runs only when started by it.
TEST_F(DevicesE2e, DISABLED_second_process_on_the_same_data_folder)
{
    const SdkRealTime realTime;
    const QString dir = qEnvironmentVariable(kRestartDir);
    const quint16 port = quint16(qEnvironmentVariableIntValue(kRestartPort));
    const QString log = qEnvironmentVariable(kRestartLog);
    ASSERT_FALSE(dir.isEmpty()) << "started by a_second_client_process_refuses_a_changed_certificate_until_trusted";
    // As the program's start-up does: the store of the data folder, the
    // message service, the dialog behind the login message.
    auto pins = KvCertStore::install(dir + QLatin1Char('/') + KvCertStore::defaultFileName());
    ASSERT_NE(pins, nullptr);
    Model_MsgHelper messages;
    Model_MsgHelper::setInstance(&messages);
    KvCertTrustBox::install();

    QList<int> states;
    DeviceIteminfo *device = loadHttpsDevice(port, &states);
    ASSERT_NE(device, nullptr);
    model->LoginAllDevice();
    ASSERT_TRUE(kvtest::waitUntil([&] { return device->m_connectStatus == 20; }, kWaitMs));
    EXPECT_FALSE(device->m_logined);
    EXPECT_FALSE(states.contains(5)) << "not a password error";
    EXPECT_EQ(device->pinnedCertificateFingerprint(), qEnvironmentVariable(kRestartOldSha));
    const QString newSha = controlSha(log, "new-cert");
    EXPECT_EQ(device->newCertificateFingerprint(), newSha);
    EXPECT_TRUE(peerLog(log, QStringLiteral("new-cert")).isEmpty()) << "nothing is sent before the choice";

    // The login message names the refusal and links to the dialog.
    Widget_Popup *popup = messages.popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->hasAction());
    EXPECT_TRUE(popup->textLabel()->text().contains(LoadStringFromID(3270).toHtmlEscaped()));
    EXPECT_TRUE(popup->textLabel()->text().contains(LoadStringFromID(3277)));
    popup->grab().save(kvtest::pictureDir() + QStringLiteral("/device_certificate_message.png"));

    QString shownNew;
    int asked = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        auto *box = qobject_cast<KvCertTrustBox *>(dialog->contentWidget());
        if (!box)
            return int(ResultCancelled);
        ++asked;
        shownNew = box->newLabel()->text();
        dialog->show();
        QCoreApplication::processEvents();
        dialog->grab().save(kvtest::pictureDir() + QStringLiteral("/device_certificate_trust_from_message.png"));
        int result = int(ResultCancelled) - 1;
        const QMetaObject::Connection answered
            = QObject::connect(box, &Widget_DialogBase::doneRequest, [&](ResultType r, QObject *) { result = int(r); });
        box->trustButton()->click();
        QObject::disconnect(answered);
        return result;
    });
    emit popup->textLabel()->linkActivated(QStringLiteral("action"));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(shownNew, KvCertTrustBox::displayFingerprint(newSha));
    ASSERT_TRUE(kvtest::waitUntil([&] { return device->m_connectStatus == 1 && device->m_logined; }, kWaitMs));
    EXPECT_EQ(countPath(peerLog(log, QStringLiteral("new-cert")), "/API/Login/ChannelInfo/Get"), 1);
    std::string pinned;
    ASSERT_TRUE(pins->get("127.0.0.1:" + std::to_string(port), pinned));
    EXPECT_EQ(QString::fromStdString(pinned), newSha);

    Model_MsgHelper::setInstance(nullptr);
    DeviceIteminfo::setCertificateReviewer(nullptr);
    kvnet::set_cert_pin_store(nullptr);
    kvhttp::setCertPinStore(nullptr);
}

// A device whose HTTP interface refuses the client's requests after the
// login, in three patterns. Five caller requests are sent once the device is
// online (three through the device's queue, two straight to its client):
// each is answered exactly once, the log-out signals and the logins stay
// bounded, and the row shows where the session ended.
struct RefusalCase {
    const char *name;
    const char *refuse;      // --refuse-requests of the peer, "" for none
    bool changeCertificate;  // the device shows a new certificate after the first answer
    int logoutSignals;       // SendLoginOutSig of the device's client
    int logins;              // logins the device accepted after the first
    int state;               // the state the row ends in
    const char *lastRefusal; // "client_error" of the refused answers, "" when all pass in the end
};

class DeviceRefusals : public DevicesE2e, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DeviceRefusals, each_request_is_answered_once_and_the_session_ends_where_it_should)
{
    const RefusalCase c = GetParam();
    // The client's clock stands still: a loaded machine spreads the
    // refusals, yet each session's challenges count as within one second.
    // The SDK keeps real time too: on its fast test clock a loaded machine's
    // late heartbeat answer would end the login link and add a login.
    struct StillClock {
        kv::ManualClock clock;
        kvnettest::TimeScale sdkTime{1};
        StillClock() { kv::setClock(&clock); }
        ~StillClock() { kv::setClock(nullptr); }
    } still;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("requests.log"));
    // One pin store for the SDK's login link and the device's HTTP client.
    auto pins = KvCertStore::install(dir.filePath(KvCertStore::defaultFileName()));
    QStringList args{QStringLiteral("device"), QStringLiteral("--self-signed"), QStringLiteral("--log"), log};
    if (*c.refuse)
        args << QStringLiteral("--refuse-requests") << QString::fromLatin1(c.refuse);
    kvnettest::Peer peer(args);
    ASSERT_NE(peer.port(), 0);
    http = std::make_unique<SharedHttpManager>();
    QList<int> states;
    DeviceIteminfo *device = loadHttpsDevice(peer.port(), &states);
    ASSERT_NE(device, nullptr);
    int reviews = 0;
    QObject::connect(device, &DeviceIteminfo::certificateChanged, [&] { ++reviews; });
    // Caller requests answer through the device under their own commands.
    QMap<int, QList<QJsonObject>> answers;
    QObject::connect(device, &DeviceIteminfo::sendGetPreviewTimeSeq,
                     [&](int index, const QJsonObject &obj, int) { answers[index].append(obj); });
    model->LoginAllDevice();
    ASSERT_NE(device->m_httpObj, nullptr);
    int logoutSignals = 0;
    QObject::connect(device->m_httpObj, &httpObj::SendLoginOutSig, [&] { ++logoutSignals; });
    ASSERT_TRUE(kvtest::waitUntil([&] { return states.contains(1); }, kWaitMs));
    // Retries before the first success are the SDK's own; the table counts
    // the logins that follow.
    const int firstLogins = countPath(peerLog(log, QStringLiteral("\"cert\"")), "/API/Web/Login", true);

    constexpr int kFirst = 1101;
    const QString path = QStringLiteral("/API/SystemInfo/Base/Get");
    if (c.changeCertificate) {
        // One answer on the kept connection, then the device's new
        // certificate, which only a new connection of the client meets: the
        // SDK's login link keeps its own.
        device->postAPI(path, QJsonObject(), kFirst - 1, 20);
        ASSERT_TRUE(kvtest::waitUntil([&] { return answers.contains(kFirst - 1); }, kWaitMs));
        ASSERT_EQ(answers[kFirst - 1].first().value(QStringLiteral("htt_status")).toInt(), 200);
        ASSERT_TRUE(peer.signal(SIGUSR1));
        ASSERT_TRUE(kvtest::waitUntil([&] { return !controlSha(log, "new-cert").isEmpty(); }, kWaitMs));
        kvhttp::clearConnections(&http->manager());
    }
    for (int i = 0; i < 3; ++i)
        device->postAPI(path, QJsonObject(), kFirst + i, 20);
    for (int i = 3; i < 5; ++i)
        device->m_httpObj->postAPI(path, QJsonObject(), kFirst + i, 20);
    auto allAnswered = [&] {
        for (int i = 0; i < 5; ++i)
            if (!answers.contains(kFirst + i))
                return false;
        return true;
    };
    ASSERT_TRUE(kvtest::waitUntil(allAnswered, kWaitMs));
    ASSERT_TRUE(kvtest::waitUntil([&] { return device->m_connectStatus == c.state; }, kWaitMs))
        << "state " << device->m_connectStatus;
    // Long enough for a further login or a second answer to show.
    kvtest::waitUntil([] { return false; }, 3000);

    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(answers[kFirst + i].size(), 1) << "request " << i << " answered " << answers[kFirst + i].size();
        const QJsonObject &a = answers[kFirst + i].first();
        // Refused on this side with the reason, or by the device itself
        // before the client gave the session up.
        if (*c.lastRefusal) {
            EXPECT_TRUE(a.value(QStringLiteral("client_error")).toString() == QLatin1String(c.lastRefusal)
                        || (!c.changeCertificate && a.value(QStringLiteral("htt_status")).toInt() == 401))
                << i << " " << QJsonDocument(a).toJson().constData();
        } else if (i < 3) {
            // The first met the refusal; those queued behind it went with the
            // ended session, answered as refused by its logout, never sent.
            EXPECT_EQ(a.value(QStringLiteral("htt_status")).toInt(), 401) << i;
            if (i > 0)
                EXPECT_EQ(a.value(QStringLiteral("client_error")).toString(), QLatin1String(kvhttp::kErrSessionEnded)) << i;
        }
    }
    EXPECT_EQ(logoutSignals, c.logoutSignals);
    EXPECT_EQ(countPath(peerLog(log, QStringLiteral("\"cert\"")), "/API/Web/Login", true) - firstLogins, c.logins);
    EXPECT_EQ(device->m_connectStatus, c.state);
    EXPECT_EQ(model->index(0, 0).data(KvEquipmentModel::DevConnStatusRole).toInt(), c.state);
    EXPECT_EQ(device->m_logined, c.state == 1);
    EXPECT_EQ(reviews, c.changeCertificate ? 1 : 0);
    if (c.changeCertificate) {
        EXPECT_EQ(device->newCertificateFingerprint(), controlSha(log, "new-cert"));
        EXPECT_EQ(device->pinnedCertificateFingerprint(), controlSha(log, "\"cert\""));
    }
    kvnet::set_cert_pin_store(nullptr);
    kvhttp::setCertPinStore(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceRefusals,
    ::testing::Values(RefusalCase{"burst_after_login", "8", false, 1, 1, 1, ""},
                      RefusalCase{"every_request", "all", false, 1, 1, 1, "session ended"},
                      RefusalCase{"certificate_change_on_a_kept_connection", "", true, 0, 0, 20,
                                  "certificate changed"}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });
