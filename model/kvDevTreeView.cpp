#include "kvDevTreeView.h"

#include "Dialog_Base.h"
#include "KvDevParamWrap.h"
#include "KvDialogRunner.h"
#include "KvImageButtons.h"
#include "KvWidgetAction.h"
#include "ResFun.h"
#include "Widget_DialogBase.h"
#include "Widget_Group_Add.h"
#include "kvTreeEnv.h"
#include "kvTreeModel.h"
#include "kvTreeTextColour.h"
#include "kvgroupChTable.h"
#include "kvpopupwidget.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QDebug>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStyleOptionButton>

namespace {
// Texts.
constexpr int kTextDelete = 54;
constexpr int kTextDeleteTitle = 57;
constexpr int kTextConfirmDeleteGroup = 59;
constexpr int kTextModifyGroupTitle = 141;
constexpr int kTextNoCurrentNode = 193;
constexpr int kTextConfirmDeleteStreaming = 250;
constexpr int kTextNewGroupName = 503;
constexpr int kTextNewGroup = 504;
constexpr int kTextAdd = 720;
constexpr int kTextModifyChannelTitle = 1063;
constexpr int kTextNoCustomGroup = 1723;
constexpr int kTextNotAGroup = 1724;
constexpr int kTextNoGroupOrChannel = 1725;
constexpr int kTextHoldsSubGroups = 1795;
constexpr int kTextHoldsChannels = 1796;
constexpr int kTextModify = 2112;

constexpr int kGroupTypeCustom = 2;
constexpr int kStatusOnline = 0;
constexpr int kOfflineFlag = 2; // offline flag given with a lost channel
constexpr int kChStateOnline = 2;
constexpr int kChStateSleep = 6;
constexpr int kSyncOnline = 0;
constexpr int kSyncLost = 2;
constexpr int kSyncSleep = 3;

// Border values of the sliced button pictures: left to right, 20-pixel tiles.
constexpr int kSliceDirection = 3;
constexpr int kSliceTile = 20;
constexpr int kSliceKind = 6;
constexpr int kSliceFirst = 0;

// Button geometry when no tree model exists yet.
constexpr int kDefaultBtnWidth = 30;
constexpr int kDefaultBtnHeight = 30;
constexpr int kDefaultBtnSpacing = 3;
constexpr int kDefaultBtnCount = 2;
constexpr int kDefaultBtnOffset = 30;

const char kPirrelStyle[] = "background-color:#777777;";

kvTreeEnv *env() { return kvTreeEnv::instance(); }

SSPushButton *slicedButton(const char *name)
{
    auto *button = new SSPushButton();
    button->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(name), true), kSliceDirection, kSliceTile,
                           kSliceKind, kSliceFirst);
    return button;
}

bool isChannel(const kvItemData *node) { return node && node->getTreeItemType() == kvTree::Channel; }
} // namespace

// ---- view ----

kvDevTreeView::kvDevTreeView(QWidget *parent) : QTreeView(parent)
{
    setIconSize(QSize(kIconSize, kIconSize));
    setAnimated(true);
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTextElideMode(Qt::ElideMiddle);
    connect(this, &QAbstractItemView::clicked, this, &kvDevTreeView::clickTreeitem);

    m_actionGroup = new QActionGroup(this);
    m_menu = new kvPopMenuWidget(this);
    const struct {
        KvWidgetAction **action;
        int text;
    } actions[] = {{&m_newAction, kTextNewGroup}, {&m_modifyAction, kTextModify}, {&m_deleteAction, kTextDelete}};
    for (const auto &a : actions) {
        auto *action = new KvWidgetAction(m_actionGroup);
        action->setText(env()->text(a.text));
        action->setActionSize(QSize(kMenuActionWidth, kMenuActionHeight));
        m_menu->addAction(action);
        *a.action = action;
    }
    connect(m_newAction, &QAction::triggered, this, [this] { OnTriggeredNewGroup(m_contextIndex); });
    connect(m_modifyAction, &QAction::triggered, this, [this] { OnTriggeredModify(m_contextIndex); });
    connect(m_deleteAction, &QAction::triggered, this, [this] { OnTriggeredDelete(m_contextIndex); });

    if (env()->editions().pirrel)
        setStyleSheet(QLatin1String(kPirrelStyle));
}

