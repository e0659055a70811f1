// The face list's cell delegate: the check box of column 0 and the edit and
// delete buttons of column 4, driven by mouse events as a view sends them.
#include "KvFaceConfigDelegate.h"
#include "KvFaceConfigModel.h"
#include "KvNumberedTexts.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"

#include <QApplication>
#include <QHeaderView>
#include <QJsonObject>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// The same bare option is built for getCheckBoxRect and for editorEvent, so a box rectangle worked
// out in a test comes from the same cell rectangle and state that the delegate gets with the
// event.
QStyleOptionViewItem cellOption(const QRect &rect)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    option.state = QStyle::State_Enabled;
    return option;
}

// Calls editorEvent directly, so no view filters or moves the event first. pos and cell share one
// coordinate system, and the result tells whether the delegate consumed the event.
bool sendMouse(KvFaceConfigDelegate &delegate, QAbstractItemModel *model, QEvent::Type type, const QPoint &pos,
               const QRect &cell, const QModelIndex &index, Qt::MouseButton button = Qt::LeftButton)
{
    // A move reports no held button, which makes it a hover and not a drag.
    QMouseEvent event(type, pos, button, type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
    return delegate.editorEvent(&event, model, cellOption(cell), index);
}

// Records count from zero but names from one: faces(3) ends with "Person 3", "ID-1002" and
// "555-0102", the phone's last part padded to two digits.
QList<QJsonObject> faces(int count)
{
    QList<QJsonObject> out;
    for (int i = 0; i < count; ++i)
        out << QJsonObject{{"Name", QStringLiteral("Person %1").arg(i + 1)},
                           {"IdCode", QStringLiteral("ID-%1").arg(1000 + i)},
                           {"Phone", QStringLiteral("555-01%1").arg(i, 2, 10, QLatin1Char('0'))}};
    return out;
}

class FaceListDelegate : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The members are constructed before SetUp runs, so texts and theme load after the model
        // and the delegate exist but before rows are filled or events sent.
        kvtest::loadNumberedTexts();
        kvInitThemeResources();
        model.setInfo(faces(3));
    }
    KvFaceConfigModel model;
    KvFaceConfigDelegate delegate;
    // The top of 60 is deliberately not zero: a rectangle computed from the origin instead of from
    // the cell would fail the exact comparisons below.
    const QRect cell{0, 60, 120, 30};
};

} // namespace

TEST_F(FaceListDelegate, a_press_on_the_check_box_toggles_the_row_and_the_header_state)
{
    // Attached after SetUp filled the rows, so the count covers just what the mouse events cause.
    QSignalSpy header(&model, &KvFaceConfigModel::checkStateToHeaderView);
    const QRect box = KvFaceConfigDelegate::getCheckBoxRect(cellOption(cell));
    ASSERT_TRUE(cell.contains(box));
    const QPoint inside = box.center();
    const QModelIndex row1 = model.index(1, 0);

    EXPECT_TRUE(sendMouse(delegate, &model, QEvent::MouseButtonPress, inside, cell, row1));
    EXPECT_TRUE(model.data(row1, KvFaceConfigModel::kCheckRole).toBool());
    EXPECT_EQ(model.getChkLs(), QList<int>{1});
    ASSERT_EQ(header.count(), 1);
    // The header state is 0 for no checked row, 1 for some and 2 for all; here one of three rows
    // is checked.
    EXPECT_EQ(header.last().at(0).toInt(), 1);

    struct Case {
        const char *what;
        QEvent::Type type;
        QPoint pos;
        Qt::MouseButton button;
    };
    // None of these may be consumed, change the list or emit a header state. They run while row 1
    // is checked, so an unwanted toggle would show as an empty list.
    const Case ignored[] = {
        {"release on the box", QEvent::MouseButtonRelease, inside, Qt::LeftButton},
        {"right press on the box", QEvent::MouseButtonPress, inside, Qt::RightButton},
        {"press beside the box", QEvent::MouseButtonPress, QPoint(box.right() + 20, box.center().y()), Qt::LeftButton},
        {"move over the box", QEvent::MouseMove, inside, Qt::NoButton},
    };
    for (const Case &c : ignored) {
        EXPECT_FALSE(sendMouse(delegate, &model, c.type, c.pos, cell, row1, c.button)) << c.what;
        EXPECT_EQ(model.getChkLs(), QList<int>{1}) << c.what;
    }
    EXPECT_EQ(header.count(), 1);

    // The position stays the same for both rows: the row toggled comes from the index, not from
    // the point.
    for (int r : {0, 2})
        sendMouse(delegate, &model, QEvent::MouseButtonPress, inside, cell, model.index(r, 0));
    // The list keeps the order of the presses, not the order of the rows.
    EXPECT_EQ(model.getChkLs(), (QList<int>{1, 0, 2}));
    EXPECT_EQ(header.last().at(0).toInt(), 2) << "all rows checked";

    EXPECT_TRUE(sendMouse(delegate, &model, QEvent::MouseButtonPress, inside, cell, row1));
    EXPECT_EQ(model.getChkLs(), (QList<int>{0, 2})) << "a second press unchecks, no repeat is added";
    EXPECT_EQ(header.last().at(0).toInt(), 1);

    // An index without a row is refused even though the point lies on the box.
    EXPECT_FALSE(sendMouse(delegate, &model, QEvent::MouseButtonPress, inside, cell, QModelIndex()));
    EXPECT_FALSE(sendMouse(delegate, &model, QEvent::MouseButtonPress, inside, cell, model.index(1, 1)))
        << "text columns take no clicks";
}

