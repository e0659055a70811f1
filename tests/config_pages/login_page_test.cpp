// The login page's account login: a remembered password shows as a
// placeholder and logs in only while unchanged; typed passwords, wrong ones,
// a password over 32 bytes and the missing user.
#include "AccountTestAids.h"
#include "KvTestSupport.h"
#include "Widget_UserLogin.h"
#include "KvComboBox.h"
#include "kvAccountTableModel.h"

#include "Dialog_Base.h"
#include "KvAppSettings.h"
#include "KvClientStyleSheet.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontMetrics>
#include <QComboBox>
#include <QGridLayout>
#include <QStackedWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kLongPassword = QString(33, QLatin1Char('L'));

class LoginPage : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        installSeams();
        addAccount(QStringLiteral("admin"), 0, QStringLiteral("adm-pw"));
        addAccount(QStringLiteral("long"), 1, kLongPassword);
    }
    void TearDown() override
    {
        page.reset();
        accounts.reset();
        AccountTest::TearDown();
    }
    // A fresh start: the accounts, the most recent user current, the page.
    void open()
    {
        page.reset();
        current = nullptr;
        accounts = std::make_unique<kvAccountTableModel>();
        accounts->InitData();
        page = std::make_unique<Widget_UserLogin>(nullptr, false);
        page->setAccountLogin(accounts.get());
        done = std::make_unique<QSignalSpy>(page.get(), &Widget_DialogBase::doneRequest);
    }
    void choose(const QString &name)
    {
        page->userList()->lineEdit()->clear();
        QTest::keyClicks(page->userList()->lineEdit(), name);
    }
    void type(const QString &password)
    {
        page->passwordField()->setFocus();
        QTest::keyClicks(page->passwordField(), password);
    }
    // Logs admin in with its password remembered, then starts afresh: the
    // page now offers the remembered password. Run under ASSERT_NO_FATAL_FAILURE.
    void rememberAdminAndReopen()
    {
        open();
        choose(QStringLiteral("admin"));
        page->passwordField()->clear();
        type(QStringLiteral("adm-pw"));
        page->rememberBox()->setChecked(true);
        page->loginButton()->click();
        ASSERT_EQ(done->count(), 1);
        open();
    }

    std::unique_ptr<kvAccountTableModel> accounts;
    std::unique_ptr<Widget_UserLogin> page;
    std::unique_ptr<QSignalSpy> done;
};

TEST_F(LoginPage, typed_passwords_decide_and_a_long_one_is_not_cut)
{
    open();
    choose(QStringLiteral("long"));
    page->passwordField()->clear();
    type(kLongPassword.left(32));
    page->loginButton()->click();
    EXPECT_EQ(page->tipLabel()->text(), LoadStringFromID(890));
    EXPECT_EQ(done->count(), 0);
    page->passwordField()->clear();
    page->loginButton()->click();
    EXPECT_EQ(page->tipLabel()->text(), LoadStringFromID(890)) << "an empty entry opens nothing";
    type(kLongPassword);
    QTest::keyClick(page->passwordField(), Qt::Key_Return);
    ASSERT_EQ(done->count(), 1);
    EXPECT_EQ(done->at(0).at(0).value<ResultType>(), ResultAccepted);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->Name, "long");
}

// The user list is the client's combo box of entry labels: a click on an
// entry in the drop-down selects that user, with its remembered password.
TEST_F(LoginPage, choosing_an_entry_in_the_list_selects_that_user)
{
    ASSERT_NO_FATAL_FAILURE(rememberAdminAndReopen());
    KvComboBox *list = page->userList();
    ASSERT_EQ(list->getListWidgetCount(), 2);
    for (int row = 0; row < 2; ++row)
        EXPECT_FALSE(list->itemWidget(row)->removeButton()->isVisible()) << "stored accounts are not removed here";
    QTest::mouseClick(list->itemWidget(1), Qt::LeftButton);
    EXPECT_EQ(list->currentText(), QStringLiteral("long"));
    EXPECT_FALSE(page->rememberBox()->isChecked());
    EXPECT_TRUE(page->passwordField()->text().isEmpty());
    QTest::mouseClick(list->itemWidget(0), Qt::LeftButton);
    EXPECT_EQ(list->currentText(), QStringLiteral("admin"));
    EXPECT_TRUE(page->rememberBox()->isChecked());
    EXPECT_TRUE(page->showsRememberedPassword());
}

