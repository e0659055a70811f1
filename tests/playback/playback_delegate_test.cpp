// The check boxes of the playback channel lists: a press on the indicator
// toggles the page's own check role, a partial state becomes unchecked, a
// double click toggles twice, other buttons change nothing; rows without a
// check box (groups, devices) take no click.
#include "KvPlayBackModelDelege.h"
#include "kvItemData.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Both rows keep their state under the same role: row 0 a number that can toggle, row 1 a string
// that marks it as having no check box. The tests address them by these positions.
class CheckModel : public QStandardItemModel {
public:
    CheckModel()
    {
        appendRow(new QStandardItem(QStringLiteral("channel")));
        appendRow(new QStandardItem(QStringLiteral("device")));
        // The rows have to be appended first, because index() is invalid for a row that does not
        // exist and setData would then store nothing.
        setData(index(0, 0), 0, kvTree::PlaybackRole);
        setData(index(1, 0), QStringLiteral("UnShowCheckBox"), kvTree::PlaybackRole);
    }
    // Every row claims to be checkable, the device row too, so only the value under the role tells
    // the two kinds apart.
    Qt::ItemFlags flags(const QModelIndex &) const override
    {
        return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
    }
};

// start and end are Qt::CheckState numbers: 0 unchecked, 1 partially checked, 2 checked.
struct ClickCase {
    const char *name;
    int start;
    Qt::MouseButton button;
    bool doubleClick;
    int end;
};

class DelegateClickTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(DelegateClickTest, press_on_the_indicator)
{
    const ClickCase c = GetParam();
    CheckModel model;
    QTreeView view;
    view.setModel(&model);
    KvPlayBackModelDelege delegate(1);
    view.setItemDelegate(&delegate);
    view.resize(300, 200);
    const QModelIndex index = model.index(0, 0);
    model.setData(index, c.start, kvTree::PlaybackRole);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = view.visualRect(index);
    option.widget = &view;
    // The style reserves room for an indicator only when this feature is set, so the rectangle is
    // asked for with a copy; the delegate gets the plain option.
    QStyleOptionViewItem opt(option);
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect check = view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, &view);
    const QPoint at = check.center();
    auto send = [&](QEvent::Type type) {
        QMouseEvent e(type, at, view.viewport()->mapToGlobal(at), c.button, c.button, Qt::NoModifier);
        // Called through the base class, where editorEvent is public; Qt's own item delegates
        // redeclare it protected.
        return static_cast<QAbstractItemDelegate &>(delegate).editorEvent(&e, &model, option, index);
    };
    // The press counts as handled for the right button too, although the value then stays as it
    // was.
    EXPECT_TRUE(send(QEvent::MouseButtonPress));
    // The second event follows the press without a release, so a start of 0 goes to 2 and back to
    // 0.
    if (c.doubleClick)
        EXPECT_TRUE(send(QEvent::MouseButtonDblClick));
    EXPECT_EQ(model.data(index, kvTree::PlaybackRole).toInt(), c.end);
}

INSTANTIATE_TEST_SUITE_P(Table, DelegateClickTest,
                         ::testing::Values(ClickCase{"checks", 0, Qt::LeftButton, false, 2},
                                           ClickCase{"unchecks", 2, Qt::LeftButton, false, 0},
                                           ClickCase{"partial_becomes_unchecked", 1, Qt::LeftButton, false, 0},
                                           ClickCase{"double_click_toggles_twice", 0, Qt::LeftButton, true, 0},
                                           ClickCase{"right_button_changes_nothing", 0, Qt::RightButton, false, 0}),
                         [](const ::testing::TestParamInfo<ClickCase> &i) { return std::string(i.param.name); });

TEST(DelegateRows, a_row_without_check_box_keeps_its_value_and_roles_follow_the_list_type)
{
    CheckModel model;
    QTreeView view;
    view.setModel(&model);
    KvPlayBackModelDelege delegate(1);
    const QModelIndex device = model.index(1, 0);
    QStyleOptionViewItem option;
    option.rect = view.visualRect(device);
    option.widget = &view;
    QMouseEvent e(QEvent::MouseButtonPress, QPoint(5, option.rect.center().y()), QPoint(), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    static_cast<QAbstractItemDelegate &>(delegate).editorEvent(&e, &model, option, device);
    // A toggle would have replaced the string with a number, which this comparison would show.
    EXPECT_EQ(model.data(device, kvTree::PlaybackRole).toString(), QStringLiteral("UnShowCheckBox"));
    EXPECT_EQ(KvPlayBackModelDelege(0).checkRole(), int(kvTree::PicturePlaybackRole));
    EXPECT_EQ(KvPlayBackModelDelege(4).checkRole(), int(kvTree::EventPlaybackRole));
    EXPECT_EQ(KvPlayBackModelDelege(5).checkRole(), int(kvTree::BackupPlaybackRole));
    QStyleOptionViewItem row;
    row.rect = QRect(0, 10, 200, 41);
    // A square of 30 at the right edge, centred in height: x = 200 - 30 = 170, y = 10 + (41 - 30)
    // / 2 = 15 in whole pixels.
    EXPECT_EQ(delegate.getBtnLoginRect(row), QRect(170, 15, 30, 30));
}

} // namespace
