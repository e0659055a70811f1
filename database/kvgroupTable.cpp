#include "kvgroupTable.h"

#include "DataBaseWrap.h"
#include "QDataBaseEvent.h"

#include <QVariant>
#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QThread>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const char kGroupConnection[] = "base";
constexpr quint64 kCustomRootId = 2;
constexpr int kCustomRootType = 10;
constexpr int kDeviceGroupType = 1;

// Columns 0..2, which the earlier client's TGroup has as well.
void fillGroupBase(QSqlQuery *q, KvGroupRecord *g)
{
    g->m_id = q->value(0).toULongLong();
    g->m_name = q->value(1).toString();
    g->m_parentId = q->value(2).toULongLong();
}
} // namespace

void kvLogSqlError(const QSqlQuery &query) { qDebug() << "sql errno:" << query.lastError().text(); }

bool kvDeleteRowById(kvDataBase *db, const QString &table, const QVariant &id)
{
    QSqlQuery q(*db->getDB());
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE ID = :ID").arg(table));
    q.addBindValue(id);
    if (q.exec())
        return true;
    kvLogSqlError(q);
    return false;
}

bool kvExecPrepared(kvDataBase *db, const QString &sql, const QList<QVariant> &values, qlonglong *insertId)
{
    QSqlQuery q(*db->getDB());
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        kvLogSqlError(q);
        return false;
    }
    if (insertId)
        *insertId = q.lastInsertId().toLongLong();
    return true;
}

QString kvSqlInteger(quint64 value) { return QString::number(qint64(value)); }

bool kvDeleteRowsById(kvDataBase *db, const QString &table, const QList<quint64> &ids)
{
    bool result = true;
    const bool begun = db->beginTransaction();
    for (quint64 id : ids) {
        if (!kvDeleteRowById(db, table, id))
            result = false;
    }
    // Rows a failed commit kept are still there.
    if (!db->commitOrUndo(begun))
        result = false;
    return result;
}

kvgroupTable::kvgroupTable(QObject *parent) : QObject(parent) {}

void kvgroupTable::notifyUI(int type, int operation, bool result, const QPointer<QObject> &receiver, const char *text,
                            QList<quint64> ids)
{
    QObject *app = QCoreApplication::instance();
    if (!app)
        return;
    // The event carries the receiver's address as its tag only; whether the
    // receiver still lives is decided on the application's thread.
    QObject *tag = receiver.data();
    QEvent *ev = nullptr;
    if (!ids.isEmpty())
        ev = new QDataBaseEvent(type, operation, result, tag, ids);
    else if (text)
        ev = new QDataBaseEvent(type, operation, result, QString::fromUtf8(text), tag);
    else
        ev = new QDataBaseEvent(type, operation, result, static_cast<void *>(tag));
    QMetaObject::invokeMethod(
        app,
        [receiver, ev] {
            if (!receiver) {
                delete ev;
                return;
            }
            if (receiver->thread() == QThread::currentThread()) {
                QCoreApplication::sendEvent(receiver, ev);
                delete ev;
            } else {
                QCoreApplication::postEvent(receiver, ev, Qt::NormalEventPriority);
            }
        },
        Qt::QueuedConnection);
}

bool kvgroupTable::addGroup(KvGroupRecord &group, kvDataBase *db)
{
    if (!db)
        return true;
    QSqlQuery q(*db->getDB());
    q.prepare(QStringLiteral("INSERT INTO TGroup(Name,parentID,GroupType)values(:Name,:parentID,:GroupType)"));
    q.addBindValue(group.m_name);
    q.addBindValue(group.m_parentId);
    q.addBindValue(group.m_groupType);
    if (!q.exec()) {
        kvLogSqlError(q);
        return false;
    }
    group.m_id = q.lastInsertId().toULongLong();
    return true;
}

bool kvgroupTable::addGroup(KvGroupRecord &group)
{
    DataBaseWrap::getSqlDB(QLatin1String(kGroupConnection))->sendSqlexec([&group](kvDataBase *db) {
        if (db)
            addGroup(group, db);
    });
    return group.m_id != 0;
}

bool kvgroupTable::modGroup(KvGroupRecord &group)
{
    bool result = true;
    DataBaseWrap::getSqlDB(QLatin1String(kGroupConnection))->sendSqlexec([&](kvDataBase *db) {
        if (!db)
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("UPDATE TGroup SET Name = :Name, parentID = :parentID ,GroupType = :GroupType WHERE ID = :ID"));
        q.addBindValue(group.m_name);
        q.addBindValue(group.m_parentId);
        q.addBindValue(group.m_groupType);
        q.addBindValue(group.m_id);
        if (!q.exec()) {
            kvLogSqlError(q);
            result = false;
        }
    });
    return result;
}

