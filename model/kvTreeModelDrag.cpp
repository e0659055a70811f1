// Drag and drop of groups and channels, and the import of groups, devices and channels.
#include "kvTreeModel.h"

#include "DataBaseWrap.h"
#include "QDataBaseEvent.h"
#include "kvTreeEnv.h"

#include <QCoreApplication>
#include <QSet>

namespace {
constexpr quint64 kDeviceRootId = 1;
// Operation code of the import's done event.
constexpr int kImportOperation = 5;

bool isGroupTarget(const kvItemData *node)
{
    const int t = node->getTreeItemType();
    return t == kvTree::DeviceRoot || t == kvTree::CustomRoot || t == kvTree::Group;
}
} // namespace

// ---- moving rows ----

void kvTreeModel::moveNode(kvItemData *node, kvItemData *target, int destRow)
{
    kvItemData *oldParent = node->parentItem();
    if (!oldParent || !target)
        return;
    const int srcRow = oldParent->indexOf(node);
    if (srcRow < 0)
        return;
    destRow = qBound(0, destRow, target->childCount());
    const QModelIndex srcParent = oldParent == m_root ? QModelIndex() : getModelIndex(oldParent);
    const QModelIndex dstParent = target == m_root ? QModelIndex() : getModelIndex(target);
    if (!beginMoveRows(srcParent, srcRow, srcRow, dstParent, destRow))
        return;
    oldParent->removeAt(srcRow);
    const int insertRow = (oldParent == target && destRow > srcRow) ? destRow - 1 : destRow;
    target->insertChild(node, insertRow);
    node->setModelIndex(QModelIndex());
    endMoveRows();
}

void kvTreeModel::moveAfter(kvItemData *node, kvItemData *target)
{
    kvItemData *targetParent = target->parentItem();
    if (!targetParent)
        return;
    moveNode(node, targetParent, targetParent->indexOf(target) + 1);
}

// Writes the node's new parent group; on failure the old one is put back.
bool kvTreeModel::storeNodeParent(kvItemData *node, quint64 newParent)
{
    if (auto *g = qobject_cast<kvGroupData *>(node)) {
        const quint64 old = g->getParentID();
        g->setParentID(newParent);
        if (modGroup(g))
            return true;
        g->setParentID(old);
        return false;
    }
    if (auto *c = qobject_cast<kvChannelData *>(node)) {
        const quint64 old = c->getGroupID();
        c->setGroupID(newParent);
        if (modChannel(c))
            return true;
        c->setGroupID(old);
        return false;
    }
    return false;
}

void kvTreeModel::dragInModRes(QModelIndex source, QModelIndex target)
{
    kvItemData *node = objectPointFromIndex(source);
    kvItemData *tgt = objectPointFromIndex(target);
    if (!node || !tgt || !node->parentItem() || node == tgt)
        return;
    if (!containsNode(node) || !containsNode(tgt))
        return;
    const int type = node->getTreeItemType();
    const bool toChannel = tgt->getTreeItemType() == kvTree::Channel;
    // A group is never moved below itself.
    if (type == kvTree::Group && nodeInSubtree(tgt, node))
        return;

    if ((type == kvTree::Group || type == kvTree::Channel) && !toChannel && isGroupTarget(tgt)) {
        const bool sameParent = node->parentItem() == tgt;
        if (!storeNodeParent(node, tgt->getID()))
            return;
        if (sameParent && tgt->indexOf(node) == 0)
            return;
        moveNode(node, tgt, 0);
        return;
    }
    if ((type == kvTree::Group || type == kvTree::Channel) && toChannel) {
        auto *tch = qobject_cast<kvChannelData *>(tgt);
        kvItemData *tParent = tgt->parentItem();
        if (!tch || !tParent)
            return;
        const bool sameParent = node->parentItem() == tParent;
        if (!storeNodeParent(node, tch->getGroupID()))
            return;
        const int r1 = node->parentItem()->indexOf(node);
        const int r2 = tParent->indexOf(tgt);
        if (sameParent && (r2 == r1 || r2 == r1 - 1))
            return;
        moveAfter(node, tgt);
    }
}

