// The tree model's structure, its item-model contract while it changes, its
// roles, and the load and edit of groups and channels.
#include "tree_fixture.h"

#include <QLoggingCategory>
#include <QRegExp>

using namespace treetest;

namespace {
// Counts what QAbstractItemModelTester reports.
QStringList g_testerFindings;
// The handler that was active before, used to pass on unrelated messages and to be put back in
// TearDown.
QtMessageHandler g_previous = nullptr;

void collectTesterFindings(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    // The category may be null and is compared by content, not by pointer. Debug output of the
    // tester is not a finding and goes on to the previous handler, like messages of other
    // categories.
    if (ctx.category && QByteArray(ctx.category) == "qt.modeltest" && type != QtDebugMsg)
        g_testerFindings.append(msg);
    else if (g_previous)
        g_previous(type, ctx, msg);
}

class TreeModelTest : public TreeFixture {
protected:
    void SetUp() override
    {
        // The list is global, so findings of an earlier test must be dropped before this one
        // starts.
        g_testerFindings.clear();
        g_previous = qInstallMessageHandler(collectTesterFindings);
        TreeFixture::SetUp();
    }
    void TearDown() override
    {
        // The base class destroys the tester and the model while the collecting handler is still
        // in place, so findings made during destruction count too. Only then is the old handler
        // restored and the list judged.
        TreeFixture::TearDown();
        qInstallMessageHandler(g_previous);
        EXPECT_TRUE(g_testerFindings.isEmpty()) << g_testerFindings.join('\n').toStdString();
    }
};
} // namespace

// ---- nodes ----

TEST(TreeNodes, child_list_bounds_and_insertion)
{
    // The list grows to a, then a b, then c a b, which puts a on row 1. Positions outside 0 to 2
    // give null or false and change nothing.
    kvItemData parent;
    auto *a = new kvItemData;
    auto *b = new kvItemData;
    auto *c = new kvItemData;
    parent.appendChild(a);
    parent.insertChild(b, 99); // past the end appends
    parent.insertChild(c, 0);
    EXPECT_EQ(parent.childCount(), 3);
    EXPECT_EQ(parent.childAt(0), c);
    EXPECT_EQ(parent.childAt(2), b);
    EXPECT_EQ(parent.childAt(-1), nullptr);
    EXPECT_EQ(parent.childAt(3), nullptr);
    EXPECT_FALSE(parent.removeAt(3));
    EXPECT_FALSE(parent.removeAt(-1));
    parent.deleteAt(7);
    EXPECT_EQ(parent.childCount(), 3);
    EXPECT_EQ(a->row(), 1);
    EXPECT_EQ(a->parent(), &parent);
    EXPECT_EQ(a->parentItem(), &parent);
    // Takes b out without destroying it: its parent becomes null and the caller owns it again,
    // hence the delete below.
    parent.removeLastChild();
    EXPECT_EQ(b->parent(), nullptr);
    delete b;
    EXPECT_EQ(parent.childCount(), 2);
}

// A node's row is kept with the node and checked against the list before it
// is believed: after insertions in front, removals, moves and a list set
// whole, every child still answers its own place, and a node that left
// answers none.
TEST(TreeNodes, rows_follow_every_change_of_the_child_list)
{
    kvItemData parent;
    QList<kvItemData *> nodes;
    for (int i = 0; i < 8; ++i) {
        nodes << new kvItemData;
        parent.appendChild(nodes.last());
    }
    // Asks both ways, the parent's indexOf and the node's own row(), since a stale kept row could
    // show in either.
    auto rowsRight = [&] {
        for (int r = 0; r < parent.childCount(); ++r)
            if (parent.indexOf(parent.childAt(r)) != r || parent.childAt(r)->row() != r)
                return false;
        return true;
    };
    ASSERT_TRUE(rowsRight());
    auto *front = new kvItemData;
    // One node in front shifts all others, so the last of the eight moves from row 7 to row 8.
    parent.insertChild(front, 0);
    EXPECT_EQ(nodes.at(7)->row(), 8);
    EXPECT_TRUE(rowsRight());
    // removeOne detaches without deleting; the node is put back further down. The list is now
    // front, 0, 1, 3 and so on, which leaves node 3 on row 3.
    ASSERT_TRUE(parent.removeOne(nodes.at(2)));
    EXPECT_EQ(parent.indexOf(nodes.at(2)), -1) << "a node taken out has no row";
    EXPECT_EQ(nodes.at(3)->row(), 3);
    EXPECT_TRUE(rowsRight());
    parent.deleteAt(0);
    EXPECT_EQ(nodes.at(0)->row(), 0);
    EXPECT_TRUE(rowsRight());
    // The list was 0, 1, 3, 4, 5, 6, 7; node 2 enters at row 4, between nodes 4 and 5.
    parent.insertChild(nodes.at(2), 4);
    EXPECT_EQ(nodes.at(2)->row(), 4);
    EXPECT_TRUE(rowsRight());
    kvItemData other;
    EXPECT_EQ(other.indexOf(nodes.at(1)), -1) << "a node of another parent has no row here";
    EXPECT_EQ(nodes.at(1)->row(), 1);
}

