#pragma once
// The transport under the device HTTP clients (httpObj): for each shared
// manager a worker thread with a QNetworkAccessManager of its own sends the
// requests, so that Qt's HTTP machinery (its reply objects, its queued calls
// to and from its HTTP thread) runs beside the GUI thread. A client posts a
// request and gets one queued call per reply, its body already read, inflated
// and parsed. What needs the client's own state before Qt goes on with a reply
// (the certificate pin at the handshake, a credential challenge) is asked of
// the client's thread while the worker waits.
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QMetaType>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVector>

#include <memory>

class QNetworkAccessManager;
class QThread;

namespace kvhttp {

struct TransportRequest {
    quint64 client = 0; // the client's key at its transport
    quint64 id = 0;     // the request's, unique in the process
    bool get = false;   // else POST
    QNetworkRequest request;
    QByteArray body;
    bool compress = false;      // gzip the body on the worker
    bool deviceRequest = false; // TLS trust by pin, challenges answered by the client
    bool reportErrors = false;  // an "unknown" network error ends the request at once
    bool gunzip = false;        // the answer is gzip whatever its header says
    bool downloadText = false;  // the answer is a text file, not JSON
    int msgType = 0;
};

// What the worker hands back: the end of a request (Finished) or an
// "unknown" network error that ends it before its reply is finished (Failed).
struct TransportEvent {
    enum class Kind { Finished = 1, Failed };
    Kind kind = Kind::Finished;
    quint64 client = 0;
    quint64 id = 0;
    QUrl url;
    int status = 0;
    QString refused;        // the refusal text of a refused reply, else empty
    bool tls = false;       // the peer showed a certificate over https
    QByteArray fingerprint; // its SHA-256
    QJsonObject answer;     // the answer of a reply not refused
    int code = 1;
    bool file = false;      // a 200 answer that is neither JSON nor text
    QByteArray fileBody;
};

struct TransportAnswer {
    bool accept = false; // the certificate, or credentials given
    QString user;
    QString password;
    QVector<quint64> abortIds; // requests of the client to end at once
};

struct TransportRendezvous;

struct TransportQuestion {
    enum class Kind { Pin = 1, Challenge };
    Kind kind = Kind::Pin;
    quint64 client = 0;
    quint64 id = 0;
    QUrl url;
    QByteArray fingerprint; // Pin: the certificate the peer showed
    std::shared_ptr<TransportRendezvous> rendezvous;
};

// The client side, in the thread that made the transport.
class TransportClient {
public:
    virtual ~TransportClient() = default;
    virtual void transportEvent(const TransportEvent &event) = 0;
    virtual TransportAnswer transportQuestion(const TransportQuestion &question) = 0;
};

class TransportHost;

// One per shared manager; it stops its worker when the manager goes.
class Transport final : public QObject {
    Q_OBJECT
public:
    // The transport of manager, made at the first call; null for null.
    static Transport *of(QNetworkAccessManager *manager);
    ~Transport() override;

    quint64 attach(TransportClient *client);
    void detach(quint64 key);
    static quint64 nextRequestId();
    void start(TransportRequest request);
    // Ends requests without any event for them; a request still queued never goes out.
    void abort(const QVector<quint64> &ids);
    // Drops the kept-alive connections; requests sent after it open new ones.
    void clearConnections();

private:
    explicit Transport(QObject *manager);
    void stop();
    void onEvent(const kvhttp::TransportEvent &event);
    void onQuestion(const kvhttp::TransportQuestion &question);

    QThread *m_thread = nullptr;
    TransportHost *m_host = nullptr;
    QHash<quint64, TransportClient *> m_clients;
    quint64 m_lastClient = 0;
};

// Drops the kept-alive connections of manager and of its transport: the next
// request of every client on it opens a new connection (and meets the
// certificate the peer shows now).
void clearConnections(QNetworkAccessManager *manager);

} // namespace kvhttp

Q_DECLARE_METATYPE(kvhttp::TransportEvent)
Q_DECLARE_METATYPE(kvhttp::TransportQuestion)
