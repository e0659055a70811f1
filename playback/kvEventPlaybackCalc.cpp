/*
 * Pure calculations for the event page: nothing here keeps state or touches a widget. Pages count
 * from 1, while the row bounds made from them count from 0 and exclude their end. Spans are
 * clipped by calendar day first and by time of day only on the border days. Lock requests and
 * replies identify a recording by its pair of ids, so acceptedLocks can be matched against the
 * keys given to lockRequestBody.
 */
#include "kvEventPlaybackCalc.h"

#include <QJsonArray>

namespace kveventpb {

int pageCount(int n)
{
    // Rounds up: 40 results give 59 / 20 = 2 pages, 41 give 60 / 20 = 3.
    return n <= 0 ? 0 : (n + kRowsPerPage - 1) / kRowsPerPage;
}

QPair<int, int> pageBounds(int n, int page)
{
    if (n <= 0 || page < 1)
        return {0, 0};
    // Multiplied in 64 bits, so a huge page number cannot overflow. Page 3 of 45 results gives
    // {40, 45}; a page past the end gives the empty range {45, 45}.
    const qint64 first = qint64(page - 1) * kRowsPerPage;
    if (first >= n)
        return {n, n};
    return {int(first), int(qMin<qint64>(n, first + kRowsPerPage))};
}

QString normalizedPageText(const QString &text, int pages)
{
    if (pages < 1)
        return text;
    bool ok = false;
    // Text too large for 64 bits fails the conversion and so becomes "1", not the last page.
    const qlonglong page = text.toLongLong(&ok);
    if (!ok || page < 1)
        return QStringLiteral("1");
    if (page > pages)
        return QString::number(pages);
    return text;
}

PageJump pageFromField(const QString &text, int pages)
{
    if (pages < 1)
        return {0, kMsgNoPages};
    bool ok = false;
    const qlonglong page = text.toLongLong(&ok);
    if (!ok || page < 1 || page > pages)
        return {0, kMsgBadPage};
    // The cast cannot lose digits, since page lies between 1 and pages.
    return {int(page), 0};
}

bool clipToSearch(QDateTime &start, QDateTime &end, const QDateTime &spanFrom, const QDateTime &spanTo)
{
    const QDate first = spanFrom.date();
    const QDate last = spanTo.date();
    // Compares days only, and leaves start and end untouched when it returns false.
    if (!start.isValid() || !end.isValid() || first > end.date() || last < start.date())
        return false;
    const QDate startDay = start.date();
    if (startDay < first)
        start = QDateTime(end.date(), QTime(0, 0, 0));
    // With a span of 10:00 to 12:00 on one day, a record from 09:50 to 12:30 becomes 10:00 to
    // 12:00.
    if (startDay == first && start.time() < spanFrom.time())
        start.setTime(spanFrom.time());
    if (end.date() == last && end.time() >= spanTo.time())
        end.setTime(spanTo.time());
    return true;
}

QPair<QDateTime, QDateTime> playSpan(const QDateTime &start, const QDateTime &end)
{
    // Each end is held to its own day, so a record over midnight keeps both days. A start at 00:05
    // would move to 23:55 of the day before and is set to 00:00:00 instead.
    QDateTime from = start.addSecs(-kPlayMarginSeconds);
    if (from.date() != start.date())
        from = QDateTime(start.date(), QTime(0, 0, 0));
    QDateTime to = end.addSecs(kPlayMarginSeconds);
    if (to.date() != end.date())
        to = QDateTime(end.date(), QTime(23, 59, 59));
    return {from, to};
}

QString localRecordTypeLetters(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("M");
    case 1:
        return QStringLiteral("I");
    case 5: case 6: case 7: case 10: case 11: case 12: case 14:
    case 18: case 19: case 20: case 21: case 22: case 23: case 46: case 47:
        return QStringLiteral("S");
    case 8:
        return QStringLiteral("P");
    case 36:
        return QStringLiteral("TF");
    case 37:
        return QStringLiteral("TP");
    case 38:
        return QStringLiteral("TL");
    case 39:
        return QStringLiteral("TM");
    case 40:
        return QStringLiteral("C");
    default:
        return QStringLiteral("N");
    }
}

QJsonObject lockRequestBody(const QList<LockKey> &records, bool lock)
{
    QJsonArray list;
    // The ids travel as JSON doubles, which hold whole numbers exactly up to 2^53.
    for (const LockKey &r : records)
        list.append(QJsonObject{{QStringLiteral("disk_event_id"), double(r.diskEventId)},
                                {QStringLiteral("record_id"), double(r.recordId)},
                                {QStringLiteral("lock"), lock}});
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")},
                       {QStringLiteral("data"), QJsonObject{{QStringLiteral("record"), list}}}};
}

QList<LockKey> acceptedLocks(const QJsonObject &reply)
{
    QList<LockKey> out;
    // A missing or mistyped level reads as empty, so a malformed reply yields no accepted records.
    const QJsonArray result = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("result")).toArray();
    for (const QJsonValue &v : result) {
        const QJsonObject e = v.toObject();
        // Only a JSON true accepts: "true" as text or 1 does not.
        if (e.value(QStringLiteral("res")) != QJsonValue(true))
            continue;
        const QJsonValue rid = e.value(QStringLiteral("record_id"));
        const QJsonValue did = e.value(QStringLiteral("disk_event_id"));
        if (!rid.isDouble() || !did.isDouble())
            continue;
        out.append(LockKey{qint64(did.toDouble()), qint64(rid.toDouble())});
    }
    return out;
}

LocalLockOutcome localLockOutcome(bool ordinaryOk, bool alarmOk, bool hasOrdinary)
{
    LocalLockOutcome o;
    if (!ordinaryOk && !alarmOk) {
        o.messages << kMsgLockFailed;
        return o;
    }
    // Without ordinary records, a failed alarm store means the whole operation failed, even if the
    // ordinary store reported success.
    if (!alarmOk && !hasOrdinary) {
        o.messages << kMsgLockFailed;
        return o;
    }
    // At most one store has failed from here on, so kMsgOneStoreFailed is added once at most, and
    // the manual rows change in either case.
    o.ordinaryRows = ordinaryOk;
    if (!ordinaryOk)
        o.messages << kMsgOneStoreFailed;
    o.alarmRows = alarmOk;
    if (!alarmOk)
        o.messages << kMsgOneStoreFailed;
    o.manualRows = true;
    if (ordinaryOk && alarmOk)
        o.messages << kMsgLockDone;
    return o;
}

} // namespace kveventpb
