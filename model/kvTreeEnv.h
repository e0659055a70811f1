#pragma once
// What the device tree asks of the rest of the client: the devices and their
// facts, edition flags and settings, user rights, texts, icons, messages, the
// operation log, the group and channel tables, and the alarm, local recording,
// speaker and live view services. The pages and services above the tree
// install an implementation at start-up (kvTreeEnv::install); until then a
// default one answers from what the lower layers already offer. The device
// objects sit above the tree: only the device model's environment
// (KvDeviceTreeEnv) reads them, the default knows no device. Tests install
// their own.
#include <QDateTime>
#include <QIcon>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QString>
#include <functional>

#include "KvChannelAlarmStrategyTable.h"
#include "KvDbRecords.h"

class DeviceIteminfo;
class KvDevParamWrap;
class QObject;
class kvChannelData;
class kvDataBase;
class kvGroupData;


// One TLocalRecordSchedule or TAlarmAndManualSchedule row.
#include "KvLocalRecordPlan.h"

class kvTreeEnv {
public:
    virtual ~kvTreeEnv() = default;

    // The installed environment, or the default one. Never null.
    static kvTreeEnv *instance();
    // Not owned; null restores the default.
    static void install(kvTreeEnv *env);

    // Device types the tree tells apart.
    static constexpr int kDevTypeSwitch = 7;
    static constexpr int kDevTypeInitial = 10;
    static constexpr int kDevTypeSpeaker = 1000;
    // Real connection protocol of a device that uses the media port.
    static constexpr int kMediaPortProtocol = 2;

    // ---- devices ----
    virtual bool hasDeviceModel();
    virtual DeviceIteminfo *deviceById(quint64 id);
    virtual DeviceIteminfo *deviceByGroupId(quint64 groupId);
    // Every configured device, by ascending device ID.
    virtual QList<DeviceIteminfo *> devices();
    virtual int loginMode();                     // 0 account login, 1 direct device login
    virtual DeviceIteminfo *directLoginDevice();
    virtual quint64 deviceId(const DeviceIteminfo *dev);
    virtual quint64 deviceGroupId(const DeviceIteminfo *dev);
    virtual void setDeviceGroupId(DeviceIteminfo *dev, quint64 groupId);
    virtual QString deviceName(const DeviceIteminfo *dev);
    virtual int deviceType(const DeviceIteminfo *dev);
    virtual int channelCount(const DeviceIteminfo *dev);
    // Analog channels of the device: they come first in the default channel names.
    virtual quint64 analogChannelCount(const DeviceIteminfo *dev);
    virtual bool isOnlineDev(const DeviceIteminfo *dev);
    virtual bool isP2pLogin(const DeviceIteminfo *dev);
    virtual int loginState(const DeviceIteminfo *dev); // 0 logged in, 1 logged out, 2 failed or lost
    virtual QString loginStatusText(const DeviceIteminfo *dev);
    virtual int nameMax(const DeviceIteminfo *dev, int no);
    virtual int chState(const DeviceIteminfo *dev, int no);
    virtual KvDevParamWrap *paramWrap(const DeviceIteminfo *dev);
    // The device as a QObject (for deleting one the tree refused), or null.
    virtual QObject *deviceObject(DeviceIteminfo *dev);
    virtual int realProtocol(const DeviceIteminfo *dev);
    struct Abilities {
        bool face = false;
        bool humanVehicle = false;
        bool heatMap = false;
        bool crossCount = false;
        bool plate = false;
    };
    virtual Abilities abilities(const DeviceIteminfo *dev);
    // Face libraries by library key: objects with "Id" and "Name".
    virtual QMap<int, QJsonObject> faceLibraries(const DeviceIteminfo *dev);
    // Whether the device has a live-view or remote-playback session open.
    virtual bool hasOpenStream(DeviceIteminfo *dev, quint64 no);
    // Tells the device to give up a channel (pages showing it close it).
    virtual void releaseChannel(DeviceIteminfo *dev, quint64 no);
    // Sends a renamed channel's name to the device.
    virtual void renameOnDevice(DeviceIteminfo *dev, kvChannelData *channel);
    virtual void addImportedDevice(DeviceIteminfo *dev, bool login);
    virtual void sortDevices();
    virtual void startStaggeredLogin();
    virtual bool insertDeviceRow(DeviceIteminfo *dev, kvDataBase *db);
    virtual void dropDeviceTableChannel(kvChannelData *channel);

