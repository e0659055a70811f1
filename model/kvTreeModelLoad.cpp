// Loading and editing of groups and channels, and the channel collections.
#include "kvTreeModel.h"

#include "kvTreeDeviceLookup.h"
#include "kvTreeEnv.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSet>

#include <algorithm>

namespace {
// Stored groups with fixed IDs.
constexpr quint64 kDeviceRootId = 1;
constexpr quint64 kCustomRootId = 2;
// String ids of the two root names.
constexpr int kCustomRootText = 1721;
constexpr int kTolvaDeviceRootText = 2624;
// Stream type of a channel of the source tree.
constexpr qint64 kSourceStreamType = 1;

// Enters the group at the end of its parent's list; sortByName puts the
// lists in order afterwards.
QList<kvGroupData *> *enterChild(QHash<quint64, QList<kvGroupData *> *> &hash, kvGroupData *group)
{
    QList<kvGroupData *> *&list = hash[group->getParentID()];
    if (!list)
        list = new QList<kvGroupData *>;
    list->append(group);
    return list;
}

// Name order (QString less-than); equal names keep the order they came in,
// as entering each group before the first name that sorts after its own does.
void sortByName(QList<kvGroupData *> &list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const kvGroupData *a, const kvGroupData *b) { return a->itemName() < b->itemName(); });
}
} // namespace

// ---- loading ----

void kvTreeModel::InitData(QObject *receiver)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    qDeleteAll(m_loadedGroups);
    m_loadedGroups.clear();
    m_groups.clear();
    for (QList<kvGroupData *> *list : qAsConst(m_childrenByParent))
        delete list;
    m_childrenByParent.clear();
    env->loadGroups(m_loadedGroups, receiver);
    qDeleteAll(m_loadedChannels);
    m_loadedChannels.clear();
    m_loadedByDevice.clear();
    m_channels.clear();
    m_channelsByDevice.clear();
    env->loadChannels(m_loadedChannels, m_loadedByDevice, receiver);
}

void kvTreeModel::copyGroupData(bool)
{
    // The loaded rows become group nodes made on this thread.
    QMap<quint64, kvGroupData *> groups;
    const QMap<quint64, KvGroupRecord *> loaded = m_loadedGroups;
    m_loadedGroups.clear();
    for (KvGroupRecord *row : loaded) {
        auto *g = new kvGroupData;
        g->setID(row->m_id);
        g->setParentID(row->m_parentId);
        g->setTreeItemName(row->m_name);
        g->setGroupType(row->m_groupType);
        delete row;
        // The rows come in ID order: each goes in at the end without a search.
        groups.insert(groups.cend(), g->getID(), g);
    }
    copyGroupData(groups, false);
    m_groups = groups;
}

void kvTreeModel::copyGroupData(QMap<quint64, kvGroupData *> &groups, bool copy)
{
    const QMap<quint64, kvGroupData *> taken = groups;
    groups.clear();
    QSet<QList<kvGroupData *> *> entered;
    for (kvGroupData *g : taken) {
        kvGroupData *node = g;
        if (copy) {
            node = new kvGroupData;
            node->setID(g->getID());
            node->setParentID(g->getParentID());
            node->setTreeItemName(g->itemName());
            node->setGroupType(g->getGroupType());
            delete g;
        }
        groups.insert(groups.cend(), node->getID(), node);
        entered.insert(enterChild(m_childrenByParent, node));
    }
    for (QList<kvGroupData *> *list : qAsConst(entered))
        sortByName(*list);
}

