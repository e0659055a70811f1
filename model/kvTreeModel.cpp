// Structure and item-model interface of the device tree model.
#include "kvTreeModel.h"

#include "DataBaseWrap.h"
#include "QDataBaseEvent.h"
#include "kvTreeEnv.h"

#include <QColor>
#include <QDataStream>
#include <QDebug>
#include <QIODevice>

const char *const kvTreeModel::kDragFormat = "table-item-drag";

namespace {
// The model that getGroupModel() hands out. Each newly built model takes this place over, and
// setGroupModel() can change it by hand. It is not an owning pointer.
kvTreeModel *s_groupModel = nullptr;

// String ids of the group tool tip and of the failed take-out message.
constexpr int kTipLoginModeText = 566;
constexpr int kTipP2pText = 1184;
constexpr int kTipDirectText = 1185;
constexpr int kTipStatusText = 722;
constexpr int kTakeOutFailedText = 714;
// A device list import that the database did not store.
constexpr int kImportNotStoredText = 3788;
// Name limits answered through role 384.
constexpr int kTolvaNameLimit = 16;
constexpr int kDefaultNameLimit = 31;
// Size of the drag payload: one node address.
constexpr int kPointerBytes = int(sizeof(quintptr));
} // namespace

// Carries the node twice, as a pointer member and as raw address bytes in the drag format.
// nodeFromMimeData() accepts the drag only when both agree.
kvTreeMimeData::kvTreeMimeData(kvItemData *node) : m_node(node)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    const quintptr address = reinterpret_cast<quintptr>(node);
    // Written raw, so the stream adds no length prefix and the payload is exactly as long as an
    // address, 8 bytes on a 64-bit build. nodeFromMimeData() relies on that exact size.
    out.writeRawData(reinterpret_cast<const char *>(&address), kPointerBytes);
    setData(QString::fromLatin1(kvTreeModel::kDragFormat), payload);
}

kvTreeModel::kvTreeModel(QObject *parent) : QAbstractItemModel(parent)
{
    // The root is never shown. Views see it as the invalid index, so the methods below turn it
    // into QModelIndex() wherever a parent index is needed.
    m_root = new kvGroupData(nullptr);
    m_root->setTreeItemType(kvTree::InvisibleRoot);
    m_root->setID(0);
    // One start gives one call of onRefreshTimer(), and starting the timer again while it runs
    // only begins the delay anew.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(kRefreshDelayMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &kvTreeModel::onRefreshTimer);
    connect(this, &kvTreeModel::impUpdateModel, this, &kvTreeModel::updatatoGroup);
    // The last step of a successful import: customEvent() posts the alarm job, and that job emits
    // importDBEnd when it has finished.
    connect(this, &kvTreeModel::importDBEnd, this, &kvTreeModel::impModelData);
    s_groupModel = this;
}

kvTreeModel::~kvTreeModel()
{
    // A model built later may have taken the place already; clearing it without this test would
    // lose that one.
    if (s_groupModel == this)
        s_groupModel = nullptr;
    // Channels of a load that never reached the tree are owned by no node
    // (freed first: a group without a node below frees its channels with it).
    for (kvChannelData *ch : qAsConst(m_channels))
        if (ch && !ch->parent())
            delete ch;
    m_channels.clear();
    // Groups of a load that never reached the tree are owned by no node.
    // A freed group frees the groups below it, so each is watched.
    QList<QPointer<kvGroupData>> groups;
    for (kvGroupData *g : qAsConst(m_groups))
        groups << g;
    m_groups.clear();
    // A group with a parent is left to that parent. The root has no parent either, so it is
    // excluded by name and deleted at the very end; deleting it here would free it twice.
    for (const QPointer<kvGroupData> &g : qAsConst(groups))
        if (g && !g->parent() && g != m_root)
            delete g.data();
    // Frees only the list objects. The groups they point to belong to the tree or were handled
    // above.
    for (QList<kvGroupData *> *list : qAsConst(m_childrenByParent))
        delete list;
    m_childrenByParent.clear();
    // Records that were read but are still held in the load maps belong to the model, not to a
    // node, so the tree does not free them.
    qDeleteAll(m_loadedGroups);
    qDeleteAll(m_loadedChannels);
    delete m_root;
}

