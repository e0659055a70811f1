#pragma once
// The built client's web page as a test reads it: the client runs with the
// web engine's remote debugging on a loopback port of the test's choosing
// (QTWEBENGINE_REMOTE_DEBUGGING), and this reads the page's list of targets
// over HTTP and evaluates expressions in a page through the DevTools
// protocol over a WebSocket (RFC 6455, client frames masked). Only what the
// tests need: text frames, one answer per request. Every wait is bounded.
#include "KvTestSupport.h"

#include <QByteArray>
#include <QStringList>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

namespace clientx {

class DevToolsPage {
public:
    // A loopback port free now, for the client's remote debugging. It is
    // taken below the system's ephemeral range: a port the system handed out
    // there is free again once this check lets it go, and the next test peer
    // that listens on port 0 may get it before the client binds it (the
    // client then read another peer's "400 Bad Request" as its targets).
    static quint16 freePort()
    {
        for (int attempt = 0; attempt < 200; ++attempt) {
            const auto port = quint16(20000 + QRandomGenerator::global()->bounded(12000));
            QTcpServer s;
            if (s.listen(QHostAddress::LocalHost, port))
                return port;
        }
        QTcpServer s;
        if (!s.listen(QHostAddress::LocalHost, 0))
            return 0;
        return s.serverPort();
    }

    explicit DevToolsPage(quint16 port) : port_(port) {}

    // Connects to the first page whose address contains `urlPart`, of the
    // targets not in `skip`, waiting up to ms for it to exist; false when
    // none did.
    bool attach(const QString &urlPart, int ms, const QStringList &skip = {})
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QString ws = pageSocket(urlPart, skip);
            if (!ws.isEmpty() && open(ws, ms - int(t.elapsed())))
                return true;
            // The target list is read again a moment later.
            kvtest::waitUntil([] { return false; }, kRetryMs);
        }
        return false;
    }
    bool attached() const { return socket_ && socket_->state() == QAbstractSocket::ConnectedState; }
    // The target attached to.
    const QString &targetId() const { return targetId_; }
    // What the last look at the targets found (for a failure's message).
    const QByteArray &lastTargets() const { return targets_; }

    // The value of a JavaScript expression in the page (by value: numbers,
    // strings, booleans, arrays and objects), or an undefined value when
    // it failed or no answer came within ms (by default a wait that grows
    // with the machine's load: the page's process shares the machine).
    QJsonValue evaluate(const QString &expression, int ms = 0)
    {
        if (ms <= 0)
            ms = kvtest::programWaitMs(kAnswerMs);
        if (!attached())
            return QJsonValue(QJsonValue::Undefined);
        const int id = ++lastId_;
        const QJsonObject request{{"id", id},
                                  {"method", "Runtime.evaluate"},
                                  {"params", QJsonObject{{"expression", expression}, {"returnByValue", true}}}};
        if (!sendText(QJsonDocument(request).toJson(QJsonDocument::Compact)))
            return QJsonValue(QJsonValue::Undefined);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QByteArray text;
            if (!readText(&text, ms - int(t.elapsed())))
                break;
            const QJsonObject answer = QJsonDocument::fromJson(text).object();
            if (answer.value("id").toInt() != id)
                continue;
            const QJsonObject result = answer.value("result").toObject();
            if (result.contains("exceptionDetails"))
                return QJsonValue(QJsonValue::Undefined);
            return result.value("result").toObject().value("value");
        }
        return QJsonValue(QJsonValue::Undefined);
    }

    void detach()
    {
        if (socket_)
            socket_->abort();
        socket_.reset();
        buffer_.clear();
    }

