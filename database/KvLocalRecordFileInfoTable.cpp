#include "KvLocalRecordFileInfoTable.h"

#include <algorithm>

#include "DataBaseWrap.h"
#include "KvCustomEvent.h"
#include "KvLocalAlarmRecordFileInfoTable.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

const char *const KvLocalRecordFileInfoTable::kBaseName = "TLocalRecordFileInfo";

namespace {

const char *const kRecordColumns = "ID, GroupDevId, ChannelId, filePath, SaveTime, StartTime, EndTime, Factory, SaveStartTime, Lock";
const char *const kManualTable = "TLocalManualRecordFileInfo";

KvLocalRecordFileInfoTable::OwnFormatTest g_recordOwnFormat;

DataBaseWrap *recordDb() { return DataBaseWrap::getSqlDB(QStringLiteral("Local")); }
QString recordBase() { return QLatin1String(KvLocalRecordFileInfoTable::kBaseName); }

bool recordDbUsable(kvDataBase *db) { return db && db->getQuery(); }

KvLocalRecordFileInfo readRecordRow(const QSqlQuery &q)
{
    KvLocalRecordFileInfo r;
    r.id = quint64(q.value(0).toLongLong());
    r.deviceId = quint64(q.value(1).toLongLong());
    r.channelId = quint64(q.value(2).toLongLong());
    r.path = q.value(3).toString();
    r.saveTime = kvlocalrec::timeFromText(q.value(4).toString());
    r.start = kvlocalrec::timeFromText(q.value(5).toString());
    r.end = kvlocalrec::timeFromText(q.value(6).toString());
    r.vendor = q.value(7).toInt();
    r.saveStartTime = kvlocalrec::timeFromText(q.value(8).toString());
    r.lock = q.value(9).toBool();
    r.hasTimes = !r.start.isNull() && !r.end.isNull();
    return r;
}

bool runUpdate(QSqlDatabase &db, const RecFileInfo &rec)
{
    if (!kvlocalrec::tableDay(recordBase(), rec.tableName).isValid())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE %1 SET StartTime = :StartTime, EndTime = :EndTime, SaveTime = :SaveTime WHERE ID = :ID")
                  .arg(kvlocalrec::quoted(rec.tableName)));
    q.bindValue(QStringLiteral(":StartTime"), kvlocalrec::timeText(rec.startTime));
    q.bindValue(QStringLiteral(":EndTime"), kvlocalrec::timeText(rec.endTime));
    q.bindValue(QStringLiteral(":SaveTime"), kvlocalrec::timeText(rec.saveTime));
    q.bindValue(QStringLiteral(":ID"), qint64(rec.id));
    if (!q.exec()) {
        qDebug() << "sql errno:" << q.lastError().text();
        return false;
    }
    return true;
}

void deleteIds(QSqlDatabase &db, const QString &table, const QList<quint64> &ids, bool *ok = nullptr)
{
    QSqlQuery del(db);
    del.prepare(QStringLiteral("DELETE FROM %1 WHERE ID = :ID").arg(kvlocalrec::quoted(table)));
    for (quint64 id : ids) {
        del.bindValue(QStringLiteral(":ID"), qint64(id));
        if (!del.exec()) {
            qDebug() << "sql errno:" << del.lastError().text();
            if (ok)
                *ok = false;
        }
    }
}

void postAnswer(const QPointer<QObject> &receiver, QEvent *event)
{
    if (receiver)
        QCoreApplication::postEvent(receiver.data(), event);
    else
        delete event;
}

} // namespace

void KvLocalRecordFileInfoTable::setOwnFormatTest(OwnFormatTest test) { g_recordOwnFormat = std::move(test); }

KvLocalRecordFileInfoTable::KvLocalRecordFileInfoTable(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<QList<KvLocalRecordFileInfo>>();
}

QString KvLocalRecordFileInfoTable::dayTableName(const QDate &day) { return kvlocalrec::dayTableName(recordBase(), day); }

QString KvLocalRecordFileInfoTable::getTableName(const QString &filePath)
{
    return kvlocalrec::fileTableName(recordBase(), filePath);
}

