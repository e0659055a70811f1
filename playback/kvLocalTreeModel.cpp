#include "kvLocalTreeModel.h"

#include "CXmlLanguage.h"
#include "GlobalArg.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvTreeModel.h"

#include <QIcon>

namespace {
constexpr int kLmDefaultWindows = 16;
constexpr int kLmTextTooMany = 282;
constexpr int kLmMessageMs = 3000;
} // namespace

kvLocalTreeModel::kvLocalTreeModel(QObject *parent, int windowCount) : QAbstractItemModel(parent)
{
    if (windowCount <= 0) {
        const int *configured = GlobalArg::supportPlayBackWnd();
        windowCount = configured && *configured > 0 ? *configured : kLmDefaultWindows;
    }
    m_windows = windowCount;
    m_pRootItem = new kvGroupData;
    m_pRootItem->setTreeItemType(kvTree::InvisibleRoot);
}

kvLocalTreeModel::~kvLocalTreeModel() { delete m_pRootItem; }

void kvLocalTreeModel::installService()
{
    Model_ServiceLocator::setLocalTreeModelMaker([](QObject *parent) {
        auto *tree = new kvLocalTreeModel(parent);
        return Model_ServiceLocator::ServiceParts{tree, tree};
    });
}

void kvLocalTreeModel::setupModelData()
{
    kvTreeModel *shared = Model_ServiceLocator::getGroupModel();
    if (!shared || m_pRootItem->childCount() > 0)
        return;
    for (kvGroupData *group : shared->groups()) {
        if (!group || group->getTreeItemType() == kvTree::DeviceRoot)
            continue;
        for (kvItemData *child : group->children()) {
            if (child && child->getTreeItemType() == kvTree::Channel && child->getLocalRecordStrategyID() != -1) {
                addChildItem(group);
                break;
            }
        }
    }
}

void kvLocalTreeModel::addChildItem(kvGroupData *source)
{
    auto *group = new kvGroupData(m_pRootItem);
    group->setLocalPbGropData(source);
    for (kvItemData *child : source->children()) {
        auto *channel = qobject_cast<kvChannelData *>(child);
        if (!channel || channel->getTreeItemType() != kvTree::Channel)
            continue;
        auto *copy = new kvChannelData(group);
        copy->setLocalPbChannelData(channel);
        group->appendChild(copy);
    }
    m_pRootItem->appendChild(group);
}

kvItemData *kvLocalTreeModel::itemOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<kvItemData *>(index.internalPointer()) : nullptr;
}

QModelIndex kvLocalTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    kvItemData *parentItem = parent.isValid() ? itemOf(parent) : m_pRootItem;
    kvItemData *child = parentItem ? parentItem->childAt(row) : nullptr;
    if (!child)
        return QModelIndex();
    const QModelIndex result = createIndex(row, column, child);
    child->setModelIndex(result);
    return result;
}

QModelIndex kvLocalTreeModel::parent(const QModelIndex &index) const
{
    kvItemData *item = itemOf(index);
    kvItemData *parentItem = item ? item->parentItem() : nullptr;
    if (!parentItem || parentItem == m_pRootItem)
        return QModelIndex();
    return parentItem->getModelIndex();
}

int kvLocalTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    kvItemData *item = parent.isValid() ? itemOf(parent) : m_pRootItem;
    return item ? item->childCount() : 0;
}

int kvLocalTreeModel::columnCount(const QModelIndex &) const { return 1; }

Qt::ItemFlags kvLocalTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

QVariant kvLocalTreeModel::headerData(int, Qt::Orientation, int) const { return QVariant(); }

QVariant kvLocalTreeModel::data(const QModelIndex &index, int role) const
{
    kvItemData *item = itemOf(index);
    if (!item)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return item->itemName();
    case Qt::DecorationRole:
        return item->icon(kvTree::LocalPbIconRole);
    case Qt::ForegroundRole:
        return QColor(item->color());
    case Qt::CheckStateRole:
        if (item->getTreeItemType() == kvTree::Channel)
            return item->checkState(kvTree::LocalPlaybackRole);
        return QVariant();
    default:
        return QVariant();
    }
}

bool kvLocalTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    kvItemData *item = itemOf(index);
    if (item) {
        const int c = value.toInt();
        if (c == Qt::Checked) {
            if (m_chkItemLs.size() >= m_windows) {
                if (Model_MsgHelper *m = Msg())
                    m->setMsg(LoadStringFromID(kLmTextTooMany), false, 0, false, kLmMessageMs, true);
                return false;
            }
            m_chkItemLs.append(item);
            emit localPbMonthSearchReq(item, true);
        } else {
            m_chkItemLs.removeOne(item);
            emit localPbMonthSearchReq(item, false);
        }
        item->setCheckState(kvTree::LocalPlaybackRole, c);
        emit dataChanged(index, index);
    }
    return QAbstractItemModel::setData(index, value, role);
}
