// The channel table of the device group page: row check marks and the header
// box, deletion and the two tests before it, the forwarded sort, the edit
// button, row hover and the row drag, and a picture of the table.
#include "KvDevParamWrap.h"
#include "kvDevTableModel.h"
#include "kvDevTableView.h"
#include "views_fixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

// Fixture for the channel table tests. The table model is one object for the whole process, so
// rows and marks left by one test would show up in the next; both SetUp and TearDown therefore
// empty it. Tests fill it themselves with updataChannelInfo, and drive it directly, through
// check(), or through a view from makeView().
class TableTest : public ViewsFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first: channel() and m_model used below come from it.
        ViewsFixture::SetUp();
        m_table = kvDevTableModel::getDevTableModel();
        // A failed ASSERT here leaves SetUp and skips the test body, but googletest still runs
        // TearDown, which is why TearDown tests m_table for null.
        ASSERT_NE(m_table, nullptr);
        m_table->updataChannelInfo({});
        m_table->clearCheckedItems();
        // Two more channels of device 501, with ids 102 and 103, so that the Lobby NVR has four
        // channels.
        m_extra1 = channel(102, 10, 501, 2, "Gate", true);
        m_extra2 = channel(103, 10, 501, 3, "Stairs", false);
        // Fills the group and device names of the channels, as a click in the tree does.
        m_model->getAllChannel(m_devRoot, kvTreeModel::DeviceGroupChs);
    }
    void TearDown() override
    {
        // The functions installed here and on the next line are static and capture locals of a
        // test by reference, so they must be gone before another test can trigger them.
        CheckBoxTableView::setChannelEditorFactory(nullptr);
        TableView::setDragRunner(nullptr);
        // The table holds plain pointers to channel nodes, so it is emptied while the base fixture
        // that supplied them is still up.
        if (m_table) {
            m_table->updataChannelInfo({});
            m_table->clearCheckedItems();
        }
        ViewsFixture::TearDown();
    }
    // Row order matters to the callers: the ids are 100, 101, 110, 102, 103, so rows 0, 2 and 3
    // are channels 100, 110 and 102.
    QList<kvChannelData *> fiveRows() const { return {m_door, m_hall, m_yardCh, m_extra1, m_extra2}; }
    // Sets a row's mark as the view would, with an index of the proxy handed to the table model's
    // setData. The proxy has to exist, so a test without makeView() calls getTableModel() first.
    // The ASSERT only leaves this helper; the calling test runs on with a failure noted.
    void check(int row, bool on)
    {
        QAbstractItemModel *proxy = m_table->proxy();
        ASSERT_NE(proxy, nullptr);
        m_table->setData(proxy->index(row, kvDevTableModel::ColCheck), on ? Qt::Checked : Qt::Unchecked,
                         Qt::CheckStateRole);
    }
    // A shown table of the page's kind over the process-wide model.
    std::unique_ptr<CheckBoxTableView> makeView()
    {
        // The caller owns the view. As a local of the test body it is destroyed before TearDown
        // empties the model.
        auto view = std::make_unique<CheckBoxTableView>();
        view->setModelAndDelegate(m_table->getTableModel(), CheckBoxTableView::kDefaultCheckColumn, false, 0);
        view->resize(760, 220);
        // Fixed widths give the mouse tests known positions: column 3 starts at 40 + 110 + 110 =
        // 260 px. The seven widths add up to 660 of the 760 px, which leaves room for the last
        // column.
        view->setColumnWidth(0, 40);
        view->setColumnWidth(1, 110);
        view->setColumnWidth(2, 110);
        view->setColumnWidth(3, 110);
        view->setColumnWidth(4, 90);
        view->setColumnWidth(5, 110);
        view->setColumnWidth(6, 90);
        view->show();
        // Lets the pending show and layout events run, so that visualRect and the header's section
        // positions are final when a test reads them.
        QApplication::processEvents();
        return view;
    }

    kvDevTableModel *m_table = nullptr;
    kvChannelData *m_extra1 = nullptr;
    kvChannelData *m_extra2 = nullptr;
};

TEST_F(TableTest, process_wide_model_is_one_instance)
{
    // The fixture relies on this: m_table stays the model that the views and delegates work on.
    EXPECT_EQ(kvDevTableModel::getDevTableModel(), m_table);
}

