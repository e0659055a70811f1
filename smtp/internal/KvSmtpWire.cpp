/*
 * Turns server reply bytes into lines and codes, and mail fields into the bytes that follow DATA.
 * No state is kept between calls: the caller owns the receive buffer, drains it with takeLine,
 * passes the line to parseReplyLine and tests what is left with lineOverflowed. In the other
 * direction buildMessage brings the body to CR LF, picks a boundary that body does not hold,
 * encodes the fields with the helpers above it, and applies dotStuff last, over the finished text.
 */
#include "internal/KvSmtpWire.h"

#include <QRandomGenerator>

namespace kvsmtp {
namespace {

constexpr int kReplyCodeLength = 3;
constexpr int kBase64LineChars = 76;
// UTF-8 bytes per encoded-word: 39 bytes give 52 Base64 characters, so a
// word stays well inside the 75 characters RFC 2047 allows.
constexpr int kEncodedWordBytes = 39;
// Longer plain values are encoded so that header lines stay short.
constexpr int kMaxPlainHeaderChars = 64;
// Characters of the percent-encoded value per RFC 2231 section.
constexpr int kParameterSectionChars = 60;
// The blank after the line end marks the next line as a continuation; without it a reader would
// take that line for a new header.
constexpr char kFoldingBreak[] = "\r\n ";

bool isPrintableAscii(QChar c)
{
    return c.unicode() >= 0x20 && c.unicode() <= 0x7e;
}

bool isAtext(QChar c)
{
    static const QByteArray specials = "!#$%&'*+-/=?^_`{|}~";
    const ushort u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
        return true;
    // The range test comes before the narrowing: U+012B cut to a char would be 0x2B and pass as
    // '+'.
    return u < 0x80 && specials.contains(char(u));
}

// RFC 5987 attr-char: what may stand unencoded in an extended parameter value.
bool isAttrChar(char c)
{
    // The apostrophe, asterisk and percent sign are left out because the extended syntax uses them
    // itself; in a value they become %27, %2A and %25.
    static const QByteArray extra = "!#$&+-.^_`|~";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || extra.contains(c);
}

// Encoded-words of whole characters, folded onto continuation lines.
QByteArray encodedWords(const QString &text)
{
    QList<QByteArray> words;
    QByteArray chunk;
    // Working on code points keeps a surrogate pair together, so no character is split between two
    // words.
    const QVector<uint> codePoints = text.toUcs4();
    for (uint cp : codePoints) {
        const QByteArray bytes = QString::fromUcs4(&cp, 1).toUtf8();
        // Tested before appending: 13 three-byte characters fill the 39 bytes exactly and the 14th
        // opens a new word. With 12 characters of framing a full word is 64 long.
        if (!chunk.isEmpty() && chunk.size() + bytes.size() > kEncodedWordBytes) {
            words.append(chunk);
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words.append(chunk);

    QByteArray out;
    for (const QByteArray &w : qAsConst(words)) {
        // Decoders drop white space between neighbouring encoded-words, so the fold adds nothing
        // to the text read back.
        if (!out.isEmpty())
            out += kFoldingBreak;
        out += "=?utf-8?B?" + w.toBase64() + "?=";
    }
    return out;
}

// Header texts are one line: a line break or other control character inside
// them becomes a blank (a run of CR and LF one blank), whatever the encoding.
QString singleLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        if (u == '\r' || u == '\n') {
            while (i + 1 < text.size() && (text.at(i + 1) == QLatin1Char('\r') || text.at(i + 1) == QLatin1Char('\n')))
                ++i;
            out += QLatin1Char(' ');
        } else if (u < 0x20 || u == 0x7f) {
            out += QLatin1Char(' ');
        } else {
            out += text.at(i);
        }
    }
    return out;
}

} // namespace

bool takeLine(QByteArray *buffer, QByteArray *line)
{
    // From "250 ok\r\n25" the line is "250 ok" and "25" stays buffered; without a line feed
    // neither argument changes.
    const int end = buffer->indexOf('\n');
    if (end < 0)
        return false;
    QByteArray l = buffer->left(end);
    buffer->remove(0, end + 1);
    if (l.endsWith('\r'))
        l.chop(1);
    *line = l;
    return true;
}

bool lineOverflowed(const QByteArray &buffer)
{
    // The size covers the whole buffer, so complete lines must be taken out first: a line feed
    // anywhere makes the result false.
    return buffer.size() > kMaxReplyLineBytes && buffer.indexOf('\n') < 0;
}

ReplyLine parseReplyLine(const QByteArray &line)
{
    ReplyLine r;
    const QByteArray head = line.left(kReplyCodeLength);
    bool isNumber = head.size() == kReplyCodeLength;
    for (char c : head)
        isNumber = isNumber && c >= '0' && c <= '9';
    // toInt would also accept a sign, as in "+25"; the digit test gives such a head code 0.
    r.code = isNumber ? head.toInt() : 0;
    if (line.size() == kReplyCodeLength)
        r.final = isNumber;
    else
        r.final = line.size() > kReplyCodeLength && line.at(kReplyCodeLength) == ' ';
    return r;
}

bool isSafeAddress(const QString &address)
{
    for (QChar c : address) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    }
    return true;
}

