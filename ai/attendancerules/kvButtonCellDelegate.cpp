/*
 * Paints cells without the focus frame, draws push buttons into cells through the application
 * style, and gives column 0 a check box. The same initStyleOption serves painting and hit testing,
 * so the area that reacts to a press is the area where the box is drawn. The checked state lives
 * in the model under Qt::CheckStateRole; the delegate keeps none itself.
 */
#include "kvButtonCellDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

void kvButtonCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The indicator is added before the base call, which sets check data only when the model holds
    // some, so a row without a stored state still shows an empty box.
    if (index.isValid() && index.column() == 0)
        addCheckIndicator(option, Qt::CheckState(index.data(Qt::CheckStateRole).toInt()));
    QStyledItemDelegate::initStyleOption(option, index);
}

void kvButtonCellDelegate::paintCell(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    QStyleOptionViewItem copy(option);
    copy.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, copy, index);
}

void kvButtonCellDelegate::drawButton(QPainter *painter, const QRect &rect, QStyle::State extra, QWidget *styleSource)
{
    QStyleOptionButton button;
    button.rect = rect;
    button.state = QStyle::State_Enabled | extra;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter, styleSource);
}

void kvButtonCellDelegate::addCheckIndicator(QStyleOptionViewItem *option, Qt::CheckState state)
{
    option->features |= QStyleOptionViewItem::HasCheckIndicator;
    option->checkState = state;
}

bool kvButtonCellDelegate::pressOnIndicator(QEvent *event, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    QStyleOptionViewItem copy(option);
    // The style places the indicator only for an option that carries the check feature, so the
    // copy has to be filled before the rectangle is asked for.
    initStyleOption(&copy, index);
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &copy, option.widget);
    return box.contains(static_cast<QMouseEvent *>(event)->localPos().toPoint());
}

bool kvButtonCellDelegate::toggleOnIndicatorPress(QEvent *event, QAbstractItemModel *model,
                                                  const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!pressOnIndicator(event, option, index))
        return false;
    // Only a fully checked row goes to 0; a partly checked one (1) becomes 2.
    model->setData(index, index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? 0 : 2, Qt::CheckStateRole);
    return true;
}

bool kvButtonCellDelegate::handleCheckColumn(QEvent *event, QAbstractItemModel *model,
                                             const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    toggleOnIndicatorPress(event, model, option, index);
    return true;
}