TEST_F(TableTest, rows_answer_columns_roles_and_flags)
{
    m_table->getTableModel();
    // In Warning mode the tester logs a broken model rule instead of failing the test; the
    // expectations below decide the result.
    QAbstractItemModelTester tester(m_table, QAbstractItemModelTester::FailureReportingMode::Warning);
    // The Lobby NVR node yields Door, Hall, Gate and Stairs, so row 0 is Door (online) and row 1
    // is Hall (offline).
    m_table->updataChannelInfo(m_model->getAllChannel(m_lobby, kvTreeModel::DeviceGroupChs));
    ASSERT_EQ(m_table->rowCount(), 4);
    EXPECT_EQ(m_table->columnCount(), 8);

    const QModelIndex number = m_table->index(1, kvDevTableModel::ColNumber);
    // The number column counts from 1, so row 1 shows 2.
    EXPECT_EQ(number.data().toInt(), 2);
    // 132 is Qt::AlignCenter: AlignVCenter (128) plus AlignHCenter (4).
    EXPECT_EQ(number.data(Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_EQ(m_table->index(1, kvDevTableModel::ColGroup).data().toString(), QStringLiteral("Lobby NVR"));
    EXPECT_EQ(m_table->index(1, kvDevTableModel::ColDevice).data().toString(), QStringLiteral("Lobby NVR"));
    EXPECT_EQ(m_table->index(1, kvDevTableModel::ColChannel).data().toString(), QStringLiteral("Hall"));
    EXPECT_EQ(m_table->index(0, kvDevTableModel::ColOnline).data(kvDevTableModel::kOnlineRole), QVariant(true));
    EXPECT_EQ(m_table->index(1, kvDevTableModel::ColOnline).data(kvDevTableModel::kOnlineRole), QVariant(false));
    EXPECT_EQ(m_table->index(0, kvDevTableModel::ColRecord).data(kvDevTableModel::kRecordRole), QVariant(0));
    // The online column has no display text; its state is reachable only through kOnlineRole,
    // which the sort must take into account as well.
    EXPECT_FALSE(m_table->index(0, kvDevTableModel::ColOnline).data().isValid());
    // 57 = 32 + 16 + 8 + 1: enabled, user checkable, drop enabled, selectable. The channel
    // column's 45 = 32 + 8 + 4 + 1 has drag enabled in place of checkable, so a drag cannot start
    // from the check column by its flags.
    EXPECT_EQ(int(m_table->flags(m_table->index(0, kvDevTableModel::ColCheck))), 57);
    EXPECT_EQ(int(m_table->flags(m_table->index(0, kvDevTableModel::ColChannel))), 45);
    EXPECT_EQ(int(m_table->flags(QModelIndex())), 0);
    // Index and node refer to each other: the index carries the channel as its internal pointer,
    // and the channel remembers its index in the table. Both have to follow when rows move.
    EXPECT_EQ(m_table->index(0, 0).internalPointer(), m_door);
    EXPECT_EQ(m_door->getTableModelIndex(), m_table->index(0, 0));

    EXPECT_EQ(m_table->headerData(0, Qt::Horizontal).toString(), LoadStringFromID(154));
    EXPECT_EQ(m_table->headerData(6, Qt::Horizontal).toString(), LoadStringFromID(760));
    // The two ends differ: a section below 0 answers with a string variant, a section past the
    // last (8 of 0 to 7) with an invalid one.
    EXPECT_EQ(m_table->headerData(-1, Qt::Horizontal), QVariant(QString()));
    EXPECT_FALSE(m_table->headerData(8, Qt::Horizontal).isValid());
    EXPECT_FALSE(m_table->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

TEST_F(TableTest, header_state_follows_the_row_marks)
{
    m_table->getTableModel();
    // The spy is attached before the rows are set, because replacing the rows itself reports a
    // header state, once, even for an empty list.
    QSignalSpy header(m_table, &kvDevTableModel::dataChangeToheader);
    m_table->updataChannelInfo({});
    ASSERT_EQ(header.count(), 1);
    EXPECT_EQ(header.takeFirst().at(0).value<Qt::CheckState>(), Qt::Unchecked) << "empty table";

    m_table->updataChannelInfo({m_door, m_hall, m_yardCh});
    // With three rows the state goes partial (1 of 3), partial (2 of 3), checked (3 of 3), then
    // partial again when row 1 is cleared. last() is read because each change may add a signal.
    check(0, true);
    check(1, true);
    EXPECT_EQ(header.last().at(0).value<Qt::CheckState>(), Qt::PartiallyChecked);
    check(2, true);
    EXPECT_EQ(header.last().at(0).value<Qt::CheckState>(), Qt::Checked) << "last unchecked row checked";
    check(1, false);
    EXPECT_EQ(header.last().at(0).value<Qt::CheckState>(), Qt::PartiallyChecked) << "one of all unchecked";
    EXPECT_EQ(m_table->getCheckedItems(), QList<kvChannelData *>({m_door, m_yardCh}));
}

TEST_F(TableTest, header_click_checks_all_then_unchecks_all)
{
    m_table->updataChannelInfo({m_door, m_hall, m_yardCh});
    auto view = makeView();
    // One mark out of three puts the header into the partial state, the starting point whose click
    // result is less obvious: it checks the remaining rows rather than clearing the marked one.
    check(1, true);
    auto *header = static_cast<CheckBoxHeaderView *>(view->getHeaderView());
    ASSERT_EQ(header->headerCheckState(), Qt::PartiallyChecked);
    QSignalSpy change(header, &CheckBoxHeaderView::checkStateChange);
    QSignalSpy state(header, &CheckBoxHeaderView::checkState);

    const QPoint box = header->checkBoxRect().center();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, box);
    EXPECT_EQ(header->headerCheckState(), Qt::Checked) << "a partial state becomes checked";
    // A mark is kept in two places, on the channel node and in the model's checked list, so both
    // are compared after each click.
    for (kvChannelData *c : {m_door, m_hall, m_yardCh})
        EXPECT_EQ(c->getTableCheckState(), Qt::Checked);
    EXPECT_EQ(m_table->getCheckedItems().size(), 3);

    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, box);
    EXPECT_EQ(header->headerCheckState(), Qt::Unchecked);
    for (kvChannelData *c : {m_door, m_hall, m_yardCh})
        EXPECT_EQ(c->getTableCheckState(), Qt::Unchecked);
    EXPECT_TRUE(m_table->getCheckedItems().isEmpty());
    // checkStateChange comes exactly once per click. checkState is only held to a lower bound, so
    // further emissions are allowed.
    EXPECT_EQ(change.count(), 2);
    EXPECT_GE(state.count(), 2);
}

// The header's box: 13 by 13 pixels, 3 pixels right of the sections before
// the check column, from y 9 to y 21, whatever the header's height.
TEST_F(TableTest, header_box_stands_three_pixels_into_the_check_section_from_y_9_to_21)
{
    m_table->updataChannelInfo({m_door, m_hall});
    auto view = makeView();
    view->resize(900, 300);
    auto *header = static_cast<CheckBoxHeaderView *>(view->getHeaderView());
    int before = 0;
    // Sums the sections in front of the check column, since the box position is measured from
    // there.
    for (int section = 0; section < CheckBoxTableView::kDefaultCheckColumn; ++section)
        before += header->sectionSize(section);
    // A vertically centred box would pass only at 31 px, where (31 - 13) / 2 = 9. At 22 it would
    // start at 4 and at 40 at 13, so the other two heights prove the fixed position.
    for (int height : {22, 31, 40}) {
        header->setFixedHeight(height);
        const QRect box = header->checkBoxRect();
        EXPECT_EQ(box.left(), before + 3) << height;
        EXPECT_EQ(box.top(), 9) << height;
        // QRect::bottom() is top + height - 1, so 9 + 13 - 1 = 21.
        EXPECT_EQ(box.bottom(), 21) << height;
        EXPECT_EQ(box.size(), QSize(13, 13)) << height;
    }
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // 3 + 6 is the middle column of the 13 px box. The header is still 40 px high from the last
    // pass of the loop, where a centred box would start at y 13 and miss this click.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(before + 3 + 6, 10));
    EXPECT_EQ(header->headerCheckState(), Qt::Checked) << "a press at y 10 is inside the box of a 40 px header";
}

TEST_F(TableTest, header_press_outside_the_box_keeps_the_state_and_still_signals)
{
    m_table->updataChannelInfo({m_door, m_hall});
    auto view = makeView();
    // A partial state makes the check sharp: a toggle by mistake would turn it into checked and
    // mark Hall too.
    check(0, true);
    auto *header = static_cast<CheckBoxHeaderView *>(view->getHeaderView());
    QSignalSpy change(header, &CheckBoxHeaderView::checkStateChange);
    QSignalSpy state(header, &CheckBoxHeaderView::checkState);
    const QRect box = header->checkBoxRect();
    // 20 px right of the box, at the height of its top edge, so only the horizontal position puts
    // the press outside.
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, box.topRight() + QPoint(20, 0));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, box.topRight() + QPoint(20, 0));
    EXPECT_EQ(header->headerCheckState(), Qt::PartiallyChecked);
    ASSERT_EQ(change.count(), 1);
    // The signal carries the unchanged state. Whoever receives PartiallyChecked must leave the
    // rows alone, as the marks below confirm.
    EXPECT_EQ(change.at(0).at(0).value<Qt::CheckState>(), Qt::PartiallyChecked);
    ASSERT_EQ(state.count(), 1);
    EXPECT_EQ(m_door->getTableCheckState(), Qt::Checked) << "rows keep their marks";
    EXPECT_EQ(m_hall->getTableCheckState(), Qt::Unchecked);
    EXPECT_EQ(m_table->getCheckedItems(), QList<kvChannelData *>({m_door}));
}

