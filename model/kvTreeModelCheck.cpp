// Per-feature check states: setData and the child and parent propagation rules.
#include "kvTreeModel.h"

#include "kvTreeEnv.h"

#include <QSet>

namespace {
// String ids of the refusals.
constexpr int kPlaybackLimitText = 282;
constexpr int kThreeDevicesText = 711;
constexpr int kGroupOfGroupsText = 712;
constexpr int kThreeDevicesChannelText = 713;
constexpr int kRenameFailedText = 1061;
constexpr int kOneSmartChannelText = 1273;

constexpr int kUnchecked = Qt::Unchecked;
constexpr int kPartial = Qt::PartiallyChecked;
constexpr int kChecked = Qt::Checked;

kvChannelData *asChannel(kvItemData *node)
{
    return qobject_cast<kvChannelData *>(node);
}

kvGroupData *asGroup(kvItemData *node)
{
    return qobject_cast<kvGroupData *>(node);
}

// The common rule: 0 when no child is checked or partial, 2 when all are checked, else 1.
int plainParentState(const kvItemData *node, int role)
{
    int full = 0;
    int part = 0;
    for (kvItemData *child : node->children()) {
        const int s = child->checkState(role);
        if (s == kChecked)
            ++full;
        else if (s == kPartial)
            ++part;
    }
    if (full == 0 && part == 0)
        return kUnchecked;
    if (full == node->childCount())
        return kChecked;
    return kPartial;
}

// The state from the children that count: none checked or partial is unchecked, fewer checked than
// `needed` is partial, else checked.
int countedState(int checked, int partial, int needed)
{
    if (checked == 0 && partial == 0)
        return kUnchecked;
    if (checked < needed)
        return kPartial;
    return kChecked;
}

// Puts the channel once into the list, or takes it out.
void keepListed(QList<kvChannelData *> &list, kvChannelData *ch, bool listed)
{
    if (!listed)
        list.removeOne(ch);
    else if (!list.contains(ch))
        list.append(ch);
}

bool isSwitchGroup(kvItemData *node)
{
    kvGroupData *g = asGroup(node);
    return g && g->isSwitchDevGroup();
}

bool isSwitchChannelNode(kvItemData *node)
{
    kvChannelData *c = asChannel(node);
    return c && c->isSwitchChannel();
}

// Copies the node's state of the role to its channels and groups, all the way down; switch channels and
// switch groups (with what is below them) keep their own state.
void pushDownPassingSwitches(kvItemData *node, int role)
{
    const int s = node->checkState(role);
    for (kvItemData *child : node->children()) {
        if (asChannel(child)) {
            if (!isSwitchChannelNode(child))
                child->setCheckState(role, s);
        } else if (asGroup(child) && !isSwitchGroup(child)) {
            child->setCheckState(role, s);
            pushDownPassingSwitches(child, role);
        }
    }
}

// One side of the alarm link lists: the channels of that side (alarm-selected ones for the right side, the
// others for the left) take the node's state of `side` and the opposite one of `other`; groups follow the node.
void pushDownAlarmLink(kvItemData *node, int side, int other, bool selectedChannels)
{
    const bool on = node->checkState(side) == kChecked;
    for (kvItemData *child : node->children()) {
        if (asChannel(child)) {
            if (child->isAlarmSelected() != selectedChannels)
                continue;
            child->setCheckState(side, on ? kChecked : kUnchecked);
            child->setCheckState(other, on ? kUnchecked : kChecked);
        } else if (asGroup(child)) {
            child->setCheckState(side, node->checkState(side));
            pushDownAlarmLink(child, side, other, selectedChannels);
        }
    }
}

// The single-device modes: the node's direct channels take its state of the role, then those of the first
// channel's device are set again to checked or unchecked (a partial state does not go down). Returns them.
QList<kvChannelData *> pushDownToChannels(kvItemData *node, int role)
{
    const int s = node->checkState(role);
    QList<kvChannelData *> chans;
    for (kvItemData *child : node->children())
        if (kvChannelData *c = asChannel(child))
            chans.append(c);
    for (kvChannelData *c : qAsConst(chans))
        c->setCheckState(role, s);
    if (!chans.isEmpty()) {
        const quint64 dev = chans.first()->getDeviceID();
        for (kvChannelData *c : qAsConst(chans))
            if (c->getDeviceID() == dev)
                c->setCheckState(role, s == kChecked ? kChecked : kUnchecked);
    }
    return chans;
}

// Group status 0 is online; only a real group can be offline for the device modes.
bool isOfflineGroup(kvItemData *node)
{
    kvGroupData *g = asGroup(node);
    return g && g->getStatus() != 0;
}
} // namespace

