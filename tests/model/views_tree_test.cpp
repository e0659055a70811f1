// The group tree view: clicks, the context menu, new / modify / delete with the
// dialogs played by the test, drag and drop inside the tree and from the device
// table, export of checked channels into a custom group, hover buttons, and a
// picture of the tree with its drop line.
#include "KvWidgetAction.h"
#include "Widget_Group_Add.h"
#include "kvBaseLineEdit.h"
#include "kvDevTreeView.h"
#include "kvTreeModelProxy.h"
#include "kvpopupwidget.h"
#include "views_fixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// The view under test, told that drags came from `m_source` (the offscreen
// platform runs no real drag, so no event carries a source of its own).
class TestTreeView : public kvDevTreeView {
public:
    using kvDevTreeView::kvDevTreeView;
    // Tests set this to the view itself for an internal drag and to some other widget for a drag
    // from the device table; null plays a drag from another program.
    QObject *m_source = nullptr;

protected:
    // Ignores the event and answers with whatever the test set last, so m_source has to be set
    // before a drag event is sent.
    QObject *dragSourceOf(const QDropEvent *) const override { return m_source; }
};

// Shared base of the tree tests. playNameDialogs() and playConfirm() both install the one dialog
// runner, so the later call replaces the earlier one, and a runner must be in place before the
// slot that opens the dialog is called. The recorded titles, names and texts are appended, so they
// add up over several dialogs in one test.
class TreeViewTest : public ProxyViewFixture<TestTreeView> {
protected:
    void SetUp() override
    {
        // m_view is set up only after buildView(), and shown last, when its delegate and drag
        // settings are in place.
        ViewsFixture::SetUp();
        buildView(false);
        // setItemDelegate() takes no ownership; the view as parent is what frees the delegate.
        m_view->setItemDelegate(new TreeViewLineDelegate(true, m_view.get()));
        m_view->setHeaderHidden(true);
        // As the pages that move nodes set it up.
        m_view->setDragEnabled(true);
        // Qt hands a drag enter only to a widget that accepts drops, so without this the events
        // from drag() would find no target.
        m_view->setAcceptDrops(true);
        showView();
    }
    // The node must be in the tree the proxy shows at that moment, so tests switch the proxy to
    // the custom groups before they select one of them.
    void select(kvItemData *node) { m_view->setCurrentIndex(at(node)); }

