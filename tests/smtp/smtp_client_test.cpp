// KvSmtpClient against a scripted server in the test process (plain TCP).
// Phase timers run 100 times faster (KV_TIME_SCALE=100): 60 s become 600 ms.
#include "KvSmtpClient.h"
#include "KvTestSupport.h"
#include "ScriptedSmtpServer.h"
#include "SmtpTestAids.h"

#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using smtptest::ResultSpy;
using Server = ScriptedSmtpServer;

namespace {

const char kUser[] = "ops@example.test";
const char kPassword[] = "s3cr3t-Pa55";

// Receivers hold an empty entry between two real ones, so each test built on this account also
// checks that the client sends no RCPT TO for an empty address.
MailInfo account(quint16 port)
{
    return smtptest::mailAccount(port, KvSmtpClient::TcpConnection, QStringLiteral("127.0.0.1"), kUser, kPassword,
                                 QStringLiteral("Ops"), QStringList{"a@example.test", "", "b@example.test"});
}

// The command lines the server must have recorded after one successful mail, in order. User name
// and password appear in base64, as AUTH LOGIN carries them, and the MAIL FROM address is the user
// name, not the sender's display name "Ops".
QList<QByteArray> happyDialogue()
{
    return {"EHLO localhost",
            "AUTH LOGIN",
            QByteArray(kUser).toBase64(),
            QByteArray(kPassword).toBase64(),
            "MAIL FROM: <ops@example.test>",
            "RCPT TO: <a@example.test>",
            "RCPT TO: <b@example.test>",
            "DATA",
            "QUIT"};
}

} // namespace

TEST(SmtpClient, sends_mail_over_plain_tcp_with_auth_login_and_documented_message)
{
    Server server;
    ASSERT_TRUE(server.start());
    KvSmtpClient client(account(server.serverPort()), nullptr);
    ResultSpy spy(&client);

    // b.bin is added before a.txt, yet the expected layout puts a.txt first, so the parts of the
    // message do not follow the order of the AppendFile calls. The entry with an empty name must
    // not show up at all.
    client.AppendFile("b.bin", QByteArray(100, '\x01'));
    client.AppendFile("a.txt", "old content");
    client.AppendFile("a.txt", "hello");  // replaces the first content
    client.AppendFile("", "ignored");
    client.SendEmail("Alarm", "Line 1\n.\nLine 3");
    ASSERT_TRUE(spy.wait());

    EXPECT_EQ(spy.results, QList<bool>{true});
    EXPECT_EQ(spy.codes.value(0), KvSmtpClient::NoError);
    EXPECT_TRUE(spy.errors.isEmpty());
    EXPECT_EQ(client.GetEmailState(), 0);
    // The client reports the mail sent once the server accepted it; its QUIT
    // reaches the server's loop after that.
    kvtest::waitUntil([&] { return server.commands.contains("QUIT"); }, 3000);
    EXPECT_EQ(server.commands, happyDialogue());  // never STARTTLS on plain TCP
    ASSERT_EQ(server.messages.size(), 1);
    const QByteArray expected = smtptest::alarmMessageLayout();
    // Latin-1 maps each byte to one character, so this still compares the messages byte for byte.
    EXPECT_EQ(QString::fromLatin1(server.messages.first()), QString::fromLatin1(expected));
}

