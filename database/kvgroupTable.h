#pragma once
#include "KvDbRecords.h"

#include <QList>
#include <QMap>
#include <QObject>

class QSqlQuery;
class QSqlDatabase;
class kvDataBase;

// Writes "sql errno:" with the driver's error text of `query`.
void kvLogSqlError(const QSqlQuery &query);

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

    static void notifyUI(int type, int operation, bool result, QObject *receiver, const char *text = nullptr,
                         QList<quint64> ids = QList<quint64>());
};
