// The start-up seams of the built client: the client starts as an operator's
// does (main and every installer it runs), with the seam probe loaded; once
// its main window is shown the probe writes what each Env or Hooks seam is
// and ends it. startup_seams_check.py then reads the sources for every
// default that does nothing or returns a stand-in value and fails for each
// one still in place that startup_seams_left_empty.txt does not list with
// its reason.
#include "KvCommaLocale.h"
#include "KvSmallDisk.h"
#include "KvTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <iostream>

// Named, not anonymous: the test program builds its sources in unity batches.
namespace startup_seams_check {

constexpr int kClientTimeoutMs = 90000;
constexpr int kCheckTimeoutMs = 120000;

QString productRoot() { return QDir::cleanPath(kvtest::sourceDir() + QStringLiteral("/..")); }

// Runs the check on a report; its output and exit code.
struct Check {
    int exitCode = -1;
    QString output;
};

Check runCheck(const QString &report, const QString &list)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(qEnvironmentVariable("KV_PYTHON", QStringLiteral("python3")),
            {productRoot() + QStringLiteral("/tests/app/startup_seams_check.py"), QStringLiteral("--root"),
             productRoot(), QStringLiteral("--report"), report, QStringLiteral("--list"), list});
    Check c;
    if (!p.waitForStarted(kvtest::deadlineMs(10000)) || !p.waitForFinished(kvtest::deadlineMs(kCheckTimeoutMs))) {
        p.kill();
        p.waitForFinished();
        c.output = QStringLiteral("the check did not finish");
        return c;
    }
    c.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    c.output = QString::fromUtf8(p.readAll());
    return c;
}

QString listFile() { return productRoot() + QStringLiteral("/tests/app/startup_seams_left_empty.txt"); }

// What the probe wrote of a client started as an operator starts it, with
// extra in its environment; the report's lines by seam.
struct ProbeRun {
    bool ran = false;
    int exitCode = -1; // -1 also for a crash
    QString report; // the report's path
    QByteArray output;
};

ProbeRun runClientWithProbe(const kvtest::TempInstall &install, const QProcessEnvironment &extra)
{
    ProbeRun run;
    const QString probe = qEnvironmentVariable("KV_SEAM_PROBE");
    {
        QProcess seed;
        seed.setProcessChannelMode(QProcess::MergedChannels);
        seed.start(QCoreApplication::applicationDirPath() + QStringLiteral("/seed_install"),
                   {QStringLiteral("--app"), install.appDir(), QStringLiteral("--no-device"),
                    QStringLiteral("--program"), kvtest::programName()});
        if (!seed.waitForFinished(kvtest::deadlineMs(kClientTimeoutMs)) || seed.exitCode() != 0) {
            run.output = "seed_install failed: " + seed.readAll();
            return run;
        }
    }
    run.report = install.root() + QStringLiteral("/seams.txt");
    QProcess client;
    QProcessEnvironment env = install.environment();
    env.insert(QStringLiteral("TMPDIR"), install.root());
    env.insert(QStringLiteral("LD_PRELOAD"), probe);
    env.insert(QStringLiteral("KV_SEAM_REPORT"), run.report);
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    client.setProcessEnvironment(env);
    client.setWorkingDirectory(install.appDir());
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(install.programPath(), QStringList());
    run.ran = client.waitForFinished(kvtest::deadlineMs(kClientTimeoutMs));
    run.output = client.readAll();
    if (run.ran && client.exitStatus() == QProcess::NormalExit)
        run.exitCode = client.exitCode();
    if (!run.ran) {
        client.kill();
        client.waitForFinished();
    }
    return run;
}

// The value of one line of a probe report; empty when it has none.
QString reportValue(const QString &report, const QString &seam)
{
    QFile f(report);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (line.section(QLatin1Char('\t'), 0, 0) == seam)
            return line.section(QLatin1Char('\t'), 1);
    return QString();
}

} // namespace startup_seams_check

using namespace startup_seams_check;

TEST(StartupSeams, every_seam_left_at_a_default_that_does_nothing_is_listed_with_its_reason)
{
    const QString probe = qEnvironmentVariable("KV_SEAM_PROBE");
    ASSERT_TRUE(QFileInfo(probe).isFile()) << "the seam probe library: " << probe.toStdString();
    kvtest::TempInstall install(true);
    ASSERT_TRUE(install.isValid());
    ASSERT_TRUE(install.writeAppFile("debug.ini", "[function-customize]\nInfoMsg=true\n"));
    const ProbeRun run = runClientWithProbe(install, QProcessEnvironment());
    ASSERT_TRUE(run.ran) << "the client did not reach its main window:\n" << run.output.constData();
    ASSERT_TRUE(QFileInfo(run.report).size() > 0) << "no seam report:\n" << run.output.constData();

    const Check check = runCheck(run.report, listFile());
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    // What the check found, for the reader of the log.
    std::cout << check.output.toStdString();
}