// One scripted fault: the reply given at one step, and what the client must report for it. The
// steps before it keep the server's default replies, so the dialogue gets exactly as far as the
// faulty one.
struct PhaseFault {
    const char *name;
    Server::Step step;
    Server::Reply reply;
    // The first error signal expected; it tells the kind of failure, such as a refusal, a time-out
    // or a lost connection.
    KvSmtpClient::SmtpError error;
    // The coarser code, which tells the phase: ConnectionError up to EHLO, AuthenticationError
    // during the login, MailSendingError from MAIL FROM on.
    KvSmtpClient::ErrorCode code;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name; without it
// a failure would show the raw bytes of the struct.
void PrintTo(const PhaseFault &f, std::ostream *os) { *os << f.name; }

class PhaseFaultTest : public ::testing::TestWithParam<PhaseFault> {};

// For "wrong_password_535" the greeting, EHLO, AUTH LOGIN and the user name get their usual
// replies and the password gets 535. The client must then give one false result,
// AuthenticationError as its code and SMTP_ClientError as its first error, and MAIL FROM must not
// have been sent.
TEST_P(PhaseFaultTest, ends_dialogue_with_the_error_of_its_phase)
{
    const PhaseFault f = GetParam();
    Server server;
    ASSERT_TRUE(server.start());
    server.setReply(f.step, f.reply);
    KvSmtpClient client(account(server.serverPort()), nullptr);
    ResultSpy spy(&client);
    client.AppendFile("x.txt", "x");
    client.SendEmail("s", "b");
    ASSERT_TRUE(spy.wait());

    EXPECT_EQ(spy.results, QList<bool>{false});
    // The spy reads the code inside the result handler and the next line reads it again
    // afterwards, so the code has to be set before the signal and survive it.
    EXPECT_EQ(spy.codes.value(0), f.code);
    EXPECT_EQ(client.GetErrorCode(), f.code);
    ASSERT_FALSE(spy.errors.isEmpty());
    // Only the first error is pinned down; the list may hold more after it.
    EXPECT_EQ(spy.errors.first(), f.error);
    EXPECT_EQ(client.GetEmailState(), 0);
    // A failed phase goes no further.
    if (f.step != Server::EndOfData) {
        // The server stores a mail before it answers the final dot, so a fault at EndOfData leaves
        // one message in the list and is exempt from this check.
        EXPECT_TRUE(server.messages.isEmpty());
    }
    // Both codes belong to phases that come before MAIL FROM, so that command must be absent. For
    // MailSendingError it may have been sent.
    if (f.code == KvSmtpClient::ConnectionError || f.code == KvSmtpClient::AuthenticationError) {
        EXPECT_FALSE(server.commands.contains("MAIL FROM: <ops@example.test>"));
    }
}

// The rows fix how replies map to errors. A 5yz reply gives SMTP_ClientError, a 4yz reply
// SMTP_ServerError, silence SMTP_TimeOut and a dropped connection SMTP_SocketError. A code that is
// well formed but wrong for its step depends on the phase: 250 as greeting gives SMTP_ServerError,
// 250 after the password SMTP_AuthenticationError, 354 after RCPT TO SMTP_MailSendingError. The
// last row sends 5000 bytes without a line end, which must fail as SMTP_ServerError and not wait
// for the phase timer.
INSTANTIATE_TEST_SUITE_P(Faults, PhaseFaultTest, ::testing::Values(
    PhaseFault{"greeting_554", Server::Greeting, Server::say("554 go away\r\n"),
               KvSmtpClient::SMTP_ClientError, KvSmtpClient::ConnectionError},
    PhaseFault{"greeting_421", Server::Greeting, Server::say("421 busy\r\n"),
               KvSmtpClient::SMTP_ServerError, KvSmtpClient::ConnectionError},
    PhaseFault{"greeting_unexpected_250", Server::Greeting, Server::say("250 hi\r\n"),
               KvSmtpClient::SMTP_ServerError, KvSmtpClient::ConnectionError},
    PhaseFault{"greeting_silent", Server::Greeting, Server::silence(),
               KvSmtpClient::SMTP_TimeOut, KvSmtpClient::ConnectionError},
    PhaseFault{"ehlo_502", Server::Ehlo, Server::say("502 no EHLO\r\n"),
               KvSmtpClient::SMTP_ClientError, KvSmtpClient::ConnectionError},
    PhaseFault{"ehlo_hang_up", Server::Ehlo, Server::hangUp(),
               KvSmtpClient::SMTP_SocketError, KvSmtpClient::ConnectionError},
    PhaseFault{"auth_login_454", Server::AuthLogin, Server::say("454 try later\r\n"),
               KvSmtpClient::SMTP_ServerError, KvSmtpClient::AuthenticationError},
    PhaseFault{"auth_user_535", Server::User, Server::say("535 no such user\r\n"),
               KvSmtpClient::SMTP_ClientError, KvSmtpClient::AuthenticationError},
    PhaseFault{"wrong_password_535", Server::Pass, Server::say("535 5.7.8 bad credentials\r\n"),
               KvSmtpClient::SMTP_ClientError, KvSmtpClient::AuthenticationError},
    PhaseFault{"auth_unexpected_250", Server::Pass, Server::say("250 what\r\n"),
               KvSmtpClient::SMTP_AuthenticationError, KvSmtpClient::AuthenticationError},
    PhaseFault{"auth_silent", Server::Pass, Server::silence(),
               KvSmtpClient::SMTP_TimeOut, KvSmtpClient::AuthenticationError},
    PhaseFault{"mail_from_451", Server::MailFrom, Server::say("451 local error\r\n"),
               KvSmtpClient::SMTP_ServerError, KvSmtpClient::MailSendingError},
    PhaseFault{"rcpt_550", Server::RcptTo, Server::say("550 no such mailbox\r\n"),
               KvSmtpClient::SMTP_ClientError, KvSmtpClient::MailSendingError},
    // Not a phase fault: 251 takes the recipient (RecipientRefusalTest).
    PhaseFault{"rcpt_354_is_not_accepted", Server::RcptTo, Server::say("354 go ahead\r\n"),
               KvSmtpClient::SMTP_MailSendingError, KvSmtpClient::MailSendingError},
    PhaseFault{"data_554", Server::Data, Server::say("554 no\r\n"),
               KvSmtpClient::SMTP_ClientError, KvSmtpClient::MailSendingError},
    PhaseFault{"data_hang_up", Server::Data, Server::hangUp(),
               KvSmtpClient::SMTP_SocketError, KvSmtpClient::MailSendingError},
    PhaseFault{"end_of_data_452", Server::EndOfData, Server::say("452 full\r\n"),
               KvSmtpClient::SMTP_ServerError, KvSmtpClient::MailSendingError},
    PhaseFault{"end_of_data_silent", Server::EndOfData, Server::silence(),
               KvSmtpClient::SMTP_TimeOut, KvSmtpClient::MailSendingError},
    PhaseFault{"reply_line_without_end", Server::Greeting,
               Server::say(QByteArray(5000, 'x')),
               KvSmtpClient::SMTP_ServerError, KvSmtpClient::ConnectionError}),
    [](const ::testing::TestParamInfo<PhaseFault> &i) { return std::string(i.param.name); });

struct RecipientRefusal {
    const char *name;
    // Holds whatever reply differs from the default, so the 251 and 252 replies that take a
    // recipient are listed here too.
    QList<QPair<QByteArray, QByteArray>> refusals; // address, reply
    bool delivered;
    QStringList refused;                // as the client tells them
    // Rows with delivered set still fill this in, but the test reads it only for a failed mail.
    KvSmtpClient::SmtpError error;      // when not delivered
    QList<QByteArray> asked;            // the RCPT TO addresses sent
    bool allRefused = false;            // the mail failed because every recipient was refused
    QByteArray dataReply = {};          // the answer to DATA, when not the usual 354
    QStringList deferred = {};          // turned away for now, as the client tells them
    // Stays 1 even in the row that asks b@ again: the second transaction gets no recipient taken,
    // and the test expects it to bring no second message.
    int mails = 1;                      // transactions that carried the mail, when delivered
};

void PrintTo(const RecipientRefusal &r, std::ostream *os) { *os << r.name; }

class RecipientRefusalTest : public ::testing::TestWithParam<RecipientRefusal> {};

// A refused recipient (a mistyped address of the list) must not keep the
// mail from the others the server took.
TEST_P(RecipientRefusalTest, mail_goes_to_the_recipients_the_server_took)
{
    const RecipientRefusal r = GetParam();
    Server server;
    ASSERT_TRUE(server.start());
    // The replies are keyed by address and stay in force, so a recipient asked twice gets the same
    // answer both times.
    for (const auto &refusal : r.refusals)
        server.setRecipientReply(refusal.first, Server::say(refusal.second));
    if (!r.dataReply.isEmpty())
        server.setReply(Server::Data, Server::say(r.dataReply));
    MailInfo info = account(server.serverPort());
    // Replaces the list of account() with three real recipients and an empty one in between, which
    // must leave no trace in the addresses asked.
    info.receivers = QStringList{"a@example.test", "b@example.test", "", "c@example.test"};
    KvSmtpClient client(info, nullptr);
    ResultSpy spy(&client);
    // Stores one list per signal, so comparing it later checks both how often RecipientsRefused
    // came and what it carried.
    QList<QStringList> told;
    QObject::connect(&client, &KvSmtpClient::RecipientsRefused, &client,
                     [&](const QStringList &addresses) { told.append(addresses); });
    client.SendEmail("Alarm", "body");
    ASSERT_TRUE(spy.wait());

    QList<QByteArray> asked;
    for (const QByteArray &c : server.commands)
        if (c.startsWith("RCPT TO: <"))
            asked.append(c.mid(10, c.size() - 11));
    EXPECT_EQ(asked, r.asked);
    EXPECT_EQ(client.RefusedRecipients(), r.refused);
    EXPECT_EQ(client.DeferredRecipients(), r.deferred);
    // True only when each real recipient was refused for good. A single deferred one, or a failure
    // for another reason, makes it false.
    EXPECT_EQ(client.AllRecipientsRefused(), r.allRefused);
    if (r.delivered) {
        EXPECT_EQ(spy.results, QList<bool>{true});
        EXPECT_EQ(spy.codes.value(0), KvSmtpClient::NoError);
        EXPECT_TRUE(spy.errors.isEmpty());
        // A delivered mail announces its permanent refusals in exactly one signal, and sends none
        // when there are none. A deferred recipient does not count: the 452 row expects an empty
        // list although b@ was turned away.
        EXPECT_EQ(told, r.refused.isEmpty() ? QList<QStringList>{} : QList<QStringList>{r.refused});
        ASSERT_EQ(server.messages.size(), r.mails);
    } else {
        EXPECT_EQ(spy.results, QList<bool>{false});
        EXPECT_EQ(spy.codes.value(0), KvSmtpClient::MailSendingError);
        // With no recipient taken, the error follows the last reply: 550, 550, 451 gives
        // SMTP_ServerError, while 550, 450, 550 gives SMTP_ClientError.
        EXPECT_EQ(spy.errors.value(0), r.error);
        // A failed mail must not raise RecipientsRefused; the refusals can then be read from
        // RefusedRecipients() only.
        EXPECT_TRUE(told.isEmpty());
        // Among the failing rows only the one that scripts an answer to DATA gets that far. With
        // nobody taken, or after a 421, the client must stop before sending it.
        EXPECT_EQ(server.commands.contains("DATA"), !r.dataReply.isEmpty());
        EXPECT_TRUE(server.messages.isEmpty());
    }
}

// The addresses asked when nothing cuts the list short: a refusal of one recipient does not keep
// the client from asking the next.
const QList<QByteArray> kAllAsked{"a@example.test", "b@example.test", "c@example.test"};

// Replies 550 and 553 put an address in the refused list, 450, 451 and 452 in the deferred one,
// and 421 in neither, as it ends the dialogue before the remaining recipients are asked. Only a
// 452 is asked again, and only when the same transaction took someone else: 450 for a@ with b@
// taken leaves three requests, 452 for b@ with a@ and c@ taken makes four.
INSTANTIATE_TEST_SUITE_P(Replies, RecipientRefusalTest, ::testing::Values(
    RecipientRefusal{"one_unknown_user", {{"b@example.test", "550 5.1.1 User unknown\r\n"}}, true,
                     {"b@example.test"}, KvSmtpClient::SMTP_ClientError, kAllAsked},
    RecipientRefusal{"first_and_last_refused_for_now_and_for_good",
                     {{"a@example.test", "450 mailbox busy\r\n"}, {"c@example.test", "553 bad address\r\n"}},
                     true, {"c@example.test"}, KvSmtpClient::SMTP_ClientError, kAllAsked, false, {},
                     {"a@example.test"}},
    RecipientRefusal{"every_recipient_refused_for_good",
                     {{"a@example.test", "550 no\r\n"}, {"b@example.test", "553 bad address\r\n"},
                      {"c@example.test", "550 no\r\n"}},
                     false, {"a@example.test", "b@example.test", "c@example.test"}, KvSmtpClient::SMTP_ClientError,
                     kAllAsked, true},
    // None taken, but one is to be sent to again: not every receiver was
    // refused, and a caller reading that would drop a mail it must resend.
    RecipientRefusal{"none_taken_one_too_many_the_others_refused_for_good",
                     {{"a@example.test", "452 too many\r\n"}, {"b@example.test", "550 no\r\n"},
                      {"c@example.test", "550 no\r\n"}},
                     false, {"b@example.test", "c@example.test"}, KvSmtpClient::SMTP_ClientError,
                     kAllAsked, false, {}, {"a@example.test"}},
    RecipientRefusal{"none_taken_the_last_turned_away_for_now",
                     {{"a@example.test", "550 no\r\n"}, {"b@example.test", "550 no\r\n"},
                      {"c@example.test", "451 later\r\n"}},
                     false, {"a@example.test", "b@example.test"}, KvSmtpClient::SMTP_ServerError,
                     kAllAsked, false, {}, {"c@example.test"}},
    RecipientRefusal{"none_taken_refused_for_good_then_turned_away_for_now",
                     {{"a@example.test", "550 no\r\n"}, {"b@example.test", "450 mailbox busy\r\n"},
                      {"c@example.test", "550 no\r\n"}},
                     false, {"a@example.test", "c@example.test"}, KvSmtpClient::SMTP_ClientError,
                     kAllAsked, false, {}, {"b@example.test"}},
    // Every 2yz takes the recipient (RFC 5321 3.4).
    RecipientRefusal{"forwarded_and_unverified_are_taken",
                     {{"a@example.test", "251 User not local; will forward\r\n"},
                      {"c@example.test", "252 Cannot verify, will try\r\n"}},
                     true, {}, KvSmtpClient::SMTP_ClientError, kAllAsked},
    // A 452 for this transaction: asked again in the next, after the mail
    // went to the others; told for now when the next takes it neither.
    RecipientRefusal{"too_many_asked_again_in_a_further_transaction",
                     {{"b@example.test", "452 4.5.3 too many recipients\r\n"}},
                     true, {}, KvSmtpClient::SMTP_ClientError,
                     {"a@example.test", "b@example.test", "c@example.test", "b@example.test"}, false, {},
                     {"b@example.test"}},
    // A server that closes the channel takes no further recipient.
    RecipientRefusal{"server_closing_ends_the_mail", {{"b@example.test", "421 closing\r\n"}}, false, {},
                     KvSmtpClient::SMTP_ServerError, {"a@example.test", "b@example.test"}},
    // Some refused, then the mail fails for another reason: not every
    // recipient was refused.
    RecipientRefusal{"one_refused_then_server_closing",
                     {{"a@example.test", "550 no\r\n"}, {"b@example.test", "421 closing\r\n"}}, false,
                     {"a@example.test"}, KvSmtpClient::SMTP_ServerError, {"a@example.test", "b@example.test"}},
    RecipientRefusal{"one_refused_then_data_refused", {{"b@example.test", "550 no\r\n"}}, false,
                     {"b@example.test"}, KvSmtpClient::SMTP_ClientError, kAllAsked, false,
                     "554 no valid recipients\r\n"}),
    [](const ::testing::TestParamInfo<RecipientRefusal> &i) { return std::string(i.param.name); });

// Each reply ends in a line of three digits with neither a space nor text after them. A parser
// that looks for "250 " with the space would never see the end of such a reply.
TEST(SmtpClient, bare_code_lines_end_replies)
{
    Server server;
    ASSERT_TRUE(server.start());
    server.setReply(Server::Greeting, Server::say("220\r\n"));
    // A continuation line comes first, so the bare "250" has to end a reply of several lines too.
    // No AUTH capability is offered here, and the login must still go ahead.
    server.setReply(Server::Ehlo, Server::say("250-scripted\r\n250\r\n"));
    server.setReply(Server::AuthLogin, Server::say("334\r\n"));
    server.setReply(Server::User, Server::say("334\r\n"));
    server.setReply(Server::Pass, Server::say("235\r\n"));
    server.setReply(Server::MailFrom, Server::say("250\r\n"));
    server.setReply(Server::RcptTo, Server::say("250\r\n"));
    server.setReply(Server::Data, Server::say("354\r\n"));
    server.setReply(Server::EndOfData, Server::say("250\r\n"));
    KvSmtpClient client(account(server.serverPort()), nullptr);
    ResultSpy spy(&client);
    client.SendEmail("s", "b");
    ASSERT_TRUE(spy.wait());
    // A bare code left waiting would end in SMTP_TimeOut instead.
    EXPECT_EQ(spy.results, QList<bool>{true});
    EXPECT_TRUE(spy.errors.isEmpty());
    EXPECT_EQ(server.messages.size(), 1);
}

// Chunks are written 40 ms apart, so the client has to join partial lines and keep waiting while a
// code is followed by a hyphen.
TEST(SmtpClient, multi_line_replies_split_across_reads_are_read_to_their_last_line)
{
    Server server;
    ASSERT_TRUE(server.start());
    // The first chunk breaks off inside the second line, the next one completes it, and only "220
    // third", with a space after the code, ends the reply.
    server.setReply(Server::Greeting, Server::Reply{{"220-mail.test first\r\n220-sec", "ond\r\n", "220 third\r\n"}});
    server.setReply(Server::Ehlo, Server::Reply{{"250-scripted\r\n250-AU", "TH LOGIN\r\n", "250 8BITMIME\r\n"}});
    // Split inside the code itself: "23" must not be judged before the "5" has arrived.
    server.setReply(Server::Pass, Server::Reply{{"23", "5 ok\r\n"}});
    KvSmtpClient client(account(server.serverPort()), nullptr);
    ResultSpy spy(&client);
    client.SendEmail("s", "b");
    ASSERT_TRUE(spy.wait());
    EXPECT_EQ(spy.results, QList<bool>{true});
    // The server counts command lines that arrive between two chunks. A client that took
    // "220-mail.test first" for the whole greeting would send EHLO during the pause and raise this
    // above 0.
    EXPECT_EQ(server.earlyCommands, 0);  // nothing sent before the last line
    kvtest::waitUntil([&] { return server.commands.contains("QUIT"); }, 3000);
    EXPECT_EQ(server.commands, happyDialogue());
}

TEST(SmtpClient, refused_connection_reports_connection_error_once)
{
    const kvtest::RefusingPort refusing;
    const quint16 port = refusing.port();
    ASSERT_NE(port, 0);
    KvSmtpClient client(account(port), nullptr);
    ResultSpy spy(&client);
    client.SendEmail("s", "b");
    ASSERT_TRUE(spy.wait());
    EXPECT_EQ(spy.results, QList<bool>{false});
    EXPECT_EQ(spy.codes.value(0), KvSmtpClient::ConnectionError);
    // Only the presence of the socket error is required, not its place or the length of the list.
    EXPECT_TRUE(spy.errors.contains(KvSmtpClient::SMTP_SocketError));
    // Past the (scaled) phase timer: no late time-out, no second result.
    kvtest::waitUntil([] { return false; }, 700);
    EXPECT_EQ(spy.results.size(), 1);
    EXPECT_FALSE(spy.errors.contains(KvSmtpClient::SMTP_TimeOut));
    EXPECT_EQ(client.GetEmailState(), 0);
}

TEST(SmtpClient, interrupting_ends_a_running_dialogue_and_is_ignored_when_idle)
{
    Server server;
    ASSERT_TRUE(server.start());
    // Without a greeting the client stays in the connected state, so the interruption cannot race
    // with the rest of the dialogue.
    server.setReply(Server::Greeting, Server::silence());
    KvSmtpClient client(account(server.serverPort()), nullptr);
    ResultSpy spy(&client);

    // Nothing is running yet, so this call must raise neither an error nor a result.
    client.Interrupting();
    EXPECT_TRUE(spy.errors.isEmpty());
    EXPECT_TRUE(spy.results.isEmpty());

    client.SendEmail("s", "b");
    ASSERT_TRUE(kvtest::waitUntil([&] { return client.GetEmailState() == KvSmtpClient::SMTP_ConnectedState; }, 3000));
    client.Interrupting();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !spy.results.isEmpty(); }, 3000));
    // The exact lists leave no room for a time-out on top of the user's termination, nor for a
    // late signal from the idle call above.
    EXPECT_EQ(spy.errors, QList<KvSmtpClient::SmtpError>{KvSmtpClient::SMTP_UserTermination});
    EXPECT_EQ(spy.results, QList<bool>{false});
    // The dialogue was cut while it waited for the greeting, hence the code of the connection
    // phase.
    EXPECT_EQ(spy.codes.value(0), KvSmtpClient::ConnectionError);
}

