// Password recovery of a device found on the local network, against the
// account device of tests/devsim/account_peer.py answering without a session
// on its web port: login range, both authorization replies, the recovery
// dialog by super code, and the device's verdict with its phrase.
#include "CXmlLanguage.h"
#include "DbTestSupport.h"
#include "DevicesE2eAids.h"
#include "Dialog_Base.h"
#include "KvClock.h"
#include "KvDialogRunner.h"
#include "KvMulticastExchange.h"
#include "KvOnlineFoundList.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Widget_Device_Online.h"
#include "kvBaseLineEdit.h"
#include "kvLineEdit.h"
#include "recoverPswUsePage.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTcpServer>

#include <gtest/gtest.h>
#include <functional>

namespace {

constexpr int kRecoverWaitMs = 30000;

class OnlineRecovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        prepareDevicePages();
        http = std::make_unique<SharedHttpManager>();
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
    }
    void TearDown() override
    {
        kv::setTimeScale(1);
        kvwidgets::setDialogRunner(nullptr);
    }
    static QString shownMessage() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }
    // Runs one recovery of a found device at the peer; returns the message shown.
    QString recover(const AccountPeer &peer, bool *dialogShown) { return recoverAt(peer.port(), dialogShown); }
    QString recoverAt(quint16 port, bool *dialogShown)
    {
        Widget_Device_Online tab;
        const QByteArray json = "{\"ip\":\"127.0.0.1\",\"mac addr\":\"00:11:22:33:49:01\",\"device name\":\"found\","
                                "\"web port\":"
                                + QByteArray::number(port) + "}";
        EXPECT_EQ(tab.foundList()->addSdkResult(json, 0), KvOnlineFoundList::SdkResult::Accepted);
        *dialogShown = false;
        const bool byAnswers = m_byAnswers;
        QString *tip = &m_tip;
        tip->clear();
        kvwidgets::setDialogRunner([dialogShown, byAnswers, tip](Dialog_Base *dialog) {
            auto *page = dialog->findChild<recoverPswUsePage *>();
            if (!page)
                return int(ResultCancelled);
            *dialogShown = true;
            QWidget *way = byAnswers ? page->m_pQuesPage : page->m_pSuperCodePage;
            for (int i = 0; i < page->m_pModeCombo->count() && page->stackedWidget->currentWidget() != way; ++i)
                page->m_pModeCombo->setCurrentIndex(i);
            const int at = byAnswers ? 0 : 2;
            if (byAnswers) {
                for (kvBaseLineEdit *answer : page->m_pAnswerEdit)
                    answer->setText(QStringLiteral("blue"));
            } else {
                page->m_pSuperCodeEdit->setText(QStringLiteral("SC-2468"));
            }
            page->m_pNewPwdEdit[at]->setText(QStringLiteral("Found2026"));
            page->m_pComfirmPwdEdit[at]->setText(QStringLiteral("Found2026"));
            bool done = false;
            const QMetaObject::Connection answered = QObject::connect(
                page, &Widget_DialogBase::doneRequest,
                [&done](ResultType r, QObject *) { done = r == ResultAccepted; });
            page->m_pOkButton->click();
            // By answers a refusal of the page itself ends at its tip.
            const bool accepted = kvtest::waitUntil(
                                      [&] { return done || (byAnswers && !page->m_pTip[at][0]->text().isEmpty()); },
                                      kRecoverWaitMs)
                                  && done;
            *tip = page->m_pTip[at][0]->text();
            QObject::disconnect(answered);
            return accepted ? int(ResultAccepted) : int(ResultCancelled);
        });
        tab.onRecoverPwdClicked(0);
        if (m_doneWhen)
            kvtest::waitUntil(m_doneWhen, kRecoverWaitMs);
        else
            kvtest::waitUntil([] { return !shownMessage().isEmpty(); }, kRecoverWaitMs);
        return shownMessage();
    }
    std::unique_ptr<SharedHttpManager> http;
    bool m_byAnswers = false; // the recovery way the operator takes: answers, else the super code
    std::function<bool()> m_doneWhen; // when set, the end of a recovery in place of a shown message
    QString m_tip;                    // the page's tip when the dialog ended
};