    // Plays the name dialogs: types `name` and accepts (or cancels).
    void playNameDialogs(const QString &name, bool accept = true)
    {
        // The runner is called long after this function has returned, so it holds copies of `name`
        // and `accept`. Its result stands for the dialog's: -1 means cancelled or refused.
        kvwidgets::setDialogRunner([this, name, accept](Dialog_Base *d) {
            auto *content = qobject_cast<Widget_Group_Add *>(d->contentWidget());
            EXPECT_NE(content, nullptr);
            if (!content)
                return -1;
            m_dialogTitles << d->windowTitle();
            // Read before the new name is typed, so this records what the dialog offered at first:
            // empty for a new group, the current name for a rename.
            m_dialogNames << content->nameEdit()->text();
            // Asked directly, so a refused name can be told from a cancelled dialog, though both
            // return -1.
            m_lastContentAccepts = content->isNameAccepted(name);
            content->nameEdit()->setText(name);
            if (!accept)
                return -1;
            // Confirming ends the dialog only for a name it accepts.
            int result = -1;
            // No dialog loop runs here, so the answer is caught from the signal. If confirming
            // emits nothing, `result` keeps its -1 and the caller sees a cancelled dialog.
            const QMetaObject::Connection answered = QObject::connect(
                content, &Widget_DialogBase::doneRequest, [&result](ResultType r, QObject *) { result = int(r); });
            content->confirmButton()->click();
            // The lambda refers to the local `result`, so the connection must end before this call
            // returns.
            QObject::disconnect(answered);
            return result;
        });
    }
    // Plays the confirmations: records the text and answers.
    void playConfirm(bool yes)
    {
        // 0 stands for yes and -1 for no. Without the expected box an empty text is recorded, so a
        // later comparison of the texts fails as well.
        kvwidgets::setDialogRunner([this, yes](Dialog_Base *d) {
            auto *box = qobject_cast<Widget_ConfirmBox *>(d->contentWidget());
            EXPECT_NE(box, nullptr);
            m_confirmTexts << (box ? box->messageLabel()->text() : QString());
            return yes ? 0 : -1;
        });
    }
    // Delivers one drag event as a real drag does: an enter first, which makes
    // the view the drag's current target.
    void drag(QEvent::Type type, const QPoint &pos, QMimeData *mime)
    {
        QDragEnterEvent enter(pos, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &enter);
        if (type == QEvent::DragMove) {
            QDragMoveEvent e(pos, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(m_view->viewport(), &e);
            m_lastAccepted = e.isAccepted();
        } else {
            // Every type other than DragMove is delivered as a drop. It gets an enter but no move,
            // so a test that needs the view to have checked the target sends a DragMove first.
            QDropEvent e(pos, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(m_view->viewport(), &e);
            m_lastAccepted = e.isAccepted();
        }
    }
    // Starts an internal drag of `source` and moves it over `target`.
    bool internalMove(kvItemData *source, kvItemData *target)
    {
        // The payload below is empty, so the press is what tells the view which node is dragged.
        // No release follows, which leaves the drag open for a drop sent afterwards.
        QTest::mousePress(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, centre(source));
        m_view->m_source = m_view.get();
        QMimeData mime;
        drag(QEvent::DragMove, centre(target), &mime);
        // The event's answer and the view's own flag must both say yes; either one alone does not
        // count as an allowed move.
        return m_lastAccepted && m_view->isDropAllowed();
    }

    QStringList m_dialogTitles;
    QStringList m_dialogNames;
    QStringList m_confirmTexts;
    // Whether the last dialog played would take the typed name, also when it was then cancelled.
    bool m_lastContentAccepts = false;
    // Holds the answer to the latest move or drop only; the enter sent before it is not recorded.
    bool m_lastAccepted = false;
};

// ---- clicks ----

TEST_F(TreeViewTest, clicking_a_group_reports_its_device_group_channels)
{
    QSignalSpy all(m_view.get(), &kvDevTreeView::showAllchannel);
    QSignalSpy dev(m_view.get(), &kvDevTreeView::showDevChannel);
    QSignalSpy speaker(m_view.get(), &kvDevTreeView::showSpeakerDev);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, centre(m_lobby));
    ASSERT_EQ(all.count(), 1);
    EXPECT_EQ(all.at(0).at(0).value<QList<kvChannelData *>>(), QList<kvChannelData *>({m_door, m_hall}));
    EXPECT_EQ(dev.at(0).at(0).value<QList<kvChannelData *>>(), QList<kvChannelData *>({m_door, m_hall}));
    ASSERT_EQ(speaker.count(), 1);
    // A group that is no speaker still sends the signal, with a null device.
    EXPECT_EQ(speaker.at(0).at(0).value<DeviceIteminfo *>(), nullptr);
    EXPECT_EQ(m_door->getGroupName(), QStringLiteral("Lobby NVR")) << "names filled for the table";
}

TEST_F(TreeViewTest, device_root_empties_only_the_device_list_and_custom_root_does_nothing)
{
    // QSignalSpy can store an argument only if its type is known to the meta-type system.
    qRegisterMetaType<QList<kvChannelData *>>();
    QSignalSpy all(m_view.get(), &kvDevTreeView::showAllchannel);
    QSignalSpy dev(m_view.get(), &kvDevTreeView::showDevChannel);
    select(m_devRoot);
    // Works on the current row, so selecting a node and calling this stands in for a mouse click.
    m_view->clickTreeitem();
    ASSERT_EQ(all.count(), 1);
    EXPECT_EQ(all.at(0).at(0).value<QList<kvChannelData *>>().size(), 3) << "Door, Hall, Yard";
    EXPECT_TRUE(dev.at(0).at(0).value<QList<kvChannelData *>>().isEmpty());

    showCustomGroups();
    select(m_customRoot);
    m_view->clickTreeitem();
    // Both counts stay at 1 from the device root's click: the custom root emits neither signal,
    // not even with an empty list.
    EXPECT_EQ(all.count(), 1);
    EXPECT_EQ(dev.count(), 1);
}

TEST_F(TreeViewTest, clicking_an_online_speaker_group_reports_the_speaker)
{
    // Speakers have a filter of their own. The proxy must be updated after the change, before at()
    // is asked for the speaker's row.
    m_proxy->setRexType(kvTreeModelProxy::rexIpSpeakers);
    m_proxy->update();
    m_view->expandAll();
    QSignalSpy speaker(m_view.get(), &kvDevTreeView::showSpeakerDev);
    select(m_speaker);
    m_view->clickTreeitem();
    ASSERT_EQ(speaker.count(), 1);
    EXPECT_EQ(speaker.at(0).at(0).value<DeviceIteminfo *>(), m_env.deviceById(504));

    // The online state is looked up on each click: the same selected node now reports null as its
    // second signal.
    m_env.m_online[m_env.deviceById(504)] = false;
    m_view->clickTreeitem();
    EXPECT_EQ(speaker.at(1).at(0).value<DeviceIteminfo *>(), nullptr);
}

// ---- context menu ----

struct MenuCase {
    const char *name;
    int node; // index into the fixture's nodes, -1 empty area
    // When false, newOn and otherOn are not looked at.
    bool menu;
    bool newOn;
    // One value for both modify and delete, which are expected to be enabled or disabled together.
    bool otherOn;
};

// Lets a failing case print its name; googletest would otherwise print the struct as raw bytes.
void PrintTo(const MenuCase &c, std::ostream *os) { *os << c.name; }


// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TreeMenuTest : public TreeViewTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(TreeMenuTest, menu_actions_follow_the_node_under_the_cursor)
{
    const MenuCase &c = GetParam();
    // The device root shows in the channel tree, the other nodes in the custom tree.
    m_proxy->setRexType(c.node == 3 ? kvTreeModelProxy::rexCommonChannels : kvTreeModelProxy::rexCustomGroups);
    // The new filter takes effect here; positions are asked for only after the rows are expanded
    // and pending layout events have run.
    m_proxy->update();
    m_view->expandAll();
    QApplication::processEvents();
    // The order must match the indexes in kMenuCases, and the device root must stay at 3 because
    // the filter above is chosen by that number.
    kvItemData *nodes[] = {m_floor1, m_doorLobby, m_customRoot, m_devRoot};
    m_view->setContextMenuEnabled(true);
    // The point for the empty area lies 5 pixels above the viewport's bottom edge, so it works
    // only while the expanded tree is shorter than the viewport.
    const QPoint pos = c.node < 0 ? QPoint(10, m_view->viewport()->height() - 5) : centre(nodes[c.node]);
    QContextMenuEvent e(QContextMenuEvent::Mouse, pos, m_view->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(m_view->viewport(), &e);
    // Checked straight after the event, so the menu has to open without blocking in a loop of its
    // own.
    EXPECT_EQ(m_view->popMenu()->isVisible(), c.menu);
    if (c.menu) {
        EXPECT_EQ(m_view->newGroupAction()->isEnabled(), c.newOn);
        EXPECT_EQ(m_view->modifyAction()->isEnabled(), c.otherOn);
        EXPECT_EQ(m_view->deleteAction()->isEnabled(), c.otherOn);
    }
    // An open popup would go on taking mouse input after this case.
    m_view->popMenu()->hide();
}

// New group follows whether the target can hold a group, so it is off for a channel. Modify and
// delete need an entry the user made, so they are off for the custom root and the empty area.
const MenuCase kMenuCases[] = {
    {"empty_area_offers_only_new_group", -1, true, true, false},
    {"group_offers_all_three", 0, true, true, true},
    {"channel_offers_modify_and_delete", 1, true, false, true},
    {"custom_root_offers_only_new_group", 2, true, true, false},
    {"device_root_has_no_menu", 3, false, false, false},
};

// The name becomes part of the test's name, so it must be unique within the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Nodes, TreeMenuTest, ::testing::ValuesIn(kMenuCases),
                         [](const ::testing::TestParamInfo<MenuCase> &info) { return info.param.name; });

TEST_F(TreeViewTest, context_menu_stays_closed_unless_the_page_turns_it_on)
{
    const QPoint pos = centre(m_lobby);
    QContextMenuEvent e(QContextMenuEvent::Mouse, pos, m_view->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(m_view->viewport(), &e);
    // The same event as in the cases above, but without setContextMenuEnabled(true): the menu is
    // off until a page asks for it.
    EXPECT_FALSE(m_view->popMenu()->isVisible());
}

// ---- new, modify, delete ----

TEST_F(TreeViewTest, new_group_is_added_under_a_custom_group)
{
    showCustomGroups();
    playNameDialogs(QStringLiteral("Wing"));
    m_view->OnTriggeredNewGroup(at(m_floor2));
    ASSERT_EQ(m_dialogTitles, QStringList({LoadStringFromID(504)}));
    EXPECT_EQ(m_dialogNames, QStringList({QString()}));
    // 1000 is the first id the test environment gives to a new group; a second one gets 1001.
    kvGroupData *added = m_model->getGroupByGrpID(1000);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->itemName(), QStringLiteral("Wing"));
    // 21 is the id of Floor 2. The stored parent id and the parent pointer checked below have to
    // agree.
    EXPECT_EQ(added->getParentID(), 21u);
    EXPECT_EQ(added->getGroupType(), 2);
    EXPECT_EQ(added->getStatus(), 0);
    EXPECT_EQ(added->parent(), m_floor2);
}

TEST_F(TreeViewTest, menu_action_acts_on_the_row_under_the_cursor)
{
    showCustomGroups();
    m_view->setContextMenuEnabled(true);
    // The current row is deliberately not the one under the cursor, so the parent of the new group
    // shows which of the two the action used.
    select(m_floor1);
    const QPoint pos = centre(m_floor2);
    QContextMenuEvent e(QContextMenuEvent::Mouse, pos, m_view->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(m_view->viewport(), &e);
    ASSERT_TRUE(m_view->popMenu()->isVisible());
    // The entry's own row: its label beside the (hidden) square icon button.
    QLabel *row = m_view->newGroupAction()->actionWidget()->label();
    ASSERT_TRUE(row->isVisible());
    // The label sits in the entry's widget, and that widget sits in the menu, hence two steps up.
    EXPECT_EQ(row->parentWidget()->parentWidget(), m_view->popMenu());
    // An entry is 240 wide and 35 high. The square icon button takes 35 of the width even while
    // hidden, which leaves 205 for the label.
    EXPECT_EQ(row->size(), QSize(240 - 35, 35));
    playNameDialogs(QStringLiteral("Wing"));
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(20, 17));
    EXPECT_FALSE(m_view->popMenu()->isVisible());
    kvGroupData *added = m_model->getGroupByGrpID(1000);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->parent(), m_floor2) << "the context row, not the current one";
}

