/*
 * Checks the data the client's shell keeps on disk and the tables it lays its windows out from:
 * video grid layouts, the window status file, the install of imported databases, the scripts run
 * at exit, and the JSON disk worker. The file tests work in temporary folders and judge the
 * outcome by the bytes and folder listings left behind, in some cases after a full disk or a
 * killed writer. The layout tests turn a grid into text or into placed windows and compare that
 * with tables. Some state is shared by the whole process: the global layout manager, the status
 * file path and the single disk worker, which is why the test that ends the worker's thread has to
 * run last.
 */
#include "DiskThreadWrap.h"
#include "KvDbExportFile.h"
#include "KvShellFiles.h"
#include "KvKillDuringWrite.h"
#include "KvSmallDisk.h"
#include "KvTestSupport.h"
#include "KvVideoScreenLayout.h"
#include "KvWindowStatus.h"
#include "WindowStateCuts.h"
#include "KvAppSettings.h"
#include "GlobalArg.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

// ---- video grid layouts ----------------------------------------------------------

static QString cells(const KvVideoScreenLayout &l)
{
    // Writes the grid as text, cells parted by spaces and rows by "; ", so that a failed
    // comparison prints the whole layout. A number n is the top-left cell of an n x n window and 0
    // is a cell under a window that starts elsewhere: "2 0 1; 0 0 1; 1 1 1" is one 2 x 2 window
    // and five single ones, six in all.
    quint8 rows = 0;
    quint8 columns = 0;
    l.dimension(rows, columns);
    QStringList out;
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << QString::number(l.cellSize(quint8(r), quint8(c)));
        out << row.join(' ');
    }
    return out.join("; ");
}

// The position in the table is what callers rely on, since layouts are asked for by index. A
// layout put in the middle would shift the ones after it and fail here.
TEST(Layouts, table_has_26_layouts_with_their_window_counts)
{
    KvVideoScreenLayoutManager manager(false, nullptr);
    const int expected[] = {1, 4, 6, 8, 9, 10, 10, 13, 13, 14, 16, 17, 19, 22, 25, 32, 48, 64, 128, 35, 56,
                            9, 16, 25, 36, 49};
    // Stops the test when the count is wrong: getLayout gives null for an index past the table,
    // and the loop below uses its result without a check.
    ASSERT_EQ(manager.count(), 26);
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(manager.getLayout(i)->count(), expected[i]) << "layout " << i;
    // Both ends of the range are refused with null, so a caller holding an index from elsewhere
    // can test the pointer.
    EXPECT_EQ(manager.getLayout(26), nullptr);
    EXPECT_EQ(manager.getLayout(-1), nullptr);
}

// Pins the cells themselves, since two layouts may have the same count and look different: 5 and 6
// both hold ten windows. Layout 5 has two 2 x 2 windows and eight single cells; layout 9 has one 3
// x 3, one 2 x 2 and twelve single cells, which makes 14.
TEST(Layouts, merged_cells_of_the_built_in_layouts)
{
    KvVideoScreenLayoutManager m(false, nullptr);
    EXPECT_EQ(cells(*m.getLayout(2)), "2 0 1; 0 0 1; 1 1 1");
    EXPECT_EQ(cells(*m.getLayout(3)), "3 0 0 1; 0 0 0 1; 0 0 0 1; 1 1 1 1");
    EXPECT_EQ(cells(*m.getLayout(5)), "2 0 2 0; 0 0 0 0; 1 1 1 1; 1 1 1 1");
    EXPECT_EQ(cells(*m.getLayout(7)), "1 1 1 1; 1 2 0 1; 1 0 0 1; 1 1 1 1");
    EXPECT_EQ(cells(*m.getLayout(9)), "3 0 0 2 0; 0 0 0 0 0; 0 0 0 1 1; 1 1 1 1 1; 1 1 1 1 1");
    EXPECT_EQ(cells(*m.getLayout(15)), "2 0 2 0 1 1 1; 0 0 0 0 1 1 1; 2 0 3 0 0 1 1; 0 0 0 0 0 1 1; "
                                       "1 1 0 0 0 1 1; 1 1 1 1 1 1 1; 1 1 1 1 1 1 1");
    quint8 rows = 0;
    quint8 columns = 0;
    // 6 x 8 gives 48 cells, the same as this layout's window count, so no cell of it is merged.
    m.getLayout(16)->dimension(rows, columns);
    EXPECT_EQ(rows, 6);
    EXPECT_EQ(columns, 8);
    // The second 3 x 3 window starts at column 3, directly after the first one, which covers
    // columns 0 to 2.
    EXPECT_EQ(m.getLayout(18)->cellSize(0, 3), 3);
}

// The windows a grid places from a layout: cells visited row by row, a
// window at each non-zero cell spanning n x n cells. Every cell must lie
// under exactly one window.
struct PlacedWindow {
    int row;
    int column;
    int span;
};

// Returns the windows in visiting order, so the position in the list is the window's number. The
// fault text is written just when something is wrong and a later problem replaces an earlier one;
// the caller passes an empty string and tests whether it is still empty.
static QList<PlacedWindow> placeWindows(const KvVideoScreenLayout &l, QString *fault)
{
    quint8 rows = 0;
    quint8 columns = 0;
    l.dimension(rows, columns);
    // Counts, row by row in one vector, how many windows lie over each cell.
    QVector<int> cover(rows * columns, 0);
    QList<PlacedWindow> windows;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int n = l.cellSize(quint8(r), quint8(c));
            if (n == 0)
                continue;
            windows << PlacedWindow{r, c, n};
            // Has to come before the counting. A span of 2 at column 3 of a 4-column grid gives 3
            // + 2 = 5 > 4; its second column would be counted in the next row, and at the bottom
            // of the grid the index would run past the vector.
            if (r + n > rows || c + n > columns) {
                *fault = QStringLiteral("window at %1,%2 leaves the grid").arg(r).arg(c);
                continue;
            }
            for (int i = r; i < r + n; ++i)
                for (int j = c; j < c + n; ++j)
                    ++cover[i * columns + j];
        }
    }
    // A count of 0 is a hole and 2 or more an overlap. The flat index is turned back into a cell
    // for the message: in a grid of 4 columns, 6 is row 1, column 2.
    for (int i = 0; i < cover.size(); ++i)
        if (cover[i] != 1)
            *fault = QStringLiteral("cell %1,%2 under %3 windows").arg(i / columns).arg(i % columns).arg(cover[i]);
    return windows;
}

