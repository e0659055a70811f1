// Saved views of the live view on a real "base" copy: the view list, its
// name dialog, saving the grid page as a view and opening views in the grid.
#include "PreviewTreeFixture.h"
#include "KvTestSupport.h"
#include "KvWideLetters.h"

#include "DbTestSupport.h"
#include "Dialog_Base.h"
#include "Widget_DialogBase.h"
#include "KvDbSchema.h"
#include "KvDialogRunner.h"
#include "KvPreviewDrag.h"
#include "KvTreeViewTable.h"
#include "KvWidgetAction.h"
#include "kvBaseLineEdit.h"
#include "kvTreeViewModel.h"
#include "KvAppSettings.h"
#include "CruiseSetting.h"
#include "AddCruiseTaskDialog.h"
#include "KvViewScreen.h"
#include <QSignalSpy>
#include "PreviewViewScreenList.h"
#include <QCheckBox>
#include <QToolButton>
#include "KvClientSvgPushBtn.h"
#include "KvClock.h"
#include "KvCruisePlans.h"
#include <QComboBox>
#include <QTimer>
#include <QToolTip>
#include "kvpopupwidget.h"
#include "previewtreelist.h"
#include "KvToolTipClear.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QPixmap>
#include <QMimeData>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QToolTip>

using namespace pvtest;

namespace {

// Base fixture for the tests below: the tree view model and the cruise plans are real objects
// working on the test database, and dialogs are answered from a script instead of an operator.
// Cruise, CruisePage and CruiseTasks extend it, and the last two replace the dialog script with
// their own in SetUp.
class Views : public TreePage {
protected:
    // The order matters. The schema is repaired first because the models read their tables when
    // constructed, and the makers are set before the getters at the end ask the locator for the
    // models. A failed assertion here is fatal, so a test does not run on a half-made fixture.
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        ASSERT_TRUE(KvDbSchema::repairBaseDB());
        // Both members of ServiceParts get the same pointer, so one object serves in both roles.
        // The cruise plans below are made the same way.
        Model_ServiceLocator::setTreeViewModelMaker([](QObject *parent) {
            auto *m = new kvTreeViewModel(parent);
            return Model_ServiceLocator::ServiceParts{m, m};
        });
        Model_ServiceLocator::setCruisePlansMaker([](QObject *parent) {
            auto *m = new KvCruisePlans(parent);
            return Model_ServiceLocator::ServiceParts{m, m};
        });
        TreePage::SetUp();
        // The test and the page share this instance through the locator, so a change made through
        // `views` or `plans` is what the page sees.
        views = Model_ServiceLocator::getTreeViewModel();
        plans = Model_ServiceLocator::getCruisePlans();
        ASSERT_NE(plans, nullptr);
        ASSERT_NE(views, nullptr);
        // The name dialog answers with the next name of `answers` (cancels
        // when none is left) and records the messages it showed.
        kvwidgets::setDialogRunner([this](Dialog_Base *d) {
            // The runner tells dialogs apart by their content widget. One that is not the name
            // dialog counts as cancelled, so a test that expects another dialog has to set its own
            // runner.
            auto *c = qobject_cast<KvChangeGroupName *>(d->contentWidget());
            if (!c || answers.isEmpty())
                return int(ResultCancelled);
            // The counter goes up at every name dialog but the picture is taken at the first one
            // in a test. The fixture object is new for each test, so later tests overwrite the
            // file.
            pictures++ == 0 ? (void)d->grab().save(kvtest::pictureDir() + "/preview_view_name_dialog.png") : (void)0;
            // One dialog may use several answers, since a refused name leaves it open for the next
            // try. With "", "View" and "Floor 1" queued, the first two end up in `refusals` and
            // the third closes the dialog as accepted.
            while (!answers.isEmpty()) {
                c->lineEdit()->setText(answers.takeFirst());
                // Cleared before the click, so that the message recorded below belongs to this
                // name and not to an earlier one.
                clearMessage();
                c->on_m_btnOk_clicked();
                // The dialog hands out a name once it has accepted one, so an empty getname() is
                // the sign of a refusal.
                if (!c->getname().isEmpty())
                    return int(ResultAccepted);
                refusals << lastMessage();
            }
            // Reached when the last answer was refused as well: the operator gives up and the
            // dialog counts as cancelled.
            return int(ResultCancelled);
        });
    }
    // The runner holds a pointer to this fixture, so it goes first. The makers are removed after
    // the page has been taken down, and the time scale is put back here rather than in the test,
    // so that a fatal assertion halfway cannot leave a fast clock for the tests that follow.
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        TreePage::TearDown();
        Model_ServiceLocator::setTreeViewModelMaker(nullptr);
        Model_ServiceLocator::setCruisePlansMaker(nullptr);
        kv::setTimeScale(1);
    }
    // Runs a statement on the base database. Each result row comes back as one string with its
    // columns joined by a blank, so VideoIndex 0 and ChID 505 read "0 505". It also serves for
    // INSERT, UPDATE and trigger statements, whose result is ignored.
    static QStringList base(const QString &sql) { return dbtest::baseRows(sql); }
    // Searches the flat list of the model, not the tree, so an item without a loaded parent is
    // found too. Returns null when the name is unknown, which the tests use to show that nothing
    // was added or that an item is gone.
    kvTreeItem *find(const QString &name) const
    {
        for (kvTreeItem *i : views->m_allItems)
            if (i->name == name)
                return i;
        return nullptr;
    }
    kvTreeItem *top() const { return find(QStringLiteral("View")); }
    // A view under the top group, in the model only: window -> (channel, stream).
    kvTreeItem *modelView(const QMap<qint64, ViewChInfo> &channels, int layout = 0)
    {
        // The item gets no row in TTreeGroup. Tests that need a stored ID, such as the drag and
        // drop ones, pass it to KvTreeViewTable::addTreeGroup afterwards. Parent 1 is the ID of
        // the top group, so the model accepts the item.
        auto *v = new kvTreeItem;
        v->name = QStringLiteral("v");
        v->type = kvTreeItem::kView;
        v->parentID = 1;
        v->screenIndex = layout;
        v->channels = channels;
        views->updateTree(v, kvTreeViewModel::kAdd);
        return v;
    }
    // Runs a menu entry of the list on the row of `item` (null: empty space).
    void menu(previewtreelist *list, kvTreeItem *item, KvWidgetAction *entry)
    {
        // The entries act on the index the list remembers from the last context menu. Setting it
        // here stands in for the right click, and an invalid index means the click hit no row.
        list->setMenuIndex(item ? views->indexOf(item) : QModelIndex());
        entry->trigger();
    }
    // The names the model holds as taken, sorted so that a comparison does not depend on load or
    // insertion order. This list is kept apart from the items, so both have to be checked after a
    // removal or a refused write.
    QStringList names() const
    {
        QStringList l;
        for (const TreeNameEntry &e : views->m_nameList)
            l << e.name;
        l.sort();
        return l;
    }

    dbtest::Databases dbs;
    kvTreeViewModel *views = nullptr;
    KvCruisePlans *plans = nullptr;
    // Used up from the front. A test may queue several names before one menu call.
    QStringList answers;
    // One message for each refused name, in the order typed. It is not cleared between dialogs, so
    // a test that checks a later step clears it first.
    QStringList refusals;
    int pictures = 0;
};

