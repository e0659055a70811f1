#include "kvDoublecheckPross.h"

#include "GlobalArg.h"
#include "KvAppPaths.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvWriteFolder.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThread>
#include <atomic>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {

constexpr int kKillWaitMs = 5000;
constexpr int kCommandWaitMs = 30000;
constexpr int kP2pServerPort = 8000;

// Deployment values: the P2P servers and routing domains of this product line.
const char kDefaultMainServer[] = "p2p-main.kvp2p.net";
const char kSubServer[] = "p2p-sub.kvp2p.net";
const char kIotRouter[] = "iot-router.kvp2p.net";

struct EditionHost {
    bool KvAppSettings::*flag;
    const char *host;
};
// Ten editions run their own main server; the flags are mutually exclusive.
const EditionHost kEditionHosts[] = {
    {&KvAppSettings::isTolva, "p2p-tolva.kvp2p.net"},
    {&KvAppSettings::isQuarn, "p2p-quarn.kvp2p.net"},
    {&KvAppSettings::isMirad, "p2p-mirad.kvp2p.net"},
    {&KvAppSettings::isSorvik, "p2p-sorvik.kvp2p.net"},
    {&KvAppSettings::isDenvar, "p2p-denvar.kvp2p.net"},
    {&KvAppSettings::isKestrin, "p2p-kestrin.kvp2p.net"},
    {&KvAppSettings::isRavolt, "p2p-ravolt.kvp2p.net"},
    {&KvAppSettings::isNuvix, "p2p-nuvix.kvp2p.net"},
    {&KvAppSettings::isPadrim, "p2p-padrim.kvp2p.net"},
    {&KvAppSettings::isWyndle, "p2p-wyndle.kvp2p.net"},
};
// The Tolva edition also routes one more region.
const char kExtraRouterCode[] = "AS";
const char kExtraRouterHost[] = "as.iot.kvp2p.net";

std::atomic<int> g_helperPort{kvDoublecheckPross::kDefaultHelperPort};

QString &pidFileOverride()
{
    static QString path;
    return path;
}

#ifdef Q_OS_UNIX
bool processAlive(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0;
}

// True when /proc shows `pid` running `programPath` itself or as the script
// of an interpreter (argv[0] or argv[1]). Without /proc nothing is confirmed.
bool runsProgram(qint64 pid, const QString &programPath)
{
    const QString wanted = QFileInfo(programPath).canonicalFilePath();
    if (wanted.isEmpty())
        return false;
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
    if (exe == wanted)
        return true;
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> args = cmdline.read(64 * 1024).split('\0');
    for (int i = 0; i < qMin(2, args.size()); ++i) {
        if (!args[i].isEmpty() && QFileInfo(QString::fromLocal8Bit(args[i])).canonicalFilePath() == wanted)
            return true;
    }
    return false;
}

bool ownedByUs(qint64 pid)
{
    struct stat st {};
    const QByteArray dir = QStringLiteral("/proc/%1").arg(pid).toLocal8Bit();
    return ::stat(dir.constData(), &st) == 0 && st.st_uid == ::getuid();
}
#endif

} // namespace

// ------------------------------------------------------------ ProcessManager

bool ProcessManager::killProcessById(qint64 pid, const QString &programPath)
{
#ifdef Q_OS_UNIX
    if (pid <= 0 || pid == qint64(::getpid()) || !processAlive(pid))
        return false;
    if (!ownedByUs(pid) || !runsProgram(pid, programPath))
        return false;
    if (::kill(pid_t(pid), SIGKILL) != 0)
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kKillWaitMs) {
        // A zombie (our own unreaped child) no longer runs the program.
        if (!processAlive(pid) || !runsProgram(pid, programPath))
            return true;
        QThread::msleep(10);
    }
    return false;
#else
    Q_UNUSED(pid)
    Q_UNUSED(programPath)
    return false;
#endif
}

QString ProcessManager::executeCommand(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments, QIODevice::ReadWrite);
    process.waitForFinished(kCommandWaitMs);
    QByteArray output = process.readAllStandardOutput();
    output += process.readAllStandardError();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(kKillWaitMs);
    }
    const int nul = output.indexOf('\0');
    if (nul >= 0)
        output.truncate(nul);
    return QString::fromUtf8(output);
}

