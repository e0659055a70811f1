#pragma once
// The holiday table of the holiday setup page: a check box per holiday name
// for deleting several at once, the header's select-all state, and sorting
// by the clicked column, each click on a column reversing its order.
#include "KvHolidayData.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QStringList>

class KvHolidaySetupModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The role of column 0's check state (a bool), read and written by the
    // page's delegate.
    static constexpr int kCheckRole = Qt::UserRole + 1;

    explicit KvHolidaySetupModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Shows a copy of the list, nothing checked, in ascending date order.
    void setHolidayData(const QList<Holiday_data_> &holidays);
    // The checked names, in name order.
    QStringList getDeleteHoliday() const;
    void changeHeaderViewCheckBox();
    // Whether a stands before b under the sort column and its order.
    static bool compareBarData(const Holiday_data_ &a, const Holiday_data_ &b);

signals:
    void changeCheckBox(Qt::CheckState state);
    void deleteBtnEnableSig(bool enable);

public slots:
    void changeSubCheckBox(Qt::CheckState state);
    void sortByColumnRes(int column);

private:
    QStringList m_headers;
    QList<Holiday_data_> m_rows;
    QMap<QString, bool> m_checks; // by holiday name: rows of one name share a box
};