void kvTreeModel::showRefusal(int stringId) const
{
    kvTreeEnv *env = kvTreeEnv::instance();
    env->showMessage(env->text(stringId));
}

bool kvTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.model() != this)
        return false;
    auto *node = static_cast<kvItemData *>(index.internalPointer());
    if (index.column() != 0 && role != Qt::EditRole)
        return false;
    if (role == Qt::EditRole) {
        SetPreviewChannelName(node, value.toString());
        emit dataChanged(index, index, QVector<int>());
        emit closeEdit(index);
        return true;
    }
    if (!node)
        return false;
    const int v = value.toInt();
    kvChannelData *ch = asChannel(node);

    switch (role) {
    case kvTree::PlaybackRole:
    case kvTree::PlaybackByProgramRole:
    case kvTree::LocalPlaybackRole:
        if (!ch)
            return false;
        // A source channel of the import dialog is ticked for the import
        // only: it never joins the playback selection, so neither its limit
        // nor the playback pages see it.
        if (ch->getTreeItemType() == kvTree::SourceChannel) {
            if (role != kvTree::PlaybackRole)
                return false;
            ch->setCheckState(role, v);
            emit dataChanged(index, index, QVector<int>());
            return true;
        }
        return setPlayback(ch, index, v, role);
    case kvTree::PicturePlaybackRole:
    case kvTree::TagPlaybackRole:
        if (!ch || !ch->getDevice())
            return false;
        return setOneDeviceChannels(ch, index, v, role);
    case kvTree::SmartPlaybackRole:
        if (!ch || !ch->getDevice())
            return false;
        if (v == kChecked && !m_smartList.isEmpty()) {
            showRefusal(kOneSmartChannelText);
            return false;
        }
        ch->setCheckState(role, v);
        keepListed(m_smartList, ch, v == kChecked);
        emit UpdataSmartPlayback(ch);
        return true;
    case kvTree::EventPlaybackRole:
    case kvTree::BackupPlaybackRole:
        if (!ch || !ch->getDevice())
            return false;
        return setLimitedDeviceChannels(ch, v, role);
    case kvTree::HeatMapRole:
    case kvTree::CrossCountRole:
        node->setCheckState(role, v);
        if (ch) {
            if (role == kvTree::HeatMapRole)
                emit updataHeatMap(ch, node->checkState(role) != 0);
            else
                emit updataCross(ch, node->checkState(role) != 0);
        }
        emit dataChanged(index, index, QVector<int>());
        return true;
    case kvTree::RightsRole:
    case kvTree::AlarmConfigRole:
    case kvTree::LocalRecordRole:
    case kvTree::LogSearchRole:
    case kvTree::CustomGroupRole:
    case kvTree::AlarmLinkLeftRole:
    case kvTree::AlarmLinkRightRole:
    case kvTree::AlarmSpeakerRole:
    case kvTree::AlarmSpeakerSelRole: {
        const bool ok = setTreeModeState(node, v, role);
        emit dataChanged(index, index, QVector<int>());
        return ok;
    }
    case kvTree::AttendanceRole:
    case kvTree::RepeatVisitorsRole:
    case kvTree::FaceStatisticsRole:
        return setSingleDevice(node, v, role);
    case kvTree::LicensePlateRole:
        return setLicensePlate(node, v);
    case kvTree::FaceDevRole:
    case kvTree::HumanVehicleDevRole:
        return setFeatureDevice(node, v, role);
    default:
        return false;
    }
}

// ---- playback selections ----

