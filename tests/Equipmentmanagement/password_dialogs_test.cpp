// The password dialogs: the strength meter's bars, the change-password
// page in plain and rule mode with the camera-password warning, and the
// password input dialog. Each dialog saves a picture.
#include "PasswordTestAids.h"
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvDialogsSupport.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "PSW_Vertify_info.h"
#include "ResFun.h"
#include "Widget_CipherStrength.h"
#include "kvLineEdit.h"
#include "kvinputpsdwidget.h"
#include "widget_ChangePwd.h"
#include "widget_syncipc_warning.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Adds nothing to PasswordPages; it only gives these tests a suite name of their own.
class PasswordDialogs : public PasswordPages {};

} // namespace

TEST_F(PasswordDialogs, strength_meter_levels)
{
    // The bars are compared by their full style text, so a change of spacing in the meter's style
    // sheets fails the test just as a change of colour does.
    const QString strong = QStringLiteral("QWidget#Widget_Password_Level{ background-color:rgb(80,198,100);  border-radius: 10px;}");
    const QString medium = QStringLiteral("QWidget#Widget_Password_Level{ background-color:rgb(255,210,55);  border-radius: 10px;}");
    const QString weak = QStringLiteral("QWidget#Widget_Password_Level{ background-color:rgb(228,51,51);  border-radius: 10px;}");
    const QString empty = QStringLiteral("QWidget#Widget_Password_Level{ background-color:rgb(231,233,234);  border-radius: 10px;}");
    struct Case {
        const char *text;
        QStringList bars;
    };
    // Below eight characters the result is weak. From eight on the kinds of character count: one
    // kind is weak, two are medium and three are strong, so "Abcdefg1" with upper case, lower case
    // and a digit lights all three bars.
    const Case cases[] = {
        {"", {empty, empty, empty}},
        {"Ab1!xyz", {weak, empty, empty}},         // seven characters, whatever they hold
        {"Abcdefg1", {strong, strong, strong}},
        {"abcdefgh", {weak, empty, empty}},
        {"abcdefg1", {medium, medium, empty}},
        {"abcdefg!", {medium, medium, empty}},
        {"Abcdefg!", {strong, strong, strong}},
        {"abcdefg ", {medium, medium, empty}},     // a blank is the fourth class
    };
    // One meter serves all cases, so each text also has to undo the bars of the one before, as
    // when "abcdefgh" follows a strong password.
    Widget_CipherStrength meter;
    for (const Case &c : cases) {
        meter.onPasswordEditTextChange(QString::fromUtf8(c.text));
        EXPECT_EQ(meter.barStyles(), c.bars) << c.text;
    }
    // A level outside the known ones clears all bars, here after a medium password had lit two.
    meter.SetPasswordLevel(7);
    EXPECT_EQ(meter.barStyles(), QStringList({empty, empty, empty}));
}

TEST_F(PasswordDialogs, change_password_plain_mode_checks_length_and_match)
{
    auto *page = new widget_ChangePwd;
    // The maximum comes first and the minimum second: 9 to 12 characters are allowed. The tip
    // names them the other way round.
    page->setPwdLength(12, 9);
    QString emitted;
    QObject::connect(page, &widget_ChangePwd::changePwd, [&emitted](QString p) { emitted = p; });
    int result = 0;
    QObject::connect(page, &Widget_DialogBase::doneRequest, [&result](ResultType r, QObject *) { result = r; });
    struct Case {
        const char *password;
        const char *confirm;
        QString tip;
        bool accepted;
    };
    // The match is checked before the length, and two empty fields get the same tip as a mismatch.
    // Lengths 8 and 13 lie just outside the range and 9 just inside. The accepted case has to stay
    // last, because result is not reset between cases.
    const Case cases[] = {
        {"", "", LoadStringFromID(852), false},
        {"abcdefghi", "abcdefghj", LoadStringFromID(852), false},
        {"abcdefgh", "abcdefgh", LoadStringFromID(1733).arg(9).arg(12), false},
        {"abcdefghijklm", "abcdefghijklm", LoadStringFromID(1733).arg(9).arg(12), false},
        {"abcdefghi", "abcdefghi", QString(), true},
    };
    for (const Case &c : cases) {
        // Cleared by hand so that the tip read below comes from this case; the accepted one
        // expects it to stay empty.
        page->m_pLabTip->clear();
        page->m_pEdtNewPwd->setText(QString::fromLatin1(c.password));
        page->m_pEdtConPwd->setText(QString::fromLatin1(c.confirm));
        page->onBtnOKClicked();
        EXPECT_EQ(page->m_pLabTip->text(), c.tip) << c.password;
        EXPECT_EQ(result == ResultAccepted, c.accepted) << c.password;
    }
    // The signal's text is the accepted password. The page outlives its doneRequest here, so the
    // test can still draw it and then deletes it itself.
    EXPECT_EQ(emitted, QStringLiteral("abcdefghi"));
    picture(page, QString(), QStringLiteral("change_password_plain.png"));
    delete page;
}

