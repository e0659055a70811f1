#include "KvDate.h"

#include "KvAppSettings.h"
#include "PersianDate.h"

namespace {
struct PatternRow {
    const char *full;
    const char *yearMonth;
    const char *monthDay;
};
// Row 0 is also the row of every value outside 1..5.
const PatternRow kPatternRows[6] = {
    {"yyyy/MM/dd", "yyyy/MM", "MM/dd"},
    {"yyyy-MM-dd", "yyyy-MM", "MM-dd"},
    {"MM/dd/yyyy", "MM/yyyy", "MM/dd"},
    {"MM-dd-yyyy", "MM-yyyy", "MM-dd"},
    {"dd/MM/yyyy", "MM/yyyy", "dd/MM"},
    {"dd-MM-yyyy", "MM-yyyy", "dd-MM"},
};
const char kTimePattern[] = "hh:mm:ss";

const PatternRow &rowFor(int format)
{
    return (format >= 1 && format <= 5) ? kPatternRows[format] : kPatternRows[0];
}
} // namespace

QString KvDate::s_DateFormat = QStringLiteral("yyyy-MM-dd");
QString KvDate::s_YearMonthFormat = QStringLiteral("yyyy-MM");
QString KvDate::s_MonthDayFormat = QStringLiteral("MM-dd");

const QLocale &KvDate::locale()
{
    static const QLocale l(QLocale::English, QLocale::UnitedStates);
    return l;
}

void KvDate::setDateFormat(int format)
{
    const PatternRow &r = rowFor(format);
    s_DateFormat = QString::fromLatin1(r.full);
    s_YearMonthFormat = QString::fromLatin1(r.yearMonth);
    s_MonthDayFormat = QString::fromLatin1(r.monthDay);
}

QString KvDate::getDateFormat(int format) { return QString::fromLatin1(rowFor(format).full); }

QString KvDate::DisplayDateFormat(int type)
{
    switch (type) {
    case YEAR_MONTH:
        return s_YearMonthFormat;
    case MONTH_DAY:
        return s_MonthDayFormat;
    default:
        return s_DateFormat;
    }
}

bool KvDate::isPersianMode()
{
    KvAppSettings *s = KvAppSettings::instance();
    return s && s->function_customize_LanguageCurrent.value() == kPersianLanguageBit;
}

QString KvDate::toString(const QDate &date, const QString &format) { return locale().toString(date, format); }

QString KvDate::display(const QDate &date, const QString &format)
{
    const QString text = toString(date, format);
    return isPersianMode() ? PersianDate::GregorianToJalali(text, format) : text;
}

QString KvDate::display(const QString &text, const QString &format)
{
    return isPersianMode() ? PersianDate::GregorianToJalali(text, format) : text;
}

QString KvDate::backTrack(const QString &text, const QString &format)
{
    return isPersianMode() ? PersianDate::JalaliToGregorian(text, format) : text;
}

QString KvDateTime::toString(const QDateTime &dt, const QString &format) { return KvDate::locale().toString(dt, format); }

QString KvDateTime::display(const QDateTime &dt, const QString &format)
{
    return KvDate::display(toString(dt, format), format);
}

QString KvDateTime::display(const QString &text, const QString &format) { return KvDate::display(text, format); }

QString KvDateTime::backTrack(const QString &text, const QString &format) { return KvDate::backTrack(text, format); }

QString KvDateTime::DisplayDateTimeFormat(int type)
{
    return QStringLiteral("%1 %2").arg(KvDate::DisplayDateFormat(type), QString::fromLatin1(kTimePattern));
}

QString KvTime::DisplayTimeFormat() { return QString::fromLatin1(kTimePattern); }

QString KvTime::toString(const QTime &time, const QString &format) { return KvDate::locale().toString(time, format); }

QTime KvTimeConversion::reduceSecs(QTime time, int secs)
{
    if (!time.isValid())
        return QTime();
    const qint64 ms = qint64(time.msecsSinceStartOfDay()) - qint64(secs) * 1000;
    return QTime::fromMSecsSinceStartOfDay(int(qMax<qint64>(0, ms)));
}

QDateTime KvTimeConversion::reduceSecs(QDateTime dt, int secs)
{
    if (!dt.isValid())
        return QDateTime();
    const qint64 s = dt.toSecsSinceEpoch() - secs;
    QDateTime candidate = dt.timeSpec() == Qt::OffsetFromUTC
                              ? QDateTime::fromSecsSinceEpoch(s, Qt::OffsetFromUTC, dt.offsetFromUtc())
                              : QDateTime::fromSecsSinceEpoch(s, dt.timeSpec());
    if (candidate.date() == dt.date())
        return candidate;
    QDateTime start(dt.date(), QTime(0, 0), dt.timeSpec(), dt.timeSpec() == Qt::OffsetFromUTC ? dt.offsetFromUtc() : 0);
    return start;
}
