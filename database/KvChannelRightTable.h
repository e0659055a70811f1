#pragma once
#include "KvDbRecords.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <functional>

class kvDataBase;
class KvUser;

// Eight rights of one account on one channel (group-channel ID).
class KvChannelRight : public QObject
{
    Q_OBJECT
public:
    explicit KvChannelRight(QObject *parent = nullptr);
    KvChannelRight(const KvChannelRight &other);
    KvChannelRight(const KvChannelRight &other, QObject *parent);
    void initDefaultRight(qint64 userId, qint64 groupChannelId);
    void initSuperRight(qint64 userId, qint64 groupChannelId);

    qint64 UserID = -1;
    qint64 GroupChannelID = -1;
    bool LiveView = true;
    bool PTZControl = true;
    bool Capture = true;
    bool Record = true;
    bool Playback = true;
    bool DownloadRecord = true;
    bool RemoteRecord = true;
    bool LocalPlayBack = true;

private:
    void copyFrom(const KvChannelRight &other);
};

// Table TChannelRight of "base".
class KvChannelRightTable : public QObject
{
    Q_OBJECT
public:
    explicit KvChannelRightTable(QObject *parent = nullptr);

    QMap<quint64, KvChannelRight *> getChannelRights(KvUser *user);
    void setChannelRights(QMap<quint64, KvChannelRight *> &rights);
    void InsertChannelRights(QMap<quint64, KvChannelRight *> &rights);
    void deleteUserRights(qint64 userId);
    // Inserts each right with `userId` on the caller's job and transaction
    // (the worker's thread); false at the first row that could not be
    // written.
    static bool insertRights(kvDataBase *db, const QList<KvChannelRight *> &rights, qint64 userId);
    static void InsertForAddChannel(KvChannelRecord &channel, kvDataBase *db);
    static void InsertForAddChannels(QList<KvChannelRecord *> &channels, kvDataBase *db);
    // Every listed account gets all rights on every listed channel.
    void InsertOldForAddChannels(QList<KvChannelRecord *> channels, QList<KvUser *> users);

    // Installed by the account layer: the IDs of every local account, and the
    // current user's rights object that takes new records (on the worker
    // thread; the sink owns the record).
    static void setAccountSource(std::function<QList<qint64>()> source);
    static void setRightSink(std::function<void(quint64, KvChannelRight *)> sink);
};
