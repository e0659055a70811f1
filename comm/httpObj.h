#pragma once
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>
#include <QTimer>
#include <QVector>
#include <functional>
#include <memory>

#include "KvHttpTransport.h"

class QAuthenticator;
class QNetworkAccessManager;

// SHA-256 fingerprints of device certificates, learnt at the first TLS
// connection and required from then on. The device object may install a
// store of its own to keep them across runs.
class KvCertPinStore {
public:
    virtual ~KvCertPinStore() = default;
    // The pinned fingerprint for key; empty when none is pinned yet.
    virtual QByteArray pin(const QString &key) const = 0;
    virtual void setPin(const QString &key, const QByteArray &sha256) = 0;
    // Forgets a pin (the operator accepted a replaced certificate).
    virtual void clearPin(const QString &key) = 0;
};

class KvMemoryCertPinStore final : public KvCertPinStore {
public:
    QByteArray pin(const QString &key) const override { return m_pins.value(key); }
    void setPin(const QString &key, const QByteArray &sha256) override { m_pins.insert(key, sha256); }
    void clearPin(const QString &key) override { m_pins.remove(key); }

private:
    QHash<QString, QByteArray> m_pins;
};

// What an HTTP client reads of its device. The device object (a higher layer)
// implements it; the client never writes through it.
class KvHttpDeviceInfo {
public:
    virtual ~KvHttpDeviceInfo() = default;
    virtual QString httpAddress() const = 0;   // configured address
    virtual int httpPort() const = 0;          // configured port
    virtual int httpProtocol() const = 0;      // negotiated: 0 HTTP, 1 HTTPS, 2 media only
    virtual QString loginInfoIp() const = 0;
    virtual int loginInfoPort() const = 0;
    virtual QString sessionToken() const = 0;
    virtual QString sessionCookie() const = 0;
    virtual bool acceptsGzip() const = 0;
    virtual QString loginUser() const = 0;
    virtual QString loginPassword() const = 0;
    // Where the device keeps its certificate pin; null lets the client keep it in memory.
    virtual KvCertPinStore *certPins() { return nullptr; }
    // Counts the device's logins: a new value is a new session, also where
    // the device hands out the same cookie again.
    virtual quint64 sessionSerial() const { return 0; }
};

