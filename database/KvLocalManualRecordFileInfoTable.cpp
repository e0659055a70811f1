#include "KvLocalManualRecordFileInfoTable.h"

#include "DataBaseWrap.h"
#include "KvCustomEvent.h"
#include "KvLocalOpenRecordTable.h"
#include "KvLocalRecordDb.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

KvLocalManualRecordFileInfoTable::SpanReader g_manualSpan;
KvLocalManualRecordFileInfoTable::ChannelRegistrar g_manualRegistrar;

DataBaseWrap *manualDb() { return DataBaseWrap::getSqlDB(QStringLiteral("Local")); }

const char *const kManualSelect = "SELECT ID, GroupDevId, ChannelId, filePath, StartTime, EndTime, Factory, SaveStartTime, "
                                  "SaveTime FROM TLocalManualRecordFileInfo WHERE ChannelId = :ChannelId AND "
                                  "SaveStartTime >= :from AND SaveStartTime <= :to";

bool insertManual(QSqlDatabase &db, const KvLocalRecordFileInfo &e)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO TLocalManualRecordFileInfo (GroupDevId, ChannelId, filePath, StartTime, EndTime, "
                             "Factory, SaveStartTime, SaveTime) VALUES (:GroupDevId, :ChannelId, :filePath, :StartTime, "
                             ":EndTime, :Factory, :SaveStartTime, :SaveTime)"));
    q.bindValue(QStringLiteral(":GroupDevId"), qint64(e.deviceId));
    q.bindValue(QStringLiteral(":ChannelId"), qint64(e.channelId));
    q.bindValue(QStringLiteral(":filePath"), e.path);
    q.bindValue(QStringLiteral(":StartTime"), kvlocalrec::timeText(e.start));
    q.bindValue(QStringLiteral(":EndTime"), kvlocalrec::timeText(e.end));
    q.bindValue(QStringLiteral(":Factory"), e.vendor);
    q.bindValue(QStringLiteral(":SaveStartTime"), kvlocalrec::timeText(e.saveStartTime));
    q.bindValue(QStringLiteral(":SaveTime"), kvlocalrec::timeText(e.saveTime));
    if (!q.exec()) {
        qDebug() << "sql errno:" << q.lastError().text();
        return false;
    }
    return true;
}

KvLocalRecordFileInfo readManual(const QSqlQuery &q)
{
    KvLocalRecordFileInfo r;
    r.id = quint64(q.value(0).toLongLong());
    r.deviceId = quint64(q.value(1).toLongLong());
    r.channelId = quint64(q.value(2).toLongLong());
    r.path = q.value(3).toString();
    r.start = kvlocalrec::timeFromText(q.value(4).toString());
    r.end = kvlocalrec::timeFromText(q.value(5).toString());
    r.vendor = q.value(6).toInt();
    r.saveStartTime = kvlocalrec::timeFromText(q.value(7).toString());
    r.saveTime = kvlocalrec::timeFromText(q.value(8).toString());
    r.hasTimes = !r.start.isNull() && !r.end.isNull();
    return r;
}

void registerManual(quint64 channelId)
{
    if (g_manualRegistrar && channelId != 0)
        g_manualRegistrar(channelId);
}

} // namespace

void KvLocalManualRecordFileInfoTable::setSpanReader(SpanReader reader) { g_manualSpan = std::move(reader); }

void KvLocalManualRecordFileInfoTable::setChannelRegistrar(ChannelRegistrar registrar)
{
    g_manualRegistrar = std::move(registrar);
}

KvLocalManualRecordFileInfoTable::KvLocalManualRecordFileInfoTable(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<QList<KvLocalRecordFileInfo>>();
}

KvLocalManualRecordFileInfoTable::~KvLocalManualRecordFileInfoTable() { qDeleteAll(m_manualRecords); }

void KvLocalManualRecordFileInfoTable::AddLocalManualRecordToList(KvLocalRecordFileInfo *entry)
{
    if (!entry)
        return;
    forget(m_manualRecords.take(entry->channelId));
    m_manualRecords.insert(entry->channelId, entry);
    // Listed as open until its row is stored: a run cut off meanwhile leaves
    // the row to the next start.
    KvLocalOpenRecordTable::add(KvLocalOpenRecordTable::ManualRecord, *entry);
}

void KvLocalManualRecordFileInfoTable::forget(KvLocalRecordFileInfo *entry)
{
    if (!entry)
        return;
    KvLocalOpenRecordTable::remove(entry->path);
    delete entry;
}

void KvLocalManualRecordFileInfoTable::storeAndDelete(KvLocalRecordFileInfo *entry)
{
    registerManual(entry->channelId);
    repairFile(entry);
    AddManualRecord(*entry);
    forget(entry);
}

void KvLocalManualRecordFileInfoTable::getChannelToDb(quint64 channelId, const QDateTime &endTime)
{
    KvLocalRecordFileInfo *entry = m_manualRecords.take(channelId);
    if (!entry)
        return;
    entry->saveTime = kvlocalrec::now();
    if (entry->end.isNull())
        entry->end = endTime;
    if (entry->start.isNull() || entry->end.isNull()) {
        registerManual(channelId);
        forget(entry);
        return;
    }
    storeAndDelete(entry);
}