// Covers both editions, because the constructor's flag changes the table. The last check ties
// count() to the number of non-zero cells, which the layout could otherwise report wrongly while
// its tiling is right.
TEST(Layouts, every_layout_tiles_its_grid_once_in_window_order)
{
    for (bool mirad : {false, true}) {
        KvVideoScreenLayoutManager m(mirad, nullptr);
        for (int i = 0; i < m.count(); ++i) {
            SCOPED_TRACE(QStringLiteral("layout %1%2").arg(i).arg(mirad ? " (Mirad)" : "").toStdString());
            QString fault;
            const QList<PlacedWindow> windows = placeWindows(*m.getLayout(i), &fault);
            EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
            EXPECT_EQ(windows.size(), m.getLayout(i)->count());
        }
    }
}

// One row of the table below: the expected grid size and the merged windows of the layout at this
// index. An empty merged list says that the layout has single cells throughout.
struct LayoutShape {
    int index;
    int rows;
    int columns;
    // Windows larger than one cell, in the grid's numbering: window number,
    // top-left cell and span.
    QList<QList<int>> merged;
};

// Holds no state of its own; it lets each row of the table run as its own test, so one wrong
// layout doesn't hide the others.
class LayoutWindows : public ::testing::TestWithParam<LayoutShape> {};

// Window numbers count in visiting order, so a merged window takes the number
// of its top-left cell and the single cells after it follow on.
TEST_P(LayoutWindows, merged_windows_stand_where_the_table_puts_them)
{
    const LayoutShape &shape = GetParam();
    KvVideoScreenLayoutManager m(false, nullptr);
    const KvVideoScreenLayout *l = m.getLayout(shape.index);
    quint8 rows = 0;
    quint8 columns = 0;
    l->dimension(rows, columns);
    EXPECT_EQ(rows, shape.rows);
    EXPECT_EQ(columns, shape.columns);
    QString fault;
    const QList<PlacedWindow> windows = placeWindows(*l, &fault);
    // Window numbers mean nothing once cells overlap or lie bare, so the comparison is not made
    // for a grid with a fault.
    ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
    QList<QList<int>> merged;
    // The number w comes from the row by row visit. In layout 8 the first row gives windows 0, 1
    // and 2 at columns 0, 2 and 4, the second row gives window 3 at column 4, and so the lower
    // pair of 2 x 2 windows gets 4 and 5.
    for (int w = 0; w < windows.size(); ++w)
        if (windows[w].span > 1)
            merged << QList<int>{w, windows[w].row, windows[w].column, windows[w].span};
    EXPECT_EQ(merged, shape.merged);
}

// The window counts follow from the shape: rows times columns, less n x n - 1 for each merged
// window. Layout 9 is 25 - 8 - 3 = 14 and layout 18 is 144 - 8 - 8 = 128. Indices 0, 4, 14, 16 and
// 21 to 25 have no row here; their counts and tiling are checked above.
INSTANTIATE_TEST_SUITE_P(
    Table, LayoutWindows,
    ::testing::Values(LayoutShape{1, 2, 2, {}},                                   // 4 windows
                      LayoutShape{2, 3, 3, {{0, 0, 0, 2}}},                       // 6
                      LayoutShape{3, 4, 4, {{0, 0, 0, 3}}},                       // 8
                      LayoutShape{5, 4, 4, {{0, 0, 0, 2}, {1, 0, 2, 2}}},         // 10
                      LayoutShape{6, 5, 5, {{0, 0, 0, 4}}},                       // 10
                      LayoutShape{7, 4, 4, {{5, 1, 1, 2}}},                       // 13: four above, one beside
                      LayoutShape{8, 5, 5, {{0, 0, 0, 2}, {1, 0, 2, 2}, {4, 2, 0, 2}, {5, 2, 2, 2}}}, // 13
                      LayoutShape{9, 5, 5, {{0, 0, 0, 3}, {1, 0, 3, 2}}},         // 14
                      LayoutShape{10, 4, 4, {}},                                  // 16
                      LayoutShape{11, 5, 5, {{0, 0, 0, 3}}},                      // 17
                      LayoutShape{12, 5, 5, {{0, 0, 0, 2}, {1, 0, 2, 2}}},        // 19
                      LayoutShape{13, 5, 5, {{0, 0, 0, 2}}},                      // 22
                      LayoutShape{15, 7, 7, {{0, 0, 0, 2}, {1, 0, 2, 2}, {8, 2, 0, 2}, {9, 2, 2, 3}}},
                      LayoutShape{17, 8, 8, {}},                                  // 64
                      LayoutShape{18, 12, 12, {{0, 0, 0, 3}, {1, 0, 3, 3}}},      // 128 on 144 cells
                      LayoutShape{19, 5, 7, {}}, LayoutShape{20, 7, 8, {}}));

// Index 2 holds six windows in both editions, so the count alone can't tell them apart: the usual
// one is a 3 x 3 grid with a merged 2 x 2 window, this one six equal cells.
TEST(Layouts, mirad_edition_has_a_plain_two_by_three_grid)
{
    KvVideoScreenLayoutManager m(true, nullptr);
    EXPECT_EQ(cells(*m.getLayout(2)), "1 1 1; 1 1 1");
    EXPECT_EQ(m.getLayout(2)->count(), 6);
}

