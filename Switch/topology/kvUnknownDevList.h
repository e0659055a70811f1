#pragma once
// The devices that a placeholder node of the topology map stands for.
#include "Widget_DialogBase.h"
#include "kvTopologyRecords.h"

#include <QAbstractTableModel>

class QTableView;

class kvUnknownDevModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit kvUnknownDevModel(QObject *parent = nullptr);

    void addDevList(QList<_otherdevInfo> devices);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    static QString kindText(int kind);

private:
    QStringList m_listHeader;
    QList<_otherdevInfo> m_listDev;
};

class kvUnknownDevList : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit kvUnknownDevList(QList<_otherdevInfo> devices, QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }
    kvUnknownDevModel *model() const { return m_pModel; }

private:
    QTableView *m_table = nullptr;
    kvUnknownDevModel *m_pModel = nullptr;
};
