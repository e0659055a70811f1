/*
 * Gives default answers to what a device tree needs from the rest of the program. Device facts
 * come back as null, zero, false or empty here, so real devices appear only through overrides,
 * while loginState, chState and channelDefaultName call other virtual methods and so pick those
 * overrides up by themselves. Settings, icons and texts are read from shared objects at each call,
 * and the table methods forward to the group and channel table classes. Calls meant for the
 * operation log, alarms, local recording and previews go through function hooks held in static
 * variables, which every environment object shares and which do nothing until they are set.
 */
#include "kvTreeEnv.h"

#include "CXmlLanguage.h"
#include "DataBaseWrap.h"
#include "GlobalArg.h"
#include "KvAppSettings.h"
#include "KvHookAmend.h"
#include "KvChannelRightTable.h"
#include "KvDevParamWrap.h"
#include "Model_MsgHelper.h"
#include "KvReportSinks.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvgroupChTable.h"
#include "kvgroupTable.h"

namespace {
// Borrowed, never deleted here. Whoever installs an object has to install null or another one
// before destroying it, because instance() returns this pointer without any further check.
kvTreeEnv *s_installed = nullptr;

// Defaults for facts the device object does not offer yet.
constexpr int kDefaultNameMax = 31;
constexpr int kCameraLoggedInState = 2;
// Answered for a null device, for an offline device of type 4 and for a device without a parameter
// wrapper, so callers cannot tell these three cases apart by the value.
constexpr int kNoChannelState = -1;
constexpr int kLoginLoggedIn = 0;
constexpr int kLoginFailed = 2;
constexpr int kPlaybackWindows = 16;
constexpr int kMessageDurationMs = 3000;
// String ids of the default channel names.
constexpr int kOwnChannelText = 1051;
constexpr int kExtraChannelText = 1052;
} // namespace

kvTreeEnv *kvTreeEnv::instance()
{
    // Built on the first call, even when another environment is already installed, because the
    // declaration is reached before the test below it.
    static kvTreeEnv fallback;
    return s_installed ? s_installed : &fallback;
}

void kvTreeEnv::install(kvTreeEnv *env)
{
    s_installed = env;
}

// ---- devices ----
// Without the device model's environment (KvDeviceTreeEnv, installed at
// start-up) the tree knows no device and reads no device facts.

bool kvTreeEnv::hasDeviceModel()
{
    // This looks only at the registered model pointer. It can therefore be true while deviceById()
    // and devices() of this class still report nothing.
    return Model_ServiceLocator::getDevicesModel() != nullptr;
}

DeviceIteminfo *kvTreeEnv::deviceById(quint64)
{
    return nullptr;
}

DeviceIteminfo *kvTreeEnv::deviceByGroupId(quint64)
{
    return nullptr;
}

QList<DeviceIteminfo *> kvTreeEnv::devices()
{
    return {};
}

int kvTreeEnv::loginMode()
{
    return Model_ServiceLocator::kv_nLoginType;
}

DeviceIteminfo *kvTreeEnv::directLoginDevice()
{
    return Model_ServiceLocator::getDevForDevLogin();
}

quint64 kvTreeEnv::deviceId(const DeviceIteminfo *)
{
    return 0;
}

quint64 kvTreeEnv::deviceGroupId(const DeviceIteminfo *)
{
    return 0;
}

void kvTreeEnv::setDeviceGroupId(DeviceIteminfo *, quint64) {}

QString kvTreeEnv::deviceName(const DeviceIteminfo *)
{
    return QString();
}

int kvTreeEnv::deviceType(const DeviceIteminfo *)
{
    return 0;
}

int kvTreeEnv::channelCount(const DeviceIteminfo *)
{
    return 0;
}

quint64 kvTreeEnv::analogChannelCount(const DeviceIteminfo *)
{
    // Zero has a meaning in channelDefaultName(): with no analog count, every channel gets the
    // own-channel text and the extra-channel text is not used.
    return 0;
}

bool kvTreeEnv::isOnlineDev(const DeviceIteminfo *)
{
    return false;
}

bool kvTreeEnv::isP2pLogin(const DeviceIteminfo *)
{
    return false;
}

// Built on the virtual isOnlineDev(), so an environment that overrides only that method gets a
// matching login state. The answer is 0 or 2; telling a logged out device (1) from a failed one
// needs an override of this method as well.
int kvTreeEnv::loginState(const DeviceIteminfo *dev)
{
    return isOnlineDev(dev) ? kLoginLoggedIn : kLoginFailed;
}

QString kvTreeEnv::loginStatusText(const DeviceIteminfo *)
{
    return QString();
}

int kvTreeEnv::nameMax(const DeviceIteminfo *, int)
{
    return kDefaultNameMax;
}