kvTreeModel *kvTreeModel::getGroupModel()
{
    return s_groupModel;
}

void kvTreeModel::setGroupModel(kvTreeModel *model)
{
    s_groupModel = model;
}

// ---- item-model interface ----

QModelIndex kvTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // An invalid parent means the hidden root, so its children are the top-level rows.
    kvItemData *p = parent.isValid() ? static_cast<kvItemData *>(parent.internalPointer()) : m_root;
    if (!p || column != 0)
        return QModelIndex();
    kvItemData *child = p->childAt(row);
    if (!child)
        return QModelIndex();
    QModelIndex idx = createIndex(row, column, child);
    // Although the method is const, it refreshes the index stored in the child. indexFromObject()
    // and getModelIndex() read that stored index later.
    child->setModelIndex(idx);
    return idx;
}

// Works out the row from the parent's current child list and stores the result in the node. If a
// node was stored with row 3 and a sibling above it has gone, indexOf() gives 2 and the node gets
// an index with row 2. The root gives an invalid index; a node without a parent, or missing from
// its parent's list, gives back what it had stored.
QModelIndex kvTreeModel::freshIndex(kvItemData *node) const
{
    if (!node || node == m_root)
        return QModelIndex();
    kvItemData *p = qobject_cast<kvItemData *>(node->parent());
    if (!p)
        return node->getModelIndex();
    const int row = p->indexOf(node);
    if (row < 0)
        return node->getModelIndex();
    QModelIndex idx = createIndex(row, 0, node);
    node->setModelIndex(idx);
    return idx;
}

QModelIndex kvTreeModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    auto *node = static_cast<kvItemData *>(index.internalPointer());
    if (!node)
        return QModelIndex();
    kvItemData *p = qobject_cast<kvItemData *>(node->parent());
    // A top-level node reports no parent, because the root must not show up as an index in a view.
    if (!p || p == m_root)
        return QModelIndex();
    kvItemData *pp = qobject_cast<kvItemData *>(p->parent());
    if (!pp || pp->indexOf(p) < 0)
        return p->getModelIndex();
    // A cached index can be stale after rows above the node moved.
    const QModelIndex cached = p->getModelIndex();
    // The stored index is used only if it belongs to this model, points to this very node and
    // still has the right row. If one of these fails, a new one is made, since Qt compares parent
    // indexes by row and a stale one would look like another item.
    if (cached.isValid() && cached.model() == this && cached.internalPointer() == p &&
        cached.row() == pp->indexOf(p))
        return cached;
    return freshIndex(p);
}

int kvTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_root->childCount();
    // Only column 0 has children, as Qt expects of tree models.
    if (parent.column() > 0)
        return 0;
    auto *node = static_cast<kvItemData *>(parent.internalPointer());
    return node ? node->childCount() : 0;
}

int kvTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant kvTreeModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

Qt::ItemFlags kvTreeModel::flags(const QModelIndex &index) const
{
    // With the items disabled, no row can be selected, ticked, dragged or dropped on; the data
    // stays readable.
    if (!index.isValid() || m_itemsDisabled)
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsUserCheckable |
           Qt::ItemIsEnabled;
}