TEST(SmtpClient, send_email_during_a_dialogue_changes_nothing)
{
    Server server;
    ASSERT_TRUE(server.start());
    // The pause between the two chunks holds the dialogue open, which gives the second SendEmail a
    // moment to fall into it.
    server.setReply(Server::Greeting, Server::Reply{{"220-wait\r\n", "220 now\r\n"}});
    KvSmtpClient client(account(server.serverPort()), nullptr);
    ResultSpy spy(&client);
    client.SendEmail("first", "first body");
    ASSERT_TRUE(kvtest::waitUntil([&] { return client.GetEmailState() == KvSmtpClient::SMTP_ConnectedState; }, 3000));
    // Must neither replace the running mail nor start another: one message with the first subject
    // and one connection are expected below.
    client.SendEmail("second", "second body");
    ASSERT_TRUE(spy.wait());
    EXPECT_EQ(spy.results, QList<bool>{true});
    ASSERT_EQ(server.messages.size(), 1);
    EXPECT_TRUE(server.messages.first().contains("Subject: first\r\n"));
    EXPECT_EQ(server.connections, 1);
}

// Sends three mails through one client: a refused one with a file, a delivered one with another
// file, and one without any. Pending attachments have to be dropped after a failure as well as
// after a success.
TEST(SmtpClient, attachments_are_not_carried_into_the_next_mail)
{
    Server server;
    ASSERT_TRUE(server.start());
    KvSmtpClient client(account(server.serverPort()), nullptr);
    ResultSpy spy(&client);

    // Mail 1 is refused: its file must not travel with mail 2 either.
    server.setReply(Server::RcptTo, Server::say("550 no\r\n"));
    client.AppendFile("failed.jpg", "1111");
    client.SendEmail("one", "b");
    ASSERT_TRUE(spy.wait());
    EXPECT_EQ(spy.codes.value(0), KvSmtpClient::MailSendingError);

    // setReply lasts until it is replaced, so the refusal has to be undone before the second mail.
    server.setReply(Server::RcptTo, Server::say("250 ok\r\n"));
    client.AppendFile("snap.jpg", "2222");
    client.SendEmail("two", "b");
    // wait() counts from the results present when it is called, so each call waits for the mail
    // just sent and the codes can be indexed by mail.
    ASSERT_TRUE(spy.wait());
    EXPECT_EQ(spy.codes.value(1), KvSmtpClient::NoError);

    client.SendEmail("three", "b");
    ASSERT_TRUE(spy.wait());
    EXPECT_EQ(spy.codes.value(2), KvSmtpClient::NoError);

    // The first mail ended at RCPT TO and left no message, so index 0 is mail "two" and index 1 is
    // mail "three".
    ASSERT_EQ(server.messages.size(), 2);
    EXPECT_FALSE(server.messages[0].contains("failed.jpg"));
    EXPECT_TRUE(server.messages[0].contains("filename=\"snap.jpg\""));
    // No file was added for the third mail, so a Content-Disposition header could only come from
    // an earlier one.
    EXPECT_FALSE(server.messages[1].contains("Content-Disposition"));
    // One connection per mail, the refused one included.
    EXPECT_EQ(server.connections, 3);
}

