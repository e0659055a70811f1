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
#include "Attendance_PersonnelManagementWidget.h"
#include "KvAttendanceRecordOrCalculation.h"
#include "KvTableFit.h"
#include "KvEquipmentHeadView.h"
#include "kvAIAttendanceFillCheck.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <QToolButton>
#include <QSpinBox>

#include <algorithm>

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


// The centre of a cell's edit button of the given side.
QPoint buttonCentre(const QRect &cell, int side)
{
    return QRect(cell.x() + (cell.width() - side) / 2, cell.y() + (cell.height() - side) / 2, side, side).center();
}

// Where the style draws the check indicator of a column-0 cell.
QPoint indicatorCentre(QTableView *view, const QModelIndex &index)
{
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.rect = view->visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view).center();
}

QStringList columnTexts(QAbstractItemModel *model, int column)
{
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, column).data().toString();
    return out;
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
            if (content)
                opened << content->getHolidayConfig().Holiday;
            if (!h || !content)
                return int(ResultCancelled);
            content->setHolidayConfig(*h);
            return int(ResultConfirmed);
        });
    }
    int dialogs = 0;
    QStringList opened; // the holiday each dialog was opened on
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

TEST_F(RulesTables, the_holiday_table_is_edited_marked_and_sorted_with_the_mouse)
{
    const int year = QDate::currentDate().year();
    Attendance_HolidaySetupWidget page;
    page.setHolidayData({dayOff("long", QDate(year, 3, 2), 5, false), dayOff("short", QDate(year, 4, 6), 1, false),
                         dayOff("mid", QDate(year, 5, 4), 3, false)});
    page.resize(1400, 600);
    page.show();
    QApplication::processEvents();
    QTableView *view = page.tableView;
    QWidget *viewport = view->viewport();
    KvHolidaySetupModel *model = page.model();
    ASSERT_EQ(model->rowCount(), 3);
    answerDialog(nullptr);

    // The edit button of column 6 opens the modify dialog on its release only,
    // and only over the button.
    const QRect edit = view->visualRect(model->index(1, 6));
    const QPoint button = buttonCentre(edit, KvHolidaySetupDelegate::kButtonSide);
    const QString second = model->index(1, 1).data().toString();
    QTest::mousePress(viewport, Qt::LeftButton, {}, button);
    EXPECT_EQ(dialogs, 0);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, button);
    EXPECT_EQ(opened, QStringList{second});
    const QPoint beside(edit.left() + 2, edit.center().y());
    QTest::mousePress(viewport, Qt::LeftButton, {}, beside);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, beside);
    EXPECT_EQ(dialogs, 1);

    // A double click opens the row's holiday from columns 1 to 5 only.
    struct DoubleClick {
        int column;
        bool opens;
    };
    for (const DoubleClick &c : {DoubleClick{0, false}, DoubleClick{1, true}, DoubleClick{3, true},
                                 DoubleClick{5, true}, DoubleClick{6, false}}) {
        SCOPED_TRACE(c.column);
        opened.clear();
        const QRect cell = view->visualRect(model->index(2, c.column));
        // Off the edit button, whose release would open the dialog by itself.
        // Off the edit button and the check indicator, which take presses.
        const QPoint at = c.column == 6   ? QPoint(cell.left() + 2, cell.center().y())
                          : c.column == 0 ? QPoint(cell.center().x(), cell.bottom() - 1)
                                          : cell.center();
        // What a window system delivers for a double click.
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        EXPECT_EQ(opened, c.opens ? QStringList{model->index(2, 1).data().toString()} : QStringList());
    }

    // A press on a row's check indicator toggles its mark; the header box
    // shows some, then a press on it marks all.
    const QModelIndex mark = model->index(0, 0);
    for (int row = 0; row < model->rowCount(); ++row)
        ASSERT_FALSE(model->index(row, 0).data(KvHolidaySetupModel::kCheckRole).toBool()) << row;
    QTest::mousePress(viewport, Qt::LeftButton, {}, indicatorCentre(view, mark));
    EXPECT_TRUE(mark.data(KvHolidaySetupModel::kCheckRole).toBool());
    EXPECT_EQ(page.headerView()->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(page.m_btnDelete->isEnabled());
    QTest::mousePress(viewport, Qt::LeftButton, {}, indicatorCentre(view, mark));
    EXPECT_FALSE(mark.data(KvHolidaySetupModel::kCheckRole).toBool());
    EXPECT_FALSE(page.m_btnDelete->isEnabled());

    // Headings 2 to 5 sort, each further click turns the order round; the
    // name's heading does not sort.
    QHeaderView *header = page.headerView();
    auto clickHeading = [header](int section) {
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, at);
    };
    clickHeading(2);
    const QStringList byDays = columnTexts(model, 1);
    EXPECT_TRUE(byDays == (QStringList{"short", "mid", "long"}) || byDays == (QStringList{"long", "mid", "short"}))
        << byDays.join(',').toStdString();
    clickHeading(2);
    QStringList reversed = byDays;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(columnTexts(model, 1), reversed);
    clickHeading(1);
    EXPECT_EQ(columnTexts(model, 1), reversed);
    EXPECT_EQ(dialogs, 4);
}