// Eight channels in a layout of four fill two pages. The saved positions count from the start of
// the visible page, so channel 505, the fifth one opened, is stored at position 0 and not at 4.
TEST_F(Views, saving_on_the_second_page_of_a_four_window_layout_stores_positions_zero_to_three)
{
    DeviceIteminfo *big = tree.addLineDevice(5, 50, QStringLiteral("big"), 8);
    QList<kvChannelData *> chs;
    for (int i = 0; i < 8; ++i)
        chs << addChannel(big, quint64(i));
    KvPreview &p = makePage();
    p.show();
    p.switchScreenLayout(1);
    p.grid()->openChannels(chs, -1, false);
    settleWorker();
    // Pages count from 0, so this is the second page with channels 505 to 508.
    p.grid()->turnToPage(1);
    p.viewTree()->setCurrentItem(top());
    answers << QStringLiteral("Gate");
    p.OnAddViewClicked();
    kvTreeItem *v = find(QStringLiteral("Gate"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type, kvTreeItem::kView);
    EXPECT_EQ(v->parentID, 1);
    // Ordering by ID gives the rows in the order they were written, so the check covers the
    // writing order as well as the positions.
    EXPECT_EQ(base(QStringLiteral("SELECT VideoIndex, ChID FROM TTreeChannel WHERE GroupID = %1 ORDER BY ID").arg(v->ID)),
              (QStringList{"0 505", "1 506", "2 507", "3 508"}));
    // ScreenIndex 1 is the layout chosen above, and type 0 marks a view. A group is stored with
    // type 1.
    EXPECT_EQ(base(QStringLiteral("SELECT ScreenIndex, type FROM TTreeGroup WHERE ID = %1").arg(v->ID)), QStringList{"1 0"});
    // Without a chosen folder nothing is saved.
    p.viewTree()->setCurrentItem(nullptr);
    // The answer is queued on purpose: a name dialog would have accepted it. That no item appears
    // therefore shows that the missing folder stopped the save, not a cancelled dialog.
    answers << QStringLiteral("Other");
    clearMessage();
    p.OnAddViewClicked();
    EXPECT_EQ(find(QStringLiteral("Other")), nullptr);
    EXPECT_EQ(lastMessage(), LoadStringFromID(2845));
    // Playback is stopped and the worker drained before the test returns, so that TearDown does
    // not take the page apart with channels still playing.
    p.grid()->stopAllPreview();
    settleWorker();
}

TEST_F(Views, opening_a_view_skips_a_forbidden_channel_and_leaves_its_window_empty)
{
    KvPreview &p = makePage();
    p.show();
    // Channel 999 no longer exists.
    kvTreeItem *v = modelView({{0, ViewChInfo{101, 0}}, {1, ViewChInfo{102, 1}}, {2, ViewChInfo{103, 1}},
                               {3, ViewChInfo{999, 1}}},
                              1);
    // Channel 102 exists but the user has no right to watch it live, while 999 is unknown
    // altogether. The two cases fail for different reasons and must both end in an empty window.
    noLiveRight << 102;
    p.openViewDbClick(v);
    // Opening a view takes two rounds: the grid stops what it shows, and the channels of the view
    // are opened once that is done. One settleWorker call for each round brings the page to rest.
    settleWorker();
    settleWorker();
    EXPECT_EQ(p.currentViewItem(), v);
    QList<kvChannelData *> cells;
    for (int i = 0; i < 4; ++i)
        cells << p.grid()->windows()[i]->channel();
    // The empty windows are not closed up: 103 stays in window 2 although window 1 is empty.
    // Moving it forward would show the operator a different arrangement from the one saved.
    EXPECT_EQ(cells, (QList<kvChannelData *>{ch(101), nullptr, ch(103), nullptr}));
    EXPECT_EQ(playing(), 2);
    p.grid()->stopAllPreview();
    settleWorker();
}

TEST_F(Views, a_view_deleted_before_the_grid_stopped_opens_nothing_and_a_cruise_refuses)
{
    KvPreview &p = makePage();
    kvTreeItem *v = modelView({{0, ViewChInfo{101, 0}}});
    p.openViewDbClick(v);
    // The view is removed after the open was requested but before the worker has run. When the
    // grid reports that it has stopped, the page has to notice that the item is gone and must not
    // open channels from it.
    views->updateTree(v, kvTreeViewModel::kRemove);
    settleWorker();
    settleWorker();
    EXPECT_TRUE(shownChannels().isEmpty());
    kvTreeItem *w = modelView({{0, ViewChInfo{101, 0}}});
    // The flag alone is set through the test access, without a plan or a timer. It is enough to
    // make the page refuse a saved view.
    KvPreviewTestAccess::setCruise(p, true);
    clearMessage();
    p.openViewDbClick(w);
    settleWorker();
    EXPECT_EQ(lastMessage(), LoadStringFromID(1195));
    EXPECT_TRUE(shownChannels().isEmpty());
    KvPreviewTestAccess::setCruise(p, false);
    // A page destroyed while its job waits hands nothing back.
    p.openViewDbClick(w);
    // The open request is still waiting when the page is destroyed. The two rounds afterwards let
    // that job run to its end with no page left, and the test passes if nothing reaches back into
    // it.
    page.reset();
    settleWorker();
    settleWorker();
}

TEST_F(Views, a_view_dropped_on_the_grid_opens_and_a_foreign_payload_is_ignored)
{
    KvPreview &p = makePage();
    p.show();
    kvTreeItem *v = modelView({{0, ViewChInfo{104, 1}}});
    // The drag payload names the view by its ID, so the item needs a stored one before it can be
    // dropped.
    ASSERT_TRUE(KvTreeViewTable().addTreeGroup(*v));
    const QString format = QString::fromLatin1(kvdrag::kViewTreeFormat);
    auto drop = [&](QMimeData *data) {
        // The event is built by hand and passed in directly, since no drag is in progress. The
        // cast to QObject is needed because event() is public there but protected in QWidget. Two
        // rounds follow because a dropped view opens like a double-clicked one.
        QDropEvent e(p.grid()->rect().center(), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        // Delivered straight to the grid, as the drag manager does.
        static_cast<QObject *>(p.grid())->event(&e);
        settleWorker();
        settleWorker();
    };
    // The format name is the right one but the bytes are not a payload. The grid therefore has to
    // check the content, as the format name alone proves nothing.
    QMimeData foreign;
    foreign.setData(format, QByteArray("\x01\x02\x03", 3));
    drop(&foreign);
    EXPECT_TRUE(shownChannels().isEmpty());
    QMimeData own;
    kvdrag::writePayload(&own, format, kvTreeItem::kView, quint64(v->ID));
    // Created after the foreign drop, so the count of 1 below belongs to the valid payload alone.
    QSignalSpy asked(p.grid(), &KvVideoScreen::openViewPreview);
    drop(&own);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(shownChannels(), QList<quint64>{104});
    p.grid()->stopAllPreview();
    settleWorker();
}

// A drag from the list starts past the drag distance on a row (group or
// view alike), carries the item in the saved-view format with the view
// picture, and starts nothing from empty space.
TEST_F(Views, the_list_drags_the_item_under_the_press_in_the_saved_view_format)
{
    KvPreview &p = makePage();
    p.show();
    previewtreelist *list = p.viewTree();
    kvTreeItem *v = modelView({{0, ViewChInfo{104, 1}}});
    ASSERT_TRUE(KvTreeViewTable().addTreeGroup(*v));
    list->expandAll();
    list->resize(260, 300);
    // Expanding and resizing take effect in the layout through events. Without this the visualRect
    // values used for the mouse positions could be out of date.
    QCoreApplication::processEvents();
    std::vector<kvdrag::Payload> dragged;
    QSize picture;
    // Takes the place of running the drag, which would otherwise wait for a real mouse release.
    // Payload and picture are copied out during the call, while the QDrag still exists.
    previewtreelist::setDragRunner([&](QDrag *d) {
        dragged.push_back(kvdrag::readPayload(d->mimeData(), QString::fromLatin1(kvdrag::kViewTreeFormat)));
        picture = d->pixmap().size();
    });
    // Plays press, move and release on the viewport. The move goes two pixels further than the
    // drag distance: with a distance of 10 it ends 12 pixels to the right, still on the same row.
    auto dragFrom = [&](QPoint at) {
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        const QPoint to = at + QPoint(QApplication::startDragDistance() + 2, 0);
        // For a move Qt reports no button as the cause and the held ones separately, hence
        // NoButton followed by LeftButton. The list can recognise a drag only if the left button
        // is reported as held.
        QMouseEvent move(QEvent::MouseMove, to, list->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, to);
    };
    dragFrom(list->visualRect(views->indexOf(v)).center());
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_TRUE(dragged[0].valid);
    EXPECT_EQ(dragged[0].kind, kvTreeItem::kView);
    EXPECT_EQ(dragged[0].id, quint64(v->ID));
    EXPECT_EQ(picture.width(), 20);
    // The top group may be dragged as well. The list reports the kind truthfully, which leaves it
    // to the receiver to decide what to do with a group.
    dragFrom(list->visualRect(views->indexOf(top())).center());
    ASSERT_EQ(dragged.size(), 2u);
    EXPECT_EQ(dragged[1].kind, kvTreeItem::kGroup);
    EXPECT_EQ(dragged[1].id, 1u);
    // The view is the last row, so a point 40 pixels below its lower edge hits no item. The count
    // staying at 2 shows that this press started no drag.
    dragFrom(list->visualRect(views->indexOf(v)).bottomLeft() + QPoint(5, 40));
    EXPECT_EQ(dragged.size(), 2u) << "nothing starts from empty space";
    // The runner refers to local variables of this test and has to be removed before they go out
    // of scope.
    previewtreelist::setDragRunner(nullptr);
}

TEST_F(Views, group_names_must_be_given_and_unique_over_the_whole_tree)
{
    KvPreview &p = makePage();
    previewtreelist *list = p.viewTree();
    // New group on empty space goes under the top group.
    answers << QStringLiteral("") << QStringLiteral("View") << QStringLiteral("Floor 1");
    // The three queued names are all typed into this one dialog: the empty name is refused with
    // text 1256, "View" with 1257 because the top group has it, and "Floor 1" is taken.
    menu(list, nullptr, list->newGroupAction());
    EXPECT_EQ(refusals, (QStringList{LoadStringFromID(1256), LoadStringFromID(1257)}));
    kvTreeItem *floor = find(QStringLiteral("Floor 1"));
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->parentID, 1);
    // Read the expected string as name "Floor 1", parent 1 and type 1 for a group.
    EXPECT_EQ(base(QStringLiteral("SELECT Name, ParentID, type FROM TTreeGroup WHERE ID = %1").arg(floor->ID)),
              QStringList{"Floor 1 1 1"});
    // Names compare exactly: another case is another name.
    refusals.clear();
    answers << QStringLiteral("floor 1");
    // Called on the row of a group, the new group goes inside that group and not under the top
    // one.
    menu(list, floor, list->newGroupAction());
    kvTreeItem *sub = find(QStringLiteral("floor 1"));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->parentID, floor->ID);
    // Renaming to its own name is accepted; then A is free and B taken.
    answers << QStringLiteral("floor 1");
    // A rename must leave the item's own name out of the uniqueness check, or confirming the
    // dialog without a change would be refused.
    menu(list, sub, list->alterAction());
    EXPECT_TRUE(refusals.isEmpty());
    answers << QStringLiteral("Floor 2");
    menu(list, floor, list->alterAction());
    EXPECT_EQ(floor->name, QStringLiteral("Floor 2"));
    answers << QStringLiteral("Floor 2") << QStringLiteral("Floor 1");
    menu(list, nullptr, list->newGroupAction());
    // One refusal, for "Floor 2", which the renamed group now holds. "Floor 1" passes at once,
    // which shows that the rename gave the old name back.
    EXPECT_EQ(refusals, QStringList{LoadStringFromID(1257)});
    EXPECT_NE(find(QStringLiteral("Floor 1")), nullptr);
    // Cancelling leaves no item and no row.
    const QStringList rows = base("SELECT COUNT(*) FROM TTreeGroup");
    // No answers are left, so the runner cancels the dialog. The row count was taken before and
    // must be the same after.
    menu(list, nullptr, list->newGroupAction());
    EXPECT_EQ(base("SELECT COUNT(*) FROM TTreeGroup"), rows);
}