TEST_F(TreeViewTest, new_group_dialog_refuses_sibling_names)
{
    showCustomGroups();
    playNameDialogs(QStringLiteral("Annex"));
    m_view->OnTriggeredNewGroup(at(m_floor2));
    EXPECT_FALSE(m_lastContentAccepts) << "Floor 2 already holds Annex";
}

struct RefusalCase {
    const char *name;
    int node; // 0 channel, 1 group with channels, 2 device root
    int slot; // 0 new group, 1 modify, 2 delete
    int message;
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }


class TreeRefusalTest : public TreeViewTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(TreeRefusalTest, refusal_shows_its_message_and_opens_nothing)
{
    const RefusalCase &c = GetParam();
    showCustomGroups();
    // Without a filter that shows the node, at() would give no valid index, so the device root
    // needs another one than the custom nodes.
    m_proxy->setRexType(kvTreeModelProxy::rexType(c.node == 2 ? 1 : 13));
    m_proxy->update();
    m_view->expandAll();
    kvItemData *nodes[] = {m_doorLobby, m_floor1, m_devRoot};
    int dialogs = 0;
    // Counts instead of answering for real: the refusal has to come before any dialog is opened.
    kvwidgets::setDialogRunner([&dialogs](Dialog_Base *) {
        ++dialogs;
        return -1;
    });
    const QModelIndex index = at(nodes[c.node]);
    // The slots show 1724 and 1725 for a missing index too, so with an invalid index most cases
    // would pass for the wrong reason.
    ASSERT_TRUE(index.isValid());
    if (c.slot == 0)
        m_view->OnTriggeredNewGroup(index);
    else if (c.slot == 1)
        m_view->OnTriggeredModify(index);
    else
        m_view->OnTriggeredDelete(index);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(m_env.m_messages, QStringList({LoadStringFromID(c.message)}));
}

