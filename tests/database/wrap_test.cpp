// Connection workers: queued and blocking jobs, raw SQL batches, release.
#include "DataBaseWrap.h"
#include "DbTestSupport.h"

#include <QMutex>
#include <QSqlQuery>
#include <QVariant>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class WrapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dbtest::loadPlugins();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        for (const QString &n : started)
            DataBaseWrap::releaseDB(n);
        DataBaseWrap::setDatabasePassword(DataBaseWrap::defaultDatabasePassword());
    }
    // Starts a plain connection on a new file with a table t(v).
    DataBaseWrap *startPlain(const QString &name)
    {
        DataBaseWrap *w = DataBaseWrap::getSqlDB(name);
        w->setDBpath(dir.path() + QLatin1Char('/') + name + QStringLiteral(".db"));
        started << name;
        w->sendSqlexec([](kvDataBase *db) { db->execSql(QStringLiteral("CREATE TABLE t(v TEXT)")); });
        return w;
    }
    static int rowCount(DataBaseWrap *w)
    {
        int n = -1;
        w->sendSqlexec([&n](kvDataBase *db) {
            if (db->execSql(QStringLiteral("SELECT count(*) FROM t")) && db->getQuery()->next())
                n = db->getQuery()->value(0).toInt();
        });
        return n;
    }
    QTemporaryDir dir;
    QStringList started;
};

TEST_F(WrapTest, jobs_run_in_queue_order_on_the_worker_thread)
{
    DataBaseWrap *w = startPlain("Alarm");
    QMutex m;
    QList<int> order;
    QList<QThread *> threads;
    for (int i = 0; i < 5; ++i) {
        w->postSqlexec([&, i](kvDataBase *) {
            QMutexLocker l(&m);
            order << i;
            threads << QThread::currentThread();
        });
    }
    // A blocking job waits for everything queued before it.
    w->sendSqlexec([&](kvDataBase *db) {
        QMutexLocker l(&m);
        order << 99;
        EXPECT_NE(db, nullptr);
    });
    EXPECT_EQ(order, (QList<int>{0, 1, 2, 3, 4, 99}));
    for (QThread *t : threads)
        EXPECT_NE(t, QThread::currentThread());
    EXPECT_TRUE(w->isDataThreadWork());
}

TEST_F(WrapTest, raw_sql_waits_for_the_batch_and_a_barrier_flushes_it)
{
    DataBaseWrap *w = startPlain("Local");
    w->postSql("INSERT INTO t VALUES('a')");
    w->postSqlList({"INSERT INTO t VALUES('b')", "INSERT INTO nowhere VALUES(1)", "INSERT INTO t VALUES('c')"});
    // Raw SQL goes with the next batch, not with the jobs.
    EXPECT_EQ(rowCount(w), 0);
    w->sqlStop();
    // The failing statement is dropped; the rest of its batch is committed.
    EXPECT_EQ(rowCount(w), 3);
    // The connection keeps serving after the barrier.
    w->postSql("INSERT INTO t VALUES('d')");
    w->sendSqlexec(sqlCallback());
    EXPECT_EQ(rowCount(w), 4);
}

TEST_F(WrapTest, release_writes_pending_raw_sql_and_runs_queued_jobs_first)
{
    DataBaseWrap *w = startPlain("Alarm");
    const QString file = w->dbPath();
    bool jobRan = false;
    w->postSqlexec([&jobRan](kvDataBase *) {
        QThread::msleep(50);
        jobRan = true;
    });
    w->postSql("INSERT INTO t VALUES('last')");
    DataBaseWrap::releaseDB("Alarm");
    started.removeAll("Alarm");
    EXPECT_TRUE(jobRan);
    EXPECT_FALSE(DataBaseWrap::exists("Alarm"));

    ASSERT_TRUE(dbtest::openDirect("check", "QSQLITE", file, QString()));
    EXPECT_EQ(dbtest::column("check", "SELECT v FROM t"), QStringList{"last"});
    dbtest::closeDirect("check");
}

