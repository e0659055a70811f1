#pragma once
// What the tests of the device pages against simulated HTTP devices share:
// the one network manager of the device objects' HTTP clients and the
// account device of tests/devsim/account_peer.py with its request log.
#include "KvTestSupport.h"
#include "httpObj.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QStringList>

namespace {

// Start and end of a test peer process.
constexpr int kPeerWaitMs = 60000;

// The device objects' HTTP clients share one manager (start-up makes it).
class SharedHttpManager {
public:
    SharedHttpManager() { kvhttp::setSharedManager(&manager_); }
    ~SharedHttpManager() { kvhttp::setSharedManager(nullptr); }

private:
    QNetworkAccessManager manager_;
};

// The account device of tests/devsim/account_peer.py; prints its port.
class AccountPeer {
public:
    explicit AccountPeer(const QStringList &args)
        : log_(QDir::temp().filePath(QStringLiteral("kv_account_%1.log").arg(quintptr(this))))
    {
        QFile::remove(log_);
        proc_.start(kvtest::systemPython(),
                    QStringList{kvtest::sourceDir() + "/devsim/account_peer.py", "--log", log_} + args);
        if (proc_.waitForReadyRead(kPeerWaitMs))
            port_ = static_cast<quint16>(proc_.readLine().trimmed().toUInt());
    }
    ~AccountPeer()
    {
        proc_.kill();
        proc_.waitForFinished(kPeerWaitMs);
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
    QString log_;
    QProcess proc_;
    quint16 port_ = 0;
};

} // namespace
