// The plate group pop-up, the face group chooser and the two plate delegates
// on offscreen Qt: tick rules, grid places, device switches, the edit button
// and status tips of the plate table and the channel tree's plate marks.
#include "AiTestAids.h"
#include "DeviceIteminfo.h"
#include "GroupWidget.h"
#include "KvPlateDelegates.h"
#include "PopupListWidget.h"
#include "KvThemeResources.h"
#include "ResFun.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QJsonArray>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolTip>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The object carries just the two keys the pickers read here. The name is what an entry or box
// shows, the id is what the selection calls hand back.
QJsonObject group(int id, const QString &name) { return {{"Id", id}, {"Name", name}}; }

// Row 0 is the "all" entry and the groups follow from row 1 in the order of the fill, so the group
// at index i of a list sits at row i + 1.
Qt::CheckState stateAt(PopupListWidget &w, int row) { return w.listWidget()->item(row)->checkState(); }

// A click on an entry as the list delivers it: the box toggles, then the
// list reports the click.
void clickEntry(PopupListWidget &w, int row)
{
    QListWidgetItem *item = w.listWidget()->item(row);
    // Anything but a full tick becomes a full tick. A partly ticked "all" entry therefore turns
    // ticked on a click, which the later step on row 0 depends on.
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    // Changing the check state from code does not raise itemClicked, so the signal is emitted by
    // hand. It must come after the toggle, because the handler is meant to find the new state.
    emit w.listWidget()->itemClicked(item);
}

} // namespace

TEST(PlateGroupPopup, fill_ticks_the_asked_ids_and_sets_all_only_when_every_group_is_ticked)
{
    // Row 0 is compared with numbered text 14 below, so the texts are loaded before the pop-up
    // exists.
    aitest::loadNumberedTexts();
    PopupListWidget w;
    const QList<QJsonObject> groups{group(1, "Staff"), group(3, "Visitors"), group(5, "Blocked")};
    w.AddItemByList(groups, {1, 3, 5});
    EXPECT_EQ(w.listWidget()->count(), 4);
    EXPECT_EQ(w.listWidget()->item(0)->text(), aitest::T(14));
    EXPECT_EQ(stateAt(w, 0), Qt::Checked);
    QList<qint64> ids = w.getSelectGrpId();
    // Sorting keeps the check independent of the order in which the ticked ids are returned.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<qint64>{1, 3, 5}));

    // A second fill replaces the entries and their ticks: ids 1 and 5 were ticked before and are
    // gone from the selection afterwards.
    w.AddItemByList(groups, {3});
    EXPECT_EQ(stateAt(w, 0), Qt::Unchecked); // never partly ticked by a fill
    EXPECT_EQ(w.getSelectGrpId(), QList<qint64>{3});
    // Row 1 is id 1, so the ticked set grows from {3} to {1, 3}: two of three groups, hence partly
    // ticked. Row 3 adds id 5 and completes the set. Row 2 then takes id 3 out again, leaving {1,
    // 5}.
    clickEntry(w, 1);
    EXPECT_EQ(stateAt(w, 0), Qt::PartiallyChecked);
    clickEntry(w, 3);
    EXPECT_EQ(stateAt(w, 0), Qt::Checked);
    clickEntry(w, 2);
    EXPECT_EQ(stateAt(w, 0), Qt::PartiallyChecked);
    // "all" when partly ticked becomes ticked and ticks every group; again unticks all.
    clickEntry(w, 0);
    EXPECT_EQ(stateAt(w, 0), Qt::Checked);
    EXPECT_EQ(w.getSelectGroup(), (QStringList{"Staff", "Visitors", "Blocked"}));
    clickEntry(w, 0);
    EXPECT_TRUE(w.getSelectGrpId().isEmpty());
    EXPECT_EQ(stateAt(w, 0), Qt::Unchecked);
}