void kvTreeModel::copyChannelData()
{
    QElapsedTimer timer;
    timer.start();
    const QMap<quint64, KvChannelRecord *> loaded = m_loadedChannels;
    m_loadedChannels.clear();
    m_loadedByDevice.clear();
    m_channelsByDevice.clear();
    for (KvChannelRecord *row : loaded) {
        auto *ch = new kvChannelData;
        ch->setID(row->m_id);
        ch->setGroupID(row->m_groupId);
        ch->setDeviceID(row->m_deviceId);
        ch->setNO(row->m_no);
        ch->setTreeItemName(row->m_name);
        ch->m_streamType = row->m_streamType;
        ch->setReserve2(row->m_reserve2);
        // Kept from the row: a copy that started false would clear the stored flag at its next write.
        ch->setHasRecord(row->m_hasRecord);
        ch->m_previewFishEyeMode = row->m_previewFishEyeMode;
        ch->m_playBackEyeMode = row->m_playBackEyeMode;
        ch->m_localPlayBackEyeMode = row->m_localPlayBackEyeMode;
        delete row;
        // In ID order, as the rows come: at the end without a search.
        m_channels.insert(m_channels.cend(), ch->getID(), ch);
        UpdateDevChannelMap(ch, true);
    }
    qDebug() << "DB_OPERT_CHANNEL copy :" << timer.elapsed();
}

void kvTreeModel::initModel()
{
    kvTreeEnv *env = kvTreeEnv::instance();
    kvGroupData *deviceRoot = m_groups.value(kDeviceRootId, nullptr);
    if (!deviceRoot)
        return;
    if (env->editions().tolva)
        deviceRoot->setTreeItemName(env->text(kTolvaDeviceRootText));
    deviceRoot->setTreeItemType(kvTree::DeviceRoot);
    deviceRoot->setStatus(0);
    deviceRoot->faceCapable = true;
    deviceRoot->humanVehicleCapable = true;
    InitRootChild(deviceRoot);

    kvGroupData *customRoot = m_groups.value(kCustomRootId, nullptr);
    if (!customRoot)
        return;
    customRoot->setTreeItemName(env->text(kCustomRootText));
    customRoot->setTreeItemType(kvTree::CustomRoot);
    customRoot->setStatus(0);
    customRoot->faceCapable = true;
    m_customRoot = customRoot;
    InitRootChild(customRoot);

    insertGroupAndChsData(m_groups, false);
    m_treePending = false;
}

void kvTreeModel::insertGroupAndChsData(QMap<quint64, kvGroupData *> &groups, bool import)
{
    // Every group placed asks for its device: from one table for the whole placement.
    const kvtree::DeviceWalk walk;
    // An import holds no roots: its top groups hang below the tree's roots.
    kvGroupData *deviceRoot = groups.value(kDeviceRootId, nullptr);
    kvGroupData *customRoot = groups.value(kCustomRootId, nullptr);
    if (import) {
        if (!deviceRoot)
            deviceRoot = m_groups.value(kDeviceRootId, nullptr);
        if (!customRoot)
            customRoot = m_groups.value(kCustomRootId, nullptr);
    }
    // The channels by group, each in ID order, taken once instead of walking
    // every channel for every group.
    m_channelsByGroup.clear();
    for (kvChannelData *ch : import ? m_importChannels : m_channels)
        if (ch)
            m_channelsByGroup[ch->getGroupID()].append(ch);
    m_channelsByGroupValid = true;
    if (deviceRoot)
        recursionAddGroup(deviceRoot, import);
    if (customRoot)
        recursionAddGroup(customRoot, import);
    m_channelsByGroupValid = false;
    m_channelsByGroup.clear();
    for (QList<kvGroupData *> *list : qAsConst(m_childrenByParent))
        delete list;
    m_childrenByParent.clear();
    emit sendrefreshmodelsig();
}

void kvTreeModel::recursionAddGroup(kvGroupData *group, bool import)
{
    if (!group)
        return;
    kvTreeEnv *env = kvTreeEnv::instance();
    const QList<kvGroupData *> *list = m_childrenByParent.value(group->getID(), nullptr);
    if (!list)
        return;
    const QList<kvGroupData *> children = *list;
    for (kvGroupData *child : children) {
        if (child == group)
            continue;
        if (env->hasDeviceModel()) {
            DeviceIteminfo *dev = env->deviceByGroupId(child->getID());
            if (!dev || env->isOnlineDev(dev))
                child->setStatus(0);
        }
        if (import)
            m_groups.insert(child->getID(), child);
        addChild(group, child);
        recursionAddGroup(child, import);
        insertChannelData(child, import);
    }
}

