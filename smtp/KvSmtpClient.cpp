#include "KvSmtpClient.h"

#include "KvClock.h"
#include "internal/KvSmtpWire.h"

#include <QDebug>
#include <QMetaEnum>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

namespace {

// Each phase (connect, authenticate, send) gets this long.
constexpr int kPhaseTimeoutMs = 60000;
constexpr quint16 kImplicitTlsPort = 465;

// Effective connection kinds.
constexpr int kPlainKind = 0;
constexpr int kImplicitTlsKind = 1;
constexpr int kStartTlsKind = 2;
constexpr int kUnknownKind = -1;

constexpr int kGreetingOk = 220;
constexpr int kActionOk = 250;
// The positive completion replies (RFC 5321 4.2.1), and the one of too
// many recipients for this transaction.
constexpr int kFirstPositive = 200;
constexpr int kLastPositive = 299;
constexpr int kTooManyRecipients = 452;
constexpr int kReadyForTls = 220;
constexpr int kAuthOk = 235;
constexpr int kAuthContinue = 334;
constexpr int kStartMailInput = 354;
// The server closes the channel: no further recipient can be asked.
constexpr int kServiceClosing = 421;

constexpr char kHeloName[] = "localhost";

template <typename E>
const char *enumName(E value)
{
    const char *key = QMetaEnum::fromType<E>().valueToKey(int(value));
    return key ? key : "?";
}

} // namespace

KvSmtpClient::KvSmtpClient(const MailInfo &info, QObject *parent)
    : QObject(parent)
    , m_info(info)
{
    Init();
    CreateConnect();
}

KvSmtpClient::~KvSmtpClient()
{
    // No socket signal may reach a half-destroyed client.
    m_timer.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void KvSmtpClient::Init()
{
    switch (m_info.encryption) {
    case TcpConnection:
    case SslConnection:
    case TlsConnection:
        m_kind = m_info.encryption;
        break;
    case Automatic:
        m_kind = m_info.port == kImplicitTlsPort ? kImplicitTlsKind : kStartTlsKind;
        break;
    default:
        // An unknown kind is refused when a mail is sent: guessing one could
        // send the password unencrypted.
        m_kind = kUnknownKind;
        break;
    }

    if (m_info.encryption == SslConnection || m_info.encryption == TlsConnection
        || m_info.encryption == Automatic)
        m_socket = new QSslSocket(this);
    else
        m_socket = new QTcpSocket(this);

    m_recipients.clear();
    for (const QString &r : qAsConst(m_info.receivers)) {
        if (!r.isEmpty())
            m_recipients.append(r);
    }

    m_timer.setSingleShot(true);
    m_timer.setInterval(kv::scaledMs(kPhaseTimeoutMs));
}

void KvSmtpClient::CreateConnect()
{
    qRegisterMetaType<QAbstractSocket::SocketState>("QAbstractSocket::SocketState");
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");

    connect(m_socket, &QAbstractSocket::stateChanged, this, &KvSmtpClient::SocketStateChanged,
            Qt::DirectConnection);
    connect(m_socket, &QIODevice::readyRead, this, &KvSmtpClient::SocketReadyRead,
            Qt::DirectConnection);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &KvSmtpClient::SocketError,
            Qt::DirectConnection);
    connect(this, &KvSmtpClient::error, this, [this] {
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->abort();
    }, Qt::DirectConnection);
    if (m_kind == kStartTlsKind) {
        connect(static_cast<QSslSocket *>(m_socket), &QSslSocket::encrypted, this,
                &KvSmtpClient::SocketEncrypted, Qt::DirectConnection);
    }
    connect(&m_timer, &QTimer::timeout, this, [this] { EmitErrorSig(SMTP_TimeOut); },
            Qt::DirectConnection);
}

void KvSmtpClient::SendEmail(const QString &subject, const QString &body)
{
    if (m_state != SMTP_UnconnectedState)
        return;
    if (refuseUnsafeMail())
        return;
    m_subject = subject;
    m_body = body;
    m_errorCode = NoError;
    m_connected = false;
    m_authenticated = false;
    m_mailSent = false;
    m_replyCode = 0;
    m_refusedRecipients.clear();
    m_deferredRecipients.clear();
    m_laterRecipients.clear();
    m_transactionRecipients = m_recipients;
    m_allRecipientsRefused = false;
    m_replyBuffer.clear();
    // Timer first: the socket may fail (and end the dialogue) inside connectToHost.
    startPhaseTimer();
    SetState(SMTP_ConnectingState);
}

