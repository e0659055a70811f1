#include "KvCruisePlans.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"

namespace {
constexpr int kDefaultPlanText = 271;
constexpr int kDefaultPlanTolvaText = 2625;
} // namespace

KvCruisePlans::KvCruisePlans(QObject *parent) : QObject(parent)
{
    QList<KvCruisePlan *> rows;
    KvCruisePlanTable().getCruisePlans(rows);
    if (rows.isEmpty()) {
        auto *plan = new KvCruisePlan;
        plan->bDefault = true;
        KvAppSettings *s = KvAppSettings::instance();
        plan->name = s && s->isTolva ? LoadStringFromID(kDefaultPlanTolvaText)
                                     : LoadStringFromID(kDefaultPlanText) + QLatin1Char('0');
        if (!addPlan(plan))
            delete plan;
        return;
    }
    for (KvCruisePlan *row : rows) {
        auto *plan = new KvCruisePlan(*row);
        plan->getViewsForID();
        m_plans.append(plan);
        delete row;
    }
}

KvCruisePlans::~KvCruisePlans()
{
    // Copies share their views: each view is freed once.
    QList<KvView *> views;
    for (KvCruisePlan *p : m_plans + m_removed)
        for (KvView *v : p->views)
            if (!views.contains(v))
                views.append(v);
    qDeleteAll(views);
    qDeleteAll(m_plans);
    qDeleteAll(m_removed);
}

bool KvCruisePlans::addPlan(KvCruisePlan *plan)
{
    if (!plan || !KvCruisePlanTable().addCruisePlan(*plan))
        return false;
    m_plans.append(plan);
    emit planOPReq(plan->ID, plan->name, kAdded);
    return true;
}

bool KvCruisePlans::modPlan(KvCruisePlan *plan)
{
    // Announced only once stored: the live view showing a name the database
    // refused would pass the failure off as done.
    if (!plan || !KvCruisePlanTable().modCruisePlan(*plan))
        return false;
    emit planOPReq(plan->ID, plan->name, kRenamed);
    return true;
}

void KvCruisePlans::delPlan(qint64 id)
{
    KvCruisePlanTable().delCruisePlan(id);
    KvViewTable().delViewEx(id);
    emit planOPReq(id, QString(), kDeleted);
    for (int i = m_plans.size() - 1; i >= 0; --i)
        if (m_plans[i]->ID == id)
            // Pages may still hold the record until they saw the signal;
            // it is freed with the list.
            m_removed.append(m_plans.takeAt(i));
}

KvCruisePlan *KvCruisePlans::plan(qint64 id) const
{
    for (KvCruisePlan *p : m_plans)
        if (p->ID == id)
            return p;
    return nullptr;
}
