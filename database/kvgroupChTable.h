#pragma once
#include "KvDbRecords.h"

#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QObject>

#include <functional>

class QSqlQuery;
class kvDataBase;

// Table TGroupChannel of "base": one row per channel shown in a group.
class kvgroupChTable : public QObject
{
    Q_OBJECT
public:
    explicit kvgroupChTable(QObject *parent = nullptr);

    bool addChannel(KvChannelRecord &channel);
    static bool addChannel(KvChannelRecord &channel, kvDataBase *db);
    bool addChannel(QList<KvChannelRecord *> &channels);
    // Posted; replies 1032 / 4 with the first channel's GroupID as text.
    // `alongside` runs in the same transaction after the inserts (with the
    // channels, those stored having their row IDs): a refused commit keeps
    // neither its writes nor the rows.
    void addChannels(QList<KvChannelRecord *> &channels, QObject *receiver,
                     std::function<void(kvDataBase *, const QList<KvChannelRecord *> &)> alongside = {});
    static bool addChannels(quint64 deviceId, quint64 groupId, kvDataBase *db, QList<KvChannelRecord *> &channels);
    bool modChannel(KvChannelRecord &channel);
    void modChannels(QList<KvChannelRecord *> &channels, QObject *receiver);
    bool delChannel(quint64 id);
    void delChannels(QList<quint64> &ids, QObject *receiver);
    static bool delChannels(QList<quint64> &ids, kvDataBase *db, QObject *receiver);
    // Posted; replies 1032 / 3. Both maps must outlive the job.
    void getChannel(QMap<quint64, KvChannelRecord *> &channels,
                    QMap<quint64, QMultiMap<quint64, KvChannelRecord *>> &byDevice, QObject *receiver, quint64 id);
    // Earlier client's channels ("tolva security") and their copy with their own IDs.
    void getOldChannels(QList<KvChannelRecord *> &channels);
    void addOldChannels(QList<KvChannelRecord *> &channels, int newGroupId);
    static void repairChTable(QSqlQuery *query);
};
