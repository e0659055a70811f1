/*
 * Draws month grids for a record calendar and a holiday calendar, each in a Gregorian and a
 * Persian form. Dates are kept and signalled as Gregorian QDate values; the Persian classes
 * convert to Jalali only to work out titles, month lengths and cell positions. A Persian draw
 * finds the weekday offset of day 1, then fills the shown month and the tails of its neighbours,
 * using m_assigned to protect cells already given a status. The wrapper widgets at the end pick
 * one form when constructed, then forward calls and signals to it.
 */
#include "KvCalendars.h"

#include "CXmlLanguage.h"
#include "KvDate.h"
#include "PersianDate.h"

#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

QString kvWeekdayCaption(int id);

namespace {
const int kFriday = 5; // Qt day of week
const int kPersianOffsetMonths = 3; // Gregorian month minus Jalali month on show

// Reverses the order inside each row and keeps the rows in sequence. With 7 columns, old entries
// 6, 5 .. 0 become 0 .. 6, and old entry 13 becomes 7. Only the list changes; the widgets keep
// their place on screen. An incomplete last row would be dropped by the integer division.
template <typename Button>
QVector<Button *> mirroredRows(const QVector<Button *> &old, int columns)
{
    QVector<Button *> out;
    for (int row = 0; row < old.size() / columns; ++row)
        for (int col = columns - 1; col >= 0; --col)
            out << old[row * columns + col];
    return out;
}

PersianDate jalaliOf(const QDate &d) { return PersianDate::GregorianToJalali(d); }
} // namespace

// ---- Gregorian month calendar ---------------------------------------------

KvNormalCalendar::KvNormalCalendar(QWidget *parent) : KvNormalCalendar(QDate::currentDate(), parent) {}

KvNormalCalendar::KvNormalCalendar(const QDate &date, QWidget *parent) : KvBaseCalendar(date, parent)
{
    // InitText and CreateConnect are virtual, and a call from the base constructor would not reach
    // these overrides, so they are called here before the first draw.
    InitText();
    CreateConnect();
    calenderShow(m_currentDate, true);
}

void KvNormalCalendar::InitText()
{
    const char *captions[7] = {"S", "M", "T", "W", "T", "F", "S"};
    for (int i = 0; i < 7; ++i)
        m_weekLabels[i]->setText(QString::fromLatin1(captions[i]));
}

void KvNormalCalendar::CreateConnect() { connectCommon(false); }

void KvNormalCalendar::GetFirstAndLastOfMonth(QDate &first, QDate &last)
{
    first = QDate(m_currentDate.year(), m_currentDate.month(), 1);
    last = QDate(m_currentDate.year(), m_currentDate.month(), first.daysInMonth());
}

// ---- Persian month calendar -----------------------------------------------

KvPersianCalendar::KvPersianCalendar(QWidget *parent) : KvBaseCalendar(QDate::currentDate(), parent) { setup(); }

KvPersianCalendar::KvPersianCalendar(const QDate &date, QWidget *parent) : KvBaseCalendar(date, parent) { setup(); }

void KvPersianCalendar::setup()
{
    InitText();
    CreateConnect();
    // Has to come before the draw, which addresses cells by their right-to-left index.
    ReSetBtnIndex();
    AdjustFirstShowMonth();
    calenderShow(m_currentDate, true);
}

void KvPersianCalendar::InitText()
{
    // Listed from the left of the screen: Friday is leftmost and Saturday, the first day of the
    // Persian week, rightmost. The labels are not mirrored, so the captions are written already
    // reversed.
    const char *captions[7] = {"F", "T", "W", "T", "M", "S", "S"};
    for (int i = 0; i < 7; ++i)
        m_weekLabels[i]->setText(QString::fromLatin1(captions[i]));
}

void KvPersianCalendar::CreateConnect() { connectCommon(true); }

// Turns the three button lists right to left and renumbers m_index to match. A second call would
// reverse the rows back again.
void KvPersianCalendar::ReSetBtnIndex()
{
    m_dayButtons = mirroredRows(m_dayButtons, 7);
    m_monthButtons = mirroredRows(m_monthButtons, 4);
    m_yearButtons = mirroredRows(m_yearButtons, 3);
    for (const auto *list : {&m_dayButtons, &m_monthButtons, &m_yearButtons})
        for (int i = 0; i < list->size(); ++i) {
            (*list)[i]->m_index = i;
            (*list)[i]->SetPersianDateMode(true);
        }
}

