// The e-map monitor and its alarm filter: alarms arrive through the alarm
// engine's e-map signals, on picture maps placed in the registry's e-map
// model, over a device tree of three channels (two placed, one not).
#include "EmapTestSupport.h"
#include "EmapPageSupport.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvEMapsModel.h"
#include "KvEditEmapWidget.h"
#include "KvEmapFilterAlarmDialog.h"
#include "KvEmapMonitor.h"
#include "KvEditWebEmapWidget.h"
#include "KvEmapDialogs.h"
#include "KvEmapPlaybackWidget.h"
#include "KvEmapTracking.h"
#include "KvEmapTreeModel.h"
#include "KvEmapVideoScreen.h"
#include "KvTestSupport.h"
#include "KvClientStyleSheet.h"
#include "KvThemeResources.h"
#include "Model_ServiceLocator.h"
#include "alarm_modelitem.h"
#include "alarm_tablemodel.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvCustomTreeWidget.h"
#include "KvEmapTreeProxy.h"
#include "KvEmapTreeView.h"
#include "kvTreeModel.h"
#include "EmapTreeSupport.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace {

// ---- the filter dialog ------------------------------------------------------------------------

class FilterDialog : public ::testing::Test
{
protected:
    // Loads the English texts only while text 1 is still empty, so texts that are already in place
    // are kept and the language file is read at most when needed.
    void SetUp() override
    {
        const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
        if (QFile::exists(lang) && LoadStringFromID(1).isEmpty())
            InitXmlLanguage(lang);
    }
    // The states come in the order of rows(), which is what lets a test compare them by position.
    static QList<bool> checks(const Dialog_emap_FilterAlarm &d)
    {
        QList<bool> out;
        for (KvAlarmListItem *row : d.rows())
            out << row->getChecked();
        return out;
    }
    // Counts by the list item's own hidden flag and not by widget visibility, so the result also
    // holds for a dialog that was never shown.
    static int visibleRows(const Dialog_emap_FilterAlarm &d)
    {
        int n = 0;
        for (KvAlarmListItem *row : d.rows())
            n += row->item()->isHidden() ? 0 : 1;
        return n;
    }
};

TEST_F(FilterDialog, rows_start_from_the_kept_states)
{
    // An empty map means that nothing was kept yet and checks every row. That differs from a map
    // with entries, where a missing kind counts as unchecked.
    Dialog_emap_FilterAlarm first({});
    ASSERT_EQ(first.rows().size(), 24);
    EXPECT_EQ(checks(first), QList<bool>(QVector<bool>(24, true).toList()));
    EXPECT_TRUE(first.rows().first()->getItemName().startsWith(LoadStringFromID(751) + QStringLiteral(" -- ")));
    // A kept map: its values, and unchecked for a kind it lacks.
    Dialog_emap_FilterAlarm kept({{ALARM_TYPE(0), true}, {ALARM_TYPE(1), false}, {ALARM_TYPE(47), true}});
    // Type 1 is in the kept map but false, so of its three entries only 0 and 47 come back.
    const QList<ALARM_TYPE> expected{ALARM_TYPE(0), ALARM_TYPE(47)};
    EXPECT_EQ(kept.getAlarmList(), expected);
    EXPECT_EQ(kept.getAlarmsAndState().size(), 24);
    // The default of true makes a missing entry fail as well: only a stored false for type 5
    // satisfies this line.
    EXPECT_FALSE(kept.getAlarmsAndState().value(ALARM_TYPE(5), true));
    // The types without a row: no row reports them.
    for (int type : {2, 3, 4, 13, 15, 24, 42, 48})
        EXPECT_FALSE(kept.getAlarmsAndState().contains(ALARM_TYPE(type))) << type;
}