QVariant kvTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() != 0)
        return QVariant();
    auto *node = static_cast<kvItemData *>(index.internalPointer());
    if (!node)
        return QVariant();
    kvTreeEnv *env = kvTreeEnv::instance();
    const int type = node->getTreeItemType();

    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->itemName();
    case Qt::DecorationRole:
    case kvTree::LiveIconRole:
    case kvTree::LocalPbIconRole:
    case kvTree::EmapIconRole:
    case kvTree::SpeakerGroupIconRole:
        return node->icon(role);
    case Qt::ToolTipRole: {
        if (type == kvTree::Group) {
            // Only a group that belongs to a device gets the three-line tip of name, login mode
            // and status. Other groups and all other nodes fall through to the plain name.
            if (DeviceIteminfo *dev = env->deviceByGroupId(node->getID())) {
                // Both labels are field labels ending in a colon: a blank
                // sets each value apart from its label.
                QString tip = node->itemName() + QLatin1Char('\n') + env->text(kTipLoginModeText) + QLatin1Char(' ');
                tip += env->text(env->isP2pLogin(dev) ? kTipP2pText : kTipDirectText);
                tip += QLatin1Char('\n') + env->text(kTipStatusText) + QLatin1Char(' ') + env->loginStatusText(dev);
                return tip;
            }
        }
        return node->itemName();
    }
    case Qt::ForegroundRole:
        return QColor(node->color());
    case kvTree::DropTargetRole:
        // An empty QVariant means this row is not the target, which differs from a valid false,
        // meaning it is the target with the flag off. The other hover and drop roles below follow
        // the same rule.
        return index == m_dropTarget ? QVariant(m_dropLineAbove) : QVariant();
    case kvTree::HoverNoButtonsRole:
        return index == m_hoverRow ? QVariant(m_hoverNoButtons) : QVariant();
    case kvTree::LiveDropTargetRole:
        return index == m_liveDropTarget ? QVariant(m_liveDropFlag) : QVariant();
    case kvTree::ListHoverFirstRole:
        return index == m_listHoverRow ? QVariant(m_listHoverFirst) : QVariant();
    case kvTree::ListHoverSecondRole:
        return index == m_listHoverRow ? QVariant(m_listHoverSecond) : QVariant();
    case kvTree::ListHoverIntRole:
        // Unlike its neighbours, this role answers -1 and not an empty value for rows that are not
        // hovered.
        return index == m_listHoverRow ? m_listHoverInt : -1;
    // For these roles a tick box belongs to channels only. Other nodes answer the marker string
    // that tells the view to draw none.
    case 359: case 366: case 369: case 375: case 377: case 378: case 385: case 388: case 395:
        // The import dialog's source channels carry their tick in role 359.
        if (type == kvTree::Channel || (type == kvTree::SourceChannel && role == kvTree::PlaybackRole))
            return node->checkState(role);
        return QString::fromLatin1(kvTree::kUnShowCheckBox);
    // Here groups can be ticked as well; only the device root goes without a box.
    case 361: case 362: case 370: case 371: case 372: case 374: case 376: case 383: case 386: case 387:
    case 390:
        if (type == kvTree::DeviceRoot)
            return QString::fromLatin1(kvTree::kUnShowCheckBox);
        return node->checkState(role);
    // No node type is excluded for these roles, so even the device root answers its own check
    // state.
    case 363: case 365: case 380:
        return node->checkState(role);
    case kvTree::NameLimitRole: {
        // The edition limit wins over the channel's own limit, so this test has to stay first: in
        // that edition even a channel with a longer limit answers 16.
        if (env->editions().tolva)
            return kTolvaNameLimit;
        if (auto *ch = qobject_cast<kvChannelData *>(node); ch && type == kvTree::Channel)
            return ch->getChnLimitNum(false);
        return kDefaultNameLimit;
    }
    case kvTree::SpeakerNameRole: {
        auto *ch = qobject_cast<kvChannelData *>(node);
        // A speaker name is given only for a channel that is not itself bound to a speaker and for
        // which the environment knows a related one. In all other cases the answer is an empty
        // string.
        if (ch && type == kvTree::Channel && !ch->isSpeakerBound()) {
            if (DeviceIteminfo *speaker = env->relatedSpeaker(ch))
                return env->deviceName(speaker);
        }
        return QString();
    }
    default:
        return QVariant();
    }
}

