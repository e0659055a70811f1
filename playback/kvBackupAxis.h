#pragma once
// The time axis of the backup page's ruler, without a widget: which date is
// shown, how many pixels a day takes at each of six zoom steps, where 00:00
// lies, and the conversions between a pixel column and a date-time that the
// ruler, its channel rows and its selection lines share. The visible span
// runs from column 120 to width - 120, both included.
#include <QDate>
#include <QDateTime>
#include <QRectF>

class kvBackupAxis {
public:
    static constexpr int kMargin = 120;
    static constexpr int kMaxRuleType = 5;
    static constexpr int kRowRectHeight = 50;

    kvBackupAxis();

    int width() const { return m_width; }
    QDate currentDate() const { return m_date; }
    int offset() const { return m_offset; }
    int dayWidth() const { return m_dayWidth; }
    int ruleType() const { return m_ruleType; }
    int interval() const { return m_interval; }          // minutes between ticks
    int ticksPerDay() const { return m_ticks; }
    int span() const { return m_width - 2 * kMargin; }

    // Column of a date-time (64-bit intermediates, truncating toward zero);
    // nothing is clipped.
    int column(const QDateTime &t) const;
    // Date-time of a column; invalid outside the visible span.
    QDateTime dateTimeAt(int x) const;
    bool isShown(int x) const { return x >= kMargin && x <= m_width - kMargin; }
    double halfTick() const { return m_ticks > 0 ? double(m_dayWidth) / (2.0 * m_ticks) : 0.0; }
    // The rectangle of a record from begin to end, cut at the margins; false
    // when it lies wholly outside the visible span.
    bool rectOf(const QDateTime &begin, const QDateTime &end, QRectF &rect) const;

    // A new width (the scale stays, the same part of the day stays in view).
    void setWidth(int width);
    // Shows the whole day at zoom step 0.
    void setCurrentDate(const QDate &date);
    // Zoom step (outside 1..5 uses the interval of step 0); an anchor keeps
    // its column through the change when valid.
    void setRuleType(int type, const QDateTime &anchor = QDateTime());
    bool zoomFiner(const QDateTime &anchor = QDateTime());
    bool zoomCoarser(const QDateTime &anchor = QDateTime());
    void stepEarlier();   // one tick: earlier times come into view
    void stepLater();
    void move(int dx);    // offset += dx

private:
    void applyRule(int type);
    void adapt(int factor, const QDateTime &anchor);
    void normalise();

    int m_width = 0;
    QDate m_date;
    int m_offset = 0;
    int m_savedOffset = 0;
    int m_lastSpan = -1;
    int m_dayWidth = 0;
    int m_scale = 1;
    int m_interval = 120;
    int m_ticks = 12;
    int m_ruleType = 0;
};
