#pragma once
// The port tables of the switch status page: one row per port, columns by
// table kind (1 port state, 2 traffic statistics, 3 message statistics,
// 4 PoE). Rows follow the port map in port order; the PoE table lists only
// the ports of category "poe", so a gap in the numbering or a non-PoE port
// never shifts another port's row.
#include "KvPortStatistics.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class kvDevStatusModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPortState = 1;
    static constexpr int kTraffic = 2;
    static constexpr int kMessages = 3;
    static constexpr int kPoe = 4;

    explicit kvDevStatusModel(int kind, QObject *parent = nullptr);

    void AddStatusInfo(const KvPortStatisticsMap &map);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString cellText(const _KvPortStatistics &port, int column) const;
    void rebuildRows();

    QStringList m_headers;
    int m_kind = kPortState;
    KvPortStatisticsMap m_ports;
    QList<int> m_rowPorts; // port number of each row
};
