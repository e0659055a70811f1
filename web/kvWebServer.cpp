/*
 * Serves JPEG pictures to one local HTTP client as a multipart stream. A new connection replaces
 * the current one, its bytes are gathered into lines, and a line with the token and the stream
 * fields raises startStream. After that sendHttpHeader() has to run before an onPictur() call has
 * an effect, because m_headerSent gates both overloads. m_socketp, m_headerSent and m_request
 * belong to one client and are cleared together when it goes; the size limits and the kept picture
 * outlive it.
 */
#include "kvWebServer.h"

#include "KvDate.h"

#include <QBuffer>
#include <QDebug>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTime>

namespace {
constexpr int kTokenWords = 4;
constexpr int kRequestFields = 4;
} // namespace

kvWebServer::kvWebServer(QObject *parent) : QObject(parent)
{
    // Each 32-bit word is padded to 8 hex digits, so 0x1a becomes 0000001a and the token has a
    // fixed length of 4 * 8 = 32 characters.
    for (int i = 0; i < kTokenWords; ++i)
        m_token += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, QLatin1Char('0'));
    QElapsedTimer took;
    took.start();
    m_server = new QTcpServer(this);
    // Port 0 lets the system choose. If listening fails, m_port stays 0, which is how a caller of
    // port() can tell.
    if (m_server->listen(QHostAddress::LocalHost, 0))
        m_port = m_server->serverPort();
    qDebug() << "listen port:" << m_port << "time :" << took.elapsed() / 1000 << "cur time:"
             << KvTime::toString(QTime::currentTime(), QStringLiteral("hh:mm:ss.zzz"));
    m_server->setMaxPendingConnections(1);
    connect(m_server, &QTcpServer::newConnection, this, &kvWebServer::newConnectSlot);
}

void kvWebServer::newConnectSlot()
{
    while (QTcpSocket *next = m_server->nextPendingConnection()) {
        if (m_socketp) {
            qDebug() << "newConnectSlot" << "m_socketp close";
            // close() can emit disconnected at once and so run socketClose() already; the call
            // after it covers a close that is still pending and does nothing when m_socketp is
            // null by then.
            m_socketp->close();
            socketClose();
        }
        m_socketp = next;
        m_request.clear();
        connect(m_socketp, &QTcpSocket::readyRead, this, &kvWebServer::getMessage, Qt::UniqueConnection);
        connect(m_socketp, &QTcpSocket::disconnected, this, &kvWebServer::socketClose, Qt::UniqueConnection);
    }
}

void kvWebServer::getMessage()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    // Bytes from a socket that has been replaced or refused must not mix into the present client's
    // m_request.
    if (!socket || socket != m_socketp)
        return;
    // Request lines may come in pieces or several at once: gather them,
    // within a bound, and act on each complete line.
    m_request += socket->readAll();
    int end = -1;
    // Handling a line can refuse the client, which clears m_socketp and m_request, so the socket
    // is compared again before the next line is taken.
    while (m_socketp == socket && (end = m_request.indexOf("\r\n")) >= 0) {
        QByteArray line = m_request.left(end);
        m_request.remove(0, end + 2);
        const int zero = line.indexOf('\0');
        if (zero >= 0)
            line.truncate(zero);
        handleRequestLine(QString::fromLatin1(line));
    }
    // Complete lines are gone by now, so the limit applies to the unfinished rest alone.
    if (m_socketp == socket && m_request.size() > kRequestLimitBytes)
        refuse();
}