kvDevTreeView::~kvDevTreeView() = default;

void kvDevTreeView::setProxyModel(QSortFilterProxyModel *proxy) { m_proxy = proxy; }

kvTreeModel *kvDevTreeView::treeModel() const
{
    if (m_proxy) {
        if (auto *tree = qobject_cast<kvTreeModel *>(m_proxy->sourceModel()))
            return tree;
    }
    return kvTreeModel::getGroupModel();
}

QModelIndex kvDevTreeView::toTree(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    if (m_proxy && index.model() == m_proxy)
        return m_proxy->mapToSource(index);
    return index.model() == treeModel() ? index : QModelIndex();
}

kvItemData *kvDevTreeView::nodeOf(const QModelIndex &proxyIndex) const
{
    kvTreeModel *tree = treeModel();
    return tree ? tree->objectPointFromIndex(toTree(proxyIndex)) : nullptr;
}

void kvDevTreeView::showMessage(int id) const { env()->showMessage(env()->text(id)); }

void kvDevTreeView::clearDropTarget()
{
    if (kvTreeModel *tree = treeModel())
        tree->setDropTarget(QModelIndex(), false);
    viewport()->update();
}

QStringList kvDevTreeView::getGroupNameList(QList<kvItemData *> nodes) const
{
    QStringList names;
    for (const kvItemData *node : nodes) {
        if (node && !isChannel(node))
            names << node->itemName();
    }
    return names;
}

QRect kvDevTreeView::hoverButtonRect(const QRect &row, int i, int width, int height, int spacing, int count,
                                     int offset)
{
    const int x = row.right() + 1 - count * width - (count - 1) * spacing + offset + i * (width + spacing);
    const int y = row.top() + (row.bottom() - row.top() - height + 1) / 2;
    return QRect(x, y, width, height);
}

// ---- click ----

void kvDevTreeView::clickTreeitem(const QModelIndex &)
{
    kvItemData *node = nodeOf(currentIndex());
    if (node && node->getTreeItemType() == kvTree::CustomRoot)
        return;
    kvTreeModel *tree = treeModel();
    m_shownChannels = (node && tree) ? tree->getAllChannel(node, kvTreeModel::DeviceGroupChs)
                                     : QList<kvChannelData *>();
    emit showAllchannel(m_shownChannels);
    if (node && node->getTreeItemType() == kvTree::DeviceRoot)
        m_shownChannels.clear();
    emit showDevChannel(m_shownChannels);
    if (!node)
        return;
    DeviceIteminfo *speaker = nullptr;
    auto *group = qobject_cast<kvGroupData *>(node);
    if (group && group->isIPSpeakerDevGroup()) {
        DeviceIteminfo *device = env()->deviceByGroupId(group->getID());
        if (device && env()->isOnlineDev(device))
            speaker = device;
    }
    emit showSpeakerDev(speaker);
}

// ---- dialogs ----

int kvDevTreeView::runNameDialog(Widget_Group_Add *content, int titleId, QString *name)
{
    auto *dialog = new Dialog_Base(content, env()->text(titleId), this, true, 0);
    dialog->activateWindow();
    dialog->raise();
    const int result = kvwidgets::runDialog(dialog);
    *name = content->getGroupName();
    delete dialog;
    return result;
}

int kvDevTreeView::runConfirm(int textId, int titleId)
{
    auto *box = new Widget_ConfirmBox(env()->text(textId), nullptr, false, QString(), Widget_ConfirmBox::kNoCountDown);
    auto *dialog = new Dialog_Base(box, env()->text(titleId), this, true, 0);
    dialog->activateWindow();
    dialog->raise();
    const int result = kvwidgets::runDialog(dialog);
    delete dialog;
    return result;
}

