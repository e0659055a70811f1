// The holiday dialog: its starting form, the n-th weekday in the Gregorian
// and the Persian calendar, the checks of OK, and records that load back
// into the same choices.
#include "CXmlLanguage.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvShownMessage.h"
#include "KvTestSupport.h"
#include "KvXPComboBox.h"
#include "PersianScope.h"
#include "kvBaseLineEdit.h"
#include "kvHolidayAddWidget.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Loads the English texts and installs a message helper around each test, so that dialogs can be
// compared by text id and their messages read back without a user.
class HolidayDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QSignalSpy can record the ResultType argument of doneRequest only if the type is known
        // to Qt's meta-type system.
        qRegisterMetaType<ResultType>();
        // Must come before a dialog is built, because the tests compare its lists with texts
        // loaded by id.
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        Model_MsgHelper::setInstance(&messages);
    }
    void TearDown() override
    {
        // The helper is a member of the fixture, so the global pointer to it is cleared before the
        // member is destroyed.
        Model_MsgHelper::setInstance(nullptr);
        UnInitXmlLanguage();
    }
    // The dialog is shown at once because the field checks use isVisible(), which is false for
    // children of a hidden window.
    std::unique_ptr<kvHolidayAddWidget> make(const QStringList &names = {})
    {
        auto w = std::make_unique<kvHolidayAddWidget>(names);
        w->show();
        return w;
    }
    static QStringList items(QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // Keeps the order of the ids, so comparing with items() checks the order of the entries too.
    static QStringList texts(std::initializer_list<int> ids)
    {
        QStringList out;
        for (int id : ids)
            out << LoadStringFromID(id);
        return out;
    }
    // Not simply the opposite of regularShown(): if a switch changed only some of the fields, both
    // functions would return false.
    static bool irregularShown(const kvHolidayAddWidget &w)
    {
        return w.m_comBoxYear->isVisible() && w.m_comBoxMon->isVisible() && w.m_comBoxWeekNum->isVisible() &&
               w.m_comBoxWeek->isVisible() && w.m_labDay->isVisible() && w.m_labStartTime1->isVisible() &&
               !w.m_editStartTime->isVisible() && !w.m_labStartTime->isVisible();
    }
    static bool regularShown(const kvHolidayAddWidget &w)
    {
        return !w.m_comBoxYear->isVisible() && !w.m_comBoxMon->isVisible() && !w.m_comBoxWeekNum->isVisible() &&
               !w.m_comBoxWeek->isVisible() && !w.m_labDay->isVisible() && !w.m_labStartTime1->isVisible() &&
               w.m_editStartTime->isVisible() && w.m_labStartTime->isVisible();
    }
    // Month, occurrence and weekday count from 1 and the combo box indexes from 0, so 2, 5, 1
    // selects indexes 1, 4, 0. The button is clicked rather than checked from code, because only a
    // click switches the fields.
    static void chooseIrregular(kvHolidayAddWidget &w, const QString &year, int month, int occurrence, int weekday)
    {
        QTest::mouseClick(w.m_rBtnIrregular, Qt::LeftButton);
        w.m_comBoxYear->setCurrentText(year);
        w.m_comBoxMon->setCurrentIndex(month - 1);
        w.m_comBoxWeekNum->setCurrentIndex(occurrence - 1);
        w.m_comBoxWeek->setCurrentIndex(weekday - 1);
    }
    static void save(QWidget &w, const char *name)
    {
        w.grab().save(kvtest::pictureDir() + QLatin1Char('/') + QLatin1String(name));
    }
    QString shownMessage() { return kvtest::takeShownMessage(messages); }

    Model_MsgHelper messages;
};

