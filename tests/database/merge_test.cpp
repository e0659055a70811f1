// Merge of an older installation's settings file and base database.
#include "CMergerCfgAndDatabase.h"
#include "DataBaseWrap.h"
#include "DbTestSupport.h"
#include "KvSmallDisk.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

class MergeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dbtest::loadPlugins();
        ASSERT_TRUE(dir.isValid());
        current = dbtest::copyTemplate("base.db", dir.path());
        ASSERT_FALSE(current.isEmpty());
        older = dir.path() + "/backup-base.db";
    }
    void TearDown() override
    {
        for (const QString &c : QSqlDatabase::connectionNames())
            dbtest::closeDirect(c);
    }
    // Writes a database as the previous client version left it.
    void makeOlder(const QString &driver, const QString &password, const QStringList &statements)
    {
        ASSERT_TRUE(dbtest::openDirect("make", driver, older, password));
        for (const QString &sql : statements) {
            bool ok = false;
            dbtest::column("make", sql, &ok);
            ASSERT_TRUE(ok) << qPrintable(sql);
        }
        dbtest::closeDirect("make");
    }
    QStringList currentRows(const QString &sql)
    {
        EXPECT_TRUE(dbtest::openDirect("cur", "SQLITECIPHER", current, DataBaseWrap::defaultDatabasePassword()));
        const QStringList rows = dbtest::column("cur", sql);
        dbtest::closeDirect("cur");
        return rows;
    }
    QTemporaryDir dir;
    QString current;
    QString older;
};

// Tables of the previous version: TDevice and TUser before the later columns.
const QStringList kPreviousVersion = {
    "CREATE TABLE TDevice(ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Address TEXT, DeviceID TEXT, IDType INTEGER, "
    "Port INTEGER, User TEXT, Password TEXT, ChannelNum INTEGER, IsVirtualDevice BOOLEAN, FactoryType INTEGER, encode "
    "BOOLEAN, AgreementType TEXT, EquipmentType TEXT, LoginType INTEGER, P2PID TEXT, GroupID INTEGER, SupportFaceOP BOOLEAN)",
    "INSERT INTO TDevice(ID,Name,Address,Port,User,ChannelNum) VALUES(5,'it''s NVR','192.0.2.5',NULL,NULL,16)",
    "CREATE TABLE TGroup(ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, parentID INTEGER DEFAULT 0, GroupType "
    "INTEGER DEFAULT 1, Path TEXT)",
    "INSERT INTO TGroup(ID,Name,parentID,GroupType) VALUES(2,'customgroup',0,10)",
    "INSERT INTO TGroup(ID,Name,parentID,GroupType) VALUES(3,'it''s NVR',0,1)",
    "CREATE TABLE TUserForCMSLogin(Name TEXT)",
    "INSERT INTO TUserForCMSLogin VALUES('remembered')",
    "CREATE TABLE TChannelAlarmConfigOld(ID INTEGER)",
    "INSERT INTO TChannelAlarmConfigOld VALUES(1)",
    "CREATE TABLE TOnlyInOlder(ID INTEGER)",
};

TEST_F(MergeTest, encrypted_backup_of_the_previous_version_is_merged_and_removed)
{
    makeOlder("SQLITECIPHER", DataBaseWrap::defaultDatabasePassword(), kPreviousVersion);
    EXPECT_TRUE(CMergerCfgAndDatabase::MergerDatabase(current, older, true));
    EXPECT_FALSE(QFile::exists(older));

    // Column lists differ: the current TDevice has more columns, which keep their defaults.
    EXPECT_EQ(currentRows("SELECT ID||'|'||Name||'|'||Port||'|'||User||'|'||ChannelNum||'|'||ifnull(WebPort,'NULL') FROM TDevice"),
              QStringList{"5|it's NVR|0||16|NULL"});
    EXPECT_EQ(currentRows("SELECT ID||':'||GroupType FROM TGroup ORDER BY ID"), (QStringList{"2:10", "3:1"}));
    EXPECT_EQ(currentRows("SELECT Name FROM TUserForCMSLogin"), QStringList{"remembered"});
    EXPECT_TRUE(currentRows("SELECT name FROM sqlite_master WHERE name LIKE '%Old%' OR name = 'TOnlyInOlder'").isEmpty());
}

