// Reply parsing and message writing of the SMTP client, without a socket.
#include "internal/KvSmtpWire.h"
#include "SmtpTestAids.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kvsmtp;

// The code field is compared only when final is true, so the 0 in a row with final false is not
// checked.
struct ReplyCase {
    const char *line;
    bool final;
    int code;
};

// gtest finds this by argument-dependent lookup, so it must stay in the same namespace as
// ReplyCase. Without it a failing row is printed as raw bytes.
void PrintTo(const ReplyCase &c, std::ostream *os) { *os << '"' << c.line << '"'; }

class ReplyLineTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyLineTest, classifies_reply_line)
{
    const ReplyCase c = GetParam();
    const ReplyLine r = parseReplyLine(c.line);
    EXPECT_EQ(r.final, c.final) << c.line;
    if (c.final) {
        EXPECT_EQ(r.code, c.code) << c.line;
    }
}

// The fourth character decides: a blank there ends the reply and a hyphen continues it. "abc def"
// has the blank and is final, while "hello world" has an 'l' there and is not.
INSTANTIATE_TEST_SUITE_P(Lines, ReplyLineTest, ::testing::Values(
    ReplyCase{"250 OK", true, 250},
    ReplyCase{"250", true, 250},          // bare code ends the reply (RFC 5321 4.2)
    ReplyCase{"250 ", true, 250},
    ReplyCase{"250-PIPELINING", false, 0},
    ReplyCase{"250-", false, 0},
    ReplyCase{"334 VXNlcm5hbWU6", true, 334},
    ReplyCase{"25", false, 0},
    ReplyCase{"", false, 0},
    ReplyCase{"abc", false, 0},           // not a bare code
    ReplyCase{"abc def", true, 0},        // final, but no number: code 0
    ReplyCase{"hello world", false, 0}));

