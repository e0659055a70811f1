#pragma once
// One channel's binding to a record strategy with its two local-record
// switches (a row of TLocalRecordSchedule), also the row form of the alarm
// and manual schedule list (TAlarmAndManualSchedule, without strategy).
#include <QList>
#include <QMetaType>
#include <QtGlobal>

class KvLocalRecordPlan {
public:
    quint64 ChannelID = 0;
    qint64 StrategyID = -1; // -1: bound to no strategy
    bool IsChecked = false;
    bool IsStart = false;
};

Q_DECLARE_METATYPE(KvLocalRecordPlan)
Q_DECLARE_METATYPE(QList<KvLocalRecordPlan>)