bool kvTreeModel::setPlayback(kvChannelData *ch, const QModelIndex &index, int v, int role)
{
    const int limit = kvTreeEnv::instance()->playbackWindows();
    if (role == kvTree::LocalPlaybackRole) {
        if (v == kChecked) {
            if (m_localPlaybackList.size() >= limit) {
                showRefusal(kPlaybackLimitText);
                return false;
            }
            m_localPlaybackList.append(ch);
            emit localPbMonthSearchReq(ch, true);
        } else {
            m_localPlaybackList.removeOne(ch);
            emit localPbMonthSearchReq(ch, false);
        }
        ch->setCheckState(role, v);
        emit dataChanged(index, index, QVector<int>());
        return true;
    }
    if (v == kChecked) {
        if (m_playbackList.size() >= limit) {
            showRefusal(kPlaybackLimitText);
            return false;
        }
        ch->setCheckState(kvTree::PlaybackRole, kChecked);
        if (!m_playbackList.contains(ch))
            m_playbackList.append(ch);
    } else {
        ch->setCheckState(kvTree::PlaybackRole, v);
        m_playbackList.removeOne(ch);
    }
    emit dataChanged(index, index, QVector<int>());
    if (role == kvTree::PlaybackRole)
        emit SendCkBoxChangeToPB(ch);
    return true;
}

bool kvTreeModel::setOneDeviceChannels(kvChannelData *ch, const QModelIndex &, int v, int role)
{
    ch->setCheckState(role, v);
    for (kvChannelData *other : qAsConst(m_channels))
        if (other && other != ch && other->getDeviceID() != ch->getDeviceID())
            other->setCheckState(role, kUnchecked);
    if (role == kvTree::PicturePlaybackRole)
        emit UpdataImagePlayView();
    else
        emit UpdataTagPlayView();
    return true;
}

bool kvTreeModel::setLimitedDeviceChannels(kvChannelData *ch, int v, int role)
{
    QList<kvChannelData *> &list = role == kvTree::EventPlaybackRole ? m_eventList : m_backupList;
    ch->setCheckState(role, v);
    keepListed(list, ch, v == kChecked);
    for (kvChannelData *other : qAsConst(m_channels)) {
        if (other && other != ch && other->getDeviceID() != ch->getDeviceID() && other->checkState(role) == kChecked) {
            other->setCheckState(role, kUnchecked);
            list.removeOne(other);
        }
    }
    if (list.size() > kMaxEventChannels) {
        kvChannelData *oldest = list.takeFirst();
        oldest->setCheckState(role, kUnchecked);
    }
    if (role == kvTree::EventPlaybackRole)
        emit UpdataEventPlayView();
    else
        emit UpdataBackupView();
    return true;
}

// ---- tree modes ----

bool kvTreeModel::setTreeModeState(kvItemData *node, int v, int role)
{
    if (role == kvTree::AlarmSpeakerSelRole)
        v = node->checkState(kvTree::AlarmSpeakerRole);
    if ((role == kvTree::RightsRole || role == kvTree::LogSearchRole) && node->getTreeItemType() == kvTree::DeviceRoot)
        return true;
    node->setCheckState(role, v);
    if (role == kvTree::LogSearchRole)
        emitNodeChanged(node);
    if (node->childCount() > 0) {
        switch (role) {
        case kvTree::RightsRole: updateChildChkStateForRights(node); break;
        case kvTree::AlarmConfigRole: updateChildChkStateForAlarmConfigs(node, true); break;
        case kvTree::LocalRecordRole: updateChildChkStateForLocalRecord(node, true); break;
        case kvTree::CustomGroupRole: updateChildChkStateForCustomGroup(node, true); break;
        case kvTree::LogSearchRole: updateChildChkStateForLogSearch(node); break;
        case kvTree::AlarmLinkLeftRole: updateChildChkStateForAlarmLinkLeft(node); break;
        case kvTree::AlarmLinkRightRole: updateChildChkStateForAlarmLinkRight(node); break;
        case kvTree::AlarmSpeakerRole: updateChildChkStateForAlarmSpeaker(node, true); break;
        case kvTree::AlarmSpeakerSelRole: updateChildChkStateForAlarmSpeakerSel(node); break;
        default: break;
        }
        recomputeUp(node->parentItem(), role);
    } else if (kvChannelData *ch = asChannel(node)) {
        if (role == kvTree::AlarmConfigRole)
            ch->setAlarmStrategyID(v == kChecked ? m_curAlarmStrategyId : -1);
        if (role == kvTree::LogSearchRole)
            keepListed(m_logSearchList, ch, v == kChecked);
        recomputeUp(node->parentItem(), role);
    }
    return true;
}