void kvWebServer::handleRequestLine(const QString &line)
{
    // Ordinary header lines end here without an answer; only a line with both marks is judged as a
    // picture request.
    if (!line.contains(QLatin1String("action?")) || !line.contains(QLatin1String(",end")))
        return;
    // "GET /<token>/action?ch=..,streamType=..,w=..,h=..,t=..,end HTTP/1.1"
    const QString path = line.section(QLatin1Char(' '), 1, 1);
    if (m_token.isEmpty() || !path.startsWith(QLatin1Char('/') + m_token + QStringLiteral("/action?"))) {
        qDebug() << "picture request without the token refused";
        refuse();
        return;
    }
    // The 7 is the length of "action?". Fields count by position, not by name:
    // ch=0,streamType=1,w=640,h=480,t=5,end gives 0, 1, 640 and 480, and t is not read. A field
    // that is missing, has no equals sign or is no number gives 0.
    const QStringList pieces = path.mid(path.indexOf(QLatin1String("action?")) + 7).split(QLatin1Char(','));
    int values[kRequestFields] = {};
    for (int i = 0; i < kRequestFields && i < pieces.size(); ++i) {
        const int eq = pieces.at(i).indexOf(QLatin1Char('='));
        values[i] = eq < 0 ? 0 : pieces.at(i).mid(eq + 1).toInt();
    }
    // Zero keeps the limit in force, which may still be that of an earlier client.
    if (values[2] != 0)
        m_width = values[2];
    if (values[3] != 0)
        m_height = values[3];
    qDebug() << "ch:" << values[0] << "type:" << values[1];
    emit startStream(values[0], values[1]);
}

void kvWebServer::refuse()
{
    if (!m_socketp)
        return;
    QTcpSocket *s = m_socketp;
    // Cut off first, so that the later disconnected signal cannot run socketClose() against a
    // client that has arrived since.
    disconnect(s, nullptr, this, nullptr);
    m_socketp = nullptr;
    m_headerSent = false;
    m_request.clear();
    // The answer is written out before the connection closes.
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    s->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    s->disconnectFromHost();
}

void kvWebServer::socketClose()
{
    if (!m_socketp)
        return;
    qDebug() << "close socket:" << m_socketp;
    disconnect(m_socketp, &QTcpSocket::readyRead, this, &kvWebServer::getMessage);
    disconnect(m_socketp, &QTcpSocket::disconnected, this, &kvWebServer::socketClose);
    // Deleted later, because this slot may be running inside a signal of the same socket.
    m_socketp->deleteLater();
    m_socketp = nullptr;
    m_headerSent = false;
    m_request.clear();
}

void kvWebServer::sendHttpHeader()
{
    if (!m_socketp)
        return;
    // No Access-Control-Allow-Origin: the page shows the stream in an image
    // element, which needs none, and no other origin may read the pictures.
    // The first boundary goes with the header and each part ends with the
    // next one, so a browser shows every picture as soon as it arrives.
    const QByteArray header = QByteArrayLiteral("HTTP/1.1 200 OK\r\n"
                                                "Connection: Keep-Alive\r\n"
                                                "Cache-Control: no-store\r\n"
                                                "Content-Type: multipart/x-mixed-replace; boundary=")
                              + boundary() + "\r\n\r\n--" + boundary() + "\r\n";
    m_socketp->write(header);
    m_headerSent = true;
}

void kvWebServer::sendPart(const QPixmap &source)
{
    QPixmap picture = source;
    // Exceeding one limit is enough, and the result has exactly the limit's size: under 352 x 288,
    // both 704 x 576 and 1920 x 1080 become 352 x 288, whatever their proportions.
    if (m_width > 0 && m_height > 0 && (picture.width() > m_width || picture.height() > m_height))
        picture = picture.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPG") || jpeg.isEmpty())
        return;
    const QByteArray head = QByteArrayLiteral("Content-Type: image/jpeg\r\nContent-Length: ")
                            + QByteArray::number(jpeg.size()) + "\r\n\r\n";
    if (m_socketp) {
        m_socketp->write(head);
        m_socketp->write(jpeg);
        m_socketp->write("\r\n--" + boundary() + "\r\n");
    }
}

void kvWebServer::onPictur(const uchar *data, int len)
{
    if (!m_headerSent || !data || len <= 0)
        return;
    QPixmap picture;
    if (!picture.loadFromData(data, uint(len)))
        return;
    qDebug() << "onPictur" << "picLen =" << len;
    if (m_width > 0 && m_height > 0 && (picture.width() > m_width || picture.height() > m_height))
        picture = picture.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    sendPart(picture);
    // Kept at its reduced size, for the other overload to send again.
    m_lastbmp = picture;
}

void kvWebServer::onPictur(QPixmap &picture)
{
    if (!m_headerSent)
        return;
    // The argument goes out only while no decoded picture is kept; resetLastPicture() brings it
    // back into use.
    sendPart(m_lastbmp.isNull() ? picture : m_lastbmp);
}
