// Group and channel dialogs: the name rules of Widget_Group_Add, the custom
// channel groups tab (check boxes, export, completion), the import channels
// dialog with its destination tree, and the channel plan list.
#include "CustomGroupWidget.h"
#include "DeviceAddAids.h"
#include "KvAlarmConfigDelege.h"
#include "KvClientSvgPushBtn.h"
#include "KvCustomChannelPlanList.h"
#include "KvEquipmentmanagement.h"
#include "KvPlayBackModelDelege.h"
#include "KvRoleCheckDelegate.h"
#include "KvTreeView.h"
#include "QDataBaseEvent.h"
#include "Widget_Group_Add.h"
#include "kvDevTreeView.h"
#include "kvTreeEnv.h"
#include "kvTreeModelProxy.h"
#include "kvaddChannelTreeView.h"
#include "widget_channel_add.h"
#include "widget_device_group.h"
#include "KvToolTipClear.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QEnterEvent>
#include <QMimeData>
#include <QRegExp>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTest>

#include <functional>

namespace {

// Centre of the check indicator of a row as the view's style places it.
QPoint checkBoxCentre(QAbstractItemView &view, const QModelIndex &index)
{
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.rect = view.visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.widget = &view;
    return view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view).center();
}

// A profile with devices added through the pipeline, the custom-group root
// (ID 2) and groups made on the tree.
class GroupsTest : public PipelineTest {
protected:
    void TearDown() override
    {
        settings()->isNormal = false; // the custom-group edition some tests choose
        PipelineTest::TearDown();
    }
    DeviceIteminfo *pipelineDevice(widget_device_table &tab, const QString &name, int channels)
    {
        auto *device = new DeviceIteminfo(true, nullptr);
        device->m_name = name;
        device->m_address = QStringLiteral("127.0.0.%1").arg(60 + model->devices().size());
        device->m_channelNum = channels;
        tab.addDeviceItem(device);
        tab.insertPending();
        if (!waitDone(tab))
            return nullptr;
        device->m_devType = 1; // typed as after its login: the tree lists its channels
        return device;
    }
    // Before any device: its row takes ID 2 in base.db as in the template.
    kvGroupData *addCustomRoot()
    {
        bool stored = false;
        DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([&stored](kvDataBase *db) {
            KvGroupRecord row;
            row.m_name = QStringLiteral("custom");
            row.m_parentId = 0;
            stored = kvgroupTable::addGroup(row, db) && row.m_id == 2;
        });
        if (!stored)
            return nullptr;
        auto *root = new kvGroupData();
        root->setID(2);
        root->setParentID(0);
        root->setTreeItemName(LoadStringFromID(1721));
        root->setTreeItemType(kvTree::CustomRoot);
        tree->addGroup(root, false);
        tree->InitRootChild(root);
        return root;
    }
    kvGroupData *addGroup(const QString &name, quint64 parent, int groupType)
    {
        auto *group = new kvGroupData();
        group->setTreeItemName(name);
        group->setParentID(parent);
        group->setGroupType(groupType);
        group->setStatus(0);
        if (!tree->addGroup(group, true)) {
            delete group;
            return nullptr;
        }
        return group;
    }
    QList<kvChannelData *> channelsOf(const kvItemData *group) const
    {
        QList<kvChannelData *> out;
        for (kvItemData *child : group->children())
            if (auto *c = qobject_cast<kvChannelData *>(child))
                out << c;
        return out;
    }
    // The custom-group root, device "Hall" with two channels and the custom
    // group "Custom A".
    void customProfile(widget_device_table &tab)
    {
        ASSERT_NE(addCustomRoot(), nullptr);
        hall = pipelineDevice(tab, QStringLiteral("Hall"), 2);
        ASSERT_NE(hall, nullptr);
        custom = addGroup(QStringLiteral("Custom A"), 2, 2);
        ASSERT_NE(custom, nullptr);
    }
    QStringList channelRows(quint64 groupId) const
    {
        return rows(QStringLiteral("SELECT ID, Name, DeviceID, NO FROM TGroupChannel WHERE GroupID = %1 ORDER BY NO")
                        .arg(groupId));
    }
    DeviceIteminfo *hall = nullptr;
    kvGroupData *custom = nullptr;
};

} // namespace

TEST_F(DeviceAddTest, group_name_rules)
{
    struct Case {
        const char *typed;
        QStringList inUse;
        int tip; // 0: accepted
    };
    const QList<Case> cases{{"", {}, 600},
                            {"Lobby", {"Lobby"}, 601},
                            {"lobby", {"Lobby"}, 0},  // letter case differs
                            {"Lobby ", {"Lobby"}, 0}, // trailing blank differs
                            {"Any name at all, even a long one with ' and \"", {}, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        kvtest::clearToolTip();
        Widget_Group_Add dialog(c.inUse);
        dialog.show();
        dialog.setGroupName(QString::fromUtf8(c.typed), LoadStringFromID(2112), false);
        EXPECT_EQ(dialog.m_btnAdd->text(), LoadStringFromID(2112));
        QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
        dialog.m_btnAdd->click();
        if (c.tip) {
            EXPECT_TRUE(done.isEmpty());
            EXPECT_EQ(QToolTip::text(), LoadStringFromID(c.tip));
        } else {
            ASSERT_EQ(done.size(), 1);
            EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultAccepted);
            EXPECT_EQ(dialog.getGroupName(), QString::fromUtf8(c.typed)); // as typed, not trimmed
        }
    }
    Widget_Group_Add dialog({});
    dialog.setGroupName(LoadStringFromID(503), LoadStringFromID(720), true);
    save(dialog, "group_add_dialog");
    QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
    dialog.m_btnCancel->click();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultCancelled);
}

