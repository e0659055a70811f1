#include "KvAlarmIntakeQueue.h"

namespace {
QPair<QPair<quintptr, int>, int> openKey(DeviceIteminfo *device, const AlarmCache &alarm)
{
    return qMakePair(qMakePair(quintptr(device), alarm.channel), alarm.type);
}
} // namespace

KvAlarmIntakeQueue::Offer KvAlarmIntakeQueue::offer(DeviceIteminfo *device, const AlarmCache &alarm)
{
    const auto key = openKey(device, alarm);
    const bool endOfKeptBegin = alarm.state == 0 && m_openBegins.contains(key);
    if (isFull() && !endOfKeptBegin) {
        ++m_dropped;
        return Offer::Dropped;
    }
    if (alarm.state == 1)
        m_openBegins.insert(key);
    else
        m_openBegins.remove(key);
    QQueue<AlarmCache> &queue = m_queues[device];
    if (queue.isEmpty())
        m_order.append(device);
    queue.enqueue(alarm);
    ++m_size;
    return Offer::Queued;
}

QList<QPair<DeviceIteminfo *, AlarmCache>> KvAlarmIntakeQueue::takeBatch(int limit)
{
    QList<QPair<DeviceIteminfo *, AlarmCache>> batch;
    while (batch.size() < limit && !m_order.isEmpty()) {
        DeviceIteminfo *device = m_order.takeFirst();
        auto it = m_queues.find(device);
        batch.append(qMakePair(device, it->dequeue()));
        --m_size;
        if (it->isEmpty())
            m_queues.erase(it);
        else
            m_order.append(device);
    }
    return batch;
}

void KvAlarmIntakeQueue::removeDevice(DeviceIteminfo *device)
{
    auto it = m_queues.find(device);
    if (it != m_queues.end()) {
        m_size -= it->size();
        m_queues.erase(it);
        m_order.removeAll(device);
    }
    for (auto open = m_openBegins.begin(); open != m_openBegins.end();) {
        if (open->first.first == quintptr(device))
            open = m_openBegins.erase(open);
        else
            ++open;
    }
}
