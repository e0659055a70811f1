/*
 * Represents one channel node of the trees: it picks the node's icon, decides whether a tree's
 * filter shows it, and follows the device's connection state. Device, group and rights are looked
 * up through kvTreeEnv and kvTreeModel on each call, so a device or group may be null at any time.
 * Two states run side by side: m_previewStatus, moved by syncStatusWithDevice and
 * setPreviewStatus, and m_online, set by synChnAndRecordStatus. The alarm list is the part guarded
 * by m_mutex.
 */
#include "kvChannelData.h"

#include "KvDevParamWrap.h"
#include "kvGroupData.h"
#include "kvTreeEnv.h"
#include "kvTreeModel.h"

#include <QDebug>
#include <QMutexLocker>
#include <QRegExp>

namespace {
// Channel status values (the live view sets 1, 2, 3, 5 and 6 itself).
enum Status : int {
    Offline = 0,
    Online = 1,
    OnlineLive = 2,
    OfflineLive = 3,
    Alarm = 4,
    AlarmLive = 5,
    Sleeping = 6,
    // The two map values only select a picture in icon(); syncStatusWithDevice does not store them
    // as a status.
    OnlineOnMap = 9,
    OfflineOnMap = 10,
};
// Synchronisation codes from the device.
enum SyncCode : int { Connected = 0, LoggedOut = 1, Lost = 2, Asleep = 3 };
// Record status and channel table state that let an online report become an alarm.
constexpr int kRecordStatusReported = 18;
constexpr int kChannelTableStateReported = 2;
// Alarm kind and value sent to the alarm pipeline for such a report.
constexpr int kOnlineAlarmKind = 16;
constexpr int kOnlineAlarmValue = 1;
constexpr int kNoNameLimit = -1;

bool matches(const QString &text, const QRegExp &pattern)
{
    // The pattern may match anywhere in the text; an empty pattern matches at position 0, so an
    // empty search hides nothing by name.
    return text.indexOf(pattern) != -1;
}
} // namespace

kvChannelData::kvChannelData(QObject *parent) : kvItemData(parent)
{
    m_itemType = kvTree::Channel;
    m_name = QStringLiteral("init_root");
    // The icon is made by icon(), which every view asks; a theme picture made
    // here for every node of a large site cost more than the rest of its load.
    m_videoTimer.setSingleShot(true);
    m_videoTimer.setInterval(kVideoTimerMs);
    connect(&m_videoTimer, &QTimer::timeout, this, &kvChannelData::onVideoTimer);
}

kvChannelData::~kvChannelData() = default;

QList<int> kvChannelData::alarmList() const
{
    QMutexLocker lock(&m_mutex);
    // The caller gets its own copy, made under the lock, and can walk it while updateAlarmList
    // changes the original.
    return m_alarmList;
}

bool kvChannelData::isOnline() const
{
    // Nodes of another type, such as face entries and import source channels, count as offline
    // even when m_online is set.
    return m_itemType == kvTree::Channel && m_online;
}

QIcon kvChannelData::icon(int role)
{
    if (m_itemType == kvTree::FaceEntry)
        return QIcon();
    kvTreeEnv *env = kvTreeEnv::instance();
    // A channel placed on the map shows plain online or offline there; one not placed falls
    // through to the live status picture. m_icon holds the result for the role asked last.
    if (role == kvTree::EmapIconRole && m_onMap)
        m_icon = env->chIconForStatus(m_online ? OnlineOnMap : OfflineOnMap, m_reserve2);
    else if (role == kvTree::LiveIconRole || role == kvTree::LocalPbIconRole || role == kvTree::EmapIconRole)
        m_icon = env->chIconForStatus(m_previewStatus, m_reserve2);
    else
        m_icon = env->chIcon(m_online, m_reserve2);
    return m_icon;
}

QIcon kvChannelData::ficon()
{
    return kvTreeEnv::instance()->themePng(QStringLiteral("Switch/remotechannel"));
}

QString kvChannelData::color() const
{
    return kvTreeEnv::instance()->editions().pirrel ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
}

DeviceIteminfo *kvChannelData::getDevice() const
{
    kvTreeEnv *env = kvTreeEnv::instance();
    // In a direct login there is one device for all channels, and m_deviceId is not looked at.
    if (env->loginMode() != 0)
        return env->directLoginDevice();
    return env->deviceById(m_deviceId);
}

