// Drag and drop through the model's MIME data, the row rules of the drop
// handlers, re-indexing of loaded groups and the import of groups, devices and
// channels.
#include "tree_fixture.h"

using namespace treetest;

namespace {
class TreeDragTest : public TreeFixture {
protected:
    QStringList lobbyOrder() { return childNames(grp(10)); }
};

QByteArray addressBytes(const void *p)
{
    const quintptr a = reinterpret_cast<quintptr>(p);
    return QByteArray(reinterpret_cast<const char *>(&a), int(sizeof(a)));
}
} // namespace

TEST_F(TreeDragTest, mime_round_trip_moves_a_channel)
{
    loadTested();
    QScopedPointer<QMimeData> data(model->mimeData({idx(ch(201))}));
    ASSERT_TRUE(data);
    EXPECT_EQ(model->mimeTypes(), QStringList{"table-item-drag"});
    EXPECT_EQ(data->data("table-item-drag"), addressBytes(ch(201)));
    EXPECT_EQ(model->nodeFromMimeData(data.data()), ch(201));
    ASSERT_TRUE(model->canDropMimeData(data.data(), Qt::MoveAction, -1, 0, idx(grp(20))));
    ASSERT_TRUE(model->dropMimeData(data.data(), Qt::MoveAction, -1, 0, idx(grp(20))));
    EXPECT_EQ(grp(20)->childAt(0), ch(201));
    EXPECT_EQ(ch(201)->getGroupID(), 20u);
    EXPECT_EQ(env.modChannelCalls, 1);
}

TEST_F(TreeDragTest, foreign_or_malformed_mime_data_is_refused)
{
    load();
    const QModelIndex target = idx(grp(20));
    // The right format and the address of a real node, but not made by the model.
    QMimeData foreign;
    foreign.setData("table-item-drag", addressBytes(ch(201)));
    EXPECT_EQ(model->nodeFromMimeData(&foreign), nullptr);
    EXPECT_FALSE(model->canDropMimeData(&foreign, Qt::MoveAction, -1, 0, target));
    EXPECT_FALSE(model->dropMimeData(&foreign, Qt::MoveAction, -1, 0, target));
    // A payload whose bytes were changed, or cut short.
    kvTreeMimeData tampered(ch(201));
    tampered.setData("table-item-drag", addressBytes(ch(202)));
    EXPECT_FALSE(model->canDropMimeData(&tampered, Qt::MoveAction, -1, 0, target));
    kvTreeMimeData shortened(ch(201));
    shortened.setData("table-item-drag", QByteArray("\x01\x02\x03", 3));
    EXPECT_FALSE(model->canDropMimeData(&shortened, Qt::MoveAction, -1, 0, target));
    kvTreeMimeData noFormat(ch(201));
    noFormat.removeFormat("table-item-drag");
    EXPECT_FALSE(model->canDropMimeData(&noFormat, Qt::MoveAction, -1, 0, target));
    // A payload whose node is gone.
    kvTreeMimeData stale(ch(202));
    model->delChannel(202);
    EXPECT_EQ(model->nodeFromMimeData(&stale), nullptr);
    EXPECT_FALSE(model->dropMimeData(&stale, Qt::MoveAction, -1, 0, target));
    // A node of a tree outside the model.
    kvChannelData outsider;
    kvTreeMimeData outside(&outsider);
    EXPECT_FALSE(model->canDropMimeData(&outside, Qt::MoveAction, -1, 0, target));
    // Copy drops, invalid targets and a group into its own subtree.
    kvTreeMimeData good(ch(201));
    EXPECT_FALSE(model->canDropMimeData(&good, Qt::CopyAction, -1, 0, target));
    EXPECT_FALSE(model->canDropMimeData(&good, Qt::MoveAction, -1, 0, QModelIndex()));
    kvTreeMimeData group(grp(1));
    EXPECT_FALSE(model->canDropMimeData(&group, Qt::MoveAction, -1, 0, idx(grp(10))));
    kvTreeMimeData lobby(grp(20));
    EXPECT_FALSE(model->canDropMimeData(&lobby, Qt::MoveAction, -1, 0, idx(ch(301))));
    EXPECT_EQ(grp(20)->childCount(), 2);
    EXPECT_EQ(env.modChannelCalls + env.modGroupCalls, 0);
}