void kvTreeModel::insertChannelData(kvGroupData *group, bool import)
{
    if (!group)
        return;
    QList<kvChannelData *> placed;
    if (m_channelsByGroupValid) {
        placed = m_channelsByGroup.take(group->getID());
    } else {
        for (kvChannelData *ch : import ? m_importChannels : m_channels)
            if (ch && ch->getGroupID() == group->getID())
                placed.append(ch);
    }
    for (kvChannelData *ch : qAsConst(placed)) {
        addChild(group, ch);
        if (import)
            UpdateChannelList(ch, true);
    }
}

void kvTreeModel::initDeviceModel()
{
    // Before new channels come: none may take the address of a deleted one.
    dropGoneDeviceChannels();
    kvTreeEnv *env = kvTreeEnv::instance();
    for (DeviceIteminfo *dev : env->devices()) {
        const quint64 devId = env->deviceId(dev);
        if (m_deviceNodes.contains(devId))
            continue;
        auto *node = new kvGroupData;
        node->setTreeItemType(kvTree::SourceDevice);
        node->setID(devId);
        node->setParentID(0);
        node->setTreeItemName(env->deviceName(dev));
        m_deviceNodes.insert(devId, node);
        addDeviceChild(node, m_root);

        QList<kvItemData *> children;
        const int count = env->channelCount(dev);
        for (int i = 0; i < count; ++i) {
            auto *ch = new kvChannelData;
            ch->setTreeItemType(kvTree::SourceChannel);
            ch->setDeviceID(devId);
            ch->setNO(quint64(i));
            ch->setStreamType(kSourceStreamType);
            ch->setTreeItemName(env->channelDefaultName(ch));
            ch->setDevName(env->deviceName(dev));
            QList<kvChannelData *> placed;
            getChsForDev(devId, placed, i, EveryChannel);
            if (!placed.isEmpty())
                ch->setOnline(placed.first()->getOnline());
            m_deviceChannels.append(ch);
            children.append(ch);
        }
        addDeviceChild(children, node);
    }
}

// ---- editing ----

bool kvTreeModel::addGroup(kvGroupData *group, bool write)
{
    if (!group)
        return false;
    kvTreeEnv *env = kvTreeEnv::instance();
    if (write && !env->dbAddGroup(*group))
        return false;
    m_groups.insert(group->getID(), group);
    m_subGroupsForDeletionMade = false;
    if (kvGroupData *parent = m_groups.value(group->getParentID(), nullptr); parent && parent != group)
        addChild(parent, group);
    env->logGroup(kvTreeEnv::LogAdd, group);
    return true;
}

void kvTreeModel::delGroup(quint64 id)
{
    kvTreeEnv::instance()->dbDelGroup(id);
    delGroup(id, true);
}

void kvTreeModel::delGroup(quint64 id, bool)
{
    kvGroupData *group = m_groups.value(id, nullptr);
    if (!group)
        return;
    kvTreeEnv::instance()->logGroup(kvTreeEnv::LogDel, group);
    // Channels still below the group leave the maps before they are deleted with it.
    const QList<kvChannelData *> below = getAllChannel(group, -1);
    for (kvChannelData *ch : below) {
        removeFromSelectionLists(ch);
        m_channels.remove(ch->getID());
        UpdateDevChannelMap(ch, false);
    }
    // Sub-groups go with the group: none of them may stay findable by ID.
    QList<kvItemData *> pending{group};
    while (!pending.isEmpty()) {
        kvItemData *n = pending.takeFirst();
        if (auto *g = qobject_cast<kvGroupData *>(n))
            forgetGroup(g);
        pending += n->children();
    }
    if (group->parent())
        delChild(group, false);
    m_groups.remove(id);
    delete group;
}

