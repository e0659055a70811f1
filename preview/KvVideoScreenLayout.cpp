/*
 * Describes how a screen is divided into windows and keeps one shared, ordered set of ready-made
 * divisions. A layout holds either a grid of square blocks, grown from single cells by expandCell,
 * or a custom table of rectangles given through SetScreens, and count() reads whichever is in
 * force. The manager builds its layouts once from a fixed table and hands them out by index. A
 * custom table is meant to pass isValidCustomTable before it is set, since SetScreens stores it as
 * given.
 */
#include "KvVideoScreenLayout.h"

#include "KvAppSettings.h"

#include <QCoreApplication>
#include <memory>

// Each cell starts as 1, a window of its own. Later a block's top left cell holds its span and the
// cells it covers hold 0, so the non-zero cells are the windows.
KvVideoScreenLayout::KvVideoScreenLayout(quint8 rows, quint8 columns, QObject *parent)
    : QObject(parent), m_rows(rows), m_columns(columns), m_cells(int(rows) * int(columns), char(1))
{
}

int KvVideoScreenLayout::count() const
{
    int n = 0;
    if (m_custom) {
        for (const auto &s : m_screens)
            if (s.value != 0)
                ++n;
        return n;
    }
    for (char c : m_cells)
        if (c != 0)
            ++n;
    return n;
}

void KvVideoScreenLayout::dimension(quint8 &rows, quint8 &columns) const
{
    rows = m_rows;
    columns = m_columns;
}

// Returns 0 both for a cell outside the grid and for one covered by a larger block, so 0 means
// that no window starts here.
quint8 KvVideoScreenLayout::cellSize(quint8 row, quint8 column) const
{
    if (row >= m_rows || column >= m_columns)
        return 0;
    return quint8(m_cells.at(int(row) * m_columns + column));
}

// Grows the square whose top left cell is given, or changes nothing if it would leave the grid or
// meet another block. A span no larger than the present one is ignored, so this never shrinks a
// block.
void KvVideoScreenLayout::expandCell(quint8 row, quint8 column, quint8 span)
{
    if (row >= m_rows || column >= m_columns)
        return;
    const int cur = cellSize(row, column);
    if (cur == 0 || cur >= span)
        return;
    if (int(row) + span > m_rows || int(column) + span > m_columns)
        return;
    // Work goes on in a copy, so a collision found halfway leaves m_cells as it was.
    QByteArray cells = m_cells;
    char *data = cells.data();
    auto at = [&](int r, int c) -> char & { return data[r * m_columns + c]; };
    // Each pass adds one ring to the square. From 1 to 3, pass 1 takes (0,1), (1,0) and corner
    // (1,1); pass 2 takes (0,2), (2,0), (1,2), (2,1) and corner (2,2). Only cells still at 1 may
    // be taken.
    for (int i = cur; i < span; ++i) {
        for (int j = 0; j < i; ++j) {
            char &right = at(row + j, column + i);
            char &bottom = at(row + i, column + j);
            if (right != 1 || bottom != 1)
                return;
            right = 0;
            bottom = 0;
        }
        char &corner = at(row + i, column + i);
        if (corner != 1)
            return;
        corner = 0;
    }
    at(row, column) = char(span);
    m_cells = cells;
}

void KvVideoScreenLayout::ClearCell() { m_cells.fill(char(1)); }

void KvVideoScreenLayout::SetScreens(std::vector<KvCustomScreenCell> screens, int rows, int columns)
{
    m_screens = std::move(screens);
    m_custom = true;
    m_rows = quint8(rows);
    m_columns = quint8(columns);
}

bool KvVideoScreenLayout::isValidCustomTable(const std::vector<KvCustomScreenCell> &screens, int rows, int columns)
{
    if (rows < 1 || rows > kMaxCustomSide || columns < 1 || columns > kMaxCustomSide)
        return false;
    if (screens.size() != size_t(rows) * size_t(columns))
        return false;
    // Counts how many windows lie over each cell. In a 2 by 2 table, a window at (0,0) spanning
    // two rows covers (1,0) too; if (1,0) also started a window its count would be 2 and the table
    // is refused.
    std::vector<int> cover(screens.size(), 0);
    int windows = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const KvCustomScreenCell &s = screens[size_t(r * columns + c)];
            if (s.value != 0 && s.value != 1)
                return false;
            if (s.value == 0)
                continue;
            // Comparing with the rows and columns left keeps the counting loops below inside
            // cover.
            if (s.rowSpan < 1 || s.columnSpan < 1 || s.rowSpan > rows - r || s.columnSpan > columns - c)
                return false;
            ++windows;
            for (int i = r; i < r + s.rowSpan; ++i)
                for (int j = c; j < c + s.columnSpan; ++j)
                    ++cover[size_t(i * columns + j)];
        }
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const size_t i = size_t(r * columns + c);
            // Each cell lies under exactly one window, and a window starts
            // only in a cell that no other window covers.
            if (cover[i] != 1)
                return false;
            if (screens[i].value == 0 && (screens[i].rowSpan != 1 || screens[i].columnSpan != 1))
                return false;
        }
    }
    return windows > 0;
}