// A group holds either channels or sub-groups. A new group in one that holds channels therefore
// has its own message, 1796, while a node that can take no group at all gives 1724.
const RefusalCase kRefusals[] = {
    {"new_group_under_a_channel", 0, 0, 1724},
    {"new_group_in_a_group_holding_channels", 1, 0, 1796},
    {"new_group_under_the_device_root", 2, 0, 1724},
    {"modify_the_device_root", 2, 1, 1725},
    {"delete_the_device_root", 2, 2, 1725},
};

INSTANTIATE_TEST_SUITE_P(Slots, TreeRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase> &info) { return info.param.name; });

TEST_F(TreeViewTest, slots_without_any_index_show_their_message)
{
    // Clears the current row, which the slots fall back on when they are called without an index.
    m_view->setCurrentIndex(QModelIndex());
    m_view->OnTriggeredNewGroup();
    m_view->OnTriggeredModify();
    m_view->OnTriggeredDelete();
    m_view->addChildGroup();
    m_view->delCurGroup();
    // The messages are compared in the order of the five calls; the last two slots share message
    // 193.
    EXPECT_EQ(m_env.m_messages, QStringList({LoadStringFromID(1724), LoadStringFromID(1725), LoadStringFromID(1725),
                                             LoadStringFromID(193), LoadStringFromID(193)}));
}

TEST_F(TreeViewTest, renaming_a_group_saves_it_and_refuses_sibling_names)
{
    showCustomGroups();
    playNameDialogs(QStringLiteral("Floor One"));
    select(m_floor1);
    // Called without an index, so it renames the current row; the second call below passes the
    // index instead.
    m_view->OnTriggeredModify();
    EXPECT_EQ(m_dialogTitles, QStringList({LoadStringFromID(141)}));
    EXPECT_EQ(m_dialogNames, QStringList({QStringLiteral("Floor 1")}));
    EXPECT_EQ(m_floor1->itemName(), QStringLiteral("Floor One"));

    playNameDialogs(QStringLiteral("Floor 2"));
    m_view->OnTriggeredModify(at(m_floor1));
    EXPECT_FALSE(m_lastContentAccepts) << "a sibling's name";
}

