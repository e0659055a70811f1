// KvSmtpClient against aiosmtpd (Debian's /usr/bin/python3) in plain, implicit
// TLS and STARTTLS modes with AUTH required. The peer parses each mail with
// Python's email package, the referee for headers, body and attachments.
// Certificates come from a throw-away CA made for this run.
#include "KvTestGroups.h"
#include "KvSmtpClient.h"
#include "KvTestSupport.h"
#include "ScriptedSmtpServer.h"
#include "SmtpPeerProcess.h"
#include "SmtpTestAids.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslKey>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using smtptest::ResultSpy;

namespace {

// The peer is started with this pair and the client logs in with it. The same name is expected
// back as the envelope sender and as the address in the From header.
const char kPeerUser[] = "alarm@example.test";
const char kPeerPassword[] = "Pw-7f3k!q";

QString peerScript() { return kvtest::sourceDir() + QStringLiteral("/smtp/smtp_peer.py"); }

// Holds a directory only between SetUp and TearDown of PeerEnvironment; certPath dereferences it,
// so nothing may ask for a certificate path outside that span.
std::unique_ptr<QTemporaryDir> g_certs;
using smtptest::SmtpPeer;
// Owns the running peers, keyed by mode and certificate stem. Tests get plain pointers into it,
// which hold until TearDown clears the map.
std::map<QString, std::unique_ptr<SmtpPeer>> g_peers;

QString certPath(const QString &file) { return g_certs->path() + QLatin1Char('/') + file; }

// Reads the file anew at each call. A missing or unreadable file gives an empty list and no error,
// which is why SetUp checks the size once.
QList<QSslCertificate> testCa() { return QSslCertificate::fromPath(certPath("ca.pem")); }

// The host must stay "localhost": the client checks the server certificate against it, and the
// "other" certificate is there to fail that check. The blank entry among the receivers must be
// skipped, so the tests expect two recipients from this list of three.
MailInfo account(quint16 port, KvSmtpClient::ConnectionType type)
{
    return smtptest::mailAccount(port, quint8(type), QStringLiteral("localhost"), kPeerUser, kPeerPassword,
                                 QStringLiteral("Alarm Center"),
                                 QStringList{"first@example.test", "", "second@example.test"});
}

// A value that is no array, or a missing key, becomes an empty list, so a wrong answer from the
// peer shows up as a failed comparison.
QStringList strings(const QJsonValue &v)
{
    QStringList list;
    for (const QJsonValue &e : v.toArray())
        list.append(e.toString());
    return list;
}

// The peer reports part contents in base64 because JSON strings cannot carry arbitrary bytes.
// Decoding here lets the tests compare byte for byte.
QByteArray payload(const QJsonObject &part)
{
    return QByteArray::fromBase64(part.value("payload_b64").toString().toLatin1());
}

// Runs through all 256 byte values five times (5 * 256 = 1280), so NUL, CR, LF and bytes above 127
// are all present and any handling of the file as text would change it. The size is no multiple of
// three (3 * 426 + 2), so base64 must also pad the end.
QByteArray binaryFile()
{
    QByteArray data;
    for (int i = 0; i < 1280; ++i)
        data.append(char(i % 256));
    return data;
}

// The suite shares one peer per mode and certificate: starting Python costs
// more than a mail. Tests look only at what arrived during themselves.
SmtpPeer *sharedPeer(const QString &mode, const QString &certStem = QStringLiteral("server"))
{
    // Peers with the same mode but another certificate are kept apart: "tls/server" and
    // "tls/other" are two processes.
    const QString key = mode + QLatin1Char('/') + certStem;
    auto it = g_peers.find(key);
    if (it == g_peers.end()) {
        auto peer = std::make_unique<SmtpPeer>(g_certs->path(), QLatin1String(kPeerUser), QLatin1String(kPeerPassword));
        // The peer enters the map only once it has started. After a failure it is destroyed here
        // and the caller gets null, so a later call with the same key tries afresh; callers must
        // check for null.
        if (!peer->start(mode, certStem))
            return nullptr;
        it = g_peers.emplace(key, std::move(peer)).first;
    }
    // The map holds the peer through a unique_ptr, so adding further peers does not move it and
    // pointers handed out earlier stay good.
    return it->second.get();
}

// Makes the certificates before the tests run and takes down what they shared afterwards. The
// peers themselves are started later, on first use by sharedPeer.
class PeerEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_certs = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(g_certs->isValid());
        QProcess gen;
        gen.start(kvtest::systemPython(), {peerScript(), "make-certs", g_certs->path()});
        // Also false if the program could not be started. The exit code below means something only
        // after the process has finished.
        ASSERT_TRUE(gen.waitForFinished(kvtest::deadlineMs(30000)));
        ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().constData();
        // Without this check an empty CA list would go unnoticed by the unknown-CA cases, which
        // expect a refusal anyway, and would surface elsewhere as puzzling connection errors.
        ASSERT_EQ(testCa().size(), 1);
    }
    void TearDown() override
    {
        // The peers go first, since they were given the path of the directory that the next line
        // deletes.
        g_peers.clear();
        g_certs.reset();
    }
};

