#include "alarm_modelitem.h"

#include "DeviceIteminfo.h"
#include "KvChannelAlarmConfig.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"

#include <QDebug>
#include <QJsonValue>

namespace {
constexpr int kDirectLogin = 1;
constexpr int kStateEnd = 0;
constexpr int kStateBegin = 1;

// Alarm-log sub types of device-log alarms.
constexpr int kLogSubTypeMain0Sub8 = 37;
constexpr int kLogSubTypeMain0Sub9 = 38;
constexpr int kLogSubTypeOther = 39;
constexpr int kLogOperationFirst = 19;
constexpr int kLogOperationLast = 22;
constexpr int kLogOperationOffset = 21;
constexpr int kLogSubTypeOffline = 44;

bool directLogin()
{
    return Model_ServiceLocator::kv_nLoginType == kDirectLogin;
}

// Channel alarm types that write an alarm-log row in normal login.
bool logsChannelAlarm(int type)
{
    return (type >= 0 && type <= 3) || (type >= 5 && type <= 14) || (type >= 16 && type <= 23)
           || (type >= 36 && type <= 39) || (type >= 42 && type <= 47);
}

int deviceLogSubType(int mainType, int subType, int operation)
{
    if (mainType == 0 && subType == 8)
        return kLogSubTypeMain0Sub8;
    if (mainType == 0 && subType == 9)
        return kLogSubTypeMain0Sub9;
    if (operation >= kLogOperationFirst && operation <= kLogOperationLast)
        return operation + kLogOperationOffset;
    qDebug() << "setAlarmInfo" << operation;
    return kLogSubTypeOther;
}
} // namespace

std::atomic<quint64> alarm_modelitem::s_index{0};

alarm_modelitem::alarm_modelitem(DeviceIteminfo *device, const AlarmCache &alarm, kvChannelData *channel,
                                 QObject *parent)
    : QObject(parent)
    , m_id(++s_index)
{
    setAlarmInfo(device, alarm, channel);
    // Automatic: the snapshot worker emits from its own thread.
    connect(this, &alarm_modelitem::SendUpdataTab, this, &alarm_modelitem::RecUpdataTab);
}

alarm_modelitem::alarm_modelitem(const alarm_modelitem *other)
    : QObject(nullptr)
    , m_devName(other->m_devName)
    , m_chName(other->m_chName)
    , m_channel(other->m_channel)
    , m_time(other->m_time)
    , m_type(other->m_type)
    , m_alarmText(other->m_alarmText)
    , m_valid(other->m_valid)
    , m_state(other->m_state)
    , m_reserved(other->m_reserved)
    , m_capturePath(other->m_capturePath)
    , m_recordPath(other->m_recordPath)
    , m_logText(other->m_logText)
    , m_captureRequested(other->m_captureRequested)
    , m_recordStatus(other->m_recordStatus)
    , m_recordRequested(other->m_recordRequested)
    , m_id(other->m_id)
    , m_level(other->m_level)
    , m_checkMark(other->m_checkMark)
    , m_capturePending(other->m_capturePending)
    , m_inList(other->m_inList)
    , m_processRecords(other->m_processRecords)
{
}

void alarm_modelitem::setAlarmInfo(DeviceIteminfo *device, const AlarmCache &alarm, kvChannelData *channel)
{
    m_devName = device ? device->stored().m_name : QString();
    m_type = alarm.type;
    m_time = alarm.time;
    m_state = alarm.state;

    if (m_type == ALARM_DEVICE_LOG) {
        setDeviceLogInfo(device, alarm);
        return;
    }

    KvAlarmRowEnv *env = KvAlarmRowEnv::get();
    if (channel) {
        m_channel = channel;
        if (m_type != ALARM_HDD)
            m_chName = channel->itemName();
    } else if (m_type != ALARM_HDD) {
        m_valid = false;
        return;
    }

    if (!directLogin() && logsChannelAlarm(m_type)) {
        // Written before the description: the offline row carries no comment,
        // so the log page shows the text of its sub type.
        if (m_type == ALARM_OFFLINE)
            env->addDeviceAlarmLog(device, kLogSubTypeOffline, m_time, m_alarmText);
        else
            m_logText = env->channelAlarmLog(m_type, channel, m_time);
    }

    setDescription();
}

