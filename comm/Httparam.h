#pragma once
#include "httpObj.h"

#include <QJsonObject>
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QAuthenticator;
class QNetworkAccessManager;

// The caller's context of an Httparam request. The helper passes it back with
// the answer and asks it only for credentials when a device challenges.
class HttparamContext {
public:
    virtual ~HttparamContext() = default;
    // False when the context has no credentials (the challenge stays unanswered).
    virtual bool httpCredentials(QString *user, QString *password) const
    {
        Q_UNUSED(user);
        Q_UNUSED(password);
        return false;
    }
};

struct HttparamReqInfo {
    HttparamContext *context = nullptr;
    QByteArray body;
    QJsonObject answer;
    QNetworkReply *reply = nullptr;
    qint64 sentTime = 0; // kvhttp::nowMs()
    QString target;
    QString url;
    int kind = 0;
};

// JSON requests to full URLs for callers that are not a logged-in device
// (devices found on the network, the P2P helper on the loopback address).
class Httparam : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutSec = 15;

    explicit Httparam(QObject *parent = nullptr);

    bool post_http(const QString &url, const QJsonObject &obj, HttparamContext *context, int kind);
    bool post_param(const QString &path, const QJsonObject &obj, KvHttpDeviceInfo *device, int kind);
    void clear_http();

    // Pins of the HTTPS peers reached, by "host:port"; the program's store
    // (kvhttp::certPinStore) unless replaced, in memory without either.
    void setPinStore(KvCertPinStore *store) { m_pins = store; }

signals:
    void HttpResp(QString target, int code, HttparamContext *context, int kind, QJsonObject answer);

public slots:
    void networkResp(QNetworkReply *reply);
    void authenticationReq(QNetworkReply *reply, QAuthenticator *auth);
    void onTimeOut();
    void onErrorOccurred(QNetworkReply::NetworkError code);

private slots:
    void onSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);
    void onEncrypted(QNetworkReply *reply);

private:
    void track(QNetworkReply *reply, HttparamReqInfo info);
    static QString pinKey(const QNetworkReply *reply);
    KvCertPinStore *pins();
    bool redirectAllowed(const QString &from, const QString &location) const;

    QTimer m_timer;
    QPointer<QNetworkAccessManager> m_manager; // the shared one; it may go before the client
    QMap<QNetworkReply *, HttparamReqInfo> m_pending;
    KvMemoryCertPinStore m_ownPins;
    KvCertPinStore *m_pins = nullptr;
};