// expandCell gives no result, so a refusal shows just in the cells staying the same. With a 2 x 2
// window at 0,0 of a 4 x 4 grid, cell 0,1 is covered and can't start a window, a span of 2 at 0,0
// is no growth, and a span of 3 at 2,2 would need a fifth row and column.
TEST(Layouts, expand_refuses_what_cannot_be_met_and_leaves_cells_alone)
{
    struct Case {
        const char *name;
        quint8 row, column, span;
    };
    const Case cases[] = {{"covered_cell", 0, 1, 3},   {"not_larger", 0, 0, 2},  {"leaves_grid", 2, 2, 3},
                          {"band_hits_window", 2, 0, 3}, {"outside", 9, 0, 2}, {"span_one", 3, 3, 1}};
    for (const Case &c : cases) {
        // Built anew for each case, so that a change let through by one case can't alter the next
        // one's start.
        KvVideoScreenLayout l(4, 4);
        l.expandCell(0, 0, 2);
        const QString before = cells(l);
        l.expandCell(c.row, c.column, c.span);
        EXPECT_EQ(cells(l), before) << c.name;
    }
}

// Growing from 2 to 3 has to take in cells that the smaller window already covered, which hold 0,
// as well as the single cells around it. Ending with the same text as a direct 3 shows that
// nothing of the intermediate step is left.
TEST(Layouts, a_window_grows_in_place)
{
    KvVideoScreenLayout stepwise(4, 4);
    stepwise.expandCell(0, 0, 2);
    stepwise.expandCell(0, 0, 3);
    KvVideoScreenLayout direct(4, 4);
    direct.expandCell(0, 0, 3);
    EXPECT_EQ(cells(stepwise), cells(direct));
    // Rows run from 0 to 3 here, so row 4 is outside; the answer is 0, the same as for a covered
    // cell, and not a read past the grid.
    EXPECT_EQ(stepwise.cellSize(4, 0), 0);
}

TEST(Layouts, empty_and_custom_layouts)
{
    // A grid with no rows has no windows, whatever its number of columns.
    KvVideoScreenLayout empty(0, 5);
    EXPECT_EQ(empty.count(), 0);
    KvVideoScreenLayout l(3, 3);
    // Four records for a grid of 2 x 2. Records 0 and 3 begin with 1 and are counted, the two that
    // begin with 0 are not, so the count is 2. The 2 in record 0 is what getScreencolumnSize gives
    // back for cell 0,0.
    std::vector<KvCustomScreenCell> records(4);
    records[0] = {1, 1, 2, 0, 0, QRect()};
    records[1] = {0, 1, 1, 0, 0, QRect()};
    records[2] = {0, 1, 1, 0, 0, QRect()};
    records[3] = {1, 1, 1, 0, 0, QRect()};
    l.SetScreens(records, 2, 2);
    EXPECT_TRUE(l.isCustom());
    EXPECT_EQ(l.count(), 2);
    EXPECT_EQ(l.getScreencolumnSize(0, 0), 2);
    // Clearing the cells leaves the custom records alone: the layout is still custom and still
    // counts two windows.
    l.ClearCell();
    EXPECT_TRUE(l.isCustom());
    EXPECT_EQ(l.count(), 2);
    // A hand-edited file with too few records: the missing ones hold no window.
    l.SetScreens(std::vector<KvCustomScreenCell>(1, {1, 1, 1, 0, 0, QRect()}), 3, 3);
    // A 3 x 3 grid needs nine records and one was given, so the last cell has none behind it and
    // has to read as 0.
    EXPECT_EQ(l.getScreenValue(2, 2), 0);
    EXPECT_EQ(l.count(), 1);
}

// instance() hands out one shared manager, whereas a manager built on the spot has its own
// layouts.
TEST(Layouts, process_manager_keeps_custom_slots_a_page_manager_does_not)
{
    KvVideoScreenLayoutManager *global = KvVideoScreenLayoutManager::instance();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global, KvVideoScreenLayoutManager::instance());
    // This changes the shared manager, and the change outlasts the test. A test that needs slot 21
    // as built in has to make its own manager, as the next lines do.
    global->getLayout(21)->SetScreens(std::vector<KvCustomScreenCell>(4, {1, 1, 1, 0, 0, QRect()}), 2, 2);
    // Made after the change on purpose: a new manager starts from the built-in table, 9 windows at
    // index 21, and takes nothing over from the shared one.
    KvVideoScreenLayoutManager own(false, nullptr);
    EXPECT_FALSE(own.getLayout(21)->isCustom());
    EXPECT_EQ(own.getLayout(21)->count(), 9);
}

// ---- window status file -------------------------------------------------------------------

