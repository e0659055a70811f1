// The scene setup tables' headers and delegates over the real scene models,
// filled from a small scenario configuration (a CH and an IP_CH channel, two
// groups), driven by mouse events on the views.
#include "AiTestAids.h"
#include "kvSceneDelegates.h"
#include "kvSceneHeaderViews.h"
#include "kvSceneModels.h"
#include "kvpopupwidget.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QMouseEvent>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <QComboBox>

using aitest::T;

namespace {

using Entry = QMap<QString, QVariant>;

// Kept at namespace scope because a Qt message handler is a plain function pointer and cannot
// capture a local list. It outlives each test, so clear it before reading counts from it.
QStringList g_messages;
// While this handler is installed, messages go into the list and not to the console, so keep the
// installed span short.
void collectMessages(QtMsgType, const QMessageLogContext &, const QString &text) { g_messages << text; }

// GoogleTest builds a new fixture object for each test, so edits one test makes to the model maps
// do not reach the next.
class SceneTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        aitest::loadNumberedTexts();
        // The scenario configuration as the device reports it.
        m_channels.rangeMap["CH1"] = Entry{{"channel_capacity", QJsonObject{{"min", 1}, {"max", 65535}}}};
        // The upper bound sits below the 70000 stored for IP_CH2 further down, which gives the
        // capacity editor a value to clamp.
        m_channels.rangeMap["IP_CH2"] = Entry{{"channel_capacity", QJsonObject{{"min", 1}, {"max", 65535}}}};
        // CH1 becomes row 0 and IP_CH2 row 1 in the tests. CH1 has group -1 and IP_CH2 group 1,
        // and the switch test relies on that difference: row 0 toggles and row 1 does not. The
        // chn_set_enable values do the same for the alarm button.
        m_channels.valueMap["CH1"] = Entry{
            {"channel_switch", false}, {"channel_group", -1}, {"channel_capacity", 7}, {"chn_set_enable", true}};
        m_channels.valueMap["IP_CH2"] = Entry{
            {"channel_switch", true}, {"channel_group", 1}, {"channel_capacity", 70000}, {"chn_set_enable", false}};
        // The pointer is good as a non-null value and nothing more. There is no DeviceIteminfo
        // object behind it, so a model path that reads device fields cannot be exercised with this
        // fixture.
        m_channels.setCurDevice(reinterpret_cast<DeviceIteminfo *>(&m_deviceStandIn));
        // Motion is left out on purpose of the tests below: Group2 stores it, so its combo box
        // meets a type that is not among its items.
        const QJsonObject types{{"items", QJsonArray{"Person", "Vehicle"}}};
        m_groups.rangeMap["Group1"] = Entry{{"alarm_type", types}};
        m_groups.rangeMap["Group2"] = Entry{{"alarm_type", types}};
        // 08:30 has two parts and 18:45:10 has three, so one row covers both a refused and an
        // accepted time. The capacity of 0 is there to be raised by the editor.
        m_groups.valueMap["Group1"] = Entry{{"group_switch", false},
                                            {"group_capacity", 0},
                                            {"start_time", "08:30"},
                                            {"end_time", "18:45:10"},
                                            {"alarm_type", "Vehicle"}};
        // Here the start time is the valid one and the end time is unreadable. With Group1 that
        // makes two good and two bad times over the four time cells.
        m_groups.valueMap["Group2"] = Entry{{"group_switch", true},
                                            {"group_capacity", 12},
                                            {"start_time", "07:00:00"},
                                            {"end_time", "bad"},
                                            {"alarm_type", "Motion"}};
        // The maps are written directly, which by itself notifies nobody, so the resets must
        // follow the last write.
        m_channels.resetModel();
        m_groups.resetModel();
    }

    // Builds a table as the setup page does and shows it.
    void install(QTableView &view, QAbstractItemModel *model, QHeaderView *header, QStyledItemDelegate *delegate)
    {
        // The view does not take ownership of the model or of the delegate. The models live in the
        // fixture and outlast the views, which are locals of the test bodies.
        view.setModel(model);
        view.setItemDelegate(delegate);
        // The view takes ownership of the header and deletes it, so callers must pass one made
        // with new and must not delete it themselves.
        view.setHorizontalHeader(header);
        view.verticalHeader()->hide();
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setShowGrid(false);
        view.setAlternatingRowColors(true);
        // The editor test computes its expected height from this 40, so change both together.
        view.verticalHeader()->setDefaultSectionSize(40);
        // Clicks are sent at viewport coordinates, so both rows have to be in sight: two rows of
        // 40 take 80 of the 200 pixels, which leaves room for the header.
        view.resize(900, 200);
        view.show();
        view.grab(); // paints the header, which places its arrows
    }

    // visualRect answers in viewport coordinates, so the point can go straight to QTest with
    // view.viewport(). Call this after install(), when the rows have their final height.
    QPoint cellCentre(QTableView &view, int row, int column) { return view.visualRect(view.model()->index(row, column)).center(); }
    QPoint cellCorner(QTableView &view, int row, int column)
    {
        // Two pixels in from the edge is still inside the cell but away from whatever is drawn in
        // its middle. The tests use it as a point that hits the cell and misses its button, box or
        // icon.
        return view.visualRect(view.model()->index(row, column)).topLeft() + QPoint(2, 2);
    }

    kvSceneChannelModel m_channels;
    kvSceneGroupModel m_groups;
    int m_deviceStandIn = 0;
};

