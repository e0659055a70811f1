// The account model's login: exact names, wrong and empty entries, the
// switch between users with its question, its logs and its signal.
#include "DbTestSupport.h"
#include "KvAccountSecret.h"
#include "KvUser.h"
#include "kvAccountTableModel.h"

#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kModelIterations = 1000;

class AccountModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        KvAccountSecret::setIterations(kModelIterations);
        kvAccountTableModel::Seams s;
        s.setCurrent = [this](KvUser *u) { current = u; };
        s.current = [this] { return current; };
        s.liveWindowsOpen = [this] { return liveOpen; };
        s.stopLiveWindows = [this] { ++stops; };
        s.confirmSwitch = [this] {
            ++asked;
            return answerYes;
        };
        s.writeLog = [this](kvAccountTableModel::LogKind kind, const KvUser &u) {
            logs << QStringLiteral("%1 %2")
                        .arg(kind == kvAccountTableModel::LogKind::Login ? QStringLiteral("login")
                                                                          : QStringLiteral("logoff"),
                             u.Name);
        };
        kvAccountTableModel::setSeams(s);
    }
    void TearDown() override
    {
        model.reset();
        kvAccountTableModel::setSeams({});
        KvAccountSecret::setIterations(0);
    }
    static void add(const QString &name, int type, const QString &secret)
    {
        auto *u = new KvUser(name, type);
        u->setPassword(KvAccountSecret::hash(secret), secret.size());
        KvUserTable table;
        ASSERT_TRUE(table.addUser(u));
        delete u;
    }
    kvAccountTableModel &make()
    {
        model = std::make_unique<kvAccountTableModel>();
        model->InitData();
        return *model;
    }

    dbtest::Databases dbs;
    std::unique_ptr<kvAccountTableModel> model;
    KvUser *current = nullptr;
    bool liveOpen = false;
    bool answerYes = false;
    int stops = 0;
    int asked = 0;
    QStringList logs;
};

struct LoginCase {
    const char *name;
    QString user;
    QString secret;
    int expected;
};

class AccountModelLogin : public AccountModel, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(AccountModelLogin, decides_the_first_login)
{
    const LoginCase &c = GetParam();
    add(QStringLiteral("admin"), 0, QStringLiteral("Adm1n-pw"));
    add(QStringLiteral("guard"), 1, QStringLiteral("guard-pw"));
    kvAccountTableModel &m = make();
    current = nullptr; // the first login after start
    EXPECT_EQ(m.userlogin(c.user, c.secret, false, false, true), c.expected);
    if (c.expected == kvAccountTableModel::LoggedIn) {
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->Name, c.user);
        EXPECT_EQ(logs, QStringList{"login " + c.user}) << "no logoff without a user before";
    } else {
        EXPECT_EQ(current, nullptr);
        EXPECT_TRUE(logs.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccountModelLogin,
    ::testing::Values(LoginCase{"right", "admin", "Adm1n-pw", kvAccountTableModel::LoggedIn},
                      LoginCase{"name_in_other_case", "Admin", "Adm1n-pw", kvAccountTableModel::NoSuchAccount},
                      LoginCase{"password_in_other_case", "admin", "adm1n-pw", kvAccountTableModel::NoSuchAccount},
                      LoginCase{"empty_entry", "admin", "", kvAccountTableModel::NoSuchAccount},
                      LoginCase{"unknown_name", "nobody", "Adm1n-pw", kvAccountTableModel::NoSuchAccount},
                      LoginCase{"ordinary_user", "guard", "guard-pw", kvAccountTableModel::LoggedIn}),
    [](const ::testing::TestParamInfo<LoginCase> &info) { return std::string(info.param.name); });

TEST_F(AccountModel, start_makes_the_most_recent_account_current_and_remembers_its_password)
{
    add(QStringLiteral("admin"), 0, QStringLiteral("a-pw"));
    add(QStringLiteral("guard"), 1, QStringLiteral("g-pw"));
    {
        kvAccountTableModel &m = make();
        ASSERT_EQ(m.userlogin(QStringLiteral("guard"), QStringLiteral("g-pw"), true, true, false), 0);
    }
    current = nullptr;
    kvAccountTableModel &m = make(); // the next start
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->Name, "guard");
    EXPECT_TRUE(current->autoLogin());
    EXPECT_TRUE(m.checkPwd(current)) << "automatic login after a restart";
    ASSERT_NE(m.getSuperUser(), nullptr);
    EXPECT_EQ(m.getSuperUser()->Name, "admin");
    EXPECT_EQ(m.users().size(), 2);
}

