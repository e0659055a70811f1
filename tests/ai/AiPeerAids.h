#pragma once
// The device role of http_peers.py with its AI part, answering from a
// catalogue file that the test writes, and the session it gives at login.
#include "DeviceIteminfo.h"
#include "KvNetworkSerial.h"
#include "KvTestSupport.h"
#include "httpObj.h"

#include <QProcess>
#include <QString>

namespace aitest {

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
    if (!peer.waitForReadyRead(10000))
        return 0;
    return int(peer.readLine().trimmed().toUInt());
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

} // namespace aitest
