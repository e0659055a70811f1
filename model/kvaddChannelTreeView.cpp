#include "kvaddChannelTreeView.h"

#include "DataBaseWrap.h"
#include "KvChannelRightTable.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"
#include "kvgroupChTable.h"

#include <QDebug>
#include <QDropEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSet>
#include <QSortFilterProxyModel>

namespace {

const char kBaseConnection[] = "base";

bool isChannelNode(const kvItemData *node) { return qobject_cast<const kvChannelData *>(node) != nullptr; }

// Only a group made below a root takes channels: a source device carries a
// device ID, which no group row has, and channels placed directly in the
// device root or the custom-group root are stored but never shown again
// once the tree is loaded anew.
bool isStoredGroup(const kvItemData *node)
{
    return node && node->getTreeItemType() == kvTree::Group;
}

QPair<quint64, quint64> channelKey(const kvChannelData *c) { return qMakePair(c->getDeviceID(), quint64(c->getNO())); }

} // namespace

kvaddChannelTreeView::kvaddChannelTreeView(QWidget *parent) : QTreeView(parent)
{
    setAnimated(true);
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTextElideMode(Qt::ElideMiddle);
}

kvaddChannelTreeView::~kvaddChannelTreeView() = default;

kvTreeModel *kvaddChannelTreeView::treeModel() const
{
    if (m_proxy)
        return qobject_cast<kvTreeModel *>(m_proxy->sourceModel());
    return nullptr;
}

QModelIndex kvaddChannelTreeView::toTree(const QModelIndex &proxyIndex) const
{
    if (!m_proxy || !proxyIndex.isValid() || proxyIndex.model() != m_proxy)
        return QModelIndex();
    return m_proxy->mapToSource(proxyIndex);
}

QList<kvChannelData *> kvaddChannelTreeView::takeNewChannels()
{
    QList<kvChannelData *> out;
    out.swap(m_newChannels);
    return out;
}

QObject *kvaddChannelTreeView::dragSourceOf(const QDropEvent *event) const { return event->source(); }

void kvaddChannelTreeView::clearDropLine()
{
    if (kvTreeModel *tree = treeModel())
        tree->setDropTarget(QModelIndex(), false);
    viewport()->update();
}

// ---- hover ----

void kvaddChannelTreeView::mouseReleaseEvent(QMouseEvent *event) { QTreeView::mouseReleaseEvent(event); }

void kvaddChannelTreeView::mouseMoveEvent(QMouseEvent *event)
{
    kvTreeModel *tree = treeModel();
    if (!tree) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    const QModelIndex index = toTree(indexAt(event->pos()));
    tree->setHoverRow(QModelIndex(), true);
    if (!index.isValid())
        return;
    if (rect().contains(event->pos())) {
        event->accept();
        tree->setHoverRow(index, true);
    }
    viewport()->update();
    QTreeView::mouseMoveEvent(event);
}

void kvaddChannelTreeView::leaveEvent(QEvent *event)
{
    if (kvTreeModel *tree = treeModel())
        tree->setHoverRow(QModelIndex(), true);
    viewport()->update();
    QTreeView::leaveEvent(event);
}

// ---- drag and drop inside the tree ----

kvaddChannelTreeView::DropLine kvaddChannelTreeView::dropCheck(const QModelIndex &source,
                                                               const QModelIndex &target) const
{
    DropLine refused;
    kvTreeModel *tree = treeModel();
    if (!tree || !source.isValid() || !target.isValid() || target == source)
        return refused;
    kvItemData *sourceNode = tree->objectPointFromIndex(source);
    kvItemData *targetNode = tree->objectPointFromIndex(target);
    if (!sourceNode || !targetNode)
        return refused;
    if (!isChannelNode(sourceNode) && sourceNode->parentItem() == targetNode)
        return refused;
    for (QModelIndex up = target.parent(); up.isValid(); up = up.parent()) {
        if (up == source)
            return refused;
    }
    const int b = targetNode->searchInsertPos(sourceNode);
    DropLine line;
    line.allowed = true;
    if ((isChannelNode(sourceNode) && !isChannelNode(targetNode)) || b == 0) {
        line.line = target;
    } else if (b == targetNode->childCount()) {
        line.line = tree->getModelIndex(targetNode->lastChild());
    } else if (!targetNode->childAt(b)) {
        return refused;
    } else if (targetNode->lastChild()->getTreeItemType() == sourceNode->getTreeItemType()) {
        line.line = tree->getModelIndex(targetNode->childAt(b));
        line.above = true;
    } else {
        line.line = tree->getModelIndex(targetNode->childAt(b - 1));
    }
    return line;
}

void kvaddChannelTreeView::dragEnterEvent(QDragEnterEvent *event) { event->accept(); }

void kvaddChannelTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    kvTreeModel *tree = treeModel();
    if (!tree)
        return;
    m_bDropAllowed = false;
    const QModelIndex target = toTree(indexAt(event->pos()));
    if (!target.isValid()) {
        event->ignore();
        return;
    }
    tree->setDropTarget(QModelIndex(), false);
    const QModelIndex source = toTree(currentIndex());
    if (!source.isValid() || dragSourceOf(event) != this) {
        event->ignore();
        return;
    }
    const DropLine line = rect().contains(event->pos()) ? dropCheck(source, target) : DropLine();
    if (line.allowed) {
        tree->setDropTarget(line.line, line.above);
        m_bDropAllowed = true;
        event->accept();
    } else {
        event->ignore();
    }
    viewport()->update();
}

void kvaddChannelTreeView::dragLeaveEvent(QDragLeaveEvent *event)
{
    clearDropLine();
    QTreeView::dragLeaveEvent(event);
}

void kvaddChannelTreeView::dropEvent(QDropEvent *event)
{
    kvTreeModel *tree = treeModel();
    const QModelIndex target = toTree(indexAt(event->pos()));
    const QModelIndex source = toTree(currentIndex());
    if (!tree || dragSourceOf(event) != this || !target.isValid() || !source.isValid()) {
        clearDropLine();
        event->ignore();
        return;
    }
    if (rect().contains(event->pos()) && tree->dropTarget().isValid() && m_bDropAllowed) {
        const kvItemData *s = tree->objectPointFromIndex(source);
        const kvItemData *t = tree->objectPointFromIndex(target);
        qDebug() << "source name:" << (s ? s->itemName() : QString()) << "target name:"
                 << (t ? t->itemName() : QString());
        emit dragInModReq(source, target);
        event->accept();
    } else {
        event->ignore();
    }
    m_bDropAllowed = false;
    clearDropLine();
}

// ---- adding the ticked channels ----

void kvaddChannelTreeView::addChildChannels(QObject *receiver)
{
    kvTreeModel *tree = treeModel();
    if (!tree)
        return;
    kvItemData *group = tree->objectPointFromIndex(toTree(currentIndex()));
    if (!isStoredGroup(group))
        return;
    QSet<QPair<quint64, quint64>> present;
    for (const kvItemData *child : group->children())
        if (const auto *ch = qobject_cast<const kvChannelData *>(child))
            present.insert(channelKey(ch));
    m_newChannels.clear();
    const QList<kvChannelData *> ticked = tree->deviceChannels();
    qDebug() << "chNums = " << ticked.size();
    for (kvChannelData *c : ticked) {
        if (!c)
            continue;
        const bool checked = c->checkState(kvTree::PlaybackRole) == Qt::Checked;
        if (checked && !present.contains(channelKey(c))) {
            auto *copy = new kvChannelData;
            copy->setCheckState(kvTree::PlaybackRole, c->checkState(kvTree::PlaybackRole));
            copy->setDeviceID(c->getDeviceID());
            copy->setNO(c->getNO());
            copy->setDevName(c->getDevName());
            copy->setOnline(c->getOnline());
            copy->setStreamType(c->getStreamType());
            copy->setGroupID(group->getID());
            copy->setGroupName(group->itemName());
            copy->setTreeItemName(QStringLiteral("%1_%2").arg(Model_ServiceLocator::getChName(copy), copy->getDevName()));
            present.insert(channelKey(copy));
            m_newChannels << copy;
        }
        // The new node took the tick; the source tree's is cleared.
        tree->setData(tree->getModelIndex(c), int(Qt::Unchecked), kvTree::PlaybackRole);
    }
    if (m_newChannels.isEmpty())
        return;
    QList<KvChannelRecord *> records;
    for (kvChannelData *c : qAsConst(m_newChannels))
        records << c;
    storeNewChannels(records, receiver);
    emit StartWaitForDialg();
}

void kvaddChannelTreeView::storeNewChannels(const QList<KvChannelRecord *> &records, QObject *receiver,
                                            std::function<void()> afterStored)
{
    DataBaseWrap *base = DataBaseWrap::getSqlDB(QLatin1String(kBaseConnection));
    if (!base)
        return; // no worker to store them on
    QList<KvChannelRecord *> toStore = records;
    // The rights need the channels' row IDs and go in with the rows, in the
    // same job and transaction: the receiver frees the records whose rows
    // were not kept as soon as it hears of the store, so no later job may
    // read them, and a refused commit keeps no rights of rows it dropped.
    kvgroupChTable().addChannels(toStore, receiver, [](kvDataBase *db, const QList<KvChannelRecord *> &stored) {
        QList<KvChannelRecord *> added = stored;
        KvChannelRightTable::InsertForAddChannels(added, db);
    });
    if (afterStored)
        base->postSqlexec([afterStored](kvDataBase *) { afterStored(); });
}