TEST_F(TreeViewTest, a_name_the_database_refuses_is_not_kept)
{
    showCustomGroups();
    // Makes the environment refuse the change. The dialog still accepts the name, so only the
    // failed save can keep the old one.
    m_env.m_modOk = false;
    playNameDialogs(QStringLiteral("Floor One"));
    m_view->OnTriggeredModify(at(m_floor1));
    EXPECT_EQ(m_floor1->itemName(), QStringLiteral("Floor 1"));
}

TEST_F(TreeViewTest, renaming_a_channel_uses_the_channel_title)
{
    showCustomGroups();
    playNameDialogs(QStringLiteral("Front door"));
    m_view->OnTriggeredModify(at(m_doorLobby));
    // Channels and groups share the slot but not the title: 1063 here, 141 for a group.
    EXPECT_EQ(m_dialogTitles, QStringList({LoadStringFromID(1063)}));
    EXPECT_EQ(m_doorLobby->itemName(), QStringLiteral("Front door"));
}

TEST_F(TreeViewTest, deleting_a_channel_asks_nothing)
{
    showCustomGroups();
    int dialogs = 0;
    // This runner would answer yes, so the deletion alone would not show whether a question was
    // asked; the count does.
    kvwidgets::setDialogRunner([&dialogs](Dialog_Base *) {
        ++dialogs;
        return 0;
    });
    m_view->OnTriggeredDelete(at(m_doorLobby));
    EXPECT_EQ(dialogs, 0);
    // value() gives null for an id that is no longer in the map.
    EXPECT_EQ(m_model->getmChannel().value(200), nullptr);
    // The pair is device 501 and channel number 0, the camera channel that this entry of Floor 1
    // refers to.
    EXPECT_TRUE(m_env.m_released.contains(qMakePair(quint64(501), quint64(0))));
    EXPECT_TRUE(m_env.m_forgotten.contains(200));
}

TEST_F(TreeViewTest, deleting_a_group_asks_with_text_59_or_250_when_streaming)
{
    showCustomGroups();
    playConfirm(false);
    m_view->OnTriggeredDelete(at(m_floor1));
    EXPECT_NE(m_model->getGroupByGrpID(20), nullptr) << "cancelled";

    // Marks the stream of the channel in Floor 1 as open; this alone switches the question from
    // text 59 to text 250.
    m_env.m_openStreams.insert(qMakePair(quint64(501), quint64(0)));
    playConfirm(true);
    m_view->OnTriggeredDelete(at(m_floor1));
    // Holds the cancelled question as well, since the texts are kept across both runners.
    EXPECT_EQ(m_confirmTexts, QStringList({LoadStringFromID(59), LoadStringFromID(250)}));
    EXPECT_EQ(m_model->getGroupByGrpID(20), nullptr);
    EXPECT_EQ(m_model->getmChannel().value(200), nullptr);
    EXPECT_TRUE(m_env.m_forgotten.contains(200)) << "streaming channel left the alarm processing";
}

TEST_F(TreeViewTest, deleting_a_group_removes_its_subtree_depth_first)
{
    showCustomGroups();
    playConfirm(true);
    select(m_floor2);
    m_view->delCurGroup();
    // Annex (22) goes before its parent Floor 2 (21), so at no point is a group left whose parent
    // is already deleted.
    EXPECT_EQ(m_env.m_deletedGroups, QList<quint64>({22, 21}));
    EXPECT_EQ(m_model->getGroupByGrpID(21), nullptr);
    EXPECT_EQ(m_model->getGroupByGrpID(22), nullptr);
}

// ---- drag and drop inside the tree ----

struct DragCase {
    const char *name;
    int source;
    int target;
    bool accepted;
};

void PrintTo(const DragCase &c, std::ostream *os) { *os << c.name; }


class TreeViewDragTest : public TreeViewTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(TreeViewDragTest, internal_move_check)
{
    const DragCase &c = GetParam();
    showCustomGroups();
    // Floor 3 with a second Annex gives the cases an empty group outside Floor 2 and a name that
    // clashes with Floor 2's own Annex.
    auto *floor3 = group(23, 2, "Floor 3", 0, 2);
    auto *annex2 = group(24, 23, "Annex", 0, 2);
    m_proxy->update();
    m_view->expandAll();
    QApplication::processEvents();
    kvItemData *nodes[] = {m_floor1, m_floor2, m_annex, m_doorLobby, floor3, annex2, m_customRoot};
    // For example, source 5 on target 1 drags the Annex of Floor 3 onto Floor 2, which already
    // holds an Annex, so it is refused. Source 1 on target 5 puts Floor 2 into that empty Annex
    // and is allowed.
    EXPECT_EQ(internalMove(nodes[c.source], nodes[c.target]), c.accepted);
    // The model's drop target is what the drop line is drawn from, so a refused move must leave it
    // invalid.
    if (c.accepted)
        EXPECT_EQ(m_model->dropTarget(), m_model->getModelIndex(nodes[c.target]));
    else
        EXPECT_FALSE(m_model->dropTarget().isValid());
}

