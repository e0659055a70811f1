#pragma once
// Services of higher layers that the device object's HTTP replies, channel
// lists and upgrade call, beside those of KvDeviceHooks: the face data
// routing of AI replies, the modal dialogs and the device tree's channels.
// Each higher layer installs its implementation at start-up; with none
// installed the step is skipped.
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

class DeviceIteminfo;
class kvChannelData;

// The face and AI data operations that take some HTTP replies.
class KvDeviceFaceOps {
public:
    virtual ~KvDeviceFaceOps() = default;
    // deviceOwn: the device's own face service rather than the shared one.
    virtual void analyseMsgid(const QJsonObject &reply, DeviceIteminfo *device, int status, bool flag, int command,
                              bool deviceOwn) = 0;
    virtual void analyseSwitch(const QJsonObject &reply, DeviceIteminfo *device, int status, int command) = 0;
};

// What the upgrade dialog shows and which of its signals are wired.
struct KvUpgradeDialogContent {
    bool ftpFile = false;             // the widget's flag, carried back by its confirmation
    bool infoOnly = false;            // SetInfo(info) instead of the four labels
    QString info;
    QString model;
    QString current;
    QString newVersion;
    QString message;
    bool connectConfirm = true;       // postUpgradeToDev -> upgradeDevice
    bool connectStatusResp = true;    // updateProcessBar -> upgradeStatusResp
    bool connectApiFtpStatus = false; // sendftpUpgradeInfo -> upgradeApiFtpStatusRes, StopGetPercent -> stopftpTimer
};

// Modal dialogs and the waiting indicator.
class KvDeviceDialogs {
public:
    virtual ~KvDeviceDialogs() = default;
    // Runs the device's upgrade dialog (titled text 552, parent the main
    // window, upgradeOnline -> OnBtnOKClicked) and returns its result (-1: No).
    virtual int runUpgradeDialog(DeviceIteminfo *device, const KvUpgradeDialogContent &content) = 0;
    // Runs the password recovery set-up page with the device's recovery range
    // in a modal dialog titled title; true with *answer filled when accepted.
    virtual bool runRecoverPassword(DeviceIteminfo *device, const QString &title, const QJsonObject &range,
                                    QJsonObject *answer) = 0;
    // The waiting indicator on the primary screen, closing itself after seconds.
    virtual void startWaiting(int seconds) = 0;
    virtual void stopWaiting() = 0;
};

// The device tree's channels, as the channel list and names of the account
// mode use them.
class KvDeviceChannelTree {
public:
    virtual ~KvDeviceChannelTree() = default;
    // Deletes the device's channels numbered channels or more; returns the
    // numbers below that which exist.
    virtual QMap<int, bool> updateChannels(quint64 deviceId, int channels) = 0;
    // The device's channels but switch ports and initial-device channels.
    virtual QList<kvChannelData *> getChsForDev(quint64 deviceId) = 0;
    // Every channel of the device in the tree.
    virtual QList<kvChannelData *> getChannelbyDevID(quint64 deviceId) = 0;
    // Emits the tree model's UpdataConfig (a device answered its base information).
    virtual void updataConfig() {}
};

namespace kvdeviceops {
void setFaceOps(KvDeviceFaceOps *ops);
KvDeviceFaceOps *faceOps();
void setDialogs(KvDeviceDialogs *dialogs);
KvDeviceDialogs *dialogs();
void setChannelTree(KvDeviceChannelTree *tree);
KvDeviceChannelTree *channelTree();
} // namespace kvdeviceops
