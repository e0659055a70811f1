#include "kvDoublecheckPross.h"

#include <QDebug>
#include <QMutex>

kvDoublecheckPross *kvDoublecheckPross::getInstance()
{
    static QMutex mutex;
    static kvDoublecheckPross *instance = nullptr;
    QMutexLocker lock(&mutex);
    if (!instance)
        instance = new kvDoublecheckPross;
    return instance;
}

// The helper's launcher and its loopback requests are not built yet.
void kvDoublecheckPross::StartPross()
{
    m_started = true;
    qInfo() << "P2P helper: not available in this build";
}

void kvDoublecheckPross::ExitCurP2pPross() { m_started = false; }
