/*
 * Runs the current GoogleTest case again inside a private mount namespace and gives that inner run
 * its mounts and full disks. The outer process starts itself through unshare with a marker
 * variable in the environment, then reads the verdict from the inner run's exit code and printed
 * text. insideMountNamespace() tests that marker, and the mounting functions go through
 * runMount(), which refuses to work without it. freeBytes(), fillDisk() and fileBytes() need no
 * namespace and work on whatever folder or path they get.
 */
#include "KvSmallDisk.h"
#include "KvTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kvtest {

namespace {
const char *const kInsideVariable = "KV_TEST_MOUNT_NAMESPACE";
}

bool insideMountNamespace() { return qEnvironmentVariableIsSet(kInsideVariable); }

// Works from inside a running test, because the suite and case names for the inner filter come
// from GoogleTest's current test. Outside one it returns the defaults, with available false. The
// start and the finish each get their own waitMs, stretched by the slowdown factor.
NamespaceRun runCurrentTestInMountNamespace(int waitMs, bool network)
{
    NamespaceRun run;
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info)
        return run;
    QStringList args = QCoreApplication::arguments();
    const QString self = args.takeFirst();
    // The run gets a temporary folder of its own, a tmpfs mounted over a
    // fresh folder (never over /tmp, where the program itself may lie): what
    // it leaves there (mount points cannot be removed while mounted) goes
    // with the namespace, and the empty folder with this run.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        run.output = QStringLiteral("no temporary folder");
        return run;
    }
    // sh -c takes the first argument after the script as $0 and the rest as $@, so the exec
    // replaces the shell with this program and its arguments. The && keeps the program from
    // starting when the mount failed.
    const QString mountTmp = QStringLiteral("mount -t tmpfs -o size=1g tmpfs \"$KV_NAMESPACE_TMP\" && exec \"$0\" \"$@\"");
    QStringList kept{network ? QStringLiteral("-rmn") : QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                     network ? QStringLiteral("ip link set lo up && ") + mountTmp : mountTmp, self};
    // An outer filter is dropped, since the inner run must select exactly the one case appended
    // below.
    for (const QString &a : args)
        if (!a.startsWith(QLatin1String("--gtest_filter")))
            kept << a;
    kept << QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(info->test_suite_name()), QLatin1String(info->name()));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kInsideVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("KV_NAMESPACE_TMP"), scratch.path());
    env.insert(QStringLiteral("TMPDIR"), scratch.path());
    p.setProcessEnvironment(env);
    // One merged stream lets the checks below find messages of unshare, mount and ip as well as
    // the test's own output.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("unshare"), kept);
    if (!p.waitForStarted(kvtest::deadlineMs(waitMs))) {
        run.output = QStringLiteral("unshare did not start");
        return run;
    }
    if (!p.waitForFinished(kvtest::deadlineMs(waitMs))) {
        p.kill();
        p.waitForFinished(kvtest::deadlineMs(5000));
        // A timeout counts as available, so the macro in the header reports a failure (exitCode is
        // still -1) instead of skipping the test.
        run.available = true;
        run.output = QString::fromLocal8Bit(p.readAll()) + QStringLiteral("\n(timed out)");
        return run;
    }
    run.output = QString::fromLocal8Bit(p.readAll());
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // unshare itself failing (no user namespaces) says so before the program runs.
    run.available = !run.output.startsWith(QLatin1String("unshare:")) && !run.output.startsWith(QLatin1String("mount:"))
                    && !run.output.startsWith(QLatin1String("RTNETLINK"));
    // GoogleTest's closing summary is matched, not just the exit code: a run whose filter selected
    // nothing also ends with 0 but does not say that 1 test passed.
    run.passed = run.output.contains(QLatin1String("[  PASSED  ] 1 test."));
    // A test that cannot run now (a wall-clock schedule too close to midnight) skips
    // inside; outside it is the same skip, not a failure.
    run.skipped = !run.passed && run.exitCode == 0 && run.output.contains(QLatin1String("[  SKIPPED ] 1 test,"));
    return run;
}

