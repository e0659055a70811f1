/*
 * Wraps long column captions and grows the header to fit the tallest one. Section resizes, section
 * count changes and the header's own resizes all lead to refit(), which measures each visible
 * caption at its current width and compares the result with the extra height kept from the last
 * run. Only a difference changes the minimum height, queues a new layout of the view and emits
 * wrapChanged().
 */
#include "kvGroupTableHeader.h"

#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>
#include <limits>

namespace {
const int kWrapFlags = Qt::AlignCenter | Qt::TextWordWrap;
}

kvGroupTableHeader::kvGroupTableHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setDefaultAlignment(Qt::Alignment(kWrapFlags));
    connect(this, &QHeaderView::sectionResized, this, [this] { refit(); });
    connect(this, &QHeaderView::sectionCountChanged, this, [this] { refit(); });
}

int kvGroupTableHeader::captionHeight(int logicalIndex) const
{
    const QString text = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                                 : QString();
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    const int width = sectionSize(logicalIndex) - 2 * margin;
    if (text.isEmpty() || width <= 0)
        return fontMetrics().height();
    // Half the integer maximum leaves the height practically unbounded while keeping rectangle
    // sums from overflowing.
    return fontMetrics()
        .boundingRect(QRect(0, 0, width, std::numeric_limits<int>::max() / 2), kWrapFlags, text)
        .height();
}

void kvGroupTableHeader::refit()
{
    if (!model())
        return;
    if (m_oneLineHeight == 0) {
        // The header's own height for one line of text, before any wrap.
        setMinimumHeight(0);
        m_oneLineHeight = QHeaderView::sizeHint().height();
    }
    int tallest = fontMetrics().height();
    for (int i = 0; i < count(); ++i) {
        if (!isSectionHidden(i))
            tallest = std::max(tallest, captionHeight(i));
    }
    const int extra = tallest - fontMetrics().height();
    if (extra == m_extra)
        return;
    // Stored before the height is set, so a resize event raised by the new height finds nothing
    // changed in refit() and the recursion ends. With 16-pixel text and a caption 32 high, extra
    // is 16.
    m_extra = extra;
    setMinimumHeight(m_oneLineHeight + m_extra);
    updateGeometry();
    // The view places its rows below the header when it lays out again;
    // not from inside the section resize that brought us here.
    if (auto *view = qobject_cast<QAbstractItemView *>(parentWidget()))
        QMetaObject::invokeMethod(view, [view] { view->doItemsLayout(); }, Qt::QueuedConnection);
    emit wrapChanged();
}

void kvGroupTableHeader::resizeEvent(QResizeEvent *event)
{
    QHeaderView::resizeEvent(event);
    refit();
}