TEST_F(TableTest, row_check_box_click_toggles_the_mark)
{
    m_table->updataChannelInfo({m_door, m_hall});
    auto view = makeView();
    const QModelIndex cell = view->model()->index(1, kvDevTableModel::ColCheck);
    // Asks the style for the box rectangle instead of assuming pixels, so the click lands on the
    // box under any style. Without HasCheckIndicator the style would reserve no room for a box and
    // the rectangle would be invalid.
    QStyleOptionViewItem option;
    option.initFrom(view.get());
    option.rect = view->visualRect(cell);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view.get());
    ASSERT_TRUE(box.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    EXPECT_EQ(m_hall->getTableCheckState(), Qt::Checked);
    // One of two rows is marked, so the header follows a click in a row as it follows setData.
    EXPECT_EQ(static_cast<CheckBoxHeaderView *>(view->getHeaderView())->headerCheckState(), Qt::PartiallyChecked);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    EXPECT_EQ(m_hall->getTableCheckState(), Qt::Unchecked);

    // A click in the same cell beside the box changes nothing.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(view->visualRect(cell).right() - 5, box.center().y()));
    EXPECT_EQ(m_hall->getTableCheckState(), Qt::Unchecked);
}

TEST_F(TableTest, deleting_checked_rows_keeps_the_others_in_order)
{
    m_table->getTableModel();
    QAbstractItemModelTester tester(m_table, QAbstractItemModelTester::FailureReportingMode::Warning);
    m_table->updataChannelInfo(fiveRows());
    // Marks Door, Yard and Gate, which are not adjacent. Removing row 0 moves the later ones up by
    // one, so the deletion has to cope with shifting row numbers; Hall and Stairs must remain in
    // this order.
    check(0, true);
    check(2, true);
    check(3, true);
    EXPECT_TRUE(m_table->deleteChannelsInfo(nullptr));
    EXPECT_EQ(m_table->delChannelIds(), QList<quint64>({100, 110, 102}));
    EXPECT_EQ(m_table->rows(), QList<kvChannelData *>({m_hall, m_extra2}));
    // The ids reach the environment in row order, the same list as delChannelIds().
    EXPECT_EQ(m_env.m_deletedChannels, QList<quint64>({100, 110, 102}));
    EXPECT_EQ(m_model->getmChannel().value(100), nullptr) << "the tree lost the channel too";
}