void kvTreeModel::recomputeUp(kvItemData *from, int role)
{
    for (kvItemData *n = from; n; n = n->parentItem()) {
        const bool deviceRoot = n->getTreeItemType() == kvTree::DeviceRoot;
        if (role == kvTree::LogSearchRole && deviceRoot)
            break;
        if (role == kvTree::RightsRole && deviceRoot)
            continue;
        recomputeParent(n, role);
        if (role == kvTree::LogSearchRole)
            emitNodeChanged(n);
    }
}

void kvTreeModel::recomputeParent(kvItemData *node, int role)
{
    if (!node)
        return;
    kvTreeEnv *env = kvTreeEnv::instance();
    const QList<kvItemData *> &kids = node->children();
    int state = kUnchecked;
    switch (role) {
    case kvTree::LocalRecordRole:
    case kvTree::CustomGroupRole: {
        int eligible = 0;
        int eligibleFull = 0;
        int part = 0;
        for (kvItemData *child : kids) {
            const int s = child->checkState(role);
            if (s == kPartial)
                ++part;
            bool counts = false;
            if (kvChannelData *c = asChannel(child))
                counts = env->localRecordRight(c) && !c->isSwitchChannel();
            else if (asGroup(child))
                counts = !isSwitchGroup(child);
            if (counts) {
                ++eligible;
                if (s == kChecked)
                    ++eligibleFull;
            }
        }
        state = countedState(eligibleFull, part, eligible);
        break;
    }
    case kvTree::AlarmLinkLeftRole: {
        int online = 0;
        int flagged = 0;
        int fullL = 0;
        int partL = 0;
        for (kvItemData *child : kids) {
            if (child->isOnline())
                ++online;
            if (child->isAlarmSelected())
                ++flagged;
            else if (child->checkState(role) == kChecked)
                ++fullL;
            if (child->checkState(role) == kPartial)
                ++partL;
        }
        if (online == flagged)
            state = kChecked;
        else
            state = countedState(fullL, partL, online - flagged);
        break;
    }
    case kvTree::AlarmLinkRightRole: {
        int online = 0;
        int k = 0;
        int counted = 0;
        int fullR = 0;
        int partR = 0;
        for (kvItemData *child : kids) {
            const int s = child->checkState(role);
            if (child->isOnline()) {
                ++online;
                if (!child->isAlarmSelected() && s == kChecked)
                    ++k;
            }
            if (child->isAlarmSelected()) {
                ++counted;
                if (s == kChecked)
                    ++fullR;
            }
            if (s == kPartial)
                ++partR;
        }
        if (k == online)
            state = kChecked;
        else
            state = countedState(fullR, partR, counted);
        break;
    }
    case kvTree::AlarmSpeakerRole: {
        int online = 0;
        int checkedOnline = 0;
        int excluded = 0;
        for (kvItemData *child : kids) {
            if (!child->isOnline())
                continue;
            ++online;
            if (child->checkState(role) == kChecked)
                ++checkedOnline;
            kvChannelData *c = asChannel(child);
            if (c && !c->isSpeakerBound() && env->relatedSpeaker(c))
                ++excluded;
        }
        if (checkedOnline == 0)
            state = kUnchecked;
        else if (checkedOnline == online - excluded)
            state = kChecked;
        else
            state = kPartial;
        break;
    }
    case kvTree::AlarmSpeakerSelRole: {
        int j = 0;
        for (kvItemData *child : kids)
            if (child->getSpeakerSelState() != 0)
                ++j;
        if (j == kids.size())
            state = kChecked;
        else if (j > 0)
            state = kPartial;
        else
            state = kUnchecked;
        break;
    }
    default:
        state = plainParentState(node, role);
        break;
    }
    node->setCheckState(role, state);
}

