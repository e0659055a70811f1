#pragma once
// The device object's modal dialogs and waiting indicator: the recovery
// set-up page of a device in direct device login, and the waiting circle.
// Start-up installs one with install().
#include "KvDeviceOpsServices.h"

#include <memory>

class kvWaitingDialog;

class KvPasswordDialogs : public KvDeviceDialogs {
public:
    KvPasswordDialogs();
    ~KvPasswordDialogs() override;
    static void install();

    // The upgrade dialog belongs to the upgrade pages; until they install
    // their own, the device goes on as it did with no dialogs installed.
    int runUpgradeDialog(DeviceIteminfo *device, const KvUpgradeDialogContent &content) override;
    bool runRecoverPassword(DeviceIteminfo *device, const QString &title, const QJsonObject &range,
                            QJsonObject *answer) override;
    void startWaiting(int seconds) override;
    void stopWaiting() override;

private:
    std::unique_ptr<kvWaitingDialog> m_waiting;
};
