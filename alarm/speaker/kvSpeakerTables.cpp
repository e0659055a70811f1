#include "kvSpeakerTables.h"

#include "DataBaseWrap.h"
#include "QDataBaseEvent.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const char kRelationConnection[] = "base";
const char kAudioConnection[] = "Alarm";

const char kCreateRelations[] =
    "CREATE TABLE IF NOT EXISTS \"TSpeakerChannel\" (\"ID\" integer NOT NULL PRIMARY KEY AUTOINCREMENT,"
    "\"DeviceID\" INTEGER NOT NULL,\"ChannelID\" INTEGER NOT NULL,CONSTRAINT \"ChannelID\" FOREIGN KEY "
    "(\"ChannelID\") REFERENCES \"TGroupChannel\" (\"ID\") ON DELETE CASCADE ON UPDATE NO ACTION,CONSTRAINT "
    "\"DeviceID\" FOREIGN KEY (\"DeviceID\") REFERENCES \"TDevice\" (\"ID\") ON DELETE CASCADE ON UPDATE NO "
    "ACTION);";
const char kSelectRelations[] = "SELECT ID, DeviceID, ChannelID FROM TSpeakerChannel";
const char kInsertRelation[] = "INSERT INTO TSpeakerChannel(DeviceID,ChannelID) VALUES (:DeviceID,:ChannelID)";
const char kDeleteRelation[] = "DELETE FROM TSpeakerChannel WHERE DeviceID = :DeviceID AND ChannelID = :ChannelID";

const char kCreateAudio[] =
    "CREATE TABLE IF NOT EXISTS \"TSpeakerAlarmConfig\" (\"ID\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,"
    "\"DeviceID\" INTEGER NOT NULL,\"number\" INTEGER NOT NULL,\"AlarmType\" integer NOT NULL,\"Type\" integer "
    "NOT NULL,\"Path\" TEXT,\"PlayCount\" integer NOT NULL);";
const char kSelectAudio[] = "SELECT ID, DeviceID, number, AlarmType, Type, Path, PlayCount FROM TSpeakerAlarmConfig";
const char kInsertAudio[] =
    "INSERT INTO TSpeakerAlarmConfig(DeviceID, number, AlarmType, Type, Path, PlayCount) VALUES (:DeviceID, "
    ":number, :AlarmType, :Type, :Path, :PlayCount)";
const char kDeleteAudio[] = "DELETE FROM TSpeakerAlarmConfig WHERE DeviceID = :DeviceID AND number = :number";
const char kUpdateAudio[] =
    "UPDATE TSpeakerAlarmConfig SET AlarmType = :AlarmType, Type = :Type, Path = :Path, PlayCount = :PlayCount "
    "WHERE DeviceID = :DeviceID AND number = :number";

// Speaker by speaker in ascending id, each channel list in order.
QList<QVariantList> relationRows(const QMap<qint64, QList<qint64>> &relations)
{
    QList<QVariantList> rows;
    for (auto it = relations.cbegin(); it != relations.cend(); ++it) {
        for (qint64 channel : it.value())
            rows.append({QVariant(it.key()), QVariant(channel)});
    }
    return rows;
}

QVariant pathValue(const QString &path)
{
    // A null QString would be stored as NULL; the load reads it back as "".
    return QVariant(path.isNull() ? QStringLiteral("") : path);
}

bool write(const char *connection, const QList<kvspeakertables::Step> &steps)
{
    bool ok = false;
    DataBaseWrap::getSqlDB(QLatin1String(connection))->sendSqlexec([&ok, &steps](kvDataBase *db) {
        ok = kvspeakertables::runBatch(db, steps);
    });
    return ok;
}

bool writeAudio(const char *sql, const QList<QVariantList> &rows)
{
    return write(kAudioConnection, {{QLatin1String(sql), rows}});
}

void postLoaded(int type, bool result, const QPointer<QObject> &receiver)
{
    if (receiver)
        QCoreApplication::postEvent(receiver.data(),
                                    new QDataBaseEvent(type, DBOperationCode::Load, result, receiver.data()));
}

} // namespace

namespace kvspeakertables {

bool runBatch(kvDataBase *db, const QList<Step> &steps)
{
    if (!db || !db->getDB())
        return false;
    // The speaker pages report a save the table did not take, and what they
    // show stays what is stored: a batch is written whole or not at all, so
    // that a failed save does not leave part of it behind. Without a
    // transaction it could not be taken back, so it is not run.
    if (!db->beginTransaction())
        return false;
    QSqlQuery query(*db->getDB());
    bool ok = true;
    for (const Step &step : steps) {
        for (const QVariantList &values : step.rows) {
            query.prepare(step.sql);
            for (int i = 0; i < values.size(); ++i)
                query.bindValue(i, values.at(i));
            if (!query.exec()) {
                qDebug() << "sql errno:" << query.lastError().text();
                ok = false;
                break;
            }
        }
        if (!ok)
            break;
    }
    query.finish();
    if (ok && db->commitTransaction())
        return true;
    db->rollbackTransaction();
    return false;
}

} // namespace kvspeakertables

