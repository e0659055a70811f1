#include "KvTreeCheckDelegates.h"

#include "KvTreeView.h"
#include <QApplication>
#include <QMouseEvent>
#include <QStyle>

namespace {
const QString kNoCheckBox = QStringLiteral("UnShowCheckBox");
} // namespace

KvFeatureCheckDelegate::KvFeatureCheckDelegate(int role, QObject *parent, bool takesOtherEvents)
    : QStyledItemDelegate(parent), m_role(role), m_takesOtherEvents(takesOtherEvents)
{
}

void KvFeatureCheckDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem copy(option);
    copy.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, copy, index);
}

void KvFeatureCheckDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    option->index = index;
    const QVariant value = index.model()->data(index, m_role);
    if (value.isValid() && !value.isNull() && value.toString() != kNoCheckBox) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = static_cast<Qt::CheckState>(value.toInt());
    }
    QStyledItemDelegate::initStyleOption(option, index);
    // The tree model's dark node colour cannot be read on the theme's dark tree.
    kvUseViewTextColour(option);
}

bool KvFeatureCheckDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                         const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!index.isValid() || !model)
        return false;
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable))
        return false;
    if (!(option.state & QStyle::State_Enabled) || !(flags & Qt::ItemIsEnabled))
        return false;
    const QVariant value = model->data(index, m_role);
    if (!value.isValid())
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return m_takesOtherEvents;
    QStyleOptionViewItem copy(option);
    initStyleOption(&copy, index);
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &copy, option.widget);
    auto *mouse = static_cast<QMouseEvent *>(event);
    // A row without a check box has an empty rectangle: nothing to hit.
    if (mouse->button() != Qt::LeftButton || !(copy.features & QStyleOptionViewItem::HasCheckIndicator) ||
        !box.contains(mouse->localPos().toPoint()))
        return false;
    if (type != QEvent::MouseButtonRelease) {
        bool isNumber = false;
        const int state = value.toInt(&isNumber);
        if (isNumber && (state == Qt::Unchecked || state == Qt::PartiallyChecked))
            model->setData(index, int(Qt::Checked), m_role);
        else if (isNumber && state == Qt::Checked)
            model->setData(index, int(Qt::Unchecked), m_role);
    }
    return true;
}