// --------------------------------------------------------- kvDoublecheckPross

kvDoublecheckPross::kvDoublecheckPross(token, QObject *parent)
    : QObject(parent)
{
    m_restartTimer.setSingleShot(true);
    connect(&m_restartTimer, &QTimer::timeout, this, &kvDoublecheckPross::StartPross);
    connectProcess();
    StartPross();
}

kvDoublecheckPross::~kvDoublecheckPross()
{
    qDebug() << "~kvDoublecheckPross" << "destructor kvDoublecheckPross";
    disconnectProcess();
    m_restartTimer.stop();
    if (m_press.state() != QProcess::NotRunning) {
        m_press.close();
        removePidFile();
    }
}

void kvDoublecheckPross::connectProcess()
{
    connect(&m_press, &QProcess::stateChanged, this, &kvDoublecheckPross::ProcessStatusChange);
    connect(&m_press, &QProcess::started, this, &kvDoublecheckPross::ResetLoginP2pDev);
    connect(&m_press, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &kvDoublecheckPross::ExitP2pProcess);
}

void kvDoublecheckPross::disconnectProcess()
{
    disconnect(&m_press, &QProcess::stateChanged, this, &kvDoublecheckPross::ProcessStatusChange);
    disconnect(&m_press, &QProcess::started, this, &kvDoublecheckPross::ResetLoginP2pDev);
    disconnect(&m_press, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
               &kvDoublecheckPross::ExitP2pProcess);
}

QJsonObject kvDoublecheckPross::helperArgument(const KvAppSettings *settings, quint16 port)
{
    QString mainHost = QString::fromLatin1(kDefaultMainServer);
    if (settings) {
        for (const EditionHost &edition : kEditionHosts) {
            if (settings->*edition.flag) {
                mainHost = QString::fromLatin1(edition.host);
                break;
            }
        }
    }
    QJsonObject router{
        {QStringLiteral("CN"), QStringLiteral("cn.iot.kvp2p.net")},
        {QStringLiteral("EU"), QStringLiteral("eu.iot.kvp2p.net")},
        {QStringLiteral("US"), QStringLiteral("us.iot.kvp2p.net")},
    };
    if (settings && settings->isTolva)
        router.insert(QLatin1String(kExtraRouterCode), QLatin1String(kExtraRouterHost));
    return QJsonObject{
        {QStringLiteral("vv main server addr"), mainHost},
        {QStringLiteral("vv sub server addr"), QLatin1String(kSubServer)},
        {QStringLiteral("vv main server port"), kP2pServerPort},
        {QStringLiteral("vv sub server port"), kP2pServerPort},
        {QStringLiteral("kv iot router"), QLatin1String(kIotRouter)},
        {QStringLiteral("kv iot router v1"), router},
        {QStringLiteral("port"), int(port)},
    };
}

void kvDoublecheckPross::setHelperPort(quint16 port) { g_helperPort = port; }

quint16 kvDoublecheckPross::helperPort() { return quint16(g_helperPort.load()); }

void kvDoublecheckPross::setPidFilePath(const QString &path) { pidFileOverride() = path; }

QString kvDoublecheckPross::pidFilePath()
{
    if (!pidFileOverride().isEmpty())
        return pidFileOverride();
    const QString *settingsPath = GlobalArg::settingConfigPath();
    const QString folder = settingsPath && !settingsPath->isEmpty() ? QFileInfo(*settingsPath).absolutePath()
                                                                    : kv::appDir();
    return folder + QStringLiteral("/") + QLatin1String(kHelperName) + QStringLiteral(".pid");
}

QString kvDoublecheckPross::helperProgramPath()
{
    return kv::appDir() + QStringLiteral("/") + QLatin1String(kHelperName);
}

int kvDoublecheckPross::restartDelayMs(int quickExits)
{
    // The first exit restarts at once; a helper that keeps dying at start
    // waits 1 s, 2 s, 4 s ... up to 30 s: restarted at once every time, it
    // would keep the GUI thread busy starting it and log every P2P device
    // out and in again with each start.
    if (quickExits <= 1)
        return 0;
    const int shift = qMin(quickExits - 2, 15);
    return qMin(1000 << shift, kMaxRestartDelayMs);
}