TEST_F(SceneTablesTest, header_menus_emit_switch_states_and_fixed_type_keys)
{
    sceneChannelHeaderView channelHeader(Qt::Horizontal);
    sceneGroupHeaderView groupHeader(Qt::Horizontal);
    // The spies have to exist before the first trigger, since a QSignalSpy records nothing that
    // was emitted earlier.
    QSignalSpy channelOn(&channelHeader, &sceneChannelHeaderView::changeEnableStateSig);
    QSignalSpy groupOn(&groupHeader, &sceneGroupHeaderView::changeEnableStateSig);
    QSignalSpy types(&groupHeader, &sceneGroupHeaderView::changeTypeSig);
    for (kvPopMenuWidget *menu : {channelHeader.enableMenu(), groupHeader.enableMenu()}) {
        // An ASSERT and not an EXPECT, because at(0) and at(1) below would be out of range on a
        // shorter menu.
        ASSERT_EQ(menu->actions().size(), 2);
        EXPECT_EQ(menu->actions().at(0)->text(), T(75));
        EXPECT_EQ(menu->actions().at(1)->text(), T(70));
        // trigger() fires the action without opening the menu, so no popup loop runs here.
        menu->actions().at(0)->trigger();
        menu->actions().at(1)->trigger();
    }
    // A QSignalSpy is a list of argument lists, so one comparison checks the number of emissions,
    // their order and their values. It also shows that the group menu's actions did not reach the
    // channel header's signal.
    EXPECT_EQ(channelOn, (QList<QVariantList>{{true}, {false}}));
    EXPECT_EQ(groupOn, (QList<QVariantList>{{true}, {false}}));
    const QList<QAction *> typeActions = groupHeader.typeMenu()->actions();
    // Neither header has a model here, so these three entries cannot come from the alarm_type
    // items of the configuration, which list two.
    ASSERT_EQ(typeActions.size(), 3);
    EXPECT_EQ(typeActions.at(0)->text(), T(2059));
    for (QAction *a : typeActions)
        a->trigger();
    // The payload is the type's key, not the text shown in the menu, as that key is what the model
    // stores in alarm_type.
    EXPECT_EQ(types, (QList<QVariantList>{{"Motion"}, {"Person"}, {"Vehicle"}}));
    // Section 6 is the type column. With no model set, the header itself has to supply the title.
    EXPECT_EQ(groupHeader.headerData(6, Qt::Horizontal).toString(), T(481));
    EXPECT_FALSE(groupHeader.headerData(6, Qt::Vertical).isValid());
}

