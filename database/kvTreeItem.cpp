/*
 * Links items into a tree through raw pointers; a parent deletes its children, and theirs in turn,
 * so they must be heap objects with one parent.
 */
#include "kvTreeItem.h"

kvTreeItem::~kvTreeItem() { qDeleteAll(m_children); }

void kvTreeItem::appendChild(kvTreeItem *child)
{
    if (!child)
        return;
    m_children.append(child);
    child->m_parent = this;
}

kvTreeItem *kvTreeItem::child(int row) const { return row >= 0 && row < m_children.size() ? m_children[row] : nullptr; }

void kvTreeItem::killChild(kvTreeItem *item)
{
    if (!item)
        return;
    const qint64 id = item->ID;
    // Runs backwards so that removals do not shift entries still to be checked.
    for (int i = m_children.size() - 1; i >= 0; --i)
        if (m_children[i]->ID == id)
            m_children.removeAt(i);
}

int kvTreeItem::row() const { return m_parent ? m_parent->m_children.indexOf(const_cast<kvTreeItem *>(this)) : 0; }
