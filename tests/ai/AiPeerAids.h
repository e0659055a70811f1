#pragma once
// The device role of http_peers.py with its AI part, answering from a
// catalogue file that the test writes, and the session it gives at login.
#include "DeviceIteminfo.h"
#include "KvCustomEvent.h"
#include "KvNetworkSerial.h"
#include "KvTestSupport.h"
#include "httpObj.h"

#include <QByteArray>
#include <QEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

namespace aitest {

// Whether a device object's face parameter channel said it is subscribed
// ("success"): the client sends no text before that, so a test that sends
// at once waits for it as well as for the simulated device's side.
class FaceParamReady : public QObject {
public:
    explicit FaceParamReady(QObject *device) { device->installEventFilter(this); }
    bool ready() const { return m_ready; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (int(event->type()) == kvevent::FaceOperationData) {
            const auto *e = static_cast<QDevDataEvent *>(event);
            const QJsonObject o = QJsonDocument::fromJson(QByteArray(e->data ? e->data : "")).object();
            m_ready = m_ready || o.value(QStringLiteral("status")).toString() == QLatin1String("success");
        }
        return false;
    }

private:
    bool m_ready = false;
};

// Starts the peer (logging its requests into logPath when given); the
// loopback port it listens on, 0 when it did not start.
inline int startAiDevicePeer(QProcess &peer, const QString &catalogue, const QString &logPath = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV_AI_CATALOGUE"), catalogue);
    peer.setProcessEnvironment(env);
    peer.setProgram(kvtest::systemPython());
    QStringList args{kvtest::sourceDir() + "/devsim/http_peers.py", "device"};
    if (!logPath.isEmpty())
        args << QStringLiteral("--log") << logPath;
    peer.setArguments(args);
    peer.start();
    return int(kvtest::readFirstLine(peer, 10000).toUInt());
}

// Points the device at the peer with the peer's login session.
inline void usePeerSession(DeviceIteminfo *device, int port)
{
    device->m_realPort = device->m_port = port;
    device->m_cookie = QStringLiteral("session=5f2c1e9d");
    device->m_token = QStringLiteral("tok-81af");
}

// A logged-in HTTP device talking to the peer, with the HTTP client and the
// request queue that a login leaves it.
inline void openHttpSession(DeviceIteminfo *device, int port)
{
    device->m_connectStatus = 1;
    device->m_logined = true;
    device->m_realProtocol = 0;
    device->m_realIp = device->m_address = QStringLiteral("127.0.0.1");
    usePeerSession(device, port);
    device->m_httpObj = new httpObj(device, device);
    device->m_networkSerial = new KvNetworkSerial(device);
    QObject::connect(device->m_httpObj, &httpObj::HttpResp, device, &DeviceIteminfo::recHttpResp);
}

// Takes a device's web session away while it lives: the answers of requests
// already out still arrive through the session object, but nothing more can
// be sent. The session comes back when it goes.
class WebSessionTakenAway {
public:
    explicit WebSessionTakenAway(DeviceIteminfo *device) : m_device(device), m_session(device->m_httpObj)
    {
        device->m_httpObj = nullptr;
    }
    ~WebSessionTakenAway() { m_device->m_httpObj = m_session; }
    WebSessionTakenAway(const WebSessionTakenAway &) = delete;
    WebSessionTakenAway &operator=(const WebSessionTakenAway &) = delete;

private:
    DeviceIteminfo *m_device;
    httpObj *m_session;
};

// One AI request the peer logged: its path and its "data".
struct LoggedRequest {
    QString path;
    QJsonObject data;
};

// The AI requests the peer logged into logPath, in order.
inline QList<LoggedRequest> loggedRequests(const QString &logPath)
{
    QList<LoggedRequest> out;
    QFile f(logPath);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.contains(QStringLiteral("ai")))
            out << LoggedRequest{o.value(QStringLiteral("ai")).toString(), o.value(QStringLiteral("data")).toObject()};
    }
    return out;
}

// Those of one path.
inline QList<LoggedRequest> loggedRequestsTo(const QString &logPath, const QString &path)
{
    QList<LoggedRequest> out;
    for (const LoggedRequest &r : loggedRequests(logPath))
        if (r.path == path)
            out << r;
    return out;
}

// The "data" of those of one path.
inline QList<QJsonObject> loggedData(const QString &logPath, const QString &path)
{
    QList<QJsonObject> out;
    for (const LoggedRequest &r : loggedRequestsTo(logPath, path))
        out << r.data;
    return out;
}

} // namespace aitest
