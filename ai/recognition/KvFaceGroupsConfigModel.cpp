#include "KvFaceGroupsConfigModel.h"

#include "CXmlLanguage.h"
#include "KvAlarmConfigBtn.h"

namespace {
constexpr int kGroupsCentred = int(Qt::AlignHCenter | Qt::AlignVCenter);

int intMember(const QJsonObject &group, const char *key)
{
    return group.value(QLatin1String(key)).toVariant().toInt();
}
} // namespace

KvFaceGroupsConfigModel::KvFaceGroupsConfigModel(QObject *parent) : QAbstractTableModel(parent)
{
    setHorizontalHeaderList();
}

KvFaceGroupsConfigModel::~KvFaceGroupsConfigModel() { freeAll(); }

void KvFaceGroupsConfigModel::setHorizontalHeaderList()
{
    m_headerList = QStringList{QString(), LoadStringFromID(478), LoadStringFromID(54), LoadStringFromID(919),
                               LoadStringFromID(75)};
}

void KvFaceGroupsConfigModel::freeAll()
{
    qDeleteAll(m_groupMap);
    m_groupMap.clear();
}

QJsonObject *KvFaceGroupsConfigModel::groupAt(int row) const
{
    if (row < 0 || row >= m_groupMap.size())
        return nullptr;
    return *(m_groupMap.cbegin() + row);
}

int KvFaceGroupsConfigModel::rowCount(const QModelIndex &) const { return m_groupMap.size(); }

int KvFaceGroupsConfigModel::columnCount(const QModelIndex &) const { return m_headerList.size(); }

QVariant KvFaceGroupsConfigModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const QJsonObject *group = groupAt(index.row());
    if (!group)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == 1)
            return group->value(QStringLiteral("Name")).toString();
        return {};
    case Qt::TextAlignmentRole: return kGroupsCentred;
    case PolicyRole:
    case EditorPolicyRole: return intMember(*group, "Policy");
    case CanDelRole: return intMember(*group, "CanDel");
    case EnabledRole: return intMember(*group, "Enabled");
    case IdRole: return intMember(*group, "Id");
    default: return {};
    }
}

bool KvFaceGroupsConfigModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    const int id = index.model()->data(index, IdRole).toInt();
    QJsonObject *group = m_groupMap.value(id, nullptr);
    if (!group)
        return false;
    switch (role) {
    case Qt::EditRole: group->insert(QStringLiteral("Name"), value.toString()); break;
    case EnabledRole: group->insert(QStringLiteral("Enabled"), value.toInt()); break;
    case PolicyRole: group->insert(QStringLiteral("Policy"), value.toInt()); break;
    default: return false;
    }
    emit dataChanged(index, index);
    return true;
}

QVariant KvFaceGroupsConfigModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return kGroupsCentred;
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headerList.size())
        return m_headerList.at(section);
    return {};
}

Qt::ItemFlags KvFaceGroupsConfigModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 1)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void KvFaceGroupsConfigModel::initData(const QMap<qint64, QJsonObject> &groups)
{
    beginResetModel();
    freeAll();
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        m_groupMap.insert(int(it.key()), new QJsonObject(it.value()));
    endResetModel();
}

void KvFaceGroupsConfigModel::clearData()
{
    beginResetModel();
    freeAll();
    endResetModel();
}

void KvFaceGroupsConfigModel::addData(const QJsonObject &group)
{
    const int id = intMember(group, "Id");
    if (QJsonObject *known = m_groupMap.value(id, nullptr)) {
        *known = group;
        const int row = int(std::distance(m_groupMap.begin(), m_groupMap.find(id)));
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        return;
    }
    const int row = int(std::distance(m_groupMap.begin(), m_groupMap.lowerBound(id)));
    beginInsertRows(QModelIndex(), row, row);
    m_groupMap.insert(id, new QJsonObject(group));
    endInsertRows();
}

void KvFaceGroupsConfigModel::deleteData(int id)
{
    beginResetModel();
    delete m_groupMap.take(id);
    endResetModel();
}

void KvFaceGroupsConfigModel::GetCurGroupsInfo(QJsonArray &out) const
{
    for (const QJsonObject *group : m_groupMap)
        out.append(*group);
}

void KvFaceGroupsConfigModel::GetBatchCurGroupsInfo(QJsonArray &out, int start) const
{
    for (int row = qMax(0, start); row < start + 5 && row < m_groupMap.size(); ++row)
        out.append(*groupAt(row));
}

bool KvFaceGroupsConfigModel::isArrivalslimit() const { return m_groupMap.size() >= 16; }

QList<QJsonObject> KvFaceGroupsConfigModel::groups() const
{
    QList<QJsonObject> out;
    for (const QJsonObject *group : m_groupMap)
        out << *group;
    return out;
}

void KvFaceGroupsConfigModel::setdataChange(KvAlarmConfigBtn *button)
{
    if (!button)
        return;
    if (QJsonObject *group = m_groupMap.value(button->m_itemId, nullptr))
        group->insert(QStringLiteral("Enabled"), button->getBtnStatus() ? 1 : 0);
}