int kvTreeEnv::chState(const DeviceIteminfo *dev, int no)
{
    if (!dev)
        return kNoChannelState;
    // For type 4 the state of the device stands for the state of the channel: no is ignored and
    // the wrapper is not asked. Online gives 2, offline gives -1.
    if (deviceType(dev) == 4)
        return isOnlineDev(dev) ? kCameraLoggedInState : kNoChannelState;
    // paramWrap() is virtual and null in this class, so the default answer for other device types
    // is -1 until an override supplies a wrapper.
    KvDevParamWrap *wrap = paramWrap(dev);
    return wrap ? wrap->getChState(no) : kNoChannelState;
}

KvDevParamWrap *kvTreeEnv::paramWrap(const DeviceIteminfo *)
{
    return nullptr;
}

QObject *kvTreeEnv::deviceObject(DeviceIteminfo *)
{
    return nullptr;
}

int kvTreeEnv::realProtocol(const DeviceIteminfo *)
{
    return kMediaPortProtocol;
}

kvTreeEnv::Abilities kvTreeEnv::abilities(const DeviceIteminfo *)
{
    return Abilities();
}

QMap<int, QJsonObject> kvTreeEnv::faceLibraries(const DeviceIteminfo *)
{
    return {};
}

bool kvTreeEnv::hasOpenStream(DeviceIteminfo *, quint64)
{
    return false;
}

void kvTreeEnv::releaseChannel(DeviceIteminfo *, quint64) {}
void kvTreeEnv::renameOnDevice(DeviceIteminfo *, kvChannelData *) {}
void kvTreeEnv::addImportedDevice(DeviceIteminfo *, bool) {}
void kvTreeEnv::sortDevices() {}
void kvTreeEnv::startStaggeredLogin() {}

bool kvTreeEnv::insertDeviceRow(DeviceIteminfo *, kvDataBase *)
{
    // False reports the row as not stored, so a caller that checks the result does not take the
    // device as saved.
    return false;
}

void kvTreeEnv::dropDeviceTableChannel(kvChannelData *) {}

// ---- editions and settings ----

kvTreeEnv::Editions kvTreeEnv::editions()
{
    // All flags start as false, and that is also the answer when there is no settings object: the
    // program then behaves as none of the special editions.
    Editions e;
    KvAppSettings *s = KvAppSettings::instance();
    if (!s)
        return e;
    e.tolva = s->isTolva;
    e.mirad = s->isMirad;
    e.pirrel = s->isPirrelEdition;
    // The live view's group tree editions (the edition without alarm pictures,
    // the silver scheme and the two group tree editions among them) show their
    // custom groups here too: without them that tab would hold an empty tree.
    e.customGroupEdition = s->isNormal || s->isSorvik || s->isCorlanEdition || s->isQuarn || s->isWexhamEdition
                           || s->isPelvinEdition || s->isTraskoEdition || s->hideAlarmPictureEdition
                           || s->silverSchemeEdition || s->groupTreeEditionA || s->groupTreeEditionB;
    e.onlineOnly = s->isOnlineOnlyEdition;
    e.playbackRight = s->isPlaybackRightEdition;
    return e;
}

bool kvTreeEnv::synchronizeNames()
{
    KvAppSettings *s = KvAppSettings::instance();
    // Without a settings object the names count as not synchronized.
    return s && s->gen_synchronize.value();
}

int kvTreeEnv::playbackWindows()
{
    int *n = GlobalArg::supportPlayBackWnd();
    // The count is read through the pointer at each call, so a later change is seen. A null
    // pointer, zero or a negative count falls back to 16: a stored 4 gives 4, a stored 0 gives 16.
    return (n && *n > 0) ? *n : kPlaybackWindows;
}

// ---- rights ----

bool kvTreeEnv::localRecordRight(kvChannelData *)
{
    // Granted for whatever channel is asked about, null included. Restricting users takes an
    // override here and in playbackRight().
    return true;
}

bool kvTreeEnv::playbackRight(kvChannelData *)
{
    return true;
}

// ---- texts, icons, messages ----

QString kvTreeEnv::text(int id)
{
    return LoadStringFromID(id);
}

void kvTreeEnv::showMessage(const QString &text)
{
    Msg()->setMsg(text, false, 0, false, kMessageDurationMs, true);
}

QIcon kvTreeEnv::chIconForStatus(int status, int dome)
{
    return Model_ServiceLocator::getChIconForStatus(status, dome);
}

QIcon kvTreeEnv::chIcon(bool online, int dome)
{
    return Model_ServiceLocator::getChIcon(online, dome);
}

QIcon kvTreeEnv::grpIcon(int status)
{
    return Model_ServiceLocator::getGrpIconForStatus(status);
}

QIcon kvTreeEnv::grpSpeakerIcon(int status)
{
    return Model_ServiceLocator::getGrpSpeakerIcon(status);
}