QString kvChannelData::getDeviceName() const
{
    DeviceIteminfo *dev = getDevice();
    return dev ? kvTreeEnv::instance()->deviceName(dev) : QString();
}

kvGroupData *kvChannelData::getGroup() const
{
    kvTreeModel *model = kvTreeModel::getGroupModel();
    return model ? model->getGroupByGrpID(m_groupId) : nullptr;
}

bool kvChannelData::isCustomGroupChannel() const
{
    kvGroupData *group = getGroup();
    return group && group->isCustomGroup();
}

bool kvChannelData::isShowChannelItem(const QRegExp &pattern) const
{
    kvGroupData *group = getGroup();
    // A match on the group's name shows the channel whatever its own name is.
    if (group && matches(group->itemName(), pattern))
        return true;
    return matches(m_name, pattern);
}

bool kvChannelData::isZeroChannel() const
{
    DeviceIteminfo *dev = getDevice();
    if (!dev)
        return false;
    KvDevParamWrap *wrap = kvTreeEnv::instance()->paramWrap(dev);
    // Without a device or its parameters the answer is false, so such a channel is treated as an
    // ordinary one.
    return wrap && wrap->isZeroChn(int(m_no));
}

bool kvChannelData::isSwitchChannel() const
{
    DeviceIteminfo *dev = getDevice();
    return dev && kvTreeEnv::instance()->deviceType(dev) == kvTreeEnv::kDevTypeSwitch;
}

bool kvChannelData::isInitChannel() const
{
    DeviceIteminfo *dev = getDevice();
    return dev && kvTreeEnv::instance()->deviceType(dev) == kvTreeEnv::kDevTypeInitial;
}

int kvChannelData::getChnLimitNum(bool ignoreGroup) const
{
    // Channels of a custom group have no limit (-1) unless ignoreGroup asks for the device's own;
    // an unknown device gives -1 too.
    if (!ignoreGroup && isCustomGroupChannel())
        return kNoNameLimit;
    DeviceIteminfo *dev = getDevice();
    if (!dev)
        return kNoNameLimit;
    return kvTreeEnv::instance()->nameMax(dev, int(m_no));
}

bool kvChannelData::compare(const QRegExp &pattern, int kind)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    // Answered before the group is looked up, so the import source tree does not depend on one.
    // For the other kinds a group that the filter hides takes its channels with it, while a
    // channel without a group passes on to the switch.
    if (kind == kvTree::kImportSourceFilter)
        return isImportSource(pattern);
    kvGroupData *g = getGroup();
    if (g && !g->showGroupEnable(pattern, kind, false))
        return false;
    const bool zero = isZeroChannel();
    const bool nameOk = (g && matches(g->itemName(), pattern)) || matches(m_name, pattern);
    const kvTreeEnv::Editions ed = env->editions();

    switch (kind) {
    case 0: case 1: case 14:
        return zero ? false : nameOk;
    case 2: case 3: case 20:
        return false;
    case 4:
        if (zero)
            return false;
        if (!env->localRecordRight(this))
            return false;
        return nameOk;
    case 5: case 6:
        if (!g || zero)
            return false;
        return nameOk;
    case 7:
        if (zero)
            return false;
        // The name plays no part for this kind; the node type alone decides.
        return m_itemType == kvTree::FaceEntry;
    case 8: case 9: case 10: case 11:
        if (zero || !g)
            return false;
        return matches(g->itemName(), pattern) || matches(m_name, pattern);
    case 12: {
        DeviceIteminfo *dev = getDevice();
        if (!dev || !env->paramWrap(dev))
            return true;
        return !zero;
    }
    case 13:
        if (zero)
            return false;
        // Channels of an ordinary group are left out, but a channel without any group still
        // passes.
        if (g && !g->isCustomGroup())
            return false;
        if (ed.onlineOnly && !isOnline())
            return false;
        return nameOk;
    case 15: {
        // An offline channel, or one in an offline group, needs a group with channelsShown set.
        // The onlineOnly edition then drops it all the same: offline with channelsShown passes the
        // first test and fails the second.
        const bool bothOnline = (!g || g->isOnline()) && isOnline();
        if (!bothOnline && (!g || !g->channelsShown))
            return false;
        if (ed.onlineOnly && ((g && !g->isOnline()) || !isOnline()))
            return false;
        return nameOk;
    }
    case 16:
        if (ed.playbackRight && !env->playbackRight(this))
            return false;
        return zero ? false : nameOk;
    case 17:
        if (!g || zero)
            return false;
        return nameOk;
    case 18:
    case 19:
        if (zero || !isOnline())
            return false;
        // Each of the two kinds tests the check state of its own side, so a channel ticked there
        // drops out of that tree. The name is not tested.
        return checkState(kind == 18 ? kvTree::AlarmLinkLeftRole : kvTree::AlarmLinkRightRole) != Qt::Checked;
    case 21:
        return zero ? false : isOnline();
    case 22:
        return zero ? false : m_speakerSelState == Qt::Checked;
    case kvTree::kImportTargetFilter:
        if (!g || !g->isCustomGroup() || zero)
            return false;
        return nameOk;
    default:
        return false;
    }
}

