// Event playback table, button-cell delegates, PTZ and hot-key delegates,
// searchable tree and device table sorting.
#include "ControlsFixture.h"
#include "KvDate.h"
#include "KvEventPlayBack.h"
#include "KvTableFit.h"
#include "KvTestSupport.h"
#include "kvBaseLineEdit.h"
#include "kvCustomTreeWidget.h"
#include "presetCruiseDelegate.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

// Declared but not defined: the tests only pass pointers of these types around and compare them.
class kvGroupData;
class kvChannelData;

// The live view's tree as the searchable tree meets it: a view with click signals.
class ClickingTreeView : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;
signals:
    // The widget's signals of the same names are connected by signature text in the test, so
    // parameter types and their order matter here as well as the names.
    void clickGroup(kvGroupData *group, int kind);
    void clickChannel(kvChannelData *channel, int kind);
};

// Records the clicks the searchable tree relays (by name: the node types
// stay incomplete here).
class ClickRecorder : public QObject {
    Q_OBJECT
public:
    // Kept as plain addresses with the kind beside them, which is enough to compare and needs no
    // complete node type.
    QList<QPair<void *, int>> groups;
    QList<QPair<void *, int>> channels;
public slots:
    void onGroup(kvGroupData *group, int kind) { groups.append({group, kind}); }
    void onChannel(kvChannelData *channel, int kind) { channels.append({channel, kind}); }
};

// A tree model that asks the live view's device list to open fully.
class ExpandingTreeModel : public QStandardItemModel {
    Q_OBJECT
signals:
    void SendExpandPreviewSig();
};