TEST_F(FilterDialog, buttons_work_on_hidden_rows_too_and_search_hides_by_text)
{
    Dialog_emap_FilterAlarm d({});
    d.filterEdit()->setText(LoadStringFromID(2675)); // one kind's name
    EXPECT_EQ(visibleRows(d), 1);
    // Pressed while 23 of the 24 rows are hidden. The counts that follow cover all 24, so they
    // fail if a button skips the rows the search has hidden.
    d.onBtnClearRsp();
    EXPECT_TRUE(d.getAlarmList().isEmpty());
    EXPECT_EQ(d.getAlarmsAndState().size(), 24);
    EXPECT_EQ(d.getAlarmsAndState().keys(false).size(), 24);
    d.onBtnReverseRsp();
    EXPECT_EQ(d.getAlarmList().size(), 24);
    // Clears first because reversing has just checked everything; without this, the select button
    // could do nothing and still pass.
    d.onBtnClearRsp();
    d.onBtnSelectRsp();
    EXPECT_EQ(d.getAlarmList().size(), 24);
    // The common prefix, in another case, keeps every row.
    d.filterEdit()->setText(LoadStringFromID(751).toUpper());
    EXPECT_EQ(visibleRows(d), 24);
    d.filterEdit()->clear();
    EXPECT_EQ(visibleRows(d), 24);
    // A press on the row's text toggles it.
    d.resize(d.minimumSize());
    d.show();
    KvAlarmListItem *row = d.rows().first();
    // Aims 5 pixels inside the right end of the row at half its height. The row was checked by the
    // select button, so one click has to leave it unchecked.
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(row->width() - 5, row->height() / 2));
    EXPECT_FALSE(row->getChecked());
    d.grab().save(kvtest::pictureDir() + QStringLiteral("/emap_filter_dialog.png"));
}

// ---- the monitor --------------------------------------------------------------------------------

