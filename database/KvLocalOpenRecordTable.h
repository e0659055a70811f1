#pragma once
// The recordings being written on the workstation, one row each in
// "TLocalOpenRecordFile" ("Local" database). A recording's index row gets
// its times (manual and alarm recordings: the row itself) only when the
// recording ends, so a run that ends without it (a crash, a kill, a power
// loss) leaves the files unlisted and, for MP4, unplayable. The next start
// finds them here, finishes their files and indexes them with the times the
// files hold (repairRecFile).
#include "KvLocalRecordFileInfo.h"

#include <QList>
#include <QString>

#include <functional>

class QObject;
class kvDataBase;

class KvLocalOpenRecordTable {
public:
    static const char *const kTableName; // "TLocalOpenRecordFile"

    // What the file is indexed as when it is found after a cut.
    enum Kind {
        ManualRecord = 1,   // a row of TLocalManualRecordFileInfo
        AlarmRecord = 2,    // a row of its day's TLocalAlarmRecordFileInfo table (alarm clips too)
        ScheduleRecord = 3, // the times of its row (rowTable, rowId) of TLocalRecordFileInfo_<day>
        DownloadFile = 4,   // no row: a clip or backup the local file search finds by its folder;
                            // the record's start and end are the span it downloads
    };

    struct Entry {
        qint64 id = 0;
        Kind kind = DownloadFile;
        KvLocalRecordFileInfo record; // the index row as far as it is known at the start
        QString rowTable;
        quint64 rowId = 0;
        // A start could not reach or finish its file, and said so: later
        // starts that still cannot stay silent about it.
        bool toldWaiting = false;
    };

    // Queued on the "Local" worker: the recording of `record.path` begins
    // (a row of the same file is replaced) ...
    static void add(Kind kind, const KvLocalRecordFileInfo &record, const QString &rowTable = QString(),
                    quint64 rowId = 0);
    // ... and has ended (its index row is written); the files a size split
    // continued it in go with it.
    static void remove(const QString &path);
    // Queued: the recording begun as `recording` goes on in the file `next`
    // after `ended` (a size split): `next` takes over the row of `ended`,
    // which was finished. Nothing happens for a file that is not listed.
    static void split(const QString &recording, const QString &ended, const QString &next);
    // Blocking: every recording still listed, oldest first.
    static QList<Entry> all();
    // Queued: the same, handed to `done` on the thread of `receiver` (not
    // when it is gone by then).
    static void all(QObject *receiver, std::function<void(const QList<Entry> &)> done);
    // Blocking: removes the rows with these ids.
    static void removeIds(const QList<qint64> &ids);
    // Blocking: the operator was told that these wait for a later start.
    static void markToldWaiting(const QList<qint64> &ids);

private:
    static QList<Entry> read(kvDataBase *db);
};
