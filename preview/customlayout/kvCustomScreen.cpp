/*
 * Keeps a table of grid cells together with a picture of the grid, and turns mouse drags into
 * merged or split windows. The picture must exist before a layout is set or loaded: cell
 * rectangles are measured on it, and without one the table stays empty. A drag only records points
 * until the release snaps them to whole cells. Merging or unmerging then uses up that selection,
 * rewrites the cell flags and redraws the picture from them.
 */
#include "kvCustomScreen.h"

#include "KvAppSettings.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <functional>

namespace {
const QColor kBackground(0, 0, 0, 255);
const QColor kGridColour(175, 188, 195);
const QColor kSelectionColour(255, 0, 0);
const QColor kDarkSelectionColour(190, 42, 66);
// The dark scheme draws the selection in its own red, read at every paint.
QColor selectionColour()
{
    const KvAppSettings *s = KvAppSettings::instance();
    return s && s->darkSchemeEdition ? kDarkSelectionColour : kSelectionColour;
}
constexpr int kGridWidth = 2;
constexpr int kSelectionWidth = 3;
constexpr int kDragAlpha = 100;
constexpr int kFrameInset = 2;

QPen solidPen() { return QPen(kGridColour, kGridWidth, Qt::SolidLine); }

// Marks a border inside a merged window. Qt counts dash patterns in pen widths, so 5, 3 at width 2
// is a 10 pixel dash and a 6 pixel gap.
QPen dashedPen()
{
    QPen pen(kGridColour, kGridWidth, Qt::CustomDashLine);
    pen.setDashPattern({5, 3, 5, 3});
    return pen;
}

struct CellGeometry {
    QRect inner;
    float cellWidth = 0;
    float cellHeight = 0;
};

// A 670 x 450 picture leaves an inner area from (2, 2) to (667, 447), 666 x 446 pixels, so 3 x 3
// cells measure 222 x 148.67. The sizes stay fractional so that rounding errors do not add up
// along a row. Without rows or columns they stay 0 and must not be divided by.
CellGeometry geometryOf(const QPixmap &picture, int rows, int columns)
{
    CellGeometry g;
    g.inner = QRect(0, 0, picture.width(), picture.height()).adjusted(kFrameInset, kFrameInset, -kFrameInset, -kFrameInset);
    if (rows > 0 && columns > 0) {
        g.cellHeight = float(double(g.inner.bottom() - g.inner.top() + 1) / rows);
        g.cellWidth = float(double(g.inner.right() - g.inner.left() + 1) / columns);
    }
    return g;
}

// The corners of cell (i, j); truncated independently, as the layout file
// stores them.
struct CellLines {
    int left, top, right, bottom;
};

// Column j ends where column j + 1 starts because both come from the same expression. Three rows
// of 148.67 pixels have their tops at y = 2, 150 and 299.
CellLines linesOf(const CellGeometry &g, int i, int j)
{
    return {int(float(g.inner.left()) + float(j) * g.cellWidth), int(float(g.inner.top()) + float(i) * g.cellHeight),
            int(float(g.inner.left()) + float(j + 1) * g.cellWidth),
            int(float(g.inner.top()) + float(i + 1) * g.cellHeight)};
}

// Redraws the picture as black background with the grid's frame, then calls
// `cell` for every cell in index order (the painter holds the solid pen);
// false when there is no picture or no rows or columns.
bool walkCells(QPixmap &picture, int rows, int columns,
               const std::function<void(QPainter &, const CellGeometry &, const CellLines &, int, int)> &cell)
{
    if (picture.isNull())
        return false;
    QPainter p(&picture);
    // A new QPixmap has undefined content and a used one still shows the previous lines, so each
    // walk starts from black.
    p.fillRect(picture.rect(), kBackground);
    p.setPen(solidPen());
    p.drawRect(picture.rect().adjusted(kFrameInset, kFrameInset, -kFrameInset, -kFrameInset));
    if (rows <= 0 || columns <= 0)
        return false;
    const CellGeometry g = geometryOf(picture, rows, columns);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            cell(p, g, linesOf(g, i, j), i, j);
    return true;
}
} // namespace

