#include "KvCheckIndicator.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace kvaccounts {

bool leftClickOnCheckIndicator(const QEvent *event, const QStyleOptionViewItem &initialised)
{
    const auto *me = static_cast<const QMouseEvent *>(event);
    const QWidget *w = initialised.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &initialised, w);
    return me->button() == Qt::LeftButton && box.contains(me->pos());
}

} // namespace kvaccounts