TEST_F(LoginPage, an_unknown_name_asks_for_a_user)
{
    open();
    choose(QStringLiteral("nobody"));
    type(QStringLiteral("x"));
    page->loginButton()->click();
    EXPECT_EQ(page->tipLabel()->text(), LoadStringFromID(889));
    EXPECT_EQ(done->count(), 0);
}

TEST_F(LoginPage, a_remembered_password_is_a_placeholder_that_logs_in_while_unchanged)
{
    // The next start: the field holds a placeholder, not the password.
    ASSERT_NO_FATAL_FAILURE(rememberAdminAndReopen());
    EXPECT_EQ(page->userList()->currentText(), "admin");
    EXPECT_TRUE(page->rememberBox()->isChecked());
    EXPECT_TRUE(page->showsRememberedPassword());
    const QString shown = page->passwordField()->text();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_NE(shown, QStringLiteral("adm-pw"));
    page->resize(420, 320);
    page->show();
    QCoreApplication::processEvents();
    page->grab().save(kvtest::pictureDir() + QStringLiteral("/login_page_remembered.png"));
    page->loginButton()->click();
    ASSERT_EQ(done->count(), 1) << "the unedited placeholder logs in";
    page->hide();

    // The password changed since: the placeholder no longer opens the account.
    KvUserTable table;
    std::unique_ptr<KvUser> admin(table.getUser(QStringLiteral("admin")));
    admin->Password = KvAccountSecret::hash(QStringLiteral("changed"));
    ASSERT_TRUE(table.modifyUser(*admin));
    open();
    ASSERT_TRUE(page->showsRememberedPassword());
    page->loginButton()->click();
    EXPECT_EQ(done->count(), 0);
    EXPECT_EQ(page->tipLabel()->text(), LoadStringFromID(888));

    // Typing into the placeholder starts a new password with what was typed.
    page->passwordField()->setFocus();
    page->passwordField()->end(false);
    QTest::keyClick(page->passwordField(), Qt::Key_C);
    EXPECT_EQ(page->passwordField()->text(), QStringLiteral("c"));
    EXPECT_FALSE(page->showsRememberedPassword());
    type(QStringLiteral("hanged"));
    page->loginButton()->click();
    EXPECT_EQ(done->count(), 1);

    // A letter of two UTF-16 units (😀) typed into the placeholder is kept
    // whole, where its second half alone was kept.
    page->hide();
    open();
    ASSERT_TRUE(page->showsRememberedPassword());
    const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80");
    const QString edited = page->passwordField()->text() + smile;
    page->passwordField()->setText(edited);
    emit page->passwordField()->textEdited(edited);
    EXPECT_EQ(page->passwordField()->text(), smile);

    // Typed after Home, the new password is what was typed, where the
    // placeholder's last letter took the place of the first one typed.
    page->hide();
    open();
    ASSERT_TRUE(page->showsRememberedPassword());
    page->passwordField()->setFocus();
    QTest::keyClick(page->passwordField(), Qt::Key_Home);
    QTest::keyClicks(page->passwordField(), QStringLiteral("abc"));
    EXPECT_EQ(page->passwordField()->text(), QStringLiteral("abc"));
}

// An ordinary user's account list holds that user alone; the switch of users
// still offers every stored account.
TEST_F(LoginPage, in_switch_mode_an_ordinary_user_is_offered_every_account)
{
    open();
    ASSERT_EQ(accounts->userlogin(QStringLiteral("long"), kLongPassword, false, false, false), 0);
    ASSERT_EQ(accounts->users().size(), 1);
    Widget_UserLogin switching(nullptr, true);
    switching.setAccountLogin(accounts.get());
    QStringList names;
    for (int i = 0; i < switching.userList()->count(); ++i)
        names << switching.userList()->itemWidget(i)->getItemStr();
    EXPECT_EQ(names, (QStringList{QStringLiteral("admin"), QStringLiteral("long")}));
    EXPECT_EQ(switching.userList()->currentText(), QStringLiteral("long")) << "the current user is selected";
}

