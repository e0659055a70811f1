#pragma once
// The bounded waiting room of device alarms between their report and their
// linkage. Each device keeps its alarms in arrival order; a drain takes one
// alarm of each waiting device in turn, so a chatty device cannot starve the
// others. Beyond the cap a begin's linkage is dropped and counted; an end whose
// begin is still waiting or was dispatched is always kept, so no linkage that
// started is left without its end.
#include "AlarmCache.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QQueue>
#include <QSet>


class DeviceIteminfo;

class KvAlarmIntakeQueue {
public:
    static constexpr int kCapacity = 5000;
    static constexpr int kBatchSize = 50;

    enum class Offer { Queued, Dropped };

    // Queues the alarm, or drops it (counted) when full. An end whose begin
    // was kept is queued even when full.
    Offer offer(DeviceIteminfo *device, const AlarmCache &alarm);
    // Takes up to kBatchSize alarms, devices in turn, each device's oldest first.
    QList<QPair<DeviceIteminfo *, AlarmCache>> takeBatch(int limit = kBatchSize);
    void removeDevice(DeviceIteminfo *device);

    int size() const { return m_size; }
    bool isFull() const { return m_size >= kCapacity; }
    quint64 droppedCount() const { return m_dropped; }
    int deviceCount() const { return m_order.size(); }

private:

    QHash<DeviceIteminfo *, QQueue<AlarmCache>> m_queues;
    QList<DeviceIteminfo *> m_order; // devices with waiting alarms, next in turn first
    // Begins kept (queued or dispatched) whose end has not been queued yet.
    QSet<QPair<QPair<quintptr, int>, int>> m_openBegins;
    int m_size = 0;
    quint64 m_dropped = 0;
};