TEST_F(SceneTablesTest, a_press_on_the_arrow_opens_its_menu_and_the_choice_reaches_the_model)
{
    QTableView view;
    auto *header = new sceneGroupHeaderView(Qt::Horizontal);
    kvSceneGroupDelegate delegate;
    install(view, &m_groups, header, &delegate);
    // This one connection is the whole path from header to model: the chosen key goes out through
    // changeTypeSig and the slot writes it into the groups.
    QObject::connect(header, &sceneGroupHeaderView::changeTypeSig, &m_groups, &kvSceneGroupModel::changeTypeSlot);
    // A null rectangle would put the press below at a meaningless point, so stop here if the arrow
    // was never placed.
    ASSERT_FALSE(header->typeArrowRect().isNull());
    aitest::savePicture(&view, QStringLiteral("ai_scene_group_table"));

    // Inside the menu's own loop: pick "Person" (its second entry).
    bool opened = false;
    // The press does not return while the menu is open, so whatever picks an entry must be
    // scheduled before it. A timer still fires inside the menu's loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Comparing with typeMenu() makes sure that the right menu opened, as the same header also
        // has an enable menu.
        if (QApplication::activePopupWidget() == header->typeMenu()) {
            opened = true;
            // Stopped first, so that the entry is not triggered a second time on a later tick.
            poll.stop();
            header->typeMenu()->actions().at(1)->trigger();
            // Triggering an action from code does not close its menu. Without close() the loop
            // would go on and mousePress would not return.
            header->typeMenu()->close();
        }
    });
    poll.start(10);
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, header->typeArrowRect().center());
    // Covers the case where no menu opened and the timer is still running.
    poll.stop();
    EXPECT_TRUE(opened);
    // The choice applies to every group, not to a selected row: Group1 goes from Vehicle and
    // Group2 from Motion to the same Person.
    EXPECT_EQ(m_groups.valueMap["Group1"]["alarm_type"].toString(), QStringLiteral("Person"));
    EXPECT_EQ(m_groups.valueMap["Group2"]["alarm_type"].toString(), QStringLiteral("Person"));
}

TEST_F(SceneTablesTest, presses_off_the_arrows_do_nothing_and_never_sort)
{
    QTableView view;
    auto *header = new sceneChannelHeaderView(Qt::Horizontal);
    kvSceneChannelDelegate delegate;
    install(view, &m_channels, header, &delegate);
    // Sorting has to be on for this test to mean anything, since otherwise a click could not move
    // the sort indicator in the first place.
    view.setSortingEnabled(true);
    // Read after sorting is enabled, so that the comparison at the end sees the effect of the
    // clicks alone.
    const int indicator = header->sortIndicatorSection();
    QSignalSpy pressed(header, &QHeaderView::sectionPressed);
    QSignalSpy state(header, &sceneChannelHeaderView::changeEnableStateSig);
    ASSERT_FALSE(header->enableArrowRect().isNull());
    const int y = header->height() / 2;
    const QPoint offArrow[] = {
        {header->sectionViewportPosition(0) + 5, y},                       // a column without arrow
        {header->sectionViewportPosition(1) + 2, y},                       // the switch title, left of its arrow
        {header->sectionViewportPosition(3) + header->sectionSize(3) - 5, y}, // right end of a plain column
    };
    for (const QPoint &p : offArrow) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
    // sectionPressed is what a QHeaderView emits for an ordinary press on a clickable section, so
    // an empty spy shows that the press did not get that far.
    EXPECT_TRUE(pressed.isEmpty());
    EXPECT_TRUE(state.isEmpty());
    EXPECT_EQ(header->sortIndicatorSection(), indicator);
}

