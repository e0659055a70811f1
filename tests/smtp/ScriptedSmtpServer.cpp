/*
 * Plays the server side of an SMTP dialogue from a table holding one reply per step, driven by the
 * Qt event loop. A new connection resets the parsing state and triggers the greeting; after that,
 * incoming bytes are cut into command lines or, once DATA is let through, into mail text, and what
 * is recognised is answered from the table. Table replies pass through one routine that handles
 * silence and hang-ups and hands the rest to a chunk writer, which pauses between chunks. One
 * client is current at a time, and a newer connection takes its place.
 */
#include "ScriptedSmtpServer.h"

#include <QTimer>

namespace {
constexpr int kChunkPauseMs = 40;
}

ScriptedSmtpServer::ScriptedSmtpServer(QObject *parent)
    : QTcpServer(parent)
{
    m_replies[Greeting] = say("220 scripted ESMTP\r\n");
    m_replies[Ehlo] = say("250-scripted\r\n250-AUTH LOGIN PLAIN\r\n250 STARTTLS\r\n");
    m_replies[StartTls] = say("220 go ahead\r\n");
    m_replies[AuthLogin] = say("334 VXNlcm5hbWU6\r\n");
    m_replies[User] = say("334 UGFzc3dvcmQ6\r\n");
    m_replies[Pass] = say("235 2.7.0 accepted\r\n");
    m_replies[AuthPlain] = say("235 2.7.0 accepted\r\n");
    m_replies[MailFrom] = say("250 sender ok\r\n");
    m_replies[RcptTo] = say("250 recipient ok\r\n");
    m_replies[Data] = say("354 go on\r\n");
    m_replies[EndOfData] = say("250 queued\r\n");
    m_replies[Quit] = say("221 bye\r\n");
}

bool ScriptedSmtpServer::start() { return listen(QHostAddress::LocalHost, 0); }

void ScriptedSmtpServer::setReply(Step step, const Reply &reply) { m_replies[step] = reply; }

void ScriptedSmtpServer::setRecipientReply(const QByteArray &address, const Reply &reply)
{
    m_recipientReplies[address] = reply;
}

void ScriptedSmtpServer::setTls(const QSslCertificate &certificate, const QSslKey &key)
{
    m_certificate = certificate;
    m_key = key;
}

void ScriptedSmtpServer::incomingConnection(qintptr descriptor)
{
    ++connections;
    if (m_client)
        m_client->deleteLater();
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    m_client = socket;
    m_buffer.clear();
    // The parser starts afresh for each connection, while the public lists and counters keep
    // growing across them.
    m_inData = false;
    m_awaiting = Greeting;
    if (!m_certificate.isNull()) {
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
    }
    connect(socket, &QIODevice::readyRead, this, &ScriptedSmtpServer::onReadyRead);
    answer(Greeting);
}

void ScriptedSmtpServer::onReadyRead()
{
    if (!m_client)
        return;
    m_buffer += m_client->readAll();
    for (;;) {
        if (m_inData) {
            // The terminator is five bytes: for "Hi\r\n.\r\n" end is 2, "Hi" is stored and 7 bytes
            // go, so a command sent right behind the mail stays in the buffer.
            const int end = m_buffer.indexOf("\r\n.\r\n");
            if (end < 0)
                return;
            messages.append(m_buffer.left(end));
            m_buffer.remove(0, end + 5);
            m_inData = false;
            answer(EndOfData);
            continue;
        }
        const int eol = m_buffer.indexOf("\r\n");
        if (eol < 0)
            return;
        const QByteArray line = m_buffer.left(eol);
        m_buffer.remove(0, eol + 2);
        handleLine(line);
        // A hang-up reply clears m_client inside handleLine; a further buffered line would then
        // reach abort() through a null pointer.
        if (!m_client)
            return;
    }
}

void ScriptedSmtpServer::handleLine(const QByteArray &line)
{
    commands.append(line);
    if (m_pendingChunks > 0)
        ++earlyCommands;
    const QByteArray upper = line.toUpper();
    // Credential lines are recognised by position, before any verb is compared, because their
    // base64 text is arbitrary. Greeting in m_awaiting means that no credential is expected.
    if (m_awaiting == User) {
        m_awaiting = Pass;
        answer(User);
    } else if (m_awaiting == Pass) {
        m_awaiting = Greeting;
        answer(Pass);
    } else if (upper.startsWith("EHLO")) {
        answer(Ehlo);
    } else if (upper == "STARTTLS") {
        answer(StartTls);
    } else if (upper == "AUTH LOGIN") {
        m_awaiting = User;
        answer(AuthLogin);
    } else if (upper.startsWith("AUTH PLAIN")) {
        answer(AuthPlain);
    } else if (upper.startsWith("MAIL FROM")) {
        answer(MailFrom);
    } else if (upper.startsWith("RCPT TO")) {
        const int open = line.indexOf('<');
        const int close = line.lastIndexOf('>');
        const QByteArray address = open >= 0 && close > open ? line.mid(open + 1, close - open - 1) : QByteArray();
        answer(m_recipientReplies.value(address, m_replies.value(RcptTo)), RcptTo);
    } else if (upper == "DATA") {
        // Data mode only when the script lets DATA through.
        m_inData = m_replies[Data].chunks.value(0).startsWith("354");
        answer(Data);
    } else if (upper == "QUIT") {
        answer(Quit);
        if (m_client)
            m_client->disconnectFromHost();
    } else {
        writeChunks({"500 unknown command\r\n"}, false);
    }
}

void ScriptedSmtpServer::answer(Step step) { answer(m_replies.value(step), step); }

void ScriptedSmtpServer::answer(const Reply &reply, Step step)
{
    if (reply.silent)
        return;
    if (reply.close) {
        m_client->abort();
        // Deleted later because this can run inside the socket's own readyRead signal.
        m_client->deleteLater();
        m_client = nullptr;
        return;
    }
    writeChunks(reply.chunks, step == StartTls && !m_certificate.isNull());
}

void ScriptedSmtpServer::writeChunks(QList<QByteArray> chunks, bool thenEncrypt)
{
    if (!m_client)
        return;
    if (chunks.isEmpty()) {
        if (thenEncrypt)
            m_client->startServerEncryption();
        return;
    }
    m_client->write(chunks.takeFirst());
    m_client->flush();
    // Encryption starts only after the last chunk, so the whole STARTTLS reply leaves as plain
    // text.
    if (chunks.isEmpty()) {
        if (thenEncrypt)
            m_client->startServerEncryption();
        return;
    }
    // Counts the pauses in progress; handleLine reads it to spot a client that speaks before the
    // reply is complete.
    ++m_pendingChunks;
    QTimer::singleShot(kChunkPauseMs, this, [this, chunks, thenEncrypt] {
        --m_pendingChunks;
        writeChunks(chunks, thenEncrypt);
    });
}
