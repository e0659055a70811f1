#pragma once
#include <QList>
#include <QMap>
#include <QObject>

class DeviceIteminfo;
struct KvDeviceRecord;

// The device table and owner of the configured devices.
class KvEquipmentModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~KvEquipmentModel() override;

    // Queues the read of every stored device; the receiver gets event 1030.
    void InitData(QObject *receiver);
    // Turns the loaded rows into device objects (the loaded list is emptied).
    void InitListParam();
    void LoginAllDevice();
    void LogoutAllDevice();
    const QList<DeviceIteminfo *> &devices() const { return m_devices; }
    DeviceIteminfo *deviceById(quint64 id) const { return m_deviceMap.value(id, nullptr); }

    // Refreshes one column of the device's row (-1: columns 0 to 12); nothing
    // for a device without a row.
    void dataDevinfoChange(DeviceIteminfo *device, int column);
    void sendDevConnectStatus(quint64 deviceId);

public slots:
    // Stores a changed channel count or device type of the device.
    void UpdateNumAndDevTypeRes(DeviceIteminfo *device, bool changed);

signals:
    // A task of the parameter worker finished (retries put-off deletions).
    void CompleteQueryDevInfo();
    void devConnectStatusChange(qulonglong deviceId);
    // A column (-1: all) of a device's row changed.
    void devInfoChanged(DeviceIteminfo *device, int column);

private:
    QList<KvDeviceRecord *> m_loaded;
    QList<DeviceIteminfo *> m_devices;
    QMap<quint64, DeviceIteminfo *> m_deviceMap;
};