TEST_F(TableTest, deleting_without_checked_rows_changes_nothing)
{
    m_table->getTableModel();
    m_table->updataChannelInfo(fiveRows());
    // The false result tells the caller that nothing was marked; no delete request goes out.
    EXPECT_FALSE(m_table->deleteChannelsInfo(nullptr));
    EXPECT_EQ(m_table->rows().size(), 5);
    EXPECT_TRUE(m_env.m_deletedChannels.isEmpty());
}

TEST_F(TableTest, deleting_one_row_removes_its_channel_from_the_tree)
{
    m_table->getTableModel();
    m_table->updataChannelInfo({m_door, m_hall});
    // The argument is a row, not a channel id, and the row needs no mark: row 1 is Hall, id 101.
    m_table->deleteChannelInfo(1);
    EXPECT_EQ(m_table->rows(), QList<kvChannelData *>({m_door}));
    EXPECT_EQ(m_env.m_deletedChannels, QList<quint64>({101}));
}

TEST_F(TableTest, synchronise_test_lists_each_device_once)
{
    m_table->getTableModel();
    m_table->updataChannelInfo({m_door, m_hall, m_yardCh});
    // Rows alone do not count; the answer depends on the marks.
    EXPECT_FALSE(m_table->hasChNeedSynchronous());
    check(0, true);
    check(1, true);
    EXPECT_TRUE(m_table->hasChNeedSynchronous());
    // Door and Hall both belong to device 501, so two channels give one device. Yard is unmarked
    // and appears in neither list.
    EXPECT_EQ(m_table->channelsToSync(), QList<kvChannelData *>({m_door, m_hall}));
    ASSERT_EQ(m_table->devicesToSync().size(), 1);
    EXPECT_EQ(m_table->devicesToSync().first(), m_env.deviceById(501));
}

