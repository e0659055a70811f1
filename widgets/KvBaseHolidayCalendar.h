/*
 * Declares a month grid of holiday cells and the abstract frame that drives it. The frame holds
 * one current date, and its slots step that date by month or year or redraw the grid. Derived
 * classes supply the button wiring through CreateConnect and may override the drawing and stepping
 * slots. Each draw hands its cells a date, a status and, where there is one, a holiday name.
 */
#pragma once
#include "KvBaseCalendar.h"
#include "KvHolidayData.h"

#include <QDate>
#include <QFrame>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <memory>

class PersianDate;
class QGridLayout;
class QLabel;
class QToolButton;


// A 70 x 70 day cell: day number, holiday name on a tint, a dot under today.
class KvHolidayCalendarButton : public QPushButton {
    Q_OBJECT
public:
    KvHolidayCalendarButton(int index, QWidget *parent);
    // Defined out of line because PersianDate is only forward-declared here, and the unique_ptr
    // member needs the complete type to delete it.
    ~KvHolidayCalendarButton() override;

    void SetDate(const QDate &date);
    void SetDate(int y, int m, int d);
    QDate GetDate() const { return m_date; }
    void SetHoliday(const QString &name);
    QString holiday() const { return m_holiday; }
    void ClearData() { m_holiday.clear(); }
    void select(ButtonStatus status);
    ButtonStatus GetBtnStatus() const { return m_status; }
    void SetPersianDateMode(bool on);

    // Scratch flag of one draw: cleared for the whole grid at the start, then set once a cell has
    // its status, so that later passes leave that status alone.
    bool m_assigned = false;
    int m_index;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_holiday;
    QDate m_date;
    std::unique_ptr<PersianDate> m_persian;
    ButtonStatus m_status = Unset;
};

// The large month calendar of the holiday settings, one current date kept
// inside 2000-01-01 .. 2050-12-31.
class KvBaseHolidayCalendar : public QFrame {
    Q_OBJECT
public:
    KvBaseHolidayCalendar(const QDate &date, QWidget *parent);
    ~KvBaseHolidayCalendar() override;

    void setHoliday(const QList<Holiday_data_> &holidays);
    void setCurDate(int y, int m, int d);
    void setCurDate(const QDate &date);
    QDate getCurDate() const { return m_curDate; }
    QString getHolidayName(const QDate &date) const;
    const QList<KvHolidayCalendarButton *> &dayButtons() const { return m_dayButtons; }

signals:
    void dateChanged(const QDate &date);

public slots:
    virtual void calenderShow();
    virtual void ToPrevMonth();
    virtual void ToNextMonth();
    virtual void ToPrevYear();
    virtual void ToNextYear();
    void currentDateChanged();

protected:
    // Pure virtual, so a derived constructor has to call it; a call from this class's constructor
    // could not reach the override.
    virtual void CreateConnect() = 0;
    void wheelEvent(QWheelEvent *event) override;
    // Makes d current and draws, unless it leaves the range.
    void moveTo(const QDate &d);
    // Both ends count as inside: 2050-12-31 passes and 2051-01-01 fails. An invalid date fails
    // too.
    bool inRange(const QDate &d) const { return d.isValid() && d >= m_minDate && d <= m_maxDate; }

    QDate m_curDate;
    QStringList m_monthNames;
    // Ordered by day sequence, which is not always left to right: the Persian calendar reverses
    // each row of this list.
    QList<KvHolidayCalendarButton *> m_dayButtons;
    QDate m_minDate{2000, 1, 1};
    QDate m_maxDate{2050, 12, 31};
    QList<Holiday_data_> m_holidays;

    QToolButton *m_monL = nullptr;
    QToolButton *m_monR = nullptr;
    QToolButton *m_yearL = nullptr;
    QToolButton *m_yearR = nullptr;
    QLabel *m_labelMon = nullptr;
    QLabel *m_labelYear = nullptr;
    QLabel *m_weekLabels[7] = {}; // columns 0..6: "label7", "label1" .. "label6"
    QGridLayout *m_grid = nullptr;

private:
    void buildForm();
    void Init();
};
