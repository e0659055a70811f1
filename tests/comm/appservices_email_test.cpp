// KvEMailManager: the settings row of the base database, alarm mail sent at
// once or merged per interval (manual clock, timer ticks driven by the test),
// one-shot mails with their result, against aiosmtpd (plain, AUTH required).
#include "../database/DbTestSupport.h"
#include "DataBaseWrap.h"
#include "KvClock.h"
#include "KvEMailManager.h"
#include "CXmlLanguage.h"
#include "KvShownMessage.h"
#include "KvTestSupport.h"
#include "SmtpPeerProcess.h"
#include "SmtpTestAids.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace {

const char kUser[] = "alarm@example.test";
const char kPassword[] = "Pw-7f3k!q";

// aiosmtpd in plain mode on a free loopback port (the SMTP tests' peer).
class SmtpPeer : public smtptest::SmtpPeer {
public:
    SmtpPeer() : smtptest::SmtpPeer(QString(), QLatin1String(kUser), QLatin1String(kPassword)) {}

    bool start() { return smtptest::SmtpPeer::start(QStringLiteral("plain")); }
    int count() const { return messageCount(); }
    QJsonObject mail(int n) const { return message(n); }

    static QByteArray textPart(const QJsonObject &mail) { return smtptest::textPart(mail); }
    static QStringList attachmentNames(const QJsonObject &mail) { return smtptest::attachmentNames(mail); }
};

QList<QVariantList> baseRows(const QString &sql)
{
    QList<QVariantList> rows;
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([&](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        if (!q.exec(sql))
            return;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < 12; ++i)
                row << q.value(i);
            rows << row;
        }
    });
    return rows;
}

bool baseExec(const QString &sql)
{
    bool ok = false;
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([&](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        ok = q.exec(sql);
    });
    return ok;
}

class EMailManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dbs.ok());
        kv::setClock(&m_clock);
    }
    void TearDown() override { kv::setClock(nullptr); }

    std::unique_ptr<KvEMailManager> makeLoaded()
    {
        auto manager = std::make_unique<KvEMailManager>();
        EXPECT_TRUE(kvtest::waitUntil([&] { return manager->currentClient() != nullptr; }, 5000));
        return manager;
    }

    MailInfo peerAccount(const char *password = kPassword) const
    {
        MailInfo info;
        info.enabled = true;
        info.encryption = 0;
        info.port = m_peer.port;
        info.server = QStringLiteral("127.0.0.1");
        info.userName = QString::fromLatin1(kUser);
        info.password = QString::fromLatin1(password);
        info.sender = QStringLiteral("Alarm Center");
        info.receivers = QStringList{QStringLiteral("ops@example.test")};
        return info;
    }

    // A manager talking to the peer, with one mail already sent just now.
    std::unique_ptr<KvEMailManager> managerAfterOneSend()
    {
        auto manager = makeLoaded();
        EXPECT_TRUE(manager->UpdateMailSetting(peerAccount()));
        manager->SendMail(QStringLiteral("first"), QStringLiteral("body 0"), QString(), {});
        EXPECT_TRUE(waitMails(1));
        EXPECT_TRUE(waitIdle(*manager));
        return manager;
    }

    bool waitMails(int n) { return kvtest::waitUntil([&] { return m_peer.count() >= n; }, 10000); }
    static bool waitIdle(KvEMailManager &m)
    {
        return kvtest::waitUntil([&] { return m.currentClient()->GetEmailState() == 0; }, 10000);
    }

    bool startPeer() { return m_peer.start(); }

    dbtest::Databases m_dbs;
    kv::ManualClock m_clock;
    SmtpPeer m_peer;
};

