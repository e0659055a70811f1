// The e-mail tab: its controls follow the switch, its settings go to the
// e-mail manager and back, and the test mail runs through a one-shot SMTP
// client against aiosmtpd (plain, STARTTLS, TLS and automatic) on loopback.
#include "ConfigWindowAids.h"
#include "KvTestSupport.h"

#include "KvAlarmConfigBtn.h"
#include "KvXPComboBox.h"
#include "SmtpPeerProcess.h"
#include "Widget_Config_Email.h"
#include "kvBaseLineEdit.h"
#include "kvLineEdit.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

const char kUser[] = "alarm@example.test";
const char kSecret[] = "Pw-7f3k!q";

// aiosmtpd on loopback with the suite's certificates.
class MailPeer : public smtptest::SmtpPeer {
public:
    explicit MailPeer(const QString &certs) : SmtpPeer(certs, QLatin1String(kUser), QLatin1String(kSecret)) {}
};

class ConfigEmail : public ConfigWindowTest {
protected:
    static void SetUpTestSuite()
    {
        ConfigWindowTest::SetUpTestSuite();
        s_certs = new QTemporaryDir;
        QProcess gen;
        gen.start(kvtest::systemPython(), {smtptest::peerScriptPath(), "make-certs", s_certs->path()});
        gen.waitForFinished(kvtest::deadlineMs(30000));
        // The client trusts the peer's test authority, as a deployment
        // trusts its mail server's.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(QSslCertificate::fromPath(s_certs->path() + QStringLiteral("/ca.pem")));
        QSslConfiguration::setDefaultConfiguration(tls);
    }
    static void TearDownTestSuite()
    {
        delete s_certs;
        s_certs = nullptr;
        ConfigWindowTest::TearDownTestSuite();
    }

    static void fill(Widget_Config_Email &page, quint16 port, int encryption, const QString &password)
    {
        page.m_SwitchBtn->setBtnStatus(true);
        page.m_ComboBoxEncryp->setCurrentIndex(encryption);
        page.m_SpinBoxPort->setValue(port);
        page.m_LineEditServer->setText(QStringLiteral("localhost"));
        page.m_LineEditUserName->setText(QLatin1String(kUser));
        page.m_LineEditPassword->setText(password);
        page.m_LineEditSender->setText(QStringLiteral("Alarm Center"));
        page.m_LineEditReceiver1->clear();
        page.m_LineEditReceiver2->setText(QStringLiteral("second@example.test"));
        page.m_LineEditReceiver3->clear();
    }
    static bool waitForResult(Widget_Config_Email &page)
    {
        return kvtest::waitUntil([&] { return !page.isTestRunning(); }, 70000);
    }
    // The test mail to receivers 1 and 3 as given besides the one fill()
    // set, once its result shows.
    static void sendTestMailTo(Widget_Config_Email &page, const QString &first, const QString &third)
    {
        page.m_LineEditReceiver1->setText(first);
        page.m_LineEditReceiver3->setText(third);
        page.SendTestEMail();
        ASSERT_TRUE(waitForResult(page));
    }
    // The mail reached only the receiver fill() set, whom the server takes.
    static void expectMailToTheFilledReceiverAlone(MailPeer &peer)
    {
        ASSERT_TRUE(kvtest::waitUntil([&] { return peer.messageCount() == 1; }, 5000));
        EXPECT_EQ(peer.message(1).value("rcpt_tos").toArray(), QJsonArray{"second@example.test"});
    }

    static inline QTemporaryDir *s_certs = nullptr;
};

TEST_F(ConfigEmail, test_mail_reaches_receiver_two_only)
{
    struct Case {
        const char *mode;
        int encryption;
        bool tls;
    } cases[] = {{"plain", 0, false}, {"starttls", 2, true}, {"tls", 1, true}, {"starttls", 3, true}};
    for (const Case &c : cases) {
        MailPeer peer(s_certs->path());
        ASSERT_TRUE(peer.start(QLatin1String(c.mode))) << c.mode;
        Widget_Config_Email page;
        fill(page, peer.port, c.encryption, QLatin1String(kSecret));
        QTest::mouseClick(page.m_BtnTest, Qt::LeftButton);
        EXPECT_TRUE(page.isTestRunning());
        EXPECT_TRUE(page.m_LabTest->text().startsWith(LoadStringFromID(2706))) << c.mode;
        // A second press while the first runs starts nothing.
        KvSmtpClient *first = page.testClient();
        QTest::mouseClick(page.m_BtnTest, Qt::LeftButton);
        EXPECT_EQ(page.testClient(), first);
        ASSERT_TRUE(waitForResult(page)) << c.mode;
        EXPECT_EQ(page.m_LabTest->text(), LoadStringFromID(2707)) << c.mode;
        ASSERT_TRUE(kvtest::waitUntil([&] { return peer.messageCount() == 1; }, 5000)) << c.mode;
        const QJsonObject mail = peer.message(1);
        EXPECT_EQ(mail.value("rcpt_tos").toArray(), QJsonArray{"second@example.test"}) << c.mode;
        EXPECT_EQ(mail.value("tls").toBool(), c.tls) << c.mode;
        // Nothing of the test is stored.
        EXPECT_FALSE(KvEMailManager::GetEMailManager()->GetMailSetting()->enabled);
    }
}

