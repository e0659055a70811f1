#include "KvLocalAlarmRecordFileInfoTable.h"

#include "DataBaseWrap.h"
#include "KvClock.h"
#include "KvCustomEvent.h"
#include "KvLocalAlarmTable.h"
#include "KvLocalOpenRecordTable.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSqlError>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

const char *const KvLocalAlarmRecordFileInfoTable::kBaseName = "TLocalAlarmRecordFileInfo";

namespace {

const char *const kColumns =
    "ID, GroupDevId, ChannelId, filePath, StartTime, EndTime, Factory, AlarmType, SaveStartTime, SaveTime, Lock";

KvLocalAlarmRecordFileInfoTable::SpanReader g_spanReader;
KvLocalAlarmRecordFileInfoTable::ChannelRegistrar g_registrar;

DataBaseWrap *alarmDb() { return DataBaseWrap::getSqlDB(QStringLiteral("Local")); }

QString createText(const QString &table)
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ID INTEGER PRIMARY KEY AUTOINCREMENT, GroupDevId INTEGER, "
                          "ChannelId INTEGER, filePath TEXT, StartTime TEXT, EndTime TEXT, Factory INTEGER, "
                          "AlarmType INTEGER, SaveStartTime TEXT, SaveTime TEXT, Lock BOOL)")
        .arg(kvlocalrec::quoted(table));
}

bool insertRow(QSqlDatabase &db, const QString &table, KvLocalRecordFileInfo &rec)
{
    QSqlQuery create(db);
    if (!create.exec(createText(table))) {
        qDebug() << "sql errno:" << create.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO %1 (GroupDevId, ChannelId, filePath, StartTime, EndTime, Factory, AlarmType, "
                             "SaveStartTime, SaveTime, Lock) VALUES (:GroupDevId, :ChannelId, :filePath, :StartTime, "
                             ":EndTime, :Factory, :AlarmType, :SaveStartTime, :SaveTime, :Lock)")
                  .arg(kvlocalrec::quoted(table)));
    // Ids above the signed maximum must not turn into floats.
    q.bindValue(QStringLiteral(":GroupDevId"), qint64(rec.deviceId));
    q.bindValue(QStringLiteral(":ChannelId"), qint64(rec.channelId));
    q.bindValue(QStringLiteral(":filePath"), rec.path);
    q.bindValue(QStringLiteral(":StartTime"), kvlocalrec::timeText(rec.start));
    q.bindValue(QStringLiteral(":EndTime"), kvlocalrec::timeText(rec.end));
    q.bindValue(QStringLiteral(":Factory"), rec.vendor);
    q.bindValue(QStringLiteral(":AlarmType"), rec.recordType);
    q.bindValue(QStringLiteral(":SaveStartTime"), kvlocalrec::timeText(rec.saveStartTime));
    q.bindValue(QStringLiteral(":SaveTime"), kvlocalrec::timeText(rec.saveTime));
    q.bindValue(QStringLiteral(":Lock"), rec.lock);
    if (!q.exec()) {
        qDebug() << "sql errno:" << q.lastError().text();
        return false;
    }
    rec.id = quint64(q.lastInsertId().toLongLong());
    return rec.id != 0;
}

KvLocalRecordFileInfo rowToRecord(const QSqlQuery &q)
{
    KvLocalRecordFileInfo r;
    r.id = quint64(q.value(0).toLongLong());
    r.deviceId = quint64(q.value(1).toLongLong());
    r.channelId = quint64(q.value(2).toLongLong());
    r.path = q.value(3).toString();
    r.start = kvlocalrec::timeFromText(q.value(4).toString());
    r.end = kvlocalrec::timeFromText(q.value(5).toString());
    r.vendor = q.value(6).toInt();
    r.recordType = q.value(7).toInt();
    r.saveStartTime = kvlocalrec::timeFromText(q.value(8).toString());
    r.saveTime = kvlocalrec::timeFromText(q.value(9).toString());
    r.lock = q.value(10).toBool();
    return r;
}

} // namespace


