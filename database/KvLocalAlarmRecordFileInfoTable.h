#pragma once
// The index of the alarm recordings of the workstation ("Local" database):
// one table per day, "TLocalAlarmRecordFileInfo_<yyyyMMdd>", named after the
// day folder that holds the record file. While a channel's alarm recording
// runs, its entry is held here as the channel's open record; it gets its row
// when it is closed, replaced, or at program close.
//
// Table names are only ever built from a valid date (eight digits), quoted,
// or taken from the database's own list; every value is bound.
#include "KvLocalRecordDb.h"
#include "KvLocalRecordFileInfo.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class KvLocalAlarmTable;
class QSqlQuery;
class kvDataBase;

class KvLocalAlarmRecordFileInfoTable : public QObject {
    Q_OBJECT
public:
    static constexpr int kDaySearchEvent = 1047; // QLocalPbDataEvent type of the day search's answer
    static constexpr int kMonthSearchEvent = 1048; // QLocalPbDataEvent type of the month search's answer
    static const char *const kBaseName;          // "TLocalAlarmRecordFileInfo"

    // Reads the time span stored in a record file of the line's own format;
    // false when the file is of another format or cannot be read.
    using SpanReader = std::function<bool(const QString &path, QDateTime &begin, QDateTime &end)>;
    // Enters a channel into the alarm-and-manual schedule list.
    using ChannelRegistrar = std::function<void(quint64 channelId)>;

    explicit KvLocalAlarmRecordFileInfoTable(QObject *parent = nullptr);
    ~KvLocalAlarmRecordFileInfoTable() override;

    static void setSpanReader(SpanReader reader);
    static void setChannelRegistrar(ChannelRegistrar registrar);

    // Day table names. Empty when the day is invalid, or the file's folder is
    // not a date of eight digits.
    static QString dayTableName(const QDate &day);
    static QString getTableName(const QString &filePath);
    static bool isDayTableName(const QString &name);
    // The day of a day table name; invalid for any other name.
    static QDate tableDay(const QString &name);

    bool isExistingForTableName(const QString &tableName);
    // Inserts the record into its day table (made when missing); its id goes
    // to record->id. False when the record has no day table or the insert failed.
    bool addRecordFile(KvLocalRecordFileInfo *record);
    // Sets Lock of the given rows of the day's table; true for an empty list.
    bool lockRecordFile(const QDate &day, const QList<quint64> &ids, bool lock);
    // Deletes the record's row from its day table; false when that table is
    // missing or the statement failed. The record file stays on disk.
    bool delRecordFile(const KvLocalRecordFileInfo &record);
    // Deletes the rows with these ids from a day table; false for an empty
    // list, a missing table or a failed statement.
    bool delRecordFileByID(const QString &tableName, const QList<quint64> &ids);
    // Drops one day table (no other table); the statement's result.
    bool delTableByName(const QString &tableName);
    // The day marks cleared when day tables go (removeFinished); not owned.
    void setDayFlags(KvLocalAlarmTable *flags) { m_flags = flags; }

    // Readers. Every row of a day table in StartTime order, on the worker
    // inside another task (nothing without a connection)...
    static void getAllRecordFiles(QList<KvLocalRecordFileInfo> &records, const QString &tableName, kvDataBase *db);
    // ... and as a blocking task of its own (nothing when the table is missing).
    void getAllRecordFilesEx(QList<KvLocalRecordFileInfo> &records, const QString &tableName);
    // Blocking: fills `record` from the row with that id; unchanged without one.
    void getRecordFileByID(const QString &tableName, quint64 id, KvLocalRecordFileInfo &record);
    // Blocking: the channel's rows of these types whose saving started in
    // [begin, end), in StartTime order.
    void getRecordFileByAlarmType(QList<KvLocalRecordFileInfo> &records, quint64 channelId, const QDateTime &begin,
                                  const QDateTime &end, const QList<quint64> &alarmTypes, const QString &tableName);
    // Blocking: the oldest ("ASC") or newest ("DESC") day table; `tableName`
    // is unchanged for another order or without any day table.
    void getTableNameList(QString &tableName, const QString &order);
    // Blocking: the oldest day table's name, with its rows when it is
    // outdated by `days`; empty without any day table.
    QString getOldestRecordFile(QList<KvLocalRecordFileInfo> &records, int days);
    // Blocking: the oldest outdated day table with rows of files on the
    // file systems of `folders`, those rows in SaveTime order; empty when none.
    QString getOldestRecordFile(QList<KvLocalRecordFileInfo> &records, int days, const QStringList &folders);
    // Queued month search: type 1048 to the receiver, first = channel,
    // second = the mask of the days (bit d-1: day d) from..to that hold a row
    // of the channel. Several months merge their days into one mask.
    void searchRecByMon(quint64 channelId, const QDate &from, const QDate &to, QObject *receiver);
    static int getMonRec(quint64 channelId, const QStringList &tableNames, const QDate &from, const QDate &to,
                         kvDataBase *db);