void kvTreeModel::dragItemRes(QModelIndex source, QModelIndex target)
{
    kvItemData *node = objectPointFromIndex(source);
    kvItemData *tgt = objectPointFromIndex(target);
    if (!node || !tgt || !node->parentItem() || node == tgt)
        return;
    if (!containsNode(node) || !containsNode(tgt))
        return;
    const int type = node->getTreeItemType();
    const bool toChannel = tgt->getTreeItemType() == kvTree::Channel;

    if (type == kvTree::Group && !toChannel && isGroupTarget(tgt)) {
        if (nodeInSubtree(tgt, node))
            return;
        if (!storeNodeParent(node, tgt->getID()))
            return;
        const int pos = tgt->searchInsertPos(node);
        if (node->parentItem() == tgt) {
            const int row = tgt->indexOf(node);
            if (pos == row || pos == row + 1)
                return;
        }
        moveNode(node, tgt, pos);
        return;
    }
    if (type == kvTree::Channel && !toChannel && isGroupTarget(tgt)) {
        const bool sameParent = node->parentItem() == tgt;
        if (!storeNodeParent(node, tgt->getID()))
            return;
        if (sameParent && tgt->indexOf(node) == 0)
            return;
        moveNode(node, tgt, 0);
        return;
    }
    if (type == kvTree::Channel && toChannel) {
        auto *tch = qobject_cast<kvChannelData *>(tgt);
        kvItemData *tParent = tgt->parentItem();
        if (!tch || !tParent)
            return;
        const bool sameParent = node->parentItem() == tParent;
        if (!storeNodeParent(node, tch->getGroupID()))
            return;
        if (sameParent && tParent->indexOf(node) == tParent->indexOf(tgt) + 1)
            return;
        moveAfter(node, tgt);
    }
}

// ---- import ----

void kvTreeModel::importDev()
{
    QPointer<kvTreeModel> guard(this);
    kvTreeEnv::instance()->postJob(QStringLiteral("base"), [guard](kvDataBase *db) {
        if (!guard)
            return;
        bool stored = false;
        if (db) {
            const bool begun = db->beginTransaction();
            guard->importRecursiveGroup(kDeviceRootId, kDeviceRootId, db);
            guard->importRecursiveDevice(db);
            guard->importGroupChannel(db);
            stored = db->commitOrUndo(begun);
        }
        // The import is told, and its devices shown and logged in, only once
        // it is on disk: a commit that failed (a busy or full base.db) stored
        // none of it, and none of it would be there at the next start.
        if (!stored)
            guard->rejectImport();
        QCoreApplication::postEvent(guard, new QDataBaseEvent(kvevent::GroupImportDone, kImportOperation, stored, nullptr));
    });
}

void kvTreeModel::rejectImport()
{
    kvTreeEnv *env = kvTreeEnv::instance();
    for (kvGroupData *g : qAsConst(m_importGroups))
        m_importRejected.append(g);
    for (DeviceIteminfo *dev : qAsConst(m_importDevices))
        m_importRejected.append(env->deviceObject(dev));
    for (kvChannelData *ch : qAsConst(m_importChannels))
        m_importRejected.append(ch);
    m_importGroups.clear();
    m_importDevices.clear();
    m_importChannels.clear();
}