class Monitor : public emaptest::Fixture
{
protected:
    // The order matters. The stored groups and channels are filled in before the tree is loaded,
    // the registry gets the tree before any map exists, and a map is added before place() asks for
    // its ID. Cam1 ends up on Ground, Cam2 on Upper and Cam3 on no map.
    void SetUp() override
    {
        emaptest::Fixture::SetUp();
        emaptest::loadThemeAndTexts();
        qRegisterMetaType<DeviceIteminfo *>();
        kvTreeEnv::install(&env);
        env.addDevice(1, 10, QStringLiteral("NVR-A"));
        env.online << 1;
        env.storedGroups = {treetest::groupRow(1, QStringLiteral("Devices"), 0),
                            treetest::groupRow(10, QStringLiteral("NVR-A"), 1)};
        // Gives channels 101 to 103 the names Cam1 to Cam3; i = 2 makes channel 103, "Cam3".
        // place() relies on the same rule when it names a hot spot by channel - 100.
        for (quint64 i = 0; i < 3; ++i)
            env.storedChannels.append(treetest::channelRow(101 + i, QStringLiteral("Cam%1").arg(i + 1), 10, 1, i));
        tree = emaptest::loadedTree();
        registry = std::make_unique<KvEMapsModel>();
        registry->setTreeModel(tree.get());
        registry->getRootItemEmap();
        mapTree = std::make_unique<KvEmapTreeModel>(nullptr, false, registry.get());
        maps = mapTree.get();
        ground = addPictureMap(QStringLiteral("Ground"));
        upper = addPictureMap(QStringLiteral("Upper"));
        place(ground, 101);
        place(upper, 102);
    }
    // Frees in the reverse order of SetUp: the map tree was built on the registry and the registry
    // was given the channel tree, so each goes before the object it points at. The environment is
    // uninstalled last, while the member behind it still exists.
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        mapTree.reset();
        registry.reset();
        tree.reset();
        kvTreeEnv::install(nullptr);
        emaptest::Fixture::TearDown();
    }
    // Writes a real 800 x 600 picture for the map to refer to, then adds the map through the tree
    // model. Failures are recorded with EXPECT because the fatal ASSERT macros need a function
    // that returns void; the map is therefore returned even when saving or adding failed.
    KvEmap *addPictureMap(const QString &name)
    {
        QDir().mkpath(emapDir());
        const QString path = emapDir() + QLatin1Char('/') + name + QStringLiteral(".png");
        QImage img(800, 600, QImage::Format_RGB32);
        img.fill(QColor(220, 230, 240));
        EXPECT_TRUE(img.save(path));
        auto *m = new KvEmap(name, path);
        m->setItemType(KvEmap::PictureMap);
        EXPECT_TRUE(maps->updateTree(m, KvEmapTreeModel::TREE_ADD, false, nullptr));
        return m;
    }
    // Each map gets a single spot in this fixture, so the fixed position causes no overlap. The
    // registry becomes the spot's parent and so frees it at the latest when it is destroyed
    // itself. A failed ASSERT leaves only this helper, not the SetUp that called it.
    void place(KvEmap *map, quint64 channel)
    {
        auto *o = hotSpot(map->getID(), channel, 80, 60);
        o->Name = QStringLiteral("Cam%1").arg(channel - 100);
        o->setParent(registry.get());
        ASSERT_TRUE(registry->addemapObject(o));
    }
    // Sends an alarm the way the engine does, with state 1 for a start and 0 for an end. The row
    // lives on the stack, so its pointer is good only during the emit. The tests read the monitor
    // right afterwards, so the receivers have to finish within the call.
    void alarm(int type, int state, quint64 channel)
    {
        AlarmCache cache;
        cache.type = type;
        cache.state = state;
        alarm_modelitem row(nullptr, cache, nullptr);
        emit linkage.sendAlarmInfoForEmap(&row, channel);
    }
    // Shown and given a round of events, so that checks on visibility, geometry and clicks work.
    // The test body owns the result, which means it is destroyed before TearDown frees the models
    // it holds by plain pointer.
    std::unique_ptr<KvEmapMonitor> monitor()
    {
        auto m = std::make_unique<KvEmapMonitor>(nullptr, models());
        m->resize(1280, 800);
        m->show();
        QCoreApplication::processEvents();
        return m;
    }
    KvEmapMonitor::Models models()
    {
        KvEmapMonitor::Models m;
        m.linkage = &linkage;
        m.channels = tree.get();
        m.maps = registry.get();
        m.tree = mapTree.get();
        return m;
    }
    // A lit label shows and blinks; a cleared one is hidden (its blinking
    // may go on out of sight).
    static bool marked(KvEmapMonitor &m, int type)
    {
        // Looks only at the objects of the map on screen, so an alarm on another map gives false.
        // labelForType() is tested for null first, as an object need not have a label for the
        // type.
        for (Widget_emap_Object *w : m.pictureEditor()->objectWidgets())
            if (w->labelForType(type) && !w->labelForType(type)->isHidden() && w->labelForType(type)->isFlickering())
                return true;
        return false;
    }

    // Declared ahead of the models, so it is destroyed after them.
    treetest::FakeEnv env;
    std::unique_ptr<kvTreeModel> tree;
    std::unique_ptr<KvEMapsModel> registry;
    std::unique_ptr<KvEmapTreeModel> mapTree;
    // Borrowed from mapTree; it dangles once TearDown resets that pointer.
    KvEmapTreeModel *maps = nullptr;
    alarm_tablemodel linkage;
    KvEmap *ground = nullptr;
    KvEmap *upper = nullptr;
};