TEST_F(ConfigEmail, refusals_show_their_texts)
{
    MailPeer peer(s_certs->path());
    ASSERT_TRUE(peer.start(QStringLiteral("plain")));
    Widget_Config_Email page;
    fill(page, peer.port, 0, QStringLiteral("wrong"));
    page.SendTestEMail();
    ASSERT_TRUE(waitForResult(page));
    EXPECT_EQ(page.m_LabTest->text(), LoadStringFromID(2709));
    EXPECT_EQ(peer.messageCount(), 0);
    const kvtest::RefusingPort refusing;
    fill(page, refusing.port(), 0, QLatin1String(kSecret));
    page.SendTestEMail();
    ASSERT_TRUE(waitForResult(page));
    EXPECT_EQ(page.m_LabTest->text(), LoadStringFromID(2708));
}

// A receiver the mail server refuses (a mistyped address) is named where the
// test mail's result shows; the other receivers get the mail.
TEST_F(ConfigEmail, test_mail_names_a_receiver_the_server_refused)
{
    MailPeer peer(s_certs->path());
    ASSERT_TRUE(peer.start(QStringLiteral("plain")));
    Widget_Config_Email page;
    fill(page, peer.port, 0, QLatin1String(kSecret));
    ASSERT_NO_FATAL_FAILURE(sendTestMailTo(page, QStringLiteral("alarm.operator@refused.test"),
                                           QStringLiteral("night.shift.supervisor@refused.test")));
    EXPECT_EQ(page.m_LabTest->text(), LoadStringFromID(4500).arg(QStringLiteral(
                                          "alarm.operator@refused.test, night.shift.supervisor@refused.test")));
    ASSERT_NO_FATAL_FAILURE(expectMailToTheFilledReceiverAlone(peer));
    savePicture(&page, QStringLiteral("localconfig_email_receiver_refused"));

    page.m_LineEditReceiver2->setText(QStringLiteral("second@refused.test"));
    page.SendTestEMail();
    ASSERT_TRUE(waitForResult(page));
    EXPECT_EQ(page.m_LabTest->text(),
              LoadStringFromID(4501).arg(QStringLiteral("alarm.operator@refused.test, second@refused.test, "
                                                        "night.shift.supervisor@refused.test")));
    EXPECT_EQ(peer.messageCount(), 1);
    savePicture(&page, QStringLiteral("localconfig_email_every_receiver_refused"));
}

// A receiver the mail server turns away for now (450, a busy mailbox) is
// named apart from one it refused for good, as one to send to again.
TEST_F(ConfigEmail, test_mail_names_a_receiver_turned_away_for_now_apart)
{
    MailPeer peer(s_certs->path());
    ASSERT_TRUE(peer.start(QStringLiteral("plain")));
    Widget_Config_Email page;
    fill(page, peer.port, 0, QLatin1String(kSecret));
    ASSERT_NO_FATAL_FAILURE(sendTestMailTo(page, QStringLiteral("alarm.operator@refused.test"),
                                           QStringLiteral("night.shift@busy.test")));
    EXPECT_EQ(page.m_LabTest->text(), LoadStringFromID(4500).arg(QStringLiteral("alarm.operator@refused.test"))
                                          + QLatin1Char('\n')
                                          + LoadStringFromID(4531).arg(QStringLiteral("night.shift@busy.test")));
    ASSERT_NO_FATAL_FAILURE(expectMailToTheFilledReceiverAlone(peer));
    savePicture(&page, QStringLiteral("localconfig_email_receiver_turned_away_for_now"));
}

