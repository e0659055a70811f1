#pragma once
// The table of every channel that takes part in scheduled recording, as the
// recording page shows and drives it: check box, number, device, channel,
// stream, status and strategy. Rows are keyed by channel id (row i is the
// i-th id in ascending order) and appear through the engine's status
// reports; the channels belong to the device tree, and a report whose
// channel the lookup no longer knows is dropped. Start and stop work on the
// checked rows through the engine, which owns the record mutex.
#include "KvLocalRecordOperator.h"
#include "KvLocalRecordTables.h"
#include "LocalRecShowModel.h"

#include <QAbstractTableModel>
#include <QMap>
#include <QStringList>

#include <functional>

class kvChannelData;

class LocalRecOperatModel : public LocalRecChannelTable {
    Q_OBJECT
public:
    enum Column { ColCheck, ColNumber, ColDevice, ColChannel, ColStream, ColStatus, ColStrategy, ColumnCount };
    using ChannelLookup = std::function<kvChannelData *(quint64 channelId)>;

    // The engine is not owned and outlives the model. Without a channel
    // lookup the engine's listed channels are used.
    LocalRecOperatModel(KvLocalRecordOperator *engine, KvLocalRecordOperator::StrategyLookup strategies,
                        QObject *parent = nullptr);
    void setChannelLookup(ChannelLookup lookup) { m_channels = std::move(lookup); }

    // The status text id of a code (993 for a code outside the table).
    static int statusTextId(int code);

    // Every given channel bound to a strategy becomes a row with Listed.
    void Initdata(const QList<kvChannelData *> &channels);
    void insertNewRow(quint64 channelId, int code);
    void analyseDataChange();
    void updataTable();
    void removeitem(quint64 channelId);
    int statusOf(quint64 channelId) const { return m_status.value(channelId, kvlocalrecord::Recording); }
    // Rows whose check box is set.
    int checkedCount() const;

    // Queues the rewrite of the binding rows (deletions, then one row per
    // channel bound to its strategy); dbSchedulesNotify tells the outcome.
    void saveLocalRecordSche(const QList<quint64> &deleted, const QMap<quint64, kvChannelData *> &channels);
    // The engine takes the tree's new bindings (after a save).
    void syncStrategies();
    // Channels whose start flag is set.
    int getRecordChs() const;
    void StartCheckedRecord(const QString &path);
    // The page's stop: the checked rows stop on the engine's worker;
    // StopRecordComplete follows.
    void StopCheckedRecord();
    // At exit: every row's two switches are stored, then every recording stops.
    void stopAtExit();

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

public slots:
    void onCheckStateChange(int state);
    void localRecordStatusChanegeRes(quint64 channelId, int code);

signals:
    void checkStateToHeaderView(int state);
    void dbSchedulesNotify(int operation, bool success);
    void StopRecordComplete();

private:
    KvLocalRecordOperator *m_engine;
    KvLocalRecordOperator::StrategyLookup m_strategies;
    ChannelLookup m_channels;
    QMap<quint64, int> m_status;
    KvLocalRecordScheduleTable m_scheduleTable;
};