TEST_F(TreeDragTest, channel_on_channel_row_rules)
{
    loadTested();
    // On the channel directly above: nothing moves.
    model->dragInModRes(idx(ch(102)), idx(ch(101)));
    EXPECT_EQ(lobbyOrder(), (QStringList{"A1", "A2", "A3", "A4"}));
    // On the channel directly below: the two swap.
    model->dragInModRes(idx(ch(101)), idx(ch(102)));
    EXPECT_EQ(lobbyOrder(), (QStringList{"A2", "A1", "A3", "A4"}));
    // From row 0 onto row 3: it ends at row 3, after that channel.
    model->dragInModRes(idx(ch(102)), idx(ch(104)));
    EXPECT_EQ(lobbyOrder(), (QStringList{"A1", "A3", "A4", "A2"}));
    // Onto its own group while first: the row is written again, nothing moves.
    const int writes = env.modChannelCalls;
    model->dragInModRes(idx(ch(101)), idx(grp(10)));
    EXPECT_EQ(env.modChannelCalls, writes + 1);
    EXPECT_EQ(lobbyOrder(), (QStringList{"A1", "A3", "A4", "A2"}));
    // Onto its own group from below: it becomes row 0.
    model->dragInModRes(idx(ch(102)), idx(grp(10)));
    EXPECT_EQ(lobbyOrder(), (QStringList{"A2", "A1", "A3", "A4"}));
}

TEST_F(TreeDragTest, failed_store_restores_the_parent)
{
    load();
    env.failModChannel = true;
    model->dragInModRes(idx(ch(201)), idx(grp(20)));
    EXPECT_EQ(ch(201)->getGroupID(), 11u);
    EXPECT_EQ(ch(201)->parentItem(), grp(11));
    env.failModGroup = true;
    model->dragInModRes(idx(grp(11)), idx(grp(20)));
    EXPECT_EQ(grp(11)->getParentID(), 1u);
    EXPECT_EQ(grp(11)->parentItem(), grp(1));
}

TEST_F(TreeDragTest, group_moves_by_view)
{
    env.storedGroups.append(groupRow(21, QStringLiteral("Annex"), 2, 2));
    env.storedGroups.append(groupRow(22, QStringLiteral("Zoo"), 20, 2));
    loadTested();
    // Device group page: row 0 of the new parent.
    model->dragInModRes(idx(grp(21)), idx(grp(20)));
    EXPECT_EQ(childNames(grp(20)), (QStringList{"Annex", "Zoo", "Lobby A1", "Lobby B2"}));
    EXPECT_EQ(grp(21)->getParentID(), 20u);
    // Never into its own subtree.
    model->dragInModRes(idx(grp(20)), idx(grp(21)));
    EXPECT_EQ(grp(20)->parentItem(), grp(2));
    // Channel-adding page: the name-sorted place.
    model->dragItemRes(idx(grp(22)), idx(grp(2)));
    EXPECT_EQ(childNames(grp(2)), (QStringList{"Lobby", "Zoo"}));
    model->dragItemRes(idx(grp(21)), idx(grp(2)));
    EXPECT_EQ(childNames(grp(2)), (QStringList{"Annex", "Lobby", "Zoo"}));
    // A group dropped on a channel is ignored there.
    model->dragItemRes(idx(grp(21)), idx(ch(301)));
    EXPECT_EQ(grp(21)->parentItem(), grp(2));
}

TEST_F(TreeDragTest, loaded_groups_are_indexed_by_name)
{
    env.storedGroups = {groupRow(1, "Devices", 0), groupRow(2, "Custom", 0, 10), groupRow(30, "b", 1),
                        groupRow(31, "a", 1), groupRow(32, "c", 1), groupRow(33, "a", 1)};
    load();
    EXPECT_EQ(childNames(grp(1)), (QStringList{"a", "a", "b", "c"}));
    EXPECT_EQ(grp(1)->childAt(0), grp(31)); // equal names keep key order
    // A group added at run time goes after the existing ones.
    auto *g = new kvGroupData;
    g->setTreeItemName("0 first");
    g->setParentID(1);
    ASSERT_TRUE(model->addGroup(g, true));
    EXPECT_EQ(grp(1)->lastChild(), g);
}