QIcon kvTreeEnv::themePng(const QString &name)
{
    return QIcon(ResFun::GetPngResUrlByName(name, true, QStringLiteral("png")));
}

QIcon kvTreeEnv::themeSvg(const QString &name)
{
    // The theme path of kind "svg" still names the PNG picture.
    return QIcon(ResFun::GetPngResUrlByName(name, true, QStringLiteral("svg")));
}

QString kvTreeEnv::channelDefaultName(kvChannelData *channel)
{
    DeviceIteminfo *dev = channel ? channel->getDevice() : nullptr;
    if (!dev)
        return QStringLiteral("Ch");
    // Tested before the number is looked at, so a zero channel gets this fixed name whatever
    // getNO() returns.
    if (channel->isZeroChannel())
        return QStringLiteral("Zero Ch");
    // Channel numbers count from 0, the names from 1. With 4 analog channels, number 2 becomes
    // text 1051 followed by "3", while number 5 becomes text 1052 followed by "2", because the
    // extra channels start their own count.
    const quint64 no = channel->getNO();
    const quint64 own = analogChannelCount(dev);
    if (own == 0 || no < own)
        return text(kOwnChannelText) + QString::number(no + 1);
    // The numbers are unsigned, but no is at least own at this point, so the subtraction cannot
    // wrap around.
    return text(kExtraChannelText) + QString::number(no - own + 1);
}

// ---- operation log ----

namespace {
// The hook lives inside a function so that it is built on first use, whatever order static objects
// of other source files are built in. The returned reference lets the setter and the caller work
// on the same object.
std::function<void(kvTreeEnv::LogOp, kvGroupData *)> &groupLogHook()
{
    static std::function<void(kvTreeEnv::LogOp, kvGroupData *)> hook;
    return hook;
}
std::function<void(kvTreeEnv::LogOp, kvChannelData *)> &channelLogHook()
{
    static std::function<void(kvTreeEnv::LogOp, kvChannelData *)> hook;
    return hook;
}
} // namespace

// Replaces both hooks at once. Passing a function for one and an empty one for the other removes
// the other, unlike setLocalRecordHooks(), which merges.
void kvTreeEnv::setLogHooks(std::function<void(LogOp, kvGroupData *)> group,
                            std::function<void(LogOp, kvChannelData *)> channel)
{
    groupLogHook() = std::move(group);
    channelLogHook() = std::move(channel);
}

void kvTreeEnv::logGroup(LogOp op, kvGroupData *group)
{
    // Calling an empty std::function throws std::bad_function_call, hence this test before each
    // hook call in the file.
    if (groupLogHook())
        groupLogHook()(op, group);
}

void kvTreeEnv::logChannel(LogOp op, kvChannelData *channel)
{
    if (channelLogHook())
        channelLogHook()(op, channel);
}

// ---- group and channel tables ----

bool kvTreeEnv::dbAddGroup(kvGroupData &group)
{
    // Whatever id the caller left in the group is cleared before the insert. dbAddGroupOn() does
    // not do this and passes the group on with its id unchanged.
    group.m_id = 0;
    return kvgroupTable().addGroup(group);
}

bool kvTreeEnv::dbAddGroupOn(kvGroupData &group, kvDataBase *db)
{
    // Works on the connection handed in, so it can be used inside a job given to postJob() and
    // take part in a transaction opened there.
    return kvgroupTable::addGroup(group, db);
}

bool kvTreeEnv::dbModGroup(kvGroupData &group)
{
    return kvgroupTable().modGroup(group);
}

bool kvTreeEnv::dbDelGroup(quint64 id)
{
    return kvgroupTable().delGroup(id);
}

bool kvTreeEnv::dbAddChannel(kvChannelData &channel)
{
    return kvgroupChTable().addChannel(channel);
}

bool kvTreeEnv::dbAddChannelOn(kvChannelData &channel, kvDataBase *db)
{
    return kvgroupChTable::addChannel(channel, db);
}

bool kvTreeEnv::dbModChannel(kvChannelData &channel)
{
    return kvgroupChTable().modChannel(channel);
}

bool kvTreeEnv::dbDelChannel(quint64 id)
{
    return kvgroupChTable().delChannel(id);
}

void kvTreeEnv::dbDelChannels(QList<quint64> ids, QObject *receiver)
{
    kvgroupChTable().delChannels(ids, receiver);
}

void kvTreeEnv::insertChannelRights(kvChannelData &channel, kvDataBase *db)
{
    KvChannelRightTable::InsertForAddChannel(channel, db);
}

void kvTreeEnv::postJob(const QString &connection, std::function<void(kvDataBase *)> job)
{
    // The job may run after this call has returned, so it must not capture references to local
    // variables of the caller. It should also test the database pointer it receives, as
    // kvTreeModel::customEvent() does.
    DataBaseWrap::getSqlDB(connection)->postSqlexec(job);
}