TEST(TreeNodes, sorted_position_puts_groups_before_channels)
{
    FakeEnv env;
    // No fixture here, so the test installs the fake itself and must take it out before the local
    // object goes out of scope.
    kvTreeEnv::install(&env);
    kvGroupData parent;
    auto *ga = new kvGroupData;
    ga->setTreeItemName("alpha");
    auto *gc = new kvGroupData;
    gc->setTreeItemName("charlie");
    auto *ch = new kvChannelData;
    parent.appendChild(ga);
    parent.appendChild(gc);
    parent.appendChild(ch);
    kvGroupData bravo;
    bravo.setTreeItemName("bravo");
    kvGroupData zulu;
    zulu.setTreeItemName("zulu");
    kvChannelData second;
    second.setSortKey(5);
    kvGroupData empty;
    // The parent holds alpha, charlie and one channel. Bravo sorts between the two groups (1),
    // zulu after charlie but ahead of the channel (2), and a channel with sort key 5 behind the
    // channel that has the default key (3).
    EXPECT_EQ(empty.searchInsertPos(&bravo), 0);
    EXPECT_EQ(parent.searchInsertPos(&bravo), 1);
    EXPECT_EQ(parent.searchInsertPos(&zulu), 2); // after the groups, before the channel
    EXPECT_EQ(parent.searchInsertPos(&second), 3);
    kvTreeEnv::install(nullptr);
}

TEST(TreeNodes, check_states_default_and_width)
{
    kvItemData n;
    EXPECT_EQ(n.checkState(kvTree::AlarmLinkRightRole), 2);
    EXPECT_EQ(n.checkState(kvTree::RightsRole), 0);
    // Only the low 16 bits are kept: 0x10002 loses its upper part and reads back as 2.
    n.setCheckState(kvTree::PlaybackRole, 0x10002);
    EXPECT_EQ(n.checkState(kvTree::PlaybackRole), 2); // 16-bit field
    n.setCheckState(kvTree::PlaybackByProgramRole, 0);
    EXPECT_EQ(n.checkState(kvTree::PlaybackRole), 0); // the same field
    EXPECT_EQ(n.getTreeItemType(), 1);
    EXPECT_EQ(n.itemName(), QStringLiteral("init_root"));
    EXPECT_EQ(n.getAlarmStrategyID(), -1);
}

TEST_F(TreeModelTest, fish_mode_writes_only_on_change)
{
    load();
    kvChannelData *c = ch(101);
    // 41 is the value a freshly loaded channel already holds, so setting it writes no row. The 3
    // and the 4 are changes and cost one write each, while the local playback mode is again set to
    // its present 41: two writes in all.
    c->setPreviewFishMode(41);
    EXPECT_EQ(env.modChannelCalls, 0);
    c->setPreviewFishMode(3);
    c->setPlayBackFishMode(4);
    c->setLocalPlayBackFishMode(41);
    EXPECT_EQ(env.modChannelCalls, 2);
}