private:
    static constexpr int kRetryMs = 300;
    static constexpr int kAnswerMs = 15000;
    static constexpr int kSocketMs = 2000;

    // GET /json: the targets and their WebSocket addresses.
    QString pageSocket(const QString &urlPart, const QStringList &skip)
    {
        QTcpSocket http;
        http.connectToHost(QHostAddress::LocalHost, port_);
        if (!http.waitForConnected(kvtest::programWaitMs(kSocketMs)))
            return QString();
        http.write("GET /json HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port_) + "\r\nConnection: close\r\n\r\n");
        // The answer is complete at its length (or when the server closes).
        QByteArray reply;
        const auto complete = [&] {
            const int end = reply.indexOf("\r\n\r\n");
            if (end < 0)
                return false;
            const QByteArray head = reply.left(end).toLower();
            const int at = head.indexOf("content-length:");
            if (at < 0)
                return false;
            const int eol = head.indexOf("\r\n", at);
            const int length = head.mid(at + 15, eol < 0 ? -1 : eol - at - 15).trimmed().toInt();
            return reply.size() - end - 4 >= length;
        };
        while (!complete() && http.waitForReadyRead(kvtest::programWaitMs(kSocketMs)))
            reply += http.readAll();
        reply += http.readAll();
        targets_ = reply;
        const int body = reply.indexOf("\r\n\r\n");
        if (body < 0)
            return QString();
        for (const QJsonValue &v : QJsonDocument::fromJson(reply.mid(body + 4)).array()) {
            const QJsonObject o = v.toObject();
            if (o.value("type").toString() == QLatin1String("page") && o.value("url").toString().contains(urlPart) &&
                !skip.contains(o.value("id").toString())) {
                targetId_ = o.value("id").toString();
                return o.value("webSocketDebuggerUrl").toString();
            }
        }
        return QString();
    }

    bool open(const QString &ws, int ms)
    {
        detach();
        const QUrl url(ws);
        socket_ = std::make_unique<QTcpSocket>();
        // The page's address names the debugging port the test gave.
        socket_->connectToHost(QHostAddress::LocalHost, port_);
        if (!socket_->waitForConnected(kvtest::programWaitMs(kSocketMs)))
            return false;
        QByteArray nonce(16, 0);
        for (char &c : nonce)
            c = char(QRandomGenerator::global()->bounded(256));
        const QByteArray key = nonce.toBase64();
        socket_->write("GET " + url.path().toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                       QByteArray::number(port_) +
                       "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
                       "\r\nSec-WebSocket-Version: 13\r\n\r\n");
        QElapsedTimer t;
        t.start();
        while (!buffer_.contains("\r\n\r\n") && t.elapsed() < ms && socket_->waitForReadyRead(ms - int(t.elapsed())))
            buffer_ += socket_->readAll();
        const int end = buffer_.indexOf("\r\n\r\n");
        if (end < 0 || !buffer_.startsWith("HTTP/1.1 101"))
            return false;
        const QByteArray accept =
            QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
        const bool ok = buffer_.left(end).contains(accept);
        buffer_.remove(0, end + 4);
        return ok;
    }

    bool sendText(const QByteArray &payload)
    {
        QByteArray frame;
        frame.append(char(0x81));
        const quint64 n = quint64(payload.size());
        if (n < 126) {
            frame.append(char(0x80 | n));
        } else if (n < 65536) {
            frame.append(char(0x80 | 126));
            frame.append(char(n >> 8));
            frame.append(char(n & 0xff));
        } else {
            frame.append(char(0x80 | 127));
            for (int i = 7; i >= 0; --i)
                frame.append(char((n >> (8 * i)) & 0xff));
        }
        char mask[4];
        for (char &c : mask)
            c = char(QRandomGenerator::global()->bounded(256));
        frame.append(mask, 4);
        for (int i = 0; i < payload.size(); ++i)
            frame.append(char(payload[i] ^ mask[i % 4]));
        socket_->write(frame);
        return socket_->waitForBytesWritten(kvtest::programWaitMs(kSocketMs)) || socket_->bytesToWrite() == 0;
    }

    // One whole text message (continuation frames joined).
    bool readText(QByteArray *text, int ms)
    {
        QElapsedTimer t;
        t.start();
        text->clear();
        for (;;) {
            quint64 len = 0;
            int head = 0;
            bool fin = false;
            int opcode = 0;
            while (!parseHead(&fin, &opcode, &len, &head)) {
                if (t.elapsed() >= ms || !socket_->waitForReadyRead(ms - int(t.elapsed())))
                    return false;
                buffer_ += socket_->readAll();
            }
            while (quint64(buffer_.size()) < quint64(head) + len) {
                if (t.elapsed() >= ms || !socket_->waitForReadyRead(ms - int(t.elapsed())))
                    return false;
                buffer_ += socket_->readAll();
            }
            const QByteArray payload = buffer_.mid(head, int(len));
            buffer_.remove(0, head + int(len));
            if (opcode == 0x8)
                return false; // closed
            if (opcode == 0x1 || opcode == 0x0)
                text->append(payload);
            if (fin && (opcode == 0x1 || opcode == 0x0))
                return true;
        }
    }
    bool parseHead(bool *fin, int *opcode, quint64 *len, int *head) const
    {
        if (buffer_.size() < 2)
            return false;
        const auto b = [&](int i) { return quint8(buffer_[i]); };
        *fin = b(0) & 0x80;
        *opcode = b(0) & 0x0f;
        quint64 n = b(1) & 0x7f;
        int at = 2;
        if (n == 126) {
            if (buffer_.size() < 4)
                return false;
            n = (quint64(b(2)) << 8) | b(3);
            at = 4;
        } else if (n == 127) {
            if (buffer_.size() < 10)
                return false;
            n = 0;
            for (int i = 0; i < 8; ++i)
                n = (n << 8) | b(2 + i);
            at = 10;
        }
        *len = n;
        *head = at;
        return true;
    }

    quint16 port_;
    std::unique_ptr<QTcpSocket> socket_;
    QByteArray buffer_;
    QByteArray targets_;
    QString targetId_;
    int lastId_ = 0;
};

} // namespace clientx
