// The password question and the HTTP port dialog offscreen: what each input
// ends in (the frame's result, the message shown, the value handed back).
#include "ControlsFixture.h"
#include "Dialog_Base.h"
#include "KvShownMessage.h"
#include "Model_MsgHelper.h"
#include "kvBaseLineEdit.h"
#include "kvCorrectionsPortWidget.h"
#include "kvLineEdit.h"
#include "kvVerifyPassWord.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Each test gets its own Model_MsgHelper, because GoogleTest builds a new fixture object per test.
// The dialogs reach it through the global instance, which lets a test read back the message
// without a message box to close.
class PasswordAndPort : public EnglishWidgetsFixture {
protected:
    void SetUp() override
    {
        EnglishWidgetsFixture::SetUp();
        Model_MsgHelper::setInstance(&helper);
    }
    void TearDown() override
    {
        // The global instance points at a member of this fixture, so it is reset here, before that
        // member is destroyed.
        Model_MsgHelper::setInstance(nullptr);
        EnglishWidgetsFixture::TearDown();
    }
    // The text of the message shown since the last call (empty when none).
    QString shownMessage()
    {
        return kvtest::takeShownMessage(helper);
    }
    // Sends the press straight to w, so neither keyboard focus nor a shown window is needed. No
    // key release follows.
    static void pressKey(QWidget *w, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    Model_MsgHelper helper;
};

struct VerifyCase {
    const char *name;
    const char *expected; // given with setPassword
    // Calls setLimitInputNum() before the text is set. Under it OK refuses 1234 with message 2716
    // and accepts 12345.
    bool keyLimit;
    const char *typed;
    bool byReturn;
    bool accepted;
    int messageId; // 0: none
};

class VerifyTable : public PasswordAndPort, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(VerifyTable, ok_accepts_or_keeps_the_dialog_open_with_its_message)
{
    const VerifyCase &c = GetParam();
    kvVerifyPassWord dialog(nullptr, 0);
    dialog.setPassword(QString::fromUtf8(c.expected));
    if (c.keyLimit)
        dialog.setLimitInputNum();
    // The spy is connected before any input, so a doneRequest emitted from within the click or the
    // key press is counted.
    QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
    dialog.m_pLinePassword->setText(QString::fromUtf8(c.typed));
    // Return goes to the dialog itself and not to the field, so this path covers the dialog's own
    // key handling.
    if (c.byReturn)
        pressKey(&dialog, Qt::Key_Return);
    else
        dialog.m_pBtnOK->click();
    EXPECT_EQ(dialog.m_bAccepted, c.accepted);
    // ASSERT rather than EXPECT, because the accepted branch reads done.at(0), which does not
    // exist when nothing was emitted. A refused entry must not emit the signal at all.
    ASSERT_EQ(done.count(), c.accepted ? 1 : 0);
    // Reading takes the message out of the helper, so it is fetched once and compared in either
    // branch.
    const QString message = shownMessage();
    if (c.accepted) {
        EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultAccepted);
        EXPECT_EQ(dialog.m_password, QString::fromUtf8(c.typed));
        EXPECT_TRUE(message.isEmpty());
    } else {
        EXPECT_EQ(message, LoadStringFromID(c.messageId));
        EXPECT_EQ(dialog.m_pLinePassword->text(), QString::fromUtf8(c.typed)); // the field keeps its text
    }
}

// In the row letter_case_differs, secret1 against Secret1 gives no doneRequest, message 853, and a
// field that still reads secret1. The last argument turns each name into a test name, so names
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerifyTable,
    ::testing::Values(VerifyCase{"empty_text", "", false, "", false, false, 1671},
                      VerifyCase{"entry_takes_any_text", "", false, "anything", false, true, 0},
                      VerifyCase{"expected_matches", "Secret1", false, "Secret1", false, true, 0},
                      VerifyCase{"letter_case_differs", "Secret1", false, "secret1", false, false, 853},
                      VerifyCase{"return_acts_as_ok", "Secret1", false, "Secret1", true, true, 0},
                      VerifyCase{"return_with_wrong_text", "Secret1", false, "x", true, false, 853},
                      VerifyCase{"key_of_four_digits", "", true, "1234", false, false, 2716},
                      VerifyCase{"key_of_five_digits", "", true, "12345", false, true, 0},
                      VerifyCase{"empty_key", "", true, "", false, false, 1671}),
    [](const ::testing::TestParamInfo<VerifyCase> &i) { return std::string(i.param.name); });

TEST_F(PasswordAndPort, numeric_key_field_takes_only_digits_and_at_most_eight)
{
    kvVerifyPassWord dialog(nullptr, 0);
    dialog.setLimitInputNum();
    dialog.show();
    // The keys are typed one at a time: a and b are dropped, which leaves 12345678901, and what
    // follows the eighth digit is refused, so 12345678 stays.
    QTest::keyClicks(dialog.m_pLinePassword, QStringLiteral("12ab345678901"));
    EXPECT_EQ(dialog.m_pLinePassword->text(), QStringLiteral("12345678"));
    EXPECT_EQ(dialog.m_pLinePassword->toolTip(), LoadStringFromID(2716));
}