TEST_F(RulesTables, a_sub_type_is_renamed_and_marked_with_the_mouse)
{
    Attendance_LeaveSetupWidget page;
    page.setLeaveTypeData({"Group"}, {{"Group", {"a", "b", "c"}}});
    page.setTypeData(page.listModel()->index(0, 0));
    page.resize(900, 400);
    page.show();
    QApplication::processEvents();
    QTableView *view = page.m_ChirdView;
    QWidget *viewport = view->viewport();
    kvLeaveTypeModel *types = page.typeModel();
    ASSERT_EQ(types->rowCount(), 3);

    // The 20-pixel edit button of column 2 asks for the name editor of
    // column 1 on its release; a release just beside it asks for nothing.
    const QRect edit = view->visualRect(types->index(1, 2));
    const QPoint button = buttonCentre(edit, kvLeaveTypeDelegate::kButtonSide);
    const QPoint beside = button + QPoint(kvLeaveTypeDelegate::kButtonSide / 2 + 1, 0);
    QTest::mousePress(viewport, Qt::LeftButton, {}, beside);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, beside);
    EXPECT_FALSE(view->isPersistentEditorOpen(types->index(1, 1)));
    QTest::mousePress(viewport, Qt::LeftButton, {}, button);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, button);
    ASSERT_TRUE(view->isPersistentEditorOpen(types->index(1, 1)));
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(types->index(1, 1)));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("b"));
    editor->setText(QStringLiteral("renamed"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the delegate commits a Return later
    EXPECT_EQ(types->index(1, 1).data().toString(), QStringLiteral("renamed"));
    // The next left press on a cell closes the editor.
    QTest::mousePress(viewport, Qt::LeftButton, {}, view->visualRect(types->index(2, 1)).center());
    EXPECT_FALSE(view->isPersistentEditorOpen(types->index(1, 1)));

    // Marks by their indicators, then the header box from some to all.
    QTest::mousePress(viewport, Qt::LeftButton, {}, indicatorCentre(view, types->index(0, 0)));
    EXPECT_TRUE(types->index(0, 0).data(kvLeaveTypeModel::kCheckRole).toBool());
    EXPECT_TRUE(page.m_BtnChirdDel->isEnabled());
    auto *header = static_cast<KvLeaveTypeHeaderView *>(view->horizontalHeader());
    EXPECT_EQ(header->checkState(), Qt::PartiallyChecked);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, header->checkBoxRect(0).center());
    EXPECT_EQ(header->checkState(), Qt::Checked);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(types->index(row, 0).data(kvLeaveTypeModel::kCheckRole).toBool()) << row;
    page.m_BtnChirdDel->click();
    EXPECT_EQ(types->rowCount(), 0);
    EXPECT_EQ(page.saveChirdData().value("Group"), QStringList());
}

TEST_F(RulesTables, the_leave_header_box_takes_presses_on_its_13_pixel_square_only)
{
    Attendance_LeaveSetupWidget leave;
    leave.setLeaveTypeData({"Group"}, {{"Group", {"a", "b"}}});
    leave.setTypeData(leave.listModel()->index(0, 0));
    Attendance_HolidaySetupWidget holidays;
    for (QWidget *w : {static_cast<QWidget *>(&leave), static_cast<QWidget *>(&holidays)}) {
        w->resize(1000, 400);
        w->show();
    }
    QApplication::processEvents();
    auto *header = static_cast<KvLeaveTypeHeaderView *>(leave.m_ChirdView->horizontalHeader());
    ASSERT_GE(header->sectionSize(0), 30); // section 0 reaches past the box
    auto press = [](QHeaderView *h, const QPoint &at) {
        QTest::mousePress(h->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, at);
    };
    // The box is the square of 13 x 13 pixels at (3, 9): (15, 21) is its
    // last pixel; one pixel right of it or below it is an ordinary click.
    for (const QPoint &outside : {QPoint(16, 15), QPoint(9, 22), QPoint(2, 15)}) {
        SCOPED_TRACE(outside.x() * 100 + outside.y());
        press(header, outside);
        EXPECT_EQ(header->checkState(), Qt::Unchecked);
        EXPECT_FALSE(leave.typeModel()->index(0, 0).data(kvLeaveTypeModel::kCheckRole).toBool());
    }
    press(header, QPoint(15, 21));
    EXPECT_EQ(header->checkState(), Qt::Checked);
    EXPECT_TRUE(leave.typeModel()->index(1, 0).data(kvLeaveTypeModel::kCheckRole).toBool());
    press(header, QPoint(3, 9));
    EXPECT_EQ(header->checkState(), Qt::Unchecked);
    // The holiday table's header counts the box's border line as inside.
    kvTriStateHeaderView *holidayHeader = holidays.headerView();
    press(holidayHeader, QPoint(16, 22));
    EXPECT_EQ(holidayHeader->checkState(), Qt::Checked);
}

