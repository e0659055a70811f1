#include "KvChannelRightTable.h"

#include "DataBaseWrap.h"
#include "KvUser.h"
#include "kvgroupTable.h"

#include <QDebug>
#include <QVariant>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlQuery>

namespace {
const char kRightConnection[] = "base";
const QString kInsertRight = QStringLiteral("INSERT INTO TChannelRight(UserID,GroupChannelID,LiveView,PTZControl,Capture,"
                                            "Record,Playback,DownloadRecord,RemoteRecord,LocalPlayBack)values(?,?,?,?,?,?,?,?,?,?)");

void bindFlags(QSqlQuery &q, const KvChannelRight *r)
{
    for (bool f : {r->LiveView, r->PTZControl, r->Capture, r->Record, r->Playback, r->DownloadRecord,
                   r->RemoteRecord, r->LocalPlayBack})
        q.addBindValue(f);
}

// Posts one transaction that runs `sql` once per right; `bind` supplies the values.
template <class Bind>
void postPerRight(const QMap<quint64, KvChannelRight *> &rights, const QString &sql, Bind bind)
{
    const QMap<quint64, KvChannelRight *> copy = rights;
    DataBaseWrap::getSqlDB(QLatin1String(kRightConnection))->postSqlexec([copy, sql, bind](kvDataBase *db) {
        if (!db)
            return;
        const bool begun = db->beginTransaction();
        for (const KvChannelRight *r : copy) {
            QSqlQuery q(*db->getDB());
            q.prepare(sql);
            bind(q, r);
            if (!q.exec())
                kvLogSqlError(q);
        }
        if (!db->commitOrUndo(begun))
            qWarning() << "channel rights not stored:" << copy.size();
    });
}

QMutex g_hookMutex;
std::function<QList<qint64>()> g_accounts;
std::function<void(quint64, KvChannelRight *)> g_sink;

QList<qint64> accountIds()
{
    std::function<QList<qint64>()> f;
    {
        QMutexLocker l(&g_hookMutex);
        f = g_accounts;
    }
    return f ? f() : QList<qint64>();
}

void handOver(quint64 channelId, KvChannelRight *right)
{
    std::function<void(quint64, KvChannelRight *)> f;
    {
        QMutexLocker l(&g_hookMutex);
        f = g_sink;
    }
    if (f)
        f(channelId, right);
    else
        delete right;
}

void insertAll(kvDataBase *db, const QList<qint64> &users, const QList<quint64> &channels)
{
    bool failed = false;
    for (qint64 user : users) {
        for (quint64 channel : channels) {
            QSqlQuery q(*db->getDB());
            q.prepare(QStringLiteral("INSERT INTO TChannelRight(UserID,GroupChannelID,LiveView,PTZControl,Capture,"
                                     "Record,Playback,DownloadRecord,RemoteRecord,LocalPlayBack)values(:UserID,"
                                     ":GroupChannelID,:LiveView,:PTZControl,:Capture,:Record,:Playback,"
                                     ":DownloadRecord,:RemoteRecord,:LocalPlayBack)"));
            q.addBindValue(user);
            q.addBindValue(channel);
            for (int i = 0; i < 8; ++i)
                q.addBindValue(1);
            if (!q.exec()) {
                kvLogSqlError(q);
                failed = true;
                continue;
            }
            if (!failed) {
                auto *r = new KvChannelRight;
                r->initDefaultRight(user, qint64(channel));
                handOver(channel, r);
            }
        }
    }
}

QList<quint64> channelIds(const QList<KvChannelRecord *> &channels)
{
    QList<quint64> ids;
    // A channel whose row was not stored has no id to give rights to.
    for (const KvChannelRecord *c : channels)
        if (c->m_id != 0)
            ids << c->m_id;
    return ids;
}
} // namespace

KvChannelRight::KvChannelRight(QObject *parent) : QObject(parent) {}

KvChannelRight::KvChannelRight(const KvChannelRight &other) : QObject(other.parent()) { copyFrom(other); }

KvChannelRight::KvChannelRight(const KvChannelRight &other, QObject *parent) : QObject(parent) { copyFrom(other); }

void KvChannelRight::copyFrom(const KvChannelRight &o)
{
    UserID = o.UserID;
    GroupChannelID = o.GroupChannelID;
    LiveView = o.LiveView;
    PTZControl = o.PTZControl;
    Capture = o.Capture;
    Record = o.Record;
    Playback = o.Playback;
    DownloadRecord = o.DownloadRecord;
    RemoteRecord = o.RemoteRecord;
    LocalPlayBack = o.LocalPlayBack;
}

void KvChannelRight::initDefaultRight(qint64 userId, qint64 groupChannelId)
{
    UserID = userId;
    GroupChannelID = groupChannelId;
    LiveView = PTZControl = Capture = Record = Playback = DownloadRecord = RemoteRecord = LocalPlayBack = true;
}

void KvChannelRight::initSuperRight(qint64 userId, qint64 groupChannelId) { initDefaultRight(userId, groupChannelId); }

KvChannelRightTable::KvChannelRightTable(QObject *parent) : QObject(parent) {}

void KvChannelRightTable::setAccountSource(std::function<QList<qint64>()> source)
{
    QMutexLocker l(&g_hookMutex);
    g_accounts = std::move(source);
}

void KvChannelRightTable::setRightSink(std::function<void(quint64, KvChannelRight *)> sink)
{
    QMutexLocker l(&g_hookMutex);
    g_sink = std::move(sink);
}