TEST_F(TreeDragTest, import_of_groups_devices_and_channels)
{
    loadTested();
    // The file: a group with a sub-group, one device for the sub-group, three
    // channels (one of a group that is not in the file).
    auto mkGroup = [](quint64 id, const QString &name, quint64 parent) {
        auto *g = new kvGroupData;
        g->setID(id);
        g->setTreeItemName(name);
        g->setParentID(parent);
        return g;
    };
    auto mkChannel = [](quint64 id, quint64 group, quint64 no) {
        auto *c = new kvChannelData;
        c->setID(id);
        c->setGroupID(group);
        c->setNO(no);
        c->setTreeItemName(QStringLiteral("imp%1").arg(id));
        return c;
    };
    // File IDs 5 and 100: the second equals the first new ID, which must not confuse the walk.
    model->importGroups().insert(5, mkGroup(5, "Site", 1));
    model->importGroups().insert(100, mkGroup(100, "Recorder", 5));
    model->importGroups().insert(77, mkGroup(77, "Orphan", 66));
    auto *dev = new DeviceIteminfo;
    KvDeviceRecord r;
    r.m_id = 9;
    r.m_groupId = 100;
    r.m_name = "Imported";
    dev->setStored(r);
    model->importDevices().insert(9, dev);
    model->importChannels().insert(1, mkChannel(1, 100, 0));
    model->importChannels().insert(2, mkChannel(2, 100, 1));
    model->importChannels().insert(3, mkChannel(3, 4242, 0));

    model->importDev();
    QCoreApplication::sendPostedEvents(model.get());

    EXPECT_EQ(env.jobs, (QStringList{"base", "Alarm"}));
    ASSERT_EQ(env.importedDevices.size(), 1);
    EXPECT_TRUE(env.importedDevices.first().second); // at most 30: log in at once
    EXPECT_EQ(env.staggered, 0);
    EXPECT_EQ(dev->stored().m_groupId, 101u);
    kvGroupData *site = grp(100);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->itemName(), QStringLiteral("Site"));
    EXPECT_EQ(site->parentItem(), grp(1));
    kvGroupData *recorder = grp(101);
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->parentItem(), site);
    EXPECT_EQ(childNames(recorder), (QStringList{"imp1", "imp2"}));
    EXPECT_EQ(ch(1000)->getDeviceID(), 500u);
    EXPECT_EQ(model->getChForID(1002, kvTreeModel::EveryChannel), nullptr); // only two were written
    EXPECT_EQ(env.channelRights, (QList<quint64>{1000, 1001}));
    EXPECT_TRUE(model->importGroups().isEmpty());
    EXPECT_TRUE(model->importChannels().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(TreeDragTest, import_of_many_devices_logs_in_later)
{
    load();
    auto *g = new kvGroupData;
    g->setID(5);
    g->setTreeItemName("Site");
    g->setParentID(1);
    model->importGroups().insert(5, g);
    for (quint64 i = 0; i < 31; ++i) {
        auto *sub = new kvGroupData;
        sub->setID(10 + i);
        sub->setTreeItemName(QStringLiteral("R%1").arg(i));
        sub->setParentID(5);
        model->importGroups().insert(10 + i, sub);
        auto *dev = new DeviceIteminfo;
        KvDeviceRecord r;
        r.m_groupId = 10 + i;
        dev->setStored(r);
        model->importDevices().insert(i + 1, dev);
    }
    model->importDev();
    QCoreApplication::sendPostedEvents(model.get());
    ASSERT_EQ(env.importedDevices.size(), 31);
    for (const auto &d : env.importedDevices)
        EXPECT_FALSE(d.second);
    EXPECT_EQ(env.staggered, 1);
}
