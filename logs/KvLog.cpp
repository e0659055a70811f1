/*
 * Builds log rows from the current account, the group tree and the clock, and hands them to the
 * log tables. Operation writers fill a stack row through autoAssignment, add the object's ids and
 * names, and finish in store; system writers all go through addSystemLog_internal. Both paths drop
 * the row quietly unless accountLogin holds. Alarm rows start in alarmEntry, which accepts a
 * missing account. getLogs turns a list position into a subtype code and starts the search in the
 * table for the main type.
 */
#include "KvLog.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAlarmTypes.h"
#include "KvClock.h"
#include "KvCustomEvent.h"
#include "KvLogTableSupport.h"
#include "KvLogTables.h"
#include "KvLogTypeInfo.h"
#include "KvUser.h"
#include "Model_ServiceLocator.h"
#include "kvAccountTableModel.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvTreeModel.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <atomic>

namespace {

// Destroyed is kept apart from NotCreated so that a late instance() call during exit gets null
// instead of building a second writer.
enum class State { NotCreated, Live, Destroyed };
// Read without the mutex in instance(). It becomes Live only after g_instance is assigned, so a
// thread that sees Live also sees the pointer.
std::atomic<State> g_state{State::NotCreated};
KvLog *g_instance = nullptr;
QMutex g_createMutex;

// String ids for the account comments; each text is followed by ": " and the account name.
constexpr int kAddedAccountText = 680;
constexpr int kDeletedAccountText = 681;
constexpr int kModifiedAccountText = 682;

// Runs as a Qt post routine while the application object is being destroyed. Pointers from earlier
// instance() calls dangle afterwards, so callers should fetch the writer anew for each use.
void destroyInstance()
{
    QMutexLocker lock(&g_createMutex);
    delete g_instance;
    g_instance = nullptr;
    g_state = State::Destroyed;
}

// The gate for operation and system rows: login type 0 and a current user. Code behind it uses
// getCurUser() without a null check of its own.
bool accountLogin()
{
    return Model_ServiceLocator::kv_nLoginType == 0 && Model_ServiceLocator::getCurUser();
}

// An unknown group or a missing tree gives an empty name; the row is still written with its group
// id.
QString groupName(quint64 groupId)
{
    kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
    kvGroupData *group = tree ? tree->getGroupByGrpID(groupId) : nullptr;
    return group ? group->itemName() : QString();
}

// A snapshot of account id to name, taken before an alarm search starts. It is empty without an
// account model, and a repeated id keeps the last name.
QHash<qint64, QString> accountNames()
{
    QHash<qint64, QString> names;
    if (kvAccountTableModel *users = Model_ServiceLocator::getUsers()) {
        for (const KvUser *u : users->users())
            names.insert(u->ID, u->Name);
    }
    return names;
}

// The part shared by all alarm rows. Nobody needs to be logged in: the user id is then 0. The
// caller adds the object ids, and the time is the caller's, not the clock's.
KvAlarmLogEntry alarmEntry(int subType, int level, int content, const QDateTime &time)
{
    KvAlarmLogEntry e;
    const KvUser *user = Model_ServiceLocator::getCurUser();
    e.userId = user ? user->ID : 0;
    e.level = level;
    // Narrowed to eight bits, so subtypes must stay within 0 to 255; the largest in KvAlarmLog is
    // 74.
    e.subType = quint8(subType);
    e.content = quint32(content);
    e.time = kvlogdb::timeText(time);
    return e;
}

} // namespace

KvLog::KvLog(QObject *parent)
    : QObject(parent)
{
}

KvLog *KvLog::instance()
{
    // The first test spares the lock once the writer exists. The second, under the lock, is needed
    // because two threads can both pass the first.
    if (g_state.load() == State::NotCreated) {
        QMutexLocker lock(&g_createMutex);
        if (g_state.load() == State::NotCreated) {
            g_instance = new KvLog;
            g_state = State::Live;
            // Registered once, since this branch runs a single time in the process.
            qAddPostRoutine(destroyInstance);
        }
    }
    return g_state.load() == State::Live ? g_instance : nullptr;
}

QDateTime KvLog::now()
{
    // Converted to local time because the stored text carries no zone.
    return QDateTime::fromMSecsSinceEpoch(kv::clock().wallMs(), Qt::LocalTime);
}

// ---- operation log ----

bool KvLog::autoAssignment(KvOperationLog &log)
{
    // On failure the row is left untouched and the caller must not store it.
    if (!accountLogin())
        return false;
    const KvUser *user = Model_ServiceLocator::getCurUser();
    log.m_userId = user->ID;
    log.m_userName = user->Name;
    log.m_time = kvlogdb::timeText(now());
    return true;
}

