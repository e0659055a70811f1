#include "LocalRecShowModel.h"

#include "CXmlLanguage.h"
#include "KvLocalRecordStrategy.h"
#include "kvChannelData.h"

namespace kvlocalrecrows {

QVariant streamText(const KvLocalRecordStrategy *strategy)
{
    if (!strategy)
        return QVariant();
    return LoadStringFromID(strategy->localRecordStreamType != 0 ? kSubStreamText : kMainStreamText);
}

QVariant strategyName(const KvLocalRecordStrategy *strategy) { return strategy ? QVariant(strategy->name) : QVariant(); }

const KvLocalRecordStrategy *strategyOf(const KvLocalRecordOperator::StrategyLookup &lookup, const kvChannelData *channel)
{
    if (!channel || !lookup || channel->getLocalRecordStrategyID() == -1)
        return nullptr;
    return lookup(channel->getLocalRecordStrategyID());
}

} // namespace kvlocalrecrows

LocalRecShowModel::LocalRecShowModel(KvLocalRecordOperator::StrategyLookup lookup, QObject *parent)
    : QAbstractTableModel(parent), m_lookup(std::move(lookup))
{
    for (int id : {106, 480, 479, 981, 983})
        m_headers << LoadStringFromID(id);
}

void LocalRecShowModel::Initdata(const QList<kvChannelData *> &channels)
{
    beginResetModel();
    for (kvChannelData *channel : channels)
        if (channel && channel->getLocalRecordStrategyID() != -1 && !m_rows.contains(channel->getID()))
            m_rows.insert(channel->getID(), channel);
    endResetModel();
}

void LocalRecShowModel::insertNewRow(kvChannelData *channel)
{
    if (channel && !m_rows.contains(channel->getID()))
        m_rows.insert(channel->getID(), channel);
}

void LocalRecShowModel::InsertRecChnInfo(kvChannelData *channel)
{
    beginResetModel();
    insertNewRow(channel);
    endResetModel();
}

void LocalRecShowModel::removeitem(quint64 channelId)
{
    if (!m_rows.contains(channelId))
        return;
    beginResetModel();
    m_rows.remove(channelId);
    endResetModel();
}

kvChannelData *LocalRecShowModel::channelAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? *(m_rows.constBegin() + row) : nullptr;
}

QModelIndex LocalRecShowModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent) || parent.isValid())
        return QModelIndex();
    return createIndex(row, column, channelAt(row));
}

int LocalRecShowModel::rowCount(const QModelIndex &) const { return m_rows.size(); }

int LocalRecShowModel::columnCount(const QModelIndex &) const { return m_headers.size(); }

QVariant LocalRecShowModel::data(const QModelIndex &index, int role) const
{
    auto *channel = index.isValid() ? static_cast<kvChannelData *>(index.internalPointer()) : nullptr;
    if (!channel)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case ColNumber: return index.row() + 1;
    case ColDevice: return channel->getDeviceName();
    case ColChannel: return channel->itemName();
    case ColStream: return kvlocalrecrows::streamText(kvlocalrecrows::strategyOf(m_lookup, channel));
    case ColStrategy: return kvlocalrecrows::strategyName(kvlocalrecrows::strategyOf(m_lookup, channel));
    default: return QVariant();
    }
}

QVariant LocalRecShowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}

Qt::ItemFlags LocalRecShowModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}