TEST_F(PasswordDialogs, change_password_rule_mode_and_activation_box)
{
    // Declared before the page and alive until after it is deleted, so the page can use the rules
    // at any time.
    PSW_Vertify_info rules;
    rules.setPswObj(QJsonDocument::fromJson(R"({"min_length":8,"max_length":16,"character_combinations_num":2,
        "character_combinations":["digit","alpha","ALPHA"],"not_same_username":true})").object());
    auto *page = new widget_ChangePwd;
    page->setVinfo(&rules);
    EXPECT_EQ(page->m_pEdtNewPwd->toolTip(), rules.getTips());
    EXPECT_EQ(page->getMyPbk().toStdString(), rules.getMypbk());
    page->setActivationPwd(true, false, true);
    // Sixteen stars stand for the default password. They are only a placeholder, so a caller has
    // to ask getUseDefaultPwd before taking the text for a real password.
    EXPECT_EQ(page->getActivationPwd(), QStringLiteral("****************"));
    EXPECT_TRUE(page->getUseDefaultPwd());

    // Ticking the box asks the warning; a refusal unticks it without a second warning.
    int warnings = 0;
    int answer = ResultCancelled;
    // Takes the place of running the dialog, so nothing waits for a user: it counts the calls and
    // returns the answer chosen at that moment. The lambda refers to locals of this test, so
    // answer can be changed between two ticks.
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        ++warnings;
        if (warnings == 1) {
            picture(dialog->contentWidget(), LoadStringFromID(309), QStringLiteral("sync_camera_warning.png"));
            // The dialog still owns its page and frees it with itself.
            EXPECT_EQ(dialog->contentWidget()->parentWidget(), dialog);
        }
        return answer;
    });
    // setChecked goes through the same signals as a click. The refusal has already unticked the
    // box when the call returns, and the password field stays usable.
    page->m_pChkActivation->setChecked(true);
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(page->m_pChkActivation->isChecked());
    EXPECT_TRUE(page->m_pLineActivationPwd->isEnabled());
    // With consent the tick stays, the camera password becomes empty and its field is locked,
    // since the cameras then follow the new password. Unticking opens the field again and asks
    // nothing.
    answer = ResultAccepted;
    page->m_pChkActivation->setChecked(true);
    EXPECT_EQ(warnings, 2);
    EXPECT_TRUE(page->getActivationEnable());
    EXPECT_TRUE(page->getActivationPwd().isEmpty());
    EXPECT_FALSE(page->m_pLineActivationPwd->isEnabled());
    page->m_pChkActivation->setChecked(false);
    EXPECT_EQ(warnings, 2);
    EXPECT_TRUE(page->m_pLineActivationPwd->isEnabled());

    // In rule mode the page only checks the match; the host checks the rules.
    QStringList sealed;
    QObject::connect(page, &widget_ChangePwd::encryChangePwd, [&sealed](QString a, QString b) { sealed << a << b; });
    // The box is unticked by now, so the camera section needs a password of its own before OK can
    // go through.
    page->m_pLineActivationPwd->setText(QStringLiteral("cam-pass"));
    // Five characters break the minimum of 8 in the rules, yet OK passes them on, because the two
    // fields match.
    page->m_pEdtNewPwd->setText(QStringLiteral("short"));
    page->m_pEdtConPwd->setText(QStringLiteral("short"));
    page->onBtnOKClicked();
    EXPECT_EQ(sealed, QStringList({"short", "short"}));
    // The host reports its verdict through setTips; restoreTips then puts the standard text back
    // into the label.
    page->setTips(QStringLiteral("rule failure"));
    picture(page, QString(), QStringLiteral("change_password_rules.png"));
    page->restoreTips();
    EXPECT_EQ(page->m_pLabWizard->text(), LoadStringFromID(904));
    delete page;
}