// Receivers refused, then the test mail fails for another reason (the data
// of the mail to the receiver taken refused; the server shutting down at the
// next receiver): the result says the mail was not accepted and names the
// refused receivers, not that every receiver was refused.
TEST_F(ConfigEmail, a_refused_receiver_and_another_failure_show_the_failure)
{
    MailPeer peer(s_certs->path());
    ASSERT_TRUE(peer.start(QStringLiteral("plain")));
    Widget_Config_Email page;
    const QString refused = QStringLiteral("alarm.operator@refused.test, night.shift.supervisor@refused.test");
    for (const char *second : {"second@spamtrap.test", "second@closing.test"}) {
        fill(page, peer.port, 0, QLatin1String(kSecret));
        page.m_LineEditReceiver1->setText(QStringLiteral("alarm.operator@refused.test"));
        page.m_LineEditReceiver2->setText(QLatin1String(second));
        page.m_LineEditReceiver3->setText(QStringLiteral("night.shift.supervisor@refused.test"));
        page.SendTestEMail();
        ASSERT_TRUE(waitForResult(page)) << second;
        const QString expected = QString(second).endsWith(QLatin1String("closing.test"))
                                     ? QStringLiteral("alarm.operator@refused.test")
                                     : refused;
        EXPECT_EQ(page.m_LabTest->text(), LoadStringFromID(4502).arg(LoadStringFromID(2710), expected)) << second;
        savePicture(&page, QStringLiteral("localconfig_email_refused_and_failed"));
    }
    EXPECT_EQ(peer.messageCount(), 0);
}

TEST_F(ConfigEmail, switch_enables_controls_and_settings_round_trip_through_the_manager)
{
    KvEMailManager *manager = KvEMailManager::GetEMailManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(kvtest::waitUntil([&] { return manager->currentClient() != nullptr; }, 5000));
    {
        Widget_Config_Email page;
        page.SetDefault();
        EXPECT_FALSE(page.m_BtnTest->isEnabled());
        EXPECT_FALSE(page.m_LabTest->isEnabled());
        EXPECT_FALSE(page.m_LineEditServer->isEnabled());
        EXPECT_EQ(page.m_SpinBoxPort->value(), 25);
        EXPECT_EQ(page.m_SpinBoxPort->minimum(), 1);
        EXPECT_EQ(page.m_SpinBoxPort->maximum(), 65535);
        fill(page, 2525, 3, QLatin1String(kSecret));
        page.m_ComboBoxInterval->setCurrentIndex(2);
        EXPECT_TRUE(page.m_BtnTest->isEnabled());
        ASSERT_TRUE(page.SaveSetting());
    }
    Widget_Config_Email reloaded;
    EXPECT_TRUE(reloaded.m_SwitchBtn->getBtnStatus());
    EXPECT_TRUE(reloaded.m_LineEditServer->isEnabled());
    EXPECT_EQ(reloaded.m_SpinBoxPort->value(), 2525);
    EXPECT_EQ(reloaded.m_ComboBoxEncryp->currentIndex(), 3);
    EXPECT_EQ(reloaded.m_ComboBoxInterval->currentIndex(), 2);
    EXPECT_EQ(reloaded.m_LineEditPassword->text(), QLatin1String(kSecret));
    EXPECT_EQ(reloaded.m_LineEditPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(reloaded.m_LineEditReceiver1->text().isEmpty());
    EXPECT_EQ(reloaded.m_LineEditReceiver2->text(), QStringLiteral("second@example.test"));
    EXPECT_EQ(manager->GetIntervalTime(), 600000);
    // Default shows defaults only; the manager keeps the stored settings.
    reloaded.SetDefault();
    EXPECT_TRUE(manager->GetMailSetting()->enabled);
    savePicture(&reloaded, QStringLiteral("localconfig_email_default"));
}

// The client's own mail server may run on this machine: loopback is taken
// here, where a device's server fields refuse it (there it names the device).
TEST_F(ConfigEmail, a_mail_server_on_this_machine_is_taken)
{
    for (const char *server : {"127.0.0.1", "::1", "localhost"}) {
        SCOPED_TRACE(server);
        Widget_Config_Email page;
        fill(page, 2525, 0, QLatin1String(kSecret));
        page.m_LineEditServer->setText(QLatin1String(server));
        EXPECT_TRUE(page.SaveSetting());
    }
}

TEST_F(ConfigEmail, progress_dots_cycle)
{
    Widget_Config_Email page;
    QTimer *timer = page.findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), Widget_Config_Email::kTickMs);
    QStringList seen;
    for (int i = 0; i < 5; ++i) {
        QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
        seen << page.m_LabTest->text().mid(LoadStringFromID(2706).size());
    }
    EXPECT_EQ(seen, (QStringList{"", ".", "..", "...", ""}));
}

} // namespace