TEST_F(Monitor, an_alarm_switches_to_the_alarming_channels_map_and_marks_it)
{
    auto m = monitor();
    // Ground is opened first so that the change to Upper can only come from the alarm.
    m->openSelEmap(ground);
    ASSERT_EQ(m->shownMap(), ground);
    alarm(0, 1, 102);
    EXPECT_EQ(m->shownMap(), upper);
    EXPECT_EQ(m->alarmCountLabel()->text(), QStringLiteral("1"));
    EXPECT_TRUE(marked(*m, 0));
    m->grab().save(kvtest::pictureDir() + QStringLiteral("/emap_monitor.png"));
    {
        // The monitor as the client shows it, under its style sheet.
        const kvtest::ClientStyleSheet style;
        ASSERT_TRUE(style.ok());
        m->grab().save(kvtest::pictureDir() + QStringLiteral("/emap_monitor_client_style.png"));
    }
    // The alarm ends: no count, the mark goes.
    alarm(0, 0, 102);
    // Still 1: the counter adds up alarm starts and does not show how many alarms are running.
    EXPECT_EQ(m->alarmCountLabel()->text(), QStringLiteral("1"));
    EXPECT_FALSE(marked(*m, 0));

    // Without the automatic switch the map stays; the counter still counts.
    m->autoSwitchBox()->setChecked(false);
    alarm(1, 1, 101);
    EXPECT_EQ(m->shownMap(), upper);
    EXPECT_EQ(m->alarmCountLabel()->text(), QStringLiteral("2"));
    // Cam1 is on Ground while Upper is on screen, and marked() sees only the map on screen.
    EXPECT_FALSE(marked(*m, 1));
    // A channel on no map: dropped without a count.
    alarm(0, 1, 103);
    EXPECT_EQ(m->alarmCountLabel()->text(), QStringLiteral("2"));
}

// The names of the map rows the tree view shows, depth first.
QStringList shownNames(QAbstractItemModel *model, const QModelIndex &parent = QModelIndex())
{
    // Walks the model and not the view, so rows under a collapsed parent are listed too.
    QStringList out;
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex i = model->index(r, 0, parent);
        // Appending a list to a list keeps the result flat: a row's name, then its whole subtree,
        // then the next sibling.
        out << i.data().toString() << shownNames(model, i);
    }
    return out;
}

TEST_F(Monitor, the_map_search_filters_the_tree_and_a_clicked_map_opens)
{
    auto m = monitor();
    QAbstractItemModel *view = m->mapTree()->model();
    QLineEdit *search = m->mapSearchField();
    ASSERT_TRUE(search);
    // Kept to compare with at the end, when clearing the search has to bring back the same names
    // in the same order.
    const QStringList all = shownNames(view);
    ASSERT_TRUE(all.contains("Ground"));
    ASSERT_TRUE(all.contains("Upper"));
    struct Case {
        const char *text;
        bool ground;
        bool upper;
    };
    // Literal, any case; a pattern's characters are only text.
    const Case cases[] = {{"upp", false, true}, {"GROUND", true, false}, {"", true, true}, {".*", false, false},
                          {"[a-z]", false, false}};
    // As a regular expression ".*" would keep both maps, and "[a-z]" would match the small letters
    // in their names. Taken as plain text neither occurs in a name, so both maps vanish. The names
    // are read straight after setText(), so the filter has to apply at once.
    for (const Case &c : cases) {
        search->setText(QString::fromLatin1(c.text));
        const QStringList names = shownNames(view);
        EXPECT_EQ(names.contains("Ground"), c.ground) << c.text;
        EXPECT_EQ(names.contains("Upper"), c.upper) << c.text;
    }

    // A click on a filtered row opens that map.
    search->setText(QStringLiteral("upp"));
    m->openSelEmap(ground);
    // Asks for one hit at any depth; value(0) turns an empty result into an invalid index, which
    // the next line catches.
    const QModelIndex row = view->match(view->index(0, 0), Qt::DisplayRole, "Upper", 1, Qt::MatchRecursive).value(0);
    ASSERT_TRUE(row.isValid());
    // Opens the row's parents and brings it into view. Without this visualRect() may be empty or
    // outside the viewport, and the click would miss the row.
    m->mapTree()->scrollTo(row);
    QTest::mouseClick(m->mapTree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      m->mapTree()->visualRect(row).center());
    EXPECT_EQ(m->shownMap(), upper);
    EXPECT_EQ(m->mapTree()->currentIndex(), row);
    // An alarm still switches to a map the search hides.
    alarm(0, 1, 101);
    EXPECT_EQ(m->shownMap(), ground);
    search->clear();
    EXPECT_EQ(shownNames(view), all);
}

