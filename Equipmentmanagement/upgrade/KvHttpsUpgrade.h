#pragma once
// Firmware upgrade over the device's HTTPS JSON interface: transport key (salt
// form only), upgrade token, then the whole file, all through the client's
// shared network manager. Devices are trusted as by every other device
// request: by the pin of their certificate ("address:port"), checked at the
// end of each TLS handshake before a request goes out.
#include "batchUpgrade.h"
#include "httpObj.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

class QNetworkAccessManager;
class QSslError;

class KvHttpsUpgrade : public KvFirmwareUpgrader {
    Q_OBJECT
public:
    static constexpr int kReplyTimeoutMs = 60000;
    static constexpr int kTimerTickMs = 1000;

    explicit KvHttpsUpgrade(QNetworkAccessManager *manager, QObject *parent = nullptr);
    ~KvHttpsUpgrade() override;

    void setInfo(const _UPGRADE_DEV_INFO &info) override { m_info = info; }
    void start(const uchar *data, qint64 size) override;
    void stop() override;

    // Time a JSON request may wait for its reply (tests shorten it).
    void setReplyTimeoutMs(int timeout_ms) { m_replyTimeoutMs = timeout_ms; }

    // Largest body a gzip reply may inflate to; a device's answers are small JSON.
    static constexpr qint64 kMaxInflatedBytes = 64LL * 1024 * 1024;
    // Body conversions of the gzip option. GZipUnCompress hands back what it
    // cannot inflate (damaged, cut short, not gzip, beyond kMaxInflatedBytes)
    // unchanged, so such a reply fails as text that is not JSON.
    static QByteArray GzipCompress(const QByteArray &data) { return httpObj::GzipCompress(data); }
    static QByteArray GZipUnCompress(const QByteArray &data);
    static QByteArray GetCorrectUnicode(const QByteArray &data) { return httpObj::GetCorrectUnicode(data); }

private:
    enum Step { StepTransKey = 0, StepToken = 1, StepUpload = 2 };

    void networkResp(QNetworkReply *reply);
    void httpsTimeout();
    void onErrorOccurred(QNetworkReply::NetworkError error);
    void onSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);
    void onEncrypted(QNetworkReply *reply);
    // The program's shared pin store, or this upgrader's own before one is installed.
    KvCertPinStore *pins();
    void onUploadProgress(qint64 sent, qint64 total);

    void requestToken(const QJsonArray &keyList);
    void postAPI(const QString &path, const QJsonObject &body);
    void postFile(const QString &path, const QString &token);
    QNetworkRequest request(const QString &path) const;
    void send(const QNetworkRequest &req, const QByteArray &body);
    void finish(int code);
    QString path(const char *plain, const char *forSwitch) const;

    QPointer<QNetworkAccessManager> m_manager;
    _UPGRADE_DEV_INFO m_info;
    const uchar *m_data = nullptr;
    qint64 m_size = 0;
    QElapsedTimer m_sendTime;
    QTimer m_timer;
    QNetworkReply *m_reply = nullptr;
    int m_step = StepTransKey;
    int m_lastPercent = 0;
    int m_replyTimeoutMs = kReplyTimeoutMs;
    KvMemoryCertPinStore m_ownPins;
};
