#include "presetCruiseModel.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"

#include <QColor>

namespace {
const QString kNo = QStringLiteral("no");
const QString kName = QStringLiteral("name");
const QString kTime = QStringLiteral("time");
const QString kAdd = QStringLiteral("add");
const QString kTourKeys[] = {QStringLiteral("no"), QStringLiteral("trace_scan_speed"), QStringLiteral("trace_interval")};

QColor setPresetColour()
{
    switch (presetCruiseModel::edition()) {
    case presetCruiseModel::EditionA:
        return QColor(73, 73, 73);
    case presetCruiseModel::EditionB:
        return QColor(107, 107, 107);
    case presetCruiseModel::EditionC:
        return QColor(172, 146, 191);
    case presetCruiseModel::EditionD:
        return QColor(216, 157, 131);
    default:
        return QColor(152, 183, 196);
    }
}

QVariant commonHeader(const QStringList &titles, int section, Qt::Orientation orientation, int role)
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < titles.size())
        return titles.at(section);
    return QVariant();
}
} // namespace

// ---- preset table --------------------------------------------------------------------------

presetCruiseModel::Edition presetCruiseModel::edition()
{
    // The first edition flag set wins.
    const KvAppSettings *s = KvAppSettings::instance();
    if (!s)
        return EditionNone;
    if (s->isEditionA)
        return EditionA;
    if (s->isEditionB)
        return EditionB;
    if (s->isEditionC)
        return EditionC;
    if (s->isEditionD)
        return EditionD;
    return EditionNone;
}

presetCruiseModel::presetCruiseModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_titles << LoadStringFromID(154) << LoadStringFromID(717) << LoadStringFromID(482) << LoadStringFromID(760);
}

int presetCruiseModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows.size(); }

int presetCruiseModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_titles.size(); }

QVariant presetCruiseModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const QJsonObject &row = m_rows.at(index.row());
    const bool set = row.value(kAdd).toBool();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == 0 && role == Qt::DisplayRole)
            return row.value(kNo).toInt();
        if (index.column() == 1)
            return row.value(kName).toString();
        if (index.column() == 2)
            return row.contains(kTime) ? row.value(kTime).toInt() : kDefaultTime;
        return QVariant();
    case kAddRole:
        return set;
    case Qt::BackgroundRole:
        return set ? QVariant(setPresetColour()) : QVariant();
    case Qt::ForegroundRole:
        return set && edition() == EditionA ? QVariant(QColor(255, 255, 255)) : QVariant();
    default:
        return QVariant();
    }
}

QVariant presetCruiseModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return commonHeader(m_titles, section, orientation, role);
}

Qt::ItemFlags presetCruiseModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 1 || index.column() == 2)
        f |= Qt::ItemIsEditable;
    return f;
}

bool presetCruiseModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_rows.size() ||
        (index.column() != 1 && index.column() != 2))
        return QAbstractTableModel::setData(index, value, role);
    QJsonObject &row = m_rows[index.row()];
    if (index.column() == 2)
        row.insert(kTime, value.toInt());
    else
        row.insert(kName, value.toString());
    emit dataChanged(index, index);
    return true;
}

void presetCruiseModel::savePresetPoint(const QJsonArray &points)
{
    beginResetModel();
    const QVector<QJsonObject> previous = m_rows;
    m_rows.clear();
    m_setPresets.clear();
    for (int i = 0; i < points.size(); ++i) {
        QJsonObject o = points.at(i).toObject();
        const QJsonValue newTime = o.value(kTime);
        if (i < previous.size() && (newTime.isUndefined() || newTime.isNull())) {
            const QJsonValue oldTime = previous.at(i).value(kTime);
            if (!oldTime.isUndefined() && !oldTime.isNull())
                o.insert(kTime, oldTime.toInt());
        }
        m_rows.append(o);
        if (o.value(kAdd).toBool())
            m_setPresets.append(o);
    }
    endResetModel();
}

QString presetCruiseModel::getNameByRow(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).value(kName).toString() : QString();
}

int presetCruiseModel::getTimeByRow(int row) const
{
    if (row < 0 || row >= m_rows.size() || !m_rows.at(row).contains(kTime))
        return kDefaultTime;
    return m_rows.at(row).value(kTime).toInt();
}

bool presetCruiseModel::isRowAdd(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).value(kAdd).toBool();
}

void presetCruiseModel::changeRow(int row, bool set)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].insert(kAdd, set);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// ---- tour table ----------------------------------------------------------------------------

namespace {
// The first tour column holds the preset number of each step; the cruise
// text is the caption beside the cruise buttons.
constexpr int kTourPresetTitle = 3675;
} // namespace

presetTourModel::presetTourModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_titles << LoadStringFromID(kTourPresetTitle) << LoadStringFromID(1900) << LoadStringFromID(482) + QStringLiteral("(S)");
}

int presetTourModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows.size(); }

int presetTourModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_titles.size(); }

QVariant presetTourModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= 3)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == kValueRole)
        return m_rows.at(index.row()).toObject().value(kTourKeys[index.column()]).toInt();
    return QVariant();
}

QVariant presetTourModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return commonHeader(m_titles, section, orientation, role);
}

Qt::ItemFlags presetTourModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() <= 2)
        f |= Qt::ItemIsEditable;
    return f;
}

bool presetTourModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= 3)
        return false;
    QJsonObject row = m_rows.at(index.row()).toObject();
    if (role == kValueRole)
        row.insert(kTourKeys[index.column()], value.toInt());
    m_rows.replace(index.row(), row);
    emit dataChanged(index, index);
    return true;
}

void presetTourModel::InitData(const QJsonArray &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void presetTourModel::DeleteCurRow(int row)
{
    beginResetModel();
    if (row >= 0 && row < m_rows.size())
        m_rows.removeAt(row);
    endResetModel();
}

int presetTourModel::UpCurRow(int row)
{
    beginResetModel();
    int moved = -1;
    if (row > 0 && row < m_rows.size()) {
        const QJsonValue above = m_rows.at(row - 1);
        m_rows.replace(row - 1, m_rows.at(row));
        m_rows.replace(row, above);
        moved = row - 1;
    }
    endResetModel();
    return moved;
}

int presetTourModel::DownCurRow(int row)
{
    beginResetModel();
    int moved = -1;
    if (row >= 0 && row < m_rows.size() - 1) {
        const QJsonValue below = m_rows.at(row + 1);
        m_rows.replace(row + 1, m_rows.at(row));
        m_rows.replace(row, below);
        moved = row + 1;
    }
    endResetModel();
    return moved;
}