TEST_F(PipelineTest, custom_group_tab_adds_exported_channels_with_their_alarm_configuration)
{
    widget_device_table tab(nullptr, model.get());
    auto *device = new DeviceIteminfo(true, nullptr);
    device->m_name = QStringLiteral("Hall");
    device->m_address = QStringLiteral("127.0.0.60");
    device->m_channelNum = 2;
    tab.addDeviceItem(device);
    tab.insertPending();
    ASSERT_TRUE(waitDone(tab));
    {
        QMutexLocker lock(&hooks.mutex);
        hooks.calls = 0;
        hooks.channelIds.clear();
    }
    CustomGroupWidget page;
    page.resize(900, 500);
    save(page, "custom_group_tab");
    EXPECT_EQ(page.chk_group->text(), LoadStringFromID(1797));
    EXPECT_FALSE(page.m_FilterDev->isVisible());
    // Nothing exported yet: the completion adds nothing, writes an empty
    // alarm job and says so.
    hideMessage();
    QDataBaseEvent done(int(CustomEventType::ChannelsLoaded), DBOperationCode::AddSeveral, true, nullptr);
    QCoreApplication::sendEvent(&page, &done);
    ASSERT_NE(Msg()->popup(), nullptr);
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(1798));
    ASSERT_TRUE(kvtest::waitUntil([&] { QMutexLocker lock(&hooks.mutex); return hooks.calls == 1; }, 5000));
    hideMessage();
    // Another operation (channels deleted) only ends the wait.
    QDataBaseEvent deleted(int(CustomEventType::ChannelsLoaded), DBOperationCode::Delete, true, nullptr);
    QCoreApplication::sendEvent(&page, &deleted);
    EXPECT_EQ(lastMessage(), QString());
}

TEST_F(DeviceAddTest, channel_plan_list_rows)
{
    std::vector<std::unique_ptr<kvChannelData>> channels;
    QList<kvChannelData *> list;
    for (int i = 0; i < 3; ++i) {
        channels.push_back(std::make_unique<kvChannelData>());
        channels.back()->setID(quint64(10 + i));
        channels.back()->setTreeItemName(QStringLiteral("Ch %1").arg(i + 1));
        list << channels.back().get();
    }
    KvCustomChannelPlanList plans;
    plans.resize(260, 160);
    plans.addItemList(list.mid(0, 2), true);
    plans.addItemList(list.mid(2), false); // appended after the others
    ASSERT_EQ(plans.count(), 3);
    auto rowAt = [&](int i) { return qobject_cast<KvCustomChannelListItem *>(plans.itemWidget(plans.item(i))); };
    EXPECT_EQ(rowAt(2)->m_pLabName->text(), QStringLiteral("Ch 3"));
    EXPECT_EQ(plans.item(0)->sizeHint().height(), KvCustomChannelPlanList::kRowHeight);
    KvCustomChannelListItem *all = plans.addCruisePlanItemSub(QStringLiteral("ignored"), false);
    EXPECT_EQ(all->m_pLabName->text(), QStringLiteral("All"));
    save(plans, "channel_plan_list");

    // Hover shows a row's buttons; leaving hides them.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(rowAt(0), &enter);
    EXPECT_TRUE(rowAt(0)->m_pbtnModify->isVisibleTo(rowAt(0)));
    // Both buttons draw one 20 x 20 state of their theme picture, not the
    // empty face of a button whose picture did not load.
    plans.show();
    auto *unloaded = new KvClientSvgPushBtn(rowAt(0));
    unloaded->setFixedSize(20, 20);
    unloaded->LoadImagePath(QStringLiteral("Equipmentmanagement/Edit"), QString(), 4, 2);
    const QImage empty = unloaded->grab().toImage();
    delete unloaded;
    for (KvClientSvgPushBtn *button : {rowAt(0)->m_pbtnModify, rowAt(0)->m_pbtndelete}) {
        EXPECT_EQ(button->tileSize(), QSizeF(20, 20));
        EXPECT_NE(button->grab().toImage(), empty) << "a button without its picture";
    }
    save(plans, "channel_plan_list_hover");
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(rowAt(0), &leave);
    EXPECT_FALSE(rowAt(0)->m_pbtnModify->isVisibleTo(rowAt(0)));

    QList<quint64> ids;
    plans.DelSelChannelList(ids); // nothing ticked
    EXPECT_TRUE(ids.isEmpty());
    EXPECT_EQ(plans.count(), 4);
    QSignalSpy states(&plans, &KvCustomChannelPlanList::StateChangeReq);
    rowAt(1)->setCheckBoxState(true);
    EXPECT_EQ(states.size(), 1);
    plans.DelSelChannelList(ids);
    EXPECT_EQ(ids, QList<quint64>{11});
    EXPECT_EQ(plans.count(), 3);
    plans.setSelStatus(true);
    plans.DelSelChannelList(ids);
    std::sort(ids.begin() + 1, ids.end());
    EXPECT_EQ(ids, (QList<quint64>{11, 10, 12}));
    EXPECT_EQ(plans.count(), 1); // the "All" row is no channel row
}

// ---- check boxes of the device trees ---------------------------------------------------------

