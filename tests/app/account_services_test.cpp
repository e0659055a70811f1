// The lock screen's password check in both login kinds and the shell's view
// of the current user's rights.
#include "KvAccountSecret.h"
#include "KvAccountServices.h"
#include "KvCurUserRight.h"
#include "KvStoredPassword.h"
#include "KvUser.h"

#include <gtest/gtest.h>

namespace {

constexpr int kLockIterations = 1000;

struct UnlockCase {
    const char *name;
    int loginType;
    QString typed;
    bool expected;
};

class LockCheck : public ::testing::TestWithParam<UnlockCase> {
protected:
    void SetUp() override { KvAccountSecret::setIterations(kLockIterations); }
    void TearDown() override { KvAccountSecret::setIterations(0); }
};

TEST_P(LockCheck, unlocks_only_with_the_own_password_of_the_login_kind)
{
    const UnlockCase &c = GetParam();
    KvUser guard(QStringLiteral("guard"), 1);
    guard.Password = KvAccountSecret::hash(QStringLiteral("guard-pw"));
    EXPECT_EQ(kvUnlockPasswordMatches(c.typed, c.loginType, &guard, QStringLiteral("dev-pw")), c.expected);
}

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
                      UnlockCase{"device_empty", 1, "", false}),
    [](const ::testing::TestParamInfo<UnlockCase> &info) { return std::string(info.param.name); });

TEST(LockCheckForms, an_account_still_in_the_earlier_form_unlocks_and_none_without_a_user)
{
    KvUser old(QStringLiteral("admin"), 0);
    old.Password = KvStoredPassword::encrypt(QStringLiteral("adm"));
    EXPECT_TRUE(kvUnlockPasswordMatches(QStringLiteral("adm"), 0, &old, QString()));
    EXPECT_FALSE(kvUnlockPasswordMatches(QStringLiteral("adm"), 0, nullptr, QString()));
    KvUser empty(QStringLiteral("cut"), 1); // the earlier empty form
    EXPECT_FALSE(kvUnlockPasswordMatches(QString(), 0, &empty, QString()));
    EXPECT_FALSE(kvUnlockPasswordMatches(QString(40, 'c'), 0, &empty, QString()));
}

TEST(ShellRights, come_from_the_user_and_without_one_from_the_login_kind)
{
    KvUser guard(QStringLiteral("guard"), 1);
    guard.LogOP = false;
    guard.EmapOP = true;
    KvCurUserRight rights(&guard);
    const KvUserRights r = kvShellRightsOf(&rights, false);
    EXPECT_FALSE(r.log);
    EXPECT_TRUE(r.emap);
    EXPECT_TRUE(kvShellRightsOf(nullptr, true).device) << "a direct device login: the device decides";
    EXPECT_FALSE(kvShellRightsOf(nullptr, false).device);
}

} // namespace
