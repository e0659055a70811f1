#include "KvLocalRecordTables.h"

#include "CXmlLanguage.h"
#include "DataBaseWrap.h"
#include "KvCustomEvent.h"
#include "KvLocalRecordStrategy.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

DataBaseWrap *localDb() { return DataBaseWrap::getSqlDB(QStringLiteral("Local")); }

bool usable(kvDataBase *db) { return db && db->getQuery(); }

const char *const kPlanColumns[] = {"SundayPlan",   "MondayPlan", "TuesdayPlan", "WednesdayPlan",
                                    "ThursdayPlan", "FridayPlan", "SaturdayPlan"};
const char *const kPeriodColumns[] = {"SunStr", "MonStr", "TuesStr", "WedStr", "ThurStr", "FriStr", "SatStr"};

QStringList dataColumns()
{
    QStringList columns{QStringLiteral("Name"), QStringLiteral("LocalRecordStreamType"), QStringLiteral("RecordType"),
                        QStringLiteral("TemplateType")};
    for (const char *c : kPlanColumns)
        columns << QLatin1String(c);
    columns << QStringLiteral("switchFileTime");
    for (const char *c : kPeriodColumns)
        columns << QLatin1String(c);
    return columns;
}

void bindStrategy(QSqlQuery &q, const KvLocalRecordStrategy &s)
{
    q.bindValue(QStringLiteral(":Name"), s.name);
    q.bindValue(QStringLiteral(":LocalRecordStreamType"), s.localRecordStreamType);
    q.bindValue(QStringLiteral(":RecordType"), s.recordType);
    q.bindValue(QStringLiteral(":TemplateType"), s.templateType);
    for (int day = 0; day < KvLocalRecordStrategy::kDays; ++day) {
        q.bindValue(QLatin1Char(':') + QLatin1String(kPlanColumns[day]), KvLocalRecordStrategy::QBitArray2String64(s.weekPlan, day));
        q.bindValue(QLatin1Char(':') + QLatin1String(kPeriodColumns[day]), KvLocalRecordStrategy::Time2String(s.weekPeriods, day));
    }
    q.bindValue(QStringLiteral(":switchFileTime"), s.switchFileTime);
}

QString shownName(const QString &stored)
{
    if (stored.isEmpty())
        return stored;
    const QStringList pieces = stored.split(QLatin1Char('-'));
    // A name without "-" is kept as stored.
    if (pieces.size() < 2)
        return stored;
    return LoadStringFromID(KvLocalRecordStrategyTable::kNameWordText) + QLatin1Char('-') + pieces.at(1);
}

QList<KvLocalRecordPlan> readPlans(QSqlQuery &q)
{
    QList<KvLocalRecordPlan> out;
    while (q.next()) {
        KvLocalRecordPlan p;
        p.ChannelID = quint64(q.value(0).toLongLong());
        p.StrategyID = q.value(1).toLongLong();
        p.IsChecked = q.value(2).toBool();
        p.IsStart = q.value(3).toBool();
        out << p;
    }
    return out;
}

const char *const kSelectPlans = "SELECT ChannelID, StrategyID, IsChecked, IsStart FROM TLocalRecordSchedule";

bool run(QSqlQuery &q)
{
    if (q.exec())
        return true;
    qDebug() << "sql errno:" << q.lastError().text();
    return false;
}

} // namespace

QList<KvLocalRecordStrategy *> KvLocalRecordStrategyTable::getAllStrategys()
{
    QList<KvLocalRecordStrategy *> out;
    localDb()->sendSqlexec([&](kvDataBase *db) {
        if (!usable(db))
            return;
        QSqlQuery q(*db->getDB());
        if (!q.exec(QStringLiteral("SELECT ID, ") + dataColumns().join(QStringLiteral(", ")) +
                    QStringLiteral(" FROM TLocalRecordStrategy"))) {
            qDebug() << "sql errno:" << q.lastError().text();
            return;
        }
        while (q.next()) {
            auto *s = new KvLocalRecordStrategy;
            s->id = quint64(q.value(0).toLongLong());
            s->name = shownName(q.value(1).toString());
            s->localRecordStreamType = q.value(2).toInt();
            s->recordType = q.value(3).toInt();
            s->templateType = q.value(4).toInt();
            QStringList plans;
            for (int day = 0; day < KvLocalRecordStrategy::kDays; ++day)
                plans << q.value(5 + day).toString();
            s->weekPlan = KvLocalRecordStrategy::quint642QbitArray(plans);
            s->switchFileTime = q.value(12).toInt();
            QStringList periods;
            for (int day = 0; day < KvLocalRecordStrategy::kDays; ++day)
                periods << q.value(13 + day).toString();
            s->weekPeriods = KvLocalRecordStrategy::String2Time(periods);
            out << s;
        }
    });
    return out;
}

