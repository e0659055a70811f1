// Drops on a playback window: the drag bytes of the device tree carry a
// node's address, which names a node only when the tree model holds a node
// with that very address (never read through); a dragged window is taken
// only from the same grid.
#include "KvTreeView.h"
#include "Widget_Playback_Video.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvPlaybackDrop.h"

#include <QAbstractItemModel>
#include <QDataStream>
#include <QListView>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A one-row tree whose row is `node`.
class OneNodeModel : public QAbstractItemModel {
public:
    explicit OneNodeModel(kvItemData *node) : m_node(node) {}
    QModelIndex index(int row, int column, const QModelIndex &parent) const override
    {
        return !parent.isValid() && row == 0 && column == 0 ? createIndex(0, 0, m_node) : QModelIndex();
    }
    QModelIndex parent(const QModelIndex &) const override { return QModelIndex(); }
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 1; }
    int columnCount(const QModelIndex &) const override { return 1; }
    QVariant data(const QModelIndex &, int) const override { return QVariant(); }

private:
    kvItemData *m_node;
};

std::unique_ptr<QMimeData> treeDrag(qint32 kind, quint64 node)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << kind << qint64(node);
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QLatin1String(KvTreeView::kDragFormat), payload);
    return mime;
}

struct DropCase {
    const char *name;
    qint32 kind;
    int address; // 0: the model's channel; 1: an address the model does not hold; 2: the channel, truncated bytes
    bool taken;
    bool fromTreeView = true; // false: the same bytes dragged from a plain list view
    bool groupNode = false;   // the model's node is a device group instead of a channel
    int opened = 0;           // openDragDev emitted: a device opens its channels, a group nothing
};

class TreeDropTest : public ::testing::TestWithParam<DropCase> {};

TEST_P(TreeDropTest, only_nodes_of_the_model_are_taken)
{
    const DropCase c = GetParam();
    kvChannelData channel;
    kvGroupData group;
    kvItemData *node = c.groupNode ? static_cast<kvItemData *>(&group) : static_cast<kvItemData *>(&channel);
    OneNodeModel model(node);
    KvIndexObject selection;
    QWidget grid;
    Widget_Playback_Video window(&grid, &selection);
    window.setTreeModel(&model);
    QSignalSpy search(&window, &Widget_Playback_Video::searhRequest);
    QSignalSpy open(&window, &Widget_Playback_Video::openDragDev);
    kvChannelData *asked = nullptr;
    QObject::connect(&window, &Widget_Playback_Video::searhRequest,
                     [&asked](kvChannelData *ch, QWidget *, bool) { asked = ch; });
    const quint64 address = c.address == 1 ? quint64(0x10) : quint64(reinterpret_cast<quintptr>(node));
    std::unique_ptr<QMimeData> mime = treeDrag(c.kind, address);
    if (c.address == 2)
        mime->setData(QLatin1String(KvTreeView::kDragFormat), mime->data(QLatin1String(KvTreeView::kDragFormat)).left(6));
    KvTreeView tree;
    QListView list;
    QObject *source = c.fromTreeView ? static_cast<QObject *>(&tree) : static_cast<QObject *>(&list);
    EXPECT_EQ(window.takeDrop(mime.get(), source), c.taken);
    EXPECT_EQ(search.count(), c.taken && !c.groupNode ? 1 : 0);
    EXPECT_EQ(open.count(), c.opened);
    if (c.taken && !c.groupNode)
        EXPECT_EQ(asked, &channel);
}

INSTANTIATE_TEST_SUITE_P(Table, TreeDropTest,
                         ::testing::Values(DropCase{"channel_of_the_model", KvTreeView::kDragChannel, 0, true},
                                           DropCase{"foreign_address", KvTreeView::kDragChannel, 1, false},
                                           DropCase{"truncated_bytes", KvTreeView::kDragChannel, 2, false},
                                           DropCase{"unknown_kind", 77, 0, false},
                                           DropCase{"channel_as_group", KvTreeView::kDragGroup, 0, false},
                                           DropCase{"channel_from_a_list_view", KvTreeView::kDragChannel, 0, false,
                                                    false},
                                           DropCase{"device_opens_its_channels", KvTreeView::kDragDevice, 0, true,
                                                    true, true, 1},
                                           DropCase{"group_is_taken_and_opens_nothing", KvTreeView::kDragGroup, 0,
                                                    true, true, true, 0}),
                         [](const ::testing::TestParamInfo<DropCase> &i) { return std::string(i.param.name); });

TEST(WindowDrop, a_window_is_taken_only_from_the_same_grid)
{
    KvIndexObject selection;
    QWidget grid;
    QWidget otherGrid;
    Widget_Playback_Video target(&grid, &selection);
    Widget_Playback_Video neighbour(&grid, &selection);
    Widget_Playback_Video stranger(&otherGrid, &selection);
    QSignalSpy moved(&target, &Widget_Playback_Video::changeFramPosition);
    Widget_Playback_Video *from = nullptr;
    QObject::connect(&target, &Widget_Playback_Video::changeFramPosition,
                     [&from](Widget_Playback_Video *source, Widget_Playback_Video *) { from = source; });
    QMimeData mime;
    mime.setData(QLatin1String(kvpbdrop::kWindowFormat), QByteArray());
    EXPECT_FALSE(target.takeDrop(&mime, &stranger));
    EXPECT_FALSE(target.takeDrop(&mime, nullptr));
    // Dropped on itself: taken, and nothing moves.
    EXPECT_TRUE(target.takeDrop(&mime, &target));
    QObject notAWindow;
    EXPECT_FALSE(target.takeDrop(&mime, &notAWindow));
    EXPECT_EQ(moved.count(), 0);
    EXPECT_TRUE(target.takeDrop(&mime, &neighbour));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(from, &neighbour);
}

} // namespace