TEST_F(TreeModelTest, name_limit_of_channels)
{
    load();
    // Channel 301 sits in a custom group, where the name has no device limit and -1 is the answer.
    // Passing true asks the device all the same and gets the fake's 24.
    EXPECT_EQ(ch(301)->getChnLimitNum(false), -1); // custom group
    EXPECT_EQ(ch(301)->getChnLimitNum(true), 24);  // asks the device
    EXPECT_EQ(ch(101)->getChnLimitNum(false), 24);
}

// ---- load ----

TEST_F(TreeModelTest, load_builds_sorted_tree_and_maps)
{
    // ID 12 is higher than 10 and 11 while the name sorts first, so the order expected below can
    // only come from sorting by name.
    env.storedGroups.append(groupRow(12, QStringLiteral("AAA"), 1));
    // Group 77 has no row, and group 1 in the next line is the device root; neither channel may
    // end up in the tree.
    env.storedChannels.append(channelRow(999, QStringLiteral("orphan"), 77, 1, 3));
    env.storedChannels.append(channelRow(998, QStringLiteral("in root"), 1, 1, 3));
    loadTested();
    ASSERT_FALSE(model->isTreePending());
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->columnCount(), 1);
    EXPECT_EQ(model->objectTypeFromIndex(QModelIndex()), 9);
    kvGroupData *devRoot = grp(1);
    EXPECT_EQ(devRoot->getTreeItemType(), kvTree::DeviceRoot);
    EXPECT_EQ(grp(2)->getTreeItemType(), kvTree::CustomRoot);
    // The stored name "Custom" is replaced by a text from the environment.
    EXPECT_EQ(grp(2)->itemName(), QStringLiteral("T1721"));
    EXPECT_EQ(childNames(devRoot), (QStringList{"AAA", "NVR-A", "NVR-B"})); // name order, not ID order
    EXPECT_EQ(childNames(grp(10)), (QStringList{"A1", "A2", "A3", "A4"}));
    // A channel whose group is unknown is in the map, not in the tree; group 1 shows no channels.
    ASSERT_NE(ch(999), nullptr);
    EXPECT_EQ(ch(999)->parent(), nullptr);
    EXPECT_EQ(ch(998)->parent(), nullptr);
    EXPECT_FALSE(ch(101)->getHasRecord());
    QList<kvChannelData *> placed;
    // Asks for device 1, NO 0, which is placed twice: as 101 in the device group and as 301 in the
    // lobby. The two extra rows use NO 3 and do not count.
    model->getChsForDev(1, placed, 0, kvTreeModel::EveryChannel);
    EXPECT_EQ(placed.size(), 2); // device group and custom group
}

TEST_F(TreeModelTest, load_without_group_two_stays_pending)
{
    // Position 1 in storedGroups is the row of group 2. Without it the load stops early: the
    // device root is there, but its groups are not hung below it.
    env.storedGroups.removeAt(1);
    load();
    EXPECT_TRUE(model->isTreePending());
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(grp(1)->childCount(), 0);
}

TEST_F(TreeModelTest, tolva_edition_renames_root_and_limits_names)
{
    // Set before the load, as the root's name is checked straight after it. The edition lowers the
    // limit to 16 for groups and channels alike; without it the same group answers 31 and the
    // channel 24.
    env.ed.tolva = true;
    load();
    EXPECT_EQ(grp(1)->itemName(), QStringLiteral("T2624"));
    EXPECT_EQ(model->data(idx(grp(10)), kvTree::NameLimitRole).toInt(), 16);
    EXPECT_EQ(model->data(idx(ch(101)), kvTree::NameLimitRole).toInt(), 16);
}

// ---- roles ----