// A client started in a language that writes numbers with a decimal comma
// (the application object takes the operator's locale for the C library
// too) still reads and writes numbers with a '.' once main has set it up.
TEST(StartupSeams, a_client_started_in_a_comma_decimal_locale_keeps_the_point_for_numbers)
{
    const QString probe = qEnvironmentVariable("KV_SEAM_PROBE");
    ASSERT_TRUE(QFileInfo(probe).isFile()) << "the seam probe library: " << probe.toStdString();
    {
        kvtest::CommaDecimalLocale de;
        ASSERT_TRUE(de.active()) << kvtest::commaLocaleName() << " is not installed: run scripts/setup.sh";
    }
    kvtest::TempInstall install(true);
    ASSERT_TRUE(install.isValid());
    QProcessEnvironment german;
    german.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(kvtest::commaLocaleName()));
    german.insert(QStringLiteral("LANG"), QString::fromLatin1(kvtest::commaLocaleName()));
    const ProbeRun run = runClientWithProbe(install, german);
    ASSERT_TRUE(run.ran) << "the client did not reach its main window:\n" << run.output.constData();
    EXPECT_EQ(reportValue(run.report, QStringLiteral("decimal point")).toStdString(), ".")
        << run.output.constData();
}

// The files that go with the settings, as their readers name them in a
// client started as an operator starts it: all in the configuration folder,
// the settings file's, which start-up puts beside the program.
TEST(StartupSeams, the_files_that_go_with_the_settings_lie_in_the_settings_folder)
{
    const QString probe = qEnvironmentVariable("KV_SEAM_PROBE");
    ASSERT_TRUE(QFileInfo(probe).isFile()) << "the seam probe library: " << probe.toStdString();
    kvtest::TempInstall install(true);
    ASSERT_TRUE(install.isValid());
    const ProbeRun run = runClientWithProbe(install, QProcessEnvironment());
    ASSERT_TRUE(run.ran) << "the client did not reach its main window:\n" << run.output.constData();
    const QString folder = QDir(install.appDir()).absolutePath();
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/lumivest.ini"))) << "the settings file is beside the program";
    const struct {
        const char *line;
        QString expected;
    } rows[] = {
        {"configuration folder", folder},
        {"e-map folder", folder + QStringLiteral("/E-Map")},
        {"layout file", folder + QStringLiteral("/screen.xml")},
        {"spoken texts folder", folder + QStringLiteral("/AudioFile")},
    };
    for (const auto &row : rows)
        EXPECT_EQ(reportValue(run.report, QLatin1String(row.line)).toStdString(), row.expected.toStdString())
            << row.line << "\n" << run.output.constData();
}

// The operator closes the main window as soon as it shows and confirms:
// start-up's last steps still run events then (the splash screen waits for
// the window), so the windows close before the event loop runs. The client
// still ends by itself with 0, and at its end the spoken-text folder beside
// the settings file is gone.
TEST(StartupSeams, a_close_confirmed_as_soon_as_the_main_window_shows_ends_the_client)
{
    const QString probe = qEnvironmentVariable("KV_SEAM_PROBE");
    ASSERT_TRUE(QFileInfo(probe).isFile()) << "the seam probe library: " << probe.toStdString();
    kvtest::TempInstall install(true);
    ASSERT_TRUE(install.isValid());
    ASSERT_TRUE(install.writeAppFile("debug.ini", "[function-customize]\nInfoMsg=true\n"));
    QProcessEnvironment close;
    close.insert(QStringLiteral("KV_SEAM_CLOSE"), QStringLiteral("1"));
    const ProbeRun run = runClientWithProbe(install, close);
    ASSERT_TRUE(run.ran) << "the client did not end after the confirmed close:\n" << run.output.constData();
    EXPECT_EQ(run.exitCode, 0) << run.output.constData();
    const QString spoken = QDir(install.appDir()).absolutePath() + QStringLiteral("/AudioFile");
    // The report made the spoken-text manager, and with it its folder.
    EXPECT_EQ(reportValue(run.report, QStringLiteral("spoken texts folder")).toStdString(), spoken.toStdString());
    EXPECT_FALSE(QFileInfo::exists(spoken)) << "the spoken-text folder outlived the client";
}

