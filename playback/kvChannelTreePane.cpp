/*
 * Builds and serves a channel tree whose rows pass from the group model through a filter proxy to
 * the view. The tree, its delegate and the proxy must all share the one proxy, because indexes
 * from the view are proxy indexes and need mapping before the source model can be asked about
 * them.
 */
#include "kvChannelTreePane.h"

#include "KvAppSettings.h"
#include "KvPlayBackModelDelege.h"
#include "KvTreeView.h"
#include "Model_ServiceLocator.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"

#include <QHeaderView>

namespace kvpb {

namespace {
constexpr int kChannelRow = 4;
// Stands for a row whose type cannot be looked up, so toggleTreeRow leaves it alone.
constexpr int kNoRow = 9;
} // namespace

kvTreeModelProxy::rexType playbackTreeRexType()
{
    // Without a settings object the tree falls back to the common channels.
    const KvAppSettings *s = KvAppSettings::instance();
    return s && s->isPlaybackRightEdition ? kvTreeModelProxy::rexPlaybackRight : kvTreeModelProxy::rexCommonChannels;
}

KvTreeView *makeChannelTree(QWidget *parent, QObject *owner, int checkMode, kvTreeModelProxy **proxy)
{
    auto *tree = new KvTreeView(parent);
    tree->setObjectName(QStringLiteral("m_pTreeView"));
    tree->setFocusPolicy(Qt::NoFocus);
    tree->setIconSize(QSize(24, 24));
    tree->setChannelDragEnabled(true);
    tree->setMouseTracking(true);
    tree->header()->hide();
    // The proxy belongs to `owner`, while the delegate belongs to the tree.
    auto *p = new kvTreeModelProxy(1, owner);
    p->setDynamicSortFilter(true);
    p->setRexType(playbackTreeRexType());
    if (kvTreeModel *model = Model_ServiceLocator::getGroupModel())
        p->setSourceModel(model);
    tree->setModel(p);
    tree->setProxyModel(p);
    auto *delegate = new KvPlayBackModelDelege(checkMode, tree);
    delegate->setProxyModel(p);
    tree->setItemDelegate(delegate);
    tree->expandAll();
    *proxy = p;
    return tree;
}

void filterChannelTree(kvTreeModelProxy *proxy, KvTreeView *tree, const QString &text)
{
    if (!proxy || !tree)
        return;
    // FixedString matches characters such as "." or "*" literally instead of as a pattern.
    proxy->setRegExp(QRegExp(text, Qt::CaseInsensitive, QRegExp::FixedString));
    proxy->update();
    // Rows that the new filter lets back in would otherwise appear closed.
    tree->expandAll();
}

void toggleTreeRow(kvTreeModelProxy *proxy, KvTreeView *tree, const QModelIndex &index)
{
    if (!index.isValid() || !proxy || !tree)
        return;
    auto *model = qobject_cast<kvTreeModel *>(proxy->sourceModel());
    // The type is read through the source index, but the view expands by the proxy index.
    const int type = model ? model->objectTypeFromIndex(proxy->mapToSource(index)) : kNoRow;
    if (type == kChannelRow || type == kNoRow)
        return;
    tree->setExpanded(index, !tree->isExpanded(index));
}

} // namespace kvpb