// ---- lookups ----

int kvTreeModel::objectTypeFromIndex(const QModelIndex &index) const
{
    kvItemData *node = objectPointFromIndex(index);
    // An invalid index stands for the hidden root, so it answers the root's type and not an error
    // value.
    return node ? node->getTreeItemType() : int(kvTree::InvisibleRoot);
}

kvItemData *kvTreeModel::objectPointFromIndex(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    // The pointer is cast without a check, so the index must come from this model. Callers that
    // can receive foreign indexes compare index.model() first, as canDropMimeData() does.
    return static_cast<kvItemData *>(index.internalPointer());
}

QModelIndex kvTreeModel::indexFromObject(kvItemData *node) const
{
    // Returns the stored index as it is. After rows have been inserted or removed above the node
    // it can be out of date; getModelIndex() compares the row first.
    return node ? node->getModelIndex() : QModelIndex();
}

QModelIndex kvTreeModel::getModelIndex(kvItemData *node) const
{
    if (!node)
        return QModelIndex();
    kvItemData *p = qobject_cast<kvItemData *>(node->parent());
    if (!p)
        return node->getModelIndex();
    const QModelIndex cached = node->getModelIndex();
    // The row is compared with the parent's child list, because an insertion or removal above the
    // node changes its row without touching the stored index.
    if (cached.isValid() && cached.model() == this && cached.row() == p->indexOf(node))
        return cached;
    return freshIndex(node);
}

// Climbs the parents until the root is met. A node that was loaded but not yet attached ends at a
// null parent and counts as outside, and so does the root itself.
bool kvTreeModel::containsNode(const kvItemData *node) const
{
    for (const kvItemData *n = node; n; n = qobject_cast<const kvItemData *>(n->parent()))
        if (n == m_root)
            return node != m_root;
    return false;
}

void kvTreeModel::forgetGroup(kvGroupData *group)
{
    if (!group)
        return;
    // The cached subgroup information may name the group that is about to go, so it is marked to
    // be built again.
    m_subGroupsForDeletionMade = false;
    auto it = m_groups.find(group->getID());
    // Several entries can share an ID, so all of them are visited and only those holding this very
    // group are removed. The group object is not deleted. erase() returns the next entry; going on
    // with the old iterator would be invalid.
    while (it != m_groups.end() && it.key() == group->getID()) {
        if (it.value() == group)
            it = m_groups.erase(it);
        else
            ++it;
    }
}

// ---- structure ----

void kvTreeModel::InitRootChild(kvItemData *node)
{
    if (!node)
        return;
    // A full reset makes views drop their selection, expanded rows and stored indexes, so this
    // suits setting up the tree. addChild() is gentler for a single node.
    beginResetModel();
    m_root->appendChild(node);
    endResetModel();
}

void kvTreeModel::addChild(const QModelIndex &parent, kvItemData *node)
{
    // An invalid parent index is ignored here, whereas a null parent in the overload below selects
    // the first top-level node.
    if (node && parent.isValid())
        addChild(objectPointFromIndex(parent), node);
}

void kvTreeModel::addChild(kvItemData *parent, kvItemData *node)
{
    if (!node)
        return;
    if (!parent)
        parent = m_root->childAt(0);
    // The tree is still empty, so there is nowhere to put the node. It is not taken over and stays
    // with the caller.
    if (!parent)
        return;
    // The new row number is the child count before the insertion: with 3 children the node goes to
    // row 3. It has to be announced with beginInsertRows() before the child list changes, or views
    // lose track of their rows.
    const int row = parent->childCount();
    beginInsertRows(parent == m_root ? QModelIndex() : getModelIndex(parent), row, row);
    parent->insertChild(node, row);
    endInsertRows();
}