TEST_F(Views, deleting_a_group_frees_every_name_below_it_and_removes_its_rows)
{
    KvPreview &p = makePage();
    previewtreelist *list = p.viewTree();
    answers << QStringLiteral("A");
    menu(list, nullptr, list->newGroupAction());
    kvTreeItem *a = find(QStringLiteral("A"));
    ASSERT_NE(a, nullptr);
    answers << QStringLiteral("B");
    menu(list, a, list->newGroupAction());
    kvTreeItem *b = find(QStringLiteral("B"));
    ASSERT_NE(b, nullptr);
    // addoralter files a saved view under the current item. Selecting B puts C two levels below A,
    // so the deletion of A has to go down the whole branch.
    list->setCurrentItem(b);
    auto *v = new kvTreeItem;
    v->channels.insert(0, ViewChInfo{101, 1});
    answers << QStringLiteral("C");
    list->addoralter(v, previewtreelist::kSaveView);
    ASSERT_NE(find(QStringLiteral("C")), nullptr);
    // The ID is read now because the item is gone after the deletion, and it is needed to look for
    // leftover channel rows.
    const qint64 viewId = find(QStringLiteral("C"))->ID;
    EXPECT_EQ(names(), (QStringList{"A", "B", "C", "View"}));
    menu(list, a, list->deleteAction());
    EXPECT_EQ(names(), QStringList{"View"});
    EXPECT_EQ(find(QStringLiteral("B")), nullptr);
    EXPECT_FALSE(list->IsItemExist(v));
    EXPECT_EQ(base("SELECT Name FROM TTreeGroup"), QStringList{"View"});
    // Channel rows refer to their view by GroupID and would otherwise stay behind with no view
    // that owns them.
    EXPECT_EQ(base(QStringLiteral("SELECT COUNT(*) FROM TTreeChannel WHERE GroupID = %1").arg(viewId)), QStringList{"0"});
    // All three names are free again.
    answers << QStringLiteral("C");
    menu(list, nullptr, list->newGroupAction());
    EXPECT_NE(find(QStringLiteral("C")), nullptr);
}

// The list takes back what the database refused (shown, the view would pass
// for saved and be gone at the next start) and adds no message of its own:
// the failure is in the log.
TEST_F(Views, a_view_whose_row_cannot_be_written_is_dropped_without_a_message_of_its_own)
{
    KvPreview &p = makePage();
    previewtreelist *list = p.viewTree();
    // The trigger makes SQLite abort each insert into TTreeGroup, so the name dialog accepts
    // "Lost" and the write fails after it. That is the point where item and name have to be taken
    // back.
    base("CREATE TRIGGER refuse BEFORE INSERT ON TTreeGroup BEGIN SELECT RAISE(ABORT, 'refused'); END");
    list->setCurrentItem(top());
    auto *v = new kvTreeItem;
    v->channels.insert(0, ViewChInfo{101, 1});
    answers << QStringLiteral("Lost");
    clearMessage();
    list->addoralter(v, previewtreelist::kSaveView);
    EXPECT_EQ(find(QStringLiteral("Lost")), nullptr);
    // The name must be given back together with the item, or the operator could not save under
    // "Lost" once the database accepts writes again.
    EXPECT_EQ(names(), QStringList{"View"});
    EXPECT_TRUE(lastMessage().isEmpty());
    EXPECT_EQ(base("SELECT COUNT(*) FROM TTreeChannel"), QStringList{"0"});
    EXPECT_EQ(views->rowCount(views->indexOf(top())), 0);
}

// New and changed views come from the view editor in its saved-view mode,
// played here: name, one channel, save.
TEST_F(Views, new_and_changed_views_are_made_in_the_view_editor)
{
    KvPreview &p = makePage();
    previewtreelist *list = p.viewTree();
    QStringList titles;
    QString typed;
    quint64 channel = 0;
    bool timeShown = true;
    // Replaces the script of the fixture, since views are made in the editor and not in the name
    // dialog. `typed` and `channel` are captured by reference, so each step below sets them before
    // it calls the menu.
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        auto *editor = qobject_cast<AddCruiseTaskDialog *>(d->contentWidget());
        if (!editor)
            return int(ResultCancelled);
        titles << d->windowTitle();
        // isHidden() tells whether the field itself was hidden. isVisible() would be false here in
        // either case, because the dialog is not shown while it is being played.
        timeShown = !editor->timeEdit()->isHidden();
        // The spy has to exist before the save click, since the dialog reports its result by a
        // signal during the click. No signal means that the editor did not close, which is passed
        // on as a cancel.
        QSignalSpy done(editor, &Widget_DialogBase::doneRequest);
        editor->nameEdit()->setText(typed);
        // Emptied first, so that the view ends up with the one channel set on the next line
        // whatever the editor was opened with.
        editor->viewScreen()->OnUnbindAllClick();
        editor->viewScreen()->setChInofs({{ch(channel), 0}});
        editor->saveButton()->click();
        return done.isEmpty() ? int(ResultCancelled) : done.first().at(0).toInt();
    });
    typed = QStringLiteral("Gate");
    channel = 103;
    menu(list, top(), list->newViewAction());
    kvTreeItem *gate = find(QStringLiteral("Gate"));
    ASSERT_NE(gate, nullptr);
    EXPECT_FALSE(timeShown);
    EXPECT_EQ(gate->parentItem(), top());
    EXPECT_EQ(gate->channels.value(0).chId, 103u);
    EXPECT_EQ(base(QStringLiteral("SELECT ChID FROM TTreeChannel WHERE GroupID = %1").arg(gate->ID)),
              QStringList{"103"});
    typed = QStringLiteral("Yard");
    channel = 201;
    menu(list, gate, list->alterAction());
    EXPECT_EQ(gate->name, QStringLiteral("Yard"));
    EXPECT_EQ(gate->channels.value(0).chId, 201u);
    // One row is expected, not two: changing the view replaces its stored channels instead of
    // adding 201 to 103.
    EXPECT_EQ(base(QStringLiteral("SELECT ChID FROM TTreeChannel WHERE GroupID = %1").arg(gate->ID)),
              QStringList{"201"});
    EXPECT_EQ(titles, (QStringList{LoadStringFromID(537), LoadStringFromID(537)}));
    // New view on empty space files the view under the top group.
    typed = QStringLiteral("Lane");
    channel = 104;
    menu(list, nullptr, list->newViewAction());
    kvTreeItem *lane = find(QStringLiteral("Lane"));
    ASSERT_NE(lane, nullptr);
    EXPECT_EQ(lane->parentItem(), top());
    EXPECT_EQ(base(QStringLiteral("SELECT ParentID, type FROM TTreeGroup WHERE ID = %1").arg(lane->ID)),
              QStringList{"1 0"});
    EXPECT_EQ(titles.size(), 3);
    // The lambda refers to locals of this test, so it is removed here, before they are gone, and
    // not left to TearDown.
    kvwidgets::setDialogRunner(nullptr);
}