    // ---- editions and settings ----
    struct Editions {
        bool tolva = false;
        bool pirrel = false;
        bool mirad = false;
        bool customGroupEdition = false; // one of the editions with custom groups in filter 13
        bool onlineOnly = false;
        bool playbackRight = false;
    };
    virtual Editions editions();
    virtual bool synchronizeNames();  // "gen/synchronize"
    virtual int playbackWindows();

    // ---- rights ----
    virtual bool localRecordRight(kvChannelData *channel);
    virtual bool playbackRight(kvChannelData *channel);

    // ---- texts, icons, messages ----
    virtual QString text(int id);
    virtual void showMessage(const QString &text);
    virtual QIcon chIconForStatus(int status, int dome);
    virtual QIcon chIcon(bool online, int dome);
    virtual QIcon grpIcon(int status);
    virtual QIcon grpSpeakerIcon(int status);
    virtual QIcon themePng(const QString &name);
    virtual QIcon themeSvg(const QString &name);
    virtual QString channelDefaultName(kvChannelData *channel);

    // ---- operation log ----
    enum LogOp { LogAdd = 1, LogDel = 2, LogModify = 3 };
    virtual void logGroup(LogOp op, kvGroupData *group);
    virtual void logChannel(LogOp op, kvChannelData *channel);
    // The log writer sits above the tree and installs these at start-up for
    // every environment; empty functions remove them.
    static void setLogHooks(std::function<void(LogOp, kvGroupData *)> group,
                            std::function<void(LogOp, kvChannelData *)> channel);

    // ---- group and channel tables ("base") ----
    virtual bool dbAddGroup(kvGroupData &group);
    virtual bool dbAddGroupOn(kvGroupData &group, kvDataBase *db);
    virtual bool dbModGroup(kvGroupData &group);
    virtual bool dbDelGroup(quint64 id);
    virtual bool dbAddChannel(kvChannelData &channel);
    virtual bool dbAddChannelOn(kvChannelData &channel, kvDataBase *db);
    virtual bool dbModChannel(kvChannelData &channel);
    virtual bool dbDelChannel(quint64 id);
    virtual void dbDelChannels(QList<quint64> ids, QObject *receiver);
    virtual void insertChannelRights(kvChannelData &channel, kvDataBase *db);
    // Posts a job to a connection's worker ("base", "Alarm").
    virtual void postJob(const QString &connection, std::function<void(kvDataBase *)> job);
    // Queues the start-up read of groups (answer 1031) and channels (1032).
    virtual void loadGroups(QMap<quint64, KvGroupRecord *> &groups, QObject *receiver);
    virtual void loadChannels(QMap<quint64, KvChannelRecord *> &channels,
                              QMap<quint64, QMultiMap<quint64, KvChannelRecord *>> &byDevice,
                              QObject *receiver);

    // ---- alarms, local recording, speakers, live view ----
    virtual void alarmForgetChannel(kvChannelData *channel);
    virtual bool hasMsgDistributor();
    virtual void distributeAlarm(DeviceIteminfo *dev, int kind, int no, int value, const QDateTime &time);
    virtual void addAlarmConfigRows(kvDataBase *db, const QList<kvChannelData *> &channels);
    virtual QList<KvChannelAlarmStrategy *> alarmStrategies();
    virtual void stopLocalRecord(kvChannelData *channel);
    virtual void insertLocalRecordRow(kvChannelData *channel, int status);
    virtual void rebuildLocalRecordTables();
    virtual DeviceIteminfo *relatedSpeaker(kvChannelData *channel);
    // Number of live windows showing the channel; restarting them.
    virtual int previewWindowCount(kvChannelData *channel);
    virtual void restartPreviews(kvChannelData *channel);
    // The live view answers the two above for every environment (it sits
    // above the tree and installs these at start-up); null removes them.
    static void setPreviewHooks(std::function<int(kvChannelData *)> count,
                                std::function<void(kvChannelData *)> restart);
    // What alarmForgetChannel tells the alarm linkage (installed at start-up).
    static void setAlarmForgetHook(std::function<void(kvChannelData *)> hook);
    // Where the three local recording calls go (the scheduled recording
    // engine, installed at start-up); empty members do nothing.
    struct LocalRecordHooks {
        std::function<void(kvChannelData *)> stop;
        std::function<void(kvChannelData *, int)> insert;
        std::function<void()> rebuild;
    };
    // An installer's part: the hooks given replace those; empty ones keep
    // what an earlier installer set.
    static void setLocalRecordHooks(LocalRecordHooks hooks);
    // The engine is gone: every local recording call does nothing again.
    static void clearLocalRecordHooks();
};