TEST(WindowStatusFile, round_trip_keeps_every_field)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("statusConfig.ini");
    WindowStatus main;
    main.windowGeometry = QRect(10, 20, 1280, 800);
    main.isFullScreen = true;
    main.isCurWindow = true;
    main.isMainWindow = true;
    main.maxTabIndex = 3;
    ViewStatus view;
    view.viewType = 1;
    view.isCurView = true;
    view.order = 2;
    // The name has a letter outside ASCII, so the comparison below also covers the way the file
    // encodes text.
    view.mainViewName = QString::fromUtf8("Hall \u00e9ast");
    MainViewStatus mv;
    mv.screenIndex = 5;
    mv.isScreenEnlarge = 1;
    // The channel ID needs 47 bits. Were it written or read through a 32-bit integer, it would
    // come back changed.
    mv.streams << StreamStatus{0x7fffffffffffLL, 3, 1, 1};
    view.mainViews << mv;
    main.views << view;
    WindowStatus sub;
    // Sets nothing but its geometry, so it shows that unset flags and an empty page list also come
    // back as they were, and that the second window takes nothing from the first.
    sub.windowGeometry = QRect(1300, 0, 800, 600);
    KvWindowStatusFile::saveWidgetsStatus(path, {main, sub}, false);

    const QList<WindowStatus> back = KvWindowStatusFile::readWidgetsStatus(path);
    // The sizes are asserted before each index here and further down, because indexing past the
    // end of a QList would end the whole test program instead of failing one test.
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].windowGeometry, main.windowGeometry);
    EXPECT_TRUE(back[0].isFullScreen);
    EXPECT_TRUE(back[0].isMainWindow);
    EXPECT_EQ(back[0].maxTabIndex, 3);
    ASSERT_EQ(back[0].views.size(), 1);
    EXPECT_EQ(back[0].views[0].mainViewName, view.mainViewName);
    EXPECT_EQ(back[0].views[0].order, 2);
    ASSERT_EQ(back[0].views[0].mainViews.size(), 1);
    EXPECT_EQ(back[0].views[0].mainViews[0].screenIndex, 5);
    ASSERT_EQ(back[0].views[0].mainViews[0].streams.size(), 1);
    EXPECT_EQ(back[0].views[0].mainViews[0].streams[0].groupChannelID, 0x7fffffffffffLL);
    EXPECT_FALSE(back[1].isMainWindow);
    EXPECT_TRUE(back[1].views.isEmpty());
}

TEST(WindowStatusFile, each_write_replaces_the_whole_file)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("statusConfig.ini");
    WindowStatus w;
    w.isMainWindow = true;
    // Three windows and then one: if the second write were merged into the old keys, entries 2 and
    // 3 of the first could live on in the file.
    KvWindowStatusFile::saveWidgetsStatus(path, {w, w, w}, false);
    KvWindowStatusFile::saveWidgetsStatus(path, {w}, false);
    EXPECT_EQ(KvWindowStatusFile::readWidgetsStatus(path).size(), 1);
}

// A state written over an earlier one onto a disk that cannot take it: with
// room for the write's lock file and part of the file, so that QSettings
// itself reports no fault and only the file tells the cut, and with none.
// The earlier state stays as it was, and nothing of the new one is left.
TEST(WindowStatusFile, a_state_the_disk_cannot_take_keeps_the_state_before)
{
    // Has to precede the first mount. In a mount namespace of its own, the small disks made below
    // are not seen by the rest of the system.
    KV_RUN_IN_MOUNT_NAMESPACE();
    QTemporaryDir dir;
    // Gives empty bytes for a file that can't be opened. The earlier state is therefore asserted
    // to be non-empty below; otherwise two missing files would pass as equal.
    auto bytesOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    WindowStatus earlier;
    earlier.isMainWindow = true;
    earlier.windowGeometry = QRect(10, 20, 1280, 800);
    // About 12 KiB: more than the room left, less than the file's buffer.
    WindowStatus larger = earlier;
    ViewStatus view;
    MainViewStatus screen;
    for (int i = 0; i < 40; ++i)
        screen.streams << StreamStatus{1000 + i, i, 0, 0};
    view.mainViews << screen;
    larger.views << view;
    struct Case {
        const char *name;
        qint64 left;
    };
    // The first case leaves 8192 bytes for a state of about 12 KiB, so the write starts and can't
    // finish; the second leaves nothing, so it can't start.
    for (const Case &c : {Case{"room for a part", 8 << 10}, Case{"no room", 0}}) {
        SCOPED_TRACE(c.name);
        // Each case gets its own disk, in a folder named after it: "no room" becomes "no-room".
        const QString disk = dir.filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        QString error;
        ASSERT_TRUE(kvtest::mountSmallDisk(disk, 1 << 20, &error)) << error.toStdString();
        const QString path = disk + QStringLiteral("/statusConfig.ini");
        KvWindowStatusFile::saveWidgetsStatus(path, {earlier}, false);
        const QByteArray before = bytesOf(path);
        ASSERT_FALSE(before.isEmpty());
        // The order matters: the earlier state is saved while there is room, and the disk is
        // filled after it, so just the second save meets the shortage.
        ASSERT_TRUE(kvtest::fillDisk(disk, c.left));
        // Saves two windows where the earlier state has one, so the number read back also tells
        // which state the file holds.
        KvWindowStatusFile::saveWidgetsStatus(path, {larger, earlier}, false);
        EXPECT_EQ(bytesOf(path), before);
        // Hidden files are listed too, since a left-over lock or temporary file could have a name
        // starting with a dot. The filler is the one extra file expected.
        EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), (QStringList{".filler", "statusConfig.ini"}));
        const QList<WindowStatus> back = KvWindowStatusFile::readWidgetsStatus(path);
        ASSERT_EQ(back.size(), 1);
        EXPECT_EQ(back[0].windowGeometry, earlier.windowGeometry);
    }
}

