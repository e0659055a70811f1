/*
 * Serves the alarm table from m_rows, with new rows put in front, and keeps a three-state check
 * mark in the header in step with the marks of the rows. The header state is 0 for none, 1 for
 * some and 2 for all, counted over the rows the proxy lets through when one is set. It goes out
 * through checkStateToHeaderView, and a choice made in the header comes in through
 * onCheckStateChange. The model does not delete rows: one pushed out by the size limit is returned
 * to the caller and passed along with addAlarm.
 */
#include "KvAlarmEventModel.h"

#include "KvAlarmRowEnv.h"
#include "KvDate.h"
#include "alarm_modelitem.h"

#include <QColor>
#include <QFileInfo>
#include <QSortFilterProxyModel>

namespace {
// One text id per column, in column order, with 0 for a blank header. The length of this list is
// also the column count.
constexpr int kHeaderIds[] = {0, 11, 10, 12, 107, 2, 6, 2779, 265, 0};
constexpr int kSnapshotPendingText = 1119;
constexpr int kNoSnapshotText = 149;
constexpr int kRecordFailedText = 1157;
constexpr int kNoRecordText = 150;
constexpr int kChecked = 2;

QString text(int id)
{
    return KvAlarmRowEnv::get()->text(id);
}

// Kinds whose source is the device alone.
bool deviceOnlySource(int type)
{
    return type == ALARM_HDD || type == ALARM_DEVICE_LOG || type == ALARM_OFFLINE;
}

// This test and showsVideo decide both the blue colour and the path roles, so a blue cell is one
// that has a path to hand out.
bool showsPicture(const alarm_modelitem *row)
{
    return row->m_captureRequested && !row->m_capturePath.isEmpty();
}

bool showsVideo(const alarm_modelitem *row)
{
    return row->m_recordRequested && !row->m_recordPath.isEmpty();
}
} // namespace

KvAlarmEventModel::KvAlarmEventModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // The event page may listen across threads and tests spy on addAlarm.
    qRegisterMetaType<alarm_modelitem *>("alarm_modelitem*");
    for (int id : kHeaderIds)
        m_headers << (id == 0 ? tr(" ") : text(id));
}

int KvAlarmEventModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int KvAlarmEventModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QModelIndex KvAlarmEventModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= m_headers.size())
        return QModelIndex();
    // The index carries the row pointer, but data and setData go by the row number, because an
    // index kept across a removal may point to a row no longer held.
    return createIndex(row, column, m_rows.at(row));
}

QVariant KvAlarmEventModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const alarm_modelitem *row = m_rows.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::ForegroundRole:
        if ((column == PictureColumn && showsPicture(row)) || (column == VideoColumn && showsVideo(row)))
            return QColor(Qt::blue);
        return QVariant();
    case Qt::CheckStateRole:
        return column == CheckColumn ? QVariant(row->m_checkMark ? kChecked : 0) : QVariant();
    case PicturePathRole:
        return showsPicture(row) ? row->m_capturePath : QString();
    case VideoPathRole:
        return showsVideo(row) ? row->m_recordPath : QString();
    case AlarmIdRole:
        return QVariant::fromValue<qulonglong>(row->m_id);
    // Only the display role goes on to the switch over the columns.
    case Qt::DisplayRole:
        break;
    default:
        return QVariant();
    }
    switch (column) {
    case TimeColumn:
        return KvDateTime::display(row->m_time, KvDateTime::DisplayDateTimeFormat(0));
    case SourceColumn:
        return deviceOnlySource(row->m_type) ? row->m_devName : row->m_devName + QLatin1Char(' ') + row->m_chName;
    case TypeColumn:
        return row->getAlarmType();
    case TextColumn:
        return row->m_alarmText;
    case PictureColumn:
        // Without a request the cell says there is no snapshot; with one it shows the pending text
        // until a path is set, then the file name.
        if (!row->m_captureRequested)
            return text(kNoSnapshotText);
        return row->m_capturePath.isEmpty() ? text(kSnapshotPendingText) : QFileInfo(row->m_capturePath).fileName();
    case VideoColumn:
        if (showsVideo(row))
            return QFileInfo(row->m_recordPath).fileName();
        // Reached without a file to show: a requested recording with a non-zero status reads as
        // failed, anything else as no recording.
        return row->m_recordRequested && row->m_recordStatus ? text(kRecordFailedText) : text(kNoRecordText);
    case LevelColumn:
        return row->m_level;
    case ProcessedColumn:
        return !row->m_processRecords.isEmpty();
    default:
        return QVariant();
    }
}

