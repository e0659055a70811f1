// Channel status and icons: device state into the tree, refresh, lookups.
#include "kvTreeModel.h"

#include "KvDevParamWrap.h"
#include "kvTreeEnv.h"

namespace {
// Channel table states the tree reads.
constexpr int kChStateOnlineA = 2;
constexpr int kChStateOnlineB = 3;
constexpr int kChStateSleeping = 6;
// Synchronisation codes of kvChannelData::syncStatusWithDevice.
constexpr int kSyncConnected = 0;
constexpr int kSyncLost = 2;
constexpr int kSyncAsleep = 3;
constexpr int kNoRecordState = -1;
} // namespace

void kvTreeModel::updateChStates(DeviceIteminfo *dev, int no, bool fromChannelTable, int recordOnly)
{
    if (!dev)
        return;
    kvTreeEnv *env = kvTreeEnv::instance();
    QList<kvChannelData *> nodes;
    getChsForDev(env->deviceId(dev), nodes, no, AllChannels);
    KvDevParamWrap *wrap = env->paramWrap(dev);
    for (kvChannelData *ch : qAsConst(nodes)) {
        const int chNo = int(ch->getNO());
        const int record = wrap ? wrap->getRecordState(chNo) : kNoRecordState;
        int sync = kSyncLost;
        int offline = 1;
        if (fromChannelTable) {
            const int state = env->chState(dev, chNo);
            if (state == kChStateOnlineA || state == kChStateOnlineB) {
                sync = kSyncConnected;
                offline = 0;
            } else if (state == kChStateSleeping) {
                sync = kSyncAsleep;
                offline = 0;
            }
        } else {
            sync = env->loginState(dev);
            offline = sync == 0 ? 0 : 1;
        }
        if (recordOnly != 0) {
            ch->synChnAndRecordStatus(offline, record);
            continue;
        }
        ch->syncStatusWithDevice(sync);
        ch->synChnAndRecordStatus(offline, record);
        emitNodeChanged(ch);
    }
}

void kvTreeModel::getChsForRealDev(quint64 deviceId, QList<kvChannelData *> &out, int no)
{
    for (kvChannelData *ch : qAsConst(m_realDevChannels))
        if (ch && ch->getDeviceID() == deviceId && (no == -1 || ch->getNO() == quint64(no)))
            out.append(ch);
}

void kvTreeModel::updateChStatesForRealDev(DeviceIteminfo *dev, int no, bool fromChannelTable)
{
    if (!dev)
        return;
    kvTreeEnv *env = kvTreeEnv::instance();
    QList<kvChannelData *> nodes;
    getChsForRealDev(env->deviceId(dev), nodes, no);
    KvDevParamWrap *wrap = env->paramWrap(dev);
    for (kvChannelData *ch : qAsConst(nodes)) {
        const int chNo = int(ch->getNO());
        const int record = wrap ? wrap->getRecordState(chNo) : kNoRecordState;
        int offline = 1;
        if (fromChannelTable) {
            const int state = env->chState(dev, chNo);
            offline = (state == kChStateOnlineA || state == kChStateOnlineB) ? 0 : 1;
        } else {
            offline = env->loginState(dev) == 0 ? 0 : 1;
        }
        ch->synChnAndRecordStatus(offline, record);
        emitNodeChanged(ch);
    }
}