void kvDevTreeView::addGroupUnder(kvItemData *parent, const QString &name)
{
    kvTreeModel *tree = treeModel();
    if (!tree || !parent)
        return;
    auto *group = new kvGroupData();
    group->setTreeItemName(name);
    group->setStatus(kStatusOnline);
    group->setParentID(parent->getID());
    group->setGroupType(kGroupTypeCustom);
    if (!tree->addGroup(group, true))
        delete group;
}

// ---- menu slots ----

kvItemData *kvDevTreeView::resolveNode(const QModelIndex &index, int messageId) const
{
    QModelIndex tree = toTree(index);
    if (!tree.isValid())
        tree = toTree(currentIndex());
    if (!tree.isValid()) {
        showMessage(messageId);
        return nullptr;
    }
    kvTreeModel *model = treeModel();
    return model ? model->objectPointFromIndex(tree) : nullptr;
}

void kvDevTreeView::OnTriggeredNewGroup(QModelIndex index)
{
    kvItemData *node = resolveNode(index, kTextNotAGroup);
    if (!node)
        return;
    const int type = node->getTreeItemType();
    if (type != kvTree::CustomRoot && type != kvTree::Group) {
        showMessage(kTextNotAGroup);
        return;
    }
    for (const kvItemData *child : node->children()) {
        if (isChannel(child)) {
            showMessage(kTextHoldsChannels);
            return;
        }
    }
    auto *content = new Widget_Group_Add(getGroupNameList(node->children()));
    content->setGroupName(QString(), env()->text(kTextAdd), true);
    QPointer<kvItemData> guard(node);
    QString name;
    if (runNameDialog(content, kTextNewGroup, &name) != ResultAccepted || !guard)
        return;
    addGroupUnder(node, name);
}

void kvDevTreeView::OnTriggeredModify(QModelIndex index)
{
    kvItemData *node = resolveNode(index, kTextNoGroupOrChannel);
    if (!node)
        return;
    const int type = node->getTreeItemType();
    if (type != kvTree::Group && type != kvTree::Channel) {
        showMessage(kTextNoGroupOrChannel);
        return;
    }
    QStringList refused;
    int title = kTextModifyChannelTitle;
    if (type == kvTree::Group) {
        title = kTextModifyGroupTitle;
        if (auto *parent = qobject_cast<kvItemData *>(node->parent()))
            refused = getGroupNameList(parent->children());
    }
    auto *content = new Widget_Group_Add(refused);
    content->setGroupName(node->itemName(), env()->text(kTextModify), true);
    QPointer<kvItemData> guard(node);
    QString name;
    if (runNameDialog(content, title, &name) != ResultAccepted || !guard)
        return;
    kvTreeModel *tree = treeModel();
    if (!tree)
        return;
    const QString old = node->itemName();
    node->setTreeItemName(name);
    bool stored = false;
    if (auto *group = qobject_cast<kvGroupData *>(node))
        stored = tree->modGroup(group);
    else if (auto *channel = qobject_cast<kvChannelData *>(node))
        stored = tree->modChannel(channel);
    // A name the database refused must not stay on screen as if saved.
    if (!stored)
        node->setTreeItemName(old);
    node->updateMode(QVector<int>());
    clickTreeitem();
}

void kvDevTreeView::deleteGroupConfirmed(kvItemData *node)
{
    kvTreeModel *tree = treeModel();
    if (!tree)
        return;
    const bool streaming = tree->hasSteramForCurGroup(node);
    QPointer<kvItemData> guard(node);
    if (runConfirm(streaming ? kTextConfirmDeleteStreaming : kTextConfirmDeleteGroup, kTextDeleteTitle) !=
            ResultConfirmed ||
        !guard)
        return;
    if (streaming) {
        for (kvChannelData *channel : tree->streamList()) {
            if (channel && channel->getDevice())
                env()->alarmForgetChannel(channel);
        }
    }
    ConfirmdelGroup(node);
    clickTreeitem();
}