bool KvLocalRecordFileInfoTable::isExistingForTableName(const QString &tableName)
{
    return kvlocalrec::tableExists(tableName);
}

bool KvLocalRecordFileInfoTable::addRecordFile(KvLocalRecordFileInfo &record)
{
    const QString table = getTableName(record.path);
    if (table.isEmpty()) {
        qDebug() << "record file without a day folder:" << record.path;
        return false;
    }
    recordDb()->sendSqlexec([&](kvDataBase *db) {
        if (!recordDbUsable(db))
            return;
        // Made every time (a no-op when it exists): a day table dropped by
        // the clean-up or a database opened anew must not be taken as there.
        QSqlQuery create(*db->getDB());
        create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ID INTEGER PRIMARY KEY AUTOINCREMENT, GroupDevId "
                                   "INTEGER, ChannelId INTEGER, filePath TEXT, SaveTime TEXT, StartTime TEXT, EndTime "
                                   "TEXT, Factory INTEGER, SaveStartTime TEXT, Lock BOOL)")
                        .arg(kvlocalrec::quoted(table)));
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("INSERT INTO %1 (GroupDevId, ChannelId, filePath, SaveTime, StartTime, EndTime, Factory, "
                                 "SaveStartTime, Lock) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                      .arg(kvlocalrec::quoted(table)));
        q.addBindValue(qint64(record.deviceId));
        q.addBindValue(qint64(record.channelId));
        q.addBindValue(record.path);
        q.addBindValue(kvlocalrec::timeText(record.saveTime));
        q.addBindValue(kvlocalrec::timeText(record.start));
        q.addBindValue(kvlocalrec::timeText(record.end));
        q.addBindValue(record.vendor);
        q.addBindValue(kvlocalrec::timeText(record.saveStartTime));
        q.addBindValue(record.lock);
        if (q.exec())
            record.id = quint64(q.lastInsertId().toLongLong());
        else
            qDebug() << "sql errno:" << q.lastError().text();
    });
    return record.id != 0;
}

bool KvLocalRecordFileInfoTable::updateRecordFile(const RecFileInfo &rec)
{
    bool ok = true;
    recordDb()->sendSqlexec([&](kvDataBase *db) {
        if (recordDbUsable(db))
            ok = runUpdate(*db->getDB(), rec);
    });
    return ok;
}

void KvLocalRecordFileInfoTable::updateRecordFile(const QList<RecFileInfo> &recs)
{
    recordDb()->sendSqlexec([&](kvDataBase *db) {
        if (!recordDbUsable(db))
            return;
        const bool begun = db->beginTransaction();
        for (const RecFileInfo &rec : recs)
            runUpdate(*db->getDB(), rec);
        if (!db->commitOrUndo(begun))
            qWarning() << "record rows not updated:" << recs.size();
    });
}

void KvLocalRecordFileInfoTable::delRecordFilebyID(const RecFileInfo &rec)
{
    if (!kvlocalrec::tableDay(recordBase(), rec.tableName).isValid())
        return;
    recordDb()->sendSqlexec([&](kvDataBase *db) {
        if (!recordDbUsable(db))
            return;
        const bool begun = db->beginTransaction();
        deleteIds(*db->getDB(), rec.tableName, {rec.id});
        if (!db->commitOrUndo(begun))
            qWarning() << "record row not deleted:" << rec.id;
    });
}

bool KvLocalRecordFileInfoTable::delRecordFileByID(const QString &tableName, const QList<quint64> &ids)
{
    if (ids.isEmpty() || !kvlocalrec::tableDay(recordBase(), tableName).isValid() || !isExistingForTableName(tableName))
        return false;
    bool ok = true;
    recordDb()->sendSqlexec([&](kvDataBase *db) {
        if (!recordDbUsable(db)) {
            ok = false;
            return;
        }
        const bool begun = db->beginTransaction();
        deleteIds(*db->getDB(), tableName, ids, &ok);
        // Rows a failed commit kept are still there.
        if (!db->commitOrUndo(begun))
            ok = false;
    });
    return ok;
}