TEST_F(TreeModelTest, role_answers)
{
    load();
    const QModelIndex g = idx(grp(10));
    const QModelIndex c = idx(ch(101));
    const QModelIndex root = idx(grp(1));
    const QString unshow = QStringLiteral("UnShowCheckBox");
    // Each row is one question to data() and the answer it must give; a new role can be covered by
    // adding a row.
    struct Row {
        QModelIndex index;
        int role;
        QVariant expected;
    };
    // Where an item has no check box for a role, the answer is the text "UnShowCheckBox" in place
    // of a number, so a reader of these roles has to expect both types.
    const Row rows[] = {
        {g, kvTree::PlaybackRole, unshow},
        {c, kvTree::PlaybackRole, 0},
        {root, kvTree::FaceDevRole, unshow},
        {c, kvTree::FaceDevRole, 0},
        {g, kvTree::FaceDevRole, 0},
        {root, kvTree::AlarmConfigRole, 0},
        {root, kvTree::AlarmLinkRightRole, unshow},
        {c, kvTree::AlarmLinkRightRole, 2},
        {g, kvTree::NameLimitRole, 31},
        {idx(ch(301)), kvTree::NameLimitRole, -1},
        {c, kvTree::NameLimitRole, 24},
        {c, kvTree::ListHoverIntRole, -1},
        {c, kvTree::DropTargetRole, QVariant()},
        {c, Qt::DisplayRole, QStringLiteral("A1")},
        {c, kvTree::SpeakerNameRole, QString()},
        {c, Qt::UserRole + 200, QVariant()},
    };
    for (const Row &r : rows)
        EXPECT_EQ(model->data(r.index, r.role), r.expected) << "role " << r.role;
    // The mark belongs to one index: the channel now answers true, while its group still answers
    // with an invalid value and not with false.
    model->setDropTarget(c, true);
    EXPECT_EQ(model->data(c, kvTree::DropTargetRole), QVariant(true));
    EXPECT_EQ(model->data(g, kvTree::DropTargetRole), QVariant());
    EXPECT_EQ(model->data(c, Qt::ToolTipRole).toString(), QStringLiteral("A1"));
    EXPECT_EQ(model->data(g, Qt::ToolTipRole).toString(), QStringLiteral("NVR-A\nT566 T1185\nT722 "));
}

TEST_F(TreeModelTest, disabled_items_have_no_flags)
{
    load();
    EXPECT_TRUE(model->flags(idx(ch(101))) & Qt::ItemIsUserCheckable);
    // One switch for the whole model: it takes the flags from the root as well as from the
    // channels.
    model->SetItemDisable(true);
    EXPECT_EQ(model->flags(idx(ch(101))), Qt::NoItemFlags);
    EXPECT_EQ(model->flags(idx(grp(1))), Qt::NoItemFlags);
}

// ---- edits under the model tester ----

TEST_F(TreeModelTest, edits_keep_the_item_model_contract)
{
    loadTested();
    // Add a custom group and a channel placement.
    auto *g = new kvGroupData;
    // Parent 2 is the custom root and type 2 the kind of a custom group, the same as the stored
    // "Lobby".
    g->setTreeItemName("Yard");
    g->setParentID(2);
    g->setGroupType(2);
    ASSERT_TRUE(model->addGroup(g, true));
    EXPECT_EQ(g->getID(), 100u);
    EXPECT_EQ(g->parentItem(), grp(2));
    auto *c = new kvChannelData;
    c->setTreeItemName("Yard cam");
    // The group's ID is known only after addGroup has succeeded and the table has given out 100;
    // read earlier, it would tie the channel to the wrong group.
    c->setGroupID(g->getID());
    c->setDeviceID(2);
    c->setNO(0);
    ASSERT_TRUE(model->addChannel(c, true));
    EXPECT_EQ(model->getChForID(c->getID(), kvTreeModel::EveryChannel), c);

    // Move the channel into the lobby, after its first channel, and back to the top of Yard.
    model->dragInModRes(idx(c), idx(ch(301)));
    // Dropped on a channel, the dragged one lands right behind it. The place is kept as chosen and
    // not sorted by name, and the stored group ID follows to 20.
    EXPECT_EQ(childNames(grp(20)), (QStringList{"Lobby A1", "Yard cam", "Lobby B2"}));
    EXPECT_EQ(c->getGroupID(), 20u);
    model->dragInModRes(idx(c), idx(g));
    EXPECT_EQ(g->childAt(0), c);

    // Rename through the edit role.
    QSignalSpy closed(model.get(), &kvTreeModel::closeEdit);
    // The view's editor is closed by a signal from the model, so one rename must send closeEdit
    // exactly once.
    EXPECT_TRUE(model->setData(idx(c), QStringLiteral("Gate"), Qt::EditRole));
    EXPECT_EQ(c->itemName(), QStringLiteral("Gate"));
    EXPECT_EQ(closed.count(), 1);

    // Move a group under another and delete channels and groups.
    model->dragInModRes(idx(g), idx(grp(20)));
    // A group dropped on a group becomes its first child, ahead of the channels already there.
    EXPECT_EQ(grp(20)->childAt(0), g);
    // Read before the deletion, after which c must no longer be used.
    const quint64 cid = c->getID();
    model->delChannel(cid);
    EXPECT_EQ(model->getChForID(cid, kvTreeModel::EveryChannel), nullptr);
    model->delGroup(g->getID());
    EXPECT_EQ(model->getGroupByGrpID(100), nullptr);
    model->delChannels({201, 202}, nullptr);
    EXPECT_EQ(grp(11)->childCount(), 0);
    // 1000 is the ID the table gave to "Yard cam". It comes first from delChannel, then 201 and
    // 202 from the bulk call; the deleted group was empty by then and adds no channel row.
    EXPECT_EQ(env.deletedChannelRows, (QList<quint64>{1000, 201, 202}));
}