KvLocalAlarmRecordFileInfoTable::KvLocalAlarmRecordFileInfoTable(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<QList<KvLocalRecordFileInfo>>();
    connect(this, &KvLocalAlarmRecordFileInfoTable::removeFinished, this, &KvLocalAlarmRecordFileInfoTable::clearDayMarks);
}

KvLocalAlarmRecordFileInfoTable::~KvLocalAlarmRecordFileInfoTable()
{
    qDeleteAll(m_channelRecordMap);
}

void KvLocalAlarmRecordFileInfoTable::setSpanReader(SpanReader reader) { g_spanReader = std::move(reader); }

void KvLocalAlarmRecordFileInfoTable::setChannelRegistrar(ChannelRegistrar registrar)
{
    g_registrar = std::move(registrar);
}

QString KvLocalAlarmRecordFileInfoTable::dayTableName(const QDate &day)
{
    return kvlocalrec::dayTableName(QLatin1String(kBaseName), day);
}

QDate KvLocalAlarmRecordFileInfoTable::tableDay(const QString &name)
{
    return kvlocalrec::tableDay(QLatin1String(kBaseName), name);
}

bool KvLocalAlarmRecordFileInfoTable::isDayTableName(const QString &name) { return tableDay(name).isValid(); }

QString KvLocalAlarmRecordFileInfoTable::getTableName(const QString &filePath)
{
    return kvlocalrec::fileTableName(QLatin1String(kBaseName), filePath);
}

bool KvLocalAlarmRecordFileInfoTable::isExistingForTableName(const QString &tableName)
{
    return kvlocalrec::tableExists(tableName);
}

bool KvLocalAlarmRecordFileInfoTable::addRecordFile(KvLocalRecordFileInfo *record)
{
    if (!record)
        return false;
    const QString table = getTableName(record->path);
    if (table.isEmpty()) {
        qDebug() << "alarm record without a day folder:" << record->path;
        return false;
    }
    bool ok = false;
    alarmDb()->sendSqlexec([&](kvDataBase *db) {
        if (db && db->getQuery())
            ok = insertRow(*db->getDB(), table, *record);
    });
    return ok;
}

bool KvLocalAlarmRecordFileInfoTable::lockRecordFile(const QDate &day, const QList<quint64> &ids, bool lock)
{
    if (ids.isEmpty())
        return true;
    const QString table = dayTableName(day);
    return !table.isEmpty() && isExistingForTableName(table) && kvlocalrec::lockRows(table, ids, lock);
}

void KvLocalAlarmRecordFileInfoTable::repairAlarmObjTable(QSqlQuery *query)
{
    if (!query)
        return;
    struct Column {
        const char *name;
        const char *type;
        const char *fill;
    };
    for (const Column &c : {Column{"SaveStartTime", "TEXT", "''"}, Column{"SaveTime", "TEXT", "''"},
                            Column{"Lock", "TEXT", "1"}}) {
        if (query->exec(QStringLiteral("SELECT %1 FROM TLocalAlarmRecordFileInfo").arg(QLatin1String(c.name))))
            continue;
        if (query->exec(QStringLiteral("ALTER TABLE TLocalAlarmRecordFileInfo ADD %1 %2")
                            .arg(QLatin1String(c.name), QLatin1String(c.type))))
            query->exec(QStringLiteral("UPDATE TLocalAlarmRecordFileInfo SET %1 = %2")
                            .arg(QLatin1String(c.name), QLatin1String(c.fill)));
    }
}

void KvLocalAlarmRecordFileInfoTable::registerChannel(quint64 channelId)
{
    if (g_registrar && channelId != 0)
        g_registrar(channelId);
}

void KvLocalAlarmRecordFileInfoTable::writeAndDelete(KvLocalRecordFileInfo *record)
{
    std::unique_ptr<KvLocalRecordFileInfo> owned(record);
    KvLocalOpenRecordTable::remove(record->path);
    // A file that was never written (a full disk, a refused stream) holds
    // nothing to play: no row points at it.
    if (QFileInfo(record->path).size() <= 0) {
        qDebug() << "alarm record without content, not indexed:" << record->path;
        return;
    }
    if (!addRecordFile(record))
        qDebug() << "alarm record not indexed:" << record->path;
}

