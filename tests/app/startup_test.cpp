#include "DataBaseWrap.h"
#include "KvAppSettings.h"
#include "KvStartup.h"
#include "KvTestSupport.h"
#include "KvNet.h"
#include "KvPlayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cstdlib>

using kvstartup::parseScaleArgument;

TEST(StartupScale, applies_only_in_the_allowed_ranges)
{
    struct Row { QStringList args; bool apply; const char *text; };
    const Row rows[] = {
        {{"x:1.1"}, true, "1.1"},   // 1.1f lies just above the double 1.1
        {{"x:0.8"}, false, ""},     // 0.8f lies just above the double 0.8
        {{"x:0.1"}, true, "0.1"},
        {{"x:2"}, true, "2"},
        {{"x:0.5"}, true, "0.5"},
        {{"x:1.0"}, false, ""},
        {{"x:0.9"}, false, ""},
        {{"x:0.05"}, false, ""},
        {{"x:abc"}, false, ""},
        {{"x:"}, false, ""},
        {{"2.0"}, false, ""},              // no colon
        {{"x:2.0", "y:2.0"}, false, ""},   // two arguments
        {{}, false, ""},
        {{"x:2.0:9"}, true, "2.0"},        // parts after the second are ignored
        {{"anything:1.5"}, true, "1.5"},   // the text before the colon is not examined
    };
    for (const Row &r : rows) {
        const auto s = parseScaleArgument(r.args);
        EXPECT_EQ(s.apply, r.apply) << r.args.join(' ').toStdString();
        if (r.apply) {
            EXPECT_EQ(s.text, QString(r.text));
        }
    }
}

TEST(StartupWebEngine, root_switches_the_sandbox_off_unless_the_environment_decides)
{
    const QByteArray kept = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    const bool wasSet = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    EXPECT_FALSE(kvstartup::allowWebEngineAsRoot(false));
    EXPECT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
    EXPECT_TRUE(kvstartup::allowWebEngineAsRoot(true));
    EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), QByteArray("1"));
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "0"); // the operator's own choice stays
    EXPECT_FALSE(kvstartup::allowWebEngineAsRoot(true));
    EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), QByteArray("0"));
    if (wasSet)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", kept);
    else
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
}

TEST(StartupDebugSwitches, read_from_file_or_all_off)
{
    kvtest::TempInstall install;
    const auto none = kvstartup::readDebugSwitches(install.appDir() + "/debug.ini");
    EXPECT_FALSE(none.fileFound);
    EXPECT_FALSE(none.debug || none.info || none.warning);

    ASSERT_TRUE(install.writeAppFile("debug.ini",
        "[function-customize]\nDebugMsg=true\nInfoMsg=false\nWarnMsg=1\n"));
    const auto s = kvstartup::readDebugSwitches(install.appDir() + "/debug.ini");
    EXPECT_TRUE(s.fileFound);
    EXPECT_TRUE(s.debug);
    EXPECT_FALSE(s.info);
    EXPECT_TRUE(s.warning);
}

TEST(StartupLanguage, table_rows_and_fallback)
{
    KvAppSettings &editions = *KvAppSettings::instance();
    struct Row { uint bit; const char *code; const char *file; const char *qm; };
    const Row rows[] = {
        {1, "ENU", "/Language/ENU.xml", ""},
        {1024, "ENU", "/Language/ENU.xml", ""},
        {3, "ENU", "/Language/ENU.xml", ""},
        {0, "ENU", "/Language/ENU.xml", ""},
        {16, "UKA", "/Language/UKR.xml", "/qt_ru.qm"},
        {512, "ESN", "/Language/SPA.xml", "/qt_sp.qm"},
        {16384, "PTG", "/Language/PTG.xml", ""},
        {4194304, "VIE", "/Language/VNU.xml", ""},
    };
    for (const Row &r : rows) {
        const auto c = kvstartup::chooseLanguage(r.bit, editions);
        EXPECT_EQ(c.code, QString(r.code)) << r.bit;
        EXPECT_EQ(c.file, QString(r.file)) << r.bit;
        EXPECT_EQ(c.qtTranslation, QString(r.qm)) << r.bit;
    }
    // Languages without a plain file always use an edition file.
    EXPECT_TRUE(kvstartup::chooseLanguage(131072, editions).file.startsWith("/Language/JPN_"));
    EXPECT_TRUE(kvstartup::chooseLanguage(1048576, editions).file.startsWith("/Language/ARA_"));
}

TEST(StartupLanguage, an_editions_own_file_is_taken_when_it_is_installed)
{
    kvtest::TempInstall install;
    KvAppSettings editions;
    editions.company = QStringLiteral("Quarn");
    // Nothing of the edition's own installed: the plain files.
    EXPECT_EQ(kvstartup::chooseLanguage(4, editions, install.appDir()).file, QString("/Language/RUS.xml"));
    ASSERT_TRUE(install.writeAppFile("Language/RUS_QUARN.xml", "<strings><string>a</string></strings>"));
    ASSERT_TRUE(install.writeAppFile("Language/CHT_QUARN.xml", "<strings><string>a</string></strings>"));
    const auto rus = kvstartup::chooseLanguage(4, editions, install.appDir());
    EXPECT_EQ(rus.file, QString("/Language/RUS_QUARN.xml"));
    EXPECT_EQ(rus.code, QString("RUS"));
    EXPECT_EQ(rus.qtTranslation, QString("/qt_ru.qm"));
    // The prefix is the language's, whatever follows it in the plain name.
    EXPECT_EQ(kvstartup::chooseLanguage(65536, editions, install.appDir()).file, QString("/Language/CHT_QUARN.xml"));
    // Another language of the same edition without a file of its own.
    EXPECT_EQ(kvstartup::chooseLanguage(8, editions, install.appDir()).file, QString("/Language/DEU.xml"));
    // Another edition does not see it; a value outside the table stays English.
    editions.company = QStringLiteral("Sorvik");
    EXPECT_EQ(kvstartup::chooseLanguage(4, editions, install.appDir()).file, QString("/Language/RUS.xml"));
    editions.company = QStringLiteral("Quarn");
    EXPECT_EQ(kvstartup::chooseLanguage(1024, editions, install.appDir()).file, QString("/Language/ENU.xml"));
}

