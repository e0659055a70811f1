// The view editor of saved views and cruise tasks over the shared device
// tree: cells and layouts, channel and group drops, moving bindings between
// cells (this process's drags only), the cell menu and its streams, the task
// tree beside it, and the task dialog's rules (names, dwell time, layouts,
// cancel) with a picture of each.
#include "PreviewTreeFixture.h"

#include "AddCruiseTaskDialog.h"
#include "KvAppSettings.h"
#include "CruiseTaskTree.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvPreviewDrag.h"
#include "KvVideoScreenLayout.h"
#include "KvViewScreen.h"
#include "KvViewTable.h"
#include "KvWidgetAction.h"
#include "kvBaseLineEdit.h"
#include "kvTreeItem.h"
#include "kvTreeModelProxy.h"
#include "kvpopupwidget.h"

#include <QDataStream>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QToolButton>
#include <QtTest/QTest>

using namespace pvtest;

namespace {

// These are indexes into the layout manager's list, not window counts: index 1 shows four cells
// and index 10 shows sixteen. Signals such as ChangeScreenLayoutRequest carry a window count
// instead, so the two must not be mixed.
constexpr int kOneWindow = 0;
constexpr int kFourWindows = 1;
constexpr int kSixteenWindows = 10;

// Hands a drop straight to a widget: the application would send it to the
// target of the last accepted drag enter instead (no real drag runs here).
void deliver(QWidget *w, QEvent *e) { static_cast<QObject *>(w)->event(e); }

// Base fixture: a visible KvViewScreen on top of the tree that TreePage prepares, plus helpers
// that build drops and drags by hand. TaskTree and TaskDialog derive from it, so its teardown also
// covers the runners they install.
class Editor : public TreePage {
protected:
    void SetUp() override
    {
        TreePage::SetUp();
        screen = std::make_unique<KvViewScreen>();
        screen->resize(800, 610);
        screen->show();
    }
    void TearDown() override
    {
        // The runners are static, and the tests install lambdas that capture locals by reference.
        // One left in place would let a later test call into a stack frame that is gone.
        KvViewFrame::setDragRunner(nullptr);
        CruiseTaskTree::setDragRunner(nullptr);
        kvwidgets::setDialogRunner(nullptr);
        // The cells hold plain pointers to channels of the tree, so the screen goes before
        // TreePage takes the tree down.
        screen.reset();
        TreePage::TearDown();
    }
    void layout(int index)
    {
        // getLayout() is dereferenced at once, so the index has to be one the manager knows. The
        // events processed afterwards let pending moves and shows take effect before a test reads
        // geometry or visibility.
        screen->setLayout(*KvVideoScreenLayoutManager::instance()->getLayout(index));
        QApplication::processEvents();
    }
    // One entry for each cell the screen owns, hidden ones included, in cell order, with 0 for an
    // unbound cell. The list therefore grows when a drop creates cells beyond the current layout.
    QList<quint64> bound() const
    {
        QList<quint64> l;
        for (KvViewFrame *c : screen->cells())
            l << (c->channel() ? c->channel()->getID() : 0);
        return l;
    }
    // Goes through getChInfos(), which reports bindings inside the current layout only, unlike
    // bound(). Each entry is cut down to window and channel id, so the stream is not compared.
    QMap<qint64, quint64> infos() const
    {
        QMap<qint64, ViewChInfo> out;
        screen->getChInfos(out);
        QMap<qint64, quint64> l;
        for (auto it = out.cbegin(); it != out.cend(); ++it)
            l.insert(it.key(), it.value().chId);
        return l;
    }
    // Drops a node of the shared tree onto the screen at a cell (or outside
    // every cell with a null cell).
    void dropNode(kvItemData *node, KvViewFrame *at = nullptr)
    {
        QMimeData data;
        writeIndexToMimeData(&data, QString::fromLatin1(kvdrag::kGroupTreeFormat), idx(node));
        // The centre of the cell's geometry is used as a point of the screen; (-50, -50) lies
        // outside the screen and so outside every cell. The cursor is moved to the same spot, so
        // that code reading the event and code reading the cursor find the same cell.
        const QPoint local = at ? at->geometry().center() : QPoint(-50, -50);
        QCursor::setPos(screen->mapToGlobal(local));
        QDropEvent e(local, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        deliver(screen.get(), &e);
    }
    // Sends the drop to the cell itself, with a position in the cell's own coordinates. This
    // exercises the cell's drop handling, whereas dropNode() exercises the screen's.
    void dropOnCell(KvViewFrame *cell, QMimeData *data)
    {
        QDropEvent e(cell->rect().center(), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        deliver(cell, &e);
    }
    // Drags a cell with the mouse; returns the drag's data (null when no
    // drag started).
    std::unique_ptr<QMimeData> dragCell(KvViewFrame *cell, int distance)
    {
        std::unique_ptr<QMimeData> seen;
        // The runner takes the place of a real drag, which would block waiting for the mouse. The
        // mime data belongs to the QDrag, so its formats are copied one by one into an object that
        // the caller can keep.
        KvViewFrame::setDragRunner([&](QDrag *drag) {
            seen = std::make_unique<QMimeData>();
            for (const QString &f : drag->mimeData()->formats())
                seen->setData(f, drag->mimeData()->data(f));
        });
        const QPoint at = cell->rect().center();
        QTest::mousePress(cell, Qt::LeftButton, Qt::NoModifier, at);
        // The move is built by hand so that it reports the left button as held and lies exactly
        // the given distance from the press. The distance is purely horizontal, which makes it
        // directly comparable to startDragDistance().
        QMouseEvent move(QEvent::MouseMove, at + QPoint(distance, 0), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cell, &move);
        QTest::mouseRelease(cell, Qt::LeftButton, Qt::NoModifier, at);
        return seen;
    }
    std::unique_ptr<KvViewScreen> screen;
};

TEST_F(Editor, bindings_outside_a_smaller_layout_are_kept_and_come_back)
{
    layout(kSixteenWindows);
    ASSERT_EQ(screen->shownCells(), 16);
    QMap<kvChannelData *, qint64> map;
    // Channel i goes to window 2 * i: 101 and 102 land in windows 0 and 2, inside the four-window
    // layout, while the other six start at window 4 and are hidden by it. Going back to sixteen
    // must show all eight again, with 302 in window 14.
    const QList<quint64> ids{101, 102, 103, 104, 201, 202, 301, 302};
    for (int i = 0; i < ids.size(); ++i)
        map.insert(ch(ids[i]), i * 2); // windows 0, 2, ..., 14
    screen->setChInofs(map);
    EXPECT_EQ(infos().size(), 8);
    layout(kFourWindows);
    EXPECT_EQ(screen->shownCells(), 4);
    EXPECT_EQ(infos(), (QMap<qint64, quint64>{{0, 101}, {2, 102}}));
    // A smaller layout hides the surplus cells but does not delete them, which is why their
    // bindings survive.
    for (int i = 4; i < screen->cells().size(); ++i)
        EXPECT_FALSE(screen->cells()[i]->isVisible());
    layout(kSixteenWindows);
    EXPECT_EQ(infos().size(), 8);
    EXPECT_EQ(infos().value(14), 302u);
    // Unbind all also clears the hidden cells.
    layout(kFourWindows);
    screen->OnUnbindAllClick();
    layout(kSixteenWindows);
    EXPECT_TRUE(infos().isEmpty());
}

// A channel sits in one cell at most after such a drop. Windows start as 101, none, 102, none;
// dropping 101 on window 2 pushes out 102 and clears window 0, so 102 ends up bound nowhere.
TEST_F(Editor, channel_drop_on_a_bound_cell_replaces_it_and_empties_the_first_other)
{
    layout(kFourWindows);
    screen->setChInofs({{ch(101), 0}, {ch(102), 2}});
    KvViewFrame *third = screen->cells()[2];
    screen->setSelectedFrame(third);
    dropNode(ch(101), third);
    EXPECT_EQ(bound(), (QList<quint64>{0, 0, 101, 0}));
    EXPECT_EQ(screen->selectedFrame(), third);
    // The second argument of the label is the stream wording. It is empty here, where no step of
    // the test gave channel 101 a stream type; the cell menu test shows it filled.
    EXPECT_EQ(third->label()->text(), LoadStringFromID(547).arg(ch(101)->itemName(), QString()));
}

TEST_F(Editor, channel_drop_outside_the_cells_fills_the_first_empty_or_else_the_last)
{
    layout(kFourWindows);
    screen->setChInofs({{ch(101), 0}});
    dropNode(ch(102));
    EXPECT_EQ(bound(), (QList<quint64>{101, 102, 0, 0}));
    EXPECT_EQ(screen->selectedFrame(), screen->cells()[1]);
    screen->setSelectedFrame(nullptr);
    // setChInofs() leaves the windows it does not name alone, so 101 and 102 stay and all four
    // cells are now bound. With no empty cell left, the next drop replaces 104 in window 3 by 201.
    screen->setChInofs({{ch(103), 2}, {ch(104), 3}});
    // Cleared again after the binding call, so that the target follows from which cells are empty
    // and not from a selected one.
    screen->setSelectedFrame(nullptr);
    dropNode(ch(201));
    EXPECT_EQ(bound(), (QList<quint64>{101, 102, 103, 201}));
}

TEST_F(Editor, group_drop_binds_new_channels_grows_hidden_cells_and_asks_a_layout)
{
    layout(kOneWindow);
    // Nothing answers the request in this fixture, so the layout stays at one window and the cells
    // created for the other three channels stay hidden. The dialog, which does answer it, is
    // tested further down.
    QSignalSpy asks(screen.get(), &KvViewScreen::ChangeScreenLayoutRequest);
    dropNode(grp(10));
    EXPECT_EQ(bound(), (QList<quint64>{101, 102, 103, 104}));
    ASSERT_EQ(asks.count(), 1);
    // The signal carries the number of windows wanted. takeFirst() also removes the entry, so the
    // count of one after the second drop belongs to that drop alone.
    EXPECT_EQ(asks.takeFirst().at(0).toInt(), 4);
    EXPECT_EQ(screen->selectedFrame(), nullptr);
    EXPECT_FALSE(screen->cells()[3]->isVisible());
    // Everything already bound: nothing new, the count is asked again.
    dropNode(grp(10));
    EXPECT_EQ(bound().size(), 4);
    ASSERT_EQ(asks.count(), 1);
    EXPECT_EQ(asks.takeFirst().at(0).toInt(), 4);
}

TEST_F(Editor, binding_many_channels_stops_at_128_cells)
{
    layout(kSixteenWindows);
    // These channels are not part of the tree; the test owns them and the screen only gets plain
    // pointers. Their ids start at 5000 and are distinct, so none is skipped as already bound.
    std::vector<std::unique_ptr<kvChannelData>> owned;
    QList<kvChannelData *> many;
    for (int i = 0; i < 130; ++i) {
        owned.push_back(std::make_unique<kvChannelData>());
        owned.back()->setID(quint64(5000 + i));
        many << owned.back().get();
    }
    QSignalSpy asks(screen.get(), &KvViewScreen::ChangeScreenLayoutRequest);
    // Of the 130 channels the first 128 are bound, which makes many[127] the last one, and the
    // final two are left out. The request names the capped count, 128, not the 130 that were
    // passed in. The -1 means that no layout index is given.
    screen->openChannels(many, -1, true);
    EXPECT_EQ(screen->cells().size(), KvViewScreen::kMaxCells);
    EXPECT_EQ(screen->cells().last()->channel(), many[127]);
    ASSERT_EQ(asks.count(), 1);
    EXPECT_EQ(asks.first().at(0).toInt(), 128);
    // A layout index names the count asked for instead.
    screen->openChannels(many.mid(0, 1), kFourWindows, true);
    // One channel is passed with layout index 1, and the request says 4: the index is turned into
    // that layout's window count, regardless of how many channels are opened.
    EXPECT_EQ(asks.last().at(0).toInt(), 4);
    // The channels are freed when this body ends, which is before TearDown destroys the screen.
    // Unbinding first keeps the cells from holding pointers to deleted channels.
    screen->OnUnbindAllClick();
}

TEST_F(Editor, group_channels_without_live_right_are_named_in_one_message)
{
    struct Case {
        QSet<quint64> refused;
        QString message;
        QList<quint64> bound;
    };
    // A single refused channel is named in the message, while two share one wording without names.
    // The permitted channels close up and leave no gap: with 102 refused, windows 0 to 2 get 101,
    // 103 and 104, and window 3 stays empty.
    const QList<Case> cases{
        {{102}, LoadStringFromID(279) + QStringLiteral("A2 ") + LoadStringFromID(180), {101, 103, 104, 0}},
        {{102, 104}, LoadStringFromID(251) + LoadStringFromID(180), {101, 103, 0, 0}},
    };
    for (const Case &c : cases) {
        layout(kFourWindows);
        // Channels still bound from the previous case would count as present and would not be
        // bound anew, so each case starts from empty cells and a cleared message.
        screen->OnUnbindAllClick();
        noLiveRight = c.refused;
        clearMessage();
        dropNode(grp(10));
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_EQ(bound().mid(0, 4), c.bound);
    }
    // A single refused channel drop binds nothing and says 180.
    noLiveRight = {201};
    screen->OnUnbindAllClick();
    clearMessage();
    dropNode(ch(201));
    EXPECT_EQ(lastMessage(), LoadStringFromID(180));
    EXPECT_EQ(bound().mid(0, 4), (QList<quint64>{0, 0, 0, 0}));
}

TEST_F(Editor, foreign_and_malformed_drops_bind_nothing)
{
    layout(kFourWindows);
    QMimeData foreign;
    QByteArray bytes;
    // Token, kind and id are written in little endian order, which is not the default of
    // QDataStream. Channel 101 does exist in the tree, so it is the token that sets this payload
    // apart from a drop that would bind.
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint64(12345) << qint32(kvTree::Channel) << quint64(101);
    foreign.setData(QString::fromLatin1(kvdrag::kGroupTreeFormat), bytes);
    QDropEvent e(QPoint(5, 5), Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    deliver(screen.get(), &e);
    QMimeData views;
    // Here the payload is written by the regular helper but under the format of the view tree. The
    // screen does not take that format, and the event stays unaccepted.
    kvdrag::writePayload(&views, QString::fromLatin1(kvdrag::kViewTreeFormat), 0, 1);
    QDropEvent v(QPoint(5, 5), Qt::MoveAction, &views, Qt::LeftButton, Qt::NoModifier);
    deliver(screen.get(), &v);
    EXPECT_FALSE(v.isAccepted());
    EXPECT_EQ(bound(), (QList<quint64>{0, 0, 0, 0}));
}

// A cell's drag names the cell by index under this process's token: a
// payload of another program, a raw pointer as older clients wrote, or an
// index the screen does not have moves nothing.
TEST_F(Editor, cell_drags_move_bindings_within_the_screen_only)
{
    layout(kFourWindows);
    screen->setChInofs({{ch(101), 0}, {ch(102), 1}});
    const QVector<KvViewFrame *> cells = screen->cells();
    EXPECT_EQ(dragCell(cells[2], QApplication::startDragDistance() + 2), nullptr) << "an empty cell starts no drag";
    EXPECT_EQ(dragCell(cells[0], QApplication::startDragDistance() - 1), nullptr) << "too short";
    std::unique_ptr<QMimeData> drag = dragCell(cells[0], QApplication::startDragDistance() + 2);
    ASSERT_NE(drag, nullptr);
    const kvdrag::Payload p = kvdrag::readPayload(drag.get(), QString::fromLatin1(KvViewFrame::kViewChFormat));
    EXPECT_TRUE(p.valid);
    // The id in a cell's drag is the index of the cell, here 0, and not the id of the channel it
    // shows.
    EXPECT_EQ(p.id, 0u);
    dropOnCell(cells[0], drag.get());
    EXPECT_EQ(bound(), (QList<quint64>{101, 102, 0, 0})) << "onto itself";
    dropOnCell(cells[1], drag.get());
    EXPECT_EQ(bound(), (QList<quint64>{102, 101, 0, 0})) << "swapped";
    // The payload still names cell 0, and after the swap that cell holds 102. So 102 is what moves
    // to window 3, although 101 was there when the drag began; the binding is looked up at the
    // time of the drop.
    dropOnCell(cells[3], drag.get());
    EXPECT_EQ(bound(), (QList<quint64>{0, 101, 0, 102})) << "moved onto an empty cell";

    struct Bad {
        const char *name;
        QByteArray bytes;
    };
    // Eight zero bytes, filled from the front with the pointer, so the length stays the same where
    // pointers are shorter.
    QByteArray pointer(8, '\0');
    const quintptr label = quintptr(cells[1]->label());
    memcpy(pointer.data(), &label, sizeof(label));
    QMimeData outOfRange;
    // Written by the regular helper, so the token is this process's own and the index 4000 is the
    // reason to refuse it.
    kvdrag::writePayload(&outOfRange, QString::fromLatin1(KvViewFrame::kViewChFormat), 0, 4000);
    QByteArray otherToken;
    QDataStream out(&otherToken, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // One flipped bit makes the token differ from this process's. The index 1 names a cell that is
    // bound, so a payload wrongly taken would visibly move 101 into window 0.
    out << (kvdrag::processToken() ^ 1) << qint32(0) << quint64(1);
    for (const Bad &b : {Bad{"raw pointer", pointer}, Bad{"index out of range", outOfRange.data("view-ch")},
                         Bad{"other process", otherToken}}) {
        QMimeData data;
        data.setData(QStringLiteral("view-ch"), b.bytes);
        dropOnCell(cells[0], &data);
        EXPECT_EQ(bound(), (QList<quint64>{0, 101, 0, 102})) << b.name;
    }
}

TEST_F(Editor, cell_menu_offers_the_other_streams_and_its_entries_act_when_clicked)
{
    layout(kFourWindows);
    // Stream type 1 is the sub stream and 0 the main stream. The menu offers only what would
    // change something, so for channel 101 the main entry is enabled and the sub entry is not.
    ch(101)->setStreamType(1);
    screen->setChInofs({{ch(101), 0}, {ch(102), 1}});
    KvViewFrame *first = screen->cells()[0];
    // A full left click goes before the right click, so the cell has been picked in the ordinary
    // way by the time the menu opens. The menu entries then act on that cell.
    auto rightClick = [&](KvViewFrame *cell) {
        QTest::mousePress(cell, Qt::LeftButton, Qt::NoModifier, cell->rect().center());
        QTest::mouseRelease(cell, Qt::LeftButton, Qt::NoModifier, cell->rect().center());
        QTest::mouseClick(cell, Qt::RightButton, Qt::NoModifier, cell->rect().center());
    };
    rightClick(first);
    ASSERT_TRUE(screen->menu()->isVisible());
    screen->menu()->grab().save(kvtest::pictureDir() + "/view_editor_cell_menu.png");
    EXPECT_EQ(screen->selectedFrame(), first);
    EXPECT_EQ(first->styleSheet(), KvViewScreen::selectedBorder());
    EXPECT_TRUE(screen->mainStreamAction()->isEnabled());
    EXPECT_FALSE(screen->subStreamAction()->isEnabled());
    EXPECT_TRUE(screen->unbindAction()->isEnabled());
    // A click on the main stream entry switches the channel and its label.
    QLabel *entry = screen->mainStreamAction()->actionWidget()->label();
    // The entry is a widget inside the menu, so real mouse events go to its label. Calling
    // trigger() on the action would pass even if the label ignored the mouse.
    QTest::mouseMove(entry, entry->rect().center());
    QTest::mouseClick(entry, Qt::LeftButton, Qt::NoModifier, entry->rect().center());
    EXPECT_FALSE(screen->menu()->isVisible());
    EXPECT_EQ(ch(101)->getStreamType(), 0);
    EXPECT_EQ(first->label()->text(), LoadStringFromID(547).arg(QStringLiteral("A1"), LoadStringFromID(548)));
    // A channel with a fixed stream offers neither main nor sub stream.
    KvPreviewEnv::setForcedStreamSource([](kvChannelData *c) { return c->getID() == 102 ? 1 : -1; });
    rightClick(screen->cells()[1]);
    EXPECT_FALSE(screen->mainStreamAction()->isEnabled());
    EXPECT_FALSE(screen->subStreamAction()->isEnabled());
    // The source is set globally and is taken back right after use. The checks before this line
    // are EXPECTs, which do not leave the function, so it is reached even when one fails.
    KvPreviewEnv::setForcedStreamSource(nullptr);
    QLabel *unbind = screen->unbindAction()->actionWidget()->label();
    QTest::mouseMove(unbind, unbind->rect().center());
    QTest::mouseClick(unbind, Qt::LeftButton, Qt::NoModifier, unbind->rect().center());
    EXPECT_EQ(bound().mid(0, 2), (QList<quint64>{101, 0}));
    // Selecting the second cell took the selection border off the first, which still keeps its
    // binding.
    EXPECT_EQ(first->styleSheet(), KvViewScreen::plainBorder());
    // An empty cell: no stream entries.
    rightClick(screen->cells()[3]);
    EXPECT_FALSE(screen->mainStreamAction()->isEnabled());
    EXPECT_FALSE(screen->subStreamAction()->isEnabled());
    screen->menu()->hide();
}

// ---- the task tree -------------------------------------------------------------------------------

class TaskTree : public Editor {
protected:
    void SetUp() override
    {
        // The base goes first because it provides the shared tree model that the proxy takes as
        // its source.
        Editor::SetUp();
        proxy = std::make_unique<kvTreeModelProxy>(true);
        proxy->setRexType(kvTreeModelProxy::rexCommonChannels);
        proxy->setSourceModel(model);
        proxy->update();
        tree = std::make_unique<CruiseTaskTree>();
        // The same proxy is handed over twice, once as the view's model and once through the
        // tree's own setter. Both have to name the same object, since the rows on screen are rows
        // of this proxy.
        tree->setModel(proxy.get());
        tree->setProxyModel(proxy.get());
        tree->resize(260, 400);
        // Rows under a collapsed parent have no visual rectangle, so at() would return a useless
        // point for channels if the tree were not expanded.
        tree->expandAll();
        tree->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Taken down in reverse order of use: the view before the proxy it shows, and the proxy
        // before the source model that the base fixture cleans up.
        tree.reset();
        proxy.reset();
        Editor::TearDown();
    }
    // Centre of a node's row in viewport coordinates. The index comes from the source model and
    // has to be mapped, because the view only knows indexes of the proxy.
    QPoint at(kvItemData *node) { return tree->visualRect(proxy->mapFromSource(idx(node))).center(); }
    bool menuAt(const QPoint &pos)
    {
        // Hidden first, so that the result tells whether this very event opened the menu and not
        // whether an earlier one left it open. It also relies on the menu opening without
        // blocking.
        tree->menu()->hide();
        QContextMenuEvent e(QContextMenuEvent::Mouse, pos, tree->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(tree->viewport(), &e);
        return tree->menu()->isVisible();
    }
    std::unique_ptr<kvTreeModelProxy> proxy;
    std::unique_ptr<CruiseTaskTree> tree;
};

TEST_F(TaskTree, group_menu_offers_the_streams_that_would_change_something)
{
    grp(10)->setStatus(0);
    struct Case {
        const char *name;
        QList<qint64> streams; // of channels 101..104
        bool battery4;         // channel 104 battery powered
        bool main;
        bool sub;
    };
    DeviceIteminfo *nvr = dev(1);
    QJsonObject login{{QStringLiteral("ChannelNum"), 4}};
    nvr->m_paramWrap->init(4, login, 0, false);
    // Entry 3 of this list stands for channel 104 and is written below, so the test stops here if
    // the list came out shorter.
    ASSERT_GE(nvr->m_paramWrap->m_chnInfoList.size(), 4);
    // An entry is disabled once every channel that can take its stream already has it. In the
    // battery case 104 is left out of the sub count, so three of three are on sub and only main is
    // offered. In the last case none of four is on main and two of four are on sub; both fall
    // short, so both entries are enabled.
    for (const Case &c : {Case{"all main", {0, 0, 0, 0}, false, false, true},
                          Case{"all sub", {1, 1, 1, 1}, false, true, false},
                          Case{"mixed", {0, 1, 1, 1}, false, true, true},
                          Case{"sub but the battery channel", {1, 1, 1, 0}, true, true, false},
                          Case{"unset and mobile count in neither", {-1, 2, 1, 1}, false, true, true}}) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 4; ++i)
            ch(101 + i)->setStreamType(c.streams[i]);
        nvr->m_paramWrap->m_chnInfoList[3]->wirelessIpcType = c.battery4 ? 1 : 0;
        ASSERT_TRUE(menuAt(at(grp(10))));
        if (c.main && c.sub)
            tree->menu()->grab().save(kvtest::pictureDir() + "/cruise_task_tree_menu.png");
        EXPECT_EQ(tree->mainStreamAllAction()->isEnabled(), c.main);
        EXPECT_EQ(tree->subStreamAllAction()->isEnabled(), c.sub);
    }
    nvr->m_paramWrap->m_chnInfoList[3]->wirelessIpcType = 0;
    EXPECT_FALSE(menuAt(at(ch(101)))) << "channel";
    EXPECT_FALSE(menuAt(QPoint(200, 390))) << "empty space";
    // Group 10 was given status 0 at the start and gets a menu; the same request on a group with
    // status 1 gets none.
    grp(11)->setStatus(1);
    EXPECT_FALSE(menuAt(at(grp(11)))) << "initial state";
    tree->menu()->hide();
}

TEST_F(TaskTree, left_drags_past_the_distance_carry_the_node)
{
    QList<kvdrag::Payload> seen;
    // The payload is read inside the runner, while the drag and its mime data still exist.
    CruiseTaskTree::setDragRunner([&](QDrag *drag) {
        seen << kvdrag::readPayload(drag->mimeData(), QString::fromLatin1(kvdrag::kGroupTreeFormat));
    });
    auto drag = [&](kvItemData *node, Qt::MouseButton button, int distance) {
        const QPoint p = at(node);
        QTest::mousePress(tree->viewport(), button, Qt::NoModifier, p);
        QMouseEvent move(QEvent::MouseMove, p + QPoint(distance, 0), button, button, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        QTest::mouseRelease(tree->viewport(), button, Qt::NoModifier, p);
    };
    // Neither a left drag one pixel short of the distance nor a right drag beyond it may reach the
    // runner. The two left drags that follow then account for both recorded payloads.
    drag(ch(102), Qt::LeftButton, QApplication::startDragDistance() - 1);
    drag(ch(102), Qt::RightButton, QApplication::startDragDistance() + 2);
    EXPECT_TRUE(seen.isEmpty());
    drag(ch(102), Qt::LeftButton, QApplication::startDragDistance() + 2);
    drag(grp(10), Qt::LeftButton, QApplication::startDragDistance() + 2);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].valid);
    EXPECT_EQ(seen[0].kind, kvTree::Channel);
    // The id is the node's own, so the kind is needed to tell a channel from a group: channel 102
    // and group 10 here.
    EXPECT_EQ(seen[0].id, 102u);
    EXPECT_EQ(seen[1].kind, kvTree::Group);
    EXPECT_EQ(seen[1].id, 10u);
}

// ---- the task dialog -----------------------------------------------------------------------------

class TaskDialog : public Editor {
protected:
    // The dialog works on the caller's record through a pointer, so the view has to outlive the
    // returned dialog; the tests declare it first for that reason. View mode is switched on by
    // setisCruiset(), before the dialog is shown.
    std::unique_ptr<AddCruiseTaskDialog> open(KvView &view, bool viewMode = false)
    {
        auto d = std::make_unique<AddCruiseTaskDialog>(&view);
        if (viewMode)
            d->setisCruiset();
        d->resize(1024, 768);
        d->show();
        QApplication::processEvents();
        return d;
    }
    // Types name and time and saves; the message shown, or "saved" with the
    // result code when the dialog ended.
    QString save(AddCruiseTaskDialog &d, const QString &name, const QString &time)
    {
        // A fresh spy for each call, so an earlier result is not taken for this one. A successful
        // save emits doneRequest; a refused one does not, and then the message it left is the
        // result. Clearing the message before the click keeps an old one from being returned.
        QSignalSpy done(&d, &Widget_DialogBase::doneRequest);
        d.nameEdit()->setText(name);
        d.timeEdit()->setText(time);
        clearMessage();
        d.saveButton()->click();
        if (!done.isEmpty())
            return QStringLiteral("saved %1").arg(done.first().at(0).toInt());
        return lastMessage();
    }
};

TEST_F(TaskDialog, dwell_time_and_name_rules_of_a_cruise_task)
{
    struct Case {
        const char *name;
        QString task;
        QString time;
        QString result;
    };
    const QString saved = QStringLiteral("saved 1");
    // The dwell limits are inclusive: 5 and 300 pass, 4 and 301 are refused. An empty field has a
    // message of its own, different from the one for a value out of range. Names are compared with
    // case, so LOBBY is accepted beside Lobby.
    const QList<Case> cases{
        {"dwell 5", QStringLiteral("Gate"), QStringLiteral("5"), saved},
        {"dwell 300", QStringLiteral("Gate"), QStringLiteral("300"), saved},
        {"dwell 4", QStringLiteral("Gate"), QStringLiteral("4"), LoadStringFromID(2582)},
        {"dwell 301", QStringLiteral("Gate"), QStringLiteral("301"), LoadStringFromID(2582)},
        {"no dwell", QStringLiteral("Gate"), QString(), LoadStringFromID(535)},
        {"no name", QString(), QStringLiteral("10"), LoadStringFromID(534)},
        {"another task's name", QStringLiteral("Lobby"), QStringLiteral("10"), LoadStringFromID(283)},
        {"other case is another name", QStringLiteral("LOBBY"), QStringLiteral("10"), saved},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own record and dialog, because a successful save writes into the
        // record and the check on a refused save needs a name that is still empty.
        KvView view;
        view.time = 10;
        view.screenIndex = kFourWindows;
        auto d = open(view);
        d->setTaskNames({QStringLiteral("Lobby")});
        // The validator keeps most such input out of the field; the rule
        // holds for what gets through.
        d->timeEdit()->setValidator(nullptr);
        EXPECT_EQ(save(*d, c.task, c.time), c.result);
        if (c.result == saved) {
            EXPECT_EQ(view.name, c.task);
            EXPECT_EQ(view.time, c.time.toInt());
        } else {
            EXPECT_TRUE(view.name.isEmpty()) << "a refused save writes nothing";
        }
    }
}

// The editor's frame colour, menu text and name wording follow the edition.
TEST_F(TaskDialog, frame_colour_menu_text_and_wording_follow_the_edition)
{
    KvAppSettings *settings = KvAppSettings::instance();
    // The settings are one object for the whole process, so the previous edition is remembered
    // here and put back after the loop. The loop uses only EXPECTs, so a failed check does not
    // skip that step.
    const QString company = settings->company;
    const bool vexlor = settings->isVexlor;
    struct Case {
        const char *edition;
        QColor frame;
        bool blackMenu;
        int nameLabel;
    };
    for (const Case &c : {Case{"NORMAL", QColor(18, 27, 35), false, 718}, Case{"DARKFRAME", QColor(0, 0, 0), false, 718},
                          Case{"GREYFRAME", QColor(77, 77, 77), false, 718},
                          Case{"BLACKMENUTEXT", QColor(18, 27, 35), true, 718},
                          Case{"VEXLOR", QColor(18, 27, 35), false, 742}}) {
        SCOPED_TRACE(c.edition);
        // Set before the dialog is opened, so that its screen, menu and labels are built under the
        // edition being tested.
        settings->company = QString::fromLatin1(c.edition);
        // The flag is derived from the expected wording: 742 belongs to the edition that sets it,
        // and 718 to the others.
        settings->isVexlor = c.nameLabel == 742;
        KvView view;
        view.time = 10;
        view.screenIndex = kFourWindows;
        auto d = open(view);
        KvViewScreen *screen = d->viewScreen();
        EXPECT_EQ(screen->palette().color(QPalette::Window), c.frame);
        EXPECT_EQ(screen->menu()->styleSheet(), c.blackMenu ? QStringLiteral("color:#000000;") : QString());
        EXPECT_EQ(d->nameLabel()->text(), LoadStringFromID(c.nameLabel));
        // A cell that loses the selection takes the plain border of the edition.
        screen->setSelectedFrame(screen->cells()[0]);
        // Moving the selection from cell 0 to cell 1 makes cell 0 restyle itself; its border is
        // then expected in the same colour as the window background.
        screen->setSelectedFrame(screen->cells()[1]);
        EXPECT_TRUE(screen->cells()[0]->styleSheet().contains(
            QStringLiteral("rgb(%1, %2, %3)").arg(c.frame.red()).arg(c.frame.green()).arg(c.frame.blue())));
        if (QByteArray(c.edition) == "GREYFRAME")
            d->grab().save(kvtest::pictureDir() + "/cruise_task_dialog_greyframe.png");
    }
    settings->company = company;
    settings->isVexlor = vexlor;
}

TEST_F(TaskDialog, loads_the_record_and_saves_bindings_layout_and_streams)
{
    KvView view;
    view.name = QStringLiteral("Gate");
    view.time = 20;
    view.screenIndex = kFourWindows;
    view.windows.insert(1, ViewChInfo{102, 0});
    view.windows.insert(3, ViewChInfo{999, 1}); // gone from the tree: dropped
    auto d = open(view);
    EXPECT_EQ(d->nameEdit()->text(), QStringLiteral("Gate"));
    EXPECT_EQ(d->timeEdit()->text(), QStringLiteral("20"));
    // Opening the dialog applies the stream stored in the record to the channel itself, here 0 for
    // channel 102.
    EXPECT_EQ(ch(102)->getStreamType(), 0);
    EXPECT_TRUE(d->isChanged()) << "the gone channel makes the map differ";
    d->viewScreen()->setChInofs({{ch(201), 0}});
    // With one window, 102 in window 1 is hidden for a moment. The save below must still contain
    // it, which shows that switching layouts inside the dialog loses no binding.
    d->switchScreenLayout(kOneWindow);
    d->switchScreenLayout(kFourWindows);
    d->tree()->expandAll();
    d->viewScreen()->setSelectedFrame(d->viewScreen()->cells()[0]);
    QApplication::processEvents();
    d->grab().save(kvtest::pictureDir() + "/cruise_task_dialog.png");
    EXPECT_EQ(save(*d, QStringLiteral("Gate"), QStringLiteral("20")), QStringLiteral("saved 1"));
    // Windows 0 and 1 remain: 201 was added here and 102 came from the record. Channel 999 in
    // window 3 is not written back, as it was never bound.
    ASSERT_EQ(view.windows.size(), 2);
    EXPECT_EQ(view.windows.value(0).chId, 201u);
    EXPECT_EQ(view.windows.value(1).chId, 102u);
    EXPECT_EQ(view.windows.value(1).stream, 0u);
    EXPECT_EQ(view.screenIndex, kFourWindows);
}

TEST_F(TaskDialog, grid_asks_pick_the_first_layout_with_enough_windows)
{
    KvView view;
    view.screenIndex = kOneWindow;
    auto d = open(view);
    struct Case {
        int windows;
        int layout;
    };
    // The first layout with at least the wanted number of windows is taken. The pair 32 and 33
    // marks an edge: 32 still fits index 15, and one more window moves on to index 16.
    for (const Case &c : {Case{11, 7}, Case{4, 1}, Case{33, 16}, Case{32, 15}, Case{1, 0}}) {
        d->chooseLayoutFor(c.windows);
        EXPECT_EQ(d->currentLayoutIndex(), c.layout) << c.windows;
        EXPECT_EQ(d->viewScreen()->currentLayout(), KvVideoScreenLayoutManager::instance()->getLayout(c.layout));
    }
    // A group drop into the one-window layout switches at once.
    d->chooseLayoutFor(1);
    QMimeData data;
    writeIndexToMimeData(&data, QString::fromLatin1(kvdrag::kGroupTreeFormat), idx(grp(10)));
    QDropEvent e(QPoint(-5, -5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    deliver(d->viewScreen(), &e);
    // Group 10 has four channels, so the screen asks for four windows and the dialog answers with
    // index 1. On the bare screen the same drop leaves the layout as it was.
    EXPECT_EQ(d->currentLayoutIndex(), kFourWindows);
}

TEST_F(TaskDialog, all_main_and_all_sub_stream_relabel_the_group_cells)
{
    KvView view;
    view.screenIndex = kFourWindows;
    view.windows.insert(0, ViewChInfo{101, 1});
    auto d = open(view);
    d->tree()->expandAll();
    auto *proxy = static_cast<QSortFilterProxyModel *>(d->tree()->model());
    // The two actions work on the tree's current index, so it is set by hand and the actions are
    // triggered directly, without opening the menu.
    d->tree()->setCurrentIndex(proxy->mapFromSource(idx(grp(10))));
    d->tree()->mainStreamAllAction()->trigger();
    // All channels of the group are switched, although only 101 is bound to a cell. The label
    // check that follows shows that the bound cell is relabelled as well.
    for (quint64 id : {101, 102, 103, 104})
        EXPECT_EQ(ch(id)->getStreamType(), 0) << id;
    EXPECT_EQ(d->viewScreen()->cells()[0]->label()->text(),
              LoadStringFromID(547).arg(QStringLiteral("A1"), LoadStringFromID(548)));
    d->tree()->subStreamAllAction()->trigger();
    EXPECT_EQ(ch(104)->getStreamType(), 1);
    // On a channel nothing happens.
    d->tree()->setCurrentIndex(proxy->mapFromSource(idx(ch(201))));
    ch(201)->setStreamType(1);
    d->tree()->mainStreamAllAction()->trigger();
    EXPECT_EQ(ch(201)->getStreamType(), 1);
}

TEST_F(TaskDialog, cancel_asks_only_after_a_change)
{
    int asked = 0;
    int answer = ResultCancelled;
    // Only confirm boxes are counted, but each dialog gets the current answer. The lambda holds
    // both variables by reference, so the test can change the reply between clicks.
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        if (qobject_cast<Widget_ConfirmBox *>(frame->contentWidget()))
            ++asked;
        return answer;
    });
    KvView view;
    view.name = QStringLiteral("Gate");
    view.time = 10;
    view.screenIndex = kFourWindows;
    view.windows.insert(0, ViewChInfo{101, 1});
    // The channel's stream is set to the one in the record, so that opening the dialog leaves
    // nothing changed and the first cancel ends without a question.
    ch(101)->setStreamType(1);
    auto d = open(view);
    QSignalSpy done(d.get(), &Widget_DialogBase::doneRequest);
    d->cancelButton()->click();
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(done.count(), 1);
    // Taking the entry out empties the spy for the next step. The test owns the dialog, so it can
    // go on using it after it has reported its end.
    EXPECT_EQ(done.takeFirst().at(0).toInt(), int(ResultCancelled));
    // Only a stream change: asked; kept open when the operator says no.
    d->viewScreen()->setSelectedFrame(d->viewScreen()->cells()[0]);
    // Acts on the selected cell and turns channel 101 from sub to main. The bindings stay as they
    // were, so the stream alone is what makes the dialog ask.
    d->viewScreen()->OnMainStreamClick();
    d->cancelButton()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(done.count(), 0);
    answer = ResultConfirmed;
    d->cancelButton()->click();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(done.count(), 1);
}

TEST_F(TaskDialog, view_mode_hides_the_dwell_and_refuses_names_of_other_views)
{
    KvView view;
    view.name = QStringLiteral("Lobby");
    view.screenIndex = kFourWindows;
    auto d = open(view, true);
    // The list contains the view's own name too. Saving under that name is allowed, while Gate
    // belongs to another view and is refused.
    d->setViewNames({QStringLiteral("Lobby"), QStringLiteral("Gate")});
    EXPECT_FALSE(d->timeEdit()->isVisible());
    d->grab().save(kvtest::pictureDir() + "/view_editor_dialog.png");
    // The signal hands over a pointer of a custom type, and the spy can only record it as a value
    // once that type is registered.
    qRegisterMetaType<kvTreeItem *>();
    QSignalSpy informed(d.get(), &AddCruiseTaskDialog::sigInform);
    ASSERT_TRUE(informed.isValid());
    // The empty time does not matter in view mode; the refusal is about the name, and no sigInform
    // is sent for it.
    EXPECT_EQ(save(*d, QStringLiteral("Gate"), QString()), LoadStringFromID(1257));
    EXPECT_TRUE(informed.isEmpty());
    d->viewScreen()->setChInofs({{ch(103), 2}});
    EXPECT_EQ(save(*d, QStringLiteral("Lobby"), QString()), QStringLiteral("saved 0"));
    ASSERT_EQ(informed.count(), 1);
    auto *item = informed.first().at(0).value<kvTreeItem *>();
    // The item arrives as a plain pointer and the test takes it over here, so it is freed even
    // when a check below fails.
    std::unique_ptr<kvTreeItem> owned(item);
    EXPECT_EQ(informed.first().at(1).toInt(), AddCruiseTaskDialog::kSaveChangedView);
    EXPECT_EQ(item->name, QStringLiteral("Lobby"));
    EXPECT_EQ(item->channels.value(2).chId, 103u);
    EXPECT_EQ(view.name, QStringLiteral("Lobby")) << "the record is not changed in view mode";
}

} // namespace
