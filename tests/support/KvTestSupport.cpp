/*
 * Gives tests a throw-away installation, free ports, settings files, child processes, an X server
 * and waits that stretch on slow machines. TempInstall builds a temporary folder with app and home
 * in it, points the program's own path lookup there and supplies the environment for a child
 * process. Waits here go through deadlineMs(), which applies the suite's slowdown factor;
 * programWaitMs() adds the machine's current load on top. Paths of the sources, the program and
 * the pictures come from environment variables, most with a fallback.
 */
#include "KvTestSupport.h"

#include "KvTestSlowdown.h"

#include "KvAppPaths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTcpServer>
#include <QThread>
#include <QUdpSocket>

#include <cmath>
#include <limits>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvtest {

QString sourceDir()
{
    const QString env = qEnvironmentVariable("KV_TEST_SOURCE_DIR");
    return env.isEmpty() ? QDir::currentPath() : env;
}

// Empty when the variable is unset; TempInstall then copies no program.
QString programDir() { return qEnvironmentVariable("KV_PROGRAM_DIR"); }

QString programName()
{
    const QString env = qEnvironmentVariable("KV_PROGRAM_NAME");
    return env.isEmpty() ? QStringLiteral("Lumivest") : env;
}

QString pictureDir()
{
    QString dir = qEnvironmentVariable("KV_TEST_PICTURE_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/kv-test-pictures");
    QDir().mkpath(dir);
    return dir;
}

// QSaveFile writes beside the target and replaces it only on commit(), so a failed save keeps an
// earlier picture whole. The path is returned in either case.
QString savePicture(const QImage &picture, const QString &name)
{
    const QString path = pictureDir() + QLatin1Char('/') + name;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && picture.save(&file, "PNG"))
        file.commit();
    return path;
}

namespace {

// Hidden entries and empty folders are copied too. It stops at the first file that cannot be
// copied, which includes one already present at the target, because QFile::copy() does not
// overwrite.
bool copyTree(const QString &from, const QString &to)
{
    QDir src(from);
    if (!src.exists())
        return false;
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = src.relativeFilePath(path);
        const QString target = to + QLatin1Char('/') + rel;
        const QFileInfo info(path);
        if (info.isDir()) {
            QDir().mkpath(target);
        } else if (!QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

// The client's shared libraries are about a gigabyte in a debug build and
// are only read: every install links them, so that groups running side by
// side do not fill the disk with copies.
bool isSharedLibrary(const QString &name)
{
    // Accepts "libx.so" and versioned names such as "libx.so.5", but not "x.sol".
    return name.endsWith(QLatin1String(".so")) || name.contains(QLatin1String(".so."));
}

} // namespace

TempInstall::TempInstall(bool copyProgram)
    : m_dir(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kvtest-XXXXXX")))
{
    if (!m_dir->isValid())
        return;
    QDir root(m_dir->path());
    root.mkpath(QStringLiteral("app"));
    root.mkpath(QStringLiteral("home"));
    if (copyProgram && !programDir().isEmpty()) {
        // The client's runtime folder holds the executable and its data files;
        // settings, databases and logs a previous run left there are skipped.
        QDir bin(programDir());
        for (const QFileInfo &fi : bin.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString name = fi.fileName();
            if (name == QLatin1String("sqldatabase") || name.endsWith(QLatin1String(".ini")))
                continue;
            const QString target = appDir() + QLatin1Char('/') + name;
            if (fi.isDir())
                copyTree(fi.absoluteFilePath(), target);
            else if (isSharedLibrary(name))
                QFile::link(fi.absoluteFilePath(), target);
            else
                QFile::copy(fi.absoluteFilePath(), target);
        }
        // Judged by whether the program file itself arrived, not by the result of each single
        // copy.
        m_copied = QFileInfo::exists(programPath());
    }
    kv::setAppDirOverride(appDir(), appDir() + QLatin1Char('/') + programName());
}

// The body runs before the members are destroyed, so the override is withdrawn while the temporary
// folder still exists.
TempInstall::~TempInstall() { kv::setAppDirOverride(QString()); }

bool TempInstall::isValid() const { return m_dir && m_dir->isValid(); }
QString TempInstall::root() const { return m_dir->path(); }
QString TempInstall::appDir() const { return root() + QStringLiteral("/app"); }
QString TempInstall::homeDir() const { return root() + QStringLiteral("/home"); }

QString TempInstall::programPath() const
{
    return appDir() + QLatin1Char('/') + programName();
}

QProcessEnvironment TempInstall::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), homeDir());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root());
    // Variables set only when absent let whoever starts the tests choose another platform or time
    // scale. HOME and XDG_RUNTIME_DIR are replaced in any case, to keep a child inside this
    // installation.
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!env.contains(QStringLiteral("KV_TIME_SCALE")))
        env.insert(QStringLiteral("KV_TIME_SCALE"), QStringLiteral("100"));
    // The client's own waits run fast, its devices' protocol limits do not:
    // at a hundredth a 15 s connect or answer limit would be 150 ms, and a
    // loaded machine would see logins and streams dropped and made again.
    if (!env.contains(QStringLiteral("KV_NET_TIME_SCALE")))
        env.insert(QStringLiteral("KV_NET_TIME_SCALE"), QStringLiteral("1"));
    return env;
}