    // Start-up repair of the old single table: adds SaveStartTime, SaveTime
    // (empty) and Lock (every earlier row locked) where missing.
    static void repairAlarmObjTable(QSqlQuery *query);

    // Open records. Takes the record over as its channel's open record; a
    // record of the same channel that was open is closed and written first.
    // A record without a file path has no file to index: it is deleted; so
    // is, when it closes, a record whose file is missing or empty.
    void AddLocalManualRecordToList(KvLocalRecordFileInfo *record);
    KvLocalRecordFileInfo *openRecord(quint64 channelId) const { return m_channelRecordMap.value(channelId); }
    int openRecordCount() const { return m_channelRecordMap.size(); }
    // A size split: the open record of `ended` is closed and written, and a
    // record of `next` with its channel and alarm type takes its place.
    // False when no open record is of `ended`.
    bool splitFile(const QString &ended, const QString &next);
    // Closes the channel's open record with the workstation clock and writes it.
    void getChannelToDb(quint64 channelId);
    // Completes the open record with the device's clock; true when it was written.
    bool setWebportDevtimeToDb(quint64 channelId, const QDateTime &deviceTime);
    // Program close: every open record goes into its own day table.
    void getAllToDb();
    // Writes the row of a recording that a run left open (its times come
    // from its file), with the channel entered into the schedule list.
    bool storeRecovered(KvLocalRecordFileInfo &record);
    // Start and end from the record file; the save span gets the file's length.
    static void repairFile(KvLocalRecordFileInfo *record);

    // Retention test of a day table relative to today (the client's clock);
    // `date` receives the table's day.
    static bool bOutdateTable(QDate &date, const QString &tableName, int days);
    // The day search of the playback pages: queued; when the day of `begin`
    // has a table, its rows of the channel and types whose SaveStartTime lies
    // in [begin, end) are sent to the receiver in a QLocalPbDataEvent of type
    // 1047 (first = channel, date = begin's day, payload =
    // QList<KvLocalRecordFileInfo>). Rows whose file is gone are removed.
    // False (and no event) when the day has no table.
    bool searchRecByDay(const QList<quint64> &alarmTypes, quint64 channelId, const QDateTime &begin,
                        const QDateTime &end, QObject *receiver);
    // Oldest-first clean-up: removes the rows of the oldest unlocked alarm
    // recordings on the file system of `folder` in the oldest day table
    // outdated by `days` that has any; today's table gives at most `limit`
    // rows. Returns the paths whose rows were removed.
    QStringList deleteOldestRecordFile(int days, const QString &folder, int limit);

signals:
    // Day tables that were deleted: their days lose the alarm marks.
    void removeFinished(const QStringList &tableNames);

private:
    void clearDayMarks(const QStringList &tableNames);
    // Writes (when its file has content) and destroys a closed record.
    void writeAndDelete(KvLocalRecordFileInfo *record);
    void registerChannel(quint64 channelId);

    QMap<quint64, KvLocalRecordFileInfo *> m_channelRecordMap;
    KvLocalAlarmTable *m_flags = nullptr;
};