void KvLocalAlarmRecordFileInfoTable::AddLocalManualRecordToList(KvLocalRecordFileInfo *record)
{
    if (!record)
        return;
    if (record->path.isEmpty()) {
        delete record;
        return;
    }
    if (KvLocalRecordFileInfo *old = m_channelRecordMap.take(record->channelId)) {
        // The replaced recording's file exists as well: it keeps its row.
        registerChannel(old->channelId);
        const QDateTime t = kvlocalrec::now();
        if (old->end.isNull())
            old->end = t;
        old->saveTime = t;
        if (!old->start.isNull())
            repairFile(old);
        writeAndDelete(old);
    }
    m_channelRecordMap.insert(record->channelId, record);
    // Listed as open until its row is written: a run cut off meanwhile
    // leaves the row to the next start.
    KvLocalOpenRecordTable::add(KvLocalOpenRecordTable::AlarmRecord, *record);
}

bool KvLocalAlarmRecordFileInfoTable::splitFile(const QString &ended, const QString &next)
{
    for (const KvLocalRecordFileInfo *record : qAsConst(m_channelRecordMap)) {
        if (record && record->path == ended) {
            AddLocalManualRecordToList(new KvLocalRecordFileInfo(kvlocalrec::nextPart(*record, next, kvlocalrec::now())));
            return true;
        }
    }
    return false;
}

void KvLocalAlarmRecordFileInfoTable::getChannelToDb(quint64 channelId)
{
    KvLocalRecordFileInfo *record = m_channelRecordMap.take(channelId);
    if (!record)
        return;
    registerChannel(channelId);
    const QDateTime t = kvlocalrec::now();
    if (record->end.isNull())
        record->end = t;
    record->saveTime = t;
    // Without a start the file's own span is the only source of times.
    repairFile(record);
    if (record->start.isNull())
        record->start = record->saveStartTime.isNull() ? record->end : record->saveStartTime;
    writeAndDelete(record);
}

bool KvLocalAlarmRecordFileInfoTable::setWebportDevtimeToDb(quint64 channelId, const QDateTime &deviceTime)
{
    KvLocalRecordFileInfo *record = m_channelRecordMap.value(channelId);
    if (!record || !kvlocalrec::takeDeviceTime(*record, deviceTime))
        return false;
    m_channelRecordMap.remove(channelId);
    repairFile(record);
    registerChannel(channelId);
    writeAndDelete(record);
    return true;
}

void KvLocalAlarmRecordFileInfoTable::getAllToDb()
{
    const QMap<quint64, KvLocalRecordFileInfo *> open = m_channelRecordMap;
    m_channelRecordMap.clear();
    const QDateTime t = kvlocalrec::now();
    for (KvLocalRecordFileInfo *record : open) {
        registerChannel(record->channelId);
        if (record->end.isNull())
            record->end = t;
        if (record->start.isNull())
            record->start = record->saveStartTime.isNull() ? t : record->saveStartTime;
        // Each record goes into the table of its own day folder: in another
        // day's table the day search would not find it and the clean-up would
        // age it by the wrong day.
        writeAndDelete(record);
    }
}

bool KvLocalAlarmRecordFileInfoTable::storeRecovered(KvLocalRecordFileInfo &record)
{
    registerChannel(record.channelId);
    return addRecordFile(&record);
}

void KvLocalAlarmRecordFileInfoTable::repairFile(KvLocalRecordFileInfo *record)
{
    QDateTime begin;
    QDateTime end;
    if (record && g_spanReader && g_spanReader(record->path, begin, end))
        kvlocalrec::applySpan(*record, begin, end);
}

bool KvLocalAlarmRecordFileInfoTable::bOutdateTable(QDate &date, const QString &tableName, int days)
{
    return kvlocalrec::outdated(date, tableName, days);
}

