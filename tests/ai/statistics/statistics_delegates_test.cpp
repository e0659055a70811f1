// The check boxes of the statistics trees: one table of role value, mouse
// event and place of the click for each of the three delegates.
#include "StatisticsTestAids.h"
#include "KvTestSupport.h"
#include "kvItemData.h"
#include "kvStatisticsDelegates.h"

#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kNoBox = QString::fromLatin1(kvTree::kUnShowCheckBox);
const QVariant kNone;

enum class Kind { Face, Cross, HeatMap };
enum class Click { Press, Release, Double, RightPress, Key };

struct Case {
    Kind kind;
    QVariant value;
    Click click;
    bool onBox;
    bool handled;
    QVariant after;
};

std::ostream &operator<<(std::ostream &os, const Case &c)
{
    return os << "kind " << int(c.kind) << " value " << c.value.toString().toStdString() << " click "
              << int(c.click) << " onBox " << c.onBox;
}

int roleOf(Kind k)
{
    switch (k) {
    case Kind::Face:
        return kvTree::FaceStatisticsRole;
    case Kind::Cross:
        return kvTree::CrossCountRole;
    default:
        return kvTree::HeatMapRole;
    }
}

std::unique_ptr<KvStatisticsTickDelegate> make(Kind k)
{
    switch (k) {
    case Kind::Face:
        return std::make_unique<KvFaceStatisticsDelegate>();
    case Kind::Cross:
        return std::make_unique<kvCrossDelegate>();
    default:
        return std::make_unique<KvHeatMapDelegate>();
    }
}

class Tree {
public:
    Tree(Kind kind, const QVariant &value) : role(roleOf(kind)), delegate(make(kind))
    {
        statstest::setUpLook();
        auto *item = new QStandardItem();
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        if (value.isValid())
            item->setData(value, role);
        model.appendRow(item);
        // A ticked row gives the place of the box, the same for every row.
        auto *reference = new QStandardItem();
        reference->setFlags(item->flags());
        reference->setData(int(Qt::Checked), role);
        model.appendRow(reference);
        view.setModel(&model);
        view.setItemDelegate(delegate.get());
        view.resize(300, 200);
        view.show();
        QTest::qWaitForWindowExposed(&view, kvtest::deadlineMs(5000));
    }
    QStyleOptionViewItem optionFor(const QModelIndex &index) const
    {
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = view.visualRect(index);
        option.widget = &view;
        option.state |= QStyle::State_Enabled;
        return option;
    }
    QRect box() const
    {
        const QModelIndex ref = model.index(1, 0);
        QStyleOptionViewItem option = optionFor(ref);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view)
            .translated(0, view.visualRect(model.index(0, 0)).top() - view.visualRect(ref).top());
    }
    bool send(Click click, bool onBox)
    {
        const QModelIndex index = model.index(0, 0);
        const QRect b = box();
        const QPoint at = onBox ? b.center() : QPoint(view.visualRect(index).right() - 3, b.center().y());
        if (click == Click::Key) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
            return delegate->editorEvent(&key, &model, optionFor(index), index);
        }
        const QEvent::Type type = click == Click::Release  ? QEvent::MouseButtonRelease
                                  : click == Click::Double ? QEvent::MouseButtonDblClick
                                                           : QEvent::MouseButtonPress;
        const Qt::MouseButton button = click == Click::RightPress ? Qt::RightButton : Qt::LeftButton;
        QMouseEvent event(type, at, button, button, Qt::NoModifier);
        return delegate->editorEvent(&event, &model, optionFor(index), index);
    }
    QVariant value() const { return model.index(0, 0).data(role); }

    int role;
    QStandardItemModel model;
    QTreeView view;
    std::unique_ptr<KvStatisticsTickDelegate> delegate;
};

class TickTable : public ::testing::TestWithParam<Case> {};

TEST_P(TickTable, click_result_and_new_tick)
{
    const Case c = GetParam();
    Tree tree(c.kind, c.value);
    ASSERT_TRUE(tree.box().isValid());
    EXPECT_EQ(tree.send(c.click, c.onBox), c.handled);
    EXPECT_EQ(tree.value(), c.after);
}

// The face statistics tick: only a left click on the box counts; 0 and 1 become 2, 2 becomes 0.
INSTANTIATE_TEST_SUITE_P(
    FaceStatistics, TickTable,
    ::testing::Values(Case{Kind::Face, 0, Click::Press, true, true, 2}, Case{Kind::Face, 1, Click::Press, true, true, 2},
                      Case{Kind::Face, 2, Click::Press, true, true, 0}, Case{Kind::Face, 1, Click::Double, true, true, 2},
                      Case{Kind::Face, 0, Click::Release, true, true, 0},
                      Case{Kind::Face, 0, Click::RightPress, true, false, 0},
                      Case{Kind::Face, 0, Click::Press, false, false, 0}, Case{Kind::Face, 2, Click::Key, true, false, 2},
                      Case{Kind::Face, kNoBox, Click::Press, true, false, kNoBox},
                      Case{Kind::Face, kNone, Click::Press, true, false, kNone}));

