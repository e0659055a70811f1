#include "KvAlarmHandling.h"

#include "KvClock.h"
#include "KvDate.h"
#include "kvDiskWorkThreadWrap.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QMutexLocker>
#include <QDebug>

#include <limits>

namespace {

QMutex s_instanceMutex;
KvAlarmHandling *s_instance = nullptr;
bool s_instanceGone = false;

void destroyInstance()
{
    QMutexLocker lock(&s_instanceMutex);
    if (kvAlarmProcessor() == s_instance)
        kvSetAlarmProcessor(nullptr);
    delete s_instance;
    s_instance = nullptr;
    s_instanceGone = true;
}

QString alarmTimeText(qint64 nowMs)
{
    return KvDateTime::toString(QDateTime::fromMSecsSinceEpoch(nowMs), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Types that end only when the device reports them off: video loss, disk, record state.
bool neverTimesOut(int alarmType)
{
    return alarmType == 2 || alarmType == 3 || alarmType == 41;
}

// Collects the starts and ends of one pass: one element per channel, in the
// order in which the channels first occur.
class AlarmListBuilder {
public:
    void report(const AlarmStateKey &key, char value)
    {
        auto it = m_positions.constFind(key.channel);
        if (it == m_positions.cend()) {
            QJsonObject obj;
            KvAlarmHandling::getAlarmJson(key.alarmType, value, obj);
            obj.insert(QStringLiteral("channel"), int(key.channel));
            m_positions.insert(key.channel, m_list.size());
            m_list.append(obj);
        } else {
            QJsonObject obj = m_list.at(*it).toObject();
            KvAlarmHandling::getAlarmJson(key.alarmType, value, obj);
            m_list.replace(*it, obj);
        }
    }
    const QJsonArray &list() const { return m_list; }

private:
    QJsonArray m_list;
    QMap<qint16, int> m_positions;
};

} // namespace

KvAlarmHandling::KvAlarmHandling(QObject *parent)
    : QObject(parent)
{
    m_cacheTimer.setInterval(kCacheIntervalMs);
    connect(&m_cacheTimer, &QTimer::timeout, this, &KvAlarmHandling::cacheTimeout);
    init();
}

KvAlarmHandling::~KvAlarmHandling()
{
    m_cacheTimer.stop();
    kvDiskWorkThreadWrap *worker = nullptr;
    {
        QMutexLocker lock(&m_threadMutex);
        worker = m_alarmThread.exchange(nullptr);
    }
    if (worker) {
        worker->exitThread();
        delete worker;
    }
}

KvAlarmHandling *KvAlarmHandling::instance()
{
    QMutexLocker lock(&s_instanceMutex);
    if (!s_instance && !s_instanceGone) {
        s_instance = new KvAlarmHandling;
        kvSetAlarmProcessor(s_instance);
        qAddPostRoutine(destroyInstance);
    }
    return s_instance;
}

void KvAlarmHandling::init()
{
    {
        QMutexLocker lock(&m_threadMutex);
        if (m_alarmThread.load())
            return;
        auto *worker = new kvDiskWorkThreadWrap;
        worker->startWork(kTimeoutTickMs, [this] { checkAlarmTimeout(); }, false);
        m_alarmThread.store(worker);
    }
    m_cacheTimer.start();
}

void KvAlarmHandling::stopThread()
{
    m_cacheTimer.stop();
    kvDiskWorkThreadWrap *worker = nullptr;
    {
        QMutexLocker lock(&m_threadMutex);
        worker = m_alarmThread.exchange(nullptr);
    }
    if (worker) {
        m_endingThread = worker;
        worker->stopWork();
        worker->deleteLater();
    }
}

bool KvAlarmHandling::isWorkerRunning() const
{
    if (m_alarmThread.load())
        return true;
    return m_endingThread && m_endingThread->isThreadRun();
}

void KvAlarmHandling::refresh(quint64 devId, int channels, int analogChannels, int alarmChannels,
                              int magicChannels, int devType)
{
    AlarmDeviceInfo info;
    info.channelNum = qBound(0, channels, kMaxChannels);
    info.analogChannelNum = analogChannels;
    info.magicChannelNum = magicChannels;
    info.alarmChannelsFlag = alarmChannels;
    info.deviceType = devType;
    for (int i = 0; i < info.channelNum; ++i)
        info.channelStatus.append(char(255));
    QMutexLocker lock(&m_threadMutex);
    if (kvDiskWorkThreadWrap *worker = m_alarmThread.load())
        worker->postWork([this, devId, info] { m_devices.insert(devId, info); });
}

void KvAlarmHandling::deleteDevice(quint64 devId)
{
    QMutexLocker lock(&m_threadMutex);
    if (kvDiskWorkThreadWrap *worker = m_alarmThread.load()) {
        worker->postWork([this, devId] {
            m_devices.remove(devId);
            m_states.remove(devId);
        });
    }
}

void KvAlarmHandling::processAlarm(quint64 devId, int kind, const QByteArray &data)
{
    QMutexLocker lock(&m_queueMutex);
    if (m_reports.size() >= kMaxQueuedItems) {
        ++m_dropped;
        return;
    }
    m_reports.append(AlarmReportItem{devId, kind, data});
}

void KvAlarmHandling::processAlarmByAI(quint64 devId, int alarmType, int channel, char state)
{
    // Both are kept as 16-bit numbers: a larger one would stand for another.
    if (channel < 0 || channel > std::numeric_limits<qint16>::max() || alarmType < 0
        || alarmType > std::numeric_limits<qint16>::max()) {
        qWarning() << "AI alarm of device" << devId << "refused: type" << alarmType << "channel" << channel;
        return;
    }
    QMutexLocker lock(&m_queueMutex);
    if (m_aiItems.size() >= kMaxQueuedItems) {
        ++m_dropped;
        return;
    }
    m_aiItems.append(AiAlarmItem{devId, qint16(alarmType), qint16(channel), state});
}

void KvAlarmHandling::cacheTimeout()
{
    if (!m_alarmThread.load())
        return;
    {
        QMutexLocker lock(&m_queueMutex);
        if (m_reports.isEmpty() && m_aiItems.isEmpty())
            return;
    }
    QMutexLocker lock(&m_threadMutex);
    if (kvDiskWorkThreadWrap *worker = m_alarmThread.load())
        worker->postWork([this] { drain(); });
}

void KvAlarmHandling::drain()
{
    QList<AlarmReportItem> reports;
    QList<AiAlarmItem> aiItems;
    {
        QMutexLocker lock(&m_queueMutex);
        reports.swap(m_reports);
        aiItems.swap(m_aiItems);
    }
    for (const AlarmReportItem &item : qAsConst(reports)) {
        if (!m_devices.contains(item.devId))
            continue;
        if (item.kind == kKindOnvifStatus)
            processClientAlarm(item.devId, item.data);
        else if (item.kind == kKindHttpPush)
            processHttpAlarm(item.devId, item.data);
        else
            processMediaAlarm(item.devId, item.kind, item.data);
    }
    for (const AiAlarmItem &item : qAsConst(aiItems)) {
        if (!m_states.contains(item.devId))
            continue;
        setPending(item.devId, item.channel, item.alarmType, item.state);
        submitAlarm(item.devId);
    }
}

void KvAlarmHandling::setPending(quint64 devId, int channel, int alarmType, char state)
{
    m_states[devId].pending.insert(AlarmStateKey{qint16(channel), qint16(alarmType)}, state);
}

void KvAlarmHandling::submitAlarm(quint64 devId)
{
    DeviceAlarmState &state = m_states[devId];
    const qint64 nowMs = kv::clock().wallMs();
    AlarmListBuilder builder;
    for (auto it = state.pending.cbegin(); it != state.pending.cend(); ++it) {
        const bool on = it.value() != 0;
        const bool active = state.active.contains(it.key());
        if (!active && on) {
            state.active.insert(it.key(), nowMs);
            builder.report(it.key(), it.value());
        } else if (active && !on) {
            state.active.remove(it.key());
            builder.report(it.key(), 0);
        }
    }
    state.pending.clear();
    emitAlarmList(devId, builder.list(), nowMs);
}

void KvAlarmHandling::emitAlarmList(quint64 devId, const QJsonArray &list, qint64 nowMs)
{
    if (list.isEmpty())
        return;
    QJsonObject json;
    json.insert(QStringLiteral("alarm list"), list);
    json.insert(QStringLiteral("alarm time"), alarmTimeText(nowMs));
    emit processFinished(devId, EventAlarmList, json);
}

void KvAlarmHandling::checkAlarmTimeout()
{
    for (auto dev = m_states.begin(); dev != m_states.end(); ++dev) {
        const qint64 nowMs = kv::clock().wallMs();
        AlarmListBuilder builder;
        QMap<AlarmStateKey, qint64> &active = dev.value().active;
        for (auto it = active.begin(); it != active.end();) {
            if (!neverTimesOut(it.key().alarmType) && nowMs - it.value() > kAlarmLifetimeMs) {
                builder.report(it.key(), 0);
                it = active.erase(it);
            } else {
                ++it;
            }
        }
        emitAlarmList(dev.key(), builder.list(), nowMs);
    }
}

QString KvAlarmHandling::alarmJsonKey(int alarmType)
{
    switch (alarmType) {
    case 0: return QStringLiteral("motion");
    case 1: return QStringLiteral("io");
    case 2: return QStringLiteral("video loss");
    case 3: return QStringLiteral("hdd");
    case 5: return QStringLiteral("pid");
    case 6: return QStringLiteral("lcd");
    case 7: return QStringLiteral("sod");
    case 8: return QStringLiteral("pir");
    case 9: return QStringLiteral("vt");
    case 10: return QStringLiteral("pd");
    case 11: return QStringLiteral("fd");
    case 12: return QStringLiteral("cc");
    case 13: return QStringLiteral("chmode");
    case 14: return QStringLiteral("sound");
    case 18: return QStringLiteral("pvd");
    case 19: return QStringLiteral("cd");
    case 20: return QStringLiteral("qd");
    case 21: return QStringLiteral("lpd");
    case 22: return QStringLiteral("rsd");
    case 23: return QStringLiteral("ad");
    case 36: return QStringLiteral("tf");
    case 37: return QStringLiteral("tp");
    case 38: return QStringLiteral("tl");
    case 39: return QStringLiteral("tm");
    case 41: return QStringLiteral("record");
    case 43: return QStringLiteral("intrusion");
    case 44: return QStringLiteral("entrance");
    case 45: return QStringLiteral("exiting");
    case 46: return QStringLiteral("fireDetect");
    case 47: return QStringLiteral("measure");
    default: return QString();
    }
}

void KvAlarmHandling::getAlarmJson(int alarmType, char state, QJsonObject &obj)
{
    const QString key = alarmJsonKey(alarmType);
    if (!key.isEmpty())
        obj.insert(key, int(static_cast<signed char>(state)));
}
