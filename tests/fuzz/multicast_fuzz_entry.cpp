// A multicast datagram through the client's receive path: envelope, opening,
// DecReply and dispatch. The first byte chooses the form of the rest:
//   even: the rest is the datagram as it came off the network;
//   odd:  the rest is a DecReply, sealed here by a fixed device for the client
//         (a fuzzer cannot forge a seal), so that parsing and dispatch see it.
// Bits 1 and 2 put the device "fz" in the pending set first by an activation
// or by the first network-change step, so that answers to it are dispatched.
#include "KvMulticastExchange.h"
#include "X25519EncDec.h"
#include "kv_fuzz_check.h"
#include "multicast.pb.h"

#include <QCoreApplication>
#include <QSet>

#include <cstddef>
#include <cstdint>
#include <memory>

int kvfuzz_multicast_datagram(const std::uint8_t *data, std::size_t size);
void kvfuzz_multicast_datagram_init();

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

struct Fixture {
    Fixture()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "kv_multicast_fuzzer";
            static char *argv[] = {name, nullptr};
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        KvMulticastTransport none;
        none.addresses = [] { return QList<KvMulticastAddress>(); }; // no socket: nothing leaves
        transport = std::make_unique<kvMulticastSearch>(none, nullptr);
        device = createX25519();
        deviceKey = getPublicKey(device, true);
    }
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<kvMulticastSearch> transport;
    void *device = nullptr;
    std::string deviceKey;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

QByteArray sealedDatagram(const std::string &plain, const QByteArray &clientKey)
{
    std::string sealed;
    if (plain.empty() || !encrypt(fixture().device, clientKey.toStdString(), plain, sealed, true))
        return QByteArray();
    multicast::Multicast m;
    m.set_public_key(fixture().deviceKey);
    m.mutable_reply()->set_sealed_reply(sealed);
    return QByteArray("\x11\xAA", 2) + QByteArray::fromStdString(m.SerializeAsString());
}

} // namespace

void kvfuzz_multicast_datagram_init() { fixture(); }

int kvfuzz_multicast_datagram(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QtMessageHandler old = qInstallMessageHandler(&quiet);
    Fixture &f = fixture();
    KvMulticastExchange exchange(f.transport.get());
    exchange.setEditions(KvMulticastEditions());
    const std::uint8_t mode = data[0];
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), int(size - 1));

    if (mode & 6) {
        multicast::DecReply found;
        found.set_multi_id("fz");
        found.mutable_search()->mutable_dev_info()->set_mac("aa:bb:cc:dd:ee:ff");
        exchange.recv_search(sealedDatagram(found.SerializeAsString(), exchange.publicKeyText()));
        kvfuzz::require(exchange.devices().size() == 1, "a sealed search answer lists its device");
        const DevinceInfo dev = exchange.devices().first();
        if (mode & 2)
            exchange.set_pwd(dev, QStringLiteral("admin"), QStringLiteral("pw"), false, QString(), mode & 8);
        else
            exchange.encodeModify_net(dev, QStringLiteral("admin"), QStringLiteral("pw"));
        kvfuzz::require(exchange.isPending("fz"), "a sent operation is pending");
    }
    const int pendingBefore = exchange.pendingCount();
    const QByteArray datagram = (mode & 1) ? sealedDatagram(rest.toStdString(), exchange.publicKeyText()) : rest;
    exchange.recv_search(datagram);

    kvfuzz::require(exchange.pendingCount() <= pendingBefore + 1, "an answer adds at most the next step");
    QSet<QString> macs;
    for (const DevinceInfo &d : exchange.devices())
        macs.insert(d.mac);
    kvfuzz::require(macs.size() == exchange.devices().size(), "one record per MAC");
    qInstallMessageHandler(old);
    return 0;
}