// The fixed size keeps widget and picture coordinates equal: initLayout() sizes the pixmap from it
// and paintEvent() draws that unscaled at (0, 0), so mouse points can be tested against cell
// rectangles directly.
kvCustomScreen::kvCustomScreen(QWidget *parent) : QWidget(parent) { setFixedSize(kWidth, kHeight); }

kvCustomScreen::~kvCustomScreen() = default;

void kvCustomScreen::initLayout()
{
    m_pixmap = QPixmap(geometry().width(), geometry().height());
    qDebug() << "Size =" << m_pixmap.size();
}

// Empty means that both corners coincide, as selectionEmpty() tests. QRect::isEmpty() would be
// false here, since such a rectangle still covers one pixel.
void kvCustomScreen::emptySelection()
{
    m_startPoint = m_endPoint;
    m_selRect.setTopLeft(m_selRect.bottomRight());
    m_selectionValid = false;
}

// Index 0 gives 3 x 3 and index 5 gives 8 x 8. All merges are dropped; the name stays.
void kvCustomScreen::setLayout(int index)
{
    m_rows = m_columns = index + 3;
    emptySelection();
    calculatCellSize();
    update();
}

void kvCustomScreen::calculatCellSize()
{
    m_screens.clear();
    m_selScreens.clear();
    walkCells(m_pixmap, m_rows, m_columns, [this](QPainter &p, const CellGeometry &g, const CellLines &l, int i, int j) {
        // Only inside the walk are both counts known to be positive; a negative one cast to size_t
        // would ask for a huge block.
        if (i == 0 && j == 0)
            m_screens.reserve(size_t(m_rows) * size_t(m_columns));
        // Sizes are rounded but corners truncated, so neighbours can overlap or leave a gap of one
        // pixel. Eight columns of 83.25 pixels get width 83: column 3 covers x = 251 to 333 and
        // column 4 starts at 335. Three rows of 148.67 get height 149: row 0 ends at y = 150,
        // where row 1 begins.
        const int widthPx = int(double(g.cellWidth) + 0.5);
        const int heightPx = int(double(g.cellHeight) + 0.5);
        if (j + 1 < m_columns)
            p.drawLine(l.right, l.top, l.right, l.bottom);
        if (i + 1 < m_rows)
            p.drawLine(l.left, l.bottom, l.right, l.bottom);
        ScreenInfo cell;
        cell.rect = QRect(QPoint(l.left, l.top), QPoint(l.left + widthPx - 1, l.top + heightPx - 1));
        m_screens.push_back(cell);
    });
}

// Redraws the picture from the line flags. An anchor of 0 or more names the top-left cell of a
// window just merged, whose spans are measured from m_selRect, so the selection must not be
// emptied before this call; -1 only redraws.
void kvCustomScreen::refreshCell(int anchor)
{
    const bool walked =
        walkCells(m_pixmap, m_rows, m_columns, [this](QPainter &p, const CellGeometry &, const CellLines &l, int i, int j) {
            const size_t index = size_t(i * m_columns + j);
            if (index >= m_screens.size())
                return;
            const ScreenInfo &cell = m_screens[index];
            if (j + 1 < m_columns) {
                p.setPen(cell.right_line ? dashedPen() : solidPen());
                p.drawLine(l.right, l.top, l.right, l.bottom);
            }
            if (i + 1 < m_rows) {
                p.setPen(cell.buttom_line ? dashedPen() : solidPen());
                p.drawLine(l.left, l.bottom, l.right, l.bottom);
            }
        });
    if (walked && !selectionEmpty() && anchor >= 0 && size_t(anchor) < m_screens.size()) {
        const CellGeometry g = geometryOf(m_pixmap, m_rows, m_columns);
        ScreenInfo &a = m_screens[size_t(anchor)];
        // Rounding absorbs the pixels lost in truncated corners: two of three rows cover y = 2 to
        // 298, and 297 / 148.67 = 1.998 becomes 2.
        a.rowSpan = int(double(float(m_selRect.bottom() - m_selRect.top() + 1) / g.cellHeight) + 0.5);
        a.columnSpan = int(double(float(m_selRect.right() - m_selRect.left() + 1) / g.cellWidth) + 0.5);
    }
}