TEST_F(LoginPage, in_switch_mode_a_declined_switch_keeps_the_page_open_without_a_message)
{
    open();
    ASSERT_EQ(accounts->userlogin(QStringLiteral("admin"), QStringLiteral("adm-pw"), false, false, false), 0);
    bool answerYes = false;
    kvAccountTableModel::Seams s;
    s.liveWindowsOpen = [] { return true; };
    s.confirmSwitch = [&] { return answerYes; };
    installSeams(s);
    Widget_UserLogin switching(nullptr, true);
    switching.setAccountLogin(accounts.get());
    QSignalSpy switched(&switching, &Widget_DialogBase::doneRequest);
    switching.userList()->lineEdit()->clear();
    QTest::keyClicks(switching.userList()->lineEdit(), QStringLiteral("long"));
    switching.passwordField()->setText(kLongPassword);
    switching.loginButton()->click();
    EXPECT_EQ(switched.count(), 0);
    EXPECT_TRUE(switching.tipLabel()->text().isEmpty());
    EXPECT_EQ(current->Name, "admin");
    answerYes = true;
    switching.loginButton()->click();
    EXPECT_EQ(switched.count(), 1);
    EXPECT_EQ(current->Name, "long");
}

TEST_F(LoginPage, checking_automatic_login_checks_remember_password)
{
    open();
    page->rememberBox()->setChecked(false);
    page->autoLoginBox()->setChecked(true);
    EXPECT_TRUE(page->rememberBox()->isChecked());
    page->autoLoginBox()->setChecked(false);
    EXPECT_TRUE(page->rememberBox()->isChecked());
}

// Escape leaves the dialog open; its own close button (the frame's title bar
// is hidden) ends it with -1, in a client with or without local accounts.
TEST_F(LoginPage, only_the_close_button_ends_the_dialog_and_with_minus_one)
{
    for (const bool withAccounts : {true, false}) {
        open();
        if (!withAccounts) {
            page = std::make_unique<Widget_UserLogin>(nullptr, false);
            done = std::make_unique<QSignalSpy>(page.get(), &Widget_DialogBase::doneRequest);
        }
        page->show();
        QTest::keyClick(page.get(), Qt::Key_Escape);
        EXPECT_EQ(done->count(), 0) << "accounts " << withAccounts;
        ASSERT_NE(page->closeButton(), nullptr);
        EXPECT_TRUE(page->closeButton()->isVisible());
        page->closeButton()->click();
        ASSERT_EQ(done->count(), 1) << "accounts " << withAccounts;
        EXPECT_EQ(done->at(0).at(0).value<ResultType>(), ResultCancelled);
    }
}