void kvTreeModel::updateChildChkStateForRights(kvItemData *node)
{
    const int s = node->checkState(kvTree::RightsRole);
    for (kvItemData *child : node->children()) {
        if (!asChannel(child) && !asGroup(child))
            continue;
        child->setCheckState(kvTree::RightsRole, s);
        emitNodeChanged(child);
        if (asGroup(child))
            updateChildChkStateForRights(child);
    }
}

void kvTreeModel::updateParentChkStateForRights(kvItemData *node)
{
    recomputeUp(node, kvTree::RightsRole);
}

void kvTreeModel::updateChildChkStateForAlarmConfigs(kvItemData *node, bool fromSetData)
{
    const int s = node->checkState(kvTree::AlarmConfigRole);
    for (kvItemData *child : node->children()) {
        child->setCheckState(kvTree::AlarmConfigRole, s);
        if (kvChannelData *c = asChannel(child)) {
            if (fromSetData) {
                if (s == kChecked)
                    c->setAlarmStrategyID(m_curAlarmStrategyId);
                else if (s == kUnchecked)
                    c->setAlarmStrategyID(-1);
            }
        } else if (asGroup(child)) {
            updateChildChkStateForAlarmConfigs(child, fromSetData);
        }
    }
}

void kvTreeModel::updateParentChkStateForAlarmConfigs(kvItemData *node)
{
    recomputeUp(node, kvTree::AlarmConfigRole);
}

void kvTreeModel::updateChildChkStateForLocalRecord(kvItemData *node, bool)
{
    pushDownPassingSwitches(node, kvTree::LocalRecordRole);
}

void kvTreeModel::updateParentChkStateForLocalRecord(kvItemData *node)
{
    recomputeUp(node, kvTree::LocalRecordRole);
}

void kvTreeModel::updateChildChkStateForCustomGroup(kvItemData *node, bool)
{
    pushDownPassingSwitches(node, kvTree::CustomGroupRole);
}

void kvTreeModel::updateParentChkStateForCustomGroup(kvItemData *node)
{
    recomputeUp(node, kvTree::CustomGroupRole);
}

void kvTreeModel::updateChildChkStateForLogSearch(kvItemData *node)
{
    const int s = node->checkState(kvTree::LogSearchRole);
    for (kvItemData *child : node->children()) {
        child->setCheckState(kvTree::LogSearchRole, s);
        emitNodeChanged(child);
        if (kvChannelData *c = asChannel(child)) {
            keepListed(m_logSearchList, c, s == kChecked);
        } else if (asGroup(child)) {
            updateChildChkStateForLogSearch(child);
        }
    }
}

void kvTreeModel::updateParentChkStateForLogSearch(kvItemData *node)
{
    recomputeUp(node, kvTree::LogSearchRole);
}

void kvTreeModel::updateChildChkStateForAlarmLinkLeft(kvItemData *node)
{
    pushDownAlarmLink(node, kvTree::AlarmLinkLeftRole, kvTree::AlarmLinkRightRole, false);
}

void kvTreeModel::updateParentChkStateForAlarmLinkLeft(kvItemData *node)
{
    recomputeUp(node, kvTree::AlarmLinkLeftRole);
}

void kvTreeModel::updateChildChkStateForAlarmLinkRight(kvItemData *node)
{
    pushDownAlarmLink(node, kvTree::AlarmLinkRightRole, kvTree::AlarmLinkLeftRole, true);
}

void kvTreeModel::updateParentChkStateForAlarmLinkRight(kvItemData *node)
{
    recomputeUp(node, kvTree::AlarmLinkRightRole);
}

void kvTreeModel::updateChildChkStateForAlarmSpeaker(kvItemData *node, bool firstLevel)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    const int s = node->checkState(kvTree::AlarmSpeakerRole);
    for (kvItemData *child : node->children()) {
        if (!child->isOnline())
            continue;
        if (firstLevel) {
            kvChannelData *c = asChannel(child);
            const bool free = !c || c->isSpeakerBound() || !env->relatedSpeaker(c);
            if (!free)
                continue;
        }
        if (asChannel(child)) {
            child->setCheckState(kvTree::AlarmSpeakerRole, s);
        } else if (asGroup(child) && !isSwitchGroup(child)) {
            child->setCheckState(kvTree::AlarmSpeakerRole, s);
            updateChildChkStateForAlarmSpeaker(child, false);
        }
    }
}

