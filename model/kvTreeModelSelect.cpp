// Page selections, strategy assignments, the face device tree and channel queries.
#include "kvTreeModel.h"

#include "KvDevParamWrap.h"
#include "kvTreeEnv.h"

#include <QJsonObject>

namespace {
constexpr int kChecked = Qt::Checked;
constexpr int kUnchecked = Qt::Unchecked;
// Status given to a channel whose local recording is (re)scheduled.
constexpr int kLocalRecordScheduled = 10;
// Face libraries that get no entry.
constexpr int kSkippedLibraryKey = 4;
const char kStrangerLibrary[] = "Stranger";
constexpr int kCapturedFacesText = 913;
} // namespace

// ---- playback selections ----

QList<kvChannelData *> kvTreeModel::getPlaybackCheckLs(bool smart) const
{
    return smart ? m_smartList : m_playbackList;
}

void kvTreeModel::scanChecked(int role, QList<kvChannelData *> &out) const
{
    for (kvChannelData *ch : m_channels)
        if (ch && ch->checkState(role) == kChecked)
            out.append(ch);
}

void kvTreeModel::scanChecked(int role, QList<int> &numbers) const
{
    QList<kvChannelData *> chans;
    scanChecked(role, chans);
    for (kvChannelData *ch : qAsConst(chans))
        numbers.append(int(ch->getNO()));
}

QList<kvChannelData *> kvTreeModel::getSmartChannel() const
{
    QList<kvChannelData *> out;
    scanChecked(kvTree::SmartPlaybackRole, out);
    return out;
}

void kvTreeModel::getSmartChNoList(QList<int> &out) const
{
    scanChecked(kvTree::SmartPlaybackRole, out);
}

void kvTreeModel::getPicChNoList(QList<kvChannelData *> &out) const
{
    scanChecked(kvTree::PicturePlaybackRole, out);
}

void kvTreeModel::getTagCList(QList<kvChannelData *> &out) const
{
    scanChecked(kvTree::TagPlaybackRole, out);
}

void kvTreeModel::getTagChNoList(QList<int> &out) const
{
    scanChecked(kvTree::TagPlaybackRole, out);
}

void kvTreeModel::getEventChList(QList<kvChannelData *> &out) const
{
    scanChecked(kvTree::EventPlaybackRole, out);
}

void kvTreeModel::getBackupChList(QList<kvChannelData *> &out) const
{
    scanChecked(kvTree::BackupPlaybackRole, out);
}

DeviceIteminfo *kvTreeModel::firstDeviceWith(int role) const
{
    for (kvChannelData *ch : m_channels)
        if (ch && ch->checkState(role) == kChecked)
            return ch->getDevice();
    return nullptr;
}

DeviceIteminfo *kvTreeModel::getSelPicDev() const { return firstDeviceWith(kvTree::PicturePlaybackRole); }
DeviceIteminfo *kvTreeModel::getSelTagDev() const { return firstDeviceWith(kvTree::TagPlaybackRole); }
DeviceIteminfo *kvTreeModel::getSelSmartDev() const { return firstDeviceWith(kvTree::SmartPlaybackRole); }
DeviceIteminfo *kvTreeModel::getSelEventDev() const { return firstDeviceWith(kvTree::EventPlaybackRole); }
DeviceIteminfo *kvTreeModel::getSelBackupDev() const { return firstDeviceWith(kvTree::BackupPlaybackRole); }

void kvTreeModel::removePbCkChannel(int deviceId, int no)
{
    // One entry at most: the first listed channel of that device (and number).
    for (int i = 0; i < m_playbackList.size(); ++i) {
        kvChannelData *ch = m_playbackList.at(i);
        if (!ch || ch->getDeviceID() != quint64(qint64(deviceId)))
            continue;
        if (no != -1 && ch->getNO() != quint64(no))
            continue;
        m_playbackList.removeAt(i);
        ch->setCheckState(kvTree::PlaybackRole, kUnchecked);
        return;
    }
}

void kvTreeModel::resetPlaybackCheckLs()
{
    for (kvChannelData *ch : qAsConst(m_playbackList))
        ch->setCheckState(kvTree::PlaybackRole, kUnchecked);
    m_playbackList.clear();
}

void kvTreeModel::resetsmartPlaybackCheckLs()
{
    for (kvChannelData *ch : qAsConst(m_smartList))
        ch->setCheckState(kvTree::SmartPlaybackRole, kUnchecked);
    m_smartList.clear();
}

