#include "kvDevTableModel.h"

#include "CXmlLanguage.h"
#include "kvChannelData.h"
#include "kvTreeEnv.h"
#include "kvTreeModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QMetaEnum>
#include <QMutex>
#include <QMutexLocker>

namespace {
// Header texts of columns 0 to 6; the check column has none.
const int kHeaderTextIds[] = {154, 478, 480, 479, 692, 693, 760};

QMutex g_instanceMutex;
kvDevTableModel *g_instance = nullptr;
bool g_instanceGone = false;

void deleteInstance()
{
    QMutexLocker lock(&g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
    g_instanceGone = true;
}

// The checked rows whose channel still has its device.
QList<kvChannelData *> checkedWithDevice(const QList<kvChannelData *> &rows)
{
    QList<kvChannelData *> out;
    for (kvChannelData *channel : rows) {
        if (channel->getTableCheckState() == Qt::Checked && channel->getDevice())
            out.append(channel);
    }
    return out;
}
} // namespace

kvDevTableModel::kvDevTableModel(QObject *parent) : QAbstractTableModel(parent)
{
    for (int id : kHeaderTextIds)
        m_headers << LoadStringFromID(id);
    m_headers << QString(); // ColCheck
}

kvDevTableModel::~kvDevTableModel() = default;

kvDevTableModel *kvDevTableModel::getDevTableModel()
{
    QMutexLocker lock(&g_instanceMutex);
    if (!g_instance && !g_instanceGone) {
        g_instance = new kvDevTableModel();
        qAddPostRoutine(deleteInstance);
    }
    return g_instance;
}

QAbstractItemModel *kvDevTableModel::getTableModel()
{
    auto *proxy = new TableViewSortProxy(this);
    proxy->setDynamicSortFilter(true);
    proxy->setSourceModel(this);
    m_proxy = proxy;
    return proxy;
}

kvDevTableModel *kvDevTableModel::getProxySourceModel(const QAbstractItemModel *model)
{
    const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model);
    if (!proxy)
        return nullptr;
    return qobject_cast<kvDevTableModel *>(proxy->sourceModel());
}

QModelIndex kvDevTableModel::getSourceIndex(const QModelIndex &index)
{
    const auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model());
    if (!proxy)
        return QModelIndex();
    return proxy->mapToSource(index);
}

QModelIndex kvDevTableModel::mapToSourceIndex(const QModelIndex &proxyIndex) const
{
    return m_proxy ? m_proxy->mapToSource(proxyIndex) : QModelIndex();
}

QModelIndex kvDevTableModel::mapFromSourceIndex(const QModelIndex &sourceIndex) const
{
    return m_proxy ? m_proxy->mapFromSource(sourceIndex) : QModelIndex();
}

// Callers hand in indexes of the remembered proxy; an index of this model
// itself (as Qt's own proxy forwarding gives) is taken as it is.
QModelIndex kvDevTableModel::toSource(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    if (index.model() == this)
        return index;
    if (m_proxy && index.model() == m_proxy)
        return m_proxy->mapToSource(index);
    return QModelIndex();
}

kvItemData *kvDevTableModel::objectPointFromIndex(const QModelIndex &index) const
{
    const QModelIndex source = toSource(index);
    if (!source.isValid() || source.row() >= m_rows.size())
        return nullptr;
    return m_rows.at(source.row());
}

QModelIndex kvDevTableModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= m_headers.size())
        return QModelIndex();
    kvChannelData *node = m_rows.at(row);
    const QModelIndex result = createIndex(row, column, node);
    node->setTableModelIndex(result);
    return result;
}

int kvDevTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows.size(); }

int kvDevTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QVariant kvDevTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return kAlignment;
    const kvChannelData *node = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColNumber:
            return index.row() + 1;
        case ColGroup:
            return node->getGroupName();
        case ColDevice:
            return node->getDevName();
        case ColChannel:
            return node->itemName();
        default:
            return QVariant();
        }
    case kOnlineRole:
        return index.column() == ColOnline ? QVariant(node->getOnline()) : QVariant();
    case kRecordRole:
        return index.column() == ColRecord ? QVariant(node->getRecordStatus()) : QVariant();
    default:
        return QVariant();
    }
}

bool kvDevTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !value.isValid() || !index.isValid())
        return false;
    auto *node = static_cast<kvChannelData *>(objectPointFromIndex(index));
    if (!node)
        return false;
    const int state = value.toInt();
    if (state == Qt::Unchecked) {
        node->setTableCheckState(Qt::Unchecked);
        m_checked.removeAll(node);
    } else if (state == Qt::Checked) {
        node->setTableCheckState(Qt::Checked);
        m_checked.append(node);
    }
    const QModelIndex source = toSource(index);
    emit dataChanged(source, source, {Qt::CheckStateRole});
    analyseDataChange();
    return true;
}

QVariant kvDevTableModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (section < 0)
        return QString();
    if (section >= m_headers.size())
        return QVariant();
    return m_headers.at(section);
}

Qt::ItemFlags kvDevTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemFlags(index.column() == ColCheck ? kCheckColumnFlags : kCellFlags);
}

bool kvDevTableModel::checkDelItem(const QModelIndex &) { return true; }

// The tree owns the nodes and may delete one without telling the table; a
// row must never outlive its node. When destroyed() arrives the node is only a
// QObject any more: the typed pointer is kept from here, never cast back.
void kvDevTableModel::watch(kvChannelData *channel)
{
    disconnect(channel, &QObject::destroyed, this, nullptr);
    connect(channel, &QObject::destroyed, this, [this, channel] { forget(channel); });
}

