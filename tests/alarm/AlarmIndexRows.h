#pragma once
// The rows of every alarm record day table of Local.db, as "file type channel"
// (the file's name only), table by table in the order SQLite lists them.
#include "../database/DbTestSupport.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>

namespace alarmtest {

// What `row` makes of each row of `columns`, over every alarm record day table.
template <typename Row>
QStringList alarmRecordRows(const QString &columns, Row row)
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
            q.exec(QStringLiteral("SELECT %1 FROM \"%2\"").arg(columns, t));
            while (q.next())
                out << row(q);
        }
    });
    return out;
}

inline QStringList indexedAlarmRecords()
{
    return alarmRecordRows(QStringLiteral("filePath, AlarmType, ChannelId"), [](const QSqlQuery &q) {
        return QStringLiteral("%1 %2 %3").arg(QFileInfo(q.value(0).toString()).fileName(), q.value(1).toString(),
                                              q.value(2).toString());
    });
}

// The end times of the indexed alarm recordings, as stored.
inline QStringList indexedAlarmRecordEnds()
{
    return alarmRecordRows(QStringLiteral("EndTime"), [](const QSqlQuery &q) { return q.value(0).toString(); });
}

} // namespace alarmtest