TEST_F(DeviceAddTest, check_box_delegate_toggles_on_a_left_press_inside_the_box_only)
{
    struct Case {
        const char *what;
        QVariant state;
        QEvent::Type type;
        Qt::MouseButton button;
        bool inside;
        bool handled;
        QVariant after;
    };
    const QVariant none = QString::fromLatin1(kvTree::kUnShowCheckBox);
    const QList<Case> cases{
        {"press ticks", 0, QEvent::MouseButtonPress, Qt::LeftButton, true, true, 2},
        {"press ticks a partial", 1, QEvent::MouseButtonPress, Qt::LeftButton, true, true, 2},
        {"press unticks", 2, QEvent::MouseButtonPress, Qt::LeftButton, true, true, 0},
        {"double click toggles", 2, QEvent::MouseButtonDblClick, Qt::LeftButton, true, true, 0},
        {"release is consumed", 0, QEvent::MouseButtonRelease, Qt::LeftButton, true, true, 0},
        {"right button", 0, QEvent::MouseButtonPress, Qt::RightButton, true, false, 0},
        {"outside the box", 0, QEvent::MouseButtonPress, Qt::LeftButton, false, false, 0},
        {"key press is consumed", 0, QEvent::KeyPress, Qt::NoButton, true, true, 0},
        {"stored state above checked", 3, QEvent::MouseButtonPress, Qt::LeftButton, true, true, 3},
        {"row without a box", none, QEvent::MouseButtonPress, Qt::LeftButton, true, false, none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QStandardItemModel items;
        items.appendRow(new QStandardItem(QStringLiteral("Channel 1")));
        items.item(0)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        items.setData(items.index(0, 0), c.state, kvTree::CustomGroupRole);
        QTreeView view;
        view.setModel(&items);
        KvRoleCheckDelegate delegate(kvTree::CustomGroupRole);
        QSignalSpy toggled(&delegate, &KvRoleCheckDelegate::checkToggled);
        view.resize(300, 100);
        view.show();
        const QModelIndex index = items.index(0, 0);
        QStyleOptionViewItem option;
        option.initFrom(view.viewport());
        option.rect = view.visualRect(index);
        option.widget = &view;
        const QPoint at = c.inside ? checkBoxCentre(view, index) : option.rect.topRight() - QPoint(5, -5);
        QMouseEvent mouse(c.type, at, c.button, c.button, Qt::NoModifier);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        QEvent *event = c.type == QEvent::KeyPress ? static_cast<QEvent *>(&key) : &mouse;
        EXPECT_EQ(static_cast<QAbstractItemDelegate &>(delegate).editorEvent(event, &items, option, index), c.handled);
        EXPECT_EQ(items.data(index, kvTree::CustomGroupRole), c.after);
        EXPECT_EQ(toggled.size(), c.after != c.state ? 1 : 0);
    }
}

TEST_F(GroupsTest, custom_group_tab_ticks_by_click_and_exports_into_the_custom_group)
{
    widget_device_table tab(nullptr, model.get());
    ASSERT_NO_FATAL_FAILURE(customProfile(tab));
    {
        QMutexLocker lock(&hooks.mutex);
        hooks.channelIds.clear();
    }
    settings()->isNormal = true; // an edition with custom groups
    CustomGroupWidget page;
    page.resize(900, 500);
    page.show();
    ASSERT_NE(qobject_cast<KvRoleCheckDelegate *>(page.sourceDelegate()), nullptr);
    page.SourceTree->expandAll();
    page.CustomTree->expandAll();

    kvGroupData *hallGroup = tree->getGroupByGrpID(hall->m_groupId);
    ASSERT_NE(hallGroup, nullptr);
    const QList<kvChannelData *> hallChannels = channelsOf(hallGroup);
    ASSERT_EQ(hallChannels.size(), 2) << hallGroup->childCount() << " " << tree->getAllChannel(kvTreeModel::DeviceGroupChs).size() << " "
;
    kvChannelData *second = hallChannels.at(1);
    const QModelIndex row = page.sourceProxy()->mapFromSource(tree->getModelIndex(second));
    ASSERT_TRUE(row.isValid());
    // A click on the box ticks the channel; its group shows a partial tick.
    QTest::mouseClick(page.SourceTree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      checkBoxCentre(*page.SourceTree, row));
    EXPECT_EQ(second->checkState(kvTree::CustomGroupRole), int(Qt::Checked));
    EXPECT_EQ(hallChannels.at(0)->checkState(kvTree::CustomGroupRole), int(Qt::Unchecked));
    EXPECT_EQ(hallGroup->checkState(kvTree::CustomGroupRole), int(Qt::PartiallyChecked));
    save(page, "custom_group_tab_ticked");

    // Export into the custom group: stored, in the tree, with its alarm
    // configuration, and the tick cleared.
    const QModelIndex target = page.customProxy()->mapFromSource(tree->getModelIndex(custom));
    ASSERT_TRUE(target.isValid());
    page.CustomTree->setCurrentIndex(target);
    hideMessage();
    page.m_pbtnExportChn->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return channelsOf(custom).size() == 1; }, 10000));
    const QStringList stored = channelRows(custom->getID());
    ASSERT_EQ(stored.size(), 1);
    kvChannelData *added = channelsOf(custom).first();
    EXPECT_EQ(stored.first(), QStringLiteral("%1|%2|%3|1").arg(added->getID()).arg(added->itemName()).arg(hall->m_id));
    EXPECT_TRUE(added->itemName().endsWith(QLatin1String("_Hall"))) << added->itemName().toStdString();
    EXPECT_EQ(second->checkState(kvTree::CustomGroupRole), int(Qt::Unchecked));
    EXPECT_EQ(lastMessage(), LoadStringFromID(1798));
    ASSERT_TRUE(kvtest::waitUntil([&] { QMutexLocker lock(&hooks.mutex); return !hooks.channelIds.isEmpty(); }, 5000));
    {
        QMutexLocker lock(&hooks.mutex);
        EXPECT_EQ(hooks.channelIds, QList<quint64>{added->getID()});
    }
    hideMessage();
}

// ---- the import channels dialog --------------------------------------------------------------

