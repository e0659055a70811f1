#pragma once
// Sending AI requests of the attendance pages to a device: over the device
// SDK's own connection through its face operation object, otherwise as an
// HTTP request.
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

} // namespace kvattendancerequests