KV_TEST_ENVIRONMENT(PeerEnvironment);

// Has no state of its own. What persists between tests sits in g_peers, so mail and login counts
// keep growing and each test must measure from a mark it takes at its start.
class PeerSuite : public ::testing::Test {};

} // namespace

// One row pairs the mode the peer is started in with the connection type the client is given; the
// two must fit together. The name becomes part of the test name, so it must be unique within its
// list and hold only letters, digits and underscores.
struct ModeCase {
    const char *name;
    const char *mode;
    KvSmtpClient::ConnectionType type;
    // An expectation, not a setting: it is compared with what the peer reports about the session.
    bool tls;
    const char *mechanism;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ModeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ModeCase &c, std::ostream *os) { *os << c.name; }

class PeerModeTest : public PeerSuite, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PeerModeTest, delivers_mail_with_attachments)
{
    const ModeCase c = GetParam();
    SmtpPeer *peer = sharedPeer(c.mode);
    ASSERT_NE(peer, nullptr);
    // Taken before the client exists, so that everything this test causes is counted. With four
    // earlier mails, before.mails is 4 and the new mail is number 5, as message() counts from 1.
    const SmtpPeer::Mark before = peer->mark();
    KvSmtpClient client(account(peer->port, c.type), nullptr);
    client.AddCaCertificates(testCa());
    // Attached before SendEmail so that no result or error can be missed.
    ResultSpy spy(&client);

    // Added in descending order of name on purpose: the checks below expect a-notes.txt as the
    // first file and snapshot.jpg as the second.
    client.AppendFile("snapshot.jpg", binaryFile());
    // A line with a single dot ends the mail data in SMTP. Here it sits inside a file, which must
    // arrive unchanged, with no line end added.
    client.AppendFile("a-notes.txt", "hello\r\n.\r\nworld");
    client.SendEmail("Motion detected on CH02", "Camera 2\nmotion at 12:00\n.\nend");
    ASSERT_TRUE(spy.wait());
    ASSERT_EQ(spy.results, QList<bool>{true}) << "errors: " << spy.errors.size();
    EXPECT_EQ(spy.codes.value(0), KvSmtpClient::NoError);