void kvTreeModel::resetImagePlaybackCheckLs()
{
    for (kvChannelData *ch : qAsConst(m_channels))
        ch->setCheckState(kvTree::PicturePlaybackRole, kUnchecked);
}

void kvTreeModel::resetTagPlaybackCheckLs()
{
    for (kvChannelData *ch : qAsConst(m_channels))
        ch->setCheckState(kvTree::TagPlaybackRole, kUnchecked);
}

void kvTreeModel::resetEventPlaybackCheckLs()
{
    m_eventList.clear();
    for (kvChannelData *ch : qAsConst(m_channels))
        ch->setCheckState(kvTree::EventPlaybackRole, kUnchecked);
}

void kvTreeModel::resetBackupPlaybackCheckLs()
{
    m_backupList.clear();
    for (kvChannelData *ch : qAsConst(m_channels))
        ch->setCheckState(kvTree::BackupPlaybackRole, kUnchecked);
}

void kvTreeModel::resetLocalPlaybackCheckLs()
{
    for (kvChannelData *ch : qAsConst(m_localPlaybackList))
        ch->setCheckState(kvTree::LocalPlaybackRole, kUnchecked);
    m_localPlaybackList.clear();
}

// ---- rights, log search and AI pages ----

void kvTreeModel::AllChannelCheck()
{
    const QMap<quint64, kvChannelData *> all = m_channels;
    for (kvChannelData *ch : all) {
        ch->setCheckState(kvTree::RightsRole, kChecked);
        const QModelIndex idx = getModelIndex(ch);
        if (idx.isValid() && containsNode(ch))
            setData(idx, kChecked, kvTree::RightsRole);
    }
}

void kvTreeModel::AddOrDelChnForPermission()
{
    kvTreeEnv *env = kvTreeEnv::instance();
    const QMap<quint64, kvChannelData *> all = m_channels;
    for (kvChannelData *ch : all) {
        const QModelIndex idx = getModelIndex(ch);
        if (idx.isValid() && containsNode(ch))
            setData(idx, ch->checkState(kvTree::LocalRecordRole), kvTree::LocalRecordRole);
        if (ch->getLocalRecordStrategyID() != -1 && env->localRecordRight(ch))
            env->insertLocalRecordRow(ch, kLocalRecordScheduled);
        else
            env->stopLocalRecord(ch);
    }
}

void kvTreeModel::clearChkForLogSearch()
{
    const QList<kvChannelData *> list = m_logSearchList;
    for (kvChannelData *ch : list) {
        ch->setCheckState(kvTree::LogSearchRole, kUnchecked);
        emitNodeChanged(ch);
        updateParentChkStateForLogSearch(ch->parentItem());
    }
    m_logSearchList.clear();
}

void kvTreeModel::clearChkForAttendance()
{
    if (kvItemData *root = m_root->childAt(0)) {
        root->setCheckState(kvTree::AttendanceRole, kUnchecked);
        updataAttendanceState(root);
    }
}

void kvTreeModel::clearChkForRepeatVisitors()
{
    for (kvChannelData *ch : qAsConst(m_repeatVisitorsList)) {
        ch->setCheckState(kvTree::RepeatVisitorsRole, kUnchecked);
        updateParentChkStateForRepeatVisitors(ch->parentItem());
    }
    m_repeatVisitorsList.clear();
}

void kvTreeModel::clearChkForFaceStatistics()
{
    for (kvChannelData *ch : qAsConst(m_faceStatisticsList)) {
        ch->setCheckState(kvTree::FaceStatisticsRole, kUnchecked);
        updateParentChkStateForFaceStatistics(ch->parentItem());
    }
    m_faceStatisticsList.clear();
}

void kvTreeModel::clearChkForLicensePlate()
{
    for (kvChannelData *ch : qAsConst(m_licensePlateList)) {
        ch->setCheckState(kvTree::LicensePlateRole, kUnchecked);
        updateParentChkStateForLicensePlate(ch->parentItem());
    }
    m_licensePlateList.clear();
}

void kvTreeModel::updataAttendanceState(kvItemData *node)
{
    if (!node)
        return;
    const int s = node->checkState(kvTree::AttendanceRole);
    for (kvItemData *child : node->children()) {
        const int t = child->getTreeItemType();
        if (t != kvTree::Group && t != kvTree::Channel)
            continue;
        child->setCheckState(kvTree::AttendanceRole, s);
        if (t == kvTree::Group) {
            updataAttendanceState(child);
        } else if (auto *ch = qobject_cast<kvChannelData *>(child)) {
            if (s == kChecked) {
                if (!m_attendanceList.contains(ch))
                    m_attendanceList.append(ch);
            } else {
                m_attendanceList.removeAll(ch);
            }
        }
    }
}

