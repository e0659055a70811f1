// The lock strip with the accounts' password check: only the current user's
// own password unlocks; a wrong one keeps the text and shows a tip.
#include "CXmlLanguage.h"
#include "KvAccountSecret.h"
#include "KvAccountServices.h"
#include "KvShellServices.h"
#include "KvShellWidgets.h"
#include "KvTestSupport.h"
#include "KvUser.h"
#include "KvWindBase.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

constexpr int kLockIterationsGui = 1000;

TEST(LockStrip, unlocks_with_the_current_users_password_only)
{
    if (LoadStringFromID(1).isEmpty())
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    KvAccountSecret::setIterations(kLockIterationsGui);
    KvUser guard(QStringLiteral("guard"), 1);
    guard.Password = KvAccountSecret::hash(QStringLiteral("guard-pw"));
    KvShellServices::instance()->setPasswordChecker(
        [&](const QString &typed) { return kvUnlockPasswordMatches(typed, 0, &guard, QString()); });

    QList<int> logged;
    kvInstallAccountLog([&](const KvAccountLog::Entry &e) { logged << e.subType; });

    Widget_Account_Lock strip;
    strip.resize(420, 43);
    strip.show();
    QSignalSpy unlocked(&strip, &Widget_Account_Lock::UnlockApp);
    QTest::keyClicks(strip.passwordField(), QStringLiteral("admin-pw"));
    strip.unlockButton()->click();
    EXPECT_EQ(unlocked.count(), 0);
    EXPECT_TRUE(logged.isEmpty()) << "a refused password writes no unlock";
    EXPECT_EQ(strip.passwordField()->text(), QStringLiteral("admin-pw")) << "the field keeps its text";
    EXPECT_EQ(QToolTip::text(), LoadStringFromID(853));
    strip.grab().save(kvtest::pictureDir() + QStringLiteral("/lock_strip.png"));

    strip.passwordField()->clear();
    QTest::keyClicks(strip.passwordField(), QStringLiteral("guard-pw"));
    QTest::keyClick(strip.passwordField(), Qt::Key_Return);
    EXPECT_EQ(unlocked.count(), 1);
    EXPECT_EQ(logged, QList<int>{KvAccountLog::kUnlock});
    EXPECT_TRUE(strip.passwordField()->text().isEmpty());

    // Enter on the keypad unlocks too, also with the focus on the button
    // (a button outside a dialog passes Return and Enter on to the strip).
    QTest::keyClicks(strip.passwordField(), QStringLiteral("guard-pw"));
    strip.unlockButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(strip.unlockButton(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(unlocked.count(), 2);
    QTest::keyClicks(strip.passwordField(), QStringLiteral("guard-pw"));
    strip.unlockButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(strip.unlockButton(), Qt::Key_Return);
    EXPECT_EQ(unlocked.count(), 3);
    EXPECT_EQ(logged, (QList<int>{KvAccountLog::kUnlock, KvAccountLog::kUnlock, KvAccountLog::kUnlock}))
        << "one attempt per key press";

    // The next lock starts empty; a dragged-out window shows the picture only.
    QTest::keyClicks(strip.passwordField(), QStringLiteral("typed"));
    strip.ClearPwd();
    EXPECT_TRUE(strip.passwordField()->text().isEmpty());
    strip.ShowPicOnly();
    EXPECT_FALSE(strip.passwordField()->isVisible());
    EXPECT_FALSE(strip.unlockButton()->isVisible());

    KvShellServices::instance()->setPasswordChecker(nullptr);
    KvAccountLog::setWriter(nullptr);
    KvAccountSecret::setIterations(0);
}

// A direct device login made with an empty device password: the strip takes
// the empty field (Return), and no other text; with a device password the
// empty field is refused. An empty field never unlocking left such a client
// locked for good.
TEST(LockStrip, an_empty_field_unlocks_a_device_login_without_a_password)
{
    if (LoadStringFromID(1).isEmpty())
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    QString devicePassword;
    KvShellServices::instance()->setPasswordChecker(
        [&](const QString &typed) { return kvUnlockPasswordMatches(typed, 1, nullptr, devicePassword); });

    Widget_Account_Lock strip;
    strip.resize(420, 43);
    strip.show();
    QSignalSpy unlocked(&strip, &Widget_Account_Lock::UnlockApp);
    QTest::keyClicks(strip.passwordField(), QStringLiteral("admin"));
    QTest::keyClick(strip.passwordField(), Qt::Key_Return);
    EXPECT_EQ(unlocked.count(), 0);
    strip.ClearPwd();
    QTest::keyClick(strip.passwordField(), Qt::Key_Return);
    EXPECT_EQ(unlocked.count(), 1);
    devicePassword = QStringLiteral("dev-pw");
    strip.ClearPwd();
    QTest::keyClick(strip.passwordField(), Qt::Key_Return);
    EXPECT_EQ(unlocked.count(), 1);
    KvShellServices::instance()->setPasswordChecker(nullptr);
}

// The strip stands where the title bar was: dragging it by the picture or
// the label moves the locked window by exactly the mouse movement, and a
// release ends the drag.
TEST(LockStrip, dragging_the_strip_moves_the_locked_window)
{
    if (LoadStringFromID(1).isEmpty())
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    KvShellServices::instance()->setPasswordChecker([](const QString &) { return false; });
    KvWindBase window(nullptr, false);
    window.resize(900, 600);
    window.move(40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kvtest::deadlineMs(5000)));
    window.LockResponseBase();
    auto *strip = window.findChild<Widget_Account_Lock *>();
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(window.isLocked());
    QApplication::processEvents();
    EXPECT_GE(strip->passwordField()->minimumWidth(), 120);
    strip->grab().save(kvtest::pictureDir() + QStringLiteral("/lock_strip_window.png"));

    // Press on a label of the strip: the press reaches the strip.
    QWidget *grip = nullptr;
    for (QLabel *label : strip->findChildren<QLabel *>())
        if (label->isVisible())
            grip = label;
    ASSERT_NE(grip, nullptr);
    QSignalSpy moves(strip, &Widget_Account_Lock::moveWindowRequest);
    const QPoint start = window.pos();
    const QPoint local(2, 2);
    const QPoint global = grip->mapToGlobal(local);
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, grip->mapFromGlobal(at), at, button, held, Qt::NoModifier);
        QApplication::sendEvent(grip, &e);
    };
    send(QEvent::MouseButtonPress, global, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, global + QPoint(30, 12), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, global + QPoint(45, 20), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, global + QPoint(45, 20), Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseMove, global + QPoint(90, 90), Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(moves.count(), 2);
    EXPECT_EQ(moves.at(0).at(0).toPoint(), QPoint(30, 12));
    EXPECT_EQ(moves.at(1).at(0).toPoint(), QPoint(15, 8));
    EXPECT_EQ(window.pos(), start + QPoint(45, 20));
    KvShellServices::instance()->setPasswordChecker(nullptr);
}

} // namespace