TEST_F(TreeModelTest, failed_writes_leave_the_tree_unchanged)
{
    load();
    env.failAddGroup = true;
    auto *g = new kvGroupData;
    g->setParentID(2);
    EXPECT_FALSE(model->addGroup(g, true));
    EXPECT_EQ(grp(2)->childCount(), 1);
    // A group that addGroup refused was not taken over by the model, so the caller still has to
    // free it.
    delete g;
    env.failAddChannel = true;
    kvChannelData c;
    c.setGroupID(10);
    EXPECT_FALSE(model->addChannel(&c, true));
    // Switched back on so that the next call gets past the table and fails for the other reason,
    // the missing group 4242.
    env.failAddChannel = false;
    kvChannelData lost;
    lost.setGroupID(4242);
    EXPECT_FALSE(model->addChannel(&lost, true)); // row written, group missing
    EXPECT_EQ(grp(10)->childCount(), 4);
}

TEST_F(TreeModelTest, deleting_a_channel_clears_every_selection)
{
    load();
    // Each of the four roles puts the channel into a selection list of its own. A deletion that
    // forgot one of them would leave a pointer to a deleted channel there.
    ASSERT_TRUE(model->setData(idx(ch(101)), 2, kvTree::PlaybackRole));
    ASSERT_TRUE(model->setData(idx(ch(101)), 2, kvTree::EventPlaybackRole));
    ASSERT_TRUE(model->setData(idx(ch(101)), 2, kvTree::LogSearchRole));
    ASSERT_TRUE(model->setData(idx(ch(101)), 2, kvTree::LocalPlaybackRole));
    // The spy has to exist before the deletion, as it sees only signals sent after it was made.
    QSignalSpy hot(model.get(), &kvTreeModel::deleteItemForhotSpotDeleted);
    model->delChannel(101);
    EXPECT_TRUE(model->playbackList().isEmpty());
    EXPECT_TRUE(model->eventList().isEmpty());
    EXPECT_TRUE(model->logSearchList().isEmpty());
    EXPECT_TRUE(model->localPlaybackList().isEmpty());
    ASSERT_EQ(hot.count(), 1);
    EXPECT_EQ(hot.at(0).at(0).toInt(), 0);
    EXPECT_EQ(hot.at(0).at(1).toULongLong(), 101u);
    // Device 1, NO 0: the channel's number is given back to the device, next to stopping its local
    // recording and writing the log entry.
    EXPECT_EQ(env.released, (QList<QPair<quint64, quint64>>{{1, 0}}));
    EXPECT_EQ(env.stoppedRecords, QList<quint64>{101});
    EXPECT_TRUE(env.log.contains("c2:101"));
    // An unknown ID deletes the row only.
    env.log.clear();
    model->delChannel(5555);
    EXPECT_TRUE(env.log.isEmpty());
    EXPECT_TRUE(env.deletedChannelRows.contains(5555));
}

