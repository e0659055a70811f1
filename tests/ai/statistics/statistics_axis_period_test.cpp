// Report periods and the value axis that every statistics page draws with.
#include "KvDate.h"
#include "KvPersianDisplay.h"
#include "StatisticsTestAids.h"
#include "kvStatisticsChart.h"
#include "kvStatisticsPeriod.h"

#include <gtest/gtest.h>
#include <limits>

#include <qwt_plot.h>
#include <qwt_scale_div.h>
#include <qwt_text.h>

namespace {

struct OrdinateCase {
    int largest;
    int top;
    int divisions;
    int step;
};

class ValueAxisTable : public ::testing::TestWithParam<OrdinateCase> {};

TEST_P(ValueAxisTable, gives_the_worked_top_divisions_and_step)
{
    const OrdinateCase c = GetParam();
    const kvstats::ValueAxis axis = kvstats::valueAxis(c.largest);
    EXPECT_EQ(axis.top, c.top);
    EXPECT_EQ(axis.divisions, c.divisions);
    EXPECT_EQ(axis.step, c.step);
}

INSTANTIATE_TEST_SUITE_P(WorkedValues, ValueAxisTable,
                         ::testing::Values(OrdinateCase{0, 1, 1, 1}, OrdinateCase{1, 4, 2, 2},
                                           OrdinateCase{7, 10, 5, 2}, OrdinateCase{20, 24, 12, 2},
                                           OrdinateCase{21, 30, 6, 5}, OrdinateCase{50, 60, 12, 5},
                                           OrdinateCase{51, 70, 7, 10}, OrdinateCase{100, 120, 12, 10},
                                           OrdinateCase{101, 140, 7, 20}, OrdinateCase{1009, 1200, 12, 100},
                                           OrdinateCase{1010, 1400, 7, 200}, OrdinateCase{5000, 6000, 12, 500},
                                           OrdinateCase{-3, 1, 1, 1}));

TEST(ValueAxis, compute_ordinate_leaves_zero_and_keeps_what_came_in_for_non_positive_values)
{
    int top = 0;
    int divisions = 0;
    kvstats::computeOrdinate(0, top, divisions);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(divisions, 0);
    top = 3;
    divisions = 9;
    kvstats::computeOrdinate(-1, top, divisions);
    EXPECT_EQ(top, 9); // a top at or below the divisions becomes the divisions
    EXPECT_EQ(divisions, 9);
}

// A top past the int range would overflow into a wrong (negative) axis.
TEST(ValueAxis, the_largest_int_gives_a_top_at_the_int_limit_not_past_it)
{
    const kvstats::ValueAxis axis = kvstats::valueAxis(std::numeric_limits<int>::max());
    EXPECT_GT(axis.top, 0);
    EXPECT_GT(axis.divisions, 0);
    EXPECT_GT(axis.step, 0);
}

TEST(ValueAxis, the_plot_axis_runs_to_the_top_and_each_tick_shows_its_own_value)
{
    statstest::setUpLook();
    for (int largest : {7, 5000, 40000000}) {
        QwtPlot plot;
        const kvstats::ValueAxis axis = kvstats::valueAxis(largest);
        kvstats::applyValueAxis(&plot, QwtPlot::yLeft, axis, true);
        plot.replot();
        const QwtScaleDiv div = plot.axisScaleDiv(QwtPlot::yLeft);
        EXPECT_EQ(div.upperBound(), axis.top) << largest;
        const QList<double> ticks = div.ticks(QwtScaleDiv::MajorTick);
        ASSERT_EQ(ticks.size(), axis.divisions + 1) << largest;
        const QwtScaleDraw *draw = plot.axisScaleDraw(QwtPlot::yLeft);
        for (double t : ticks)
            EXPECT_EQ(draw->label(t).text(), QString::number(qint64(t))) << largest;
        EXPECT_EQ(draw->label(ticks.first()).color(), QColor(0, 0, 0));
    }
}

struct PeriodCase {
    const char *name;
    int kind;
    QDateTime base;
    QDateTime start;
    QDateTime end;
    QStringList labels;
};

QStringList numbers(int from, int to)
{
    QStringList l;
    for (int i = from; i <= to; ++i)
        l << QString::number(i);
    return l;
}

QDateTime dt(int y, int m, int d, int h = 0, int mi = 0, int s = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi, s)); }