// A recorder's page with its camera section: the section needs a password
// or the tick, the default placeholder stands until the operator types and
// comes back when the pointer leaves an emptied field, and Cancel tells the
// host "no password" before the page ends.
TEST_F(PasswordDialogs, change_password_activation_section_and_cancel)
{
    // Lives on the stack, unlike the pages above, so it must not be deleted. The lists filled by
    // its signals are declared later, so they are gone before it is.
    widget_ChangePwd page;
    page.setActivationPwd(true, false, false);
    page.show();
    // The window has to be on screen before it is grabbed and typed into, and the test stops here
    // if it never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, kvtest::deadlineMs(5000)));
    QStringList emitted;
    QObject::connect(&page, &widget_ChangePwd::changePwd, [&emitted](QString p) { emitted << p; });
    QList<int> results;
    QObject::connect(&page, &Widget_DialogBase::doneRequest, [&results](ResultType r, QObject *) { results << r; });
    page.m_pEdtNewPwd->setText(QStringLiteral("abcdefgh"));
    page.m_pEdtConPwd->setText(QStringLiteral("abcdefgh"));
    // The two passwords match, but the camera section has neither a password, nor the tick, nor
    // the default, so OK shows a tip and sends nothing.
    page.onBtnOKClicked();
    EXPECT_EQ(page.m_pLabTip->text(), LoadStringFromID(3206));
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(emitted.isEmpty());
    kvtest::savePicture(page.grab().toImage(), QStringLiteral("change_password_activation.png"));

    // The default camera password: kept while untouched.
    page.setActivationPwd(true, false, true);
    EXPECT_EQ(page.getActivationPwd(), QStringLiteral("****************"));
    EXPECT_TRUE(page.getUseDefaultPwd());
    // The events are sent to the field directly and handled before sendEvent returns, so the test
    // does not depend on the real focus or mouse position.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(page.m_pLineActivationPwd, &focusIn);
    EXPECT_TRUE(page.getActivationPwd().isEmpty());
    QTest::keyClicks(page.m_pLineActivationPwd, QStringLiteral("cam"));
    EXPECT_FALSE(page.getUseDefaultPwd());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(page.m_pLineActivationPwd, &leave);
    EXPECT_EQ(page.getActivationPwd(), QStringLiteral("cam"));
    EXPECT_FALSE(page.getUseDefaultPwd()); // the typed password is the one to send
    // Typed and emptied again: the pointer leaving puts the default back. The
    // guarded field selects nothing, so the text goes key by key.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(page.m_pLineActivationPwd, Qt::Key_Backspace);
    EXPECT_TRUE(page.m_pLineActivationPwd->text().isEmpty());
    EXPECT_FALSE(page.getUseDefaultPwd());
    QCoreApplication::sendEvent(page.m_pLineActivationPwd, &leave);
    EXPECT_EQ(page.getActivationPwd(), QStringLiteral("****************"));
    EXPECT_TRUE(page.getUseDefaultPwd());
    EXPECT_EQ(page.m_pLineActivationPwd->echoMode(), QLineEdit::Password);
    // With the default back in place the camera section is satisfied, and the same OK that was
    // refused above now succeeds.
    page.onBtnOKClicked();
    EXPECT_EQ(emitted, QStringList{QStringLiteral("abcdefgh")});
    EXPECT_EQ(results, QList<int>{ResultAccepted});

    page.onBtnCancelClicked();
    // Both lists go on from the accepted round, so the cancel shows as the second entry in each.
    // The empty string is what tells the host that there is no password.
    EXPECT_EQ(emitted, (QStringList{QStringLiteral("abcdefgh"), QString()}));
    EXPECT_EQ(results, (QList<int>{ResultAccepted, ResultCancelled}));
}

// The dialog stays above the main window's video views while it is open.
TEST_F(PasswordDialogs, input_password_is_a_top_window_while_it_lives)
{
    QList<QWidget *> tops;
    // Has to be set before the page is built, as the page registers itself while it is constructed
    // and withdraws when it is deleted.
    kvdialogs::setTopWidgetRegistrar([&tops](QWidget *w, bool add) {
        if (add)
            tops << w;
        else
            tops.removeAll(w);
    });
    auto *page = new kvinputpsdwidget;
    EXPECT_EQ(tops, QList<QWidget *>{page});
    delete page;
    EXPECT_TRUE(tops.isEmpty());
    // The registrar holds a reference to the local list, so it is taken out before the list goes
    // out of scope.
    kvdialogs::setTopWidgetRegistrar(nullptr);
}

TEST_F(PasswordDialogs, input_password_length_range)
{
    auto *page = new kvinputpsdwidget;
    // Here the minimum comes first, the reverse of setPwdLength on the change-password page.
    page->SetInputLength(6, 32);
    EXPECT_EQ(page->m_password->toolTip(), LoadStringFromID(2400).arg(6).arg(32));
    int result = 0;
    QObject::connect(page, &Widget_DialogBase::doneRequest, [&result](ResultType r, QObject *) { result = r; });
    // Five characters are one too few: OK ends nothing and leaves m_strPassword empty, so a host
    // never reads a refused password from it.
    page->m_password->setText(QStringLiteral("12345"));
    page->onOkClicked();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(page->m_strPassword.isEmpty());
    page->m_password->setText(QString(40, QLatin1Char('x')));
    EXPECT_EQ(page->m_password->text().size(), 32); // cut to the maximum
    // Exactly the minimum is enough. m_strPassword is filled only when OK accepts the text.
    page->m_password->setText(QStringLiteral("123456"));
    page->onOkClicked();
    EXPECT_EQ(result, int(ResultAccepted));
    EXPECT_EQ(page->m_strPassword, QStringLiteral("123456"));
    // A toggle: the first call shows the text in plain, the second hides it again, so the picture
    // below is taken with the password masked.
    page->ShowpassWord();
    EXPECT_EQ(page->m_password->echoMode(), QLineEdit::Normal);
    page->ShowpassWord();
    EXPECT_EQ(page->m_password->echoMode(), QLineEdit::Password);
    picture(page, LoadStringFromID(2401), QStringLiteral("input_password.png"));
    delete page;
}