TEST_F(AccountModel, the_same_user_again_writes_no_logoff_and_emits_nothing)
{
    add(QStringLiteral("admin"), 0, QStringLiteral("a-pw"));
    kvAccountTableModel &m = make();
    QSignalSpy changed(&m, &kvAccountTableModel::curUserChangeSingal);
    ASSERT_EQ(m.userlogin(QStringLiteral("admin"), QStringLiteral("a-pw"), false, false, true), 0);
    liveOpen = true;
    ASSERT_EQ(m.userlogin(QStringLiteral("admin"), QStringLiteral("a-pw"), false, false, true), 0);
    EXPECT_EQ(logs, (QStringList{"login admin", "login admin"}));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(asked, 0);
}

struct SwitchCase {
    const char *name;
    bool liveOpen;
    bool answerYes;
    int expected;
    int asked;
    int stops;
};

class AccountModelSwitch : public AccountModel, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(AccountModelSwitch, switches_users_as_the_live_windows_and_the_answer_allow)
{
    const SwitchCase &c = GetParam();
    add(QStringLiteral("admin"), 0, QStringLiteral("a-pw"));
    add(QStringLiteral("guard"), 1, QStringLiteral("g-pw"));
    kvAccountTableModel &m = make();
    ASSERT_EQ(m.userlogin(QStringLiteral("admin"), QStringLiteral("a-pw"), false, false, true), 0);
    logs.clear();
    QSignalSpy changed(&m, &kvAccountTableModel::curUserChangeSingal);
    liveOpen = c.liveOpen;
    answerYes = c.answerYes;
    EXPECT_EQ(m.userlogin(QStringLiteral("guard"), QStringLiteral("g-pw"), false, false, true), c.expected);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(stops, c.stops);
    ASSERT_NE(current, nullptr);
    if (c.expected == kvAccountTableModel::LoggedIn) {
        EXPECT_EQ(current->Name, "guard");
        EXPECT_EQ(logs, (QStringList{"logoff admin", "login guard"}));
        EXPECT_EQ(changed.count(), 1);
    } else {
        EXPECT_EQ(current->Name, "admin");
        EXPECT_TRUE(logs.isEmpty());
        EXPECT_EQ(changed.count(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AccountModelSwitch,
                         ::testing::Values(SwitchCase{"no_live_windows", false, false, 0, 0, 0},
                                           SwitchCase{"live_windows_confirmed", true, true, 0, 1, 1},
                                           SwitchCase{"live_windows_declined", true, false, 1, 1, 0}),
                         [](const ::testing::TestParamInfo<SwitchCase> &info) { return std::string(info.param.name); });

TEST_F(AccountModel, a_login_without_the_switch_flag_replaces_the_user_without_logoff)
{
    add(QStringLiteral("admin"), 0, QStringLiteral("a-pw"));
    add(QStringLiteral("guard"), 1, QStringLiteral("g-pw"));
    kvAccountTableModel &m = make();
    ASSERT_EQ(m.userlogin(QStringLiteral("admin"), QStringLiteral("a-pw"), false, false, false), 0);
    liveOpen = true;
    ASSERT_EQ(m.userlogin(QStringLiteral("guard"), QStringLiteral("g-pw"), false, false, false), 0);
    EXPECT_EQ(current->Name, "guard");
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(logs, (QStringList{"login admin", "login guard"}));
}

} // namespace
