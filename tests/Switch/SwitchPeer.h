#pragma once
// A PoE switch served by the device role of http_peers.py (its switch part
// answers from a script file the test writes) and the device object that
// talks to it over its HTTP client.
#include "DeviceIteminfo.h"
#include "KvPortStatistics.h"
#include "KvTestSupport.h"
#include "httpObj.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace switchtest {

constexpr int kPeerWaitMs = 15000;

inline QJsonObject fixture(const QString &name)
{
    QFile f(kvtest::sourceDir() + QStringLiteral("/devsim/fixtures/switch/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(f.readAll()).object();
}

class SwitchPeer {
public:
    ~SwitchPeer() { stop(); }

    bool start(const QJsonObject &script, const QStringList &extra = QStringList())
    {
        return startText(QJsonDocument(script).toJson(), extra);
    }
    // The script as text: a 64-bit integer keeps every digit.
    bool startText(const QByteArray &script, const QStringList &extra = QStringList())
    {
        if (!dir.isValid() || !writeScriptText(script))
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_SWITCH_SCRIPT"), scriptPath());
        peer.setProcessEnvironment(env);
        peer.setProgram(kvtest::systemPython());
        peer.setArguments(QStringList{kvtest::sourceDir() + QStringLiteral("/devsim/http_peers.py"),
                                      QStringLiteral("device"), QStringLiteral("--log"), logPath()}
                          + extra);
        peer.start();
        port = quint16(kvtest::readFirstLine(peer, kPeerWaitMs).toUInt());
        return port != 0;
    }
    void stop()
    {
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(kvtest::deadlineMs(kPeerWaitMs));
        }
    }
    bool writeScript(const QJsonObject &script) { return writeScriptText(QJsonDocument(script).toJson()); }
    // Replaced whole, so the peer never reads half a file.
    bool writeScriptText(const QByteArray &script)
    {
        QFile f(scriptPath() + QStringLiteral(".new"));
        if (!f.open(QIODevice::WriteOnly) || f.write(script) < 0)
            return false;
        f.close();
        QFile::remove(scriptPath());
        return QFile::rename(f.fileName(), scriptPath());
    }
    // The switch paths the peer saw, in order.
    QStringList requests() const
    {
        QStringList out;
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QString path = QJsonDocument::fromJson(line).object().value(QStringLiteral("switch")).toString();
            if (!path.isEmpty() && path != QLatin1String("/API/switch/Event/Check"))
                out << path;
        }
        return out;
    }
    QString scriptPath() const { return dir.filePath(QStringLiteral("switch.json")); }
    QString logPath() const { return dir.filePath(QStringLiteral("requests.log")); }

    QTemporaryDir dir;
    QProcess peer;
    quint16 port = 0;
};

// Points a device object at the peer as a logged-in switch reached over HTTP.
inline void bindSwitch(DeviceIteminfo &sw, quint16 port, quint64 typeCode)
{
    sw.m_realProtocol = 0;
    sw.m_realIp = sw.m_address = QStringLiteral("127.0.0.1");
    sw.m_realPort = sw.m_port = port;
    sw.m_cookie = QStringLiteral("session=5f2c1e9d");
    sw.m_token = QStringLiteral("tok-81af");
    sw.m_devSubType = typeCode;
    sw.m_devType = 7;
    sw.m_channelNum = 10;
    sw.m_loginResult = 0;
    sw.m_macAddr = QStringLiteral("00-11-22-33-44-55");
    sw.m_httpObj = new httpObj(&sw, &sw);
    QObject::connect(sw.m_httpObj, &httpObj::HttpResp, &sw, &DeviceIteminfo::recHttpResp);
}

} // namespace switchtest
