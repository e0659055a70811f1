/*
 * Draws and toggles tree rows whose check box and icon come from two roles of their own. Painting
 * and hit-testing share one path: initStyleOption() turns the role values into style option
 * fields, paint() reaches it through the base class, and editorEvent() calls it directly so the
 * style measures the same box that was drawn. The delegate keeps no state; a tick lives in the
 * model under LocalPlaybackRole, and a press writes the new value there.
 */
#include "KvLocalPlayBackModelDelege.h"

#include "kvItemData.h"
#include "kvTreeTextColour.h"

#include <QApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>

namespace {
// A check role holding this text means the row has no box, as does an empty value.
const char *const kLdNoBox = "UnShowCheckBox";
} // namespace

KvLocalPlayBackModelDelege::KvLocalPlayBackModelDelege(QObject *parent) : QStyledItemDelegate(parent) {}

void KvLocalPlayBackModelDelege::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    // The base fills the option from the ordinary roles first; everything below overlays that
    // result, so the call has to come before.
    QStyledItemDelegate::initStyleOption(option, index);
    // The model's node colours suit a light tree: names take the theme's text colour.
    kvTree::useThemeTextColour(option);
    option->index = index;
    const QVariant check = index.data(kvTree::LocalPlaybackRole);
    if (check.isValid() && !check.isNull() && check.toString() != QLatin1String(kLdNoBox)) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        // The role holds the numeric Qt::CheckState: 0 is unchecked, 1 partial, 2 checked.
        option->checkState = Qt::CheckState(check.toInt());
    }
    const QVariant icon = index.data(kvTree::LocalPbIconRole);
    // Without an icon of its own the row keeps whatever decoration the base class set.
    if (!icon.isValid() || icon.isNull())
        return;
    option->features |= QStyleOptionViewItem::HasDecoration;
    switch (icon.userType()) {
    case QMetaType::QIcon: {
        option->icon = qvariant_cast<QIcon>(icon);
        const QIcon::Mode mode = !(option->state & QStyle::State_Enabled) ? QIcon::Disabled
                                 : (option->state & QStyle::State_Selected) ? QIcon::Selected
                                                                            : QIcon::Normal;
        const QIcon::State state = (option->state & QStyle::State_Open) ? QIcon::On : QIcon::Off;
        // actualSize() can return less than asked, so the layout reserves only what the icon
        // really fills.
        option->decorationSize = option->icon.actualSize(option->decorationSize, mode, state);
        break;
    }
    case QMetaType::QColor: {
        QPixmap pixmap(option->decorationSize);
        pixmap.fill(qvariant_cast<QColor>(icon));
        option->icon = QIcon(pixmap);
        break;
    }
    case QMetaType::QImage: {
        const QImage image = qvariant_cast<QImage>(icon);
        option->icon = QIcon(QPixmap::fromImage(image));
        // Layout sizes are device independent: a 32x32 image with ratio 2 takes 16x16.
        option->decorationSize = image.size() / image.devicePixelRatio();
        break;
    }
    case QMetaType::QPixmap: {
        const QPixmap pixmap = qvariant_cast<QPixmap>(icon);
        option->icon = QIcon(pixmap);
        option->decorationSize = pixmap.size() / pixmap.devicePixelRatio();
        break;
    }
    default:
        break;
    }
}

void KvLocalPlayBackModelDelege::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
}

bool KvLocalPlayBackModelDelege::editorEvent(QEvent *event, QAbstractItemModel *model,
                                             const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!index.isValid() || !model)
        return false;
    const Qt::ItemFlags flags = model->flags(index);
    const QVariant check = index.data(kvTree::LocalPlaybackRole);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled) || !check.isValid())
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // The box is measured on a filled copy, because the style needs the check indicator
        // feature and the icon to place it.
        QStyleOptionViewItem box(option);
        initStyleOption(&box, index);
        const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, option.widget);
        // Only 0 becomes checked; partial (1) and checked (2) both become unchecked.
        if (area.contains(mouse->pos()))
            model->setData(index, check.toInt() == 0 ? Qt::Checked : Qt::Unchecked, kvTree::LocalPlaybackRole);
    } else if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
