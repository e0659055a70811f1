#pragma once
// The rows the alarm event page shows, newest first, at most kMaxRows, in ten
// columns with a check mark per row. The model points at rows of the linkage
// engine's list and owns none of them. The header's check state describes
// the rows the page's proxy lets through (the visible rows).
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class QSortFilterProxyModel;
class alarm_modelitem;

class KvAlarmEventModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 500;
    static constexpr int kColumns = 10;
    enum Column { CheckColumn = 0, TimeColumn, SourceColumn, TypeColumn, TextColumn, PictureColumn, VideoColumn,
                  LevelColumn, ProcessedColumn, StretchColumn };
    enum Role { PicturePathRole = Qt::UserRole + 1, VideoPathRole, AlarmIdRole };

    explicit KvAlarmEventModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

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

    // The page's proxy over this model (not owned).
    void setProxyModel(QSortFilterProxyModel *proxy) { m_proxy = proxy; }
    // The header state from the visible rows: 0 none checked, 1 some, 2 all.
    void analyseDataChange();
    int headerCheckState() const { return m_checkState; }
    // The checked rows among the visible ones, in the proxy's order.
    QList<alarm_modelitem *> getCheckItemList() const;

public slots:
    // The header box was clicked: the visible rows take its state.
    void onCheckStateChange(int state);

signals:
    void addAlarm(alarm_modelitem *added, alarm_modelitem *removed);
    void checkStateToHeaderView(int state);

private:
    QList<int> visibleRows() const;

    QStringList m_headers;
    QList<alarm_modelitem *> m_rows;
    QSortFilterProxyModel *m_proxy = nullptr;
    int m_checkState = 0;
};