    ASSERT_EQ(peer->messageCount() - before.mails, 1);
    const QJsonObject m = peer->message(before.mails + 1);
    EXPECT_EQ(m.value("tls").toBool(), c.tls);
    EXPECT_EQ(m.value("auth_mechanism").toString(), QString::fromLatin1(c.mechanism));
    EXPECT_EQ(m.value("ehlo").toString(), "localhost");
    EXPECT_EQ(m.value("mail_from").toString(), kPeerUser);
    EXPECT_EQ(strings(m.value("rcpt_tos")), (QStringList{"first@example.test", "second@example.test"}));
    EXPECT_EQ(m.value("from_display").toString(), "Alarm Center");
    EXPECT_EQ(m.value("from_addr").toString(), kPeerUser);
    EXPECT_EQ(strings(m.value("to")), (QStringList{"first@example.test", "second@example.test"}));
    EXPECT_EQ(m.value("subject").toString(), "Motion detected on CH02");
    EXPECT_EQ(m.value("content_type").toString(), "multipart/mixed");
    // Lists the faults Python's parser noted in the mail. A mail can be readable and still have
    // some, so the list is checked by itself and printed on failure.
    EXPECT_TRUE(m.value("defects").toArray().isEmpty()) << QJsonDocument(m.value("defects").toArray()).toJson().constData();

    const QJsonArray parts = m.value("parts").toArray();
    // The text body and the two files.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].toObject().value("content_type").toString(), "text/plain");
    // Each bare LF of the body arrives as CRLF and the last line gains a line end. The dot line is
    // still one dot, so dot stuffing was applied and undone, and "end" after it was not cut off.
    EXPECT_EQ(payload(parts[0].toObject()), QByteArray("Camera 2\r\nmotion at 12:00\r\n.\r\nend\r\n"));
    EXPECT_EQ(parts[1].toObject().value("filename").toString(), "a-notes.txt");
    EXPECT_EQ(payload(parts[1].toObject()), QByteArray("hello\r\n.\r\nworld"));
    EXPECT_EQ(parts[2].toObject().value("filename").toString(), "snapshot.jpg");
    EXPECT_EQ(payload(parts[2].toObject()), binaryFile());
}

// The last argument names the cases, giving for instance
// Kinds/PeerModeTest.delivers_mail_with_attachments/plain_tcp_auth_login.
INSTANTIATE_TEST_SUITE_P(Kinds, PeerModeTest, ::testing::Values(
    ModeCase{"plain_tcp_auth_login", "plain", KvSmtpClient::TcpConnection, false, "LOGIN"},
    ModeCase{"implicit_tls_auth_plain", "tls", KvSmtpClient::SslConnection, true, "PLAIN"},
    ModeCase{"starttls_auth_login", "starttls", KvSmtpClient::TlsConnection, true, "LOGIN"},
    // Any port but 465 makes Automatic use STARTTLS.
    ModeCase{"automatic_on_other_port_is_starttls", "starttls", KvSmtpClient::Automatic, true, "LOGIN"}),
    [](const ::testing::TestParamInfo<ModeCase> &i) { return std::string(i.param.name); });