void KvSmtpClient::AppendFile(const QString &name, const QByteArray &data)
{
    if (name.isEmpty())
        return;
    m_files.insert(name, data);
}

int KvSmtpClient::GetEmailState() { return int(m_state); }

KvSmtpClient::ErrorCode KvSmtpClient::GetErrorCode() const { return m_errorCode; }

QStringList KvSmtpClient::RefusedRecipients() const { return m_refusedRecipients; }

QStringList KvSmtpClient::DeferredRecipients() const { return m_deferredRecipients; }

bool KvSmtpClient::AllRecipientsRefused() const { return m_allRecipientsRefused; }

void KvSmtpClient::Interrupting()
{
    if (m_state != SMTP_UnconnectedState)
        EmitErrorSig(SMTP_UserTermination);
}

void KvSmtpClient::ConnectToHost()
{
    if (m_state != SMTP_UnconnectedState)
        return;
    if (m_kind == kUnknownKind) {
        refuseUnsafeMail();
        return;
    }
    m_replyBuffer.clear();
    startPhaseTimer();
    SetState(SMTP_ConnectingState);
}

void KvSmtpClient::Login()
{
    if (m_connected && !m_authenticated) {
        startPhaseTimer();
        SetState(m_kind == kImplicitTlsKind ? SMTP_AUTH_PLAIN_0 : SMTP_AUTH_LOGIN_0);
    }
}

void KvSmtpClient::SendMailContent()
{
    if (m_connected) {
        startPhaseTimer();
        SetState(SMTP_MAIL_0_FROM);
    }
}

void KvSmtpClient::Quit() { SetState(SMTP_DisconnectingState); }

void KvSmtpClient::EmitResultSig()
{
    bool result = false;
    if (!m_connected)
        m_errorCode = ConnectionError;
    else if (!m_authenticated)
        m_errorCode = AuthenticationError;
    else if (!m_mailSent)
        m_errorCode = MailSendingError;
    else
        result = m_errorCode == NoError;
    if (result && !m_refusedRecipients.isEmpty())
        emit RecipientsRefused(m_refusedRecipients);
    emit SendResultSig(result);
}

void KvSmtpClient::AddCaCertificates(const QList<QSslCertificate> &certificates)
{
    auto *ssl = qobject_cast<QSslSocket *>(m_socket);
    if (!ssl)
        return;
    // Setting a CA list switches off Qt's on-demand use of the system store,
    // so the system's anchors are listed explicitly beside the extra ones.
    // Reading the system store takes tens of milliseconds: once per process.
    static const QList<QSslCertificate> systemCertificates = QSslConfiguration::systemCaCertificates();
    m_extraCaCertificates += certificates;
    QSslConfiguration conf = ssl->sslConfiguration();
    conf.setCaCertificates(systemCertificates + m_extraCaCertificates);
    ssl->setSslConfiguration(conf);
}

void KvSmtpClient::startPhaseTimer() { m_timer.start(kv::scaledMs(kPhaseTimeoutMs)); }

bool KvSmtpClient::refuseUnsafeMail()
{
    SmtpError fault = SMTP_MailSendingError;
    if (m_kind == kUnknownKind) {
        qWarning().noquote() << "SMTP: unknown connection type" << m_info.encryption << "- mail not sent";
        m_errorCode = ConnectionError;
        fault = SMTP_ConnectionError;
    } else if (!kvsmtp::isSafeAddress(m_info.userName)) {
        qWarning() << "SMTP: sender address contains a line break, control character or angle bracket"
                   << "- mail not sent";
        m_errorCode = MailSendingError;
    } else {
        const auto bad = std::find_if(m_recipients.cbegin(), m_recipients.cend(),
                                      [](const QString &r) { return !kvsmtp::isSafeAddress(r); });
        if (bad == m_recipients.cend())
            return false;
        qWarning() << "SMTP: recipient" << *bad
                   << "contains a line break, control character or angle bracket - mail not sent";
        m_errorCode = MailSendingError;
    }
    // The refused mail takes its attachments with it, as a sent one does.
    m_files.clear();
    EmitErrorSig(fault);
    emit SendResultSig(false);
    return true;
}

