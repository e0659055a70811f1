/*
 * getTime turns a date into the calendar period around it, with one label per day, month or hour.
 * The value axis is built in two steps: valueAxis uses computeOrdinate to choose a round top and
 * step for the largest value, and applyValueAxis puts the result on a plot.
 */
#include "kvStatisticsPeriod.h"

#include "KvDate.h"
#include "kvStatisticsChart.h"

#include <cmath>
#include <limits>

#include <qwt_plot.h>
#include <qwt_text.h>

namespace kvstats {

namespace {
const QTime kDayStart(0, 0, 0);
const QTime kDayEnd(23, 59, 59);
constexpr int kHoursPerDay = 24;
constexpr int kDaysPerWeek = 7;
constexpr int kMonthsPerYear = 12;
constexpr int kMonthsPerQuarter = 3;
// Above this top the axis writes its numbers itself instead of from a list.
constexpr int kMostAxisLabels = 100000;

// Labels each tick with its rounded value, looking like DistroScaleDraw.
class NumberScaleDraw : public DistroScaleDraw {
public:
    explicit NumberScaleDraw(bool theme) : DistroScaleDraw(2, QStringList(), theme) {}
    QwtText label(double value) const override
    {
        // The base has an empty list and supplies just the coloured text object; the number is
        // filled in here.
        QwtText text = DistroScaleDraw::label(value);
        if (value >= 0)
            text.setText(QString::number(qint64(std::floor(value + 0.5))));
        return text;
    }
};

void appendNumbers(QStringList &labels, int from, int to)
{
    for (int i = from; i <= to; ++i)
        labels << QString::number(i);
}

QDateTime at(const QDate &date, const QTime &time, const QDateTime &like)
{
    // Starting from a copy keeps the time zone or UTC setting of the given value.
    QDateTime dt = like;
    dt.setDate(date);
    dt.setTime(time);
    return dt;
}
} // namespace

// Labels are appended and not cleared, so the caller passes an empty list. The end is the last
// second inside the period, 23:59:59. A kind without its own case gives the single day with the
// hours 0 to 23.
void getTime(int kind, const QDateTime &base, QDateTime &start, QDateTime &end, QStringList &labels)
{
    start = base;
    end = base;
    const QDate d = base.date();
    switch (kind) {
    case ReportWeek: {
        // Qt counts Monday as 1 and Sunday as 7: a Wednesday, 3, goes back 2 days and forward 4.
        const QDate monday = d.addDays(-(d.dayOfWeek() - 1));
        const QDate sunday = d.addDays(kDaysPerWeek - d.dayOfWeek());
        start = at(monday, kDayStart, base);
        end = at(sunday, kDayEnd, base);
        const QString pattern = KvDate::DisplayDateFormat(KvDate::MONTH_DAY);
        for (QDate day = monday; day <= sunday; day = day.addDays(1))
            labels << KvDateTime::display(QDateTime(day, kDayStart), pattern);
        return;
    }
    case ReportMonth: {
        const QDate first(d.year(), d.month(), 1);
        // Stepping back from the first of the next month gives the right length in leap years too.
        const QDate last = first.addMonths(1).addDays(-1);
        start = at(first, kDayStart, base);
        end = at(last, kDayEnd, base);
        appendNumbers(labels, 1, last.day());
        return;
    }
    case ReportQuarter: {
        // August gives (8 - 1) / 3 = 2, so the quarter starts in month 7 and the labels are 7, 8
        // and 9.
        const int q = (d.month() - 1) / kMonthsPerQuarter;
        const QDate first(d.year(), kMonthsPerQuarter * q + 1, 1);
        start = at(first, kDayStart, base);
        end = at(first.addMonths(kMonthsPerQuarter).addDays(-1), kDayEnd, base);
        appendNumbers(labels, kMonthsPerQuarter * q + 1, kMonthsPerQuarter * q + kMonthsPerQuarter);
        return;
    }
    case ReportYear:
        start = at(QDate(d.year(), 1, 1), kDayStart, base);
        end = at(QDate(d.year(), kMonthsPerYear, 31), kDayEnd, base);
        appendNumbers(labels, 1, kMonthsPerYear);
        return;
    default:
        start = at(d, kDayStart, base);
        end = at(d, kDayEnd, base);
        appendNumbers(labels, 0, kHoursPerDay - 1);
        return;
    }
}

// Reduces the value to its leading digits, picks a top above them in steps of 2, 5 or 10, and
// scales that back. For 5000, v becomes 50 with k = 2, divisions 12 and t = 60, so top is 6000.
// For 1234, v is 12, divisions 8 and t = 16, so top is 1600.
void computeOrdinate(int largest, int &top, int &divisions)
{
    int v = largest;
    int k = 0;
    if (v >= 101) {
        int previous = 0;
        do {
            previous = v;
            v /= 10;
            // The test looks at the value before the division, so the loop ends with v between 10
            // and 100.
            ++k;
        } while (previous > 1009);
    }
    int t = 0;
    bool computed = true;
    if (v >= 1 && v <= 20) {
        divisions = v / 2 + 2;
        t = (v / 2) * 2 + 4;
    } else if (v >= 21 && v <= 50) {
        divisions = v / 5 + 2;
        t = divisions * 5;
    } else if (v >= 51) {
        divisions = v / 10 + 2;
        t = divisions * 10;
    } else {
        // Values below 1 leave top and divisions as the caller passed them, apart from the check
        // at the end.
        computed = false;
    }
    if (computed) {
        // Values near the int range would give a top past it: hold it at the largest int.
        const double scaled = std::pow(10.0, k) * t;
        top = scaled >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(scaled);
    }
    if (top <= divisions)
        top = divisions;
}

ValueAxis valueAxis(int largest)
{
    ValueAxis axis;
    int top = 0;
    int divisions = 0;
    computeOrdinate(largest, top, divisions);
    // A largest value of 0 or less ends here and returns the default axis.
    if (top == 0 || divisions == 0)
        return axis;
    axis.top = top;
    axis.divisions = divisions;
    // Divides evenly, as in 6000 / 12 = 500, unless top was held at the largest int.
    axis.step = top / divisions;
    return axis;
}

void applyValueAxis(QwtPlot *plot, int axisId, const ValueAxis &axis, bool theme)
{
    plot->setAxisScale(axisId, 0, axis.top, axis.step);
    // A top of exactly 100000 still uses the list; 120000 does not. The plot takes ownership of
    // the scale draw in both cases.
    if (axis.top > kMostAxisLabels) {
        // The same texts without a list of millions of numbers.
        plot->setAxisScaleDraw(axisId, new NumberScaleDraw(theme));
        return;
    }
    QStringList labels;
    // Every tick shows its own value; the list stops at the top of the axis.
    labels.reserve(axis.top + 1);
    // The index of each text equals its value, which is how DistroScaleDraw finds it; a top of
    // 6000 needs 6001 entries.
    for (int i = 0; i <= axis.top; ++i)
        labels << QString::number(i);
    plot->setAxisScaleDraw(axisId, new DistroScaleDraw(2, labels, theme));
}

} // namespace kvstats