TEST(SmtpClient, empty_recipients_go_straight_to_data)
{
    Server server;
    ASSERT_TRUE(server.start());
    // The scripted server lets DATA through by default, even without a recipient, so the refusal
    // has to be set here.
    server.setReply(Server::Data, Server::say("554 no valid recipients\r\n"));
    MailInfo info = account(server.serverPort());
    info.receivers = QStringList{"", "", ""};
    KvSmtpClient client(info, nullptr);
    ResultSpy spy(&client);
    client.SendEmail("s", "b");
    ASSERT_TRUE(spy.wait());
    // mid(4) skips EHLO, AUTH LOGIN and the two credential lines. DATA must follow MAIL FROM
    // directly, with no RCPT TO for the empty entries.
    EXPECT_EQ(server.commands.mid(4), (QList<QByteArray>{"MAIL FROM: <ops@example.test>", "DATA"}));
    EXPECT_EQ(spy.errors.value(0), KvSmtpClient::SMTP_ClientError);
    EXPECT_EQ(spy.codes.value(0), KvSmtpClient::MailSendingError);
}

struct UnsafeAddress {
    const char *name;
    // Doubles as the address in MAIL FROM, so it has to meet the same rule as a recipient.
    const char *user;
    const char *recipient;
};

void PrintTo(const UnsafeAddress &u, std::ostream *os) { *os << u.name; }

