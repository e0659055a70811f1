#pragma once
// What the device model asks of services that sit above it or come later
// (operation log, switch events, alarm processing and alarm intake). Each
// call does nothing until the service installs an implementation at start-up
// (KvEquipmentModelEnv::install); the model keeps working without them.
#include <QString>

class DeviceIteminfo;

class KvEquipmentModelEnv {
public:
    virtual ~KvEquipmentModelEnv() = default;

    // ---- operation log ----
    virtual void AddDeviceOperation(DeviceIteminfo *) {}
    virtual void ModifyDeviceOperation(DeviceIteminfo *) {}
    virtual void DelDeviceOperation(DeviceIteminfo *) {}
    // ---- switch events: forget the device's events ----
    virtual void ClearDevice(DeviceIteminfo *) {}
    // ---- alarm processing: stop handling the device's alarms ----
    virtual void deleteAlarmDevice(quint64 /*deviceId*/) {}
    // ---- alarm intake and linkage: drop the device's alarm state ----
    virtual void removeAlarmDev(DeviceIteminfo *) {}

    // Installs the implementation (not owned); null restores the defaults.
    static void install(KvEquipmentModelEnv *env);
    static KvEquipmentModelEnv &get();
};

// Customer editions the device pages test by their edition string.
namespace kvedition {
// The edition string of the running client ("function-customize/company_name").
QString company();
bool is(const char *name);
// Only the devices marked for automatic login log in at start-up, and a
// login or logout by hand changes that mark.
bool autoLoginOnly();
// The device table offers no Edit button.
bool noDeviceEdit();
// The password recovery page offers no super code.
bool noSuperCode();
// The online device table's hover row in grey or dark grey.
bool hoverGrey();
bool hoverDark();
// Light grey texts in the backup and download lists: the light-text edition,
// which is the Graphite edition.
bool lightListText();
} // namespace kvedition