void kvTreeModel::addDeviceChild(kvItemData *node, kvItemData *parent)
{
    if (!node)
        return;
    // Here a null parent means the hidden root itself, so the node becomes a top-level row.
    // addChild() would put it under the first top-level node.
    if (!parent)
        parent = m_root;
    const int row = parent->childCount();
    beginInsertRows(parent == m_root ? QModelIndex() : getModelIndex(parent), row, row);
    parent->insertChild(node, row);
    endInsertRows();
}

void kvTreeModel::addDeviceChild(const QList<kvItemData *> &nodes, kvItemData *parent)
{
    if (!parent)
        parent = m_root;
    // An empty list would announce a last row below the first one, which beginInsertRows() does
    // not allow.
    if (nodes.isEmpty())
        return;
    if (parent->childCount() != 0) {
        // Appending keeps the existing children instead of dropping them.
        const int first = parent->childCount();
        // Both ends are inclusive. With 2 children present and 3 new nodes, rows 2 to 4 are
        // announced.
        beginInsertRows(parent == m_root ? QModelIndex() : getModelIndex(parent), first, first + nodes.size() - 1);
        for (kvItemData *n : nodes)
            parent->appendChild(n);
        endInsertRows();
        return;
    }
    beginInsertRows(parent == m_root ? QModelIndex() : getModelIndex(parent), 0, nodes.size() - 1);
    parent->insertChild(nodes);
    endInsertRows();
}

void kvTreeModel::delChild(kvItemData *node, bool del)
{
    if (!node)
        return;
    kvItemData *p = qobject_cast<kvItemData *>(node->parent());
    if (!p)
        return;
    // Taken from the child list and not from the stored index, which may be stale; a wrong row
    // would remove a sibling.
    const int row = p->indexOf(node);
    if (row < 0)
        return;
    beginRemoveRows(p == m_root ? QModelIndex() : getModelIndex(p), row, row);
    bool ok = true;
    if (del) {
        // The node is freed here, so it must not be touched after this line.
        p->deleteAt(row);
    } else {
        ok = p->removeOne(node);
        // Taking the node out ends the tree's ownership. The caller has to delete it or insert it
        // somewhere else.
        node->setParent(nullptr);
    }
    endRemoveRows();
    // Shown only after endRemoveRows(), so that the announced removal is complete before the
    // message code runs.
    if (!ok)
        kvTreeEnv::instance()->showMessage(kvTreeEnv::instance()->text(kTakeOutFailedText));
}

void kvTreeModel::delgroupdevice(kvItemData *node, bool del)
{
    delChild(node, del);
}

bool kvTreeModel::modGroup(kvGroupData *group)
{
    if (!group)
        return false;
    kvTreeEnv *env = kvTreeEnv::instance();
    const bool ok = env->dbModGroup(*group);
    // Logged only once the table has accepted the change. A failed write leaves no log entry, and
    // the false result tells the caller.
    if (ok)
        env->logGroup(kvTreeEnv::LogModify, group);
    return ok;
}

bool kvTreeModel::modChannel(kvChannelData *channel)
{
    return channel && kvTreeEnv::instance()->dbModChannel(*channel);
}

// ---- view state ----

void kvTreeModel::setDropTarget(const QModelIndex &index, bool lineAbove)
{
    // This setter and the hover setters below only store state and emit no dataChanged. The view
    // has to repaint the old and the new row itself.
    m_dropTarget = index;
    m_dropLineAbove = lineAbove;
}

void kvTreeModel::setHoverRow(const QModelIndex &index, bool noButtons)
{
    m_hoverRow = index;
    m_hoverNoButtons = noButtons;
}

void kvTreeModel::setLiveDropTarget(const QModelIndex &index, bool flag)
{
    m_liveDropTarget = index;
    m_liveDropFlag = flag;
}

void kvTreeModel::setListHoverRow(const QModelIndex &index, bool first, bool second, int value)
{
    m_listHoverRow = index;
    m_listHoverFirst = first;
    m_listHoverSecond = second;
    m_listHoverInt = value;
}