void kvTreeModel::updateParentChkStateForAlarmSpeaker(kvItemData *node)
{
    recomputeUp(node, kvTree::AlarmSpeakerRole);
}

void kvTreeModel::updateChildChkStateForAlarmSpeakerSel(kvItemData *node)
{
    const int sel = node->getSpeakerSelState();
    for (kvItemData *child : node->children()) {
        const bool selected = sel != 0 && child->checkState(kvTree::AlarmSpeakerRole) != 0;
        if (asChannel(child)) {
            child->setSpeakerSelState(selected ? kChecked : kUnchecked);
        } else if (asGroup(child) && !isSwitchGroup(child)) {
            child->setSpeakerSelState(selected ? sel : kUnchecked);
            updateChildChkStateForAlarmSpeakerSel(child);
        } else if (!asGroup(child)) {
            child->setSpeakerSelState(kUnchecked);
        }
    }
}

void kvTreeModel::updateParentChkStateForAlarmSpeakerSel(kvItemData *node)
{
    recomputeUp(node, kvTree::AlarmSpeakerSelRole);
}

// ---- single-device AI modes ----

void kvTreeModel::updateChildChkStateForAttendance(kvItemData *node, int role)
{
    const QList<kvChannelData *> chans = pushDownToChannels(node, role);
    for (kvChannelData *c : chans)
        emitNodeChanged(c);
}

void kvTreeModel::recomputePlainUp(kvItemData *from, int role)
{
    for (kvItemData *n = from; n; n = n->parentItem()) {
        n->setCheckState(role, plainParentState(n, role));
        emitNodeChanged(n);
    }
}

void kvTreeModel::updateParentChkStateForAttendance(kvItemData *node)
{
    recomputePlainUp(node, kvTree::AttendanceRole);
}

void kvTreeModel::updateChildChkStateForRepeatVisitors(kvItemData *node, int role)
{
    updateChildChkStateForAttendance(node, role);
}

void kvTreeModel::updateParentChkStateForRepeatVisitors(kvItemData *node)
{
    recomputePlainUp(node, kvTree::RepeatVisitorsRole);
}

void kvTreeModel::updateParentChkStateForFaceStatistics(kvItemData *node)
{
    recomputePlainUp(node, kvTree::FaceStatisticsRole);
}

bool kvTreeModel::setSingleDevice(kvItemData *node, int v, int role)
{
    if (node->getTreeItemType() == kvTree::DeviceRoot)
        return true;
    DeviceIteminfo *remembered = nullptr;
    kvItemData *endedAt = nullptr;
    auto parentRule = [this, role](kvItemData *n) {
        if (role == kvTree::AttendanceRole)
            updateParentChkStateForAttendance(n);
        else if (role == kvTree::RepeatVisitorsRole)
            updateParentChkStateForRepeatVisitors(n);
        else
            updateParentChkStateForFaceStatistics(n);
    };
    if (kvChannelData *ch = asChannel(node)) {
        kvItemData *parent = ch->parentItem();
        if (isOfflineGroup(parent))
            return true;
        ch->setCheckState(role, v);
        for (kvChannelData *other : qAsConst(m_channels))
            if (other && other->getDeviceID() != ch->getDeviceID())
                other->setCheckState(role, kUnchecked);
        if (parent)
            parentRule(parent);
        remembered = ch->getDevice();
        endedAt = parent;
    } else {
        kvGroupData *group = asGroup(node);
        if (!group || group->getStatus() != 0)
            return true;
        group->setCheckState(role, v);
        for (kvChannelData *other : qAsConst(m_channels)) {
            if (!other)
                continue;
            if (other->getGroupID() != group->getID())
                other->setCheckState(role, kUnchecked);
            else if (!remembered)
                remembered = other->getDevice();
        }
        if (role == kvTree::AttendanceRole)
            updateChildChkStateForAttendance(group, role);
        else
            updateChildChkStateForRepeatVisitors(group, role);
        endedAt = group;
    }
    for (kvGroupData *g : qAsConst(m_groups))
        if (g && containsNode(g))
            parentRule(g);
    if (!endedAt || endedAt->checkState(role) == kUnchecked)
        remembered = nullptr;
    QList<kvChannelData *> *list = listForRole(role);
    rebuildList(*list, role);
    if (role == kvTree::AttendanceRole)
        emit UpdataAttendance(remembered);
    else if (role == kvTree::RepeatVisitorsRole)
        emit UpdataRepeatVisitors(remembered);
    else
        emit UpdataFaceStatistics(remembered);
    return true;
}