void kvDevTreeView::OnTriggeredDelete(QModelIndex index)
{
    kvItemData *node = resolveNode(index, kTextNoGroupOrChannel);
    if (!node)
        return;
    kvTreeModel *tree = treeModel();
    if (!tree)
        return;
    switch (node->getTreeItemType()) {
    case kvTree::Group:
        deleteGroupConfirmed(node);
        break;
    case kvTree::Channel: {
        auto *channel = static_cast<kvChannelData *>(node);
        DeviceIteminfo *device = channel->getDevice();
        if (!device)
            break;
        env()->releaseChannel(device, channel->getNO());
        env()->alarmForgetChannel(channel);
        tree->delChannel(channel->getID());
        clickTreeitem();
        break;
    }
    default:
        showMessage(kTextNoGroupOrChannel);
        break;
    }
}

void kvDevTreeView::ConfirmdelGroup(kvItemData *node)
{
    kvTreeModel *tree = treeModel();
    if (!tree || !node)
        return;
    // Depth first over the children as they were at the start; a child that
    // an earlier deletion already took with it is skipped.
    QList<QPointer<kvItemData>> children;
    for (kvItemData *child : node->children())
        children << child;
    for (const QPointer<kvItemData> &child : children) {
        if (child)
            ConfirmdelGroup(child);
    }
    if (node->getTreeItemType() == kvTree::Group)
        tree->delGroup(node->getID());
    else if (node->getTreeItemType() == kvTree::Channel)
        tree->delChannel(node->getID());
}

void kvDevTreeView::addChildGroup()
{
    kvItemData *parent = nodeOf(currentIndex());
    if (!parent) {
        showMessage(kTextNoCurrentNode);
        return;
    }
    auto *content = new Widget_Group_Add(getGroupNameList(parent->children()));
    content->setGroupName(env()->text(kTextNewGroupName), env()->text(kTextAdd), true);
    QPointer<kvItemData> guard(parent);
    QString name;
    if (runNameDialog(content, kTextNewGroup, &name) != ResultAccepted || !guard)
        return;
    addGroupUnder(parent, name);
}

void kvDevTreeView::addRootChildGroup()
{
    kvTreeModel *tree = treeModel();
    kvItemData *root = tree ? tree->getCustomRoot() : nullptr;
    if (!root)
        return;
    auto *content = new Widget_Group_Add(getGroupNameList(root->children()));
    content->setGroupName(env()->text(kTextNewGroupName), env()->text(kTextAdd), true);
    QString name;
    if (runNameDialog(content, kTextNewGroup, &name) != ResultAccepted || tree->getCustomRoot() != root)
        return;
    addGroupUnder(root, name);
}

void kvDevTreeView::delCurGroup()
{
    kvItemData *node = nodeOf(currentIndex());
    if (!node || node->getTreeItemType() == kvTree::DeviceRoot || node->getTreeItemType() == kvTree::CustomRoot) {
        showMessage(kTextNoCurrentNode);
        return;
    }
    deleteGroupConfirmed(node);
}

void kvDevTreeView::ModifyCurGroup()
{
    auto *group = qobject_cast<kvGroupData *>(nodeOf(currentIndex()));
    if (!group || group->getTreeItemType() == kvTree::DeviceRoot || group->getTreeItemType() == kvTree::CustomRoot)
        return;
    QStringList refused;
    if (auto *parent = qobject_cast<kvItemData *>(group->parent()))
        refused = getGroupNameList(parent->children());
    auto *content = new Widget_Group_Add(refused);
    content->setGroupName(group->itemName(), env()->text(kTextModify), true);
    QPointer<kvGroupData> guard(group);
    QString name;
    if (runNameDialog(content, kTextModifyGroupTitle, &name) != ResultAccepted || !guard)
        return;
    kvTreeModel *tree = treeModel();
    if (!tree)
        return;
    const QString old = group->itemName();
    group->setTreeItemName(name);
    if (!tree->modGroup(group))
        group->setTreeItemName(old);
    group->updateMode(QVector<int>());
    clickTreeitem();
}

