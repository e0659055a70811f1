// Round trips of the multicast discovery exchange against the simulated devices
// of tests/devsim/multicast_responder.py (python3-cryptography seals and opens
// on the device side). Most run over the transport's injected loopback group;
// one uses real multicast over a veth pair between two network namespaces that
// the test makes and removes (root only).
#include "KvMulticastExchange.h"
#include "MulticastResponder.h"
#include "KvTestSupport.h"

#include <QMutex>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 10000;
const char kPassword[] = "Kv#Secret-7781";
const char kNonceHex[] = "a1b2c3d4";

// Lines come from the transport's worker thread too.
QMutex s_logMutex;
QStringList s_logLines;
void captureLine(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    QMutexLocker lock(&s_logMutex);
    s_logLines.append(msg);
}
QStringList logLines()
{
    QMutexLocker lock(&s_logMutex);
    return s_logLines;
}

// Three devices: A to activate and re-address, B already activated, C whose
// answers are sealed for another key; junk datagrams come first.
QByteArray script()
{
    return R"({"junk": true, "devices": [
      {"multi_id": "dev-A", "nonce": "a1b2c3d4", "set_pwd_code": 0, "update_code": 0,
       "info": {"dev_type": "IPC", "mac": "aa:bb:cc:00:11:22", "wired_ip": "192.168.001.010",
                "web_port": 65616, "dev_category": "IPC", "dhcp": true},
       "limit": {"password": {"min_length": 8, "max_length": 16, "character_combinations_num": 2,
                              "character_combinations": ["LOWER_ALPHA", "DIGIT"]}}},
      {"multi_id": "dev-B", "set_pwd_code": 6, "password": "old",
       "info": {"mac": "aa:bb:cc:00:11:33", "wired_ip": "192.168.1.11", "dev_category": "NVR",
                "activated": true, "channel_number": 8}},
      {"multi_id": "dev-C", "wrong_key": true, "info": {"mac": "aa:bb:cc:00:11:44", "wired_ip": "192.168.1.12"}}
    ]})";
}

// The responder with the devices above.
class Responder : public MulticastResponder {
public:
    Responder(const QStringList &prefix, const QStringList &extra) : MulticastResponder(script(), prefix, extra) {}
};

const DevinceInfo *byId(const KvMulticastExchange &exchange, const char *id)
{
    for (const DevinceInfo &d : exchange.devices()) {
        if (d.multicastId == id)
            return &d;
    }
    return nullptr;
}