bool KvLocalAlarmRecordFileInfoTable::searchRecByDay(const QList<quint64> &alarmTypes, quint64 channelId,
                                                     const QDateTime &begin, const QDateTime &end, QObject *receiver)
{
    const QString table = dayTableName(begin.date());
    if (table.isEmpty() || !isExistingForTableName(table))
        return false;
    QPointer<QObject> target(receiver);
    const QDate day = begin.date();
    alarmDb()->postSqlexec([=](kvDataBase *db) {
        QList<KvLocalRecordFileInfo> found;
        if (db && db->getQuery() && !alarmTypes.isEmpty()) {
            QStringList marks;
            for (int i = 0; i < alarmTypes.size(); ++i)
                marks << QStringLiteral("?");
            QSqlQuery q(*db->getDB());
            q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE ChannelId = ? AND AlarmType IN (%3) ORDER BY ID")
                          .arg(QLatin1String(kColumns), kvlocalrec::quoted(table), marks.join(QLatin1Char(','))));
            q.addBindValue(qint64(channelId));
            for (quint64 type : alarmTypes)
                q.addBindValue(qint64(type));
            QList<qint64> gone;
            if (q.exec()) {
                while (q.next()) {
                    KvLocalRecordFileInfo r = rowToRecord(q);
                    if (!QFile::exists(r.path)) {
                        gone << qint64(r.id);
                        continue;
                    }
                    r.hasTimes = !r.start.isNull() && !r.end.isNull();
                    if (begin <= r.saveStartTime && r.saveStartTime < end)
                        found << r;
                }
            } else {
                qDebug() << "sql errno:" << q.lastError().text();
            }
            QSqlQuery del(*db->getDB());
            del.prepare(QStringLiteral("DELETE FROM %1 WHERE ID = :ID").arg(kvlocalrec::quoted(table)));
            for (qint64 id : gone) {
                del.bindValue(QStringLiteral(":ID"), id);
                if (!del.exec())
                    qDebug() << "sql errno:" << del.lastError().text();
            }
        }
        if (target)
            QCoreApplication::postEvent(target.data(),
                                        new QLocalPbDataEvent(kDaySearchEvent, channelId, day, QVariant::fromValue(found)));
    });
    return true;
}

QStringList KvLocalAlarmRecordFileInfoTable::deleteOldestRecordFile(int days, const QString &folder, int limit)
{
    QStringList paths;
    const QByteArray fileSystem = kvlocalrec::fileSystemOf(folder);
    if (fileSystem.isEmpty())
        return paths;
    alarmDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        QSqlDatabase &sql = *db->getDB();
        const QDate today = kvlocalrec::now().date();
        for (const QString &table : kvlocalrec::dayTables(sql, QLatin1String(kBaseName))) {
            QDate date;
            if (!bOutdateTable(date, table, days))
                continue;
            QString select = QStringLiteral("SELECT ID, filePath FROM %1 WHERE (Lock IS NULL OR Lock = 0 OR Lock = 'false') "
                                            "ORDER BY ID ASC")
                                 .arg(kvlocalrec::quoted(table));
            const bool limited = date == today && limit >= 0;
            QSqlQuery q(sql);
            q.prepare(select);
            if (!q.exec())
                continue;
            QList<qint64> ids;
            // Only recordings on the full folder's own file system count.
            while (q.next() && !(limited && ids.size() >= limit)) {
                const QString path = q.value(1).toString();
                if (kvlocalrec::fileSystemOf(path) != fileSystem)
                    continue;
                ids << q.value(0).toLongLong();
                paths << path;
            }
            if (ids.isEmpty())
                continue;
            const bool begun = db->beginTransaction();
            QSqlQuery del(sql);
            del.prepare(QStringLiteral("DELETE FROM %1 WHERE ID = :ID").arg(kvlocalrec::quoted(table)));
            for (qint64 id : ids) {
                del.bindValue(QStringLiteral(":ID"), id);
                if (!del.exec())
                    qDebug() << "sql errno:" << del.lastError().text();
            }
            // Rows a failed commit kept still list their files: none of
            // them is given out for deletion.
            if (!db->commitOrUndo(begun))
                paths.clear();
            break;
        }
    });
    return paths;
}