// ---- export into a custom group ----

void kvDevTreeView::ExportChildChannels(QObject *receiver, bool withGroups)
{
    kvTreeModel *tree = treeModel();
    kvItemData *target = nodeOf(currentIndex());
    if (!tree || !target || target->getTreeItemType() == kvTree::Channel ||
        target->getTreeItemType() == kvTree::DeviceRoot ||
        (target->getTreeItemType() == kvTree::CustomRoot && !withGroups)) {
        showMessage(kTextNoCustomGroup);
        return;
    }

    QList<kvChannelData *> present;
    QMap<QString, kvGroupData *> subGroups;
    QMap<kvGroupData *, QList<kvChannelData *>> subGroupChannels;
    for (kvItemData *child : target->children()) {
        if (isChannel(child)) {
            if (withGroups) {
                showMessage(kTextHoldsChannels);
                return;
            }
            present << static_cast<kvChannelData *>(child);
        } else {
            if (!withGroups) {
                showMessage(kTextHoldsSubGroups);
                return;
            }
            if (auto *group = qobject_cast<kvGroupData *>(child)) {
                subGroups.insert(group->itemName(), group);
                for (kvItemData *grandChild : group->children()) {
                    if (isChannel(grandChild))
                        subGroupChannels[group] << static_cast<kvChannelData *>(grandChild);
                }
            }
        }
    }

    m_exportedChannels.clear();
    const QList<kvChannelData *> all = tree->getAllChannel(kvTreeModel::DeviceGroupChs);
    qDebug() << "chNums = " << all.size();
    for (kvChannelData *source : all) {
        if (!source)
            continue;
        if (source->checkState(kvTree::CustomGroupRole) == Qt::Checked) {
            kvGroupData *sourceGroup = source->getGroup();
            if (sourceGroup && sourceGroup->isSwitchDevGroup())
                continue;
            kvItemData *destination = target;
            const QList<kvChannelData *> *destChannels = &present;
            static const QList<kvChannelData *> none;
            if (withGroups) {
                if (!sourceGroup)
                    continue;
                kvGroupData *sub = subGroups.value(sourceGroup->itemName(), nullptr);
                if (!sub) {
                    sub = new kvGroupData();
                    sub->setTreeItemName(sourceGroup->itemName());
                    sub->setStatus(kStatusOnline);
                    sub->setParentID(target->getID());
                    sub->setGroupType(kGroupTypeCustom);
                    if (!tree->addGroup(sub, true)) {
                        delete sub;
                        continue;
                    }
                    subGroups.insert(sourceGroup->itemName(), sub);
                }
                destination = sub;
                const auto existing = subGroupChannels.constFind(sub);
                destChannels = existing != subGroupChannels.constEnd() ? &existing.value() : &none;
            }
            bool already = false;
            for (const kvChannelData *ch : *destChannels) {
                if (ch->getDeviceID() == source->getDeviceID() && ch->getNO() == source->getNO()) {
                    already = true;
                    break;
                }
            }
            if (!already) {
                auto *copy = new kvChannelData();
                copy->setCheckState(kvTree::CustomGroupRole, Qt::Unchecked);
                copy->setDeviceID(source->getDeviceID());
                copy->setNO(source->getNO());
                copy->setDevName(source->getDevName());
                copy->setStreamType(source->getStreamType());
                copy->setOnline(source->getOnline());
                copy->setGroupID(destination->getID());
                copy->setGroupName(destination->itemName());
                copy->setTreeItemName(
                    QStringLiteral("%1_%2").arg(env()->channelDefaultName(copy), source->getDeviceName()));
                DeviceIteminfo *device = source->getDevice();
                KvDevParamWrap *abilities = device ? env()->paramWrap(device) : nullptr;
                if (device && abilities) {
                    const int no = int(source->getNO());
                    const int record = abilities->getRecordState(no);
                    const int state = env()->chState(device, no);
                    if (state == kChStateOnline) {
                        copy->syncStatusWithDevice(kSyncOnline);
                        copy->synChnAndRecordStatus(0, record);
                    } else if (state == kChStateSleep) {
                        copy->syncStatusWithDevice(kSyncSleep);
                        copy->synChnAndRecordStatus(0, record);
                    } else {
                        copy->syncStatusWithDevice(kSyncLost);
                        copy->synChnAndRecordStatus(kOfflineFlag, record);
                    }
                }
                m_exportedChannels << copy;
            }
        }
        tree->setData(tree->getModelIndex(source), int(Qt::Unchecked), kvTree::CustomGroupRole);
    }

    if (m_exportedChannels.isEmpty())
        return;
    QList<KvChannelRecord *> records;
    for (kvChannelData *channel : qAsConst(m_exportedChannels))
        records << channel;
    kvgroupChTable().addChannels(records, receiver);
    viewport()->update();
    emit StartWaitForDialg();
}