void kvTreeModel::updateGrpIconStatusForDev(DeviceIteminfo *dev)
{
    if (!dev)
        return;
    kvTreeEnv *env = kvTreeEnv::instance();
    kvGroupData *group = m_groups.value(env->deviceGroupId(dev), nullptr);
    if (!group)
        return;
    const bool online = env->isOnlineDev(dev);
    group->setStatus(online ? 0 : 1);
    const kvTreeEnv::Abilities a = env->abilities(dev);
    group->faceCapable = a.face;
    group->humanVehicleCapable = a.humanVehicle;
    group->heatMapCapable = a.heatMap;
    group->crossCountCapable = a.crossCount;
    group->plateCapable = a.plate;
    emitNodeChanged(group);
    refreshTreemodel();
    if (online)
        return;

    // A device that went away leaves the AI selections.
    if (kvItemData *deviceRoot = m_root->childAt(0)) {
        for (int role : {kvTree::FaceDevRole, kvTree::HumanVehicleDevRole, kvTree::AttendanceRole,
                         kvTree::FaceStatisticsRole, kvTree::LicensePlateRole})
            deviceRoot->setCheckState(role, Qt::Unchecked);
    }
    emit createFaceDevBtnReq(true);
    emit createHVObjDevBtnReq(false);
    emit updataHeatMap(nullptr, false);
    emit updataCross(nullptr, false);
    const quint64 devId = env->deviceId(dev);
    QList<kvChannelData *> nodes;
    getChsForDev(devId, nodes, -1, EveryChannel);
    for (kvChannelData *ch : qAsConst(nodes)) {
        ch->setCheckState(kvTree::HeatMapRole, Qt::Unchecked);
        ch->setCheckState(kvTree::CrossCountRole, Qt::Unchecked);
    }
    const struct {
        QList<kvChannelData *> *list;
        int role;
    } lists[] = {{&m_faceDevList, kvTree::FaceDevRole},
                 {&m_attendanceList, kvTree::AttendanceRole},
                 {&m_faceStatisticsList, kvTree::FaceStatisticsRole},
                 {&m_licensePlateList, kvTree::LicensePlateRole},
                 {&m_hvDevList, kvTree::HumanVehicleDevRole}};
    for (const auto &entry : lists) {
        const QList<kvChannelData *> copy = *entry.list;
        for (kvChannelData *ch : copy) {
            if (ch && ch->getDeviceID() == devId) {
                entry.list->removeAll(ch);
                ch->setCheckState(entry.role, Qt::Unchecked);
            }
        }
    }
}

void kvTreeModel::refreshTreemodel()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    m_refreshTimer.start();
}

void kvTreeModel::onRefreshTimer()
{
    m_refreshPending = false;
    emit sendrefreshmodelsig();
    if (kvTreeEnv::instance()->editions().tolva)
        emit SendExpandPreviewSig();
}

void kvTreeModel::openPreviewForChLogin(DeviceIteminfo *dev)
{
    if (!dev)
        return;
    kvTreeEnv *env = kvTreeEnv::instance();
    QList<kvChannelData *> nodes;
    getChsForDev(env->deviceId(dev), nodes, -1, AllChannels);
    for (kvChannelData *ch : qAsConst(nodes))
        env->restartPreviews(ch);
}

kvChannelData *kvTreeModel::getChForID(quint64 id, chType kind)
{
    kvChannelData *ch = m_channels.value(id, nullptr);
    if (!ch)
        return nullptr;
    if (kind == EveryChannel)
        return ch;
    if (ch->isSwitchChannel() || ch->isInitChannel())
        return nullptr;
    const bool custom = ch->isCustomGroupChannel();
    if (kind == CustomGroupChs && !custom)
        return nullptr;
    if (kind == DeviceGroupChs && custom)
        return nullptr;
    if (kind > EveryChannel || kind < AllChannels)
        return nullptr;
    return ch;
}

QMap<QModelIndex, int> kvTreeModel::getfilterIndex(const QString &text)
{
    QMap<QModelIndex, int> result;
    if (text.isEmpty())
        return result;
    result.insert(QModelIndex(), 1);
    for (kvChannelData *ch : qAsConst(m_channels)) {
        if (!ch || !ch->itemName().contains(text, Qt::CaseInsensitive))
            continue;
        if (kvGroupData *g = ch->getGroup())
            result.insert(g->getModelIndex(), g->getTreeItemType());
    }
    return result;
}

void kvTreeModel::updateChannelInMap(const QList<quint64> &ids)
{
    for (quint64 id : ids)
        if (kvChannelData *ch = m_channels.value(id, nullptr))
            ch->setOnMap(true);
}

void kvTreeModel::updateChannelhotSpot(kvChannelData *channel)
{
    if (channel && channel->getModelIndex().isValid())
        emitNodeChanged(channel);
}
