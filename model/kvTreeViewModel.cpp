#include "kvTreeViewModel.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvTreeViewTable.h"
#include "ResFun.h"

#include <QPixmap>

namespace {
// The saved views' top group: a text of its own, the device tree's top group
// has another.
constexpr int kTopGroupTolvaText = 4373;
constexpr int kIconWidth = 20;

kvTreeItem *findById(const QList<kvTreeItem *> &items, qint64 id)
{
    for (kvTreeItem *i : items)
        if (i->ID == id)
            return i;
    return nullptr;
}
} // namespace

kvTreeViewModel::kvTreeViewModel(QObject *parent) : QAbstractItemModel(parent)
{
    m_table = new KvTreeViewTable;
    m_root = new kvTreeItem;
    m_allItems = m_table->getTreegroup();
    KvAppSettings *s = KvAppSettings::instance();
    for (kvTreeItem *i : m_allItems) {
        if (s && s->isTolva && i->ID == 1)
            i->name = LoadStringFromID(kTopGroupTolvaText);
        m_table->getTreeViewChs(i->channels, i->ID);
        m_nameList.append(TreeNameEntry{i->name, i->parentID});
    }
    for (kvTreeItem *i : m_allItems) {
        if (i->parentID == 0)
            m_root->appendChild(i);
        else if (kvTreeItem *p = findById(m_allItems, i->parentID))
            p->appendChild(i);
    }
}

kvTreeViewModel::~kvTreeViewModel()
{
    // Items linked nowhere are owned by no parent.
    for (kvTreeItem *i : m_allItems)
        if (!i->parentItem())
            delete i;
    delete m_root;
    delete m_table;
}

QModelIndex kvTreeViewModel::index(int row, int column, const QModelIndex &parent) const
{
    kvTreeItem *p = parent.isValid() ? objectPointFromIndex(parent) : m_root;
    if (!p || column != 0 || row < 0 || row >= p->childCount())
        return QModelIndex();
    return createIndex(row, column, p->child(row));
}

QModelIndex kvTreeViewModel::parent(const QModelIndex &index) const
{
    kvTreeItem *i = objectPointFromIndex(index);
    kvTreeItem *p = i ? i->parentItem() : nullptr;
    if (!p || p == m_root)
        return QModelIndex();
    return createIndex(p->row(), 0, p);
}

int kvTreeViewModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    kvTreeItem *p = parent.isValid() ? objectPointFromIndex(parent) : m_root;
    return p ? p->childCount() : 0;
}

int kvTreeViewModel::columnCount(const QModelIndex &) const { return 1; }

QVariant kvTreeViewModel::data(const QModelIndex &index, int role) const
{
    kvTreeItem *i = objectPointFromIndex(index);
    if (!i)
        return QVariant();
    if (role == Qt::DisplayRole)
        return i->name;
    if (role == Qt::DecorationRole) {
        const QString name = i->type != kvTreeItem::kView ? QStringLiteral("model/grp_online") : QStringLiteral("model/ch_online");
        return QPixmap(ResFun::GetPngResUrlByName(name, true)).scaledToWidth(kIconWidth, Qt::FastTransformation);
    }
    return QVariant();
}

QVariant kvTreeViewModel::headerData(int, Qt::Orientation, int) const { return QVariant(); }

Qt::ItemFlags kvTreeViewModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? QAbstractItemModel::flags(index) : Qt::NoItemFlags;
}

kvTreeItem *kvTreeViewModel::objectPointFromIndex(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this ? static_cast<kvTreeItem *>(index.internalPointer()) : nullptr;
}

QModelIndex kvTreeViewModel::indexOf(kvTreeItem *item) const
{
    if (!item || !item->parentItem() || !m_allItems.contains(item))
        return QModelIndex();
    return createIndex(item->row(), 0, item);
}

QList<kvTreeItem *> kvTreeViewModel::subtree(kvTreeItem *item)
{
    QList<kvTreeItem *> out;
    if (!item)
        return out;
    out << item;
    for (int i = 0; i < out.size(); ++i)
        out += out[i]->children();
    return out;
}

void kvTreeViewModel::updateTree(kvTreeItem *item, int op)
{
    if (!item)
        return;
    beginResetModel();
    if (op == kAdd) {
        if (kvTreeItem *p = findById(m_allItems, item->parentID)) {
            m_allItems.append(item);
            p->appendChild(item);
        }
    } else if (op == kRemove) {
        kvTreeItem *found = m_allItems.contains(item) ? item : findById(m_allItems, item->ID);
        if (found) {
            if (kvTreeItem *p = found->parentItem())
                p->killChild(found);
            for (kvTreeItem *i : subtree(found))
                m_allItems.removeAll(i);
            found->deleteLater();
        }
    }
    endResetModel();
}

void kvTreeViewModel::delgrouplist(qint64 parentId)
{
    for (int i = m_nameList.size() - 1; i >= 0; --i)
        if (m_nameList[i].parentID == parentId)
            m_nameList.removeAt(i);
}

void kvTreeViewModel::delname(qint64 parentId, const QString &name)
{
    for (int i = m_nameList.size() - 1; i >= 0; --i)
        if (m_nameList[i].parentID == parentId && m_nameList[i].name == name)
            m_nameList.removeAt(i);
}