QList<kvChannelData *> kvDevTreeView::takeExportedChannels()
{
    QList<kvChannelData *> out;
    out.swap(m_exportedChannels);
    return out;
}

// ---- mouse ----

void kvDevTreeView::mousePressEvent(QMouseEvent *event)
{
    m_internalDrag = true;
    QTreeView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !m_hoverButtons)
        return;
    const QModelIndex index = indexAt(event->pos());
    kvTreeModel *tree = treeModel();
    if (!tree || !index.isValid() || !rect().contains(event->pos()) || !visualRect(index).contains(event->pos()))
        return;
    const int count = qMax(1, tree->hoverBtnCount());
    for (int i = 0; i < count; ++i) {
        const QRect button = hoverButtonRect(visualRect(index), i, tree->hoverBtnWidth(), tree->hoverBtnHeight(),
                                             tree->hoverBtnSpacing(), count, tree->hoverBtnOffset());
        if (!button.contains(event->pos()))
            continue;
        if (i == 0)
            ModifyCurGroup();
        else
            delCurGroup();
        return;
    }
}

void kvDevTreeView::mouseMoveEvent(QMouseEvent *event)
{
    kvTreeModel *tree = treeModel();
    if (!m_proxy || !tree)
        return;
    tree->setHoverRow(QModelIndex(), true);
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    if (rect().contains(event->pos()) || rect().translated(tree->hoverBtnOffset(), 0).contains(event->pos())) {
        const QModelIndex source = toTree(index);
        const kvItemData *node = tree->objectPointFromIndex(source);
        const bool root = node && (node->getTreeItemType() == kvTree::DeviceRoot ||
                                   node->getTreeItemType() == kvTree::CustomRoot);
        tree->setHoverRow(source, root);
    }
    viewport()->update();
    QTreeView::mouseMoveEvent(event);
}

void kvDevTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    m_internalDrag = false;
    QTreeView::mouseReleaseEvent(event);
}

void kvDevTreeView::leaveEvent(QEvent *event)
{
    if (kvTreeModel *tree = treeModel())
        tree->setHoverRow(QModelIndex(), true);
    viewport()->update();
    QTreeView::leaveEvent(event);
}

void kvDevTreeView::hideEvent(QHideEvent *event)
{
    m_menu->hide();
    QTreeView::hideEvent(event);
}

void kvDevTreeView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_contextMenuEnabled)
        return;
    const QModelIndex index = indexAt(event->pos());
    m_contextIndex = index;
    bool newOn = true;
    bool otherOn = false;
    if (index.isValid()) {
        const kvItemData *node = nodeOf(index);
        if (!node) {
            newOn = false;
            otherOn = true;
        } else {
            switch (node->getTreeItemType()) {
            case kvTree::Group:
                newOn = true;
                otherOn = true;
                break;
            case kvTree::Channel:
                newOn = false;
                otherOn = true;
                break;
            case kvTree::CustomRoot:
                newOn = true;
                otherOn = false;
                break;
            default:
                return;
            }
        }
    }
    m_newAction->setEnabled(newOn);
    m_modifyAction->setEnabled(otherOn);
    m_deleteAction->setEnabled(otherOn);
    m_menu->popup(event->globalPos());
}