// A channel of the import dialog's source tree: one of a device of the list
// that has video channels to place (no PoE switch, no device not yet
// identified, no IP speaker), and no zero channel.
bool kvChannelData::isImportSource(const QRegExp &pattern) const
{
    if (m_itemType != kvTree::SourceChannel)
        return false;
    DeviceIteminfo *dev = getDevice();
    if (!dev)
        return false;
    const int type = kvTreeEnv::instance()->deviceType(dev);
    if (type == kvTreeEnv::kDevTypeSwitch || type == kvTreeEnv::kDevTypeInitial || type == kvTreeEnv::kDevTypeSpeaker)
        return false;
    // Only the channel's own name counts here, unlike in compare, where a match on the group's
    // name is enough.
    return !isZeroChannel() && matches(m_name, pattern);
}

void kvChannelData::setPreviewStatus(int status, bool update)
{
    qDebug() << "setPreviewStatus channel name:" << m_name << "ChNO:" << m_no << "m_nPreviewStatus:" << status
             << "update:" << (update ? "true" : "false") << "addr:" << static_cast<void *>(this);
    m_previewStatus = status;
    // In a direct login the signal goes out whatever update says; otherwise the group model
    // redraws the node only when update is true.
    if (kvTreeEnv::instance()->loginMode() != 0) {
        emit updateListItemIcon(int(m_no));
    } else if (update) {
        if (kvTreeModel *model = kvTreeModel::getGroupModel())
            model->updateItemIcon(this);
    }
}

void kvChannelData::syncStatusWithDevice(int state)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    const bool tolva = env->editions().tolva;
    switch (state) {
    case Connected:
        // An offline channel that a live window still holds is moved to OfflineLive first, so that
        // it takes the resume branch. With the tolva edition and one window it goes Offline,
        // OfflineLive, Online and emits videoState(false).
        if (m_previewStatus == Offline && env->previewWindowCount(this) > 0)
            m_previewStatus = OfflineLive;
        if (m_previewStatus == Offline) {
            m_previewStatus = Online;
            setPreviewStatus(Online, true);
        } else if (m_previewStatus == OnlineLive) {
            // unchanged
        } else if (m_previewStatus == OfflineLive || m_previewStatus == Sleeping) {
            if (tolva) {
                // A stop still waiting on the timer is called off, or it could fire after the
                // channel is back.
                if (m_videoTimer.isActive())
                    m_videoTimer.stop();
                m_previewStatus = Online;
                emit videoState(false);
            } else {
                m_previewStatus = Online;
            }
        } else {
            m_previewStatus = Online;
        }
        break;
    case LoggedOut: {
        // A live window that still holds the channel waits for the device's
        // next session (a new login in place of the one it played on): off
        // line and shown, as when the device is lost, so that nothing starts
        // it before that session is logged in. A logout for good empties the
        // windows first.
        m_previewStatus = env->previewWindowCount(this) > 0 ? OfflineLive : Offline;
        // The lock ends with this block, so a slot of updateListItemIcon below that reads
        // alarmList does not find the mutex held.
        QMutexLocker lock(&m_mutex);
        m_alarmList.clear();
        break;
    }
    case Lost: {
        if (m_previewStatus == AlarmLive || m_previewStatus == OnlineLive) {
            // The status changes before the signal, so a slot that reads it already sees the
            // channel as offline. Channels without live video take the other branch and emit no
            // videoState.
            m_previewStatus = OfflineLive;
            emit videoState(true);
        } else {
            m_previewStatus = Offline;
        }
        QMutexLocker lock(&m_mutex);
        m_alarmList.clear();
        break;
    }
    case Asleep:
        // Most editions report the stop at once; tolva waits kVideoTimerMs, and a Connected within
        // that time cancels it. A repeated Asleep finds the status Sleeping and does not start a
        // second wait.
        if (m_previewStatus == Online || m_previewStatus == OnlineLive) {
            if (!tolva)
                emit videoState(true);
            else if (!m_videoTimer.isActive())
                m_videoTimer.start();
        }
        m_previewStatus = Sleeping;
        break;
    default:
        // An unknown code changes nothing and sends no icon update.
        return;
    }
    if (env->loginMode() == 1)
        emit updateListItemIcon(int(m_no));
}