TEST_F(Views, a_failed_view_update_keeps_the_record_as_stored)
{
    KvPreview &p = makePage();
    previewtreelist *list = p.viewTree();
    list->setCurrentItem(top());
    auto *v = new kvTreeItem;
    v->screenIndex = 1;
    v->channels.insert(0, ViewChInfo{101, 1});
    answers << QStringLiteral("Kept");
    list->addoralter(v, previewtreelist::kSaveView);
    kvTreeItem *kept = find(QStringLiteral("Kept"));
    ASSERT_NE(kept, nullptr);
    // The trigger sits on the channel table, so the update of the group row itself is not blocked
    // and the failure comes with the channels. The change has to succeed or fail as a whole, which
    // the checks on both tables below confirm.
    base("CREATE TRIGGER refuse BEFORE INSERT ON TTreeChannel BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto *changed = new kvTreeItem;
    changed->name = QStringLiteral("Changed");
    changed->screenIndex = 2;
    changed->channels.insert(1, ViewChInfo{102, 0});
    // kChangedView applies `changed` to the current item, so the view to be changed is selected
    // first.
    list->setCurrentItem(kept);
    clearMessage();
    list->addoralter(changed, previewtreelist::kChangedView);
    EXPECT_EQ(kept->name, QStringLiteral("Kept"));
    EXPECT_EQ(kept->screenIndex, 1);
    EXPECT_EQ(kept->channels.keys(), QList<qint64>{0});
    EXPECT_TRUE(lastMessage().isEmpty());
    // Name and layout are still the old ones: "Kept" with ScreenIndex 1, not "Changed" with 2. A
    // new name beside the old channels would be a view that nobody saved.
    EXPECT_EQ(base(QStringLiteral("SELECT Name, ScreenIndex FROM TTreeGroup WHERE ID = %1").arg(kept->ID)),
              QStringList{"Kept 1"});
    EXPECT_EQ(base(QStringLiteral("SELECT VideoIndex, ChID FROM TTreeChannel WHERE GroupID = %1").arg(kept->ID)),
              QStringList{"0 101"});
    // "Changed" must not stay reserved after the failure, and "Kept" must still be in use.
    EXPECT_EQ(names(), (QStringList{"Kept", "View"}));
}

// A group rename the database refuses leaves group, row and names in use as
// stored, without a message of its own; the same name is taken once the
// database takes it.
TEST_F(Views, a_refused_group_rename_keeps_the_stored_name)
{
    KvPreview &p = makePage();
    previewtreelist *list = p.viewTree();
    answers << QStringLiteral("Hall");
    menu(list, top(), list->newGroupAction());
    kvTreeItem *hall = find(QStringLiteral("Hall"));
    ASSERT_NE(hall, nullptr);
    // This trigger blocks updates alone. Inserts still work, so the same table accepts the new
    // group at the end of the test.
    base("CREATE TRIGGER refuse BEFORE UPDATE ON TTreeGroup BEGIN SELECT RAISE(ABORT, 'refused'); END");
    answers << QStringLiteral("Lobby");
    clearMessage();
    menu(list, hall, list->alterAction());
    EXPECT_EQ(hall->name, QStringLiteral("Hall"));
    EXPECT_TRUE(lastMessage().isEmpty());
    EXPECT_EQ(base(QStringLiteral("SELECT Name FROM TTreeGroup WHERE ID = %1").arg(hall->ID)), QStringList{"Hall"});
    base("DROP TRIGGER refuse");
    answers << QStringLiteral("Lobby");
    menu(list, hall, list->alterAction());
    EXPECT_EQ(hall->name, QStringLiteral("Lobby"));
    EXPECT_EQ(base(QStringLiteral("SELECT Name FROM TTreeGroup WHERE ID = %1").arg(hall->ID)), QStringList{"Lobby"});
    // "Hall" is free again, "Lobby" is in use.
    answers << QStringLiteral("Lobby") << QStringLiteral("Hall");
    // "Lobby" is refused and "Hall" accepted in the same dialog, which proves both halves of the
    // rename in the list of names.
    menu(list, top(), list->newGroupAction());
    EXPECT_EQ(refusals.last(), LoadStringFromID(1257));
    EXPECT_NE(find(QStringLiteral("Hall")), nullptr);
}

TEST_F(Views, menu_entries_follow_the_row_under_the_pointer_and_double_clicks_open_views_only)
{
    KvPreview &p = makePage();
    p.show();
    previewtreelist *list = p.viewTree();
    answers << QStringLiteral("Group");
    menu(list, top(), list->newGroupAction());
    kvTreeItem *group = find(QStringLiteral("Group"));
    list->setCurrentItem(group);
    auto *v = new kvTreeItem;
    answers << QStringLiteral("Door");
    list->addoralter(v, previewtreelist::kSaveView);
    kvTreeItem *door = find(QStringLiteral("Door"));
    ASSERT_NE(door, nullptr);
    list->expandAll();
    list->resize(260, 400);
    // A row of the list with the menu entries expected to be visible on it.
    struct Row {
        kvTreeItem *item;
        bool open, newView, newGroup, alter, del;
    };
    // Empty space behaves like the top group, where things can be created but nothing changed or
    // deleted. A view can be opened, changed and deleted but holds no children, so both "new"
    // entries disappear.
    const Row rows[] = {{nullptr, false, true, true, false, false},
                        {top(), false, true, true, false, false},
                        {group, false, true, true, true, true},
                        {door, true, false, false, true, true}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.item ? r.item->name.toStdString() : "empty space");
        const QPoint at = r.item ? list->visualRect(views->indexOf(r.item)).center()
                                 : list->visualRect(views->indexOf(door)).bottomLeft() + QPoint(5, 20);
        // Makes sure that the point really hits the intended row, or none for the null item.
        // Otherwise the checks below could pass or fail for the wrong row.
        ASSERT_EQ(views->objectPointFromIndex(list->indexAt(at)), r.item);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &e);
        EXPECT_EQ(list->openAction()->isVisible(), r.open);
        EXPECT_EQ(list->newViewAction()->isVisible(), r.newView);
        EXPECT_EQ(list->newGroupAction()->isVisible(), r.newGroup);
        EXPECT_EQ(list->alterAction()->isVisible(), r.alter);
        EXPECT_EQ(list->deleteAction()->isVisible(), r.del);
        // Closed before the next round, so that the next context event starts with no menu open.
        list->menu()->hide();
    }
    QSignalSpy opened(list, &previewtreelist::openview);
    // A double click on a group must not ask for a view to be opened, so the spy stays at 0 until
    // the view is clicked.
    list->onTreeDoubleClicked(views->indexOf(group));
    EXPECT_EQ(opened.count(), 0);
    list->onTreeDoubleClicked(views->indexOf(door));
    ASSERT_EQ(opened.count(), 1);
    list->grab().save(kvtest::pictureDir() + "/preview_view_list.png");
}

// The model as loaded from the tables: children under their parents whatever
// the row order, an item whose parent is missing kept out of sight with its
// name still in use, the top group's fixed name in the Tolva edition, and the
// removal of a whole subtree.
TEST_F(Views, the_model_links_rows_under_their_parents_and_keeps_orphans_out_of_sight)
{
    // V3 has ID 3 and belongs to group 4, so its row is read before its parent exists in the
    // model. "Lost" names parent 77, which has no row at all.
    base("INSERT INTO TTreeGroup(ID,Name,ParentID,ScreenIndex,type) VALUES"
         "(2,'G2',1,0,1),(3,'V3',4,6,0),(4,'G4',1,0,1),(6,'Lost',77,0,0)");
    base("INSERT INTO TTreeChannel(GroupID,ChID,VideoIndex,ChStream) VALUES(3,501,2,1)");
    kvTreeViewModel model;
    // Walks down from the root by row numbers: {0, 1, 0} is the top group, its second child G4,
    // and the first child of that, V3. An empty path gives the invalid index.
    auto at = [&](std::initializer_list<int> rows) {
        QModelIndex i;
        for (int r : rows)
            i = model.index(r, 0, i);
        return model.objectPointFromIndex(i);
    };
    ASSERT_EQ(model.rowCount(), 1);
    ASSERT_NE(at({0}), nullptr);
    EXPECT_EQ(at({0})->ID, 1);
    const QModelIndex topIndex = model.index(0, 0);
    ASSERT_EQ(model.rowCount(topIndex), 2);
    EXPECT_EQ(at({0, 0})->name, QStringLiteral("G2"));
    EXPECT_EQ(at({0, 1})->name, QStringLiteral("G4"));
    ASSERT_EQ(model.rowCount(model.index(1, 0, topIndex)), 1);
    kvTreeItem *v3 = at({0, 1, 0});
    ASSERT_NE(v3, nullptr);
    EXPECT_EQ(v3->name, QStringLiteral("V3"));
    EXPECT_EQ(v3->screenIndex, 6);
    ASSERT_EQ(v3->channels.keys(), QList<qint64>{2});
    EXPECT_EQ(v3->channels[2].chId, 501u);
    // Going down to V3 and back up must give an index equal to the one for G4. Views rely on this,
    // since Qt compares row, column, internal pointer and model.
    EXPECT_EQ(model.parent(model.index(0, 0, model.index(1, 0, topIndex))), model.index(1, 0, topIndex));
    EXPECT_FALSE(model.parent(topIndex).isValid());
    // The orphan: listed and its name in use, but nowhere in the tree.
    QStringList used;
    for (const TreeNameEntry &e : model.m_nameList)
        used << e.name;
    used.sort();
    EXPECT_EQ(used, (QStringList{"G2", "G4", "Lost", "V3", "View"}));
    // Five items: View, G2, V3, G4 and Lost. The orphan counts here although no index leads to it.
    EXPECT_EQ(model.m_allItems.size(), 5);
    for (kvTreeItem *i : model.m_allItems)
        if (i->name == QLatin1String("Lost"))
            EXPECT_EQ(i->parentItem(), nullptr);
    // The item model's rules.
    EXPECT_EQ(model.columnCount(topIndex), 1);
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_FALSE(model.index(0, 1).isValid());
    EXPECT_FALSE(model.index(1, 0).isValid());
    EXPECT_EQ(model.objectPointFromIndex(QModelIndex()), nullptr);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_EQ(model.flags(topIndex), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_EQ(model.data(topIndex, Qt::DisplayRole).toString(), QStringLiteral("View"));
    const QPixmap groupIcon = model.data(topIndex, Qt::DecorationRole).value<QPixmap>();
    const QPixmap viewIcon = model.data(model.index(0, 0, model.index(1, 0, topIndex)), Qt::DecorationRole).value<QPixmap>();
    ASSERT_FALSE(groupIcon.isNull());
    ASSERT_FALSE(viewIcon.isNull());
    EXPECT_EQ(groupIcon.width(), 20);
    // Groups and views have different icons, so the two kinds can be told apart in the list.
    EXPECT_NE(groupIcon.toImage(), viewIcon.toImage());
    EXPECT_FALSE(model.data(topIndex, Qt::ToolTipRole).isValid());
    // Removing a group takes it and everything below it out of the list.
    model.updateTree(at({0, 1}), kvTreeViewModel::kRemove);
    // Of the five, G4 and its child V3 are gone, which leaves View, G2 and Lost.
    EXPECT_EQ(model.m_allItems.size(), 3);
    for (kvTreeItem *i : model.m_allItems)
        EXPECT_TRUE(i->name != QLatin1String("G4") && i->name != QLatin1String("V3")) << i->name.toStdString();
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 1);
    // Runs pending deleteLater calls at once, since no event loop does it here. Pointers to the
    // removed items, such as v3, must not be used from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An item whose parent is not loaded is not added.
    auto *stray = new kvTreeItem;
    // Group 4 was removed just above, so this parent is no longer loaded. The model does not take
    // the item, so the test still owns it and deletes it.
    stray->parentID = 4;
    model.updateTree(stray, kvTreeViewModel::kAdd);
    EXPECT_FALSE(model.m_allItems.contains(stray));
    delete stray;

    KvAppSettings *settings = KvAppSettings::instance();
    const bool tolva = settings->isTolva;
    // The flag is read while the model is built and put back right after, before the checks. A
    // failing check then cannot leave the edition switched for other tests.
    settings->isTolva = true;
    kvTreeViewModel tolvaModel;
    settings->isTolva = tolva;
    // It names the saved views, not the devices of the device tree.
    EXPECT_EQ(tolvaModel.data(tolvaModel.index(0, 0), Qt::DisplayRole).toString(), LoadStringFromID(4373));
    EXPECT_NE(tolvaModel.data(tolvaModel.index(0, 0), Qt::DisplayRole).toString(), LoadStringFromID(2624));
}

