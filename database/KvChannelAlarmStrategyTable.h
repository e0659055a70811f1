#pragma once
// Table TChannelAlarmStrategy of Alarm.db: which alarm strategy each channel
// follows. Read whole at start-up so that the device tree knows every
// channel's strategy.
#include <QList>
#include <QStringList>

class kvDataBase;

// One TChannelAlarmStrategy row.
class KvChannelAlarmStrategy {
public:
    quint64 ChannelID = 0;
    quint64 StrategyID = 0;
};

class KvChannelAlarmStrategyTable {
public:
    // Every row, in result order, read on the "Alarm" connection (the caller
    // waits); the caller owns them. Nothing when the connection is not open
    // or the query fails.
    QList<KvChannelAlarmStrategy *> getAllChannelAlarmStrategys();
    // On the connection's worker: the rows of `db`.
    static QList<KvChannelAlarmStrategy *> loadAll(kvDataBase *db);
    // The table as the Alarm.db template holds it.
    static QStringList createStatements();
    // Adds the table to an Alarm.db made before it existed; keeps every row.
    static bool repairTable(kvDataBase *db);
};