TEST_F(TableTest, in_use_test_lists_checked_channels_with_open_streams)
{
    m_table->getTableModel();
    m_table->updataChannelInfo({m_door, m_hall, m_yardCh});
    // Open streams are keyed by device id and channel number, not by channel id: (501, 1) is Hall
    // and (502, 0) is Yard.
    m_env.m_openStreams.insert(qMakePair(quint64(501), quint64(1)));
    m_env.m_openStreams.insert(qMakePair(quint64(502), quint64(0)));
    check(0, true);
    check(1, true);
    EXPECT_TRUE(m_table->hasChInUse());
    EXPECT_EQ(m_table->channelsInUse(), QList<kvChannelData *>({m_hall})) << "unchecked Yard is not asked";
    // Only Door stays marked and its stream (501, 0) is not open, so the answer turns false
    // although two streams are still running.
    check(1, false);
    EXPECT_FALSE(m_table->hasChInUse());
}

TEST_F(TableTest, a_deleted_node_leaves_the_table)
{
    m_table->getTableModel();
    QAbstractItemModelTester tester(m_table, QAbstractItemModelTester::FailureReportingMode::Warning);
    m_table->updataChannelInfo({m_door, m_hall});
    check(1, true);
    // Deleted through the tree model, not the table. The table must drop both the row and its
    // mark, or it would keep a pointer to a node that is gone.
    m_model->delChannel(101);
    EXPECT_EQ(m_table->rows(), QList<kvChannelData *>({m_door}));
    EXPECT_TRUE(m_table->getCheckedItems().isEmpty());
}

TEST_F(TableTest, header_click_does_not_reorder_rows)
{
    // Hall stands before Door on purpose: sorting by name would give Door, Hall, Yard, so an
    // unchanged order shows that the click sorted nothing.
    m_table->updataChannelInfo({m_hall, m_door, m_yardCh});
    auto view = makeView();
    auto *proxy = static_cast<TableViewSortProxy *>(m_table->proxy());
    QSignalSpy sorted(proxy, &TableViewSortProxy::sendSortSig);
    auto *header = view->getHeaderView();
    // 20 px into section 3, clear of the section edge, where a press would start a column resize
    // instead of a click.
    const QPoint channelHeader(header->sectionViewportPosition(3) + 20, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, channelHeader);
    ASSERT_GE(sorted.count(), 1);
    // The click is only passed on, with the section number as the signal's first argument.
    EXPECT_EQ(sorted.last().at(0).toInt(), 3);
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        names << view->model()->index(row, 3).data().toString();
    EXPECT_EQ(names, QStringList({"Hall", "Door", "Yard"}));
}

// Makes the comparison callable from the test, so it can be checked on index pairs without sorting
// anything.
struct SortProbe : TableViewSortProxy {
    using TableViewSortProxy::lessThan;
};