TEST_F(HolidayDialogTest, a_new_dialog_offers_a_regular_one_day_holiday_from_today)
{
    auto w = make();
    save(*w, "holiday_add_widget.png");
    EXPECT_TRUE(w->m_rBtnRegular->isChecked());
    EXPECT_TRUE(regularShown(*w));
    EXPECT_EQ(w->m_editStartTime->getDateTime().date(), QDate::currentDate());
    EXPECT_EQ(w->m_sBoxDays->value(), 1);
    EXPECT_EQ(w->m_sBoxDays->minimum(), 1);
    EXPECT_EQ(w->m_sBoxDays->maximum(), 365);
    EXPECT_FALSE(w->m_chkLoop->isChecked());
    // The position in this list is the grade: index 0 is read back as Grade 0 below.
    EXPECT_EQ(items(w->m_comBoxLevel), texts({1578, 1575, 1576, 1577}));
    EXPECT_EQ(items(w->m_comBoxYear).first(), QStringLiteral("2021"));
    EXPECT_EQ(items(w->m_comBoxYear).last(), QStringLiteral("2030"));
    EXPECT_EQ(items(w->m_comBoxMon), texts({509, 510, 511, 512, 513, 514, 515, 516, 517, 518, 519, 520}));
    EXPECT_EQ(items(w->m_comBoxWeekNum), texts({1583, 1584, 1585, 1586, 1587}));
    // The Gregorian list starts with Monday, so index 0 stands for weekday 1.
    EXPECT_EQ(items(w->m_comBoxWeek), texts({1553, 1554, 1555, 1556, 1557, 1558, 1559}));
    for (QComboBox *c : {w->m_comBoxLevel, w->m_comBoxYear, w->m_comBoxMon, w->m_comBoxWeekNum, w->m_comBoxWeek})
        EXPECT_EQ(c->currentIndex(), 0) << c->objectName().toStdString();
    // Guards the list comparisons above: with no texts loaded, both sides could be equally empty
    // and still match.
    EXPECT_FALSE(LoadStringFromID(1553).isEmpty());
    EXPECT_EQ(w->m_btnOK->objectName(), QStringLiteral("tablebtn"));

    const Holiday_data_ h = w->getHolidayConfig();
    // Type 1 is a regular holiday with a fixed date; type 2, used further down, is an irregular
    // one given by month, occurrence and weekday.
    EXPECT_EQ(h.Holiday_type, 1);
    EXPECT_EQ(h.Date, QDate::currentDate());
    EXPECT_EQ(h.Days, 1);
    EXPECT_EQ(h.Grade, 0);

    // Only the operator's click switches the fields; a programmatic check does not.
    w->m_rBtnIrregular->setChecked(true);
    EXPECT_TRUE(regularShown(*w));
    // The irregular button is already checked at this point. Going through the regular one first
    // makes the next click a change of state again.
    QTest::mouseClick(w->m_rBtnRegular, Qt::LeftButton);
    QTest::mouseClick(w->m_rBtnIrregular, Qt::LeftButton);
    EXPECT_TRUE(irregularShown(*w));
    save(*w, "holiday_add_widget_irregular.png");
    QTest::mouseClick(w->m_rBtnRegular, Qt::LeftButton);
    EXPECT_TRUE(regularShown(*w));
}

// Expected days follow from the weekday of the 1st. October 2024 starts on weekday 2, so the first
// Sunday (7) is day 1 + 5 = 6 and the second is day 13. A day beyond the month's end, or a month
// that does not exist, gives -1.
TEST_F(HolidayDialogTest, nth_weekday_of_a_month_in_both_calendars)
{
    struct Case {
        bool persian;
        int year;
        int month;
        int weekday;
        int n;
        int day;
    };
    const Case cases[] = {
        // October 2024 starts on a Tuesday (Monday = 1).
        {false, 2024, 10, 1, 1, 7},
        {false, 2024, 10, 2, 1, 1},
        {false, 2024, 10, 7, 2, 13},
        {false, 2024, 1, 1, 5, 29},  // January 2024 has five Mondays
        {false, 2024, 2, 1, 5, -1},  // February 2024 has four
        {false, 2024, 2, 4, 5, 29},  // and five Thursdays, the 29th in a leap year
        {false, 2023, 2, 3, 5, -1},
        {false, 2024, 13, 1, 1, -1},
        // 1 Farvardin 1403 is a Wednesday (Saturday = 1, Wednesday = 5).
        {true, 1403, 1, 5, 1, 1},
        {true, 1403, 1, 1, 1, 4},
        {true, 1403, 1, 5, 5, 29},
        {true, 1403, 1, 1, 5, -1}, // the fifth Saturday would be the 32nd
        {true, 1403, 12, 6, 5, 30}, // Esfand of the leap year 1403 has 30 days
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2-%3 w%4 n%5").arg(c.persian).arg(c.year).arg(c.month).arg(c.weekday).arg(c.n)
                         .toStdString());
        // The Persian calendar is active only while this object lives, that is for one pass of the
        // loop; Gregorian cases hold a null pointer.
        std::unique_ptr<PersianScope> persian(c.persian ? new PersianScope : nullptr);
        EXPECT_EQ(kvHolidayAddWidget::getCurrentDay(c.year, c.month, c.weekday, c.n), c.day);
    }
}