class UnsafeAddressTest : public ::testing::TestWithParam<UnsafeAddress> {};

TEST_P(UnsafeAddressTest, is_refused_before_connecting)
{
    const UnsafeAddress u = GetParam();
    Server server;
    ASSERT_TRUE(server.start());
    MailInfo info = account(server.serverPort());
    info.userName = QString::fromLatin1(u.user);
    // The good address comes first, so the client has to examine the whole list before it connects
    // and not each entry when its turn comes.
    info.receivers = QStringList{"ok@example.test", QString::fromLatin1(u.recipient)};
    KvSmtpClient client(info, nullptr);
    ResultSpy spy(&client);
    client.AppendFile("x.txt", "x");
    client.SendEmail("s", "b");
    // Looks for any result instead of calling spy.wait(), which counts from the moment it is
    // called and would miss a result already emitted inside SendEmail.
    ASSERT_TRUE(kvtest::waitUntil([&] { return !spy.results.isEmpty(); }, 3000));
    EXPECT_EQ(spy.results, QList<bool>{false});
    EXPECT_EQ(spy.codes.value(0), KvSmtpClient::MailSendingError);
    EXPECT_EQ(spy.errors, QList<KvSmtpClient::SmtpError>{KvSmtpClient::SMTP_MailSendingError});
    EXPECT_EQ(client.GetEmailState(), 0);
    // The server counts a connection only when the event loop runs; without this short spin the 0
    // below would prove nothing.
    kvtest::waitUntil([] { return false; }, 20);
    EXPECT_EQ(server.connections, 0);
}

