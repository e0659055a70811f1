/*
 * Wires the e-map tree views into the searchable tree widget by registering one view factory per
 * tree kind. addMapTree registers the map factory, builds the widget, then takes the view, proxy
 * and search field from it and hooks the proxy to the tree's changes. The device factory filters
 * through the proxy it is handed, while the map factory makes its own.
 */
#include "KvEmapTreeSearch.h"

#include "CXmlLanguage.h"
#include "KvBaseToolBox.h"
#include "KvEmapTreeModel.h"
#include "KvEmapTreeProxy.h"
#include "KvEmapTreeView.h"
#include "Model_ServiceLocator.h"
#include "kvBaseLineEdit.h"
#include "kvCustomTreeWidget.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"

#include <QLineEdit>
#include <QTreeView>

namespace {
const int kMapTreeTitle = 2298;
} // namespace

void kvemap::installDeviceTreeView()
{
    kvCustomTreeWidget::setViewFactory(kvCustomTreeWidget::EmapDeviceTreeKind,
                                       [](QWidget *parent, QSortFilterProxyModel *proxy) -> QTreeView * {
                                           // A proxy that already has a source keeps it; only one
                                           // without a source gets the shared group model.
                                           if (!proxy->sourceModel())
                                               if (kvTreeModel *model = Model_ServiceLocator::getGroupModel())
                                                   proxy->setSourceModel(model);
                                           auto *view = new KvEmapTreeView(parent);
                                           view->setModel(proxy);
                                           view->setProxyModel(proxy, KvEmapTreeView::DeviceTree);
                                           view->setItemDelegate(new KvEmapModelDelege(view));
                                           return view;
                                       });
}

void kvemap::followMapTree(KvEmapTreeModel *tree, KvEmapTreeProxy *proxy)
{
    if (!tree || !proxy)
        return;
    // Queued below, so the rebuild runs from the event loop after the tree change has finished and
    // not halfway through it. The proxy is the connection's context: once it is destroyed, the
    // lambda and its captured pointer are no longer used.
    auto rebuild = [proxy] { proxy->update(); };
    for (auto sig : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        QObject::connect(tree, sig, proxy, rebuild, Qt::QueuedConnection);
    QObject::connect(tree, &QAbstractItemModel::dataChanged, proxy, rebuild, Qt::QueuedConnection);
    QObject::connect(tree, &QAbstractItemModel::modelReset, proxy, rebuild, Qt::QueuedConnection);
}

void kvemap::installMapTreeView()
{
    kvCustomTreeWidget::setViewFactory(kvCustomTreeWidget::EmapTreeKind,
                                       [](QWidget *parent, QSortFilterProxyModel *) -> QTreeView * {
                                           auto *view = new KvEmapTreeView(parent);
                                           view->setEditMode(false);
                                           auto *proxy = new KvEmapTreeProxy(view);
                                           proxy->setRexType(KvEmapTreeProxy::NameMatch);
                                           proxy->setSourceModel(Model_ServiceLocator::getEmapTreemodel());
                                           // Fills the match cache before the view is attached,
                                           // since the view's setModel at once selects the proxy's
                                           // first row.
                                           proxy->update();
                                           view->setModel(proxy);
                                           view->setProxyModel(proxy, KvEmapTreeView::MapTree);
                                           view->setItemDelegate(new KvEmapModelDelege(view));
                                           return view;
                                       });
}

kvemap::MapTreeColumn kvemap::addMapTree(KvBaseToolBox *toolBox, KvEmapTreeModel *tree, QObject *proxyOwner)
{
    MapTreeColumn out;
    installMapTreeView();
    auto *widget = new kvCustomTreeWidget(kvTreeModelProxy::rexCommonChannels, kvCustomTreeWidget::EmapTreeKind,
                                          toolBox);
    out.column = widget;
    out.view = qobject_cast<KvEmapTreeView *>(widget->getEmapDevTreeView());
    out.proxy = qobject_cast<KvEmapTreeProxy *>(widget->searchProxy());
    out.search = widget->searchField();
    out.search->setObjectName(QStringLiteral("m_mapSearch"));
    if (out.proxy) {
        // The factory made the proxy a child of the view; from here its lifetime follows
        // proxyOwner.
        out.proxy->setParent(proxyOwner);
        if (out.proxy->sourceModel() != tree) {
            // The factory's proxy starts on the shared tree. For another tree its cached results
            // belong to the wrong maps, so update() has to follow the switch.
            out.proxy->setSourceModel(tree);
            out.proxy->update();
        }
    }
    toolBox->AddItem(LoadStringFromID(kMapTreeTitle), out.column);
    followMapTree(tree, out.proxy);
    return out;
}