bool KvLocalRecordFileInfoTable::delRecordFile(const KvLocalRecordFileInfo &entry)
{
    return delRecordFileByID(getTableName(entry.path), {entry.id});
}

bool KvLocalRecordFileInfoTable::delTableByName(const QString &tableName)
{
    return kvlocalrec::tableDay(recordBase(), tableName).isValid() && kvlocalrec::dropTable(tableName);
}

bool KvLocalRecordFileInfoTable::lockRecordFile(const QDate &day, const QList<quint64> &ids, bool lock)
{
    if (ids.isEmpty())
        return true;
    const QString table = dayTableName(day);
    return !table.isEmpty() && isExistingForTableName(table) && kvlocalrec::lockRows(table, ids, lock);
}

void KvLocalRecordFileInfoTable::getAllRecordFiles(QList<KvLocalRecordFileInfo> &records, const QString &tableName,
                                                   kvDataBase *db)
{
    if (!recordDbUsable(db) || !kvlocalrec::tableDay(recordBase(), tableName).isValid())
        return;
    QSqlQuery q(*db->getDB());
    if (q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY SaveTime ASC")
                   .arg(QLatin1String(kRecordColumns), kvlocalrec::quoted(tableName)))) {
        while (q.next())
            records << readRecordRow(q);
    }
}

QList<KvLocalRecordFileInfo> KvLocalRecordFileInfoTable::getAllRecordFilesEx(const QString &tableName)
{
    QList<KvLocalRecordFileInfo> out;
    if (!kvlocalrec::tableDay(recordBase(), tableName).isValid() || !isExistingForTableName(tableName))
        return out;
    recordDb()->sendSqlexec([&](kvDataBase *db) { getAllRecordFiles(out, tableName, db); });
    return out;
}

void KvLocalRecordFileInfoTable::getRecordFileByID(const QString &tableName, quint64 id, KvLocalRecordFileInfo &record)
{
    if (!kvlocalrec::tableDay(recordBase(), tableName).isValid())
        return;
    recordDb()->sendSqlexec([&](kvDataBase *db) {
        if (!recordDbUsable(db))
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE ID = :ID")
                      .arg(QLatin1String(kRecordColumns), kvlocalrec::quoted(tableName)));
        q.bindValue(QStringLiteral(":ID"), qint64(id));
        if (q.exec() && q.next())
            record = readRecordRow(q);
    });
}

void KvLocalRecordFileInfoTable::getTableNameList(QString &tableName, const QString &order)
{
    const bool ascending = order == QLatin1String("ASC");
    if (!ascending && order != QLatin1String("DESC"))
        return;
    recordDb()->sendSqlexec([&](kvDataBase *db) {
        if (!recordDbUsable(db))
            return;
        const QStringList tables = kvlocalrec::dayTables(*db->getDB(), recordBase(), ascending);
        if (!tables.isEmpty())
            tableName = tables.first();
    });
}

bool KvLocalRecordFileInfoTable::delAllRecordFiles()
{
    bool ok = false;
    recordDb()->sendSqlexec([&](kvDataBase *db) {
        if (recordDbUsable(db))
            ok = db->execSql(QStringLiteral("DELETE FROM TLocalRecordFileInfo;"));
    });
    return ok;
}

int KvLocalRecordFileInfoTable::getMonRec(quint64 channelId, const QStringList &tableNames, const QDate &from,
                                          const QDate &to, kvDataBase *db)
{
    int mask = 0;
    if (!recordDbUsable(db))
        return mask;
    for (const QString &name : tableNames) {
        QDate day = kvlocalrec::tableDay(recordBase(), name);
        if (!day.isValid())
            day = KvLocalAlarmRecordFileInfoTable::tableDay(name);
        if (!day.isValid() || day < from || day > to)
            continue;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("SELECT filePath FROM %1 WHERE ChannelId = :ch").arg(kvlocalrec::quoted(name)));
        q.bindValue(QStringLiteral(":ch"), qint64(channelId));
        if (!q.exec())
            continue;
        while (q.next()) {
            if (QFileInfo::exists(q.value(0).toString())) {
                mask |= 1 << (day.day() - 1);
                break;
            }
        }
    }
    return mask;
}

