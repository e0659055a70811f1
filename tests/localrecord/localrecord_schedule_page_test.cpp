// The record schedule tab over a loaded device tree and Local.db: Save binds
// the channels marked in the tree to the shown strategy and unbinds those
// that lost their mark (binding rows rewritten, the engine told); a double
// click on a channel of another strategy shows that strategy, on a group
// row or an unbound channel nothing changes.
#include "../model/tree_fixture.h"
#include "CXmlLanguage.h"
#include "DbTestSupport.h"
#include "KvClientStyleSheet.h"
#include "KvLocalRecordStrategy.h"
#include "KvTestSupport.h"
#include "KvTreeView.h"
#include "LocalRecOperatModel.h"
#include "LocalRecShowModel.h"
#include "kvAccountTableModel.h"
#include "kvTreeModelProxy.h"
#include "localrecordscheduleModelMng.h"
#include "localrecordscheduleWidget.h"

#include <QListWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

namespace {

class SchedulePage : public treetest::TreeFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        TreeFixture::SetUp();
        load();
        mng.init(nullptr);
        first = mng.addRecordStratrgy(QStringLiteral("Day-1"));
        second = mng.addRecordStratrgy(QStringLiteral("Night-2"));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // 103 is bound to the first strategy, 201 to the second.
        ch(103)->setLocalRecordStrategyID(int(first->id));
        ch(201)->setLocalRecordStrategyID(int(second->id));
        lookup = [this](qint64 id) { return mng.SearchLocalRecordStrategyById(quint64(id)); };
        operations = std::make_unique<LocalRecOperatModel>(nullptr, lookup);
        shown = std::make_unique<LocalRecShowModel>(lookup);
        KvLocalRecordPageServices s;
        s.strategies = &mng;
        s.operations = operations.get();
        s.shown = shown.get();
        s.tree = model.get();
        s.users = &users;
        page = std::make_unique<localrecordscheduleWidget>(s);
    }
    void TearDown() override
    {
        page.reset();
        operations.reset();
        shown.reset();
        TreeFixture::TearDown();
    }
    QModelIndex proxyIndex(kvItemData *node) { return page->treeProxy()->mapFromSource(idx(node)); }
    QStringList bindings()
    {
        return dbtest::localColumn(
            QStringLiteral("SELECT ChannelID || ':' || StrategyID FROM TLocalRecordSchedule ORDER BY ChannelID"));
    }

    dbtest::Databases dbs;
    kvAccountTableModel users;
    localrecordscheduleModelMng mng;
    KvLocalRecordStrategy *first = nullptr;
    KvLocalRecordStrategy *second = nullptr;
    KvLocalRecordOperator::StrategyLookup lookup;
    std::unique_ptr<LocalRecOperatModel> operations;
    std::unique_ptr<LocalRecShowModel> shown;
    std::unique_ptr<localrecordscheduleWidget> page;
};

TEST_F(SchedulePage, save_binds_the_marked_channels_and_unbinds_the_unmarked_ones)
{
    ASSERT_EQ(page->strategyList()->count(), 2);
    ASSERT_EQ(page->currentStrategy(), first);
    // The shown strategy's channel carries the mark.
    EXPECT_EQ(ch(103)->checkState(kvTree::LocalRecordRole), Qt::Checked);
    EXPECT_EQ(ch(101)->checkState(kvTree::LocalRecordRole), Qt::Unchecked);

    model->setData(idx(ch(101)), int(Qt::Checked), kvTree::LocalRecordRole);
    model->setData(idx(ch(102)), int(Qt::Checked), kvTree::LocalRecordRole);
    model->setData(idx(ch(103)), int(Qt::Unchecked), kvTree::LocalRecordRole);
    QSignalSpy saved(operations.get(), &LocalRecOperatModel::dbSchedulesNotify);
    page->SaveConcreteStrategy();
    ASSERT_TRUE(saved.size() == 1 || saved.wait(kvtest::deadlineMs(20000)));
    EXPECT_TRUE(saved.at(0).at(1).toBool());
    const QString f = QString::number(first->id);
    EXPECT_EQ(bindings(), (QStringList{QStringLiteral("101:") + f, QStringLiteral("102:") + f}));
    EXPECT_EQ(ch(101)->getLocalRecordStrategyID(), int(first->id));
    EXPECT_EQ(ch(103)->getLocalRecordStrategyID(), -1);
    EXPECT_EQ(ch(201)->getLocalRecordStrategyID(), int(second->id)); // another strategy's channel stays
    EXPECT_TRUE(env.stoppedRecords.contains(103));
    QList<quint64> listed;
    for (const auto &r : env.insertedRecords)
        listed << r.first;
    EXPECT_TRUE(listed.contains(101));
    EXPECT_TRUE(listed.contains(102));
}