bool kvgroupTable::delGroup(quint64 id)
{
    DataBaseWrap::getSqlDB(QLatin1String(kGroupConnection))->postSqlexec([id](kvDataBase *db) {
        if (!db)
            return;
        kvDeleteRowById(db, QStringLiteral("TGroup"), id);
    });
    return true;
}

bool kvgroupTable::delGroups(QList<quint64> &ids, kvDataBase *db, QObject *)
{
    if (!db)
        return true;
    return kvDeleteRowsById(db, QStringLiteral("TGroup"), ids);
}

void kvgroupTable::getGroup(QMap<quint64, KvGroupRecord *> &groups, QObject *receiver, quint64 id)
{
    QMap<quint64, KvGroupRecord *> *target = &groups;
    QPointer<QObject> guard(receiver);
    DataBaseWrap::getSqlDB(QLatin1String(kGroupConnection))->postSqlexec([target, guard, id](kvDataBase *db) {
        if (!db)
            return;
        QString sql = QStringLiteral("SELECT ID,Name,parentID,GroupType FROM TGroup");
        if (id != 0)
            sql += QStringLiteral(" WHERE Path LIKE (SELECT Path FROM TGroup WHERE ID = %1) || '%'").arg(id);
        const bool ok = db->execSql(sql);
        if (ok) {
            QSqlQuery *q = db->getQuery();
            while (q->next()) {
                KvGroupRecord *g = KvDbHooks::newGroup();
                fillGroupBase(q, g);
                g->m_groupType = q->value(3).toInt();
                target->insert(g->m_id, g);
            }
        }
        notifyUI(CustomEventType::GroupsLoaded, DBOperationCode::Load, ok, guard);
    });
}

bool kvgroupTable::addOldGroup(KvGroupRecord *group, kvDataBase *db)
{
    if (!db || !group)
        return true;
    QSqlQuery q(*db->getDB());
    q.prepare(QStringLiteral("INSERT INTO TGroup(Name,parentID,ID)values(:Name,:parentID,:ID)"));
    q.addBindValue(group->m_name);
    q.addBindValue(group->m_parentId);
    q.addBindValue(group->m_id);
    if (!q.exec()) {
        kvLogSqlError(q);
        return false;
    }
    return true;
}

void kvgroupTable::getOldGroups(QList<KvGroupRecord *> &groups, int &nextId)
{
    DataBaseWrap::getSqlDB(QStringLiteral("tolva security"))->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->execSql(QStringLiteral("SELECT ID,Name,parentID FROM TGroup")))
            return;
        QSqlQuery *q = db->getQuery();
        while (q->next()) {
            KvGroupRecord *g = KvDbHooks::newGroup();
            fillGroupBase(q, g);
            g->m_groupType = kCustomRootType;
            groups.append(g);
            if (qlonglong(g->m_id) > nextId)
                nextId = int(g->m_id);
        }
        nextId += 1;
    });
}

void kvgroupTable::addOldGroups(QList<KvGroupRecord *> groups, int newId)
{
    DataBaseWrap::getSqlDB(QLatin1String(kGroupConnection))->sendSqlexec([&groups, newId](kvDataBase *db) {
        if (!db)
            return;
        const bool begun = db->beginTransaction();
        bool result = true;
        for (KvGroupRecord *g : groups) {
            if (g->m_id == 1)
                continue;
            if (g->m_id == kCustomRootId)
                g->m_id = quint64(newId);
            if (!addOldGroup(g, db))
                result = false;
        }
        if (!db->commitOrUndo(begun))
            result = false;
        qDebug() << "addOldGroup result:" << (result ? "true" : "false");
    });
    qDeleteAll(groups);
    groups.clear();
}

void kvgroupTable::repairGrpObjTable(QSqlQuery *query)
{
    if (!query)
        return;
    if (query->exec(QStringLiteral("SELECT GroupType FROM TGroup"))) {
        if (query->exec(QStringLiteral("SELECT GroupType  FROM TGroup WHERE ID = %1").arg(kCustomRootId))
            && query->next() && query->value(0).toInt() != kCustomRootType) {
            if (!query->exec(QStringLiteral("UPDATE TGroup SET GroupType = '%1' WHERE ID = '%2'")
                                 .arg(kCustomRootType)
                                 .arg(kCustomRootId)))
                kvLogSqlError(*query);
        }
        return;
    }
    if (query->exec(QStringLiteral("ALTER TABLE TGroup ADD GroupType INTEGER")))
        query->exec(QStringLiteral("UPDATE TGroup SET GroupType = %1").arg(kDeviceGroupType));
    if (query->exec(QStringLiteral("INSERT INTO TGroup(Name,GroupType)values('%1','%2')")
                        .arg(QStringLiteral("customgroup"))
                        .arg(kCustomRootType)))
        qDebug() << "repairGrpObjTable" << "mid:" << query->lastInsertId().toLongLong();
}