bool KvLocalManualRecordFileInfoTable::splitFile(const QString &ended, const QString &next)
{
    for (auto it = m_manualRecords.begin(); it != m_manualRecords.end(); ++it) {
        KvLocalRecordFileInfo *entry = it.value();
        if (!entry || entry->path != ended)
            continue;
        const QDateTime now = kvlocalrec::now();
        auto *part = new KvLocalRecordFileInfo(kvlocalrec::nextPart(*entry, next, now));
        it.value() = part;
        KvLocalOpenRecordTable::add(KvLocalOpenRecordTable::ManualRecord, *part);
        entry->saveTime = now;
        if (entry->end.isNull())
            entry->end = now;
        storeAndDelete(entry);
        return true;
    }
    return false;
}

bool KvLocalManualRecordFileInfoTable::setWebportDevtimeToDb(quint64 channelId, const QDateTime &deviceTime)
{
    KvLocalRecordFileInfo *entry = m_manualRecords.value(channelId);
    if (!entry || !kvlocalrec::takeDeviceTime(*entry, deviceTime))
        return false;
    m_manualRecords.remove(channelId);
    storeAndDelete(entry);
    return true;
}

void KvLocalManualRecordFileInfoTable::repairFile(KvLocalRecordFileInfo *entry)
{
    QDateTime begin;
    QDateTime end;
    if (entry && g_manualSpan && g_manualSpan(entry->path, begin, end))
        kvlocalrec::applySpan(*entry, begin, end);
}

void KvLocalManualRecordFileInfoTable::AddManualRecord(const KvLocalRecordFileInfo &entry)
{
    manualDb()->sendSqlexec([&](kvDataBase *db) {
        if (db && db->getQuery())
            insertManual(*db->getDB(), entry);
    });
}

void KvLocalManualRecordFileInfoTable::storeRecovered(const KvLocalRecordFileInfo &entry)
{
    registerManual(entry.channelId);
    AddManualRecord(entry);
}

void KvLocalManualRecordFileInfoTable::getAllToDb()
{
    const QMap<quint64, KvLocalRecordFileInfo *> pending = m_manualRecords;
    m_manualRecords.clear();
    if (pending.isEmpty())
        return;
    for (KvLocalRecordFileInfo *e : pending)
        registerManual(e->channelId);
    const QDateTime now = kvlocalrec::now();
    bool stored = false;
    manualDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        const bool begun = db->beginTransaction();
        for (KvLocalRecordFileInfo *e : pending) {
            if (e->end.isNull())
                e->end = now;
            insertManual(*db->getDB(), *e);
        }
        stored = db->commitOrUndo(begun);
    });
    for (KvLocalRecordFileInfo *e : pending) {
        // Rows a failed commit dropped: each recording stays listed as open,
        // and the next start stores its row from its file.
        if (stored)
            forget(e);
        else
            delete e;
    }
}

QList<KvLocalRecordFileInfo> KvLocalManualRecordFileInfoTable::GetManualRecordbyChid(quint64 channelId, const QDate &from,
                                                                                     const QDate &to)
{
    QList<KvLocalRecordFileInfo> out;
    manualDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QLatin1String(kManualSelect));
        q.bindValue(QStringLiteral(":ChannelId"), qint64(channelId));
        q.bindValue(QStringLiteral(":from"), kvlocalrec::timeText(QDateTime(from, QTime(0, 0, 0))));
        q.bindValue(QStringLiteral(":to"), kvlocalrec::timeText(QDateTime(to, QTime(23, 59, 59))));
        if (!q.exec())
            return;
        while (q.next()) {
            const KvLocalRecordFileInfo r = readManual(q);
            if (QFileInfo::exists(r.path))
                out << r;
        }
    });
    return out;
}

void KvLocalManualRecordFileInfoTable::GetManualRecordbyChid(quint64 channelId, const QDateTime &from, const QDateTime &to,
                                                             QObject *receiver)
{
    const QPointer<QObject> target(receiver);
    manualDb()->postSqlexec([=](kvDataBase *db) {
        QList<KvLocalRecordFileInfo> found;
        if (db && db->getQuery()) {
            QSqlQuery q(*db->getDB());
            q.prepare(QLatin1String(kManualSelect));
            q.bindValue(QStringLiteral(":ChannelId"), qint64(channelId));
            q.bindValue(QStringLiteral(":from"), kvlocalrec::timeText(from));
            q.bindValue(QStringLiteral(":to"), kvlocalrec::timeText(to));
            QList<qint64> gone;
            if (q.exec()) {
                while (q.next()) {
                    KvLocalRecordFileInfo r = readManual(q);
                    if (!QFileInfo::exists(r.path)) {
                        gone << qint64(r.id);
                        continue;
                    }
                    r.recordType = kManualRecord;
                    found << r;
                }
            }
            QSqlQuery del(*db->getDB());
            del.prepare(QStringLiteral("DELETE FROM TLocalManualRecordFileInfo WHERE ID = :ID"));
            for (qint64 id : gone) {
                del.bindValue(QStringLiteral(":ID"), id);
                if (!del.exec())
                    qDebug() << "sql errno:" << del.lastError().text();
            }
        }
        if (target)
            QCoreApplication::postEvent(target.data(),
                                        new QLocalPbDataEvent(kDayFilesEvent, channelId, from.date(), QVariant::fromValue(found)));
    });
}

