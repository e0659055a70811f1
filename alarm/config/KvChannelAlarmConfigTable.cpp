/*
 * Keeps the alarm linkage records in the TChannelAlarmConfig table and reports results to a sink.
 * The load, save and delete calls post a job to the "Alarm" connection; the job runs the SQL
 * through a helper that takes the database, then calls the sink from within the same job. The
 * repair has to run before the load, because the load adds default rows only when the repair flag
 * is set. Trigger sets are stored as 16-byte blobs and per-type lists as comma-separated text,
 * where the position of a value is its alarm type.
 */
#include "KvChannelAlarmConfigTable.h"

#include "DataBaseWrap.h"
#include "kvgroupTable.h"

#include <QDebug>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QtEndian>

namespace {

const char kConfigConnection[] = "Alarm";
// Two 64-bit words give room for bits 0 to 127; the alarm types use 0 to 57.
const int kSetBytes = 16;

// Guards the two hooks below, since the setters may run on another thread than the jobs that read
// the hooks.
QMutex s_hooksMutex;
KvChannelAlarmSink *s_sink = nullptr;
std::function<QList<KvChannelAlarmConfigTable::ChannelRef>()> s_channelSource;
// Written and read on the "Alarm" worker only.
bool s_repaired = false;

DataBaseWrap *configDb()
{
    return DataBaseWrap::getSqlDB(QLatin1String(kConfigConnection));
}

// A new column also has to go into the `added` list of repairAlarmObjTable, because an existing
// table is not created again.
const char kCreateTable[] =
    "CREATE TABLE TChannelAlarmConfig(ID INTEGER PRIMARY KEY AUTOINCREMENT, ChannelID INTEGER, "
    "TriggerCapture BLOB, TriggerRecord BLOB, TriggerPopup BLOB, TriggerSound BLOB, AlarmType INTEGER, "
    "IntelligentBit BIGINT, AIFDAlarm TEXT, AILPDAlarm TEXT, AIBit BIGINT, ScheduleID TEXT, isChannel INTEGER, "
    "TriggerEmail BLOB, AlarmLevel TEXT, Checkbox TEXT)";

const char *const kColumns[] = {"ID",         "ChannelID",  "TriggerCapture", "TriggerRecord",
                                "TriggerPopup", "TriggerSound", "AlarmType",   "IntelligentBit",
                                "AIFDAlarm",  "AILPDAlarm", "AIBit",          "ScheduleID",
                                "isChannel",  "TriggerEmail", "AlarmLevel",   "Checkbox"};

bool execLogged(QSqlQuery &q, const QString &sql)
{
    if (q.exec(sql))
        return true;
    qDebug() << "sql errno:" << q.lastError().text();
    return false;
}

QStringList columnsOf(QSqlQuery &q, const QString &table)
{
    QStringList names;
    if (q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        while (q.next())
            names << q.value(1).toString();
    }
    return names;
}

bool tableExists(QSqlQuery &q, const QString &table)
{
    q.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"));
    q.addBindValue(table);
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

// A quint8 promotes to int in QString::number, so level 2 is written as the digit 2 and not as a
// character. The list {0, 1, 2} becomes "0,1,2".
template <typename T>
QString joinNumbers(const QList<T> &list)
{
    QStringList parts;
    for (T v : list)
        parts << QString::number(v);
    return parts.join(QLatin1Char(','));
}

// The values an INSERT and an UPDATE of a record both write.
void bindSettings(QSqlQuery &q, const KvChannelAlarmConfig &r)
{
    using Table = KvChannelAlarmConfigTable;
    // ChannelID, isChannel and ID are left to the callers, so an update cannot move a record to
    // another owner. Each name bound here has to appear as a placeholder in both the INSERT and
    // the UPDATE.
    q.bindValue(QStringLiteral(":TriggerCapture"), Table::uint128TobyteArray(r.TriggerCapture));
    q.bindValue(QStringLiteral(":TriggerRecord"), Table::uint128TobyteArray(r.TriggerRecord));
    q.bindValue(QStringLiteral(":TriggerPopup"), Table::uint128TobyteArray(r.TriggerPopup));
    q.bindValue(QStringLiteral(":TriggerSound"), Table::uint128TobyteArray(r.TriggerSound));
    q.bindValue(QStringLiteral(":AlarmType"), r.AlarmType);
    q.bindValue(QStringLiteral(":IntelligentBit"), QVariant::fromValue<qulonglong>(r.IntelligentBit));
    q.bindValue(QStringLiteral(":AIFDAlarm"), r.AIFDAlarm);
    q.bindValue(QStringLiteral(":AILPDAlarm"), r.AILPDAlarm);
    q.bindValue(QStringLiteral(":AIBit"), QVariant::fromValue<qulonglong>(r.AIBit));
    q.bindValue(QStringLiteral(":ScheduleID"), Table::ListToString(r.ScheduleID));
    q.bindValue(QStringLiteral(":TriggerEmail"), Table::uint128TobyteArray(r.TriggerEmail));
    q.bindValue(QStringLiteral(":AlarmLevel"), Table::ListToStringByLevel(r.AlarmLevel));
    q.bindValue(QStringLiteral(":Checkbox"), Table::ListToStringByLevel(r.Checkbox));
}

// The lock is released before the caller uses the sink, so a sink may itself call setSink without
// a deadlock. The lock covers only the pointer, so the sink has to outlive the jobs that use it.
KvChannelAlarmSink *currentSink()
{
    QMutexLocker lock(&s_hooksMutex);
    return s_sink;
}

} // namespace

KvChannelAlarmConfigTable::KvChannelAlarmConfigTable(QObject *parent)
    : QObject(parent)
{
}

void KvChannelAlarmConfigTable::setSink(KvChannelAlarmSink *sink)
{
    QMutexLocker lock(&s_hooksMutex);
    s_sink = sink;
}

KvChannelAlarmSink *KvChannelAlarmConfigTable::sink()
{
    return currentSink();
}

// The source is called from the load job, so it must not wait for another job on the "Alarm"
// connection.
void KvChannelAlarmConfigTable::setChannelSource(std::function<QList<ChannelRef>()> source)
{
    QMutexLocker lock(&s_hooksMutex);
    s_channelSource = std::move(source);
}

bool KvChannelAlarmConfigTable::repairFlag()
{
    return s_repaired;
}

void KvChannelAlarmConfigTable::resetRepairFlagForTest()
{
    s_repaired = false;
}

// ---- encodings --------------------------------------------------------------

QByteArray KvChannelAlarmConfigTable::uint128TobyteArray(const big_uint &set)
{
    // The low word comes first and both words are little-endian on every host, so bit n of the set
    // lands in byte n / 8: bit 34 is bit 2 of byte 4.
    QByteArray bytes(kSetBytes, '\0');
    qToLittleEndian<quint64>(set.low, bytes.data());
    qToLittleEndian<quint64>(set.high, bytes.data() + 8);
    return bytes;
}

big_uint KvChannelAlarmConfigTable::byteArrayTouint128(const QByteArray &bytes)
{
    // NULL or short values: the missing bytes count as 0.
    QByteArray full = bytes.left(kSetBytes);
    // left() has capped the size at 16, so the count here is never negative. A 5-byte value gets
    // 11 zero bytes; without them the read at offset 8 would run past its end.
    full.append(QByteArray(kSetBytes - full.size(), '\0'));
    big_uint set;
    set.low = qFromLittleEndian<quint64>(full.constData());
    set.high = qFromLittleEndian<quint64>(full.constData() + 8);
    return set;
}

QString KvChannelAlarmConfigTable::ListToString(const QList<quint64> &list)
{
    return joinNumbers(list);
}

QList<quint64> KvChannelAlarmConfigTable::StringToList(const QString &text)
{
    // Empty parts are kept so that each value stays at the position of its type. The result has
    // one entry per alarm type: "2,1" gives types 0 and 1 the schedules 2 and 1, and the others
    // their defaults, such as 1 for type 2 and 2 for type 24. Surplus values are dropped.
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    QList<quint64> list;
    for (int t = 0; t < KvChannelAlarmConfig::kAlarmTypes; ++t)
        list << (t < parts.size() ? parts.at(t).toULongLong() : KvChannelAlarmConfig::defaultScheduleId(t));
    return list;
}

QString KvChannelAlarmConfigTable::ListToStringByLevel(const QList<quint8> &list)
{
    return joinNumbers(list);
}

QList<quint8> KvChannelAlarmConfigTable::StringToListByLevel(const QString &text, quint8 missingValue)
{
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    QList<quint8> list;
    for (int t = 0; t < KvChannelAlarmConfig::kAlarmTypes; ++t) {
        // Unlike in StringToList, an empty entry counts as missing too. With missingValue 1,
        // "0,,0" gives 0 for types 0 and 2, and 1 for type 1 and for all types from 3 on.
        if (t < parts.size() && !parts.at(t).isEmpty())
            list << quint8(parts.at(t).toULongLong() & 0xFF);
        else
            list << missingValue;
    }
    return list;
}

// ---- load -------------------------------------------------------------------

QList<KvChannelAlarmConfig *> KvChannelAlarmConfigTable::loadAll(kvDataBase *db, bool *ok)
{
    // A failed query and an empty table both return an empty list; only `ok`, which may be null,
    // tells them apart. The caller owns the records.
    QList<KvChannelAlarmConfig *> records;
    QSqlQuery q(*db->getDB());
    const bool done = q.exec(QStringLiteral(
        "SELECT ID, ChannelID, TriggerCapture, TriggerRecord, TriggerPopup, TriggerSound, AlarmType, IntelligentBit, "
        "AIFDAlarm, AILPDAlarm, AIBit, ScheduleID, isChannel, TriggerEmail, AlarmLevel, Checkbox FROM "
        "TChannelAlarmConfig"));
    if (ok)
        *ok = done;
    if (!done) {
        qDebug() << "sql errno:" << q.lastError().text();
        return records;
    }
    // Values are read by position, so the order in the SELECT and the indexes below have to change
    // together.
    while (q.next()) {
        // The constructor sets the defaults for a new record, and the assignments below replace
        // them whole, so a capture bit the operator cleared does not come back. The names,
        // `modified` and `shown` have no column and keep their initial values.
        auto *r = new KvChannelAlarmConfig;
        r->ID = q.value(0).toULongLong();
        r->ChannelID = q.value(1).toULongLong();
        r->TriggerCapture = byteArrayTouint128(q.value(2).toByteArray());
        r->TriggerRecord = byteArrayTouint128(q.value(3).toByteArray());
        r->TriggerPopup = byteArrayTouint128(q.value(4).toByteArray());
        r->TriggerSound = byteArrayTouint128(q.value(5).toByteArray());
        r->AlarmType = q.value(6).toInt();
        r->IntelligentBit = q.value(7).toULongLong();
        r->AIFDAlarm = q.value(8).toString();
        r->AILPDAlarm = q.value(9).toString();
        r->AIBit = q.value(10).toULongLong();
        r->ScheduleID = StringToList(q.value(11).toString());
        r->isChannel = q.value(12).toInt() != 0;
        r->TriggerEmail = byteArrayTouint128(q.value(13).toByteArray());
        r->AlarmLevel = StringToListByLevel(q.value(14).toString(), 0);
        // A shown flag the row lacks (its column added by the repair, a list of
        // fewer types) reads as shown: read as 0 it would silently drop every
        // alarm of the type where the edition honours the flags.
        r->Checkbox = StringToListByLevel(q.value(15).toString(), 1);
        records << r;
    }
    return records;
}

void KvChannelAlarmConfigTable::getAllChannelAlarmConfigs(QObject *receiver)
{
    // The receiver may be destroyed before the job runs; the QPointer then turns null instead of
    // dangling.
    const QPointer<QObject> guard(receiver);
    configDb()->postSqlexec([guard](kvDataBase *db) {
        if (!db)
            return;
        bool ok = false;
        const QList<KvChannelAlarmConfig *> records = loadAll(db, &ok);
        // A failed read ends the job with no default rows added and no loaded event sent, so an
        // unreadable table is not taken for an empty one.
        if (!ok)
            return;
        KvChannelAlarmSink *target = currentSink();
        // Nothing here frees the records once the sink has them, so the sink has to take
        // ownership. Without a sink they are deleted at once.
        if (!records.isEmpty()) {
            if (target)
                target->addAlarmConfigs(records);
            else
                qDeleteAll(records);
        }
        // Set when the repair created the table or added the level flag, the cases where owners
        // lack rows. The flag is not cleared here, but a later load adds no duplicates, because
        // addAlarmConfig skips owners that have a row.
        if (s_repaired) {
            std::function<QList<ChannelRef>()> source;
            {
                // The source is copied out so that it runs without the mutex; a source that called
                // setChannelSource would otherwise deadlock.
                QMutexLocker lock(&s_hooksMutex);
                source = s_channelSource;
            }
            if (source) {
                // One transaction spares a separate commit for every inserted row. If none begins
                // here, the commit is skipped as well.
                const bool began = db->beginTransaction();
                addAlarmConfig(db, source());
                if (began)
                    db->commitTransaction();
            }
        }
        // Sent last, and for an empty table too, so by the time of this event the sink has been
        // given both the stored and the added records.
        kvgroupTable::notifyUI(kLoadedEvent, kQueryOperation, true, guard);
    });
}

// ---- add --------------------------------------------------------------------

QList<KvChannelAlarmConfig *> KvChannelAlarmConfigTable::addAlarmConfig(kvDataBase *db,
                                                                       const QList<ChannelRef> &channels)
{
    // Owners that already have a row of each level are skipped: the rows may
    // have been loaded in any order, and a second device row would be dead weight.
    QSet<QPair<quint64, bool>> existing;
    {
        QSqlQuery q(*db->getDB());
        // The key includes the level because a channel and a device may share a number: {5, true}
        // and {5, false} are two different records.
        if (q.exec(QStringLiteral("SELECT ChannelID, isChannel FROM TChannelAlarmConfig"))) {
            while (q.next())
                existing.insert({q.value(0).toULongLong(), q.value(1).toInt() != 0});
        }
    }
    QList<quint64> devices;
    QList<KvChannelAlarmConfig *> added;
    auto add = [&](quint64 owner, bool isChannel) {
        if (existing.contains({owner, isChannel}))
            return;
        if (KvChannelAlarmConfig *r = addChannelAlarmConfig(db, owner, isChannel)) {
            // Noting the key at once keeps an owner that appears twice in `channels` from getting
            // a second row. After a failed insert the key stays out, so a repeated entry is tried
            // again.
            existing.insert({owner, isChannel});
            added << r;
        }
    };
    // `first` is the channel and `second` its device. The pairs (1, 7) and (2, 7) give channel
    // rows for 1 and 2 and a single device row for 7.
    for (const ChannelRef &ch : channels) {
        if (!devices.contains(ch.second))
            devices << ch.second;
        add(ch.first, true);
    }
    for (quint64 dev : qAsConst(devices))
        add(dev, false);
    if (!added.isEmpty()) {
        if (KvChannelAlarmSink *target = currentSink())
            target->addAlarmConfigs(added);
        else
            qDeleteAll(added);
    }
    return added;
}

KvChannelAlarmConfig *KvChannelAlarmConfigTable::addChannelAlarmConfig(kvDataBase *db, quint64 ownerId,
                                                                      bool isChannel)
{
    // The constructor fills in the defaults of the current edition, so the new row stores them in
    // full. The caller owns the returned record; null means that no row was written.
    auto *r = new KvChannelAlarmConfig(ownerId, isChannel);
    QSqlQuery q(*db->getDB());
    q.prepare(QStringLiteral(
        "INSERT INTO TChannelAlarmConfig(ChannelID, TriggerCapture, TriggerRecord, TriggerPopup, TriggerSound, "
        "AlarmType, IntelligentBit, AIFDAlarm, AILPDAlarm, AIBit, ScheduleID, isChannel, TriggerEmail, AlarmLevel, "
        "Checkbox) VALUES(:ChannelID, :TriggerCapture, :TriggerRecord, :TriggerPopup, :TriggerSound, :AlarmType, "
        ":IntelligentBit, :AIFDAlarm, :AILPDAlarm, :AIBit, :ScheduleID, :isChannel, :TriggerEmail, :AlarmLevel, "
        ":Checkbox)"));
    q.bindValue(QStringLiteral(":ChannelID"), QVariant::fromValue<qulonglong>(r->ChannelID));
    q.bindValue(QStringLiteral(":isChannel"), r->isChannel);
    bindSettings(q, *r);
    if (!q.exec()) {
        qDebug() << "sql errno:" << q.lastError().text();
        delete r;
        return nullptr;
    }
    // saveAll finds the row by this ID. Left at 0, it would match no row and later changes to the
    // new record would be lost.
    r->ID = q.lastInsertId().toULongLong();
    return r;
}

// ---- save and delete --------------------------------------------------------

bool KvChannelAlarmConfigTable::saveAll(kvDataBase *db, const QList<QSharedPointer<KvChannelAlarmConfig>> &copies)
{
    bool result = true;
    // A failed update does not stop the loop. If the second of three copies fails, the first and
    // third are still committed and the result is false, so false does not mean that nothing was
    // saved. An ID without a row is no SQL error and does not make the result false.
    const bool began = db->beginTransaction();
    QSqlQuery q(*db->getDB());
    for (const QSharedPointer<KvChannelAlarmConfig> &r : copies) {
        q.prepare(QStringLiteral(
            "UPDATE TChannelAlarmConfig SET TriggerCapture = :TriggerCapture, TriggerRecord = :TriggerRecord, "
            "TriggerPopup = :TriggerPopup, TriggerSound = :TriggerSound, IntelligentBit = :IntelligentBit, "
            "AIFDAlarm = :AIFDAlarm, AILPDAlarm = :AILPDAlarm, AIBit = :AIBit, ScheduleID = :ScheduleID, "
            "AlarmType = :AlarmType, TriggerEmail = :TriggerEmail, AlarmLevel = :AlarmLevel, Checkbox = :Checkbox "
            "WHERE ID = :ID"));
        bindSettings(q, *r);
        q.bindValue(QStringLiteral(":ID"), QVariant::fromValue<qulonglong>(r->ID));
        if (!q.exec()) {
            qDebug() << "sql errno:" << q.lastError().text();
            result = false;
        }
    }
    if (began && !db->commitTransaction())
        result = false;
    return result;
}

void KvChannelAlarmConfigTable::modifyChannelAlarmConfig(const QList<QSharedPointer<KvChannelAlarmConfig>> &copies)
{
    // The job holds the shared pointers, so the copies live until it has run. It may read them on
    // another thread, so the caller must not change them after this call.
    configDb()->postSqlexec([copies](kvDataBase *db) {
        // A missing database counts as a failed save, and the sink is still told, whereas the load
        // and the delete return without a word in that case.
        const bool ok = db && saveAll(db, copies);
        if (KvChannelAlarmSink *target = currentSink())
            target->modifyAlarmConfigs(ok);
    });
}

QList<quint64> KvChannelAlarmConfigTable::deleteOwners(kvDataBase *db, const QList<quint64> &ids, bool isChannel)
{
    QList<quint64> deleted;
    // A single DELETE is atomic by itself, so only a longer list needs a transaction.
    const bool began = ids.size() > 1 && db->beginTransaction();
    QSqlQuery q(*db->getDB());
    for (quint64 id : ids) {
        q.prepare(QStringLiteral("DELETE FROM TChannelAlarmConfig WHERE ChannelID = :ChannelID AND isChannel = "
                                 ":isChannel"));
        q.bindValue(QStringLiteral(":ChannelID"), QVariant::fromValue<qulonglong>(id));
        q.bindValue(QStringLiteral(":isChannel"), isChannel);
        // Success means that the statement ran, not that a row was there, so the id of an owner
        // without a record is listed too.
        if (q.exec())
            deleted << id;
        else
            qDebug() << "sql errno:" << q.lastError().text();
    }
    // A failed commit means that none of the deletions can be relied on, so no id is reported.
    // Without a transaction each DELETE stands alone and the list is kept.
    if (began && !db->commitTransaction())
        deleted.clear();
    return deleted;
}

void KvChannelAlarmConfigTable::delChannelAlarmConfig(quint64 id, bool isChannel)
{
    delChannelAlarmConfig(QList<quint64>{id}, isChannel);
}

void KvChannelAlarmConfigTable::delChannelAlarmConfig(const QList<quint64> &ids, bool isChannel)
{
    configDb()->postSqlexec([ids, isChannel](kvDataBase *db) {
        if (!db)
            return;
        // The sink hears only of ids whose DELETE succeeded, so it does not drop a record whose
        // row is still stored.
        const QList<quint64> deleted = deleteOwners(db, ids, isChannel);
        if (deleted.isEmpty())
            return;
        if (KvChannelAlarmSink *target = currentSink())
            target->delAlarmConfigs(deleted, isChannel);
    });
}

// ---- repair and migration ---------------------------------------------------

bool KvChannelAlarmConfigTable::repairAlarmObjTable(kvDataBase *db)
{
    // Creates the table, or adds missing columns and then extends short lists. On a table that is
    // already up to date nothing changes, so it can run at every start. SQLite can roll back
    // CREATE and ALTER as well, which is why one transaction covers all steps.
    QSqlQuery q(*db->getDB());
    const bool began = db->beginTransaction();
    bool ok = true;
    const QString table = QStringLiteral("TChannelAlarmConfig");
    if (!tableExists(q, table)) {
        ok = execLogged(q, QLatin1String(kCreateTable));
        // A new table has no rows, so the next load has to add the defaults for every channel and
        // device.
        if (ok)
            s_repaired = true;
    } else {
        // Older tables: add what is missing, keep every row (re-creating the
        // table would lose every linkage setting the operator made).
        const QStringList have = columnsOf(q, table);
        const struct {
            const char *name;
            const char *type;
        } added[] = {{"isChannel", "INTEGER"}, {"TriggerEmail", "BLOB"}, {"AlarmLevel", "TEXT"},
                     {"Checkbox", "TEXT"}, {"AIFDAlarm", "TEXT"}, {"AILPDAlarm", "TEXT"}, {"AIBit", "BIGINT"},
                     {"IntelligentBit", "BIGINT"}, {"AlarmType", "INTEGER"}};
        for (const auto &c : added) {
            // SQLite ignores case in column names, so adding one that differs only in case would
            // fail.
            if (have.contains(QLatin1String(c.name), Qt::CaseInsensitive))
                continue;
            // `&& ok` stands last so that the statement runs even after an earlier failure, while
            // that failure is still remembered. Existing rows hold NULL in the new column, which
            // loadAll reads as an empty set or text, as 0, or as the missing value of a list.
            ok = execLogged(q, QStringLiteral("ALTER TABLE TChannelAlarmConfig ADD %1 %2")
                             .arg(QLatin1String(c.name), QLatin1String(c.type)))
                && ok;
            // Rows of a table without the level flag were channel records; the
            // devices get their records from the default rows after the load.
            if (qstrcmp(c.name, "isChannel") == 0) {
                ok = execLogged(q, QStringLiteral("UPDATE TChannelAlarmConfig SET isChannel = 1")) && ok;
                s_repaired = ok;
            }
        }
        // Rows written before the lists covered every alarm type.
        if (ok && q.exec(QStringLiteral("SELECT ScheduleID FROM TChannelAlarmConfig LIMIT 1")) && q.next()) {
            // This one row stands for the whole table: its count n is applied to every row below,
            // which relies on all lists having the same length.
            const int n = q.value(0).toString().split(QLatin1Char(','), Qt::KeepEmptyParts).size();
            if (n < KvChannelAlarmConfig::kAlarmTypes) {
                struct Row {
                    quint64 id;
                    big_uint capture;
                    QList<quint64> schedules;
                };
                // The rows are collected first because the updates use the same query object, and
                // preparing it again would end the SELECT still being read.
                QList<Row> rows;
                if (q.exec(QStringLiteral("SELECT ID, TriggerCapture, ScheduleID FROM TChannelAlarmConfig"))) {
                    while (q.next()) {
                        Row row{q.value(0).toULongLong(), byteArrayTouint128(q.value(1).toByteArray()),
                                StringToList(q.value(2).toString())};
                        // Only types the old list did not reach get the AI capture default. With n
                        // = 49, StringToList gives types 49 to 57 schedule 2 and this loop sets
                        // their capture bits; bits below 49 stay as the operator left them.
                        for (int t = n; t < KvChannelAlarmConfig::kAlarmTypes; ++t) {
                            if (KvChannelAlarmConfig::isAIType(t))
                                row.capture.set(t);
                        }
                        rows << row;
                    }
                } else {
                    ok = false;
                }
                for (const Row &row : qAsConst(rows)) {
                    q.prepare(QStringLiteral("UPDATE TChannelAlarmConfig SET TriggerCapture = :TriggerCapture, "
                                             "ScheduleID = :ScheduleID where ID = :ID;"));
                    q.bindValue(QStringLiteral(":TriggerCapture"), uint128TobyteArray(row.capture));
                    q.bindValue(QStringLiteral(":ScheduleID"), ListToString(row.schedules));
                    q.bindValue(QStringLiteral(":ID"), QVariant::fromValue<qulonglong>(row.id));
                    if (!q.exec()) {
                        qDebug() << "sql errno:" << q.lastError().text();
                        // The remaining rows are still tried, but one failure is enough to roll
                        // back the whole repair.
                        ok = false;
                    }
                }
            }
        }
    }
    if (began) {
        if (ok) {
            ok = db->commitTransaction();
        } else {
            // Nothing half-done: the table stays as it was and the next start tries again.
            db->execSql(QStringLiteral("ROLLBACK"));
        }
    }
    return ok;
}