// Missing parent folders are made and an existing file is replaced. Returns false when the file
// cannot be opened or takes fewer bytes than given.
bool TempInstall::writeAppFile(const QString &relativePath, const QByteArray &content) const
{
    const QString path = appDir() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(content) == content.size();
}

namespace {

// The first port of the range the system hands out by itself (to port-0
// binds and outgoing connections); 32768 when it cannot be read.
int ephemeralLow()
{
    QFile f(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    int low = 0;
    if (f.open(QIODevice::ReadOnly))
        low = QString::fromLatin1(f.readAll()).simplified().section(QLatin1Char(' '), 0, 0).toInt();
    return low > 0 ? low : 32768;
}

} // namespace

quint16 freeLoopbackPort()
{
    // Below the system's own range: a port freed here stays free until the
    // peer binds it, as the system gives it to no other socket meanwhile
    // (outgoing connections of the whole suite take ports of that range).
    constexpr int kLowest = 10000;
    static const int below = ephemeralLow();
    // With a system range starting at 32768 the candidates are 10000 to 32767. When 1000 ports or
    // fewer lie below that range the loop is skipped, and the system picks a port at the end.
    for (int attempt = 0; below - kLowest > 1000 && attempt < 200; ++attempt) {
        const quint16 port = quint16(kLowest + int(QRandomGenerator::global()->bounded(below - kLowest)));
        QTcpServer server;
        // Listening for a moment proves that the port is free now. It is closed again for the peer
        // to bind.
        if (server.listen(QHostAddress::LocalHost, port)) {
            server.close();
            return port;
        }
    }
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// The socket goes on return and releases the port, so the caller should bind it soon. 0 means that
// no port could be bound.
quint16 freeUdpPort()
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        return 0;
    return socket.localPort();
}

// Binds without listening: the port stays taken while connections to it are refused. The caller
// owns the returned descriptor and closes it; on failure the result is -1 and the port 0.
int bindLoopbackTcp(quint16 *port)
{
    *port = 0;
    // SOCK_CLOEXEC keeps programs started meanwhile from inheriting the socket and holding the
    // port after it is closed here.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left 0, so the system chooses one at bind() and getsockname() reads it back.
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return fd;
}

RefusingPort::RefusingPort() { m_fd = bindLoopbackTcp(&m_port); }

// The descriptor is held for the object's whole life, as closing it would let another socket take
// the port and answer.
RefusingPort::~RefusingPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Each call stamps the file at least one second after the stamp before, so a reader comparing
// whole seconds sees every change. Calls at 0.0, 0.3 and 0.6 s get the stamps 0.0, 1.0 and 2.0 s,
// the later ones lying in the future. The last stamp is shared by all paths of this process.
bool replaceSettingsFile(const QString &path, const QByteArray &content)
{
    static QDateTime last;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return false;
    // The bytes reach the file before its time is set: a later flush would
    // stamp it with the moment of writing again.
    if (!file.flush())
        return false;
    QDateTime stamp = QDateTime::currentDateTime();
    if (last.isValid() && stamp <= last.addSecs(1))
        stamp = last.addSecs(1);
    last = stamp;
    return file.setFileTime(stamp, QFileDevice::FileModificationTime);
}

int slowdown() { return slowdownFactor(); }

int deadlineMs(int ms)
{
    // Multiplied in 64 bits and then capped, so a large factor gives the longest int wait and not
    // a negative one. 5000 ms at factor 3 become 15000.
    const qint64 scaled = qint64(ms) * slowdown();
    return int(qMin<qint64>(scaled, std::numeric_limits<int>::max()));
}

// Asks the process to end first and kills it only after the wait ran out. Each of the two waits
// has its own limit; a process that is not running is left alone.
void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(deadlineMs(5000))) {
        process.kill();
        process.waitForFinished(deadlineMs(5000));
    }
}

