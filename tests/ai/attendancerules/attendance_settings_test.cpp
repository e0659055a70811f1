// The attendance settings window on a temporary base.db: what it loads,
// what it stores and when, the leave types in one replacing write, the
// notices that follow the writes, and the fill-in check dialog.
#include "AttendanceRulesAids.h"

#include "Attendance_BasicSetupWidget.h"
#include "Attendance_HolidaySetupWidget.h"
#include "Attendance_LeaveSetupWidget.h"
#include "Attendance_WorkOvertimeSetupWidget.h"
#include "DbTestSupport.h"
#include "KvCalendars.h"
#include "KvClientSvgPushBtn.h"
#include "KvDbSchema.h"
#include "KvFaceConfig.h"
#include "KvPersonFillCheckModel.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "kvAIAttendanceFillCheck.h"
#include "kvAttendanceConfigTable.h"
#include "kvAttendanceWidget.h"
#include "kvLeaveTypeListWidgetModel.h"
#include "kvLeaveTypeModel.h"
#include "kvPersonelFillCheckTable.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimeEdit>

#include <memory>
#include <QCheckBox>

namespace {

// Asks the table class itself, not a window or its models, so a comparison with this list shows
// what a save has written and not what a page still holds unsaved.
QStringList storedGroups()
{
    QStringList g;
    kvAttendanceConfigTable::getGroupList(g);
    return g;
}

// The map goes from a group name to its sub types, both in the form the store keeps: a built-in
// type appears here as "Sick leave", while the leave page gives the same type as T2204.
QMap<QString, QStringList> storedTypes()
{
    QMap<QString, QStringList> t;
    kvAttendanceConfigTable::getChirdMap(t);
    return t;
}

// Fills a holiday record for the holiday page. The type is fixed at 1, and the grade is 0 unless a
// test passes one because it checks it after loading.
Holiday_data_ settingsHoliday(const char *name, const QDate &first, int days, bool yearly, int grade = 0)
{
    Holiday_data_ h;
    h.Holiday = QLatin1String(name);
    h.Date = first;
    h.Days = days;
    h.Holiday_type = 1;
    h.Grade = grade;
    h.Annual_cycle = yearly;
    return h;
}

// Gives each test its own databases with two leave groups, and a store object lent to the service
// locator. The member order matters: members are destroyed in reverse, so the lease and the store
// go before the databases they rest on.
class AttendanceSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With these texts the tests compare notices and built-in names as keys such as T222 or
        // T1729. A test that wants readable pictures calls useEnglish after its key comparisons.
        rulestest::useTexts();
        rulestest::prepareLook();
        rulestest::clearNotice();
        // A failed ASSERT ends SetUp here and the test body is skipped, but TearDown still runs,
        // possibly with no store made yet.
        ASSERT_TRUE(m_dbs.ok());
        ASSERT_TRUE(KvDbSchema::repairBaseDB());
        // A known starting point for the leave types.
        ASSERT_TRUE(kvAttendanceConfigTable::replaceLeaveTypeData(
            {"Leave", "Mine"}, {{"Leave", {"Sick leave", "Annual leave"}}, {"Mine", {"Own type"}}}));
        // The store object is made after the schema and the leave types are in place, so it starts
        // on a base that is already filled.
        restartStore();
    }
    void TearDown() override
    {
        // The locator is given its old state back before the store is deleted; the other way round
        // it would hold a pointer to a dead object for a moment.
        m_storeLease.giveBack();
        m_store.reset();
    }
    // Stands in for a program restart: the old store object goes and a new one takes its place on
    // the same databases, so whatever a test finds afterwards was really stored. Windows built on
    // the old store should be gone before the call. The first call comes from SetUp, when there is
    // nothing to give back or delete.
    void restartStore()
    {
        m_storeLease.giveBack();
        // Without this reset the old store would still live while the new one is constructed,
        // because make_unique runs before the assignment.
        m_store.reset();
        m_store = std::make_unique<kvAttendanceConfigTable>();
        m_storeLease.lend(Model_ServiceLocator::attendanceConfig, m_store.get());
    }
    // Makes the base refuse rows of a table whose column holds value.
    static void refuse(const char *table, const char *column, const char *value)
    {
        // The table name is also part of the trigger name, so a table can have one refusal per
        // test; a second would clash. The cast lets a numeric column match too: Late holding 13
        // equals '13'. Updates are not caught, only inserts. ABORT undoes the failing statement
        // but leaves an open transaction and its earlier statements standing, so rolling those
        // back is up to the code under test.
        dbtest::baseRows(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 WHEN CAST(NEW.%2 AS TEXT) = '%3' "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                             .arg(QLatin1String(table), QLatin1String(column), QLatin1String(value)));
    }

    dbtest::Databases m_dbs;
    std::unique_ptr<kvAttendanceConfigTable> m_store;
    kvtest::SlotLease<kvAttendanceConfigTable> m_storeLease;
};

