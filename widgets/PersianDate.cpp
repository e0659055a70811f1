/*
 * Converts dates between the Gregorian and Jalali calendars, as numbers, QDate values or text, and
 * does month arithmetic and weekday lookups on Jalali dates. Both directions go through a day
 * count: a date becomes days since its own calendar's epoch, kEpochOffsetDays shifts that to the
 * other epoch, and blocks of years are then split off. The QDate and text forms wrap these two
 * integer routines.
 */
#include "PersianDate.h"

namespace {
const int kJalaliMonthDays[12] = {31, 31, 31, 31, 31, 31, 30, 30, 30, 30, 30, 29};
const int kGregorianMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// 33 * 365 + 8 leap days, so it must agree with the eight cases in jalaliIsLeap.
const int kCycleDays = 12053;        // days of one 33-year Jalali cycle
const int kFourYearDays = 1461;
const int kGregorian400Days = 146097;
const int kGregorian100Days = 36524;
const int kJalaliEpochYear = 979;
const int kGregorianEpochYear = 1600;
const int kEpochOffsetDays = 79;     // 1 Farvardin 979 after 1 January 1600

// Also holds for a year counted from 1600, as gregorian_to_jalali passes it, since 1600 is a
// multiple of 400.
bool gregorianLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
} // namespace

// The remainders match the conversions' four-year blocks: counted from 979 (remainder 22), leap
// years fall at offsets 0, 4, 8 and so on to 28. 1403 leaves 17 and is leap.
bool PersianDate::jalaliIsLeap(int year)
{
    switch (year % 33) {
    case 1: case 5: case 9: case 13: case 17: case 22: case 26: case 30:
        return true;
    default:
        return false;
    }
}

int PersianDate::daysInMonth(int year, int month)
{
    // Keeps the table index in range.
    if (month < 1 || month > 12)
        return 0;
    if (month == 12 && jalaliIsLeap(year))
        return 30;
    return kJalaliMonthDays[month - 1];
}

bool PersianDate::isValid() const
{
    return m_day > 0 && m_month >= 1 && m_month <= 12 && m_day <= daysInMonth(m_year, m_month) && m_year > 0;
}

int PersianDate::DaysInMonth() const { return daysInMonth(m_year, m_month); }

int PersianDate::DayIndexOfPersianWeek() const
{
    const QDate g = JalaliToGregorian(*this);
    if (!g.isValid())
        return -1;
    // Qt numbers Monday 1 to Sunday 7; this turns Saturday into 0 and Friday into 6.
    return (g.dayOfWeek() + 1) % 7;
}

PersianDate PersianDate::AddMonths(int n) const
{
    int years = n / 12;
    // n % 12 keeps the sign of n, so one correction of 12 is enough: month 2 with n = -3 gives -1,
    // then month 11 of the year before.
    int m = m_month + n % 12;
    if (m <= 0) {
        years -= 1;
        m += 12;
    } else if (m >= 13) {
        years += 1;
        m -= 12;
    }
    const int y = m_year + years;
    int d = m_day;
    if (m >= 7 && m <= 11 && d > 30)
        d = 30;
    // The limit depends on the target year: day 31 of month 6 plus six months ends on 30 in 1403
    // but on 29 in 1402.
    if (m == 12) {
        const int limit = jalaliIsLeap(y) ? 30 : 29;
        if (d > limit)
            d = limit;
    }
    return PersianDate(y, m, d);
}

void PersianDate::gregorian_to_jalali(int *jYear, int *jMonth, int *jDay, int gYear, int gMonth, int gDay)
{
    const int gy = gYear - kGregorianEpochYear;
    // The rounded-up quotients count the leap days of the years before gy, 1600 included. For 20
    // March 2024, n ends at 154942 and j at 154863: 12 cycles and 7 four-year blocks, so 979 + 396
    // + 28 = 1403, day 1 of month 1.
    long long n = 365LL * gy + (gy + 3) / 4 - (gy + 99) / 100 + (gy + 399) / 400;
    for (int i = 0; i < gMonth - 1 && i < 12; ++i)
        n += kGregorianMonthDays[i];
    if (gMonth > 2 && gregorianLeap(gy))
        ++n;
    n += gDay - 1;
    long long j = n - kEpochOffsetDays;
    const long long cycles = j / kCycleDays;
    j %= kCycleDays;
    long long jy = kJalaliEpochYear + 33 * cycles + 4 * (j / kFourYearDays);
    j %= kFourYearDays;
    // A block's first year is the leap one with 366 days; taking one day off lets the rest divide
    // by 365.
    if (j >= 366) {
        jy += (j - 1) / 365;
        j = (j - 1) % 365;
    }
    int i = 0;
    // Stopping at index 11 leaves day 30 of a leap year in month 12.
    for (; i < 11 && j >= kJalaliMonthDays[i]; ++i)
        j -= kJalaliMonthDays[i];
    *jYear = int(jy);
    *jMonth = i + 1;
    *jDay = int(j + 1);
}

