// The account model's login: exact names, wrong and empty entries, the
// switch between users with its question, its logs and its signal.
#include "AccountTestAids.h"
#include "KvChannelRightTable.h"
#include "Model_MsgHelper.h"
#include "kvAccountTableModel.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

namespace {

class AccountModel : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        kvAccountTableModel::Seams s;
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
        installSeams(s);
    }
    void TearDown() override
    {
        model.reset();
        AccountTest::TearDown();
    }
    kvAccountTableModel &make()
    {
        model = std::make_unique<kvAccountTableModel>();
        model->InitData();
        return *model;
    }

    std::unique_ptr<kvAccountTableModel> model;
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
    addAccount(QStringLiteral("admin"), 0, QStringLiteral("Adm1n-pw"));
    addAccount(QStringLiteral("guard"), 1, QStringLiteral("guard-pw"));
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
    addAccount(QStringLiteral("admin"), 0, QStringLiteral("a-pw"));
    addAccount(QStringLiteral("guard"), 1, QStringLiteral("g-pw"));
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
    addAccount(QStringLiteral("admin"), 0, QStringLiteral("a-pw"));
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
    addAccount(QStringLiteral("admin"), 0, QStringLiteral("a-pw"));
    addAccount(QStringLiteral("guard"), 1, QStringLiteral("g-pw"));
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
    addAccount(QStringLiteral("admin"), 0, QStringLiteral("a-pw"));
    addAccount(QStringLiteral("guard"), 1, QStringLiteral("g-pw"));
    kvAccountTableModel &m = make();
    ASSERT_EQ(m.userlogin(QStringLiteral("admin"), QStringLiteral("a-pw"), false, false, false), 0);
    liveOpen = true;
    ASSERT_EQ(m.userlogin(QStringLiteral("guard"), QStringLiteral("g-pw"), false, false, false), 0);
    EXPECT_EQ(current->Name, "guard");
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(logs, (QStringList{"login admin", "login guard"}));
}

struct HeaderCase {
    const char *name;
    int users;            // ordinary users beside "admin"
    QList<int> checkRows; // rows checked, in order
    Qt::CheckState expected;
};

class AccountModelHeader : public AccountModel, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(AccountModelHeader, state_counts_the_deletable_checked_rows)
{
    const HeaderCase &c = GetParam();
    addAccount(QStringLiteral("admin"), 0, QStringLiteral("a-pw"));
    for (int i = 0; i < c.users; ++i)
        addAccount(QStringLiteral("user%1").arg(i), 1, QStringLiteral("pw"));
    kvAccountTableModel &m = make();
    current = nullptr;
    QList<int> states;
    QObject::connect(&m, &kvAccountTableModel::dataChangeToheader, [&](Qt::CheckState s) { states << int(s); });
    for (int row : c.checkRows)
        ASSERT_TRUE(m.setData(m.index(row, kvAccountTableModel::ColCheck), Qt::Checked, Qt::CheckStateRole));
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.last(), int(c.expected));
}

// Row 0 is "admin" (sorted by name first); it never counts.
INSTANTIATE_TEST_SUITE_P(Cases, AccountModelHeader,
                         ::testing::Values(HeaderCase{"admin_only_checked", 2, {0}, Qt::Unchecked},
                                           HeaderCase{"one_of_two_rows", 1, {1}, Qt::Checked},
                                           HeaderCase{"one_of_four_rows", 3, {1}, Qt::PartiallyChecked},
                                           HeaderCase{"r_minus_one_of_four_rows", 3, {1, 2, 3}, Qt::Checked}),
                         [](const ::testing::TestParamInfo<HeaderCase> &info) { return std::string(info.param.name); });

