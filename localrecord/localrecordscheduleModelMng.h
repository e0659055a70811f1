#pragma once
// The record strategies of the workstation and the channels' schedule rows
// as start-up reads them: strategies are created, found, saved and deleted
// here (a deleted strategy takes its bindings along); the schedule rows and
// the alarm-and-manual list go to the device tree when event 1046 arrives.
// The list is guarded: the engine looks strategies up from its worker.
#include "KvLocalRecordPlan.h"
#include "KvStartupServices.h"

#include <QList>
#include <QMutex>
#include <QObject>

#include <memory>
#include <vector>

class KvLocalRecordStrategy;
class kvAlarmAndManualSchedule;

class localrecordscheduleModelMng : public QObject, public KvStartupSchedules {
    Q_OBJECT
public:
    static constexpr int kAddFailedText = 974;
    static constexpr int kNoSuchIndexText = 112;
    static constexpr int kNoStrategyText = 975;

    explicit localrecordscheduleModelMng(QObject *parent = nullptr);
    ~localrecordscheduleModelMng() override;

    // Reads strategies, schedule rows and the alarm-and-manual list, then
    // posts the completion event (RecordSchedulesLoaded, operation 3) to the receiver.
    void init(QObject *receiver) override;
    QList<KvLocalRecordPlan *> recordPlans() const override;
    QList<KvLocalRecordPlan *> alarmManualPlans() const override;

    int strategyCount();
    KvLocalRecordStrategy *getLocalRecordStrategy(int index);
    // The strategy of an id; null for none (also for -1).
    KvLocalRecordStrategy *SearchLocalRecordStrategyById(quint64 id);
    // Stores a new strategy of that name; null (and the message) when it could not be stored.
    KvLocalRecordStrategy *addRecordStratrgy(const QString &name);
    // Deletes the strategy at the index with its bindings.
    bool delRecordStratrgy(int index);
    bool SaveLocalRecordConfig(KvLocalRecordStrategy *strategy);
    void addAlarmManualStrategy(quint64 channelId, bool checked);

private:
    mutable QMutex m_mutex;
    QList<KvLocalRecordStrategy *> m_strategies;
    // Every strategy ever handed out stays alive until the manager goes.
    std::vector<std::unique_ptr<KvLocalRecordStrategy>> m_owned;
    QList<KvLocalRecordPlan *> m_schedulePlans;
    QList<KvLocalRecordPlan *> m_alarmManualPlans;
    std::vector<std::unique_ptr<KvLocalRecordPlan>> m_ownedPlans;
    std::unique_ptr<kvAlarmAndManualSchedule> m_alarmManualSchedule;
};