bool KvLocalRecordStrategyTable::addRecordStrategy(KvLocalRecordStrategy *strategy)
{
    if (!strategy)
        return false;
    localDb()->sendSqlexec([&](kvDataBase *db) {
        if (!usable(db))
            return;
        const QStringList columns = dataColumns();
        QStringList marks;
        for (const QString &c : columns)
            marks << QLatin1Char(':') + c;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("INSERT INTO TLocalRecordStrategy (%1) VALUES (%2)")
                      .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        bindStrategy(q, *strategy);
        if (run(q))
            strategy->id = quint64(q.lastInsertId().toLongLong());
    });
    return strategy->id != 0;
}

bool KvLocalRecordStrategyTable::delRecordStrategy(quint64 id)
{
    bool ok = false;
    localDb()->sendSqlexec([&](kvDataBase *db) {
        if (!usable(db))
            return;
        // The bindings go with their strategy: left behind, they bind their
        // channels again at the next start to a strategy that is gone, and a
        // channel bound anew has two rows applied in any order, so its new
        // binding can be lost and its recording stop.
        QSqlDatabase &sql = *db->getDB();
        if (!sql.transaction()) {
            qDebug() << "sql errno:" << sql.lastError().text();
            return;
        }
        QSqlQuery bindings(sql);
        bindings.prepare(QStringLiteral("DELETE FROM TLocalRecordSchedule WHERE StrategyID = :ID"));
        bindings.bindValue(QStringLiteral(":ID"), qint64(id));
        QSqlQuery row(sql);
        row.prepare(QStringLiteral("DELETE FROM TLocalRecordStrategy WHERE ID = :ID"));
        row.bindValue(QStringLiteral(":ID"), qint64(id));
        ok = run(bindings) && run(row);
        if (ok)
            ok = sql.commit();
        else
            sql.rollback();
    });
    return ok;
}

bool KvLocalRecordStrategyTable::modifyRecordStrategy(const KvLocalRecordStrategy *strategy)
{
    if (!strategy)
        return false;
    bool ok = true;
    localDb()->sendSqlexec([&](kvDataBase *db) {
        if (!usable(db))
            return;
        QStringList sets;
        for (const QString &c : dataColumns())
            sets << QStringLiteral("%1 = :%1").arg(c);
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("UPDATE TLocalRecordStrategy SET %1 WHERE ID = :ID").arg(sets.join(QStringLiteral(", "))));
        bindStrategy(q, *strategy);
        q.bindValue(QStringLiteral(":ID"), qint64(strategy->id));
        ok = run(q);
    });
    return ok;
}

void KvLocalRecordStrategyTable::repairLocalRecordStrategyObjTable(QSqlQuery *query)
{
    if (!query)
        return;
    for (const char *column : kPeriodColumns) {
        if (query->exec(QStringLiteral("SELECT %1 FROM TLocalRecordStrategy").arg(QLatin1String(column))))
            continue;
        if (!query->exec(QStringLiteral("ALTER TABLE TLocalRecordStrategy ADD %1 TEXT").arg(QLatin1String(column))))
            qDebug() << "sql errno:" << query->lastError().text();
    }
}

void KvLocalRecordStrategyTable::repairLocalColumns()
{
    localDb()->sendSqlexec([](kvDataBase *db) {
        if (!usable(db))
            return;
        QSqlQuery q(*db->getDB());
        repairLocalRecordStrategyObjTable(&q);
    });
}

QList<KvLocalRecordPlan> KvLocalRecordScheduleTable::getAllLocalRecordSchedules()
{
    QList<KvLocalRecordPlan> out;
    localDb()->sendSqlexec([&](kvDataBase *db) {
        if (!usable(db))
            return;
        QSqlQuery q(*db->getDB());
        if (q.exec(QLatin1String(kSelectPlans)))
            out = readPlans(q);
    });
    return out;
}

void KvLocalRecordScheduleTable::getAllLocalRecordSchedules(QObject *receiver)
{
    const QPointer<QObject> target(receiver);
    localDb()->postSqlexec([target](kvDataBase *db) {
        if (!usable(db))
            return;
        QSqlQuery q(*db->getDB());
        const bool ok = q.exec(QLatin1String(kSelectPlans));
        const QList<KvLocalRecordPlan> plans = ok ? readPlans(q) : QList<KvLocalRecordPlan>();
        // The rows travel in the event: nothing of the caller is written here.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, ok, plans] {
                if (!target)
                    return;
                auto *event = new QLocalPbDataEvent(kvevent::RecordSchedulesLoaded, 0, QDate(), QVariant::fromValue(plans));
                event->second = ok ? 1 : 0;
                QCoreApplication::postEvent(target.data(), event);
            },
            Qt::QueuedConnection);
    });
}

