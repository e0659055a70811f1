// The real client at start-up: template copies, the encrypted connection, the
// schema repair and the merge of an older installation's database.
#include "DataBaseWrap.h"
#include "DbTestSupport.h"
#include "KvTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

constexpr int kStartTimeoutMs = 60000;

class ClientDatabases : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dbtest::loadPlugins();
        ASSERT_TRUE(install.isValid());
        ASSERT_TRUE(QFileInfo(install.programPath()).isExecutable());
        ASSERT_TRUE(install.writeAppFile("debug.ini", "[function-customize]\nInfoMsg=true\nDebugMsg=true\n"));
    }
    void TearDown() override
    {
        if (client.state() != QProcess::NotRunning) {
            client.kill();
            client.waitForFinished(kvtest::deadlineMs(5000));
        }
        for (const QString &c : QSqlDatabase::connectionNames())
            dbtest::closeDirect(c);
    }
    // A fresh installation has no local accounts: start-up opens and
    // repairs the databases, then stops at the login dialog (the direct
    // device login).
    bool runUntilLoginDialog(QByteArray *out)
    {
        QProcessEnvironment env = install.environment();
        env.insert("TMPDIR", install.root());
        client.setProcessEnvironment(env);
        client.setWorkingDirectory(install.appDir());
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(install.programPath(), QStringList());
        const bool shown = kvtest::waitUntil([&] {
            out->append(client.readAll());
            return out->contains("login dialog shown") || client.state() == QProcess::NotRunning;
        }, kStartTimeoutMs) && out->contains("login dialog shown");
        client.kill();
        client.waitForFinished(kvtest::deadlineMs(5000));
        return shown;
    }
    QString db(const char *name) const { return install.appDir() + "/sqldatabase/" + QLatin1String(name); }

    kvtest::TempInstall install{true};
    QProcess client;
};

TEST_F(ClientDatabases, first_start_copies_opens_and_repairs_the_three_files)
{
    QByteArray out;
    ASSERT_TRUE(runUntilLoginDialog(&out)) << out.constData();
    EXPECT_FALSE(out.contains("db open failed")) << out.constData();

    ASSERT_TRUE(dbtest::openDirect("base", "SQLITECIPHER", db("base.db"), DataBaseWrap::defaultDatabasePassword()));
    // The start-up repair gave the fresh file its two fixed roots: the device
    // root (row 1) that every device's group hangs below, and the custom-group root.
    EXPECT_EQ(dbtest::column("base", "SELECT ID||':'||GroupType||':'||parentID FROM TGroup ORDER BY ID"),
              (QStringList{"1:1:0", "2:10:0"}));
    for (const char *plain : {"Alarm.db", "Local.db"})
        EXPECT_TRUE(dbtest::fileBytes(db(plain)).startsWith("SQLite format 3")) << plain;
    EXPECT_FALSE(dbtest::fileBytes(db("base.db")).startsWith("SQLite format 3"));
}

TEST_F(ClientDatabases, first_start_merges_the_backup_of_an_older_installation)
{
    // Where the client looks for the backup folder: the program's folder in the home folder.
    const QStringList backupDirs = {install.homeDir() + "/" + kvtest::programName() + "/backup",
                                    install.homeDir() + "/" + kvtest::programName() + "backup"};
    for (const QString &dir : backupDirs) {
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString file = dir + "/base.db";
        ASSERT_TRUE(dbtest::openDirect("make", "SQLITECIPHER", file, DataBaseWrap::defaultDatabasePassword()));
        for (const char *sql : {"CREATE TABLE TUserForCMSLogin(Name TEXT)", "INSERT INTO TUserForCMSLogin VALUES('from backup')",
                                "CREATE TABLE TGroup(ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, parentID INTEGER, "
                                "GroupType INTEGER, Path TEXT)",
                                "INSERT INTO TGroup VALUES(2,'customgroup',0,10,NULL)",
                                "INSERT INTO TGroup VALUES(7,'older device',0,1,NULL)"}) {
            bool ok = false;
            dbtest::column("make", sql, &ok);
            ASSERT_TRUE(ok) << sql;
        }
        dbtest::closeDirect("make");
    }
    QByteArray out;
    ASSERT_TRUE(runUntilLoginDialog(&out)) << out.constData();

    ASSERT_TRUE(dbtest::openDirect("base", "SQLITECIPHER", db("base.db"), DataBaseWrap::defaultDatabasePassword()));
    EXPECT_EQ(dbtest::column("base", "SELECT Name FROM TUserForCMSLogin"), QStringList{"from backup"});
    // The merged rows keep their IDs; the device root the older file lacked is added.
    EXPECT_EQ(dbtest::column("base", "SELECT ID FROM TGroup ORDER BY ID"), (QStringList{"1", "2", "7"}));
    int removed = 0;
    for (const QString &dir : backupDirs)
        removed += QFile::exists(dir + "/base.db") ? 0 : 1;
    EXPECT_EQ(removed, 1);
}

} // namespace