// A fixture class of its own, because values are bound to the class: this suite can reuse ModeCase
// with a list that leaves out Automatic. The tls field is not looked at here.
class WrongPasswordTest : public PeerSuite, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(WrongPasswordTest, is_an_authentication_error)
{
    const ModeCase c = GetParam();
    SmtpPeer *peer = sharedPeer(c.mode);
    ASSERT_NE(peer, nullptr);
    const SmtpPeer::Mark before = peer->mark();
    MailInfo info = account(peer->port, c.type);
    // Changes only the client's copy of the account; the shared peer still expects the right
    // password and stays usable for other tests.
    info.password = QStringLiteral("not-the-password");
    KvSmtpClient client(info, nullptr);
    client.AddCaCertificates(testCa());
    ResultSpy spy(&client);
    client.AppendFile("x.jpg", "x");
    client.SendEmail("s", "b");
    ASSERT_TRUE(spy.wait());
    EXPECT_EQ(spy.results, QList<bool>{false});
    EXPECT_EQ(spy.codes.value(0), KvSmtpClient::AuthenticationError);
    EXPECT_EQ(spy.errors.value(0), KvSmtpClient::SMTP_ClientError);
    const QList<QJsonObject> attempts = peer->authAttemptsSince(before.auths);
    // Exactly one attempt: after the refusal the client must neither repeat the login nor fall
    // back to another mechanism.
    ASSERT_EQ(attempts.size(), 1);
    EXPECT_EQ(attempts[0].value("mechanism").toString(), QString::fromLatin1(c.mechanism));
    EXPECT_FALSE(attempts[0].value("success").toBool());
    EXPECT_EQ(peer->messageCount() - before.mails, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WrongPasswordTest, ::testing::Values(
    ModeCase{"plain_tcp_auth_login", "plain", KvSmtpClient::TcpConnection, false, "LOGIN"},
    ModeCase{"implicit_tls_auth_plain", "tls", KvSmtpClient::SslConnection, true, "PLAIN"},
    ModeCase{"starttls_auth_login", "starttls", KvSmtpClient::TlsConnection, true, "LOGIN"}),
    [](const ::testing::TestParamInfo<ModeCase> &i) { return std::string(i.param.name); });

// Each row breaks one condition and keeps the other: either the name fits but the CA is unknown to
// the client, or the CA is known but the certificate is for another host. Breaking both would not
// show which check did the work.
struct CertCase {
    const char *name;
    const char *mode;
    KvSmtpClient::ConnectionType type;
    const char *certStem;
    bool trustTestCa;
};

void PrintTo(const CertCase &c, std::ostream *os) { *os << c.name; }

class UntrustedCertificateTest : public PeerSuite, public ::testing::WithParamInterface<CertCase> {};

TEST_P(UntrustedCertificateTest, is_refused_before_any_credential_is_sent)
{
    const CertCase c = GetParam();
    SmtpPeer *peer = sharedPeer(c.mode, c.certStem);
    ASSERT_NE(peer, nullptr);
    const SmtpPeer::Mark before = peer->mark();
    KvSmtpClient client(account(peer->port, c.type), nullptr);
    if (c.trustTestCa)
        client.AddCaCertificates(testCa());
    ResultSpy spy(&client);
    client.SendEmail("s", "b");
    ASSERT_TRUE(spy.wait());
    EXPECT_EQ(spy.results, QList<bool>{false});
    EXPECT_EQ(spy.codes.value(0), KvSmtpClient::ConnectionError);
    // Looks anywhere in the list, since a failed handshake may report more than one error and
    // their order is not part of this test.
    EXPECT_TRUE(spy.errors.contains(KvSmtpClient::SMTP_SocketError));
    // The point of the test: an error alone would not do if the password had already gone out
    // before the certificate was judged.
    EXPECT_TRUE(peer->authAttemptsSince(before.auths).isEmpty());
    EXPECT_EQ(peer->messageCount() - before.mails, 0);
}

INSTANTIATE_TEST_SUITE_P(Certificates, UntrustedCertificateTest, ::testing::Values(
    CertCase{"implicit_tls_unknown_ca", "tls", KvSmtpClient::SslConnection, "server", false},
    CertCase{"starttls_unknown_ca", "starttls", KvSmtpClient::TlsConnection, "server", false},
    CertCase{"implicit_tls_other_host_name", "tls", KvSmtpClient::SslConnection, "other", true},
    CertCase{"starttls_other_host_name", "starttls", KvSmtpClient::TlsConnection, "other", true}),
    [](const ::testing::TestParamInfo<CertCase> &i) { return std::string(i.param.name); });

// Puts line breaks, quotes, boundary look-alikes and SMTP commands into each text a caller can
// supply, then compares complete lists of headers, recipients and parts, so that anything extra
// shows.
TEST_F(PeerSuite, hostile_texts_arrive_as_text_and_add_no_header_part_or_recipient)
{
    SmtpPeer *peer = sharedPeer("plain");
    ASSERT_NE(peer, nullptr);
    const SmtpPeer::Mark before = peer->mark();
    MailInfo info = account(peer->port, KvSmtpClient::TcpConnection);
    info.sender = QStringLiteral("Ops\r\nX-Injected: yes");
    // A single receiver, so that any address smuggled in through the texts makes the recipient
    // list differ.
    info.receivers = QStringList{"first@example.test"};
    KvSmtpClient client(info, nullptr);
    ResultSpy spy(&client);

    // In turn: line breaks with header lines, non-ASCII letters, a quote and a backslash, and a
    // name of 89 characters (150 bytes in UTF-8), too long for one header line of usual length.
    const QStringList names{
        QStringLiteral("snap\r\nContent-Type: text/html\r\nBcc: victim@evil.test.jpg"),
        QString::fromUtf8("照片 ünïcødé.jpg"),
        QStringLiteral("quo\"te\\back.txt"),
        QString::fromUtf8("très long nom de fichier ") + QString(60, QChar(0x00e9)) + QStringLiteral(".jpg"),
    };
    // The content of each file is its index in names, "0" to "3", which later tells whether a name
    // still goes with its own file.
    for (int i = 0; i < names.size(); ++i)
        client.AppendFile(names[i], QByteArray::number(i));
    const QString subject = QStringLiteral("Alarm\r\nBcc: victim@evil.test\r\nX-Injected: yes");
    // Mixes LF and lone CR as line ends, because a lone CR in front of the dot could also be taken
    // for a line break and so end the mail early.
    const QString body = QStringLiteral("start\n--kvboundary\nContent-Type: text/html\n\n<b>x</b>\r.\rRCPT TO:<victim@evil.test>\n.\nend");
    client.SendEmail(subject, body);
    ASSERT_TRUE(spy.wait());
    ASSERT_EQ(spy.results, QList<bool>{true});

    const QJsonObject m = peer->message(before.mails + 1);
    // Compares the full list in order, so an added Bcc or X-Injected header fails here even if the
    // known ones are right.
    EXPECT_EQ(strings(m.value("header_names")),
              (QStringList{"From", "To", "Subject", "Mime-Version", "Content-Type"}));
    EXPECT_EQ(strings(m.value("rcpt_tos")), QStringList{"first@example.test"});
    // Header texts are one line: their line breaks arrive as blanks.
    EXPECT_EQ(m.value("subject").toString(), "Alarm Bcc: victim@evil.test X-Injected: yes");
    EXPECT_EQ(m.value("from_display").toString(), "Ops X-Injected: yes");
    EXPECT_EQ(m.value("from_addr").toString(), kPeerUser);
    EXPECT_TRUE(m.value("defects").toArray().isEmpty()) << QJsonDocument(m.value("defects").toArray()).toJson().constData();

    const QJsonArray parts = m.value("parts").toArray();
    ASSERT_EQ(parts.size(), 1 + names.size());
    // The lone CRs have become CRLF as well: "\r.\r" arrives as "\r\n.\r\n", and the command after
    // it is ordinary text.
    EXPECT_EQ(QString::fromUtf8(payload(parts[0].toObject())),
              QStringLiteral("start\r\n--kvboundary\r\nContent-Type: text/html\r\n\r\n<b>x</b>\r\n.\r\nRCPT TO:<victim@evil.test>\r\n.\r\nend\r\n"));
    // Files come in ascending order of name, each under its own name.
    QStringList sorted = names;
    // QString compares by code unit, so the order is quo, snap, très, 照片 and the contents expected
    // below are "2", "0", "3", "1".
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < sorted.size(); ++i) {
        const QJsonObject part = parts[i + 1].toObject();
        // Unlike the subject, a file name comes back exactly as given, line breaks included.
        EXPECT_EQ(part.value("filename").toString(), sorted[i]);
        EXPECT_EQ(payload(part), QByteArray::number(names.indexOf(sorted[i])));
    }
}

