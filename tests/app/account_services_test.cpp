// The lock screen's password check in both login kinds, the shell's view
// of the current user's rights and the accounts' system log rows.
#include "CXmlLanguage.h"
#include "KvAccountSecret.h"
#include "KvAccountServices.h"
#include "KvCurUserRight.h"
#include "KvStoredPassword.h"
#include "KvTestSupport.h"
#include "KvUser.h"
#include "Model_ServiceLocator.h"

#include <gtest/gtest.h>

namespace {

// Checks the rules around who is logged in: which password lifts the lock screen, when switching
// users is offered, which rights the shell shows and which log rows account actions leave. Nearly
// all of them turn on the login kind, 0 for an account login and 1 for a direct device login. The
// unlock and log tests run from tables of cases. The log tests put a writer in place of the real
// one and collect the entries in a list. Iteration count, log writer, account seams and login kind
// are static state, so the tests that change them put them back.
constexpr int kLockIterations = 1000;

// One row of the unlock table. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores. The two passwords have defaults, and a case names them only
// when one is empty.
struct UnlockCase {
    const char *name;
    int loginType;
    QString typed;
    bool expected;
    // The current user's password (stored in its hashed form; empty: the
    // empty stored form) and the login device's.
    QString userPassword = QStringLiteral("guard-pw");
    QString devicePassword = QStringLiteral("dev-pw");
};

// The iteration count is shared by the whole program. It has to be set before the test body hashes
// a password, and it goes back to 0 so that later tests do not run with 1000.
class LockCheck : public ::testing::TestWithParam<UnlockCase> {
protected:
    void SetUp() override { KvAccountSecret::setIterations(kLockIterations); }
    void TearDown() override { KvAccountSecret::setIterations(0); }
};

TEST_P(LockCheck, unlocks_only_with_the_own_password_of_the_login_kind)
{
    const UnlockCase &c = GetParam();
    KvUser guard(QStringLiteral("guard"), 1);
    guard.Password = KvAccountSecret::hash(c.userPassword);
    // Both passwords are handed over in each case, so a check that looked at the wrong one for the
    // login kind would be caught.
    EXPECT_EQ(kvUnlockPasswordMatches(c.typed, c.loginType, &guard, c.devicePassword), c.expected);
}

// The cases with an empty password tell the two sources apart. With login kind 1, an empty user
// password and the device password "dev-pw", typing nothing must fail: only a check that looked at
// the user would accept it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LockCheck,
    ::testing::Values(UnlockCase{"account_own_password", 0, "guard-pw", true},
                      UnlockCase{"account_other_case", 0, "Guard-pw", false},
                      UnlockCase{"account_admin_password", 0, "admin-pw", false},
                      UnlockCase{"account_device_password", 0, "dev-pw", false},
                      UnlockCase{"account_empty", 0, "", false},
                      UnlockCase{"device_password", 1, "dev-pw", true},
                      UnlockCase{"device_account_password", 1, "guard-pw", false},
                      UnlockCase{"device_prefix", 1, "dev-p", false},
                      UnlockCase{"device_empty", 1, "", false},
                      // The field is compared exactly, also when empty: an
                      // empty password unlocks what it opened, and only that.
                      UnlockCase{"device_empty_for_an_empty_device_password", 1, "", true, "guard-pw", ""},
                      UnlockCase{"device_text_for_an_empty_device_password", 1, "dev-pw", false, "guard-pw", ""},
                      UnlockCase{"device_empty_with_an_empty_user_password", 1, "", false, "", "dev-pw"},
                      UnlockCase{"account_empty_for_an_empty_stored_password", 0, "", true, "", "dev-pw"},
                      UnlockCase{"account_text_for_an_empty_stored_password", 0, "guard-pw", false, "", "dev-pw"},
                      UnlockCase{"account_empty_with_an_empty_device_password", 0, "", false, "guard-pw", ""}),
    [](const ::testing::TestParamInfo<UnlockCase> &info) { return std::string(info.param.name); });

