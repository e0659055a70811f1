#include "KvTreeViewTable.h"

#include "DataBaseWrap.h"
#include "kvTreeItem.h"
#include "kvgroupTable.h"

#include <QDebug>
#include <functional>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {
DataBaseWrap *treeDb() { return DataBaseWrap::getSqlDB(QStringLiteral("base")); }

// Writes the view's channel rows on an open connection.
bool insertViewChannels(kvDataBase *db, const kvTreeItem &item)
{
    QStringList values;
    for (auto it = item.channels.constBegin(); it != item.channels.constEnd(); ++it)
        values << QStringLiteral("(%1, %2, %3, %4)")
                      .arg(item.ID)
                      .arg(kvSqlInteger(it.value().chId))
                      .arg(it.key())
                      .arg(kvSqlInteger(it.value().stream));
    if (values.isEmpty())
        return true;
    QSqlQuery q(*db->getDB());
    if (!q.exec(QStringLiteral("INSERT INTO TTreeChannel (GroupID,ChID,VideoIndex,ChStream) VALUES") +
                values.join(QLatin1Char(',')))) {
        kvLogSqlError(q);
        return false;
    }
    return true;
}
// Runs `work` in one transaction on the "base" worker: committed when it
// succeeds, rolled back when it fails.
bool inTransaction(const std::function<bool(kvDataBase *)> &work)
{
    bool ok = false;
    treeDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        const bool begun = db->beginTransaction();
        ok = work(db);
        if (begun) {
            if (ok)
                ok = db->commitOrUndo(begun);
            else
                db->getDB()->rollback();
        }
    });
    return ok;
}
} // namespace

KvTreeViewTable::KvTreeViewTable(QObject *parent) : QObject(parent) {}

QStringList KvTreeViewTable::templateStatements()
{
    QStringList l = createStatements();
    l << QStringLiteral("INSERT INTO TTreeGroup(ID,Name,ParentID,ScreenIndex,type) SELECT 1,'View',0,0,1 "
                        "WHERE NOT EXISTS (SELECT 1 FROM TTreeGroup WHERE ID = 1)");
    return l;
}

QStringList KvTreeViewTable::createStatements()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS TTreeGroup(ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, "
                       "ParentID INTEGER DEFAULT 0, Path TEXT, ScreenIndex INTEGER DEFAULT 0, type INTEGER DEFAULT 1)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS TTreeChannel(ID INTEGER PRIMARY KEY AUTOINCREMENT, GroupID INTEGER, "
                       "ChID INTEGER, VideoIndex INTEGER, ChStream INTEGER)"),
    };
}

void KvTreeViewTable::repairTreeTables(QSqlQuery *query)
{
    if (!query)
        return;
    for (const QString &sql : templateStatements())
        if (!query->exec(sql))
            kvLogSqlError(*query);
}

bool KvTreeViewTable::addTreeGroup(kvTreeItem &item)
{
    qint64 id = 0;
    treeDb()->sendSqlexec([&](kvDataBase *db) {
        qlonglong inserted = 0;
        if (db && kvExecPrepared(db,
                                 QStringLiteral("INSERT INTO TTreeGroup(Name,ParentID,ScreenIndex,type) "
                                                "VALUES(:Name,:ParentID,:ScreenIndex,:type)"),
                                 {item.name, item.parentID, item.screenIndex, item.type}, &inserted))
            id = inserted;
    });
    if (id > 0)
        item.ID = id;
    return id > 0;
}

bool KvTreeViewTable::delTreeGroup(qint64 id)
{
    if (id <= 0)
        return false;
    return inTransaction([id](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        const QString below = QStringLiteral(
            "WITH RECURSIVE sub(ID) AS (SELECT %1 UNION ALL SELECT g.ID FROM TTreeGroup g JOIN sub ON g.ParentID = sub.ID) ")
                                  .arg(id);
        const bool ok = q.exec(below + QStringLiteral("DELETE FROM TTreeChannel WHERE GroupID IN (SELECT ID FROM sub)")) &&
                        q.exec(below + QStringLiteral("DELETE FROM TTreeGroup WHERE ID IN (SELECT ID FROM sub)"));
        if (!ok)
            kvLogSqlError(q);
        return ok;
    });
}

bool KvTreeViewTable::modTreeGroup(kvTreeItem &item)
{
    bool ok = false;
    treeDb()->sendSqlexec([&](kvDataBase *db) {
        if (db)
            ok = kvExecPrepared(db,
                                QStringLiteral("UPDATE TTreeGroup SET Name = :Name,ParentID = :ParentID ,Path = :Path,"
                                               "ScreenIndex = :ScreenIndex,type = :type WHERE ID = :ID"),
                                {item.name, item.parentID, item.path.isNull() ? QString(QLatin1String("")) : item.path,
                                 item.screenIndex, item.type, item.ID});
    });
    return ok;
}

QList<kvTreeItem *> KvTreeViewTable::getTreegroup()
{
    QList<kvTreeItem *> list;
    treeDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        QSqlQuery q(*db->getDB());
        if (!q.exec(QStringLiteral("SELECT ID,Name,ParentID,Path,ScreenIndex,type FROM TTreeGroup"))) {
            kvLogSqlError(q);
            return;
        }
        while (q.next()) {
            auto *item = new kvTreeItem;
            item->ID = q.value(0).toLongLong();
            item->name = q.value(1).toString();
            item->parentID = q.value(2).toInt();
            item->path = q.value(3).toString();
            item->screenIndex = q.value(4).toInt();
            item->type = q.value(5).toInt();
            list.append(item);
        }
    });
    return list;
}

bool KvTreeViewTable::addTreeViewChs(kvTreeItem &item)
{
    if (item.channels.isEmpty())
        return true;
    // Rows under identifier 0 would belong to no view.
    if (item.ID <= 0)
        return false;
    bool ok = false;
    treeDb()->sendSqlexec([&](kvDataBase *db) {
        if (db && db->getQuery())
            ok = insertViewChannels(db, item);
    });
    return ok;
}

void KvTreeViewTable::getTreeViewChs(QMap<qint64, ViewChInfo> &channels, qint64 viewId)
{
    channels.clear();
    treeDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        QSqlQuery q(*db->getDB());
        if (!q.exec(QStringLiteral("SELECT ChID, VideoIndex, ChStream FROM TTreeChannel WHERE GroupID = %1 ORDER BY ID")
                        .arg(viewId))) {
            kvLogSqlError(q);
            return;
        }
        while (q.next()) {
            ViewChInfo info;
            info.chId = q.value(0).toULongLong();
            info.stream = q.value(2).toULongLong();
            channels.insert(q.value(1).toLongLong(), info);
        }
    });
}

bool KvTreeViewTable::modTreeViewChs(kvTreeItem &item)
{
    if (item.ID <= 0)
        return false;
    return inTransaction([&item](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("DELETE FROM TTreeChannel WHERE GroupID = :GroupID"));
        q.addBindValue(item.ID);
        if (!q.exec()) {
            kvLogSqlError(q);
            return false;
        }
        return insertViewChannels(db, item);
    });
}
