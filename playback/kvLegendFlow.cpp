/*
 * A layout that sets its items side by side and wraps them into rows. Measuring and placing share
 * arrange(): heightForWidth() runs it without moving anything and setGeometry() runs it to place
 * the items, so the height asked for matches the rows made. Items that report themselves empty are
 * passed over in both the sizes and the placing.
 */
#include "kvLegendFlow.h"

#include <QWidget>

kvLegendFlow::kvLegendFlow(QWidget *parent, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpacing(hSpacing), m_vSpacing(vSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

kvLegendFlow::~kvLegendFlow()
{
    // The layout owns its items; takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void kvLegendFlow::addItem(QLayoutItem *item) { m_items.append(item); }

QLayoutItem *kvLegendFlow::takeAt(int index)
{
    // Hands the item over to the caller, who must delete it.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

void kvLegendFlow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize kvLegendFlow::sizeHint() const
{
    // One row when there is room for it.
    int width = 0;
    int height = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        // Spacing goes only between items: widths 40, 50 and 30 with spacing 2 give 124.
        width += (width > 0 ? m_hSpacing : 0) + s.width();
        height = qMax(height, s.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize kvLegendFlow::minimumSize() const
{
    // The widest line: every other one can go to a row of its own.
    QSize size;
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int kvLegendFlow::arrange(const QRect &rect, bool place) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    bool any = false;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // Each line as wide as its caption needs, never less than its minimum.
        const QSize s = item->sizeHint().expandedTo(item->minimumSize());
        // right() is the last pixel inside, hence the + 1: in a width of 100, two items of 49 with
        // spacing 2 end exactly at 100 and share a row. The first item of a row never wraps, so
        // one that is too wide does not leave an empty row above it.
        if (x > area.x() && x + s.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + m_vSpacing;
            rowHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + m_hSpacing;
        rowHeight = qMax(rowHeight, s.height());
        any = true;
    }
    // y already contains the top margin, so only the bottom one is added.
    return any ? y + rowHeight - rect.y() + m.bottom() : 0;
}
