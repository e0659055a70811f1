#include "kvTreeModelProxy.h"

#include "kvCustomTreeWidget.h"
#include "kvGroupData.h"
#include "kvTreeDeviceLookup.h"
#include "kvTreeModel.h"

#include <QDateTime>

kvTreeModelProxy::kvTreeModelProxy(bool modelTexts, QObject *parent)
    : QSortFilterProxyModel(parent), m_pattern(filterRegExp()), m_modelTexts(modelTexts)
{
    setDynamicSortFilter(true);
    if (kvTreeModel *tree = kvTreeModel::getGroupModel())
        connect(tree, &kvTreeModel::sendrefreshmodelsig, this, &kvTreeModelProxy::update, Qt::UniqueConnection);
}

void kvTreeModelProxy::installForTreeWidgets()
{
    kvCustomTreeWidget::setProxyFactory([](int filterKind, QObject *parent) -> QSortFilterProxyModel * {
        auto *proxy = new kvTreeModelProxy(true, parent);
        proxy->setRexType(rexType(filterKind));
        return proxy;
    });
}

void kvTreeModelProxy::setSourceModel(QAbstractItemModel *model)
{
    if (sourceModel())
        disconnect(sourceModel(), &QAbstractItemModel::rowsAboutToBeRemoved, this, &kvTreeModelProxy::forgetRows);
    QSortFilterProxyModel::setSourceModel(model);
    if (model)
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &kvTreeModelProxy::forgetRows);
}

// Removed nodes leave the cache, so that a node made later at the same
// address is tested on its own instead of taking a stale answer.
void kvTreeModelProxy::forgetRows(const QModelIndex &parent, int first, int last)
{
    auto *tree = qobject_cast<kvTreeModel *>(sourceModel());
    if (!tree)
        return;
    for (int row = first; row <= last; ++row) {
        if (const kvItemData *node = tree->objectPointFromIndex(tree->index(row, 0, parent)))
            forgetSubtree(node);
    }
}

void kvTreeModelProxy::forgetSubtree(const kvItemData *node)
{
    m_accepted.remove(node);
    for (const kvItemData *child : node->children()) {
        if (child)
            forgetSubtree(child);
    }
}

void kvTreeModelProxy::setRegExp(const QRegExp &pattern) { m_pattern = pattern; }

void kvTreeModelProxy::setRexType(rexType kind) { m_kind = kind; }

void kvTreeModelProxy::updateSoon() { m_statusUpdate.request(); }

void kvTreeModelProxy::update()
{
    m_statusUpdate.answered();
    // As many nodes as the last time, most likely: made room for at once.
    const int nodes = m_accepted.size();
    m_accepted.clear();
    m_accepted.reserve(nodes);
    // Every group tested asks for its device: from one table for the whole re-filter.
    const kvtree::DeviceWalk walk;
    if (auto *tree = qobject_cast<kvTreeModel *>(sourceModel())) {
        if (kvItemData *root = tree->getRoot())
            evaluate(root);
    }
    invalidateFilter();
}

// Children first: a node with an accepted child is accepted without its own
// test, so a group stays while anything below it is shown.
bool kvTreeModelProxy::evaluate(kvItemData *node)
{
    bool anyChild = false;
    for (kvItemData *child : node->children()) {
        if (child && evaluate(child))
            anyChild = true;
    }
    const bool accepted = anyChild || node->compare(m_pattern, m_kind);
    m_accepted.insert(node, accepted);
    return accepted;
}

QVariant kvTreeModelProxy::data(const QModelIndex &index, int role) const
{
    if (!m_modelTexts && (role == Qt::DisplayRole || role == Qt::ToolTipRole)) {
        if (auto *tree = qobject_cast<kvTreeModel *>(sourceModel())) {
            kvItemData *node = tree->objectPointFromIndex(mapToSource(index));
            if (node && node->getTreeItemType() == kvTree::Group)
                return role == Qt::DisplayRole ? node->itemName() : QString();
        }
    }
    return QSortFilterProxyModel::data(index, role);
}

bool kvTreeModelProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    auto *tree = qobject_cast<kvTreeModel *>(sourceModel());
    if (!tree)
        return false;
    kvItemData *node = tree->objectPointFromIndex(tree->index(sourceRow, 0, sourceParent));
    if (!node)
        return false;
    const auto cached = m_accepted.constFind(node);
    if (cached != m_accepted.constEnd())
        return cached.value();
    return node->compare(m_pattern, m_kind);
}

// Inverted on purpose: the trees start with a descending sort indicator, so
// "greater than" here lists names in ascending order.
bool kvTreeModelProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant l = sourceModel()->data(left, Qt::DisplayRole);
    const QVariant r = sourceModel()->data(right, Qt::DisplayRole);
    if (l.userType() == QMetaType::QDateTime)
        return l.toDateTime() < r.toDateTime();
    return QString::compare(l.toString(), r.toString(), Qt::CaseSensitive) > 0;
}