TEST(LockCheckForms, an_account_still_in_the_earlier_form_unlocks_and_none_without_a_user)
{
    KvUser old(QStringLiteral("admin"), 0);
    // Stored with encrypt and not as a hash, so the check has to recognise both forms.
    old.Password = KvStoredPassword::encrypt(QStringLiteral("adm"));
    EXPECT_TRUE(kvUnlockPasswordMatches(QStringLiteral("adm"), 0, &old, QString()));
    EXPECT_FALSE(kvUnlockPasswordMatches(QStringLiteral("adm"), 0, nullptr, QString()));
    KvUser empty(QStringLiteral("cut"), 1); // the earlier empty form: the empty text's
    EXPECT_TRUE(kvUnlockPasswordMatches(QString(), 0, &empty, QString()));
    EXPECT_FALSE(kvUnlockPasswordMatches(QString(40, 'c'), 0, &empty, QString()));
    // A missing user is not the same as a user with an empty password: nothing typed is refused
    // here but accepted for the account above.
    EXPECT_FALSE(kvUnlockPasswordMatches(QString(), 0, nullptr, QString()));
}

// The stored accounts decide, whoever is logged in (an ordinary user's
// account list shows that user alone).
TEST(SwitchUser, is_offered_on_an_account_login_with_two_stored_accounts_or_more)
{
    // Offered needs both login kind 0 and at least two accounts: {0, 1} fails on the count, and
    // {1, 3} fails on the kind although there are accounts enough.
    const struct {
        int loginType;
        int accounts;
        bool offered;
    } rows[] = {{0, 0, false}, {0, 1, false}, {0, 2, true}, {0, 3, true}, {1, 3, false}, {1, 1, false}};
    for (const auto &r : rows)
        EXPECT_EQ(kvSwitchUserOffered(r.loginType, r.accounts), r.offered) << r.loginType << " " << r.accounts;
}

TEST(ShellRights, come_from_the_user_and_without_one_from_the_login_kind)
{
    KvUser guard(QStringLiteral("guard"), 1);
    // The two rights are set to opposite values, so an answer that is the same for all rights
    // cannot pass.
    guard.LogOP = false;
    guard.EmapOP = true;
    KvCurUserRight rights(&guard);
    const KvUserRights r = kvShellRightsOf(&rights, false);
    EXPECT_FALSE(r.log);
    EXPECT_TRUE(r.emap);
    // With no user the second argument alone decides the device right.
    EXPECT_TRUE(kvShellRightsOf(nullptr, true).device) << "a direct device login: the device decides";
    EXPECT_FALSE(kvShellRightsOf(nullptr, false).device);
}

// One kind of log entry and what its row must hold. A textId of 0 stands for a row with an empty
// text.
struct LogCase {
    kvAccountTableModel::LogKind kind;
    int subType;
    int textId;    // 0: no text
    bool byActing; // the row is the acting operator's, not the account's
};

// Collects the entries that would be written as log rows. The tests made with TEST_F share this
// fixture but have no parameter, so they must not call GetParam().
class AccountLog : public ::testing::TestWithParam<LogCase> {
protected:
    void SetUp() override
    {
        // The texts are loaded once for the program, so they are read only if an earlier test has
        // not done so. The assertion after it matters: with no texts, the comparisons of the
        // change text would lose their meaning.
        if (LoadStringFromID(680).isEmpty())
            InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        ASSERT_FALSE(LoadStringFromID(680).isEmpty());
        oldKind = Model_ServiceLocator::kv_nLoginType;
        // The writer holds this fixture's address, so TearDown has to remove it before the fixture
        // is gone.
        kvInstallAccountLog([this](const KvAccountLog::Entry &e) { rows << e; });
    }
    void TearDown() override
    {
        KvAccountLog::setWriter(nullptr);
        Model_ServiceLocator::kv_nLoginType = oldKind;
    }
    QList<KvAccountLog::Entry> rows;
    int oldKind = 0;
};

