#pragma once
// Firmware upgrade over one plain TCP connection to the device's HTTP port,
// with the HTTP/1.1 messages written here: transport key (salt form only),
// upgrade token, then the upload header and the file in chunks, each chunk
// written at a send tick once the socket has taken the previous one, so
// that the chunk size sets the upload rate.
#include "KvHttpReplyReader.h"
#include "batchUpgrade.h"

#include <QAbstractSocket>
#include <QTimer>

class QTcpSocket;

class KvHttpUpgrade : public KvFirmwareUpgrader {
    Q_OBJECT
public:
    static constexpr int kDefaultChunkBytes = 8192;
    static constexpr int kConnectTimeoutMs = 80000;
    static constexpr int kSendTickMs = 10;

    explicit KvHttpUpgrade(QObject *parent = nullptr);
    ~KvHttpUpgrade() override;

    void setInfo(const _UPGRADE_DEV_INFO &info) override { m_info = info; }
    void setSendBuffer(int bytes) override;
    void start(const uchar *data, qint64 size) override;
    void stop() override;

    int chunkBytes() const { return m_sendBufSize; }
    // Time allowed for the connection (tests shorten it).
    void setConnectTimeoutMs(int timeout_ms) { m_connectTimer.setInterval(timeout_ms); }

private:
    enum Step { StepIdle = -1, StepTransKey = 0, StepToken = 1, StepUpload = 2, StepDone = 3 };

    void onConnected();
    void getMessage();
    void onBytesWritten();
    void socketError(QAbstractSocket::SocketError error);
    void onConnectTimeout();
    void onSendTick();

    void handleReply(int status, const QByteArray &body);
    void sendToken(const QJsonArray &keyList);
    void sendDataToDev(const QByteArray &body, const char *path);
    void sendUpgradeHeadToDev();
    bool sendFile();
    void finish(int code);

    _UPGRADE_DEV_INFO m_info;
    const uchar *m_data = nullptr;
    qint64 m_size = 0;
    QTcpSocket *m_socket = nullptr;
    QTimer m_connectTimer;
    QTimer m_sendTimer;
    bool m_canSend = false;
    QString m_token;
    KvHttpReplyReader m_reader;
    int m_step = StepIdle;
    qint64 m_filePos = 0;
    int m_lastPercent = 0;
    int m_sendBufSize = kDefaultChunkBytes;
};
