#pragma once
#include "KvSmtpClient.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QTimer;

// The client's one e-mail service: keeps the account settings in table
// "EMailTable" of the base database and sends alarm mail through the SMTP
// library, at once or merged into one mail per interval (3, 5 or 10 minutes).
class KvEMailManager : public QObject
{
    Q_OBJECT
public:
    // connectionName: the database connection holding "EMailTable".
    explicit KvEMailManager(QObject *parent = nullptr, const QString &connectionName = QStringLiteral("base"));
    ~KvEMailManager() override;

    static void SetSupportEmail(bool support);
    static bool isSupportEmail();
    // Null while e-mail is not supported; otherwise the one manager.
    static KvEMailManager *GetEMailManager();

    // The settings record (the manager keeps ownership).
    MailInfo *GetMailSetting();
    // Stores the settings in the database (blocking); false changes nothing.
    bool UpdateMailSetting(const MailInfo &info);
    bool isEmailEnabled() const;

    // Rate-limited alarm mail; an empty attachment name sends no attachment.
    void SendMail(const QString &subject, const QString &body, const QString &fileName, const QByteArray &data);
    // Immediate mail through a client of its own; unreadable files are left
    // out. The result arrives as SendMailResultSig.
    void SendMailNow(const QString &subject, const QString &body, const QStringList &files);

    // Interval of the current interval code in milliseconds.
    int GetIntervalTime() const;
    static int intervalMsForCode(quint8 code);

    // State seen by tests and diagnostics.
    KvSmtpClient *currentClient() const { return m_client; }
    int waitingMailCount() const { return m_queue.size(); }
    // Mails waiting to be sent again to receivers the server turned away for now.
    int waitingResendCount() const { return m_resends.size(); }
    bool isTimerActive() const;
    int timerIntervalMs() const;

signals:
    // Outcome of a SendMailNow mail: a KvSmtpClient::ErrorCode value, the
    // receivers the mail server refused (the mail went to the others), and
    // whether the mail failed because it refused every receiver (a failure
    // with some receivers refused may have another cause), and the receivers
    // it turned away for now (the mail must be sent to them again later).
    void SendMailResultSig(int errorCode, const QStringList &refused, bool everyReceiverRefused,
                           const QStringList &deferred);
    // The stored settings have been read.
    void GetDataFromDBOver();

public slots:
    void SendMailByTimer();

private slots:
    void UpdateSmtpClient();

private:
    struct WaitingMail {
        QString subject;
        QString body;
        QString fileName;
        QByteArray data;
    };

    // A mail as a client sends it, to be sent again to those it did not reach.
    struct SentMail {
        QString subject;
        QString body;
        QList<QPair<QString, QByteArray>> files;
        QStringList receivers;  // empty: the account's
        int sends = 1;          // this one included
        qint64 dueMs = 0;       // when it is sent again
    };

    void postSettingsLoad();
    static void logRefused(const KvSmtpClient *client);
    // A client's mail ended: the receivers it turned away for now get it
    // again later; those still turned away after the last try are told.
    void mailEnded(KvSmtpClient *client);
    void sendAgain(const SentMail &mail);
    void sendDueResends();

    QString m_connectionName;
    MailInfo *m_info = nullptr;
    KvSmtpClient *m_client = nullptr;
    QTimer *m_timer = nullptr;
    QList<WaitingMail *> m_queue;
    QHash<KvSmtpClient *, SentMail> m_inFlight;
    QList<SentMail> m_resends;
    qint64 m_lastSendMs = 0;

    static bool s_bSupportEmail;
    static std::unique_ptr<KvEMailManager> s_EMailManager;
};