namespace {

using Tables = ControlsFixture;

// Builds n records whose values can be told apart by row. Row i gets the numbers i + 100 and i +
// 1, so row 1 holds 101 and 2 and is the one that ChangeLockState(2, 101, ...) finds. Channels
// cycle through 0 to 3.
QList<recordInfo> makeRecords(int n)
{
    QList<recordInfo> list;
    for (int i = 0; i < n; ++i) {
        recordInfo r(i + 100, i + 1, QString());
        r.channel = i % 4;
        r.typeText = QStringLiteral("Motion");
        // Day first: the model test expects this text to be read as 5 March, not 3 May.
        r.dateText = QStringLiteral("05/03/2024");
        r.startTimeText = QStringLiteral("10:00:00");
        r.endTimeText = QStringLiteral("10:05:00");
        // 1.5 * 1024 * 1024 bytes, which the size column must show as "1.50MB".
        r.sizeBytes = 1572864;
        list << r;
    }
    return list;
}

QModelIndex idx(QAbstractItemModel &m, int row, int col) { return m.index(row, col); }

// ---- model ----

TEST_F(Tables, event_model_numbers_rows_across_pages_and_formats_cells)
{
    KvEventPlayBackModel m;
    // Page 3 with 20 rows to a page: two full pages come before it, so the numbers run from 2 * 20
    // + 1 = 41 to 60.
    m.setRecInfo(makeRecords(20), 3);
    EXPECT_EQ(idx(m, 0, 1).data().toInt(), 41);
    EXPECT_EQ(idx(m, 19, 1).data().toInt(), 60);
    // Channels are stored from zero and shown from one: row 1 has channel 1 and reads "CH2".
    EXPECT_EQ(idx(m, 1, 2).data().toString(), QStringLiteral("CH2"));
    EXPECT_EQ(idx(m, 0, 7).data().toString(), QStringLiteral("1.50MB"));
    EXPECT_EQ(idx(m, 0, 4).data().toString(),
              KvDate::display(QDate(2024, 3, 5), KvDate::DisplayDateFormat(KvDate::FULL_DATE)));
    // 255 is the resting state of a button cell; the button tests below see 0 for a hovered and 1
    // for a pressed one.
    EXPECT_EQ(idx(m, 0, 8).data(Qt::UserRole).toUInt(), 255u);
    EXPECT_EQ(idx(m, 0, 3).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_TRUE(m.flags(idx(m, 0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(m.flags(idx(m, 0, 1)) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(m.flags(QModelIndex()), Qt::NoItemFlags);
    // Only column 0 takes a check mark, and row 25 does not exist among 20 rows; both writes must
    // be refused by returning false.
    EXPECT_FALSE(m.setData(idx(m, 0, 1), true, KvEventPlayBackModel::kCheckRole));
    EXPECT_FALSE(m.setData(m.index(25, 0), true, KvEventPlayBackModel::kCheckRole));
}

TEST_F(Tables, header_box_follows_row_checks)
{
    QTableView view;
    KvEventPlayBackModel m;
    auto *header = new KvEventPlayBackHeaderView(Qt::Horizontal, &view);
    view.setHorizontalHeader(header);
    view.setModel(&m);
    // The two connections form a loop: a click on the header box sets all rows, and a change of a
    // row sets the header box. Both must stand before the rows are filled and checked, or the
    // header would miss the changes.
    QObject::connect(header, &KvEventPlayBackHeaderView::checkStateChange, &m, &KvEventPlayBackModel::changeSubCheckBox);
    QObject::connect(&m, &KvEventPlayBackModel::changeCheckBox, header, &KvEventPlayBackHeaderView::onCheckStateChangeToTable);
    m.setRecInfo(makeRecords(3), 1);
    // The box goes to Checked only when the last of the three rows is checked; taking one back
    // gives PartiallyChecked with two rows left.
    for (int row = 0; row < 3; ++row)
        m.setData(idx(m, row, 0), true, KvEventPlayBackModel::kCheckRole);
    EXPECT_EQ(header->checkState(), int(Qt::Checked));
    m.setData(idx(m, 1, 0), false, KvEventPlayBackModel::kCheckRole);
    EXPECT_EQ(header->checkState(), int(Qt::PartiallyChecked));
    EXPECT_EQ(m.getCheckRecinfoList().size(), 2);

    // The click below goes to a real position in the header, so the view needs a size and must be
    // laid out first.
    view.resize(800, 300);
    view.show();
    const QPoint box = header->checkBoxRect(0).center();
    // A click on a partly checked box completes the selection instead of clearing it; the next
    // click clears all rows.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(header->checkState(), int(Qt::Checked));
    EXPECT_EQ(m.getCheckRecinfoList().size(), 3);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(m.getCheckRecinfoList().size(), 0);

    // An empty list has no checked rows, so the header box must fall back to Unchecked and not
    // keep the state of the rows that went.
    m.setRecInfo({}, 1);
    EXPECT_EQ(header->checkState(), int(Qt::Unchecked));
    QList<Qt::CheckState> emitted;
    QObject::connect(header, &KvEventPlayBackHeaderView::checkStateChange,
                     [&](Qt::CheckState s) { emitted << s; });
    // With no rows the box still toggles and reports Checked exactly once, while the model has
    // nothing to select.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(emitted, QList<Qt::CheckState>{Qt::Checked});
    EXPECT_TRUE(m.getCheckRecinfoList().isEmpty());
}

TEST_F(Tables, lock_state_and_saved_paths)
{
    KvEventPlayBackModel m;
    QList<recordInfo> recs = makeRecords(3);
    recs[1].localFilePath = QStringLiteral("/tmp/a b.mp4");
    m.setRecInfo(recs, 1);
    // A record is found either by its pair of numbers or by its local file path. The path holds a
    // blank to show that it is compared as a whole.
    m.ChangeLockState(2, 101, true);
    EXPECT_TRUE(idx(m, 1, 10).data(KvEventPlayBackModel::kLockFlagRole).toBool());
    m.ChangeLockState(QStringLiteral("/tmp/a b.mp4"), false);
    EXPECT_FALSE(idx(m, 1, 10).data(KvEventPlayBackModel::kLockFlagRole).toBool());
    // The call must simply find nothing and leave the rows as they are.
    m.ChangeLockState(99, 99, true); // no such row
    // All three rows get checked, but only one has a file on disk, so both output lists come back
    // with one entry.
    m.changeSubCheckBox(Qt::Checked);
    QStringList paths;
    QList<recordInfo> rows;
    m.getCheckRemoveinfoList(paths, rows);
    EXPECT_EQ(paths, QStringList{QStringLiteral("/tmp/a b.mp4")});
    EXPECT_EQ(rows.size(), 1);
}

// ---- button cells ----

class ButtonCells : public Tables {
protected:
    // Shows a filled table with the delegate under test. The view has to be visible and sized,
    // since every position sent to the delegate is worked out from the cells' rectangles.
    void SetUp() override
    {
        Tables::SetUp();
        m_model.setRecInfo(makeRecords(4), 1);
        m_header = new KvEventPlayBackHeaderView(Qt::Horizontal, &m_view);
        m_view.setHorizontalHeader(m_header);
        m_view.setModel(&m_model);
        m_view.setItemDelegate(&m_delegate);
        m_view.resize(900, 300);
        m_view.show();
    }
    void TearDown() override
    {
        // A view does not own its item delegate, so the fixture's delegate is taken off before the
        // common clean-up runs.
        m_view.setItemDelegate(nullptr);
        Tables::TearDown();
    }
    // Supplies the rectangle and the widget by hand, as no view calls the delegate here. The
    // rectangle is in viewport coordinates, and so are the positions given to send().
    QStyleOptionViewItem optionFor(const QModelIndex &index)
    {
        QStyleOptionViewItem opt;
        opt.rect = m_view.visualRect(index);
        opt.widget = &m_view;
        return opt;
    }
    // Calls the delegate directly and returns whether it consumed the event, which a click through
    // the view would not reveal. A move carries no held button, so it counts as hovering and not
    // as dragging.
    bool send(QEvent::Type type, const QModelIndex &index, QPoint pos)
    {
        QMouseEvent e(type, pos, Qt::LeftButton, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, {});
        return m_delegate.editorEvent(&e, &m_model, optionFor(index), index);
    }
    // The button is smaller than its cell, so its centre is asked from the delegate's own geometry
    // and stays right if that changes.
    QPoint buttonCentre(const QModelIndex &index)
    {
        return KvButtonCellDelegate::buttonRect(m_view.visualRect(index)).center();
    }
    // Icon state of a button cell: 255 at rest, 0 hovered, 1 pressed.
    int state(int row, int col) { return m_model.index(row, col).data(Qt::UserRole).toInt(); }

    KvEventPlayBackModel m_model;
    KvEventPlayBackDelegate m_delegate;
    QTableView m_view;
    KvEventPlayBackHeaderView *m_header = nullptr;
};

TEST_F(ButtonCells, press_release_inside_emits_operation)
{
    QSignalSpy spy(&m_delegate, &KvButtonCellDelegate::SendOperatesig);
    const QModelIndex backup = m_model.index(2, 9);
    // The press changes the state to 1 but is not consumed; only the release is consumed and emits
    // the operation.
    EXPECT_FALSE(send(QEvent::MouseButtonPress, backup, buttonCentre(backup)));
    EXPECT_EQ(state(2, 9), 1);
    EXPECT_TRUE(send(QEvent::MouseButtonRelease, backup, buttonCentre(backup)));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 9);
    // The pointer is still over the button after the release, so the cell returns to hovered (0)
    // and not to rest (255).
    EXPECT_EQ(state(2, 9), 0);
}

TEST_F(ButtonCells, release_outside_leaves_cell_pressed_and_emits_nothing)
{
    QSignalSpy spy(&m_delegate, &KvButtonCellDelegate::SendOperatesig);
    const QModelIndex tag = m_model.index(0, 8);
    send(QEvent::MouseButtonPress, tag, buttonCentre(tag));
    const QRect cell = m_view.visualRect(tag);
    // One pixel in from the corner is inside the cell but outside the button. The release is
    // consumed, yet no operation is emitted and the cell keeps its pressed state.
    EXPECT_TRUE(send(QEvent::MouseButtonRelease, tag, cell.topLeft() + QPoint(1, 1)));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(state(0, 8), 1);
}

TEST_F(ButtonCells, hover_moves_from_one_cell_to_another)
{
    const QModelIndex tag = m_model.index(0, 8);
    const QModelIndex lock = m_model.index(3, 10);
    EXPECT_TRUE(send(QEvent::MouseMove, tag, buttonCentre(tag)));
    EXPECT_EQ(state(0, 8), 0);
    // Entering another cell must also reset the one left behind, even in a different row and
    // column; otherwise two buttons would look hovered at once.
    send(QEvent::MouseMove, lock, buttonCentre(lock));
    EXPECT_EQ(state(0, 8), 255);
    EXPECT_EQ(state(3, 10), 0);
    // Clears the hover without a further mouse event, so the last cell goes back to rest.
    m_model.clearIconState();
    EXPECT_EQ(state(3, 10), 255);
    // Override cursors are stacked for the whole application. Whatever the hovering pushed is
    // taken off here, so that the next test starts with the normal cursor.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

TEST_F(ButtonCells, double_click_on_button_cell_is_swallowed)
{
    const QModelIndex tag = m_model.index(0, 8);
    // A double click on a button cell is consumed so that it does not act as one on the row; in a
    // text column it is left to the view.
    EXPECT_TRUE(send(QEvent::MouseButtonDblClick, tag, buttonCentre(tag)));
    EXPECT_FALSE(send(QEvent::MouseButtonDblClick, m_model.index(0, 3), QPoint(1, 1)));
}

TEST_F(ButtonCells, check_column_click_toggles_row)
{
    const QModelIndex check = m_model.index(1, 0);
    QStyleOptionViewItem opt = optionFor(check);
    // The style works out a check box rectangle only for an item marked as having one, and the
    // hand-made option has no such mark yet.
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = m_view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, &m_view);
    // Unlike the button cells, the check box acts on the press itself and consumes it.
    EXPECT_TRUE(send(QEvent::MouseButtonPress, check, box.center()));
    EXPECT_TRUE(check.data(KvEventPlayBackModel::kCheckRole).toBool());
    // From here on the table is dressed for the picture: rows 0 and 1 checked and row 2 locked, as
    // 3 and 102 are the numbers of row 2. The header box is set by hand because this fixture does
    // not connect it to the model.
    m_model.setData(m_model.index(0, 0), true, KvEventPlayBackModel::kCheckRole);
    m_model.ChangeLockState(3, 102, true);
    m_header->onCheckStateChangeToTable(Qt::PartiallyChecked);
    // Text columns as wide as their texts: the picture shows every cell whole.
    m_view.resizeColumnsToContents();
    m_view.setColumnWidth(0, 30);
    // Each column gets 8 pixels of air but at least 78 in all: a fitted width of 60 becomes 78,
    // one of 90 becomes 98.
    for (int col = 1; col < KvEventPlayBackModel::ColumnCount; ++col)
        m_view.setColumnWidth(col, qMax(78, m_view.columnWidth(col) + 8));
    // Row header, all columns and both frame edges plus 24 spare pixels, so that no column is cut
    // off or needs scrolling.
    m_view.resize(m_view.verticalHeader()->width() + m_header->length() + 2 * m_view.frameWidth() + 24, 300);
    m_model.setItemState(m_model.index(1, 9), 0);
    save(m_view, "control_event_table");
}

TEST_F(Tables, backup_delegate_buttons_and_reveal)
{
    kvPBBackUpRecordDelegate d;
    QStringList revealed;
    // The revealer is shared by all such delegates. Replacing it records the paths instead of
    // opening a file manager during the test.
    kvPBBackUpRecordDelegate::setFileRevealer([&](const QString &p) { revealed << p; });
    QStandardItemModel m(1, 8);
    m.setData(m.index(0, 5), 40, kvPBBackUpRecordDelegate::kProgressRole);
    m.setData(m.index(0, 6), true, kvPBBackUpRecordDelegate::kDownloadingRole);
    // A Windows path with blanks, an apostrophe and double quotes. Only the backslashes may be
    // changed on the way to the revealer.
    m.setData(m.index(0, 7), QStringLiteral("C:\\rec\\it's \"x\" 1.mp4"), kvPBBackUpRecordDelegate::kPathRole);
    QSignalSpy spy(&d, &kvPBBackUpRecordDelegate::SendStopOrDeleteRecordSig);
    QStyleOptionViewItem opt;
    opt.rect = QRect(0, 0, 200, 60);
    const QList<QRect> rects = d.buttonRects(opt.rect, true);
    ASSERT_EQ(rects.size(), 2);
    // A button 48 high in a row of 60 leaves 6 pixels above and below, hence the top of 6.
    EXPECT_EQ(rects[0], QRect(49, 6, 48, 48));
    // A release alone is enough for these buttons, without a press before it. The signal's second
    // argument tells them apart: true for the first, false for the second.
    for (const QRect &r : rects) {
        QMouseEvent e(QEvent::MouseButtonRelease, r.center(), Qt::LeftButton, Qt::NoButton, {});
        d.editorEvent(&e, &m, opt, m.index(0, 6));
    }
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(1).toBool());
    EXPECT_FALSE(spy.at(1).at(1).toBool());
    // In the path column it is a press of the right button that reveals the file.
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton, {});
    d.editorEvent(&press, &m, opt, m.index(0, 7));
    EXPECT_EQ(revealed, QStringList{QStringLiteral("C:/rec/it's \"x\" 1.mp4")});
    // The replacement writes into a local list, so it must be removed before this test ends.
    kvPBBackUpRecordDelegate::setFileRevealer(nullptr);

    QTableView view;
    view.setModel(&m);
    view.setItemDelegate(&d);
    for (int col = 0; col < 5; ++col)
        view.setColumnWidth(col, 40);
    view.setColumnWidth(5, 200);
    view.setColumnWidth(6, 120);
    view.setColumnWidth(7, 220);
    view.verticalHeader()->setDefaultSectionSize(60);
    view.resize(view.verticalHeader()->width() + view.horizontalHeader()->length() + 2 * view.frameWidth() + 24, 120);
    save(view, "control_backup_list");
    view.setItemDelegate(nullptr);
}

// On a dark table the plain state ("Waiting") reads in the view's light text
// over the model's black; a device error keeps its red.
TEST_F(Tables, backup_delegate_draws_plain_states_in_the_views_text_colour)
{
    kvPBBackUpRecordDelegate d;
    QStandardItemModel m(2, 8);
    // Both rows carry an explicit foreground colour, so the delegate has to tell plain black,
    // which it replaces, from a colour with a meaning, which it keeps.
    m.setData(m.index(0, 5), QStringLiteral("Waiting"));
    m.setData(m.index(0, 5), QColor(0, 0, 0), Qt::ForegroundRole);
    m.setData(m.index(1, 5), QStringLiteral("No file"));
    m.setData(m.index(1, 5), QColor(255, 0, 0), Qt::ForegroundRole);
    QTableView view;
    view.setStyleSheet(QStringLiteral("QTableView { color: rgb(221, 221, 221); background: rgb(40, 40, 40); }"));
    view.setModel(&m);
    view.setItemDelegate(&d);
    view.setColumnWidth(5, 200);
    view.resize(700, 120);
    view.show();
    QCoreApplication::processEvents();
    QStyleOptionViewItem plain;
    plain.widget = &view;
    // Asks for the prepared option first, so that a wrong colour choice shows up apart from a
    // fault in the painting. The view's 221 grey passes the limit of 180; black would give 0.
    d.initStyleOption(&plain, m.index(0, 5));
    EXPECT_GT(qGray(plain.palette.color(QPalette::Text).rgb()), 180);
    QStyleOptionViewItem error;
    error.widget = &view;
    d.initStyleOption(&error, m.index(1, 5));
    EXPECT_EQ(error.palette.color(QPalette::Text), QColor(255, 0, 0));
    const QImage shown = view.viewport()->grab().toImage();
    int light = 0;
    // The columns to the left may push the cell past the view's edge, so it is cut to the image
    // before its pixels are read.
    const QRect cell = view.visualRect(m.index(0, 5)) & shown.rect();
    // Counts the bright pixels in the painted cell. The background (40) and black text (0) both
    // stay under 150 and only the light text gets above it. More than ten are asked for, not an
    // exact number, because glyph shapes depend on the font.
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            light += qGray(shown.pixel(x, y)) > 150 ? 1 : 0;
    EXPECT_GT(light, 10);
    save(view, "control_backup_list_dark");
    view.setItemDelegate(nullptr);
}

TEST_F(Tables, backup_delegate_buttons_stay_inside_their_row)
{
    kvPBBackUpRecordDelegate d;
    // Rows of the backup page's usual height and lower, each with and
    // without the stop button.
    for (const QRect cell : {QRect(0, 0, 120, 30), QRect(10, 90, 120, 24), QRect(0, 0, 120, 60)}) {
        for (bool downloading : {false, true}) {
            const QList<QRect> rects = d.buttonRects(cell, downloading);
            ASSERT_EQ(rects.size(), downloading ? 2 : 1);
            for (const QRect &r : rects) {
                EXPECT_TRUE(cell.contains(r)) << cell.height() << " " << r.top() << "+" << r.height();
                // In low rows the buttons must shrink in both directions and stay square; at a
                // height of 24 the 48 pixel button of a tall row could not fit.
                EXPECT_EQ(r.width(), r.height());
            }
            if (rects.size() > 1)
                EXPECT_FALSE(rects[0].intersects(rects[1]));
        }
    }
}

// ---- PTZ and hot-key delegates ----

TEST_F(Tables, preset_buttons_sit_centred_in_the_cell)
{
    presetCruiseDelegate d;
    const QRect cell(0, 0, 100, 30);
    // The left edges advance by 22 pixels from 18: 18, 40, 62. The click test below takes its
    // positions from the same function.
    EXPECT_EQ(d.buttonRect(cell, 0).left(), 18);
    EXPECT_EQ(d.buttonRect(cell, 1).left(), 40);
    EXPECT_EQ(d.buttonRect(cell, 2).left(), 62);
}

class PresetModel : public QStandardItemModel {
public:
    // Row 0 has a name and a time. Row 1 has a name only, so an edit of its time starts from an
    // unset cell.
    PresetModel() : QStandardItemModel(2, 4)
    {
        setData(index(0, 1), QStringLiteral("Gate"));
        setData(index(0, 2), 20);
        setData(index(1, 1), QStringLiteral("Door"));
    }
};

TEST_F(Tables, preset_button_clicks_and_name_edits)
{
    presetCruiseDelegate d;
    PresetModel m;
    QSignalSpy del(&d, &presetCruiseDelegate::deletePoint);
    QSignalSpy rename(&d, &presetCruiseDelegate::renamePoint);
    QSignalSpy time(&d, &presetCruiseDelegate::changeCruiseTime);
    QStyleOptionViewItem opt;
    opt.rect = QRect(0, 0, 100, 30);
    const QPoint delPos = d.buttonRect(opt.rect, 2).center();
    QMouseEvent press(QEvent::MouseButtonPress, delPos, Qt::LeftButton, Qt::LeftButton, {});
    // The press only marks the button, seen in lookType(), and is not consumed. The release on the
    // same button emits the deletion.
    EXPECT_FALSE(d.editorEvent(&press, &m, opt, m.index(0, 3)));
    EXPECT_EQ(d.lookType(), 1);
    QMouseEvent release(QEvent::MouseButtonRelease, delPos, Qt::LeftButton, Qt::NoButton, {});
    EXPECT_TRUE(d.editorEvent(&release, &m, opt, m.index(0, 3)));
    ASSERT_EQ(del.count(), 1);
    // Name and time come from columns 1 and 2 of the clicked row, although the click itself was in
    // column 3.
    EXPECT_EQ(del.at(0).at(1).toString(), QStringLiteral("Gate"));
    EXPECT_EQ(del.at(0).at(2).toInt(), 20);

    QWidget parent;
    struct EditCase {
        int row;
        int col;
        QString text;
        QVariant stored;
    };
    // The cases build on each other: the second expects the blanks stored by the first, because an
    // empty name must not overwrite them. Text that is no number is stored as 0 in the time
    // column.
    const EditCase cases[] = {
        {0, 1, QStringLiteral("   "), QStringLiteral("   ")}, // blanks are a name
        {0, 1, QString(), QStringLiteral("   ")},              // empty is refused
        {1, 2, QStringLiteral("abc"), 0},
        {1, 2, QStringLiteral("30"), 30},
    };
    for (const EditCase &c : cases) {
        QWidget *editor = d.createEditor(&parent, opt, m.index(c.row, c.col));
        ASSERT_NE(editor, nullptr);
        static_cast<QLineEdit *>(editor)->setText(c.text);
        d.setModelData(editor, &m, m.index(c.row, c.col));
        EXPECT_EQ(m.index(c.row, c.col).data(Qt::EditRole), c.stored) << c.text.toStdString();
        delete editor;
    }
    // The refused empty name emits nothing, so two name edits give one signal. Both time edits
    // emit, the one that fell back to 0 included.
    EXPECT_EQ(rename.count(), 1);
    ASSERT_EQ(time.count(), 2);
    EXPECT_EQ(time.at(1).at(1).toString(), QStringLiteral("Door"));
    EXPECT_EQ(d.createEditor(&parent, opt, m.index(0, 0)), nullptr);
}

TEST_F(Tables, tour_editor_offers_ranges_and_presets)
{
    presetTourDelegate d;
    d.setSpeedData(QJsonObject{{QStringLiteral("min"), 1}, {QStringLiteral("max"), 8}});
    // The minimum lies above the maximum. Such a range must give an empty drop-down, not a
    // reversed one.
    d.setTimeData(QJsonObject{{QStringLiteral("min"), 9}, {QStringLiteral("max"), 3}});
    QVector<QJsonObject> presets;
    for (int i = 1; i <= 5; ++i)
        presets << QJsonObject{{QStringLiteral("no"), i}};
    d.setPresetData(presets);
    QStandardItemModel m(1, 3);
    // -1 matches none of the presets 1 to 5. The editor is then expected to start on the last one,
    // "5".
    m.setData(m.index(0, 0), -1, presetTourDelegate::kValueRole);
    m.setData(m.index(0, 1), 3, presetTourDelegate::kValueRole);
    QWidget parent;
    QStyleOptionViewItem opt;
    // The column decides what the editor offers: 0 the presets, 1 the speeds, 2 the times.
    auto *speed = qobject_cast<QComboBox *>(d.createEditor(&parent, opt, m.index(0, 1)));
    ASSERT_TRUE(speed);
    EXPECT_EQ(speed->count(), 8);
    EXPECT_EQ(speed->itemText(0), QStringLiteral("1"));
    EXPECT_EQ(speed->itemText(7), QStringLiteral("8"));
    auto *time = qobject_cast<QComboBox *>(d.createEditor(&parent, opt, m.index(0, 2)));
    EXPECT_EQ(time->count(), 0);
    auto *preset = qobject_cast<QComboBox *>(d.createEditor(&parent, opt, m.index(0, 0)));
    d.setEditorData(preset, m.index(0, 0));
    EXPECT_EQ(preset->currentText(), QStringLiteral("5"));
    // Index 1 is the second entry, preset number 2. It is this number that has to reach the model,
    // not the index.
    preset->setCurrentIndex(1);
    d.setModelData(preset, &m, m.index(0, 0));
    EXPECT_EQ(m.index(0, 0).data(presetTourDelegate::kValueRole).toInt(), 2);
    // The editor sits 2 pixels inside the cell on each checked side: (10, 20) becomes (12, 22),
    // and the height of 30 becomes 26.
    opt.rect = QRect(10, 20, 100, 30);
    d.updateEditorGeometry(speed, opt, m.index(0, 1));
    EXPECT_EQ(speed->geometry().topLeft(), QPoint(12, 22));
    EXPECT_EQ(speed->height(), 26);
}

TEST_F(Tables, tour_editor_bounds_a_broken_device_range)
{
    // A device answering the widest range must not hang the page: the
    // drop-down stops at its most entries, counting from the minimum.
    presetTourDelegate d;
    d.setTimeData(QJsonObject{{QStringLiteral("min"), 1}, {QStringLiteral("max"), 2147483647}});
    // 2147483640 to 2147483647 are eight values. The last is the largest int, so counting one step
    // past it would overflow.
    d.setSpeedData(QJsonObject{{QStringLiteral("min"), 2147483640}, {QStringLiteral("max"), 2147483647}});
    QStandardItemModel m(1, 3);
    QWidget parent;
    QStyleOptionViewItem opt;
    auto *time = qobject_cast<QComboBox *>(d.createEditor(&parent, opt, m.index(0, 2)));
    ASSERT_TRUE(time);
    ASSERT_EQ(time->count(), int(presetTourDelegate::kMaxRangeEntries));
    EXPECT_EQ(time->itemText(0), QStringLiteral("1"));
    // Counting starts at 1, so the last entry equals the number of entries.
    EXPECT_EQ(time->itemText(time->count() - 1), QString::number(presetTourDelegate::kMaxRangeEntries));
    // A range that ends at the top of the integers ends there, without wrapping.
    auto *speed = qobject_cast<QComboBox *>(d.createEditor(&parent, opt, m.index(0, 1)));
    ASSERT_TRUE(speed);
    ASSERT_EQ(speed->count(), 8);
    EXPECT_EQ(speed->itemText(7), QStringLiteral("2147483647"));
}

TEST_F(Tables, hotkey_delegate_relays_the_captured_key)
{
    HotkeyItemDelegate d;
    QStandardItemModel m(3, 2);
    QWidget parent;
    QSignalSpy spy(&d, &HotkeyItemDelegate::ModifyHotReq);
    QWidget *editor = d.createEditor(&parent, QStyleOptionViewItem(), m.index(2, 1));
    ASSERT_TRUE(qobject_cast<HotkeyLineEdit *>(editor));
    // The request goes out as soon as the key is captured, before setModelData() stores anything.
    QTest::keyClick(editor, Qt::Key_F3);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 2);
    // Storing is a separate step: the model receives the key's readable name as text.
    d.setModelData(editor, &m, m.index(2, 1));
    EXPECT_EQ(m.index(2, 1).data().toString(), QStringLiteral("F3"));
    // Only the key column can be edited; column 0 gives no editor.
    EXPECT_EQ(d.createEditor(&parent, QStyleOptionViewItem(), m.index(2, 0)), nullptr);
}

// ---- searchable tree ----

class TreeFixture : public Tables {
protected:
    // The test's own roles for plain items. The tree does not know them and reaches them only
    // through the accessors installed in SetUp().
    enum { TypeRole = Qt::UserRole + 500, IdRole };
    void SetUp() override
    {
        Tables::SetUp();
        // A root (type 1) with two groups (type 3) and their channels (type 4). Group 11 belongs
        // to the device; group 99 is a custom one that has none.
        auto *root = item(QStringLiteral("Devices"), 1);
        auto *g1 = item(QStringLiteral("Recorder"), 3, 11);
        auto *g2 = item(QStringLiteral("Custom"), 3, 99);
        g1->appendRow(item(QStringLiteral("Camera 1"), 4));
        g1->appendRow(item(QStringLiteral("my CAM"), 4));
        g1->appendRow(item(QStringLiteral("axb"), 4));
        g2->appendRow(item(QStringLiteral("a.b gate"), 4));
        root->appendRow(g1);
        root->appendRow(g2);
        m_model.appendRow(root);
        // The accessors stand in for the real node classes: they tell the tree how to read type,
        // group and device from a model index.
        kvCustomTreeWidget::NodeAccess a;
        a.itemType = [](const QModelIndex &i) { return i.data(TypeRole).toInt(); };
        a.channelDevice = [this](const QModelIndex &) { return m_device; };
        a.groupId = [](const QModelIndex &i) { return i.data(IdRole).toULongLong(); };
        // Any id other than 11 has no device, which is what makes "Custom" a group without one.
        a.deviceByGroupId = [this](quint64 id) { return id == 11 ? m_device : nullptr; };
        kvCustomTreeWidget::setNodeAccess(a);
        kvCustomTreeWidget::setDefaultSourceModel(&m_model);
    }
    void TearDown() override
    {
        // Accessors and default model are shared by the class. The accessors capture this fixture
        // and the model is its member, so both must be withdrawn before the fixture is destroyed.
        kvCustomTreeWidget::setNodeAccess({});
        kvCustomTreeWidget::setDefaultSourceModel(nullptr);
        Tables::TearDown();
    }
    // The new item has no owner until appendRow() hands it to its parent or to the model. Channels
    // keep the id 0.
    QStandardItem *item(const QString &name, int type, quint64 id = 0)
    {
        auto *i = new QStandardItem(name);
        i->setData(type, TypeRole);
        i->setData(id, IdRole);
        return i;
    }
    // Lists the channels that pass the filter, parents before children and row by row, so the
    // result has the order of the tree and can be compared with a plain list.
    QStringList visibleChannels(kvCustomTreeWidget &w)
    {
        QStringList names;
        QAbstractItemModel *p = w.proxy();
        // A std::function, because the lambda has to call itself and therefore needs a named type
        // that it can capture by reference.
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int r = 0; r < p->rowCount(parent); ++r) {
                const QModelIndex i = p->index(r, 0, parent);
                if (i.data(TypeRole).toInt() == 4)
                    names << i.data().toString();
                walk(i);
            }
        };
        walk(QModelIndex());
        return names;
    }
    QStandardItemModel m_model;
    // A made-up address that only serves to recognise the device. It may be compared but must not
    // be dereferenced.
    DeviceIteminfo *m_device = reinterpret_cast<DeviceIteminfo *>(0x1000);
};