TEST_F(OnlineRecovery, found_device_recovers_its_password_over_its_web_port)
{
    // The device asks for the new password sealed ("password_enc" in its login range).
    AccountPeer peer({QStringLiteral("--recover"), QStringLiteral("support_recover_password,use_recover_password"),
                      QStringLiteral("--password-enc")});
    ASSERT_NE(peer.port(), 0);
    bool shown = false;
    EXPECT_EQ(recover(peer, &shown), LoadStringFromID(273));
    const QList<QJsonObject> opened = peer.entries(QStringLiteral("opened"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).value(QStringLiteral("secret")).toString(), QStringLiteral("Found2026"));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(peer.saw(QStringLiteral("/API/Login/Range")));
    EXPECT_TRUE(peer.saw(QStringLiteral("/API/RecoverPassword/Authorization/Range")));
    EXPECT_TRUE(peer.saw(QStringLiteral("/API/RecoverPassword/Authorization/Get")));
    const QList<QJsonObject> proofs = peer.entries(QStringLiteral("proof_ok"));
    ASSERT_EQ(proofs.size(), 1);
    EXPECT_TRUE(proofs.at(0).value(QStringLiteral("proof_ok")).toBool());
}

// A device whose salt is not 32 bytes long gets no digests of the answers.
// Empty digests must not go in their place: the page stops with 3290 at its
// tip and the device is sent no recovery at all.
TEST_F(OnlineRecovery, answers_without_a_usable_salt_stop_at_the_page_and_nothing_is_sent)
{
    AccountPeer peer({QStringLiteral("--recover"), QStringLiteral("support_recover_password,use_recover_password"),
                      QStringLiteral("--password-enc"), QStringLiteral("--salt-bytes"), QStringLiteral("16")});
    ASSERT_NE(peer.port(), 0);
    m_byAnswers = true;
    m_doneWhen = [this] { return !m_tip.isEmpty(); };
    bool shown = false;
    recover(peer, &shown);
    EXPECT_TRUE(shown);
    EXPECT_EQ(m_tip, LoadStringFromID(3290));
    EXPECT_TRUE(peer.entries(QStringLiteral("proof_ok")).isEmpty());
}

// Without "password_enc" in its login range the device takes the new password
// as it stands: the dialog asks it for no transfer keys or rules first.
TEST_F(OnlineRecovery, device_without_sealed_passwords_is_sent_no_key_requests)
{
    AccountPeer peer({QStringLiteral("--recover"), QStringLiteral("support_recover_password,use_recover_password")});
    ASSERT_NE(peer.port(), 0);
    bool shown = false;
    EXPECT_EQ(recover(peer, &shown), LoadStringFromID(273));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(peer.saw(QStringLiteral("/API/Login/TransKey/Get")));
    EXPECT_FALSE(peer.saw(QStringLiteral("/API/AccountRules/Get")));
    const QList<QJsonObject> plain = peer.entries(QStringLiteral("plain_password"));
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain.at(0).value(QStringLiteral("secret")).toString(), QStringLiteral("Found2026"));
}

TEST_F(OnlineRecovery, device_verdict_phrases_show_their_texts)
{
    struct Case {
        const char *phrase;
        int textId;
    };
    const Case cases[] = {{"The request data error", 2959}, {"Not support", 2514}, {"Authentication failed", 2513}};
    for (const Case &c : cases) {
        AccountPeer peer({QStringLiteral("--recover"), QStringLiteral("support_recover_password,use_recover_password"),
                          QStringLiteral("--fail"),
                          QStringLiteral("/API/RecoverPassword/Authorization/Set=%1").arg(QLatin1String(c.phrase))});
        ASSERT_NE(peer.port(), 0);
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        bool shown = false;
        EXPECT_EQ(recover(peer, &shown), LoadStringFromID(c.textId)) << c.phrase;
    }
}

TEST_F(OnlineRecovery, device_without_recovery_is_told_so)
{
    AccountPeer peer({});
    ASSERT_NE(peer.port(), 0);
    bool shown = false;
    EXPECT_EQ(recover(peer, &shown), LoadStringFromID(1822));
    EXPECT_FALSE(shown);
    EXPECT_FALSE(peer.saw(QStringLiteral("/API/RecoverPassword/Authorization/Range")));
}

// A device that does not answer its login-range request, refusing the
// connection or staying silent past the time-out, is told apart from one
// that answers without recovery.
TEST_F(OnlineRecovery, device_that_does_not_answer_is_told_so)
{
    {
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
        const quint16 port = gone.serverPort();
        gone.close(); // nothing listens there any more
        bool shown = false;
        EXPECT_EQ(recoverAt(port, &shown), LoadStringFromID(3615));
        EXPECT_FALSE(shown);
    }
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    kv::setTimeScale(20); // the 15 s time-out in under a second
    AccountPeer silent({QStringLiteral("--silent"), QStringLiteral("/API/Login/Range")});
    ASSERT_NE(silent.port(), 0);
    bool shown = false;
    EXPECT_EQ(recoverAt(silent.port(), &shown), LoadStringFromID(3615));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(silent.saw(QStringLiteral("/API/Login/Range")));
}

} // namespace