void kvTreeModel::removeRepeatvisitorsChForDev(quint64 deviceId)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    const QList<kvChannelData *> copy = m_repeatVisitorsList;
    for (kvChannelData *ch : copy) {
        DeviceIteminfo *dev = ch ? ch->getDevice() : nullptr;
        if (dev && env->deviceId(dev) == deviceId)
            m_repeatVisitorsList.removeAll(ch);
    }
}

void kvTreeModel::updateHeatMapTree(kvChannelData *channel)
{
    if (!channel)
        return;
    channel->setCheckState(kvTree::HeatMapRole, kUnchecked);
    emitNodeChanged(channel);
}

void kvTreeModel::updateCrossTree(kvChannelData *channel)
{
    if (!channel)
        return;
    channel->setCheckState(kvTree::CrossCountRole, kUnchecked);
    emitNodeChanged(channel);
}

void kvTreeModel::ClearTreeForFaceOrVehicle(bool face)
{
    if (kvItemData *root = m_root->childAt(0)) {
        root->setCheckState(face ? kvTree::FaceDevRole : kvTree::HumanVehicleDevRole, kUnchecked);
        updateChildChkStateForFace(root, face);
    }
}

void kvTreeModel::updateTreeForface(kvItemData *node, bool face)
{
    if (!node)
        return;
    node->setCheckState(face ? kvTree::FaceDevRole : kvTree::HumanVehicleDevRole, kUnchecked);
    updateChildChkStateForFace(node, face);
}

void kvTreeModel::updateChildChkStateForFace(kvItemData *node, bool face)
{
    if (!node)
        return;
    const int role = face ? kvTree::FaceDevRole : kvTree::HumanVehicleDevRole;
    QList<kvChannelData *> &list = face ? m_faceDevList : m_hvDevList;
    const int s = node->checkState(role);
    for (kvItemData *child : node->children()) {
        if (auto *ch = qobject_cast<kvChannelData *>(child)) {
            ch->setCheckState(role, s);
            if (s == kChecked) {
                if (!list.contains(ch))
                    list.append(ch);
            } else {
                list.removeAll(ch);
            }
        } else if (qobject_cast<kvGroupData *>(child)) {
            child->setCheckState(role, s);
            updateChildChkStateForFace(child, face);
        }
    }
}

// ---- alarm link and IP speaker trees ----

void kvTreeModel::setSelectedAlarmLs()
{
    m_selectedAlarmIds.clear();
    for (kvChannelData *ch : qAsConst(m_channels)) {
        ch->setAlarmSelected(false);
        if (ch->checkState(kvTree::AlarmLinkRightRole) == kUnchecked && ch->isOnline()) {
            ch->setAlarmSelected(true);
            m_selectedAlarmIds.append(ch->getID());
            updateParentChkStateForAlarmLinkLeft(ch->parentItem());
            updateParentChkStateForAlarmLinkRight(ch->parentItem());
        }
    }
}

void kvTreeModel::InitAlarmSetting(const QList<quint64> &ids)
{
    m_selectedAlarmIds.clear();
    for (kvChannelData *ch : qAsConst(m_channels)) {
        ch->setAlarmSelected(false);
        ch->setCheckState(kvTree::AlarmLinkLeftRole, kUnchecked);
        ch->setCheckState(kvTree::AlarmLinkRightRole, kChecked);
        updateParentChkStateForAlarmLinkLeft(ch->parentItem());
        updateParentChkStateForAlarmLinkRight(ch->parentItem());
    }
    for (quint64 id : ids) {
        kvChannelData *ch = m_channels.value(id, nullptr);
        if (!ch || !ch->isOnline())
            continue;
        ch->setCheckState(kvTree::AlarmLinkLeftRole, kChecked);
        ch->setCheckState(kvTree::AlarmLinkRightRole, kUnchecked);
        ch->setAlarmSelected(true);
        updateParentChkStateForAlarmLinkLeft(ch->parentItem());
        updateParentChkStateForAlarmLinkRight(ch->parentItem());
    }
}