// Dissolves each merged window that r touches, even in part, and makes all its cells single again,
// including those outside r. The caller has to redraw.
void kvCustomScreen::removeIntersects(const QRect &r)
{
    // k advances only when nothing was removed, because removeAt() moves the next window to place
    // k.
    for (int k = 0; k < m_selScreens.size();) {
        const selScreenInfo &w = m_selScreens.at(k);
        if (!w.rect.intersects(r)) {
            ++k;
            continue;
        }
        for (int index : w.cells) {
            if (index < 0 || size_t(index) >= m_screens.size())
                continue;
            ScreenInfo &c = m_screens[size_t(index)];
            c.value = 1;
            c.rowSpan = 1;
            c.columnSpan = 1;
            c.right_line = 0;
            c.buttom_line = 0;
        }
        m_selScreens.removeAt(k);
    }
}

// In a 3 x 3 grid a drag from (50, 50) to (300, 100) touches cells 0 and 1. Cell 0 becomes the
// anchor with value 1, columnSpan 2 and a dashed right line, cell 1 gets value 0, and the window
// is stored with corners 0 and 1.
void kvCustomScreen::mergeLayout()
{
    if (selectionEmpty() || !m_selectionValid)
        return;
    // Older windows go first, because their reset writes the same cell fields that the loop below
    // sets.
    removeIntersects(m_selRect);
    const QRect dragged(m_startPoint, m_endPoint);
    selScreenInfo window;
    window.leftTop = -1;
    window.rightBottom = -1;
    for (size_t i = 0; i < m_screens.size(); ++i) {
        ScreenInfo &c = m_screens[i];
        if (!c.rect.intersects(dragged))
            continue;
        window.cells.push_back(int(i));
        c.value = 0;
        if (c.rect.contains(m_startPoint)) {
            c.value = 1;
            window.leftTop = int(i);
        }
        // A cell that ends at or before the drag's end point runs on into its neighbour, so the
        // border between them is flagged.
        c.right_line = c.rect.right() <= m_endPoint.x() ? 1 : 0;
        c.buttom_line = c.rect.bottom() <= m_endPoint.y() ? 1 : 0;
        if (c.rect.contains(m_endPoint)) {
            window.rightBottom = int(i);
            break;
        }
    }
    window.rect = m_selRect;
    m_selScreens.append(window);
    refreshCell(window.leftTop);
    emptySelection();
    update();
}

void kvCustomScreen::unmergeLayout()
{
    if (selectionEmpty())
        return;
    removeIntersects(m_selRect);
    refreshCell(-1);
    emptySelection();
    update();
}

// Cell rectangles in the input are ignored and measured anew on this object's picture. Neither
// cells nor merged may be this object's own table, because calculatCellSize() empties both before
// they are read.
void kvCustomScreen::loadLayout(const std::vector<ScreenInfo> &cells, const QString &name, int rows, int columns,
                                const QList<selScreenInfo> &merged)
{
    m_name = name;
    m_rows = rows;
    m_columns = columns;
    emptySelection();
    calculatCellSize();
    for (size_t i = 0; i < m_screens.size() && i < cells.size(); ++i) {
        m_screens[i].value = cells[i].value;
        m_screens[i].rowSpan = cells[i].rowSpan;
        m_screens[i].columnSpan = cells[i].columnSpan;
        m_screens[i].right_line = cells[i].right_line;
        m_screens[i].buttom_line = cells[i].buttom_line;
    }
    const int n = int(m_screens.size());
    // Only the two corner indices of a given window are used. With 3 columns, corners 0 and 4 span
    // two rows and two columns, giving cells 0, 1, 3 and 4. A corner outside the table skips the
    // window.
    for (const selScreenInfo &given : merged) {
        const int k = given.leftTop;
        const int b = given.rightBottom;
        if (k < 0 || k >= n || b < 0 || b >= n || m_columns <= 0)
            continue;
        selScreenInfo w;
        w.rect = QRect(m_screens[size_t(k)].rect.topLeft(), m_screens[size_t(b)].rect.bottomRight());
        for (int r = k / m_columns; r <= b / m_columns; ++r)
            for (int c = k % m_columns; c <= b % m_columns; ++c)
                w.cells.push_back(r * m_columns + c);
        w.leftTop = k;
        w.rightBottom = b;
        m_selScreens.append(w);
    }
    m_pressed = false;
    refreshCell(-1);
    update();
}

