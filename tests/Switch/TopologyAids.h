#pragma once
// Shared aids of the topology tests: the fixture network of five switches
// (tests/devsim/fixtures/switch/topology_network.json), switch device
// objects and a page fed with the replies.
#include "DeviceIteminfo.h"
#include "KvNetTopology.h"
#include "KvTestSupport.h"
#include "SwitchTestAids.h"
#include "httpObj.h"
#include "kvGraphicsView.h"
#include "kvRectItem.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <vector>

namespace topologytest {

constexpr quint64 kSwitchCode = 0x4B760700012F0901ULL;
constexpr quint64 kSwitch16Code = 0x4B76070001331802ULL;
constexpr quint64 kCameraCode = 0x0000040000000011ULL;
constexpr quint64 kNvrCode = 0x0000030000000021ULL;

inline QJsonObject network()
{
    QFile f(kvtest::sourceDir() + QStringLiteral("/devsim/fixtures/switch/topology_network.json"));
    if (!f.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(f.readAll()).object();
}

// A configured switch, online, reached over HTTPS.
inline std::unique_ptr<DeviceIteminfo> makeSwitch(quint64 id, const QString &mac, const QString &name,
                                                  const QString &ip, uint ports = 8)
{
    auto dev = std::make_unique<DeviceIteminfo>(nullptr);
    dev->m_id = qlonglong(id);
    dev->m_macAddr = mac;
    dev->m_name = name;
    dev->m_address = ip;
    dev->m_channelNum = ports;
    dev->m_devType = 7;
    dev->m_devSubType = kSwitchCode;
    dev->m_connectStatus = 1;
    dev->m_realProtocol = 1;
    return dev;
}

// Points a device object at a simulated device reached over HTTPS, logged in.
inline void bindHttps(DeviceIteminfo &dev, quint16 port)
{
    dev.m_realProtocol = 1;
    dev.m_realIp = dev.m_address = QStringLiteral("127.0.0.1");
    dev.m_realPort = dev.m_port = port;
    dev.m_cookie = QStringLiteral("session=5f2c1e9d");
    dev.m_token = QStringLiteral("tok-81af");
    dev.m_loginResult = 0;
    dev.m_connectStatus = 1;
    dev.m_httpObj = new httpObj(&dev, &dev);
    QObject::connect(dev.m_httpObj, &httpObj::HttpResp, &dev, &DeviceIteminfo::recHttpResp);
}

inline QString hexMac(int n) { return QStringLiteral("00-1a-2b-00-00-%1").arg(n, 2, 16, QLatin1Char('0')); }

// One element of a neighbour reply.
inline QJsonObject element(int index, int n, quint64 code, const QString &ip = QString())
{
    return QJsonObject{{"index", index},
                       {"dev_mac", hexMac(n).replace('-', ':')},
                       {"dev_type", double(code)},
                       {"dev_ip", ip.isEmpty() ? QStringLiteral("10.0.0.%1").arg(n) : ip},
                       {"dev_name", QString::fromLatin1(QStringLiteral("dev %1").arg(n).toUtf8().toBase64())}};
}

inline QJsonObject replyOf(const QJsonArray &ports, const QJsonArray &others = QJsonArray())
{
    return QJsonObject{{"htt_status", 200}, {"data", QJsonObject{{"port_dev", ports}, {"other_dev", others}}}};
}

// A page with the fixture's switches as configured devices.
struct Net {
    std::vector<std::unique_ptr<DeviceIteminfo>> switches;
    QList<QJsonObject> replies;

    Net()
    {
        const QJsonArray list = network().value(QStringLiteral("switches")).toArray();
        quint64 id = 1;
        for (const QJsonValue &v : list) {
            const QJsonObject s = v.toObject();
            switches.push_back(makeSwitch(id++, s.value("mac").toString(), s.value("name").toString(),
                                          s.value("ip").toString(), uint(s.value("ports").toInt())));
            QJsonObject reply = s.value("broadcast").toObject();
            reply.insert(QStringLiteral("htt_status"), 200);
            replies << reply;
        }
    }
    QList<DeviceIteminfo *> list() const
    {
        QList<DeviceIteminfo *> out;
        for (const auto &d : switches)
            out << d.get();
        return out;
    }
    // One collection: every switch asked, the replies in the given order.
    void collect(KvNetTopology &page, const QList<int> &order = {0, 1, 2, 3, 4}) const
    {
        page.OnclearSceneRes();
        page.view()->startCollection(list());
        for (int i : order)
            page.OnAnalyseSwitchRes(replies.at(i), switches.at(size_t(i)).get(), 0);
    }
};

inline kvRectItem *nodeByMac(KvNetTopology &page, const QString &mac)
{
    for (kvRectItem *n : page.levelItems().values()) {
        if (n->m_strMac == mac)
            return n;
    }
    return nullptr;
}

inline int levelOf(KvNetTopology &page, kvRectItem *node)
{
    for (auto it = page.levelItems().constBegin(); it != page.levelItems().constEnd(); ++it) {
        if (it.value() == node)
            return it.key();
    }
    return -1;
}

} // namespace topologytest
