#pragma once
// The rows of every alarm record day table of Local.db, as "file type channel"
// (the file's name only), table by table in the order SQLite lists them.
#include "../database/DbTestSupport.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>

namespace alarmtest {

inline QStringList indexedAlarmRecords()
{
    QStringList out;
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([&](kvDataBase *db) {
        QSqlQuery names(*db->getDB());
        names.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE name GLOB 'TLocalAlarmRecordFileInfo_*'"));
        QStringList tables;
        while (names.next())
            tables << names.value(0).toString();
        for (const QString &t : tables) {
            QSqlQuery q(*db->getDB());
            q.exec(QStringLiteral("SELECT filePath, AlarmType, ChannelId FROM \"%1\"").arg(t));
            while (q.next())
                out << QStringLiteral("%1 %2 %3").arg(QFileInfo(q.value(0).toString()).fileName(), q.value(1).toString(),
                                                      q.value(2).toString());
        }
    });
    return out;
}

} // namespace alarmtest