void kvTreeModel::ClearInitTreeForSpeakerState(const QList<kvChannelData *> &bound)
{
    if (kvItemData *root = m_root->childAt(0)) {
        root->setCheckState(kvTree::AlarmSpeakerRole, kUnchecked);
        root->setSpeakerSelState(kUnchecked);
        updateChildChkStateForAlarmSpeaker(root, false);
        updateChildChkStateForAlarmSpeakerSel(root);
        updateAlarmSpeakerBindState(root);
    }
    for (kvChannelData *ch : bound) {
        if (!ch || !m_channels.values().contains(ch))
            continue;
        ch->setSpeakerBound(true);
        ch->setCheckState(kvTree::AlarmSpeakerRole, kChecked);
        ch->setSpeakerSelState(kChecked);
        updateParentChkStateForAlarmSpeaker(ch->parentItem());
        updateParentChkStateForAlarmSpeakerSel(ch->parentItem());
    }
}

void kvTreeModel::updateAlarmSpeakerBindState(kvItemData *node)
{
    if (!node)
        return;
    for (kvItemData *child : node->children()) {
        if (qobject_cast<kvChannelData *>(child)) {
            child->setSpeakerBound(false);
        } else if (auto *g = qobject_cast<kvGroupData *>(child)) {
            if (g->isSwitchDevGroup())
                continue;
            g->setSpeakerBound(false);
            updateAlarmSpeakerBindState(g);
        }
    }
}

// ---- strategy assignments ----

void kvTreeModel::initTreeForAlarmCOnfigStategyIDs(const QList<KvChannelAlarmStrategy *> &rows)
{
    for (KvChannelAlarmStrategy *row : rows) {
        if (!row)
            continue;
        if (kvChannelData *ch = m_channels.value(row->ChannelID, nullptr))
            ch->setAlarmStrategyID(qint64(row->StrategyID));
    }
}

void kvTreeModel::initAlarmStrategy()
{
    const QList<KvChannelAlarmStrategy *> rows = kvTreeEnv::instance()->alarmStrategies();
    initTreeForAlarmCOnfigStategyIDs(rows);
    qDeleteAll(rows);
}

void kvTreeModel::delTreeForAlarmStategyID(quint64 strategyId)
{
    for (kvChannelData *ch : qAsConst(m_channels))
        if (ch->getAlarmStrategyID() != -1 && quint64(ch->getAlarmStrategyID()) == strategyId)
            ch->setAlarmStrategyID(-1);
    if (kvItemData *root = m_root->childAt(0)) {
        root->setCheckState(kvTree::AlarmConfigRole, kUnchecked);
        updateChildChkStateForAlarmConfigs(root, false);
    }
}

void kvTreeModel::initTreeForRecordStategyIDs(const QList<KvLocalRecordPlan *> &plans)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    for (KvLocalRecordPlan *plan : plans) {
        if (!plan)
            continue;
        kvChannelData *ch = m_channels.value(plan->ChannelID, nullptr);
        if (!ch)
            continue;
        const bool right = env->localRecordRight(ch);
        ch->setLocalRecordStrategyID(int(plan->StrategyID));
        ch->setLocalRecordEnable(plan->IsChecked && right ? Qt::Checked : Qt::Unchecked);
        ch->setIsStart(right && plan->IsStart);
    }
    env->rebuildLocalRecordTables();
}

void kvTreeModel::addAlarmManualTreeForRecordStategy(const QList<KvLocalRecordPlan *> &plans)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    for (KvLocalRecordPlan *plan : plans) {
        if (!plan)
            continue;
        kvChannelData *ch = m_channels.value(plan->ChannelID, nullptr);
        if (!ch)
            continue;
        if (plan->StrategyID == -1) {
            ch->setHasRecord(true);
            env->dbModChannel(*ch);
        }
        ch->setLocalRecordEnable(plan->IsChecked ? Qt::Checked : Qt::Unchecked);
    }
}

void kvTreeModel::SaveCurRecordStategy(QList<quint64> &changed, QMap<quint64, kvChannelData *> &strategyChannels)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    for (kvChannelData *ch : qAsConst(m_channels)) {
        if (ch->isSwitchChannel() || ch->isInitChannel())
            continue;
        if (ch->checkState(kvTree::LocalRecordRole) == kChecked) {
            if (ch->getLocalRecordStrategyID() != -1)
                changed.append(ch->getID());
            strategyChannels.insert(ch->getID(), ch);
            if (env->localRecordRight(ch))
                env->insertLocalRecordRow(ch, kLocalRecordScheduled);
            ch->setLocalRecordStrategyID(int(m_curLocalRecordStrategyId));
        } else if (qint64(ch->getLocalRecordStrategyID()) == m_curLocalRecordStrategyId) {
            changed.append(ch->getID());
            ch->setLocalRecordStrategyID(-1);
            env->stopLocalRecord(ch);
        }
    }
}

