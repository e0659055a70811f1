#pragma once
// The services of higher layers that the registry's start-up load sequence
// drives (device tree, local record schedules, e-maps, channel alarm
// configuration, switch events, IP speakers). Each installs itself in the
// registry when it is created; a service that is absent skips its own steps.
#include <QList>
#include <QMap>

class QObject;
class KvLocalRecordPlan;
class kvChannelData;

class KvStartupTree {
public:
    virtual ~KvStartupTree() = default;
    // Empties the loaded maps, then queues the group (1031) and channel (1032) reads.
    virtual void InitData(QObject *receiver) = 0;
    virtual void copyGroupData(bool resetModel) = 0;
    virtual void copyChannelData() = 0;
    virtual void initModel() = 0;
    virtual void initTreeForRecordStategyIDs(const QList<KvLocalRecordPlan *> &plans) = 0;
    virtual void addAlarmManualTreeForRecordStategy(const QList<KvLocalRecordPlan *> &plans) = 0;
    virtual QMap<quint64, kvChannelData *> getmChannel() const = 0;
};

class KvStartupSchedules {
public:
    virtual ~KvStartupSchedules() = default;
    // Queues the schedule read on "Local" (answer 1046).
    virtual void init(QObject *receiver) = 0;
    virtual QList<KvLocalRecordPlan *> recordPlans() const = 0;
    virtual QList<KvLocalRecordPlan *> alarmManualPlans() const = 0;
};

class KvStartupEmaps {
public:
    virtual ~KvStartupEmaps() = default;
    // Queues the e-map read (1049) and then the map object read (1050).
    virtual void init(QObject *receiver) = 0;
    virtual void createList() = 0;
    virtual void initChMap() = 0;
};

class KvStartupChannelAlarm {
public:
    virtual ~KvStartupChannelAlarm() = default;
    // Queues the channel alarm configuration read on "Alarm" (answer 1061).
    virtual void readAlarmConfig(QObject *receiver) = 0;
    virtual void checkChannelAlarm(const QMap<quint64, kvChannelData *> &channels) = 0;
};

// Loads that answer to their own objects (switch events, IP speakers).
class KvStartupSelfLoad {
public:
    virtual ~KvStartupSelfLoad() = default;
    virtual void load() = 0;
};
