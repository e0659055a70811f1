#pragma once
// Posts one binary body (a firmware file) to the address a device named and
// reports one result: httpRespSig(1) when the server took it with a success
// status, 0 otherwise. Requests go over the application's shared network
// access manager, so every instance acts only on its own current reply.
//
// The device's credentials never leave for another host and never cross
// the network in clear: a request goes only to the device's own host, a
// redirect only to the same origin, and a challenge is answered with Digest,
// or with any scheme over HTTPS (the certificate is verified), never with
// Basic over plain HTTP. A refused request sends nothing and reports 0.
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>

class QAuthenticator;
class QNetworkAccessManager;

class KvHttp : public QObject {
    Q_OBJECT
public:
    enum class AuthScheme { Basic, Digest, Other };

    explicit KvHttp(QObject *parent = nullptr);
    // Tests: another manager than the shared one (null: none).
    KvHttp(QNetworkAccessManager *manager, QObject *parent);

    void setUser(const QString &user, const QString &password);
    // The device's own host: the only host a request may go to.
    void setDeviceHost(const QString &host);
    // Posts body to url. False when refused (nothing sent; the result 0 has
    // been reported). The last argument is not used.
    bool postAPI(QNetworkRequest request, const QString &url, const QByteArray &body, int unused = 0);
    // Forgets and aborts the current request; no result is reported for it.
    void stop();

    QNetworkReply *currentReply() const { return m_reply; }
    // Whether a challenge of that scheme may be answered for a URL of that scheme.
    static bool answersChallenge(const QString &urlScheme, AuthScheme challenge);

signals:
    void httpRespSig(int result);

public slots:
    void authenticationReq(QNetworkReply *reply, QAuthenticator *authenticator);
    void networkResp(QNetworkReply *reply);
    void onErrorOccurred(QNetworkReply::NetworkError code);

private:
    void onSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);
    void finishCurrent(int result);

    QPointer<QNetworkAccessManager> m_manager;
    QPointer<QNetworkReply> m_reply;
    QString m_user;
    QString m_password;
    QString m_deviceHost;
};