// The last step of each operation writer. The level travels beside the row because KvOperationLog
// has no field for it.
void KvLog::store(KvOperationLog &log, KvOperationLog::OperationSubType type, KvOperationLog::OperationManner manner,
                  KvLogBaseClass::LogLevel level)
{
    log.m_subType = type;
    log.m_manner = manner;
    KvOperationLogTable().addOperationLog(log, level);
}

// Reads the device straight away, so a deletion has to be logged while the object still exists.
// The device name and group name are copied into the row, which keeps them readable after a rename
// or removal.
void KvLog::addOperationLog_internalForDev(DeviceIteminfo *device, KvOperationLog::OperationSubType type,
                                           KvOperationLog::OperationManner manner, KvLogBaseClass::LogLevel level)
{
    KvOperationLog log;
    if (!device || !autoAssignment(log))
        return;
    log.m_deviceName = device->m_name;
    // Ids are signed in the record, where -1 means that none was set.
    log.m_groupId = qint64(device->m_groupId);
    log.m_groupName = groupName(device->m_groupId);
    store(log, type, manner, level);
}

// Device and channel ids stay at -1 in a group row.
void KvLog::addOperationLog_internalForGrp(kvGroupData *group, KvOperationLog::OperationSubType type,
                                           KvOperationLog::OperationManner manner, KvLogBaseClass::LogLevel level)
{
    KvOperationLog log;
    if (!group || !autoAssignment(log))
        return;
    log.m_groupId = qint64(group->getID());
    log.m_groupName = group->itemName();
    store(log, type, manner, level);
}

// The group name is looked up by the channel's group id. The device is recorded by id only, so
// m_deviceName stays empty.
void KvLog::addOperationLog_internalForCh(kvChannelData *channel, KvOperationLog::OperationSubType type,
                                          KvOperationLog::OperationManner manner, KvLogBaseClass::LogLevel level)
{
    KvOperationLog log;
    if (!channel || !autoAssignment(log))
        return;
    log.m_groupId = qint64(channel->getGroupID());
    log.m_groupName = groupName(channel->getGroupID());
    log.m_deviceId = qint64(channel->getDeviceID());
    log.m_channelId = qint64(channel->getID());
    log.m_channelName = channel->itemName();
    store(log, type, manner, level);
}

// Each use defines one public method, which also needs its declaration in KvLog.h. For example,
// DelDeviceOperation becomes a call with OpDevice (1), MannerDelete (1) and LevelClient (1).
#define KV_DEV_OP(name, type, manner)                                                                                  \
    void KvLog::name(DeviceIteminfo *device)                                                                           \
    {                                                                                                                  \
        addOperationLog_internalForDev(device, KvOperationLog::type, KvOperationLog::manner, KvLogBaseClass::LevelClient); \
    }
// Takes no type argument, as group rows always use OpGroup.
#define KV_GRP_OP(name, manner)                                                                                        \
    void KvLog::name(kvGroupData *group)                                                                               \
    {                                                                                                                  \
        addOperationLog_internalForGrp(group, KvOperationLog::OpGroup, KvOperationLog::manner, KvLogBaseClass::LevelGroup); \
    }
#define KV_CH_OP(name, type, manner)                                                                                   \
    void KvLog::name(kvChannelData *channel)                                                                           \
    {                                                                                                                  \
        addOperationLog_internalForCh(channel, KvOperationLog::type, KvOperationLog::manner, KvLogBaseClass::LevelChannel); \
    }

// Previews and playbacks come in pairs with MannerStart (3) and MannerStop (4); parameters and PTZ
// use MannerSet (5).
KV_DEV_OP(AddDeviceOperation, OpDevice, MannerAdd)
KV_DEV_OP(ModifyDeviceOperation, OpDevice, MannerModify)
KV_DEV_OP(DelDeviceOperation, OpDevice, MannerDelete)
KV_DEV_OP(SetDeviceParameter, OpDeviceParameter, MannerSet)
KV_GRP_OP(AddGroupOperation, MannerAdd)
KV_GRP_OP(ModifyGroupOperation, MannerModify)
KV_GRP_OP(DelGroupOperation, MannerDelete)
KV_CH_OP(AddGroupChannelOperation, OpGroupChannel, MannerAdd)
KV_CH_OP(ModifyGroupChannelOperation, OpGroupChannel, MannerModify)
KV_CH_OP(DelGroupChannelOperation, OpGroupChannel, MannerDelete)
KV_CH_OP(StartNetworkPreviewOperation, OpPreview, MannerStart)
KV_CH_OP(StopNetworkPreviewOperation, OpPreview, MannerStop)
KV_CH_OP(PtzCtr, OpPtz, MannerSet)
KV_CH_OP(SetCameraParameter, OpCameraParameter, MannerSet)
KV_CH_OP(StartRemotePlaybackOperation, OpRemotePlayback, MannerStart)
KV_CH_OP(StopRemotePlaybackOperation, OpRemotePlayback, MannerStop)
KV_CH_OP(StartLocalPlaybackOperation, OpLocalPlayback, MannerStart)
KV_CH_OP(StopLocalPlaybackOperation, OpLocalPlayback, MannerStop)

