// Persian calendar arithmetic: known dates, an independent day-count referee
// over centuries, month arithmetic and the text conversions.
#include "PersianDate.h"

#include <gtest/gtest.h>

namespace {
struct KnownDate {
    QDate gregorian;
    int jy, jm, jd;
};

class KnownDates : public ::testing::TestWithParam<KnownDate> {};

TEST_P(KnownDates, converts_both_ways)
{
    const KnownDate &k = GetParam();
    EXPECT_EQ(PersianDate::GregorianToJalali(k.gregorian), PersianDate(k.jy, k.jm, k.jd));
    EXPECT_EQ(PersianDate::JalaliToGregorian(k.jy, k.jm, k.jd), k.gregorian);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, KnownDates,
    ::testing::Values(KnownDate{QDate(2024, 3, 20), 1403, 1, 1}, KnownDate{QDate(2024, 3, 19), 1402, 12, 29},
                      KnownDate{QDate(2025, 3, 20), 1403, 12, 30}, KnownDate{QDate(2025, 3, 21), 1404, 1, 1},
                      KnownDate{QDate(2021, 3, 20), 1399, 12, 30}, KnownDate{QDate(2000, 1, 1), 1378, 10, 11},
                      KnownDate{QDate(2050, 12, 31), 1429, 10, 10},
                      // Nowruz of years of the previous century and the start of 1300 SH
                      KnownDate{QDate(1921, 3, 21), 1300, 1, 1}, KnownDate{QDate(1979, 3, 21), 1358, 1, 1},
                      KnownDate{QDate(1979, 2, 11), 1357, 11, 22}, KnownDate{QDate(1600, 3, 20), 979, 1, 1}));

// Referee: counts days from 1 Farvardin 1403 = 20 March 2024 using only the
// 33-year leap rule, and compares each Nowruz with the conversion.
TEST(PersianDate, nowruz_agrees_with_leap_rule_day_count_over_six_centuries)
{
    const QDate anchor(2024, 3, 20);
    qint64 offset = 0;
    for (int y = 1403; y < 1700; ++y) {
        ASSERT_EQ(PersianDate::JalaliToGregorian(y, 1, 1), anchor.addDays(offset)) << "year " << y;
        offset += PersianDate::jalaliIsLeap(y) ? 366 : 365;
    }
    offset = 0;
    for (int y = 1403; y > 979; --y) {
        ASSERT_EQ(PersianDate::JalaliToGregorian(y, 1, 1), anchor.addDays(offset)) << "year " << y;
        offset -= PersianDate::jalaliIsLeap(y - 1) ? 366 : 365;
    }
}

TEST(PersianDate, every_day_from_1600_to_2600_round_trips_and_steps_by_one)
{
    QDate g(1600, 3, 20);
    PersianDate prev = PersianDate::GregorianToJalali(g);
    ASSERT_EQ(prev, PersianDate(979, 1, 1));
    for (g = g.addDays(1); g <= QDate(2600, 12, 31); g = g.addDays(1)) {
        const PersianDate p = PersianDate::GregorianToJalali(g);
        ASSERT_TRUE(p.isValid()) << g.toString(Qt::ISODate).toStdString();
        ASSERT_EQ(PersianDate::JalaliToGregorian(p), g) << g.toString(Qt::ISODate).toStdString();
        const bool nextDay = p.Year() == prev.Year() && p.Month() == prev.Month() && p.Day() == prev.Day() + 1;
        const bool nextMonth = p.Year() == prev.Year() && p.Month() == prev.Month() + 1 && p.Day() == 1
                               && prev.Day() == prev.DaysInMonth();
        const bool nextYear = p.Year() == prev.Year() + 1 && p.Month() == 1 && p.Day() == 1 && prev.Month() == 12
                              && prev.Day() == prev.DaysInMonth();
        ASSERT_TRUE(nextDay || nextMonth || nextYear) << g.toString(Qt::ISODate).toStdString();
        prev = p;
    }
}

TEST(PersianDate, leap_years_and_month_lengths)
{
    QList<int> leaps;
    for (int y = 1395; y <= 1411; ++y)
        if (PersianDate::jalaliIsLeap(y))
            leaps << y;
    EXPECT_EQ(leaps, (QList<int>{1395, 1399, 1403, 1408}));
    EXPECT_EQ(PersianDate(1403, 12, 1).DaysInMonth(), 30);
    EXPECT_EQ(PersianDate(1402, 12, 1).DaysInMonth(), 29);
    EXPECT_EQ(PersianDate(1402, 13, 1).DaysInMonth(), 0);
    EXPECT_FALSE(PersianDate(1402, 12, 30).isValid());
    EXPECT_TRUE(PersianDate(1403, 12, 30).isValid());
    EXPECT_FALSE(PersianDate(0, 1, 1).isValid());
    EXPECT_FALSE(PersianDate(1403, 7, 31).isValid());
}

TEST(PersianDate, weekday_index_and_nth_weekday)
{
    EXPECT_EQ(PersianDate(1403, 1, 1).DayIndexOfPersianWeek(), 4);
    EXPECT_EQ(PersianDate::GetPersianDay(1403, 1, 5, 1), 1);
    EXPECT_EQ(PersianDate::GetPersianDay(1403, 1, 1, 1), 4);
    EXPECT_EQ(PersianDate::GetPersianDay(1403, 1, 1, 5), -1);
    EXPECT_EQ(PersianDate::GetPersianDay(1403, 1, 7, 5), 31);
    EXPECT_EQ(PersianDate::GetPersianDay(1403, 13, 1, 1), -1);
}

struct AddCase {
    PersianDate from;
    int months;
    PersianDate to;
};
class AddMonths : public ::testing::TestWithParam<AddCase> {};
TEST_P(AddMonths, clamps_the_day_to_the_new_month)
{
    EXPECT_EQ(GetParam().from.AddMonths(GetParam().months), GetParam().to);
}
INSTANTIATE_TEST_SUITE_P(Cases, AddMonths,
                         ::testing::Values(AddCase{{1402, 11, 30}, 1, {1402, 12, 29}},
                                           AddCase{{1403, 6, 31}, 1, {1403, 7, 30}},
                                           AddCase{{1403, 12, 30}, 12, {1404, 12, 29}},
                                           AddCase{{1402, 12, 29}, 12, {1403, 12, 29}},
                                           AddCase{{1403, 1, 15}, -1, {1402, 12, 15}},
                                           AddCase{{1403, 12, 10}, 13, {1405, 1, 10}},
                                           AddCase{{1403, 1, 31}, -13, {1401, 12, 29}}));

struct TextCase {
    const char *text;
    const char *format;
    const char *jalali;
};
class TextToJalali : public ::testing::TestWithParam<TextCase> {};
TEST_P(TextToJalali, replaces_only_the_date_fields)
{
    EXPECT_EQ(PersianDate::GregorianToJalali(QString::fromLatin1(GetParam().text), QString::fromLatin1(GetParam().format)),
              QString::fromLatin1(GetParam().jalali));
}
INSTANTIATE_TEST_SUITE_P(Cases, TextToJalali,
                         ::testing::Values(TextCase{"2024-03-20", "yyyy-MM-dd", "1403-01-01"},
                                           TextCase{"20/03/24", "dd/MM/yy", "01/01/03"},
                                           TextCase{"2025-03-20 14:30:00", "yyyy-MM-dd hh:mm:ss", "1403-12-30 14:30:00"},
                                           TextCase{"2024-03", "yyyy-MM", "1402-12"},
                                           TextCase{"03/20/2024", "MM/dd/yyyy", "01/01/1403"},
                                           TextCase{"not a date", "yyyy-MM-dd", "not a date"}));

TEST(PersianDate, text_back_to_gregorian_needs_year_month_and_day)
{
    EXPECT_EQ(PersianDate::JalaliToGregorian(QStringLiteral("1403-01-01"), QStringLiteral("yyyy-MM-dd")),
              QStringLiteral("2024-03-20"));
    EXPECT_EQ(PersianDate::JalaliToGregorian(QStringLiteral("12/1403"), QStringLiteral("MM/yyyy")), QString());
    EXPECT_EQ(PersianDate::JalaliToGregorian(QStringLiteral("30/12/1403 14:30:00"), QStringLiteral("dd/MM/yyyy hh:mm:ss")),
              QStringLiteral("20/03/2025 14:30:00"));
}
} // namespace