void KvLocalManualRecordFileInfoTable::repairAlarmObjTable(QSqlQuery *query)
{
    if (!query)
        return;
    for (const char *column : {"SaveStartTime", "SaveTime"}) {
        if (query->exec(QStringLiteral("SELECT %1 FROM TLocalManualRecordFileInfo").arg(QLatin1String(column))))
            continue;
        if (query->exec(QStringLiteral("ALTER TABLE TLocalManualRecordFileInfo ADD %1 TEXT").arg(QLatin1String(column))))
            query->exec(QStringLiteral("UPDATE TLocalManualRecordFileInfo SET %1 = ''").arg(QLatin1String(column)));
    }
}

void kvAlarmAndManualSchedule::AddAlarmAndManualSchedule(const KvLocalRecordPlan &plan)
{
    manualDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("INSERT INTO TAlarmAndManualSchedule (ChannelID, IsChecked, IsStart) VALUES (:ChannelID, "
                                 ":IsChecked, :IsStart)"));
        q.bindValue(QStringLiteral(":ChannelID"), qint64(plan.ChannelID));
        q.bindValue(QStringLiteral(":IsChecked"), plan.IsChecked);
        q.bindValue(QStringLiteral(":IsStart"), plan.IsStart);
        if (!q.exec())
            qDebug() << "sql errno:" << q.lastError().text();
    });
}

void kvAlarmAndManualSchedule::modifyAlarmAndManualSchedule(const KvLocalRecordPlan &plan)
{
    manualDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("UPDATE TAlarmAndManualSchedule SET IsChecked = :IsChecked, IsStart = :IsStart WHERE "
                                 "ChannelID = :ChannelID"));
        q.bindValue(QStringLiteral(":IsChecked"), plan.IsChecked);
        q.bindValue(QStringLiteral(":IsStart"), plan.IsStart);
        q.bindValue(QStringLiteral(":ChannelID"), qint64(plan.ChannelID));
        if (!q.exec())
            qDebug() << "sql errno:" << q.lastError().text();
    });
}

QList<KvLocalRecordPlan> kvAlarmAndManualSchedule::GetAlarmAndManualSchedule()
{
    QList<KvLocalRecordPlan> plans;
    manualDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        QSqlQuery q(*db->getDB());
        if (!q.exec(QStringLiteral("SELECT ChannelID, IsChecked, IsStart FROM TAlarmAndManualSchedule")))
            return;
        while (q.next()) {
            KvLocalRecordPlan p;
            p.ChannelID = quint64(q.value(0).toLongLong());
            p.IsChecked = q.value(1).toBool();
            p.IsStart = q.value(2).toBool();
            plans << p;
        }
    });
    return plans;
}

QList<KvLocalRecordFileInfo> KvLocalManualRecordFileInfoTable::GetManualRecordbyDevid(quint64 deviceId, const QDateTime &from,
                                                                                      const QDateTime &to)
{
    QList<KvLocalRecordFileInfo> out;
    manualDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("SELECT ID, GroupDevId, ChannelId, filePath, StartTime, EndTime, Factory, SaveStartTime, "
                                 "SaveTime FROM TLocalManualRecordFileInfo WHERE GroupDevId = :GroupDevId AND "
                                 "StartTime >= :from AND StartTime <= :to ORDER BY StartTime DESC"));
        q.bindValue(QStringLiteral(":GroupDevId"), qint64(deviceId));
        q.bindValue(QStringLiteral(":from"), kvlocalrec::timeText(from));
        q.bindValue(QStringLiteral(":to"), kvlocalrec::timeText(to));
        if (!q.exec()) {
            qDebug() << "sql errno:" << q.lastError().text();
            return;
        }
        while (q.next()) {
            KvLocalRecordFileInfo r = readManual(q);
            r.hasTimes = false;
            out << r;
        }
    });
    return out;
}

void KvLocalManualRecordFileInfoTable::DelManualRecord(const QDateTime &until)
{
    const QString cut = kvlocalrec::timeText(until);
    manualDb()->postSqlexec([cut](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("DELETE FROM TLocalManualRecordFileInfo WHERE EndTime <= :EndTime"));
        q.bindValue(QStringLiteral(":EndTime"), cut);
        if (!q.exec())
            qDebug() << "sql errno:" << q.lastError().text();
    });
}

bool KvLocalManualRecordFileInfoTable::delAllRecordFiles()
{
    bool ok = false;
    manualDb()->sendSqlexec([&](kvDataBase *db) {
        if (db && db->getQuery())
            ok = db->execSql(QStringLiteral("DELETE FROM TLocalManualRecordFileInfo;"));
    });
    return ok;
}
