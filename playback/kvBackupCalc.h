#pragma once
// The arithmetic of downloads and backups, without widgets: the share of
// record files that falls into a span (with the span narrowed to what is
// recorded), the size and free-space texts of the download dialogs, the
// ordering of the two time edits of a cut, free target names, and the
// default clip of the time line with the ruler scrolled to fit it.
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVector>

#include <functional>

class kvTimeRuler;

namespace kvbackup {

constexpr double kBytesPerMiB = 1048576.0;
// Free space must exceed the selection by this many MiB.
constexpr double kDiskReserveMiB = 10.0;

// One record file as the share computation sees it.
struct RecordSpan {
    QDateTime begin;
    QDateTime end;
    quint64 sizeBytes = 0;
};

// Bytes of the files that fall into [begin, end]: a file is taken when it
// touches the span (one instant is enough) and counted by the recorded
// part inside it, in proportion to its length. A file of no length counts
// whole (its instant lies in the span, or it would not be taken). begin and
// end narrow to the first and last recorded moment inside the span when
// anything was taken. `taken` receives the indexes of the taken files.
quint64 selectFileShare(const QVector<RecordSpan> &files, QDateTime &begin, QDateTime &end,
                        QVector<int> *taken = nullptr);

// Clips a found record to the search span [spanBegin, spanEnd]: false when
// its end lies before its begin or it does not overlap the span (touching
// one bound is not enough). Otherwise the bounds are narrowed to the span
// and the size scaled to the part kept (0 for a record of no length).
bool clipRecordToSpan(QDateTime &begin, QDateTime &end, quint32 &size, const QDateTime &spanBegin,
                      const QDateTime &spanEnd);

// Selected size: "%0.2fG" of MiB / 1024 above the threshold, else "%0.2fM".
constexpr double kFileDialogGiBAbove = 900.0;
constexpr double kCutDialogGiBAbove = 1000.0;
QString selectSizeText(double mib, double gibAbove);
// Free space: "%02dM" below 1001 MiB, else "%0.2fG" of MiB / 1024.
QString freeSpaceText(quint64 mib);
// Free space is enough when it exceeds the selection by more than 10 MiB.
bool diskSufficient(quint64 freeMib, double selectMib);

// The two time edits of a cut after one of them changed to t: the start
// stays before the end and within its bound (an invalid bound is no
// bound). Where keeping the order would wrap across midnight, the edited
// end stays at the day's edge and the other edit moves instead.
struct EditPair {
    QTime start;
    QTime end;
};
EditPair orderAfterStartEdit(const QTime &t, const QTime &startLimit, const QTime &end);
EditPair orderAfterEndEdit(const QTime &t, const QTime &endLimit, const QTime &start);

// `path` when `taken` says it is free, else "<name>(n).<suffix>" with the
// smallest n from 1 that is free.
QString freeTargetPath(const QString &path, const std::function<bool(const QString &)> &taken);

// The default clip of the time line: from t for thirty minutes, ending at
// 23:59:59 at the latest.
constexpr int kDefaultClipSeconds = 1800;
struct ClipSpan {
    QTime start;
    QTime end;
};
ClipSpan defaultClip(const QTime &t);

// Scrolls the ruler one unit at a time until the default clip from t fits:
// forward while its end lies less than 31 minutes after t, back while its
// start lies after t. Stops at the day's edges and when a step moves
// nothing; returns the number of steps taken.
int fitRulerToClip(kvTimeRuler &ruler, const QTime &t);

} // namespace kvbackup