// Search, activation of A followed by both network-change steps; returns
// false (with failures recorded) when a step does not complete.
void searchActivateAndReaddress(KvMulticastExchange &exchange, Responder &responder)
{
    QSignalSpy found(&exchange, &KvMulticastExchange::deviceFound);
    ASSERT_TRUE(exchange.start_search(0));
    ASSERT_TRUE(kvtest::waitUntil([&] { return found.count() >= 2; }, kWaitMs));
    const DevinceInfo *a = byId(exchange, "dev-A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ip, QStringLiteral("192.168.1.10"));
    EXPECT_EQ(a->mac, QStringLiteral("AA-BB-CC-00-11-22"));
    EXPECT_EQ(a->webPort, 80);
    EXPECT_EQ(a->pwdCharTypes, (QStringList{QStringLiteral("alpha"), QStringLiteral("digit")}));
    ASSERT_NE(byId(exchange, "dev-B"), nullptr);
    EXPECT_TRUE(byId(exchange, "dev-B")->activated);

    QSignalSpy activated(&exchange, &KvMulticastExchange::activationFinished);
    QSignalSpy changed(&exchange, &KvMulticastExchange::networkChangeFinished);
    DevinceInfo edited = *a;
    edited.ip = QStringLiteral("192.168.1.99");
    edited.netmask = QStringLiteral("255.255.255.0");
    edited.gateway = QStringLiteral("192.168.1.1");
    edited.networkMode = QStringLiteral("static");
    ASSERT_TRUE(exchange.set_pwd(edited, QStringLiteral("admin"), QString::fromLatin1(kPassword), false, QString(), true));
    ASSERT_TRUE(kvtest::waitUntil([&] { return changed.count() == 1; }, kWaitMs));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_TRUE(activated.at(0).at(1).toBool());
    EXPECT_TRUE(changed.at(0).at(1).toBool());
    EXPECT_EQ(byId(exchange, "dev-A")->ip, QStringLiteral("192.168.1.99"));
    EXPECT_EQ(byId(exchange, "dev-A")->networkMode, QStringLiteral("static"));

    const QList<QJsonObject> reqs = responder.requests();
    ASSERT_EQ(reqs.size(), 3);
    EXPECT_EQ(reqs[0].value(QStringLiteral("op")).toString(), QStringLiteral("set_pwd"));
    EXPECT_EQ(reqs[1].value(QStringLiteral("step")).toInt(), 1);
    EXPECT_EQ(reqs[1].value(QStringLiteral("username")).toString(), QStringLiteral("admin"));
    EXPECT_EQ(reqs[2].value(QStringLiteral("step")).toInt(), 2);
    EXPECT_TRUE(reqs[2].value(QStringLiteral("digest_ok")).toBool());
    EXPECT_TRUE(reqs[2].value(QStringLiteral("nonce_ok")).toBool());
    EXPECT_FALSE(reqs[2].value(QStringLiteral("dhcp")).toBool());
    EXPECT_EQ(reqs[2].value(QStringLiteral("wired_ip")).toString(), QStringLiteral("192.168.1.99"));
    EXPECT_EQ(reqs[2].value(QStringLiteral("fields")).toVariant().toList(), (QVariantList{14, 15, 16, 21}));
}

class MulticastRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            QMutexLocker lock(&s_logMutex);
            s_logLines.clear();
        }
        m_oldHandler = qInstallMessageHandler(&captureLine);
    }
    void TearDown() override { qInstallMessageHandler(m_oldHandler); }
    static KvMulticastTransport loopback(quint16 port)
    {
        KvMulticastTransport t;
        t.group = QHostAddress(QStringLiteral("127.0.0.1"));
        t.port = port;
        // A local port of this process's own: test processes run side by side.
        t.localPort = kvtest::freeUdpPort();
        t.addresses = [] {
            QNetworkAddressEntry entry;
            entry.setIp(QHostAddress(QStringLiteral("127.0.0.2")));
            return QList<KvMulticastAddress>{{QNetworkInterface::interfaceFromName(QStringLiteral("lo")), entry}};
        };
        return t;
    }
    QtMessageHandler m_oldHandler = nullptr;
};

TEST_F(MulticastRoundTrip, search_activate_and_readdress_over_loopback)
{
    Responder responder({}, {});
    ASSERT_NE(responder.port(), 0);
    kvMulticastSearch transport(loopback(responder.port()), nullptr);
    KvMulticastExchange exchange(&transport);
    exchange.setEditions(KvMulticastEditions());
    searchActivateAndReaddress(exchange, responder);

    // C answered sealed for another key: never listed, only "decrypt fail".
    EXPECT_EQ(byId(exchange, "dev-C"), nullptr);
    EXPECT_GE(logLines().filter(QStringLiteral("decrypt fail")).size(), 2);

    // Neither the password nor the digest reaches the log.
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray(kPassword) + QByteArray::fromHex(kNonceHex), QCryptographicHash::Sha256);
    const QString all = logLines().join(QLatin1Char('\n'));
    EXPECT_FALSE(all.contains(QLatin1String(kPassword)));
    EXPECT_FALSE(all.contains(QString::fromLatin1(digest.toHex()), Qt::CaseInsensitive));
    EXPECT_FALSE(all.contains(QString::fromLatin1(digest.toBase64())));
}

TEST_F(MulticastRoundTrip, every_seal_has_its_own_iv)
{
    Responder responder({}, {});
    ASSERT_NE(responder.port(), 0);
    kvMulticastSearch transport(loopback(responder.port()), nullptr);
    KvMulticastExchange exchange(&transport);
    exchange.setEditions(KvMulticastEditions());
    QSignalSpy found(&exchange, &KvMulticastExchange::deviceFound);
    ASSERT_TRUE(exchange.start_search(0));
    ASSERT_TRUE(kvtest::waitUntil([&] { return byId(exchange, "dev-B") != nullptr; }, kWaitMs));
    const DevinceInfo b = *byId(exchange, "dev-B");
    QSignalSpy activated(&exchange, &KvMulticastExchange::activationFinished);
    // The same request twice: two different seals, both opened by the device.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(exchange.set_pwd(b, QStringLiteral("admin"), QString::fromLatin1(kPassword), false, QString()));
        ASSERT_TRUE(kvtest::waitUntil([&] { return activated.count() == i + 1; }, kWaitMs));
        EXPECT_TRUE(activated.at(i).at(1).toBool()); // ACTIVATED counts as success
    }
    const QList<QJsonObject> reqs = responder.requests();
    ASSERT_EQ(reqs.size(), 2);
    for (const QJsonObject &r : reqs)
        EXPECT_EQ(r.value(QStringLiteral("op")).toString(), QStringLiteral("set_pwd")) << r.value("error").toString().toStdString();
    EXPECT_EQ(reqs[0].value(QStringLiteral("plain")), reqs[1].value(QStringLiteral("plain")));
    EXPECT_NE(reqs[0].value(QStringLiteral("sealed")), reqs[1].value(QStringLiteral("sealed")));
    EXPECT_NE(reqs[0].value(QStringLiteral("iv")), reqs[1].value(QStringLiteral("iv")));
}