// Sends three mails through one client object, whose list of files must be emptied after each.
TEST_F(PeerSuite, long_lived_client_sends_each_mail_with_only_its_own_files)
{
    SmtpPeer *peer = sharedPeer("starttls");
    ASSERT_NE(peer, nullptr);
    const SmtpPeer::Mark before = peer->mark();
    KvSmtpClient client(account(peer->port, KvSmtpClient::TlsConnection), nullptr);
    client.AddCaCertificates(testCa());
    ResultSpy spy(&client);

    client.AppendFile("one.jpg", "1");
    client.SendEmail("first", "b");
    ASSERT_TRUE(spy.wait());
    // The client must be back in state 0 before files for the next mail are added.
    ASSERT_EQ(client.GetEmailState(), 0);
    client.AppendFile("two.jpg", "2");
    client.SendEmail("second", "b");
    ASSERT_TRUE(spy.wait());
    // No file is added for this one; a leftover from the second mail would show up as an
    // attachment.
    client.SendEmail("third", "b");
    ASSERT_TRUE(spy.wait());
    EXPECT_EQ(spy.results, (QList<bool>{true, true, true}));

    ASSERT_EQ(peer->messageCount() - before.mails, 3);
    // n counts the mails of this test from 1.
    auto fileNames = [&](int n) {
        QStringList list;
        for (const QJsonValue &p : peer->message(before.mails + n).value("parts").toArray()) {
            // The body part has a null file name and is skipped. isNull is true for JSON null
            // only; a key that is absent would count as undefined and add an empty name.
            if (!p.toObject().value("filename").isNull())
                list.append(p.toObject().value("filename").toString());
        }
        return list;
    };
    EXPECT_EQ(fileNames(1), QStringList{"one.jpg"});
    EXPECT_EQ(fileNames(2), QStringList{"two.jpg"});
    EXPECT_TRUE(fileNames(3).isEmpty());
}