TEST_F(TableTest, sort_comparison_by_column_kind)
{
    m_table->updataChannelInfo({m_hall, m_door});
    SortProbe probe;
    // lessThan receives source indexes, so the pairs below come from m_table itself. Row 0 is Hall
    // and row 1 is Door.
    probe.setSourceModel(m_table);
    EXPECT_TRUE(probe.lessThan(m_table->index(1, 3), m_table->index(0, 3))) << "Door before Hall";
    EXPECT_FALSE(probe.lessThan(m_table->index(0, 3), m_table->index(1, 3)));
    // This column has no display value, so the comparison has to read the online flag: false
    // (Hall) sorts before true (Door).
    EXPECT_TRUE(probe.lessThan(m_table->index(0, 4), m_table->index(1, 4))) << "offline before online";
    // Two cells without values must compare as not less, otherwise the sort would get no
    // consistent order.
    EXPECT_FALSE(probe.lessThan(m_table->index(0, 6), m_table->index(1, 6))) << "no values, no order";

    EXPECT_TRUE(TableViewSortProxy::compareVariant(QVariant(false), QVariant(true)));
    EXPECT_FALSE(TableViewSortProxy::compareVariant(QVariant(true), QVariant(false)));
    // Compared as numbers; as text, "10" would come before "2".
    EXPECT_TRUE(TableViewSortProxy::compareVariant(QVariant(2), QVariant(10)));
    // Both values lie above the signed 64-bit maximum: 2^63 is less than 2^64 - 1. Cut to signed
    // 32 bits they would be 0 and -1 and the order would flip.
    EXPECT_TRUE(TableViewSortProxy::compareVariant(QVariant(qulonglong(1) << 63), QVariant(~qulonglong(0))));
    EXPECT_TRUE(TableViewSortProxy::compareVariant(QVariant(-1.5), QVariant(0.25)));
}

TEST_F(TableTest, record_status_minus_one_counts_as_recording)
{
    // The second argument is the record status. The model hands -1 out unchanged, so code reading
    // kRecordRole must test for "not 0" and not for 1.
    m_door->synChnAndRecordStatus(0, -1);
    m_hall->synChnAndRecordStatus(0, 0);
    m_table->updataChannelInfo({m_door, m_hall});
    EXPECT_EQ(m_table->index(0, kvDevTableModel::ColRecord).data(kvDevTableModel::kRecordRole).toInt(), -1);
    // Painted icon: the delegate reads "not 0" as recording; the picture shows both.
    auto view = makeView();
    EXPECT_FALSE(view->grab().isNull());
}

TEST_F(TableTest, edit_button_press_selects_and_release_opens_the_editor)
{
    m_table->updataChannelInfo({m_door, m_hall});
    auto view = makeView();
    QList<kvChannelData *> edited;
    // Stands in for the real editor: it records which channel was asked for and returns an empty
    // widget.
    CheckBoxTableView::setChannelEditorFactory([&edited](kvChannelData *c, QWidget *) {
        edited << c;
        return new QWidget();
    });
    QStringList titles;
    // Takes the place of running the dialog, which would block the test waiting for a user. It
    // notes the title and answers 1 at once.
    kvwidgets::setDialogRunner([&titles](Dialog_Base *d) {
        titles << d->windowTitle();
        return 1;
    });
    const QRect cell = view->visualRect(view->model()->index(1, kvDevTableModel::ColEdit));
    // The delegate's own geometry gives the target, so the test presses where the button is
    // painted.
    const QPoint button = ModelTablePushbuttonDelegate::buttonRect(cell, 0).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, button);
    EXPECT_EQ(view->currentIndex().row(), 1) << "the press still selects the row";
    // The pressed state lasts only between press and release; the editor opens on the release, not
    // here.
    EXPECT_EQ(view->pushButtonDelegate()->pressedState(), ModelTablePushbuttonDelegate::kStatePressed);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, button);
    EXPECT_EQ(edited, QList<kvChannelData *>({m_hall}));
    EXPECT_EQ(titles, QStringList({LoadStringFromID(1063)}));

    // Released beside the button: nothing opens.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, button);
    // Still inside the edit cell, 2 px from its left edge, but off the button, so the release
    // cancels the press and the count stays at 1.
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.left() + 2, button.y()));
    EXPECT_EQ(edited.size(), 1);
}

