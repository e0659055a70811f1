/*
 * Keeps the recording page's rows and status codes in step with the engine, and turns check boxes,
 * start, stop and exit into engine calls. A status report arrives queued, adds or updates its row,
 * refreshes the header's overall check state and resets the view. The check state lives in the
 * channel objects, not in the model; with an engine it is changed through the engine, without one
 * directly. m_rows and m_status hold the same ids and have to change together.
 */
#include "LocalRecOperatModel.h"

#include "CXmlLanguage.h"
#include "KvLocalRecordStrategy.h"
#include "LocalRecShowModel.h"
#include "kvChannelData.h"

#include <QDebug>

#include <memory>

namespace {
constexpr int kOtherStatusText = 993;
} // namespace

// The title ids follow the Column order, one for each column; the leading 0 gives the check box
// column a blank title.
LocalRecOperatModel::LocalRecOperatModel(KvLocalRecordOperator *engine, KvLocalRecordOperator::StrategyLookup strategies,
                                         QObject *parent)
    : LocalRecChannelTable({0, 106, 480, 479, 981, 693, 983}, parent), m_engine(engine), m_strategies(std::move(strategies))
{
    // Queued, so the outcome is passed on from this model's event loop and not from inside the
    // call that reports it.
    connect(&m_scheduleTable, &KvLocalRecordScheduleTable::dbSaveNotify, this, &LocalRecOperatModel::dbSchedulesNotify,
            Qt::QueuedConnection);
    if (m_engine) {
        // Queued also from the GUI thread: the engine reports under its
        // record mutex, which the row lookup takes.
        connect(m_engine, &KvLocalRecordOperator::localRecordStatusChanegeReq, this,
                &LocalRecOperatModel::localRecordStatusChanegeRes, Qt::QueuedConnection);
        connect(m_engine, &KvLocalRecordOperator::checkedRecordStopped, this, &LocalRecOperatModel::StopRecordComplete);
        connect(m_engine, &KvLocalRecordOperator::channelUnlisted, this, &LocalRecOperatModel::removeitem);
    }
}

int LocalRecOperatModel::statusTextId(int code)
{
    switch (code) {
    case kvlocalrecord::Recording: return 1004;
    case kvlocalrecord::Stopped: return 988;
    case kvlocalrecord::ChannelOffline: return 1006;
    case kvlocalrecord::StreamFailed: return 990;
    case kvlocalrecord::NoRecordDisk: return 991;
    case kvlocalrecord::NoFileName: return 992;
    case kvlocalrecord::OutOfSchedule: return 1007;
    case kvlocalrecord::RelayMode: return 1008;
    case kvlocalrecord::Listed: return 1005;
    case kvlocalrecord::WirelessDevice: return 1009;
    case kvlocalrecord::StartRequested: return 1057;
    default: return kOtherStatusText;
    }
}

void LocalRecOperatModel::Initdata(const QList<kvChannelData *> &channels)
{
    // A strategy id of -1 means unbound. Rows already present are kept, but their status goes back
    // to Listed; the channel is looked up again by id, so one the lookup does not know gets no
    // row.
    for (kvChannelData *channel : channels)
        if (channel && channel->getLocalRecordStrategyID() != -1)
            insertNewRow(channel->getID(), kvlocalrecord::Listed);
    analyseDataChange();
    updataTable();
}

void LocalRecOperatModel::insertNewRow(quint64 channelId, int code)
{
    // A lookup that was set takes precedence over the engine's list, even when it finds nothing.
    kvChannelData *channel = m_channels ? m_channels(channelId) : (m_engine ? m_engine->listedChannel(channelId) : nullptr);
    if (!channel)
        return;
    // A known id keeps its channel pointer and only its code is replaced. No model signal is sent
    // from here; the callers finish with updataTable.
    if (!m_status.contains(channelId)) {
        qInfo() << "ch name: " << channel->itemName();
        m_rows.insert(channelId, channel);
    }
    m_status.insert(channelId, code);
}

void LocalRecOperatModel::analyseDataChange()
{
    const int checked = checkedCount();
    // The values match Qt::CheckState: with 3 rows, 0 checked gives 0, 2 give 1 and 3 give 2. Zero
    // is tested first, as an empty table would otherwise count as fully checked.
    emit checkStateToHeaderView(checked == 0 ? 0 : (checked == m_rows.size() ? 2 : 1));
}

int LocalRecOperatModel::checkedCount() const
{
    int checked = 0;
    for (kvChannelData *channel : m_rows)
        if (channel->getLocalRecordEnable() == Qt::Checked)
            ++checked;
    return checked;
}