// A mistyped address of the list (550 "User unknown" from the server) leaves
// the mail to the others; a list of none but such addresses is not sent.
TEST_F(PeerSuite, a_refused_recipient_is_told_and_the_others_get_the_mail)
{
    SmtpPeer *peer = sharedPeer("starttls");
    ASSERT_NE(peer, nullptr);
    const SmtpPeer::Mark before = peer->mark();
    MailInfo info = account(peer->port, KvSmtpClient::TlsConnection);
    // The refused address stands in the middle, so the client has to go on asking after the 550.
    info.receivers = QStringList{"first@example.test", "frist@refused.test", "second@example.test"};
    KvSmtpClient client(info, nullptr);
    client.AddCaCertificates(testCa());
    ResultSpy spy(&client);
    QList<QStringList> told;
    QObject::connect(&client, &KvSmtpClient::RecipientsRefused, &client,
                     [&](const QStringList &addresses) { told.append(addresses); });
    client.SendEmail("Motion detected on CH01", "b");
    ASSERT_TRUE(spy.wait());
    EXPECT_EQ(spy.results, QList<bool>{true});
    EXPECT_EQ(spy.codes.value(0), KvSmtpClient::NoError);
    // One signal for the mail, carrying the refused addresses as one list.
    EXPECT_EQ(told, QList<QStringList>{QStringList{"frist@refused.test"}});
    EXPECT_EQ(client.RefusedRecipients(), QStringList{"frist@refused.test"});
    ASSERT_EQ(peer->messageCount() - before.mails, 1);
    EXPECT_EQ(strings(peer->message(before.mails + 1).value("rcpt_tos")),
              (QStringList{"first@example.test", "second@example.test"}));

    // None taken: nothing is sent. Every receiver refused for good; or one
    // refused for good and the other turned away for now (550, then 450):
    // then not every receiver refused the mail, one is to be sent to again.
    const struct {
        // Blank receivers are in neither expected list and do not count for allRefused: the first
        // row has two real receivers, both refused, and so is true.
        QStringList receivers, refused, deferred;
        KvSmtpClient::SmtpError error;
        bool allRefused;
    } noneTaken[] = {
        {{"frist@refused.test", "", "scond@refused.test"}, {"frist@refused.test", "scond@refused.test"}, {},
         KvSmtpClient::SMTP_ClientError, true},
        {{"frist@refused.test", "busy@busy.test", ""}, {"frist@refused.test"}, {"busy@busy.test"},
         KvSmtpClient::SMTP_ServerError, false},
    };
    for (const auto &c : noneTaken) {
        info.receivers = c.receivers;
        // A new client for each row, since the receivers come with the MailInfo handed to the
        // constructor.
        KvSmtpClient none(info, nullptr);
        none.AddCaCertificates(testCa());
        ResultSpy noneSpy(&none);
        none.SendEmail("Motion detected on CH01", "b");
        ASSERT_TRUE(noneSpy.wait());
        EXPECT_EQ(noneSpy.results, QList<bool>{false});
        EXPECT_EQ(noneSpy.codes.value(0), KvSmtpClient::MailSendingError);
        // The kind of error tells the cases apart: a client error if all were refused for good, a
        // server error if at least one was only turned away for now.
        EXPECT_EQ(noneSpy.errors.value(0), c.error);
        EXPECT_EQ(none.RefusedRecipients(), c.refused);
        EXPECT_EQ(none.DeferredRecipients(), c.deferred);
        EXPECT_EQ(none.AllRecipientsRefused(), c.allRefused) << c.receivers.join(' ').toStdString();
    }
    // Still the one mail from the first half; the rows above added none.
    EXPECT_EQ(peer->messageCount() - before.mails, 1);
}