TEST_F(MergeTest, plain_backup_is_merged_too)
{
    makeOlder("QSQLITE", QString(), {"CREATE TABLE TUserForCMSLogin(Name TEXT)", "INSERT INTO TUserForCMSLogin VALUES('p')"});
    EXPECT_TRUE(CMergerCfgAndDatabase::MergerDatabase(current, older, true));
    EXPECT_EQ(currentRows("SELECT Name FROM TUserForCMSLogin"), QStringList{"p"});
    EXPECT_FALSE(QFile::exists(older));
}

TEST_F(MergeTest, failed_table_reports_false_and_keeps_the_backup)
{
    struct Case {
        const char *name;
        QStringList statements;
    };
    const Case cases[] = {
        {"extra column", {"CREATE TABLE TUserForCMSLogin(Name TEXT, Extra TEXT)", "INSERT INTO TUserForCMSLogin VALUES('a','b')"}},
        {"key clash", {"CREATE TABLE TCruisePlan(ID INTEGER PRIMARY KEY, Name TEXT, bDefault BOOLEAN)",
                       "INSERT INTO TCruisePlan VALUES(1,'a',0)", "INSERT INTO TCruisePlan VALUES(1,'b',0)"}},
    };
    for (const Case &c : cases) {
        QFile::remove(older);
        current = dbtest::copyTemplate("base.db", dir.path());
        if (QLatin1String(c.name) == QLatin1String("key clash")) {
            // Two rows with one key cannot be made in one table; clash with the current file instead.
            ASSERT_TRUE(dbtest::openDirect("cur", "SQLITECIPHER", current, DataBaseWrap::defaultDatabasePassword()));
            dbtest::column("cur", "INSERT INTO TCruisePlan(ID,Name) VALUES(1,'current')");
            dbtest::closeDirect("cur");
            makeOlder("SQLITECIPHER", DataBaseWrap::defaultDatabasePassword(), c.statements.mid(0, 2));
        } else {
            makeOlder("SQLITECIPHER", DataBaseWrap::defaultDatabasePassword(), c.statements);
        }
        const QByteArray backup = dbtest::fileBytes(older);
        EXPECT_FALSE(CMergerCfgAndDatabase::MergerDatabase(current, older, true)) << c.name;
        EXPECT_EQ(dbtest::fileBytes(older), backup) << c.name;
    }
}

TEST_F(MergeTest, unreadable_backup_merges_nothing_and_is_kept)
{
    makeOlder("SQLITECIPHER", "some other key", {"CREATE TABLE TUserForCMSLogin(Name TEXT)",
                                                  "INSERT INTO TUserForCMSLogin VALUES('x')"});
    const QByteArray before = dbtest::fileBytes(current);
    EXPECT_TRUE(CMergerCfgAndDatabase::MergerDatabase(current, older, true));
    EXPECT_TRUE(QFile::exists(older));
    EXPECT_EQ(dbtest::fileBytes(current), before);

    QFile garbage(dir.path() + "/garbage.db");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    EXPECT_TRUE(CMergerCfgAndDatabase::MergerDatabase(current, garbage.fileName(), true));
    EXPECT_TRUE(QFile::exists(garbage.fileName()));
    EXPECT_TRUE(CMergerCfgAndDatabase::MergerDatabase(current, dir.path() + "/missing.db", true));
}

TEST_F(MergeTest, null_values_become_zero_or_empty_text)
{
    makeOlder("QSQLITE", QString(),
              {"CREATE TABLE TDevForCMSLogin(ID INTEGER PRIMARY KEY, IP TEXT, Port INTEGER, User TEXT, Password TEXT, "
               "RemeberPwd BOOLEAN, LastLogin BOOLEAN, newP2PID TEXT, realport INTEGER, WebPort INTEGER, MediaPort "
               "INTEGER, LoginPortType INTEGER)",
               "INSERT INTO TDevForCMSLogin(ID,IP) VALUES(1,NULL)"});
    ASSERT_TRUE(CMergerCfgAndDatabase::MergerDatabase(current, older, true));
    EXPECT_EQ(currentRows("SELECT quote(IP)||','||quote(Port)||','||quote(RemeberPwd) FROM TDevForCMSLogin"),
              QStringList{"'',0,''"});
}

struct SettingsCase {
    const char *name;
    QMap<QString, QVariant> currentValues;
    QMap<QString, QVariant> olderValues;
    QMap<QString, QVariant> expected;
};

