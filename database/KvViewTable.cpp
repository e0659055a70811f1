#include "KvViewTable.h"

#include "DataBaseWrap.h"
#include "kvgroupTable.h"

#include <QVariant>
#include <QSqlQuery>
#include <QStringList>

namespace {
DataBaseWrap *viewDb() { return DataBaseWrap::getSqlDB(QStringLiteral("base")); }

void readViews(kvDataBase *db, QList<KvView *> &list, qlonglong planId)
{
    QSqlQuery q(*db->getDB());
    q.prepare(QStringLiteral("SELECT ID, Name, ScreenIndex, CruisePlanID, Time FROM TView WHERE CruisePlanID = ? ORDER BY ID"));
    q.addBindValue(planId);
    if (!q.exec()) {
        kvLogSqlError(q);
        return;
    }
    while (q.next()) {
        auto *v = new KvView;
        v->ID = q.value(0).toLongLong();
        v->name = q.value(1).toString();
        v->screenIndex = q.value(2).toInt();
        v->cruisePlanID = q.value(3).toLongLong();
        v->time = q.value(4).toInt();
        list.append(v);
    }
}
} // namespace

KvView::KvView(QObject *parent) : QObject(parent) {}

KvView::KvView(const KvView &o)
    : QObject(nullptr), screenIndex(o.screenIndex), ID(o.ID), name(o.name), windows(o.windows), time(o.time),
      cruisePlanID(o.cruisePlanID)
{
}

KvView &KvView::operator=(const KvView &o)
{
    screenIndex = o.screenIndex;
    ID = o.ID;
    name = o.name;
    windows = o.windows;
    time = o.time;
    cruisePlanID = o.cruisePlanID;
    return *this;
}

KvViewTable::KvViewTable(QObject *parent) : QObject(parent) {}

bool KvViewTable::addView(KvView &view)
{
    viewDb()->sendSqlexec([&view](kvDataBase *db) {
        qlonglong id = 0;
        if (db && kvExecPrepared(db, QStringLiteral("INSERT INTO TView(Name,ScreenIndex,Time,CruisePlanID)values(?,?,?,?)"),
                        {view.name, view.screenIndex, view.time, view.cruisePlanID}, &id))
            view.ID = id;
    });
    return view.ID > 0;
}

bool KvViewTable::modView(KvView &view)
{
    bool ok = true;
    viewDb()->sendSqlexec([&](kvDataBase *db) {
        if (db)
            ok = kvExecPrepared(db, QStringLiteral("UPDATE TView SET Name = ?, ScreenIndex = ?, Time = ?, CruisePlanID = ? WHERE ID = ?"),
                       {view.name, view.screenIndex, view.time, view.cruisePlanID, view.ID});
    });
    return ok;
}

bool KvViewTable::delView(qlonglong id)
{
    viewDb()->postSqlexec([id](kvDataBase *db) {
        if (db)
            kvExecPrepared(db, QStringLiteral("DELETE FROM TView WHERE ID = ?"), {id});
    });
    return true;
}

void KvViewTable::delViewEx(qlonglong cruisePlanId)
{
    viewDb()->postSqlexec([cruisePlanId](kvDataBase *db) {
        if (db)
            kvExecPrepared(db, QStringLiteral("DELETE FROM TView WHERE CruisePlanID = ?"), {cruisePlanId});
    });
}

QList<KvView *> KvViewTable::getViews()
{
    QList<KvView *> list;
    getViewsEx(list, -1);
    return list;
}

void KvViewTable::getViewsEx(QList<KvView *> &list, qlonglong cruisePlanId)
{
    viewDb()->sendSqlexec([&](kvDataBase *db) {
        if (db)
            readViews(db, list, cruisePlanId);
    });
}

namespace {
// The insert of a view's channel rows; empty for a view without channels.
// Numbers only: the statement text holds no outside text.
QString viewChsInsert(const KvView &view)
{
    if (view.windows.isEmpty())
        return QString();
    QStringList groups;
    for (auto it = view.windows.constBegin(); it != view.windows.constEnd(); ++it)
        groups << QStringLiteral("(%1, %2, %3, %4)")
                      .arg(kvSqlInteger(it.value().chId))
                      .arg(it.key())
                      .arg(kvSqlInteger(it.value().stream))
                      .arg(view.ID);
    return QStringLiteral("INSERT INTO TViewChannel (ChID,VideoIndex,ViewChStream,ViewID) VALUES") +
           groups.join(QLatin1Char(','));
}
} // namespace

