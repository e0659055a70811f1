#pragma once
// A scripted SMTP server inside the test process, for what a real server
// will not do on request: replies split across reads, bare codes, refusals
// at a chosen step, silence, dropped connections, plain text before TLS.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

class ScriptedSmtpServer : public QTcpServer {
    Q_OBJECT
public:
    enum Step {
        Greeting,
        Ehlo,
        StartTls,
        AuthLogin,
        AuthPlain,
        User,
        Pass,
        MailFrom,
        RcptTo,
        Data,
        EndOfData,
        Quit,
    };
    struct Reply {
        // Written one after the other with a pause, so that the client sees
        // them in separate reads.
        QList<QByteArray> chunks;
        bool silent = false;  // never answer
        bool close = false;   // drop the connection instead of answering
    };
    static Reply say(const QByteArray &text) { return Reply{{text}, false, false}; }
    static Reply silence() { return Reply{{}, true, false}; }
    static Reply hangUp() { return Reply{{}, false, true}; }

    explicit ScriptedSmtpServer(QObject *parent = nullptr);
    // Listens on 127.0.0.1 on a port the system picks.
    bool start();
    void setReply(Step step, const Reply &reply);
    // The reply to RCPT TO for one address (the text between the brackets),
    // in place of the RcptTo step's.
    void setRecipientReply(const QByteArray &address, const Reply &reply);
    // Answers STARTTLS and then encrypts with this certificate.
    void setTls(const QSslCertificate &certificate, const QSslKey &key);

    // Command lines received, over all connections, in order.
    QList<QByteArray> commands;
    // Mail data received (transparency still applied), one per accepted DATA.
    QList<QByteArray> messages;
    int connections = 0;
    // Commands that arrived while a split reply was still being written.
    int earlyCommands = 0;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void onReadyRead();
    void handleLine(const QByteArray &line);
    void answer(Step step);
    void answer(const Reply &reply, Step step);
    void writeChunks(QList<QByteArray> chunks, bool thenEncrypt);

    QMap<Step, Reply> m_replies;
    QMap<QByteArray, Reply> m_recipientReplies;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QPointer<QSslSocket> m_client;
    QByteArray m_buffer;
    bool m_inData = false;
    Step m_awaiting = Greeting;  // AuthLogin: the next lines are User, then Pass
    int m_pendingChunks = 0;
};
