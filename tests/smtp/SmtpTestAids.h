#pragma once
// What the SMTP client tests share: a recorder of the client's signals and a
// capture of everything the client writes to the debug log.
#include "KvSmtpClient.h"
#include "KvTestSupport.h"

#include <QMutex>
#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QStringList>

namespace smtptest {

// The whole message for sender "Ops" <ops@example.test>, recipients a@ and
// b@example.test, subject "Alarm", body "Line 1\n.\nLine 3" and attachments
// "a.txt" ("hello") and "b.bin" (100 bytes 0x01): the layout byte for byte.
inline QByteArray alarmMessageLayout()
{
    const QByteArray b64 = QByteArray(100, '\x01').toBase64();
    return
        "From: Ops <ops@example.test>\r\n"
        "To: a@example.test, b@example.test\r\n"
        "Subject: Alarm\r\n"
        "Mime-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=kvboundary\r\n"
        "\r\n"
        "--kvboundary\r\n"
        "Content-Type: text/plain; charset=utf-8\r\n"
        "\r\n"
        "Line 1\r\n..\r\nLine 3\r\n"
        "\r\n"
        "--kvboundary\r\n"
        "Content-Type: application/octet-stream; name=\"a.txt\"\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment; filename=\"a.txt\"\r\n"
        "\r\n"
        "aGVsbG8=\r\n\r\n"
        "--kvboundary\r\n"
        "Content-Type: application/octet-stream; name=\"b.bin\"\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment; filename=\"b.bin\"\r\n"
        "\r\n"
        + b64.left(76) + "\r\n" + b64.mid(76) + "\r\n\r\n"
        "--kvboundary--";
}

// An account on `server`:`port` with one empty receiver in the middle.
inline MailInfo mailAccount(quint16 port, quint8 encryption, const QString &server, const char *user,
                            const char *password, const QString &sender, const QStringList &receivers)
{
    MailInfo info;
    info.encryption = encryption;
    info.port = port;
    info.server = server;
    info.userName = QString::fromLatin1(user);
    info.password = QString::fromLatin1(password);
    info.sender = sender;
    info.receivers = receivers;
    return info;
}

struct ResultSpy {
    explicit ResultSpy(KvSmtpClient *client)
        : m_client(client)
    {
        QObject::connect(client, &KvSmtpClient::error, client,
                         [this](KvSmtpClient::SmtpError e) { errors.append(e); });
        QObject::connect(client, &KvSmtpClient::SendResultSig, client, [this](bool ok) {
            results.append(ok);
            codes.append(m_client->GetErrorCode());
        });
    }
    // Waits for the next result signal.
    bool wait(int timeoutMs = 8000)
    {
        const int seen = results.size();
        return kvtest::waitUntil([&] { return results.size() > seen; }, timeoutMs);
    }
    QList<KvSmtpClient::SmtpError> errors;
    QList<bool> results;
    // GetErrorCode() read inside each result handler, as the callers do.
    QList<KvSmtpClient::ErrorCode> codes;

private:
    KvSmtpClient *m_client;
};

// Collects every message of the Qt log while it lives (debug output included).
class LogCapture {
public:
    LogCapture()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        QMutexLocker lock(&s_mutex);
        s_lines = &lines;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QMutexLocker lock(&s_mutex);
        s_lines = nullptr;
    }
    QString all() const
    {
        QMutexLocker lock(&s_mutex);
        return lines.join(QLatin1Char('\n'));
    }
    QStringList lines;

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        QMutexLocker lock(&s_mutex);
        if (s_lines)
            s_lines->append(text);
    }
    static inline QMutex s_mutex;
    static inline QStringList *s_lines = nullptr;
    QtMessageHandler m_previous = nullptr;
};

} // namespace smtptest
