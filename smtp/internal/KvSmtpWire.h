#pragma once
// What the SMTP client puts on and takes off the wire, without a socket:
// reply lines in, reply codes out; mail fields in, the DATA bytes out.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace kvsmtp {

// Longest reply line accepted. RFC 5321 allows 512 octets; a server that sends
// far more without a line end is broken or hostile, and the buffer must not grow.
constexpr int kMaxReplyLineBytes = 4096;

// The boundary of the multipart message, unless the body text holds it.
constexpr char kBoundary[] = "kvboundary";

// Reply lines: the client appends what it read to a buffer and takes out
// complete lines; a partial line stays in the buffer for the next read.
// The next complete line, line ending removed; false when none is complete.
bool takeLine(QByteArray *buffer, QByteArray *line);
// The buffer holds a partial line longer than kMaxReplyLineBytes.
bool lineOverflowed(const QByteArray &buffer);

struct ReplyLine {
    // The line ends its reply: the bare three-digit code (RFC 5321 4.2) or the
    // code followed by a blank. "250-..." continues the reply.
    bool final = false;
    // The first three characters as a number; 0 when they are not one.
    int code = 0;
};
ReplyLine parseReplyLine(const QByteArray &line);

// An address may go into MAIL FROM/RCPT TO and the headers only when it can
// neither end the command line nor close the angle brackets around it.
bool isSafeAddress(const QString &address);

// Unstructured header text (Subject): line breaks and other control
// characters become blanks; then as it is when it is short printable ASCII,
// otherwise RFC 2047 encoded-words, folded.
QByteArray encodeHeaderText(const QString &text);
// The display name of the From header, made one line as above: a plain
// phrase of atoms or encoded-words.
QByteArray encodeDisplayName(const QString &name);
// A MIME parameter ("name", "filename"): quoted when the value is short safe
// ASCII, otherwise RFC 2231 UTF-8 with continuations (every byte kept).
QByteArray encodeParameter(const QByteArray &attribute, const QString &value);

// Standard Base64 in lines of at most 76 characters joined by CR LF.
QByteArray base64Lines(const QByteArray &data);
// Every CR, LF and CR LF becomes CR LF: a bare CR or LF must never reach the
// server, where it could be read as the end of the data (SMTP smuggling).
QByteArray toCrlf(const QByteArray &text);
// Doubles a period at the start of the text and after every line feed.
QByteArray dotStuff(const QByteArray &text);
// kBoundary, or kBoundary with a random suffix when the body holds it.
QByteArray chooseBoundary(const QByteArray &body);

struct MailContent {
    QString senderName;
    QString senderAddress;
    QStringList recipients;
    QString subject;
    QString body;
    QMap<QString, QByteArray> attachments;
};
// The bytes sent after DATA was accepted, transparency applied, ending with
// the closing delimiter and no line end (the end-of-data line follows).
QByteArray buildMessage(const MailContent &mail);

} // namespace kvsmtp