// The single-tick trees take every event on a row with a value; a press on the box gives 2 from 0, else 0.
INSTANTIATE_TEST_SUITE_P(
    CrossCounting, TickTable,
    ::testing::Values(Case{Kind::Cross, 0, Click::Press, true, true, 2}, Case{Kind::Cross, 1, Click::Press, true, true, 0},
                      Case{Kind::Cross, 2, Click::Press, true, true, 0}, Case{Kind::Cross, 1, Click::Double, true, true, 0},
                      Case{Kind::Cross, 0, Click::Release, true, true, 0},
                      Case{Kind::Cross, 0, Click::RightPress, true, true, 0},
                      Case{Kind::Cross, 0, Click::Press, false, true, 0}, Case{Kind::Cross, 2, Click::Key, true, true, 2},
                      Case{Kind::Cross, kNoBox, Click::Press, true, true, kNoBox},
                      Case{Kind::Cross, kNone, Click::Press, true, false, kNone}));

INSTANTIATE_TEST_SUITE_P(
    HeatMap, TickTable,
    ::testing::Values(Case{Kind::HeatMap, 0, Click::Press, true, true, 2},
                      Case{Kind::HeatMap, 1, Click::Press, true, true, 0},
                      Case{Kind::HeatMap, 0, Click::Release, true, true, 0},
                      Case{Kind::HeatMap, 0, Click::RightPress, false, true, 0},
                      Case{Kind::HeatMap, kNoBox, Click::Double, false, true, kNoBox},
                      Case{Kind::HeatMap, kNone, Click::Key, true, false, kNone}));

TEST(TickDelegates, a_double_click_writes_twice)
{
    struct Run {
        Kind kind;
        int before;
        int after;
    };
    // Press then double click: unticked ends unticked everywhere; a partly ticked group
    // ends unticked with the face tick and ticked with the other two.
    const Run runs[] = {{Kind::Face, 0, 0},  {Kind::Cross, 0, 0},   {Kind::HeatMap, 0, 0},
                        {Kind::Face, 1, 0},  {Kind::Cross, 1, 2},   {Kind::HeatMap, 1, 2}};
    for (const Run &r : runs) {
        Tree tree(r.kind, r.before);
        tree.send(Click::Press, true);
        tree.send(Click::Double, true);
        EXPECT_EQ(tree.value().toInt(), r.after) << int(r.kind) << " from " << r.before;
    }
}

TEST(TickDelegates, the_face_tick_needs_the_view_to_enable_the_item_and_the_others_do_not)
{
    for (Kind k : {Kind::Face, Kind::Cross}) {
        Tree tree(k, 0);
        const QModelIndex index = tree.model.index(0, 0);
        QStyleOptionViewItem option = tree.optionFor(index);
        option.state &= ~QStyle::State_Enabled;
        QMouseEvent press(QEvent::MouseButtonPress, tree.box().center(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        const bool handled = tree.delegate->editorEvent(&press, &tree.model, option, index);
        EXPECT_EQ(handled, k != Kind::Face);
        EXPECT_EQ(tree.value().toInt(), k == Kind::Face ? 0 : 2);
    }
}

TEST(TickDelegates, boxes_show_for_tick_values_only)
{
    const QVariant values[] = {0, 1, 2, kNoBox, kNone, QVariant(QString())};
    for (const QVariant &v : values) {
        Tree tree(Kind::HeatMap, v);
        tree.view.repaint();
        const QImage image = statstest::grab(tree.view.viewport());
        statstest::savePicture(image, QStringLiteral("statistics_tick_%1").arg(v.isValid() ? v.toString() : "none"));
        const QRect box = tree.box();
        const QImage boxPixels = image.copy(box);
        const QImage referencePixels = image.copy(box.translated(0, tree.view.visualRect(tree.model.index(1, 0)).top() -
                                                                      tree.view.visualRect(tree.model.index(0, 0)).top()));
        const bool shown = v.isValid() && v.toString() != kNoBox && !v.toString().isEmpty();
        // A row without a box shows the background where the ticked row shows its box.
        const int dark = statstest::countPixels(boxPixels, boxPixels.rect(), [](QColor c) { return c.lightness() < 200; });
        const int refDark =
            statstest::countPixels(referencePixels, referencePixels.rect(), [](QColor c) { return c.lightness() < 200; });
        EXPECT_GT(refDark, 0);
        if (shown)
            EXPECT_GT(dark, 0) << v.toString().toStdString();
        else
            EXPECT_EQ(dark, 0) << v.toString().toStdString();
    }
}

} // namespace
