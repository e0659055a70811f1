#pragma once
#include <QObject>
#include <QList>

class DeviceIteminfo;

// The device table and owner of the configured devices.
class KvEquipmentModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void LogoutAllDevice();
    const QList<DeviceIteminfo *> &devices() const { return m_devices; }

private:
    QList<DeviceIteminfo *> m_devices;
};
