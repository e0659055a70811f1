/*
 * Places items from left to right at their size hints and starts a new row when the next one would
 * pass the right edge. The layout owns its items until takeAt hands one over, and the destructor
 * deletes the rest. The minimum size covers the largest item width and height plus margins, not
 * the wrapped rows.
 */
#include "kvAttendanceLayoutStandIn.h"

#include <QStyle>
#include <QWidget>

KvAttendancelayoutStandIn::KvAttendancelayoutStandIn(QWidget *parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpacing(hSpacing), m_vSpacing(vSpacing)
{
    if (margin >= 0)
        setContentsMargins(margin, margin, margin, margin);
}

KvAttendancelayoutStandIn::~KvAttendancelayoutStandIn()
{
    qDeleteAll(m_items);
}

void KvAttendancelayoutStandIn::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *KvAttendancelayoutStandIn::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int KvAttendancelayoutStandIn::spacing(bool horizontal) const
{
    const int own = horizontal ? m_hSpacing : m_vSpacing;
    if (own >= 0)
        return own;
    QWidget *w = parentWidget();
    if (!w)
        return 0;
    return w->style()->pixelMetric(horizontal ? QStyle::PM_LayoutHorizontalSpacing : QStyle::PM_LayoutVerticalSpacing,
                                   nullptr, w);
}

QSize KvAttendancelayoutStandIn::minimumSize() const
{
    QSize size;
    for (QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void KvAttendancelayoutStandIn::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    const int hs = spacing(true);
    const int vs = spacing(false);
    for (QLayoutItem *item : m_items) {
        const QSize hint = item->sizeHint();
        // QRect::right() is one less than the true edge, hence the + 1: in an area from 0 with
        // width 100, an item of width 40 at x = 60 still fits. The rowHeight test keeps the first
        // item of a row in place even if it is too wide.
        if (x + hint.width() > area.right() + 1 && rowHeight > 0) {
            x = area.x();
            y += rowHeight + vs;
            rowHeight = 0;
        }
        item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + hs;
        rowHeight = qMax(rowHeight, hint.height());
    }
}