// Moves m_currentDate, where needed, so that its Gregorian month starts inside the Jalali month of
// the first selected date. For 10 March 2024 (Jalali month 12) the difference is 3 - 12 + 12 = 3,
// and March stays. For 25 March 2024 (Jalali month 1) it is 3 - 1 = 2, so the date moves on to
// April, whose first day is still in Jalali month 1.
void KvPersianCalendar::AdjustFirstShowMonth()
{
    if (m_selectDates.isEmpty())
        return;
    int diff = m_currentDate.month() - jalaliOf(m_selectDates.first()).Month();
    if (diff < 0)
        diff += 12;
    if (diff != kPersianOffsetMonths)
        m_currentDate = m_currentDate.addMonths(1);
}

void KvPersianCalendar::GetFirstAndLastOfMonth(QDate &first, QDate &last)
{
    // The bounds are those of the Jalali month that contains m_currentDate, returned as Gregorian
    // dates; they usually span two Gregorian months.
    const PersianDate j = jalaliOf(m_currentDate);
    first = PersianDate::JalaliToGregorian(j.Year(), j.Month(), 1);
    last = PersianDate::JalaliToGregorian(j.Year(), j.Month(), PersianDate::daysInMonth(j.Year(), j.Month()));
}

void KvPersianCalendar::setSelectDate(const QDate &date)
{
    // The selection is stored first because both AdjustFirstShowMonth and the draw read it. The
    // draw takes the date itself and leaves record marks in place.
    m_selectDates = {date};
    m_currentDate = QDate(date.year(), date.month(), 1);
    AdjustFirstShowMonth();
    calenderShow(date, false);
    emit dateChanged(date);
}

void KvPersianCalendar::setSelectDates(QList<QDate> dates)
{
    m_selectDates = dates;
    // An empty list drops the stored selection without a redraw or a signal.
    if (dates.isEmpty())
        return;
    m_currentDate = QDate(dates.first().year(), dates.first().month(), 1);
    AdjustFirstShowMonth();
    calenderShow(dates.first(), false);
    emit dateChanged(dates.first());
}

void KvPersianCalendar::setRecordFlag(QDate date)
{
    if (m_dayButtons.isEmpty())
        return;
    // Cells run right to left, so the first and last cells are not the
    // earliest and latest dates of the grid.
    QDate lo = m_dayButtons.first()->GetDate();
    QDate hi = lo;
    for (KvCalendarButton *b : m_dayButtons) {
        lo = qMin(lo, b->GetDate());
        hi = qMax(hi, b->GetDate());
    }
    if (date < lo || date > hi)
        return;
    QDate first;
    QDate last;
    GetFirstAndLastOfMonth(first, last);
    for (KvCalendarButton *b : m_dayButtons) {
        // Days of neighbouring months never get a mark, even when their date matches.
        if (b->GetDate() != date || b->GetBtnStatus() == OtherMonth)
            continue;
        // A selected day of a neighbouring month has status Selected instead of OtherMonth, so
        // only the month bounds can tell it apart.
        if (b->GetBtnStatus() == Selected && (date < first || date > last))
            continue;
        b->SetHasRecord(true);
        return;
    }
}