bool KvViewTable::addViewChs(KvView &view)
{
    const QString sql = viewChsInsert(view);
    if (sql.isEmpty())
        return true;
    bool ok = false;
    viewDb()->sendSqlexec([&](kvDataBase *db) {
        if (db)
            ok = db->execSql(sql);
    });
    return ok;
}

bool KvViewTable::addViewWithChs(KvView &view)
{
    if (!addView(view))
        return false;
    if (addViewChs(view))
        return true;
    delView(view.ID);
    return false;
}

void KvViewTable::getViewChs(QMap<qlonglong, ViewChInfo> &windows, qlonglong viewId)
{
    windows.clear();
    viewDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db)
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("SELECT ChID, VideoIndex, ViewChStream FROM TViewChannel WHERE ViewID = ? ORDER BY ID"));
        q.addBindValue(viewId);
        if (!q.exec()) {
            kvLogSqlError(q);
            return;
        }
        while (q.next())
            windows.insert(q.value(1).toLongLong(), {q.value(0).toULongLong(), q.value(2).toULongLong()});
    });
}

// The old channel rows go and the new ones come in one transaction: a
// refused insert leaves the stored rows as they were.
bool KvViewTable::modViewChs(KvView &view)
{
    const QString insert = viewChsInsert(view);
    bool ok = true;
    viewDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db)
            return;
        QSqlDatabase *sql = db->getDB();
        const bool inTransaction = sql && sql->transaction();
        ok = kvExecPrepared(db, QStringLiteral("DELETE FROM TViewChannel WHERE ViewID = ?"), {view.ID});
        if (ok && !insert.isEmpty())
            ok = db->execSql(insert);
        if (inTransaction) {
            // A failed commit is undone too: the connection keeps no open
            // transaction and the stored rows stay as they were.
            if (ok)
                ok = sql->commit();
            if (!ok)
                sql->rollback();
        }
    });
    return ok;
}

KvCruisePlan::KvCruisePlan(const KvCruisePlan &o) : QObject(nullptr), bDefault(o.bDefault), ID(o.ID), name(o.name), views(o.views)
{
}

KvCruisePlan &KvCruisePlan::operator=(const KvCruisePlan &o)
{
    bDefault = o.bDefault;
    ID = o.ID;
    name = o.name;
    views = o.views;
    return *this;
}

void KvCruisePlan::getViewsForID()
{
    KvViewTable table;
    QList<KvView *> rows;
    table.getViewsEx(rows, ID);
    for (KvView *row : rows) {
        auto *v = new KvView(*row);
        table.getViewChs(v->windows, v->ID);
        views.append(v);
        delete row;
    }
}

KvCruisePlanTable::KvCruisePlanTable(QObject *parent) : QObject(parent) {}

bool KvCruisePlanTable::addCruisePlan(KvCruisePlan &plan)
{
    viewDb()->sendSqlexec([&plan](kvDataBase *db) {
        qlonglong id = 0;
        if (db && kvExecPrepared(db, QStringLiteral("INSERT INTO TCruisePlan(Name,bDefault)values(?,?)"), {plan.name, plan.bDefault}, &id))
            plan.ID = id;
    });
    return plan.ID > 0;
}

bool KvCruisePlanTable::modCruisePlan(KvCruisePlan &plan)
{
    bool ok = true;
    viewDb()->sendSqlexec([&](kvDataBase *db) {
        if (db)
            ok = kvExecPrepared(db, QStringLiteral("UPDATE TCruisePlan SET Name = ? WHERE ID = ?"), {plan.name, plan.ID});
    });
    return ok;
}

void KvCruisePlanTable::delCruisePlan(qlonglong id)
{
    viewDb()->postSqlexec([id](kvDataBase *db) {
        if (db)
            kvExecPrepared(db, QStringLiteral("DELETE FROM TCruisePlan WHERE ID = ?"), {id});
    });
}

void KvCruisePlanTable::getCruisePlans(QList<KvCruisePlan *> &list)
{
    viewDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->execSql(QStringLiteral("SELECT ID, Name, bDefault FROM TCruisePlan ORDER BY ID")))
            return;
        QSqlQuery *q = db->getQuery();
        while (q->next()) {
            auto *p = new KvCruisePlan;
            p->ID = q->value(0).toLongLong();
            p->name = q->value(1).toString();
            p->bDefault = q->value(2).toBool();
            list.append(p);
        }
    });
}
