#include "KvScheduleModel.h"

#include "CXmlLanguage.h"

#include <cstring>

namespace {
constexpr int kScheduleCentred = Qt::AlignCenter;
constexpr int kColCheck = 0;
constexpr int kColName = 1;
constexpr int kColEdit = 2;
constexpr int kColDelete = 3;
constexpr int kTextName = 2453;
constexpr int kTextEdit = 919;
constexpr int kTextDelete = 54;
} // namespace

KvScheduleModel::KvScheduleModel(KvScheduleStore *store, QObject *parent)
    : QAbstractTableModel(parent), m_store(store)
{
    m_titles << QStringLiteral(" ") << LoadStringFromID(kTextName) << LoadStringFromID(kTextEdit)
             << LoadStringFromID(kTextDelete) << QString();
    // Own copies: the loaded list stays valid for whoever else reads it.
    if (m_store) {
        for (const ScheduleInfo *loaded : m_store->loadedSchedules()) {
            if (loaded)
                m_schedules << new ScheduleInfo(*loaded);
        }
    }
}

KvScheduleModel::~KvScheduleModel()
{
    qDeleteAll(m_schedules);
    qDeleteAll(m_deleted);
}

QModelIndex KvScheduleModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= m_schedules.size() || column >= m_titles.size())
        return QModelIndex();
    return createIndex(row, column, m_schedules.at(row));
}

int KvScheduleModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_schedules.size();
}

int KvScheduleModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_titles.size();
}

QVariant KvScheduleModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_schedules.size())
        return QVariant();
    const ScheduleInfo *info = m_schedules.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return kScheduleCentred;
    switch (index.column()) {
    case kColCheck:
        if (role == Qt::CheckStateRole)
            return info->ticked ? Qt::Checked : Qt::Unchecked;
        break;
    case kColName:
        if (role == Qt::DisplayRole)
            return info->name;
        break;
    case kColEdit:
        if (role == kButtonStateRole)
            return info->editState;
        break;
    case kColDelete:
        if (role == kButtonStateRole)
            return info->deleteState;
        break;
    default:
        break;
    }
    return QVariant();
}

QVariant KvScheduleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titles.size())
        return m_titles.at(section);
    return QVariant();
}

Qt::ItemFlags KvScheduleModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == kColCheck)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool KvScheduleModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_schedules.size())
        return false;
    m_schedules.at(index.row())->ticked = value.toInt() == Qt::Checked;
    emit dataChanged(index, index);
    emit checkStateToHeaderView(checkSummary());
    return true;
}

int KvScheduleModel::checkSummary() const
{
    int counted = 0;
    int ticked = 0;
    for (int row = kBuiltInRows; row < m_schedules.size(); ++row) {
        ++counted;
        if (m_schedules.at(row)->ticked)
            ++ticked;
    }
    if (counted == 0 || ticked == 0)
        return Qt::Unchecked;
    return ticked == counted ? Qt::Checked : Qt::PartiallyChecked;
}

void KvScheduleModel::analyseDataChange()
{
    emit checkStateToHeaderView(checkSummary());
}

void KvScheduleModel::refresh()
{
    beginResetModel();
    endResetModel();
    analyseDataChange();
}

void KvScheduleModel::onCheckStateChange(int state)
{
    beginResetModel();
    for (ScheduleInfo *info : m_schedules)
        info->ticked = state != Qt::Unchecked;
    endResetModel();
}

void KvScheduleModel::setIconState(const QModelIndex &index, int state)
{
    if (!index.isValid() || index.row() >= m_schedules.size())
        return;
    ScheduleInfo *info = m_schedules.at(index.row());
    int *field = index.column() == kColEdit ? &info->editState
                 : index.column() == kColDelete ? &info->deleteState
                                                 : nullptr;
    if (!field || *field == state)
        return;
    *field = state;
    emit dataChanged(index, index);
}

void KvScheduleModel::clearIconState()
{
    for (int row = 0; row < m_schedules.size(); ++row) {
        ScheduleInfo *info = m_schedules.at(row);
        if (info->editState != 0) {
            info->editState = 0;
            emit dataChanged(index(row, kColEdit), index(row, kColEdit));
        }
        if (info->deleteState != 0) {
            info->deleteState = 0;
            emit dataChanged(index(row, kColDelete), index(row, kColDelete));
        }
    }
}

void KvScheduleModel::addSchInfo(const QString &name, const quint8 *plan)
{
    if (!m_store || !plan)
        return;
    auto *info = new ScheduleInfo;
    info->name = name;
    std::memcpy(info->plan.data(), plan, ScheduleInfo::kPlanBytes);
    if (!m_store->addAlarmSchedule(info)) {
        delete info;
        return;
    }
    beginResetModel();
    m_schedules << info;
    endResetModel();
    analyseDataChange();
}

void KvScheduleModel::modifySchInfo(int row, const QString &name, const quint8 *plan)
{
    if (row < 0 || row >= m_schedules.size() || !plan)
        return;
    ScheduleInfo *info = m_schedules.at(row);
    info->name = name;
    std::memcpy(info->plan.data(), plan, ScheduleInfo::kPlanBytes);
    if (m_store)
        m_store->modifyAlarmSchedule(info);
}

void KvScheduleModel::deleteSchInfo(int row)
{
    if (!m_store || row < 0 || row >= m_schedules.size())
        return;
    ScheduleInfo *info = m_schedules.at(row);
    // "OFF" and "ON" are what deleted schedules fall back to.
    if (info->id == kScheduleOff || info->id == kScheduleOn)
        return;
    if (!m_store->delAlarmSchedule(info))
        return;
    beginResetModel();
    m_schedules.removeAt(row);
    endResetModel();
    m_store->resetDelSchedule({info->id});
    delete info;
    analyseDataChange();
}

bool KvScheduleModel::deleteSelectInfo()
{
    qDeleteAll(m_deleted);
    m_deleted.clear();
    if (!m_store)
        return false;
    QList<ScheduleInfo *> kept;
    for (ScheduleInfo *info : m_schedules) {
        const bool builtIn = info->id == kScheduleOff || info->id == kScheduleOn;
        if (!builtIn && info->ticked && m_store->delAlarmSchedule(info))
            m_deleted << info;
        else
            kept << info;
    }
    if (m_deleted.isEmpty())
        return false;
    // The caller resets the view with refresh().
    beginResetModel();
    m_schedules = kept;
    endResetModel();
    QList<quint64> ids;
    for (const ScheduleInfo *info : m_deleted)
        ids << info->id;
    qDeleteAll(m_deleted);
    m_deleted.clear();
    m_store->resetDelSchedule(ids);
    return true;
}