class SettingsMerge : public ::testing::TestWithParam<SettingsCase>
{
};

TEST_P(SettingsMerge, takes_missing_keys_and_a_matching_language)
{
    const SettingsCase &c = GetParam();
    QTemporaryDir d;
    const QString cur = d.path() + "/client.ini";
    const QString old = d.path() + "/old.ini";
    {
        QSettings a(cur, QSettings::IniFormat);
        for (auto it = c.currentValues.begin(); it != c.currentValues.end(); ++it)
            a.setValue(it.key(), it.value());
        QSettings b(old, QSettings::IniFormat);
        for (auto it = c.olderValues.begin(); it != c.olderValues.end(); ++it)
            b.setValue(it.key(), it.value());
    }
    EXPECT_TRUE(CMergerCfgAndDatabase::MergerConfig(cur, old, true));
    EXPECT_FALSE(QFile::exists(old));
    QSettings result(cur, QSettings::IniFormat);
    for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
        EXPECT_EQ(result.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
}

const QString kLang = "function-customize/LanguageCurrent";
const QString kMask = "function-customize/LanguageMask";

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsMerge,
    ::testing::Values(
        SettingsCase{"missing_key_copied_present_key_kept",
                     {{"gen/a", "cur"}},
                     {{"gen/a", "old"}, {"gen/b", "it's"}},
                     {{"gen/a", "cur"}, {"gen/b", "it's"}}},
        SettingsCase{"language_within_mask_taken", {{kMask, 6}, {kLang, 2}}, {{kLang, 4}}, {{kLang, "4"}}},
        SettingsCase{"language_outside_mask_kept", {{kMask, 6}, {kLang, 2}}, {{kLang, 8}}, {{kLang, "2"}}},
        SettingsCase{"no_mask_counts_as_one", {{kLang, 2}}, {{kLang, 1}}, {{kLang, "1"}}}),
    [](const ::testing::TestParamInfo<SettingsCase> &info) { return std::string(info.param.name); });

// The older installation's keys that the settings file's disk cannot take
// (512 KiB, 36 KiB free, the merged file twice the size of the current
// one, where QSettings' own sync reports no fault and leaves a cut file):
// the merge says it failed, the settings file stays byte for byte and the
// backup stays; with room the next start merges and then removes it.
TEST(SettingsMergeDisk, a_settings_file_the_disk_cannot_take_keeps_both_files)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    QTemporaryDir d;
    const QString disk = d.path() + "/disk";
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 512 << 10, &error)) << error.toStdString();
    const QString cur = disk + "/client.ini";
    const QString old = d.path() + "/old.ini";
    {
        QSettings a(cur, QSettings::IniFormat);
        QSettings b(old, QSettings::IniFormat);
        for (int i = 0; i < 1000; ++i) {
            a.setValue(QStringLiteral("gen/k%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("current %1").arg(i));
            b.setValue(QStringLiteral("old/k%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("older %1").arg(i));
        }
    }
    const QByteArray before = kvtest::fileBytes(cur);
    const QByteArray backup = kvtest::fileBytes(old);
    ASSERT_TRUE(kvtest::fillDisk(disk, 36 << 10));
    EXPECT_FALSE(CMergerCfgAndDatabase::MergerConfig(cur, old, true));
    EXPECT_EQ(kvtest::fileBytes(cur), before);
    EXPECT_EQ(kvtest::fileBytes(old), backup);
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), (QStringList{".filler", "client.ini"}));

    ASSERT_TRUE(QFile::remove(disk + "/.filler"));
    EXPECT_TRUE(CMergerCfgAndDatabase::MergerConfig(cur, old, true));
    EXPECT_FALSE(QFile::exists(old));
    QSettings result(cur, QSettings::IniFormat);
    EXPECT_EQ(result.allKeys().size(), 2000);
    EXPECT_EQ(result.value("old/k0999").toString(), QStringLiteral("older 999"));
    EXPECT_EQ(result.value("gen/k0999").toString(), QStringLiteral("current 999"));
}

TEST(SettingsMergeMissing, absent_older_file_is_no_error)
{
    QTemporaryDir d;
    EXPECT_TRUE(CMergerCfgAndDatabase::MergerConfig(d.path() + "/a.ini", d.path() + "/none.ini", true));
}

} // namespace
