#pragma once
// The device objects' view of the services above them, as this program has
// them: the device tree model (through the registry) and the P2P helper.
#include "KvDeviceHooks.h"
#include "KvDeviceOpsServices.h"

class KvAppDeviceHooks final : public KvDeviceHooks, public KvDeviceChannelTree {
public:
    // Installs one process-wide instance for the device objects; call once at
    // start-up after the registry made its services.
    static void install();
    // Installs the maker of the shared AI request object, the device's face
    // reply routing and the HTTP alarm push's receiver (before the registry
    // makes its services).
    static void installFaceServices();

    // KvDeviceHooks: the tree model
    void updateChStates(DeviceIteminfo *device, int channel, bool online, int state) override;
    void updateChStatesForRealDev(DeviceIteminfo *device, int channel, bool online) override;
    void refreshTreemodel() override;
    void updateGrpIconStatusForDev(DeviceIteminfo *device) override;
    void openPreviewForChLogin(DeviceIteminfo *device) override;
    void addChannel(kvChannelData *channel, bool writeRow) override;
    void setGroupHttpApiMark(quint64 groupId, bool on) override;
    void setGroupSingleCamera(quint64 groupId) override;
    QObject *p2pHelperWatcher() override;
    QObject *picOperate() override;
    void refreshRemotePlaybackMonth(DeviceIteminfo *device) override;
    void analysisSwitchAlarmEvent(DeviceIteminfo *device, const QJsonObject &report) override;
    void initAlarmHandling() override;
    void addAlarmConfig(kvDataBase *db, const QList<kvChannelData *> &channels) override;
    // The alarm intake and linkage (KvAppDeviceHooks_alarm.cpp).
    void insertJsonAlarmData(DeviceIteminfo *device, const QJsonObject &json) override;
    void videoLossRsp(DeviceIteminfo *device, int channel, bool lost) override;
    void processDelRealDev(DeviceIteminfo *device, bool unused) override;
    void addAlarmLog(DeviceIteminfo *device, int subType, const QDateTime &time, const QString &text) override;
    // The remote configuration (KvRemoteConfig).
    void openRemoteConfig(DeviceIteminfo *device) override;
    bool offersWindow(DeviceIteminfo *device, DeviceWindow window) override;
    void openWindow(DeviceIteminfo *device, DeviceWindow window) override;
    void startRemoteSettingPage(DeviceIteminfo *device, int customerId) override;
    bool hasAlarmDialog() const override;
    void addUrgentAlarm(const QString &time, const QString &deviceName, const QString &kind, const QString &content,
                        DeviceIteminfo *device) override;

    // The AI request objects (KvAppDeviceHooks_face.cpp).
    QObject *createFaceOperate(DeviceIteminfo *device) override;
    QObject *sharedFaceOperate(DeviceIteminfo *device) override;
    void getGroupInfo(DeviceIteminfo *device, const QString &msgId, int command) override;
    void getLicensePlateGroup(DeviceIteminfo *device, const QString &msgId, int command) override;
    void parseFaceAlarmData(const char *data, const QString &name, DeviceIteminfo *device) override;

    // KvDeviceChannelTree
    QMap<int, bool> updateChannels(quint64 deviceId, int channels) override;
    QList<kvChannelData *> getChsForDev(quint64 deviceId) override;
    QList<kvChannelData *> getChannelbyDevID(quint64 deviceId) override;
    void updataConfig() override;
};
