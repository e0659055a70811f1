// The encrypted driver and Qt's plain SQLite driver in one process.
#include "DataBaseWrap.h"
#include "DbTestSupport.h"
#include "KvTestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

const QString kPassword = QStringLiteral("k3y'with\"quotes;");

class DriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dbtest::loadPlugins();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        for (const QString &c : QSqlDatabase::connectionNames())
            dbtest::closeDirect(c);
    }
    QString path(const char *name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }
    QTemporaryDir dir;
};

TEST_F(DriverTest, both_drivers_serve_their_own_sqlite_in_one_process)
{
    ASSERT_TRUE(QSqlDatabase::isDriverAvailable(QStringLiteral("SQLITECIPHER")));
    ASSERT_TRUE(dbtest::openDirect("plain", "QSQLITE", path("plain.db"), QString()));
    ASSERT_TRUE(dbtest::openDirect("cipher", "SQLITECIPHER", path("cipher.db"), kPassword));

    // Each connection reports the library it really runs on.
    const QStringList plainVersion = dbtest::column("plain", "SELECT sqlite_version()");
    const QStringList cipherVersion = dbtest::column("cipher", "SELECT sqlite_version()");
    ASSERT_EQ(plainVersion.size(), 1);
    ASSERT_EQ(cipherVersion.size(), 1);
    EXPECT_NE(plainVersion.first(), cipherVersion.first());
    EXPECT_FALSE(dbtest::column("cipher", "PRAGMA cipher_version").value(0).isEmpty());
    EXPECT_TRUE(dbtest::column("plain", "PRAGMA cipher_version").isEmpty());

    // Interleaved writes on both stay in their own files.
    for (const char *c : {"plain", "cipher"}) {
        bool ok = false;
        dbtest::column(c, "CREATE TABLE t(v TEXT)", &ok);
        ASSERT_TRUE(ok) << c;
    }
    for (int i = 0; i < 20; ++i) {
        for (const char *c : {"plain", "cipher"}) {
            QSqlQuery q(QSqlDatabase::database(c));
            ASSERT_TRUE(q.prepare("INSERT INTO t(v) VALUES(?)"));
            q.addBindValue(QStringLiteral("%1-%2").arg(QLatin1String(c)).arg(i));
            ASSERT_TRUE(q.exec());
        }
    }
    EXPECT_EQ(dbtest::column("plain", "SELECT v FROM t WHERE v LIKE 'cipher%'").size(), 0);
    EXPECT_EQ(dbtest::column("cipher", "SELECT count(*) FROM t").value(0), "20");
    dbtest::closeDirect("plain");
    dbtest::closeDirect("cipher");

    // The encrypted file is unreadable without the key, the plain one is not.
    EXPECT_FALSE(dbtest::fileBytes(path("cipher.db")).startsWith("SQLite format 3"));
    EXPECT_TRUE(dbtest::fileBytes(path("plain.db")).startsWith("SQLite format 3"));
}

TEST_F(DriverTest, plugin_exports_no_sqlite_symbols)
{
    void *handle = dlopen(dbtest::pluginFile().toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    for (const char *symbol : {"sqlite3_open", "sqlite3_open_v2", "sqlite3_exec", "sqlite3_key", "sqlite3_prepare_v2"})
        EXPECT_EQ(dlsym(handle, symbol), nullptr) << symbol;
    EXPECT_NE(dlsym(handle, "qt_plugin_instance"), nullptr);
    dlclose(handle);
}

TEST_F(DriverTest, wrong_key_fails_clearly_and_leaves_the_file_unchanged)
{
    ASSERT_TRUE(dbtest::openDirect("c", "SQLITECIPHER", path("k.db"), kPassword));
    bool ok = false;
    dbtest::column("c", "CREATE TABLE t(v TEXT)", &ok);
    ASSERT_TRUE(ok);
    dbtest::column("c", "INSERT INTO t VALUES('kept')", &ok);
    ASSERT_TRUE(ok);
    dbtest::closeDirect("c");
    const QByteArray before = dbtest::fileBytes(path("k.db"));

    struct Case {
        const char *name;
        const char *driver;
        QString password;
    };
    const Case cases[] = {{"wrong key", "SQLITECIPHER", "wrong"},
                          {"no key", "SQLITECIPHER", QString()},
                          {"key case differs", "SQLITECIPHER", kPassword.toUpper()}};
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(dbtest::openDirect("w", QLatin1String(c.driver), path("k.db"), c.password, &error)) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String("wrong key"))) << c.name << qPrintable(error);
        EXPECT_FALSE(QSqlDatabase::database("w", false).isOpen()) << c.name;
        dbtest::closeDirect("w");
        EXPECT_EQ(dbtest::fileBytes(path("k.db")), before) << c.name;
    }
    ASSERT_TRUE(dbtest::openDirect("c", "SQLITECIPHER", path("k.db"), kPassword));
    EXPECT_EQ(dbtest::column("c", "SELECT v FROM t"), QStringList{"kept"});
}

