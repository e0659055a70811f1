/*
 * Keeps a map visible when it or a map below it matches the search, using results worked out
 * bottom up and cached by map pointer. A new expression or type reaches cached maps only through
 * update(), which rebuilds the cache and then re-filters.
 */
#include "KvEmapTreeProxy.h"

#include "KvEmap.h"
#include "KvEmapTreeModel.h"

#include <QDateTime>
#include <QWidget>

KvEmapTreeProxy::KvEmapTreeProxy(QWidget *parent) : QSortFilterProxyModel(parent) { setDynamicSortFilter(true); }

void KvEmapTreeProxy::update()
{
    m_cache.clear();
    if (auto *model = qobject_cast<KvEmapTreeModel *>(sourceModel()))
        if (KvEmap *root = model->getRoot())
            updateCompare(root);
    invalidateFilter();
}

bool KvEmapTreeProxy::updateCompare(KvEmap *map)
{
    bool childMatched = false;
    for (int i = 0; i < map->childCount(); ++i)
        childMatched = updateCompare(map->child(i)) || childMatched;
    const bool result = childMatched || map->compare(m_exp, m_type);
    m_cache.insert(map, result);
    return result;
}

QVariant KvEmapTreeProxy::data(const QModelIndex &index, int role) const
{
    return QSortFilterProxyModel::data(index, role);
}

bool KvEmapTreeProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    auto *model = qobject_cast<KvEmapTreeModel *>(sourceModel());
    if (!model)
        return false;
    KvEmap *map = model->objectFromIndex(model->index(sourceRow, 0, sourceParent));
    if (!map)
        return false;
    auto it = m_cache.constFind(map);
    if (it != m_cache.constEnd())
        return it.value();
    // A map not in the cache yet, such as one just added, is judged on its own, without its
    // descendants, until the next update.
    return map->compare(m_exp, m_type);
}

bool KvEmapTreeProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant l = sourceModel()->data(left);
    const QVariant r = sourceModel()->data(right);
    if (l.type() == QVariant::DateTime)
        return l.toDateTime() < r.toDateTime();
    return QString::compare(l.toString(), r.toString()) > 0;
}
