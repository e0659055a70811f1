#pragma once
#include <QDate>
#include <QString>

#include <memory>

// A date of the Persian (Jalali, solar Hijri) calendar with the arithmetic
// conversions to and from the Gregorian calendar (33-year cycle anchored at
// Jalali 979 / Gregorian 1600). Numbers are stored unchecked; isValid tells.
class PersianDate {
public:
    PersianDate() = default;
    PersianDate(int year, int month, int day) : m_year(year), m_month(month), m_day(day) {}

    int Year() const { return m_year; }
    int Month() const { return m_month; }
    int Day() const { return m_day; }
    void SetYear(int y) { m_year = y; }
    void SetMonth(int m) { m_month = m; }
    void SetDay(int d) { m_day = d; }

    bool isValid() const;
    int DaysInMonth() const;
    // Weekday with Saturday 0 ... Friday 6; -1 when the date is not real.
    int DayIndexOfPersianWeek() const;
    PersianDate AddMonths(int n) const;

    static void gregorian_to_jalali(int *jYear, int *jMonth, int *jDay, int gYear, int gMonth, int gDay);
    static void jalali_to_gregorian(int *gYear, int *gMonth, int *gDay, int jYear, int jMonth, int jDay);
    static PersianDate GregorianToJalali(const QDate &date);
    static QDate JalaliToGregorian(int year, int month, int day);
    static QDate JalaliToGregorian(const PersianDate &date);
    // The same date text in the other calendar, keeping the pattern.
    static QString GregorianToJalali(const QString &text, const QString &format);
    static QString JalaliToGregorian(const QString &text, const QString &format);
    static bool jalaliIsLeap(int year);
    // Day of the n-th weekday (1 Saturday ... 7 Friday) of a Jalali month, or -1.
    static int GetPersianDay(int year, int month, int weekday, int n);
    // Length of a Jalali month; 0 for a month outside 1..12.
    static int daysInMonth(int year, int month);

    bool operator==(const PersianDate &o) const
    {
        return m_year == o.m_year && m_month == o.m_month && m_day == o.m_day;
    }

private:
    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
};

// Calendar buttons in Persian mode keep the Jalali form of their date beside
// it: `on` creates (and fills from `date`) or drops that form.
// Day cells of a month page: six weeks of seven days.
constexpr int kMonthPageCells = 42;

void kvSetPersianMode(std::unique_ptr<PersianDate> &persian, const QDate &date, bool on);
