#pragma once
// The identifier exchange of the Mirad edition: the edition's service gives
// the real P2P identifier of a typed 12-character one
// ("<service>/v1/exchange?uid=<typed>", answer {"id": "<real>"}).
//
// The answer decides which device receives the operator's user name and
// password, so the service is asked over HTTPS only and its certificate is
// checked against the system's authorities; an answer of a service that
// fails the check, or of plain HTTP, is never used.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

class KvP2PIdExchange : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxAnswerBytes = 64 * 1024;
    static constexpr int kTimeoutMs = 60000;
    static constexpr int kHttpOk = 200;

    explicit KvP2PIdExchange(QObject *parent = nullptr);
    // A running exchange is stopped: no answer reaches a page that is gone.
    ~KvP2PIdExchange() override;

    // The service's address ("https://host[:port]"), the settings key
    // "Login/P2PIdExchangeServer"; empty when none is configured.
    static QString serviceAddress();
    // Authorities trusted beside the system's (a test's loopback service).
    static void setExtraCaCertificates(const QList<QSslCertificate> &certificates);
    // The real identifier in an answer: the member "id" (a text) of a JSON
    // object answered with HTTP 200; empty otherwise.
    static QString idOfAnswer(int httpCode, const QByteArray &body);

    // Asks for uid's real identifier; false (nothing asked) without an HTTPS
    // service or with an empty uid. A running exchange is stopped first.
    bool start(const QString &uid);
    void stop();
    bool running() const { return !m_reply.isNull(); }

signals:
    // The service answered with an identifier.
    void resolved(const QString &id);
    // Every started exchange ends with this, answered or not.
    void finished();

private:
    void onFinished(QNetworkReply *reply);

    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
};