TEST_F(Views, login_and_logout_from_the_tree_keep_the_auto_login_flag_of_the_edition)
{
    KvAppSettings *settings = Model_ServiceLocator::getSettings();
    ASSERT_NE(settings, nullptr);
    settings->company = QStringLiteral("DRUMET");
    // The automatic login is also written to the table, so the device needs a row there for the
    // update to change.
    base("INSERT INTO TDevice(ID, Name, AutoLogin) VALUES(2, 'NVR-B', 1)");
    KvPreview &p = makePage();
    DeviceIteminfo *b = dev(2);
    b->m_autoLogin = true;
    ASSERT_EQ(grp(11)->getStatus(), 0);
    // With group status 0 the click logs the device out. The flag is cleared in memory and in the
    // table, so the device does not log in by itself at the next start.
    p.clickGroupRes(grp(11), PreviewTree::LoginLogout);
    EXPECT_FALSE(b->m_logined);
    EXPECT_FALSE(b->m_autoLogin);
    EXPECT_EQ(base("SELECT AutoLogin FROM TDevice WHERE ID = 2"), QStringList{"0"});
    // The count is taken after the logout, so the checks below measure just the logins caused by
    // the later clicks.
    const int logins = FakeSdk::instance().count("kv_device_login_ex");
    grp(11)->setStatus(1);
    p.clickGroupRes(grp(11), PreviewTree::LoginLogout);
    EXPECT_EQ(FakeSdk::instance().count("kv_device_login_ex"), logins + 1);
    EXPECT_TRUE(b->m_autoLogin);
    EXPECT_EQ(base("SELECT AutoLogin FROM TDevice WHERE ID = 2"), QStringList{"1"});
    // A custom group has no device: nothing happens.
    p.clickGroupRes(grp(20), PreviewTree::LoginLogout);
    EXPECT_EQ(FakeSdk::instance().count("kv_device_login_ex"), logins + 1);
    settings->company.clear();
}

// ---- view cruise -------------------------------------------------------------------------------

class Cruise : public Views {
protected:
    // A plan task as the task area stores it: a TView row with its channels.
    KvView *task(KvCruisePlan *plan, int seconds, quint64 channel)
    {
        // The seconds also serve as the name, so tasks with different times get different names,
        // for example "task10" and "task20". The view is appended to the plan directly, without a
        // call to the plan store, so pages meant to show it are created or chosen afterwards.
        auto *v = new KvView;
        v->name = QStringLiteral("task%1").arg(seconds);
        v->cruisePlanID = plan->ID;
        v->time = seconds;
        v->screenIndex = 1;
        v->windows.insert(0, ViewChInfo{channel, 1});
        KvViewTable t;
        EXPECT_TRUE(t.addView(*v));
        EXPECT_TRUE(t.addViewChs(*v));
        plan->views.append(v);
        return v;
    }
    // Stores the plan through the plan store, which announces it to open pages. The pointer stays
    // usable for the test until the plan is deleted from the store.
    KvCruisePlan *newPlan(const QString &name)
    {
        auto *p = new KvCruisePlan;
        p->name = name;
        EXPECT_TRUE(plans->addPlan(p));
        return p;
    }
    void choose(KvPreview &p, KvCruisePlan *plan)
    {
        // Looks the plan up by ID, not by position, since the default plan also has an entry. The
        // page must already know the plan: findData gives -1 for an unknown one, which would clear
        // the selection.
        p.cruiseChooser()->setCurrentIndex(p.cruiseChooser()->findData(plan->ID));
    }
};

TEST_F(Cruise, first_start_makes_one_default_plan_and_a_second_start_adds_none)
{
    ASSERT_EQ(plans->m_plans.size(), 1);
    KvCruisePlan *def = plans->m_plans.first();
    EXPECT_TRUE(def->bDefault);
    EXPECT_EQ(def->name, LoadStringFromID(271) + QStringLiteral("0"));
    EXPECT_TRUE(def->views.isEmpty());
    // The default flag is removed in the table, so the second start finds a plan but no default
    // one. An existing plan is enough to stop it from making another.
    base(QStringLiteral("UPDATE TCruisePlan SET bDefault = 0"));
    KvCruisePlans again;
    ASSERT_EQ(again.m_plans.size(), 1);
    EXPECT_EQ(again.m_plans.first()->ID, def->ID);
}

TEST_F(Cruise, two_views_of_ten_and_twenty_seconds_alternate_and_wrap)
{
    // Speeds up the clock. The third dwell starts 10 + 20 = 30 seconds after the first, far longer
    // than the wait further down allows at normal speed.
    kv::setTimeScale(100);
    KvCruisePlan *plan = newPlan(QStringLiteral("Tour"));
    KvView *first = task(plan, 10, 101);
    KvView *second = task(plan, 20, 201);
    KvPreview &p = makePage();
    p.show();
    choose(p, plan);
    // Each dwell start: the view shown, its channels and the dwell asked.
    struct Dwell {
        KvView *view;
        QList<quint64> shown;
        int ms;
    };
    QList<Dwell> dwells;
    // The state is recorded at the moment the dwell starts. Read later, the page could already be
    // on the next view.
    QObject::connect(&p, &KvPreview::SwitchViewTimerStartSig, &p,
            [&](int ms) { dwells.append(Dwell{p.currentView(), shownChannels(), ms}); });
    p.OnSwitchBtnClick();
    ASSERT_TRUE(p.isCruiseRunning());
    // The map counts a plan as running with 1 and as stopped with 0. It is shared by the pages,
    // and the settings page checks it before it lets a plan be changed.
    EXPECT_EQ(KvPreview::m_allCruiseStrategy.value(plan->ID), 1);
    EXPECT_FALSE(p.cruiseChooser()->isEnabled()) << "the plan stays while it runs";
    {
        // A further page does not forget the cruise that runs on this one
        // (else the plan editor would delete views the cruise still holds).
        KvPreview other;
        EXPECT_EQ(KvPreview::m_allCruiseStrategy.value(plan->ID), 1);
    }
    QTRY_VERIFY_WITH_TIMEOUT(dwells.size() >= 3, kvtest::deadlineMs(5000));
    // Even entries belong to the 10 second view and odd ones to the 20 second view. Entry 2 is the
    // wrap: after the second view the first one comes round again.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const bool odd = i % 2 == 1;
        EXPECT_EQ(dwells[i].view, odd ? second : first);
        EXPECT_EQ(dwells[i].shown, QList<quint64>{odd ? 201u : 101u});
        EXPECT_EQ(dwells[i].ms, kv::scaledMs(odd ? 20000 : 10000));
    }
    // A saved view does not open while the cruise runs.
    clearMessage();
    // The top group stands in for a view here. The refusal comes from the running cruise.
    p.openViewDbClick(find(QStringLiteral("View")));
    EXPECT_EQ(lastMessage(), LoadStringFromID(1195));
    p.OnSwitchBtnClick();
    EXPECT_FALSE(p.isCruiseRunning());
    EXPECT_EQ(KvPreview::m_allCruiseStrategy.value(plan->ID), 0);
    EXPECT_TRUE(p.cruiseChooser()->isEnabled());
    settleWorker();
    p.grid()->stopAllPreview();
    settleWorker();
}

TEST_F(Cruise, without_a_plan_the_operator_is_told_and_the_cruise_stays_off)
{
    // The list is emptied just while the page is built and then restored, so the plan objects keep
    // their place in the store that frees them.
    const auto kept = plans->m_plans; // the page finds no plan to offer
    plans->m_plans.clear();
    KvPreview &p = makePage();
    plans->m_plans = kept;
    p.show();
    // The chooser shows a placeholder entry with -1 as its data when there is no plan. Starting
    // with it has to end in the message box and not in a cruise.
    ASSERT_EQ(p.cruiseChooser()->currentData().toLongLong(), -1);
    int told = 0;
    kvwidgets::setDialogRunner([&told](Dialog_Base *d) {
        told += d->findChild<Widget_ConfirmBox *>() ? 1 : 0;
        return 0;
    });
    p.OnSwitchBtnClick();
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(p.isCruiseRunning());
    EXPECT_TRUE(p.cruiseChooser()->isEnabled());
}