#undef KV_DEV_OP
#undef KV_GRP_OP
#undef KV_CH_OP

// ---- system log ----

void KvLog::addSystemLog_internal(KvSystemLog::SystemSubType type, const QString &comment)
{
    if (!accountLogin())
        return;
    KvSystemLog log;
    log.m_userId = Model_ServiceLocator::getCurUser()->ID;
    log.m_time = kvlogdb::timeText(now());
    log.m_subType = type;
    // The content code repeats the subtype, so a lock row has 3 in both fields; details such as an
    // account name go in the comment.
    log.m_contentCode = type;
    if (!comment.isEmpty())
        log.m_comment = comment;
    KvSystemLogTable().addSystemLog(log);
}

// Log-in must be logged once the account is current and log-off while it still is, or the login
// check drops the row.
void KvLog::UserLogin() { addSystemLog_internal(KvSystemLog::SysLogin, QString()); }
void KvLog::UserLogoff() { addSystemLog_internal(KvSystemLog::SysLogoff, QString()); }
void KvLog::Lock() { addSystemLog_internal(KvSystemLog::SysLock, QString()); }
void KvLog::Unlock() { addSystemLog_internal(KvSystemLog::SysUnlock, QString()); }

// Returns true even when the login check dropped the row, so the result does not tell whether
// anything was written.
bool KvLog::LogSearchOperation()
{
    addSystemLog_internal(KvSystemLog::SysLogSearch, QString());
    return true;
}

void KvLog::LogBackupOperation() { addSystemLog_internal(KvSystemLog::SysLogBackup, QString()); }

// For the name "anna" the comment is text 680 followed by ": anna". The row holds the finished
// text, not the string id.
void KvLog::AddUserAccountOperation(const QString &name)
{
    addSystemLog_internal(KvSystemLog::SysUserAccount, LoadStringFromID(kAddedAccountText) + QStringLiteral(": ") + name);
}

void KvLog::ModifyUserAccountOperation(const QString &name)
{
    addSystemLog_internal(KvSystemLog::SysUserAccount,
                          LoadStringFromID(kModifiedAccountText) + QStringLiteral(": ") + name);
}

void KvLog::DelUserAccountOperation(const QString &name)
{
    addSystemLog_internal(KvSystemLog::SysUserAccount,
                          LoadStringFromID(kDeletedAccountText) + QStringLiteral(": ") + name);
}

// ---- alarm log ----

KvAlarmLogEntry KvLog::chAlarm(int alarmType, kvChannelData *channel, const QDateTime &time)
{
    // The subtype and the content code come from two separate lookups on the same alarm type. An
    // unlogged type or a null channel yields a default entry, so callers test the level before
    // writing.
    const int subType = kvalarmtypes::logSubType(alarmType);
    if (subType == kvalarmtypes::kNoSubType || !channel)
        return KvAlarmLogEntry();
    KvAlarmLogEntry e = alarmEntry(subType, KvLogBaseClass::LevelChannel, kvalarmtypes::logContent(alarmType), time);
    e.groupId = channel->getGroupID();
    e.deviceId = channel->getDeviceID();
    e.channelId = channel->getID();
    return e;
}

void KvLog::addAlarmLog_dev(DeviceIteminfo *device, int subType, const QDateTime &time, const QString &text)
{
    if (!device)
        return;
    // The subtype doubles as the content code: 37 gives 37 in both. Only the group id is filled in
    // for this level.
    KvAlarmLogEntry e = alarmEntry(subType, KvLogBaseClass::LevelGroup, subType, time);
    e.groupId = device->m_groupId;
    e.comment = text;
    KvAlarmLogTable().addAlarmLog(e);
}

