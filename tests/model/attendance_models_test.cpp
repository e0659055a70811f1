// The holiday table and the leave group and leave type lists of the
// attendance setup pages: columns, sorting by header clicks, check boxes
// shared by equal names, and the header's select-all state.
#include "KvDate.h"
#include "KvHolidaySetupModel.h"
#include "KvNumberedTexts.h"
#include "ModelTesterGuard.h"
#include "PersianScope.h"
#include "kvLeaveTypeListWidgetModel.h"
#include "kvLeaveTypeModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Feeds small hand-made lists to three item models and checks what a view would see: cell data,
// flags, return values and signals. The fixture sets the label texts and date format that the
// expected strings depend on, and its helpers flatten a model's rows into one string to compare.
// Each test builds its model first, then a ModelTesterGuard and signal spies, and only then loads
// data, so the load itself is observed too. Tick steps build on each other: each expected header
// state depends on the ticks before it.
Holiday_data_ holiday(const char *name, int days, int type, const QDate &date, bool annual)
{
    Holiday_data_ h;
    h.Holiday = QLatin1String(name);
    h.Days = days;
    h.Holiday_type = type;
    h.Date = date;
    h.Annual_cycle = annual;
    return h;
}

// One operator tick on column 0 and the header state and delete button after it.
struct Tick {
    // Row in the model's present order. For the holiday table that is the order after sorting, not
    // the order of the list that was loaded.
    int row;
    bool on;
    Qt::CheckState header;
    bool button;
};

// Plays the steps in order on one model, so a step's expectation holds only after all earlier
// ones. The array is taken by reference so that N is deduced from the table.
template <size_t N>
void applyTicks(QAbstractItemModel &model, int role, const Tick (&ticks)[N], QSignalSpy &header, QSignalSpy &button)
{
    for (const Tick &t : ticks) {
        // Adds the row to failure messages, which would otherwise point only at this shared loop.
        SCOPED_TRACE(t.row);
        EXPECT_TRUE(model.setData(model.index(t.row, 0), t.on, role));
        // Reads the latest recorded emission rather than counting them, so a tick that leaves the
        // header state as it was may emit or stay silent. The spy must hold at least one emission
        // by now, because last() needs a non-empty list.
        EXPECT_EQ(header.last().at(0).value<Qt::CheckState>(), t.header);
        EXPECT_EQ(button.last().at(0).toBool(), t.button);
    }
}

class AttendanceModelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A signal spy stores arguments as QVariant, so the enum must be registered before a spy
        // on changeCheckBox is built. Otherwise value<Qt::CheckState>() could not read it back.
        qRegisterMetaType<Qt::CheckState>();
        kvtest::reloadNumberedTexts();
        KvDate::setDateFormat(1); // month and day "MM-dd"
    }
    // The date format is set through a static call and outlives the fixture object, so it is
    // replaced here before another test runs.
    void TearDown() override
    {
        KvDate::setDateFormat(0);
        UnInitXmlLanguage();
    }
    // Distinct keys in every sortable column but the two-valued ones.
    static QList<Holiday_data_> holidays()
    {
        return {holiday("A", 3, 1, QDate(2024, 5, 1), true), holiday("B", 1, 2, QDate(2024, 1, 10), false),
                holiday("C", 5, 1, QDate(2024, 10, 1), false), holiday("D", 2, 2, QDate(2024, 3, 8), true)};
    }
    // Joins column 1 without a separator. With one-letter names the row order reads as one word,
    // such as BDAC.
    static QString names(const QAbstractItemModel &m)
    {
        QString out;
        for (int row = 0; row < m.rowCount(); ++row)
            out += m.index(row, 1).data().toString();
        return out;
    }
    // Keeps empty cells as empty parts: an undated first row gives a text that starts with a
    // comma.
    static QString column(const QAbstractItemModel &m, int c)
    {
        QStringList out;
        for (int row = 0; row < m.rowCount(); ++row)
            out << m.index(row, c).data().toString();
        return out.join(QLatin1Char(','));
    }
};


