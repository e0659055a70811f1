#include "kvChannelAlarm.h"

#include "CXmlLanguage.h"
#include "DataBaseWrap.h"
#include "KvAlarmScheduleTable.h"
#include "KvScheduleModel.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvWaitingDialog.h"

#include <QSet>
#include <QThread>

#include <memory>

QMap<kvChannelAlarm::Key, KvChannelAlarmConfig *> kvChannelAlarm::m_alarmChs;
std::atomic<int> kvChannelAlarm::s_alarmChsCount{0};

namespace {
std::function<QList<quint64>(quint64)> s_deviceChannels;
} // namespace

kvChannelAlarm::kvChannelAlarm(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<QList<KvChannelAlarmConfig *>>("KvChannelAlarmConfigObject");
    qRegisterMetaType<QList<quint64>>("QList<quint64>");
    connect(this, &kvChannelAlarm::StopWaitreq, this, &kvChannelAlarm::StopWaitingRes, Qt::UniqueConnection);
    connect(this, &kvChannelAlarm::addChnConfig, this, &kvChannelAlarm::addChnConfigRes);
    connect(this, &kvChannelAlarm::delChnConfig, this, &kvChannelAlarm::delChnConfigRes);
    connect(this, &kvChannelAlarm::ModifyChnConfigReq, this, &kvChannelAlarm::getDBnotify);
    KvChannelAlarmConfigTable::setSink(this);
}

kvChannelAlarm::~kvChannelAlarm()
{
    if (KvChannelAlarmConfigTable::sink() == this)
        KvChannelAlarmConfigTable::setSink(nullptr);
    qDeleteAll(m_schedules);
    // The records handed to the service are its own: the process-wide map
    // only lets the pages find them while the service lives.
    qDeleteAll(m_alarmChs);
    m_alarmChs.clear();
    s_alarmChsCount.store(0);
}

void kvChannelAlarm::setDeviceChannels(std::function<QList<quint64>(quint64)> lookup)
{
    s_deviceChannels = std::move(lookup);
}

void kvChannelAlarm::readAlarmConfig(QObject *receiver)
{
    m_table.getAllChannelAlarmConfigs(receiver);
    ensureSchedules();
}

void kvChannelAlarm::ensureSchedules() const
{
    if (m_schedulesLoaded)
        return;
    m_schedulesLoaded = true;
    KvAlarmScheduleTable table;
    m_schedules = table.getAllSchedule();
}

QList<const ScheduleInfo *> kvChannelAlarm::loadedSchedules() const
{
    ensureSchedules();
    QList<const ScheduleInfo *> list;
    for (const ScheduleInfo *info : qAsConst(m_schedules))
        list << info;
    return list;
}

bool kvChannelAlarm::addAlarmSchedule(ScheduleInfo *info)
{
    KvAlarmScheduleTable table;
    return table.addAlarmSchedule(info);
}

bool kvChannelAlarm::modifyAlarmSchedule(ScheduleInfo *info)
{
    KvAlarmScheduleTable table;
    return table.modifyAlarmSchedule(info);
}

bool kvChannelAlarm::delAlarmSchedule(ScheduleInfo *info)
{
    KvAlarmScheduleTable table;
    return table.delAlarmSchedule(info);
}

void kvChannelAlarm::resetDelSchedule(const QList<quint64> &ids)
{
    for (KvChannelAlarmConfig *r : qAsConst(m_alarmChs)) {
        for (quint64 &s : r->ScheduleID) {
            if (ids.contains(s)) {
                s = KvChannelAlarmConfig::kScheduleOff;
                r->modified = true;
            }
        }
    }
    saveAlarmConfig();
    if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
        wait->startWaitForDialg(nullptr, kSaveWaitSeconds);
}

void kvChannelAlarm::saveAlarmConfig()
{
    QList<QSharedPointer<KvChannelAlarmConfig>> copies;
    for (const KvChannelAlarmConfig *r : qAsConst(m_alarmChs)) {
        if (r->modified)
            copies << QSharedPointer<KvChannelAlarmConfig>(new KvChannelAlarmConfig(*r));
    }
    m_table.modifyChannelAlarmConfig(copies);
}