// Unlike addAlarmLog_dev, this also sets the device id and leaves writing to the caller. A null
// device gives a default entry.
KvAlarmLogEntry KvLog::devAlarm(DeviceIteminfo *device, int subType, int level, const QDateTime &time, int contentCode)
{
    if (!device)
        return KvAlarmLogEntry();
    KvAlarmLogEntry e = alarmEntry(subType, level, contentCode, time);
    e.groupId = device->m_groupId;
    e.deviceId = device->deviceId();
    return e;
}

// ---- searches ----

QStringList KvLog::getLogSubTypeList(int mainType)
{
    // The order matters: a position in this list is the typeIndex that getLogs expects. An unknown
    // main type gives an empty list.
    QStringList texts;
    if (const QVector<KvLogTypeInfo::Entry> *list = KvLogTypeInfo::getInstance()->list(mainType)) {
        for (const KvLogTypeInfo::Entry &e : *list)
            texts << e.second;
    }
    return texts;
}

void KvLog::getLogs(KvUser *user, QList<kvChannelData *> &channels, bool flag, int typeIndex, const QDateTime &from,
                    const QDateTime &to, int mainType, QObject *receiver)
{
    const QVector<KvLogTypeInfo::Entry> *list = KvLogTypeInfo::getInstance()->list(mainType);
    // A bad index or unknown main type ends here without any event, so the receiver hears nothing.
    if (!list || typeIndex < 0 || typeIndex >= list->size())
        return;
    const int code = list->at(typeIndex).first;
    const QList<kvChannelData *> chosen = channels;
    // 0 searches alarm rows, 1 operation rows and 2 system rows. The flag matters only to alarms,
    // and the channels are not used for system rows.
    switch (mainType) {
    case 0: {
        KvAlarmLogSearch search;
        const KvUser *current = Model_ServiceLocator::getCurUser();
        // userFilter returns whether to restrict the search to one account and writes that
        // account's id through the last argument. Missing users are passed as 0.
        search.filterByUser = KvAlarmLogTable::userFilter(user != nullptr, user ? user->ID : 0,
                                                          current ? current->ID : 0, current ? current->Type : 0,
                                                          &search.userId);
        search.nameMatching = flag;
        // Channel ids and names are copied now, so the search does not hold on to the tree's
        // objects.
        for (const kvChannelData *ch : chosen) {
            if (!ch)
                continue;
            KvAlarmLogChannel c;
            c.id = ch->getID();
            c.groupId = ch->getGroupID();
            c.name = ch->itemName();
            c.groupName = groupName(c.groupId);
            c.matchGroupId = c.groupId;
            c.matchGroupText = c.groupName;
            c.displayName = c.name;
            search.channels << c;
        }
        search.subType = code;
        search.begin = from;
        search.end = to;
        search.language = KvAlarmLogTable::currentLanguage();
        search.userNames = accountNames();
        // The rows arrive later, when the receiver may be gone; the guarded pointer then reads as
        // null.
        QPointer<QObject> target(receiver);
        KvAlarmLogTable().getAlarmLogs(search, receiver, [target](const QVector<KvAlarmLogEntry> &rows) {
            QList<KvLogBaseClass *> logs;
            for (const KvAlarmLogEntry &e : rows) {
                // Each value row becomes a parentless heap object, the form QlogEvent carries.
                // m_deviceId and m_level keep their defaults.
                auto *log = new KvAlarmLog;
                log->m_userId = e.userId;
                log->m_groupId = qint64(e.groupId);
                log->m_channelId = qint64(e.channelId);
                log->m_subType = KvAlarmLog::AlarmSubType(e.subType);
                log->m_contentCode = qint32(e.content);
                log->m_time = e.time;
                log->m_comment = e.comment;
                log->m_typeName = e.typeText;
                log->m_content = e.contentText;
                log->m_userName = e.userName;
                log->m_groupName = e.groupName;
                log->m_channelName = e.channelName;
                logs << log;
            }
            // With no receiver to take them over, the rows must be freed here.
            if (!target) {
                qDeleteAll(logs);
                return;
            }
            // The event can live on the stack because sendEvent returns only after it has been
            // handled. A handler must therefore take the list out before returning.
            QlogEvent event(QEvent::Type(CustomEventType::LogRows), logs, target.data());
            QCoreApplication::sendEvent(target.data(), &event);
        });
        break;
    }
    case 1:
        KvOperationLogTable().getOperationLogs(user, chosen, KvOperationLog::OperationSubType(code), from, to,
                                               receiver);
        break;
    case 2:
        KvSystemLogTable().getSystemLogs(user, KvSystemLog::SystemSubType(code), from, to, receiver);
        break;
    default:
        break;
    }
}