TEST_F(GroupsTest, destination_tree_drop_check_places_the_line_or_refuses)
{
    widget_device_table tab(nullptr, model.get());
    kvGroupData *floor = addGroup(QStringLiteral("Floor"), 1, 0);
    kvGroupData *roomB = addGroup(QStringLiteral("Room B"), floor->getID(), 0);
    kvGroupData *roomD = addGroup(QStringLiteral("Room D"), floor->getID(), 0);
    kvGroupData *roomC = addGroup(QStringLiteral("Room C"), 1, 0);
    kvGroupData *roomE = addGroup(QStringLiteral("Room E"), 1, 0);
    DeviceIteminfo *hall = pipelineDevice(tab, QStringLiteral("Hall"), 2);
    ASSERT_TRUE(floor && roomB && roomD && roomC && roomE && hall);
    kvGroupData *hallGroup = tree->getGroupByGrpID(hall->m_groupId);
    kvChannelData *channel = channelsOf(hallGroup).first();
    widget_channel_add dialog;
    kvaddChannelTreeView &view = *dialog.DestTree;
    auto at = [&](kvItemData *node) { return tree->getModelIndex(node); };
    struct Case {
        const char *what;
        kvItemData *source;
        kvItemData *target;
        bool allowed;
        kvItemData *line;
        bool above;
    };
    const QList<Case> cases{
        {"onto itself", floor, floor, false, nullptr, false},
        {"a group onto its own parent", roomB, floor, false, nullptr, false},
        {"a group into its own subtree", floor, roomB, false, nullptr, false},
        {"a channel onto its own group: under the group row", channel, hallGroup, true, hallGroup, false},
        {"a channel onto another group: under that row", channel, floor, true, floor, false},
        {"a group first among the groups: under the target row", roomC, roomB, true, roomB, false},
        {"a group at its sorted place: above that group", roomC, floor, true, roomD, true},
        {"a group after the last one: under the last child", roomE, floor, true, roomD, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const kvaddChannelTreeView::DropLine line = view.dropCheck(at(c.source), at(c.target));
        EXPECT_EQ(line.allowed, c.allowed);
        if (c.allowed) {
            EXPECT_EQ(line.line, at(c.line));
            EXPECT_EQ(line.above, c.above);
        }
    }
}

namespace {
// The rows a proxy shows, depth first, each with its depth.
using ShownRow = QPair<int, kvItemData *>;
QList<ShownRow> shownRows(const kvTreeModelProxy &proxy, const QModelIndex &parent = QModelIndex(), int depth = 0)
{
    QList<ShownRow> out;
    auto *tree = qobject_cast<kvTreeModel *>(proxy.sourceModel());
    for (int row = 0; row < proxy.rowCount(parent); ++row) {
        const QModelIndex index = proxy.index(row, 0, parent);
        out << ShownRow(depth, tree->objectPointFromIndex(proxy.mapToSource(index)));
        out << shownRows(proxy, index, depth + 1);
    }
    return out;
}

// A source device and its channels as its tree shows them.
QList<ShownRow> sourceRows(kvTreeModel &tree, const DeviceIteminfo *device)
{
    kvGroupData *node = tree.deviceNodes().value(quint64(device->m_id));
    if (!node)
        return {};
    QList<ShownRow> out{{0, node}};
    for (kvItemData *channel : node->children())
        out << ShownRow(1, channel);
    return out;
}
} // namespace

// The source tree lists the device list's devices with their channels, each
// channel with a check box; the destination tree the custom groups, which
// alone take channels. Ticks belong to the import: they neither join the
// remote playback selection nor meet its limit.
// The client installs the alarm pages' delegate on the custom groups tab and
// the playback pages' one on the import dialog: they tick the same roles.
TEST_F(GroupsTest, the_clients_own_delegates_tick_the_custom_group_and_import_sources)
{
    widget_device_table tab(nullptr, model.get());
    ASSERT_NO_FATAL_FAILURE(customProfile(tab));
    settings()->isNormal = true;
    // As the client's start-up installs them.
    kvdevices::setCheckDelegateFactory(kvdevices::CheckTree::CustomGroupSource, [](QAbstractItemView *view) {
        return new KvAlarmConfigDelege(KvAlarmConfigDelege::CustomGroup, view);
    });
    kvdevices::setCheckDelegateFactory(kvdevices::CheckTree::ImportChannelsSource, [](QAbstractItemView *view) {
        return new KvPlayBackModelDelege(1, view);
    });
    struct Reset {
        ~Reset()
        {
            kvdevices::setCheckDelegateFactory(kvdevices::CheckTree::CustomGroupSource, nullptr);
            kvdevices::setCheckDelegateFactory(kvdevices::CheckTree::ImportChannelsSource, nullptr);
        }
    } reset;
    kvChannelData *channel = channelsOf(tree->getGroupByGrpID(hall->m_groupId)).value(1);
    ASSERT_NE(channel, nullptr);
    {
        CustomGroupWidget page;
        page.resize(900, 500);
        page.show();
        ASSERT_NE(qobject_cast<KvAlarmConfigDelege *>(page.sourceDelegate()), nullptr);
        page.SourceTree->expandAll();
        const QModelIndex row = page.sourceProxy()->mapFromSource(tree->getModelIndex(channel));
        ASSERT_TRUE(row.isValid());
        QTest::mouseClick(page.SourceTree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          checkBoxCentre(*page.SourceTree, row));
        EXPECT_EQ(channel->checkState(kvTree::CustomGroupRole), int(Qt::Checked));
        save(page, "custom_group_tab_alarm_delegate");
        QTest::mouseClick(page.SourceTree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          checkBoxCentre(*page.SourceTree, row));
        EXPECT_EQ(channel->checkState(kvTree::CustomGroupRole), int(Qt::Unchecked));
    }
    widget_channel_add dialog;
    dialog.resize(700, 622);
    dialog.show();
    ASSERT_NE(qobject_cast<KvPlayBackModelDelege *>(dialog.sourceDelegate()), nullptr);
    dialog.SourceTree->expandAll();
    QSignalSpy toPlayback(tree.get(), &kvTreeModel::SendCkBoxChangeToPB);
    // The dialog lists the devices' own channels.
    const QList<ShownRow> hallRows = sourceRows(*tree, hall);
    ASSERT_EQ(hallRows.size(), 3);
    auto *deviceChannel = static_cast<kvChannelData *>(hallRows.at(2).second);
    const QModelIndex row = dialog.sourceProxy()->mapFromSource(tree->getModelIndex(deviceChannel));
    ASSERT_TRUE(row.isValid());
    QTest::mouseClick(dialog.SourceTree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      checkBoxCentre(*dialog.SourceTree, row));
    EXPECT_EQ(deviceChannel->checkState(kvTree::PlaybackRole), int(Qt::Checked));
    EXPECT_TRUE(toPlayback.isEmpty());
    save(dialog, "channel_add_dialog_playback_delegate");
}

// Channels whose commit fails (another connection holds base.db past the
// client's wait) are not added: no row, no node in the custom group, no
// rights, no "added" notice, and the operator is told. Once the file is
// free the same channel goes in. The custom group tab's export and the
// import channels dialog alike.
TEST_F(GroupsTest, channels_whose_commit_fails_are_not_added_and_the_operator_is_told)
{
    widget_device_table tab(nullptr, model.get());
    ASSERT_NO_FATAL_FAILURE(customProfile(tab));
    settings()->isNormal = true; // an edition with custom groups
    kvGroupData *hallGroup = tree->getGroupByGrpID(hall->m_groupId);
    ASSERT_NE(hallGroup, nullptr);
    const QList<kvChannelData *> hallChannels = channelsOf(hallGroup);
    ASSERT_EQ(hallChannels.size(), 2);
    CustomGroupWidget page;
    page.CustomTree->setCurrentIndex(page.customProxy()->mapFromSource(tree->getModelIndex(custom)));
    ASSERT_TRUE(page.CustomTree->currentIndex().isValid());
    widget_channel_add dialog;
    dialog.DestTree->setCurrentIndex(dialog.destProxy()->mapFromSource(tree->getModelIndex(custom)));
    ASSERT_TRUE(dialog.DestTree->currentIndex().isValid());
    // The tab ticks the channels of the device's group, the dialog those of
    // the device, which it lists while it is open.
    const QList<ShownRow> hallRows = sourceRows(*tree, hall);
    ASSERT_EQ(hallRows.size(), 3);
    const struct {
        const char *way;
        kvChannelData *channel;
        std::function<void(kvChannelData *)> send;
    } cases[] = {
        {"custom group tab", hallChannels.at(1),
         [&](kvChannelData *c) {
             ASSERT_TRUE(tree->setData(tree->getModelIndex(c), int(Qt::Checked), kvTree::CustomGroupRole));
             page.m_pbtnExportChn->click();
         }},
        {"import channels dialog", static_cast<kvChannelData *>(hallRows.at(1).second),
         [&](kvChannelData *c) {
             ASSERT_TRUE(tree->setData(tree->getModelIndex(c), int(Qt::Checked), kvTree::PlaybackRole));
             dialog.ImportChannels->click();
         }},
    };
    int added = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.way);
        const QStringList rightsBefore = rows(QStringLiteral("SELECT UserID, GroupChannelID FROM TChannelRight ORDER BY ID"));
        holdBase();
        hideMessage();
        c.send(c.channel);
        const bool told = kvtest::waitUntil([&] { return lastMessage() == LoadStringFromID(3731); }, 30000);
        releaseBase();
        ASSERT_TRUE(told) << lastMessage().toStdString();
        EXPECT_EQ(channelsOf(custom).size(), added);
        EXPECT_EQ(channelRows(custom->getID()).size(), added);
        QCoreApplication::processEvents();
        EXPECT_EQ(rows(QStringLiteral("SELECT UserID, GroupChannelID FROM TChannelRight ORDER BY ID")), rightsBefore);

        hideMessage();
        c.send(c.channel);
        ++added;
        ASSERT_TRUE(kvtest::waitUntil([&] { return channelsOf(custom).size() == added; }, 10000));
        EXPECT_EQ(channelRows(custom->getID()).size(), added);
        EXPECT_NE(lastMessage(), LoadStringFromID(3731));
    }
}

