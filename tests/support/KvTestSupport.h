#pragma once
// Aids shared by the tests: a temporary installation laid out like the
// client's own, free loopback ports, waiting on the event loop with a bound,
// and the paths of the test peers.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class QImage;

namespace kvtest {

// Folder of the test sources (fixtures live below it).
QString sourceDir();
// Folder holding the built client with its data files (templates, languages).
QString programDir();
// File name of the client executable.
QString programName();
// Where gui tests save their pictures; created on demand.
QString pictureDir();
// Writes a picture as the PNG file `name` into pictureDir() in one step (a
// temporary file renamed over the old one), so that a reader never meets a
// half-written file when two runs of a group save the same picture at once.
// Returns the path.
QString savePicture(const QImage &picture, const QString &name);

// A throw-away installation:
//   root/app   the executable folder (templates, language files, scripts)
//   root/home  the user's home folder (HOME points here for child processes)
// The override of kv::appDir() points at app/ while the object lives.
class TempInstall {
public:
    // copyProgram: also copy the built client and its data files into app/
    // (its shared libraries are linked, not copied).
    explicit TempInstall(bool copyProgram = false);
    ~TempInstall();
    bool isValid() const;
    QString root() const;
    QString appDir() const;
    QString homeDir() const;
    // The copied client executable (empty when copyProgram was false).
    QString programPath() const;
    // Environment for a child client: HOME, offscreen platform, time scale.
    QProcessEnvironment environment() const;
    // Writes a file below app/ (folders created).
    bool writeAppFile(const QString &relativePath, const QByteArray &content) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldHome;
    bool m_copied = false;
};

// A TCP port on 127.0.0.1 that was free a moment ago, for a peer to listen
// on. Never a fixed port; drawn below the range the system hands out itself,
// so that no other socket takes it before the peer binds it.
quint16 freeLoopbackPort();
// A UDP port that was free on every IPv4 address a moment ago.
quint16 freeUdpPort();

// A TCP socket bound to 127.0.0.1 on a port the system chose (in *port), not
// listening yet; -1 when none could be bound.
int bindLoopbackTcp(quint16 *port);

// A TCP port on 127.0.0.1 that refuses every connection for as long as this
// object lives: bound and never listening, so that no other socket (of this
// or another test program) can take it meanwhile. 0 when none was bound.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

// Replaces a settings file that the program may have read before, as an
// operator's editor would. Qt keeps what it read of a settings file and reads
// it again only when its size or modification time changed; two same-sized
// writes within one tick of the file system's clock would look unchanged, so
// every write gets a modification time later than the one before.
bool replaceSettingsFile(const QString &path, const QByteArray &content);

// The factor for deadlines on slow machines: KV_TEST_SLOWDOWN (configured
// with -DKV_TEST_SLOWDOWN=n, which also multiplies the groups' time-outs), 1
// when unset.
int slowdown();
// A deadline of ms milliseconds on this machine (ms times slowdown()).
int deadlineMs(int ms);

// Runs the event loop until pred() is true or deadlineMs(timeoutMs) passes.
bool waitUntil(const std::function<bool()> &pred, int timeoutMs);

// How much busier than its cores the machine is now: the one-minute load
// average over the processors this process may run on, rounded up, from 1
// to 4. The waits on a whole built program (its start, its windows) take
// it, so that a start slowed by a loaded machine is waited for, while a
// hang still ends within four times the wait.
int machineLoadFactor();
// A wait on a built program of ms milliseconds on this machine now:
// deadlineMs(ms) times machineLoadFactor().
int programWaitMs(int ms);

// This program's own arguments for running one of its cases (named in
// full, disabled ones too) again in a process of its own: the group stays,
// the GoogleTest flags are replaced by a filter naming the case.
QStringList argumentsForOneCase(const QString &caseName);

// Debian's own interpreter, which sees the packaged test peers.
QString systemPython();

// The first whole line a helper process writes to its output (a test peer
// prints its port there), trimmed; empty when none comes within
// deadlineMs(timeoutMs) or the process ends first. A line may arrive in
// pieces on a loaded machine.
QByteArray readFirstLine(QProcess &process, int timeoutMs);

// Ends a helper process: asked to end first, killed when it has not within
// deadlineMs(5000). Nothing for one that does not run.
void stopProcess(QProcess &process);

// Starts an X server of its own (Xvfb, one screen of width x height) on a
// display number it picks itself: tests whose windows, pointer or keyboard
// must not meet those of the groups that share the suite's display. Its
// display name (":N") in `display`; false with the reason in `why`.
bool startXServer(QProcess &server, int width, int height, QString *display, QString *why);

} // namespace kvtest
