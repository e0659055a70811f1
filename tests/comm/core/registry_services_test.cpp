// Service registry: process-wide singletons, the current user's rights, the
// message helper, the e-mail switch per edition and login mode, repairs.
#include "DataBaseWrap.h"
#include "DbTestSupport.h"
#include "KvAppSettings.h"
#include "KvCurUserRight.h"
#include "KvEMailManager.h"
#include "KvRegistrySingleton.h"
#include "KvUser.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"

#include <QPointer>
#include <QSqlQuery>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Empty types that only select a template instance. Each test needs its own, because the registry
// state belongs to the type and lasts for the whole process: once released, a type yields no
// object again.
struct RacedModel {};
struct ReleasedModel {};

TEST(RegistrySingleton, first_calls_from_many_threads_make_one_object)
{
    // Atomic because the factory runs on whichever thread gets there first, and a faulty registry
    // could run it on several at once.
    std::atomic<int> made{0};
    KvRegistrySingleton<RacedModel>::install([&made] { ++made; return new RacedModel; },
                                             [](RacedModel *m) { delete m; });
    // Sized before the threads start. Each thread writes its own element, so no lock is needed as
    // long as the vector is not resized.
    std::vector<RacedModel *> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = KvRegistrySingleton<RacedModel>::instance(); });
    // Joining comes before any read of the results; it makes the writes of the threads visible
    // here.
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(made.load(), 1);
    for (RacedModel *m : seen)
        EXPECT_EQ(m, seen.front());
    // Eight null pointers would also pass the equality loop, so one of them is checked for null.
    EXPECT_NE(seen.front(), nullptr);
}

TEST(RegistrySingleton, is_null_before_install_and_after_release)
{
    EXPECT_EQ(KvRegistrySingleton<ReleasedModel>::instance(), nullptr);
    int dropped = 0;
    KvRegistrySingleton<ReleasedModel>::install([] { return new ReleasedModel; },
                                                [&dropped](ReleasedModel *m) { ++dropped; delete m; });
    // The object is made on first use, so this call is needed for release to have something to
    // drop.
    ASSERT_NE(KvRegistrySingleton<ReleasedModel>::instance(), nullptr);
    KvRegistrySingleton<ReleasedModel>::release();
    EXPECT_EQ(dropped, 1);
    // Process exit: no new object is made any more.
    EXPECT_EQ(KvRegistrySingleton<ReleasedModel>::instance(), nullptr);
    // A second release finds no object: the deleter must not run again, and the count stays at 1.
    KvRegistrySingleton<ReleasedModel>::release();
    EXPECT_EQ(dropped, 1);
}

// This test builds no locator and calls the static getters directly. Null is a normal answer from
// them, so callers have to check for it.
TEST(RegistrySingleton, table_models_are_null_while_their_subsystems_are_absent)
{
    EXPECT_EQ(Model_ServiceLocator::getAttendModel(), nullptr);
    EXPECT_EQ(Model_ServiceLocator::getAttendanceDetailModel(), nullptr);
    EXPECT_EQ(Model_ServiceLocator::getFaceConfigModel(), nullptr);
    EXPECT_EQ(Model_ServiceLocator::getFaceConfiguration(), nullptr);
    EXPECT_EQ(Model_ServiceLocator::getFaceConfigDataBaseModel(), nullptr);
    EXPECT_EQ(Model_ServiceLocator::getApplyToDeviceModel(), nullptr);
    EXPECT_EQ(Model_ServiceLocator::getKvRepeatVisitorsTableModel(), nullptr);
}