void LocalRecOperatModel::updataTable()
{
    // A new id may land between existing rows, so the whole view is reset; selection and
    // persistent indexes go with it.
    beginResetModel();
    endResetModel();
}

void LocalRecOperatModel::onCheckStateChange(int state)
{
    beginResetModel();
    for (kvChannelData *channel : qAsConst(m_rows)) {
        if (m_engine)
            m_engine->setChannelChecked(channel, Qt::CheckState(state));
        else
            channel->setLocalRecordEnable(Qt::CheckState(state));
    }
    endResetModel();
}

void LocalRecOperatModel::localRecordStatusChanegeRes(quint64 channelId, int code)
{
    insertNewRow(channelId, code);
    analyseDataChange();
    updataTable();
}

void LocalRecOperatModel::removeitem(quint64 channelId)
{
    // An unknown id leaves before the reset, so the view keeps its selection.
    if (!m_rows.contains(channelId))
        return;
    m_status.remove(channelId);
    m_rows.remove(channelId);
    analyseDataChange();
    updataTable();
}

void LocalRecOperatModel::saveLocalRecordSche(const QList<quint64> &deleted, const QMap<quint64, kvChannelData *> &channels)
{
    QList<KvLocalRecordPlan> plans;
    // The start flags are written by the engine's worker under its mutex.
    std::unique_ptr<QMutexLocker> lock(m_engine ? new QMutexLocker(&m_engine->recordMutex()) : nullptr);
    for (kvChannelData *channel : channels) {
        if (!channel)
            continue;
        // The plan holds plain copies of the channel's values, so it stays valid once the lock is
        // gone.
        KvLocalRecordPlan p;
        p.ChannelID = channel->getID();
        p.StrategyID = channel->getLocalRecordStrategyID();
        p.IsChecked = channel->getLocalRecordEnable() == Qt::Checked;
        p.IsStart = channel->getIsStart();
        plans << p;
    }
    // Released before the rewrite, so the engine's worker is not held up by the schedule table.
    lock.reset();
    m_scheduleTable.rewriteLocalRecordSchedules(deleted, plans);
    updataTable();
}

void LocalRecOperatModel::syncStrategies()
{
    if (m_engine)
        m_engine->syncStrategyIds();
}

int LocalRecOperatModel::getRecordChs() const { return m_engine ? m_engine->startedChannelCount() : 0; }

void LocalRecOperatModel::StartCheckedRecord(const QString &path)
{
    if (m_engine)
        m_engine->startCheckedRecord(path);
}

void LocalRecOperatModel::StopCheckedRecord()
{
    // Without an engine nothing has to stop, and completion is reported at once so that a waiting
    // page can go on.
    if (m_engine)
        m_engine->postStopCheckedRecord();
    else
        emit StopRecordComplete();
}

void LocalRecOperatModel::stopAtExit()
{
    // The switches are stored through a temporary table object that is not connected to this
    // model, so this save raises no dbSchedulesNotify here.
    if (!m_engine)
        return;
    // The choices are in force at the next start.
    KvLocalRecordScheduleTable().modifyLocalRecordSchedule(m_engine->channelSwitches());
    m_engine->stopCheckedRecord(true);
}

QVariant LocalRecOperatModel::data(const QModelIndex &index, int role) const
{
    // The check and status columns have no shared field because they are answered below; for other
    // roles they still reach fieldData, which centres them.
    static const Field fields[ColumnCount] = {NoField,      NumberField, DeviceField, ChannelField,
                                              StreamField, NoField,     StrategyField};
    kvChannelData *channel = channelOf(index);
    const int c = index.column();
    if (channel && c == ColCheck && role == Qt::CheckStateRole)
        return int(channel->getLocalRecordEnable());
    if (channel && c == ColStatus && role == Qt::DisplayRole)
        return LoadStringFromID(statusTextId(statusOf(channel->getID())));
    // An invalid index has column -1 and must not reach the array.
    return fieldData(index, role, c >= 0 && c < ColumnCount ? fields[c] : NoField, m_strategies);
}

bool LocalRecOperatModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    kvChannelData *channel = channelOf(index);
    if (!channel || role != Qt::CheckStateRole)
        return false;
    if (m_engine)
        m_engine->setChannelChecked(channel, Qt::CheckState(value.toInt()));
    else
        channel->setLocalRecordEnable(Qt::CheckState(value.toInt()));
    analyseDataChange();
    // Only the one cell is announced instead of a reset, so the selection survives a click.
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags LocalRecOperatModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // toggleCheckOnPress asks for both the checkable and the enabled flag; without them a click on
    // the box does nothing.
    if (index.column() == ColCheck)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