// Nodes: 0 Floor 1 (holds a channel), 1 Floor 2 (holds Annex), 2 Annex (empty),
// 3 Door_Lobby, 4 Floor 3 (holds another Annex), 5 that Annex, 6 custom root.
const DragCase kDragCases[] = {
    {"channel_into_an_empty_group", 3, 2, true},
    {"group_into_an_empty_group", 1, 5, true},
    {"group_into_the_custom_root", 5, 6, true},
    {"channel_into_a_group_holding_sub_groups", 3, 1, false},
    {"group_into_a_group_holding_channels", 1, 0, false},
    {"group_beside_a_sibling_of_the_same_name", 5, 1, false},
    {"group_into_its_own_subtree", 4, 5, false},
    {"node_onto_itself", 2, 2, false},
    {"group_onto_a_channel", 2, 3, false},
};

INSTANTIATE_TEST_SUITE_P(Moves, TreeViewDragTest, ::testing::ValuesIn(kDragCases),
                         [](const ::testing::TestParamInfo<DragCase> &info) { return info.param.name; });

TEST_F(TreeViewTest, allowed_internal_drop_asks_the_model_to_move)
{
    showCustomGroups();
    QSignalSpy moves(m_view.get(), &kvDevTreeView::dragInModReq);
    // An assertion, because the drop below carries on the drag begun by this press and means
    // nothing if the move was refused.
    ASSERT_TRUE(internalMove(m_doorLobby, m_annex));
    QMimeData mime;
    drag(QEvent::Drop, centre(m_annex), &mime);
    EXPECT_TRUE(m_lastAccepted);
    ASSERT_EQ(moves.count(), 1);
    // The request carries indexes of the source model, not of the proxy that the view shows.
    EXPECT_EQ(moves.at(0).at(0).toModelIndex(), m_model->getModelIndex(m_doorLobby));
    EXPECT_EQ(moves.at(0).at(1).toModelIndex(), m_model->getModelIndex(m_annex));
    EXPECT_FALSE(m_model->dropTarget().isValid()) << "cleared after the drop";
    EXPECT_FALSE(m_view->isInternalDrag());
}

TEST_F(TreeViewTest, internal_drop_from_another_view_is_refused)
{
    showCustomGroups();
    QSignalSpy moves(m_view.get(), &kvDevTreeView::dragInModReq);
    // The press is the same as for an allowed move, and the target is one that accepts this
    // channel; only the drag's source differs.
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, centre(m_doorLobby));
    QWidget other;
    m_view->m_source = &other;
    QMimeData mime;
    drag(QEvent::DragMove, centre(m_annex), &mime);
    EXPECT_FALSE(m_lastAccepted);
    drag(QEvent::Drop, centre(m_annex), &mime);
    EXPECT_FALSE(m_lastAccepted);
    EXPECT_EQ(moves.count(), 0);
}

// ---- drops from the device table ----

TEST_F(TreeViewTest, table_channel_drops_into_another_group_only)
{
    QSignalSpy moves(m_view.get(), &kvDevTreeView::dragInModReq);
    QWidget table;
    // Any widget other than the view will do as the table: it stands for a drag from within this
    // program.
    m_view->m_source = &table;

    kvTreeMimeData own(m_door);
    // Door already belongs to Lobby, so this drop would change nothing.
    drag(QEvent::DragMove, centre(m_lobby), &own);
    EXPECT_FALSE(m_lastAccepted) << "its own group";
    drag(QEvent::DragMove, centre(m_door), &own);
    EXPECT_FALSE(m_lastAccepted) << "itself";
    drag(QEvent::DragMove, centre(m_yard), &own);
    EXPECT_TRUE(m_lastAccepted);
    EXPECT_EQ(m_model->dropTarget(), m_model->getModelIndex(m_yard));
    drag(QEvent::Drop, centre(m_yard), &own);
    EXPECT_TRUE(m_lastAccepted);
    // Three moves and one drop give one request: moving over a target only checks it.
    ASSERT_EQ(moves.count(), 1);
    // No mouse press took place in the tree, so the dragged node can only come from the payload.
    EXPECT_EQ(moves.at(0).at(0).toModelIndex(), m_door->getModelIndex());
    EXPECT_EQ(moves.at(0).at(1).toModelIndex(), m_model->getModelIndex(m_yard));
}