void KvPersianCalendar::calenderShow(const QDate &date, bool clearMarks)
{
    if (clearMarks)
        clearAllRecordFlag();
    const PersianDate j = jalaliOf(date);
    const int jy = j.Year();
    const int jm = j.Month();
    m_pYearButton->setText(QString::number(jy));
    m_pMonthButton->setText(m_monthNames.value(jm - 1));
    for (KvCalendarButton *b : m_dayButtons)
        b->m_assigned = false;

    const QDate s1 = getSelectDate();
    const PersianDate sj = s1.isValid() ? jalaliOf(s1) : PersianDate();
    // Cell index of day 1. With an offset of 4, day 1 goes to cell 4 and day 31 to cell 34.
    const int offset = PersianDate(jy, jm, 1).DayIndexOfPersianWeek();
    const int len = PersianDate::daysInMonth(jy, jm);
    // Places one selected date and claims its cell; positions outside the page are ignored.
    auto mark = [this](int cell, const QDate &d) {
        if (cell < 0 || cell >= kMonthPageCells)
            return;
        KvCalendarButton *b = m_dayButtons[cell];
        b->SetDate(d);
        b->select(Selected);
        b->m_assigned = true;
    };

    // Selected days are placed before the ordinary ones, which then skip them. Only s1 is compared
    // with the shown month; the other dates are placed by day number alone, so the selection is
    // expected to lie within one Jalali month.
    if (s1.isValid() && sj.Year() == jy && sj.Month() == jm)
        for (const QDate &s : m_selectDates)
            mark(jalaliOf(s).Day() + offset - 1, s);
    for (int k = 1; k <= len; ++k) {
        KvCalendarButton *b = m_dayButtons[offset + k - 1];
        if (b->m_assigned)
            continue;
        const QDate g = PersianDate::JalaliToGregorian(jy, jm, k);
        b->SetDate(g);
        b->select(g.dayOfWeek() == kFriday ? Weekend : Normal);
        b->m_assigned = true;
    }

    const PersianDate prev = PersianDate(jy, jm, 1).AddMonths(-1);
    const int prevLen = prev.DaysInMonth();
    if (s1.isValid() && sj.Year() == prev.Year() && sj.Month() == prev.Month())
        for (const QDate &s : m_selectDates) {
            // Counts back from the last day of the previous month. With an offset of 4 and 30
            // days, day 30 lands in cell 3 and day 27 in cell 0; day 26 gives -1 and is not on the
            // page.
            const int cell = jalaliOf(s).Day() + offset - prevLen - 1;
            if (cell >= 0)
                mark(cell, s);
        }
    for (int cell = offset - 1, day = prevLen; cell >= 0; --cell, --day) {
        KvCalendarButton *b = m_dayButtons[cell];
        b->SetDate(PersianDate::JalaliToGregorian(prev.Year(), prev.Month(), day));
        // The date is written in any case, but a cell marked as selected keeps its status.
        if (!b->m_assigned) {
            b->select(OtherMonth);
            b->m_assigned = true;
        }
    }

    const PersianDate next = PersianDate(jy, jm, 1).AddMonths(1);
    // First cell after the shown month: offset 4 and 31 days give 35, which takes day 1 of the
    // next month.
    const int f = offset + len;
    const int count = kMonthPageCells - f;
    if (s1.isValid() && sj.Year() == next.Year() && sj.Month() == next.Month())
        for (const QDate &s : m_selectDates) {
            const int sd = jalaliOf(s).Day();
            if (sd <= count)
                mark(f + sd - 1, s);
        }
    for (int cell = f, day = 1; cell < kMonthPageCells; ++cell, ++day) {
        KvCalendarButton *b = m_dayButtons[cell];
        b->SetDate(PersianDate::JalaliToGregorian(next.Year(), next.Month(), day));
        if (!b->m_assigned) {
            b->select(OtherMonth);
            b->m_assigned = true;
        }
    }
    for (const auto *list : {&m_yearButtons, &m_monthButtons})
        for (KvCalendarButton *b : *list) {
            b->select(Normal);
            b->m_assigned = true;
        }
}

void KvPersianCalendar::onMonthBtnClicked()
{
    setMonthArrowsVisible(false);
    const int jy = jalaliOf(m_currentDate).Year();
    const QDate nowruz = PersianDate::JalaliToGregorian(jy, 1, 1);
    // Button i gets the first day of Gregorian month i + 4, counted from the year in which the
    // Jalali year begins. That day always falls inside Jalali month i + 1. For 1403, which begins
    // in March 2024, button 0 gets 1 April 2024 and button 11 gets 1 March 2025.
    const QDate base(nowruz.year(), 1, 1);
    for (int i = 0; i < m_monthButtons.size(); ++i) {
        KvCalendarButton *b = m_monthButtons[i];
        b->SetDate(base.addMonths(i + kPersianOffsetMonths));
        b->m_assigned = true;
        b->select(Normal);
    }
    m_stackedWidget->setCurrentIndex(2);
}

QList<PersianDate> KvPersianCalendar::GetPerDateListFromQDateList(QList<QDate *> dates)
{
    QList<PersianDate> out;
    // A null pointer yields a default PersianDate, so the result keeps the length and order of the
    // input.
    for (const QDate *d : dates)
        out << (d ? jalaliOf(*d) : PersianDate());
    return out;
}

// ---- holiday calendars ----------------------------------------------------

KvNormalHolidayCalendar::KvNormalHolidayCalendar(const QDate &date, QWidget *parent) : KvBaseHolidayCalendar(date, parent)
{
    CreateConnect();
    calenderShow();
}