TEST_F(SceneTablesTest, channel_switch_toggles_only_inside_its_box_and_only_when_alone)
{
    QTableView view;
    kvSceneChannelDelegate delegate;
    install(view, &m_channels, new sceneChannelHeaderView(Qt::Horizontal), &delegate);
    aitest::savePicture(&view, QStringLiteral("ai_scene_channel_table"));
    struct Case {
        const char *name;
        int row;
        bool inBox;
        Qt::MouseButton button;
        bool toggles;
    };
    // CH1 starts off, the left click turns it on, the right click turns it off again, and the
    // corner click leaves it off.
    const Case cases[] = {
        {"inside, left", 0, true, Qt::LeftButton, true},
        {"inside, right", 0, true, Qt::RightButton, true},
        {"outside the 20 x 20 box", 0, false, Qt::LeftButton, false},
        {"channel in a group", 1, true, Qt::LeftButton, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = c.row == 0 ? "CH1" : "IP_CH2";
        // Read anew for each case, because the cases share one model and the earlier clicks have
        // already changed it.
        const bool before = m_channels.valueMap[key]["channel_switch"].toBool();
        const QPoint at = c.inBox ? cellCentre(view, c.row, 1) : cellCorner(view, c.row, 1);
        QTest::mouseClick(view.viewport(), c.button, Qt::NoModifier, at);
        EXPECT_EQ(m_channels.valueMap[key]["channel_switch"].toBool(), c.toggles ? !before : before);
    }
}

TEST_F(SceneTablesTest, presses_outside_the_switch_cells_leave_both_models_alone)
{
    QTableView channelView;
    kvSceneChannelDelegate channelDelegate;
    install(channelView, &m_channels, new sceneChannelHeaderView(Qt::Horizontal), &channelDelegate);
    QTableView groupView;
    kvSceneGroupDelegate groupDelegate;
    install(groupView, &m_groups, new sceneGroupHeaderView(Qt::Horizontal), &groupDelegate);
    // Copies by value, so later writes to the models do not show up in them.
    const kvSceneMap channelsBefore = m_channels.valueMap;
    const kvSceneMap groupsBefore = m_groups.valueMap;
    for (int row = 0; row < 2; ++row) {
        // Column 1 holds the switch and column 2 the capacity, so both are left out. For the
        // groups the switch is column 2 and the editors take columns 3 to 6.
        for (int column : {0, 3, 4}) {
            for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton})
                QTest::mouseClick(channelView.viewport(), button, Qt::NoModifier, cellCentre(channelView, row, column));
        }
        for (int column : {0, 1, 7}) {
            for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton})
                QTest::mouseClick(groupView.viewport(), button, Qt::NoModifier, cellCentre(groupView, row, column));
        }
    }
    EXPECT_EQ(m_channels.valueMap, channelsBefore);
    EXPECT_EQ(m_groups.valueMap, groupsBefore);
}

TEST_F(SceneTablesTest, group_switch_toggles_anywhere_in_its_cell_with_any_button)
{
    QTableView view;
    kvSceneGroupDelegate delegate;
    install(view, &m_groups, new sceneGroupHeaderView(Qt::Horizontal), &delegate);
    // The corner point would miss the box in the channel table. Here it toggles, and so does the
    // right button: off to on now, then back to off with the centre click.
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, cellCorner(view, 0, 2));
    EXPECT_TRUE(m_groups.valueMap["Group1"]["group_switch"].toBool());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(view, 0, 2));
    EXPECT_FALSE(m_groups.valueMap["Group1"]["group_switch"].toBool());
}