TEST_F(TreeViewTest, foreign_drag_payloads_are_ignored)
{
    QSignalSpy moves(m_view.get(), &kvDevTreeView::dragInModReq);
    // The same format with the address of a real node, made outside the model.
    QMimeData forged;
    const quintptr address = reinterpret_cast<quintptr>(m_door);
    forged.setData(QStringLiteral("table-item-drag"),
                   QByteArray(reinterpret_cast<const char *>(&address), sizeof(address)));
    QWidget table;
    // A source within the program, so that the payload is the only ground for refusing this drag.
    m_view->m_source = &table;
    drag(QEvent::DragMove, centre(m_yard), &forged);
    EXPECT_FALSE(m_lastAccepted);
    drag(QEvent::Drop, centre(m_yard), &forged);
    EXPECT_FALSE(m_lastAccepted);

    // A genuine payload, but the drag came from another program.
    kvTreeMimeData own(m_door);
    // Now the other way round: the payload is one the view accepts from the table, and only the
    // source is wrong.
    m_view->m_source = nullptr;
    drag(QEvent::DragMove, centre(m_yard), &own);
    EXPECT_FALSE(m_lastAccepted);
    drag(QEvent::Drop, centre(m_yard), &own);
    EXPECT_FALSE(m_lastAccepted);
    // One spy watches both halves, so neither drop may have asked for a move.
    EXPECT_EQ(moves.count(), 0);
}

// ---- export into a custom group ----

class ExportTest : public TreeViewTest {
protected:
    void SetUp() override
    {
        // Creates the nodes and the view that the rest of this setup works on, so it has to run
        // first.
        TreeViewTest::SetUp();
        showCustomGroups();
        // The custom-group page's device tree marks channels with role 380.
        for (kvChannelData *c : {m_door, m_hall, m_port})
            c->setCheckState(kvTree::CustomGroupRole, Qt::Checked);
    }
};

TEST_F(ExportTest, without_groups_copies_new_channels_and_unchecks_all)
{
    QSignalSpy wait(m_view.get(), &kvDevTreeView::StartWaitForDialg);
    select(m_floor1);
    // Takes its target from the current row. Of the three marked channels only Hall is copied:
    // Door is in Floor 1 already, and Port is a switch channel.
    m_view->ExportChildChannels(nullptr, false);
    ASSERT_EQ(m_view->exportedChannels().size(), 1) << "Door is already in Floor 1";
    kvChannelData *copy = m_view->exportedChannels().first();
    EXPECT_EQ(copy->getDeviceID(), 501u);
    EXPECT_EQ(copy->getNO(), 1u);
    EXPECT_EQ(copy->getGroupID(), 20u);
    EXPECT_EQ(copy->getGroupName(), QStringLiteral("Floor 1"));
    // The copy is named after the channel's default name and its device group, joined by an
    // underscore.
    EXPECT_EQ(copy->itemName(), m_env.channelDefaultName(copy) + QStringLiteral("_Lobby NVR"));
    EXPECT_EQ(copy->checkState(kvTree::CustomGroupRole), 0);
    EXPECT_EQ(wait.count(), 1);
    EXPECT_EQ(m_door->checkState(kvTree::CustomGroupRole), 0) << "present channel unchecked as well";
    EXPECT_EQ(m_hall->checkState(kvTree::CustomGroupRole), 0);
    // 2 is Qt::Checked. Port is skipped rather than handled, so its mark is not cleared.
    EXPECT_EQ(m_port->checkState(kvTree::CustomGroupRole), 2) << "switch channels keep their mark";
    // The export only lists its copies and nothing here adds them to the model, so the test has to
    // free them.
    qDeleteAll(m_view->exportedChannels());
}

TEST_F(ExportTest, with_groups_merges_into_one_new_sub_group_per_device_group)
{
    // A marked channel from a second device, so that the export has two device groups to tell
    // apart.
    m_yardCh->setCheckState(kvTree::CustomGroupRole, Qt::Checked);
    select(m_customRoot);
    m_view->ExportChildChannels(nullptr, true);
    kvGroupData *lobby = m_model->getGroupByGrpID(1000);
    kvGroupData *yard = m_model->getGroupByGrpID(1001);
    ASSERT_NE(lobby, nullptr);
    ASSERT_NE(yard, nullptr);
    EXPECT_EQ(lobby->itemName(), QStringLiteral("Lobby NVR"));
    EXPECT_EQ(lobby->getParentID(), 2u);
    EXPECT_EQ(lobby->getGroupType(), 2);
    EXPECT_EQ(yard->itemName(), QStringLiteral("Yard Camera"));
    // Door, Hall and Yard; Port is left out here as well. The size is asserted because the lines
    // below index into the list.
    ASSERT_EQ(m_view->exportedChannels().size(), 3);
    // Door and Hall come from the same device and must share group 1000; a group per channel would
    // give Hall 1001.
    EXPECT_EQ(m_view->exportedChannels().at(0)->getGroupID(), 1000u);
    EXPECT_EQ(m_view->exportedChannels().at(1)->getGroupID(), 1000u);
    EXPECT_EQ(m_view->exportedChannels().at(2)->getGroupID(), 1001u);
    qDeleteAll(m_view->exportedChannels());
}

