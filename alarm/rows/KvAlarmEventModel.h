#pragma once
// The rows the alarm event page shows, newest first, at most kMaxRows. The
// model points at rows of the linkage engine's list and owns none of them.
#include <QAbstractListModel>
#include <QList>

class alarm_modelitem;

class KvAlarmEventModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 500;

    explicit KvAlarmEventModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Puts the row first; when the model was full its oldest row leaves and
    // is returned (null otherwise).
    alarm_modelitem *addAlarmItem(alarm_modelitem *row);
    // Takes one row out; false when the model does not show it.
    bool removeAlarmItem(alarm_modelitem *row);
    // Forgets every row without a reset (a refresh follows).
    void clearAllAlarm();
    // Shows exactly these rows.
    void refreshAlarmList(const QList<alarm_modelitem *> &rows);
    const QList<alarm_modelitem *> &rows() const { return m_rows; }

signals:
    void addAlarm(alarm_modelitem *added, alarm_modelitem *removed);

private:
    QList<alarm_modelitem *> m_rows;
};