// Every 2yz to RCPT TO takes the receiver (251 "will forward", 252 "cannot
// verify, will try"); a 451 (greylisting) or 450 turns one away for now,
// told apart from a refusal; the receivers a 452 (too many recipients) left
// get the mail in a further transaction of the same session.
TEST_F(PeerSuite, forwarded_receivers_are_taken_and_those_turned_away_for_now_are_told_or_sent_again)
{
    SmtpPeer *peer = sharedPeer("starttls");
    ASSERT_NE(peer, nullptr);
    const SmtpPeer::Mark before = peer->mark();
    MailInfo info = account(peer->port, KvSmtpClient::TlsConnection);
    info.receivers = QStringList{"first@example.test", "fwd@forward.test", "vfy@verify.test", "grey@greylist.test",
                                 "busy@busy.test"};
    KvSmtpClient client(info, nullptr);
    client.AddCaCertificates(testCa());
    ResultSpy spy(&client);
    client.SendEmail("Motion detected on CH01", "b");
    ASSERT_TRUE(spy.wait());
    EXPECT_EQ(spy.results, QList<bool>{true});
    EXPECT_EQ(spy.codes.value(0), KvSmtpClient::NoError);
    EXPECT_TRUE(client.RefusedRecipients().isEmpty());
    // Receivers turned away for now do not make the sending fail. They are listed in the order
    // they were given.
    EXPECT_EQ(client.DeferredRecipients(), (QStringList{"grey@greylist.test", "busy@busy.test"}));
    ASSERT_EQ(peer->messageCount() - before.mails, 1);
    EXPECT_EQ(strings(peer->message(before.mails + 1).value("rcpt_tos")),
              (QStringList{"first@example.test", "fwd@forward.test", "vfy@verify.test"}));

    info.receivers = QStringList{"first@example.test", "one@few.test", "two@few.test", "three@few.test"};
    KvSmtpClient few(info, nullptr);
    few.AddCaCertificates(testCa());
    ResultSpy fewSpy(&few);
    few.SendEmail("Motion detected on CH01", "b");
    ASSERT_TRUE(fewSpy.wait());
    // Two transactions, yet a single result for the whole mail.
    EXPECT_EQ(fewSpy.results, QList<bool>{true});
    EXPECT_TRUE(few.RefusedRecipients().isEmpty());
    EXPECT_TRUE(few.DeferredRecipients().isEmpty());
    // Counted from the start of the test: one mail from the first client and two from this one.
    // Its four receivers are split two and two, and no one is served twice.
    ASSERT_EQ(peer->messageCount() - before.mails, 3);
    EXPECT_EQ(strings(peer->message(before.mails + 2).value("rcpt_tos")),
              (QStringList{"first@example.test", "one@few.test"}));
    EXPECT_EQ(strings(peer->message(before.mails + 3).value("rcpt_tos")),
              (QStringList{"two@few.test", "three@few.test"}));
}