void kvTreeEnv::loadGroups(QMap<quint64, KvGroupRecord *> &groups, QObject *receiver)
{
    // The map goes into a queued read by reference, so it has to stay alive until the answer has
    // reached the receiver. A local variable of the caller would not do.
    kvgroupTable().getGroup(groups, receiver, 0);
}

void kvTreeEnv::loadChannels(QMap<quint64, KvChannelRecord *> &channels,
                             QMap<quint64, QMultiMap<quint64, KvChannelRecord *>> &byDevice, QObject *receiver)
{
    // As in loadGroups(), both maps must outlive the queued read.
    kvgroupChTable().getChannel(channels, byDevice, receiver, 0);
}

// ---- alarms, local recording, speakers, live view ----

namespace {
std::function<void(kvChannelData *)> &alarmForgetHook()
{
    static std::function<void(kvChannelData *)> hook;
    return hook;
}
} // namespace

void kvTreeEnv::setAlarmForgetHook(std::function<void(kvChannelData *)> hook)
{
    // Replaces the earlier hook; an empty function switches the notification off.
    alarmForgetHook() = std::move(hook);
}

void kvTreeEnv::alarmForgetChannel(kvChannelData *channel)
{
    if (alarmForgetHook())
        alarmForgetHook()(channel);
}

bool kvTreeEnv::hasMsgDistributor()
{
    return Model_ServiceLocator::getMsgDistributor() != nullptr;
}

void kvTreeEnv::distributeAlarm(DeviceIteminfo *dev, int kind, int no, int value, const QDateTime &time)
{
    // The pointer is fetched once and kept for both the test and the call. Without a distributor
    // the alarm is dropped silently; hasMsgDistributor() lets a caller find that out beforehand.
    if (KvAlarmDistributor *distributor = Model_ServiceLocator::getMsgDistributor())
        distributor->distributeAlarm(dev, kind, no, value, time);
}
// An override is called by kvTreeModel::customEvent() between the start and the commit of a
// transaction, so it should write through the given database and not post a job of its own.
void kvTreeEnv::addAlarmConfigRows(kvDataBase *, const QList<kvChannelData *> &) {}

QList<KvChannelAlarmStrategy *> kvTreeEnv::alarmStrategies()
{
    return KvChannelAlarmStrategyTable().getAllChannelAlarmStrategys();
}

namespace {
kvTreeEnv::LocalRecordHooks &localRecordHooks()
{
    static kvTreeEnv::LocalRecordHooks hooks;
    return hooks;
}
} // namespace

void kvTreeEnv::setLocalRecordHooks(LocalRecordHooks hooks)
{
    LocalRecordHooks &now = localRecordHooks();
    // Each member is merged on its own into the shared set. An installer that gives only insert
    // leaves stop and rebuild as they were.
    kvhooks::amend(now.stop, hooks.stop);
    kvhooks::amend(now.insert, hooks.insert);
    kvhooks::amend(now.rebuild, hooks.rebuild);
}

// Assigns a fresh set directly, since passing empty hooks to setLocalRecordHooks() would leave the
// old ones in place.
void kvTreeEnv::clearLocalRecordHooks() { localRecordHooks() = LocalRecordHooks(); }

void kvTreeEnv::stopLocalRecord(kvChannelData *channel)
{
    if (localRecordHooks().stop)
        localRecordHooks().stop(channel);
}

void kvTreeEnv::insertLocalRecordRow(kvChannelData *channel, int status)
{
    if (localRecordHooks().insert)
        localRecordHooks().insert(channel, status);
}

void kvTreeEnv::rebuildLocalRecordTables()
{
    if (localRecordHooks().rebuild)
        localRecordHooks().rebuild();
}

DeviceIteminfo *kvTreeEnv::relatedSpeaker(kvChannelData *)
{
    // With null here, the model answers its speaker name role with an empty string.
    return nullptr;
}

namespace {
std::function<int(kvChannelData *)> &previewCountHook()
{
    static std::function<int(kvChannelData *)> hook;
    return hook;
}
std::function<void(kvChannelData *)> &previewRestartHook()
{
    static std::function<void(kvChannelData *)> hook;
    return hook;
}
} // namespace

void kvTreeEnv::setPreviewHooks(std::function<int(kvChannelData *)> count, std::function<void(kvChannelData *)> restart)
{
    previewCountHook() = std::move(count);
    previewRestartHook() = std::move(restart);
}

int kvTreeEnv::previewWindowCount(kvChannelData *channel)
{
    // Without a hook the answer is 0, the same as for a channel that no live window shows.
    return previewCountHook() ? previewCountHook()(channel) : 0;
}

void kvTreeEnv::restartPreviews(kvChannelData *channel)
{
    if (previewRestartHook())
        previewRestartHook()(channel);
}
