#pragma once
// One aiosmtpd process (smtp_peer.py under Debian's python3) on a free
// loopback port, with AUTH required; it stops when its stdin closes. Each
// accepted mail is a JSON file of the peer's output folder.
#include "KvTestSupport.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace smtptest {

// The text/plain part of a mail the peer wrote, decoded.
inline QByteArray textPart(const QJsonObject &mail)
{
    for (const QJsonValue &p : mail.value("parts").toArray()) {
        if (p.toObject().value("content_type").toString() == QStringLiteral("text/plain"))
            return QByteArray::fromBase64(p.toObject().value("payload_b64").toString().toLatin1());
    }
    return {};
}

// The file names of a mail's attachments, in order.
inline QStringList attachmentNames(const QJsonObject &mail)
{
    QStringList names;
    for (const QJsonValue &p : mail.value("parts").toArray()) {
        const QString name = p.toObject().value("filename").toString();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

inline QString peerScriptPath() { return kvtest::sourceDir() + QStringLiteral("/smtp/smtp_peer.py"); }

class SmtpPeer {
public:
    // certFolder: where "make-certs" put the CA and the server certificates.
    SmtpPeer(const QString &certFolder, const QString &user, const QString &password)
        : m_certs(certFolder), m_user(user), m_password(password)
    {
    }
    ~SmtpPeer()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.closeWriteChannel();
            if (!m_proc.waitForFinished(kvtest::deadlineMs(3000))) {
                m_proc.kill();
                m_proc.waitForFinished(kvtest::deadlineMs(1000));
            }
        }
    }
    SmtpPeer(const SmtpPeer &) = delete;
    SmtpPeer &operator=(const SmtpPeer &) = delete;

    bool start(const QString &mode, const QString &certStem = QStringLiteral("server"))
    {
        // Another process may take the port between the probe and the bind.
        for (int attempt = 0; attempt < 3; ++attempt) {
            port = kvtest::freeLoopbackPort();
            m_proc.start(kvtest::systemPython(),
                         {peerScriptPath(), "serve", "--mode", mode, "--port", QString::number(port), "--out",
                          m_out.path(), "--user", m_user, "--password", m_password, "--cert",
                          m_certs + QLatin1Char('/') + certStem + ".pem", "--key",
                          m_certs + QLatin1Char('/') + certStem + ".key"});
            QByteArray out;
            const bool ready = kvtest::waitUntil([&] {
                out += m_proc.readAllStandardOutput();
                return out.contains("READY") || m_proc.state() == QProcess::NotRunning;
            }, 10000);
            if (ready && out.contains("READY"))
                return true;
            m_proc.kill();
            m_proc.waitForFinished(kvtest::deadlineMs(1000));
            qWarning() << "peer did not start:" << m_proc.readAllStandardError();
        }
        return false;
    }

    int messageCount() const { return QDir(m_out.path()).entryList({"msg-*.json"}, QDir::Files).size(); }

    // Mails are numbered from 1 by the peer.
    QJsonObject message(int n) const
    {
        QFile f(m_out.path() + QStringLiteral("/msg-%1.json").arg(n));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }

    // What the peer had received so far; a test looks only at what came after.
    struct Mark {
        int mails = 0;
        int auths = 0;
    };
    Mark mark() const { return Mark{messageCount(), int(authAttempts().size())}; }
    QList<QJsonObject> authAttemptsSince(int count) const { return authAttempts().mid(count); }

    QList<QJsonObject> authAttempts() const
    {
        QList<QJsonObject> list;
        QFile f(m_out.path() + QStringLiteral("/auth.jsonl"));
        if (!f.open(QIODevice::ReadOnly))
            return list;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                list.append(QJsonDocument::fromJson(line).object());
        }
        return list;
    }

    quint16 port = 0;

private:
    QString m_certs;
    QString m_user;
    QString m_password;
    QProcess m_proc;
    QTemporaryDir m_out;
};

} // namespace smtptest