TEST_F(PasswordAndPort, eye_shows_the_text_and_a_second_click_hides_it_again)
{
    kvVerifyPassWord dialog(nullptr, 0);
    EXPECT_EQ(dialog.m_pLinePassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.eyeIcon(), QStringLiteral("login/Invisible"));
    // Triggering the action stands for a click on the eye. Echo mode and icon have to change
    // together, so both are checked after each step.
    dialog.eyeAction()->trigger();
    EXPECT_EQ(dialog.m_pLinePassword->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(dialog.eyeIcon(), QStringLiteral("login/Visible"));
    dialog.eyeAction()->trigger();
    EXPECT_EQ(dialog.m_pLinePassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.eyeIcon(), QStringLiteral("login/Invisible"));
    // The text is set once the field is back in Password mode, so the saved picture shows it
    // masked.
    dialog.m_pLinePassword->setText(QStringLiteral("secret"));
    savePicture(dialog, "verify_password", true);
}

struct PortCase {
    const char *name;
    quint16 given;
    // With false, OK on the untouched field keeps the dialog open and port stays at given, 80 in
    // the first row.
    bool hasPort;
    const char *shownAtStart;
    const char *typed; // typed after clearing; null keeps the shown text
    bool cancel;
    // 1 after OK and -1 after cancel, compared with the ResultType that doneRequest carries.
    int result; // 0: the dialog stays open
    quint16 port;
};

class PortTable : public PasswordAndPort, public ::testing::WithParamInterface<PortCase> {};

TEST_P(PortTable, ok_or_cancel_ends_with_the_entered_port)
{
    const PortCase &c = GetParam();
    kvCorrectionsPortWidget dialog(c.given, c.hasPort);
    dialog.show();
    EXPECT_EQ(dialog.lineEdit->text(), QString::fromUtf8(c.shownAtStart));
    QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
    if (c.typed) {
        dialog.lineEdit->clear();
        // Each key is judged against the text so far. For 655369 the field reaches 6553; the next
        // 6 would give 65536 and the 9 would give 65539, both above 65535, so 6553 remains.
        QTest::keyClicks(dialog.lineEdit, QString::fromUtf8(c.typed));
    }
    (c.cancel ? dialog.m_BtnCancel : dialog.m_BtnOk)->click();
    if (c.result == 0) {
        EXPECT_EQ(done.count(), 0);
        EXPECT_EQ(dialog.lastToolTip(), QStringLiteral("Please enter http port"));
    } else {
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(int(done.at(0).at(0).value<ResultType>()), c.result);
    }
    // Checked in both branches: the cancel row types 81 and still expects the original 554, so
    // typed text must reach port only through OK.
    EXPECT_EQ(dialog.port, c.port);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortTable,
    ::testing::Values(PortCase{"unknown_port_starts_empty_and_ok_keeps_open", 80, false, "", nullptr, false, 0, 80},
                      PortCase{"known_port_is_shown_and_taken", 8080, true, "8080", nullptr, false, 1, 8080},
                      PortCase{"zero_is_a_port", 80, true, "80", "0", false, 1, 0},
                      PortCase{"highest_port", 80, true, "80", "65535", false, 1, 65535},
                      PortCase{"a_sixth_digit_beyond_the_range_is_refused", 80, true, "80", "655369", false, 1, 6553},
                      PortCase{"cancel_leaves_the_port", 554, true, "554", "81", true, -1, 554}),
    [](const ::testing::TestParamInfo<PortCase> &i) { return std::string(i.param.name); });

TEST_F(PasswordAndPort, port_dialog_text_outside_the_range_cannot_be_typed)
{
    kvCorrectionsPortWidget dialog(80, false);
    dialog.show();
    QTest::keyClicks(dialog.lineEdit, QStringLiteral("x-70000"));
    // toInt() sets ok to false for empty text, so the checks also require that some digits got in.
    // The full 70000 is above 65535 and has to lose at least one digit.
    bool ok = false;
    EXPECT_LE(dialog.lineEdit->text().toInt(&ok), 65535);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(dialog.lineEdit->text().contains(QLatin1Char('x')));
}

TEST_F(PasswordAndPort, port_dialog_in_its_frame_ends_the_frame_with_one)
{
    auto *content = new kvCorrectionsPortWidget(8080, true);
    Dialog_Base frame(content, LoadStringFromID(2611));
    savePicture(frame, "corrections_port", true);
    // exec() blocks in its own event loop, so the click is queued beforehand and fires once that
    // loop runs.
    QTimer::singleShot(0, content->m_BtnOk, &QPushButton::click);
    EXPECT_EQ(frame.exec(), 1);
    // The port is read after exec() has returned, so closing the frame must not delete its
    // content.
    EXPECT_EQ(content->port, 8080);
}

} // namespace
