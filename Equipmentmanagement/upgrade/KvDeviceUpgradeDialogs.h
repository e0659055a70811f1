#pragma once
// The device object's dialogs with the real upgrade offer: the password
// dialogs and waiting indicator, plus the upgrade dialog on
// KvDeviceUpdateWidget. Start-up installs one with install().
#include "KvPasswordDialogs.h"

class KvDeviceUpgradeDialogs : public KvPasswordDialogs {
public:
    static void install();
    int runUpgradeDialog(DeviceIteminfo *device, const KvUpgradeDialogContent &content) override;
};