TEST_F(EMailManagerTest, missing_table_gets_the_default_row_and_a_client)
{
    ASSERT_TRUE(baseExec(QStringLiteral("DROP TABLE IF EXISTS EMailTable")));
    auto manager = makeLoaded();
    const QList<QVariantList> rows = baseRows(QStringLiteral("SELECT * FROM EMailTable"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toInt(), 1);
    EXPECT_EQ(rows[0][1].toInt(), 0);
    EXPECT_EQ(rows[0][3].toInt(), 25);
    EXPECT_EQ(rows[0][4].toString(), QString());
    EXPECT_EQ(rows[0][11].toInt(), 0);
    const MailInfo *info = manager->GetMailSetting();
    EXPECT_FALSE(manager->isEmailEnabled());
    EXPECT_EQ(info->port, 25);
    EXPECT_EQ(info->receivers.size(), 3);
    EXPECT_EQ(manager->timerIntervalMs(), kv::scaledMs(180000));
    EXPECT_FALSE(manager->isTimerActive());
}

TEST_F(EMailManagerTest, settings_are_stored_bound_and_read_back_by_the_next_start)
{
    auto manager = makeLoaded();
    KvSmtpClient *before = manager->currentClient();
    MailInfo info;
    info.enabled = true;
    info.interval = 2;
    info.encryption = 2;
    info.port = 587;
    info.server = QStringLiteral("smtp.example.test");
    info.userName = QStringLiteral("o'neil@example.test");
    info.password = QStringLiteral("p'w\"); DROP TABLE EMailTable; --");
    info.sender = QStringLiteral("Front desk");
    info.receivers = QStringList{QStringLiteral("a@example.test"), QStringLiteral("b@example.test")};
    ASSERT_TRUE(manager->UpdateMailSetting(info));
    EXPECT_NE(manager->currentClient(), before);
    EXPECT_EQ(manager->timerIntervalMs(), kv::scaledMs(600000));
    EXPECT_EQ(manager->GetMailSetting()->receivers.size(), 3);

    auto next = makeLoaded();
    const MailInfo *read = next->GetMailSetting();
    EXPECT_TRUE(read->enabled);
    EXPECT_EQ(read->interval, 2);
    EXPECT_EQ(read->encryption, 2);
    EXPECT_EQ(read->port, 587);
    EXPECT_EQ(read->server, info.server);
    EXPECT_EQ(read->userName, info.userName);
    EXPECT_EQ(read->password, info.password);
    EXPECT_EQ(read->sender, info.sender);
    EXPECT_EQ(read->receivers, (QStringList{info.receivers[0], info.receivers[1], QString()}));
    EXPECT_EQ(baseRows(QStringLiteral("SELECT * FROM EMailTable")).size(), 1);
}

TEST_F(EMailManagerTest, failed_store_returns_false_and_changes_nothing)
{
    auto manager = makeLoaded();
    KvSmtpClient *before = manager->currentClient();
    ASSERT_TRUE(baseExec(QStringLiteral("DROP TABLE EMailTable")));
    MailInfo info;
    info.server = QStringLiteral("elsewhere.example.test");
    EXPECT_FALSE(manager->UpdateMailSetting(info));
    EXPECT_EQ(manager->GetMailSetting()->server, QString());
    EXPECT_EQ(manager->currentClient(), before);
}

TEST(EMailManagerInterval, interval_codes_map_to_milliseconds)
{
    const std::pair<int, int> cases[] = {{0, 180000}, {1, 300000}, {2, 600000}, {3, 180000}, {255, 180000}};
    for (const auto &c : cases)
        EXPECT_EQ(KvEMailManager::intervalMsForCode(quint8(c.first)), c.second) << c.first;
}

TEST(EMailManagerNoDatabase, keeps_the_defaults_and_makes_no_database_handle)
{
    const QString name = QStringLiteral("mail-test-not-set-up");
    {
        KvEMailManager manager(nullptr, name);
        MailInfo info;
        info.server = QStringLiteral("127.0.0.1");
        EXPECT_FALSE(manager.UpdateMailSetting(info)) << "nothing stored, so not reported as stored";
        EXPECT_EQ(manager.GetMailSetting()->server, MailInfo().server);
        EXPECT_EQ(manager.currentClient(), nullptr);
    }
    EXPECT_FALSE(DataBaseWrap::exists(name));
}

TEST(EMailManagerSingleton, no_manager_while_email_is_not_supported)
{
    KvEMailManager::SetSupportEmail(false);
    EXPECT_FALSE(KvEMailManager::isSupportEmail());
    EXPECT_EQ(KvEMailManager::GetEMailManager(), nullptr);
}

TEST_F(EMailManagerTest, first_alarm_goes_at_once_and_a_later_one_waits_for_the_tick)
{
    ASSERT_TRUE(startPeer());
    auto manager = managerAfterOneSend();
    EXPECT_TRUE(manager->isTimerActive());
    EXPECT_EQ(m_peer.mail(1).value("subject").toString(), QStringLiteral("first"));

    m_clock.advanceMs(60000);
    manager->SendMail(QStringLiteral("second"), QStringLiteral("body 2"), QString(), {});
    EXPECT_EQ(manager->waitingMailCount(), 1);
    kvtest::waitUntil([] { return false; }, 100);
    EXPECT_EQ(m_peer.count(), 1);

    manager->SendMailByTimer();
    ASSERT_TRUE(waitMails(2));
    const QJsonObject mail = m_peer.mail(2);
    EXPECT_EQ(mail.value("subject").toString(), QStringLiteral("second"));
    EXPECT_TRUE(SmtpPeer::textPart(mail).startsWith("body 2\r\n"));
    ASSERT_TRUE(waitIdle(*manager));

    // Nothing waits and the client is idle: the tick stops the timer.
    manager->SendMailByTimer();
    EXPECT_FALSE(manager->isTimerActive());
}

TEST_F(EMailManagerTest, alarms_within_one_interval_merge_into_one_mail_with_two_attachments)
{
    ASSERT_TRUE(startPeer());
    auto manager = managerAfterOneSend();
    for (int i = 1; i <= 5; ++i) {
        m_clock.advanceMs(1000);
        manager->SendMail(QStringLiteral("alarm %1").arg(i), QStringLiteral("body %1").arg(i),
                          QStringLiteral("pic%1.jpg").arg(i), QByteArray(10, char('0' + i)));
    }
    EXPECT_EQ(manager->waitingMailCount(), 5);
    manager->SendMailByTimer();
    EXPECT_EQ(manager->waitingMailCount(), 0);
    ASSERT_TRUE(waitMails(2));
    const QJsonObject mail = m_peer.mail(2);
    EXPECT_EQ(mail.value("subject").toString(), QStringLiteral("alarm 1"));
    EXPECT_TRUE(SmtpPeer::textPart(mail).startsWith("body 1\r\nbody 2\r\nbody 3\r\nbody 4\r\nbody 5\r\n"));
    EXPECT_EQ(SmtpPeer::attachmentNames(mail), (QStringList{"pic1.jpg", "pic2.jpg"}));
}

// Every alarm that waited is in the merged mail, however many came.
TEST_F(EMailManagerTest, a_storm_merges_every_waiting_body_into_one_mail)
{
    ASSERT_TRUE(startPeer());
    auto manager = managerAfterOneSend();
    const int storm = 350;
    for (int i = 1; i <= storm; ++i)
        manager->SendMail(QStringLiteral("alarm %1").arg(i), QStringLiteral("body %1").arg(i), QString(), {});
    EXPECT_EQ(manager->waitingMailCount(), storm);
    manager->SendMailByTimer();
    EXPECT_EQ(manager->waitingMailCount(), 0);
    ASSERT_TRUE(waitMails(2));
    EXPECT_EQ(m_peer.mail(2).value("subject").toString(), QStringLiteral("alarm 1"));
    QString bodies;
    for (int i = 1; i <= storm; ++i)
        bodies += QStringLiteral("body %1\r\n").arg(i);
    EXPECT_TRUE(QString::fromUtf8(SmtpPeer::textPart(m_peer.mail(2))).contains(bodies));
}

TEST_F(EMailManagerTest, mail_exactly_one_interval_after_the_last_waits_one_more_ms_goes)
{
    ASSERT_TRUE(startPeer());
    auto manager = managerAfterOneSend();
    m_clock.advanceMs(manager->GetIntervalTime());
    manager->SendMail(QStringLiteral("edge"), QStringLiteral("b"), QString(), {});
    EXPECT_EQ(manager->waitingMailCount(), 1);
    manager->SendMailByTimer();
    ASSERT_TRUE(waitMails(2));
    ASSERT_TRUE(waitIdle(*manager));

    m_clock.advanceMs(manager->GetIntervalTime() + 1);
    manager->SendMail(QStringLiteral("later"), QStringLiteral("b"), QStringLiteral("x.bin"), QByteArray("xyz"));
    EXPECT_EQ(manager->waitingMailCount(), 0);
    ASSERT_TRUE(waitMails(3));
    EXPECT_EQ(SmtpPeer::attachmentNames(m_peer.mail(3)), QStringList{"x.bin"});
}

TEST_F(EMailManagerTest, tick_while_the_client_sends_does_nothing_and_busy_client_queues)
{
    ASSERT_TRUE(startPeer());
    auto manager = makeLoaded();
    ASSERT_TRUE(manager->UpdateMailSetting(peerAccount()));
    manager->SendMail(QStringLiteral("one"), QStringLiteral("b1"), QString(), {});
    ASSERT_NE(manager->currentClient()->GetEmailState(), 0);
    // Long after the interval, but the client is still busy: it must wait.
    m_clock.advanceMs(manager->GetIntervalTime() + 1);
    manager->SendMail(QStringLiteral("two"), QStringLiteral("b2"), QString(), {});
    EXPECT_EQ(manager->waitingMailCount(), 1);
    manager->SendMailByTimer();
    EXPECT_EQ(manager->waitingMailCount(), 1);
    ASSERT_TRUE(waitMails(1));
    ASSERT_TRUE(waitIdle(*manager));
    manager->SendMailByTimer();
    ASSERT_TRUE(waitMails(2));
    EXPECT_EQ(m_peer.mail(2).value("subject").toString(), QStringLiteral("two"));
}

TEST_F(EMailManagerTest, mail_before_the_first_load_waits_in_the_queue)
{
    ASSERT_TRUE(startPeer());
    {
        auto setup = makeLoaded();
        ASSERT_TRUE(setup->UpdateMailSetting(peerAccount()));
    }
    KvEMailManager manager;
    manager.SendMail(QStringLiteral("early"), QStringLiteral("b"), QString(), {});
    EXPECT_EQ(manager.waitingMailCount(), 1);
    EXPECT_TRUE(manager.isTimerActive());
    ASSERT_TRUE(kvtest::waitUntil([&] { return manager.currentClient() != nullptr; }, 5000));
    manager.SendMailByTimer();
    ASSERT_TRUE(waitMails(1));
    EXPECT_EQ(m_peer.mail(1).value("subject").toString(), QStringLiteral("early"));
}

TEST_F(EMailManagerTest, new_settings_while_sending_let_the_old_client_finish_then_go)
{
    ASSERT_TRUE(startPeer());
    auto manager = makeLoaded();
    ASSERT_TRUE(manager->UpdateMailSetting(peerAccount()));
    manager->SendMail(QStringLiteral("old client"), QStringLiteral("b"), QString(), {});
    QPointer<KvSmtpClient> old = manager->currentClient();
    ASSERT_NE(old->GetEmailState(), 0);
    ASSERT_TRUE(manager->UpdateMailSetting(peerAccount()));
    EXPECT_NE(manager->currentClient(), old.data());
    ASSERT_TRUE(waitMails(1));
    EXPECT_TRUE(kvtest::waitUntil([&] { return old.isNull(); }, 5000)) << "deleted after its own result";

    m_clock.advanceMs(manager->GetIntervalTime() + 1);
    manager->SendMail(QStringLiteral("new client"), QStringLiteral("b"), QString(), {});
    ASSERT_TRUE(waitMails(2));
    EXPECT_EQ(m_peer.mail(2).value("subject").toString(), QStringLiteral("new client"));
}

TEST_F(EMailManagerTest, send_now_skips_unreadable_files_and_reports_once)
{
    ASSERT_TRUE(startPeer());
    auto manager = makeLoaded();
    MailInfo account = peerAccount();
    account.enabled = false; // the one-shot mail ignores the switch
    ASSERT_TRUE(manager->UpdateMailSetting(account));
    QTemporaryDir dir;
    const QString picture = dir.path() + QStringLiteral("/event.jpg");
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("JPEGDATA");
    f.close();

    QList<int> results;
    QObject::connect(manager.get(), &KvEMailManager::SendMailResultSig, [&](int code) { results << code; });
    manager->SendMailNow(QStringLiteral("event"), QStringLiteral("details"),
                         {dir.path() + QStringLiteral("/missing.jpg"), picture});
    ASSERT_TRUE(kvtest::waitUntil([&] { return !results.isEmpty(); }, 10000));
    kvtest::waitUntil([] { return false; }, 100);
    EXPECT_EQ(results, QList<int>{0});
    ASSERT_EQ(m_peer.count(), 1);
    EXPECT_EQ(SmtpPeer::attachmentNames(m_peer.mail(1)), QStringList{"event.jpg"});
}

// One mistyped address of the receivers (the peer refuses the domain
// refused.test with 550 "User unknown"): the alarm mail and the mail sent at
// once reach the others, and the refused address reaches the log and the
// result the alarm page shows.
TEST_F(EMailManagerTest, a_refused_receiver_is_told_and_the_others_get_the_mail)
{
    ASSERT_TRUE(startPeer());
    auto manager = makeLoaded();
    MailInfo account = peerAccount();
    account.receivers = QStringList{QStringLiteral("opps@refused.test"), QStringLiteral("ops@example.test"), QString()};
    ASSERT_TRUE(manager->UpdateMailSetting(account));

    smtptest::LogCapture log;
    manager->SendMail(QStringLiteral("alarm"), QStringLiteral("body"), QString(), {});
    ASSERT_TRUE(waitMails(1));
    ASSERT_TRUE(waitIdle(*manager));
    EXPECT_EQ(m_peer.mail(1).value("rcpt_tos").toArray(), QJsonArray{"ops@example.test"});
    EXPECT_TRUE(kvtest::waitUntil([&] { return log.all().contains(QStringLiteral("did not reach opps@refused.test")); },
                                  5000))
        << log.all().toStdString();

    struct Result {
        int code;
        QStringList refused;
        bool every;
    };
    QList<Result> results;
    QObject::connect(manager.get(), &KvEMailManager::SendMailResultSig,
                     [&](int code, const QStringList &refused, bool every) { results.append({code, refused, every}); });
    // A mail sent at once to the receivers: its one result.
    auto sendNow = [&](const QStringList &receivers) {
        account.receivers = receivers;
        EXPECT_TRUE(manager->UpdateMailSetting(account));
        results.clear();
        manager->SendMailNow(QStringLiteral("event"), QStringLiteral("details"), {});
        EXPECT_TRUE(kvtest::waitUntil([&] { return !results.isEmpty(); }, 10000));
        EXPECT_EQ(results.size(), 1);
        return results.value(0, Result{-1, {}, false});
    };
    Result r = sendNow(account.receivers);
    EXPECT_EQ(r.code, int(KvSmtpClient::NoError));
    EXPECT_EQ(r.refused, QStringList{"opps@refused.test"});
    EXPECT_FALSE(r.every);
    ASSERT_EQ(m_peer.count(), 2);

    // None taken: a failure, told with the addresses, and nothing sent.
    r = sendNow({QStringLiteral("opps@refused.test"), QString(), QStringLiteral("po@refused.test")});
    EXPECT_EQ(r.code, int(KvSmtpClient::MailSendingError));
    EXPECT_EQ(r.refused, (QStringList{"opps@refused.test", "po@refused.test"}));
    EXPECT_TRUE(r.every);
    EXPECT_EQ(m_peer.count(), 2);

    // One refused, the other taken but its mail refused after its data (the
    // peer refuses mails to spamtrap.test with 554): a failure that is not
    // one of every receiver refused, in the result and in the log.
    r = sendNow({QStringLiteral("opps@refused.test"), QStringLiteral("ops@spamtrap.test"), QString()});
    EXPECT_EQ(r.code, int(KvSmtpClient::MailSendingError));
    EXPECT_EQ(r.refused, QStringList{"opps@refused.test"});
    EXPECT_FALSE(r.every);
    // The mail sent at once and the timed alarm mail each log it so.
    const QString told = QStringLiteral("did not reach opps@refused.test (the mail server refused them, and the mail "
                                        "was not sent: error 3)");
    const int everyBefore = log.all().count(QStringLiteral("refused every receiver"));
    EXPECT_TRUE(kvtest::waitUntil([&] { return log.all().count(told) == 1; }, 10000)) << log.all().toStdString();
    // Within the interval of the first alarm mail: queued, and sent when its timer comes.
    manager->SendMail(QStringLiteral("alarm"), QStringLiteral("body"), QString(), {});
    manager->SendMailByTimer();
    EXPECT_TRUE(kvtest::waitUntil([&] { return log.all().count(told) == 2; }, 10000)) << log.all().toStdString();
    EXPECT_EQ(log.all().count(QStringLiteral("refused every receiver")), everyBefore) << log.all().toStdString();
    EXPECT_EQ(m_peer.count(), 2);
}

// An alarm mail a receiver's server turns away for now (greylisting, 451)
// goes to that receiver alone again one interval later, with its subject,
// body and picture; a receiver turned away at every try is told to the
// operator, once, after the last. The peer greylists later.test until its
// sender comes again; greylist.test turns away for ever.
TEST_F(EMailManagerTest, an_alarm_mail_turned_away_for_now_is_sent_again_later_and_a_lasting_refusal_told)
{
    ASSERT_TRUE(startPeer());
    const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
    InitXmlLanguage(lang);
    ASSERT_FALSE(LoadStringFromID(4680).isEmpty()) << lang.toStdString();
    kvtest::OwnMessageHelper shown;
    auto manager = makeLoaded();
    MailInfo account = peerAccount();
    account.receivers = QStringList{QStringLiteral("ops@example.test"), QStringLiteral("grey@later.test"), QString()};
    ASSERT_TRUE(manager->UpdateMailSetting(account));
    const int interval = manager->GetIntervalTime();

    manager->SendMail(QStringLiteral("alarm"), QStringLiteral("motion on CH01"), QStringLiteral("cap.jpg"),
                      QByteArray("JPEG"));
    ASSERT_TRUE(waitMails(1));
    EXPECT_EQ(m_peer.mail(1).value("rcpt_tos").toArray(), QJsonArray{"ops@example.test"});
    ASSERT_TRUE(kvtest::waitUntil([&] { return manager->waitingResendCount() == 1; }, 10000));
    // Not before the interval: a greylisting server wants time.
    m_clock.advanceMs(interval - 1000);
    manager->SendMailByTimer();
    EXPECT_EQ(manager->waitingResendCount(), 1);
    m_clock.advanceMs(1001);
    manager->SendMailByTimer();
    ASSERT_TRUE(waitMails(2));
    const QJsonObject again = m_peer.mail(2);
    EXPECT_EQ(again.value("rcpt_tos").toArray(), QJsonArray{"grey@later.test"});
    EXPECT_EQ(again.value("subject").toString(), QStringLiteral("alarm"));
    EXPECT_TRUE(SmtpPeer::textPart(again).startsWith("motion on CH01"));
    EXPECT_EQ(SmtpPeer::attachmentNames(again), QStringList{"cap.jpg"});
    kvtest::waitUntil([] { return false; }, 200);
    EXPECT_EQ(manager->waitingResendCount(), 0);
    EXPECT_TRUE(kvtest::takeShownMessage(shown).isEmpty());
    ASSERT_TRUE(waitIdle(*manager));
    manager->SendMailByTimer();
    EXPECT_FALSE(manager->isTimerActive());

    // Turned away at every try: the first mail and three more, one interval apart.
    account.receivers = QStringList{QStringLiteral("ops@example.test"), QStringLiteral("grey@greylist.test"), QString()};
    ASSERT_TRUE(manager->UpdateMailSetting(account));
    m_clock.advanceMs(interval + 1);
    manager->SendMail(QStringLiteral("alarm 2"), QStringLiteral("b"), QString(), {});
    ASSERT_TRUE(waitMails(3));
    for (int resend = 1; resend <= 3; ++resend) {
        ASSERT_TRUE(kvtest::waitUntil([&] { return manager->waitingResendCount() == 1; }, 10000)) << resend;
        EXPECT_TRUE(kvtest::takeShownMessage(shown).isEmpty()) << resend;
        m_clock.advanceMs(interval + 1);
        manager->SendMailByTimer();
    }
    const QString told = LoadStringFromID(4680).arg(QStringLiteral("grey@greylist.test"));
    EXPECT_TRUE(kvtest::waitUntil([&] { return shown.popup() && shown.popup()->isVisible(); }, 10000));
    kvtest::savePicture(shown.popup()->grab().toImage(), QStringLiteral("alarm_mail_turned_away_at_every_try.png"));
    EXPECT_EQ(kvtest::takeShownMessage(shown), told);
    EXPECT_EQ(manager->waitingResendCount(), 0);
    EXPECT_EQ(m_peer.count(), 3) << "the receiver that turned it away never took it";
    ASSERT_TRUE(waitIdle(*manager));
    manager->SendMailByTimer();
    EXPECT_FALSE(manager->isTimerActive());
    UnInitXmlLanguage();
}

TEST_F(EMailManagerTest, send_now_with_a_wrong_password_reports_authentication_error)
{
    ASSERT_TRUE(startPeer());
    auto manager = makeLoaded();
    ASSERT_TRUE(manager->UpdateMailSetting(peerAccount("wrong")));
    QList<int> results;
    QObject::connect(manager.get(), &KvEMailManager::SendMailResultSig, [&](int code) { results << code; });
    manager->SendMailNow(QStringLiteral("test mail"), QStringLiteral("b"), {});
    ASSERT_TRUE(kvtest::waitUntil([&] { return !results.isEmpty(); }, 10000));
    EXPECT_EQ(results, QList<int>{int(KvSmtpClient::AuthenticationError)});
    EXPECT_EQ(m_peer.count(), 0);
}

TEST_F(EMailManagerTest, send_now_to_a_dead_server_reports_connection_error)
{
    auto manager = makeLoaded();
    MailInfo account = peerAccount();
    const kvtest::RefusingPort refusing;
    account.port = refusing.port();
    ASSERT_TRUE(manager->UpdateMailSetting(account));
    QList<int> results;
    QObject::connect(manager.get(), &KvEMailManager::SendMailResultSig, [&](int code) { results << code; });
    manager->SendMailNow(QStringLiteral("test mail"), QStringLiteral("b"), {});
    ASSERT_TRUE(kvtest::waitUntil([&] { return !results.isEmpty(); }, 20000));
    EXPECT_EQ(results, QList<int>{int(KvSmtpClient::ConnectionError)});
}

} // namespace