void PersianDate::jalali_to_gregorian(int *gYear, int *gMonth, int *gDay, int jYear, int jMonth, int jDay)
{
    const int jy = jYear - kJalaliEpochYear;
    long long j = 365LL * jy + (jy / 33) * 8 + ((jy % 33) + 3) / 4;
    for (int i = 0; i < jMonth - 1 && i < 12; ++i)
        j += kJalaliMonthDays[i];
    j += jDay - 1;
    long long g = j + kEpochOffsetDays;
    long long gy = kGregorianEpochYear + 400 * (g / kGregorian400Days);
    g %= kGregorian400Days;
    bool leap = true;
    // The first century of a 400-year block has one day more than the other three, as its opening
    // year is leap.
    if (g >= kGregorian100Days + 1) {
        --g;
        gy += 100 * (g / kGregorian100Days);
        g %= kGregorian100Days;
        // These centuries open with a common year. Past it, the added day makes the four-year
        // split below fit again.
        if (g >= 365)
            ++g;
        else
            leap = false;
    }
    gy += 4 * (g / kFourYearDays);
    g %= kFourYearDays;
    if (g >= 366) {
        leap = false;
        --g;
        gy += g / 365;
        g %= 365;
    }
    int i = 0;
    for (; i < 11; ++i) {
        const int len = kGregorianMonthDays[i] + ((i == 1 && leap) ? 1 : 0);
        if (g < len)
            break;
        g -= len;
    }
    *gYear = int(gy);
    *gMonth = i + 1;
    *gDay = int(g + 1);
}

PersianDate PersianDate::GregorianToJalali(const QDate &date)
{
    int y = 0, m = 0, d = 0;
    gregorian_to_jalali(&y, &m, &d, date.year(), date.month(), date.day());
    return PersianDate(y, m, d);
}

QDate PersianDate::JalaliToGregorian(int year, int month, int day)
{
    int y = 0, m = 0, d = 0;
    jalali_to_gregorian(&y, &m, &d, year, month, day);
    return QDate(y, m, d);
}

QDate PersianDate::JalaliToGregorian(const PersianDate &date)
{
    return JalaliToGregorian(date.Year(), date.Month(), date.Day());
}

QString PersianDate::GregorianToJalali(const QString &text, const QString &format)
{
    QString out = text;
    QDateTime parsed = QDateTime::fromString(text, format);
    if (!parsed.isValid()) {
        // A pattern without time fields parses as a date only.
        const QDate d = QDate::fromString(text, format);
        if (!d.isValid())
            return out; // not in its pattern: left as it is
        parsed = QDateTime(d, QTime(0, 0));
    }
    // Qt reads a two-digit year as 19xx, so "24" becomes 2024.
    if (format.count(QLatin1Char('y')) == 2)
        parsed = parsed.addYears(100);
    const PersianDate p = GregorianToJalali(parsed.date());

    // Fields are overwritten at their positions in the pattern, so the rest of the text, such as a
    // time, stays.
    const int yPos = format.indexOf(QLatin1String("yy"));
    if (yPos >= 0) {
        const int width = format.count(QLatin1Char('y'));
        QString y = QString::number(p.Year());
        if (width == 2)
            y = y.right(2);
        out.replace(yPos, width, y);
    }
    const int mPos = format.indexOf(QLatin1Char('M'));
    if (mPos >= 0) {
        const int width = format.count(QLatin1Char('M'));
        out.replace(mPos, width, width >= 2 ? QString::asprintf("%02d", p.Month()) : QString::number(p.Month()));
    }
    const int dPos = format.indexOf(QLatin1Char('d'));
    if (dPos >= 0) {
        const int width = format.count(QLatin1Char('d'));
        out.replace(dPos, width, width >= 2 ? QString::asprintf("%02d", p.Day()) : QString::number(p.Day()));
    }
    return out;
}

QString PersianDate::JalaliToGregorian(const QString &text, const QString &format)
{
    const int yPos = format.indexOf(QLatin1String("yyyy"));
    const int mPos = format.indexOf(QLatin1String("MM"));
    const int dPos = format.indexOf(QLatin1String("dd"));
    if (yPos < 0 || mPos < 0 || dPos < 0)
        return QString();
    const int jy = text.mid(yPos, 4).toInt();
    const int jm = text.mid(mPos, 2).toInt();
    const int jd = text.mid(dPos, 2).toInt();
    int gy = 0, gm = 0, gd = 0;
    jalali_to_gregorian(&gy, &gm, &gd, jy, jm, jd);
    QString out = text;
    out.replace(yPos, 4, QString::number(gy));
    out.replace(mPos, 2, QString::asprintf("%02d", gm));
    out.replace(dPos, 2, QString::asprintf("%02d", gd));
    return out;
}

// Here weekday counts from 1 for Saturday, one above DayIndexOfPersianWeek. Month 1 of 1403 starts
// on index 4, so the first Saturday is 7 + 1 - 4 = day 4; a fifth would be day 32, which gives -1.
int PersianDate::GetPersianDay(int year, int month, int weekday, int n)
{
    const int d = PersianDate(year, month, 1).DayIndexOfPersianWeek();
    const int r = weekday > d ? 7 * (n - 1) + weekday - d : 7 * n + weekday - d;
    if (r > 0 && month >= 1 && month <= 12 && r <= daysInMonth(year, month) && year > 0)
        return r;
    return -1;
}

// The mode is on exactly while the pointer holds an object. Switching on again with an invalid
// date keeps the date already held.
void kvSetPersianMode(std::unique_ptr<PersianDate> &persian, const QDate &date, bool on)
{
    if (on) {
        if (!persian)
            persian.reset(new PersianDate);
        if (date.isValid())
            *persian = PersianDate::GregorianToJalali(date);
    } else {
        persian.reset();
    }
}
