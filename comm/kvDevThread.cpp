#include "kvDevThread.h"

#include <QDebug>
#include <QMetaType>

#include <mutex>

bool kvDevThread::s_bLogoutAllDev = false;

void kvDevWork::start_work() { qDebug() << "start_work thread id:" << QThread::currentThreadId(); }

void kvDevWork::postWorkSlot(kvDevCallback cb, QSharedPointer<kvconRef> ref)
{
    if (!cb) {
        emit notifyReset();
        return;
    }
    const bool result = cb();
    if (ref && ref->notify.loadAcquire() == 1)
        emit notifySig(ref->kind, result, ref);
}

void kvDevWork::sendWorkSlot(kvDevCallback cb, QSharedPointer<kvconRef>)
{
    if (cb)
        cb();
}

kvDevThread::kvDevThread(QObject *parent) : QObject(parent)
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        qRegisterMetaType<kvDevCallback>("kvDevCallback");
        qRegisterMetaType<QSharedPointer<kvconRef>>("kvconRef");
        qRegisterMetaType<QSharedPointer<kvconRef>>("QSharedPointer<kvconRef>");
    });
    m_worker = new kvDevWork;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(&m_thread, &QThread::started, m_worker, &kvDevWork::start_work);
    connect(this, &kvDevThread::postWorkSig, m_worker, &kvDevWork::postWorkSlot, Qt::QueuedConnection);
    connect(this, &kvDevThread::sendWorkSig, m_worker, &kvDevWork::sendWorkSlot, Qt::BlockingQueuedConnection);
    // Emitted in the worker thread once every job queued before the stop has run.
    connect(this, &kvDevThread::stopWorkSig, m_worker, &kvDevWork::workFinished);
    connect(m_worker, &kvDevWork::notifyReset, this, &kvDevThread::resetWorkSig, Qt::QueuedConnection);
    connect(m_worker, &kvDevWork::notifySig, this, &kvDevThread::finishedSig, Qt::QueuedConnection);
    connect(m_worker, &kvDevWork::workFinished, this, &kvDevThread::exitDevThread);
    m_thread.start(QThread::InheritPriority);
}

kvDevThread::~kvDevThread()
{
    qInfo() << "000kvDevThread";
    exitDevThread();
}

void kvDevThread::postWork(kvDevCallback job, QSharedPointer<kvconRef> ref)
{
    if (s_bLogoutAllDev)
        return;
    emit postWorkSig(job, ref);
}

void kvDevThread::sendWork(kvDevCallback job, QSharedPointer<kvconRef> ref)
{
    if (s_bLogoutAllDev || !m_thread.isRunning())
        return;
    emit sendWorkSig(job, ref);
}

void kvDevThread::stopWork() { emit stopWorkSig(); }

bool kvDevThread::isDevThreadRun() const { return m_thread.isRunning(); }

void kvDevThread::exitDevThread()
{
    if (!m_thread.isRunning())
        return;
    qInfo() << "111kvDevThread";
    m_thread.quit();
    m_thread.wait();
    qInfo() << "222kvDevThread";
}