TEST_F(GroupsTest, import_channels_dialog_adds_ticked_channels_once_to_a_custom_group_and_base_db)
{
    widget_device_table tab(nullptr, model.get());
    ASSERT_NO_FATAL_FAILURE(customProfile(tab));
    DeviceIteminfo *yard = pipelineDevice(tab, QStringLiteral("Yard"), 1);
    ASSERT_NE(yard, nullptr);
    kvGroupData *floor = addGroup(QStringLiteral("Floor"), 1, 0); // a group of the device tree
    ASSERT_NE(floor, nullptr);
    const int rightsBefore = rows(QStringLiteral("SELECT COUNT(*) FROM TChannelRight")).value(0).toInt();
    {
        // Start-up can give the tree another delegate (the playback pages' one).
        QStyledItemDelegate *installed = nullptr;
        kvdevices::setCheckDelegateFactory(kvdevices::CheckTree::ImportChannelsSource,
                                           [&installed](QAbstractItemView *view) {
                                               return installed = new QStyledItemDelegate(view);
                                           });
        widget_channel_add other;
        EXPECT_EQ(other.sourceDelegate(), installed);
        EXPECT_EQ(other.SourceTree->itemDelegate(), installed);
        kvdevices::setCheckDelegateFactory(kvdevices::CheckTree::ImportChannelsSource, nullptr);
    }
    widget_channel_add dialog;
    dialog.resize(700, 622);
    ASSERT_NE(qobject_cast<KvRoleCheckDelegate *>(dialog.sourceDelegate()), nullptr);
    EXPECT_EQ(dialog.ImportChannels->text(), LoadStringFromID(720));
    dialog.SourceTree->expandAll();
    dialog.DestTree->expandAll();

    // Source: the two devices and their channels, nothing of the stored tree.
    const QList<ShownRow> hallRows = sourceRows(*tree, hall);
    ASSERT_EQ(hallRows.size(), 3);
    EXPECT_EQ(shownRows(*dialog.sourceProxy()), hallRows + sourceRows(*tree, yard));
    for (const ShownRow &row : shownRows(*dialog.sourceProxy())) {
        const QVariant box = dialog.sourceProxy()->mapFromSource(tree->getModelIndex(row.second)).data(kvTree::PlaybackRole);
        EXPECT_EQ(box.toString() == QLatin1String(kvTree::kUnShowCheckBox), row.first == 0) << row.second->itemName().toStdString();
    }
    // Destination: the custom-group root and its group, no device tree group.
    kvItemData *customRoot = custom->parentItem();
    EXPECT_EQ(shownRows(*dialog.destProxy()), (QList<ShownRow>{{0, customRoot}, {1, custom}}));

    // A click on the box ticks a source channel; the playback pages hear nothing.
    QSignalSpy toPlayback(tree.get(), &kvTreeModel::SendCkBoxChangeToPB);
    auto *second = static_cast<kvChannelData *>(hallRows.at(2).second);
    auto *first = static_cast<kvChannelData *>(hallRows.at(1).second);
    dialog.show();
    const QModelIndex secondRow = dialog.sourceProxy()->mapFromSource(tree->getModelIndex(second));
    QTest::mouseClick(dialog.SourceTree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      checkBoxCentre(*dialog.SourceTree, secondRow));
    EXPECT_EQ(second->checkState(kvTree::PlaybackRole), int(Qt::Checked));
    EXPECT_TRUE(tree->playbackList().isEmpty());
    EXPECT_TRUE(toPlayback.isEmpty());

    // The custom-group root takes nothing: channels placed directly in it
    // would not be shown again after the next start.
    QSignalSpy waits(dialog.DestTree, &kvaddChannelTreeView::StartWaitForDialg);
    dialog.DestTree->setCurrentIndex(dialog.destProxy()->mapFromSource(tree->getModelIndex(customRoot)));
    ASSERT_TRUE(dialog.DestTree->currentIndex().isValid());
    dialog.ImportChannels->click();
    EXPECT_TRUE(waits.isEmpty());
    EXPECT_TRUE(dialog.DestTree->newChannels().isEmpty());
    EXPECT_EQ(second->checkState(kvTree::PlaybackRole), int(Qt::Checked));
    EXPECT_TRUE(channelRows(2).isEmpty());

    const QModelIndex target = dialog.destProxy()->mapFromSource(tree->getModelIndex(custom));
    ASSERT_TRUE(target.isValid());
    dialog.DestTree->setCurrentIndex(target);
    save(dialog, "channel_add_dialog");

    // First import: channel 2.
    dialog.ImportChannels->click();
    EXPECT_EQ(waits.size(), 1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return channelsOf(custom).size() == 1; }, 10000));
    // Second import: channel 2 again (held already) and channel 1.
    auto tick = [&](kvChannelData *c) {
        ASSERT_TRUE(tree->setData(tree->getModelIndex(c), int(Qt::Checked), kvTree::PlaybackRole));
    };
    tick(first);
    tick(second);
    dialog.ImportChannels->click();
    EXPECT_EQ(waits.size(), 2);
    ASSERT_TRUE(kvtest::waitUntil([&] { return channelsOf(custom).size() == 2; }, 10000));
    // Nothing ticked: nothing stored, no waiting.
    dialog.ImportChannels->click();
    EXPECT_EQ(waits.size(), 2);
    QCoreApplication::processEvents();
    // A further completion finds the nodes handed over already: none twice.
    QDataBaseEvent again(int(CustomEventType::ChannelsLoaded), DBOperationCode::AddSeveral, true, nullptr);
    QCoreApplication::sendEvent(&dialog, &again);
    EXPECT_EQ(channelsOf(custom).size(), 2);

    const QList<kvChannelData *> added = channelsOf(custom);
    ASSERT_EQ(added.size(), 2);
    QStringList expected;
    QStringList rights;
    for (kvChannelData *c : added) {
        EXPECT_EQ(c->itemName(), QStringLiteral("%1_Hall").arg(Model_ServiceLocator::getChName(c)));
        EXPECT_EQ(c->checkState(kvTree::PlaybackRole), int(Qt::Checked)); // the copy took its source's tick
        EXPECT_TRUE(dialog.destProxy()->mapFromSource(tree->getModelIndex(c)).isValid());
        expected << QStringLiteral("%1|%2|%3|%4").arg(c->getID()).arg(c->itemName()).arg(hall->m_id).arg(c->getNO());
        for (int user : {1, 2})
            rights << QStringLiteral("%1|%2").arg(user).arg(c->getID());
    }
    std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        return a.section(QLatin1Char('|'), 3).toInt() < b.section(QLatin1Char('|'), 3).toInt();
    });
    EXPECT_EQ(channelRows(custom->getID()), expected);
    EXPECT_TRUE(channelRows(floor->getID()).isEmpty());
    for (kvChannelData *c : {first, second})
        EXPECT_EQ(c->checkState(kvTree::PlaybackRole), int(Qt::Unchecked));
    EXPECT_TRUE(tree->playbackList().isEmpty());
    EXPECT_TRUE(toPlayback.isEmpty());
    // Every account gets the rights of each new channel, by its row ID.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return rows(QStringLiteral("SELECT COUNT(*) FROM TChannelRight")).value(0).toInt() == rightsBefore + 4; },
        5000));
    rights.sort();
    QStringList stored = rows(QStringLiteral("SELECT UserID, GroupChannelID FROM TChannelRight WHERE GroupChannelID IN "
                                             "(SELECT ID FROM TGroupChannel WHERE GroupID = %1)")
                                  .arg(custom->getID()));
    stored.sort();
    EXPECT_EQ(stored, rights);
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM TChannelRight WHERE GroupChannelID = 0")).isEmpty());
}

