/*
 * Presents a tree of KvEmap objects to Qt views, finding rows through the child and parent links
 * the maps hold themselves. The root is either the single top row or hidden with its children on
 * top, and index, parent, rowCount and indexFromObject have to agree on which. updateTree asks the
 * e-map model first and relinks the tree only once that accepts, all inside one model reset.
 * m_maps serves lookups by id beside the tree, so adding and deleting must keep both in step.
 */
#include "KvEmapTreeModel.h"

#include "KvEMapsModel.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"

#include <QCursor>
#include <QPixmap>
#include <QToolTip>

KvEmapTreeModel::KvEmapTreeModel(QObject *parent, bool showRoot, KvEMapsModel *maps)
    : QAbstractItemModel(parent), m_showRoot(showRoot), m_model(maps ? maps : Model_ServiceLocator::getEmapmodel())
{
    // Without a model the root stays null and m_maps empty: the tree then reports no rows and
    // updateTree refuses every call.
    if (!m_model)
        return;
    m_maps = m_model->toList();
    m_root = m_model->getRootItemEmap();
    m_maps.insert(m_root->getID(), m_root);
}

QModelIndex KvEmapTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    KvEmap *child = nullptr;
    if (parent.isValid())
        child = static_cast<KvEmap *>(parent.internalPointer())->child(row);
    else if (m_showRoot)
        child = m_root;
    else if (m_root)
        child = m_root->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex KvEmapTreeModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    KvEmap *p = static_cast<KvEmap *>(index.internalPointer())->getParentItem();
    // A child of a hidden root counts as top level. The root's third child is row 2 under an
    // invalid parent when the root is hidden, and row 2 under the root's index when it is shown.
    if (!p || (!m_showRoot && p == m_root))
        return QModelIndex();
    return createIndex(p->row(), 0, p);
}

int KvEmapTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    if (parent.isValid())
        return static_cast<KvEmap *>(parent.internalPointer())->childCount();
    if (m_showRoot)
        return m_root ? 1 : 0;
    return m_root ? m_root->childCount() : 0;
}

int KvEmapTreeModel::columnCount(const QModelIndex &) const { return 1; }

QVariant KvEmapTreeModel::data(const QModelIndex &index, int role) const
{
    KvEmap *map = objectFromIndex(index);
    if (!map)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return map->getItemName();
    case Qt::DecorationRole:
        if (map->getItemType() >= KvEmap::PictureMap && map->getItemType() <= KvEmap::OnlineMapSecond)
            return QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("model/ch_emap")));
        return QVariant();
    case Qt::ToolTipRole:
        // Shown at once at the cursor, also over the decoration.
        QToolTip::showText(QCursor::pos(), map->getItemName());
        return QString();
    default:
        return QVariant();
    }
}

QVariant KvEmapTreeModel::headerData(int, Qt::Orientation, int) const { return QVariant(); }

Qt::ItemFlags KvEmapTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

QModelIndex KvEmapTreeModel::indexFromObject(KvEmap *emap) const
{
    if (!emap)
        return QModelIndex();
    if (!m_showRoot && emap == m_root)
        return QModelIndex();
    return createIndex(emap->row(), 0, emap);
}

KvEmap *KvEmapTreeModel::objectFromIndex(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<KvEmap *>(index.internalPointer()) : nullptr;
}

void KvEmapTreeModel::forget(KvEmap *emap)
{
    for (auto it = m_maps.begin(); it != m_maps.end();) {
        if (it.value() == emap)
            it = m_maps.erase(it);
        else
            ++it;
    }
}

bool KvEmapTreeModel::updateTree(KvEmap *emap, int kind, bool reparent, KvEmap *parent)
{
    if (!emap || !m_model)
        return false;
    beginResetModel();
    switch (kind) {
    case TREE_ADD: {
        KvEmap *target = parent ? parent : m_root;
        if (!m_model->addEmap(emap)) {
            endResetModel();
            return false;
        }
        m_maps.insert(emap->getID(), emap);
        target->appendChild(emap);
        endResetModel();
        // Sent after the reset, so that receivers can already build indexes for the new map.
        emit ChangeCurEmap(emap, false);
        return true;
    }
    case TREE_MODIFY: {
        // The new parent id is set before the e-map model is asked, so that it sees the final
        // state. If it refuses, a map on its way from parent 3 to 5 gets its 3 back.
        const quint64 oldParentId = emap->getParentID();
        if (parent)
            emap->setParentID(parent->getID());
        if (!m_model->modifyEmap(emap)) {
            emap->setParentID(oldParentId);
            endResetModel();
            return false;
        }
        if (reparent) {
            if (KvEmap *old = emap->getParentItem())
                old->killChild(emap);
            if (parent)
                parent->appendChild(emap);
        }
        endResetModel();
        return true;
    }
    case TREE_DELETE: {
        if (!m_model->removeEMap(emap)) {
            endResetModel();
            return false;
        }
        KvEmap *next = nullptr;
        if (KvEmap *p = emap->getParentItem()) {
            // The row is read before the map is unlinked. Deleting row 2 of three leaves two, and
            // min(2, 1) picks row 1; deleting an only child picks the parent.
            const int r = emap->row();
            p->killChild(emap);
            next = p->childCount() > 0 ? p->child(qMin(r, p->childCount() - 1)) : p;
        }
        delGroup(emap);
        forget(emap);
        delete emap;
        emit deleteCurEmap();
        endResetModel();
        if (next)
            emit ChangeCurEmap(next, true);
        return true;
    }
    default:
        endResetModel();
        return false;
    }
}

void KvEmapTreeModel::delGroup(KvEmap *emap)
{
    if (!emap || !m_model)
        return;
    // Children go first, from a list copy, because each recursive call can unlink its map from
    // this one's children. No model signals are sent here, so a caller must wrap the call in a
    // reset as updateTree does.
    const QList<KvEmap *> children = emap->children();
    for (KvEmap *child : children)
        delGroup(child);
    if (m_model->removeEMap(emap)) {
        if (KvEmap *p = emap->getParentItem())
            p->killChild(emap);
        forget(emap);
        delete emap;
    }
}