TEST_F(SchedulePage, a_double_click_on_a_channel_of_another_strategy_shows_that_strategy)
{
    ASSERT_EQ(page->currentStrategy(), first);
    // A group row, an unbound channel and a channel of the shown strategy change nothing.
    for (kvItemData *node : {static_cast<kvItemData *>(grp(10)), static_cast<kvItemData *>(ch(101)),
                             static_cast<kvItemData *>(ch(103))}) {
        page->clickTreeItemRes(proxyIndex(node));
        EXPECT_EQ(page->currentStrategy(), first) << node->itemName().toStdString();
    }
    page->clickTreeItemRes(proxyIndex(ch(201)));
    EXPECT_EQ(page->currentStrategy(), second);
    EXPECT_EQ(page->strategyList()->currentRow(), 1);
    EXPECT_EQ(model->getCurLocalRecordStrategyID(), qint64(second->id));
    EXPECT_EQ(ch(201)->checkState(kvTree::LocalRecordRole), Qt::Checked);
    EXPECT_EQ(ch(103)->checkState(kvTree::LocalRecordRole), Qt::Unchecked);
}

TEST_F(SchedulePage, a_strategy_the_page_names_keeps_its_name_after_a_restart)
{
    page->addStrategy();
    ASSERT_EQ(page->strategyList()->count(), 3);
    const QString named = page->strategyList()->item(2)->text();
    ASSERT_TRUE(named.endsWith(QStringLiteral("-3"))) << named.toStdString();
    const QString word = named.left(named.size() - 2);

    // The next start reads the stored strategies afresh.
    localrecordscheduleModelMng restarted;
    restarted.init(nullptr);
    ASSERT_EQ(restarted.strategyCount(), 3);
    EXPECT_EQ(restarted.getLocalRecordStrategy(2)->name, named);
    // Every stored "<word>-<n>" shows with the word the page names strategies with.
    EXPECT_EQ(restarted.getLocalRecordStrategy(0)->name, word + QStringLiteral("-1"));
    EXPECT_EQ(restarted.getLocalRecordStrategy(1)->name, word + QStringLiteral("-2"));
}

TEST_F(SchedulePage, tree_names_are_readable_on_the_client_dark_style)
{
    const kvtest::ClientStyleSheet style;
    ASSERT_TRUE(style.ok());
    page->resize(1000, 628);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
    KvTreeView *tree = page->treeView();
    tree->expandAll();
    tree->clearSelection();
    QTest::qWait(50);
    page->grab().save(kvtest::pictureDir() + QStringLiteral("/localrecord_schedule_tree_client_style.png"));
    // The brightest pixel of each unselected name, right of its check box: light on the dark tree, not the tree model's black node colour.
    const QImage shot = tree->viewport()->grab().toImage();
    for (kvItemData *node : {static_cast<kvItemData *>(grp(10)), static_cast<kvItemData *>(ch(101))}) {
        const QModelIndex index = proxyIndex(node);
        ASSERT_TRUE(index.isValid()) << node->itemName().toStdString();
        QStyleOptionViewItem box;
        box.initFrom(tree->viewport());
        box.rect = tree->visualRect(index);
        box.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect check = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, tree);
        QRect name = box.rect.adjusted(1, 1, 0, -1);
        name.setLeft(check.right() + 2);
        EXPECT_GE(kvtest::brightestGray(shot, name), 160) << node->itemName().toStdString();
    }
}

TEST_F(SchedulePage, the_switch_interval_shows_its_whole_value_at_the_page_size_under_the_client_style)
{
    const kvtest::ClientStyleSheet style;
    ASSERT_TRUE(style.ok());
    // A page made under the client's style, at its own first size.
    KvLocalRecordPageServices s;
    s.strategies = &mng;
    s.operations = operations.get();
    s.shown = shown.get();
    s.tree = model.get();
    localrecordscheduleWidget styled(s);
    styled.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&styled, kvtest::deadlineMs(5000)));
    QSpinBox *spin = styled.switchTime();
    ASSERT_NE(spin, nullptr);
    QLineEdit *edit = spin->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    const int room = edit->contentsRect().width() - edit->textMargins().left() - edit->textMargins().right();
    styled.grab().save(kvtest::pictureDir() + QStringLiteral("/localrecord_schedule_first_size.png"));
    EXPECT_LE(edit->fontMetrics().horizontalAdvance(QStringLiteral("60")), room);
}

} // namespace

namespace {

TEST_F(SchedulePage, a_new_user_sees_only_the_channels_that_user_may_schedule)
{
    page->treeProxy()->update();
    ASSERT_TRUE(proxyIndex(ch(103)).isValid());
    env.noLocalRecordRight.insert(103);
    // The tree keeps what the old user saw until the user changes.
    ASSERT_TRUE(proxyIndex(ch(103)).isValid());
    emit users.curUserChangeSingal();
    EXPECT_FALSE(proxyIndex(ch(103)).isValid());
    EXPECT_TRUE(proxyIndex(ch(201)).isValid());
}

} // namespace
