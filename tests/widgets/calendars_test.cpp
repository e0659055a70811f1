// Month and holiday calendars, Gregorian and Persian, offscreen: cell
// layout, selection, marks, navigation and signals. Each calendar is saved
// as a picture for a reviewer.
#include "KvCalendars.h"
#include "KvEditionLook.h"
#include "PersianDate.h"
#include "ControlsFixture.h"

#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Builds Gregorian and Persian calendars on fixed dates and reads the result back from their day
// cells, signals and getters. The grid is 42 cells in rows of seven, and the worked cell numbers
// come from the weekday on which the month starts. Clicks go to the real buttons, so selection,
// page changes and signals run through the calendars' own wiring. Dates are passed and returned as
// Gregorian QDate values in the Persian variants too. The edition look is process-wide state,
// which the fixture clears after each test, while the language setting lives in the throw-away
// installation.
class Calendars : public EnglishWidgetsFixture {
protected:
    void TearDown() override
    {
        // A test hands over the address of one of its own local objects, so the override has to be
        // gone before another test builds a calendar.
        kvSetEditionLookOverride(nullptr);
        EnglishWidgetsFixture::TearDown();
    }
    static void save(QWidget &w, const char *name)
    {
        // The calendars' own colours are made for a light page: no theme sheet.
        w.show();
        w.grab().save(kvtest::pictureDir() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
    // The lookup goes by Qt object name and gives null for an unknown one. Callers use the result
    // directly, so the names here must match those set by the calendar.
    static QToolButton *tool(QWidget &w, const char *name) { return w.findChild<QToolButton *>(QLatin1String(name)); }
};

TEST_F(Calendars, month_starting_on_sunday_begins_in_cell_7)
{
    // A month that starts on Sunday still gets a full leading row of the previous month, so day k
    // of September sits in cell 6 + k.
    KvNormalCalendar cal(QDate(2024, 9, 10), nullptr); // 1 September 2024 is a Sunday
    const auto &cells = cal.dayButtons();
    EXPECT_EQ(cells[7]->GetDate(), QDate(2024, 9, 1));
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(cells[i]->GetDate(), QDate(2024, 8, 25 + i));
        EXPECT_EQ(cells[i]->GetBtnStatus(), OtherMonth);
    }
    // Cell 16 is 6 + 10, the date given to the constructor.
    EXPECT_EQ(cells[16]->GetBtnStatus(), Selected);
    EXPECT_EQ(cells[13]->GetBtnStatus(), Weekend); // Saturday 7 September
    EXPECT_EQ(cells[9]->GetBtnStatus(), Normal);
    EXPECT_EQ(cells[9]->text(), QStringLiteral("3"));
    cal.resize(300, 250);
    save(cal, "calendar_gregorian_2024_09");
}

TEST_F(Calendars, leap_february_starting_on_sunday_and_monday_first_week)
{
    KvNormalCalendar cal(QDate(2032, 2, 1), nullptr); // Feb 2032 starts on Sunday, leap year
    const auto &cells = cal.dayButtons();
    // The 29 days fill cells 7 to 35, which leaves cells 36 to 41 for 1 to 6 March.
    for (int k = 1; k <= 29; ++k)
        ASSERT_EQ(cells[6 + k]->GetDate(), QDate(2032, 2, k));
    for (int k = 1; k <= 6; ++k)
        ASSERT_EQ(cells[35 + k]->GetDate(), QDate(2032, 3, k));

    KvEditionLook oskary;
    oskary.oskary = true;
    kvSetEditionLookOverride(&oskary);
    // With Monday as first weekday, a month starting on Monday is the one that gets the extra
    // leading row: 1 July is in cell 7, not in cell 0.
    KvNormalCalendar monday(QDate(2024, 7, 3), nullptr); // 1 July 2024 is a Monday
    EXPECT_EQ(monday.firstDayOfWeek(), 1);
    EXPECT_EQ(monday.dayButtons()[7]->GetDate(), QDate(2024, 7, 1));
}

TEST_F(Calendars, clicking_other_month_cells_moves_the_view_and_emits_month_first)
{
    KvNormalCalendar cal(QDate(2024, 9, 10), nullptr);
    QStringList order;
    QDate month;
    QDate picked;
    QObject::connect(&cal, &KvBaseCalendar::monthChanged, [&](QDate d) { order << QStringLiteral("month"); month = d; });
    QObject::connect(&cal, &KvBaseCalendar::dateChanged, [&](QDate d) { order << QStringLiteral("date"); picked = d; });
    cal.dayButtons()[3]->click(); // 28 August
    // The month is reported before the date, so a receiver of dateChanged already knows which
    // month the date belongs to.
    EXPECT_EQ(order, (QStringList{QStringLiteral("month"), QStringLiteral("date")}));
    // The month travels as its first day, whatever day was clicked.
    EXPECT_EQ(month, QDate(2024, 8, 1));
    EXPECT_EQ(picked, QDate(2024, 8, 28));
    EXPECT_EQ(cal.GetCurrentDate(), QDate(2024, 8, 1));
    EXPECT_EQ(cal.getSelectDate(), QDate(2024, 8, 28));

    // August 2024 starts on Thursday, so day k is in cell 3 + k and the 31st in cell 34. Cell 38
    // is therefore 4 September.
    cal.dayButtons()[38]->click(); // a September day shown after August
    EXPECT_EQ(cal.GetCurrentDate(), QDate(2024, 9, 1));
    EXPECT_EQ(cal.getSelectDate().month(), 9);
}

TEST_F(Calendars, record_marks_live_on_cells_and_clear_on_navigation)
{
    KvNormalCalendar cal(QDate(2024, 9, 10), nullptr);
    cal.setRecordFlag(QDate(2024, 8, 27)); // previous month, shown in cell 2
    EXPECT_TRUE(cal.dayButtons()[2]->GetHasRecord());
    cal.setRecordFlag(QDate(2024, 12, 1)); // not shown: ignored
    cal.setRecordFlag(QDate(2024, 9, 10));
    EXPECT_TRUE(cal.curDateHasRecord());
    EXPECT_TRUE(cal.curMonthHasRecord());
    // Cell 20 is 14 September. The selection moves to an unmarked day while the month's marks
    // stay, so the two queries now differ.
    cal.dayButtons()[20]->click(); // a day of the month on show keeps the marks
    EXPECT_TRUE(cal.curMonthHasRecord());
    EXPECT_FALSE(cal.curDateHasRecord());
    cal.setHasRecordMark(BottomBar);
    save(cal, "calendar_gregorian_marks");
    cal.ToNextMonth();
    EXPECT_FALSE(cal.curMonthHasRecord());
    // An empty list leaves no selected date at all, and the query for the current date has to
    // answer false in that state.
    cal.setSelectDates({});
    EXPECT_TRUE(cal.getSelectDates().isEmpty());
    EXPECT_FALSE(cal.curDateHasRecord());
}

TEST_F(Calendars, year_page_lists_twelve_years_and_pages_by_twelve)
{
    KvNormalCalendar cal(QDate(2024, 6, 15), nullptr);
    tool(cal, "m_pYearButton")->click();
    EXPECT_EQ(cal.currentPage(), 1);
    // The page puts the current year in seventh place: 2024 - 6 = 2018, and twelve years end at
    // 2029.
    EXPECT_EQ(cal.yearButtons().first()->GetDate().year(), 2018);
    EXPECT_EQ(cal.yearButtons().last()->GetDate().year(), 2029);
    // The calendar has not been shown yet, so isVisible would be false for any child; isVisibleTo
    // asks whether the arrow would appear with its parent.
    EXPECT_FALSE(tool(cal, "m_pMonPrevBtn")->isVisibleTo(&cal));
    save(cal, "calendar_year_page");
    // The two year-page arrows are the calendar's own unnamed tool buttons.
    QList<QToolButton *> arrows;
    for (QToolButton *b : cal.findChildren<QToolButton *>())
        if (b->objectName().isEmpty())
            arrows << b;
    ASSERT_EQ(arrows.size(), 2);
    // The second arrow pages forward by twelve, from 2018 to 2030.
    arrows[1]->click();
    EXPECT_EQ(cal.yearButtons().first()->GetDate().year(), 2030);
    EXPECT_EQ(cal.yearButtons().last()->GetDate().year(), 2041);

    QSignalSpy months(&cal, &KvBaseCalendar::monthChanged);
    cal.yearButtons()[3]->click(); // 2033
    EXPECT_EQ(cal.currentPage(), 0);
    // Choosing a year keeps the month and sets the day to the first, so June 2024 becomes 1 June
    // 2033.
    EXPECT_EQ(cal.GetCurrentDate(), QDate(2033, 6, 1));
    EXPECT_EQ(months.count(), 1);

    tool(cal, "m_pMonthButton")->click();
    EXPECT_EQ(cal.currentPage(), 2);
    cal.monthButtons()[1]->click();
    EXPECT_EQ(cal.GetCurrentDate(), QDate(2033, 2, 1));
}

TEST_F(Calendars, persian_month_of_nowruz_1403)
{
    KvPersianCalendar cal(QDate(2024, 3, 20), nullptr);
    const auto &cells = cal.dayButtons();
    // The month on show is held as the first day of a Gregorian month: 1 April 2024 stands for
    // Farvardin 1403, although that month begins on 20 March.
    EXPECT_EQ(cal.GetCurrentDate(), QDate(2024, 4, 1));
    for (int i = 0; i < 4; ++i) {
        // The Persian week starts on Saturday and 20 March 2024 is a Wednesday, which leaves four
        // leading cells for 26 to 29 Esfand, the last days of a 29-day month.
        EXPECT_EQ(cells[i]->GetDate(), PersianDate::JalaliToGregorian(1402, 12, 26 + i));
        EXPECT_EQ(cells[i]->GetBtnStatus(), OtherMonth);
    }
    EXPECT_EQ(cells[4]->GetDate(), QDate(2024, 3, 20));
    EXPECT_EQ(cells[4]->GetBtnStatus(), Selected);
    EXPECT_EQ(cells[4]->text(), QStringLiteral("1"));
    // Column 6 is Friday, the weekend day of this calendar; cell 5 beside it is an ordinary
    // Thursday.
    EXPECT_EQ(cells[6]->GetBtnStatus(), Weekend);
    EXPECT_EQ(cells[13]->GetBtnStatus(), Weekend);
    EXPECT_EQ(cells[5]->GetBtnStatus(), Normal);
    // Farvardin has 31 days in cells 4 to 34, so the last row holds 1 to 7 Ordibehesht.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(cells[35 + i]->GetDate(), PersianDate::JalaliToGregorian(1403, 2, 1 + i));
    // Index 0 is the rightmost cell of the first row.
    cal.resize(300, 250);
    save(cal, "calendar_persian_1403_01");
    EXPECT_GT(cells[0]->geometry().x(), cells[6]->geometry().x());
    EXPECT_EQ(tool(cal, "m_pYearButton")->text(), QStringLiteral("1403"));

    QDate first;
    QDate last;
    cal.GetFirstAndLastOfMonth(first, last);
    EXPECT_EQ(first, QDate(2024, 3, 20));
    // Thirty days after 20 March, the 31st day of Farvardin.
    EXPECT_EQ(last, QDate(2024, 4, 19));
}

TEST_F(Calendars, persian_selection_adjusts_the_month_and_left_arrow_goes_forward)
{
    KvPersianCalendar cal(QDate(2024, 3, 25), nullptr);
    EXPECT_EQ(cal.GetCurrentDate(), QDate(2024, 4, 1));
    // Selecting a day outside the month on show moves the view along: Esfand 1402 is held as 1
    // March 2024.
    cal.setSelectDate(QDate(2024, 3, 10)); // 20 Esfand 1402
    EXPECT_EQ(cal.GetCurrentDate(), QDate(2024, 3, 1));
    EXPECT_EQ(cal.getSelectDate(), QDate(2024, 3, 10));

    QSignalSpy months(&cal, &KvBaseCalendar::monthChanged);
    // The layout runs from right to left, so the button named for the previous month goes forward
    // here.
    tool(cal, "m_pMonPrevBtn")->click(); // left arrow: next Jalali month
    ASSERT_EQ(months.count(), 1);
    EXPECT_EQ(tool(cal, "m_pYearButton")->text(), QStringLiteral("1403"));
    EXPECT_EQ(cal.dayButtons()[4]->GetDate(), QDate(2024, 3, 20));
}

TEST_F(Calendars, persian_month_page_and_record_marks)
{
    KvPersianCalendar cal(QDate(2024, 5, 5), nullptr);
    tool(cal, "m_pMonthButton")->click();
    // The twelve entries follow the Jalali year 1403 and so run from April 2024 to March 2025 in
    // the Gregorian values they carry.
    EXPECT_EQ(cal.monthButtons().first()->GetDate(), QDate(2024, 4, 1));
    EXPECT_EQ(cal.monthButtons().last()->GetDate(), QDate(2025, 3, 1));
    EXPECT_EQ(cal.monthButtons().first()->text(), QStringLiteral("1"));
    save(cal, "calendar_persian_month_page");
    cal.monthButtons().first()->click();

    // Showing Farvardin 1403: a visible Esfand day is not marked.
    cal.setRecordFlag(QDate(2024, 3, 18));
    // 18 March is 28 Esfand and stands in cell 2. The Gregorian calendar does take a mark on such
    // a neighbouring day.
    EXPECT_FALSE(cal.curMonthHasRecord());
    cal.setRecordFlag(QDate(2024, 4, 2));
    EXPECT_TRUE(cal.curMonthHasRecord());
}

TEST_F(Calendars, record_calendar_follows_the_language_setting)
{
    setPersian(true);
    // The inner calendar is chosen from the language setting during construction, so the setting
    // has to be written before this line.
    KvCalendar persian(QDate(2024, 3, 25), true, false);
    EXPECT_NE(qobject_cast<KvPersianCalendar *>(persian.inner()), nullptr);
    EXPECT_EQ(persian.getSelectDate(), QDate(2024, 3, 25));
    setPersian(false);
    KvCalendar normal(QDate(2024, 3, 25), true, true);
    EXPECT_NE(qobject_cast<KvNormalCalendar *>(normal.inner()), nullptr);
    QSignalSpy months(&normal, &KvCalendar::monthChanged);
    normal.inner()->ToNextMonth();
    // The step was made on the inner calendar, so the one signal counted here was passed on by the
    // outer one.
    EXPECT_EQ(months.count(), 1);
    normal.clearAllRecordFlag();
    EXPECT_FALSE(normal.curMonthHasRecord());
    normal.setRecordFlag(QDate(2024, 4, 9));
    EXPECT_TRUE(normal.curMonthHasRecord());
}

TEST_F(Calendars, holiday_calendar_range_and_moves)
{
    KvNormalHolidayCalendar cal(QDate(2000, 1, 15), nullptr);
    // January 2000 is the first month of the range, and a step before it leaves the date as it
    // was.
    cal.ToPrevMonth();
    EXPECT_EQ(cal.getCurDate(), QDate(2000, 1, 15));
    cal.ToNextYear();
    EXPECT_EQ(cal.getCurDate(), QDate(2001, 1, 15));
    cal.setCurDate(2050, 12, 31);
    QSignalSpy drawn(&cal, &KvBaseHolidayCalendar::dateChanged);
    cal.ToNextMonth();
    cal.ToNextYear();
    // Both steps would leave the range after December 2050. They are ignored without a signal, not
    // cut to the nearest allowed date.
    EXPECT_EQ(drawn.count(), 0);
    cal.ToPrevMonth();
    // November has no 31st, so the day is cut to 30.
    EXPECT_EQ(cal.getCurDate(), QDate(2050, 11, 30));
    cal.setCurDate(QDate());
    // An invalid date and one before the year 2000 are both ignored, and the last good date stays.
    cal.setCurDate(1999, 12, 31);
    EXPECT_EQ(cal.getCurDate(), QDate(2050, 11, 30));
}

TEST_F(Calendars, holiday_names_cover_yearly_and_one_off_holidays)
{
    KvNormalHolidayCalendar cal(QDate(2024, 2, 10), nullptr);
    Holiday_data_ yearly;
    yearly.Holiday = QStringLiteral("Leap fest");
    yearly.Days = 2;
    yearly.Date = QDate(2020, 2, 28);
    yearly.Annual_cycle = true;
    Holiday_data_ once;
    once.Holiday = QStringLiteral("Turn of year");
    once.Days = 3;
    once.Date = QDate(2024, 12, 30);
    Holiday_data_ shadowed;
    shadowed.Holiday = QStringLiteral("Second");
    shadowed.Days = 1;
    shadowed.Date = QDate(2024, 2, 28);
    // Order counts: on 28 February 2024 the first and third entries both apply, and the name of
    // the earlier one is returned.
    cal.setHoliday({yearly, once, shadowed});
    EXPECT_EQ(cal.getHolidayName(QDate(2024, 2, 28)), QStringLiteral("Leap fest"));
    EXPECT_EQ(cal.getHolidayName(QDate(2024, 2, 29)), QStringLiteral("Leap fest"));
    // The yearly entry covers 28 and 29 February. It names both days in 2024 and gives nothing for
    // 2023, which has no 29 February.
    EXPECT_EQ(cal.getHolidayName(QDate(2023, 2, 28)), QString());
    EXPECT_EQ(cal.getHolidayName(QDate(2019, 2, 28)), QString());
    // Three days from 30 December reach 1 January of the next year; 2 January would be the fourth.
    EXPECT_EQ(cal.getHolidayName(QDate(2025, 1, 1)), QStringLiteral("Turn of year"));
    EXPECT_EQ(cal.getHolidayName(QDate(2025, 1, 2)), QString());
    // February 2024 starts on Thursday: day k in cell 3 + k.
    EXPECT_EQ(cal.dayButtons()[4 + 27]->holiday(), QStringLiteral("Leap fest"));
    EXPECT_EQ(cal.dayButtons()[4 + 9]->GetBtnStatus(), Selected);
    save(cal, "holiday_calendar_2024_02");

    // Cells 0 to 3 show 28 to 31 January, and a click on one of them moves the date into that
    // month.
    cal.dayButtons()[1]->click(); // 29 January
    EXPECT_EQ(cal.getCurDate(), QDate(2024, 1, 29));
}

TEST_F(Calendars, holiday_month_starting_on_sunday_and_persian_variant)
{
    KvNormalHolidayCalendar cal(QDate(2024, 9, 3), nullptr);
    EXPECT_EQ(cal.dayButtons()[7]->GetDate(), QDate(2024, 9, 1));
    EXPECT_EQ(cal.dayButtons()[0]->GetDate(), QDate(2024, 8, 25));

    KvPersianHolidayCalendar p(QDate(2025, 3, 20), nullptr); // 1403/12/30
    // 1403 has a 30 Esfand and 1404 does not, so the step of one year cuts the day to 29.
    p.ToNextYear();
    EXPECT_EQ(p.getCurDate(), QDate(2026, 3, 20)); // 1404/12/29
    p.setCurDate(QDate(2050, 12, 31));
    p.ToNextMonth();
    EXPECT_EQ(p.getCurDate(), QDate(2050, 12, 31));
    p.setCurDate(QDate(2024, 3, 20));
    EXPECT_EQ(p.dayButtons()[4]->GetDate(), QDate(2024, 3, 20));
    EXPECT_EQ(p.dayButtons()[4]->GetBtnStatus(), Selected);
    EXPECT_EQ(p.dayButtons()[6]->GetBtnStatus(), Weekend);
    p.findChild<QToolButton *>(QStringLiteral("toolButton_monL"))->click(); // forward
    // 20 March 2024 is 1 Farvardin, so one step forward lands on 1 Ordibehesht.
    EXPECT_EQ(PersianDate::GregorianToJalali(p.getCurDate()), PersianDate(1403, 2, 1));
    save(p, "holiday_calendar_persian");

    setPersian(true);
    KvHolidayCalendar outer(QDate(2024, 3, 20));
    EXPECT_NE(qobject_cast<KvPersianHolidayCalendar *>(outer.inner()), nullptr);
    QSignalSpy changed(&outer, &KvHolidayCalendar::dateChanged);
    outer.setCurDate(2024, 4, 1);
    EXPECT_EQ(changed.count(), 1);
}
} // namespace

