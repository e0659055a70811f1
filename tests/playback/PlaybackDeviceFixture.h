#pragma once
// A logged-in device with channels on the recording fake of the wrapper,
// for the event, picture and face playback tests: the tree stand-in knows
// it, its channels are numbered from 0 (tree ids from 101), and settle()
// lets the session layer's worker finish what the device started.
#include "DeviceIteminfo.h"
#include "FakeSdk.h"
#include "KvDevParamWrap.h"
#include "Model_ServiceLocator.h"
#include "KvDateTimeEdit.h"
#include "KvNetworkSerial.h"
#include "KvTestSupport.h"
#include "PreviewTestEnv.h"
#include "Widget_Event_Playback.h"
#include "devBase.h"
#include "httpObj.h"
#include "kvChannelData.h"
#include "kvDevThread.h"
#include "kv_sdk_wrapper.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace pbtest {

struct DeviceWithChannels {
    std::unique_ptr<DeviceIteminfo> dev;
    std::vector<std::unique_ptr<kvChannelData>> channels;

    QList<kvChannelData *> all() const
    {
        QList<kvChannelData *> out;
        for (const auto &c : channels)
            out << c.get();
        return out;
    }
};

inline DeviceWithChannels makeDevice(pvtest::Env &env, int channelCount)
{
    FakeSdk::instance().reset();
    DeviceWithChannels d;
    d.dev = std::make_unique<DeviceIteminfo>(nullptr);
    d.dev->m_id = 1;
    d.dev->m_devType = 1;
    d.dev->m_channelNum = 4;
    d.dev->m_factoryType = 6;
    d.dev->m_connectStatus = 1;
    d.dev->m_logined = true;
    d.dev->m_conn = devBase::createDev(0);
    d.dev->m_paramWrap = new KvDevParamWrap(d.dev.get());
    QJsonObject reply;
    d.dev->m_paramWrap->init(1, reply, 0, false);
    env.devs[1] = d.dev.get();
    for (int i = 0; i < channelCount; ++i) {
        auto ch = std::make_unique<kvChannelData>();
        ch->setID(quint64(101 + i));
        ch->setDeviceID(1);
        ch->setNO(quint64(i));
        ch->setTreeItemName(QStringLiteral("camera %1").arg(i + 1));
        d.dev->m_channels << ch.get();
        d.channels.push_back(std::move(ch));
    }
    return d;
}

inline void settle()
{
    for (int i = 0; i < 2; ++i) {
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        for (int k = 0; k < 3; ++k)
            QCoreApplication::processEvents();
    }
}

// Every day search answers with `items` (per channel number), then ends
// with `end` ("{}" or an empty text).
inline void answerDays(std::function<QList<QByteArray>(quint64 channel)> items, const char *end = "{}")
{
    FakeSdk::instance().script("kv_search_record_by_day", [items, end](FakeCall &call) {
        const QJsonObject request = QJsonDocument::fromJson(QByteArray(call.texts.at(0).c_str())).object();
        auto cb = reinterpret_cast<kv_status_callback>(call.pointers.at(1));
        void *user = call.pointers.at(2);
        for (const QByteArray &text : items(quint64(request.value(QStringLiteral("channel")).toDouble())))
            cb(text.constData(), user);
        cb(end, user);
        return std::intptr_t(0x2000);
    });
}

// Starts the device role of http_peers.py with `arguments` and returns the
// port it serves (0 when it did not start within waitMs).
inline quint16 startDevicePeer(QProcess &peer, const QStringList &arguments, int waitMs)
{
    peer.setProgram(kvtest::systemPython());
    peer.setArguments(QStringList{kvtest::sourceDir() + QStringLiteral("/devsim/http_peers.py"), QStringLiteral("device")} +
                      arguments);
    peer.start();
    return quint16(kvtest::readFirstLine(peer, waitMs).toUInt());
}

inline void stopPeer(QProcess &peer, int waitMs)
{
    if (peer.state() != QProcess::NotRunning) {
        peer.kill();
        peer.waitForFinished(kvtest::deadlineMs(waitMs));
    }
}

// The device's HTTP client aimed at the peer, logged in with the peer's
// session cookie and token; its replies reach the device object.
inline void attachHttpPeer(DeviceIteminfo *dev, quint16 port)
{
    dev->m_realProtocol = 0;
    dev->m_realIp = dev->m_address = QStringLiteral("127.0.0.1");
    dev->m_realPort = dev->m_port = port;
    dev->m_cookie = QStringLiteral("session=5f2c1e9d");
    dev->m_token = QStringLiteral("tok-81af");
    dev->m_httpObj = new httpObj(dev, dev);
    dev->m_networkSerial = new KvNetworkSerial(dev);
    QObject::connect(dev->m_httpObj, &httpObj::HttpResp, dev, &DeviceIteminfo::recHttpResp);
    QObject::connect(dev->m_httpObj, &httpObj::httpRespWithParam, dev, &DeviceIteminfo::recHttpRespWithParam);
}

inline void detachHttpPeer(DeviceIteminfo *dev)
{
    delete dev->m_networkSerial;
    dev->m_networkSerial = nullptr;
    delete dev->m_httpObj;
    dev->m_httpObj = nullptr;
}

// The "data" objects of the requests for `path` that the peer logged.
inline QList<QJsonObject> peerRequests(const QString &logPath, const char *path)
{
    QList<QJsonObject> out;
    QFile f(logPath);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value(QStringLiteral("path")).toString().section(QLatin1Char('?'), 0, 0) == QLatin1String(path))
            out << QJsonDocument::fromJson(o.value(QStringLiteral("body")).toString().toUtf8())
                       .object()
                       .value(QStringLiteral("data"))
                       .toObject();
    }
    return out;
}

// Ends a peer test: the peer stopped, the device's HTTP client and the
// device gone after the session layer settled.
inline void endPeerTest(QProcess &peer, DeviceWithChannels &device, int waitMs)
{
    stopPeer(peer, waitMs);
    detachHttpPeer(device.dev.get());
    settle();
    device = {};
}

// An event page over the device's channels, searching 2024-03-05 whole.
inline std::unique_ptr<Widget_Event_Playback> makeEventPage(const DeviceWithChannels &device)
{
    auto page = std::make_unique<Widget_Event_Playback>();
    const DeviceWithChannels *d = &device;
    page->setCheckedChannelSource([d] { return d->all(); });
    page->startField()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0)));
    page->endField()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
    return page;
}

} // namespace pbtest