bool kvTreeModel::addChannel(kvChannelData *channel, bool write)
{
    if (!channel)
        return false;
    kvTreeEnv *env = kvTreeEnv::instance();
    if (write && !env->dbAddChannel(*channel))
        return false;
    kvGroupData *group = m_groups.value(channel->getGroupID(), nullptr);
    if (!group)
        return false;
    addChild(group, channel);
    UpdateChannelList(channel, true);
    env->logChannel(kvTreeEnv::LogAdd, channel);
    return true;
}

void kvTreeModel::addChannel(const QList<kvChannelData *> &channels)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    for (kvChannelData *ch : channels) {
        if (!ch)
            continue;
        kvGroupData *group = m_groups.value(ch->getGroupID(), nullptr);
        if (!group)
            continue;
        addChild(group, ch);
        UpdateChannelList(ch, true);
        env->logChannel(kvTreeEnv::LogAdd, ch);
    }
}

void kvTreeModel::UpdateChannelList(kvChannelData *channel, bool add)
{
    if (!channel)
        return;
    if (add)
        m_channels.insert(channel->getID(), channel);
    else if (m_channels.value(channel->getID()) == channel)
        m_channels.remove(channel->getID());
    UpdateDevChannelMap(channel, add);
}

void kvTreeModel::UpdateDevChannelMap(kvChannelData *channel, bool add)
{
    if (!channel)
        return;
    const quint64 dev = channel->getDeviceID();
    const quint64 no = channel->getNO();
    // Changed in place: a copy of the device's map at every change would cost
    // its channels each time.
    auto entry = m_channelsByDevice.find(dev);
    if (entry == m_channelsByDevice.end()) {
        if (!add)
            return;
        entry = m_channelsByDevice.insert(dev, QMultiMap<quint64, kvChannelData *>());
    }
    QMultiMap<quint64, kvChannelData *> &inner = entry.value();
    if (add) {
        bool present = false;
        for (auto it = inner.constFind(no); it != inner.constEnd() && it.key() == no; ++it)
            if (it.value() && it.value()->getID() == channel->getID())
                present = true;
        if (!present)
            inner.insert(no, channel);
    } else {
        inner.remove(no, channel);
    }
    if (inner.isEmpty())
        m_channelsByDevice.erase(entry);
}

std::array<QList<kvChannelData *> *, 13> kvTreeModel::selectionLists()
{
    return {&m_playbackList, &m_faceDevList, &m_attendanceList, &m_repeatVisitorsList, &m_faceStatisticsList,
            &m_streamList, &m_localPlaybackList, &m_hvDevList, &m_logSearchList, &m_licensePlateList, &m_smartList,
            &m_eventList, &m_backupList};
}

void kvTreeModel::removeFromSelectionLists(const QSet<const kvChannelData *> &channels)
{
    if (channels.isEmpty())
        return;
    for (QList<kvChannelData *> *list : selectionLists())
        if (!list->isEmpty())
            list->erase(std::remove_if(list->begin(), list->end(),
                                       [&channels](const kvChannelData *ch) { return channels.contains(ch); }),
                        list->end());
}

void kvTreeModel::removeFromSelectionLists(kvChannelData *channel)
{
    for (QList<kvChannelData *> *list : selectionLists())
        list->removeAll(channel);
}

void kvTreeModel::removeChannelNode(kvChannelData *channel)
{
    if (m_channels.value(channel->getID()) == channel)
        m_channels.remove(channel->getID());
    UpdateDevChannelMap(channel, false);
    if (channel->parent()) {
        delChild(channel, true);
    } else {
        delete channel;
    }
}

void kvTreeModel::delChannel(quint64 id)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    emit deleteItemForhotSpotDeleted(0, id);
    env->dbDelChannel(id);
    kvChannelData *ch = m_channels.value(id, nullptr);
    if (!ch)
        return;
    env->logChannel(kvTreeEnv::LogDel, ch);
    if (DeviceIteminfo *dev = ch->getDevice()) {
        env->releaseChannel(dev, ch->getNO());
        env->alarmForgetChannel(ch);
    }
    // Every list, so that no page keeps a pointer to the deleted node.
    removeFromSelectionLists(ch);
    env->stopLocalRecord(ch);
    removeChannelNode(ch);
}

