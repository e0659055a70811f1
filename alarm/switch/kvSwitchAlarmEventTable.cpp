#include "kvSwitchAlarmEventTable.h"

#include "DataBaseWrap.h"
#include "DeviceIteminfo.h"
#include "KvEquipmentModel.h"
#include "Model_ServiceLocator.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const char kSwitchConnection[] = "Alarm";
const char kCreateSql[] =
    "CREATE TABLE TSwitchAlarmEvent(ID             INTEGER  PRIMARY KEY   AUTOINCREMENT,DeviceID       INT     NOT "
    "NULL,Port           INT,  Time           TEXT, Source         TEXT, PortInfo       TEXT, EventContent   TEXT, "
    "Status         INT );";

DataBaseWrap *switchDb()
{
    return DataBaseWrap::getSqlDB(QLatin1String(kSwitchConnection));
}

bool runOn(QSqlQuery &q, const QString &sql)
{
    if (q.exec(sql))
        return true;
    qDebug() << "sql errno:" << q.lastError().text() << "sql :" << sql;
    return false;
}

// Creates the table when it does not exist; a failed check creates nothing.
void ensureTable(kvDataBase *db)
{
    QSqlQuery q(*db->getDB());
    if (!runOn(q, QStringLiteral("SELECT count(*) from sqlite_master where type='table' and name='TSwitchAlarmEvent'")))
        return;
    if (q.next() && q.value(0).toInt() == 0)
        kvSwitchAlarmEventTable::CreateTable(db);
}

bool saveEvents(kvDataBase *db, const QList<QPair<quint64, EventHandling>> &rows)
{
    ensureTable(db);
    QSqlQuery q(*db->getDB());
    if (!runOn(q, QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    bool ok = runOn(q, QStringLiteral("DELETE FROM TSwitchAlarmEvent"));
    QSqlQuery insert(*db->getDB());
    if (ok)
        ok = insert.prepare(QStringLiteral("INSERT INTO TSwitchAlarmEvent(DeviceID,Port,Time,Source,PortInfo,EventContent,"
                                           "Status) VALUES(:DeviceID,:Port,:Time,:Source,:PortInfo,:EventContent,:Status)"));
    for (int i = 0; ok && i < rows.size(); ++i) {
        const EventHandling &e = rows.at(i).second;
        // Signed, so that SQLite keeps every id above 2^63 exact.
        insert.bindValue(0, qint64(rows.at(i).first));
        insert.bindValue(1, e.port);
        insert.bindValue(2, e.time);
        insert.bindValue(3, e.source);
        insert.bindValue(4, e.portInfo);
        insert.bindValue(5, e.eventContent);
        insert.bindValue(6, e.status);
        if (!insert.exec()) {
            qDebug() << "sql errno:" << insert.lastError().text() << "port" << e.port;
            ok = false;
        }
    }
    insert.finish();
    if (ok && runOn(q, QStringLiteral("COMMIT")))
        return true;
    q.exec(QStringLiteral("ROLLBACK"));
    return false;
}

} // namespace

kvSwitchAlarmEventTable::kvSwitchAlarmEventTable(QObject *parent)
    : QObject(parent)
{
}

bool kvSwitchAlarmEventTable::CreateTable(kvDataBase *db)
{
    if (!db)
        return false;
    const bool ok = db->execSql(QLatin1String(kCreateSql));
    qDebug() << (ok ? " Create Table Success" : " Create Table Fail");
    return ok;
}

bool kvSwitchAlarmEventTable::addAlarmEvent(const EventMap &events)
{
    // Ids are read here, on the calling thread, where the devices live.
    QList<QPair<quint64, EventHandling>> rows;
    for (auto it = events.cbegin(); it != events.cend(); ++it) {
        if (!it.key())
            continue;
        for (const EventHandling &e : it.value())
            rows << qMakePair(it.key()->deviceId(), e);
    }
    bool saved = false;
    switchDb()->sendSqlexec([&](kvDataBase *db) {
        if (db)
            saved = saveEvents(db, rows);
    });
    return saved;
}

kvSwitchAlarmEventTable::EventMap kvSwitchAlarmEventTable::getAlarmEvent(const DeviceLookup &lookup)
{
    QList<QPair<quint64, EventHandling>> rows;
    switchDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db)
            return;
        ensureTable(db);
        QSqlQuery q(*db->getDB());
        if (!runOn(q, QStringLiteral("SELECT DeviceID,Port,Time,Source,PortInfo,EventContent,Status  FROM "
                                     "TSwitchAlarmEvent")))
            return;
        while (q.next()) {
            EventHandling e;
            e.port = q.value(1).toInt();
            e.time = q.value(2).toString();
            e.source = q.value(3).toString();
            e.portInfo = q.value(4).toString();
            e.eventContent = q.value(5).toString();
            e.status = q.value(6).toInt(); // the empty text of a repaired row reads 0
            rows << qMakePair(quint64(q.value(0).toLongLong()), e);
        }
    });
    DeviceLookup find = lookup;
    if (!find) {
        find = [](quint64 id) -> DeviceIteminfo * {
            KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel();
            return devices ? devices->getDevItemByID(id) : nullptr;
        };
    }
    // The save writes each switch's events as one run: a run is one list, and a
    // later run of the same switch takes the place of an earlier one.
    EventMap events;
    DeviceIteminfo *current = nullptr;
    QList<EventHandling> run;
    for (const auto &row : qAsConst(rows)) {
        DeviceIteminfo *device = find(row.first);
        if (!device)
            continue;
        if (device != current) {
            if (current)
                events.insert(current, run);
            current = device;
            run.clear();
        }
        run << row.second;
    }
    if (current)
        events.insert(current, run);
    return events;
}

void kvSwitchAlarmEventTable::repairAlarmObjTable()
{
    switchDb()->sendSqlexec([](kvDataBase *db) {
        if (!db)
            return;
        QSqlQuery q(*db->getDB());
        if (!runOn(q, QStringLiteral("SELECT count(*) from sqlite_master where type='table' and name='TSwitchAlarmEvent'"))
            || !q.next() || q.value(0).toInt() == 0)
            return;
        if (!runOn(q, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='TSwitchAlarmEvent' "
                                     "AND sql LIKE '%Status%'"))
            || !q.next() || q.value(0).toInt() != 0)
            return;
        if (runOn(q, QStringLiteral("ALTER TABLE TSwitchAlarmEvent ADD Status INT")))
            runOn(q, QStringLiteral("UPDATE TSwitchAlarmEvent SET Status = ''"));
    });
}
