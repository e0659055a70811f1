#pragma once
// The device role of http_peers.py with its AI part, answering from a
// catalogue file that the test writes, and the session it gives at login.
#include "DeviceIteminfo.h"
#include "KvTestSupport.h"

#include <QProcess>
#include <QString>

namespace aitest {

// Starts the peer; the loopback port it listens on, 0 when it did not start.
inline int startAiDevicePeer(QProcess &peer, const QString &catalogue)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV_AI_CATALOGUE"), catalogue);
    peer.setProcessEnvironment(env);
    peer.setProgram(kvtest::systemPython());
    peer.setArguments({kvtest::sourceDir() + "/devsim/http_peers.py", "device"});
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

} // namespace aitest