// ---- drag and drop ----

QObject *kvDevTreeView::dragSourceOf(const QDropEvent *event) const { return event->source(); }

// The channel a drag from the device table carries; only drags that started
// in this process are read, and only nodes of the tree model are taken.
kvChannelData *kvDevTreeView::draggedChannel(const QDropEvent *event) const
{
    kvTreeModel *tree = treeModel();
    if (!tree || !dragSourceOf(event) || !event->mimeData() ||
        !event->mimeData()->hasFormat(QString::fromLatin1(kvTreeModel::kDragFormat)))
        return nullptr;
    return qobject_cast<kvChannelData *>(tree->nodeFromMimeData(event->mimeData()));
}

void kvDevTreeView::dragEnterEvent(QDragEnterEvent *event) { event->accept(); }

bool kvDevTreeView::checkSourceAndTarget(const QModelIndex &source, const QModelIndex &target)
{
    kvTreeModel *tree = treeModel();
    if (target == source)
        return false;
    for (QModelIndex up = target; up.isValid(); up = up.parent()) {
        if (up == source)
            return false;
    }
    kvItemData *sourceNode = tree->objectPointFromIndex(source);
    kvItemData *targetNode = tree->objectPointFromIndex(target);
    if (!sourceNode || !targetNode)
        return false;
    targetNode->searchInsertPos(sourceNode);
    const bool sourceIsChannel = isChannel(sourceNode);
    if (!isChannel(targetNode)) {
        for (const kvItemData *child : targetNode->children()) {
            const bool childIsChannel = isChannel(child);
            // Channels go only into groups without sub-groups.
            if (!childIsChannel && sourceIsChannel)
                return false;
            if (!childIsChannel && child->itemName() == sourceNode->itemName()) {
                qDebug() << "sourceIsGroup" << 349 << "Do not put the same group name in the same parent organization";
                return false;
            }
            // Groups go only into groups without channels.
            if (childIsChannel && !sourceIsChannel)
                return false;
        }
    } else if (!sourceIsChannel) {
        return false;
    }
    tree->setDropTarget(target, false);
    m_dropAllowed = true;
    return true;
}

void kvDevTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    kvTreeModel *tree = treeModel();
    if (!m_proxy || !tree)
        return;
    m_dropAllowed = false;
    const QModelIndex target = toTree(indexAt(event->pos()));
    if (!target.isValid()) {
        event->ignore();
        return;
    }
    tree->setDropTarget(QModelIndex(), false);

    if (m_internalDrag) {
        const QModelIndex source = toTree(currentIndex());
        if (!source.isValid() || dragSourceOf(event) != this) {
            event->ignore();
            return;
        }
        if (rect().contains(event->pos()) && checkSourceAndTarget(source, target))
            event->accept();
        else
            event->ignore();
        viewport()->update();
        return;
    }

    kvChannelData *channel = draggedChannel(event);
    const kvItemData *targetNode = tree->objectPointFromIndex(target);
    if (channel && targetNode && (targetNode == channel || targetNode == channel->parent())) {
        event->ignore();
    } else if (channel) {
        tree->setDropTarget(target, false);
        m_dropAllowed = true;
        event->accept();
    } else {
        event->ignore();
    }
    viewport()->update();
}

void kvDevTreeView::dragLeaveEvent(QDragLeaveEvent *event)
{
    clearDropTarget();
    QTreeView::dragLeaveEvent(event);
}