// The map tree is the searchable tree widget's e-map tree: an e-map tree view,
// not editable, over the map tree's own name filter, with the e-map
// delegate (which paints the maps' pictures), under the widget's search field.
TEST_F(Monitor, the_map_tree_is_the_searchable_tree_widget_of_the_emap_kind)
{
    auto m = monitor();
    KvEmapTreeView *view = m->mapTree();
    ASSERT_TRUE(view);
    auto *host = qobject_cast<kvCustomTreeWidget *>(view->parentWidget());
    ASSERT_TRUE(host) << "the view sits in the searchable tree widget";
    EXPECT_EQ(host->treeKind(), kvCustomTreeWidget::EmapTreeKind);
    EXPECT_EQ(host->filterKind(), 1);
    EXPECT_TRUE(qobject_cast<KvEmapTreeProxy *>(view->model())) << "the map tree's own filter";
    // The search has to filter the very proxy the view shows; with a second proxy, typing would
    // change nothing on screen.
    EXPECT_EQ(host->searchProxy(), view->model());
    EXPECT_TRUE(qobject_cast<KvEmapModelDelege *>(view->itemDelegate()));
    EXPECT_EQ(m->mapSearchField(), host->searchField());
    EXPECT_EQ(m->mapSearchField()->placeholderText(), LoadStringFromID(475));
    EXPECT_EQ(host->getCurSelDevItem(), nullptr) << "a map row names no device";
}

TEST_F(Monitor, with_open_video_an_alarm_start_opens_the_channel_beside_the_map)
{
    auto m = monitor();
    tree->getChForID(101, kvTreeModel::EveryChannel)->setPreviewStatus(1, false);
    m->openVideoButton()->setChecked(true);
    alarm(0, 0, 101); // an end opens nothing
    EXPECT_EQ(m->videoScreen()->windows().first()->getChannel(), nullptr);
    alarm(0, 1, 101);
    // Collects from every window, so the comparison proves that the channel opened exactly once,
    // whichever window took it.
    QList<kvChannelData *> shown;
    for (PreviewVideoFrameForEmap *w : m->videoScreen()->windows())
        if (w->getChannel())
            shown << w->getChannel();
    EXPECT_EQ(shown, QList<kvChannelData *>{tree->getChForID(101, kvTreeModel::EveryChannel)});
}

TEST_F(Monitor, the_counter_shows_99_plus_from_the_hundredth_start_until_cleared)
{
    auto m = monitor();
    // The same type on the same channel starts 99 times with no end in between, and each start
    // counts. 99 is the last value shown as a number; the next start gives "99+".
    for (int i = 0; i < 99; ++i)
        alarm(0, 1, 101);
    EXPECT_EQ(m->alarmCountLabel()->text(), QStringLiteral("99"));
    alarm(0, 1, 101);
    EXPECT_EQ(m->alarmCountLabel()->text(), QStringLiteral("99+"));
    alarm(0, 0, 101);
    EXPECT_EQ(m->alarmCountLabel()->text(), QStringLiteral("99+"));
    m->clearButton()->click();
    EXPECT_EQ(m->alarmCountLabel()->text(), QStringLiteral("0"));
    // Lights a mark again after the first clearing, so that the second click shows the button
    // removing marks and not just resetting the number.
    alarm(0, 1, 101);
    EXPECT_TRUE(marked(*m, 0));
    m->clearButton()->click();
    EXPECT_FALSE(marked(*m, 0));
    alarm(0, 1, 101);
    // The engine's own clear signal resets the counter without the button being pressed.
    emit linkage.clearAllAlarmForEmap();
    EXPECT_EQ(m->alarmCountLabel()->text(), QStringLiteral("0"));
}