TEST_P(AccountLog, rows_carry_the_sub_type_user_time_and_change_text_on_account_logins_only)
{
    const LogCase &c = GetParam();
    KvUser guard(QStringLiteral("guard"), 1);
    guard.ID = 42;
    KvUser admin(QStringLiteral("admin"), 0);
    admin.ID = 1;
    // The refused kind comes first, while the list is still empty, so the single row expected
    // later can only come from the second write.
    Model_ServiceLocator::kv_nLoginType = 1;
    KvAccountLog::write(c.kind, guard, &admin);
    EXPECT_TRUE(rows.isEmpty()) << "a direct device login writes no log rows";

    Model_ServiceLocator::kv_nLoginType = 0;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    KvAccountLog::write(c.kind, guard, &admin);
    ASSERT_EQ(rows.size(), 1);
    const KvAccountLog::Entry &e = rows.first();
    EXPECT_EQ(e.subType, c.subType);
    // Logins are the account's own rows; an account change is the row of the
    // operator who made it.
    EXPECT_EQ(e.userId, c.byActing ? 1 : 42);
    const QDateTime at = QDateTime::fromString(e.time, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    ASSERT_TRUE(at.isValid()) << e.time.toStdString();
    // The row's time has whole seconds only, so the lower bound loses its milliseconds too. A
    // write at 10:00:05.700 gives the bound 10:00:04.000 and the row 10:00:05.
    EXPECT_GE(at, before.addMSecs(-before.time().msec()));
    EXPECT_EQ(e.text, c.textId ? LoadStringFromID(c.textId) + QStringLiteral(": guard") : QString());
}

using Kind = kvAccountTableModel::LogKind;
// The three account changes share sub type 7 and differ only in the text: 680 for added, 682 for
// modified, 681 for deleted.
INSTANTIATE_TEST_SUITE_P(Kinds, AccountLog,
                         ::testing::Values(LogCase{Kind::Login, 1, 0, false}, LogCase{Kind::Logoff, 2, 0, false},
                                           LogCase{Kind::AddAccount, 7, 680, true},
                                           LogCase{Kind::ModifyAccount, 7, 682, true},
                                           LogCase{Kind::DeleteAccount, 7, 681, true}));

// The account model hands its changes over with the registry's current user
// as the operator; without one an account change writes no row.
TEST_F(AccountLog, account_model_changes_are_rows_of_the_current_operator)
{
    KvUser admin(QStringLiteral("admin"), 0);
    admin.ID = 1;
    KvUser guard(QStringLiteral("guard"), 1);
    guard.ID = 42;
    KvUser *current = &admin;
    kvAccountTableModel::Seams seams;
    // Captures the local pointer by reference, so assigning to current later changes the operator
    // without installing the seams again.
    seams.current = [&current] { return current; };
    kvAccountTableModel::setSeams(seams);
    Model_ServiceLocator::kv_nLoginType = 0;
    kvAccountTableModel::writeLog(Kind::DeleteAccount, guard);
    kvAccountTableModel::writeLog(Kind::AddAccount, guard);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].userId, 1);
    EXPECT_EQ(rows[0].text, LoadStringFromID(681) + QStringLiteral(": guard"));
    EXPECT_EQ(rows[1].userId, 1);
    current = nullptr;
    // There is no operator now, so the count stays at two.
    kvAccountTableModel::writeLog(Kind::ModifyAccount, guard);
    EXPECT_EQ(rows.size(), 2);
    // The lambda refers to a local of this test and must not outlive it.
    kvAccountTableModel::setSeams({});
}

TEST_F(AccountLog, lock_and_unlock_name_the_current_user)
{
    KvUser guard(QStringLiteral("guard"), 1);
    guard.ID = 7;
    // True logs a lock as sub type 3 and false an unlock as sub type 4. The user passed in is the
    // one named in the row, and there is no change text.
    KvAccountLog::writeLock(true, &guard);
    KvAccountLog::writeLock(false, &guard);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].subType, 3);
    EXPECT_EQ(rows[1].subType, 4);
    EXPECT_EQ(rows[1].userId, 7);
    EXPECT_TRUE(rows[1].text.isEmpty());
}

} // namespace