TEST_F(WrapTest, release_is_idempotent_and_a_new_wrapper_does_not_run)
{
    startPlain("Local");
    DataBaseWrap::releaseDB("Local");
    DataBaseWrap::releaseDB("Local");
    DataBaseWrap::releaseDB("never registered");
    started.removeAll("Local");

    DataBaseWrap *again = DataBaseWrap::getSqlDB("Local");
    EXPECT_FALSE(again->isDataThreadWork());
    bool ran = false;
    // A blocking job on a connection that never started is refused, not hung.
    again->sendSqlexec([&ran](kvDataBase *) { ran = true; });
    EXPECT_FALSE(ran);
    DataBaseWrap::releaseDB("Local");
}

TEST_F(WrapTest, client_exit_releases_its_connections_and_the_earlier_client_only_in_its_edition)
{
    startPlain("Alarm");
    startPlain("Local");
    DataBaseWrap::getSqlDB("tolva security");
    DataBaseWrap::releaseClientConnections(false);
    started.removeAll("Alarm");
    started.removeAll("Local");
    EXPECT_FALSE(DataBaseWrap::exists("Alarm"));
    EXPECT_FALSE(DataBaseWrap::exists("Local"));
    EXPECT_TRUE(DataBaseWrap::exists("tolva security"));
    // Never started: released without waiting for a thread that does not run.
    DataBaseWrap::releaseClientConnections(true);
    EXPECT_FALSE(DataBaseWrap::exists("tolva security"));
}

TEST_F(WrapTest, empty_jobs_are_no_ops_or_barriers)
{
    DataBaseWrap *w = startPlain("Alarm");
    w->postSqlexec(sqlCallback());
    w->postSql("INSERT INTO t VALUES('x')");
    w->sendSqlexec(sqlCallback());
    EXPECT_EQ(rowCount(w), 1);
}

TEST_F(WrapTest, only_the_exact_name_base_is_encrypted)
{
    const QString encrypted = dbtest::copyTemplate("base.db", dir.path());
    ASSERT_FALSE(encrypted.isEmpty());
    DataBaseWrap *base = DataBaseWrap::getSqlDB("base");
    base->setPwdExist(true);
    EXPECT_TRUE(base->pwdExist());
    base->setDBpath(encrypted);
    started << "base";
    bool baseOpen = false;
    base->sendSqlexec([&](kvDataBase *db) {
        baseOpen = db->getQuery() && db->execSql(QStringLiteral("SELECT count(*) FROM TDevice"));
        EXPECT_EQ(db->getDB()->driverName(), "SQLITECIPHER");
    });
    EXPECT_TRUE(baseOpen);

    // "Base" differs only in case: plain driver, no credentials.
    DataBaseWrap *other = DataBaseWrap::getSqlDB("Base");
    other->setPwdExist(true);
    other->setDBpath(dir.path() + "/Base.db");
    started << "Base";
    other->sendSqlexec([&](kvDataBase *db) {
        EXPECT_EQ(db->getDB()->driverName(), "QSQLITE");
        EXPECT_TRUE(db->getDB()->password().isEmpty());
        EXPECT_TRUE(db->execSql(QStringLiteral("CREATE TABLE x(v)")));
    });
    DataBaseWrap::releaseDB("Base");
    started.removeAll("Base");
    EXPECT_TRUE(dbtest::fileBytes(dir.path() + "/Base.db").startsWith("SQLite format 3"));
}

TEST_F(WrapTest, wrong_database_password_leaves_the_connection_closed_and_the_file_unchanged)
{
    const QString encrypted = dbtest::copyTemplate("base.db", dir.path());
    const QByteArray before = dbtest::fileBytes(encrypted);
    DataBaseWrap::setDatabasePassword("not the password");
    DataBaseWrap *base = DataBaseWrap::getSqlDB("base");
    base->setDBpath(encrypted);
    started << "base";
    bool gotDb = false;
    bool queryAbsent = false;
    bool execFailed = false;
    base->sendSqlexec([&](kvDataBase *db) {
        gotDb = db != nullptr;
        queryAbsent = db->getQuery() == nullptr;
        execFailed = !db->execSql(QStringLiteral("DELETE FROM TGroup"));
        EXPECT_FALSE(db->beginTransaction());
    });
    base->postSql("DELETE FROM TGroup");
    DataBaseWrap::releaseDB("base");
    started.removeAll("base");
    EXPECT_TRUE(gotDb);
    EXPECT_TRUE(queryAbsent);
    EXPECT_TRUE(execFailed);
    EXPECT_EQ(dbtest::fileBytes(encrypted), before);
}

} // namespace