// More channels than there are playback windows can be ticked for an import.
TEST_F(GroupsTest, import_ticks_are_not_limited_by_the_playback_windows)
{
    widget_device_table tab(nullptr, model.get());
    const int many = kvTreeEnv::instance()->playbackWindows() + 1;
    DeviceIteminfo *nvr = pipelineDevice(tab, QStringLiteral("NVR"), many);
    ASSERT_NE(nvr, nullptr);
    widget_channel_add dialog;
    const QList<ShownRow> source = sourceRows(*tree, nvr);
    ASSERT_EQ(source.size(), many + 1);
    for (const ShownRow &row : source.mid(1)) {
        const QModelIndex index = dialog.sourceProxy()->mapFromSource(tree->getModelIndex(row.second));
        ASSERT_TRUE(index.isValid());
        EXPECT_TRUE(dialog.sourceProxy()->setData(index, int(Qt::Checked), kvTree::PlaybackRole));
        EXPECT_EQ(index.data(kvTree::PlaybackRole).toInt(), int(Qt::Checked));
    }
    EXPECT_TRUE(tree->playbackList().isEmpty());
    EXPECT_TRUE(lastMessage().isEmpty());
}

// What each filter of the dialog shows, by node: the source filter only the
// channels of devices that have video to place, the destination filter only
// custom groups and what they hold.
TEST_F(GroupsTest, import_filters_show_source_channels_and_custom_groups_only)
{
    widget_device_table tab(nullptr, model.get());
    ASSERT_NO_FATAL_FAILURE(customProfile(tab));
    struct Kind {
        const char *name;
        int type;
    };
    QMap<QString, DeviceIteminfo *> made;
    for (const Kind &k : {Kind{"camera", 4}, Kind{"switch", 7}, Kind{"unknown", 10}, Kind{"speaker", 1000}}) {
        DeviceIteminfo *d = pipelineDevice(tab, QString::fromLatin1(k.name), 1);
        ASSERT_NE(d, nullptr);
        d->m_devType = k.type;
        made.insert(QString::fromLatin1(k.name), d);
    }
    tree->initDeviceModel();
    kvGroupData *hallGroup = tree->getGroupByGrpID(hall->m_groupId);
    ASSERT_NE(hallGroup, nullptr);
    kvChannelData *placed = channelsOf(hallGroup).value(0);
    ASSERT_NE(placed, nullptr);
    auto *inCustom = new kvChannelData;
    inCustom->setDeviceID(quint64(hall->m_id));
    inCustom->setGroupID(custom->getID());
    inCustom->setTreeItemName(QStringLiteral("in custom"));
    ASSERT_TRUE(tree->addChannel(inCustom, true));
    auto sourceChannel = [&](const DeviceIteminfo *d) {
        kvGroupData *node = tree->deviceNodes().value(quint64(d->m_id));
        return node ? node->childAt(0) : nullptr;
    };
    struct Case {
        const char *what;
        kvItemData *node;
        bool source;
        bool target;
    };
    const QList<Case> cases{
        {"source channel of a recorder", sourceChannel(hall), true, false},
        {"source channel of a camera", sourceChannel(made.value("camera")), true, false},
        {"source channel of a PoE switch", sourceChannel(made.value("switch")), false, false},
        {"source channel of a device not yet identified", sourceChannel(made.value("unknown")), false, false},
        {"source channel of an IP speaker", sourceChannel(made.value("speaker")), false, false},
        {"source device", tree->deviceNodes().value(quint64(hall->m_id)), false, false},
        {"device root", tree->getGroupByGrpID(1), false, false},
        {"device group", hallGroup, false, false},
        {"channel of a device group", placed, false, false},
        {"custom-group root", custom->parentItem(), false, true},
        {"custom group", custom, false, true},
        {"channel of a custom group", inCustom, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.node, nullptr);
        EXPECT_EQ(c.node->compare(QRegExp(), kvTree::kImportSourceFilter), c.source);
        EXPECT_EQ(c.node->compare(QRegExp(), kvTree::kImportTargetFilter), c.target);
    }
}