void kvChannelData::onVideoTimer()
{
    // The status is checked again because it may have changed during the wait: a Lost turns
    // Sleeping into Offline, and then no stop is sent.
    if (m_previewStatus == Sleeping || m_previewStatus == OfflineLive)
        emit videoState(true);
    qDebug() << "timeout stop:" << "ch:" << m_name;
    m_videoTimer.stop();
}

void kvChannelData::synChnAndRecordStatus(int offline, int recordStatus)
{
    // Any value but 0 means offline; the record status is cleared and switchAlarmStatus is not
    // emitted.
    if (offline != 0) {
        m_online = false;
        m_recordStatus = 0;
        return;
    }
    m_online = true;
    m_recordStatus = recordStatus;
    // Emitted after both fields are set, so a slot reads the new online and record state.
    emit switchAlarmStatus();

    kvTreeEnv *env = kvTreeEnv::instance();
    DeviceIteminfo *dev = getDevice();
    KvDevParamWrap *wrap = dev ? env->paramWrap(dev) : nullptr;
    if (!wrap)
        return;
    // Compared as 64-bit unsigned before the cast to int, so a very large channel number is
    // refused here instead of becoming a wrong index.
    if (m_no >= quint64(wrap->m_chnInfoList.size()))
        return;
    ChnStatusInfo *entry = wrap->m_chnInfoList.at(int(m_no));
    if (!entry)
        return;
    // Either sign is enough: record status 18 goes on with any table state, and table state 2 with
    // any record status.
    if (recordStatus != kRecordStatusReported && entry->state != kChannelTableStateReported)
        return;
    if (env->editions().mirad && env->hasMsgDistributor())
        env->distributeAlarm(dev, kOnlineAlarmKind, int(m_no), kOnlineAlarmValue, QDateTime::currentDateTime());
}

void kvChannelData::updateAlarmList(int kind, bool add)
{
    QMutexLocker lock(&m_mutex);
    // One entry per type: a repeated begin must not outlive its single end.
    if (!add)
        m_alarmList.removeOne(kind);
    else if (!m_alarmList.contains(kind))
        m_alarmList.append(kind);
}

void kvChannelData::setLocalPbChannelData(const kvChannelData *source)
{
    if (!source)
        return;
    // Only ids and names are taken over; live status, alarms and check marks stay this node's own.
    m_id = source->m_id;
    m_groupId = source->m_groupId;
    m_deviceId = source->m_deviceId;
    setGroupName(source->getGroupName());
    m_name = source->m_name;
    setDevName(source->getDevName());
}

bool kvChannelData::writeFishMode(int &field, int mode)
{
    if (field == mode)
        return false;
    // The field is set before the call because dbModChannel receives the whole channel and has to
    // find the new mode in it. An unchanged mode returns earlier and costs no database write.
    field = mode;
    kvTreeEnv::instance()->dbModChannel(*this);
    return true;
}

void kvChannelData::setPreviewFishMode(int mode)
{
    writeFishMode(m_previewFishEyeMode, mode);
}

void kvChannelData::setPlayBackFishMode(int mode)
{
    writeFishMode(m_playBackEyeMode, mode);
}

void kvChannelData::setLocalPlayBackFishMode(int mode)
{
    writeFishMode(m_localPlayBackEyeMode, mode);
}