namespace {
TEST_F(Calendars, holiday_tint_skips_the_selected_cell_and_today_dot_skips_other_months)
{
    const QDate today = QDate::currentDate();
    KvNormalHolidayCalendar cal(today, nullptr);
    Holiday_data_ h;
    h.Holiday = QStringLiteral("H");
    h.Days = 62; // covers today and every other day of its month
    h.Date = QDate(today.year(), today.month(), 1);
    cal.setHoliday({h});
    cal.show();
    // Qt counts Monday as 1 and Sunday as 7, which is also the number of leading cells, so day d
    // is in cell w + d - 1. A month starting on Sunday has day 10 in cell 16.
    const int w = QDate(today.year(), today.month(), 1).dayOfWeek();
    KvHolidayCalendarButton *selected = cal.dayButtons()[w + today.day() - 1];
    // Any other day of the month will do: the first, or the second when today is the first.
    KvHolidayCalendarButton *other = cal.dayButtons()[w + (today.day() == 1 ? 1 : 0)];
    ASSERT_NE(selected, other);
    EXPECT_EQ(other->holiday(), QStringLiteral("H"));
    EXPECT_EQ(other->grab().toImage().pixelColor(60, 40), QColor(231, 239, 244));
    EXPECT_NE(selected->grab().toImage().pixelColor(60, 40), QColor(231, 239, 244));
    // Today's dot: drawn on today's cell of its month only.
    EXPECT_EQ(selected->grab().toImage().pixelColor(35, 59), QColor(135, 135, 135));
}

TEST_F(Calendars, persian_selection_of_a_hidden_previous_month_day_is_not_drawn)
{
    // Farvardin 1403 starts on Wednesday (offset 4): cells 0..3 show 26..29 Esfand 1402.
    KvPersianCalendar cal(QDate(2024, 3, 10), nullptr); // 20 Esfand 1402
    // 20 Esfand is not among the four Esfand days shown with Farvardin, so no cell may look
    // selected although the selection is kept.
    cal.ToNextMonth();                                   // Farvardin, selection kept
    for (KvCalendarButton *b : cal.dayButtons())
        EXPECT_NE(b->GetBtnStatus(), Selected);
    cal.setSelectDates({QDate(2024, 3, 17)}); // 27 Esfand, visible in cell 1 of Farvardin
    // Setting the selection took the view back to Esfand, so a second step is needed to reach
    // Farvardin.
    cal.ToNextMonth();
    EXPECT_EQ(cal.dayButtons()[1]->GetDate(), QDate(2024, 3, 17));
    EXPECT_EQ(cal.dayButtons()[1]->GetBtnStatus(), Selected);
}
} // namespace