// The close writes its state whole whatever moment a kill comes: a child
// writes two states in turn until it is killed, and the file is then one of
// the two, byte for byte, and the next write leaves nothing of the cut one.
TEST(WindowStatusFile, a_kill_during_a_write_leaves_the_old_or_the_new_file_whole)
{
    constexpr int kRounds = 24;
    QTemporaryDir dir;
    const QString path = dir.filePath("statusConfig.ini");
    // Builds a state whose size grows with the number of views. Each channel ID is the view times
    // 100 plus the stream, so view 2, stream 3 gives 203; as streams stop at 15, no ID occurs
    // twice and a mixture of pages can't look like a whole state.
    auto state = [](int views) {
        WindowStatus w;
        w.isMainWindow = true;
        w.windowGeometry = QRect(10, 20, 1280, 800);
        for (int v = 0; v < views; ++v) {
            ViewStatus view;
            view.viewType = 1;
            view.mainViewName = QStringLiteral("View %1").arg(v);
            MainViewStatus layout;
            layout.screenIndex = v % 20;
            for (int s = 0; s < 16; ++s)
                layout.streams << StreamStatus{qint64(v) * 100 + s, s, s == 0, 0};
            view.mainViews << layout;
            w.views << view;
        }
        return QList<WindowStatus>{w};
    };
    // The two states differ much in length, 30 pages against 5, so a file cut short or a short
    // state written over a long one matches neither.
    const QList<WindowStatus> states[] = {state(30), state(5)};
    QByteArray bytes[2];
    for (int i = 0; i < 2; ++i) {
        // The reference bytes come from undisturbed writes by the same function. This relies on a
        // state giving the same bytes each time it is saved.
        KvWindowStatusFile::saveWidgetsStatus(path, states[i], false);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes[i] = f.readAll();
        ASSERT_FALSE(bytes[i].isEmpty());
    }
    // The first function is the writer, which takes the states in turn by the parity of its
    // counter; the second judges the bytes found after a kill. An empty result means that no round
    // failed, otherwise it holds the message.
    const QString failed = kvtest::killDuringWrites(
        path, kRounds, [&](int i) { KvWindowStatusFile::saveWidgetsStatus(path, states[i % 2], false); },
        [&](const QByteArray &found) { return found == bytes[0] || found == bytes[1]; });
    EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
    KvWindowStatusFile::saveWidgetsStatus(path, states[1], false);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"statusConfig.ini"});
}

TEST(WindowStatusFile, direct_login_updates_only_the_main_window_records)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("statusConfig.ini");
    WindowStatus main;
    main.isMainWindow = true;
    main.windowGeometry = QRect(0, 0, 100, 100);
    ViewStatus view;
    view.viewType = 1;
    main.views << view;
    WindowStatus sub;
    sub.windowGeometry = QRect(5, 5, 50, 50);
    KvWindowStatusFile::saveWidgetsStatus(path, {main, sub}, false);
    WindowStatus direct;
    direct.isMainWindow = true;
    direct.windowGeometry = QRect(1, 2, 300, 400);
    // With the last argument true the save merges into the file instead of replacing it. The list
    // passed has one window without pages, yet the file keeps both windows: the main one takes the
    // new geometry and keeps its page, and the other is untouched.
    KvWindowStatusFile::saveWidgetsStatus(path, {direct}, true);
    const auto back = KvWindowStatusFile::readWidgetsStatus(path);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].windowGeometry, QRect(1, 2, 300, 400));
    EXPECT_EQ(back[0].views.size(), 1);
    EXPECT_EQ(back[1].windowGeometry, QRect(5, 5, 50, 50));
}

// The array sizes as the file holds them: empty arrays are still written
// with size 0, every page has one grid state and an empty e-map array, and a
// direct-login save without a file leaves a file without windows.
TEST(WindowStatusFile, file_holds_every_array_with_its_size)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("statusConfig.ini");
    WindowStatus bare;
    bare.isMainWindow = true;
    WindowStatus withPage;
    ViewStatus view;
    view.viewType = 1;
    MainViewStatus grid;
    // Entry 2 of the array has window index 4, so a stream's place in the list and its window in
    // the grid are separate figures and the second has to be stored.
    grid.streams << StreamStatus{7, 0, 1, 0} << StreamStatus{9, 4, 0, 1}; // window 1 to 3 had no channel
    view.mainViews << grid;
    withPage.views << view << view;
    KvWindowStatusFile::saveWidgetsStatus(path, {bare, withPage}, false);
    {
        // Reads the raw keys instead of going through readWidgetsStatus, so the check holds for
        // the file format itself. QSettings numbers array entries from 1, hence window_status/2
        // for the second window.
        QSettings ini(path, QSettings::IniFormat);
        const std::pair<const char *, int> sizes[] = {
            {"window_status/size", 2},
            {"window_status/1/view_status/size", 0},
            {"window_status/2/view_status/size", 2},
            {"window_status/2/view_status/1/mainview_status/size", 1},
            {"window_status/2/view_status/2/mainview_status/size", 1},
            {"window_status/2/view_status/1/Emap_status/size", 0},
            {"window_status/2/view_status/2/Emap_status/size", 0},
            {"window_status/2/view_status/1/mainview_status/1/stream_status/size", 2},
        };
        for (const auto &s : sizes) {
            // The key's presence is asserted first, because a missing key also converts to 0 and
            // would pass for the sizes expected to be 0.
            ASSERT_TRUE(ini.contains(QLatin1String(s.first))) << s.first;
            EXPECT_EQ(ini.value(QLatin1String(s.first)).toInt(), s.second) << s.first;
        }
        EXPECT_EQ(ini.value("window_status/2/view_status/1/mainview_status/1/stream_status/2/videoIndex").toInt(), 4);
        EXPECT_EQ(ini.value("window_status/1/isMainWindow").toBool(), true);
    }
    const QString none = dir.filePath("direct.ini");
    WindowStatus direct;
    direct.isMainWindow = true;
    KvWindowStatusFile::saveWidgetsStatus(none, {direct}, true);
    QSettings ini(none, QSettings::IniFormat);
    // The default of -1 tells a size written as 0 from a size that was never written.
    EXPECT_EQ(ini.value("window_status/size", -1).toInt(), 0);
    EXPECT_TRUE(KvWindowStatusFile::readWidgetsStatus(none).isEmpty());
}