void kvChannelAlarm::addAlarmConfigs(const QList<KvChannelAlarmConfig *> &records)
{
    // The records come from the database thread. Until the GUI thread takes
    // them the holder owns them: a call dropped because this object went
    // first frees them with it. They live in this object's thread from now
    // on, so that a later deleteLater runs there and not on the worker
    // (which may be gone by then, and would otherwise free them under the GUI).
    for (KvChannelAlarmConfig *r : records) {
        if (r && r->thread() == QThread::currentThread())
            r->moveToThread(thread());
    }
    std::shared_ptr<QList<KvChannelAlarmConfig *>> held(new QList<KvChannelAlarmConfig *>(records),
                                                        [](QList<KvChannelAlarmConfig *> *list) {
                                                            qDeleteAll(*list);
                                                            delete list;
                                                        });
    QMetaObject::invokeMethod(this, [this, held] {
        const QList<KvChannelAlarmConfig *> taken = *held;
        held->clear();
        emit addChnConfig(taken);
    });
}

void kvChannelAlarm::delAlarmConfigs(const QList<quint64> &ids, bool isChannel)
{
    emit delChnConfig(ids, isChannel);
}

void kvChannelAlarm::modifyAlarmConfigs(bool ok)
{
    emit ModifyChnConfigReq(ok);
}

void kvChannelAlarm::addChnConfigRes(const QList<KvChannelAlarmConfig *> &records)
{
    for (KvChannelAlarmConfig *r : records) {
        const Key key(r->ChannelID, r->isChannel);
        if (m_alarmChs.contains(key))
            delete r;
        else
            m_alarmChs.insert(key, r);
    }
    recountAlarmChannels();
}

void kvChannelAlarm::delChnConfigRes(const QList<quint64> &ids, bool isChannel)
{
    for (quint64 id : ids) {
        if (KvChannelAlarmConfig *r = m_alarmChs.take(Key(id, isChannel)))
            r->deleteLater();
    }
    recountAlarmChannels();
}

void kvChannelAlarm::getDBnotify(bool ok)
{
    emit StopWaitreq();
    if (ok) {
        for (KvChannelAlarmConfig *r : qAsConst(m_alarmChs))
            r->modified = false;
    }
    if (Model_MsgHelper *msg = Model_ServiceLocator::getMsgHelper())
        msg->setMsg(LoadStringFromID(ok ? kSavedText : kSaveFailedText), ok, 0, false, kSaveMessageMs, true);
    recountAlarmChannels();
    emit saveFinished(ok);
}

void kvChannelAlarm::StopWaitingRes()
{
    if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
        wait->stopWaitForDialg();
}

void kvChannelAlarm::checkChannelAlarm(const QMap<quint64, kvChannelData *> &channels)
{
    QList<KvChannelAlarmConfigTable::ChannelRef> pending;
    for (auto it = channels.cbegin(); it != channels.cend(); ++it) {
        kvChannelData *ch = it.value();
        if (ch && !m_alarmChs.contains(Key(ch->getID(), true)))
            pending << KvChannelAlarmConfigTable::ChannelRef(ch->getID(), ch->getDeviceID());
    }
    if (pending.isEmpty())
        return;
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->postSqlexec([pending](kvDataBase *db) {
        if (!db)
            return;
        const bool began = db->beginTransaction();
        KvChannelAlarmConfigTable::addAlarmConfig(db, pending);
        if (began)
            db->commitTransaction();
    });
}

bool kvChannelAlarm::checkAlarmConfig(const KvChannelAlarmConfig *config, int alarmType, const QDateTime &time)
{
    if (!config || alarmType < 0 || alarmType >= config->ScheduleID.size())
        return false;
    const quint64 id = config->ScheduleID.at(alarmType);
    QList<ScheduleInfo *> schedules;
    if (id != KvChannelAlarmConfig::kScheduleOn && id != KvChannelAlarmConfig::kScheduleOff) {
        if (KvScheduleModel *model = Model_ServiceLocator::getAlarmScheduleModel())
            schedules = model->schedules();
    }
    return KvAlarmScheduleTable::isArmed(schedules, id, time);
}

void kvChannelAlarm::recountAlarmChannels()
{
    QSet<quint64> channels;
    for (auto it = m_alarmChs.cbegin(); it != m_alarmChs.cend(); ++it) {
        const KvChannelAlarmConfig *r = it.value();
        if (r->TriggerRecord == big_uint())
            continue;
        if (r->isChannel) {
            channels.insert(r->ChannelID);
        } else if (s_deviceChannels) {
            for (quint64 ch : s_deviceChannels(r->ChannelID))
                channels.insert(ch);
        }
    }
    s_alarmChsCount.store(channels.size());
}
