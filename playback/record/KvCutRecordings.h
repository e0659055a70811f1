#pragma once
// The recordings that the last run left open (a crash, a kill, a power loss:
// KvLocalOpenRecordTable lists them). Their files are finished so that they
// play what reached the disk, then indexed as their kind with the times the
// files hold, as the end of the recording would have indexed them.
#include "KvLocalOpenRecordTable.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kvcutrec {

// A file's span, as repairRecFile reads it.
using SpanRead = std::function<bool(const QString &path, QDateTime &begin, QDateTime &end)>;

struct Outcome {
    KvLocalOpenRecordTable::Entry entry;
    bool kept = false; // the file plays: its span was read
    // The file was cut off: it had to be finished, or its format cannot
    // tell (the private format is read to its last whole frame as it is).
    bool cut = false;
    QDateTime begin;
    QDateTime end;
};

// Worker thread: finishes each listed file (devBase::repairRecordFile) and
// reads its span; files of other makers are only looked at.
QList<Outcome> finishFiles(const QList<KvLocalOpenRecordTable::Entry> &entries, const SpanRead &read);
// GUI thread: writes each kept file's index row (manual, alarm, schedule) and
// its day mark, drops the rows of schedule files that hold nothing, and
// takes every entry off the list. Returns the paths of the files kept that
// were cut off (a file that its writer finished after all is indexed, not
// told).
QStringList index(const QList<Outcome> &outcomes);
// GUI thread: a recording that a size split carries on in `next` after
// `ended` (closed, with its span in microseconds). The file that ended is
// indexed as the recording's end would index it, and `next` is listed as
// open in its place, so that a run cut off during any file of a recording
// leaves that file to the next start.
void followSplit(const QString &recording, const QString &ended, const QString &next, quint64 endedStartUs,
                 quint64 endedEndUs);
// Start-up: the device libraries tell every split to followSplit.
void installSplitTracking();
// The one message that tells the operator which recordings were recovered,
// and its title.
QString message(const QStringList &paths);
QString messageTitle();

} // namespace kvcutrec
