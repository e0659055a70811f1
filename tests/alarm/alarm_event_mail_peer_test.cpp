// The e-mail of one alarm from the event centre, received by aiosmtpd on
// loopback: subject, body and the snapshot attachment; the send button waits
// for the result, and the results of a refused login and of a missing server
// reach the operator.
#include "../database/DbTestSupport.h"
#include "AlarmUiAids.h"
#include "DeviceIteminfo.h"
#include "KvAlarmEventModel.h"
#include "KvAlarmEventProxy.h"
#include "KvEMailManager.h"
#include "KvTestSupport.h"
#include "Model_ServiceLocator.h"
#include "SmtpPeerProcess.h"
#include "Widget_Alarm_Event.h"
#include "alarm_modelitem.h"
#include "alarm_tablemodel.h"
#include "kvChannelData.h"

#include <QImage>
#include <QJsonArray>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

const char kMailUser[] = "centre@example.test";
const char kMailPassword[] = "Pw-9c2m!x";

class MailTextsEnv : public KvAlarmRowEnv {
public:
    QString text(int id) override { return id == kvalarmtypes::kNoText ? QString() : LoadStringFromID(id); }
    void refreshTable() override {}
    void addDeviceAlarmLog(DeviceIteminfo *, int, const QDateTime &, const QString &) override {}
};

using smtptest::attachmentNames;
using smtptest::textPart;

class AlarmEventMailPeer : public ::testing::Test {
protected:
    // The one e-mail manager keeps the base database it first met: one set
    // of databases for every test of the suite.
    static void SetUpTestSuite() { s_dbs = std::make_unique<dbtest::Databases>(); }
    static void TearDownTestSuite() { s_dbs.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_dbs->ok());
        alarmui::loadLanguage();
        KvAlarmRowEnv::set(&m_env);
        Model_ServiceLocator::kv_nLoginType = 0;
        KvDeviceRecord record;
        record.m_name = QStringLiteral("NVR");
        m_device.setStored(record);
        m_channel.setTreeItemName(QStringLiteral("Gate"));
        KvEMailManager::SetSupportEmail(true);
        m_mail = KvEMailManager::GetEMailManager();
        ASSERT_NE(m_mail, nullptr);
        ASSERT_TRUE(kvtest::waitUntil([&] { return m_mail->currentClient() != nullptr; }, 10000));
        m_engine.Init(false);
        m_page = std::make_unique<Widget_Alarm_Event>(nullptr, &m_engine);
    }
    void TearDown() override
    {
        m_page.reset();
        KvAlarmRowEnv::set(nullptr);
    }
    MailInfo account(quint16 port, const char *password) const
    {
        MailInfo info;
        info.enabled = true;
        info.encryption = 0;
        info.port = port;
        info.server = QStringLiteral("127.0.0.1");
        info.userName = QString::fromLatin1(kMailUser);
        info.password = QString::fromLatin1(password);
        info.sender = QStringLiteral("Alarm Center");
        info.receivers = QStringList{QStringLiteral("ops@example.test")};
        return info;
    }
    alarm_modelitem *addAndSelect(int type, const QString &picture)
    {
        AlarmCache a;
        a.type = type;
        a.state = 1;
        // Newest first in the table, which sorts on the time.
        a.time = QDateTime(QDate(2026, 5, 6), QTime(10, 0, m_engine.rows().size()));
        auto *row = new alarm_modelitem(&m_device, a, &m_channel);
        row->m_alarmText = QStringLiteral("Motion at the gate");
        row->m_captureRequested = !picture.isEmpty();
        row->m_capturePath = picture;
        m_engine.addAlarmRow(row);
        QTableView *table = m_page->table();
        emit table->clicked(table->model()->index(0, KvAlarmEventModel::TextColumn));
        EXPECT_EQ(m_page->currentItem(), row);
        return row;
    }
    // Sends the current alarm and waits for the result to free the button.
    bool sendAndWaitResult()
    {
        alarmui::clearMessage();
        m_page->sendMailButton()->click();
        EXPECT_FALSE(m_page->sendMailButton()->isEnabled());
        return kvtest::waitUntil([&] { return m_page->sendMailButton()->isEnabled(); }, 30000);
    }

    static std::unique_ptr<dbtest::Databases> s_dbs;
    MailTextsEnv m_env;
    DeviceIteminfo m_device;
    kvChannelData m_channel;
    alarm_tablemodel m_engine;
    KvEMailManager *m_mail = nullptr;
    std::unique_ptr<Widget_Alarm_Event> m_page;
};

std::unique_ptr<dbtest::Databases> AlarmEventMailPeer::s_dbs;

