#pragma once
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

struct ViewChInfo
{
    quint64 chId = 0;
    quint64 stream = 0;
};

// A saved live view: a layout and the channel of each of its windows.
class KvView : public QObject
{
    Q_OBJECT
public:
    explicit KvView(QObject *parent = nullptr);
    KvView(const KvView &other);
    KvView &operator=(const KvView &other);

    int screenIndex = 0;
    qlonglong ID = 0;
    QString name;
    QMap<qlonglong, ViewChInfo> windows;
    int time = 0;
    // -1 for a free saved view, else the cruise plan whose step this is.
    qlonglong cruisePlanID = -1;
};

// The fields of a cruise plan record that its table reads and writes.
// A copy shares the view objects of the record it was made from.
class KvCruisePlan : public QObject
{
    Q_OBJECT
public:
    explicit KvCruisePlan(QObject *parent = nullptr) : QObject(parent) {}
    KvCruisePlan(const KvCruisePlan &other);
    KvCruisePlan &operator=(const KvCruisePlan &other);
    // Appends the plan's tasks (its TView rows and their channels), in row order.
    void getViewsForID();

    bool bDefault = false;
    qlonglong ID = 0;
    QString name;
    QList<KvView *> views;
};

class KvViewTable : public QObject
{
    Q_OBJECT
public:
    explicit KvViewTable(QObject *parent = nullptr);
    bool addView(KvView &view);
    bool modView(KvView &view);
    bool delView(qlonglong id);
    void delViewEx(qlonglong cruisePlanId);
    QList<KvView *> getViews();
    void getViewsEx(QList<KvView *> &list, qlonglong cruisePlanId);
    bool addViewChs(KvView &view);
    void getViewChs(QMap<qlonglong, ViewChInfo> &windows, qlonglong viewId);
    bool modViewChs(KvView &view);
    // The row and its channel rows; when the channels cannot be stored the
    // row is removed again. False on any failure.
    bool addViewWithChs(KvView &view);
};

class KvCruisePlanTable : public QObject
{
    Q_OBJECT
public:
    explicit KvCruisePlanTable(QObject *parent = nullptr);
    bool addCruisePlan(KvCruisePlan &plan);
    bool modCruisePlan(KvCruisePlan &plan);
    void delCruisePlan(qlonglong id);
    void getCruisePlans(QList<KvCruisePlan *> &list);
};