TEST_F(Monitor, the_filter_is_kept_between_openings_and_applies_to_every_kind)
{
    auto m = monitor();
    // Before any confirmation every type from 0 to 58 passes, listed or not.
    alarm(30, 1, 101);
    EXPECT_EQ(m->alarmCountLabel()->text(), QStringLiteral("1"));
    // One entry for each opening, holding the row states as the dialog came up, before the test
    // changes anything.
    QList<QList<bool>> seen;
    int answer = ResultAccepted;
    std::function<void(Dialog_emap_FilterAlarm *)> change;
    // Stands in for running the dialog: it records the rows, applies the current change and
    // returns the answer as the dialog's result. It captures the locals of this test by reference,
    // so it must not be called after the body ends; TearDown removes it.
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        auto *filter = dialog->findChild<Dialog_emap_FilterAlarm *>();
        EXPECT_TRUE(filter);
        // EXPECT does not stop the function, so this check prevents a null dereference, and
        // answering "cancelled" leaves the filter as it was.
        if (!filter)
            return int(ResultCancelled);
        QList<bool> states;
        for (KvAlarmListItem *row : filter->rows())
            states << row->getChecked();
        seen << states;
        if (change)
            change(filter);
        return answer;
    });
    // Only motion unchecked.
    change = [](Dialog_emap_FilterAlarm *f) { f->rows().first()->setChecked(false); };
    m->filterButton()->click();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].count(true), 24);
    EXPECT_EQ(m->alarmTypes().size(), 23);
    // Type 0 was just unchecked, and type 30 has no row, so a confirmed filter cannot contain it.
    // Neither alarm counts and the counter stays at 1, although type 30 did count before the
    // confirmation.
    alarm(0, 1, 101);
    alarm(30, 1, 101);
    EXPECT_EQ(m->alarmCountLabel()->text(), QStringLiteral("1"));
    alarm(1, 1, 101);
    EXPECT_EQ(m->alarmCountLabel()->text(), QStringLiteral("2"));
    // Cancelled: nothing changes, and the next opening shows the kept states.
    change = [](Dialog_emap_FilterAlarm *f) { f->onBtnClearRsp(); };
    answer = ResultCancelled;
    m->filterButton()->click();
    EXPECT_EQ(m->alarmTypes().size(), 23);
    answer = ResultAccepted;
    change = nullptr;
    m->filterButton()->click();
    ASSERT_EQ(seen.size(), 3);
    // The third opening changes nothing itself, so it shows what was kept: motion is still off and
    // the other 23 are on, in spite of the cancelled clearing.
    EXPECT_FALSE(seen[2].first());
    EXPECT_EQ(seen[2].count(true), 23);
    // Nothing checked: no alarm passes.
    change = [](Dialog_emap_FilterAlarm *f) { f->onBtnClearRsp(); };
    m->filterButton()->click();
    // Sent on Cam2 because an alarm that got through would also switch the map to Upper. An empty
    // confirmed choice blocks everything, whereas a filter never confirmed lets the types through,
    // so the two must not be confused.
    alarm(1, 1, 102);
    EXPECT_EQ(m->alarmCountLabel()->text(), QStringLiteral("2"));
    EXPECT_NE(m->shownMap(), upper);
}

TEST_F(Monitor, a_deleted_map_leaves_the_monitor_on_the_next_one)
{
    auto m = monitor();
    m->openSelEmap(upper);
    ASSERT_EQ(m->shownMap(), upper);
    // The monitor is not called here; it has to learn of the deletion from the models it was
    // given.
    ASSERT_TRUE(maps->updateTree(upper, KvEmapTreeModel::TREE_DELETE, false, nullptr));
    EXPECT_EQ(m->shownMap(), ground);
    ASSERT_TRUE(maps->updateTree(ground, KvEmapTreeModel::TREE_DELETE, false, nullptr));
    // With the last map gone there is nothing to show, so users of shownMap() have to expect null.
    EXPECT_EQ(m->shownMap(), nullptr);
}

