/*
 * Plays an HTTP/1.1 device on a loopback port, over TLS once a certificate is set. Each
 * connection's bytes collect in a buffer of its own, and onData cuts complete requests from it,
 * records them and asks the test's handler for a reply. That reply is written and the connection
 * closed, dropped, or parked until releaseHeld. Everything is driven by socket signals, so a test
 * must keep the event loop running.
 */
#include "FakeDeviceServer.h"

#include "KvTestSupport.h"

#include <QFile>
#include <QHostAddress>
#include <QSslSocket>

QString devhttpFixture(const QString &name) { return kvtest::sourceDir() + QStringLiteral("/comm/devhttp/") + name; }

namespace {
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
constexpr int kMaxRequestBytes = 8 * 1024 * 1024;
} // namespace

FakeDeviceServer::FakeDeviceServer(const QString &tlsStem)
{
    if (!tlsStem.isEmpty())
        useCertificate(tlsStem);
}

void FakeDeviceServer::useCertificate(const QString &tlsStem)
{
    m_tls = true;
    m_cert = QSslCertificate(readFile(devhttpFixture(tlsStem + QStringLiteral(".pem"))));
    // The key files must hold elliptic-curve keys; another kind would load as a null key.
    m_key = QSslKey(readFile(devhttpFixture(tlsStem + QStringLiteral(".key"))), QSsl::Ec);
}

// Port 0 lets the system choose a free port, which serverPort() then reports.
bool FakeDeviceServer::start() { return listen(QHostAddress::LocalHost, 0); }

bool FakeDeviceServer::startIpv6() { return listen(QHostAddress::LocalHostIPv6, 0); }

void FakeDeviceServer::incomingConnection(qintptr descriptor)
{
    QTcpSocket *socket = nullptr;
    if (m_tls) {
        auto *ssl = new QSslSocket(this);
        ssl->setSocketDescriptor(descriptor);
        ssl->setLocalCertificate(m_cert);
        ssl->setPrivateKey(m_key);
        ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
        ssl->startServerEncryption();
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        // Buffers are keyed by socket pointer, so a leftover entry could be picked up by a later
        // socket at the same address.
        m_buffers.remove(socket);
        socket->deleteLater();
    });
}

void FakeDeviceServer::onData(QTcpSocket *socket)
{
    QByteArray &buf = m_buffers[socket];
    buf += socket->readAll();
    if (buf.size() > kMaxRequestBytes) {
        // abort() can run the disconnected handler, which removes the entry buf refers to, so buf
        // must not be used afterwards.
        socket->abort();
        return;
    }
    for (;;) {
        const int headEnd = buf.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        FakeRequest req;
        const QList<QByteArray> lines = buf.left(headEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        req.method = first.value(0);
        req.target = first.value(1);
        req.path = req.target.split('?').value(0);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                req.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const int length = req.headers.value("content-length").toInt();
        // The request is still incomplete: with headEnd 100 and a length of 50, parsing waits for
        // 154 bytes. A missing Content-Length counts as 0.
        if (buf.size() < headEnd + 4 + length)
            return;
        req.body = buf.mid(headEnd + 4, length);
        buf.remove(0, headEnd + 4 + length);
        // Recorded before the reply is chosen, so tests can wait for requests that get no answer.
        requests.append(req);
        const FakeReply reply = handler ? handler(req) : FakeReply::json("{\"result\":\"success\"}");
        if (reply.silent)
            continue;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
        for (const auto &h : reply.headers)
            out += h.first + ": " + h.second + "\r\n";
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
        out += reply.body;
        if (reply.held) {
            m_held.append(qMakePair(QPointer<QTcpSocket>(socket), out));
            return;
        }
        socket->write(out);
        socket->disconnectFromHost();
        return;
    }
}

void FakeDeviceServer::releaseHeld()
{
    const auto held = m_held;
    m_held.clear();
    for (const auto &reply : held) {
        // The connection may have closed while its reply was held; the QPointer is then null.
        if (!reply.first)
            continue;
        reply.first->write(reply.second);
        reply.first->disconnectFromHost();
    }
}