namespace kvhttp {

// The one network access manager all HTTP clients share; the service registry
// installs it at start-up. Null until then: clients made earlier send nothing.
QNetworkAccessManager *sharedManager();
void setSharedManager(QNetworkAccessManager *manager);

// The pin store of every client whose device names none; start-up installs
// the program's persistent store (shared with the SDK). Null until then:
// each client keeps its pins in memory.
KvCertPinStore *certPinStore();
void setCertPinStore(std::shared_ptr<KvCertPinStore> store);
// Key of a device's pin: "host:port" of the request (443 when the URL has none).
QString pinKey(const QUrl &url);

// Largest reply body (and inflated body) a client accepts; larger ones are
// refused so a hostile peer cannot exhaust memory.
constexpr qint64 kDefaultMaxReplyBytes = 128LL * 1024 * 1024;
qint64 maxReplyBytes();
void setMaxReplyBytes(qint64 bytes); // <= 0 restores the default

// Texts of the "client_error" member that answers refused by this side carry.
extern const char *const kErrCertificateChanged;
extern const char *const kErrReplyTooLarge;
// The device refused the session's credentials repeatedly: the requests then
// pending end with this answer (a new login is under way).
extern const char *const kErrSessionEnded;
// The device's log-out request.
extern const char *const kLogoutPath;
// The answer of a device that refuses the session a request carried.
constexpr int kStatusUnauthorized = 401;

enum class InflateStatus { Done = 1, NotGzip, TooLarge, SetupFailed };
// Inflates a gzip stream, bounded by maxBytes of output.
QByteArray inflateGzip(const QByteArray &data, qint64 maxBytes, InflateStatus *status);

// The four "unknown" kinds of QNetworkReply::NetworkError that end a request at once.
bool isUnknownNetworkError(QNetworkReply::NetworkError code);

// TLS settings of requests to devices: self-signed certificates are expected,
// so trust comes from the pin instead of a chain; TLS 1.2 or later.
void applyDeviceTls(QNetworkRequest &request);

// Certificate pin check of a finished or freshly encrypted reply.
enum class PinResult { NotTls = 1, Pinned, Matched, Changed };
PinResult checkPeerPin(QNetworkReply *reply, KvCertPinStore *store, const QString &key);
// The same check of a certificate's SHA-256, the peer shown over TLS.
PinResult judgePin(KvCertPinStore *store, const QString &key, const QByteArray &fingerprint);

// Answers a credential challenge unless it is Basic over plain HTTP (the
// password would travel in clear). Returns whether credentials were given.
bool answerChallenge(QNetworkReply *reply, QAuthenticator *auth, const QString &user, const QString &password);
// True (with a warning) for a Basic challenge over plain HTTP, which is never answered.
bool challengeInClear(QNetworkReply *reply, QAuthenticator *auth);

// Aborts a reply this side refuses; its answer then names the reason.
void refuseReply(QNetworkReply *reply, const char *reason);
QString refusedReason(const QNetworkReply *reply); // empty when not refused
// Refuses a reply whose body grows beyond maxReplyBytes().
void guardReplySize(QNetworkReply *reply);
// Reads a finished reply's body; false (nothing read) when it is beyond maxReplyBytes().
bool readBody(QNetworkReply *reply, QByteArray *body);
// Checks the pin of a device request's reply at the end of its TLS handshake
// and refuses a changed certificate before the request goes out.
bool enforcePinAtHandshake(QNetworkReply *reply, KvCertPinStore *store, const QString &key);

// The debug line of one certificate error (no secrets in it).
void logSslError(const QSslError &error, const char *file, int line);
// The warnings of a failed reply (URL without user info).
void logNetworkError(QNetworkReply::NetworkError code, QNetworkReply *reply, bool withUrl);

// Monotonic milliseconds of the injectable clock.
qint64 nowMs();
// True when more whole (scaled) seconds than timeoutSec passed since sentMs.
bool timedOut(qint64 sentMs, int timeoutSec);
// "?<local time>" query that makes every device request URL unique.
QString timeStampQuery();

// The device's session headers on a request. The session cookie is the
// device's own: the shared cookie jar must neither replace nor collect it.
// Adds the device TLS settings too.
void applySessionHeaders(QNetworkRequest &request, const KvHttpDeviceInfo &device);
// A session request to scheme://host:port + path, made unique by timeStampQuery().
QNetworkRequest deviceSessionRequest(const KvHttpDeviceInfo &device, const QString &scheme, const QString &host,
                                     int port, const QString &path, const QByteArray &contentType);

// Reads a finished device reply's body into *body, inflated when gunzip says
// so. Returns the refusal text ("client_error") or an empty string.
QString readDeviceBody(QNetworkReply *reply, bool gunzip, QByteArray *body);
// The answer of a refused reply.
QJsonObject refusedAnswer(int msgType, int status, const QString &refused);
// The answer of a JSON reply text; *code becomes 0 when the text is JSON.
// who names the peer in the warning about text that is not JSON.
QJsonObject jsonAnswer(const QByteArray &text, int msgType, int status, const QNetworkReply *reply,
                       const char *who, int *code);

// Takes the pending requests whose time is up out of pending.
template <class Info, class TimeoutOf>
QList<Info> takeExpired(QMap<QNetworkReply *, Info> &pending, TimeoutOf timeoutSecOf)
{
    QList<Info> expired;
    for (auto it = pending.begin(); it != pending.end();) {
        if (it.value().reply && timedOut(it.value().sentTime, timeoutSecOf(it.value()))) {
            expired.append(it.value());
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    return expired;
}

// Logs a reply's network error; an "unknown" one ends its request at once:
// true with the request taken out of pending into *info.
template <class Info>
bool takeFailed(QMap<QNetworkReply *, Info> &pending, QNetworkReply::NetworkError code, QNetworkReply *reply,
                Info *info)
{
    logNetworkError(code, reply, false);
    if (!reply || !isUnknownNetworkError(code))
        return false;
    const auto found = pending.find(reply);
    if (found == pending.end())
        return false;
    logNetworkError(code, reply, true);
    *info = found.value();
    pending.erase(found);
    return true;
}

// A reply its manager destroyed (the manager went away before the client)
// leaves pending at once, so the client never touches it again; gone gets the
// request's record. The watch ends with owner.
template <class Info, class Gone>
void forgetWhenDestroyed(QObject *owner, QMap<QNetworkReply *, Info> &pending, QNetworkReply *reply, Gone gone)
{
    QObject::connect(reply, &QObject::destroyed, owner, [&pending, reply, gone] {
        const auto found = pending.find(reply);
        if (found == pending.end())
            return;
        const Info info = found.value();
        pending.erase(found);
        gone(info);
    });
}

} // namespace kvhttp

// Counts credential challenges: five within one second of the first since the
// last log-out mean the device keeps refusing the login.
class KvChallengeCounter {
public:
    // Records a challenge at nowMs; true when the log-out rule fires (the count then restarts).
    bool onChallenge(qint64 nowMs);
    int count() const { return m_count; }

private:
    static constexpr qint64 kWindowMs = 999;
    static constexpr int kChallengesForLogout = 5;
    int m_count = 0;
    qint64 m_firstMs = -1;
    qint64 m_lastMs = -1;
};

// One pending request of httpObj.
struct HttpReqInfo {
    QByteArray body;
    QNetworkReply *reply = nullptr; // of a client sending on the shared manager itself
    quint64 id = 0;                 // of httpObj's requests, at its transport
    QString url;
    int msgType = 0;
    qint64 sentTime = 0; // kvhttp::nowMs()
    int timeoutSec = 0;
    long long param = 0;
    bool gzip = false;
    bool deviceRequest = false; // TLS trust by pin; full-URL requests verify the chain
    QString pinKey;
    QString cookie;  // the session cookie the request carried
    QString session; // the session it was sent in (serial and cookie)
};

// The JSON-over-HTTP(S) client of one device: POSTs JSON to its "/API/..."
// paths with the session headers and answers asynchronously by message type.
// Its requests travel through the shared manager's transport (a worker
// thread); the client lives, answers and keeps its books in its own thread.
class httpObj : public QObject, private kvhttp::TransportClient {
    Q_OBJECT
public:
    // Frees the heap block a caller passed as param when its request ends
    // without handing the param back (time-out, clear, network failure).
    using ParamBlockDeleter = std::function<void(long long)>;
    static void setParamBlockDeleter(int msgType, ParamBlockDeleter deleter);

    httpObj(QObject *parent, KvHttpDeviceInfo *device);
    ~httpObj() override;

    bool postAPI(const QString &path, const QJsonObject &obj, int msgType, int timeoutSec, int protocol = -1);
    void postAPI(const QString &path, const QByteArray &body, int msgType, int timeoutSec);
    void postAPIwithParam(const QString &path, const QJsonObject &obj, int msgType, long long param, int timeoutSec,
                          int protocol = -1);
    void postFile(const QString &path, const QByteArray &file, const QString &upgradeToken, int msgType,
                  int timeoutSec);
    void getQuarnToken(const QByteArray &form, const QString &url, int msgType, int timeoutSec);
    void postFormData(const QByteArray &data, const QString &token, const QString &url, int msgType, int timeoutSec);
    void getDownloadFile(const QString &token, const QString &url, int msgType, int timeoutSec);

    void ClearSelectHttp(int msgType);
    void ClearAllHttp();
    bool isExistHttpApi(int msgType) const;

    static QByteArray GzipCompress(const QByteArray &data);
    static QByteArray GZipUnCompress(const QByteArray &data);
    static QByteArray GetCorrectUnicode(const QByteArray &data);

    // The pins this client checks device certificates against.
    KvCertPinStore *pinStore();

signals:
    void HttpResp(int msgType, QJsonObject answer, int code);
    void httpRespWithParam(int msgType, QJsonObject answer, int code, long long param);
    void SendLoginOutSig();
    // The session that the last log-out signal led to was refused in the same
    // way before the device accepted any of its requests: logging in again
    // would only repeat it.
    void credentialsRefused();
    // A device request met a certificate other than the pinned one (key
    // "host:port", the new certificate's lower-case hexadecimal SHA-256).
    // The request ends refused; the device decides whether to trust it.
    void certificateRefused(QString pinKey, QString fingerprint);
    // The device refused the current session (401 to a request carrying its
    // cookie) after it had answered that session before: the device ended it.
    // Once per session; late refusals of an earlier session say nothing.
    void sessionEnded();
    void httpReplyFileSig(int msgType, QByteArray body);

public slots:
    void httpTimeout();

private:
    void transportEvent(const kvhttp::TransportEvent &event) override;
    kvhttp::TransportAnswer transportQuestion(const kvhttp::TransportQuestion &question) override;
    void finished(const kvhttp::TransportEvent &event);
    void failed(const kvhttp::TransportEvent &event);
    // The certificate pin at a device request's handshake: false refuses it.
    bool acceptCertificate(const kvhttp::TransportQuestion &question);
    kvhttp::TransportAnswer challengeAnswer(const kvhttp::TransportQuestion &question);
    // The shared manager went with its replies: every request is forgotten.
    void managerGone();
    kvhttp::Transport *transport() const;
    // Sends through the transport and books the request; false when there is none.
    bool send(kvhttp::TransportRequest request, HttpReqInfo info);

    struct Target {
        bool send = false;
        QString scheme;
        QString host;
        int port = 0;
    };
    Target deviceTarget(int protocol, bool alwaysNegotiated) const;
    QNetworkRequest deviceRequest(const Target &target, const QString &path, const QByteArray &contentType) const;
    bool postDevice(const QString &path, const QByteArray &jsonBody, int msgType, int timeoutSec, int protocol,
                    long long param, bool alwaysNegotiated);
    void releaseParam(const HttpReqInfo &info);
    void dropAll(QMap<quint64, HttpReqInfo> &taken);
    // Notes what a device reply says about the session it was sent in; true
    // when it shows that the device ended the current session.
    bool judgeSession(const HttpReqInfo &info, int status, const QUrl &url);
    // Ends every pending request with the refused answer `reason` (each
    // answered once, after this call returns), then runs `after`. Returns
    // the ids of the requests it ended.
    QVector<quint64> failAllPending(const char *reason, std::function<void()> after);
    // Reports a refused certificate to the device (queued).
    void reportRefusedCertificate(const QString &pinKey, const QString &fingerprint);

    KvHttpDeviceInfo *m_device = nullptr;
    QPointer<QNetworkAccessManager> m_manager; // the shared one; it may go before the client
    quint64 m_transportKey = 0;
    QMap<quint64, HttpReqInfo> m_pending;
    QTimer m_timer;
    KvChallengeCounter m_challenges;
    // The session requests are sent in now: the device's login serial and cookie.
    QString sessionKey() const;
    QString m_challengeSession;  // the session the challenge count belongs to
    QString m_loggedOutSession;  // the last session the log-out signal was sent for
    bool m_refusedSinceLogout = false; // no request accepted since the last log-out signal
    KvMemoryCertPinStore m_ownPins;
    QString m_answeredSession; // the last session the device accepted a request of
    QString m_endedSession;    // the last session reported as ended
};
