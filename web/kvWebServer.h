#pragma once
// The live picture server of a device page: HTTP/1.1 on 127.0.0.1 at a port
// the system picks, one client at a time, an endless multipart stream of
// JPEG pictures. Only a request whose path begins with the server's token
// (handed to the page in its first message) is served, so other local
// programs cannot watch the camera.
#include <QByteArray>
#include <QObject>
#include <QPixmap>
#include <QString>

class QTcpServer;
class QTcpSocket;

class kvWebServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 352;
    static constexpr int kDefaultHeight = 288;
    static constexpr int kRequestLimitBytes = 8192;

    explicit kvWebServer(QObject *parent = nullptr);

    int port() const { return m_port; }
    // The path token the page puts before "action?".
    QString token() const { return m_token; }
    int widthLimit() const { return m_width; }
    int heightLimit() const { return m_height; }
    bool headerSent() const { return m_headerSent; }
    const QPixmap &lastPicture() const { return m_lastbmp; }
    void resetLastPicture() { m_lastbmp = QPixmap(); }

    void sendHttpHeader();
    void onPictur(const uchar *data, int len);
    void onPictur(QPixmap &picture);

    static QByteArray boundary() { return QByteArrayLiteral("ThisRandomString"); }

signals:
    void startStream(int channel, int streamType);

public slots:
    void newConnectSlot();
    void getMessage();
    void socketClose();

private:
    void sendPart(const QPixmap &picture);
    void refuse();
    void handleRequestLine(const QString &line);

    QTcpServer *m_server = nullptr;
    QTcpSocket *m_socketp = nullptr;
    QByteArray m_request;
    QString m_token;
    int m_width = kDefaultWidth;
    int m_height = kDefaultHeight;
    int m_port = 0;
    bool m_headerSent = false;
    QPixmap m_lastbmp;
};
