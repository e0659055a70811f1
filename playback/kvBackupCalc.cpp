/*
 * Computes the sizes, texts and time corrections behind downloads and backups. The functions keep
 * no state between calls; those with reference parameters take the requested span in them and hand
 * back the narrowed one. Only the last function acts on another object, the ruler it scrolls.
 * Times of day are QTime values that wrap at midnight, so code that adds or subtracts seconds
 * handles the day's edges separately.
 */
#include "kvBackupCalc.h"

#include "kvTimeRuler.h"

#include <QFileInfo>

namespace kvbackup {

namespace {

constexpr int kSecondsPerDay = 86400;
constexpr int kLastSecond = kSecondsPerDay - 1;
constexpr quint64 kFreeSpaceGiBFrom = 1001;
// Minutes the ruler must show after the play time before the clip fits.
constexpr int kClipMarginMinutes = 31;

double seconds(const QDateTime &a, const QDateTime &b) { return double(a.secsTo(b)); }

} // namespace

// Rejection comes before any write, so a false return leaves begin, end and size as they were.
bool clipRecordToSpan(QDateTime &begin, QDateTime &end, quint32 &size, const QDateTime &spanBegin,
                      const QDateTime &spanEnd)
{
    if (end < begin || !(spanBegin < end) || !(begin < spanEnd))
        return false;
    // The full length is taken before begin and end are overwritten, because the size scales by
    // kept over full length. A record of size 1000 from 10:00 to 11:00, in a span from 10:30 to
    // 12:00, keeps 1800 of 3600 seconds and becomes 500.
    const qint64 whole = begin.secsTo(end);
    const QDateTime from = qMax(begin, spanBegin);
    const QDateTime to = qMin(end, spanEnd);
    size = whole > 0 ? quint32(double(size) * double(from.secsTo(to)) / double(whole)) : 0;
    begin = from;
    end = to;
    return true;
}

quint64 selectFileShare(const QVector<RecordSpan> &files, QDateTime &begin, QDateTime &end, QVector<int> *taken)
{
    quint64 total = 0;
    QDateTime earliest;
    QDateTime latest;
    // begin and end hold the requested span until the loop is over. Narrowing them inside it would
    // drop later files that lie outside the part found so far.
    for (int i = 0; i < files.size(); ++i) {
        const QDateTime &b = files[i].begin;
        const QDateTime &e = files[i].end;
        if (!b.isValid() || !e.isValid() || end < b || e < begin)
            continue;
        const double size = double(files[i].sizeBytes);
        const double length = seconds(b, e);
        QDateTime from;
        QDateTime to;
        double share = 0.0;
        // The cases in order: the file reaches in from before the span, runs on past its end, lies
        // inside it, or covers it. A 600-byte file from 10:00 to 11:00 in a span from 10:45 to
        // 12:00 is the first case: 900 of 3600 seconds, so 150 bytes.
        if (b < begin && !(end < e)) {
            from = begin;
            to = e;
        } else if (begin < b && end < e) {
            from = b;
            to = end;
        } else if (begin < b || e < end) {
            from = b;
            to = e;
        } else {
            from = begin;
            to = end;
        }
        // Tested first because the proportional branch divides by the length.
        if (length <= 0.0)
            share = size; // a file of one instant that lies in the span
        else if (from == b && to == e)
            share = size;
        else
            share = size * seconds(from, to) / length;
        total = quint64(double(total) + share);
        if (taken)
            taken->push_back(i);
        if (!earliest.isValid() || from < earliest)
            earliest = from;
        if (!latest.isValid() || latest < to)
            latest = to;
    }
    if (earliest.isValid())
        begin = earliest;
    if (latest.isValid())
        end = latest;
    return total;
}

QString selectSizeText(double mib, double gibAbove)
{
    if (mib > gibAbove)
        return QString::asprintf("%0.2fG", mib / 1024.0);
    return QString::asprintf("%0.2fM", mib);
}

QString freeSpaceText(quint64 mib)
{
    // 5 gives "05M", 1000 gives "1000M" and 1001 gives "0.98G".
    if (mib < kFreeSpaceGiBFrom)
        return QString::asprintf("%02dM", int(mib));
    // Two decimals in every dialog: whole GiB would show 1001 to 1023 MiB
    // as "00G", as if the disk were full.
    return QString::asprintf("%0.2fG", double(mib) / 1024.0);
}

bool diskSufficient(quint64 freeMib, double selectMib) { return double(freeMib) > selectMib + kDiskReserveMiB; }

EditPair orderAfterStartEdit(const QTime &t, const QTime &startLimit, const QTime &end)
{
    EditPair out{t, end};
    if (startLimit.isValid() && t < startLimit)
        out.start = startLimit;
    // An end of 12:00:00 with a start edited to 12:30:00 gives a start of 11:59:59. An end of
    // 00:00:00 has no earlier second in the day, as addSecs(-1) would wrap to 23:59:59.
    if (!(t < end)) {
        if (end == QTime(0, 0, 0)) {
            out.start = QTime(0, 0, 0);
            out.end = QTime(0, 0, 1);
        } else {
            out.start = end.addSecs(-1);
        }
    }
    return out;
}

EditPair orderAfterEndEdit(const QTime &t, const QTime &endLimit, const QTime &start)
{
    EditPair out{start, t};
    if (endLimit.isValid() && endLimit < t)
        out.end = endLimit;
    // Mirrors the start edit: a start of 23:59:59 has no later second, as addSecs(1) would wrap to
    // 00:00:00.
    if (!(start < t)) {
        if (start == QTime(23, 59, 59)) {
            out.end = QTime(23, 59, 59);
            out.start = QTime(23, 59, 58);
        } else {
            out.end = start.addSecs(1);
        }
    }
    return out;
}

QString freeTargetPath(const QString &path, const std::function<bool(const QString &)> &taken)
{
    if (!taken(path))
        return path;
    const QFileInfo info(path);
    // The complete suffix begins at the first dot of the file name, so "a.tar.gz" becomes
    // "a(1).tar.gz". The loop below ends only when `taken` returns false for some candidate.
    const QString suffix = info.completeSuffix();
    const QString stem = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    for (int n = 1;; ++n) {
        const QString candidate = suffix.isEmpty() ? QStringLiteral("%1(%2)").arg(stem).arg(n)
                                                   : QStringLiteral("%1(%2).%3").arg(stem).arg(n).arg(suffix);
        if (!taken(candidate))
            return candidate;
    }
}

ClipSpan defaultClip(const QTime &t)
{
    const int from = QTime(0, 0, 0).secsTo(t);
    // From 23:30:00 only 1799 seconds remain, and adding 1800 would wrap to 00:00:00, before the
    // start.
    if (kLastSecond - from < kDefaultClipSeconds + 1)
        return {t, QTime(23, 59, 59)};
    return {t, t.addSecs(kDefaultClipSeconds)};
}

int fitRulerToClip(kvTimeRuler &ruler, const QTime &t)
{
    const int playMinute = t.hour() * 60 + t.minute();
    // One unit per step: a whole day is the most any direction can take.
    const int maxSteps = kvTimeRuler::kMinutesPerDay + 1;
    int steps = 0;
    const int endMinute = ruler.endSecond() / 60;
    // With a play time of 10:00 (minute 600), the ruler scrolls later while its end lies before
    // minute 631.
    if (endMinute < playMinute || endMinute - playMinute < kClipMarginMinutes) {
        while (steps < maxSteps) {
            const int e = ruler.endSecond();
            if (e > kLastSecond)
                break;
            ruler.scrollLater();
            ++steps;
            if (ruler.endSecond() == e)
                break; // the ruler cannot move (no unit width yet, or at the day's end)
            if (e / 60 >= playMinute && e / 60 - playMinute >= kClipMarginMinutes)
                break;
        }
    } else if (playMinute * 60 < ruler.startSecond()) {
        while (steps < maxSteps) {
            const int s = ruler.startSecond();
            ruler.scrollEarlier();
            ++steps;
            if (ruler.startSecond() == s)
                break;
            if (playMinute >= s / 60)
                break;
        }
    }
    return steps;
}

} // namespace kvbackup
