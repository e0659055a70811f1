#include "kvgroupChTable.h"

#include "DataBaseWrap.h"
#include "QDataBaseEvent.h"
#include "kvgroupTable.h"

#include <QPointer>
#include <QVariant>
#include <QDebug>
#include <QSqlQuery>

namespace {
const char kGroupChConnection[] = "base";

// Columns 0..6, which the earlier client's TGroupChannel has as well.
void fillChannelBase(QSqlQuery *q, KvChannelRecord *c)
{
    c->m_id = q->value(0).toULongLong();
    c->m_name = q->value(1).toString();
    c->m_groupId = q->value(2).toULongLong();
    c->m_deviceId = q->value(3).toULongLong();
    c->m_no = q->value(4).toULongLong();
    c->m_streamType = q->value(5).toULongLong();
    c->m_reserve2 = q->value(6).toInt();
}

const QString kInsert = QStringLiteral(
    "INSERT INTO TGroupChannel(Name,GroupID,DeviceID,NO,StreamType,Reserve2,HasRecord,PreviewFishEyeMode,"
    "PlayBackEyeMode,LocalPlayBackEyeMode)values(:Name,:GroupID,:DeviceID,:NO,:StreamType,:Reserve2,:HasRecord,"
    ":PreviewFishEyeMode,:PlayBackEyeMode,:LocalPlayBackEyeMode)");
const QString kUpdate = QStringLiteral(
    "UPDATE TGroupChannel SET Name = :Name, GroupID = :GroupID, DeviceID = :DeviceID, NO = :NO, StreamType = "
    ":StreamType, Reserve2 = :Reserve2, HasRecord = :HasRecord, PreviewFishEyeMode = :PreviewFishEyeMode, "
    "PlayBackEyeMode = :PlayBackEyeMode, LocalPlayBackEyeMode = :LocalPlayBackEyeMode WHERE ID = :ID");

void bindColumns(QSqlQuery &q, const KvChannelRecord &c)
{
    q.addBindValue(c.m_name);
    q.addBindValue(c.m_groupId);
    q.addBindValue(c.m_deviceId);
    q.addBindValue(c.m_no);
    q.addBindValue(c.m_streamType);
    q.addBindValue(c.m_reserve2);
    q.addBindValue(c.m_hasRecord);
    q.addBindValue(c.m_previewFishEyeMode);
    q.addBindValue(c.m_playBackEyeMode);
    q.addBindValue(c.m_localPlayBackEyeMode);
}

bool insertOne(kvDataBase *db, KvChannelRecord &c)
{
    QSqlQuery q(*db->getDB());
    q.prepare(kInsert);
    bindColumns(q, c);
    if (!q.exec()) {
        kvLogSqlError(q);
        return false;
    }
    c.m_id = q.lastInsertId().toULongLong();
    return true;
}

bool updateOne(kvDataBase *db, const KvChannelRecord &c)
{
    QSqlQuery q(*db->getDB());
    q.prepare(kUpdate);
    bindColumns(q, c);
    q.addBindValue(c.m_id);
    if (!q.exec()) {
        kvLogSqlError(q);
        return false;
    }
    return true;
}

DataBaseWrap *groupChDb() { return DataBaseWrap::getSqlDB(QLatin1String(kGroupChConnection)); }
// Inserts every channel in one transaction, then runs `alongside` in it;
// false when any insert or the commit failed. A failed commit stores none
// of them, and none keeps the id its insert gave.
bool insertAll(kvDataBase *db, const QList<KvChannelRecord *> &channels,
               const std::function<void(kvDataBase *, const QList<KvChannelRecord *> &)> &alongside = {})
{
    bool result = true;
    const bool begun = db->beginTransaction();
    for (KvChannelRecord *c : channels)
        if (!insertOne(db, *c))
            result = false;
    if (alongside)
        alongside(db, channels);
    if (db->commitOrUndo(begun))
        return result;
    for (KvChannelRecord *c : channels)
        c->m_id = 0;
    return false;
}
} // namespace

kvgroupChTable::kvgroupChTable(QObject *parent) : QObject(parent) {}

bool kvgroupChTable::addChannel(KvChannelRecord &channel)
{
    groupChDb()->sendSqlexec([&channel](kvDataBase *db) {
        if (db)
            insertOne(db, channel);
    });
    return channel.m_id != 0;
}