// ---- TSpeakerChannel ----

kvSpeakerChannelTable::kvSpeakerChannelTable(QObject *parent) : QObject(parent) {}

void kvSpeakerChannelTable::getRelationData(QMap<qint64, QList<qint64>> &map, QObject *receiver)
{
    QPointer<QObject> target(receiver);
    QMap<qint64, QList<qint64>> *out = &map;
    DataBaseWrap::getSqlDB(QLatin1String(kRelationConnection))->postSqlexec([out, target](kvDataBase *db) {
        if (!db)
            return;
        db->execSql(QLatin1String(kCreateRelations));
        const bool ok = db->execSql(QLatin1String(kSelectRelations));
        if (ok && db->getQuery()) {
            QSqlQuery *q = db->getQuery();
            while (q->next()) {
                const qint64 speaker = q->value(1).toLongLong();
                const qint64 channel = q->value(2).toLongLong();
                QList<qint64> &channels = (*out)[speaker];
                if (!channels.contains(channel))
                    channels.append(channel);
            }
        }
        postLoaded(kvevent::SpeakerRelationLoaded, ok, target);
    });
}

bool kvSpeakerChannelTable::addSpeakerRelation(QMap<qint64, QList<qint64>> relations)
{
    return write(kRelationConnection, {{QLatin1String(kInsertRelation), relationRows(relations)}});
}

bool kvSpeakerChannelTable::deleteSpeakerRelation(QMap<qint64, QList<qint64>> relations)
{
    return write(kRelationConnection, {{QLatin1String(kDeleteRelation), relationRows(relations)}});
}

bool kvSpeakerChannelTable::replaceSpeakerRelation(QMap<qint64, QList<qint64>> removed,
                                                   QMap<qint64, QList<qint64>> added)
{
    return write(kRelationConnection, {{QLatin1String(kDeleteRelation), relationRows(removed)},
                                       {QLatin1String(kInsertRelation), relationRows(added)}});
}

void kvSpeakerChannelTable::notifyUI(int type, int operation, bool result, QObject *receiver)
{
    if (receiver)
        QCoreApplication::postEvent(receiver, new QDataBaseEvent(type, operation, result, receiver));
}

// ---- TSpeakerAlarmConfig ----

kvSpeakerAlarmConfigTable::kvSpeakerAlarmConfigTable(QObject *parent) : QObject(parent) {}

void kvSpeakerAlarmConfigTable::getSpeakerAlarmConfigData(QList<speakerAlarmConfig> &list, QObject *receiver)
{
    QPointer<QObject> target(receiver);
    QList<speakerAlarmConfig> *out = &list;
    DataBaseWrap::getSqlDB(QLatin1String(kAudioConnection))->postSqlexec([out, target](kvDataBase *db) {
        if (!db)
            return;
        db->execSql(QLatin1String(kCreateAudio));
        const bool ok = db->execSql(QLatin1String(kSelectAudio));
        if (ok && db->getQuery()) {
            QSqlQuery *q = db->getQuery();
            while (q->next()) {
                speakerAlarmConfig row;
                row.DeviceID = q->value(1).toLongLong();
                row.number = q->value(2).toLongLong();
                row.AlarmType = q->value(3).toLongLong();
                row.Type = q->value(4).toInt();
                row.Path = q->value(5).toString();
                row.PlayCount = q->value(6).toLongLong();
                out->append(row);
            }
        }
        postLoaded(kvevent::SpeakerAlarmConfigLoaded, ok, target);
    });
}

bool kvSpeakerAlarmConfigTable::addSpeakerAlarmConfig(QList<speakerAlarmConfig> rows)
{
    QList<QVariantList> values;
    for (const speakerAlarmConfig &r : rows)
        values.append({QVariant(r.DeviceID), QVariant(r.number), QVariant(r.AlarmType), QVariant(r.Type),
                       pathValue(r.Path), QVariant(r.PlayCount)});
    return writeAudio(kInsertAudio, values);
}

bool kvSpeakerAlarmConfigTable::deleteSpeakerAlarmConfig(QList<speakerAlarmConfig> rows)
{
    QList<QVariantList> values;
    for (const speakerAlarmConfig &r : rows)
        values.append({QVariant(r.DeviceID), QVariant(r.number)});
    return writeAudio(kDeleteAudio, values);
}

bool kvSpeakerAlarmConfigTable::updateSpeakerAlarmConfig(QList<speakerAlarmConfig> rows)
{
    QList<QVariantList> values;
    for (const speakerAlarmConfig &r : rows)
        values.append({QVariant(r.AlarmType), QVariant(r.Type), pathValue(r.Path), QVariant(r.PlayCount),
                       QVariant(r.DeviceID), QVariant(r.number)});
    return writeAudio(kUpdateAudio, values);
}

void kvSpeakerAlarmConfigTable::notifyUI(int type, int operation, bool result, QObject *receiver)
{
    kvSpeakerChannelTable::notifyUI(type, operation, result, receiver);
}
