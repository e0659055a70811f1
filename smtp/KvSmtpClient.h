#pragma once
// SMTP mail client of libKvSmtpClient: sends one mail at a time with text and
// attachments over plain TCP, implicit TLS or STARTTLS, driven by the event
// loop of the thread that created it.
#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>

#if defined(KVSMTPCLIENT_LIBRARY)
#define KVSMTPCLIENT_EXPORT Q_DECL_EXPORT
#else
#define KVSMTPCLIENT_EXPORT Q_DECL_IMPORT
#endif

class QTcpSocket;

// Mail account and message settings handed to KvSmtpClient.
struct MailInfo {
    bool enabled = false;   // used by the e-mail manager only
    quint8 interval = 0;    // batching interval code of the e-mail manager only
    quint8 encryption = 0;  // a KvSmtpClient::ConnectionType value
    quint16 port = 25;
    QString server;
    QString userName;       // login name, also the sender address
    QString password;
    QString sender;         // display name in the From header
    QStringList receivers;  // empty entries are skipped

    MailInfo() = default;
    MailInfo(const MailInfo &other) = default;
    MailInfo &operator=(const MailInfo &other) = default;
    ~MailInfo() = default;
};

class KVSMTPCLIENT_EXPORT KvSmtpClient : public QObject {
    Q_OBJECT
public:
    enum ConnectionType {
        TcpConnection = 0,
        SslConnection = 1,
        TlsConnection = 2,
        Automatic = 3,
    };
    Q_ENUM(ConnectionType)

    enum ErrorCode {
        NoError = 0,
        ConnectionError = 1,
        AuthenticationError = 2,
        MailSendingError = 3,
    };
    Q_ENUM(ErrorCode)

    enum SmtpError {
        SMTP_ConnectionError = 1,
        SMTP_AuthenticationError = 2,
        SMTP_MailSendingError = 3,
        SMTP_ServerError = 4,
        SMTP_ClientError = 5,
        SMTP_SocketError = 6,
        SMTP_TimeOut = 7,
        SMTP_UserTermination = 8,
    };
    Q_ENUM(SmtpError)

    enum ClientState {
        SMTP_UnconnectedState = 0,
        SMTP_READY_Connected = 1,
        SMTP_READY_Authenticated = 2,
        SMTP_READY_MailSent = 3,
        SMTP_ConnectingState = 11,
        SMTP_ConnectedState = 12,
        SMTP_EHLO_State = 13,
        SMTP_TLS_State = 14,
        SMTP_TLS_ENCRYPT = 15,
        SMTP_TLS_EHLO = 16,
        SMTP_AUTH_PLAIN_0 = 21,
        SMTP_AUTH_LOGIN_0 = 22,
        SMTP_AUTH_LOGIN_1_USER = 23,
        SMTP_AUTH_LOGIN_2_PASS = 24,
        SMTP_MAIL_0_FROM = 31,
        SMTP_MAIL_1_RCPT_INIT = 32,
        SMTP_MAIL_2_RCPT = 33,
        SMTP_MAIL_3_DATA = 34,
        SMTP_MAIL_4_SEND_DATA = 35,
        SMTP_DisconnectingState = 41,
    };
    Q_ENUM(ClientState)

    KvSmtpClient(const MailInfo &info, QObject *parent);
    ~KvSmtpClient() override;

    // Starts one dialogue when idle; ignored while a dialogue runs.
    void SendEmail(const QString &subject, const QString &body);
    // Adds or replaces an attachment of the next mail; an empty name is ignored.
    // The attachments are dropped when the dialogue that carried them ends.
    void AppendFile(const QString &name, const QByteArray &data);
    int GetEmailState();
    ErrorCode GetErrorCode() const;
    // The recipients the server refused for good in the last dialogue (RCPT
    // TO answered 5xx), in their order; read after SendResultSig. A mail
    // goes to the recipients the server took (any 2xx), and fails only when
    // it took none.
    QStringList RefusedRecipients() const;
    // The recipients the server turned away for now in the last dialogue
    // (RCPT TO answered 4xx other than 421), in their order: the mail must be
    // sent to them again later. One answered 452 (too many recipients) is
    // asked again in a further transaction after the mail went to the
    // others, and is named here only when that did not take it either.
    QStringList DeferredRecipients() const;
    // True when the last dialogue failed because the server refused every
    // recipient for good (the mail went to none, and none is named by
    // DeferredRecipients); false when it failed in another way, with or
    // without some recipients refused before, or when some were only turned
    // away for now.
    bool AllRecipientsRefused() const;
    void Interrupting();
    void ConnectToHost();
    void Login();
    void SendMailContent();
    void Quit();
    void EmitResultSig();

    // Trust anchors used beside the system's for the server certificate (a
    // private mail server's CA). No effect on a plain TCP client.
    void AddCaCertificates(const QList<QSslCertificate> &certificates);

Q_SIGNALS:
    void error(KvSmtpClient::SmtpError errorType);
    // Before SendResultSig, when the server refused some of the recipients
    // and took the others: the refused addresses.
    void RecipientsRefused(const QStringList &addresses);
    void SendResultSig(bool res);

private Q_SLOTS:
    void SocketReadyRead();
    void SocketStateChanged(QAbstractSocket::SocketState state);
    void SocketError(QAbstractSocket::SocketError socketError);
    void SocketEncrypted();

private:
    void Init();
    void CreateConnect();
    void SetState(ClientState state);
    void ProcessResponse();
    void SendMessage(const QString &text);
    void EditMail();
    void EmitErrorSig(SmtpError error);

    void startPhaseTimer();
    bool refuseUnsafeMail();
    void recipientRefused(int code, const QByteArray &reply);

    QTcpSocket *m_socket = nullptr;
    ClientState m_state = SMTP_UnconnectedState;
    int m_kind = 0;
    bool m_connected = false;
    bool m_authenticated = false;
    bool m_mailSent = false;
    int m_replyCode = 0;
    QStringList m_recipients;
    // The recipients the current transaction asks for (all of them at
    // first, then those a 452 left for a further transaction).
    QStringList m_transactionRecipients;
    QStringList m_laterRecipients;
    QStringList m_deferredRecipients;
    int m_recipientCursor = 0;
    int m_recipientsTaken = 0;
    QStringList m_refusedRecipients;
    bool m_allRecipientsRefused = false;
    int m_lastRefusalCode = 0;
    ErrorCode m_errorCode = NoError;
    QTimer m_timer;
    MailInfo m_info;
    QString m_subject;
    QString m_body;
    QMap<QString, QByteArray> m_files;
    QByteArray m_replyBuffer;
    QList<QSslCertificate> m_extraCaCertificates;
};