TEST(PlateGroupPopup, empty_list_missing_ids_and_named_entries)
{
    aitest::loadNumberedTexts();
    PopupListWidget w;
    w.AddItemByList({}, {});
    EXPECT_EQ(w.listWidget()->count(), 1);
    // With no groups, none is left unticked, so "all" starts out ticked while the id list stays
    // empty. A ticked "all" entry therefore does not promise that there are ids to use.
    EXPECT_EQ(stateAt(w, 0), Qt::Checked);
    EXPECT_TRUE(w.getSelectGrpId().isEmpty());

    // A non-object element and a group without "Id" both report id 0.
    w.AddItemsByJson(QJsonArray{QJsonObject{{"Name", "NoId"}}, 7});
    // One "all" entry plus the two elements. The row of the earlier empty fill was replaced, not
    // added to, and the number 7 still takes up a row of its own.
    EXPECT_EQ(w.listWidget()->count(), 3);
    clickEntry(w, 1);
    clickEntry(w, 2);
    // Equal ids are not merged: two ticked entries give two zeros.
    EXPECT_EQ(w.getSelectGrpId(), (QList<qint64>{0, 0}));

    // Entries made from bare names have no group id. The click on row 0 ticks both, the names come
    // back, and the id list stays empty, so a caller using names has to ask for getSelectGroup.
    w.AddListWidgetItems({"North", "South"});
    clickEntry(w, 0);
    EXPECT_EQ(w.getSelectGroup(), (QStringList{"North", "South"}));
    EXPECT_TRUE(w.getSelectGrpId().isEmpty());
}

TEST(PlateGroupPopup, closing_hides_and_keeps_the_ticks)
{
    aitest::loadNumberedTexts();
    PopupListWidget w;
    EXPECT_EQ(w.listWidget()->objectName(), "m_pListAlarmGrp");
    EXPECT_TRUE(w.windowFlags() & Qt::Popup);
    // The single group is ticked by the fill, with no click, so the check after closing shows
    // whether hiding the window touches the list.
    w.AddItemByList({group(2, "A")}, {2});
    w.show();
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.getSelectGrpId(), QList<qint64>{2});
}

// ---- face group chooser ----