// The client's own file under the login type: a direct login's save leaves
// the merged list (the file's pages, the new main-window figures) with the
// caller; a local-account save writes the list as it is.
TEST(WindowStatusFile, client_file_follows_the_login_type)
{
    QTemporaryDir dir;
    // The path belongs to the whole process and is changed through the pointer. It is put back at
    // the end, together with the login type source, since other tests run in the same process.
    QString *path = GlobalArg::statusConfigPath();
    const QString savedPath = *path;
    *path = dir.filePath("statusConfig.ini");
    WindowStatus main;
    main.isMainWindow = true;
    ViewStatus view;
    view.viewType = 1;
    view.mainViewName = QStringLiteral("Hall");
    view.mainViews << MainViewStatus{};
    main.views << view;
    // Type 0 stands for a local account here and type 1, set further down, for a direct login. The
    // first save puts a page into the file that the second one then has to keep.
    KvAppSettings::setLoginTypeSource([] { return 0; });
    QList<WindowStatus> local{main};
    Widget_Status::saveWidgetsStatus(local);
    ASSERT_EQ(Widget_Status::readWidgetsStatus().size(), 1);
    KvAppSettings::setLoginTypeSource([] { return 1; });
    // Has no pages, so the page found in the caller's list after the save can't have come from
    // here; it was taken from the file.
    WindowStatus moved;
    moved.isMainWindow = true;
    moved.windowGeometry = QRect(7, 8, 640, 480);
    moved.maxTabIndex = 2;
    // A list that can be changed, because the save writes the merged result back into it.
    QList<WindowStatus> direct{moved};
    Widget_Status::saveWidgetsStatus(direct);
    ASSERT_EQ(direct.size(), 1);
    ASSERT_EQ(direct[0].views.size(), 1) << "the caller's list holds what was written";
    EXPECT_EQ(direct[0].views[0].mainViewName, QStringLiteral("Hall"));
    EXPECT_EQ(direct[0].windowGeometry, QRect(7, 8, 640, 480));
    const QList<WindowStatus> back = Widget_Status::readWidgetsStatus();
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].maxTabIndex, 2);
    EXPECT_EQ(back[0].views.size(), 1);
    KvAppSettings::setLoginTypeSource(nullptr);
    *path = savedPath;
}

// A file cut off (a disk that filled, a copy broken off) loses its last
// lines first, and every array's size is written after its entries: the
// windows, pages and grids before the cut are read all the same, and an
// entry the cut went through reads with the keys it kept.
TEST(WindowStatusFile, a_file_cut_off_before_its_array_sizes_keeps_what_came_before_the_cut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("statusConfig.ini");
    const ViewStatus view =
        windowstatecuts::liveHallView(4, {StreamStatus{41, 0, 1, 0}, StreamStatus{42, 1, 0, 0}});
    WindowStatus main;
    main.windowGeometry = QRect(0, 0, 1280, 1000);
    main.isMainWindow = true;
    main.views << view;
    WindowStatus sub;
    sub.windowGeometry = QRect(1300, 0, 800, 600);
    sub.views << view;
    KvWindowStatusFile::saveWidgetsStatus(path, {main, sub}, false);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    // Cuts from the bytes read at the start, so the second cut is not made in an already shortened
    // file. The extra offset keeps part of the match: for "\nsize=2" it is 1, which keeps the line
    // break and drops the size line. Sizes of inner arrays have their path in front, so just the
    // outer one begins a line.
    const auto cutAt = [&](const QByteArray &before, int after = 0) {
        // A text that isn't found gives -1, or 0 with an offset of 1, and both fail the check
        // below.
        const int at = whole.indexOf(before) + after;
        EXPECT_GT(at, 0) << before.constData();
        QFile cut(path);
        EXPECT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cut.write(whole.left(at));
    };
    // Before the last line, the windows' size: all of it. (A line kept
    // without its line break may have lost the end of its value.)
    cutAt("\nsize=2", 1);
    // Both windows have to be found from their entries, as the line that gives their number is
    // gone.
    QList<WindowStatus> back = KvWindowStatusFile::readWidgetsStatus(path);
    ASSERT_EQ(back.size(), 2);
    for (const WindowStatus &w : back) {
        ASSERT_EQ(w.views.size(), 1);
        EXPECT_EQ(w.views[0].mainViewName, QStringLiteral("Hall"));
        ASSERT_EQ(w.views[0].mainViews.size(), 1);
        EXPECT_EQ(w.views[0].mainViews[0].screenIndex, 4);
        ASSERT_EQ(w.views[0].mainViews[0].streams.size(), 2);
        EXPECT_EQ(w.views[0].mainViews[0].streams[1].groupChannelID, 42);
    }
    EXPECT_TRUE(back[0].isMainWindow);
    EXPECT_EQ(back[1].windowGeometry, sub.windowGeometry);
    // In the middle of the second window's second stream: the main window
    // whole, the second with its page, its grid and its first stream.
    cutAt("2\\view_status\\1\\mainview_status\\1\\stream_status\\2\\isCurSelected");
    // The ini file joins nested keys with backslashes, and the leading 2 picks the second window.
    // Its second stream lost the keys from the cut on, so just its first stream is checked below,
    // while the main window must still have both.
    back = KvWindowStatusFile::readWidgetsStatus(path);
    ASSERT_EQ(back.size(), 2);
    ASSERT_EQ(back[0].views.size(), 1);
    EXPECT_EQ(back[0].views[0].mainViews.value(0).streams.size(), 2);
    ASSERT_EQ(back[1].views.size(), 1);
    ASSERT_EQ(back[1].views[0].mainViews.size(), 1);
    // value(0) gives a default stream for an empty list, so a lost stream fails the comparison
    // instead of ending the program.
    EXPECT_EQ(back[1].views[0].mainViews[0].streams.value(0).groupChannelID, 41);
}