TEST_F(AttendanceSettings, settings_reload_identically_after_a_restart)
{
    {
        // The inner scope destroys the first window before the store is replaced, so the second
        // window can't take any value from it.
        kvAttendanceWidget window;
        Attendance_BasicSetupWidget *basicPage = window.basicPage();
        basicPage->setOnDutyTime(QTime(9, 0));
        basicPage->setOffDutyTime(QTime(18, 0));
        basicPage->setInEffectiveTime(QTime(8, 15), QTime(9, 0));
        basicPage->setOutEffectiveTime(QTime(18, 0), QTime(19, 30));
        basicPage->setRestTime(QStringLiteral("10:00-10:15 12:30-13:15 15:00-15:10"));
        basicPage->setRestConfig(5);
        // Two separate bits, 64 and 1, make 65, the number expected back below. A page that lost
        // either end of the week mask would return 1 or 64.
        basicPage->setWeekConfig(64 | 1);
        basicPage->setLateMinute(12);
        basicPage->setLeaveEarlyMinute(7);
        basicPage->setNoSignInRes(1);
        basicPage->setNoSignOutRes(0);
        basicPage->m_btnSave->click();
        EXPECT_EQ(rulestest::lastNotice(), QStringLiteral("T222"));

        Attendance_WorkOvertimeSetupWidget *overtime = window.overtimePage();
        // The check boxes count from 0 but the grade functions count from 1: m_chkGrade[0] and [1]
        // are read back as getGradeState(1) and (2).
        overtime->m_chkGrade[0]->setChecked(true);
        overtime->m_chkGrade[1]->setChecked(true);
        // The arguments are the grade and the weekday, with Monday as 1. The half hour in 20.5
        // checks that fractions survive the round trip.
        overtime->setScheduleData(2, 6, QStringLiteral("18-20.5"));
        overtime->setGradeMagnification(1, 1.5);
        overtime->setGradeMagnification(2, 2.5);
        overtime->setCalculationMethod(2);
        overtime->m_btnSave->click();

        // The holidays and leave types have no save click of their own here; saveSQLData at the
        // end of this block writes them.
        window.holidayPage()->setHolidayData(
            {settingsHoliday("spring", QDate(2025, 3, 21), 4, true, 1), settingsHoliday("once", QDate(2025, 7, 1), 1, false, 3)});
        window.OnLeavePageClick();
        window.leavePage()->addGroup(); // "T1619", with the sub type below
        // The new group is the current one after addGroup, so this type lands in it: T2204 is
        // stored under T1619 as "Sick leave".
        window.leavePage()->typeModel()->addTypeInfo(QStringLiteral("T2204"));
        window.saveSQLData();
    }
    restartStore();
    kvAttendanceWidget again;
    Attendance_BasicSetupWidget *basicPage = again.basicPage();
    EXPECT_EQ(basicPage->getOnDutyTime(), QTime(9, 0));
    EXPECT_EQ(basicPage->getOffDutyTime(), QTime(18, 0));
    QTime a;
    QTime b;
    // The getter fills both ends of the range. The start is checked for the sign-in range and the
    // end for the sign-out range, with the same two variables.
    basicPage->getInEffectiveTime(a, b);
    EXPECT_EQ(a, QTime(8, 15));
    basicPage->getOutEffectiveTime(a, b);
    EXPECT_EQ(b, QTime(19, 30));
    QList<Attendance_Rest_Time> rests;
    basicPage->getRestTime(rests);
    // The rest text is split at the spaces in order: entry 1 is 12:30-13:15 and entry 2 is
    // 15:00-15:10.
    EXPECT_EQ(rests.at(1).start, QTime(12, 30));
    EXPECT_EQ(rests.at(2).end, QTime(15, 10));
    EXPECT_EQ(basicPage->getRestConfig(), 5);
    EXPECT_EQ(basicPage->getWeekConfig(), 65);
    EXPECT_EQ(basicPage->getLateMinute(), 12);
    EXPECT_EQ(basicPage->getLeaveEarlyMinute(), 7);
    EXPECT_EQ(basicPage->getNoSignInRes(), 1);
    EXPECT_EQ(basicPage->getNoSignOutRes(), 0);

    Attendance_WorkOvertimeSetupWidget *overtime = again.overtimePage();
    EXPECT_TRUE(overtime->getGradeState(1));
    EXPECT_TRUE(overtime->getGradeState(2));
    EXPECT_FALSE(overtime->getGradeState(3));
    // This cell was never set in the test, so "0-2" is the window's own default for Monday of
    // grade 1, and the save kept it.
    EXPECT_EQ(overtime->getScheduleData(1, 1), QStringLiteral("0-2"));
    EXPECT_EQ(overtime->getScheduleData(2, 6), QStringLiteral("18-20.5"));
    EXPECT_EQ(overtime->getGradeMagnification(2), 2.5);
    EXPECT_EQ(overtime->getCalculationMethod(), 2);

    const QList<Holiday_data_> holidays = again.holidayPage()->getHolidayData();
    ASSERT_EQ(holidays.size(), 2);
    EXPECT_EQ(holidays.at(0).Holiday, QStringLiteral("spring"));
    EXPECT_EQ(holidays.at(0).Days, 4);
    EXPECT_TRUE(holidays.at(0).Annual_cycle);
    EXPECT_EQ(holidays.at(1).Grade, 3);

    // Built-in types reach the store as keys and come back as texts.
    EXPECT_EQ(storedGroups(), (QStringList{"Leave", "Mine", "T1619"}));
    EXPECT_EQ(storedTypes().value("T1619"), (QStringList{"Sick leave"}));
    Attendance_LeaveSetupWidget *leave = again.leavePage();
    // The built-in group "Leave" comes back as T1729, while "Mine" and the added T1619 are no
    // built-in keys and come back as they were stored.
    EXPECT_EQ(leave->saveGroupData(), (QStringList{"T1729", "Mine", "T1619"}));
    EXPECT_EQ(leave->saveChirdData().value("T1729"), (QStringList{"T2204", "T2206"}));
    // The switch to English has to follow the comparisons above, which expect the text keys.
    rulestest::useEnglish();
    again.resize(1000, 600);
    again.show();
    for (int page = 0; page < 4; ++page) {
        const char *pictures[] = {"attendance_settings_basic", "attendance_settings_overtime",
                                  "attendance_settings_holidays", "attendance_settings_leave"};
        // Each picture gets a new window, so no page carries over a state from the one before;
        // page 0 is the one a window opens with.
        kvAttendanceWidget shown;
        shown.resize(1400, 640);
        shown.show();
        if (page == 1)
            shown.OnWorkOverTimePageClick();
        else if (page == 2)
            shown.OnHolidayPageClick();
        else if (page == 3)
            shown.OnLeavePageClick();
        if (page == 3)
            shown.leavePage()->setTypeData(shown.leavePage()->listModel()->index(0, 0));
        // Lets the pending layout and paint events run before the picture is taken.
        QApplication::processEvents();
        rulestest::savePicture(&shown, pictures[page]);
    }
}

