#pragma once
// The table of the urgent alarm list: number, kind, device, time,
// description and a check box per row that is the row's device's ignore
// mark (rows of one device share it), plus an empty stretch column.
#include "EagerAlarm.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>

class AlarmListDialogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kCheckColumn = 5;
    static constexpr int kColumns = 7;

    explicit AlarmListDialogModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    void init(const QList<EagerAlarm> &alarms);
    // 2 when every row's device is marked (also for no rows), 1 some, 0 none.
    int summaryState() const;
    void analyseDataChange();

public slots:
    void onCheckStateChange(int state);

signals:
    void checkStateToHeaderView(int state);

private:
    QStringList m_headers;
    QList<EagerAlarm> m_rows;
};

class AlarmListDialogDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit AlarmListDialogDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool CheckEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index,
                    QAbstractItemModel *model);
    static bool restoreCursor();

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
