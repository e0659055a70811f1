// The user's date patterns: every pattern formats and parses back (leap days,
// year boundaries), the fixed English locale, Persian display and read-back,
// and the seconds arithmetic that stays on the capture's day.
#include "KvDate.h"
#include "WidgetsFixture.h"

namespace {

class KvDateTest : public WidgetsFixture {
protected:
    void TearDown() override
    {
        KvDate::s_DateFormat = QStringLiteral("yyyy-MM-dd");
        KvDate::s_YearMonthFormat = QStringLiteral("yyyy-MM");
        KvDate::s_MonthDayFormat = QStringLiteral("MM-dd");
        QLocale::setDefault(QLocale::c());
        WidgetsFixture::TearDown();
    }
};

// The fourteen distinct patterns of the six settings rows.
const char *const kPatterns[] = {"yyyy/MM/dd", "yyyy-MM-dd", "MM/dd/yyyy", "MM-dd-yyyy", "dd/MM/yyyy",
                                 "dd-MM-yyyy", "yyyy/MM",    "yyyy-MM",    "MM/yyyy",    "MM-yyyy",
                                 "MM/dd",      "MM-dd",      "dd/MM",      "dd-MM"};
const QDate kDates[] = {QDate(2024, 2, 29), QDate(2000, 2, 29), QDate(2023, 12, 31), QDate(2024, 1, 1),
                        QDate(1999, 12, 31), QDate(2100, 3, 1),  QDate(2025, 7, 4)};

TEST_F(KvDateTest, every_pattern_formats_and_parses_back)
{
    for (const char *p : kPatterns) {
        const QString pattern = QString::fromLatin1(p);
        const bool hasYear = pattern.contains(QLatin1String("yyyy"));
        const bool hasDay = pattern.contains(QLatin1String("dd"));
        for (const QDate &d : kDates) {
            const QString text = KvDate::toString(d, pattern);
            ASSERT_EQ(text.size(), pattern.size()) << p;
            // Month-and-day texts carry no year: give the parser the real one
            // so that 29 February is read in its leap year.
            const QDate back = hasYear ? QDate::fromString(text, pattern)
                                       : QDate::fromString(text + QString::number(d.year()), pattern + QStringLiteral("yyyy"));
            const QDate expected = hasDay ? d : QDate(d.year(), d.month(), 1);
            EXPECT_EQ(back, expected) << p << " " << text.toStdString();
        }
    }
}

TEST_F(KvDateTest, every_full_pattern_round_trips_through_persian_display)
{
    setPersian(true);
    for (int row = 0; row <= 5; ++row) {
        const QString pattern = KvDate::getDateFormat(row);
        for (QDate d(1999, 12, 25); d <= QDate(2001, 1, 5); d = d.addDays(1)) {
            const QString shown = KvDate::display(d, pattern);
            ASSERT_EQ(KvDate::backTrack(shown, pattern), KvDate::toString(d, pattern)) << pattern.toStdString();
        }
        for (const QDate &d : kDates)
            ASSERT_EQ(KvDate::backTrack(KvDate::display(d, pattern), pattern), KvDate::toString(d, pattern));
    }
}

struct Row {
    int value;
    const char *full, *yearMonth, *monthDay;
};
class Rows : public KvDateTest, public ::testing::WithParamInterface<Row> {};
TEST_P(Rows, select_three_patterns)
{
    KvDate::setDateFormat(GetParam().value);
    EXPECT_EQ(KvDate::DisplayDateFormat(0), QString::fromLatin1(GetParam().full));
    EXPECT_EQ(KvDate::DisplayDateFormat(1), QString::fromLatin1(GetParam().yearMonth));
    EXPECT_EQ(KvDate::DisplayDateFormat(2), QString::fromLatin1(GetParam().monthDay));
    EXPECT_EQ(KvDate::DisplayDateFormat(9), QString::fromLatin1(GetParam().full));
    EXPECT_EQ(KvDate::getDateFormat(GetParam().value), QString::fromLatin1(GetParam().full));
}
INSTANTIATE_TEST_SUITE_P(Table, Rows,
                         ::testing::Values(Row{0, "yyyy/MM/dd", "yyyy/MM", "MM/dd"}, Row{1, "yyyy-MM-dd", "yyyy-MM", "MM-dd"},
                                           Row{2, "MM/dd/yyyy", "MM/yyyy", "MM/dd"}, Row{3, "MM-dd-yyyy", "MM-yyyy", "MM-dd"},
                                           Row{4, "dd/MM/yyyy", "MM/yyyy", "dd/MM"}, Row{5, "dd-MM-yyyy", "MM-yyyy", "dd-MM"},
                                           Row{7, "yyyy/MM/dd", "yyyy/MM", "MM/dd"}, Row{-1, "yyyy/MM/dd", "yyyy/MM", "MM/dd"}));

TEST_F(KvDateTest, patterns_before_start_up_and_date_time_pattern)
{
    EXPECT_EQ(KvDate::DisplayDateFormat(0), QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(KvDate::DisplayDateFormat(1), QStringLiteral("yyyy-MM"));
    EXPECT_EQ(KvDate::DisplayDateFormat(2), QStringLiteral("MM-dd"));
    KvDate::setDateFormat(4);
    EXPECT_EQ(KvDate::getDateFormat(0), QStringLiteral("yyyy/MM/dd"));
    EXPECT_EQ(KvDate::getDateFormat(5), QStringLiteral("dd-MM-yyyy"));
    EXPECT_EQ(KvDateTime::DisplayDateTimeFormat(0), QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    EXPECT_EQ(KvDateTime::DisplayDateTimeFormat(1), QStringLiteral("MM/yyyy hh:mm:ss"));
    EXPECT_EQ(KvDateTime::DisplayDateTimeFormat(2), QStringLiteral("dd/MM hh:mm:ss"));
    EXPECT_EQ(KvTime::DisplayTimeFormat(), QStringLiteral("hh:mm:ss"));
}

TEST_F(KvDateTest, texts_ignore_the_machine_locale_and_use_24_hours)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(KvDate::toString(QDate(2024, 3, 5), QStringLiteral("ddd MMM d yyyy")), QStringLiteral("Tue Mar 5 2024"));
    EXPECT_EQ(KvTime::toString(QTime(13, 5, 9), QStringLiteral("hh:mm:ss")), QStringLiteral("13:05:09"));
    EXPECT_EQ(KvDate::toString(QDate(), QStringLiteral("yyyy-MM-dd")), QString());
}

TEST_F(KvDateTest, persian_display_and_read_back_follow_the_language_setting)
{
    const QDate nowruz(2024, 3, 20);
    setPersian(false);
    EXPECT_EQ(KvDate::display(nowruz, QStringLiteral("yyyy-MM-dd")), QStringLiteral("2024-03-20"));
    EXPECT_EQ(KvDate::backTrack(QStringLiteral("1403-01-01"), QStringLiteral("yyyy-MM-dd")), QStringLiteral("1403-01-01"));
    setPersian(true);
    EXPECT_EQ(KvDate::display(nowruz, QStringLiteral("yyyy-MM-dd")), QStringLiteral("1403-01-01"));
    EXPECT_EQ(KvDate::backTrack(QStringLiteral("1403-01-01"), QStringLiteral("yyyy-MM-dd")), QStringLiteral("2024-03-20"));
    EXPECT_EQ(KvDateTime::display(QDateTime(QDate(2025, 3, 20), QTime(14, 30)), QStringLiteral("yyyy/MM/dd hh:mm:ss")),
              QStringLiteral("1403/12/30 14:30:00"));
    EXPECT_EQ(KvDateTime::backTrack(QStringLiteral("1403/12/30 14:30:00"), QStringLiteral("yyyy/MM/dd hh:mm:ss")),
              QStringLiteral("2025/03/20 14:30:00"));
}

TEST_F(KvDateTest, reduce_secs_stays_on_the_same_day)
{
    EXPECT_EQ(KvTimeConversion::reduceSecs(QTime(0, 0, 30), 60), QTime(0, 0, 0, 0));
    EXPECT_EQ(KvTimeConversion::reduceSecs(QTime(10, 0, 0, 500), 1), QTime(9, 59, 59, 500));
    EXPECT_FALSE(KvTimeConversion::reduceSecs(QTime(), 1).isValid());
    EXPECT_EQ(KvTimeConversion::reduceSecs(QDateTime(QDate(2024, 5, 1), QTime(0, 0, 30)), 60),
              QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    EXPECT_EQ(KvTimeConversion::reduceSecs(QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 750)), 1),
              QDateTime(QDate(2024, 5, 1), QTime(9, 59, 59)));
    const QDateTime utc(QDate(2024, 1, 1), QTime(0, 0, 5), Qt::UTC);
    const QDateTime r = KvTimeConversion::reduceSecs(utc, 10);
    EXPECT_EQ(r, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(r.timeSpec(), Qt::UTC);
    EXPECT_TRUE(KvTimeConversion::reduceSecs(QDateTime(), 1).isNull());
}
} // namespace