TEST_F(RulesTables, a_double_click_on_a_sub_type_edit_button_stays_with_the_button)
{
    Attendance_LeaveSetupWidget page;
    page.setLeaveTypeData({"Group"}, {{"Group", {"a"}}});
    page.setTypeData(page.listModel()->index(0, 0));
    page.resize(900, 400);
    page.show();
    QApplication::processEvents();
    QTableView *view = page.m_ChirdView;
    QSignalSpy activated(view, &QAbstractItemView::activated);
    auto doubleClick = [view](const QPoint &at) {
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    };
    // The button column takes the double click (the view does not go on to
    // activate the row); the name column leaves it to the view.
    doubleClick(buttonCentre(view->visualRect(page.typeModel()->index(0, 2)), kvLeaveTypeDelegate::kButtonSide));
    EXPECT_EQ(activated.count(), 0);
    doubleClick(view->visualRect(page.typeModel()->index(0, 1)).center());
    EXPECT_EQ(activated.count(), 1);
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
    // The information mark beside the first line, with its picture.
    EXPECT_FALSE(page.m_labHint2->isHidden());
    EXPECT_FALSE(page.m_labHint2->icon().pixmap(16, 16).isNull());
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
    // The search field is built, with its magnifier, but never shown.
    EXPECT_TRUE(page.m_LinEditSearch->isHidden());
    EXPECT_EQ(page.m_LinEditSearch->placeholderText(), QStringLiteral("T475"));
    EXPECT_FALSE(page.m_SearchAction->icon().pixmap(16, 16).isNull());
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
    shown.setLeaveTypeData({"Leave", "Business travel", "Own type"}, {{"Leave", {"Sick leave", "Annual leave", "Overtime compensation", "Compassionate leave"}}});
    shown.setTypeData(shown.listModel()->index(0, 0));
    shown.listDelegate()->setSearchItemCheck(0);
    shown.resize(900, 400);
    shown.show();
    QApplication::processEvents();
    rulestest::savePicture(&shown, "attendance_leave_page");
}

} // namespace

TEST_F(RulesTables, the_header_check_box_lies_wholly_inside_the_header)
{
    Attendance_LeaveSetupWidget leave;
    leave.setLeaveTypeData({"T1729"}, {{"T1729", {"T2204"}}});
    Attendance_HolidaySetupWidget holidays;
    KvAttendanceRecordOrCalculation calculation;
    calculation.SetAttendancePage(false);
    kvAIAttendanceFillCheck fillCheck;
    Attendance_PersonnelManagementWidget personnel;
    const QList<QPair<QWidget *, QTableView *>> pages{{&leave, leave.m_ChirdView},
                                                      {&holidays, holidays.tableView},
                                                      {&calculation, calculation.AttendanceTable},
                                                      {&fillCheck, fillCheck.m_pTableView},
                                                      {&personnel, personnel.PersonTable}};
    for (const auto &page : pages) {
        page.first->resize(1000, 500);
        page.first->show();
        QApplication::processEvents();
        QHeaderView *header = page.second->horizontalHeader();
        QRect box;
        if (auto *tri = qobject_cast<kvTriStateHeaderView *>(header))
            box = tri->checkBoxRect(0);
        else if (auto *equipment = qobject_cast<KvEquipmentHeadView *>(header))
            box = equipment->checkBoxRect(0);
        ASSERT_FALSE(box.isNull()) << page.first->metaObject()->className();
        EXPECT_TRUE(header->rect().contains(box)) << page.first->metaObject()->className() << ": box " << box.top()
                                                  << "+" << box.height() << " in a header " << header->height()
                                                  << " high";
        page.first->hide();
    }
}

