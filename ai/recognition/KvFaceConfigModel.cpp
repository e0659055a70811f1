#include "KvFaceConfigModel.h"

#include "CXmlLanguage.h"

namespace {
constexpr int kFaceListCentred = int(Qt::AlignHCenter | Qt::AlignVCenter);

// A member shown as text only when the device sent it as a string.
QString textMember(const QJsonObject *face, const char *key)
{
    const QJsonValue v = face->value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}
} // namespace

// ---- checked rows ----

KvCheckedRows::KvCheckedRows(std::initializer_list<int> rows)
{
    for (int row : rows)
        append(row);
}

KvCheckedRows::KvCheckedRows(const QList<int> &rows)
{
    reserve(rows.size());
    for (int row : rows)
        append(row);
}

void KvCheckedRows::append(int row)
{
    m_positions.insert(row, m_order.size());
    m_order.append(row);
    m_listed.append(true);
    ++m_count;
}

bool KvCheckedRows::removeOne(int row)
{
    // The row's first entry is the one at the lowest position.
    auto first = m_positions.end();
    for (auto it = m_positions.find(row); it != m_positions.end() && it.key() == row; ++it)
        if (first == m_positions.end() || it.value() < first.value())
            first = it;
    if (first == m_positions.end())
        return false;
    m_listed[first.value()] = false;
    m_positions.erase(first);
    --m_count;
    // Gaps are dropped once they outnumber the entries, so that walking the
    // list stays in proportion to what it holds.
    if (m_order.size() - m_count > qMax(32, m_count))
        compact();
    return true;
}

void KvCheckedRows::clear()
{
    m_order.clear();
    m_listed.clear();
    m_positions.clear();
    m_count = 0;
}

void KvCheckedRows::reserve(int rows)
{
    m_order.reserve(rows);
    m_listed.reserve(rows);
    m_positions.reserve(rows);
}

QList<int> KvCheckedRows::toList() const
{
    QList<int> rows;
    rows.reserve(m_count);
    for (int row : *this)
        rows.append(row);
    return rows;
}

int KvCheckedRows::nextListed(int at) const
{
    while (at < m_order.size() && !m_listed.at(at))
        ++at;
    return at;
}

void KvCheckedRows::compact()
{
    const QList<int> rows = toList();
    clear();
    reserve(rows.size());
    for (int row : rows)
        append(row);
}

// ---- the model ----

KvFaceConfigModel::KvFaceConfigModel(QObject *parent) : QAbstractTableModel(parent) { setHorizontalHeaderList(); }

KvFaceConfigModel::~KvFaceConfigModel() { qDeleteAll(m_infoList); }

void KvFaceConfigModel::setHorizontalHeaderList()
{
    m_headerList = QStringList{LoadStringFromID(106), LoadStringFromID(717), LoadStringFromID(947),
                               LoadStringFromID(946), LoadStringFromID(760)};
}

QModelIndex KvFaceConfigModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_infoList.size() || column < 0 || column >= m_headerList.size())
        return {};
    return createIndex(row, column, m_infoList.at(row));
}

int KvFaceConfigModel::rowCount(const QModelIndex &) const { return m_infoList.size(); }

int KvFaceConfigModel::columnCount(const QModelIndex &) const { return m_headerList.size(); }

bool KvFaceConfigModel::isChecked(int row) const
{
    // A lookup by row; the header state only counts the list's length.
    return m_chkList.contains(row);
}

QVariant KvFaceConfigModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_infoList.size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return kFaceListCentred;
    const QJsonObject *face = m_infoList.at(index.row());
    if (role == kCheckRole && index.column() == 0)
        return isChecked(index.row());
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 1: return textMember(face, "Name");
    case 2: return textMember(face, "IdCode");
    case 3: return textMember(face, "Phone");
    default: return {};
    }
}

bool KvFaceConfigModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != kCheckRole || !index.isValid() || index.row() >= m_infoList.size())
        return false;
    if (value.toInt() == 2)
        m_chkList.append(index.row());
    else
        m_chkList.removeOne(index.row());
    emit dataChanged(index, index, {});
    emit checkStateToHeaderView(headerState());
    return true;
}

QVariant KvFaceConfigModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return kFaceListCentred;
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headerList.size())
        return m_headerList.at(section);
    return {};
}

Qt::ItemFlags KvFaceConfigModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void KvFaceConfigModel::setInfo(const QList<QJsonObject> &faces)
{
    beginResetModel();
    qDeleteAll(m_infoList);
    m_infoList.clear();
    m_infoList.reserve(faces.size());
    for (const QJsonObject &face : faces)
        m_infoList.append(new QJsonObject(face));
    endResetModel();
}

int KvFaceConfigModel::headerState() const
{
    if (m_chkList.isEmpty())
        return 0;
    return m_chkList.size() == m_infoList.size() ? 2 : 1;
}

void KvFaceConfigModel::updateHeaderView() { emit checkStateToHeaderView(headerState()); }

void KvFaceConfigModel::headerViewStateToTable(int state)
{
    beginResetModel();
    m_chkList.clear();
    if (state == 2) {
        m_chkList.reserve(m_infoList.size());
        for (int row = 0; row < m_infoList.size(); ++row)
            m_chkList.append(row);
    }
    endResetModel();
}
