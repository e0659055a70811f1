#pragma once
// The client-side alarm linkage settings of one channel (channel level) or
// one device (device level): which reactions each alarm type triggers, under
// which schedule, at which level, and whether the type is shown.
#include <QList>
#include <QObject>
#include <QString>

#include "KvBigUint.h"

class KvChannelAlarmConfig : public QObject {
    Q_OBJECT
public:
    static constexpr int kAlarmTypes = 58;
    static constexpr int kOfflineType = 17;
    static constexpr quint64 kScheduleOff = 1;
    static constexpr quint64 kScheduleOn = 2;
    static constexpr quint64 kDefaultAiBits = 0x7FF;

    // Edition choices that shape the defaults (set from the client settings).
    struct Edition {
        bool facePlateAlarmPopup = false; // face and plate alarms are no AI types
        bool offlineEmail = false;        // new records mail the offline alarm
    };
    static void setEdition(const Edition &edition);
    static Edition edition();
    // AI alarm types: 24 to 33, 49 to 57, and 34, 35 unless facePlateAlarmPopup.
    static bool isAIType(int type);
    // The schedule a type has when nothing else is stored.
    static quint64 defaultScheduleId(int type);

    explicit KvChannelAlarmConfig(QObject *parent = nullptr);
    KvChannelAlarmConfig(quint64 ownerId, bool isChannel, QObject *parent = nullptr);
    // A parentless copy of every field, row id and modified flag included.
    KvChannelAlarmConfig(const KvChannelAlarmConfig &other);

    quint64 ID = 0;
    quint64 ChannelID = 0;
    int AlarmType = 0;
    bool modified = false;
    big_uint TriggerCapture;
    big_uint TriggerRecord;
    big_uint TriggerPopup;
    big_uint TriggerSound;
    big_uint TriggerEmail;
    quint64 IntelligentBit = 0;
    quint64 AIBit = kDefaultAiBits;
    QString AIFDAlarm;
    QString AILPDAlarm;
    QString devName;
    QString chName;
    QList<quint64> ScheduleID;
    bool isChannel = true;
    QList<quint8> AlarmLevel;
    QList<quint8> Checkbox;
    bool shown = true;

private:
    void init();
};