QMap<quint64, KvChannelRight *> KvChannelRightTable::getChannelRights(KvUser *user)
{
    QMap<quint64, KvChannelRight *> out;
    if (!user)
        return out;
    const qint64 userId = user->ID;
    DataBaseWrap::getSqlDB(QLatin1String(kRightConnection))->sendSqlexec([&out, userId](kvDataBase *db) {
        if (!db)
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("SELECT UserID,GroupChannelID,LiveView,PTZControl,Capture,Record,Playback,"
                                 "DownloadRecord,RemoteRecord,LocalPlayBack FROM TChannelRight WHERE UserID = :UserID"));
        q.addBindValue(userId);
        if (!q.exec()) {
            kvLogSqlError(q);
            return;
        }
        while (q.next()) {
            auto *r = new KvChannelRight;
            r->UserID = q.value(0).toLongLong();
            r->GroupChannelID = q.value(1).toLongLong();
            bool *flags[] = {&r->LiveView, &r->PTZControl, &r->Capture, &r->Record,
                             &r->Playback, &r->DownloadRecord, &r->RemoteRecord, &r->LocalPlayBack};
            for (int i = 0; i < 8; ++i)
                *flags[i] = q.value(2 + i).toInt() != 0;
            delete out.value(quint64(r->GroupChannelID), nullptr);
            out.insert(quint64(r->GroupChannelID), r);
        }
    });
    return out;
}

void KvChannelRightTable::setChannelRights(QMap<quint64, KvChannelRight *> &rights)
{
    postPerRight(rights,
                 QStringLiteral("UPDATE TChannelRight SET LiveView = :LiveView, PTZControl = :PTZControl, "
                                "Capture = :Capture, Record = :Record, Playback = :Playback, DownloadRecord = "
                                ":DownloadRecord, RemoteRecord = :RemoteRecord, LocalPlayBack = :LocalPlayBack "
                                "WHERE UserID = :UserID AND GroupChannelID = :GroupChannelID"),
                 [](QSqlQuery &q, const KvChannelRight *r) {
                     bindFlags(q, r);
                     q.addBindValue(r->UserID);
                     q.addBindValue(r->GroupChannelID);
                 });
}

void KvChannelRightTable::InsertChannelRights(QMap<quint64, KvChannelRight *> &rights)
{
    postPerRight(rights, kInsertRight, [](QSqlQuery &q, const KvChannelRight *r) {
        q.addBindValue(r->UserID);
        q.addBindValue(r->GroupChannelID);
        bindFlags(q, r);
    });
}

bool KvChannelRightTable::insertRights(kvDataBase *db, const QList<KvChannelRight *> &rights, qint64 userId)
{
    if (!db)
        return false;
    for (const KvChannelRight *r : rights) {
        QSqlQuery q(*db->getDB());
        q.prepare(kInsertRight);
        q.addBindValue(userId);
        q.addBindValue(r->GroupChannelID);
        bindFlags(q, r);
        if (!q.exec()) {
            kvLogSqlError(q);
            return false;
        }
    }
    return true;
}

void KvChannelRightTable::deleteUserRights(qint64 userId)
{
    DataBaseWrap::getSqlDB(QLatin1String(kRightConnection))->sendSqlexec([userId](kvDataBase *db) {
        if (!db)
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("DELETE FROM TChannelRight WHERE UserID = :UserID"));
        q.addBindValue(userId);
        if (!q.exec())
            kvLogSqlError(q);
    });
}

void KvChannelRightTable::InsertOldForAddChannels(QList<KvChannelRecord *> channels, QList<KvUser *> users)
{
    QList<qint64> userIds;
    for (const KvUser *u : users)
        userIds << u->ID;
    const QList<quint64> ids = channelIds(channels);
    DataBaseWrap::getSqlDB(QLatin1String(kRightConnection))->sendSqlexec([&](kvDataBase *db) {
        if (!db)
            return;
        const bool begun = db->beginTransaction();
        for (qint64 user : userIds) {
            for (quint64 channel : ids) {
                QSqlQuery q(*db->getDB());
                q.prepare(QStringLiteral("INSERT INTO TChannelRight(UserID,GroupChannelID,LiveView,PTZControl,Capture,"
                                         "Record,Playback,DownloadRecord,RemoteRecord,LocalPlayBack)values(?,?,1,1,1,1,1,1,1,1)"));
                q.addBindValue(user);
                q.addBindValue(channel);
                if (!q.exec())
                    kvLogSqlError(q);
            }
        }
        if (!db->commitOrUndo(begun))
            qWarning() << "channel rights of old accounts not stored";
    });
}

void KvChannelRightTable::InsertForAddChannel(KvChannelRecord &channel, kvDataBase *db)
{
    if (!db)
        return;
    const QList<qint64> users = accountIds();
    if (!users.isEmpty())
        insertAll(db, users, {channel.m_id});
}

void KvChannelRightTable::InsertForAddChannels(QList<KvChannelRecord *> &channels, kvDataBase *db)
{
    const QList<qint64> users = accountIds();
    if (users.isEmpty())
        return;
    const QList<quint64> ids = channelIds(channels);
    if (db) {
        insertAll(db, users, ids);
        return;
    }
    DataBaseWrap::getSqlDB(QLatin1String(kRightConnection))->postSqlexec([users, ids](kvDataBase *base) {
        if (!base)
            return;
        const bool begun = base->beginTransaction();
        insertAll(base, users, ids);
        if (!base->commitOrUndo(begun))
            qWarning() << "rights of new channels not stored:" << ids.size();
    });
}