QList<KvLocalRecordPlan> KvLocalRecordScheduleTable::getLocalRecordSchedules(quint64 strategyId)
{
    QList<KvLocalRecordPlan> out;
    localDb()->sendSqlexec([&](kvDataBase *db) {
        if (!usable(db))
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QLatin1String(kSelectPlans) + QStringLiteral(" WHERE StrategyID = :ID"));
        q.bindValue(QStringLiteral(":ID"), qint64(strategyId));
        if (run(q))
            out = readPlans(q);
    });
    return out;
}

bool KvLocalRecordScheduleTable::delAllLocalRecordSchedules()
{
    bool ok = false;
    localDb()->sendSqlexec([&](kvDataBase *db) {
        if (!usable(db))
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("DELETE FROM TLocalRecordSchedule"));
        ok = run(q);
    });
    return ok;
}

bool KvLocalRecordScheduleTable::delPartLocalRecodSchedules(const QList<quint64> &channelIds, kvDataBase *db)
{
    if (!usable(db))
        return true;
    bool ok = true;
    QSqlQuery q(*db->getDB());
    for (quint64 id : channelIds) {
        q.prepare(QStringLiteral("DELETE FROM TLocalRecordSchedule WHERE ChannelID = :ChannelID"));
        q.bindValue(QStringLiteral(":ChannelID"), qint64(id));
        ok = run(q) && ok;
    }
    return ok;
}

namespace {
bool insertPlan(QSqlQuery &q, const KvLocalRecordPlan &p)
{
    q.prepare(QStringLiteral("INSERT INTO TLocalRecordSchedule (ChannelID, StrategyID, IsChecked, IsStart) VALUES "
                             "(:ChannelID, :StrategyID, :IsChecked, :IsStart)"));
    q.bindValue(QStringLiteral(":ChannelID"), qint64(p.ChannelID));
    q.bindValue(QStringLiteral(":StrategyID"), p.StrategyID);
    q.bindValue(QStringLiteral(":IsChecked"), p.IsChecked);
    q.bindValue(QStringLiteral(":IsStart"), p.IsStart);
    return run(q);
}
} // namespace

void KvLocalRecordScheduleTable::saveLocalRecordSchedule(const QList<KvLocalRecordPlan> &plans, kvDataBase *db)
{
    // Without a database nothing is saved, and the save says so.
    bool ok = usable(db);
    if (ok) {
        QSqlQuery q(*db->getDB());
        for (const KvLocalRecordPlan &p : plans) {
            ok = insertPlan(q, p) && ok;
        }
    }
    emit dbSaveNotify(0, ok);
}

void KvLocalRecordScheduleTable::rewriteLocalRecordSchedules(const QList<quint64> &deleted,
                                                             const QList<KvLocalRecordPlan> &plans)
{
    QPointer<KvLocalRecordScheduleTable> self(this);
    localDb()->postSqlexec([self, deleted, plans](kvDataBase *db) {
        if (!usable(db)) {
            if (self)
                emit self->dbSaveNotify(0, false);
            return;
        }
        QSqlDatabase &sql = *db->getDB();
        if (!sql.transaction()) {
            qDebug() << "sql errno:" << sql.lastError().text();
            if (self)
                emit self->dbSaveNotify(0, false);
            return;
        }
        bool ok = delPartLocalRecodSchedules(deleted, db);
        QSqlQuery q(sql);
        for (const KvLocalRecordPlan &p : plans) {
            if (!ok)
                break;
            ok = insertPlan(q, p);
        }
        if (ok)
            ok = sql.commit();
        if (!ok)
            sql.rollback();
        if (self)
            emit self->dbSaveNotify(0, ok);
    });
}

bool KvLocalRecordScheduleTable::modifyLocalRecordSchedule(const QList<KvLocalRecordPlan> &plans)
{
    bool ok = true;
    localDb()->sendSqlexec([&](kvDataBase *db) {
        if (!usable(db))
            return;
        const bool begun = db->beginTransaction();
        QSqlQuery q(*db->getDB());
        for (const KvLocalRecordPlan &p : plans) {
            q.prepare(QStringLiteral("UPDATE TLocalRecordSchedule SET IsChecked = :IsChecked, IsStart = :IsStart WHERE "
                                     "ChannelID = :ChannelID"));
            q.bindValue(QStringLiteral(":IsChecked"), p.IsChecked);
            q.bindValue(QStringLiteral(":IsStart"), p.IsStart);
            q.bindValue(QStringLiteral(":ChannelID"), qint64(p.ChannelID));
            ok = run(q) && ok;
        }
        if (begun)
            db->commitTransaction();
    });
    return ok;
}