TEST(CurUserRight, administrator_may_all_others_by_their_own_flag)
{
    // Pairs a getter with the user flag it must follow, both as pointers to members, so one loop
    // can test every right. A new right needs only a row in the table below.
    struct Right {
        const char *name;
        bool (KvCurUserRight::*test)() const;
        bool KvUser::*flag;
    };
    const Right rights[] = {
        {"alarm config", &KvCurUserRight::isPermissionAlrmConfig, &KvUser::AlarmConfig},
        {"log", &KvCurUserRight::isPermissionLogOP, &KvUser::LogOP},
        {"AI search", &KvCurUserRight::isPermissionAISearchOP, &KvUser::AISearchOP},
        {"AI scene", &KvCurUserRight::isPermissionAISceneOP, &KvUser::AISceneOP},
        {"data analysis", &KvCurUserRight::isPermissionDataAnalyzeOP, &KvUser::DataAnalyzeOP},
        {"topology", &KvCurUserRight::isPermissionTopologyOP, &KvUser::TopologyOP},
        {"attendance", &KvCurUserRight::isPermissionAttendanceOP, &KvUser::AttendanceOP},
        {"AI config", &KvCurUserRight::isPermissionAIConfigOP, &KvUser::AIConfigOP},
        {"e-map", &KvCurUserRight::isPermissionEmapOP, &KvUser::EmapOP},
        {"device", &KvCurUserRight::isPermissionDevice, &KvUser::DeviceOP},
    };
    struct Case {
        int userType;
        bool flag;
        bool expected;
    };
    // Type 0 is the administrator, who is allowed even with the flag off. For type 1 the answer is
    // the flag itself.
    const Case cases[] = {{1, true, true}, {1, false, false}, {0, false, true}, {0, true, true}};
    for (const Right &right : rights) {
        for (const Case &c : cases) {
            KvUser user(QStringLiteral("u"), c.userType);
            user.*(right.flag) = c.flag;
            KvCurUserRight granted(&user);
            EXPECT_EQ((granted.*(right.test))(), c.expected)
                << right.name << " type " << c.userType << " flag " << c.flag;
        }
        // Without a user every right is refused. No flag is involved, so this runs once per right,
        // outside the case loop.
        KvCurUserRight nobody(nullptr);
        EXPECT_FALSE((nobody.*(right.test))()) << right.name;
    }
}

TEST(Registry, new_current_user_replaces_the_rights_object)
{
    Model_ServiceLocator services;
    KvUser first(QStringLiteral("first"), 1);
    first.DeviceOP = false;
    Model_ServiceLocator::setCurUser(&first);
    // A QPointer turns null when its object is destroyed, so the deletion can be checked below
    // without touching freed memory.
    QPointer<KvCurUserRight> old = Model_ServiceLocator::getCurUserRight();
    ASSERT_FALSE(old.isNull());
    EXPECT_FALSE(old->isPermissionDevice());
    // A parent must not keep the replaced rights alive.
    QObject holder;
    old->setParent(&holder);

    KvUser admin(QStringLiteral("admin"), 0);
    Model_ServiceLocator::setCurUser(&admin);
    EXPECT_TRUE(old.isNull());
    // Destroying a QObject takes it out of its parent's child list, so an empty list confirms that
    // the old rights were deleted and not just dropped.
    EXPECT_TRUE(holder.children().isEmpty());
    ASSERT_NE(Model_ServiceLocator::getCurUserRight(), nullptr);
    // The rights object points at the caller's user and holds no copy, so a user has to stay alive
    // while its rights are in use.
    EXPECT_EQ(Model_ServiceLocator::getCurUserRight()->user(), &admin);
    EXPECT_EQ(Model_ServiceLocator::getCurUserRight()->parent(), nullptr);
    EXPECT_TRUE(Model_ServiceLocator::getCurUserRight()->isPermissionDevice());

    // Clearing the user still leaves a rights object, one that refuses. Callers need no null check
    // in this state, unlike after the locator is destroyed, when the getter returns null.
    Model_ServiceLocator::setCurUser(nullptr);
    EXPECT_EQ(Model_ServiceLocator::getCurUser(), nullptr);
    ASSERT_NE(Model_ServiceLocator::getCurUserRight(), nullptr);
    EXPECT_FALSE(Model_ServiceLocator::getCurUserRight()->isPermissionLogOP());
}

