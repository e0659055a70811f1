#pragma once
#include "kvSingleton.h"

#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

class KvAppSettings;

// Process utilities of the helper controller. Processes are only ever ended
// by their id, and only when they are the program we expect.
class ProcessManager : public QObject
{
public:
    // Ends (SIGKILL) the process `pid` when it is still running, belongs to
    // this user and runs `programPath` (directly or as an interpreter's
    // script); waits at most 5000 ms for it to go. True when it was ended.
    static bool killProcessById(qint64 pid, const QString &programPath);
    // Runs a program with an argument list (no shell) for at most 30000 ms and
    // returns its standard output then its standard error, cut at the first NUL.
    static QString executeCommand(const QString &program, const QStringList &arguments);
};

// Keeps the P2P relay helper "RiZ2EDururu" (beside the executable) running
// as a child process serving HTTP on the loopback port it is given, and tells
// the devices to log in again whenever a new helper process has started.
class kvDoublecheckPross : public QObject, public kvSingleton<kvDoublecheckPross>
{
    Q_OBJECT
public:
    static constexpr quint16 kDefaultHelperPort = 59528;
    static constexpr const char *kHelperName = "RiZ2EDururu";

    // Connects the process signals and starts the helper.
    kvDoublecheckPross(token, QObject *parent);
    ~kvDoublecheckPross() override;

    // Starts the helper unless its process is starting or running.
    void StartPross();
    // Stops watching the helper and ends it; returns once it has ended.
    void ExitCurP2pPross();

    // The JSON argument handed to the helper for these settings (null: none).
    static QJsonObject helperArgument(const KvAppSettings *settings, quint16 port);
    // Loopback port handed to the helper; tests move it off the fixed port.
    static void setHelperPort(quint16 port);
    static quint16 helperPort();
    // Where the id of the running helper is kept for the next run of the
    // client (default: beside the settings file, else the program folder).
    static void setPidFilePath(const QString &path);
    static QString pidFilePath();
    static QString helperProgramPath();

    // Wait before restarting a helper after `quickExits` exits in a row that
    // each came less than kStableRunMs after its start (unscaled ms).
    static int restartDelayMs(int quickExits);
    static constexpr int kStableRunMs = 30000;
    static constexpr int kMaxRestartDelayMs = 30000;

    QProcess::ProcessState helperState() const { return m_press.state(); }
    qint64 helperPid() const { return m_press.processId(); }
    // Delay of the restart now waiting (scaled ms), or -1 when none waits.
    int pendingRestartDelayMs() const;

signals:
    // A new helper process has started: devices logged in through P2P must
    // log in again.
    void sendResetLoginP2PSig();

public slots:
    void ResetLoginP2pDev();
    void ExitP2pProcess(int exitCode, QProcess::ExitStatus exitStatus);
    void ProcessStatusChange(QProcess::ProcessState state);

private:
    void connectProcess();
    void disconnectProcess();
    void endStaleHelper();
    void writePidFile(qint64 pid);
    void removePidFile();

    QProcess m_press;
    QTimer m_restartTimer;
    qint64 m_startedAtMs = 0;
    int m_quickExits = 0;
};
