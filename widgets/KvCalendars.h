/*
 * Declares the Gregorian and Persian variants of two month calendars and a wrapper widget for each
 * pair. The variants differ in cell order, arrow direction and month arithmetic, but both take and
 * return Gregorian dates. Pages work with the wrappers, which create one variant in their
 * constructor and pass calls and signals through, so callers need not know which calendar system
 * is on screen.
 */
#pragma once
#include "KvBaseCalendar.h"
#include "KvBaseHolidayCalendar.h"

class PersianDate;

// Gregorian month calendar.
class KvNormalCalendar : public KvBaseCalendar {
    Q_OBJECT
public:
    explicit KvNormalCalendar(QWidget *parent = nullptr);
    KvNormalCalendar(const QDate &date, QWidget *parent);
    void GetFirstAndLastOfMonth(QDate &first, QDate &last) override;

protected:
    void InitText() override;
    void CreateConnect() override;
};

// Persian (Jalali) month calendar, right to left; cells carry Gregorian dates.
class KvPersianCalendar : public KvBaseCalendar {
    Q_OBJECT
public:
    explicit KvPersianCalendar(QWidget *parent = nullptr);
    KvPersianCalendar(const QDate &date, QWidget *parent);

    // Besides storing the date, it shifts the current month to fit the Jalali month, redraws and
    // emits dateChanged.
    void setSelectDate(const QDate &date) override;
    void setSelectDates(QList<QDate> dates) override;
    void GetFirstAndLastOfMonth(QDate &first, QDate &last) override;
    void setRecordFlag(QDate date) override;
    // The date selects the Jalali month to draw and need not be selected itself. clearMarks also
    // removes the record marks first.
    void calenderShow(const QDate &date, bool clearMarks) override;
    QList<PersianDate> GetPerDateListFromQDateList(QList<QDate *> dates);

public slots:
    void onMonthBtnClicked() override;

protected:
    void InitText() override;
    void CreateConnect() override;
    // Meant to run once, during construction, because it reverses the present order of the button
    // lists.
    void ReSetBtnIndex();
    // Reads the first selected date, so the selection has to be set beforehand; does nothing when
    // there is none.
    void AdjustFirstShowMonth();

private:
    void setup();
};

class KvNormalHolidayCalendar : public KvBaseHolidayCalendar {
    Q_OBJECT
public:
    KvNormalHolidayCalendar(const QDate &date, QWidget *parent);

protected:
    void CreateConnect() override;
};

class KvPersianHolidayCalendar : public KvBaseHolidayCalendar {
    Q_OBJECT
public:
    KvPersianHolidayCalendar(const QDate &date, QWidget *parent);

public slots:
    void calenderShow() override;
    void ToPrevMonth() override;
    void ToNextMonth() override;
    void ToPrevYear() override;
    void ToNextYear() override;

protected:
    void CreateConnect() override;
    // Sets the weekday captions and reverses the cell rows; like the record calendar's version, it
    // belongs in the constructor only.
    void ReInit();

private:
    // The sign of months and the forward flag have to agree, since the flag decides which end of
    // the range is checked.
    void moveJalaliMonths(int months, bool forward);
};

// The holiday calendar that pages place: Persian or Gregorian by language.
class KvHolidayCalendar : public QWidget {
    Q_OBJECT
public:
    KvHolidayCalendar(const QDate &date, QWidget *parent = nullptr);
    void setHoliday(const QList<Holiday_data_> &holidays);
    void setCurDate(int year, int month, int day);
    void setCurDate(const QDate &date);
    QDate getCurDate() const;
    KvBaseHolidayCalendar *inner() const { return m_calendar; }

signals:
    void dateChanged(const QDate &date);

private:
    // Created with this widget as parent, so Qt deletes it together with the wrapper.
    KvBaseHolidayCalendar *m_calendar = nullptr;
};

// The record calendar of the search forms and date pickers: one owner type
// over the Gregorian or the Persian month calendar.
class KvCalendar : public QWidget {
    Q_OBJECT
public:
    explicit KvCalendar(QWidget *parent = nullptr);
    KvCalendar(const QDate &date, bool, bool, QWidget *parent = nullptr);

    // The forwarding methods use m_calendar without a null check, relying on both constructors
    // having run build().
    QList<QDate> getSelectDates() const { return m_calendar->getSelectDates(); }
    QDate getSelectDate() const { return m_calendar->getSelectDate(); }
    QDate GetCurrentDate() const { return m_calendar->GetCurrentDate(); }
    void setSelectDate(const QDate &date) { m_calendar->setSelectDate(date); }
    void setSelectDates(QList<QDate> dates) { m_calendar->setSelectDates(dates); }
    void GetFirstAndLastOfMonth(QDate &first, QDate &last) { m_calendar->GetFirstAndLastOfMonth(first, last); }
    void setRecordFlag(QDate date) { m_calendar->setRecordFlag(date); }
    void clearRecordFlag(QDate date) { m_calendar->clearRecordFlag(date); }
    void clearAllRecordFlag() { m_calendar->clearAllRecordFlag(); }
    bool curDateHasRecord() const { return m_calendar->curDateHasRecord(); }
    bool curMonthHasRecord() const { return m_calendar->curMonthHasRecord(); }
    // Gives access to the variant itself, for calls the wrapper does not forward; the wrapper
    // stays the owner.
    KvBaseCalendar *inner() const { return m_calendar; }

signals:
    void dateChanged(QDate date);
    void monthChanged(QDate date);

private:
    void build(const QDate &date);
    KvBaseCalendar *m_calendar = nullptr;
};