TEST(ReplyReader, keeps_a_partial_line_until_its_end_arrives)
{
    QByteArray buffer;
    QByteArray line;
    // The second piece stops in the middle of "250 last", as a socket read may.
    buffer += "250-first\r\n250 la";
    ASSERT_TRUE(takeLine(&buffer, &line));
    EXPECT_EQ(line, "250-first");
    // A failed take has to leave "250 la" in the buffer, or the "st" that follows could not
    // complete it.
    EXPECT_FALSE(takeLine(&buffer, &line));
    buffer += "st\r\n";
    ASSERT_TRUE(takeLine(&buffer, &line));
    EXPECT_EQ(line, "250 last");
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(ReplyReader, multi_line_reply_split_at_every_byte_ends_on_its_last_line)
{
    const QByteArray reply = "250-mail.test\r\n250-AUTH LOGIN PLAIN\r\n250 8BITMIME\r\n";
    // The reply has 51 bytes, so the cuts run from 1 to 50 and both pieces hold something. Cut 14
    // falls between the CR and the LF of the first line.
    for (int cut = 1; cut < reply.size(); ++cut) {
        QByteArray buffer;
        QList<ReplyLine> finals;
        for (const QByteArray &piece : {reply.left(cut), reply.mid(cut)}) {
            buffer += piece;
            QByteArray line;
            // One piece can complete several lines: with the cut at 40, the first piece already
            // holds two whole ones.
            while (takeLine(&buffer, &line)) {
                const ReplyLine r = parseReplyLine(line);
                if (r.final)
                    finals.append(r);
            }
        }
        // Has to be an ASSERT, because first() on an empty list is invalid.
        ASSERT_EQ(finals.size(), 1) << "cut at " << cut;
        EXPECT_EQ(finals.first().code, 250);
    }
}

TEST(ReplyReader, bounds_a_line_without_end)
{
    // The limit is inclusive: exactly kMaxReplyLineBytes without an LF still passes, and one byte
    // more overflows. Once the LF arrives the same buffer passes again, although it is longer,
    // because its line has an end.
    QByteArray buffer(kMaxReplyLineBytes, 'x');
    EXPECT_FALSE(lineOverflowed(buffer));
    buffer += 'x';
    EXPECT_TRUE(lineOverflowed(buffer));
    buffer += '\n';
    EXPECT_FALSE(lineOverflowed(buffer));
}

TEST(Addresses, refuses_line_breaks_controls_and_angle_brackets)
{
    EXPECT_TRUE(isSafeAddress("ops@example.test"));
    EXPECT_TRUE(isSafeAddress(QString::fromUtf8("bjørn@exämple.test")));
    // A line break would end the SMTP command that carries the address and start another one, here
    // a second RCPT TO. An angle bracket would close or reopen the path around the address.
    for (const char *bad : {"a@b.test\r\nRCPT TO:<c@d.test>", "a@b.test\n", "a@b.test\r", "a@b.test>",
                            "<a@b.test", "a\tb@c.test", "a\x7f@b.test"}) {
        EXPECT_FALSE(isSafeAddress(QString::fromLatin1(bad))) << bad;
    }
    // The NUL is added as a QChar because a C string would end at it, and the list above would
    // test an empty address.
    EXPECT_FALSE(isSafeAddress(QString(QChar(0)) + "a@b.test"));
}

// Every header value the encoders produce is printable ASCII; a line break
// appears only as folding (CR LF followed by a blank).
void expectSafeHeaderValue(const QByteArray &v)
{
    for (int i = 0; i < v.size(); ++i) {
        const uchar c = uchar(v.at(i));
        if (c == '\r') {
            // Keeps the two reads below in range and refuses a value that ends in a CR or in half
            // a fold. A failure returns from this helper only; the calling test goes on.
            ASSERT_LT(i + 2, v.size());
            EXPECT_EQ(v.at(i + 1), '\n');
            EXPECT_EQ(v.at(i + 2), ' ');
            // With the loop's own step this lands behind the blank. An LF without a CR before it
            // is not skipped and fails the range check below.
            i += 2;
            continue;
        }
        EXPECT_TRUE(c >= 0x20 && c <= 0x7e) << "byte " << int(c) << " in " << v.constData();
    }
    // Splitting at the LF leaves the CR on each folded line, so it counts towards the 78. The
    // header's name is not part of the value and is not counted.
    for (const QByteArray &line : v.split('\n'))
        EXPECT_LE(line.size(), 78) << v.constData();
}

TEST(HeaderEncoding, keeps_short_plain_text_and_encodes_the_rest)
{
    EXPECT_EQ(encodeHeaderText("Motion alarm CH01"), "Motion alarm CH01");
    EXPECT_EQ(encodeHeaderText(""), "");
    EXPECT_EQ(encodeDisplayName("Ops Center"), "Ops Center");
    EXPECT_EQ(encodeParameter("filename", "snap 01.jpg"), "filename=\"snap 01.jpg\"");

    // The checks after the loop pick entries 2, 3 and 4 by index, so new texts belong at the end.
    const QString hostile[] = {
        QStringLiteral("Alarm\r\nBcc: victim@evil.test"),
        QStringLiteral("Alarm\rX-A: 1\nX-B: 2"),
        QString::fromUtf8("Bewegungsalarm \xe2\x80\x93 Kamera 3 \xe7\x85\xa7\xe7\x89\x87"),
        QStringLiteral("=?utf-8?B?Zm9v?="),
        QString(200, QLatin1Char('A')),
        QStringLiteral("tab\there"),
    };
    for (const QString &text : hostile) {
        expectSafeHeaderValue(encodeHeaderText(text));
        expectSafeHeaderValue(encodeDisplayName(text));
        const QByteArray param = encodeParameter("filename", text);
        // The prefix matches both the single form "filename*=" and the numbered form
        // "filename*0*=", since the 200-letter name needs sections.
        EXPECT_TRUE(param.startsWith("filename*")) << param.constData();
        expectSafeHeaderValue(param);
    }
    // Non-ASCII, look-alike encoded-words and long texts are encoded.
    EXPECT_TRUE(encodeHeaderText(hostile[2]).startsWith("=?utf-8?B?"));
    // Left as it is, this text would be decoded by a mail reader and shown as something other than
    // what was typed.
    EXPECT_TRUE(encodeHeaderText(hostile[3]).startsWith("=?utf-8?B?"));
    // 200 letters without a blank offer no place to fold, so only encoded words can keep the lines
    // within 78.
    EXPECT_TRUE(encodeHeaderText(hostile[4]).startsWith("=?utf-8?B?"));
    // A display name with specials would change the address list.
    EXPECT_TRUE(encodeDisplayName("Eve <eve@evil.test>, x").startsWith("=?utf-8?B?"));
    // A bare quote would end the quoted string early.
    EXPECT_TRUE(encodeParameter("name", "quo\"te.txt").startsWith("name*=utf-8''"));
}

TEST(HeaderEncoding, line_breaks_in_header_texts_become_blanks)
{
    EXPECT_EQ(encodeHeaderText("Alarm\r\nBcc: victim@evil.test"), "Alarm Bcc: victim@evil.test");
    // A whole run of breaks gives one blank: the CR LF CR LF between c and d becomes a single one,
    // and the tab is replaced too.
    EXPECT_EQ(encodeHeaderText("a\rb\nc\r\n\r\nd\te"), "a b c d e");
    // The colon is plain in a subject but special in a display name, so this text is encoded. The
    // break is replaced before the encoding, so it does not survive inside the base64 either.
    EXPECT_EQ(encodeDisplayName("Ops\r\nX-Injected: yes"), "=?utf-8?B?" + QByteArray("Ops X-Injected: yes").toBase64() + "?=");
    // File names keep every byte, percent-encoded.
    EXPECT_EQ(encodeParameter("filename", "a\r\nb"), "filename*=utf-8''a%0D%0Ab");
}

TEST(HeaderEncoding, encoded_words_hold_whole_characters)
{
    // 30 three-byte characters do not fit one word; no word may split one.
    const QString text(30, QChar(0x7167));
    const QByteArray encoded = encodeHeaderText(text);
    QString decoded;
    const QRegularExpression word(QStringLiteral("=\\?utf-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    auto it = word.globalMatch(QString::fromLatin1(encoded));
    int words = 0;
    while (it.hasNext()) {
        const QByteArray bytes = QByteArray::fromBase64(it.next().captured(1).toLatin1());
        const QString part = QString::fromUtf8(bytes);
        // Decoding half a character yields a replacement character, which encodes back to other
        // bytes, so a split shows up here.
        EXPECT_EQ(part.toUtf8(), bytes) << "word splits a character";
        decoded += part;
        ++words;
    }
    // The text is 90 bytes, or 120 base64 characters. With a single word, or none matched, the
    // loop would have proved nothing about splitting.
    EXPECT_GT(words, 1);
    EXPECT_EQ(decoded, text);
}

TEST(HeaderEncoding, long_parameter_uses_numbered_sections_without_split_escapes)
{
    // Each of the 40 accented letters takes two UTF-8 bytes and so six characters when escaped,
    // 240 in all, far beyond one line.
    const QString name = QString::fromUtf8("überlanger Dateiname ") + QString(40, QChar(0x00e9)) + ".jpg";
    const QByteArray p = encodeParameter("filename", name);
    expectSafeHeaderValue(p);
    EXPECT_TRUE(p.startsWith("filename*0*=utf-8''"));
    EXPECT_TRUE(p.contains(";\r\n filename*1*="));
    // Join the sections back and undo the percent-encoding.
    QByteArray joined;
    const QRegularExpression section(QStringLiteral("filename\\*\\d+\\*=([^;\\r]*)"));
    auto it = section.globalMatch(QString::fromLatin1(p));
    while (it.hasNext()) {
        const QByteArray value = it.next().captured(1).toLatin1();
        EXPECT_FALSE(value.endsWith('%')) << value.constData();
        // An escape has three characters, so a cut through "%C3" leaves "%" or "%C" at the end of
        // a section. This line catches the second, the one above the first.
        EXPECT_FALSE(value.size() >= 2 && value.at(value.size() - 2) == '%') << value.constData();
        joined += value;
    }
    ASSERT_TRUE(joined.startsWith("utf-8''"));
    // Skips the seven characters of the charset prefix, which stands once, in front of the first
    // section.
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromPercentEncoding(joined.mid(7))), name);
}

TEST(MessageBody, base64_lines_of_76)
{
    // 100 bytes give 136 base64 characters, split into 76 and 60. The last line gets no CR LF, and
    // neither does the single full line that 57 bytes make below.
    const QByteArray data(100, '\x5a');
    const QList<QByteArray> lines = base64Lines(data).split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 77);  // 76 and the CR
    EXPECT_TRUE(lines[0].endsWith('\r'));
    EXPECT_EQ(lines[1].size(), 60);
    EXPECT_EQ(base64Lines(QByteArray(57, 'a')).size(), 76);
    EXPECT_EQ(base64Lines(QByteArray()), QByteArray());
}