// A remembered password never shows its eye; typing brings the eye, which
// toggles the field between hidden and shown text.
TEST_F(LoginPage, the_eye_comes_with_typing_and_shows_the_typed_password)
{
    ASSERT_NO_FATAL_FAILURE(rememberAdminAndReopen());
    QAction *eye = page->accountEye();
    ASSERT_NE(eye, nullptr);
    ASSERT_TRUE(page->showsRememberedPassword());
    EXPECT_FALSE(eye->isVisible()) << "a remembered password cannot be revealed";

    page->passwordField()->setFocus();
    QTest::keyClick(page->passwordField(), Qt::Key_Backspace);
    EXPECT_TRUE(page->passwordField()->text().isEmpty());
    EXPECT_TRUE(eye->isVisible());
    type(QStringLiteral("typed"));
    eye->trigger();
    EXPECT_EQ(page->passwordField()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(page->passwordField()->displayText(), QStringLiteral("typed"));
    eye->trigger();
    EXPECT_EQ(page->passwordField()->echoMode(), QLineEdit::Password);

    // Choosing the remembering user again hides the eye and the text.
    eye->trigger();
    choose(QStringLiteral("admin"));
    EXPECT_FALSE(eye->isVisible());
    EXPECT_EQ(page->passwordField()->echoMode(), QLineEdit::Password);
}

TEST_F(LoginPage, tab_in_the_user_name_goes_to_the_end_of_the_password)
{
    open();
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
    page->passwordField()->setText(QStringLiteral("abc"));
    page->passwordField()->setCursorPosition(0);
    page->userList()->lineEdit()->setFocus();
    QTest::keyClick(page->userList()->lineEdit(), Qt::Key_Tab);
    EXPECT_TRUE(page->passwordField()->hasFocus());
    EXPECT_EQ(page->passwordField()->cursorPosition(), 3);
}

// A login-type text one pixel wider than the button breaks in its middle.
TEST_F(LoginPage, a_login_type_text_wider_than_its_button_breaks_in_the_middle)
{
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(14);
    font.setWeight(QFont::Bold);
    const QString text = QStringLiteral("Account login");
    const int width = QFontMetrics(font).horizontalAdvance(text);
    EXPECT_EQ(Widget_UserLogin::wordWrap(text, width), text);
    EXPECT_EQ(Widget_UserLogin::wordWrap(text, width - 1), QStringLiteral("Accoun\nt login"));
}

// Without a title bar the frame is dragged by the dialog's background, and
// the dialog opens with the keyboard in the user name.
TEST_F(LoginPage, the_background_drags_the_frame_and_focus_starts_in_the_user_name)
{
    open();
    Dialog_Base frame(QString(), nullptr, true, 0);
    auto *login = new Widget_UserLogin(nullptr, false);
    login->setAccountLogin(accounts.get());
    frame.setContentWidget(login);
    frame.hideTitleBar();
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, kvtest::deadlineMs(5000)));
    login->setDefaultFouce();
    EXPECT_TRUE(login->userList()->hasFocus() || login->userList()->lineEdit()->hasFocus());

    frame.move(100, 100);
    const QPoint start = frame.pos();
    const QPoint local(5, 5);
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, local, global, button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(login, &e);
    };
    const QPoint g0 = login->mapToGlobal(local);
    send(QEvent::MouseButtonPress, g0, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, g0 + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, g0 + QPoint(40, 25), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, g0 + QPoint(40, 25), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(frame.pos(), start + QPoint(40, 25));
    send(QEvent::MouseMove, g0 + QPoint(90, 90), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(frame.pos(), start + QPoint(40, 25)) << "released: no more dragging";
}

// The password cannot be pasted or selected for copying, except in the
// Kestrin edition.
TEST_F(LoginPage, the_password_takes_no_paste_except_in_the_kestrin_edition)
{
    for (const bool kestrin : {false, true}) {
        KvAppSettings::instance()->isKestrin = kestrin;
        open();
        KvAppSettings::instance()->isKestrin = false;
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        page->passwordField()->clear();
        page->passwordField()->setFocus();
        QTest::keyClick(page->passwordField(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(page->passwordField()->text(), kestrin ? QStringLiteral("pasted") : QString()) << kestrin;
        QTest::keyClick(page->passwordField(), Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(page->passwordField()->hasSelectedText(), kestrin) << kestrin;
    }
}

// In the Kestrin edition the password field edits as any field does: Select
// All, then typing or a paste, replaces the remembered password with what
// was typed or pasted, whole (its first letter, or the whole paste, was
// once lost with the placeholder it replaced).
TEST_F(LoginPage, in_the_kestrin_edition_what_replaces_a_selected_remembered_password_is_kept_whole)
{
    for (const bool paste : {false, true}) {
        SCOPED_TRACE(paste ? "paste" : "typed");
        KvAppSettings::instance()->isKestrin = true;
        ASSERT_NO_FATAL_FAILURE(rememberAdminAndReopen());
        KvAppSettings::instance()->isKestrin = false;
        ASSERT_TRUE(page->showsRememberedPassword());
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
        page->passwordField()->setFocus();
        QTest::keyClick(page->passwordField(), Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(page->passwordField()->hasSelectedText());
        if (paste) {
            QApplication::clipboard()->setText(QStringLiteral("adm-pw"));
            QTest::keyClick(page->passwordField(), Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(page->passwordField(), QStringLiteral("adm-pw"));
        }
        EXPECT_EQ(page->passwordField()->text(), QStringLiteral("adm-pw"));
        EXPECT_FALSE(page->showsRememberedPassword());
        const int before = done->count();
        page->loginButton()->click();
        EXPECT_EQ(done->count(), before + 1) << "the password typed or pasted logs in";
        page->hide();
    }
}

} // namespace

namespace {

// The dialog's form: logo, title and login-type buttons in the left column,
// the close button over the pages on the right, the account page's heading,
// fields, boxes and button in their places and style names.
TEST_F(LoginPage, the_form_shows_the_logo_title_and_account_page_in_their_places)
{
    const kvtest::ClientStyleSheet style;
    ASSERT_TRUE(style.ok());
    open();
    page->resize(page->minimumSize());
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    EXPECT_GE(page->minimumWidth(), 720);
    EXPECT_EQ(page->minimumHeight(), 480);
    for (QCheckBox *box : {page->rememberBox(), page->autoLoginBox()})
        EXPECT_GE(box->width(), box->sizeHint().width()) << "no cut text";
    EXPECT_EQ(page->maximumHeight(), 480);
    EXPECT_TRUE(page->windowFlags() & Qt::FramelessWindowHint);

    ASSERT_NE(page->logoLabel()->pixmap(), nullptr);
    EXPECT_FALSE(page->logoLabel()->pixmap()->isNull()) << "the theme picture login/Logo";
    EXPECT_EQ(page->titleLabel()->text(), LoadStringFromID(886));
    EXPECT_EQ(page->titleLabel()->styleSheet(), QStringLiteral("font:bold 12px;\ncolor:white;"));
    EXPECT_EQ(page->headingLabel()->text(), LoadStringFromID(882));
    EXPECT_EQ(page->headingLabel()->objectName(), QStringLiteral("LabLogin"));
    EXPECT_TRUE(page->webLinkLabel()->isHidden()) << "no web link outside its editions";
    // With the top and SVG logos hidden their two 40-pixel spacers go too:
    // only the 74-pixel one stands above the logo.
    EXPECT_EQ(page->logoLabel()->mapTo(page.get(), QPoint(0, 0)).y(), 74);

    // The left column stands left of every control of the account page.
    const int leftEdge = page->userList()->mapTo(page.get(), QPoint(0, 0)).x();
    EXPECT_LT(page->logoLabel()->mapTo(page.get(), QPoint(page->logoLabel()->width(), 0)).x(), leftEdge);
    EXPECT_GE(page->userList()->width(), 280);
    EXPECT_GE(page->userList()->height(), 46);
    EXPECT_GE(page->passwordField()->width(), 280);
    EXPECT_GE(page->passwordField()->height(), 46);
    EXPECT_GE(page->loginButton()->width(), 280);
    EXPECT_GE(page->loginButton()->height(), 36);
    EXPECT_EQ(page->loginButton()->objectName(), QStringLiteral("LoginBtn"));
    EXPECT_EQ(page->rememberBox()->objectName(), QStringLiteral("HeadercheckBox"));
    EXPECT_EQ(page->autoLoginBox()->objectName(), QStringLiteral("HeadercheckBox"));
    EXPECT_EQ(page->closeButton()->size(), QSize(40, 40));
    EXPECT_GT(page->closeButton()->mapTo(page.get(), QPoint(0, 0)).x(), leftEdge)
        << "the close button sits at the top right";
    // The red tip lies right under the password field.
    const int fieldBottom = page->passwordField()->mapTo(page.get(), QPoint(0, page->passwordField()->height())).y();
    EXPECT_LT(page->tipLabel()->mapTo(page.get(), QPoint(0, 0)).y() - fieldBottom, 10);
    EXPECT_LT(page->tipLabel()->mapTo(page.get(), QPoint(0, 0)).y(),
              page->rememberBox()->mapTo(page.get(), QPoint(0, 0)).y());
    // Leading pictures on the user name and the password.
    EXPECT_FALSE(page->userList()->lineEdit()->actions().isEmpty());
    EXPECT_GE(page->passwordField()->actions().size(), 2) << "the lock picture and the eye";

    page->loginButton()->click();
    page->grab().save(kvtest::pictureDir() + QStringLiteral("/login_dialog_form.png"));
}

} // namespace