void KvSmtpClient::SetState(ClientState state)
{
    m_state = state;
    qDebug().noquote() << "SetState" << "State:" << enumName(state);

    switch (state) {
    case SMTP_UnconnectedState:
    case SMTP_ConnectedState:
    case SMTP_TLS_ENCRYPT:
        break;
    case SMTP_ConnectingState:
        if (m_kind == kImplicitTlsKind) {
            static_cast<QSslSocket *>(m_socket)->connectToHostEncrypted(
                m_info.server, m_info.port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
        } else {
            m_socket->connectToHost(m_info.server, m_info.port, QIODevice::ReadWrite,
                                    QAbstractSocket::AnyIPProtocol);
        }
        break;
    case SMTP_EHLO_State:
    case SMTP_TLS_EHLO:
        SendMessage(QStringLiteral("EHLO %1").arg(QLatin1String(kHeloName)));
        break;
    case SMTP_TLS_State:
        SendMessage(QStringLiteral("STARTTLS"));
        break;
    case SMTP_READY_Connected:
        m_timer.stop();
        m_connected = true;
        if (!m_authenticated) {
            startPhaseTimer();
            SetState(m_kind == kImplicitTlsKind ? SMTP_AUTH_PLAIN_0 : SMTP_AUTH_LOGIN_0);
        }
        break;
    case SMTP_AUTH_PLAIN_0: {
        QByteArray plain;
        plain += '\0';
        plain += m_info.userName.toUtf8();
        plain += '\0';
        plain += m_info.password.toUtf8();
        SendMessage(QStringLiteral("AUTH PLAIN ") + QString::fromLatin1(plain.toBase64()));
        break;
    }
    case SMTP_AUTH_LOGIN_0:
        SendMessage(QStringLiteral("AUTH LOGIN"));
        break;
    case SMTP_AUTH_LOGIN_1_USER:
        SendMessage(QString::fromLatin1(m_info.userName.toUtf8().toBase64()));
        break;
    case SMTP_AUTH_LOGIN_2_PASS:
        SendMessage(QString::fromLatin1(m_info.password.toUtf8().toBase64()));
        break;
    case SMTP_READY_Authenticated:
        m_timer.stop();
        m_authenticated = true;
        if (m_connected) {
            startPhaseTimer();
            SetState(SMTP_MAIL_0_FROM);
        }
        break;
    case SMTP_MAIL_0_FROM:
        SendMessage(QStringLiteral("MAIL FROM: <%1>").arg(m_info.userName));
        break;
    case SMTP_MAIL_1_RCPT_INIT:
        m_recipientCursor = 0;
        m_recipientsTaken = 0;
        m_lastRefusalCode = 0;
        if (!m_mailSent) {
            m_refusedRecipients.clear();
            m_deferredRecipients.clear();
            m_laterRecipients.clear();
            m_transactionRecipients = m_recipients;
            m_allRecipientsRefused = false;
        }
        SetState(SMTP_MAIL_2_RCPT);
        break;
    case SMTP_MAIL_2_RCPT:
        if (m_recipientCursor >= m_transactionRecipients.size()) {
            // Fault change: one refused recipient no longer ends the mail for
            // the others the server took; it fails only when none was taken,
            // with the error of the last refusal.
            if (!m_transactionRecipients.isEmpty() && m_recipientsTaken == 0) {
                // What a 452 left takes no further transaction: none went.
                m_deferredRecipients += m_laterRecipients;
                m_laterRecipients.clear();
                if (m_mailSent) {
                    // A further transaction that took nobody: the mail went
                    // to the others before.
                    SetState(SMTP_DisconnectingState);
                } else {
                    // Refused, all of them, only when none is to be sent
                    // to again: one turned away for now keeps the mail.
                    m_allRecipientsRefused = m_deferredRecipients.isEmpty();
                    EmitErrorSig(m_lastRefusalCode >= 500 ? SMTP_ClientError : SMTP_ServerError);
                }
            } else
                SetState(SMTP_MAIL_3_DATA);
        } else {
            SendMessage(QStringLiteral("RCPT TO: <%1>").arg(m_transactionRecipients.at(m_recipientCursor)));
            ++m_recipientCursor;
        }
        break;
    case SMTP_MAIL_3_DATA:
        SendMessage(QStringLiteral("DATA"));
        break;
    case SMTP_MAIL_4_SEND_DATA:
        EditMail();
        qDebug().noquote() << "Socket [send]: .";
        m_socket->write("\r\n.\r\n");
        break;
    case SMTP_READY_MailSent:
        m_timer.stop();
        m_mailSent = true;
        // Recipients a 452 (too many recipients) left are asked for in a
        // further transaction of the same session (RFC 5321 4.5.3.1.10).
        if (!m_laterRecipients.isEmpty()) {
            m_transactionRecipients = m_laterRecipients;
            m_laterRecipients.clear();
            startPhaseTimer();
            SetState(SMTP_MAIL_0_FROM);
            break;
        }
        SetState(SMTP_DisconnectingState);
        break;
    case SMTP_DisconnectingState:
        SendMessage(QStringLiteral("QUIT"));
        m_socket->disconnectFromHost();
        break;
    }
}

void KvSmtpClient::ProcessResponse()
{
    const int code = m_replyCode;
    switch (m_state) {
    case SMTP_ConnectedState:
        if (code == kGreetingOk)
            SetState(SMTP_EHLO_State);
        else
            EmitErrorSig(SMTP_ServerError);
        break;
    case SMTP_EHLO_State:
        if (code == kActionOk)
            SetState(m_kind == kStartTlsKind ? SMTP_TLS_State : SMTP_READY_Connected);
        else
            EmitErrorSig(SMTP_ServerError);
        break;
    case SMTP_TLS_State:
        if (code == kReadyForTls) {
            SetState(SMTP_TLS_ENCRYPT);
            // Plain text that came after the 220 must not be read as an
            // answer once the connection is encrypted (RFC 3207 section 6).
            m_replyBuffer.clear();
            static_cast<QSslSocket *>(m_socket)->startClientEncryption();
        } else {
            EmitErrorSig(SMTP_ServerError);
        }
        break;
    case SMTP_TLS_EHLO:
        if (code == kActionOk)
            SetState(SMTP_READY_Connected);
        else
            EmitErrorSig(SMTP_ServerError);
        break;
    case SMTP_AUTH_PLAIN_0:
    case SMTP_AUTH_LOGIN_2_PASS:
        if (code == kAuthOk)
            SetState(SMTP_READY_Authenticated);
        else
            EmitErrorSig(SMTP_AuthenticationError);
        break;
    case SMTP_AUTH_LOGIN_0:
        if (code == kAuthContinue)
            SetState(SMTP_AUTH_LOGIN_1_USER);
        else
            EmitErrorSig(SMTP_AuthenticationError);
        break;
    case SMTP_AUTH_LOGIN_1_USER:
        if (code == kAuthContinue)
            SetState(SMTP_AUTH_LOGIN_2_PASS);
        else
            EmitErrorSig(SMTP_AuthenticationError);
        break;
    case SMTP_MAIL_0_FROM:
        if (code == kActionOk)
            SetState(SMTP_MAIL_1_RCPT_INIT);
        else
            EmitErrorSig(SMTP_MailSendingError);
        break;
    case SMTP_MAIL_2_RCPT:
        // Fault change: every 2yz takes the recipient (RFC 5321 3.4: 251
        // "will forward" and 252 "cannot verify, will try" are acceptances),
        // where only 250 did and a 251 ended the whole mail.
        if (code >= kFirstPositive && code <= kLastPositive) {
            ++m_recipientsTaken;
            SetState(SMTP_MAIL_2_RCPT);
        } else
            EmitErrorSig(SMTP_MailSendingError);
        break;
    case SMTP_MAIL_3_DATA:
        if (code == kStartMailInput)
            SetState(SMTP_MAIL_4_SEND_DATA);
        else
            EmitErrorSig(SMTP_MailSendingError);
        break;
    case SMTP_MAIL_4_SEND_DATA:
        if (code == kActionOk)
            SetState(SMTP_READY_MailSent);
        else
            EmitErrorSig(SMTP_MailSendingError);
        break;
    default:
        // No reply is awaited here (the answer to QUIT, for one).
        break;
    }
}

void KvSmtpClient::SendMessage(const QString &text)
{
    // Credentials never reach the log.
    if (m_state == SMTP_AUTH_PLAIN_0)
        qDebug().noquote() << "Socket [send]:" << "AUTH PLAIN ";
    else if (m_state != SMTP_AUTH_LOGIN_1_USER && m_state != SMTP_AUTH_LOGIN_2_PASS)
        qDebug().noquote() << "Socket [send]:" << text;
    m_socket->write(text.toUtf8() + "\r\n");
}

void KvSmtpClient::EditMail()
{
    kvsmtp::MailContent mail;
    mail.senderName = m_info.sender;
    mail.senderAddress = m_info.userName;
    mail.recipients = m_recipients;
    mail.subject = m_subject;
    mail.body = m_body;
    mail.attachments = m_files;
    const QByteArray message = kvsmtp::buildMessage(mail);
    qDebug().noquote() << "Socket [send]: message of" << message.size() << "bytes,"
                       << m_files.size() << "attachments";
    m_socket->write(message);
}

void KvSmtpClient::EmitErrorSig(SmtpError error)
{
    qDebug().noquote() << "[emit Error]" << enumName(error);
    m_timer.stop();
    // A further transaction for what a 452 left that fails: the mail went to
    // the others, and these must be sent to again.
    if (m_mailSent && m_state >= SMTP_MAIL_0_FROM && m_state <= SMTP_MAIL_4_SEND_DATA) {
        for (const QString &address : m_transactionRecipients + m_laterRecipients) {
            if (!m_refusedRecipients.contains(address) && !m_deferredRecipients.contains(address))
                m_deferredRecipients.append(address);
        }
        m_laterRecipients.clear();
    }
    emit this->error(error);
}

void KvSmtpClient::SocketReadyRead()
{
    if (!m_socket->isOpen()) {
        EmitErrorSig(SMTP_SocketError);
        return;
    }
    m_replyBuffer += m_socket->readAll();
    QByteArray line;
    QByteArray last;
    bool haveLine = false;
    while (kvsmtp::takeLine(&m_replyBuffer, &line)) {
        qDebug().noquote() << "Socket [read]:" << QString::fromUtf8(line);
        last = line;
        haveLine = true;
    }
    if (kvsmtp::lineOverflowed(m_replyBuffer)) {
        qWarning() << "SMTP: reply line longer than" << kvsmtp::kMaxReplyLineBytes << "bytes";
        m_replyBuffer.clear();
        EmitErrorSig(SMTP_ServerError);
        return;
    }
    if (!haveLine)
        return;
    const kvsmtp::ReplyLine reply = kvsmtp::parseReplyLine(last);
    if (!reply.final)
        return;
    m_replyCode = reply.code;
    const bool refusal = m_replyCode >= 400 && m_replyCode <= 599;
    if (refusal && m_state == SMTP_MAIL_2_RCPT && m_replyCode != kServiceClosing)
        recipientRefused(m_replyCode, last);
    else if (m_replyCode >= 400 && m_replyCode <= 499)
        EmitErrorSig(SMTP_ServerError);
    else if (m_replyCode >= 500 && m_replyCode <= 599)
        EmitErrorSig(SMTP_ClientError);
    else
        ProcessResponse();
}

void KvSmtpClient::recipientRefused(int code, const QByteArray &reply)
{
    const QString address = m_transactionRecipients.value(m_recipientCursor - 1);
    // A 4yz turns the recipient away for now, not for good: 452 for this
    // transaction only (asked again in the next), any other until later.
    if (code == kTooManyRecipients)
        m_laterRecipients.append(address);
    else if (code < 500)
        m_deferredRecipients.append(address);
    else
        m_refusedRecipients.append(address);
    m_lastRefusalCode = code;
    qWarning().noquote() << "SMTP: recipient" << address << "refused:" << QString::fromUtf8(reply);
    SetState(SMTP_MAIL_2_RCPT);
}

void KvSmtpClient::SocketStateChanged(QAbstractSocket::SocketState state)
{
    qDebug() << "Socket [State]:" << state;
    if (state == QAbstractSocket::ConnectedState) {
        SetState(SMTP_ConnectedState);
    } else if (state == QAbstractSocket::UnconnectedState) {
        // One result per dialogue, even if the socket repeats itself.
        if (m_state == SMTP_UnconnectedState)
            return;
        m_timer.stop();
        SetState(SMTP_UnconnectedState);
        m_replyBuffer.clear();
        // A long-lived client must not carry this mail's files into the next one.
        m_files.clear();
        EmitResultSig();
    }
}

void KvSmtpClient::SocketError(QAbstractSocket::SocketError socketError)
{
    qDebug() << "Socket [ERROR]:" << socketError << m_socket->errorString();
    EmitErrorSig(SMTP_SocketError);
}

void KvSmtpClient::SocketEncrypted()
{
    if (m_state == SMTP_TLS_ENCRYPT)
        SetState(SMTP_TLS_EHLO);
}
