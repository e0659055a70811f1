// The holiday page with its table, header box and dialog, and the leave-type
// page's groups and sub types, driven as the operator drives them.
#include "AttendanceRulesAids.h"

#include "Attendance_HolidaySetupWidget.h"
#include "Attendance_LeaveSetupWidget.h"
#include "Dialog_Base.h"
#include "KvCalendars.h"
#include "KvDialogRunner.h"
#include "KvHolidaySetupDelegate.h"
#include "KvHolidaySetupModel.h"
#include "kvHolidayAddWidget.h"
#include "kvLeaveTypeListWidgetModel.h"
#include "kvLeaveTypeModel.h"
#include "kvTriStateHeaderView.h"

#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QSpinBox>

namespace {

Holiday_data_ dayOff(const char *name, const QDate &first, int days, bool yearly, int type = 1)
{
    Holiday_data_ h;
    h.Holiday = QLatin1String(name);
    h.Date = first;
    h.Days = days;
    h.Holiday_type = type;
    h.Annual_cycle = yearly;
    return h;
}

class RulesTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        rulestest::useTexts();
        rulestest::prepareLook();
        rulestest::clearNotice();
    }
    void TearDown() override { kvwidgets::setDialogRunner(nullptr); }
    // The holiday dialog is answered with this holiday (or cancelled).
    void answerDialog(const Holiday_data_ *h)
    {
        kvwidgets::setDialogRunner([h, this](Dialog_Base *dialog) {
            ++dialogs;
            auto *content = dialog->findChild<kvHolidayAddWidget *>();
            if (!h || !content)
                return int(ResultCancelled);
            content->setHolidayConfig(*h);
            return int(ResultConfirmed);
        });
    }
    int dialogs = 0;
};

TEST_F(RulesTables, holidays_are_added_changed_and_deleted_with_their_year_and_panel)
{
    Attendance_HolidaySetupWidget page;
    page.setHolidayData({dayOff("may", QDate(2025, 5, 10), 3, false), dayOff("new year", QDate(2024, 1, 1), 1, true)});
    EXPECT_EQ(page.shownYear(), QDate::currentDate().year()); // the calendar's year wins
    page.m_spinBoxYear->setValue(2025);
    EXPECT_EQ(page.model()->rowCount(), 2);

    // An overlapping holiday is kept, with the warning.
    const Holiday_data_ twelfth = dayOff("twelfth", QDate(2025, 5, 12), 1, false);
    answerDialog(&twelfth);
    page.addHoliday();
    EXPECT_EQ(rulestest::lastNotice(), QStringLiteral("T1592"));
    EXPECT_EQ(page.getHolidayData().size(), 3);
    EXPECT_EQ(page.model()->rowCount(), 3);
    EXPECT_EQ(page.calendar()->getCurDate(), QDate(2025, 5, 12));
    EXPECT_EQ(page.m_labHoliday[0]->text(), QStringLiteral("may"));
    EXPECT_EQ(page.m_labHoliday[1]->text(), QStringLiteral("twelfth"));
    EXPECT_FALSE(page.m_labHint2->isHidden());

    // A weekday-of-a-month holiday: the second Monday of June 2025.
    rulestest::clearNotice();
    const Holiday_data_ secondMonday = dayOff("monday", QDate(2025, 6, 9), 1, false, 2);
    answerDialog(&secondMonday);
    page.addHoliday();
    EXPECT_TRUE(rulestest::lastNotice().isEmpty());
    EXPECT_EQ(page.getHolidayData().last().Date, QDate(2025, 6, 9));

    // Modifying keeps the place in the list; cancelling changes nothing.
    const Holiday_data_ longer = dayOff("may", QDate(2025, 5, 1), 2, false);
    answerDialog(&longer);
    page.modifyHoliday(QStringLiteral("may"));
    EXPECT_EQ(page.getHolidayData().first().Date, QDate(2025, 5, 1));
    answerDialog(nullptr);
    page.modifyHoliday(QStringLiteral("may"));
    page.modifyHoliday(QStringLiteral("nobody"));
    EXPECT_EQ(dialogs, 4);
    EXPECT_EQ(page.getHolidayData().first().Days, 2);

    // Header box: none, some, all; deleting empties the year and disables.
    KvHolidaySetupModel *model = page.model();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(page.headerView()->checkState(), Qt::Unchecked);
    EXPECT_FALSE(page.m_btnDelete->isEnabled());
    model->setData(model->index(0, 0), true, KvHolidaySetupModel::kCheckRole);
    EXPECT_EQ(page.headerView()->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(page.m_btnDelete->isEnabled());
    // An empty list loads nothing.
    page.setHolidayData({});
    EXPECT_EQ(page.getHolidayData().size(), 4);
    page.resize(1400, 600);
    page.show();
    QApplication::processEvents();
    // A press on the header box while partly checked checks every row.
    const QPoint box = page.headerView()->checkBoxRect(0).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(box), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page.headerView()->viewport(), &press);
    EXPECT_EQ(page.headerView()->checkState(), Qt::Checked);
    EXPECT_EQ(model->getDeleteHoliday().size(), 4);
    page.m_btnDelete->click();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_TRUE(page.getHolidayData().isEmpty()); // the yearly new year counts in 2025 too
    EXPECT_FALSE(page.m_btnDelete->isEnabled());
    EXPECT_EQ(page.headerView()->checkState(), Qt::Unchecked);
}

