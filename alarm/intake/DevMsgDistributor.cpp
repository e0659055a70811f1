#include "DevMsgDistributor.h"

#include "devBase.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>

namespace {
constexpr int kLastRestrictedType = 42;
constexpr int kRestrictedTypes[] = {0, 5, 6, 7, 8, 10, 11, 12, 16, 18, 31, 32, 35, 42};
const char *const kLogInfoKey = "logInfo";
} // namespace

DevMsgDistributor::DevMsgDistributor(Hooks hooks, QObject *parent)
    : QObject(parent), m_hooks(std::move(hooks))
{
    if (!m_hooks.clockMs)
        m_hooks.clockMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    m_drainTimer = new QTimer(this);
    connect(m_drainTimer, &QTimer::timeout, this, &DevMsgDistributor::processAlarmCache);
    m_drainTimer->start(kDrainIntervalMs);
}

DevMsgDistributor::~DevMsgDistributor() = default;

bool DevMsgDistributor::isRestrictedTypeAllowed(int type)
{
    if (type > kLastRestrictedType)
        return false;
    for (int allowed : kRestrictedTypes) {
        if (allowed == type)
            return true;
    }
    return false;
}

void DevMsgDistributor::distributeAlarm(DeviceIteminfo *device, int type, int channel, int state,
                                        const QDateTime &time)
{
    if (m_hooks.restrictAlarmTypes && m_hooks.restrictAlarmTypes() && !isRestrictedTypeAllowed(type))
        return;
    if (type == kAlarmVideoLoss)
        videoLossRsp(device, channel, state != 0);
    if (state == 0 && (type == kAlarmVideoLoss || type == kAlarmOffline))
        return;
    AlarmCache alarm;
    alarm.type = type;
    alarm.channel = channel;
    alarm.state = state;
    alarm.time = time;
    enqueue(device, alarm);
}

void DevMsgDistributor::insertJsonAlarmData(DeviceIteminfo *device, const QJsonObject &json)
{
    const auto logInfo = json.constFind(QLatin1String(kLogInfoKey));
    if (logInfo == json.constEnd() || logInfo->isNull())
        return;
    AlarmCache alarm;
    alarm.type = kAlarmDeviceLog;
    alarm.time = QDateTime::currentDateTime();
    alarm.json = json;
    enqueue(device, alarm);
}

void DevMsgDistributor::insertFRLPRAlarmData(DeviceIteminfo *device, int channel, const QJsonObject &json,
                                             int type)
{
    AlarmCache alarm;
    alarm.type = type;
    alarm.channel = channel;
    alarm.state = 1;
    alarm.time = QDateTime::currentDateTime();
    alarm.json = json;
    enqueue(device, alarm);
}

void DevMsgDistributor::enqueue(DeviceIteminfo *device, const AlarmCache &alarm)
{
    if (m_queue.offer(device, alarm) == KvAlarmIntakeQueue::Offer::Queued)
        return;
    // The linkage is dropped, the log row is not: every alarm is logged.
    if (device && m_hooks.linkage) {
        const KvAlarmLogValues row = m_hooks.linkage->logText(device, alarm);
        if (!row.isNull())
            m_droppedLogs.append(row);
    }
}

void DevMsgDistributor::videoLossRsp(DeviceIteminfo *device, int channel, bool lost)
{
    if (m_hooks.videoLoss)
        m_hooks.videoLoss(device, channel, lost);
}

void DevMsgDistributor::openSound(devBase *device, void *const &session, int on)
{
    if (device)
        device->soundControl(session, on);
}

void DevMsgDistributor::removeAlarmDev(DeviceIteminfo *device) { m_queue.removeDevice(device); }

void DevMsgDistributor::StopTimer()
{
    if (!m_drainTimer)
        return;
    m_drainTimer->stop();
    delete m_drainTimer;
    m_drainTimer = nullptr;
}

void DevMsgDistributor::processAlarmCache()
{
    if (!m_drainTimer)
        return;
    QVector<KvAlarmLogValues> batch;
    batch.swap(m_droppedLogs);
    for (const auto &entry : m_queue.takeBatch()) {
        DeviceIteminfo *device = entry.first;
        if (!device || !m_hooks.linkage)
            continue;
        if (entry.second.type == kAlarmDeviceLog) {
            m_hooks.linkage->addCurDevJsonAlarm(device, entry.second);
            continue;
        }
        const KvAlarmLogValues row = m_hooks.linkage->addAlarm(device, entry.second);
        if (!row.isNull())
            batch.append(row);
    }
    const bool directLogin = m_hooks.directLogin && m_hooks.directLogin();
    if (!batch.isEmpty() && !directLogin && m_hooks.writeLog)
        m_hooks.writeLog(batch);
    reportDrops();
}

void DevMsgDistributor::reportDrops()
{
    const quint64 dropped = m_queue.droppedCount();
    if (dropped == m_reportedDrops)
        return;
    const qint64 now = m_hooks.clockMs();
    if (m_lastDropWarningMs >= 0 && now - m_lastDropWarningMs < kDropWarningIntervalMs)
        return;
    qWarning().noquote() << QStringLiteral("alarm intake: linkage of %1 alarms dropped (%2 in all)")
                                .arg(dropped - m_reportedDrops)
                                .arg(dropped);
    m_reportedDrops = dropped;
    m_lastDropWarningMs = now;
    emit linkageDroppedChanged(dropped);
}

void DevMsgDistributor::disturbuteAlarm(quint64 deviceId, int kind, const QJsonObject &json)
{
    if (m_hooks.handBack)
        m_hooks.handBack(deviceId, kind, json);
}