// Each row spoils either the user or the recipient and keeps the other valid, so the refusal can
// be put down to one field. CR and LF are also tried alone, since either must be enough.
INSTANTIATE_TEST_SUITE_P(Addresses, UnsafeAddressTest, ::testing::Values(
    UnsafeAddress{"recipient_crlf_command", kUser, "a@example.test>\r\nRCPT TO:<evil@evil.test"},
    UnsafeAddress{"recipient_lf", kUser, "a@example.test\nBcc: evil@evil.test"},
    UnsafeAddress{"recipient_cr", kUser, "a@example.test\rRSET"},
    UnsafeAddress{"recipient_angle_close", kUser, "a@example.test> NOTIFY=NEVER"},
    UnsafeAddress{"recipient_angle_open", kUser, "<a@example.test"},
    UnsafeAddress{"sender_crlf_command", "ops@example.test>\r\nRCPT TO:<evil@evil.test", "a@example.test"},
    UnsafeAddress{"sender_angle", "ops@example.test> SIZE=1", "a@example.test"}),
    [](const ::testing::TestParamInfo<UnsafeAddress> &i) { return std::string(i.param.name); });

TEST(SmtpClient, unknown_connection_type_is_refused_without_connecting)
{
    Server server;
    ASSERT_TRUE(server.start());
    MailInfo info = account(server.serverPort());
    // A value the client must not recognise as a connection type.
    info.encryption = 7;
    KvSmtpClient client(info, nullptr);
    ResultSpy spy(&client);
    client.SendEmail("s", "b");
    ASSERT_TRUE(kvtest::waitUntil([&] { return !spy.results.isEmpty(); }, 3000));
    // The code differs from that for a bad address, which gives MailSendingError although neither
    // case opens a connection.
    EXPECT_EQ(spy.codes.value(0), KvSmtpClient::ConnectionError);
    EXPECT_EQ(spy.errors, QList<KvSmtpClient::SmtpError>{KvSmtpClient::SMTP_ConnectionError});
    kvtest::waitUntil([] { return false; }, 20);
    EXPECT_EQ(server.connections, 0);
}

