#pragma once
// The read-only table of the channels that take part in scheduled
// recording, as the schedule page shows it: number, device, channel, stream
// and strategy. Rows are keyed by channel id (row i is the i-th id in
// ascending order); the channels belong to the device tree. The engine
// announces newly listed channels and the ones that leave the list.
#include "KvLocalRecordOperator.h"

#include <QAbstractTableModel>
#include <QMap>
#include <QStringList>

class kvChannelData;

namespace kvlocalrecrows {
constexpr int kMainStreamText = 130;
constexpr int kSubStreamText = 272;
// The stream column: sub stream for a non-zero stream type, else main
// stream; nothing without a strategy.
QVariant streamText(const KvLocalRecordStrategy *strategy);
// The strategy column: its name; nothing without a strategy.
QVariant strategyName(const KvLocalRecordStrategy *strategy);
// The strategy a channel is bound to through the lookup; null for none (-1)
// or an id the lookup does not know.
const KvLocalRecordStrategy *strategyOf(const KvLocalRecordOperator::StrategyLookup &lookup, const kvChannelData *channel);
} // namespace kvlocalrecrows

// The rows both channel tables share: channels keyed by id in ascending
// order, each index carrying its row's channel, horizontal titles.
class LocalRecChannelTable : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LocalRecChannelTable(const QList<int> &titleIds, QObject *parent = nullptr);
    kvChannelData *channelAt(int row) const;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    enum Field { NoField, NumberField, DeviceField, ChannelField, StreamField, StrategyField };
    // The channel of a valid index; null otherwise.
    static kvChannelData *channelOf(const QModelIndex &index);
    // A cell of the shared columns: centred, its display text by field.
    QVariant fieldData(const QModelIndex &index, int role, Field field,
                       const KvLocalRecordOperator::StrategyLookup &lookup) const;
    QStringList m_headers;
    QMap<quint64, kvChannelData *> m_rows;
};

class LocalRecShowModel : public LocalRecChannelTable {
    Q_OBJECT
public:
    enum Column { ColNumber, ColDevice, ColChannel, ColStream, ColStrategy, ColumnCount };

    explicit LocalRecShowModel(KvLocalRecordOperator::StrategyLookup lookup, QObject *parent = nullptr);

    // Every given channel that is bound to a strategy becomes a row (the
    // caller passes the channels the user may schedule).
    void Initdata(const QList<kvChannelData *> &channels);
    // Adds the channel under its id; an existing row is left as it is.
    void insertNewRow(kvChannelData *channel);
    void removeitem(quint64 channelId);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

public slots:
    void InsertRecChnInfo(kvChannelData *channel);

private:
    KvLocalRecordOperator::StrategyLookup m_lookup;
};