// Neither a missing file nor a false size may do harm: the first reads as no windows, and the
// second must not be believed.
TEST(WindowStatusFile, missing_or_hostile_file_reads_safely)
{
    QTemporaryDir dir;
    EXPECT_TRUE(KvWindowStatusFile::readWidgetsStatus(dir.filePath("none.ini")).isEmpty());
    QFile f(dir.filePath("bad.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The size claims two thousand million windows while a single one follows. Trusting it would
    // build that many records.
    f.write("[window_status]\nsize=2000000000\n1\\isMainWindow=true\n");
    // Closing writes out the buffered text; before that the reader could find the file still
    // empty.
    f.close();
    const auto back = KvWindowStatusFile::readWidgetsStatus(f.fileName());
    // A bound rather than an exact number, so the reader may give empty windows after the real
    // one. The real entry must still come first.
    EXPECT_LE(back.size(), 4096);
    ASSERT_FALSE(back.isEmpty());
    EXPECT_TRUE(back[0].isMainWindow);
}

// ---- database install ----------------------------------------------------------------------

static void writeFile(const QString &path, const QByteArray &bytes)
{
    // A failed open returns from this helper alone: the failure is recorded and the calling test
    // goes on. The file is closed, and so written out, when f goes out of scope.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing or unreadable file gives a text of its own, which keeps it apart from an empty file in
// comparisons.
static QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The restart's install of an imported base database, in the folder of the
// settings file.
TEST(DatabaseInstall, imported_database_replaces_base_and_keeps_the_old_one)
{
    // Follows three generations through one install: "new" moves from newbase.db to base.db, "old"
    // from base.db to oldbase.db, and "older" from oldbase.db to a dated name. Each content
    // differs, so a wrong move shows at once.
    QTemporaryDir root;
    QDir(root.path()).mkdir("sqldatabase");
    const QDir dir(root.filePath("sqldatabase"));
    writeFile(dir.filePath("base.db"), "old");
    writeFile(dir.filePath("newbase.db"), "new");
    writeFile(dir.filePath("oldbase.db"), "older");
    EXPECT_TRUE(kvdbexport::installStagedImport(root.path()));
    EXPECT_EQ(readFile(dir.filePath("base.db")), "new");
    EXPECT_EQ(readFile(dir.filePath("oldbase.db")), "old");
    // The staged file has to be gone, since its presence is what makes the next start install
    // again.
    EXPECT_FALSE(QFile::exists(dir.filePath("newbase.db")));
    // The copy the earlier install kept is not deleted: it has its dated name.
    const QStringList dated = dir.entryList({"oldbase-*.db"}, QDir::Files);
    ASSERT_EQ(dated.size(), 1);
    EXPECT_EQ(readFile(dir.filePath(dated.first())), "older");
    // A second restart without an import changes nothing: oldbase.db may be
    // the only copy of the database before the import.
    EXPECT_FALSE(kvdbexport::installStagedImport(root.path()));
    EXPECT_EQ(readFile(dir.filePath("base.db")), "new");
    EXPECT_EQ(readFile(dir.filePath("oldbase.db")), "old");
}

TEST(DatabaseInstall, failed_install_leaves_a_usable_base)
{
    QTemporaryDir root;
    QDir(root.path()).mkdir("sqldatabase");
    const QDir dir(root.filePath("sqldatabase"));
    writeFile(dir.filePath("base.db"), "old");
    writeFile(dir.filePath("Alarm.db"), "old alarm");
    writeFile(dir.filePath("newAlarm.db"), "new alarm");
    // newbase.db is a folder: rename(2) over a regular file fails, and the
    // alarm database already moved is put back.
    ASSERT_TRUE(dir.mkdir("newbase.db"));
    // Two databases are staged and the second can't be installed. Both must end as they began,
    // because a new alarm database beside an old base would mix two states.
    EXPECT_FALSE(kvdbexport::installStagedImport(root.path()));
    EXPECT_EQ(readFile(dir.filePath("base.db")), "old");
    EXPECT_EQ(readFile(dir.filePath("Alarm.db")), "old alarm");
}

TEST(DatabaseInstall, unreadable_base_is_not_replaced)
{
    // Root isn't held back by file permissions, so the file would stay readable and the case could
    // not arise.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    QTemporaryDir root;
    QDir(root.path()).mkdir("sqldatabase");
    const QDir dir(root.filePath("sqldatabase"));
    writeFile(dir.filePath("base.db"), "old");
    writeFile(dir.filePath("newbase.db"), "new");
    // Takes away the right to read and leaves the right to write. The folder itself still allows
    // renaming, so the refusal has to come from the install and not from the system.
    QFile::setPermissions(dir.filePath("base.db"), QFile::WriteOwner);
    EXPECT_FALSE(kvdbexport::installStagedImport(root.path()));
    // Readable again before the comparison; otherwise readFile would give "<missing>" for a file
    // that is there.
    QFile::setPermissions(dir.filePath("base.db"), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(readFile(dir.filePath("base.db")), "old");
    EXPECT_EQ(readFile(dir.filePath("newbase.db")), "new");
}

// ---- exit scripts -----------------------------------------------------------------------------

TEST(ExitScripts, full_cache_goes_to_delfile_and_restart_to_v)
{
    QTemporaryDir dir;
    const QString cache = dir.filePath("facePicChche");
    QDir().mkpath(cache);
    // One file is enough to make the cache count as full and so send it to the script instead of
    // removing it directly.
    writeFile(cache + "/a.jpg", "x");
    kvshell::ExitScripts e;
    e.scriptFolder = dir.path() + "/";
    e.faceCacheFolder = cache;
    e.restart = true;
    e.pid = 4242;
    e.appName = "Lumivest";
    e.appFolder = "/opt/lumivest";
    // The result lists the command lines in the order they were started, which is what gets
    // checked: the temporary folder holds no such scripts. Both commands begin with the process
    // ID, 4242 here.
    const QStringList started = kvshell::runExitScripts(e);
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[0], dir.path() + "/delfile.sh 4242 " + cache);
    EXPECT_EQ(started[1], dir.path() + "/v.sh 4242 Lumivest /opt/lumivest");
}

TEST(ExitScripts, empty_cache_is_removed_at_once)
{
    QTemporaryDir dir;
    const QString cache = dir.filePath("facePicChche");
    QDir().mkpath(cache);
    // restart is left at its default, and the empty result shows that no restart script is started
    // then.
    kvshell::ExitScripts e;
    e.scriptFolder = dir.path() + "/";
    e.faceCacheFolder = cache;
    EXPECT_TRUE(kvshell::runExitScripts(e).isEmpty());
    EXPECT_FALSE(QDir(cache).exists());
}

// ---- JSON-file disk worker -------------------------------------------------------------------

TEST(DiskWorker, reads_consume_valid_and_empty_files_and_skip_missing)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("empty.json"), "");
    writeFile(dir.filePath("valid.json"), "{\"face\": 7}");
    writeFile(dir.filePath("broken.json"), "{not json");
    DiskThreadWrap *wrap = DiskThreadWrap::getDkWrap();
    ASSERT_NE(wrap, nullptr);
    // The callback may run on the worker's thread, so the list is guarded by the mutex and the
    // flag is atomic.
    std::mutex m;
    QList<QJsonObject> got;
    std::atomic<bool> called{false};
    wrap->getData({dir.filePath("missing.json"), dir.filePath("empty.json"), dir.filePath("valid.json"),
                   dir.filePath("broken.json")},
                  [&](QList<QJsonObject> list) {
                      std::lock_guard<std::mutex> lock(m);
                      got = list;
                      called = true;
                  });
    ASSERT_TRUE(kvtest::waitUntil([&] { return called.load(); }, 5000));
    // The flag is set while the callback still holds the mutex, so taking it here waits until the
    // callback has let go of the list.
    std::lock_guard<std::mutex> lock(m);
    // Four files give two objects. The missing and the empty one add nothing, valid.json gives the
    // first, and broken.json still takes a place as an empty object, so results can't be matched
    // to the paths by position.
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].value("face").toInt(), 7);
    EXPECT_TRUE(got[1].isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("empty.json")));
    EXPECT_FALSE(QFile::exists(dir.filePath("valid.json")));
}