void kvTreeModel::updateChildChkStateForLicensePlate(kvItemData *node, int)
{
    pushDownToChannels(node, kvTree::LicensePlateRole);
    if (node->childCount() > 0 && containsNode(node)) {
        const QModelIndex first = index(0, 0, getModelIndex(node));
        const QModelIndex last = index(node->childCount() - 1, 0, getModelIndex(node));
        if (first.isValid() && last.isValid())
            emit dataChanged(first, last, QVector<int>());
    }
}

void kvTreeModel::updateParentChkStateForLicensePlate(kvItemData *node)
{
    if (!node)
        return;
    node->setCheckState(kvTree::LicensePlateRole, plainParentState(node, kvTree::LicensePlateRole));
    emitNodeChanged(node);
}

bool kvTreeModel::setLicensePlate(kvItemData *node, int v)
{
    const int role = kvTree::LicensePlateRole;
    if (node->getTreeItemType() == kvTree::DeviceRoot)
        return true;
    DeviceIteminfo *remembered = nullptr;
    kvItemData *edited = nullptr;
    if (kvChannelData *ch = asChannel(node)) {
        kvItemData *parent = ch->parentItem();
        if (isOfflineGroup(parent))
            return true;
        ch->setCheckState(role, v);
        for (kvChannelData *other : qAsConst(m_channels))
            if (other && other->getDeviceID() != ch->getDeviceID())
                other->setCheckState(role, kUnchecked);
        updateParentChkStateForLicensePlate(parent);
        remembered = ch->getDevice();
        edited = parent;
    } else {
        kvGroupData *group = asGroup(node);
        if (!group || group->getStatus() != 0)
            return true;
        group->setCheckState(role, v);
        for (kvChannelData *other : qAsConst(m_channels))
            if (other && other->getGroupID() != group->getID())
                other->setCheckState(role, kUnchecked);
        if (kvChannelData *first = asChannel(group->childAt(0)))
            remembered = first->getDevice();
        updateChildChkStateForLicensePlate(group, 0);
        edited = group;
    }
    for (kvGroupData *g : qAsConst(m_groups)) {
        if (!g || g == edited || !containsNode(g))
            continue;
        g->setCheckState(role, kUnchecked);
        updateChildChkStateForLicensePlate(g, 0);
    }
    if (!edited || edited->checkState(role) == kUnchecked)
        remembered = nullptr;
    rebuildList(m_licensePlateList, role);
    emit UpdateLicensePlate(remembered);
    return true;
}

// ---- face and human/vehicle devices ----

bool kvTreeModel::setFeatureDevice(kvItemData *node, int v, int role)
{
    if (node->getTreeItemType() == kvTree::DeviceRoot)
        return true;
    kvGroupData *group = asGroup(node) ? asGroup(node) : asGroup(node->parentItem());
    if (group && group->getStatus() != 0)
        return true;
    int others = 0;
    for (kvGroupData *g : qAsConst(m_groups)) {
        if (!g || g == group)
            continue;
        const int s = g->checkState(role);
        if (s == kPartial || s == kChecked)
            ++others;
        if (others >= kMaxFeatureDevices)
            break;
    }
    QList<kvChannelData *> &list = role == kvTree::FaceDevRole ? m_faceDevList : m_hvDevList;
    kvChannelData *ch = asChannel(node);
    if (!ch && v == kChecked) {
        if (others >= kMaxFeatureDevices) {
            showRefusal(kThreeDevicesText);
            return false;
        }
        for (kvItemData *child : node->children()) {
            if (asGroup(child)) {
                showRefusal(kGroupOfGroupsText);
                return false;
            }
        }
    }
    if (ch) {
        QSet<quint64> devices;
        for (kvChannelData *c : qAsConst(list))
            devices.insert(c->getDeviceID());
        if (devices.size() >= kMaxFeatureDevices && !devices.contains(ch->getDeviceID())) {
            showRefusal(kThreeDevicesChannelText);
            return false;
        }
        if (v == kChecked)
            list.append(ch);
        else
            list.removeOne(ch);
    }
    node->setCheckState(role, v);
    emitNodeChanged(node);
    if (node->childCount() > 0)
        updateItemChildChkStateForFD(node, role);
    else if (ch)
        updateItemParentChkStateForFD(ch->parentItem(), role);
    if (role == kvTree::FaceDevRole)
        emit createFaceDevBtnReq(true);
    else
        emit createHVObjDevBtnReq(false);
    return true;
}