void kvTreeModel::importRecursiveGroup(quint64 oldParent, quint64 newParent, kvDataBase *db)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    const bool top = oldParent == kDeviceRootId && newParent == kDeviceRootId && m_translation.isEmpty();
    for (auto it = m_importGroups.constBegin(); it != m_importGroups.constEnd(); ++it) {
        kvGroupData *g = it.value();
        // A group already stored carries its new IDs, which may equal an old one.
        if (!g || m_translation.contains(qint64(it.key())) || g->getParentID() != oldParent)
            continue;
        const quint64 oldId = it.key();
        g->setParentID(newParent);
        if (!env->dbAddGroupOn(*g, db))
            continue;
        m_translation.insert(qint64(oldId), Translation{g->getID(), 0});
        importRecursiveGroup(oldId, g->getID(), db);
    }
    if (!top)
        return;
    // Groups that were not stored (no path to the top, or a failed insert) stay out of the tree.
    QMap<quint64, kvGroupData *> stored;
    for (auto it = m_importGroups.constBegin(); it != m_importGroups.constEnd(); ++it) {
        if (!it.value())
            continue;
        if (m_translation.contains(qint64(it.key())))
            stored.insert(it.key(), it.value());
        else
            m_importRejected.append(it.value());
    }
    m_importGroups = stored;
}

void kvTreeModel::importRecursiveDevice(kvDataBase *db)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    QMap<quint64, DeviceIteminfo *> stored;
    for (auto it = m_importDevices.constBegin(); it != m_importDevices.constEnd(); ++it) {
        DeviceIteminfo *dev = it.value();
        if (!dev)
            continue;
        const qint64 oldGroup = qint64(env->deviceGroupId(dev));
        if (!m_translation.contains(oldGroup)) {
            m_importRejected.append(env->deviceObject(dev));
            continue;
        }
        env->setDeviceGroupId(dev, m_translation.value(oldGroup).groupId);
        if (!env->insertDeviceRow(dev, db)) {
            m_importRejected.append(env->deviceObject(dev));
            continue;
        }
        m_translation[oldGroup].deviceId = env->deviceId(dev);
        stored.insert(it.key(), dev);
    }
    m_importDevices = stored;
}

void kvTreeModel::importGroupChannel(kvDataBase *db)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    QMap<quint64, kvChannelData *> stored;
    for (auto it = m_importChannels.constBegin(); it != m_importChannels.constEnd(); ++it) {
        kvChannelData *ch = it.value();
        if (!ch)
            continue;
        const Translation tr = m_translation.value(qint64(ch->getGroupID()));
        if (!m_translation.contains(qint64(ch->getGroupID())) || tr.deviceId == 0) {
            m_importRejected.append(ch);
            continue;
        }
        ch->setGroupID(tr.groupId);
        ch->setDeviceID(tr.deviceId);
        if (!env->dbAddChannelOn(*ch, db)) {
            m_importRejected.append(ch);
            continue;
        }
        env->insertChannelRights(*ch, db);
        stored.insert(ch->getID(), ch);
    }
    m_importChannels = stored;
}

void kvTreeModel::impModelData()
{
    kvTreeEnv *env = kvTreeEnv::instance();
    copyGroupData(m_importGroups, false);
    const int n = m_importDevices.size();
    const QList<DeviceIteminfo *> devices = m_importDevices.values();
    m_importDevices.clear();
    for (DeviceIteminfo *dev : devices)
        env->addImportedDevice(dev, n <= kImportLoginLimit);
    env->sortDevices();
    insertGroupAndChsData(m_importGroups, true);
    if (n > kImportLoginLimit)
        env->startStaggeredLogin();
    clearImportData();
    for (QObject *o : qAsConst(m_importRejected))
        if (o)
            o->deleteLater();
    m_importRejected.clear();
}

void kvTreeModel::clearImportData()
{
    m_translation.clear();
    m_importGroups.clear();
    m_importChannels.clear();
    m_importDevices.clear();
}

void kvTreeModel::updatatoGroup(kvGroupData *group)
{
    if (!group)
        return;
    m_groups.insert(group->getID(), group);
    kvGroupData *parent = m_groups.value(group->getParentID(), nullptr);
    if (parent && parent != group)
        addChild(parent, group);
}
