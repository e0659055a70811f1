/*
 * Links the nodes of the device tree, keeps their check states by role and passes change notices
 * on to the tree model. Children sit in an ordered list, and the ways of adding them end in adopt,
 * which makes the parent their QObject owner and ties its infoUpdated signal to their updateInfo
 * slot. One updateInfo call therefore runs down the subtree, and updateMode reports each node
 * reached to the model. The list methods send no row signals themselves, so telling the views
 * about added or removed rows is up to the caller.
 */
#include "kvItemData.h"

#include "kvTreeEnv.h"
#include "kvTreeModel.h"

#include <QIcon>
#include <QRegExp>

const char *const kvTree::kUnShowCheckBox = "UnShowCheckBox";

namespace {
// Roles whose state field is 16 bits wide.
constexpr int kShortRoles[] = {359, 366, 369, 378, 385, 388, 372, 374, 383, 395, 375, 377, 376};
// The alarm-link right state starts checked.
constexpr int kAlarmLinkRightDefault = Qt::Checked;
} // namespace

kvItemData::kvItemData(QObject *parent) : QObject(parent)
{
    // The array is indexed by role minus kFirstRole, here 387 - 357 = 30. The other states start
    // at 0.
    m_checks[kvTree::AlarmLinkRightRole - kvTree::kFirstRole] = kAlarmLinkRightDefault;
}

kvItemData::~kvItemData() = default;

void kvItemData::adopt(kvItemData *child)
{
    child->setParent(this);
    child->m_parentItem = this;
    // Without UniqueConnection, adopting the same child twice would make it update twice for one
    // notice.
    connect(this, &kvItemData::infoUpdated, child, &kvItemData::updateInfo, Qt::UniqueConnection);
}

void kvItemData::appendChild(kvItemData *child)
{
    if (!child)
        return;
    m_children.append(child);
    child->m_rowHint = m_children.size() - 1;
    adopt(child);
}

void kvItemData::insertChild(kvItemData *child, int row)
{
    if (!child)
        return;
    // Any row outside the list means "at the end": with 3 children, both -1 and 3 append.
    if (row < 0 || row >= m_children.size()) {
        m_children.append(child);
        child->m_rowHint = m_children.size() - 1;
    } else {
        // The rows below it move on: their hints are found stale when next asked.
        m_children.insert(row, child);
        child->m_rowHint = row;
    }
    adopt(child);
}

void kvItemData::insertChild(QList<kvItemData *> children)
{
    m_children = children;
    for (int i = 0; i < m_children.size(); ++i) {
        // Null entries keep their place in the list, so the hints still equal the list positions.
        if (kvItemData *child = m_children.at(i)) {
            child->m_rowHint = i;
            adopt(child);
        }
    }
}

bool kvItemData::removeOne(kvItemData *child)
{
    // The child only leaves the list: it is not deleted, and this node stays its QObject parent.
    return m_children.removeOne(child);
}

bool kvItemData::removeAt(int row)
{
    if (row < 0 || row >= m_children.size())
        return false;
    m_children.removeAt(row);
    return true;
}

void kvItemData::deleteAt(int row)
{
    if (row < 0 || row >= m_children.size())
        return;
    // Taken off the list before the delete, so the list never holds a dangling pointer.
    kvItemData *child = m_children.takeAt(row);
    delete child;
}

void kvItemData::removeLastChild()
{
    if (m_children.isEmpty())
        return;
    kvItemData *child = m_children.takeLast();
    // The child is no longer deleted along with this node; whoever holds it now has to see to
    // that.
    if (child)
        child->setParent(nullptr);
}

kvItemData *kvItemData::lastChild() const
{
    return m_children.isEmpty() ? nullptr : m_children.last();
}

kvItemData *kvItemData::childAt(int row) const
{
    if (row < 0 || row >= m_children.size())
        return nullptr;
    return m_children.at(row);
}

int kvItemData::indexOf(const kvItemData *child) const
{
    if (!child)
        return -1;
    // A hint is believed only if the list holds this child there, so a stale one costs time but
    // gives no wrong row. Example: a child with hint 5 moves to row 4 when row 2 is removed, and
    // is found at hint - 1.
    const int hint = child->m_rowHint;
    if (hint >= 0 && hint < m_children.size() && m_children.at(hint) == child)
        return hint;
    // One row taken out or put in above it: found next to the hint.
    for (int near : {hint - 1, hint + 1}) {
        if (near >= 0 && near < m_children.size() && m_children.at(near) == child) {
            child->m_rowHint = near;
            return near;
        }
    }
    // Rows changed above the child (or it is not ours): number them all, so
    // that every other child is found at once too.
    // Backwards, so that a node listed twice keeps its first row as QList::indexOf gives it.
    int found = -1;
    for (int i = m_children.size() - 1; i >= 0; --i) {
        kvItemData *c = m_children.at(i);
        if (!c)
            continue;
        c->m_rowHint = i;
        if (c == child)
            found = i;
    }
    return found;
}