TEST_F(TreeFixture, search_matches_text_literally_in_any_case)
{
    kvCustomTreeWidget w(15, kvCustomTreeWidget::PreviewTreeKind);
    struct Case {
        const char *text;
        QStringList shown;
    };
    // "a.b" must not find "axb", as it would if the dot stood for any character, and "[" would be
    // an invalid pattern but is plain text that matches nothing here. An empty text shows all four
    // channels again.
    const Case cases[] = {
        {"cam", {QStringLiteral("Camera 1"), QStringLiteral("my CAM")}},
        {"a.b", {QStringLiteral("a.b gate")}},
        {"", {QStringLiteral("Camera 1"), QStringLiteral("my CAM"), QStringLiteral("axb"), QStringLiteral("a.b gate")}},
        {"[", {}},
    };
    for (const Case &c : cases) {
        w.searchField()->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(visibleChannels(w), c.shown) << c.text;
    }
    w.searchField()->setText(QStringLiteral("cam"));
    w.resize(260, 300);
    save(w, "control_device_tree_search");
    // Qt 5.15 leaves the clear button's fade without an owner when the line
    // edit dies mid-fade: let it end (and be deleted) while the widget lives.
    for (QToolButton *clear : w.searchField()->findChildren<QToolButton *>())
        EXPECT_TRUE(kvtest::waitUntil([clear] { return clear->property("opacity").toReal() == 1.0; }, 5000));
    // Runs the pending deletions now, while the widget still exists; they would otherwise wait for
    // a later event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(TreeFixture, refresh_view_selects_a_channel_inside_a_collapsed_group)
{
    kvCustomTreeWidget w(15, kvCustomTreeWidget::PreviewTreeKind);
    w.resize(260, 300);
    w.show();
    w.getPreviewTree()->collapseAll();
    // Goes down from the root to the first group and takes its second row, "my CAM". This is an
    // index of the source model, while the view's current index belongs to the proxy.
    const QModelIndex channel = m_model.index(1, 0, m_model.index(0, 0, m_model.index(0, 0)));
    w.RefreshView(channel);
    const QModelIndex current = w.getPreviewTree()->currentIndex();
    EXPECT_EQ(current.data().toString(), QStringLiteral("my CAM"));
    // Making a row current is not enough when its group is closed; the group has to be opened too,
    // or the selection would be invisible.
    EXPECT_TRUE(w.getPreviewTree()->isExpanded(current.parent()));
    // For a channel the device comes from the channel accessor. The groups below are looked up by
    // their id instead: 99 gives none, 11 gives the device.
    EXPECT_EQ(w.getCurSelDevItem(), m_device);
    w.RefreshView(m_model.index(1, 0, m_model.index(0, 0))); // custom group, no device
    EXPECT_EQ(w.getCurSelDevItem(), nullptr);
    w.RefreshView(m_model.index(0, 0, m_model.index(0, 0))); // the device's group
    EXPECT_EQ(w.getCurSelDevItem(), m_device);
    w.RefreshView(m_model.index(0, 0)); // root
    EXPECT_EQ(w.getCurSelDevItem(), nullptr);
}

TEST_F(Tables, device_list_tree_opens_when_the_model_asks)
{
    ExpandingTreeModel model;
    auto *group = new QStandardItem(QStringLiteral("Recorder"));
    group->appendRow(new QStandardItem(QStringLiteral("Camera 1")));
    model.appendRow(group);
    // The widgets take the default model when they are built, so it is set before both
    // constructors and can be withdrawn right after them.
    kvCustomTreeWidget::setDefaultSourceModel(&model);
    // The two trees differ only in their first argument, and only this one may react to the
    // model's request.
    kvCustomTreeWidget live(kvCustomTreeWidget::kFilterPreviewExpand, kvCustomTreeWidget::PreviewTreeKind);
    kvCustomTreeWidget other(15, kvCustomTreeWidget::PreviewTreeKind);
    kvCustomTreeWidget::setDefaultSourceModel(nullptr);
    // Both start closed; otherwise an open tree would prove nothing about the signal.
    live.getPreviewTree()->collapseAll();
    other.getPreviewTree()->collapseAll();
    emit model.SendExpandPreviewSig();
    EXPECT_TRUE(live.getPreviewTree()->isExpanded(live.proxy()->index(0, 0)));
    EXPECT_FALSE(other.getPreviewTree()->isExpanded(other.proxy()->index(0, 0)));
}

TEST_F(Tables, live_view_tree_clicks_reach_the_widget)
{
    ClickingTreeView *made = nullptr;
    // The factory is shared by the class and captures a local variable, so it is removed as soon
    // as the one widget is built.
    kvCustomTreeWidget::setPreviewViewFactory([&made](QWidget *parent, QSortFilterProxyModel *proxy) {
        made = new ClickingTreeView(parent);
        // The factory has to attach the proxy itself; the view would otherwise show no model.
        made->setModel(proxy);
        return made;
    });
    kvCustomTreeWidget live(15, kvCustomTreeWidget::PreviewTreeKind);
    kvCustomTreeWidget::setPreviewViewFactory(nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(live.getPreviewTree(), made);
    ClickRecorder seen;
    // A connection by text is checked only at run time, so its result is asserted: a misspelt
    // signature would otherwise look like a lost click.
    ASSERT_TRUE(QObject::connect(&live, SIGNAL(clickGroup(kvGroupData*,int)), &seen, SLOT(onGroup(kvGroupData*,int))));
    ASSERT_TRUE(QObject::connect(&live, SIGNAL(clickChannel(kvChannelData*,int)), &seen,
                                 SLOT(onChannel(kvChannelData*,int))));
    // Invented addresses, good only for comparing; the relay must hand them on untouched, together
    // with the kind.
    auto *group = reinterpret_cast<kvGroupData *>(0x10);
    auto *channel = reinterpret_cast<kvChannelData *>(0x20);
    emit made->clickGroup(group, 3);
    emit made->clickChannel(channel, 4);
    EXPECT_EQ(seen.groups, (QList<QPair<void *, int>>{{group, 3}}));
    EXPECT_EQ(seen.channels, (QList<QPair<void *, int>>{{channel, 4}}));
}

// The widget's clicked and doubleClicked are declared for its users; the
// widget itself never emits them, a click in its tree included.
TEST_F(TreeFixture, the_widget_emits_no_clicked_or_double_clicked_of_its_own)
{
    kvCustomTreeWidget w(15, kvCustomTreeWidget::PreviewTreeKind);
    w.resize(260, 300);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QSignalSpy clicks(&w, &kvCustomTreeWidget::clicked);
    QSignalSpy doubles(&w, &kvCustomTreeWidget::doubleClicked);
    QTreeView *view = w.getPreviewTree();
    view->expandAll();
    const QModelIndex row = view->model()->index(0, 0);
    ASSERT_TRUE(row.isValid());
    const QPoint at = view->visualRect(row).center();
    // Guards the test against passing for the wrong reason: no signal from the widget means
    // something only if the click did arrive in the tree.
    QSignalSpy viewClicks(view, &QTreeView::clicked);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_GE(viewClicks.count(), 1) << "the click reached the tree";
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(doubles.count(), 0);
}

// ---- device table proxy ----

TEST_F(Tables, device_names_sort_by_pinyin_initial)
{
    const QString wang = QString::fromUtf8("\xe7\x8e\x8b"); // W
    const QString zhang = QString::fromUtf8("\xe5\xbc\xa0"); // Z
    // A Chinese character yields the capital initial of its pinyin, while an ASCII letter comes
    // back as it is, in its own case.
    EXPECT_EQ(KvEquipmentProxy::FirstLetter(wang), 'W');
    EXPECT_EQ(KvEquipmentProxy::FirstLetter(zhang), 'Z');
    EXPECT_EQ(KvEquipmentProxy::FirstLetter(QStringLiteral("abc")), 'a');
    // L comes before W, so Latin and Chinese names share one alphabetical order.
    EXPECT_TRUE(KvEquipmentProxy::CompareName(QStringLiteral("Li"), wang + QStringLiteral("1")));
    EXPECT_TRUE(KvEquipmentProxy::CompareName(wang, zhang));
    EXPECT_FALSE(KvEquipmentProxy::CompareName(zhang, wang));
    // An ASCII first letter wins over the Chinese characters after it.
    EXPECT_TRUE(KvEquipmentProxy::CompareName(QStringLiteral("b") + zhang, QStringLiteral("c")));
    // Case does not count: by character code "B" (66) would come before "a" (97), but as letters b
    // follows a.
    EXPECT_FALSE(KvEquipmentProxy::CompareName(QStringLiteral("B") + zhang, QStringLiteral("a")));
}

TEST_F(Tables, addresses_compare_part_by_part)
{
    struct Case {
        const char *l;
        const char *r;
        bool less;
    };
    // 3 comes before 20 and 9 before 10 as numbers, though not as text. Equal addresses must give
    // false both ways, which a sort needs from a less-than test. Text that is no address comes
    // before one that is.
    const Case cases[] = {
        {"192.168.1.3", "192.168.1.20", true},
        {"192.168.1.20", "192.168.1.3", false},
        {"10.0.0.1", "9.255.255.255", false},
        {"192.168.1.3", "192.168.1.3", false},
        {"host", "192.168.1.3", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KvEquipmentProxy::IpSort(QString::fromLatin1(c.l), QString::fromLatin1(c.r), 0), c.less) << c.l;
}

TEST_F(Tables, logged_in_devices_sort_last)
{
    QStandardItemModel m(3, 11);
    // Fills the one cell that the sort reads for a row: the login flags and the status go under
    // their roles, the name in as the text.
    auto set = [&](int row, bool in, bool first, int status, const char *name) {
        QModelIndex i = m.index(row, 7);
        m.setData(i, in, KvEquipmentProxy::kLoggedInRole);
        m.setData(i, first, KvEquipmentProxy::kFirstLoginRole);
        m.setData(i, status, KvEquipmentProxy::kConnectStatusRole);
        m.setData(i, QString::fromLatin1(name));
    };
    set(0, true, false, 0, "in");
    set(1, false, true, 5, "out-first");
    set(2, false, false, 2, "out");
    KvEquipmentProxy p;
    p.setSourceModel(&m);
    p.sort(7, Qt::AscendingOrder);
    EXPECT_EQ(p.index(0, 7).data().toString(), QStringLiteral("out"));
    EXPECT_EQ(p.index(1, 7).data().toString(), QStringLiteral("out-first"));
    EXPECT_EQ(p.index(2, 7).data().toString(), QStringLiteral("in"));
}

} // namespace

#include "controls_tables_test.moc"

// Column widths kept inside their view: a table whose page widths reach past
// the view narrows the columns that are wider than their titles, never below
// a title, and gets its widths back when the view grows again.
struct ColumnFitCase {
    // Also becomes the name of the test case, so it may hold only letters, digits and underscores.
    const char *name;
    int viewWidth;
    bool fitsWanted; // the page's widths fit as they are
};

class ColumnsInView : public ControlsFixture, public ::testing::WithParamInterface<ColumnFitCase> {};

TEST_P(ColumnsInView, columns_stay_inside_the_view_and_keep_their_titles)
{
    // These add up to 700 pixels: a view of 900 has room for them, one of 600 has to narrow some,
    // and 250 is meant to be too little even for the titles.
    const QList<int> wanted = {40, 200, 180, 120, 160};
    QStandardItemModel model(3, wanted.size());
    model.setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("Device name"), QStringLiteral("Address"),
                                     QStringLiteral("Port"), QStringLiteral("Status")});
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < wanted.size(); ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("x")));
    QTableView view;
    view.setModel(&model);
    // The last column takes whatever is left over, so its width is not a wish to be kept and the
    // width checks leave it out.
    view.horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < wanted.size(); ++c)
        view.setColumnWidth(c, wanted[c]);
    view.resize(GetParam().viewWidth, 200);
    view.show();
    // Called after the widths are set, because the widths found here are the ones to be restored
    // later.
    kvtablefit::keepColumnsInView(&view);
    QCoreApplication::processEvents();

    QHeaderView *header = view.horizontalHeader();
    int used = 0;
    for (int c = 0; c < wanted.size(); ++c) {
        SCOPED_TRACE(c);
        // Holds for every view width, the narrowest included: a title is not cut even if the
        // columns then reach past the view.
        EXPECT_GE(header->sectionSize(c), kvtablefit::titleNeeds(header, c));
        if (c < wanted.size() - 1) {
            used += header->sectionSize(c);
            if (GetParam().fitsWanted)
                EXPECT_EQ(header->sectionSize(c), wanted[c]);
            else
                EXPECT_LE(header->sectionSize(c), wanted[c]);
        }
    }
    const int titles = [&] {
        int t = 0;
        for (int c = 0; c < wanted.size(); ++c)
            t += kvtablefit::titleNeeds(header, c);
        return t;
    }();
    // Staying inside the view can be asked only if all titles fit with one default section to
    // spare. Otherwise the titles win and the header may be longer than the view.
    if (titles + header->defaultSectionSize() <= view.viewport()->width())
        EXPECT_LE(header->length(), view.viewport()->width());

    // Wider again: the page's widths come back and the last one fills the rest.
    view.resize(1200, 200);
    QCoreApplication::processEvents();
    // Equality, not just a limit: the stretched last column must fill the room that the restored
    // widths leave.
    EXPECT_EQ(header->length(), view.viewport()->width());
    for (int c = 0; c < wanted.size() - 1; ++c)
        EXPECT_EQ(header->sectionSize(c), wanted[c]) << c;
    // A width the page sets later is its new wish.
    view.setColumnWidth(1, 150);
    QCoreApplication::processEvents();
    EXPECT_EQ(header->sectionSize(1), 150);
}

