/*
 * Builds alarm settings records with a default for each alarm type and decides which types count
 * as AI types. The defaults follow a process-wide edition behind a mutex, so setEdition has to run
 * before the records are built; an earlier record keeps its old defaults. A type's default
 * schedule and capture bit both depend on isAIType.
 */
#include "KvChannelAlarmConfig.h"

#include <QMutex>

namespace {
QMutex s_editionMutex;
KvChannelAlarmConfig::Edition s_edition;
} // namespace

void KvChannelAlarmConfig::setEdition(const Edition &edition)
{
    QMutexLocker lock(&s_editionMutex);
    s_edition = edition;
}

KvChannelAlarmConfig::Edition KvChannelAlarmConfig::edition()
{
    QMutexLocker lock(&s_editionMutex);
    return s_edition;
}

bool KvChannelAlarmConfig::isAIType(int type)
{
    if ((type >= 24 && type <= 33) || (type >= 49 && type <= 57))
        return true;
    if (type == 34 || type == 35)
        return !edition().facePlateAlarmPopup;
    return false;
}

quint64 KvChannelAlarmConfig::defaultScheduleId(int type)
{
    return isAIType(type) || type == kOfflineType ? kScheduleOn : kScheduleOff;
}

KvChannelAlarmConfig::KvChannelAlarmConfig(QObject *parent)
    : QObject(parent)
{
    init();
}

KvChannelAlarmConfig::KvChannelAlarmConfig(quint64 ownerId, bool channel, QObject *parent)
    : QObject(parent)
    , ChannelID(ownerId)
    , isChannel(channel)
{
    init();
}

// A new field has to be added to this list by hand, or copies silently get its default.
KvChannelAlarmConfig::KvChannelAlarmConfig(const KvChannelAlarmConfig &o)
    : QObject(nullptr)
    , ID(o.ID)
    , ChannelID(o.ChannelID)
    , AlarmType(o.AlarmType)
    , modified(o.modified)
    , TriggerCapture(o.TriggerCapture)
    , TriggerRecord(o.TriggerRecord)
    , TriggerPopup(o.TriggerPopup)
    , TriggerSound(o.TriggerSound)
    , TriggerEmail(o.TriggerEmail)
    , IntelligentBit(o.IntelligentBit)
    , AIBit(o.AIBit)
    , AIFDAlarm(o.AIFDAlarm)
    , AILPDAlarm(o.AILPDAlarm)
    , devName(o.devName)
    , chName(o.chName)
    , ScheduleID(o.ScheduleID)
    , isChannel(o.isChannel)
    , AlarmLevel(o.AlarmLevel)
    , Checkbox(o.Checkbox)
    , shown(o.shown)
{
}

void KvChannelAlarmConfig::init()
{
    const Edition ed = edition();
    for (int t = 0; t < kAlarmTypes; ++t) {
        AlarmLevel.append(0);
        Checkbox.append(1);
        // Type 24 gets its capture bit and schedule 2, type 17 sound and schedule 2, type 5 no
        // trigger and schedule 1.
        if (isAIType(t)) {
            TriggerCapture.set(t);
        } else if (t == kOfflineType) {
            TriggerSound.set(t);
            if (ed.offlineEmail)
                TriggerEmail.set(t);
        }
        ScheduleID.append(defaultScheduleId(t));
    }
}