// Yields null outside the table, and for every position while no table is set; the three getters
// below turn that into 0.
const KvCustomScreenCell *KvVideoScreenLayout::record(int row, int column) const
{
    const long index = long(row) * m_columns + column;
    if (row < 0 || column < 0 || index >= long(m_screens.size()))
        return nullptr;
    return &m_screens[size_t(index)];
}

int KvVideoScreenLayout::getScreenValue(int row, int column) const
{
    const auto *r = record(row, column);
    return r ? r->value : 0;
}

int KvVideoScreenLayout::getScreenRowSize(int row, int column) const
{
    const auto *r = record(row, column);
    return r ? r->rowSpan : 0;
}

int KvVideoScreenLayout::getScreencolumnSize(int row, int column) const
{
    const auto *r = record(row, column);
    return r ? r->columnSpan : 0;
}

namespace {
// The top left cell of a square block and the length of its side.
struct Block {
    quint8 row, column, span;
};
struct TableRow {
    quint8 rows, columns;
    std::initializer_list<Block> blocks;
};
} // namespace

// The setting is read only here, so changing it later does not alter layouts already built.
// Without settings the regular table is used.
KvVideoScreenLayoutManager::KvVideoScreenLayoutManager(QObject *parent) : QObject(parent)
{
    const KvAppSettings *settings = KvAppSettings::instance();
    build(settings && settings->isMirad);
}

KvVideoScreenLayoutManager::KvVideoScreenLayoutManager(bool mirad, QObject *parent) : QObject(parent)
{
    build(mirad);
}

void KvVideoScreenLayoutManager::build(bool mirad)
{
    // A row's position is the index that getLayout takes, so inserting or moving a row renumbers
    // those after it, and kMiradIndex must follow.
    const std::initializer_list<TableRow> table = {
        {1, 1, {}},
        {2, 2, {}},
        {3, 3, {{0, 0, 2}}},
        {4, 4, {{0, 0, 3}}},
        {3, 3, {}},
        {4, 4, {{0, 0, 2}, {0, 2, 2}}},
        {5, 5, {{0, 0, 4}}},
        {4, 4, {{1, 1, 2}}},
        {5, 5, {{0, 0, 2}, {0, 2, 2}, {2, 0, 2}, {2, 2, 2}}},
        {5, 5, {{0, 0, 3}, {0, 3, 2}}},
        {4, 4, {}},
        {5, 5, {{0, 0, 3}}},
        {5, 5, {{0, 0, 2}, {0, 2, 2}}},
        {5, 5, {{0, 0, 2}}},
        {5, 5, {}},
        {7, 7, {{0, 0, 2}, {0, 2, 2}, {2, 0, 2}, {2, 2, 3}}},
        {6, 8, {}},
        {8, 8, {}},
        {12, 12, {{0, 0, 3}, {0, 3, 3}}},
        {5, 7, {}},
        {7, 8, {}},
        {3, 3, {}},
        {4, 4, {}},
        {5, 5, {}},
        {6, 6, {}},
        {7, 7, {}},
    };
    // The replacement keeps the window count: the 3 by 3 grid with a block of 2 has 9 - 3 = 6
    // windows, as does 2 by 3.
    constexpr int kMiradIndex = 2;
    int index = 0;
    for (const TableRow &row : table) {
        KvVideoScreenLayout *layout = nullptr;
        if (index == kMiradIndex && mirad) {
            layout = new KvVideoScreenLayout(2, 3, this);
        } else {
            layout = new KvVideoScreenLayout(row.rows, row.columns, this);
            // A block that does not fit is dropped without a sign, leaving its cells as single
            // windows.
            for (const Block &b : row.blocks)
                layout->expandCell(b.row, b.column, b.span);
        }
        m_layouts.append(layout);
        ++index;
    }
}

KvVideoScreenLayoutManager *KvVideoScreenLayoutManager::instance()
{
    static QMutex mutex;
    static bool destroyed = false;
    static std::unique_ptr<KvVideoScreenLayoutManager> manager;
    struct Guard {
        ~Guard() { destroyed = true; }
    };
    // Declared after manager and so destroyed before it; calls made later during exit get null
    // instead of a deleted object. Callers must therefore expect null.
    static Guard guard;
    QMutexLocker lock(&mutex);
    if (destroyed)
        return nullptr;
    if (!manager)
        manager.reset(new KvVideoScreenLayoutManager(nullptr));
    return manager.get();
}

int KvVideoScreenLayoutManager::count() const { return m_layouts.size(); }

// The layout stays owned by the manager, as its QObject child; an index out of range gives null.
KvVideoScreenLayout *KvVideoScreenLayoutManager::getLayout(int index) const
{
    return index >= 0 && index < m_layouts.size() ? m_layouts.at(index) : nullptr;
}
