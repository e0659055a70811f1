/*
 * Works out which stretch of time the pop-up plays and where its picker dialog opens. spanForTag
 * fills a Span; widenBack and widenForward then move only its begin or end and take limit and day
 * from the tag's own ends, which stay as set.
 */
#include "kvPopupSpan.h"

namespace kvpopup {

Span spanForTag(const QDateTime &begin, const QDateTime &end)
{
    Span s;
    s.tagBegin = begin;
    // A point in time without an end is a tag of no length.
    s.tagEnd = end.isValid() ? end : begin;
    if (begin != end && end.isValid()) {
        s.begin = begin;
        s.end = end;
        return s;
    }
    // A tag at 00:00:10 would begin at 23:59:40 the day before; it is held at 00:00:00 and ends at
    // 00:00:40.
    s.begin = begin.addSecs(-kJumpSeconds);
    if (s.begin.date() != begin.date())
        s.begin = QDateTime(begin.date(), QTime(0, 0, 0));
    s.end = begin.addSecs(kJumpSeconds);
    if (s.end.date() != begin.date())
        s.end = QDateTime(begin.date(), QTime(23, 59, 59));
    return s;
}

bool clipToSpan(const Span &span, QDateTime &begin, QDateTime &end)
{
    // A record that only touches an edge shares no playing time and is refused with its times
    // unchanged.
    if (end <= span.begin || begin >= span.end)
        return false;
    if (begin <= span.begin)
        begin = span.begin;
    if (end >= span.end)
        end = span.end;
    return true;
}

bool canJumpBack(const QTime &spanBegin, const QTime &current)
{
    return spanBegin.secsTo(current) >= kBackMarginSeconds;
}

bool canJumpForward(const QTime &current, const QTime &spanEnd, int margin)
{
    return current.secsTo(spanEnd) > margin;
}

bool widenBack(Span &span)
{
    QDateTime begin = span.begin.addSecs(-kJumpSeconds);
    // With the tag's end at 10:00:30, a begin of 09:50:30 is 600 s away and passes; 09:50:00 would
    // be 630 s and is refused.
    if (begin.secsTo(span.tagEnd) >= kMaxSpanSeconds)
        return false;
    if (begin.date() != span.tagEnd.date())
        begin = QDateTime(span.tagEnd.date(), QTime(0, 0, 0));
    span.begin = begin;
    return true;
}

bool widenForward(Span &span, const QTime &current)
{
    const int step = current.secsTo(span.end.time()) < kNearEndSeconds ? kNearEndWidenSeconds : kJumpSeconds;
    QDateTime end = span.end.addSecs(step);
    if (span.tagBegin.secsTo(end) >= kMaxSpanSeconds)
        return false;
    if (end.date() != span.tagBegin.date())
        end = QDateTime(span.tagBegin.date(), QTime(23, 59, 59));
    span.end = end;
    return true;
}

QPoint pickerPosition(const QRect &holder, int dialogHeight, const QRect &available)
{
    constexpr int kEdgeInset = 3;
    QPoint p(holder.left(), holder.bottom() - dialogHeight);
    const QRect area = available.adjusted(0, 0, -kEdgeInset, -kEdgeInset);
    if (!area.contains(p)) {
        // qMax keeps the upper bound from falling below 0, the lower bound given to qBound.
        p.setX(qBound(0, p.x(), qMax(0, area.right())));
        p.setY(qBound(0, p.y(), qMax(0, area.bottom())));
    }
    return p;
}

} // namespace kvpopup
