#include "KvLocalOpenRecordTable.h"

#include "DataBaseWrap.h"
#include "KvLocalRecordDb.h"

#include <QDebug>
#include <QMetaObject>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

const char *const KvLocalOpenRecordTable::kTableName = "TLocalOpenRecordFile";

namespace {

DataBaseWrap *openRecordDb() { return DataBaseWrap::getSqlDB(QStringLiteral("Local")); }

QString table() { return QLatin1String(KvLocalOpenRecordTable::kTableName); }

// The table is made on first use: templates of earlier versions lack it. A
// table of an earlier run gets the columns added since.
bool ensureTable(kvDataBase *db)
{
    if (!db || !db->getQuery())
        return false;
    QSqlQuery q(*db->getDB());
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ID INTEGER PRIMARY KEY AUTOINCREMENT, Kind INTEGER, "
                               "GroupDevId INTEGER, ChannelId INTEGER, filePath TEXT, StartTime TEXT, "
                               "Factory INTEGER, AlarmType INTEGER, SaveStartTime TEXT, RowTable TEXT, "
                               "RowId INTEGER, RecordingPath TEXT, ToldWaiting INTEGER, EndTime TEXT)")
                    .arg(table())))
        return false;
    const struct {
        const char *name;
        const char *type;
    } later[] = {{"RecordingPath", "TEXT"}, {"ToldWaiting", "INTEGER"}, {"EndTime", "TEXT"}};
    for (const auto &column : later) {
        if (q.exec(QStringLiteral("SELECT %1 FROM %2 LIMIT 0").arg(QLatin1String(column.name), table())))
            continue;
        if (!q.exec(QStringLiteral("ALTER TABLE %1 ADD %2 %3")
                        .arg(table(), QLatin1String(column.name), QLatin1String(column.type))))
            return false;
    }
    return true;
}

bool exec(QSqlQuery &q)
{
    if (q.exec())
        return true;
    qDebug() << "sql errno:" << q.lastError().text();
    return false;
}

bool deletePath(QSqlDatabase &db, const QString &path)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE filePath = :filePath").arg(table()));
    q.bindValue(QStringLiteral(":filePath"), path);
    return exec(q);
}

} // namespace

void KvLocalOpenRecordTable::add(Kind kind, const KvLocalRecordFileInfo &record, const QString &rowTable, quint64 rowId)
{
    DataBaseWrap *wrap = openRecordDb();
    if (!wrap || record.path.isEmpty())
        return;
    wrap->postSqlexec([=](kvDataBase *db) {
        if (!ensureTable(db))
            return;
        deletePath(*db->getDB(), record.path);
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("INSERT INTO %1 (Kind, GroupDevId, ChannelId, filePath, StartTime, Factory, AlarmType, "
                                 "SaveStartTime, RowTable, RowId, EndTime) VALUES (:Kind, :GroupDevId, :ChannelId, "
                                 ":filePath, :StartTime, :Factory, :AlarmType, :SaveStartTime, :RowTable, :RowId, "
                                 ":EndTime)")
                      .arg(table()));
        q.bindValue(QStringLiteral(":Kind"), int(kind));
        q.bindValue(QStringLiteral(":GroupDevId"), qint64(record.deviceId));
        q.bindValue(QStringLiteral(":ChannelId"), qint64(record.channelId));
        q.bindValue(QStringLiteral(":filePath"), record.path);
        q.bindValue(QStringLiteral(":StartTime"), kvlocalrec::timeText(record.start));
        q.bindValue(QStringLiteral(":Factory"), record.vendor);
        q.bindValue(QStringLiteral(":AlarmType"), record.recordType);
        q.bindValue(QStringLiteral(":SaveStartTime"), kvlocalrec::timeText(record.saveStartTime));
        q.bindValue(QStringLiteral(":RowTable"), rowTable);
        q.bindValue(QStringLiteral(":RowId"), qint64(rowId));
        q.bindValue(QStringLiteral(":EndTime"), kvlocalrec::timeText(record.end));
        exec(q);
    });
}

void KvLocalOpenRecordTable::remove(const QString &path)
{
    DataBaseWrap *wrap = openRecordDb();
    if (!wrap || path.isEmpty())
        return;
    wrap->postSqlexec([=](kvDataBase *db) {
        if (!ensureTable(db))
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE filePath = :path OR RecordingPath = :path").arg(table()));
        q.bindValue(QStringLiteral(":path"), path);
        exec(q);
    });
}