namespace {
// Without the marker the mount would be aimed at the machine's real file systems, so the call
// fails before mount is started. On failure error receives what mount printed.
bool runMount(const QStringList &args, QString *error)
{
    if (!insideMountNamespace()) {
        if (error)
            *error = QStringLiteral("not inside a private mount namespace");
        return false;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("mount"), args);
    const bool ok = p.waitForFinished(kvtest::deadlineMs(30000)) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && error)
        *error = QString::fromLocal8Bit(p.readAll());
    return ok;
}
} // namespace

bool mountSmallDisk(const QString &folder, qint64 bytes, QString *error)
{
    // The folder is made only inside, so that a refused call outside leaves nothing behind.
    if (insideMountNamespace())
        QDir().mkpath(folder);
    return runMount({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"), folder},
                    error);
}

bool bindOver(const QString &source, const QString &target, QString *error)
{
    return runMount({QStringLiteral("--bind"), source, target}, error);
}

bool useFstab(const QString &file, const QStringList &mountPoints, QString *error)
{
    QByteArray table = "# the workstation's disks\n/dev/vda1  /  ext4  defaults  0  1\n";
    for (const QString &point : mountPoints)
        table += "UUID=0123-4567  " + QFile::encodeName(point) + "  vfat  noauto,user  0  0\n";
    QFile out(file);
    // The flush pushes buffered bytes out, so a full disk is noticed here and not after a cut
    // table has been bound over the system's one.
    if (!out.open(QIODevice::WriteOnly) || out.write(table) != table.size() || !out.flush()) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(file);
        return false;
    }
    out.close();
    return bindOver(file, QStringLiteral("/etc/fstab"), error);
}

QString removableDisksFolder(QString *error)
{
    const struct passwd *account = ::getpwuid(::geteuid());
    if (!account) {
        if (error)
            *error = QStringLiteral("no account of this process");
        return QString();
    }
    // The tmpfs of 1 << 20 = 1048576 bytes hides what /run held before. It must be mounted first,
    // or the folder would be made on the disk underneath.
    if (!mountSmallDisk(QStringLiteral("/run"), 1 << 20, error))
        return QString();
    const QString folder = QStringLiteral("/run/media/") + QFile::decodeName(account->pw_name);
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot make %1").arg(folder);
        return QString();
    }
    return folder;
}

bool setDiskReadOnly(const QString &folder, bool readOnly, QString *error)
{
    return runMount({QStringLiteral("-o"), readOnly ? QStringLiteral("remount,ro") : QStringLiteral("remount,rw"), folder},
                    error);
}

qint64 freeBytes(const QString &folder)
{
    struct statvfs st {};
    if (statvfs(QFile::encodeName(folder).constData(), &st) != 0)
        return -1;
    // f_bavail leaves out blocks reserved for root and counts in units of f_frsize: 256 blocks of
    // 4096 bytes give 1048576.
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

// Appending lets a second call on the same folder add to the filler instead of starting it anew.
// Each block is flushed so that the next freeBytes() sees it.
bool fillDisk(const QString &folder, qint64 leftBytes)
{
    QFile filler(QDir(folder).filePath(QStringLiteral(".filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray block(4096, '\0');
    for (;;) {
        const qint64 free = freeBytes(folder);
        if (free < 0)
            return false;
        if (free <= leftBytes)
            return true;
        // The last write is cut to what is still wanted, but the disk hands out whole blocks: with
        // 4096 bytes free and 1000 to leave, 3096 bytes are written and 0 remain on a disk of
        // 4096-byte blocks.
        const qint64 n = qMin<qint64>(block.size(), free - leftBytes);
        // A failed write still counts as success when the disk is as full as was asked.
        if (filler.write(block.constData(), n) != n || !filler.flush())
            return freeBytes(folder) <= leftBytes;
    }
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace kvtest
