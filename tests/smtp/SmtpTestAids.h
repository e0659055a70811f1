#pragma once
// What the SMTP client tests share: a recorder of the client's signals and a
// capture of everything the client writes to the debug log.
#include "KvSmtpClient.h"
#include "KvTestSupport.h"

#include <QList>
#include <QLoggingCategory>
#include <QStringList>

namespace smtptest {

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
        s_lines = &lines;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    QString all() const { return lines.join(QLatin1Char('\n')); }
    QStringList lines;

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        if (s_lines)
            s_lines->append(text);
    }
    static inline QStringList *s_lines = nullptr;
    QtMessageHandler m_previous = nullptr;
};

} // namespace smtptest