void KvLocalRecordFileInfoTable::searchRecByMon(quint64 channelId, const QDate &from, const QDate &to, QObject *receiver)
{
    const QPointer<QObject> target(receiver);
    recordDb()->postSqlexec([=](kvDataBase *db) {
        int mask = 0;
        if (recordDbUsable(db)) {
            QSqlDatabase &sql = *db->getDB();
            const QStringList names = kvlocalrec::dayTables(sql, recordBase())
                                      + kvlocalrec::dayTables(sql, QLatin1String(KvLocalAlarmRecordFileInfoTable::kBaseName));
            mask = getMonRec(channelId, names, from, to, db);
            QSqlQuery q(sql);
            q.prepare(QStringLiteral("SELECT filePath, StartTime, EndTime FROM %1 WHERE ChannelId = :ch AND StartTime >= :from "
                                     "AND StartTime <= :to")
                          .arg(QLatin1String(kManualTable)));
            q.bindValue(QStringLiteral(":ch"), qint64(channelId));
            q.bindValue(QStringLiteral(":from"), kvlocalrec::timeText(QDateTime(from, QTime(0, 0, 0))));
            q.bindValue(QStringLiteral(":to"), kvlocalrec::timeText(QDateTime(to, QTime(23, 59, 59))));
            if (q.exec()) {
                while (q.next()) {
                    if (!QFileInfo::exists(q.value(0).toString()))
                        continue;
                    QDateTime t = kvlocalrec::timeFromText(q.value(1).toString());
                    if (!t.isValid())
                        t = kvlocalrec::timeFromText(q.value(2).toString());
                    if (t.isValid())
                        mask |= 1 << (t.date().day() - 1);
                }
            }
        }
        postAnswer(target, new QLocalPbDataEvent(kMonthDaysEvent, channelId, quint64(mask), nullptr));
    });
}

bool KvLocalRecordFileInfoTable::searchRecByDay(quint64 channelId, const QDateTime &begin, const QDateTime &end,
                                                QObject *receiver)
{
    const QString table = dayTableName(begin.date());
    if (table.isEmpty() || !isExistingForTableName(table))
        return false;
    const QPointer<QObject> target(receiver);
    recordDb()->postSqlexec([=](kvDataBase *db) {
        QList<KvLocalRecordFileInfo> found;
        if (recordDbUsable(db)) {
            QSqlQuery q(*db->getDB());
            q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE ChannelId = :ch").arg(QLatin1String(kRecordColumns), kvlocalrec::quoted(table)));
            q.bindValue(QStringLiteral(":ch"), qint64(channelId));
            QList<quint64> gone;
            if (q.exec()) {
                while (q.next()) {
                    const KvLocalRecordFileInfo r = readRecordRow(q);
                    if (!QFileInfo::exists(r.path)) {
                        gone << r.id;
                        continue;
                    }
                    if (r.hasTimes && begin <= r.saveStartTime && r.saveStartTime < end)
                        found << r;
                }
            }
            deleteIds(*db->getDB(), table, gone);
        }
        postAnswer(target, new QLocalPbDataEvent(kDayFilesEvent, channelId, begin.date(), QVariant::fromValue(found)));
    });
    return true;
}

void KvLocalRecordFileInfoTable::searchAllNullRecFile(QObject *receiver)
{
    const QPointer<QObject> target(receiver);
    const OwnFormatTest own = g_recordOwnFormat;
    recordDb()->postSqlexec([=](kvDataBase *db) {
        QList<KvLocalRecordFileInfo> found;
        QDate day;
        if (recordDbUsable(db)) {
            const QStringList newest = kvlocalrec::dayTables(*db->getDB(), recordBase(), false);
            if (!newest.isEmpty()) {
                day = kvlocalrec::tableDay(recordBase(), newest.first());
                QSqlQuery q(*db->getDB());
                if (q.exec(QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(kRecordColumns), kvlocalrec::quoted(newest.first())))) {
                    while (q.next()) {
                        const QString path = q.value(3).toString();
                        const QFileInfo file(path);
                        if (!file.exists() || file.size() <= kMinRepairBytes || (own && !own(path)))
                            continue;
                        if (!q.value(5).toString().isEmpty() && !q.value(6).toString().isEmpty())
                            continue;
                        KvLocalRecordFileInfo r = readRecordRow(q);
                        r.start = QDateTime();
                        r.end = QDateTime();
                        r.saveTime = QDateTime();
                        r.hasTimes = false;
                        found << r;
                    }
                }
            }
        }
        postAnswer(target, new QLocalPbDataEvent(kDayFilesEvent, 0, day, QVariant::fromValue(found)));
    });
}

