/*
 * Serves a table of names with a check box column, and keeps the header's check box and the delete
 * button in step through signals. Checks are stored as row numbers beside the name list, so
 * whatever replaces or removes names must clear them. Checking one row reports a summary to the
 * header, while changeSubCheckBox takes the opposite path and applies a given state to all rows.
 */
#include "kvLeaveTypeModel.h"

#include "CXmlLanguage.h"
#include "KvCheckTableRules.h"

namespace {

constexpr int kLeaveTypeTitleIds[] = {481, 760};

enum LeaveTypeColumn {
    kLeaveCheck = 0,
    kLeaveName = 1,
};

} // namespace

kvLeaveTypeModel::kvLeaveTypeModel()
{
    // The check column has no title, but its empty entry is needed because columnCount is the
    // number of headers: 1 + 2 titles = 3 columns.
    m_headers << QString();
    for (int id : kLeaveTypeTitleIds)
        m_headers << LoadStringFromID(id);
}

int kvLeaveTypeModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_names.size();
}

int kvLeaveTypeModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QVariant kvLeaveTypeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= m_names.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == kCheckRole && index.column() == kLeaveCheck) {
        // Nothing checked at all reads as no value (drawn unchecked).
        if (m_checkedRows.isEmpty())
            return QVariant();
        // Once one row is checked, the others answer false instead of no value.
        return m_checkedRows.contains(index.row());
    }
    if (role == Qt::DisplayRole && index.column() == kLeaveName)
        return m_names.at(index.row());
    return QVariant();
}

bool kvLeaveTypeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!value.isValid() || !index.isValid() || index.row() >= m_names.size())
        return false;
    if (role == kCheckRole) {
        if (index.column() != kLeaveCheck)
            return false;
        if (value.toBool())
            m_checkedRows.append(index.row());
        else
            m_checkedRows.removeOne(index.row());
        // The summary is worked out from the number of checked rows, so it must follow the change
        // above.
        updateHeaderView();
        beginResetModel();
        endResetModel();
        return true;
    }
    if (role == Qt::DisplayRole && index.column() == kLeaveName) {
        m_names[index.row()] = value.toString();
        return true;
    }
    return false;
}

QVariant kvLeaveTypeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return kvchecktable::headerText(m_headers, section, orientation, role);
}

Qt::ItemFlags kvLeaveTypeModel::flags(const QModelIndex &index) const
{
    return kvchecktable::cellFlags(index);
}

void kvLeaveTypeModel::setTypeInfo(const QStringList &names)
{
    beginResetModel();
    m_names = names;
    // The old row numbers mean nothing for the new names. They are cleared inside the reset,
    // before any view can read them against the new list.
    m_checkedRows.clear();
    endResetModel();
    emit changeCheckBox(Qt::Unchecked);
    emit deleteBtnEnableSig(false);
}

QStringList kvLeaveTypeModel::getTypeinfoList() const
{
    return m_names;
}

void kvLeaveTypeModel::addTypeInfo(const QString &name)
{
    beginResetModel();
    // Added at the end, so the row numbers already checked keep pointing at the same names.
    m_names.append(name);
    endResetModel();
}

void kvLeaveTypeModel::deleteGroupInfo()
{
    // Names are gathered before any removal, because removing shifts the rows. With A, B, C and
    // rows 0 and 2 checked, removing row 0 first would leave B, C and no row 2.
    QStringList doomed;
    for (int row : m_checkedRows)
        doomed << m_names.value(row);
    beginResetModel();
    // Equal names are interchangeable: removing the first of each removes
    // exactly the checked types.
    for (const QString &name : doomed)
        m_names.removeOne(name);
    m_checkedRows.clear();
    endResetModel();
    emit changeCheckBox(Qt::Unchecked);
    emit deleteBtnEnableSig(false);
}

void kvLeaveTypeModel::updateHeaderView()
{
    // Takes the checked count and the total, from which the header's state is derived.
    emit changeCheckBox(kvchecktable::summary(m_checkedRows.size(), m_names.size()));
    emit deleteBtnEnableSig(!m_checkedRows.isEmpty());
}

void kvLeaveTypeModel::ShowGroupinfo()
{
    // The empty reset changes no data; it makes the views read everything again and drop their
    // selection.
    beginResetModel();
    endResetModel();
}

void kvLeaveTypeModel::changeSubCheckBox(Qt::CheckState state)
{
    // Built anew each time, so rows checked earlier are not listed twice. Any state other than
    // Checked, the partial one included, leaves nothing checked.
    m_checkedRows.clear();
    if (state == Qt::Checked) {
        for (int row = 0; row < m_names.size(); ++row)
            m_checkedRows.append(row);
    }
    // An empty table has no first or last row to report.
    if (!m_names.isEmpty())
        emit dataChanged(index(0, kLeaveCheck), index(m_names.size() - 1, kLeaveCheck));
    emit deleteBtnEnableSig(state == Qt::Checked);
}
