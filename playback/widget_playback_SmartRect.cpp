#include "widget_playback_SmartRect.h"

#include <QBitmap>
#include <QPainter>
#include <QPixmap>

namespace kvpb_smartrect {

constexpr int kInitialWidth = 400;
constexpr int kInitialHeight = 300;
// A move within this many pixels of the press point in both directions is
// not a drag.
constexpr int kDragSlop = 1;

QPen gridPen(const char *colour, int width)
{
    QPen pen{QColor(QLatin1String(colour))};
    pen.setWidth(width);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    return pen;
}

} // namespace kvpb_smartrect
using namespace kvpb_smartrect;

QRect widget_playback_SmartRect::Grid::cellRect(int row, int column) const
{
    const int w = cellWidth + (column == kColumns - 1 ? lastColumnExtra : 0);
    const int h = cellHeight + (row == kRows - 1 ? lastRowExtra : 0);
    return QRect(column * cellWidth, row * cellHeight, w, h);
}

widget_playback_SmartRect::Grid widget_playback_SmartRect::gridFor(const QSize &size)
{
    Grid g;
    g.cellWidth = qMax(0, (size.width() - 1) / kColumns);
    g.cellHeight = qMax(0, size.height() / kRows);
    g.lastColumnExtra = size.width() - 2 - kColumns * g.cellWidth;
    g.lastRowExtra = size.height() - 2 - kRows * g.cellHeight;
    return g;
}

int widget_playback_SmartRect::columnAt(const Grid &g, int x)
{
    if (g.cellWidth <= 0)
        return 0;
    return qBound(0, x / g.cellWidth, kColumns - 1);
}

int widget_playback_SmartRect::rowAt(const Grid &g, int y)
{
    if (g.cellHeight <= 0)
        return 0;
    return qBound(0, y / g.cellHeight, kRows - 1);
}

widget_playback_SmartRect::widget_playback_SmartRect(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("widget_playback_SmartRect"));
    QWidget::resize(kInitialWidth, kInitialHeight);
    setAttribute(Qt::WA_TranslucentBackground, true);
}

void widget_playback_SmartRect::resize(const QSize &size)
{
    m_size = size;
    m_grid = gridFor(size);
    // A drag in progress loses its corners; the marked cells stay.
    m_pressPoint = QPoint();
    m_curPoint = QPoint();
    update();
}

void widget_playback_SmartRect::mousePress(const QPoint &p)
{
    m_pressed = true;
    m_pressPoint = p;
}

void widget_playback_SmartRect::mouseMove(const QPoint &p)
{
    const bool tooSmall =
        qAbs(p.x() - m_pressPoint.x()) <= kDragSlop && qAbs(p.y() - m_pressPoint.y()) <= kDragSlop;
    if (tooSmall || p == m_curPoint)
        return;
    if (m_pressed) {
        const int w = qMax(0, m_size.width());
        const int h = qMax(0, m_size.height());
        m_curPoint = QPoint(qBound(0, p.x(), w), qBound(0, p.y(), h));
        m_dragging = true;
    }
    update();
}

void widget_playback_SmartRect::mouseRelease()
{
    m_pressed = false;
    if (!m_dragging) {
        emit systree();
        return;
    }
    m_dragging = false;
    if (m_pressPoint.isNull() && m_curPoint.isNull())
        return;
    markCells(m_pressPoint, m_curPoint);
    m_pressPoint = QPoint();
    m_curPoint = QPoint();
    update();
}

void widget_playback_SmartRect::markCells(const QPoint &a, const QPoint &b)
{
    const int c0 = columnAt(m_grid, qMin(a.x(), b.x()));
    const int r0 = rowAt(m_grid, qMin(a.y(), b.y()));
    const int c1 = columnAt(m_grid, qMax(a.x(), b.x())) + 1;
    const int r1 = rowAt(m_grid, qMax(a.y(), b.y())) + 1;
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c)
            m_region[size_t(r)] |= 1u << c;
}

void widget_playback_SmartRect::clearRect()
{
    m_region.fill(0);
    repaint();
}

void widget_playback_SmartRect::RefreshSize()
{
    const int w = width();
    const int h = height();
    setFixedSize(w - 1, h - 1);
    setFixedSize(w, h);
}

void widget_playback_SmartRect::paintEvent(QPaintEvent *event)
{
    const QSize size = m_size.isValid() && !m_size.isEmpty() ? m_size : QWidget::size();
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        // One point keeps the mask from being empty (an empty mask shows all).
        p.drawPoint(0, 0);
        p.setPen(gridPen("#ff0000", 1));
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                if (m_region[size_t(r)] & (1u << c))
                    p.drawRect(m_grid.cellRect(r, c));
        if (m_dragging && !m_pressPoint.isNull() && !m_curPoint.isNull()) {
            p.setPen(gridPen("#0000ff", 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(qMin(m_pressPoint.x(), m_curPoint.x()), qMin(m_pressPoint.y(), m_curPoint.y()),
                             qAbs(m_pressPoint.x() - m_curPoint.x()), qAbs(m_pressPoint.y() - m_curPoint.y())));
        }
    }
    setMask(pixmap.mask());
    {
        QPainter p(this);
        p.drawPixmap(rect(), pixmap);
    }
    setMask(pixmap.mask());
    QFrame::paintEvent(event);
}
