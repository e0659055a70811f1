#include "kvalarmFDmodel.h"

#include "CXmlLanguage.h"

namespace {
constexpr int kPolicyCentred = int(Qt::AlignHCenter | Qt::AlignVCenter);
} // namespace

kvalarmFDmodel::kvalarmFDmodel(const QStringList &titles, QObject *parent)
    : QAbstractTableModel(parent), m_headerList(titles)
{
    m_policyNames = QStringList{LoadStringFromID(930), LoadStringFromID(931), LoadStringFromID(2186)};
}

int kvalarmFDmodel::rowCount(const QModelIndex &) const { return m_rows.size(); }

int kvalarmFDmodel::columnCount(const QModelIndex &) const { return m_headerList.size(); }

QVariant kvalarmFDmodel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0)
        return {};
    if (role == Qt::TextAlignmentRole)
        return kPolicyCentred;
    const Record record = m_rows.value(index.row());
    if (role == Qt::DisplayRole) {
        if (index.row() < rowCount() && index.column() == 3 && record.value(QStringLiteral("CanDel")).toInt() == 0)
            return m_policyNames.value(record.value(QStringLiteral("Policy")).toInt());
        return {};
    }
    if (role == kAlarmOutRole)
        return index.column() == 5 ? record.value(QStringLiteral("AlarmOut")) : QVariant();
    if (role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case 0: return record.value(QStringLiteral("Policy")).toInt();
    case 1: return record.value(QStringLiteral("Name")).toString();
    case 2: return record.value(QStringLiteral("EnableAlarm")).toInt();
    case 3:
        if (record.value(QStringLiteral("CanDel")).toInt() != 0)
            return record.value(QStringLiteral("Policy")).toInt();
        return {};
    case 4: return record.value(QStringLiteral("Similarity")).toInt();
    case 5:
    case 6: return record.value(QStringLiteral("PolicyConfigs"));
    case 7: return record.value(QStringLiteral("EnableChnAlarm"));
    default: return {};
    }
}

bool kvalarmFDmodel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!value.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= rowCount()
        || role != Qt::EditRole)
        return false;
    Record record = m_rows.value(index.row());
    switch (index.column()) {
    case 0:
        record.insert(QStringLiteral("Policy"), value.toInt());
        m_rows.insert(index.row(), record);
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 3));
        return true;
    case 1: record.insert(QStringLiteral("Name"), value.toString()); break;
    case 3: record.insert(QStringLiteral("Policy"), value.toInt()); break;
    case 5:
    case 6: record.insert(QStringLiteral("PolicyConfigs"), value); break;
    case 7: record.insert(QStringLiteral("EnableChnAlarm"), value); break;
    default: return false;
    }
    m_rows.insert(index.row(), record);
    return true;
}

QVariant kvalarmFDmodel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headerList.size())
        return m_headerList.at(section);
    return {};
}

Qt::ItemFlags kvalarmFDmodel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() >= 1 && index.column() <= 4)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void kvalarmFDmodel::setAlarmInfo(const QMap<int, Record> &rows)
{
    if (rows.isEmpty())
        return;
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void kvalarmFDmodel::ShowGroupinfo()
{
    beginResetModel();
    endResetModel();
}

void kvalarmFDmodel::Setsimilaritydata(int row, int value)
{
    if (!m_rows.contains(row))
        return;
    m_rows[row].insert(QStringLiteral("Similarity"), value);
}

void kvalarmFDmodel::SetEnabledata(int row, int value)
{
    if (!m_rows.contains(row))
        return;
    m_rows[row].insert(QStringLiteral("EnableAlarm"), value);
}
