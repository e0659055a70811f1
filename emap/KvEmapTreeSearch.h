#pragma once
// The e-map trees under the searchable tree widget's search field: the typed
// text filters the tree's proxy (literally, any case) and opens the whole
// tree; the field offers a clear button and a search action.

class KvBaseToolBox;
class KvEmapTreeModel;
class KvEmapTreeProxy;
class KvEmapTreeView;
class QLineEdit;
class QObject;
class QTreeView;
class QWidget;

namespace kvemap {

// The map tree of the viewing pages: a search field above a view (no drags)
// over a name filter of the map tree, in one column that becomes the tool
// box's item of the maps.
struct MapTreeColumn {
    QWidget *column = nullptr;
    QLineEdit *search = nullptr;
    KvEmapTreeProxy *proxy = nullptr;
    KvEmapTreeView *view = nullptr;
};
MapTreeColumn addMapTree(KvBaseToolBox *toolBox, KvEmapTreeModel *tree, QObject *proxyOwner);

// The view of the searchable tree widget's e-map tree (kind 2): an e-map
// tree view, not editable, over a name filter of the map tree, with the
// e-map delegate.
void installMapTreeView();

// The e-map page's device tree: the searchable tree widget of the common
// controls shows the device tree model in an e-map tree view (channels to
// drag) with the e-map delegate.
void installDeviceTreeView();

// The map filter's per-map results are rebuilt once the map tree has changed.
void followMapTree(KvEmapTreeModel *tree, KvEmapTreeProxy *proxy);

} // namespace kvemap
