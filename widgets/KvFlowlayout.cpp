#include "KvFlowlayout.h"

#include "KvTreeView.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace {
const int kParentHSpacing = 6;
const int kOrphanHSpacing = 20;
const int kVSpacing = 10;
const int kDecorationRole = Qt::UserRole + 2;
} // namespace

KvFlowlayout::KvFlowlayout(QWidget *parent, int margin, int, int)
    : QLayout(parent), m_hSpace(kParentHSpacing), m_vSpace(kVSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

KvFlowlayout::KvFlowlayout(int margin, int, int) : m_hSpace(kOrphanHSpacing), m_vSpace(kVSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

KvFlowlayout::~KvFlowlayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void KvFlowlayout::addItem(QLayoutItem *item) { m_items.append(item); }

QLayoutItem *KvFlowlayout::itemAt(int index) const
{
    return (index >= 0 && index < m_items.size()) ? m_items.at(index) : nullptr;
}

QLayoutItem *KvFlowlayout::takeAt(int index)
{
    return (index >= 0 && index < m_items.size()) ? m_items.takeAt(index) : nullptr;
}

int KvFlowlayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), true); }

void KvFlowlayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

QSize KvFlowlayout::minimumSize() const
{
    QSize size(-1, -1);
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const int m = contentsMargins().left();
    return size + QSize(2 * m, 2 * m);
}

int KvFlowlayout::doLayout(const QRect &rect, bool testOnly) const
{
    int left = 0, top = 0, right = 0, bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    const QRect area = rect.adjusted(left, top, -right, -bottom);
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        const QSize hint = item->sizeHint();
        if (x + hint.width() > area.right() && rowHeight > 0) {
            x = area.x();
            y += rowHeight + m_vSpace;
            rowHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_hSpace;
        rowHeight = qMax(rowHeight, hint.height());
    }
    return y + rowHeight - rect.y() + bottom;
}

void KvItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem copy(option);
    copy.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, copy, index);
}

void KvItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyledItemDelegate::initStyleOption(option, index);
    // Tree models name node colours made for light trees, which cannot be
    // read on the theme's dark panels: a tree's rows take the view's own
    // text colour.
    if (qobject_cast<const QTreeView *>(option->widget))
        kvUseViewTextColour(option);
    if (option->version < 4)
        return;
    option->index = index;
    const QVariant value = index.data(kDecorationRole);
    if (!value.isValid() || value.isNull())
        return;
    option->features |= QStyleOptionViewItem::HasDecoration;
    switch (value.userType()) {
    case QMetaType::QPixmap: {
        const QPixmap pm = value.value<QPixmap>();
        option->icon = QIcon(pm);
        option->decorationSize = pm.size();
        break;
    }
    case QMetaType::QColor: {
        QPixmap pm(option->decorationSize);
        pm.fill(value.value<QColor>());
        option->icon = QIcon(pm);
        break;
    }
    case QMetaType::QIcon: {
        const QIcon icon = value.value<QIcon>();
        option->icon = icon;
        const QIcon::Mode mode = !(option->state & QStyle::State_Enabled) ? QIcon::Disabled
                                 : (option->state & QStyle::State_Selected) ? QIcon::Selected
                                                                            : QIcon::Normal;
        const QIcon::State state = (option->state & QStyle::State_Open) ? QIcon::On : QIcon::Off;
        option->decorationSize = icon.actualSize(option->decorationSize, mode, state);
        break;
    }
    case QMetaType::QImage: {
        const QImage image = value.value<QImage>();
        option->icon = QIcon(QPixmap::fromImage(image));
        option->decorationSize = image.size();
        break;
    }
    default:
        break;
    }
}
