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

class QSqlQuery;
class kvDataBase;

class KvLocalAlarmRecordFileInfoTable : public QObject {
    Q_OBJECT
public:
    static constexpr int kDaySearchEvent = 1047; // QLocalPbDataEvent type of the day search's answer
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
    // Closes the channel's open record with the workstation clock and writes it.
    void getChannelToDb(quint64 channelId);
    // Completes the open record with the device's clock; true when it was written.
    bool setWebportDevtimeToDb(quint64 channelId, const QDateTime &deviceTime);
    // Program close: every open record goes into its own day table.
    void getAllToDb();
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

private:
    // Writes (when its file has content) and destroys a closed record.
    void writeAndDelete(KvLocalRecordFileInfo *record);
    void registerChannel(quint64 channelId);

    QMap<quint64, KvLocalRecordFileInfo *> m_channelRecordMap;
};