TEST_F(AttendanceSettings, a_refused_leave_type_keeps_the_stored_ones_whole)
{
    refuse("TAttendanceType", "Type", "boom");
    kvAttendanceWidget window;
    // Row 0 is "Leave" and row 1 is "Mine", so the refused type is added to the second group, and
    // the first group shows whether a partly done write was undone.
    window.leavePage()->setTypeData(window.leavePage()->listModel()->index(1, 0));
    window.leavePage()->typeModel()->addTypeInfo(QStringLiteral("boom"));
    EXPECT_FALSE(window.saveLeaveTypeData());
    // Nothing was deleted: the groups and types are those stored before.
    EXPECT_EQ(storedGroups(), (QStringList{"Leave", "Mine"}));
    EXPECT_EQ(storedTypes().value("Leave"), (QStringList{"Sick leave", "Annual leave"}));
    EXPECT_EQ(storedTypes().value("Mine"), (QStringList{"Own type"}));
}

TEST_F(AttendanceSettings, the_save_notice_follows_what_was_written)
{
    refuse("TAttendanceBasicRules", "Late", "13");
    kvAttendanceWidget window;
    window.basicPage()->setLateMinute(13);
    window.basicPage()->m_btnSave->click();
    EXPECT_EQ(rulestest::lastNotice(), QStringLiteral("T691"));
    // The trigger is still there but matches 13 alone, so 14 goes through. The notice must change
    // from T691 to T222, which shows that an earlier failure does not stick.
    window.basicPage()->setLateMinute(14);
    window.basicPage()->m_btnSave->click();
    EXPECT_EQ(rulestest::lastNotice(), QStringLiteral("T222"));
    refuse("TAttendanceOvertimeSetting", "Mon", "1-3");
    window.overtimePage()->m_chkGrade[0]->setChecked(true);
    // Grade 1, weekday 1 goes to the column Mon, which the trigger watches. The last notice before
    // this click was T222, so the T691 below can't be a leftover.
    window.overtimePage()->setScheduleData(1, 1, QStringLiteral("1-3"));
    window.overtimePage()->m_btnSave->click();
    EXPECT_EQ(rulestest::lastNotice(), QStringLiteral("T691"));
}