QByteArray encodeHeaderText(const QString &value)
{
    const QString text = singleLine(value);
    bool plain = text.size() <= kMaxPlainHeaderChars && !text.contains(QLatin1String("=?"));
    for (QChar c : text)
        plain = plain && isPrintableAscii(c);
    return plain ? text.toLatin1() : encodedWords(text);
}

QByteArray encodeDisplayName(const QString &value)
{
    const QString name = singleLine(value);
    // A blank at either end could get lost in a plain phrase, so it forces encoding. So does the
    // period in "J. Doe", which is no atom character.
    bool plain = name.size() <= kMaxPlainHeaderChars && name.trimmed() == name;
    for (QChar c : name)
        plain = plain && (isAtext(c) || c == QLatin1Char(' '));
    // An atom that looks like an encoded-word would be decoded by readers.
    plain = plain && !name.contains(QLatin1String("=?"));
    return plain ? name.toLatin1() : encodedWords(name);
}

QByteArray encodeParameter(const QByteArray &attribute, const QString &value)
{
    bool plain = value.size() <= kMaxPlainHeaderChars && !value.contains(QLatin1String("=?"));
    for (QChar c : value)
        plain = plain && isPrintableAscii(c) && c != QLatin1Char('"') && c != QLatin1Char('\\');
    if (plain)
        return attribute + "=\"" + value.toLatin1() + '"';

    QByteArray encoded = "utf-8''";
    const QByteArray utf8 = value.toUtf8();
    for (char c : utf8) {
        if (isAttrChar(c)) {
            encoded += c;
        } else {
            encoded += '%';
            // The cast keeps bytes from 0x80 up positive, and the padding gives two digits: a tab
            // becomes %09.
            encoded += QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper();
        }
    }
    if (encoded.size() <= kParameterSectionChars)
        return attribute + "*=" + encoded;

    // RFC 2231 section 3: numbered sections, never splitting a %XX triplet.
    QByteArray out;
    int pos = 0;
    int section = 0;
    while (pos < encoded.size()) {
        int len = qMin(kParameterSectionChars, encoded.size() - pos);
        // Finds the last triplet that starts in this section. A '%' at offset 58 or 59 of a
        // 60-character section would be cut, so the section ends before it; at offset 57 the
        // triplet just fits. A shortened section still holds 58 characters or more, so the loop
        // advances.
        const int pct = encoded.lastIndexOf('%', pos + len - 1);
        if (pct >= pos && pct + 3 > pos + len)
            len = pct - pos;
        if (section > 0)
            out += QByteArray(";") + kFoldingBreak;
        // Gives "filename*0*=utf-8''..." and then "filename*1*=..."; the charset prefix is part of
        // the encoded text and so stands in section 0 alone.
        out += attribute + '*' + QByteArray::number(section) + "*=" + encoded.mid(pos, len);
        pos += len;
        ++section;
    }
    return out;
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / kBase64LineChars * 2 + 2);
    for (int pos = 0; pos < b64.size(); pos += kBase64LineChars) {
        // Breaks go between lines, not after the last: 100 bytes give 136 characters, one line of
        // 76 and one of 60.
        if (pos > 0)
            out += "\r\n";
        out += b64.mid(pos, kBase64LineChars);
    }
    return out;
}

QByteArray toCrlf(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 16);
    for (int i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text.at(i + 1) == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray dotStuff(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size() + 16);
    // The receiver strips one leading period per line, and a line holding a period alone would end
    // the mail early. ".a\n.b" becomes "..a\n..b".
    bool lineStart = true;
    for (char c : text) {
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = c == '\n';
    }
    return out;
}

QByteArray chooseBoundary(const QByteArray &body)
{
    QByteArray boundary = kBoundary;
    // Searching the body text is enough: attachments are standard Base64, whose alphabet has no
    // hyphen.
    while (body.contains("--" + boundary)) {
        boundary = QByteArray(kBoundary) + '_'
                   + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    }
    return boundary;
}

QByteArray buildMessage(const MailContent &mail)
{
    const QByteArray body = toCrlf(mail.body.toUtf8());
    const QByteArray boundary = chooseBoundary(body);

    QByteArray out;
    // Addresses are written as given, here and in the To line, so isSafeAddress must have held for
    // them beforehand.
    out += "From: " + encodeDisplayName(mail.senderName) + " <" + mail.senderAddress.toUtf8() + ">\r\n";
    out += "To: " + mail.recipients.join(QLatin1String(", ")).toUtf8() + "\r\n";
    out += "Subject: " + encodeHeaderText(mail.subject) + "\r\n";
    out += "Mime-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n";
    out += "\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/plain; charset=utf-8\r\n";
    out += "\r\n";
    // The line end just before a delimiter belongs to the delimiter, so of the two written here
    // the text part keeps one.
    out += body + "\r\n";
    out += "\r\n";
    for (auto it = mail.attachments.cbegin(); it != mail.attachments.cend(); ++it) {
        out += "--" + boundary + "\r\n";
        out += "Content-Type: application/octet-stream; " + encodeParameter("name", it.key()) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; " + encodeParameter("filename", it.key()) + "\r\n";
        out += "\r\n";
        out += base64Lines(it.value());
        out += "\r\n\r\n";
    }
    out += "--" + boundary + "--";
    return dotStuff(out);
}

} // namespace kvsmtp
