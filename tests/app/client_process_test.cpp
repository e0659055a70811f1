// Starts the built client in a throw-away installation and watches what it
// does, as an operator's machine would see it. The installations hold the
// full client with its administrator logged in automatically (seeded by
// seed_install), unless a test says otherwise.
#include "KvTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

constexpr int kStartTimeoutMs = 60000;

class ClientProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(install.isValid());
        ASSERT_TRUE(QFileInfo(install.programPath()).isExecutable()) << install.programPath().toStdString();
        // Info lines on, so the test can see how far start-up came.
        ASSERT_TRUE(install.writeAppFile("debug.ini", "[function-customize]\nInfoMsg=true\n"));
    }

    void TearDown() override
    {
        for (QProcess *p : processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(kvtest::deadlineMs(5000));
            }
            delete p;
        }
    }

    QProcess *start()
    {
        auto *p = new QProcess;
        QProcessEnvironment env = install.environment();
        // The instance socket lives in the temporary folder: tests never meet
        // a client the developer is running.
        env.insert("TMPDIR", install.root());
        // A slow build (sanitizers) gets the client's waits less compressed:
        // at a hundredth the start-up's 600 s limit for the services is 6 s,
        // less than such a client needs to load them.
        env.insert("KV_TIME_SCALE", QString::number(qMax(1, 100 / kvtest::slowdown())));
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(install.appDir());
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(install.programPath(), QStringList());
        processes.append(p);
        return p;
    }

    // Accounts only (seed_install --no-device); `extra`: more of its options.
    void seedAccounts(const QStringList &extra = {})
    {
        QProcess seed;
        seed.setProcessChannelMode(QProcess::MergedChannels);
        seed.start(QCoreApplication::applicationDirPath() + QStringLiteral("/seed_install"),
                   QStringList{QStringLiteral("--app"), install.appDir(), QStringLiteral("--no-device"),
                               QStringLiteral("--program"), kvtest::programName()} +
                       extra);
        ASSERT_TRUE(seed.waitForFinished(kvtest::deadlineMs(kStartTimeoutMs)));
        const QByteArray seeded = seed.readAll();
        ASSERT_EQ(seed.exitCode(), 0) << seeded.constData();
        ASSERT_TRUE(seeded.contains("seeded accounts")) << seeded.constData();
    }

    static bool waitForOutput(QProcess *p, const QByteArray &text, QByteArray *all)
    {
        return kvtest::waitUntil([&] {
            all->append(p->readAll());
            return all->contains(text) || p->state() == QProcess::NotRunning;
        }, kStartTimeoutMs) && all->contains(text);
    }

    kvtest::TempInstall install{true};
    QList<QProcess *> processes;
};

} // namespace

TEST_F(ClientProcess, first_start_reaches_the_main_window_and_a_second_start_exits_with_zero)
{
    ASSERT_NO_FATAL_FAILURE(seedAccounts());
    QProcess *first = start();
    QByteArray out;
    ASSERT_TRUE(waitForOutput(first, "main window shown", &out)) << out.constData();

    // The databases were copied from their templates, readable by the owner only.
    for (const char *n : {"base.db", "Alarm.db", "Local.db"}) {
        const QFileInfo db(install.appDir() + "/sqldatabase/" + n);
        EXPECT_TRUE(db.exists()) << n;
        EXPECT_EQ(db.permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser) << n;
    }

    QProcess *second = start();
    ASSERT_TRUE(second->waitForFinished(kvtest::deadlineMs(kStartTimeoutMs)));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    // It ended before reading its debug switches or touching anything.
    EXPECT_FALSE(second->readAll().contains("qapp path"));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(ClientProcess, missing_settings_file_is_restored_from_its_mirror)
{
    const QString program = kvtest::programName();
    ASSERT_NO_FATAL_FAILURE(seedAccounts());
    // Only the copy is left, holding what the seed wrote and one more key.
    ASSERT_TRUE(QFile::remove(install.appDir() + "/" + program.toLower() + ".ini"));
    ASSERT_TRUE(install.writeAppFile(program + "Ex.ini",
                                     "[gen]\ncpuThreshold=70\n[function-customize]\ncomplete_version=true\n"));
    QProcess *client = start();
    QByteArray out;
    ASSERT_TRUE(waitForOutput(client, "main window shown", &out)) << out.constData();
    // The settings file is the program name in lower case.
    QSettings restored(install.appDir() + "/" + program.toLower() + ".ini", QSettings::IniFormat);
    EXPECT_EQ(restored.value("gen/cpuThreshold").toInt(), 70);
}

TEST_F(ClientProcess, settings_file_is_mirrored_when_the_copy_is_missing)
{
    const QString program = kvtest::programName();
    ASSERT_NO_FATAL_FAILURE(seedAccounts());
    ASSERT_TRUE(install.writeAppFile(program.toLower() + ".ini",
                                     "[gen]\ncpuThreshold=60\n[function-customize]\ncomplete_version=true\n"));
    QProcess *client = start();
    QByteArray out;
    ASSERT_TRUE(waitForOutput(client, "main window shown", &out)) << out.constData();
    QSettings mirror(install.appDir() + "/" + program + "Ex.ini", QSettings::IniFormat);
    EXPECT_EQ(mirror.value("gen/cpuThreshold").toInt(), 60);
}

TEST_F(ClientProcess, missing_database_template_ends_start_up_with_minus_one)
{
    ASSERT_TRUE(QFile::remove(install.appDir() + "/Local.db"));
    QProcess *client = start();
    ASSERT_TRUE(client->waitForFinished(kvtest::deadlineMs(kStartTimeoutMs)));
    EXPECT_EQ(client->exitCode(), 255);
    EXPECT_FALSE(client->readAll().contains("main window shown"));
}

// Without the automatic login (or without local accounts at all) start-up
// stops at the login dialog.
class ClientLoginAsked : public ClientProcess, public ::testing::WithParamInterface<const char *> {};

TEST_P(ClientLoginAsked, start_up_stops_at_the_login_dialog)
{
    ASSERT_NO_FATAL_FAILURE(seedAccounts({QString::fromLatin1(GetParam())}));
    QProcess *client = start();
    QByteArray out;
    ASSERT_TRUE(waitForOutput(client, "login dialog shown", &out)) << out.constData();
    EXPECT_FALSE(out.contains("main window shown"));
    EXPECT_EQ(client->state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ClientLoginAsked, ::testing::Values("--no-accounts", "--login-dialog"));