// Two network namespaces joined by a veth pair; names carry the process id.
class Namespaces {
public:
    Namespaces()
    {
        const QString id = QString::number(getpid());
        client = QStringLiteral("kvmcA") + id;
        device = QStringLiteral("kvmcB") + id;
        m_linkA = QStringLiteral("kvA") + id;
        m_linkB = QStringLiteral("kvB") + id;
        const QList<QStringList> steps = {
            {"netns", "add", client},
            {"netns", "add", device},
            {"link", "add", m_linkA, "type", "veth", "peer", "name", m_linkB},
            {"link", "set", m_linkA, "netns", client},
            {"link", "set", m_linkB, "netns", device},
            {"-n", client, "addr", "add", QString(kClientAddr) + "/24", "dev", m_linkA},
            {"-n", device, "addr", "add", QString(kDeviceAddr) + "/24", "dev", m_linkB},
            {"-n", client, "link", "set", m_linkA, "up"},
            {"-n", device, "link", "set", m_linkB, "up"},
            {"-n", client, "link", "set", "lo", "up"},
            {"-n", client, "route", "add", "224.0.0.0/4", "dev", m_linkA},
            {"-n", device, "route", "add", "224.0.0.0/4", "dev", m_linkB},
        };
        ok = true;
        for (const QStringList &s : steps) {
            if (QProcess::execute(QStringLiteral("ip"), s) != 0) {
                ok = false;
                break;
            }
        }
    }
    ~Namespaces()
    {
        // Removing a namespace removes its end of the pair, and so the pair.
        QProcess::execute(QStringLiteral("ip"), {"netns", "del", client});
        QProcess::execute(QStringLiteral("ip"), {"netns", "del", device});
    }
    static constexpr const char *kClientAddr = "10.213.77.1";
    static constexpr const char *kDeviceAddr = "10.213.77.2";
    QString client;
    QString device;
    bool ok = false;

private:
    QString m_linkA;
    QString m_linkB;
};

// Runs make() with the calling thread in the named namespace: threads started
// inside (the transport's worker and its sockets) stay there.
template <typename F>
bool inNamespace(const QString &name, F make)
{
    const int home = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = open(QByteArray("/run/netns/" + name.toLocal8Bit()).constData(), O_RDONLY | O_CLOEXEC);
    bool ok = home >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0;
    if (ok) {
        make();
        ok = setns(home, CLONE_NEWNET) == 0;
    }
    if (home >= 0)
        close(home);
    if (target >= 0)
        close(target);
    return ok;
}

TEST_F(MulticastRoundTrip, real_multicast_between_two_namespaces)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "network namespaces need root";
    Namespaces ns;
    ASSERT_TRUE(ns.ok);
    Responder responder({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), ns.device},
                        {QStringLiteral("--bind"), QStringLiteral("0.0.0.0"), QStringLiteral("--port"),
                         QStringLiteral("9555"), QStringLiteral("--group"), QStringLiteral("239.255.255.250"),
                         QStringLiteral("--iface-addr"), QString::fromLatin1(Namespaces::kDeviceAddr)});
    ASSERT_EQ(responder.port(), 9555);
    std::unique_ptr<kvMulticastSearch> transport;
    // The real group, port and interface list, seen from the client namespace.
    ASSERT_TRUE(inNamespace(ns.client, [&] { transport = std::make_unique<kvMulticastSearch>(nullptr); }));
    KvMulticastExchange exchange(transport.get());
    exchange.setEditions(KvMulticastEditions());
    searchActivateAndReaddress(exchange, responder);
    transport.reset();
}

} // namespace
