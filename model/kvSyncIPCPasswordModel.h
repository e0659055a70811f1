#pragma once
// The read-only table of the camera-password dialog: the devices found on
// the local network that the operator's choice applies to (number, name,
// address, MAC address, version, manufacturer). The rows belong to the caller.
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class KvEquipment;

class kvSyncIPCPasswordModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit kvSyncIPCPasswordModel(QObject *parent = nullptr);

    // Shows devices (not owned) inside one model reset.
    void InitData(const QList<KvEquipment *> &devices);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<KvEquipment *> m_devices;
    QStringList m_titles;
};
