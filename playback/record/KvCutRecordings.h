#pragma once
// The recordings that the last run left open (a crash, a kill, a power loss:
// KvLocalOpenRecordTable lists them). Their files are finished so that they
// play what reached the disk, then indexed as their kind with the times the
// files hold, as the end of the recording would have indexed them.
#include "KvLocalOpenRecordTable.h"

#include <QDateTime>
#include <QList>
#include <QMap>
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
    // The file was out of reach (missing: its disk not mounted yet, its
    // folder moved away) or could not be finished (a read-only disk): it is
    // left as it is, with its entry and its index row, for a later start.
    bool waits = false;
    QDateTime begin;
    QDateTime end;
    // A download's first to last frame in milliseconds; -1 when not read.
    qint64 playedMs = -1;
};

// What a start-up pass tells the operator, once: the files it recovered
// (cut off, now playing and listed), and the cut files it could not reach or
// finish yet (each told at the first start that misses it).
struct Notice {
    QStringList recovered;
    QStringList waiting;
    // Recovered files told by more than their name, by path: a download cut
    // off holds only part of what it was to fetch, and says how far it got.
    // One listed here and not among the recovered holds nothing to play.
    QMap<QString, QString> toldAs;
    bool isEmpty() const { return recovered.isEmpty() && waiting.isEmpty() && toldAs.isEmpty(); }
};

// Worker thread: finishes each listed file (devBase::repairRecordFile) and
// reads its span; files of other makers are only looked at.
QList<Outcome> finishFiles(const QList<KvLocalOpenRecordTable::Entry> &entries, const SpanRead &read);
// GUI thread: writes each kept file's index row (manual, alarm, schedule) and
// its day mark, drops the rows of schedule files that hold nothing or stay
// under 101 KiB (as their normal end does, and they are not told), and takes
// every entry off the list but those of the files that wait. A file that
// its writer finished after all is indexed, not told.
Notice index(const QList<Outcome> &outcomes);
// GUI thread: a recording that a size split carries on in `next` after
// `ended` (closed, with its span in microseconds). The file that ended is
// indexed as the recording's end would index it, and `next` is listed as
// open in its place, so that a run cut off during any file of a recording
// leaves that file to the next start.
void followSplit(const QString &recording, const QString &ended, const QString &next, quint64 endedStartUs,
                 quint64 endedEndUs);
// Start-up: the device libraries tell every split to followSplit.
void installSplitTracking();
// The file a recording begun as `recording` writes now: the last one a
// size split carried it on in (as followSplit was told), else `recording`.
QString currentFileOf(const QString &recording);
// The recording has ended: its splits are no longer followed.
void forgetSplits(const QString &recording);
// First to last frame of a file of the line's own reader, in milliseconds
// (the span's texts hold whole seconds only); -1 when it cannot be read.
qint64 playedMs(const QString &path);
// The one message that tells the operator which recordings were recovered
// (each by its name, or as `toldAs` tells it) and which wait, and its title.
QString message(const QStringList &recovered, const QStringList &waiting = QStringList(),
                const QMap<QString, QString> &toldAs = QMap<QString, QString>());
QString messageTitle(const QStringList &recovered, const QStringList &waiting);

// A download whose file could not be written any more (its disk full, when
// it has less room left than a recording needs): the notice that says so
// and how far the file got of the span it was to fetch (from, to), in
// h:mm:ss as a download cut off is told. Read the disk before the
// download's end frees what its file held back.
bool diskFull(const QString &filePath);
QString downloadNotWritten(const QString &path, const QDateTime &from, const QDateTime &to, bool full,
                           const SpanRead &read);
// Start-up: the playback backup tasks follow splits and tell a file that
// could not be written through the functions above.
void installBackupNotices();

} // namespace kvcutrec
