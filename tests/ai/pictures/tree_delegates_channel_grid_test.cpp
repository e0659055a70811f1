// The face and object tree delegates in a real tree view (press, release,
// double click, space bar, the root row without a check box, the other
// feature's role) and the channel check-box grid.
#include "CreatChkBoxForDevWidget.h"
#include "KvTestSupport.h"
#include "DeviceIteminfo.h"
#include "KvTreeCheckDelegates.h"
#include "PictureTestAids.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

using pictest::PictureTest;

namespace {

constexpr int kFaceRole = Qt::UserRole + 105;
constexpr int kObjectRole = Qt::UserRole + 114;

struct TreeFixture {
    QStandardItemModel model;
    QTreeView view;
    QStandardItem *root = new QStandardItem(QStringLiteral("root"));
    QStandardItem *channel = new QStandardItem(QStringLiteral("CH1"));

    explicit TreeFixture(QAbstractItemDelegate *delegate)
    {
        for (QStandardItem *item : {root, channel})
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        root->setData(QStringLiteral("UnShowCheckBox"), kFaceRole);
        root->setData(QStringLiteral("UnShowCheckBox"), kObjectRole);
        model.appendRow(root);
        root->appendRow(channel);
        view.setModel(&model);
        view.setItemDelegate(delegate);
        view.expandAll();
        view.resize(300, 200);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view, kvtest::deadlineMs(5000)));
    }

    QPoint checkCentre(const QModelIndex &index)
    {
        QStyleOptionViewItem opt;
        opt.initFrom(&view);
        opt.rect = view.visualRect(index);
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        opt.widget = &view;
        return view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, &view).center();
    }

    void send(QEvent::Type type, Qt::MouseButton button, const QPoint &at)
    {
        QMouseEvent e(type, at, view.viewport()->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &e);
    }
};

} // namespace

TEST_F(PictureTest, tree_delegates_toggle_only_their_own_check_role)
{
    struct Case {
        const char *name;
        bool face;
        int role;
    };
    const Case cases[] = {{"face", true, kFaceRole}, {"object", false, kObjectRole}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KvFaceIDModelDelege faceDelegate;
        KvHVObjectModelDelege objectDelegate;
        TreeFixture t(c.face ? static_cast<QAbstractItemDelegate *>(&faceDelegate) : &objectDelegate);
        const int other = c.role == kFaceRole ? kObjectRole : kFaceRole;
        const QModelIndex ch = t.channel->index();
        const QPoint box = t.checkCentre(ch);
        const auto state = [&] { return t.channel->data(c.role); };

        // Press and release on the box of each starting state.
        struct Step {
            int from;
            int to;
        };
        for (const Step &s : {Step{0, 2}, Step{1, 2}, Step{2, 0}}) {
            t.channel->setData(s.from, c.role);
            t.send(QEvent::MouseButtonPress, Qt::LeftButton, box);
            EXPECT_EQ(state().toInt(), s.to) << s.from;
            t.send(QEvent::MouseButtonRelease, Qt::LeftButton, box);
            EXPECT_EQ(state().toInt(), s.to) << s.from;
        }
        // A double click: the press and the double click each toggle once.
        t.channel->setData(0, c.role);
        t.send(QEvent::MouseButtonPress, Qt::LeftButton, box);
        t.send(QEvent::MouseButtonRelease, Qt::LeftButton, box);
        t.send(QEvent::MouseButtonDblClick, Qt::LeftButton, box);
        t.send(QEvent::MouseButtonRelease, Qt::LeftButton, box);
        EXPECT_EQ(state().toInt(), 0);
        // A right press on the box and a left press beside it change nothing.
        t.send(QEvent::MouseButtonPress, Qt::RightButton, box);
        t.send(QEvent::MouseButtonPress, Qt::LeftButton, t.view.visualRect(ch).center() + QPoint(60, 0));
        EXPECT_EQ(state().toInt(), 0);
        // The space bar is taken and changes nothing.
        t.view.setCurrentIndex(ch);
        QTest::keyClick(&t.view, Qt::Key_Space);
        EXPECT_EQ(state().toInt(), 0);
        // The other feature's state is left alone.
        EXPECT_FALSE(t.channel->data(other).isValid());

        // The root row has no box; a click where one would be does nothing.
        const QModelIndex root = t.root->index();
        t.send(QEvent::MouseButtonPress, Qt::LeftButton, t.checkCentre(root));
        EXPECT_EQ(t.root->data(c.role).toString(), QStringLiteral("UnShowCheckBox"));
        aitest::savePicture(&t.view, QStringLiteral("tree_check_delegate_") + QLatin1String(c.name));
    }
}