// A complete line already buffered is returned even if the process has ended. An empty result
// means that the process stopped or the time ran out before a line was complete.
QByteArray readFirstLine(QProcess &process, int timeoutMs)
{
    QDeadlineTimer deadline(deadlineMs(timeoutMs));
    while (!process.canReadLine()) {
        if (process.state() == QProcess::NotRunning || deadline.hasExpired())
            return QByteArray();
        // waitForReadyRead() takes -1 as no limit; the floor of 1 ms rules that out.
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    return process.readLine().trimmed();
}

// Load per usable core, rounded up and held between 1 and 4: a load of 12 on 8 cores gives 2, a
// load of 40 gives 4. Anything that cannot be read counts as 1.
int machineLoadFactor()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    bool ok = false;
    const double load = QString::fromLatin1(f.readLine()).section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the cores this process may run on, which can be fewer than the machine has.
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? qMax(1, CPU_COUNT(&set)) : 1;
    if (!ok || load <= cores)
        return 1;
    return qBound(1, int(std::ceil(load / cores)), 4);
}

int programWaitMs(int ms)
{
    const qint64 scaled = qint64(deadlineMs(ms)) * machineLoadFactor();
    return int(qMin<qint64>(scaled, std::numeric_limits<int>::max()));
}

// Events are handled between two checks, so slots and timers of this thread run during the wait
// and pred may depend on them. pred is asked at least once, even with a timeout of 0.
bool waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    QDeadlineTimer deadline(deadlineMs(timeoutMs));
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// The server picks a free display itself and writes its number to the pipe: "99" and a newline
// become ":99". The caller owns the process and stops it, also after a failure that came once it
// had started.
bool startXServer(QProcess &server, int width, int height, QString *display, QString *why)
{
    int fds[2];
    // A plain pipe() leaves its ends open across exec, which is how the server inherits the write
    // end named in its arguments.
    if (pipe(fds) != 0) {
        *why = QStringLiteral("no pipe for the display number");
        return false;
    }
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                                          QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                          // Without it the server resets when its last client leaves and
                                          // refuses the next test's connection while it does.
                                          QStringLiteral("-noreset")});
    // This process's write end is closed right after the start; otherwise the read below would
    // never see the end of the pipe if the server died without giving a number.
    const bool started = server.waitForStarted(programWaitMs(60000));
    ::close(fds[1]);
    QByteArray number;
    char c = 0;
    while (started && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number.append(c);
    ::close(fds[0]);
    if (!started) {
        *why = QStringLiteral("Xvfb did not start");
        return false;
    }
    if (number.isEmpty()) {
        *why = QStringLiteral("Xvfb gave no display number");
        return false;
    }
    *display = QStringLiteral(":") + QString::fromLatin1(number);
    return true;
}

// Earlier GoogleTest options, a filter among them, are dropped and the others kept. Disabled tests
// are allowed, so the named case may be a DISABLED_ one that ordinary runs pass over.
QStringList argumentsForOneCase(const QString &caseName)
{
    QStringList args;
    for (const QString &a : QCoreApplication::arguments().mid(1))
        if (!a.startsWith(QLatin1String("--gtest_")))
            args << a;
    args << QStringLiteral("--gtest_also_run_disabled_tests") << QStringLiteral("--gtest_filter=") + caseName;
    return args;
}

// A fixed path, so a different python3 earlier in PATH is not picked up.
QString systemPython() { return QStringLiteral("/usr/bin/python3"); }

} // namespace kvtest
