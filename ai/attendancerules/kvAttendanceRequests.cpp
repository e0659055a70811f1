/*
 * Picks the devices for the attendance pages and sends them AI requests. The lookups start from
 * one list, taken from the devices model or from an installed source, and send() tries an
 * installed hook before it looks at the device's protocol. The device pointers are passed through;
 * nothing here creates or deletes a device.
 */
#include "kvAttendanceRequests.h"

#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvEquipmentModel.h"
#include "Model_ServiceLocator.h"
#include "httpObj.h"

#include <QMap>

namespace kvattendancerequests {

namespace {
SendHook &hook()
{
    static SendHook h;
    return h;
}

std::function<QList<DeviceIteminfo *>()> &deviceSource()
{
    static std::function<QList<DeviceIteminfo *>()> s;
    return s;
}

QList<DeviceIteminfo *> allDevices()
{
    if (deviceSource())
        return deviceSource()();
    KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel();
    return devices ? devices->devices() : QList<DeviceIteminfo *>();
}
} // namespace

void setSendHook(SendHook h) { hook() = std::move(h); }

bool send(DeviceIteminfo *device, const QString &path, const QJsonObject &request, int msgType)
{
    // The null check comes first, so a hook is not called with a null device.
    if (!device)
        return false;
    if (hook())
        return hook()(device, path, request, msgType);
    // This route hands over just the request and the device; path, msgType and the timeout play no
    // part in it.
    if (device->httpProtocol() == kMediaProtocol) {
        FaceOperateObj *ops = deviceFaceOperate(device);
        return ops && ops->OnOperateRsp(request, device);
    }
    return device->m_httpObj && device->m_httpObj->postAPI(path, request, msgType, kTimeoutSec, -1);
}

QList<DeviceIteminfo *> usableDevices()
{
    // Keyed by id, so an id that is listed twice appears once, with the later entry kept.
    QMap<quint64, DeviceIteminfo *> byId;
    for (DeviceIteminfo *d : allDevices())
        if (d && d->isOnlineDev() && d->m_supportFaceOp && !d->isIPCDevice())
            byId.insert(d->deviceId(), d);
    return byId.values();
}

DeviceIteminfo *deviceById(quint64 id)
{
    for (DeviceIteminfo *d : allDevices())
        if (d && d->deviceId() == id)
            return d;
    return nullptr;
}

void setDeviceSource(std::function<QList<DeviceIteminfo *>()> source) { deviceSource() = std::move(source); }

QJsonArray faceGroupIds(const DeviceIteminfo *device)
{
    QJsonArray ids;
    // A null device gives an empty array, the same as a device without face groups.
    if (!device)
        return ids;
    for (auto it = device->m_faceGroups.cbegin(); it != device->m_faceGroups.cend(); ++it)
        ids.append(double(it.key()));
    return ids;
}

} // namespace kvattendancerequests