TEST_F(SceneTablesTest, button_cells_emit_on_a_left_release_inside_only)
{
    QTableView channelView;
    kvSceneChannelDelegate channelDelegate;
    install(channelView, &m_channels, new sceneChannelHeaderView(Qt::Horizontal), &channelDelegate);
    QTableView groupView;
    kvSceneGroupDelegate groupDelegate;
    install(groupView, &m_groups, new sceneGroupHeaderView(Qt::Horizontal), &groupDelegate);
    QSignalSpy setup(&channelDelegate, &kvSceneChannelDelegate::channelCCSetupSig);
    QSignalSpy alarm(&channelDelegate, &kvSceneChannelDelegate::channelCCAlarmSig);
    QSignalSpy groupAlarm(&groupDelegate, &kvSceneGroupDelegate::groupAlarmSetup);
    QSignalSpy addCamera(&groupDelegate, &kvSceneGroupDelegate::groupAddCamera);

    // Each case carries its own view and spy, so one loop can drive both tables.
    struct Case {
        const char *name;
        QTableView *view;
        int row;
        int column;
        Qt::MouseButton button;
        bool releaseInside;
        QSignalSpy *spy;
        int emitted;
    };
    const Case cases[] = {
        {"setup, left inside", &channelView, 0, 3, Qt::LeftButton, true, &setup, 1},
        {"setup, released outside", &channelView, 0, 3, Qt::LeftButton, false, &setup, 0},
        {"setup, right button", &channelView, 0, 3, Qt::RightButton, true, &setup, 0},
        {"alarm, left inside", &channelView, 0, 4, Qt::LeftButton, true, &alarm, 1},
        {"alarm of a disabled channel", &channelView, 1, 4, Qt::LeftButton, true, &alarm, 0},
        {"group alarm, left inside", &groupView, 1, 7, Qt::LeftButton, true, &groupAlarm, 1},
        {"group alarm, released outside", &groupView, 1, 7, Qt::LeftButton, false, &groupAlarm, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases share a spy, so emissions left from the case before must go first.
        c.spy->clear();
        // Press and release are sent apart, and not as a mouseClick, so that the release can land
        // somewhere else. The outside release stays in the same cell and merely leaves the button.
        QTest::mousePress(c.view->viewport(), c.button, Qt::NoModifier, cellCentre(*c.view, c.row, c.column));
        QTest::mouseRelease(c.view->viewport(), c.button, Qt::NoModifier,
                            c.releaseInside ? cellCentre(*c.view, c.row, c.column)
                                            : cellCorner(*c.view, c.row, c.column));
        // The loop must not go on to at(0) with an empty spy, so this is an ASSERT. The disabled
        // channel is row 1, whose chn_set_enable is false.
        ASSERT_EQ(c.spy->size(), c.emitted);
        if (c.emitted)
            EXPECT_EQ(c.spy->at(0).at(0).toInt(), c.row);
    }
    // The last case let go off the button and emitted nothing, yet the state still ends as
    // Released.
    EXPECT_EQ(groupDelegate.mouseState(), kvSceneDelegateBase::Released);

    // The add-camera icon: a left press on it names the row and the place.
    const QPoint icon = cellCentre(groupView, 1, 1);
    QTest::mousePress(groupView.viewport(), Qt::LeftButton, Qt::NoModifier, icon);
    QTest::mouseRelease(groupView.viewport(), Qt::LeftButton, Qt::NoModifier, icon);
    QTest::mousePress(groupView.viewport(), Qt::LeftButton, Qt::NoModifier, cellCorner(groupView, 1, 1));
    // Three events, one emission: the press on the icon counts, while its release and the press in
    // the corner of the same cell add nothing.
    ASSERT_EQ(addCamera.size(), 1);
    EXPECT_EQ(addCamera.at(0).at(0).toInt(), 1);
    // The place is the press point in viewport coordinates, not relative to the cell.
    EXPECT_EQ(addCamera.at(0).at(1).toPoint(), icon);
}

TEST_F(SceneTablesTest, moves_over_a_button_show_hover_or_pressed_and_other_cells_keep_the_state)
{
    QTableView view;
    kvSceneChannelDelegate delegate;
    install(view, &m_channels, new sceneChannelHeaderView(Qt::Horizontal), &delegate);
    EXPECT_EQ(delegate.mouseState(), kvSceneDelegateBase::NoMouseState);
    QStyleOptionViewItem option;
    const QModelIndex setup = m_channels.index(0, 3);
    option.rect = view.visualRect(setup);
    const QPoint inside = option.rect.center();
    // Calls editorEvent directly, so the result does not depend on mouse tracking or on the real
    // pointer, and the held buttons are exactly those passed in. The first button argument is
    // NoButton because a move has no button that caused it.
    auto move = [&](const QModelIndex &index, const QPoint &at, Qt::MouseButtons held) {
        QMouseEvent event(QEvent::MouseMove, at, Qt::NoButton, held, Qt::NoModifier);
        QStyleOptionViewItem o;
        o.rect = view.visualRect(index);
        view.itemDelegate()->editorEvent(&event, &m_channels, o, index);
    };
    move(setup, inside, Qt::NoButton);
    EXPECT_EQ(delegate.mouseState(), kvSceneDelegateBase::Hover);
    EXPECT_EQ(delegate.mousePos(), inside);
    move(setup, inside, Qt::LeftButton);
    EXPECT_EQ(delegate.mouseState(), kvSceneDelegateBase::Pressed);
    // From here on the moves miss the button. The state is expected to stay at Pressed even though
    // no button is held any more, so the order of these moves matters.
    move(m_channels.index(0, 0), view.visualRect(m_channels.index(0, 0)).center(), Qt::NoButton);
    EXPECT_EQ(delegate.mouseState(), kvSceneDelegateBase::Pressed);
    move(setup, option.rect.topLeft(), Qt::NoButton); // in the cell, off the button
    EXPECT_EQ(delegate.mouseState(), kvSceneDelegateBase::Pressed);
    // An override cursor belongs to the whole application, so one set by the hover would carry
    // over into later tests. The call does nothing if none is set.
    QGuiApplication::restoreOverrideCursor();
}

TEST_F(SceneTablesTest, editors_load_times_of_three_parts_and_clamp_capacities)
{
    QTableView view;
    kvSceneGroupDelegate delegate;
    install(view, &m_groups, new sceneGroupHeaderView(Qt::Horizontal), &delegate);
    // Connected before any editor opens, because loading an editor already emits these signals and
    // the checks below count on the model having received them.
    QObject::connect(&delegate, &kvSceneGroupDelegate::getspin, &m_groups, &kvSceneGroupModel::changeqspin);
    QObject::connect(&delegate, &kvSceneGroupDelegate::gettimeedit, &m_groups, &kvSceneGroupModel::changeTimeedit);
    QSignalSpy spins(&delegate, &kvSceneGroupDelegate::getspin);
    QSignalSpy times(&delegate, &kvSceneGroupDelegate::gettimeedit);

    g_messages.clear();
    // Installed just around the loading, and the earlier handler goes back right after, so the
    // list holds the messages of that step.
    const QtMessageHandler previous = qInstallMessageHandler(collectMessages);
    for (int row = 0; row < 2; ++row) {
        for (int column = 3; column <= 6; ++column)
            view.openPersistentEditor(m_groups.index(row, column));
    }
    qInstallMessageHandler(previous);

    auto *start0 = qobject_cast<kvTimeEdit *>(view.indexWidget(m_groups.index(0, 4)));
    auto *end0 = qobject_cast<kvTimeEdit *>(view.indexWidget(m_groups.index(0, 5)));
    auto *end1 = qobject_cast<kvTimeEdit *>(view.indexWidget(m_groups.index(1, 5)));
    // qobject_cast gives null for a missing editor or one of another class, so this also checks
    // the editor type per column.
    ASSERT_TRUE(start0 && end0 && end1);
    EXPECT_EQ(start0->time(), QTime(0, 0, 0)) << "two parts leave the edit";
    EXPECT_EQ(end0->time(), QTime(18, 45, 10));
    EXPECT_EQ(end1->time(), QTime(0, 0, 0));
    // One message for each time that does not split into three parts: 08:30 of Group1 and bad of
    // Group2.
    EXPECT_EQ(g_messages.filter("kvSceneGroupDelegate::get time data error!").size(), 2);
    EXPECT_EQ(times.size(), 2); // 18:45:10 and 07:00:00 differ from the editors' start
    EXPECT_EQ(m_groups.valueMap["Group1"]["end_time"].toString(), QStringLiteral("18:45:10"));
    // The refused text stays in the model as it was. The edit shows 00:00:00, but no signal
    // carried that back.
    EXPECT_EQ(m_groups.valueMap["Group1"]["start_time"].toString(), QStringLiteral("08:30"));

    auto *capacity0 = qobject_cast<kvsenceSpinBox *>(view.indexWidget(m_groups.index(0, 3)));
    auto *capacity1 = qobject_cast<kvsenceSpinBox *>(view.indexWidget(m_groups.index(1, 3)));
    ASSERT_TRUE(capacity0 && capacity1);
    // The groups' rangeMap has no capacity entry, so this lower bound of 1 does not come from the
    // configuration in SetUp.
    EXPECT_EQ(capacity0->value(), 1); // 0 in the model, shown clamped
    EXPECT_EQ(capacity1->value(), 12);
    // Placed centred at the cell's height less 4 once the view lays its editors out.
    EXPECT_TRUE(kvtest::waitUntil([&] { return capacity1->height() == 40 - 4; }, 5000)) << capacity1->height();
    const QRect cell = view.visualRect(m_groups.index(1, 3));
    // The editor is 80 wide, so in a cell 100 wide it starts 10 to the right of the cell's left
    // edge.
    EXPECT_EQ(capacity1->x(), cell.left() + (cell.width() - 80) / 2);
    // Loading wrote the editor's own value back; the model kept the same.
    EXPECT_EQ(m_groups.valueMap["Group2"]["group_capacity"].toInt(), 12);
    // The signal's arguments are the row and then the value.
    EXPECT_TRUE(spins.contains(QVariantList{1, 12}));

    // The type combo box: the allowed texts, the stored type, and a type it
    // does not offer leaves it on its current item.
    aitest::applyThemeStyle();
    // Object names are what a style sheet's # selectors match, so they are set before the picture
    // is taken.
    view.setObjectName(QStringLiteral("aiscene"));
    view.horizontalHeader()->setObjectName(QStringLiteral("aiscene"));
    aitest::savePicture(&view, QStringLiteral("ai_scene_group_editors_theme"));
    // The style sheet is application-wide, so it is cleared to keep the theme out of the tests
    // that follow.
    qApp->setStyleSheet(QString());

    auto *type0 = qobject_cast<QComboBox *>(view.indexWidget(m_groups.index(0, 6)));
    auto *type1 = qobject_cast<QComboBox *>(view.indexWidget(m_groups.index(1, 6)));
    ASSERT_TRUE(type0 && type1);
    EXPECT_EQ(type0->count(), 2);
    EXPECT_EQ(type0->currentText(), T(917));
    EXPECT_EQ(type1->currentText(), T(1381));
}

TEST_F(SceneTablesTest, channel_capacity_editor_clamps_to_the_range_and_writes_back)
{
    QTableView view;
    kvSceneChannelDelegate delegate;
    install(view, &m_channels, new sceneChannelHeaderView(Qt::Horizontal), &delegate);
    QObject::connect(&delegate, &kvSceneChannelDelegate::getspin, &m_channels, &kvSceneChannelModel::changeqspin);
    view.openPersistentEditor(m_channels.index(0, 2));
    view.openPersistentEditor(m_channels.index(1, 2));
    auto *spin0 = qobject_cast<kvsenceSpinBox *>(view.indexWidget(m_channels.index(0, 2)));
    auto *spin1 = qobject_cast<kvsenceSpinBox *>(view.indexWidget(m_channels.index(1, 2)));
    ASSERT_TRUE(spin0 && spin1);
    EXPECT_EQ(spin0->value(), 7);
    // The stored 70000 lies above the maximum, so the editor shows the maximum, while the 7 in row
    // 0 is in range and stays.
    EXPECT_EQ(spin1->value(), 65535);
    EXPECT_EQ(spin0->toolTip(), QStringLiteral("Range: 1~65535"));
    EXPECT_EQ(m_channels.valueMap["CH1"]["channel_capacity"].toInt(), 7);
    // Typing a value reaches the model through the delegate's signal.
    spin0->setValue(9);
    // No event loop is needed in between: the signals connect objects of one thread and are
    // delivered directly, so the map already holds 9.
    EXPECT_EQ(m_channels.valueMap["CH1"]["channel_capacity"].toInt(), 9);
    // Called by hand in place of a commit by the view. The model ends up with the clamped 65535,
    // so the out-of-range 70000 is gone from the configuration.
    delegate.setModelData(spin1, &m_channels, m_channels.index(1, 2));
    EXPECT_EQ(m_channels.valueMap["IP_CH2"]["channel_capacity"].toInt(), 65535);
}

} // namespace