// Loads three rows out of date order. After the load they stand as Undated, May, One, so row 1 in
// the checks below is "May".
TEST_F(AttendanceModelsTest, holiday_columns_show_kind_range_and_repeat)
{
    KvHolidaySetupModel model;
    // Declared after the model so that it is destroyed first: the tester lets go of the model
    // while it still exists, and the old message handler returns. The failure list is static and
    // cleared on construction, so two guards must not overlap.
    ModelTesterGuard guard(&model);
    model.setHolidayData({holiday("May", 3, 1, QDate(2024, 5, 1), true), holiday("One", 1, 7, QDate(2024, 6, 2), false),
                          holiday("Undated", 2, 2, QDate(), false)});
    ASSERT_EQ(model.columnCount(), 7);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QString());
    const int titles[] = {1566, 1567, 1568, 1233, 1571, 760};
    for (int c = 1; c < 7; ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), QStringLiteral("T%1").arg(titles[c - 1]));
    EXPECT_FALSE(model.headerData(7, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(1, Qt::Vertical).isValid());

    // An invalid date sorts first in ascending date order.
    EXPECT_EQ(names(model), QStringLiteral("UndatedMayOne"));
    EXPECT_EQ(column(model, 2), QStringLiteral("2,3,1"));
    EXPECT_EQ(column(model, 3), QStringLiteral("T1569,T1570,T1569")); // any kind but 1 is irregular
    // The end date counts the first day: 3 days from 1 May end on 3 May, and a single day gives
    // the same date twice. Without a valid date the cell is empty.
    EXPECT_EQ(column(model, 4), QStringLiteral(",05/01-05/03,06/02-06/02"));
    EXPECT_EQ(column(model, 5), QStringLiteral("T3306,T3305,T3306"));
    EXPECT_FALSE(model.index(1, 0).data().isValid());
    EXPECT_FALSE(model.index(1, 6).data().isValid());
    // On the date column this role returns the start date itself, not the formatted range.
    EXPECT_EQ(model.index(1, 4).data(KvHolidaySetupModel::kCheckRole).toDate(), QDate(2024, 5, 1));
    // An unticked holiday answers with a real false, unlike the leave type model, which gives no
    // value while nothing is checked.
    EXPECT_EQ(model.index(1, 0).data(KvHolidaySetupModel::kCheckRole), QVariant(false));
    for (int c = 0; c < 7; ++c) {
        // 132 is Qt::AlignCenter, 128 for vertical plus 4 for horizontal. In the flags, 33 is
        // selectable plus enabled (1 + 32), and column 0 adds user-checkable (16) to reach 49.
        EXPECT_EQ(model.index(1, c).data(Qt::TextAlignmentRole).toInt(), 132);
        EXPECT_EQ(int(model.flags(model.index(1, c))), c == 0 ? 49 : 33);
    }

    // Switches the language under a model that is already loaded. The date text must follow
    // without a new load, so it cannot be fixed at load time. The scope ends with the test body
    // and puts the old setting back.
    PersianScope persian;
    ASSERT_TRUE(KvDate::isPersianMode());
    // 1 to 3 May 2024 are 12 to 14 Ordibehesht 1403 (not the days of 1900).
    EXPECT_EQ(model.index(1, 4).data().toString(), QStringLiteral("02/12-02/14"));
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

// Each sortable column remembers its own direction, and a click flips only that one. The days rise
// with the dates here (B 1, D 2, A 3, C 5), so both columns share the same two expected strings.
TEST_F(AttendanceModelsTest, header_clicks_alternate_each_column_order)
{
    KvHolidaySetupModel model;
    ModelTesterGuard guard(&model);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QList<Holiday_data_> shuffled = holidays();
    std::reverse(shuffled.begin(), shuffled.end());
    // The list goes in as D, C, B, A, so the ascending order checked next must come from the
    // model's own sort.
    model.setHolidayData(shuffled);
    ASSERT_EQ(names(model), QStringLiteral("BDAC")); // ascending date

    // Columns 3 and 5 hold only two different values, so their rows tie and the order of names
    // within a tie is left open. Those clicks compare the column's values instead.
    struct Click {
        int column;
        const char *shown; // names in row order, or the column's values
        int valueColumn;   // 1: names; else the column whose values are compared
    };
    const Click clicks[] = {
        {4, "CADB", 1},                // newest first
        {4, "BDAC", 1},                // oldest first
        {2, "CADB", 1},                // most days first
        {4, "CADB", 1},                // date keeps its own alternation: newest first
        {2, "BDAC", 1},                // fewest days first
        {3, "T1569,T1569,T1570,T1570", 3}, // irregular first
        {3, "T1570,T1570,T1569,T1569", 3}, // regular first
        {5, "T3306,T3306,T3305,T3305", 5},     // repeating last
        {5, "T3305,T3305,T3306,T3306", 5},     // repeating first
    };
    for (const Click &c : clicks) {
        SCOPED_TRACE(c.column);
        const int before = resets.size();
        model.sortByColumnRes(c.column);
        // A sort is announced as exactly one model reset.
        EXPECT_EQ(resets.size(), before + 1);
        const QString shown = c.valueColumn == 1 ? names(model) : column(model, c.valueColumn);
        EXPECT_EQ(shown, QLatin1String(c.shown));
    }
    // The check, name and operation columns do not sort.
    const QString order = names(model);
    const int before = resets.size();
    // Includes -1 and 7, just outside the seven columns. None of these clicks may even emit a
    // reset.
    for (int c : {0, 1, 6, -1, 7})
        model.sortByColumnRes(c);
    EXPECT_EQ(resets.size(), before);
    EXPECT_EQ(names(model), order);
    // A new load starts over: ascending date, and the next date click descends.
    model.setHolidayData(holidays());
    EXPECT_EQ(names(model), QStringLiteral("BDAC"));
    model.sortByColumnRes(2);
    EXPECT_EQ(names(model), QStringLiteral("CADB"));
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

// Ticks belong to names, not rows. The rows are B, D, A, C, A, so ticking row 4 also ticks row 2,
// and the header compares checked names with four distinct names, not five rows.
TEST_F(AttendanceModelsTest, holiday_ticks_are_shared_by_equal_names_and_drive_header_and_delete_button)
{
    KvHolidaySetupModel model;
    ModelTesterGuard guard(&model);
    QSignalSpy header(&model, &KvHolidaySetupModel::changeCheckBox);
    QSignalSpy button(&model, &KvHolidaySetupModel::deleteBtnEnableSig);
    QList<Holiday_data_> list = holidays();
    list << holiday("A", 1, 2, QDate(2024, 12, 1), false); // a second "A"
    model.setHolidayData(list);
    ASSERT_EQ(names(model), QStringLiteral("BDACA"));
    EXPECT_EQ(header.last().at(0).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_EQ(button.last().at(0).toBool(), false);

    const int role = KvHolidaySetupModel::kCheckRole;
    const Tick ticks[] = {
        {4, true, Qt::PartiallyChecked, true}, // the later "A"
        {0, true, Qt::PartiallyChecked, true},
        {1, true, Qt::PartiallyChecked, true},
        {3, true, Qt::Checked, true}, // four names, both "A" rows count once
        {2, false, Qt::PartiallyChecked, true},
        {0, false, Qt::PartiallyChecked, true},
        {1, false, Qt::PartiallyChecked, true},
        {3, false, Qt::Unchecked, false},
    };
    applyTicks(model, role, ticks, header, button);
    EXPECT_EQ(model.index(2, 0).data(role), QVariant(false));

    // Other roles and columns change nothing.
    EXPECT_FALSE(model.setData(model.index(0, 0), true, Qt::CheckStateRole));
    EXPECT_FALSE(model.setData(model.index(0, 1), true, role));
    EXPECT_TRUE(model.getDeleteHoliday().isEmpty());

    EXPECT_TRUE(model.setData(model.index(3, 0), true, role)); // "C"
    EXPECT_TRUE(model.setData(model.index(4, 0), true, role)); // "A"
    // "C" was ticked before "A", so the result does not follow the order of ticking.
    EXPECT_EQ(model.getDeleteHoliday(), (QStringList{"A", "C"})); // name order, "A" once
    EXPECT_EQ(model.index(2, 0).data(role), QVariant(true));

    const int headerBefore = header.size();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Plays the header click itself. The model updates the rows and the delete button but sends no
    // changeCheckBox back, and one dataChanged reaches down to the last row, 4.
    model.changeSubCheckBox(Qt::Checked);
    EXPECT_EQ(model.getDeleteHoliday(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(header.size(), headerBefore); // the header shows it already
    EXPECT_EQ(button.last().at(0).toBool(), true);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.last().at(1).toModelIndex().row(), 4);
    model.changeSubCheckBox(Qt::Unchecked);
    EXPECT_TRUE(model.getDeleteHoliday().isEmpty());
    EXPECT_EQ(button.last().at(0).toBool(), false);
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

// Here a tick belongs to a row, so the two "Sick" entries are independent. The header becomes
// Checked only when all four rows are ticked, and the button goes off only with the last untick.
TEST_F(AttendanceModelsTest, leave_type_ticks_drive_the_header_and_delete_exactly_the_checked_types)
{
    kvLeaveTypeModel model;
    ModelTesterGuard guard(&model);
    QSignalSpy header(&model, &kvLeaveTypeModel::changeCheckBox);
    QSignalSpy button(&model, &kvLeaveTypeModel::deleteBtnEnableSig);
    model.setTypeInfo({"Sick", "Trip", "Sick", "Home"});
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("T481"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("T760"));
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("Trip"));
    const int role = kvLeaveTypeModel::kCheckRole;
    for (int row = 0; row < 4; ++row)
        EXPECT_FALSE(model.index(row, 0).data(role).isValid()); // nothing checked: no value at all

    const Tick ticks[] = {
        {0, true, Qt::PartiallyChecked, true}, {1, true, Qt::PartiallyChecked, true},
        {2, true, Qt::PartiallyChecked, true}, {3, true, Qt::Checked, true},
        {1, false, Qt::PartiallyChecked, true}, {0, false, Qt::PartiallyChecked, true},
        {3, false, Qt::PartiallyChecked, true}, {2, false, Qt::Unchecked, false},
    };
    applyTicks(model, role, ticks, header, button);
    EXPECT_FALSE(model.setData(model.index(0, 1), true, role));
    // An invalid value is refused instead of being taken as an untick.
    EXPECT_FALSE(model.setData(model.index(0, 0), QVariant(), role));
    EXPECT_FALSE(model.setData(model.index(9, 0), true, role));

    // Renaming: only the display role on the name column.
    EXPECT_FALSE(model.setData(model.index(3, 1), QStringLiteral("X"), Qt::EditRole));
    EXPECT_TRUE(model.setData(model.index(3, 1), QStringLiteral("Away"), Qt::DisplayRole));
    EXPECT_EQ(model.getTypeinfoList(), (QStringList{"Sick", "Trip", "Sick", "Away"}));

    // One of two equal names checked: one of them stays.
    EXPECT_TRUE(model.setData(model.index(2, 0), true, role));
    EXPECT_TRUE(model.setData(model.index(1, 0), true, role));
    // Row 0 has the same name as the ticked row 2 but stays unticked. It now reports false rather
    // than no value, because something in the list is checked.
    EXPECT_EQ(model.index(0, 0).data(role), QVariant(false));
    model.deleteGroupInfo();
    // Rows 1 and 2 go, leaving the "Sick" of row 0 and "Away". Deleting by name would have removed
    // both "Sick" entries.
    EXPECT_EQ(model.getTypeinfoList(), (QStringList{"Sick", "Away"}));
    EXPECT_EQ(header.last().at(0).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_EQ(button.last().at(0).toBool(), false);
    // Deleting also drops the check marks, so the model is back to giving no value.
    EXPECT_FALSE(model.index(0, 0).data(role).isValid());

    model.addTypeInfo(QStringLiteral("T1620"));
    model.addTypeInfo(QStringLiteral("T1620"));
    // Two rows were left and both additions count, although they pass the same text.
    EXPECT_EQ(model.rowCount(), 4);
    model.changeSubCheckBox(Qt::Checked);
    EXPECT_EQ(model.index(3, 0).data(role), QVariant(true));
    EXPECT_EQ(button.last().at(0).toBool(), true);
    // Another group: nothing checked, also in a shorter list.
    model.setTypeInfo({"Only"});
    EXPECT_FALSE(model.index(0, 0).data(role).isValid());
    EXPECT_EQ(header.last().at(0).value<Qt::CheckState>(), Qt::Unchecked);
    // With nothing checked, deleting leaves the list as it is. A mark surviving from the four-row
    // list would remove "Only" here.
    model.deleteGroupInfo();
    EXPECT_EQ(model.getTypeinfoList(), QStringList{"Only"});
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

// Loading and announcing are separate steps in this model: setSrcData emits neither a reset nor
// dataChanged, and updateWidgetSlot then reports the rows.
TEST_F(AttendanceModelsTest, leave_group_list_renames_in_place_and_ignores_rows_outside)
{
    kvLeaveTypeListWidgetModel model;
    ModelTesterGuard guard(&model);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy closing(&model, &kvLeaveTypeListWidgetModel::closeEditor);
    model.setSrcData({"Annual", "Sick"});
    EXPECT_TRUE(resets.isEmpty());
    EXPECT_TRUE(changed.isEmpty());
    model.updateWidgetSlot();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.last().at(1).toModelIndex().row(), 1);

    const int role = kvLeaveTypeListWidgetModel::kNameRole;
    EXPECT_EQ(model.index(1).data(role).toString(), QStringLiteral("Sick"));
    EXPECT_FALSE(model.index(1).data(Qt::DisplayRole).isValid());
    EXPECT_EQ(model.index(1).data(Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_TRUE(model.setData(model.index(1), QStringLiteral("Ill"), Qt::EditRole)); // any role renames
    // A successful rename also asks for the editor to close, passing 1, the row just edited.
    EXPECT_EQ(closing.last().at(0).toInt(), 1);
    EXPECT_EQ(model.getData(1), QStringLiteral("Ill"));
    for (int row : {-1, 2, 9})
        EXPECT_EQ(model.getData(row), QString()) << row;

    model.addListItem(QStringLiteral("New"));
    EXPECT_EQ(model.rowCount(), 3);
    const int before = resets.size();
    model.deleteItem(-1);
    model.deleteItem(3);
    // Rows outside the list remove nothing, yet each call still resets the model, hence two more
    // resets with the count unchanged at 3.
    EXPECT_EQ(resets.size(), before + 2);
    EXPECT_EQ(model.rowCount(), 3);
    model.deleteItem(0);
    // Removing "Annual" moves "Ill" up from row 1 to row 0.
    EXPECT_EQ(model.getData(0), QStringLiteral("Ill"));
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

} // namespace
