#include "kvRemoteConfigModel.h"

#include "CXmlLanguage.h"
#include "kvChannelData.h"
#include "kvGroupData.h"

#include <iterator>

namespace {
constexpr int kCfgGroupTexts[] = {1647, 1910, 2008};
constexpr int kCfgEntryTexts[] = {2009, 734, 2010, 2011, 100, 2012, 2013, 2014};
// First entry number of each group and the one after its last.
constexpr int kCfgGroupStart[] = {1, 5, 6};
constexpr int kCfgGroupEnd[] = {5, 6, 9};
constexpr int kCfgColorRole = 9;
} // namespace

kvRemoteConfigModel::kvRemoteConfigModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_root(new kvGroupData)
{
    m_root->setTreeItemType(kRootType);
    InitRemoteConfig();
}

kvRemoteConfigModel::~kvRemoteConfigModel() { delete m_root; }

void kvRemoteConfigModel::InitRemoteConfig()
{
    for (int g = 1; g <= int(std::size(kCfgGroupTexts)); ++g) {
        auto *group = new kvGroupData;
        group->setTreeItemType(kGroupType);
        group->setID(quint64(g));
        group->setTreeItemName(LoadStringFromID(kCfgGroupTexts[g - 1]));
        m_groups.insert(g, group);
        addDeviceChild(group, nullptr);
        QList<kvItemData *> entries;
        for (int i = kCfgGroupStart[g - 1]; i < kCfgGroupEnd[g - 1]; ++i) {
            auto *entry = new kvChannelData;
            entry->setTreeItemType(kEntryType);
            entry->setGroupID(quint64(g));
            entry->setID(quint64(i));
            entry->setTreeItemName(LoadStringFromID(kCfgEntryTexts[i - 1]));
            m_entries.append(entry);
            entries.append(entry);
        }
        addDeviceChild(entries, group);
    }
}

void kvRemoteConfigModel::addDeviceChild(kvItemData *child, kvItemData *parent)
{
    kvItemData *owner = parent ? parent : m_root;
    const QModelIndex at = parent ? parent->getModelIndex() : QModelIndex();
    beginInsertRows(at, owner->childCount(), owner->childCount());
    owner->appendChild(child);
    endInsertRows();
}

void kvRemoteConfigModel::addDeviceChild(QList<kvItemData *> children, kvItemData *parent)
{
    if (children.isEmpty())
        return;
    kvItemData *owner = parent ? parent : m_root;
    const QModelIndex at = parent ? parent->getModelIndex() : QModelIndex();
    beginInsertRows(at, 0, children.size() - 1);
    for (int i = 0; i < children.size(); ++i)
        owner->insertChild(children.at(i), i);
    endInsertRows();
}

kvItemData *kvRemoteConfigModel::objectPointFromIndex(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<kvItemData *>(index.internalPointer()) : nullptr;
}

QModelIndex kvRemoteConfigModel::index(int row, int column, const QModelIndex &parent) const
{
    kvItemData *owner = parent.isValid() ? objectPointFromIndex(parent) : m_root;
    kvItemData *child = owner ? owner->childAt(row) : nullptr;
    if (!child || column != 0)
        return QModelIndex();
    const QModelIndex made = createIndex(row, column, child);
    child->setModelIndex(made);
    return made;
}

QModelIndex kvRemoteConfigModel::parent(const QModelIndex &index) const
{
    kvItemData *node = objectPointFromIndex(index);
    kvItemData *up = node ? node->parentItem() : nullptr;
    if (!up || up == m_root)
        return QModelIndex();
    return createIndex(up->row(), 0, up);
}

int kvRemoteConfigModel::rowCount(const QModelIndex &parent) const
{
    kvItemData *owner = parent.isValid() ? objectPointFromIndex(parent) : m_root;
    return owner ? owner->childCount() : 0;
}

int kvRemoteConfigModel::columnCount(const QModelIndex &) const { return 1; }

QVariant kvRemoteConfigModel::data(const QModelIndex &index, int role) const
{
    kvItemData *node = objectPointFromIndex(index);
    if (!node || index.column() != 0)
        return QVariant();
    if (role == Qt::DisplayRole)
        return node->itemName();
    if (role == Qt::DecorationRole)
        return node->ficon();
    if (role == kCfgColorRole)
        return node->color();
    return QVariant();
}

QVariant kvRemoteConfigModel::headerData(int, Qt::Orientation, int) const { return QVariant(); }