bool KvAlarmEventModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    bool ok = false;
    const int state = value.toInt(&ok);
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_rows.size() || !ok)
        return false;
    // Only 2 sets the mark; any other number, the partial state 1 included, clears it.
    m_rows.at(index.row())->m_checkMark = state == kChecked;
    emit dataChanged(index, index);
    analyseDataChange();
    return true;
}

Qt::ItemFlags KvAlarmEventModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == CheckColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant KvAlarmEventModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_headers.size())
        return QVariant();
    return m_headers.at(section);
}

alarm_modelitem *KvAlarmEventModel::addAlarmItem(alarm_modelitem *row)
{
    alarm_modelitem *removed = nullptr;
    // The last row makes room before the new one goes in, so the list does not exceed kMaxRows in
    // between. The model drops its pointer, and the caller has to deal with the returned row.
    if (m_rows.size() >= kMaxRows) {
        const int last = m_rows.size() - 1;
        beginRemoveRows(QModelIndex(), last, last);
        removed = m_rows.takeLast();
        endRemoveRows();
    }
    beginInsertRows(QModelIndex(), 0, 0);
    m_rows.prepend(row);
    endInsertRows();
    emit addAlarm(row, removed);
    // The new row is taken as unmarked, so a header that showed all goes to partial without a
    // recount.
    if (m_checkState == kChecked) {
        m_checkState = 1;
        emit checkStateToHeaderView(m_checkState);
    }
    // Setting the same expression again makes the proxy run its filter over the rows once more.
    if (m_proxy)
        m_proxy->setFilterRegExp(m_proxy->filterRegExp());
    return removed;
}

bool KvAlarmEventModel::removeAlarmItem(alarm_modelitem *row)
{
    const int at = m_rows.indexOf(row);
    if (at < 0)
        return false;
    beginRemoveRows(QModelIndex(), at, at);
    m_rows.removeAt(at);
    endRemoveRows();
    return true;
}

void KvAlarmEventModel::clearAllAlarm()
{
    m_rows.clear();
}

void KvAlarmEventModel::refreshAlarmList(const QList<alarm_modelitem *> &rows)
{
    beginResetModel();
    // Rows beyond kMaxRows are cut from the end, so the caller has to put those to keep first.
    m_rows = rows.mid(0, kMaxRows);
    endResetModel();
    // Has to follow the end of the reset, because the count asks the proxy, which rebuilds its
    // mapping then.
    analyseDataChange();
}

// Gives row numbers of m_rows in the order the proxy shows them. Numbers past the end are left
// out, so callers can index m_rows with the result directly.
QList<int> KvAlarmEventModel::visibleRows() const
{
    QList<int> out;
    if (!m_proxy) {
        for (int i = 0; i < m_rows.size(); ++i)
            out << i;
        return out;
    }
    for (int i = 0; i < m_proxy->rowCount(); ++i) {
        const QModelIndex source = m_proxy->mapToSource(m_proxy->index(i, CheckColumn));
        if (source.isValid() && source.row() < m_rows.size())
            out << source.row();
    }
    return out;
}

void KvAlarmEventModel::analyseDataChange()
{
    const QList<int> visible = visibleRows();
    int checked = 0;
    for (int row : visible)
        checked += m_rows.at(row)->m_checkMark ? 1 : 0;
    // With five visible rows, none marked gives 0, two give 1 and five give 2; no visible row
    // gives 0.
    m_checkState = visible.isEmpty() || checked == 0 ? 0 : checked == visible.size() ? kChecked : 1;
    emit checkStateToHeaderView(m_checkState);
}

// Any state but 0 marks the visible rows. Rows hidden by the proxy keep their marks.
void KvAlarmEventModel::onCheckStateChange(int state)
{
    m_checkState = state;
    for (int row : visibleRows())
        m_rows.at(row)->m_checkMark = state != 0;
    // The visible rows may be scattered, so the whole check column is reported as changed. An
    // empty list has no last row to build the range from.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, CheckColumn), index(m_rows.size() - 1, CheckColumn), {Qt::CheckStateRole});
}

// Marked rows that the proxy hides are left out, so an action on the result touches only what the
// user can see.
QList<alarm_modelitem *> KvAlarmEventModel::getCheckItemList() const
{
    QList<alarm_modelitem *> out;
    for (int row : visibleRows()) {
        if (m_rows.at(row)->m_checkMark)
            out << m_rows.at(row);
    }
    return out;
}
