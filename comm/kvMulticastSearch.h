#pragma once
// Transport of the multicast discovery messages: one UDP socket per local
// IPv4 interface, all on one local port, joined to the discovery group. A
// message goes out through every socket; every distinct datagram that comes
// back is handed to the page. The messages are opaque bytes here.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>
#include <QObject>
#include <QThread>

#include <functional>

class QUdpSocket;

// One address entry of a local interface.
struct KvMulticastAddress {
    QNetworkInterface iface;
    QNetworkAddressEntry entry;
};

// Where messages go and which local addresses take part; the defaults are the
// real discovery group and every interface of the machine.
struct KvMulticastTransport {
    QHostAddress group{QStringLiteral("239.255.255.250")};
    quint16 port = 9555;
    std::function<QList<KvMulticastAddress>()> addresses;
    // The shared local port of the sockets; 0 draws it at random. Processes
    // started within one second draw the same port: tests that run side by
    // side give each transport a port of its own.
    quint16 localPort = 0;
};

class SearchWork : public QObject {
    Q_OBJECT
public:
    explicit SearchWork(const KvMulticastTransport &transport);

    void init_udp();

signals:
    void recvDataSig(QByteArray data);

public slots:
    void stoprecvData();
    void sendWorkRes(QByteArray data);
    void readPendingDatagrams();

private:
    KvMulticastTransport m_transport;
    QList<QUdpSocket *> m_sockets;
    QList<QByteArray> m_received;
};

class kvMulticastSearch : public QObject {
    Q_OBJECT
public:
    explicit kvMulticastSearch(QObject *parent = nullptr);
    kvMulticastSearch(const KvMulticastTransport &transport, QObject *parent);
    ~kvMulticastSearch() override;

    void sendSearchWork(const QByteArray &message);
    void stopResv();

signals:
    void sendData(QByteArray data);
    void resvData(QByteArray data);
    void stopSendInfo();

public slots:
    void recvSearchWork(QByteArray data);

private:
    QThread m_thread;
    SearchWork *m_worker = nullptr;
    bool m_receiving = true;
};