TEST_F(Monitor, without_online_maps_an_online_map_is_listed_but_never_shown)
{
    // The test makes sense only with online maps switched off, so it stops here otherwise.
    ASSERT_FALSE(KvCreateEmapWidget::onlineMapsEnabled());
    auto *street = new KvEmap(QStringLiteral("Street"), QString());
    street->setItemType(KvEmap::OnlineMapSecond);
    ASSERT_TRUE(maps->updateTree(street, KvEmapTreeModel::TREE_ADD, false, nullptr));
    auto m = monitor();
    m->openSelEmap(ground);
    // With Ground on screen first, the refused request can be seen: the picture map stays instead
    // of giving way to an empty view.
    ASSERT_EQ(m->shownMap(), ground);
    m->openSelEmap(street);
    EXPECT_EQ(m->shownMap(), ground);
    EXPECT_EQ(m->findChild<KvEditWebEmapWidget *>(), nullptr);
}

TEST_F(Monitor, the_page_holds_the_monitor_and_the_tracking_tab)
{
    KvEmapMonitorPage page(nullptr, models());
    page.resize(1280, 800);
    page.show();
    ASSERT_EQ(page.tabs()->count(), 2);
    EXPECT_EQ(page.tabs()->currentWidget(), page.monitor());
    EXPECT_EQ(page.tabs()->tabText(0), LoadStringFromID(KvEmapMonitorPage::kMonitorTitle));
    // Integer division: a monitor 1280 pixels wide gets a right column of 256.
    EXPECT_EQ(page.monitor()->rightColumn()->width(), page.monitor()->width() / 5);
    page.monitor()->overlapButton()->click();
    EXPECT_TRUE(page.monitor()->videoScreen()->isOverlap());
    EXPECT_FALSE(page.monitor()->rightColumn()->isVisible());
    // Taken once while the videos float over the map and used to the end, so the same windows have
    // to survive the tab changes that hide and show them.
    QList<PreviewVideoFrameForEmap *> floating = page.monitor()->videoScreen()->windows();
    ASSERT_FALSE(floating.isEmpty());
    EXPECT_TRUE(floating.first()->isVisible());
    page.tabs()->setCurrentIndex(1);
    EXPECT_FALSE(floating.first()->isVisible());
    page.tabs()->setCurrentIndex(0);
    EXPECT_TRUE(floating.first()->isVisible());
    // The main window tells the page by name when it is left and shown again;
    // the shown tab's videos follow.
    const auto windowTells = [&page](bool shown) {
        // Calling by name returns false when the page has no invokable method with this name and a
        // bool argument. The ASSERTs on the result thus catch a renaming that the compiler would
        // not notice. The direct connection runs the method before returning, so visibility can be
        // checked on the next line.
        return QMetaObject::invokeMethod(&page, "setVideoVisible", Qt::DirectConnection, Q_ARG(bool, shown));
    };
    ASSERT_TRUE(windowTells(false));
    EXPECT_FALSE(floating.first()->isVisible());
    ASSERT_TRUE(windowTells(true));
    EXPECT_TRUE(floating.first()->isVisible());
    page.tabs()->setCurrentIndex(1);
    page.tracking()->playbackCheck()->setChecked(true);
    EXPECT_TRUE(page.tracking()->playbackPanel()->isVisible());
    ASSERT_TRUE(windowTells(false));
    EXPECT_FALSE(page.tracking()->playbackPanel()->isVisible());
    EXPECT_FALSE(floating.first()->isVisible());
    // Showing the page again restores only the tab in front: the tracking panel comes back, while
    // the monitor's floating videos stay hidden until their own tab is chosen.
    ASSERT_TRUE(windowTells(true));
    EXPECT_TRUE(page.tracking()->playbackPanel()->isVisible());
    EXPECT_FALSE(floating.first()->isVisible());
    page.tabs()->setCurrentIndex(0);
    EXPECT_FALSE(page.tracking()->playbackPanel()->isVisible());
    EXPECT_TRUE(floating.first()->isVisible());
    // The button is a toggle: the second click ends the floating mode and brings back the right
    // column that the first one hid.
    page.monitor()->overlapButton()->click();
    EXPECT_FALSE(page.monitor()->videoScreen()->isOverlap());
    EXPECT_TRUE(page.monitor()->rightColumn()->isVisible());
}

} // namespace