// ---- deletions, readers and the month search --------------------------------

namespace {
const char *const kReadOrderStart = "StartTime";
const char *const kReadOrderSave = "SaveTime";

QString boundList(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

void readDayRows(QSqlDatabase &db, const QString &table, const char *order, QList<KvLocalRecordFileInfo> &out)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 ASC")
                    .arg(QLatin1String(kColumns), kvlocalrec::quoted(table), QLatin1String(order))))
        return;
    while (q.next())
        out << rowToRecord(q);
}
} // namespace

bool KvLocalAlarmRecordFileInfoTable::delRecordFile(const KvLocalRecordFileInfo &record)
{
    return delRecordFileByID(getTableName(record.path), {record.id});
}

bool KvLocalAlarmRecordFileInfoTable::delRecordFileByID(const QString &tableName, const QList<quint64> &ids)
{
    if (ids.isEmpty() || !isDayTableName(tableName) || !isExistingForTableName(tableName))
        return false;
    bool ok = false;
    alarmDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE ID IN (%2)").arg(kvlocalrec::quoted(tableName), boundList(ids.size())));
        for (quint64 id : ids)
            q.addBindValue(qint64(id));
        ok = q.exec();
        if (!ok)
            qDebug() << "sql errno:" << q.lastError().text();
    });
    return ok;
}

bool KvLocalAlarmRecordFileInfoTable::delTableByName(const QString &tableName)
{
    return isDayTableName(tableName) && kvlocalrec::dropTable(tableName);
}

void KvLocalAlarmRecordFileInfoTable::clearDayMarks(const QStringList &tableNames)
{
    if (!m_flags)
        return;
    for (const QString &name : tableNames) {
        const QDate day = QDate::fromString(name.section(QLatin1Char('_'), 1), QStringLiteral("yyyyMMdd"));
        // Type 0 stands for every alarm type of the day's video marks.
        if (day.isValid())
            m_flags->deleteLocalAlarm(day, 0);
    }
}

void KvLocalAlarmRecordFileInfoTable::getAllRecordFiles(QList<KvLocalRecordFileInfo> &records, const QString &tableName,
                                                        kvDataBase *db)
{
    if (db && db->getQuery() && isDayTableName(tableName))
        readDayRows(*db->getDB(), tableName, kReadOrderStart, records);
}

void KvLocalAlarmRecordFileInfoTable::getAllRecordFilesEx(QList<KvLocalRecordFileInfo> &records, const QString &tableName)
{
    if (!isDayTableName(tableName) || !isExistingForTableName(tableName))
        return;
    alarmDb()->sendSqlexec([&](kvDataBase *db) { getAllRecordFiles(records, tableName, db); });
}

void KvLocalAlarmRecordFileInfoTable::getRecordFileByID(const QString &tableName, quint64 id, KvLocalRecordFileInfo &record)
{
    if (!isDayTableName(tableName))
        return;
    alarmDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE ID = :ID").arg(QLatin1String(kColumns), kvlocalrec::quoted(tableName)));
        q.bindValue(QStringLiteral(":ID"), qint64(id));
        if (q.exec() && q.next())
            record = rowToRecord(q);
    });
}

void KvLocalAlarmRecordFileInfoTable::getRecordFileByAlarmType(QList<KvLocalRecordFileInfo> &records, quint64 channelId,
                                                               const QDateTime &begin, const QDateTime &end,
                                                               const QList<quint64> &alarmTypes, const QString &tableName)
{
    if (alarmTypes.isEmpty() || !isDayTableName(tableName) || !isExistingForTableName(tableName))
        return;
    alarmDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE AlarmType IN (%3) AND ChannelId = ? AND SaveStartTime >= ? "
                                 "AND SaveStartTime < ? ORDER BY StartTime ASC")
                      .arg(QLatin1String(kColumns), kvlocalrec::quoted(tableName), boundList(alarmTypes.size())));
        for (quint64 type : alarmTypes)
            q.addBindValue(qint64(type));
        q.addBindValue(qint64(channelId));
        q.addBindValue(kvlocalrec::timeText(begin));
        q.addBindValue(kvlocalrec::timeText(end));
        if (!q.exec())
            return;
        while (q.next())
            records << rowToRecord(q);
    });
}