TEST_F(TreeModelTest, channel_count_change_and_device_deletion)
{
    loadTested();
    // Reduces device 1 to two channels: 103 and 104 go, and the returned map has the remaining
    // numbers 0 and 1 as keys. Placement 301 survives because its NO is 0.
    QMap<int, bool> kept = model->updateChannels(1, 2);
    EXPECT_EQ(kept.keys(), (QList<int>{0, 1}));
    EXPECT_EQ(grp(10)->childCount(), 2);
    EXPECT_EQ(model->updateChannels(2, 0), (QMap<int, bool>()));
    EXPECT_EQ(grp(11)->childCount(), 0);
    EXPECT_EQ(ch(302), nullptr); // custom placement went as well

    // Delete device 1 the device model's way.
    model->clearCollectedGroupIds();
    model->getAllGroupID(10);
    EXPECT_EQ(model->collectedGroupIds().keys(), QList<quint64>{10});
    model->updateChkchs(1);
    QList<quint64> gone;
    // Removes the channels inside the collected groups and fills gone, which the call by device ID
    // below takes as input. The two calls must stay in this order.
    model->delChnByGroupID(gone, model->collectedGroupIds().keys());
    // Made after the deletion by group, so it counts only what the deletion by device sends.
    // Channels 101 and 102 have already gone with group 10.
    QSignalSpy devGone(model.get(), &kvTreeModel::delDevByIDSig);
    model->delChnByDevID(1, gone);
    EXPECT_EQ(devGone.count(), 1); // the custom placement 301
    model->Synctogroup(1);
    model->delGroup(10, true);
    EXPECT_EQ(ch(301), nullptr);
    EXPECT_EQ(grp(10), nullptr);
    EXPECT_EQ(childNames(grp(1)), QStringList{"NVR-B"});
}

TEST_F(TreeModelTest, source_tree_of_the_channel_adding_page)
{
    loadTested();
    // Adds a node per device beside the two roots, which makes four top-level rows. The children
    // come from the device's channel count of 4, and they carry default names, so the third reads
    // "CH3" and not the stored "A3".
    model->initDeviceModel();
    ASSERT_EQ(model->deviceNodes().size(), 2);
    kvGroupData *node = model->deviceNodes().value(1);
    EXPECT_EQ(node->getTreeItemType(), kvTree::SourceDevice);
    EXPECT_EQ(node->childCount(), 4);
    EXPECT_EQ(node->childAt(2)->itemName(), QStringLiteral("CH3"));
    model->initDeviceModel(); // only devices without a node are added
    EXPECT_EQ(model->rowCount(), 4);
    QList<kvChannelData *> others;
    // The expected list is gathered before device 1 is taken out, because its order is part of
    // what is checked afterwards.
    for (kvChannelData *c : model->deviceChannels())
        if (c->getDeviceID() != 1)
            others << c;
    ASSERT_FALSE(others.isEmpty());
    // Removes the source node of device 1, so four rows become three; the next initDeviceModel
    // finds the device without a node and adds it again.
    model->Synctogroup(1);
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->deviceChannels(), others) << "the other devices' channels stay, in their order";
    model->initDeviceModel(); // the device gets a new node
    EXPECT_EQ(model->rowCount(), 4);
}

