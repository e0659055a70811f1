#pragma once
// A device object talking to the device role of the simulator over
// loopback, with the AI catalogue the test writes and the requests the
// simulator logged.
#include "AiPeerAids.h"
#include "AiTestAids.h"
#include "DeviceIteminfo.h"
#include "KvNetworkSerial.h"
#include "KvTestSupport.h"
#include "httpObj.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace capturetest {

class DevicePeerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (device) {
            delete device->m_httpObj;
            device->m_httpObj = nullptr;
            delete device;
        }
        kvhttp::setSharedManager(nullptr);
        manager.reset();
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(kvtest::deadlineMs(10000));
        }
    }

    // Starts the device role of the simulator with this catalogue and a
    // device object talking to it.
    void startDevice(const QJsonObject &catalogue)
    {
        const QString file = root.filePath(QStringLiteral("ai.json"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(catalogue).toJson(QJsonDocument::Compact));
        f.close();
        logFile = root.filePath(QStringLiteral("peer.log"));
        const int port = aitest::startAiDevicePeer(peer, file, logFile);
        ASSERT_GT(port, 0);
        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
        device = new DeviceIteminfo(nullptr);
        device->m_realProtocol = 0;
        device->m_realIp = device->m_address = QStringLiteral("127.0.0.1");
        aitest::usePeerSession(device, port);
        device->m_httpObj = new httpObj(device, device);
        device->m_networkSerial = new KvNetworkSerial(device);
        QObject::connect(device->m_httpObj, &httpObj::HttpResp, device, &DeviceIteminfo::recHttpResp);
        QObject::connect(device->m_httpObj, &httpObj::httpRespWithParam, device,
                         &DeviceIteminfo::recHttpRespWithParam);
    }

    // The AI requests the simulator logged for a path.
    QList<QJsonObject> requests(const QString &path) const { return aitest::loggedData(logFile, path); }

    QTemporaryDir root;
    QString logFile;
    QProcess peer;
    std::unique_ptr<QNetworkAccessManager> manager;
    DeviceIteminfo *device = nullptr;
};

} // namespace capturetest
