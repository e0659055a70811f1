#pragma once
// The record strategies (TLocalRecordStrategy) and the channels' bindings to
// them (TLocalRecordSchedule) in Local.db. Every statement runs on the
// "Local" connection's worker; values are bound, never spliced into SQL.
#include "KvLocalRecordPlan.h"

#include <QList>
#include <QObject>

class KvLocalRecordStrategy;
class QSqlQuery;
class kvDataBase;

class KvLocalRecordStrategyTable : public QObject {
    Q_OBJECT
public:
    // The word the schedule page names its strategies with ("<word>-<n>").
    static constexpr int kNameWordText = 271;

    explicit KvLocalRecordStrategyTable(QObject *parent = nullptr) : QObject(parent) {}

    // Blocking: every stored strategy in row order (the caller owns them).
    // A stored name "<word>-<n>" shows as the translated word, "-" and n.
    QList<KvLocalRecordStrategy *> getAllStrategys();
    // Blocking: inserts the strategy and sets its id; false when no row was made.
    bool addRecordStrategy(KvLocalRecordStrategy *strategy);
    // Blocking: deletes the strategy and every binding to it in one
    // transaction; false when a statement failed (nothing is deleted then).
    bool delRecordStrategy(quint64 id);
    // Blocking: rewrites the row of the strategy's id; false when the
    // statement failed (a missing row is no failure).
    bool modifyRecordStrategy(const KvLocalRecordStrategy *strategy);
    // Adds the day period columns that an older database lacks.
    static void repairLocalRecordStrategyObjTable(QSqlQuery *query);
    // The same as a blocking task on the "Local" worker (the start-up repair).
    static void repairLocalColumns();
};

class KvLocalRecordScheduleTable : public QObject {
    Q_OBJECT
public:
    explicit KvLocalRecordScheduleTable(QObject *parent = nullptr) : QObject(parent) {}

    // Blocking: every binding row.
    QList<KvLocalRecordPlan> getAllLocalRecordSchedules();
    // Queued: answers the receiver with a QLocalPbDataEvent of type
    // RecordSchedulesLoaded (second = 1 when the read succeeded, payload =
    // the rows); a receiver gone by then gets nothing.
    void getAllLocalRecordSchedules(QObject *receiver);
    // Blocking: the rows bound to the strategy.
    QList<KvLocalRecordPlan> getLocalRecordSchedules(quint64 strategyId);
    bool delAllLocalRecordSchedules();
    // On the "Local" worker, inside a task: deletes the rows of the channels.
    static bool delPartLocalRecodSchedules(const QList<quint64> &channelIds, kvDataBase *db);
    // On the "Local" worker, inside a task: one row per plan; emits
    // dbSaveNotify(0, success).
    void saveLocalRecordSchedule(const QList<KvLocalRecordPlan> &plans, kvDataBase *db);
    // Queued on the "Local" worker: the rows of `deleted` go, then one row
    // per plan is inserted, in one transaction (all or nothing); emits
    // dbSaveNotify(0, success) after the commit or roll-back. A database
    // that is not open does nothing (no signal).
    void rewriteLocalRecordSchedules(const QList<quint64> &deleted, const QList<KvLocalRecordPlan> &plans);
    // Blocking: rewrites the two switches of each plan's channel in one transaction.
    bool modifyLocalRecordSchedule(const QList<KvLocalRecordPlan> &plans);

signals:
    void dbSaveNotify(int operation, bool success);
};