TEST_F(FaceListDelegate, button_releases_name_the_row_and_presses_outside_do_nothing)
{
    // The button rectangles depend on the cell alone, so the test can aim at them without a view.
    const QRect edit = KvFaceConfigDelegate::editButtonRect(cell);
    const QRect del = KvFaceConfigDelegate::deleteButtonRect(cell);
    // Cell 120 x 30: (120 - 55) / 2 = 32, (30 - 25) / 2 = 2.
    EXPECT_EQ(edit, QRect(32, 62, 25, 25));
    // Two buttons of 25 with a gap of 5 make the 55 that is centred, so the second starts at 32 +
    // 25 + 5 = 62.
    EXPECT_EQ(del, QRect(62, 62, 25, 25));

    QSignalSpy edits(&delegate, &KvFaceConfigDelegate::EditInfo);
    QSignalSpy dels(&delegate, &KvFaceConfigDelegate::DelInfo);
    const QModelIndex row2 = model.index(2, 4);

    // The press only records the look of the button, state 1; the signal waits for the release.
    EXPECT_FALSE(sendMouse(delegate, &model, QEvent::MouseButtonPress, edit.center(), cell, row2))
        << "a press is left to the view";
    EXPECT_EQ(delegate.buttonState(), 1);
    EXPECT_TRUE(sendMouse(delegate, &model, QEvent::MouseButtonRelease, edit.center(), cell, row2));
    // No press on this button came before: a left release over it is enough to emit DelInfo with
    // the row of the index.
    EXPECT_TRUE(sendMouse(delegate, &model, QEvent::MouseButtonRelease, del.center(), cell, model.index(0, 4)));
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.at(0).at(0).toInt(), 2);
    ASSERT_EQ(dels.count(), 1);
    EXPECT_EQ(dels.at(0).at(0).toInt(), 0);

    // The edit button ends at x = 56 and the delete button starts at 62, so x = 59 falls between
    // them. The second point has x = 2, left of both.
    const QPoint gap(edit.right() + 3, edit.center().y());
    const QPoint outside(cell.left() + 2, cell.top() + 2);
    for (const QPoint &p : {gap, outside}) {
        EXPECT_FALSE(sendMouse(delegate, &model, QEvent::MouseButtonPress, p, cell, row2));
        EXPECT_EQ(delegate.buttonState(), -1);
        // A release in this column is consumed even where it hits no button; the unchanged counts
        // below show that it emits nothing.
        EXPECT_TRUE(sendMouse(delegate, &model, QEvent::MouseButtonRelease, p, cell, row2));
    }
    EXPECT_TRUE(sendMouse(delegate, &model, QEvent::MouseButtonRelease, edit.center(), cell, row2, Qt::RightButton));
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(dels.count(), 1);

    // Hovering sets state 0 and leaving the button sets -1. Both moves are consumed, unlike the
    // moves over column 0.
    EXPECT_TRUE(sendMouse(delegate, &model, QEvent::MouseMove, del.center(), cell, row2));
    EXPECT_EQ(delegate.buttonState(), 0) << "hover";
    EXPECT_TRUE(sendMouse(delegate, &model, QEvent::MouseMove, gap, cell, row2));
    EXPECT_EQ(delegate.buttonState(), -1);
}