TEST(MessageBody, line_endings_become_crlf)
{
    EXPECT_EQ(toCrlf("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
    // Read as CR, CR LF and LF, this is three breaks; a CR LF pair must not count as two.
    EXPECT_EQ(toCrlf("\r\r\n\n"), "\r\n\r\n\r\n");
    EXPECT_EQ(toCrlf(""), "");
}

TEST(MessageBody, periods_at_line_start_are_doubled)
{
    // The receiving server strips one leading period from a line, and a line with only a period
    // ends the message. A line that already starts with two therefore gets a third.
    EXPECT_EQ(dotStuff(".a\r\n.\r\nb.c\r\n..d"), "..a\r\n..\r\nb.c\r\n...d");
}

TEST(MessageBody, boundary_changes_only_when_the_body_holds_it)
{
    // The blank after the hyphens means this is no delimiter, so the usual boundary is kept.
    EXPECT_EQ(chooseBoundary("hello\r\n-- kvboundary"), QByteArray(kBoundary));
    const QByteArray body = "x\r\n--kvboundary\r\nContent-Type: text/html\r\n";
    const QByteArray b = chooseBoundary(body);
    EXPECT_NE(b, QByteArray(kBoundary));
    EXPECT_FALSE(body.contains("--" + b));
    // Letters, digits and underscores need no quoting in a Content-Type parameter.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_]+$")).match(QString::fromLatin1(b)).hasMatch());
}

TEST(Message, is_written_in_the_documented_layout)
{
    MailContent m;
    m.senderName = "Ops";
    m.senderAddress = "ops@example.test";
    m.recipients = QStringList{"a@example.test", "b@example.test"};
    m.subject = "Alarm";
    m.body = "Line 1\n.\nLine 3";
    m.attachments.insert("b.bin", QByteArray(100, '\x01'));
    m.attachments.insert("a.txt", QByteArray("hello"));
    const QByteArray expected = smtptest::alarmMessageLayout();
    // Latin-1 maps each byte to one character, so the comparison is still exact to the byte.
    EXPECT_EQ(QString::fromLatin1(buildMessage(m)), QString::fromLatin1(expected));
}