void KvNormalHolidayCalendar::CreateConnect()
{
    connect(m_monL, &QToolButton::clicked, this, [this] { ToPrevMonth(); });
    connect(m_monR, &QToolButton::clicked, this, [this] { ToNextMonth(); });
    connect(m_yearL, &QToolButton::clicked, this, [this] { ToPrevYear(); });
    connect(m_yearR, &QToolButton::clicked, this, [this] { ToNextYear(); });
    for (KvHolidayCalendarButton *b : m_dayButtons)
        connect(b, &QPushButton::clicked, this, &KvBaseHolidayCalendar::currentDateChanged);
}

KvPersianHolidayCalendar::KvPersianHolidayCalendar(const QDate &date, QWidget *parent)
    : KvBaseHolidayCalendar(date, parent)
{
    // The cells must be reordered before calenderShow, which counts them from right to left.
    ReInit();
    CreateConnect();
    calenderShow();
}

void KvPersianHolidayCalendar::ReInit()
{
    const int ids[7] = {1219, 1218, 1217, 1216, 1215, 1214, 1220};
    for (int c = 0; c < 7; ++c)
        m_weekLabels[c]->setText(kvWeekdayCaption(ids[c]));
    QList<KvHolidayCalendarButton *> rebuilt;
    // Needs the 42 buttons, six rows of seven, to exist already. Entry 0 becomes the rightmost
    // cell of the top row; the grid layout is untouched.
    for (int row = 0; row < 6; ++row)
        for (int col = 6; col >= 0; --col)
            rebuilt << m_dayButtons[row * 7 + col];
    m_dayButtons = rebuilt;
    for (int i = 0; i < m_dayButtons.size(); ++i) {
        m_dayButtons[i]->m_index = i;
        m_dayButtons[i]->SetPersianDateMode(true);
    }
}

void KvPersianHolidayCalendar::CreateConnect()
{
    // The left arrows go forward in time here, the reverse of the Gregorian calendar, because the
    // days run right to left.
    connect(m_monL, &QToolButton::clicked, this, [this] { ToNextMonth(); });
    connect(m_monR, &QToolButton::clicked, this, [this] { ToPrevMonth(); });
    connect(m_yearL, &QToolButton::clicked, this, [this] { ToNextYear(); });
    connect(m_yearR, &QToolButton::clicked, this, [this] { ToPrevYear(); });
    for (KvHolidayCalendarButton *b : m_dayButtons)
        connect(b, &QPushButton::clicked, this, &KvBaseHolidayCalendar::currentDateChanged);
}

// Steps by Jalali months, so the day number counts in the Jalali calendar; a year is 12 months.
// Only the bound in the direction of travel is tested, and a refused step changes nothing. From 15
// December 2050 a month forward lands in January 2051, past m_maxDate, so the calendar stays where
// it is.
void KvPersianHolidayCalendar::moveJalaliMonths(int months, bool forward)
{
    const QDate d = PersianDate::JalaliToGregorian(jalaliOf(m_curDate).AddMonths(months));
    if (!d.isValid() || (forward ? d > m_maxDate : d < m_minDate))
        return;
    m_curDate = d;
    calenderShow();
}

void KvPersianHolidayCalendar::ToPrevMonth() { moveJalaliMonths(-1, false); }
void KvPersianHolidayCalendar::ToNextMonth() { moveJalaliMonths(1, true); }
void KvPersianHolidayCalendar::ToPrevYear() { moveJalaliMonths(-12, false); }
void KvPersianHolidayCalendar::ToNextYear() { moveJalaliMonths(12, true); }