// At the widths the data analysis and the attendance settings windows give
// them on a 1280 x 800 screen, each English title of the calculation and the
// holiday tables is shown whole, inside the table.
TEST_F(RulesTables, table_titles_read_whole_at_a_small_screens_width)
{
    rulestest::useEnglish();
    KvAttendanceRecordOrCalculation calculation;
    calculation.SetAttendancePage(false);
    Attendance_HolidaySetupWidget holidays;
    struct Case {
        QWidget *page;
        QTableView *table;
        int width;
        int firstTitled;
        const char *picture;
    };
    const Case cases[] = {{&calculation, calculation.AttendanceTable, 1205, 3, "attendance_calculation_small_screen"},
                          {&holidays, holidays.tableView, 1055, 1, "attendance_holidays_small_screen"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page->metaObject()->className());
        c.page->resize(c.width, 460);
        c.page->show();
        QApplication::processEvents();
        QHeaderView *header = c.table->horizontalHeader();
        ASSERT_GT(header->count(), c.firstTitled);
        for (int s = c.firstTitled; s < header->count(); ++s) {
            SCOPED_TRACE(header->model()->headerData(s, Qt::Horizontal).toString().toStdString());
            EXPECT_GE(header->sectionSize(s), kvtablefit::titleNeeds(header, s));
        }
        // The columns share the table's width: no title is scrolled out of view.
        EXPECT_LE(header->length(), c.table->viewport()->width());
        rulestest::savePicture(c.page, c.picture);
        c.page->hide();
    }
    rulestest::useTexts();
}

// The sub-type table: the mark column is 50 pixels and fixed, the name and
// edit columns keep the widths they are given (the operator may drag them),
// and no column stretches over the room a wider page gives the table.
TEST_F(RulesTables, leave_sub_type_columns_keep_their_widths_on_a_wider_page)
{
    Attendance_LeaveSetupWidget page;
    page.setLeaveTypeData({"Group"}, {{"Group", {"a"}}});
    page.setTypeData(page.listModel()->index(0, 0));
    QHeaderView *header = page.m_ChirdView->horizontalHeader();
    ASSERT_EQ(header->count(), 3);
    EXPECT_FALSE(header->stretchLastSection());
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Fixed);
    for (int c = 1; c < 3; ++c)
        EXPECT_EQ(header->sectionResizeMode(c), QHeaderView::Interactive) << c;
    QList<int> widths;
    for (int width : {900, 1400}) {
        SCOPED_TRACE(width);
        page.resize(width, 400);
        page.show();
        QApplication::processEvents();
        EXPECT_EQ(header->sectionSize(0), 50);
        QList<int> now;
        for (int c = 1; c < 3; ++c)
            now << header->sectionSize(c);
        if (!widths.isEmpty())
            EXPECT_EQ(now, widths);
        widths = now;
        EXPECT_LT(header->length(), page.m_ChirdView->viewport()->width());
    }
}

// The holiday table: the box column 15 pixels (no narrower than the header
// allows a section), the six others even shares of the rest, the last one too.
TEST_F(RulesTables, holiday_columns_share_the_table_after_the_box_column)
{
    rulestest::useEnglish();
    Attendance_HolidaySetupWidget holidays;
    for (int width : {1055, 1400}) {
        SCOPED_TRACE(width);
        holidays.resize(width, 460);
        holidays.show();
        QApplication::processEvents();
        QHeaderView *header = holidays.tableView->horizontalHeader();
        ASSERT_EQ(header->count(), 7);
        EXPECT_EQ(header->sectionSize(0), std::max(15, header->minimumSectionSize()));
        const int share = (holidays.tableView->viewport()->width() - header->sectionSize(0)) / 6;
        for (int c = 1; c < 7; ++c)
            EXPECT_NEAR(header->sectionSize(c), share, 1) << c;
        EXPECT_EQ(header->length(), holidays.tableView->viewport()->width());
    }
    rulestest::useTexts();
}

// The calculation table's columns: 20, 30 and 150 pixels (no narrower than
// the header allows a section), then even shares of the rest.
TEST_F(RulesTables, calculation_columns_take_their_fixed_widths_and_even_shares)
{
    rulestest::useEnglish();
    KvAttendanceRecordOrCalculation calculation;
    calculation.SetAttendancePage(false);
    calculation.resize(1205, 460);
    calculation.show();
    QApplication::processEvents();
    QTableView *table = calculation.AttendanceTable;
    const int least = table->horizontalHeader()->minimumSectionSize();
    const int n = table->horizontalHeader()->count();
    ASSERT_GT(n, 3);
    EXPECT_EQ(table->columnWidth(0), std::max(20, least));
    EXPECT_EQ(table->columnWidth(1), std::max(30, least));
    EXPECT_EQ(table->columnWidth(2), 150);
    for (int c = 3; c < n - 1; ++c)
        EXPECT_EQ(table->columnWidth(c), std::max((table->width() - 200) / (n - 2), least)) << c;
    rulestest::useTexts();
}
