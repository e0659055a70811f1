/*
 * Declares a client that posts to a single sub-device, keeps its unanswered replies in a map and
 * answers by signal, so callers match an answer to its request by the msgType they passed in.
 */
#pragma once
#include "httpObj.h"

#include <QJsonObject>
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QAuthenticator;
class QNetworkAccessManager;

// The HTTP(S) JSON client of one device reached through a PoE switch port:
// upgrade token, firmware file and transfer key of that sub-device.
class KvSwSubhttpObj : public QObject {
    Q_OBJECT
public:
    KvSwSubhttpObj(KvHttpDeviceInfo *subDevice, QObject *parent);
    ~KvSwSubhttpObj() override;

    // Returns at once. timeoutSec is kept with the request and checked on timer ticks, so expiry
    // is noticed up to one tick late.
    void postAPI(const QString &path, const QJsonObject &obj, int msgType, int timeoutSec, int protocol = -1);
    void postFile(const QString &path, const QByteArray &file, const QString &upgradeToken, int msgType,
                  int timeoutSec);

    static QByteArray GzipCompress(const QByteArray &data) { return httpObj::GzipCompress(data); }
    static QByteArray GZipUnCompress(const QByteArray &data) { return httpObj::GZipUnCompress(data); }
    static QByteArray GetCorrectUnicode(const QByteArray &data) { return httpObj::GetCorrectUnicode(data); }

    KvCertPinStore *pinStore();

signals:
    // Code 2 comes with an empty answer after a timeout or network failure; a refused reply
    // carries code 1 and the refusal as its answer.
    void HttpSubResp(int msgType, QJsonObject answer, int code);

public slots:
    void networkResp(QNetworkReply *reply);
    void authenticationReq(QNetworkReply *reply, QAuthenticator *auth);
    void httpTimeout();
    void onErrorOccurred(QNetworkReply::NetworkError code);

private slots:
    void onSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);
    void onEncrypted(QNetworkReply *reply);

private:
    QNetworkRequest makeRequest(const QString &scheme, const QString &host, int port, const QString &path,
                                const QByteArray &contentType) const;
    void track(QNetworkReply *reply, HttpReqInfo info);

    // Not owned; it must outlive this client.
    KvHttpDeviceInfo *m_subDevice = nullptr;
    QPointer<QNetworkAccessManager> m_manager; // the shared one; it may go before the client
    // Replies still awaiting an outcome; removal from here is what prevents a second answer.
    QMap<QNetworkReply *, HttpReqInfo> m_pending;
    QTimer m_timer;
    KvMemoryCertPinStore m_ownPins;
};
