/*
 * Passes the device model's notices about added, changed, deleted and cleared devices to the
 * operation log, the switch services, the alarm engine and the alarm intake. The log, engine and
 * intake are fetched at the time of each call and skipped when absent, so a notice that comes
 * without them is dropped, not queued.
 */
#include "KvAppEquipmentEnv.h"

#include "DevMsgDistributor.h"
#include "KvAlarmHandling.h"
#include "KvAppAlarmEngine.h"
#include "KvEquipmentModelEnv.h"
#include "KvLog.h"
#include "KvSwitchServices.h"

namespace kvappequipment {

namespace {

class Env final : public KvEquipmentModelEnv {
public:
    void AddDeviceOperation(DeviceIteminfo *device) override
    {
        if (KvLog *log = KvLog::instance())
            log->AddDeviceOperation(device);
    }
    void ModifyDeviceOperation(DeviceIteminfo *device) override
    {
        if (KvLog *log = KvLog::instance())
            log->ModifyDeviceOperation(device);
    }
    void DelDeviceOperation(DeviceIteminfo *device) override
    {
        if (KvLog *log = KvLog::instance())
            log->DelDeviceOperation(device);
    }
    void ClearDevice(DeviceIteminfo *device) override { kvswitch::clearDevice(device); }
    void deleteAlarmDevice(quint64 deviceId) override
    {
        if (KvAlarmHandling *engine = KvAlarmHandling::instance())
            engine->deleteDevice(deviceId);
    }
    void removeAlarmDev(DeviceIteminfo *device) override
    {
        if (DevMsgDistributor *intake = kvappalarm::intake())
            intake->removeAlarmDev(device);
    }
};

} // namespace

void install()
{
    // Static, so the pointer handed over stays valid after install() returns.
    static Env env;
    KvEquipmentModelEnv::install(&env);
}

} // namespace kvappequipment