// A fitted table that goes while it is shown, with its model and its parent:
// its viewport and header still send events and signals while the view is
// destroyed, and the fitter must ask the half-destroyed view nothing (the
// sanitizer builds catch a call into it).
TEST_F(ControlsFixture, fitted_table_destroyed_while_shown_asks_its_view_nothing)
{
    auto *page = new QWidget;
    page->resize(400, 300);
    auto *view = new QTableView(page);
    // The model is a child of the view and the view one of the page, so deleting the page takes
    // all three down in turn, the model while its view is already being destroyed.
    auto *model = new QStandardItemModel(2, 3, view);
    model->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("Device name"), QStringLiteral("Status")});
    view->setModel(model);
    view->resize(300, 200);
    kvtablefit::keepColumnsInView(view);
    // Only a shown table gets the layout, show and hide events that the fitter would react to.
    page->show();
    QCoreApplication::processEvents();
    QPointer<QTableView> watch(view);
    delete page;
    // Gives events still waiting after the deletion a chance to run, so that a late call into the
    // destroyed view would happen inside this test.
    QCoreApplication::processEvents();
    EXPECT_TRUE(watch.isNull());
}

INSTANTIATE_TEST_SUITE_P(Widths, ColumnsInView,
                         ::testing::Values(ColumnFitCase{"room_for_all", 900, true},
                                           ColumnFitCase{"a_little_short", 600, false},
                                           ColumnFitCase{"short_of_the_titles", 250, false}),
                         [](const ::testing::TestParamInfo<ColumnFitCase> &i) { return std::string(i.param.name); });