void KvLocalOpenRecordTable::split(const QString &recording, const QString &ended, const QString &next)
{
    DataBaseWrap *wrap = openRecordDb();
    if (!wrap || ended.isEmpty() || next.isEmpty())
        return;
    wrap->postSqlexec([=](kvDataBase *db) {
        if (!ensureTable(db))
            return;
        const bool begun = db->beginTransaction();
        deletePath(*db->getDB(), next);
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("INSERT INTO %1 (Kind, GroupDevId, ChannelId, filePath, StartTime, Factory, AlarmType, "
                                 "SaveStartTime, RowTable, RowId, RecordingPath, EndTime) SELECT Kind, GroupDevId, "
                                 "ChannelId, :next, StartTime, Factory, AlarmType, SaveStartTime, RowTable, RowId, "
                                 ":recording, EndTime FROM %1 WHERE filePath = :ended")
                      .arg(table()));
        q.bindValue(QStringLiteral(":next"), next);
        q.bindValue(QStringLiteral(":recording"), recording);
        q.bindValue(QStringLiteral(":ended"), ended);
        if (exec(q))
            deletePath(*db->getDB(), ended);
        if (begun)
            db->commitTransaction();
    });
}

QList<KvLocalOpenRecordTable::Entry> KvLocalOpenRecordTable::read(kvDataBase *db)
{
    QList<Entry> out;
    if (!ensureTable(db))
        return out;
    QSqlQuery q(*db->getDB());
    if (!q.exec(QStringLiteral("SELECT ID, Kind, GroupDevId, ChannelId, filePath, StartTime, Factory, AlarmType, "
                               "SaveStartTime, RowTable, RowId, ToldWaiting, EndTime FROM %1 ORDER BY ID")
                    .arg(QLatin1String(kTableName))))
        return out;
    while (q.next()) {
        const int kind = q.value(1).toInt();
        if (kind < ManualRecord || kind > DownloadFile)
            continue;
        Entry e;
        e.id = q.value(0).toLongLong();
        e.kind = Kind(kind);
        e.record.deviceId = quint64(q.value(2).toLongLong());
        e.record.channelId = quint64(q.value(3).toLongLong());
        e.record.path = q.value(4).toString();
        e.record.start = kvlocalrec::timeFromText(q.value(5).toString());
        e.record.vendor = q.value(6).toInt();
        e.record.recordType = q.value(7).toInt();
        e.record.saveStartTime = kvlocalrec::timeFromText(q.value(8).toString());
        e.rowTable = q.value(9).toString();
        e.rowId = quint64(q.value(10).toLongLong());
        e.record.id = e.rowId;
        e.toldWaiting = q.value(11).toInt() != 0;
        e.record.end = kvlocalrec::timeFromText(q.value(12).toString());
        out << e;
    }
    return out;
}

QList<KvLocalOpenRecordTable::Entry> KvLocalOpenRecordTable::all()
{
    QList<Entry> out;
    if (DataBaseWrap *wrap = openRecordDb())
        wrap->sendSqlexec([&](kvDataBase *db) { out = read(db); });
    return out;
}

void KvLocalOpenRecordTable::all(QObject *receiver, std::function<void(const QList<Entry> &)> done)
{
    DataBaseWrap *wrap = openRecordDb();
    const QPointer<QObject> target(receiver);
    if (!wrap) {
        QMetaObject::invokeMethod(receiver, [done] { done({}); }, Qt::QueuedConnection);
        return;
    }
    wrap->postSqlexec([target, done](kvDataBase *db) {
        const QList<Entry> out = read(db);
        if (target)
            QMetaObject::invokeMethod(target.data(), [done, out] { done(out); }, Qt::QueuedConnection);
    });
}

namespace {
// Blocking: `sql` (with :ID) for each of the ids, in one transaction.
void forEachId(const QList<qint64> &ids, const QString &sql)
{
    DataBaseWrap *wrap = openRecordDb();
    if (!wrap || ids.isEmpty())
        return;
    wrap->sendSqlexec([&](kvDataBase *db) {
        if (!ensureTable(db))
            return;
        const bool begun = db->beginTransaction();
        for (qint64 id : ids) {
            QSqlQuery q(*db->getDB());
            q.prepare(sql.arg(table()));
            q.bindValue(QStringLiteral(":ID"), id);
            exec(q);
        }
        if (begun)
            db->commitTransaction();
    });
}
} // namespace

void KvLocalOpenRecordTable::removeIds(const QList<qint64> &ids)
{
    forEachId(ids, QStringLiteral("DELETE FROM %1 WHERE ID = :ID"));
}

void KvLocalOpenRecordTable::markToldWaiting(const QList<qint64> &ids)
{
    forEachId(ids, QStringLiteral("UPDATE %1 SET ToldWaiting = 1 WHERE ID = :ID"));
}
