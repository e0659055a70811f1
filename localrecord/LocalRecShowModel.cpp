/*
 * Holds the channel rows that both recording tables share, and fills the schedule page's read-only
 * one. Rows sit in a map from id to a channel that is not owned, so key order is row order.
 * index() stores the row's channel pointer in each index and the cell functions read it back,
 * which is why row changes are wrapped in a model reset. Stream and strategy are looked up at each
 * call, so a changed strategy shows at the next repaint.
 */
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
    // Calling an empty std::function throws, so an unset lookup counts as no strategy.
    if (!channel || !lookup || channel->getLocalRecordStrategyID() == -1)
        return nullptr;
    return lookup(channel->getLocalRecordStrategyID());
}

} // namespace kvlocalrecrows

LocalRecChannelTable::LocalRecChannelTable(const QList<int> &titleIds, QObject *parent) : QAbstractTableModel(parent)
{
    // Titles are loaded once, at construction, and their number is the column count, so the list
    // needs one id per column.
    for (int id : titleIds)
        m_headers << (id == 0 ? QStringLiteral(" ") : LoadStringFromID(id));
}

kvChannelData *LocalRecChannelTable::channelAt(int row) const
{
    // The iterator is stepped forward from the smallest id: with ids 7, 12 and 30, row 1 is
    // channel 12. The cost grows with the row number.
    return row >= 0 && row < m_rows.size() ? *(m_rows.constBegin() + row) : nullptr;
}

kvChannelData *LocalRecChannelTable::channelOf(const QModelIndex &index)
{
    // The pointer is what index() stored, so an index of another model, such as a proxy, must not
    // be passed in.
    return index.isValid() ? static_cast<kvChannelData *>(index.internalPointer()) : nullptr;
}

QModelIndex LocalRecChannelTable::index(int row, int column, const QModelIndex &parent) const
{
    // rowCount and columnCount ignore the parent, so hasIndex alone would accept children of a
    // cell.
    if (!hasIndex(row, column, parent) || parent.isValid())
        return QModelIndex();
    return createIndex(row, column, channelAt(row));
}

int LocalRecChannelTable::rowCount(const QModelIndex &) const { return m_rows.size(); }

int LocalRecChannelTable::columnCount(const QModelIndex &) const { return m_headers.size(); }

QVariant LocalRecChannelTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}

LocalRecShowModel::LocalRecShowModel(KvLocalRecordOperator::StrategyLookup lookup, QObject *parent)
    : LocalRecChannelTable({106, 480, 479, 981, 983}, parent), m_lookup(std::move(lookup))
{
}

void LocalRecShowModel::Initdata(const QList<kvChannelData *> &channels)
{
    beginResetModel();
    for (kvChannelData *channel : channels)
        if (channel && channel->getLocalRecordStrategyID() != -1 && !m_rows.contains(channel->getID()))
            m_rows.insert(channel->getID(), channel);
    endResetModel();
}

// Unlike Initdata it does not ask for a strategy, and it sends no model signal; InsertRecChnInfo
// puts the reset around it.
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

QVariant LocalRecChannelTable::fieldData(const QModelIndex &index, int role, Field field,
                                         const KvLocalRecordOperator::StrategyLookup &lookup) const
{
    kvChannelData *channel = channelOf(index);
    if (!channel)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (field) {
    // The number is the position, not the id: row 0 shows 1, and a new smaller id shifts the
    // numbers after it.
    case NumberField: return index.row() + 1;
    case DeviceField: return channel->getDeviceName();
    case ChannelField: return channel->itemName();
    case StreamField: return kvlocalrecrows::streamText(kvlocalrecrows::strategyOf(lookup, channel));
    case StrategyField: return kvlocalrecrows::strategyName(kvlocalrecrows::strategyOf(lookup, channel));
    default: return QVariant();
    }
}

QVariant LocalRecShowModel::data(const QModelIndex &index, int role) const
{
    // One entry per column in enum order.
    static const Field fields[ColumnCount] = {NumberField, DeviceField, ChannelField, StreamField, StrategyField};
    const int c = index.column();
    return fieldData(index, role, c >= 0 && c < ColumnCount ? fields[c] : NoField, m_lookup);
}

Qt::ItemFlags LocalRecShowModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}
