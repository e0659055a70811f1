#include "localrecordscheduleModelMng.h"

#include "CXmlLanguage.h"
#include "KvCustomEvent.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "KvLocalRecordStrategy.h"
#include "KvLocalRecordTables.h"
#include "Model_MsgHelper.h"
#include "QDataBaseEvent.h"

#include <QCoreApplication>

namespace {
constexpr int kNoticeMs = 3000;
constexpr int kLoadOperation = 3;

void tell(int textId)
{
    if (Model_MsgHelper *m = Msg())
        m->setMsg(LoadStringFromID(textId), kNoticeMs);
}
} // namespace

localrecordscheduleModelMng::localrecordscheduleModelMng(QObject *parent) : QObject(parent) {}

localrecordscheduleModelMng::~localrecordscheduleModelMng() = default;

void localrecordscheduleModelMng::init(QObject *receiver)
{
    const QList<KvLocalRecordStrategy *> loaded = KvLocalRecordStrategyTable().getAllStrategys();
    const QList<KvLocalRecordPlan> plans = KvLocalRecordScheduleTable().getAllLocalRecordSchedules();
    auto schedule = std::make_unique<kvAlarmAndManualSchedule>();
    const QList<KvLocalRecordPlan> alarmManual = schedule->GetAlarmAndManualSchedule();
    {
        QMutexLocker lock(&m_mutex);
        m_strategies.clear();
        for (KvLocalRecordStrategy *s : loaded) {
            m_owned.emplace_back(s);
            m_strategies << s;
        }
        m_schedulePlans.clear();
        for (const KvLocalRecordPlan &p : plans) {
            m_ownedPlans.push_back(std::make_unique<KvLocalRecordPlan>(p));
            m_schedulePlans << m_ownedPlans.back().get();
        }
        m_alarmManualPlans.clear();
        for (const KvLocalRecordPlan &p : alarmManual) {
            m_ownedPlans.push_back(std::make_unique<KvLocalRecordPlan>(p));
            m_alarmManualPlans << m_ownedPlans.back().get();
        }
        m_alarmManualSchedule = std::move(schedule);
    }
    if (receiver)
        QCoreApplication::postEvent(receiver, new QDataBaseEvent(kvevent::RecordSchedulesLoaded, kLoadOperation, true, nullptr));
}

QList<KvLocalRecordPlan *> localrecordscheduleModelMng::recordPlans() const
{
    QMutexLocker lock(&m_mutex);
    return m_schedulePlans;
}

QList<KvLocalRecordPlan *> localrecordscheduleModelMng::alarmManualPlans() const
{
    QMutexLocker lock(&m_mutex);
    return m_alarmManualPlans;
}

int localrecordscheduleModelMng::strategyCount()
{
    QMutexLocker lock(&m_mutex);
    return m_strategies.size();
}

KvLocalRecordStrategy *localrecordscheduleModelMng::getLocalRecordStrategy(int index)
{
    QMutexLocker lock(&m_mutex);
    return index >= 0 && index < m_strategies.size() ? m_strategies.at(index) : nullptr;
}

KvLocalRecordStrategy *localrecordscheduleModelMng::SearchLocalRecordStrategyById(quint64 id)
{
    QMutexLocker lock(&m_mutex);
    for (KvLocalRecordStrategy *s : qAsConst(m_strategies))
        if (s && s->id == id)
            return s;
    return nullptr;
}

KvLocalRecordStrategy *localrecordscheduleModelMng::addRecordStratrgy(const QString &name)
{
    auto strategy = std::make_unique<KvLocalRecordStrategy>();
    strategy->name = name;
    if (!KvLocalRecordStrategyTable().addRecordStrategy(strategy.get())) {
        tell(kAddFailedText);
        return nullptr;
    }
    QMutexLocker lock(&m_mutex);
    KvLocalRecordStrategy *s = strategy.get();
    m_owned.push_back(std::move(strategy));
    m_strategies << s;
    return s;
}

bool localrecordscheduleModelMng::delRecordStratrgy(int index)
{
    KvLocalRecordStrategy *s = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        if (index < 0 || index >= m_strategies.size()) {
            lock.unlock();
            tell(kNoSuchIndexText);
            return false;
        }
        s = m_strategies.at(index);
        if (!s) {
            lock.unlock();
            tell(kNoStrategyText);
            return false;
        }
        m_strategies.removeAt(index);
    }
    // The row and its bindings go together; the object stays valid for
    // whoever still holds it.
    return KvLocalRecordStrategyTable().delRecordStrategy(s->id);
}

bool localrecordscheduleModelMng::SaveLocalRecordConfig(KvLocalRecordStrategy *strategy)
{
    return KvLocalRecordStrategyTable().modifyRecordStrategy(strategy);
}

void localrecordscheduleModelMng::addAlarmManualStrategy(quint64 channelId, bool checked)
{
    KvLocalRecordPlan plan;
    {
        QMutexLocker lock(&m_mutex);
        for (const KvLocalRecordPlan *p : qAsConst(m_alarmManualPlans))
            if (p->ChannelID == channelId)
                return;
        plan.ChannelID = channelId;
        plan.IsChecked = checked;
        m_ownedPlans.push_back(std::make_unique<KvLocalRecordPlan>(plan));
        m_alarmManualPlans << m_ownedPlans.back().get();
        if (!m_alarmManualSchedule)
            m_alarmManualSchedule = std::make_unique<kvAlarmAndManualSchedule>();
    }
    m_alarmManualSchedule->AddAlarmAndManualSchedule(plan);
}
