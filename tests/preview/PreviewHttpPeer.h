#pragma once
// The device role of http_peers.py on loopback, and a device object whose
// HTTP client holds the session a login to it leaves (its cookie and token),
// for the live view's tests of requests that go over the device's HTTP
// interface.
#include "PreviewFixture.h"
#include "KvTestSupport.h"

#include "KvNetworkSerial.h"
#include "httpObj.h"

#include <QFile>
#include <QProcess>

namespace pvtest {

constexpr int kPeerWaitMs = 15000;
// What a login to the peer leaves in the device object.
constexpr const char *kPeerSessionCookie = "session=5f2c1e9d";
constexpr const char *kPeerSessionToken = "tok-81af";

// Devices of these tests are reached over HTTP.
class PeerProtocolEnv : public Env {
public:
    int realProtocol(const DeviceIteminfo *) override { return 0; }
};

class HttpDevicePeer {
public:
    // answer: the peer's --answer (success, failed or silent); empty: its
    // default. extra: further options of the device role.
    explicit HttpDevicePeer(const QString &logPath, const QString &answer = QString(),
                            const QStringList &extra = QStringList())
    {
        QStringList args{kvtest::sourceDir() + QStringLiteral("/devsim/http_peers.py"), QStringLiteral("device"),
                         QStringLiteral("--log"), logPath};
        if (!answer.isEmpty())
            args << QStringLiteral("--answer") << answer;
        args << extra;
        m_proc.setProgram(kvtest::systemPython());
        m_proc.setArguments(args);
        m_proc.start();
        if (m_proc.waitForReadyRead(kvtest::deadlineMs(kPeerWaitMs)))
            m_port = quint16(m_proc.readLine().trimmed().toUInt());
    }
    ~HttpDevicePeer()
    {
        m_proc.kill();
        m_proc.waitForFinished(kvtest::deadlineMs(kPeerWaitMs));
    }
    quint16 port() const { return m_port; }

    // Points the device at the peer, logged in, with its own HTTP client.
    static void attach(DeviceIteminfo *dev, quint16 port)
    {
        dev->m_address = dev->m_realIp = QStringLiteral("127.0.0.1");
        dev->m_port = dev->m_realPort = port;
        dev->m_realProtocol = 0;
        dev->m_cookie = QString::fromLatin1(kPeerSessionCookie);
        dev->m_token = QString::fromLatin1(kPeerSessionToken);
        dev->m_password = QStringLiteral("pw");
        dev->m_httpObj = new httpObj(dev, dev);
        dev->m_networkSerial = new KvNetworkSerial(dev);
        QObject::connect(dev->m_httpObj, &httpObj::HttpResp, dev, &DeviceIteminfo::recHttpResp);
    }

    // The requests the peer logged for a path (the client adds a time stamp
    // as query), and the body of one.
    static QList<QJsonObject> logged(const QString &logPath, const QString &path)
    {
        QList<QJsonObject> out;
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value(QStringLiteral("path")).toString().section(QLatin1Char('?'), 0, 0) == path)
                out << o;
        }
        return out;
    }
    static QJsonObject body(const QJsonObject &request)
    {
        return QJsonDocument::fromJson(request.value(QStringLiteral("body")).toString().toUtf8()).object();
    }

private:
    QProcess m_proc;
    quint16 m_port = 0;
};

} // namespace pvtest