void KvLocalAlarmRecordFileInfoTable::getTableNameList(QString &tableName, const QString &order)
{
    const bool ascending = order == QLatin1String("ASC");
    if (!ascending && order != QLatin1String("DESC"))
        return;
    alarmDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        const QStringList tables = kvlocalrec::dayTables(*db->getDB(), QLatin1String(kBaseName), ascending);
        if (!tables.isEmpty())
            tableName = tables.first();
    });
}

QString KvLocalAlarmRecordFileInfoTable::getOldestRecordFile(QList<KvLocalRecordFileInfo> &records, int days)
{
    QString name;
    alarmDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        const QStringList tables = kvlocalrec::dayTables(*db->getDB(), QLatin1String(kBaseName));
        if (tables.isEmpty())
            return;
        name = tables.first();
        QDate date;
        if (bOutdateTable(date, name, days))
            readDayRows(*db->getDB(), name, kReadOrderStart, records);
    });
    return name;
}

QString KvLocalAlarmRecordFileInfoTable::getOldestRecordFile(QList<KvLocalRecordFileInfo> &records, int days,
                                                             const QStringList &folders)
{
    QList<QByteArray> fileSystems;
    for (const QString &folder : folders) {
        const QByteArray fs = kvlocalrec::fileSystemOf(folder);
        if (!fs.isEmpty())
            fileSystems << fs;
    }
    QString taken;
    if (fileSystems.isEmpty())
        return taken;
    alarmDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        for (const QString &table : kvlocalrec::dayTables(*db->getDB(), QLatin1String(kBaseName))) {
            QDate date;
            if (!bOutdateTable(date, table, days))
                continue;
            QList<KvLocalRecordFileInfo> rows;
            readDayRows(*db->getDB(), table, kReadOrderSave, rows);
            bool any = false;
            for (const KvLocalRecordFileInfo &r : qAsConst(rows)) {
                if (fileSystems.contains(kvlocalrec::fileSystemOf(r.path))) {
                    records << r;
                    any = true;
                }
            }
            if (any) {
                taken = table;
                return;
            }
        }
    });
    return taken;
}

int KvLocalAlarmRecordFileInfoTable::getMonRec(quint64 channelId, const QStringList &tableNames, const QDate &from,
                                               const QDate &to, kvDataBase *db)
{
    int mask = 0;
    if (!db || !db->getQuery())
        return mask;
    for (const QString &name : tableNames) {
        const QDate day = tableDay(name);
        if (!day.isValid() || day < from || day > to)
            continue;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE ChannelId = :ch").arg(kvlocalrec::quoted(name)));
        q.bindValue(QStringLiteral(":ch"), qint64(channelId));
        if (q.exec() && q.next() && q.value(0).toInt() > 0)
            mask |= 1 << (day.day() - 1);
    }
    return mask;
}

void KvLocalAlarmRecordFileInfoTable::searchRecByMon(quint64 channelId, const QDate &from, const QDate &to,
                                                     QObject *receiver)
{
    const QPointer<QObject> target(receiver);
    alarmDb()->postSqlexec([=](kvDataBase *db) {
        int mask = 0;
        if (db && db->getQuery())
            mask = getMonRec(channelId, kvlocalrec::dayTables(*db->getDB(), QLatin1String(kBaseName)), from, to, db);
        if (target)
            QCoreApplication::postEvent(target.data(), new QLocalPbDataEvent(kMonthSearchEvent, channelId, quint64(mask),
                                                                             target.data()));
    });
}