namespace {
QJsonObject parse(const QByteArray &json) { return QJsonDocument::fromJson(json).object(); }
} // namespace

TEST(StartupNetworkParameters, decoder_count_rules)
{
    auto p = kvstartup::networkParameters(false, "/d", true, 300, "/cache");
    EXPECT_TRUE(p.isEmpty());

    p = kvstartup::networkParameters(true, "/app/Documents", true, 300, "/cache");
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(parse(p[0]).value("mirad p2p directory").toString(), "/app/Documents");

    p = kvstartup::networkParameters(false, "/d", true, 256, "/cache");
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(parse(p[0]).value("max hardware decode num").toInt(), 256);
    EXPECT_EQ(parse(p[0]).value("enable hw render").toBool(), true);
    EXPECT_EQ(parse(p[0]).value("cache_directory").toString(), "/cache");

    p = kvstartup::networkParameters(false, "/d", false, 300, "/cache");
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(parse(p[0]).value("max hardware decode num").toInt(), 0);

    EXPECT_TRUE(kvstartup::networkParameters(false, "/d", true, -1, "/c").isEmpty());

    p = kvstartup::networkParameters(true, "/d", false, 0, "/c");
    ASSERT_EQ(p.size(), 2);
    EXPECT_TRUE(parse(p[0]).contains("mirad p2p directory"));
    EXPECT_TRUE(parse(p[1]).contains("max hardware decode num"));
}

class StartupDatabases : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const char *n : {"base", "Alarm", "Local"})
            DataBaseWrap::releaseDB(n);
    }
    kvtest::TempInstall install;

    void writeTemplates()
    {
        for (const char *n : {"base.db", "Alarm.db", "Local.db"})
            ASSERT_TRUE(install.writeAppFile(n, QByteArray("template ") + n));
    }
};

TEST_F(StartupDatabases, first_start_copies_every_template_owner_only_and_marks_base_new)
{
    writeTemplates();
    ASSERT_EQ(kvstartup::prepareDatabases(install.appDir(), install.homeDir() + "/nobackup"), 0);
    for (const char *n : {"base.db", "Alarm.db", "Local.db"}) {
        const QString path = install.appDir() + "/sqldatabase/" + n;
        ASSERT_TRUE(QFileInfo::exists(path)) << n;
        EXPECT_EQ(QFileInfo(path).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser) << n;
    }
    EXPECT_TRUE(DataBaseWrap::getSqlDB("base")->pwdExist());
    EXPECT_EQ(DataBaseWrap::getSqlDB("Alarm")->dbPath(), install.appDir() + "/sqldatabase/Alarm.db");
    EXPECT_FALSE(DataBaseWrap::getSqlDB("Alarm")->pwdExist());
}

TEST_F(StartupDatabases, existing_database_is_kept_and_not_marked_new)
{
    writeTemplates();
    ASSERT_TRUE(install.writeAppFile("sqldatabase/base.db", "my data"));
    ASSERT_EQ(kvstartup::prepareDatabases(install.appDir(), install.homeDir() + "/nobackup"), 0);
    QFile f(install.appDir() + "/sqldatabase/base.db");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "my data");
    EXPECT_FALSE(DataBaseWrap::getSqlDB("base")->pwdExist());
}

TEST_F(StartupDatabases, missing_template_fails_with_minus_one)
{
    ASSERT_TRUE(install.writeAppFile("base.db", "t"));
    ASSERT_TRUE(install.writeAppFile("Alarm.db", "t"));
    EXPECT_EQ(kvstartup::prepareDatabases(install.appDir(), install.homeDir() + "/nobackup"), -1);
}

TEST_F(StartupDatabases, unmerged_backup_is_never_deleted)
{
    writeTemplates();
    QDir().mkpath(install.homeDir() + "/backup");
    QFile backup(install.homeDir() + "/backup/base.db");
    ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
    backup.write("old data");
    backup.close();
    ASSERT_EQ(kvstartup::prepareDatabases(install.appDir(), install.homeDir() + "/backup"), 0);
    EXPECT_TRUE(QFileInfo::exists(install.homeDir() + "/backup/base.db"));
    EXPECT_TRUE(QFileInfo::exists(install.appDir() + "/sqldatabase/base.db"));
}

TEST(StartupExitGuard, releases_the_device_libraries_only_when_no_shutdown_did)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Libraries set up and the program left with exit(): the guard registered
    // at exit releases them and the process still ends with its own code.
    EXPECT_EXIT(
        {
            s_global_init_lib = 0;
            KvNetInit();
            KvPlayInitPlayLib(4, 0, nullptr);
            std::exit(7);
        },
        ::testing::ExitedWithCode(7), "");
    // Called directly: once while the flag says set up, never again.
    EXPECT_EXIT(
        {
            s_global_init_lib = 0;
            KvNetInit();
            kvExitGuard();
            const bool released = s_global_init_lib == 1;
            kvExitGuard();
            std::_Exit(released && s_global_init_lib == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