void kvTreeModel::updateItemChildChkStateForFD(kvItemData *node, int role)
{
    if (!node)
        return;
    QList<kvChannelData *> &list = role == kvTree::FaceDevRole ? m_faceDevList : m_hvDevList;
    const bool on = node->checkState(role) == kChecked;
    kvChannelData *first = nullptr;
    for (kvItemData *child : node->children())
        if ((first = asChannel(child)))
            break;
    if (!first)
        return;
    for (kvItemData *child : node->children()) {
        kvChannelData *c = asChannel(child);
        if (!c || c->getDeviceID() != first->getDeviceID())
            continue;
        c->setCheckState(role, on ? kChecked : kUnchecked);
        if (on) {
            if (!list.contains(c))
                list.append(c);
        } else {
            list.removeAll(c);
        }
        emitNodeChanged(c);
    }
}

void kvTreeModel::updateItemParentChkStateForFD(kvItemData *node, int role)
{
    if (!node)
        return;
    int full = 0;
    for (kvItemData *child : node->children())
        if (child->checkState(role) == kChecked)
            ++full;
    int state = kPartial;
    if (full == 0)
        state = kUnchecked;
    else if (full == node->childCount())
        state = kChecked;
    node->setCheckState(role, state);
    emitNodeChanged(node);
}

// ---- lists ----

QList<kvChannelData *> *kvTreeModel::listForRole(int role)
{
    switch (role) {
    case kvTree::AttendanceRole: return &m_attendanceList;
    case kvTree::RepeatVisitorsRole: return &m_repeatVisitorsList;
    case kvTree::FaceStatisticsRole: return &m_faceStatisticsList;
    case kvTree::LicensePlateRole: return &m_licensePlateList;
    default: return &m_attendanceList;
    }
}

void kvTreeModel::rebuildList(QList<kvChannelData *> &list, int role)
{
    list.clear();
    for (kvChannelData *c : qAsConst(m_channels))
        if (c && c->checkState(role) != 0)
            list.append(c);
}

// ---- renaming a channel ----

void kvTreeModel::SetPreviewChannelName(kvItemData *node, const QString &name)
{
    kvChannelData *ch = asChannel(node);
    if (name.isEmpty() || !ch || ch->getTreeItemType() != kvTree::Channel || name == ch->itemName())
        return;
    kvTreeEnv *env = kvTreeEnv::instance();
    const QString old = ch->itemName();
    ch->setTreeItemName(name);
    DeviceIteminfo *dev = ch->getDevice();
    const int status = ch->getPreviewStatus();
    const bool reachable = status == 1 || status == 2 || status == 4 || status == 6;
    if (dev && env->synchronizeNames() && reachable)
        env->renameOnDevice(dev, ch);
    if (env->dbModChannel(*ch)) {
        env->logChannel(kvTreeEnv::LogModify, ch);
    } else {
        ch->setTreeItemName(old);
        showRefusal(kRenameFailedText);
    }
}

void kvTreeModel::ClearInitTree()
{
    kvItemData *deviceRoot = m_root->childAt(0);
    if (!deviceRoot)
        return;
    deviceRoot->setCheckState(kvTree::AlarmConfigRole, kUnchecked);
    updateChildChkStateForAlarmConfigs(deviceRoot, false);
}