TEST_F(RulesTables, a_date_with_five_holidays_shows_three_and_an_ellipsis)
{
    Attendance_HolidaySetupWidget page;
    QList<Holiday_data_> five;
    for (const char *n : {"a", "b", "c", "d", "e"})
        five << dayOff(n, QDate(2026, 4, 1), 1, false);
    page.setHolidayData(five);
    page.calendarDateChange(QDate(2026, 4, 1));
    page.calendar()->setCurDate(QDate(2026, 4, 1));
    EXPECT_EQ(page.m_labHoliday[2]->text(), QStringLiteral("c"));
    EXPECT_FALSE(page.m_labHoliday[3]->isHidden());
    EXPECT_EQ(page.m_labHoliday[3]->text(), QStringLiteral("..."));
    page.calendar()->setCurDate(QDate(2026, 4, 2));
    EXPECT_EQ(page.m_labDetails[0]->text(), QStringLiteral("T1574"));
    EXPECT_TRUE(page.m_labHoliday[3]->isHidden());
}

TEST_F(RulesTables, leave_groups_are_named_kept_renamed_and_deleted)
{
    Attendance_LeaveSetupWidget page;
    page.setLeaveTypeData({"T1729", "Own"}, {{"T1729", {"T2204"}}});
    kvLeaveTypeListWidgetModel *groups = page.listModel();
    kvLeaveTypeModel *types = page.typeModel();
    EXPECT_EQ(groups->rowCount(), 2);
    EXPECT_EQ(types->rowCount(), 0); // nothing shown until a group is picked
    page.setTypeData(groups->index(0, 0));
    EXPECT_EQ(types->getTypeinfoList(), QStringList{"T2204"});
    EXPECT_TRUE(page.m_BtnChirdAdd->isEnabled());
    page.m_BtnChirdAdd->click();
    // New groups are numbered past the names in use; the table of the group
    // left behind is kept.
    page.addGroup();
    page.addGroup();
    EXPECT_EQ(page.saveGroupData(), (QStringList{"T1729", "Own", "T1619", "T1619(1)"}));
    EXPECT_EQ(page.saveChirdData().value("T1729"), (QStringList{"T2204", "T1620"}));
    // A renamed group takes its sub types along.
    page.setTypeData(groups->index(1, 0));
    types->addTypeInfo(QStringLiteral("mine"));
    page.renameGroup(1);
    groups->setData(groups->index(1, 0), QStringLiteral("Renamed"), kvLeaveTypeListWidgetModel::kNameRole);
    page.setTypeData(groups->index(0, 0));
    EXPECT_EQ(page.saveGroupData(), (QStringList{"T1729", "Renamed", "T1619", "T1619(1)"}));
    const QMap<QString, QStringList> saved = page.saveChirdData();
    EXPECT_EQ(saved.value("Renamed"), QStringList{"mine"});
    EXPECT_FALSE(saved.contains("Own"));
    // Deleting the current group shows the one that takes its row.
    page.setTypeData(groups->index(1, 0));
    page.deleteGroup();
    EXPECT_EQ(page.saveGroupData(), (QStringList{"T1729", "T1619", "T1619(1)"}));
    EXPECT_EQ(page.m_GroupView->currentIndex().row(), 1);
    EXPECT_FALSE(page.saveChirdData().contains("Renamed"));
    // Marked sub types go; the delete button follows the marks.
    page.setTypeData(groups->index(0, 0));
    EXPECT_FALSE(page.m_BtnChirdDel->isEnabled());
    types->setData(types->index(0, 0), true, kvLeaveTypeModel::kCheckRole);
    EXPECT_TRUE(page.m_BtnChirdDel->isEnabled());
    page.m_BtnChirdDel->click();
    EXPECT_EQ(types->getTypeinfoList(), QStringList{"T1620"});
    EXPECT_FALSE(page.m_BtnChirdDel->isEnabled());
}

TEST_F(RulesTables, a_press_chooses_a_group_and_its_edit_button_opens_the_name_editor)
{
    Attendance_LeaveSetupWidget page;
    page.setLeaveTypeData({"First", "Second"}, {{"First", {"a"}}, {"Second", {"b", "c"}}});
    page.resize(800, 400);
    page.show();
    QApplication::processEvents();
    QWidget *viewport = page.m_GroupView->viewport();
    const QRect second = page.m_GroupView->visualRect(page.listModel()->index(1, 0));
    QTest::mousePress(viewport, Qt::LeftButton, {}, second.center());
    EXPECT_EQ(page.typeModel()->getTypeinfoList(), (QStringList{"b", "c"}));
    EXPECT_EQ(page.listDelegate()->selectedRow(), 1);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, second.center());
    EXPECT_FALSE(page.m_GroupView->isPersistentEditorOpen(page.listModel()->index(1, 0)));
    // A release on the edit button at the row's right end opens the editor.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(second.right() - 6, second.center().y()));
    EXPECT_TRUE(page.m_GroupView->isPersistentEditorOpen(page.listModel()->index(1, 0)));
    // The next press on a group closes it again.
    const QRect first = page.m_GroupView->visualRect(page.listModel()->index(0, 0));
    QTest::mousePress(viewport, Qt::LeftButton, {}, first.center());
    EXPECT_FALSE(page.m_GroupView->isPersistentEditorOpen(page.listModel()->index(1, 0)));
    EXPECT_EQ(page.typeModel()->getTypeinfoList(), QStringList{"a"});
    rulestest::useEnglish();
    Attendance_LeaveSetupWidget shown;
    shown.setLeaveTypeData({"Leave", "Business travel", "Own type"}, {{"Leave", {"Sick leave", "Annual leave"}}});
    shown.setTypeData(shown.listModel()->index(0, 0));
    shown.listDelegate()->setSearchItemCheck(0);
    shown.resize(900, 400);
    shown.show();
    QApplication::processEvents();
    rulestest::savePicture(&shown, "attendance_leave_page");
}

} // namespace