bool kvgroupChTable::addChannel(KvChannelRecord &channel, kvDataBase *db)
{
    if (!db)
        return false;
    return insertOne(db, channel);
}

bool kvgroupChTable::addChannel(QList<KvChannelRecord *> &channels)
{
    bool result = true;
    const QList<KvChannelRecord *> copy = channels;
    groupChDb()->sendSqlexec([&result, copy](kvDataBase *db) {
        if (!db)
            return;
        if (!insertAll(db, copy))
            result = false;
        qDebug() << "111 addChannel ret:" << (result ? "true" : "false") << "count:" << copy.size();
    });
    qDebug() << "000 addChannel ret:" << (result ? "true" : "false");
    return result;
}

void kvgroupChTable::addChannels(QList<KvChannelRecord *> &channels, QObject *receiver,
                                 std::function<void(kvDataBase *, const QList<KvChannelRecord *> &)> alongside)
{
    const QList<KvChannelRecord *> copy = channels;
    groupChDb()->postSqlexec([copy, alongside, guard = QPointer<QObject>(receiver)](kvDataBase *db) {
        if (!db)
            return;
        const bool result = insertAll(db, copy, alongside);
        const QByteArray text = copy.isEmpty() ? QByteArray() : QByteArray::number(copy.first()->m_groupId);
        kvgroupTable::notifyUI(CustomEventType::ChannelsLoaded, DBOperationCode::AddSeveral, result, guard,
                               text.constData());
    });
}

bool kvgroupChTable::addChannels(quint64 deviceId, quint64 groupId, kvDataBase *db, QList<KvChannelRecord *> &channels)
{
    if (!db)
        return true;
    bool result = true;
    for (KvChannelRecord *c : channels) {
        c->m_groupId = groupId;
        c->m_deviceId = deviceId;
        if (!insertOne(db, *c))
            result = false;
    }
    return result;
}

bool kvgroupChTable::modChannel(KvChannelRecord &channel)
{
    bool result = true;
    groupChDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db)
            return;
        qInfo() << "channel.m_PreviewFishEyeMode:" << channel.m_previewFishEyeMode;
        result = updateOne(db, channel);
    });
    return result;
}

void kvgroupChTable::modChannels(QList<KvChannelRecord *> &channels, QObject *)
{
    const QList<KvChannelRecord *> copy = channels;
    groupChDb()->sendSqlexec([copy](kvDataBase *db) {
        if (!db)
            return;
        const bool begun = db->beginTransaction();
        for (KvChannelRecord *c : copy)
            updateOne(db, *c);
        if (!db->commitOrUndo(begun))
            qWarning() << "channel rows not updated:" << copy.size();
    });
}

bool kvgroupChTable::delChannel(quint64 id)
{
    groupChDb()->postSqlexec([id](kvDataBase *db) {
        if (!db)
            return;
        kvDeleteRowById(db, QStringLiteral("TGroupChannel"), id);
        KvDbHooks::removeAlarmConfig({id}, true);
    });
    return true;
}

bool kvgroupChTable::delChannels(QList<quint64> &ids, kvDataBase *db, QObject *)
{
    if (!db)
        return true;
    const bool result = kvDeleteRowsById(db, QStringLiteral("TGroupChannel"), ids);
    KvDbHooks::removeAlarmConfig(ids, true);
    return result;
}

void kvgroupChTable::delChannels(QList<quint64> &ids, QObject *receiver)
{
    const QList<quint64> copy = ids;
    groupChDb()->postSqlexec([copy, guard = QPointer<QObject>(receiver)](kvDataBase *db) {
        if (!db)
            return;
        qDebug() << "del Chn size =" << copy.size();
        QList<quint64> list = copy;
        const bool result = delChannels(list, db, nullptr);
        kvgroupTable::notifyUI(CustomEventType::ChannelsLoaded, DBOperationCode::Delete, result, guard);
    });
}

