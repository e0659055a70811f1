/*
 * Holds a list of names for a Qt list view; adding and deleting reset the whole model, while a
 * rename reports its single row.
 */
#include "kvLeaveTypeListWidgetModel.h"

kvLeaveTypeListWidgetModel::kvLeaveTypeListWidgetModel(QObject *parent) : QAbstractListModel(parent) {}

int kvLeaveTypeListWidgetModel::rowCount(const QModelIndex &parent) const
{
    // List entries have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_names.size();
}

QVariant kvLeaveTypeListWidgetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size())
        return QVariant();
    if (role == kNameRole)
        return m_names.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}

bool kvLeaveTypeListWidgetModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    if (!index.isValid() || index.row() >= m_names.size())
        return false;
    m_names[index.row()] = value.toString();
    // Sent after the name is stored, so a slot that calls getData for this row already gets the
    // new name.
    emit closeEditor(index.row());
    emit dataChanged(index, index);
    return true;
}

void kvLeaveTypeListWidgetModel::setSrcData(const QStringList &names)
{
    m_names = names;
}

void kvLeaveTypeListWidgetModel::updateWidgetSlot()
{
    // An empty list has no first or last index to report.
    if (!m_names.isEmpty())
        emit dataChanged(index(0), index(m_names.size() - 1));
}

void kvLeaveTypeListWidgetModel::addListItem(const QString &name)
{
    beginResetModel();
    m_names.append(name);
    endResetModel();
}

void kvLeaveTypeListWidgetModel::deleteItem(int row)
{
    // The reset is opened before the range test so that begin and end stay paired. A row outside
    // the list removes nothing, yet the views still reset.
    beginResetModel();
    if (row >= 0 && row < m_names.size())
        m_names.removeAt(row);
    endResetModel();
}

QString kvLeaveTypeListWidgetModel::getData(int row) const
{
    return m_names.value(row);
}
