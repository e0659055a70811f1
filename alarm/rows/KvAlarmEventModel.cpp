#include "KvAlarmEventModel.h"

#include "alarm_modelitem.h"

KvAlarmEventModel::KvAlarmEventModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // The event page may listen across threads and tests spy on addAlarm.
    qRegisterMetaType<alarm_modelitem *>("alarm_modelitem*");
}

int KvAlarmEventModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant KvAlarmEventModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole)
        return QVariant();
    return m_rows.at(index.row())->m_alarmText;
}

alarm_modelitem *KvAlarmEventModel::addAlarmItem(alarm_modelitem *row)
{
    alarm_modelitem *removed = nullptr;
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
    m_rows = rows.mid(0, kMaxRows);
    endResetModel();
}