TEST_F(FaceListDelegate, the_delete_button_looks_pressed_only_with_a_true_status_tip)
{
    const QRect del = KvFaceConfigDelegate::deleteButtonRect(cell);
    // Five columns, so that column 4 exists. Only row 1 gets the tip, which leaves row 0 as the
    // counterexample in the same model.
    QStandardItemModel tips(2, 5);
    tips.setData(tips.index(1, 4), true, Qt::StatusTipRole);
    struct Case {
        const char *what;
        QAbstractItemModel *model;
        QModelIndex index;
        int state;
    };
    // One delegate serves all cases and keeps its state between them. The pressed case comes last,
    // so the two results of -1 come before any state of 1.
    const Case cases[] = {
        {"face list rows carry no status tip", &model, model.index(0, 4), -1},
        {"no status tip", &tips, tips.index(0, 4), -1},
        {"true status tip", &tips, tips.index(1, 4), 1},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(sendMouse(delegate, c.model, QEvent::MouseButtonPress, del.center(), cell, c.index)) << c.what;
        EXPECT_EQ(delegate.buttonState(), c.state) << c.what;
    }
}

TEST_F(FaceListDelegate, a_face_list_view_paints_check_boxes_numbers_and_buttons)
{
    model.setInfo(faces(4));
    model.setData(model.index(1, 0), 2, KvFaceConfigModel::kCheckRole);
    QTableView view;
    view.setModel(&model);
    // The view's setItemDelegate takes no ownership; the parent given here is what deletes the
    // delegate.
    auto *cells = new KvFaceConfigDelegate(&view);
    view.setItemDelegate(cells);
    view.verticalHeader()->hide();
    view.verticalHeader()->setDefaultSectionSize(34);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    view.resize(640, 210);
    // The cells get their final geometry only when the view is shown and its events are processed,
    // so visualRect must not be asked before.
    view.show();
    QApplication::processEvents();

    const QRect cell = view.visualRect(model.index(2, 4));
    const QRect edit = KvFaceConfigDelegate::editButtonRect(cell);
    QSignalSpy edits(cells, &KvFaceConfigDelegate::EditInfo);
    QMouseEvent move(QEvent::MouseMove, edit.center(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Sent by hand before the grab, so the picture is taken with the hover state set.
    cells->editorEvent(&move, &model, cellOption(cell), model.index(2, 4));
    EXPECT_EQ(cells->buttonState(), 0);

    const QImage picture = view.grab().toImage();
    picture.save(kvtest::pictureDir() + QStringLiteral("/recognition_face_list.png"));
    // The checked row's box differs from the unchecked one's.
    const QRect box0 = KvFaceConfigDelegate::getCheckBoxRect(cellOption(view.visualRect(model.index(0, 0))));
    const QRect box1 = KvFaceConfigDelegate::getCheckBoxRect(cellOption(view.visualRect(model.index(1, 0))));
    // visualRect answers in viewport coordinates, while the grab covers the whole view with its
    // header. Without this offset the copies would be cut from the wrong place.
    const QPoint viewport = view.viewport()->mapTo(&view, QPoint(0, 0));
    EXPECT_NE(picture.copy(box0.translated(viewport)), picture.copy(box1.translated(viewport)));
    // Hovering the edit button must not count as a click.
    EXPECT_EQ(edits.count(), 0);
}