// The names given to make() are those already in use. A refused OK shows a message and sends no
// doneRequest; an accepted one sends it and shows nothing.
TEST_F(HolidayDialogTest, ok_refuses_empty_names_names_in_use_and_missing_days)
{
    auto w = make({"New Year", "Spring"});
    QSignalSpy done(w.get(), &Widget_DialogBase::doneRequest);
    struct Case {
        const char *name;
        bool fifthMondayOfFebruary; // irregular, a day that does not exist
        int message;                // 0: accepted
    };
    // The order of the rows matters: the last one switches the dialog to irregular, and the steps
    // after the loop go on from its name, year, month and occurrence.
    const Case cases[] = {
        {"", false, 1589},
        {"Spring", false, 1591},
        {"spring", false, 0}, // another name: case counts
        {"   ", false, 0},    // blanks are a name
        {"Mine", true, 1590},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case counts only its own signals, as the same dialog and spy serve all rows.
        done.clear();
        w->m_lineName->setText(QLatin1String(c.name));
        if (c.fifthMondayOfFebruary)
            chooseIrregular(*w, QStringLiteral("2024"), 2, 5, 1);
        QTest::mouseClick(w->m_btnOK, Qt::LeftButton);
        if (c.message == 0) {
            ASSERT_EQ(done.size(), 1);
            EXPECT_EQ(done.first().at(0).value<ResultType>(), ResultConfirmed);
            EXPECT_EQ(done.first().at(1).value<QObject *>(), nullptr);
            EXPECT_EQ(shownMessage(), QString());
        } else {
            EXPECT_TRUE(done.isEmpty());
            // Takes the message out of the helper as well, so that a following accepted case finds
            // an empty text.
            EXPECT_EQ(shownMessage(), LoadStringFromID(c.message));
            EXPECT_EQ(w->m_lineName->text(), QLatin1String(c.name)); // left as entered
        }
    }
    // February 2024 has five Thursdays: accepted, on the last one.
    w->m_comBoxWeek->setCurrentIndex(3);
    done.clear();
    QTest::mouseClick(w->m_btnOK, Qt::LeftButton);
    EXPECT_EQ(done.size(), 1);
    EXPECT_EQ(w->getHolidayConfig().Date, QDate(2024, 2, 29));

    done.clear();
    // The dialog object outlives an accepted OK: it only reports through doneRequest, and closing
    // it is left to the receiver.
    QTest::mouseClick(w->m_btnCancel, Qt::LeftButton);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.first().at(0).value<ResultType>(), ResultCancelled);

    // With no such day the record carries no date at all.
    chooseIrregular(*w, QStringLiteral("2024"), 2, 5, 1);
    // Reading the record does not repeat the check made by OK, so a caller that skips OK has to
    // test the date itself.
    EXPECT_FALSE(w->getHolidayConfig().Date.isValid());
}