// The source devices the dialog put into the shared tree leave it with the
// dialog: other pages' trees (filter kind 1 here) no longer list them. Nodes
// that were there before the dialog stay.
TEST_F(GroupsTest, closing_the_import_dialog_takes_its_source_devices_out_of_the_shared_tree)
{
    widget_device_table tab(nullptr, model.get());
    DeviceIteminfo *hall = pipelineDevice(tab, QStringLiteral("Hall"), 2);
    ASSERT_NE(hall, nullptr);
    kvTreeModelProxy other(true);
    other.setRexType(kvTreeModelProxy::rexCommonChannels);
    other.setSourceModel(tree.get());
    other.update();
    const QList<ShownRow> before = shownRows(other);
    const int topRows = tree->rowCount();
    {
        widget_channel_add dialog;
        ASSERT_EQ(sourceRows(*tree, hall).size(), 3);
        kvChannelData *ticked = tree->deviceChannels().value(0);
        ASSERT_NE(ticked, nullptr);
        ASSERT_TRUE(tree->setData(tree->getModelIndex(ticked), int(Qt::Checked), kvTree::PlaybackRole));
        other.update(); // the other page's next refresh lists them while the dialog is open
        EXPECT_EQ(shownRows(other).size(), before.size() + 3);
    }
    EXPECT_TRUE(tree->deviceNodes().isEmpty());
    EXPECT_TRUE(tree->deviceChannels().isEmpty());
    EXPECT_EQ(tree->rowCount(), topRows);
    EXPECT_EQ(shownRows(other), before);
    other.update();
    EXPECT_EQ(shownRows(other), before);
    EXPECT_TRUE(tree->playbackList().isEmpty());

    // Source nodes made before the dialog opened are not the dialog's.
    tree->initDeviceModel();
    kvGroupData *kept = tree->deviceNodes().value(quint64(hall->m_id));
    ASSERT_NE(kept, nullptr);
    { widget_channel_add dialog; }
    EXPECT_EQ(tree->deviceNodes().value(quint64(hall->m_id)), kept);
    EXPECT_EQ(kept->childCount(), 2);
}