TEST_F(TableTest, editing_a_channel_without_device_shows_message_61)
{
    // Device id 999 has no device in the environment, so the lookup for this channel fails.
    auto *orphan = channel(130, 14, 999, 0, "Orphan", false);
    m_table->updataChannelInfo({orphan});
    auto view = makeView();
    int opened = 0;
    CheckBoxTableView::setChannelEditorFactory([&opened](kvChannelData *, QWidget *) {
        ++opened;
        return new QWidget();
    });
    // Called directly, without the button; the factory must not be reached, and the message
    // appears instead.
    view->modifyChannelRow(0);
    EXPECT_EQ(opened, 0);
    ASSERT_NE(Msg()->popup(), nullptr);
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(61));
}

TEST_F(TableTest, pointer_hover_marks_the_row_in_the_model)
{
    m_table->updataChannelInfo({m_door, m_hall});
    auto view = makeView();
    const QRect cell = view->visualRect(view->model()->index(1, 2));
    QTest::mouseMove(view->viewport(), cell.center());
    QMouseEvent move(QEvent::MouseMove, cell.center(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Sent straight to the viewport, so the hover does not depend on the platform delivering a
    // real pointer move.
    QApplication::sendEvent(view->viewport(), &move);
    EXPECT_EQ(m_table->hoveredRow(), 1);
    EXPECT_EQ(view->hoveredRow(), 1);
    QEvent leave(QEvent::Leave);
    // The leave event goes to the view, not its viewport. -1 stands for no hovered row, and the
    // model has to be reset as well because it holds its own copy.
    QApplication::sendEvent(view.get(), &leave);
    EXPECT_EQ(m_table->hoveredRow(), -1);
}

TEST_F(TableTest, row_drag_carries_the_channel_node)
{
    m_table->updataChannelInfo({m_door, m_hall});
    auto view = makeView();
    view->setDragEnabled(true);
    QMimeData *carried = nullptr;
    QPoint hotSpot;
    int drags = 0;
    // Replaces QDrag::exec, which would wait for a drop. The mime data is examined inside the
    // function because it belongs to the drag and need not outlive it.
    TableView::setDragRunner([&](QDrag *drag) {
        ++drags;
        hotSpot = drag->hotSpot();
        carried = drag->mimeData();
        EXPECT_EQ(m_model->nodeFromMimeData(carried), m_hall);
        EXPECT_TRUE(carried->hasFormat(QStringLiteral("table-item-drag")));
        EXPECT_EQ(carried->data(QStringLiteral("table-item-drag")).size(), 8);
    });
    const QPoint at = view->visualRect(view->model()->index(1, 3)).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // 10 px is Qt's default start distance for a drag, so this move is just enough. The left
    // button is passed as held; a move without it is plain hovering.
    QMouseEvent move(QEvent::MouseMove, at + QPoint(10, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(hotSpot, QPoint(20, 13));
    // The same move again, still without a new press: the first drag has used up the press, so the
    // count stays at 1.
    QApplication::sendEvent(view->viewport(), &move);
    EXPECT_EQ(drags, 1) << "a finished drag does not start another";
}

TEST_F(TableTest, picture_of_the_channel_table)
{
    m_door->synChnAndRecordStatus(0, 1);
    m_table->updataChannelInfo(fiveRows());
    auto view = makeView();
    check(1, true);
    check(3, true);
    view->updateRow(2);
    // Every column as wide as its header and cells: the picture shows each text whole.
    QHeaderView *header = view->horizontalHeader();
    for (int col = 0; col < header->count(); ++col) {
        // The set width is read first because resizeColumnToContents overwrites it. The wider one
        // wins: with 110 set, contents of 95 keep 110 (95 + 8 = 103), while contents of 120 give
        // 128.
        const int set = view->columnWidth(col);
        view->resizeColumnToContents(col);
        view->setColumnWidth(col, qMax(set, view->columnWidth(col) + 8));
    }
    // The columns may now exceed the 760 px of makeView(). The new width adds up the row header,
    // the sections and both frame edges, plus 24 px to spare, so that no column is cut off in the
    // picture.
    view->resize(view->verticalHeader()->width() + header->length() + 2 * view->frameWidth() + 24, 220);
    QApplication::processEvents();
    const QImage image = savePicture(*view, "model_device_table", true);
    EXPECT_FALSE(image.isNull());
}

} // namespace