// SQLCipher's own log (at DEBUG) says how each open got its key.
class CipherLog {
public:
    explicit CipherLog(const QString &file) : m_file(file)
    {
        m_ok = dbtest::openDirect("log", "SQLITECIPHER", QStringLiteral(":memory:"), QString())
            && dbtest::column("log", "PRAGMA cipher_log_level = DEBUG").size() == 1
            && dbtest::column("log", QStringLiteral("PRAGMA cipher_log = '%1'").arg(file)) == QStringList{"0"};
    }
    ~CipherLog() { stop(); }
    bool ok() const { return m_ok; }
    // Ends the log (its file is written out when it is closed).
    void stop()
    {
        if (!QSqlDatabase::contains(QStringLiteral("log")))
            return;
        dbtest::column("log", "PRAGMA cipher_log_level = NONE");
        dbtest::column("log", "PRAGMA cipher_log = 'off'");
        dbtest::closeDirect("log");
    }
    // Lines of the stopped log that contain text.
    int count(const char *text) const
    {
        QFile f(m_file);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        int n = 0;
        for (const QByteArray &line : f.readAll().split('\n'))
            n += line.contains(text) ? 1 : 0;
        return n;
    }

private:
    QString m_file;
    bool m_ok = false;
};

TEST_F(DriverTest, the_password_is_not_derived_by_sqlcipher_at_each_open_and_a_wrong_one_still_fails)
{
    ASSERT_TRUE(dbtest::openDirect("c", "SQLITECIPHER", path("once.db"), kPassword));
    bool ok = false;
    dbtest::column("c", "CREATE TABLE t(v TEXT)", &ok);
    ASSERT_TRUE(ok);
    dbtest::column("c", "INSERT INTO t VALUES('kept')", &ok);
    ASSERT_TRUE(ok);
    dbtest::closeDirect("c");
    ASSERT_TRUE(QFile::copy(path("once.db"), path("copy.db")));

    CipherLog log(path("cipher.log"));
    ASSERT_TRUE(log.ok());
    const char kDerived[] = "deriving key using full PBKDF2";
    // Later connections to the file, and to a copy of it, are handed the key.
    for (const char *file : {"once.db", "once.db", "copy.db"}) {
        ASSERT_TRUE(dbtest::openDirect("again", "SQLITECIPHER", path(file), kPassword)) << file;
        EXPECT_EQ(dbtest::column("again", "SELECT v FROM t"), QStringList{"kept"}) << file;
        dbtest::closeDirect("again");
    }
    log.stop();
    EXPECT_EQ(log.count(kDerived), 0);
    EXPECT_GE(log.count("using raw key from hex"), 3);

    // A wrong password is refused, and leaves nothing behind for the right one.
    QString error;
    EXPECT_FALSE(dbtest::openDirect("w", "SQLITECIPHER", path("once.db"), QStringLiteral("wrong"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("wrong key"))) << qPrintable(error);
    dbtest::closeDirect("w");

    // A rekeyed file keeps its salt: the old password no longer opens it.
    ASSERT_TRUE(dbtest::openDirect("r", "SQLITECIPHER", path("once.db"), kPassword));
    dbtest::column("r", "PRAGMA rekey = 'other key'", &ok);
    ASSERT_TRUE(ok);
    dbtest::closeDirect("r");
    EXPECT_FALSE(dbtest::openDirect("w", "SQLITECIPHER", path("once.db"), kPassword));
    dbtest::closeDirect("w");
    ASSERT_TRUE(dbtest::openDirect("r", "SQLITECIPHER", path("once.db"), QStringLiteral("other key")));
    EXPECT_EQ(dbtest::column("r", "SELECT v FROM t"), QStringList{"kept"});
}

// SQLCipher's own derivation from the password (ATTACH ... KEY) is the referee:
// files the driver keys and files SQLCipher keys open either way.
TEST_F(DriverTest, driver_and_sqlcipher_derive_the_same_key_from_a_password)
{
    ASSERT_TRUE(dbtest::openDirect("d", "SQLITECIPHER", path("driver.db"), kPassword));
    bool ok = false;
    dbtest::column("d", "CREATE TABLE t(v TEXT)", &ok);
    ASSERT_TRUE(ok);
    dbtest::column("d", "INSERT INTO t VALUES('by driver')", &ok);
    ASSERT_TRUE(ok);
    dbtest::closeDirect("d");

    ASSERT_TRUE(dbtest::openDirect("s", "SQLITECIPHER", QStringLiteral(":memory:"), QString()));
    const QString quoted = QString(kPassword).replace(QLatin1Char('\''), QStringLiteral("''"));
    dbtest::column("s", QStringLiteral("ATTACH DATABASE '%1' AS a KEY '%2'").arg(path("driver.db"), quoted), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(dbtest::column("s", "SELECT v FROM a.t"), QStringList{"by driver"});
    dbtest::column("s", QStringLiteral("ATTACH DATABASE '%1' AS o KEY '%2'").arg(path("sqlcipher.db"), quoted), &ok);
    ASSERT_TRUE(ok);
    dbtest::column("s", "CREATE TABLE o.t(v TEXT)", &ok);
    ASSERT_TRUE(ok);
    dbtest::column("s", "INSERT INTO o.t VALUES('by sqlcipher')", &ok);
    ASSERT_TRUE(ok);
    dbtest::closeDirect("s");

    ASSERT_TRUE(dbtest::openDirect("d", "SQLITECIPHER", path("sqlcipher.db"), kPassword));
    EXPECT_EQ(dbtest::column("d", "SELECT v FROM t"), QStringList{"by sqlcipher"});
}

TEST_F(DriverTest, plain_file_is_refused_by_a_keyed_connection_and_read_without_key)
{
    ASSERT_TRUE(dbtest::openDirect("p", "QSQLITE", path("p.db"), QString()));
    bool ok = false;
    dbtest::column("p", "CREATE TABLE t(v TEXT)", &ok);
    ASSERT_TRUE(ok);
    dbtest::closeDirect("p");
    EXPECT_FALSE(dbtest::openDirect("c", "SQLITECIPHER", path("p.db"), kPassword));
    dbtest::closeDirect("c");
    ASSERT_TRUE(dbtest::openDirect("c", "SQLITECIPHER", path("p.db"), QString()));
    EXPECT_EQ(dbtest::column("c", "SELECT name FROM sqlite_master"), QStringList{"t"});
}

TEST_F(DriverTest, bound_values_round_trip_unchanged)
{
    ASSERT_TRUE(dbtest::openDirect("c", "SQLITECIPHER", path("v.db"), kPassword));
    QSqlDatabase db = QSqlDatabase::database("c");
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("CREATE TABLE t(ID INTEGER PRIMARY KEY AUTOINCREMENT, s TEXT, u INTEGER, n TEXT, b BLOB, d REAL)"));
    const QString text = QStringLiteral("it's \"%1\" -- ; DROP TABLE t; \u00e9\u4e2d");
    const quint64 big = 0xFFFFFFFFFFFFFFF0ull;
    const QByteArray blob("\0\1\2zero", 7);
    ASSERT_TRUE(q.prepare("INSERT INTO t(s,u,n,b,d) VALUES(:s,:u,:n,:b,:d)"));
    q.bindValue(":s", text);
    q.bindValue(":u", big);
    q.bindValue(":n", QVariant(QVariant::String));
    q.bindValue(":b", blob);
    q.bindValue(":d", 2.5);
    ASSERT_TRUE(q.exec());
    EXPECT_EQ(q.lastInsertId().toLongLong(), 1);
    EXPECT_EQ(q.numRowsAffected(), 1);

    ASSERT_TRUE(q.exec("SELECT s,u,n,b,d FROM t"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), text);
    EXPECT_EQ(q.value(1).toULongLong(), big);
    EXPECT_TRUE(q.value(2).isNull());
    EXPECT_EQ(q.value(3).toByteArray(), blob);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 2.5);
    EXPECT_FALSE(q.next());
    EXPECT_EQ(q.record().fieldName(1), "u");

    EXPECT_FALSE(q.exec("SELECT nope FROM t"));
    EXPECT_FALSE(q.lastError().text().isEmpty());
    EXPECT_EQ(db.tables(), QStringList{"t"});
    EXPECT_EQ(db.record("t").count(), 6);
}