TEST_F(AccountModel, table_shows_columns_roles_and_sorts_by_name_or_type)
{
    addAccount(QStringLiteral("admin"), 0, QStringLiteral("a-pw"));
    addAccount(QStringLiteral("zed"), 1, QStringLiteral("z-pw"));
    addAccount(QStringLiteral("Bob"), 1, QStringLiteral("b-pw"));
    kvAccountTableModel &m = make();
    ASSERT_EQ(m.userlogin(QStringLiteral("admin"), QStringLiteral("a-pw"), false, false, false), 0);
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.columnCount(), 5);
    m.sort(kvAccountTableModel::ColName, Qt::AscendingOrder);
    EXPECT_EQ(m.index(0, 1).data().toString(), "Bob") << "case-sensitive order";
    EXPECT_EQ(m.index(2, 0).data().toInt(), 3);
    m.sort(kvAccountTableModel::ColType, Qt::AscendingOrder);
    EXPECT_EQ(m.index(0, 1).data().toString(), "admin");
    EXPECT_EQ(m.index(0, 2).data().toString(), LoadStringFromID(647));
    m.sort(0, Qt::DescendingOrder); // changes nothing
    EXPECT_EQ(m.index(0, 1).data().toString(), "admin");
    EXPECT_FALSE(m.index(0, 0).data(kvAccountTableModel::kEditableRole).toBool());
    EXPECT_FALSE(m.index(0, 0).data(kvAccountTableModel::kDeletableRole).toBool());
    EXPECT_TRUE(m.index(1, 0).data(kvAccountTableModel::kEditableRole).toBool());
    EXPECT_TRUE(m.flags(m.index(1, 4)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), LoadStringFromID(300));

    // An ordinary user sees four columns and itself only.
    ASSERT_EQ(m.userlogin(QStringLiteral("zed"), QStringLiteral("z-pw"), false, false, false), 0);
    EXPECT_EQ(m.columnCount(), 4);
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.index(0, 1).data().toString(), "zed");
}

TEST_F(AccountModel, deleting_checked_users_refuses_the_administrator_and_removes_their_rights)
{
    addAccount(QStringLiteral("first"), 1, QStringLiteral("f-pw")); // id 1: never deleted
    addAccount(QStringLiteral("root"), 0, QStringLiteral("a-pw"));  // the administrator under another name
    addAccount(QStringLiteral("guard"), 1, QStringLiteral("g-pw"));
    addAccount(QStringLiteral("night"), 1, QStringLiteral("n-pw"));
    kvAccountTableModel &m = make();
    current = nullptr;
    m.sort(kvAccountTableModel::ColName, Qt::AscendingOrder); // first, guard, night, root
    std::unique_ptr<KvUser> guard(KvUserTable().getUser(QStringLiteral("guard")));
    auto *right = new KvChannelRight;
    right->initDefaultRight(guard->ID, 5);
    QMap<quint64, KvChannelRight *> rights{{5, right}};
    KvChannelRightTable().InsertChannelRights(rights);
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](kvDataBase *) {});
    qDeleteAll(rights);
    int forgotten = 0;
    kvAccountTableModel::Seams s;
    s.forgetAccount = [&](qint64) { ++forgotten; };
    installSeams(s);

    EXPECT_FALSE(m.deleteUsersInfo()) << "nothing checked";
    for (int row = 0; row < 4; ++row)
        m.setData(m.index(row, kvAccountTableModel::ColCheck), Qt::Checked, Qt::CheckStateRole);
    EXPECT_FALSE(m.deleteUsersInfo()) << "the administrator is among them";
    ASSERT_NE(Msg()->popup(), nullptr);
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(857));
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ(KvUserTable().allUserCount(), 4);

    m.setData(m.index(3, kvAccountTableModel::ColCheck), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_TRUE(m.deleteUsersInfo());
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.index(0, 1).data().toString(), "first");
    EXPECT_EQ(forgotten, 2);
    EXPECT_EQ(KvUserTable().allUserCount(), 2);
    // New channels give rights to the accounts that are left.
    QList<qint64> ids = kvAccountTableModel::accountIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<qint64>{1, 2}));
    int rightRows = -1;
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([&](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        if (q.exec(QStringLiteral("SELECT count(*) FROM TChannelRight")) && q.next())
            rightRows = q.value(0).toInt();
    });
    EXPECT_EQ(rightRows, 0);
}

} // namespace