class CredentialLogTest : public PeerSuite, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(CredentialLogTest, credentials_never_reach_the_log)
{
    const ModeCase c = GetParam();
    SmtpPeer *peer = sharedPeer(c.mode);
    ASSERT_NE(peer, nullptr);
    // Created before the client, so that the capture covers the whole session.
    smtptest::LogCapture log;
    KvSmtpClient client(account(peer->port, c.type), nullptr);
    client.AddCaCertificates(testCa());
    ResultSpy spy(&client);
    client.SendEmail("s", "b");
    ASSERT_TRUE(spy.wait());
    ASSERT_EQ(spy.results, QList<bool>{true});

    const QString all = log.all();
    // Shows that sent lines really reach the capture; with an empty log the checks below would
    // pass without proving anything.
    EXPECT_TRUE(all.contains(QStringLiteral("Socket [send]: AUTH %1").arg(c.mechanism)));
    // The AUTH PLAIN answer is an empty identity, NUL, user, NUL, password. The NULs are appended
    // as single characters, since as string literals they would add nothing.
    QByteArray plain;
    plain += '\0';
    plain += kPeerUser;
    plain += '\0';
    plain += kPeerPassword;
    // Covers the bare password, both answers of AUTH LOGIN and the one of AUTH PLAIN. The bare
    // user name is not in the list, because it is also the sender address and belongs in MAIL
    // FROM.
    for (const QByteArray &secret : {QByteArray(kPeerPassword), QByteArray(kPeerPassword).toBase64(),
                                     QByteArray(kPeerUser).toBase64(), plain.toBase64()}) {
        EXPECT_FALSE(all.contains(QString::fromLatin1(secret))) << secret.constData();
    }
}

INSTANTIATE_TEST_SUITE_P(Mechanisms, CredentialLogTest, ::testing::Values(
    ModeCase{"auth_plain", "tls", KvSmtpClient::SslConnection, true, "PLAIN"},
    ModeCase{"auth_login", "starttls", KvSmtpClient::TlsConnection, true, "LOGIN"}),
    [](const ::testing::TestParamInfo<ModeCase> &i) { return std::string(i.param.name); });

// Uses a scripted server in the test itself, because the reply to STARTTLS must carry an extra
// line in the same piece of data.
TEST_F(PeerSuite, plain_text_sent_after_the_starttls_reply_is_not_read_as_an_answer)
{
    QFile keyFile(certPath("server.key"));
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    // The algorithm has to match the key file; a mismatch gives a null key, which the check below
    // catches.
    const QSslKey key(keyFile.readAll(), QSsl::Ec);
    const QList<QSslCertificate> cert = QSslCertificate::fromPath(certPath("server.pem"));
    ASSERT_FALSE(key.isNull());
    ASSERT_EQ(cert.size(), 1);

    ScriptedSmtpServer server;
    ASSERT_TRUE(server.start());
    server.setTls(cert.first(), key);
    // A man in the middle appends a refusal in plain text behind the 220.
    server.setReply(ScriptedSmtpServer::StartTls, ScriptedSmtpServer::say("220 go ahead\r\n535 injected"));
    KvSmtpClient client(account(server.serverPort(), KvSmtpClient::TlsConnection), nullptr);
    client.AddCaCertificates(testCa());
    ResultSpy spy(&client);
    client.SendEmail("s", "b");
    ASSERT_TRUE(spy.wait());
    // Had the 535 been kept over the handshake, it would have been taken as the answer to the
    // second EHLO and each later reply would have been matched to the wrong command.
    EXPECT_EQ(spy.results, QList<bool>{true});
    EXPECT_TRUE(spy.errors.isEmpty());
    // EHLO is sent again once TLS is up, as what the server offered in plain text no longer
    // counts. Only the first three commands are compared; the login and the mail follow.
    EXPECT_EQ(server.commands.mid(0, 3), (QList<QByteArray>{"EHLO localhost", "STARTTLS", "EHLO localhost"}));
    EXPECT_EQ(server.messages.size(), 1);
}