TEST_F(Cruise, a_view_deleted_from_the_running_plan_is_skipped_and_the_position_wraps)
{
    KvCruisePlan *plan = newPlan(QStringLiteral("Tour"));
    KvView *first = task(plan, 10, 101);
    KvView *second = task(plan, 20, 201);
    KvPreview &p = makePage();
    p.show();
    choose(p, plan);
    p.OnSwitchBtnClick();
    // Wait until the first view is really shown. The switch is triggered by hand below, so the
    // test does not depend on the 10 second dwell.
    QTRY_COMPARE_WITH_TIMEOUT(p.currentView(), first, kvtest::deadlineMs(5000));
    // Takes the view out of the plan without deleting it, so the test owns `second` from here and
    // deletes it at the end.
    plan->views.removeAll(second);
    // The cruise is at position 0 and would go on to 1. The plan has one view left, so 1 is past
    // its end and the position has to return to 0.
    p.OnTimeOut();
    settleWorker();
    settleWorker();
    QTRY_COMPARE_WITH_TIMEOUT(p.cruisePosition(), 0, kvtest::deadlineMs(5000));
    EXPECT_EQ(p.currentView(), first);
    EXPECT_EQ(shownChannels(), QList<quint64>{101});
    // A plan that lost every view stops the cruise at the next switch.
    plan->views.clear();
    p.OnTimeOut();
    settleWorker();
    settleWorker();
    QTRY_VERIFY_WITH_TIMEOUT(!p.isCruiseRunning(), kvtest::deadlineMs(5000));
    // The plan store frees the views its plans hold: the first goes back.
    plan->views.append(first);
    // No plan holds this view any more, so the store will not free it.
    delete second;
    p.grid()->stopAllPreview();
    settleWorker();
}

TEST_F(Cruise, leaving_the_page_pauses_the_cruise_and_entering_reopens_its_view)
{
    KvCruisePlan *plan = newPlan(QStringLiteral("Tour"));
    KvView *first = task(plan, 10, 101);
    task(plan, 20, 201);
    KvPreview &p = makePage();
    p.show();
    choose(p, plan);
    p.OnSwitchBtnClick();
    // The timer runs once the view is open and its dwell has begun, so an active timer is the sign
    // that the cruise is in full swing.
    QTRY_VERIFY_WITH_TIMEOUT(p.cruiseTimer()->isActive(), kvtest::deadlineMs(5000));
    // True stands for leaving the page and false for entering it. Leaving stops playback and timer
    // but keeps the cruise and its view.
    p.openOrClosePreviewForPageChange(true);
    settleWorker();
    EXPECT_TRUE(p.isCruisePaused());
    EXPECT_FALSE(p.cruiseTimer()->isActive());
    EXPECT_EQ(playing(), 0);
    p.openOrClosePreviewForPageChange(false);
    EXPECT_FALSE(p.isCruisePaused());
    QTRY_VERIFY_WITH_TIMEOUT(p.cruiseTimer()->isActive(), kvtest::deadlineMs(5000));
    // The interrupted view comes back with a new dwell. The cruise does not move on to the second
    // view because of the pause.
    EXPECT_EQ(p.currentView(), first);
    EXPECT_EQ(playing(), 1);
    p.OnSwitchBtnClick();
    settleWorker();
    p.grid()->stopAllPreview();
    settleWorker();
}

TEST_F(Cruise, plan_changes_reach_the_chooser_only_once_they_are_stored)
{
    KvPreview &p = makePage();
    QComboBox *c = p.cruiseChooser();
    ASSERT_EQ(c->count(), 1);
    KvCruisePlan *def = plans->m_plans.first();
    KvCruisePlan *plan = newPlan(QStringLiteral("Tour"));
    KvView *t = task(plan, 10, 101);
    ASSERT_EQ(c->count(), 2);
    EXPECT_EQ(c->itemText(1), QStringLiteral("Tour"));
    QSignalSpy announced(plans, &KvCruisePlans::planOPReq);
    base("CREATE TRIGGER refuse BEFORE UPDATE ON TCruisePlan BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The record already carries the new name when modPlan is called. The refused write must not
    // be announced, or the chooser would show a name that the table does not have.
    plan->name = QStringLiteral("Renamed");
    EXPECT_FALSE(plans->modPlan(plan));
    EXPECT_EQ(announced.count(), 0);
    EXPECT_EQ(c->itemText(1), QStringLiteral("Tour"));
    base("DROP TRIGGER refuse");
    EXPECT_TRUE(plans->modPlan(plan));
    EXPECT_EQ(c->itemText(1), QStringLiteral("Renamed"));
    // Deleting a plan removes its task rows; free saved views stay.
    KvView free;
    free.name = QStringLiteral("free");
    ASSERT_TRUE(KvViewTable().addView(free));
    plans->delPlan(plan->ID);
    // The last plan goes as well, so the chooser falls back to the placeholder. One entry is left
    // either way, and its data tells the two cases apart.
    plans->delPlan(def->ID);
    EXPECT_EQ(base(QStringLiteral("SELECT Name FROM TView ORDER BY ID")), QStringList{"free"});
    EXPECT_EQ(base(QStringLiteral("SELECT COUNT(*) FROM TCruisePlan")), QStringList{"0"});
    ASSERT_EQ(c->count(), 1);
    EXPECT_EQ(c->itemData(0).toLongLong(), -1);
    // The first plan added replaces the placeholder.
    newPlan(QStringLiteral("Next"));
    ASSERT_EQ(c->count(), 1);
    EXPECT_EQ(c->itemText(0), QStringLiteral("Next"));
    EXPECT_EQ(t->cruisePlanID, plan->ID);
}

// ---- cruise settings page --------------------------------------------------------------------

class CruisePage : public Cruise {
protected:
    void SetUp() override
    {
        // The base SetUp installs its own script, so this one has to be set after it.
        Cruise::SetUp();
        // Plan names: the next answer is typed and confirmed until one is
        // taken; a confirmation box is confirmed.
        kvwidgets::setDialogRunner([this](Dialog_Base *d) {
            if (qobject_cast<Widget_ConfirmBox *>(d->contentWidget()))
                return int(ResultConfirmed);
            auto *c = qobject_cast<KvModifyNameDialog *>(d->contentWidget());
            if (!c)
                return int(ResultCancelled);
            titles << d->getDialogTitle()->title();
            if (pictures++ == 0)
                d->grab().save(kvtest::pictureDir() + "/cruise_name_dialog.png");
            // One spy serves the whole dialog. A refused name sends no result, so the loop goes on
            // until the first signal, which means the name was taken.
            QSignalSpy done(c, &Widget_DialogBase::doneRequest);
            while (!answers.isEmpty()) {
                c->edit()->setText(answers.takeFirst());
                clearMessage();
                c->onOk();
                if (!done.isEmpty())
                    return int(ResultAccepted);
                refusals << lastMessage();
            }
            return int(ResultCancelled);
        });
    }
    QStringList titles; // of the name dialogs, in order
    QStringList rowNames(CruiseSetting &page) const
    {
        QStringList l;
        // Collects the names as the rows show them, which may be shortened. The stored names are
        // in the plans.
        for (int i = 0; i < page.planList()->count(); ++i)
            l << page.planList()->rowWidget(i)->shownName();
        return l;
    }
};

TEST_F(CruisePage, plan_names_are_required_unique_and_cut_for_the_row)
{
    CruiseSetting page;
    page.resize(1020, 722);
    page.show();
    const QString def = plans->m_plans.first()->name;
    answers << QString() << def << def.toUpper() ;
    page.addButton()->click();
    // The empty name gives text 284 and the existing one 283. The same name in capitals is taken,
    // so the comparison is exact.
    EXPECT_EQ(refusals, (QStringList{LoadStringFromID(284), LoadStringFromID(283)}));
    EXPECT_EQ(rowNames(page), (QStringList{def, def.toUpper()}));
    // Three lengths around the two limits. 22 letters fit the row whole, 23 are shown as 19
    // letters and "...", which is 22 characters again, and 33 are cut to 32 in the field before
    // the row shortens them.
    const QString n22(22, QLatin1Char('a')), n23(23, QLatin1Char('b')), n33(33, QLatin1Char('c'));
    answers << n22;
    page.addButton()->click();
    answers << n23;
    page.addButton()->click();
    answers << n33;
    page.addButton()->click();
    ASSERT_EQ(plans->m_plans.size(), 5);
    EXPECT_EQ(plans->m_plans[4]->name, QString(32, QLatin1Char('c')));
    EXPECT_EQ(rowNames(page).mid(2), (QStringList{n22, QString(19, QLatin1Char('b')) + "...",
                                                   QString(19, QLatin1Char('c')) + "..."}));
    EXPECT_EQ(base("SELECT COUNT(*) FROM TCruisePlan"), QStringList{"5"});
    // A new plan's name dialog is titled for a plan, not for a view.
    ASSERT_EQ(titles.size(), 4);
    for (const QString &t : titles)
        EXPECT_EQ(t, LoadStringFromID(3537));
    page.planList()->setCurrentRow(0);
    QApplication::processEvents();
    page.grab().save(kvtest::pictureDir() + "/cruise_setting_page.png");
}

// A plan's name of 名 or 😀 (two units) of 31, 32 and 33 units keeps the
// whole letters that fit its 32 and the name field says so; a name shown
// shortened with "..." keeps whole letters too (half a 😀 was shown).
TEST_F(CruisePage, plan_names_of_wide_letters_keep_whole_letters_in_the_field_and_the_row)
{
    for (const std::string &letter : kvtest::wideLetters()) {
        const QString one = QString::fromStdString(letter);
        for (int units : {31, 32, 33}) {
            SCOPED_TRACE(std::to_string(units) + " units of " + std::to_string(one.size()) + "-unit letters");
            // Letters "a" fill up what whole wide letters cannot. 33 units of a two-unit letter
            // are one "a" and 16 letters, and 32 units are 16 letters without an "a".
            const QString typed = QString(units % one.size(), QLatin1Char('a')) + one.repeated(units / one.size());
            KvModifyNameDialog dialog;
            dialog.show();
            // Removed first, so that a tip left over from the previous length is not taken for the
            // one expected here.
            kvtest::clearToolTip();
            dialog.edit()->setText(typed);
            // One letter too many is dropped as a whole. A two-unit letter takes 33 units down to
            // 31, not to 32, since 32 would keep half of it.
            EXPECT_EQ(dialog.edit()->text(), units <= 32 ? typed : typed.left(typed.size() - one.size()));
            if (units > 32)
                EXPECT_TRUE(kvtest::waitUntil([&] { return QToolTip::text() == LoadStringFromID(4550).arg(32); }, 5000))
                    << QToolTip::text().toStdString();
            kvtest::clearToolTip();
        }
    }
    CruiseSetting page;
    page.resize(1020, 722);
    page.show();
    const QString smiles = QString::fromStdString(kvtest::lettersOf(48, "\xf0\x9f\x98\x80")); // 12 😀, 24 units
    answers << smiles;
    page.addButton()->click();
    // Shown in 19 units with "...": nine 😀 (18 units) and the dots.
    EXPECT_EQ(rowNames(page).last(), smiles.left(18) + "...");
}

// The list shows a plan's new name only once it is stored: a row on the
// new name after a refused write would pass the failure off as done.
TEST_F(CruisePage, a_plan_rename_the_database_refuses_leaves_row_and_record_on_the_stored_name)
{
    KvCruisePlan *plan = newPlan(QStringLiteral("Tour"));
    CruiseSetting page;
    page.resize(1020, 722);
    page.show();
    // Row 0 is the default plan, so the new plan is in row 1.
    auto *row = page.planList()->rowWidget(1);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->shownName(), QStringLiteral("Tour"));
    base("CREATE TRIGGER refuse BEFORE UPDATE ON TCruisePlan BEGIN SELECT RAISE(ABORT, 'refused'); END");
    answers << QStringLiteral("Night");
    clearMessage();
    page.planList()->ModifyItemRsp(row);
    // The record has to go back too and not just the row. If it kept "Night", the second attempt
    // below with the same name would look like no change.
    EXPECT_EQ(plan->name, QStringLiteral("Tour"));
    EXPECT_EQ(row->shownName(), QStringLiteral("Tour"));
    EXPECT_TRUE(lastMessage().isEmpty());
    base("DROP TRIGGER refuse");
    // The same name again is a change, and is stored.
    answers << QStringLiteral("Night");
    page.planList()->ModifyItemRsp(row);
    EXPECT_EQ(plan->name, QStringLiteral("Night"));
    EXPECT_EQ(row->shownName(), QStringLiteral("Night"));
    EXPECT_EQ(base(QStringLiteral("SELECT Name FROM TCruisePlan WHERE ID = %1").arg(plan->ID)), QStringList{"Night"});
}

