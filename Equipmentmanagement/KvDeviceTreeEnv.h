#pragma once
// The device tree's environment as the device model completes it: the
// devices of the device table and the facts of each device object. The tree
// sits below the device model, so start-up installs this (install()); tests
// of the tree derive their environments from it.
#include "kvTreeEnv.h"

#include <QHash>

#include <functional>

class KvEquipmentModel;

class KvDeviceTreeEnv : public kvTreeEnv {
public:
    // Installs one process-wide instance as the tree's environment.
    static void install();
    // The device model the environment works on (the registry's when null).
    static void setDeviceModel(KvEquipmentModel *model);
    // Who answers relatedSpeaker: the speaker configuration (installed at
    // start-up, above the device model); none relates no channel.
    static void setSpeakerLookup(std::function<DeviceIteminfo *(kvChannelData *)> lookup);

    // Devices of a tree import join the device model (logged in at once when asked).
    void addImportedDevice(DeviceIteminfo *dev, bool login) override;
    void sortDevices() override;
    void startStaggeredLogin() override;

    DeviceIteminfo *deviceById(quint64 id) override;
    DeviceIteminfo *deviceByGroupId(quint64 groupId) override;
    // Every device of the device table, by ascending device ID.
    QList<DeviceIteminfo *> devices() override;
    quint64 deviceId(const DeviceIteminfo *dev) override;
    quint64 deviceGroupId(const DeviceIteminfo *dev) override;
    void setDeviceGroupId(DeviceIteminfo *dev, quint64 groupId) override;
    QString deviceName(const DeviceIteminfo *dev) override;
    int deviceType(const DeviceIteminfo *dev) override;
    int channelCount(const DeviceIteminfo *dev) override;
    quint64 analogChannelCount(const DeviceIteminfo *dev) override;
    bool isOnlineDev(const DeviceIteminfo *dev) override;
    bool isP2pLogin(const DeviceIteminfo *dev) override;
    // 0 logged in, 1 logged out by the user, 2 failed or lost.
    int loginState(const DeviceIteminfo *dev) override;
    QString loginStatusText(const DeviceIteminfo *dev) override;
    int nameMax(const DeviceIteminfo *dev, int no) override;
    // The protocol the device's login runs on (0 HTTP, 1 HTTPS, 2 media port).
    int realProtocol(const DeviceIteminfo *dev) override;
    KvDevParamWrap *paramWrap(const DeviceIteminfo *dev) override;
    QObject *deviceObject(DeviceIteminfo *dev) override;
    Abilities abilities(const DeviceIteminfo *dev) override;
    QMap<int, QJsonObject> faceLibraries(const DeviceIteminfo *dev) override;
    // Through the device's session: the live-view and remote-playback
    // sessions it holds, and the notice that makes pages close a channel.
    bool hasOpenStream(DeviceIteminfo *dev, quint64 no) override;
    void releaseChannel(DeviceIteminfo *dev, quint64 no) override;
    // The renamed channel alone is written; the device's answer to the name
    // query carries it out.
    void renameOnDevice(DeviceIteminfo *dev, kvChannelData *channel) override;
    // The device group page's channel table loses the deleted placement.
    void dropDeviceTableChannel(kvChannelData *channel) override;
    bool insertDeviceRow(DeviceIteminfo *dev, kvDataBase *db) override;
    // Default alarm linkage rows of imported channels: the device hooks' writer.
    void addAlarmConfigRows(kvDataBase *db, const QList<kvChannelData *> &channels) override;
    DeviceIteminfo *relatedSpeaker(kvChannelData *channel) override;
    // The current user's rights on a channel (the tree's channel filters).
    bool localRecordRight(kvChannelData *channel) override;
    bool playbackRight(kvChannelData *channel) override;

private:
    // The devices by device group for the walk of the tree that is open
    // (kvtree::DeviceWalk), made at its first question.
    quint64 m_walk = 0;
    const KvEquipmentModel *m_walkModel = nullptr;
    QHash<quint64, DeviceIteminfo *> m_byGroup;
};