TEST_F(HolidayDialogTest, an_edited_holiday_keeps_its_own_name_and_loads_back_its_choices)
{
    Holiday_data_ stored;
    stored.Holiday = QStringLiteral("Mothers");
    stored.Days = 2;
    stored.Grade = 3;
    stored.Holiday_type = 2;
    stored.Date = QDate(2024, 5, 12); // the second Sunday of May 2024
    stored.Annual_cycle = true;

    // The stored name is in the list of names in use, as it would be when an existing holiday is
    // edited.
    auto w = make({"Spring", "Mothers"});
    // Besides filling the fields, this makes the record's own name acceptable to OK.
    w->setHolidayConfig(stored);
    EXPECT_TRUE(irregularShown(*w));
    EXPECT_TRUE(w->m_rBtnIrregular->isChecked());
    EXPECT_EQ(w->m_comBoxYear->currentText(), QStringLiteral("2024"));
    // The choices are derived from the date alone. May 2024 has its first Sunday on the 5th, so
    // the 12th is the second: month index 4, occurrence index 1, weekday index 6.
    EXPECT_EQ(w->m_comBoxMon->currentIndex(), 4);
    EXPECT_EQ(w->m_comBoxWeekNum->currentIndex(), 1);
    EXPECT_EQ(w->m_comBoxWeek->currentIndex(), 6);
    EXPECT_EQ(w->m_comBoxLevel->currentIndex(), 3);
    EXPECT_TRUE(w->m_chkLoop->isChecked());
    QSignalSpy done(w.get(), &Widget_DialogBase::doneRequest);
    QTest::mouseClick(w->m_btnOK, Qt::LeftButton); // its own name is no conflict
    EXPECT_EQ(done.size(), 1);
    const Holiday_data_ back = w->getHolidayConfig();
    EXPECT_EQ(back.Holiday, stored.Holiday);
    EXPECT_EQ(back.Days, 2);
    EXPECT_EQ(back.Grade, 3);
    EXPECT_EQ(back.Holiday_type, 2);
    EXPECT_EQ(back.Date, stored.Date);
    EXPECT_TRUE(back.Annual_cycle);

    // A regular one loads its date; a year off the list leaves the first year.
    Holiday_data_ regular = stored;
    regular.Holiday_type = 1;
    // 2019 is not in the year list, but a regular holiday uses the date field and keeps the year.
    regular.Date = QDate(2019, 7, 4);
    auto r = make({"Mothers"});
    r->setHolidayConfig(regular);
    EXPECT_TRUE(regularShown(*r));
    EXPECT_EQ(r->getHolidayConfig().Date, QDate(2019, 7, 4));
    Holiday_data_ old = stored;
    old.Date = QDate(2019, 5, 12); // the second Sunday of May 2019
    auto o = make();
    o->setHolidayConfig(old);
    // An irregular holiday takes its year from the list, so 2019 is lost and the first entry
    // stands. Month, occurrence and weekday are kept, and the date is worked out again for 2021.
    EXPECT_EQ(o->m_comBoxYear->currentText(), QStringLiteral("2021"));
    EXPECT_EQ(o->getHolidayConfig().Date, QDate(2021, 5, 9)); // moved to the second Sunday of 2021
}

TEST_F(HolidayDialogTest, persian_calendar_lists_and_round_trip_of_a_gregorian_date)
{
    // Declared before the dialogs, so the calendar is already Persian when their lists are filled
    // and stays so until they are destroyed.
    PersianScope persian;
    ASSERT_TRUE(KvDate::isPersianMode());
    auto w = make();
    EXPECT_EQ(items(w->m_comBoxYear).first(), QStringLiteral("1401"));
    EXPECT_EQ(items(w->m_comBoxYear).last(), QStringLiteral("1410"));
    // The same seven texts as in the Gregorian list, rotated to begin with Saturday, so index 0
    // again stands for weekday 1.
    EXPECT_EQ(items(w->m_comBoxWeek), texts({1558, 1559, 1553, 1554, 1555, 1556, 1557}));

    // The third Friday of Ordibehesht 1403: Friday is weekday 7 from Saturday.
    w->m_lineName->setText(QStringLiteral("جشن"));
    chooseIrregular(*w, QStringLiteral("1403"), 2, 3, 7);
    save(*w, "holiday_add_widget_persian.png");
    // The record holds a Gregorian date even in Persian mode. 21 Ordibehesht is 20 days after 20
    // April, which is 10 May.
    const Holiday_data_ h = w->getHolidayConfig();
    // 1 Ordibehesht 1403 is Saturday 20 April 2024: Fridays 7, 14, 21.
    EXPECT_EQ(h.Date, QDate(2024, 5, 10));
    EXPECT_EQ(h.Holiday, QStringLiteral("جشن"));

    // A fresh dialog has to convert the Gregorian date back to the Persian calendar to find month
    // index 1, occurrence index 2 and weekday index 6.
    auto back = make();
    back->setHolidayConfig(h);
    EXPECT_EQ(back->m_comBoxYear->currentText(), QStringLiteral("1403"));
    EXPECT_EQ(back->m_comBoxMon->currentIndex(), 1);
    EXPECT_EQ(back->m_comBoxWeekNum->currentIndex(), 2);
    EXPECT_EQ(back->m_comBoxWeek->currentIndex(), 6);
    EXPECT_EQ(back->getHolidayConfig().Date, h.Date);

    // The fifth Saturday of Farvardin 1403 does not exist.
    chooseIrregular(*back, QStringLiteral("1403"), 1, 5, 1);
    QSignalSpy done(back.get(), &Widget_DialogBase::doneRequest);
    // The name loaded from the record is not empty and no names are in use, so the missing day is
    // the only reason left to refuse.
    QTest::mouseClick(back->m_btnOK, Qt::LeftButton);
    EXPECT_TRUE(done.isEmpty());
    EXPECT_EQ(shownMessage(), LoadStringFromID(1590));
    EXPECT_FALSE(back->getHolidayConfig().Date.isValid());
}

} // namespace
