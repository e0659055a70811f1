#include "kvDiskWorkThreadWrap.h"

kvDiskWorkThreadWrap::kvDiskWorkThreadWrap(QObject *parent)
    : QObject(parent)
{
}

kvDiskWorkThreadWrap::~kvDiskWorkThreadWrap()
{
    m_thread.quit();
    m_thread.wait();
}

void kvDiskWorkThreadWrap::startWork(int id, const Job &periodic, bool highPriority)
{
    if (m_thread.isRunning())
        return;
    m_id = id;
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start(highPriority ? QThread::HighPriority : QThread::NormalPriority);
    if (periodic)
        postWork(periodic);
}

void kvDiskWorkThreadWrap::postWork(const Job &job)
{
    if (!m_worker || !m_thread.isRunning() || !job)
        return;
    QMetaObject::invokeMethod(m_worker, job, Qt::QueuedConnection);
}
