// The lock strip with the accounts' password check: only the current user's
// own password unlocks; a wrong one keeps the text and shows a tip.
#include "CXmlLanguage.h"
#include "KvAccountSecret.h"
#include "KvAccountServices.h"
#include "KvShellServices.h"
#include "KvShellWidgets.h"
#include "KvTestSupport.h"
#include "KvUser.h"

#include <QLineEdit>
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

} // namespace
