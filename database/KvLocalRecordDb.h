#pragma once
// What the record index tables of Local.db share: the time texts, the day
// table names (built only from valid dates, quoted) and their listing.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class KvLocalRecordFileInfo;
class QSqlDatabase;

namespace kvlocalrec {
// "yyyyMMdd hh:mm:ss" in a fixed English locale; a null time is empty text.
QString timeText(const QDateTime &time);
QDateTime timeFromText(const QString &text);
// The client clock as a local date-time.
QDateTime now();
// Identifier quoting of a table name.
QString quoted(const QString &tableName);
// "<base>_<yyyyMMdd>"; empty for an invalid day.
QString dayTableName(const QString &base, const QDate &day);
// The day of "<base>_<8 digits>"; invalid for any other name.
QDate tableDay(const QString &base, const QString &name);
// The day table of a file: its folder must be a valid date of eight digits.
QString fileTableName(const QString &base, const QString &filePath);
// The day tables of a base name in name order (GLOB on eight digits: no
// "<base>S..." or lower-case decoys).
QStringList dayTables(QSqlDatabase &db, const QString &base, bool ascending = true);
// Retention test: 0 days outdates every table, a negative count none, n days
// the tables at least n days old; a name that is no day counts as outdated.
bool outdated(QDate &date, const QString &tableName, int days);
// Whether the path lies below the folder (compared as cleaned paths, whole
// folder names only: "/rec2/x" is not inside "/rec").
bool insideFolder(const QString &path, const QString &folder);
// The file system a path lies on (its root and device), looked up at its
// nearest existing folder; empty when none exists.
QByteArray fileSystemOf(const QString &path);
// Blocking: whether the "Local" database has a table of exactly that name.
bool tableExists(const QString &tableName);
// Blocking: drops the table; whether the statement succeeded.
bool dropTable(const QString &tableName);
// Blocking: sets Lock of the rows with these ids in one transaction; false
// when a statement failed.
bool lockRows(const QString &tableName, const QList<quint64> &ids, bool lock);
// Feeds one reading of the device clock into an open record: the first
// missing of start/end and of save start/save end takes it. True when both
// start and end are known.
bool takeDeviceTime(KvLocalRecordFileInfo &record, const QDateTime &deviceTime);
// Start and end from the file's own span; the save span gets its length.
void applySpan(KvLocalRecordFileInfo &record, const QDateTime &begin, const QDateTime &end);
// The entry of the file `next` that a size split opened at `now` for the
// recording of `ended`: the same channel, device and kind, its own times.
KvLocalRecordFileInfo nextPart(const KvLocalRecordFileInfo &ended, const QString &next, const QDateTime &now);
} // namespace kvlocalrec