TEST(DiskWorker, save_replaces_a_longer_file_and_reports_the_outcome)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("obj.json");
    // Much longer than the JSON that follows. If the old tail stayed, the text would no longer
    // parse and the comparison below would see an empty object.
    writeFile(path, QByteArray(4096, 'x'));
    DiskThreadWrap *wrap = DiskThreadWrap::getDkWrap();
    QString reported;
    bool ok = false;
    QObject::connect(wrap, &DiskThreadWrap::WriteFinishSig, wrap, [&](QString p, bool s) {
        reported = p;
        ok = s;
    });
    wrap->saveData(QJsonObject{{"a", 1}}, path, nullptr);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !reported.isEmpty(); }, 5000));
    EXPECT_TRUE(ok);
    EXPECT_EQ(QJsonDocument::fromJson(readFile(path)).object(), (QJsonObject{{"a", 1}}));
    // Cleared so that the next wait ends at the second report and not at once on the first.
    reported.clear();
    // The parent folder doesn't exist, so the save has to fail. As ok is still true from the first
    // save, finding it false shows that this outcome was reported.
    wrap->saveData(QJsonObject{}, dir.filePath("no/such/folder.json"), nullptr);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !reported.isEmpty(); }, 5000));
    EXPECT_FALSE(ok);
}

// A save over an earlier file onto a disk that cannot take it (no room, so
// that a small object fails only at its close; room for a part of a large
// one): reported as failed, the earlier file stays as it was and nothing of
// the new one is left.
TEST(DiskWorker, a_save_the_disk_cannot_take_is_reported_failed_and_keeps_the_file_before)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    QTemporaryDir dir;
    DiskThreadWrap *wrap = DiskThreadWrap::getDkWrap();
    QString reported;
    bool ok = false;
    QObject::connect(wrap, &DiskThreadWrap::WriteFinishSig, wrap, [&](QString p, bool s) {
        reported = p;
        ok = s;
    });
    // Returns whether a report came within five seconds, not whether the save worked; that is in
    // ok. Clearing the path first keeps an earlier report from ending the wait.
    auto save = [&](const QJsonObject &obj, const QString &path) {
        reported.clear();
        wrap->saveData(obj, path, nullptr);
        return kvtest::waitUntil([&] { return !reported.isEmpty(); }, 5000);
    };
    struct Case {
        const char *name;
        int bytes;
        qint64 left;
    };
    // The first case writes about ten bytes with no room at all; the second writes 256 KiB with 16
    // KiB left, so it gets part of the way.
    for (const Case &c : {Case{"no room", 10, 0}, Case{"room for a part", 256 << 10, 16 << 10}}) {
        SCOPED_TRACE(c.name);
        const QString disk = dir.filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        QString error;
        ASSERT_TRUE(kvtest::mountSmallDisk(disk, 1 << 20, &error)) << error.toStdString();
        const QString path = disk + QStringLiteral("/obj.json");
        ASSERT_TRUE(save(QJsonObject{{"a", 1}}, path));
        // The first save must succeed, or there would be no earlier file for the failed one to
        // spare.
        ASSERT_TRUE(ok);
        const QByteArray earlier = readFile(path);
        ASSERT_TRUE(kvtest::fillDisk(disk, c.left));
        ASSERT_TRUE(save(QJsonObject{{"b", QString(c.bytes, QLatin1Char('x'))}}, path));
        EXPECT_FALSE(ok);
        EXPECT_EQ(readFile(path), earlier);
        EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), (QStringList{".filler", "obj.json"}));
    }
}

TEST(DiskWorker, emptying_a_missing_folder_still_ends_the_thread)
{
    // Runs last in this file: the worker thread ends for good.
    DiskThreadWrap *wrap = DiskThreadWrap::getDkWrap();
    // Shows that the thread is still running, so that its end below is the work of delDisk.
    ASSERT_TRUE(wrap->isThreadWork());
    // A folder that isn't there must not keep the worker from reaching its end.
    wrap->delDisk(QStringLiteral("/nonexistent/folder/for/test"));
    EXPECT_TRUE(kvtest::waitUntil([&] { return !wrap->isThreadWork(); }, 5000));
}
