// A local account deleted in a client started as main() starts it: its
// alarm, system and operation log rows go with it, whatever order the
// subsystems installed their parts of the account model in.
#include "../database/DbTestSupport.h"
#include "DataBaseWrap.h"
#include "KvDbSchema.h"
#include "KvStartup.h"
#include "KvUser.h"
#include "Model_ServiceLocator.h"
#include "kvAccountTableModel.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs on the Alarm database's worker, after every statement handed to it before.
void onAlarmDb(const std::function<void(QSqlQuery &)> &work)
{
    // The lambda holds work and the caller's locals by reference, and rowsOf() reads its result
    // straight after, so this depends on the call returning only once the lambda has run.
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->sendSqlexec([&](kvDataBase *db) {
        // Without an open database the work is not run at all.
        if (!db || !db->getDB())
            return;
        QSqlQuery q(*db->getDB());
        work(q);
    });
}

int rowsOf(qint64 userId)
{
    // Stays -1 when the query could not run, so a failure is not mistaken for "no rows left".
    int n = -1;
    onAlarmDb([&](QSqlQuery &q) {
        // Adds up the three log tables; each subquery has its own placeholder, all bound to the
        // same id.
        q.prepare(QStringLiteral("SELECT (SELECT count(*) FROM TAlarmLog WHERE UserID = :a) + "
                                 "(SELECT count(*) FROM TSystemLog WHERE UserID = :b) + "
                                 "(SELECT count(*) FROM TOperationLog WHERE UserID = :c)"));
        q.bindValue(QStringLiteral(":a"), userId);
        q.bindValue(QStringLiteral(":b"), userId);
        q.bindValue(QStringLiteral(":c"), userId);
        if (q.exec() && q.next())
            n = q.value(0).toInt();
    });
    return n;
}

void addRows(qint64 userId)
{
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    onAlarmDb([&](QSqlQuery &q) {
        // A table name cannot be a bound value, so it is put into the text. A failed insert is not
        // reported here but shows as a count below 3 in the test.
        for (const char *table : {"TAlarmLog", "TSystemLog", "TOperationLog"}) {
            q.prepare(QStringLiteral("INSERT INTO %1(UserID, HappenTime, LogType) VALUES(:u, :t, 1)")
                          .arg(QLatin1String(table)));
            q.bindValue(QStringLiteral(":u"), userId);
            q.bindValue(QStringLiteral(":t"), now);
            q.exec();
        }
    });
}

TEST(AccountForgetStartup, a_deleted_account_leaves_no_log_rows_after_the_client_s_start_up)
{
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    ASSERT_TRUE(KvDbSchema::repairBaseDB());
    Model_ServiceLocator::kv_nLoginType = 0;
    auto services = std::make_unique<Model_ServiceLocator>();
    Model_ServiceLocator::m_pthis = services.get();
    kvstartup::installUserServices(*services);

    kvAccountTableModel *users = Model_ServiceLocator::getUsers();
    ASSERT_NE(users, nullptr);
    ASSERT_TRUE(users->addUser(new KvUser(QStringLiteral("admin"), 0)));
    auto *guard = new KvUser(QStringLiteral("guard"), 1);
    ASSERT_TRUE(users->addUser(guard));
    // The ids are copied before the deletion, and from then on the test uses the numbers and not
    // the guard object.
    const qint64 guardId = guard->ID;
    const qint64 adminId = users->getSuperUser()->ID;
    ASSERT_NE(guardId, adminId);
    addRows(guardId);
    addRows(adminId);
    ASSERT_EQ(rowsOf(guardId), 3);

    // The row is searched by the displayed name, so the test does not assume an order; -1 means
    // the name was not found.
    int row = -1;
    for (int r = 0; r < users->rowCount(); ++r)
        if (users->index(r, kvAccountTableModel::ColName).data().toString() == QLatin1String("guard"))
            row = r;
    ASSERT_GE(row, 0);
    users->deleteUserInfo(row);
    // The count runs on the same worker after all statements handed over earlier, so it sees
    // deletions the account model has queued.
    EXPECT_EQ(rowsOf(guardId), 0);
    EXPECT_EQ(rowsOf(adminId), 3) << "another account's rows stay";

    // Cleared while the services still exist, since they are destroyed at the end of this scope
    // and the static pointer would dangle.
    Model_ServiceLocator::m_pthis = nullptr;
}

} // namespace