TEST(SmtpClient, credentials_never_reach_the_log)
{
    // Declared first, so it is installed before the client exists and, as locals are destroyed in
    // reverse order, still records while the client is torn down.
    smtptest::LogCapture log;
    Server server;
    ASSERT_TRUE(server.start());
    KvSmtpClient client(account(server.serverPort()), nullptr);
    ResultSpy spy(&client);
    client.SendEmail("s", "b");
    ASSERT_TRUE(spy.wait());
    ASSERT_EQ(spy.results, QList<bool>{true});
    const QString all = log.all();
    EXPECT_TRUE(all.contains("Socket [send]: AUTH LOGIN"));  // the log is on
    EXPECT_TRUE(all.contains("Socket [send]: MAIL FROM: <ops@example.test>"));
    EXPECT_FALSE(all.contains(kPassword));
    // The credentials travel in base64, so a log of the raw lines would show this form and not the
    // plain one.
    EXPECT_FALSE(all.contains(QByteArray(kPassword).toBase64()));
    // Only the encoded user name is forbidden: the plain one is also the sender address and is
    // expected in the logged MAIL FROM line.
    EXPECT_FALSE(all.contains(QByteArray(kUser).toBase64()));
}

TEST(SmtpClient, deleting_a_busy_client_is_safe)
{
    Server server;
    ASSERT_TRUE(server.start());
    // Silence keeps the client waiting with its socket open and its phase unfinished when it is
    // deleted.
    server.setReply(Server::Greeting, Server::silence());
    auto *client = new KvSmtpClient(account(server.serverPort()), nullptr);
    client->SendEmail("s", "b");
    ASSERT_TRUE(kvtest::waitUntil([&] { return client->GetEmailState() == KvSmtpClient::SMTP_ConnectedState; }, 3000));
    delete client;
    // Runs the event loop after the deletion, so that a leftover timer or socket callback into the
    // dead object would strike within this test.
    kvtest::waitUntil([] { return false; }, 50);
    SUCCEED();
}

namespace {

// Automatic on port 465 is implicit TLS: the client's first bytes on the
// connection (`peer`) are a TLS handshake record, sent before any greeting; a
// server that answers it with no TLS at all ends the dialogue as a connection
// error.
void expectTlsOpeningRefusedAsConnectionError(QTcpSocket *peer, ResultSpy &spy)
{
    // Three bytes cover the record type and the two version bytes. The assertions return from this
    // helper only, so it is the last statement of both tests that call it.
    ASSERT_TRUE(kvtest::waitUntil([&] { return peer->bytesAvailable() >= 3; }, 3000));
    const QByteArray head = peer->read(3);
    EXPECT_EQ(head.at(0), char(0x16));  // TLS record type: handshake
    // The minor version byte is read but not checked, as it varies between TLS stacks.
    EXPECT_EQ(head.at(1), char(0x03));  // TLS major version
    // Plain text where the client expects a TLS record, so the handshake cannot complete.
    peer->write("220 no TLS here\r\n");
    // Closes only after the pending bytes are written, so the client still gets the line above.
    peer->disconnectFromHost();
    ASSERT_TRUE(spy.wait());
    EXPECT_EQ(spy.results, QList<bool>{false});
    EXPECT_EQ(spy.codes.value(0), KvSmtpClient::ConnectionError);
    EXPECT_TRUE(spy.errors.contains(KvSmtpClient::SMTP_SocketError));
}

constexpr quint16 kImplicitTlsPort = 465;

} // namespace