TEST_F(AlarmEventMailPeer, mail_of_the_current_alarm_arrives_with_its_snapshot)
{
    smtptest::SmtpPeer peer{QString(), QLatin1String(kMailUser), QLatin1String(kMailPassword)};
    ASSERT_TRUE(peer.start(QStringLiteral("plain")));
    ASSERT_TRUE(m_mail->UpdateMailSetting(account(peer.port, kMailPassword)));
    QTemporaryDir dir;
    const QString snapshot = dir.filePath(QStringLiteral("gate_snapshot.png"));
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(snapshot));

    alarm_modelitem *row = addAndSelect(ALARM_MOTION, snapshot);
    ASSERT_TRUE(sendAndWaitResult());
    EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(2707));
    ASSERT_TRUE(kvtest::waitUntil([&] { return peer.messageCount() >= 1; }, 10000));
    const QJsonObject mail = peer.message(1);
    EXPECT_EQ(mail.value("subject").toString(), QStringLiteral("Motion at the gate"));
    const QString body = QString::fromUtf8(textPart(mail));
    EXPECT_TRUE(body.startsWith(Widget_Alarm_Event::mailBody(row))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral(": NVR Gate")));
    EXPECT_EQ(attachmentNames(mail), QStringList{QStringLiteral("gate_snapshot.png")});

    // A device-wide alarm without a picture: the device alone, no attachment.
    addAndSelect(ALARM_HDD, QString());
    ASSERT_TRUE(sendAndWaitResult());
    ASSERT_TRUE(kvtest::waitUntil([&] { return peer.messageCount() >= 2; }, 10000));
    const QJsonObject second = peer.message(2);
    EXPECT_TRUE(QString::fromUtf8(textPart(second)).contains(LoadStringFromID(10) + QStringLiteral(": NVR")));
    EXPECT_FALSE(QString::fromUtf8(textPart(second)).contains(QStringLiteral("NVR Gate")));
    EXPECT_TRUE(attachmentNames(second).isEmpty());
}

TEST_F(AlarmEventMailPeer, refused_login_and_missing_server_are_reported)
{
    smtptest::SmtpPeer peer{QString(), QLatin1String(kMailUser), QLatin1String(kMailPassword)};
    ASSERT_TRUE(peer.start(QStringLiteral("plain")));
    addAndSelect(ALARM_MOTION, QString());

    ASSERT_TRUE(m_mail->UpdateMailSetting(account(peer.port, "wrong-password")));
    ASSERT_TRUE(sendAndWaitResult());
    EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(2709));

    const kvtest::RefusingPort refusing;
    ASSERT_TRUE(m_mail->UpdateMailSetting(account(refusing.port(), kMailPassword)));
    ASSERT_TRUE(sendAndWaitResult());
    EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(2708));
    EXPECT_EQ(peer.messageCount(), 0);
}

// A mistyped receiver of the list (the peer refuses refused.test with 550
// "User unknown"): the others get the alarm's mail and the operator reads
// which address the server refused; with none taken, nothing is sent.
TEST_F(AlarmEventMailPeer, a_refused_receiver_is_named_and_the_others_get_the_mail)
{
    smtptest::SmtpPeer peer{QString(), QLatin1String(kMailUser), QLatin1String(kMailPassword)};
    ASSERT_TRUE(peer.start(QStringLiteral("plain")));
    addAndSelect(ALARM_MOTION, QString());
    MailInfo info = account(peer.port, kMailPassword);
    info.receivers = QStringList{QStringLiteral("ops@example.test"), QStringLiteral("osp@refused.test")};
    ASSERT_TRUE(m_mail->UpdateMailSetting(info));
    ASSERT_TRUE(sendAndWaitResult());
    EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(4500).arg(QStringLiteral("osp@refused.test")));
    ASSERT_TRUE(kvtest::waitUntil([&] { return peer.messageCount() >= 1; }, 10000));
    EXPECT_EQ(peer.message(1).value("rcpt_tos").toArray(), QJsonArray{"ops@example.test"});

    info.receivers = QStringList{QStringLiteral("osp@refused.test")};
    ASSERT_TRUE(m_mail->UpdateMailSetting(info));
    ASSERT_TRUE(sendAndWaitResult());
    EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(4501).arg(QStringLiteral("osp@refused.test")));
    EXPECT_EQ(peer.messageCount(), 1);
}

