#pragma once
// Recorders of the AI setup window tests and launcher: device objects whose
// HTTP clients talk to the device role of http_peers.py, each peer with its
// own AI catalogue and request log.
#include "DeviceIteminfo.h"
#include "KvNetworkSerial.h"
#include "KvTestSupport.h"
#include "httpObj.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPair>
#include <QProcess>
#include <memory>

namespace setupwindowtest {

struct Peer {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QString catalogue;
    QString log;
    int port = 0;

    void setCatalogue(const QJsonObject &setup) const
    {
        QFile f(catalogue);
        if (f.open(QIODevice::WriteOnly))
            f.write(QJsonDocument(QJsonObject{{QStringLiteral("setup"), setup}}).toJson(QJsonDocument::Compact));
    }
    // The logged AI setup requests: (path, body) in order.
    QList<QPair<QString, QJsonObject>> requests() const
    {
        QList<QPair<QString, QJsonObject>> out;
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.contains(QStringLiteral("ai_setup")))
                out << qMakePair(o.value(QStringLiteral("ai_setup")).toString(), o.value(QStringLiteral("body")).toObject());
        }
        return out;
    }
    QStringList paths() const
    {
        QStringList out;
        for (const auto &r : requests())
            out << r.first;
        return out;
    }
};

// Makes dev a logged-in, online recorder with the AI ability whose AI menu
// offers the FD page, reached over HTTP on the loopback port (0: no HTTP client).
inline void makeAiRecorder(DeviceIteminfo *dev, int port)
{
    KvDeviceRecord r = dev->stored();
    r.m_supportFaceOp = true;
    r.m_devType = 1;
    r.m_analogNum = 4;
    r.m_address = QStringLiteral("127.0.0.1");
    dev->setStored(r);
    dev->m_connectStatus = 1;
    dev->m_logined = true;
    dev->m_realProtocol = 0;
    dev->m_realIp = QStringLiteral("127.0.0.1");
    dev->m_devicePage = QJsonArray{QJsonObject{
        {QStringLiteral("title"), QStringLiteral("Setup")},
        {QStringLiteral("pages"), QJsonArray{QJsonObject{{QStringLiteral("page"), QStringLiteral("chn_ai_fd")}}}}}};
    if (port > 0) {
        dev->m_realPort = dev->m_port = port;
        dev->m_cookie = QStringLiteral("session=5f2c1e9d");
        dev->m_token = QStringLiteral("tok-81af");
        dev->m_httpObj = new httpObj(dev, dev);
        QObject::connect(dev->m_httpObj, &httpObj::HttpResp, dev, &DeviceIteminfo::recHttpResp);
    }
}

// Such a recorder of its own, outside any device tree.
inline std::unique_ptr<DeviceIteminfo> makeRecorder(quint64 id, const QString &name, int port)
{
    auto dev = std::make_unique<DeviceIteminfo>(nullptr);
    KvDeviceRecord r = dev->stored();
    r.m_id = qint64(id);
    r.m_name = name;
    dev->setStored(r);
    makeAiRecorder(dev.get(), port);
    return dev;
}

// The catalogue with the recorder's answer to its page menu request: an
// "AI" entry with these sub-entries. Held: the answer waits until the
// catalogue no longer says so; failed: the answer is no JSON.
inline QJsonObject withDevicePage(QJsonObject catalogue, const QJsonArray &aiSub, bool held, bool failed = false)
{
    QJsonObject page{{QStringLiteral("main"),
                      QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("AI")}, {QStringLiteral("sub"), aiSub}}}}};
    if (held)
        page.insert(QStringLiteral("hold"), true);
    if (failed)
        page.insert(QStringLiteral("answer"), QStringLiteral("failed"));
    catalogue.insert(QStringLiteral("device_page"), page);
    return catalogue;
}

inline void writeCatalogue(const QString &path, const QJsonObject &catalogue)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QJsonDocument(catalogue).toJson(QJsonDocument::Compact));
}

// How often the recorder was asked for its page menu.
inline int devicePageAsks(const QString &log)
{
    int n = 0;
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return n;
    for (const QByteArray &line : f.readAll().split('\n'))
        n += QJsonDocument::fromJson(line).object().contains(QStringLiteral("device_page")) ? 1 : 0;
    return n;
}

// A recorder just logged in: its page menu has not come back yet, and its
// request queue carries what the login asks next.
inline void awaitDevicePage(DeviceIteminfo *dev)
{
    dev->m_devicePage = QJsonArray();
    if (!dev->m_networkSerial)
        dev->m_networkSerial = new KvNetworkSerial(dev);
}

// Starts the device role of the simulator with its AI catalogue and request
// log; the port it serves, 0 when it did not start.
inline int startDevicePeer(QProcess &process, const QString &catalogue, const QString &log)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV_AI_CATALOGUE"), catalogue);
    process.setProcessEnvironment(env);
    process.setProgram(kvtest::systemPython());
    process.setArguments({kvtest::sourceDir() + QStringLiteral("/devsim/http_peers.py"), QStringLiteral("device"),
                          QStringLiteral("--log"), log});
    process.start();
    return int(kvtest::readFirstLine(process, 10000).toUInt());
}

} // namespace setupwindowtest