struct ExportRefusal {
    const char *name;
    int target; // 0 Floor 1 (channels), 1 Floor 2 (sub-group), 2 custom root, 3 channel, 4 device root
    bool withGroups;
    int message;
};

void PrintTo(const ExportRefusal &c, std::ostream *os) { *os << c.name; }


class ExportRefusalTest : public ExportTest, public ::testing::WithParamInterface<ExportRefusal> {};

TEST_P(ExportRefusalTest, exports_nothing)
{
    const ExportRefusal &c = GetParam();
    // The setup shows the custom tree, where the device root has no row to select.
    if (c.target == 4) {
        m_proxy->setRexType(kvTreeModelProxy::rexCommonChannels);
        m_proxy->update();
    }
    kvItemData *nodes[] = {m_floor1, m_floor2, m_customRoot, m_doorLobby, m_devRoot};
    select(nodes[c.target]);
    QSignalSpy wait(m_view.get(), &kvDevTreeView::StartWaitForDialg);
    m_view->ExportChildChannels(nullptr, c.withGroups);
    EXPECT_EQ(m_env.m_messages, QStringList({LoadStringFromID(c.message)}));
    EXPECT_TRUE(m_view->exportedChannels().isEmpty());
    EXPECT_EQ(wait.count(), 0);
    // Hall is a channel that an allowed export would copy and uncheck, so its mark shows that the
    // refusal came before any change.
    EXPECT_EQ(m_hall->checkState(kvTree::CustomGroupRole), 2) << "marks stay";
}

// The same target can be right for one mode and wrong for the other: Floor 1 takes channels but no
// sub-groups (1796), and Floor 2 the reverse (1795). The custom root takes groups only, so it is
// refused just without them.
const ExportRefusal kExportRefusals[] = {
    {"with_groups_into_a_group_holding_channels", 0, true, 1796},
    {"without_groups_into_a_group_holding_sub_groups", 1, false, 1795},
    {"without_groups_into_the_custom_root", 2, false, 1723},
    {"into_a_channel", 3, false, 1723},
    {"into_the_device_root", 4, true, 1723},
};

INSTANTIATE_TEST_SUITE_P(Targets, ExportRefusalTest, ::testing::ValuesIn(kExportRefusals),
                         [](const ::testing::TestParamInfo<ExportRefusal> &info) { return info.param.name; });

// ---- hover buttons and picture ----

TEST_F(TreeViewTest, hover_marks_the_row_and_button_zero_renames)
{
    showCustomGroups();
    // A move with no button held is a plain hover and starts no drag.
    QMouseEvent move(QEvent::MouseMove, centre(m_floor1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_view->viewport(), &move);
    EXPECT_EQ(m_model->hoverRow(), m_model->getModelIndex(m_floor1));
    EXPECT_EQ(m_model->getModelIndex(m_floor1).data(kvTree::HoverNoButtonsRole), QVariant(false));

    QMouseEvent overRoot(QEvent::MouseMove, centre(m_customRoot), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_view->viewport(), &overRoot);
    // True means that the hovered row shows no buttons: the custom root can be neither renamed nor
    // deleted.
    EXPECT_EQ(m_model->getModelIndex(m_customRoot).data(kvTree::HoverNoButtonsRole), QVariant(true));

    m_view->setHoverButtonsEnabled(true);
    playNameDialogs(QStringLiteral("Floor A"));
    const QRect row = m_view->visualRect(at(m_floor1));
    // Asks the view's own function for the place of button 0, so the click does not rely on
    // coordinates worked out by hand.
    const QRect edit = kvDevTreeView::hoverButtonRect(row, 0, 30, 30, 3, 2, 30);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(edit.center().x(), row.center().y()));
    EXPECT_EQ(m_floor1->itemName(), QStringLiteral("Floor A"));

    // Sent to the view itself, unlike the mouse moves, which go to its viewport.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_view.get(), &leave);
    EXPECT_FALSE(m_model->hoverRow().isValid());
}

TEST_F(TreeViewTest, picture_of_the_group_tree_with_drop_line_and_hover_buttons)
{
    showCustomGroups();
    m_proxy->setRexType(kvTreeModelProxy::rexCommonChannels);
    m_env.m_editions.customGroupEdition = false;
    m_proxy->update();
    m_view->expandAll();
    // Set on the model directly, so the line is drawn without a drag. Drop line, hover and
    // selection lie on three different rows (Yard, Lobby, Hall) and can be told apart in the
    // picture.
    m_model->setDropTarget(m_model->getModelIndex(m_yard), false);
    m_model->setHoverRow(m_model->getModelIndex(m_lobby), false);
    select(m_hall);
    const QImage image = savePicture(*m_view, "model_group_tree", true);
    // Checks only that a picture was made; how it looks is not compared here.
    EXPECT_FALSE(image.isNull());
}

} // namespace