TEST(Registry, user_services_install_the_message_helper_until_destruction)
{
    {
        Model_ServiceLocator services;
        services.createUserServices();
        Model_MsgHelper *helper = Model_ServiceLocator::getMsgHelper();
        ASSERT_NE(helper, nullptr);
        EXPECT_EQ(Msg(), helper);
        // Calling it twice must keep the existing helper, so that pointers already handed out stay
        // valid.
        services.createUserServices();
        EXPECT_EQ(Model_ServiceLocator::getMsgHelper(), helper);
        KvUser user(QStringLiteral("u"), 1);
        Model_ServiceLocator::setCurUser(&user);
    }
    // The locator's destructor at the end of the inner block clears the helper, the current user
    // and the rights.
    EXPECT_EQ(Model_ServiceLocator::getMsgHelper(), nullptr);
    EXPECT_EQ(Model_MsgHelper::instance(), nullptr);
    // Messages after shut-down still land somewhere valid.
    EXPECT_NE(Msg(), nullptr);
    EXPECT_EQ(Model_ServiceLocator::getCurUser(), nullptr);
    EXPECT_EQ(Model_ServiceLocator::getCurUserRight(), nullptr);
}

// Gives each test its own set of databases. The ASSERT in SetUp keeps the test body from running
// when they could not be opened.
class RegistryDbTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dbs.ok()); }
    // These three values are shared by the whole process. TearDown runs after a failed assertion
    // too, so a broken test does not pass its login mode or edition on to the next one.
    void TearDown() override
    {
        KvAppSettings::instance()->isTolva = false;
        Model_ServiceLocator::kv_nLoginType = 0;
        KvEMailManager::SetSupportEmail(false);
    }
    dbtest::Databases dbs;
};

TEST_F(RegistryDbTest, email_is_switched_on_only_for_accounts_outside_tolva)
{
    struct Case {
        const char *name;
        int loginType;
        bool tolva;
        bool supported;
    };
    // The four combinations of login type and edition. Only login type 0 outside Tolva gets
    // e-mail.
    const Case cases[] = {
        {"account", 0, false, true},
        {"account, Tolva", 0, true, false},
        {"direct device login", 1, false, false},
        {"direct device login, Tolva", 1, true, false},
    };
    for (const Case &c : cases) {
        // Clears the switch before each row. Otherwise the second row, which expects false, could
        // inherit the true set by the first.
        KvEMailManager::SetSupportEmail(false);
        KvAppSettings::instance()->isTolva = c.tolva;
        Model_ServiceLocator::kv_nLoginType = c.loginType;
        // Built after the edition and login type are set, because createServices decides by them.
        // It lives for one row, so the next row starts with a new locator.
        Model_ServiceLocator services;
        services.createServices();
        EXPECT_EQ(KvEMailManager::isSupportEmail(), c.supported) << c.name;
        // The manager object has to go with the switch: it exists when e-mail is supported and is
        // null otherwise.
        EXPECT_EQ(KvEMailManager::GetEMailManager() != nullptr, c.supported) << c.name;
    }
}

TEST_F(RegistryDbTest, repair_runs_on_base_and_gives_groups_their_root)
{
    EXPECT_TRUE(Model_ServiceLocator::repairDB());
    // Idempotent: a second start repairs nothing twice.
    EXPECT_TRUE(Model_ServiceLocator::repairDB());
    QStringList roots;
    // The callback fills a local list that is compared right after the call, so the test relies on
    // sendSqlexec running it before it returns.
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([&roots](kvDataBase *db) {
        QSqlQuery query(*db->getDB());
        query.exec(QStringLiteral("SELECT ID FROM TGroup WHERE GroupType=10"));
        while (query.next())
            roots << query.value(0).toString();
    });
    // Exactly one root with ID 2 is expected. Had the second repair added another, the list would
    // hold two entries and the comparison would fail.
    EXPECT_EQ(roots, QStringList{QStringLiteral("2")});
}

} // namespace