void kvTreeModel::delChannels(QList<quint64> ids, QObject *receiver)
{
    delChannelRows(ids, receiver, false);
}

void kvTreeModel::delChannelsBindInfo(QList<quint64> ids, QObject *receiver)
{
    delChannelRows(ids, receiver, true);
}

void kvTreeModel::delChannelRows(const QList<quint64> &ids, QObject *receiver, bool releaseBinding)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    emit deleteItemForhotSpotDeleted(2, 1);
    env->dbDelChannels(ids, receiver);
    for (quint64 id : ids) {
        kvChannelData *ch = m_channels.value(id, nullptr);
        if (!ch)
            continue;
        env->logChannel(kvTreeEnv::LogDel, ch);
        if (releaseBinding) {
            if (DeviceIteminfo *dev = ch->getDevice())
                env->releaseChannel(dev, ch->getNO());
        }
        // The pages' lists must not keep the deleted node either.
        removeFromSelectionLists(ch);
        removeChannelNode(ch);
    }
}

QMap<int, bool> kvTreeModel::updateChannels(quint64 deviceId, int count)
{
    QMap<int, bool> kept;
    QList<kvChannelData *> placed;
    getChsForDev(deviceId, placed, -1, EveryChannel);
    QList<quint64> doomed;
    for (kvChannelData *ch : qAsConst(placed)) {
        if (ch->getNO() < quint64(qMax(count, 0)))
            kept.insert(int(ch->getNO()), true);
        else
            doomed.append(ch->getID());
    }
    for (quint64 id : qAsConst(doomed))
        delChannel(id);
    return kept;
}

void kvTreeModel::Synctogroup(quint64 deviceId)
{
    // The device's channels are its node's children; the list drops them at
    // its next use, in one pass for every device deleted meanwhile (a search
    // of the whole list for each channel made deleting a site's devices cost
    // its channels squared).
    QList<kvChannelData *> gone;
    if (kvGroupData *node = m_deviceNodes.value(deviceId, nullptr)) {
        for (kvItemData *child : node->children())
            if (auto *ch = qobject_cast<kvChannelData *>(child); ch && ch->getDeviceID() == deviceId)
                gone.append(ch);
    } else {
        for (kvChannelData *ch : qAsConst(m_deviceChannels))
            if (ch->getDeviceID() == deviceId)
                gone.append(ch);
    }
    for (kvChannelData *ch : qAsConst(gone)) {
        m_deviceChannelsGone.insert(ch);
        delChild(ch, true);
    }
    if (kvGroupData *node = m_deviceNodes.value(deviceId, nullptr)) {
        m_deviceNodes.remove(deviceId);
        delgroupdevice(node, true);
    }
}

void kvTreeModel::dropGoneDeviceChannels() const
{
    if (m_deviceChannelsGone.isEmpty())
        return;
    // Only the addresses are compared: the nodes were deleted.
    QList<kvChannelData *> kept;
    kept.reserve(m_deviceChannels.size());
    for (kvChannelData *ch : qAsConst(m_deviceChannels))
        if (!m_deviceChannelsGone.contains(ch))
            kept.append(ch);
    m_deviceChannels = kept;
    m_deviceChannelsGone.clear();
}

const QList<kvChannelData *> &kvTreeModel::deviceChannels() const
{
    dropGoneDeviceChannels();
    return m_deviceChannels;
}

QList<kvChannelData *> kvTreeModel::channelsOfDevice(quint64 deviceId) const
{
    QList<kvChannelData *> out;
    const auto entry = m_channelsByDevice.constFind(deviceId);
    if (entry == m_channelsByDevice.cend())
        return out;
    for (kvChannelData *ch : entry.value())
        if (ch && m_channels.value(ch->getID()) == ch)
            out.append(ch);
    std::sort(out.begin(), out.end(), [](const kvChannelData *a, const kvChannelData *b) { return a->getID() < b->getID(); });
    return out;
}

