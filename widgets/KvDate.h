#pragma once
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

// The user's date and time formats. Every text is made with one fixed locale
// (English, United States), never the machine's, and shown in the Persian
// calendar when the interface language is Persian.
class KvDate {
public:
    // The stored choice of pattern (settings value 0..5).
    enum FORMAT { FORMAT_0 = 0, FORMAT_1 = 1, FORMAT_2 = 2, FORMAT_3 = 3, FORMAT_4 = 4, FORMAT_5 = 5 };
    // Which current pattern a caller wants: full date, year and month, month and day.
    enum FORMAT_TYPE { FULL_DATE = 0, YEAR_MONTH = 1, MONTH_DAY = 2 };

    // Language bit of Persian in "function-customize/LanguageCurrent".
    static constexpr uint kPersianLanguageBit = 0x200000;

    // Called once at start-up with "function-customize/DateFormat".
    static void setDateFormat(int format);
    static QString getDateFormat(int format);
    static QString DisplayDateFormat(int type);

    static QString toString(const QDate &date, const QString &format);
    static QString display(const QDate &date, const QString &format);
    static QString display(const QString &text, const QString &format);
    static QString backTrack(const QString &text, const QString &format);

    // True when dates show in the Persian calendar (read at every call).
    static bool isPersianMode();
    static const QLocale &locale();

    static QString s_DateFormat;
    static QString s_YearMonthFormat;
    static QString s_MonthDayFormat;
};

class KvDateTime {
public:
    static QString toString(const QDateTime &dt, const QString &format);
    static QString display(const QDateTime &dt, const QString &format);
    static QString display(const QString &text, const QString &format);
    static QString backTrack(const QString &text, const QString &format);
    static QString DisplayDateTimeFormat(int type);
};

class KvTime {
public:
    static QString DisplayTimeFormat();
    static QString toString(const QTime &time, const QString &format);
};

class KvTimeConversion {
public:
    // secs earlier, held at midnight of the same day.
    static QTime reduceSecs(QTime time, int secs);
    static QDateTime reduceSecs(QDateTime dt, int secs);
};