TEST(SmtpClient, automatic_on_port_465_opens_with_a_tls_handshake)
{
    QTcpServer listener;
    // Binding 465 needs privileges on most machines (or the port is taken):
    // the proxied test below covers the same rule without them.
    if (!listener.listen(QHostAddress::LocalHost, kImplicitTlsPort))
        GTEST_SKIP() << "port 465 on the loopback cannot be bound here: " << listener.errorString().toStdString();
    MailInfo info = account(kImplicitTlsPort);
    info.encryption = KvSmtpClient::Automatic;
    KvSmtpClient client(info, nullptr);
    ResultSpy spy(&client);
    client.SendEmail("s", "b");
    // The listener is a bare QTcpServer because the scripted one would send its greeting at once,
    // and here the client has to speak first.
    ASSERT_TRUE(kvtest::waitUntil([&] { return listener.hasPendingConnections(); }, 3000));
    expectTlsOpeningRefusedAsConnectionError(listener.nextPendingConnection(), spy);
}

// The same rule on any machine: a SOCKS5 proxy on a free loopback port
// (the application's proxy, which the client's socket follows) takes the
// connection to a server's port 465, so no privileged port is bound. The
// server's name is handed to the proxy unresolved; nothing leaves the machine.
TEST(SmtpClient, automatic_on_port_465_opens_with_a_tls_handshake_through_a_proxy)
{
    QTcpServer proxy;
    ASSERT_TRUE(proxy.listen(QHostAddress::LocalHost, 0));
    // Puts the application's proxy back on each way out, including the early return of a failed
    // ASSERT. It reads the current proxy when constructed, so it must stand before
    // setApplicationProxy.
    struct RestoreProxy {
        QNetworkProxy before = QNetworkProxy::applicationProxy();
        ~RestoreProxy() { QNetworkProxy::setApplicationProxy(before); }
    } restore;
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), proxy.serverPort()));
    MailInfo info = account(kImplicitTlsPort);
    // The .invalid domain is reserved and never resolves, so a client that looked the name up
    // itself would not get as far as the proxy's CONNECT request.
    info.server = QStringLiteral("mail.invalid");
    info.encryption = KvSmtpClient::Automatic;
    KvSmtpClient client(info, nullptr);
    ResultSpy spy(&client);
    client.SendEmail("s", "b");
    ASSERT_TRUE(kvtest::waitUntil([&] { return proxy.hasPendingConnections(); }, 3000));
    QTcpSocket *peer = proxy.nextPendingConnection();
    // Reads up to n bytes and leaves the rest buffered for the next call. After a time-out it
    // returns fewer, which is why sizes are asserted before at() is used.
    const auto take = [peer](qint64 n) {
        kvtest::waitUntil([&] { return peer->bytesAvailable() >= n; }, 3000);
        return peer->read(n);
    };
    // Greeting: version 5 and the methods offered; the proxy takes "none".
    const QByteArray hello = take(2);
    ASSERT_EQ(hello.size(), 2);
    ASSERT_EQ(hello.at(0), char(0x05));
    // The second byte tells how many method bytes follow. They are not examined, but have to be
    // consumed or the next read would start among them.
    take(uchar(hello.at(1)));
    // The length is passed explicitly because the data contains a zero byte, at which a plain C
    // string would end.
    peer->write(QByteArray("\x05\x00", 2));
    // CONNECT to a host name (address type 3), then the name and the port.
    ASSERT_EQ(take(4), QByteArray("\x05\x01\x00\x03", 4));
    // The name is preceded by one length byte, 12 for "mail.invalid"; reading it as uchar keeps
    // lengths above 127 from turning negative.
    const QByteArray length = take(1);
    ASSERT_EQ(length.size(), 1);
    EXPECT_EQ(take(uchar(length.at(0))), QByteArray("mail.invalid"));
    const QByteArray port = take(2);
    ASSERT_EQ(port.size(), 2);
    // The port comes high byte first: 0x01 and 0xD1 give 256 + 209 = 465.
    EXPECT_EQ((uchar(port.at(0)) << 8) | uchar(port.at(1)), int(kImplicitTlsPort));
    // The success reply: version, status 0, a reserved byte, address type 1 (IPv4), then four
    // address bytes and two port bytes, all zero.
    peer->write(QByteArray("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10));
    // From here on the same socket carries the tunnelled stream, so the next bytes on it are the
    // client's TLS handshake.
    expectTlsOpeningRefusedAsConnectionError(peer, spy);
}
