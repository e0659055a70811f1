#pragma once
// Sending AI requests of the attendance pages to a device: over the device
// SDK's own connection through its face operation object, otherwise as an
// HTTP request. Face records are asked for in batches the device accepts.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

class DeviceIteminfo;

namespace kvattendancerequests {

constexpr int kMediaProtocol = 2;
constexpr int kTimeoutSec = 20;
constexpr int kBusySec = 35;
// Face records with their features per GetById request.
constexpr int kFaceBatch = 28;

// True when the request left.
bool send(DeviceIteminfo *device, const QString &path, const QJsonObject &request, int msgType);

// Tests: replaces the sending; null restores it.
using SendHook = std::function<bool(DeviceIteminfo *, const QString &path, const QJsonObject &, int msgType)>;
void setSendHook(SendHook hook);

// The devices the attendance pages offer: online, with face operations,
// not IP cameras, in ascending id order.
QList<DeviceIteminfo *> usableDevices();
// A device of the devices model by id; null when there is none.
DeviceIteminfo *deviceById(quint64 id);
// Tests: the devices in place of the devices model; null restores it.
void setDeviceSource(std::function<QList<DeviceIteminfo *>()> source);

// The keys of the device's face-group map, ascending, as JSON numbers.
QJsonArray faceGroupIds(const DeviceIteminfo *device);

// The face records of a list of ids, fetched batch by batch and merged in
// the order of the ids' batches.
class FaceBatches {
public:
    void start(const QJsonArray &ids);
    bool running() const { return m_running; }
    // The ids of the next request, empty when every batch was asked for.
    QJsonArray nextBatch();
    // Adds a batch's records; true when it was the last batch.
    bool addReply(const QJsonArray &faces);
    QList<QJsonObject> faces() const { return m_faces; }
    int batchesSent() const { return m_next; }

private:
    QJsonArray m_ids;
    int m_next = 0;
    int m_received = 0;
    bool m_running = false;
    QList<QJsonObject> m_faces;
};

} // namespace kvattendancerequests
