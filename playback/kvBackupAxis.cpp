/*
 * Maps between time and pixel columns on a day axis that can be zoomed and dragged. The state is a
 * base date, the width of one day and a pixel offset; the rule type picks the tick interval and,
 * through it, the scale. Changes of scale or width go through adapt(), and moves end in
 * normalise(), which turns whole days of offset into a change of date.
 */
#include "kvBackupAxis.h"

namespace {

constexpr qint64 kSecondsPerDay = 86400;
constexpr int kMinutesPerDay = 1440;
constexpr int kCoarsestInterval = 120;

int intervalOf(int type)
{
    switch (type) {
    case 1: return 60;
    case 2: return 30;
    case 3: return 15;
    case 4: return 10;
    case 5: return 5;
    default: return kCoarsestInterval;
    }
}

} // namespace

kvBackupAxis::kvBackupAxis() : m_date(QDate::currentDate()) { adapt(1, QDateTime()); }

int kvBackupAxis::column(const QDateTime &t) const
{
    const qint64 secs = QDateTime(m_date, QTime(0, 0, 0)).secsTo(t);
    return int(secs * m_dayWidth / kSecondsPerDay + m_offset + kMargin);
}

QDateTime kvBackupAxis::dateTimeAt(int x) const
{
    if (!isShown(x) || m_dayWidth <= 0)
        return QDateTime();
    const qint64 secs = (qint64(x - m_offset) * kSecondsPerDay - qint64(kMargin) * kSecondsPerDay) / m_dayWidth;
    return QDateTime(m_date, QTime(0, 0, 0)).addSecs(secs);
}

// Clips the period to the visible axis and returns false, leaving rect untouched, when it lies
// wholly to one side.
bool kvBackupAxis::rectOf(const QDateTime &begin, const QDateTime &end, QRectF &rect) const
{
    const QDateTime base(m_date, QTime(0, 0, 0));
    const double right0 = double(m_width - kMargin);
    double left = m_dayWidth * (double(base.secsTo(begin)) / kSecondsPerDay) + m_offset + kMargin;
    if (left < kMargin)
        left = kMargin;
    else if (left > right0)
        return false;
    double right = m_dayWidth * (double(base.secsTo(end)) / kSecondsPerDay) + m_offset + kMargin;
    if (right > right0)
        right = right0;
    else if (right < kMargin)
        return false;
    rect = QRectF(left, 0, right - left, kRowRectHeight);
    return true;
}

void kvBackupAxis::setWidth(int width)
{
    m_width = width;
    adapt(-1, QDateTime());
}

void kvBackupAxis::setCurrentDate(const QDate &date)
{
    adapt(1, QDateTime());
    m_date = date;
    // Both offsets are cleared before the last adapt(), or a leftover shift would carry over to
    // the new date.
    m_offset = 0;
    m_savedOffset = 0;
    applyRule(0);
    adapt(1, QDateTime());
}

void kvBackupAxis::applyRule(int type)
{
    m_ruleType = type;
    m_interval = intervalOf(type);
    m_ticks = kMinutesPerDay / m_interval;
}

void kvBackupAxis::setRuleType(int type, const QDateTime &anchor)
{
    applyRule(type);
    // The scale follows the interval: type 3 has 15 minutes, so 96 ticks a day and a day 120 / 15
    // = 8 spans wide.
    adapt(kCoarsestInterval / m_interval, anchor);
}

bool kvBackupAxis::zoomFiner(const QDateTime &anchor)
{
    if (m_ruleType >= kMaxRuleType)
        return false;
    setRuleType(m_ruleType + 1, anchor);
    return true;
}

bool kvBackupAxis::zoomCoarser(const QDateTime &anchor)
{
    if (m_ruleType <= 0)
        return false;
    setRuleType(m_ruleType - 1, anchor);
    return true;
}

void kvBackupAxis::stepEarlier()
{
    if (m_ticks > 0)
        m_offset += m_dayWidth / m_ticks;
    normalise();
}

void kvBackupAxis::stepLater()
{
    if (m_ticks > 0)
        m_offset -= m_dayWidth / m_ticks;
    normalise();
}

void kvBackupAxis::move(int dx)
{
    m_offset += dx;
    normalise();
}

// A factor of -1 means a new width at the same scale. A valid anchor keeps its column: if noon
// moves from 400 to 800 as the day doubles from 800 to 1600, the offset drops by 400. Otherwise
// the saved offset grows with the span.
void kvBackupAxis::adapt(int factor, const QDateTime &anchor)
{
    int anchorColumn = -1;
    const bool anchored = factor != -1 && anchor.isValid();
    if (factor != -1) {
        m_scale = factor;
        if (anchored)
            anchorColumn = column(anchor);
    }
    const int s = span();
    if (m_lastSpan < 0)
        m_lastSpan = s;
    m_dayWidth = s * m_scale;
    if (anchored)
        m_offset += anchorColumn - column(anchor);
    else if (m_lastSpan > 0)
        m_offset = int(qint64(s) * m_savedOffset / m_lastSpan);
    normalise();
}

void kvBackupAxis::normalise()
{
    // Without a width there is no day to wrap into.
    if (m_dayWidth > 0) {
        // With a day of 1000 pixels, an offset of 2500 moves the date back two days and leaves
        // 500; -2500 moves it two days on and leaves -500.
        m_date = m_date.addDays(-(m_offset / m_dayWidth));
        m_offset %= m_dayWidth;
    }
    m_savedOffset = m_offset;
    m_lastSpan = span();
}