TEST_F(AttendanceSettings, the_weekend_method_comes_from_the_flagged_grade)
{
    ScheduleMap levels;
    for (int g = 1; g <= 3; ++g) {
        auto s = QSharedPointer<schedule>::create();
        s->Level_state = true;
        s->Hour_ratio = g;
        // Gives every grade its own Monday hours: "0-2" for grade 1, "2-4" for grade 2 and "4-6"
        // for grade 3, so a mixed-up grade would show.
        s->Mon = QStringLiteral("%1-%2").arg(2 * g - 2).arg(2 * g);
        levels.insert(g, s);
    }
    // Grades 1 and 2 stay without a flag, so the method can come from grade 3 alone.
    levels[3]->Weekend_overtime = 3;
    ASSERT_TRUE(m_store->insertWorkOvertimeData(levels));
    restartStore();
    {
        kvAttendanceWidget window;
        EXPECT_EQ(window.overtimePage()->getCalculationMethod(), 3);
        EXPECT_EQ(window.overtimePage()->getScheduleData(3, 1), QStringLiteral("4-6"));
    }
    // With no grade flagged the method is normal work.
    levels[3]->Weekend_overtime = 0;
    // The map holds shared pointers, so the change above is already in levels. Writing the same
    // three grades again must replace the earlier flag.
    ASSERT_TRUE(m_store->insertWorkOvertimeData(levels));
    restartStore();
    kvAttendanceWidget window;
    EXPECT_EQ(window.overtimePage()->getCalculationMethod(), 0);
}

TEST_F(AttendanceSettings, opening_the_personnel_page_saves_the_leave_types)
{
    kvAttendanceWidget window;
    window.leavePage()->addGroup();
    // Adding a group changes the page's model and not the store; the page change that follows is
    // what writes it.
    EXPECT_EQ(storedGroups(), (QStringList{"Leave", "Mine"}));
    window.OnPersonnelPageClick();
    EXPECT_EQ(window.currentPage(), kvAttendanceWidget::PersonnelPage);
    EXPECT_EQ(storedGroups(), (QStringList{"Leave", "Mine", "T1619"}));
}

TEST_F(AttendanceSettings, an_unopened_attendance_tab_saves_nothing)
{
    KvFaceConfig window;
    window.savedata();
    // Checked after savedata, so neither building the window nor saving may create the attendance
    // page. Opening tab 1 does that.
    EXPECT_EQ(window.attendancePage(), nullptr);
    EXPECT_EQ(storedGroups(), (QStringList{"Leave", "Mine"}));
    window.tabWidget()->setCurrentIndex(1);
    // ASSERT and not EXPECT, because the next lines use the pointer.
    ASSERT_NE(window.attendancePage(), nullptr);
    window.attendancePage()->leavePage()->addGroup();
    window.attendancePage()->holidayPage()->setHolidayData({settingsHoliday("tab", QDate(2025, 1, 1), 1, false)});
    window.savedata();
    EXPECT_EQ(storedGroups(), (QStringList{"Leave", "Mine", "T1619"}));
    EXPECT_EQ(m_store->getholiday().size(), 1);
}

// ---------------------------------------------------------------- fill-in checks

QStringList storedChecks(int person)
{
    // Each row comes back as one string with its columns joined by spaces. Ordering by ID gives
    // the order of insertion, so a test can reach the second record as entry 1.
    return dbtest::baseRows(QStringLiteral("SELECT MainType, SubType, StartTime, EndTime, Remark FROM "
                                           "TAttendanceFillCheck WHERE personID = %1 ORDER BY ID")
                                .arg(person));
}

