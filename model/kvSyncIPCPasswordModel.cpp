#include "kvSyncIPCPasswordModel.h"

#include "CXmlLanguage.h"
#include "KvEquipment.h"

namespace {
enum Column { ColNumber, ColName, ColIp, ColMac, ColVersion, ColManufacturer };
constexpr int kTitleIds[] = {106, 717, 736, 710, 832, 2338};
} // namespace

kvSyncIPCPasswordModel::kvSyncIPCPasswordModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    for (int id : kTitleIds)
        m_titles << LoadStringFromID(id);
}

void kvSyncIPCPasswordModel::InitData(const QList<KvEquipment *> &devices)
{
    beginResetModel();
    m_devices = devices;
    endResetModel();
}

QModelIndex kvSyncIPCPasswordModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_devices.size() || column < 0 || column >= m_titles.size())
        return QModelIndex();
    return createIndex(row, column, m_devices.at(row));
}

int kvSyncIPCPasswordModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_devices.size();
}

int kvSyncIPCPasswordModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_titles.size();
}

QVariant kvSyncIPCPasswordModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_devices.size() || index.column() >= m_titles.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    const KvEquipment *device = m_devices.at(index.row());
    if (!device)
        return QVariant();
    switch (index.column()) {
    case ColNumber:
        return index.row() + 1;
    case ColName:
        return device->deviceName;
    case ColIp:
        return device->ipAddress;
    case ColMac:
        return device->macAddress;
    case ColVersion:
        return device->deviceVersion;
    case ColManufacturer:
        return device->manufacturer;
    default:
        return QVariant();
    }
}

QVariant kvSyncIPCPasswordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_titles.size())
        return m_titles.at(section);
    return QVariant();
}