// A receiver the server turns away for now (greylisting's 451) is told
// apart from a refusal, as one the mail must be sent to again; the others
// get the mail, also one it forwards (251).
TEST_F(AlarmEventMailPeer, a_receiver_turned_away_for_now_is_told_to_be_sent_again)
{
    smtptest::SmtpPeer peer{QString(), QLatin1String(kMailUser), QLatin1String(kMailPassword)};
    ASSERT_TRUE(peer.start(QStringLiteral("plain")));
    addAndSelect(ALARM_MOTION, QString());
    MailInfo info = account(peer.port, kMailPassword);
    info.receivers = QStringList{QStringLiteral("ops@example.test"), QStringLiteral("grey@greylist.test"),
                                 QStringLiteral("fwd@forward.test")};
    ASSERT_TRUE(m_mail->UpdateMailSetting(info));
    ASSERT_TRUE(sendAndWaitResult());
    EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(2707) + QLatin1Char('\n')
                                          + LoadStringFromID(4531).arg(QStringLiteral("grey@greylist.test")));
    ASSERT_TRUE(kvtest::waitUntil([&] { return peer.messageCount() >= 1; }, 10000));
    EXPECT_EQ(peer.message(1).value("rcpt_tos").toArray(), (QJsonArray{"ops@example.test", "fwd@forward.test"}));
    alarmui::savePicture(Msg()->popup(), QStringLiteral("alarm_event_mail_turned_away_for_now"));

    // One refused for good and the other turned away for now: the mail went
    // to none, but not because every receiver refused it.
    info.receivers = QStringList{QStringLiteral("osp@refused.test"), QStringLiteral("busy@busy.test")};
    ASSERT_TRUE(m_mail->UpdateMailSetting(info));
    ASSERT_TRUE(sendAndWaitResult());
    EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(4502).arg(LoadStringFromID(2710), QStringLiteral("osp@refused.test"))
                                          + QLatin1Char('\n')
                                          + LoadStringFromID(4531).arg(QStringLiteral("busy@busy.test")));
    EXPECT_EQ(peer.messageCount(), 1);
}

// A receiver refused, then the mail fails for another reason (the server
// refuses the data of the mail to the receiver it took, or shuts down at the
// next receiver): the operator reads why the mail failed and which receiver
// was refused, not that every receiver was.
TEST_F(AlarmEventMailPeer, a_refused_receiver_and_another_failure_tell_the_failure)
{
    smtptest::SmtpPeer peer{QString(), QLatin1String(kMailUser), QLatin1String(kMailPassword)};
    ASSERT_TRUE(peer.start(QStringLiteral("plain")));
    addAndSelect(ALARM_MOTION, QString());
    const QString refused = QStringLiteral("osp@refused.test");
    const QStringList lists[] = {{QStringLiteral("ops@spamtrap.test"), refused},
                                 {refused, QStringLiteral("ops@closing.test")}};
    for (const QStringList &receivers : lists) {
        MailInfo info = account(peer.port, kMailPassword);
        info.receivers = receivers;
        ASSERT_TRUE(m_mail->UpdateMailSetting(info));
        ASSERT_TRUE(sendAndWaitResult());
        EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(4502).arg(LoadStringFromID(2710), refused))
            << receivers.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(peer.messageCount(), 0);
}

// Mails the mail client refuses before it connects answer inside the send
// call: the operator gets the result and the button is usable at once, and
// the next mail goes out.
TEST_F(AlarmEventMailPeer, a_mail_refused_at_once_leaves_the_send_button_usable)
{
    smtptest::SmtpPeer peer{QString(), QLatin1String(kMailUser), QLatin1String(kMailPassword)};
    ASSERT_TRUE(peer.start(QStringLiteral("plain")));
    addAndSelect(ALARM_MOTION, QString());
    struct Case {
        const char *name;
        std::function<void(MailInfo &)> change;
        int text;
    };
    const Case cases[] = {
        {"receiver with a display name", [](MailInfo &m) { m.receivers = QStringList{QStringLiteral("Ops <ops@site.example>")}; },
         2710},
        {"unknown encryption kind", [](MailInfo &m) { m.encryption = 7; }, 2708},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MailInfo info = account(peer.port, kMailPassword);
        c.change(info);
        ASSERT_TRUE(m_mail->UpdateMailSetting(info));
        alarmui::clearMessage();
        m_page->sendMailButton()->click();
        EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(c.text));
        EXPECT_TRUE(m_page->sendMailButton()->isEnabled());
    }
    ASSERT_TRUE(m_mail->UpdateMailSetting(account(peer.port, kMailPassword)));
    ASSERT_TRUE(sendAndWaitResult());
    EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(2707));
    EXPECT_TRUE(kvtest::waitUntil([&] { return peer.messageCount() == 1; }, 10000));
}

TEST_F(AlarmEventMailPeer, switched_off_mail_sends_nothing)
{
    MailInfo off = account(kvtest::freeLoopbackPort(), kMailPassword);
    off.enabled = false;
    ASSERT_TRUE(m_mail->UpdateMailSetting(off));
    addAndSelect(ALARM_MOTION, QString());
    alarmui::clearMessage();
    m_page->sendMailButton()->click();
    EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(2790));
    EXPECT_TRUE(m_page->sendMailButton()->isEnabled());
}

} // namespace