void kvDevTreeView::dropEvent(QDropEvent *event)
{
    kvTreeModel *tree = treeModel();
    if (!tree) {
        event->ignore();
        return;
    }
    if (m_internalDrag) {
        const QModelIndex target = toTree(indexAt(event->pos()));
        const QModelIndex source = toTree(currentIndex());
        if (dragSourceOf(event) != this || !target.isValid() || !source.isValid()) {
            clearDropTarget();
            event->ignore();
            m_internalDrag = false;
            return;
        }
        if (!rect().contains(event->pos()) || !tree->dropTarget().isValid()) {
            event->ignore();
        } else {
            const kvItemData *s = tree->objectPointFromIndex(source);
            const kvItemData *t = tree->objectPointFromIndex(target);
            qDebug() << "source name:" << (s ? s->itemName() : QString()) << "target name:"
                     << (t ? t->itemName() : QString());
            if (m_dropAllowed) {
                emit dragInModReq(source, target);
                clickTreeitem();
                event->accept();
            } else {
                event->ignore();
            }
        }
        m_internalDrag = false;
    } else {
        qDebug() << "table item move in";
        if (kvChannelData *channel = draggedChannel(event)) {
            event->accept();
            const QModelIndex source = channel->getModelIndex();
            const QModelIndex target = tree->dropTarget();
            if (source.isValid() && target.isValid()) {
                if (tree->objectPointFromIndex(source) && tree->objectPointFromIndex(target)) {
                    emit dragInModReq(source, target);
                    clickTreeitem();
                } else {
                    qDebug() << "TreeView::dropEvent" << "pParentGroup is null";
                }
            } else {
                qDebug() << "target index is unvalid" << "TreeView::dropEvent";
            }
        } else {
            event->ignore();
        }
    }
    clearDropTarget();
}

// ---- line delegate ----

TreeViewLineDelegate::TreeViewLineDelegate(bool showButtons, QObject *parent)
    : QStyledItemDelegate(parent), m_editButton(slicedButton("Equipmentmanagement/Edit")),
      m_deleteButton(slicedButton("Equipmentmanagement/delete")), m_showButtons(showButtons)
{
    const kvTreeModel *tree = kvTreeModel::getGroupModel();
    m_btnWidth = tree ? tree->hoverBtnWidth() : kDefaultBtnWidth;
    m_btnHeight = tree ? tree->hoverBtnHeight() : kDefaultBtnHeight;
    m_btnSpacing = tree ? tree->hoverBtnSpacing() : kDefaultBtnSpacing;
    m_btnCount = tree ? tree->hoverBtnCount() : kDefaultBtnCount;
    m_btnOffset = tree ? tree->hoverBtnOffset() : kDefaultBtnOffset;
}

TreeViewLineDelegate::~TreeViewLineDelegate() = default;

void TreeViewLineDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    kvTree::useThemeTextColour(option);
}

void TreeViewLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
    if (!index.isValid())
        return;

    const QVariant line = index.data(kvTree::DropTargetRole);
    if (line.isValid()) {
        const QPen old = painter->pen();
        painter->setPen(QPen(QColor(0, 0, 0, 255), kLineWidth));
        const QRect r = option.rect;
        if (line.toBool())
            painter->drawLine(r.topLeft(), r.topRight());
        else
            painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->setPen(old);
    }

    const QVariant noButtons = index.data(kvTree::HoverNoButtonsRole);
    if (noButtons.isValid() && !noButtons.toBool() && m_showButtons && m_btnCount > 0) {
        for (int i = 0; i < m_btnCount; ++i) {
            QStyleOptionButton button;
            button.rect = kvDevTreeView::hoverButtonRect(option.rect, i, m_btnWidth, m_btnHeight, m_btnSpacing,
                                                         m_btnCount, m_btnOffset);
            button.state = QStyle::State_Enabled;
            SSPushButton *source = i == 0 ? m_editButton.get() : m_deleteButton.get();
            source->style()->drawControl(QStyle::CE_PushButton, &button, painter, source);
        }
    }
}
