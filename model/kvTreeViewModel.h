#pragma once
// The one saved-view tree of the live view: groups and views loaded from
// TTreeGroup and TTreeChannel, the list of every item and the names in use.
#include "kvTreeItem.h"

#include <QAbstractItemModel>
#include <QList>

class KvTreeViewTable;

class kvTreeViewModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int kAdd = 0;
    static constexpr int kRefresh = 1;
    static constexpr int kRemove = 2;

    explicit kvTreeViewModel(QObject *parent = nullptr);
    ~kvTreeViewModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // 0 adds the item under its parent, 1 shows a change made in place,
    // 2 removes the item and everything below it (deleted later).
    void updateTree(kvTreeItem *item, int op);
    void delgrouplist(qint64 parentId);
    void delname(qint64 parentId, const QString &name);
    kvTreeItem *objectPointFromIndex(const QModelIndex &index) const;
    QModelIndex indexOf(kvTreeItem *item) const;
    // Every item below `item` at any depth, the item first.
    static QList<kvTreeItem *> subtree(kvTreeItem *item);

    QList<TreeNameEntry> m_nameList;
    QList<kvTreeItem *> m_allItems;
    KvTreeViewTable *table() const { return m_table; }

private:
    KvTreeViewTable *m_table = nullptr;
    kvTreeItem *m_root = nullptr;
};
