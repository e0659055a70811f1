// Multicast search transport over an injected loopback transport: the
// "group" is a unicast peer on 127.0.0.1, so nothing leaves the machine.
#include "KvTestSupport.h"
#include "kvMulticastSearch.h"

#include <QMutex>
#include <QRegularExpression>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

// Local addresses as the system would list them: two interfaces, plus
// entries that must be skipped.
QList<KvMulticastAddress> fakeInterfaces(int count)
{
    QList<KvMulticastAddress> list;
    const QNetworkInterface lo = QNetworkInterface::interfaceFromName(QStringLiteral("lo"));
    QNetworkAddressEntry loopback;
    loopback.setIp(QHostAddress(QStringLiteral("127.0.0.1")));
    list.append({lo, loopback});
    QNetworkAddressEntry v6;
    v6.setIp(QHostAddress(QStringLiteral("::1")));
    list.append({lo, v6});
    for (int i = 0; i < count; ++i) {
        QNetworkInterface iface = QNetworkInterface::interfaceFromIndex(0);
        QNetworkAddressEntry entry;
        entry.setIp(QHostAddress(QStringLiteral("10.99.0.%1").arg(i + 1)));
        // Distinct names make distinct interfaces.
        KvMulticastAddress item{iface, entry};
        list.append(item);
    }
    return list;
}

class MulticastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    }
    KvMulticastTransport transport(int interfaces)
    {
        KvMulticastTransport t;
        t.group = QHostAddress(QStringLiteral("127.0.0.1"));
        t.port = peer.localPort();
        t.addresses = [interfaces] { return fakeInterfaces(interfaces); };
        return t;
    }
    // Datagrams the peer got, with the sender's port.
    QList<QPair<QByteArray, quint16>> drainPeer()
    {
        QList<QPair<QByteArray, quint16>> out;
        while (peer.hasPendingDatagrams()) {
            QByteArray data(int(peer.pendingDatagramSize()), 0);
            QHostAddress from;
            quint16 port = 0;
            peer.readDatagram(data.data(), data.size(), &from, &port);
            out.append({data, port});
        }
        return out;
    }
    // The sockets open when the worker thread starts: sends message until the
    // peer hears it. Empty when it never does.
    QList<QPair<QByteArray, quint16>> sendUntilHeard(kvMulticastSearch &search, const QByteArray &message)
    {
        QList<QPair<QByteArray, quint16>> got;
        kvtest::waitUntil(
            [&] {
                search.sendSearchWork(message);
                got += drainPeer();
                return !got.isEmpty();
            },
            5000);
        return got;
    }
    QUdpSocket peer;
};

TEST_F(MulticastTest, sends_through_one_socket_per_interface_on_one_port)
{
    kvMulticastSearch search(transport(1), nullptr);
    const QList<QPair<QByteArray, quint16>> got = sendUntilHeard(search, "probe");
    ASSERT_FALSE(got.isEmpty());
    EXPECT_EQ(got.first().first, QByteArray("probe"));
    EXPECT_GE(got.first().second, 10000);
    EXPECT_LE(got.first().second, 49999);
}

TEST_F(MulticastTest, reply_is_passed_on_once_and_again_after_a_new_send)
{
    // The replies come back to the search's port: one that no other search
    // on this machine drew (two started in the same second draw the same).
    KvMulticastTransport t = transport(1);
    t.localPort = kvtest::freeUdpPort();
    ASSERT_NE(t.localPort, 0);
    kvMulticastSearch search(t, nullptr);
    QList<QByteArray> replies;
    QObject::connect(&search, &kvMulticastSearch::resvData, [&](QByteArray data) { replies.append(data); });
    const QList<QPair<QByteArray, quint16>> got = sendUntilHeard(search, "probe");
    ASSERT_FALSE(got.isEmpty());
    const quint16 port = got.first().second;
    peer.writeDatagram("device-A", QHostAddress(QStringLiteral("127.0.0.1")), port);
    peer.writeDatagram("device-A", QHostAddress(QStringLiteral("127.0.0.1")), port);
    peer.writeDatagram("device-B", QHostAddress(QStringLiteral("127.0.0.1")), port);
    ASSERT_TRUE(kvtest::waitUntil([&] { return replies.size() >= 2; }, 5000));
    kvtest::waitUntil([] { return false; }, 100);
    EXPECT_EQ(replies, (QList<QByteArray>{"device-A", "device-B"}));

    // A new send clears what was seen: the same reply counts again.
    search.sendSearchWork("probe2");
    kvtest::waitUntil([&] { return !drainPeer().isEmpty(); }, 5000);
    peer.writeDatagram("device-A", QHostAddress(QStringLiteral("127.0.0.1")), port);
    ASSERT_TRUE(kvtest::waitUntil([&] { return replies.size() == 3; }, 5000));
    EXPECT_EQ(replies.last(), QByteArray("device-A"));

    // After stopResv replies are recorded but not passed on.
    search.stopResv();
    peer.writeDatagram("device-C", QHostAddress(QStringLiteral("127.0.0.1")), port);
    kvtest::waitUntil([] { return false; }, 200);
    EXPECT_EQ(replies.size(), 3);
}

// Lines the transport writes while it sends, caught from every thread.
QStringList s_sendLines;
QMutex s_sendLinesMutex;
void catchSendLines(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (!text.contains(QLatin1String("send data len")))
        return;
    QMutexLocker lock(&s_sendLinesMutex);
    s_sendLines.append(text);
}

TEST_F(MulticastTest, send_line_writes_its_time_in_latin_digits)
{
    // The Persian-locale variant of this group runs it on a workstation
    // whose own locale writes other digits.
    {
        QMutexLocker lock(&s_sendLinesMutex);
        s_sendLines.clear();
    }
    const QtMessageHandler previous = qInstallMessageHandler(&catchSendLines);
    {
        kvMulticastSearch search(transport(1), nullptr);
        sendUntilHeard(search, "probe");
    }
    qInstallMessageHandler(previous);
    QMutexLocker lock(&s_sendLinesMutex);
    ASSERT_FALSE(s_sendLines.isEmpty());
    const QRegularExpression latin(QStringLiteral("send data len:5 time:[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}"));
    for (const QString &text : qAsConst(s_sendLines))
        EXPECT_TRUE(latin.match(text).hasMatch()) << text.toStdString();
}

TEST_F(MulticastTest, empty_message_sends_nothing)
{
    kvMulticastSearch search(transport(1), nullptr);
    ASSERT_FALSE(sendUntilHeard(search, "x").isEmpty());
    kvtest::waitUntil([&] { drainPeer(); return false; }, 100);
    search.sendSearchWork(QByteArray());
    kvtest::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(drainPeer().isEmpty());
}

TEST_F(MulticastTest, loopback_only_machine_opens_no_socket_and_stops_cleanly)
{
    {
        kvMulticastSearch search(transport(0), nullptr);
        search.sendSearchWork("probe");
        kvtest::waitUntil([] { return false; }, 200);
    }
    EXPECT_TRUE(drainPeer().isEmpty());
}

} // namespace
