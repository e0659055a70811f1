#pragma once
// The client-side alarm linkage engine. This header holds the engine's row
// list: every row it made, newest first, and the display filter that decides
// which rows the alarm event model shows.
#include "KvAlarmTypes.h"

#include <QList>
#include <QObject>
#include <QVector>

class KvAlarmEventModel;
class alarm_modelitem;
struct ProcessInfo;

class alarm_tablemodel : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxListRows = 500;

    // The one engine, made on first use; it lives until the program ends.
    static alarm_tablemodel *getATModel();

    explicit alarm_tablemodel(QObject *parent = nullptr);
    ~alarm_tablemodel() override;

    // The default filter; restrictAlarmTypes also shows sensor alarms.
    void Init(bool restrictAlarmTypes);

    // Takes the row into the list (owned) and shows it when the filter lets
    // it; the list then keeps its newest kMaxListRows rows.
    void addAlarmRow(alarm_modelitem *row);
    void setShowAlarmType(const QVector<ALARM_TYPE> &types, const QVector<int> &levels);
    void refresh();
    void RefreshTable();
    // Deletes every row; rows whose snapshot is pending leave the list and are
    // deleted when their snapshot ends (releaseCapture).
    void clearList();
    void updateProcess(unsigned long long id, const ProcessInfo &note);
    // The snapshot of the row has ended: the row is deleted when no list holds it.
    void releaseCapture(alarm_modelitem *row);

    KvAlarmEventModel *eventModel() const { return m_eventModel; }
    const QList<alarm_modelitem *> &rows() const { return m_rows; }
    const QVector<ALARM_TYPE> &showTypes() const { return m_showTypes; }
    const QVector<int> &showLevels() const { return m_showLevels; }

signals:
    void SetTableColumnWidth();
    void clearAllAlarmForEmap();
    void updateProcessReq(unsigned long long id);

private:
    bool shown(const alarm_modelitem *row) const;
    // Deletes a row that left the list, unless its snapshot still runs.
    void dropRow(alarm_modelitem *row);

    QList<alarm_modelitem *> m_rows;
    QVector<ALARM_TYPE> m_showTypes;
    QVector<int> m_showLevels;
    KvAlarmEventModel *m_eventModel = nullptr;
};