// The English text of a string id, as the client shows it.
QString englishText(int id)
{
    QFile f(productRoot() + QStringLiteral("/resources/language/strings_en.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray key = QByteArray::number(id) + '\t';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return QString::fromUtf8(line.mid(key.size()));
    return QString();
}

// The fisheye settings of a window stored when its renderer goes, in the
// player's cache folder on a disk that has no room left: the client started
// as an operator starts it (main and its installers) tells the operator that
// they were not saved and that the folder's disk is full, where the failure
// went without a word; nothing of the file is left on the disk.
TEST(StartupSeams, fisheye_settings_a_full_disk_cannot_take_are_told_by_the_started_client)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString probe = qEnvironmentVariable("KV_SEAM_PROBE");
    ASSERT_TRUE(QFileInfo(probe).isFile()) << "the seam probe library: " << probe.toStdString();
    kvtest::TempInstall install(true);
    ASSERT_TRUE(install.isValid());
    const QString cache = install.root() + QStringLiteral("/cache");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(cache, 1 << 20, &error)) << error.toStdString();
    ASSERT_TRUE(kvtest::fillDisk(cache, 0));
    QProcessEnvironment fisheye;
    fisheye.insert(QStringLiteral("KV_SEAM_FISHEYE"), cache);
    fisheye.insert(QStringLiteral("KV_SEAM_NOTICE_MS"), QString::number(kvtest::deadlineMs(20000)));
    const ProbeRun run = runClientWithProbe(install, fisheye);
    ASSERT_TRUE(run.ran) << "the client did not reach its main window:\n" << run.output.constData();
    const QString notice = reportValue(run.report, QStringLiteral("fisheye notice"));
    ASSERT_NE(notice, QStringLiteral("(no GL surface)")) << run.output.constData();
    const QString notSaved = englishText(4441);
    ASSERT_FALSE(notSaved.isEmpty());
    EXPECT_TRUE(notice.startsWith(notSaved + QStringLiteral("\\n"))) << notice.toStdString() << "\n"
                                                                       << run.output.constData();
    EXPECT_TRUE(notice.endsWith(QStringLiteral("cache ") + englishText(1130))) << notice.toStdString();
    EXPECT_EQ(QDir(cache).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral(".filler")});
}

// The comparison itself, on a made-up report: a default still in place and
// unlisted fails naming it; one that an installer replaced passes; a listed
// one that is replaced fails as stale.
TEST(StartupSeams, the_check_names_a_default_no_installer_replaced)
{
    kvtest::TempInstall install;
    const QString report = install.root() + QStringLiteral("/seams.txt");
    const QString list = install.root() + QStringLiteral("/left_empty.txt");
    // The real sources' defaults, every one reported as still in place.
    QProcess inv;
    inv.start(qEnvironmentVariable("KV_PYTHON", QStringLiteral("python3")),
              {productRoot() + QStringLiteral("/tests/app/startup_seams_check.py"), QStringLiteral("--root"),
               productRoot(), QStringLiteral("--inventory")});
    ASSERT_TRUE(inv.waitForFinished(kvtest::deadlineMs(kCheckTimeoutMs)));
    const QStringList seams = QString::fromUtf8(inv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(seams.size(), 20);
    QString lines;
    for (int i = 0; i < seams.size(); ++i) {
        const QStringList f = seams.at(i).split(QLatin1Char('\t'));
        QString what;
        if (f.value(1) == QLatin1String("virtual"))
            what = i == 0 ? QStringLiteral("override KvAppHooks") : QStringLiteral("base");
        else if (i == 0)
            what = QStringLiteral("install()::{lambda()#1}");
        else
            what = f.value(1) == QLatin1String("empty") ? QStringLiteral("empty")
                                                        : f.value(3) + QStringLiteral("()::{lambda()#1}");
        lines += f.first() + QLatin1Char('\t') + what + QLatin1Char('\n');
    }
    {
        QFile f(report);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.toUtf8());
    }
    QString listed;
    const QString first = seams.first().section(QLatin1Char('\t'), 0, 0);
    const QString second = seams.at(1).section(QLatin1Char('\t'), 0, 0);
    for (const QString &s : seams.mid(2))
        listed += s.section(QLatin1Char('\t'), 0, 0) + QStringLiteral(" | a reason long enough to be one\n");
    listed += first + QStringLiteral(" | listed, but an installer replaces it\n");
    {
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(listed.toUtf8());
    }
    const Check check = runCheck(report, list);
    EXPECT_EQ(check.exitCode, 1) << check.output.toStdString();
    EXPECT_TRUE(check.output.contains(QStringLiteral("FAIL ") + second + QStringLiteral(": still its default")))
        << check.output.toStdString();
    EXPECT_TRUE(check.output.contains(QStringLiteral("FAIL ") + first + QStringLiteral(": replaced at start-up")))
        << check.output.toStdString();
    EXPECT_EQ(check.output.count(QStringLiteral("FAIL ")), 2) << check.output.toStdString();
}