TEST_F(PictureTest, tree_delegate_ignores_rows_without_its_role)
{
    KvHVObjectModelDelege objectDelegate;
    TreeFixture t(&objectDelegate);
    t.channel->setData(0, kFaceRole); // a face state only
    const QPoint box = t.checkCentre(t.channel->index());
    t.send(QEvent::MouseButtonPress, Qt::LeftButton, box);
    EXPECT_EQ(t.channel->data(kFaceRole).toInt(), 0);
    EXPECT_FALSE(t.channel->data(kObjectRole).isValid());
}

TEST_F(PictureTest, channel_grid_lays_out_and_counts_checks)
{
    const auto device = [](int channels) {
        auto dev = std::make_unique<DeviceIteminfo>();
        KvDeviceRecord r = dev->stored();
        r.m_channelNum = uint(channels);
        dev->setStored(r);
        return dev;
    };
    const auto cell = [](CreatChkBoxForDevWidget &w, QWidget *box) {
        int row = -1, col = -1, rs = 0, cs = 0;
        w.boxLayout()->getItemPosition(w.boxLayout()->indexOf(box), &row, &col, &rs, &cs);
        return QPoint(col, row);
    };

    auto sixteen = device(16);
    CreatChkBoxForDevWidget one;
    one.setDev(sixteen.get());
    ASSERT_EQ(one.channelBoxes().size(), 16);
    EXPECT_EQ(one.allBox()->text(), aitest::T(227));
    EXPECT_EQ(cell(one, one.allBox()), QPoint(0, 0));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(one.channelBoxes().at(i)->text(), QStringLiteral("CH%1").arg(i + 1));
        EXPECT_EQ(cell(one, one.channelBoxes().at(i)), QPoint(0, i + 1));
    }

    auto seventeen = device(17);
    CreatChkBoxForDevWidget rows;
    rows.setDev(seventeen.get());
    ASSERT_EQ(rows.channelBoxes().size(), 17);
    EXPECT_EQ(cell(rows, rows.channelBoxes().at(0)), QPoint(1, 0));   // CH1
    EXPECT_EQ(cell(rows, rows.channelBoxes().at(14)), QPoint(15, 0)); // CH15
    EXPECT_EQ(cell(rows, rows.channelBoxes().at(15)), QPoint(0, 1));  // CH16
    EXPECT_EQ(cell(rows, rows.channelBoxes().at(16)), QPoint(1, 1));  // CH17
    rows.show();
    aitest::savePicture(&rows, QStringLiteral("channel_grid_17"));

    // Checks by hand drive the select-all box.
    for (QCheckBox *b : one.channelBoxes())
        b->setChecked(true);
    EXPECT_EQ(one.allBox()->checkState(), Qt::Checked);
    one.channelBoxes().at(3)->setChecked(false);
    EXPECT_EQ(one.allBox()->checkState(), Qt::PartiallyChecked);
    for (QCheckBox *b : one.channelBoxes())
        b->setChecked(false);
    EXPECT_EQ(one.allBox()->checkState(), Qt::Unchecked);
    one.channelBoxes().at(1)->setChecked(true);
    one.channelBoxes().at(4)->setChecked(true);
    QList<int> picked{99};
    one.getChNo(picked);
    EXPECT_EQ(picked, (QList<int>{99, 1, 4}));
    // Clicking the partially checked select-all box checks every channel.
    one.show();
    QTest::mouseClick(one.allBox(), Qt::LeftButton, {}, QPoint(5, one.allBox()->height() / 2));
    for (QCheckBox *b : one.channelBoxes())
        EXPECT_TRUE(b->isChecked());
    EXPECT_EQ(one.allBox()->checkState(), Qt::Checked);

    // A second device replaces the boxes and starts counting afresh.
    auto two = device(2);
    one.setDev(two.get());
    ASSERT_EQ(one.channelBoxes().size(), 2);
    EXPECT_EQ(one.findChildren<QCheckBox *>().size(), 3);
    one.channelBoxes().at(0)->setChecked(true);
    one.channelBoxes().at(1)->setChecked(true);
    EXPECT_EQ(one.allBox()->checkState(), Qt::Checked);

    auto none = device(0);
    CreatChkBoxForDevWidget empty;
    empty.setDev(none.get());
    EXPECT_TRUE(empty.channelBoxes().isEmpty());
    empty.show();
    QTest::mouseClick(empty.allBox(), Qt::LeftButton, {}, QPoint(5, empty.allBox()->height() / 2));
    QList<int> nothing;
    empty.getChNo(nothing);
    EXPECT_TRUE(nothing.isEmpty());
}
