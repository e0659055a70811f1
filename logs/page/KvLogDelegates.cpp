#include "KvLogDelegates.h"


#include "KvTreeView.h"
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>

namespace {
const QString kNoCheckBox = QStringLiteral("UnShowCheckBox");
constexpr int kLogSearchRole = 371;
} // namespace

QLineDelegate::QLineDelegate(QTableView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
    QStyleOptionViewItem option;
    const QStyle *style = view ? view->style() : QApplication::style();
    const int colour = style->styleHint(QStyle::SH_Table_GridLineColor, &option, view);
    m_pen = QPen(QColor::fromRgba(uint(colour)), 0, view ? view->gridStyle() : Qt::SolidLine, Qt::SquareCap,
                 Qt::BevelJoin);
}

void QLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem copy(option);
    copy.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, copy, index);
    const QPen old = painter->pen();
    painter->setPen(m_pen);
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->setPen(old);
}

KvLogSearchDelege::KvLogSearchDelege(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void KvLogSearchDelege::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    option->index = index;
    const QVariant state = index.data(kLogSearchRole);
    if (state.isValid() && !state.isNull() && state.toString() != kNoCheckBox) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = Qt::CheckState(state.toInt());
    }
    QStyledItemDelegate::initStyleOption(option, index);
    // The base fills the check state from Qt::CheckStateRole: keep ours.
    if (state.isValid() && !state.isNull() && state.toString() != kNoCheckBox) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = Qt::CheckState(state.toInt());
    }
    // The tree model's dark node colour cannot be read on the theme's dark tree.
    kvUseViewTextColour(option);
}

void KvLogSearchDelege::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem copy(option);
    copy.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, copy, index);
}

bool KvLogSearchDelege::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (!index.isValid() || !model)
        return false;
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled) || !(option.state & QStyle::State_Enabled))
        return false;
    const QVariant value = index.data(kLogSearchRole);
    if (!value.isValid())
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return true;
    QStyleOptionViewItem filled(option);
    initStyleOption(&filled, index);
    const QStyle *style = filled.widget ? filled.widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &filled, filled.widget);
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !box.contains(mouse->pos()))
        return false;
    if (type != QEvent::MouseButtonRelease && value.toString() != kNoCheckBox) {
        const int state = value.toInt();
        if (state >= 0 && state <= 2)
            model->setData(index, state == Qt::Checked ? Qt::Unchecked : Qt::Checked, kLogSearchRole);
    }
    return true;
}
