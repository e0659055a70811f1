#include "KvWatchDogManagement.h"

#include "KvAppPaths.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvDetachedProcess.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDebug>
#include <QProcess>
#include <QSharedMemory>
#include <QTimer>
#include <cstring>

namespace {
constexpr int kPsWaitMs = 30000;
}

QSharedMemory *KvWatchDogManagement::s_SharedMemory = nullptr;
KvWatchDogManagement *KvWatchDogManagement::s_WatchDogManagement = nullptr;

KvWatchDogManagement::KvWatchDogManagement(QObject *parent) : QObject(parent)
{
    RunWatchdogProcess();
    StartWatchDog();
}

KvWatchDogManagement::~KvWatchDogManagement()
{
    StopWatchDog();
    if (CheckWatchDogProcess() > 0)
        FeedDog(QStringLiteral("exit"));
}

void KvWatchDogManagement::InitWatchDog()
{
    if (!s_SharedMemory) {
        auto *memory = new QSharedMemory(QString::fromLatin1(kSegmentKey));
        if (!memory->attach(QSharedMemory::ReadWrite) && !memory->create(kSegmentSize, QSharedMemory::ReadWrite))
            qWarning() << "KvWatchDogManagement: shared memory unavailable:" << memory->errorString();
        s_SharedMemory = memory;
    }
    if (!s_WatchDogManagement)
        s_WatchDogManagement = new KvWatchDogManagement(nullptr);
}

void KvWatchDogManagement::UnInitWatchDog()
{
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
    FeedDog(QStringLiteral("updatePID %1").arg(QCoreApplication::applicationPid()));
    m_feedTimer->start();
}

void KvWatchDogManagement::feedNow()
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kv::clock().wallMs());
    FeedDog(QStringLiteral("FeedDog ") + now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

void KvWatchDogManagement::StopWatchDog()
{
    if (m_feedTimer) {
        m_feedTimer->stop();
        m_feedTimer->deleteLater();
        m_feedTimer = nullptr;
    }
    if (CheckWatchDogProcess() > 0)
        FeedDog(QStringLiteral("Stop WatchDog"));
}

qint64 KvWatchDogManagement::CheckWatchDogProcess()
{
    // Every process with its command line, read without a shell; the
    // watchdog is the one whose command line also names this client.
    QProcess ps;
    ps.start(QStringLiteral("ps"), {QStringLiteral("-A"), QStringLiteral("-o"), QStringLiteral("pid="),
                                    QStringLiteral("-o"), QStringLiteral("args=")});
    ps.waitForFinished(kPsWaitMs);
    if (ps.state() != QProcess::NotRunning) {
        ps.kill();
        ps.waitForFinished(1000);
    }
    const QString output = QString::fromLocal8Bit(ps.readAllStandardOutput());
    const QString name = QString::fromLatin1(kProgramName);
    if (!output.contains(name, Qt::CaseInsensitive))
        return -1;
    const QString appName = QCoreApplication::applicationName();
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.contains(name) && line.contains(appName)) {
            const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            bool ok = false;
            const qint64 pid = fields.value(0).toLongLong(&ok);
            return ok ? pid : -1;
        }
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

int KvWatchDogManagement::FeedDog(const QString &message)
{
    if (!s_SharedMemory || !s_SharedMemory->isAttached())
        return -1;
    const QByteArray bytes = serializeMessage(message);
    const int size = qMin(bytes.size(), kMaxMessageBytes);
    s_SharedMemory->lock();
    std::memcpy(s_SharedMemory->data(), bytes.constData(), size_t(size));
    s_SharedMemory->unlock();
    return size;
}