void kvTreeModel::delTreeForLocalRecordStategyID(quint64 strategyId)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    for (kvChannelData *ch : qAsConst(m_channels)) {
        const qint64 id = ch->getLocalRecordStrategyID();
        if (id != -1 && id == qint64(strategyId)) {
            env->stopLocalRecord(ch);
            ch->setLocalRecordStrategyID(-1);
        }
    }
    if (kvItemData *root = m_root->childAt(0)) {
        root->setCheckState(kvTree::LocalRecordRole, kUnchecked);
        updateChildChkStateForLocalRecord(root, false);
    }
}

// ---- face device tree ----

void kvTreeModel::initFaceDevModel()
{
    kvTreeEnv *env = kvTreeEnv::instance();
    for (DeviceIteminfo *dev : env->devices()) {
        const quint64 devId = env->deviceId(dev);
        if (m_faceDevGroups.contains(devId) || !env->isOnlineDev(dev))
            continue;
        KvDevParamWrap *wrap = env->paramWrap(dev);
        if (!wrap || !wrap->isSupportFaceOperator())
            continue;
        auto *group = new kvGroupData;
        group->setTreeItemType(kvTree::FaceDevGroup);
        group->setID(devId);
        group->setParentID(0);
        group->setTreeItemName(env->deviceName(dev));
        group->setStatus(0);
        group->faceCapable = true;
        m_faceDevGroups.insert(devId, group);
        addDeviceChild(group, m_root);

        QList<kvItemData *> entries;
        auto makeEntry = [&](const QString &name, quint64 no, bool captured) {
            auto *e = new kvChannelData;
            e->setTreeItemType(kvTree::FaceEntry);
            e->setTreeItemName(name);
            e->setNO(no);
            e->setDeviceID(devId);
            e->setOnline(true);
            e->setCapturedFacesEntry(captured);
            m_faceEntries.append(e);
            entries.append(e);
        };
        makeEntry(env->text(kCapturedFacesText), 0, true);
        const QMap<int, QJsonObject> libs = env->faceLibraries(dev);
        for (auto it = libs.constBegin(); it != libs.constEnd(); ++it) {
            const QString name = it.value().value(QStringLiteral("Name")).toString();
            if (name == QLatin1String(kStrangerLibrary) || it.key() == kSkippedLibraryKey)
                continue;
            makeEntry(name, quint64(it.value().value(QStringLiteral("Id")).toInt()), false);
        }
        addDeviceChild(entries, group);
    }
}

void kvTreeModel::delFaceDevModel()
{
    const QList<kvChannelData *> entries = m_faceEntries;
    for (kvChannelData *e : entries)
        delChild(e, true);
    const QList<kvGroupData *> groups = m_faceDevGroups.values();
    for (kvGroupData *g : groups) {
        delChild(g, false);
        delete g;
    }
    m_faceEntries.clear();
    m_faceDevGroups.clear();
}

// ---- channel queries ----

QList<kvChannelData *> kvTreeModel::getChannelbyDevID(quint64 deviceId)
{
    QList<kvChannelData *> out;
    getChsForDev(deviceId, out, -1, DeviceGroupChs);
    return out;
}

QList<kvChannelData *> kvTreeModel::getAllChannel(chType kind)
{
    QList<kvChannelData *> out;
    if (kind == EveryChannel)
        return out;
    for (kvChannelData *ch : qAsConst(m_channels)) {
        if (ch->isSwitchChannel() || ch->isInitChannel())
            continue;
        const bool custom = ch->isCustomGroupChannel();
        if (kind == AllChannels || (kind == CustomGroupChs && custom) || (kind == DeviceGroupChs && !custom))
            out.append(ch);
    }
    return out;
}

void kvTreeModel::getChnsByGroupID(QList<kvChannelData *> &out, quint64 groupId) const
{
    for (kvChannelData *ch : m_channels)
        if (ch && ch->getGroupID() == groupId)
            out.append(ch);
}

kvChannelData *kvTreeModel::getChByDevIDChn(quint64 deviceId, quint64 no, bool customGroup)
{
    if (!m_channelsByDevice.contains(deviceId))
        return nullptr;
    const QList<kvChannelData *> nodes = m_channelsByDevice.value(deviceId).values(no);
    for (kvChannelData *ch : nodes)
        if (ch && ch->isCustomGroupChannel() == customGroup)
            return ch;
    return nullptr;
}