void kvTreeModel::setHoverIndex(const QModelIndex &index)
{
    // The flags belong to the live view's tree; a side-panel view sets the
    // row and its group state only.
    setListHoverRow(index, false, false, m_listHoverInt);
}

// Changes the number without moving the hovered row; data() answers it only for the row in
// m_listHoverRow.
void kvTreeModel::setHoverGroupState(int state) { m_listHoverInt = state; }

bool kvTreeModel::groupInfo(const QModelIndex &index, int *type, int *state) const
{
    const auto *group = qobject_cast<const kvGroupData *>(objectPointFromIndex(index));
    // On false the two output values are left untouched, so callers must check the result before
    // reading them. Both pointers must be non-null.
    if (!group)
        return false;
    *type = group->getGroupType();
    *state = group->getStatus();
    return true;
}

qint64 kvTreeModel::nodeId(const QModelIndex &index) const
{
    const kvItemData *node = objectPointFromIndex(index);
    // Zero means no node, but it is also the ID of the hidden root, so it cannot prove that an
    // item exists.
    return node ? qint64(node->getID()) : 0;
}

QString kvTreeModel::nodeName(const QModelIndex &index) const
{
    const kvItemData *node = objectPointFromIndex(index);
    return node ? node->itemName() : QString();
}

QList<KvTreeViewModel::Channel> kvTreeModel::channelList() const
{
    // The list is a snapshot: names and ticks that change later do not show in entries already
    // handed out.
    QList<Channel> list;
    for (kvChannelData *c : deviceChannels()) {
        if (!c)
            continue;
        Channel entry;
        // Checked against the current rows, so an entry does not start out with a stale index.
        entry.index = getModelIndex(c);
        entry.checkState = c->checkState(kvTree::PlaybackRole);
        entry.deviceId = qint64(c->getDeviceID());
        entry.channelNo = qint64(c->getNO());
        entry.deviceName = c->getDevName();
        entry.name = c->itemName();
        list << entry;
    }
    return list;
}

bool kvTreeModel::channelKey(const QModelIndex &index, qint64 *deviceId, qint64 *channelNo) const
{
    const auto *c = qobject_cast<const kvChannelData *>(objectPointFromIndex(index));
    // As in groupInfo(), the outputs are written only when the index names a channel.
    if (!c)
        return false;
    *deviceId = qint64(c->getDeviceID());
    *channelNo = qint64(c->getNO());
    return true;
}

void kvTreeModel::emitNodeChanged(kvItemData *node)
{
    // Nodes outside the tree, such as those of an unfinished load, have no row a view could
    // repaint, so no signal is sent for them.
    if (!node || node == m_root || !containsNode(node))
        return;
    const QModelIndex idx = getModelIndex(node);
    // An empty role list tells Qt that all roles may have changed, so views ask for names, icons
    // and ticks again.
    if (idx.isValid())
        emit dataChanged(idx, idx, QVector<int>());
}

void kvTreeModel::updateItemIcon(kvItemData *node)
{
    emitNodeChanged(node);
}

// ---- the one custom event ----

void kvTreeModel::customEvent(QEvent *event)
{
    if (event->type() != QEvent::Type(kvevent::GroupImportDone))
        return;
    kvTreeEnv *env = kvTreeEnv::instance();
    // Both outcomes end in impModelData(): a failed import calls it directly, a stored one reaches
    // it through importDBEnd after the alarm job.
    if (!static_cast<QDataBaseEvent *>(event)->result()) {
        // Nothing of the import was stored: what it read is freed unshown.
        env->showMessage(env->text(kImportNotStoredText));
        impModelData();
        return;
    }
    QPointer<kvTreeModel> guard(this);
    // The pointers are copied into a list that the job keeps by value, so the job does not depend
    // on later changes to m_importChannels. The channels themselves are not copied.
    const QList<kvChannelData *> channels = m_importChannels.values();
    env->postJob(QStringLiteral("Alarm"), [guard, channels](kvDataBase *db) {
        if (db) {
            const bool begun = db->beginTransaction();
            kvTreeEnv::instance()->addAlarmConfigRows(db, channels);
            // The result of beginTransaction() is passed on, so that commitOrUndo() knows whether
            // a transaction was really opened.
            if (!db->commitOrUndo(begun))
                qWarning() << "alarm settings of imported channels not stored:" << channels.size();
        }
        // Sent even without a database or after a failed commit. Missing alarm settings cause only
        // a warning, and the imported channels still go on to the next step.
        if (guard)
            emit guard->importDBEnd();
    });
}

