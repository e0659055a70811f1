#include "kvMulticastSearch.h"

#include "KvDate.h"

#include <QDateTime>
#include <QDebug>
#include <QRandomGenerator>
#include <QTime>
#include <QUdpSocket>

namespace {

constexpr int kPortBase = 10000;
constexpr int kPortRange = 40000;
constexpr int kPortAttempts = 999;
constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;
const char *const kNeverUsed = "127.0.0.1";

QList<KvMulticastAddress> allInterfaceAddresses()
{
    QList<KvMulticastAddress> list;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : iface.addressEntries())
            list.append({iface, entry});
    }
    return list;
}

} // namespace

SearchWork::SearchWork(const KvMulticastTransport &transport) : m_transport(transport)
{
    if (!m_transport.addresses)
        m_transport.addresses = &allInterfaceAddresses;
}

void SearchWork::init_udp()
{
    QRandomGenerator random(quint32(QTime(0, 0).secsTo(QTime::currentTime())));
    quint16 port = m_transport.localPort;
    QString doneInterface;
    bool anyDone = false;
    for (const KvMulticastAddress &item : m_transport.addresses()) {
        const QString ifaceName = item.iface.name();
        // Each interface gets at most one socket.
        if (anyDone && ifaceName == doneInterface)
            continue;
        const QHostAddress address = item.entry.ip();
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.toString() == QLatin1String(kNeverUsed))
            continue;
        auto *socket = new QUdpSocket(this);
        const auto mode = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
        bool bound = false;
        int attempts = 0;
        if (port != 0) {
            attempts = 1;
            bound = socket->bind(QHostAddress::AnyIPv4, port, mode);
        } else {
            while (!bound && attempts < kPortAttempts) {
                ++attempts;
                const quint16 candidate = quint16(random.generate() % kPortRange + kPortBase);
                bound = socket->bind(QHostAddress::AnyIPv4, candidate, mode);
                if (bound)
                    port = candidate;
            }
        }
        qDebug() << "multicast bind" << address.toString() << (bound ? "true" : "false");
        if (!bound)
            continue;
        m_sockets.append(socket);
        const bool joined = socket->joinMulticastGroup(m_transport.group, item.iface);
        qDebug() << "multicast join" << joined;
        socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kReceiveBufferBytes);
        connect(socket, &QUdpSocket::readyRead, this, &SearchWork::readPendingDatagrams);
        qDebug() << "multicast socket" << address.toString() << port << attempts << ifaceName
                 << item.iface.hardwareAddress();
        doneInterface = ifaceName;
        anyDone = true;
    }
}

void SearchWork::stoprecvData() {}

void SearchWork::sendWorkRes(QByteArray data)
{
    if (data.isEmpty())
        return;
    m_received.clear();
    for (QUdpSocket *socket : qAsConst(m_sockets)) {
        const qint64 written = socket->writeDatagram(data, m_transport.group, m_transport.port);
        qDebug() << data.toHex()
                 << QStringLiteral("send data len:%1 time:%2")
                        .arg(written)
                        .arg(KvDateTime::toString(QDateTime::currentDateTime(),
                                                  QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    }
}

void SearchWork::readPendingDatagrams()
{
    auto *socket = qobject_cast<QUdpSocket *>(sender());
    if (!socket)
        return;
    while (socket->hasPendingDatagrams()) {
        const qint64 size = socket->pendingDatagramSize();
        QByteArray datagram(int(qMax<qint64>(size, 0)), 0);
        const qint64 read = socket->readDatagram(datagram.data(), datagram.size());
        if (read < 0)
            continue;
        datagram.resize(int(read));
        qInfo() << "readPendingDatagrams" << datagram.size();
        // One reply reaches every socket on the shared port: pass it on once.
        if (m_received.contains(datagram))
            continue;
        m_received.append(datagram);
        emit recvDataSig(datagram);
    }
}

kvMulticastSearch::kvMulticastSearch(QObject *parent) : kvMulticastSearch(KvMulticastTransport(), parent) {}

kvMulticastSearch::kvMulticastSearch(const KvMulticastTransport &transport, QObject *parent) : QObject(parent)
{
    m_worker = new SearchWork(transport);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::started, m_worker, &SearchWork::init_udp);
    connect(this, &kvMulticastSearch::sendData, m_worker, &SearchWork::sendWorkRes);
    connect(m_worker, &SearchWork::recvDataSig, this, &kvMulticastSearch::recvSearchWork);
    connect(this, &kvMulticastSearch::stopSendInfo, m_worker, &SearchWork::stoprecvData);
    m_thread.start(QThread::HighestPriority);
}

kvMulticastSearch::~kvMulticastSearch()
{
    m_thread.quit();
    m_thread.wait();
    // Freed here, not by a deleteLater at the thread's end: a thread delivers
    // no events once the application object is gone, so an object that
    // outlives it (a process-wide one) would keep its worker, sockets and the
    // thread's data for good. The thread has ended: nothing of it runs now.
    delete m_worker;
    m_worker = nullptr;
}

void kvMulticastSearch::sendSearchWork(const QByteArray &message)
{
    m_receiving = true;
    qDebug() << "multicast send size:" << message.size();
    emit sendData(message);
}

void kvMulticastSearch::stopResv()
{
    m_receiving = false;
    emit stopSendInfo();
}

void kvMulticastSearch::recvSearchWork(QByteArray data)
{
    if (m_receiving)
        emit resvData(data);
}