void alarm_modelitem::setDeviceLogInfo(DeviceIteminfo *device, const AlarmCache &alarm)
{
    const QJsonValue logInfo = alarm.json.value(QStringLiteral("logInfo"));
    if (logInfo.isUndefined() || logInfo.isNull())
        return;
    const QJsonObject info = logInfo.toObject();
    const int mainType = info.value(QStringLiteral("MainType")).toInt(0);
    const int subType = info.value(QStringLiteral("SubType")).toInt(0);
    const int operation = info.value(QStringLiteral("Operation")).toInt(0);
    KvAlarmRowEnv *env = KvAlarmRowEnv::get();
    m_alarmText = env->remoteLogOperation(operation);
    const int logSubType = deviceLogSubType(mainType, subType, operation);
    if (!directLogin())
        env->addDeviceAlarmLog(device, logSubType, m_time, m_alarmText);
}

void alarm_modelitem::setDescription()
{
    const KvAlarmTypeInfo info = kvalarmtypes::info(m_type);
    const bool anyState = m_type == ALARM_HDD || m_type == ALARM_PLATE || m_type == ALARM_FACE;
    int id = kvalarmtypes::kNoText;
    if (anyState || m_state == kStateBegin)
        id = info.beginText;
    else if (m_state == kStateEnd)
        id = info.endText;
    if (m_type == ALARM_OFFLINE && m_state != kStateBegin)
        id = kvalarmtypes::kNoText;
    m_alarmText = KvAlarmRowEnv::get()->text(id);
    if (m_type == ALARM_HDD || m_type == ALARM_OFFLINE)
        m_state = kStateBegin;
}

int alarm_modelitem::alarmType() const
{
    return kvalarmtypes::info(m_type).displayClass;
}

QString alarm_modelitem::getAlarmType() const
{
    return KvAlarmRowEnv::get()->text(kvalarmtypes::info(m_type).typeText);
}

QString alarm_modelitem::getsubAlarmType() const
{
    return KvAlarmRowEnv::get()->text(kvalarmtypes::info(m_type).detailText);
}

bool alarm_modelitem::isAIType(int type)
{
    return KvChannelAlarmConfig::isAIType(type);
}

QList<kvChannelData *> alarm_modelitem::getChannel(DeviceIteminfo *device, int channel)
{
    QList<kvChannelData *> out;
    if (!device)
        return out;
    if (directLogin()) {
        QList<kvChannelData *> own;
        device->getChsForDev(own, -1);
        for (kvChannelData *node : qAsConst(own)) {
            if (node && node->getDeviceID() == device->deviceId() && node->getNO() == quint64(channel)
                && !node->isCustomGroupChannel())
                out.append(node);
        }
        return out;
    }
    if (kvTreeModel *tree = kvTreeModel::getGroupModel())
        tree->getChsForDev(device->deviceId(), out, channel, kvTreeModel::DeviceGroupChs);
    return out;
}

void alarm_modelitem::RecUpdataTab(QString path)
{
    m_capturePath = path;
    KvAlarmRowEnv::get()->refreshTable();
}

void alarm_modelitem::SetUpdataReordStatus(const QString &path, bool requested)
{
    if (requested) {
        m_recordRequested = true;
        m_recordPath = path;
    }
    m_recordStatus = requested;
    KvAlarmRowEnv::get()->refreshTable();
}

void alarm_modelitem::addProcessRecord(const ProcessInfo &info)
{
    m_processRecords.prepend(info);
}