TEST_F(CruisePage, a_running_plan_refuses_rename_delete_and_task_changes)
{
    KvCruisePlan *plan = newPlan(QStringLiteral("Tour"));
    task(plan, 10, 101);
    CruiseSetting page;
    page.show();
    page.planList()->setCurrentRow(1);
    ASSERT_EQ(page.taskArea()->currentPlan(), plan);
    ASSERT_EQ(page.taskArea()->tiles().size(), 1);
    // Marks the plan as running without a live page. The settings page decides by this map alone,
    // so that is enough to lock the plan.
    KvPreview::m_allCruiseStrategy[plan->ID] = 1;
    KvCruisePlanListItem *row = page.planList()->rowWidget(1);
    answers << QStringLiteral("Other");
    clearMessage();
    page.planList()->ModifyItemRsp(row);
    EXPECT_EQ(lastMessage(), LoadStringFromID(1195));
    EXPECT_EQ(plan->name, QStringLiteral("Tour"));
    row->setCheckBoxState(true);
    clearMessage();
    page.deleteButton()->click();
    EXPECT_EQ(lastMessage(), LoadStringFromID(1195));
    EXPECT_EQ(plans->m_plans.size(), 2);
    KvCruiseTaskWidget *tile = page.taskArea()->tiles().first();
    clearMessage();
    // Called directly, so that the refusal comes without the way through a confirmation.
    page.taskArea()->deleteTask(tile);
    EXPECT_EQ(lastMessage(), LoadStringFromID(1195));
    EXPECT_EQ(plan->views.size(), 1);
    // The widget merely selects the action: the task tile stands for changing a task, the add tile
    // for adding one. Both have to be refused with the same text.
    for (auto *w : {static_cast<QWidget *>(page.taskArea()->addTile()), static_cast<QWidget *>(tile)}) {
        clearMessage();
        if (w == tile)
            page.taskArea()->modifyTask(tile);
        else
            page.taskArea()->addTask();
        EXPECT_EQ(lastMessage(), LoadStringFromID(1195));
    }
    // Not running: the rename is stored, the task and then the plan go.
    KvPreview::m_allCruiseStrategy[plan->ID] = 0;
    answers << QStringLiteral("Other");
    page.planList()->ModifyItemRsp(row);
    EXPECT_EQ(plan->name, QStringLiteral("Other"));
    EXPECT_EQ(row->shownName(), QStringLiteral("Other"));
    page.taskArea()->deleteTask(tile);
    EXPECT_TRUE(plan->views.isEmpty());
    // The tile leaves the area through the event loop, so events are processed before the tiles
    // are counted.
    QApplication::processEvents();
    EXPECT_TRUE(page.taskArea()->tiles().isEmpty());
    // Added again so that deleting the plan has a TView row to remove with it. The row of the plan
    // is still checked from the refused attempt above.
    task(plan, 10, 101);
    page.deleteButton()->click();
    EXPECT_EQ(plans->m_plans.size(), 1);
    EXPECT_EQ(page.planList()->count(), 1);
    EXPECT_EQ(base("SELECT COUNT(*) FROM TView"), QStringList{"0"});
}

// Tasks made and changed in the task dialog (played by the test).
class CruiseTasks : public CruisePage {
protected:
    // Runs after the SetUp of CruisePage and replaces its script, so a name dialog or a
    // confirmation in these tests counts as cancelled.
    void SetUp() override
    {
        CruisePage::SetUp();
        kvwidgets::setDialogRunner([this](Dialog_Base *d) {
            auto *dialog = qobject_cast<AddCruiseTaskDialog *>(d->contentWidget());
            if (!dialog || !play)
                return int(ResultCancelled);
            titles << d->windowTitle();
            QSignalSpy done(dialog, &Widget_DialogBase::doneRequest);
            // The test sets `play` to act as the operator in the dialog. It has to click a button
            // that closes the dialog, otherwise no result is sent and the dialog counts as
            // cancelled.
            play(dialog);
            return done.isEmpty() ? int(ResultCancelled) : done.first().at(0).toInt();
        });
    }
    std::function<void(AddCruiseTaskDialog *)> play;
    // Hides the member of the same name in CruisePage. Here it takes the window titles of the task
    // dialogs, which tell adding from changing.
    QStringList titles;
};