TEST_F(TreeModelTest, collections_by_kind)
{
    env.addDevice(3, 12, QStringLiteral("Switch"), 7);
    env.storedGroups.append(groupRow(12, QStringLiteral("Switch"), 1));
    env.storedChannels.append(channelRow(401, QStringLiteral("port"), 12, 3, 0));
    load();
    QList<kvChannelData *> out;
    // -1 stands for any channel number. Type 7 is a kind of device whose channels EveryChannel
    // includes and AllChannels leaves out, which the next query shows.
    model->getChsForDev(3, out, -1, kvTreeModel::EveryChannel);
    EXPECT_EQ(out.size(), 1);
    out.clear();
    model->getChsForDev(3, out, -1, kvTreeModel::AllChannels);
    EXPECT_TRUE(out.isEmpty());
    // EveryChannel gives an empty list here, though getChsForDev accepts it; callers that want the
    // whole tree have to pass AllChannels.
    EXPECT_EQ(model->getAllChannel(kvTreeModel::EveryChannel).size(), 0);
    // Four channels of device 1, two of device 2 and the two placements in the lobby. Below the
    // device root the placements drop out, which leaves 6.
    EXPECT_EQ(model->getAllChannel(kvTreeModel::AllChannels).size(), 8);
    EXPECT_EQ(model->getAllChannel(kvTreeModel::CustomGroupChs).size(), 2);
    EXPECT_EQ(model->getAllChannel(grp(1), kvTreeModel::AllChannels).size(), 6);
    EXPECT_EQ(model->getChannelbyDevID(1).size(), 4);
    // The last argument chooses between custom placements (true) and device groups (false). NO 3
    // has no custom placement, so true gives null and false finds 104; NO 0 with true finds 301.
    EXPECT_EQ(model->getChByDevIDChn(1, 3, true), nullptr);
    EXPECT_EQ(model->getChByDevIDChn(1, 3, false), ch(104));
    EXPECT_EQ(model->getChByDevIDChn(1, 0, true), ch(301));
    EXPECT_EQ(model->getChForID(301, kvTreeModel::DeviceGroupChs), nullptr);
    EXPECT_EQ(model->getChForID(301, kvTreeModel::CustomGroupChs), ch(301));
    EXPECT_EQ(model->getChForID(401, kvTreeModel::AllChannels), nullptr);
}

TEST_F(TreeModelTest, group_filter_hides_switch_and_speaker_groups)
{
    env.addDevice(3, 12, QStringLiteral("Switch"), 7);
    env.addDevice(4, 13, QStringLiteral("Speaker"), 1000);
    env.storedGroups.append(groupRow(12, QStringLiteral("Switch"), 1));
    env.storedGroups.append(groupRow(13, QStringLiteral("Speaker"), 1));
    load();
    const QRegExp any(QStringLiteral(""));
    // Runs through all kinds from 0 to 23. The switch group must stay hidden in each of them, the
    // speaker group in each but kind 20, which is checked after the loop.
    for (int kind = 0; kind <= 23; ++kind) {
        EXPECT_FALSE(grp(12)->compare(any, kind)) << kind;
        if (kind != 20) {
            EXPECT_FALSE(grp(13)->compare(any, kind)) << kind;
        }
    }
    EXPECT_TRUE(grp(13)->compare(any, 20));
    EXPECT_TRUE(grp(10)->compare(any, 0));
    EXPECT_FALSE(grp(10)->compare(QRegExp("zzz"), 0));
    EXPECT_FALSE(grp(20)->compare(any, 0)); // custom groups are hidden outside kind 13
    // A channel without group is hidden by the group-bound kinds.
    kvChannelData loose;
    // Device 1 exists and is on line, so for the kinds in the loop it is the missing group 4242
    // that matters.
    loose.setDeviceID(1);
    loose.setGroupID(4242);
    for (int kind : {5, 6, 8, 9, 10, 11, 17})
        EXPECT_FALSE(loose.compare(any, kind)) << kind;
    EXPECT_FALSE(loose.compare(any, 15));
    EXPECT_TRUE(ch(101)->compare(any, 0));
}

TEST_F(TreeModelTest, deleting_channels_gives_the_numbers_back_only_with_the_binding)
{
    load();
    // delChannels removes the node and the row but leaves the number taken on the device, so
    // released stays empty.
    model->delChannels({201}, nullptr);
    EXPECT_TRUE(env.released.isEmpty());
    EXPECT_EQ(model->getChForID(201, kvTreeModel::EveryChannel), nullptr);
    // Channel 202 is device 2, NO 1, which is the pair given back. For 4242 there is no channel to
    // release, yet the deletion of its row is still asked for, so it appears in the list of
    // deleted rows.
    model->delChannelsBindInfo({202, 4242}, nullptr);
    EXPECT_EQ(env.released, (QList<QPair<quint64, quint64>>{{2, 1}}));
    EXPECT_EQ(model->getChForID(202, kvTreeModel::EveryChannel), nullptr);
    EXPECT_EQ(env.deletedChannelRows, (QList<quint64>{201, 202, 4242}));
}
