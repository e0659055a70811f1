#pragma once
// What the device object asks of the layers above it (device tree, alarm
// intake and linkage, alarm log, face data, pages of the main window). Those
// layers sit above the device model, so they install one implementation of
// this interface at start-up (DeviceIteminfo::setHooks); every call has a
// harmless default, and a device with no services installed simply skips the
// steps that need them.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

class DeviceIteminfo;
class QEvent;
class QObject;
class kvChannelData;
class kvDataBase;

class KvDeviceHooks {
public:
    virtual ~KvDeviceHooks() = default;

    // ---- device tree model ----
    virtual void updateChStates(DeviceIteminfo *, int /*channel*/, bool /*online*/, int /*state*/) {}
    virtual void updateChStatesForRealDev(DeviceIteminfo *, int /*channel*/, bool /*online*/) {}
    virtual void refreshTreemodel() {}
    virtual void updateGrpIconStatusForDev(DeviceIteminfo *) {}
    virtual void openPreviewForChLogin(DeviceIteminfo *) {}
    // Inserts a channel node under its group; writeRow false writes no database row.
    virtual void addChannel(kvChannelData *, bool /*writeRow*/) {}
    // Marks of the group node with this ID: holds an HTTP-API device; holds a single camera.
    virtual void setGroupHttpApiMark(quint64 /*groupId*/, bool /*on*/) {}
    virtual void setGroupSingleCamera(quint64 /*groupId*/) {}

    // ---- alarm intake, linkage, urgent alarm list and alarm log ----
    virtual void insertJsonAlarmData(DeviceIteminfo *, const QJsonObject &) {}
    virtual void videoLossRsp(DeviceIteminfo *, int /*channel*/, bool /*lost*/) {}
    // Stops every running alarm linkage of the device's channels (may wait).
    virtual void processDelRealDev(DeviceIteminfo *, bool) {}
    // The urgent alarm list dialog exists (rows can be shown and logged).
    virtual bool hasAlarmDialog() const { return false; }
    // Raises the urgent alarm list and adds the row (time, device name, kind, content, device).
    virtual void addUrgentAlarm(const QString & /*time*/, const QString & /*deviceName*/, const QString & /*kind*/,
                                const QString & /*content*/, DeviceIteminfo *) {}
    virtual void addAlarmLog(DeviceIteminfo *, int /*subType*/, const QDateTime &, const QString &) {}
    // Writes the default client alarm configuration of new channels (inside a database job).
    virtual void addAlarmConfig(kvDataBase *, const QList<kvChannelData *> &) {}
    // Starts the alarm worker once.
    virtual void initAlarmHandling() {}

    // ---- face and picture data services ----
    // The device's own face data object (made with the device as parent).
    virtual QObject *createFaceOperate(DeviceIteminfo *) { return nullptr; }
    // The shared face data object and the picture playback service.
    virtual QObject *sharedFaceOperate(DeviceIteminfo *) { return nullptr; }
    virtual QObject *picOperate() { return nullptr; }
    virtual void getGroupInfo(DeviceIteminfo *, const QString & /*msgId*/, int /*command*/) {}
    virtual void getLicensePlateGroup(DeviceIteminfo *, const QString & /*msgId*/, int /*command*/) {}
    virtual void parseFaceAlarmData(const char * /*data*/, const QString & /*name*/, DeviceIteminfo *) {}

    // ---- pages and other services ----
    virtual void analysisSwitchAlarmEvent(DeviceIteminfo *, const QJsonObject &) {}
    // Repeats the month search of the remote playback page when it is open.
    virtual void refreshRemotePlaybackMonth(DeviceIteminfo *) {}
    // Opens the remote settings of the device (account mode).
    virtual void openRemoteConfig(DeviceIteminfo *) {}
    // Binds the open "Remote_Setting" web page to the device and loads it (device-login mode).
    virtual void startRemoteSettingPage(DeviceIteminfo *, int /*customerId*/) {}
    // The windows a recorder's menu opens on the recorder (device list and
    // live tree): whether the menu offers one for the device, and opening it.
    enum DeviceWindow { AiSetupWindow = 1, AiAlarmWindow = 2, SerialCommandWindow = 3 };
    virtual bool offersWindow(DeviceIteminfo *, DeviceWindow) { return false; }
    virtual void openWindow(DeviceIteminfo *, DeviceWindow) {}
    // The watcher of the P2P helper process (signal sendResetLoginP2PSig()), or null.
    virtual QObject *p2pHelperWatcher() { return nullptr; }
};
