// Date-time edit and period edit with their pop-ups, offscreen.
#include "KvCalendars.h"
#include "KvClock.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "ControlsFixture.h"

#include <QAction>
#include <QListWidget>
#include <QSignalSpy>
#include <QTimeEdit>

namespace {

// KvDate keeps its formats in static members and the clock is global too, so whatever a test
// changes outlives its widgets. SetUp() picks the format the expected texts are written in, and
// TearDown() puts both back.
class DateTimeEdits : public EnglishWidgetsFixture {
protected:
    void SetUp() override
    {
        EnglishWidgetsFixture::SetUp();
        KvDate::setDateFormat(1);
    }
    void TearDown() override
    {
        // A test's clock is a local variable, already gone when this runs. Clearing the pointer
        // keeps later code from reading it.
        kv::setClock(nullptr);
        KvDate::s_DateFormat = QStringLiteral("yyyy-MM-dd");
        KvDate::s_YearMonthFormat = QStringLiteral("yyyy-MM");
        KvDate::s_MonthDayFormat = QStringLiteral("MM-dd");
        EnglishWidgetsFixture::TearDown();
    }
};

TEST_F(DateTimeEdits, new_edit_shows_today_and_setters_format_the_user_pattern)
{
    KvDateTimeEdit edit;
    EXPECT_EQ(edit.text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_TRUE(edit.isReadOnly());
    // The forms' line edit: 35 pixels high, text from the left edge.
    EXPECT_EQ(edit.minimumHeight(), 35);
    EXPECT_EQ(edit.maximumHeight(), 35);
    EXPECT_EQ(edit.textMargins(), QMargins(0, 0, 0, 0));
    edit.setDateTime(QDateTime(QDate(2024, 5, 1), QTime(8, 30)));
    EXPECT_EQ(edit.text(), QStringLiteral("2024-05-01 08:30:00"));
    // setDate() shows the date alone but keeps the time: getDateTime() still gives 08:30. The
    // later setTime() keeps 2 May and brings the time back into the text.
    edit.setDate(QDate(2024, 5, 2));
    EXPECT_EQ(edit.text(), QStringLiteral("2024-05-02"));
    EXPECT_EQ(edit.getDateTime(), QDateTime(QDate(2024, 5, 2), QTime(8, 30)));
    edit.setTime(QTime(9, 15, 5));
    EXPECT_EQ(edit.text(), QStringLiteral("2024-05-02 09:15:05"));
    // Only the date part follows the Persian calendar. Its second month began on 20 April 2024, so
    // 1 May is day 12 and the text reads 1403-02-12.
    setPersian(true);
    edit.setDateTime(QDateTime(QDate(2024, 5, 1), QTime(8, 30)));
    EXPECT_EQ(edit.text(), QStringLiteral("1403-02-12 08:30:00"));
}

TEST_F(DateTimeEdits, time_list_pick_emits_one_value_with_the_selected_day)
{
    KvDateTimeEdit edit;
    edit.popup()->GetCalendar()->setSelectDate(QDate(2024, 6, 3));
    QSignalSpy changes(&edit, &KvDateTimeEdit::dateChangeEvent);
    QListWidget *list = edit.popup()->timeList();
    ASSERT_EQ(list->count(), 48);
    // The list has one row per half hour, so row 15 stands for 15 * 30 = 450 minutes, which is
    // 07:30.
    EXPECT_EQ(list->item(15)->text(), QStringLiteral("07:30:00"));
    // Choosing a row joins its time with the day selected in the calendar and must emit exactly
    // once, not once for the date and once for the time.
    list->setCurrentRow(15);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().first().toDateTime(), QDateTime(QDate(2024, 6, 3), QTime(7, 30)));
    EXPECT_EQ(edit.text(), QStringLiteral("2024-06-03 07:30:00"));
}

TEST_F(DateTimeEdits, only_date_mode_emits_midnight_and_month_change_reemits_the_day)
{
    KvDateTimeEdit edit;
    edit.setDateTime(QDateTime(QDate(2024, 1, 2), QTime(5, 0)));
    // Switching the mode drops the value set above: the text goes back to today and the time list
    // is hidden.
    edit.setonlydate(true);
    EXPECT_EQ(edit.text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_TRUE(edit.popup()->timeList()->isHidden());
    QSignalSpy changes(&edit, &KvDateTimeEdit::dateChangeEvent);
    QSignalSpy months(&edit, &KvDateTimeEdit::monthChanged);
    edit.popup()->GetCalendar()->setSelectDate(QDate(2024, 6, 3));
    // At least one signal is required, not exactly one, so the checks look at the last value.
    ASSERT_GE(changes.count(), 1);
    EXPECT_EQ(changes.last().first().toDateTime(), QDateTime(QDate(2024, 6, 3), QTime(0, 0)));
    EXPECT_EQ(edit.text(), QStringLiteral("2024-06-03"));
    changes.clear();
    // From June the calendar moves to July. monthChanged carries the first day of the new month,
    // while the selected day stays 3 June and is emitted again.
    edit.popup()->GetCalendar()->inner()->ToNextMonth();
    EXPECT_EQ(months.count(), 1);
    EXPECT_EQ(months.first().first().toDate(), QDate(2024, 7, 1));
    ASSERT_GE(changes.count(), 1);
    EXPECT_EQ(changes.last().first().toDateTime().date(), QDate(2024, 6, 3));
}

TEST_F(DateTimeEdits, popup_opens_beside_the_edit_on_the_free_side)
{
    const QSize screen(1920, 1080);
    const QSize edit(200, 35);
    // At x 100 the pop-up starts at the edit's right edge, 100 + 200 = 300, and y moves up from
    // 900 to 697 to stay on the screen. At x 1700 only 20 pixels are left beyond the right edge at
    // 1900, so it opens to the left, at 1377.
    EXPECT_EQ(KvDateTimeEdit::popupPosition(QPoint(100, 900), edit, screen), QPoint(300, 697));
    EXPECT_EQ(KvDateTimeEdit::popupPosition(QPoint(1700, 100), edit, screen), QPoint(1377, 100));
}

TEST_F(DateTimeEdits, arrow_within_300_ms_of_closing_does_not_reopen)
{
    // Time moves only through advanceMs(), so the 300 ms limit is tested without real waiting.
    kv::ManualClock clock;
    kv::setClock(&clock);
    KvDateTimeEdit edit;
    edit.show();
    edit.dropDownAction()->trigger(); // within 300 ms of being built: the pop-up counts as just closed
    EXPECT_FALSE(edit.popup()->isVisible());
    clock.advanceMs(1000);
    edit.dropDownAction()->trigger();
    ASSERT_TRUE(edit.popup()->isVisible());
    edit.popup()->grab().save(kvtest::pictureDir() + QStringLiteral("/datetime_edit_popup.png"));
    edit.popup()->close(); // hides, never destroys
    ASSERT_FALSE(edit.popup()->isVisible());
    clock.advanceMs(200);
    edit.dropDownAction()->trigger();
    EXPECT_FALSE(edit.popup()->isVisible());
    // This makes 400 ms since closing. The refused click at 200 ms must not have started the
    // interval again.
    clock.advanceMs(200);
    edit.dropDownAction()->trigger();
    EXPECT_TRUE(edit.popup()->isVisible());
    edit.popup()->hide();
}

TEST_F(DateTimeEdits, period_edit_keeps_times_and_shows_them_on_close)
{
    QWidget page;
    page.setGeometry(600, 600, 300, 100); // away from the (offscreen) pointer
    periodDateTimeEdit edit(&page, false);
    EXPECT_EQ(edit.text(), QStringLiteral("00:00:00 -- 23:59:59"));
    EXPECT_EQ(edit.maximumHeight(), 35);
    EXPECT_EQ(edit.getStartTime(), QStringLiteral("00:00:00"));
    EXPECT_EQ(edit.getEndTime(), QStringLiteral("23:59:59"));
    EXPECT_EQ(edit.popup()->size(), QSize(300, 130));
    EXPECT_TRUE(edit.popup()->calendar()->isHidden());
    page.show();
    edit.dropDownAction()->toggle();
    ASSERT_TRUE(edit.popup()->isVisible());
    EXPECT_TRUE(edit.isShownFlag());
    // The end may lie before the start: 22:00 to 06:00 is kept as entered, neither swapped nor
    // refused.
    edit.popup()->startEdit()->setTime(QTime(22, 0));
    edit.popup()->endEdit()->setTime(QTime(6, 0));
    EXPECT_EQ(edit.getStartTime(), QStringLiteral("22:00:00"));
    // The getters already give the new times while the text still shows the old ones; it is
    // rewritten when the pop-up closes.
    EXPECT_EQ(edit.text(), QStringLiteral("00:00:00 -- 23:59:59"));
    edit.popup()->close();
    EXPECT_FALSE(edit.popup()->isVisible());
    EXPECT_EQ(edit.text(), QStringLiteral("22:00:00 -- 06:00:00"));
    EXPECT_EQ(edit.getEndTime(), QStringLiteral("06:00:00"));
    // The pointer was not over the edit: the next arrow click opens again.
    EXPECT_FALSE(edit.isShownFlag());
    edit.dropDownAction()->toggle();
    EXPECT_TRUE(edit.popup()->isVisible());
    // A second click while open closes without reopening.
    edit.dropDownAction()->toggle();
    EXPECT_FALSE(edit.isShownFlag());
    edit.popup()->hide();

    // With a date the same pop-up shows its calendar and grows from 130 to 400 pixels in height.
    periodDateTimeEdit withDate(&page, true);
    EXPECT_EQ(withDate.popup()->size(), QSize(300, 400));
    EXPECT_FALSE(withDate.popup()->calendar()->isHidden());
}
} // namespace
