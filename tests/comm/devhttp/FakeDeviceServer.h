#pragma once
// A scripted HTTP(S) device for the HTTP client tests: records every request
// it reads and answers it with what the test's handler returns.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

struct FakeRequest {
    QByteArray method;
    QByteArray target;                     // path and query as sent
    QByteArray path;                       // without the query
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

struct FakeReply {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool silent = false; // never answer (the connection stays open)
    bool held = false;   // answered when the test calls releaseHeld()

    void header(const QByteArray &name, const QByteArray &value) { headers.append(qMakePair(name, value)); }

    static FakeReply json(const QByteArray &body, int status = 200)
    {
        FakeReply r;
        r.status = status;
        r.header("Content-Type", "application/json");
        r.body = body;
        return r;
    }
    static FakeReply silence()
    {
        FakeReply r;
        r.silent = true;
        return r;
    }
};

class FakeDeviceServer : public QTcpServer {
    Q_OBJECT
public:
    // tlsStem: file stem below tests/comm/devhttp ("device_a"); empty for plain HTTP.
    explicit FakeDeviceServer(const QString &tlsStem = QString());
    bool start();
    bool startIpv6(); // on ::1, for devices added by an IPv6 address
    quint16 serverPort() const { return QTcpServer::serverPort(); }
    // Certificate used for connections accepted from now on.
    void useCertificate(const QString &tlsStem);
    // Sends the replies held so far, in the order they were asked for.
    void releaseHeld();

    std::function<FakeReply(const FakeRequest &)> handler;
    QList<FakeRequest> requests;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void onData(QTcpSocket *socket);
    bool m_tls = false;
    QSslCertificate m_cert;
    QSslKey m_key;
    QMap<QTcpSocket *, QByteArray> m_buffers;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> m_held;
};

// Path of a fixture file below tests/comm/devhttp.
QString devhttpFixture(const QString &name);
