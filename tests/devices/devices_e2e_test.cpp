// The device model and the device table against simulated devices, through
// the real wrapper and network SDK: 40 devices stored in base.db are loaded,
// logged in paced, listed with their states, and two checked devices are
// deleted down to their base.db rows. HTTP devices show their first-login
// and blocked states from the device role of http_peers.py.
#include "../Equipmentmanagement/DeviceLeftovers.h"
#include "CXmlLanguage.h"
#include "DbTestSupport.h"
#include "Dialog_Base.h"
#include "KvCertStore.h"
#include "KvCertTrustBox.h"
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
#include "widget_device_table.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <csignal>
#include <memory>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kDevices = 40;
constexpr int kWaitMs = 60000;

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
    // The one HTTPS device of `peer`, stored, loaded and logged in; the
    // states it shows from then on are collected in `states` when given.
    DeviceIteminfo *loginHttpsDevice(const kvnettest::Peer &peer, QList<int> *states = nullptr)
    {
        if (peer.port() == 0)
            return nullptr;
        store(QStringLiteral("https"), peer.port(), 1);
        load(1);
        DeviceIteminfo *device = model->devices().first();
        device->m_user = QStringLiteral("admin");
        device->m_password = QStringLiteral("pw");
        if (states)
            QObject::connect(device, &DeviceIteminfo::sendConnectStatus,
                             [states](int s, bool, int) { states->append(s); });
        model->LoginAllDevice();
        const bool online =
            kvtest::waitUntil([&] { return device->m_connectStatus == 1 && device->m_logined; }, kWaitMs);
        return online ? device : nullptr;
    }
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

// The device ends the session of a logged-in client (401 to the next
// heartbeat): one login with the stored credentials, no password error.
TEST_F(DevicesE2e, an_ended_session_logs_in_again_quietly_and_stays_online)
{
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

// After an ended session the password no longer holds: the one new login is
// refused and the row shows the password error once, with no login loop.
TEST_F(DevicesE2e, a_wrong_password_after_an_ended_session_shows_the_error_once)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("requests.log"));
    kvnettest::Peer peer({QStringLiteral("device"), QStringLiteral("--self-signed"), QStringLiteral("--log"), log,
                          QStringLiteral("--password-after-end"), QStringLiteral("changed")});
    QList<int> states;
    DeviceIteminfo *device = loginHttpsDevice(peer, &states);
    ASSERT_NE(device, nullptr);

    ASSERT_TRUE(peer.signal(SIGUSR2));
    ASSERT_TRUE(kvtest::waitUntil([&] { return states.contains(5); }, kWaitMs));
    // Long enough for a second login attempt to have shown in the log.
    kvtest::waitUntil([] { return false; }, 3000);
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
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("requests.log"));
    const QString storeFile = dir.filePath(KvCertStore::defaultFileName());
    kvnettest::Peer peer({QStringLiteral("device"), QStringLiteral("--self-signed"), QStringLiteral("--log"), log});
    KvCertStore::install(storeFile);
    DeviceIteminfo *device = loginHttpsDevice(peer);
    ASSERT_NE(device, nullptr);
    auto online = [&] { return device->m_connectStatus == 1 && device->m_logined; };
    const std::string key = "127.0.0.1:" + std::to_string(peer.port());
    const QString startSha = controlSha(log, "\"cert\"");
    ASSERT_FALSE(startSha.isEmpty());
    EXPECT_TRUE(kvtest::waitUntil([&] { return QFile(storeFile).size() > 0; }, kWaitMs));
    device->logout(false, false, false, true);

    // The program starts again on the same folder; the device made a new certificate.
    kvnet::set_cert_pin_store(nullptr);
    kvhttp::setCertPinStore(nullptr);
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
    EXPECT_TRUE(peerLog(log, QStringLiteral("new-cert")).isEmpty()) << "nothing is sent before the choice";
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
        QObject::connect(box, &Widget_DialogBase::doneRequest, [&](ResultType r, QObject *) { result = int(r); });
        box->trustButton()->click();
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