TEST_F(AttendanceSettings, fill_in_checks_are_added_changed_and_deleted_at_once)
{
    constexpr int kPerson = 41;
    kvAIAttendanceFillCheck dialog;
    // The person given here is the one the later saves are stored under; the save itself takes no
    // person.
    dialog.getPersonFillCheckInfo(kPerson);
    EXPECT_TRUE(dialog.records().isEmpty());
    dialog.m_pFrameDate->setSelectDates({QDate(2024, 3, 4)});
    // The main type decides which sub types are offered, so it is chosen first. T1729 offers the
    // two that SetUp stored under "Leave".
    dialog.m_pComMainType->setCurrentText(QStringLiteral("T1729"));
    EXPECT_EQ(dialog.m_pComSubType->count(), 2);
    dialog.m_pComSubType->setCurrentText(QStringLiteral("T2206"));
    dialog.m_pTimeStart->setTime(QTime(9, 0));
    // Start and end may be equal on the same day: 09:00 to 09:00 is stored. The refusal below
    // needs a start later than the end.
    dialog.m_pTimeEnd->setTime(QTime(9, 0));
    dialog.m_pTextRemark->setPlainText(QStringLiteral("dentist"));
    dialog.m_pBtnSave->click();
    ASSERT_EQ(dialog.records().size(), 1);
    // The record in the list already carries its database id after the save, without reading the
    // list again.
    EXPECT_GT(dialog.records().first()->id, 0);
    EXPECT_EQ(storedChecks(kPerson),
              QStringList{"T1729 T2206 2024-03-04 09:00:00 2024-03-04 09:00:00 dentist"});

    // Reversed times are refused and nothing is stored.
    dialog.m_pTimeStart->setTime(QTime(18, 0));
    dialog.m_pTimeEnd->setTime(QTime(8, 0));
    dialog.m_pBtnSave->click();
    EXPECT_EQ(rulestest::lastNotice(), QStringLiteral("T473"));
    EXPECT_EQ(storedChecks(kPerson).size(), 1);

    // A span of days opened for changing selects every day of it.
    dialog.m_pTimeStart->setTime(QTime(8, 30));
    dialog.m_pTimeEnd->setTime(QTime(17, 30));
    // Days in a row become one record: it starts on the first day at 08:30 and ends on the last at
    // 17:30. That makes two records in all, although three days were chosen and the first already
    // has a record.
    dialog.m_pFrameDate->setSelectDates({QDate(2024, 3, 4), QDate(2024, 3, 5), QDate(2024, 3, 6)});
    dialog.m_pBtnSave->click();
    ASSERT_EQ(dialog.records().size(), 2);
    dialog.modfiyRow(1);
    EXPECT_TRUE(dialog.modifyMode());
    EXPECT_EQ(dialog.m_pFrameDate->getSelectDates().size(), 3);
    dialog.m_pTextRemark->setPlainText(QStringLiteral("changed"));
    dialog.m_pBtnSave->click();
    // The change is queued; the reload deletes the record objects before the
    // worker runs it, and the row still gets the values of the save.
    dialog.getPersonFillCheckInfo(kPerson);
    EXPECT_TRUE(dialog.modifyMode());
    const QStringList rows = storedChecks(kPerson);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(1), QStringLiteral("T1729 T2206 2024-03-04 08:30:00 2024-03-06 17:30:00 changed"));

    // Deleting the record being changed goes back to adding.
    dialog.model()->setData(dialog.model()->index(1, 0), 2, Qt::CheckStateRole);
    // The 2 set above is Qt::Checked. The button deletes the checked rows, and row 1 is also the
    // record open for changing, so the dialog can't stay in that mode.
    dialog.m_pBtnDelete->click();
    EXPECT_FALSE(dialog.modifyMode());
    EXPECT_EQ(dialog.records().size(), 1);
    EXPECT_EQ(storedChecks(kPerson).size(), 1);
    // Nothing checked: nothing deleted, the list is read again.
    dialog.m_pBtnDelete->click();
    EXPECT_EQ(storedChecks(kPerson).size(), 1);
    rulestest::useEnglish();
    // A new dialog, made after the switch to English, so its texts are not the keys the first
    // dialog was built with.
    kvAIAttendanceFillCheck shown;
    shown.getPersonFillCheckInfo(kPerson);
    shown.show();
    QApplication::processEvents();
    rulestest::savePicture(&shown, "attendance_fill_check");
    // The delete and back buttons draw their theme pictures.
    EXPECT_GT(shown.m_pBtnDelete->tileSize().width(), 0);
    shown.modfiyRow(0);
    // Opening a record for changing brings up the back button, so its picture is checked after
    // modfiyRow.
    EXPECT_FALSE(shown.m_pBtnBack->isHidden());
    EXPECT_GT(shown.m_pBtnBack->tileSize().width(), 0);
}

} // namespace