int kvDoublecheckPross::pendingRestartDelayMs() const
{
    return m_restartTimer.isActive() ? m_restartTimer.interval() : -1;
}

void kvDoublecheckPross::endStaleHelper()
{
    QFile file(pidFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    bool ok = false;
    const qint64 pid = file.read(32).trimmed().toLongLong(&ok);
    file.close();
    if (ok && pid > 0 && pid != m_press.processId())
        ProcessManager::killProcessById(pid, helperProgramPath());
    file.remove();
}

void kvDoublecheckPross::writePidFile(qint64 pid)
{
    // Whole or not at all: a cut or empty file names no helper, and the
    // next run could not end this one by it all the same.
    const QString path = pidFilePath();
    const kvwritefolder::WholeFile written =
        kvwritefolder::writeWhole(path, QByteArray::number(pid), kvwritefolder::Existing::Replace);
    if (written != kvwritefolder::WholeFile::Saved)
        qWarning() << "P2P helper: its process id could not be recorded in" << path
                   << (written == kvwritefolder::WholeFile::DiskFull ? "(the disk is full)" : "")
                   << "- a run after a crash cannot end it";
}

void kvDoublecheckPross::removePidFile() { QFile::remove(pidFilePath()); }

void kvDoublecheckPross::StartPross()
{
    if (m_press.state() != QProcess::NotRunning)
        return;
    m_restartTimer.stop();
    // A helper left over from an earlier run of this client holds the port.
    endStaleHelper();

    const QJsonObject argument = helperArgument(KvAppSettings::instance(), helperPort());
    const QString tempstr = QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact));
    const QStringList argumentsList{tempstr};
    const QString program = helperProgramPath();
    // A missing helper would fail to start all the same (no restart follows a
    // failed start); without it no child process is forked for nothing.
    if (!QFileInfo(program).isExecutable()) {
        qInfo() << "StartPross: no P2P helper at" << program;
        return;
    }
    m_press.setProgram(program);
    m_press.setArguments(argumentsList);
    m_press.setProcessChannelMode(QProcess::SeparateChannels);
    // The helper's output is never read: in a pipe, this process would keep
    // all of it in memory for as long as the helper runs. It goes nowhere.
    m_press.setStandardOutputFile(QProcess::nullDevice());
    m_press.setStandardErrorFile(QProcess::nullDevice());
    m_startedAtMs = kv::clock().monotonicMs();
    m_press.start(QIODevice::ReadWrite);
    // Recorded so that the next run of the client can end this one by its id.
    if (m_press.processId() > 0)
        writePidFile(m_press.processId());
    qInfo() << "tempstr:" << tempstr;
    qInfo() << "argumentsList:" << argumentsList;
    qDebug() << "StartPross" << "m_press state:" << m_press.state();
}

void kvDoublecheckPross::ResetLoginP2pDev()
{
    qDebug() << "ResetP2pServer success";
    emit sendResetLoginP2PSig();
}

void kvDoublecheckPross::ExitP2pProcess(int exitCode, QProcess::ExitStatus exitStatus)
{
    qInfo() << "ExitP2pProcess" << "exitcode:" << exitCode << "QProcess::ExitStatus:" << exitStatus;
    qInfo() << "state::" << m_press.state();
    removePidFile();
    const qint64 ranMs = kv::clock().monotonicMs() - m_startedAtMs;
    m_quickExits = ranMs < kStableRunMs ? m_quickExits + 1 : 1;
    const int delay = kv::scaledMs(restartDelayMs(m_quickExits));
    if (delay <= 0) {
        StartPross();
        return;
    }
    qInfo() << "ExitP2pProcess: restart in" << delay << "ms";
    m_restartTimer.start(delay);
}

void kvDoublecheckPross::ProcessStatusChange(QProcess::ProcessState state)
{
    Q_UNUSED(state)
}

void kvDoublecheckPross::ExitCurP2pPross()
{
    disconnectProcess();
    disconnect(&m_restartTimer, &QTimer::timeout, this, &kvDoublecheckPross::StartPross);
    m_restartTimer.stop();
    const bool wasRunning = m_press.state() != QProcess::NotRunning;
    m_press.close();
    if (wasRunning)
        removePidFile();
    qDebug() << "ExitCurP2pPross" << "close press";
}
