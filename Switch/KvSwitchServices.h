#pragma once
// What start-up installs of the PoE switch area: the registry's switch event
// model (loaded with the device list, saved when the main window closes) and
// the sessions with the devices behind switch ports for the upgrade page.
#include <QJsonObject>

class DeviceIteminfo;

namespace kvswitch {

// Before the registry makes its services.
void installServices();
// A switch's alarm report, its deletion and the save at close, handed to the
// registry's event model when it exists.
void analyseAlarm(DeviceIteminfo *device, const QJsonObject &report);
void clearDevice(DeviceIteminfo *device);
void saveEvents();

} // namespace kvswitch