namespace {

// Owns two devices with different group sets. The selection maps and the chooser hold plain
// pointers to them, so each test declares this object before the widget, and it is then destroyed
// after it.
struct TwoDevices {
    TwoDevices()
    {
        a = std::make_unique<DeviceIteminfo>();
        b = std::make_unique<DeviceIteminfo>();
        a->m_name = QStringLiteral("Gate A");
        b->m_name = QStringLiteral("Gate B");
        // Device A mixes two ordinary groups (1 and 7) with the two special cases: id 2, hidden
        // for its name "Stranger", and id 4, hidden for its number. Device B has five ordinary
        // groups, one more than fits in a row.
        for (qint64 id : {1, 2, 4, 7})
            a->m_faceGroups.insert(id, group(int(id), id == 2 ? QStringLiteral("Stranger") : QStringLiteral("G%1").arg(id)));
        for (qint64 id : {10, 11, 12, 13, 14})
            b->m_faceGroups.insert(id, group(int(id), QStringLiteral("B%1").arg(id)));
    }
    std::unique_ptr<DeviceIteminfo> a;
    std::unique_ptr<DeviceIteminfo> b;
};

// Returns the place as x = column, y = row. A box that is not in the grid has index -1, for which
// Qt leaves the outputs alone, so the answer is then (-1, -1).
QPoint gridPlace(GroupWidget &w, QWidget *box)
{
    int row = -1;
    int col = -1;
    int rs = 0;
    int cs = 0;
    w.grid()->getItemPosition(w.grid()->indexOf(box), &row, &col, &rs, &cs);
    return QPoint(col, row);
}

// Gives null when no entry has exactly this name, and the first match when several do. The callers
// pass the result straight on, so the name must exist in the list.
QListWidgetItem *entryOf(GroupWidget &w, const QString &name)
{
    const auto found = w.deviceList()->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

TEST(FaceGroupChooser, hides_stranger_and_group_4_and_places_four_a_row)
{
    aitest::loadNumberedTexts();
    TwoDevices d;
    GroupWidget w;
    GroupWidget::SelectionMap map;
    map.insert(d.a.get(), {{1, true}, {7, false}});
    map.insert(d.b.get(), {});
    w.InitsingerWidget(map, d.a.get(), map.value(d.a.get()));
    // Four groups less the "Stranger" group and id 4 leave the boxes for 1 and 7.
    ASSERT_EQ(w.groupBoxes().size(), 2);
    EXPECT_EQ(w.boxOf(1)->text(), "G1");
    // Grid row 0 belongs to the "all" box, so the groups begin at row 1. Group 7 stands directly
    // beside group 1: hidden groups leave no gap.
    EXPECT_EQ(gridPlace(w, w.boxOf(1)), QPoint(0, 1));
    EXPECT_EQ(gridPlace(w, w.boxOf(7)), QPoint(1, 1));
    EXPECT_EQ(gridPlace(w, w.allBox()), QPoint(0, 0));
    // One of the two shown boxes is ticked. The hidden groups do not count towards this state.
    EXPECT_EQ(w.allBox()->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(w.boxOf(2), nullptr);
    EXPECT_EQ(w.boxOf(4), nullptr);

    GroupWidget five;
    five.InitsingerWidget(map, d.b.get(), {{10, true}, {11, true}, {12, true}, {13, true}, {14, true}});
    // The shown box at index i goes to column i % 4, row 1 + i / 4. Index 3 (id 13) gives column
    // 3, row 1, and index 4 (id 14) wraps to column 0, row 2.
    EXPECT_EQ(gridPlace(five, five.boxOf(13)), QPoint(3, 1));
    EXPECT_EQ(gridPlace(five, five.boxOf(14)), QPoint(0, 2));
    EXPECT_EQ(five.allBox()->checkState(), Qt::Checked);
}

TEST(FaceGroupChooser, all_box_states_and_ok_hands_out_the_ticks)
{
    aitest::loadNumberedTexts();
    TwoDevices d;
    GroupWidget w;
    GroupWidget::SelectionMap map;
    map.insert(d.a.get(), {{1, false}, {7, false}});
    map.insert(d.b.get(), {{10, true}});
    w.InitsingerWidget(map, nullptr, {});
    // No device given: the first of the map (by identity) is shown.
    EXPECT_EQ(w.shownDevice(), map.firstKey());

    GroupWidget ga;
    ga.InitsingerWidget(map, d.a.get(), map.value(d.a.get()));
    EXPECT_EQ(ga.allBox()->checkState(), Qt::Unchecked);
    // OK without a click keeps the other device's choice.
    GroupWidget::SelectionMap out;
    QList<qint64> ids;
    DeviceIteminfo *dev = nullptr;
    // The call fills three outputs: the choices of all devices, the ticked ids of the device on
    // show, and that device. Before a click the map still holds the choice for device B that was
    // passed in.
    ga.getSelGrpIds(out, ids, dev);
    EXPECT_EQ(out.value(d.b.get()).value(10), true);
    EXPECT_TRUE(ids.isEmpty());

    ga.boxOf(7)->click();
    EXPECT_EQ(ga.allBox()->checkState(), Qt::PartiallyChecked);
    // A tick here clears every other device's choice, ids kept.
    EXPECT_EQ(ga.selections().value(d.b.get()), (GroupWidget::Selection{{10, false}}));
    ga.allBox()->click(); // partly ticked → all ticked
    EXPECT_TRUE(ga.boxOf(1)->isChecked());
    EXPECT_TRUE(ga.boxOf(7)->isChecked());
    EXPECT_EQ(ga.allBox()->checkState(), Qt::Checked);
    // After the clicks the same call gives both ids of device A and names A as the device, while
    // the map repeats those ticks under A's key.
    ga.getSelGrpIds(out, ids, dev);
    EXPECT_EQ(dev, d.a.get());
    EXPECT_EQ(ids, (QList<qint64>{1, 7}));
    EXPECT_EQ(out.value(d.a.get()), (GroupWidget::Selection{{1, true}, {7, true}}));

    // OK and Cancel are told apart by the result value of one signal. Both slots are called on the
    // same object, so the spy must hold exactly two reports, in call order.
    QSignalSpy done(&ga, &Widget_DialogBase::doneRequest);
    ga.addGroupFaceInfo();
    ga.Canceladd();
    ASSERT_EQ(done.size(), 2);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultAccepted);
    EXPECT_EQ(done.at(1).at(0).value<ResultType>(), ResultCancelled);
}

TEST(FaceGroupChooser, switching_devices_clears_the_one_left_and_follows_the_selection_ids)
{
    aitest::loadNumberedTexts();
    TwoDevices d;
    GroupWidget w;
    GroupWidget::SelectionMap map;
    // The selection names the two hidden groups as well. Opening the chooser still builds only the
    // boxes for 1 and 7, because the first showing goes by the device's own groups less the hidden
    // ones.
    map.insert(d.a.get(), {{1, true}, {2, true}, {4, true}});
    map.insert(d.b.get(), {});
    w.InitsingerWidget(map, d.a.get(), map.value(d.a.get()));
    EXPECT_EQ(w.groupBoxes().size(), 2);

    w.ChangeListItem(entryOf(w, "Gate B"));
    EXPECT_EQ(w.shownDevice(), d.b.get());
    // Device B has five groups but an empty selection, and a switch builds boxes from the
    // selection ids, so none appear. Unlike the pop-up's "all" entry, the "all" box is unticked
    // when there is nothing below it.
    EXPECT_TRUE(w.groupBoxes().isEmpty());
    EXPECT_EQ(w.allBox()->checkState(), Qt::Unchecked);
    // Leaving a device sets each of its choices to false but keeps the ids, those of the hidden
    // groups too. The way back needs these ids to build the boxes.
    EXPECT_EQ(w.selections().value(d.a.get()), (GroupWidget::Selection{{1, false}, {2, false}, {4, false}}));

    // Back on A: boxes follow A's selection ids, "Stranger" and id 4 included, none ticked.
    w.ChangeListItem(entryOf(w, "Gate A"));
    // Ids 1, 2 and 4 come from the selection. Group 7 had a box at the first showing but is not in
    // the selection, so it has none now.
    ASSERT_EQ(w.groupBoxes().size(), 3);
    EXPECT_EQ(w.boxOf(2)->text(), "Stranger");
    EXPECT_NE(w.boxOf(4), nullptr);
    for (QCheckBox *b : w.groupBoxes())
        EXPECT_FALSE(b->isChecked());
    aitest::savePicture(&w, "face_group_chooser");
}

// ---- plate table delegate ----

namespace {

constexpr int kRowHeight = 40;

// The theme's pictures and style sheet, through which the buttons are drawn.
void themed()
{
    kvInitThemeResources();
    ResFun::SetCurTheme(0);
}
constexpr int kColWidth = 100;

// A table of three rows with the delegate under test. The view does not own its model or delegate,
// so it is declared last and destroyed first, before the objects it points to.
struct PlateTable {
    // The comma expression runs themed() before the delegate is constructed, so the theme is in
    // place by then, and passes on the mode as its value.
    explicit PlateTable(int mode) : delegate((themed(), mode))
    {
        // Modes other than 0 get a fourth column. In mode 1 the import status takes column 1,
        // which moves the edit button from column 1 to column 2.
        const int columns = mode == 0 ? 3 : 4;
        model.setColumnCount(columns);
        model.setRowCount(3);
        for (int r = 0; r < 3; ++r) {
            auto *box = new QStandardItem;
            box->setCheckable(true);
            box->setCheckState(r == 1 ? Qt::Checked : Qt::Unchecked);
            model.setItem(r, 0, box);
            for (int c = 1; c < columns; ++c) {
                auto *cell = new QStandardItem;
                // The row number doubles as the status code, so row 0 has status 0, row 1 status 1
                // and row 2 status 2. The tip test relies on this.
                cell->setData(r, kvLPDelegate::kStatusRole);
                model.setItem(r, c, cell);
            }
        }
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.resize(500, 300);
    }
    // The cell rectangle is computed, not asked of the view, so header sizes and layout play no
    // part. Cell (2, 1) is x 100 to 199 and y 80 to 119, and mouse positions must use the same
    // coordinates.
    QStyleOptionViewItem option(int row, int col)
    {
        QStyleOptionViewItem opt;
        opt.rect = QRect(col * kColWidth, row * kRowHeight, kColWidth, kRowHeight);
        opt.state = QStyle::State_Enabled;
        opt.widget = &view;
        return opt;
    }
    // Hands the event straight to the delegate, without the view's own mouse handling in between.
    // The result is the delegate's answer whether it used the event.
    bool send(QEvent::Type type, int row, int col, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent e(type, pos, view.mapToGlobal(pos), button, button == Qt::NoButton ? Qt::NoButton : button,
                      Qt::NoModifier);
        return delegate.editorEvent(&e, &model, option(row, col), model.index(row, col));
    }
    QPoint buttonCentre(int row, int col) { return kvLPDelegate::buttonRect(option(row, col).rect).center(); }

    QStandardItemModel model;
    kvLPDelegate delegate;
    QTableView view;
};

} // namespace

TEST(PlateTableDelegate, columns_follow_the_mode)
{
    kvLPDelegate device(0);
    kvLPDelegate csv(1);
    kvLPDelegate captures(2);
    EXPECT_EQ(device.editColumn(), 1);
    EXPECT_EQ(device.statusColumn(), -1);
    EXPECT_EQ(csv.statusColumn(), 1);
    EXPECT_EQ(csv.editColumn(), 2);
    EXPECT_EQ(captures.editColumn(), 2);
    // Centred, also in a cell narrower than the button.
    EXPECT_EQ(kvLPDelegate::buttonRect(QRect(0, 0, 100, 40)), QRect(37, 7, 25, 25));
    // The button keeps its size in a narrow cell. (15 - 25) / 2 is -5, so it starts at 10 - 5 = 5
    // and sticks out five pixels on either side.
    EXPECT_EQ(kvLPDelegate::buttonRect(QRect(10, 0, 15, 40)), QRect(5, 7, 25, 25));
}

// One press and release pair on the edit button: where each lands, and how many edit reports must
// follow.
struct PressCase {
    const char *name;
    bool pressInside;
    bool releaseInside;
    int emitted;
};

class EditButtonPresses : public ::testing::TestWithParam<PressCase> {};

TEST_P(EditButtonPresses, release_on_the_button_reports_the_row)
{
    const PressCase c = GetParam();
    PlateTable t(0);
    QSignalSpy edits(&t.delegate, &kvLPDelegate::EditLPinfo);
    const QPoint on = t.buttonCentre(2, 1);
    // For this cell the button starts at (137, 87), and (102, 82) lies in the cell but outside the
    // button.
    const QPoint off = t.option(2, 1).rect.topLeft() + QPoint(2, 2);
    t.send(QEvent::MouseButtonPress, 2, 1, c.pressInside ? on : off);
    // State 1 means pressed on the button and -1 means no contact with it. The hover test below
    // sees 0 for the pointer resting there.
    EXPECT_EQ(t.delegate.buttonState(), c.pressInside ? 1 : -1) << c.name;
    t.send(QEvent::MouseButtonRelease, 2, 1, c.releaseInside ? on : off);
    // The release position alone decides: "press off" still reports once, and "release off"
    // reports nothing although the press hit. The assert stops the test before the first report is
    // read from an empty spy.
    ASSERT_EQ(edits.size(), c.emitted) << c.name;
    if (c.emitted)
        EXPECT_EQ(edits.first().first().toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(Table, EditButtonPresses,
                         ::testing::Values(PressCase{"both on", true, true, 1}, PressCase{"release off", true, false, 0},
                                           PressCase{"press off", false, true, 1}));

TEST(PlateTableDelegate, hover_shows_the_hand_and_the_next_event_restores_the_cursor)
{
    PlateTable t(0);
    t.send(QEvent::MouseMove, 0, 1, t.buttonCentre(0, 1), Qt::NoButton);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    EXPECT_EQ(t.delegate.buttonState(), 0);
    // The point lies in column 2, which has no button in mode 0. The override cursor belongs to
    // the whole application, so a delegate that failed to take it back would leave the hand
    // showing everywhere.
    t.send(QEvent::MouseMove, 0, 2, QPoint(210, 5), Qt::NoButton);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(PlateTableDelegate, status_icon_tips_name_the_import_state)
{
    PlateTable t(1);
    t.view.show();
    // A code outside the known states is named like an entry not yet imported.
    EXPECT_EQ(kvLPDelegate::statusText(7), "Not Import");
    for (int row : {1, 2}) {
        // In mode 1 column 1 holds the status icon, placed in the same rectangle as a button, so
        // the button's centre also hits the icon.
        t.send(QEvent::MouseMove, row, 1, t.buttonCentre(row, 1), Qt::NoButton);
        EXPECT_EQ(QToolTip::text(), row == 1 ? "Importing" : "Import failed");
    }
    // Status 3 is set for the saved picture and no expectation reads it. Column 0 had no status
    // until here.
    t.model.item(2, 0)->setData(3, kvLPDelegate::kStatusRole);
    t.model.item(2, 1)->setData(3, kvLPDelegate::kStatusRole);
    aitest::savePicture(&t.view, "plate_table_delegate_csv_mode");
    // Not a button column in device mode: column 1 there is the edit button.
    PlateTable d(0);
    QSignalSpy edits(&d.delegate, &kvLPDelegate::EditLPinfo);
    // The release falls where a button would be drawn, but the edit column in mode 0 is 1, not 2,
    // so no report may follow.
    d.send(QEvent::MouseButtonRelease, 0, 2, d.buttonCentre(0, 2));
    EXPECT_EQ(edits.size(), 0);
}

TEST(PlateTableDelegate, box_click_toggles_the_row_and_elsewhere_changes_nothing)
{
    PlateTable t(0);
    QStyleOptionViewItem opt = t.option(1, 0);
    // The style gives a check box rectangle only for options with this feature. Without it the
    // rectangle would be empty and its centre would not lie on the box.
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = t.view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, &t.view);
    // Row 1 starts ticked, so the first press unticks it. The toggle happens on the press itself,
    // with no release needed.
    EXPECT_TRUE(t.send(QEvent::MouseButtonPress, 1, 0, box.center()));
    EXPECT_EQ(t.model.item(1, 0)->checkState(), Qt::Unchecked);
    // A press beside the box is answered with false and leaves the state alone, so a caller can
    // tell it from a toggle.
    EXPECT_FALSE(t.send(QEvent::MouseButtonPress, 1, 0, QPoint(box.right() + 40, box.center().y())));
    EXPECT_EQ(t.model.item(1, 0)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(t.send(QEvent::MouseButtonPress, 1, 0, box.center()));
    EXPECT_EQ(t.model.item(1, 0)->checkState(), Qt::Checked);
    t.view.show();
    aitest::savePicture(&t.view, "plate_table_delegate_device_mode");
}

// ---- channel tree delegate ----

namespace {

// One root with three channels whose row number equals their mark: row 0 is unmarked (0), row 1
// partly marked (1) and row 2 marked (2). The tests choose nodes by row on this basis.
struct PlateTree {
    PlateTree()
    {
        auto *root = new QStandardItem(QStringLiteral("Devices"));
        // The role normally holds a number. This text in its place tells the delegate to give the
        // node no box, even though its flags say it can be checked.
        root->setData(QStringLiteral("UnShowCheckBox"), KvLicensePlateDelegate::kCheckRole);
        root->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        model.appendRow(root);
        for (int state : {0, 1, 2}) {
            auto *node = new QStandardItem(QStringLiteral("CH%1").arg(state + 1));
            node->setData(state, KvLicensePlateDelegate::kCheckRole);
            node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            root->appendRow(node);
        }
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.expandAll();
        view.resize(300, 200);
    }
    // Every index gets the same rectangle. That is enough because the delegate is called directly
    // with the index and never has to find the node by position.
    QStyleOptionViewItem option(const QModelIndex &index)
    {
        QStyleOptionViewItem opt;
        opt.rect = QRect(20, 0, 200, 30);
        opt.state = QStyle::State_Enabled;
        opt.widget = &view;
        return opt;
    }
    QPoint boxCentre(const QModelIndex &index)
    {
        QStyleOptionViewItem opt = option(index);
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        return view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, &view).center();
    }
    bool send(QEvent::Type type, const QModelIndex &index, QPoint pos)
    {
        QMouseEvent e(type, pos, view.mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        return delegate.editorEvent(&e, &model, option(index), index);
    }
    // Meant for the channels: the root's text would also convert to 0 and look like an unmarked
    // node, so the root is checked as a string.
    int state(const QModelIndex &index) { return index.data(KvLicensePlateDelegate::kCheckRole).toInt(); }

    QStandardItemModel model;
    KvLicensePlateDelegate delegate;
    QTreeView view;
};

} // namespace

TEST(PlateTreeDelegate, press_marks_partly_and_unmarked_nodes_and_unmarks_marked_ones)
{
    PlateTree t;
    const QModelIndex root = t.model.index(0, 0);
    const QModelIndex partly = t.model.index(1, 0, root);
    const QModelIndex marked = t.model.index(2, 0, root);
    // A partly marked node goes up to 2, not down to 0. A marked one goes from 2 to 0, so a press
    // never leaves a node partly marked.
    EXPECT_TRUE(t.send(QEvent::MouseButtonPress, partly, t.boxCentre(partly)));
    EXPECT_EQ(t.state(partly), 2);
    EXPECT_TRUE(t.send(QEvent::MouseButtonPress, marked, t.boxCentre(marked)));
    EXPECT_EQ(t.state(marked), 0);
    // A release inside answers false and changes nothing; a press outside neither.
    EXPECT_FALSE(t.send(QEvent::MouseButtonRelease, marked, t.boxCentre(marked)));
    EXPECT_FALSE(t.send(QEvent::MouseButtonPress, marked, QPoint(200, 15)));
    EXPECT_EQ(t.state(marked), 0);
}

TEST(PlateTreeDelegate, double_click_toggles_twice_and_the_root_ignores_clicks)
{
    PlateTree t;
    const QModelIndex root = t.model.index(0, 0);
    const QModelIndex node = t.model.index(0, 0, root);
    t.send(QEvent::MouseButtonPress, node, t.boxCentre(node));
    t.send(QEvent::MouseButtonRelease, node, t.boxCentre(node));
    // The double click counts as a second press: the first press takes the node from 0 to 2, the
    // release does nothing, and this event takes it back to 0.
    t.send(QEvent::MouseButtonDblClick, node, t.boxCentre(node));
    EXPECT_EQ(t.state(node), 0);
    EXPECT_FALSE(t.send(QEvent::MouseButtonPress, root, t.boxCentre(root)));
    EXPECT_EQ(root.data(KvLicensePlateDelegate::kCheckRole).toString(), "UnShowCheckBox");

    QStyleOptionViewItem opt;
    // The root has the user-checkable flag yet gets no check indicator, so the text in the role
    // decides. The node after it has mark 1, which must appear as the partly checked state.
    t.delegate.initStyleOption(&opt, root);
    EXPECT_FALSE(opt.features & QStyleOptionViewItem::HasCheckIndicator);
    t.delegate.initStyleOption(&opt, t.model.index(1, 0, root));
    EXPECT_TRUE(opt.features & QStyleOptionViewItem::HasCheckIndicator);
    EXPECT_EQ(opt.checkState, Qt::PartiallyChecked);
    t.view.show();
    aitest::savePicture(&t.view, "plate_tree_delegate");
}

// The tree model gives its nodes a dark text colour; on the client's dark
// panel the plate search tree's rows read in the view's light text.
TEST(PlateTreeDelegate, rows_read_in_the_themes_light_text_over_the_models_dark_colour)
{
    // The style sheet is read from the compiled-in resources, which have to be registered before
    // the file can be opened.
    kvInitThemeResources();
    QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
    ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
    // The sheet applies to the whole application. The view lives in an inner block so that it is
    // gone before the sheet is cleared at the end, and later tests start without it.
    qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    {
        PlateTree t;
        const QModelIndex root = t.model.index(0, 0);
        // The dark colour has a grey value of (45 * 11 + 62 * 16 + 80 * 5) / 32 = 58, far below
        // the limit of 140, so the check fails if the model's colour gets through.
        t.model.itemFromIndex(root)->setForeground(QColor(QStringLiteral("#2d3e50")));
        t.view.show();
        QStyleOptionViewItem opt;
        opt.widget = &t.view;
        t.delegate.initStyleOption(&opt, root);
        EXPECT_GT(qGray(opt.palette.color(QPalette::Text).rgb()), 140) << opt.palette.color(QPalette::Text).name().toStdString();
        // The row's text pixels on the screen: some light ones.
        const QImage img = t.view.viewport()->grab().toImage();
        // visualRect uses viewport coordinates, the same as the grabbed picture. Cutting it to the
        // picture keeps the pixel reads in range.
        const QRect row = t.view.visualRect(root) & img.rect();
        int light = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x)
                light += qGray(img.pixel(x, y)) > 140 ? 1 : 0;
        // The palette check shows which colour was chosen, and this count shows that it reached
        // the screen. Requiring more than ten pixels keeps a few stray ones from passing.
        EXPECT_GT(light, 10);
        aitest::savePicture(&t.view, "plate_tree_delegate_themed");
    }
    qApp->setStyleSheet(QString());
}