// ---- drag and drop through MIME data ----

QStringList kvTreeModel::mimeTypes() const
{
    return {QString::fromLatin1(kDragFormat)};
}

QMimeData *kvTreeModel::mimeData(const QModelIndexList &indexes) const
{
    // Only the first usable node is carried, even when several rows are selected. With no usable
    // node the result is null and no drag starts.
    for (const QModelIndex &idx : indexes) {
        kvItemData *node = objectPointFromIndex(idx);
        if (node && idx.model() == this)
            return new kvTreeMimeData(node);
    }
    return nullptr;
}

kvItemData *kvTreeModel::nodeFromMimeData(const QMimeData *data) const
{
    // Only a payload object made in this process names a node; the bytes of
    // a drag from elsewhere are never turned into an address.
    const auto *payload = qobject_cast<const kvTreeMimeData *>(data);
    if (!payload || !payload->hasFormat(QString::fromLatin1(kDragFormat)))
        return nullptr;
    const QByteArray bytes = payload->data(QString::fromLatin1(kDragFormat));
    // Must come before the memcpy below, which reads exactly this many bytes.
    if (bytes.size() != kPointerBytes)
        return nullptr;
    kvItemData *node = payload->node();
    if (!node)
        return nullptr;
    quintptr address = 0;
    memcpy(&address, bytes.constData(), kPointerBytes);
    // The address in the bytes is only compared, never followed. A payload whose data was set anew
    // and no longer matches its node is refused.
    if (address != reinterpret_cast<quintptr>(node))
        return nullptr;
    // The node may have been taken out of the tree after the drag began, or may belong to another
    // model.
    return containsNode(node) ? node : nullptr;
}

bool kvTreeModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                  const QModelIndex &parent) const
{
    // Only moves are accepted, and only onto an item: a drop on the empty area has an invalid
    // parent and is refused. The row and column of the drop are not used.
    if (action != Qt::MoveAction || !parent.isValid() || parent.model() != this)
        return false;
    kvItemData *node = nodeFromMimeData(data);
    kvItemData *target = objectPointFromIndex(parent);
    if (!node || !target || node == target)
        return false;
    const int type = node->getTreeItemType();
    // The device root and the other node types stay where they are.
    if (type != kvTree::Group && type != kvTree::Channel)
        return false;
    // A group never goes below itself.
    if (type == kvTree::Group && nodeInSubtree(target, node))
        return false;
    return true;
}

bool kvTreeModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                               const QModelIndex &parent)
{
    // Checked again because the drop can be called without an earlier canDropMimeData(), and the
    // tree may have changed since the drag entered.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    kvItemData *node = nodeFromMimeData(data);
    // The index is worked out now, since the node may have changed rows during the drag. The
    // target is the parent item alone, not a position among its children.
    dragInModRes(getModelIndex(node), parent);
    return true;
}

// Walks from node upwards, starting with node itself, so a node counts as part of its own subtree.
// If group A holds group B, asking for B with A as top climbs from B to A and gives true, and
// canDropMimeData() refuses to drop A on B.
bool kvTreeModel::nodeInSubtree(const kvItemData *node, const kvItemData *top) const
{
    for (const kvItemData *n = node; n; n = qobject_cast<const kvItemData *>(n->parent()))
        if (n == top)
            return true;
    return false;
}
