#pragma once
// The system log (TSystemLog) and the operation log (TOperationLog) of
// Alarm.db. Table objects hold nothing: every task carries copies of its
// values, so an object may go before its task runs. Every value a user can
// type is bound, never spliced into a statement.
#include "KvLogRecords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class KvUser;
class kvDataBase;
class kvChannelData;

class KvSystemLogTable : public QObject
{
    Q_OBJECT
public:
    explicit KvSystemLogTable(QObject *parent = nullptr);

    // Nothing under a direct device login. A log-off row is written before
    // the call returns; the others are queued.
    void addSystemLog(const KvSystemLog &log);

    static QString getSystemLogType(int subType);
    static QString getSystemLogString(int subType);
    static int judgeQueryTypeFromParams(const KvUser *user);
    static QString constructQueryString(const KvUser *user, const QDateTime &from, const QDateTime &to);
    static QString constructQueryString(const KvUser *user, KvSystemLog::SystemSubType type, const QDateTime &from,
                                        const QDateTime &to);
    // Runs the search (type SysAll: every type) on the worker; the rows reach
    // the receiver as one QlogEvent while it lives. Account names are taken
    // from a copy made here, on the GUI thread.
    void getSystemLogs(const KvUser *user, KvSystemLog::SystemSubType type, const QDateTime &from,
                       const QDateTime &to, QObject *receiver);
    // The search's work on an open connection (worker thread); false when the
    // statement fails.
    static bool runSearch(kvDataBase *db, const QString &sql, const QHash<qint64, QString> &userNames,
                          QList<KvLogBaseClass *> *rows);

    // Queues the deletion of every row at or before the time.
    void deleteSystemLogsByTime(const QDateTime &time);
    // Deletes every row of the account; returns when done.
    void deleteSystemLogsByUserID(qint64 userId);
};

class KvOperationLogTable : public QObject
{
    Q_OBJECT
public:
    explicit KvOperationLogTable(QObject *parent = nullptr);

    // False under a direct device login. A log-search row is written before
    // the call returns and gives whether it was stored; others are queued.
    bool addOperationLog(const KvOperationLog &log, KvLogBaseClass::LogLevel level);

    static QString getOperationType(int subType);
    static QString getOperationString(int subType, int manner, const QString &name);
    static KvLogBaseClass::LogLevel judgeLogLevelFromParams(const QList<kvChannelData *> &channels, int type);
    static int judgeQueryTypeFromParams(const KvUser *user);
    static QString getGrpChStr(const QList<kvChannelData *> &channels, int type);
    static QString constructQueryString(const KvUser *user, const QList<kvChannelData *> &channels,
                                        KvOperationLog::OperationSubType type, const QDateTime &from,
                                        const QDateTime &to);
    static QString constructQueryString(const KvUser *user, const QList<kvChannelData *> &channels,
                                        const QDateTime &from, const QDateTime &to);
    void getOperationLogs(const KvUser *user, const QList<kvChannelData *> &channels,
                          KvOperationLog::OperationSubType type, const QDateTime &from, const QDateTime &to,
                          QObject *receiver);
    static bool runSearch(kvDataBase *db, const QString &sql, QList<KvLogBaseClass *> *rows);

    void deleteOperationLogsByTime(const QDateTime &time);
    void deleteOperationLogsByUserID(qint64 userId);
};