void KvPersianHolidayCalendar::calenderShow()
{
    const QDate c = m_curDate;
    if (!c.isValid())
        return;
    const PersianDate j = jalaliOf(c);
    m_labelYear->setText(QString::number(j.Year()));
    m_labelMon->setText(m_monthNames.value(j.Month() - 1));
    for (KvHolidayCalendarButton *b : m_dayButtons) {
        b->m_assigned = false;
        // Clears the names of the previous draw; otherwise they would stay on cells that now show
        // other days.
        b->ClearData();
    }
    const int offset = PersianDate(j.Year(), j.Month(), 1).DayIndexOfPersianWeek();
    const int len = PersianDate::daysInMonth(j.Year(), j.Month());
    // The current day is claimed first, so the loop below cannot turn it into Normal or Weekend.
    // With an offset of at most 6 and 31 days the highest index is 36, inside the six rows.
    KvHolidayCalendarButton *sel = m_dayButtons[offset + j.Day() - 1];
    sel->SetDate(c);
    sel->select(Selected);
    sel->m_assigned = true;
    for (int k = 1; k <= len; ++k) {
        KvHolidayCalendarButton *b = m_dayButtons[offset + k - 1];
        if (b->m_assigned)
            continue;
        const QDate g = PersianDate::JalaliToGregorian(j.Year(), j.Month(), k);
        b->SetDate(g);
        b->select(g.dayOfWeek() == kFriday ? Weekend : Normal);
        b->m_assigned = true;
    }
    const PersianDate prev = PersianDate(j.Year(), j.Month(), 1).AddMonths(-1);
    const int prevLen = prev.DaysInMonth();
    for (int i = 0; i < offset; ++i) {
        // Runs backwards from the cell before day 1: with an offset of 4 and 30 days, cells 3, 2,
        // 1, 0 get days 30, 29, 28, 27.
        KvHolidayCalendarButton *b = m_dayButtons[offset - 1 - i];
        b->SetDate(PersianDate::JalaliToGregorian(prev.Year(), prev.Month(), prevLen - i));
        if (!b->m_assigned) {
            b->select(OtherMonth);
            b->m_assigned = true;
        }
    }
    const PersianDate next = PersianDate(j.Year(), j.Month(), 1).AddMonths(1);
    for (int cell = offset + len, day = 1; cell < kMonthPageCells; ++cell, ++day) {
        KvHolidayCalendarButton *b = m_dayButtons[cell];
        b->SetDate(PersianDate::JalaliToGregorian(next.Year(), next.Month(), day));
        if (!b->m_assigned) {
            b->select(OtherMonth);
            b->m_assigned = true;
        }
    }
    // Runs after the dates are set, since names are looked up by cell date. Only days of the shown
    // month get a name.
    for (int k = 1; k <= len; ++k) {
        KvHolidayCalendarButton *b = m_dayButtons[offset + k - 1];
        const QString name = getHolidayName(b->GetDate());
        if (!name.isEmpty())
            b->SetHoliday(name);
    }
    // Emitted after every completed draw, even if the date is the same as before.
    emit dateChanged(c);
}

KvHolidayCalendar::KvHolidayCalendar(const QDate &date, QWidget *parent) : QWidget(parent)
{
    // The mode is read once, here; an existing widget keeps its calendar if the mode changes
    // later.
    if (KvDate::isPersianMode())
        m_calendar = new KvPersianHolidayCalendar(date, this);
    else
        m_calendar = new KvNormalHolidayCalendar(date, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_calendar);
    // Connected after the inner calendar has made its first draw, so the signal of that draw is
    // not forwarded. Read the starting date with getCurDate().
    connect(m_calendar, &KvBaseHolidayCalendar::dateChanged, this, &KvHolidayCalendar::dateChanged);
}

void KvHolidayCalendar::setHoliday(const QList<Holiday_data_> &holidays) { m_calendar->setHoliday(holidays); }
void KvHolidayCalendar::setCurDate(int year, int month, int day) { m_calendar->setCurDate(year, month, day); }
void KvHolidayCalendar::setCurDate(const QDate &date) { m_calendar->setCurDate(date); }
QDate KvHolidayCalendar::getCurDate() const { return m_calendar->getCurDate(); }

// ---- record calendar ------------------------------------------------------

KvCalendar::KvCalendar(QWidget *parent) : QWidget(parent) { build(QDate::currentDate()); }

// The two unnamed flags are accepted and have no effect.
KvCalendar::KvCalendar(const QDate &date, bool, bool, QWidget *parent) : QWidget(parent) { build(date); }

// Shared by both constructors, so m_calendar is set before any forwarding method can be called.
void KvCalendar::build(const QDate &date)
{
    if (KvDate::isPersianMode())
        m_calendar = new KvPersianCalendar(date, this);
    else
        m_calendar = new KvNormalCalendar(date, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_calendar);
    connect(m_calendar, &KvBaseCalendar::dateChanged, this, &KvCalendar::dateChanged);
    connect(m_calendar, &KvBaseCalendar::monthChanged, this, &KvCalendar::monthChanged);
}
