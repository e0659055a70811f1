/*
 * Painting and clicking both go through initStyleOption, which turns the tick stored in the
 * delegate's role into a check box, so the box that is drawn and the box that is hit-tested have
 * the same place. editorEvent writes the new tick back to the same role through the model. The
 * derived classes supply just the role and the single flag.
 */
#include "kvStatisticsDelegates.h"

#include "kvItemData.h"

#include "KvTreeView.h"
#include <QApplication>
#include <QMouseEvent>

namespace {
bool isMouseClick(const QEvent *event)
{
    return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
           event->type() == QEvent::MouseButtonDblClick;
}
} // namespace

KvStatisticsTickDelegate::KvStatisticsTickDelegate(int role, bool single, QObject *parent)
    : QStyledItemDelegate(parent), m_role(role), m_single(single)
{
}

void KvStatisticsTickDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    if (m_single && !index.isValid())
        return;
    QStyleOptionViewItem copy(option);
    // Keeps the style from drawing a focus frame around the row. The base paint then calls
    // initStyleOption below.
    copy.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, copy, index);
}

void KvStatisticsTickDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (!index.isValid() || !index.model())
        return;
    option->index = index;
    const QVariant v = index.model()->data(index, m_role);
    if (v.isValid() && !v.isNull() && v.toString() != QLatin1String(kvTree::kUnShowCheckBox)) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = static_cast<Qt::CheckState>(v.toInt());
    }
    // The base has to run before the text colour is replaced, because it takes the palette's text
    // colour from the model's foreground role.
    QStyledItemDelegate::initStyleOption(option, index);
    // The tree model's black node text reads at 1.32 : 1 on the dark theme's
    // tree ground (#1f2226), too low to read: the view's own text colour instead.
    kvUseViewTextColour(option);
}

bool KvStatisticsTickDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                           const QModelIndex &index)
{
    if (!index.isValid())
        return false;
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
        return false;
    if (!m_single && !(option.state & QStyle::State_Enabled))
        return false;
    const QVariant value = model->data(index, m_role);
    if (!value.isValid())
        return false;
    // Returning true marks the event as handled. In single mode this takes keys and other events
    // too, so the view does not act on them.
    if (!isMouseClick(event))
        return m_single;

    // The option passed in does not yet carry the check indicator; without this step the style
    // could not tell where the box lies.
    QStyleOptionViewItem copy(option);
    initStyleOption(&copy, index);
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &copy, option.widget);
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !box.contains(mouse->localPos().toPoint()))
        return m_single;
    // The press has already changed the tick. Taking the release without a change makes one click
    // count once; a double click event toggles again.
    if (event->type() == QEvent::MouseButtonRelease)
        return true;

    const int old = value.toInt();
    // The modes differ for a partly ticked node: from 1, single mode goes to 0 and the other mode
    // to 2.
    if (m_single) {
        model->setData(index, int(old == Qt::Unchecked ? Qt::Checked : Qt::Unchecked), m_role);
    } else if (old == Qt::Unchecked || old == Qt::PartiallyChecked) {
        model->setData(index, int(Qt::Checked), m_role);
    } else if (old == Qt::Checked) {
        model->setData(index, int(Qt::Unchecked), m_role);
    }
    return true;
}

KvFaceStatisticsDelegate::KvFaceStatisticsDelegate(QObject *parent)
    : KvStatisticsTickDelegate(kvTree::FaceStatisticsRole, false, parent)
{
}

kvCrossDelegate::kvCrossDelegate(QObject *parent) : KvStatisticsTickDelegate(kvTree::CrossCountRole, true, parent) {}

KvHeatMapDelegate::KvHeatMapDelegate(QObject *parent) : KvStatisticsTickDelegate(kvTree::HeatMapRole, true, parent) {}
