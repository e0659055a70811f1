#include "KvChannelAlarmStrategyTable.h"

#include "DataBaseWrap.h"
#include "kvgroupTable.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

QList<KvChannelAlarmStrategy *> KvChannelAlarmStrategyTable::getAllChannelAlarmStrategys()
{
    QList<KvChannelAlarmStrategy *> rows;
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->sendSqlexec([&rows](kvDataBase *db) { rows = loadAll(db); });
    return rows;
}

QList<KvChannelAlarmStrategy *> KvChannelAlarmStrategyTable::loadAll(kvDataBase *db)
{
    QList<KvChannelAlarmStrategy *> rows;
    if (!db || !db->getDB())
        return rows;
    QSqlQuery q(*db->getDB());
    if (!q.exec(QStringLiteral("SELECT ChannelID , StrategyID FROM TChannelAlarmStrategy;"))) {
        kvLogSqlError(q);
        return rows;
    }
    while (q.next()) {
        auto *row = new KvChannelAlarmStrategy;
        row->ChannelID = q.value(0).toULongLong();
        row->StrategyID = q.value(1).toULongLong();
        rows << row;
    }
    return rows;
}

QStringList KvChannelAlarmStrategyTable::createStatements()
{
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS TChannelAlarmStrategy(ChannelID INTEGER, StrategyID INTEGER)")};
}

bool KvChannelAlarmStrategyTable::repairTable(kvDataBase *db)
{
    if (!db || !db->getDB())
        return false;
    QSqlQuery q(*db->getDB());
    for (const QString &sql : createStatements())
        if (!q.exec(sql)) {
            kvLogSqlError(q);
            return false;
        }
    return true;
}
