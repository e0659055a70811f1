#pragma once
// What the tests of the device pages against simulated HTTP devices share:
// the one network manager of the device objects' HTTP clients and the
// account device of tests/devsim/account_peer.py with its request log.
#include "../Equipmentmanagement/DeviceLeftovers.h"
#include "CXmlLanguage.h"
#include "DataBaseWrap.h"
#include "DeviceIteminfo.h"
#include "KvEquipmentModel.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "httpObj.h"

#include <QCoreApplication>
#include <memory>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// Start and end of a test peer process.
constexpr int kPeerWaitMs = 60000;

// The language, theme and login switches the device pages start with.
void prepareDevicePages()
{
    const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
    if (QFile::exists(lang) && LoadStringFromID(1).isEmpty())
        InitXmlLanguage(lang);
    KvDbHooks::setStringSource([](int id) { return LoadStringFromID(id); });
    kvInitThemeResources();
    ResFun::SetCurTheme(0);
    DeviceIteminfo::s_bLogoutAllDev = false;
    Model_ServiceLocator::kv_nLoginType = 0;
}

// Logs the model's devices out and lets them go once every job queued for
// them has run.
void releaseDeviceModel(std::unique_ptr<KvEquipmentModel> &model)
{
    KvDbHooks::setStringSource(nullptr);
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

// The device objects' HTTP clients share one manager (start-up makes it).
class SharedHttpManager {
public:
    SharedHttpManager() { kvhttp::setSharedManager(&manager_); }
    ~SharedHttpManager() { kvhttp::setSharedManager(nullptr); }
    QNetworkAccessManager &manager() { return manager_; }

private:
    QNetworkAccessManager manager_;
};

// The account device of tests/devsim/account_peer.py; prints its port.
class AccountPeer {
public:
    explicit AccountPeer(const QStringList &args)
    {
        // A folder of this peer's own: test processes run side by side (and
        // with the same addresses where address randomisation is off).
        log_ = dir_.filePath(QStringLiteral("account.log"));
        proc_.start(kvtest::systemPython(),
                    QStringList{kvtest::sourceDir() + "/devsim/account_peer.py", "--log", log_} + args);
        if (proc_.waitForReadyRead(kvtest::deadlineMs(kPeerWaitMs)))
            port_ = static_cast<quint16>(proc_.readLine().trimmed().toUInt());
    }
    ~AccountPeer()
    {
        proc_.kill();
        proc_.waitForFinished(kvtest::deadlineMs(kPeerWaitMs));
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
    // The JSON bodies of the requests for path, in order.
    QList<QJsonObject> requests(const QString &path) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &o : entries(QStringLiteral("path")))
            if (o.value(QStringLiteral("path")).toString().section(QLatin1Char('?'), 0, 0) == path)
                out << QJsonDocument::fromJson(o.value(QStringLiteral("body")).toString().toUtf8()).object();
        return out;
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
    QTemporaryDir dir_;
    QString log_;
    QProcess proc_;
    quint16 port_ = 0;
};

} // namespace
