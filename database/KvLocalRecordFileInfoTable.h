#pragma once
// The index of the workstation's scheduled recordings ("Local" database): one
// table per day, "TLocalRecordFileInfo_<yyyyMMdd>", named after the day
// folder of the record file. Short-lived access objects; every statement is a
// task on the "Local" worker. The queued searches send their results in the
// answer event, so a caller's list is never written from the worker.
#include "KvLocalRecordDb.h"
#include "KvLocalRecordFileInfo.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class kvDataBase;

// One row update: the new times of the row ID of a day table.
struct RecFileInfo {
    QString tableName;
    quint64 id = 0;
    QDateTime startTime;
    QDateTime endTime;
    QDateTime saveTime;
    QString filePath;
};

class KvLocalRecordFileInfoTable : public QObject {
    Q_OBJECT
public:
    static const char *const kBaseName;              // "TLocalRecordFileInfo"
    static constexpr int kDayFilesEvent = 1047;      // answer of searchRecByDay / searchAllNullRecFile
    static constexpr int kMonthDaysEvent = 1048;     // answer of searchRecByMon
    static constexpr qint64 kMinRepairBytes = 102400; // smaller files are not worth a repair

    // Whether a file is of the line's own record format (the null-file scan
    // repairs only those); by default every existing file is.
    using OwnFormatTest = std::function<bool(const QString &path)>;
    static void setOwnFormatTest(OwnFormatTest test);

    explicit KvLocalRecordFileInfoTable(QObject *parent = nullptr);

    static QString dayTableName(const QDate &day);
    // Empty unless the file's folder is a valid date of eight digits.
    static QString getTableName(const QString &filePath);

    bool isExistingForTableName(const QString &tableName);
    bool addRecordFile(KvLocalRecordFileInfo &record);
    bool updateRecordFile(const RecFileInfo &rec);
    // Every element in one transaction.
    void updateRecordFile(const QList<RecFileInfo> &recs);
    void delRecordFilebyID(const RecFileInfo &rec);
    bool delRecordFileByID(const QString &tableName, const QList<quint64> &ids);
    // Deletes the entry's row from the table of its path; false when that
    // table does not exist.
    bool delRecordFile(const KvLocalRecordFileInfo &entry);
    // Only day tables are dropped.
    bool delTableByName(const QString &tableName);
    bool lockRecordFile(const QDate &day, const QList<quint64> &ids, bool lock);
    QList<KvLocalRecordFileInfo> getAllRecordFilesEx(const QString &tableName);
    // Inside a task already on the worker: every row of a day table by
    // SaveTime (nothing without a connection or for another name).
    static void getAllRecordFiles(QList<KvLocalRecordFileInfo> &records, const QString &tableName, kvDataBase *db);
    // Blocking: fills `record` from the row with that id; unchanged without one.
    void getRecordFileByID(const QString &tableName, quint64 id, KvLocalRecordFileInfo &record);
    // Blocking: the first day table by name, "ASC" the oldest, "DESC" the
    // newest; unchanged without one or for another order.
    void getTableNameList(QString &tableName, const QString &order);
    // Empties the older single table "TLocalRecordFileInfo"; the statement's
    // success.
    bool delAllRecordFiles();

    // Queued searches; each answers the receiver with one QLocalPbDataEvent.
    // Month: type 1048, first = channel, second = day mask (bit d-1: day d has
    // a scheduled, alarm or manual recording whose file exists).
    void searchRecByMon(quint64 channelId, const QDate &from, const QDate &to, QObject *receiver);
    // Day: false (and no event) when begin's day has no table; else type
    // 1047, first = channel, payload = QList<KvLocalRecordFileInfo> of the rows
    // with both times whose SaveStartTime lies in [begin, end). Rows of files
    // that are gone are removed.
    bool searchRecByDay(quint64 channelId, const QDateTime &begin, const QDateTime &end, QObject *receiver);
    // The newest day table's rows with a missing time whose file is of the own
    // format and larger than 102400 bytes: type 1047, first = 0, payload =
    // the rows, event's date = the table's day (null without a table).
    void searchAllNullRecFile(QObject *receiver);
    static int getMonRec(quint64 channelId, const QStringList &tableNames, const QDate &from, const QDate &to,
                         kvDataBase *db);

    // Oldest-file queries of the disk manager (blocking). Locked rows are not
    // listed and clear allUnlocked.
    QString getOldestRecordFile(QList<KvLocalRecordFileInfo> &out, int days, bool &allUnlocked);
    // Only rows of recordings on the disks of the folders (the full record
    // folders) are listed, in those folders or elsewhere on their disks.
    QString getOldestRecordFile(QList<KvLocalRecordFileInfo> &out, int days, const QStringList &folders,
                                bool &allUnlocked);
    static bool bOutdateTable(QDate &date, const QString &tableName, int days);
};
