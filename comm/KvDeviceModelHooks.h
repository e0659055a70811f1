#pragma once
// What the service registry and the session layer ask of the device model
// above them: the device table (KvEquipmentModel) and the device objects
// (DeviceIteminfo). The device model links this library, not the other way
// round, so start-up installs its implementation
// (Model_ServiceLocator::setDeviceModelHooks) before the registry makes its
// services; without one the registry makes no device objects and the start-up
// load has no devices to read or log in.
#include <QString>

class DeviceIteminfo;
class KvEquipmentModel;
class QObject;

class KvDeviceModelHooks {
public:
    virtual ~KvDeviceModelHooks() = default;

    // ---- made and deleted by the registry ----
    // A device object for the direct device login, owned by parent.
    virtual DeviceIteminfo *createLoginDevice(QObject *parent) = 0;
    // The device table of the account login, owned by parent.
    virtual KvEquipmentModel *createDevicesModel(QObject *parent) = 0;
    virtual void destroyDevice(DeviceIteminfo *device) = 0;
    virtual void destroyDevicesModel(KvEquipmentModel *model) = 0;

    // What a direct device login hands the spare device (fillDevParam).
    struct LoginFields {
        QString address;
        int port = 0;
        QString user;
        QString password;
        int loginType = 0;
        int loginPortType = 3;
        int webPort = 0;
        int mediaPort = 0;
    };
    // The spare device takes fields: address and P2P identifier both the
    // address, factory type 0; clearDdnsServer empties its DDNS server address.
    virtual void fillLoginDevice(DeviceIteminfo *device, const LoginFields &fields, bool clearDdnsServer)
    {
        (void)device;
        (void)fields;
        (void)clearDdnsServer;
    }

    // ---- the device table's steps of the start-up load ----
    // Queues the read of every stored device; the receiver gets event 1030.
    virtual void InitData(KvEquipmentModel *model, QObject *receiver) = 0;
    // Turns the loaded rows into device objects.
    virtual void InitListParam(KvEquipmentModel *model) = 0;
    virtual void LoginAllDevice(KvEquipmentModel *model) = 0;

    // ---- session layer ----
    // A task of the parameter worker finished (the table's CompleteQueryDevInfo signal).
    virtual void CompleteQueryDevInfo(KvEquipmentModel *model) = 0;
};