void kvTreeModel::updateChkchs(quint64 deviceId)
{
    const QList<kvChannelData *> channels = channelsOfDevice(deviceId);
    removeFromSelectionLists(QSet<const kvChannelData *>(channels.cbegin(), channels.cend()));
}

void kvTreeModel::beginDeviceDeletion() { ++m_deviceDeletionDepth; }

void kvTreeModel::endDeviceDeletion()
{
    if (m_deviceDeletionDepth == 0 || --m_deviceDeletionDepth > 0)
        return;
    m_subGroupsForDeletion.clear();
    m_subGroupsForDeletionMade = false;
    if (m_recordTicksDue) {
        m_recordTicksDue = false;
        updateTreeForLocalRecordStategyID(m_curLocalRecordStrategyId);
    }
}

void kvTreeModel::recordTicksAfterDeletion()
{
    if (m_deviceDeletionDepth > 0)
        m_recordTicksDue = true;
    else
        updateTreeForLocalRecordStategyID(m_curLocalRecordStrategyId);
}

void kvTreeModel::delChnByGroupID(QList<quint64> &ids, const QList<quint64> &groupIds)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    const QSet<quint64> groups(groupIds.cbegin(), groupIds.cend());
    QList<kvChannelData *> doomed;
    for (kvChannelData *ch : qAsConst(m_channels))
        if (groups.contains(ch->getGroupID()))
            doomed.append(ch);
    // All lists: a deleted placement must not stay selected anywhere.
    removeFromSelectionLists(QSet<const kvChannelData *>(doomed.cbegin(), doomed.cend()));
    for (kvChannelData *ch : qAsConst(doomed)) {
        env->stopLocalRecord(ch);
        ids.append(ch->getID());
        env->logChannel(kvTreeEnv::LogDel, ch);
        env->dropDeviceTableChannel(ch);
        removeChannelNode(ch);
    }
    emit deleteItemForhotSpotDeleted(1, 1);
    recordTicksAfterDeletion();
}

void kvTreeModel::delChnByDevID(quint64 deviceId, QList<quint64> &ids)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    QList<kvChannelData *> doomed = channelsOfDevice(deviceId);
    doomed.erase(std::remove_if(doomed.begin(), doomed.end(),
                                [](const kvChannelData *ch) { return ch->isSwitchChannel() || ch->isInitChannel(); }),
                 doomed.end());
    removeFromSelectionLists(QSet<const kvChannelData *>(doomed.cbegin(), doomed.cend()));
    for (kvChannelData *ch : qAsConst(doomed)) {
        env->stopLocalRecord(ch);
        ids.append(ch->getID());
        env->logChannel(kvTreeEnv::LogDel, ch);
        env->dropDeviceTableChannel(ch);
        emit delDevByIDSig(deviceId);
        removeChannelNode(ch);
    }
    recordTicksAfterDeletion();
}

void kvTreeModel::DelFaceIDAndHVCheckLs(kvChannelData *channel)
{
    m_faceDevList.removeAll(channel);
    m_hvDevList.removeAll(channel);
    m_logSearchList.removeAll(channel);
}

void kvTreeModel::updateTreeForLocalRecordStategyID(qint64 strategyId)
{
    if (kvItemData *deviceRoot = m_root->childAt(0)) {
        deviceRoot->setCheckState(kvTree::LocalRecordRole, Qt::Unchecked);
        updateChildChkStateForLocalRecord(deviceRoot, false);
    }
    m_curLocalRecordStrategyId = strategyId;
    const QMap<quint64, kvChannelData *> all = m_channels;
    for (kvChannelData *ch : all) {
        if (qint64(ch->getLocalRecordStrategyID()) == strategyId && strategyId != -1) {
            const QModelIndex idx = getModelIndex(ch);
            if (idx.isValid())
                setData(idx, int(Qt::Checked), kvTree::LocalRecordRole);
            else
                ch->setCheckState(kvTree::LocalRecordRole, Qt::Checked);
        }
    }
}

// ---- collecting ----