TEST_F(CruiseTasks, a_task_made_in_the_dialog_gets_its_rows_and_tile_and_a_failed_change_keeps_them)
{
    KvCruisePlan *plan = newPlan(QStringLiteral("Tour"));
    CruiseSetting page;
    page.show();
    page.planList()->setCurrentRow(1);
    ASSERT_EQ(page.taskArea()->currentPlan(), plan);
    // Cancelled: no task, no row, no tile.
    play = [](AddCruiseTaskDialog *d) { d->cancelButton()->click(); };
    page.taskArea()->addTask();
    EXPECT_TRUE(plan->views.isEmpty());
    EXPECT_EQ(base("SELECT COUNT(*) FROM TView"), QStringList{"0"});
    play = [this](AddCruiseTaskDialog *d) {
        // The dialog offers 10 seconds for a new task. The test leaves it alone, and the stored
        // row below must carry it.
        EXPECT_EQ(d->timeEdit()->text(), QStringLiteral("10"));
        d->nameEdit()->setText(QStringLiteral("Gate"));
        // The number beside the channel is its window, so 102 goes to window 1. The change further
        // down puts 201 in window 0, and the two do not replace each other.
        d->viewScreen()->setChInofs({{ch(102), 1}});
        d->saveButton()->click();
    };
    page.taskArea()->addTask();
    ASSERT_EQ(plan->views.size(), 1);
    KvView *view = plan->views.first();
    EXPECT_EQ(base(QStringLiteral("SELECT Name, Time, ScreenIndex, CruisePlanID FROM TView WHERE ID = %1").arg(view->ID)),
              QStringList{QStringLiteral("Gate 10 1 %1").arg(plan->ID)});
    EXPECT_EQ(base(QStringLiteral("SELECT ChID FROM TViewChannel WHERE ViewID = %1").arg(view->ID)), QStringList{"102"});
    ASSERT_EQ(page.taskArea()->tiles().size(), 1);
    KvCruiseTaskWidget *tile = page.taskArea()->tiles().first();
    EXPECT_EQ(tile->shownName(), QStringLiteral("Gate"));
    // A change the database refuses: record, rows and tile stay as stored.
    auto change = [this](AddCruiseTaskDialog *d) {
        d->nameEdit()->setText(QStringLiteral("Hall"));
        d->timeEdit()->setText(QStringLiteral("30"));
        d->viewScreen()->setChInofs({{ch(201), 0}});
        d->saveButton()->click();
    };
    play = change;
    // The trigger blocks the channel rows, not the TView row. The name and time of the view must
    // therefore be taken back together with the failed channels.
    base("CREATE TRIGGER refuse BEFORE INSERT ON TViewChannel BEGIN SELECT RAISE(ABORT, 'refused'); END");
    clearMessage();
    page.taskArea()->modifyTask(tile);
    // Removed before the checks, so that the second attempt with the same script can be stored.
    base("DROP TRIGGER refuse");
    EXPECT_EQ(view->name, QStringLiteral("Gate"));
    EXPECT_EQ(view->time, 10);
    EXPECT_EQ(view->windows.value(1).chId, 102u);
    EXPECT_EQ(tile->shownName(), QStringLiteral("Gate"));
    EXPECT_EQ(base(QStringLiteral("SELECT Name, Time FROM TView WHERE ID = %1").arg(view->ID)), QStringList{"Gate 10"});
    EXPECT_EQ(base(QStringLiteral("SELECT ChID FROM TViewChannel WHERE ViewID = %1").arg(view->ID)), QStringList{"102"});
    // The tile staying as it was is the whole answer: no message of its own.
    EXPECT_TRUE(lastMessage().isEmpty());
    // Stored: all three follow.
    page.taskArea()->modifyTask(tile);
    EXPECT_EQ(view->name, QStringLiteral("Hall"));
    EXPECT_EQ(view->time, 30);
    EXPECT_EQ(tile->shownName(), QStringLiteral("Hall"));
    EXPECT_EQ(base(QStringLiteral("SELECT Name, Time FROM TView WHERE ID = %1").arg(view->ID)), QStringList{"Hall 30"});
    // Both channels are there: 102 from the first dialog and 201 from the change, which did not
    // clear the windows before.
    EXPECT_EQ(base(QStringLiteral("SELECT ChID FROM TViewChannel WHERE ViewID = %1 ORDER BY ChID").arg(view->ID)),
              (QStringList{"102", "201"}));
    // Text 539 is the title for a new task, including the cancelled one, and 540 the title for a
    // change, for the refused and for the stored one.
    EXPECT_EQ(titles, (QStringList{LoadStringFromID(539), LoadStringFromID(539), LoadStringFromID(540),
                                   LoadStringFromID(540)}));
}

// The add tile counts in the layout: 16 tasks at most, 64 in the edition
// that raises the limit; the sixteenth (sixty-fourth) task is still taken.
TEST_F(CruiseTasks, a_plan_takes_sixteen_tasks_or_sixty_four_in_the_raised_edition)
{
    KvAppSettings *settings = KvAppSettings::instance();
    const QString company = settings->company;
    // The dialog is cancelled at once. The test asks whether it opens, and the number of tasks has
    // to stay the same.
    play = [](AddCruiseTaskDialog *d) { d->cancelButton()->click(); };
    struct Case {
        const char *edition;
        int tasks;
        bool opens; // the task dialog opens, else message 538
    };
    // The numbers are tasks already in the plan. With 15 the dialog opens for the sixteenth, and
    // with 16 it is refused. The raised edition accepts at 16 and at 63 and refuses at 64.
    for (const Case &c : {Case{"NORMAL", 15, true}, Case{"NORMAL", 16, false}, Case{"TASKS64", 16, true},
                          Case{"TASKS64", 63, true}, Case{"TASKS64", 64, false}}) {
        SCOPED_TRACE(std::string(c.edition) + " " + std::to_string(c.tasks));
        settings->company = QString::fromLatin1(c.edition);
        KvCruisePlan *plan = newPlan(QStringLiteral("Tour %1 %2").arg(QLatin1String(c.edition)).arg(c.tasks));
        for (int i = 0; i < c.tasks; ++i)
            task(plan, 10 + i, 101);
        CruiseSetting page;
        // New plans are added at the end of the list, so the last row is the plan of this case.
        page.planList()->setCurrentRow(page.planList()->count() - 1);
        ASSERT_EQ(page.taskArea()->currentPlan(), plan);
        titles.clear();
        clearMessage();
        page.taskArea()->addTask();
        EXPECT_EQ(titles.size(), c.opens ? 1 : 0);
        EXPECT_EQ(lastMessage(), c.opens ? QString() : LoadStringFromID(538));
        EXPECT_EQ(plan->views.size(), c.tasks);
    }
    // The settings object is shared by the whole process, so the edition goes back to what it was.
    settings->company = company;
}

TEST_F(CruisePage, select_all_follows_the_checked_rows)
{
    newPlan(QStringLiteral("A"));
    newPlan(QStringLiteral("B"));
    CruiseSetting page;
    KvCruisePlanList *list = page.planList();
    // Row 0 is the default plan, and A and B are rows 1 and 2.
    list->rowWidget(1)->setCheckBoxState(true);
    EXPECT_EQ(page.checkAll()->checkState(), Qt::PartiallyChecked);
    list->rowWidget(2)->setCheckBoxState(true);
    // Two checked rows out of three are enough for the full check mark, because the row of the
    // default plan is left out of the count.
    EXPECT_EQ(page.checkAll()->checkState(), Qt::Checked);
    list->rowWidget(2)->setCheckBoxState(false);
    EXPECT_EQ(page.checkAll()->checkState(), Qt::PartiallyChecked);
    list->rowWidget(1)->setCheckBoxState(false);
    EXPECT_EQ(page.checkAll()->checkState(), Qt::Unchecked);
    // The default plan's row has no check box to check.
    list->rowWidget(0)->setCheckBoxState(true);
    EXPECT_FALSE(list->rowWidget(0)->getCheckBoxState());
}

TEST_F(CruisePage, saved_view_list_shows_free_views_and_keeps_a_view_whose_update_failed)
{
    KvCruisePlan *plan = newPlan(QStringLiteral("Tour"));
    task(plan, 10, 101);
    // The local record is used just to write the rows. The list loads its own copy, which is why
    // later checks go through viewOf() and not through this variable.
    KvView stored;
    stored.name = QStringLiteral("Lobby");
    stored.windows.insert(2, ViewChInfo{102, 1});
    ASSERT_TRUE(KvViewTable().addView(stored));
    ASSERT_TRUE(KvViewTable().addViewChs(stored));
    PreviewViewScreenList list;
    list.resize(240, 300);
    list.show();
    ASSERT_EQ(list.count(), 1); // the plan's task is not listed
    ListWidgetItem *row = list.rowWidget(0);
    EXPECT_EQ(row->viewName(), QStringLiteral("Lobby"));
    EXPECT_EQ(list.viewOf(row)->windows.value(2).chId, 102u);
    // Adding asks a name that no other view has.
    auto *added = new KvView;
    // The object is handed to the list, which asks for the name and stores it. Its ID is then used
    // to find the channel row.
    added->windows.insert(0, ViewChInfo{103, 1});
    answers << QStringLiteral("Lobby") << QStringLiteral("Gate");
    list.addScreenViewItem(added);
    EXPECT_EQ(refusals, QStringList{LoadStringFromID(283)});
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(base(QStringLiteral("SELECT ChID FROM TViewChannel WHERE ViewID = %1").arg(added->ID)), QStringList{"103"});
    // A rename that cannot be stored leaves the row on the old name and
    // shows no message of its own; the record goes back to the stored name
    // too, so that the retry below with the same name is written (holding
    // the unstored name would take the retry as unchanged).
    base("CREATE TRIGGER refuse BEFORE UPDATE ON TView BEGIN SELECT RAISE(ABORT, 'refused'); END");
    answers << QStringLiteral("Hall");
    clearMessage();
    // Opens the name dialog, which the script answers with "Hall".
    row->modifyButton()->click();
    EXPECT_EQ(list.viewOf(row)->name, QStringLiteral("Lobby"));
    EXPECT_EQ(row->viewName(), QStringLiteral("Lobby"));
    EXPECT_TRUE(lastMessage().isEmpty());
    base("DROP TRIGGER refuse");
    answers << QStringLiteral("Hall");
    row->modifyButton()->click();
    EXPECT_EQ(row->viewName(), QStringLiteral("Hall"));
    EXPECT_EQ(base(QStringLiteral("SELECT Name FROM TView WHERE ID = %1").arg(stored.ID)), QStringList{"Hall"});
    list.grab().save(kvtest::pictureDir() + "/preview_view_screen_list.png");
    // Deleting (confirmed) removes the row and its TView row.
    row->deleteButton()->click();
    // The row is taken out through the event loop, so events are processed before the count.
    QApplication::processEvents();
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(base(QStringLiteral("SELECT COUNT(*) FROM TView WHERE ID = %1").arg(stored.ID)), QStringList{"0"});
}

} // namespace