void kvgroupChTable::getChannel(QMap<quint64, KvChannelRecord *> &channels,
                                QMap<quint64, QMultiMap<quint64, KvChannelRecord *>> &byDevice, QObject *receiver,
                                quint64 id)
{
    auto *byId = &channels;
    auto *index = &byDevice;
    groupChDb()->postSqlexec([byId, index, guard = QPointer<QObject>(receiver), id](kvDataBase *db) {
        if (!db)
            return;
        QString sql = QStringLiteral("SELECT ID,Name,GroupID,DeviceID,NO,StreamType,Reserve2,HasRecord,"
                                     "PreviewFishEyeMode,PlayBackEyeMode,LocalPlayBackEyeMode FROM TGroupChannel");
        if (id != 0)
            sql += QStringLiteral(" WHERE ID = %1").arg(id);
        const bool ok = db->execSql(sql);
        if (ok) {
            QSqlQuery *q = db->getQuery();
            while (q->next()) {
                KvChannelRecord *c = KvDbHooks::newChannel();
                fillChannelBase(q, c);
                c->m_hasRecord = q->value(7).toBool();
                c->m_previewFishEyeMode = q->value(8).toInt();
                c->m_playBackEyeMode = q->value(9).toInt();
                c->m_localPlayBackEyeMode = q->value(10).toInt();
                byId->insert(c->m_id, c);
                (*index)[c->m_deviceId].insert(c->m_no, c);
            }
        }
        kvgroupTable::notifyUI(CustomEventType::ChannelsLoaded, DBOperationCode::Load, ok, guard);
    });
}

void kvgroupChTable::getOldChannels(QList<KvChannelRecord *> &channels)
{
    DataBaseWrap::getSqlDB(QStringLiteral("tolva security"))->sendSqlexec([&channels](kvDataBase *db) {
        if (!db || !db->execSql(QStringLiteral("SELECT ID,Name,GroupID,DeviceID,NO,StreamType,Reserve2 FROM TGroupChannel")))
            return;
        QSqlQuery *q = db->getQuery();
        while (q->next()) {
            KvChannelRecord *c = KvDbHooks::newChannel();
            fillChannelBase(q, c);
            c->m_hasRecord = false;
            channels.append(c);
        }
    });
}

void kvgroupChTable::addOldChannels(QList<KvChannelRecord *> &channels, int newGroupId)
{
    const QList<KvChannelRecord *> copy = channels;
    groupChDb()->sendSqlexec([&channels, copy, newGroupId](kvDataBase *db) {
        if (!db)
            return;
        const bool begun = db->beginTransaction();
        for (KvChannelRecord *c : copy) {
            if (c->m_groupId == 2)
                c->m_groupId = quint64(newGroupId);
            QSqlQuery q(*db->getDB());
            q.prepare(QStringLiteral("INSERT INTO TGroupChannel(Name,GroupID,DeviceID,NO,StreamType,Reserve2,ID,"
                                     "PreviewFishEyeMode,PlayBackEyeMode,LocalPlayBackEyeMode)values(?,?,?,?,?,?,?,?,?,?)"));
            q.addBindValue(c->m_name);
            q.addBindValue(c->m_groupId);
            q.addBindValue(c->m_deviceId);
            q.addBindValue(c->m_no);
            q.addBindValue(c->m_streamType);
            q.addBindValue(c->m_reserve2);
            q.addBindValue(c->m_id);
            q.addBindValue(c->m_previewFishEyeMode);
            q.addBindValue(c->m_playBackEyeMode);
            q.addBindValue(c->m_localPlayBackEyeMode);
            if (!q.exec()) {
                channels.removeOne(c);
                delete c;
                kvLogSqlError(q);
            }
        }
        if (!db->commitOrUndo(begun)) {
            qWarning() << "old channels not stored:" << channels.size();
            qDeleteAll(channels);
            channels.clear();
        }
    });
}

void kvgroupChTable::repairChTable(QSqlQuery *query)
{
    if (!query)
        return;
    for (const char *column : {"PreviewFishEyeMode", "PlayBackEyeMode", "LocalPlayBackEyeMode"}) {
        const QString name = QLatin1String(column);
        if (query->exec(QStringLiteral("SELECT %1 FROM TGroupChannel").arg(name)))
            continue;
        if (query->exec(QStringLiteral("ALTER TABLE TGroupChannel ADD %1 INTEGER").arg(name)))
            query->exec(QStringLiteral("UPDATE TGroupChannel SET %1 = %2").arg(name).arg(KvChannelRecord::kDefaultFishEyeMode));
    }
}
