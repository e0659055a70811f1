#pragma once
// The windows a recorder's menu opens on it (device list and live tree): the
// AI setup window, the AI alarm page and the serial command page. One window
// of each kind at a time; opening it again shows it on the recorder chosen.
#include "KvDeviceHooks.h"

class DeviceIteminfo;
class QWidget;

namespace kvappdevicewindows {

// Whether the recorder's menu offers the window: the AI windows for the
// recorders that report the AI functions over their web interface, the serial
// commands for the line's own recorders; the current user needs the device
// right for the serial commands.
bool offers(DeviceIteminfo *device, KvDeviceHooks::DeviceWindow window);
// Opens the window on the device and returns it; null when refused (the AI
// windows without the AI configuration right say so) or not offered.
QWidget *open(DeviceIteminfo *device, KvDeviceHooks::DeviceWindow window);
// The open window of a kind (its content), or null.
QWidget *window(KvDeviceHooks::DeviceWindow window);

} // namespace kvappdevicewindows