int kvItemData::row() const
{
    if (!m_parentItem)
        return -1;
    return m_parentItem->indexOf(this);
}

kvItemData *kvItemData::getChilByID(quint64 id) const
{
    for (kvItemData *child : m_children)
        if (child && child->getID() == id)
            return child;
    return nullptr;
}

int kvItemData::searchInsertPos(kvItemData *node) const
{
    const int n = m_children.size();
    if (n == 0 || !node)
        return 0;
    int other = 0;
    const int type = node->getTreeItemType();
    for (int i = 0; i < n; ++i) {
        kvItemData *child = m_children.at(i);
        if (child->getTreeItemType() != type) {
            ++other;
            continue;
        }
        // Channels are ordered by sort key, other types by name. The comparison is strict, so a
        // node goes behind its equals: key 20 among 10, 20, 30 gets row 2.
        if (type == kvTree::Channel) {
            if (node->getSortKey() < child->getSortKey())
                return i;
        } else if (node->itemName() < child->itemName()) {
            return i;
        }
    }
    // No child of the same type sorts after the node, so it goes to the end of its type. With 2
    // groups followed by 3 channels, a new last group gets 5 - 3 = row 2. If no child has its
    // type, other equals n and the row is 0.
    if (m_children.last()->getTreeItemType() == type)
        return n;
    return n - other;
}

void kvItemData::setChildModelIndex(int row, QModelIndex index)
{
    if (kvItemData *child = childAt(row))
        child->setModelIndex(index);
}

bool kvItemData::isShortCheckRole(int role)
{
    for (int r : kShortRoles)
        if (r == role)
            return true;
    return false;
}

bool kvItemData::isCheckRole(int role)
{
    // Narrower than the range checkState accepts: icon and drop roles such as 360 also have a slot
    // but are not check roles.
    switch (role) {
    case 359: case 361: case 362: case 363: case 365: case 366: case 369: case 370:
    case 371: case 372: case 374: case 375: case 376: case 377: case 378: case 380:
    case 383: case 385: case 386: case 387: case 388: case 390: case 395:
        return true;
    default:
        return false;
    }
}

int kvItemData::checkState(int role) const
{
    // This state lives in its own field, shared with getSpeakerSelState, so both ways of asking
    // agree.
    if (role == kvTree::AlarmSpeakerSelRole)
        return m_speakerSelState;
    if (role < kvTree::kFirstRole || role > kvTree::kLastRole)
        return 0;
    return m_checks[role - kvTree::kFirstRole];
}

void kvItemData::setCheckState(int role, int state)
{
    if (role == kvTree::AlarmSpeakerSelRole) {
        m_speakerSelState = state;
        return;
    }
    // Redirected before the range and width handling, so the state lands in the PlaybackRole slot
    // and follows that role's 16-bit rule.
    if (role == kvTree::PlaybackByProgramRole)
        role = kvTree::PlaybackRole;
    if (role < kvTree::kFirstRole || role > kvTree::kLastRole)
        return;
    // Short roles keep the low 16 bits as an unsigned value: -1 is stored as 65535, and 65538 as
    // 2.
    m_checks[role - kvTree::kFirstRole] = isShortCheckRole(role) ? int(quint16(state)) : state;
}

bool kvItemData::isOnline() const
{
    return false;
}

QIcon kvItemData::icon(int)
{
    return QIcon();
}

QIcon kvItemData::ficon()
{
    return QIcon();
}

QString kvItemData::color() const
{
    return kvTreeEnv::instance()->editions().pirrel ? QStringLiteral("#FFFFFF") : QStringLiteral("#2d3e50");
}

bool kvItemData::compare(const QRegExp &, int)
{
    return true;
}

void kvItemData::updateInfo()
{
    // Within one thread the children's slots run inside this emit, so the subtree is reported
    // before the node itself. The empty role list below tells the views that any role may have
    // changed.
    emit infoUpdated();
    updateMode(QVector<int>());
}

void kvItemData::updateMode(const QVector<int> &roles)
{
    kvTreeModel *model = kvTreeModel::getGroupModel();
    // A node may carry an index of another model, and a model may only announce its own indexes.
    // Qt does not adjust a stored QModelIndex when rows move, so it must be set again after such a
    // change.
    if (!model || !m_treeIndex.isValid() || m_treeIndex.model() != model)
        return;
    emit model->dataChanged(m_treeIndex, m_treeIndex, roles);
}