void kvDevTableModel::forget(kvChannelData *node)
{
    m_checked.removeAll(node);
    m_inUse.removeAll(node);
    m_toSync.removeAll(node);
    if (!m_rows.contains(node))
        return;
    beginResetModel();
    m_rows.removeAll(node);
    endResetModel();
    analyseDataChange();
}

void kvDevTableModel::insertChild(kvChannelData *channel)
{
    if (!channel)
        return;
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size());
    m_rows.append(channel);
    watch(channel);
    endInsertRows();
}

void kvDevTableModel::updataChannelInfo(QList<kvChannelData *> channels)
{
    channels.removeAll(nullptr);
    beginResetModel();
    for (kvChannelData *old : qAsConst(m_rows))
        disconnect(old, &QObject::destroyed, this, nullptr);
    m_rows = channels;
    for (kvChannelData *channel : qAsConst(m_rows))
        watch(channel);
    endResetModel();
    analyseDataChange();
}

void kvDevTableModel::deleteChannelInfo(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    kvChannelData *channel = m_rows.at(row);
    const quint64 id = channel->getID();
    // The tree may delete the node (and so remove the row) itself.
    if (kvTreeModel *tree = kvTreeModel::getGroupModel())
        tree->delChannel(id);
    const int at = m_rows.indexOf(channel);
    if (at >= 0) {
        beginResetModel();
        m_rows.removeAt(at);
        endResetModel();
    }
    analyseDataChange();
}

bool kvDevTableModel::deleteChannelsInfo(QObject *receiver)
{
    m_delIds.clear();
    QList<kvChannelData *> kept;
    for (kvChannelData *channel : qAsConst(m_rows)) {
        if (channel->getTableCheckState() == Qt::Checked)
            m_delIds.append(channel->getID());
        else
            kept.append(channel);
    }
    if (m_delIds.isEmpty())
        return false;
    beginResetModel();
    m_rows = kept;
    endResetModel();
    if (kvTreeModel *tree = kvTreeModel::getGroupModel())
        tree->delChannels(m_delIds, receiver);
    analyseDataChange();
    return true;
}

bool kvDevTableModel::hasChInUse()
{
    m_inUse.clear();
    for (kvChannelData *channel : checkedWithDevice(m_rows)) {
        if (kvTreeEnv::instance()->hasOpenStream(channel->getDevice(), channel->getNO()))
            m_inUse.append(channel);
    }
    return !m_inUse.isEmpty();
}

bool kvDevTableModel::hasChNeedSynchronous()
{
    m_toSync.clear();
    m_syncDevices.clear();
    for (kvChannelData *channel : checkedWithDevice(m_rows)) {
        DeviceIteminfo *device = channel->getDevice();
        m_toSync.append(channel);
        if (!m_syncDevices.contains(device))
            m_syncDevices.append(device);
    }
    return !m_toSync.isEmpty();
}

void kvDevTableModel::delChnbydev(kvChannelData *channel)
{
    if (!m_rows.contains(channel))
        return;
    beginResetModel();
    m_rows.removeAll(channel);
    endResetModel();
}

kvChannelData *kvDevTableModel::getChnByRow(int row) const { return m_rows.value(row, nullptr); }

Qt::CheckState kvDevTableModel::headerState() const
{
    int checked = 0;
    for (const kvChannelData *channel : m_rows) {
        if (channel->getTableCheckState() == Qt::Checked)
            ++checked;
    }
    if (checked == 0)
        return Qt::Unchecked;
    return checked == m_rows.size() ? Qt::Checked : Qt::PartiallyChecked;
}

void kvDevTableModel::analyseDataChange() { emit dataChangeToheader(headerState()); }

void kvDevTableModel::checkStateChange(Qt::CheckState state)
{
    // A press beside the header's box repeats a partial state; that is no
    // choice for the rows, which keep their own marks.
    if (state == Qt::PartiallyChecked)
        return;
    beginResetModel();
    for (kvChannelData *channel : qAsConst(m_rows))
        channel->setTableCheckState(state);
    if (state == Qt::Checked)
        m_checked = m_rows;
    else
        m_checked.clear();
    endResetModel();
}

// ---- sort proxy ----

TableViewSortProxy::TableViewSortProxy(QObject *parent) : QSortFilterProxyModel(parent) {}

void TableViewSortProxy::sort(int column, Qt::SortOrder order)
{
    qDebug() << "sort" << 75 << "column: " << column << "order:"
             << QMetaEnum::fromType<Qt::SortOrder>().valueToKey(order);
    emit sendSortSig(column, order);
}

bool TableViewSortProxy::compareVariant(const QVariant &left, const QVariant &right)
{
    switch (left.userType()) {
    case QMetaType::Bool:
        return !left.toBool() && right.toBool();
    case QMetaType::Int:
        return left.toInt() < right.toInt();
    case QMetaType::UInt:
        return left.toUInt() < right.toUInt();
    case QMetaType::LongLong:
        return left.toLongLong() < right.toLongLong();
    case QMetaType::ULongLong:
        return left.toULongLong() < right.toULongLong();
    case QMetaType::Double:
        return left.toDouble() < right.toDouble();
    default:
        return false;
    }
}

bool TableViewSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    int role = Qt::DisplayRole;
    if (left.column() == kvDevTableModel::ColRecord)
        role = kvDevTableModel::kRecordRole;
    else if (left.column() == kvDevTableModel::ColOnline)
        role = kvDevTableModel::kOnlineRole;
    const QVariant l = sourceModel()->data(left, role);
    const QVariant r = sourceModel()->data(right, role);
    if (!l.isValid() || !r.isValid())
        return false;
    switch (l.userType()) {
    case QMetaType::QDateTime:
        return l.toDateTime() < r.toDateTime();
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return compareVariant(l, r);
    default:
        return QString::localeAwareCompare(l.toString(), r.toString()) < 0;
    }
}
