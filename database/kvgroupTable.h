#pragma once
#include "KvDbRecords.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

class QSqlQuery;
class QSqlDatabase;
class kvDataBase;

// Writes "sql errno:" with the driver's error text of `query`.
void kvLogSqlError(const QSqlQuery &query);
class QVariant;
class QString;
// Deletes the row of `table` (a fixed table name) whose ID is `id`; logs and
// returns false when the statement fails.
bool kvDeleteRowById(kvDataBase *db, const QString &table, const QVariant &id);
// The same for every id in one transaction; false when any delete failed.
bool kvDeleteRowsById(kvDataBase *db, const QString &table, const QList<quint64> &ids);
// Runs one prepared statement with `values` bound in order on its own query;
// false (and logged) on failure. `insertId` receives the new row's ID.
bool kvExecPrepared(kvDataBase *db, const QString &sql, const QList<QVariant> &values, qlonglong *insertId = nullptr);
// An unsigned 64-bit value as an integer literal of a statement text. Written
// as the signed number of the same bits: SQLite would keep a literal above the
// signed maximum as an inexact float. Read back with toULongLong().
QString kvSqlInteger(quint64 value);

// Table TGroup of "base": device groups, the custom-group root and custom groups.
class kvgroupTable : public QObject
{
    Q_OBJECT
public:
    explicit kvgroupTable(QObject *parent = nullptr);

    bool addGroup(KvGroupRecord &group);
    static bool addGroup(KvGroupRecord &group, kvDataBase *db);
    bool modGroup(KvGroupRecord &group);
    bool delGroup(quint64 id);
    static bool delGroups(QList<quint64> &ids, kvDataBase *db, QObject *receiver);
    // Posted; replies 1031 / 3. The map must outlive the job.
    void getGroup(QMap<quint64, KvGroupRecord *> &groups, QObject *receiver, quint64 id);
    static bool addOldGroup(KvGroupRecord *group, kvDataBase *db);
    // Earlier client's groups ("tolva security"); nextId ends one above the largest ID.
    void getOldGroups(QList<KvGroupRecord *> &groups, int &nextId);
    // Owns and deletes the nodes; row 1 is skipped, row 2 becomes newId.
    void addOldGroups(QList<KvGroupRecord *> groups, int newId);
    static void repairGrpObjTable(QSqlQuery *query);

    // Tells receiver, on its own thread, how a database job ended. The guard
    // is taken where the job was queued: a receiver gone meanwhile gets nothing.
    static void notifyUI(int type, int operation, bool result, const QPointer<QObject> &receiver,
                         const char *text = nullptr, QList<quint64> ids = QList<quint64>());
};
