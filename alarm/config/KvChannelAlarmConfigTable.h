#pragma once
// Table TChannelAlarmConfig of Alarm.db: loading, default rows for new
// channels and devices, saving, deleting, and the repair and migration of
// older tables at start. Everything runs on the "Alarm" database worker.
#include "KvChannelAlarmConfig.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSharedPointer>

#include <functional>

class kvDataBase;
class QSqlQuery;

// Where the table's results go (the channel alarm model); called on the
// database worker thread.
class KvChannelAlarmSink {
public:
    virtual ~KvChannelAlarmSink() = default;
    // New or loaded records; the sink owns them.
    virtual void addAlarmConfigs(const QList<KvChannelAlarmConfig *> &records) = 0;
    // Owners whose rows were deleted.
    virtual void delAlarmConfigs(const QList<quint64> &ids, bool isChannel) = 0;
    virtual void modifyAlarmConfigs(bool ok) = 0;
};

class KvChannelAlarmConfigTable : public QObject {
    Q_OBJECT
public:
    // A channel to give a default record: (channel id, device id).
    using ChannelRef = QPair<quint64, quint64>;
    static constexpr int kLoadedEvent = 1061;
    static constexpr int kQueryOperation = 3;

    explicit KvChannelAlarmConfigTable(QObject *parent = nullptr);

    // The model's entry points; null (no model) skips the hand-overs.
    static void setSink(KvChannelAlarmSink *sink);
    static KvChannelAlarmSink *sink();
    // The channels of every device that gets default records after the table
    // was re-created (read on the database worker when the load runs).
    static void setChannelSource(std::function<QList<ChannelRef>()> source);

    // Posts the load; the receiver gets event 1061 (query) when it has run.
    void getAllChannelAlarmConfigs(QObject *receiver);
    // Posts one save of these copies (made on the GUI thread) of the modified records.
    void modifyChannelAlarmConfig(const QList<QSharedPointer<KvChannelAlarmConfig>> &copies);
    void delChannelAlarmConfig(quint64 id, bool isChannel);
    void delChannelAlarmConfig(const QList<quint64> &ids, bool isChannel);

    // On the database worker.
    static QList<KvChannelAlarmConfig *> loadAll(kvDataBase *db, bool *ok = nullptr);
    // Default records for the channels and, once each, their devices; owners
    // that already have a row of that level are skipped. Hands them to the sink.
    static QList<KvChannelAlarmConfig *> addAlarmConfig(kvDataBase *db, const QList<ChannelRef> &channels);
    static KvChannelAlarmConfig *addChannelAlarmConfig(kvDataBase *db, quint64 ownerId, bool isChannel);
    static bool saveAll(kvDataBase *db, const QList<QSharedPointer<KvChannelAlarmConfig>> &copies);
    // Ids whose rows were deleted.
    static QList<quint64> deleteOwners(kvDataBase *db, const QList<quint64> &ids, bool isChannel);
    // Creates, repairs and migrates the table in one transaction; keeps every stored setting.
    static bool repairAlarmObjTable(kvDataBase *db);
    // The table was created (or rebuilt) during this run.
    static bool repairFlag();
    static void resetRepairFlagForTest();

    // Stored encodings.
    static QByteArray uint128TobyteArray(const big_uint &set);
    static big_uint byteArrayTouint128(const QByteArray &bytes);
    static QString ListToString(const QList<quint64> &list);
    static QList<quint64> StringToList(const QString &text);
    static QString ListToStringByLevel(const QList<quint8> &list);
    // Missing (or NULL) parts read as missingValue: 0 for levels, 1 for shown flags.
    static QList<quint8> StringToListByLevel(const QString &text, quint8 missingValue = 0);
};
