/*
 * Starts an external watchdog program next to the client and keeps telling it, through shared
 * memory, that the client is alive. InitWatchDog opens the segment and then creates the instance,
 * whose constructor launches the program if needed and starts the feed timer. Each tick writes a
 * timestamp message over the previous one. UnInitWatchDog goes the other way round, so the
 * farewell messages are written while the segment is still attached.
 */
#include "KvWatchDogManagement.h"

#include "KvAppPaths.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvDetachedProcess.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSharedMemory>
#include <QTimer>
#include <cstring>

namespace {
// Upper limit for what is read of one process's command line.
constexpr qint64 kMaxCommandLineBytes = 64 * 1024;
}

QSharedMemory *KvWatchDogManagement::s_SharedMemory = nullptr;
KvWatchDogManagement *KvWatchDogManagement::s_WatchDogManagement = nullptr;

KvWatchDogManagement::KvWatchDogManagement(QObject *parent) : QObject(parent)
{
    // The program is launched before feeding starts; if one already serves this client,
    // RunWatchdogProcess does nothing.
    RunWatchdogProcess();
    StartWatchDog();
}

KvWatchDogManagement::~KvWatchDogManagement()
{
    // Stops the timer first, so no heartbeat can overwrite the "exit" message written next.
    StopWatchDog();
    if (CheckWatchDogProcess() > 0)
        FeedDog(QStringLiteral("exit"));
}

void KvWatchDogManagement::InitWatchDog()
{
    // The segment must exist before the instance, because the constructor already writes a message
    // into it.
    if (!s_SharedMemory) {
        auto *memory = new QSharedMemory(QString::fromLatin1(kSegmentKey));
        // Joins a segment that already exists, and creates one only when attaching fails. If both
        // fail the object is kept all the same: FeedDog then returns -1, and later calls do not
        // try again.
        if (!memory->attach(QSharedMemory::ReadWrite) && !memory->create(kSegmentSize, QSharedMemory::ReadWrite))
            qWarning() << "KvWatchDogManagement: shared memory unavailable:" << memory->errorString();
        s_SharedMemory = memory;
    }
    if (!s_WatchDogManagement)
        s_WatchDogManagement = new KvWatchDogManagement(nullptr);
}

void KvWatchDogManagement::UnInitWatchDog()
{
    // Deleted while the segment is still attached, as the destructor writes to it.
    delete s_WatchDogManagement;
    s_WatchDogManagement = nullptr;
    if (s_SharedMemory) {
        s_SharedMemory->detach();
        delete s_SharedMemory;
        s_SharedMemory = nullptr;
    }
}

KvWatchDogManagement *KvWatchDogManagement::GetInstance() { return s_WatchDogManagement; }

void KvWatchDogManagement::RunWatchdogProcess()
{
    if (CheckWatchDogProcess() > 0)
        return;
    const KvAppSettings *settings = KvAppSettings::instance();
    const QString logFolder = settings ? settings->file_log.value() : QString();
    const QString program = kv::appDir() + QStringLiteral("/") + QLatin1String(kProgramName);
    // The application name among the arguments is what CheckWatchDogProcess later looks for in the
    // command line.
    if (!kv::startDetached(program,
                           {QCoreApplication::applicationName(),
                            QString::number(QCoreApplication::applicationPid()), logFolder}))
        qWarning() << "KvWatchDogManagement: could not start" << program;
}

void KvWatchDogManagement::StartWatchDog()
{
    if (m_feedTimer)
        return;
    m_feedTimer = new QTimer(this);
    m_feedTimer->setInterval(kv::scaledMs(kFeedIntervalMs));
    connect(m_feedTimer, &QTimer::timeout, this, &KvWatchDogManagement::feedNow);
    // Announces the process id at once instead of leaving the segment without news until the first
    // tick.
    FeedDog(QStringLiteral("updatePID %1").arg(QCoreApplication::applicationPid()));
    m_feedTimer->start();
}

void KvWatchDogManagement::feedNow()
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kv::clock().wallMs());
    // The watchdog reads Latin digits; the workstation's locale may write others.
    FeedDog(QStringLiteral("FeedDog ") + QLocale::c().toString(now, QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

void KvWatchDogManagement::StopWatchDog()
{
    if (m_feedTimer) {
        m_feedTimer->stop();
        m_feedTimer->deleteLater();
        // Null means not feeding, and lets StartWatchDog create a new timer.
        m_feedTimer = nullptr;
    }
    if (CheckWatchDogProcess() > 0)
        FeedDog(QStringLiteral("Stop WatchDog"));
}

qint64 KvWatchDogManagement::CheckWatchDogProcess()
{
    // Every process's command line, read from /proc without starting a
    // program; the watchdog is the one whose command line also names this
    // client.
    const QString name = QString::fromLatin1(kProgramName);
    const QString appName = QCoreApplication::applicationName();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        // Names such as "self" or "sys" are no numbers and are skipped.
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // A process may end between the listing and this open, so a failure just moves on to the
        // next one.
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        QByteArray raw = cmdline.read(kMaxCommandLineBytes);
        // /proc separates arguments with NUL bytes; as spaces they give one searchable line.
        raw.replace('\0', ' ');
        const QString line = QString::fromLocal8Bit(raw);
        if (line.contains(name) && line.contains(appName))
            return pid;
    }
    return -1;
}

QByteArray KvWatchDogManagement::serializeMessage(const QString &message)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << message;
    return bytes;
}

// Writes from the start of the segment, so each message replaces the one before. A heartbeat has
// 27 characters: 4 length bytes plus 54 of text make 58, within the limit of 63. Anything longer
// is cut, and 29 characters are the most that fit whole.
int KvWatchDogManagement::FeedDog(const QString &message)
{
    if (!s_SharedMemory || !s_SharedMemory->isAttached())
        return -1;
    const QByteArray bytes = serializeMessage(message);
    const int size = qMin(bytes.size(), kMaxMessageBytes);
    // The lock keeps the other process from reading a half-written message.
    s_SharedMemory->lock();
    std::memcpy(s_SharedMemory->data(), bytes.constData(), size_t(size));
    s_SharedMemory->unlock();
    return size;
}