TEST_F(DriverTest, transactions_commit_and_roll_back)
{
    ASSERT_TRUE(dbtest::openDirect("c", "SQLITECIPHER", path("tx.db"), kPassword));
    QSqlDatabase db = QSqlDatabase::database("c");
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("CREATE TABLE t(v INTEGER)"));
    ASSERT_TRUE(db.transaction());
    ASSERT_TRUE(q.exec("INSERT INTO t VALUES(1)"));
    ASSERT_TRUE(db.rollback());
    ASSERT_TRUE(db.transaction());
    ASSERT_TRUE(q.exec("INSERT INTO t VALUES(2)"));
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(dbtest::column("c", "SELECT v FROM t"), QStringList{"2"});
}

TEST_F(DriverTest, shipped_template_opens_only_with_the_default_password)
{
    const QString copy = dbtest::copyTemplate("base.db", dir.path());
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_FALSE(dbtest::fileBytes(copy).startsWith("SQLite format 3"));
    // The sqlite3 command line is a referee that did not come from this project.
    QProcess cli;
    cli.start("sqlite3", {copy, ".tables"});
    ASSERT_TRUE(cli.waitForFinished(kvtest::deadlineMs(10000)));
    EXPECT_NE(cli.exitCode(), 0);
    EXPECT_TRUE(cli.readAllStandardError().contains("not a database"));

    EXPECT_FALSE(dbtest::openDirect("w", "SQLITECIPHER", copy, "not the password"));
    dbtest::closeDirect("w");
    ASSERT_TRUE(dbtest::openDirect("c", "SQLITECIPHER", copy, DataBaseWrap::defaultDatabasePassword()));
    const QStringList tables = dbtest::column("c", "SELECT name FROM sqlite_master WHERE type='table'");
    for (const char *t : {"TDevice", "TGroup", "TGroupChannel", "TUser", "TChannelRight", "TUserPwdSecurity", "TView",
                          "TViewChannel", "TCruisePlan", "TDevForCMSLogin", "TUserForCMSLogin"})
        EXPECT_TRUE(tables.contains(QLatin1String(t))) << t;
    // Tables ship empty, so that a backup merges into them without clashes.
    EXPECT_EQ(dbtest::column("c", "SELECT count(*) FROM TGroup"), QStringList{"0"});

    for (const char *plain : {"Alarm.db", "Local.db"}) {
        QProcess check;
        check.start("sqlite3", {dbtest::templatePath(plain), "PRAGMA integrity_check"});
        ASSERT_TRUE(check.waitForFinished(kvtest::deadlineMs(10000)));
        EXPECT_EQ(check.readAllStandardOutput().trimmed(), "ok") << plain;
    }
}

} // namespace