QString KvLocalRecordFileInfoTable::getOldestRecordFile(QList<KvLocalRecordFileInfo> &out, int days, bool &allUnlocked)
{
    QString name;
    recordDb()->sendSqlexec([&](kvDataBase *db) {
        if (!recordDbUsable(db))
            return;
        const QStringList tables = kvlocalrec::dayTables(*db->getDB(), recordBase());
        allUnlocked = true;
        if (tables.isEmpty())
            return;
        name = tables.first();
        QDate date;
        if (!bOutdateTable(date, name, days))
            return;
        QSqlQuery q(*db->getDB());
        if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY SaveTime ASC").arg(QLatin1String(kRecordColumns), kvlocalrec::quoted(name))))
            return;
        while (q.next()) {
            const KvLocalRecordFileInfo r = readRecordRow(q);
            if (r.lock)
                allUnlocked = false;
            else
                out << r;
        }
    });
    return name;
}

namespace {
// The disks of the full record folders. A recording lies on one when it is
// inside one of the folders, or when its own folder exists on the file
// system of one of them (a folder no longer listed counts too). A recording
// whose folder is gone is on no disk known here: its disk may be unplugged,
// and its row must not go with a recording that is only out of reach.
class FullDisks {
public:
    explicit FullDisks(const QStringList &folders) : m_folders(folders)
    {
        for (const QString &folder : folders)
            if (QFileInfo(folder).isDir())
                m_fileSystems << kvlocalrec::fileSystemOf(folder);
    }
    bool holds(const QString &path)
    {
        if (std::any_of(m_folders.cbegin(), m_folders.cend(),
                        [&path](const QString &folder) { return kvlocalrec::insideFolder(path, folder); }))
            return true;
        const QString folder = QFileInfo(path).absolutePath();
        auto known = m_known.constFind(folder);
        if (known == m_known.cend())
            known = m_known.insert(folder, QFileInfo(folder).isDir()
                                               && m_fileSystems.contains(kvlocalrec::fileSystemOf(folder)));
        return known.value();
    }

private:
    const QStringList m_folders;
    QList<QByteArray> m_fileSystems;
    QHash<QString, bool> m_known; // by a recording's folder
};
} // namespace

QString KvLocalRecordFileInfoTable::getOldestRecordFile(QList<KvLocalRecordFileInfo> &out, int days,
                                                        const QStringList &folders, bool &allUnlocked)
{
    QString taken;
    FullDisks disks(folders);
    recordDb()->sendSqlexec([&](kvDataBase *db) {
        if (!recordDbUsable(db))
            return;
        allUnlocked = true;
        for (const QString &name : kvlocalrec::dayTables(*db->getDB(), recordBase())) {
            QDate date;
            if (!bOutdateTable(date, name, days))
                continue;
            QSqlQuery q(*db->getDB());
            if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY SaveTime ASC").arg(QLatin1String(kRecordColumns), kvlocalrec::quoted(name))))
                continue;
            bool any = false;
            while (q.next()) {
                const KvLocalRecordFileInfo r = readRecordRow(q);
                if (r.lock) {
                    allUnlocked = false;
                    continue;
                }
                if (disks.holds(r.path)) {
                    out << r;
                    any = true;
                }
            }
            if (any) {
                taken = name;
                return;
            }
        }
    });
    return taken;
}

bool KvLocalRecordFileInfoTable::bOutdateTable(QDate &date, const QString &tableName, int days)
{
    return kvlocalrec::outdated(date, tableName, days);
}
