#pragma once
// The view cruise plans of the client: loaded once from TCruisePlan and
// TView, changed only through this list, every change announced.
#include "KvViewTable.h"

#include <QList>
#include <QObject>

class KvCruisePlans : public QObject {
    Q_OBJECT
public:
    static constexpr int kAdded = 0;
    static constexpr int kRenamed = 1;
    static constexpr int kDeleted = 2;

    explicit KvCruisePlans(QObject *parent = nullptr);
    ~KvCruisePlans() override;

    // Inserts the plan; on success the list owns it and it is announced.
    bool addPlan(KvCruisePlan *plan);
    // Writes the plan's new name; announced only once it is stored.
    bool modPlan(KvCruisePlan *plan);
    // Deletes the plan's row and its task rows and takes it out of the list.
    void delPlan(qint64 id);
    KvCruisePlan *plan(qint64 id) const;

    QList<KvCruisePlan *> m_plans;

signals:
    void planOPReq(qint64 id, QString name, int op);

private:
    QList<KvCruisePlan *> m_removed;
};
