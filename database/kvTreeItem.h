#pragma once
// One item of the saved-view tree: a group (kind 1) or a view (kind 0) with
// its grid layout and the channel of each window. An item owns its children.
#include "KvViewTable.h"

#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QString>

class kvTreeItem : public QObject {
    Q_OBJECT
public:
    static constexpr int kView = 0;
    static constexpr int kGroup = 1;

    kvTreeItem() = default;
    ~kvTreeItem() override;

    void appendChild(kvTreeItem *child);
    kvTreeItem *child(int row) const;
    int childCount() const { return m_children.size(); }
    const QList<kvTreeItem *> &children() const { return m_children; }
    // Takes every child with the item's identifier out of the children
    // (without deleting it).
    void killChild(kvTreeItem *item);
    int row() const;
    QString itemName() const { return name; }
    kvTreeItem *parentItem() const { return m_parent; }
    int getitemtype() const { return type; }
    QModelIndex getModelIndex() const { return m_index; }
    void setModelIndex(const QModelIndex &index) { m_index = index; }

    qint64 ID = 0;
    qint64 parentID = 0;
    QMap<qint64, ViewChInfo> channels;
    int screenIndex = 0;
    QString name;
    QString path;
    int type = 0;

private:
    QList<kvTreeItem *> m_children;
    kvTreeItem *m_parent = nullptr;
    QModelIndex m_index;
};

// A name in use in the saved-view tree and the parent of its bearer.
struct TreeNameEntry {
    QString name;
    qint64 parentID = 0;
};
