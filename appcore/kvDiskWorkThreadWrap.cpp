#include "kvDiskWorkThreadWrap.h"

#include "KvClock.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>

namespace {
QDate today()
{
    return QDateTime::fromMSecsSinceEpoch(kv::clock().wallMs()).date();
}
} // namespace

kvDiskWorkThreadWrap::kvDiskWorkThreadWrap(QObject *parent)
    : QObject(parent)
{
}

kvDiskWorkThreadWrap::~kvDiskWorkThreadWrap()
{
    m_thread.quit();
    m_thread.wait();
}

void kvDiskWorkThreadWrap::startWork(int intervalMs, const Job &task, bool runAtStart)
{
    if (m_thread.isRunning())
        return;
    m_intervalMs = intervalMs;
    m_runAtStart = runAtStart;
    m_task = task;
    m_timer = nullptr;
    if (!m_worker) {
        m_worker = new QObject;
        m_worker->moveToThread(&m_thread);
        // Deleted at once on its own thread as that ends: a deferred delete was
        // left undone at exit, when a start-up that gave up destroyed its
        // workers after the application object.
        QObject *worker = m_worker.data();
        connect(&m_thread, &QThread::finished, worker, [worker] { delete worker; }, Qt::DirectConnection);
    }
    m_thread.start();
    if (m_intervalMs > 0)
        QMetaObject::invokeMethod(m_worker.data(), [this] { startTimerOnWorker(); }, Qt::QueuedConnection);
}

void kvDiskWorkThreadWrap::startTimerOnWorker()
{
    if (m_timer)
        return;
    m_timer = new QTimer(m_worker.data());
    m_timer->setInterval(m_intervalMs);
    connect(m_timer, &QTimer::timeout, m_worker.data(), [this] { tickOnWorker(); });
    if (m_runAtStart) {
        tickOnWorker();
    }
    m_timer->start();
}

void kvDiskWorkThreadWrap::tickOnWorker()
{
    const QDate now = today();
    if (m_lastDate.isValid() && m_lastDate.daysTo(now) > 0)
        QMetaObject::invokeMethod(this, [this] { emit timeoutoneday(); }, Qt::QueuedConnection);
    m_lastDate = now;
    if (m_task)
        m_task();
}

void kvDiskWorkThreadWrap::postWork(const Job &job)
{
    if (!m_worker || !m_thread.isRunning() || !job)
        return;
    QMetaObject::invokeMethod(m_worker.data(), job, Qt::QueuedConnection);
}

bool kvDiskWorkThreadWrap::sendWork(const Job &job)
{
    if (QThread::currentThread() == &m_thread) {
        if (job)
            job();
        return true;
    }
    if (!m_worker || !m_thread.isRunning())
        return false;
    // An empty job still waits for everything posted before it.
    const Job run = job ? job : Job([] {});
    return QMetaObject::invokeMethod(m_worker.data(), run, Qt::BlockingQueuedConnection);
}

void kvDiskWorkThreadWrap::stopWork()
{
    if (!m_worker || !m_thread.isRunning())
        return;
    QMetaObject::invokeMethod(
        m_worker.data(),
        [this] {
            delete m_timer;
            m_timer = nullptr;
            m_task = Job();
            QMetaObject::invokeMethod(this, [this] { exitThread(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void kvDiskWorkThreadWrap::exitThread()
{
    qInfo() << "111kvDiskThread";
    m_thread.quit();
    m_thread.wait();
    qInfo() << "222kvDiskThread";
}
