#include "KvRoleCheckDelegate.h"

#include "kvItemData.h"
#include "kvTreeTextColour.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>

namespace {
constexpr int kMaxCheckState = Qt::Checked;
} // namespace

KvRoleCheckDelegate::KvRoleCheckDelegate(int role, QObject *parent) : QStyledItemDelegate(parent), m_role(role) {}

void KvRoleCheckDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    if (!index.isValid() || !index.model())
        return;
    const QVariant value = index.data(m_role);
    if (value.isValid() && !value.isNull() && value.toString() != QLatin1String(kvTree::kUnShowCheckBox)) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = Qt::CheckState(value.toInt());
    }
    QStyledItemDelegate::initStyleOption(option, index);
    kvTree::useThemeTextColour(option);
}

void KvRoleCheckDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem copy(option);
    copy.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, copy, index);
}

// Toggles on the press (and on a double click, so a double click leaves the
// state as it was); the release is consumed; a stored state above checked is
// never changed.
bool KvRoleCheckDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (!index.isValid() || !model)
        return false;
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(option.state & QStyle::State_Enabled) || !(flags & Qt::ItemIsEnabled))
        return false;
    const QVariant value = index.data(m_role);
    if (!value.isValid() || value.toString() == QLatin1String(kvTree::kUnShowCheckBox))
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return true;
    QStyleOptionViewItem copy(option);
    initStyleOption(&copy, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &copy, widget);
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !box.contains(mouse->localPos().toPoint()))
        return false;
    if (type == QEvent::MouseButtonRelease)
        return true;
    const int state = value.toInt();
    if (state > kMaxCheckState)
        return true;
    const int next = state == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    model->setData(index, next, m_role);
    emit checkToggled();
    return true;
}

namespace {

kvdevices::TreeDelegateFactory &installedFactory(kvdevices::CheckTree tree)
{
    static kvdevices::TreeDelegateFactory customGroupSource;
    static kvdevices::TreeDelegateFactory importChannelsSource;
    return tree == kvdevices::CheckTree::CustomGroupSource ? customGroupSource : importChannelsSource;
}

int standInRole(kvdevices::CheckTree tree)
{
    return tree == kvdevices::CheckTree::CustomGroupSource ? kvTree::CustomGroupRole : kvTree::PlaybackRole;
}

} // namespace

void kvdevices::setCheckDelegateFactory(CheckTree tree, TreeDelegateFactory factory)
{
    installedFactory(tree) = std::move(factory);
}

QStyledItemDelegate *kvdevices::makeCheckDelegate(CheckTree tree, QAbstractItemView *view)
{
    if (const TreeDelegateFactory &installed = installedFactory(tree))
        return installed(view);
    auto *delegate = new KvRoleCheckDelegate(standInRole(tree), view);
    if (view)
        QObject::connect(delegate, &KvRoleCheckDelegate::checkToggled, view->viewport(),
                         [view] { view->viewport()->update(); });
    return delegate;
}