// The destination tree over the custom groups (the custom-group editions'
// filter): the ticked channel lands under the custom group, in the tree and
// in base.db, once the completion reaches the receiver.
TEST_F(GroupsTest, destination_tree_adds_ticked_channels_to_a_custom_group)
{
    widget_device_table tab(nullptr, model.get());
    ASSERT_NO_FATAL_FAILURE(customProfile(tab));
    settings()->isNormal = true;
    tree->initDeviceModel();
    kvTreeModelProxy proxy(true);
    proxy.setRexType(kvTreeModelProxy::rexCustomGroups);
    proxy.setSourceModel(tree.get());
    proxy.update();
    kvaddChannelTreeView view;
    view.setProxyModel(&proxy);
    view.setModel(&proxy);
    view.expandAll();
    view.setCurrentIndex(proxy.mapFromSource(tree->getModelIndex(custom)));
    ASSERT_TRUE(view.currentIndex().isValid());
    kvChannelData *source = nullptr;
    for (kvChannelData *c : tree->deviceChannels())
        if (c->getDeviceID() == quint64(hall->m_id) && c->getNO() == 1)
            source = c;
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(tree->setData(tree->getModelIndex(source), int(Qt::Checked), kvTree::PlaybackRole));

    // The receiver hands the nodes to the tree as the dialog does.
    struct Receiver : QObject {
        kvaddChannelTreeView *view = nullptr;
        kvTreeModel *tree = nullptr;
        void customEvent(QEvent *event) override
        {
            if (int(event->type()) == int(CustomEventType::ChannelsLoaded))
                tree->addChannel(view->takeNewChannels());
        }
    } receiver;
    receiver.view = &view;
    receiver.tree = tree.get();
    view.addChildChannels(&receiver);
    ASSERT_TRUE(kvtest::waitUntil([&] { return channelsOf(custom).size() == 1; }, 10000));
    kvChannelData *added = channelsOf(custom).first();
    EXPECT_EQ(added->getNO(), 1u);
    EXPECT_EQ(channelRows(custom->getID()),
              QStringList{QStringLiteral("%1|%2|%3|1").arg(added->getID()).arg(added->itemName()).arg(hall->m_id)});
    EXPECT_TRUE(proxy.mapFromSource(tree->getModelIndex(added)).isValid()); // shown under the custom group
    // The copy takes the source's playback tick; the source's is cleared.
    EXPECT_EQ(added->checkState(kvTree::PlaybackRole), int(Qt::Checked));
    EXPECT_EQ(source->checkState(kvTree::PlaybackRole), int(Qt::Unchecked));
}

namespace {
// The destination tree with the origin of a drag chosen by the test.
class DragOriginTree : public kvaddChannelTreeView {
public:
    QObject *origin = nullptr;

protected:
    QObject *dragSourceOf(const QDropEvent *) const override { return origin; }
};
} // namespace

// Only the tree's own drags move items: a move shows the insertion line, the
// drop asks the tree model for the move and clears the line; a drag from
// elsewhere is refused.
TEST_F(GroupsTest, destination_tree_moves_only_its_own_drags)
{
    widget_device_table tab(nullptr, model.get());
    kvGroupData *floor = addGroup(QStringLiteral("Floor"), 1, 0);
    kvGroupData *room = addGroup(QStringLiteral("Room"), 1, 0);
    ASSERT_TRUE(floor && room);
    kvTreeModelProxy proxy(true);
    proxy.setRexType(kvTreeModelProxy::rexCommonChannels);
    proxy.setSourceModel(tree.get());
    proxy.update();
    DragOriginTree view;
    view.setProxyModel(&proxy);
    view.setModel(&proxy);
    view.setAcceptDrops(true);
    view.setDragEnabled(true);
    view.resize(300, 300);
    view.show();
    view.expandAll();
    const QModelIndex roomRow = proxy.mapFromSource(tree->getModelIndex(room));
    const QModelIndex floorRow = proxy.mapFromSource(tree->getModelIndex(floor));
    ASSERT_TRUE(roomRow.isValid() && floorRow.isValid());
    view.setCurrentIndex(roomRow); // the dragged item
    const QPoint onFloor = view.visualRect(floorRow).center();
    ASSERT_EQ(view.indexAt(onFloor), floorRow);
    ASSERT_TRUE(view.dropCheck(tree->getModelIndex(room), tree->getModelIndex(floor)).allowed);
    QSignalSpy moves(&view, &kvaddChannelTreeView::dragInModReq);
    QMimeData mime;
    for (QObject *origin : {static_cast<QObject *>(nullptr), static_cast<QObject *>(&view)}) {
        SCOPED_TRACE(origin ? "own drag" : "foreign drag");
        view.origin = origin;
        // A real drag enters first, which makes the view its current target.
        QDragEnterEvent enter(onFloor, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &enter);
        QDragMoveEvent move(onFloor, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &move);
        EXPECT_EQ(view.isDropAllowed(), origin != nullptr);
        EXPECT_EQ(tree->dropTarget().isValid(), origin != nullptr);
        QDropEvent drop(onFloor, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &drop);
        EXPECT_FALSE(tree->dropTarget().isValid());
    }
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves.first().at(0).value<QModelIndex>(), tree->getModelIndex(room));
    EXPECT_EQ(moves.first().at(1).value<QModelIndex>(), tree->getModelIndex(floor));

    // The row under the mouse is the model's hovered row until the mouse leaves.
    view.setMouseTracking(true); // as the dialog sets it
    QMouseEvent hover(QEvent::MouseMove, onFloor, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &hover);
    EXPECT_EQ(tree->hoverRow(), tree->getModelIndex(floor));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(tree->hoverRow().isValid());
}

// The group tab of the device management page shows its search field, the
// tree and the channel table and no other control (no button opens the
// import channels dialog there).
TEST_F(GroupsTest, group_tab_shows_only_its_search_field_tree_and_channel_table)
{
    widget_device_table tab(nullptr, model.get());
    ASSERT_NO_FATAL_FAILURE(customProfile(tab));
    KvEquipmentmanagement page(nullptr, model.get());
    widget_device_group *groups = page.groups();
    ASSERT_NE(groups, nullptr);
    page.tabWidget->setCurrentWidget(groups);
    page.resize(1280, 800);
    save(page, "device_group_tab_1280x800");
    QStringList shown;
    for (QWidget *w : groups->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            shown << w->objectName();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"m_SearchOrg", "m_chTableView", "m_pTreeView"}));
    // The table's cells may hold buttons of their own; none imports channels.
    for (QPushButton *button : groups->findChildren<QPushButton *>())
        EXPECT_NE(button->text(), LoadStringFromID(586));
}
