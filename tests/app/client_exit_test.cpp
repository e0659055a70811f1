// The built client quit as an operator quits it (the window closed as a
// window manager closes it, the confirmation answered), its file system
// calls traced by strace from start to end: everything the client writes or
// looks at from the close request on, its static teardown after main
// included, lies in the settings file's folder or in the data folders its
// settings name, never in the working folder and never at the root.
#include "../preview/ClientUnderX.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <signal.h>

KV_WRAPPER_TEST_ENVIRONMENTS();

// Named, not anonymous: the test program builds its sources in unity batches.
namespace client_exit_test {

using namespace clientx;

// Yes of the confirmation box.
constexpr int kTextOk = 312;
// The device tree's menu entry that opens a recorder's serial commands window.
constexpr int kTextSerialCommands = 3283;

// One file system call of the trace: when, which, the paths it names and
// whether it changes what it names.
struct Touch {
    qint64 us = 0;
    QString call;
    QStringList paths;
    bool writes = false;
    QString line;
};

bool writingCall(const QString &call, const QString &args)
{
    static const QSet<QString> changing{
        QStringLiteral("mkdir"),     QStringLiteral("mkdirat"),  QStringLiteral("rename"),    QStringLiteral("renameat"),
        QStringLiteral("renameat2"), QStringLiteral("unlink"),   QStringLiteral("unlinkat"),  QStringLiteral("rmdir"),
        QStringLiteral("creat"),     QStringLiteral("truncate"), QStringLiteral("link"),      QStringLiteral("linkat"),
        QStringLiteral("symlink"),   QStringLiteral("symlinkat"), QStringLiteral("chmod"),    QStringLiteral("fchmodat"),
        QStringLiteral("mknod"),     QStringLiteral("mknodat"),  QStringLiteral("utimensat"), QStringLiteral("chown"),
        QStringLiteral("lchown"),    QStringLiteral("fchownat")};
    if (changing.contains(call))
        return true;
    if (call.startsWith(QLatin1String("open")) || call == QLatin1String("openat2"))
        return args.contains(QLatin1String("O_CREAT")) || args.contains(QLatin1String("O_WRONLY")) ||
               args.contains(QLatin1String("O_RDWR")) || args.contains(QLatin1String("O_TRUNC")) ||
               args.contains(QLatin1String("O_TMPFILE"));
    return false;
}

// The calls of an strace -f -ttt log from `fromUs` (microseconds since the
// epoch) on. A call cut by another thread's is read from its first part,
// which names the paths. Relative names are taken against `workDir`
// where the call resolves them there (no directory descriptor).
QList<Touch> tracedCalls(const QString &log, qint64 fromUs, const QString &workDir)
{
    QList<Touch> out;
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    static const QRegularExpression head(QStringLiteral("^\\d+\\s+(\\d+)\\.(\\d{6})\\s+([a-z0-9_]+)\\((.*)$"));
    static const QRegularExpression quoted(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const QRegularExpressionMatch m = head.match(line);
        if (!m.hasMatch())
            continue;
        Touch t;
        t.us = m.captured(1).toLongLong() * 1000000 + m.captured(2).toLongLong();
        if (t.us < fromUs)
            continue;
        t.call = m.captured(3);
        QString args = m.captured(4);
        const int result = args.lastIndexOf(QLatin1String(") = "));
        if (result >= 0)
            args = args.left(result);
        t.writes = writingCall(t.call, args);
        t.line = line;
        // The first path, and the second of the calls that name two.
        const bool two = t.call.startsWith(QLatin1String("rename")) || t.call.startsWith(QLatin1String("link")) ||
                         t.call.startsWith(QLatin1String("symlink"));
        // Where a call takes a directory descriptor first, a relative name
        // is the working folder's only with AT_FDCWD.
        const bool atCall = t.call.endsWith(QLatin1String("at")) || t.call == QLatin1String("renameat2") ||
                            t.call == QLatin1String("openat2") || t.call == QLatin1String("statx");
        const bool fromCwd = !atCall || args.startsWith(QLatin1String("AT_FDCWD"));
        int n = 0;
        for (auto it = quoted.globalMatch(args); it.hasNext() && n < (two ? 2 : 1); ++n) {
            const QString path = it.next().captured(1);
            // A call on a descriptor: AT_EMPTY_PATH, or a file opened
            // nameless and linked in (named by the second path).
            if (path.isEmpty() || path.startsWith(QLatin1String("/proc/self/fd/")))
                continue;
            if (path.startsWith(QLatin1Char('/')))
                t.paths << QDir::cleanPath(path);
            else if (fromCwd || (two && n == 1 && args.contains(QLatin1String(", AT_FDCWD, \""))))
                t.paths << QDir::cleanPath(workDir + QLatin1Char('/') + path);
        }
        if (!t.paths.isEmpty())
            out << t;
    }
    return out;
}

bool inFolder(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

class ClientExit : public ClientUnderXTexts {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
            GTEST_SKIP() << "strace missing (scripts/setup.sh installs it)";
        // A machine that refuses tracing (a container without ptrace) cannot run this.
        QProcess probe;
        probe.start(QStringLiteral("strace"), {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true")});
        if (!probe.waitForFinished(kvtest::deadlineMs(30000)) || probe.exitStatus() != QProcess::NormalExit ||
            probe.exitCode() != 0)
            GTEST_SKIP() << "strace cannot trace here: " << probe.readAllStandardError().toStdString();
        ClientUnderXTexts::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(install.writeAppFile(QStringLiteral("debug.ini"), "[function-customize]\nInfoMsg=true\n"));
        ASSERT_TRUE(QDir().mkpath(workDir()));
        // What the root holds before: a name the client put there would be new.
        const QStringList names =
            QDir(QStringLiteral("/")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        rootBefore = QSet<QString>(names.cbegin(), names.cend());
    }

    QString workDir() const { return install.root() + QStringLiteral("/work"); }
    QString traceLog() const { return install.root() + QStringLiteral("/trace.log"); }
    QString settingsFolder() const { return QDir(install.appDir()).absolutePath(); }

    // The client started as ClientUnderX::start does, from a working folder
    // of its own, under strace.
    void startTraced()
    {
        clientOut.clear();
        QFile::remove(geometryPath());
        QProcessEnvironment env = install.environment();
        env.insert(QStringLiteral("TMPDIR"), install.root());
        env.insert(QStringLiteral("KV_TEST_GEOMETRY_FILE"), geometryPath());
        env.insert(QStringLiteral("DISPLAY"), display);
        // The GL library's shader cache in the operator's home, not in the
        // home of whoever runs the test.
        env.insert(QStringLiteral("XDG_CACHE_HOME"), install.homeDir() + QStringLiteral("/.cache"));
        // The leak check of a sanitized build cannot run under a tracer (it
        // ends the program with an error); the other checks still do.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("detect_leaks=0"));
        client.setProcessEnvironment(env);
        client.setWorkingDirectory(workDir());
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(QStringLiteral("strace"),
                     {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-ttt"), QStringLiteral("-e"),
                      QStringLiteral("trace=%file"), QStringLiteral("-e"), QStringLiteral("signal=none"),
                      QStringLiteral("-o"), traceLog(), install.programPath()});
        ASSERT_TRUE(client.waitForStarted(kvtest::programWaitMs(kStartMs)));
    }

    bool clickConfirmOk()
    {
        Item ok;
        const bool found = waitForItem(
            [&](const Item &i) {
                return i.kind == QLatin1String("widget") && i.cls == QLatin1String("QPushButton") &&
                       i.text == LoadStringFromID(kTextOk) && i.window == windowOf(QStringLiteral("Widget_ConfirmBox"));
            },
            &ok);
        return found && click(ok.rect.center());
    }

    // The operator opens the recorder's serial commands window from its row
    // in the live view's device tree (right click, then the menu's entry).
    bool openSerialCommands()
    {
        Item root;
        const auto row = [](const QString &text) {
            return [text](const Item &i) {
                return i.kind == QLatin1String("row") && i.cls == QLatin1String("PreviewTree") && i.text == text;
            };
        };
        if (!waitForItem(row(QStringLiteral("All Devices")), &root))
            return fail("no device tree root");
        // The tree opens its root by itself once the recorder is logged in;
        // a double click opens it where it has not.
        Item recorder;
        constexpr int kTreeOpensMs = 3000;
        if (!waitForItem(row(QStringLiteral("Simulated recorder")), &recorder, kTreeOpensMs) &&
            !doubleClick(root.rect.center()))
            return fail("the root did not open");
        if (!waitForItem(row(QStringLiteral("Simulated recorder")), &recorder) || !moveTo(recorder.rect.center()) ||
            !xdo({QStringLiteral("click"), QStringLiteral("3")}))
            return fail("no recorder row to click");
        Item entry;
        if (!waitForItem(
                [](const Item &i) {
                    return i.kind == QLatin1String("action") && i.text == LoadStringFromID(kTextSerialCommands);
                },
                &entry) ||
            !click(entry.rect.center()))
            return fail("no serial commands entry in the menu");
        return waitFor([&] { return !windowOf(QStringLiteral("Widget_KontrolnKommand")).isEmpty(); }) ||
               fail("no serial commands window");
    }
    // Says why the operator's step did not work, with what the client shows.
    bool fail(const char *why)
    {
        QString shown;
        for (const Item &i : items())
            if (i.kind != QLatin1String("widget"))
                shown += i.kind + QLatin1Char(' ') + i.cls + QLatin1Char(' ') + i.text + QLatin1Char('\n');
        ADD_FAILURE() << why << "; shown:\n" << shown.toStdString();
        return false;
    }

    std::string tail() { return output().right(4000).toStdString(); }

    void TearDown() override
    {
        // A client still running when a case fails is strace's child, which
        // ending strace alone would leave running.
        if (client.state() != QProcess::NotRunning) {
            const QString tracer = QString::number(client.processId());
            QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(tracer));
            if (children.open(QIODevice::ReadOnly))
                for (const QByteArray &pid : children.readAll().simplified().split(' '))
                    if (pid.toInt() > 0)
                        ::kill(pid.toInt(), SIGKILL);
        }
        ClientUnderXTexts::TearDown();
    }

    QSet<QString> rootBefore;
};

// The operator closes the main window of a client that plays a recorder's
// channels and confirms: the client ends by itself, having written its
// window state beside the settings file and looked at the settings file
// there at its end; no file of it lands in the working folder or at the root.
TEST_F(ClientExit, what_the_client_writes_and_reads_at_its_exit_lies_in_the_settings_folder)
{
    ASSERT_NO_FATAL_FAILURE(seed({}));
    const QString settingsFile = settingsFolder() + QLatin1Char('/') + kvtest::programName().toLower() + ".ini";
    ASSERT_TRUE(QFileInfo::exists(settingsFile));
    ASSERT_NO_FATAL_FAILURE(startTraced());
    // Up and playing: the exit has live windows and a logged-in device to end.
    QString seen;
    ASSERT_TRUE(waitFor([&] {
        const QList<QRect> grid = gridWindows();
        return grid.size() == 4 && showsQuadrants(grid[0], &seen);
    })) << seen.toStdString() << "\n" << tail();
    const QString mainWindow = windowOf(QStringLiteral("KvPreview"));
    ASSERT_FALSE(mainWindow.isEmpty());
    // A window whose page keeps its own file beside the settings, written
    // when the page goes with the main window at the exit.
    ASSERT_TRUE(openSerialCommands()) << tail();
    const QString serialFile = settingsFolder() + QStringLiteral("/w_kkWindows.ini");

    const qint64 closedAtUs = QDateTime::currentMSecsSinceEpoch() * 1000;
    requestClose(mainWindow);
    ASSERT_TRUE(clickConfirmOk()) << tail();
    ASSERT_TRUE(client.waitForFinished(kvtest::programWaitMs(kStartMs))) << "the client did not end\n" << tail();
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit) << tail();
    EXPECT_EQ(client.exitCode(), 0) << tail();

    const QList<Touch> calls = tracedCalls(traceLog(), closedAtUs, QDir(workDir()).absolutePath());
    ASSERT_FALSE(calls.isEmpty()) << "no file system call traced after the close request";
    const QString work = QDir(workDir()).absolutePath();
    const QString home = QDir(install.homeDir()).absolutePath();
    const QString root = QDir(install.root()).absolutePath();
    bool statusWritten = false;
    bool settingsLookedAt = false;
    bool serialWritten = false;
    for (const Touch &t : calls) {
        for (const QString &path : t.paths) {
            EXPECT_FALSE(inFolder(path, work)) << "in the working folder: " << t.line.toStdString();
            const QFileInfo at(path);
            EXPECT_FALSE(path != QLatin1String("/") && at.path() == QLatin1String("/") &&
                         !rootBefore.contains(at.fileName()))
                << "at the root: " << t.line.toStdString();
            if (t.writes) {
                // The settings folder, the data folders the settings name
                // (below the home folder) and the temporary folder that
                // holds the instance socket and the geometry dump.
                EXPECT_TRUE(inFolder(path, settingsFolder()) || inFolder(path, home) || path == root ||
                            (at.path() == root && path != work))
                    << "written outside the settings folder: " << t.line.toStdString();
            }
            if (t.writes && path == settingsFolder() + QStringLiteral("/statusConfig.ini"))
                statusWritten = true;
            if (path == settingsFile)
                settingsLookedAt = true;
            if (t.writes && path == serialFile)
                serialWritten = true;
        }
    }
    EXPECT_TRUE(statusWritten) << "the window state was not written beside the settings file at the exit";
    EXPECT_TRUE(settingsLookedAt) << "the settings file was not looked at in its folder at the exit";
    EXPECT_TRUE(serialWritten) << "the serial commands page did not write its file beside the settings at the exit";
    EXPECT_TRUE(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty())
        << "the working folder is not empty";
}

} // namespace client_exit_test