void kvTreeModel::getChsForDev(quint64 deviceId, QList<kvChannelData *> &out, int no, int kind)
{
    if (!m_channelsByDevice.contains(deviceId) || kind > EveryChannel || kind < 0)
        return;
    const QMultiMap<quint64, kvChannelData *> inner = m_channelsByDevice.value(deviceId);
    const QList<kvChannelData *> nodes = no == -1 ? inner.values() : inner.values(quint64(no));
    for (kvChannelData *ch : nodes) {
        if (!ch)
            continue;
        if (kind != EveryChannel && (ch->isSwitchChannel() || ch->isInitChannel()))
            continue;
        if (no != -1 && ch->getNO() != quint64(no))
            continue;
        if (kind == CustomGroupChs && !ch->isCustomGroupChannel())
            continue;
        if (kind == DeviceGroupChs && ch->isCustomGroupChannel())
            continue;
        out.append(ch);
    }
}

QList<kvChannelData *> kvTreeModel::getAllChannel(kvItemData *node, int kind)
{
    QList<kvChannelData *> out;
    if (!node)
        return out;
    for (kvItemData *child : node->children())
        out += getAllChannel(child, kind);
    auto *ch = qobject_cast<kvChannelData *>(node);
    if (!ch || ch->getTreeItemType() != kvTree::Channel)
        return out;
    // Kind -1 takes every channel below the node (the model's own bookkeeping).
    if (kind == -1) {
        out.append(ch);
        return out;
    }
    if (ch->isSwitchChannel() || ch->isInitChannel())
        return out;
    kvGroupData *group = m_groups.value(ch->getGroupID(), nullptr);
    kvTreeEnv *env = kvTreeEnv::instance();
    DeviceIteminfo *dev = env->deviceById(ch->getDeviceID());
    if (!group || !dev)
        return out;
    ch->setGroupName(group->itemName());
    ch->setDevName(env->deviceName(dev));
    const bool custom = group->isCustomGroup();
    if (kind == AllChannels || (kind == CustomGroupChs && custom) || (kind == DeviceGroupChs && !custom))
        out.append(ch);
    return out;
}

void kvTreeModel::getAllGroupID(quint64 id)
{
    // The groups below each group, from one walk of the groups: made once for
    // a deletion of several devices, else for this call (a walk of every
    // group for each group found made a site's deletion cost its groups
    // squared).
    QHash<quint64, QList<quint64>> madeNow;
    QHash<quint64, QList<quint64>> &below = m_deviceDeletionDepth > 0 ? m_subGroupsForDeletion : madeNow;
    if (m_deviceDeletionDepth == 0 || !m_subGroupsForDeletionMade) {
        below.clear();
        for (const kvGroupData *g : qAsConst(m_groups))
            if (g && g->getParentID() != g->getID())
                below[g->getParentID()].append(g->getID());
        m_subGroupsForDeletionMade = m_deviceDeletionDepth > 0;
    }
    // The group and every group below it, each once.
    QList<quint64> pending{id};
    QSet<quint64> seen{id};
    while (!pending.isEmpty()) {
        const quint64 group = pending.takeLast();
        m_collectedGroupIds.insert(group, group);
        for (quint64 sub : below.value(group))
            if (!m_collectedGroupIds.contains(sub) && !seen.contains(sub)) {
                seen.insert(sub);
                pending.append(sub);
            }
    }
}

bool kvTreeModel::hasSteramForCurGroup(kvItemData *node)
{
    m_streamList.clear();
    getChannelHasStream(node);
    return !m_streamList.isEmpty();
}

void kvTreeModel::getChannelHasStream(kvItemData *node)
{
    if (!node)
        return;
    for (kvItemData *child : node->children())
        getChannelHasStream(child);
    auto *ch = qobject_cast<kvChannelData *>(node);
    if (!ch || ch->getTreeItemType() != kvTree::Channel)
        return;
    kvTreeEnv *env = kvTreeEnv::instance();
    if (DeviceIteminfo *dev = ch->getDevice())
        if (env->hasOpenStream(dev, ch->getNO()))
            m_streamList.append(ch);
}