void kvCustomScreen::getdimension(int &rows, int &columns) const
{
    rows = m_rows;
    columns = m_columns;
}

kvCustomScreen::ScreenInfo kvCustomScreen::cellValue(int row, int column) const
{
    // A negative argument wraps to a huge index, but the sign tests return a default cell before
    // it is used.
    const size_t index = size_t(row) * size_t(std::max(m_columns, 0)) + size_t(column);
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns || index >= m_screens.size())
        return ScreenInfo();
    return m_screens[index];
}

int kvCustomScreen::cellAt(const QPoint &point) const
{
    for (size_t i = 0; i < m_screens.size(); ++i)
        if (m_screens[i].rect.contains(point))
            return int(i);
    return -1;
}

void kvCustomScreen::mousePressEvent(QMouseEvent *event)
{
    m_startPoint = event->localPos().toPoint();
    m_pressed = true;
    qDebug() << "mouse press:" << m_startPoint;
}

void kvCustomScreen::mouseMoveEvent(QMouseEvent *event)
{
    m_endPoint = event->localPos().toPoint();
    qDebug() << "mouse move:" << m_endPoint;
    update();
}

void kvCustomScreen::mouseReleaseEvent(QMouseEvent *event)
{
    m_endPoint = event->localPos().toPoint();
    m_pressed = false;
    // The axes are swapped separately, so each drag direction ends as upper left to lower right:
    // (300, 100) to (50, 200) becomes (50, 100) to (300, 200).
    if (m_endPoint.x() < m_startPoint.x()) {
        const int x = m_startPoint.x();
        m_startPoint.setX(m_endPoint.x());
        m_endPoint.setX(x);
    }
    if (m_endPoint.y() < m_startPoint.y()) {
        const int y = m_startPoint.y();
        m_startPoint.setY(m_endPoint.y());
        m_endPoint.setY(y);
    }
    qDebug() << "end press:" << m_endPoint;
    int startCell = -1;
    int endCell = -1;
    // The walk can stop at the end cell, since a valid start cell never has a higher index. A
    // click without a drag selects the single cell under it.
    for (size_t i = 0; i < m_screens.size(); ++i) {
        const QRect &r = m_screens[i].rect;
        if (r.contains(m_startPoint)) {
            startCell = int(i);
            m_selRect.setTopLeft(r.topLeft());
        }
        if (r.contains(m_endPoint)) {
            endCell = int(i);
            m_selRect.setBottomRight(r.bottomRight());
            break;
        }
    }
    // A corner in no cell (the frame, a one-pixel gap, outside the widget),
    // or corners in cells out of order, select nothing.
    m_selectionValid = startCell >= 0 && endCell >= 0 && m_columns > 0 && startCell / m_columns <= endCell / m_columns &&
                       startCell % m_columns <= endCell % m_columns;
    // The walk may have moved just one corner; collapsing the rectangle keeps a half-updated
    // selection from being drawn or unmerged.
    if (!m_selectionValid)
        m_selRect.setTopLeft(m_selRect.bottomRight());
    update();
}

void kvCustomScreen::paintEvent(QPaintEvent *)
{
    qDebug() << "paint screen";
    QPainter p(this);
    p.drawPixmap(0, 0, m_pixmap);
    if (!selectionEmpty()) {
        p.setPen(QPen(selectionColour(), kSelectionWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_selRect);
    }
    if (m_pressed) {
        QColor c = selectionColour();
        c.setAlpha(kDragAlpha);
        // During a drag the points are still in press order, hence normalized().
        p.fillRect(QRect(m_startPoint, m_endPoint).normalized(), c);
    }
}