TEST(ReportPeriod, every_kind_gives_its_period_and_labels)
{
    const PeriodCase cases[] = {
        {"day", 0, dt(2024, 3, 5, 14, 30), dt(2024, 3, 5), dt(2024, 3, 5, 23, 59, 59), numbers(0, 23)},
        {"month of a leap February", 2, dt(2024, 2, 10, 8), dt(2024, 2, 1), dt(2024, 2, 29, 23, 59, 59),
         numbers(1, 29)},
        {"month of a common February", 2, dt(2023, 2, 28, 23, 59, 59), dt(2023, 2, 1), dt(2023, 2, 28, 23, 59, 59),
         numbers(1, 28)},
        {"month of December", 2, dt(2023, 12, 31, 23, 59, 59), dt(2023, 12, 1), dt(2023, 12, 31, 23, 59, 59),
         numbers(1, 31)},
        {"quarter on 15 November", 3, dt(2024, 11, 15, 9), dt(2024, 10, 1), dt(2024, 12, 31, 23, 59, 59),
         numbers(10, 12)},
        {"quarter on 15 May", 3, dt(2024, 5, 15), dt(2024, 4, 1), dt(2024, 6, 30, 23, 59, 59), numbers(4, 6)},
        {"year on 31 December", 4, dt(2023, 12, 31, 12), dt(2023, 1, 1), dt(2023, 12, 31, 23, 59, 59),
         numbers(1, 12)},
        {"unknown kind is a day", 9, dt(2024, 3, 5, 1), dt(2024, 3, 5), dt(2024, 3, 5, 23, 59, 59), numbers(0, 23)},
    };
    for (const PeriodCase &c : cases) {
        QDateTime start;
        QDateTime end;
        QStringList labels{QStringLiteral("kept")};
        kvstats::getTime(c.kind, c.base, start, end, labels);
        EXPECT_EQ(start, c.start) << c.name;
        EXPECT_EQ(end, c.end) << c.name;
        EXPECT_EQ(labels, QStringList{QStringLiteral("kept")} + c.labels) << c.name; // appended, not replaced
    }
}

struct WeekCase {
    const char *name;
    QDateTime base;
    QDate monday;
    QDate sunday;
};

// A week runs from its Monday to its Sunday, a label per day in the user's
// month-day format: from a Sunday the Monday six days earlier, and across
// the year's end into January.
TEST(ReportPeriod, a_week_runs_from_its_monday_to_its_sunday_with_a_label_per_day)
{
    KvDate::setDateFormat(0);
    const WeekCase cases[] = {
        {"a Sunday", dt(2024, 3, 10, 18), QDate(2024, 3, 4), QDate(2024, 3, 10)},
        {"a Tuesday at the year's end", dt(2024, 12, 31, 9), QDate(2024, 12, 30), QDate(2025, 1, 5)},
    };
    const QString pattern = KvDate::DisplayDateFormat(KvDate::MONTH_DAY);
    for (const WeekCase &c : cases) {
        QDateTime start;
        QDateTime end;
        QStringList labels;
        kvstats::getTime(1, c.base, start, end, labels);
        EXPECT_EQ(start, QDateTime(c.monday, QTime(0, 0))) << c.name;
        EXPECT_EQ(end, QDateTime(c.sunday, QTime(23, 59, 59))) << c.name;
        QStringList expected;
        for (QDate d = c.monday; d <= c.sunday; d = d.addDays(1))
            expected << KvDate::toString(d, pattern);
        EXPECT_EQ(labels, expected) << c.name;
    }
}

TEST(ReportPeriod, week_labels_follow_the_persian_display)
{
    const kvtest::PersianDisplay persian;
    ASSERT_TRUE(KvDate::isPersianMode());
    KvDate::setDateFormat(0);
    QDateTime start;
    QDateTime end;
    QStringList labels;
    // The week of Wednesday 20 March 2024 runs Monday 18 March to Sunday 24 March.
    kvstats::getTime(1, dt(2024, 3, 20), start, end, labels);
    ASSERT_EQ(labels.size(), 7);
    const QString pattern = KvDate::DisplayDateFormat(KvDate::MONTH_DAY);
    EXPECT_EQ(labels.at(2), KvDate::display(QDate(2024, 3, 20), pattern));
    EXPECT_NE(labels.at(2), KvDate::toString(QDate(2024, 3, 20), pattern));
}

} // namespace
